// The check before payment that every coupon of the tenant's own coupon centre on the order can
// still be used: its state at the member centre and its validity. Coupons of the outside
// platforms and anonymous coupons are checked elsewhere.
#pragma once

#include "core/TDateTime.h"
#include "model/sales.h"

namespace core {
class IPrompt;
}
namespace services::rpc {
class ICouponIssuers;
}

namespace calc::coupons {

//! True when every coupon-centre coupon of the order may be used; otherwise the cashier was
//! told why and the result is false. A coupon the centre does not know passes.
bool CheckOrderCouponsRemote(const model::TPosOrder &order,
                             core::IPrompt &prompt,
                             services::rpc::ICouponIssuers &centre,
                             const core::IClock &clock);

} // namespace calc::coupons
