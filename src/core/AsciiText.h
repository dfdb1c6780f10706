// Byte-level text tests that look only at ASCII: hexadecimal digits and letters compared without
// their case. Bytes outside ASCII (UTF-8, GBK) are compared as they are, and the answers never
// depend on the process's locale.
#pragma once

#include <string_view>

namespace core {

//! 0 to 15 for '0'-'9', 'a'-'f' and 'A'-'F'; -1 for any other byte.
constexpr int HexDigitValue(char c) noexcept
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

//! The byte with 'A'-'Z' made 'a'-'z'; every other byte unchanged.
constexpr char AsciiLower(char c) noexcept
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

//! True when both texts are the same but for the case of ASCII letters.
constexpr bool EqualsNoCase(std::string_view a, std::string_view b) noexcept
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (AsciiLower(a[i]) != AsciiLower(b[i]))
            return false;
    return true;
}

} // namespace core
