#include "paramdocs/docs/PosActionParamXMLSerializable.h"

#include "model/promotions.h"
#include "paramdocs/doc/DocLists.h"
#include "paramdocs/doc/DocReader.h"

namespace paramdocs {

const TFieldMap &TPosActionParamXMLSerializable::Fields()
{
    static const TFieldMap map("action_condition", model::TPosActionParam::kClassInfo, {
        {"action_money", "ActionMoney", TFieldKind::Double},
        {"action_increase", "ActionIncrease", TFieldKind::Boolean},
        {"use_ticket_no_send_ticket", "UseTicketNoSendTicket", TFieldKind::Boolean},
        {"action_type", "ActionType", TFieldKind::String},
        {"except_date", "ExceptDate", TFieldKind::String},
        {"most_count", "MostCount", TFieldKind::Integer},
        {"apply_payment_types", "ApplyPaymentTypes", TFieldKind::String},
        {"first_action", "FirstAction", TFieldKind::Boolean},
        {"only_join_in_once", "OnlyJoinInOnce", TFieldKind::Boolean},
        {"enable_single_member_total_count", "EnableSingleMemberTotalCount", TFieldKind::Boolean},
        {"only_new_member_first_time", "OnlyNewMemberFirstTime", TFieldKind::Boolean},
        {"ignore_promotion_item", "IgnorePromotionItem", TFieldKind::Boolean},
        {"single_member_total_count", "SingleMemberTotalCount", TFieldKind::Integer},
        {"enable_single_member_everyday_total_count", "EnableSingleMemberEveryDayTotalCount",
         TFieldKind::Boolean},
        {"single_member_everyday_total_count", "SingleMemberEveryDayTotalCount", TFieldKind::Integer},
        {"action_branch_limit", "ActionBranchLimit", TFieldKind::Integer},
        {"action_total_limit", "ActionTotalLimit", TFieldKind::Integer},
    });
    return map;
}

const TFieldMap &TPosActionParamXMLSerializable::BranchFields()
{
    static const TFieldMap map("action_condition", model::TAppliedBranch::kClassInfo, {
        {"branch_num", "AppliedBranchNum", TFieldKind::Integer, kTrimValue},
        {"branch_name", "AppliedBranchName", TFieldKind::String},
    });
    return map;
}

const TFieldMap &TPosActionParamXMLSerializable::CardTypeFields()
{
    static const TFieldMap map("action_condition", model::TObjectMap::kClassInfo, {
        {"type_code", "Key", TFieldKind::String},
        {"type_name", "Value", TFieldKind::String},
    });
    return map;
}

const TFieldMap &TPosActionParamXMLSerializable::LevelFields()
{
    static const TFieldMap map("action_condition", model::TObjectMap::kClassInfo, {
        {"level_id", "Key", TFieldKind::String},
        {"level_name", "Value", TFieldKind::String},
    });
    return map;
}

namespace {

//! An entry whose one trimmed text is both key and value.
std::unique_ptr<model::TObjectMap> TextEntry(pugi::xml_node node)
{
    auto entry = std::make_unique<model::TObjectMap>();
    entry->Key = Trimmed(ElementText(node));
    entry->Value = entry->Key;
    return entry;
}

} // namespace

std::unique_ptr<model::TPosActionParam> TPosActionParamXMLSerializable::Deserialize(const std::string &text)
{
    const TDocument document(text);
    auto param = std::make_unique<model::TPosActionParam>();
    model::TPosActionParam &p = *param;
    Fields().ReadChildren(document.Root(), p, [&p](pugi::xml_node list) {
        if (Named(list, "specify_item_nums"))
            AppendItems(list, "item_num", *p.GetSpecifyItemNums(), TextEntry);
        else if (Named(list, "exception_item_nums"))
            AppendItems(list, "item_num", *p.GetExceptionItemNums(), TextEntry);
        else if (Named(list, "specify_item_type_codes"))
            AppendItems(list, "item_type_code", *p.GetSpecifyItemTypeCodes(), TextEntry);
        else if (Named(list, "apply_branchs"))
            AppendItems(list, "apply_branch", *p.GetAppliedBranchs(), [](pugi::xml_node node) {
                return ReadRecord<model::TAppliedBranch>(BranchFields(), node);
            });
        else if (Named(list, "apply_card_user_types"))
            AppendItems(list, "apply_card_user_type", *p.GetApplyCardTypes(), [](pugi::xml_node node) {
                return ReadRecord<model::TObjectMap>(CardTypeFields(), node);
            });
        else if (Named(list, "apply_levels"))
            AppendItems(list, "apply_level", *p.GetApplyLevels(), [](pugi::xml_node node) {
                return ReadRecord<model::TObjectMap>(LevelFields(), node);
            });
    });
    return param;
}

} // namespace paramdocs
