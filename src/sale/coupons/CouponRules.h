// The rules every way of putting a coupon on the sale screen's order applies, as one table: each
// way (the issued coupons of the coupon key, the validated coupon, the anonymous coupon types, the
// card's coupons, the electronic coupons, the scanned coupon and the member's coupons offered at
// checkout) is a row naming its checks in order and what a refusal does (skip that coupon or end
// the entry). The checks call the order calculation's coupon rules; the texts are the till's.
#pragma once

#include "model/promotions.h"
#include "model/sales.h"

#include <functional>
#include <optional>
#include <string>

namespace core {
class IPrompt;
}

namespace sale::coupons {

enum class ECouponPath { Issued, Validated, Anonymous, Card, Electronic, Barcode, Offer };

enum class ECouponVerdict { Pass, Skip, End };

struct TCouponCheckEnv
{
    core::IPrompt *Prompt = nullptr;
    //! Asks to drop the order's member for a coupon that excludes member prices; true when the
    //! member was dropped.
    std::function<bool(model::TPosOrder &order)> DropMember;
    //! The member's coupons of the code used today; nothing when unreadable.
    std::function<std::optional<int>(const std::string &customerId, const std::string &couponCode)> ConsumeCount;
};

//! Whether one more coupon of the type may go on the order by that way, `adding` coupons of it at
//! once; a refusal was shown, and the answer says whether the entry goes on with the next coupon.
ECouponVerdict CheckCouponForOrder(const TCouponCheckEnv &env,
                                   model::TPosOrder &order,
                                   const model::TTicketParam &type,
                                   ECouponPath path,
                                   int adding = 1);

//! The order has a member (a card or a member id).
bool OrderHasMember(const model::TPosOrder &order);

//! The coupon's password, typed by the cashier: three tries, each wrong one told, the third
//! ending in "too many". False on a cancel or after the third wrong try. The password is
//! compared in constant time and never logged or shown.
bool AskCouponPassword(core::IPrompt &prompt, const model::TTicketSendDetail &coupon, const std::string &title);

} // namespace sale::coupons
