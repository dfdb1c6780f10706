// The order-level promotion kinds the checkout applies, in its fixed order (money-threshold
// reward, over-quantity prices, packages, order discount, presents), behind one port so that
// the checkout screen reaches them without knowing the calculation's routines. The checkout
// applies them on a copy of the order; a cancelled payment returns to the order as it was.
#pragma once

#include "model/sales.h"

namespace calc {

class IOrderPromotions
{
public:
    virtual ~IOrderPromotions() = default;
    virtual bool ApplyMoneyReward(model::TPosOrder &order, int cardTypeCode) = 0;
    virtual bool ApplyPolicyQuantity(model::TPosOrder &order) = 0;
    virtual bool ApplyPackagePromotions(model::TPosOrder &order) = 0;
    virtual bool ApplyPolicyDiscount(model::TPosOrder &order) = 0;
    virtual bool ApplyBuyNPresentsOfOrder(model::TPosOrder &order, bool membersOnly) = 0;
};

//! Over the calculation's routines.
class TOrderPromotions final : public IOrderPromotions
{
public:
    bool ApplyMoneyReward(model::TPosOrder &order, int cardTypeCode) override;
    bool ApplyPolicyQuantity(model::TPosOrder &order) override;
    bool ApplyPackagePromotions(model::TPosOrder &order) override;
    bool ApplyPolicyDiscount(model::TPosOrder &order) override;
    bool ApplyBuyNPresentsOfOrder(model::TPosOrder &order, bool membersOnly) override;
};

//! Every kind in the checkout's order, ending in the order's recalculation. True when any kind
//! changed the order.
bool ApplyCheckoutPromotions(IOrderPromotions &promotions, model::TPosOrder &order, int cardTypeCode);

} // namespace calc
