// The HTTP transport of the binary messages, on libcurl: a POST of the request
// bytes to the target URL, the body of a 2xx answer handed to the message. One
// curl handle per channel; calls on one channel are serialised. https targets
// are verified (certificate and host name) and nothing switches that off.
#pragma once

#include "services/jsonrpc/HttpPost.h"
#include "services/ro/ITransportChannel.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace core {
class Exception;
}
namespace model {
class EROSessionNotFound;
}

namespace services {

struct TROHTTPChannelSettings
{
    std::string TargetUrl;
    //! Whole-call time-out; 0 means none.
    long TimeoutMs = 60000;
    //! Time allowed to connect, bounded by TimeoutMs when that is smaller.
    long ConnectTimeoutMs = 15000;
    std::string UserAgent = "RemObjects SDK";
    //! A CA bundle to trust besides the system's; empty for the system's only.
    std::string CaFile;
    //! The largest reply accepted: the one bound of every reply the till reads.
    std::size_t MaxReplyBytes = kMaxReplyBytes;
};

class TROHTTPChannel final : public ITransportChannel
{
public:
    //! Sees every transport failure before it is raised (for the log); the
    //! failure is raised whatever it does.
    using FailureHook = std::function<void(const core::Exception &)>;
    //! Asked when the server no longer knows the session: true to send the call once more
    //! (after logging in again), false to let the error reach the caller.
    using LoginNeededHook = std::function<bool(const model::EROSessionNotFound &)>;

    explicit TROHTTPChannel(TROHTTPChannelSettings settings = {});
    ~TROHTTPChannel() override;
    TROHTTPChannel(const TROHTTPChannel &) = delete;
    TROHTTPChannel &operator=(const TROHTTPChannel &) = delete;

    void Dispatch(IROMessage &message) override;

    void SetTargetUrl(std::string url);
    const std::string &TargetUrl() const { return m_settings.TargetUrl; }
    void SetTimeoutMs(long ms);
    long TimeoutMs() const { return m_settings.TimeoutMs; }
    void SetOnFailure(FailureHook hook) { m_onFailure = std::move(hook); }
    void SetOnLoginNeeded(LoginNeededHook hook) { m_onLoginNeeded = std::move(hook); }

private:
    struct Curl;

    std::string Post(const std::string &body);
    [[noreturn]] void Fail(const std::string &text);

    TROHTTPChannelSettings m_settings;
    FailureHook m_onFailure;
    LoginNeededHook m_onLoginNeeded;
    std::unique_ptr<Curl> m_curl;
    std::mutex m_mutex;
};

} // namespace services
