#include "services/json/shift/ShiftTableJson.h"

#include "services/json/RowMakers.h"

namespace services::json {

using namespace rows;

namespace {

std::vector<TJsonKeyRow> ShiftRows()
{
    return {
        Trimmed("systemBookCode", "BookCode"),
        Int("branchNum", "BranchNum"),
        Int("shiftTableNum", "ShiftTableNum"),
        Trimmed("shiftTableBizday", "ShiftTableBizday"),
        Date("shiftTableBizDate", "ShiftTableBizDate", TJsonWhen::NotZero),
        Date("shiftTableStart", "ShiftTableStart", TJsonWhen::NotZero),
        Date("shiftTableEnd", "ShiftTableEnd", TJsonWhen::NotZero),
        Int("shiftTableUserNum", "ShiftTableUserNum"),
        Trimmed("shiftTableUserCode", "ShiftTableUserCode"),
        Trimmed("shiftTableUserName", "ShiftTableUserName"),
        Bool("shiftTableClosed", "ShiftTableClosed"),
        Bool("shiftTableSynchronized", "ShiftTableSynchronized"),
        Bool("shiftTableNeedCarry", "ShiftTableNeedCarry"),
        Bool("shiftTableCarried", "ShiftTableCarried"),
        Trimmed("shiftTableTerminalId", "ShiftTableTerminalId"),
        Computed("shiftTableDpcSynchronized",
                 [](const TROComplexType &, TJsonValue &object, bool) {
                     object["shiftTableDpcSynchronized"] = false;
                 }),
        Money("shiftTableActualMoney", "ShiftTableActualMoney"),
        Money("shiftTableActualBankMoney", "ShiftTableActualBankMoney"),
        Int("shiftTableStatus", "ShiftTableStatus"),
        Trimmed("shiftTableMemo", "ShiftTableMemo"),
        WriteOnly(Bool("shiftTableErrorFlag", "ShiftTableErrorFlag")),
    };
}

std::vector<TJsonKeyRow> SummaryRows()
{
    return {
        Trimmed("systemBookCode", "SystemBookCode"),
        Int("branchNum", "BranchNum"),
        Int("shiftTableNum", "ShiftTableNum"),
        Trimmed("shiftTableBizday", "ShiftTableBizday"),
        Int("shiftTableSummaryNum", "ShiftTableSummaryNum"),
        Int("accountBankNum", "AccountBankNum"),
        Money("shiftTableSummaryMoney", "ShiftTableSummaryMoney"),
        Bool("shiftTableSummarySyncFlag", "ShiftTableSummarySyncFlag"),
        Trimmed("shiftTableSummaryCashier", "ShiftTableSummaryCashier"),
    };
}

std::vector<TJsonKeyRow> ShiftPaymentRows()
{
    return {
        Trimmed("systemBookCode", "SystemBookCode"),
        Int("branchNum", "BranchNum"),
        Int("shiftTableNum", "ShiftTableNum"),
        Trimmed("shiftTableBizday", "ShiftTableBizday"),
        Int("shiftTablePaymentNum", "ShiftTablePaymentNum"),
        Trimmed("shiftTablePaymentType", "ShiftTablePaymentType"),
        Money("shiftTablePaymentMoney", "ShiftTablePaymentMoney"),
        Bool("shiftTablePaymentSyncFlag", "ShiftTablePaymentSyncFlag"),
    };
}

// The head of the batch requests: the tenant, branch, till, user and shift as given.
TJsonValue RequestHead(std::string_view systemBookCode,
                       int branchNum,
                       std::string_view terminalId,
                       std::string_view appUserCode,
                       std::string_view shiftTableBizday,
                       int shiftTableNum)
{
    TJsonValue request = TJsonValue::object();
    request["systemBookCode"] = std::string(systemBookCode);
    request["branchNum"] = branchNum;
    request["posMachineTerminalId"] = std::string(terminalId);
    request["appUserCode"] = std::string(appUserCode);
    request["shiftTableBizday"] = std::string(shiftTableBizday);
    request["shiftTableNum"] = shiftTableNum;
    return request;
}

} // namespace

const TJsonConverterDef &TShiftTableJson::Table()
{
    static const TJsonConverterDef def = MakeDef("TShiftTableJson",
                                                 model::TShiftTable::kClassInfo,
                                                 model::TShiftTableArray::kClassInfo,
                                                 "com.tarvik.module.pos.export.dto.ShiftTableDTO",
                                                 ShiftRows(),
                                                 TRowUse::AsGiven);
    return def;
}

const TJsonConverterDef &TShiftTableJson::UploadTable()
{
    static const TJsonConverterDef def =
        MakeDef("TShiftTableJson.Upload",
                model::TShiftTable::kClassInfo,
                model::TShiftTableArray::kClassInfo,
                "com.tarvik.module.basic.dto.ShiftTableUploadPosDTO",
                ShiftRows(),
                TRowUse::WriteOnly);
    return def;
}

TJsonValue TShiftTableJson::ToUploadJson(const model::TShiftTable &shift, bool withJavaClass)
{
    return json::ToJson(UploadTable(), shift, withJavaClass);
}

const TJsonConverterDef &TShiftTableSummaryJson::Table()
{
    static const TJsonConverterDef def =
        MakeDef("TShiftTableSummaryJson",
                model::TShiftTableSummary::kClassInfo,
                model::TShiftTableSummaryArray::kClassInfo,
                "com.tarvik.module.pos.export.dto.ShiftTableSummaryDTO",
                SummaryRows(),
                TRowUse::WriteOnly);
    return def;
}

const TJsonConverterDef &TShiftTableSummaryJson::UploadTable()
{
    static const TJsonConverterDef def =
        MakeDef("TShiftTableSummaryJson.Upload",
                model::TShiftTableSummary::kClassInfo,
                model::TShiftTableSummaryArray::kClassInfo,
                "com.tarvik.module.order.dto.ShiftTableSummaryUploadPosDTO",
                SummaryRows(),
                TRowUse::WriteOnly);
    return def;
}

TJsonValue TShiftTableSummaryJson::ToUploadJson(const model::TShiftTableSummary &summary,
                                                bool withJavaClass)
{
    return json::ToJson(UploadTable(), summary, withJavaClass);
}

TJsonValue TShiftTableSummaryJson::ToRequestJson(std::string_view systemBookCode,
                                                 int branchNum,
                                                 std::string_view shiftTableBizday,
                                                 int shiftTableNum,
                                                 std::string_view appUserCode,
                                                 std::string_view terminalId,
                                                 const model::TShiftTableSummaryArray &summaries,
                                                 bool withJavaClass)
{
    TJsonValue request = RequestHead(
        systemBookCode, branchNum, terminalId, appUserCode, shiftTableBizday, shiftTableNum);
    request["shiftTableSummaries"] = json::ToJsonList(UploadTable(), &summaries, withJavaClass);
    return request;
}

const TJsonConverterDef &TShiftTablePaymentJson::Table()
{
    static const TJsonConverterDef def =
        MakeDef("TShiftTablePaymentJson",
                model::TShiftTablePayment::kClassInfo,
                model::TShiftTablePaymentArray::kClassInfo,
                "com.tarvik.module.pos.export.dto.ShiftTablePaymentDTO",
                ShiftPaymentRows(),
                TRowUse::WriteOnly);
    return def;
}

const TJsonConverterDef &TShiftTablePaymentJson::UploadTable()
{
    static const TJsonConverterDef def =
        MakeDef("TShiftTablePaymentJson.Upload",
                model::TShiftTablePayment::kClassInfo,
                model::TShiftTablePaymentArray::kClassInfo,
                "com.tarvik.module.order.dto.ShiftTablePaymentUploadPosDTO",
                ShiftPaymentRows(),
                TRowUse::WriteOnly);
    return def;
}

TJsonValue TShiftTablePaymentJson::ToUploadJson(const model::TShiftTablePayment &payment,
                                                bool withJavaClass)
{
    return json::ToJson(UploadTable(), payment, withJavaClass);
}

TJsonValue TShiftTablePaymentJson::ToUploadJsonList(const model::TShiftTablePaymentArray &payments)
{
    return json::ToJsonList(UploadTable(), &payments, true);
}

TJsonValue TShiftTablePaymentJson::ToRequestJson(std::string_view systemBookCode,
                                                 int branchNum,
                                                 std::string_view terminalId,
                                                 std::string_view appUserCode,
                                                 std::string_view shiftTableBizday,
                                                 int shiftTableNum,
                                                 const model::TShiftTablePaymentArray &payments,
                                                 bool withJavaClass)
{
    TJsonValue request = RequestHead(
        systemBookCode, branchNum, terminalId, appUserCode, shiftTableBizday, shiftTableNum);
    request["shiftTablePayments"] = json::ToJsonList(UploadTable(), &payments, withJavaClass);
    return request;
}

} // namespace services::json
