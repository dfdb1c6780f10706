/*
 * Helpers that read an order's lines and payments, plus the few that build or re-share the
 * component lines of kits. Most walk the line array with the same null guard, so an order without
 * an array behaves like an empty one. Line states are bits: HasState asks for one of them, while
 * comparing StateCode with == demands that state and no other, and the two are not
 * interchangeable. Finders return pointers or indexes into the order itself, which stay good only
 * while its arrays are unchanged. Kit money must be shared again with ReapportionKitDetails after
 * a line's payment money changes.
 */
#include "calc/OrderUtils.h"

#include "calc/CalcSession.h"
#include "calc/LineKinds.h"
#include "calc/TenantSwitch.h"
#include "calc/Tolerances.h"
#include "core/Format.h"
#include "core/Gbk.h"
#include "core/Logging.h"
#include "core/MoneyRound.h"
#include "core/RetailRules.h"
#include "params/coupons/TicketParams.h"
#include "params/items/ItemLookup.h"
#include "params/items/ItemRules.h"
#include "params/lines/OrderLines.h"
#include "params/payment/PaymentTypes.h"
#include "params/retail/ListGetters.h"
#include "params/retail/ParamGetters.h"
#include "params/switches/SaleSwitches.h"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace calc {

namespace {

constexpr std::string_view kStoredValuePayBy = "储值卡";
constexpr std::size_t kItemsTextBytes = 250;

double RoundKitMoneyHalfUp(double x)
{
    return core::RoundMoney("四舍五入", "分", x);
}

//! The component item of a kit line: its own record, else the cached item.
params::TPosItemPtr ComponentItem(const model::TPosOrderKitDetail &kit)
{
    // The pointer made from an empty one owns nothing: it neither copies nor frees the record, so
    // it must not outlive the kit line. A record with ItemNum 0 counts as not there.
    if (const model::TPosItem *own = kit.PeekPosItem(); own && own->ItemNum != 0)
        return params::TPosItemPtr(params::TPosItemPtr(), own);
    return params::FindPosItemByNum(kit.ItemNum);
}

// Derives price and discount from the payment money, amount and standard price, so those must be
// set first. A standard price of 10, amount of 2 and payment of 15 give a price of 7.5 and a
// discount of 5. Payment above the standard money gives a discount of 0, not a negative one.
void SetKitPriceAndDiscount(model::TPosOrderKitDetail &kit)
{
    // With an amount near zero the old price stays, which avoids a division by zero.
    if (std::fabs(kit.OrderKitDetailAmount) > kZeroTolerance)
        kit.OrderKitDetailPrice = kit.OrderKitDetailPaymentMoney / kit.OrderKitDetailAmount;
    const double discount =
        kit.OrderKitDetailStdPrice * kit.OrderKitDetailAmount - kit.OrderKitDetailPaymentMoney;
    kit.OrderKitDetailDiscount = discount < kZeroTolerance ? 0 : discount;
}

// One template serves both FindPayment overloads, so a const order yields a const payment. The
// first payment with that name wins.
template <class Order>
auto *PaymentOf(Order &order, const std::string &payBy)
{
    auto *payments = order.PeekPaymentArray();
    for (int i = 0; payments && i < payments->Count(); ++i)
        if ((*payments)[i]->PaymentPayBy == payBy)
            return (*payments)[i];
    // Both returns must deduce the same pointer type, which a bare nullptr would not give. The
    // operand of decltype is not evaluated, so a null array does no harm here.
    return static_cast<decltype((*payments)[0])>(nullptr);
}

std::vector<std::string> SplitComma(const std::string &text)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = text.find(',', start);
        // At the last part comma is npos, the count becomes very large and substr stops at the end
        // of the text. Empty parts are dropped: "a,,b," gives a and b.
        std::string part = text.substr(start, comma - start);
        if (!part.empty())
            parts.push_back(std::move(part));
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    return parts;
}

} // namespace

