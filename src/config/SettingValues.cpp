#include "config/SettingValues.h"

#include "core/AsciiText.h"
#include "core/Exception.h"
#include "core/FormatFloat.h"

#include <cctype>

namespace config {

namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Skips the leading blanks and the sign; answers whether the sign was "-".
bool SkipBlanksAndSign(std::string_view text, std::size_t &i)
{
    i = 0;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    return negative;
}

} // namespace

std::optional<std::int32_t> TryReadSettingInt(std::string_view text)
{
    std::size_t i = 0;
    const bool negative = SkipBlanksAndSign(text, i);
    bool hex = false;
    if (i < text.size() && (text[i] == '$' || text[i] == 'x' || text[i] == 'X')) {
        hex = true;
        ++i;
    } else if (i + 1 < text.size() && text[i] == '0'
               && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        hex = true;
        i += 2;
    }
    if (i == text.size())
        return std::nullopt;
    std::uint64_t value = 0;
    const std::uint64_t limit = hex ? 0xFFFFFFFFull : (negative ? 0x80000000ull : 0x7FFFFFFFull);
    for (; i < text.size(); ++i) {
        const int digit =
            hex ? core::HexDigitValue(text[i])
                : (std::isdigit(static_cast<unsigned char>(text[i])) ? text[i] - '0' : -1);
        if (digit < 0)
            return std::nullopt;
        value = value * (hex ? 16 : 10) + static_cast<std::uint64_t>(digit);
        if (value > limit)
            return std::nullopt;
    }
    // A hexadecimal value fills all 32 bits, so "$FFFFFFFF" is -1 as the written form allows.
    const auto bits = static_cast<std::uint32_t>(negative ? (~value + 1) : value);
    return static_cast<std::int32_t>(bits);
}

std::int32_t ReadSettingInt(std::string_view text)
{
    if (const auto value = TryReadSettingInt(text))
        return *value;
    throw core::EConvertError("'" + std::string(text) + "' is not a valid integer value");
}

std::int32_t ReadLeadingDigits(std::string_view text)
{
    std::size_t i = 0;
    const bool negative = SkipBlanksAndSign(text, i);
    std::int64_t value = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > 0x7FFFFFFF)
            return 0;
    }
    return static_cast<std::int32_t>(negative ? -value : value);
}

std::optional<bool> TryReadStrictBool(std::string_view text)
{
    if (core::EqualsNoCase(text, "true"))
        return true;
    if (core::EqualsNoCase(text, "false"))
        return false;
    double number = 0;
    if (core::TryStrToFloat(text, number))
        return number != 0.0;
    return std::nullopt;
}

std::optional<bool> TryReadLenientBool(std::string_view text)
{
    for (const char *word : {"1", "true", "yes", "t", "y"})
        if (core::EqualsNoCase(text, word))
            return true;
    for (const char *word : {"0", "false", "no", "f", "n"})
        if (core::EqualsNoCase(text, word))
            return false;
    return std::nullopt;
}

namespace {

[[noreturn]] void ThrowNotBool(std::string_view text)
{
    throw core::EConvertError("'" + std::string(text) + "' is not a valid boolean value");
}

} // namespace

bool ReadStrictBool(std::string_view text)
{
    if (const auto value = TryReadStrictBool(text))
        return *value;
    ThrowNotBool(text);
}

bool ReadLenientBool(std::string_view text)
{
    if (const auto value = TryReadLenientBool(text))
        return *value;
    ThrowNotBool(text);
}

bool ReadFallbackBool(std::string_view text, bool fallback)
{
    return TryReadStrictBool(text).value_or(fallback);
}

std::string WriteSettingBool(bool value, BoolForm form)
{
    switch (form) {
    case BoolForm::Word:
        return value ? "True" : "False";
    case BoolForm::Digit:
        return value ? "1" : "0";
    case BoolForm::Sign:
        return value ? "-1" : "0";
    }
    return value ? "True" : "False";
}

} // namespace config
