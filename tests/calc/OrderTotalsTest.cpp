// Order totals: the line pass by state and type, the coupon totals and scopes, the discount
// coupon, the payment rounding with and without cash rounding, refunds with a fixed coupon
// total, the ports of item coupons and points, and that a second run changes nothing.
#include "CalcFixture.h"
#include "calc/CouponScope.h"
#include "calc/OrderTotals.h"
#include "params/coupons/TicketParams.h"

#include <gtest/gtest.h>

namespace calc::testing {
namespace {

class OrderTotalsTest : public CalcTest
{
protected:
    OrderTotalsTest()
    {
        AddItem(items, 1, "0001")->ItemCategoryCode = "01";
        AddItem(items, 2, "0002")->ItemCategoryCode = "02";
        items[0]->ItemDiscounted = true;
        PutCatalogue();
    }
};

TEST_F(OrderTotalsTest, CashCouponIsCutToTheMoneyOfTheLinesInItsScope)
{
    model::TTicketParam &t = Ticket("满减券");
    t.SetPosItems(std::make_unique<model::TAppliedItemArray>());
    t.PeekPosItems()->Add()->ItemNum = 1;
    PutTickets();
    model::TPosOrder order;
    model::TPosOrderDetail &first = PaidLine(order, 30, 1);
    model::TPosOrderDetail &second = PaidLine(order, 20, 2);
    CouponLine(order, "满减券", 60);
    RecalcPosOrder(order, true, 0);
    EXPECT_DOUBLE_EQ(order.OrderCouponTotalValue, 60);
    EXPECT_DOUBLE_EQ(order.OrderCouponTotalMoney, 30);
    EXPECT_DOUBLE_EQ(order.OrderCouponPaymentMoney, 30);
    EXPECT_DOUBLE_EQ(order.OrderPaymentMoney, 20);
    EXPECT_DOUBLE_EQ(order.OrderTotalMoney, 50);
    EXPECT_EQ(first.OrderDetailCouponFlag, 1);
    EXPECT_EQ(second.OrderDetailCouponFlag, 0);
}

TEST_F(OrderTotalsTest, LinesCountByStateAndType)
{
    model::TPosOrder order;
    model::TPosOrderDetail &sale = PaidLine(order, 30, 1);
    sale.OrderDetailDiscount = 2;
    sale.OrderDetailGrossProfit = 10;
    sale.OrderDetailTax = 1;
    model::TPosOrderDetail &cancelled = PaidLine(order, 99, 2);
    cancelled.SetOrderDetailState(model::MakeState(linestate::kCancel, ""));
    cancelled.OrderDetailDiscount = 50;
    model::TPosOrderDetail &present = PaidLine(order, 0, 2);
    present.SetOrderDetailState(model::MakeState(linestate::kPresent, ""));
    present.OrderDetailDiscount = 9;
    present.OrderDetailGrossProfit = -2.4;
    model::TPosOrderDetail &cashBack =
        Line(order, 5, 1, 5, linestate::kSale, linetype::kCashBack);
    cashBack.OrderDetailPaymentMoney = 5;
    cashBack.OrderDetailMoney = 5;
    model::TPosOrderDetail &changed = PaidLine(order, 10, 2);
    changed.OrderDetailDiscountFlag = 9;
    changed.OrderDetailDiscount = 1.5;
    RecalcPosOrder(order, true, 0);
    EXPECT_DOUBLE_EQ(order.OrderTotalMoney, 40) << "cash back lowers only the payment money";
    EXPECT_DOUBLE_EQ(order.OrderPaymentMoney, 35);
    EXPECT_DOUBLE_EQ(order.OrderDiscountMoney, 12.5);
    EXPECT_DOUBLE_EQ(order.OrderChangePriceDiscount, 1.5);
    EXPECT_DOUBLE_EQ(order.OrderGrossProfit, 7.6);
    EXPECT_DOUBLE_EQ(order.OrderTaxMoney, 1);
    EXPECT_DOUBLE_EQ(order.OrderBalance, 35);
}

TEST_F(OrderTotalsTest, DiscountCouponTakesItsRateOfTheStandardPrice)
{
    for (const double ticketValue : {0.0, 5.0}) {
        tickets.Clear();
        model::TTicketParam &t = Ticket("八折券");
        t.AllItem = true;
        t.TicketDiscountRate = 0.8;
        t.TicketValue = ticketValue;
        PutTickets();
        model::TPosOrder order;
        model::TPosOrderDetail &line = PaidLine(order, 30, 1);
        line.OrderDetailPrice = 10;
        line.OrderDetailStdPrice = 10;
        line.OrderDetailAmount = 3;
        model::TPosOrderDetail &coupon = CouponLine(order, "八折券", 0, "消费折扣券");
        RecalcPosOrder(order, true, 0);
        const double value = ticketValue > 0 ? 5.00 : 6.00;
        SCOPED_TRACE(ticketValue);
        EXPECT_DOUBLE_EQ(coupon.OrderDetailPrice, value);
        EXPECT_DOUBLE_EQ(coupon.OrderDetailStdPrice, value);
        EXPECT_DOUBLE_EQ(coupon.OrderDetailMoney, value);
        EXPECT_DOUBLE_EQ(coupon.OrderDetailPaymentMoney, value);
        EXPECT_DOUBLE_EQ(order.OrderCouponTotalMoney, value);
        EXPECT_DOUBLE_EQ(order.OrderPaymentMoney, 30 - value);
        EXPECT_EQ(line.OrderDetailCouponFlag, 1);
    }
}

TEST_F(OrderTotalsTest, OpenBalanceIsRoundedByTheConfiguredRounding)
{
    Sale().RoundType = "四舍五入";
    Sale().RoundTo = "角";
    model::TPosOrder order;
    PaidLine(order, 10.37, 1);
    RecalcPosOrder(order, true, 0);
    EXPECT_NEAR(order.OrderRound, -0.03, 1e-9);
    EXPECT_NEAR(order.OrderPaymentMoney, 10.40, 1e-9);
    EXPECT_NEAR(order.OrderBalance, 10.40, 1e-9);
}

TEST_F(OrderTotalsTest, CashRoundingTakesTheRoundOfTheCashPayments)
{
    Sale().EnableCashRound = true;
    model::TPosOrder order;
    PaidLine(order, 10.37, 1);
    model::TPayment &cash = Payment(order, "现金", 10.34);
    cash.PaymentRound = 0.03;
    cash.PaymentChange = 0.66;
    RecalcPosOrder(order, true, 0);
    EXPECT_NEAR(order.OrderRound, 0.03, 1e-9);
    EXPECT_NEAR(order.OrderPaymentMoney, 10.34, 1e-9);
    EXPECT_NEAR(order.OrderBalance, 0, 1e-9);
    EXPECT_NEAR(order.OrderChange, 0.66, 1e-9);
}

TEST_F(OrderTotalsTest, RefundWithAFixedCouponTotalPaysBackLessTheCoupons)
{
    model::TPosOrder order;
    model::TPosOrderDetail &line = PaidLine(order, 100, 1);
    line.SetOrderDetailState(model::MakeState(linestate::kReturn, ""));
    RecalcPosOrder(order, true, -15);
    EXPECT_DOUBLE_EQ(order.OrderCouponTotalMoney, -15);
    EXPECT_DOUBLE_EQ(order.OrderCouponPaymentMoney, -15);
    EXPECT_DOUBLE_EQ(order.OrderCouponTotalValue, -15);
    EXPECT_DOUBLE_EQ(order.OrderPaymentMoney, -85);
    EXPECT_DOUBLE_EQ(order.OrderTotalMoney, -100);
}

TEST_F(OrderTotalsTest, ItemCouponAndPointsComeThroughTheirPorts)
{
    model::TPosOrder order;
    PaidLine(order, 30, 1);
    CouponLine(order, "商品券A", 0, "商品券");
    RecalcPosOrder(order, true, 0);
    EXPECT_DOUBLE_EQ(order.OrderPaymentMoney, 30) << "an item coupon without parameter is worth 0";
    EXPECT_DOUBLE_EQ(order.OrderPoint, 0);

    calcSession.ItemCouponValuePort = [](model::TPosOrder &, bool exclusions) {
        return exclusions ? 7.004 : 0;
    };
    calcSession.OrderPointsPort = [](const model::TPosOrder &o) { return o.OrderPaymentMoney; };
    RecalcPosOrder(order, true, 0);
    EXPECT_DOUBLE_EQ(order.OrderCouponTotalMoney, 7.00);
    EXPECT_DOUBLE_EQ(order.OrderPaymentMoney, 23.00);
    EXPECT_DOUBLE_EQ(order.OrderPoint, 23.00);
}

TEST_F(OrderTotalsTest, RunningTwiceGivesTheSameTotals)
{
    Sale().RoundTo = "角";
    model::TTicketParam &t = Ticket("满减券");
    t.AllItem = true;
    PutTickets();
    model::TPosOrder order;
    PaidLine(order, 30.37, 1).OrderDetailDiscount = 1;
    PaidLine(order, 20.11, 2);
    CouponLine(order, "满减券", 10);
    Payment(order, "现金", 20);
    RecalcPosOrder(order, true, 0);
    const std::unique_ptr<model::TROComplexType> first = order.Clone();
    RecalcPosOrder(order, true, 0);
    const auto &again = static_cast<const model::TPosOrder &>(*first);
    EXPECT_DOUBLE_EQ(order.OrderPaymentMoney, again.OrderPaymentMoney);
    EXPECT_DOUBLE_EQ(order.OrderRound, again.OrderRound);
    EXPECT_DOUBLE_EQ(order.OrderBalance, again.OrderBalance);
    EXPECT_DOUBLE_EQ(order.OrderCouponTotalMoney, again.OrderCouponTotalMoney);
    EXPECT_DOUBLE_EQ(order.OrderDiscountMoney, again.OrderDiscountMoney);
    EXPECT_NEAR(order.OrderBalance, 20.5, 1e-9);
}

// The coupon item scope, rule by rule.
struct ScopeCase
{
    const char *name;
    bool allItem;
    const char *grades;
    std::vector<int> items;
    std::vector<std::string> categories;
    std::vector<std::string> exceptCategories;
    std::int64_t lineGrade;
    int itemNum;
    bool inScope;
};

class CouponScopeCases : public CalcTest, public ::testing::WithParamInterface<ScopeCase>
{
};

TEST_P(CouponScopeCases, DecidesWhetherTheLineCounts)
{
    const ScopeCase &c = GetParam();
    model::TTicketParam param;
    param.AllItem = c.allItem;
    param.PosItemGradeNums = c.grades;
    param.SetPosItems(std::make_unique<model::TAppliedItemArray>());
    for (int n : c.items)
        param.PeekPosItems()->Add()->ItemNum = n;
    param.SetPosItemCategories(std::make_unique<model::TPosItemCategoryArray>());
    for (const std::string &code : c.categories)
        param.PeekPosItemCategories()->Add()->PosItemCategoryCode = code;
    param.SetExceptPosItemCategories(std::make_unique<model::TPosItemCategoryArray>());
    for (const std::string &code : c.exceptCategories)
        param.PeekExceptPosItemCategories()->Add()->PosItemCategoryCode = code;
    model::TPosItem item;
    item.ItemNum = c.itemNum;
    item.ItemCategoryCode = c.itemNum == 1 ? "01" : "02";
    model::TPosOrderDetail line;
    line.ItemNum = c.itemNum;
    line.ItemGradeNum = c.lineGrade;
    const auto sets = BuildCouponScopeSets(param);
    EXPECT_EQ(IsLineInCouponScope(param, *sets, line, item), c.inScope);
}

const ScopeCase kScopeCases[] = {
    {"AllItemsGradeListed", true, "3,5", {}, {}, {}, 5, 1, false},
    {"AllItemsGradeNotListed", true, "3,5", {}, {}, {}, 4, 1, true},
    {"AllItemsUngradedItemListed", true, "3,5", {1}, {}, {}, 0, 1, false},
    {"AllItemsUngradedItemNotListed", true, "3,5", {1}, {}, {}, 0, 2, true},
    {"ListedGradesOnly", false, "3,5", {}, {}, {}, 3, 1, true},
    {"UnlistedGradeOut", false, "3,5", {}, {}, {}, 4, 1, false},
    {"ListedItemsOnly", false, "", {2}, {}, {}, 0, 2, true},
    {"UnlistedItemOut", false, "", {2}, {}, {}, 0, 1, false},
    {"NoListsEveryItem", false, "", {}, {}, {}, 0, 1, true},
    {"ExceptCategoryOut", false, "", {}, {}, {"01"}, 0, 1, false},
    {"OtherCategoryIn", false, "", {}, {}, {"01"}, 0, 2, true},
    {"CategoryListedItemsExcluded", false, "", {2}, {"02"}, {}, 0, 2, false},
    {"CategoryListedItemIn", false, "", {}, {"02"}, {}, 0, 2, true},
    {"CategoryNotListedOut", false, "", {}, {"02"}, {}, 0, 1, false},
};

INSTANTIATE_TEST_SUITE_P(Rules, CouponScopeCases, ::testing::ValuesIn(kScopeCases),
                         [](const auto &row) { return std::string(row.param.name); });

TEST_F(CalcTest, CouponScopeExcludesPromotionKindsAndKeepsItsSetsPerCachedRecord)
{
    model::TTicketParam &t = Ticket("券");
    t.TicketExceptPolicy = true;
    t.AllItem = true;
    PutTickets();
    const auto param = params::FindTicketParamByName("券");
    ASSERT_TRUE(param);
    model::TPosItem item;
    item.ItemNum = 1;
    model::TPosOrderDetail line;
    EXPECT_TRUE(IsLineInCouponScope(param, line, item));
    line.OrderDetailPolicyPromotionFlag = true;
    EXPECT_FALSE(IsLineInCouponScope(param, line, item));
    EXPECT_EQ(calcSession.CouponScopes().Builds(), 1) << "built once for the cached record";
    PutTickets();
    const auto reloaded = params::FindTicketParamByName("券");
    EXPECT_TRUE(IsLineInCouponScope(reloaded, model::TPosOrderDetail(), item));
    EXPECT_EQ(calcSession.CouponScopes().Builds(), 2) << "a new download builds new sets";
}

} // namespace
} // namespace calc::testing
