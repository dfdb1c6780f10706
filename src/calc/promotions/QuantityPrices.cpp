/*
 * Gives order lines their over-quantity prices by two routes. ApplyRangeQuantityPrice serves one
 * line: the first policy detail of its item and grade that accepts it sets the price, and outside
 * the even-number type the order's other lines of that item follow. ApplyPolicyQuantity serves the
 * whole order: each running range policy totals the lines in its scope and prices them once its
 * minimum is reached. Range policies pass over lines that already carry a promotion, so the order
 * of the list decides between them. Both routes leave out distribution policies.
 */
#include "calc/promotions/QuantityPrices.h"

#include "calc/LineKinds.h"
#include "calc/LineMoney.h"
#include "calc/OrderTotals.h"
#include "calc/OrderUtils.h"
#include "calc/promotions/Applicability.h"
#include "calc/promotions/PromotionLines.h"
#include "calc/promotions/RangeEven.h"
#include "calc/promotions/SpecialPrices.h"
#include "params/lines/OrderLines.h"
#include "params/retail/ListGetters.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <set>
#include <vector>

namespace calc {

namespace {

using namespace quantitytype;

constexpr int kTimeslotFlag = 7;

// ApplyRangeQuantityPrice leaves these types out. ApplyPolicyQuantity takes kRange itself and
// turns to ApplyRangeEvenPromotions when no such policy applied.
bool IsRangeType(const std::string &type)
{
    return type == kRange || type == kRangeEven || type == kLadderRange;
}

// A manual change refuses the price here only together with a discount code; without one, the
// other two tests decide.
bool RefusesQuantityPrice(const model::TPosOrderDetail &line)
{
    return (line.OrderDetailManualChanged && !line.DiscountCodeBarcode.empty()) ||
           !params::CanApplyPolicyToDetail(line) || line.OrderDetailPolicyFlag == kTimeslotFlag;
}

// A fraction of up to 0.01 above the whole part is tolerated, so 2.005 passes and 2.5 does not.
bool IsWholeNumber(double value)
{
    return std::fabs(value - std::trunc(value)) <= 0.01;
}

//! Whether the line is in the range policy's scope (category list or details) for its total.
bool InRangeScope(const model::TPolicyPromotionQuantity &p, const model::TPosOrderDetail &line)
{
    // A category list takes precedence: when it is set, the policy's details are not consulted.
    // The template numbers are passed empty here but are given in RangeLinePrice, so a line may
    // count towards the total and still take no price.
    if (!p.PromotionQuantityItemCategory.empty()) {
        const auto item = FindLineItem(line);
        return item && CommaListContains(p.PromotionQuantityItemCategory, item->ItemCategoryCode) &&
               !IsItemInPolicyItems(p.PeekExceptItemNums(), {}, line.ItemNum, line.ItemGradeNum);
    }
    return FindQuantityPolicyDetail(p, line) != nullptr;
}

//! The range price of a line in scope; false when the line takes none.
bool RangeLinePrice(const model::TPolicyPromotionQuantity &p, const model::TPosOrderDetail &line, double &price,
                    int &detailNum)
{
    detailNum = 0;
    if (!p.PromotionQuantityItemCategory.empty()) {
        const bool repeats = p.PromotionQuantityAppend && p.PromotionQuantityMinAmount > 0.0001;
        // A policy by category has no detail price to fall back on. It needs a price type of 1 or
        // more and, unless it repeats, a discount between 0 and 1. The detail number stays 0 on
        // this path.
        if (p.PromotionQuantityPriceType < 1 ||
            (!repeats && !(p.PromotionQuantityDiscount > 0 && p.PromotionQuantityDiscount < 1)))
            return false;
        if (IsItemInPolicyItems(p.PeekExceptItemNums(), p.PosItemPolicyTemplateNos, line.ItemNum, line.ItemGradeNum))
            return false;
        const auto item = FindLineItem(line);
        if (!item || !CommaListContains(p.PromotionQuantityItemCategory, item->ItemCategoryCode) ||
            !IsDiscountOpenForItem(*item, line.ItemGradeNum))
            return false;
        price = line.OrderDetailStdPrice * p.PromotionQuantityDiscount;
        // With standard price 20 and discount 0.8 the price is 16. A line already at 15 refuses
        // it, so a range price does not raise what the customer pays per unit.
        return price >= 0.0001 && price <= line.OrderDetailPrice;
    }
    const model::TPolicyPromotionQuantityDetail *d = FindQuantityPolicyDetail(p, line);
    if (!d || !QuantityDetailPrice(p, d->PromotionQuantityDetailSpecialPrice, line, price))
        return false;
    detailNum = d->PromotionQuantityDetailNum;
    return price <= line.OrderDetailPrice;
}

// Works in three steps: total the scope, collect the lines and their prices, then change the
// lines. True means that the minimum was reached, even if no line took a price; the caller then
// leaves out the range even-number prices.
bool ApplyRangePolicy(model::TPosOrder &order, const model::TPolicyPromotionQuantity &p)
{
    const int count = LineCount(order);
    double total = 0;
    for (int i = 0; i < count; ++i) {
        const model::TPosOrderDetail *line = OrderLineAt(order, i);
        if (line && HasState(*line, linestate::kSale) && !HasLinePromotion(*line) && InRangeScope(p, *line))
            total += line->OrderDetailAmount;
    }
    if (total - p.PromotionQuantityMinAmount < 0)
        return false;
    struct TTaken
    {
        model::TPosOrderDetail *Line;
        double Price;
        int DetailNum;
    };
    // All prices are worked out before the first line is changed or split, so the lists hold only
    // lines that were in the order at the start, not the rests appended by SplitOrderLine.
    std::vector<TTaken> scope;
    for (int i = 0; i < count; ++i) {
        model::TPosOrderDetail *line = OrderLineAt(order, i);
        double price = 0;
        int detailNum = 0;
        if (line && line->ItemNum != 0 && HasState(*line, linestate::kSale) && !HasLinePromotion(*line) &&
            RangeLinePrice(p, *line, price, detailNum))
            scope.push_back({line, price, detailNum});
    }
    const bool repeats = p.PromotionQuantityAppend && p.PromotionQuantityMinAmount > 0.0001;
    // A repeating policy prices whole multiples of its minimum: with minimum 3 and total 8, q is
    // 6. Otherwise q is unused and every collected line takes the price for its full amount.
    double q = repeats ? std::trunc(total / p.PromotionQuantityMinAmount) * p.PromotionQuantityMinAmount : 0;
    for (const TTaken &t : scope) {
        if (repeats && q < 0.0001)
            break;
        // Here q ends within this line or exactly at its end. With q 6 and two lines of 4, the
        // first is priced whole and leaves 2; the second keeps 2 at the new price, and its other 2
        // go to an appended line at the old price. On an exact fit nothing is appended.
        if (repeats && q - t.Line->OrderDetailAmount <= 0.0001) {
            SplitOrderLine(order, *t.Line, q);
            q = 0;
        } else if (repeats) {
            q -= t.Line->OrderDetailAmount;
        }
        // The price is set after the split, because the appended rest is a copy of the line and
        // would otherwise carry the promotion too.
        SetQuantityPrice(*t.Line, p.PromotionQuantityNo, t.DetailNum, t.Price);
        RebuildKitLines(*t.Line);
    }
    return true;
}

} // namespace

// A price type below 1 gives the detail's special price, refused when the item is closed to
// discounts. From 1 on, a discount between 0 and 1 is taken off the standard price, and the item
// must be open to discounts. With any other discount the line's current price is returned, so it
// is marked without getting cheaper. A line whose item is not found passes both tests. On false,
// price is not written; comparing it with the line's price is left to the callers.
bool QuantityDetailPrice(const model::TPolicyPromotionQuantity &p,
                         double detailSpecialPrice,
                         const model::TPosOrderDetail &line,
                         double &price)
{
    const auto item = FindLineItem(line);
    if (p.PromotionQuantityPriceType < 1) {
        if (item && IsDiscountClosedForItem(*item, line.ItemGradeNum))
            return false;
        price = detailSpecialPrice;
        return true;
    }
    if (p.PromotionQuantityDiscount > 0 && p.PromotionQuantityDiscount < 1) {
        if (item && !IsDiscountOpenForItem(*item, line.ItemGradeNum))
            return false;
        price = line.OrderDetailStdPrice * p.PromotionQuantityDiscount;
        return true;
    }
    price = line.OrderDetailPrice;
    return true;
}

// A policy or detail that does not fit only moves the search on; the first that fits ends it. On
// true the order has been recalculated, except for the even-number type, which returns earlier and
// leaves that to the caller.
bool ApplyRangeQuantityPrice(model::TPosOrder &order, int cardTypeCode, model::TPosOrderDetail &line)
{
    if (!HasState(line, linestate::kSale) || line.ItemNum == 0 || order.CancleNoPolcy)
        return false;
    const auto policies = params::GetQuantityPromotions();
    if (!policies)
        return false;
    // The item's sums pass over every line of the order, and the clock and the member are read
    // for the policies: each is taken when a policy first needs it, as most items have no
    // policy at all. The line is not changed before they are taken.
    std::optional<TItemSaleAmounts> amounts;
    const auto sums = [&]() -> const TItemSaleAmounts & {
        if (!amounts)
            amounts = SumItemSaleAmounts(order, line.ItemNum, line.ItemGradeNum);
        return *amounts;
    };
    std::optional<TPolicyNow> now;
    std::optional<TOrderMember> member;
    for (int i = 0; i < policies->Count(); ++i) {
        const model::TPolicyPromotionQuantity *p = policies->GetItems(i);
        if (!p || p->PromotionQuantityCategory == kDistribution || IsRangeType(p->PromotionQuantityType))
            continue;
        const bool even = p->PromotionQuantityType == kEven;
        if (even) {
            // The line takes the even-number price only while fewer units are promoted than stand
            // unpromoted beside it. With lines of one unit: at total 2, 0 promoted against 1
            // other, it is taken; at total 3, 1 against 1, it is passed over; at total 4, 1
            // against 2, it is taken again.
            const double others = sums().Total - sums().QuantityPromoted - line.OrderDetailAmount;
            if (!(IsWholeNumber(sums().Total) && sums().QuantityPromoted - others <= -0.001))
                continue;
        }
        if (!now) {
            now = TPolicyNow::Take();
            member = TOrderMember::Of(order);
            // The caller's card type replaces the one read from the order.
            member->CardType = cardTypeCode;
        }
        const TPolicyTerms terms = TermsOf(*p);
        if (!IsPolicyRunning(terms, *now) || !IsOpenToMember(terms, *member))
            continue;
        const model::TPolicyPromotionQuantityDetailArray *details = p->PeekPromotionQuantityDetailArray();
        for (int d = 0; details && d < details->Count(); ++d) {
            const model::TPolicyPromotionQuantityDetail *detail = details->GetItems(d);
            if (!detail || detail->PromotionQuantityDetailCancel || detail->ItemNum != line.ItemNum ||
                detail->ItemGradeNum != line.ItemGradeNum)
                continue;
            const double total = sums().Total;
            // The item's total over the order counts, not this line's amount alone. Even-number
            // policies ignore the detail's minimum.
            if (!even && total < detail->PromotionQuantityDetailMinAmount - 0.0001)
                continue;
            double price = 0;
            if (!QuantityDetailPrice(*p, detail->PromotionQuantityDetailSpecialPrice, line, price) ||
                price > line.OrderDetailPrice || RefusesQuantityPrice(line))
                continue;
            double keep = line.OrderDetailAmount;
            // A limit of 0.0001 or less means none. Units on the item's other lines are taken off
            // the room as well, because the loop below prices those lines too. With limit 5, total
            // 7, this line at 3 and nothing promoted, the others hold 4, so room is 1: this line
            // keeps 1 and 2 units are split off. A line that already has a quantity price is
            // passed over.
            if (detail->PromotionQuantityDetailBillLimit > 0.0001) {
                const double promotedNow = SumItemAmountByPromotion(order, line.ItemNum, line.ItemGradeNum, 2);
                const double othersNow = std::max(0.0, total - line.OrderDetailAmount - promotedNow);
                const double room = detail->PromotionQuantityDetailBillLimit - promotedNow - othersNow;
                if (room <= 0.0001 || line.OrderDetailPolicyPromotionQuantityFlag)
                    continue;
                keep = std::min(line.OrderDetailAmount, room);
            }
            const double excess = line.OrderDetailAmount - keep;
            std::unique_ptr<model::TPosOrderDetail> copy;
            // The copy is made before the line gets its price, so it still has the old one. An
            // even-number line is not split and takes the price for its whole amount.
            if (excess > 0.001 && !even) {
                copy = CopyOrderLine(line);
                copy->OrderDetailNum = 0;
                copy->OrderDetailAmount = excess;
                RebuildKitLines(*copy);
                line.OrderDetailAmount = keep;
            }
            SetQuantityPrice(line, p->PromotionQuantityNo, detail->PromotionQuantityDetailNum, price);
            if (even) {
                line.OrderDetailMemo = kEven;
                return true;
            }
            if (copy)
                RebuildKitLines(line);
            // The item's other lines follow at a price worked out from their own figures. A line
            // already at that price or below is left as it is.
            for (int k = 0; k < LineCount(order); ++k) {
                model::TPosOrderDetail *other = OrderLineAt(order, k);
                double otherPrice = 0;
                if (!other || other == &line || !HasState(*other, linestate::kSale) || other->ItemNum != line.ItemNum ||
                    other->ItemGradeNum != line.ItemGradeNum || RefusesQuantityPrice(*other) ||
                    !QuantityDetailPrice(*p, detail->PromotionQuantityDetailSpecialPrice, *other, otherPrice) ||
                    other->OrderDetailPrice <= otherPrice)
                    continue;
                SetQuantityPrice(*other, p->PromotionQuantityNo, detail->PromotionQuantityDetailNum, otherPrice);
            }
            if (copy) {
                // The rest keeps the line's own price.
                RecalcPosOrderDetail(*copy, true);
                // Added only after the loop over the other lines, which would otherwise give the
                // split-off units the promotion price and break the limit.
                order.GetPosOrderDetailArray()->Add(std::move(copy));
            }
            RecalcOrderAfterPromotion(order);
            return true;
        }
    }
    return false;
}

// The result speaks of range policies only; what ApplyRangeEvenPromotions does is not reported in
// it.
bool ApplyPolicyQuantity(model::TPosOrder &order)
{
    if (ArePromotionsClosedByCoupon(order))
        return false;
    const auto policies = params::GetQuantityPromotions();
    bool applied = false;
    if (policies) {
        // The clock and the member are read once, so all policies are judged at the same moment.
        const TPolicyNow now = TPolicyNow::Take();
        const TOrderMember member = TOrderMember::Of(order);
        std::set<std::string> seen;
        for (int i = 0; i < policies->Count(); ++i) {
            const model::TPolicyPromotionQuantity *p = policies->GetItems(i);
            if (!p || p->PromotionQuantityCategory == kDistribution || p->PromotionQuantityType != kRange)
                continue;
            const TPolicyTerms terms = TermsOf(*p);
            if (!IsPolicyRunning(terms, now) || !IsOpenToMember(terms, member))
                continue;
            // A policy listed twice (a branch admitted twice) is one policy.
            if (!seen.insert(p->PromotionQuantityNo).second)
                continue;
            // The call stands before the "or", since the other way round the policies after the
            // first success would be skipped.
            applied = ApplyRangePolicy(order, *p) || applied;
        }
    }
    // Twice, as after each policy; the next policy reads the lines only, never the totals, so
    // the order is recalculated once the last has been applied.
    if (applied) {
        RecalcOrderAfterPromotion(order);
        RecalcOrderAfterPromotion(order);
    }
    if (!applied)
        ApplyRangeEvenPromotions(order);
    return applied;
}

} // namespace calc
