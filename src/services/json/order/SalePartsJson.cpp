#include "services/json/order/SalePartsJson.h"

#include "services/json/FormRows.h"
#include "services/json/OrderCodes.h"
#include "services/json/RowMakers.h"

#include <cmath>

namespace services::json {

using namespace rows;
using model::TInvoiceChange;
using model::TPayment;
using model::TPosOrderKitDetail;

namespace {

// The forms of one key table.
constexpr unsigned kPlain = 1;  // ToJson
constexpr unsigned kUpload = 2; // ToUploadJson
constexpr unsigned kRead = 4;   // FromJson
constexpr unsigned kBoth = kPlain | kUpload;
constexpr unsigned kAll = kPlain | kUpload | kRead;

// The upload form puts "itemGradeNum" right after "itemNum", and the producing date last.
const std::vector<TFormRow> &KitRows()
{
    static const std::vector<TFormRow> rows = {
        {kAll, Trimmed("orderNo", "OrderNo")},
        {kAll, Int("orderDetailNum", "OrderDetailNum")},
        {kAll, Int("orderKitDetailNum", "OrderKitDetailNum")},
        {kAll, Int("itemNum", "ItemNum")},
        {kUpload, Int("itemGradeNum", "ItemGradeNum", TJsonWhen::NotZero)},
        {kAll, Text("specNum", "SpecNum")},
        {kAll, Trimmed("orderKitDetailItemName", "OrderKitDetailItemName")},
        {kAll, Trimmed("orderKitDetailDepartment", "OrderKitDetailDepartment")},
        {kAll, Money("orderKitDetailStdPrice", "OrderKitDetailStdPrice")},
        {kAll, Money("orderKitDetailPrice", "OrderKitDetailPrice")},
        {kAll, Money("orderKitDetailAmount", "OrderKitDetailAmount")},
        {kUpload, Money("orderKitDetailBaseAmount", "OrderKitDetailAmount")},
        {kAll, Money("orderKitDetailMoney", "OrderKitDetailMoney")},
        {kAll, Money("orderKitDetailAppendMoney", "OrderKitDetailAppendMoney")},
        {kUpload, Money("orderKitDetailAdjustmentMoney", "OrderKitDetailAppendMoney")},
        {kAll, Money("orderKitDetailDiscount", "OrderKitDetailDiscount")},
        {kAll, Money("orderKitDetailTax", "OrderKitDetailTax")},
        {kAll, Money("orderKitDetailPaymentMoney", "OrderKitDetailPaymentMoney")},
        {kAll, Int("orderKitDetailItemMatrixNum", "OrderKitDetailItemMatrixNum")},
        {kAll, Trimmed("orderKitDetailItemSerialNumber", "OrderKitDetailItemSerialNumber")},
        {kAll, Trimmed("orderKitDetailMemo", "OrderKitDetailMemo")},
        {kAll, Money("orderKitDetailCost", "OrderKitDetailCost")},
        {kAll, Money("orderKitDetailGrossProfit", "OrderKitDetailGrossProfit")},
        {kPlain | kRead,
         Date("orderKitDetailProducingDate", "OrderKitDetailProducingDate", TJsonWhen::NotZero)},
        {kAll, Trimmed("orderKitDetailLotNumber", "OrderKitDetailLotNumber")},
        {kAll, Trimmed("orderKitDetailBookCode", "OrderKitDetailBookCode")},
        {kAll, Int("orderKitDetailBranchNum", "OrderKitDetailBranchNum")},
        {kAll, Trimmed("orderKitDetailBizday", "OrderKitDetailBizday")},
        {kAll, Int("orderKitDetailOrderState", "OrderKitDetailOrderState")},
        {kAll, Int("orderKitDetailStateCode", "OrderKitDetailStateCode")},
        {kUpload,
         Computed("orderKitDetailState",
                  [](const TROComplexType &record, TJsonValue &object, bool) {
                      object["orderKitDetailState"] = PosOrderDetailStateCodeToText(
                          As<TPosOrderKitDetail>(record).OrderKitDetailStateCode);
                  })},
        {kAll, Money("orderKitDetailShareDiscount", "OrderKitDetailShareDiscount")},
        {kAll, Money("kitCouponSaleShareDiscount", "KitCouponSaleShareDiscount")},
        {kAll, Money("kitExchangeCardSaleShareDiscount", "KitExCardSaleShareDiscount")},
        {kAll, Trimmed("orderSource", "OrderSource")},
        {kPlain | kRead, Int("itemGradeNum", "ItemGradeNum", TJsonWhen::NotZero)},
        {kUpload,
         Date("orderKitDetailProducingDate", "OrderKitDetailProducingDate", TJsonWhen::NotZero)},
    };
    return rows;
}

bool IsPayBy(const TPayment &payment, std::string_view payBy)
{
    return TrimText(payment.PaymentPayBy) == payBy;
}

// The writer's "paymentOnlineUnDiscount" and the reader's "paymentOnlineUndiscount" differ in
// one letter on purpose: each side speaks its peer's spelling.
const std::vector<TFormRow> &PaymentRows()
{
    static const std::vector<TFormRow> rows = {
        {kAll, Trimmed("paymentNo", "PaymentNo")},
        {kAll, Trimmed("clientFid", "ClientFid", TJsonWhen::TrimmedNotEmpty)},
        {kAll, Trimmed("systemBookCode", "SystemBookCode")},
        {kAll, Int("branchNum", "BranchNum")},
        {kAll, Int("shiftTableNum", "ShiftTableNum")},
        {kAll, Trimmed("shiftTableBizday", "ShiftTableBizday")},
        {kAll, Trimmed("orderNo", "OrderNo")},
        {kAll, Date("paymentTime", "PaymentTime", TJsonWhen::NotZero)},
        {kAll, Trimmed("paymentPayBy", "PaymentPayBy")},
        {kAll, Money("paymentRound", "PaymentRound")},
        {kAll, Money("paymentReceive", "PaymentReceive")},
        {kAll, Money("paymentMoney", "PaymentMoney")},
        {kAll, Money("paymentChange", "PaymentChange")},
        {kAll, Money("paymentPaid", "PaymentPaid")},
        {kAll, Money("paymentBalance", "PaymentBalance")},
        {kAll, Trimmed("paymentBillNo", "PaymentBillNo")},
        {kAll, Trimmed("paymentMemo", "PaymentMemo")},
        {kAll, Trimmed("paymentAcctNo", "PaymentAcctNO")},
        {kAll, Trimmed("paymentAuditor", "PaymentAuditor")},
        {kAll, Trimmed("paymentMachine", "PaymentMachine")},
        {kAll, Int("paymentCustNum", "PaymentCustNum")},
        {kAll, Money("paymentCardBalance", "PaymentCardBalance")},
        {kAll, Money("paymentCardPresentBalance", "PaymentCardPresentBalance")},
        {kAll, Int("paymentConsumeCount", "PaymentConsumeCount")},
        {kAll, Bool("paymentFlag", "PaymentFlag")},
        {kUpload, Text("onlineUserId", "OnlineUserId")},
        {kAll, Date("paymentDate", "PaymentDate", TJsonWhen::NotZero)},
        {kAll, Date("paymentLastestDate", "PaymentLastestDate", TJsonWhen::NotZero)},
        {kAll, Int("accountBankNum", "AccountBankNum")},
        {kAll, Bool("paymentSynchFlag", "PaymentSynchFlag")},
        {kAll, Money("paymentPoint", "PaymentPoint")},
        {kAll,
         Computed(
             "consumeRevokeFlag",
             [](const TROComplexType &record, TJsonValue &object, bool) {
                 const auto &payment = As<TPayment>(record);
                 object["consumeRevokeFlag"] = payment.PaymentPayBy == "礼品卡"
                                                   ? false
                                                   : payment.ConsumeRevokeFlag;
             },
             [](const TJsonValue &object, TROComplexType &record) {
                 As<TPayment>(record).ConsumeRevokeFlag =
                     ReadBool(Member(&object, "consumeRevokeFlag"));
             })},
        {kBoth, Money("paymentOnlineUnDiscount", "PaymentOnlineUnDiscount")},
        {kRead, Money("paymentOnlineUndiscount", "PaymentOnlineUnDiscount")},
        {kAll, Money("paymentBuyerMoney", "PaymentBuyerMoney")},
        {kAll, Text("paymentTransactionNo", "PaymentTransactionNo")},
        {kPlain | kRead, Text("onlineUserId", "OnlineUserId")},
        {kAll,
         Computed(
             "paymentReceiptMoney",
             [](const TROComplexType &record, TJsonValue &object, bool) {
                 const auto &payment = As<TPayment>(record);
                 const double money = std::fabs(payment.PaymentReceiptMoney) < 0.0001
                                          ? payment.PaymentMoney
                                          : payment.PaymentReceiptMoney;
                 object["paymentReceiptMoney"] = DoubleText(money);
             },
             [](const TJsonValue &object, TROComplexType &record) {
                 As<TPayment>(record).PaymentReceiptMoney =
                     ReadDouble(Member(&object, "paymentReceiptMoney"));
             })},
        {kAll,
         Computed(
             "paymentPaycode",
             [](const TROComplexType &record, TJsonValue &object, bool) {
                 const auto &payment = As<TPayment>(record);
                 if (IsPayBy(payment, "储值卡"))
                     object["paymentPaycode"] = payment.PaymentPaycode;
             },
             [](const TJsonValue &object, TROComplexType &record) {
                 As<TPayment>(record).PaymentPaycode = ReadText(Member(&object, "paymentPaycode"));
             })},
    };
    return rows;
}

std::vector<TJsonKeyRow> InvoiceChangeRows()
{
    return {
        Trimmed("invoiceChangeNo", "InvoiceChangeNo"),
        Trimmed("systemBookCode", "SystemBookCode"),
        Int("branchNum", "BranchNum"),
        Int("shiftTableNum", "ShiftTableNum"),
        Trimmed("shiftTableBizday", "ShiftTableBizday"),
        Trimmed("orderNo", "OrderNo"),
        Trimmed("invoiceChangeContent", "InvoiceChangeContent"),
        Date("invoiceChangeDate", "InvoiceChangeDate", TJsonWhen::NotZero),
        Trimmed("invoiceChangeAuditor", "InvoiceChangeAuditor"),
        Trimmed("invoiceChangeMachine", "InvoiceChangeMachine"),
        WriteOnly(Money("invoiceChangeMoney", "InvoiceChangeMoney")),
        WriteOnly(Trimmed("reSendFid", "ReSendFid", TJsonWhen::TrimmedNotEmpty)),
    };
}

} // namespace

const TJsonConverterDef &TPosOrderKitDetailJson::Table()
{
    static const TJsonConverterDef def =
        MakeDef("TPosOrderKitDetailJson",
                TPosOrderKitDetail::kClassInfo,
                model::TPosOrderKitDetailArray::kClassInfo,
                "com.tarvik.module.inventory.export.dto.PosOrderKitDetailDTO",
                SelectRows(KitRows(), kPlain, kRead));
    return def;
}

const TJsonConverterDef &TPosOrderKitDetailJson::UploadTable()
{
    static const TJsonConverterDef def =
        MakeDef("TPosOrderKitDetailJson.Upload",
                TPosOrderKitDetail::kClassInfo,
                model::TPosOrderKitDetailArray::kClassInfo,
                "com.tarvik.module.order.dto.PosOrderKitDetailUploadPosDTO",
                SelectRows(KitRows(), kUpload, 0));
    return def;
}

TJsonValue TPosOrderKitDetailJson::ToUploadJson(const TPosOrderKitDetail &kit, bool withJavaClass)
{
    return json::ToJson(UploadTable(), kit, withJavaClass);
}

TJsonValue TPosOrderKitDetailJson::ToUploadJsonList(const model::TPosOrderKitDetailArray &kits,
                                                    bool withJavaClass)
{
    return json::ToJsonList(UploadTable(), &kits, withJavaClass);
}

const TJsonConverterDef &TPaymentJson::Table()
{
    static const TJsonConverterDef def = MakeDef("TPaymentJson",
                                                 TPayment::kClassInfo,
                                                 model::TPaymentArray::kClassInfo,
                                                 "com.tarvik.module.inventory.export.dto.PaymentDTO",
                                                 SelectRows(PaymentRows(), kPlain, kRead));
    return def;
}

const TJsonConverterDef &TPaymentJson::UploadTable()
{
    static const TJsonConverterDef def = MakeDef("TPaymentJson.Upload",
                                                 TPayment::kClassInfo,
                                                 model::TPaymentArray::kClassInfo,
                                                 "com.tarvik.module.order.dto.PaymentUploadPosDTO",
                                                 SelectRows(PaymentRows(), kUpload, 0));
    return def;
}

const TJsonConverterDef &TPaymentJson::SnapshotTable()
{
    static const TJsonConverterDef def = [] {
        TJsonConverterDef d = MakeDef("TPaymentJson.Snapshot",
                                      TPayment::kClassInfo,
                                      model::TPaymentArray::kClassInfo,
                                      {},
                                      SelectRows(PaymentRows(), 0, kRead));
        for (TJsonKeyRow &row : d.Rows) {
            if (row.Key == "paymentOnlineUndiscount")
                row.Fallback = "paymentOnlineUnDiscount";
        }
        return d;
    }();
    return def;
}

TJsonValue TPaymentJson::ToUploadJson(const TPayment &payment, bool withJavaClass)
{
    return json::ToJson(UploadTable(), payment, withJavaClass);
}

TJsonValue TPaymentJson::ToUploadJsonList(const model::TPaymentArray &payments, bool withJavaClass)
{
    return json::ToJsonList(UploadTable(), &payments, withJavaClass);
}

const TJsonConverterDef &TInvoiceChangeJson::Table()
{
    static const TJsonConverterDef def =
        MakeDef("TInvoiceChangeJson",
                TInvoiceChange::kClassInfo,
                model::TInvoiceChangeArray::kClassInfo,
                "com.tarvik.module.inventory.export.dto.InvoiceChangeDTO",
                InvoiceChangeRows());
    return def;
}

const TJsonConverterDef &TInvoiceChangeJson::UploadTable()
{
    static const TJsonConverterDef def =
        MakeDef("TInvoiceChangeJson.Upload",
                TInvoiceChange::kClassInfo,
                model::TInvoiceChangeArray::kClassInfo,
                "com.tarvik.module.order.dto.InvoiceChangeUploadPosDTO",
                InvoiceChangeRows(),
                TRowUse::WriteOnly);
    return def;
}

TJsonValue TInvoiceChangeJson::ToUploadJson(const TInvoiceChange &change, bool withJavaClass)
{
    return json::ToJson(UploadTable(), change, withJavaClass);
}

TJsonValue TInvoiceChangeJson::ToUploadJsonList(const model::TInvoiceChangeArray &changes,
                                                bool withJavaClass)
{
    return json::ToJsonList(UploadTable(), &changes, withJavaClass);
}

TJsonValue TInvoiceChangeJson::ToBatchUploadJson(std::string_view systemBookCode,
                                                 int branchNum,
                                                 std::string_view terminalId,
                                                 std::string_view appUserCode,
                                                 std::string_view shiftTableBizday,
                                                 int shiftTableNum,
                                                 const model::TInvoiceChangeArray &changes,
                                                 bool withJavaClass)
{
    TJsonValue request = TJsonValue::object();
    request["systemBookCode"] = std::string(systemBookCode);
    request["branchNum"] = branchNum;
    request["terminalId"] = std::string(terminalId);
    request["appUserCode"] = std::string(appUserCode);
    request["shiftTableBizday"] = std::string(shiftTableBizday);
    request["shiftTableNum"] = shiftTableNum;
    request["invoiceChanges"] = ToUploadJsonList(changes, withJavaClass);
    return request;
}

} // namespace services::json