double SumPaymentReceive(const model::TPosOrder &order)
{
    double sum = 0;
    const model::TPaymentArray *payments = order.PeekPaymentArray();
    for (int i = 0; payments && i < payments->Count(); ++i)
        sum += (*payments)[i]->PaymentReceive;
    return sum;
}

bool HasCardConsumeWinning(const model::TPosOrder &order)
{
    const model::TPaymentArray *payments = order.PeekPaymentArray();
    for (int i = 0; payments && i < payments->Count(); ++i)
        if (const model::TPayment *p = (*payments)[i];
            p && p->PaymentPayBy == kStoredValuePayBy && p->ConsumeWinningFlag)
            return true;
    return false;
}

// Skips payments whose card balance is practically zero, but a negative balance beyond the
// tolerance still counts.
std::vector<model::TPayment *> GetStoredValueCardPayments(model::TPosOrder &order)
{
    std::vector<model::TPayment *> found;
    model::TPaymentArray *payments = order.PeekPaymentArray();
    for (int i = 0; payments && i < payments->Count(); ++i) {
        model::TPayment *p = (*payments)[i];
        // The pointers returned belong to the order's payment array, so changes through them alter
        // the order.
        if (p->PaymentPayBy == kStoredValuePayBy && std::fabs(p->PaymentBalance) > kMoneyTolerance)
            found.push_back(p);
    }
    return found;
}

model::TPayment *FindPayment(model::TPosOrder &order, const std::string &payBy)
{
    return PaymentOf(order, payBy);
}

const model::TPayment *FindPayment(const model::TPosOrder &order, const std::string &payBy)
{
    return PaymentOf(order, payBy);
}

// The order source is looked up as a sale mode, and its payment type is taken only if the mode
// lists exactly one. A list such as "A,B" leaves the choice open, so the answer is cash, as it is
// for an empty or unknown source.
std::string DefaultTenderOfOrder(const model::TPosOrder &order)
{
    if (!order.OrderSource.empty())
        if (const auto mode = params::FindSaleModeByName(order.OrderSource)) {
            const std::vector<std::string> types = SplitComma(mode->SaleModePay);
            if (types.size() == 1)
                return types.front();
        }
    return std::string(kCash);
}

// The rate is the share still to be paid, not the share taken off: 100 at 0.88 leaves 88 and gives
// 12.
double CalcRateDiscountMoney(const model::TPosOrder &order, double rate)
{
    const auto sale = params::GetPosSaleParam();
    const bool cashRound = sale && sale->EnableCashRound;
    const double due = order.OrderPaymentMoney;
    // The reduced amount is rounded first and the discount is the difference, so the discount
    // absorbs the rounding. A due of 99.90 at 0.9 is 89.91; if that rounds to 89.90, the discount
    // is 10.00.
    return params::RoundMoneyToFen(due - params::RoundPaymentMoney(cashRound, due * rate));
}

// Joins the lines that are not cancelled with commas, whatever their type, so coupon lines appear
// as well.
std::string GetOrderItemsText(const model::TPosOrder &order)
{
    std::string text;
    const model::TPosOrderDetailArray *lines = order.PeekPosOrderDetailArray();
    for (int i = 0; lines && i < lines->Count(); ++i) {
        const model::TPosOrderDetail &line = *(*lines)[i];
        if (HasState(line, linestate::kCancel))
            continue;
        if (!text.empty())
            text += ",";
        // A pure present shows a subtotal of 0 whatever payment money its line holds. One with a
        // further state bit is printed with its payment money.
        if (StateCode(line) == linestate::kPresent)
            text += core::Format(
                "%s(数量%f小计%d)", line.OrderDetailItem, line.OrderDetailAmount, 0);
        else
            text += core::Format("%s(数量%f小计%f)",
                                 line.OrderDetailItem,
                                 line.OrderDetailAmount,
                                 line.OrderDetailPaymentMoney);
    }
    // The limit counts GBK bytes, and a Chinese character takes two of them, so a long order loses
    // its last entries.
    return core::GbkHead(text, kItemsTextBytes, kItemsTextBytes);
}

