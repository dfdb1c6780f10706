#include "localdb/SchemaScript.h"

#include "core/Exception.h"

namespace localdb {

namespace detail {
extern const std::string_view kMysqlfile;
}

std::string_view BuiltInScript(std::string_view name)
{
    if (name == "mysqlfile")
        return detail::kMysqlfile;
    throw core::Exception("Resource " + std::string(name) + " not found");
}

namespace {

bool IsBlank(char c)
{
    return static_cast<unsigned char>(c) <= ' ';
}

std::string Trimmed(std::string_view text)
{
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && IsBlank(text[begin]))
        ++begin;
    while (end > begin && IsBlank(text[end - 1]))
        --end;
    return std::string(text.substr(begin, end - begin));
}

} // namespace

std::vector<std::string> SplitSqlScript(std::string_view script)
{
    std::vector<std::string> statements;
    std::string current;
    bool hasCode = false; // the statement so far holds more than blanks and comments
    std::size_t i = 0;
    const std::size_t n = script.size();
    auto flush = [&] {
        if (hasCode)
            statements.push_back(Trimmed(current));
        current.clear();
        hasCode = false;
    };
    while (i < n) {
        const char c = script[i];
        if (c == '\'' || c == '"') {
            const std::size_t close = [&] {
                std::size_t j = i + 1;
                while (j < n) {
                    if (script[j] == c) {
                        if (j + 1 < n && script[j + 1] == c) { // doubled quote inside
                            j += 2;
                            continue;
                        }
                        return j;
                    }
                    ++j;
                }
                return std::string_view::npos;
            }();
            if (close == std::string_view::npos)
                throw core::Exception("SQL script: unterminated quoted text");
            current.append(script.substr(i, close + 1 - i));
            hasCode = true;
            i = close + 1;
        } else if (c == '/' && i + 1 < n && script[i + 1] == '*') {
            const std::size_t close = script.find("*/", i + 2);
            if (close == std::string_view::npos)
                throw core::Exception("SQL script: unterminated comment");
            i = close + 2;
            current.push_back(' ');
        } else if (c == '-' && i + 1 < n && script[i + 1] == '-') {
            const std::size_t close = script.find('\n', i);
            i = close == std::string_view::npos ? n : close + 1;
            current.push_back(' ');
        } else if (c == ';') {
            flush();
            ++i;
        } else {
            if (!IsBlank(c))
                hasCode = true;
            current.push_back(c);
            ++i;
        }
    }
    flush();
    return statements;
}

} // namespace localdb
