#include "HostFixture.h"
#include "fakecenter/BinaryEndpoint.h"
#include "fakecenter/JsonRpcEndpoint.h"
#include "model/organisation.h"
#include "model/runtime/ROExceptions.h"
#include "services/jsonrpc/JsonRpcClient.h"
#include "model/runtime/TRORegistry.h"
#include "services/ro/ROErrors.h"
#include "services/ro/TROBinMessage.h"
#include "support/DeviceFakes.h"
#include "support/ScriptedPrompt.h"

#include <gtest/gtest.h>

namespace shell {
namespace {

using Caller = THostServices::Caller;
using testing::HostFixture;

struct Expected
{
    Caller Which;
    const char *Host;
    int Port;
    const char *Path;
    int Timeout;
    bool Gzip;
};

void ExpectCallers(THostServices &host, const std::vector<Expected> &rows, const char *setup)
{
    for (const Expected &row : rows) {
        const services::TJsonCallerSettings s = host.CallerOf(row.Which).Settings();
        const std::string where =
            std::string(setup) + " caller " + std::to_string(static_cast<int>(row.Which));
        EXPECT_EQ(s.Host, row.Host) << where;
        EXPECT_EQ(s.Port, row.Port) << where;
        EXPECT_EQ(s.Path, row.Path) << where;
        EXPECT_EQ(s.ReadTimeout, row.Timeout) << where;
        EXPECT_EQ(s.GzipRequest, row.Gzip) << where;
    }
}

class HostServicesTest : public ::testing::Test, public HostFixture
{
};

TEST_F(HostServicesTest, CallerTableWithoutGateway)
{
    config::TClientBizServer server;
    server.TargetUrl = " http://srv:8080/Bin ";
    server.PayPort = 8090;
    server.TundraOMSIP = "old-oms.example";
    THostServices &host = MakeHost(server);
    ExpectCallers(
        host,
        {
            {Caller::Center, "srv", 8090, "/tundraCenter/JSON-RPC", 10000, true},
            {Caller::Crm, "", 80, "", 30000, true},
            {Caller::OnlineOrder, "", 80, "", 30000, true},
            {Caller::Allpay, "srv", 8090, "/allpay/json", 58000, true},
            {Caller::MiniPay, "srv", 8090, "/minipay/json/JSON-RPC", 58000, true},
            {Caller::Retail, "srv", 80, "", 10000, true},
            {Caller::Sync, "srv", 8090, "/tundraCenter/JSON-RPC", 300000, true},
            {Caller::Order, "srv", 80, "/cobalt-server/rpc/order", 30000, false},
            {Caller::Gift, "srv", 80, "/api/v1/rpc", 30000, true},
            {Caller::Oms, "oms.example", 80, "/tundraOMS/json", 30000, true},
            {Caller::ThirdPart, "thirdpart.example", 80, "/kivthirdpart/JSON-RPC", 30000, false},
            {Caller::GlacierPos, "glacier.example", 80, "/glacierV3Pos/JSON-RPC", 30000, false},
            {Caller::QzqzCard, "qzqz.example", 80, "/glacierQzqzCard/JSON-RPC", 30000, false},
        },
        "plain");
    EXPECT_EQ(host.CenterAddress(), "http://srv:8090/tundraCenter");
    EXPECT_FALSE(host.GetCenterJsonCaller().Settings.NewMode);
    EXPECT_EQ(host.GetMiniPayJsonCaller().Caller, &host.CallerOf(Caller::Allpay));
}

TEST_F(HostServicesTest, CallerTableWithGateway)
{
    config::TClientBizServer server;
    server.TargetUrl = "http://srv:8080/Bin";
    server.PayPort = 8090;
    server.PosGatewayUrl = "gw.example/meadow-pos-gateway";
    server.DeployEnvironment = "prod";
    server.AllInPayIP = "pay.example";
    THostServices &host = MakeHost(server);
    ExpectCallers(
        host,
        {
            {Caller::Center,
             "gw.example",
             80,
             "/meadow-pos-gateway/tundraCenter/JSON-RPC",
             10000,
             true},
            {Caller::Crm, "gw.example", 80, "/meadow-pos-gateway/corvid-pos/JSON-RPC", 30000, true},
            {Caller::OnlineOrder,
             "gw.example",
             80,
             "/meadow-pos-gateway/cobalt-server-v2/onlineorder/rpc",
             30000,
             true},
            {Caller::Retail,
             "gw.example",
             80,
             "/meadow-pos-gateway/tundra-retail-pos/JSON-RPC",
             10000,
             true},
            {Caller::Sync,
             "gw.example",
             80,
             "/meadow-pos-gateway/tundraCenter/JSON-RPC",
             300000,
             true},
            {Caller::Allpay, "srv", 8090, "/allpay/json", 58000, true},
        },
        "gateway");
    for (const services::TJsonHandOut &out : {host.GetCenterJsonCaller(),
                                              host.GetRetailJsonCaller(),
                                              host.GetSyncJsonCaller(),
                                              host.GetCrmJsonCaller(),
                                              host.GetOnlineOrderJsonCaller()}) {
        EXPECT_TRUE(out.Settings.NewMode);
        EXPECT_EQ(out.Settings.Environment, "prod");
    }
    EXPECT_FALSE(host.GetAllpayJsonCaller().Settings.NewMode);
    EXPECT_EQ(host.CenterAddress(), "http://pay.example:8090/tundraCenter");
}

TEST_F(HostServicesTest, CallerTableWithAlternativePaymentHosts)
{
    config::TClientBizServer server;
    server.TargetUrl = "http://old-centre.example:8080/Bin";
    server.PayPort = 81;
    server.AllInPayIP = "allin.example";
    server.AllPayIP = "allpay.example";
    server.MiniAllPayIP = "mini.example";
    server.KivRetailIp = "retail.example";
    server.SynchIP = "sync.example";
    server.JavaOMSIP = "javaoms.example";
    server.GiftIP = "gift.example";
    THostSettings settings = PlainSettings();
    settings.TestEnvironment = true;
    THostServices &host = MakeHost(server, false, settings);
    ExpectCallers(
        host,
        {
            {Caller::Center, "allin.example", 81, "/tundraCenter/JSON-RPC", 10000, true},
            {Caller::Allpay, "allpay.example", 81, "/allpay/json", 58000, true},
            {Caller::MiniPay, "mini.example", 81, "/minipay/json/JSON-RPC", 58000, true},
            {Caller::Retail, "retail.example", 80, "/tundra-retail-pos/JSON-RPC", 10000, true},
            {Caller::Sync, "sync.example", 81, "/tundraCenter/JSON-RPC", 300000, true},
            {Caller::Order, "javaoms.example", 80, "/cobalt-server/rpc/order", 30000, false},
            {Caller::Gift, "gift.example", 80, "/api/v1/rpc", 30000, true},
            {Caller::ThirdPart,
             "thirdpart-test.example",
             80,
             "/kivthirdpart/JSON-RPC",
             30000,
             false},
            {Caller::GlacierPos,
             "glacier-test.example",
             80,
             "/glacierV3Pos/JSON-RPC",
             30000,
             false},
            {Caller::QzqzCard, "qzqz-test.example", 80, "/glacierQzqzCard/JSON-RPC", 30000, false},
        },
        "alternative");
    EXPECT_EQ(host.CentreHost(), "centre.example") << "a retired centre address is replaced";
    EXPECT_EQ(host.GetMiniPayJsonCaller().Caller, &host.CallerOf(Caller::MiniPay));
}

TEST_F(HostServicesTest, HttpsIsTheDefaultAndUsesTheHttpsPort)
{
    config::TClientBizServer server;
    server.TargetUrl = "http://srv:8080/Bin";
    THostServices &host = MakeHost(server, false, THostSettings{});
    const auto s = host.CallerOf(Caller::Gift).Settings();
    EXPECT_TRUE(s.UseHttps);
    EXPECT_EQ(s.Url(), "https://srv/api/v1/rpc");
}

TEST(CentreHost, ParsedWithOrWithoutPort)
{
    const std::pair<const char *, const char *> cases[] = {
        {"http://srv:8080/Bin", "srv"},
        {"http://srv/Bin", "srv"},
        {"http://user@srv:1/x", "srv"},
        {"http://[::1]:8080/Bin", "::1"},
        {"srv:8080", ""},
        {"", ""},
    };
    for (const auto &[url, host] : cases)
        EXPECT_EQ(CentreHostOf(url), host) << url;
    EXPECT_EQ(GatewayHostOf("gw/meadow-pos-gateway"), "gw");
    EXPECT_EQ(GatewayHostOf("http://gw:80/meadow-pos-gateway"), "gw:80");
    EXPECT_EQ(GatewayHostOf("127.0.0.1:18090/meadow-pos-gateway"), "127.0.0.1:18090");
    EXPECT_EQ(GatewayHostOf("http://gw/meadow-pos-gateway"), "gw");
}

TEST(CentreHost, ThePayCentreIsTheAllInPayHostElseTheMainServers)
{
    config::TClientBizServer server;
    server.TargetUrl = "http://srv.example:8080/Bin";
    server.PayPort = 9091;
    EXPECT_EQ(PayCenterBaseUrlOf(server, true), "https://srv.example:9091/tundraCenter");
    EXPECT_EQ(PayCenterBaseUrlOf(server, false), "http://srv.example:9091/tundraCenter");
    server.AllInPayIP = " pay.example ";
    EXPECT_EQ(PayCenterBaseUrlOf(server, true), "https://pay.example:9091/tundraCenter");
}

TEST_F(HostServicesTest, AnAddressWithItsOwnPortIsServedOnIt)
{
    config::TClientBizServer server;
    server.TargetUrl = "http://127.0.0.1:18090/Bin";
    server.PosGatewayUrl = "127.0.0.1:18090/meadow-pos-gateway";
    server.JavaOMSIP = "127.0.0.1:18091";
    server.GiftIP = "gift:x1";
    THostSettings plain;
    plain.UseHttps = false;
    THostServices &host = MakeHost(server, false, plain);
    const std::pair<Caller, const char *> cases[] = {
        {Caller::Center, "http://127.0.0.1:18090/meadow-pos-gateway/tundraCenter/JSON-RPC"},
        {Caller::Retail, "http://127.0.0.1:18090/meadow-pos-gateway/tundra-retail-pos/JSON-RPC"},
        {Caller::Sync, "http://127.0.0.1:18090/meadow-pos-gateway/tundraCenter/JSON-RPC"},
        {Caller::Crm, "http://127.0.0.1:18090/meadow-pos-gateway/corvid-pos/JSON-RPC"},
        {Caller::Order, "http://127.0.0.1:18091/cobalt-server/rpc/order"},
        // not a port: the address stays as written, on the fixed port
        {Caller::Gift, "http://gift:x1/api/v1/rpc"},
    };
    for (const auto &[which, url] : cases)
        EXPECT_EQ(host.CallerOf(which).Settings().Url(), url) << static_cast<int>(which);
    EXPECT_EQ(PortOf("h:0"), "");
    EXPECT_EQ(PortOf("h:65536"), "");
    EXPECT_EQ(PortOf("::1"), "");
}

TEST_F(HostServicesTest, HandOutRules)
{
    config::TClientBizServer server;
    server.TargetUrl = "http://srv:8080/Bin";
    THostServices &host = MakeHost(server, true);
    host.SetPosToken("tok", core::TDateTime(46000.0));

    EXPECT_EQ(&host.GetChannelOfKind(0), &host.GetChannel());
    EXPECT_EQ(&host.GetChannelOfKind(1), &host.EchoChannel());
    EXPECT_EQ(&host.GetChannelOfKind(5), &host.ShortChannel());
    EXPECT_EQ(host.EchoChannel().TimeoutMs(), 20000);
    EXPECT_EQ(host.ShortChannel().TimeoutMs(), 5000);
    EXPECT_EQ(host.ShortChannel().TargetUrl(), "http://srv:8080/Bin");

    const std::pair<int, Caller> channels[] = {{11, Caller::Gift},
                                               {12, Caller::Oms},
                                               {13, Caller::Crm},
                                               {14, Caller::Order},
                                               {16, Caller::QzqzCard},
                                               {17, Caller::OnlineOrder},
                                               {102, Caller::ThirdPart},
                                               {103, Caller::GlacierPos},
                                               {99, Caller::Center}};
    for (const auto &[channel, which] : channels)
        EXPECT_EQ(host.GetJsonCallerOfChannel(channel).Caller, &host.CallerOf(which)) << channel;
    EXPECT_EQ(host.GetJsonCallerOfChannel(99).Settings.PosToken, "tok");
    EXPECT_EQ(host.GetJsonCallerOfChannel(17).Settings.BookCode, testing::kTillBook);
    EXPECT_EQ(host.GetJsonCallerOfChannel(103).Settings.PosToken, "tok");
    EXPECT_FALSE(host.GetJsonCallerOfChannel(103).Settings.JsonContentType);
    EXPECT_TRUE(host.GetJsonCallerOfChannel(14).Settings.JsonContentType) << "OMS refund tenant";
    EXPECT_TRUE(host.GetCenterJsonCaller().Settings.JsonContentType);
    EXPECT_EQ(host.GetJsonCallerOfChannel(11).Settings.PosToken, "") << "no preparation";
    EXPECT_EQ(host.GetAllpayJsonCaller().Settings.PosToken, "");

    const auto foreign = host.GetCenterJsonCallerForBook("9999");
    EXPECT_EQ(foreign.Caller, &host.CallerOf(Caller::Center));
    EXPECT_EQ(foreign.Settings.PosToken, "");
    EXPECT_EQ(foreign.Settings.BookCode, "9999");
    const auto own = host.GetCenterJsonCallerForBook(testing::kTillBook);
    EXPECT_EQ(own.Settings.PosToken, "tok");
    EXPECT_EQ(host.GetSyncJsonCallerForBook(testing::kTillBook, true).Settings.PosToken, "");
    EXPECT_EQ(host.GetSyncJsonCallerForBook(testing::kTillBook, false).Settings.PosToken, "tok");
    // A hand-out for another book never reaches the shared caller or the process identity.
    EXPECT_EQ(host.CallerOf(Caller::Center).Settings().PosToken, "tok");
    EXPECT_EQ(identity->CurrentBookCode(), testing::kTillBook);
}

TEST_F(HostServicesTest, FakecenterSeesTheHandOutHeaders)
{
    fakecenter::FakeCenter center;
    fakecenter::JsonRpcEndpoint endpoint(center, {"/tundraCenter/JSON-RPC", "/gw-retail"});
    center.Start(0);

    config::TClientBizServer server;
    server.TargetUrl = "http://127.0.0.1:1/Bin";
    server.PayPort = center.Port();
    THostServices &host = MakeHost(server);
    host.SetPosToken("tok-1", core::TDateTime(46000.0));

    auto post = [](services::TJsonHandOut out) {
        // The stand-in's HTTP server refuses a body labelled gzip that is sent plain.
        out.Settings.GzipRequest = false;
        auto request = services::GetRpcFunction();
        request->SetMethodName("X.y");
        request->SetParams(std::make_shared<services::TJsonValue>(services::TJsonValue::array()));
        out.Caller->Call(*request, out.Settings);
    };
    post(host.GetCenterJsonCaller());
    post(host.GetCenterJsonCallerForBook("9999"));

    // The gateway's mode headers, posted to the stand-in in place of the gateway host.
    server.PosGatewayUrl = "gw.example/meadow-pos-gateway";
    server.DeployEnvironment = "uat";
    THostServices &gateway = MakeHost(server);
    gateway.SetPosToken("tok-2", core::TDateTime(46000.0));
    services::TJsonHandOut retail = gateway.GetRetailJsonCaller();
    retail.Settings.Host = "127.0.0.1";
    retail.Settings.Port = center.Port();
    retail.Settings.Path = "/gw-retail";
    post(retail);

    const auto requests = endpoint.Requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].Header("Pos-Token"), "tok-1");
    EXPECT_FALSE(requests[0].HasHeader("x-jsonrpcmode"));
    EXPECT_FALSE(requests[1].HasHeader("Pos-Token")) << "another tenant's book gets no token";
    EXPECT_EQ(requests[1].Header("Book-Code"), "9999");
    EXPECT_EQ(requests[2].Header("Pos-Token"), "tok-2");
    EXPECT_EQ(requests[2].Header("x-jsonrpcmode"), "1");
    EXPECT_EQ(requests[2].Header("x-environment"), "uat");
}

