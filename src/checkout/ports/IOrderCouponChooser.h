// The coupon choice dialog as the payment steps see it: the member's coupons that fit the order
// are offered and the cashier picks some. The coupon dialogs fill it; until then the stand-in
// picks nothing and the payment goes on without coupons.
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

//! Picks nothing (a cancel), with one WARN line the first time.
class TNoOrderCouponChooser final : public IOrderCouponChooser
{
public:
    bool SelectOrderTickets(model::TTicketSendDetailArray &coupons, const model::TPosOrder &order) override;

private:
    bool m_warned = false;
};

} // namespace checkout
