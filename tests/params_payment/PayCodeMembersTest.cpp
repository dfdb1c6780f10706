// The member centre behind a palm payment, against the tenant server: the palm user's phone
// through the aggregated service, the tenant's WeChat member settings, and the member made for
// an OpenId and a phone, which the member look-ups find afterwards.
#include "OnlinePayFixture.h"
#include "fakecenter/tenant/TenantServer.h"
#include "params/members/PayCodeMembers.h"

namespace params::testing {
namespace {

// Runs the palm-payment member helpers against a tenant server on loopback that answers from data
// sets, in place of scripted replies. A test fills the data sets of tenant 4021, calls a helper
// through a service made from the till's callers, and then reads the server's journal and the log
// to see what was asked and what was written down. The log is declared first and so outlives the
// till and the server, and the centre comes before the server that is built on it.
class PayCodeMembersTest : public ::testing::Test
{
protected:
    // The tenant gets the same AppID and secret that the tests pass to the helpers. Serving starts
    // before the till is pointed, because the port is read from the running centre, and CRM calls
    // share the till's centre caller.
    PayCodeMembersTest()
        : server(center)
    {
        server.Tenant("4021").SetDataSet("allpayParam",
                                         {{"AppID", kAppId}, {"Secret", kSecret}, {"levelSign", false}});
        server.Tenant("4021").SetDataSet("vxMemberPhones", {{"oPALM1", "13800001111"}});
        services::testing::StartServing(center);
        till.PointAt(center.Port());
        till.callers.Callers[services::TJsonCallerKind::Crm] = &till.centre;
    }

    OnlinePayLog log;
    fakecenter::FakeCenter center;
    fakecenter::TenantServer server;
    OnlinePayTill till;
};

TEST_F(PayCodeMembersTest, ThePalmUsersPhoneSettingsAndNewMemberComeFromTheirServices)
{
    auto allpay = till.Services().Allpay();
    struct Case
    {
        const char *name;
        const char *authorization;
        const char *openId;
        const char *phone;
        std::size_t asked;
    };
    // The last column is the running total of phone requests in the journal, not the count for the
    // row, so the order of the rows matters: two requests are sent, then the total stays at 2.
    const std::vector<Case> cases = {
        {"a registration", "AUTH-1", "oPALM1", "13800001111", 1},
        {"an unknown user", "AUTH-1", "oOTHER", "", 2},
        {"no authorization: nothing asked", "", "oPALM1", "", 2},
        {"no OpenId: nothing asked", "AUTH-1", "", "", 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Shows that the phone is emptied in the rows without a result too, even where nothing is
        // asked.
        std::string phone = "before";
        ReadPalmMemberPhone(*allpay, kAppId, kSecret, "4021", phone, c.authorization, c.openId, 12);
        EXPECT_EQ(phone, c.phone);
        EXPECT_EQ(server.JournalOf("payRpc.readVxMemberPhone").size(), c.asked);
    }
    EXPECT_GE(log.Count("开始请求聚合phone"), 2);

    // Without a vxSettings data set the answer is null; the same call succeeds once the set is
    // there.
    EXPECT_EQ(ReadWeixinMemberSettings(*allpay, kAppId, kSecret, "4021", 12), nullptr);
    server.Tenant("4021").SetDataSet("vxSettings", {{"appid", "wx01"}, {"vxOaWaId", "oa01"}});
    const auto settings = ReadWeixinMemberSettings(*allpay, kAppId, kSecret, "4021", 12);
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->Appid, "wx01");

    auto members = services::rpc::CoMemberRpcService::Create(till.callers);
    const auto made = RegisterCenterMember(*members, "4021", 12, "wx01", "13800001111", "oPALM1");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->Phone, "13800001111");
    // Reads the member back by OpenId, which proves that the registration stored the link and did
    // not just echo the phone.
    const auto found = members->ReadByOpenidV2("4021", 12, "oPALM1", false);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->Phone, "13800001111");
    // Masking keeps the last four characters: the eleven digits become seven stars and 1111, and
    // oPALM1 becomes **ALM1.
    EXPECT_EQ(log.Count("完成Corvid远程CRM发身份*******1111, **ALM1"), 1);
    EXPECT_EQ(log.Count("13800001111"), 0) << "the phone is the member's own:\n" << log.Text();
    EXPECT_GE(log.Count("\"data\":\"*******1111\""), 1) << "the phone read is logged masked";
    EXPECT_EQ(log.Count("oPALM1"), 0);
}

// A null state means that there is no answer, which differs from a state whose Display is false.
TEST_F(PayCodeMembersTest, TheMembersEnterpriseWechatStateSaysWhetherToConfirm)
{
    server.Tenant("4021").SetDataSet(
        "wecomCustomers", {{"C1", {{"display", true}, {"errorMessage", "请先加入企业微信群"}}}, {"C2", {{"display", false}}}});
    till.callers.Callers[services::TJsonCallerKind::Main] = &till.centre;
    auto service = services::rpc::CoVipCustomerRpcService::Create(till.callers);
    struct Case
    {
        const char *customer;
        bool answered;
        bool display;
        const char *text;
    };
    // C1 is to be shown a text, C2 is known but has nothing to show, and C3 is not in the data set
    // and yields null.
    for (const Case &c : {Case{"C1", true, true, "请先加入企业微信群"}, Case{"C2", true, false, ""},
                          Case{"C3", false, false, ""}}) {
        SCOPED_TRACE(c.customer);
        const auto state = QueryWecomMember(*service, "4021", c.customer);
        ASSERT_EQ(state != nullptr, c.answered);
        if (state) {
            EXPECT_EQ(state->Display, c.display);
            EXPECT_EQ(state->ErrorMessage, c.text);
        }
        // The completion is logged once per customer, also for C3, which got no state.
        EXPECT_EQ(log.Count(std::string("完成获取企业微信会员") + c.customer), 1);
    }
    // C1 was answered above, so the null now comes from the planned fault: a failing service gives
    // null, not an exception.
    server.PlanFault("BizJsonRPC.checkWecomCustomer", fakecenter::TenantFault{});
    EXPECT_EQ(QueryWecomMember(*service, "4021", "C1"), nullptr);
}

} // namespace
} // namespace params::testing
