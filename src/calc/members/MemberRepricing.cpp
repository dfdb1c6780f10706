/*
 * Reprices items and whole orders once a member or card user is known, and works out how much of a
 * payment the card's present money and deposit can bear. The single-item routines pick a price
 * level and rate, by the consume discount type or by an explicit choice, and bound the result. The
 * order routines write such prices to the lines, keep the promotion marks in line with the price
 * that won, and finish with the order totals. At identification the special prices go first and
 * may split a line, and the member price then replaces whatever is still dearer.
 */
#include "calc/members/MemberRepricing.h"
#include "calc/members/ConsumeDiscount.h"
#include "calc/members/ItemPriceBounds.h"

#include "calc/LineKinds.h"
#include "calc/LineMoney.h"
#include "calc/MemberPredicates.h"
#include "calc/OrderTotals.h"
#include "calc/OrderUtils.h"
#include "calc/CalcSession.h"
#include "calc/promotions/Applicability.h"
#include "calc/promotions/LimitedPromotions.h"
#include "calc/promotions/MemberOncePromotions.h"
#include "calc/promotions/SpecialPrices.h"
#include "core/FormatFloat.h"
#include "core/Logging.h"
#include "core/MoneyRound.h"
#include "params/items/BranchItemAttributes.h"
#include "params/items/ItemPrices.h"
#include "params/lines/OrderLines.h"
#include "params/members/CardLookups.h"
#include "params/members/MemberPrices.h"
#include "params/promotions/PromotionLists.h"
#include "params/retail/ParamGetters.h"

#include <algorithm>
#include <optional>

