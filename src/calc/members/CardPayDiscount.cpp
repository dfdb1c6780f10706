/*
 * Works out what an order saves when paid by card, then grants it as far as the money reaches.
 * CalcOrderPayDiscount or CalcOrderPayDiscountByMemberPrice must run first: they leave the
 * discount and the pay price on the lines, which the later steps read. SumApplicablePayDiscount
 * adds up what an amount would reach and changes nothing, while ApplyPayDiscounts and
 * ApplyPayDiscountsByMemberPrice write the new prices into the lines and recalculate the order.
 * Card special prices come from GetCardPromotionPrice, where the first policy that accepts the
 * item decides.
 */
#include "calc/members/CardPayDiscount.h"

#include "calc/CalcSession.h"
#include "calc/LineKinds.h"
#include "calc/LineMoney.h"
#include "calc/MemberPredicates.h"
#include "calc/OrderTotals.h"
#include "calc/OrderUtils.h"
#include "calc/Predicates.h"
#include "calc/TenantSwitch.h"
#include "calc/members/ItemPriceBounds.h"
#include "calc/members/MemberPrices.h"
#include "calc/promotions/Applicability.h"
#include "calc/promotions/LimitedPromotions.h"
#include "calc/promotions/MemberOncePromotions.h"
#include "calc/promotions/SpecialPriceIndex.h"
#include "calc/promotions/SpecialPrices.h"
#include "core/Format.h"
#include "core/Logging.h"
#include "core/MoneyRound.h"
#include "params/lines/OrderLines.h"
#include "params/members/CardLookups.h"
#include "params/members/MemberPrices.h"
#include "params/promotions/PromotionLists.h"
#include "params/retail/ParamGetters.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace calc {

