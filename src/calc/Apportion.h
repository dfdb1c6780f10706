// Spreading order amounts back over the item lines just before an order is saved, when the
// sale parameter EnableDiscountShare is set: the coupon money and the money of coupons sold in
// the same order, the manager's discount plus the payment rounding, the price of an exchanged
// count card, and the rescaled shares of a partial refund. Each line's part is spread further
// over its kit component lines; the last line (and the last kit line) takes the rest, so that
// the parts add up to the amount.
//
// Every spread is all or nothing: when anything fails on the way, every share (and, for the
// refund, every line and total) is put back as it was before the call, the failure is logged
// at ERROR and the routine answers false for the payment screen to act on. Otherwise it
// answers true, also when there was nothing to spread.
#pragma once

#include "model/sales.h"

#include <vector>

namespace calc {

using TLineList = std::vector<model::TPosOrderDetail *>;

//! The order's item lines that its valid coupons apply to, numbered 1.. in their
//! OrderDetailCouponNum (every order line is numbered by position first).
TLineList GetCouponShareDetails(model::TPosOrder &order);
//! The coupon share and coupon-sale share of the lines, then the manager's discount plus
//! the rounding; with `saleTotalOnly` only TotalCouponSaleShareDiscount is refreshed.
bool RecalcOrderShareDiscount(model::TPosOrder &order, bool saleTotalOnly);
//! Spreads `amount` into the lines' share discount (a line never takes more than its money).
bool CalcRoundToShareDiscount(model::TPosOrder &order, bool refund, double amount);
//! Rescales the returned lines' shares to the returned amounts and spreads the refund's
//! rounding.
bool RecalcRefundOrderPart(model::TPosOrder &order);
//! Spreads the sale price of an exchanged count card over the lines by amount.
bool RecalcExCardSaleShareDiscount(model::TPosOrder &order, double cardPrice);

// --- sums over a line list -------------------------------------------------------------------
TLineList OrderLinesOf(model::TPosOrder &order);
double SumDetailPaymentMoney(const TLineList &lines);
double SumDetailAmount(const TLineList &lines);
//! The coupon-sale shares of the item lines.
double SumCouponSaleShareDiscount(const TLineList &lines);
//! Over the coupon lines: the price each coupon was sold at times the amount, sale lines adding
//! and return lines subtracting.
double SumCouponSaleValue(const TLineList &lines);
//! The index of the line whose coupon number equals `line`'s; -1 when none.
int FindDetailByCouponNum(const TLineList &lines, const model::TPosOrderDetail &line);

} // namespace calc
