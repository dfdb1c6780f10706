/*
 * Prices an item for a member by starting at the regular price and letting the level, birthday and
 * special prices lower it in turn, with the item's price bounds applied last. The order routine
 * runs this over the lines with one special-price look-up, writes back only cheaper prices, and
 * rebuilds the promotion marks to match. Each changed line is recalculated before the order
 * totals, which are built after the loop.
 */
#include "calc/members/MemberPrices.h"

#include "calc/LineKinds.h"
#include "calc/LineMoney.h"
#include "calc/OrderTotals.h"
#include "calc/OrderUtils.h"
#include "calc/TenantSwitch.h"
#include "calc/members/ConsumeDiscount.h"
#include "calc/members/ItemPriceBounds.h"
#include "calc/promotions/Applicability.h"
#include "calc/promotions/SpecialPrices.h"
#include "core/Logging.h"
#include "params/lines/OrderLines.h"
#include "params/members/CardLookups.h"
#include "params/members/MemberPrices.h"
#include "params/retail/ParamGetters.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace calc {

namespace {

// The level step: the level price (the lower of it and its rated price above level 1 when level
// prices are allowed), then the birthday price when it is lower. `plainLevel` tells the caller
// the level step took its second form.
double LevelStep(const model::TPosItem &item,
                 std::int64_t grade,
                 const TItemPriceBounds &prices,
                 int level,
                 double rate,
                 bool levelPricesAllowed,
                 const model::TCardUser *birthdayCard,
                 const params::TCustomerDTO *member,
                 bool &plainLevel)
{
    double q;
    plainLevel = !(level > 1 && levelPricesAllowed);
    // An applicable rate is below 1, so for a non-negative level price both forms give the same
    // figure; what differs for the caller is plainLevel, which decides whether the card branch
    // lowers the line's member price.
    if (!plainLevel)
        q = LowerOfLevelAndRated(item, grade, prices, level, rate);
    else
        q = RateOnLevel(item, grade, prices, level, rate);
    // The birthday price competes with the level price and is not multiplied onto it: a rated
    // level price of 90 against a birthday price of 80 gives 80. An item closed to discounts gets
    // no birthday price.
    if (levelPricesAllowed && params::IsMemberBirthday(member))
        q = std::min(q, RateOnLevel(item, grade, prices, params::GetBirthdayPriceLevel(birthdayCard, member),
                                    params::GetBirthdayPriceDiscount(birthdayCard, member)));
    return q;
}

// Only ever lowers the stored member price, and does nothing without a line, so a price can be
// asked for an item that is not on an order.
void LowerMemberPrice(model::TPosOrderDetail *line, double price)
{
    if (line)
        line->OrderDetailMemberPrice = std::min(line->OrderDetailMemberPrice, price);
}

// Once a member price replaces the promotion's price, the old marks and policy number would credit
// the line to a promotion that no longer prices it.
void ClearPromotionFlagsAndFid(model::TPosOrderDetail &line)
{
    line.OrderDetailPolicyPromotionFlag = false;
    line.OrderDetailPolicyPromotionQuantityFlag = false;
    line.OrderDetailPolicyPromotionMoneyFlag = false;
    line.OrderDetailPolicyDiscountFlag = false;
    line.OrderDetailPolicyPresentFlag = false;
    line.OrderDetailPolicyFid.clear();
}

std::string CustomerIdText(const params::TCustomerDTO &member)
{
    return std::to_string(member.CustomerId);
}

} // namespace

