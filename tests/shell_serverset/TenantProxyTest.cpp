// The tenant proxy's calls: signed, over verified https only, each failure in the system's
// words.
#include "ServerSetFixture.h"
#include "core/Exception.h"

namespace shell::serversettest {
namespace {

using services::proxy::TTenantProxy;

TEST_F(ServerSetFixture, CallsAreSignedWithTheTenantsKeyAndTheLogKeepsNeitherKeyNorSignature)
{
    EXPECT_EQ(services::proxy::TenantProxySignature("1001", "1700000000000", "ABC", "k"),
              "4124BACBCC56D6E41EF421521CCCC135");

    const TTenantProxy proxy(ProxySettings());
    const auto set = proxy.GetSystemBookProxy(kTenant, false);
    ASSERT_TRUE(set);
    EXPECT_EQ(set->bookProxyName, "华东一区");
    const auto sent = tenants.JournalOf("BookProxyJsonRPC.getSystemBookProxy");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].Header("x-timestamp"), "1700000000000");
    EXPECT_EQ(sent[0].Header("x-nonce"), "ABC");
    const std::string signature =
        services::proxy::TenantProxySignature(kTenant, "1700000000000", "ABC", kKey);
    EXPECT_EQ(sent[0].Header("x-signature"), signature);
    EXPECT_EQ(sent[0].ParamsText, R"(["1001"])");
    EXPECT_EQ(tls.Journal(), std::vector<std::string>{"https POST /harbor-desk/JSON-RPC"});

    // a till with another key is refused
    services::proxy::TTenantProxySettings wrong = ProxySettings();
    wrong.SigningKey = "another";
    const TTenantProxy stranger(wrong);
    EXPECT_FALSE(stranger.GetSystemBookProxy(kTenant, false));
    std::string address = "old";
    try {
        stranger.GetPayImageUrl("order-1", false, address);
        ADD_FAILURE() << "a wrongly signed call was answered";
    } catch (const core::Exception &e) {
        EXPECT_EQ(e.Text(), "图片生成失败[[-32001: 签名错误]]");
    }
    EXPECT_EQ(address, "");

    const std::string text = log.Text();
    EXPECT_EQ(text.find(kKey), std::string::npos);
    EXPECT_EQ(text.find(signature), std::string::npos);
}

TEST_F(ServerSetFixture, APlainHttpProxyIsRefusedWithoutARequest)
{
    services::proxy::TTenantProxySettings s = ProxySettings();
    s.Host = "http://" + s.Host;
    const TTenantProxy proxy(s);
    EXPECT_FALSE(proxy.GetSystemBookProxy(kTenant, false));
    EXPECT_THROW(proxy.GetAgentProxy(kTenant, false), core::Exception);
    EXPECT_TRUE(tls.Journal().empty());
    EXPECT_EQ(log.Count(services::proxy::kProxyNeedsHttps), 1u);

    // an untrusted certificate is no answer either
    s = ProxySettings();
    s.CaFile.clear();
    EXPECT_FALSE(TTenantProxy(s).GetSystemBookProxy(kTenant, false));
}

TEST_F(ServerSetFixture, TheServerSetFillsEmptyServersAndFailsQuietly)
{
    nlohmann::json set = SampleSet();
    set.erase("bookProxyPosPort");
    set["bookProxySynchRemoteServer"] = "";
    Script(set);
    services::proxy::TTenantProxySettings s = ProxySettings();
    s.SystemBookTimeoutMs = 300;
    const TTenantProxy proxy(s);
    auto got = proxy.GetSystemBookProxy(kTenant, false);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->bookProxySynchRemoteServer, "biz.example.test");
    EXPECT_EQ(got->bookProxyCardRemoteServer, "biz.example.test");
    EXPECT_EQ(got->bookProxyPosPort, 18001) << "whatever bookProxyPort holds";
    EXPECT_EQ(got->bookProxyPort, 30000);

    using Kind = fakecenter::TenantFault::Kind;
    const struct
    {
        const char *what;
        fakecenter::TenantFault fault;
    } faults[] = {
        {"error reply", {Kind::ErrorWithCode, 500, "x"}},
        {"http 500", {Kind::Http500}},
        {"no JSON", {Kind::Html}},
        {"time-out", {Kind::Delay, 0, "", 3000}},
    };
    for (const auto &f : faults) {
        SCOPED_TRACE(f.what);
        tenants.PlanFault("BookProxyJsonRPC.getSystemBookProxy", f.fault);
        EXPECT_FALSE(proxy.GetSystemBookProxy(kTenant, false));
    }
}

