#include "services/jsonrpc/HttpPost.h"

#include "core/AsciiText.h"
#include "core/Exception.h"
#include "core/Format.h"
#include "model/ERemoteException.h"

#include <curl/curl.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <mutex>
#include <zlib.h>

namespace services {

namespace {

std::string Trim(std::string text)
{
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.pop_back();
    std::size_t start = 0;
    while (start < text.size() && std::isspace(static_cast<unsigned char>(text[start])))
        ++start;
    return text.substr(start);
}

struct Exchange
{
    THttpReply Reply;
    std::size_t MaxBody = 0;
    bool TooLarge = false;
};

std::size_t OnPostBody(char *data, std::size_t size, std::size_t count, void *user)
{
    auto &exchange = *static_cast<Exchange *>(user);
    const std::size_t bytes = size * count;
    if (exchange.Reply.Body.size() + bytes > exchange.MaxBody) {
        exchange.TooLarge = true;
        return 0;
    }
    exchange.Reply.Body.append(data, bytes);
    return bytes;
}

std::size_t OnPostHeader(char *data, std::size_t size, std::size_t count, void *user)
{
    auto &exchange = *static_cast<Exchange *>(user);
    const std::size_t bytes = size * count;
    const std::string line = Trim(std::string(data, bytes));
    if (line.rfind("HTTP/", 0) == 0) {
        // A new status line (after a redirect or an interim reply) starts the headers afresh.
        exchange.Reply.StatusLine = line;
        exchange.Reply.ContentEncoding.clear();
    } else if (const auto colon = line.find(':'); colon != std::string::npos) {
        if (core::EqualsNoCase(line.substr(0, colon), "Content-Encoding"))
            exchange.Reply.ContentEncoding = Trim(line.substr(colon + 1));
    }
    return bytes;
}

//! Whether the exchange got past connecting (and the TLS handshake): the request was sent or
//! on its way, so the server may have acted on it.
bool RequestLeft(CURL *h)
{
    curl_off_t pretransfer = 0;
    return curl_easy_getinfo(h, CURLINFO_PRETRANSFER_TIME_T, &pretransfer) == CURLE_OK
           && pretransfer > 0;
}

//! Once the request was on its way the server may have acted on it, whatever broke after.
[[noreturn]] void RaiseTransportFailure(bool requestLeft, const std::string &text)
{
    if (requestLeft)
        throw ERpcOutcomeUnknown(text);
    throw ERpcTransportRefused(text);
}

[[noreturn]] void RaiseTransportError(CURLcode code, const char *detail, bool requestLeft)
{
    const std::string text = detail && *detail ? detail : curl_easy_strerror(code);
    switch (code) {
    case CURLE_OPERATION_TIMEDOUT:
        RaiseTransportFailure(requestLeft, "Read timed out.");
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
    case CURLE_RECV_ERROR:
        RaiseTransportFailure(requestLeft, "Connection Closed Gracefully.");
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT: {
        // no connection was made: the transport itself proves that nothing was sent
        const std::string socketText = "Socket Error # " + std::to_string(static_cast<int>(code)) + "\r\n" + text;
        if (!requestLeft)
            throw ERpcNotSent(socketText);
        RaiseTransportFailure(requestLeft, socketText);
    }
    case CURLE_SEND_ERROR:
        RaiseTransportFailure(requestLeft, "Socket Error # " + std::to_string(static_cast<int>(code))
                                               + "\r\n" + text);
    default:
        // TLS failures and the rest keep curl's own description.
        RaiseTransportFailure(requestLeft, text);
    }
}

} // namespace

bool ProvenNotSent(const std::exception &error)
{
    return dynamic_cast<const ERpcNotSent *>(&error) != nullptr;
}

bool RefusedByThePeer(const std::exception &error)
{
    return dynamic_cast<const ERpcRefused *>(&error) != nullptr && !ProvenNotSent(error)
           && dynamic_cast<const ERpcTransportRefused *>(&error) == nullptr;
}

bool IsRpcOutcomeUnknown(const std::exception &error)
{
    return FailureOutcome(error) == EPeerOutcome::Unknown;
}

EPeerOutcome FailureOutcome(const std::exception &error)
{
    return dynamic_cast<const ERpcRefused *>(&error) != nullptr ? EPeerOutcome::Refused
                                                                : EPeerOutcome::Unknown;
}

std::string CashierFailureText(const std::exception &error)
{
    // the member centre's own words of its refusal, where it gave some
    const auto *remote = dynamic_cast<const model::ERemoteException *>(&error);
    const std::string text = remote && !remote->AddonMessage().empty() ? remote->AddonMessage() : error.what();
    std::string shown;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // a line in the till's or the peer's words carries Chinese; the transport's are ASCII
        const bool words = std::any_of(line.begin(), line.end(), [](char c) { return (static_cast<unsigned char>(c) & 0x80) != 0; });
        if (words)
            shown += (shown.empty() ? "" : "\r\n") + line;
        start = end + 1;
    }
    if (!shown.empty())
        return shown;
    return FailureOutcome(error) == EPeerOutcome::Refused ? "服务器返回错误，请稍后再试！"
                                                          : "网络异常，未收到服务器的应答！";
}

struct TJsonCookieStore::Impl
{
    std::once_flag Made;
    CURLSH *Share = nullptr;
    std::array<std::mutex, CURL_LOCK_DATA_LAST> Locks;

