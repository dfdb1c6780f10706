// The coupon rules of an order: the number of coupons a type allows, the spend a type counts
// toward its minimum and toward its deduction, which coupons may stand together, the settlement
// check with its automatic removal and the payment screen's variant, and the branch scope of a
// sent coupon.
#include "CalcFixture.h"
#include "calc/OrderTotals.h"
#include "calc/coupons/CouponRules.h"
#include "params/coupons/TicketParams.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace calc::testing {
namespace {

using testsupport::PromptKind;

// Sets up coupon types and orders by hand and checks what the coupon rules count, refuse, ask and
// remove. Type adds a parameter to the fixture's tickets, PutTickets copies that list into the
// cache, and the rules find a type there by the name on the coupon line. A field changed through
// the returned reference therefore takes effect only after another PutTickets. Orders that go
// through a settlement check are recalculated first, because the checks compare the coupon totals
// stored on the order. Prompts are scripted: a test queues each expected message or question
// before the call that shows it.
class CouponRulesTest : public CalcTest
{
protected:
    // Each item has its own category code, so a scope by category can tell them apart. Only item 3
    // has grades, numbered 3 to 5; the first of them shares its number with the item.
    CouponRulesTest()
    {
        AddItem(items, 1, "0001")->ItemCategoryCode = "01";
        AddItem(items, 2, "0002")->ItemCategoryCode = "02";
        model::TPosItem *graded = AddItem(items, 3, "0003");
        graded->ItemCategoryCode = "03";
        AddGrade(*graded, 3, "00033");
        AddGrade(*graded, 4, "00034");
        AddGrade(*graded, 5, "00035");
        PutCatalogue();
        // A card parameter, so that the removal can ask whether member prices still apply.
        auto cards = std::make_unique<model::TCardParameterArray>();
        cards->Add();
        // The cache takes over the list, so cards is empty after this line.
        PutList(params::cachekey::CardParameter, std::move(cards));
    }

