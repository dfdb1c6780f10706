#include "shell/serverset/ServerSet.h"

#include "core/AtomicFile.h"
#include "core/Exception.h"
#include "core/Logging.h"
#include "shell/AppContext.h"
#include "shell/ConstValue.h"

#include <system_error>

namespace shell::serverset {

namespace {

namespace fs = std::filesystem;

bool IsControlOrBlank(char c)
{
    return static_cast<unsigned char>(c) <= 0x20 || c == 0x7f;
}

//! A host name or address with an optional ":port" (1..65535); empty is allowed (nothing set).
bool IsSoundHost(const std::string &host)
{
    if (host.empty())
        return true;
    const std::size_t colon = host.find(':');
    const std::string name = host.substr(0, colon);
    if (name.empty() || name.find("..") != std::string::npos)
        return false;
    for (const char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
                        || c == '.' || c == '-' || c == '_';
        if (!ok)
            return false;
    }
    if (colon == std::string::npos)
        return true;
    const std::string port = host.substr(colon + 1);
    if (port.empty() || port.size() > 5)
        return false;
    for (const char c : port)
        if (c < '0' || c > '9')
            return false;
    const int value = std::stoi(port);
    return value >= 1 && value <= 65535;
}

//! A gateway address after its scheme is removed: a host with a path, without blanks, control
//! characters, "\" or "..".
bool IsSoundGateway(const std::string &address)
{
    if (address.find("..") != std::string::npos)
        return false;
    for (const char c : address)
        if (IsControlOrBlank(c) || c == '\\')
            return false;
    return true;
}

//! A channel names a folder of the update servers and an ini value.
bool IsSoundChannel(const std::string &channel)
{
    if (channel.find("..") != std::string::npos)
        return false;
    for (const char c : channel)
        if (IsControlOrBlank(c) || c == '\\' || c == '/')
            return false;
    return true;
}

bool IsSoundPort(int port)
{
    return port >= 1 && port <= 65535;
}

void DeleteQrPictures(const fs::path &programDir)
{
    std::error_code ec;
    for (const char *name : {"QrcodeUrl.png", "QrcodeUrl.jpg", "QrcodeUrl.jpeg"})
        fs::remove(programDir / name, ec);
}

} // namespace

std::string StripScheme(std::string address)
{
    if (const std::size_t at = address.find("https://"); at != std::string::npos)
        address.erase(at, 8);
    if (const std::size_t at = address.find("http://"); at != std::string::npos)
        address.erase(at, 7);
    return address;
}

std::string FirstUnsoundMember(const services::json::TSystemBookProxy &set)
{
    const std::pair<const char *, const std::string *> hosts[] = {
        {"bookProxyRemoteServer", &set.bookProxyRemoteServer},
        {"bookProxySynchRemoteServer", &set.bookProxySynchRemoteServer},
        {"bookProxyCardRemoteServer", &set.bookProxyCardRemoteServer},
        {"bookProxyPayServer", &set.bookProxyPayServer},
        {"bookProxyMinipayServer", &set.bookProxyMinipayServer},
        {"bookProxyUpdateServer", &set.bookProxyUpdateServer},
        {"bookProxyNimbusUpdateServer", &set.bookProxyNimbusUpdateServer},
    };
    for (const auto &[member, value] : hosts)
        if (!IsSoundHost(*value))
            return member;
    if (!IsSoundGateway(StripScheme(set.bookProxyPosGatewayUrl)))
        return "bookProxyPosGatewayUrl";
    if (!IsSoundGateway(StripScheme(set.bookProxyMeadowGatewayUrl)))
        return "bookProxyMeadowGatewayUrl";
    if (!IsSoundPort(set.bookProxyPosPort))
        return "bookProxyPosPort";
    const int start = set.bookProxyUpdatePortStart;
    const int end = set.bookProxyUpdatePortEnd;
    if (start != 0 || end != 0) {
        if (!IsSoundPort(start))
            return "bookProxyUpdatePortStart";
        if (!IsSoundPort(end) || end < start || end - start > 100)
            return "bookProxyUpdatePortEnd";
    }
    if (!IsSoundChannel(set.bookProxyUpdateChannel))
        return "bookProxyUpdateChannel";
    return {};
}

config::TClientBizServer CopyServerSet(const config::TClientBizServer &current,
                                       const services::json::TSystemBookProxy &set,
                                       const config::TConfigDefaults &defaults,
                                       bool test)
{
    config::TClientBizServer s = current;
    s.SynchIP = set.bookProxySynchRemoteServer;
    s.AllInPayIP = set.bookProxyCardRemoteServer;
    s.PayHide = set.bookProxyPayHide;
    s.PayBranchs = set.bookProxyPayHideBranchs;
    s.PayPort = set.bookProxyPosPort;
    if (!test) {
        s.MSNIP = defaults.MSNIP;
        s.AllPayIP = defaults.AllPayIP;
        s.OMSIP = defaults.OMSIP;
        s.TundraOMSIP = defaults.TundraOMSIP;
        s.MeadowIP = defaults.MeadowIP;
        s.GiftIP = defaults.GiftIP;
        s.JavaOMSIP = defaults.JavaOMSIP;
        s.MiniAllPayIP.clear();
        s.KivRetailIp = StripScheme(set.bookProxyMeadowGatewayUrl);
        s.DeployEnvironment = set.bookProxyDeployEnvironment;
        s.PosGatewayUrl = StripScheme(set.bookProxyPosGatewayUrl);
        if (!set.bookProxyPayServer.empty())
            s.AllPayIP = set.bookProxyPayServer;
        if (!set.bookProxyMinipayServer.empty())
            s.MiniAllPayIP = set.bookProxyMinipayServer;
    } else {
        s.MSNIP = defaults.Test.MSNIP;
        s.AllPayIP = defaults.Test.AllPayIP;
        s.OMSIP = defaults.Test.OMSIP;
        s.GiftIP = defaults.Test.GiftIP;
        s.JavaOMSIP = defaults.Test.JavaOMSIP;
        s.TundraOMSIP = defaults.Test.TundraOMSIP;
        s.MeadowIP = defaults.Test.MeadowIP;
        s.MiniAllPayIP = defaults.Test.MiniAllPayIP;
        s.KivRetailIp = defaults.Test.KivRetailIp;
        s.PosGatewayUrl = defaults.Test.PosGatewayUrl;
        s.DeployEnvironment = "TEST";
    }
    if (!set.bookProxyDebug.empty())
        s.PosDebug = set.bookProxyDebug;
    return s;
}

void LoadServerSet(const TServerSetEnv &env)
{
    TAppContext &context = env.Context;
    const auto running = context.Config();
    if (!running)
        return;
    const std::string tenant = context.Identity().BookCode;
    const bool test = running->ClientBizServer.TargetUrl.find(":8099") != std::string::npos;
    env.Values.TestEnvironment = test;

    // the hotline and the QR-code picture
    std::string qrcodeUrl;
    bool agentAnswered = false;
    try {
        const auto agent = env.Proxy.GetAgentProxy(tenant, test);
        agentAnswered = true;
        if (agent && !agent->phone.empty()) {
            env.Values.ServiceHotline = agent->phone;
            qrcodeUrl = agent->qrcodeUrl;
        }
    } catch (const core::Exception &e) {
        core::LogError(e.Text());
        env.Values.ServiceHotline = env.DefaultHotline;
    }
    if (env.Values.ServiceHotline.empty())
        env.Values.ServiceHotline = env.DefaultHotline;

    if (!env.ServerSet)
        return;
    try {
        core::LogInfo("开始读取派单配置：" + tenant);
        const auto set = env.Proxy.GetSystemBookProxy(tenant, test);
        core::LogInfo("完成读取派单配置：" + tenant);
        if (!set)
            return;
        if (const std::string member = FirstUnsoundMember(*set); !member.empty()) {
            core::LogError(kServerSetError + member);
            return;
        }
        auto changed = std::make_shared<config::TConfig>(*running);
        changed->ClientBizServer =
            CopyServerSet(running->ClientBizServer, *set, env.Defaults, test);
        if (!set->bookProxyDebug.empty())
            context.WriteLogProperties(set->bookProxyDebug == "Debug" ? "Debug" : "Info");

        // the QR-code picture: an agent call that failed says nothing about it
        const fs::path programDir = context.Paths().ProgramDir();
        std::string &stored = changed->ClientBizServer.QrcodeUrl;
        if (!qrcodeUrl.empty()) {
            if (stored != qrcodeUrl) {
                if (!stored.empty())
                    DeleteQrPictures(programDir);
                context.UrlToFile(qrcodeUrl, "QrcodeUrl");
                stored = qrcodeUrl;
            }
        } else if (agentAnswered) {
            DeleteQrPictures(programDir);
            stored.clear();
        }

        // an unchanged set leaves the file as it is
        const std::string bytes = changed->SaveToBytes();
        if (core::ReadWholeFile(changed->FileName()) != bytes)
            changed->Save();
        context.ReplaceConfig(changed);

        if (!test) {
            if (env.PrepareUpdateClient)
                env.PrepareUpdateClient(*set);
        } else {
            env.Values.UpdateChannel = set->bookProxyUpdateChannel;
            env.Values.UpdateServer = set->bookProxyUpdateServer + ":8000";
            if (env.UpdateNimbusConfig)
                env.UpdateNimbusConfig(set->bookProxyUpdateChannel, *set);
        }
    } catch (const core::Exception &e) {
        core::LogError(kServerSetError + e.Text());
    } catch (const std::exception &e) {
        core::LogError(kServerSetError + std::string(e.what()));
    }
}

} // namespace shell::serverset
