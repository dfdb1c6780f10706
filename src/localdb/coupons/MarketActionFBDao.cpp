/*
 * Maps market actions and their detail rows to two tables and finds the actions in force for a
 * book or a branch. Each class describes its columns once in a static table, and the action class
 * overrides its base's write, delete and read hooks so that the details follow their action over
 * the same connection. Reading attaches the details and, for the gift kinds, the parsed condition.
 * The branch search filters the book search's result in memory, because the branches stand inside
 * that condition and not in a column.
 */
#include "localdb/coupons/MarketActionFBDao.h"

#include "core/Exception.h"
#include "localdb/promotions/PolicyCommon.h"
#include "model/settings.h"
#include "paramdocs/doc/DocReader.h"
#include "paramdocs/docs/PosActionParamXMLSerializable.h"

#include <exception>
#include <utility>

namespace localdb {

using K = TParamKind;

const TDaoTable &TMarketActionDetailFBDao::Table()
{
    // Exempts a column from trimming in both directions; here only the valid type uses it, and the
    // other texts keep the default.
    constexpr unsigned AsIs = col::NoTrimWrite | col::NoTrimRead;
    static const TDaoTable table(
        "market_action_detail",
        model::TMarketActionDetail::kClassInfo,
        {
            {"action_id", "ActionId", K::String, col::Key},
            {"market_action_detail_num", "MarketActionDetailNum", K::Integer, col::Key},
            {"market_action_detail_amount", "MarketActionDetailAmount", K::Integer},
            {"market_action_detail_date", "MarketActionDetailDate", K::DateTime},
            {"market_action_detail_type_code", "MarketActionDetailTypeCode", K::String},
            {"market_action_detail_type_name", "MarketActionDetailTypeName", K::String},
            {"market_action_detail_branch", "MarketActionDetailBranch", K::Memo},
            {"market_action_detail_value", "MarketActionDetailValue", K::Bcd},
            {"market_action_detail_day", "MarketActionDetailDay", K::Integer},
            {"market_action_detail_self", "MarketActionDetailSelfBranch", K::Boolean},
            {"market_action_detail_effective", "MarketActionDetailEffectiveDate", K::DateTime},
            {"market_action_detail_grade", "MarketActionDetailGrade", K::Bcd},
            {"market_action_detail_auto_value", "MarketActionDetailAutoValue", K::Boolean},
            {"market_action_detail_value_min", "MarketActionDetailValueMin", K::Integer},
            {"market_action_detail_value_max", "MarketActionDetailValueMax", K::Integer},
            {"market_action_detail_start", "MarketActionDetailStart", K::Integer},
            {"market_action_detail_valid_type", "MarketActionDetailValidType", K::String, AsIs},
            {"market_action_detail_grade_to", "MarketActionDetailGradeTo", K::Bcd},
            // a 64-bit number kept as its decimal text
            {"coupon_action_detail_id", "CouponActionDetailId", K::String},
        });
    return table;
}

// Only ActionId is taken from the action, so Complete can pass one whose details and condition are
// not attached yet.
std::unique_ptr<model::TMarketActionDetailArray>
TMarketActionDetailFBDao::FindByAction(const model::TMarketAction &action)
{
    // In their numbered order: the database hands rows back in whatever order suits it, and an
    // update rewrites the details.
    return Rows(Table().FindWhere(Connection(), "action_id = :action_id ORDER BY market_action_detail_num",
                                  {TextParam("action_id", action.ActionId)}));
}

namespace {

// Compared byte for byte with ActionType, so the spelling and encoding here must agree with the
// stored text.
constexpr const char *kCouponKinds[] = {"POS消费赠券", "卡存款赠券", "开卡赠券"};
// Kept out of the list above because membership there also switches on the branch test in
// FindValidByBranch.
constexpr const char *kLotteryKind = "POS消费赠抽奖次数";

//! The condition of a gift action, with `ObjectMaps` made of the payment types it names (one
//! map per name, key and value the name).
std::unique_ptr<model::TPosActionParam> ReadCondition(const model::TMarketAction &action)
{
    // Declared outside the try block because the loop below still fills it; only a failed parse is
    // reported as an unreadable condition.
    std::unique_ptr<model::TPosActionParam> param;
    try {
        param = paramdocs::TPosActionParamXMLSerializable::Deserialize(action.ActionCondition);
    } catch (const std::exception &error) {
        // one unreadable action is named rather than hidden among the valid ones
        throw core::Exception("Unreadable condition of market action " + action.ActionId + ": " + error.what());
    }
    // Two names give two maps. Duplicates are not checked here: a name the split yields twice gets
    // two maps.
    for (const std::string &name : paramdocs::SplitCommaText(param->ApplyPaymentTypes)) {
        model::TObjectMap *map = param->GetObjectMaps()->Add();
        map->Key = name;
        map->Value = name;
    }
    return param;
}

} // namespace

// For branch 7, the list {3, 7} counts at its second entry, {0} counts at once, and {3} does not
// count. A null list counts, which FindValidByBranch relies on for actions without a parsed
// condition.
bool CountsAtBranch(const model::TAppliedBranchArray *branches, int branchNum)
{
    if (!branches || branches->Count() == 0)
        return true;
    for (int i = 0; i < branches->Count(); ++i) {
        const int named = branches->GetItems(i)->AppliedBranchNum;
        if (named == 0 || named == branchNum)
            return true;
    }
    return false;
}

bool TMarketActionFBDao::IsCouponKind(const std::string &actionType)
{
    for (const char *kind : kCouponKinds)
        if (actionType == kind)
            return true;
    return false;
}

// The wider of the two tests: Complete uses it to decide whether to parse a condition, while
// FindValidByBranch uses the narrower IsCouponKind.
bool TMarketActionFBDao::IsGiftKind(const std::string &actionType)
{
    return IsCouponKind(actionType) || actionType == kLotteryKind;
}

// Both objects get the same connection, so detail statements run in whatever transaction the
// caller has open on it. A missing clock is replaced by the system clock, which lets
// FindValidByBook use m_clock without a null check.
TMarketActionFBDao::TMarketActionFBDao(soci::session &connection,
                                       std::string dbType,
                                       std::shared_ptr<const core::IClock> clock)
    : Base(connection, dbType)
    , m_details(CoMarketActionDetailDao::Create(connection, dbType))
    , m_clock(clock ? std::move(clock) : std::make_shared<core::SystemClock>())
{}

const TDaoTable &TMarketActionFBDao::Table()
{
    // Week and lottery id are stored and read back untrimmed.
    constexpr unsigned AsIs = col::NoTrimWrite | col::NoTrimRead;
    static const TDaoTable table(
        "market_action",
        model::TMarketAction::kClassInfo,
        {
            {"action_id", "ActionId", K::String, col::Key},
            {"system_book_code", "SystemBookCode", K::String},
            {"branch_num", "BranchNum", K::Integer},
            {"action_name", "ActionName", K::String},
            {"action_create_time", "ActionCreateTime", K::DateTime},
            {"action_creator", "ActionCreator", K::String},
            {"action_audit_time", "ActionAuditTime", K::DateTime},
            {"action_auditor", "ActionAuditor", K::String},
            {"action_type", "ActionType", K::String},
            {"action_condition", "ActionCondition", K::Memo},
            {"action_state_code", "ActionStateCode", K::Integer},
            {"action_state_name", "ActionStateName", K::String},
            {"action_memo", "ActionMemo", K::String},
            {"action_sms_template", "ActionSmsTemplate", K::String},
            {"action_date_from", "ActionDateFrom", K::Date},
            {"action_date_to", "ActionDateTo", K::Date},
            {"action_time_from", "ActionTimeFrom", K::DateTime},
            {"action_time_to", "ActionTimeTo", K::DateTime},
            {"only_use_once", "OnlyUseOnce", K::Boolean},
            {"only_card_use", "OnlyCardUse", K::Boolean},
            {"action_week", "ActionWeek", K::String, AsIs},
            {"lottery_activity_id", "LotteryActivityId", K::String, AsIs},
            {"lottery_times", "LotteryTimes", K::Integer},
            {"amount_max", "AmountMax", K::Bcd},
            {"amount_min", "AmountMin", K::Bcd},
            {"limit_type", "LimitType", K::Integer},
        });
    return table;
}

// WriteDetails only inserts, so an update must first clear the stored rows; otherwise unchanged
// detail numbers would meet their own keys again and dropped details would stay behind.
void TMarketActionFBDao::BeforeWrite(model::TMarketAction &action, TWriteOp op)
{
    if (op == TWriteOp::Update)
        DeleteDetails(action);
}

// Works alike for insert and update. Updating an action stored with details 1, 2 and 3 from a
// record holding 1 and 2 removes three rows and inserts two; a record with no detail array leaves
// the action without details.
void TMarketActionFBDao::WriteDetails(model::TMarketAction &action, TWriteOp)
{
    model::TMarketActionDetailArray *details = action.PeekMarketActionDetailArray();
    const int count = details ? details->Count() : 0;
    for (int i = 0; i < count; ++i)
        m_details->Insert(*details->GetItems(i));
}

void TMarketActionFBDao::DeleteDetails(const model::TMarketAction &action)
{
    TMarketActionDetailFBDao::Table().DeleteWhere(
        Connection(), "action_id = :action_id", {TextParam("action_id", action.ActionId)});
}

// Detail rows have no book column and are reached through the action ids of the book's
// market_action rows, so this must run while those rows still exist.
void TMarketActionFBDao::DeleteBookDetails(const std::string &book)
{
    promotions::DeleteLinesOfBook(Connection(), TMarketActionDetailFBDao::Table(), "action_id", "market_action", book);
}

// Costs one more query per action. Where no condition is parsed, PosActionParam is left unset, so
// readers must expect null.
void TMarketActionFBDao::Complete(model::TMarketAction &action)
{
    (void)action.SetMarketActionDetailArray(m_details->FindByAction(action));
    // An empty condition is no document at all: the action then has no conditions.
    if (IsGiftKind(action.ActionType) && !action.ActionCondition.empty())
        (void)action.SetPosActionParam(ReadCondition(action));
}

// The last day is inclusive: an action ending on the 10th is found on the 10th and no longer on
// the 11th. The comparison is by day, as the column is a date. The first day and the daily times
// are not tested, so an action that has yet to begin is returned too.
std::unique_ptr<model::TMarketActionArray> TMarketActionFBDao::FindValidByBook(const std::string &book)
{
    return Rows(Table().FindWhere(Connection(),
                                  "SYSTEM_BOOK_CODE = :SYSTEM_BOOK_CODE AND action_state_code = 3 AND "
                                  "(action_date_to >= :DATE_TO)",
                                  {TextParam("SYSTEM_BOOK_CODE", book),
                                   TSqlParam{"DATE_TO", promotions::TodayOf(m_clock->Now()), K::Date}}));
}

std::unique_ptr<model::TMarketActionArray> TMarketActionFBDao::FindValidByBranch(const std::string &book,
                                                                                 int branchNum)
{
    auto candidates = FindValidByBook(book);
    auto result = std::make_unique<model::TMarketActionArray>();
    for (int i = 0; i < candidates->Count(); ++i) {
        const model::TMarketAction &action = *candidates->GetItems(i);
        const model::TPosActionParam *param = action.PeekPosActionParam();
        // The kind is tested first, so a lottery action passes whatever branches its condition
        // names. A coupon action with an empty condition has no param and passes as a null list.
        // Matches are cloned because the candidates array is destroyed on return.
        if (!IsCouponKind(action.ActionType) ||
            CountsAtBranch(param ? param->PeekAppliedBranchs() : nullptr, branchNum))
            result->TROArray::Add(action.Clone());
    }
    return result;
}

} // namespace localdb
