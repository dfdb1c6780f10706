// The card screens' writes to the member centre (issue a card to a member, register a member,
// make a member from a WeChat open id) and the main window's requests to the retail POS server
// (a terminal's token, an exchange record). Each sends the till's identity, logs before and
// after (the closing line also when the request failed) and passes the service's error on
// unchanged. Card numbers and open ids reach the log with their last four characters only,
// phones with their middle hidden. They block on the user-interface thread until the server
// answers.
#pragma once

#include "core/TDateTime.h"
#include "model/cards.h"
#include "model/memberdto.h"
#include "model/organisation.h"
#include "model/settings.h"
#include "services/jsonrpc/JsonUtils.h"

#include <memory>
#include <string>

namespace services {
class IRetailPosRpcService;
}
namespace services::rpc {
class IMemberRpcService;
}

namespace params {

struct MemberCentreRequestPorts
{
    services::rpc::IMemberRpcService &Members;
    services::IRetailPosRpcService &RetailPos;
    //! The till's machine identifier (its network address).
    std::string MachineId;
    const core::IClock &Clock;
};

std::unique_ptr<model::TCustomerDTO> RemoteDeliverCard(const model::TCardUser &card,
                                                       const model::TCardUserRegister &issue,
                                                       bool initAndDeliver,
                                                       const MemberCentreRequestPorts &ports);
//! The card user's phone and name, the till's branch, birthday the card's (now when it has
//! none), and the till's machine identifier.
std::unique_ptr<model::TCustomerDTO> RemoteRegisterCustomer(const model::TCardUser &card,
                                                            const MemberCentreRequestPorts &ports);
std::unique_ptr<model::TCustomerDTO> RemoteCreateCustomerByOpenId(const std::string &appId,
                                                                  const std::string &phone,
                                                                  const std::string &openid,
                                                                  const MemberCentreRequestPorts &ports);
//! The machine record with its access token; the identifier is sent in upper case.
std::unique_ptr<model::TPosMachine> RemoteFetchPosToken(const std::string &bookCode,
                                                        int branchNum,
                                                        const std::string &machineId,
                                                        const MemberCentreRequestPorts &ports);
//! The exchange record in the form the retail POS server takes it.
void RemoteUploadExchangeRecord(const services::TJsonValue &record, const MemberCentreRequestPorts &ports);

} // namespace params
