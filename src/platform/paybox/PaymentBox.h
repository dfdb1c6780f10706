// The payment box beside the till: a customer-facing device of the payment platform (a small
// screen with a scanner, a face camera and an NFC reader) reached through the platform's client
// library. The till loads the library, initialises it, sends it page requests (JSON texts) and
// asks it for its business terminal id; the library answers through callbacks on a thread of
// its own. The library is a Windows component: on this platform the box is absent, and tests and
// the demo use the simulated box, which answers from its own thread as the library does.
#pragma once

#include "platform/paybox/CallbackThread.h"

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace platform::paybox {

//! What a result or event callback reports (the library's leading argument is not used).
struct TBoxAnswer
{
    int Code = 0;
    std::string SubCode;
    std::string SubMessage;
};

//! Success is code 1000 or code 0.
inline bool BoxAnswerSucceeded(int code)
{
    return code == 1000 || code == 0;
}

using BoxResultCallback = std::function<void(const TBoxAnswer &answer)>;
//! The event callback of a service call also carries the box's result JSON text.
using BoxEventCallback = std::function<void(const TBoxAnswer &answer, const std::string &resultJson)>;
using BizTidCallback = std::function<void(const std::string &bizTid)>;

//! The library's entry points as the till uses them. Callbacks may come from any thread.
class IPaymentBox
{
public:
    virtual ~IPaymentBox() = default;
    //! Loads the library and resolves its entry points; false (with its log line) when it
    //! cannot.
    virtual bool LoadBpaasApi() = 0;
    virtual void abcp_init(const std::string &requestId, const std::string &appId, const std::string &sdkVersion,
                           const std::string &initJson, BoxResultCallback result, BoxResultCallback event) = 0;
    virtual void abcp_start_service(const std::string &requestId, const std::string &appId,
                                    const std::string &serviceCode, const std::string &requestJson,
                                    BoxResultCallback result, BoxEventCallback event) = 0;
    virtual void iotsdk_get_biztid(const std::string &requestId, int reserved, BizTidCallback callback) = 0;
};

//! The process-wide box state beside the sale flags (whether the box is ready and its biz tid
//! are the sale flags' own).
struct TPaymentBoxState
{
    //! The library is loaded and its entry points resolved.
    std::atomic<bool> BoxDllLoaded{false};
    //! The box types scanned codes into the till as keyboard input.
    std::atomic<bool> BoxSendsHid{false};
};

//! The box of this platform: the library is not here. Loading logs "bpaas_api.dll不存在！"
//! and fails; the entry points do nothing and never call back.
std::unique_ptr<IPaymentBox> MakeAbsentPaymentBox();

//! A box for tests and the demo. It records every call and answers from a thread of its own:
//! the initialisation with `InitCode`, every service call's result with `StartCode`, the biz
//! tid request with `BizTid`; `DeliverEvent` reports what a customer did on the box through the
//! event callback of the last service call.
class TSimulatedPaymentBox final : public IPaymentBox
{
public:
    struct Call
    {
        std::string Entry; //!< "abcp_init", "abcp_start_service" or "iotsdk_get_biztid"
        std::string RequestId;
        std::string AppId;
        std::string Second; //!< the SDK version or the service code
        std::string Json;
    };

    //! With a library file the load succeeds only while that file exists.
    explicit TSimulatedPaymentBox(std::filesystem::path libraryFile = {});
    ~TSimulatedPaymentBox() override;

    std::atomic<bool> Loadable{true};
    std::atomic<int> InitCode{1000};
    std::atomic<int> StartCode{1000};
    void SetBizTid(std::string bizTid);
    void SetInitMessage(std::string message);

    bool LoadBpaasApi() override;
    void abcp_init(const std::string &requestId, const std::string &appId, const std::string &sdkVersion,
                   const std::string &initJson, BoxResultCallback result, BoxResultCallback event) override;
    void abcp_start_service(const std::string &requestId, const std::string &appId, const std::string &serviceCode,
                            const std::string &requestJson, BoxResultCallback result,
                            BoxEventCallback event) override;
    void iotsdk_get_biztid(const std::string &requestId, int reserved, BizTidCallback callback) override;

    //! Reports a box event (a scan, a card) to the last service call's event callback.
    void DeliverEvent(int code, std::string resultJson);
    //! Waits until every answer queued so far has been handed to its callback.
    void Drain();
    std::vector<Call> Calls() const;
    std::vector<Call> CallsOf(const std::string &entry) const;
    //! The thread the answers come from.
    std::thread::id AnswerThread() const { return m_answers.Id(); }

private:
    std::filesystem::path m_libraryFile;
    mutable std::mutex m_lock;
    std::vector<Call> m_calls;
    std::string m_bizTid;
    std::string m_initMessage;
    BoxEventCallback m_lastEvent;
    TCallbackThread m_answers;
};

} // namespace platform::paybox
