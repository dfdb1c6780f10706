// The client of a card barcode on the business server, over real HTTP against the tenant
// server: the search's parameters, a match compared in upper case among other clients, none,
// and a failing search that says so in its box; the client's open signed total, and a total
// that could not be read, which says so too.
#include "TenantFixture.h"
#include "params/retail/RemoteClients.h"
#include "services/retail/BizJsonRpcService.h"
#include "support/ScriptedPrompt.h"

#include <gtest/gtest.h>

#include <string>

namespace services {
namespace {

using fakecenter::TenantFault;
using nlohmann::json;
using shell::THostServices;

// The tests call two client functions with a business service and a scripted prompt, and check the
// returned value, the sent parameters and the boxes shown. A box must be announced to the prompt
// before the call that raises it. An ordinary "nothing found" stays silent, while a failed request
// shows a box and still returns a neutral value, null or zero.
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
    // All three records share the barcode. C-0 is marked as deleted and C-9 belongs to another
    // book, so taking the first match would give the wrong client, and C-1 has to be picked.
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
    // The blanks around the barcode are cut before sending but its case is kept: "  vip001 " goes
    // out as "vip001" and still matches the stored VIP001.
    EXPECT_EQ(LastParams("BizJsonRPC.findPosClientsByVar"), R"(["4020",7,"vip001"])");
    EXPECT_EQ(Caller(THostServices::Caller::Sync).ReadTimeout(), 30000);

    EXPECT_EQ(params::FindPosClientByBarcodeRemote(*biz, prompt, "4020", 7, "VIP002"), nullptr);
    tenant().SetDataSet("posClients", json::array());
    EXPECT_EQ(params::FindPosClientByBarcodeRemote(*biz, prompt, "4020", 7, "VIP001"), nullptr);
    // Neither an unmatched barcode nor an empty list is a failure, so no box may have appeared up
    // to here.
    EXPECT_TRUE(prompt.Shown().empty());

    server.PlanFault("BizJsonRPC.findPosClientsByVar", {TenantFault::Kind::ErrorWithCode, 500, "boom"});
    prompt.Expect(testsupport::PromptKind::SystemBox).WithCaption("提示");
    EXPECT_EQ(params::FindPosClientByBarcodeRemote(*biz, prompt, "4020", 7, "VIP001"), nullptr);
    ASSERT_EQ(prompt.Shown().size(), 1u);
    // rfind with position 0 returns 0 just when the text begins with the given words, so this is a
    // test of the prefix.
    EXPECT_EQ(prompt.Shown()[0].text.rfind("远程读取客户失败[", 0), 0u) << prompt.Shown()[0].text;
    EXPECT_NE(prompt.Shown()[0].text.find("boom"), std::string::npos) << prompt.Shown()[0].text;
}


TEST_F(ClientSearchTest, TheOpenSignedTotalIsTheServersOrZeroWithABoxThatSaysItWasNotRead)
{
    model::TPosClient client;
    client.ClientFid = "C-1";
    // The totals are keyed by the client's ClientFid, the value that is also sent as the last
    // parameter.
    tenant().SetDataSet("unClearData", json{{"C-1", 66.5}});
    EXPECT_DOUBLE_EQ(params::GetClientSignTotal(*biz, prompt, "4020", 7, client), 66.5);
    EXPECT_EQ(LastParams("BizJsonRPC.findUnClearData"), R"(["4020",7,"C-1"])");
    EXPECT_TRUE(prompt.Shown().empty());

    struct Case
    {
        TenantFault Fault;
        const char *Words; //!< what the box's second line must carry; null: any words
    };
    // The first case carries words from the server that must reach the box. The other three supply
    // no text to compare, so for them some non-empty reason is enough.
    const Case cases[] = {
        {{TenantFault::Kind::ErrorWithCode, 500, "签单服务停机"}, "签单服务停机"},
        {{TenantFault::Kind::Http502}, nullptr},
        {{TenantFault::Kind::DropConnection}, nullptr},
        {{TenantFault::Kind::CutBody}, nullptr},
    };
    constexpr const char *kHead = "远程读取累计签单错误，请手工核对！\r\n[";
    for (const Case &c : cases) {
        SCOPED_TRACE(static_cast<int>(c.Fault.What));
        // Clearing comes before planning, so that nothing left from the previous case can answer
        // this one.
        server.ClearFaults();
        server.PlanFault("BizJsonRPC.findUnClearData", c.Fault);
        // The prompt keeps its boxes across the cases, so the check counts from here and reads the
        // last box.
        const std::size_t before = prompt.Shown().size();
        prompt.Expect(testsupport::PromptKind::SystemBox).WithCaption("提示");
        // A failed read returns the same 0 as a client who owes nothing; the box is what tells the
        // two apart.
        EXPECT_EQ(params::GetClientSignTotal(*biz, prompt, "4020", 7, client), 0);
        ASSERT_EQ(prompt.Shown().size(), before + 1);
        const std::string &text = prompt.Shown().back().text;
        EXPECT_EQ(text.rfind(kHead, 0), 0u) << text;
        // A text made of the head and the closing "]！" with nothing between them would have
        // exactly this length, so being longer means that a reason stands inside the brackets.
        EXPECT_GT(text.size(), std::string(kHead).size() + std::string("]！").size()) << "the failure's words: " << text;
        EXPECT_EQ(text.substr(text.size() - std::string("]！").size()), "]！") << text;
        if (c.Words)
            EXPECT_NE(text.find(c.Words), std::string::npos) << text;
    }
    // Confirms at the end that no announced box was left unshown.
    EXPECT_TRUE(prompt.AllAnswered());
}

} // namespace
} // namespace services
