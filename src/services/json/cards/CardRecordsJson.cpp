#include "services/json/cards/CardRecordsJson.h"

#include "core/Codec.h"
#include "services/json/BundleLists.h"
#include "services/json/RowMakers.h"

#include <algorithm>
#include <cctype>

namespace services::json {

using namespace rows;
using model::TCardConsume;
using model::TCardDeposit;
using model::TVipCardUserLog;

namespace {

constexpr std::size_t kCheckKeyChars = 32;

//! A Double property holding a date: the date object when not zero, read as a date.
TJsonKeyRow DoubleDate(const char *key, double TCardDeposit::*field)
{
    return Computed(
        key,
        [key, field](const TROComplexType &record, TJsonValue &object, bool) {
            const double value = As<TCardDeposit>(record).*field;
            if (value != 0)
                object[key] = DateObject(core::TDateTime(value));
        },
        [key, field](const TJsonValue &object, TROComplexType &record) {
            As<TCardDeposit>(record).*field = ReadDate(Member(&object, key)).Value();
        });
}

template <typename TRecord>
TJsonKeyRow CheckTextRow(const char *key, std::string TRecord::*id)
{
    return Computed(key, [key, id](const TROComplexType &record, TJsonValue &object, bool) {
        const TRecord &r = As<TRecord>(record);
        object[key] = RecordCheckText(r.*id, r.SystemBookCode, r.BranchNum);
    });
}

//! An integer as the text of its decimal digits.
template <typename TRecord, typename TValue>
TJsonKeyRow DecimalText(const char *key, TValue TRecord::*field)
{
    return Computed(key, [key, field](const TROComplexType &record, TJsonValue &object, bool) {
        object[key] = std::to_string(As<TRecord>(record).*field);
    });
}

template <typename Def>
void RegisterCodec(const char *key)
{
    RegisterBundleListCodec(key, KeyTableCodec(Def::Table()));
}

// The bundles and the last records find their element converters here.
[[maybe_unused]] const bool g_cardCodecsRegistered = [] {
    RegisterCodec<TCardConsumeJson>("cardConsumes");
    RegisterCodec<TCardConsumeJson>("cardConsume");
    RegisterCodec<TCardDepositJson>("cardDeposits");
    RegisterCodec<TCardDepositJson>("cardDeposit");
    RegisterCodec<TClientPointJson>("clientPoints");
    RegisterCodec<TReplaceCardJson>("replaceCard");
    RegisterCodec<TCustCouponDepositJson>("custCouponDeposits");
    RegisterCodec<TVipCardUserLogJson>("vipCardUserLogs");
    return true;
}();

} // namespace

std::string RecordCheckText(const std::string &recordId, const std::string &bookCode, int branchNum)
{
    std::string key;
    for (char c : recordId)
        if (c < 'A' || c > 'Z')
            key.push_back(c);
    key.resize(kCheckKeyChars, '0');
    // The key is read as hexadecimal up to its first other character, the rest as zeros (an
    // id with a blank or a dash would otherwise give a short key, and its record could never
    // be written); a key of hexadecimal digits is used as it is.
    const auto other = std::find_if(key.begin(), key.end(), [](unsigned char c) {
        return !std::isxdigit(c);
    });
    std::fill(other, key.end(), '0');
    return core::EncryptWithHexKey(bookCode + std::to_string(branchNum), key);
}

const TJsonConverterDef &TCardConsumeJson::Table()
{
    static const TJsonConverterDef def = MakeDef(
        "TCardConsumeJson", TCardConsume::kClassInfo, model::TCardConsumeArray::kClassInfo,
        "com.tarvik.module.message.export.dto.CardConsumeDTO",
        {
            Trimmed("consumeFid", "ConsumeFid"),
            Trimmed("systemBookCode", "SystemBookCode"),
            Int("branchNum", "BranchNum"),
            Int("shiftTableNum", "ShiftTableNum"),
            Trimmed("shiftTableBizday", "ShiftTableBizday"),
            Int("consumeCustNum", "ConsumeCustNum"),
            Int("consumeCardType", "ConsumeCardType"),
            Trimmed("consumePrintedNum", "ConsumePrintedNum"),
            Int("consumeCategory", "ConsumeCategory"),
            Trimmed("consumeType", "ConsumeType"),
            Money("consumeBalance", "ConsumeBalance"),
            Money("consumeTotalMoney", "ConsumeTotalMoney"),
            Money("consumePoint", "ConsumePoint"),
            Trimmed("consumePhysicalNum", "ConsumePhysicalNum"),
            Money("consumeDiscount", "ConsumeDiscount"),
            Money("consumeRound", "ConsumeRound"),
            Money("consumeMoney", "ConsumeMoney"),
            Money("consumeInvoice", "ConsumeInvoice"),
            Date("consumeDate", "ConsumeDate", TJsonWhen::NotZero),
            Trimmed("consumeOperator", "ConsumeOperator"),
            Trimmed("consumeBillNum", "ConsumeBillNum"),
            Int("consumeCount", "ConsumeCount"),
            Trimmed("consumeMemo", "ConsumeMemo"),
            Trimmed("consumeBranchName", "ConsumeBranchName"),
            Trimmed("consumeCustName", "ConsumeCustName"),
            Int("consumeBalanceDetailNum", "ConsumeBalanceDetailNum"),
            Bool("consumeSettlementFlag", "ConsumeSettlementFlag"),
            Bool("consumeSynchFlag", "ConsumeSynchFlag"),
            Bool("consumeRevokeFlag", "ConsumeRevokeFlag"),
            Bool("consumeWinningFlag", "ConsumeWinningFlag"),
            Trimmed("consumeOrderNo", "ConsumeOrderNo"),
            Bool("consumeRecardFlag", "ConsumeReCardFlag"),
            Trimmed("consumeOpenId", "ConsumeOpenId"),
            Trimmed("consumeAntiFid", "ConsumeAntiFid"),
            Trimmed("consumeSeller", "ConsumeSeller"),
            Trimmed("consumeMachine", "ConsumeMachine"),
            CheckTextRow("consumeCrypt", &TCardConsume::ConsumeFid),
            WriteOnly(Int("consumeWinningRate", "ConsumeWinningRate")),
            WriteOnly(Trimmed("consumeWinningNums", "ConsumeWinningNums")),
            WriteOnly(Date("consumeWinningStart", "ConsumeWinningStart", TJsonWhen::NotZero)),
            WriteOnly(Money("consumeWinningMaxMoney", "ConsumeWinningMaxMoney")),
            WriteOnly(Money("consumeWinningMinMoney", "ConsumeWinningMinMoney")),
            Bool("posCalPresent", "PosCalPresent"),
            Money("consumePresentMoney", "ConsumePresentMoney"),
            WriteOnly(Text("customerId", "CustomerId")),
            WriteOnly(Trimmed("consumeUuid", "ConsumeUuid", TJsonWhen::NotEmpty)),
            WriteOnly(Trimmed("reSendFid", "ReSendFid", TJsonWhen::NotEmpty)),
            WriteOnly(Trimmed("preOrderNo", "preOrderNo", TJsonWhen::NotEmpty)),
            WriteOnly(Trimmed("payCode", "ConsumePaycode", TJsonWhen::NotEmpty)),
        });
    return def;
}

const TJsonConverterDef &TCardDepositJson::Table()
{
    static const TJsonConverterDef def = MakeDef(
        "TCardDepositJson", TCardDeposit::kClassInfo, model::TCardDepositArray::kClassInfo,
        "com.tarvik.module.message.export.dto.CardDepositDTO",
        {
            Trimmed("depositFid", "DepositFid"),
            Trimmed("systemBookCode", "SystemBookCode"),
            Int("branchNum", "BranchNum"),
            Int("shiftTableNum", "ShiftTableNum"),
            Trimmed("shiftTableBizday", "ShiftTableBizday"),
            Int("depositCustNum", "DepositCustNum"),
            Int("depositCardType", "DepositCardType"),
            Trimmed("depositPrintedNum", "DepositPrintedNum"),
            Int("depositCategory", "DepositCategory"),
            Trimmed("depositType", "DepositType"),
            Money("depositBalance", "DepositBalance"),
            Money("depositCash", "DepositCash"),
            Money("depositMoney", "DepositMoney"),
            Money("depositPoint", "DepositPoint"),
            Money("depositInvoice", "DepositInvoice"),
            Date("depositDate", "DepositDate", TJsonWhen::NotZero),
            Trimmed("depositOperator", "DepositOperator"),
            Int("depositCount", "DepositCount"),
            Int("depositPaymentType", "DepositPaymentType"),
            Trimmed("depositPaymentTypeName", "DepositPaymentTypeName"),
            Trimmed("depositBankName", "DepositBankName"),
            Trimmed("depositBillref", "DepositBillref"),
            Trimmed("depositMemo", "DepositMemo"),
            Date("depositStartDate", "DepositStartDate", TJsonWhen::NotZero),
            DoubleDate("depositDeadline", &TCardDeposit::DepositDeadline),
            Trimmed("depositPhysicalNum", "DepositPhysicalNum"),
            Trimmed("depositCustName", "DepositCustName"),
            Trimmed("depositBranchName", "DepositBranchName"),
            Int("depositBalanceDetailNum", "DepositBalanceDetailNum"),
            Int("accountBankNum", "AccountBankNum"),
            Trimmed("depositMachine", "DepositMachine"),
            Bool("depositSettlementFlag", "DepositSettlementFlag"),
            Bool("depositSynchFlag", "DepositSynchFlag"),
            Trimmed("depositOpenId", "DepositOpenId"),
            Trimmed("clientFid", "ClientFid"),
            Trimmed("depositAntiFid", "DepositAntiFid"),
            Trimmed("depositSeller", "DepositSeller"),
            ReadOnly(Bool("depositRepealed", "DepositRepealed")),
            WriteOnly(Text("customerId", "CustomerId")),
            Text("depositPayNo", "DepositPayNo"),
            Int("accountBranchNum", "AccountBranchNum"),
            Money("depositPresentMoney", "DepositPresentMoney"),
            CheckTextRow("depositCrypt", &TCardDeposit::DepositFid),
            WriteOnly(Trimmed("reSendFid", "ReSendFid", TJsonWhen::NotEmpty)),
            Trimmed("depositChannelNo", "ChannelTransactionNo", TJsonWhen::NotEmpty),
            Bool("depositGifted", "DepositGifted"),
            Text("depositOperatePhone", "DepositOperatePhone"),
            ReadOnly(Money("depositRefundableMoney", "DepositRefundableMoney")),
        });
    return def;
}

const TJsonConverterDef &TClientPointJson::Table()
{
    static const TJsonConverterDef def = MakeDef(
        "TClientPointJson", model::TClientPoint::kClassInfo, model::TClientPointArray::kClassInfo,
        "com.tarvik.module.pos.export.dto.ClientPointDTO",
        {
            Trimmed("clientPointFid", "ClientPointFid"),
            Trimmed("systemBookCode", "SystemBookCode"),
            Int("branchNum", "BranchNum"),
            Int("cardUserNum", "CardUserNum"),
            Trimmed("clientPointBranchName", "ClientPointBranchName"),
            Trimmed("clientPointCustName", "ClientPointCustName"),
            Trimmed("clientPointSource", "ClientPointSource"),
            Trimmed("clientPointOperateType", "ClientPointOperateType"),
            Date("clientPointDate", "ClientPointDate", TJsonWhen::NotZero),
            Number("clientPointBalance", "ClientPointBalance"),
            Trimmed("clientPointOperator", "ClientPointOperator"),
            Trimmed("clientPointRefBillNo", "ClientPointRefBillNo"),
            Trimmed("clientPointMemo", "ClientPointMemo"),
            Trimmed("clientPointUuid", "ClientPointUuid"),
            Bool("clientPointSync", "ClientPointSync"),
            Bool("clientPointDelFlag", "ClientPointDelFlag"),
            Trimmed("shiftTableBizday", "ShiftTableBizday"),
            Int("shiftTableNum", "ShiftTableNum"),
            WriteOnly(Text("customerId", "CustomerId")),
            Computed("type",
                     [](const TROComplexType &record, TJsonValue &object, bool) {
                         const std::string &type = As<model::TClientPoint>(record).PointType;
                         object["type"] = type.empty() ? std::string("USE") : type;
                     }),
        });
    return def;
}

const TJsonConverterDef &TReplaceCardJson::Table()
{
    static const TJsonConverterDef def = MakeDef(
        "TReplaceCardJson", model::TReplaceCard::kClassInfo, model::TReplaceCardArray::kClassInfo,
        "com.tarvik.module.pos.export.dto.ReplaceCardDTO",
        {
            Trimmed("replaceCardFid", "ReplaceCardFid"),
            Trimmed("systemBookCode", "SystemBookCode"),
            Int("branchNum", "BranchNum"),
            Int("replaceCardCustNum", "ReplaceCardCustNum"),
            Trimmed("replaceCardOldPrintedNum", "ReplaceCardOldPrintedNum"),
            Trimmed("replaceCardOldPhysicalNum", "ReplaceCardOldPhysicalNum"),
            Date("replaceCardOldDeadline", "ReplaceCardOldDeadline", TJsonWhen::NotZero),
            Trimmed("replaceCardNewPrintedNum", "ReplaceCardNewPrintedNum"),
            Trimmed("replaceCardNewPhysicalNum", "ReplaceCardNewPhysicalNum"),
            Date("replaceCardNewDeadline", "ReplaceCardNewDeadline", TJsonWhen::NotZero),
            Trimmed("replaceCardOperator", "ReplaceCardOperator"),
            Int("replaceCardPaymentType", "ReplaceCardPaymentType"),
            Trimmed("replaceCardPaymentTypeName", "ReplaceCardPaymentTypeName"),
            Trimmed("replaceCardBillref", "ReplaceCardBillref"),
            Number("replaceCardMoney", "ReplaceCardMoney"),
            Trimmed("replaceCardMemo", "ReplaceCardMemo"),
            Date("replaceCardOperateTime", "ReplaceCardOperateTime", TJsonWhen::NotZero),
            Int("replaceCardCardType", "ReplaceCardCardType"),
            Trimmed("replaceCardBranchName", "ReplaceCardBranchName"),
            Int("accountBankNum", "AccountBankNum"),
            Trimmed("shiftTableBizday", "ShiftTableBizday"),
            Int("shiftTableNum", "ShiftTableNum"),
            Trimmed("replaceCardMachine", "ReplaceCardMachine"),
            WriteOnly(Trimmed("replaceCardPayNo", "ReplaceCardPayNo")),
            Trimmed("repalceCardCustName", "ReplaceCardCustName"),
            Int("replaceInitCardNum", "ReplaceInitCardNum", TJsonWhen::NotZero),
        });
    return def;
}

const TJsonConverterDef &TCardLossJson::Table()
{
    static const TJsonConverterDef def = MakeDef(
        "TCardLossJson", model::TCardLoss::kClassInfo, model::TCardLossArray::kClassInfo,
        "com.tarvik.module.pos.export.dto.CardLossDTO",
        {
            Trimmed("cardLossFid", "CardLossFid"),
            Trimmed("systemBookCode", "SystemBookCode"),
            Int("cardUserNum", "CardUserNum"),
            Date("cardLossOperateTime", "CardLossOperateTime", TJsonWhen::NotZero),
            Trimmed("cardLossOperator", "CardLossOperator"),
            Trimmed("cardLossBranchName", "CardLossBranchName"),
            Trimmed("cardLossPrintedNum", "CardLossPrintedNum"),
            Trimmed("cardLossPhysicalNum", "CardLossPhysicalNum"),
            Trimmed("cardLossCustName", "CardLossCustName"),
            Int("cardLossCardType", "CardLossCardType"),
            Trimmed("cardLossOperateName", "CardLossOperateName"),
            Trimmed("cardLossMemo", "CardLossMemo"),
            Trimmed("shiftTableBizday", "ShiftTableBizday"),
            Int("branchNum", "CardLossBranchNum"),
        });
    return def;
}

const TJsonConverterDef &TRelatCardJson::Table()
{
    static const TJsonConverterDef def = MakeDef(
        "TRelatCardJson", model::TRelatCard::kClassInfo, model::TRelatCardArray::kClassInfo,
        "com.tarvik.module.pos.export.dto.RelatCardDTO",
        {
            Trimmed("relatCardFid", "RelatCardFid"),
            Trimmed("systemBookCode", "SystemBookCode"),
            Int("branchNum", "BranchNum"),
            Int("shiftTableNum", "ShiftTableNum"),
            Trimmed("shiftTableBizday", "ShiftTableBizday"),
            Int("relatCardCustNum", "RelatCardCustNum"),
            Trimmed("relatCardPrintedNum", "RelatCardPrintedNum"),
            Trimmed("relatCardPhysicalNum", "RelatCardPhysicalNum"),
            Date("relatCardOldDeadline", "RelatCardOldDeadline", TJsonWhen::NotZero),
            Date("relatCardNewDeadline", "RelatCardNewDeadline", TJsonWhen::NotZero),
            Trimmed("relatCardOperator", "RelatCardOperator"),
            Int("relatCardPaymentType", "RelatCardPaymentType"),
            Trimmed("relatCardPaymentTypeName", "RelatCardPaymentTypeName"),
            Trimmed("relatCardBankName", "RelatCardBankName"),
            Trimmed("relatCardBillref", "RelatCardBillref"),
            Number("relatCardMoney", "RelatCardMoney"),
            Trimmed("relatCardMemo", "RelatCardMemo"),
            Date("relatCardOperateTime", "RelatCardOperateTime", TJsonWhen::NotZero),
            Trimmed("relatCardBranchName", "RelatCardBranchName"),
            Int("relatCardCardType", "RelatCardCardType"),
            Trimmed("relatCardCustName", "RelatCardCustName"),
            WriteOnly(Trimmed("relatCardPayNo", "RelatCardPayNo")),
            Int("accountBankNum", "AccountBankNum"),
            Trimmed("relatCardMachine", "RelatCardMachine"),
        });
    return def;
}

const TJsonConverterDef &TCardUserLogJson::Table()
{
    static const TJsonConverterDef def = MakeDef(
        "TCardUserLogJson", model::TCardUserLog::kClassInfo, model::TCardUserLogArray::kClassInfo,
        "com.tarvik.module.pos.export.dto.CardUserLogDTO",
        {
            Trimmed("cardUserLogFid", "CardUserLogFid"),
            Int("cardUserNum", "CardUserNum"),
            Trimmed("systemBookCode", "SystemBookCode"),
            Int("branchNum", "BranchNum"),
            Trimmed("cardUserLogType", "CardUserLogType"),
            Trimmed("cardUserLogOperator", "CardUserLogOperator"),
            Date("cardUserLogTime", "CardUserLogTime", TJsonWhen::NotZero),
            Trimmed("cardUserLogBranchName", "CardUserLogBranchName"),
            Trimmed("cardUserLogMemo", "CardUserLogMemo"),
            Trimmed("cardUserLogContext", "CardUserLogContext"),
            ReadOnly(Trimmed("shiftTableBizday", "ShiftTableBizday")),
            WriteOnly(Trimmed("ShiftTableBizday", "ShiftTableBizday")),
            Int("shiftTableNum", "ShiftTableNum"),
            Number("cardUserRevokeMoney", "CardUserRevokeMoney"),
        });
    return def;
}

const TJsonConverterDef &TCustCouponDepositJson::Table()
{
    static const TJsonConverterDef def = MakeDef(
        "TCustCouponDepositJson", model::TCustCouponDeposit::kClassInfo,
        model::TCustCouponDepositArray::kClassInfo,
        "com.tarvik.module.custom.export.dto.CustCouponDepositDTO",
        {
            Text("depositId", "DepositId"),
            Trimmed("systemBookCode", "SystemBookCode"),
            Int("branchNum", "BranchNum"),
            Int("shiftTableNum", "ShiftTableNum"),
            Trimmed("shiftTableBizday", "ShiftTableBizday"),
            Int("depositCustNum", "DepositCustNum"),
            Int("depositCardType", "DepositCardType"),
            Trimmed("depositPrintedNum", "DepositPrintedNum"),
            Int("depositCategory", "DepositCategory"),
            Trimmed("depositType", "DepositType"),
            Number("depositMoney", "DepositMoney"),
            Number("depositInvoice", "DepositInvoice"),
            Date("depositDate", "DepositDate"),
            Trimmed("depositOperator", "DepositOperator"),
            Int("depositPaymentType", "DepositPaymentType"),
            Trimmed("depositPaymentTypeName", "DepositPaymentTypeName"),
            Trimmed("depositBillref", "DepositBillref"),
            Trimmed("depositMemo", "DepositMemo"),
            Trimmed("depositPhysicalNum", "DepositPhysicalNum"),
            Trimmed("depositCustName", "DepositCustName"),
            Trimmed("depositBranchName", "DepositBranchName"),
            Int("accountBankNum", "AccountBankNum"),
            Trimmed("depositMachine", "DepositMachine"),
            Trimmed("depositAntiFid", "DepositAntiFid"),
            Int64("actionId", "ActionId"),
            Trimmed("depositActionName", "DepositActionName"),
            Trimmed("channelName", "ChannelName"),
            Trimmed("depositPhone", "DepositPhone"),
        });
    return def;
}

namespace {

//! The rows both card-log forms share around the numbers that differ.
std::vector<TJsonKeyRow> VipLogRows(bool decimalTexts)
{
    auto whole = [decimalTexts](const char *key, const char *property, auto field) {
        return decimalTexts ? DecimalText<TVipCardUserLog>(key, field) : Int(key, property);
    };
    auto whole64 = [decimalTexts](const char *key, const char *property, auto field) {
        return decimalTexts ? DecimalText<TVipCardUserLog>(key, field) : Int64(key, property);
    };
    return {
        Text("vipCardUserLogFid", "VipCardUserLogFid"),
        Trimmed("systemBookCode", "SystemBookCode"),
        whole("branchNum", "BranchNum", &TVipCardUserLog::BranchNum),
        whole("shiftTableNum", "ShiftTableNum", &TVipCardUserLog::ShiftTableNum),
        Trimmed("shiftTableBizday", "ShiftTableBizday"),
        Date("vipCardUserDate", "VipCardUserDate", TJsonWhen::NotZero),
        Trimmed("vipCardUserType", "VipCardUserType"),
        Trimmed("vipCardUserPrintNum", "VipCardUserPrintNum"),
        Trimmed("vipCardUserPhone", "VipCardUserPhone"),
        Trimmed("vipCardUserName", "VipCardUserName"),
        Trimmed("vipCardUserOperator", "VipCardUserOperator"),
        Trimmed("vipCardUserRefBill", "VipCardUserRefBill"),
        Number("vipCardUserMoney", "VipCardUserMoney"),
        whole64("vipCardUserCategory", "VipCardUserCategory", &TVipCardUserLog::VipCardUserCategory),
        whole64("vipCardUserLevel", "VipCardUserLevel", &TVipCardUserLog::VipCardUserLevel),
        Trimmed("vipCardUserMemo", "VipCardUserMemo"),
        Trimmed("vipCardUserPayment", "VipCardUserPayment"),
        Trimmed("vipCardUserPayNo", "VipCardUserPayNo"),
        whole("vipCardUserState", "VipCardUserState", &TVipCardUserLog::VipCardUserState),
        Date("vipCardUserBirthday", "VipCardUserBirthday", TJsonWhen::NotZero),
        Date("vipCardUserOldDate", "VipCardUserOldDate", TJsonWhen::NotZero),
        Date("vipCardUserValidDate", "VipCardUserValidDate", TJsonWhen::NotZero),
        Trimmed("vipCardUserLevelName", "VipCardUserLevelName"),
    };
}

} // namespace

const TJsonConverterDef &TVipCardUserLogJson::Table()
{
    static const TJsonConverterDef def =
        MakeDef("TVipCardUserLogJson", TVipCardUserLog::kClassInfo,
                model::TVipCardUserLogArray::kClassInfo,
                "com.tarvik.module.pos.export.dto.VipCardUserLogDTO", VipLogRows(false),
                TRowUse::WriteOnly);
    return def;
}

const TJsonConverterDef &TVipCardUserLogJson::CardTable()
{
    static const TJsonConverterDef def =
        MakeDef("TVipCardUserLogJson.Card", TVipCardUserLog::kClassInfo,
                model::TVipCardUserLogArray::kClassInfo,
                "com.tarvik.module.card.dto.VipCardUserLogDTO", VipLogRows(true),
                TRowUse::WriteOnly);
    return def;
}

TJsonValue TVipCardUserLogJson::ToJson(const TVipCardUserLog &log, bool withJavaClass)
{
    return json::ToJson(Table(), log, withJavaClass);
}

TJsonValue TVipCardUserLogJson::ToJsonList(const model::TVipCardUserLogArray &logs, bool withJavaClass)
{
    return json::ToJsonList(Table(), &logs, withJavaClass);
}

TJsonValue TVipCardUserLogJson::ToCardJson(const TVipCardUserLog &log, bool withJavaClass)
{
    return json::ToJson(CardTable(), log, withJavaClass);
}

TJsonValue TVipCardUserLogJson::ToUploadRequestJson(const std::string &systemBookCode,
                                                    int branchNum,
                                                    const std::string &terminalId,
                                                    const std::string &userCode,
                                                    const model::TVipCardUserLogArray &logs,
                                                    bool withJavaClass)
{
    TJsonValue request = TJsonValue::object();
    request["systemBookCode"] = systemBookCode;
    request["branchNum"] = branchNum;
    request["terminalId"] = terminalId;
    request["userCode"] = userCode;
    request["javaClass"] = "com.tarvik.module.card.dto.PosVipCardUserLogDTO";
    request["vipCardUserLogs"] = json::ToJsonList(CardTable(), &logs, withJavaClass);
    return request;
}

} // namespace services::json
