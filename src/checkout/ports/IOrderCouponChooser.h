// The coupon choice dialog as the payment steps see it: the member's coupons that fit the order
// are offered and the cashier picks some.
#pragma once

#include "model/promotions.h"
#include "model/sales.h"

namespace checkout {

class IOrderCouponChooser
{
public:
    virtual ~IOrderCouponChooser() = default;
    //! Narrows `coupons` to the picked ones; false when the cashier cancelled.
    virtual bool SelectOrderTickets(model::TTicketSendDetailArray &coupons, const model::TPosOrder &order) = 0;
};

} // namespace checkout
