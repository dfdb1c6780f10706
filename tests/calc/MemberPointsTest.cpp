// The points of deposits and card consumption, the member centre's point settings read over
// loopback from the tenant server's member centre, the balance checks of an order's point
// payments and the point promotion of the calculation as the card screens see it.
#include "CalcFixture.h"
#include "LoopbackCaller.h"
#include "calc/points/OrderPoints.h"
#include "core/TDateTime.h"
#include "fakecenter/tenant/TenantServer.h"
#include "params/members/CardLookups.h"
#include "params/members/CardRemote.h"
#include "params/members/MemberCentre.h"
#include "params/members/MemberPoints.h"
#include "params/members/PointPostings.h"
#include "params/members/RpcMemberCentre.h"
#include "services/rpc/CardRemoteRpcService.h"

#include <gtest/gtest.h>

namespace calc::testing {
namespace {

using nlohmann::json;

class MemberPointsTest : public CalcTest
{
protected:
    MemberPointsTest()
        : server(center)
    {
        center.Start(0);
        callers = std::make_unique<params::testing::LoopbackCaller>(center.Port());
        params::RegisterMemberCentre([this] { return params::CreateRpcMemberCentre(*callers); });
        params::RegisterCardRemoteService([this] { return services::rpc::CoCardRemoteRpcService::Create(*callers); });
        params::RegisterPointPolicyMultiple([](const std::string &level) { return GetPointPolicyMultiple(level); });
        Config(json::object());
        // Level 3 earns on deposits, level 4 by card type, level 5 on card consumption with
        // the item-point switch, level 6 on card consumption by card type.
        Rule(3, "卡储值积分");
        Rule(4, "按卡类型积分");
        Rule(5, "卡消费积分").EnableItemPointFlag = true;
        Rule(6, "按卡类型积分");
        PutRules();
        model::TCardType *type = cardTypes.Add();
        type->CardTypeCode = 2;
        type->DepositPointMoney = 10;
        type->DepositPointValue = 2;
        type->CardConsumePoint = true;
        type->PointMoney = 10;
        type->PointValue = 3;
        type->SupportPoint = true;
        model::TCardType *without = cardTypes.Add();
        without->CardTypeCode = 9;
        without->CardConsumePoint = true;
        PutList(params::cachekey::CardTypes, Copy(cardTypes));
        PutList(params::cachekey::PointPolicies, std::make_unique<model::TPointPolicyArray>());
        // No members-only promotion: the member reads ask without the customer-only flag.
        PutList(params::cachekey::PromotionSpecialPrices, std::make_unique<model::TPolicyPromotionArray>());
    }
    ~MemberPointsTest() override
    {
        params::RegisterMemberCentre(nullptr);
        params::RegisterCardRemoteService(nullptr);
        params::RegisterPointPolicyMultiple(nullptr);
        params::ResetMaxPointMagnification();
    }

    //! The member centre's settings with this point rule (null: none).
    void Config(json pointRule)
    {
        json config = json::object();
        if (!pointRule.is_null())
            config["pointRule"] = std::move(pointRule);
        server.Tenant("4020").SetDataSet("crmConfig", config);
    }
    model::TVipPointRule &Rule(int level, const std::string &type)
    {
        model::TVipLevelOffline *l = levels.Add();
        l->VipLevelOfflineId = level;
        l->RuleId = level * 10;
        model::TVipPointRule *r = rules.Add();
        r->RuleId = level * 10;
        r->RuleType = type;
        r->RuleMoney = 10;
        r->RuleValue = 1;
        r->EnableBirthdayPoint = true;
        r->BirthdayPointValue = 2;
        return *r;
    }
    void PutRules()
    {
        PutList(params::cachekey::VipLevelOffices, Copy(levels));
        PutList(params::cachekey::VipPointRules, Copy(rules));
    }
    std::size_t ConfigReads() const { return server.JournalOf("CustomerRPC.getConfig").size(); }

