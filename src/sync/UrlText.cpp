/*
 * Fetches one address with libcurl and hands the body piece by piece to a sink, which either
 * collects text in memory or writes a file. UrlToText and UrlToFile each set up a TSink with a
 * byte limit and a Write function, then call Fetch, which runs the transfer and judges the result.
 * Append sits between curl and the sink, counts the bytes and ends the transfer when the limit is
 * passed or a write fails. It records the reason in the sink, and Fetch reads it afterwards to log
 * the right cause.
 */
#include "sync/UrlText.h"

#include "core/Logging.h"

#include <curl/curl.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string_view>

namespace synch {

namespace {

constexpr long kConnectSeconds = 20;
//! A file transfer slower than this many bytes a second for a whole minute is broken off;
//! the package may take longer than a text's 20 seconds as a whole.
constexpr long kLowSpeedBytes = 1024;
constexpr long kLowSpeedSeconds = 60;

// State of one transfer. Limit and Write must be set before Fetch; Bytes and the two flags belong
// to Append, so each transfer needs a fresh sink.
struct TSink
{
    std::function<bool(std::string_view)> Write;
    long long Limit = 0;
    long long Bytes = 0;
    bool TooLong = false;
    bool Failed = false;
};

std::size_t Append(char *data, std::size_t size, std::size_t count, void *user)
{
    auto *sink = static_cast<TSink *>(user);
    const std::size_t bytes = size * count;
    // The check comes before the write, so no more than Limit bytes ever reach Write. A body of
    // exactly Limit bytes still passes; with a limit of 100 and 90 stored, a piece of 10 is taken
    // and one of 11 ends the transfer.
    if (sink->Bytes + static_cast<long long>(bytes) > sink->Limit) {
        sink->TooLong = true;
        return 0; // ends the transfer
    }
    if (!sink->Write(std::string_view(data, bytes))) {
        sink->Failed = true;
        return 0;
    }
    sink->Bytes += static_cast<long long>(bytes);
    return bytes;
}

bool StartsWith(const std::string &text, const char *prefix)
{
    return text.rfind(prefix, 0) == 0;
}

//! One GET into the sink; true for a whole body of a 2xx answer. `wholeSeconds` 0: no limit
//! on the whole transfer, only on a stalled one.
bool Fetch(const std::string &url, TSink &sink, long wholeSeconds)
{
    if (!StartsWith(url, "http://") && !StartsWith(url, "https://")) {
        core::LogError("地址不是http或https：" + url);
        return false;
    }
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
    if (!curl)
        return false;
    curl_easy_setopt(curl.get(), CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl.get(), CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirects are followed, so the scheme check above covers just the first address; this option
    // keeps later hops to http and https too.
    curl_easy_setopt(curl.get(), CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl.get(), CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl.get(), CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(curl.get(), CURLOPT_CONNECTTIMEOUT, kConnectSeconds);
    if (wholeSeconds > 0) {
        curl_easy_setopt(curl.get(), CURLOPT_TIMEOUT, wholeSeconds);
    } else {
        curl_easy_setopt(curl.get(), CURLOPT_LOW_SPEED_LIMIT, kLowSpeedBytes);
        curl_easy_setopt(curl.get(), CURLOPT_LOW_SPEED_TIME, kLowSpeedSeconds);
    }
    curl_easy_setopt(curl.get(), CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl.get(), CURLOPT_SSL_VERIFYHOST, 2L);
    // Keeps libcurl from using signals for its time-outs, which matters in a program with several
    // threads.
    curl_easy_setopt(curl.get(), CURLOPT_NOSIGNAL, 1L);
    // Lets curl give up early when the server announces too large a size; a body of unannounced
    // length is caught by the count in Append.
    curl_easy_setopt(curl.get(), CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(sink.Limit));
    curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, Append);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &sink);
    const CURLcode code = curl_easy_perform(curl.get());
    long status = 0;
    curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &status);
    // The sink's flags are looked at before the curl code, because a transfer ended by Append
    // comes back as a general write error that would hide the cause.
    if (sink.TooLong || code == CURLE_FILESIZE_EXCEEDED) {
        core::LogError("下载地址内容超过" + std::to_string(sink.Limit / (1024 * 1024)) + "MB：" + url);
        return false;
    }
    if (sink.Failed) {
        core::LogError("下载地址内容无法写入：" + url);
        return false;
    }
    if (code != CURLE_OK) {
        core::LogError("下载地址失败：" + url + " " + curl_easy_strerror(code));
        return false;
    }
    // Curl counts an answer such as 404 as a successful transfer and its body has already gone to
    // the sink, so the status decides whether that body may be used.
    if (status < 200 || status >= 300) {
        core::LogError("下载地址失败：" + url + " HTTP " + std::to_string(status));
        return false;
    }
    return true;
}

constexpr long kTextSeconds = 20;

} // namespace

std::string UrlToText(const std::string &url)
{
    std::string text;
    TSink sink;
    sink.Limit = kUrlTextLimit;
    sink.Write = [&](std::string_view bytes) {
        text.append(bytes);
        return true;
    };
    // Text gathered before a failure is dropped, so a caller never gets half a body; an empty body
    // and a failure look the same.
    return Fetch(url, sink, kTextSeconds) ? text : std::string();
}

bool UrlToFile(const std::string &url, const std::filesystem::path &file, long long limit)
{
    std::filesystem::path work = file;
    work += ".part";
    std::unique_ptr<std::FILE, decltype(&std::fclose)> out(std::fopen(work.c_str(), "wb"), std::fclose);
    if (!out) {
        core::LogError("无法创建下载文件：" + work.string());
        return false;
    }
    TSink sink;
    sink.Limit = limit;
    sink.Write = [&](std::string_view bytes) {
        return std::fwrite(bytes.data(), 1, bytes.size(), out.get()) == bytes.size();
    };
    bool whole = Fetch(url, sink, 0);
    // Buffered bytes may reach the disk only at the close, so a failed close also counts as a
    // broken download. The file is released from the pointer to avoid a second close, and it is
    // closed before the rename or removal below.
    if (std::fclose(out.release()) != 0)
        whole = false;
    std::error_code error;
    if (whole)
        std::filesystem::rename(work, file, error);
    if (!whole || error) {
        if (error)
            core::LogError("无法保存下载文件：" + file.string() + " " + error.message());
        // Covers a failed transfer as well as a failed rename, so no work file is left behind; an
        // error of the removal itself is ignored.
        std::filesystem::remove(work, error);
        return false;
    }
    return true;
}

} // namespace synch
