/*
 * Compares dotted version texts part by part as numbers, so "1.10" ranks above "1.9"; the first
 * differing part decides. GetFileVersion gives a fixed text and does not look at the path.
 */
#include "core/Version.h"

#include <cctype>
#include <charconv>
#include <vector>

namespace core {

namespace {

std::vector<std::string> Parts(const std::string &text)
{
    std::vector<std::string> parts;
    if (text.empty())
        return parts;
    std::size_t from = 0;
    for (;;) {
        const std::size_t dot = text.find('.', from);
        // Empty parts are kept: "1..2" gives "1", "" and "2", and the empty one later counts 0.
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
    // Digits at the front are enough, so "12b" counts 12; a number too large for long long counts
    // 0.
    if (std::from_chars(begin, end, value).ec != std::errc())
        return 0;
    return value;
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
    // Missing parts are not read as zeros: "1" against "1.0" gives -1, and the reverse gives 1.
    return right.size() > left.size() ? -1 : 0;
}

} // namespace core