namespace {

// A pay discount smaller than this counts as none. It is mostly compared with the absolute value,
// so negative discounts count by their size.
constexpr double kApplied = 0.001;

// No pay discount when the card type gives none beside coupons and coupons are used, or when a
// coupon excludes member prices.
bool NotApplicable(const model::TPosOrder &order, int cardType)
{
    return (IsCardTypeUsedTicketNoDiscount(cardType) && order.OrderCouponTotalMoney > 0.01) ||
           HasMemberPriceExceptCoupon(order);
}

// How far the card amount may fall short of a line that is still applied.
double CoverUnit()
{
    const auto sale = params::GetPosSaleParam();
    const std::string roundTo = sale ? sale->RoundTo : std::string();
    // The limit is negative because it is compared with what is left after the line. With "元",
    // 99.50 covers a line of 100, as -0.5 is above -1, but 99.00 does not, as -1 is not.
    if (roundTo == "元")
        return -1;
    if (roundTo == "角")
        return -0.1;
    return -0.01;
}

model::TPosOrderDetail *DiscountLineAt(model::TPosOrder &order, int i)
{
    return order.GetPosOrderDetailArray()->GetItems(i);
}

// The order's line array replaced by one holding the same lines in pay-discount order.
void PutInPayDiscountOrder(model::TPosOrder &order)
{
    // The order gets a new array, so an array pointer or a line position taken before this call
    // must not be used after it. Empty slots are dropped on the way.
    model::TPosOrderDetailArray *lines = order.PeekPosOrderDetailArray();
    if (!lines || lines->Count() < 2)
        return;
    std::vector<std::unique_ptr<model::TPosOrderDetail>> held;
    held.reserve(static_cast<std::size_t>(lines->Count()));
    for (int i = 0; i < lines->Count(); ++i)
        held.push_back(lines->ReleaseItem(i));
    std::stable_sort(held.begin(), held.end(), [](const auto &a, const auto &b) {
        // Null entries go to the end and two of them rank equal, which keeps the ordering valid
        // for the sort and hands PayDiscountBefore real lines only. The sort is stable, so lines
        // of equal rank keep their sequence.
        if (!a || !b)
            return a != nullptr && b == nullptr;
        return PayDiscountBefore(*a, *b);
    });
    auto sorted = std::make_unique<model::TPosOrderDetailArray>();
    for (auto &line : held)
        if (line)
            sorted->Add(std::move(line));
    order.SetPosOrderDetailArray(std::move(sorted));
}

// Writes the possible discount of each line without changing its selling price. The callback gives
// the card's unit price and may set the rate; the rate is stored only when withRate is set,
// because ApplyPartly divides by it later.
template <typename Price>
void SetPayDiscounts(model::TPosOrder &order, const model::TCardUser &cardUser, bool withRate, Price cardPrice)
{
    // Only reset here: the order's total is built up in Apply, from the discounts that are really
    // granted.
    order.OrderPayDiscount = 0;
    if (NotApplicable(order, cardUser.CardUserCardType))
        return;
    const bool cut = IsTenantIn(config::tenantlist::RoundDownToFen) ||
                     (params::GetPosSaleParam() && params::GetPosSaleParam()->ItemRoundToFen);
    const std::string_view mode = cut ? "舍零" : "四舍五入";
    for (int i = 0; i < LineCount(order); ++i) {
        model::TPosOrderDetail *line = DiscountLineAt(order, i);
        if (!line)
            continue;
        // Cleared before the tests below, so a line that is now passed over keeps no discount from
        // an earlier calculation.
        line->OrderDetailPayDiscount = 0;
        if (line->OrderDetailManualChanged || !params::CanApplyPolicyToDetail(*line))
            continue;
        const auto item = FindLineItem(*line);
        if (!item)
            continue;
        double rate = 1;
        const double c = cardPrice(*item, *line, rate);
        // Rounding is done on the line's money, not on the unit price. For 1.5 units at 10.00 and
        // a card price of 8.885 the product is 13.3275: rounded to 13.33 the discount is 1.67, cut
        // to 13.32 it is 1.68.
        if (line->OrderDetailPrice - c > 0.0001) {
            line->OrderDetailPayDiscount =
                line->OrderDetailMoney - core::RoundMoney(mode, "分", c * line->OrderDetailAmount);
            if (withRate)
                line->PayDiscountRate = rate;
            line->OrderDetailPayClientPrice = c;
        }
    }
    PutInPayDiscountOrder(order);
}

// Card-type price of the line's item for the card user (the policy tests' reference).
bool CardTypePriceAboveSpecial(const model::TPosOrderDetail &line, const model::TCardUser &cardUser)
{
    const auto item = FindLineItem(line);
    if (!item)
        return false;
    const std::int64_t grade = line.ItemGradeNum;
    const TItemPriceBounds prices(*item, grade);
    const int level = params::GetCardConsumePriceLevel(cardUser.CardUserCardType);
    const double rate = params::GetCardConsumePriceDiscount(cardUser);
    const double typePrice = level > 1 ? LowerOfLevelAndRated(*item, grade, prices, level, rate)
                                       : RateOnLevel(*item, grade, prices, level, rate);
    const double m = std::min(prices.Regular, typePrice);
    std::string policyNo;
    const double s = GetItemSpecialPrice(*item, cardUser.CardUserCardType, grade, {}, {}, cardUser.CardUserNum,
                                         policyNo);
    // The policy is the source only when it is truly cheaper. With a regular price of 10, a
    // card-type price of 9 and a special price of 8.5 the answer is true; with a special price of
    // 9 the tie goes to the card type.
    return m - s > 0.001;
}

// What differs between the two ways of applying. FromPolicy must be set before Apply is called,
// since ApplyLine calls it without a null test. PassCountCards leaves count-card lines out
// altogether, and Partial allows a line to be split when the money does not cover it.
struct TApplyRules
{
    bool PassCountCards = false;
    bool Partial = true;
    bool (*FromPolicy)(const model::TPosOrderDetail &, const model::TCardUser &) = nullptr;
};

void ApplyLine(model::TPosOrder &order, model::TPosOrderDetail &line, const model::TCardUser &cardUser,
               const TApplyRules &rules)
{
    const double pd = line.OrderDetailPayDiscount;
    line.OrderDetailPrice = line.OrderDetailPayClientPrice;
    line.OrderDetailMemo += core::Format("[支付折扣%f]", pd);
    // A negative discount changes price and memo but looks for no promotion. When a card-only
    // promotion is found the line is flagged in any case; its number is written only if the
    // policy's price beats the card type's.
    if (pd > kApplied) {
        const std::string promotion =
            FindCardOnlySpecialPromotion(line.ItemNum, line.ItemGradeNum, order.OrderCardType);
        if (!promotion.empty()) {
            line.OrderDetailPolicyPromotionFlag = true;
            if (rules.FromPolicy(line, cardUser))
                line.OrderDetailPolicyFid = promotion;
        }
    }
    // The discount is now contained in the price. Left standing, it would be granted a second time
    // by a later pass.
    line.OrderDetailPayDiscount = 0;
    RecalcPosOrderDetail(line, true);
}

// The part of a line the rest of the card amount covers at the line's rate: the line is sold for
// the rest plus what its rate leaves of the remainder.
void ApplyPartly(model::TPosOrderDetail &line, double &b)
{
    // With 30 left, a rate of 0.75 and a line of 100, the 30 pays for goods worth 40. The line
    // then sells for 100 - 40 + 30 = 90, and for an amount of 2 the price becomes 45.
    const double rate = line.PayDiscountRate;
    // The price is found by dividing by the amount. Returning here leaves the rest untouched, so a
    // following line can still use it.
    if (std::fabs(line.OrderDetailAmount) < 0.0001) {
        CalcLogWarn("支付折扣: 商品[" + std::to_string(line.ItemNum) + "]数量为0，不做部分折扣");
        return;
    }
    const double t = core::RoundMoney("舍零", "分", b / rate);
    if (line.OrderDetailMoney - t > 0.0001) {
        line.OrderDetailMemo += core::Format("[支付金额[%.2f]抵扣商品金额%.2f]", b, t);
        const double oldPayment = line.OrderDetailPaymentMoney;
        line.OrderDetailMoney = line.OrderDetailMoney - t + b;
        line.OrderDetailPaymentMoney = line.OrderDetailMoney;
        line.OrderDetailPrice = line.OrderDetailPaymentMoney / line.OrderDetailAmount;
        line.OrderDetailDiscount = oldPayment - line.OrderDetailPaymentMoney;
        line.OrderDetailPayDiscount = 0;
    }
    // The rest is used up, so no second line is split.
    b = 0;
}

void Apply(model::TPosOrder &order, const model::TCardUser &cardUser, double cardAmount, const TApplyRules &rules)
{
    if (NotApplicable(order, order.OrderCardType))
        return;
    const double u = CoverUnit();
    // The money to spread over the lines, coupons and manager discount included: 80 by card, 15 in
    // coupons and 5 of manager discount reach as far as 100. The absolute value lets an order with
    // a negative total work with its size.
    double b = std::fabs(cardAmount + order.OrderCouponTotalMoney + order.OrderMgrDiscountMoney);
    const bool cutTenant = IsTenantIn(config::tenantlist::RoundDownToFen);
    // These pointers lead into the order's own lines, so the line array must not be rebuilt or
    // sorted before the second loop ends. Two loops are needed because a return anywhere in the
    // order changes the money that the sale lines are measured against.
    std::vector<model::TPosOrderDetail *> candidates;
    for (int i = 0; i < LineCount(order); ++i) {
        model::TPosOrderDetail *line = DiscountLineAt(order, i);
        if (!line || IsCouponLine(*line) || (rules.PassCountCards && line->OrderDetailType == linetype::kCountCard))
            continue;
        const double net = line->OrderDetailMoney - line->OrderDetailPayDiscount;
        if (HasState(*line, linestate::kReturn)) {
            if (cutTenant) {
                b += net;
                order.OrderPayDiscount -= line->OrderDetailPayDiscount;
                if (std::fabs(line->OrderDetailPayDiscount) >= kApplied)
                    ApplyLine(order, *line, cardUser, rules);
            } else {
                // Added twice because the second loop takes the net off again when it applies the
                // line. A return with a net of 20 raises the money by 40 here and lowers it by 20
                // there, which leaves 20 as in the branch above.
                b += 2 * net;
                candidates.push_back(line);
            }
        } else if (!HasState(*line, linestate::kPresent) && !HasState(*line, linestate::kCancel) &&
                   std::fabs(line->OrderDetailPayDiscount) >= kApplied) {
            candidates.push_back(line);
        }
    }
    for (model::TPosOrderDetail *line : candidates) {
        const double pd = line->OrderDetailPayDiscount;
        if (std::fabs(pd) < kApplied)
            continue;
        const double net = line->OrderDetailMoney - pd;
        // Lines are served in their order. With 100 to spread, a net of 54 is covered and leaves
        // 46; a following net of 50 is not covered and is split if the rules allow it. Where they
        // do not, the 46 stays available for a smaller line further on.
        if (b - net > u) {
            // A return takes its discount off the order's total, where a sale adds it.
            order.OrderPayDiscount += HasState(*line, linestate::kReturn) ? -pd : pd;
            b -= net;
            ApplyLine(order, *line, cardUser, rules);
        } else if (rules.Partial && HasRate(line->PayDiscountRate) && b > 0.0001) {
            ApplyPartly(*line, b);
        }
    }
    RecalcPosOrder(order, false, 0);
}

} // namespace

