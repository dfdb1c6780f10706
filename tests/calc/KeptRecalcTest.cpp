// What the calculation keeps between recalculations (the grouping of the order points, the
// coupon order and working room of the item coupons) never changes an answer: an order is
// changed between passes in many ways, recalculated in the session that keeps them, and the
// same order as it stood before is recalculated in a fresh session; every figure of the order
// and of its lines must be the same to the last bit.
#include "PointFixture.h"
#include "calc/LineMoney.h"
#include "calc/OrderTotals.h"
#include "calc/points/OrderPoints.h"
#include "calc/points/PointPolicyIndex.h"
#include "core/TDateTime.h"
#include "model/runtime/CloneOf.h"
#include "params/cache/ParamCacheKeys.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace calc::testing {
namespace {

// One order goes through a list of named changes and then seeded random ones, and after each of
// them Compare recalculates it twice: in place in calcSession, which lives through the whole test,
// and as a copy in a session made for that one call. Changes add up, so a step starts from what
// the earlier ones left in the order, the parameter lists and the clock. Both sessions are set up
// by Configure, so what the first has kept is the only difference. Counters at the end show that
// points and coupons were really in play.
class KeptRecalcTest : public PointTest
{
protected:
    KeptRecalcTest()
    {
        // Twelve items over four categories (0101 under 01), item 3 (in 02) with grades that
        // earn nothing (2) and that follow the item (0), item 7 not earning.
        for (int num = 1; num <= 12; ++num) {
            model::TPosItem &item = PricedItem(num, 2 + num * 1.5, codes[static_cast<std::size_t>(num % 4)]);
            item.ItemPointActived = num != 7;
            item.ItemPointValue = 1 + num % 3;
        }
        model::TPosItem &graded = *FindItem(3);
        graded.ItemCategoryCode = "02";
        AddGrade(graded, 31, "G31")->ItemGradePointActived = 2;
        AddGrade(graded, 32, "G32")->ItemGradePointActived = 0;
        PutCatalogue();
        Category("01", "");
        Category("0101", "01");
        Category("02", "");
        Category("03", "");
        Category("09", "");
        PutList(params::cachekey::PosItemCategories, Copy(categories));

        // Level 3 by consumption with category rules (one without consume money), level 4 by
        // consumption leaving out promoted and hand-changed lines, level 5 by the card type,
        // level 6 per item. A point for about every unit of money, so that any line's change
        // shows in the whole points.
        model::TVipPointRule &byCategory = Rule(3, pointrule::kConsumption);
        // No item carries code 01 itself; items 4, 8 and 12 sit in its child 0101 and can reach
        // this rule only through the parent. Category 02 has no terms here.
        RuleCategory(byCategory, "01", 2, 1);
        RuleCategory(byCategory, "03", 0.5, 1);
        RuleCategory(byCategory, "09", 0, 1);
        model::TVipPointRule &strict = Rule(4, pointrule::kConsumption);
        strict.DiscountItemNoPoint = true;
        strict.ManualChangedNoPoint = true;
        strict.RuleMoney = 0.7;
        Rule(5, pointrule::kByCardType);
        Rule(6, pointrule::kPerItem);
        // Rules still at 10 are lowered to 1; the strict rule was set to 0.7 before and keeps it.
        for (int i = 0; i < rules.Count(); ++i)
            if (rules[i]->RuleMoney == 10)
                rules[i]->RuleMoney = 1;
        PutRules();
        model::TCardType &type = CardType(5);
        type.PointMoney = 0.8;
        type.PointValue = 3;
        type.SupportPoint = true;
        CardType(6).SupportPoint = false;
        PutCardTypes();

        // Item point promotions for items 2 and 5, one by category 03 in the afternoon.
        PolicyItem(Policy(pointpolicy::kItem, 2), 2);
        PolicyItem(Policy(pointpolicy::kItem, 3), 5);
        model::TPointPolicy &afternoon = Policy(pointpolicy::kItem, 1.5);
        afternoon.PointPolicyItemCategory = "03";
        // Holds from 14:00: the step that sets the clock to 15:00 brings it into force, and the
        // one that sets 9:00 of the next day takes it out again.
        afternoon.PointPolicyTimeFrom = core::EncodeTime(14, 0, 0, 0);
        PutPolicies();

        // Three item coupons: two of item scopes, one free of scope, one priced at a rate.
        ItemCoupon("商品券A", 2, 0, {1, 2, 3, 4});
        // This scope does not overlap the one above, but the coupon without a scope competes with
        // both, so an item line can be wanted by two coupons.
        ItemCoupon("商品券B", 1, 0.5, {5, 6, 7, 8, 9});
        ItemCoupon("商品券C", 3, 0, {});
        Configure(calcSession);
    }

