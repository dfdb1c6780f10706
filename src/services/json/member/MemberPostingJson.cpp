#include "services/json/member/MemberPostingJson.h"

#include "services/json/RowMakers.h"

namespace services::json {

using namespace rows;

TJsonValue TVqdPointRequestJson::ToJson(const model::TVqdPointRequest &request)
{
    static const TJsonConverterDef def = MakeDef("TVqdPointRequestJson",
                                                 model::TVqdPointRequest::kClassInfo,
                                                 "",
                                                 {
                                                     Int("branch_num", "BranchNum", TJsonWhen::NotZero),
                                                     Trimmed("customer_id", "CustomerId", TJsonWhen::TrimmedNotEmpty),
                                                     Trimmed("operator", "Operator", TJsonWhen::TrimmedNotEmpty),
                                                     Trimmed("pos_order_no", "PosOrderNo", TJsonWhen::TrimmedNotEmpty),
                                                     Trimmed("order_no", "OrderNo", TJsonWhen::TrimmedNotEmpty),
                                                     Trimmed("shift_biz_day", "ShiftBizDay", TJsonWhen::TrimmedNotEmpty),
                                                     Number("money", "Money"),
                                                 },
                                                 TRowUse::WriteOnly);
    return json::ToJson(def, request, false);
}

TJsonValue TCoinWalletDetailJson::ToJson(const model::TCoinWalletDetail &detail, bool withJavaClass)
{
    static const TJsonConverterDef def = MakeDef("TCoinWalletDetailJson",
                                                 model::TCoinWalletDetail::kClassInfo,
                                                 "com.tarvik.module.pos.export.dto.CoinWalletDetailAddDTO",
                                                 {
                                                     Int("branchNum", "BranchNum"),
                                                     Int("shiftTableNum", "ShiftTableNum"),
                                                     Trimmed("shiftTableBizday", "ShiftTableBizday"),
                                                     Trimmed("type", "CoinWalletType"),
                                                     Date("createdAt", "CreatedAt"),
                                                     Trimmed("memo", "Memo"),
                                                     Trimmed("operator", "Operator"),
                                                     Trimmed("machine", "Machine"),
                                                     Trimmed("billNum", "BillNum"),
                                                     Number("money", "Money"),
                                                     Trimmed("customerId", "CustomerId"),
                                                     Trimmed("scene", "Scene", TJsonWhen::TrimmedNotEmpty),
                                                 },
                                                 TRowUse::WriteOnly);
    return json::ToJson(def, detail, withJavaClass);
}

TJsonValue TPosExchangeRecordPosDTOJson::ToJson(const model::TPosExchangeRecordPosDTO &record)
{
    static const TJsonConverterDef def = MakeDef("TPosExchangeRecordPosDTO",
                                                 model::TPosExchangeRecordPosDTO::kClassInfo,
                                                 "com.tarvik.module.terminal.dto.PosExchangeRecordPosDTO",
                                                 {
                                                     Text("shiftTableBizday", "ShiftTableBizday"),
                                                     Text("shiftTableNum", "ShiftTableNum"),
                                                     Int("itemNum", "ItemNum"),
                                                     Int("itemGradeNum", "ItemGradeNum", TJsonWhen::NotZero),
                                                     Int("exchangeItemNum", "ExchangeItemNum"),
                                                     Int("exchangeItemGradeNum", "ExchangeItemGradeNum",
                                                         TJsonWhen::NotZero),
                                                     Int("storehouseNum", "StorehouseNum"),
                                                     Text("posExchangeNo", "PosExchangeNo"),
                                                     Text("paymentType", "PaymentType"),
                                                     Text("paymentTransactionNo", "PaymentTransactionNo"),
                                                     Text("refundRecordFid", "RefundRecordFid"),
                                                     Text("recordOperator", "RecordOperator"),
                                                     Money("itemAmount", "ItemAmount"),
                                                     Money("exchangeAmount", "ExchangeAmount"),
                                                     Money("exchangeAddMoney", "ExchangeAddMoney"),
                                                     Money("itemRegularPrice", "ItemRegularPrice"),
                                                     Int("cardUserNum", "CardUserNum", TJsonWhen::NotZero),
                                                     // the till's own number, by which a lost reply is read back
                                                     Text("tillRecordNo", "TillRecordNo", TJsonWhen::NotEmpty),
                                                 },
                                                 TRowUse::WriteOnly);
    return json::ToJson(def, record, true);
}

} // namespace services::json
