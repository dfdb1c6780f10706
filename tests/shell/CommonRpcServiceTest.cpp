#include "shell/CommonRpcService.h"

#include "../services/jsonrpc/LoopbackHelpers.h"
#include "HostFixture.h"
#include "fakecenter/JsonRpcEndpoint.h"
#include "model/organisation.h"
#include "model/settings.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

namespace shell {
namespace {

using Caller = THostServices::Caller;
using nlohmann::json;
using Reply = fakecenter::JsonRpcEndpoint::Reply;

constexpr const char *kCentrePath = "/tundraCenter/JSON-RPC";
constexpr const char *kRetailPath = "/tundra-retail-pos/JSON-RPC";
constexpr const char *kOmsPath = "/tundraOMS/json";

using services::testing::ClosedLoopbackPort;

// The host's callers, with the retail POS and online-order endpoints moved from port 80 to
// the stand-in servers' loopback port.
class CommonRpcServiceTest : public ::testing::Test, public testing::HostFixture
{
protected:
    void SetUp() override
    {
        center.Start(0);
        config::TClientBizServer server;
        server.TargetUrl = "http://127.0.0.1:1/Bin";
        server.PayPort = center.Port();
        server.KivRetailIp = "127.0.0.1";
        server.TundraOMSIP = "127.0.0.1";
        THostServices &h = MakeHost(server);
        for (Caller which : {Caller::Retail, Caller::Oms})
            h.CallerOf(which).Update(
                [&](services::TJsonCallerSettings &s) { s.Port = center.Port(); });
        // The stand-in's HTTP server refuses a body labelled gzip that is sent plain.
        for (Caller which : {Caller::Retail, Caller::Oms, Caller::Sync})
            h.CallerOf(which).Update(
                [](services::TJsonCallerSettings &s) { s.GzipRequest = false; });
        service = CoCommonRpcService::Create();
    }

    json LastParams() { return json::parse(endpoint.LastRequest().Body)["params"]; }

