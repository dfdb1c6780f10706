// Money-threshold rewards ("超额奖励"): a customer whose order reaches a bill amount buys listed
// items at a promotion price, up to a per-item limit. The rewards the order qualifies for are
// offered through the reward chooser by the till's choice rule; the chosen items become reward
// lines (and excess lines at the member price). Also the member test that every order-level
// promotion kind applies to its members-only promotions.
#pragma once

#include "model/cards.h"
#include "model/items.h"
#include "model/promotions.h"
#include "model/sales.h"

#include <cstdint>
#include <string>

namespace calc {

//! The member test of a members-only order-level promotion, by the card-payment discount of the
//! card type and the card parameter's consume-discount type; never passes without a member on
//! the order.
bool PassesPolicyMemberTest(const model::TPosOrder &order,
                            int cardTypeCode,
                            const std::string &levelIds,
                            const model::TCardTypeArray *cardTypes);

//! The rewards the order qualifies for, offered by the choice rule; the chosen items added.
//! True when reward lines were added (the order is then recalculated).
bool ApplyMoneyReward(model::TPosOrder &order, int cardTypeCode);

//! The promotion price of a reward item (as the choice dialogs show it and the reward lines
//! take it): the rate of the regular price, the detail's special price, or the regular price.
double MoneyRewardPrice(const model::TPolicyPromotionMoney &reward,
                        const model::TPolicyPromotionMoneyDetail &detail,
                        const model::TPosItem &item);

//! How the qualifying rewards are offered (the sale parameter and the combined-reward list).
enum class TRewardChoice { EachInTurn, SeveralRewards, SingleActivity, None };
TRewardChoice RewardChoiceOf(int policyMoneyApplyRule, bool combinedTenant);

//! The tenants that offer all qualifying rewards in one dialog (ships empty).
inline constexpr const char *kCombinedRewardTenants = "CombinedRewardTenants";

} // namespace calc
