// The one money-rounding primitive of the till: prices, discounts, totals and
// change all round through here, so that every screen, receipt and upload
// agrees on the same amount to the cent.
#pragma once

#include <cstdint>
#include <string_view>

namespace core {

//! Rounds an amount in yuan by a rounding mode and a unit (both the texts the
//! shop's settings hold).
//! Modes: "舍零" truncates toward zero; "舍入" rounds up to the next unit, except
//! that less than 0.001 unit above a whole unit stays on it (12.0005 yuan -> 12);
//! "四舍五入到5角" rounds to the nearest half yuan (unit ignored: .25 and .75 are
//! the thresholds); any other text ("四舍五入", "默认") rounds half up.
//! Units: "元" 1, "角" 0.1, "小数3位" 0.001, "小数4位" 0.0001, "四舍五入到5角" 0.1,
//! any other text ("分") 0.01.
//! Every mode keeps the integer part toward zero, so these are meant for amounts of
//! zero or more: half up adds half a unit first, which moves a negative amount
//! toward zero (-1.26 to "角" is -1.2, -1.21 is -1.1). RoundByMode is symmetric.
//! Each step goes through a signed 32-bit integer, so |x| in units must stay below
//! 2,147,483,647 (21,474,836.47 yuan at "分"). Beyond it, and for NaN or infinity,
//! throws EConvertError "'<text>' is not a valid integer value" rather than give a
//! wrong amount.
double RoundMoney(std::string_view mode, std::string_view unit, double x);

//! Rounds to whole yuan symmetrically about zero: "HALF_UP", "CEILING" (away from
//! zero) and "FLOOR" (toward zero) apply RoundMoney to |x| and restore the sign;
//! any other mode truncates toward zero. Zero answers +0.0. Same limits as RoundMoney.
double RoundByMode(std::string_view mode, double x);

//! A yuan amount times 100 to whole fen as the payment service expects it: the value is taken
//! through its shortest decimal text first (0.29 * 100 is 28.999...96, read as 29), then half
//! is added and the rest cut toward zero (1.005 * 100 gives 101). EConvertError for NaN,
//! infinity and values beyond the 64-bit range.
std::int64_t RoundToInt(double value);
//! The same rule under the name the parameter documents use.
inline std::int64_t RoundHalfUpToInteger(double value)
{
    return RoundToInt(value);
}

} // namespace core
