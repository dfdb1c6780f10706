/*
 * Applies the promotion kinds to one order in sequence, through a port whose methods forward to
 * the free routines of the same name. Each kind sees the order as the kind before it left it, so
 * changing the sequence can change the result.
 */
#include "calc/promotions/OrderPromotions.h"

#include "calc/OrderTotals.h"
#include "calc/promotions/MoneyRewards.h"
#include "calc/promotions/OrderDiscounts.h"
#include "calc/promotions/Packages.h"
#include "calc/promotions/Presents.h"
#include "calc/promotions/QuantityPrices.h"

namespace calc {

bool TOrderPromotions::ApplyMoneyReward(model::TPosOrder &order, int cardTypeCode)
{
    // The `calc::` prefix matters: the bare name would find this member and recurse without end.
    return calc::ApplyMoneyReward(order, cardTypeCode);
}

bool TOrderPromotions::ApplyPolicyQuantity(model::TPosOrder &order)
{
    return calc::ApplyPolicyQuantity(order);
}

bool TOrderPromotions::ApplyPackagePromotions(model::TPosOrder &order)
{
    return calc::ApplyPackagePromotions(order);
}

bool TOrderPromotions::ApplyPolicyDiscount(model::TPosOrder &order)
{
    return calc::ApplyPolicyDiscount(order);
}

bool TOrderPromotions::ApplyBuyNPresentsOfOrder(model::TPosOrder &order, bool membersOnly)
{
    return calc::ApplyBuyNPresentsOfOrder(order, membersOnly);
}

bool ApplyCheckoutPromotions(IOrderPromotions &promotions, model::TPosOrder &order, int cardTypeCode)
{
    bool changed = promotions.ApplyMoneyReward(order, cardTypeCode);
    // The call stands left of `||`, or short-circuiting would skip it after an earlier change.
    changed = promotions.ApplyPolicyQuantity(order) || changed;
    changed = promotions.ApplyPackagePromotions(order) || changed;
    changed = promotions.ApplyPolicyDiscount(order) || changed;
    changed = promotions.ApplyBuyNPresentsOfOrder(order, false) || changed;
    RecalcPosOrder(order, true, 0);
    return changed;
}

} // namespace calc