TEST_F(ServerSetFixture, TheSaleInformationAndTheAddressLookUpsReportTheirErrors)
{
    const TTenantProxy proxy(ProxySettings());
    EXPECT_EQ(proxy.GetAgentProxy(kTenant, false)->phone, "4001234567");

    const auto error = [](fakecenter::TenantServer &server, const char *method) {
        server.PlanFault(method, {fakecenter::TenantFault::Kind::ErrorWithCode, 500, "x"});
    };
    const auto failure = [](const std::function<void()> &call) {
        try {
            call();
        } catch (const core::Exception &e) {
            return e.Text();
        }
        return std::string("no error");
    };
    error(tenants, "BookProxyJsonRPC.getSaleInfo");
    EXPECT_EQ(failure([&] { proxy.GetAgentProxy(kTenant, false); }), "获取4000电话异常[[500: x]]");

    std::string address = "old";
    proxy.GetPayImageUrl("order-1", false, address);
    EXPECT_EQ(address, "https://pay.example.test/qr/1.png");
    proxy.GetUserCenterClientUrl(kTenant, true, address);
    EXPECT_EQ(address, "https://uc.example.test/client?t=1");
    EXPECT_EQ(tenants.JournalOf("BookProxyJsonRPC.getUserCenterClientUrl").at(0).ParamsText,
              R"(["1001"])");

    error(tenants, "BookProxyJsonRPC.getPayImageUrl");
    EXPECT_EQ(failure([&] { proxy.GetPayImageUrl("order-1", false, address); }),
              "图片生成失败[[500: x]]");
    EXPECT_EQ(address, "");
    error(tenants, "BookProxyJsonRPC.getUserCenterClientUrl");
    EXPECT_EQ(failure([&] { proxy.GetUserCenterClientUrl(kTenant, false, address); }),
              "独享生成失败[[500: x]]");

    // a reply without "result": an empty address and no error
    fakecenter::TenantProxyScript script;
    script.SigningKey = kKey;
    fakecenter::SetTenantProxy(tenants.Tenant(kTenant), script);
    address = "old";
    EXPECT_EQ(failure([&] { proxy.GetUserCenterClientUrl(kTenant, false, address); }), "no error");
    EXPECT_EQ(address, "");
    EXPECT_EQ(failure([&] { proxy.GetPayImageUrl("order-1", false, address); }), "no error");
}

} // namespace
} // namespace shell::serversettest

#include "sale/MoreActionsModel.h"
#include "shell/SaleFrameAdapter.h"
#include "shell/wiring/UserCenterWiring.h"

namespace shell::serversettest {
namespace {

TEST_F(ServerSetFixture, TheUserCentreLookUpAnswersTheProxysAddressOrNothing)
{
    const auto lookup = MakeUserCenterLookup(ProxySettings());
    EXPECT_EQ(lookup(), "https://uc.example.test/client?t=1");
    EXPECT_EQ(tenants.JournalOf("BookProxyJsonRPC.getUserCenterClientUrl").at(0).ParamsText,
              R"(["1001"])");

    tenants.PlanFault("BookProxyJsonRPC.getUserCenterClientUrl",
                      {fakecenter::TenantFault::Kind::ErrorWithCode, 500, "x"});
    EXPECT_EQ(lookup(), "") << "the panel then opens its home address";
    EXPECT_TRUE(log.Contains("[ WARN] 独享生成失败[[500: x]]")) << log.Text();
}

TEST_F(ServerSetFixture, TheMoreActionsPanelsWebKeyOpensTheUserCentreThePanelAsksTheProxyFor)
{
    shell::TSaleFrameAdapter frame(sale::TSaleEnv{});
    frame.SetUserCenterUrl(MakeUserCenterLookup(ProxySettings()));
    std::vector<std::string> opened;
    const auto pressWeb = [&] {
        sale::TMoreActionsEnv env = frame.MoreActionsEnv();
        env.Sequence = nullptr;
        // a tenant on the new user centre
        env.Facts.NewUserCenter = true;
        env.Rules.UserCenterHome = "https://uc.example.test/home";
        env.OpenUrl = [&](const std::string &address) { opened.push_back(address); };
        sale::ShowMoreActions(std::move(env), [](sale::MoreActionsModel &panel) { panel.Web(); });
    };
    pressWeb();
    EXPECT_EQ(opened, std::vector<std::string>{"https://uc.example.test/client?t=1"});
    EXPECT_EQ(tenants.JournalOf("BookProxyJsonRPC.getUserCenterClientUrl").size(), 1u);

    // the proxy asked again at the next press, refusing now: the centre's home page
    tenants.PlanFault("BookProxyJsonRPC.getUserCenterClientUrl",
                      {fakecenter::TenantFault::Kind::ErrorWithCode, 500, "x"});
    opened.clear();
    pressWeb();
    EXPECT_EQ(opened, std::vector<std::string>{"https://uc.example.test/home"});
    EXPECT_EQ(tenants.JournalOf("BookProxyJsonRPC.getUserCenterClientUrl").size(), 2u);
}

} // namespace
} // namespace shell::serversettest
