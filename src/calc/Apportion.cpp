/*
 * Writes the share fields of an order's lines and kit lines in place. The spreads check the
 * SharingEnabled switch first and then work under a guard that can put the old values back. For a
 * sale, the coupon shares are stored first, and CalcRoundToShareDiscount then adds the manager's
 * discount and the rounding on top of them, so that order of steps matters. A refund rescales the
 * shares already on the returned lines, recalculates the order and ends in that same routine.
 * Money is held in doubles, so tests for "nothing" compare with a small tolerance instead of 0.
 */
#include "calc/Apportion.h"

#include "calc/CalcSession.h"
#include "calc/CouponScope.h"
#include "calc/LineKinds.h"
#include "calc/LineMoney.h"
#include "calc/OrderTotals.h"
#include "calc/OrderUtils.h"
#include "calc/Predicates.h"
#include "calc/Tolerances.h"
#include "core/MoneyRound.h"
#include "params/items/BranchItemAttributes.h"
#include "params/items/ItemLookup.h"
#include "params/retail/ParamGetters.h"
#include "params/session/SessionState.h"

#include <cmath>
#include <exception>
#include <memory>
#include <string>

namespace calc {

namespace {

// Rounds to the nearest fen, 0.01 yuan: 3.336 becomes 3.34 and 3.333 becomes 3.33.
double HalfUpFen(double x)
{
    return core::RoundMoney("四舍五入", "分", x);
}

// Drops what is below the fen, so 3.336 becomes 3.33. Positive kit parts cut this way never exceed
// their exact proportion, and the last kit line collects the leftover fen.
double CutFen(double x)
{
    return core::RoundMoney("舍零", "分", x);
}

// While this is off, the spreads answer true and leave the order untouched, so a true answer does
// not prove that shares were written.
bool SharingEnabled()
{
    return params::GetPosSaleParam()->EnableDiscountShare;
}

void LogFailure(const char *routine, const std::exception &e)
{
    params::Session().Log().LogError(std::string(routine) + " Error：" + e.what());
}

//! The share fields of every line and kit line, to put back when a spread fails.
class TShareSnapshot
{
public:
    // Copies the values but keeps only a reference to the order, which must outlive the snapshot.
    // The kit lines of all order lines go into one flat list, in the order they are walked.
    explicit TShareSnapshot(model::TPosOrder &order) : m_order(order)
    {
        m_total = order.TotalCouponSaleShareDiscount;
        for (model::TPosOrderDetail *line : OrderLinesOf(order)) {
            m_lines.push_back({line->OrderDetailShareDiscount, line->CouponSaleShareDiscount,
                               line->ExCardSaleShareDiscount});
            if (const model::TPosOrderKitDetailArray *kits = line->PeekPosOrderKitDetailList())
                for (int k = 0; k < kits->Count(); ++k)
                    m_kits.push_back({(*kits)[k]->OrderKitDetailShareDiscount,
                                      (*kits)[k]->KitCouponSaleShareDiscount,
                                      (*kits)[k]->KitExCardSaleShareDiscount});
        }
    }
    // Matches saved values to lines purely by position. A spread may change fields, but it must
    // not add, remove or reorder lines or kit lines, or values would land on the wrong line.
    void Restore()
    {
        m_order.TotalCouponSaleShareDiscount = m_total;
        std::size_t l = 0;
        std::size_t k = 0;
        for (model::TPosOrderDetail *line : OrderLinesOf(m_order)) {
            const TShares &s = m_lines.at(l++);
            line->OrderDetailShareDiscount = s.Share;
            line->CouponSaleShareDiscount = s.CouponSale;
            line->ExCardSaleShareDiscount = s.ExCard;
            if (model::TPosOrderKitDetailArray *kits = line->PeekPosOrderKitDetailList())
                for (int i = 0; i < kits->Count(); ++i) {
                    // The index k runs on across lines: with two kit lines on the first line, the
                    // second line's kit lines start at index 2.
                    const TShares &ks = m_kits.at(k++);
                    (*kits)[i]->OrderKitDetailShareDiscount = ks.Share;
                    (*kits)[i]->KitCouponSaleShareDiscount = ks.CouponSale;
                    (*kits)[i]->KitExCardSaleShareDiscount = ks.ExCard;
                }
        }
    }

private:
    struct TShares
    {
        double Share;
        double CouponSale;
        double ExCard;
    };
    model::TPosOrder &m_order;
    double m_total = 0;
    std::vector<TShares> m_lines;
    std::vector<TShares> m_kits;
};

//! Runs a spread all or nothing over the share fields.
template <class Body>
bool AllOrNothing(model::TPosOrder &order, const char *routine, Body body)
{
    // Taken outside the try block, so an exception while copying goes to the caller; no share has
    // been changed at that point.
    TShareSnapshot before(order);
    try {
        if (body())
            return true;
        // A false answer comes from a nested CalcRoundToShareDiscount, which has already undone
        // its own part and logged the reason. The steps made before it are undone here.
        before.Restore();
        return false;
    } catch (const std::exception &e) {
        before.Restore();
        LogFailure(routine, e);
        return false;
    }
}

using KitField = double model::TPosOrderKitDetail::*;

//! Spreads `share` of a line over its kit lines by their payment money: every kit line but
//! the last its rounded part, never more than what is left of the share, and the last the
//! rest. Nothing when the line has no kit lines or no payment money.
template <class Round>
void SpreadOverKits(model::TPosOrderDetail &line, double share, KitField field, Round round)
{
    model::TPosOrderKitDetailArray *kits = line.PeekPosOrderKitDetailList();
    const double payment = line.OrderDetailPaymentMoney;
    // Avoids a division by almost nothing. The kit field is left as it was, not set to 0, so a
    // caller that needs zeros has to call ClearKits first.
    if (!kits || kits->Count() == 0 || std::fabs(payment) < kZeroTolerance)
        return;
    double given = 0;
    // With a single kit line the loop below does not run and that line gets the whole share.
    const int last = kits->Count() - 1;
    for (int k = 0; k < last; ++k) {
        // A share of 10.00 over three kit lines of equal money gives 3.33, 3.33 and, as the rest,
        // 3.34. Rounding half up, 0.03 over five equal kit lines gives 0.01 three times; the
        // fourth is then cut to nothing and the last has no rest to take.
        double part = round((*kits)[k]->OrderKitDetailPaymentMoney / payment * share);
        // Rounding up must not give the earlier kit lines more than the share.
        if (share >= 0 ? given + part > share : given + part < share)
            part = share - given;
        (*kits)[k]->*field = part;
        given += part;
    }
    (*kits)[last]->*field = share - given;
}

void ClearKits(model::TPosOrderDetail &line, KitField field)
{
    if (model::TPosOrderKitDetailArray *kits = line.PeekPosOrderKitDetailList())
        for (int k = 0; k < kits->Count(); ++k)
            (*kits)[k]->*field = 0;
}

//! The share of each line of a proportional spread of `amount` by the lines' payment money;
//! the last takes the rest. With no payment money to go by, the last takes everything.
std::vector<double> ProportionalShares(const TLineList &lines, double amount)
{
    // The result has one entry per line, so callers can index both lists together. Lines that are
    // not reached below keep their 0.
    std::vector<double> shares(lines.size(), 0);
    if (lines.empty())
        return shares;
    const double base = SumDetailPaymentMoney(lines);
    if (std::fabs(base) < kZeroTolerance) {
        params::Session().Log().LogWarn("分摊基数为0，全部金额分摊到最后一行");
        shares.back() = HalfUpFen(amount);
        return shares;
    }
    double given = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // The last line gets the difference instead of its own proportion: 10.00 over three equal
        // lines is 3.33, 3.33 and 10.00 - 6.66 = 3.34. Rounding again removes the tail that
        // subtracting doubles can leave.
        if (i + 1 == lines.size()) {
            shares[i] = HalfUpFen(amount - given);
            break;
        }
        const double h = HalfUpFen(lines[i]->OrderDetailPaymentMoney / base * amount);
        // A positive amount can be used up before the last line. With 0.03 over five equal lines,
        // the third finds a rest of 0.01 and a part of 0.01, takes the rest, and `given` is set to
        // the full amount so that the lines after it get 0.
        if ((amount - given) - h < kZeroTolerance) {
            shares[i] = HalfUpFen(amount - given);
            given = amount;
        } else {
            shares[i] = h;
            given += h;
        }
    }
    return shares;
}

} // namespace

