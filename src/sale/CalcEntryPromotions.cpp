#include "sale/CalcEntryPromotions.h"

#include "calc/CalcSession.h"
#include "calc/MemberPredicates.h"
#include "calc/promotions/Applicability.h"
#include "calc/promotions/LimitedPromotions.h"
#include "calc/promotions/MemberOncePromotions.h"
#include "calc/promotions/RemotePorts.h"
#include "calc/promotions/Timeslots.h"
#include "params/promotions/PromotionLists.h"

namespace sale {

TCalcEntryPromotions::TCalcEntryPromotions()
{
    for (const char *row : {"ApplyRangeQuantityPrice", "FindPresentTriggerLine", "ApplyPresentPromotion",
                            "ApplyMoneyReward"})
        calc::CalcLogInfo(std::string(row) + " applies nothing until the checkout promotions are built");
}

std::shared_ptr<const model::TPolicyPromotionArray> TCalcEntryPromotions::SpecialPrices()
{
    return params::GetPromotionSpecialPrices();
}

bool TCalcEntryPromotions::IsSpecialPriceRunning(const model::TPolicyPromotion &policy)
{
    if (!calc::IsPolicyRunning(calc::TermsOf(policy), calc::TPolicyNow::Take()))
        return false;
    return policy.PolicyPromotionTotalLimit <= 0 ||
           !calc::CalcSession().Limited().IsPromotionLimitReached(policy.PolicyPromotionNo, "促销特价",
                                                                  policy.PolicyPromotionTotalLimit);
}

bool TCalcEntryPromotions::IsMemberOnceUsed(const std::string &policyNo,
                                            const std::string &cardUserText,
                                            const std::string &customerId)
{
    return calc::CalcSession().MemberOnce().IsMemberOncePromotionUsed(
        calc::OnceKindOf(calc::TPolicyFamily::Promotion), policyNo, cardUserText, customerId);
}

std::string TCalcEntryPromotions::RemotePosCache(const std::string &key)
{
    std::string value;
    if (const auto cache = calc::CalcSession().RemotePosCache)
        cache->Get(key, value);
    return value;
}

bool TCalcEntryPromotions::IsCardPayDiscount(int cardType)
{
    return calc::IsEnableCardPayDiscount(cardType);
}

bool TCalcEntryPromotions::ApplyTimeslot(model::TPosOrder &order, model::TPosOrderDetail &line)
{
    return calc::ApplyTimeslotPolicy(order, line);
}

bool TCalcEntryPromotions::ApplyRangeQuantityPrice(model::TPosOrder &, int, model::TPosOrderDetail &)
{
    return false;
}

int TCalcEntryPromotions::FindPresentTriggerLine(const model::TPosOrder &, const model::TPosItem &,
                                                 const model::TPosItemGrade *)
{
    return -1;
}

bool TCalcEntryPromotions::ApplyPresentPromotion(model::TPosOrder &, model::TPosOrderDetail &, int, int, bool)
{
    return false;
}

bool TCalcEntryPromotions::ApplyMoneyReward(model::TPosOrder &, int)
{
    return false;
}

} // namespace sale
