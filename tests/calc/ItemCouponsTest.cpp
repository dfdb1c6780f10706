// Item and threshold coupons against the order's items: the value of free and priced items with
// the minimum price, the residue of the store-data preload tenants, the threshold and the three
// checkout refusals, and that only coupon lines are ever written.
#include "CalcFixture.h"
#include "calc/OrderTotals.h"
#include "calc/coupons/ItemCoupons.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace calc::testing {
namespace {

// Each test builds an order from item and coupon lines, runs the coupon calculation or a checkout
// check on it and reads the answer from the return value and, where lines are written, from the
// coupon lines. The constructor gives three discountable items, each in a category of its own, and
// starts without preload tenants, so that residue is carried only in the test that lists one.
// Expected messages have to be queued on the prompt before the check that shows them.
class ItemCouponsTest : public CalcTest
{
protected:
    ItemCouponsTest()
    {
        tenants.Set(config::tenantlist::StoreDataPreload, {});
        for (int num : {1, 2, 3}) {
            model::TPosItem *item = AddItem(items, num, "000" + std::to_string(num));
            item->ItemDiscounted = true;
            item->ItemCategoryCode = "0" + std::to_string(num);
        }
        PutCatalogue();
    }
    // Adds an item line whose payment money agrees with price times amount. A negative stdPrice,
    // the default, stands for "same as the price"; zero would be taken as a real standard price.
    model::TPosOrderDetail &Sold(model::TPosOrder &order, int itemNum, double price, double amount,
                                 double stdPrice = -1)
    {
        model::TPosOrderDetail &line = PaidLine(order, price * amount, itemNum);
        line.OrderDetailPrice = price;
        line.OrderDetailAmount = amount;
        line.OrderDetailStdPrice = stdPrice < 0 ? price : stdPrice;
        return line;
    }
    //! What the coupon calculation must not touch on the item lines.
    static std::vector<double> ItemLineState(const model::TPosOrder &order)
    {
        // Five figures per item line go into one flat list in line order, so a plain comparison of
        // two lists catches a change in any of them. Coupon lines are left out because the
        // calculation writes those.
        std::vector<double> state;
        for (int i = 0; i < LineCount(order); ++i) {
            const model::TPosOrderDetail &l = *order.PeekPosOrderDetailArray()->GetItems(i);
            if (IsItemLine(l))
                state.insert(state.end(), {l.OrderDetailAmount, l.OrderDetailPaymentMoney,
                                           l.TicketPayAmount, l.TicketPayMoney,
                                           static_cast<double>(l.OrderDetailCouponFlag)});
        }
        return state;
    }
};

TEST_F(ItemCouponsTest, ValueOfFreeAndPricedItems)
{
    struct Case
    {
        const char *what;
        double items;
        double rate;
        double minimum;
        std::function<void(model::TPosOrder &)> lines;
        double value;
        double quantity;
    };
    // With a rate the coupon is worth the price less the coupon price: 9 - 0.5 x 10 = 4, and with
    // the minimum of 6 in place of the 5 it is 9 - 6 = 3. At 0.95 the coupon price is 9.50, above
    // the 9 charged, so neither value nor quantity is taken.
    const Case cases[] = {
        {"2 free of 3 x 5.00", 2, 0, 0,
         [this](model::TPosOrder &o) { Sold(o, 1, 5, 3); }, 10, 2},
        {"2 free over 8 and 5, dearer first", 2, 0, 0,
         [this](model::TPosOrder &o) {
             Sold(o, 2, 5, 1);
             Sold(o, 1, 8, 1);
         },
         13, 2},
        {"rate 0.5 of standard 10 at price 9", 1, 0.5, 0,
         [this](model::TPosOrder &o) { Sold(o, 1, 9, 1, 10); }, 4, 1},
        {"rate 0.5 raised to the minimum price 6", 1, 0.5, 6,
         [this](model::TPosOrder &o) { Sold(o, 1, 9, 1, 10); }, 3, 1},
        {"a coupon price not below the price takes nothing", 1, 0.95, 0,
         [this](model::TPosOrder &o) { Sold(o, 1, 9, 1, 10); }, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The cases reuse one coupon name, so the parameter of the previous case has to go before
        // the next is added.
        tickets.Clear();
        ItemCoupon("商品券A", c.items, c.rate);
        // Written in every case, zero included, so that the minimum of 6 does not stay on the
        // shared item for the case after it.
        items[0]->ItemMinPrice = c.minimum;
        PutCatalogue();
        model::TPosOrder order;
        c.lines(order);
        model::TPosOrderDetail &coupon = CouponLine(order, "商品券A", 0, "商品券");
        const std::vector<double> before = ItemLineState(order);
        EXPECT_NEAR(CalcItemCouponValue(order, true), c.value, 1e-9);
        EXPECT_NEAR(coupon.OrderDetailPrice, c.value, 1e-9);
        EXPECT_NEAR(coupon.OrderDetailMoney, c.value, 1e-9);
        EXPECT_NEAR(coupon.OrderDetailPaymentMoney, c.value, 1e-9);
        EXPECT_NEAR(coupon.TicketPayAmount, c.quantity, 1e-9);
        EXPECT_EQ(ItemLineState(order), before) << "the item lines are not written";
    }
}

TEST_F(ItemCouponsTest, TheTotalsTakeTheItemCouponValue)
{
    ItemCoupon("商品券A", 2);
    model::TPosOrder order;
    Sold(order, 1, 5, 3);
    CouponLine(order, "商品券A", 0, "商品券");
    RecalcPosOrder(order, false, 0);
    EXPECT_NEAR(order.OrderCouponTotalMoney, 10, 1e-9);
    EXPECT_NEAR(order.OrderPaymentMoney, 5, 1e-9);
    // The coupon line now holds the 10 of the first run; the second run has to replace it, since
    // adding to it would push the payment below 15 - 10 = 5.
    RecalcPosOrder(order, false, 0);
    EXPECT_NEAR(order.OrderPaymentMoney, 5, 1e-9) << "a second run gives the same";
}

TEST_F(ItemCouponsTest, PreloadTenantsCarryTheResidueToTheLastCouponLine)
{
    tenants.Set(config::tenantlist::StoreDataPreload, {"4020"});
    ItemCoupon("商品券A", 1, 0.5, {1});
    ItemCoupon("商品券B", 1, 0.5, {2});
    Ticket("现金券");
    // 9 - 0.5 x 10.01 = 3.995 per line: 3.99 each, the two half fen carried to the last line.
    const auto order = [this](bool cashLast) {
        auto o = std::make_unique<model::TPosOrder>();
        Sold(*o, 1, 9, 1, 10.01);
        Sold(*o, 2, 9, 1, 10.01);
        CouponLine(*o, "商品券A", 0, "商品券");
        CouponLine(*o, "商品券B", 0, "商品券");
        if (cashLast)
            CouponLine(*o, "现金券", 5);
        return o;
    };
    auto carried = order(false);
    EXPECT_NEAR(CalcItemCouponValue(*carried, true), 7.99, 1e-9);
    EXPECT_NEAR(carried->PeekPosOrderDetailArray()->GetItems(2)->OrderDetailMoney, 3.99, 1e-9);
    EXPECT_NEAR(carried->PeekPosOrderDetailArray()->GetItems(3)->OrderDetailMoney, 4.00, 1e-9);

    // With a cash coupon behind them the last coupon line is no item coupon; the residue goes
    // nowhere and the sum stays at 7.98.
    auto dropped = order(true);
    EXPECT_NEAR(CalcItemCouponValue(*dropped, true), 7.98, 1e-9);
    EXPECT_NEAR(dropped->PeekPosOrderDetailArray()->GetItems(3)->OrderDetailMoney, 3.99, 1e-9);
}

TEST_F(ItemCouponsTest, ThresholdCouponsAndTheCheckoutRefusals)
{
    model::TTicketParam &threshold = Ticket("门槛券");
    threshold.TicketCategory = "指定门槛券";
    threshold.TicketLimitMoney = 100;
    threshold.TicketItemOffsetAmount = 1;
    threshold.SetDoorsillCategoryCodes(std::make_unique<model::TPosItemCategoryArray>());
    threshold.PeekDoorsillCategoryCodes()->Add()->PosItemCategoryCode = "01";
    PutTickets();

    model::TPosOrder under;
    // Only item 1 is in category 01, so 40 x 2 = 80 counts and 20 are missing from the limit of
    // 100.
    Sold(under, 1, 40, 2);
    Sold(under, 2, 500, 1); // outside the threshold categories
    model::TPosOrderDetail &coupon = CouponLine(under, "门槛券", 0, "指定门槛券");
    prompt.ExpectMessage(
        "消费券类型[门槛券]必须指定商品范围消费金额达到[100.00]时使用，距离可用门槛还需消费[20.00]元!");
    EXPECT_TRUE(IsThresholdCouponUnmet(under, prompt));
    EXPECT_DOUBLE_EQ(CalcItemCouponValue(under, true), 0) << "a coupon short of its threshold";
    // 80 + 20 reaches the limit exactly, which is enough. The threshold categories only open the
    // coupon: the one item it then pays for may lie outside them, so the 500 line is taken.
    Sold(under, 1, 20, 1);
    EXPECT_FALSE(IsThresholdCouponUnmet(under, prompt));
    EXPECT_NEAR(CalcItemCouponValue(under, true), 500, 1e-9) << "its one item, dearest first";
    EXPECT_NEAR(coupon.TicketPayAmount, 1, 1e-9);

    model::TPosOrder outside;
    Sold(outside, 2, 500, 1);
    CouponLine(outside, "门槛券", 0, "指定门槛券");
    // No line at all is in the threshold categories, which gets a message of its own instead of a
    // missing amount.
    prompt.ExpectMessage("消费券类型[门槛券]当前暂无可抵扣商品, 请选择对应的商品！");
    EXPECT_TRUE(IsThresholdCouponUnmet(outside, prompt));

    model::TPosOrder zero;
    Sold(zero, 1, 10, 1);
    CouponLine(zero, "现金券甲", 5);
    CouponLine(zero, "现金券乙", 0);
    prompt.ExpectMessage("当前单据消费券抵用金额[0.00], 请删除对应的消费券[现金券乙]！");
    EXPECT_TRUE(HasZeroValueCouponLine(zero, prompt));
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(ItemCouponsTest, RedundantCouponsAreReportedByName)
{
    model::TTicketParam &cash = Ticket("满减券");
    cash.SetPosItems(std::make_unique<model::TAppliedItemArray>());
    cash.PeekPosItems()->Add()->ItemNum = 1;
    Ticket("五元券");
    PutTickets();
    model::TPosOrder order;
    model::TPosOrderDetail &covered = Sold(order, 1, 60, 1);
    Sold(order, 2, 30, 1); // not in the coupon's scope
    CouponLine(order, "满减券", 50);
    CouponLine(order, "满减券", 50);
    // Item 1 offers 60: the first coupon takes 50 and the second the remaining 10, so both are of
    // use. The third, added next, finds nothing left and is the one too many.
    EXPECT_FALSE(CheckRedundantCoupons(order, prompt)) << "the second absorbs the last 10";
    CouponLine(order, "满减券", 50);
    prompt.ExpectMessage("当前单据消费券录入数量[3],实际可抵用券数量[2], 请删除对应的消费券[满减券]！");
    EXPECT_TRUE(CheckRedundantCoupons(order, prompt));
    EXPECT_DOUBLE_EQ(order.PeekPosOrderDetailArray()->GetItems(4)->TicketPayMoney, 0);
    EXPECT_DOUBLE_EQ(covered.TicketPayMoney, 0) << "the item line is not written";
    EXPECT_TRUE(prompt.AllAnswered());
}

// Each pass starts its sort from the order the last pass found; whatever moved in between, the
// copies must come out as a fresh stable sort by price, then payment money, puts them.
TEST_F(ItemCouponsTest, CouponOrderStaysRightAcrossPasses)
{
    model::TPosOrder order;
    // Prices repeat every 11 lines and amounts every 4, so many lines share a price, but within 40
    // lines no pair of price and payment money occurs twice; full ties first appear in the step
    // that makes them.
    for (int i = 0; i < 40; ++i)
        Sold(order, 1 + i % 3, 1 + (i * 7) % 11, 1 + i % 4);
    auto expected = [&] {
        std::vector<const model::TPosOrderDetail *> lines;
        for (int i = 0; i < LineCount(order); ++i)
            lines.push_back(order.PeekPosOrderDetailArray()->GetItems(i));
        std::stable_sort(lines.begin(), lines.end(), [](const auto *a, const auto *b) {
            if (a->OrderDetailPrice != b->OrderDetailPrice)
                return a->OrderDetailPrice > b->OrderDetailPrice;
            return a->OrderDetailPaymentMoney > b->OrderDetailPaymentMoney;
        });
        return lines;
    };
    auto line = [&](int i) -> model::TPosOrderDetail & { return *order.PeekPosOrderDetailArray()->GetItems(i); };
    const std::vector<std::pair<const char *, std::function<void()>>> steps = {
        {"first pass", [] {}},
        {"nothing moved", [] {}},
        {"one line's money up", [&] { line(20).OrderDetailPaymentMoney += 30; }},
        {"one line's price down", [&] { line(3).OrderDetailPrice = 0.5; }},
        {"equal keys keep the line order", [&] {
             line(5).OrderDetailPrice = line(6).OrderDetailPrice = 4;
             line(5).OrderDetailPaymentMoney = line(6).OrderDetailPaymentMoney = 8;
         }},
        {"every line moved", [&] {
             for (int i = 0; i < LineCount(order); ++i)
                 line(i).OrderDetailPrice = i;
         }},
        {"a line added", [&] { Sold(order, 2, 50, 1); }},
    };
    for (const auto &[what, change] : steps) {
        change();
        // Pointers are compared, not figures, so two lines with equal keys in the wrong order are
        // noticed.
        std::vector<const model::TPosOrderDetail *> got;
        for (const TSaleLineCopy &copy : GetSaleLineCopies(order, true))
            got.push_back(copy.Line);
        EXPECT_EQ(got, expected()) << what;
    }
}

} // namespace
} // namespace calc::testing