// The list holds pointers to the order's own lines, not copies, so writing through it changes the
// order. An order without a line array gives an empty list.
TLineList OrderLinesOf(model::TPosOrder &order)
{
    TLineList lines;
    if (model::TPosOrderDetailArray *all = order.PeekPosOrderDetailArray()) {
        lines.reserve(all->Count());
        for (int i = 0; i < all->Count(); ++i)
            lines.push_back((*all)[i]);
    }
    return lines;
}

double SumDetailPaymentMoney(const TLineList &lines)
{
    double sum = 0;
    for (const model::TPosOrderDetail *line : lines)
        sum += line->OrderDetailPaymentMoney;
    return sum;
}

double SumDetailAmount(const TLineList &lines)
{
    double sum = 0;
    for (const model::TPosOrderDetail *line : lines)
        sum += line->OrderDetailAmount;
    return sum;
}

double SumCouponSaleShareDiscount(const TLineList &lines)
{
    double sum = 0;
    for (const model::TPosOrderDetail *line : lines)
        if (IsItemLine(*line))
            sum += line->CouponSaleShareDiscount;
    return sum;
}

double SumCouponSaleValue(const TLineList &lines)
{
    double sum = 0;
    for (const model::TPosOrderDetail *line : lines) {
        if (!IsCouponLine(*line))
            continue;
        // A coupon sold at 50.00 with an amount of 2 adds 100.00, and the same on a return line
        // takes 100.00 off. A coupon line in neither state counts for nothing.
        const double value = line->OrderDetailOnlinePrice * line->OrderDetailAmount;
        if (HasState(*line, linestate::kSale))
            sum += value;
        else if (HasState(*line, linestate::kReturn))
            sum -= value;
    }
    return sum;
}

