/*
 * Forms the money figures of an order line from its price, amount, append money and standard
 * price. Both RecalcPosOrderDetail overloads skip lines that are left whole and hand the rest to
 * RecalcLine; they differ only in whether the rounding settings are read for each line or kept in
 * a TLineMoneyRules. The steps build on each other: payment money comes before discount, profit
 * and tax, and the kit lines are shared out last. SumOrderStdMoney stands apart and only reads the
 * order.
 */
#include "calc/LineMoney.h"
#include "calc/LineMoneyRules.h"

#include "calc/LineKinds.h"
#include "calc/OrderUtils.h"
#include "calc/Predicates.h"
#include "calc/TenantSwitch.h"
#include "calc/Tolerances.h"
#include "core/MoneyRound.h"
#include "params/retail/ParamGetters.h"
#include "params/switches/SaleSwitches.h"

#include <cmath>
#include <string_view>

namespace calc {

namespace {

constexpr std::string_view kHalfUp = "四舍五入";
constexpr std::string_view kCut = "舍零";
constexpr std::string_view kFen = "分";
constexpr std::string_view kJiao = "角";
constexpr std::string_view kCountCardMemo = "次卡兑换商品";
constexpr std::string_view kJointOperation = "联营";

// Binds a mode and a unit so that the formulas can be written once as r(x). It holds views, so the
// texts must outlive it, as the constants above do.
struct TRounding
{
    std::string_view Mode;
    std::string_view Unit;
    double operator()(double x) const { return core::RoundMoney(Mode, Unit, x); }
};

} // namespace

namespace {

// The memo text may stand anywhere in the line's memo, so a memo with more words around it also
// keeps the line from being recalculated.
bool IsLeftWhole(const model::TPosOrderDetail &line)
{
    return line.OrderDetailNotNeedCalc || line.OrderDetailMemo.find(kCountCardMemo) != std::string::npos;
}

bool IsCutToFen()
{
    return IsTenantIn(config::tenantlist::RoundDownToFen) || params::GetPosSaleParam()->ItemRoundToFen;
}

//! The line's money by the rounding settings; `weighedRound` is asked only for a weighed item.
template <typename WeighedRound>
void RecalcLine(model::TPosOrderDetail &line, bool recalcMoney, bool cut, WeighedRound weighedRound)
{
    // A line whose item record was never set gets an empty one: no joint operation, no tax.
    const model::TPosItem *item = line.ItemNum != 0 ? line.GetPosItem() : nullptr;

    const TRounding lineRounding{cut ? kCut : kHalfUp, kFen};
    // Cleared first because a line without an item skips the tax step below and would otherwise
    // keep an old tax.
    line.OrderDetailTax = 0;

    // The order of the tests matters: weighedRound may read settings and is asked only once the
    // item is known to be weighed.
    const bool weighedRule = item && IsWeightItem(*item) && weighedRound();
    const TRounding weighed{kHalfUp, kJiao};
    const double price = line.OrderDetailPrice;
    const double amount = line.OrderDetailAmount;
    const bool negative = price * amount <= kNegativeLimit;

    if (recalcMoney) {
        const TRounding &r = weighedRule ? weighed : lineRounding;
        if (!negative) {
            // Price 9.99 times amount 0.456 is 4.55544: 4.56 rounded half up to the fen, 4.55 when
            // cut, 4.6 by the weighed rule.
            line.OrderDetailMoney = r(price * amount);
            // Rounding a rounded amount again gives it back: without an append the payment
            // money is the money.
            line.OrderDetailPaymentMoney = line.OrderDetailAppendMoney == 0
                                               ? line.OrderDetailMoney
                                               : r(line.OrderDetailMoney + line.OrderDetailAppendMoney);
            // The append money lowers the discount: standard price 12, price 10, amount 2 and
            // append 1 give money 20, payment money 21 and discount 24 - 21 = 3.
            line.OrderDetailDiscount =
                r(line.OrderDetailStdPrice * amount) - line.OrderDetailPaymentMoney;
        } else {
            // Half up moves a negative amount toward zero: round the magnitude, keep the sign.
            line.OrderDetailMoney = -r(std::fabs(price) * std::fabs(amount));
            line.OrderDetailPaymentMoney =
                -r(std::fabs(line.OrderDetailMoney) + line.OrderDetailAppendMoney);
            line.OrderDetailDiscount = -r(std::fabs(line.OrderDetailStdPrice) * std::fabs(amount))
                                       - line.OrderDetailPaymentMoney;
        }
        // A line priced above its standard price shows no discount: standard 10 and price 12 would
        // give -2, which becomes 0.
        if (line.OrderDetailDiscount < kZeroTolerance)
            line.OrderDetailDiscount = 0;
    }

    // A present's discount is its whole standard value, whatever was formed above. This has to
    // follow the clamp to 0, which would wipe out the negative discount of a negative line.
    const bool present = HasState(line, linestate::kPresent);
    if (present) {
        const TRounding &r = recalcMoney && weighedRule ? weighed : lineRounding;
        line.OrderDetailDiscount = negative ? -r(std::fabs(amount) * line.OrderDetailStdPrice)
                                            : r(amount * line.OrderDetailStdPrice);
    }

    // A present earns nothing and costs its goods: with cost 6 and amount 2 the profit is -12,
    // while a sale paid with 20 gives 8.
    if (IsItemLine(line))
        line.OrderDetailGrossProfit =
            present ? -(line.OrderDetailCost * amount)
                    : line.OrderDetailPaymentMoney - line.OrderDetailCost * amount;
    else
        line.OrderDetailGrossProfit = 0;

    // Replaces the profit just formed: here the gross rate, a percentage, sets the profit and the
    // cost follows from it. A sale with payment 200, rate 15 and amount 2 gives profit 30 and cost
    // 170 / 2 = 85.
    if (item && item->ItemMethod == kJointOperation) {
        const double payment = line.OrderDetailPaymentMoney;
        double profit = payment * item->ItemGrossRate / 100;
        if (present)
            profit = -(payment - profit);
        line.OrderDetailGrossProfit = profit;
        // With an amount near zero the division is left out and the line keeps its former cost.
        if (std::fabs(amount) > kMoneyTolerance)
            line.OrderDetailCost = (payment - profit) / amount;
    }

    line.OrderDetailCommission = CalcDetailCommission(line);
    if (item) {
        // Most items carry no tax rate: a zero base rounds to 0 without the rounding.
        const double taxBase = line.OrderDetailPaymentMoney * item->ItemOutTax;
        // The tax is rounded half up even where line money is cut. The rate is a plain factor,
        // unlike the gross rate: payment 100 at 0.13 gives 13.
        line.OrderDetailTax = taxBase == 0 ? 0.0 : core::RoundMoney(kHalfUp, kFen, taxBase);
    }
    ReapportionKitDetails(line);
}

} // namespace

void RecalcPosOrderDetail(model::TPosOrderDetail &line, bool recalcMoney)
{
    if (IsLeftWhole(line))
        return;
    RecalcLine(line, recalcMoney, IsCutToFen(), [&line] { return params::IsWeighLineRound(line); });
}

void RecalcPosOrderDetail(model::TPosOrderDetail &line, bool recalcMoney, TLineMoneyRules &rules)
{
    if (IsLeftWhole(line))
        return;
    if (!rules.CutToFen)
        rules.CutToFen = IsCutToFen();
    RecalcLine(line, recalcMoney, *rules.CutToFen, [&rules, &line] {
        // The till's own word holds for this line alone, so it is asked each time and not stored
        // in the shared rules; only the general switch is kept.
        if (const std::optional<bool> till = params::TillLabelWeighRound(line))
            return *till;
        if (!rules.WeighedRound)
            rules.WeighedRound = params::IsWeighItemRound();
        return *rules.WeighedRound;
    });
}

double SumOrderStdMoney(const model::TPosOrder &order)
{
    double sum = 0;
    const model::TPosOrderDetailArray *lines = order.PeekPosOrderDetailArray();
    for (int i = 0; lines && i < lines->Count(); ++i) {
        const model::TPosOrderDetail &line = *(*lines)[i];
        if (!IsItemLine(line))
            continue;
        // Return is tested first, so a line that also carries the sale or ordered bit is still
        // subtracted. Lines with none of the three states are passed over.
        const bool returned = HasState(line, linestate::kReturn);
        if (!returned && !HasState(line, linestate::kOrdered) && !HasState(line, linestate::kSale))
            continue;
        const double money =
            core::RoundMoney(kHalfUp, kFen, line.OrderDetailAmount * line.OrderDetailStdPrice);
        sum += returned ? -money : money;
    }
    return sum;
}

// RecalcLine stores this result, so each line it recalculates ends with commission 0.
double CalcDetailCommission(const model::TPosOrderDetail &)
{
    return 0;
}

} // namespace calc
