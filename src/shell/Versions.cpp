#include "shell/Versions.h"

#include "core/Version.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <vector>

namespace shell {

namespace {

std::vector<std::string> Parts(const std::string &text)
{
    std::vector<std::string> parts;
    if (text.empty())
        return parts;
    std::size_t from = 0;
    for (;;) {
        const std::size_t dot = text.find('.', from);
        parts.push_back(text.substr(from, dot == std::string::npos ? std::string::npos : dot - from));
        if (dot == std::string::npos)
            break;
        from = dot + 1;
    }
    return parts;
}

long long Number(const std::string &part)
{
    long long value = 0;
    const char *begin = part.data();
    const char *end = begin + part.size();
    while (begin != end && std::isspace(static_cast<unsigned char>(*begin)))
        ++begin;
    if (std::from_chars(begin, end, value).ec != std::errc())
        return 0;
    return value;
}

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

std::string GetFileVersion(const std::filesystem::path &path)
{
    static_cast<void>(path);
    return "0.0.0.0";
}

int CompareVersion(const std::string &a, const std::string &b)
{
    const std::vector<std::string> left = Parts(a);
    const std::vector<std::string> right = Parts(b);
    if (left.empty())
        return -1;
    if (right.empty())
        return 1;
    for (std::size_t i = 0; i < left.size(); ++i) {
        if (i >= right.size())
            return 1;
        const long long x = Number(left[i]);
        const long long y = Number(right[i]);
        if (x != y)
            return x > y ? 1 : -1;
    }
    return right.size() > left.size() ? -1 : 0;
}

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