    fakecenter::FakeCenter center;
    fakecenter::TenantServer server;
    std::unique_ptr<params::testing::LoopbackCaller> callers;
    model::TVipLevelOfflineArray levels;
    model::TVipPointRuleArray rules;
    model::TCardTypeArray cardTypes;
    const core::TDateTime notToday = core::EncodeDate(1990, 7, 1);
    const core::TDateTime birthdayToday = core::EncodeDate(1990, 3, 2);
};

// Deposit and consumption points as one table, with the member centre's rounding mode and cap.
TEST_F(MemberPointsTest, PointsOfDepositsAndConsumption)
{
    struct Case
    {
        const char *name;
        json pointRule;
        std::function<double()> points;
        double expected;
    };
    const core::TDateTime other = notToday;
    const core::TDateTime birthday = birthdayToday;
    const Case cases[] = {
        {"a deposit of 105 at 10 a point", json::object(),
         [&] { return params::GetDepositProp(2, "3", 1, 105, other); }, 10},
        {"the same rounded half up", {{"roundingMode", "HALF_UP"}},
         [&] { return params::GetDepositProp(2, "3", 1, 105, other); }, 11},
        {"member multiple 1.5 on base 1", json::object(),
         [&] { return params::GetDepositProp(2, "3", 1.5, 100, other); }, 15},
        {"member multiple 1.5 on the birthday's base 2 (q 3.5)", json::object(),
         [&] { return params::GetDepositProp(2, "3", 1.5, 100, birthday); }, 35},
        {"by card type: 99 at 10 gives 9 units of 2", json::object(),
         [&] { return params::GetDepositProp(2, "4", 1, 99, other); }, 18},
        {"a refund of 105", json::object(), [&] { return params::GetDepositProp(2, "3", 1, -105, other); }, -10},
        {"no level id", json::object(), [&] { return params::GetDepositProp(2, "", 1, 105, other); }, 0},
        {"a level without rule", json::object(), [&] { return params::GetDepositProp(2, "8", 1, 105, other); }, 0},
        {"a consumption rule earns nothing on deposits", json::object(),
         [&] { return params::GetDepositProp(2, "5", 1, 105, other); }, 0},
        {"consumption of 100 with 60 of item points", json::object(),
         [&] { return params::GetConsumeProp(2, "5", other, 100, 1, 60); }, 6},
        {"consumption of 100 with 120 of item points", json::object(),
         [&] { return params::GetConsumeProp(2, "5", other, 100, 1, 120); }, 10},
        {"consumption by card type: 10 a unit of 3", json::object(),
         [&] { return params::GetConsumeProp(2, "6", other, 100, 1, 0); }, 30},
        {"consumption by a card type without point money", json::object(),
         [&] { return params::GetConsumeProp(9, "6", other, 100, 1, 0); }, 0},
        {"consumption under a deposit rule", json::object(),
         [&] { return params::GetConsumeProp(2, "3", other, 100, 1, 0); }, 0},
    };
    for (const Case &c : cases) {
        Config(c.pointRule);
        EXPECT_DOUBLE_EQ(c.points(), c.expected) << c.name;
    }

    // The combined multiple and the member centre's cap (read once after a reset).
    Config(json::object());
    EXPECT_DOUBLE_EQ(params::CombinedPointMultiple("3", 1, 1.5), 1.5);
    EXPECT_DOUBLE_EQ(params::CombinedPointMultiple("3", 2, 1.5), 3.5);
    EXPECT_DOUBLE_EQ(params::CombinedPointMultiple("3", 0, 0), 1) << "never 0 by accident";
    Config({{"maxMagnification", 2}});
    params::ResetMaxPointMagnification();
    EXPECT_DOUBLE_EQ(params::CombinedPointMultiple("3", 2, 1.5), 2);
    Config({{"maxMagnification", 0}});
    params::ResetMaxPointMagnification();
    EXPECT_DOUBLE_EQ(params::CombinedPointMultiple("3", 2, 1.5), 3.5) << "a cap of 0 leaves q";

    // The cached rule is never given the card type's terms.
    EXPECT_DOUBLE_EQ(params::FindVipPointRuleByCustomerLevel("6")->RuleMoney, 10);
}

// The point promotion of the calculation decides the multiple of the card screens.
TEST_F(MemberPointsTest, PointPromotionOfTheLevel)
{
    auto policies = std::make_unique<model::TPointPolicyArray>();
    auto add = [&](const char *type, const char *levelIds, double multiple, int fromHour) {
        model::TPointPolicy *p = policies->Add();
        p->PointPolicyType = type;
        p->PointPolicyLevelIds = levelIds;
        p->PointPolicyMultiple = multiple;
        p->PointPolicyDateFrom = core::EncodeDate(2026, 3, 1);
        p->PointPolicyDateTo = core::EncodeDate(2026, 3, 31);
        p->PointPolicyTimeFrom = core::EncodeTime(fromHour, 0, 0, 0);
        p->PointPolicyTimeTo = core::EncodeTime(23, 59, 59, 0);
        p->PointPolicyMonActived = true;
    };
    add("商品积分促销", "3", 5, 0);  // an item promotion
    add("积分促销", "4", 3, 0);      // another level
    add("积分促销", "3", 4, 18);     // not in its hours yet
    add("积分促销", "3", 2, 0);
    PutList(params::cachekey::PointPolicies, std::move(policies));
    EXPECT_DOUBLE_EQ(params::PointPolicyMultipleOf("3"), 2);
    EXPECT_DOUBLE_EQ(params::GetDepositProp(2, "3", 1, 105, notToday), 20) << "q = 2";
    EXPECT_DOUBLE_EQ(params::PointPolicyMultipleOf("6"), 1);
    params::RegisterPointPolicyMultiple(nullptr);
    EXPECT_DOUBLE_EQ(params::PointPolicyMultipleOf("3"), 1) << "nothing registered";
}

// The member centre's point settings: asked at each call, the cap kept until a reset, failures
// answered by the defaults.
TEST_F(MemberPointsTest, MemberCentreSettings)
{
    Config({{"checkPsw", true}, {"maxMagnification", 4}, {"roundingMode", "FLOOR"}, {"pointValue", 1}});
    const auto rule = params::GetPointDepositRule();
    ASSERT_NE(rule, nullptr);
    EXPECT_EQ(rule->RoundingMode, "FLOOR");
    EXPECT_TRUE(params::IsPointPayPasswordNeeded());
    EXPECT_EQ(ConfigReads(), 2u) << "one request per call";

    params::ResetMaxPointMagnification();
    EXPECT_DOUBLE_EQ(params::GetMaxPointMagnification(), 4);
    EXPECT_DOUBLE_EQ(params::GetMaxPointMagnification(), 4);
    EXPECT_EQ(ConfigReads(), 3u) << "read once after the reset";

    params::ResetMaxPointMagnification();
    server.PlanFault("CustomerRPC.getConfig", {fakecenter::TenantFault::Kind::ErrorWithCode, 500, "会员中心维护"});
    EXPECT_DOUBLE_EQ(params::GetMaxPointMagnification(), 0);
    EXPECT_DOUBLE_EQ(params::GetMaxPointMagnification(), 4) << "asked again after the failure";
    EXPECT_EQ(ConfigReads(), 5u);

    server.PlanFault("CustomerRPC.getConfig", {fakecenter::TenantFault::Kind::ErrorWithCode, 500, "会员中心维护"});
    EXPECT_EQ(params::GetPointDepositRule(), nullptr);
    server.PlanFault("CustomerRPC.getConfig", {fakecenter::TenantFault::Kind::ErrorWithCode, 500, "会员中心维护"});
    EXPECT_FALSE(params::IsPointPayPasswordNeeded());
    Config(nullptr);
    EXPECT_EQ(params::GetPointDepositRule(), nullptr) << "a reply without rule";

    // The registration's profile fields and the customer-analysis switch.
    server.Tenant("4020").SetDataSet(
        "crmConfig",
        {{"userProfiles", {{"list", json::array({{{"name", "birthday"}, {"enable", true}, {"required", true}}})}}},
         {"posCustomerAnalyse", {{"enableCustomerAnalyse", true}, {"labelNotice", true}}}});
    const auto profiles = params::GetUserProfiles();
    ASSERT_NE(profiles, nullptr);
    ASSERT_EQ(profiles->Count(), 1);
    EXPECT_EQ((*profiles)[0]->Name, "birthday");
    EXPECT_TRUE((*profiles)[0]->Required);
    const auto analyse = params::GetCustomerAnalyseConfig();
    ASSERT_NE(analyse, nullptr);
    EXPECT_TRUE(analyse->LabelNotice);
    EXPECT_FALSE(analyse->NoConsumeNotice);
    EXPECT_TRUE(params::IsCustomerAnalysisEnabled());
    const std::size_t reads = ConfigReads();
    EXPECT_TRUE(params::IsCustomerAnalysisEnabled());
    EXPECT_NE(params::GetUserProfiles(), nullptr);
    EXPECT_EQ(ConfigReads(), reads) << "both kept in the cache";
    host.RemoveCache("CUSTOMER_ANALYSIS");
    server.PlanFault("CustomerRPC.getConfig", {fakecenter::TenantFault::Kind::ErrorWithCode, 500, "会员中心维护"});
    EXPECT_FALSE(params::IsCustomerAnalysisEnabled()) << "false after a failure";
    EXPECT_TRUE(params::IsCustomerAnalysisEnabled()) << "and nothing kept";
}

// The points an order spends against the member's balance, read anew for each payment.
TEST_F(MemberPointsTest, PointBalanceOfAnOrder)
{
    server.Tenant("4020").AddMember({{"customerId", 41}, {"point", 499}, {"phone", "13900000001"}});
    server.Tenant("4020").AddMember({{"customerId", 42}, {"point", 600}, {"phone", "13900000002"}});
    struct Case
    {
        const char *name;
        const char *payBy;
        const char *member;
        double points;
        bool passes;
    };
    const Case cases[] = {
        {"deduction of 500 over 499", "积分抵扣", "41", 500, false},
        {"deduction of 499 over 499", "积分抵扣", "41", 499, true},
        {"consumption stored negative over 499", "积分消费", "41", -500, false},
        {"consumption stored positive over 499", "积分消费", "41", 500, false},
        {"consumption of 500 over 600", "积分消费", "42", -500, true},
        {"another payment is not checked", "现金", "41", 5000, true},
    };
    for (const Case &c : cases) {
        model::TPosOrder order;
        model::TPayment &p = *order.GetPaymentArray()->Add();
        p.PaymentPayBy = c.payBy;
        p.PaymentBillNo = c.member;
        p.PaymentPoint = c.points;
        EXPECT_EQ(params::CheckOrderPointBalance(order), c.passes) << c.name;
    }
    EXPECT_DOUBLE_EQ(params::ReadCustomerPoint("42"), 600);
    EXPECT_DOUBLE_EQ(params::ReadCustomerPoint("0"), 0);
    EXPECT_DOUBLE_EQ(params::ReadCustomerPoint("77"), 0) << "an unknown member";

    server.PlanFault("CustomerRPC.readV2", {fakecenter::TenantFault::Kind::ErrorWithCode, 500, "会员中心维护"});
    model::TPosOrder failing;
    model::TPayment &p = *failing.GetPaymentArray()->Add();
    p.PaymentPayBy = "积分抵扣";
    p.PaymentBillNo = "42";
    p.PaymentPoint = 1;
    EXPECT_FALSE(params::CheckOrderPointBalance(failing)) << "a failed read counts 0";
    EXPECT_EQ(log.Count("ERROR", "read_point Error："), 1);

    // The card payments' points and the card's own balance.
    model::TPosOrder card;
    card.CustomerId = "41";
    for (double points : {3.0, 4.5}) {
        model::TPayment &c = *card.GetPaymentArray()->Add();
        c.PaymentPayBy = "储值卡";
        c.PaymentPoint = points;
    }
    EXPECT_DOUBLE_EQ(params::SumCardPaymentPoints(card), 7.5);
    card.CustomerId.clear();
    EXPECT_DOUBLE_EQ(params::SumCardPaymentPoints(card), 0);
    cardTypes[1]->SupportPoint = false;
    PutList(params::cachekey::CardTypes, Copy(cardTypes));
    server.Tenant("4020").SetDataSet("cardPointBalances", {{"88", 37.5}});
    EXPECT_DOUBLE_EQ(params::ReadCardPoint(88, 9), 0) << "a type without points is not read";
    EXPECT_DOUBLE_EQ(params::ReadCardPoint(88, 2), 37.5) << "the card service's balance";
    EXPECT_EQ(log.Count("INFO", "当前卡类型不支持积分无需读取-88"), 1);
    EXPECT_EQ(server.JournalOf("CardJsonRPC.getCardPointBalanceV2").size(), 1u);
    server.PlanFault("CardJsonRPC.getCardPointBalanceV2", {fakecenter::TenantFault::Kind::Http500});
    EXPECT_DOUBLE_EQ(params::ReadCardPoint(88, 2), params::kCardPointUnreadable) << "a failed read is told apart";
    EXPECT_EQ(log.Count("ERROR", "读取会员卡积分失败："), 1);

    // The rules of levels and card types.
    EXPECT_TRUE(params::HasVipPointRule(5));
    EXPECT_FALSE(params::HasVipPointRule(8));
    EXPECT_TRUE(params::IsCardConsumePointRule(5));
    EXPECT_FALSE(params::IsCardConsumePointRule(3));
    Sale().PointBirthdayActive = true;
    Sale().PointBirthdayProp = 1.5;
    EXPECT_TRUE(params::IsPointBirthdayActive(9));
    EXPECT_DOUBLE_EQ(params::GetPointBirthdayProp(9), 1.5) << "the sale parameters without a rule of the type";
    cardTypes[1]->VipPointRuleId = 50;
    PutList(params::cachekey::CardTypes, Copy(cardTypes));
    EXPECT_TRUE(params::IsPointBirthdayActive(9));
    EXPECT_DOUBLE_EQ(params::GetPointBirthdayProp(9), 2) << "the type's own rule";
}

// The point rule in force for a card type and the points an order's member spends.
TEST_F(MemberPointsTest, RuleInForceAndPointsUsed)
{
    cardTypes[0]->VipPointRuleId = 50;
    PutList(params::cachekey::CardTypes, Copy(cardTypes));
    PutList(params::cachekey::PointRules, std::make_unique<model::TPointRuleArray>());
    EXPECT_EQ(params::GetActivePointRule(2), nullptr) << "no point rules stored";

    auto stored = std::make_unique<model::TPointRuleArray>();
    stored->Add()->RuleName = "旧规则";
    model::TPointRule *active = stored->Add();
    active->RuleName = "门店积分";
    active->Actived = true;
    PutList(params::cachekey::PointRules, std::move(stored));
    ASSERT_NE(params::GetActivePointRule(0), nullptr);
    EXPECT_EQ(params::GetActivePointRule(0)->RuleName, "门店积分");
    EXPECT_EQ(params::GetActivePointRule(9)->RuleName, "门店积分") << "a type without a rule of its own";
    const auto own = params::GetActivePointRule(2);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->RuleName, "卡消费积分");
    EXPECT_DOUBLE_EQ(own->ConsumeMoney, 10);
    EXPECT_TRUE(own->Actived);
    EXPECT_NE(own, params::GetActivePointRule(2)) << "a new rule each time, not cached";

    model::TPosOrder order;
    order.CustomerId = "41";
    auto pay = [&](const char *payBy, const char *member, double points) {
        model::TPayment &p = *order.GetPaymentArray()->Add();
        p.PaymentPayBy = payBy;
        p.PaymentBillNo = member;
        p.PaymentPoint = points;
    };
    pay("积分消费", "41", 200);
    pay("积分抵扣", "41", 50);
    pay("积分消费", "42", 70);
    EXPECT_DOUBLE_EQ(params::GetOrderCustomerPointsUsed(order), 150);
    pay("积分消费", "41", 12.5);
    pay("积分消费", "41", 13.5);
    EXPECT_DOUBLE_EQ(params::GetOrderCustomerPointsUsed(order), 176) << "12 and 14: halves to even";
}

} // namespace
} // namespace calc::testing