// Tells lines apart only while their coupon numbers are unique, which GetCouponShareDetails
// arranges before it calls this. With duplicates the first match wins.
int FindDetailByCouponNum(const TLineList &lines, const model::TPosOrderDetail &line)
{
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (lines[i]->OrderDetailCouponNum == line.OrderDetailCouponNum)
            return static_cast<int>(i);
    return -1;
}

// Tries each sold coupon against the sold item lines and keeps a line at the first coupon that
// fits it. The list therefore follows the coupons first and the line positions second, which
// decides which line comes last and takes the rest of a spread.
TLineList GetCouponShareDetails(model::TPosOrder &order)
{
    const TLineList lines = OrderLinesOf(order);
    // Unique numbers by position replace whatever was stored, so that the search in `result` below
    // can recognise a line already picked for an earlier coupon.
    for (std::size_t i = 0; i < lines.size(); ++i)
        lines[i]->OrderDetailCouponNum = static_cast<int>(i) + 1;
    TLineList result;
    TCouponScopeMemo &memo = CalcSession().CouponScopes();
    for (const model::TPosOrderDetail *coupon : lines) {
        if (!IsCouponLine(*coupon) || !HasState(*coupon, linestate::kSale))
            continue;
        const auto param = FindCouponLineParam(*coupon);
        if (!param)
            continue;
        const auto sets = memo.SetsOf(param);
        const bool discountCoupon = coupon->OrderDetailLotNumber == couponkind::kDiscount;
        for (model::TPosOrderDetail *line : lines) {
            if (!IsItemLine(*line) || !HasState(*line, linestate::kSale)
                || std::fabs(line->OrderDetailPaymentMoney) < kZeroTolerance)
                continue;
            const params::TPosItemPtr item = FindLineItem(*line);
            if (!item)
                continue;
            // A discount coupon skips a line that is already at or below the price the coupon
            // would give. With a standard price of 10.00 and a rate of 0.8, a line sold at 8.00 is
            // skipped and one at 9.00 stays.
            if (discountCoupon
                && (!params::IsItemDiscountAllowed(*item, line->ItemGradeNum)
                    || line->OrderDetailStdPrice * param->TicketDiscountRate
                           >= line->OrderDetailPrice))
                continue;
            if (IsLineInCouponScope(*param, *sets, *line, *item)
                && FindDetailByCouponNum(result, *line) < 0)
                result.push_back(line);
        }
    }
    // Only the picked lines are renumbered. The others keep their position number, so from here on
    // two lines of the order can carry the same number.
    for (std::size_t i = 0; i < result.size(); ++i)
        result[i]->OrderDetailCouponNum = static_cast<int>(i) + 1;
    return result;
}

