/*
 * Maps time-slot promotions and their lines to two tables and keeps each promotion object and its
 * lines together through reads, writes and deletes. The two column tables drive the generic
 * engine; the hooks below add what a single row can't express. On a write the header's number is
 * stamped on its lines, and an update replaces the stored lines instead of comparing them. On a
 * read `Complete` turns the text columns into lists and attaches the lines. The header and line
 * objects work on the same connection, so both see the same uncommitted changes.
 */
#include "localdb/promotions/PolicyTimeslotFBDao.h"

#include "localdb/promotions/PolicyCommon.h"
#include "services/json/PolicyListJson.h"

namespace localdb {

using K = TParamKind;

// Built once, on the first call, and shared by all later ones. The second name in each row must
// match a property in the model's class info letter for letter, so `PolicyTimeslotDetailCancle`
// can only be respelled here and in the model together.
const TDaoTable &TPolicyTimeslotDetailFBDao::Table()
{
    static const TDaoTable table(
        "policy_timeslot_detail",
        model::TPolicyTimeslotDetail::kClassInfo,
        {
            {"policy_timeslot_no", "PolicyTimeslotNo", K::String, col::Key},
            {"policy_timeslot_detail_num", "PolicyTimeslotDetailNum", K::Integer, col::Key},
            {"item_num", "ItemNum", K::Integer, col::NullWhenNotPositive},
            {"item_grade_num", "ItemGradeNum", K::Integer, col::NullWhenNotPositive},
            {"timeslot_detail_time_to", "PolicyTimeslotDetailTimeTo", K::DateTime},
            {"timeslot_detail_time_from", "PolicyTimeslotDetailTimeFrom", K::DateTime},
            {"timeslot_detail_cancel", "PolicyTimeslotDetailCancle", K::Boolean},
            {"timeslot_detail_discount_rate", "PolicyTimeslotDetailDiscountRate", K::Bcd},
            {"timeslot_detail_policy_price", "PolicyTimeslotDetailPolicyPrice", K::Bcd},
            {"timeslot_detail_minutes_after", "PolicyTimeslotDetailMinutesAfter", K::Integer},
        });
    return table;
}

// `Complete` uses this to attach the lines. The statement has no ORDER BY, so callers must not
// rely on the lines coming in the order of their detail numbers.
std::unique_ptr<model::TPolicyTimeslotDetailArray>
TPolicyTimeslotDetailFBDao::FindByPolicy(const model::TPolicyTimeslot &policy)
{
    return Rows(Table().FindWhere(Connection(),
                                  "policy_timeslot_no = :policy_timeslot_no",
                                  {TextParam("policy_timeslot_no", policy.PolicyTimeslotNo, false)}));
}

// `dbType` is copied into the base and not moved, because the initialiser of `m_lines` still reads
// it. Without a clock the system clock is used; passing one fixes the "now" that `FindValidByBook`
// compares with.
TPolicyTimeslotFBDao::TPolicyTimeslotFBDao(soci::session &connection,
                                           std::string dbType,
                                           std::shared_ptr<const core::IClock> clock)
    : Base(connection, dbType)
    , m_lines(CoPolicyTimeslotDetailDao::Create(connection, dbType))
    , m_clock(clock ? std::move(clock) : std::make_shared<core::SystemClock>())
{}

const TDaoTable &TPolicyTimeslotFBDao::Table()
{
    // Short name for the flag carried by the text columns below other than the key. Column and
    // property names differ in places, for example `policy_timeslot_promotion_type` and
    // `PolicyTimeslotPolicyType`, so take the pairing from this list and don't derive one name
    // from the other.
    constexpr unsigned AsIs = col::NoTrimWrite;
    static const TDaoTable table(
        "policy_timeslot",
        model::TPolicyTimeslot::kClassInfo,
        {
            {"policy_timeslot_no", "PolicyTimeslotNo", K::String, col::Key},
            {"system_book_code", "SystemBookCode", K::String, AsIs},
            {"policy_timeslot_date_from", "PolicyTimeslotDateFrom", K::DateTime},
            {"policy_timeslot_date_to", "PolicyTimeslotDateTo", K::DateTime},
            {"policy_timeslot_applied_branch", "PolicyTimeslotAppliedBranch", K::Memo, AsIs},
            {"policy_timeslot_last_edit_time", "PolicyTimesLastEditTime", K::DateTime},
            {"policy_timeslot_audit_time", "PolicyTimesAuditTime", K::DateTime},
            {"policy_timeslot_create_time", "PolicyTimesCreateTime", K::DateTime},
            {"policy_timeslot_cancel_time", "PolicyTimesCancleTime", K::DateTime},
            {"policy_timeslot_week_actived", "PolicyTimeslotWeekActived", K::String, AsIs},
            {"policy_timeslot_state_code", "PolicyTimeslotStateCode", K::Integer},
            {"branch_num", "BranchNum", K::Integer},
            {"policy_timeslot_type", "PolicyTimeslotType", K::String, AsIs},
            {"policy_timeslot_config_type", "PolicyTimeslotConfigType", K::String, AsIs},
            {"policy_timeslot_scope_type", "PolicyTimeslotScopeType", K::String, AsIs},
            {"policy_timeslot_promotion_type", "PolicyTimeslotPolicyType", K::String, AsIs},
            {"policy_timeslot_memo", "PolicyTimeslotMemo", K::String, AsIs},
            {"policy_timeslot_card_once", "PolicyTimeslotCardOnce", K::Boolean},
            {"policy_timeslot_card_only", "PolicyTimeslotCardOnly", K::Boolean},
            {"policy_timeslot_name", "PolicyTimeslotName", K::String, AsIs},
            {"except_branch", "ExceptBranch", K::Boolean},
            {"policy_timeslot_exception_day", "PolicyTimesExceptionDay", K::String, AsIs},
            {"policy_timeslot_level_ids", "PolicyTimeslotLevelIds", K::Memo, AsIs},
            {"policy_timeslot_card_type", "PolicyTimeslotCardType", K::Memo, AsIs},
        });
    return table;
}

void TPolicyTimeslotFBDao::BeforeWrite(model::TPolicyTimeslot &policy, TWriteOp op)
{
    // The stored lines go before the changed promotion is written, and `WriteDetails` then inserts
    // the object's current ones. With three lines stored and two in the object, two remain. An
    // insert has no earlier lines to clear, so it skips this.
    if (op == TWriteOp::Update)
        DeleteDetails(policy);
}

// The operation is ignored because an insert and an update need the same work here: `BeforeWrite`
// has already removed the old lines of an updated promotion.
void TPolicyTimeslotFBDao::WriteDetails(model::TPolicyTimeslot &policy, TWriteOp)
{
    promotions::InsertLines(
        policy.PeekPolicyTimeslotDetails(), *m_lines, [&](model::TPolicyTimeslotDetail &line) {
            // Overwrites whatever number the line held, so that `FindByPolicy` finds it under this
            // promotion, also when the line was copied from another one.
            line.PolicyTimeslotNo = policy.PolicyTimeslotNo;
        });
}

// Needs only the promotion number, so stored lines are removed even if the object in hand was
// never filled with them.
void TPolicyTimeslotFBDao::DeleteDetails(const model::TPolicyTimeslot &policy)
{
    TPolicyTimeslotDetailFBDao::Table().DeleteWhere(
        Connection(),
        "policy_timeslot_no = :policy_timeslot_no",
        {TextParam("policy_timeslot_no", policy.PolicyTimeslotNo)});
}

// The line table has no book column, so the lines are found through the promotion numbers of the
// book in `policy_timeslot`. This must therefore run while those promotions still exist; once they
// are gone, nothing links the lines to the book.
void TPolicyTimeslotFBDao::DeleteBookDetails(const std::string &book)
{
    promotions::DeleteLinesOfBook(
        Connection(), TPolicyTimeslotDetailFBDao::Table(), "policy_timeslot_no", "policy_timeslot", book);
}

// Fills in what the plain row lacks. The lines are fetched by the promotion's number, so that must
// already be set.
void TPolicyTimeslotFBDao::Complete(model::TPolicyTimeslot &policy)
{
    const std::string &no = policy.PolicyTimeslotNo;
    const char *table = "policy_timeslot";
    // A blank text is left as it is. Otherwise the check comes first, because the assignment after
    // it replaces the column's text with the comma form, and the original could no longer be
    // examined.
    if (!TrimBlanks(policy.PolicyTimesExceptionDay).empty()) {
        promotions::detail::WarnUnlessJson(policy.PolicyTimesExceptionDay,
                                           {table, "policy_timeslot_exception_day", no});
        policy.PolicyTimesExceptionDay =
            services::json::TDayListJson::FromJsonText(policy.PolicyTimesExceptionDay);
    }
    // A null result leaves the branch list of the object untouched; otherwise the object takes the
    // list over. The table, column and number say which stored text is concerned.
    if (auto branches = promotions::JsonListFromText(
            policy.PolicyTimeslotAppliedBranch,
            {table, "policy_timeslot_applied_branch", no},
            [](const std::string &t) { return services::json::TAppliedBranchJson::FromJsonText(t); }))
        (void)policy.SetAppliedBranchArray(std::move(branches));
    if (auto types = promotions::JsonListFromText(
            policy.PolicyTimeslotCardType, {table, "policy_timeslot_card_type", no}, [](const std::string &t) {
                return services::json::TCardTypeJson::FromJsonText(t);
            }))
        (void)policy.SetCardTypeArray(std::move(types));
    (void)policy.SetPolicyTimeslotDetails(m_lines->FindByPolicy(policy));
}

std::unique_ptr<model::TPolicyTimeslotArray> TPolicyTimeslotFBDao::FindValidByBook(const std::string &book)
{
    // The end is compared with the time of day included: a promotion ending at 12:00:00 is still
    // found at 12:00:00 but not a second later. The start is not tested, so promotions that have
    // yet to begin are returned too, and one with a NULL end is not.
    TRecordList rows = Table().FindWhere(
        Connection(),
        "SYSTEM_BOOK_CODE = :SYSTEM_BOOK_CODE AND policy_timeslot_state_code = 3 AND "
        "(policy_timeslot_date_to >= :DATE_TO) ORDER BY policy_timeslot_audit_time DESC",
        {TextParam("SYSTEM_BOOK_CODE", book, false),
         TSqlParam{"DATE_TO", m_clock->Now(), TParamKind::DateTime}});
    // The query has already chosen the rows, so the filter accepts all of them. `Complete` is
    // passed in because `FindWhere` on the table yields plain rows without lists or lines.
    return promotions::KeptRows<model::TPolicyTimeslotArray, model::TPolicyTimeslot>(
        std::move(rows),
        [](const model::TPolicyTimeslot &) { return true; },
        [this](model::TPolicyTimeslot &policy) { Complete(policy); });
}

core::TDateTime TPolicyTimeslotFBDao::FindMaxLastEditTime(const std::string &book)
{
    // No state is passed, so promotions that are not audited count as well, unlike in
    // `FindValidByBook`.
    return promotions::MaxOfBook(Connection(), "policy_timeslot_last_edit_time", "policy_timeslot", book);
}

} // namespace localdb
