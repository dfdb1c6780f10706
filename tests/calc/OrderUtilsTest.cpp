// Order utilities: the default tender, the item text and its cut, the mergeable sale line, the
// payment look-ups and the predicates on lines and coupons.
#include "CalcFixture.h"
#include "calc/OrderUtils.h"
#include "core/Gbk.h"

#include <gtest/gtest.h>

namespace calc::testing {
namespace {

TEST_F(CalcTest, DefaultTenderIsCashUnlessTheSaleModeHasExactlyOneType)
{
    auto modes = std::make_unique<model::TSaleModeArray>();
    modes->Add()->SaleModeName = "团购";
    (*modes)[0]->SaleModePay = "微信支付";
    modes->Add()->SaleModeName = "外卖";
    (*modes)[1]->SaleModePay = "微信支付,支付宝";
    PutList(params::cachekey::SaleModes, std::move(modes));
    model::TPosOrder order;
    EXPECT_EQ(DefaultTenderOfOrder(order), "现金");
    order.OrderSource = "团购";
    EXPECT_EQ(DefaultTenderOfOrder(order), "微信支付");
    order.OrderSource = "外卖";
    EXPECT_EQ(DefaultTenderOfOrder(order), "现金");
    order.OrderSource = "无此模式";
    EXPECT_EQ(DefaultTenderOfOrder(order), "现金");
}

TEST_F(CalcTest, ItemTextListsTheLinesAndIsCutWithoutSplittingACharacter)
{
    model::TPosOrder order;
    model::TPosOrderDetail &sale = PaidLine(order, 9.9, 1);
    sale.OrderDetailItem = "苹果";
    sale.OrderDetailAmount = 1.5;
    model::TPosOrderDetail &present = PaidLine(order, 0, 1);
    present.OrderDetailItem = "赠品";
    present.SetOrderDetailState(model::MakeState(linestate::kPresent, ""));
    PaidLine(order, 5, 1).SetOrderDetailState(model::MakeState(linestate::kCancel, ""));
    EXPECT_EQ(GetOrderItemsText(order), "苹果(数量1.50小计9.90),赠品(数量1.00小计0)");

    model::TPosOrder many;
    for (int i = 0; i < 30; ++i) {
        model::TPosOrderDetail &line = PaidLine(many, 1, 1);
        line.OrderDetailItem = i % 2 ? "a香蕉" : "香蕉";
    }
    const std::string text = GetOrderItemsText(many);
    const std::size_t width = core::GbkWidth(text);
    EXPECT_LE(width, 250u);
    EXPECT_GE(width, 249u);
    EXPECT_EQ(core::GbkToUtf8(core::Utf8ToGbk(text)), text) << "no half character";
}

TEST_F(CalcTest, ScannedUnitsMergeOnlyIntoPlainSaleLines)
{
    Sale().PrefixOfWeightItem = "28";
    model::TPosItem *item = AddItem(items, 40, "0040");
    PutCatalogue();
    model::TPosOrder order;
    model::TPosOrderDetail &plain = ItemLine(order, *item, 5, 1);
    model::TPosOrderDetail &special = ItemLine(order, *item, 4, 1);
    special.OrderDetailPolicyPromotionFlag = true;
    special.OrderDetailPolicyFid = "TJ001";
    model::TPosOrderDetail &weighed = ItemLine(order, *item, 5, 0.5);
    weighed.OrderDetailItemSerialNumber = "2800401005003";
    EXPECT_EQ(FindMergeableSaleLine(&order, *item, nullptr), 0);
    plain.OrderDetailManualChanged = true;
    EXPECT_EQ(FindMergeableSaleLine(&order, *item, nullptr), -1);
    EXPECT_EQ(FindMergeableSaleLine(nullptr, *item, nullptr), -1);
}

TEST_F(CalcTest, LineAndCouponPredicates)
{
    model::TPosOrder empty;
    EXPECT_TRUE(IsAllLinesCancelledOrReturned(empty));
    EXPECT_TRUE(OrderHasNoSaleLines(empty));
    EXPECT_FALSE(HasReturnLine(empty));

    model::TTicketParam &limited = Ticket("限量券");
    limited.TicketCategory = "商品券";
    limited.TicketDailyLimit = 2;
    limited.TicketExceptMemberPrice = true;
    PutTickets();
    model::TPosOrder order;
    PaidLine(order, 10, 1).SetOrderDetailState(model::MakeState(linestate::kCancel, ""));
    model::TPosOrderDetail &coupon = CouponLine(order, "限量券", 5);
    coupon.SetOrderDetailState(model::MakeState(linestate::kCancel, ""));
    EXPECT_FALSE(HasCouponLine(order));
    EXPECT_FALSE(HasDailyLimitCouponLine(order));
    EXPECT_TRUE(HasMemberPriceExceptCoupon(order)) << "cancelled lines count here";
    EXPECT_FALSE(HasActiveMemberPriceExceptCoupon(order));
    coupon.SetOrderDetailState(model::MakeState(linestate::kSale, ""));
    EXPECT_TRUE(HasCouponLine(order));
    EXPECT_TRUE(HasDailyLimitCouponLine(order));
    EXPECT_FALSE(IsAllLinesCancelledOrReturned(order));

    model::TPosOrderDetail &returned = PaidLine(order, 3, 1);
    returned.SetOrderDetailState(model::MakeState(linestate::kReturn, ""));
    EXPECT_TRUE(HasReturnLine(order));
    EXPECT_EQ(FindFirstReturnLine(order), &returned);

    order.ClientFid = "C1";
    EXPECT_FALSE(IsThirdPartyClientOrder(order));
    tenants.Set(config::tenantlist::ThirdPartyPayment, {"4020"});
    EXPECT_TRUE(IsThirdPartyClientOrder(order));
}

TEST_F(CalcTest, OrderTotalsAreCheckedOnlyForTheListedTenants)
{
    model::TPosOrder order;
    PaidLine(order, 10, 1).OrderDetailDiscount = 1;
    order.OrderTotalMoney = 50;
    EXPECT_TRUE(IsOrderTotalConsistent(order));
    tenants.Set(kOrderTotalCheckTenants, {"4020"});
    EXPECT_FALSE(IsOrderTotalConsistent(order));
    order.OrderTotalMoney = 10.4;
    order.OrderDiscountMoney = 1.5;
    EXPECT_TRUE(IsOrderTotalConsistent(order));
}

TEST_F(CalcTest, StoredValueCardPaymentsAndPaymentLookups)
{
    model::TPosOrder order;
    Payment(order, "储值卡", 10).PaymentBalance = 5;
    Payment(order, "储值卡", 10).PaymentBalance = 0.0005;
    Payment(order, "现金", 3).PaymentReceive = 5;
    EXPECT_EQ(GetStoredValueCardPayments(order).size(), 1u);
    EXPECT_DOUBLE_EQ(SumPaymentReceive(order), 25);
    ASSERT_NE(FindPayment(order, "现金"), nullptr);
    EXPECT_DOUBLE_EQ(FindPayment(order, "现金")->PaymentMoney, 3);
    EXPECT_EQ(FindPayment(order, "礼品卡"), nullptr);
    EXPECT_DOUBLE_EQ(ShareAmount(10, 1, 0), 10);
    EXPECT_DOUBLE_EQ(ShareByWeight(4, 10, 1, 0), 2.5);
    EXPECT_DOUBLE_EQ(ShareByWeight(4, 10, 1, 4), 2.5);
}

TEST_F(CalcTest, TheOnlineUnDiscountedPartFollowsTheUnsharedDiscountsAndNeverPassesTheBalance)
{
    // 10 at the standard price, 8 at a member price (standard 9), 6 of a promotion
    model::TPosOrder order;
    order.OrderNo = "P3001";
    PaidLine(order, 10);
    model::TPosOrderDetail &member = PaidLine(order, 8);
    member.OrderDetailStdPrice = 9;
    model::TPosOrderDetail &promoted = PaidLine(order, 6);
    promoted.OrderDetailPolicyPromotionFlag = true;
    PaidLine(order, 50).SetOrderDetailState(model::MakeState(linestate::kCancel, ""));
    order.OrderBalance = 24;

    struct Case
    {
        const char *name;
        TOnlineDiscountSharing sharing;
        bool coupon;
        double balance;
        double expected;
    };
    const std::vector<Case> cases = {
        {"everything shares", {true, true, true}, true, 24, 0},
        {"member prices do not share", {false, true, true}, false, 24, 8},
        {"promotions do not share", {true, true, false}, false, 24, 6},
        {"neither shares", {false, true, false}, false, 24, 14},
        {"no more than the balance", {false, true, false}, false, 10, 10},
        {"a coupon that does not share takes the whole balance", {true, false, true}, true, 24, 24},
        {"an unshared coupon without a coupon line", {true, false, true}, false, 24, 0},
        {"a refund balance", {false, false, false}, false, -3, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        model::TPosOrder copy;
        copy.OrderNo = order.OrderNo;
        for (int i = 0; i < order.GetPosOrderDetailArray()->Count(); ++i)
            copy.GetPosOrderDetailArray()->Add(std::unique_ptr<model::TPosOrderDetail>(
                static_cast<model::TPosOrderDetail *>((*order.GetPosOrderDetailArray())[i]->Clone().release())));
        if (c.coupon)
            CouponLine(copy, "十元券", -10);
        copy.OrderBalance = c.balance;
        EXPECT_NEAR(CalcOnlineUnDiscountMoney(copy, c.sharing), c.expected, 1e-9);
    }
}

} // namespace
} // namespace calc::testing
