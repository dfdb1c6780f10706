// The sent marks of a shift's records on the real database: which orders, payments and card
// movements come back as unsent, the batch marks by kind, the reopening of a whole shift and
// the single marks on connections of their own.
#include "OrdersTest.h"
#include "localdb/ShopDBPool.h"
#include "localdb/cards/CardConsumeFBDao.h"
#include "localdb/cards/CardDepositFBDao.h"
#include "localdb/orders/PosOrderFBDao.h"
#include "localdb/sync/LocalPosSynchService.h"
#include "model/cards.h"
#include "model/sync.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace orderstest {
namespace {

class PosSynchServiceTest : public OrdersTest
{
protected:
    void Line(const std::string &orderNo) { Lines()->Insert(*MakeLine(orderNo, 100)); }
    void Pay(const std::string &orderNo, bool sent = false)
    {
        auto payment = MakePayment(orderNo, 10);
        payment->PaymentSynchFlag = sent;
        Payments()->Insert(*payment);
    }
    void Sent(const std::string &orderNo)
    {
        Exec("UPDATE pos_order SET order_synch_flag = -1 WHERE order_no = " + Q(orderNo));
    }
    int Flag(const std::string &table, const std::string &column, const std::string &where)
    {
        int flag = 0;
        Session() << "SELECT " + column + " FROM " + table + " WHERE " + where, soci::into(flag);
        return flag;
    }
    int Unsent(const std::string &table, const std::string &column)
    {
        int count = 0;
        Session() << "SELECT COUNT(*) FROM " + table + " WHERE " + column + " = 0",
            soci::into(count);
        return count;
    }
    std::set<std::string> UnsentOrders()
    {
        auto orders = service.FindUploadPosOrder(Shift(kBizday, 1).get());
        std::set<std::string> numbers;
        for (int i = 0; i < orders->Count(); ++i)
            numbers.insert(orders->GetItems(i)->OrderNo);
        return numbers;
    }

    //! Shift 1: A settled with two payments, B settled and sent with one unsent payment, C
    //! anti-settled, D voided, E made (state 1); each with a line and a payment. A card
    //! deposit and a card consumption of the shift.
    void SeedShift()
    {
        for (const auto &[no, state] : std::vector<std::pair<std::string, int>>{
                 {"A", 5}, {"B", 5}, {"C", 9}, {"D", 17}, {"E", 1}}) {
            AddOrder(no, state);
            Line(no);
            Pay(no);
        }
        Pay("A");
        Sent("B");
        auto deposit = std::make_unique<model::TCardDeposit>();
        deposit->DepositFid = "DEP1";
        deposit->SystemBookCode = "1001";
        deposit->BranchNum = 7;
        deposit->ShiftTableNum = 1;
        deposit->ShiftTableBizday = kBizday;
        deposit->DepositCustNum = 5;
        deposit->DepositType = "充值";
        deposit->DepositMoney = 10;
        deposit->DepositDate = At("2024-05-06 10:00:00");
        localdb::CoCardDepositDao::Create(Session(), "Firebird")->Insert(*deposit);
        auto consume = std::make_unique<model::TCardConsume>();
        consume->ConsumeFid = "CON1";
        consume->SystemBookCode = "1001";
        consume->BranchNum = 7;
        consume->ShiftTableNum = 1;
        consume->ShiftTableBizday = kBizday;
        consume->ConsumeCustNum = 5;
        consume->ConsumeMoney = 3;
        consume->ConsumeDate = At("2024-05-06 10:00:00");
        localdb::CoCardConsumeDao::Create(Session(), "Firebird")->Insert(*consume);
    }

