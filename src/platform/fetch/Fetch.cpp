/*
 * Runs one HTTP GET at a time on a libcurl multi handle and passes the body, piece by piece, to a
 * sink that collects it in memory or writes it to a work file. A public fetch builds the sink,
 * FetchWith sets its cap and picks the kept or a one-off client, and FetchRun drives the transfer
 * and turns its end into a TFetchResult. The sink is the shared state: the libcurl callbacks,
 * called from inside curl_multi_perform, update its counters, flags and time stamp, and FetchRun
 * judges the outcome by them.
 */
#include "platform/fetch/Fetch.h"

#include "core/Logging.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string_view>
#include <system_error>
#include <unistd.h>

namespace platform::fetch {

namespace {

using TFetchClock = std::chrono::steady_clock;

// The state of one transfer. libcurl holds its address as callback data, so it must outlive the
// FetchRun call that uses it.
struct TFetchSink
{
    // Takes the next piece of the body; false breaks off the transfer.
    std::function<bool(std::string_view)> Write;
    long long Limit = 0;
    long long Bytes = 0;
    // This flag and WriteFailed keep apart two endings that libcurl reports with the same write
    // error.
    bool TooLarge = false;
    bool WriteFailed = false;
    // Last arrival of header or body bytes, on a steady clock so that setting the wall clock
    // cannot fake a stall.
    TFetchClock::time_point LastBytes;
};

// Returning fewer bytes than were offered makes libcurl abort. The cap is checked before the
// write, so the sink never receives more than Limit: with Limit 100 and 90 bytes taken, a piece of
// 10 passes and a piece of 11 is refused whole.
std::size_t FetchAppend(char *data, std::size_t size, std::size_t count, void *user)
{
    auto *sink = static_cast<TFetchSink *>(user);
    const std::size_t bytes = size * count;
    sink->LastBytes = TFetchClock::now();
    if (sink->Bytes + static_cast<long long>(bytes) > sink->Limit) {
        sink->TooLarge = true;
        return 0; // ends the transfer
    }
    if (!sink->Write(std::string_view(data, bytes))) {
        sink->WriteFailed = true;
        return 0;
    }
    sink->Bytes += static_cast<long long>(bytes);
    return bytes;
}

// Header lines count as activity for the stall check, though not towards the byte cap.
std::size_t FetchHeader(char *, std::size_t size, std::size_t count, void *user)
{
    static_cast<TFetchSink *>(user)->LastBytes = TFetchClock::now();
    return size * count;
}

bool FetchStartsWith(const std::string &text, std::string_view prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i])
            return false;
    return true;
}

TFetchResult FetchFailure(TFetchStatus status, std::string message, long code = 0)
{
    TFetchResult result;
    result.Status = status;
    result.HttpCode = code;
    result.Message = std::move(message);
    return result;
}

// Certificate failures fall under Other. The time-out code covers the connect, total and low-speed
// limits alike.
TFetchStatus StatusOfCode(CURLcode code)
{
    switch (code) {
    case CURLE_OPERATION_TIMEDOUT:
        return TFetchStatus::TimeOut;
    case CURLE_COULDNT_CONNECT:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
        return TFetchStatus::ConnectionFailure;
    case CURLE_FILESIZE_EXCEEDED:
        return TFetchStatus::TooLarge;
    case CURLE_UNSUPPORTED_PROTOCOL:
        return TFetchStatus::NotAllowed;
    default:
        return TFetchStatus::Other;
    }
}

} // namespace

// Either handle may be null after construction; FetchRun checks both. The multi handle holds the
// connection cache, which is why keeping this object keeps the connection.
struct TFetchClient::TImpl
{
    CURLM *Multi = nullptr;
    CURL *Easy = nullptr;

    TImpl()
        : Multi(curl_multi_init())
        , Easy(curl_easy_init())
    {}
    ~TImpl()
    {
        // The easy handle goes first; FetchRun has already taken it off the multi handle by then.
        if (Easy)
            curl_easy_cleanup(Easy);
        if (Multi)
            curl_multi_cleanup(Multi);
    }
    TImpl(const TImpl &) = delete;
    TImpl &operator=(const TImpl &) = delete;
};

TFetchClient::TFetchClient()
    : Options(PictureOptions())
    , m_impl(std::make_unique<TImpl>())
{}

// Defined here because the unique_ptr can delete TImpl only where the type is complete.
TFetchClient::~TFetchClient() = default;

