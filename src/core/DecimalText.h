// The decimal digits of a double as the till's number texts see them: the
// value is taken to 15 significant digits and then rounded half away from zero
// on that decimal digit string. This is what makes 2.675 print as "2.68" with
// two decimals (its binary value is 2.67499999999999982..., but its 15-digit
// form is 2.67500000000000). FormatFloat, Format and the money rounding all
// go through here so that every text of the same amount agrees.
#pragma once

#include <string>

namespace core {

class DecimalText
{
public:
    //! Significant digits a double is taken to before any rounding.
    static constexpr int kSignificantDigits = 15;

    //! The value to 15 significant digits; -0.0 is taken as zero.
    static DecimalText FromDouble(double value);

    bool IsNaN() const noexcept { return m_kind == Kind::NaN; }
    bool IsInfinite() const noexcept { return m_kind == Kind::Infinite; }
    bool IsFinite() const noexcept { return m_kind == Kind::Finite; }
    //! A rounded-away zero is never negative.
    bool IsNegative() const noexcept { return m_negative; }
    bool IsZero() const noexcept { return IsFinite() && m_digits.empty(); }

    //! Significant digits without leading or trailing zeros; empty for zero.
    const std::string &Digits() const noexcept { return m_digits; }
    //! The value is 0.<Digits> x 10^Exponent (so 2.675 has exponent 1, 0.05 has -1).
    int Exponent() const noexcept { return m_exponent; }

    //! Rounds half away from zero to at most `decimals` digits after the point (>= 0).
    DecimalText &RoundToDecimals(int decimals);
    //! Rounds half away from zero to at most `count` significant digits (>= 1).
    DecimalText &RoundToSignificant(int count);

    //! The digits before the point, without leading zeros; empty when |value| < 1.
    std::string IntegerDigits() const;
    //! Exactly `count` digits after the point, padded with zeros (no rounding).
    std::string FractionDigits(int count) const;
    //! "NAN", "INF" or "-INF" for the non-finite values, empty otherwise.
    std::string NonFiniteText() const;

private:
    enum class Kind { Finite, NaN, Infinite };

    //! Keeps the first `keep` digits, rounding on the next one.
    void RoundAt(int keep);

    Kind m_kind = Kind::Finite;
    bool m_negative = false;
    std::string m_digits;
    int m_exponent = 0;
};

//! Inserts "," between every three digits of an integer digit string.
std::string GroupThousands(const std::string &digits);

//! Fixed text with exactly `decimals` decimals and "." as the point:
//! FixedText(1234.5, 2, true) == "1,234.50". A value that rounds to zero has no minus sign.
std::string FixedText(double value, int decimals, bool thousands);

//! Shortest text with at most `precision` significant digits (1..15): fixed
//! form, or "1.5E-7" / "1E20" when the decimal exponent is >= precision or < -4.
std::string GeneralText(double value, int precision);

//! Scientific text with exactly `significant` digits (1..15) and a signed
//! exponent of at least three digits: ExponentText(1234.5, 6) == "1.23450E+003".
std::string ExponentText(double value, int significant);

} // namespace core
