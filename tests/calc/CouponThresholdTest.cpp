// Whether a member's sent coupon can be used on the order: the four categories with their
// qualifying lines and money, the promotion and hand-change rules, the valid start and a
// parameter that is not cached.
#include "CalcFixture.h"
#include "calc/coupons/CouponThreshold.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace calc::testing {
namespace {

// One table-driven test asks IsCouponThresholdUnmet about a newly built order and coupon for each
// row, so no row sees the lines of another. The constructor publishes the items and the coupon
// parameters that the rows refer to by name; a row only says which lines to sell and which answer
// to expect. The answer runs against usability: true means that the coupon cannot be used.
class CouponThresholdTest : public CalcTest
{
protected:
    CouponThresholdTest()
    {
        // Item 1 is the one marked as discountable here: the same 10.00 sale meets the discount
        // coupon on item 1 and fails it on item 2.
        AddItem(items, 1, "0001")->ItemDiscounted = true;
        AddItem(items, 2, "0002");
        PutCatalogue();
        model::TTicketParam &voucher = Ticket("抵用券");
        voucher.TicketCategory = "购物抵用券";
        voucher.AllItem = true;
        voucher.TicketLimitMoney = 100;
        model::TTicketParam &promoFree = Ticket("不含促销券");
        promoFree.TicketCategory = "购物抵用券";
        promoFree.AllItem = true;
        promoFree.MoneyExceptPromotionItems = true;
        promoFree.TicketLimitMoney = 10;
        model::TTicketParam &item = Ticket("二号商品券");
        item.TicketCategory = "商品券";
        item.SetPosItems(std::make_unique<model::TAppliedItemArray>());
        // Without AllItem the listed items decide: 1.00 of item 2 is enough, while 100.00 of item
        // 1 is not.
        item.PeekPosItems()->Add()->ItemNum = 2;
        model::TTicketParam &threshold = Ticket("门槛券");
        threshold.TicketCategory = "指定门槛券";
        threshold.DoorsillAllItem = true;
        threshold.TicketLimitMoney = 50;
        model::TTicketParam &discount = Ticket("八折券");
        discount.TicketCategory = "消费折扣券";
        discount.AllItem = true;
        discount.TicketDiscountRate = 0.8;
        model::TTicketParam &free = Ticket("无门槛抵用券");
        free.TicketCategory = "购物抵用券";
        free.AllItem = true;
        Ticket("现金券").TicketCategory = "现金券";
        PutTickets();
    }
};

TEST_F(CouponThresholdTest, CategoriesQualifyingLinesAndValidStart)
{
    using Build = std::function<void(model::TPosOrder &)>;
    struct Case
    {
        const char *what;
        const char *coupon;
        Build build;
        bool unmet;
        double validStartDays = 0; // days from now; 0: no start
    };
    const auto paid = [this](double money, int item) {
        // Money and item are captured by value because the builder runs in the loop, after paid
        // has returned.
        return [this, money, item](model::TPosOrder &o) { PaidLine(o, money, item); };
    };
    // The rows with 99.9995 and 99.998 against a limit of 100 pin the tolerance to at least 0.0005
    // and less than 0.002.
    const Case cases[] = {
        {"voucher reaching 100 within the tolerance", "抵用券", paid(99.9995, 1), false},
        {"voucher short by 0.002", "抵用券", paid(99.998, 1), true},
        {"voucher on an empty order", "抵用券", [](model::TPosOrder &) {}, true},
        {"voucher without a minimum spend on any line", "无门槛抵用券", paid(0.5, 2), false},
        {"voucher without a minimum spend on an empty order", "无门槛抵用券",
         [](model::TPosOrder &) {}, true},
        {"promoted line counts as found but adds no money", "不含促销券",
         [this](model::TPosOrder &o) {
             // The 50.00 stays out of the sum, so only the 5.00 of item 2 counts against the limit
             // of 10; the next row raises that to exactly 10 and passes.
             PaidLine(o, 50, 1).OrderDetailPolicyPromotionFlag = true;
             PaidLine(o, 5, 2);
         },
         true},
        {"promoted line with enough other money", "不含促销券",
         [this](model::TPosOrder &o) {
             PaidLine(o, 50, 1).OrderDetailPolicyPromotionFlag = true;
             PaidLine(o, 10, 2);
         },
         false},
        {"hand-changed line adds no money", "不含促销券",
         [this](model::TPosOrder &o) { PaidLine(o, 50, 1).OrderDetailManualChanged = true; },
         true},
        {"item coupon on its item", "二号商品券", paid(1, 2), false},
        {"item coupon without its item", "二号商品券", paid(100, 1), true},
        {"threshold coupon over its threshold", "门槛券", paid(60, 1), false},
        {"threshold coupon under its threshold", "门槛券", paid(40, 1), true},
        {"discount coupon on a line dearer than its rate", "八折券", paid(10, 1), false},
        {"discount coupon on an item without discounts", "八折券", paid(10, 2), true},
        {"discount coupon on a line already at its rate", "八折券",
         [this](model::TPosOrder &o) {
             model::TPosOrderDetail &line = PaidLine(o, 8, 1);
             // The coupon would price the line at 0.8 x 10 = 8, which is no lower than the 8
             // already charged, so there is nothing left to discount.
             line.OrderDetailStdPrice = 10;
         },
         true},
        {"a category the till does not know", "现金券", paid(100, 1), true},
        {"a parameter that is not cached", "无名券", paid(100, 1), true},
        {"valid from tomorrow", "抵用券", paid(200, 1), true, 1},
        {"valid since this morning", "抵用券", paid(200, 1), false, -0.4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        model::TPosOrder order;
        c.build(order);
        model::TTicketSendDetail coupon;
        coupon.TicketSendDetailType = c.coupon;
        // A start of -0.4 lies 9.6 hours before now and a start of 1 a full day after it; rows
        // without one keep the coupon's default.
        if (c.validStartDays != 0)
            coupon.TicketSendDetailValidStart = now + c.validStartDays;
        EXPECT_EQ(IsCouponThresholdUnmet(order, coupon), c.unmet);
    }
}

} // namespace
} // namespace calc::testing
