/*
 * Stores and loads price promotions, a header with its item lines, and picks those of a book that
 * are in force now. Both tables are described by static column tables that drive the inserts,
 * updates and reads. `WriteDetails` replaces the lines as a whole on an update, while `Complete`
 * fills a header that was read with its lines and the lists parsed from its text columns. The
 * valid search works in two stages, a broad query and then a period test in memory, because a
 * repeating promotion cannot be judged by its end date alone. One clock reading serves both
 * stages.
 */
#include "localdb/promotions/PolicyPromotionFBDao.h"

#include "core/DateUtils.h"
#include "localdb/FieldList.h"
#include "localdb/promotions/PolicyCommon.h"

#include <soci/soci.h>

#include <cmath>

namespace localdb {

using K = TParamKind;

// --- lines --------------------------------------------------------------------------------

const TDaoTable &TPolicyPromotionDetailFBDao::Table()
{
    // NullKeepsField on the cancel mark means that a NULL in the row leaves the field at the value
    // it had before the read. The column names drop part of the property names, as in
    // policy_detail_std_price for PolicyPromotionDetailStdPrice, so neither can be derived from
    // the other.
    static const TDaoTable table(
        "policy_promotion_detail",
        model::TPolicyPromotionDetail::kClassInfo,
        {
            {"policy_promotion_no", "PolicyPromotionNo", TParamKind::String, col::Key},
            {"policy_promotion_detail_num", "PolicyPromotionDetailNum", TParamKind::Integer, col::Key},
            {"item_num", "ItemNum", TParamKind::Integer, col::NullWhenNotPositive},
            {"policy_detail_std_price", "PolicyPromotionDetailStdPrice", TParamKind::Bcd},
            {"policy_detail_special_price", "PolicyPromotionDetailSpecialPrice", TParamKind::Bcd},
            {"policy_detail_bill_limit", "PolicyPromotionDetailBillLimit", TParamKind::Bcd},
            {"policy_detail_policy_limit", "PolicyPromotionDetailPolicyLimit", TParamKind::Bcd},
            {"policy_promotion_detail_cost", "PolicyPromotionDetailCost", TParamKind::Bcd},
            {"policy_promotion_detail_memo", "PolicyPromotionDetailMemo", TParamKind::String},
            {"item_grade_num", "ItemGradeNum", TParamKind::Int64, col::NullWhenNotPositive},
            {"policy_promotion_detail_cancel",
             "PolicyPromotionDetailCancel",
             TParamKind::Boolean,
             col::NullKeepsField},
            {"POLICY_DETAIL_MEMBER_PRICE", "PolicyPromotionDetailMemberPrice", TParamKind::Bcd},
        });
    return table;
}

// Selects by number alone, so cancelled lines are part of the result and must be told apart by
// PolicyPromotionDetailCancel.
std::unique_ptr<model::TPolicyPromotionDetailArray>
TPolicyPromotionDetailFBDao::FindByPolicy(const model::TPolicyPromotion &policy)
{
    return Rows(Table().FindWhere(Connection(),
                                  "policy_promotion_no = :policy_promotion_no",
                                  {TextParam("policy_promotion_no", policy.PolicyPromotionNo, false)}));
}

// --- headers ------------------------------------------------------------------------------

TPolicyPromotionFBDao::TPolicyPromotionFBDao(soci::session &connection,
                                             std::string dbType,
                                             std::shared_ptr<const core::IClock> clock)
    : Base(connection, dbType)
    , m_lines(CoPolicyPromotionDetailFBDao::Create(connection, dbType))
    , m_clock(clock ? std::move(clock) : std::make_shared<core::SystemClock>())
{}

const TDaoTable &TPolicyPromotionFBDao::Table()
{
    // Two columns are listed twice, and the flags must leave exactly one entry active for each
    // operation, or a statement would name the column twice or miss it. For the applied branch,
    // insert and read use the first entry and update the second; for the repeat start, insert uses
    // the first, update and read the second. The entries with NoTrimRead give back the text with
    // its blanks; PolicyPromotionName has that flag alone, so it is trimmed when written but not
    // when read.
    static const TDaoTable table(
        "policy_promotion",
        model::TPolicyPromotion::kClassInfo,
        {
            {"policy_promotion_no", "PolicyPromotionNo", K::String, col::Key},
            {"system_book_code", "SystemBookCode", K::String},
            {"policy_promotion_date_from", "PolicyPromotionDateFrom", K::Date},
            {"policy_promotion_date_to", "PolicyPromotionDateTo", K::Date},
            {"policy_promotion_time_from", "PolicyPromotionTimeFrom", K::DateTime, col::NullWhenZero},
            {"policy_promotion_time_to", "PolicyPromotionTimeTo", K::DateTime, col::NullWhenZero},
            // Insert binds the text as it is (a blank for an empty one), Update trimmed
            {"policy_promotion_applied_branch",
             "PolicyPromotionAppliedBranch",
             K::Memo,
             col::NoTrimWrite | col::NotUpdated},
            {"policy_promotion_applied_branch",
             "PolicyPromotionAppliedBranch",
             K::Memo,
             col::NotInserted | col::NotRead},
            {"policy_promotion_mon_actived", "PolicyPromotionMonActived", K::Boolean},
            {"policy_promotion_tues_actived", "PolicyPromotionTuesActived", K::Boolean},
            {"policy_promotion_wed_actived", "PolicyPromotionWedActived", K::Boolean},
            {"policy_promotion_thurs_actived", "PolicyPromotionThursActived", K::Boolean},
            {"policy_promotion_friday_actived", "PolicyPromotionFridayActived", K::Boolean},
            {"policy_promotion_sat_actived", "PolicyPromotionSatActived", K::Boolean},
            {"policy_promotion_sun_actived", "PolicyPromotionSunActived", K::Boolean},
            {"policy_promotion", "PolicyPromotionState", K::State}, // its _state_code, _state_name
            {"policy_promotion_create_time", "PolicyPromotionCreateTime", K::DateTime},
            {"policy_promotion_creator", "PolicyPromotionCreator", K::String},
            {"policy_promotion_audit_time", "PolicyPromotionAuditTime", K::DateTime, col::NullWhenZero},
            {"policy_promotion_auditor", "PolicyPromotionAuditor", K::String},
            {"policy_promotion_memo", "PolicyPromotionMemo", K::String},
            {"policy_promotion_cancel_time", "PolicyPromotionCancelTime", K::DateTime, col::NullWhenZero},
            {"promotion_cancel_operator", "PolicyPromotionCancelOperator", K::String},
            {"branch_num", "BranchNum", K::Integer},
            {"policy_promotion_card_only", "PolicyPromotionCardOnly", K::Boolean},
            {"policy_promotion_type", "PolicyPromotionType", K::Integer},
            {"policy_promotion_all", "PolicyPromotionAll", K::Boolean},
            {"policy_promotion_discount", "PolicyPromotionDiscount", K::Bcd},
            {"policy_promotion_card_type", "PolicyPromotionCardType", K::Memo, col::NoTrimWrite},
            {"policy_promotion_repeat_type", "PolicyPromotionRepeatType", K::String, col::NoTrimWrite},
            {"policy_promotion_repeat_end", "PolicyPromotionRepeatEnd", K::Date},
            {"policy_promotion_except_item", "PolicyPromotionExceptItem", K::Memo, col::NoTrimWrite},
            {"policy_promotion_item_category",
             "PolicyPromotionItemCategory",
             K::Memo,
             col::NoTrimWrite},
            {"policy_promotion_disable_pay", "PolicyPromotionDisablePayDiscount", K::Boolean},
            {"policy_promotion_category", "PolicyPromotionCategory", K::String, col::NoTrimWrite},
            {"policy_promotion_card_once", "PolicyPromotionCardOnce", K::Boolean},
            {"policy_promotion_total_limit", "PolicyPromotionTotalLimit", K::Integer},
            {"POLICY_PROMOTION_LEVEL_IDS",
             "PolicyPromotionLevelIds",
             K::String,
             col::NoTrimWrite | col::NoTrimRead},
            {"POLICY_PROMOTION_LAST_EDIT_TIME",
             "PolicyPromotionLastEditTime",
             K::DateTime,
             col::NullWhenZero | col::NotRead},
            {"POLICY_PROMOTION_CARD_FOLD_UP",
             "PolicyPromotionCardFoldUp",
             K::Boolean,
             col::NullKeepsField},
            {"except_branch", "ExceptBranch", K::Boolean, col::NullKeepsField},
            {"policy_promotion_exception_day",
             "PolicyPromotionExceptionDay",
             K::String,
             col::NoTrimWrite | col::NoTrimRead},
            {"policy_promotion_customer_only",
             "PolicyPromotionCustomerOnly",
             K::Boolean,
             col::NullKeepsField},
            {"policy_promotion_customer_limit", "PolicyPromotionCustomerItemLimit", K::Bcd},
            {"item_policy_template_nos",
             "PosItemPolicyTemplateNos",
             K::String,
             col::NoTrimWrite | col::NoTrimRead},
            {"policy_promotion_member_flag",
             "PolicyPromotionMemberPrice",
             K::Boolean,
             col::NullKeepsField},
            {"POLICY_PROMOTION_NAME", "PolicyPromotionName", K::String, col::NoTrimRead},
            {"policy_promotion_show_name",
             "PolicyPromotionTicketShowName",
             K::Boolean,
             col::NullKeepsField},
            // Insert stores the day only, Update the whole time
            {"policy_promotion_repeat_start",
             "PolicyPromotionRepeatStart",
             K::Date,
             col::NotUpdated | col::NotRead},
            {"policy_promotion_repeat_start",
             "PolicyPromotionRepeatStart",
             K::DateTime,
             col::NotInserted},
        });
    return table;
}

// Acts on inserts only, because the entry used for updates trims its text and a blank set here
// would not survive it. A text of three blanks counts as empty too and is cut down to one. The
// change is made in the caller's object.
void TPolicyPromotionFBDao::BeforeWrite(model::TPolicyPromotion &policy, TWriteOp op)
{
    if (op == TWriteOp::Insert && TrimBlanks(policy.PolicyPromotionAppliedBranch).empty())
        policy.PolicyPromotionAppliedBranch.assign(1, ' '); // the column is NOT NULL
}

// The object's list replaces the stored one completely. On an update the old lines are deleted
// before the list is looked at, so a promotion passed without its lines ends up with none in the
// database; load them first if they are to stay.
void TPolicyPromotionFBDao::WriteDetails(model::TPolicyPromotion &policy, TWriteOp op)
{
    if (op == TWriteOp::Update)
        DeleteDetails(policy);
    // Only borrowed: the list stays with the promotion. Null means there is nothing to insert.
    model::TPolicyPromotionDetailArray *lines = policy.PeekPolicyPromotionDetailArray();
    if (!lines)
        return;
    for (int i = 0; i < lines->Count(); ++i) {
        model::TPolicyPromotionDetail &line = *lines->GetItems(i);
        line.PolicyPromotionNo = policy.PolicyPromotionNo;
        m_lines->Insert(line);
    }
}

// One statement removes every line of the number, whether or not the object holds it, so lines
// dropped from the list since the last save go as well.
void TPolicyPromotionFBDao::DeleteDetails(const model::TPolicyPromotion &policy)
{
    TPolicyPromotionDetailFBDao::Table().DeleteWhere(
        Connection(),
        "policy_promotion_no = :policy_promotion_no",
        {TextParam("policy_promotion_no", policy.PolicyPromotionNo)});
}

// The lines have no book code of their own, so the subquery finds them through the headers. It
// must run before the book's headers are deleted; afterwards it would match nothing and the lines
// would stay behind.
void TPolicyPromotionFBDao::DeleteBookDetails(const std::string &book)
{
    TPolicyPromotionDetailFBDao::Table().DeleteWhere(
        Connection(),
        "policy_promotion_no IN (Select policy_promotion_no FROM  policy_promotion WHERE "
        "SYSTEM_BOOK_CODE = :SYSTEM_BOOK_CODE)",
        {TextParam("SYSTEM_BOOK_CODE", book)});
}

// Each parsed list is set only when the parser returns one; on null the object's list is not
// touched. The lines are always fetched, at the cost of one query per header.
void TPolicyPromotionFBDao::Complete(model::TPolicyPromotion &policy)
{
    (void)policy.SetPolicyPromotionDetailArray(m_lines->FindByPolicy(policy));
    if (auto branches = promotions::AppliedBranchesFromText(policy.PolicyPromotionAppliedBranch))
        (void)policy.SetAppliedBranchArray(std::move(branches));
    if (auto types = promotions::CardTypesFromText(policy.PolicyPromotionCardType))
        (void)policy.SetCardTypeArray(std::move(types));
    if (auto items = promotions::ObjectItemsFromText(policy.PolicyPromotionExceptItem))
        (void)policy.SetExceptItemNums(std::move(items));
}

// The query lets through audited promotions that end today or later, and also those with a repeat
// type whatever their end date, since a later round may still be running. `IsPolicyPeriodValid`
// then makes the final choice for both kinds.
std::unique_ptr<model::TPolicyPromotionArray>
TPolicyPromotionFBDao::FindValidByBook(const std::string &book)
{
    // Read once, so that the query and the period test agree on the day even when the call runs
    // across midnight.
    const core::TDateTime now = m_clock->Now();
    // The whole part of the value is the day and the fraction the time of day: 45000.75, which is
    // 18:00, becomes 45000. A promotion whose end date is stored as 45000 thus still counts on its
    // last day, whereas it would be less than 45000.75.
    const core::TDateTime today(std::trunc(now.Value()));
    TRecordList rows = Table().FindWhere(
        Connection(),
        "SYSTEM_BOOK_CODE = :SYSTEM_BOOK_CODE AND POLICY_PROMOTION_STATE_CODE = 3 AND "
        "((POLICY_PROMOTION_DATE_TO >= :DATE_TO) OR ((policy_promotion_repeat_type is not null) "
        "and (policy_promotion_repeat_type <> ''))) ORDER BY policy_promotion_audit_time DESC",
        {TextParam("SYSTEM_BOOK_CODE", book, false), TSqlParam{"DATE_TO", today, TParamKind::Date}});
    auto result = std::make_unique<model::TPolicyPromotionArray>();
    for (auto &row : rows) {
        // Takes the record over from the row list, so a promotion skipped below is freed at the
        // end of its turn. The cast holds because `Table()` is built with the class info of
        // TPolicyPromotion.
        std::unique_ptr<model::TPolicyPromotion> policy(
            static_cast<model::TPolicyPromotion *>(row.release()));
        // Filled by position, and the four dates share one type, so a swapped pair would compile
        // without complaint. Note that the repeat end comes before the repeat start.
        const core::PeriodWindow period{policy->PolicyPromotionRepeatType,
                                        policy->PolicyPromotionDateFrom,
                                        policy->PolicyPromotionDateTo,
                                        policy->PolicyPromotionRepeatEnd,
                                        policy->PolicyPromotionRepeatStart};
        // Gets the full time, not just the day. The weekday flags and the daily from and to times
        // are not passed on, so a promotion kept here may still be switched off for today or for
        // this hour.
        if (!core::IsPolicyPeriodValid(period, now))
            continue;
        // Done after the test so that rejected rows cost no line query: if 10 of 40 rows pass, 10
        // line queries run instead of 40. Adding in row order keeps the latest audit first.
        Complete(*policy);
        result->Add(std::move(policy));
    }
    return result;
}

// Asks the database directly because the header mapping writes the edit time but does not read it.
// Promotions in every state count, not just audited ones.
core::TDateTime TPolicyPromotionFBDao::FindMaxLastEditTime(const std::string &book)
{
    core::TDateTime latest;
    TFieldList fields;
    // MAX without GROUP BY yields one row even when the book has no promotions, so the callback
    // still runs, with a NULL in the column.
    ForEachRow(Connection(),
               "SELECT MAX(POLICY_PROMOTION_LAST_EDIT_TIME) AS LAST_EDIT_TIME FROM policy_promotion "
               "WHERE SYSTEM_BOOK_CODE = :SYSTEM_BOOK_CODE",
               {TextParam("SYSTEM_BOOK_CODE", book, false)},
               [&](const soci::row &row) {
                   // The field list has to be loaded from the row before a column can be looked up
                   // by name, and that name must match the alias given in the SELECT.
                   fields.LoadFields(row);
                   latest = TRowValues(row, fields).DateTime("LAST_EDIT_TIME");
               });
    return latest;
}

} // namespace localdb
