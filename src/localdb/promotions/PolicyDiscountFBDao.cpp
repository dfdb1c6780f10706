/*
 * Stores over-amount discount policies as a header row plus detail lines, and reads them back as
 * complete objects. On a write, the header hooks clear the old lines for an update and insert the
 * current ones stamped with the header's number. On a read, Complete attaches the lines and parses
 * the branch, card-type and ladder texts into arrays. FindValidByBook narrows by SQL first, then
 * by the policy period, and completes only what is left. The header and line objects work on the
 * same session, and the clock supplied at construction decides what today is.
 */
#include "localdb/promotions/PolicyDiscountFBDao.h"

#include "core/DateUtils.h"
#include "localdb/promotions/PolicyCommon.h"

namespace localdb {

using K = TParamKind;

// The header number and the line number together form the key, so line numbers need to be distinct
// only within one policy. The second string of each entry names a property of the model class and
// has to match its spelling there.
const TDaoTable &TPolicyDiscountDetailFBDao::Table()
{
    // A function-local static is built once, on the first call, and shared by every object of the
    // class.
    static const TDaoTable table(
        "policy_discount_detail",
        model::TPolicyDiscountDetail::kClassInfo,
        {
            {"policy_discount_no", "PolicyDiscountNo", K::String, col::Key},
            {"policy_discount_detail_num", "PolicyDiscountDetailNum", K::Integer, col::Key},
            {"item_num", "ItemNum", K::Integer, col::NullWhenNotPositive},
            {"policy_discount_detail_memo", "PolicyDiscountDetailMemo", K::String},
            {"item_grade_num", "ItemGradeNum", K::Int64, col::NullWhenNotPositive},
            {"policy_discount_detail_cancel", "PolicyDiscountDetailCancel", K::Boolean},
        });
    return table;
}

std::unique_ptr<model::TPolicyDiscountDetailArray>
TPolicyDiscountDetailFBDao::FindByPolicyDiscount(const model::TPolicyDiscount &policy)
{
    return Rows(Table().FindWhere(Connection(),
                                  "policy_discount_no = :policy_discount_no",
                                  {TextParam("policy_discount_no", policy.PolicyDiscountNo, false)}));
}

// The type name is copied rather than moved into the base because the line object needs it too. A
// null clock falls back to the system clock; passing another one lets a caller fix the day that
// FindValidByBook works with.
TPolicyDiscountFBDao::TPolicyDiscountFBDao(soci::session &connection,
                                           std::string dbType,
                                           std::shared_ptr<const core::IClock> clock)
    : Base(connection, dbType)
    , m_lines(CoPolicyDiscountDetailDao::Create(connection, dbType))
    , m_clock(clock ? std::move(clock) : std::make_shared<core::SystemClock>())
{}

// Some properties do not follow their column's name: policy_discount_ladder fills LadderType,
// policy_discount_category fills PolicyDiscountAssignedCategory and item_policy_template_nos fills
// PosItemPolicyTemplateNos. As the last edit time is marked NotRead, a loaded policy does not
// carry the stored value; FindLastEditTimeByBook queries it separately.
const TDaoTable &TPolicyDiscountFBDao::Table()
{
    static const TDaoTable table(
        "policy_discount",
        model::TPolicyDiscount::kClassInfo,
        {
            {"policy_discount_no", "PolicyDiscountNo", K::String, col::Key},
            {"system_book_code", "SystemBookCode", K::String},
            {"policy_discount_date_from", "PolicyDiscountDateFrom", K::Date},
            {"policy_discount_date_to", "PolicyDiscountDateTo", K::Date},
            {"policy_discount_time_from", "PolicyDiscountTimeFrom", K::DateTime},
            {"policy_discount_time_to", "PolicyDiscountTimeTo", K::DateTime},
            {"policy_discount_applied_branch", "PolicyDiscountAppliedBranch", K::Memo, col::NoTrimWrite},
            {"policy_discount_mon_actived", "PolicyDiscountMonActived", K::Boolean},
            {"policy_discount_tues_actived", "PolicyDiscountTuesActived", K::Boolean},
            {"policy_discount_wed_actived", "PolicyDiscountWedActived", K::Boolean},
            {"policy_discount_thurs_actived", "PolicyDiscountThursActived", K::Boolean},
            {"policy_discount_friday_actived", "PolicyDiscountFridayActived", K::Boolean},
            {"policy_discount_sat_actived", "PolicyDiscountSatActived", K::Boolean},
            {"policy_discount_sun_actived", "PolicyDiscountSunActived", K::Boolean},
            {"policy_discount", "PolicyDiscountState", K::State}, // its _state_code, _state_name
            {"policy_discount_create_time", "PolicyDiscountCreateTime", K::DateTime},
            {"policy_discount_creator", "PolicyDiscountCreator", K::String},
            {"policy_discount_audit_time", "PolicyDiscountAuditTime", K::DateTime},
            {"policy_discount_auditor", "PolicyDiscountAuditor", K::String},
            {"policy_discount_memo", "PolicyDiscountMemo", K::String},
            {"policy_discount_cancel_time", "PolicyDiscountCancelTime", K::DateTime},
            {"policy_discount_cancel_operator", "PolicyDiscountCancelOperator", K::String},
            {"branch_num", "BranchNum", K::Integer},
            {"policy_discount_discount", "PolicyDiscountDiscount", K::Bcd},
            {"policy_discount_bill_money", "PolicyDiscountBillMoney", K::Bcd},
            {"policy_discount_card_only", "PolicyDiscountCardOnly", K::Boolean},
            {"policy_discount_card_type", "PolicyDiscountCardType", K::Memo},
            {"policy_discount_repeat_type", "PolicyDiscountRepeatType", K::String},
            {"policy_discount_repeat_end", "PolicyDiscountRepeatEnd", K::Date},
            {"policy_discount_type", "PolicyDiscountType", K::String, col::NoTrimWrite},
            {"policy_discount_discount_money", "PolicyDiscountDiscountMoney", K::Bcd},
            {"policy_discount_total_discount", "PolicyDiscountTotalDiscount", K::Bcd},
            {"policy_discount_assigned_item", "PolicyDiscountAssignedItem", K::Boolean},
            {"policy_discount_assigned_type", "PolicyDiscountAssignedType", K::String, col::NoTrimWrite},
            {"policy_discount_category", "PolicyDiscountAssignedCategory", K::Memo, col::NoTrimWrite},
            {"POLICY_DISCOUNT_LEVEL_IDS", "PolicyDiscountLevelIds", K::String, col::NoTrimWrite},
            {"POLICY_DISCOUNT_LAST_EDIT_TIME",
             "PolicyDiscountLastEditTime",
             K::DateTime,
             col::NullWhenZero | col::NotRead},
            {"POLICY_DISCOUNT_CARD_ONCE", "PolicyDiscountCardOnce", K::Boolean},
            {"policy_discount_item_in", "PolicyDiscountItemIn", K::Boolean},
            {"POLICY_DISCOUNT_CARD_FOLD_UP", "PolicyDiscountCardFoldUp", K::Boolean},
            {"policy_discount_exception_day", "PolicyDiscountExceptionDay", K::String, col::NoTrimWrite},
            {"except_branch", "ExceptBranch", K::Boolean},
            {"item_policy_template_nos", "PosItemPolicyTemplateNos", K::String, col::NoTrimWrite},
            {"policy_discount_ladder", "LadderType", K::Memo, col::NoTrimWrite},
            {"POLICY_DISCOUNT_NAME", "PolicyDiscountName", K::String, col::NoTrimWrite},
            {"on_promotion_price", "OnPromotionPrice", K::Boolean},
        });
    return table;
}

// An update replaces the lines as a whole instead of comparing them: the stored ones go here and
// WriteDetails inserts those in the array. A policy updated without a detail array therefore ends
// up with no lines.
void TPolicyDiscountFBDao::BeforeWrite(model::TPolicyDiscount &policy, TWriteOp op)
{
    if (op == TWriteOp::Update)
        DeleteDetails(policy);
    // Changes the caller's object, not a copy. NoTrimWrite on the column keeps the blank from
    // being trimmed away again.
    promotions::BlankWhenEmpty(policy.PolicyDiscountAppliedBranch);
}

void TPolicyDiscountFBDao::WriteDetails(model::TPolicyDiscount &policy, TWriteOp)
{
    promotions::InsertLines(
        policy.PeekPolicyDiscountDetailArray(), *m_lines, [&](model::TPolicyDiscountDetail &line) {
            // Only the header number is stamped. The line number is the other half of the key and
            // must already be set and distinct within the policy.
            line.PolicyDiscountNo = policy.PolicyDiscountNo;
        });
}

// Goes to the line table directly, so one statement removes the lines whether or not they were
// ever loaded into the policy.
void TPolicyDiscountFBDao::DeleteDetails(const model::TPolicyDiscount &policy)
{
    TPolicyDiscountDetailFBDao::Table().DeleteWhere(
        Connection(),
        "policy_discount_no = :policy_discount_no",
        {TextParam("policy_discount_no", policy.PolicyDiscountNo)});
}

// Depends on the policy_discount rows of the book still being there, because the lines carry no
// book code of their own.
void TPolicyDiscountFBDao::DeleteBookDetails(const std::string &book)
{
    promotions::DeleteLinesOfBook(
        Connection(), TPolicyDiscountDetailFBDao::Table(), "policy_discount_no", "policy_discount", book);
}

// Runs for a policy whose columns are already filled, as the number and the texts are its input. A
// malformed XML list raises an exception that nothing here catches, so it also ends a
// FindValidByBook in progress.
void TPolicyDiscountFBDao::Complete(model::TPolicyDiscount &policy)
{
    (void)policy.SetPolicyDiscountDetailArray(m_lines->FindByPolicyDiscount(policy));
    const std::string &no = policy.PolicyDiscountNo;
    const char *table = "policy_discount";
    // A null result means a blank column and leaves the policy's array untouched; an empty array
    // is still set.
    if (auto branches = promotions::AppliedBranchesFromText(
            policy.PolicyDiscountAppliedBranch, {table, "policy_discount_applied_branch", no}))
        (void)policy.SetAppliedBranchArray(std::move(branches));
    if (auto types = promotions::CardTypesFromText(policy.PolicyDiscountCardType,
                                                   {table, "policy_discount_card_type", no}))
        (void)policy.SetCardTypeArray(std::move(types));
    if (auto ladders =
            promotions::LaddersFromText(policy.LadderType, {table, "policy_discount_ladder", no}))
        (void)policy.SetLadderArray(std::move(ladders));
}

std::unique_ptr<model::TPolicyDiscountArray> TPolicyDiscountFBDao::FindValidByBook(const std::string &book)
{
    // Read once, so that the SQL date and the period check below agree even when midnight passes
    // between them.
    const core::TDateTime now = m_clock->Now();
    // The end date is compared with today's date without its time: at 45000.75 the bound value is
    // 45000, and a policy ending on day 45000 still qualifies. A repeating policy passes whatever
    // its end date, leaving the decision to the period check. As the number sorts as text, "99"
    // comes before "100".
    TRecordList rows = Table().FindWhere(
        Connection(),
        "SYSTEM_BOOK_CODE = :SYSTEM_BOOK_CODE AND policy_discount_STATE_CODE = 3 AND "
        "((policy_discount_DATE_TO >= :DATE_TO) OR ((policy_discount_repeat_type is not null) and "
        "(policy_discount_repeat_type <> ''))) ORDER BY POLICY_DISCOUNT_BILL_MONEY DESC , "
        "policy_discount_no DESC",
        {TextParam("SYSTEM_BOOK_CODE", book, false),
         TSqlParam{"DATE_TO", promotions::TodayOf(now), TParamKind::Date}});
    // Filtering comes before completing, so a rejected policy costs no line query and its list
    // texts are never parsed.
    return promotions::KeptRows<model::TPolicyDiscountArray, model::TPolicyDiscount>(
        std::move(rows),
        [&](const model::TPolicyDiscount &policy) {
            // The start date is tested here, not in the SQL. The weekday flags and the time-of-day
            // columns are not passed, so they remain for the caller to apply.
            return core::IsPolicyPeriodValid({policy.PolicyDiscountRepeatType,
                                              policy.PolicyDiscountDateFrom,
                                              policy.PolicyDiscountDateTo,
                                              policy.PolicyDiscountRepeatEnd,
                                              core::TDateTime()},
                                             now);
        },
        [this](model::TPolicyDiscount &policy) { Complete(policy); });
}

// SQL MAX skips NULL, the form in which a zero edit time is stored, so such policies do not affect
// the result.
core::TDateTime TPolicyDiscountFBDao::FindLastEditTimeByBook(const std::string &book)
{
    return promotions::MaxOfBook(Connection(), "POLICY_DISCOUNT_LAST_EDIT_TIME", "POLICY_DISCOUNT", book);
}

} // namespace localdb
