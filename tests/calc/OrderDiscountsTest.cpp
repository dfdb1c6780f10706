// Order discount promotions (rates, ladders and fixed reductions shared over the lines), the
// money-reward threshold, the manager discount by rate and the part of an order that takes no
// payment-channel discount.
#include "OrderPromotionFixture.h"
#include "calc/promotions/OrderDiscounts.h"

#include <gtest/gtest.h>

namespace calc::testing {
namespace {

// These tests build orders by hand, publish policies through the fixture and compare the money
// left on the lines and the order with figures worked out beforehand. Policies and item changes
// are made on the fixture's own lists first and handed over with the Put calls, so a test that
// changes a policy puts it again before the next order. Orders are totalled before a discount
// runs, because the discount works from the order's payable. Where a total is edited by hand after
// that step, the test wants the two figures to disagree.
class OrderDiscountsTest : public OrderPromotionTest
{
protected:
    OrderDiscountsTest()
    {
        PricedItem(1, 100);
        PricedItem(2, 100);
        PricedItem(3, 100);
    }
    //! A line whose money is the price as given (no rounding of the price).
    model::TPosOrderDetail &Paid(model::TPosOrder &order, int item, double money)
    {
        model::TPosOrderDetail &line = PaidLine(order, money, item);
        // Setting the standard price to the money keeps the line from looking reduced. The balance
        // test below raises it again on one line to make that line member-priced.
        line.OrderDetailStdPrice = money;
        return line;
    }
};

TEST_F(OrderDiscountsTest, ReductionsPerThresholdLaddersAndSharingOverTheLines)
{
    // The reduction is given once for each whole multiple of bill in the order's money, and a cap
    // of 0 means no cap. 299.995 counts as three hundreds, so it loses 3 x 10 = 30, or 20 under
    // the cap. Sharing goes by line money: 30 over 60 and 40 takes 18 and 12. For 10 over three
    // equal lines the first two lose 3.33 and the last takes the remaining 3.34, ending at 6.66.
    struct Case
    {
        const char *name;
        std::vector<double> lines;
        double bill, reduction, cap;
        double expectedFall;
        std::vector<double> expectedMoney;
    } cases[] = {
        {"three whole multiples of 299.995", {299.995}, 100, 10, 0, 30, {}},
        {"capped at 20", {299.995}, 100, 10, 20, 20, {}},
        {"30 over 60 and 40", {60, 40}, 100, 30, 0, 30, {42.00, 28.00}},
        {"the rounding rest on the last line", {10, 10, 10}, 30, 10, 0, 10, {6.67, 6.67, 6.66}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The list is shared by all rows, so the previous row's policy has to go or both would act
        // on the order.
        discounts.Clear();
        model::TPolicyDiscount &d = Discount("D1", "满额减免");
        d.PolicyDiscountBillMoney = c.bill;
        d.PolicyDiscountDiscountMoney = c.reduction;
        d.PolicyDiscountTotalDiscount = c.cap;
        PutAll();
        model::TPosOrder order;
        int item = 1;
        for (double money : c.lines)
            Paid(order, item++, money);
        Total(order);
        const double before = order.OrderPaymentMoney;
        ASSERT_TRUE(ApplyPolicyDiscount(order));
        // The tolerance allows for the half fen in 299.995, while a difference of a whole fen
        // still fails.
        EXPECT_NEAR(before - order.OrderPaymentMoney, c.expectedFall, 0.006);
        // Whatever rounding the sharing does, the lines must still add up to the order's payable.
        EXPECT_NEAR(LinesMoney(order), order.OrderPaymentMoney, 0.0001);
        // Rows with an empty list skip this loop and check the order's fall alone.
        for (std::size_t i = 0; i < c.expectedMoney.size(); ++i) {
            EXPECT_NEAR(At(order, int(i)).OrderDetailPaymentMoney, c.expectedMoney[i], 0.0001) << "line " << i;
            EXPECT_TRUE(At(order, int(i)).OrderDetailPolicyDiscountFlag);
            EXPECT_EQ(At(order, int(i)).OrderDetailPolicyFid, "D1");
        }
    }

    model::TPolicyDiscount ladder;
    model::TLadder *low = ladder.GetLadderArray()->Add();
    low->ConsumeMoney = 100;
    low->DiscountMoney = 5;
    model::TLadder *high = ladder.GetLadderArray()->Add();
    high->ConsumeMoney = 200;
    high->DiscountMoney = 15;
    // The highest step reached decides and steps do not add up, so 200 gives 15 and not 20. The
    // comparison does not round the money up to the fen: 199.9995 stays on the 100 step.
    EXPECT_DOUBLE_EQ(GetLadderReduction(ladder, 199.9995), 5);
    EXPECT_DOUBLE_EQ(GetLadderReduction(ladder, 200), 15);
    EXPECT_DOUBLE_EQ(GetLadderReduction(ladder, 99), 0);
    EXPECT_DOUBLE_EQ(GetLadderReduction(model::TPolicyDiscount(), 500), 0) << "no ladder";
}

TEST_F(OrderDiscountsTest, RatesKeepTheMinimumPriceAndTwoPoliciesApplyInTurn)
{
    // The 0.8 rate would bring this item to 80, so the line stops at 85 while item 2, without such
    // a limit, goes down to 80.
    items[0]->ItemMinPrice = 85;
    PutCatalogue();
    model::TPolicyDiscount &rate = Discount("R1", "超额折扣");
    rate.PolicyDiscountBillMoney = 50;
    rate.PolicyDiscountDiscount = 0.8;
    PutAll();
    model::TPosOrder order;
    Sold(order, 1, 100, 1);
    Sold(order, 2, 100, 1);
    Total(order);
    ASSERT_TRUE(ApplyPolicyDiscount(order));
    EXPECT_DOUBLE_EQ(At(order, 0).OrderDetailPrice, 85) << "the minimum price";
    EXPECT_DOUBLE_EQ(At(order, 1).OrderDetailPrice, 80);

    // The second policy passes over the line the first flagged; acting on promotion prices it
    // takes the special-price line.
    discounts.Clear();
    // Neither of these two policies sets a threshold, and their rates still apply. A fixed
    // reduction without one is refused, as the next test shows.
    Discount("R1", "").PolicyDiscountDiscount = 0.9;
    model::TPolicyDiscount &second = Discount("R2", "");
    second.PolicyDiscountDiscount = 0.5;
    // This flag lets the second policy take a line already on a special price. The first policy
    // lacks it and leaves that line alone, hence 70 x 0.5 = 35 and not 70 x 0.9 x 0.5 = 31.5.
    second.OnPromotionPrice = true;
    second.PolicyDiscountItemIn = true;
    PutAll();
    model::TPosOrder two;
    model::TPosOrderDetail &special = Sold(two, 3, 70, 1);
    special.OrderDetailPolicyPromotionFlag = true;
    special.OrderDetailPolicyFid = "S1";
    RecalcPosOrderDetail(special, true);
    Sold(two, 2, 100, 1);
    Total(two);
    ASSERT_TRUE(ApplyPolicyDiscount(two));
    EXPECT_DOUBLE_EQ(At(two, 0).OrderDetailPrice, 35) << "half of its special price";
    EXPECT_EQ(At(two, 0).OrderDetailPolicyFid, "R2");
    EXPECT_DOUBLE_EQ(At(two, 1).OrderDetailPrice, 90) << "the first policy's rate only";
    EXPECT_EQ(At(two, 1).OrderDetailPolicyFid, "R1");
    // The 30 is 100 less the special price of 70. The further 35 taken by the second policy must
    // not be added to this total.
    EXPECT_NEAR(two.OrderPolicyPromotionMoney, 30, 0.0001) << "the special price's own discount";
}

TEST_F(OrderDiscountsTest, NothingAppliesUnderCouponsOfANoDiscountCardOrOnAZeroBase)
{
    Discount("D1", "满额减免").PolicyDiscountBillMoney = 100;
    discounts[0]->PolicyDiscountDiscountMoney = 10;
    PutAll();
    CardType(7).UsedTicketNoDiscount = true;
    PutCardTypes();
    model::TPosOrder order;
    Sold(order, 1, 100, 1);
    order.OrderCardType = 7;
    Total(order);
    // The line's 100 reaches the threshold, so without the coupon the policy would act. Even 0.02
    // of coupons is enough to shut it out for this card type.
    order.OrderCouponTotalMoney = 0.02;
    EXPECT_FALSE(ApplyPolicyDiscount(order));
    EXPECT_DOUBLE_EQ(At(order, 0).OrderDetailPrice, 100);

    // Taking-part lines of no money: the reduction is passed over with one warning.
    items[1]->ItemDiscounted = false;
    PricedItem(4, 0);
    model::TPosOrder zero;
    Sold(zero, 2, 100, 1);
    Sold(zero, 4, 0, 1);
    Total(zero);
    EXPECT_FALSE(ApplyPolicyDiscount(zero));
    EXPECT_DOUBLE_EQ(zero.OrderPaymentMoney, 100);
    EXPECT_EQ(log.Count("WARN", "D1"), 1);

    // A fixed reduction without threshold is passed over likewise.
    discounts[0]->PolicyDiscountBillMoney = 0;
    PutAll();
    model::TPosOrder free;
    Sold(free, 1, 100, 1);
    Total(free);
    EXPECT_FALSE(ApplyPolicyDiscount(free));
    EXPECT_DOUBLE_EQ(free.OrderPaymentMoney, 100);
    // The log is not cleared in this test, so the 2 is the earlier warning plus this one.
    EXPECT_EQ(log.Count("WARN", "D1"), 2);
}

TEST_F(OrderDiscountsTest, NoDiscountBalanceByTheSharingParametersAndTheCouponRule)
{
    // Each order has a balance of 90, made of a line of 50 and one of 40. An expected 90 means the
    // whole balance is kept out, 40 the promoted line alone and 50 the member-priced line alone.
    // Rule 1 turns a partial exclusion into a whole one: the same promoted line gives 90 under
    // rule 1 and 40 under rule 0.
    struct Case
    {
        const char *name;
        bool s1, s2;
        int rule;
        bool s3;
        bool coupon, promoted, cardUser;
        double expected;
        const char *log;
    } cases[] = {
        {"all shared", true, true, 0, true, true, true, true, 0, nullptr},
        {"coupons not shared", false, false, 0, false, true, false, false, 90, "券不参与折扣金额[90.00]"},
        {"rule 1, promoted, no card", false, true, 1, false, false, true, false, 90, "单据[N1]促销不参与折扣金额[90.00]"},
        {"rule 1, promotions shared", false, true, 1, true, false, true, false, 0, nullptr},
        {"rule 1, card not shared", false, true, 1, false, false, false, true, 90, "卡不参与折扣金额[90.00]"},
        {"promoted lines", false, true, 0, false, false, true, false, 40, "部分促销不参与折扣金额[40.00]"},
        {"member-priced lines", false, true, 0, false, false, false, true, 50, "部分卡不参与折扣金额[50.00]"},
        {"nothing", false, true, 0, false, false, false, false, 0, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        log.Lines.clear();
        model::TPosOrder order;
        order.OrderNo = "N1";
        order.OrderBalance = 90;
        order.OrderCardUserNum = c.cardUser ? 12 : 0;
        model::TPosOrderDetail &member = Paid(order, 1, 50);
        // Paying 50 against a standard price of 60 makes the line member-priced, which counts once
        // the order also has a card user.
        member.OrderDetailStdPrice = 60;
        model::TPosOrderDetail &promoted = Paid(order, 2, 40);
        if (c.promoted)
            promoted.OrderDetailPolicyPromotionFlag = true;
        // The coupon is a line with item number 0. The balance set by hand above stays at 90.
        if (c.coupon)
            Paid(order, 0, 10);
        EXPECT_NEAR(GetNoDiscountBalance(order, c.s1, c.s2, c.rule, c.s3), c.expected, 0.0001);
        if (c.log)
            EXPECT_EQ(log.Count("INFO", c.log), 1);
        else
            EXPECT_EQ(log.Lines.size(), 0u);
    }
}

TEST_F(OrderDiscountsTest, ManagerRateWithAndWithoutCashRoundingAndTheRewardThreshold)
{
    // Cash rounding on keeps the discounted amount to the fen; off, the shop's rule (half up to
    // the jiao) rounds it.
    for (const bool cashRound : {true, false}) {
        Sale().RoundTo = "分";
        model::TPosOrder order;
        Paid(order, 1, 99.99);
        Total(order);
        // The total is taken under the fen rule first, otherwise 99.99 would already have become
        // 100.0. Then 99.99 x 0.9 = 89.991 is left to pay: to the fen that is 89.99 and the
        // discount 10.00, to the jiao it is 90.0 and the discount 9.99.
        Sale().RoundTo = "角";
        Sale().EnableCashRound = cashRound;
        EXPECT_NEAR(ApplyManagerDiscountRate(order, 0.9), cashRound ? 10.00 : 9.99, 0.0001) << cashRound;
    }
    {
        Sale().RoundTo = "角";
        Sale().EnableCashRound = false;
        model::TPosOrder order;
        Paid(order, 1, 20.10);
        Paid(order, 2, 3.35);
        Total(order);
        EXPECT_NEAR(order.OrderPaymentMoney, 23.50, 0.0001) << "payable";
        // The lines sum to 23.45, payable 23.5. The rate works on that rounded figure: 23.5 x 0.9
        // = 21.15, half up to 21.2, so the discount is 2.30. The payable keeps its 23.50 and the
        // balance carries the reduction.
        EXPECT_NEAR(ApplyManagerDiscountRate(order, 0.9), 2.30, 0.0001);
        EXPECT_NEAR(order.OrderMgrDiscountMoney, 2.30, 0.0001);
        EXPECT_NEAR(order.OrderPaymentMoney, 23.50, 0.0001) << "payable after the discount";
        EXPECT_NEAR(order.OrderBalance, 21.20, 0.0001);
        Sale().RoundTo = "分";
    }

    model::TPolicyPromotionMoney &reward = Reward("M1", 100);
    reward.PromotionMoneyAssignedType = "指定商品";
    AddItem(*reward.GetPosItemArray(), 1, "I1");
    reward.PromotionMoneyMemo = "415专项活动";
    model::TPosOrder order;
    Paid(order, 1, 80);
    Paid(order, 2, 60);
    Total(order);
    // The function writes the sum it compared into base even when it answers false, which lets the
    // test check both.
    double base = 0;
    EXPECT_FALSE(ReachesMoneyPolicyThreshold(order, reward, base));
    EXPECT_DOUBLE_EQ(base, 80) << "only the listed item counts";
    // The line is changed without a new total, so the order's payable stays at 140 while the
    // scope's sum becomes 101. For the listed tenant the 5 of coupons comes off that sum, giving
    // 96, under the 100.
    At(order, 0).OrderDetailPaymentMoney = 101;
    order.OrderCouponTotalMoney = 5;
    EXPECT_TRUE(ReachesMoneyPolicyThreshold(order, reward, base));
    tenants.Set(kCouponOffRewardTenants, {"4020"});
    EXPECT_FALSE(ReachesMoneyPolicyThreshold(order, reward, base)) << "the coupons leave the threshold";
    EXPECT_DOUBLE_EQ(base, 96);

    // over the whole order the threshold is what the order pays: only a scope's sum leaves the
    // coupons out
    model::TPolicyPromotionMoney &whole = Reward("M2", 100);
    whole.PromotionMoneyAssignedType = "全场";
    whole.PromotionMoneyMemo = "415专项活动";
    EXPECT_TRUE(ReachesMoneyPolicyThreshold(order, whole, base));
    EXPECT_DOUBLE_EQ(base, order.OrderPaymentMoney);
}

} // namespace
} // namespace calc::testing
