#include "core/Format.h"

#include "core/DecimalText.h"
#include "core/Exception.h"

#include <algorithm>
#include <charconv>
#include <optional>

namespace core {

namespace {

//! Widths and precisions above this are taken as a broken format, not as a
//! request for a megabyte of spaces.
constexpr std::int64_t kMaxFieldSize = 100000;
constexpr int kDefaultFixedDecimals = 2;
constexpr int kDefaultSignificantDigits = 15;

[[noreturn]] void ThrowInvalid(std::string_view fmt)
{
    std::string message = "Format '";
    message += fmt;
    message += "' invalid or incompatible with argument";
    throw EConvertError(message);
}

// Receipts and logs line up columns of Chinese goods names, and a receipt
// printer gives every non-ASCII (CJK) character two columns: width and the
// precision of %s count those columns, not bytes or code points.
std::size_t CharLength(std::string_view text, std::size_t at)
{
    const auto lead = static_cast<unsigned char>(text[at]);
    std::size_t length = 1;
    if (lead >= 0xF0)
        length = 4;
    else if (lead >= 0xE0)
        length = 3;
    else if (lead >= 0xC0)
        length = 2;
    // A broken sequence ends at the first byte that is not a continuation byte.
    std::size_t taken = 1;
    while (taken < length && at + taken < text.size()
           && (static_cast<unsigned char>(text[at + taken]) & 0xC0) == 0x80)
        ++taken;
    return taken;
}

int CharColumns(std::string_view text, std::size_t at)
{
    return static_cast<unsigned char>(text[at]) < 0x80 ? 1 : 2;
}

std::int64_t Columns(std::string_view text)
{
    std::int64_t columns = 0;
    for (std::size_t i = 0; i < text.size(); i += CharLength(text, i))
        columns += CharColumns(text, i);
    return columns;
}

// Never splits a character: a two-column character that would stick out by
// one column is left off.
std::string_view TruncateToColumns(std::string_view text, std::int64_t columns)
{
    std::int64_t used = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        const int next = CharColumns(text, i);
        if (used + next > columns)
            break;
        used += next;
        i += CharLength(text, i);
    }
    return text.substr(0, i);
}

std::string ZeroPadded(std::string digits, std::optional<std::int64_t> precision)
{
    if (precision && static_cast<std::int64_t>(digits.size()) < *precision)
        digits.insert(0, static_cast<std::size_t>(*precision) - digits.size(), '0');
    return digits;
}

// %u and %x show a negative integer as its two's complement, 32 bits wide
// unless it came from a 64-bit type.
std::uint64_t AsUnsigned(const FormatArg &arg)
{
    if (arg.GetKind() == FormatArg::Kind::Unsigned)
        return arg.Unsigned();
    const auto bits = static_cast<std::uint64_t>(arg.Signed());
    return arg.IsWide() ? bits : bits & 0xFFFFFFFFu;
}

std::string HexText(std::uint64_t value)
{
    char buffer[20];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, 16);
    std::string text(buffer, result.ptr);
    std::transform(text.begin(), text.end(), text.begin(), [](char c) {
        return c >= 'a' && c <= 'f' ? static_cast<char>(c - 'a' + 'A') : c;
    });
    return text;
}

//! Walks one format text; each Next* call consumes arguments in Delphi's order.
class Formatter
{
public:
    Formatter(std::string_view fmt, std::span<const FormatArg> args)
        : m_fmt(fmt)
        , m_args(args)
    {}

    std::string Run()
    {
        std::string out;
        out.reserve(m_fmt.size() + 16);
        while (m_at < m_fmt.size()) {
            // The text up to the next directive goes over in one piece.
            const std::size_t next = std::min(m_fmt.find('%', m_at), m_fmt.size());
            out.append(m_fmt, m_at, next - m_at);
            m_at = next;
            if (m_at == m_fmt.size())
                break;
            ++m_at;
            if (Peek() == '%') {
                ++m_at;
                out += '%';
                continue;
            }
            out += Directive();
        }
        return out;
    }

private:
    char Peek() const { return m_at < m_fmt.size() ? m_fmt[m_at] : '\0'; }
    static bool IsDigit(char c) { return c >= '0' && c <= '9'; }

    [[noreturn]] void Fail() const { ThrowInvalid(m_fmt); }

    const FormatArg &NextArg()
    {
        if (m_nextArg >= m_args.size())
            Fail();
        return m_args[m_nextArg++];
    }

