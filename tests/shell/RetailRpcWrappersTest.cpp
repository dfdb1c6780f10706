#include "shell/RetailRpcWrappers.h"

#include "HostFixture.h"
#include "fakecenter/JsonRpcEndpoint.h"
#include "services/retail/RetailPosRpcService.h"

#include <gtest/gtest.h>

namespace shell {
namespace {

class RetailRpcWrappersTest : public ::testing::Test, public testing::HostFixture
{
};

TEST_F(RetailRpcWrappersTest, AnswerNoneOnFailure)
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
    // The limited-time barcode is read by the retail POS service: a record or nil, never a
    // raise.
    const auto barcode =
        services::CoRetailPosRpcService::Create(host)->ReadLimitTimePolicyBarcodeByCode(
            testing::kTillBook, "690");
    EXPECT_EQ(barcode, nullptr);
    EXPECT_EQ(endpoint.LastRequest().RpcMethod, "LimitTimePolicyBarcodeRPC.readByCode");
    EXPECT_EQ(nlohmann::json::parse(endpoint.LastRequest().Body)["params"],
              nlohmann::json::parse(R"([{"systemBookCode":"4020","barcode":"690"}])"));
}

} // namespace
} // namespace shell
