#include "sync/DownloadErrors.h"

namespace synch {

namespace {

struct TKnownError
{
    const char *Mark;
    const char *Text;
};

// an outdated client reads the server's answer short: the stream error comes first, since a
// short read can also run the reader out of memory
constexpr TKnownError kKnownErrors[] = {
    {"Stream read error", "客户端版本过低, 请更新客户端版本"},
    {"Out of memory", "发生内存溢出，请重新启动系统"},
};

const char *KnownText(const std::string &message)
{
    for (const TKnownError &known : kKnownErrors) {
        if (message.find(known.Mark) != std::string::npos)
            return known.Text;
    }
    return nullptr;
}

} // namespace

std::string TranslateDownloadError(const std::string &message)
{
    const char *known = KnownText(message);
    return known ? known : message;
}

std::string TranslateDownloadError(const std::string &message, const std::string &prefix)
{
    const char *known = KnownText(message);
    return known ? known : prefix + message;
}

} // namespace synch
