// The coupon lines of an order as the sale screen makes them: a line from a coupon type (the
// platform's own fields by the coupon's kind), a line for one issued coupon of a member or card,
// and the test whether a coupon is already on the order.
#pragma once

#include "model/promotions.h"
#include "model/sales.h"

#include <memory>
#include <string>

namespace sale::coupons {

//! A new coupon line of the type; an amount below 1 counts as 1.
std::unique_ptr<model::TPosOrderDetail> NewCouponLine(const model::TTicketParam &param);

//! The line of one issued coupon of the type: one coupon at the coupon's own value, its id,
//! action, number and source.
std::unique_ptr<model::TPosOrderDetail> NewIssuedCouponLine(const model::TTicketParam &param,
                                                            const model::TTicketSendDetail &coupon);

//! An uncancelled coupon line carries the key as its ticket id (times coupons, which count
//! their uses above 0, left out), or, under another id, as its memo. An empty key is on no order.
bool IsCouponInOrder(const model::TPosOrder &order, const std::string &key);

} // namespace sale::coupons
