// The points an order earns under the three rule types, the multiples and the point-promotion
// look-ups, the member centre's rounding mode kept between recalculations, and the index of
// the point policies against the plain walk, and the look-ups kept between recalculations.
#include "PointFixture.h"
#include "calc/LineMoney.h"
#include "calc/OrderTotals.h"
#include "calc/points/OrderPoints.h"
#include "calc/points/PointPolicyIndex.h"
#include "core/TDateTime.h"
#include "params/cache/ParamCacheKeys.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>

namespace calc::testing {
namespace {

// These tests check the points worked out for hand-built member orders, and the policy look-ups
// behind the multiples. The constructor publishes one catalogue, one set of rules keyed by member
// level and three card types; a test then picks a rule simply by the level it gives the order.
// Changes to the fixture's lists take effect through the matching Put call, which also marks a new
// load and so drops what was kept for the old one. Later tests move the clock, swap the member
// centre's ports and switch the policy index on and off, then check both the points and how often
// something was read, built or looked up.
class OrderPointsTest : public PointTest
{
protected:
    OrderPointsTest()
    {
        // Item 1 in category 0101 (under 01), 2 points a unit; item 2 in 02; item 3 with a grade
        // that earns nothing; item 4 in 09, whose category rule has no consume money.
        PointItem(1, "0101").ItemPointValue = 2;
        PointItem(2, "02").ItemPointValue = 1;
        model::TPosItem &graded = PointItem(3, "02");
        graded.ItemPointValue = 1;
        AddGrade(graded, 31, "G31")->ItemGradePointActived = 2;
        AddGrade(graded, 32, "G32")->ItemGradePointActived = 0;
        PointItem(4, "09");
        PutCatalogue();
        Category("01", "");
        Category("0101", "01");
        Category("02", "");
        Category("09", "");
        PutList(params::cachekey::PosItemCategories, Copy(categories));
        PutPolicies();

        // The first argument is the member level the rule serves; levels 3 to 7 each get one rule,
        // and level 99 in the table below has none.
        Rule(3, pointrule::kConsumption);
        Rule(4, pointrule::kPerItem);
        Rule(5, pointrule::kByCardType);
        model::TVipPointRule &byCategory = Rule(6, pointrule::kConsumption);
        // Items of category 01 and its children earn 2 points per 10 money, twice what the rule's
        // own terms give. Category 02 is left out on purpose, so item 2 falls back to those own
        // terms.
        RuleCategory(byCategory, "01", 10, 2);
        RuleCategory(byCategory, "09", 0, 1);
        Rule(7, pointrule::kConsumption).PaymentTypes = "现金";
        PutRules();

        model::TCardType &type = CardType(5);
        type.PointMoney = 10;
        type.PointValue = 2;
        type.SupportPoint = true;
        CardType(6).SupportPoint = false;
        // Money and value equal those of card type 5, so the differing result in the table does
        // not come from the terms.
        model::TCardType &consuming = CardType(8);
        consuming.PointMoney = 10;
        consuming.PointValue = 2;
        consuming.CardConsumePoint = true;
        PutCardTypes();
    }

    // The returned item is still being filled in, so a caller must put the catalogue after its
    // last change.
    model::TPosItem &PointItem(int num, const std::string &category)
    {
        model::TPosItem &item = PricedItem(num, 10, category);
        item.ItemPointActived = true;
        return item;
    }
    model::TVipPointRule &RuleOf(int level)
    {
        // Rule ids are ten times the level. The reference points into the fixture's list, so a
        // change made through it needs PutRules afterwards. An unknown level throws, which fails
        // the test at once where a null would have to be checked by each caller.
        for (int i = 0; i < rules.Count(); ++i)
            if (rules[i]->RuleId == level * 10)
                return *rules[i];
        throw std::logic_error("no such rule");
    }

