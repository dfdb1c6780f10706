/*
 * Defines the JSON mapping of card upgrade tasks and of coupon campaigns with their detail rows.
 * Each definition is a table of rows built once on first use and shared by all later calls. The
 * upgrade table works in both directions, while the two coupon tables are marked read-only as a
 * whole. The campaign table points at the detail table for its nested list and uses a small
 * function of its own for the state object, which has no single property to land in.
 */
#include "services/json/member/CardUpgradeJson.h"

#include "services/json/JsonValueForms.h"
#include "services/json/RowMakers.h"

namespace services::json {

using namespace rows;

namespace {

//! A list or record of another converter, written only when it has elements.
TJsonKeyRow NestedOf(std::string key, std::string property, const TJsonConverterDef &nested, TJsonForm form)
{
    // The HasElements condition is fixed here, so callers choose the form but not when the key is
    // written.
    TJsonKeyRow row = Row(std::move(key), std::move(property), form, TJsonWhen::HasElements);
    // Only the address is stored, so the nested definition must live at least as long as the row.
    // The static objects returned by the Table functions meet this; a temporary definition would
    // leave the pointer dangling.
    row.Nested = &nested;
    return row;
}

} // namespace

const TJsonConverterDef &TCardUserUpgradeJson::Table()
{
    static const TJsonConverterDef def = [] {
        TJsonConverterDef made = MakeDef("TCardUserUpgradeJson", model::TCardUserUpgrade::kClassInfo,
                                         model::TCardUserUpgradeArray::kClassInfo,
                                         "com.tarvik.module.pos.export.dto.CardUserUpgradeDTO",
                                         {
                                             Int64("cardUpgradeNum", "CardUpgradeNum"),
                                             Trimmed("systemBookCode", "SystemBookCode"),
                                             Int("cardUserNum", "CardUserNum"),
                                             Int("cardUpgradeOriCardType", "CardUpgradeOriCardType"),
                                             Int("cardUpgradeNewCardType", "CardUpgradeNewCardType"),
                                             Int("cardUpgradeStatus", "CardUpgradeStatus"),
                                             Date("cardUpgradeTime", "CardUpgradeTime"),
                                             Date("cardUpgradeOperateTime", "CardUpgradeOperateTime"),
                                             Int("cardUpgradeOperateShop", "CardUpgradeOperateShop"),
                                         });
        // The mode is changed on a local copy because the static itself is const once the lambda
        // returns.
        made.JavaClassMode = TJavaClassMode::Always;
        return made;
    }();
    return def;
}

// ReadOnly is passed once for the whole table, so a row added here needs no wrapper of its own to
// stay out of written JSON.
const TJsonConverterDef &TCustCouponActionDetailJson::Table()
{
    static const TJsonConverterDef def =
        MakeDef("TCustCouponActionDetailJson", model::TCustCouponActionDetail::kClassInfo,
                model::TCustCouponActionDetailArray::kClassInfo, "",
                {
                    Int64("actionId", "ActionId"),
                    Int("actionDetailNum", "ActionDetailNum"),
                    Text("systemBookCode", "SystemBookCode"),
                    Int("actionDetailAmount", "ActionDetailAmount"),
                    Date("actionDetailDate", "ActionDetailDate"),
                    Text("actionDetailTypeCode", "ActionDetailTypeCode"),
                    Text("actionDetailTypeName", "ActionDetailTypeName"),
                    Text("actionDetailBranch", "ActionDetailBranch"),
                    Number("actionDetailValue", "ActionDetailValue"),
                    Int("actionDetailDay", "ActionDetailDay"),
                    Bool("actionDetailSelfBranch", "ActionDetailSelfBranch"),
                    Date("actionDetailEffectiveDate", "ActionDetailEffectiveDate"),
                    Int("actionDetailValidDays", "ActionDetailValidDays"),
                    Int64("couponActionDetailId", "CouponActionDetailId"),
                },
                TRowUse::ReadOnly);
    return def;
}

const TJsonConverterDef &TCustCouponActionJson::Table()
{
    // The detail table is requested while this one is being built, so it is finished earlier and
    // destroyed later, which keeps the pointer stored by NestedOf valid.
    static const TJsonConverterDef def = MakeDef(
        "TCustCouponActionJson", model::TCustCouponAction::kClassInfo, model::TCustCouponActionArray::kClassInfo, "",
        {
            Int64("actionId", "ActionId"),
            Text("systemBookCode", "SystemBookCode"),
            Text("actionName", "ActionName"),
            Date("actionCreateTime", "ActionCreateTime"),
            Text("actionCreator", "ActionCreator"),
            Date("actionAuditTime", "ActionAuditTime"),
            Text("actionAuditor", "ActionAuditor"),
            Text("actionAppliedBranch", "ActionAppliedBranch"),
            Computed("state", {},
                     [](const TJsonValue &object, TROComplexType &record) {
                         // The empty second argument means the row has no writer; this function is
                         // its reading side. A state of {"stateCode": 3, "stateName": "open"} sets
                         // ActionStateCode to 3 and ActionStateName to "open".
                         const TJsonValue *state = Member(&object, "state");
                         // A missing, null or non-object state leaves both properties as they
                         // were, so they are not reset when a record is read into again.
                         if (IsNil(state) || !state->is_object())
                             return;
                         // The row receives the general record type; the conversion relies on this
                         // table being used only with TCustCouponAction records.
                         auto &action = As<model::TCustCouponAction>(record);
                         action.ActionStateCode = ReadInt(Member(state, "stateCode"));
                         action.ActionStateName = ReadText(Member(state, "stateName"));
                     }),
            Text("actionMemo", "ActionMemo"),
            Date("actionDateFrom", "ActionDateFrom"),
            Date("actionDateTo", "ActionDateTo"),
            Date("actionVoidTime", "ActionVoidTime"),
            Text("actionVoidor", "ActionVoidor"),
            Number("actionMoney", "ActionMoney"),
            Text("actionCardType", "ActionCardType"),
            NestedOf("details", "CustCouponActionDetails", TCustCouponActionDetailJson::Table(), TJsonForm::List),
        },
        TRowUse::ReadOnly);
    return def;
}

} // namespace services::json
