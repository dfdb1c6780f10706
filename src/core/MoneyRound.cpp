#include "core/MoneyRound.h"

#include "core/Exception.h"
#include "core/FormatFloat.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace core {

namespace {

constexpr std::string_view kTruncate = "舍零";
constexpr std::string_view kCeiling = "舍入";
constexpr std::string_view kHalfYuan = "四舍五入到5角";
constexpr std::string_view kHalfUp = "四舍五入";
constexpr std::string_view kYuan = "元";

// "舍入" forgives less than this fraction of a unit above a whole unit: an
// amount that is a few thousandths of a cent over (from a multiplication such
// as 12.0005) is not charged a whole extra cent.
constexpr double kCeilingTolerance = 0.999;

double UnitFactor(std::string_view unit)
{
    if (unit == "元")
        return 1;
    if (unit == "角")
        return 10;
    if (unit == kHalfYuan)
        return 10;
    if (unit == "小数3位")
        return 1000;
    if (unit == "小数4位")
        return 10000;
    return 100; // "分" and any text the settings do not know
}

[[noreturn]] void ThrowNotInteger(const std::string &text)
{
    throw EConvertError("'" + text + "' is not a valid integer value");
}

// The whole units of a number text: the characters before the point, read as a
// 32-bit integer. Reading the text rather than converting the double is what
// makes 199.9996 count as 200 ("200.000") and not as 199. A text that is no
// 32-bit integer ("3000000000", "1E20") throws from StrToInt.
std::int32_t WholeUnits(const std::string &text)
{
    return StrToInt(std::string_view(text).substr(0, text.find('.')));
}

std::int32_t CheckedInteger(double value)
{
    if (!(value >= std::numeric_limits<std::int32_t>::min()
          && value <= std::numeric_limits<std::int32_t>::max()))
        ThrowNotInteger(FloatToStr(value));
    return static_cast<std::int32_t>(value);
}

// The fast path of the whole units of a number text. The text path takes the
// 15-digit decimal form of y, rounds it to `decimals` decimals and keeps the
// digits before the point; that differs from y's integer part toward zero only
// when y lies within the rounding half-step below the next whole unit, or so
// close to a whole unit that the 15-digit form may fall on either side of it.
// Outside those bands the integer part is the answer; inside them (and beyond
// the 32-bit range) nothing is decided and the caller takes the text path.
// `margin` covers every error between y and the text: the 15-digit form
// (5e-15 relative) and, for half up, the normalisation of the amount and the
// multiplication before it; 1e-12 relative is two orders of magnitude above
// them.
constexpr double kRelativeMargin = 1e-12;
constexpr double kWholeLimit = 2147483000.0;

bool FastWholeUnits(double y, double halfStep, std::int32_t &whole)
{
    const double magnitude = std::fabs(y);
    if (!(magnitude < kWholeLimit))
        return false;
    const double floorPart = std::floor(magnitude);
    const double fraction = magnitude - floorPart;
    const double margin = kRelativeMargin * (magnitude + 1.0);
    if (fraction <= margin || fraction >= 1.0 - halfStep - margin)
        return false;
    const auto units = static_cast<std::int32_t>(floorPart);
    whole = y < 0 ? -units : units;
    return true;
}

// WholeUnits(FormatFloat(<"0.000" or "0.0000">, y)) without the texts, for the
// values the fixed text itself takes by scaling (below 1e7, the scaled value
// not within 1e-3 of a half): the scaled value rounded half away from zero,
// less its decimals. That text's digits before the point are exactly these
// units, so the answer is the same; other values go through the text (false).
// Rounding ties of the amounts (0.75 x 2.5 = 1.875 to the cent) land here.
constexpr double kScaledLimit = 1e7;
constexpr double kScaledTieBand = 1e-3;

bool ScaledWholeUnits(double y, double scale, std::int32_t &whole, double limit = kScaledLimit,
                      double tieBand = kScaledTieBand)
{
    const double magnitude = std::fabs(y);
    if (!(magnitude < limit))
        return false;
    const double scaled = magnitude * scale;
    const double fraction = scaled - std::floor(scaled);
    if (std::fabs(fraction - 0.5) <= tieBand)
        return false;
    const auto units = static_cast<std::int64_t>(std::floor(scaled + 0.5));
    const auto integer = static_cast<std::int32_t>(units / static_cast<std::int64_t>(scale));
    whole = y < 0 ? -integer : integer;
    return true;
}

std::int32_t TextWholeUnits(const char *pattern, double scale, double y)
{
    std::int32_t whole = 0;
    if (ScaledWholeUnits(y, scale, whole))
        return whole;
    return WholeUnits(FormatFloat(pattern, y));
}

// StrToFloat(FloatToStr(x)) for a finite x: the double nearest to its 15
// significant digits. FloatToStr writes the same correctly rounded 15 digits
// (only the layout differs), so reading them back gives the same double.
double Normalised(double x)
{
    char buffer[40];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, x,
                                       std::chars_format::scientific, 14);
    double value = 0;
    const auto read = std::from_chars(buffer, written.ptr, value, std::chars_format::scientific);
    if (written.ec != std::errc() || read.ec != std::errc() || read.ptr != written.ptr)
        return StrToFloat(FloatToStr(x));
    return value;
}