    //! A member order of the level with a line of the item paying `money`.
    static void Member(model::TPosOrder &order, int level)
    {
        order.CustomerId = "41";
        order.CustomerLevel = level;
    }
    model::TPosOrderDetail &Paid(model::TPosOrder &order, int itemNum, double money, double amount = 1)
    {
        model::TPosOrderDetail &line = PaidLine(order, money, itemNum);
        line.OrderDetailAmount = amount;
        // The payable is added up by hand because these orders go straight to CalcOrderPoint
        // without being totalled. A line added by another helper leaves it as it was.
        order.OrderPaymentMoney += money;
        return line;
    }

};

// The three rule types and what takes points away, as one table.
TEST_F(OrderPointsTest, PointsOfAnOrder)
{
    // The build step runs after the member has been set, so a row can overwrite the customer id or
    // card type. Points are whole on the till: 99 at 10 a point gives 9, the rest being dropped.
    struct Case
    {
        const char *name;
        int level;
        std::function<void(model::TPosOrder &)> build;
        double points;
    };
    const Case cases[] = {
        {"money 10, value 1 on 100", 3, [this](model::TPosOrder &o) { Paid(o, 2, 100); }, 10},
        {"on 99", 3, [this](model::TPosOrder &o) { Paid(o, 2, 99); }, 9},
        {"a coupon total of 20 takes its points",
         3,
         [this](model::TPosOrder &o) {
             Paid(o, 2, 100);
             // 100 less 20 leaves 80, which is 8 points.
             o.OrderCouponTotalMoney = 20;
         },
         8},
        {"no member behind customer id 0",
         3,
         [this](model::TPosOrder &o) {
             Paid(o, 2, 100);
             // The level still names a valid rule here, so it is the customer id "0" that takes
             // the points away.
             o.CustomerId = "0";
         },
         0},
        {"no rule for an unknown level", 99, [this](model::TPosOrder &o) { Paid(o, 2, 100); }, 0},
        {"a point-consume payment is taken off",
         3,
         [this](model::TPosOrder &o) {
             Paid(o, 2, 100);
             Payment(o, "积分消费", 30);
         },
         7},
        {"a cash-back line is taken off",
         3,
         [this](model::TPosOrder &o) {
             Paid(o, 2, 100);
             // The cash-back line does not go through Paid, so the payable stays 100 and its 40
             // comes off from there, leaving 60 for 6 points.
             Line(o, 40, 1, 40, linestate::kSale, linetype::kCashBack).OrderDetailPaymentMoney = 40;
         },
         6},
        {"a card type without points earns nothing",
         3,
         [this](model::TPosOrder &o) {
             Paid(o, 2, 100);
             // Level 3 has a rule that would give 10 points, but a card type that does not support
             // points overrides it.
             o.OrderCardType = 6;
             o.OrderCardUserNum = 77;
         },
         0},
        {"a third-party payment of the source earns nothing",
         3,
         [this](model::TPosOrder &o) {
             Paid(o, 2, 100);
             o.OrderSource = "美团";
             // The payment's name begins with the order's source, which marks it as the platform's
             // own payment.
             Payment(o, "美团-第三方支付", 100);
         },
         0},
        {"the payment types: cash 60 of 100 on 10 points",
         7,
         [this](model::TPosOrder &o) {
             Paid(o, 2, 100);
             // The points of the full 100 are worked out first and then scaled by the share paid
             // in the listed types: 10 x 60 / 100 = 6.
             Payment(o, "现金", 60);
             Payment(o, "银行卡", 40);
         },
         6},
        {"the payment types: nothing paid by them",
         7,
         [this](model::TPosOrder &o) {
             Paid(o, 2, 100);
             Payment(o, "银行卡", 100);
         },
         0},
        {"a refund keeps its negative points",
         3,
         [this](model::TPosOrder &o) {
             Paid(o, 2, 100).SetOrderDetailState(model::MakeState(linestate::kReturn, ""));
             // Paid has just added 100, so the payable is overwritten to give the refund its sign:
             // -100 / 10 = -10.
             o.OrderPaymentMoney = -100;
         },
         -10},
        {"a sale's negative points become 0",
         3,
         [this](model::TPosOrder &o) {
             Paid(o, 2, 10);
             // (10 - 50) / 10 would be -4. A sale is held at 0, while the refund in the previous
             // row keeps its sign.
             o.OrderCouponTotalMoney = 50;
         },
         0},
        {"per item: 3 units of 2 points", 4, [this](model::TPosOrder &o) { Paid(o, 1, 30, 3); }, 6},
        {"per item: a grade whose flag is 2 earns nothing",
         4,
         [this](model::TPosOrder &o) { Paid(o, 3, 30, 3).ItemGradeNum = 31; },
         0},
        {"per item: a grade whose flag is 0 defers to the item",
         4,
         [this](model::TPosOrder &o) { Paid(o, 3, 30, 3).ItemGradeNum = 32; },
         3},
        {"per item: a revoked gift card earns nothing",
         4,
         [this](model::TPosOrder &o) {
             Paid(o, 1, 30, 3);
             // The three units would earn 6 points, and the revoked payment takes all of them
             // away.
             Payment(o, "礼品卡", 30).ConsumeRevokeFlag = true;
         },
         0},
        {"categories: the rule of the parent category (10 money, 2 points)",
         6,
         [this](model::TPosOrder &o) { Paid(o, 1, 100); },
         20},
        {"categories: an item outside them takes the rule's own terms",
         6,
         [this](model::TPosOrder &o) {
             Paid(o, 1, 100);
             // Item 1 earns 100 / 10 x 2 = 20 by its category and item 2 earns 50 / 10 = 5 by the
             // rule's own terms.
             Paid(o, 2, 50);
         },
         25},
        {"by card type: 10 money, 2 points",
         5,
         [this](model::TPosOrder &o) {
             Paid(o, 2, 100);
             // The card type's terms are used: 100 / 10 x 2 = 20.
             o.OrderCardType = 5;
         },
         20},
        {"by card type: a card type that earns by consumption gives nothing",
         5,
         [this](model::TPosOrder &o) {
             Paid(o, 2, 100);
             o.OrderCardType = 8;
         },
         0},
        {"by card type: no card type", 5, [this](model::TPosOrder &o) { Paid(o, 2, 100); }, 0},
    };
    for (const Case &c : cases) {
        model::TPosOrder order;
        Member(order, c.level);
        c.build(order);
        EXPECT_DOUBLE_EQ(CalcOrderPoint(order), c.points) << c.name;
    }

    // The rule's own exclusions.
    RuleOf(3).CouponNoPoint = true;
    RuleOf(3).MgrDiscountNoPoint = true;
    PutRules();
    model::TPosOrder coupon;
    Member(coupon, 3);
    Paid(coupon, 2, 100);
    coupon.OrderCouponTotalMoney = 5;
    EXPECT_DOUBLE_EQ(CalcOrderPoint(coupon), 0) << "no points with a coupon";
    model::TPosOrder manager;
    Member(manager, 3);
    Paid(manager, 2, 100);
    manager.OrderMgrDiscountMoney = 1;
    EXPECT_DOUBLE_EQ(CalcOrderPoint(manager), 0) << "no points after a manager's discount";
}

// A category rule without consume money earns nothing for its group, and says so once per load
// of the rules.
TEST_F(OrderPointsTest, CategoryWithoutConsumeMoney)
{
    model::TPosOrder order;
    Member(order, 6);
    Paid(order, 4, 100);
    Paid(order, 2, 50);
    // The 100 of item 4 does not fall back to the rule's own terms, which would have added 10
    // points. Its category is listed, so the group is decided there and earns nothing.
    EXPECT_DOUBLE_EQ(CalcOrderPoint(order), 5) << "only item 2 earns";
    EXPECT_DOUBLE_EQ(CalcOrderPoint(order), 5);
    EXPECT_EQ(log.Count("WARN", "[09]"), 1);
    // The warning is remembered along with the loaded rules, so putting the same rules again is
    // enough to bring it back.
    PutRules();
    EXPECT_DOUBLE_EQ(CalcOrderPoint(order), 5);
    EXPECT_EQ(log.Count("WARN", "[09]"), 2) << "a new load of the rules warns again";
}

// The multiples: combined, capped by the member centre, member point days and item promotions.
TEST_F(OrderPointsTest, Multiples)
{
    // A multiple of 1 adds nothing, so 2 and 1 give 2, while two real multiples are summed: 2 and
    // 3 give 5. A maximum of 0 means no cap, and a maximum of 4 brings the 5 down to 4. Two zeros
    // still give 1, so missing multiples cannot wipe out the points.
    struct Combined
    {
        double a, b, max, expected;
    };
    for (const Combined &c : {Combined{2, 1, 0, 2}, Combined{2, 3, 0, 5}, Combined{2, 3, 4, 4},
                              Combined{0, 0, 0, 1}, Combined{1, 1, 0, 1}, Combined{1.5, 1, 0, 1.5}}) {
        // The port refers to the row being tested, so it is set again for each one.
        calcSession.MaxPointMagnificationPort = [&] { return c.max; };
        EXPECT_DOUBLE_EQ(CombinePointMultiples(c.a, c.b), c.expected) << c.a << "," << c.b << " max " << c.max;
    }
    calcSession.MaxPointMagnificationPort = [] () -> double { throw std::runtime_error("断开"); };
    EXPECT_DOUBLE_EQ(CombinePointMultiples(2, 3), 5) << "no cap when the member centre fails";
    calcSession.MaxPointMagnificationPort = nullptr;

    // The default multiple 2 with no item promotion: 100 at 10 money gives 20.
    model::TPosOrder doubled;
    Member(doubled, 3);
    Paid(doubled, 2, 100);
    doubled.DefaultPointMultiple = 2;
    EXPECT_DOUBLE_EQ(CalcOrderPoint(doubled), 20);

    // A member point day of multiple 2 on 7 base points.
    Policy(pointpolicy::kMemberDay, 2).PointPolicyLevelIds = "3,4";
    PutPolicies();
    model::TPosOrder day;
    Member(day, 3);
    Paid(day, 2, 70);
    EXPECT_TRUE(IsMemberPointDay("3"));
    EXPECT_FALSE(IsMemberPointDay("6"));
    EXPECT_DOUBLE_EQ(GetMemberDayPointMultiple("3"), 2);
    EXPECT_DOUBLE_EQ(CalcOrderPoint(day), 14);
    // The port appears after points were already calculated without one, and no new load of the
    // rules is needed for it to count.
    calcSession.MemberCentrePointRulePort = [] { return std::make_unique<TMemberCentrePointRule>(TMemberCentrePointRule{"HALF_UP"}); };
    model::TPosOrder halfDay;
    Member(halfDay, 3);
    Paid(halfDay, 2, 75);
    // The multiple comes before the rounding. Dropping the half first would give 7 x 2 = 14, and
    // rounding 7.5 up first would give 16.
    EXPECT_DOUBLE_EQ(CalcOrderPoint(halfDay), 15) << "the member centre's mode rounds 7.5 x 2";
    calcSession.MemberCentrePointRulePort = nullptr;
    EXPECT_DOUBLE_EQ(GetItemPointMultiple(1, "3", false), 1) << "no item promotion on a member day";
    now = core::EncodeDateTime(2026, 4, 1, 10, 30, 0, 0);
    EXPECT_FALSE(IsMemberPointDay("3")) << "outside its dates";
    EXPECT_DOUBLE_EQ(GetMemberDayPointMultiple("3"), 1);
}

// The item, consumption and card-screen look-ups over one policy list, first decider in list
// order.
TEST_F(OrderPointsTest, PolicyLookups)
{
    // The order of the policies in this list is part of the test, since the first one that decides
    // wins. For item 1 at level 3 the search passes the stored-value, other-level and evening
    // policies and stops at the detail policy with 2.
    Policy(pointpolicy::kStoredValue, 9);                       // never decides for an item
    model::TPointPolicy &otherLevel = Policy(pointpolicy::kItem, 3);
    otherLevel.PointPolicyLevelIds = "4";
    otherLevel.PointPolicyAllItem = true;
    model::TPointPolicy &evening = Policy(pointpolicy::kItem, 6);
    evening.PointPolicyTimeFrom = core::EncodeTime(18, 0, 0, 0);
    PolicyItem(evening, 1);
    model::TPointPolicy &detail = Policy(pointpolicy::kItem, 2);
    PolicyItem(detail, 1);
    model::TPointPolicy &category = Policy(pointpolicy::kItem, 4);
    // A policy with a category list ends the search even for an item outside it, whereas one with
    // an item list lets the search go on. So item 2 gets 1 here and does not reach the policy with
    // multiple 5 that names it.
    category.PointPolicyItemCategory = "09";
    model::TPointPolicy &later = Policy(pointpolicy::kItem, 5);
    PolicyItem(later, 2);
    PutPolicies();
    // The same expectations run against the index and against the plain walk, so neither can drift
    // from the other unnoticed.
    for (const bool indexed : {true, false}) {
        calcSession.UsePointPolicyIndex = indexed;
        const char *how = indexed ? "index" : "walk";
        EXPECT_DOUBLE_EQ(GetItemPointMultiple(1, "3", false), 2) << how << ": the detail policy";
        EXPECT_DOUBLE_EQ(GetItemPointMultiple(4, "3", false), 4) << how << ": the category policy";
        EXPECT_DOUBLE_EQ(GetItemPointMultiple(2, "3", false), 1) << how << ": the category list ends the search";
        EXPECT_DOUBLE_EQ(GetItemPointMultiple(2, "4", false), 3) << how << ": the level's all-item policy";
        EXPECT_DOUBLE_EQ(GetItemPointMultiple(2, "", false), 3) << how << ": no level given: every level";
    }
    // The consumption promotion passes item promotions over; off a member day the stored-value
    // one counts.
    EXPECT_DOUBLE_EQ(GetConsumePointPromotionMultiple("3"), 9);
    // The card screens' multiple: the first running policy that is not an item promotion.
    EXPECT_DOUBLE_EQ(GetPointPolicyMultiple("3"), 9);

    policies.Clear();
    Policy(pointpolicy::kItem, 7);
    Policy(pointpolicy::kMemberDay, 3).PointPolicyLevelIds = "4";
    // The hours of this one are over. It names no level, so if its hours were ignored, level 6
    // would be on a point day and the last check of this group would give 2, not 8.
    Policy(pointpolicy::kMemberDay, 2).PointPolicyTimeTo = core::EncodeTime(9, 0, 0, 0);
    Policy(pointpolicy::kMemberDay, 2).PointPolicyLevelIds = "3";
    Policy(pointpolicy::kStoredValue, 8);
    PutPolicies();
    EXPECT_DOUBLE_EQ(GetPointPolicyMultiple("3"), 2) << "a running point day for the level";
    EXPECT_DOUBLE_EQ(GetPointPolicyMultiple("4"), 3);
    EXPECT_DOUBLE_EQ(GetConsumePointPromotionMultiple("3"), 2) << "on a point day the point day counts";
    EXPECT_DOUBLE_EQ(GetConsumePointPromotionMultiple("6"), 8) << "off a point day the stored-value one";
    policies.Clear();
    Policy(pointpolicy::kItem, 7);
    Policy(pointpolicy::kMemberDay, 2).PointPolicyLevelIds = "4";
    model::TPointPolicy &closed = Policy(pointpolicy::kMemberDay, 2);
    // Switching Monday off is enough to close the policy, because the clock stands on a Monday.
    closed.PointPolicyMonActived = false;
    PutPolicies();
    EXPECT_DOUBLE_EQ(GetPointPolicyMultiple("3"), 1) << "other level, another weekday and an item policy";
}

// The member centre's rounding mode is read once per load of the rules; a failed read leaves the
// till's rounding and is asked again after a minute, not before.
TEST_F(OrderPointsTest, MemberCentreRoundingIsKept)
{
    int reads = 0;
    bool failing = false;
    // The counter and the failure switch are captured by reference, so the test can change the
    // port's behaviour between recalculations without setting it again.
    calcSession.MemberCentrePointRulePort = [&]() -> std::unique_ptr<TMemberCentrePointRule> {
        ++reads;
        if (failing)
            throw std::runtime_error("会员中心连接失败");
        return std::make_unique<TMemberCentrePointRule>(TMemberCentrePointRule{"HALF_UP"});
    };
    model::TPosOrder order;
    Member(order, 3);
    model::TPosOrderDetail &line = ItemLine(order, Cached(2), 105, 1);
    // The line is recalculated before the order because the order's points come from the line's
    // money. 105 at 10 a point gives 10.5, the half that tells the two roundings apart.
    RecalcPosOrderDetail(line, true);
    RecalcPosOrder(order, true, 0);
    EXPECT_DOUBLE_EQ(order.OrderPoint, 11) << "10.5 half up";
    RecalcPosOrder(order, true, 0);
    EXPECT_DOUBLE_EQ(order.OrderPoint, 11);
    EXPECT_EQ(reads, 1) << "two recalculations, one read";

    failing = true;
    PutRules(); // a download: the rule goes with the old load
    RecalcPosOrder(order, true, 0);
    EXPECT_DOUBLE_EQ(order.OrderPoint, 10) << "the till's own rounding";
    EXPECT_EQ(reads, 2);
    EXPECT_EQ(log.Count("ERROR", "会员中心连接失败"), 1);
    // A failed read is kept as well, with the time it happened. 59 seconds on, nothing is asked;
    // the 2 seconds added below make it 61 and the next recalculation asks again.
    now = core::IncSecond(now, 59);
    RecalcPosOrder(order, true, 0);
    EXPECT_EQ(reads, 2) << "not asked again within the minute";
    failing = false;
    now = core::IncSecond(now, 2);
    RecalcPosOrder(order, true, 0);
    EXPECT_EQ(reads, 3) << "asked again after a minute";
    EXPECT_DOUBLE_EQ(order.OrderPoint, 11);

    calcSession.MemberCentrePointRulePort = [&]() -> std::unique_ptr<TMemberCentrePointRule> {
        ++reads;
        return std::make_unique<TMemberCentrePointRule>();
    };
    // HALF_UP is kept for the current load, so the new port would not be asked without putting the
    // rules again.
    PutRules();
    RecalcPosOrder(order, true, 0);
    RecalcPosOrder(order, true, 0);
    // An answer without a mode counts as an answer, unlike a failure: two recalculations add one
    // read, and the till's rounding applies.
    EXPECT_EQ(reads, 4) << "a rule without a mode is kept too";
    EXPECT_DOUBLE_EQ(order.OrderPoint, 10);
}

// Over seeded random policy lists, levels and orders, the index answers as the walk of the list.
TEST_F(OrderPointsTest, IndexAnswersAsTheWalk)
{
    const char *codes[] = {"0101", "02", "09", "01"};
    // Together with the constructor's four items this fills every number from 1 to 30, so the
    // random item numbers below all exist. One item in three has a point value of 0.
    for (int item = 5; item <= 30; ++item)
        PointItem(item, codes[item % 4]).ItemPointValue = item % 3;
    PutCatalogue();
    // The fixed seed makes a run repeatable. The standard leaves the distribution's algorithm to
    // the library, so another library may draw other cases, and the checks must not depend on
    // particular ones.
    std::mt19937 random(20261216);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    // Member point days are rare and for level 6 after 15:00 only: on such a day no item
    // promotion counts, which would leave little to compare.
    auto type = [&] {
        const int k = pick(0, 9);
        return k == 0 ? pointpolicy::kMemberDay : k == 1 ? pointpolicy::kStoredValue : pointpolicy::kItem;
    };
    int decided = 0;
    for (int round = 0; round < 5; ++round) {
        policies.Clear();
        for (int i = 0; i < 60; ++i) {
            // Multiples run from 1 to 4 in halves. A policy may get an all-item flag, categories,
            // items, levels, hours and dates in any mix, so the order in which these are tested
            // matters to the result.
            model::TPointPolicy &p = Policy(type(), pick(2, 8) * 0.5);
            p.PointPolicyAllItem = pick(0, 12) == 0;
            if (pick(0, 5) == 0)
                p.PointPolicyItemCategory = pick(0, 1) ? "02,09" : "0101";
            for (int d = pick(0, 4); d > 0; --d)
                PolicyItem(p, pick(1, 30));
            if (pick(0, 2) == 0)
                p.PointPolicyLevelIds = pick(0, 1) ? "3" : "4,6";
            if (pick(0, 3) == 0)
                p.PointPolicyTimeFrom = core::EncodeTime(pick(8, 16), 0, 0, 0);
            // The clock below runs over 1 to 4 March 2026, where the 3rd is a Tuesday. This flag
            // and the end date of the 2nd therefore both shut out policies on some of the days.
            p.PointPolicyTuesActived = pick(0, 1);
            if (pick(0, 6) == 0)
                p.PointPolicyDateTo = core::EncodeDate(2026, 3, 2);
            // This comes after the random settings so that it overwrites the level and start hour
            // drawn above.
            if (p.PointPolicyType == pointpolicy::kMemberDay) {
                p.PointPolicyLevelIds = "6";
                p.PointPolicyTimeFrom = core::EncodeTime(15, 0, 0, 0);
            }
        }
        PutPolicies();
        for (int n = 0; n < 40; ++n) {
            // Hours from 7 to 21 fall on both sides of the start hours 8 to 16.
            now = core::EncodeDateTime(2026, 3, pick(1, 4), pick(7, 21), pick(0, 59), 0, 0);
            const int level = std::array<int, 4>{3, 4, 6, 7}[static_cast<std::size_t>(pick(0, 3))];
            const std::string levelText = std::to_string(level);
            model::TPosOrder order;
            Member(order, level);
            for (int l = pick(1, 6); l > 0; --l)
                Paid(order, pick(1, 30), pick(1, 200), pick(1, 3));
            order.DefaultPointMultiple = pick(0, 2) * 0.5;
            const int item = pick(1, 30);
            // Row 0 holds the index's answers and row 1 the walk's. The yes or no of the member
            // day is stored as 1 or 0, so one loop can compare all five.
            double answers[2][5];
            for (const bool indexed : {true, false}) {
                calcSession.UsePointPolicyIndex = indexed;
                double *a = answers[indexed ? 0 : 1];
                a[0] = GetItemPointMultiple(item, levelText, false);
                a[1] = IsMemberPointDay(levelText);
                a[2] = GetMemberDayPointMultiple(levelText);
                a[3] = GetItemPointMultiple(item, "", false);
                a[4] = CalcOrderPoint(order);
            }
            for (int k = 0; k < 5; ++k)
                ASSERT_DOUBLE_EQ(answers[0][k], answers[1][k]) << round << "/" << n << " answer " << k;
            // Two sides that both give the default 1 would agree without proving much, so the
            // answers that differ from it are counted.
            decided += answers[0][0] != 1;
        }
    }
    EXPECT_GT(decided, 30) << "the cases reach item promotions, not only the default";
    // An index is built when a list is first asked and then shared by the 40 orders of the round.
    // The list put by the constructor is not asked here, so five rounds give five builds.
    EXPECT_EQ(calcSession.PointPolicyIndexes().Builds(), 5) << "one index per cached list";
}

// The look-ups kept between recalculations follow the clock across a policy's hours, a new
// item list and the member level, and a scan that changes one line's money adds nothing.
TEST_F(OrderPointsTest, KeptLookupsFollowClockListsAndLevel)
{
    model::TPointPolicy &morning = Policy(pointpolicy::kItem, 2);
    morning.PointPolicyTimeFrom = core::EncodeTime(10, 0, 0, 0);
    morning.PointPolicyTimeTo = core::EncodeTime(12, 0, 0, 0);
    PolicyItem(morning, 2);
    PutPolicies();
    model::TPosOrder order;
    Member(order, 3);
    // This reference is used again after a second line has been added, which relies on the order
    // keeping its lines in place.
    model::TPosOrderDetail &line = Paid(order, 2, 100);
    Paid(order, 1, 50);
    const TPointItemMemo &memo = calcSession.PointItems();

    struct At
    {
        int hour, minute, second;
        double points;
    };
    // 100 at 10 a point with item 2's multiple 2 from 10:00 to 12:00 inclusive, and 5 for item 1.
    for (const At &at : {At{9, 59, 59, 15}, At{10, 0, 0, 25}, At{10, 30, 0, 25}, At{12, 0, 0, 25},
                         At{12, 0, 1, 15}, At{9, 0, 0, 15}}) {
        now = core::EncodeDateTime(2026, 3, 2, at.hour, at.minute, at.second, 0);
        EXPECT_DOUBLE_EQ(CalcOrderPoint(order), at.points) << at.hour << ":" << at.minute << ":" << at.second;
    }

    now = core::EncodeDateTime(2026, 3, 2, 10, 30, 0, 0);
    ASSERT_DOUBLE_EQ(CalcOrderPoint(order), 25);
    // The count is taken after a calculation inside the policy's hours, when both items have
    // already been looked up.
    const int added = memo.Additions();
    line.OrderDetailPaymentMoney = 200;
    now = core::EncodeDateTime(2026, 3, 2, 11, 15, 0, 0);
    // 200 / 10 x 2 = 40, plus 5. The order's payable still says 150, so the points follow the
    // lines' money.
    EXPECT_DOUBLE_EQ(CalcOrderPoint(order), 45) << "the scan's new money counts";
    EXPECT_EQ(memo.Additions(), added) << "a scan within the same hours looks nothing up";

    // A new item list where item 2 earns nothing.
    for (int i = 0; i < items.Count(); ++i)
        if (items[i]->ItemNum == 2)
            items[i]->ItemPointActived = false;
    PutCatalogue();
    // The kept look-up still had item 2 earning; a new catalogue has to displace it, leaving item
    // 1's 50 / 10 = 5.
    EXPECT_DOUBLE_EQ(CalcOrderPoint(order), 5) << "the new list's items";

    // Level 4 counts per item (item 1: 2 a unit); the policy is for every level.
    order.CustomerLevel = 4;
    // One unit of item 1 gives 2 points and item 2 gives none, so an answer kept for level 3 would
    // show up as 5.
    EXPECT_DOUBLE_EQ(CalcOrderPoint(order), 2);
    // The next day, outside March's policy hours do not matter: the dates still hold.
    now = core::EncodeDateTime(2026, 4, 1, 10, 30, 0, 0);
    order.CustomerLevel = 3;
    EXPECT_DOUBLE_EQ(CalcOrderPoint(order), 5);
}

} // namespace
} // namespace calc::testing
