// Where the coupons and cards at their issuers join the settlement: the card debits and the
// write-off after the sale is stored, and the check of the coupon-centre coupons before it.
#pragma once

namespace checkout {
class AfterCommitServices;
}

namespace shell {

//! Registers the card debits and the coupon write-off (both repeatable: a repeat asks the issuer
//! first) and the remote coupon check.
void RegisterCouponServices(checkout::AfterCommitServices &services);

} // namespace shell
