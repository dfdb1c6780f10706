#include "sale/SaleViewRows.h"

#include "core/Format.h"
#include "core/FormatFloat.h"
#include "model/StateOps.h"

namespace sale {

TOrderSummaryTexts BuildOrderSummary(const model::TPosOrder *order, double memberSaving)
{
    TOrderSummaryTexts texts;
    if (!order)
        return texts;
    // Six figures leave no room for the second decimal on the totals panel.
    const bool large = order->OrderPaymentMoney > 10000;
    texts.Total = core::FormatFloat(large ? "0.0" : "0.00", order->OrderTotalMoney);
    texts.Payable = core::FormatFloat(large ? "0.0" : "0.00", order->OrderPaymentMoney);
    texts.Discount = core::FormatFloat("0.00", order->OrderDiscountMoney);
    if (memberSaving > 0)
        texts.CardHint = core::Format("会员可优惠￥%.2f      ", memberSaving);
    return texts;
}

std::string PriceText(double price, bool itemRoundToFen)
{
    if (itemRoundToFen) {
        std::string three = core::FormatFloat("#,##0.000", price);
        if (!three.empty() && three.back() != '0')
            return three;
    }
    return core::FormatFloat("#,##0.00", price);
}

TDetailRowView BuildDetailRow(const model::TPosOrderDetail &line, int rowNumber, const TRowRules &rules,
                              const TRowFacts &facts)
{
    TDetailRowView row;
    const bool jin = rules.OrderJin && facts.Unit == "公斤";
    const double factor = jin ? 2 : 1;
    const double amount = line.OrderDetailAmount * factor;
    const double assist = line.OrderDetailAssistAmount * factor;
    row.Cells[0] = std::to_string(rowNumber);
    row.Cells[1] = facts.Name;
    row.Cells[2] = line.OrderDetailAssistAmount != 0 ? core::Format("%.3f(%.2f)", amount, assist)
                                                     : core::FormatFloat("0.000", amount);
    std::string price = PriceText(line.OrderDetailPrice / factor, rules.ItemRoundToFen);
    if (rules.ShowClientHistoryPrice && line.OrderDetailClientPrice != 0)
        price += "(" + PriceText(line.OrderDetailClientPrice / factor, rules.ItemRoundToFen) + ")";
    row.Cells[3] = std::move(price);
    row.Cells[4] = core::FormatFloat("#,##0.00", line.OrderDetailDiscount);
    row.Cells[5] = core::FormatFloat("#,##0.00", line.OrderDetailPaymentMoney);
    row.QuantityRed = !facts.Weighed;
    if (const model::TState *state = line.PeekOrderDetailState())
        row.StruckThrough = model::StateContains(*state, model::PosOrderDetailStateCancel());
    return row;
}

} // namespace sale
