// How an order's money is shared over its coupon lines before the coupons go to their issuers:
// each coupon takes at most what remains of the order's coupon total, and one coupon's share of
// the payable money before and after the coupons, the last coupon taking the rest.
#pragma once

#include "model/sales.h"

#include <vector>

namespace calc::coupons {

//! Writes ActualValue, RelateOrderMoney and RelateOrderRawMoney of the lines (the order's valid
//! coupon lines, in order). With less than one whole coupon on the order there is nothing to
//! divide by: the first coupon carries the whole order (with a WARN line).
void ShareCouponMoney(const model::TPosOrder &order, const std::vector<model::TPosOrderDetail *> &lines);

} // namespace calc::coupons