bool UseCardPriceGeneration()
{
    // Either tenant list is enough, but the card parameter must be switched on as well; missing
    // card parameters count as switched off.
    if (!IsTenantIn(config::tenantlist::StoreDataPreload) && !IsTenantIn(config::tenantlist::CardPayDiscount))
        return false;
    const auto card = params::GetCardParameter();
    return card && card->EnableNewPaymentDiscountRule;
}

void CalcOrderPayDiscount(model::TPosOrder &order, const model::TCardUser &cardUser)
{
    SetPayDiscounts(order, cardUser, true, [&](const model::TPosItem &item, model::TPosOrderDetail &line, double &rate) {
        return CalcCardPayPrice(item, cardUser, line, rate, line.ItemGradeNum);
    });
}

void CalcOrderPayDiscountByMemberPrice(model::TPosOrder &order, const model::TCardUser &cardUser)
{
    // Built once for the card type and shared by all lines. No rate is stored in this calculation,
    // which fits ApplyPayDiscountsByMemberPrice, where lines are not split.
    const TSpecialPriceLookup specials(cardUser.CardUserCardType);
    SetPayDiscounts(order, cardUser, false, [&](const model::TPosItem &item, model::TPosOrderDetail &line, double &) {
        return detail::CalcMemberPriceWith(item, &cardUser, true, nullptr, line.ItemGradeNum, &line, specials);
    });
}

