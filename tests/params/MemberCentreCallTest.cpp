// The till's member reads through the real member centre: the member-service client on a CRM
// caller pointed at the tenant server's member centre on loopback.
#include "LoopbackCaller.h"
#include "TillFixture.h"
#include "fakecenter/tenant/TenantServer.h"
#include "params/members/MemberReads.h"
#include "params/members/RpcMemberCentre.h"
#include "services/jsonrpc/RpcOperation.h"

#include <gmock/gmock.h>

namespace params::testing {
namespace {

using nlohmann::json;

using OneCaller = LoopbackCaller;

// Runs the member reads through the real RPC client against a tenant server in the same process,
// so the tests can check the parameters sent, the headers and the log lines of one call together.
class MemberCentreCallTest : public TillTest
{
protected:
    MemberCentreCallTest()
        : server(center)
    {
        // The server must be started before the caller is built, because the caller copies the
        // port number into its settings at construction.
        center.Start(0);
        callers = std::make_unique<OneCaller>(center.Port());
        RegisterMemberCentre([this] { return CreateRpcMemberCentre(*callers); });
        // The list is empty, so no customer-only promotion exists at the start and the first read
        // sends its join-group flag as false.
        PutList(cachekey::PromotionSpecialPrices, std::make_unique<model::TPolicyPromotionArray>());
        server.Tenant("4020").AddMember(
            {{"phone", "13800001111"},
             {"customerId", 6000000001LL},
             {"level", 2},
             {"cardUser", {{"cardUserNum", 88}, {"cardUserAddress", "杭州"}}},
             {"cardUsers", {{"list", json::array({{{"cardUserNum", 88}}})}}}});
    }
    // The registered function uses callers through this fixture, so it is removed before the
    // members are destroyed.
    ~MemberCentreCallTest() override { RegisterMemberCentre(nullptr); }

    fakecenter::FakeCenter center;
    fakecenter::TenantServer server;
    std::unique_ptr<OneCaller> callers;
};

TEST_F(MemberCentreCallTest, ReadsReachTheMemberCentreAndWriteTheirLines)
{
    auto member = ReadMemberByPhone("13800001111");
    ASSERT_NE(member, nullptr);
    EXPECT_EQ(member->CustomerId, 6000000001LL);
    ASSERT_NE(SelectUsableCardUser(*member), nullptr);
    EXPECT_EQ(SelectUsableCardUser(*member)->CardUserAddress, "杭州");
    // The log keeps the last four digits of the phone and puts a star for each of the seven before
    // them.
    EXPECT_EQ(log.Count("INFO", "开始RPC按手机号码读取优享会员[*******1111]"), 1);
    EXPECT_EQ(log.Count("INFO", "完成RPC按手机号码读取优享会员[*******1111]"), 1);
    EXPECT_EQ(log.Count("INFO", "13800001111"), 0) << "no phone whole in the log";
    const auto calls = server.JournalOf("CustomerRPC.readByPhoneV2");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls.back().Header("x-client-trace-id"), "4020-5-") << "the till's book and branch";
    EXPECT_EQ(calls.back().Params, json::parse(
        R"([{"phone":"13800001111","queryJoinWecomGroup":false,"queryCobaltCustomer":true}])"));

    // The customer-only flag goes out as the join-group flag.
    auto promotions = std::make_unique<model::TPolicyPromotionArray>();
    // Replacing the cached promotions is enough to turn the flag of the next read to true; the
    // member centre is not registered again.
    promotions->Add()->PolicyPromotionCustomerOnly = true;
    PutList(cachekey::PromotionSpecialPrices, std::move(promotions));
    EXPECT_NE(ReadMemberByCardUserNum(88, "消费"), nullptr);
    EXPECT_EQ(server.JournalOf("CustomerRPC.readByCardUserNumV2").back().Params,
              json::parse(R"([{"cardUserNum":88,"queryJoinWecomGroup":true}])"));
    EXPECT_EQ(ReadMembersByPhoneSuffix("1111").size(), 1u);
    EXPECT_EQ(ReadMemberByOpenId("o-none"), nullptr);
    // Of the six characters of this id, two become stars and four stay readable.
    EXPECT_EQ(log.Count("INFO", "RPC未查询到对应会员OpenId[**none]"), 1);
    EXPECT_EQ(NewMemberCentre()->FindCustomerLevels("4020")->Count(), 0);

    // The journal's length is taken first, so the check covers a call of whatever method and not
    // only the read by id.
    const std::size_t before = server.Journal().size();
    EXPECT_EQ(ReadMemberById("0"), nullptr);
    EXPECT_EQ(server.Journal().size(), before) << "no call for member 0";

    // The planned fault carries a code and a text, and the caller finds both in the exception,
    // joined as "code : text".
    server.PlanFault("CustomerRPC.readByPrintV2", {fakecenter::TenantFault::Kind::ErrorWithCode, 30001, "会员中心超时"});
    try {
        ReadMemberByCardNo("P88");
        FAIL() << "no error raised";
    } catch (const std::exception &e) {
        EXPECT_STREQ(e.what(), "30001 : 会员中心超时");
    }
    EXPECT_EQ(log.Count("INFO", "完成RPC按卡号读取优享会员[***]"), 1) << "the after line also on failure";
}

} // namespace
} // namespace params::testing
