// The order service's smaller writes on a real database: held orders, single lines, orders
// with payments, corrected payments, temporary payments and the coupon lines' marks.
#include "OrderServiceFixture.h"
#include "localdb/orders/OrderServiceKit.h"
#include "localdb/orders/PaymentFBDao.h"

#include <gtest/gtest.h>

namespace orderstest {
namespace {

class OrderSavingTest : public OrderServiceFixture
{
};

TEST_F(OrderSavingTest, AHeldOrderIsStoredWithoutPaymentsAndASettledOneIsNotSavedAgain)
{
    auto order = Sale();
    AddLine(*order, 100, 1).OrderDetailCouponFlag = 2;
    AddLine(*order, 200, 2);
    AddPayment(*order, "现金", 50);
    auto saved = Service().SaveOrUpdate(order.get());
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->OrderNo, "100107240610020001");
    EXPECT_EQ(order->OrderNo, saved->OrderNo); // the caller's record carries the number
    EXPECT_TRUE(!saved->PeekPaymentArray() || saved->PeekPaymentArray()->Count() == 0);
    EXPECT_EQ(saved->PeekPosOrderDetailArray()->GetItems(0)->OrderDetailCouponFlag, 0);
    EXPECT_EQ(Count("pos_order", saved->OrderNo), 1);
    EXPECT_EQ(Count("pos_order_detail", saved->OrderNo), 2);
    EXPECT_EQ(Count("payment", saved->OrderNo), 0);
    EXPECT_EQ(OrderColumn(saved->OrderNo, "order_state_code"), "1");

    // once settled, it is never saved again as unpaid
    Service().DoPayment(order.get());
    const std::string settled = Stored(saved->OrderNo);
    auto again = Service().Read(saved->OrderNo);
    EXPECT_EQ(Refusal([&] { Service().SaveOrUpdate(again.get()); }), "账单已结账，不允许重复结账！");
    EXPECT_EQ(Stored(saved->OrderNo), settled);
}

TEST_F(OrderSavingTest, OneLineIsNumberedWithinItsOrderAndAnUnnamedOrderIsRefused)
{
    auto order = Sale();
    AddLine(*order, 100, 1);
    AddLine(*order, 200, 1);
    const std::string no = Service().SaveOrUpdate(order.get())->OrderNo;

    model::TPosOrderDetail line;
    line.ItemNum = 300;
    line.OrderDetailType = "商品项目";
    line.OrderDetailAmount = 3;
    line.OrderDetailPrice = 2;
    EXPECT_EQ(Refusal([&] { Service().SaveOrUpdateDetail(&line); }), "订单明细对应订单编号为空");
    line.OrderNo = "  ";
    EXPECT_EQ(Refusal([&] { Service().SaveOrUpdateDetail(&line); }), "订单明细对应订单编号为空");
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM pos_order_detail"), 2);

    line.OrderNo = no;
    auto added = Service().SaveOrUpdateDetail(&line);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->OrderDetailNum, 3);
    EXPECT_EQ(added->OrderNo, no);
    EXPECT_DOUBLE_EQ(added->OrderDetailOnlineQty, 3);
    EXPECT_EQ(added->ItemNum, 300);

    added->OrderDetailAmount = 5;
    auto updated = Service().SaveOrUpdateDetail(added.get());
    EXPECT_EQ(updated->OrderDetailNum, 3);
    EXPECT_DOUBLE_EQ(updated->OrderDetailAmount, 5);
    EXPECT_EQ(Count("pos_order_detail", no), 3);
}

