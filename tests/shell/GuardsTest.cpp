#include "shell/Guards.h"

#include "HostFixture.h"
#include "fakecenter/JsonRpcEndpoint.h"
#include "model/sales.h"
#include "shell/RetailRpcWrappers.h"
#include "support/ScriptedPrompt.h"

#include <gtest/gtest.h>

namespace shell {
namespace {

class GuardsTest : public ::testing::Test, public testing::HostFixture
{
};

TEST_F(GuardsTest, RefuseWithTheirTextsAndNeverRaise)
{
    THostServices &host = MakeHost(config::TClientBizServer{});
    testsupport::ScriptedPrompt prompt;

    host.SetOnline(true);
    EXPECT_TRUE(CheckOnlineState(host, prompt));
    host.SetOnline(false);
    prompt.Expect(testsupport::PromptKind::Tip, "系统当前状态为[脱机]无法操作此功能，请稍候再试！");
    EXPECT_FALSE(CheckOnlineState(host, prompt));

    EXPECT_TRUE(CheckNotPracticeMode(prompt));
    PracticeMode() = true;
    prompt.Expect(testsupport::PromptKind::Tip,
                  "当前为【练习模式】，无法操作此功能，请退出练习模式后再使用！");
    EXPECT_FALSE(CheckNotPracticeMode(prompt));
    PracticeMode() = false;

    prompt.Expect(testsupport::PromptKind::Tip, "100%完成");
    ShowMessageTip(prompt, "100%完成");
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST(PromotionFlag, AnyFlagOrPolicySix)
{
    model::TPosOrderDetail line;
    EXPECT_FALSE(HasPromotionFlag(line));
    line.OrderDetailPolicyFlag = 5;
    EXPECT_FALSE(HasPromotionFlag(line));
    line.OrderDetailPolicyFlag = 6;
    EXPECT_TRUE(HasPromotionFlag(line));
    line.OrderDetailPolicyFlag = 0;
    line.OrderDetailPolicyPresentFlag = true;
    EXPECT_TRUE(HasPromotionFlag(line));
}

TEST_F(GuardsTest, RetailWrappersAnswerNoneOnFailure)
{
    fakecenter::FakeCenter center;
    fakecenter::JsonRpcEndpoint endpoint(center, {"/tundra-retail-pos/JSON-RPC"});
    center.Start(0);
    config::TClientBizServer server;
    server.KivRetailIp = "127.0.0.1";
    THostServices &host = MakeHost(server);
    // Moved from port 80 to the stand-in; its server refuses a plain body labelled gzip.
    host.CallerOf(THostServices::Caller::Retail).Update([&](auto &s) {
        s.Port = center.Port();
        s.GzipRequest = false;
    });

    endpoint.Script(fakecenter::JsonRpcEndpoint::Result({{"deliveryId", 5}}));
    endpoint.Script(fakecenter::JsonRpcEndpoint::ServiceError(500, "失败", ""));
    endpoint.Script(fakecenter::JsonRpcEndpoint::ServiceError(500, "失败", ""));

    const auto config = GetDeliveryConfiguration(host, testing::kTillBook);
    ASSERT_TRUE(config.has_value());
    EXPECT_EQ((*config)["deliveryId"], 5);
    EXPECT_EQ(endpoint.LastRequest().RpcMethod, "ConfigurationDeliveryRPC.findV2");

    EXPECT_NO_THROW(RequestInvoiceRedFlush(host, testing::kTillBook, "INV1"));
    EXPECT_EQ(endpoint.LastRequest().RpcMethod, "EInvoiceRPC.redFlushing");
    EXPECT_FALSE(ReadLimitPolicyBarcode(host, testing::kTillBook, "690").has_value());
    EXPECT_EQ(nlohmann::json::parse(endpoint.LastRequest().Body)["params"].dump(),
              R"(["4020","690"])");
}

} // namespace
} // namespace shell
