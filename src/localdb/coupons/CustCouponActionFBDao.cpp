/*
 * Stores and reads customer coupon actions together with their coupon packages. An action's own
 * row goes through its table description, while the overridden hooks WriteDetails, DeleteDetails,
 * DeleteBookDetails and Complete look after the detail rows and the XML lists. Complete parses the
 * lists and attaches the details, so a finished action carries objects rather than raw text.
 * Inserts and reads of details go through m_details; deletes go straight to the detail table by
 * condition.
 */
#include "localdb/coupons/CustCouponActionFBDao.h"

#include "localdb/promotions/PolicyCommon.h"
#include "model/promotions.h"
#include "paramdocs/cards/CardTypeXMLSerializable.h"
#include "paramdocs/retail/AppliedBranchXMLSerializable.h"

#include <exception>
#include <utility>

namespace localdb {

using K = TParamKind;

// The two key columns stand in the order of the detail's TKey: the action id, then the number
// within the action.
const TDaoTable &TCustCouponActionDetailFBDao::Table()
{
    static const TDaoTable table(
        "cust_coupon_action_detail",
        model::TCustCouponActionDetail::kClassInfo,
        {
            // the 64-bit id as its decimal text
            {"action_id", "ActionId", K::String, col::Key},
            {"action_detail_num", "ActionDetailNum", K::Integer, col::Key},
            {"system_book_code", "SystemBookCode", K::String},
            {"action_detail_amount", "ActionDetailAmount", K::Integer},
            {"action_detail_date", "ActionDetailDate", K::DateTime},
            {"action_detail_type_code", "ActionDetailTypeCode", K::String},
            {"action_detail_type_name", "ActionDetailTypeName", K::String},
            {"action_detail_branch", "ActionDetailBranch", K::Memo},
            {"action_detail_value", "ActionDetailValue", K::Bcd},
            {"action_detail_day", "ActionDetailDay", K::Integer},
            {"action_detail_self_branch", "ActionDetailSelfBranch", K::Boolean},
            {"action_detail_effective_date", "ActionDetailEffectiveDate", K::DateTime},
            {"action_detail_valid_days", "ActionDetailValidDays", K::Integer},
            {"coupon_action_detail_id", "CouponActionDetailId", K::String},
        });
    return table;
}

namespace {

// The number is bound under the String kind because the column holds text: id 1024 has to meet the
// stored '1024'. The find and the delete of details share this helper, so both compare in the same
// way.
TSqlParam ActionIdParam(std::int64_t id)
{
    return TSqlParam{"action_id", id, TParamKind::String};
}

} // namespace

// The ORDER BY travels inside the condition text, so any further condition has to go in front of
// it.
std::unique_ptr<model::TCustCouponActionDetailArray>
TCustCouponActionDetailFBDao::FindByAction(const model::TCustCouponAction &action)
{
    // In their numbered order, as the market actions' details.
    return Rows(Table().FindWhere(Connection(), "action_id = :action_id ORDER BY action_detail_num",
                                  {ActionIdParam(action.ActionId)}));
}

// dbType is handed to the base as it is, not moved, because the detail object created next needs
// it too. The clock is replaced by the system clock when none is given, so m_clock is never null.
TCustCouponActionFBDao::TCustCouponActionFBDao(soci::session &connection,
                                               std::string dbType,
                                               std::shared_ptr<const core::IClock> clock)
    : Base(connection, dbType)
    , m_details(CoCustCouponActionDetailDao::Create(connection, dbType))
    , m_clock(clock ? std::move(clock) : std::make_shared<core::SystemClock>())
{}

const TDaoTable &TCustCouponActionFBDao::Table()
{
    // The applied branches and the card types are kept as memo text; Complete turns them into
    // arrays after a read.
    static const TDaoTable table(
        "cust_coupon_action",
        model::TCustCouponAction::kClassInfo,
        {
            {"action_id", "ActionId", K::String, col::Key},
            {"system_book_code", "SystemBookCode", K::String},
            {"action_name", "ActionName", K::String},
            {"action_create_time", "ActionCreateTime", K::DateTime},
            {"action_creator", "ActionCreator", K::String},
            {"action_audit_time", "ActionAuditTime", K::DateTime},
            {"action_auditor", "ActionAuditor", K::String},
            {"action_applied_branch", "ActionAppliedBranch", K::Memo},
            {"action_state_code", "ActionStateCode", K::Integer},
            {"action_state_name", "ActionStateName", K::String},
            {"action_memo", "ActionMemo", K::String},
            {"action_date_from", "ActionDateFrom", K::DateTime},
            {"action_date_to", "ActionDateTo", K::DateTime},
            {"action_void_time", "ActionVoidTime", K::DateTime},
            {"action_voidor", "ActionVoidor", K::String},
            {"action_money", "ActionMoney", K::Bcd},
            {"action_card_type", "ActionCardType", K::Memo},
        });
    return table;
}

void TCustCouponActionFBDao::WriteDetails(model::TCustCouponAction &action, TWriteOp op)
{
    if (op != TWriteOp::Insert)
        return; // an update leaves the package as it was
    // An action without a package counts as zero lines. Details are not restamped with the
    // action's id, so one that carries another id would be stored but not found by FindByAction
    // for this action.
    model::TCustCouponActionDetailArray *details = action.PeekCustCouponActionDetails();
    const int count = details ? details->Count() : 0;
    for (int i = 0; i < count; ++i)
        m_details->Insert(*details->GetItems(i));
}

// Removes the package by one condition on the stored action id, so rows go even when the object
// passed in was never given its details.
void TCustCouponActionFBDao::DeleteDetails(const model::TCustCouponAction &action)
{
    TCustCouponActionDetailFBDao::Table().DeleteWhere(
        Connection(), "action_id = :action_id", {ActionIdParam(action.ActionId)});
}

// The lines are picked through the cust_coupon_action rows of the book, so this has to run while
// those rows still exist.
void TCustCouponActionFBDao::DeleteBookDetails(const std::string &book)
{
    promotions::DeleteLinesOfBook(
        Connection(), TCustCouponActionDetailFBDao::Table(), "action_id", "cust_coupon_action", book);
}

// Finishes an action after its row is read. An empty list column leaves its array as it was, which
// is different from a parsed list with no entries.
void TCustCouponActionFBDao::Complete(model::TCustCouponAction &action)
{
    // Made ahead of the parsing because both error paths below name the action by it.
    const std::string id = std::to_string(action.ActionId);
    // the two lists are XML documents; an unreadable one fails the read, naming the action
    if (!action.ActionAppliedBranch.empty()) {
        // Each list has a try block of its own, so the error names the column that could not be
        // parsed.
        try {
            (void)action.SetAppliedBranchArray(
                paramdocs::TAppliedBranchXMLSerializable::Deserialize(action.ActionAppliedBranch));
        } catch (const std::exception &error) {
            promotions::detail::RaiseListError({"cust_coupon_action", "action_applied_branch", id}, error);
        }
    }
    if (!action.ActionCardType.empty()) {
        try {
            (void)action.SetCardTypeArray(paramdocs::TCardTypeAbbrXMLSerializable::Deserialize(action.ActionCardType));
        } catch (const std::exception &error) {
            promotions::detail::RaiseListError({"cust_coupon_action", "action_card_type", id}, error);
        }
    }
    (void)action.SetCustCouponActionDetails(m_details->FindByAction(action));
}

// Compares the end with the day, not the moment, so an action runs through its last day: one
// ending today at 00:00 or at 18:00 is returned, one that ended yesterday at 23:59 is not. The
// start date and the branch take no part in the query; the coupon service drops actions of other
// branches afterwards.
std::unique_ptr<model::TCustCouponActionArray> TCustCouponActionFBDao::FindValidByBook(const std::string &book)
{
    return Rows(Table().FindWhere(Connection(),
                                     "SYSTEM_BOOK_CODE = :SYSTEM_BOOK_CODE AND action_state_code = 3 AND "
                                     "action_date_to >= :DATE_TO",
                                     {TextParam("SYSTEM_BOOK_CODE", book),
                                      TSqlParam{"DATE_TO", promotions::TodayOf(m_clock->Now()), K::Date}}));
}

} // namespace localdb
