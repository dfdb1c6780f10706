// The service side of the main window: the binary message and channels, the thirteen JSON-RPC
// callers built once from the ClientBizServer section, their hand-out, the cache and log
// forwarding, the online flag and the terminal values. It implements the three host
// interfaces and is stored as the process-wide host while it lives.
//
// Every caller's shared settings hold only what is the same for every call (endpoint, mode,
// the till's token); a hand-out copies them into a value and prepares that value, so a call for
// another book or without the token never changes what another thread sends.
#pragma once

#include "config/Config.h"
#include "services/context/HostContext.h"
#include "services/jsonrpc/RpcOperation.h"
#include "services/ro/TROBinMessage.h"
#include "services/ro/TROHTTPChannel.h"

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace core {
class IPrompt;
}

namespace shell {

class TAppContext;

//! The hosts and switches the deployment decides (never literals in code).
struct THostSettings
{
    //! Retired centre addresses and the current one that replaces them.
    std::map<std::string, std::string> RetiredCentreHosts;
    //! Retired online-order addresses (TundraOMSIP) and the current one.
    std::map<std::string, std::string> RetiredOnlineOrderHosts;
    std::string ThirdPartHost;
    std::string ThirdPartTestHost;
    std::string GlacierPosHost;
    std::string GlacierPosTestHost;
    std::string QzqzCardHost;
    std::string QzqzCardTestHost;
    //! The test hosts apply (the server set's test-environment flag).
    bool TestEnvironment = false;
    //! Tenants whose local item list reads the short column list.
    std::vector<std::string> ShortItemListTenants = {
        "66600", "66555", "63363", "99676", "6626", "4329", "4886"};
    //! Tokens and passwords travel over verified https unless a deployment says otherwise;
    //! with https a configured port 80 means the standard https port.
    bool UseHttps = true;
};

//! What else the host needs from the till; empty functions answer false.
struct THostHooks
{
    std::function<bool()> CheckServer;
    std::function<bool(bool noDownload, bool forceDownload)> SyncData;
    std::function<bool(const model::TReceiveMessageBoard &)> ShowMessageBoard;
    //! Closes the main window without asking the Sync terminal (outdated client).
    std::function<void()> CloseMainWindow;
    //! Shows the outdated-client text; null: nothing is shown.
    core::IPrompt *Prompt = nullptr;
};

//! The till's values from its POS machine record.
struct TTerminalValues
{
    int PosMachineNum = 0;
    int PosMachineIndex = 0;
    std::string PosMachineName{};
    int StorehouseNum = 0;
    std::string PosMachinePath{};
    int PosMachineSequence = 0;
    bool FbFlag = false;
    bool RpcFlag = false;
    std::string AccountId{};
};

//! The centre host of a TargetUrl: the host part of the address, with or without a port.
std::string CentreHostOf(const std::string &targetUrl);
//! The gateway host: PosGatewayUrl without every "/meadow-pos-gateway"; of an address with a
//! scheme only its host part.
std::string GatewayHostOf(const std::string &posGatewayUrl);
//! The port an address "host:port" carries (digits, 1 to 65535); empty when it carries none.
std::string PortOf(const std::string &hostAndPort);
//! The pay centre in front of the payment-code addresses: "http(s)://host:port/tundraCenter"
//! with the host AllInPayIP, else the main server's host, and the port PayPort.
std::string PayCenterBaseUrlOf(const config::TClientBizServer &server, bool useHttps);

class THostServices final : public services::IHost,
                            public services::IROContext,
                            public services::IJsonCallerProvider
{
public:
    //! The thirteen callers by their names.
    enum class Caller {
        Center,
        Crm,
        OnlineOrder,
        Allpay,
        MiniPay,
        Retail,
        Sync,
        Order,
        Gift,
        Oms,
        ThirdPart,
        GlacierPos,
        QzqzCard,
    };

    //! Builds the channels and callers from the section; stores itself as the host.
    THostServices(TAppContext &app,
                  const config::TClientBizServer &server,
                  std::string bookCode,
                  bool omsRefundDiff,
                  THostSettings settings = {},
                  THostHooks hooks = {},
                  std::shared_ptr<services::TJsonRpcIdentity> identity = nullptr);
    //! Clears the host reference when it is still this one.
    ~THostServices() override;
    THostServices(const THostServices &) = delete;
    THostServices &operator=(const THostServices &) = delete;

    // --- IHost ------------------------------------------------------------------------------
    services::IROContext &RoContext() override { return *this; }
    //! The application context's cache and log.
    services::ICacheContext &CacheContext() override;
    services::ILogContext &LogContext() override;

    // --- IROContext -------------------------------------------------------------------------
    bool IsLocalDataMode() const override;
    bool IsOnline() const override;
    void SetOnline(bool value) override;
    services::IROMessage &GetMessage() override { return m_message; }
    services::ITransportChannel &GetChannel() override { return m_channel; }
    services::ITransportChannel &GetChannelOfKind(int kind) override;
    services::ITransportChannel &GetAsyncChannel() override { return m_asyncChannel; }
    bool IsShortcutEnabled() const override { return m_shortcutEnabled; }
    bool ShowMessageBoard(const model::TReceiveMessageBoard &board) override;
    int GetPosMachineNum() const override;
    int GetStorehouseNum() const override;
    std::string GetPosMachineName() const override;
    int GetPosMachineIndex() const override;
    bool GetPosMachineRpcFlag() const override;
    bool CheckServer() override;
    bool SyncData(bool noDownload, bool forceDownload) override;
    std::shared_ptr<const config::TConfig> GetConfig() const override;
    services::TJsonHandOut GetCenterJsonCaller() override;
    services::TJsonHandOut GetCenterJsonCallerForBook(const std::string &bookCode) override;
    services::TJsonHandOut GetSyncJsonCallerForBook(const std::string &bookCode,
                                                    bool noToken) override;
    services::TJsonHandOut GetSyncJsonCaller() override;
    services::TJsonHandOut GetAllpayJsonCaller() override;
    services::TJsonHandOut GetMiniPayJsonCaller() override;
    services::TJsonHandOut GetJsonCallerOfChannel(int channel) override;
    services::TJsonHandOut GetRetailJsonCaller() override;
    services::TJsonHandOut GetCrmJsonCaller() override;
    services::TJsonHandOut GetOnlineOrderJsonCaller() override;

    // --- IJsonCallerProvider (the JSON-RPC operation frame) ---------------------------------
    services::TJsonCaller &GetJsonCaller(services::TJsonCallerKind kind, int channel) override;

    // --- Values kept for the process --------------------------------------------------------
    //! The caller itself (tests, the operation frame).
    services::TJsonCaller &CallerOf(Caller which);
    //! Sets the till's token on every caller that carries it.
    void SetPosToken(std::string token, core::TDateTime created);
    std::string PosToken() const;
    core::TDateTime PosTokenCreated() const;
    //! Also the POS machine name and sequence of the session.
    void SetTerminalValues(TTerminalValues values);
    TTerminalValues TerminalValues() const;
    void SetShortcutEnabled(bool value) { m_shortcutEnabled = value; }
    //! The server check and the synchronisation, set at start-up once the objects behind them
    //! exist (before any other thread uses the host).
    void SetServerHooks(std::function<bool()> checkServer,
                        std::function<bool(bool noDownload, bool forceDownload)> syncData);
    //! The message board's compose page answering a message (set by the main window, on the
    //! user-interface thread that also calls it); empty: ShowMessageBoard answers false.
    void SetMessageBoard(std::function<bool(const model::TReceiveMessageBoard &)> showMessageBoard);
    //! "http://<centre host>:<PayPort>/tundraCenter".
    const std::string &CenterAddress() const { return m_centerAddress; }
    //! Off for the tenants whose local item list reads the short column list.
    bool ItemDetailEnabled() const { return m_itemDetail; }
    const std::string &CentreHost() const { return m_centreHost; }

    services::TROHTTPChannel &NormalChannel() { return m_channel; }
    services::TROHTTPChannel &EchoChannel() { return m_echoChannel; }
    services::TROHTTPChannel &ShortChannel() { return m_shortChannel; }
    services::TROHTTPChannel &AsyncChannel() { return m_asyncChannel; }
    services::TROBinMessage &BinMessage() { return m_message; }
    services::TROBinMessage &AsyncBinMessage() { return m_asyncMessage; }

    //! The binary message's server-exception handler: "Stream read error" means an outdated
    //! client (logged, told, the window closed, the error taken over); others pass (false).
    bool HandleServerException(const model::EROServerException &e);

private:
    void BuildChannels(const config::TClientBizServer &server);
    void BuildCallers(const config::TClientBizServer &server, bool omsRefundDiff);
    services::TJsonHandOut HandOut(Caller which);
    services::TJsonHandOut ForBook(Caller which, const std::string &bookCode, bool noToken);

    TAppContext &m_app;
    std::string m_bookCode;
    THostSettings m_settings;
    THostHooks m_hooks;
    std::shared_ptr<services::TJsonRpcIdentity> m_identity;

    services::TROBinMessage m_message;
    services::TROBinMessage m_asyncMessage;
    services::TROHTTPChannel m_channel;
    services::TROHTTPChannel m_asyncChannel;
    services::TROHTTPChannel m_echoChannel;
    services::TROHTTPChannel m_shortChannel;

    std::shared_ptr<services::TJsonCookieStore> m_cookies;
    std::map<Caller, std::unique_ptr<services::TJsonCaller>> m_callers;
    bool m_miniPayConfigured = false;
    std::string m_centreHost;
    std::string m_centerAddress;
    bool m_itemDetail = true;
    std::atomic<bool> m_shortcutEnabled{false};

    mutable std::mutex m_mutex;
    std::string m_posToken;
    core::TDateTime m_posTokenCreated;
    TTerminalValues m_terminal;
};

} // namespace shell
