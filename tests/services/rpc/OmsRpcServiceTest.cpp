// The online-order client over real HTTP against the tenant server's online-order platform:
// what each signed operation sends and signs, the envelope checks of each operation, the
// gateway-only operations, and the two rules on secrets and on replies lost on their way back.
#include "TenantFixture.h"
#include "core/Codec.h"
#include "core/Exception.h"
#include "core/TDateTime.h"
#include "fakecenter/tenant/RouteTable.h"
#include "services/context/HostContext.h"
#include "services/jsonrpc/HttpPost.h"
#include "services/oms/OMSRpcService.h"

#include <gmock/gmock.h>
#include <chrono>
#include <ctime>
#include <gtest/gtest.h>

namespace services::oms {
namespace {

using fakecenter::TenantFault;
using nlohmann::json;
using shell::THostServices;
using ::testing::HasSubstr;
using ::testing::Not;

constexpr const char *kKey = "0123456789abcdef0123456789abcdef";
constexpr const char *kStamp = "20240506183000";
constexpr const char *kGatewayPath = "/meadow-pos-gateway/cobalt-server-v2/onlineorder/rpc";

json StoredOrders()
{
    return json::parse(R"([
      {"id": "A1", "display_order_id": "N1001", "platform": 58, "shipping_type": 2, "status": 18,
       "kiv_store_id": 3,
       "order_items": [{"id": 12, "kiv_item_id": "1001", "num": 1, "total_kiv_num": 1.2}]},
      {"id": "B2", "display_order_id": "N2002", "platform": 1, "shipping_type": 3, "status": 13,
       "kiv_store_id": 3}
    ])");
}

class OmsRpcServiceTest : public rpc::testing::TenantFixture
{
protected:
    OmsRpcServiceTest()
        : clock(std::string("2024-05-06 18:30:00"))
    {
        core::SetLogLevel(core::LogLevel::Debug);
        AimAtServer(THostServices::Caller::Order);
        AimAtServer(THostServices::Caller::OnlineOrder);
        Caller(THostServices::Caller::OnlineOrder).Update([](TJsonCallerSettings &s) {
            s.Path = kGatewayPath;
        });
        Tenant().SetDataSet("omsOrders", StoredOrders());
        Tenant().SetDataSet("omsParam", {{"key", kKey}, {"platform", "美团"}});
        service = Make(kKey, true);
    }
    ~OmsRpcServiceTest() override
    {
        // Neither the key nor any signed text reaches the log.
        const std::string log = LogText();
        EXPECT_THAT(log, Not(HasSubstr(kKey)));
        EXPECT_THAT(log, Not(HasSubstr(std::string(kStamp) + ",")));
    }

    std::unique_ptr<IOMSRpcService> Make(const std::string &key, bool gateway)
    {
        TOmsContext context;
        context.SigningKey = key;
        context.Clock = &clock;
        context.GatewayConfigured = gateway;
        return CoOMSRpcService::Create(static_cast<IROContext &>(*host), std::move(context));
    }

    fakecenter::TenantState &Tenant() { return server.Tenant(rpc::testing::kBook); }
    fakecenter::PeerLedger &Ledger() { return Tenant().Ledger("oms"); }
    void Script(json entries) { Tenant().SetDataSet("omsScript", std::move(entries)); }

