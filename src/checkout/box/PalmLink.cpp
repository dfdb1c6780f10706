#include "checkout/box/PalmLink.h"

#include "core/Logging.h"
#include "core/SecretMask.h"
#include "core/Version.h"
#include "core/prompt/IDispatcher.h"
#include "core/prompt/IPrompt.h"
#include "platform/MachineIdentity.h"
#include "services/json/JsonValueForms.h"

#include <cmath>

namespace checkout::box {

namespace pb = platform::paybox;

int PalmFen(double amount)
{
    // The cut happens after a rounding far below a fen, so that 0.29 yuan is 29 fen and not the
    // 28.999… that the product of the two binary numbers gives.
    return static_cast<int>(std::trunc(amount * 100 + (amount >= 0 ? 1e-6 : -1e-6)));
}

std::string PalmStartPayJson(double amount)
{
    return "{\"action_type\":\"START_PAY\",\"is_member\":false,\"is_use_wxp\":true,\"member_nick\":\"\","
           "\"msg_id\":\"\",\"pay_channel\":0,\"return_code\":0,\"session_id\":\"\","
           "\"show_open_member_switch\":true,\"total_amount\":"
           + std::to_string(PalmFen(amount)) + ",\"user_id\":\"\"}";
}

std::string PalmStopPayJson()
{
    return "{\"is_member\":false,\"is_use_wxp\":false,\"member_nick\":\"\",\"msg_id\":\"\",\"reason\":\"终止支付\","
           "\"return_code\":0,\"session_id\":\"\",\"user_id\":\"\"}";
}

namespace {

//! The device's answer layout, members in the order the device reads them.
std::string PalmAnswer(const std::string &sessionId, const std::string &msgId, int returnCode,
                       const std::string &message, bool withMessage, bool isMember, const std::string &userId)
{
    services::TJsonValue answer = services::TJsonValue::object();
    answer["session_id"] = sessionId;
    answer["msg_id"] = msgId;
    answer["return_code"] = returnCode;
    if (withMessage)
        answer["return_msg"] = message;
    answer["is_member"] = isMember;
    answer["user_id"] = userId;
    answer["is_use_wxp"] = true;
    return answer.dump(-1, ' ', false, services::TJsonValue::error_handler_t::replace);
}

} // namespace

std::string PalmMemberAnswerJson(const std::string &sessionId, const std::string &msgId, bool isMember,
                                 const std::string &userId)
{
    return PalmAnswer(sessionId, msgId, 0, "", false, isMember, userId);
}

std::string PalmMemberQueryFailedJson(const std::string &sessionId, const std::string &msgId)
{
    return PalmAnswer(sessionId, msgId, 999, "会员查询失败", true, true, "");
}

std::string PalmOpenFailedJson(const std::string &sessionId, const std::string &msgId, const std::string &userId)
{
    return PalmAnswer(sessionId, msgId, 999, "会员开通失败", true, true, userId);
}

struct TPalmLink::Alive
{
};

TPalmLink::TPalmLink(TPalmEnv env)
    : m_env(std::move(env))
    , m_alive(std::make_shared<Alive>())
{
}

TPalmLink::~TPalmLink() = default;

bool TPalmLink::Ready() const
{
    return m_env.State && m_env.State->PalmSdkReady.load();
}

void TPalmLink::StartAfterLogin()
{
    if (m_env.WeixinType > 0)
        Start(true);
}

void TPalmLink::StartAtSaleEntry()
{
    if (m_env.WeixinType > 0 && !Ready())
        Start(false);
}

void TPalmLink::Start(bool checkVersion)
{
    if (!m_env.Device || !m_env.State)
        return;
    std::unique_ptr<services::json::TWeixinLicResponse> certificate;
    try {
        certificate = m_env.Certificate ? m_env.Certificate() : nullptr;
    } catch (const std::exception &e) {
        core::LogError(std::string("微信证书读取错误：") + e.what());
    }
    if (!certificate) {
        core::LogInfo("未查询到微信证书信息");
        return;
    }
    core::LogInfo("开始初始化IotLinkSdk.dll");
    bool loaded = false;
    if (m_env.Prompt)
        loaded = m_env.Device->LoadIotLinkSdk(*m_env.Prompt);
    if (!loaded)
        return;
    if (checkVersion) {
        const std::string version = m_env.Device->SdkFileVersion();
        core::LogInfo("微信dll:" + version);
        m_env.State->PalmSdkNewVersion = core::CompareVersion(version, "2.0.18") >= 0;
    }
    try {
        core::LogInfo("开始初始化刷掌DLL");
        const std::string deviceType = m_env.WeixinPort.empty() ? std::string("HIDWX") : m_env.WeixinPort;
        const int result = m_env.Device->iotLinkGlobalInitEx(deviceType,
                                                             services::json::TrimText(certificate->CertStr),
                                                             services::json::TrimText(certificate->SecretKey));
        if (result == 0) {
            m_env.State->PalmSdkReady = true;
            core::LogInfo("开始初始化刷掌DLL成功");
        } else {
            m_env.State->PalmSdkReady = false;
            core::LogInfo("开始初始化刷掌DLL失败：" + std::to_string(result) + "; msg:" + pb::IotLinkErrorText(result));
        }
    } catch (const std::exception &e) {
        if (m_env.Prompt)
            m_env.Prompt->systemBox("提示", std::string("刷掌DLL初始化失败[") + e.what() + "]",
                                    core::SystemIcon::Warning);
    }
}

bool TPalmLink::Send(int msgId, const std::string &json, const std::string &failPrefix)
{
    if (m_env.WeixinType <= 0 || !Ready() || !m_env.Device)
        return false;
    if ((msgId == pb::palmmsg::kStartPay || msgId == pb::palmmsg::kStopPay) && !m_env.State->PalmSdkNewVersion.load())
        return false;
    const int result = m_env.Device->iotLinkSend(msgId, json);
    if (result != 0) {
        core::LogWarn(failPrefix + pb::IotLinkErrorText(result) + ";错误代码：" + std::to_string(result));
        return false;
    }
    return true;
}

bool TPalmLink::StartPay(double amount)
{
    return Send(pb::palmmsg::kStartPay, PalmStartPayJson(amount), "发起支付通知异常:");
}

bool TPalmLink::StopPay()
{
    return Send(pb::palmmsg::kStopPay, PalmStopPayJson(), "发起取消支付通知异常:");
}

void TPalmLink::Listen(std::function<void(int, const services::json::TWeixinHandResponse &)> onRecord)
{
    if (!m_env.Device)
        return;
    std::weak_ptr<Alive> alive = m_alive;
    core::IDispatcher *dispatcher = m_env.Dispatcher;
    const std::string context = m_env.NewContext ? m_env.NewContext() : platform::NewGuidText();
    m_env.Device->iotLinkSetRecvCallback(
        [alive, dispatcher, onRecord](int msgId, const std::string &data, const std::string &ctx) {
            auto record = services::json::TWeixinHandResponse::FromJsonText(data);
            std::shared_ptr<services::json::TWeixinHandResponse> shared(record.release());
            // The record carries the customer's payment code: only its last digits are logged.
            core::LogInfo("刷掌消息[" + std::to_string(msgId) + "][" + ctx + "] 动作["
                          + (shared ? shared->ActionType : std::string()) + "] 来源["
                          + (shared ? shared->Source : std::string()) + "] 付款码["
                          + (shared ? core::MaskPaymentCode(shared->PayCode) : std::string()) + "]");
            auto deliver = [alive, onRecord, msgId, shared] {
                if (alive.lock() && onRecord && shared)
                    onRecord(msgId, *shared);
            };
            if (dispatcher)
                dispatcher->Post(std::move(deliver));
            else
                deliver();
        },
        context);
}

} // namespace checkout::box
