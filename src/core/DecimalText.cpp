#include "core/DecimalText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace core {

DecimalText DecimalText::FromDouble(double value)
{
    DecimalText text;
    if (std::isnan(value)) {
        text.m_kind = Kind::NaN;
        return text;
    }
    if (std::isinf(value)) {
        text.m_kind = Kind::Infinite;
        text.m_negative = value < 0;
        return text;
    }
    if (value == 0)
        return text;

    // std::to_chars rather than snprintf("%.14e"): same correctly rounded
    // digits, but it never takes the locale's decimal point (the GUI sets one).
    char buffer[40];
    const auto result = std::to_chars(buffer,
                                      buffer + sizeof buffer,
                                      value,
                                      std::chars_format::scientific,
                                      kSignificantDigits - 1);
    const char *p = buffer;
    if (*p == '-') {
        text.m_negative = true;
        ++p;
    }
    for (; p != result.ptr && *p != 'e'; ++p) {
        if (*p >= '0' && *p <= '9')
            text.m_digits += *p;
    }
    int exponent = 0;
    if (p != result.ptr) {
        ++p; // 'e'
        bool negativeExponent = false;
        if (*p == '+' || *p == '-') {
            negativeExponent = *p == '-';
            ++p;
        }
        std::from_chars(p, result.ptr, exponent);
        if (negativeExponent)
            exponent = -exponent;
    }
    // "d.ddd e+x" is 0.dddd x 10^(x+1).
    text.m_exponent = exponent + 1;
    while (!text.m_digits.empty() && text.m_digits.back() == '0')
        text.m_digits.pop_back();
    return text;
}

void DecimalText::RoundAt(int keep)
{
    if (keep < 0) {
        m_digits.clear();
    } else if (static_cast<std::size_t>(keep) < m_digits.size()) {
        // Only the next digit decides: ties go away from zero because the
        // sign is kept apart from the digits.
        const bool up = m_digits[static_cast<std::size_t>(keep)] >= '5';
        m_digits.resize(static_cast<std::size_t>(keep));
        if (up) {
            std::size_t i = m_digits.size();
            while (i > 0 && m_digits[i - 1] == '9') {
                m_digits[i - 1] = '0';
                --i;
            }
            if (i == 0) {
                m_digits.insert(m_digits.begin(), '1');
                ++m_exponent;
            } else {
                ++m_digits[i - 1];
            }
        }
        while (!m_digits.empty() && m_digits.back() == '0')
            m_digits.pop_back();
    }
    if (m_digits.empty()) {
        m_negative = false;
        m_exponent = 0;
    }
}

DecimalText &DecimalText::RoundToDecimals(int decimals)
{
    if (IsFinite() && !m_digits.empty())
        RoundAt(m_exponent + std::max(decimals, 0));
    return *this;
}

DecimalText &DecimalText::RoundToSignificant(int count)
{
    if (IsFinite() && !m_digits.empty())
        RoundAt(std::max(count, 1));
    return *this;
}

std::string DecimalText::IntegerDigits() const
{
    if (m_exponent <= 0 || m_digits.empty())
        return {};
    const auto length = static_cast<std::size_t>(m_exponent);
    std::string digits = m_digits.substr(0, std::min(length, m_digits.size()));
    digits.append(length - digits.size(), '0');
    return digits;
}

std::string DecimalText::FractionDigits(int count) const
{
    std::string digits;
    for (int i = 0; i < count; ++i) {
        const long index = static_cast<long>(m_exponent) + i;
        digits += index >= 0 && static_cast<std::size_t>(index) < m_digits.size()
                      ? m_digits[static_cast<std::size_t>(index)]
                      : '0';
    }
    return digits;
}

std::string DecimalText::NonFiniteText() const
{
    switch (m_kind) {
    case Kind::NaN:
        return "NAN";
    case Kind::Infinite:
        return m_negative ? "-INF" : "INF";
    case Kind::Finite:
        break;
    }
    return {};
}

std::string GroupThousands(const std::string &digits)
{
    std::string grouped;
    grouped.reserve(digits.size() + digits.size() / 3);
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            grouped += ',';
        grouped += digits[i];
    }
    return grouped;
}