    void Configure(TCalcSession &s)
    {
        s.RemotePosCache = cache;
        s.PolicySaleAmounts = sold;
        // The limit is read from the fixture at each call, so a step that changes maxMagnification
        // reaches both sessions without a new Configure.
        s.MaxPointMagnificationPort = [this] { return maxMagnification; };
    }
    // Returns null for an unknown number, and callers dereference the result at once: ask only for
    // 1 to 12, the items the constructor adds.
    model::TPosItem *FindItem(int num)
    {
        for (int i = 0; i < items.Count(); ++i)
            if (items[i]->ItemNum == num)
                return items[i];
        return nullptr;
    }
    //! A sale line of the item, its money from price and amount.
    model::TPosOrderDetail &Sold(int itemNum, double price, double amount)
    {
        model::TPosOrderDetail &line = ItemLine(order, *FindItem(itemNum), price, amount);
        RecalcPosOrderDetail(line, true);
        return line;
    }
    void AddCoupon(const std::string &name)
    {
        CouponLine(order, name, 0, std::string(couponkind::kItem)).OrderDetailAmount = 1;
    }
    model::TPosOrderDetail &At(int i) { return *order.PeekPosOrderDetailArray()->GetItems(i); }
    int Count() { return LineCount(order); }
    //! The positions of the item lines.
    std::vector<int> ItemLines()
    {
        // Positions go stale as soon as a line is added or removed, so callers fetch a new list
        // after each change.
        std::vector<int> at;
        for (int i = 0; i < Count(); ++i)
            if (IsItemLine(At(i)))
                at.push_back(i);
        return at;
    }

    //! Every figure of the order and its lines that a recalculation writes.
    static std::vector<double> Figures(const model::TPosOrder &o)
    {
        std::vector<double> f{o.OrderPoint,         o.OrderTotalMoney,       o.OrderPaymentMoney,
                              o.OrderDiscountMoney, o.OrderCouponTotalMoney, o.OrderGrossProfit,
                              o.OrderRound};
        for (int i = 0; i < LineCount(o); ++i) {
            const model::TPosOrderDetail &l = *o.PeekPosOrderDetailArray()->GetItems(i);
            f.insert(f.end(), {l.OrderDetailPrice, l.OrderDetailMoney, l.OrderDetailPaymentMoney,
                               l.OrderDetailAmount, l.TicketPayAmount, l.TicketPayMoney,
                               static_cast<double>(l.OrderDetailCouponFlag)});
        }
        return f;
    }