    localdb::TLocalPosSynchService service;
};

TEST_F(PosSynchServiceTest, TheUnsentRecordsOfAShiftComeBackWithWhatTheyCarry)
{
    const auto shift = Shift(kBizday, 1);
    const auto noPayments = service.FindUploadPayment(shift.get());
    ASSERT_NE(noPayments, nullptr) << "an empty list, not none";
    EXPECT_EQ(noPayments->Count(), 0);

    SeedShift();
    EXPECT_EQ(UnsentOrders(), (std::set<std::string>{"A", "B", "C", "D", "E"}));
    const auto orders = service.FindUploadPosOrder(shift.get());
    for (int i = 0; i < orders->Count(); ++i) {
        const model::TPosOrder &order = *orders->GetItems(i);
        const int payments = order.PeekPaymentArray() ? order.PeekPaymentArray()->Count() : 0;
        const int expected = order.OrderNo == "A" ? 2 : (order.OrderNo == "C" || order.OrderNo == "D") ? 0 : 1;
        EXPECT_EQ(payments, expected) << order.OrderNo << ": anti-settled and voided orders come without";
        ASSERT_NE(order.PeekPosOrderDetailArray(), nullptr) << order.OrderNo;
        EXPECT_EQ(order.PeekPosOrderDetailArray()->Count(), 1) << order.OrderNo;
    }
    EXPECT_EQ(service.FindUploadPayment(shift.get())->Count(), 6);
    EXPECT_EQ(service.FindUploadCardDeposit(shift.get())->Count(), 1);
    EXPECT_EQ(service.FindUploadCardConsume(shift.get())->Count(), 1);
    EXPECT_EQ(service.FindUploadCardDeposit(Shift(kBizday, 2).get())->Count(), 0);
}

TEST_F(PosSynchServiceTest, ABatchMarksTheRecordsOfItsKindAndNoOthers)
{
    SeedShift();
    struct Case
    {
        const char *Kind;
        const char *Table;
        const char *Column;
        int UnsentAfter;
    };
    // each batch carries every unsent record of the shift of every kind it could name
    const Case cases[] = {
        {"优惠券", "pos_order", "order_synch_flag", 4},
        {"前台收款明细", "payment", "payment_synch_flag", 0},
        {"IC卡存款", "card_deposit", "deposit_synch_flag", 0},
        {"IC卡消费", "card_consume", "consume_synch_flag", 0},
        {"销售订单", "pos_order", "order_synch_flag", 0},
    };
    const auto shift = Shift(kBizday, 1);
    for (const Case &c : cases) {
        model::TSynchBiz biz;
        biz.SynchBizItem = c.Kind;
        biz.SetPosOrderList(service.FindUploadPosOrder(shift.get()));
        biz.SetPaymentList(service.FindUploadPayment(shift.get()));
        biz.SetCardDepositList(service.FindUploadCardDeposit(shift.get()));
        biz.SetCardConsumeList(service.FindUploadCardConsume(shift.get()));
        const int paymentsBefore = Unsent("payment", "payment_synch_flag");
        service.UpdateSynchFlag(&biz);
        EXPECT_EQ(Unsent(c.Table, c.Column), c.UnsentAfter) << c.Kind;
        if (std::string(c.Table) != "payment") {
            EXPECT_EQ(Unsent("payment", "payment_synch_flag"), paymentsBefore)
                << c.Kind << " leaves the payments";
        }
    }
}

TEST_F(PosSynchServiceTest, AReopenedShiftSendsItsSettledOrdersPaymentsAndCardsAgain)
{
    SeedShift();
    for (const char *table : {"pos_order SET order_synch_flag", "payment SET payment_synch_flag",
                              "card_deposit SET deposit_synch_flag",
                              "card_consume SET consume_synch_flag"})
        Exec(std::string("UPDATE ") + table + " = -1");
    service.OpenSynchFlag(Shift(kBizday, 1).get());
    EXPECT_EQ(UnsentOrders(), (std::set<std::string>{"A", "B", "C", "D", "E"}))
        << "every order holds an unsent payment again";
    EXPECT_EQ(Flag("pos_order", "order_synch_flag", "order_no = 'A'"), 0);
    EXPECT_EQ(Flag("pos_order", "order_synch_flag", "order_no = 'C'"), 0) << "anti-settled";
    EXPECT_NE(Flag("pos_order", "order_synch_flag", "order_no = 'D'"), 0) << "voided stays";
    EXPECT_NE(Flag("pos_order", "order_synch_flag", "order_no = 'E'"), 0) << "made stays";
    EXPECT_EQ(Unsent("payment", "payment_synch_flag"), 6);
    EXPECT_EQ(Unsent("card_deposit", "deposit_synch_flag"), 1);
    EXPECT_EQ(Unsent("card_consume", "consume_synch_flag"), 1);
}

TEST_F(PosSynchServiceTest, MarkedOrdersAndTheirPaymentsAreNoLongerFound)
{
    SeedShift();
    const auto shift = Shift(kBizday, 1);
    auto orders = service.FindUploadPosOrder(shift.get());

    // one order with its payments, on a connection of its own, while the shared one is open
    const model::TPosOrder *a = nullptr;
    for (int i = 0; i < orders->Count(); ++i)
        if (orders->GetItems(i)->OrderNo == "A")
            a = orders->GetItems(i);
    ASSERT_NE(a, nullptr);
    service.UpdatePosOrderSynchFlag(a);
    EXPECT_TRUE(a->OrderSynchFlag) << "the caller's record shows the mark";
    EXPECT_EQ(UnsentOrders(), (std::set<std::string>{"B", "C", "D", "E"}));
    EXPECT_EQ(Flag("payment", "COUNT(*)", "order_no = 'A' AND payment_synch_flag = 0"), 0);

    // the connection the marks are kept on is no user the database tools must wait for, and
    // the marks after them open it again
    std::string why;
    ASSERT_TRUE(pool->HoldForTools(why)) << why;
    pool->ResumeAfterTools();
    for (int i = 0; i < orders->Count(); ++i)
        if (orders->GetItems(i)->OrderNo == "B")
            service.UpdatePosOrderSynchFlag(orders->GetItems(i));
    EXPECT_EQ(UnsentOrders(), (std::set<std::string>{"C", "D", "E"}));

    // a batch marks its orders and the payments they carry
    service.UpdatePosOrderListSynchFlag(service.FindUploadPosOrder(shift.get()).get());
    EXPECT_EQ(Unsent("pos_order", "order_synch_flag"), 0);
    EXPECT_EQ(Unsent("payment", "payment_synch_flag"), 2)
        << "the anti-settled and the voided order are read without their payments";
    EXPECT_EQ(UnsentOrders(), (std::set<std::string>{"C", "D"}));

    model::TPosOrderArray none;
    EXPECT_NO_THROW(service.UpdatePosOrderListSynchFlag(&none));
}

} // namespace
} // namespace orderstest
