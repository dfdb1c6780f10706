#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace services {

// A 128-bit interface identity, written in the braced form
// "{DB839B14-94F8-4F4D-A22F-FDA687846723}" (upper-case hex, as the servers print it).
struct TGuid
{
    std::uint32_t D1 = 0;
    std::uint16_t D2 = 0;
    std::uint16_t D3 = 0;
    std::array<std::uint8_t, 8> D4{};

    // Accepts the braced form; hex digits in either case. Anything else: nullopt.
    static std::optional<TGuid> TryParse(std::string_view text);
    // As TryParse, raising EConvertError "'<text>' is not a valid GUID value" on bad input.
    static TGuid Parse(std::string_view text);

    std::string ToString() const;
    bool IsNull() const;

    friend bool operator==(const TGuid &, const TGuid &) = default;
    friend auto operator<=>(const TGuid &, const TGuid &) = default;
};

} // namespace services
