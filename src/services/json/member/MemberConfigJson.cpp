/*
 * Maps JSON keys to properties of the model records through row tables, one for each kind of
 * record, and leaves the reading and writing itself to the shared converter code. Each table is a
 * function-local static, built on first use and kept for the rest of the run, so a parent table
 * can hold a plain pointer to a nested one. The configuration table takes in the tables of its
 * parts that way, and FromReply adds one guarantee on top of the plain read. The two point
 * movement writers share a single row builder and differ only in the constant kind and one extra
 * row.
 */
#include "services/json/member/MemberConfigJson.h"

#include "services/json/RowMakers.h"
#include "services/json/org/TerminalSettingsJson.h"

namespace services::json {

using namespace rows;

namespace {

// Builds a row whose value is handled by another table instead of as a scalar. The row keeps only
// the address of that table, so the caller must pass a definition that outlives the row: a
// reference to a static, as the Table() functions here return, qualifies, a temporary would not.
TJsonKeyRow Nested(std::string key, std::string property, const TJsonConverterDef &nested, TJsonForm form)
{
    TJsonKeyRow row = Row(std::move(key), std::move(property), form, TJsonWhen::HasElements);
    row.Nested = &nested;
    return row;
}

constexpr const char *kCustomerPointClass = "com.tarvik.module.cpp.export.dto.CustomerPointDTO";

//! The movement's rows; the kind is a constant of the writer, the consume order only for points
//! earned.
TJsonConverterDef PointDef(const char *name, const char *type, bool earned)
{
    // The rows are gathered in a vector first because one more may be appended below. The "type"
    // writer captures the pointer and not the characters, and it runs after this function has
    // returned, so the text must live as long as the table; both callers pass string literals.
    // That writer ignores the record, so no property of the movement can change the kind.
    std::vector<TJsonKeyRow> rows = {
        Text("customerId", "CustomerId"),
        Int("branchNum", "BranchNum"),
        Text("branchName", "BranchName"),
        Trimmed("operator", "Operator"),
        Text("operateType", "OperateType"),
        Text("refBillNo", "RefBillNo"),
        Text("memo", "Memo"),
        Computed("type", [type](const TROComplexType &, TJsonValue &object, bool) { object["type"] = type; }),
        Int("pointValue", "PointValue"),
        Text("originalRefBillNo", "OriginalRefBillNo"),
        Bool("checkBillNo", "CheckBillNo"),
    };
    // Without this row the table has no place for the order number, so a ConsumeOrderNo set on a
    // movement of kind "USE" is not sent.
    if (earned)
        rows.push_back(Text("consumeOrderNo", "ConsumeOrderNo"));
    return MakeDef(name, model::TCustomerPointDTO::kClassInfo, kCustomerPointClass, std::move(rows),
                   TRowUse::WriteOnly);
}

} // namespace

TJsonValue TCustomerPointDTOJson::ToGetJson(const model::TCustomerPointDTO &point, bool withJavaClass)
{
    // The kind is fixed inside the rows, so this table cannot be shared with ToUseJson and each
    // writer keeps its own static. Whether the class name is written is decided per call and is
    // therefore not part of the table.
    static const TJsonConverterDef def = PointDef("TCustomerPointDTOJson.Get", "GET", true);
    return json::ToJson(def, point, withJavaClass);
}

TJsonValue TCustomerPointDTOJson::ToUseJson(const model::TCustomerPointDTO &point, bool withJavaClass)
{
    // The points go through the same "pointValue" row as for points earned; only "type" tells the
    // two directions apart, and the sign is not changed here.
    static const TJsonConverterDef def = PointDef("TCustomerPointDTOJson.Use", "USE", false);
    return json::ToJson(def, point, withJavaClass);
}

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

const TJsonConverterDef &TCustomerAnalyseInfoJson::Table()
{
    // "lastConsumeDate" is a Date row, unlike "operateDate" of the point history, which stays
    // text.
    static const TJsonConverterDef def = MakeDef("TCustomerAnalyseInfoJson",
                                                 model::TCustomerAnalyseInfo::kClassInfo,
                                                 model::TCustomerAnalyseInfoArray::kClassInfo,
                                                 "",
                                                 {
                                                     Number("consumeMoney", "ConsumeMoney"),
                                                     Int("consumeCount", "ConsumeCount"),
                                                     Number("avgPrice", "AvgPrice"),
                                                     Date("lastConsumeDate", "LastConsumeDate"),
                                                     Text("customerProperties", "CustomerProperties"),
                                                     Text("labels", "Labels"),
                                                     Text("containLabels", "ContainLabels"),
                                                     Bool("show", "Show"),
                                                     Bool("ifJoinWeCom", "IfJoinWeCom"),
                                                 },
                                                 TRowUse::ReadOnly);
    return def;
}

const TJsonConverterDef &TCustomerPointJson::Table()
{
    // "pointValue" is a Number row here but an Int row in the movements the till sends, so do not
    // share rows between the two tables.
    static const TJsonConverterDef def = MakeDef("TCustomerPointJson",
                                                 model::TCustomerPoint::kClassInfo,
                                                 model::TCustomerPointArray::kClassInfo,
                                                 "",
                                                 {
                                                     Text("branchName", "BranchName"),
                                                     Text("customerId", "CustomerId"),
                                                     Text("memo", "Memo"),
                                                     Text("operateDate", "OperateDate"),
                                                     Text("operateType", "OperateType"),
                                                     Text("operateTypeName", "OperateTypeName"),
                                                     Number("pointValue", "PointValue"),
                                                     Text("operator", "Operator"),
                                                     Text("storeId", "StoreId"),
                                                 },
                                                 TRowUse::ReadOnly);
    return def;
}

const TJsonConverterDef &TCustomerPosGlobleConfigJson::Table()
{
    // Calling the other Table() functions inside this initialiser completes the statics of the
    // point rule and the analysis first, so they are also destroyed after this one. A nested table
    // must not refer back to this one: entering the initialisation of a function-local static
    // again from within itself is undefined behaviour.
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
    // The config is tested first, so a reply without a configuration stays null and is not turned
    // into an empty one. A list that was read is left alone; only a missing one is replaced, which
    // lets callers loop over the profiles without a null check.
    if (config && !config->PeekUserProfiles())
        config->SetUserProfiles(std::make_unique<model::TUserProfileArray>());
    return config;
}

} // namespace services::json
