// Where the coupons and cards at their issuers join the settlement: the card debits and the
// write-off after the sale is stored, and the check of the coupon-centre coupons before it.
#pragma once

#include "services/rpc/CouponJobs.h"

namespace checkout {
class AfterCommitServices;
}

namespace shell {

//! Registers the card debits and the coupon write-off (both repeatable: a repeat asks the issuer
//! first) and the remote coupon check.
void RegisterCouponServices(checkout::AfterCommitServices &services);

//! The coupon jobs' clients: the coupon uploads over the host's callers, the local marks on
//! the process's database. The jobs run on the application context's job pool.
services::rpc::CouponJobClients CouponJobClients();

} // namespace shell
