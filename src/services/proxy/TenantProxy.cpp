#include "services/proxy/TenantProxy.h"

#include "core/Codec.h"
#include "core/DateUtils.h"
#include "core/Exception.h"
#include "core/Format.h"
#include "core/Logging.h"
#include "platform/MachineIdentity.h"

#include <cctype>

namespace services::proxy {

namespace {

struct THostText
{
    bool PlainHttp = false; //!< named "http://"
    std::string Host;
    int Port = 0; //!< 0: none given
};

THostText ParseHost(std::string text)
{
    THostText out;
    auto starts = [&](const char *prefix) {
        const std::size_t n = std::char_traits<char>::length(prefix);
        if (text.size() < n)
            return false;
        for (std::size_t i = 0; i < n; ++i)
            if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i])
                return false;
        text.erase(0, n);
        return true;
    };
    if (starts("http://"))
        out.PlainHttp = true;
    else
        starts("https://");
    if (const std::size_t slash = text.find('/'); slash != std::string::npos)
        text.erase(slash);
    const std::size_t colon = text.rfind(':');
    if (colon != std::string::npos) {
        int port = 0;
        const std::string digits = text.substr(colon + 1);
        bool ok = !digits.empty() && digits.size() <= 5;
        for (const char c : digits)
            ok = ok && c >= '0' && c <= '9';
        if (ok)
            port = std::stoi(digits);
        if (ok && port > 0 && port <= 65535) {
            out.Port = port;
            text.erase(colon);
        }
    }
    out.Host = text;
    return out;
}

std::string ErrorText(const IJsonRpcResult &result)
{
    return core::Format("[%d: %s]", result.GetErrorCode(), result.GetErrorMessage());
}

std::string MessageOf(const std::exception &e)
{
    if (const auto *till = dynamic_cast<const core::Exception *>(&e))
        return till->Text();
    return e.what();
}

} // namespace

std::string TenantProxySignature(const std::string &tenant,
                                 const std::string &timestamp,
                                 const std::string &nonce,
                                 const std::string &key)
{
    return core::StrToMd5(tenant + timestamp + nonce + key);
}

TTenantProxy::TTenantProxy(TTenantProxySettings settings)
    : m_settings(std::move(settings))
{}

TJsonCallerSettings
TTenantProxy::CallerSettings(const std::string &tenant, bool alternative, int timeoutMs) const
{
    const THostText host = ParseHost(alternative ? m_settings.TestHost : m_settings.Host);
    if (host.Host.empty())
        throw core::Exception("派单配置地址未设置");
    if (host.PlainHttp && m_settings.UseHttps)
        throw core::Exception(kProxyNeedsHttps);
    TJsonCallerSettings s;
    s.UseHttps = m_settings.UseHttps;
    s.Host = host.Host;
    s.Port = host.Port != 0 ? host.Port : (s.UseHttps ? 443 : 80);
    s.Path = kTenantProxyPath;
    s.ReadTimeout = timeoutMs;
    s.CaFile = m_settings.CaFile;
    s.BookCode = tenant;
    const core::TDateTime now =
        m_settings.Clock ? m_settings.Clock->Now() : core::SystemClock().Now();
    s.Timestamp = std::to_string(core::NowUnixMillis(now));
    s.Nonce = m_settings.Nonce ? m_settings.Nonce() : platform::NewGuidText();
    s.Signature = TenantProxySignature(tenant, s.Timestamp, s.Nonce, m_settings.SigningKey);
    return s;
}

std::shared_ptr<IJsonRpcResult> TTenantProxy::Call(const std::string &method,
                                                   const std::string &param,
                                                   const TJsonCallerSettings &settings) const
{
    auto request = std::make_unique<TJsonRpcFunction>();
    request->SetMethodName(method);
    request->SetParams(std::make_shared<TJsonValue>(TJsonValue::array({param})));
    // a caller of its own, with an identity of its own: nothing of the process's signing
    // secret or token goes with it, and it is gone when the call is
    TJsonCaller caller(std::make_shared<TJsonRpcIdentity>());
    TJsonCallOutcome outcome = caller.Call(*request, settings);
    if (!outcome.Result)
        throw core::Exception(core::Format("[%d: %s]", outcome.HttpStatus, "返回数据格式错误"));
    return outcome.Result;
}

std::unique_ptr<json::TSystemBookProxy> TTenantProxy::GetSystemBookProxy(const std::string &tenant,
                                                                         bool test) const
{
    try {
        const TJsonCallerSettings settings =
            CallerSettings(tenant, test, m_settings.SystemBookTimeoutMs);
        const auto result = Call("BookProxyJsonRPC.getSystemBookProxy", tenant, settings);
        if (result->HasError())
            return nullptr;
        auto set = json::ReadSystemBookProxy(result->GetResult());
        if (!set)
            return nullptr;
        if (set->bookProxySynchRemoteServer.empty())
            set->bookProxySynchRemoteServer = set->bookProxyRemoteServer;
        if (set->bookProxyCardRemoteServer.empty())
            set->bookProxyCardRemoteServer = set->bookProxyRemoteServer;
        return set;
    } catch (const core::Exception &e) {
        if (e.Text() == kProxyNeedsHttps)
            core::LogError(kProxyNeedsHttps);
        return nullptr;
    } catch (const std::exception &) {
        return nullptr;
    }
}

std::unique_ptr<json::TAgentProxy> TTenantProxy::GetAgentProxy(const std::string &tenant,
                                                               bool test) const
{
    try {
        const TJsonCallerSettings settings =
            CallerSettings(tenant, test, m_settings.LookupTimeoutMs);
        const auto result = Call("BookProxyJsonRPC.getSaleInfo", tenant, settings);
        if (result->HasError())
            throw core::Exception(ErrorText(*result));
        return json::ReadAgentProxy(result->GetResult());
    } catch (const std::exception &e) {
        throw core::Exception(core::Format("获取4000电话异常[%s]", MessageOf(e)));
    }
}

void TTenantProxy::LookUp(const char *method,
                          const char *failure,
                          const std::string &text,
                          bool alternative,
                          std::string &address) const
{
    address.clear();
    try {
        const TJsonCallerSettings settings =
            CallerSettings(m_settings.BookCode, alternative, m_settings.LookupTimeoutMs);
        const auto result = Call(method, text, settings);
        if (result->HasError())
            throw core::Exception(ErrorText(*result));
        const TJsonValue *value = result->GetResult();
        if (value == nullptr)
            return;
        address = value->is_string() ? value->get<std::string>() : value->dump();
    } catch (const std::exception &e) {
        address.clear();
        throw core::Exception(core::Format(failure, MessageOf(e)));
    }
}

void TTenantProxy::GetPayImageUrl(const std::string &text,
                                  bool alternative,
                                  std::string &address) const
{
    LookUp("BookProxyJsonRPC.getPayImageUrl", "图片生成失败[%s]", text, alternative, address);
}

void TTenantProxy::GetUserCenterClientUrl(const std::string &text,
                                          bool alternative,
                                          std::string &address) const
{
    LookUp(
        "BookProxyJsonRPC.getUserCenterClientUrl", "独享生成失败[%s]", text, alternative, address);
}

} // namespace services::proxy
