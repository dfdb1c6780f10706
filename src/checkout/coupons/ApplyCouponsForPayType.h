// The member's coupons offered before a card or online payment, so that none is forgotten: the
// member's usable coupons that fit this branch, the payment and the order are offered, and each
// picked coupon joins the order as a coupon line once every coupon rule accepts it. A refused
// coupon is shown on its own and the others still join.
#pragma once

#include "model/promotions.h"
#include "model/sales.h"

#include <functional>
#include <memory>
#include <string>

namespace core {
class IPrompt;
}

namespace checkout {

class IOrderCouponChooser;

struct TCouponStepPorts
{
    core::IPrompt &Prompt;
    IOrderCouponChooser &Chooser;
    //! The member's usable coupons at this branch; null when there are none. May raise.
    std::function<std::unique_ptr<model::TTicketSendDetailArray>(const model::TPosOrder &order)> ReadUsableTickets;
    //! The coupons of the type the member used today, as the member centre counts them.
    std::function<int(const std::string &customerId, const std::string &ticketCode)> ConsumeCount;
};

//! True: go on with the payment (also when nothing was offered or picked). `payment` is the
//! payment name the coupon types must allow ("储值卡", "第三方在线支付"), `second` a second
//! one they must allow too (may be empty).
bool ApplyCouponsForPayType(model::TPosOrder &order, const std::string &payment, const std::string &second,
                            const TCouponStepPorts &ports);

} // namespace checkout