// Rounding half-steps of the two number texts the modes read ("0.000", "0.0000").
constexpr double kHalfStep3 = 0.0005;
constexpr double kHalfStep4 = 0.00005;

double Truncate(double factor, double x)
{
    const double y = x * factor;
    std::int32_t whole = 0;
    if (FastWholeUnits(y, kHalfStep3, whole))
        return whole / factor;
    return TextWholeUnits("0.000", 1000, y) / factor;
}

double Ceiling(double factor, double x)
{
    const double y = x * factor;
    double up = std::ceil(y);
    if (up - y >= kCeilingTolerance)
        up -= 1;
    return CheckedInteger(up) / factor;
}

// Half yuan works on the amount itself. For a negative amount the integer part
// is toward zero and the remainder negative, so the result is the integer part.
double HalfYuan(double x)
{
    std::int32_t whole = 0;
    if (!FastWholeUnits(x, kHalfStep3, whole))
        whole = TextWholeUnits("0.000", 1000, x);
    const double rest = x - whole;
    if (rest < 0.25)
        return whole;
    if (rest < 0.75)
        return whole + 0.5;
    return whole + 1.0;
}

double HalfUp(double factor, double x)
{
    // The fast path takes the amount as it is: its 15-digit normalisation below
    // moves it by less than the margin of FastWholeUnits.
    std::int32_t whole = 0;
    const double y = x * factor + 0.5;
    if (FastWholeUnits(y, kHalfStep4, whole))
        return whole / factor;
    // A tie of the unit (1.875 to the cent: y is 188 within a few binary digits) is clear of
    // the half-steps of the four decimals below. The 15-digit normalisation moves y by less
    // than 6e-8 below 1e7 (5e-15 of the amount and the rounding of the two operations), which
    // is 6e-4 of a fourth decimal: at twice the band of ScaledWholeUnits from a half-step, the
    // normalised y rounds to the same units, so the normalisation is left out.
    if (ScaledWholeUnits(y, 10000, whole, kScaledLimit - 1, 2 * kScaledTieBand))
        return whole / factor;
    // Through the 15-digit text first, so that an amount computed as
    // 0.1 + 0.2 rounds as the 0.3 it is shown as, not by its last binary digits.
    const double normalised = Normalised(x);
    const double z = normalised * factor + 0.5;
    // Four decimals absorb the binary error of the multiplication:
    // 1.005 * 100 + 0.5 is 100.99999999999999, shown as "101.0000".
    return TextWholeUnits("0.0000", 10000, z) / factor;
}

// -RoundMoney(...) of zero would be -0.0, which prints and compares as a
// different value in places (signbit, "-0"); amounts are +0.0.
double PositiveZero(double value)
{
    return value == 0 ? 0.0 : value;
}

double Symmetric(std::string_view mode, double x)
{
    const double rounded = x > 0 ? RoundMoney(mode, kYuan, x) : -RoundMoney(mode, kYuan, -x);
    return PositiveZero(rounded);
}

} // namespace

double RoundMoney(std::string_view mode, std::string_view unit, double x)
{
    if (!std::isfinite(x))
        ThrowNotInteger(FloatToStr(x));
    const double factor = UnitFactor(unit);
    if (mode == kTruncate)
        return Truncate(factor, x);
    if (mode == kCeiling)
        return Ceiling(factor, x);
    if (mode == kHalfYuan)
        return HalfYuan(x);
    return HalfUp(factor, x);
}

double RoundByMode(std::string_view mode, double x)
{
    if (mode == "HALF_UP")
        return Symmetric(kHalfUp, x);
    if (mode == "CEILING")
        return Symmetric(kCeiling, x);
    if (mode == "FLOOR")
        return Symmetric(kTruncate, x);
    if (!std::isfinite(x))
        ThrowNotInteger(FloatToStr(x));
    return PositiveZero(CheckedInteger(std::trunc(x)));
}

std::int64_t RoundToInt(double value)
{
    if (!std::isfinite(value))
        throw EConvertError("'" + FloatToStr(value) + "' is not a valid integer value");
    // The shortest decimal text is the amount the cashier saw; its binary neighbour is not.
    const double decimal = StrToFloat(FloatToStr(value)) + 0.5;
    if (std::fabs(decimal) >= 9.2e18)
        throw EConvertError("'" + FloatToStr(value) + "' is not a valid integer value");
    return static_cast<std::int64_t>(std::trunc(decimal));
}

} // namespace core