TEST_F(HostServicesTest, HostReferenceCacheAndOnlineFlag)
{
    config::TClientBizServer server;
    THostServices &host = MakeHost(server);
    EXPECT_EQ(&services::Host(), static_cast<services::IHost *>(&host));
    services::IROContext &ro = services::Host().RoContext();
    EXPECT_TRUE(ro.IsLocalDataMode());
    ro.SetOnline(true);
    EXPECT_TRUE(app.IsOnline.load());
    ro.SetOnline(false);
    EXPECT_FALSE(ro.IsOnline());

    services::ICacheContext &cache = services::Host().CacheContext();
    cache.AddCache2("FILTER", "POS_ITEM", std::make_unique<model::TAppUserArray>(), -1, -1);
    EXPECT_NE(cache.GetCache("filter|pos_item"), nullptr) << "the two parts joined by |";
    EXPECT_THROW(
        cache.AddCache2("FILTER", "POS_ITEM", std::make_unique<model::TAppUserArray>(), -1, -1),
        core::Exception);
    EXPECT_EQ(&cache, &app.CacheContext()) << "one cache for the host and the session";
    EXPECT_TRUE(app.GetCachedPair("filter", "pos_item"));
    EXPECT_EQ(&app.Session().Cache(), &cache);
    cache.RemoveCache2("FILTER", "POS_ITEM");
    EXPECT_EQ(cache.GetCache2("FILTER", "POS_ITEM"), nullptr);

    host.SetTerminalValues({.PosMachineNum = 7,
                            .PosMachineIndex = 2,
                            .PosMachineName = "一号机",
                            .StorehouseNum = 3,
                            .PosMachineSequence = 4,
                            .RpcFlag = true});
    EXPECT_EQ(app.Session().PosMachineName(), "一号机");
    EXPECT_EQ(app.Session().MachineSequence(), 4);
    EXPECT_EQ(ro.GetPosMachineNum(), 7);
    EXPECT_EQ(ro.GetPosMachineIndex(), 2);
    EXPECT_EQ(ro.GetPosMachineName(), "一号机");
    EXPECT_EQ(ro.GetStorehouseNum(), 3);
    EXPECT_TRUE(ro.GetPosMachineRpcFlag());
    EXPECT_FALSE(ro.CheckServer()) << "no server check wired";

    hostServices.reset();
    EXPECT_FALSE(services::HasHost());
}

