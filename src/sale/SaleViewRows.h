// The texts the sale screen shows for an order, as plain values: the totals panel with its
// member-saving hint and the rows of the line grid (name, quantity, price, discount, payment
// money, the quantity's colour, alignment). The view only paints them.
#pragma once

#include "model/sales.h"

#include <array>
#include <string>

namespace sale {

struct TOrderSummaryTexts
{
    std::string Total = "0.00";
    std::string Discount = "0.00";
    std::string Payable = "0.00";
    //! "会员可优惠￥%.2f      " or empty.
    std::string CardHint;
};

//! The totals of the order: above 10000 payable the total and payable with one decimal; a
//! member saving above 0 (the caller decided the hint is due) gives the card hint. Null: zeros.
TOrderSummaryTexts BuildOrderSummary(const model::TPosOrder *order, double memberSaving);

//! The settings a row's texts depend on.
struct TRowRules
{
    bool ItemRoundToFen = false;
    bool ShowClientHistoryPrice = false;
    //! The layout's OrderJin: kilograms shown as jin.
    bool OrderJin = false;
};

//! The colour of a row's quantity cell.
enum class EQuantityColour
{
    Plain,
    Blue,
    Red,
};

struct TDetailRowView
{
    //! Columns 0 to 5: row number, name, quantity, price, discount, payment money.
    std::array<std::string, 6> Cells;
    //! Red for a return line, blue for any other line that is not weighed, plain otherwise.
    EQuantityColour QuantityColour = EQuantityColour::Plain;
    //! A cancelled line is shown struck through.
    bool StruckThrough = false;
    //! Columns 2 to 5 right-aligned, the others left-aligned.
    static bool RightAligned(int column) { return column >= 2 && column <= 5; }

    //! What the texts were built from, so that a row whose line did not change is not built
    //! again when the whole grid is refreshed (a scan refreshes it after the promotions).
    struct TSource
    {
        bool Built = false;
        int RowNumber = 0;
        double Amount = 0;
        double Assist = 0;
        double Price = 0;
        double ClientPrice = 0;
        double Discount = 0;
        double Payment = 0;
        bool Jin = false;
        bool Weighed = false;
        bool Returned = false;
        bool Cancelled = false;
        bool Coupon = false;
        TRowRules Rules;
    };
    TSource Source;
};

//! A price text: "#,##0.00", or three decimals with ItemRoundToFen when the third is not 0.
std::string PriceText(double price, bool itemRoundToFen);
//! What the row takes from the item cache and the calculation for a line.
struct TRowFacts
{
    //! The display name of the line.
    std::string Name;
    bool Weighed = false;
    //! The line's item unit, trimmed ("公斤" shows as jin under OrderJin).
    std::string Unit;
};

//! The number texts of the rows drawn in one go, kept by value: lines of the same item share
//! their price, and often their quantity and money, so each text is formatted once. The texts
//! are exactly those formatted afresh; a memo serves one set of rules only.
class TRowTextMemo
{
public:
    const std::string &Quantity(double amount);
    const std::string &Price(double price, bool itemRoundToFen);
    const std::string &Money(double money);

private:
    struct TEntry
    {
        double Value = 0;
        std::string Text;
    };
    //! The last few values of one kind of text, the oldest replaced first.
    struct TSlots
    {
        static constexpr int kSize = 4;
        std::array<TEntry, kSize> Entries;
        int Used = 0;
        int Next = 0;
        template <typename F> const std::string &Get(double value, F format);
    };
    TSlots m_quantity;
    TSlots m_price;
    TSlots m_money;
};

//! The row of a line (rowNumber counts from 1).
TDetailRowView BuildDetailRow(const model::TPosOrderDetail &line, int rowNumber, const TRowRules &rules,
                              const TRowFacts &facts);
//! The same with the number texts taken from the memo of the rows drawn together.
TDetailRowView BuildDetailRow(const model::TPosOrderDetail &line, int rowNumber, const TRowRules &rules,
                              TRowFacts facts, TRowTextMemo &memo);
//! The same written over a row already shown, whose texts keep their storage; a row already
//! built from the same line values, name and rules is left as it is.
void BuildDetailRow(const model::TPosOrderDetail &line, int rowNumber, const TRowRules &rules, TRowFacts facts,
                    TRowTextMemo &memo, TDetailRowView &row);

} // namespace sale