    //! Recalculates the order in the kept session and a copy of it, as it stood, in a fresh
    //! one; the two must agree exactly.
    void Compare(const std::string &what)
    {
        // Copied before the recalculation, which writes into the order; a later copy would start
        // from results instead of from the same input.
        const std::unique_ptr<model::TPosOrder> copy = model::CloneOf(order);
        RecalcPosOrder(order, true, 0);
        {
            TCalcSession fresh;
            Configure(fresh);
            // Makes the fresh session the current one until the block closes. It is declared after
            // the session, so it is destroyed first and does not outlive what it refers to.
            TScopedCalcSession inFresh(fresh);
            RecalcPosOrder(*copy, true, 0);
        }
        const std::vector<double> kept = Figures(order);
        const std::vector<double> anew = Figures(*copy);
        ASSERT_EQ(kept.size(), anew.size()) << what;
        // No tolerance here: the same operations in the same order give the same bits, and a
        // tolerance would hide a kept sum that had been adjusted instead of rebuilt.
        for (std::size_t k = 0; k < kept.size(); ++k)
            ASSERT_EQ(kept[k], anew[k]) << what << ": figure " << k;

        ++compared;
        earned += order.OrderPoint > 0;
        covered += order.OrderCouponTotalMoney > 0;
    }

    const std::vector<std::string> codes{"0101", "02", "03", "09"};
    double maxMagnification = 0;
    model::TPosOrder order;
    int compared = 0;
    int earned = 0;
    int covered = 0;
};

TEST_F(KeptRecalcTest, KeptAnswersAreThoseOfAFreshSession)
{
    order.CustomerId = "41";
    order.CustomerLevel = 3;
    // Prices run from 2 to 14 and repeat after 13 lines, items after 12 and amounts after 3, so
    // the lines of one item differ in price.
    for (int i = 0; i < 30; ++i)
        Sold(1 + i % 12, 2 + (i * 7) % 13, 1 + i % 3);
    AddCoupon("商品券A");
    AddCoupon("商品券B");
    AddCoupon("商品券C");
    Payment(order, "现金", 500);

    // Both lines are released before either is set, so neither is destroyed by the other's move. A
    // random swap may name one position twice; then the last SetItems puts the single line back.
    auto swapLines = [&](int a, int b) {
        model::TPosOrderDetailArray &lines = *order.PeekPosOrderDetailArray();
        std::unique_ptr<model::TPosOrderDetail> first = lines.ReleaseItem(a);
        std::unique_ptr<model::TPosOrderDetail> second = lines.ReleaseItem(b);
        lines.SetItems(a, std::move(second));
        lines.SetItems(b, std::move(first));
    };
    auto reprice = [&](int i, double price) {
        At(i).OrderDetailPrice = price;
        RecalcPosOrderDetail(At(i), true);
    };
    // Positions are those of the moment a step runs: 0 to 29 are the first item lines and 30 to 32
    // the coupons, until a line is added or removed. A new step that adds or removes lines
    // therefore shifts what the later ones touch.
    const std::vector<std::pair<std::string, std::function<void()>>> steps = {
        {"first pass", [] {}},
        {"nothing changed", [] {}},
        {"one line's price", [&] { reprice(4, 11.5); }},
        {"one line's amount", [&] {
             At(5).OrderDetailAmount = 4;
             RecalcPosOrderDetail(At(5), true);
         }},
        {"one line's payment money alone", [&] { At(6).OrderDetailPaymentMoney += 0.37; }},
        {"another item on a line", [&] {
             At(7).ItemNum = 5;
             At(7).SetPosItem(Copy(*FindItem(5)));
         }},
        {"a grade that earns nothing", [&] {
             At(2).ItemNum = 3;
             At(2).SetPosItem(Copy(*FindItem(3)));
             At(2).ItemGradeNum = 31;
         }},
        {"a grade that follows the item", [&] { At(2).ItemGradeNum = 32; }},
        {"a line returned", [&] { At(9).SetOrderDetailState(model::MakeState(linestate::kReturn, "")); }},
        {"a line cancelled", [&] { At(10).SetOrderDetailState(model::MakeState(linestate::kCancel, "")); }},
        {"a line sold again", [&] { At(10).SetOrderDetailState(model::MakeState(linestate::kSale, "")); }},
        {"a promoted line under the strict rule", [&] {
             order.CustomerLevel = 4;
             At(11).OrderDetailPolicyPromotionFlag = true;
         }},
        {"a hand-changed line", [&] { At(12).OrderDetailManualChanged = true; }},
        {"the promotion taken off", [&] { At(11).OrderDetailPolicyPromotionFlag = false; }},
        {"back to the category rule", [&] { order.CustomerLevel = 3; }},
        {"a line added", [&] { Sold(2, 30, 2); }},
        {"a line removed", [&] { order.PeekPosOrderDetailArray()->Delete(3); }},
        {"two lines swapped", [&] { swapLines(0, 8); }},
        {"equal keys on two lines of other items", [&] {
             for (const int i : {13, 14}) {
                 At(i).ItemNum = i == 13 ? 2 : 6;
                 At(i).SetPosItem(Copy(*FindItem(At(i).ItemNum)));
                 At(i).OrderDetailAmount = 2;
                 reprice(i, 40);
             }
         }},
        {"the two lines of equal keys swapped", [&] { swapLines(13, 14); }},
        {"every coupon removed", [&] {
             // Runs from the end backwards, so a deletion moves only lines already looked at.
             for (int i = Count() - 1; i >= 0; --i)
                 if (IsCouponLine(At(i)))
                     order.PeekPosOrderDetailArray()->Delete(i);
         }},
        {"a point payment", [&] { Payment(order, "积分消费", 12); }},
        {"the coupons back", [&] {
             AddCoupon("商品券A");
             AddCoupon("商品券B");
             AddCoupon("商品券C");
         }},
        {"a cash-back line", [&] {
             // Appended last, and the scans in between add no line, which is why the next two
             // steps find it at Count() - 1.
             Line(order, 15, 1, 15, linestate::kSale, linetype::kCashBack).OrderDetailPaymentMoney = 15;
         }},
        {"the cash-back line of another kind", [&] { At(Count() - 1).OrderDetailType = std::string(linetype::kCountCard); }},
        {"the cash-back line back", [&] { At(Count() - 1).OrderDetailType = std::string(linetype::kCashBack); }},
        {"the order's own multiple", [&] { order.DefaultPointMultiple = 2; }},
        {"a maximum magnification", [&] { maxMagnification = 2.5; }},
        {"the afternoon's policy", [&] { now = core::EncodeDateTime(2026, 3, 2, 15, 0, 0, 0); }},
        {"points by the card type", [&] {
             order.CustomerLevel = 5;
             order.OrderCardType = 5;
             order.OrderCardUserNum = 77;
         }},
        {"a card type without points", [&] { order.OrderCardType = 6; }},
        {"per item", [&] {
             order.OrderCardType = 0;
             order.CustomerLevel = 6;
         }},
        {"a walk-in customer", [&] { order.CustomerId = "0"; }},
        {"the member back", [&] {
             order.CustomerId = "41";
             order.CustomerLevel = 3;
         }},
        {"a coupon removed", [&] {
             for (int i = Count() - 1; i >= 0; --i)
                 if (IsCouponLine(At(i))) {
                     order.PeekPosOrderDetailArray()->Delete(i);
                     break;
                 }
         }},
        {"a coupon added", [&] { AddCoupon("商品券C"); }},
        {"a coupon's scope changed", [&] {
             // From here on several steps leave the order alone and change only the parameter
             // lists, so whatever was kept from an old list must no longer be used once the new
             // one is put.
             tickets[0]->PeekPosItems()->Add()->ItemNum = 10;
             PutTickets();
         }},
        {"new category terms", [&] {
             rules[0]->PeekPointRuleCategorys()->GetItems(0)->ConsumeMoney = 0.25;
             PutRules();
         }},
        {"a category moved under another", [&] {
             categories[1]->ParentCategoryCode = "03";
             PutList(params::cachekey::PosItemCategories, Copy(categories));
         }},
        {"a new item list", [&] {
             FindItem(2)->ItemPointActived = false;
             FindItem(4)->ItemCategoryCode = "03";
             PutCatalogue();
         }},
        {"new point policies", [&] {
             PolicyItem(Policy(pointpolicy::kItem, 4), 1);
             PutPolicies();
         }},
        {"the next day", [&] { now = core::EncodeDateTime(2026, 3, 3, 9, 0, 0, 0); }},
    };
    for (const auto &[what, change] : steps) {
        change();
        Compare(what);
        // An ASSERT in Compare returns only from Compare, so the test has to ask for the failure
        // itself and stop; going on could report the same difference again after later steps.
        if (::testing::Test::HasFatalFailure())
            return;
        // A scan after each change: one line's money only, which the kept answers serve.
        const std::vector<int> at = ItemLines();
        reprice(at[at.size() / 2], 3 + compared % 7);
        Compare(what + ", then a scan");
        if (::testing::Test::HasFatalFailure())
            return;
    }

    // Seeded random changes, most of them scans.
    std::mt19937 random(45);
    // Both bounds can come up: pick(3, 6) takes the remainder by 4, which is 0 to 3, and adds it
    // to 3. The seed is fixed, so a failing run can be repeated.
    auto pick = [&](int lo, int hi) { return lo + static_cast<int>(random() % static_cast<unsigned>(hi - lo + 1)); };
    for (int n = 0; n < 300; ++n) {
        const std::vector<int> at = ItemLines();
        const int i = at[static_cast<std::size_t>(pick(0, static_cast<int>(at.size()) - 1))];
        std::string what;
        // Of the twelve draws 0 to 6 have a case each and 7 to 11 fall to the default, so about 5
        // in 12 are scans.
        switch (pick(0, 11)) {
        case 0:
            what = "item";
            At(i).ItemNum = pick(1, 12);
            At(i).SetPosItem(Copy(*FindItem(At(i).ItemNum)));
            // Only item 3 has grades; any other item gets 0, or the grade of the item that was on
            // the line before would stay.
            At(i).ItemGradeNum = At(i).ItemNum == 3 ? std::array<int, 3>{0, 31, 32}[pick(0, 2)] : 0;
            break;
        case 1:
            what = "state";
            At(i).SetOrderDetailState(
                model::MakeState(std::array<int, 3>{linestate::kSale, linestate::kReturn, linestate::kCancel}[pick(0, 2)], ""));
            break;
        case 2:
            what = "flags";
            At(i).OrderDetailPolicyDiscountFlag = pick(0, 1);
            At(i).OrderDetailManualChanged = pick(0, 1);
            break;
        case 3:
            what = "add or remove";
            // At 10 item lines or fewer the draw adds a line instead of removing one, which keeps
            // the list from running empty; the pick of a position above needs at least one item
            // line.
            if (pick(0, 1) && at.size() > 10)
                order.PeekPosOrderDetailArray()->Delete(i);
            else
                Sold(pick(1, 12), pick(1, 40), pick(1, 3));
            break;
        case 4:
            what = "swap";
            swapLines(i, at[static_cast<std::size_t>(pick(0, static_cast<int>(at.size()) - 1))]);
            break;
        case 5:
            what = "level";
            // Card type 5 goes with level 5 only; the other levels set it back to 0.
            order.CustomerLevel = pick(3, 6);
            order.OrderCardType = order.CustomerLevel == 5 ? 5 : 0;
            break;
        case 6:
            what = "magnification";
            maxMagnification = pick(0, 1) * 3;
            break;
        default:
            what = "scan";
            reprice(i, pick(1, 60) * 0.5);
            break;
        }
        Compare("random " + std::to_string(n) + " " + what);
        if (::testing::Test::HasFatalFailure())
            return;
    }
    // Two passes that both give zero agree without proving anything, so more than half of them
    // must have earned points and, below, used item coupons.
    EXPECT_GT(earned, compared / 2) << "most passes earn points";
    EXPECT_GT(covered, compared / 2) << "most passes take item coupons";
}

} // namespace
} // namespace calc::testing
