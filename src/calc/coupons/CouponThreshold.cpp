/*
 * Decides whether a sent coupon is unusable on the order as it stands. The coupon's type name
 * finds its cached parameter, and the parameter's category picks how the lines are scanned. Each
 * scan yields a found flag and a sum, which are held against the type's limit money. The date is
 * looked at only once the lines have passed. The order is only read, so the check can be repeated
 * after any change to it.
 */
#include "calc/coupons/CouponThreshold.h"

#include "calc/CalcSession.h"
#include "calc/CouponScope.h"
#include "calc/LineKinds.h"
#include "calc/OrderUtils.h"
#include "calc/Tolerances.h"
#include "calc/coupons/ItemCoupons.h"
#include "params/coupons/TicketParams.h"
#include "params/session/SessionState.h"

#include <cmath>
#include <string>
#include <string_view>

namespace calc {

namespace {

constexpr std::string_view kVoucherCategory = "购物抵用券";

bool IsPromotedLine(const model::TPosOrderDetail &line)
{
    return line.OrderDetailPolicyPromotionFlag || line.OrderDetailPolicyPromotionQuantityFlag
           || line.OrderDetailPolicyPromotionMoneyFlag || line.OrderDetailPolicyPresentFlag
           || line.OrderDetailPolicyDiscountFlag;
}

//! Found: some line qualifies; Sum: the qualifying money.
struct TQualifying
{
    bool Found = false;
    double Sum = 0;
};

//! The lines of the shopping-voucher scope; a discount coupon takes only lines whose item takes
//! discounts, and only a line priced above its rate of the standard price makes it found.
TQualifying ScopeLines(const model::TPosOrder &order,
                       const TicketParamRef &param,
                       bool discountCoupon)
{
    TQualifying q;
    // Resolved once before the loop, because the same sets serve every line. The parameter must
    // not be null here; the caller has already checked it.
    const auto sets = CalcSession().CouponScopes().SetsOf(param);
    const model::TPosOrderDetailArray *lines = order.PeekPosOrderDetailArray();
    for (int i = 0; lines && i < lines->Count(); ++i) {
        const model::TPosOrderDetail &line = *(*lines)[i];
        if (!IsItemLine(line) || (StateCode(line) & linestate::kSale) == 0)
            continue;
        const params::TPosItemPtr item = FindLineItem(line);
        if (!item || (discountCoupon && !item->ItemDiscounted))
            continue;
        if (!IsLineInCouponItemRules(*param, *sets, line, *item))
            continue;
        // Found is set before the two exclusions below, so a line left out of the sum can still
        // make the scope found. For a discount coupon with rate 0.8, a line at 90 against a
        // standard price of 100 counts as found (90 > 80), while one at 75 does not.
        if (!discountCoupon
            || line.OrderDetailPrice > line.OrderDetailStdPrice * param->TicketDiscountRate)
            q.Found = true;
        if (param->MoneyExceptPromotionItems && IsPromotedLine(line))
            continue;
        if (!param->ManualChangedIncludeMinMoney && line.OrderDetailManualChanged)
            continue;
        q.Sum += line.OrderDetailPaymentMoney;
    }
    return q;
}

//! The lines of an item coupon's item scope, without the promotion exclusions.
TQualifying ItemScopeLines(const model::TPosOrder &order, const TicketParamRef &param)
{
    TQualifying q;
    const model::TPosOrderDetailArray *lines = order.PeekPosOrderDetailArray();
    for (int i = 0; lines && i < lines->Count(); ++i) {
        const model::TPosOrderDetail &line = *(*lines)[i];
        if (!IsItemLine(line) || (StateCode(line) & linestate::kSale) == 0)
            continue;
        if (!IsLineInCouponItemScope(line, param, false))
            continue;
        q.Found = true;
        q.Sum += line.OrderDetailPaymentMoney;
    }
    return q;
}

// Found is tested on its own because a limit of 0 would otherwise be met by an order without one
// matching line.
bool Unmet(const TQualifying &q, double limit)
{
    return !q.Found || q.Sum - limit < kNegativeLimit;
}

} // namespace

bool IsCouponThresholdUnmet(const model::TPosOrder &order, const model::TTicketSendDetail &coupon)
{
    const TicketParamRef param = params::FindTicketParamByName(coupon.TicketSendDetailType);
    if (!param)
        return true;
    const std::string &category = param->TicketCategory;
    bool unmet;
    if (category == kVoucherCategory) {
        unmet = Unmet(ScopeLines(order, param, false), param->TicketLimitMoney);
    } else if (category == couponkind::kItem) {
        unmet = Unmet(ItemScopeLines(order, param), param->TicketLimitMoney);
    } else if (category == couponkind::kThreshold) {
        // The text is required by the call but dropped here, as this check only answers yes or no.
        // Passing the threshold is not enough: the item scope must also hold money to deduct from.
        std::string message;
        if (!CheckCouponThreshold(param, order, message)) {
            unmet = true;
        } else {
            const TQualifying q = ItemScopeLines(order, param);
            unmet = !q.Found || q.Sum < kMoneyTolerance;
        }
    } else if (category == couponkind::kDiscount) {
        unmet = Unmet(ScopeLines(order, param, true), param->TicketLimitMoney);
    } else {
        unmet = true;
    }
    if (unmet)
        return true;
    // The whole part of the value is the day, so a coupon starting at 14:00 today is usable from
    // midnight on. A start of 0 or less sets no date limit.
    const double start = coupon.TicketSendDetailValidStart.Value();
    return start > 0 && params::Session().Now() < core::TDateTime(std::floor(start));
}

} // namespace calc