namespace {

//! The transfer on the client's handles; the inactivity watch is ours because libcurl only
//! knows whole seconds for a stalled transfer.
TFetchResult FetchRun(TFetchClient::TImpl &client, const std::string &url, const TFetchOptions &options,
                      TFetchSink &sink)
{
    const bool https = FetchStartsWith(url, "https://");
    if (!https && !FetchStartsWith(url, "http://"))
        return FetchFailure(TFetchStatus::NotAllowed, "地址不是http或https：" + url);
    if (options.HttpsOnly && !https)
        return FetchFailure(TFetchStatus::NotAllowed, "地址不是https：" + url);
    if (!client.Multi || !client.Easy)
        return FetchFailure(TFetchStatus::Other, "下载地址失败：" + url + " 无法创建连接");
    CURL *easy = client.Easy;
    // Clears the options of the previous fetch, since several below are set only on a condition
    // and would otherwise carry over. Open connections survive the reset.
    curl_easy_reset(easy);
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, options.HttpsOnly ? "https" : "http,https");
    // an answer that sends us elsewhere is a failure: an https address could be sent to http
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    if (options.ConnectTimeout.count() > 0)
        curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(options.ConnectTimeout.count()));
    if (options.TotalTimeout.count() > 0)
        curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(options.TotalTimeout.count()));
    // Both values are needed for the stop to act; by default it ends a transfer that stays under
    // 1024 bytes a second for 60 seconds.
    if (options.LowSpeedBytes > 0 && options.LowSpeedSeconds > 0) {
        curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, options.LowSpeedBytes);
        curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, options.LowSpeedSeconds);
    }
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    // 2 demands that the certificate's name matches the host.
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!options.CaFile.empty())
        curl_easy_setopt(easy, CURLOPT_CAINFO, options.CaFile.c_str());
    // Keeps libcurl from using signals for its time-outs, which would disturb a program with
    // several threads.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    // Refuses by the declared length before any body arrives; FetchAppend holds answers without a
    // declared length to the same cap.
    curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(sink.Limit));
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, FetchAppend);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, FetchHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &sink);
    // a large receive buffer speeds up packages and libraries; for a picture or a text it would
    // only be allocated and freed again on every fetch of a kept connection
    if (options.MaxBytes > kPictureLimit)
        curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, 256L * 1024);

    if (curl_multi_add_handle(client.Multi, easy) != CURLM_OK)
        return FetchFailure(TFetchStatus::Other, "下载地址失败：" + url + " 无法开始下载");
    const auto readTimeout = options.ReadTimeout;
    // Without this start value the clock's epoch would count as the last activity and the first
    // check could report a stall.
    sink.LastBytes = TFetchClock::now();
    bool stalled = false;
    int running = 1;
    CURLcode code = CURLE_OK;
    // Each perform call does what it can without blocking. `running` drops to 0 when the transfer
    // ends, well or badly; the result is then fetched from the message queue.
    for (;;) {
        if (curl_multi_perform(client.Multi, &running) != CURLM_OK) {
            code = CURLE_FAILED_INIT;
            break;
        }
        if (running == 0)
            break;
        // a wait on the sockets ends early when bytes come; the short slice keeps the
        // inactivity check close to the read time-out
        int waitMs = 1000;
        if (readTimeout.count() > 0) {
            curl_off_t connected = 0;
            curl_easy_getinfo(easy, CURLINFO_CONNECT_TIME_T, &connected);
            const auto now = TFetchClock::now();
            if (connected == 0)
                sink.LastBytes = now; // the connect time-out watches this part
            const auto idle = std::chrono::duration_cast<std::chrono::milliseconds>(now - sink.LastBytes);
            if (idle >= readTimeout) {
                stalled = true;
                break;
            }
            // Never waits past the time-out: with 20000 ms allowed, 5000 ms idle gives a wait of
            // 50 ms, and 19980 ms idle gives 20 ms.
            waitMs = static_cast<int>(std::min<long long>(50, (readTimeout - idle).count()));
        }
        curl_multi_poll(client.Multi, nullptr, 0, waitMs, nullptr);
    }
    if (!stalled) {
        int left = 0;
        // Reads the queue until it is empty, so that no message is left for the next fetch on a
        // kept client.
        while (CURLMsg *msg = curl_multi_info_read(client.Multi, &left))
            if (msg->msg == CURLMSG_DONE && msg->easy_handle == easy)
                code = msg->data.result;
    }
    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    // A kept client adds the same easy handle again on its next fetch, which libcurl refuses while
    // it is still attached.
    curl_multi_remove_handle(client.Multi, easy);

    // Our own verdicts come before libcurl's code: a callback that stopped the transfer shows
    // there only as a write error, which would map to Other.
    if (stalled)
        return FetchFailure(TFetchStatus::TimeOut,
                            "下载地址超时：" + url + " Read Timeout", status);
    if (sink.TooLarge || code == CURLE_FILESIZE_EXCEEDED)
        return FetchFailure(TFetchStatus::TooLarge,
                            "下载地址内容超过" + std::to_string(sink.Limit / (1024 * 1024)) + "MB：" + url, status);
    if (sink.WriteFailed)
        return FetchFailure(TFetchStatus::Other, "下载地址内容无法写入：" + url, status);
    if (code != CURLE_OK)
        return FetchFailure(StatusOfCode(code), "下载地址失败：" + url + " " + curl_easy_strerror(code), status);
    // A redirect such as 302 ends here too, as it is not followed. The body of an error answer has
    // already gone to the sink, so callers must drop it.
    if (status < 200 || status >= 300)
        return FetchFailure(TFetchStatus::HttpStatus, "下载地址失败：" + url + " HTTP " + std::to_string(status),
                            status);
    TFetchResult done;
    done.Status = TFetchStatus::Done;
    done.HttpCode = status;
    return done;
}

