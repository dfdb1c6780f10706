/*
 * Reads each limit afresh for the session's book and branch: the switch and the unsettled deposits
 * through the localdb services, the other two sums through the central JSON service. No result is
 * kept here and no exception is caught.
 */
#include "params/members/DepositLimits.h"

#include "model/organisation.h"
#include "localdb/factory/ServiceFactories.h"
#include "params/session/SessionState.h"
#include "services/cards.h"
#include "services/retail/BizJsonRpcService.h"

namespace params {

bool IsAccountCardEnabled()
{
    ISessionState &session = Session();
    auto resource = localdb::GetBranchResourceService()->ReadBranchResource(session.BookCode(), session.BranchNum(),
                                                                            "ENABLE_ACCOUNT_CARD");
    // A missing resource counts as off, and the comparison is exact, so "TRUE" or "1" is off too.
    return resource && resource->BranchResourceParam == "true";
}

double ReadCardBranchMoney()
{
    ISessionState &session = Session();
    return services::CoBizJsonRpcService::Create()->ReadCardBranchMoney(session.BookCode(), session.BranchNum());
}

double SumUnsettledDeposits()
{
    ISessionState &session = Session();
    return localdb::CreateCardDepositService(false)->SumUnSettlementDeposit(session.BookCode(), session.BranchNum());
}

double SumUnsettledCardTotal()
{
    ISessionState &session = Session();
    return services::CoBizJsonRpcService::Create()->SumUnSettlementCardTotal(session.BookCode(), session.BranchNum());
}

} // namespace params
