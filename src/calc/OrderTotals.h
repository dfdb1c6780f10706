// The totals of an order from its lines and payments: discount sums, total and payment money,
// gross profit, commission, tax, the coupon totals, the payment rounding, the change, the
// balance and last the points. It never changes a line's money, except that of a
// discount-coupon line.
#pragma once

#include "model/promotions.h"
#include "model/sales.h"

#include <memory>

namespace calc {

//! Recomputes every total in place. `refundRounding` lets a zero or refund order take its
//! rounding; a `fixedCouponTotal` below -0.001 (a refund of an order that used coupons) is
//! taken as the coupon total.
void RecalcPosOrder(model::TPosOrder &order, bool refundRounding, double fixedCouponTotal);

//! The coupon parameter of a coupon line: by platform coupon for a platform coupon line, else
//! by its coupon name; null when none is cached.
std::shared_ptr<const model::TTicketParam> FindCouponLineParam(const model::TPosOrderDetail &line);
//! The payment money of the item lines some valid coupon of the order applies to, marking
//! those lines with OrderDetailCouponFlag 1.
double SumCouponApplicableMoney(model::TPosOrder &order);
//! The value of the order's discount-coupon line (0 without parameter), marking the lines it
//! applies to.
double CalcDiscountCouponValue(model::TPosOrder &order, const model::TPosOrderDetail &couponLine);

} // namespace calc
