// The daily limits of item and shopping coupons: after a member's order is paid, the member
// centre is told how many coupons of each daily-limited type the member used on it.
#pragma once

#include "model/sales.h"

#include <functional>
#include <optional>
#include <string>

namespace calc::coupons {

using CouponConsumeIncrement =
    std::function<std::string(const std::string &customerId, const std::string &typeId, int count)>;

//! The order's valid coupon lines (not cancelled) of a daily-limited item or shopping coupon
//! whose type has the code.
int CountDailyLimitCouponLines(const model::TPosOrder &order, const std::string &couponCode);

//! Posts one count per daily-limited coupon code of a member's order, logging
//! "ticket_limit:<member>-<code>; add_value:<count>". Nothing without a member, without such a
//! line or without a port.
void PostCouponDailyLimits(const model::TPosOrder &order, const CouponConsumeIncrement &increment);

//! The coupons of the type the member used today, as the member centre counts them (asked with
//! a count of 0 through the session's port). A count read is kept in the session's coupon
//! limits under "<member>-<type>" until a sale of the member posts new ones; an empty answer
//! gives 0 and is asked again next time.
int GetCouponConsumeCount(const std::string &customerId, const std::string &typeId);
//! As GetCouponConsumeCount, but a count the member centre could not give is nothing rather
//! than 0, so that a daily limit is never passed on a failed read.
std::optional<int> ReadCouponConsumeCount(const std::string &customerId, const std::string &typeId);

} // namespace calc::coupons
