/*
 * Splits an order's coupon deduction and payable money over its coupon lines. The totals are read
 * from the order first, then one pass fills the lines in their given order. The last line is
 * computed by subtraction, so rounding differences land there.
 */
#include "calc/coupons/CouponShares.h"

#include "calc/coupons/CouponRules.h"
#include "core/Format.h"
#include "core/Logging.h"
#include "core/MoneyRound.h"

#include <algorithm>
#include <cmath>

namespace calc::coupons {

namespace {

double Fen(double value)
{
    return core::RoundMoney("四舍五入", "分", value);
}

} // namespace

void ShareCouponMoney(const model::TPosOrder &order, const std::vector<model::TPosOrderDetail *> &lines)
{
    if (lines.empty())
        return;
    // The 1e-9 keeps a sum such as 2.9999999999 from being cut to 2 coupons instead of 3.
    const double amount = std::trunc(SumOrderCouponAmount(order) + 1e-9);
    const double pay = order.OrderPaymentMoney - order.OrderMgrDiscountMoney;
    const double raw = pay + order.OrderCouponTotalMoney;
    double couponLeft = order.OrderCouponTotalMoney;
    const bool whole = amount >= 1;
    if (!whole)
        core::LogWarn(core::Format("单据[%s]消费券数量[%f]不足1张，应付金额全部分摊到第一张券", order.OrderNo,
                                   SumOrderCouponAmount(order)));
    const double perPay = whole ? Fen(pay / amount) : 0;
    const double perRaw = whole ? Fen(raw / amount) : 0;
    double paySoFar = 0;
    double rawSoFar = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        model::TPosOrderDetail &line = *lines[i];
        // Tested first, so a single line takes everything. A payable 100.00 over three one-coupon
        // lines gives 33.33, 33.33 and 33.34.
        if (i + 1 == lines.size()) {
            line.ActualValue = couponLeft;
            line.RelateOrderRawMoney = Fen(raw - rawSoFar);
            line.RelateOrderMoney = Fen(pay - paySoFar);
            break;
        }
        // With 25 left, a line paying 20 takes 20 and leaves 5; a line paying 30 takes only the
        // 25.
        line.ActualValue =
            couponLeft - line.OrderDetailPaymentMoney <= 0.001 ? couponLeft : line.OrderDetailPaymentMoney;
        couponLeft -= line.ActualValue;
        // Without a whole coupon the first line takes everything, the later ones nothing.
        line.RelateOrderRawMoney = whole ? perRaw : (i == 0 ? raw : 0);
        line.RelateOrderMoney = whole ? perPay : (i == 0 ? pay : 0);
        rawSoFar += line.RelateOrderRawMoney;
        paySoFar += line.RelateOrderMoney;
    }
}

} // namespace calc::coupons
