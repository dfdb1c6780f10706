// The card screens' writes to the member centre and the retail POS server's requests, through
// the real clients against the tenant server on loopback.
#include "PostingFixture.h"
#include "params/members/MemberCentreRequests.h"
#include "services/json/JsonValueForms.h"
#include "services/retail/RetailPosRpcService.h"

#include <gmock/gmock.h>

namespace calc::testing {
namespace {

using fakecenter::TenantFault;
using nlohmann::json;

class MemberRequestsTest : public PostingTest
{
protected:
    MemberRequestsTest()
        : members(services::rpc::CoMemberRpcService::Create(*callers))
        , retail(services::CoRetailPosRpcService::Create(*callers))
        , ports{*members, *retail, "aa-bb-cc-dd-ee-01", clock}
    {}

    std::unique_ptr<services::rpc::IMemberRpcService> members;
    std::unique_ptr<services::IRetailPosRpcService> retail;
    params::MemberCentreRequestPorts ports;
};

TEST_F(MemberRequestsTest, RegistrationsAndIssuesSendTheTillsIdentityAndLogNoNumberInFull)
{
    model::TCardUser card;
    card.CardUserPhone = "13912345678";
    card.CardUserCustName = "李四";
    card.CardUserPrintedNum = "8800001234567";
    const auto member = params::RemoteRegisterCustomer(card, ports);
    ASSERT_NE(member, nullptr);
    const json sent = server.JournalOf("CustomerRPC.create").at(0).Params.at(0);
    EXPECT_EQ(sent["phone"], "13912345678");
    EXPECT_EQ(sent["name"], "李四");
    EXPECT_EQ(sent["branchNum"], 5);
    EXPECT_EQ(sent["branchName"], "五号店");
    EXPECT_EQ(sent["macAddress"], "aa-bb-cc-dd-ee-01");
    EXPECT_EQ(sent["birthday"]["time"].get<long long>(), services::json::DateObject(now)["time"].get<long long>())
        << "now for a card without a birth date";
    EXPECT_EQ(log.Count("INFO", "开始Corvid远程CRM发身份1391***5678"), 1);

    const auto byOpenid = params::RemoteCreateCustomerByOpenId("wx-app", "13912345678", "oPenId-ABCDEFGH9876", ports);
    ASSERT_NE(byOpenid, nullptr);
    EXPECT_EQ(server.JournalOf("CustomerRPC.createCustomerByOpenid").at(0).Params.at(0)["openid"],
              "oPenId-ABCDEFGH9876");
    EXPECT_EQ(log.Count("INFO", "完成Corvid远程CRM发身份1391***5678, "), 1);

    // A failing issue writes its closing line and passes the server's words on.
    server.PlanFault("CustomerRPC.deliver", {TenantFault::Kind::ErrorWithCode, 77, "卡已发出"});
    model::TCardUserRegister issue;
    try {
        params::RemoteDeliverCard(card, issue, true, ports);
        ADD_FAILURE() << "the issue should have failed";
    } catch (const std::exception &e) {
        EXPECT_THAT(e.what(), ::testing::HasSubstr("卡已发出"));
    }
    EXPECT_EQ(log.Count("INFO", "开始Corvid远程CRM发卡"), 1);
    EXPECT_EQ(log.Count("INFO", "完成Corvid远程CRM发卡"), 1);
    ASSERT_NE(params::RemoteDeliverCard(card, issue, true, ports), nullptr);

    for (const std::string &line : log.Lines) {
        EXPECT_EQ(line.find("8800001234567"), std::string::npos) << line;
        EXPECT_EQ(line.find("oPenId-ABCDEFGH9876"), std::string::npos) << line;
        EXPECT_EQ(line.find("13912345678"), std::string::npos) << line;
    }
    EXPECT_FALSE(coreLog.Contains("8800001234567"));
    EXPECT_FALSE(coreLog.Contains("oPenId-ABCDEFGH9876"));
}

} // namespace
} // namespace calc::testing