    core::FixedClock clock;
    std::unique_ptr<IOMSRpcService> service;
};

TEST_F(OmsRpcServiceTest, ModifyNumSendsAndSignsTheQuantityText)
{
    EXPECT_TRUE(service->ModifyNum("1001", 3, "A1", 12, 2, 1.5, "张三"));
    const std::string sign = core::StrToMd5(std::string("1001,3,A1,12,2,1.500,张三,") + kStamp + "," + kKey);
    EXPECT_EQ(LastParams("modifyNum"),
              json::array({"1001", 3, "A1", 12, 2, "1.500", "张三", kStamp, sign}).dump());
    EXPECT_EQ(sign.size(), 32u);
    EXPECT_EQ(Ledger().Count("modifyNum"), 1u);
    EXPECT_DOUBLE_EQ(Tenant().DataSet("omsOrders")[0]["order_items"][0]["total_kiv_num"].get<double>(), 1.5);
}

TEST_F(OmsRpcServiceTest, MarkPickupAndPrintCountSignOnlyTheirSignedValues)
{
    const auto order = service->MarkPickup("1001", 3, "A1", "12", "张三;13800000000");
    ASSERT_TRUE(order);
    EXPECT_TRUE(order->OrderItems[0].Received);
    const json sent = server.JournalOf("markPickup").back().Params;
    EXPECT_EQ(sent[3], "12");
    EXPECT_EQ(sent[5], "pos");
    EXPECT_EQ(sent[7], core::StrToMd5(std::string("1001,3,A1,张三;13800000000,") + kStamp + "," + kKey));

    EXPECT_TRUE(service->IncrPrintCount("1001", "58_N1001"));
    EXPECT_EQ(LastParams("incrPrintCount"),
              json::array({"1001", "58_N1001", kStamp,
                           core::StrToMd5(std::string("1001,") + kStamp + "," + kKey)})
                  .dump());
    EXPECT_THAT(LogText(), HasSubstr("incrPrintCount:{")) << "the result goes to the DEBUG line";
    EXPECT_EQ(Ledger().Count("pickup"), 1u);
    EXPECT_EQ(Ledger().Count("print"), 1u);
}

TEST_F(OmsRpcServiceTest, GetOrderSendsTheQueryWithItsOwnSign)
{
    services::json::TOmsNewQueryJson query;
    query.DisplayOrderId = "N1001";
    query.SameCustomer = true;
    query.Platform = "1,2,3,4";
    query.Page = 1;
    query.PerPage = 50;
    TOmsContext context;
    context.SigningKey = kKey;
    context.Clock = &clock;
    SignOmsQuery(query, "1001", 5, context);
    EXPECT_EQ(query.Sign, core::StrToMd5(std::string("1001,5,") + kStamp + "," + kKey));
    const auto orders = service->GetOrder(query);
    ASSERT_EQ(orders.size(), 1u);
    EXPECT_EQ(orders[0].Id, "A1");
    const json sent = server.JournalOf("getOrder").back().Params;
    EXPECT_EQ(sent[0], "1001");
    EXPECT_EQ(sent[1], 5);
    EXPECT_EQ(sent[2]["display_order_id"], "N1001");
    EXPECT_EQ(sent[3], kStamp);
    EXPECT_THAT(LogText(), HasSubstr("返回数据量:1"));
}

TEST_F(OmsRpcServiceTest, TamperedSignsAreRefusedByThePlatform)
{
    const auto wrongKey = Make("ffffffffffffffffffffffffffffffff", true);
    try {
        wrongKey->VerifyOrder("1001", 3, "A1", 58, "张三");
        FAIL() << "a wrong sign was taken";
    } catch (const core::Exception &e) {
        EXPECT_EQ(e.Text(), "平台[美团]请求失败401: 签名错误");
    }
    EXPECT_EQ(Ledger().Entries().size(), 0u);
    EXPECT_THAT(LogText(), HasSubstr("verify_orders RPC ERROR：平台[美团]请求失败401"));
}

TEST_F(OmsRpcServiceTest, EnvelopeChecksPerOperation)
{
    int code = 0;
    std::string message;
    Script({{{"method", "queryMoreRefundLessPay"}, {"code", 888}, {"msg", "需补款2.50元"}},
            {{"method", "queryMoreRefundLessPay"}, {"code", 5}, {"msg", "x"}}});
    EXPECT_TRUE(service->QueryMoreRefundLessPay("1001", 3, 58, "A1", "张三", "{}", code, message));
    EXPECT_EQ(code, 888);
    EXPECT_EQ(message, "需补款2.50元");
    try {
        service->QueryMoreRefundLessPay("1001", 3, 58, "A1", "张三", "{}", code, message);
        FAIL();
    } catch (const core::Exception &e) {
        EXPECT_EQ(e.Text(), "平台[美团]请求失败5: x");
    }

    Script({{{"method", "sendDeliveryNotice"}, {"empty", true}},
            {{"method", "getOrder"}, {"code", 3}, {"msg", "busy"}},
            {{"method", "markPickup"}, {"empty", true}},
            {{"method", "getOrder"}, {"code", 0}, {"data", {{"id", "A1"}}}}});
    EXPECT_FALSE(service->SendDeliveryNotice("1001", "N1001", "张三"));
    services::json::TOmsNewQueryJson query;
    SignOmsQuery(query, "1001", 3, {kKey, &clock, true});
    EXPECT_THROW(
        {
            try {
                service->GetOrder(query);
            } catch (const core::Exception &e) {
                EXPECT_EQ(e.Text(), "平台[美团]请求失败3: busy");
                throw;
            }
        },
        core::Exception);
    EXPECT_THAT(LogText(), HasSubstr("getOrder RPC ERROR：平台[美团]请求失败3: busy"));
    try {
        service->MarkPickup("1001", 3, "A1", "12", "张三");
        FAIL();
    } catch (const core::Exception &e) {
        EXPECT_EQ(e.Text(), "提货标记异常，请重试");
    }
    EXPECT_THROW(service->GetOrder(query), core::Exception) << "a data object is no list";
}

TEST_F(OmsRpcServiceTest, GatewayOperationsNeedTheGatewayAndSendOneObject)
{
    EXPECT_TRUE(service->SendDeliveryNotice("1001", "N1001", "张三"));
    EXPECT_EQ(server.JournalOf("sendDeliveryNotice").back().Path, kGatewayPath);
    EXPECT_EQ(LastParams("sendDeliveryNotice"),
              R"([{"company_id":"1001","order_id":"N1001","operator":"张三"}])");
    EXPECT_TRUE(Tenant().DataSet("omsOrders")[0]["send_delivery_notice_record"].get<bool>());
    EXPECT_TRUE(service->ClearNewOrderCount("1001", 3, 0));
    EXPECT_EQ(Ledger().Count("clearCount"), 1u);

    const auto noGateway = Make(kKey, false);
    const std::size_t calls = server.Journal().size();
    EXPECT_THROW(noGateway->SendDeliveryNotice("1001", "N1001", "张三"), core::Exception);
    EXPECT_EQ(server.Journal().size(), calls) << "refused before sending";
}

TEST_F(OmsRpcServiceTest, EmptyKeyRefusesEverySignedOperationBeforeSending)
{
    const auto keyless = Make("", true);
    bool needPrint = true;
    int code = 0;
    std::string message;
    const std::vector<std::function<void()>> calls = {
        [&] { keyless->VerifyOrder("1001", 3, "A1", 58, "张三"); },
        [&] { keyless->ModifyNum("1001", 3, "A1", 12, 58, 1, "张三"); },
        [&] { keyless->SwitchStore("1001", 9, "A1", 58, 3, "张三"); },
        [&] { keyless->MoreRefundLessPay("1001", 3, 58, "A1", "张三", "{}", needPrint); },
        [&] { keyless->QueryMoreRefundLessPay("1001", 3, 58, "A1", "张三", "{}", code, message); },
        [&] { keyless->GetOrder({}); },
        [&] { keyless->MarkPickup("1001", 3, "A1", "12", "张三"); },
        [&] { keyless->IncrPrintCount("1001", "58_N1001"); },
    };
    for (const auto &call : calls) {
        try {
            call();
            ADD_FAILURE() << "sent without a key";
        } catch (const core::Exception &e) {
            EXPECT_EQ(e.Text(), kOmsNoSigningKeyText);
        }
    }
    EXPECT_TRUE(server.Journal().empty());
    EXPECT_TRUE(Ledger().Entries().empty());
}

TEST_F(OmsRpcServiceTest, ChangeWhoseReplyIsLostIsReportedAsUnknown)
{
    TenantFault fault;
    fault.What = TenantFault::Kind::DropBeforeReply;
    server.PlanFault("verifyOrder", fault);
    EXPECT_THROW(service->VerifyOrder("1001", 3, "A1", 58, "张三"), ERpcOutcomeUnknown);
    EXPECT_EQ(Ledger().Count("verify"), 1u);
    EXPECT_EQ(Tenant().DataSet("omsOrders")[0]["status"], 28);

    // A query whose reply is lost simply failed.
    server.PlanFault("getOrder", fault);
    services::json::TOmsNewQueryJson query;
    SignOmsQuery(query, "1001", 3, {kKey, &clock, true});
    try {
        service->GetOrder(query);
        FAIL();
    } catch (const ERpcOutcomeUnknown &) {
        FAIL() << "a query is not a change of unknown outcome";
    } catch (const core::Exception &) {
    }
}

TEST_F(OmsRpcServiceTest, PlatformQueriesCountHoursOnTheTenantsClockAndPage)
{
    std::tm local{};
    local.tm_year = 2024 - 1900;
    local.tm_mon = 4;
    local.tm_mday = 6;
    local.tm_hour = 18;
    local.tm_min = 30;
    local.tm_isdst = -1;
    Tenant().SetClockOffset(std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::system_clock::from_time_t(std::mktime(&local)) - std::chrono::system_clock::now()));
    json orders = StoredOrders();
    orders[0]["created_at"] = "2024-05-06 10:00:00";
    orders[1]["created_at"] = "2024-05-03 10:00:00";
    Tenant().SetDataSet("omsOrders", orders);
    auto query = [&](int hours, int page, int perPage) {
        services::json::TOmsNewQueryJson q;
        SignOmsQuery(q, "1001", 3, {kKey, &clock, true});
        q.Hour = hours;
        q.Page = page;
        q.PerPage = perPage;
        std::vector<std::string> ids;
        for (const auto &order : service->GetOrder(q))
            ids.push_back(order.Id);
        return ids;
    };
    EXPECT_EQ(query(24, 1, 50), std::vector<std::string>{"A1"});
    EXPECT_EQ(query(336, 1, 50), (std::vector<std::string>{"A1", "B2"}));
    EXPECT_EQ(query(336, 2, 1), std::vector<std::string>{"B2"});
}

TEST_F(OmsRpcServiceTest, SettlementAndStoreSwitchChangeTheOrder)
{
    bool needPrint = true;
    EXPECT_TRUE(service->SwitchStore("1001", 9, "A1", 58, 3, "张三"));
    EXPECT_EQ(Tenant().DataSet("omsOrders")[0]["kiv_store_id"], 3);
    EXPECT_TRUE(service->MoreRefundLessPay(
        "1001", 3, 58, "A1", "张三;138", R"({"items":[{"item_id":12,"total_kiv_num":1.5}]})", needPrint));
    EXPECT_FALSE(needPrint);
    const json stored = Tenant().DataSet("omsOrders")[0];
    EXPECT_EQ(stored["more_refund_less_pay_state"], "in_progress");
    EXPECT_THAT(stored["share_code"].get<std::string>(), HasSubstr("A1"));
    fakecenter::routes::CompleteOmsSettlement(Tenant(), "A1");
    EXPECT_EQ(Tenant().DataSet("omsOrders")[0]["more_refund_less_pay_state"], "complete");
    EXPECT_EQ(Ledger().Count("switchStore"), 1u);
    EXPECT_EQ(Ledger().Count("settlement"), 1u);
}

} // namespace
} // namespace services::oms