params::TPosItemPtr FindLineItem(const model::TPosOrderDetail &line)
{
    // The line's own record comes before the cached one, so the answer keeps to the item as the
    // line holds it. The pointer does not own that record and is valid only as long as the line.
    if (const model::TPosItem *own = line.PeekPosItem(); own && own->ItemNum != 0)
        return params::TPosItemPtr(params::TPosItemPtr(), own);
    if (line.ItemNum == 0)
        return nullptr;
    return params::FindPosItemByNum(line.ItemNum);
}

// Decides in BuildKitDetails whether component lines are made at all, and in ReapportionKitDetails
// whether the payment is shared among them.
bool IsKitItem(const model::TPosItem &item)
{
    return item.ItemType == 4 || item.ItemType == 8;
}

// Adds one component line for each usable component of the kit. It appends without clearing the
// list, so it is meant for a line that has none yet; a second call would add the set again. The
// item must be attached to the line, as no lookup by number is tried.
void BuildKitDetails(model::TPosOrderDetail &line)
{
    const model::TPosItem *item = line.PeekPosItem();
    if (!item || !IsKitItem(*item))
        return;
    const model::TPosItemKitArray *components = item->PeekPOSItemKitList();
    if (!components)
        return;
    // Filled by component index in a first pass, because the full weight must be known before the
    // first share. A component whose item is not found adds no weight and gets no line, so its
    // money falls to the others.
    std::vector<params::TPosItemPtr> found(components->Count());
    double weightSum = 0;
    for (int i = 0; i < components->Count(); ++i) {
        found[i] = params::FindPosItemByNum((*components)[i]->KitItemNum);
        if (found[i])
            weightSum += found[i]->ItemRegularPrice * (*components)[i]->PosItemKitAmount;
    }
    model::TPosOrderKitDetailArray &kits = *line.GetPosOrderKitDetailList();
    for (int i = 0; i < components->Count(); ++i) {
        const model::TPosItemKit &component = *(*components)[i];
        // A component with practically no amount gets no line.
        if (component.PosItemKitAmount < kMoneyTolerance || !found[i])
            continue;
        const model::TPosItem &part = *found[i];
        model::TPosOrderKitDetail *kit = kits.Add();
        kit->OrderNo = line.OrderNo;
        kit->OrderDetailNum = line.OrderDetailNum;
        kit->ItemNum = part.ItemNum;
        kit->OrderKitDetailItemName = part.ItemName;
        kit->ItemGradeNum = static_cast<std::int32_t>(params::GetDefaultGradeNum(part));
        kit->SpecNum = CalcSession().GetItemSpecNum(part.ItemNum, kit->ItemGradeNum);
        kit->OrderKitDetailDepartment = part.ItemDepartment;
        kit->OrderKitDetailStdPrice = part.ItemRegularPrice;
        // The component amount is for one kit, so 2 per kit on a line of 3 kits gives 6.
        kit->OrderKitDetailAmount = component.PosItemKitAmount * line.OrderDetailAmount;
        kit->OrderKitDetailMoney = kit->OrderKitDetailStdPrice * kit->OrderKitDetailAmount;
        kit->OrderKitDetailAppendMoney = 0;
        kit->OrderKitDetailTax = 0;
        // Weight is regular price times the amount in one kit. For a line paid 90 with components
        // worth 60 and 40, the shares are 54 and 36. Leaving out the line amount is fine because
        // it would scale every weight alike.
        kit->OrderKitDetailPaymentMoney = RoundKitMoneyHalfUp(ShareAmount(
            line.OrderDetailPaymentMoney, part.ItemRegularPrice * component.PosItemKitAmount,
            weightSum));
        // Needs the amount and payment money set just above.
        SetKitPriceAndDiscount(*kit);
        kit->OrderKitDetailCost = params::GetItemCostPrice(0, part.ItemNum, "", nullptr);
        kit->OrderKitDetailGrossProfit =
            kit->OrderKitDetailPaymentMoney - kit->OrderKitDetailCost * kit->OrderKitDetailAmount;
    }
}

