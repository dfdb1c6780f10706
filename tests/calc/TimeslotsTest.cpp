// Time-slot promotions: the hourly kind, the near-expiry kind, who may take them, and the index
// of the cached list answering as the walk over it.
#include "PromotionFixture.h"
#include "calc/LineMoney.h"
#include "calc/promotions/Timeslots.h"
#include "core/TDateTime.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>

namespace calc::testing {
namespace {

// Keeps its policies in `slots`, which a test fills through Slot and SlotDetail and then hands to
// the cache with PutSlots; ApplyTimeslotPolicy is run on lines made by SlotLine. Items 1 and 2
// both cost 10, so an expected price of 10 means that no promotion lowered the line.
class TimeslotsTest : public PromotionTest
{
protected:
    TimeslotsTest()
    {
        PricedItem(1, 10);
        PricedItem(2, 10);
        // The near-expiry kind depends on this tenant list; NearExpirySlots empties it at the end
        // to show the price falling back to 10.
        tenants.Set(config::tenantlist::StoreDataPreload, {"4020"});
    }
    // Adds a policy valid for the whole of March 2026, up to 23:59:59 on the 31st. The reference
    // points into `slots`, so it must not be used after slots.Clear().
    model::TPolicyTimeslot &Slot(const std::string &no)
    {
        model::TPolicyTimeslot *p = slots.Add();
        p->PolicyTimeslotNo = no;
        p->PolicyTimeslotDateFrom = core::EncodeDateTime(2026, 3, 1, 0, 0, 0, 0);
        p->PolicyTimeslotDateTo = core::EncodeDateTime(2026, 3, 31, 23, 59, 59, 0);
        return *p;
    }
    static model::TPolicyTimeslotDetail &SlotDetail(model::TPolicyTimeslot &p, int item, double price, int fromHour = 9,
                                                    int toHour = 11)
    {
        model::TPolicyTimeslotDetail *d = p.GetPolicyTimeslotDetails()->Add();
        d->PolicyTimeslotNo = p.PolicyTimeslotNo;
        // Count is read after Add, so details are numbered from 1.
        d->PolicyTimeslotDetailNum = p.GetPolicyTimeslotDetails()->Count();
        d->ItemNum = item;
        d->PolicyTimeslotDetailPolicyPrice = price;
        d->PolicyTimeslotDetailTimeFrom = core::EncodeTime(fromHour, 0, 0, 0);
        d->PolicyTimeslotDetailTimeTo = core::EncodeTime(toHour, 0, 0, 0);
        return *d;
    }
    // The cache receives a copy, so an edit made to `slots` afterwards is not seen until PutSlots
    // is called again.
    void PutSlots() { PutList(params::cachekey::TimeslotPromotions, Copy(slots)); }
    model::TPosOrderDetail &SlotLine(model::TPosOrder &order, int itemNum)
    {
        // The line starts at the item's regular price with a quantity of 1, so its money equals
        // its price once recalculated.
        model::TPosOrderDetail &line = ItemLine(order, Cached(itemNum), Cached(itemNum).ItemRegularPrice, 1);
        RecalcPosOrderDetail(line, true);
        return line;
    }
    model::TPolicyTimeslotArray slots;
};

TEST_F(TimeslotsTest, HourlySlots)
{
    struct Case
    {
        const char *Name;
        std::function<void()> Setup;
        core::TDateTime Now;
        double Price;
        const char *Fid;
    };
    // 2 March 2026 is a Monday, the first character of the weekday string, and 10:30 lies inside
    // SlotDetail's default window of 9 to 11.
    const core::TDateTime monday = core::EncodeDateTime(2026, 3, 2, 10, 30, 0, 0);
    const std::vector<Case> cases = {
        {"inside its window", [] {}, monday, 8, "T1"},
        {"outside its window", [] {}, core::EncodeDateTime(2026, 3, 2, 12, 0, 0, 0), 10, ""},
        {"on a weekday whose character is 0", [&] { slots.GetItems(0)->PolicyTimeslotWeekActived = "0111111"; },
         monday, 10, ""},
        {"on a weekday whose character is 1", [&] { slots.GetItems(0)->PolicyTimeslotWeekActived = "1000000"; },
         monday, 8, "T1"},
        {"on an exception day", [&] { slots.GetItems(0)->PolicyTimesExceptionDay = "01,02"; }, monday, 10, ""},
        {"after the policy's end", [&] { slots.GetItems(0)->PolicyTimeslotDateTo = monday - 1.0 / 24; }, monday, 10,
         ""},
        {"a rate detail of 1 marks the line at the old price", [&] {
             // With this type the detail's rate is used in place of its price of 8. A rate of 1
             // gives 10 * 1 = 10: nothing is saved, yet the line still carries the policy's number
             // and flag.
             slots.GetItems(0)->PolicyTimeslotPolicyType = "DISCOUNT";
             slots.GetItems(0)->GetPolicyTimeslotDetails()->GetItems(0)->PolicyTimeslotDetailDiscountRate = 1;
         }, monday, 10, "T1"},
        {"a rate detail of 0.75 on the standard price", [&] {
             slots.GetItems(0)->PolicyTimeslotPolicyType = "DISCOUNT";
             // 10 * 0.75 = 7.5, taken from the regular price and not from the detail's 8.
             slots.GetItems(0)->GetPolicyTimeslotDetails()->GetItems(0)->PolicyTimeslotDetailDiscountRate = 0.75;
         }, monday, 7.5, "T1"},
        {"the first pricing policy in list order wins over a cheaper later one", [&] {
             // T2 offers 5, but T1 comes earlier in the list and already prices the line at 8.
             SlotDetail(Slot("T2"), 1, 5);
         }, monday, 8, "T1"},
        {"a dearer detail is passed over for the next", [&] {
             // 12 is above the regular 10, so T1 leaves the line alone and the search goes on to
             // T2's 9.
             slots.GetItems(0)->GetPolicyTimeslotDetails()->GetItems(0)->PolicyTimeslotDetailPolicyPrice = 12;
             SlotDetail(Slot("T2"), 1, 9);
         }, monday, 9, "T2"},
        {"members only: no member on the order", [&] { slots.GetItems(0)->PolicyTimeslotCardOnly = true; }, monday,
         10, ""},
    };
    for (const Case &c : cases) {
        // Each case starts from a fresh list, so one case's edits to the policy cannot leak into
        // the next.
        slots.Clear();
        SlotDetail(Slot("T1"), 1, 8);
        // Has to run between adding T1 and PutSlots: the setups edit the policy at index 0, and
        // the cache must receive the edited list.
        c.Setup();
        PutSlots();
        now = c.Now;
        model::TPosOrder order;
        model::TPosOrderDetail &line = SlotLine(order, 1);
        // The result is false for priced and unpriced lines alike, so it does not tell whether a
        // promotion was applied; the price, number and flag do.
        EXPECT_FALSE(ApplyTimeslotPolicy(order, line)) << c.Name;
        EXPECT_NEAR(line.OrderDetailPrice, c.Price, 1e-9) << c.Name;
        EXPECT_EQ(line.OrderDetailPolicyFid, c.Fid) << c.Name;
        // An empty expected number stands for an unmarked line: its first character is the
        // terminator, which selects flag 0.
        EXPECT_EQ(line.OrderDetailPolicyFlag, *c.Fid ? kTimeslotPolicyFlag : 0) << c.Name;
        if (*c.Fid) {
            EXPECT_NEAR(line.OrderDetailMoney, c.Price, 1e-9) << c.Name;
        }
    }
}

TEST_F(TimeslotsTest, MembersOnlySlots)
{
    // M1 names no levels and takes any member for item 1; M2 also asks for level 3 or 4 for item
    // 2. The two lines of one order therefore test membership and level separately.
    model::TPolicyTimeslot &p = Slot("M1");
    p.PolicyTimeslotCardOnly = true;
    SlotDetail(p, 1, 8);
    model::TPolicyTimeslot &levels = Slot("M2");
    levels.PolicyTimeslotCardOnly = true;
    levels.PolicyTimeslotLevelIds = "3,4";
    SlotDetail(levels, 2, 7);
    PutSlots();

    struct Case
    {
        const char *Name;
        std::string CustomerId;
        int CardUserNum;
        std::int64_t Level;
        double Price1, Price2;
    };
    // The first two rows carry level 3 and still pay 10, so a level alone does not make a member.
    // The card user of level 5 gets M1's 8 but not M2's 7, as 5 is not in "3,4".
    const std::vector<Case> cases = {
        {"no member", "", 0, 3, 10, 10},
        {"customer id 0 is no member", "0", 0, 3, 10, 10},
        {"a customer of level 3", "41", 0, 3, 8, 7},
        {"a card user of level 5", "", 77, 5, 8, 10},
    };
    for (const Case &c : cases) {
        model::TPosOrder order;
        order.CustomerId = c.CustomerId;
        order.OrderCardUserNum = c.CardUserNum;
        order.CustomerLevel = c.Level;
        model::TPosOrderDetail &a = SlotLine(order, 1);
        model::TPosOrderDetail &b = SlotLine(order, 2);
        ApplyTimeslotPolicy(order, a);
        ApplyTimeslotPolicy(order, b);
        EXPECT_NEAR(a.OrderDetailPrice, c.Price1, 1e-9) << c.Name;
        EXPECT_NEAR(b.OrderDetailPrice, c.Price2, 1e-9) << c.Name;
    }

    // Promotions off for the order: nothing.
    model::TPosOrder off;
    // This customer gets 8 from M1 in the cases above, so the price of 10 comes from the order's
    // switch alone.
    off.CustomerId = "41";
    off.CancleNoPolcy = true;
    model::TPosOrderDetail &line = SlotLine(off, 1);
    ApplyTimeslotPolicy(off, line);
    EXPECT_DOUBLE_EQ(line.OrderDetailPrice, 10);
}

TEST_F(TimeslotsTest, NearExpirySlots)
{
    model::TPolicyTimeslot &p = Slot("N1");
    p.PolicyTimeslotType = "NEAR_EXPIRY_PROMOTION";
    // The smaller threshold is added first, so plain list order would give 8 after both have
    // passed; the expected 6 proves that the larger one is preferred. The default 9 to 11 window
    // does not hold this kind back, since the case at 23:00 is priced.
    SlotDetail(p, 1, 8).PolicyTimeslotDetailMinutesAfter = 600;
    SlotDetail(p, 1, 6).PolicyTimeslotDetailMinutesAfter = 1440;
    PutSlots();

    struct Case
    {
        const char *Name;
        core::TDateTime Now;
        std::string Serial;
        std::string Batch;
        double Price;
    };
    const std::string serial(18, '9');
    const std::vector<Case> cases = {
        {"before 600 minutes", core::EncodeDateTime(2026, 3, 1, 9, 0, 0, 0), serial, "20260301", 10},
        {"after 600 minutes", core::EncodeDateTime(2026, 3, 1, 23, 0, 0, 0), serial, "20260301", 8},
        {"after 1440 minutes the larger wins", core::EncodeDateTime(2026, 3, 2, 10, 30, 0, 0), serial, "20260301", 6},
        {"a serial number not 18 long", core::EncodeDateTime(2026, 3, 2, 10, 30, 0, 0), "12345", "20260301", 10},
        {"a batch of 8 that is no date", core::EncodeDateTime(2026, 3, 2, 10, 30, 0, 0), serial, "2026AB01", 10},
    };
    for (const Case &c : cases) {
        now = c.Now;
        model::TPosOrder order;
        model::TPosOrderDetail &line = SlotLine(order, 1);
        // The serial number and batch must be on the line before the promotion is applied, as both
        // decide whether this kind is considered.
        line.OrderDetailItemSerialNumber = c.Serial;
        line.OrderDetailLotNumber = c.Batch;
        // An unreadable batch date must leave the price alone and not escape as an exception,
        // which would stop the sale line.
        EXPECT_NO_THROW(EXPECT_FALSE(ApplyTimeslotPolicy(order, line))) << c.Name;
        EXPECT_NEAR(line.OrderDetailPrice, c.Price, 1e-9) << c.Name;
    }
    EXPECT_EQ(log.Count("WARN", "商品[1]批次[2026AB01]"), 1);
    // The threshold counts from 00:00:01 on the batch day: 1440 minutes after 2026-03-01 00:00:01
    // is 2026-03-02 00:00:01. In the same way 600 minutes end at 10:00:01 on 1 March, between the
    // 9:00 and 23:00 cases.
    EXPECT_GE(log.Count("INFO", "now:2026-03-02 10:30:00;valid:2026-03-02 00:00:01"), 1);

    // The clock still stands at the last case's 10:30 on 2 March and the cached list is unchanged,
    // so this line would cost 6 if the tenant were still listed.
    tenants.Set(config::tenantlist::StoreDataPreload, {});
    model::TPosOrder order;
    model::TPosOrderDetail &line = SlotLine(order, 1);
    line.OrderDetailItemSerialNumber = serial;
    line.OrderDetailLotNumber = "20260301";
    ApplyTimeslotPolicy(order, line);
    EXPECT_DOUBLE_EQ(line.OrderDetailPrice, 10) << "only for the store-data-preload tenants";

    model::TPolicyTimeslotDetail a, b;
    a.PolicyTimeslotDetailMinutesAfter = 1440;
    b.PolicyTimeslotDetailMinutesAfter = 600;
    // The comparison puts the larger number of minutes first, which is how 1440 comes before 600.
    EXPECT_TRUE(CompareTimeslotMinutesAfter(a, b));
    EXPECT_FALSE(CompareTimeslotMinutesAfter(b, a));
}

// Over seeded random lists and lines the index prices every line as the walk does.
TEST_F(TimeslotsTest, IndexAnswersAsTheWalk)
{
    // Items 3 to 12 cost 13 to 22, so the random detail prices of 5 to 25 fall on both sides of
    // the regular price.
    for (int item = 3; item <= 12; ++item)
        PricedItem(item, 10 + item);
    // The fixed seed makes a failure repeatable with the same build. Another standard library may
    // draw other values from it, so the checks below compare the two answers and do not expect
    // exact prices.
    std::mt19937 random(20260302);
    int priced = 0;
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    for (int round = 0; round < 5; ++round) {
        slots.Clear();
        for (int i = 0; i < 100; ++i) {
            model::TPolicyTimeslot &p = Slot("R" + std::to_string(i));
            p.PolicyTimeslotCardOnly = pick(0, 4) == 0;
            p.PolicyTimeslotPolicyType = pick(0, 2) == 0 ? "DISCOUNT" : "";
            p.PolicyTimeslotType = pick(0, 5) == 0 ? "NEAR_EXPIRY_PROMOTION" : "";
            if (pick(0, 6) == 0)
                p.PolicyTimeslotWeekActived = "0111111";
            for (int d = pick(1, 6); d > 0; --d) {
                // The start hour can reach 11 and the end hour can be 10, so inverted windows
                // occur too, and both searches must treat them alike.
                model::TPolicyTimeslotDetail &detail = SlotDetail(p, pick(1, 12), pick(5, 25), pick(6, 11), pick(10, 22));
                detail.ItemGradeNum = pick(0, 3) == 0 ? 1 : 0;
                detail.PolicyTimeslotDetailCancle = pick(0, 7) == 0;
                detail.PolicyTimeslotDetailDiscountRate = pick(0, 3) * 0.25;
                detail.PolicyTimeslotDetailMinutesAfter = pick(0, 3) * 600;
            }
        }
        PutSlots();
        for (int n = 0; n < 60; ++n) {
            now = core::EncodeDateTime(2026, 3, pick(1, 4), pick(7, 21), pick(0, 59), 0, 0);
            model::TPosOrder order;
            order.CustomerId = pick(0, 1) ? "41" : "";
            model::TPosOrderDetail &line = SlotLine(order, pick(1, 12));
            line.ItemGradeNum = pick(0, 3) == 0 ? 1 : 0;
            // A serial number of 18 characters and a valid batch date keep the near-expiry
            // policies of the list in play beside the hourly ones.
            line.OrderDetailItemSerialNumber = std::string(18, '1');
            line.OrderDetailLotNumber = "20260301";
            // Copied before either run, because applying a promotion changes the line and both
            // searches must start from the same state.
            auto walked = Copy(line);
            calcSession.UseTimeslotIndex = true;
            ApplyTimeslotPolicy(order, line);
            calcSession.UseTimeslotIndex = false;
            ApplyTimeslotPolicy(order, *walked);
            ASSERT_DOUBLE_EQ(line.OrderDetailPrice, walked->OrderDetailPrice) << round << "/" << n;
            ASSERT_EQ(line.OrderDetailPolicyFid, walked->OrderDetailPolicyFid) << round << "/" << n;
            ASSERT_EQ(line.OrderDetailPolicyDetailNum, walked->OrderDetailPolicyDetailNum) << round << "/" << n;
            ASSERT_EQ(line.OrderDetailPolicyFlag, walked->OrderDetailPolicyFlag) << round << "/" << n;
            // Adds 1 for each line that a promotion marked.
            priced += line.OrderDetailPolicyFlag == kTimeslotPolicyFlag;
        }
    }
    // Two searches that never found anything would also agree, so out of the 300 lines more than
    // 30 must be priced.
    EXPECT_GT(priced, 30) << "the cases price lines, not only pass them over";
    // Five rounds make five PutSlots calls; the 60 lines of a round share the index built for its
    // list.
    EXPECT_EQ(calcSession.TimeslotIndexes().Builds(), 5) << "one index per cached list";
}

} // namespace
} // namespace calc::testing
