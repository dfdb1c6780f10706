// The program's entry-time promotions: the order calculation's own special-price list, running
// tests, limits, once-per-member keys, time slots, the over-quantity price of a line, the
// present trigger and its presents, and the money-threshold reward (whose questions go to the
// calculation session's choosers).
#pragma once

#include "sale/SalePorts.h"

namespace sale {

class TCalcEntryPromotions : public IEntryPromotions
{
public:
    std::shared_ptr<const model::TPolicyPromotionArray> SpecialPrices() override;
    bool IsSpecialPriceRunning(const model::TPolicyPromotion &policy) override;
    bool IsMemberOnceUsed(const std::string &policyNo,
                          const std::string &cardUserText,
                          const std::string &customerId) override;
    std::string RemotePosCache(const std::string &key) override;
    bool IsCardPayDiscount(int cardType) override;
    bool ApplyTimeslot(model::TPosOrder &order, model::TPosOrderDetail &line) override;
    bool ApplyRangeQuantityPrice(model::TPosOrder &order, int cardType, model::TPosOrderDetail &line) override;
    int FindPresentTriggerLine(const model::TPosOrder &order,
                               const model::TPosItem &item,
                               const model::TPosItemGrade *grade) override;
    bool ApplyPresentPromotion(model::TPosOrder &order,
                               model::TPosOrderDetail &line,
                               int cardType,
                               int triggerIndex,
                               bool once) override;
    bool ApplyMoneyReward(model::TPosOrder &order, int cardType) override;
};

} // namespace sale
