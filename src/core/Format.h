// The till's message texts: Format("%s: %.2f", name, amount) with the meanings
// Delphi's Format gave the system's texts (%f has two decimals unless told
// otherwise). The format is always the system's own text; outside text (a
// server message, a goods name) is only ever an argument.
#pragma once

#include <array>
#include <concepts>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

namespace core {

namespace detail {

template <typename T, typename... Types>
constexpr bool kIsOneOf = (std::is_same_v<T, Types> || ...);

//! The integer types Format takes as numbers: bool and the character types are not.
template <typename T>
constexpr bool IsFormatInteger()
{
    using Plain = std::remove_cv_t<T>;
    if constexpr (kIsOneOf<Plain, bool, char, wchar_t, char8_t, char16_t, char32_t>)
        return false;
    else
        return std::is_integral_v<Plain>;
}

} // namespace detail

//! One argument of Format. Holds strings by view: it lives only for the call.
//! The constructors are implicit on purpose: Format's arguments convert on the call.
class FormatArg
{
public:
    enum class Kind { Signed, Unsigned, Float, Text };

    //! Integers of any width (not bool, not the character types).
    template <typename T, std::enable_if_t<detail::IsFormatInteger<T>(), int> = 0>
    FormatArg(T value) noexcept
        : m_wide(sizeof(T) > 4)
    {
        if constexpr (std::is_signed_v<T>) {
            m_kind = Kind::Signed;
            m_signed = value;
        } else {
            m_kind = Kind::Unsigned;
            m_unsigned = value;
        }
    }
    //! Delphi's Format refuses booleans, and a bool in a message is nearly always a
    //! slip (a pointer or a comparison passed by mistake): it does not compile.
    FormatArg(bool) = delete;
    //! A char is a one-character string, as a Delphi Char was.
    FormatArg(char value) noexcept
        : m_kind(Kind::Text)
        , m_char(value)
        , m_isChar(true)
    {}
    template <std::floating_point T>
    FormatArg(T value) noexcept
        : m_kind(Kind::Float)
        , m_float(static_cast<double>(value))
    {}
    FormatArg(std::string_view value) noexcept
        : m_kind(Kind::Text)
        , m_text(value)
    {}
    FormatArg(const std::string &value) noexcept
        : m_kind(Kind::Text)
        , m_text(value)
    {}
    //! A text that converts to both a std::string and a view (a record's text held by
    //! reference): by its view.
    template <typename T>
        requires(!std::is_same_v<T, std::string> && std::is_convertible_v<const T &, std::string_view>
                 && std::is_convertible_v<const T &, const std::string &>)
    FormatArg(const T &value) noexcept
        : m_kind(Kind::Text)
        , m_text(static_cast<std::string_view>(value))
    {}
    //! A null pointer is an empty string.
    FormatArg(const char *value) noexcept
        : m_kind(Kind::Text)
        , m_text(value != nullptr ? std::string_view(value) : std::string_view())
    {}

    Kind GetKind() const noexcept { return m_kind; }
    bool IsInteger() const noexcept { return m_kind == Kind::Signed || m_kind == Kind::Unsigned; }
    //! Whether the integer came from a type wider than 32 bits (for %u and %x of negatives).
    bool IsWide() const noexcept { return m_wide; }
    std::int64_t Signed() const noexcept { return m_signed; }
    std::uint64_t Unsigned() const noexcept { return m_unsigned; }
    double Float() const noexcept { return m_float; }
    std::string_view Text() const noexcept
    {
        return m_isChar ? std::string_view(&m_char, 1) : m_text;
    }

private:
    Kind m_kind = Kind::Signed;
    std::int64_t m_signed = 0;
    std::uint64_t m_unsigned = 0;
    double m_float = 0;
    std::string_view m_text;
    char m_char = 0;
    bool m_isChar = false;
    bool m_wide = false;
};

//! Formats with Delphi's meanings. A directive is
//! "%" [index ":"] ["-"] [width] ["." precision] type, where index, width and
//! precision may be "*" (taken from the next argument, an integer); "%1:s" picks
//! the second argument and later directives continue after it. Types (either case):
//!  d  integer; precision = minimum digits, zero-padded ("%.3d", 7 -> "007")
//!  u  integer as unsigned;  x  integer in uppercase hex, precision as for d
//!  f  fixed, 2 decimals unless a precision is given; n  the same with "," thousands
//!  e  scientific, precision significant digits (default 15): "1.23450000000000E+003"
//!  g  shortest of fixed and scientific, precision significant digits (default 15)
//!  s  string; precision truncates;   %%  a percent sign
//! f, n, e and g take floating values and integers; they round half away from zero
//! on the 15-digit decimal form (Format("%.2f", 2.675) == "2.68").
//! Width pads with spaces on the left, or on the right with "-". Width and the
//! precision of %s count display columns (ASCII one, any other character two).
//! Throws EConvertError "Format '<fmt>' invalid or incompatible with argument" for
//! an unknown type, a missing argument or an argument of the wrong kind.
std::string FormatV(std::string_view fmt, std::span<const FormatArg> args);

//! FormatV over the given arguments; see FormatArg for the accepted types.
template <typename... Args>
std::string Format(std::string_view fmt, const Args &...args)
{
    const std::array<FormatArg, sizeof...(Args)> packed{FormatArg(args)...};
    return FormatV(fmt, packed);
}

} // namespace core
