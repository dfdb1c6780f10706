/*
 * Forwards both client queries to one business service, made at the first query and kept for the
 * later ones. The client is looked up by the caller's book and branch, the on-account total by the
 * session's.
 */
#include "checkout/ports/IPosClientReader.h"

#include "model/sales.h"
#include "params/retail/RemoteClients.h"
#include "params/session/SessionState.h"
#include "services/retail/BizJsonRpcService.h"

#include <utility>

namespace checkout {

TBizPosClientReader::TBizPosClientReader(ServiceMaker service)
    : m_maker(std::move(service))
{}

TBizPosClientReader::~TBizPosClientReader() = default;

services::IBizJsonRpcService &TBizPosClientReader::Service()
{
    // made on first use: the host's callers exist only once the till is started
    if (!m_service)
        m_service = m_maker();
    // The maker must return a service: its pointer is dereferenced here.
    return *m_service;
}

std::unique_ptr<model::TPosClient> TBizPosClientReader::GetPosClient(const std::string &bookCode,
                                                                     int branchNum,
                                                                     const std::string &clientFid)
{
    return Service().GetPosClientOfBranch(bookCode, branchNum, clientFid);
}

double TBizPosClientReader::GetClientSignTotal(const model::TPosClient &client, core::IPrompt &prompt)
{
    // Without a session there is no book or branch to ask for: 0 comes back and the prompt stays
    // silent.
    if (!params::HasSession())
        return 0;
    params::ISessionState &session = params::Session();
    return params::GetClientSignTotal(Service(), prompt, session.BookCode(), session.BranchNum(), client);
}

} // namespace checkout
