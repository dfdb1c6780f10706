// The member's usable coupons as the member centre holds them, kept to those this branch may
// take: the coupon step before a payment offers them.
#pragma once

#include "core/TDateTime.h"
#include "model/promotions.h"
#include "services/rpc/CouponIssuerRpc.h"

#include <memory>
#include <string>

namespace params {

//! The member's unused coupons, newest first, valid from `now` on; a coupon whose applied
//! branches list neither branch 0 nor `branchNum` is left out. Without a member id an empty
//! array (nothing asked). Offset and limit both 0 ask for 500. Failures reach the caller.
std::unique_ptr<model::TTicketSendDetailArray> RemoteFindUsableTickets(services::rpc::ICouponIssuers &centre,
                                                                       const std::string &bookCode,
                                                                       int branchNum,
                                                                       int cardUserNum,
                                                                       const std::string &customerId,
                                                                       int offset,
                                                                       int limit,
                                                                       core::TDateTime now);

} // namespace params