// Shares the line's present payment money over existing component lines; it adds and removes none.
// Lines that are not items, have no component lines or carry no item record are left untouched.
void ReapportionKitDetails(model::TPosOrderDetail &line)
{
    model::TPosOrderKitDetailArray *kits = line.PeekPosOrderKitDetailList();
    if (!IsItemLine(line) || !kits || kits->Count() == 0)
        return;
    const model::TPosItem *item = line.PeekPosItem();
    if (!item)
        return;
    const double payment = line.OrderDetailPaymentMoney;
    if (IsKitItem(*item)) {
        // The weights: the regular price of each component that has a component line, times
        // that line's amount.
        double weightSum = 0;
        if (const model::TPosItemKitArray *components = item->PeekPOSItemKitList())
            for (int c = 0; c < components->Count(); ++c) {
                const int componentNum = (*components)[c]->KitItemNum;
                for (int k = 0; k < kits->Count(); ++k) {
                    const model::TPosOrderKitDetail &kit = *(*kits)[k];
                    if (kit.ItemNum != componentNum)
                        continue;
                    if (const params::TPosItemPtr part = ComponentItem(kit))
                        weightSum += part->ItemRegularPrice * kit.OrderKitDetailAmount;
                    break;
                }
            }
        const int count = kits->Count();
        double given = 0;
        for (int k = 0; k < count; ++k) {
            model::TPosOrderKitDetail &kit = *(*kits)[k];
            // The last component takes what is left, so the shares add up to the payment exactly.
            // Three equal components of a payment of 10 get 3.33, 3.33 and 3.34.
            if (k == count - 1)
                kit.OrderKitDetailPaymentMoney = payment - given;
            else
                kit.OrderKitDetailPaymentMoney = RoundKitMoneyHalfUp(ShareByWeight(
                    count, payment, kit.OrderKitDetailStdPrice * kit.OrderKitDetailAmount,
                    weightSum));
            given += kit.OrderKitDetailPaymentMoney;
            SetKitPriceAndDiscount(kit);
        }
        return;
    }
    if (core::IsGradedItemType(item->ItemType)) {
        const model::TPosItemGrade *grade = params::FindItemGrade(*item, line.ItemGradeNum);
        // Other graded items keep their component lines as they are; only a grade without fixed
        // weight follows the payment.
        if (!grade || !grade->ItemGradeNonFixedWeight)
            return;
        // Here the payment is not divided: each component line carries the full amount, and its
        // price and discount are worked out again from it.
        for (int k = 0; k < kits->Count(); ++k) {
            (*kits)[k]->OrderKitDetailPaymentMoney = payment;
            SetKitPriceAndDiscount(*(*kits)[k]);
        }
    }
}

// Without any weight to share by, the full amount is returned, whereas ShareByWeight splits it
// evenly. Choosing the wrong one would hand the full amount to every part of a kit priced at zero.
double ShareAmount(double amount, double weight, double weightSum)
{
    if (std::fabs(weightSum) <= kMoneyTolerance)
        return amount;
    return amount * weight / weightSum;
}

double ShareByWeight(int count, double amount, double weight, double weightSum)
{
    // With no weight, 9 over 3 parts gives 3 each. A count of 0 returns the amount undivided, so
    // there is no division by zero.
    if (std::fabs(weightSum) <= kMoneyTolerance)
        return count > 0 ? amount / count : amount;
    return amount * weight / weightSum;
}

