#include "services/json/shift/ShiftRecordsJson.h"

#include "core/FormatFloat.h"
#include "services/json/BundleLists.h"
#include "services/json/coupon/TicketSendDetailJson.h"
#include "services/json/FormRows.h"
#include "services/json/RowMakers.h"

#include <cmath>

namespace services::json {

using namespace rows;
using model::TRetailPosLog;
using model::TTicketSend;

namespace {

TJsonKeyRow LogAmountRow(const char *key, double TRetailPosLog::*field, int decimals)
{
    return Computed(key, [key, field, decimals](const TROComplexType &record, TJsonValue &object, bool) {
        object[key] = LogAmountText(As<TRetailPosLog>(record).*field, decimals);
    });
}

std::vector<TJsonKeyRow> LogRows()
{
    return {
        Trimmed("retailPosLogId", "RetailPosLogId"),
        Trimmed("systemBookCode", "SystemBookCode"),
        Int("branchNum", "BranchNum"),
        Trimmed("retailPosLogBizday", "RetailPosLogBizday"),
        Trimmed("retailPosLogOperator", "RetailPosLogOperator"),
        Date("retailPosLogTime", "RetailPosLogTime", TJsonWhen::NotZero),
        Trimmed("retailPosLogType", "RetailPosLogType"),
        Int("retailPosLogItemNum", "RetailPosLogItemNum"),
        Trimmed("retailPosLogItemName", "RetailPosLogItemName"),
        Trimmed("retailPosLogMemo", "RetailPosLogMemo"),
        Trimmed("retailPosLogAuthorize", "RetailPosLogAuthorize"),
        Bool("retailPosLogSynchFlag", "RetailPosLogSynchFlag"),
        Int("retailPosLogShiftNum", "RetailPosLogShiftNum"),
        Trimmed("retailPosLogMachine", "RetailPosLogMachine"),
        Trimmed("retailPosLogOrderNo", "RetailPosLogOrderNo"),
        LogAmountRow("retailPosLogStdPrice", &TRetailPosLog::RetailPosLogStdPrice, 2),
        LogAmountRow("retailPosLogPrice", &TRetailPosLog::RetailPosLogPrice, 2),
        LogAmountRow("retailPosLogPrice2", &TRetailPosLog::RetailPosLogPrice2, 2),
        LogAmountRow("retailPosLogMoney", &TRetailPosLog::RetailPosLogMoney, 2),
        LogAmountRow("retailPosLogAmount", &TRetailPosLog::RetailPosLogAmount, 4),
        Int("posItemPackageNum", "PosItemPackageNum"),
        Text("posMachineTerminalId", "PosMachineTerminalId"),
    };
}

constexpr unsigned kSendPlain = 1; // ToJson
constexpr unsigned kSendItem = 2;  // ToRequestItemJson

const std::vector<TFormRow> &TicketSendRows()
{
    static const std::vector<TFormRow> rows = {
        {kSendPlain | kSendItem, Trimmed("ticketSendFid", "TicketSendFid")},
        {kSendPlain | kSendItem, Trimmed("systemBookCode", "SystemBookCode")},
        {kSendPlain, Int("branchNum", "BranchNum")},
        {kSendItem,
         Computed("branchNum",
                  [](const TROComplexType &record, TJsonValue &object, bool) {
                      object["branchNum"] = std::to_string(As<TTicketSend>(record).BranchNum);
                  })},
        {kSendPlain | kSendItem, Date("ticketSendDate", "TicketSendDate", TJsonWhen::NotZero)},
        {kSendPlain | kSendItem, Trimmed("ticketSendMan", "TicketSendMan")},
        {kSendPlain | kSendItem, Money("ticketSendMoney", "TicketSendMoney")},
        {kSendPlain | kSendItem, Trimmed("ticketSendStartNum", "TicketSendStartNum")},
        {kSendPlain | kSendItem, Trimmed("ticketSendEndNum", "TicketSendEndNum")},
        {kSendPlain | kSendItem, Trimmed("ticketSendMemo", "TicketSendMemo")},
        {kSendPlain | kSendItem, Bool("ticketSendSyncFlag", "TicketSendSyncFlag")},
        {kSendPlain | kSendItem, Trimmed("ticketSendUuid", "TicketSendUuid")},
        {kSendPlain | kSendItem, Trimmed("actionId", "ActionId")},
        {kSendPlain,
         Computed("ticketSendDetails",
                  [](const TROComplexType &record, TJsonValue &object, bool) {
                      const auto *coupons = As<TTicketSend>(record).PeekTicketSendDetailList();
                      if (coupons != nullptr && coupons->Count() > 0)
                          object["ticketSendDetails"] =
                              RequireBundleListCodec("ticketSendDetails").WriteList(*coupons);
                  })},
    };
    return rows;
}

std::vector<TJsonKeyRow> CardChangeRows()
{
    return {
        Trimmed("cardChangeFid", "CardChangeFid"),
        Int("cardUserNum", "CardUserNum"),
        Trimmed("systemBookCode", "SystemBookCode"),
        Int("branchNum", "BranchNum"),
        Int("shiftTableNum", "ShiftTableNum"),
        Trimmed("shiftTableBizday", "ShiftTableBizday"),
        Date("cardChangeDate", "CardChangeDate", TJsonWhen::NotZero),
        Trimmed("cardChangeType", "CardChangeType"),
        Money("cardChangeMoney", "CardChangeMoney"),
        Money("cardChangeBalance", "CardChangeBalance"),
        Trimmed("cardChangeMemo", "CardChangeMemo"),
        Trimmed("cardChangeOperator", "CardChangeOperator"),
        Trimmed("cardChangeMachine", "CardChangeMachine"),
    };
}

std::vector<TJsonKeyRow> ClientRows()
{
    return {
        Text("clientFid", "ClientFid"),
        Text("systemBookCode", "SystemBookCode"),
        Int("branchNum", "BranchNum"),
        Text("clientName", "ClientName"),
        Text("clientCode", "ClientCode"),
        Text("clientPinyin", "ClientPinyin"),
        Date("clientBirth", "ClientBirth"),
        Text("clientCompany", "ClientCompany"),
        Text("clientAddr01", "ClientAddr01"),
        Text("clientAddr02", "ClientAddr02"),
        Text("clientZip", "ClientZip"),
        Text("clientEmail", "ClientEmail"),
        Text("clientWebSite", "ClientWebSite"),
        Text("clientPhone", "ClientPhone"),
        Text("clientFax", "ClientFax"),
        Text("clientMobile", "ClientMobile"),
        Text("clientType", "ClientType"),
        Date("clientLastPurchase", "ClientLastPurchase"),
        Date("clientLastEmailDate", "ClientLastEmailDate"),
        Date("clientLastSmsDate", "ClientLastSmsDate"),
        Money("clientUsualDiscount", "ClientUsualDiscount"),
        Int("clientPriceLevel", "ClientPriceLevel"),
        Text("clientShipAddr", "ClientShipAddr"),
        Text("clientNoteInfo", "ClientNoteInfo"),
        Text("clientAcctNo", "ClientAcctNo"),
        Money("clientCreditLimit", "ClientCreditLimit"),
        Money("clientBalance", "ClientBalance"),
        Bool("clientCreditEnable", "ClientCreditEnable"),
        Bool("clientTax1Exemption", "ClientTax1Exemption"),
        Bool("clientTax2Exemption", "ClientTax2Exemption"),
        Bool("clientFlag", "ClientFlag"),
        Bool("clientDelTag", "ClientDelTag"),
        Date("clientLastEditTime", "ClientLastEditTime"),
        Text("clientSettlementType", "ClientSettlementType"),
        Int("clientSettlePeriod", "ClientSettlePeriod"),
        Int("clientSettleDayOfMonth", "ClientSettleDayOfMonth"),
        Text("clientBarcode", "ClientBarCode"),
        Bool("clientActived", "ClientActived"),
        Money("clientWholesaleDiscount", "ClientWholesaleDiscount"),
        Int("clientWholesaleLevel", "ClientWholesaleLevel"),
        Bool("clientShared", "ClientShared"),
        Bool("clientCheckSign", "ClientCheckSign"),
        Text("clientPassword", "ClientPassword"),
        Int("clientCreditRemindType", "ClientCreditRemindType"),
    };
}

} // namespace

std::string LogAmountText(double value, int decimals)
{
    if (value > 1000000000.0)
        return "-1";
    const char *pattern = decimals == 4 ? "0.0000" : "0.00";
    if (!std::isfinite(value))
        return core::FormatFloat(pattern, 0);
    return core::FormatFloat(pattern, value);
}

const TJsonConverterDef &TRetailPosLogJson::Table()
{
    static const TJsonConverterDef def =
        MakeDef("TRetailPosLogJson",
                TRetailPosLog::kClassInfo,
                model::TRetailPosLogArray::kClassInfo,
                "com.tarvik.module.infrastructure.export.dto.RetailPosLogDTO",
                LogRows(),
                TRowUse::WriteOnly);
    return def;
}

const TJsonConverterDef &TRetailPosLogJson::UploadTable()
{
    static const TJsonConverterDef def =
        MakeDef("TRetailPosLogJson.Upload",
                TRetailPosLog::kClassInfo,
                model::TRetailPosLogArray::kClassInfo,
                "com.tarvik.module.terminal.dto.RetailPosLogUploadPosDTO",
                LogRows(),
                TRowUse::WriteOnly);
    return def;
}

TJsonValue TRetailPosLogJson::ToUploadJson(const TRetailPosLog &log, bool withJavaClass)
{
    return json::ToJson(UploadTable(), log, withJavaClass);
}

TJsonValue TRetailPosLogJson::ToRequestJson(std::string_view systemBookCode,
                                            int branchNum,
                                            std::string_view terminalId,
                                            std::string_view appUserCode,
                                            std::string_view bizday,
                                            int shiftNum,
                                            std::string_view machine,
                                            const model::TRetailPosLogArray &logs,
                                            bool withJavaClass)
{
    TJsonValue request = TJsonValue::object();
    request["systemBookCode"] = std::string(systemBookCode);
    request["branchNum"] = branchNum;
    request["posMachineTerminalId"] = std::string(terminalId);
    request["appUserCode"] = std::string(appUserCode);
    request["retailPosLogBizday"] = std::string(bizday);
    request["retailPosLogShiftNum"] = shiftNum;
    request["retailPosLogMachine"] = std::string(machine);

    std::string mergedMachine(machine);
    std::string mergedBizday(bizday);
    int mergedShift = shiftNum;
    TJsonValue items = TJsonValue::array();
    for (int i = 0; i < logs.Count(); ++i) {
        const TRetailPosLog *log = logs.GetItems(i);
        if (log == nullptr)
            continue;
        items.push_back(ToUploadJson(*log, withJavaClass));
        if (mergedMachine.empty())
            mergedMachine = log->RetailPosLogMachine;
        if (mergedBizday.empty())
            mergedBizday = log->RetailPosLogBizday;
        if (mergedShift == 0)
            mergedShift = log->RetailPosLogShiftNum;
    }
    request["retailPosLogs"] = ListObject(std::move(items));
    if (!mergedMachine.empty())
        request["retailPosLogMachine"] = mergedMachine;
    if (!mergedBizday.empty())
        request["retailPosLogBizday"] = mergedBizday;
    if (mergedShift != 0)
        request["retailPosLogShiftNum"] = mergedShift;
    return request;
}

const TJsonConverterDef &TTicketSendJson::Table()
{
    static const TJsonConverterDef def =
        MakeDef("TTicketSendJson",
                TTicketSend::kClassInfo,
                model::TTicketSendArray::kClassInfo,
                "com.tarvik.module.message.export.dto.TicketSendDTO",
                SelectRows(TicketSendRows(), kSendPlain, 0));
    return def;
}

const TJsonConverterDef &TTicketSendJson::RequestItemTable()
{
    static const TJsonConverterDef def =
        MakeDef("TTicketSendJson.RequestItem",
                TTicketSend::kClassInfo,
                model::TTicketSendArray::kClassInfo,
                "com.tarvik.module.message.export.dto.TicketSendDTO",
                SelectRows(TicketSendRows(), kSendItem, 0));
    return def;
}

TJsonValue TTicketSendJson::ToRequestItemJson(const TTicketSend &send, bool withJavaClass)
{
    return json::ToJson(RequestItemTable(), send, withJavaClass);
}

TJsonValue TTicketSendJson::ToRequestJson(std::string_view systemBookCode,
                                          int branchNum,
                                          std::string_view terminalId,
                                          std::string_view userCode,
                                          const model::TTicketSendArray &sends,
                                          bool withJavaClass)
{
    TJsonValue request = CouponUploadRequest(systemBookCode, branchNum, terminalId, userCode);
    request["ticketSends"] = json::ToJsonList(RequestItemTable(), &sends, withJavaClass);
    return request;
}

const TJsonConverterDef &TCardChangeJson::Table()
{
    static const TJsonConverterDef def = MakeDef("TCardChangeJson",
                                                 model::TCardChange::kClassInfo,
                                                 model::TCardChangeArray::kClassInfo,
                                                 "com.tarvik.module.pos.export.dto.CardChangeDTO",
                                                 CardChangeRows());
    return def;
}

const TJsonConverterDef &TPosClientJson::Table()
{
    static const TJsonConverterDef def = MakeDef("TPosClientJson",
                                                 model::TPosClient::kClassInfo,
                                                 model::TPosClientArray::kClassInfo,
                                                 {},
                                                 ClientRows(),
                                                 TRowUse::ReadOnly);
    return def;
}

} // namespace services::json
