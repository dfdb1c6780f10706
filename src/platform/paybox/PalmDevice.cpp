#include "platform/paybox/PalmDevice.h"

#include "core/prompt/IPrompt.h"

namespace platform::paybox {

std::string IotLinkErrorText(int code)
{
    switch (code) {
    case 0: return "";
    case -1: return "操作失败 (初始化/请求/响应/设置失败等)";
    case -2: return "运行超时";
    case -3: return "运行时错误";
    case -4: return "参数错误";
    case -5: return "连接处于断开/失败状态";
    case -6: return "传入凭证错误";
    case -10: return "未初始化错误";
    case -11: return "重复初始化错误";
    case -12: return "数据包超出限制";
    case -13: return "接收到的数据包错误";
    case -15: return "TLS加密未连接";
    case -16: return "TLS数据加密错误";
    case -20: return "未知错误";
    default: return "系统错误，请重试一次！";
    }
}

namespace {

class TAbsentPalmDevice final : public IPalmDevice
{
public:
    bool LoadIotLinkSdk(core::IPrompt &prompt) override
    {
        prompt.systemBox("提示", "IoTLinkSdk.dll不存在！", core::SystemIcon::Warning);
        return false;
    }
    std::string SdkFileVersion() const override { return ""; }
    int iotLinkGlobalInitEx(const std::string &, const std::string &, const std::string &) override { return -10; }
    int iotLinkSend(int, const std::string &) override { return -10; }
    void iotLinkSetRecvCallback(PalmReceive, const std::string &) override {}
};

} // namespace

std::unique_ptr<IPalmDevice> MakeAbsentPalmDevice()
{
    return std::make_unique<TAbsentPalmDevice>();
}

void TSimulatedPalmDevice::SetVersion(std::string version)
{
    std::lock_guard lock(m_lock);
    m_version = std::move(version);
}

bool TSimulatedPalmDevice::LoadIotLinkSdk(core::IPrompt &prompt)
{
    if (Loadable.load())
        return true;
    prompt.systemBox("提示", "IoTLinkSdk.dll不存在！", core::SystemIcon::Warning);
    return false;
}

std::string TSimulatedPalmDevice::SdkFileVersion() const
{
    std::lock_guard lock(m_lock);
    return m_version;
}

int TSimulatedPalmDevice::iotLinkGlobalInitEx(const std::string &deviceType, const std::string &certificate,
                                              const std::string &secretKey)
{
    std::lock_guard lock(m_lock);
    m_inits.push_back({deviceType, certificate, secretKey});
    return InitResult.load();
}

int TSimulatedPalmDevice::iotLinkSend(int msgId, const std::string &json)
{
    std::lock_guard lock(m_lock);
    m_sends.push_back({msgId, json});
    return SendResult.load();
}

void TSimulatedPalmDevice::iotLinkSetRecvCallback(PalmReceive callback, const std::string &context)
{
    std::lock_guard lock(m_lock);
    m_callback = std::move(callback);
    m_context = context;
}

void TSimulatedPalmDevice::Deliver(int msgId, std::string data)
{
    PalmReceive callback;
    std::string context;
    {
        std::lock_guard lock(m_lock);
        callback = m_callback;
        context = m_context;
    }
    m_thread.Queue([callback, msgId, data = std::move(data), context] {
        if (callback)
            callback(msgId, data, context);
    });
}

std::vector<TSimulatedPalmDevice::Init> TSimulatedPalmDevice::Inits() const
{
    std::lock_guard lock(m_lock);
    return m_inits;
}

std::vector<TSimulatedPalmDevice::Sent> TSimulatedPalmDevice::Sends() const
{
    std::lock_guard lock(m_lock);
    return m_sends;
}

} // namespace platform::paybox
