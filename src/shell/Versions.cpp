#include "shell/Versions.h"

#include "core/Version.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace shell {

namespace {

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) {
        return static_cast<char>(std::tolower(c));
    });
    return text;
}

// The companions are Windows programs: their version is "file missing" whether or not a file
// of that name was copied here.
std::string CompanionVersion(const std::filesystem::path &programDir, const char *name)
{
    static_cast<void>(programDir);
    static_cast<void>(name);
    return kMissingFileVersion;
}

} // namespace

std::string GetExeVersion()
{
    return core::kVersion;
}

std::string GetClientVersion(const std::string &programFileName)
{
    const std::string name = Lower(std::filesystem::path(programFileName).filename().string());
    for (const char *own : {"fronttill", "pellowpos", "grovetill"})
        if (name.find(own) != std::string::npos)
            return GetExeVersion();
    if (name.find("retailpos") != std::string::npos)
        return "8.8.8.8";
    return kMissingFileVersion;
}

std::string GetSyncTillVersion(const std::filesystem::path &programDir)
{
    return CompanionVersion(programDir, "SyncTill.exe");
}

std::string GetDatabaseClientVersion(const std::filesystem::path &programDir)
{
    return CompanionVersion(programDir, "gds32.dll");
}

std::string GetVersionSummary(const std::string &programFileName,
                              const std::filesystem::path &programDir)
{
    return GetClientVersion(programFileName) + "," + GetSyncTillVersion(programDir) + ","
           + GetDatabaseClientVersion(programDir);
}

} // namespace shell