TEST_F(HostServicesTest, ItemDetailFlagFollowsTheTenantList)
{
    config::TClientBizServer server;
    EXPECT_TRUE(MakeHost(server).ItemDetailEnabled());
    THostSettings settings = PlainSettings();
    settings.ShortItemListTenants = {testing::kTillBook};
    EXPECT_FALSE(MakeHost(server, false, settings).ItemDetailEnabled());
}

TEST_F(HostServicesTest, StreamReadErrorClosesAsOutdatedClient)
{
    testsupport::ScriptedPrompt prompt;
    prompt.ExpectMessage(services::kClientTooOldText);
    int closed = 0;
    THostHooks hooks;
    hooks.Prompt = &prompt;
    hooks.CloseMainWindow = [&] { ++closed; };
    THostServices &host = MakeHost(config::TClientBizServer{}, false, PlainSettings(), hooks);

    EXPECT_TRUE(host.HandleServerException(model::EROServerException("Stream read error")));
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(host.HandleServerException(model::EROServerException("其它错误")));
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(HostServicesTest, AChannelAskedForANewLoginLogsItAndLetsTheErrorThrough)
{
    testsupport::LogCapture log;
    model::RegisterExceptionClass(model::kEROSessionNotFoundClass);
    fakecenter::FakeCenter center;
    fakecenter::BinaryEndpoint endpoint(center);
    int calls = 0;
    endpoint.On("EchoService", "Ping", [&](fakecenter::BinaryCall &call) {
        ++calls;
        call.FailAs("EROSessionNotFound", "Session could not be found");
    });
    center.Start();
    config::TClientBizServer server;
    server.TargetUrl = center.BaseUrl() + "/bin";
    THostServices &host = MakeHost(server);
    int expected = 0;
    for (services::TROHTTPChannel *channel :
         {&host.NormalChannel(), &host.AsyncChannel(), &host.EchoChannel(), &host.ShortChannel()}) {
        services::TROBinMessage message;
        message.InitializeRequest(*channel, services::kAppModuleName, "EchoService", "Ping");
        message.FinalizeMessage();
        EXPECT_THROW(channel->Dispatch(message), model::EROSessionNotFound);
        EXPECT_EQ(calls, ++expected) << "never sent again";
    }
    EXPECT_EQ(log.Count("重新登录失败"), 4u);
    center.Stop();
    model::UnregisterExceptionClass(model::kEROSessionNotFoundClass);
}

} // namespace
} // namespace shell
