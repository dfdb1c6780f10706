// The look-ups before a payment against the tenant server: the buyer's OpenId behind a pay
// code (which call, or none), and the card-programme settings asked once, saved as the tenant
// resource and answered from the cache afterwards.
#include "OnlineCheckoutFixture.h"
#include "localdb/factory/LocalServiceRegistry.h"
#include "localdb/factory/ServiceFactories.h"
#include "params/payment/PayCodeLookups.h"
#include "core/SecretMask.h"

namespace checkouttest {
namespace {

class PayCodeLookupsTest : public OnlineCheckoutTest
{
protected:
    void SetUp() override
    {
        OnlineCheckoutTest::SetUp();
        localdb::RegisterLocalDbServices();
        Exec("INSERT INTO system_book (system_book_code, book_name) VALUES ('4020', '测试二')");
        params::ForgetVxoaAnswer();
    }
    void TearDown() override
    {
        localdb::UnregisterLocalDbServices();
        OnlineCheckoutTest::TearDown();
    }
    params::TOpenIdLookup Lookup()
    {
        params::TOpenIdLookup lookup;
        lookup.Allpay = till.Services().Allpay;
        lookup.TenantLists = &tenants;
        return lookup;
    }
    std::string OpenIdOf(const params::TOpenIdLookup &lookup, const std::string &code)
    {
        std::string openId = "stale";
        params::RemoteReadOpenIdByPayCode(lookup, kAppId, kSecret, "4021", 12, code, openId);
        return openId;
    }
};

TEST_F(PayCodeLookupsTest, TheOpenIdIsAskedWhereTheCodeAndTheTenantSay)
{
    // An empty code asks nothing.
    EXPECT_EQ(OpenIdOf(Lookup(), ""), "");
    EXPECT_EQ(Calls("payRpc.readVxoaByAppId"), 0u);

    struct Case
    {
        const char *Code;
        bool Listed;
        bool QueriesCustomer;
        const char *Method;
    };
    const Case cases[] = {
        {"141234567890123456", false, false, "payRpc.barcodeToBuyerUserId"},
        {"287654321098765432", false, true, "payRpc.barcodeToBuyerUserId"},
        {"287654321098765432", false, false, "BizJsonRPC.barcodeToBuyerUserId"},
        {"287654321098765432", true, false, "payRpc.readOpenidByVxoaSettings"},
    };
    for (const Case &c : cases) {
        tenants.Set(config::tenantlist::VxoaOpenIdTenants, c.Listed ? std::vector<std::string>{"4021"}
                                                                     : std::vector<std::string>{});
        params::TOpenIdLookup lookup = Lookup();
        lookup.PayCodeQueriesCustomer = [&] { return c.QueriesCustomer; };
        const std::size_t before = Calls(c.Method);
        const std::string openId = OpenIdOf(lookup, c.Code);
        EXPECT_EQ(Calls(c.Method), before + 1) << c.Method;
        EXPECT_FALSE(openId.empty()) << c.Method;
        EXPECT_NE(openId, "stale");
    }
}

// The merchant's official-account answer is asked once per run and never for a listed tenant;
// an ask that fails counts as "no", and the open id is still looked up the other way.
TEST_F(PayCodeLookupsTest, TheOfficialAccountAnswerIsAskedOncePerRunAndItsFailureDoesNotStopTheLookUp)
{
    const char *code = "287654321098765432";
    tenants.Set(config::tenantlist::VxoaOpenIdTenants, {"4021"});
    EXPECT_FALSE(OpenIdOf(Lookup(), code).empty());
    EXPECT_EQ(Calls("payRpc.readVxoaByAppId"), 0u) << "a listed tenant";
    tenants.Set(config::tenantlist::VxoaOpenIdTenants, {});

    using Kind = fakecenter::TenantFault::Kind;
    for (const Kind kind : {Kind::ErrorWithCode, Kind::DropBeforeReply, Kind::Http502, Kind::CutBody}) {
        params::ForgetVxoaAnswer();
        server.PlanFault("payRpc.readVxoaByAppId", {kind});
        const std::size_t asked = Calls("payRpc.readVxoaByAppId");
        const std::size_t centre = Calls("BizJsonRPC.barcodeToBuyerUserId");
        EXPECT_FALSE(OpenIdOf(Lookup(), code).empty()) << static_cast<int>(kind);
        EXPECT_FALSE(OpenIdOf(Lookup(), code).empty()) << static_cast<int>(kind);
        EXPECT_EQ(Calls("BizJsonRPC.barcodeToBuyerUserId"), centre + 2) << static_cast<int>(kind);
        EXPECT_GT(Calls("payRpc.readVxoaByAppId"), asked) << static_cast<int>(kind);
        EXPECT_LE(Calls("payRpc.readVxoaByAppId"), asked + 1) << "the failed ask is not repeated";
    }
    EXPECT_THAT(LogText(), ::testing::Not(::testing::HasSubstr("远程读取会员OPENID错误[")));

    // a merchant that says yes is asked once; its open ids come from the official account
    params::ForgetVxoaAnswer();
    server.Tenant("4021").SetDataSet("allpayParam",
                                     {{"AppID", kAppId}, {"Secret", kSecret}, {"levelSign", false}, {"enableVxoa", true}});
    const std::size_t asked = Calls("payRpc.readVxoaByAppId");
    const std::size_t official = Calls("payRpc.readOpenidByVxoaSettings");
    EXPECT_FALSE(OpenIdOf(Lookup(), code).empty());
    EXPECT_FALSE(OpenIdOf(Lookup(), code).empty());
    EXPECT_EQ(Calls("payRpc.readVxoaByAppId"), asked + 1);
    EXPECT_EQ(Calls("payRpc.readOpenidByVxoaSettings"), official + 2);
}

// The payer id of a pay code: nothing asked for an empty code, the code logged masked, a
// failure "error" in the service's own words.
TEST_F(PayCodeLookupsTest, ThePayerIdIsAskedOfThePaymentServiceAndAFailureAnswersError)
{
    const auto allpay = till.Services().Allpay();
    std::string buyerId = "stale";
    params::RemoteBarcodeToBuyerUserId(*allpay, kAppId, kSecret, "4021", 12, "", buyerId);
    EXPECT_EQ(buyerId, "");
    EXPECT_EQ(Calls("payRpc.barcodeToBuyerUserId"), 0u);

    params::RemoteBarcodeToBuyerUserId(*allpay, kAppId, kSecret, "4021", 12, kPayCode, buyerId);
    EXPECT_FALSE(buyerId.empty());
    EXPECT_NE(buyerId, "error");
    EXPECT_EQ(Calls("payRpc.barcodeToBuyerUserId"), 1u);
    const std::string masked = core::MaskPaymentCode(kPayCode);
    EXPECT_THAT(LogText(), ::testing::HasSubstr("开始请求聚合会员ID：" + masked));
    EXPECT_THAT(LogText(), ::testing::HasSubstr("完成请求聚合会员ID：" + masked));

    server.PlanFault("payRpc.barcodeToBuyerUserId", {fakecenter::TenantFault::Kind::Http502});
    params::RemoteBarcodeToBuyerUserId(*allpay, kAppId, kSecret, "4021", 12, kPayCode, buyerId);
    EXPECT_EQ(buyerId, "error");
    EXPECT_THAT(LogText(), ::testing::HasSubstr("聚合远程读取会员OPENID错误["));
}

TEST_F(PayCodeLookupsTest, AFailedLookUpIsLoggedAndLeavesNoOpenId)
{
    server.PlanFault("payRpc.barcodeToBuyerUserId", {fakecenter::TenantFault::Kind::DropBeforeReply});
    EXPECT_EQ(OpenIdOf(Lookup(), "141234567890123456"), "");
    EXPECT_THAT(LogText(), ::testing::HasSubstr("远程读取会员OPENID错误["));
}

TEST_F(PayCodeLookupsTest, TheCardProgrammeIsAskedOnceThenCached)
{
    auto gift = services::rpc::CoGiftRpcService::Create(till.callers);
    // Without settings at the platform: none, nothing saved, asked again next time.
    EXPECT_EQ(params::GetAbcpCardConfig(*gift), nullptr);
    EXPECT_EQ(params::GetAbcpCardConfig(*gift), nullptr);
    EXPECT_EQ(Calls("findCardParam"), 2u);
    EXPECT_EQ(localdb::GetBookResourceService(false)->Read("4020", "ABCP_CARD"), nullptr);

    server.Tenant("4021").SetDataSet(
        "bpCard", {{"app_id", "A1"}, {"provider_id", "P1"}, {"template_id", "T1"}, {"extemplate_id", "E1"}});
    const auto first = params::GetAbcpCardConfig(*gift);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->AppId, "A1");
    EXPECT_EQ(first->ExtemplateId, "E1");
    EXPECT_EQ(Calls("findCardParam"), 3u);
    const auto stored = localdb::GetBookResourceService(false)->Read("4020", "ABCP_CARD");
    ASSERT_TRUE(stored);
    EXPECT_THAT(stored->BookResourceParam, ::testing::HasSubstr("\"template_id\": \"T1\""));

    // From the cache, and a listed tenant gets the configured values.
    tenants.Set(config::tenantlist::AbcpCardTenants, {"4020"});
    tenants.Set(config::tenantlist::AbcpCardValues, {"A9", "P9", "T9", "E9"});
    const auto listed = params::GetAbcpCardConfig(*gift);
    ASSERT_TRUE(listed);
    EXPECT_EQ(listed->AppId, "A9");
    EXPECT_EQ(listed->ProviderId, "P9");
    EXPECT_EQ(listed->TemplateId, "T9");
    EXPECT_EQ(listed->ExtemplateId, "E9");
    EXPECT_EQ(Calls("findCardParam"), 3u);
}

} // namespace
} // namespace checkouttest
