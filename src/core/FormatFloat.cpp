#include "core/FormatFloat.h"

#include "core/DecimalText.h"
#include "core/Exception.h"

#include <charconv>
#include <cmath>
#include <vector>

namespace core {

namespace {

//! What a FormatFloat section asks for, read once before the digits are placed.
struct PatternSection
{
    std::string_view text;
    int integerPlaceholders = 0;
    //! Integer digits always shown: the placeholders from the first '0' on.
    int minIntegerDigits = 0;
    int fractionPlaceholders = 0;
    //! Fraction digits always shown: up to the last '0' after the point.
    int minFractionDigits = 0;
    bool thousands = false;
};

bool IsQuote(char c)
{
    return c == '"' || c == '\'';
}

// At most three sections count; anything after a third ';' is ignored.
std::vector<std::string_view> SplitSections(std::string_view pattern)
{
    std::vector<std::string_view> sections;
    std::size_t start = 0;
    char quote = 0;
    for (std::size_t i = 0; i < pattern.size() && sections.size() < 3; ++i) {
        const char c = pattern[i];
        if (quote != 0) {
            if (c == quote)
                quote = 0;
        } else if (IsQuote(c)) {
            quote = c;
        } else if (c == ';') {
            sections.push_back(pattern.substr(start, i - start));
            start = i + 1;
        }
    }
    if (sections.size() < 3)
        sections.push_back(pattern.substr(start));
    return sections;
}

PatternSection ScanSection(std::string_view text)
{
    PatternSection section;
    section.text = text;
    bool afterPoint = false;
    int firstZero = -1;
    char quote = 0;
    for (const char c : text) {
        if (quote != 0) {
            if (c == quote)
                quote = 0;
            continue;
        }
        switch (c) {
        case '"':
        case '\'':
            quote = c;
            break;
        case '0':
        case '#':
            if (!afterPoint) {
                if (c == '0' && firstZero < 0)
                    firstZero = section.integerPlaceholders;
                ++section.integerPlaceholders;
            } else {
                ++section.fractionPlaceholders;
                if (c == '0')
                    section.minFractionDigits = section.fractionPlaceholders;
            }
            break;
        case '.':
            afterPoint = true;
            break;
        case ',':
            if (!afterPoint)
                section.thousands = true;
            break;
        default:
            break;
        }
    }
    if (firstZero >= 0)
        section.minIntegerDigits = section.integerPlaceholders - firstZero;
    return section;
}

// Places the digits of `rounded` (already rounded to the section's decimals) on
// the placeholders. Integer placeholders are matched from the right; digits
// beyond the placeholders all go to the first one, so "0" prints 12345 in full.
std::string ApplySection(const PatternSection &section, const DecimalText &rounded, bool minus)
{
    std::string integer = rounded.IntegerDigits();
    if (static_cast<int>(integer.size()) < section.minIntegerDigits)
        integer.insert(0, static_cast<std::size_t>(section.minIntegerDigits) - integer.size(), '0');
    std::string fraction = rounded.FractionDigits(section.fractionPlaceholders);
    while (static_cast<int>(fraction.size()) > section.minFractionDigits && fraction.back() == '0')
        fraction.pop_back();

    const int length = static_cast<int>(integer.size());
    std::string out = minus ? "-" : "";
    // `position` counts integer digits from the right, starting at 1.
    const auto emitDigit = [&](int position) {
        out += integer[static_cast<std::size_t>(length - position)];
        if (section.thousands && position > 1 && (position - 1) % 3 == 0)
            out += ',';
    };

    int integerOrdinal = 0;
    std::size_t fractionOrdinal = 0;
    bool afterPoint = false;
    char quote = 0;
    for (const char c : section.text) {
        if (quote != 0) {
            if (c == quote)
                quote = 0;
            else
                out += c;
            continue;
        }
        switch (c) {
        case '"':
        case '\'':
            quote = c;
            break;
        case '0':
        case '#':
            if (!afterPoint) {
                const int position = section.integerPlaceholders - integerOrdinal;
                if (integerOrdinal == 0) {
                    for (int extra = length; extra > position; --extra)
                        emitDigit(extra);
                }
                if (position <= length)
                    emitDigit(position);
                ++integerOrdinal;
            } else {
                if (fractionOrdinal < fraction.size())
                    out += fraction[fractionOrdinal];
                ++fractionOrdinal;
            }
            break;
        case '.':
            if (!afterPoint) {
                afterPoint = true;
                // A pattern such as ".00" has no integer placeholder: the
                // integer digits stand in front of the point.
                if (section.integerPlaceholders == 0) {
                    for (int position = length; position >= 1; --position)
                        emitDigit(position);
                }
                if (!fraction.empty())
                    out += '.';
            }
            break;
        case ',':
            break;
        default:
            out += c;
            break;
        }
    }
    return out;
}

std::string_view TrimBlanks(std::string_view text)
{
    const auto isBlank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// std::from_chars takes '-' but not '+'; a single '+' is allowed in front.
std::string_view StripPlus(std::string_view text)
{
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && (text.front() == '+' || text.front() == '-'))
            return {};
    }
    return text;
}

template <typename Integer>
bool ParseInteger(std::string_view text, Integer &value)
{
    text = StripPlus(TrimBlanks(text));
    if (text.empty())
        return false;
    Integer parsed = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parsed);
    if (error != std::errc() || end != text.data() + text.size())
        return false;
    value = parsed;
    return true;
}

