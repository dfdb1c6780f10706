// The card screens' writes to the member centre (issue a card to a member, register a member,
// make a member from a WeChat open id), the points-for-coupons screen's point saves, and the
// main window's requests to the retail POS server (a terminal's token, a prize exchange). Each sends the till's identity, logs before and
// after (the closing line also when the request failed) and passes the service's error on
// unchanged. Card numbers and open ids reach the log with their last four characters only,
// phones with their middle hidden. They block on the user-interface thread until the server
// answers.
#pragma once

#include "core/TDateTime.h"
#include "model/cards.h"
#include "model/memberdto.h"
#include "model/organisation.h"
#include "model/promotions.h"
#include "model/settings.h"
#include "services/jsonrpc/JsonUtils.h"

#include <memory>
#include <string>

namespace services {
class IRetailPosRpcService;
}
namespace services::rpc {
class IMemberRpcService;
class IVipCustomerRpcService;
} // namespace services::rpc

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
//! Records a prize exchange at the retail POS server.
void RemoteUploadExchangeRecord(const model::TPosExchangeRecordPosDTO &record, const MemberCentreRequestPorts &ports);

// The points a member spends at the points-for-coupons screen. Both log before and after with
// the card's printed number (its last four characters) and pass the service's error on.

//! Saves the one point consumption at the member centre.
void RemoteSaveConsumePoints(const model::TConsumePoint &point,
                             const std::string &customerId,
                             const MemberCentreRequestPorts &ports);
//! Saves the point consumption with the coupons issued for it; the coupons the server issued,
//! each named by the till's coupon type of its type code (a code without one keeps its name).
std::unique_ptr<model::TTicketSendDetailArray>
RemoteExchangePointsForTickets(const model::TConsumePoint &point,
                               const std::string &customerId,
                               const model::TTicketSendDetailArray &coupons,
                               services::rpc::IVipCustomerRpcService &customers);

} // namespace params