namespace detail {

double CalcMemberPriceWith(const model::TPosItem &item,
                           const model::TCardUser *cardUser,
                           bool byCard,
                           const params::TCustomerDTO *member,
                           std::int64_t grade,
                           model::TPosOrderDetail *line,
                           const TSpecialPriceLookup &specials)
{
    const TItemPriceBounds prices(item, grade);
    if (std::fabs(prices.Regular) < 0.0001) {
        // Nothing to take a member price from; the line keeps what it has.
        CalcLogWarn("会员价: 商品[" + std::to_string(item.ItemNum) + "]零售价为0，保持原价");
        return line ? line->OrderDetailPrice : prices.Regular;
    }
    const std::string type = ConsumeDiscountType();
    const bool levelPricesAllowed = !IsDiscountClosedForItem(item, grade);
    // Starting from the regular price means each step can only lower p; only the final bounding
    // can raise it. With regular 100, level price 90 at rate 0.9, special price 75 and minimum 78,
    // p goes 100, 81, 75 and ends at 78.
    double p = prices.Regular;
    std::string policyNo;
    // byCard overrides the parameter's type. When neither branch fits, for example the card-type
    // rule without a card user, the bounded regular price is returned.
    if (cardUser && (byCard || type == kDiscountByCardType)) {
        bool plainLevel = false;
        const double q = LevelStep(item, grade, prices, params::GetNewCardConsumePriceLevel(*cardUser, member),
                                   params::GetNewCardConsumePriceDiscount(*cardUser, member), levelPricesAllowed,
                                   cardUser, member, plainLevel);
        p = std::min(p, q);
        if (plainLevel)
            LowerMemberPrice(line, p);
        // For these tenants a line already marked as promoted gets no second special price, so p
        // stays at the level or birthday result.
        const bool keepLineMark = line && line->OrderDetailPolicyPromotionFlag &&
                                  IsTenantIn(config::tenantlist::ThirdPartyPayment);
        if (!keepLineMark)
            p = std::min(p, specials.Price(item, grade, {}, {}, cardUser->CardUserNum, policyNo));
    } else if (type == kDiscountByLevel && member) {
        bool plainLevel = false;
        const double q = LevelStep(item, grade, prices, params::GetCustomerPriceLevel(*member),
                                   params::GetNewCardConsumePriceDiscountByLevel(*member), levelPricesAllowed,
                                   nullptr, member, plainLevel);
        p = std::min(p, q);
        // The member price is lowered before the special price is taken into p, so the line's
        // member price never includes the special price.
        LowerMemberPrice(line, p);
        p = std::min(p, specials.Price(item, grade, CustomerIdText(*member), std::to_string(member->Level),
                                       cardUser ? cardUser->CardUserNum : 0, policyNo));
    }
    return prices.Bound(p);
}

} // namespace detail

double CalcMemberPrice(const model::TPosItem &item,
                       const model::TCardUser *cardUser,
                       bool byCard,
                       const params::TCustomerDTO *member,
                       bool /*memberCentre*/,
                       std::int64_t gradeNum,
                       model::TPosOrderDetail *line)
{
    const TSpecialPriceLookup specials(cardUser ? cardUser->CardUserCardType : 0);
    return detail::CalcMemberPriceWith(item, cardUser, byCard, member, gradeNum, line, specials);
}

void ApplyMemberPrices(model::TPosOrder &order, const model::TCardUser *cardUser, const params::TCustomerDTO *member)
{
    if (!order.UsedTicketNoDiscount) {
        const TSpecialPriceLookup specials(cardUser ? cardUser->CardUserCardType : 0);
        const bool returnOrder = !order.OrderOriPayment.empty();
        for (int i = 0; i < LineCount(order); ++i) {
            model::TPosOrderDetail *line = order.GetPosOrderDetailArray()->GetItems(i);
            if (!line || line->OrderDetailManualChanged || !params::CanApplyPolicyToDetail(*line))
                continue;
            // On an order that carries an original payment, the returned lines keep their price,
            // while its other lines are still repriced.
            if (returnOrder && StateCode(*line) == linestate::kReturn)
                continue;
            const auto item = FindLineItem(*line);
            if (!item)
                continue;
            const std::int64_t grade = line->ItemGradeNum;
            const double price = detail::CalcMemberPriceWith(*item, cardUser, false, member, grade, line, specials);
            // A line that is as cheap or cheaper keeps its price together with its promotion
            // marks; the tolerance stops rounding noise from clearing them.
            if (!(line->OrderDetailPrice - price > 0.0001))
                continue;
            line->OrderDetailPrice = price;
            ClearPromotionFlagsAndFid(*line);
            if (!order.CancleNoPolcy) {
                std::string policyNo;
                const double special =
                    specials.Price(*item, grade, member ? CustomerIdText(*member) : std::string(),
                                   member ? std::to_string(member->Level) : std::string(),
                                   cardUser ? cardUser->CardUserNum : 0, policyNo);
                // The mark is set only when the special price is what the line really costs. If a
                // minimum of 78 lifted a special price of 75, the difference of 3 leaves the line
                // unmarked.
                if (!policyNo.empty() && std::fabs(special - price) <= 0.001) {
                    line->OrderDetailPolicyPromotionFlag = true;
                    line->OrderDetailPolicyFid = policyNo;
                }
            }
            // Runs after the price and marks are final, because the order totals below are built
            // from the recalculated lines.
            RecalcPosOrderDetail(*line, true);
        }
    }
    RecalcPosOrder(order, true, 0);
}

} // namespace calc
