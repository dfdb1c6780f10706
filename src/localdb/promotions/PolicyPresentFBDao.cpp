/*
 * Maps three tables to model objects and moves a present promotion as one unit: the header row and
 * its two line lists. After a header row is read, `Complete` fetches the lines by the header's
 * number and turns two text columns into lists. On an update `BeforeWrite` clears the stored lines
 * and `WriteDetails` then inserts those held by the object, so the object has to carry its full
 * lists. The number is the only link between header and lines, which is why it is stamped on each
 * line before the insert. Date tests take the day from a clock that can be passed in.
 */
#include "localdb/promotions/PolicyPresentFBDao.h"

#include "core/Exception.h"
#include "core/Logging.h"
#include "localdb/promotions/PolicyCommon.h"

#include <soci/soci.h>

namespace localdb {

using K = TParamKind;

// --- present lines -----------------------------------------------------------------------

const TDaoTable &TPolicyPresentDetailFBDao::Table()
{
    // Built on the first call and then shared by every object of the class. Column and property
    // are both spelt out because they do not always match: policy_present_detail_limit fills
    // PolicyPresentDetailPresentLimit, and policy_present_cost_price fills
    // PolicyPresentDetailCostPrice.
    static const TDaoTable table(
        "policy_present_detail",
        model::TPolicyPresentDetail::kClassInfo,
        {
            {"policy_present_no", "PolicyPresentNo", K::String, col::Key},
            {"policy_present_detail_num", "PolicyPresentDetailNum", K::Integer, col::Key},
            {"item_num", "ItemNum", K::Integer, col::NullWhenNotPositive},
            {"present_detail_present_amount", "PolicyPresentDetailPresentAmount", K::Bcd},
            {"policy_present_detail_memo", "PolicyPresentDetailMemo", K::String},
            {"item_grade_num", "ItemGradeNum", K::Int64, col::NullWhenNotPositive},
            {"POLICY_PRESENT_DETAIL_PRICE", "PolicyPresentDetailPrice", K::Bcd},
            {"policy_present_detail_limit", "PolicyPresentDetailPresentLimit", K::Bcd},
            {"policy_present_buy_amount", "PolicyPresentDetailBuyAmount", K::Bcd},
            {"policy_present_cost_price", "PolicyPresentDetailCostPrice", K::Bcd},
            {"policy_present_detail_cancel", "PolicyPresentDetailCancel", K::Boolean},
        });
    return table;
}

// The number is the only condition, so cancelled lines come back as well; whoever uses the list
// has to look at PolicyPresentDetailCancel.
std::unique_ptr<model::TPolicyPresentDetailArray>
TPolicyPresentDetailFBDao::FindByPolicy(const model::TPolicyPresent &policy)
{
    return Rows(Table().FindWhere(Connection(),
                                  "policy_present_no = :policy_present_no",
                                  {TextParam("policy_present_no", policy.PolicyPresentNo, false)}));
}

// --- buy lines ---------------------------------------------------------------------------

const TDaoTable &TPolicyPresentBuyDetailFBDao::Table()
{
    // An item number of 0 or less would be bound as NULL, which this table does not accept; the
    // check in `TPolicyPresentFBDao::WriteDetails` stops such a line before it gets here.
    static const TDaoTable table(
        "policy_present_buy_detail",
        model::TPolicyPresentBuyDetail::kClassInfo,
        {
            {"policy_present_no", "PolicyPresentNo", K::String, col::Key},
            {"policy_present_buy_detail_num", "PolicyPresentBuyDetailNum", K::Integer, col::Key},
            {"item_num", "ItemNum", K::Integer, col::NullWhenNotPositive},
            {"item_grade_num", "ItemGradeNum", K::Integer, col::NullWhenNotPositive},
            {"item_count", "ItemCount", K::Bcd},
            {"item_price", "ItemPrice", K::Bcd},
            {"item_memo", "ItemMemo", K::String},
            {"buy_detail_cancel", "BuyDetailCancel", K::Boolean},
        });
    return table;
}

// As with the present lines, cancelled rows are included and carry their mark in BuyDetailCancel.
std::unique_ptr<model::TPolicyPresentBuyDetailArray>
TPolicyPresentBuyDetailFBDao::FindByPolicy(const model::TPolicyPresent &policy)
{
    return Rows(Table().FindWhere(Connection(),
                                  "policy_present_no = :policy_present_no",
                                  {TextParam("policy_present_no", policy.PolicyPresentNo, false)}));
}

// --- headers -----------------------------------------------------------------------------

TPolicyPresentFBDao::TPolicyPresentFBDao(soci::session &connection,
                                         std::string dbType,
                                         std::shared_ptr<const core::IClock> clock)
    : Base(connection, dbType)
    , m_lines(CoPolicyPresentDetailFBDao::Create(connection, dbType))
    , m_buyLines(CoPolicyPresentBuyDetailFBDao::Create(connection, dbType))
    , m_clock(clock ? std::move(clock) : std::make_shared<core::SystemClock>())
{}

const TDaoTable &TPolicyPresentFBDao::Table()
{
    // NoTrimWrite on the applied-branch and card-type columns lets the single blank set by
    // `BeforeWrite` reach the statement; trimming would turn it back into an empty text. The last
    // edit time is not filled by a read, so a caller that reads a header and updates it must set
    // that field first, or the stored time is replaced by the field's initial value.
    static const TDaoTable table(
        "policy_present",
        model::TPolicyPresent::kClassInfo,
        {
            {"policy_present_no", "PolicyPresentNo", K::String, col::Key},
            {"system_book_code", "SystemBookCode", K::String},
            {"item_num", "ItemNum", K::Integer, col::NullWhenNotPositive},
            {"policy_present_date_from", "PolicyPresentDateFrom", K::Date},
            {"policy_present_date_to", "PolicyPresentDateTo", K::Date},
            {"policy_present_time_from", "PolicyPresentTimeFrom", K::DateTime, col::NullWhenZero},
            {"policy_present_time_to", "PolicyPresentTimeTo", K::DateTime, col::NullWhenZero},
            {"policy_present_applied_branch", "PolicyPresentAppliedBranch", K::Memo, col::NoTrimWrite},
            {"policy_present_mon_actived", "PolicyPresentMonActived", K::Boolean},
            {"policy_present_tues_actived", "PolicyPresentTuesActived", K::Boolean},
            {"policy_present_wed_actived", "PolicyPresentWedActived", K::Boolean},
            {"policy_present_thurs_actived", "PolicyPresentThursActived", K::Boolean},
            {"policy_present_friday_actived", "PolicyPresentFridayActived", K::Boolean},
            {"policy_present_sat_actived", "PolicyPresentSatActived", K::Boolean},
            {"policy_present_sun_actived", "PolicyPresentSunActived", K::Boolean},
            {"policy_present_creator", "PolicyPresentCreator", K::String},
            {"policy_present_create_time", "PolicyPresentCreateTime", K::DateTime},
            {"policy_present_auditor", "PolicyPresentAuditor", K::String},
            {"policy_present_audit_time", "PolicyPresentAuditTime", K::DateTime, col::NullWhenZero},
            {"policy_present", "PolicyPresentState", K::State}, // its _state_code, _state_name
            {"policy_present_memo", "PolicyPresentMemo", K::String},
            {"policy_present_sale_amount", "PolicyPresentSaleAmount", K::Bcd},
            {"policy_present_cancel_time", "PolicyPresentCancelTime", K::DateTime, col::NullWhenZero},
            {"policy_present_cancel_operator", "PolicyPresentCancelOperator", K::String},
            {"branch_num", "BranchNum", K::Integer},
            {"policy_present_item_count", "PolicyPresentItemCount", K::Integer},
            {"POLICY_PRESENT_CARD_ONLY", "PolicyPresentCardOnly", K::Boolean},
            {"POLICY_PRESENT_CARD_TYPE", "PolicyPresentCardType", K::Memo, col::NoTrimWrite},
            {"item_grade_num", "ItemGradeNum", K::Int64, col::NullWhenZero},
            {"POLICY_PRESENT_LEVEL_IDS", "PolicyPresentLevelIds", K::String, col::NoTrimWrite},
            {"POLICY_PRESENT_LAST_EDIT_TIME",
             "PolicyPresentLastEditTime",
             K::DateTime,
             col::NullWhenZero | col::NotRead},
            {"policy_present_exception_day", "PolicyPresentExceptionDay", K::String, col::NoTrimWrite},
            {"policy_present_type", "PolicyPresentType", K::String, col::NoTrimWrite},
            {"policy_present_name", "PolicyPresentName", K::String, col::NoTrimWrite},
            {"except_branch", "ExceptBranch", K::Boolean},
            {"buy_quantity_limit", "BuyQuantityLimit", K::Boolean},
            {"max_present_item_type", "MaxPresentItemType", K::Bcd},
            {"gift_limit_type", "GiftLimitType", K::String, col::NoTrimWrite},
            {"gift_limit_quantity", "GiftLimitQuantity", K::Bcd},
        });
    return table;
}

// Clearing the old lines before new ones are inserted keeps their keys from colliding and drops
// lines the object no longer has: with 1, 2 and 3 stored and 1 and 2 in the object, just 1 and 2
// remain. The blanks are set for inserts and updates alike.
void TPolicyPresentFBDao::BeforeWrite(model::TPolicyPresent &policy, TWriteOp op)
{
    if (op == TWriteOp::Update)
        DeleteDetails(policy); // the stored lines go first, one by one
    promotions::BlankWhenEmpty(policy.PolicyPresentAppliedBranch);
    promotions::BlankWhenEmpty(policy.PolicyPresentCardType);
}

// The operation is not looked at: on an update `BeforeWrite` has already removed the stored lines,
// so both cases only insert.
void TPolicyPresentFBDao::WriteDetails(model::TPolicyPresent &policy, TWriteOp)
{
    const std::string &no = policy.PolicyPresentNo;
    promotions::InsertLines(policy.PeekPolicyPresentDetailArray(),
                            *m_lines,
                            [&](model::TPolicyPresentDetail &line) { line.PolicyPresentNo = no; });
    // Buy lines come after the present lines, so when the check below throws, present lines and
    // earlier buy lines may already be in the database. No transaction is opened here; undoing
    // them is left to one held around the whole write.
    promotions::InsertLines(
        policy.PeekPolicyPresentBuyDetailArray(),
        *m_buyLines,
        [&](model::TPolicyPresentBuyDetail &line) {
            line.PolicyPresentNo = no;
            if (line.ItemNum > 0)
                return;
            // the column refuses NULL: say which present and which line before it fails
            const std::string text = "赠送促销" + TrimBlanks(no) + "的购买明细" +
                                     std::to_string(line.PolicyPresentBuyDetailNum) +
                                     "没有商品编号，保存失败";
            // Logged before the throw, so the text is kept even if a caller swallows the
            // exception.
            core::LogError(text);
            throw core::Exception(text);
        });
}

// Both line tables must be cleared here. Rows left in one of them would outlive a deleted header,
// or meet the re-inserted lines of an update under the same key.
void TPolicyPresentFBDao::DeleteDetails(const model::TPolicyPresent &policy)
{
    promotions::DeleteEachLine(*m_lines, policy);
    promotions::DeleteEachLine(*m_buyLines, policy);
}

// The line tables map no book code, so their rows can be found only through the headers of the
// book. This has to run while those headers still exist.
void TPolicyPresentFBDao::DeleteBookDetails(const std::string &book)
{
    promotions::DeleteLinesOfBook(
        Connection(), TPolicyPresentDetailFBDao::Table(), "policy_present_no", "POLICY_PRESENT", book);
    promotions::DeleteLinesOfBook(Connection(),
                                  TPolicyPresentBuyDetailFBDao::Table(),
                                  "policy_present_no",
                                  "POLICY_PRESENT",
                                  book);
}

void TPolicyPresentFBDao::Complete(model::TPolicyPresent &policy)
{
    (void)policy.SetPolicyPresentDetailArray(m_lines->FindByPolicy(policy));
    (void)policy.SetPolicyPresentBuyDetailArray(m_buyLines->FindByPolicy(policy));
    const std::string &no = policy.PolicyPresentNo;
    // A null result means there is no list to set, and the object's own list is left as it is; the
    // same goes for the card types.
    if (auto branches = promotions::AppliedBranchesFromText(
            policy.PolicyPresentAppliedBranch,
            {"policy_present", "policy_present_applied_branch", no}))
        (void)policy.SetAppliedBranchArray(std::move(branches));
    if (auto types = promotions::CardTypesFromText(policy.PolicyPresentCardType,
                                                   {"policy_present", "POLICY_PRESENT_CARD_TYPE", no}))
        (void)policy.SetCardTypeArray(std::move(types));
}

// Only state and end date are tested. A promotion that starts next week is returned too, and so is
// one whose weekday flag is off today; the start date, weekdays and daily times are for the caller
// to check.
std::unique_ptr<model::TPolicyPresentArray> TPolicyPresentFBDao::FindValidByBook(const std::string &book)
{
    TRecordList rows = Table().FindWhere(
        Connection(),
        "SYSTEM_BOOK_CODE = :SYSTEM_BOOK_CODE AND POLICY_PRESENT_STATE_CODE = 3  AND "
        "(POLICY_PRESENT_DATE_TO >= :DATE_TO) ORDER BY policy_present_audit_time DESC",
        {TextParam("SYSTEM_BOOK_CODE", book, false),
         TSqlParam{"DATE_TO", promotions::TodayOf(m_clock->Now()), TParamKind::Date}});
    // The filter accepts every row, since the query has already decided. `Complete` runs two line
    // queries per header, so 50 valid headers cost 101 queries in all.
    return promotions::KeptRows<model::TPolicyPresentArray, model::TPolicyPresent>(
        std::move(rows),
        [](const model::TPolicyPresent &) { return true; },
        [this](model::TPolicyPresent &policy) { Complete(policy); });
}

// Needs a query of its own because the header mapping does not read the edit time. Zero times are
// stored as NULL, which MAX passes over, and the state is not restricted, so headers not yet
// audited count as well.
core::TDateTime TPolicyPresentFBDao::FindMaxLastEditTime(const std::string &book)
{
    return promotions::MaxOfBook(Connection(), "POLICY_PRESENT_LAST_EDIT_TIME", "POLICY_PRESENT", book);
}

} // namespace localdb