namespace {

//! FixedText of a value below 1e7 with at most four decimals, in whole units of the last
//! decimal: the value scaled and rounded half away from zero. The general way rounds the
//! value to 15 significant digits first; below 1e7 that moves the scaled value by less than
//! 1e-4 and the scaling by less than 1e-4 more, so the two agree unless the scaled value lies
//! within 1e-3 of a half, which is left to the general way (false). Prices go through here
//! for every line of a PLU file.
bool FixedTextScaled(double value, int decimals, bool thousands, std::string &out)
{
    static constexpr double kScale[] = {1, 10, 100, 1000, 10000};
    if (decimals > 4 || !(std::fabs(value) < 1e7))
        return false;
    const double scaled = std::fabs(value) * kScale[decimals];
    const double fraction = scaled - std::floor(scaled);
    if (std::fabs(fraction - 0.5) <= 1e-3)
        return false;
    const auto units = static_cast<std::uint64_t>(std::floor(scaled + 0.5));
    char digits[24];
    const char *end = std::to_chars(digits, digits + sizeof digits, units).ptr;
    const auto length = static_cast<std::size_t>(end - digits);
    const auto places = static_cast<std::size_t>(decimals);
    // At least one integer digit before the decimals: the missing leading digits are zeros.
    const std::size_t width = std::max(length, places + 1);
    const auto digit = [&](std::size_t i) { return i + length < width ? '0' : digits[i + length - width]; };
    const std::size_t integer = width - places;
    // The text is put together in place: sign, grouped integer digits, point and decimals
    // (below 1e7 it is at most 1 + 9 + 1 + 4 characters).
    char text[32];
    std::size_t n = 0;
    if (value < 0 && units != 0)
        text[n++] = '-';
    for (std::size_t i = 0; i < integer; ++i) {
        if (thousands && i > 0 && (integer - i) % 3 == 0)
            text[n++] = ',';
        text[n++] = digit(i);
    }
    if (places > 0) {
        text[n++] = '.';
        for (std::size_t i = integer; i < width; ++i)
            text[n++] = digit(i);
    }
    out.assign(text, n);
    return true;
}

} // namespace

std::string FixedText(double value, int decimals, bool thousands)
{
    decimals = std::max(decimals, 0);
    if (std::string out; FixedTextScaled(value, decimals, thousands, out))
        return out;
    DecimalText text = DecimalText::FromDouble(value);
    if (!text.IsFinite())
        return text.NonFiniteText();
    text.RoundToDecimals(decimals);
    std::string integer = text.IntegerDigits();
    if (integer.empty())
        integer.push_back('0');
    std::string out;
    if (text.IsNegative())
        out.push_back('-');
    out += thousands ? GroupThousands(integer) : integer;
    if (decimals > 0) {
        out += '.';
        out += text.FractionDigits(decimals);
    }
    return out;
}

std::string GeneralText(double value, int precision)
{
    DecimalText text = DecimalText::FromDouble(value);
    if (!text.IsFinite())
        return text.NonFiniteText();
    precision = std::clamp(precision, 1, DecimalText::kSignificantDigits);
    text.RoundToSignificant(precision);
    if (text.IsZero())
        return "0";

    const std::string &digits = text.Digits();
    const int exponent = text.Exponent() - 1; // as in d.ddd x 10^exponent
    std::string out = text.IsNegative() ? "-" : "";
    if (exponent >= precision || exponent < -4) {
        out += digits[0];
        if (digits.size() > 1) {
            out += '.';
            out.append(digits, 1);
        }
        out += 'E';
        out += std::to_string(exponent);
        return out;
    }
    if (text.Exponent() <= 0) {
        out += "0.";
        out.append(static_cast<std::size_t>(-text.Exponent()), '0');
        out += digits;
        return out;
    }
    out += text.IntegerDigits();
    const auto integerLength = static_cast<std::size_t>(text.Exponent());
    if (digits.size() > integerLength) {
        out += '.';
        out.append(digits, integerLength);
    }
    return out;
}

std::string ExponentText(double value, int significant)
{
    DecimalText text = DecimalText::FromDouble(value);
    if (!text.IsFinite())
        return text.NonFiniteText();
    significant = std::clamp(significant, 1, DecimalText::kSignificantDigits);
    text.RoundToSignificant(significant);

    std::string digits = text.Digits();
    digits.resize(static_cast<std::size_t>(significant), '0');
    const int exponent = text.IsZero() ? 0 : text.Exponent() - 1;
    std::string out = text.IsNegative() ? "-" : "";
    out += digits[0];
    if (significant > 1) {
        out += '.';
        out.append(digits, 1);
    }
    out += exponent < 0 ? "E-" : "E+";
    std::string magnitude = std::to_string(std::abs(exponent));
    if (magnitude.size() < 3)
        magnitude.insert(0, 3 - magnitude.size(), '0');
    out += magnitude;
    return out;
}

} // namespace core
