/*
 * Prices lines in place by walking the order and, for each line still open to a quantity price,
 * looking up a range-even policy that covers it. The policy is then applied to the whole order at
 * once, not just to the line that led to it. Which lines may take part, which policy fits and how
 * far the price reaches are decided by separate helpers, so the unit count and the pricing pass
 * share one exclusion test. Applied policy numbers are held in a set for the run and written on
 * the lines themselves, and both stop a second application. Order totals are recalculated once,
 * after the last policy.
 */
#include "calc/promotions/RangeEven.h"

#include "calc/LineKinds.h"
#include "calc/LineMoney.h"
#include "calc/OrderUtils.h"
#include "calc/promotions/Applicability.h"
#include "calc/promotions/MoneyRewards.h"
#include "calc/promotions/PromotionIndexes.h"
#include "calc/promotions/PromotionLines.h"
#include "calc/promotions/QuantityPrices.h"
#include "calc/promotions/SpecialPrices.h"
#include "params/items/ItemLookup.h"
#include "params/lines/OrderLines.h"
#include "params/retail/ListGetters.h"

#include <algorithm>
#include <cmath>

namespace calc {

namespace {

// The separator keeps pairs apart: item 1 with grade 12 gives "1|12", item 11 with grade 2 gives
// "11|2".
std::string RangeItemKey(int itemNum, std::int64_t gradeNum)
{
    return std::to_string(itemNum) + "|" + std::to_string(gradeNum);
}

// Writes only the flags, the policy reference and the price. The line's money is stale afterwards,
// so the caller has to run RecalcPosOrderDetail.
void MarkRangeEven(model::TPosOrderDetail &line, const model::TPolicyPromotionQuantityDetail &d, double price)
{
    line.OrderDetailPolicyPromotionFlag = false;
    line.OrderDetailPolicyPromotionQuantityFlag = true;
    line.OrderDetailPolicyPromotionMoneyFlag = false;
    line.OrderDetailPolicyPresentFlag = false;
    line.OrderDetailPolicyFid = d.PromotionQuantityNo;
    line.OrderDetailPolicyDetailNum = d.PromotionQuantityDetailNum;
    line.OrderDetailPrice = price;
}

} // namespace

// Lines that already carry a promotion, were changed by hand or whose item is not in the cache are
// left out. Return lines are not ruled out here: the unit count subtracts them, and the candidate
// list drops them with its own test.
bool IsLineExcludedFromQuantityPromotion(const model::TPosOrderDetail &line)
{
    const int code = StateCode(line);
    return (code & linestate::kCancel) != 0 || (code & linestate::kPresent) != 0 || HasLinePromotion(line) ||
           !params::CanApplyPolicyToDetail(line) || line.OrderDetailManualChanged ||
           !params::FindCachedPosItemByNum(line.ItemNum);
}

// The policy number counts only together with the quantity flag, so a line that holds the same
// number under another kind of promotion does not match.
bool IsQuantityPromotionInOrder(const model::TPosOrder &order, const model::TPolicyPromotionQuantity &p)
{
    for (int i = 0; i < LineCount(order); ++i) {
        const model::TPosOrderDetail *line = order.PeekPosOrderDetailArray()->GetItems(i);
        if (line && line->OrderDetailPolicyPromotionQuantityFlag && line->OrderDetailPolicyFid == p.PromotionQuantityNo)
            return true;
    }
    return false;
}

std::vector<std::string> GetQuantityPromotionKeys(const model::TPolicyPromotionQuantity &p)
{
    std::vector<std::string> keys;
    const model::TPolicyPromotionQuantityDetailArray *details = p.PeekPromotionQuantityDetailArray();
    for (int i = 0; details && i < details->Count(); ++i)
        if (const auto *d = details->GetItems(i))
            keys.push_back(RangeItemKey(d->ItemNum, d->ItemGradeNum));
    return keys;
}

// Prices are compared exactly, without a tolerance; payment money decides only between equal
// prices.
int CompareLinePriceAsc(const model::TPosOrderDetail &a, const model::TPosOrderDetail &b)
{
    if (a.OrderDetailPrice != b.OrderDetailPrice)
        return a.OrderDetailPrice < b.OrderDetailPrice ? -1 : 1;
    if (a.OrderDetailPaymentMoney != b.OrderDetailPaymentMoney)
        return a.OrderDetailPaymentMoney < b.OrderDetailPaymentMoney ? -1 : 1;
    return 0;
}

std::vector<model::TPosOrderDetail *> GetRangeEvenCandidateLines(model::TPosOrder &order)
{
    std::vector<model::TPosOrderDetail *> lines;
    for (int i = 0; i < LineCount(order); ++i) {
        model::TPosOrderDetail *line = OrderLineAt(order, i);
        if (line && !IsCouponLine(*line) && !IsLineExcludedFromQuantityPromotion(*line) &&
            (StateCode(*line) & linestate::kReturn) == 0)
            lines.push_back(line);
    }
    // The stable sort keeps lines of equal price and payment money in order sequence, so the same
    // order gives the same lines the promotion price each time.
    std::stable_sort(lines.begin(), lines.end(), [](const model::TPosOrderDetail *a, const model::TPosOrderDetail *b) {
        return CompareLinePriceAsc(*a, *b) < 0;
    });
    return lines;
}

// When an item and grade are listed twice, the first row in list order wins.
const model::TPolicyPromotionQuantityDetail *FindQuantityDetailByItem(const model::TPolicyPromotionQuantity &p,
                                                                      int itemNum,
                                                                      std::int64_t gradeNum)
{
    const model::TPolicyPromotionQuantityDetailArray *details = p.PeekPromotionQuantityDetailArray();
    for (int i = 0; details && i < details->Count(); ++i) {
        const auto *d = details->GetItems(i);
        if (d && d->ItemNum == itemNum && d->ItemGradeNum == gradeNum)
            return d;
    }
    return nullptr;
}

namespace {

// Returns the first policy that passes every test. With an index, only the positions it names for
// the line's item and grade are tested; without one, the whole list is. The index must have been
// built from this same list, because it yields positions in it.
const model::TPolicyPromotionQuantity *FindRangeEven(const model::TPosOrder &order,
                                                     const model::TPosOrderDetail &line,
                                                     const std::set<std::string> &used,
                                                     const model::TPolicyPromotionQuantityArray &list,
                                                     const TRangeEvenIndex *index)
{
    const TPolicyNow now = TPolicyNow::Take();
    const TOrderMember member = TOrderMember::Of(order);
    auto passes = [&](const model::TPolicyPromotionQuantity *p) {
        // A policy already in the order is refused even when `used` is empty, so pricing the order
        // again does not give it twice.
        if (!p || p->PromotionQuantityCategory == quantitytype::kDistribution ||
            p->PromotionQuantityType != quantitytype::kRangeEven || used.count(p->PromotionQuantityNo) ||
            !FindQuantityPolicyDetail(*p, line) || IsQuantityPromotionInOrder(order, *p))
            return false;
        const TPolicyTerms terms = TermsOf(*p);
        if (!IsPolicyRunning(terms, now))
            return false;
        // The member and once-per-member tests bind card-only policies alone; others are open to
        // orders without a member.
        return !p->PromotionQuantityCardOnly ||
               (PassesPolicyMemberTest(order, order.OrderCardType, p->PromotionQuantityLevelIds, p->PeekCardTypeArray()) &&
                !IsOncePerMemberUsed(terms, member));
    };
    if (index) {
        for (int i : index->CandidatesFor(line.ItemNum, line.ItemGradeNum))
            if (passes(list.GetItems(i)))
                return list.GetItems(i);
        return nullptr;
    }
    for (int i = 0; i < list.Count(); ++i)
        if (passes(list.GetItems(i)))
            return list.GetItems(i);
    return nullptr;
}

} // namespace

const model::TPolicyPromotionQuantity *FindRangeEvenPromotion(const model::TPosOrder &order,
                                                              const model::TPosOrderDetail &line,
                                                              const std::set<std::string> &used)
{
    const auto list = params::GetQuantityPromotions();
    return list ? FindRangeEven(order, line, used, *list, nullptr) : nullptr;
}

// Counts the net units of the policy's items, then hands out half of them from the cheapest line
// up. Example: 1 unit at 3.00 and 4 units at 5.00 make 5, so half is 2. The first line is taken
// whole and the second is split into 1 promotion unit and 3 at the old price. Order totals are
// left to the caller.
bool ApplyRangeEvenPromotion(model::TPosOrder &order, const model::TPolicyPromotionQuantity &p)
{
    const std::vector<std::string> keys = GetQuantityPromotionKeys(p);
    const std::set<std::string> keySet(keys.begin(), keys.end());
    double total = 0;
    for (int i = 0; i < LineCount(order); ++i) {
        const model::TPosOrderDetail *line = OrderLineAt(order, i);
        if (!line || !IsItemLine(*line) || IsLineExcludedFromQuantityPromotion(*line) ||
            !keySet.count(RangeItemKey(line->ItemNum, line->ItemGradeNum)))
            continue;
        // Returns reduce the count: 3 units sold and 1 returned leave 2, so one unit gets the
        // price.
        total += HasState(*line, linestate::kReturn) ? -line->OrderDetailAmount : line->OrderDetailAmount;
    }
    if (total < 0.0001)
        return false;
    // The 0.001 absorbs rounding in the sum: 3.9999 units still give 2 rather than 1, while 5
    // units give 2.501, cut to 2.
    const double half = std::trunc(total * 0.5 + 0.001);
    if (half < 1)
        return false;
    double taken = 0;
    bool applied = false;
    for (model::TPosOrderDetail *line : GetRangeEvenCandidateLines(order)) {
        const auto *d = FindQuantityDetailByItem(p, line->ItemNum, line->ItemGradeNum);
        double price = 0;
        if (!d || !QuantityDetailPrice(p, d->PromotionQuantityDetailSpecialPrice, *line, price))
            continue;
        // A line already cheaper than the promotion price keeps its own and uses up none of the
        // half, which passes on to the next line. Once the half is used up, the remaining lines
        // fall through here.
        if (price > line->OrderDetailPrice || half - taken < 0.001)
            continue;
        if (line->OrderDetailAmount - (half - taken) > 0.0001) {
            // The copy must be taken before the line is marked, so that the remainder keeps the
            // old price and flags.
            auto copy = CopyOrderLine(*line);
            MarkRangeEven(*line, *d, price);
            line->OrderDetailAmount = half - taken;
            RebuildKitLines(*line);
            RecalcPosOrderDetail(*line, true);
            // The copy still holds the full amount here; with 4 units and 1 left to give, it keeps
            // 3.
            copy->OrderDetailAmount -= half - taken;
            if (copy->OrderDetailAmount > 0.0001) {
                copy->OrderDetailNum = 0;
                RebuildKitLines(*copy);
                RecalcPosOrderDetail(*copy, true);
                order.GetPosOrderDetailArray()->Add(std::move(copy));
            }
            taken = half;
        } else {
            // The line fits into what is left of the half, so it takes the price whole and no
            // remainder line is needed.
            MarkRangeEven(*line, *d, price);
            RecalcPosOrderDetail(*line, true);
            RebuildKitLines(*line);
            taken += line->OrderDetailAmount;
        }
        applied = true;
    }
    return applied;
}

bool ApplyRangeEvenPromotions(model::TPosOrder &order)
{
    if (ArePromotionsClosedByCoupon(order))
        return false;
    const auto list = params::GetQuantityPromotions();
    if (!list || list->Count() == 0)
        return false;
    std::set<std::string> used;
    const std::shared_ptr<const TRangeEvenIndex> index = RangeEvenIndexOf(list);
    bool applied = false;
    // The count is fixed before the loop because a split appends lines; those remainders are not
    // visited as starting points.
    const int count = LineCount(order);
    for (int i = 0; i < count; ++i) {
        const model::TPosOrderDetail *line = OrderLineAt(order, i);
        if (!line || IsLineExcludedFromQuantityPromotion(*line))
            continue;
        const model::TPolicyPromotionQuantity *p = FindRangeEven(order, *line, used, *list, index.get());
        if (p && ApplyRangeEvenPromotion(order, *p)) {
            // Only a policy that changed a line is recorded. One that applied nothing, for example
            // because half came to less than 1, may be tried again from a later line.
            used.insert(p->PromotionQuantityNo);
            applied = true;
        }
    }
    if (applied)
        RecalcOrderAfterPromotion(order);
    return applied;
}

} // namespace calc
