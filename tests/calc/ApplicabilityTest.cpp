// Whether a promotion runs now, whether the order's member may have it, and whether it covers
// an item: the shared tests of all five policy families.
#include "PromotionFixture.h"
#include "calc/promotions/Applicability.h"

#include <gtest/gtest.h>

#include <functional>

namespace calc::testing {
namespace {

class ApplicabilityTest : public PromotionTest
{
protected:
    // now is Monday 2 March 2026, 10:30.
    TPolicyNow Now() const { return TPolicyNow::At(now); }

    model::TPolicyPromotionQuantity quantity;
    model::TPolicyPromotionMoney money;
    model::TPolicyDiscount discount;
    model::TPolicyTimeslot timeslot;
    model::TPolicyPromotion special;

    ApplicabilityTest()
    {
        const core::TDateTime from = core::EncodeDate(2026, 3, 1);
        const core::TDateTime to = core::EncodeDate(2026, 3, 31);
        const core::TDateTime t0 = core::EncodeTime(8, 0, 0, 0);
        const core::TDateTime t1 = core::EncodeTime(20, 0, 0, 0);
        special.PolicyPromotionDateFrom = from, special.PolicyPromotionDateTo = to;
        special.PolicyPromotionTimeFrom = t0, special.PolicyPromotionTimeTo = t1;
        special.PolicyPromotionMonActived = true;
        quantity.PromotionQuantityDateFrom = from, quantity.PromotionQuantityDateTo = to;
        quantity.PromotionQuantityTimeFrom = t0, quantity.PromotionQuantityTimeTo = t1;
        quantity.PromotionQuantityMonActived = true;
        money.PromotionMoneyDateFrom = from, money.PromotionMoneyDateTo = to;
        money.PromotionMoneyTimeFrom = t0, money.PromotionMoneyTimeTo = t1;
        money.PromotionMoneyMonActived = true;
        discount.PolicyDiscountDateFrom = from, discount.PolicyDiscountDateTo = to;
        discount.PolicyDiscountTimeFrom = t0, discount.PolicyDiscountTimeTo = t1;
        discount.PolicyDiscountMonActived = true;
        timeslot.PolicyTimeslotDateFrom = from, timeslot.PolicyTimeslotDateTo = to;
    }
};

TEST_F(ApplicabilityTest, OneRunningTestServesAllFiveFamilies)
{
    struct Family
    {
        const char *name;
        std::function<TPolicyTerms()> terms;
        std::function<void(const std::string &)> exceptionDays;
        std::function<void(bool)> monday;
    };
    const Family families[] = {
        {"special price", [&] { return TermsOf(special); },
         [&](const std::string &d) { special.PolicyPromotionExceptionDay = d; },
         [&](bool on) { special.PolicyPromotionMonActived = on; }},
        {"over-quantity", [&] { return TermsOf(quantity); },
         [&](const std::string &d) { quantity.PromotionQuantityExceptionDay = d; },
         [&](bool on) { quantity.PromotionQuantityMonActived = on; }},
        {"money reward", [&] { return TermsOf(money); },
         [&](const std::string &d) { money.PromotionMoneyExceptionDay = d; },
         [&](bool on) { money.PromotionMoneyMonActived = on; }},
        {"discount", [&] { return TermsOf(discount); },
         [&](const std::string &d) { discount.PolicyDiscountExceptionDay = d; },
         [&](bool on) { discount.PolicyDiscountMonActived = on; }},
        {"time slot", [&] { return TermsOf(timeslot); },
         [&](const std::string &d) { timeslot.PolicyTimesExceptionDay = d; },
         [&](bool on) { timeslot.PolicyTimeslotWeekActived = on ? "1111100" : "0111111"; }},
    };
    for (const Family &f : families) {
        SCOPED_TRACE(f.name);
        EXPECT_TRUE(IsPolicyRunning(f.terms(), Now()));
        f.exceptionDays("2");
        EXPECT_TRUE(IsPolicyRunning(f.terms(), Now())) << "\"2\" is not the 2nd";
        f.exceptionDays("15,02");
        EXPECT_FALSE(IsPolicyRunning(f.terms(), Now())) << "\"02\" is";
        EXPECT_TRUE(IsPolicyRunningAnyDay(f.terms(), Now()));
        f.exceptionDays("");
        f.monday(false);
        EXPECT_FALSE(IsPolicyRunning(f.terms(), Now())) << "not on Mondays";
        f.monday(true);
        EXPECT_FALSE(IsPolicyRunning(f.terms(), TPolicyNow::At(core::EncodeDateTime(2026, 4, 6, 10, 30, 0, 0))))
            << "a Monday after the dates";
    }
    // The daily window of the four families with one; time slots keep theirs per detail.
    EXPECT_FALSE(IsPolicyRunning(TermsOf(special), TPolicyNow::At(core::EncodeDateTime(2026, 3, 2, 21, 0, 0, 0))));
    EXPECT_FALSE(IsPolicyRunning(TermsOf(quantity), TPolicyNow::At(core::EncodeDateTime(2026, 3, 2, 7, 0, 0, 0))));
    EXPECT_TRUE(IsPolicyRunning(TermsOf(timeslot), TPolicyNow::At(core::EncodeDateTime(2026, 3, 2, 21, 0, 0, 0))));
}

TEST_F(ApplicabilityTest, TimeSlotWeekdayText)
{
    const struct
    {
        const char *text;
        int day; // of March 2026: the 2nd is a Monday
        bool runs;
    } cases[] = {
        {"", 2, true},         {"", 8, true},          {"1111100", 2, true},  {"1111100", 6, true},
        {"1111100", 7, false}, {"1111100", 8, false},  {"0000001", 8, true},  {"11", 4, false},
    };
    for (const auto &c : cases) {
        timeslot.PolicyTimeslotWeekActived = c.text;
        EXPECT_EQ(IsPolicyRunning(TermsOf(timeslot), TPolicyNow::At(core::EncodeDateTime(2026, 3, c.day, 9, 0, 0, 0))),
                  c.runs)
            << "'" << c.text << "' on the " << c.day;
    }
}

TEST_F(ApplicabilityTest, MemberMatrixFirstMatchingRowAndNoMemberNeverPasses)
{
    quantity.PromotionQuantityCardOnly = true;
    quantity.PromotionQuantityLevelIds = "3,5";
    AddCardType(quantity.GetCardTypeArray(), 2);
    const TPolicyTerms terms = TermsOf(quantity);
    auto member = [](int card, std::int64_t level, bool present) {
        TOrderMember m;
        m.CardType = card;
        m.CustomerLevel = level;
        if (present)
            m.CustomerId = "C1";
        return m;
    };
    const struct
    {
        const char *type;
        bool cardPay;
        TOrderMember m;
        bool passes;
        bool conditionMet;
    } cases[] = {
        {"", true, member(2, 3, true), true, true},
        {"", true, member(2, 4, true), false, false},
        {"", true, member(7, 5, true), false, false},
        {"", true, member(2, 3, false), false, true},
        {"身份等级", false, member(0, 5, true), true, true},
        {"身份等级", false, member(2, 0, true), false, false},
        {"身份等级", false, member(2, 4, true), false, false},
        {"身份等级", false, member(0, 3, false), false, true},
        {"储值卡类型", false, member(2, 0, true), true, true},
        {"储值卡类型", false, member(0, 3, true), false, false},
        {"储值卡类型", false, member(9, 3, true), false, false},
        {"储值卡类型", false, member(2, 0, false), false, true},
        {"会员价", false, member(0, 0, true), true, false},
        {"会员价", false, member(0, 0, false), false, false},
        {"会员价", true, member(0, 0, false), false, false},
    };
    for (const auto &c : cases) {
        PutCardParameter(c.type, c.cardPay);
        EXPECT_EQ(PassesMemberMatrix(terms, c.m), c.passes)
            << c.type << " pay " << c.cardPay << " card " << c.m.CardType << " level " << c.m.CustomerLevel
            << " member " << c.m.Present();
        EXPECT_EQ(IsMemberConditionMet(c.m.CardType, "3,5", quantity.PeekCardTypeArray(), c.m.CustomerLevel),
                  c.conditionMet)
            << c.type << " pay " << c.cardPay << " card " << c.m.CardType << " level " << c.m.CustomerLevel;
    }
    quantity.PromotionQuantityCardOnly = false;
    EXPECT_TRUE(PassesMemberMatrix(TermsOf(quantity), TOrderMember{})) << "open to everybody";
}

TEST_F(ApplicabilityTest, ExceptionItemsAndTemplates)
{
    model::TObjectMapArray except;
    model::TObjectMap *entry = except.Add();
    entry->Key = "100";
    entry->Value = "0";
    model::TItemPolicyTemplate &single = Template("T1", "EXCEPT_ITEM");
    TemplateItem(single, 200, 2);
    model::TItemPolicyTemplate &other = Template("T2", "ONLY_ITEM");
    TemplateItem(other, 300);
    model::TItemPolicyTemplate &listed = Template("T3", "EXCEPT_ITEM");
    TemplateItem(listed, 300);
    const struct
    {
        const char *templates;
        int item;
        std::int64_t grade;
        bool in;
    } cases[] = {
        {"", 100, 3, false},     // an entry of grade "0" names grade 0 only
        {"", 100, 0, true},      // grade 0 is excluded by any entry of its item
        {"", 101, 0, false},
        {"T1", 200, 2, true},    {"T1", 200, 3, false}, {"T1", 200, 0, true},
        {"T2", 300, 0, false},   // another type is ignored
        {"T2,T3", 300, 0, true}, {"T2,T9,T1", 200, 2, true}, {"T2", 200, 2, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(IsItemInPolicyItems(&except, c.templates, c.item, c.grade), c.in)
            << c.templates << " item " << c.item << " grade " << c.grade;
    EXPECT_EQ(log.Count("INFO", "C:T3; I300"), 1) << "a list match of grade 0 is logged";
    EXPECT_FALSE(IsItemInPolicyItems(nullptr, "", 100, 0));
}

TEST_F(ApplicabilityTest, MoneyRewardScopeAndDiscountExclusionByCategory)
{
    PricedItem(10, 5, "01");
    PricedItem(11, 5, "01");
    PricedItem(12, 5, "02");
    TemplateItem(Template("X", "EXCEPT_ITEM"), 11);

    money.PromotionMoneyAssignedType = "指定类别";
    money.PromotionMoneyAssignedCategory = "01,03";
    money.PosItemPolicyTemplateNos = "X";
    EXPECT_TRUE(IsItemInMoneyRewardScope(money, 10, 0));
    EXPECT_FALSE(IsItemInMoneyRewardScope(money, 11, 0)) << "in an EXCEPT_ITEM template";
    EXPECT_FALSE(IsItemInMoneyRewardScope(money, 12, 0)) << "another category";
    EXPECT_FALSE(IsItemInMoneyRewardScope(money, 99, 0)) << "not in the item cache";
    money.GetPosItemArray()->Add()->ItemNum = 10;
    EXPECT_FALSE(IsItemInMoneyRewardScope(money, 10, 0)) << "the item list then lists exclusions";
    money.PromotionMoneyAssignedType = "指定商品";
    EXPECT_TRUE(IsItemInMoneyRewardScope(money, 10, 4));
    EXPECT_FALSE(IsItemInMoneyRewardScope(money, 12, 0));
    money.PromotionMoneyAssignedType = "全场";
    EXPECT_FALSE(IsItemInMoneyRewardScope(money, 10, 0));
    EXPECT_FALSE(IsItemInMoneyRewardScope(money, 11, 0));
    EXPECT_TRUE(IsItemInMoneyRewardScope(money, 12, 0));

    discount.PolicyDiscountAssignedType = "指定类别";
    discount.PolicyDiscountAssignedCategory = "01";
    model::TPolicyDiscountDetail *d = discount.GetPolicyDiscountDetailArray()->Add();
    d->ItemNum = 10;
    EXPECT_TRUE(IsExcludedFromDiscount(discount, 10, 0)) << "its details name excluded items";
    EXPECT_FALSE(IsExcludedFromDiscount(discount, 11, 0));
    EXPECT_TRUE(IsExcludedFromDiscount(discount, 12, 0)) << "another category";
    d->PolicyDiscountDetailCancel = true;
    EXPECT_FALSE(IsExcludedFromDiscount(discount, 10, 0)) << "a cancelled detail excludes nothing";
    discount.PolicyDiscountAssignedType = "指定商品";
    EXPECT_TRUE(IsExcludedFromDiscount(discount, 10, 0));
    d->PolicyDiscountDetailCancel = false;
    EXPECT_FALSE(IsExcludedFromDiscount(discount, 10, 0));
}

TEST_F(ApplicabilityTest, LinePromotionAndTheDiscountRule)
{
    model::TPosOrder order;
    model::TPosOrderDetail &line = Line(order, 5, 1);
    EXPECT_FALSE(HasLinePromotion(line));
    const std::vector<std::function<void(bool)>> marks = {
        [&](bool on) { line.OrderDetailPolicyPromotionFlag = on; },
        [&](bool on) { line.OrderDetailPolicyPromotionQuantityFlag = on; },
        [&](bool on) { line.OrderDetailPolicyPromotionMoneyFlag = on; },
        [&](bool on) { line.OrderDetailPolicyPresentFlag = on; },
        [&](bool on) { line.OrderDetailPolicyDiscountFlag = on; },
        [&](bool on) { line.OrderDetailPolicyFid = on ? "P1" : ""; },
        [&](bool on) { line.OrderDetailPolicyFlag = on ? 6 : 0; },
        [&](bool on) { line.OrderDetailPolicyFlag = on ? 7 : 0; },
    };
    for (std::size_t i = 0; i < marks.size(); ++i) {
        marks[i](true);
        EXPECT_TRUE(HasLinePromotion(line)) << i;
        marks[i](false);
    }

    model::TPosItem &item = PricedItem(20, 5);
    item.ItemDiscounted = false;
    const struct
    {
        int rule;
        bool allowed;
        bool closed;
        bool open;
    } cases[] = {{1, false, true, false}, {1, true, false, true}, {0, false, false, true},
                 {-1, false, false, true}, {2, false, false, false}};
    for (const auto &c : cases) {
        Sale().CloseAllowPosDiscountRule = c.rule;
        item.ItemDiscounted = c.allowed;
        EXPECT_EQ(IsDiscountClosedForItem(item, 0), c.closed) << c.rule << c.allowed;
        EXPECT_EQ(IsDiscountOpenForItem(item, 0), c.open) << c.rule << c.allowed;
    }
}

TEST_F(ApplicabilityTest, AHeldMomentAnswersUntilItsHoldEnds)
{
    const core::TDateTime first = now;
    {
        const TPolicyNowHold hold;
        now = core::EncodeDateTime(2026, 3, 3, 9, 0, 0, 0);
        EXPECT_EQ(TPolicyNow::Take().Now, first);
        {
            const TPolicyNowHold inner;
            now = core::EncodeDateTime(2026, 3, 4, 9, 0, 0, 0);
            EXPECT_EQ(TPolicyNow::Take().Now, first); // a hold inside another keeps its moment
        }
        EXPECT_EQ(TPolicyNow::Take().Now, first);
    }
    EXPECT_EQ(TPolicyNow::Take().Now, core::EncodeDateTime(2026, 3, 4, 9, 0, 0, 0));
    EXPECT_EQ(TPolicyNow::Take().IsoWeekday, 3);
}

} // namespace
} // namespace calc::testing