// Finds the line whose amount can be raised when the same item is sold again, or -1 if a new line
// is needed. A line qualifies only if nothing special has shaped its price, since added units
// would otherwise take over that treatment.
int FindMergeableSaleLine(const model::TPosOrder *order,
                          const model::TPosItem &item,
                          const model::TPosItemGrade *grade)
{
    if (!order)
        return -1;
    const model::TPosOrderDetailArray *lines = order->PeekPosOrderDetailArray();
    if (!lines)
        return -1;
    // Searches from the end, so the latest fitting line is chosen.
    for (int i = lines->Count() - 1; i >= 0; --i) {
        const model::TPosOrderDetail &line = *(*lines)[i];
        // Equality on purpose: a sale line with any further state bit does not qualify.
        if (StateCode(line) != linestate::kSale)
            continue;
        // With a grade, item and grade number must both match; without one, the item number alone
        // decides.
        if (grade ? (line.ItemNum != grade->ItemNum || line.ItemGradeNum != grade->ItemGradeNum)
                  : line.ItemNum != item.ItemNum)
            continue;
        if (line.OrderDetailPolicyPromotionFlag || line.OrderDetailPolicyPromotionQuantityFlag
            || line.OrderDetailPolicyPromotionMoneyFlag || line.OrderDetailPolicyPresentFlag
            || line.OrderDetailPolicyDiscountFlag || line.OrderDetailManualChanged)
            continue;
        // Lines from a label barcode stay separate.
        if (params::IsLabelBarcodeLine(line))
            continue;
        // Package, discount code and policy references also rule a line out, even when none of the
        // flags above is set.
        if (line.OrderDetailPackageBar.empty() && line.DiscountCodeBarcode.empty()
            && line.OrderDetailPolicyFid.empty() && line.OrderDetailPolicyNo.empty()
            && line.OrderDetailDiscountFlag <= 0)
            return i;
    }
    return -1;
}

namespace {

//! The item units of the order's lines that are not cancelled; presents by magnitude when
//! `presentsByMagnitude`.
double ItemUnitsOf(const model::TPosOrder &order, bool presentsByMagnitude)
{
    double units = 0;
    const model::TPosOrderDetailArray *lines = order.PeekPosOrderDetailArray();
    if (!lines)
        return units;
    for (int i = 0; i < lines->Count(); ++i) {
        const model::TPosOrderDetail &line = *(*lines)[i];
        if (!IsItemLine(line) || HasState(line, linestate::kCancel))
            continue;
        const bool present = HasState(line, linestate::kPresent);
        // Only presents lose their sign, and only when asked: a present of -1 then counts as 1.
        // Other lines keep their sign.
        units += presentsByMagnitude && present ? std::fabs(line.OrderDetailAmount) : line.OrderDetailAmount;
    }
    return units;
}

} // namespace

bool IsWholeReturn(const model::TPosOrder &sale, const model::TPosOrder &refund)
{
    // Compares total units, not which items they belong to: a sale of 2 and 1 matches a refund of
    // 3. The small tolerance absorbs floating-point error in weighed amounts. Presents go by
    // magnitude on the refund side alone.
    return std::fabs(ItemUnitsOf(refund, true) - ItemUnitsOf(sale, false)) < 0.0001;
}

bool HasReturnLine(const model::TPosOrder &order)
{
    const model::TPosOrderDetailArray *lines = order.PeekPosOrderDetailArray();
    for (int i = 0; lines && i < lines->Count(); ++i)
        if (StateCode(*(*lines)[i]) == linestate::kReturn)
            return true;
    return false;
}

// Returns a pointer into the order, or null when no line is purely a return.
model::TPosOrderDetail *FindFirstReturnLine(model::TPosOrder &order)
{
    model::TPosOrderDetailArray *lines = order.PeekPosOrderDetailArray();
    for (int i = 0; lines && i < lines->Count(); ++i)
        if (StateCode(*(*lines)[i]) == linestate::kReturn)
            return (*lines)[i];
    return nullptr;
}

// An order without lines gives true, so a caller that needs at least one line must check that
// itself.
bool IsAllLinesCancelledOrReturned(const model::TPosOrder &order)
{
    const model::TPosOrderDetailArray *lines = order.PeekPosOrderDetailArray();
    for (int i = 0; lines && i < lines->Count(); ++i) {
        const int code = StateCode(*(*lines)[i]);
        if (code != linestate::kCancel && code != linestate::kReturn)
            return false;
    }
    return true;
}