bool RecalcOrderShareDiscount(model::TPosOrder &order, bool saleTotalOnly)
{
    if (!SharingEnabled())
        return true;
    if (saleTotalOnly) {
        order.TotalCouponSaleShareDiscount = SumCouponSaleShareDiscount(OrderLinesOf(order));
        return true;
    }
    return AllOrNothing(order, "RecalcOrderShareDiscount", [&] {
        const TLineList all = OrderLinesOf(order);
        // Clearing comes first because lines outside the coupons' scope get no new value below,
        // and CalcRoundToShareDiscount adds to whatever share it finds.
        for (model::TPosOrderDetail *line : all) {
            line->OrderDetailShareDiscount = 0;
            line->CouponSaleShareDiscount = 0;
            ClearKits(*line, &model::TPosOrderKitDetail::OrderKitDetailShareDiscount);
            ClearKits(*line, &model::TPosOrderKitDetail::KitCouponSaleShareDiscount);
        }
        if (order.OrderCouponTotalMoney > 0.00001) {
            const double couponMoney = order.OrderCouponTotalMoney;
            const double saleValue = SumCouponSaleValue(all);
            order.TotalCouponSaleShareDiscount = saleValue;
            const TLineList shareLines = GetCouponShareDetails(order);
            // Both spreads use the same lines and weights, so index i means the same line in
            // `shares` and `saleShares`.
            const std::vector<double> shares = ProportionalShares(shareLines, couponMoney);
            const std::vector<double> saleShares = ProportionalShares(shareLines, saleValue);
            for (std::size_t i = 0; i < shareLines.size(); ++i) {
                model::TPosOrderDetail &line = *shareLines[i];
                line.OrderDetailShareDiscount = shares[i];
                line.CouponSaleShareDiscount = saleShares[i];
                SpreadOverKits(line, shares[i],
                               &model::TPosOrderKitDetail::OrderKitDetailShareDiscount, HalfUpFen);
                SpreadOverKits(line, saleShares[i],
                               &model::TPosOrderKitDetail::KitCouponSaleShareDiscount, HalfUpFen);
            }
        }
        // Runs last because the limit on each line counts the coupon share already stored there. A
        // manager's discount of 5.00 and a rounding of -0.02 go in as one amount of 4.98.
        return CalcRoundToShareDiscount(
            order, false, order.OrderMgrDiscountMoney + order.OrderRound);
    });
}

