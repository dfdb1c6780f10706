// The range even-number price ("范围偶数特价"): of all units of a promotion's items in the order,
// half (cut to a whole number) take the promotion price, the cheapest lines first, a line
// split where the half ends inside it. Runs within the over-quantity prices at checkout.
#pragma once

#include "model/promotions.h"
#include "model/sales.h"

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace calc {

//! True when a promotion was applied; the order has then been recalculated.
bool ApplyRangeEvenPromotions(model::TPosOrder &order);

//! The first running range-even promotion of the cached list that covers the line, is open to
//! the order's member, not in `used` and not yet in the order; null when none.
const model::TPolicyPromotionQuantity *FindRangeEvenPromotion(const model::TPosOrder &order,
                                                              const model::TPosOrderDetail &line,
                                                              const std::set<std::string> &used);
bool ApplyRangeEvenPromotion(model::TPosOrder &order, const model::TPolicyPromotionQuantity &promotion);

bool IsLineExcludedFromQuantityPromotion(const model::TPosOrderDetail &line);
bool IsQuantityPromotionInOrder(const model::TPosOrder &order, const model::TPolicyPromotionQuantity &promotion);
//! "item|grade" of every detail, cancelled ones included.
std::vector<std::string> GetQuantityPromotionKeys(const model::TPolicyPromotionQuantity &promotion);
//! The lines that may take a range-even price, cheapest first.
std::vector<model::TPosOrderDetail *> GetRangeEvenCandidateLines(model::TPosOrder &order);
//! The detail of the item and grade, cancelled ones included; null when none.
const model::TPolicyPromotionQuantityDetail *FindQuantityDetailByItem(const model::TPolicyPromotionQuantity &promotion,
                                                                      int itemNum,
                                                                      std::int64_t gradeNum);
//! By price, then by payment money, ascending: negative, 0 or positive.
int CompareLinePriceAsc(const model::TPosOrderDetail &a, const model::TPosOrderDetail &b);

} // namespace calc
