// The palm-pay device: the customer holds a palm over it (or lets it scan a payment code) and
// it reports who it read; the till tells it when a payment starts or stops and answers its member
// queries. The till reaches it through the IoT link SDK. The SDK is a Windows component: on this
// platform the device is absent, and tests and the demo use the simulated one, which delivers the
// device's messages from a thread of its own as the SDK does.
#pragma once

#include "platform/paybox/CallbackThread.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace core {
class IPrompt;
}

namespace platform::paybox {

//! The message ids exchanged with the device.
namespace palmmsg {
inline constexpr int kMemberQuery = 7007;   //!< a customer read; the member answer
inline constexpr int kPayResult = 7008;     //!< a palm payment result; a failed member opening
inline constexpr int kStartPay = 7010;      //!< start a payment (new SDK only)
inline constexpr int kStopPay = 7011;       //!< stop the payment (new SDK only)
} // namespace palmmsg

//! The SDK's receive callback: message id, the device's JSON record, the registration's context.
using PalmReceive = std::function<void(int msgId, const std::string &data, const std::string &context)>;

//! The SDK's four entry points and what the till reads beside them. Results: 0 = success.
class IPalmDevice
{
public:
    virtual ~IPalmDevice() = default;
    //! Loads the SDK; on failure tells the cashier why (caption "提示") and answers false.
    virtual bool LoadIotLinkSdk(core::IPrompt &prompt) = 0;
    //! The SDK file's version ("2.0.18"); empty when unknown.
    virtual std::string SdkFileVersion() const = 0;
    virtual int iotLinkGlobalInitEx(const std::string &deviceType, const std::string &certificate,
                                    const std::string &secretKey) = 0;
    virtual int iotLinkSend(int msgId, const std::string &json) = 0;
    virtual void iotLinkSetRecvCallback(PalmReceive callback, const std::string &context) = 0;
};

//! The process-wide palm state.
struct TPalmState
{
    //! The last initialisation returned 0.
    std::atomic<bool> PalmSdkReady{false};
    //! The SDK is 2.0.18 or later: only then are start-payment and stop-payment sent.
    std::atomic<bool> PalmSdkNewVersion{false};
};

//! The text of an SDK result code ("" for 0).
std::string IotLinkErrorText(int code);

//! The device of this platform: loading shows "IoTLinkSdk.dll不存在！" and fails.
std::unique_ptr<IPalmDevice> MakeAbsentPalmDevice();

//! A device for tests and the demo: records every initialisation and send, answers them with
//! `InitResult` and `SendResult`, and delivers device messages from its own thread.
class TSimulatedPalmDevice final : public IPalmDevice
{
public:
    struct Init
    {
        std::string DeviceType;
        std::string Certificate;
        std::string SecretKey;
    };
    struct Sent
    {
        int MsgId;
        std::string Json;
    };

    std::atomic<bool> Loadable{true};
    std::atomic<int> InitResult{0};
    std::atomic<int> SendResult{0};
    void SetVersion(std::string version);

    bool LoadIotLinkSdk(core::IPrompt &prompt) override;
    std::string SdkFileVersion() const override;
    int iotLinkGlobalInitEx(const std::string &deviceType, const std::string &certificate,
                            const std::string &secretKey) override;
    int iotLinkSend(int msgId, const std::string &json) override;
    void iotLinkSetRecvCallback(PalmReceive callback, const std::string &context) override;

    //! The device reports a record (from the device's thread).
    void Deliver(int msgId, std::string data);
    void Drain() { m_thread.Drain(); }
    std::vector<Init> Inits() const;
    std::vector<Sent> Sends() const;
    std::thread::id DeliveryThread() const { return m_thread.Id(); }

private:
    mutable std::mutex m_lock;
    std::string m_version = "2.0.18";
    std::vector<Init> m_inits;
    std::vector<Sent> m_sends;
    PalmReceive m_callback;
    std::string m_context;
    TCallbackThread m_thread;
};

} // namespace platform::paybox
