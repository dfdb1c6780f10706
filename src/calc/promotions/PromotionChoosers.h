// The questions the order-level promotions put to the cashier: which reward items of a
// money-threshold reward (or of several) to take and how many, the variant of a matrix reward
// item, and which presents to take. The sale screen's dialogs answer them; tests answer with
// scripts. The chooser works on copies of the cached details and hands back copies: a cached
// record is never written.
#pragma once

#include "model/items.h"
#include "model/promotions.h"
#include "model/sales.h"

#include <memory>
#include <vector>

namespace calc {

using TMoneyRewardList = std::vector<std::shared_ptr<const model::TPolicyPromotionMoney>>;

class IRewardChooser
{
public:
    virtual ~IRewardChooser() = default;
    //! The reward items of one reward the order qualifies for with `qualifyingMoney`. True when
    //! confirmed; `chosen` then holds copies of the chosen details with PromotionConfirmAmount
    //! (units at the promotion price) and PromotionLimitConfirmAmount (units in all).
    virtual bool SelectMoneyRewardItems(const model::TPosOrder &order,
                                        const model::TPolicyPromotionMoney &reward,
                                        double qualifyingMoney,
                                        model::TPolicyPromotionMoneyDetailArray &chosen) = 0;
    //! The same over several rewards at once; in single-activity mode the details of one reward
    //! only.
    virtual bool SelectMoneyRewardsOfPromotions(const model::TPosOrder &order,
                                                const TMoneyRewardList &rewards,
                                                bool singleActivity,
                                                model::TPolicyPromotionMoneyDetailArray &chosen) = 0;
    //! The variant of a matrix item; false when the cashier cancels.
    virtual bool SelectItemMatrix(const model::TPosItem &item, int &matrixNum) = 0;
};

class IPresentChooser
{
public:
    virtual ~IPresentChooser() = default;
    //! The presents of one trigger line. True when confirmed; `chosen` then holds copies of the
    //! chosen details with PolicyPresentDetailSendAmount (the units given). The trigger's
    //! amount may have been changed by the cashier.
    virtual bool SelectPolicyPresents(const model::TPosOrder &order,
                                      const model::TPolicyPresentDetailArray &candidates,
                                      bool oncePerItem,
                                      model::TPosOrderDetail &trigger,
                                      int triggerIndex,
                                      model::TPolicyPresentDetailArray &chosen) = 0;
    //! The presents of the order's "买N赠1" promotions.
    virtual bool SelectBuyNPresents(const model::TPosOrder &order,
                                    const model::TPolicyPresentDetailArray &candidates,
                                    model::TPolicyPresentDetailArray &chosen) = 0;
};

} // namespace calc
