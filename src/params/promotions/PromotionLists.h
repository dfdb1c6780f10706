// The branch's special-price promotions as the till applies them (cached, in their effective
// order), the sub-lists of limited promotions, the special-price text of an item for
// printouts, and the sort orders of market actions and of an item's units.
#pragma once

#include "model/promotions.h"
#include "params/cache/SharedList.h"

#include <memory>
#include <string>
#include <string_view>

namespace params {

//! The valid special prices of this book and branch, cached under "促销特价单". When the sale
//! parameters' PolicyPromotionEffectiveOrder is 2 they are ordered by sequence, then audit
//! time, both descending; equal ones keep the service's order, so the first applicable
//! promotion is the same on every run. Otherwise the service's order is kept.
std::shared_ptr<const model::TPolicyPromotionArray> GetPromotionSpecialPrices();

//! The cached special prices with a total limit, in list order; empty when there are none.
SharedList<model::TPolicyPromotion> GetTotalLimitedPromotions();
//! The over-amount rewards of the list with a total or a branch limit, in list order; empty for
//! a null list. Callers pass the cached over-amount rewards.
SharedList<model::TPolicyPromotionMoney>
GetLimitedMoneyPromotions(const std::shared_ptr<const model::TPolicyPromotionMoneyArray> &rewards);

//! "促销特价[12.50]起始日期[2026-01-01-2026-01-31]" for the first retail special price of the
//! item at that branch (a promotion without branches counts for every branch); empty when the
//! item has none. Wholesale, delivery and purchase special prices are not retail ones.
std::string FindPolicySpecialPriceText(int itemNum, int branchNum);

//! Whether one of the cached special prices is only for the members of the customer group.
//! The answer is kept with the cached list and asked again once the list is reloaded.
bool HasCustomerOnlyPromotion();

//! True for the special-price categories that are not retail special prices ("批发促销特价",
//! "配送超量特价", "采购促销特价").
bool IsNonRetailSpecialPriceCategory(std::string_view category);

// Sort orders for a list sort: negative when a comes first, positive when b does, 0 when equal.

//! ActionMoney of PosActionParam, largest first.
int CompareActionMoneyDesc(const model::TMarketAction &a, const model::TMarketAction &b);
//! CardInput of PosActionParam, then its ActionMoney, both largest first.
int CompareCardInputThenMoneyDesc(const model::TMarketAction &a, const model::TMarketAction &b);
//! CardInput of PosActionParam, then AmountMin, then ActionAuditTime, all largest (latest)
//! first.
int CompareCardInputAmountAuditDesc(const model::TMarketAction &a, const model::TMarketAction &b);
//! MarketActionDetailGrade, largest first.
int CompareActionDetailGradeDesc(const model::TMarketActionDetail &a,
                                 const model::TMarketActionDetail &b);

//! One unit of an item with its rate to the item's base unit.
struct TItemUnitRate
{
    std::string UnitName;
    double Rate = 0;
};
//! Rate, largest first.
int CompareUnitRateDesc(const TItemUnitRate &a, const TItemUnitRate &b);

} // namespace params
