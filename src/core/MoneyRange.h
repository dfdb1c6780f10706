// The till's money range: the amounts every money rounding of the till takes, down to the fen.
#pragma once

#include <cmath>

namespace core {

//! The largest amount in yuan the till handles as money: 2,147,483,647 fen, the most RoundMoney
//! rounds at every unit from "元" down to "分" (it counts in 32-bit units). A total, a price or a
//! weight beyond it, and NaN or infinity, is refused where it is read: never rounded, priced or
//! converted to an integer.
inline constexpr double kMoneyLimit = 21474836.47;

//! True for a finite amount of at most kMoneyLimit either side of zero (false for NaN).
inline bool InMoneyRange(double amount)
{
    return std::fabs(amount) <= kMoneyLimit;
}

} // namespace core
