// The client of a card barcode on the business server, over real HTTP against the tenant
// server: the search's parameters, a match compared in upper case among other clients, none,
// and a failing search that says so in its box.
#include "TenantFixture.h"
#include "params/retail/RemoteClients.h"
#include "services/retail/BizJsonRpcService.h"
#include "support/ScriptedPrompt.h"

#include <gtest/gtest.h>

namespace services {
namespace {

using fakecenter::TenantFault;
using nlohmann::json;
using shell::THostServices;

class ClientSearchTest : public rpc::testing::TenantFixture
{
protected:
    ClientSearchTest() : biz(CoBizJsonRpcService::Create(*host)) {}

    fakecenter::TenantState &tenant() { return server.Tenant(rpc::testing::kBook); }

    std::unique_ptr<IBizJsonRpcService> biz;
    testsupport::ScriptedPrompt prompt;
};

TEST_F(ClientSearchTest, TheClientOfTheBarcodeIsFoundOrNoneOrTheFailureShown)
{
    tenant().SetDataSet("posClients",
                        json::array({{{"systemBookCode", "4020"}, {"clientFid", "C-0"}, {"clientBarcode", "VIP001"},
                                      {"clientDelTag", true}, {"clientName", "已删除"}},
                                     {{"systemBookCode", "9999"}, {"clientFid", "C-9"}, {"clientBarcode", "VIP001"},
                                      {"clientName", "别的账套"}},
                                     {{"systemBookCode", "4020"}, {"clientFid", "C-1"}, {"clientBarcode", "VIP001"},
                                      {"clientName", "批发客户"}, {"clientCode", "K01"}}}));
    auto client = params::FindPosClientByBarcodeRemote(*biz, prompt, "4020", 7, "  vip001 ");
    ASSERT_NE(client, nullptr);
    EXPECT_EQ(client->ClientFid, "C-1");
    EXPECT_EQ(client->ClientName, "批发客户");
    EXPECT_EQ(LastParams("BizJsonRPC.findPosClientsByVar"), R"(["4020",7,"vip001"])");
    EXPECT_EQ(Caller(THostServices::Caller::Sync).ReadTimeout(), 30000);

    EXPECT_EQ(params::FindPosClientByBarcodeRemote(*biz, prompt, "4020", 7, "VIP002"), nullptr);
    tenant().SetDataSet("posClients", json::array());
    EXPECT_EQ(params::FindPosClientByBarcodeRemote(*biz, prompt, "4020", 7, "VIP001"), nullptr);
    EXPECT_TRUE(prompt.Shown().empty());

    server.PlanFault("BizJsonRPC.findPosClientsByVar", {TenantFault::Kind::ErrorWithCode, 500, "boom"});
    prompt.Expect(testsupport::PromptKind::SystemBox).WithCaption("提示");
    EXPECT_EQ(params::FindPosClientByBarcodeRemote(*biz, prompt, "4020", 7, "VIP001"), nullptr);
    ASSERT_EQ(prompt.Shown().size(), 1u);
    EXPECT_EQ(prompt.Shown()[0].text.rfind("远程读取客户失败[", 0), 0u) << prompt.Shown()[0].text;
    EXPECT_NE(prompt.Shown()[0].text.find("boom"), std::string::npos) << prompt.Shown()[0].text;
}

} // namespace
} // namespace services
