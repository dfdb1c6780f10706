// Present promotions ("赠送促销"): items given free or at a present price when the customer buys
// listed items. On entry a trigger line is offered its presents through the present chooser;
// at checkout the "买N赠1" presents, whose threshold spans several buy lines. Present lines are
// order lines marked as presents and linked to their trigger line by a shared ticket uuid.
#pragma once

#include "model/items.h"
#include "model/itemdata.h"
#include "model/promotions.h"
#include "model/sales.h"

#include <cstdint>
#include <string>

namespace calc {

//! The index of the line that triggers a present for the entered item (and grade), the last
//! line that matches and carries no promotion; -1 when none.
int FindPresentTriggerLine(const model::TPosOrder &order,
                           const model::TPosItem &item,
                           const model::TPosItemGrade *grade);
//! Offers the presents of the trigger line; true when present lines were added (the order is
//! then recalculated). In once-per-item mode an item is offered once until the session's
//! prompt list is cleared.
bool ApplyPresentPromotion(model::TPosOrder &order,
                           model::TPosOrderDetail &trigger,
                           int cardTypeCode,
                           int triggerIndex,
                           bool oncePerItem);
//! ApplyPresentPromotion for each line present at the start, once per item and grade.
bool ApplyPresentsToOrderLines(model::TPosOrder &order);
//! The "买N赠1" presents of the order for its card type.
bool ApplyBuyNPresentsOfOrder(model::TPosOrder &order, bool membersOnly);
bool ApplyBuyNGetOnePresents(model::TPosOrder &order, int cardTypeCode, bool membersOnly);
bool HasRunningCardOnlyPresent(const model::TPosOrder &order, int cardTypeCode);

bool IsPresentLimitReached(const model::TPosOrder &order,
                           const model::TPolicyPresent &present,
                           const model::TPolicyPresentDetail *detail);
double SumPresentGivenForDetail(const model::TPosOrder &order, const model::TPolicyPresentDetail &detail);
double SumPresentGivenForPolicy(const model::TPosOrder &order, const std::string &presentNo);
const model::TPolicyPresentDetail *FindPresentDetail(const model::TPolicyPresentDetailArray &details,
                                                     const std::string &presentNo,
                                                     int detailNum);
bool IsBuyNThresholdReached(const model::TPolicyPresent &present, const model::TPosOrder &order);

namespace presenttype {
inline constexpr const char *kBuyOneGetOne = "买1赠1";
inline constexpr const char *kBuyOneGetN = "买1赠N";
inline constexpr const char *kBuyNGetOne = "买N赠1";
inline constexpr const char *kBuyNFreeM = "买N免M";
} // namespace presenttype

} // namespace calc
