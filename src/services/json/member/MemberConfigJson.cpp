#include "services/json/member/MemberConfigJson.h"

#include "services/json/RowMakers.h"
#include "services/json/org/TerminalSettingsJson.h"

namespace services::json {

using namespace rows;

namespace {

TJsonKeyRow Nested(std::string key, std::string property, const TJsonConverterDef &nested, TJsonForm form)
{
    TJsonKeyRow row = Row(std::move(key), std::move(property), form, TJsonWhen::HasElements);
    row.Nested = &nested;
    return row;
}

} // namespace

const TJsonConverterDef &TPointDepositRuleJson::Table()
{
    static const TJsonConverterDef def = MakeDef("TPointDepositRuleJson",
                                                 model::TPointDepositRule::kClassInfo,
                                                 model::TPointDepositRuleArray::kClassInfo,
                                                 "",
                                                 {
                                                     Int("pointValue", "PointValue"),
                                                     Number("moneyValue", "MoneyValue"),
                                                     Bool("checkPsw", "CheckPsw"),
                                                     Text("redemptionBalanceType", "RedemptionBalanceType"),
                                                     Number("maxMagnification", "MaxMagnification"),
                                                     Text("roundingMode", "RoundingMode"),
                                                 },
                                                 TRowUse::ReadOnly);
    return def;
}

const TJsonConverterDef &TPosCustomerAnalyseJson::Table()
{
    static const TJsonConverterDef def = MakeDef("TPosCustomerAnalyseJson",
                                                 model::TPosCustomerAnalyse::kClassInfo,
                                                 model::TPosCustomerAnalyseArray::kClassInfo,
                                                 "",
                                                 {
                                                     Bool("enableCustomerAnalyse", "EnableCustomerAnalyse"),
                                                     Bool("dayBeforeBirthdayNotice", "DayBeforeBirthdayNotice"),
                                                     Bool("labelNotice", "LabelNotice"),
                                                     Bool("noConsumeNotice", "NoConsumeNotice"),
                                                     Bool("onTheBirthDayNotice", "OnTheBirthDayNotice"),
                                                     Bool("wecomGroupNotice", "WecomGroupNotice"),
                                                 },
                                                 TRowUse::ReadOnly);
    return def;
}

const TJsonConverterDef &TCustomerPosGlobleConfigJson::Table()
{
    static const TJsonConverterDef def = MakeDef(
        "TCustomerPosGlobleConfigJson",
        model::TCustomerPosGlobleConfig::kClassInfo,
        model::TCustomerPosGlobleConfigArray::kClassInfo,
        "",
        {
            Nested("pointRule", "PointRule", TPointDepositRuleJson::Table(), TJsonForm::Record),
            Nested("userProfiles", "UserProfiles", TUserProfileJson::Table(), TJsonForm::List),
            Nested("posCustomerAnalyse", "PosCustomerAnalyse", TPosCustomerAnalyseJson::Table(), TJsonForm::Record),
        },
        TRowUse::ReadOnly);
    return def;
}

std::unique_ptr<model::TCustomerPosGlobleConfig> TCustomerPosGlobleConfigJson::FromReply(const TJsonValue *reply)
{
    std::unique_ptr<model::TCustomerPosGlobleConfig> config = FromResult(reply);
    if (config && !config->PeekUserProfiles())
        config->SetUserProfiles(std::make_unique<model::TUserProfileArray>());
    return config;
}

} // namespace services::json
