// One JSON-RPC endpoint of the tenant's services: host, port, path and the
// identity and signing headers it expects. Call writes the request, posts it,
// signs it, reads the reply (gzip too) and turns it into a result object.
//
// Every call works on an immutable snapshot of the caller's settings, taken
// when the call starts, so a time-out, token or book code set for one call
// never reaches a call another thread makes at the same time. The
// process-wide identity (TokenValid, book code, sign secret) is shared and
// thread-safe.
#pragma once

#include "services/jsonrpc/HttpPost.h"
#include "services/jsonrpc/JsonRpcClient.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace core {
class IClock;
}

namespace services {

//! The settings of one caller; a call takes a copy.
struct TJsonCallerSettings
{
    //! Plain http only where an endpoint is configured so; https is verified.
    bool UseHttps = false;
    std::string Host;
    int Port = 80;
    std::string Path;
    //! Milliseconds; applied only when above 0.
    int ReadTimeout = 0;
    std::string BookCode;
    //! Explicit signing values; they replace the generated ones when
    //! Timestamp or Nonce is not empty.
    std::string Timestamp;
    std::string Nonce;
    std::string Signature;
    //! Sends "Content-Encoding: gzip"; the body itself stays uncompressed.
    bool GzipRequest = false;
    std::string PosToken;
    std::string TraceId;
    bool JsonContentType = false;
    //! Gateway mode: x-jsonrpcmode, x-environment, pos-signature and the gateway error form.
    bool NewMode = false;
    std::string Environment;
    //! Trusted CA file for https in addition to the system store.
    std::string CaFile;
    //! Bound of a reply body, before and after gzip inflation.
    std::size_t MaxReplyBytes = kMaxReplyBytes;
    std::shared_ptr<TJsonCookieStore> CookieManager;

    //! "http://host[:port]/path" (https when UseHttps); port 80 (443 for https) is left out.
    std::string Url() const;
};

//! Configured values of the signing and header rules (never literals in code).
struct TJsonRpcSigningConfig
{
    //! A host that always gets Content-Type "application/json".
    std::string TestHost;
    std::string PosSignatureKeyTest;
    std::string PosSignatureKeyProduction;
    //! Book codes choosing the x-payment value on the partner card gateway path.
    std::vector<std::string> PaymentListA;
    std::vector<std::string> PaymentListB;
    std::vector<std::string> PaymentListC;
};

//! The till's identity as the callers use it; one per process, thread-safe.
class TJsonRpcIdentity
{
public:
    std::atomic<bool> TokenValid{true};
    std::atomic<bool> TestServerMode{false};
    //! 1 after a JSON reply, 2 after a reply that was not JSON (the last call of any thread).
    std::atomic<int> LastReplyStatus{0};

    std::string CurrentBookCode() const;
    void SetCurrentBookCode(std::string code);
    std::string SignSecret() const;
    void SetSignSecret(std::string secret);
    std::string LastBadReply() const;
    void SetLastBadReply(std::string text);
    TJsonRpcSigningConfig SigningConfig() const;
    void SetSigningConfig(TJsonRpcSigningConfig config);

private:
    mutable std::mutex m_mutex;
    std::string m_bookCode;
    std::string m_signSecret;
    std::string m_lastBadReply;
    TJsonRpcSigningConfig m_config;
};

//! The process's identity.
const std::shared_ptr<TJsonRpcIdentity> &JsonRpcIdentity();

//! What one call gives back besides its result.
struct TJsonCallOutcome
{
    //! Null when the reply was not JSON.
    std::shared_ptr<IJsonRpcResult> Result;
    int HttpStatus = 0;
    //! 1: JSON reply; 2: not JSON (then BadReply holds the text).
    int ReplyStatus = 0;
    std::string BadReply;
};

class TJsonCaller
{
public:
    //! Uses the process's identity, the system clock and random nonces.
    TJsonCaller();
    explicit TJsonCaller(std::shared_ptr<TJsonRpcIdentity> identity);
    TJsonCaller(const TJsonCaller &) = delete;
    TJsonCaller &operator=(const TJsonCaller &) = delete;

    const std::shared_ptr<TJsonRpcIdentity> &Identity() const { return m_identity; }

    //! A copy of the current settings.
    TJsonCallerSettings Settings() const;
    //! Changes the settings under the caller's lock (for later calls only).
    void Update(const std::function<void(TJsonCallerSettings &)> &change);
    int ReadTimeout() const;
    void SetReadTimeout(int milliseconds);
    void SetPosToken(std::string token);

    //! Signature tests fix the clock and the nonce.
    void SetClock(std::shared_ptr<const core::IClock> clock);
    void SetNonceSource(std::function<std::string()> source);

    //! One call with the settings as they are now. result is null when the reply was not JSON.
    void Call(IJsonRpcFunction &request, std::shared_ptr<IJsonRpcResult> &result);
    //! The same with the cache age of the remote services (always fetched).
    void Call(IJsonRpcFunction &request, int cacheAge, std::shared_ptr<IJsonRpcResult> &result);
    //! One call with the given snapshot. Raises "token异常，请重试！" when the
    //! token is not valid and passes transport errors on; the params are cleared in any case.
    TJsonCallOutcome Call(IJsonRpcFunction &request, const TJsonCallerSettings &settings);

    //! The headers of a request with this body (for tests and the sign trace).
    struct TSignedHeaders
    {
        std::vector<std::pair<std::string, std::string>> Headers;
        //! timestamp,nonce,path,body length,body MD5,pos-signature (never the body, key or token).
        std::string SignTrace;
    };
    TSignedHeaders BuildHeaders(const TJsonCallerSettings &settings, const std::string &body) const;

    //! Turns a reply text into a result (null when it is not a JSON object).
    TJsonCallOutcome ParseResponse(const TJsonCallerSettings &settings,
                                   const std::string &reply,
                                   const std::string &signTrace) const;

private:
    std::shared_ptr<TJsonRpcIdentity> m_identity;
    mutable std::mutex m_mutex;
    TJsonCallerSettings m_settings;
    std::shared_ptr<const core::IClock> m_clock;
    std::function<std::string()> m_nonce;
};

} // namespace services
