#include "sync/UrlText.h"

#include "core/Logging.h"

#include <curl/curl.h>

#include <memory>

namespace synch {

namespace {

constexpr long kSeconds = 20;

struct TBody
{
    std::string Text;
    bool TooLong = false;
};

std::size_t Append(char *data, std::size_t size, std::size_t count, void *user)
{
    auto *body = static_cast<TBody *>(user);
    const std::size_t bytes = size * count;
    if (body->Text.size() + bytes > static_cast<std::size_t>(kUrlTextLimit)) {
        body->TooLong = true;
        return 0; // ends the transfer
    }
    body->Text.append(data, bytes);
    return bytes;
}

bool StartsWith(const std::string &text, const char *prefix)
{
    return text.rfind(prefix, 0) == 0;
}

} // namespace

std::string UrlToText(const std::string &url)
{
    if (!StartsWith(url, "http://") && !StartsWith(url, "https://")) {
        core::LogError("地址不是http或https：" + url);
        return {};
    }
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
    if (!curl)
        return {};
    TBody body;
    curl_easy_setopt(curl.get(), CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl.get(), CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl.get(), CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl.get(), CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl.get(), CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(curl.get(), CURLOPT_CONNECTTIMEOUT, kSeconds);
    curl_easy_setopt(curl.get(), CURLOPT_TIMEOUT, kSeconds);
    curl_easy_setopt(curl.get(), CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl.get(), CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(curl.get(), CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl.get(), CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(kUrlTextLimit));
    curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, Append);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &body);
    const CURLcode code = curl_easy_perform(curl.get());
    long status = 0;
    curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &status);
    if (body.TooLong || code == CURLE_FILESIZE_EXCEEDED) {
        core::LogError("下载地址内容超过8MB：" + url);
        return {};
    }
    if (code != CURLE_OK) {
        core::LogError("下载地址失败：" + url + " " + curl_easy_strerror(code));
        return {};
    }
    if (status < 200 || status >= 300) {
        core::LogError("下载地址失败：" + url + " HTTP " + std::to_string(status));
        return {};
    }
    return body.Text;
}

} // namespace synch