    // The reference returned is to the entry in tickets, not to the cached copy. The put here
    // covers the category and the scope flag only; whatever a caller sets afterwards needs its own
    // PutTickets.
    model::TTicketParam &Type(const std::string &name, const std::string &category,
                              bool allItems = true)
    {
        model::TTicketParam &t = Ticket(name);
        t.TicketCategory = category;
        t.AllItem = allItems;
        PutTickets();
        return t;
    }
    // Replaces any earlier list instead of adding to it, and leaves the cache as it was until the
    // caller puts the tickets again.
    static void ListItems(model::TTicketParam &t, std::initializer_list<int> nums)
    {
        t.SetPosItems(std::make_unique<model::TAppliedItemArray>());
        for (int n : nums)
            t.PeekPosItems()->Add()->ItemNum = n;
    }
    // Like ListItems, this starts a new list and does not touch the cache.
    static void ApplyCategories(model::TTicketParam &t, std::initializer_list<const char *> codes)
    {
        t.SetAppliedCategories(std::make_unique<model::TDiscountCategoryArray>());
        for (const char *code : codes)
            t.PeekAppliedCategories()->Add()->GetPosItemCategory()->PosItemCategoryCode = code;
    }
    // Looks the type up as the rules do, so it shows the state of the last PutTickets and not
    // later changes to tickets.
    params::TicketParamPtr Cached(const std::string &name)
    {
        return params::FindTicketParamByName(name);
    }
    model::TPosOrderDetail &GradedLine(model::TPosOrder &order, double money, std::int64_t grade)
    {
        model::TPosOrderDetail &line = PaidLine(order, money, 3);
        line.ItemGradeNum = grade;
        return line;
    }
    // Counts cancelled coupon lines as well, unlike GetOrderCouponLines. The removal tests rely on
    // this to see that cancelled lines disappear too.
    static int CouponLines(const model::TPosOrder &order)
    {
        int n = 0;
        for (int i = 0; i < LineCount(order); ++i)
            n += IsCouponLine(*order.PeekPosOrderDetailArray()->GetItems(i)) ? 1 : 0;
        return n;
    }
};

TEST_F(CouponRulesTest, CouponLimitCountsEveryFullStepOfTheLimitMoney)
{
    struct Case
    {
        int amount;
        bool loop;
        double money;
        double spend;
        int limit;
    };
    // With the loop on, the amount is granted once for each full step of the limit money: 149.99
    // holds two steps of 50 and gives 2 x 2 = 4, 150 holds three and gives 6, and 20 holds none
    // and gives 0. Without the loop, or with a limit money of 0, the amount stands as it is, so
    // there is no division by zero.
    const Case cases[] = {
        {2, true, 50, 149.99, 4}, {2, true, 50, 150, 6},  {2, true, 0, 150, 2},
        {2, false, 50, 150, 2},   {0, true, 50, 150, 0},  {3, true, 50, 20, 0},
    };
    for (const Case &c : cases) {
        model::TTicketParam t;
        t.TicketLimitAmount = c.amount;
        t.TicketLimitAmountLoop = c.loop;
        t.TicketLimitMoney = c.money;
        EXPECT_EQ(GetTicketLimitAmount(t, c.spend), c.limit)
            << c.amount << " " << c.loop << " " << c.money << " " << c.spend;
    }
}

TEST_F(CouponRulesTest, GradeListExcludesUnderAllItemsAndIncludesWithoutIt)
{
    // The sums 10, 20, 40 and 80 double each time, so every total stands for exactly one set of
    // lines.
    model::TPosOrder order;
    PaidLine(order, 10, 1);   // no grade, item not listed
    GradedLine(order, 20, 5); // a listed grade
    GradedLine(order, 40, 4); // a grade not listed
    PaidLine(order, 80, 2);   // no grade, item listed
    for (const bool allItems : {true, false}) {
        // Drops the type of the previous round, so that the name is in the list once.
        tickets.Clear();
        model::TTicketParam &t = Type("规格券", "现金券", allItems);
        t.PosItemGradeNums = "3,5";
        ListItems(t, {2});
        PutTickets();
        SCOPED_TRACE(allItems);
        // Under all items the two lists exclude: grade 5 and item 2 drop out and 50 remains.
        // Without it they include, and either list is enough: the line of grade 5 counts although
        // item 3 is not listed, which makes 100.
        const double expected = allItems ? 10 + 40 : 20 + 80;
        EXPECT_DOUBLE_EQ(CalcTicketDoorsillMoney(order, Cached("规格券")), expected);
        EXPECT_DOUBLE_EQ(CalcTicketDeductibleMoney(order, Cached("规格券")), expected);
    }
}

TEST_F(CouponRulesTest, ThresholdAndDeductibleSpendsLeaveOutTheirOwnLines)
{
    // Doubling amounts again show which lines a total holds. The returned line of 160 is in none
    // of the expected totals.
    model::TPosOrder order;
    PaidLine(order, 10, 1);
    PaidLine(order, 20, 1).OrderDetailPolicyPromotionFlag = true;
    PaidLine(order, 40, 1).OrderDetailPolicyFlag = 6; // a package line
    PaidLine(order, 80, 1).OrderDetailManualChanged = true;
    PaidLine(order, 160, 1).SetOrderDetailState(model::MakeState(linestate::kReturn, ""));
    struct Case
    {
        const char *what;
        std::function<void(model::TTicketParam &)> set;
        double threshold;
        double deductible;
    };
    // The plain total is 10 + 20 + 40 = 70. Leaving out promotions takes both the promoted and the
    // package line from the threshold, down to 10. Including hand-changed lines adds 80 to both
    // sums. The exception for special prices takes only the promoted 20 from the deduction and
    // keeps the package line, which leaves 50.
    const Case cases[] = {
        {"plain: hand-changed lines left out", [](model::TTicketParam &) {}, 70, 70},
        {"promoted lines left out of the threshold",
         [](model::TTicketParam &t) { t.MoneyExceptPromotionItems = true; }, 10, 70},
        {"hand-changed lines included",
         [](model::TTicketParam &t) { t.ManualChangedIncludeMinMoney = true; }, 150, 150},
        {"special prices left out of the deduction",
         [](model::TTicketParam &t) { t.TicketExceptPolicy = true; }, 70, 50},
    };
    for (const Case &c : cases) {
        tickets.Clear();
        // Type has already put the parameter when the setter runs, so the next line must put it
        // again.
        c.set(Type("满减券", "现金券"));
        PutTickets();
        SCOPED_TRACE(c.what);
        EXPECT_DOUBLE_EQ(CalcTicketDoorsillMoney(order, Cached("满减券")), c.threshold);
        EXPECT_DOUBLE_EQ(CalcTicketDeductibleMoney(order, Cached("满减券")), c.deductible);
    }
}

TEST_F(CouponRulesTest, SpendIsRoundedUnlessALineFallsOutsideTheAppliedCategories)
{
    Sale().RoundType = "四舍五入";
    // Overrides the fen of the fixture, so that 10.37 has something to round: to 10.4.
    Sale().RoundTo = "角";
    model::TTicketParam &t = Type("品类券", "现金券", false);
    ApplyCategories(t, {"01"});
    PutTickets();
    model::TPosOrder inside;
    PaidLine(inside, 10.37, 1);
    EXPECT_NEAR(CalcTicketDoorsillMoney(inside, Cached("品类券")), 10.4, 1e-9);
    EXPECT_NEAR(CalcTicketDeductibleMoney(inside, Cached("品类券")), 10.4, 1e-9);

    // Item 2 is in category 02, outside the coupon's 01. Its 5 is not counted, and its mere
    // presence leaves the 10.37 unrounded.
    model::TPosOrder mixed;
    PaidLine(mixed, 10.37, 1);
    PaidLine(mixed, 5, 2);
    EXPECT_NEAR(CalcTicketDoorsillMoney(mixed, Cached("品类券")), 10.37, 1e-9);
}

TEST_F(CouponRulesTest, ThresholdCouponBelowItsThresholdCountsNothing)
{
    model::TTicketParam &t = Type("门槛券", "指定门槛券");
    // Lets any item count toward the threshold, which is why the line of item 2 can lift the spend
    // from 80 to 120 below.
    t.DoorsillAllItem = true;
    t.TicketLimitMoney = 100;
    PutTickets();
    model::TPosOrder order;
    PaidLine(order, 80, 1);
    // A spend of 80 is under the limit of 100 and is reported as 0, not as 80. The deductible
    // spend does not look at the threshold and stays 80.
    EXPECT_DOUBLE_EQ(CalcTicketDoorsillMoney(order, Cached("门槛券")), 0);
    EXPECT_DOUBLE_EQ(CalcTicketDeductibleMoney(order, Cached("门槛券")), 80);
    PaidLine(order, 40, 2);
    EXPECT_DOUBLE_EQ(CalcTicketDoorsillMoney(order, Cached("门槛券")), 120);
}

TEST_F(CouponRulesTest, CombinationTable)
{
    Type("折扣券", "消费折扣券");
    Type("商品券A", "商品券");
    Type("门槛券", "指定门槛券");
    Type("抵用券", "购物抵用券");
    Type("现金券", "现金券");
    // Its category is that of an ordinary cash coupon, so its refusals can come only from
    // TicketUsedSelf.
    Type("独享券", "现金券").TicketUsedSelf = true;
    PutTickets();
    struct Present
    {
        const char *name;
        const char *kind;
        bool cancelled = false;
    };
    struct Case
    {
        std::vector<Present> present;
        const char *added;
        std::string refusal; // empty: allowed
    };
    // Discount coupons stand only with their own category, and item coupons and purchase vouchers
    // refuse each other in both orders. A threshold coupon already beside the voucher lets the
    // item coupon in. An exclusive coupon is named in the refusal whether it came first or second.
    // Lines that are cancelled, or whose type is not in the cache, do not count as present.
    const Case cases[] = {
        {{}, "折扣券", ""},
        {{{"现金券", "现金券"}}, "折扣券", "消费折扣券[折扣券]不能和其他券同时使用！"},
        {{{"折扣券", "消费折扣券"}}, "折扣券", ""},
        {{{"商品券A", "商品券"}}, "抵用券", "购物抵用券[抵用券]不能和其他券同时使用！"},
        {{{"抵用券", "购物抵用券"}}, "商品券A", "商品/指定门槛券[商品券A]不能和其他券同时使用！"},
        {{{"抵用券", "购物抵用券"}, {"门槛券", "指定门槛券"}}, "商品券A", ""},
        {{{"门槛券", "指定门槛券"}}, "商品券A", ""},
        {{{"现金券", "现金券"}}, "抵用券", ""},
        {{{"现金券", "现金券"}}, "独享券", "消费券类型[独享券]不允许和其他类型同时使用！"},
        {{{"独享券", "现金券"}}, "现金券", "消费券类型[独享券]不允许和其他类型同时使用！"},
        {{{"无名券", "现金券"}}, "折扣券", ""},
        {{{"现金券", "现金券", true}}, "折扣券", ""},
    };
    for (const Case &c : cases) {
        model::TPosOrder order;
        PaidLine(order, 100, 1);
        for (const Present &p : c.present) {
            model::TPosOrderDetail &line = CouponLine(order, p.name, 10, p.kind);
            if (p.cancelled)
                line.SetOrderDetailState(model::MakeState(linestate::kCancel, ""));
        }
        SCOPED_TRACE(std::string(c.added) + " after " + std::to_string(c.present.size()));
        // Queued before the call; AllAnswered afterwards proves that the message was really shown.
        if (!c.refusal.empty())
            prompt.ExpectMessage(c.refusal);
        EXPECT_EQ(CheckTicketCombination(order, *Cached(c.added), prompt), c.refusal.empty());
        EXPECT_TRUE(prompt.AllAnswered());
        if (!c.refusal.empty()) {
            EXPECT_EQ(prompt.Shown().back().detail, "autoClose");
        }
    }
}

TEST_F(CouponRulesTest, SettlementRefusesACouponLineThatFailsItsOwnRules)
{
    // The references are used only after Type has put the parameters, so these limits and the item
    // list reach the cache with the PutTickets below.
    Type("现金券", "现金券").TicketLimitAmount = 1;
    ListItems(Type("二号券", "现金券", false), {2});
    Type("抵用券", "购物抵用券").TicketLimitMoney = 100;
    // No limit amount is set here, and five coupons pass. The settlement check thus reads an unset
    // limit as no limit, although GetTicketLimitAmount gives 0 for an amount of 0.
    Type("不限券", "现金券");
    PutTickets();
    struct Case
    {
        const char *name;
        double amount;
        std::string refusal;  // of the checkout; empty: passes
        std::string question; // of the payment screen; empty: only the refusal is shown
    };
    // The order holds 80 of item 1 only. The type listing item 2 therefore has 0.00 to deduct, the
    // voucher with a minimum of 100 is 20.00 short, and two cash coupons exceed the limit of one.
    // A case with a question is one the payment screen can settle by removing the coupon; the
    // others it refuses outright.
    const Case cases[] = {
        {"无名券", 1, "消费券类型[无名券]不存在，无法结账！", ""},
        {"二号券", 1, "消费券类型[二号券]当前单据抵扣金额为[0.00]，请移除对应的消费券！",
         "消费券类型[二号券]当前单据抵扣金额为[0.00]，系统将自动移除消费券，确定要继续结算？"},
        {"抵用券", 1,
         "消费券类型[抵用券]必须指定商品最低消费金额达到[100.00],当前消费金额[80.00]元,还差[20.00]元！",
         "消费券类型[抵用券]必须指定商品消费金额达到[100.00]时使用，系统将自动移除消费券，确定要继续结算？"},
        {"现金券", 2, "消费券类型[现金券]本次消费仅可以使用[1]张！", ""},
        {"不限券", 5, "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        model::TPosOrder order;
        PaidLine(order, 80, 1);
        model::TPosOrderDetail &coupon = CouponLine(order, c.name, 5);
        // The amount must be set before the recalculation, which takes the order's coupon totals
        // from the lines.
        coupon.OrderDetailAmount = c.amount;
        RecalcPosOrder(order, false, 0);
        if (!c.refusal.empty())
            prompt.ExpectMessage(c.refusal);
        EXPECT_EQ(CheckOrderCoupons(order, true, prompt), c.refusal.empty());
        EXPECT_EQ(CouponLines(order), 1);

        if (!c.question.empty()) {
            // The answer decides the result: yes gives kRemove and no gives kRefuse. Either way
            // the removal itself is left to the caller.
            prompt.ExpectConfirm(c.question).Answer(true);
            EXPECT_EQ(CheckOrderCouponsForPayment(order, prompt), couponcheck::kRemove);
            prompt.ExpectConfirm(c.question).Answer(false);
            EXPECT_EQ(CheckOrderCouponsForPayment(order, prompt), couponcheck::kRefuse);
        } else {
            // The refusal is queued a second time because the payment screen's check shows it
            // again on its own.
            if (!c.refusal.empty())
                prompt.ExpectMessage(c.refusal);
            EXPECT_EQ(CheckOrderCouponsForPayment(order, prompt),
                      c.refusal.empty() ? couponcheck::kPass : couponcheck::kRefuse);
        }
        EXPECT_EQ(CouponLines(order), 1) << "the payment screen's check removes nothing";
        EXPECT_TRUE(prompt.AllAnswered());
    }
}

TEST_F(CouponRulesTest, CouponsDeductingNothingAreRemovedAtCheckoutUnlessOneIsAPlatformCoupon)
{
    // The order's one item line is at a promotion price, so this exception leaves nothing to
    // deduct from.
    Type("满减券", "现金券").TicketExceptPolicy = true;
    PutTickets();
    // Builds one live and one cancelled coupon line, plus a platform coupon on request, marked by
    // its memo and ticket id. The recalculation comes last so that the totals cover all of them.
    const auto makeOrder = [this](model::TPosOrder &order, bool platform, double couponMoney) {
        PaidLine(order, 50, 1).OrderDetailPolicyPromotionFlag = true;
        CouponLine(order, "满减券", couponMoney);
        CouponLine(order, "满减券", couponMoney)
            .SetOrderDetailState(model::MakeState(linestate::kCancel, ""));
        if (platform) {
            model::TPosOrderDetail &line = CouponLine(order, "满减券", couponMoney);
            line.OrderDetailMemo = "美团";
            line.OrderDetailTicketUuid = "0123456789abcdef0123456789abcdef";
        }
        RecalcPosOrder(order, false, 0);
    };
    // Coupons worth 20 that deduct nothing, and coupons of face value 0.
    for (const double couponMoney : {20.0, 0.0}) {
        SCOPED_TRACE(couponMoney);
        model::TPosOrder order;
        makeOrder(order, false, couponMoney);
        // The tests below mean something only if the coupons deduct nothing and the full 50 is
        // still to pay.
        ASSERT_NEAR(order.OrderCouponPaymentMoney, 0, 1e-9);
        ASSERT_NEAR(order.OrderPaymentMoney, 50, 1e-9);

        // With false for the second argument the cashier is told to go back and remove the
        // coupons, and the order keeps both lines.
        prompt.ExpectMessage("当前单据消费券实际可抵用金额[0.00]，请退出结算页面，移除消费券！");
        EXPECT_FALSE(CheckOrderCoupons(order, false, prompt));
        EXPECT_EQ(CouponLines(order), 2);

        prompt.ExpectMessage("当前单据消费券实际可抵用金额[0.00]，系统将自动移除消费券！");
        EXPECT_EQ(CheckOrderCouponsForPayment(order, prompt), couponcheck::kRemove);
        EXPECT_EQ(CouponLines(order), 2);

        // Set by hand so that the check after the removal can see the flag being worked out anew;
        // left false it would prove nothing.
        order.UsedTicketNoDiscount = true;
        prompt.ExpectMessage("当前单据消费券实际可抵用金额[0.00]，系统将自动移除消费券！");
        // At checkout the coupons are removed and the result is true, so settlement goes on with
        // the coupon-free order.
        EXPECT_TRUE(CheckOrderCoupons(order, true, prompt));
        EXPECT_EQ(CouponLines(order), 0) << "cancelled coupon lines go too";
        EXPECT_EQ(LineCount(order), 1);
        EXPECT_DOUBLE_EQ(order.OrderCouponTotalValue, 0);
        EXPECT_DOUBLE_EQ(order.OrderPaymentMoney, 50);
        EXPECT_FALSE(order.UsedTicketNoDiscount) << "taken again from the coupons left";
        EXPECT_TRUE(prompt.AllAnswered());
    }

    model::TPosOrder platform;
    makeOrder(platform, true, 20);
    prompt.ExpectMessage("当前单据消费券存在第三方券，券抵扣金额为0，请删除券处理！");
    // One platform coupon blocks the automatic removal for the whole order: the ordinary and the
    // cancelled line stay as well.
    EXPECT_FALSE(CheckOrderCoupons(platform, true, prompt));
    EXPECT_EQ(CouponLines(platform), 3);

    // An order without coupons passes both checks and no prompt is scripted for it.
    model::TPosOrder none;
    PaidLine(none, 50, 1);
    RecalcPosOrder(none, false, 0);
    EXPECT_TRUE(CheckOrderCoupons(none, true, prompt));
    EXPECT_EQ(CheckOrderCouponsForPayment(none, prompt), couponcheck::kPass);
}

TEST_F(CouponRulesTest, PartialDeductionIsAskedAtCheckoutOnly)
{
    Type("满减券", "现金券");
    model::TPosOrder order;
    PaidLine(order, 30, 1);
    // A coupon of 50 on a spend of 30 can deduct only 30; the 20 lost is what the question is
    // about.
    CouponLine(order, "满减券", 50);
    RecalcPosOrder(order, false, 0);
    ASSERT_NEAR(order.OrderCouponTotalValue, 50, 1e-9);
    ASSERT_NEAR(order.OrderCouponPaymentMoney, 30, 1e-9);
    const std::string question = "当前单据消费券使用总额[50.00]，实际可抵用金额[30.00]，确定要继续？";

    EXPECT_TRUE(CheckOrderCoupons(order, false, prompt)) << "the payment screen asks nothing";
    // Both checks ask the same question, so it is queued once for each. On yes the payment screen
    // reports kPartial instead of a plain pass, and on no both refuse.
    for (const bool yes : {true, false}) {
        prompt.ExpectConfirm(question).Answer(yes);
        EXPECT_EQ(CheckOrderCoupons(order, true, prompt), yes);
        prompt.ExpectConfirm(question).Answer(yes);
        EXPECT_EQ(CheckOrderCouponsForPayment(order, prompt),
                  yes ? couponcheck::kPartial : couponcheck::kRefuse);
    }
    EXPECT_EQ(CouponLines(order), 1);
}

TEST_F(CouponRulesTest, DeductionCheckTenantsRefuseATypeWithNothingToDeduct)
{
    Type("全场券", "现金券");
    model::TTicketParam &only2 = Type("二号券", "现金券", false);
    ListItems(only2, {2});
    // The only line of item 2 is at a promotion price, so this type has nothing to deduct, while
    // the other type can draw on the rest of the order.
    only2.TicketExceptPolicy = true;
    PutTickets();
    model::TPosOrder order;
    PaidLine(order, 100, 1);
    PaidLine(order, 20, 2).OrderDetailPolicyPromotionFlag = true;
    CouponLine(order, "全场券", 10);
    CouponLine(order, "二号券", 10);
    RecalcPosOrder(order, false, 0);
    // The two coupons are worth 20 and the order deducts 20 in total, so the totals hide the type
    // without a deduction. Only the check by type can find it.
    ASSERT_NEAR(order.OrderCouponTotalValue - order.OrderCouponPaymentMoney, 0, 1e-9);

    EXPECT_TRUE(CheckOrderCoupons(order, true, prompt)) << "no tenant is on the shipped list";
    // Turns the check by type on for the session's book; the order is the same one that has just
    // passed.
    tenants.Set(config::tenantlist::CouponDeductionCheck, {"4020"});
    prompt.ExpectMessage("消费券类型[二号券]无抵扣金额，请删除后，再重新结账处理！");
    EXPECT_FALSE(CheckOrderCoupons(order, true, prompt));
    EXPECT_EQ(CouponLines(order), 2);
}

TEST_F(CouponRulesTest, BranchScopeOfASentCoupon)
{
    struct Case
    {
        std::vector<int> applied;
        const char *applyNums;
        const char *exceptions;
        std::vector<int> offline;
        bool usable;
    };
    // The session is branch 5. An applied branch of 0 stands for every branch and outweighs the
    // exception text, and so does "0" in the text of applied branches; the offline exceptions
    // still exclude the branch there. Otherwise an exception beats a matching branch, and no scope
    // at all means usable. Numbers are compared whole: neither "55" nor "15" matches 5.
    const Case cases[] = {
        {{0}, "", "5", {}, true},          {{5}, "", "", {}, true},
        {{5}, "", "5", {}, false},         {{5}, "", "7,8", {}, true},
        {{7}, "", "", {}, false},          {{}, "", "", {}, true},
        {{}, "", "3,5", {}, false},        {{}, "", "55", {}, true},
        {{}, "5", "", {}, true},           {{}, "15", "", {}, false},
        {{}, "3,5,7", "", {}, true},       {{}, "3,5", "5", {}, false},
        {{}, "0", "5", {}, true},          {{}, "0", "", {5}, false},
        {{}, "0", "", {7}, true},
    };
    for (const Case &c : cases) {
        model::TTicketSendDetail coupon;
        for (int b : c.applied)
            coupon.GetAppliedBranchArray()->Add()->AppliedBranchNum = b;
        for (int b : c.offline)
            coupon.GetOfflineExceptionBranchIds()->Add()->AppliedBranchNum = b;
        coupon.ApplyBranchNums = c.applyNums;
        coupon.ExceptionBranchIds = c.exceptions;
        EXPECT_EQ(IsTicketForThisBranch(coupon), c.usable)
            << c.applied.size() << " [" << c.applyNums << "] [" << c.exceptions << "]";
    }
    // True means the branch is absent, so an empty list gives true. "50" and "4,55" contain the
    // digit 5 but not the branch number 5.
    const std::pair<const char *, bool> branchLists[] = {
        {"", true}, {"5", false}, {"50", true}, {"4,5", false}, {"4,55", true}};
    for (const auto &[list, notIn] : branchLists)
        EXPECT_EQ(IsBranchNotInList(list), notIn) << list;
}

TEST_F(CouponRulesTest, CouponLineQueries)
{
    Type("现金券", "现金券");
    model::TPosOrder order;
    PaidLine(order, 30, 1);
    // A fractional amount shows the difference between the queries: the sums keep 2.7, while
    // CountOrderTickets cuts it to 2 whole coupons.
    CouponLine(order, "现金券", 10).OrderDetailAmount = 2.7;
    CouponLine(order, "现金券", 10).OrderDetailTicketUuid = "0123456789abcdef0123456789abcdef";
    CouponLine(order, "现金券", 10).SetOrderDetailState(model::MakeState(linestate::kCancel, ""));
    CouponLine(order, "别的券", 10);
    // Four coupon lines were added; the cancelled one is left out.
    EXPECT_EQ(GetOrderCouponLines(order).size(), 3u);
    EXPECT_DOUBLE_EQ(SumOrderCouponAmount(order), 2.7 + 1 + 1);
    EXPECT_DOUBLE_EQ(SumAnonymousCouponAmount(order), 2.7 + 1 + 1);
    // Counts only the lines of the given type, 2 and 1, and not the line of the other coupon.
    EXPECT_EQ(CountOrderTickets(order, *Cached("现金券")), 2 + 1);
    EXPECT_TRUE(OrderHasCouponLine(order));
    model::TPosOrder plain;
    PaidLine(plain, 30, 1);
    EXPECT_FALSE(OrderHasCouponLine(plain));
    // an empty line slot is passed over, not read
    plain.GetPosOrderDetailArray()->Add(nullptr);
    EXPECT_FALSE(OrderHasCouponLine(plain));
    EXPECT_TRUE(IsOnlineMallSource("美团外卖"));
    EXPECT_TRUE(IsOnlineMallSource("Tessel拼团"));
    EXPECT_FALSE(IsOnlineMallSource("门店"));
}

} // namespace
} // namespace calc::testing
