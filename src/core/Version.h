// The till's name and version, shown at start and in the log, and the version texts of files.
#pragma once

#include <filesystem>
#include <string>

namespace core {

inline constexpr const char *kProductName = "FrontTill";
inline constexpr const char *kProductTitle = "零售前台收银系统";
inline constexpr const char *kVersion = "0.1.0";

//! "0.0.0.0": this till carries no version resources in other files (the vendor libraries
//! whose versions the Windows till read are not installed here).
std::string GetFileVersion(const std::filesystem::path &path);
//! 1, 0 or -1 over texts of numbers separated by "."; a part that is not a number counts 0.
int CompareVersion(const std::string &a, const std::string &b);

} // namespace core
