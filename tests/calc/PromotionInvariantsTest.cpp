// Seeded random orders under random promotions of every order-level kind: after each kind the
// lines' money adds up to the order's, and every package group costs a whole number of its
// package price.
#include "AtOnceChoosers.h"
#include "OrderPromotionFixture.h"
#include "calc/promotions/OrderPromotions.h"
#include "calc/promotions/Packages.h"
#include "calc/promotions/Presents.h"
#include "calc/promotions/QuantityPrices.h"
#include "core/Format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <random>

namespace calc::testing {
namespace {

// Draws promotions and orders from a seeded generator and checks properties that must hold
// whatever was drawn, instead of fixed results. RandomPromotions refills and puts the lists,
// RandomOrder sells catalogue items on a fresh order, and the promotion steps then change that
// order in place. One test runs the kinds one after another and checks the money after each; the
// other runs the whole checkout pass twice on equal copies, with and without the indexes, and
// compares fingerprints. The promotions must be put before an order is priced, and both draws
// share one generator, so their order is part of what a seed means.
class PromotionInvariantsTest : public OrderPromotionTest
{
protected:
    // One chooser object answers for both rewards and presents. The twelve items cost from 1.73 to
    // 9.76 and fall into categories 00, 01 and 02; for example item 3 costs 3.19 and is in 00.
    PromotionInvariantsTest()
    {
        auto chooser = std::make_shared<AtOnceChooser>();
        calcSession.RewardChooser = chooser;
        calcSession.PresentChooser = chooser;
        for (int n = 1; n <= 12; ++n)
            PricedItem(n, 1 + n * 0.73, "0" + std::to_string(n % 3));
    }

    // Clears the lists of the previous seed before drawing, so promotions do not pile up from seed
    // to seed. Adding, removing or moving a draw changes everything drawn after it, and with it
    // what each seed covers.
    void RandomPromotions(std::mt19937 &random)
    {
        // Gives 0 to n - 1, so n must be positive. The plain remainder keeps the numbers tied to
        // the generator's own sequence, which the standard fixes, while the results of the
        // library's distributions differ between implementations.
        auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
        discounts.Clear();
        moneys.Clear();
        quantities.Clear();
        packages.Clear();
        presentList.Clear();
        for (int p = 0; p < 3; ++p) {
            model::TPolicyDiscount &d = Discount("D" + std::to_string(p), pick(2) ? "满额减免" : "超额折扣");
            // Thresholds run from 10 to 49, money off from 1 to 5 and rates from 0.7 to 0.9. Both
            // the money and the rate are filled whichever type was drawn.
            d.PolicyDiscountBillMoney = 10 + pick(40);
            d.PolicyDiscountDiscountMoney = 1 + pick(5);
            d.PolicyDiscountDiscount = 0.7 + pick(3) * 0.1;
            d.OnPromotionPrice = pick(2);
        }
        for (int p = 0; p < 2; ++p)
            RewardItem(Reward("M" + std::to_string(p), 20 + pick(30)), 1 + pick(12), 0.5 + pick(4));
        for (int p = 0; p < 4; ++p) {
            const char *types[] = {quantitytype::kRange, quantitytype::kRangeEven, quantitytype::kSingle,
                                   quantitytype::kEven};
            model::TPolicyPromotionQuantity &q = Quantity("Q" + std::to_string(p), types[pick(4)]);
            q.PromotionQuantityMinAmount = 1 + pick(4);
            q.PromotionQuantityAppend = pick(2);
            for (int d = 0; d < 3; ++d)
                QuantityItem(q, 1 + pick(12), 0.8 + pick(5) * 0.4, pick(3), pick(3) ? 0 : 2);
        }
        for (int p = 0; p < 3; ++p) {
            const char *assigned[] = {"ITEM", "CATEGORY", "WHOLE"};
            // About one package in four is given PACKAGE_MONEY; ExpectBalanced checks whole
            // multiples only where the package type is empty, so those are held to the money sum
            // alone.
            model::TPolicyPackage &k = Package("K" + std::to_string(p), assigned[pick(3)], 2 + pick(3), 3 + pick(10),
                                               pick(4) == 0 ? "PACKAGE_MONEY" : "");
            k.PolicyPackageAssignedCategory = "0" + std::to_string(pick(3));
            for (int d = 0; d < 3; ++d)
                PackageItem(k, 1 + pick(12));
        }
        for (int p = 0; p < 2; ++p) {
            model::TPolicyPresent &g = Present("G" + std::to_string(p), presenttype::kBuyNGetOne);
            BuyItem(g, 1 + pick(12));
            BuyItem(g, 1 + pick(12));
            g.PolicyPresentSaleAmount = 2 + pick(3);
            PresentItem(g, 1 + pick(12), pick(2) ? 0 : 0.5);
        }
        // Comes last, when the lists are complete, so that the steps under test work on the full
        // set drawn for this seed.
        PutAll();
    }

    // Sells 4 to 15 lines at the items' regular prices, and the same item may come up on several
    // lines. The total is taken at the end, because the checks compare the lines with the order's
    // payment money.
    void RandomOrder(std::mt19937 &random, model::TPosOrder &order)
    {
        auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
        for (int i = 4 + pick(12); i > 0; --i) {
            const int item = 1 + pick(12);
            // About one line in five has a fractional amount, from 0.25 to 1.209, so that
            // splitting and rounding are exercised; the rest have 1 to 4 whole units.
            const double amount = pick(5) == 0 ? 0.25 + pick(8) * 0.137 : 1 + pick(4);
            Sold(order, item, Cached(item).ItemRegularPrice, amount);
        }
        Total(order);
    }

