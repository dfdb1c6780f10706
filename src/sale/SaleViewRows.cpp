/*
 * Turns an order and its lines into the ready-made texts of the sale screen. BuildOrderSummary
 * stands alone; the BuildDetailRow overloads all end in the one that writes over an existing row.
 * That one gathers the line's values into a TSource, returns early when the row already holds the
 * same source and name, and otherwise formats the cells. Number texts pass through TRowTextMemo,
 * whose small rings let rows drawn together reuse a text, so a memo must not outlive a change of
 * rules.
 */
#include "sale/SaleViewRows.h"

#include "calc/LineKinds.h"
#include "core/Format.h"
#include "core/FormatFloat.h"
#include "model/StateOps.h"

#include <algorithm>
#include <charconv>
#include <utility>

namespace sale {

TOrderSummaryTexts BuildOrderSummary(const model::TPosOrder *order, double memberSaving)
{
    TOrderSummaryTexts texts;
    // Without an order the defaults stand, and no card hint is given even for a positive
    // memberSaving.
    if (!order)
        return texts;
    // Six figures leave no room for the second decimal on the totals panel.
    const bool large = order->OrderPaymentMoney > 10000;
    // The payable amount alone picks the format for both figures: a total of 12000 with 9000
    // payable still reads "12000.00", and exactly 10000 payable keeps two decimals.
    texts.Total = core::FormatFloat(large ? "0.0" : "0.00", order->OrderTotalMoney);
    texts.Payable = core::FormatFloat(large ? "0.0" : "0.00", order->OrderPaymentMoney);
    texts.Discount = core::FormatFloat("0.00", order->OrderDiscountMoney);
    if (memberSaving > 0)
        texts.CardHint = core::Format("会员可优惠￥%.2f      ", memberSaving);
    return texts;
}

// Formats to three decimals first and keeps that text only if its last digit counts: 12.345 stays
// "12.345", while 12.34 gives "12.340" and falls through to "12.34". The test reads the rounded
// text, so 1.9996 becomes "2.000" and then "2.00".
std::string PriceText(double price, bool itemRoundToFen)
{
    if (itemRoundToFen) {
        std::string three = core::FormatFloat("#,##0.000", price);
        if (!three.empty() && three.back() != '0')
            return three;
    }
    return core::FormatFloat("#,##0.00", price);
}

template <typename F> const std::string &TRowTextMemo::TSlots::Get(double value, F format)
{
    // Equal values give equal texts (0 and -0 both show as zero); NaN never matches.
    for (int i = 0; i < Used; ++i)
        if (Entries[static_cast<std::size_t>(i)].Value == value)
            return Entries[static_cast<std::size_t>(i)].Text;
    // Next is the slot to overwrite. The fifth distinct value replaces the first, so a returned
    // reference keeps its text only until four more misses have come round to its slot.
    TEntry &entry = Entries[static_cast<std::size_t>(Next)];
    Next = (Next + 1) % kSize;
    // Next wraps to 0 on filling the last slot, which has to count as kSize; after that Used stays
    // at 4.
    Used = std::max(Used, Next == 0 ? kSize : Next);
    entry.Value = value;
    entry.Text = format(value);
    return entry.Text;
}

const std::string &TRowTextMemo::Quantity(double amount)
{
    return m_quantity.Get(amount, [](double v) { return core::FormatFloat("0.000", v); });
}

// The lookup compares the price alone, so a price cached under one itemRoundToFen would come back
// unchanged under the other.
const std::string &TRowTextMemo::Price(double price, bool itemRoundToFen)
{
    // One memo serves one set of rules, so the rounding rule is the same for every entry.
    return m_price.Get(price, [itemRoundToFen](double v) { return PriceText(v, itemRoundToFen); });
}

const std::string &TRowTextMemo::Money(double money)
{
    return m_money.Get(money, [](double v) { return core::FormatFloat("#,##0.00", v); });
}

TDetailRowView BuildDetailRow(const model::TPosOrderDetail &line, int rowNumber, const TRowRules &rules,
                              const TRowFacts &facts)
{
    TRowTextMemo memo;
    return BuildDetailRow(line, rowNumber, rules, facts, memo);
}

// The new row's Source has Built false, so the early return can't apply and the row is always
// filled.
TDetailRowView BuildDetailRow(const model::TPosOrderDetail &line, int rowNumber, const TRowRules &rules,
                              TRowFacts facts, TRowTextMemo &memo)
{
    TDetailRowView row;
    BuildDetailRow(line, rowNumber, rules, std::move(facts), memo, row);
    return row;
}

namespace {

bool SameRules(const TRowRules &a, const TRowRules &b)
{
    return a.ItemRoundToFen == b.ItemRoundToFen && a.ShowClientHistoryPrice == b.ShowClientHistoryPrice &&
           a.OrderJin == b.OrderJin;
}

bool SameSource(const TDetailRowView::TSource &a, const TDetailRowView::TSource &b)
{
    // Exact comparisons: a value that changed in its last bit may show another text.
    return a.Built && b.Built && a.RowNumber == b.RowNumber && a.Amount == b.Amount && a.Assist == b.Assist &&
           a.Price == b.Price && a.ClientPrice == b.ClientPrice && a.Discount == b.Discount &&
           a.Payment == b.Payment && a.Jin == b.Jin && a.Weighed == b.Weighed && a.Returned == b.Returned &&
           a.Cancelled == b.Cancelled && a.Coupon == b.Coupon && SameRules(a.Rules, b.Rules);
}

} // namespace

void BuildDetailRow(const model::TPosOrderDetail &line, int rowNumber, const TRowRules &rules, TRowFacts facts,
                    TRowTextMemo &memo, TDetailRowView &row)
{
    // The state may be null; the line then counts as neither returned nor cancelled.
    const model::TState *state = line.PeekOrderDetailState();
    TDetailRowView::TSource source;
    source.Built = true;
    source.RowNumber = rowNumber;
    source.Amount = line.OrderDetailAmount;
    source.Assist = line.OrderDetailAssistAmount;
    source.Price = line.OrderDetailPrice;
    source.ClientPrice = line.OrderDetailClientPrice;
    source.Discount = line.OrderDetailDiscount;
    source.Payment = line.OrderDetailPaymentMoney;
    // Only the outcome of the unit test is stored, so a unit change that leaves Jin as it was does
    // not rebuild the row.
    source.Jin = rules.OrderJin && facts.Unit == "公斤";
    source.Weighed = facts.Weighed;
    source.Returned = state && model::StateContains(*state, model::PosOrderDetailStateReturn());
    source.Cancelled = state && model::StateContains(*state, model::PosOrderDetailStateCancel());
    source.Coupon = calc::IsCouponLine(line);
    source.Rules = rules;
    // The name is not part of TSource: Cells[1] doubles as its record and must hold the unaltered
    // name. This comparison has to come before facts.Name is moved away.
    if (SameSource(row.Source, source) && row.Cells[1] == facts.Name)
        return;
    row.Source = source;
    const bool jin = source.Jin;
    // Jin are half kilograms: twice the quantity at half the price.
    const auto quantity = [jin](double kilograms) { return jin ? kilograms * 2 : kilograms; };
    const auto price = [jin](double perKilogram) { return jin ? perKilogram / 2 : perKilogram; };
    // With jin, 1.5 kg at 20.00 reads as 3.000 at 10.00.
    const double amount = quantity(line.OrderDetailAmount);
    const double assist = quantity(line.OrderDetailAssistAmount);
    // Twelve characters hold any 32-bit int, sign included (at most 11), so to_chars can't run out
    // of room.
    char number[12];
    row.Cells[0].assign(number, std::to_chars(number, number + sizeof number, rowNumber).ptr);
    row.Cells[1] = std::move(facts.Name);
    if (line.OrderDetailAssistAmount != 0)
        row.Cells[2] = core::Format("%.3f(%.2f)", amount, assist);
    else
        row.Cells[2] = memo.Quantity(amount);
    // Both references may come from the same memo ring; its four slots keep the second lookup from
    // overwriting the first text.
    if (rules.ShowClientHistoryPrice && line.OrderDetailClientPrice != 0)
        row.Cells[3] = memo.Price(price(line.OrderDetailPrice), rules.ItemRoundToFen) + "(" +
                       memo.Price(price(line.OrderDetailClientPrice), rules.ItemRoundToFen) + ")";
    else
        row.Cells[3] = memo.Price(price(line.OrderDetailPrice), rules.ItemRoundToFen);
    // Discount and payment money are not converted for jin, since doubling the quantity and
    // halving the price leaves their product alone.
    row.Cells[4] = memo.Money(line.OrderDetailDiscount);
    // a coupon's line takes its value off the order: its subtotal reads as the deduction it is
    row.Cells[5] = memo.Money(source.Coupon ? 0.0 - line.OrderDetailPaymentMoney : line.OrderDetailPaymentMoney);
    // Return is tested first, so a weighed return line is red too.
    if (source.Returned)
        row.QuantityColour = EQuantityColour::Red;
    else
        row.QuantityColour = facts.Weighed ? EQuantityColour::Plain : EQuantityColour::Blue;
    row.StruckThrough = source.Cancelled;
}

} // namespace sale
