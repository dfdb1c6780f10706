// The money of one order line: its money, payment money, discount against the standard price,
// gross profit, joint-operation cost, commission and tax, formed from its price, amount,
// append money and standard price; then its kit component lines re-shared. Every change of a
// line ends here; the order totals only add up what it leaves on the lines.
#pragma once

#include "model/sales.h"

namespace calc {

//! Recomputes the line in place. With `recalcMoney` false the money, payment money and
//! discount are left as they are (a present line's discount is still formed, never by the
//! weighed rule). A line redeemed from a count card or marked as not to be calculated is left
//! whole.
void RecalcPosOrderDetail(model::TPosOrderDetail &line, bool recalcMoney);
//! The standard-price money of the order's ordered, sale and return item lines (returns
//! subtract), each rounded half up to the fen.
double SumOrderStdMoney(const model::TPosOrder &order);
//! The line's commission: always 0.
double CalcDetailCommission(const model::TPosOrderDetail &line);

} // namespace calc