namespace calc {

namespace {

using TPrices = TItemPriceBounds;

// Unlike RateOnLevel, the rate works on the regular price and the lower figure wins. With regular
// 100 and level price 85, a rate of 0.8 gives 80 and a rate of 0.9 gives 85, where RateOnLevel
// would give 68 and 76.50.
double RateOnRegular(const model::TPosItem &item, std::int64_t grade, const TPrices &prices, int level, double rate)
{
    const double levelPrice = params::GetItemLevelPrice(item, level, grade);
    return prices.RateApplies(rate) ? std::min(levelPrice, prices.Regular * rate) : levelPrice;
}

// The member price before bounding.
double UnboundedMemberUserPrice(const model::TPosItem &item,
                                std::int64_t grade,
                                const TPrices &prices,
                                const params::TCustomerDTO *member,
                                const model::TCardUser *cardUser,
                                const std::string &type)
{
    double price = prices.Regular;
    // Stays false when the type in force has no matching card user or member; the regular price is
    // then returned and the birthday step is skipped too.
    bool priced = false;
    if (type == kDiscountByCardType && cardUser) {
        price = RateOnLevel(item, grade, prices, params::GetNewCardConsumePriceLevel(*cardUser, member),
                            params::GetNewCardConsumePriceDiscount(*cardUser, member));
        priced = true;
    } else if (type == kDiscountByLevel && member) {
        price = RateOnLevel(item, grade, prices, params::GetCustomerPriceLevel(*member),
                            params::GetNewCardConsumePriceDiscountByLevel(*member));
        priced = true;
    }
    if (priced && params::IsMemberBirthday(member) && !IsDiscountClosedForItem(item, grade)) {
        // Under the level rule the birthday level and rate are asked without a card, so a card
        // user who is also present has no say in them.
        const model::TCardUser *birthdayCard = type == kDiscountByCardType ? cardUser : nullptr;
        price = std::min(price,
                         RateOnLevel(item, grade, prices, params::GetBirthdayPriceLevel(birthdayCard, member),
                                     params::GetBirthdayPriceDiscount(birthdayCard, member)));
    }
    return price;
}

// The special-price look-ups of one routine, made on first use, so that every line of it sees
// the same minute and the shared settings are read once.
struct TMemberLookups
{
    // Built with the card type of the first card user asked for and then reused, so one instance
    // must not serve two different card users.
    std::optional<TSpecialPriceLookup> Card;
    std::optional<TSpecialPriceLookup> Member;
};

// The member's special price with its policy number: for the card user under the card type
// rule, for the member record under the level rule.
double MemberSpecialPrice(const model::TPosItem &item,
                          std::int64_t grade,
                          const params::TCustomerDTO *member,
                          const model::TCardUser *cardUser,
                          const std::string &type,
                          std::string &policyNo,
                          TMemberLookups &lookups)
{
    // The card-type rule needs a card user, the level rule never goes by card, and any other type
    // uses the card user only when there is no member. Whatever is not priced by card falls to the
    // member record, if there is one.
    const bool byCard = type == kDiscountByCardType ? cardUser != nullptr : (type != kDiscountByLevel && cardUser && !member);
    if (byCard) {
        if (!lookups.Card)
            lookups.Card.emplace(cardUser->CardUserCardType);
        return lookups.Card->Price(item, grade, {}, {}, cardUser->CardUserNum, policyNo);
    }
    if (member) {
        if (!lookups.Member)
            lookups.Member.emplace(0);
        return lookups.Member->Price(item, grade, std::to_string(member->CustomerId), std::to_string(member->Level),
                                     0, policyNo);
    }
    // With nobody to price for, the regular price comes back without a policy number, so taking
    // the minimum with it lowers nothing and no line gets marked.
    policyNo.clear();
    return params::GetItemLevelPrice(item, 1, grade);
}

model::TPosOrderDetail *LineAt(model::TPosOrder &order, int i)
{
    return order.GetPosOrderDetailArray()->GetItems(i);
}

std::unique_ptr<model::TPosOrderDetail> CloneLine(const model::TPosOrderDetail &line)
{
    return std::unique_ptr<model::TPosOrderDetail>(static_cast<model::TPosOrderDetail *>(line.Clone().release()));
}

// With `present` false the present flag survives, so a line marked as a present keeps that mark
// while its price changes. The policy detail number is untouched in both cases and is left to the
// caller.
void ClearPromotion(model::TPosOrderDetail &line, bool present)
{
    line.OrderDetailPolicyPromotionFlag = false;
    line.OrderDetailPolicyPromotionQuantityFlag = false;
    line.OrderDetailPolicyPromotionMoneyFlag = false;
    line.OrderDetailPolicyDiscountFlag = false;
    if (present)
        line.OrderDetailPolicyPresentFlag = false;
    line.OrderDetailPolicyFid.clear();
}

void ApplySpecial(model::TPosOrderDetail &line,
                  const model::TPolicyPromotion &p,
                  int detailNum,
                  double price)
{
    line.OrderDetailPolicyFid = p.PolicyPromotionNo;
    line.OrderDetailPolicyDetailNum = detailNum;
    ClearPromotion(line, true);
    // Has to follow ClearPromotion, which empties the policy number; the detail number set above
    // survives the clearing. A detail number of 0 stands for a policy that prices by category or
    // for all items and not by a detail.
    line.OrderDetailPolicyFid = p.PolicyPromotionNo;
    line.OrderDetailPolicyPromotionFlag = true;
    line.OrderDetailPromotionType = p.PolicyPromotionType;
    line.OrderDetailPrice = price;
    // The promotion name is written to the same field as the stock mark, so a line carrying that
    // mark keeps it and shows no name.
    if (p.PolicyPromotionTicketShowName && line.OrderDetailAiInfo != kInventoryMark)
        line.OrderDetailAiInfo = p.PolicyPromotionName;
    RecalcPosOrderDetail(line, true);
}

bool LineTakesMemberPrices(const model::TPosOrderDetail &line)
{
    return !line.OrderDetailManualChanged && params::CanApplyPolicyToDetail(line);
}

} // namespace

// The caller's kind decides here, not the card parameter: 1 prices by the member's level, any
// other value by the card user. Without the matching person the bounded regular price is returned,
// and neither birthday nor special prices are considered.
double CalcMemberLinePrice(const model::TPosItem &item,
                           std::int64_t gradeNum,
                           int kind,
                           const params::TCustomerDTO *member,
                           const model::TCardUser *cardUser)
{
    const TPrices prices(item, gradeNum);
    double price = prices.Regular;
    if (kind == 1) {
        if (member)
            price = RateOnLevel(item, gradeNum, prices, params::GetCustomerPriceLevel(*member),
                                params::GetNewCardConsumePriceDiscountByLevel(*member));
    } else if (cardUser) {
        price = RateOnLevel(item, gradeNum, prices, params::GetCardConsumePriceLevel(cardUser->CardUserCardType),
                            params::GetCardConsumePriceDiscount(*cardUser));
    }
    return prices.Bound(price);
}

double CalcCardUserPrice(const model::TPosItem &item, std::int64_t gradeNum, const model::TCardUser *cardUser)
{
    const TPrices prices(item, gradeNum);
    if (!cardUser)
        return prices.Regular;
    int level;
    double rate;
    // Level and rate must come from the same pair of settings: card types with the pay discount
    // use the consume settings, the others the card price settings.
    if (IsEnableCardPayDiscount(cardUser->CardUserCardType)) {
        level = params::GetCardConsumePriceLevel(cardUser->CardUserCardType);
        rate = params::GetCardConsumePriceDiscount(*cardUser);
    } else {
        level = params::GetCardPriceLevel(cardUser->CardUserCardType);
        rate = params::GetCardPriceDiscount(*cardUser);
    }
    // From level 2 up, the level price already is a reduction, so the rate is set against the
    // regular price and not stacked on it. With regular 100, level price 85 and rate 0.9 this
    // gives 85; stacking would give 76.50. Level 1 and items closed to discounts take the plain
    // form.
    const double price = level >= 2 && !IsDiscountClosedForItem(item, gradeNum)
                             ? RateOnRegular(item, gradeNum, prices, level, rate)
                             : RateOnLevel(item, gradeNum, prices, level, rate);
    return prices.Bound(price);
}

double CalcMemberUserPrice(const model::TPosItem &item,
                           std::int64_t gradeNum,
                           const params::TCustomerDTO *member,
                           const model::TCardUser *cardUser)
{
    const TPrices prices(item, gradeNum);
    return prices.Bound(UnboundedMemberUserPrice(item, gradeNum, prices, member, cardUser, ConsumeDiscountType()));
}

// Here the special price only lowers the figure and its policy number is dropped. The look-ups
// live for this one call; RepriceOrderForMember shares one set over its lines instead.
double CalcMemberItemPrice(const model::TPosItem &item,
                           const model::TCardUser *cardUser,
                           bool withSpecialPrice,
                           const params::TCustomerDTO *member,
                           std::int64_t gradeNum)
{
    const TPrices prices(item, gradeNum);
    const std::string type = ConsumeDiscountType();
    double price = UnboundedMemberUserPrice(item, gradeNum, prices, member, cardUser, type);
    if (withSpecialPrice) {
        std::string policyNo;
        TMemberLookups lookups;
        price = std::min(price, MemberSpecialPrice(item, gradeNum, member, cardUser, type, policyNo, lookups));
    }
    return prices.Bound(price);
}

double CalcOrderMemberDiscount(model::TPosOrder &order, int kind, int cardTypeCode, const std::string &memberLevel)
{
    // Only the card type and the level are filled in, as the pricing is to depend on nothing else
    // about the person. A level text that is not a number becomes level 0.
    model::TCardUser cardUser;
    cardUser.CardUserCardType = cardTypeCode;
    params::TCustomerDTO member;
    member.Level = std::atoll(memberLevel.c_str());
    double sum = 0;
    for (int i = 0; i < LineCount(order); ++i) {
        model::TPosOrderDetail *line = LineAt(order, i);
        if (!line || !HasState(*line, linestate::kSale) || !LineTakesMemberPrices(*line))
            continue;
        const auto item = FindLineItem(*line);
        if (!item)
            continue;
        // The flag makes the stored discount a cache: a line already flagged adds its stored
        // figure whatever kind, card type or level is passed now. To have it computed afresh, the
        // flag must be back at 0.
        if (line->OrderDetailMemberFlag == 0) {
            // The saving is measured from the standard price, not the current one: standard 10,
            // member price 9 and amount 3 give 3.
            line->OrderDetailMemberDiscount =
                (line->OrderDetailStdPrice - CalcMemberLinePrice(*item, line->ItemGradeNum, kind, &member, &cardUser)) *
                line->OrderDetailAmount;
            line->OrderDetailMemberFlag = 1;
        }
        sum += line->OrderDetailMemberDiscount;
    }
    // Rounding happens once, on the sum, to whole cents. Two lines of 1.234 give 2.47, where
    // rounding each line first would give 2.46.
    return core::RoundMoney("四舍五入", "分", sum);
}

// Walks the promotions in list order and stops at the first that fits, so list order decides and
// not the lowest price. True means the line was repriced. `excess` then holds the units a bill
// limit cut off the line's amount, which the caller must put back on the order as a line of their
// own.
bool ApplyMemberSpecialPrice(model::TPosOrder &order,
                             const params::TCustomerDTO *member,
                             const model::TCardUser *cardUser,
                             model::TPosOrderDetail &line,
                             double &excess)
{
    excess = 0;
    const auto item = FindLineItem(line);
    const auto list = params::GetPromotionSpecialPrices();
    if (!item || !list)
        return false;
    const std::int64_t grade = line.ItemGradeNum;
    // A bill limit is on the item and grade of its detail: other grades' units use none of it.
    const double others = SumItemAmountByPromotion(order, line.ItemNum, grade, 0) - line.OrderDetailAmount;
    const auto card = params::GetCardParameter();
    // Missing card parameters count as the pay discount being off, and details with a bill limit
    // are then passed over further down.
    const bool noCardPay = !card || !card->EnableCardPayDiscount;
    const std::string type = card ? card->CardConsumeDiscountType : std::string();
    // Taken once, so that all policies of the walk are tested against the same moment.
    const TPolicyNow now = TPolicyNow::Take();
    const TPrices prices(*item, grade);
    const std::string customerId = member && member->CustomerId != 0 ? std::to_string(member->CustomerId) : std::string();
    const std::string cardText = cardUser && cardUser->CardUserNum != 0 ? std::to_string(cardUser->CardUserNum) : std::string();
    TMemberOncePromotions &once = CalcSession().MemberOnce();

    for (int i = 0; i < list->Count(); ++i) {
        const model::TPolicyPromotion *p = list->GetItems(i);
        if (!p || params::IsNonRetailSpecialPriceCategory(p->PolicyPromotionCategory))
            continue;
        const TPolicyTerms t = TermsOf(*p);
        if (p->PolicyPromotionCardOnly) {
            // Each rule turns away policies meant for the other: the level rule refuses those that
            // name card types, the card-type rule those that name levels. The level rule also
            // needs a non-zero customer number and level, and the card-type rule refuses cards
            // whose type has the pay discount.
            if (type == kDiscountByLevel) {
                if (!member || member->CustomerId == 0 || member->Level == 0 || t.HasCardTypes() ||
                    (t.HasLevelIds() && !LevelIdsContain(*t.LevelIds, member->Level)) ||
                    (p->PolicyPromotionCustomerOnly && !member->JoinWecomGroup))
                    continue;
            } else if (type == kDiscountByCardType) {
                if (!cardUser || IsEnableCardPayDiscount(cardUser->CardUserCardType) || t.HasLevelIds() ||
                    (t.HasCardTypes() && !CardTypesContain(t.CardTypes, cardUser->CardUserCardType)) ||
                    (p->PolicyPromotionCustomerOnly && (!member || !member->JoinWecomGroup)))
                    continue;
            } else if (!member && !cardUser) {
                // A members-only price needs a member under every discount type.
                continue;
            }
        }
        if (!IsPolicyRunning(t, now))
            continue;
        if (IsSpecialPriceExhausted(*p))
            continue;
        // Limits only members-only policies that are also marked for one use, counted by customer
        // number under the level rule and by card number under the card-type rule. It is asked
        // last, after the item is known to match, so the usage look-up is made only for policies
        // that could price the line.
        auto onceUsed = [&] {
            if (!p->PolicyPromotionCardOnly || !p->PolicyPromotionCardOnce)
                return false;
            if (type == kDiscountByLevel)
                return once.IsMemberOncePromotionUsed("PolicyPromotion", p->PolicyPromotionNo, {}, customerId);
            if (type == kDiscountByCardType)
                return once.IsMemberOncePromotionUsed("PolicyPromotion", p->PolicyPromotionNo, cardText, {});
            return false;
        };
        // A policy for all items or for categories prices by its rate alone and never looks at the
        // details; when it does not fit, the walk moves on to the next policy.
        if (p->PolicyPromotionAll || !p->PolicyPromotionItemCategory.empty()) {
            if (IsItemInPolicyItems(t.ExceptItems, *t.TemplateNos, line.ItemNum, grade) || !prices.DiscountAllowed ||
                (!p->PolicyPromotionAll && !CommaListContains(p->PolicyPromotionItemCategory, item->ItemCategoryCode)) ||
                onceUsed())
                continue;
            double price = prices.Regular * p->PolicyPromotionDiscount;
            if (price - line.OrderDetailPrice > 0.001)
                continue;
            if (price < prices.Minimum)
                price = prices.Minimum;
            ApplySpecial(line, *p, 0, price);
            return true;
        }
        const model::TPolicyPromotionDetailArray *details = p->PeekPolicyPromotionDetailArray();
        for (int d = 0; details && d < details->Count(); ++d) {
            const model::TPolicyPromotionDetail *detail = details->GetItems(d);
            if (!detail || detail->PolicyPromotionDetailCancel || detail->ItemNum != line.ItemNum ||
                detail->ItemGradeNum != grade)
                continue;
            // One use counts for the whole policy, so its remaining details are skipped as well
            // and the next policy is tried.
            if (onceUsed())
                break;
            const bool billLimited = detail->PolicyPromotionDetailBillLimit > 0.0001;
            if (billLimited) {
                const double room = detail->PolicyPromotionDetailBillLimit - others;
                // A bill-limited detail is left out for a line that already carries a promotion or
                // when other lines have used up the limit.
                if (noCardPay || line.OrderDetailPolicyPromotionFlag || room <= 0.0001)
                    continue;
                // With a limit of 5 and 3 units on other lines, the room is 2: a line of 4 keeps 2
                // and has an excess of 2. The amount is cut before ApplySpecial, which
                // recalculates the line with the reduced amount.
                const double keep = std::min(line.OrderDetailAmount, room);
                excess = line.OrderDetailAmount - keep;
                line.OrderDetailAmount = keep;
                CalcLogInfo("1-1-Remind:" + core::FloatToStr(excess));
                CalcLogInfo("1-1-Detail:" + core::FloatToStr(line.OrderDetailAmount));
            }
            // The units a bill limit cut off go back to the line whenever this detail does not
            // price it, so that a later limit splits the whole quantity and none is lost.
            auto giveBackExcess = [&] {
                if (!billLimited || excess <= 0.0001)
                    return;
                line.OrderDetailAmount += excess;
                excess = 0;
                CalcLogInfo("order-2-Remind:" + core::FloatToStr(excess));
                CalcLogInfo("order-2-Detail:" + core::FloatToStr(line.OrderDetailAmount));
            };
            double price;
            // A policy rate comes before the detail's fixed prices. Without one, a member whose
            // level is not -1 gets the lower of the member and special prices if the policy allows
            // it, so 8 and 9 give 8; everyone else gets the special price.
            if (HasRate(p->PolicyPromotionDiscount)) {
                if (!prices.DiscountAllowed) {
                    giveBackExcess();
                    continue;
                }
                price = prices.Regular * p->PolicyPromotionDiscount;
            } else if (detail->PolicyPromotionDetailMemberPrice > 0.001 && p->PolicyPromotionMemberPrice && member &&
                       member->Level != -1) {
                price = std::min(detail->PolicyPromotionDetailMemberPrice, detail->PolicyPromotionDetailSpecialPrice);
            } else {
                price = detail->PolicyPromotionDetailSpecialPrice;
            }
            if (price < prices.Minimum)
                price = prices.Minimum;
            // An equal price is accepted as well, so a line already at 9.00 still takes the
            // policy's marks for a special price of 9.00. A dearer one gives the cut units back
            // and lets the next detail try.
            if (price - line.OrderDetailPrice <= 0.001) {
                ApplySpecial(line, *p, detail->PolicyPromotionDetailNum, price);
                CalcLogInfo("order-3-Remind:" + core::FloatToStr(excess));
                CalcLogInfo("order-3-Detail:" + core::FloatToStr(line.OrderDetailAmount));
                return true;
            }
            giveBackExcess();
        }
    }
    return false;
}

void ApplyMemberPricesAtIdentification(model::TPosOrder &order,
                                       const params::TCustomerDTO *member,
                                       const model::TCardUser *cardUser)
{
    if (!order.CancleNoPolcy) {
        // The count is fixed before the loop, so lines added for excess units are not offered a
        // special price again. The second pass reads the count live and does give them the member
        // price.
        const int count = LineCount(order);
        for (int i = 0; i < count; ++i) {
            model::TPosOrderDetail *line = LineAt(order, i);
            if (!line || line->OrderDetailFixedMoney || !LineTakesMemberPrices(*line) ||
                !HasState(*line, linestate::kSale) || IsCouponLine(*line) || !FindLineItem(*line))
                continue;
            // Copied before the call, which may change the line's amount, price and marks: the
            // excess units must go on at the former price. A line of 4 at 10.00 with room for 2
            // becomes 2 at the special price and 2 at 10.00.
            auto copy = CloneLine(*line);
            double excess = 0;
            ApplyMemberSpecialPrice(order, member, cardUser, *line, excess);
            if (excess > 0.001) {
                // The added line must not carry the number of the line it was copied from.
                copy->OrderDetailNum = 0;
                copy->OrderDetailAmount = excess;
                RecalcPosOrderDetail(*copy, true);
                order.GetPosOrderDetailArray()->Add(std::move(copy));
            }
        }
    }
    // Member prices are withheld when the order says so itself, or when the rule for its card type
    // and customer level applies and coupons worth more than 0.01 are on it.
    const bool couponsCancel = order.UsedTicketNoDiscount ||
                               (IsUsedTicketNoDiscount(order.OrderCardType, order.CustomerLevel) &&
                                order.OrderCouponTotalMoney > 0.01);
    if (!couponsCancel) {
        for (int i = 0; i < LineCount(order); ++i) {
            model::TPosOrderDetail *line = LineAt(order, i);
            if (!line || !LineTakesMemberPrices(*line) || line->OrderDetailFixedMoney)
                continue;
            const auto item = FindLineItem(*line);
            if (!item)
                continue;
            // Stored even when it is not the cheaper price, so the line shows its member price
            // either way.
            line->OrderDetailMemberPrice = CalcMemberUserPrice(*item, line->ItemGradeNum, member, cardUser);
            // On a tie the special price of the first pass stays, with its promotion marks.
            if (line->OrderDetailPrice - line->OrderDetailMemberPrice > 0.001) {
                line->OrderDetailPrice = line->OrderDetailMemberPrice;
                ClearPromotion(*line, false);
                // ClearPromotion leaves the detail number alone, so it is reset here, or the line
                // would still point to a policy detail that no longer prices it.
                line->OrderDetailPolicyDetailNum = 0;
                RecalcPosOrderDetail(*line, true);
            }
        }
    }
    // The totals follow the special prices of the first pass in either case.
    RecalcPosOrder(order, true, 0);
}

// A single pass in which the member and special prices compete directly; lines are never split.
// Fixed-money lines are not excluded here, while coupon lines are.
void RepriceOrderForMember(model::TPosOrder &order,
                           const model::TCardUser *cardUser,
                           const params::TCustomerDTO *member)
{
    if (!order.UsedTicketNoDiscount) {
        const std::string type = ConsumeDiscountType();
        const bool withSpecial = !order.CancleNoPolcy;
        // Shared by all lines of the order, which holds because the card user is the same
        // throughout.
        TMemberLookups lookups;
        for (int i = 0; i < LineCount(order); ++i) {
            model::TPosOrderDetail *line = LineAt(order, i);
            if (!line || !LineTakesMemberPrices(*line) || IsCouponLine(*line))
                continue;
            if (!order.OrderOriPayment.empty() && HasState(*line, linestate::kReturn))
                continue;
            const auto item = FindLineItem(*line);
            if (!item)
                continue;
            const std::int64_t grade = line->ItemGradeNum;
            const TPrices prices(*item, grade);
            double price = UnboundedMemberUserPrice(*item, grade, prices, member, cardUser, type);
            std::string policyNo;
            double special = 0;
            if (withSpecial) {
                special = MemberSpecialPrice(*item, grade, member, cardUser, type, policyNo, lookups);
                price = std::min(price, special);
            }
            // Bounding comes after the special price has competed, and the mark test below relies
            // on that: a special price of 75 lifted to a minimum of 78 differs by 3 and leaves the
            // line without a policy number.
            price = prices.Bound(price);
            if (price < line->OrderDetailPrice) {
                line->OrderDetailPrice = price;
                ClearPromotion(*line, true);
                if (withSpecial && !policyNo.empty() && std::fabs(special - price) <= 0.001) {
                    line->OrderDetailPolicyPromotionFlag = true;
                    line->OrderDetailPolicyFid = policyNo;
                }
            }
            // Runs for lines whose price did not change too, so the totals below rest on freshly
            // calculated lines.
            RecalcPosOrderDetail(*line, true);
        }
    }
    RecalcPosOrder(order, true, 0);
}

// Answers for the person the discount type looks at: a card user alone does not count under the
// level rule, nor a member alone under the card-type rule. An empty or unknown type gives false.
bool HasMemberForDiscount(bool cardUserPresent, const params::TCustomerDTO *member)
{
    const std::string type = ConsumeDiscountType();
    if (type == kDiscountByLevel)
        return member != nullptr;
    if (type == kDiscountByCardType)
        return cardUserPresent;
    return false;
}

// With rate 0.3, payment 200 and a manager's discount of 20 the ceiling is 54; after 10 of present
// money already paid 44 is left, and a card holding 30 of it can pay 30. The switch being off or a
// rate near 0 gives 0.
double CalcPresentMoneyPayable(const model::TPosOrder &order, const model::TCardUser &cardUser)
{
    const auto sale = params::GetPosSaleParam();
    if (!sale || !sale->EnablePresentMoneyPayRate || std::fabs(sale->PresentMoneyPayRate) < 0.0001)
        return 0;
    double ceiling = order.OrderCardMaxPresentMoney;
    // A maximum set on the order takes precedence; 0 means none is set, and the ceiling then comes
    // from the rate.
    if (ceiling == 0)
        ceiling = sale->PresentMoneyPayRate * (order.OrderPaymentMoney - order.OrderMgrDiscountMoney);
    double paid = 0;
    for (int i = 0; i < PaymentCount(order); ++i) {
        const model::TPayment *payment = order.PeekPaymentArray()->GetItems(i);
        // Only stored-value card payments use up the ceiling, and only with their present money
        // part.
        if (payment && payment->PaymentPayBy == "储值卡")
            paid += payment->PaymentPresentMoney;
    }
    const model::TCardBalance *balance = cardUser.PeekCardBalance();
    const double present = balance ? balance->CardBalancePresentMoney : 0;
    const double payable = core::RoundMoney("四舍五入", "分", std::min(ceiling - paid, present));
    // Also catches a negative result, when the present money already paid exceeds the ceiling.
    return payable < 0.00001 ? 0 : payable;
}

double CalcDepositMoneyPayable(const model::TPosOrder &order, const model::TCardUser &cardUser, double amount)
{
    const auto sale = params::GetPosSaleParam();
    if (!sale || !sale->EnablePresentMoneyPayRate)
        return 0;
    // Present money pays first and the deposit takes the rest. With an amount of 100 and 30
    // payable from present money 70 remain; a balance of 80 that includes 30 present money has a
    // deposit of 50, so the result is 50.
    double a = amount - CalcPresentMoneyPayable(order, cardUser);
    if (a < 0.0001)
        a = 0;
    const model::TCardBalance *balance = cardUser.PeekCardBalance();
    // The card balance includes the present money, which is taken off here so that it is not spent
    // a second time as deposit.
    const double deposit = balance ? balance->CardBalanceMoney - balance->CardBalancePresentMoney : 0;
    const double payable = std::min(a, deposit);
    return payable < 0.00001 ? 0 : payable;
}

} // namespace calc
