// The offer of the member's coupons when checkout starts: the member centre's usable coupons of
// the order's member, kept to those this order can take, an SMS code when the member was entered
// by phone, the cashier's pick and the picked coupons onto the order by the shared coupon rules.
#pragma once

#include "model/promotions.h"
#include "model/sales.h"
#include "sale/SalePorts.h"

namespace sale {

class TSaleScreenModel;

//! Drops from the member's coupons those of another branch and those the order cannot take: an
//! unmet threshold (kept in TicketSendDetailValid), or a type excluding member prices on an order
//! with a member card.
void FilterOfferableCoupons(const model::TPosOrder &order, model::TTicketSendDetailArray &coupons, int branchNum);

class TMemberCouponOffer final : public IMemberCouponOffer
{
public:
    static constexpr int kSmsTries = 5;

    explicit TMemberCouponOffer(TSaleScreenModel &screen) : m_screen(screen) {}
    void RemindMemberCoupons(model::TPosOrder &order) override { OfferMemberCoupons(order); }
    void OfferMemberCoupons(model::TPosOrder &order);

private:
    //! The SMS code sent to the member's phone typed back; false on a cancel or too many tries.
    bool CheckSmsCode(const std::string &phone);

    TSaleScreenModel &m_screen;
};

} // namespace sale
