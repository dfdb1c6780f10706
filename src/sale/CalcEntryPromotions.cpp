/*
 * Forwards the entry-time promotion questions to the calc and params functions and holds no state
 * of its own. Limits, once-per-member use and the remote cache are asked of the shared calculation
 * session. The Apply calls pass order and line on by reference, so what they change is the
 * caller's own order.
 */
#include "sale/CalcEntryPromotions.h"

#include "calc/CalcSession.h"
#include "calc/MemberPredicates.h"
#include "calc/promotions/Applicability.h"
#include "calc/promotions/LimitedPromotions.h"
#include "calc/promotions/MemberOncePromotions.h"
#include "calc/promotions/MoneyRewards.h"
#include "calc/promotions/Presents.h"
#include "calc/promotions/QuantityPrices.h"
#include "calc/promotions/RemotePorts.h"
#include "calc/promotions/Timeslots.h"
#include "params/promotions/PromotionLists.h"

namespace sale {

std::shared_ptr<const model::TPolicyPromotionArray> TCalcEntryPromotions::SpecialPrices()
{
    return params::GetPromotionSpecialPrices();
}

bool TCalcEntryPromotions::IsSpecialPriceRunning(const model::TPolicyPromotion &policy)
{
    // Tested first, so a policy that is not running is refused without its limit being looked up.
    if (!calc::IsPolicyRunning(calc::TermsOf(policy), calc::TPolicyNow::Take()))
        return false;
    // A total limit of zero or less means no limit: with 0 the session is not asked, with 5 the
    // price runs until the session reports 5 reached for this policy number.
    return policy.PolicyPromotionTotalLimit <= 0 ||
           !calc::CalcSession().Limited().IsPromotionLimitReached(policy.PolicyPromotionNo, "促销特价",
                                                                  policy.PolicyPromotionTotalLimit);
}

bool TCalcEntryPromotions::IsMemberOnceUsed(const std::string &policyNo,
                                            const std::string &cardUserText,
                                            const std::string &customerId)
{
    // The family is fixed to Promotion, so policyNo is looked up among promotion policies only.
    return calc::CalcSession().MemberOnce().IsMemberOncePromotionUsed(
        calc::OnceKindOf(calc::TPolicyFamily::Promotion), policyNo, cardUserText, customerId);
}

std::string TCalcEntryPromotions::RemotePosCache(const std::string &key)
{
    std::string value;
    // Without a cache the value stays empty, and the result of Get is not looked at, so callers
    // cannot tell a missing key from an empty entry.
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

bool TCalcEntryPromotions::ApplyRangeQuantityPrice(model::TPosOrder &order, int cardType, model::TPosOrderDetail &line)
{
    return calc::ApplyRangeQuantityPrice(order, cardType, line);
}

int TCalcEntryPromotions::FindPresentTriggerLine(const model::TPosOrder &order, const model::TPosItem &item,
                                                 const model::TPosItemGrade *grade)
{
    // Only searches, as the order is const here; ApplyPresentPromotion does the changing and takes
    // the trigger as an index.
    return calc::FindPresentTriggerLine(order, item, grade);
}

bool TCalcEntryPromotions::ApplyPresentPromotion(model::TPosOrder &order, model::TPosOrderDetail &line, int cardType,
                                                 int triggerIndex, bool once)
{
    return calc::ApplyPresentPromotion(order, line, cardType, triggerIndex, once);
}

bool TCalcEntryPromotions::ApplyMoneyReward(model::TPosOrder &order, int cardType)
{
    return calc::ApplyMoneyReward(order, cardType);
}

} // namespace sale
