/*
 * Posts a finished message over HTTP with libcurl and hands the answer's body back to it. Dispatch
 * holds the lock for the whole call and repeats the post when the server has lost the session and
 * the login hook agrees. Post sets up the handle, runs the transfer and sorts the outcome; its
 * failures leave through Fail, which shows them to the failure hook and then throws.
 */
#include "services/ro/TROHTTPChannel.h"

#include "model/runtime/ROExceptions.h"

#include "core/Exception.h"
#include "services/ro/IROMessage.h"
#include "services/ro/ROErrors.h"

#include <curl/curl.h>

#include <algorithm>

namespace services {

namespace {

// What the two callbacks gather during one transfer. Post sets the limit before it starts; the
// initial 0 would refuse any body that is not empty.
struct Reply
{
    std::string body;
    std::string statusLine;
    std::size_t limit = 0;
    bool tooLarge = false;
};

std::size_t OnBody(char *data, std::size_t size, std::size_t count, void *user)
{
    auto *reply = static_cast<Reply *>(user);
    const std::size_t bytes = size * count;
    // The check comes before the append, so the body never grows past the limit. With a limit of
    // 100 and 90 bytes held, a piece of 10 is taken and one of 11 stops the transfer.
    if (reply->body.size() + bytes > reply->limit) {
        reply->tooLarge = true;
        return 0; // stops the transfer
    }
    reply->body.append(data, bytes);
    return bytes;
}

std::size_t OnHeader(char *data, std::size_t size, std::size_t count, void *user)
{
    auto *reply = static_cast<Reply *>(user);
    const std::size_t bytes = size * count;
    std::string line(data, bytes);
    // Every status line starts "HTTP/"; a redirect or 100 Continue is followed
    // by the final one, which is the one kept.
    if (line.rfind("HTTP/", 0) == 0) {
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
            line.pop_back();
        reply->statusLine = line;
    }
    // libcurl takes any other count as an error and ends the transfer, so lines that are not kept
    // must be counted in full too.
    return bytes;
}

// The texts of the failures the till words for the cashier, in the form its
// network wording recognises.
std::string TransportText(CURLcode rc, bool connected, const char *detail)
{
    switch (rc) {
    case CURLE_COULDNT_CONNECT:
        return "Socket Error # 10061\r\nConnection refused.";
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        return "Socket Error # 11001\r\nHost not found.";
    case CURLE_OPERATION_TIMEDOUT:
        // The same curl code covers both time-outs, so the caller tells them apart by whether a
        // connection was ever made.
        return connected ? "Read timed out." : "Socket Error # 10060\r\nConnection timed out.";
    case CURLE_GOT_NOTHING:
        return "Connection Closed Gracefully.";
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
        return "Socket Error # 10054\r\nConnection reset by peer.";
    default:
        break;
    }
    std::string text = curl_easy_strerror(rc);
    if (detail && *detail)
        text += std::string(": ") + detail;
    return text;
}

} // namespace

// Defined here so that the header needs nothing from curl. The handle stays null until the first
// Post, hence the check before the clean-up.
struct TROHTTPChannel::Curl
{
    CURL *handle = nullptr;
    ~Curl()
    {
        if (handle)
            curl_easy_cleanup(handle);
    }
};

TROHTTPChannel::TROHTTPChannel(TROHTTPChannelSettings settings)
    : m_settings(std::move(settings))
    , m_curl(std::make_unique<Curl>())
{}

// Must stay in this file, because the unique_ptr can delete a Curl only where the type is
// complete.
TROHTTPChannel::~TROHTTPChannel() = default;

void TROHTTPChannel::SetTargetUrl(std::string url)
{
    std::lock_guard lock(m_mutex);
    m_settings.TargetUrl = std::move(url);
}

void TROHTTPChannel::SetTimeoutMs(long ms)
{
    std::lock_guard lock(m_mutex);
    m_settings.TimeoutMs = ms;
}

void TROHTTPChannel::Fail(const std::string &text)
{
    // One error object serves both the hook and the throw, so the log and the caller get the same
    // text.
    EROTransportError error(text);
    if (m_onFailure) {
        try {
            m_onFailure(error);
        } catch (...) {
            // The hook only watches: the call's own failure is what goes on.
        }
    }
    throw error;
}

void TROHTTPChannel::Dispatch(IROMessage &message)
{
    // Also held while the hooks run, and std::mutex is not recursive. A hook that makes a call of
    // its own, such as a new login, needs another channel for it.
    std::lock_guard lock(m_mutex);
    for (;;) {
        // Stands outside the try, so a transport failure is never answered with a second post.
        std::string reply = Post(message.RequestData());
        try {
            message.ProcessReply(std::move(reply));
            return;
        } catch (const model::EROSessionNotFound &e) {
            if (!m_onLoginNeeded || !m_onLoginNeeded(e))
                throw;
        }
    }
}

std::string TROHTTPChannel::Post(const std::string &body)
{
    // the handle is made at the first call, not with the channel: the channel is made at every
    // start, which makes no call before the login
    if (!m_curl->handle)
        m_curl->handle = curl_easy_init();
    CURL *curl = m_curl->handle;
    if (!curl)
        Fail("Cannot create an HTTP connection");
    // Every call starts from the channel's own settings, never from the last call's.
    curl_easy_reset(curl);

    // libcurl gets the addresses of this and of errorBuffer, so both must live until the transfer
    // is over. The reset at the next call drops those pointers.
    Reply reply;
    reply.limit = m_settings.MaxReplyBytes;
    char errorBuffer[CURL_ERROR_SIZE] = {};

    curl_slist *headers = nullptr;
    headers = curl_slist_append(headers, "Content-Type: application/octet-stream");
    headers = curl_slist_append(headers, "Connection: close");
    // An empty value removes the header, so libcurl does not hold back a larger body to wait for a
    // 100 Continue.
    headers = curl_slist_append(headers, "Expect:");

    curl_easy_setopt(curl, CURLOPT_URL, m_settings.TargetUrl.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_POST, 1L);
    // libcurl does not copy the body, which must stay unchanged until the transfer ends. The size
    // is given apart because binary data may contain zero bytes.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.data());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, m_settings.UserAgent.c_str());
    // Keeps libcurl from using signals for its time-outs, which does not go with several threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_FORBID_REUSE, 1L); // keep-alive off
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!m_settings.CaFile.empty())
        curl_easy_setopt(curl, CURLOPT_CAINFO, m_settings.CaFile.c_str());
    if (m_settings.TimeoutMs > 0)
        curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, m_settings.TimeoutMs);
    // The smaller positive time wins: 5000 for the call and 15000 to connect gives 5000, while 0
    // for the call leaves 15000. If neither is positive, libcurl's own connect time-out applies.
    long connectMs = m_settings.ConnectTimeoutMs;
    if (m_settings.TimeoutMs > 0 && (connectMs <= 0 || m_settings.TimeoutMs < connectMs))
        connectMs = m_settings.TimeoutMs;
    if (connectMs > 0)
        curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, connectMs);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, OnHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &reply);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);

    const CURLcode rc = curl_easy_perform(curl);
    // Freed before the checks below, since Fail throws and would skip it.
    curl_slist_free_all(headers);

    // Comes before the check of rc: stopping in OnBody also makes libcurl report a write error,
    // which would hide the real reason.
    if (reply.tooLarge)
        Fail("Reply too large");
    if (rc != CURLE_OK) {
        curl_off_t connectTime = 0;
        curl_easy_getinfo(curl, CURLINFO_CONNECT_TIME_T, &connectTime);
        Fail(TransportText(rc, connectTime > 0, errorBuffer));
    }
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    // Redirects are not followed, so a 302 fails here too. The server's own status line is the
    // error text, or one such as "HTTP/1.1 503" when none was kept.
    if (status < 200 || status > 299)
        Fail(reply.statusLine.empty() ? "HTTP/1.1 " + std::to_string(status) : reply.statusLine);
    // The move is needed: a member of a local variable would otherwise be copied.
    return std::move(reply.body);
}

} // namespace services