double CalcCardPayPrice(const model::TPosItem &item,
                        const model::TCardUser &cardUser,
                        model::TPosOrderDetail &line,
                        double &rate,
                        std::int64_t grade)
{
    const TItemPriceBounds prices(item, grade);
    rate = 1;
    const int level = params::GetNewCardConsumePriceLevel(cardUser, nullptr);
    const double r = params::GetNewCardConsumePriceDiscount(cardUser, nullptr);
    const double levelPrice = params::GetItemLevelPrice(item, level, grade);
    double q = levelPrice;
    const bool plainLevel = level <= 1;
    if (prices.RateApplies(r)) {
        // Above level 1 a rate greater than 1 cannot raise the price over the level price; at
        // level 1 or below the product is taken as it is.
        q = plainLevel ? levelPrice * r : std::min(levelPrice, levelPrice * r);
        rate = r;
    }
    double p = std::min(prices.Regular, q);
    // Done before the special price comes in, so the member price on the line reflects level and
    // rate only. It is lowered, never raised.
    if (plainLevel)
        line.OrderDetailMemberPrice = std::min(line.OrderDetailMemberPrice, p);
    if (!(line.OrderDetailPolicyPromotionFlag && IsTenantIn(config::tenantlist::ThirdPartyPayment))) {
        double s = 1;
        std::string policyNo;
        const double special =
            GetCardPromotionPrice(item, grade, cardUser.CardUserCardType, s, policyNo, cardUser.CardUserNum);
        if (HasRate(s) && s < rate)
            rate = s;
        // A special price without a rate of its own that ties or wins makes the earlier rate
        // meaningless. With a rate of 0.9 on 10 and a fixed special price of 8, the price is 8 and
        // the rate goes back to 1, so the line is not split by a rate that did not make its price.
        if (special - p <= 0.0001 && s == 1)
            rate = 1;
        p = std::min(p, special);
    }
    return prices.Bound(p);
}

