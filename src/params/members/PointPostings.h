// The point rule in force for a card type and the points an order's member spends in its
// payments. The postings of an order's points to the member centre build on these.
#pragma once

#include "model/cards.h"
#include "model/sales.h"

#include <memory>

namespace params {

//! The first active cached point rule; null when none is stored or none is active. A card type
//! naming a VIP point rule that is found gives instead a new rule (not cached) with that rule's
//! type as name, its money and value, and active.
std::shared_ptr<const model::TPointRule> GetActivePointRule(int cardTypeCode);

//! Over the payments whose bill number is the order's member: the points of "积分消费" added,
//! those of "积分抵扣" taken off, each rounded to whole points (halves to even).
double GetOrderCustomerPointsUsed(const model::TPosOrder &order);

} // namespace params
