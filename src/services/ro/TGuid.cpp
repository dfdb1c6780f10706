/*
 * Converts a GUID between its braced text and its numeric fields. Parse and TryParse share one
 * strict reader and differ only in how they report bad text: Parse raises, TryParse gives nullopt.
 * ToString writes the form that TryParse reads, so a value survives the trip there and back.
 */
#include "services/ro/TGuid.h"

#include "core/AsciiText.h"
#include "core/Exception.h"
#include "core/Format.h"

#include <cstdio>

namespace services {

namespace {

// Reads `digits` hex digits at text[pos]; false when any is not a hex digit.
bool ReadHex(std::string_view text, std::size_t pos, int digits, std::uint64_t &out)
{
    // Does no bounds check of its own, so the caller must have checked the length first. Each
    // digit shifts the earlier ones up by four bits: "1A" gives 1, then 1 * 16 + 10 = 26.
    out = 0;
    for (int i = 0; i < digits; ++i) {
        const int v = core::HexDigitValue(text[pos + static_cast<std::size_t>(i)]);
        if (v < 0)
            return false;
        out = (out << 4) | static_cast<std::uint64_t>(v);
    }
    return true;
}

} // namespace

std::optional<TGuid> TGuid::TryParse(std::string_view text)
{
    // {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}
    if (text.size() != 38 || text.front() != '{' || text.back() != '}' || text[9] != '-'
        || text[14] != '-' || text[19] != '-' || text[24] != '-') {
        return std::nullopt;
    }
    TGuid g;
    std::uint64_t v = 0;
    if (!ReadHex(text, 1, 8, v))
        return std::nullopt;
    g.D1 = static_cast<std::uint32_t>(v);
    if (!ReadHex(text, 10, 4, v))
        return std::nullopt;
    g.D2 = static_cast<std::uint16_t>(v);
    if (!ReadHex(text, 15, 4, v))
        return std::nullopt;
    g.D3 = static_cast<std::uint16_t>(v);
    // Offsets of the last eight bytes, two digits each. The step from 22 to 25 skips the dash at
    // 24, and the last pair ends at 36, just before the closing brace.
    static constexpr std::size_t kD4Pos[8] = {20, 22, 25, 27, 29, 31, 33, 35};
    for (int i = 0; i < 8; ++i) {
        if (!ReadHex(text, kD4Pos[i], 2, v))
            return std::nullopt;
        g.D4[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v);
    }
    return g;
}

TGuid TGuid::Parse(std::string_view text)
{
    if (auto g = TryParse(text))
        return *g;
    throw core::EConvertError(core::Format("'%s' is not a valid GUID value", std::string(text)));
}

std::string TGuid::ToString() const
{
    // 38 characters and the terminating zero.
    char buf[39];
    std::snprintf(buf,
                  sizeof buf,
                  "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                  static_cast<unsigned>(D1),
                  static_cast<unsigned>(D2),
                  static_cast<unsigned>(D3),
                  D4[0],
                  D4[1],
                  D4[2],
                  D4[3],
                  D4[4],
                  D4[5],
                  D4[6],
                  D4[7]);
    return buf;
}

bool TGuid::IsNull() const
{
    return *this == TGuid{};
}

} // namespace services
