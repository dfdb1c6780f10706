// Over-quantity prices: the per-line kinds at entry (every second unit, the per-bill limit),
// the range price over the order at checkout and the range even-number price.
#include "OrderPromotionFixture.h"
#include "calc/promotions/QuantityPrices.h"
#include "calc/promotions/RangeEven.h"
#include "model/StateOps.h"

#include <gtest/gtest.h>

namespace calc::testing {
namespace {

// Checks over-quantity prices on small orders of items that cost 5.00, comparing whole lists of
// prices and amounts so that split lines and their places show as well. A test fills the quantity
// list, puts it, and then either enters lines one by one, each priced as it comes in, or builds
// and totals an order and runs the checkout step over it. The promotion must be put before the
// lines are priced. Most cases end by comparing the lines' money with the order's.
class QuantityPricesTest : public OrderPromotionTest
{
protected:
    QuantityPricesTest()
    {
        PricedItem(1, 5);
        PricedItem(2, 5);
        PricedItem(3, 5);
        PricedItem(4, 5);
        PricedItem(5, 5);
    }
    //! Enters a line and prices it as the sale screen does.
    model::TPosOrderDetail &Enter(model::TPosOrder &order, int item, double amount)
    {
        // The line joins the order before it is priced, because the price of a unit can depend on
        // the units of the item already there, as with every second unit.
        model::TPosOrderDetail &line = Sold(order, item, 5, amount);
        ApplyRangeQuantityPrice(order, 0, line);
        return line;
    }
    static std::vector<double> Prices(const model::TPosOrder &order)
    {
        std::vector<double> prices;
        for (int i = 0; i < LineCount(order); ++i)
            prices.push_back(order.PeekPosOrderDetailArray()->GetItems(i)->OrderDetailPrice);
        return prices;
    }
    static std::vector<double> Amounts(const model::TPosOrder &order)
    {
        std::vector<double> amounts;
        for (int i = 0; i < LineCount(order); ++i)
            amounts.push_back(order.PeekPosOrderDetailArray()->GetItems(i)->OrderDetailAmount);
        return amounts;
    }
    //! A range-even promotion of items 1 to 5 at 1.00.
    void RangeEven()
    {
        // Covers the five catalogue items, so orders from OneUnitLines with up to five prices lie
        // wholly inside the promotion.
        model::TPolicyPromotionQuantity &p = Quantity("E1", quantitytype::kRangeEven);
        for (int item = 1; item <= 5; ++item)
            QuantityItem(p, item, 1.0);
        PutAll();
    }
    //! Lines of one unit each at the prices.
    std::unique_ptr<model::TPosOrder> OneUnitLines(const std::vector<double> &prices)
    {
        // Numbers the items upwards from 1, so each line is a different item and the place of a
        // price in the list is also its item number less one.
        auto order = std::make_unique<model::TPosOrder>();
        int item = 1;
        for (double price : prices)
            Sold(*order, item++, price, 1);
        Total(*order);
        return order;
    }
};

TEST_F(QuantityPricesTest, EveryOtherUnitAndTheBillLimitAtEntry)
{
    QuantityItem(Quantity("Q1", quantitytype::kEven), 1, 3.0);
    PutAll();
    model::TPosOrder order;
    // Six separate lines of one unit: the second, fourth and sixth complete a pair and get 3.00,
    // the others keep 5.00.
    for (int i = 0; i < 6; ++i)
        Enter(order, 1, 1);
    EXPECT_EQ(Prices(order), (std::vector<double>{5, 3, 5, 3, 5, 3}));
    EXPECT_EQ(At(order, 1).OrderDetailMemo, "偶数特价");
    EXPECT_TRUE(At(order, 3).OrderDetailPolicyPromotionQuantityFlag);
    EXPECT_EQ(At(order, 5).OrderDetailPolicyFid, "Q1");

    model::TPosOrder weighed;
    Enter(weighed, 1, 0.7);
    Enter(weighed, 1, 0.8);
    EXPECT_EQ(Prices(weighed), (std::vector<double>{5, 5})) << "1.5 in all is not a whole number";

    // Clearing removes Q1, so only the limited price of item 2 is left when the lists are put
    // again.
    quantities.Clear();
    QuantityItem(Quantity("Q2", quantitytype::kSingle), 2, 4.0, 1, 3);
    PutAll();
    model::TPosOrder limited;
    // Five units against a limit of 3 for the bill: the line is split into 3 at 4.00 and 2 at
    // 5.00, which makes 12 + 10 = 22. The rest is an ordinary line without the promotion flag.
    Enter(limited, 2, 5);
    EXPECT_EQ(Amounts(limited), (std::vector<double>{3, 2}));
    EXPECT_EQ(Prices(limited), (std::vector<double>{4, 5}));
    EXPECT_FALSE(At(limited, 1).OrderDetailPolicyPromotionQuantityFlag);
    EXPECT_NEAR(limited.OrderPaymentMoney, 22, 0.0001);
    EXPECT_NEAR(LinesMoney(limited), limited.OrderPaymentMoney, 0.0001);
}

// The range holds 2 + 2 + 3 = 7 units of items 1 to 3, and the minimum of 3 fits twice, so 6 units
// get 4.00. The first two lines use 4 of these and the third the last 2, so its remaining unit
// becomes a line of its own right behind it. Item 4 is outside the range and keeps its price.
TEST_F(QuantityPricesTest, RangePriceRepeatsItsMinimumAndSplitsTheLastLine)
{
    model::TPolicyPromotionQuantity &p = Quantity("R1", quantitytype::kRange);
    p.PromotionQuantityMinAmount = 3;
    p.PromotionQuantityAppend = true;
    for (int item = 1; item <= 3; ++item)
        QuantityItem(p, item, 4.0);
    PutAll();
    model::TPosOrder order;
    Sold(order, 1, 5, 2);
    Sold(order, 2, 5, 2);
    Sold(order, 3, 5, 3);
    Sold(order, 4, 5, 1);
    Total(order);
    ASSERT_TRUE(ApplyPolicyQuantity(order));
    EXPECT_EQ(Amounts(order), (std::vector<double>{2, 2, 2, 1, 1}));
    EXPECT_EQ(Prices(order), (std::vector<double>{4, 4, 4, 5, 5})) << "6 of 7 units; the 7th keeps its price";
    EXPECT_EQ(At(order, 4).ItemNum, 3);
    EXPECT_NEAR(order.OrderPaymentMoney, 24 + 5 + 5, 0.0001);
    EXPECT_NEAR(LinesMoney(order), order.OrderPaymentMoney, 0.0001);

    // Seven units of item 1 would reach the minimum of 3, so it is the card type's flag together
    // with coupon money on the order that stops the price. Even 0.02 of coupons is enough.
    CardType(7).UsedTicketNoDiscount = true;
    PutCardTypes();
    model::TPosOrder coupons;
    Sold(coupons, 1, 5, 7);
    coupons.OrderCardType = 7;
    Total(coupons);
    coupons.OrderCouponTotalMoney = 0.02;
    EXPECT_FALSE(ApplyPolicyQuantity(coupons));
    EXPECT_EQ(Prices(coupons), (std::vector<double>{5}));
}

TEST_F(QuantityPricesTest, RangeEvenPricesHalfTheUnitsCheapestFirst)
{
    auto noneOwned = OneUnitLines({3, 2});
    model::TPosOrder &none = *noneOwned;
    // Runs before RangeEven puts a promotion, so this is the case of an empty quantity list:
    // nothing applies and the lines stay as they were.
    EXPECT_FALSE(ApplyRangeEvenPromotions(none)) << "no over-quantity promotion cached";
    EXPECT_EQ(Prices(none), (std::vector<double>{3, 2}));

    RangeEven();
    // Half the units, rounded down, get 1.00, beginning with the cheapest. Five units give two,
    // here both lines of 2.00. In the second case four units give two as well, but the line at
    // 0.50 is already below the price and does not use one up, so the lines at 2.00 and 3.00 get
    // it.
    struct Case
    {
        const char *name;
        std::vector<double> prices;
        std::vector<double> expected;
    } cases[] = {
        {"the two 2.00 lines of five", {3, 2, 2, 5, 4}, {3, 1, 1, 5, 4}},
        {"a line below the price keeps it", {0.5, 3, 2, 5}, {0.5, 1, 1, 5}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto orderOwned = OneUnitLines(c.prices);
        model::TPosOrder &order = *orderOwned;
        // The result is false although the even-number step has repriced lines, so a caller cannot
        // read false here as an unchanged order.
        EXPECT_FALSE(ApplyPolicyQuantity(order)) << "no range price: the even-number step runs";
        EXPECT_EQ(Prices(order), c.expected);
        EXPECT_NEAR(LinesMoney(order), order.OrderPaymentMoney, 0.0001);
    }

    model::TPosOrder split;
    // A single line of four units has to be split to price half of it: two at 1.00 and two at
    // 5.00, the promoted part first.
    Sold(split, 1, 5, 4);
    Total(split);
    ASSERT_TRUE(ApplyRangeEvenPromotions(split));
    EXPECT_EQ(Amounts(split), (std::vector<double>{2, 2}));
    EXPECT_EQ(Prices(split), (std::vector<double>{1, 5}));

    auto returnedOwned = OneUnitLines({3, 3, 3, 3});
    model::TPosOrder &returned = *returnedOwned;
    // With all four lines sold, two units would be promoted; turning the last into a return leaves
    // one, so the returned unit does not count as a sold one.
    At(returned, 3).SetOrderDetailState(model::MakeState(linestate::kReturn, ""));
    ASSERT_TRUE(ApplyRangeEvenPromotions(returned));
    int promoted = 0;
    for (int i = 0; i < LineCount(returned); ++i)
        promoted += At(returned, i).OrderDetailPolicyPromotionQuantityFlag ? 1 : 0;
    EXPECT_EQ(promoted, 1) << "3 sold and 1 returned: one unit";
}

} // namespace
} // namespace calc::testing