    // Digits, or '*' for the next argument (an integer); nullopt when neither is there.
    std::optional<std::int64_t> FieldNumber()
    {
        if (Peek() == '*') {
            ++m_at;
            const FormatArg &arg = NextArg();
            if (arg.GetKind() == FormatArg::Kind::Signed)
                return std::clamp(arg.Signed(), -kMaxFieldSize - 1, kMaxFieldSize + 1);
            if (arg.GetKind() == FormatArg::Kind::Unsigned)
                return static_cast<std::int64_t>(
                    std::min<std::uint64_t>(arg.Unsigned(), kMaxFieldSize + 1));
            Fail();
        }
        if (!IsDigit(Peek()))
            return std::nullopt;
        std::int64_t value = 0;
        while (IsDigit(Peek()))
            value = std::min(value * 10 + (m_fmt[m_at++] - '0'), kMaxFieldSize + 1);
        return value;
    }

    std::string Directive()
    {
        bool leftJustify = false;
        std::optional<std::int64_t> width = FieldNumber();
        if (width && Peek() == ':') {
            ++m_at;
            if (*width < 0 || *width > kMaxFieldSize)
                Fail();
            m_nextArg = static_cast<std::size_t>(*width);
            width.reset();
        }
        if (!width) {
            if (Peek() == '-') {
                ++m_at;
                leftJustify = true;
            }
            width = FieldNumber();
        }
        std::optional<std::int64_t> precision;
        if (Peek() == '.') {
            ++m_at;
            precision = FieldNumber().value_or(0);
            // A negative precision from '*' means none, as in C.
            if (*precision < 0)
                precision.reset();
        }
        if (width && *width < 0) {
            // A negative width from '*' justifies left, as in C.
            leftJustify = true;
            width = -*width;
        }
        if ((width && *width > kMaxFieldSize) || (precision && *precision > kMaxFieldSize))
            Fail();
        if (m_at >= m_fmt.size())
            Fail();

        const char type = m_fmt[m_at++];
        std::string text = Convert(type, precision);
        if (!width)
            return text;
        const std::int64_t columns = Columns(text);
        if (columns < *width) {
            const std::string padding(static_cast<std::size_t>(*width - columns), ' ');
            text = leftJustify ? text + padding : padding + text;
        }
        return text;
    }

    std::string Convert(char type, std::optional<std::int64_t> precision)
    {
        const FormatArg &arg = NextArg();
        switch (type) {
        case 'd':
        case 'D': {
            if (!arg.IsInteger())
                Fail();
            if (arg.GetKind() == FormatArg::Kind::Unsigned)
                return ZeroPadded(std::to_string(arg.Unsigned()), precision);
            const std::int64_t value = arg.Signed();
            // The magnitude in unsigned arithmetic, so INT64_MIN prints too.
            const std::uint64_t magnitude = value < 0 ? 0 - static_cast<std::uint64_t>(value)
                                                      : static_cast<std::uint64_t>(value);
            std::string digits = ZeroPadded(std::to_string(magnitude), precision);
            return value < 0 ? "-" + digits : digits;
        }
        case 'u':
        case 'U':
            if (!arg.IsInteger())
                Fail();
            return ZeroPadded(std::to_string(AsUnsigned(arg)), precision);
        case 'x':
        case 'X':
            if (!arg.IsInteger())
                Fail();
            return ZeroPadded(HexText(AsUnsigned(arg)), precision);
        case 'f':
        case 'F':
            return FixedText(FloatValue(arg), Decimals(precision), false);
        case 'n':
        case 'N':
            return FixedText(FloatValue(arg), Decimals(precision), true);
        case 'e':
        case 'E':
            return ExponentText(FloatValue(arg), Significant(precision));
        case 'g':
        case 'G':
            return GeneralText(FloatValue(arg), Significant(precision));
        case 's':
        case 'S':
            if (arg.GetKind() != FormatArg::Kind::Text)
                Fail();
            if (precision)
                return std::string(TruncateToColumns(arg.Text(), *precision));
            return std::string(arg.Text());
        default:
            Fail();
        }
    }

    double FloatValue(const FormatArg &arg) const
    {
        switch (arg.GetKind()) {
        case FormatArg::Kind::Float:
            return arg.Float();
        case FormatArg::Kind::Signed:
            return static_cast<double>(arg.Signed());
        case FormatArg::Kind::Unsigned:
            return static_cast<double>(arg.Unsigned());
        case FormatArg::Kind::Text:
            break;
        }
        Fail();
    }

    static int Decimals(std::optional<std::int64_t> precision)
    {
        return precision ? static_cast<int>(*precision) : kDefaultFixedDecimals;
    }

    // Only 15 digits of a double are significant; more would only add zeros.
    static int Significant(std::optional<std::int64_t> precision)
    {
        const std::int64_t digits = precision.value_or(kDefaultSignificantDigits);
        return static_cast<int>(std::clamp<std::int64_t>(digits, 1, kDefaultSignificantDigits));
    }

    std::string_view m_fmt;
    std::span<const FormatArg> m_args;
    std::size_t m_at = 0;
    std::size_t m_nextArg = 0;
};

} // namespace

std::string FormatV(std::string_view fmt, std::span<const FormatArg> args)
{
    return Formatter(fmt, args).Run();
}

} // namespace core
