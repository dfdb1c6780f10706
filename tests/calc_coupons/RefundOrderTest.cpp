// The refund order of a whole paid order: the lines turned back, the payments paid back and the
// coupon lines handed to the caller for their issuers.
#include "CalcFixture.h"
#include "calc/coupons/RefundOrder.h"

#include <gtest/gtest.h>

namespace calc::testing {
namespace {

class RefundOrderTest : public CalcTest
{
protected:
    RefundOrderTest()
    {
        auto shift = std::make_shared<model::TShiftTable>();
        shift->BookCode = "4020";
        shift->BranchNum = 5;
        shift->ShiftTableNum = 3;
        shift->ShiftTableBizday = "20260302";
        state.Shift = shift;
        auto user = std::make_shared<model::TAppUser>();
        user->AppUserName = "店长";
        state.User = user;
        order.OrderNo = "5-0100";
        order.OrderExternalNo = "EXT";
        order.OrderFlag = true;
        order.OrderPoint = 12;
        order.ShiftTableNum = 1;
        order.OrderCouponTotalMoney = 5;
    }

    model::TPosOrder order;
};

TEST_F(RefundOrderTest, SaleLinesReturnPresentLinesNegateAndCouponLinesComeBackToo)
{
    model::TPosOrderDetail &sale = PaidLine(order, 30);
    sale.OrderDetailNum = 1;
    sale.OrderNo = "5-0100";
    sale.OrderDetailShareDiscount = 2;
    model::TPosOrderDetail &present = Line(order, 0, 2, 4, linestate::kPresent);
    present.OrderDetailMoney = 8;
    present.OrderDetailDiscount = 8;
    CouponLine(order, "代金券", 5).OrderNo = "5-0100";
    Line(order, 1, 1, -1, linestate::kCancel); // a cancelled item line is left out
    model::TPayment &cash = Payment(order, "现金", 25);
    cash.PaymentRound = 0.1;
    cash.PaymentPoint = 3;
    model::TPayment &card = Payment(order, "储值卡", 0);
    card.PaymentMoney = 0;

    std::unique_ptr<model::TPosOrderDetailArray> coupons;
    auto refund = coupons::MakeRefundOrder(order, &coupons);
    ASSERT_TRUE(refund);
    EXPECT_EQ(refund->OrderNo, "");
    EXPECT_EQ(refund->OrderExternalNo, "");
    EXPECT_FALSE(refund->OrderFlag);
    EXPECT_EQ(refund->OrderOperator, "店长");
    EXPECT_EQ(refund->ShiftTableNum, 3);
    EXPECT_EQ(refund->ShiftTableBizDay, "20260302");
    EXPECT_EQ(refund->OrderDate.Value(), now.Value());
    EXPECT_EQ(refund->PeekOrderState()->Code, 1);

    const model::TPosOrderDetailArray &lines = *refund->PeekPosOrderDetailArray();
    ASSERT_EQ(lines.Count(), 3);
    EXPECT_EQ(StateCode(*lines[0]), linestate::kReturn);
    EXPECT_EQ(lines[0]->OrderNo, "");
    EXPECT_EQ(lines[0]->OrderDetailNum, 0);
    EXPECT_DOUBLE_EQ(lines[0]->OrderDetailShareDiscount, -2);
    EXPECT_EQ(StateCode(*lines[1]), linestate::kPresent);
    EXPECT_DOUBLE_EQ(lines[1]->OrderDetailAmount, -2);
    EXPECT_DOUBLE_EQ(lines[1]->OrderDetailMoney, -8);
    EXPECT_DOUBLE_EQ(lines[1]->OrderDetailDiscount, -8);
    EXPECT_EQ(lines[2]->OrderDetailType, "消费券");
    EXPECT_EQ(StateCode(*lines[2]), linestate::kReturn);

    ASSERT_TRUE(coupons);
    ASSERT_EQ(coupons->Count(), 1);
    EXPECT_EQ((*coupons)[0]->OrderNo, "5-0100"); // handed back as it was sold
    EXPECT_EQ(StateCode(*(*coupons)[0]), linestate::kSale);

    const model::TPaymentArray &payments = *refund->PeekPaymentArray();
    EXPECT_DOUBLE_EQ(payments[0]->PaymentMoney, -25);
    EXPECT_DOUBLE_EQ(payments[0]->PaymentReceive, -25);
    EXPECT_DOUBLE_EQ(payments[0]->PaymentPoint, -3);
    EXPECT_DOUBLE_EQ(payments[0]->PaymentRound, 0); // cash rounding is off
    EXPECT_EQ(payments[0]->ShiftTableNum, 3);
    EXPECT_EQ(payments[0]->PaymentTime.Value(), now.Value());
    EXPECT_DOUBLE_EQ(payments[1]->PaymentPaid, 0);
    EXPECT_DOUBLE_EQ(payments[1]->PaymentBalance, payments[1]->PaymentMoney);
}

TEST_F(RefundOrderTest, WithoutCouponsNoCouponListAndATimesCardExchangeKeepsItsTotals)
{
    PaidLine(order, 20);
    Payment(order, "现金", 20).PaymentRound = 0.2;
    Sale().EnableCashRound = true;
    order.OrderSaleType = 10;
    order.OrderTotalMoney = 20;
    order.OrderPaymentMoney = 20;
    std::unique_ptr<model::TPosOrderDetailArray> coupons = std::make_unique<model::TPosOrderDetailArray>();
    auto refund = coupons::MakeRefundOrder(order, &coupons);
    EXPECT_EQ(coupons, nullptr);
    EXPECT_EQ(refund->OrderMemo, "次卡兑换退货");
    EXPECT_DOUBLE_EQ(refund->OrderTotalMoney, -20);
    EXPECT_DOUBLE_EQ(refund->OrderCouponTotalMoney, -5);
    EXPECT_DOUBLE_EQ(refund->OrderPaymentMoney, 0);
    EXPECT_DOUBLE_EQ((*refund->PeekPaymentArray())[0]->PaymentRound, -0.2);
    EXPECT_DOUBLE_EQ(refund->OrderPoint, -12);
}

} // namespace
} // namespace calc::testing
