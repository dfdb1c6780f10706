// The cached special prices in their effective order, the limited sub-lists, the special-price
// text, the sort orders, and the running-now tests of promotions over a fixed clock.
#include "FakeRetailSources.h"

#include "params/cache/ParamCacheKeys.h"
#include "params/promotions/PolicyPredicates.h"
#include "params/promotions/PromotionLists.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace params {
namespace {

using testing::RetailSessionTest;

// Tests fill the fake sources first and then call the free functions, which read through the host
// cache. A promotion added or changed after the first read stays unseen until the cached list is
// removed.
class PromotionListsTest : public RetailSessionTest
{
protected:
    // The record stays owned by the source's array; the reference lets a test set further fields
    // in place.
    model::TPolicyPromotion &Promotion(const std::string &no, int sequence = 0)
    {
        auto *p = sources.SpecialPrices.Promotions.Add();
        p->PolicyPromotionNo = no;
        p->PolicyPromotionSequence = sequence;
        return *p;
    }

    // Replaces the whole parameter record. Once the old one has been cached, its cache entry must
    // be removed as well for the new order to count.
    void SetEffectiveOrder(int order)
    {
        sources.Retail.Sale = std::make_unique<model::TPosSaleParam>();
        sources.Retail.Sale->PolicyPromotionEffectiveOrder = order;
    }

    static std::vector<std::string> Numbers(const model::TPolicyPromotionArray &list)
    {
        std::vector<std::string> numbers;
        for (int i = 0; i < list.Count(); ++i)
            numbers.push_back(list.GetItems(i)->PolicyPromotionNo);
        return numbers;
    }

