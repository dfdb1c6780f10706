// Choosers that answer at once, for the random-order tests and the benchmark: the first reward
// item of the first reward offered, one unit at its price and one beyond it; one unit of every
// present offered; the first variant of a matrix item.
#pragma once

#include "calc/promotions/PromotionChoosers.h"
#include "model/runtime/CloneOf.h"

namespace calc::testing {

class AtOnceChooser final : public IRewardChooser, public IPresentChooser
{
public:
    bool SelectMoneyRewardItems(const model::TPosOrder &, const model::TPolicyPromotionMoney &reward, double,
                                model::TPolicyPromotionMoneyDetailArray &chosen) override
    {
        const auto *details = reward.PeekPromotionMoneyDetailArray();
        if (!details || details->Count() == 0)
            return false;
        auto copy = model::CloneOf(*details->GetItems(0));
        copy->PromotionConfirmAmount = 1;
        copy->PromotionLimitConfirmAmount = 2;
        chosen.Add(std::move(copy));
        return true;
    }
    bool SelectMoneyRewardsOfPromotions(const model::TPosOrder &order, const TMoneyRewardList &rewards, bool,
                                        model::TPolicyPromotionMoneyDetailArray &chosen) override
    {
        return !rewards.empty() && SelectMoneyRewardItems(order, *rewards.front(), 0, chosen);
    }
    bool SelectItemMatrix(const model::TPosItem &, int &matrixNum) override
    {
        matrixNum = 1;
        return true;
    }
    bool SelectPolicyPresents(const model::TPosOrder &, const model::TPolicyPresentDetailArray &candidates, bool,
                              model::TPosOrderDetail &, int, model::TPolicyPresentDetailArray &chosen) override
    {
        return TakeAll(candidates, chosen);
    }
    bool SelectBuyNPresents(const model::TPosOrder &, const model::TPolicyPresentDetailArray &candidates,
                            model::TPolicyPresentDetailArray &chosen) override
    {
        return TakeAll(candidates, chosen);
    }

private:
    static bool TakeAll(const model::TPolicyPresentDetailArray &candidates, model::TPolicyPresentDetailArray &chosen)
    {
        for (int i = 0; i < candidates.Count(); ++i) {
            auto copy = model::CloneOf(*candidates[i]);
            copy->PolicyPresentDetailSendAmount = 1;
            chosen.Add(std::move(copy));
        }
        return true;
    }
};

} // namespace calc::testing
