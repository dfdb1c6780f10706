#include "services/json/TextLimits.h"

namespace services::json {

namespace {

bool IsContinuation(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

} // namespace

std::size_t CharCount(std::string_view text)
{
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!IsContinuation(text[i]) || i == 0)
            ++count;
    }
    return count;
}

std::string FirstChars(std::string_view text, std::size_t count)
{
    std::size_t seen = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (i > 0 && IsContinuation(text[i]))
            continue;
        if (seen == count)
            return std::string(text.substr(0, i));
        ++seen;
    }
    return std::string(text);
}

std::string LastChars(std::string_view text, std::size_t count)
{
    const std::size_t total = CharCount(text);
    if (total <= count)
        return std::string(text);
    std::size_t skip = total - count;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (i > 0 && IsContinuation(text[i]))
            continue;
        if (skip == 0)
            return std::string(text.substr(i));
        --skip;
    }
    return {};
}

} // namespace services::json