bool OrderHasNoSaleLines(const model::TPosOrder &order)
{
    const model::TPosOrderDetailArray *lines = order.PeekPosOrderDetailArray();
    for (int i = 0; lines && i < lines->Count(); ++i) {
        const model::TPosOrderDetail &line = *(*lines)[i];
        // Any line with an item number that is not purely cancelled counts, returns and presents
        // included. Lines without an item number, whatever their type, are ignored, and an empty
        // order gives true.
        if (StateCode(line) != linestate::kCancel && line.ItemNum != 0)
            return false;
    }
    return true;
}

namespace {
// Shared walk behind the coupon questions below. The test runs last and only on coupon lines that
// pass the cancel filter, so the parameter lookups inside it are made no more often than needed,
// and the first hit ends the walk.
template <class Test>
bool AnyCouponLine(const model::TPosOrder &order, bool cancelledToo, Test test)
{
    const model::TPosOrderDetailArray *lines = order.PeekPosOrderDetailArray();
    for (int i = 0; lines && i < lines->Count(); ++i) {
        const model::TPosOrderDetail &line = *(*lines)[i];
        if (IsCouponLine(line) && (cancelledToo || !HasState(line, linestate::kCancel))
            && test(line))
            return true;
    }
    return false;
}

// Picks the parameter by the same rule as FindCouponLineParam. A coupon without a parameter does
// not exclude member prices.
bool ExceptsMemberPrice(const model::TPosOrderDetail &line)
{
    const params::TicketParamPtr param = params::IsPlatformCouponLine(&line)
                                             ? params::FindTicketParamForDetail(line)
                                             : params::FindTicketParamByName(line.OrderDetailItem);
    return param && param->TicketExceptMemberPrice;
}
} // namespace

bool HasCouponLine(const model::TPosOrder &order)
{
    return AnyCouponLine(order, false, [](const model::TPosOrderDetail &) { return true; });
}

bool HasDailyLimitCouponLine(const model::TPosOrder &order)
{
    return AnyCouponLine(order, false, [](const model::TPosOrderDetail &line) {
        const params::TicketParamPtr param = params::FindTicketParamByName(line.OrderDetailItem);
        // Needs a known parameter, a fitting category and a daily limit above zero; a limit of
        // zero means none is set.
        return param && params::IsItemOrShoppingTicketCategory(param->TicketCategory)
               && param->TicketDailyLimit > kMoneyTolerance;
    });
}

// Cancelled coupon lines count here too, which is the sole difference from
// HasActiveMemberPriceExceptCoupon.
bool HasMemberPriceExceptCoupon(const model::TPosOrder &order)
{
    return AnyCouponLine(order, true, ExceptsMemberPrice);
}

bool HasActiveMemberPriceExceptCoupon(const model::TPosOrder &order)
{
    return AnyCouponLine(order, false, ExceptsMemberPrice);
}

bool IsThirdPartyClientOrder(const model::TPosOrder &order)
{
    return !order.ClientFid.empty() && IsTenantIn(config::tenantlist::ThirdPartyPayment);
}

// Adds up the lines again and compares the result with the totals stored on the order. Tenants
// outside the list get true without any check, so true does not prove that the sums agree.
bool IsOrderTotalConsistent(const model::TPosOrder &order)
{
    if (!IsTenantIn(kOrderTotalCheckTenants))
        return true;
    // Applied to payment and discount separately: a difference of 0.4 in both passes, while 0.6 in
    // either one fails.
    constexpr double kAllowed = 0.5;
    double payment = 0;
    double discount = 0;
    const model::TPosOrderDetailArray *lines = order.PeekPosOrderDetailArray();
    for (int i = 0; lines && i < lines->Count(); ++i) {
        const model::TPosOrderDetail &line = *(*lines)[i];
        const bool counted = HasState(line, linestate::kOrdered) || HasState(line, linestate::kSale);
        if (IsItemLine(line)) {
            if (HasState(line, linestate::kReturn))
                payment -= line.OrderDetailPaymentMoney;
            else if (counted)
                payment += line.OrderDetailPaymentMoney;
        }
        // Discounts are summed over lines of every type and include presents, whereas the payment
        // above takes item lines only.
        if (counted || HasState(line, linestate::kPresent))
            discount += line.OrderDetailDiscount;
    }
    return std::fabs(payment - order.OrderTotalMoney) <= kAllowed
           && std::fabs(discount - order.OrderDiscountMoney) <= kAllowed;
}

