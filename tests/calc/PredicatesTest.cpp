// The payment-type, weight and unit predicates and the orderings.
#include "CalcFixture.h"
#include "calc/Predicates.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace calc::testing {
namespace {

// Checks payment, weight, unit and money-format functions and the sort orders on values built by
// hand. The payment-type table and the orderings need no fixture; the other tests use CalcTest for
// its scripted prompt, item catalogue and settings. A table row holds two payment types and the
// expected answer, and the loop asks it in both directions.
struct SameTypeCase
{
    const char *a;
    const char *b;
    bool same;
};

TEST(PaymentTypeTest, SameTypeIsSymmetricOverTheOnlineGroups)
{
    // The relation is not transitive: 第三方在线支付 matches 支付宝, and 线上结算 matches 微信支付, but 支付宝 and 微信支付
    // do not match each other.
    const SameTypeCase cases[] = {
        {"第三方在线支付", "数字人民币", true},
        {"第三方在线支付", "线上结算", true},
        {"第三方在线支付", "支付宝", true},
        {"线上结算", "线上结算", true},
        {"线上结算", "微信支付", true},
        {"现金", "第三方在线支付", false},
        {"现金", "线上结算", false},
        {"储值卡", "第三方在线支付", false},
        {"支付宝", "微信支付", false},
        {"现金", "现金", true},
    };
    for (const SameTypeCase &c : cases) {
        EXPECT_EQ(IsSamePaymentType(c.a, c.b), c.same) << c.a << " / " << c.b;
        EXPECT_EQ(IsSamePaymentType(c.b, c.a), c.same) << c.b << " / " << c.a;
    }
}

TEST_F(CalcTest, CouponsRefuseTendersTheyDoNotAllowAndSaySo)
{
    model::TPosOrder order;
    model::TPosOrderDetail &coupon = CouponLine(order, "周末券", 5);
    // 支付宝 and 线上结算 are not named in this list; they are accepted because 第三方在线支付 covers them.
    coupon.OrderDetailCouponPaymentTypes = "现金,第三方在线支付";
    model::TPosOrderDetail &cancelled = CouponLine(order, "作废券", 5);
    // The cancelled coupon allows gift cards only. If it were still checked, each tender accepted
    // below would be refused.
    cancelled.SetOrderDetailState(model::MakeState(linestate::kCancel, ""));
    cancelled.OrderDetailCouponPaymentTypes = "礼品卡";

    EXPECT_TRUE(CheckCouponPaymentType(order, "支付宝", prompt));
    EXPECT_TRUE(CheckCouponPaymentType(order, "现金", prompt));
    EXPECT_TRUE(CheckCouponPaymentType(order, "线上结算", prompt));
    prompt.ExpectMessage("消费券[周末券]不支持与支付方式[储值卡]同时使用！");
    EXPECT_FALSE(CheckCouponPaymentType(order, "储值卡"));
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(CalcTest, PaymentQuestionsOverTheOrdersTenders)
{
    // Without payments the "all" questions are answered true, so a caller that needs at least one
    // payment has to check that separately.
    model::TPosOrder empty;
    EXPECT_TRUE(IsAllStoredValueCardPayment(empty));
    EXPECT_TRUE(IsAllOnlinePayment(empty));
    EXPECT_TRUE(ArePaymentSignsConsistent(empty));

    model::TPosOrder order;
    model::TPayment &card = Payment(order, "储值卡", 30);
    card.PaymentBalance = 12;
    card.PaymentBillNo = "8001";
    card.PaymentNo = "P1";
    Payment(order, "支付宝", 20);
    model::TPayment &cash = Payment(order, "现金", 5);
    cash.PaymentReceive = 10;
    EXPECT_TRUE(HasStoredValueCardPayment(order));
    EXPECT_TRUE(HasPaymentType(order, "支付宝"));
    EXPECT_FALSE(HasOpenPaymentOfType(order, "储值卡", false)) << "already stored";
    // With true as the last argument, the shorter text 支付 finds the 支付宝 payment.
    EXPECT_TRUE(HasOpenPaymentOfType(order, "支付", true));
    EXPECT_DOUBLE_EQ(GetPaymentMoneyOfType(order, "支付宝"), 20);
    EXPECT_EQ(CountPaymentType(order, "现金"), 1);
    // The payment sum is 30 + 20 + 5 = 55. The received sum takes the 10 handed over in cash
    // instead of the 5 due, which gives 60.
    EXPECT_DOUBLE_EQ(SumPaymentMoney(order), 55);
    EXPECT_DOUBLE_EQ(SumOrderPaymentReceive(order), 60);
    EXPECT_FALSE(IsAllOnlinePayment(order));
    EXPECT_FALSE(IsAllStoredValueCardPayment(order));
    EXPECT_TRUE(HasStoredValueCardPaymentOfBill(order, "8001"));
    EXPECT_FALSE(HasGiftCardPaymentOfBill(order, "8001"));
    EXPECT_EQ(GetTouchLinkPaymentType(order), "");
    EXPECT_TRUE(ArePaymentSignsConsistent(order));
    // One negative payment among positive ones is enough to make the signs inconsistent.
    Payment(order, "触联微信支付", -1);
    EXPECT_EQ(GetTouchLinkPaymentType(order), "触联微信支付");
    EXPECT_FALSE(ArePaymentSignsConsistent(order));

    order.OrderSource = "美团外卖";
    EXPECT_TRUE(IsPlatformOrder(order));
    // The source is unchanged; setting a machine alone stops the order from being a platform
    // order.
    order.OrderMachine = "POS1";
    EXPECT_FALSE(IsPlatformOrder(order));

    // The first line counts as -8. The second has a further state bit set and is left out; a test
    // for the return bit alone would give -11.
    PaidLine(order, 8, 1).SetOrderDetailState(model::MakeState(linestate::kReturn, ""));
    PaidLine(order, 3, 1).SetOrderDetailState(model::MakeState(linestate::kReturn | 1, ""));
    EXPECT_DOUBLE_EQ(SumReturnPaymentMoney(order), -8) << "state exactly return";
}

TEST_F(CalcTest, GradeWeightFlagDecidesOnlyUnderTheNewUserCentre)
{
    model::TPosItem *item = AddItem(items, 30, "0030", 10);
    item->ItemWeightFlag = true;
    // The blanks around the unit must be gone from the result.
    item->ItemUnit = " 斤 ";
    model::TPosItemGrade *grade = AddGrade(*item, 3001, "3001");
    grade->ItemGradeWeightFlag = 2;
    grade->ItemGradeUnit = "盒";
    PutCatalogue();
    model::TPosOrder order;
    model::TPosOrderDetail &line = ItemLine(order, *item, 10, 1);
    line.ItemGradeNum = 3001;

    EXPECT_TRUE(IsWeightOrderDetail(line)) << "the item decides";
    EXPECT_TRUE(IsWeightItemGrade(*item, grade));
    EXPECT_EQ(GetOrderDetailUnit(line), "斤");
    // From here the grade's flag and unit replace those of the item, although the item is still
    // marked as weighed.
    calcSession.NewUserCentrePort = [] { return true; };
    EXPECT_FALSE(IsWeightOrderDetail(line)) << "the grade's 2 is not weighed";
    EXPECT_FALSE(IsWeightItemGrade(*item, grade));
    EXPECT_EQ(GetOrderDetailUnit(line), "盒");
    // The flags are now reversed, so a true answer can only come from the grade. Item and grade
    // are passed in directly, so the catalogue need not be put again.
    grade->ItemGradeWeightFlag = 1;
    item->ItemWeightFlag = false;
    EXPECT_TRUE(IsWeightItemGrade(*item, grade));
    EXPECT_FALSE(IsWeightItemGrade(*item, nullptr));
    EXPECT_EQ(GetOrderDetailUnit(model::TPosOrderDetail()), "");
}

TEST_F(CalcTest, LineMoneyShowsThreeDecimalsOnlyWhenRoundingToTheFenNeedsThem)
{
    EXPECT_EQ(FormatLineMoney(1234.5), "1,234.50");
    EXPECT_EQ(FormatLineMoney(1234.567), "1,234.57");
    // With this setting 1234.567 keeps its third decimal, while 1234.5 still shows two because it
    // has nothing to round.
    Sale().ItemRoundToFen = true;
    EXPECT_EQ(FormatLineMoney(1234.567), "1,234.567");
    EXPECT_EQ(FormatLineMoney(1234.5), "1,234.50");
}

TEST(OrderingTest, LaddersLinesAndCouponCopiesSortAsTheirRulesSay)
{
    model::TLadder small, large;
    small.ConsumeMoney = 50;
    large.ConsumeMoney = 100;
    EXPECT_TRUE(LadderBefore(large, small));
    EXPECT_FALSE(LadderBefore(small, large));

    model::TPosOrderDetail a, b;
    a.OrderDetailPayDiscount = 2;
    b.OrderDetailPayDiscount = 2;
    a.OrderDetailPrice = 5;
    b.OrderDetailPrice = 8;
    EXPECT_TRUE(PayDiscountBefore(a, b)) << "ties by price, smallest first";
    b.OrderDetailPayDiscount = 3;
    EXPECT_TRUE(PayDiscountBefore(b, a));

    a.OrderDetailPrice = 8;
    a.OrderDetailPaymentMoney = 16;
    b.OrderDetailPaymentMoney = 8;
    EXPECT_TRUE(CouponOrderBefore(a, b)) << "ties by payment money, largest first";
    // The higher price now puts b first although its payment money is smaller: price is compared
    // before money.
    b.OrderDetailPrice = 9;
    EXPECT_TRUE(CouponOrderBefore(b, a));
}

} // namespace
} // namespace calc::testing