bool CalcRoundToShareDiscount(model::TPosOrder &order, bool refund, double amount)
{
    if (!SharingEnabled() || std::fabs(amount) <= kZeroTolerance)
        return true;
    return AllOrNothing(order, "CalcRoundToShareDiscount", [&] {
        TLineList candidates;
        for (model::TPosOrderDetail *line : OrderLinesOf(order)) {
            if (!IsItemLine(*line))
                continue;
            const bool state = refund ? !HasState(*line, linestate::kCancel)
                                      : HasState(*line, linestate::kSale);
            // A line whose share already equals its payment money, such as 8.00 of 8.00, has
            // nothing left to reduce and is passed over.
            if (state && std::fabs(line->OrderDetailPaymentMoney) >= kZeroTolerance
                && std::fabs(line->OrderDetailPaymentMoney - line->OrderDetailShareDiscount)
                       >= kZeroTolerance)
                candidates.push_back(line);
        }
        // When every line is cancelled or returned, no sale line qualifies. The first return line
        // then becomes the only candidate and, being the last one too, is offered the whole
        // amount.
        if (candidates.empty() && !refund && IsAllLinesCancelledOrReturned(order))
            if (model::TPosOrderDetail *first = FindFirstReturnLine(order))
                candidates.push_back(first);
        // The base is the order's payment money without its sign, not a sum over the candidates.
        // The proportional parts need not add up by themselves, and the last candidate evens out
        // the difference.
        const double base = std::fabs(order.OrderPaymentMoney);
        // Nothing to share by: the whole amount goes to the last candidate.
        const bool toLast = base < kZeroTolerance;
        if (toLast && !candidates.empty())
            params::Session().Log().LogWarn("订单应付金额为0，舍入金额分摊到最后一行");
        double rest = amount;
        for (std::size_t i = 0; i < candidates.size(); ++i) {
            if (std::fabs(rest) < kZeroTolerance)
                break;
            model::TPosOrderDetail &line = *candidates[i];
            if (HasState(line, linestate::kCancel))
                continue;
            const bool last = i + 1 == candidates.size();
            double part = 0;
            if (last)
                part = rest;
            else if (toLast)
                continue;
            else if (amount > 0) {
                // With an amount of 1.00 and a base of 100.00, a line of 60.00 gets 0.60. A
                // negative amount is rounded by its magnitude in the other branch, so -0.05 gives
                // that line -0.03.
                part = HalfUpFen(line.OrderDetailMoney / base * amount);
                if (part - rest > kZeroTolerance)
                    part = rest;
            } else
                part = -HalfUpFen(line.OrderDetailMoney / base * std::fabs(amount));
            // A line never takes more than its money; what it cannot take stays in the rest.
            if (line.OrderDetailShareDiscount + part > line.OrderDetailMoney) {
                // A line of 5.00 with a share of 4.50 that is offered 0.80 takes 0.50, and 0.30
                // stays in `rest` for the lines after it.
                part = line.OrderDetailMoney - line.OrderDetailShareDiscount;
                line.OrderDetailShareDiscount = line.OrderDetailMoney;
            } else
                line.OrderDetailShareDiscount += part;
            rest -= part;
            // Spreads the line's whole share, any coupon part included, and so replaces what an
            // earlier spread wrote to this kit field.
            SpreadOverKits(line, line.OrderDetailShareDiscount,
                           &model::TPosOrderKitDetail::OrderKitDetailShareDiscount, CutFen);
        }
        return true;
    });
}