    //! A special price running every day and all day, disabling the card-payment discount.
    model::TPolicyPromotion &RunningDisabler(const std::string &no)
    {
        auto &p = Promotion(no);
        // The dates and hours surround the fixture's clock, 5 March 2026 at 10:30, so the
        // promotion runs until a case changes something.
        p.PolicyPromotionDateFrom = core::EncodeDate(2026, 3, 1);
        p.PolicyPromotionDateTo = core::EncodeDate(2026, 3, 31);
        p.PolicyPromotionTimeFrom = core::EncodeTime(9, 0, 0, 0);
        p.PolicyPromotionTimeTo = core::EncodeTime(18, 0, 0, 0);
        p.PolicyPromotionMonActived = p.PolicyPromotionTuesActived =
            p.PolicyPromotionWedActived = p.PolicyPromotionThursActived =
                p.PolicyPromotionFridayActived = p.PolicyPromotionSatActived =
                    p.PolicyPromotionSunActived = true;
        p.PolicyPromotionDisablePayDiscount = true;
        return p;
    }
};

TEST_F(PromotionListsTest, EffectiveOrderTwoSortsBySequenceThenAuditTimeKeepingTies)
{
    SetEffectiveOrder(2);
    Promotion("P1", 5).PolicyPromotionAuditTime = core::EncodeDate(2026, 3, 1);
    Promotion("P3", 5).PolicyPromotionAuditTime = core::EncodeDate(2026, 3, 3);
    Promotion("P7", 7).PolicyPromotionAuditTime = core::EncodeDate(2026, 2, 1);
    Promotion("T1", 5).PolicyPromotionAuditTime = core::EncodeDate(2026, 2, 20);
    Promotion("T2", 5).PolicyPromotionAuditTime = core::EncodeDate(2026, 2, 20);

    const auto list = GetPromotionSpecialPrices();
    ASSERT_NE(list, nullptr);
    // The higher sequence wins, so P7 leads despite its early audit time. Among the fives the
    // later audit comes first, P3 before P1, and T1 and T2 tie on 20 February and stay in the
    // order they were added, which takes a stable sort.
    EXPECT_EQ(Numbers(*list), (std::vector<std::string>{"P7", "P3", "P1", "T1", "T2"}));
    EXPECT_EQ(sources.SpecialPrices.LastAsked, "4020/5");
    // The same pointer comes back, so the second call neither reloaded nor copied the list.
    EXPECT_EQ(GetPromotionSpecialPrices().get(), list.get());
    EXPECT_EQ(sources.SpecialPrices.Loads, 1);

    // Any other setting keeps the service's order.
    host.RemoveCache(cachekey::PromotionSpecialPrices);
    // Both entries have to go: the list was sorted under the old setting, and the cached
    // parameters still hold order 2.
    host.RemoveCache(cachekey::PosSaleParam);
    SetEffectiveOrder(1);
    EXPECT_EQ(Numbers(*GetPromotionSpecialPrices()),
              (std::vector<std::string>{"P1", "P3", "P7", "T1", "T2"}));
}

TEST_F(PromotionListsTest, LimitedSubListsShareTheCachedRecords)
{
    Promotion("A").PolicyPromotionTotalLimit = 100;
    Promotion("B");
    Promotion("C").PolicyPromotionTotalLimit = 1;
    const auto limited = GetTotalLimitedPromotions();
    // B has no limit and drops out, while a limit of 1 is enough to keep C.
    ASSERT_EQ(limited.size(), 2u);
    EXPECT_EQ(limited[0]->PolicyPromotionNo, "A");
    // Compares addresses, not contents: C in the sub-list is the very record at index 2 of the
    // cached list.
    EXPECT_EQ(limited[1].get(), GetPromotionSpecialPrices()->GetItems(2));

    // Either kind of limit qualifies a reward, so the first passes by its total limit and the
    // third by its branch limit; the second has neither.
    auto rewards = std::make_shared<model::TPolicyPromotionMoneyArray>();
    rewards->Add()->PromotionMoneyTotalLimit = 5;
    rewards->Add();
    rewards->Add()->PromotionMoneyBranchLimit = 2;
    const auto money =
        GetLimitedMoneyPromotions(std::shared_ptr<const model::TPolicyPromotionMoneyArray>(rewards));
    ASSERT_EQ(money.size(), 2u);
    EXPECT_EQ(money[1].get(), rewards->GetItems(2));
    EXPECT_TRUE(GetLimitedMoneyPromotions(nullptr).empty());
}

TEST_F(PromotionListsTest, SpecialPriceTextNamesTheFirstRetailPriceOfTheBranch)
{
    auto detail = [](model::TPolicyPromotion &p, int item, double price) {
        auto *d = p.GetPolicyPromotionDetailArray()->Add();
        d->ItemNum = item;
        d->PolicyPromotionDetailSpecialPrice = price;
    };
    auto &wholesale = Promotion("W");
    // This promotion comes first and also lists item 20, so if its category were not skipped, the
    // price found would be 1.00.
    wholesale.PolicyPromotionCategory = "批发促销特价";
    detail(wholesale, 10, 1.0);
    detail(wholesale, 20, 1.0);
    auto &elsewhere = Promotion("E");
    // Applies to branch 3 alone. It stands before R, so branch 3 gets 2.00 while branch 5 passes
    // over it and gets 12.50 from R, which names no branches and applies to all.
    elsewhere.GetAppliedBranchArray()->Add()->AppliedBranchNum = 3;
    detail(elsewhere, 20, 2.0);
    auto &everywhere = Promotion("R");
    everywhere.PolicyPromotionDateFrom = core::EncodeDate(2026, 3, 1);
    everywhere.PolicyPromotionDateTo = core::EncodeDate(2026, 3, 31);
    detail(everywhere, 20, 12.5);

    EXPECT_EQ(FindPolicySpecialPriceText(20, 5), "促销特价[12.50]起始日期[2026-03-01-2026-03-31]");
    // E has no dates set, and a zero date prints as 1899-12-30.
    EXPECT_EQ(FindPolicySpecialPriceText(20, 3), "促销特价[2.00]起始日期[1899-12-30-1899-12-30]");
    EXPECT_EQ(FindPolicySpecialPriceText(10, 5), "") << "a wholesale special price only";
    EXPECT_EQ(FindPolicySpecialPriceText(30, 5), "");
}

TEST_F(PromotionListsTest, CustomerOnlyAnswerIsKeptUntilTheListIsReloaded)
{
    Promotion("A");
    Promotion("B").PolicyPromotionCustomerOnly = true;
    EXPECT_TRUE(HasCustomerOnlyPromotion());
    EXPECT_TRUE(HasCustomerOnlyPromotion());
    EXPECT_EQ(sources.SpecialPrices.Loads, 1);

    // Index 1 is B, the one customer-only promotion, and it is removed from the source only.
    sources.SpecialPrices.Promotions.Delete(1);
    EXPECT_TRUE(HasCustomerOnlyPromotion()) << "the cached list still holds it";
    host.RemoveCache(cachekey::PromotionSpecialPrices);
    EXPECT_FALSE(HasCustomerOnlyPromotion()) << "new promotions after a download are seen";
    EXPECT_EQ(sources.SpecialPrices.Loads, 2);
}

TEST_F(PromotionListsTest, PayDiscountIsDisabledOnlyWhileSuchAPromotionRuns)
{
    // 2026-03-05 is a Thursday; the clock stands at 10:30.
    struct Case
    {
        const char *name;
        // A plain function pointer is enough because the lambdas capture nothing.
        void (*change)(model::TPolicyPromotion &);
        bool disabled;
    };
    // Each row changes at most one thing about a running promotion. Exception days are matched as
    // two-digit text, so "01,05" blocks the 5th but "5" does not. In the hours case the window
    // opens at 11:00, half an hour after the clock.
    const Case cases[] = {
        {"running", [](model::TPolicyPromotion &) {}, true},
        {"flag off", [](model::TPolicyPromotion &p) { p.PolicyPromotionDisablePayDiscount = false; },
         false},
        {"Thursday off", [](model::TPolicyPromotion &p) { p.PolicyPromotionThursActived = false; },
         false},
        {"Friday off", [](model::TPolicyPromotion &p) { p.PolicyPromotionFridayActived = false; },
         true},
        {"exception day 05", [](model::TPolicyPromotion &p) { p.PolicyPromotionExceptionDay = "01,05"; },
         false},
        {"exception day 5", [](model::TPolicyPromotion &p) { p.PolicyPromotionExceptionDay = "5"; },
         true},
        {"after hours",
         [](model::TPolicyPromotion &p) { p.PolicyPromotionTimeFrom = core::EncodeTime(11, 0, 0, 0); },
         false},
        {"ended", [](model::TPolicyPromotion &p) { p.PolicyPromotionDateTo = core::EncodeDate(2026, 3, 4); },
         false},
        {"wholesale", [](model::TPolicyPromotion &p) { p.PolicyPromotionCategory = "采购促销特价"; },
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Without the reset, the list cached by the previous case would answer for this one;
        // clearing the source leaves P as the single promotion.
        host.ResetCache();
        sources.SpecialPrices.Promotions.Clear();
        c.change(RunningDisabler("P"));
        EXPECT_EQ(IsPayDiscountDisabledByPromotion(0), c.disabled);
    }
}

TEST_F(PromotionListsTest, RunningTestsReadTheSessionClock)
{
    EXPECT_TRUE(IsNotPolicyExceptionDay(""));
    EXPECT_FALSE(IsNotPolicyExceptionDay("05"));
    // The day is looked up as "05", and neither "5" nor "15" equals it.
    EXPECT_TRUE(IsNotPolicyExceptionDay("5,15"));
    EXPECT_FALSE(IsNotPolicyExceptionDay("31,05"));
    // A date passed in takes the place of the clock, so the 15th is tested although today is the
    // 5th.
    EXPECT_FALSE(IsNotPolicyExceptionDay("15", core::EncodeDate(2026, 3, 15)));

    // Index 0 is Monday, which puts Thursday at 3 and Sunday at 6.
    const std::array<bool, 7> thursdayOnly = {false, false, false, true, false, false, false};
    EXPECT_TRUE(IsPolicyWeekdayActive(thursdayOnly));
    now = core::EncodeDateTime(2026, 3, 8, 10, 30, 0, 0); // a Sunday
    EXPECT_FALSE(IsPolicyWeekdayActive(thursdayOnly));
    EXPECT_TRUE(IsPolicyWeekdayActive({false, false, false, false, false, false, true}));

    const auto from = core::EncodeDate(2026, 3, 1);
    const auto to = core::EncodeDate(2026, 3, 8);
    // The clock is now at 10:30 on the end date itself, and the range still holds, so the last day
    // counts in full although its value is midnight.
    EXPECT_TRUE(IsPolicyDateTimeValid(from, to, core::EncodeTime(10, 0, 0, 0),
                                      core::EncodeTime(11, 0, 0, 0)));
    EXPECT_FALSE(IsPolicyDateTimeValid(from, to, core::EncodeTime(11, 0, 0, 0),
                                       core::EncodeTime(12, 0, 0, 0)));
    EXPECT_TRUE(IsPolicyDateTimeValid(from, to, core::EncodeTime(0, 0, 0, 0),
                                      core::EncodeTime(23, 59, 59, 0)));
    // One day past the end date, even an all-day time window does not help.
    now = core::EncodeDateTime(2026, 3, 9, 10, 30, 0, 0);
    EXPECT_FALSE(IsPolicyDateTimeValid(from, to, core::EncodeTime(0, 0, 0, 0),
                                       core::EncodeTime(23, 59, 59, 0)));
}

TEST(PromotionSortOrdersTest, MarketActionsAndUnitsSortLargestFirst)
{
    // Gives each comparison its own values for money, card input, minimum amount and audit day in
    // January, in that order.
    auto action = [](double money, int cardInput, double amountMin, int auditDay) {
        auto a = std::make_unique<model::TMarketAction>();
        a->GetPosActionParam()->ActionMoney = money;
        a->GetPosActionParam()->CardInput = cardInput;
        a->AmountMin = amountMin;
        a->ActionAuditTime = core::EncodeDate(2026, 1, auditDay);
        return a;
    };
    const auto bigAction = action(100, 0, 0, 1);
    const auto &big = *bigAction;
    const auto smallAction = action(50, 1, 0, 1);
    const auto &small = *smallAction;
    // A negative result means that the first argument sorts before the second.
    EXPECT_LT(CompareActionMoneyDesc(big, small), 0);
    EXPECT_GT(CompareActionMoneyDesc(small, big), 0);
    // Card input, amount and audit day all differ here, yet equal money alone makes a tie.
    EXPECT_EQ(CompareActionMoneyDesc(big, *action(100, 1, 5, 9)), 0);
    // small has card input 1 and goes before big, although 50 is less than 100.
    EXPECT_GT(CompareCardInputThenMoneyDesc(big, small), 0) << "card input decides first";
    // With card input equal, money decides, and 60 goes before 50.
    EXPECT_LT(CompareCardInputThenMoneyDesc(*action(60, 1, 0, 1), small), 0);
    EXPECT_EQ(CompareCardInputThenMoneyDesc(small, *action(50, 1, 9, 9)), 0);
    // The amount is compared before the audit time: 5 beats 3 although its audit is older. With
    // equal amounts, as in the next check, the later audit goes first.
    EXPECT_LT(CompareCardInputAmountAuditDesc(*action(0, 1, 5, 1), *action(0, 1, 3, 9)), 0);
    EXPECT_LT(CompareCardInputAmountAuditDesc(*action(0, 1, 5, 9), *action(0, 1, 5, 1)), 0);
    EXPECT_LT(CompareActionMoneyDesc(big, model::TMarketAction()), 0)
        << "an action without parameters counts as zero";

    model::TMarketActionDetail low, high;
    low.MarketActionDetailGrade = 1;
    high.MarketActionDetailGrade = 3;
    EXPECT_LT(CompareActionDetailGradeDesc(high, low), 0);

    std::vector<TItemUnitRate> units = {{"个", 1}, {"箱", 12}, {"包", 6}};
    // The comparison returns a signed number while std::sort wants a strict "goes before", hence
    // the test below zero. Rates 1, 12 and 6 end up as 12, 6, 1.
    std::sort(units.begin(), units.end(),
              [](const auto &a, const auto &b) { return CompareUnitRateDesc(a, b) < 0; });
    EXPECT_EQ(units[0].UnitName, "箱");
    EXPECT_EQ(units[2].UnitName, "个");
}

} // namespace
} // namespace params
