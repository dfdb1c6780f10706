// Where the coupons at their issuers join the settlement: the write-off after the sale is
// stored and the check of the coupon-centre coupons before it.
#pragma once

namespace checkout {
class AfterCommitServices;
}

namespace shell {

//! Registers the coupon write-off (repeatable: a repeat asks the coupon centre first) and the
//! remote coupon check.
void RegisterCouponServices(checkout::AfterCommitServices &services);

} // namespace shell
