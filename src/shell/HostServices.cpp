/*
 * Sets up the till's connections to its servers and offers them to the rest of the program as the
 * process-wide host. The constructor configures four channels, builds one JSON caller per service
 * from the server record and the settings, and registers itself last. The getters then hand out a
 * caller together with its settings, which ForBook alters for a given book. The token and the
 * terminal values share one mutex, the hooks supply what the shell must do, and the online flag,
 * the configuration and the contexts come from the application object.
 */
#include "shell/HostServices.h"

#include "core/Exception.h"
#include "core/Format.h"
#include "core/Logging.h"
#include "core/prompt/IPrompt.h"
#include "model/runtime/ROExceptions.h"
#include "services/ro/ROErrors.h"
#include "shell/AppContext.h"

#include <algorithm>

namespace shell {

using services::TJsonCaller;
using services::TJsonCallerSettings;
using services::TJsonHandOut;

namespace {

constexpr const char *kGatewayMark = "/meadow-pos-gateway";

std::string Trim(const std::string &text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

std::string Replaced(const std::map<std::string, std::string> &map, const std::string &host)
{
    auto it = map.find(host);
    return it == map.end() ? host : it->second;
}

bool ListHas(const std::vector<std::string> &list, const std::string &code)
{
    return std::find(list.begin(), list.end(), code) != list.end();
}

} // namespace

// Without // there is no host to find and the answer is empty; //centre:8080/bin gives centre.
std::string CentreHostOf(const std::string &targetUrl)
{
    const std::string url = Trim(targetUrl);
    const auto slashes = url.find("//");
    if (slashes == std::string::npos)
        return {};
    std::string authority = url.substr(slashes + 2);
    // The path is cut off first, so that an @ or a colon inside it is not taken for user data or a
    // port.
    authority = authority.substr(0, authority.find_first_of("/?#"));
    if (const auto at = authority.rfind('@'); at != std::string::npos)
        authority = authority.substr(at + 1);
    // A bracketed IPv6 host holds colons of its own, so it is cut at the closing bracket and
    // returned without brackets; a missing closing bracket gives an empty host.
    if (!authority.empty() && authority.front() == '[') {
        const auto close = authority.find(']');
        return close == std::string::npos ? std::string() : authority.substr(1, close - 1);
    }
    return authority.substr(0, authority.find(':'));
}

std::string GatewayHostOf(const std::string &posGatewayUrl)
{
    std::string host = posGatewayUrl;
    const std::string mark = kGatewayMark;
    for (auto pos = host.find(mark); pos != std::string::npos; pos = host.find(mark))
        host.erase(pos, mark.size());
    // An address written with its scheme names the host and its port only.
    if (const auto slashes = host.find("//"); slashes != std::string::npos) {
        // The port is read first because CentreHostOf drops it. For
        // //gate:8443/meadow-pos-gateway/ the mark is erased, 8443 is kept aside, the host becomes
        // gate and the result is gate:8443.
        const std::string port = PortOf(host.substr(slashes + 2).substr(
            0, host.substr(slashes + 2).find_first_of("/?#")));
        host = CentreHostOf(host);
        if (!port.empty())
            host += ":" + port;
    }
    while (!host.empty() && host.back() == '/')
        host.pop_back();
    return host;
}

std::string PayCenterBaseUrlOf(const config::TClientBizServer &server, bool useHttps)
{
    std::string host = Trim(server.AllInPayIP);
    if (host.empty())
        host = CentreHostOf(server.TargetUrl);
    return core::Format("%s://%s:%d/tundraCenter", useHttps ? "https" : "http", host, server.PayPort);
}

std::string PortOf(const std::string &hostAndPort)
{
    const auto colon = hostAndPort.rfind(':');
    // Two or more colons, as in a bare IPv6 address, and a colon at the end both count as no port.
    if (colon == std::string::npos || hostAndPort.find(':') != colon || colon + 1 == hostAndPort.size())
        return {};
    const std::string port = hostAndPort.substr(colon + 1);
    // At most five digits reach std::stoi, so it can neither throw nor overflow; 70000 passes here
    // and is refused by the range check below.
    if (port.size() > 5 || port.find_first_not_of("0123456789") != std::string::npos)
        return {};
    const int value = std::stoi(port);
    return value > 0 && value <= 65535 ? port : std::string();
}

THostServices::THostServices(TAppContext &app,
                             const config::TClientBizServer &server,
                             std::string bookCode,
                             bool omsRefundDiff,
                             THostSettings settings,
                             THostHooks hooks,
                             std::shared_ptr<services::TJsonRpcIdentity> identity)
    : m_app(app)
    , m_bookCode(std::move(bookCode))
    , m_settings(std::move(settings))
    , m_hooks(std::move(hooks))
    , m_identity(identity ? std::move(identity) : services::JsonRpcIdentity())
    , m_cookies(std::make_shared<services::TJsonCookieStore>())
{
    BuildChannels(server);
    BuildCallers(server, omsRefundDiff);
    m_itemDetail = !ListHas(m_settings.ShortItemListTenants, m_bookCode);
    // An identity that already carries a book keeps it; a fresh one gets the till's.
    if (m_identity->CurrentBookCode().empty())
        m_identity->SetCurrentBookCode(m_bookCode);
    // Comes last, so that code reaching the host through the services finds its channels and
    // callers complete.
    services::SetHost(this);
}

THostServices::~THostServices()
{
    // Another host may have been registered since; it stays.
    if (services::HasHost() && &services::Host() == static_cast<services::IHost *>(this))
        services::SetHost(nullptr);
}

void THostServices::BuildChannels(const config::TClientBizServer &server)
{
    const std::string target = Trim(server.TargetUrl);
    for (services::TROHTTPChannel *channel :
         {&m_channel, &m_asyncChannel, &m_echoChannel, &m_shortChannel})
        channel->SetTargetUrl(target);
    // The main and asynchronous channels keep their default timeouts, the echo channel waits 20
    // seconds and the short one 5. GetChannelOfKind hands out the main one for 0, the echo one for
    // 1 and the short one for other numbers.
    m_echoChannel.SetTimeoutMs(20000);
    m_shortChannel.SetTimeoutMs(5000);
    // The call's own error still reaches the caller; the log keeps the event.
    auto logFailure = [](const core::Exception &e) {
        core::LogError(std::string(e.ClassName()) + ":" + e.Text());
    };
    m_channel.SetOnFailure(logFailure);
    m_echoChannel.SetOnFailure(logFailure);
    m_shortChannel.SetOnFailure(logFailure);
    // The till logs in only through its login screen: a channel never logs in again by itself.
    for (services::TROHTTPChannel *channel : {&m_channel, &m_asyncChannel, &m_echoChannel, &m_shortChannel})
        channel->SetOnLoginNeeded([](const model::EROSessionNotFound &) {
            core::LogInfo("重新登录失败");
            return false;
        });
    m_message.SetCompressThreshold(2048);
    m_asyncMessage.SetCompressThreshold(2048);
    m_message.SetOnServerException(
        [this](const model::EROServerException &e) { return HandleServerException(e); });
}

// Handles one case, a text holding "Stream read error": it is logged, kClientTooOldText is shown,
// the main window is closed and the answer is true. Other errors answer false with nothing logged
// or shown here. Both hooks may be empty.
bool THostServices::HandleServerException(const model::EROServerException &e)
{
    const std::string text = e.Text();
    if (text.find("Stream read error") == std::string::npos)
        return false;
    core::LogError("BinMessageServerException: " + text);
    if (m_hooks.Prompt)
        m_hooks.Prompt->message(services::kClientTooOldText);
    if (m_hooks.CloseMainWindow)
        m_hooks.CloseMainWindow();
    return true;
}

void THostServices::BuildCallers(const config::TClientBizServer &server, bool omsRefundDiff)
{
    const bool gateway = !server.PosGatewayUrl.empty();
    const std::string gatewayHost = GatewayHostOf(server.PosGatewayUrl);
    // A retired centre host is replaced before the callers are built, so those that fall back to
    // the centre get the new one.
    m_centreHost = Replaced(m_settings.RetiredCentreHosts, CentreHostOf(server.TargetUrl));
    const std::string &centre = m_centreHost;
    auto orCentre = [&](const std::string &host) { return host.empty() ? centre : host; };
    const bool test = m_settings.TestEnvironment;

    auto make = [&](Caller which,
                    int timeout,
                    std::string host,
                    int port,
                    std::string path,
                    bool gzip,
                    bool prepared) {
        // An address that carries its own port ("host:port") is served on that port, not on
        // the caller's fixed one.
        if (const std::string own = PortOf(host); !own.empty()) {
            // With host pos:9000 and a given port of 80, the caller gets host pos and port 9000.
            host.erase(host.rfind(':'));
            port = std::stoi(own);
        }
        auto caller = std::make_unique<TJsonCaller>(m_identity);
        caller->Update([&](TJsonCallerSettings &s) {
            s.UseHttps = m_settings.UseHttps;
            s.Host = std::move(host);
            // Applied after the address's own port: under HTTPS an 80 from either source becomes
            // 443, while other ports, such as a PayPort of 8080, stay.
            s.Port = (m_settings.UseHttps && port == 80) ? 443 : port;
            s.Path = std::move(path);
            s.ReadTimeout = timeout;
            s.GzipRequest = gzip;
            s.CookieManager = m_cookies;
            // The prepared flag alone changes nothing: the mode and the environment are set here
            // only when a gateway address is configured.
            if (prepared && gateway) {
                s.NewMode = true;
                s.Environment = server.DeployEnvironment;
            }
        });
        // The updates further down dereference these entries and CallerOf looks them up with at(),
        // so a Caller that is handed out must be made here first.
        m_callers[which] = std::move(caller);
    };

    const int pay = server.PayPort;
    // Through the gateway the service sits on port 80 below the gateway path; directly it is
    // AllInPayIP, or the centre host when that is empty, on PayPort. A port written in the address
    // still overrides either.
    if (gateway)
        make(Caller::Center,
             10000,
             gatewayHost,
             80,
             std::string(kGatewayMark) + "/tundraCenter/JSON-RPC",
             true,
             true);
    else
        make(Caller::Center,
             10000,
             orCentre(server.AllInPayIP),
             pay,
             "/tundraCenter/JSON-RPC",
             true,
             true);
    // Without a gateway this caller and the next have no address; they are still made, with an
    // empty host and path, because the token and mode updates touch them.
    make(Caller::Crm,
         30000,
         gateway ? gatewayHost : "",
         80,
         gateway ? std::string(kGatewayMark) + "/corvid-pos/JSON-RPC" : "",
         true,
         false);
    make(Caller::OnlineOrder,
         30000,
         gateway ? gatewayHost : "",
         80,
         gateway ? std::string(kGatewayMark) + "/cobalt-server-v2/onlineorder/rpc" : "",
         true,
         false);
    // The two payment callers keep their own hosts, or the centre, even when a gateway is
    // configured; they use PayPort and a read timeout of 58000.
    make(Caller::Allpay, 58000, orCentre(server.AllPayIP), pay, "/allpay/json", true, false);
    make(Caller::MiniPay,
         58000,
         orCentre(server.MiniAllPayIP),
         pay,
         "/minipay/json/JSON-RPC",
         true,
         false);
    // Three cases in order: the gateway, then a retail host of its own, then the centre host with
    // an empty path.
    if (gateway)
        make(Caller::Retail,
             10000,
             gatewayHost,
             80,
             std::string(kGatewayMark) + "/tundra-retail-pos/JSON-RPC",
             true,
             true);
    else if (!server.KivRetailIp.empty())
        make(Caller::Retail,
             10000,
             server.KivRetailIp,
             80,
             "/tundra-retail-pos/JSON-RPC",
             true,
             true);
    else
        make(Caller::Retail, 10000, centre, 80, "", true, true);
    // The same service path as Center, but with a read timeout of 300000 instead of 10000 and,
    // without a gateway, SynchIP as the host.
    if (gateway)
        make(Caller::Sync,
             300000,
             gatewayHost,
             80,
             std::string(kGatewayMark) + "/tundraCenter/JSON-RPC",
             true,
             true);
    else
        make(Caller::Sync,
             300000,
             orCentre(server.SynchIP),
             pay,
             "/tundraCenter/JSON-RPC",
             true,
             true);
    make(Caller::Order,
         30000,
         orCentre(server.JavaOMSIP),
         80,
         "/cobalt-server/rpc/order",
         false,
         false);
    make(Caller::Gift, 30000, orCentre(server.GiftIP), 80, "/api/v1/rpc", true, false);
    // There is no fallback to the centre here: an empty address stays empty unless the replacement
    // map has an entry for it.
    make(Caller::Oms,
         30000,
         Replaced(m_settings.RetiredOnlineOrderHosts, server.TundraOMSIP),
         80,
         "/tundraOMS/json",
         true,
         false);
    // This caller and the next two take their hosts from the settings, by test environment or not,
    // rather than from the server record.
    make(Caller::ThirdPart,
         30000,
         test ? m_settings.ThirdPartTestHost : m_settings.ThirdPartHost,
         80,
         "/kivthirdpart/JSON-RPC",
         false,
         false);
    make(Caller::GlacierPos,
         30000,
         test ? m_settings.GlacierPosTestHost : m_settings.GlacierPosHost,
         80,
         "/glacierV3Pos/JSON-RPC",
         false,
         false);
    make(Caller::QzqzCard,
         30000,
         test ? m_settings.QzqzCardTestHost : m_settings.QzqzCardHost,
         80,
         "/glacierQzqzCard/JSON-RPC",
         false,
         true);

    // The CRM and online-order gateways always speak the gateway mode.
    for (Caller which : {Caller::Crm, Caller::OnlineOrder})
        m_callers[which]->Update([&](TJsonCallerSettings &s) {
            s.NewMode = true;
            s.Environment = server.DeployEnvironment;
        });
    for (Caller which : {Caller::OnlineOrder, Caller::QzqzCard, Caller::GlacierPos})
        m_callers[which]->Update([&](TJsonCallerSettings &s) { s.BookCode = m_bookCode; });
    if (omsRefundDiff)
        for (Caller which : {Caller::Center, Caller::Order})
            m_callers[which]->Update([](TJsonCallerSettings &s) { s.JsonContentType = true; });
    m_callers[Caller::GlacierPos]->Update(
        [](TJsonCallerSettings &s) { s.JsonContentType = false; });

    // Remembers the address as configured: the MiniPay caller fell back to the centre host above,
    // so its settings no longer show that nothing was given.
    m_miniPayConfigured = !server.MiniAllPayIP.empty();
    m_centerAddress = core::Format(
        "http://%s:%d/tundraCenter", server.AllInPayIP.empty() ? centre : server.AllInPayIP, pay);
}

TJsonCaller &THostServices::CallerOf(Caller which)
{
    return *m_callers.at(which);
}

void THostServices::SetPosToken(std::string token, core::TDateTime created)
{
    {
        // The lock covers the two fields and is released before the callers are updated, so it is
        // not held while calling into them.
        std::lock_guard lock(m_mutex);
        m_posToken = token;
        m_posTokenCreated = created;
    }
    // The callers whose hand-out carries the till's token.
    for (Caller which : {Caller::Center,
                         Caller::Sync,
                         Caller::Retail,
                         Caller::Crm,
                         Caller::OnlineOrder,
                         Caller::QzqzCard,
                         Caller::GlacierPos})
        m_callers[which]->SetPosToken(token);
}

std::string THostServices::PosToken() const
{
    std::lock_guard lock(m_mutex);
    return m_posToken;
}

core::TDateTime THostServices::PosTokenCreated() const
{
    std::lock_guard lock(m_mutex);
    return m_posTokenCreated;
}

void THostServices::SetTerminalValues(TTerminalValues values)
{
    // The terminal look-up runs during start-up, before any screen reads the session.
    params::TSessionState &session = m_app.Session();
    session.MachineName = values.PosMachineName;
    session.Sequence = values.PosMachineSequence;
    std::lock_guard lock(m_mutex);
    m_terminal = std::move(values);
}

TTerminalValues THostServices::TerminalValues() const
{
    std::lock_guard lock(m_mutex);
    return m_terminal;
}

TJsonHandOut THostServices::HandOut(Caller which)
{
    TJsonCaller &caller = CallerOf(which);
    // The caller stays owned by m_callers, so a hand-out must not be used after this host is gone.
    return {&caller, caller.Settings()};
}

TJsonHandOut THostServices::ForBook(Caller which, const std::string &bookCode, bool noToken)
{
    TJsonHandOut out = HandOut(which);
    // The call is signed for its own book through its settings; the process-wide identity
    // stays the till's.
    out.Settings.BookCode = bookCode;
    // The token belongs to the till's own book: a call for another book goes out without it, and
    // so does one that asks for noToken.
    if (bookCode != m_bookCode || noToken)
        out.Settings.PosToken.clear();
    return out;
}

bool THostServices::IsLocalDataMode() const
{
    const auto config = m_app.Config();
    // Without a configuration the till counts as being in local data mode.
    return config ? config->DBServer.LocalDataMode : true;
}

bool THostServices::IsOnline() const
{
    return m_app.IsOnline.load();
}

void THostServices::SetOnline(bool value)
{
    m_app.IsOnline.store(value);
}

services::ITransportChannel &THostServices::GetChannelOfKind(int kind)
{
    if (kind == 0)
        return m_channel;
    if (kind == 1)
        return m_echoChannel;
    return m_shortChannel;
}

bool THostServices::ShowMessageBoard(const model::TReceiveMessageBoard &board)
{
    return m_hooks.ShowMessageBoard ? m_hooks.ShowMessageBoard(board) : false;
}

int THostServices::GetPosMachineNum() const
{
    // This getter and those below copy the whole set under the lock. Two calls in a row may
    // straddle a SetTerminalValues, so take TerminalValues() once where fields must match.
    return TerminalValues().PosMachineNum;
}
int THostServices::GetStorehouseNum() const
{
    return TerminalValues().StorehouseNum;
}
std::string THostServices::GetPosMachineName() const
{
    return TerminalValues().PosMachineName;
}
int THostServices::GetPosMachineIndex() const
{
    return TerminalValues().PosMachineIndex;
}
bool THostServices::GetPosMachineRpcFlag() const
{
    return TerminalValues().RpcFlag;
}

void THostServices::SetServerHooks(std::function<bool()> checkServer,
                                   std::function<bool(bool, bool)> syncData)
{
    // Both are replaced together; an empty function withdraws the old one, and CheckServer or
    // SyncData then answers false.
    m_hooks.CheckServer = std::move(checkServer);
    m_hooks.SyncData = std::move(syncData);
}

void THostServices::SetMessageBoard(std::function<bool(const model::TReceiveMessageBoard &)> showMessageBoard)
{
    m_hooks.ShowMessageBoard = std::move(showMessageBoard);
}

bool THostServices::CheckServer()
{
    return m_hooks.CheckServer ? m_hooks.CheckServer() : false;
}

bool THostServices::SyncData(bool noDownload, bool forceDownload)
{
    return m_hooks.SyncData ? m_hooks.SyncData(noDownload, forceDownload) : false;
}

std::shared_ptr<const config::TConfig> THostServices::GetConfig() const
{
    return m_app.Config();
}

TJsonHandOut THostServices::GetCenterJsonCaller()
{
    return HandOut(Caller::Center);
}

TJsonHandOut THostServices::GetCenterJsonCallerForBook(const std::string &bookCode)
{
    return ForBook(Caller::Center, bookCode, false);
}

TJsonHandOut THostServices::GetSyncJsonCallerForBook(const std::string &bookCode, bool noToken)
{
    return ForBook(Caller::Sync, bookCode, noToken);
}

TJsonHandOut THostServices::GetSyncJsonCaller()
{
    return HandOut(Caller::Sync);
}
TJsonHandOut THostServices::GetAllpayJsonCaller()
{
    return HandOut(Caller::Allpay);
}

TJsonHandOut THostServices::GetMiniPayJsonCaller()
{
    // Without a mini-pay address the payment goes through the Allpay caller, not to the centre
    // host at the mini-pay path.
    return HandOut(m_miniPayConfigured ? Caller::MiniPay : Caller::Allpay);
}

TJsonHandOut THostServices::GetJsonCallerOfChannel(int channel)
{
    // Numbers not listed, 15 for example, fall to the Center caller.
    switch (channel) {
    case 11:
        return HandOut(Caller::Gift);
    case 12:
        return HandOut(Caller::Oms);
    case 13:
        return HandOut(Caller::Crm);
    case 14:
        return HandOut(Caller::Order);
    case 16:
        return HandOut(Caller::QzqzCard);
    case 17:
        return HandOut(Caller::OnlineOrder);
    case 102:
        return HandOut(Caller::ThirdPart);
    case 103:
        return HandOut(Caller::GlacierPos);
    default:
        return HandOut(Caller::Center);
    }
}

TJsonHandOut THostServices::GetRetailJsonCaller()
{
    return HandOut(Caller::Retail);
}
TJsonHandOut THostServices::GetCrmJsonCaller()
{
    return HandOut(Caller::Crm);
}
TJsonHandOut THostServices::GetOnlineOrderJsonCaller()
{
    return HandOut(Caller::OnlineOrder);
}

TJsonCaller &THostServices::GetJsonCaller(services::TJsonCallerKind kind, int channel)
{
    switch (kind) {
    case services::TJsonCallerKind::Main:
        return CallerOf(Caller::Center);
    case services::TJsonCallerKind::Sync:
        return CallerOf(Caller::Sync);
    case services::TJsonCallerKind::RetailPos:
        return CallerOf(Caller::Retail);
    case services::TJsonCallerKind::Crm:
        return CallerOf(Caller::Crm);
    case services::TJsonCallerKind::Allpay:
        return CallerOf(Caller::Allpay);
    case services::TJsonCallerKind::MiniPay:
        // Goes through the hand-out so that the choice between MiniPay and Allpay is made in one
        // place; the caller itself lives in m_callers, so the reference outlives the temporary
        // hand-out.
        return *GetMiniPayJsonCaller().Caller;
    case services::TJsonCallerKind::Channel:
        return *GetJsonCallerOfChannel(channel).Caller;
    }
    // Reached when kind holds a value outside the cases above.
    return CallerOf(Caller::Center);
}

services::ICacheContext &THostServices::CacheContext()
{
    return m_app.CacheContext();
}

services::ILogContext &THostServices::LogContext()
{
    return m_app.LogContext();
}

} // namespace shell
