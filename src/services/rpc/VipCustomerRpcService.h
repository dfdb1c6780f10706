// The business server's member functions for the points-for-coupons screen: the points a member
// spends on coupons are saved together with the coupons the till issued for them, in one call
// on the main caller (30 s, 10 s put back). A failure raises in the words the cashier sees; the
// points and coupons are then not confirmed as saved.
#pragma once

#include "model/cards.h"
#include "model/memberdto.h"
#include "model/promotions.h"
#include "services/jsonrpc/RpcOperation.h"

#include <memory>
#include <string>

namespace services::rpc {

class IVipCustomerRpcService
{
public:
    virtual ~IVipCustomerRpcService() = default;
    //! The coupons the server issued for the points; empty when its reply has no result.
    virtual std::unique_ptr<model::TTicketSendDetailArray>
    SaveConsumePointsAndImportTickets(const std::string &bookCode,
                                      const std::string &customerId,
                                      const model::TConsumePointArray &points,
                                      const model::TTicketSendDetailArray &coupons) = 0;
    //! The member's enterprise-WeChat state ("BizJsonRPC.checkWecomCustomer"): whether the
    //! cashier must confirm, and the text. Null when the reply has none; never raises (a failure
    //! is logged and gives null).
    virtual std::unique_ptr<model::TWecomCustomerDTO> CheckWecomCustomer(const std::string &bookCode,
                                                                         const std::string &customerId) = 0;
};

namespace CoVipCustomerRpcService {
//! A new client over the host's callers.
std::unique_ptr<IVipCustomerRpcService> Create();
//! A new client over the given callers, which must outlive it.
std::unique_ptr<IVipCustomerRpcService> Create(IJsonCallerProvider &provider);
} // namespace CoVipCustomerRpcService

} // namespace services::rpc
