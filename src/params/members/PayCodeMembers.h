// The member centre behind a customer's payment: the phone of a palm registration, the
// tenant's WeChat member settings, and the member made (or found) for a WeChat OpenId and a
// phone. The online settlement's member step asks them; the till's services are passed in.
#pragma once

#include "model/memberdto.h"
#include "services/allpay/AllpayRpcService.h"
#include "services/json/online/OnlinePayJson.h"
#include "services/rpc/MemberRpcService.h"
#include "services/rpc/VipCustomerRpcService.h"

#include <memory>
#include <string>

namespace params {

//! The phone of the palm's WeChat user through the aggregated service: `phone` stays empty
//! (nothing asked) without an authorization id or an OpenId, and is "error" when the service
//! could not be asked.
void ReadPalmMemberPhone(services::allpay::IAllpayRpcService &allpay, const std::string &appId,
                         const std::string &secret, const std::string &bookCode, std::string &phone,
                         const std::string &authorizationId, const std::string &openId, int branchNum);

//! The tenant's WeChat member settings (the first text is the WeChat app id); null when none.
std::unique_ptr<services::json::TWeixinLicResponse> ReadWeixinMemberSettings(
    services::allpay::IAllpayRpcService &allpay, const std::string &appId, const std::string &secret,
    const std::string &bookCode, int branchNum);

//! Makes (or finds) the member of the WeChat OpenId and phone in the member centre; null when
//! the centre answers none. Failures reach the caller.
std::unique_ptr<model::TCustomerDTO> RegisterCenterMember(services::rpc::IMemberRpcService &members,
                                                          const std::string &bookCode, int branchNum,
                                                          const std::string &appId, const std::string &phone,
                                                          const std::string &openId);

//! The member's enterprise-WeChat state: `Display` asks the cashier to confirm `ErrorMessage`.
//! Null when the server has no answer (a failure included).
std::unique_ptr<model::TWecomCustomerDTO> QueryWecomMember(services::rpc::IVipCustomerRpcService &service,
                                                           const std::string &bookCode,
                                                           const std::string &customerId);

} // namespace params