TEST_F(OrderSavingTest, AnOrderIsSavedWithItsPaymentsWithoutSettlingIt)
{
    auto order = Sale(80);
    AddLine(*order, 200, 1);
    AddPayment(*order, "现金", 30);
    model::TPayment &numbered = AddPayment(*order, "储值卡", 50);
    numbered.PaymentNo = "P-LEFT-BY-A-ROLLBACK";
    numbered.PaymentBuyerMoney = 80;
    auto saved = Service().SaveOrUpdateAndPayment(order.get());
    const std::string no = saved->OrderNo;
    EXPECT_TRUE(!saved->PeekPaymentArray() || saved->PeekPaymentArray()->Count() == 0);
    ASSERT_EQ(Count("payment", no), 2);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM payment WHERE payment_no = 'P-LEFT-BY-A-ROLLBACK'"), 1);
    EXPECT_EQ(Text("SELECT CAST(payment_buyer_money AS VARCHAR(20)) FROM payment WHERE "
                   "payment_no = 'P-LEFT-BY-A-ROLLBACK'"),
              "50.0000");
    EXPECT_EQ(Scalar("SELECT MAX(payment_synch_flag) FROM payment"), 0);
    EXPECT_FALSE(order->GetPaymentArray()->GetItems(0)->PaymentNo.empty());
    // neither settled nor marked
    EXPECT_EQ(OrderColumn(no, "order_state_code"), "1");
    EXPECT_EQ(Scalar("SELECT shift_table_need_carry FROM shift_table"), 0);
    EXPECT_DOUBLE_EQ(Stock(200), 40);
}

TEST_F(OrderSavingTest, ACorrectedPaymentRecomputesTheBalanceAndPointsOfItsOrder)
{
    auto order = Sale(100);
    AddLine(*order, 200, 1);
    AddPayment(*order, "现金", 50).PaymentPoint = 0.002;
    model::TPayment &card = AddPayment(*order, "储值卡", 30);
    card.PaymentPoint = 0.003;
    AddPayment(*order, "积分消费", 0).PaymentPoint = 40; // points paid with count none
    Service().SaveOrUpdateAndPayment(order.get());
    const std::string no = order->OrderNo;
    Exec("UPDATE pos_order SET order_point = 7");
    Exec("UPDATE shift_table SET shift_table_synchronized = -1");

    // 30 paid of the card's 50: now all of it; the points sum to 0.005, below a point
    card.PaymentPaid = 50;
    Service().UpdatePayment(&card);
    EXPECT_EQ(OrderColumn(no, "order_balance"), "0.0000");
    EXPECT_EQ(OrderColumn(no, "order_point"), "7.0000");
    EXPECT_EQ(OrderColumn(no, "order_synch_flag"), "0");
    EXPECT_EQ(Scalar("SELECT shift_table_synchronized FROM shift_table"), 0);
    EXPECT_EQ(Text("SELECT CAST(payment_paid AS VARCHAR(20)) FROM payment WHERE payment_no = '"
                   + card.PaymentNo + "'"),
              "50.0000");

    // points that count replace the order's
    card.PaymentPoint = 3;
    card.PaymentPaid = 40;
    Service().UpdatePayment(&card);
    EXPECT_EQ(OrderColumn(no, "order_point"), "3.0020");
    EXPECT_EQ(OrderColumn(no, "order_balance"), "10.0000");

    // a payment of an order that is not stored stores nothing
    model::TPayment stray;
    stray.SystemBookCode = "1001";
    stray.BranchNum = 7;
    stray.ShiftTableNum = shift;
    stray.ShiftTableBizday = "20240301";
    stray.OrderNo = "100107240610029999";
    stray.PaymentPayBy = "现金";
    EXPECT_THROW(Service().UpdatePayment(&stray), std::exception);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM payment"), 3);
}

