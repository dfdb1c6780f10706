// The member price of an item for the member of an order: the member's level price and rate,
// the birthday level and rate on the member's birthday and the special price open to the member,
// whichever is lowest, kept between the item's minimum and maximum prices; and the member prices
// put on the lines of an order that may still take them.
#pragma once

#include "model/cards.h"
#include "model/items.h"
#include "model/sales.h"
#include "params/members/MemberCentre.h"

#include <cstdint>

namespace calc {

class TSpecialPriceLookup;

//! The member price of the item and grade. `byCard` takes the card user's consumption level and
//! rate whatever the card parameter says; otherwise the card parameter's consume-discount type
//! decides ("储值卡类型" by the card user, "身份等级" by the member). The line (may be null)
//! gives the special-price mark and may have its member price lowered. `memberCentre` is kept
//! for the callers' sake: the member record always comes from the member centre here.
double CalcMemberPrice(const model::TPosItem &item,
                       const model::TCardUser *cardUser,
                       bool byCard,
                       const params::TCustomerDTO *member,
                       bool memberCentre,
                       std::int64_t gradeNum,
                       model::TPosOrderDetail *line);

//! The member price on every line that may take it and is dearer, marking the lines whose price
//! is the member's special price; then the order is recalculated (also when a used coupon keeps
//! every line as it is).
void ApplyMemberPrices(model::TPosOrder &order, const model::TCardUser *cardUser, const params::TCustomerDTO *member);

namespace detail {
//! CalcMemberPrice with the special prices asked of a look-up the caller took once.
double CalcMemberPriceWith(const model::TPosItem &item,
                           const model::TCardUser *cardUser,
                           bool byCard,
                           const params::TCustomerDTO *member,
                           std::int64_t gradeNum,
                           model::TPosOrderDetail *line,
                           const TSpecialPriceLookup &specials);
} // namespace detail

} // namespace calc