std::string InvalidInteger(std::string_view text)
{
    std::string message = "'";
    message += text;
    message += "' is not a valid integer value";
    return message;
}

//! A fixed pattern the money and amount texts of every line use: "0", "0.0" ... "0.0000",
//! and the same with thousands, "#,##0" ... "#,##0.0000". Such a pattern prints exactly
//! what FixedText prints: at least one integer digit, every decimal, a minus sign only on
//! a value that does not round to zero.
struct FixedPattern
{
    int decimals = -1; //!< -1: any other pattern
    bool thousands = false;
};

FixedPattern PlainFixedPattern(std::string_view pattern)
{
    FixedPattern fixed;
    constexpr std::string_view kGrouped = "#,##0";
    if (pattern.substr(0, kGrouped.size()) == kGrouped) {
        fixed.thousands = true;
        pattern.remove_prefix(kGrouped.size() - 1);
    }
    if (pattern == "0") {
        fixed.decimals = 0;
        return fixed;
    }
    if (pattern.size() < 3 || pattern.size() > 6 || pattern[0] != '0' || pattern[1] != '.')
        return fixed;
    for (std::size_t i = 2; i < pattern.size(); ++i)
        if (pattern[i] != '0')
            return fixed;
    fixed.decimals = static_cast<int>(pattern.size()) - 2;
    return fixed;
}

} // namespace

std::string FormatFloat(std::string_view pattern, double value)
{
    // A plain fixed pattern prints what FixedText prints while the value is far below the
    // digits where a pattern gives way to FloatToStr; FixedText has a path without the
    // decimal digit string for such values.
    if (const FixedPattern fixed = PlainFixedPattern(pattern);
        fixed.decimals >= 0 && std::fabs(value) < 1e7)
        return FixedText(value, fixed.decimals, fixed.thousands);
    const DecimalText exact = DecimalText::FromDouble(value);
    if (!exact.IsFinite())
        return exact.NonFiniteText();
    if (pattern.empty())
        return FloatToStr(value);

    const std::vector<std::string_view> sections = SplitSections(pattern);
    const PatternSection first = ScanSection(sections[0]);
    DecimalText rounded = exact;
    rounded.RoundToDecimals(first.fractionPlaceholders);
    // Beyond 18 integer digits a pattern says nothing useful; show the value.
    if (rounded.Exponent() > 18)
        return FloatToStr(value);

    // A value that rounds to zero takes the zero section and no minus sign,
    // so -0.001 prints "0.00": a till never shows "-0.00" to a customer.
    if (rounded.IsZero()) {
        if (sections.size() == 3 && !sections[2].empty())
            return ApplySection(ScanSection(sections[2]), rounded, false);
        return ApplySection(first, rounded, false);
    }
    if (exact.IsNegative() && sections.size() >= 2 && !sections[1].empty()) {
        const PatternSection negative = ScanSection(sections[1]);
        DecimalText roundedNegative = exact;
        roundedNegative.RoundToDecimals(negative.fractionPlaceholders);
        return ApplySection(negative, roundedNegative, false);
    }
    return ApplySection(first, rounded, rounded.IsNegative());
}

std::string FloatToStr(double value)
{
    return GeneralText(value, DecimalText::kSignificantDigits);
}

bool TryStrToFloat(std::string_view text, double &value)
{
    const std::string_view number = StripPlus(TrimBlanks(text));
    if (number.empty())
        return false;
    // from_chars would also read "inf", "nan" and "infinity"; the till's
    // numbers are plain decimals.
    for (const char c : number) {
        const bool allowed =
            (c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-';
        if (!allowed)
            return false;
    }
    double parsed = 0;
    const auto [end, error] = std::from_chars(
        number.data(), number.data() + number.size(), parsed, std::chars_format::general);
    if (error != std::errc() || end != number.data() + number.size())
        return false;
    value = parsed;
    return true;
}

double StrToFloat(std::string_view text)
{
    double value = 0;
    if (!TryStrToFloat(text, value)) {
        std::string message = "'";
        message += text;
        message += "' is not a valid floating point value";
        throw EConvertError(message);
    }
    return value;
}

bool TryStrToInt(std::string_view text, std::int32_t &value)
{
    return ParseInteger(text, value);
}

std::int32_t StrToInt(std::string_view text)
{
    std::int32_t value = 0;
    if (!ParseInteger(text, value))
        throw EConvertError(InvalidInteger(text));
    return value;
}

bool TryStrToInt64(std::string_view text, std::int64_t &value)
{
    return ParseInteger(text, value);
}

std::int64_t StrToInt64(std::string_view text)
{
    std::int64_t value = 0;
    if (!ParseInteger(text, value))
        throw EConvertError(InvalidInteger(text));
    return value;
}

std::string IntToStr(std::int64_t value)
{
    return std::to_string(value);
}

} // namespace core