TEST_F(OrderSavingTest, TemporaryPaymentsKeepOnlyOnlineTendersReplacedPerOrder)
{
    const std::string no = "100107240610020007";
    model::TPaymentArray first;
    auto add = [&](model::TPaymentArray &list, const std::string &payBy, const std::string &bill) {
        model::TPayment *p = list.Add();
        p->SystemBookCode = "1001";
        p->BranchNum = 7;
        p->ShiftTableNum = shift;
        p->ShiftTableBizday = "20240301";
        p->PaymentPayBy = payBy;
        p->PaymentMoney = 10;
        p->PaymentBillNo = bill;
    };
    const std::string sixty = "0123456789ABCDEFGHIJ0123456789ABCDEFGHIJ0123456789ABCDEFGHIJ";
    add(first, "现金", "C1");
    add(first, "支付宝", sixty);
    Service().SaveTempPayment(&first, no);
    auto stored = Service().GetTempPayment(no);
    ASSERT_EQ(stored->Count(), 1);
    EXPECT_EQ(stored->GetItems(0)->PaymentPayBy, "支付宝");
    EXPECT_EQ(stored->GetItems(0)->OrderNo, no);
    EXPECT_EQ(stored->GetItems(0)->PaymentBillNo, sixty.substr(10));

    // a second call replaces them; a Chinese tail is cut between characters
    model::TPaymentArray second;
    add(second, "微信支付", "单号" + std::string(48, '7'));
    add(second, "储值卡", "C2");
    Service().SaveTempPayment(&second, no);
    stored = Service().GetTempPayment(no);
    ASSERT_EQ(stored->Count(), 1);
    EXPECT_EQ(stored->GetItems(0)->PaymentPayBy, "微信支付");
    EXPECT_EQ(stored->GetItems(0)->PaymentBillNo, "号" + std::string(48, '7'));

    Service().UpdateTempPayment(stored->GetItems(0)->PaymentNo, "{\"orderNo\":\"" + no + "\"}");
    EXPECT_EQ(Text("SELECT CAST(payment_pos_order AS VARCHAR(200)) FROM temp_payment"),
              "{\"orderNo\":\"" + no + "\"}");
}

TEST_F(OrderSavingTest, CouponLinesAreMarkedCheckedOrPendingAndOtherLinesAreLeftAlone)
{
    auto order = Sale();
    AddLine(*order, 200, 1);
    model::TPosOrderDetail &coupon = AddLine(*order, 0, 1);
    coupon.OrderDetailType = "消费券";
    coupon.OrderDetailCouponState = 1;
    model::TPosOrderDetail &other = AddLine(*order, 0, 1);
    other.OrderDetailType = "消费券";
    other.OrderDetailTicketUuid = "U-2";
    other.OrderDetailCouponState = 1;
    Service().SaveOrUpdate(order.get());
    const std::string no = order->OrderNo;
    auto states = [&] {
        return Text("SELECT CAST(LIST(COALESCE(order_detail_coupon_state, -1)) AS VARCHAR(50)) FROM "
                    "(SELECT * FROM pos_order_detail WHERE order_no = '" + no
                    + "' ORDER BY order_detail_num)");
    };
    const std::string before = states();
    EXPECT_EQ(before, "0,1,1");

    // a merchandise line is no coupon: nothing happens
    auto merchandise = localdb::orders::CloneOf(*order->GetPosOrderDetailArray()->GetItems(0));
    merchandise->OrderDetailCouponState = 7;
    Service().UpdateCouponDetail(merchandise.get());
    Service().UnUpdateCouponDetail(merchandise.get());
    EXPECT_EQ(states(), before);

    model::TPosOrderDetail &stored = *order->GetPosOrderDetailArray()->GetItems(2);
    stored.OrderDetailTicketUuid = "U-2";
    Service().UpdateCouponDetail(&stored);
    EXPECT_EQ(states(), "0,1,0");
    Service().UnUpdateCouponDetail(&stored);
    EXPECT_EQ(states(), "0,1,1");
    // the order's coupon lines without a ticket are checked through channel 1
    Service().UpdateAllUnCouponDetail(no);
    EXPECT_EQ(states(), "0,0,1");
    EXPECT_EQ(Text("SELECT CAST(order_detail_coupon_channel AS VARCHAR(5)) FROM pos_order_detail "
                   "WHERE order_no = '" + no + "' AND order_detail_num = 2"),
              "1");
}

} // namespace
} // namespace orderstest
