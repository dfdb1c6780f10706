// The till's name and version, shown at start and in the log.
#pragma once

namespace core {

inline constexpr const char *kProductName = "FrontTill";
inline constexpr const char *kProductTitle = "零售前台收银系统";
inline constexpr const char *kVersion = "0.1.0";

} // namespace core
