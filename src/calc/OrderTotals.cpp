/*
 * Rebuilds an order's totals in one pass over its lines, then works out coupons, payment rounding,
 * change and balance in that order, because each step uses the result of the one before.
 * RecalcPosOrder drives it and calls the two coupon functions, which may also be called alone.
 * Both of these share OrderDetailCouponFlag on the lines as their output mark, so the marks on an
 * order belong to whichever ran last. Coupon scope sets come from the memo in the calculation
 * session.
 */
#include "calc/OrderTotals.h"

#include "calc/CalcSession.h"
#include "calc/CouponScope.h"
#include "calc/LineKinds.h"
#include "calc/OrderUtils.h"
#include "calc/TenantSwitch.h"
#include "calc/Tolerances.h"
#include "core/MoneyRound.h"
#include "params/coupons/TicketParams.h"
#include "params/items/BranchItemAttributes.h"
#include "params/items/ItemLookup.h"
#include "params/items/ItemPrices.h"
#include "params/lines/OrderLines.h"
#include "params/payment/PaymentRules.h"
#include "params/payment/PaymentTypes.h"
#include "params/retail/ParamGetters.h"

#include <vector>

namespace calc {

namespace {

//! A valid coupon line of the order with its parameter and scope sets, resolved once per call.
struct TCouponOfOrder
{
    const model::TPosOrderDetail *Line = nullptr;
    std::shared_ptr<const model::TTicketParam> Param;
    std::shared_ptr<const TCouponScopeSets> Sets;
};

std::vector<TCouponOfOrder> ValidCoupons(const model::TPosOrder &order)
{
    std::vector<TCouponOfOrder> coupons;
    const model::TPosOrderDetailArray *lines = order.PeekPosOrderDetailArray();
    TCouponScopeMemo &memo = CalcSession().CouponScopes();
    for (int i = 0; lines && i < lines->Count(); ++i) {
        const model::TPosOrderDetail &line = *(*lines)[i];
        if (!IsCouponLine(line) || !HasState(line, linestate::kSale))
            continue;
        // A coupon line without a parameter is left out, so it makes no item line applicable.
        if (auto param = FindCouponLineParam(line))
            coupons.push_back({&line, param, memo.SetsOf(param)});
    }
    return coupons;
}

double SumApplicable(model::TPosOrder &order, const std::vector<TCouponOfOrder> &coupons)
{
    double sum = 0;
    model::TPosOrderDetailArray *lines = order.PeekPosOrderDetailArray();
    for (int i = 0; lines && i < lines->Count(); ++i) {
        model::TPosOrderDetail &line = *(*lines)[i];
        if (!IsItemLine(line) || !HasState(line, linestate::kSale))
            continue;
        // Cleared before the item lookup, so a line whose item is not found ends up unmarked
        // instead of keeping an old mark.
        line.OrderDetailCouponFlag = 0;
        const params::TPosItemPtr item = FindLineItem(line);
        if (!item)
            continue;
        for (const TCouponOfOrder &coupon : coupons)
            if (IsLineInCouponScope(*coupon.Param, *coupon.Sets, line, *item)) {
                line.OrderDetailCouponFlag = 1;
                sum += line.OrderDetailPaymentMoney;
                // One matching coupon is enough: a line of 30 covered by two coupons adds 30 to
                // the sum, not 60.
                break;
            }
    }
    return sum;
}

// Rounds a coupon total half up to the fen: 12.346 becomes 12.35.
double RoundTotalHalfUp(double x)
{
    return core::RoundMoney("四舍五入", "分", x);
}

} // namespace

std::shared_ptr<const model::TTicketParam> FindCouponLineParam(const model::TPosOrderDetail &line)
{
    if (params::IsPlatformCouponLine(&line))
        return params::FindTicketParamForDetail(line);
    return params::FindTicketParamByName(line.OrderDetailItem);
}

double SumCouponApplicableMoney(model::TPosOrder &order)
{
    return SumApplicable(order, ValidCoupons(order));
}

double CalcDiscountCouponValue(model::TPosOrder &order, const model::TPosOrderDetail &couponLine)
{
    model::TPosOrderDetailArray *lines = order.PeekPosOrderDetailArray();
    // Wipes the marks of every line first, including those SumCouponApplicableMoney has just set
    // and those the loop below skips. This happens even when the coupon has no parameter and the
    // value is 0.
    for (int i = 0; lines && i < lines->Count(); ++i)
        (*lines)[i]->OrderDetailCouponFlag = 0;
    const auto param = FindCouponLineParam(couponLine);
    if (!param)
        return 0;
    const auto sets = CalcSession().CouponScopes().SetsOf(param);
    // The card-payment-discount tenants let a discount coupon apply to items whose discount
    // flag is off; the store-data-preload tenants round each line's part up to the fen.
    const bool anyItem = IsTenantIn(config::tenantlist::CardPayDiscount);
    const bool ceiling = IsTenantIn(config::tenantlist::StoreDataPreload);
    double value = 0;
    for (int i = 0; lines && i < lines->Count(); ++i) {
        model::TPosOrderDetail &line = *(*lines)[i];
        if (!IsItemLine(line) || !HasState(line, linestate::kSale))
            continue;
        const params::TPosItemPtr item = FindLineItem(line);
        if (!item)
            continue;
        if (!anyItem && !params::IsItemDiscountAllowed(*item, line.ItemGradeNum))
            continue;
        if (!IsLineInCouponScope(*param, *sets, line, *item))
            continue;
        // The rate works on the member price only if the coupon may stack on it, the line has one,
        // and its price was not changed by hand; otherwise on the standard price.
        const double base = param->EnableCardFoldUp && line.OrderDetailMemberPrice > kZeroTolerance
                                    && !line.OrderDetailManualChanged
                                ? line.OrderDetailMemberPrice
                                : line.OrderDetailStdPrice;
        double couponPrice = base * param->TicketDiscountRate;
        // The coupon competes with the line's present price and is not applied on top of it. With
        // a standard price of 100 and a rate of 0.8 the coupon price is 80: a line now at 75 gets
        // nothing and stays unmarked, one at 90 gains 10 per unit.
        if (couponPrice >= line.OrderDetailPrice)
            continue;
        // The item's level price is a floor for the coupon price. With a floor of 85 in place of
        // the 80 above, the line at 90 gains 5 per unit.
        const double minimum = params::GetItemLevelPrice(*item, -1, line.ItemGradeNum);
        if (couponPrice < minimum)
            couponPrice = minimum;
        line.OrderDetailCouponFlag = 1;
        const double part = (line.OrderDetailPrice - couponPrice) * line.OrderDetailAmount;
        // Without the per-line rounding the parts are summed as they are, and RecalcPosOrder
        // rounds the sum once.
        value += ceiling ? core::RoundMoney("舍入", "分", part) : part;
    }
    // A positive TicketValue caps the result: a value of 25 under a cap of 20 becomes 20. A zero
    // TicketValue means there is no cap.
    if (param->TicketValue > kZeroTolerance && value - param->TicketValue > kZeroTolerance)
        value = param->TicketValue;
    return value;
}

// Works in stages that must stay in this order: line sums, coupon money, rounding of the payment,
// payments made, balance, points. The sums are local, so running it again on an unchanged order
// does not add them up twice.
void RecalcPosOrder(model::TPosOrder &order, bool refundRounding, double fixedCouponTotal)
{
    double discount = 0, discountCode = 0, packageDiscount = 0, changedPrice = 0;
    double total = 0, payment = 0, commission = 0, grossProfit = 0, tax = 0, couponSum = 0;
    model::TPosOrderDetail *discountCoupon = nullptr;
    bool itemCoupon = false;

    model::TPosOrderDetailArray *lines = order.PeekPosOrderDetailArray();
    for (int i = 0; lines && i < lines->Count(); ++i) {
        model::TPosOrderDetail &line = *(*lines)[i];
        line.OrderDetailCouponFlag = 0;
        const int code = StateCode(line);
        const bool item = IsItemLine(line);
        // Gross profit of present item lines is taken here because their branch below adds just
        // the discount and moves on.
        if (item && (code & linestate::kPresent))
            grossProfit += line.OrderDetailGrossProfit;
        // A line with none of these four states, such as one that is merely cancelled, adds
        // nothing.
        if (!(code & (linestate::kOrdered | linestate::kSale | linestate::kPresent
                      | linestate::kReturn)))
            continue;
        const bool package = line.CustomizePackageGroupNum != 0 && !line.CustomizePackageNo.empty();
        const bool byCode = line.OrderDetailManualChanged && !line.DiscountCodeBarcode.empty();
        const bool changed = line.OrderDetailDiscountFlag == 9;
        const double d = line.OrderDetailDiscount;
        // Tested before the other states, so a line that carries the return bit is subtracted
        // whatever else it carries. A return line that is not an item line affects the discount
        // sums alone.
        if (code & linestate::kReturn) {
            discount -= d;
            packageDiscount -= package ? d : 0;
            discountCode -= byCode ? d : 0;
            changedPrice -= changed ? d : 0;
            if (item) {
                total -= line.OrderDetailPaymentMoney;
                payment -= line.OrderDetailPaymentMoney;
                grossProfit -= line.OrderDetailGrossProfit;
                commission -= line.OrderDetailCommission;
                tax -= line.OrderDetailTax;
            }
            continue;
        }
        if (code & linestate::kPresent) {
            discount += d;
            continue;
        }
        discount += d;
        packageDiscount += package ? d : 0;
        discountCode += byCode ? d : 0;
        changedPrice += changed ? d : 0;
        if (item) {
            total += line.OrderDetailPaymentMoney;
            payment += line.OrderDetailPaymentMoney;
            commission += line.OrderDetailCommission;
            grossProfit += line.OrderDetailGrossProfit;
            tax += line.OrderDetailTax;
        } else if (IsCouponLine(line)) {
            // Only collected here. It comes off the payment further down, once it has been limited
            // to what the coupons may cover.
            couponSum += line.OrderDetailPaymentMoney;
            if (line.OrderDetailLotNumber == couponkind::kDiscount)
                discountCoupon = &line;
            else if (line.OrderDetailLotNumber == couponkind::kItem
                     || line.OrderDetailLotNumber == couponkind::kThreshold)
                itemCoupon = true;
        } else if (line.OrderDetailType == linetype::kCashBack) {
            // Cash back lowers what is to be paid but leaves the total alone, while goods taken in
            // payment lower both.
            payment -= line.OrderDetailPaymentMoney;
        } else if (line.OrderDetailType == linetype::kGoodsInPayment) {
            total -= line.OrderDetailMoney;
            payment -= line.OrderDetailPaymentMoney;
        }
    }

    const auto setCouponFields = [&order](double value) {
        order.OrderCouponTotalMoney = value;
        order.OrderCouponPaymentMoney = value;
        order.OrderCouponTotalValue = value;
    };
    // Zeroed first, so an order whose coupon lines are gone does not keep its former coupon
    // totals.
    setCouponFields(0);
    if (couponSum > 0) {
        order.OrderCouponTotalValue = couponSum;
        // Coupons cannot take off more than the items they apply to. With coupons of 50 on
        // applicable items of 30, OrderCouponTotalValue stays 50 while the total and payment money
        // become 30.
        const double applicable = SumCouponApplicableMoney(order);
        if (couponSum > applicable)
            couponSum = applicable;
        order.OrderCouponTotalMoney = couponSum;
        order.OrderCouponPaymentMoney = couponSum;
    }
    if (discountCoupon) {
        // The computed value replaces couponSum and is written back to the coupon line, whose
        // earlier money is only a trigger by now. The line sums are already done, so this write
        // does not disturb them.
        couponSum = RoundTotalHalfUp(CalcDiscountCouponValue(order, *discountCoupon));
        discountCoupon->OrderDetailStdPrice = couponSum;
        discountCoupon->OrderDetailPrice = couponSum;
        discountCoupon->OrderDetailMoney = couponSum;
        discountCoupon->OrderDetailPaymentMoney = couponSum;
        setCouponFields(couponSum);
    }
    if (itemCoupon) {
        // Replaces couponSum and the three coupon fields again, so what counts is the last stage
        // that applied.
        couponSum = RoundTotalHalfUp(CalcSession().ItemCouponValue(order, true));
        setCouponFields(couponSum);
    }
    if (couponSum > 0)
        payment -= couponSum;
    // Subtracting a negative amount brings a refund nearer to zero: a payment of -100 with a fixed
    // coupon total of -20 becomes -80.
    if (fixedCouponTotal < kNegativeLimit) {
        payment -= fixedCouponTotal;
        setCouponFields(fixedCouponTotal);
    }
    // The total is the money before coupons; they reduce only the payment.
    order.OrderTotalMoney = total;

    const bool cashRound = params::GetPosSaleParam()->EnableCashRound;
    const bool ownRounding = params::IsTenantOwnCashRounding();
    // These two modes round the full payment before looking at what was paid. Otherwise rounding
    // waits until the paid sum is known.
    if (ownRounding || cashRound) {
        order.OrderPaymentMoney = params::RoundPaymentMoney(cashRound, payment);
        order.OrderRound = params::PaymentRoundingRemainder(cashRound, payment);
    }
    order.OrderCommission = commission;
    order.OrderDiscountMoney = discount;
    order.DiscountCodeDiscount = discountCode;
    order.CustomizePackageDiscount = packageDiscount;
    order.OrderChangePriceDiscount = changedPrice;
    order.OrderGrossProfit = grossProfit;
    order.OrderTaxMoney = tax;
    order.OrderCardChange = 0;

    double paid = 0, cashChange = 0, cashRoundSum = 0;
    if (const model::TPaymentArray *payments = order.PeekPaymentArray())
        for (int i = 0; i < payments->Count(); ++i) {
            const model::TPayment &p = *(*payments)[i];
            paid += p.PaymentMoney;
            // Every payment counts as paid, but change and rounding are taken from cash payments
            // alone.
            if (p.PaymentPayBy == kCash) {
                cashChange += p.PaymentChange;
                cashRoundSum += p.PaymentRound;
            }
        }
    order.OrderChange = cashChange;
    // Captures by reference, so it has to be called again after each change of OrderPaymentMoney;
    // otherwise the balance would keep the former amount.
    const auto setBalance = [&] {
        order.OrderBalance = order.OrderPaymentMoney - paid - order.OrderMgrDiscountMoney;
    };
    setBalance();

    if (cashRound) {
        // The rounding recorded on the cash payments takes the place of the remainder computed
        // above and comes off the rounded payment.
        order.OrderRound = cashRoundSum;
        order.OrderPaymentMoney -= cashRoundSum;
        setBalance();
    } else if (!ownRounding) {
        order.OrderPaymentMoney = payment;
        // Rounds only what is still open, so money already paid is not rounded again. For a
        // payment of 10.06 with 5 paid, r is 5.06; if that rounds to 5, OrderRound is 0.06, the
        // payment money 10 and the balance 5.
        const double r = payment - paid - order.OrderMgrDiscountMoney;
        if (payment > kZeroTolerance)
            order.OrderRound = r < kZeroTolerance ? r : r - params::RoundPaymentMoney(false, r);
        else if (refundRounding)
            order.OrderRound = r <= kZeroTolerance ? r - params::RoundPaymentMoney(false, r) : r;
        order.OrderPaymentMoney -= order.OrderRound;
        setBalance();
    }
    // Stays last because it is given the whole order and should find the finished totals there.
    order.OrderPoint = CalcSession().OrderPoints(order);
}

} // namespace calc
