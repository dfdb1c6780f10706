// Version texts of the till and of the programs that stand beside it. The till's own version
// is the build's; the Windows companions (the auto-sync terminal, the database client library)
// are not installed on this till, so their versions read as "file missing".
#pragma once

#include "core/Version.h"

#include <filesystem>
#include <string>

namespace shell {

//! The answer for a companion file that is not there.
inline constexpr const char *kMissingFileVersion = "9.9.9.9";

using core::CompareVersion;
using core::GetFileVersion;
//! The running program's version.
std::string GetExeVersion();
//! The till's version by its program name: "fronttill", "pellowpos" or "grovetill" give the
//! program's version, "retailpos" gives "8.8.8.8", any other name the missing-file answer.
std::string GetClientVersion(const std::string &programFileName);
//! The auto-sync terminal's version: the missing-file answer, it is not installed here.
std::string GetSyncTillVersion(const std::filesystem::path &programDir);
//! The database client library's version: the missing-file answer here.
std::string GetDatabaseClientVersion(const std::filesystem::path &programDir);
//! Client, auto-sync terminal and database client versions joined with ",".
std::string GetVersionSummary(const std::string &programFileName,
                              const std::filesystem::path &programDir);

} // namespace shell