    void Make()
    {
        Share = curl_share_init();
        curl_share_setopt(Share, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
        curl_share_setopt(Share, CURLSHOPT_USERDATA, this);
        curl_share_setopt(
            Share,
            CURLSHOPT_LOCKFUNC,
            +[](CURL *, curl_lock_data data, curl_lock_access, void *user) {
                static_cast<Impl *>(user)->Locks[data].lock();
            });
        curl_share_setopt(
            Share, CURLSHOPT_UNLOCKFUNC, +[](CURL *, curl_lock_data data, void *user) {
                static_cast<Impl *>(user)->Locks[data].unlock();
            });
    }
};

// The share is made at the first request that carries the store, not with the store: a store
// is made at every start, and the HTTP library is opened at its first use.
TJsonCookieStore::TJsonCookieStore()
    : m_impl(std::make_unique<Impl>())
{}

TJsonCookieStore::~TJsonCookieStore()
{
    if (m_impl->Share)
        curl_share_cleanup(m_impl->Share);
}

void *TJsonCookieStore::Handle() const
{
    std::call_once(m_impl->Made, [this] { m_impl->Make(); });
    return m_impl->Share;
}

THttpReply HttpPost(const THttpPostRequest &request)
{
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
    if (!curl)
        throw core::Exception("Socket Error: cannot create an HTTP client");

    curl_slist *headers = nullptr;
    for (const auto &[name, value] : request.Headers)
        headers = curl_slist_append(headers, (name + ": " + value).c_str());
    // curl would otherwise add these on its own.
    headers = curl_slist_append(headers, "Expect:");
    std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headerList(headers,
                                                                           curl_slist_free_all);

    Exchange exchange;
    exchange.MaxBody = request.MaxBodyBytes;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    CURL *h = curl.get();
    curl_easy_setopt(h, CURLOPT_URL, request.Url.c_str());
    if (request.Get) {
        curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
    } else {
        curl_easy_setopt(h, CURLOPT_POST, 1L);
        curl_easy_setopt(h, CURLOPT_POSTFIELDS, request.Body.data());
        curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.Body.size()));
    }
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, OnPostBody);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &exchange);
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, OnPostHeader);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, &exchange);
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!request.CaFile.empty())
        curl_easy_setopt(h, CURLOPT_CAINFO, request.CaFile.c_str());
    if (request.ConnectTimeoutMs > 0)
        curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(request.ConnectTimeoutMs));
    if (request.ReadTimeoutMs > 0)
        curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(request.ReadTimeoutMs));
    if (request.Cookies) {
        curl_easy_setopt(h, CURLOPT_SHARE, static_cast<CURLSH *>(request.Cookies->Handle()));
        curl_easy_setopt(h, CURLOPT_COOKIEFILE, "");
    }

    const CURLcode code = curl_easy_perform(h);
    if (exchange.TooLarge)
        throw core::EReadError(core::Format("Reply larger than %d bytes",
                                            static_cast<std::int64_t>(request.MaxBodyBytes)));
    if (code != CURLE_OK)
        RaiseTransportError(code, errorBuffer, RequestLeft(h));

    long status = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    exchange.Reply.Status = static_cast<int>(status);
    if (status >= 400) {
        const std::string line = exchange.Reply.StatusLine.empty()
                                     ? "HTTP/1.1 " + std::to_string(status)
                                     : exchange.Reply.StatusLine;
        // A 5xx (a gateway's 502 or 504, a server that failed after booking): the server may
        // have done the work. A 4xx refused the request before acting on it.
        if (status >= 500)
            throw ERpcOutcomeUnknown(line);
        throw ERpcTransportRefused(line);
    }
    return std::move(exchange.Reply);
}

THttpReply HttpGet(const std::string &url, int connectMs, int readMs, std::size_t maxBytes)
{
    THttpPostRequest request;
    request.Url = url;
    request.Get = true;
    request.ConnectTimeoutMs = connectMs;
    request.ReadTimeoutMs = connectMs + readMs;
    request.MaxBodyBytes = maxBytes;
    return HttpPost(request);
}

std::string GunzipBounded(const std::string &compressed, std::size_t maxBytes)
{
    z_stream stream{};
    if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK)
        throw core::EReadError("Invalid gzip reply");
    std::unique_ptr<z_stream, decltype(&inflateEnd)> guard(&stream, inflateEnd);
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(compressed.data()));
    stream.avail_in = static_cast<uInt>(compressed.size());
    std::string out;
    std::array<char, 16384> block{};
    int rc = Z_OK;
    while (rc != Z_STREAM_END) {
        stream.next_out = reinterpret_cast<Bytef *>(block.data());
        stream.avail_out = static_cast<uInt>(block.size());
        rc = inflate(&stream, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END)
            throw core::EReadError("Invalid gzip reply");
        const std::size_t produced = block.size() - stream.avail_out;
        if (out.size() + produced > maxBytes)
            throw core::EReadError(core::Format("Reply larger than %d bytes after decompression",
                                                static_cast<std::int64_t>(maxBytes)));
        out.append(block.data(), produced);
        if (rc == Z_OK && produced == 0 && stream.avail_in == 0)
            throw core::EReadError("Invalid gzip reply");
    }
    return out;
}

} // namespace services
