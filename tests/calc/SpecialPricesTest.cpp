// The special price of an item for a member, the look-ups on the special-price and
// over-quantity lists, and the index against the plain walk of the cached list.
#include "BenchPromotionLists.h"
#include "PromotionFixture.h"
#include "calc/promotions/SpecialPrices.h"
#include "core/Format.h"
#include "params/retail/ListGetters.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>

namespace calc::testing {
namespace {

// Checks which special price an item gets for a given buyer, and that the indexes give the same
// answers as walking the cached lists. A test adds items and policies to the fixture's lists, puts
// copies into the cache and asks by item, grade and member; the answer is a price together with
// the number of the policy that gave it. The member cases also depend on the sold counts and on
// the remote cache, which the session keeps between calls. The comparison tests ask each question
// both ways over random and benchmark lists and count how often an index was built. A change to a
// policy counts only after the list has been put again.
class SpecialPricesTest : public PromotionTest
{
protected:
    // The parameters stand in a different order from those of GetItemSpecialPrice, with the ones
    // the tests vary most in front. The defaults ask for a buyer who is no member, and the policy
    // number comes back through no.
    double Price(int itemNum, std::string &no, const std::string &customer = "", int cardUser = 0,
                 int cardType = 0, const std::string &level = "", std::int64_t grade = 0)
    {
        return GetItemSpecialPrice(Cached(itemNum), cardType, grade, customer, level, cardUser, no);
    }
};

TEST_F(SpecialPricesTest, FirstRunningPolicyWinsAndMembersGetOnlyMembersOnlyPrices)
{
    PricedItem(1, 10);
    Detail(SpecialPrice("P1"), 1, 9.0);
    Detail(SpecialPrice("P2"), 1, 8.0);
    model::TPolicyPromotion &members = SpecialPrice("P3");
    members.PolicyPromotionCardOnly = true;
    Detail(members, 1, 7.0);
    PutSpecials();

    std::string no;
    // Both P1 and P2 fit a buyer without a card; the place in the list decides, not the lower
    // price.
    EXPECT_DOUBLE_EQ(Price(1, no), 9.0) << "the first of the list, though the second is lower";
    EXPECT_EQ(no, "P1");
    EXPECT_DOUBLE_EQ(Price(1, no, "C1"), 7.0) << "a member gets the members-only price only";
    EXPECT_EQ(no, "P3");

    // The fixed day is 2 March 2026, so a policy that ends on 1 March is over. Index 2 is P3, the
    // third one added, and the list must be put again because the cache holds a copy.
    specials[2]->PolicyPromotionDateTo = core::EncodeDate(2026, 3, 1);
    PutSpecials();
    EXPECT_DOUBLE_EQ(Price(1, no, "C1"), 10.0) << "no open price for a member: the regular price";
    // The number of the earlier call is cleared as well, so an order line cannot be credited to a
    // policy that did not price it.
    EXPECT_EQ(no, "");
    // Card user 55 comes without a customer id and is still refused the open prices of P1 and P2.
    EXPECT_DOUBLE_EQ(Price(1, no, "", 55), 10.0) << "a card user is a member too";
}

TEST_F(SpecialPricesTest, WholeStoreAndCategoryPricesAndTheirExclusions)
{
    model::TPosItem &item = PricedItem(1, 10, "01");
    // Needed for the rate of 0 below. It is set after item 1 was put, and adding item 2 puts the
    // catalogue again.
    item.ItemMinPrice = 6;
    PricedItem(2, 10, "02");
    model::TPolicyPromotion &all = SpecialPrice("ALL");
    all.PolicyPromotionAll = true;
    // A rate of 0 is not multiplied out, which would sell the item for nothing; the item's minimum
    // price of 6 is taken instead.
    all.PolicyPromotionDiscount = 0;
    // The key is the item number as text. Item 2 is taken out of the whole-store policy and so
    // falls through to the next one in the list.
    model::TObjectMap *except = all.GetExceptItemNums()->Add();
    except->Key = "2";
    except->Value = "0";
    model::TPolicyPromotion &category = SpecialPrice("CAT");
    // Several categories are separated by commas. Item 2 is in 02, so it costs 10 x 0.8 = 8.
    category.PolicyPromotionItemCategory = "02,05";
    category.PolicyPromotionDiscount = 0.8;
    PutSpecials();

    std::string no;
    EXPECT_DOUBLE_EQ(Price(1, no), 6.0) << "a rate of 0 gives the minimum price";
    EXPECT_EQ(no, "ALL");
    EXPECT_DOUBLE_EQ(Price(2, no), 8.0) << "excepted from the whole store, priced by its category";
    EXPECT_EQ(no, "CAT");

    // ALL would still match item 1, so this shows that the item's own flag comes before any
    // policy.
    items[0]->ItemDiscounted = false;
    PutCatalogue();
    EXPECT_DOUBLE_EQ(Price(1, no), 10.0) << "an item that takes no discount";
}

TEST_F(SpecialPricesTest, MemberStepsLimitsAndOncePerMember)
{
    PricedItem(1, 10);
    // The one policy here that is not for members only, so the calls without a customer test its
    // limit and nothing else.
    model::TPolicyPromotion &limited = SpecialPrice("P2024000123");
    limited.PolicyPromotionTotalLimit = 10;
    Detail(limited, 1, 5);
    model::TPolicyPromotion &itemLimit = SpecialPrice("IL");
    // Stands ahead of ONCE in the list; if this look-up applied it, customer C1 would pay 6 and
    // not 7.
    itemLimit.PolicyPromotionCardOnly = true;
    itemLimit.PolicyPromotionCustomerItemLimit = 2;
    Detail(itemLimit, 1, 6);
    model::TPolicyPromotion &once = SpecialPrice("ONCE");
    once.PolicyPromotionCardOnly = true;
    once.PolicyPromotionCardOnce = true;
    once.PolicyPromotionLevelIds = "3";
    Detail(once, 1, 7);
    model::TPolicyPromotion &byLevel = SpecialPrice("LV");
    byLevel.PolicyPromotionCardOnly = true;
    byLevel.PolicyPromotionLevelIds = "4";
    Detail(byLevel, 1, 8);
    PutSpecials();
    PutCardParameter("身份等级");

    std::string no;
    EXPECT_DOUBLE_EQ(Price(1, no), 10.0) << "no sold counts loaded: the limit counts as reached";
    // A new figure in the table has no effect until LoadLimitedPromotions fetches it. With a limit
    // of 10, 9 sold leaves the price open and 10 closes it.
    sold->Sold["P2024000123"] = 9;
    calcSession.Limited().LoadLimitedPromotions();
    EXPECT_DOUBLE_EQ(Price(1, no), 5.0);
    sold->Sold["P2024000123"] = 10;
    calcSession.Limited().LoadLimitedPromotions();
    EXPECT_DOUBLE_EQ(Price(1, no), 10.0);

    // The first question for C1 finds no key in the remote cache, which means the promotion is
    // unused, and the session remembers that answer.
    EXPECT_DOUBLE_EQ(Price(1, no, "C1", 0, 0, "3"), 7.0) << "the item-limit policy is priced at entry";
    EXPECT_EQ(cache->Gets, 1) << "asked once";
    // The key is made of the policy number and the customer id, so marking it for C1 leaves C2 at
    // 7.00. C1 still pays 7.00 too, because the answer remembered earlier is used and the remote
    // cache is not asked again.
    cache->Values["KIVPOS-PolicyPromotion-ONCE-C1"] = {"YES", 100};
    EXPECT_DOUBLE_EQ(Price(1, no, "C2", 0, 0, "3"), 7.0);
    EXPECT_DOUBLE_EQ(Price(1, no, "C1", 0, 0, "3"), 7.0) << "a 'no' is kept until a paid order";
    // Saving drops the remembered answers even though the order is empty, so the next question
    // reads YES from the remote cache.
    calcSession.MemberOnce().SaveMemberOncePromotionKeys(model::TPosOrder());
    EXPECT_DOUBLE_EQ(Price(1, no, "C1", 0, 0, "3"), 10.0) << "used: level 3 has no other";
    EXPECT_EQ(no, "");
    // The same customer with level 4 passes by ONCE, which is for level 3, and gets LV at 8.00.
    EXPECT_DOUBLE_EQ(Price(1, no, "C1", 0, 0, "4"), 8.0) << "the level list decides";
    EXPECT_DOUBLE_EQ(Price(1, no, "", 77, 0, "3"), 10.0)
        << "a card user without customer id cannot be told apart for the customer key";
}

TEST_F(SpecialPricesTest, LookUpsOnTheLists)
{
    PricedItem(1, 10, "01");
    PricedItem(2, 10, "02");
    model::TPolicyPromotion &p = SpecialPrice("P1");
    // The row is for grade 3 only, which separates the look-ups that take a grade from those that
    // do not.
    Detail(p, 1, 8, 3).PolicyPromotionDetailBillLimit = 2;
    model::TPolicyPromotion &c = SpecialPrice("C1");
    c.PolicyPromotionCardOnly = true;
    AddCardType(c.GetCardTypeArray(), 4);
    Detail(c, 2, 9);
    // Covers the whole store, so if its category counted at the till, item 3 would be found below,
    // though no other policy names it.
    model::TPolicyPromotion &wholesale = SpecialPrice("W1");
    wholesale.PolicyPromotionCategory = "批发促销特价";
    wholesale.PolicyPromotionAll = true;
    PutSpecials();

    EXPECT_TRUE(HasRunningSpecialPrice(1));
    // The policy of item 2 is for members only, yet it counts: this look-up is asked without a
    // buyer and so cannot tell.
    EXPECT_TRUE(HasRunningSpecialPrice(2));
    EXPECT_FALSE(HasRunningSpecialPrice(3)) << "a wholesale price is no till price";
    EXPECT_EQ(FindCardOnlySpecialPromotion(2, 0, 4), "C1");
    // Card type 5 is not in the policy's list of types, which holds only 4.
    EXPECT_EQ(FindCardOnlySpecialPromotion(2, 0, 5), "");
    EXPECT_EQ(FindCardOnlySpecialPromotion(2, 1, 4), "") << "the grade must match";
    // Asked without a grade, so the row for grade 3 is enough; GetSpecialPriceBillLimit needs the
    // exact grade and gives 2 for grade 3 but 0 for grade 0.
    EXPECT_TRUE(HasSpecialPriceBillLimit(1));
    EXPECT_FALSE(HasSpecialPriceBillLimit(2));
    EXPECT_DOUBLE_EQ(GetSpecialPriceBillLimit(1, "P1", 3), 2);
    EXPECT_DOUBLE_EQ(GetSpecialPriceBillLimit(1, "P1", 0), 0);
    // Works on the list passed in, not on the cached one, and a null list gives 0.
    EXPECT_DOUBLE_EQ(GetPluSpecialPrice(&specials, Cached(1), 3), 8);
    EXPECT_DOUBLE_EQ(GetPluSpecialPrice(&specials, Cached(2), 0), 9);
    EXPECT_DOUBLE_EQ(GetPluSpecialPrice(nullptr, Cached(2), 0), 0);

    auto quantities = std::make_unique<model::TPolicyPromotionQuantityArray>();
    model::TPolicyPromotionQuantity *even = quantities->Add();
    even->PromotionQuantityNo = "Q1";
    even->PromotionQuantityType = "偶数特价";
    even->PromotionQuantityDateFrom = core::EncodeDate(2026, 3, 1);
    even->PromotionQuantityDateTo = core::EncodeDate(2026, 3, 31);
    even->PromotionQuantityMonActived = true;
    even->PromotionQuantityTimeTo = core::EncodeTime(23, 59, 59, 0);
    model::TPolicyPromotionQuantityDetail *qd = even->GetPromotionQuantityDetailArray()->Add();
    qd->ItemNum = 1;
    qd->PromotionQuantityDetailBillLimit = 4;
    model::TPolicyPromotionQuantity *single = quantities->Add();
    // Assign brings the detail row along as well, so Q2 starts with the bill limit of 4 and only
    // its number, type and item have to be changed.
    single->Assign(even);
    single->PromotionQuantityNo = "Q2";
    single->PromotionQuantityType = "单品超量特价";
    single->PeekPromotionQuantityDetailArray()->GetItems(0)->ItemNum = 2;
    PutList(params::cachekey::QuantityPromotions, std::move(quantities));
    EXPECT_TRUE(IsEvenPriceItem(1));
    EXPECT_FALSE(IsEvenPriceItem(2));
    EXPECT_FALSE(HasQuantityBillLimit(1)) << "even-number prices have no bill limit look-up";
    EXPECT_TRUE(HasQuantityBillLimit(2));
    EXPECT_DOUBLE_EQ(GetQuantityBillLimit(2, "Q2", 0), 4);
    // An unknown policy number gives 0, the same answer as a policy without a limit.
    EXPECT_DOUBLE_EQ(GetQuantityBillLimit(2, "Q9", 0), 0);

    model::TPosOrderDetail line;
    line.ItemNum = 2;
    // The pointer single still points into the list that was handed to PutList, so that list must
    // not be replaced before these checks. The row has grade 0 and matches a line of grade 0 but
    // not one of grade 1.
    EXPECT_NE(FindQuantityPolicyDetail(*single, line), nullptr);
    line.ItemGradeNum = 1;
    EXPECT_EQ(FindQuantityPolicyDetail(*single, line), nullptr);
}

// Each line has its own power of two as amount, so a sum tells exactly which lines were counted: 6
// can only be the lines of 2 and 4.
TEST_F(SpecialPricesTest, SumItemAmountByPromotionKinds)
{
    model::TPosOrder order;
    auto add = [&](double amount, std::function<void(model::TPosOrderDetail &)> mark, std::int64_t grade = 0,
                   int lineState = linestate::kSale) {
        model::TPosOrderDetail &l = Line(order, 5, amount, 5, lineState);
        l.ItemNum = 1;
        l.ItemGradeNum = grade;
        mark(l);
    };
    add(1, [](auto &) {});
    add(2, [](auto &l) { l.OrderDetailPolicyPromotionFlag = true, l.OrderDetailPolicyFid = "P1"; });
    add(4, [](auto &l) { l.OrderDetailPolicyPromotionFlag = true, l.OrderDetailPolicyFid = "P2"; });
    add(8, [](auto &l) { l.OrderDetailPolicyPromotionQuantityFlag = true; });
    add(16, [](auto &l) { l.OrderDetailPolicyPresentFlag = true; });
    add(32, [](auto &l) { l.OrderDetailPolicyPromotionMoneyFlag = true; });
    add(64, [](auto &l) { l.OrderDetailManualChanged = true; });
    add(128, [](auto &l) { l.OrderDetailPresentCount = 28; }, 3);
    // A returned line; no expected sum contains its 256, so returns stay out whatever the kind.
    add(256, [](auto &) {}, 0, linestate::kReturn);
    // Kind 0 gives 255, all eight sold lines including the one of grade 3, so grade 0 asks for any
    // grade while grade 3 picks only the 128. Kind 5 gives 193 = 1 + 64 + 128, and kind 6 drops
    // the manually changed 64 and gives 129. A kind that is not known, such as 9, gives 0.
    const struct
    {
        int kind;
        std::int64_t grade;
        const char *policy;
        double sum;
    } cases[] = {
        {0, 0, "", 255}, {0, 3, "", 128}, {1, 0, "", 6},   {1, 0, "P2", 4}, {2, 0, "", 8},
        {3, 0, "", 0},   {4, 0, "", 16},  {5, 0, "", 193}, {6, 0, "", 129}, {7, 0, "", 165},
        {9, 0, "", 0},
    };
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(SumItemAmountByPromotion(order, 1, c.grade, c.kind, c.policy), c.sum)
            << "kind " << c.kind << " grade " << c.grade << " " << c.policy;
    EXPECT_DOUBLE_EQ(SumItemAmountByPromotion(order, 2, 0, 0), 0);
}

TEST_F(SpecialPricesTest, IndexAndWalkAgreeOverRandomPoliciesOrdersAndMembers)
{
    // A fixed seed makes a failure repeatable. Each further draw shifts all that follow, so new
    // variations change the whole data set.
    std::mt19937 random(44);
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    for (int i = 1; i <= 40; ++i) {
        // Forty items in categories 00 to 03, so the category policies drawn below find some.
        // Every seventh item takes no discount, which both ways must respect.
        model::TPosItem &item = PricedItem(i, 10 + i, "0" + std::to_string(i % 4));
        item.ItemMinPrice = 5;
        item.ItemDiscounted = i % 7 != 0;
    }
    PutCardParameter("身份等级");
    for (int p = 0; p < 80; ++p) {
        model::TPolicyPromotion &policy = SpecialPrice("P" + std::to_string(p));
        // About one policy in ten covers the whole store and one in ten up to two categories; the
        // others work through their rows alone. Rows are added to all shapes, so the two ways must
        // also agree on rows that a wider policy carries.
        const int shape = pick(10);
        if (shape == 0)
            policy.PolicyPromotionAll = true;
        else if (shape == 1)
            policy.PolicyPromotionItemCategory = "0" + std::to_string(pick(4)) + ",0" + std::to_string(pick(4));
        policy.PolicyPromotionDiscount = pick(3) == 0 ? 0.9 : 0;
        policy.PolicyPromotionCardOnly = pick(3) == 0;
        policy.PolicyPromotionCardOnce = policy.PolicyPromotionCardOnly && pick(4) == 0;
        if (pick(4) == 0)
            policy.PolicyPromotionLevelIds = std::to_string(1 + pick(3));
        // The fixed day is the 2nd of the month, so these policies are blocked today; the ones
        // starting at 12:00 below are not yet open at 10:30.
        if (pick(8) == 0)
            policy.PolicyPromotionExceptionDay = "02";
        if (pick(6) == 0)
            policy.PolicyPromotionTimeFrom = core::EncodeTime(12, 0, 0, 0);
        if (pick(10) == 0)
            policy.PolicyPromotionCategory = "采购促销特价";
        const int details = 1 + pick(6);
        for (int d = 0; d < details; ++d) {
            model::TPolicyPromotionDetail &detail = Detail(policy, 1 + pick(40), 6 + pick(8), pick(3) == 0 ? 1 : 0);
            detail.PolicyPromotionDetailCancel = pick(6) == 0;
        }
        if (pick(5) == 0) {
            model::TObjectMap *e = policy.GetExceptItemNums()->Add();
            e->Key = std::to_string(1 + pick(40));
            e->Value = "0";
        }
    }
    PutSpecials();
    for (int q = 0; q < 400; ++q) {
        const int item = 1 + pick(40);
        const std::int64_t grade = pick(3) == 0 ? 1 : 0;
        const bool member = pick(2) == 0;
        // Five customer ids shared by many questions, so the answers kept for once-per-member
        // policies are used again by later ones.
        const std::string customer = member ? "C" + std::to_string(pick(5)) : "";
        const std::string level = member ? std::to_string(1 + pick(3)) : "";
        std::string byIndex, byWalk;
        const double a = GetItemSpecialPrice(Cached(item), 0, grade, customer, level, 0, byIndex);
        // Has its own variable for the policy number: equal prices from different policies would
        // still be a failure.
        const double b = GetItemSpecialPriceByWalk(Cached(item), 0, grade, customer, level, 0, byWalk);
        ASSERT_DOUBLE_EQ(a, b) << "item " << item << " grade " << grade << " customer " << customer << " level " << level;
        ASSERT_EQ(byIndex, byWalk) << "item " << item << " grade " << grade << " customer " << customer;
    }
    // The empty list put by the fixture and the one put above together cost one build, so an index
    // is built at the first question and not when a list is put. This is also why a price is asked
    // before the next count is checked.
    EXPECT_EQ(calcSession.SpecialPriceIndexes().Builds(), 1) << "built once for the cached list";
    PutSpecials();
    std::string no;
    Price(1, no);
    EXPECT_EQ(calcSession.SpecialPriceIndexes().Builds(), 2) << "a reloaded list gets a new index";
}

// Every look-up of a line asked twice, by the indexes and by walking the lists, over the
// benchmark's lists as they are and again with policies that do not run today, that are
// blocked by today's exception day, of a wholesale category, out of their hours, of a range
// type, with exception items, with categories the catalogue has and with numbers that repeat.
TEST_F(SpecialPricesTest, IndexedLookUpsGiveTheWalksAnswersOverTheBenchLists)
{
    // Sixty items in categories 00 to 04 and 88, the last for every sixth item from number 5 on;
    // every seventh takes no discount.
    for (int n = 1; n <= 60; ++n)
        PricedItem(n, 2 + n * 0.37, n % 6 == 5 ? "88" : "0" + std::to_string(n % 5)).ItemDiscounted = n % 7 != 0;
    PutCardParameter("身份等级");

    // Filled at the start of each comparison. The row look-up below captures it by reference and
    // must not be called before that.
    std::shared_ptr<const model::TPolicyPromotionQuantityArray> quantities;
    const std::string none = "-";
    // Each look-up turns its answer into text, so that one loop can compare prices, numbers, flags
    // and rows, and many questions fit into one string.
    const std::vector<std::pair<const char *, std::function<std::string(int, std::int64_t)>>> lookUps = {
        {"HasRunningSpecialPrice", [](int item, std::int64_t) { return std::to_string(HasRunningSpecialPrice(item)); }},
        {"FindCardOnlySpecialPromotion",
         [](int item, std::int64_t grade) {
             return FindCardOnlySpecialPromotion(item, grade, 0) + "/" + FindCardOnlySpecialPromotion(item, grade, 2) +
                    "/" + FindCardOnlySpecialPromotion(item, grade, 3);
         }},
        {"IsEvenPriceItem", [](int item, std::int64_t) { return std::to_string(IsEvenPriceItem(item)); }},
        {"HasSpecialPriceBillLimit", [](int item, std::int64_t) { return std::to_string(HasSpecialPriceBillLimit(item)); }},
        {"HasQuantityBillLimit", [](int item, std::int64_t) { return std::to_string(HasQuantityBillLimit(item)); }},
        {"GetSpecialPriceBillLimit",
         [](int item, std::int64_t grade) {
             std::string limits; // every seventh number, and one no policy has
             for (int no = 5; no <= 505; no += 7)
                 limits += core::Format("%.4f ", GetSpecialPriceBillLimit(item, "P" + std::to_string(no), grade));
             return limits;
         }},
        {"GetQuantityBillLimit",
         [](int item, std::int64_t grade) {
             std::string limits;
             for (int no = 0; no <= 40; ++no)
                 limits += core::Format("%.4f ", GetQuantityBillLimit(item, "Q" + std::to_string(no), grade));
             return limits;
         }},
        {"FindQuantityPolicyDetail",
         [&](int item, std::int64_t grade) {
             model::TPosOrderDetail line;
             line.ItemNum = item;
             line.ItemGradeNum = grade;
             std::string rows;
             for (int p = 0; p < quantities->Count(); ++p) {
                 const auto *d = FindQuantityPolicyDetail(*quantities->GetItems(p), line);
                 rows += d ? std::to_string(d->PromotionQuantityDetailNum) + " " : none + " ";
             }
             return rows;
         }},
        {"GetItemSpecialPrice",
         [&](int item, std::int64_t grade) {
             // The lists name items beyond the 60 of the catalogue, and Cached throws for those,
             // so they are answered with the mark for nothing found.
             if (item > 60)
                 return none;
             std::string prices, no;
             // Four buyers: no member, a member of level 2, one of level 9, and a card user
             // without customer id.
             for (const auto &[customer, level, cardUser] :
                  {std::tuple<const char *, const char *, int>{"", "", 0}, {"C1", "2", 0}, {"C1", "9", 0}, {"", "", 55}}) {
                 const double price = GetItemSpecialPrice(Cached(item), 2, grade, customer, level, cardUser, no);
                 prices += core::Format("%.4f %s ", price, no.c_str());
             }
             return prices;
         }},
    };

    // How often each look-up found something, so that agreeing on nothing cannot pass.
    std::map<std::string, int> found;
    // Asks each question with the index switched on and then off. The assertion inside leaves only
    // this lambda, so callers have to wrap it in ASSERT_NO_FATAL_FAILURE or the test would go on
    // after a difference.
    auto compare = [&](const char *pass) {
        quantities = params::GetQuantityPromotions();
        for (const auto &[name, ask] : lookUps)
            for (int item = 1; item <= 620; ++item)
                for (std::int64_t grade : {0, 1}) {
                    calcSession.UseSpecialPriceIndex = true;
                    const std::string indexed = ask(item, grade);
                    calcSession.UseSpecialPriceIndex = false;
                    const std::string walked = ask(item, grade);
                    ASSERT_EQ(indexed, walked) << pass << " " << name << " item " << item << " grade " << grade;
                    // An answer made only of zeros, dashes, slashes, dots and blanks counts as
                    // nothing found: "0.0000 0.0000 " is empty, while a policy number with its
                    // letter is not.
                    const bool empty = indexed.find_first_not_of("0-/. ") == std::string::npos;
                    found[name] += empty ? 0 : 1;
                }
        // Switched back on, because the counts of builds and the checks after the comparison rely
        // on the index being in use.
        calcSession.UseSpecialPriceIndex = true;
    };

    // These lists stay with the test and only copies go to the cache, so they can be changed below
    // and put again as new lists.
    auto benchSpecials = benchlists::MakeSpecialPrices();
    auto overQuantity = benchlists::MakeQuantityPromotions();
    PutList(params::cachekey::PromotionSpecialPrices, Copy(*benchSpecials));
    PutList(params::cachekey::QuantityPromotions, Copy(*overQuantity));
    ASSERT_NO_FATAL_FAILURE(compare("as benchmarked"));
    EXPECT_EQ(calcSession.SpecialPriceIndexes().Builds(), 1);
    EXPECT_EQ(calcSession.QuantityPriceIndexes().Builds(), 1) << "built once for the cached list";

    // Today is Monday 2 March 2026, 10:30.
    for (int p = 0; p < benchSpecials->Count(); ++p) {
        // The strides differ, so some policies get several changes at once and most combinations
        // turn up somewhere in a long list.
        model::TPolicyPromotion &policy = *benchSpecials->GetItems(p);
        if (p % 7 == 1)
            policy.PolicyPromotionDateTo = core::EncodeDate(2026, 3, 1);
        if (p % 11 == 2)
            policy.PolicyPromotionExceptionDay = "02";
        if (p % 13 == 3)
            policy.PolicyPromotionCategory = "批发促销特价";
        if (p % 17 == 4)
            policy.PolicyPromotionTimeFrom = core::EncodeTime(12, 0, 0, 0);
        // From p = 100 on the remainder repeats a lower number: p = 119 gives P19. Look-ups by
        // number then have two candidates and must choose the same one both ways.
        if (p % 19 == 5)
            policy.PolicyPromotionNo = "P" + std::to_string(p % 100); // an earlier policy's number
        if (p % 25 == 0) {
            if (p % 50 == 0) {
                policy.PolicyPromotionLevelIds = p % 100 == 0 ? "" : "2";
                model::TObjectMap *except = policy.GetExceptItemNums()->Add();
                // Takes out a different item for each of these policies: item 1 at p = 0, item 2
                // at p = 50, item 3 at p = 100.
                except->Key = std::to_string(p / 50 + 1);
                except->Value = "0";
                // Rows of a whole-store policy price nothing but may carry per-bill limits.
                model::TPolicyPromotionDetail *row = policy.GetPolicyPromotionDetailArray()->Add();
                // At p = 50 this is item 7 and at p = 100 item 12, each with a limit of 3 for the
                // bill.
                row->ItemNum = p / 10 + 2;
                row->PolicyPromotionDetailBillLimit = 3;
            } else {
                // Here p is an odd multiple of 25, so the text is "00,88", two categories that the
                // catalogue above has.
                policy.PolicyPromotionItemCategory = "0" + std::to_string(p % 5) + ",88";
            }
        }
    }
    for (int p = 0; p < overQuantity->Count(); ++p) {
        model::TPolicyPromotionQuantity &policy = *overQuantity->GetItems(p);
        if (p % 7 == 1)
            policy.PromotionQuantityDateTo = core::EncodeDate(2026, 3, 1);
        // Moves every sixth policy to a range type, so the look-ups by type must pass it over or
        // take it alike both ways.
        if (p % 6 == 2)
            policy.PromotionQuantityType = "阶梯范围超量特价";
        if (p % 11 == 3)
            policy.PromotionQuantityExceptionDay = "02";
        if (p == 20)
            policy.PromotionQuantityNo = "Q3";
    }
    // The cache held copies, so none of the changes above counted until now; putting the lists
    // again also makes the old indexes out of date.
    PutList(params::cachekey::PromotionSpecialPrices, Copy(*benchSpecials));
    PutList(params::cachekey::QuantityPromotions, Copy(*overQuantity));
    ASSERT_NO_FATAL_FAILURE(compare("varied"));
    EXPECT_EQ(calcSession.QuantityPriceIndexes().Builds(), 2) << "a reloaded list gets a new index";
    // The counts run over both passes, at most 620 x 2 x 2 = 2480 for each look-up, so 20 is a low
    // bar that only a look-up finding almost nothing would miss.
    for (const auto &[name, ask] : lookUps)
        EXPECT_GT(found[name], 20) << name << " found next to nothing: the comparison shows little";

    // A policy record that is not the cached list's (the cached one is a copy) is read row
    // by row: the answer is a row of that record.
    const model::TPolicyPromotionQuantityDetailArray &rows = *overQuantity->GetItems(39)->PeekPromotionQuantityDetailArray();
    int last = rows.Count() - 1;
    // Skips cancelled rows from the end, since they cannot be the answer. It relies on this policy
    // having at least one row that is not cancelled.
    while (rows.GetItems(last)->PromotionQuantityDetailCancel)
        --last;
    model::TPosOrderDetail line;
    line.ItemNum = rows.GetItems(last)->ItemNum;
    line.ItemGradeNum = rows.GetItems(last)->ItemGradeNum;
    const model::TPolicyPromotionQuantityDetail *row = FindQuantityPolicyDetail(*overQuantity->GetItems(39), line);
    ASSERT_NE(row, nullptr);
    bool inRecord = false;
    // Compares addresses, so an equal row of the cached copy would not pass. The whole range is
    // searched because an earlier row may have the same item and grade and be found first.
    for (int d = 0; d <= last; ++d)
        inRecord = inRecord || rows.GetItems(d) == row;
    EXPECT_TRUE(inRecord);
    EXPECT_EQ(row->ItemNum, line.ItemNum);
    EXPECT_EQ(row->ItemGradeNum, line.ItemGradeNum);
}

} // namespace
} // namespace calc::testing
