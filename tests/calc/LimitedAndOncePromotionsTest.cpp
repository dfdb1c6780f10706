// Limited-quantity promotions with the sold counts of the business server, and once-per-member
// promotions with the keys in the retail POS server's cache.
#include "PromotionFixture.h"
#include "calc/promotions/LimitedPromotions.h"
#include "calc/promotions/MemberOncePromotions.h"
#include "calc/promotions/SpecialPrices.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace calc::testing {
namespace {

class LimitedPromotionsTest : public PromotionTest
{
protected:
    TLimitedPromotions &Limited() { return calcSession.Limited(); }
    void Limit(const std::string &no, int limit)
    {
        model::TPolicyPromotion &p = SpecialPrice(no);
        p.PolicyPromotionTotalLimit = limit;
        Detail(p, 1, 5);
        PutSpecials();
    }
};

TEST_F(LimitedPromotionsTest, NoticesOfUsesLeftAndSoldOutOncePerRun)
{
    Limit("P2024000123", 10);
    Limit("P2024000777", 3);
    const struct
    {
        int sold;
        const char *notice;
    } cases[] = {
        {5, "限量促销[123]剩余单量[5]！"},
        {9, "限量促销[123]剩余单量[1]！"},
        {7, ""},
        {10, "限量促销[123]已售完！"},
        {10, ""}, // announced once per run
    };
    for (const auto &c : cases) {
        sold->Sold = {{"P2024000123", c.sold}, {"P2024000777", 0}};
        Limited().LoadLimitedPromotions();
        EXPECT_EQ(Limited().GetLimitedPromotionNotice(), c.notice) << c.sold;
    }
    sold->Sold = {{"P2024000123", 10}, {"P2024000777", 1}};
    Limited().LoadLimitedPromotions();
    EXPECT_EQ(Limited().GetLimitedPromotionNotice(), "限量促销[777]剩余单量[2]！") << "the whole part of 1.5 is 1";
}

TEST_F(LimitedPromotionsTest, LimitChecksWithTheirLogLines)
{
    Limit("P1", 10);
    auto money = std::make_unique<model::TPolicyPromotionMoneyArray>();
    model::TPolicyPromotionMoney *reward = money->Add();
    reward->PromotionMoneyNo = "M1";
    reward->PromotionMoneyBranchLimit = 4;
    PutList(params::cachekey::MoneyPromotions, std::move(money));
    sold->Sold = {{"P1", 10}, {"M1", 9}};
    Limited().LoadLimitedPromotions();
    ASSERT_EQ(sold->Calls, 1);
    const services::TPolicyAction *entry = Limited().FindLimitedPromotion("M1", kLimitedMoneyReward);
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(entry->BranchLimit);
    EXPECT_EQ(Limited().FindLimitedPromotion("M1", kLimitedSpecialPrice), nullptr) << "kinds apart";

    EXPECT_TRUE(Limited().IsPromotionLimitReached("P1", kLimitedSpecialPrice, 10));
    EXPECT_EQ(log.Count("INFO", "促销活动[P1],超出促销限量[10]已售[10]"), 1);
    EXPECT_FALSE(Limited().IsPromotionLimitReached("M1", kLimitedMoneyReward, 10));
    EXPECT_EQ(log.Count("INFO", "促销活动[M1],应用促销限量[10]已售[9]"), 1);
    EXPECT_TRUE(Limited().IsPromotionLimitReached("P9", kLimitedSpecialPrice, 10)) << "an unknown entry";
    EXPECT_EQ(log.Count("INFO", "程序不到促销活动，无法应用促销限量！"), 1);
    state.Online = false;
    EXPECT_FALSE(Limited().IsPromotionLimitReached("M1", kLimitedMoneyReward, 10)) << "offline is only logged";
    EXPECT_EQ(log.Count("INFO", "网络异常，无法应用促销限量！"), 1);
}

TEST_F(LimitedPromotionsTest, NoServerCallWithoutLimitsAndNoLimitedPriceAfterAFailure)
{
    PricedItem(1, 10);
    Limited().LoadLimitedPromotions();
    EXPECT_EQ(sold->Calls, 0) << "nothing limited, nothing asked";
    EXPECT_FALSE(Limited().HasList());

    Limit("P1", 10);
    sold->Sold = {{"P1", 2}};
    Limited().LoadLimitedPromotions();
    std::string no;
    EXPECT_DOUBLE_EQ(GetItemSpecialPrice(Cached(1), 0, 0, "", "", 0, no), 5);

    specials.Clear();
    PutSpecials();
    Limited().LoadLimitedPromotions();
    EXPECT_EQ(sold->Calls, 1);
    EXPECT_NE(Limited().FindLimitedPromotion("P1", kLimitedSpecialPrice), nullptr) << "the list is kept";

    Limit("P1", 10);
    sold->Fail = true;
    Limited().LoadLimitedPromotions();
    EXPECT_FALSE(Limited().HasList());
    EXPECT_DOUBLE_EQ(GetItemSpecialPrice(Cached(1), 0, 0, "", "", 0, no), 10) << "no limited price after a failure";
    EXPECT_EQ(no, "");
}

class MemberOnceTest : public PromotionTest
{
protected:
    TMemberOncePromotions &Once() { return calcSession.MemberOnce(); }
    model::TPosOrderDetail &PromotedLine(model::TPosOrder &order, const std::string &no, double amount = 1)
    {
        model::TPosOrderDetail &line = Line(order, 5, amount);
        line.ItemNum = 1;
        line.OrderDetailPolicyFid = no;
        line.OrderDetailPolicyPromotionFlag = true;
        return line;
    }
    model::TPolicyPromotion &OncePrice(const std::string &no, const std::string &repeat = "")
    {
        model::TPolicyPromotion &p = SpecialPrice(no);
        p.PolicyPromotionCardOnly = true;
        p.PolicyPromotionCardOnce = true;
        p.PolicyPromotionRepeatType = repeat;
        Detail(p, 1, 5);
        return p;
    }
};

TEST_F(MemberOnceTest, AnswersAreRememberedAndNoMemberMeansUsed)
{
    cache->Values["KIVPOS-PolicyPromotion-P1-C1"] = {"YES", 60};
    EXPECT_TRUE(Once().IsMemberOncePromotionUsed("PolicyPromotion", "P1", "", "C1"));
    EXPECT_TRUE(Once().IsMemberOncePromotionUsed("PolicyPromotion", "P1", "77", "C1"));
    EXPECT_EQ(cache->Gets, 1) << "a used key is never asked again";
    EXPECT_EQ(log.Count("INFO", "KIVPOS-PolicyPromotion-P1-C1 缓存促销MemCache命中"), 1);

    EXPECT_FALSE(Once().IsMemberOncePromotionUsed("PolicyPromotion", "P1", "77", ""));
    cache->Values["KIVPOS-PolicyPromotion-P1-77"] = {"YES", 60};
    EXPECT_FALSE(Once().IsMemberOncePromotionUsed("PolicyPromotion", "P1", "77", ""));
    EXPECT_EQ(cache->Gets, 2) << "a key answered otherwise is kept until a paid order";
    Once().SaveMemberOncePromotionKeys(model::TPosOrder());
    EXPECT_TRUE(Once().IsMemberOncePromotionUsed("PolicyPromotion", "P1", "77", ""));
    EXPECT_EQ(cache->Gets, 3);

    EXPECT_TRUE(Once().IsMemberOncePromotionUsed("PolicyPromotion", "P1", "", ""))
        << "a member who cannot be told apart has used it";
    EXPECT_EQ(cache->Gets, 3) << "and the cache is not read for an empty key";

    OncePrice("P2");
    PutSpecials();
    model::TPosOrder walkIn;
    PromotedLine(walkIn, "P2");
    Once().SaveMemberOncePromotionKeys(walkIn);
    EXPECT_TRUE(cache->SetKeys.empty()) << "nothing saved without a member";
}

TEST_F(MemberOnceTest, LifetimesByRepetition)
{
    now = core::EncodeDateTime(2026, 3, 2, 20, 0, 0, 0);
    model::TPolicyPromotion &daily = OncePrice("D", "每日");
    const int dailyLife = UsedKeyLifetime(TermsOf(daily), now);
    EXPECT_TRUE(dailyLife == 14399 || dailyLife == 14400) << dailyLife;
    EXPECT_EQ(log.Count("INFO", "20260302200000--20260302235959 Integer:"), 1);

    model::TPolicyPromotion &monthly = OncePrice("M", "每月");
    monthly.PolicyPromotionDateTo = core::EncodeDate(2026, 5, 31);
    // 90 days to the date to are two whole months: the key lives to the end of 31 July.
    EXPECT_EQ(UsedKeyLifetime(TermsOf(monthly), now), 151 * 86400 + 14399);
    EXPECT_EQ(log.Count("INFO", "month-20260302200000--20260731235959 Integer:13060799"), 1);

    model::TPolicyPromotion &plain = OncePrice("X");
    EXPECT_EQ(UsedKeyLifetime(TermsOf(plain), now), 29 * 86400 + 14399) << "to the end of the date to";

    model::TPolicyTimeslot slot;
    slot.PolicyTimeslotDateTo = core::EncodeDateTime(2026, 3, 2, 21, 0, 0, 0);
    EXPECT_EQ(UsedKeyLifetime(TermsOf(slot), now), 3600) << "a time slot's own end";

    PutSpecials();
    model::TPosOrder order;
    order.CustomerId = "C1";
    PromotedLine(order, "D");
    Once().SaveMemberOncePromotionKeys(order);
    ASSERT_EQ(cache->Values.count("KIVPOS-PolicyPromotion-D-C1"), 1u);
    EXPECT_EQ(cache->Values["KIVPOS-PolicyPromotion-D-C1"].Value, "YES");
    EXPECT_EQ(cache->Values["KIVPOS-PolicyPromotion-D-C1"].Lifetime, dailyLife);
    EXPECT_TRUE(Once().IsKnownUsed("KIVPOS-PolicyPromotion-D-C1"));
}

TEST_F(MemberOnceTest, KeyChoiceCardKeyAndRefunds)
{
    model::TPolicyPromotion &withCards = OncePrice("PC");
    AddCardType(withCards.GetCardTypeArray(), 3);
    OncePrice("PN");
    PutSpecials();
    auto slots = std::make_unique<model::TPolicyTimeslotArray>();
    model::TPolicyTimeslot *slot = slots->Add();
    slot->PolicyTimeslotNo = "TS";
    slot->PolicyTimeslotCardOnly = slot->PolicyTimeslotCardOnce = true;
    slot->PolicyTimeslotDateTo = core::EncodeDate(2026, 3, 3);
    PutList(params::cachekey::TimeslotPromotions, std::move(slots));

    model::TPosOrder cardOnly;
    cardOnly.OrderCardUserNum = 77;
    PromotedLine(cardOnly, "PC");
    PromotedLine(cardOnly, "PC");
    PromotedLine(cardOnly, "PN");
    Once().SaveMemberOncePromotionKeys(cardOnly);
    EXPECT_EQ(cache->SetKeys, std::vector<std::string>{"KIVPOS-PolicyPromotion-PC-77"})
        << "the card key for a policy with card types, once; no key without a customer id";

    model::TPosOrder order;
    order.CustomerId = "C1";
    order.OrderCardUserNum = 77;
    PromotedLine(order, "PN");
    model::TPosOrderDetail &slotLine = Line(order, 5, 1);
    slotLine.OrderDetailPolicyFid = "TS";
    slotLine.OrderDetailPolicyFlag = 7;
    cache->SetKeys.clear();
    Once().SaveMemberOncePromotionKeys(order);
    EXPECT_EQ(cache->SetKeys,
              (std::vector<std::string>{"KIVPOS-PolicyPromotion-PN-C1", "KIVPOS-PolicyTimeslot-TS-C1"}));

    Once().DeleteMemberOncePromotionKeys(order);
    EXPECT_EQ(cache->DeletedKeys, std::vector<std::string>{"KIVPOS-PolicyPromotion-PN-C1"})
        << "a refund leaves the time-slot key";
    EXPECT_TRUE(Once().IsKnownNotUsed("KIVPOS-PolicyPromotion-PN-C1"));
    EXPECT_FALSE(Once().IsKnownUsed("KIVPOS-PolicyPromotion-PN-C1"));
    EXPECT_EQ(cache->Values.count("KIVPOS-PolicyTimeslot-TS-C1"), 1u);
}

TEST_F(MemberOnceTest, MemberItemLimitsAreMergedAndUploaded)
{
    model::TPolicyPromotion &p = SpecialPrice("IL");
    p.PolicyPromotionCardOnly = true;
    p.PolicyPromotionCustomerItemLimit = 3;
    Detail(p, 1, 5);
    PutSpecials();
    const std::string key = MemberItemLimitKey("IL", "C1");
    EXPECT_EQ(key, "KIVPOS-PolicyPromotion-IL-C1-ItemLimit");
    calcSession.SharedValues.Set(key, R"({"list":[{"itemNum":1,"itemGradeNum":0,"amount":2.0}]})");

    model::TPosOrder order;
    order.CustomerId = "C1";
    PromotedLine(order, "IL", 2);
    Once().SaveMemberOncePromotionKeys(order);
    ASSERT_EQ(cache->Values.count(key), 1u);
    EXPECT_DOUBLE_EQ(GetPolicyItemAmount(cache->Values[key].Value, 1, 0), 3) << "capped at the limit";
    EXPECT_EQ(calcSession.SharedValues.Get(key), "") << "the shared values are emptied";

    const std::string text = R"({"list":[{"itemNum":1,"itemGradeNum":0,"amount":1}]})";
    model::TPosOrder refund;
    model::TPosOrderDetail &back = PromotedLine(refund, "IL", 4);
    back.SetOrderDetailState(model::MakeState(linestate::kReturn, ""));
    EXPECT_DOUBLE_EQ(GetPolicyItemAmount(MergePolicyItemAmounts("IL", text, refund, 3), 1, 0), 0) << "never below 0";
    EXPECT_DOUBLE_EQ(GetPolicyItemAmount(MergePolicyItemAmounts("IL", text, order, 9), 1, 0), 3);
    EXPECT_DOUBLE_EQ(GetPolicyItemAmount(MergePolicyItemAmounts("IL", R"({"list":[]})", order, 9), 1, 0), 2)
        << "a missing entry is added";
    EXPECT_EQ(MergePolicyItemAmounts("IL", "not json", order, 9), "");
    EXPECT_DOUBLE_EQ(GetPolicyItemAmount("", 1, 0), 0);
    EXPECT_DOUBLE_EQ(GetPolicyItemAmount(text, 2, 0), 0);

    // The cache's text comes from the centre: a number beyond its range is no entry, never converted.
    const std::string hostile = R"({"list":[{"itemNum":1e300,"itemGradeNum":0,"amount":5},)"
                                R"({"itemNum":1,"itemGradeNum":-1e300,"amount":6},{"itemNum":1,"itemGradeNum":0,"amount":1}]})";
    EXPECT_DOUBLE_EQ(GetPolicyItemAmount(hostile, 1, 0), 1);
    EXPECT_DOUBLE_EQ(GetPolicyItemAmount(hostile, std::numeric_limits<int>::min(), 0), 0);
    EXPECT_DOUBLE_EQ(GetPolicyItemAmount(hostile, 1, std::numeric_limits<std::int64_t>::min()), 0);
    const std::string merged = MergePolicyItemAmounts("IL", hostile, order, 9);
    EXPECT_DOUBLE_EQ(GetPolicyItemAmount(merged, 1, 0), 3);
    EXPECT_EQ(merged.find("-9223372036854775808"), std::string::npos) << merged;
}

} // namespace
} // namespace calc::testing