    void ExpectBalanced(const model::TPosOrder &order, const char *kind)
    {
        EXPECT_NEAR(LinesMoney(order), order.OrderPaymentMoney, 0.0001) << "after " << kind;
        // Keyed by package number, so two groups of the same package are added together. That
        // still leaves a whole multiple of the price, only a larger one.
        std::map<std::string, double> groups;
        for (int i = 0; i < LineCount(order); ++i) {
            const model::TPosOrderDetail *line = order.PeekPosOrderDetailArray()->GetItems(i);
            if (line->OrderDetailPolicyFlag == kPackagePolicyFlag)
                groups[line->OrderDetailPolicyFid] += line->OrderDetailPaymentMoney;
        }
        for (const auto &[no, money] : groups)
            for (int k = 0; k < packages.Count(); ++k)
                if (packages[k]->PolicyPackageNo == no && packages[k]->PolicyPackageType.empty()) {
                    // With a package price of 5, lines of 10.00 in all give 2 and pass; 10.50
                    // gives 2.1, which is 0.1 from the nearest whole number and fails.
                    const double multiples = money / packages[k]->PolicyPackagePaymentMoney;
                    EXPECT_NEAR(multiples, std::round(multiples), 0.0001) << no << " after " << kind;
                }
    }
};

TEST_F(PromotionInvariantsTest, EveryKindKeepsTheOrderBalancedOverSeededRandomOrders)
{
    TOrderPromotions promotions;
    // The steps run in this order on the same order object, so each meets the lines that the
    // earlier ones have already priced, split or marked.
    const std::pair<const char *, std::function<bool(model::TPosOrder &)>> kinds[] = {
        {"the money reward", [&](model::TPosOrder &o) { return promotions.ApplyMoneyReward(o, 0); }},
        {"the over-quantity prices", [&](model::TPosOrder &o) { return promotions.ApplyPolicyQuantity(o); }},
        {"the packages", [&](model::TPosOrder &o) { return promotions.ApplyPackagePromotions(o); }},
        {"the order discounts", [&](model::TPosOrder &o) { return promotions.ApplyPolicyDiscount(o); }},
        {"the presents", [&](model::TPosOrder &o) { return promotions.ApplyBuyNPresentsOfOrder(o, false); }},
    };
    int changed = 0;
    for (unsigned seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937 random(seed);
        RandomPromotions(random);
        model::TPosOrder order;
        RandomOrder(random, order);
        for (const auto &[kind, apply] : kinds) {
            changed += apply(order) ? 1 : 0;
            ExpectBalanced(order, kind);
        }
    }
    // Forty seeds with five kinds allow at most 200 changes; more than 40 means more than one for
    // each seed on average. Without this the balance checks could pass on orders that nothing
    // touched.
    EXPECT_GT(changed, 40) << "the random promotions apply often enough to test something";
}

//! What the pass leaves on the lines (not the new uuids, which are random).
std::string Fingerprint(const model::TPosOrder &order)
{
    // Money, amounts and prices are written with four decimals, so differences far below a cent do
    // not count, while the sequence of the lines does.
    std::string text = core::Format("%.4f;", order.OrderPaymentMoney);
    for (int i = 0; i < LineCount(order); ++i) {
        const model::TPosOrderDetail &l = *order.PeekPosOrderDetailArray()->GetItems(i);
        text += core::Format("%d/%.4f/%.4f/%.4f/%s/%d/%d%d%d%d%d;", l.ItemNum, l.OrderDetailAmount, l.OrderDetailPrice,
                             l.OrderDetailPaymentMoney, l.OrderDetailPolicyFid, l.OrderDetailPolicyFlag,
                             int(l.OrderDetailPolicyPromotionFlag), int(l.OrderDetailPolicyPromotionQuantityFlag),
                             int(l.OrderDetailPolicyPromotionMoneyFlag), int(l.OrderDetailPolicyPresentFlag),
                             int(l.OrderDetailPolicyDiscountFlag));
    }
    return text;
}

TEST_F(PromotionInvariantsTest, TheIndexesGiveTheOrderOfThePlainWalks)
{
    TOrderPromotions promotions;
    for (unsigned seed = 100; seed < 130; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937 random(seed);
        RandomPromotions(random);
        // Duplicated entries (a branch admitted twice) are one promotion either way.
        PutList(params::cachekey::PackagePromotions, [&] {
            auto list = Copy(packages);
            list->Add(Copy(*packages[0]));
            return list;
        }());
        model::TPosOrder order;
        RandomOrder(random, order);
        std::string results[2];
        for (const bool indexed : {true, false}) {
            calcSession.UsePromotionIndexes = indexed;
            model::TPosOrder copy;
            // Each pass works on its own copy, since the checkout changes the order; the second
            // must not start from what the first left.
            copy.Assign(&order);
            ApplyCheckoutPromotions(promotions, copy, 0);
            results[indexed ? 0 : 1] = Fingerprint(copy);
        }
        EXPECT_EQ(results[0], results[1]);
    }
}

} // namespace
} // namespace calc::testing
