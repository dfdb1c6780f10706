/*
 * Maps a point rule's row to model::TVipPointRule through one table description, built once on the
 * first call of Table() and then shared by reference.
 */
#include "localdb/cards/VipPointRuleFBDao.h"

namespace localdb {

using K = TParamKind;

const TDaoTable &TVipPointRuleFBDao::Table()
{
    // Set on the memo columns as well as the strings, so blanks are treated alike whichever kind a
    // text column has.
    constexpr unsigned AsGiven = col::NoTrimWrite;
    // The payment types are a memo here but a plain string in vip_level_offline, so the two
    // columns of that name cannot be handled as one kind.
    static const TDaoTable table(
        "vip_point_rule",
        model::TVipPointRule::kClassInfo,
        {
            {"rule_id", "RuleId", K::Int64, col::Key},
            {"system_book_code", "SystemBookCode", K::String, AsGiven},
            {"rule_name", "RuleName", K::String, AsGiven},
            {"rule_creator", "RuleCreator", K::String, AsGiven},
            {"rule_create_time", "RuleCreateTime", K::DateTime},
            {"rule_last_editor", "RuleLastEditor", K::String, AsGiven},
            {"rule_last_edit_time", "RuleLastEditTime", K::DateTime},
            {"rule_type", "RuleType", K::String, AsGiven},
            {"rule_money", "RuleMoney", K::Bcd},
            {"rule_value", "RuleValue", K::Integer},
            {"enable_birthday_point", "EnableBirthdayPoint", K::Boolean},
            {"birthday_point_value", "BirthdayPointValue", K::Bcd},
            {"discount_item_no_point", "DiscountItemNoPoint", K::Boolean},
            {"rule_content", "RuleContent", K::Memo, AsGiven},
            {"enable_item_point_flag", "EnableItemPointFlag", K::Boolean},
            {"payment_types", "PaymentTypes", K::Memo, AsGiven},
            {"manual_changed_no_point", "ManualChangedNoPoint", K::Boolean},
            {"mgr_discount_no_point", "MgrDiscountNoPoint", K::Boolean},
            {"coupon_no_point", "CouponNoPoint", K::Boolean},
        });
    return table;
}

} // namespace localdb
