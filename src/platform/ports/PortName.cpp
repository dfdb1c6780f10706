/*
 * Parses port names strictly into numbers, while the two family tests accept a match anywhere in
 * the name.
 */
#include "platform/ports/PortName.h"

namespace platform {

std::optional<int> PortNumber(std::string_view name)
{
    if (name.size() < 4 || !(name.starts_with("COM") || name.starts_with("LPT")))
        return std::nullopt;
    long value = 0;
    for (const char c : name.substr(3)) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
        // Checked after each digit, so long input cannot overflow: "COM10000" reaches 10000 and
        // gives nothing.
        if (value > 9999)
            return std::nullopt;
    }
    return static_cast<int>(value);
}

bool IsComName(std::string_view name)
{
    return name.find("COM") != std::string_view::npos;
}

bool IsLptName(std::string_view name)
{
    return name.find("LPT") != std::string_view::npos;
}

} // namespace platform
