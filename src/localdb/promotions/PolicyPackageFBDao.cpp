/*
 * Stores package policies as a header row with detail lines and reads them back with their lists
 * built. The write path clears the lines on an update and inserts the array's lines under the
 * header's number. The read path differs from that of discount policies in taking every list text
 * as JSON, with no XML branch, and in converting the exception days within their own text field.
 * FindValidByBook selects by book, state and end date in SQL alone, then completes each row in the
 * order the statement gave.
 */
#include "localdb/promotions/PolicyPackageFBDao.h"

#include "localdb/promotions/PolicyCommon.h"
#include "services/json/PolicyListJson.h"

namespace localdb {

using K = TParamKind;

// The property names must be spelled as the model class registers them, which includes
// PolicyPackageDetailCancle. The grade number is a plain Integer here, whereas the discount lines
// hold it as Int64.
const TDaoTable &TPolicyPackageDetailFBDao::Table()
{
    static const TDaoTable table(
        "policy_package_detail",
        model::TPolicyPackageDetail::kClassInfo,
        {
            {"policy_package_no", "PolicyPackageNo", K::String, col::Key},
            {"policy_package_detail_num", "PolicyPackageDetailNum", K::Integer, col::Key},
            {"item_num", "ItemNum", K::Integer, col::NullWhenNotPositive},
            {"policy_package_detail_memo", "PolicyPackageDetailMemo", K::String},
            {"item_grade_num", "ItemGradeNum", K::Integer, col::NullWhenNotPositive},
            {"policy_package_detail_cancel", "PolicyPackageDetailCancle", K::Boolean},
        });
    return table;
}

// The statement has no ORDER BY, so callers cannot count on the lines coming back by line number.
std::unique_ptr<model::TPolicyPackageDetailArray>
TPolicyPackageDetailFBDao::FindByPolicy(const model::TPolicyPackage &policy)
{
    return Rows(Table().FindWhere(Connection(),
                                  "policy_package_no = :policy_package_no",
                                  {TextParam("policy_package_no", policy.PolicyPackageNo, false)}));
}

// The line object gets the same session as the header object, so both work within whatever
// transaction is open on it. Without a clock the system time is used.
TPolicyPackageFBDao::TPolicyPackageFBDao(soci::session &connection,
                                         std::string dbType,
                                         std::shared_ptr<const core::IClock> clock)
    : Base(connection, dbType)
    , m_lines(CoPolicyPackageDetailDao::Create(connection, dbType))
    , m_clock(clock ? std::move(clock) : std::make_shared<core::SystemClock>())
{}

// The state is a single integer code here, not the code and name pair of the discount table. The
// last edit time has no special flags, so unlike the discount one it is read back with the row.
const TDaoTable &TPolicyPackageFBDao::Table()
{
    // A short name for the flag that writes a text untrimmed. The applied-branch column depends on
    // it, because BeforeWrite may have reduced that text to a single blank.
    constexpr unsigned AsIs = col::NoTrimWrite;
    static const TDaoTable table(
        "policy_package",
        model::TPolicyPackage::kClassInfo,
        {
            {"policy_package_no", "PolicyPackageNo", K::String, col::Key},
            {"system_book_code", "SystemBookCode", K::String, AsIs},
            {"policy_package_date_from", "PolicyPackageDateFrom", K::Date},
            {"policy_package_date_to", "PolicyPackageDateTo", K::Date},
            {"policy_package_time_from", "PolicyPackageTimeFrom", K::DateTime},
            {"policy_package_time_to", "PolicyPackageTimeTo", K::DateTime},
            {"policy_package_applied_branch", "PolicyPackageAppliedBranch", K::Memo, AsIs},
            {"policy_package_audit_time", "PolicyPackageAuditTime", K::DateTime},
            {"policy_package_last_edit_time", "PolicyPackageLastEditTime", K::DateTime},
            {"policy_package_mon_actived", "PolicyPackageMonActived", K::Boolean},
            {"policy_package_tues_actived", "PolicyPackageTuesActived", K::Boolean},
            {"policy_package_wed_actived", "PolicyPackageWedActived", K::Boolean},
            {"policy_package_thurs_actived", "PolicyPackageThursActived", K::Boolean},
            {"policy_package_friday_actived", "PolicyPackageFridayActived", K::Boolean},
            {"policy_package_sat_actived", "PolicyPackageSatActived", K::Boolean},
            {"policy_package_sun_actived", "PolicyPackageSunActived", K::Boolean},
            {"branch_num", "BranchNum", K::Integer},
            {"policy_package_state_code", "PolicyPackageStateCode", K::Integer},
            {"policy_package_type", "PolicyPackageType", K::String, AsIs},
            {"policy_package_level_ids", "PolicyPackageLevelIds", K::Memo, AsIs},
            {"policy_package_card_type", "PolicyPackageCardType", K::Memo, AsIs},
            {"policy_package_memo", "PolicyPackageMemo", K::String, AsIs},
            {"policy_package_card_only", "PolicyPackageCardOnly", K::Boolean},
            {"policy_package_name", "PolicyPackageName", K::String, AsIs},
            {"except_branch", "ExceptBranch", K::Boolean},
            {"policy_package_exception_day", "PolicyPackageExceptionDay", K::String, AsIs},
            {"policy_package_payment_money", "PolicyPackagePaymentMoney", K::Bcd},
            {"policy_package_choose_amount", "PolicyPackageChooseAmount", K::Bcd},
            {"policy_package_append", "PolicyPackageAppend", K::Boolean},
            {"policy_package_category", "PolicyPackageAssignedCategory", K::Memo, AsIs},
            {"policy_package_assigned_type", "PolicyPackageAssignedType", K::String, AsIs},
            {"policy_package_except_item", "PolicyPackageExceptItem", K::Memo, AsIs},
            {"policy_package_ladder", "PolicyPackageLadder", K::Memo, AsIs},
        });
    return table;
}

// Insert and update both reach the blank rule, but only an update has stored lines to remove. They
// have to go before WriteDetails runs, or the new lines would meet old ones with the same key.
void TPolicyPackageFBDao::BeforeWrite(model::TPolicyPackage &policy, TWriteOp op)
{
    if (op == TWriteOp::Update)
        DeleteDetails(policy);
    promotions::BlankWhenEmpty(policy.PolicyPackageAppliedBranch);
}

// A policy without a detail array inserts nothing. After an update that leaves it with no lines,
// since BeforeWrite has already deleted them.
void TPolicyPackageFBDao::WriteDetails(model::TPolicyPackage &policy, TWriteOp)
{
    promotions::InsertLines(
        policy.PeekPolicyPackageDetails(), *m_lines, [&](model::TPolicyPackageDetail &line) {
            // Overwrites whatever number the line had, so lines taken from another policy are
            // attached to this one. The detail number is left as the caller set it.
            line.PolicyPackageNo = policy.PolicyPackageNo;
        });
}

// Matches on the header number alone, so lines in the table that the policy object does not hold
// are removed too.
void TPolicyPackageFBDao::DeleteDetails(const model::TPolicyPackage &policy)
{
    TPolicyPackageDetailFBDao::Table().DeleteWhere(
        Connection(),
        "policy_package_no = :policy_package_no",
        {TextParam("policy_package_no", policy.PolicyPackageNo)});
}

// Selects the lines through a subquery on policy_package, which means the headers of the book must
// be deleted after this call, not before.
void TPolicyPackageFBDao::DeleteBookDetails(const std::string &book)
{
    promotions::DeleteLinesOfBook(
        Connection(), TPolicyPackageDetailFBDao::Table(), "policy_package_no", "policy_package", book);
}

// Expects the row's columns to be loaded already. Blank texts leave their arrays unset, and a text
// that is not JSON is logged and gives an empty array. That includes an XML document, because the
// "?xml" mark is not looked for here.
void TPolicyPackageFBDao::Complete(model::TPolicyPackage &policy)
{
    namespace json = services::json;
    const std::string &no = policy.PolicyPackageNo;
    const char *table = "policy_package";
    // This text is replaced by its converted form instead of filling a separate array, so
    // afterwards the field no longer holds what the column stored. A blank text stays as it is.
    if (!TrimBlanks(policy.PolicyPackageExceptionDay).empty()) {
        // The check has to come before the assignment, while the field still holds the stored
        // text.
        promotions::detail::WarnUnlessJson(policy.PolicyPackageExceptionDay,
                                           {table, "policy_package_exception_day", no});
        policy.PolicyPackageExceptionDay = json::TDayListJson::FromJsonText(policy.PolicyPackageExceptionDay);
    }
    if (auto branches = promotions::JsonListFromText(
            policy.PolicyPackageAppliedBranch,
            {table, "policy_package_applied_branch", no},
            [](const std::string &t) { return json::TAppliedBranchJson::FromJsonText(t); }))
        (void)policy.SetAppliedBranchArray(std::move(branches));
    if (auto types = promotions::JsonListFromText(
            policy.PolicyPackageCardType, {table, "policy_package_card_type", no}, [](const std::string &t) {
                return json::TCardTypeJson::FromJsonText(t);
            }))
        (void)policy.SetCardTypeArray(std::move(types));
    if (auto items = promotions::JsonListFromText(
            policy.PolicyPackageExceptItem,
            {table, "policy_package_except_item", no},
            [](const std::string &t) { return json::TObjectItemJson::FromJsonText(t); }))
        (void)policy.SetExceptItemNums(std::move(items));
    // Packages have their own ladder reader; the FromJsonText used for discount policies is not
    // interchangeable with it.
    if (auto ladders = promotions::JsonListFromText(
            policy.PolicyPackageLadder, {table, "policy_package_ladder", no}, [](const std::string &t) {
                return json::TLadderJson::FromPackageJsonText(t);
            }))
        (void)policy.SetLadderArray(std::move(ladders));
    (void)policy.SetPolicyPackageDetails(m_lines->FindByPolicy(policy));
}

// The start date, the weekday flags and the time columns play no part, so a policy that begins
// next week is returned as well and the caller has to check them. The latest audited policy comes
// first; the order of equal audit times is left to the database.
std::unique_ptr<model::TPolicyPackageArray> TPolicyPackageFBDao::FindValidByBook(const std::string &book)
{
    // The bound date has no time part, so a policy stays selected throughout its last day.
    TRecordList rows = Table().FindWhere(
        Connection(),
        "SYSTEM_BOOK_CODE = :SYSTEM_BOOK_CODE AND policy_package_state_code = 3 AND "
        "(policy_package_date_to >= :DATE_TO) ORDER BY policy_package_audit_time DESC",
        {TextParam("SYSTEM_BOOK_CODE", book, false),
         TSqlParam{"DATE_TO", promotions::TodayOf(m_clock->Now()), TParamKind::Date}});
    // Every selected row is kept, as there is no repeat rule to test. KeptRows still does the
    // conversion to the typed array and calls Complete on each policy.
    return promotions::KeptRows<model::TPolicyPackageArray, model::TPolicyPackage>(
        std::move(rows),
        [](const model::TPolicyPackage &) { return true; },
        [this](model::TPolicyPackage &policy) { Complete(policy); });
}

// Covers all packages of the book, whatever their state or dates, so an edit to one that
// FindValidByBook leaves out also moves the result.
core::TDateTime TPolicyPackageFBDao::FindMaxLastEditTime(const std::string &book)
{
    return promotions::MaxOfBook(Connection(), "policy_package_last_edit_time", "policy_package", book);
}

} // namespace localdb