namespace {

// The card special price of one policy for the item, `detail` its first row of the item and
// grade (-1 for a whole-store or category policy); false when the policy is passed over.
bool TryCardPromotion(const model::TPolicyPromotion &p,
                      int detail,
                      const model::TPosItem &item,
                      std::int64_t grade,
                      const TItemPriceBounds &prices,
                      int cardTypeCode,
                      int cardUserNum,
                      const TPolicyNow &now,
                      double &price,
                      double &rate)
{
    // Price and rate are written only on the ways that return true, so a policy passed over leaves
    // them alone.
    if (params::IsNonRetailSpecialPriceCategory(p.PolicyPromotionCategory))
        return false;
    // A members-only price needs the card user; a card user takes only members-only prices.
    if (p.PolicyPromotionCardOnly ? cardUserNum == 0 : cardUserNum != 0)
        return false;
    const TPolicyTerms t = TermsOf(p);
    if (t.HasLevelIds() || (t.HasCardTypes() && !CardTypesContain(t.CardTypes, cardTypeCode)) ||
        p.PolicyPromotionCustomerOnly || !IsPolicyRunning(t, now))
        return false;
    if (IsSpecialPriceExhausted(p))
        return false;
    // The card user's number cannot be 0 here, since a members-only policy without one was refused
    // above. The once-per-member test covers only policies that name card types.
    if (p.PolicyPromotionCardOnly && p.PolicyPromotionCardOnce && t.HasCardTypes() &&
        CalcSession().MemberOnce().IsMemberOncePromotionUsed("PolicyPromotion", p.PolicyPromotionNo,
                                                             std::to_string(cardUserNum), {}))
        return false;
    if (detail < 0) {
        if (IsItemInPolicyItems(t.ExceptItems, *t.TemplateNos, item.ItemNum, grade) || !prices.DiscountAllowed ||
            (!p.PolicyPromotionAll && !CommaListContains(p.PolicyPromotionItemCategory, item.ItemCategoryCode)))
            return false;
        rate = p.PolicyPromotionDiscount;
        // The minimum price is a floor, but the rate reported stays the policy's: 10 at 0.5 with a
        // minimum of 6 gives a price of 6 and a rate of 0.5.
        price = std::max(prices.Regular * p.PolicyPromotionDiscount, prices.Minimum);
        return true;
    }
    if (prices.RateApplies(p.PolicyPromotionDiscount)) {
        rate = p.PolicyPromotionDiscount;
        price = prices.Regular * rate;
    } else {
        rate = 1;
        // The row is used without a test, so the index must come from FirstDetailOf or from the
        // special price index.
        price = p.PeekPolicyPromotionDetailArray()->GetItems(detail)->PolicyPromotionDetailSpecialPrice;
    }
    return true;
}

// The first row of the policy that is not cancelled and has the item and exactly the grade.
int FirstDetailOf(const model::TPolicyPromotion &p, int itemNum, std::int64_t grade)
{
    // Later rows for the same item and grade are ignored. A policy without rows gives -1, which
    // the caller must not confuse with the -1 it passes for wide policies.
    const model::TPolicyPromotionDetailArray *details = p.PeekPolicyPromotionDetailArray();
    for (int d = 0; details && d < details->Count(); ++d) {
        const model::TPolicyPromotionDetail *row = details->GetItems(d);
        if (row && !row->PolicyPromotionDetailCancel && row->ItemNum == itemNum && row->ItemGradeNum == grade)
            return d;
    }
    return -1;
}

} // namespace

