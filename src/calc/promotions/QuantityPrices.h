// Over-quantity prices of an order: the single-item kinds and "偶数特价" on one line when it is
// entered or a member is found, and the range kinds ("范围超量特价", then "范围偶数特价") over the
// whole order at checkout. In place on the order.
#pragma once

#include "model/promotions.h"
#include "model/sales.h"

namespace calc {

//! The over-quantity price of one line (the first applicable policy of the cached list); a per
//! bill limit keeps part of the line at the price and appends the rest at its own price. True
//! when a price was applied.
bool ApplyRangeQuantityPrice(model::TPosOrder &order, int cardTypeCode, model::TPosOrderDetail &line);
//! Every running "范围超量特价" the order reaches; when none applied, the range even-number
//! prices. True when a range price was applied.
bool ApplyPolicyQuantity(model::TPosOrder &order);

//! The price an over-quantity detail (its special price) gives the line by the policy's price
//! type; false when the item's discounts rule it out.
bool QuantityDetailPrice(const model::TPolicyPromotionQuantity &policy,
                         double detailSpecialPrice,
                         const model::TPosOrderDetail &line,
                         double &price);

namespace quantitytype {
inline constexpr const char *kEven = "偶数特价";
inline constexpr const char *kSingle = "单品超量特价";
inline constexpr const char *kRange = "范围超量特价";
inline constexpr const char *kRangeEven = "范围偶数特价";
inline constexpr const char *kLadderRange = "阶梯范围超量特价";
inline constexpr const char *kDistribution = "配送超量特价";
} // namespace quantitytype

} // namespace calc
