#include "services/json/org/TerminalSettingsJson.h"

#include "core/Codec.h"
#include "services/json/RowMakers.h"

namespace services::json {

using namespace rows;

const TJsonConverterDef &TBranchMatrixJson::Table()
{
    static const TJsonConverterDef def = [] {
        std::vector<TJsonKeyRow> keys;
        for (int i = 1; i <= 10; ++i)
            keys.push_back(Text("branchExtend" + std::to_string(i),
                                "BranchExtend" + std::to_string(i)));
        for (TJsonKeyRow row : {
                 Bool("posWxPayUnReadMember", "PosWxPayUnReadMember"),
                 Bool("printInvoiceQrcode", "PrintInvoiceQrcode"),
                 Text("basicSetSource", "BasicSetSource"),
                 Bool("enableElectronicTicket", "EnableElectronicTicket"),
                 Bool("printElectronicTicketQrcode", "PrintElectronicTicketQrcode"),
                 Bool("noPrintPaperTicket", "NoPrintPaperTicket"),
                 Bool("noPrintPaperTicketCardOnly", "NoPrintPaperTicketCardOnly"),
                 Bool("cardDepositNoCash", "CardDepositNoCash"),
                 Bool("posShiftEnableOnlineCash", "PosShiftEnableOnlineCash"),
                 Bool("enablePosFaceRec", "EnablePosFaceRec"),
                 Int("posFaceRecIdleMinute", "PosFaceRecIdleMinute"),
                 Bool("posScanKitItemNoIn", "PosScanKitItemNoIn"),
                 Bool("posShiftAutomaticallyCash", "PosShiftAutomaticallyCash"),
                 Bool("negativeStockDisableLogin", "NegativeStockDisableLogin"),
                 Bool("negativeInventoryNoShiftClosed", "NegativeInventoryNoShiftClosed"),
                 Bool("requireEvaluation", "RequireEvaluation"),
                 Bool("forceEvaluation", "ForceEvaluation"),
                 Text("couponIncludeCouponTotalMoneyType", "CouponIncludeCouponTotalMoneyType"),
             })
            keys.push_back(std::move(row));
        return MakeDef("TBranchMatrixJson",
                       model::TBranchMatrix::kClassInfo,
                       model::TBranchMatrixArray::kClassInfo,
                       "",
                       std::move(keys),
                       TRowUse::ReadOnly);
    }();
    return def;
}

const TJsonConverterDef &TPosMachineDetailJson::Table()
{
    static const TJsonConverterDef def =
        MakeDef("TPosMachineDetailJson",
                model::TPosMachineDetail::kClassInfo,
                model::TPosMachineDetailArray::kClassInfo,
                "",
                {
                    Int("itemNum", "ItemNum"),
                    Int("branchNum", "BranchNum"),
                    Int("posMachineNum", "PosMachineNum"),
                    Int("itemSequence", "ItemSequence"),
                    Text("systemBookCode", "SystemBookCode"),
                },
                TRowUse::ReadOnly);
    return def;
}

const TJsonConverterDef &TUserProfileJson::Table()
{
    static const TJsonConverterDef def = MakeDef("TUserProfileJson",
                                                 model::TUserProfile::kClassInfo,
                                                 model::TUserProfileArray::kClassInfo,
                                                 "",
                                                 {
                                                     Text("name", "Name"),
                                                     Bool("enable", "Enable"),
                                                     Bool("required", "Required"),
                                                 },
                                                 TRowUse::ReadOnly);
    return def;
}

const TJsonConverterDef &TPosPersistenceParamJson::Table()
{
    static const TJsonConverterDef def = MakeDef(
        "TPosPersistenceParamJson",
        model::TPosPersistenceParam::kClassInfo,
        model::TPosPersistenceParamArray::kClassInfo,
        "",
        {
            Bool("enableCoinWallet", "EnableCoinWallet"),
            Text("coinWalletType", "CoinWalletType"),
            Bool("cardBranchShare", "CardBranchShare"),
            Bool("coinWalletEveryHint", "CoinWalletEveryHint"),
            Bool("coinWalletHintWhenOrderSatisfy", "CoinWalletHintWhenOrderSatisfy"),
            Computed("employeeOutreaches", {},
                     [](const TJsonValue &object, TROComplexType &record) {
                         const std::string text = ReadText(Member(&object, "employeeOutreaches"));
                         if (text.empty())
                             return;
                         std::string numbers = core::UnwrapJavaList(text);
                         As<model::TPosPersistenceParam>(record).EmployeeOutreaches =
                             numbers.empty() ? "-1" : std::move(numbers);
                     }),
        },
        TRowUse::ReadOnly);
    return def;
}

std::unique_ptr<model::TPosPersistenceParam>
TPosPersistenceParamJson::FromJsonText(std::string_view text)
{
    auto record = json::FromJsonText(Table(), text);
    return std::unique_ptr<model::TPosPersistenceParam>(
        static_cast<model::TPosPersistenceParam *>(record.release()));
}

namespace {

TJsonValue AiInfoObject(const TAiInfoParam &param, bool withJavaClass, const char *javaClass)
{
    TJsonValue object = TJsonValue::object();
    if (withJavaClass)
        object["javaClass"] = javaClass;
    object["aiNo"] = TrimText(param.AiNo);
    object["aiVersion"] = param.AiVersion;
    object["branchNum"] = static_cast<std::int64_t>(param.BranchNum);
    if (!param.PosAiSnCode.empty())
        object["posAiSnCode"] = param.PosAiSnCode;
    return object;
}

} // namespace

std::unique_ptr<TAiInfoParam> TAiInfoParam::FromJsonText(std::string_view text)
{
    const auto value = ParseJsonLenient(text);
    if (!value || !value->is_object())
        return nullptr;
    auto param = std::make_unique<TAiInfoParam>();
    param->AiNo = ReadText(Member(value.get(), "aiNo"));
    param->AiVersion = ReadText(Member(value.get(), "aiVersion"));
    param->PosAiSnCode = ReadText(Member(value.get(), "posAiSnCode"));
    param->BranchNum = ReadInt(Member(value.get(), "branchNum"));
    return param;
}

TJsonValue TAiInfoParam::ToJson(const TAiInfoParam &param, bool withJavaClass)
{
    return AiInfoObject(param, withJavaClass, "com.tarvik.module.base.export.dto.PosMachineInfoDTO");
}

TJsonValue TAiInfoParam::ToBasicJson(const TAiInfoParam &param, bool withJavaClass)
{
    return AiInfoObject(param, withJavaClass, "com.tarvik.module.basic.dto.PosMachineInfoDTO");
}

} // namespace services::json
