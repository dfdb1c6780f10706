// A member applied to the sale screen's order: the label and tip of a member without card, the
// coupon warning that takes the member prices away, the birthday multiple of a card, a
// members-only promotion whose limit leaves a remainder on a line of its own, and a failing
// summary refresh that the entry survives.
#include "MemberEntryFixture.h"

#include "model/CustomerDefaults.h"

#include <gtest/gtest.h>

namespace sale::testing {
namespace {

//! The customer screen drops out as soon as the member label shows (the summary after it).
class FailingScreen final : public ICustomerScreen
{
public:
    std::function<bool()> Failing;
    void ShowOrder(const model::TPosOrder *, double) override
    {
        if (Failing && Failing())
            throw core::Exception("副屏未连接");
    }
};

class ApplyMemberTest : public MemberEntryTest
{
protected:
    std::unique_ptr<model::TCustomerDTO> Member(long long id, int level = 1)
    {
        auto member = model::NewCustomerDTO();
        member->CustomerId = id;
        member->Level = level;
        member->Name = "会员" + std::to_string(id);
        member->Phone = "13800001111";
        member->Point = 230;
        return member;
    }
};

TEST_F(ApplyMemberTest, AMemberWithoutCardShowsLevelAndPoints)
{
    PutCardParameter("身份等级");
    Enter(1);
    Model().ApplyMemberToOrder(nullptr, Member(88), true);
    EXPECT_EQ(Model().View().CardLabel, "[银卡会员][230分]");
    EXPECT_NE(Model().View().TipHtml.find("选择[银卡会员][会员88]"), std::string::npos);
    const model::TPosOrder &order = Order();
    EXPECT_EQ(order.CustomerId, "88");
    EXPECT_EQ(order.CustomerLevelName, "银卡会员");
    EXPECT_DOUBLE_EQ(order.CardPoint, 230);
    EXPECT_EQ(order.SupportPaymentTypes, "现金,储值卡");
    EXPECT_EQ(order.InputCardType, -1) << "no look-up kind recorded yet";
    EXPECT_DOUBLE_EQ(LineAt(0).OrderDetailPrice, 8);

    // nothing to enter leaves the order as it was
    Model().ApplyMemberToOrder(nullptr, nullptr, true);
    EXPECT_EQ(Order().CustomerId, "88");
    EXPECT_EQ(log.Count("INFO", "全局会员录入失败"), 1);
}

TEST_F(ApplyMemberTest, ACouponUnderTheLevelRuleWarnsOnceAndTakesTheMemberPricesAway)
{
    PutCardParameter("身份等级");
    auto levels = std::make_unique<model::TVipLevelOfflineArray>();
    model::TVipLevelOffline *level = levels->Add();
    level->VipLevelOfflineId = 1;
    level->PriceLevel = 2;
    level->DiscountVithoutCoupon = true;
    PutList(params::cachekey::VipLevelOffices, std::move(levels));
    Enter(1);
    Order().OrderCouponTotalMoney = 5;
    prompt.ExpectMessage("已使用消费券，本次将无法享受会员优惠。");
    Model().ApplyMemberToOrder(nullptr, Member(88), true);
    EXPECT_TRUE(prompt.AllAnswered());
    EXPECT_TRUE(Order().UsedTicketNoDiscount);
    EXPECT_DOUBLE_EQ(LineAt(0).OrderDetailPrice, 10) << "no member price with the coupon";
}

TEST_F(ApplyMemberTest, ACardWhoseBirthdayIsTodayGetsTheBirthdayMultiple)
{
    Sale().PointBirthdayActive = true;
    Sale().PointBirthdayProp = 2;
    auto card = Card(17);
    card->CardUserBirth = core::EncodeDate(1990, 3, 2);
    card->CardUserCustName.clear();
    Model().ApplyMemberToOrder(std::move(card), nullptr, false);
    const model::TPosOrder &order = Order();
    EXPECT_DOUBLE_EQ(order.DefaultPointMultiple, 2);
    EXPECT_NE(Model().View().TipHtml.find("会员今天生日,可享受[2.00]倍积分。"), std::string::npos);
    EXPECT_EQ(order.OrderCardUserNum, 17);
    EXPECT_EQ(order.OrderCardTypeDesc, "金卡");
    EXPECT_DOUBLE_EQ(order.CardBalance, 50);
    EXPECT_EQ(Model().View().CardLabel, "[金卡][50.00元]");
    EXPECT_EQ(log.Count("INFO", "录入会员卡[金卡][***0000]"), 1) << "the printed number masked";
}

TEST_F(ApplyMemberTest, AMembersOnlyLimitLeavesTheRemainderOnASecondLine)
{
    PutCardParameter("身份等级");
    model::TPolicyPromotion &policy = SpecialPrice("SP1");
    policy.PolicyPromotionCardOnly = true;
    policy.PolicyPromotionCustomerItemLimit = 2;
    Detail(policy, 1, 6);
    PutSpecials();
    cache->Values["KIVPOS-PolicyPromotion-SP1-41-ItemLimit"] = {R"({"list":[]})", 0};
    Enter(1, 5);
    ASSERT_EQ(Lines().Count(), 1);
    Model().ApplyMemberToOrder(nullptr, Member(41), true);
    ASSERT_EQ(Lines().Count(), 2);
    EXPECT_DOUBLE_EQ(LineAt(0).OrderDetailAmount, 2);
    EXPECT_DOUBLE_EQ(LineAt(0).OrderDetailPrice, 6);
    EXPECT_DOUBLE_EQ(LineAt(1).OrderDetailAmount, 3);
    EXPECT_NEAR(Order().OrderPaymentMoney, LinesPayment(), 0.001);
}

// The remainder above a members-only limit is the same goods as the line it came from: the
// graded line's remainder keeps its grade, the variant line's its variant, and no variant is
// asked for again.
TEST_F(ApplyMemberTest, TheRemainderOfALimitKeepsTheLinesGradeAndVariant)
{
    PutCardParameter("身份等级");
    // one members-only limit of 2 for each item
    for (const int item : {2, 3}) {
        const std::string no = "SP" + std::to_string(item);
        model::TPolicyPromotion &policy = SpecialPrice(no);
        policy.PolicyPromotionCardOnly = true;
        policy.PolicyPromotionCustomerItemLimit = 2;
        Detail(policy, item, 6, item == 2 ? 41 : 0);
        cache->Values["KIVPOS-PolicyPromotion-" + no + "-41-ItemLimit"] = {R"({"list":[]})", 0};
    }
    PutSpecials();
    EnterGradedAndVariantLines(5, 4);
    ASSERT_EQ(Lines().Count(), 2);
    ASSERT_EQ(LineAt(0).ItemGradeNum, 41);
    ASSERT_EQ(LineAt(1).OrderDetailItemMatrixNum, 7);
    const std::size_t asked = dialogs.Calls.size();

    Model().ApplyMemberToOrder(nullptr, Member(41), true);
    ASSERT_EQ(Lines().Count(), 4);
    EXPECT_DOUBLE_EQ(LineAt(0).OrderDetailAmount, 2);
    EXPECT_DOUBLE_EQ(LineAt(2).OrderDetailAmount, 3);
    EXPECT_EQ(LineAt(2).ItemNum, 2);
    EXPECT_EQ(LineAt(2).ItemGradeNum, 41) << "the remainder keeps its grade";
    EXPECT_EQ(LineAt(3).ItemNum, 3);
    EXPECT_EQ(LineAt(3).OrderDetailItemMatrixNum, 7) << "the remainder keeps its variant";
    EXPECT_EQ(dialogs.Calls.size(), asked) << "no variant is asked for again";
    EXPECT_NEAR(Order().OrderPaymentMoney, LinesPayment(), 0.001);
}

// The member's walk over the lines reads the till's settings once, yet prices each line by its
// own item: with discounts closed at the till, a members-only price passes over the lines of an
// item that takes no discounts and goes onto the others, whatever line comes first.
TEST_F(ApplyMemberTest, TheMemberWalkPricesEachLineByItsOwnItem)
{
    PutCardParameter("身份等级");
    Sale().CloseAllowPosDiscountRule = 1;
    FreeItem(2, 20).ItemDiscounted = false;
    PutCatalogue();
    model::TPolicyPromotion &policy = SpecialPrice("SP-M");
    policy.PolicyPromotionCardOnly = true;
    Detail(policy, 1, 6);
    Detail(policy, 2, 15);
    PutSpecials();
    for (const int item : {2, 1, 2, 1})
        Enter(item);
    ASSERT_EQ(Lines().Count(), 4);
    Model().ApplyMemberToOrder(nullptr, Member(41), true);
    const struct
    {
        double Price;
        const char *Policy;
    } expected[] = {{20, ""}, {6, "SP-M"}, {20, ""}, {6, "SP-M"}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_DOUBLE_EQ(LineAt(i).OrderDetailPrice, expected[i].Price) << "line " << i;
        EXPECT_EQ(LineAt(i).OrderDetailPolicyFid, expected[i].Policy) << "line " << i;
    }
    EXPECT_NEAR(Order().OrderPaymentMoney, 52, 0.001);
    EXPECT_NEAR(Order().OrderPaymentMoney, LinesPayment(), 0.001);
}

// A member whose application fails half-way is not applied at all: the order, its lines, the
// label and the member it had before come back; the failure is logged.
TEST_F(ApplyMemberTest, AFailureHalfWayLeavesTheOrderAsItWas)
{
    PutCardParameter("身份等级");
    Enter(1, 2);
    Model().ApplyMemberToOrder(nullptr, Member(88), true);
    ASSERT_EQ(Order().CustomerId, "88");
    const std::string label = Model().View().CardLabel;
    ASSERT_EQ(Lines().Count(), 1);
    const double paid = Order().OrderPaymentMoney;
    // the line promotions fail on the walk over the lines, after the member's fields are set
    promotions.FailIn = "ApplyTimeslot";
    auto other = Member(41, 1);
    other->Point = 500;
    Model().ApplyMemberToOrder(nullptr, std::move(other), true);
    EXPECT_EQ(Order().CustomerId, "88") << "the member before stays";
    ASSERT_NE(Model().Customer, nullptr);
    EXPECT_EQ(Model().Customer->CustomerId, 88);
    EXPECT_EQ(Model().View().CardLabel, label);
    EXPECT_EQ(Order().CardPoint, 230);
    EXPECT_EQ(Lines().Count(), 1);
    EXPECT_DOUBLE_EQ(LineAt(0).OrderDetailAmount, 2);
    EXPECT_DOUBLE_EQ(Order().OrderPaymentMoney, paid);
    EXPECT_EQ(log.Count("ERROR", "CRM读卡异常错误"), 1);
}

TEST_F(ApplyMemberTest, AFailingSummaryRefreshIsLoggedAndTheEntryCompletes)
{
    FailingScreen failing;
    failing.Failing = [this] { return !Model().View().CardLabel.empty(); };
    env.CustomerScreen = &failing;
    PutCardParameter("身份等级");
    Model().ApplyMemberToOrder(nullptr, Member(88), true);
    EXPECT_EQ(Order().CustomerId, "88");
    EXPECT_EQ(Model().View().CardLabel, "[银卡会员][230分]");
    EXPECT_EQ(log.Count("ERROR", "FillOrderSummary异常错误[副屏未连接]"), 1);
}

} // namespace
} // namespace sale::testing
