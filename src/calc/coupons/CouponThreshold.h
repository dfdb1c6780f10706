// Whether a member's sent coupon can be used on the current order: some line it applies to,
// the qualifying money reaching its minimum spend, and its valid start reached. The coupon
// choice dialogs grey out or refuse the coupons this says are unmet.
#pragma once

#include "model/promotions.h"
#include "model/sales.h"

namespace calc {

//! True when the coupon cannot be used on the order: its parameter is not cached, its category
//! is none of the four with a threshold, no sale item line qualifies, the qualifying money
//! falls short of the limit money by more than 0.001, or today is before its valid start.
bool IsCouponThresholdUnmet(const model::TPosOrder &order, const model::TTicketSendDetail &coupon);

} // namespace calc
