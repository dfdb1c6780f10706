// Money-threshold rewards: the choice rule over qualifying rewards, reward and excess lines,
// their prices, and the rewards an order may not take.
#include "OrderPromotionFixture.h"
#include "calc/promotions/MoneyRewards.h"

#include <gtest/gtest.h>

namespace calc::testing {
namespace {

using TRewardAnswer = ScriptedRewardChooser::TAnswer;

// Applies money-threshold rewards to an order of 100.00 and checks the lines that are added. A
// scripted chooser stands in for the cashier: it hands out prepared answers in turn and records
// which rewards it was asked about, singly or together. Each test sets up rewards, calls PutAll,
// scripts the answers and then calls ApplyMoneyReward, whose reward line follows the sold line.
class MoneyRewardsTest : public OrderPromotionTest
{
protected:
    MoneyRewardsTest()
    {
        PricedItem(1, 50);
        PricedItem(2, 10);
        PricedItem(3, 20);
    }
    //! An order of 100.00 of item 1.
    std::unique_ptr<model::TPosOrder> Order()
    {
        auto order = std::make_unique<model::TPosOrder>();
        Sold(*order, 1, 50, 2);
        // Runs after the line is added, since the reward threshold is compared with the payment
        // money: 2 x 50 = 100 passes 80.
        Total(*order);
        return order;
    }
    //! Three rewards over 80.00, each giving item 2 at 5.00 (detail 1) and item 3 at 15.00.
    void ThreeRewards()
    {
        for (const char *no : {"M1", "M2", "M3"}) {
            model::TPolicyPromotionMoney &r = Reward(no, 80);
            RewardItem(r, 2, 5.0, 2);
            RewardItem(r, 3, 15.0, 1);
        }
        PutAll();
    }
    // Counts lines flagged as rewards. Excess units are sold on unflagged lines and so do not
    // count.
    static int RewardLines(const model::TPosOrder &order)
    {
        int n = 0;
        for (int i = 0; i < LineCount(order); ++i)
            n += order.PeekPosOrderDetailArray()->GetItems(i)->OrderDetailPolicyPromotionMoneyFlag ? 1 : 0;
        return n;
    }
};

TEST_F(MoneyRewardsTest, TheChoiceRuleDecidesHowQualifyingRewardsAreOffered)
{
    ThreeRewards();
    struct Case
    {
        const char *name;
        int rule;
        bool listed;
        // An answer says whether the choice was confirmed, then gives reward number, detail
        // number, units at the reward price and units in total.
        std::vector<TRewardAnswer> answers;
        std::vector<std::string> asked;
        std::string several;
        bool single;
        bool applied;
        const char *rewardNo;
    } cases[] = {
        {"rule 1 outside the list: each in turn, the first confirmed wins", 1, false,
         {{false, {}}, {true, {{"", 1, 1, 1}}}}, {"M1", "M2"}, "", false, true, "M2"},
        {"rule 2: one dialog of several rewards", 2, false, {{true, {{"M3", 2, 1, 1}}}}, {}, "M1,M2,M3", false, true, "M3"},
        {"rule 1 inside the list: single-activity mode", 1, true, {{true, {{"M1", 1, 1, 1}}}}, {}, "M1,M2,M3", true, true,
         "M1"},
        {"rule 0 inside the list: several rewards allowed", 0, true, {{false, {}}}, {}, "M1,M2,M3", false, false, nullptr},
        {"rule 3 outside the list: nothing", 3, false, {}, {}, "", false, false, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Sale().PolicyMoneyApplyRule = c.rule;
        // The tenant list changes what a rule does: rule 1 asks reward by reward outside it, but
        // opens one dialog over all of them inside it.
        tenants.Set(kCombinedRewardTenants, c.listed ? std::vector<std::string>{"4020"} : std::vector<std::string>{});
        *rewards = ScriptedRewardChooser();
        rewards->Answers.assign(c.answers.begin(), c.answers.end());
        auto orderOwned = Order();
        model::TPosOrder &order = *orderOwned;
        EXPECT_EQ(ApplyMoneyReward(order, 0), c.applied);
        // In the first case M1 is refused and M2 confirmed, so M3 must not be asked about at all.
        EXPECT_EQ(rewards->Asked, c.asked);
        if (c.several.empty()) {
            EXPECT_TRUE(rewards->Several.empty());
        } else {
            ASSERT_EQ(rewards->Several.size(), 1u);
            EXPECT_EQ(rewards->Several[0], c.several);
            EXPECT_EQ(rewards->SingleActivity[0], c.single);
        }
        EXPECT_EQ(RewardLines(order), c.applied ? 1 : 0);
        if (c.rewardNo) {
            EXPECT_EQ(At(order, 1).OrderDetailPolicyFid, c.rewardNo);
            EXPECT_NEAR(LinesMoney(order), order.OrderPaymentMoney, 0.0001);
        }
    }
    // Counted over all five cases: three of them open the dialog of several rewards, and two of
    // those are confirmed. The numbers inside the texts are the 3 rewards offered and the 1 detail
    // chosen.
    EXPECT_EQ(log.Count("INFO", "开始选择超额奖励活动：3"), 3);
    EXPECT_EQ(log.Count("INFO", "完成选择超额奖励商品明细：1"), 2);
}

TEST_F(MoneyRewardsTest, ExcessUnitsArePricedForTheMemberAndRatesOutsideTheRangeGiveRegularPrices)
{
    model::TPolicyPromotionMoney &r = Reward("M1", 80);
    RewardItem(r, 2, 5.0, 2);
    PutAll();
    // Detail 1 with 2 units at the reward price out of 5 wanted, which leaves 3 as excess on a
    // line of their own.
    rewards->Answers = {{true, {{"", 1, 2, 5}}}};
    auto orderOwned = Order();
        model::TPosOrder &order = *orderOwned;
    ASSERT_TRUE(ApplyMoneyReward(order, 0));
    ASSERT_EQ(Lines(order), 3);
    EXPECT_DOUBLE_EQ(At(order, 1).OrderDetailAmount, 2);
    EXPECT_DOUBLE_EQ(At(order, 1).OrderDetailPrice, 5);
    EXPECT_TRUE(At(order, 1).OrderDetailPolicyPromotionMoneyFlag);
    EXPECT_EQ(At(order, 1).OrderDetailPolicyDetailNum, 1);
    EXPECT_DOUBLE_EQ(At(order, 2).OrderDetailAmount, 3);
    EXPECT_DOUBLE_EQ(At(order, 2).OrderDetailPrice, 10) << "the member price of a walk-in customer";
    EXPECT_FALSE(At(order, 2).OrderDetailPolicyPromotionMoneyFlag);
    EXPECT_EQ(At(order, 2).OrderDetailPolicyFid, "");
    EXPECT_NEAR(order.OrderPaymentMoney, 100 + 10 + 30, 0.0001);

    for (const double rate : {0.8, 0.0, 1.2}) {
        // Switches the reward from its fixed 5.00 to a rate on the regular 10.00. Only 0.8 is in
        // range and gives 8.00; 0 and 1.2 both fall back to 10.00.
        moneys[0]->PromotionMoneyPriceType = 1;
        moneys[0]->PromotionMoneyDiscount = rate;
        PutAll();
        rewards->Answers = {{true, {{"", 1, 1, 1}}}};
        // A new order for each rate, because an order that already has a reward is not offered
        // another.
        auto againOwned = Order();
        model::TPosOrder &again = *againOwned;
        ASSERT_TRUE(ApplyMoneyReward(again, 0)) << rate;
        EXPECT_DOUBLE_EQ(At(again, 1).OrderDetailPrice, rate == 0.8 ? 8.0 : 10.0) << rate;
    }
}

TEST_F(MoneyRewardsTest, RewardsTheOrderMayNotTake)
{
    model::TPolicyPromotionMoney &r = Reward("M1", 80);
    RewardItem(r, 2, 5.0, 2);
    PutAll();
    // Tells whether the chooser was asked at all. It works on a copy with a new chooser, so one
    // order can be tried again after each change of the reward.
    auto offered = [&](const model::TPosOrder &original) {
        model::TPosOrder order;
        order.Assign(&original);
        *rewards = ScriptedRewardChooser();
        ApplyMoneyReward(order, 3);
        return !rewards->Asked.empty();
    };
    model::TPosOrder empty;
    EXPECT_FALSE(offered(empty)) << "payment money 0";
    // The counterpart to the refusals: the same reward is offered to a plain order of 100.00.
    EXPECT_TRUE(offered(*Order()));

    auto rewardedOwned = Order();
        model::TPosOrder &rewarded = *rewardedOwned;
    // The flag on any line is enough, here on the sold one; no reward has to have been applied.
    At(rewarded, 0).OrderDetailPolicyPromotionMoneyFlag = true;
    EXPECT_FALSE(offered(rewarded)) << "an order already carrying a reward";

    moneys[0]->PromotionMoneyCardOnly = true;
    PutAll();
    EXPECT_FALSE(offered(*Order())) << "members only, no member on the order";
    auto memberOwned = Order();
        model::TPosOrder &member = *memberOwned;
    member.CustomerId = "C1";
    member.CustomerLevel = 2;
    EXPECT_TRUE(offered(member));
    PutCardParameter("身份等级");
    // Level 2 is outside the list and level 4 inside it, so only the member's level changes the
    // answer.
    moneys[0]->PromotionMoneyLevelIds = "3,4";
    PutAll();
    EXPECT_FALSE(offered(member)) << "the member's level is not listed";
    member.CustomerLevel = 4;
    EXPECT_TRUE(offered(member));

    moneys[0]->PromotionMoneyCardOnce = true;
    PutAll();
    // The key joins the reward number and the customer id, so the use is remembered for this
    // member and this reward.
    cache->Values["KIVPOS-PromotionMoney-M1-C1"] = {"YES", 60};
    EXPECT_FALSE(offered(member)) << "used once by the member already";

    // The cached use is still there, so this flag has to be off for the next refusal to come from
    // the total limit alone.
    moneys[0]->PromotionMoneyCardOnce = false;
    moneys[0]->PromotionMoneyTotalLimit = 5;
    PutAll();
    EXPECT_FALSE(offered(member)) << "a limited reward without uses left";
}

} // namespace
} // namespace calc::testing
