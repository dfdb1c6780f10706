// The till's side of the palm-pay device: its start after login and at the sale screen's entry
// (the tenant's palm-pay certificate, the SDK's load and version, the initialisation), the
// start-payment and stop-payment messages, the member answers, and the device's records, which
// come on the SDK's thread and reach the listening screen on the user-interface thread as
// records, never as key presses.
#pragma once

#include "platform/paybox/PalmDevice.h"
#include "services/json/online/OnlinePayJson.h"

#include <functional>
#include <memory>
#include <string>

namespace core {
class IDispatcher;
class IPrompt;
} // namespace core

namespace checkout::box {

struct TPalmEnv
{
    platform::paybox::IPalmDevice *Device = nullptr;
    platform::paybox::TPalmState *State = nullptr;
    core::IPrompt *Prompt = nullptr;
    core::IDispatcher *Dispatcher = nullptr;
    //! Config.xml WeixinType (above 0: the device is used) and WeixinPort (the device type).
    int WeixinType = 0;
    std::string WeixinPort;
    //! The tenant's palm-pay certificate record; null when there is none.
    std::function<std::unique_ptr<services::json::TWeixinLicResponse>()> Certificate;
    //! A fresh registration context; by default 32 hex digits.
    std::function<std::string()> NewContext;
};

//! The amount in fen as the device takes it: amount × 100, cut to a whole number.
int PalmFen(double amount);
//! The start-payment message of the amount.
std::string PalmStartPayJson(double amount);
//! The stop-payment message.
std::string PalmStopPayJson();
//! The answer to a member query (7007): whether the customer is a member, and who.
std::string PalmMemberAnswerJson(const std::string &sessionId, const std::string &msgId, bool isMember,
                                 const std::string &userId);
//! The answer to a member query that failed (7007, return code 999, "会员查询失败").
std::string PalmMemberQueryFailedJson(const std::string &sessionId, const std::string &msgId);
//! A failed member opening (7008, return code 999, "会员开通失败").
std::string PalmOpenFailedJson(const std::string &sessionId, const std::string &msgId, const std::string &userId);

class TPalmLink
{
public:
    explicit TPalmLink(TPalmEnv env);
    ~TPalmLink();
    TPalmLink(const TPalmLink &) = delete;
    TPalmLink &operator=(const TPalmLink &) = delete;

    bool Ready() const;
    //! After login: certificate, load, version, initialisation.
    void StartAfterLogin();
    //! At the sale screen's entry, while the device is used and not ready: the same without the
    //! version check.
    void StartAtSaleEntry();
    //! Sends a message; a non-zero result is logged as a warning with `failPrefix`. False when
    //! nothing was sent or the device refused.
    bool Send(int msgId, const std::string &json, const std::string &failPrefix);
    bool StartPay(double amount);
    bool StopPay();
    //! Registers the screen that receives the device's records (message id and record).
    void Listen(std::function<void(int msgId, const services::json::TWeixinHandResponse &record)> onRecord);

private:
    struct Alive;
    void Start(bool checkVersion);

    TPalmEnv m_env;
    std::shared_ptr<Alive> m_alive;
};

} // namespace checkout::box
