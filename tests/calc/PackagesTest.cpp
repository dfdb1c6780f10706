// Package promotions: fixed prices and reductions over the units taken from the lines, the
// share of each line, ladders, and packages that must not apply.
#include "OrderPromotionFixture.h"
#include "calc/promotions/Packages.h"

#include <gtest/gtest.h>

namespace calc::testing {
namespace {

// Applies package promotions to small orders and checks how lines are split, how money is shared
// and when nothing applies. The constructor prices five items, the last at 0. A test then fills
// the fixture's package list, puts it into the cache with PutAll, sells lines, totals the order
// and applies the packages. The list outlives a scenario within a test, so it is cleared before
// the next packages are built, and each scenario sells into a new order.
class PackagesTest : public OrderPromotionTest
{
protected:
    PackagesTest()
    {
        PricedItem(1, 4);
        PricedItem(2, 5);
        PricedItem(3, 3);
        PricedItem(4, 2);
        PricedItem(5, 0);
    }
    // Counts a line only if it carries both the package number and the package flag, so a number
    // left by another kind of promotion adds nothing.
    static double GroupMoney(const model::TPosOrder &order, const std::string &no)
    {
        double sum = 0;
        for (int i = 0; i < LineCount(order); ++i) {
            const model::TPosOrderDetail *line = order.PeekPosOrderDetailArray()->GetItems(i);
            if (line->OrderDetailPolicyFid == no && line->OrderDetailPolicyFlag == kPackagePolicyFlag)
                sum += line->OrderDetailPaymentMoney;
        }
        return sum;
    }
};

TEST_F(PackagesTest, FixedPricesAndReductionsShareThePackageMoneyOverTheTakenLines)
{
    // Seven units at 4.00 hold two whole groups of 3: six units cost 2 × 10.00 = 20.00, and the
    // seventh is split off at 4.00, which makes 24.00. The unit price 20 / 6 has no exact value,
    // hence the tolerance.
    PackageItem(Package("K1", "ITEM", 3, 10.00), 1);
    PutAll();
    model::TPosOrder order;
    Sold(order, 1, 4, 7);
    Total(order);
    ASSERT_TRUE(ApplyPackagePromotions(order));
    ASSERT_EQ(Lines(order), 2);
    EXPECT_DOUBLE_EQ(At(order, 0).OrderDetailAmount, 6);
    EXPECT_NEAR(At(order, 0).OrderDetailPaymentMoney, 20.00, 0.0001);
    EXPECT_NEAR(At(order, 0).OrderDetailPrice, 3.3333, 0.0001);
    EXPECT_EQ(At(order, 0).OrderDetailPolicyFlag, kPackagePolicyFlag);
    EXPECT_EQ(At(order, 0).OrderDetailPolicyFid, "K1");
    EXPECT_DOUBLE_EQ(At(order, 1).OrderDetailAmount, 1);
    EXPECT_DOUBLE_EQ(At(order, 1).OrderDetailPrice, 4.00);
    EXPECT_NE(At(order, 1).OrderDetailPolicyFlag, kPackagePolicyFlag);
    EXPECT_NEAR(order.OrderPaymentMoney, 24.00, 0.0001);
    EXPECT_FALSE(ApplyPackagePromotions(order)) << "lines carrying the package take no second one";

    packages.Clear();
    // The items cost 5, 3 and 2, together 10, against a package price of 9. Each line therefore
    // keeps nine tenths: 4.50, 2.70 and 1.80.
    model::TPolicyPackage &three = Package("K2", "ITEM", 3, 9.00);
    for (int item : {2, 3, 4})
        PackageItem(three, item);
    PutAll();
    model::TPosOrder shares;
    Sold(shares, 2, 5, 1);
    Sold(shares, 3, 3, 1);
    Sold(shares, 4, 2, 1);
    Total(shares);
    ASSERT_TRUE(ApplyPackagePromotions(shares));
    EXPECT_NEAR(At(shares, 0).OrderDetailPaymentMoney, 4.50, 0.0001);
    EXPECT_NEAR(At(shares, 1).OrderDetailPaymentMoney, 2.70, 0.0001);
    EXPECT_NEAR(At(shares, 2).OrderDetailPaymentMoney, 1.80, 0.0001);

    packages.Clear();
    // Six units at 5.00 make 30.00 and would hold three groups of 2, yet only one group is
    // reduced. That group's lines keep 10 − 5 = 5.00 and the other four units 20.00.
    PackageItem(Package("K3", "ITEM", 2, 5.00, "PACKAGE_MONEY"), 2);
    PutAll();
    model::TPosOrder reduction;
    Sold(reduction, 2, 5, 6);
    Total(reduction);
    ASSERT_TRUE(ApplyPackagePromotions(reduction));
    EXPECT_NEAR(reduction.OrderPaymentMoney, 25.00, 0.0001) << "5.00 off once without append";
    EXPECT_NEAR(GroupMoney(reduction, "K3"), 5.00, 0.0001);
    EXPECT_NEAR(LinesMoney(reduction), reduction.OrderPaymentMoney, 0.0001);
}

TEST_F(PackagesTest, PackagesCountTheirOwnLinesLaddersTakeWholeMultiplesAndZeroMoneyIsRefused)
{
    // Five units are sold in all, so A would wrongly apply if it counted the units of B's item as
    // well.
    PackageItem(Package("A", "ITEM", 3, 10.00), 1);
    PackageItem(Package("B", "ITEM", 3, 12.00), 2);
    PutAll();
    model::TPosOrder order;
    Sold(order, 1, 4, 2);
    Sold(order, 2, 5, 3);
    Total(order);
    ASSERT_TRUE(ApplyPackagePromotions(order));
    EXPECT_EQ(At(order, 0).OrderDetailPolicyFid, "") << "2 of A's own items fall short";
    EXPECT_NEAR(GroupMoney(order, "B"), 12.00, 0.0001);

    packages.Clear();
    // The package itself has amount 0 and price 0; the tier supplies 2 units for 7.00. Five units
    // give two multiples, 4 units for 14.00, and one unit is left over.
    model::TPolicyPackage &ladder = Package("L", "WHOLE", 0, 0, "PACKAGE_LADDER");
    model::TLadder *tier = ladder.GetLadderArray()->Add();
    tier->Level = 1;
    tier->ChooseAmount = 2;
    tier->ConsumeMoney = 7.00;
    PutAll();
    model::TPosOrder tiers;
    Sold(tiers, 1, 4, 5);
    Total(tiers);
    ASSERT_TRUE(ApplyPackagePromotions(tiers));
    EXPECT_DOUBLE_EQ(At(tiers, 0).OrderDetailAmount, 4);
    EXPECT_NEAR(GroupMoney(tiers, "L"), 14.00, 0.0001) << "two whole multiples";
    EXPECT_DOUBLE_EQ(At(tiers, 1).OrderDetailPrice, 4.00) << "the rest at the regular price";

    packages.Clear();
    // Z covers units worth 0, and N asks for 0 units; neither may apply, so the order stays at 2 ×
    // 4 = 8.00. Item 5 is sold on two separate lines to show that the warning is not repeated for
    // each line.
    PackageItem(Package("Z", "ITEM", 2, 3.00), 5);
    PackageItem(Package("N", "ITEM", 0, 3.00), 1);
    PutAll();
    model::TPosOrder zero;
    Sold(zero, 5, 0, 2);
    Sold(zero, 1, 4, 2);
    Sold(zero, 5, 0, 2);
    Total(zero);
    EXPECT_FALSE(ApplyPackagePromotions(zero));
    EXPECT_NEAR(zero.OrderPaymentMoney, 8.00, 0.0001);
    EXPECT_EQ(log.Count("WARN", "Z"), 1) << "one warning per run";
}

} // namespace
} // namespace calc::testing