    fakecenter::FakeCenter center;
    fakecenter::JsonRpcEndpoint endpoint{center, {kCentrePath, kRetailPath, kOmsPath}};
    std::unique_ptr<ICommonRpcService> service;
};

TEST_F(CommonRpcServiceTest, OperationsPostTheirMethodParamsAndEndpoint)
{
    struct Row
    {
        std::function<void(ICommonRpcService &)> Call;
        const char *Method;
        json Params;
        const char *Path;
    };
    const Row rows[] = {
        {[](ICommonRpcService &s) { s.CountUserUnReadMessages("4020", 1, 2); },
         "BizJsonRPC.countUserUnReadMessages",
         json::array({"4020", 1, 2}),
         kCentrePath},
        {[](ICommonRpcService &s) {
             std::string text;
             s.EchoServer(12, " \t", text);
         },
         "PosEchoRPC.echoServer",
         json::array({{{"appUserNum", 12}, {"command", ""}}}),
         kRetailPath},
        {[](ICommonRpcService &s) { s.FinishBroadcastCommand(" CLOSE ", " m1 "); },
         "PosBroadcastRPC.finishCommand",
         json::array({{{"command", "CLOSE"}, {"bizNo", "m1"}}}),
         kRetailPath},
        {[](ICommonRpcService &s) { s.FinishCommand("4020", 3, "a", "b", ""); },
         "BizJsonRPC.finishCommand",
         json::array({"4020", 3, "a", "b"}),
         kCentrePath},
        {[](ICommonRpcService &s) { s.FinishCommand("4020", 3, "a", "b", "c"); },
         "BizJsonRPC.finishCommand",
         json::array({"4020", 3, "a", "b", "c"}),
         kCentrePath},
        {[](ICommonRpcService &s) { s.EchoTime(); },
         "PosEchoRPC.echoTime",
         json::array(),
         kRetailPath},
        {[](ICommonRpcService &s) { s.Login("4020", 1, "u", "p"); },
         "BizJsonRPC.login",
         json::array({"4020", 1, "u", "p"}),
         kCentrePath},
        {[](ICommonRpcService &s) { s.CountNewOrder("4020", 5); },
         "cobaltOrderRpc.countNewOrder",
         json::array({"4020", 5}),
         kOmsPath},
        {[](ICommonRpcService &s) { s.ClearNewOrder("4020", 5); },
         "cobaltOrderRpc.clearNewOrder",
         json::array({"4020", 5}),
         kOmsPath},
        {[](ICommonRpcService &s) { s.ReadRemoteAppUser("4020", 8); },
         "BizJsonRPC.readAppUser",
         json::array({"4020", 8}),
         kCentrePath},
        {[](ICommonRpcService &s) { s.CountOrder("4020", 5); },
         "cobaltOrderRpc.countOrder",
         json::array({"4020", 5}),
         kOmsPath},
        {[](ICommonRpcService &s) { s.ClearOrder("4020", 5, 0); },
         "cobaltOrderRpc.clearOrder",
         json::array({"4020", 5, 0}),
         kOmsPath},
        {[](ICommonRpcService &s) { s.DeleteBroadcastCommand("PRICE_ADJUSTMENT"); },
         "PosBroadcastRPC.deleteCommand",
         json::array({{{"command", "PRICE_ADJUSTMENT"}, {"bizNo", ""}}}),
         kRetailPath},
    };
    for (const Row &row : rows) {
        row.Call(*service);
        const auto request = endpoint.LastRequest();
        EXPECT_EQ(request.RpcMethod, row.Method);
        EXPECT_EQ(request.Path, row.Path) << row.Method;
        EXPECT_EQ(LastParams().dump(), row.Params.dump()) << row.Method;
    }
}

TEST_F(CommonRpcServiceTest, RepliesWithoutResultReadAsEmpty)
{
    std::string echo;
    service->EchoServer(1, "", echo);
    EXPECT_EQ(echo, kEmptyEchoText);
    EXPECT_EQ(service->EchoTime().Value(), 0.0);
    EXPECT_EQ(service->CountNewOrder("4020", 1), 0);
    EXPECT_EQ(service->CountOrder("4020", 1), nullptr);
    EXPECT_EQ(service->ReadRemoteAppUser("4020", 1), nullptr);
}

TEST_F(CommonRpcServiceTest, EchoTextAndMalformedHeartbeat)
{
    endpoint.Script(Reply(fakecenter::JsonRpcEndpoint::Result(
        {{"messageCount", 5},
         {"commands", {{"list", {"PRICE_ADJUSTMENT", "CLOSE"}}}},
         {"posEnabled", true},
         {"notDelete", true}})));
    endpoint.Script(fakecenter::JsonRpcEndpoint::Result(
        {{"messageCount", 3}, {"posEnabled", true}, {"notDelete", false}}));
    // A result without "notDelete" must not delete the till: the beat fails instead.
    endpoint.Script(
        fakecenter::JsonRpcEndpoint::Result({{"messageCount", 3}, {"posEnabled", true}}));

    std::string echo;
    service->EchoServer(1, "UNREAD_MESSAGE,POS_BROADCAST", echo);
    EXPECT_EQ(echo, "5;NULL;PRICE_ADJUSTMENT,CLOSE;true;true");
    service->EchoServer(1, "", echo);
    EXPECT_EQ(echo, "3;NULL;;true;false");
    EXPECT_THROW(service->EchoServer(1, "", echo), core::Exception);
}

TEST_F(CommonRpcServiceTest, ResultsAreRead)
{
    endpoint.Script(fakecenter::JsonRpcEndpoint::Result(
        {{"newOrderCount", 2}, {"refundOrderCount", 1}, {"selfOrderCount", 3}}));
    endpoint.Script(fakecenter::JsonRpcEndpoint::Result(
        {{"appUserNum", 8},
         {"appUserCode", "u8"},
         {"systemRoles",
          {{"javaClass", "java.util.ArrayList"},
           {"list",
            {{{"systemRoleCategory", "WEB用户角色"},
              {"rolePrivilegeNews",
               {{"list", {{{"privilegeResourceName", "前台销售"}, {"roleQuery", true}}}}}}}}}}}}));
    endpoint.Script(fakecenter::JsonRpcEndpoint::Result(46005.5));
    endpoint.Script(fakecenter::JsonRpcEndpoint::Result(4));

    const auto counts = service->CountOrder("4020", 1);
    ASSERT_NE(counts, nullptr);
    EXPECT_EQ(counts->NewOrderCount, 2);
    EXPECT_EQ(counts->RefundOrderCount, 1);
    EXPECT_EQ(counts->ExceptionOrderCount, 0);
    EXPECT_EQ(counts->SelfOrderCount, 3);

    const auto user = service->ReadRemoteAppUser("4020", 8);
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(user->AppUserCode, "u8");
    ASSERT_NE(user->PeekSystemRoleList(), nullptr);
    ASSERT_EQ(user->PeekSystemRoleList()->Count(), 1);
    auto *role = user->PeekSystemRoleList()->GetItems(0);
    EXPECT_EQ(role->SystemRoleCategory, "WEB用户角色");
    ASSERT_NE(role->GetRolePrivilegeNews(), nullptr);
    EXPECT_TRUE(role->GetRolePrivilegeNews()->GetItems(0)->RoleQuery);

    EXPECT_DOUBLE_EQ(service->EchoTime().Value(), 46005.5);
    EXPECT_EQ(service->CountUserUnReadMessages("4020", 0, 0), 4);
}

TEST_F(CommonRpcServiceTest, TimeoutsLeftOnTheEndpoint)
{
    services::TJsonCaller &retail = hostServices->CallerOf(Caller::Retail);
    services::TJsonCaller &sync = hostServices->CallerOf(Caller::Sync);
    services::TJsonCaller &oms = hostServices->CallerOf(Caller::Oms);
    EXPECT_EQ(retail.ReadTimeout(), 10000);
    service->EchoTime();
    EXPECT_EQ(retail.ReadTimeout(), 30000) << "later calls without a time-out get 30 s";
    service->Login("4020", 1, "", "");
    EXPECT_EQ(sync.ReadTimeout(), 3000);
    service->ReadRemoteAppUser("4020", 1);
    EXPECT_EQ(sync.ReadTimeout(), 10000);
    service->CountOrder("4020", 1);
    EXPECT_EQ(oms.ReadTimeout(), 30000) << "unchanged";

    // Also a failed call leaves its value.
    retail.Update([&](services::TJsonCallerSettings &s) {
        s.Port = ClosedLoopbackPort();
        s.ReadTimeout = 10000;
    });
    EXPECT_THROW(service->EchoTime(), core::Exception);
    EXPECT_EQ(retail.ReadTimeout(), 30000);
}

TEST_F(CommonRpcServiceTest, PerCallTimeoutDoesNotReachAnotherThreadsCall)
{
    services::TJsonCaller &retail = hostServices->CallerOf(Caller::Retail);
    endpoint.Script(fakecenter::JsonRpcEndpoint::Held(fakecenter::JsonRpcEndpoint::Result(
        {{"messageCount", 1}, {"posEnabled", true}, {"notDelete", true}})));
    std::string echo;
    std::thread heartbeat([&] { service->EchoServer(1, "", echo); });
    ASSERT_TRUE(endpoint.WaitForRequests(1));
    // The heartbeat's 5 s belong to its own call: the endpoint still has its 10 s for a call
    // that another thread starts now.
    EXPECT_EQ(retail.ReadTimeout(), 10000);
    auto other = CoCommonRpcService::Create();
    other->FinishBroadcastCommand("CLOSE", "m");
    endpoint.Release();
    heartbeat.join();
    EXPECT_EQ(echo, "1;NULL;;true;true");
    EXPECT_EQ(retail.ReadTimeout(), 30000);
}

TEST_F(CommonRpcServiceTest, FailuresReachTheCallerInTheCashiersWords)
{
    endpoint.Script(fakecenter::JsonRpcEndpoint::ServiceError(500, "内部错误", "trace"));
    try {
        service->CountNewOrder("4020", 1);
        FAIL() << "no error";
    } catch (const core::Exception &e) {
        EXPECT_EQ(e.Text(), "500 : 内部错误");
    }

    hostServices->CallerOf(Caller::Retail).Update([&](services::TJsonCallerSettings &s) {
        s.Port = ClosedLoopbackPort();
    });
    try {
        service->EchoTime();
        FAIL() << "no error";
    } catch (const core::Exception &e) {
        const std::string prefix = "远程服务器请求失败，请检查您的网络是否连接正常！\r\n";
        EXPECT_EQ(e.Text().rfind(prefix, 0), 0u) << e.Text();
        EXPECT_NE(e.Text().find("Socket Error"), std::string::npos) << e.Text();
    }
}

} // namespace
} // namespace shell