namespace {

bool IsOnlinePromotionLine(const model::TPosOrderDetail &line)
{
    return line.OrderDetailPolicyPromotionFlag || line.OrderDetailPolicyPromotionQuantityFlag
           || line.OrderDetailPolicyPromotionMoneyFlag || line.OrderDetailPolicyDiscountFlag
           || line.OrderDetailPolicyPresentFlag || !line.OrderDetailPolicyFid.empty();
}

// A line sold below its standard price without a promotion is taken as member priced. Ruling
// promotion lines out keeps the two groups apart, so CalcOnlineUnDiscountMoney can add their sums
// without counting a line twice.
bool IsOnlineMemberPricedLine(const model::TPosOrderDetail &line)
{
    return !IsOnlinePromotionLine(line) && line.OrderDetailStdPrice - line.OrderDetailPrice > kMoneyTolerance;
}

//! The payment money of the sale item lines that pass `test`, and whether every such line did.
template <class Test>
double OnlineLinesMoney(const model::TPosOrder &order, Test test, bool &all)
{
    double money = 0;
    // Stays true when no line is examined, so it means something only together with a positive
    // sum, which is how the callers use it to choose their log text.
    all = true;
    const model::TPosOrderDetailArray *lines = order.PeekPosOrderDetailArray();
    for (int i = 0; lines && i < lines->Count(); ++i) {
        const model::TPosOrderDetail &line = *(*lines)[i];
        if (!IsItemLine(line) || !HasState(line, linestate::kSale) || HasState(line, linestate::kCancel))
            continue;
        if (test(line))
            money += line.OrderDetailPaymentMoney;
        else
            all = false;
    }
    return money;
}

} // namespace

// Works out how much of the open balance an online payment channel must leave out of its own
// discount. Each switch in sharing that is off keeps that kind of money out.
double CalcOnlineUnDiscountMoney(const model::TPosOrder &order, const TOnlineDiscountSharing &sharing)
{
    if (sharing.Card && sharing.Coupon && sharing.Promotion)
        return 0;
    // An overpaid order has a negative balance, which is treated as nothing left to pay.
    const double balance = std::max(0.0, order.OrderBalance);
    if (!sharing.Coupon && HasCouponLine(order)) {
        // a coupon is taken off the whole order: none of it may get the channel's discount
        core::LogInfo(core::Format("单据[%s]券不参与折扣金额[%.2f]", order.OrderNo, balance));
        return balance;
    }
    double money = 0;
    // Sums the member-priced sale lines, since card prices may not be combined with the channel's
    // discount.
    if (!sharing.Card) {
        bool all = false;
        const double part = OnlineLinesMoney(order, IsOnlineMemberPricedLine, all);
        if (part > kMoneyTolerance) {
            core::LogInfo(core::Format(all ? "单据[%s]卡不参与折扣金额[%.2f]" : "单据[%s]部分卡不参与折扣金额[%.2f]",
                                       order.OrderNo, part));
            money += part;
        }
    }
    if (!sharing.Promotion) {
        bool all = false;
        const double part = OnlineLinesMoney(order, IsOnlinePromotionLine, all);
        if (part > kMoneyTolerance) {
            core::LogInfo(core::Format(all ? "单据[%s]促销不参与折扣金额[%.2f]" : "单据[%s]部分促销不参与折扣金额[%.2f]",
                                       order.OrderNo, part));
            money += part;
        }
    }
    // The line sums ignore what has been paid already, so they are capped: lines of 80 on an order
    // with 50 still open give 50.
    return std::min(money, balance);
}

} // namespace calc
