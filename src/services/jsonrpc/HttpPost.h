// One HTTP POST on libcurl, as the JSON-RPC caller needs it: our own headers
// only (no "Expect: 100-continue", no automatic decoding), a read time-out only
// when asked, TLS verified against the system store or a configured CA file,
// and failures turned into texts that carry the markers the operations
// translate for the cashier ("Socket Error", "Connection Closed Gracefully.",
// "Read timed out.", the HTTP status line).
#pragma once

#include "core/Exception.h"

#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace services {

//! A call whose request left the till but brought back no usable reply (a time-out, a reset or
//! a connection closed mid-reply, a cut body or one that is not JSON, a gateway's 502 or 504):
//! the server may have carried it out. The text is the one the plain failure would have.
class ERpcOutcomeUnknown : public core::Exception
{
public:
    using core::Exception::Exception;
    const char *ClassName() const noexcept override { return "ERpcOutcomeUnknown"; }
};

//! A call that did nothing at the peer by the peer's own word (a JSON-RPC error object, an HTTP
//! 4xx), or one the request of which never reached it (no TLS session). A road reads such a
//! refusal back before it believes it: a peer may answer an error object after it booked.
class ERpcRefused : public core::Exception
{
public:
    using core::Exception::Exception;
    const char *ClassName() const noexcept override { return "ERpcRefused"; }
};

//! A refusal the transport itself proves: no connection was ever made (the peer's address could
//! not be resolved, or nothing accepted the connection), so not one byte of the request left the
//! till and nothing can have moved. A road takes it as refused without reading it back (the
//! read-back would meet the same closed door and could never tell). A time-out, or a connection
//! cut while the request was being sent, is never one of these: the peer may have the request.
class ERpcNotSent : public ERpcRefused
{
public:
    using ERpcRefused::ERpcRefused;
    const char *ClassName() const noexcept override { return "ERpcNotSent"; }
};

//! A refusal the transport gave, no word of the peer: an HTTP 4xx status line (a gateway's or a
//! proxy's as much as the peer's), a TLS session never made. It is a refusal as every ERpcRefused is
//! (the request did nothing by any account the till has), but a road that believes only the peer's
//! own word (a request sent again after one whose outcome is not known) tells it apart.
class ERpcTransportRefused : public ERpcRefused
{
public:
    using ERpcRefused::ERpcRefused;
};

//! What the cashier is told of a request that never left the till: the peer could not be reached,
//! so nothing was taken or given back and the operation may simply be tried again.
inline constexpr const char *kNotSentText = "无法连接服务器，本次请求未发出，请检查网络后重试！";

//! How a remote call that moves money or value ended. It is told from the failure's type and the
//! reply's proof, never from an error's words: the words differ between transports and versions,
//! and a wrong guess takes or gives money twice.
enum class EPeerOutcome
{
    Done,    //!< the reply proves the work (its record or bill, its own number and amount)
    Refused, //!< the peer did not do it
    Unknown, //!< the request may have been applied: read it back before anything touches it again
};

//! Whether the failure's outcome is unknown: anything but a proven refusal (the same answer as
//! FailureOutcome; a plain exception after the request may have left is unknown).
bool IsRpcOutcomeUnknown(const std::exception &error);

//! The outcome of a call that raised: Refused only for an ERpcRefused, Unknown for everything
//! else (the transport's lost replies, a reply that could not be read, any failure whose cause is
//! not a proven refusal).
EPeerOutcome FailureOutcome(const std::exception &error);

//! Whether the failure proves that the request never left the till (ERpcNotSent): a refusal that
//! needs no read-back.
bool ProvenNotSent(const std::exception &error);

//! Whether the failure is the peer's own refusal (its error object, its own answer that it did not
//! do the call): an ERpcRefused that is neither a transport's refusal (ERpcTransportRefused) nor a
//! request that never left the till (ERpcNotSent).
bool RefusedByThePeer(const std::exception &error);

//! What the cashier is told of a failed call, after the till's own words of what failed: the
//! lines of the failure's text in the till's words or the peer's (the network wording put before
//! a transport's text, a member centre's own refusal), without the transport's or an engine's
//! English ("Connection Closed Gracefully.", "500 : Read Timeout"), which only the log keeps;
//! a failure with no such line is named by its outcome. Only for showing: never decide from it.
std::string CashierFailureText(const std::exception &error);

//! A cookie store that several callers (and threads) share: a cookie set by
//! one reply goes out with the later requests of every caller using the store.
class TJsonCookieStore
{
public:
    TJsonCookieStore();
    ~TJsonCookieStore();
    TJsonCookieStore(const TJsonCookieStore &) = delete;
    TJsonCookieStore &operator=(const TJsonCookieStore &) = delete;

    //! The libcurl share handle (CURLSH*).
    void *Handle() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

//! The bound of a reply body, as received and after gzip inflation. The largest real reply is
//! a master-data download page of 5,000 items: about 10 MB of JSON with two barcodes, a grade
//! and a matrix per item. 64 MB leaves more than six times that for richer items and refuses a
//! small compressed reply that would inflate to hundreds of megabytes before it is parsed.
inline constexpr std::size_t kMaxReplyBytes = 64u * 1024u * 1024u;

struct THttpPostRequest
{
    std::string Url;
    std::vector<std::pair<std::string, std::string>> Headers;
    std::string Body;
    //! Whole-exchange time-out in milliseconds; 0 or less: none.
    int ReadTimeoutMs = 0;
    int ConnectTimeoutMs = 15000;
    //! A PEM file of trusted CAs in addition to the system store; empty: system store only.
    std::string CaFile;
    std::shared_ptr<TJsonCookieStore> Cookies;
    //! Largest reply body accepted as received.
    std::size_t MaxBodyBytes = kMaxReplyBytes;
    //! A GET of the address instead of a POST (the body is not sent).
    bool Get = false;
};

struct THttpReply
{
    int Status = 0;
    std::string StatusLine;
    //! The reply's Content-Encoding header as sent (last one wins), empty when none.
    std::string ContentEncoding;
    std::string Body;
};

//! Posts the request. Raises core::Exception for a transport failure or an HTTP
//! status of 400 or more (its text is the status line, "HTTP/1.1 500 Internal Server Error"):
//! ERpcOutcomeUnknown once the request was on its way (connected, TLS done) and for every 5xx,
//! ERpcNotSent when no connection could be made (the host not resolved, the connection refused),
//! ERpcRefused when it never reached the server otherwise and for a 4xx.
THttpReply HttpPost(const THttpPostRequest &request);

//! Fetches the address with a GET, TLS verified as for a POST: `connectMs` to connect and
//! `readMs` more to receive. Raises as HttpPost does.
THttpReply HttpGet(const std::string &url, int connectMs, int readMs, std::size_t maxBytes = kMaxReplyBytes);

//! Inflates a gzip stream; raises core::EReadError beyond maxBytes or for a broken stream.
std::string GunzipBounded(const std::string &compressed, std::size_t maxBytes);

} // namespace services