// A one-off client lives until the return, and its connection closes with it.
TFetchResult FetchWith(const std::string &url, const TFetchOptions &options, TFetchSink &sink)
{
    sink.Limit = options.MaxBytes;
    if (options.Client)
        return FetchRun(options.Client->Impl(), url, options, sink);
    TFetchClient once;
    return FetchRun(once.Impl(), url, options, sink);
}

} // namespace

// Whatever is not set here, such as the connect time-out and the low-speed stop, stays at the file
// defaults.
TFetchOptions TextOptions()
{
    TFetchOptions options;
    options.ReadTimeout = std::chrono::milliseconds(20000);
    options.MaxBytes = kTextLimit;
    return options;
}

TFetchOptions FileOptions()
{
    return TFetchOptions();
}

TFetchOptions PictureOptions()
{
    TFetchOptions options = TextOptions();
    options.MaxBytes = kPictureLimit;
    return options;
}

TFetchResult FetchText(const std::string &url, const TFetchOptions &options)
{
    std::string body;
    TFetchSink sink;
    sink.Write = [&](std::string_view bytes) {
        body.append(bytes);
        return true;
    };
    TFetchResult result = FetchWith(url, options, sink);
    // The body is handed over only on success, so an error page or a partial text never reaches
    // the caller.
    if (result.Ok())
        result.Body = std::move(body);
    return result;
}

TFetchResult FetchToFile(const std::string &url, const std::filesystem::path &target, const TFetchOptions &options)
{
    // mkstemp makes the work file with mode 0600 and a name no other fetch uses
    std::string work = target.string() + ".partXXXXXX";
    // mkstemp replaces the X's inside `work`, which from here on holds the real name for the
    // rename and the unlink.
    const int fd = ::mkstemp(work.data());
    if (fd < 0)
        return FetchFailure(TFetchStatus::Other,
                            "无法创建下载文件：" + target.string() + " " + std::strerror(errno));
    std::FILE *out = ::fdopen(fd, "wb");
    // A failed fdopen does not take over the descriptor, so it is closed here by hand.
    if (!out) {
        ::close(fd);
        ::unlink(work.c_str());
        return FetchFailure(TFetchStatus::Other, "无法创建下载文件：" + target.string());
    }
    TFetchSink sink;
    sink.Write = [&](std::string_view bytes) {
        // A short write, as on a full disk, ends the transfer through WriteFailed.
        return std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    };
    TFetchResult result = FetchWith(url, options, sink);
    // Closing flushes the last buffered bytes and can itself fail, so it must come before the
    // rename. An earlier failure keeps its own message.
    if (std::fclose(out) != 0 && result.Ok())
        result = FetchFailure(TFetchStatus::Other, "无法保存下载文件：" + target.string());
    if (result.Ok()) {
        std::error_code error;
        // The work file lies in the target's folder, so the rename stays on one file system and
        // replaces the old file in one step.
        std::filesystem::rename(work, target, error);
        if (!error)
            return result;
        result = FetchFailure(TFetchStatus::Other, "无法保存下载文件：" + target.string() + " " + error.message());
    }
    ::unlink(work.c_str());
    return result;
}

bool FetchFileOrLog(const std::string &url, const std::filesystem::path &target, const TFetchOptions &options)
{
    const TFetchResult result = FetchToFile(url, target, options);
    if (!result.Ok())
        core::LogError(result.Message);
    return result.Ok();
}

// An empty answer and a failure look alike here; FetchText tells them apart.
std::string FetchTextOrLog(const std::string &url, const TFetchOptions &options)
{
    TFetchResult result = FetchText(url, options);
    if (!result.Ok())
        core::LogError(result.Message);
    return std::move(result.Body);
}

const char *StatusName(TFetchStatus status)
{
    // Without a default label the compiler can warn when a new status is not handled.
    switch (status) {
    case TFetchStatus::Done:
        return "done";
    case TFetchStatus::TimeOut:
        return "time-out";
    case TFetchStatus::ConnectionFailure:
        return "connection failure";
    case TFetchStatus::HttpStatus:
        return "HTTP status";
    case TFetchStatus::TooLarge:
        return "too large";
    case TFetchStatus::NotAllowed:
        return "not allowed";
    case TFetchStatus::Other:
        break;
    }
    return "other";
}

} // namespace platform::fetch
