// Port names as the settings hold them ("COM3", "LPT1"): the dispatch keys of the device paths.
#pragma once

#include <optional>
#include <string_view>

namespace platform {

//! "COM" or "LPT" followed only by digits gives that whole number ("COM12" is 12, "COM0" is 0);
//! anything else is no port number and the caller applies its own default.
std::optional<int> PortNumber(std::string_view name);
//! The name contains "COM" (case-sensitive), as the device dispatch tests it.
bool IsComName(std::string_view name);
//! The name contains "LPT" (case-sensitive).
bool IsLptName(std::string_view name);

} // namespace platform
