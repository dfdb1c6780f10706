/*
 * Fetches one page of a member's coupons from the member centre, then deletes in place those whose
 * branch list rules this branch out. The filter runs after paging, so a page can come back shorter
 * than the limit while later pages still hold coupons.
 */
#include "params/coupons/UsableTickets.h"

#include "core/Format.h"
#include "core/Logging.h"

namespace params {

namespace {

// Branch 0 in an entry stands for all branches: {3, 0} holds branch 7, {3, 5} does not. An empty
// list gives false, so the caller tests for that first.
bool UsableTicketsHoldBranch(const model::TAppliedBranchArray &branches, int branchNum)
{
    for (int i = 0; i < branches.Count(); ++i)
        if (branches[i]->AppliedBranchNum == 0 || branches[i]->AppliedBranchNum == branchNum)
            return true;
    return false;
}

} // namespace

std::unique_ptr<model::TTicketSendDetailArray> RemoteFindUsableTickets(services::rpc::ICouponIssuers &centre,
                                                                       const std::string &bookCode,
                                                                       int branchNum,
                                                                       int cardUserNum,
                                                                       const std::string &customerId,
                                                                       int offset,
                                                                       int limit,
                                                                       core::TDateTime now)
{
    core::LogInfo(core::Format("开始CRM-RPC查询可用消费券%d %s", cardUserNum, customerId));
    // Its destructor logs the end on every way out, also when the RPC raises.
    struct Done
    {
        int Card;
        const std::string &Customer;
        ~Done() { core::LogInfo(core::Format("完成CRM-RPC查询可用消费券%d %s", Card, Customer)); }
    } done{cardUserNum, customerId};
    // Only both zero take the default; limit 0 with offset 20 is passed on as it is.
    if (limit == 0 && offset == 0)
        limit = 500;
    std::unique_ptr<model::TTicketSendDetailArray> coupons;
    if (!customerId.empty())
        coupons = centre.FindCustomerCouponsWithoutApplyBranch(bookCode, customerId, cardUserNum, 0, offset, limit,
                                                               "ticketSendDetailSendTime", "DESC", now)
                      .TicketSendDetails;
    // Covers a missing member id as well as an answer without a list, so the caller never gets
    // null.
    if (!coupons)
        coupons = std::make_unique<model::TTicketSendDetailArray>();
    core::LogInfo(core::Format("完成CRM-RPC查询所有消费券%d %s", cardUserNum, customerId));
    // Runs backwards so that a Delete leaves the indices still to visit unchanged.
    for (int i = coupons->Count() - 1; i >= 0; --i) {
        const model::TAppliedBranchArray *branches = (*coupons)[i]->PeekAppliedBranchArray();
        // A coupon with no branch list, or an empty one, is unrestricted and stays.
        if (branches && branches->Count() > 0 && !UsableTicketsHoldBranch(*branches, branchNum))
            coupons->Delete(i);
    }
    return coupons;
}

} // namespace params