bool RecalcRefundOrderPart(model::TPosOrder &order)
{
    if (!SharingEnabled())
        return true;
    // The refund changes prices, money and totals too: keep the whole order to put back.
    const std::unique_ptr<model::TROComplexType> before = order.Clone();
    try {
        double refundSum = 0;
        for (model::TPosOrderDetail *line : OrderLinesOf(order)) {
            if (!IsItemLine(*line) || !HasState(*line, linestate::kReturn))
                continue;
            // Only a positive price replaces the stored one, so a line without a client or online
            // price keeps what it has.
            if (line->OrderDetailClientPrice > kZeroTolerance)
                line->OrderDetailStdPrice = line->OrderDetailClientPrice;
            if (line->OrderDetailOnlinePrice > kZeroTolerance)
                line->OrderDetailPrice = line->OrderDetailOnlinePrice;
            const double share = line->OrderDetailShareDiscount;
            const double ori = line->OrderDetailOriAmount;
            // With a share of 10.00 on an original amount of 3, returning 1 leaves 3.33. A share
            // of -10.00 gives -3.33, because the magnitude is rounded and the sign put back.
            double rescaled = 0;
            // Without an original amount there is no ratio, so the share becomes 0; the warning is
            // written only when there was a share to lose.
            if (std::fabs(ori) < kZeroTolerance) {
                if (std::fabs(share) >= kZeroTolerance)
                    params::Session().Log().LogWarn(
                        "退货行原数量为0，分摊金额按0计算：" + line->OrderDetailItem);
            } else if (share >= 0)
                rescaled = HalfUpFen(line->OrderDetailAmount / ori * share);
            else
                rescaled = -HalfUpFen(std::fabs(share) * line->OrderDetailAmount / ori);
            line->OrderDetailShareDiscount = rescaled;
            line->CouponSaleShareDiscount = 0;
            refundSum += rescaled;
            RecalcPosOrderDetail(*line, true);
            if (std::fabs(line->OrderDetailPaymentMoney) >= kZeroTolerance
                && KitLineCount(*line) > 0) {
                // This comes before the spread because SpreadOverKits weighs the kit lines by
                // their payment money.
                ReapportionKitDetails(*line);
                SpreadOverKits(*line, rescaled,
                               &model::TPosOrderKitDetail::OrderKitDetailShareDiscount, HalfUpFen);
                ClearKits(*line, &model::TPosOrderKitDetail::KitCouponSaleShareDiscount);
            }
        }
        // Signs are turned only after all shares are rescaled and summed, so refundSum keeps the
        // earlier sign. Kit lines turn together with their line, so 3.33 becomes -3.33 on both
        // levels.
        for (model::TPosOrderDetail *line : OrderLinesOf(order))
            if (std::fabs(line->OrderDetailShareDiscount) > kZeroTolerance) {
                line->OrderDetailShareDiscount = -line->OrderDetailShareDiscount;
                if (model::TPosOrderKitDetailArray *kits = line->PeekPosOrderKitDetailList())
                    for (int k = 0; k < kits->Count(); ++k)
                        (*kits)[k]->OrderKitDetailShareDiscount =
                            -(*kits)[k]->OrderKitDetailShareDiscount;
            }
        // A refundSum of 3.33 is entered as a manager's discount of -3.33 and raises the payment
        // money by 3.33, before the order is recalculated.
        if (std::fabs(refundSum) > kZeroTolerance) {
            order.OrderMgrDiscountMoney = -refundSum;
            order.OrderPaymentMoney += refundSum;
        }
        RecalcPosOrder(order, true, 0);
        // A balance left by the recalculation is closed here: the payment money is rebuilt from
        // the lines and the rounding takes the difference. A total of 20.00 with 19.80 to pay and
        // no coupon money gives a rounding of 0.20.
        if (std::fabs(order.OrderBalance) > kZeroTolerance) {
            order.OrderPaymentMoney = SumPaymentMoney(order) - refundSum;
            order.OrderRound =
                order.OrderTotalMoney - order.OrderPaymentMoney - order.OrderCouponTotalMoney;
            order.OrderBalance = 0;
        }
        // Uses OrderRound as it stands after the correction above, so it has to come last.
        if (CalcRoundToShareDiscount(order, true, order.OrderRound))
            return true;
    } catch (const std::exception &e) {
        LogFailure("RecalcRefundOrderPart", e);
    }
    // Reached after an exception and after a failed rounding spread alike. That spread restores
    // only share fields, while this puts back the prices, money and totals too.
    order.Assign(before.get());
    return false;
}

bool RecalcExCardSaleShareDiscount(model::TPosOrder &order, double cardPrice)
{
    if (!SharingEnabled())
        return true;
    return AllOrNothing(order, "RecalcExCardSaleShareDiscount", [&] {
        const TLineList lines = OrderLinesOf(order);
        // The weights are amounts, not money: a card price of 100.00 over amounts 1, 1 and 2 gives
        // 25.00, 25.00 and a rest of 50.00.
        const double total = SumDetailAmount(lines);
        const bool toLast = std::fabs(total) < kZeroTolerance;
        double given = 0;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (given > cardPrice)
                break;
            model::TPosOrderDetail &line = *lines[i];
            if (line.OrderDetailType == linetype::kCountCard)
                continue;
            double share = 0;
            if (i + 1 == lines.size())
                share = cardPrice - given;
            else if (!toLast) {
                share = HalfUpFen(line.OrderDetailAmount / total * cardPrice);
                if (share + given > cardPrice)
                    share = cardPrice - given;
            }
            line.ExCardSaleShareDiscount = share;
            given += share;
            // Cleared first because, for a line without payment money, only the last kit line is
            // written below and the others must read 0.
            ClearKits(line, &model::TPosOrderKitDetail::KitExCardSaleShareDiscount);
            if (std::fabs(line.OrderDetailPaymentMoney) >= kMoneyTolerance)
                SpreadOverKits(line, share, &model::TPosOrderKitDetail::KitExCardSaleShareDiscount,
                               CutFen);
            else if (KitLineCount(line) > 0)
                // No payment money to go by: the earlier kit lines get 0, the last the share.
                (*line.PeekPosOrderKitDetailList())[KitLineCount(line) - 1]
                    ->KitExCardSaleShareDiscount = share;
        }
        return true;
    });
}

} // namespace calc