// The first policy in list order that accepts the item wins, even if a later one is cheaper, so
// the order of the list matters. When none accepts, the result is the regular price with rate 1
// and an empty policy number.
double GetCardPromotionPrice(const model::TPosItem &item,
                             std::int64_t grade,
                             int cardTypeCode,
                             double &rate,
                             std::string &policyNo,
                             int cardUserNum)
{
    const TItemPriceBounds prices(item, grade);
    rate = 1;
    policyNo.clear();
    const auto list = params::GetPromotionSpecialPrices();
    if (!list)
        return prices.Regular;
    const TPolicyNow now = TPolicyNow::Take();
    double price = prices.Regular;
    auto decide = [&](const model::TPolicyPromotion &p, int detail) {
        double r = 1;
        if (!TryCardPromotion(p, detail, item, grade, prices, cardTypeCode, cardUserNum, now, price, r))
            return false;
        rate = r;
        policyNo = p.PolicyPromotionNo;
        return true;
    };
    // The index and the plain loop must lead to the same answer, so a change to the choice of
    // policies or rows belongs in both.
    if (CalcSession().UseSpecialPriceIndex) {
        // The index gives the candidates in list order; the first row of a policy comes first.
        const auto index = CalcSession().SpecialPriceIndexes().IndexOf(list);
        auto cursor = index->Candidates(item.ItemNum, grade, item.ItemCategoryCode);
        int last = -1;
        for (TSpecialPriceCandidate c; cursor.Next(c);) {
            // A policy refused with its first row is not tried again with its next one, just as
            // the plain loop tries each policy once.
            if (c.Policy == last)
                continue;
            last = c.Policy;
            const model::TPolicyPromotion *p = list->GetItems(c.Policy);
            if (p && decide(*p, c.Detail))
                return price;
        }
        return prices.Regular;
    }
    for (int i = 0; i < list->Count(); ++i) {
        const model::TPolicyPromotion *p = list->GetItems(i);
        if (!p)
            continue;
        // A policy for the whole store or for categories is judged without a row, even if it also
        // has rows for the item.
        const bool wide = p->PolicyPromotionAll || !p->PolicyPromotionItemCategory.empty();
        const int detail = wide ? -1 : FirstDetailOf(*p, item.ItemNum, grade);
        if ((wide || detail >= 0) && decide(*p, detail))
            return price;
    }
    return prices.Regular;
}

void ApplyPayDiscounts(model::TPosOrder &order, const model::TCardUser &cardUser, double cardAmount)
{
    TApplyRules rules;
    rules.FromPolicy = &IsCardPriceFromPolicy;
    Apply(order, cardUser, cardAmount, rules);
}

void ApplyPayDiscountsByMemberPrice(model::TPosOrder &order, const model::TCardUser &cardUser, double cardAmount)
{
    // Splitting is off because a line's discount has no stored rate here that ApplyPartly could
    // divide by.
    TApplyRules rules;
    rules.PassCountCards = true;
    rules.Partial = false;
    rules.FromPolicy = &IsMemberPriceFromPolicy;
    Apply(order, cardUser, cardAmount, rules);
}

double SumApplicablePayDiscount(const model::TPosOrder &order, double cardAmount)
{
    if (NotApplicable(order, order.OrderCardType))
        return 0;
    const double u = CoverUnit();
    double b = std::fabs(cardAmount + order.OrderCouponTotalMoney);
    double sum = 0;
    const model::TPosOrderDetailArray *lines = order.PeekPosOrderDetailArray();
    for (int i = 0; i < LineCount(order); ++i) {
        const model::TPosOrderDetail *line = lines->GetItems(i);
        // Returns are settled before the first sale line is tested, wherever they stand in the
        // order.
        if (line && HasState(*line, linestate::kReturn)) {
            b += line->OrderDetailMoney - line->OrderDetailPayDiscount;
            sum -= line->OrderDetailPayDiscount;
        }
    }
    for (int i = 0; i < LineCount(order); ++i) {
        const model::TPosOrderDetail *line = lines->GetItems(i);
        if (!line || IsCouponLine(*line) || HasState(*line, linestate::kPresent) ||
            HasState(*line, linestate::kCancel) || HasState(*line, linestate::kReturn) ||
            std::fabs(line->OrderDetailPayDiscount) < kApplied)
            continue;
        const double net = line->OrderDetailMoney - line->OrderDetailPayDiscount;
        // A line that is not covered is skipped whole, with no partial discount counted, and
        // smaller ones after it may still fit. With 50 to spread, a net of 54 with a discount of 6
        // is skipped, and a net of 30 with a discount of 3 is taken, so the sum is 3.
        if (b - net > u) {
            b -= net;
            sum += line->OrderDetailPayDiscount;
        }
    }
    return sum;
}

bool IsCardPriceFromPolicy(const model::TPosOrderDetail &line, const model::TCardUser &cardUser)
{
    return CardTypePriceAboveSpecial(line, cardUser);
}

// Gives the same answer as IsCardPriceFromPolicy. Both are called through TApplyRules::FromPolicy,
// so their signatures must stay alike.
bool IsMemberPriceFromPolicy(const model::TPosOrderDetail &line, const model::TCardUser &cardUser)
{
    return CardTypePriceAboveSpecial(line, cardUser);
}

} // namespace calc
