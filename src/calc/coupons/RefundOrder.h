// The refund order of a whole paid order, as the reverse settlement stores it: the sale lines
// returned, the present lines negated, every other line returned, the payments paid back and
// the totals recalculated. The coupon lines also come back on their own, for the write-off's
// reversal at their issuers.
#pragma once

#include "model/sales.h"

#include <memory>

namespace calc::coupons {

//! The refund order (the caller owns it). `couponLines`, when given, receives a new array of
//! the order's coupon lines when the order holds coupons, and null otherwise. Reads the
//! session's clock, user, shift and sale parameters.
std::unique_ptr<model::TPosOrder> MakeRefundOrder(const model::TPosOrder &order,
                                                  std::unique_ptr<model::TPosOrderDetailArray> *couponLines);

} // namespace calc::coupons
