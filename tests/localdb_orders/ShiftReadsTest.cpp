// A shift's orders read at once on the real database: the shift's own orders and those of other
// shifts paid in it, each with its own lines (kit lines inside), anti-settlement records and
// payments; the unsynchronised-only read; the part records; and a shift too big for one list.
#include "OrdersTest.h"
#include "localdb/LocalService.h"
#include "localdb/orders/LocalPosOrderService.h"
#include "localdb/orders/OrdersCommon.h"
#include "localdb/orders/PosOrderFBDao.h"
#include "model/StateOps.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <set>

namespace orderstest {
namespace {

class ShiftReadsTest : public OrdersTest
{
protected:
    std::shared_ptr<localdb::IPosOrderFBDao> Orders()
    {
        return localdb::CoPosOrderFBDao::Create(Session(), "Firebird");
    }

    void Line(const std::string &orderNo, int itemNum, int kitItem = 0)
    {
        auto line = MakeLine(orderNo, itemNum);
        if (kitItem != 0)
            AddKit(*line, kitItem);
        Lines()->Insert(*line);
    }

    //! A payment of the order booked to that shift.
    void Pay(const std::string &orderNo,
             double money,
             int shiftNum = 1,
             const std::string &bizday = kBizday,
             bool synchronised = false)
    {
        auto payment = MakePayment(orderNo, money);
        payment->ShiftTableNum = shiftNum;
        payment->ShiftTableBizday = bizday;
        payment->PaymentSynchFlag = synchronised;
        Payments()->Insert(*payment);
    }

    void Change(const std::string &orderNo)
    {
        auto change = MakeChange(orderNo);
        Changes()->Insert(*change);
    }

    void MarkOrderSynchronised(const std::string &orderNo)
    {
        Exec("UPDATE pos_order SET order_synch_flag = -1 WHERE order_no = " + Q(orderNo));
    }

    //! Shift 1 of the day: A settled (two lines, one with a kit line, two payments), B voided and
    //! F anti-settled (each with a line, a payment and an anti-settlement record); C of the day
    //! before, paid in shift 1; D of shift 2 and E of the day before, paid there.
    void SeedShift()
    {
        AddOrder("A");
        Line("A", 100, 200);
        Line("A", 300);
        Pay("A", 6);
        Pay("A", 4);
        AddOrder("B", 17);
        Line("B", 100);
        Pay("B", 10);
        Change("B");
        AddOrder("C", 5, "20240505", 2);
        Line("C", 400);
        Pay("C", 3, 2, "20240505");
        Pay("C", 7); // paid in shift 1
        AddOrder("D", 5, kBizday, 2);
        Line("D", 100);
        Pay("D", 10, 2);
        AddOrder("E", 5, "20240505", 1);
        Line("E", 100);
        Pay("E", 10, 1, "20240505");
        AddOrder("F", 9);
        Line("F", 200);
        Pay("F", 10);
        Change("F");
    }

    struct TShape
    {
        std::string OrderNo;
        int Lines;
        int Kits; // kit lines of the first line
        int Changes;
        int Payments;
    };
    static std::vector<TShape> Shapes(const model::TPosOrderArray &orders)
    {
        std::vector<TShape> shapes;
        for (int i = 0; i < orders.Count(); ++i) {
            model::TPosOrder &order = *orders[i];
            TShape shape{order.OrderNo, 0, 0, 0, -1};
            if (auto *lines = order.PeekPosOrderDetailArray()) {
                shape.Lines = lines->Count();
                for (int l = 0; l < lines->Count(); ++l)
                    EXPECT_EQ((*lines)[l]->OrderNo, order.OrderNo);
                if (lines->Count() > 0 && (*lines)[0]->PeekPosOrderKitDetailList())
                    shape.Kits = (*lines)[0]->PeekPosOrderKitDetailList()->Count();
            }
            if (auto *changes = order.PeekInvoiceChangeArray())
                shape.Changes = changes->Count();
            if (auto *payments = order.PeekPaymentArray()) {
                shape.Payments = payments->Count();
                for (int p = 0; p < payments->Count(); ++p)
                    EXPECT_EQ((*payments)[p]->OrderNo, order.OrderNo);
            }
            shapes.push_back(shape);
        }
        return shapes;
    }
    static std::string Text(const std::vector<TShape> &shapes)
    {
        std::string text;
        for (const TShape &s : shapes)
            text += s.OrderNo + ":" + std::to_string(s.Lines) + "/" + std::to_string(s.Kits) + "/" +
                    std::to_string(s.Changes) + "/" + std::to_string(s.Payments) + " ";
        return text;
    }
};

TEST_F(ShiftReadsTest, AShiftsOrdersComeWithTheirOwnLinesChangesAndPayments)
{
    SeedShift();
    // order: lines / kit lines of the first line / anti-settlement records / payments
    EXPECT_EQ(Text(Shapes(*Orders()->FindByShiftTable("1001", 7, kBizday, 1, false))),
              "A:2/1/0/2 B:1/0/1/0 C:1/0/0/2 F:1/0/1/0 ");
    // the lines carry their items, except in the read of what is still to upload
    auto orders = Orders()->FindByShiftTable("1001", 7, kBizday, 1, false);
    EXPECT_NE((*(*orders)[0]->GetPosOrderDetailArray())[0]->PeekPosItem(), nullptr);
    orders = Orders()->FindByShiftTable("1001", 7, kBizday, 1, true);
    EXPECT_EQ((*(*orders)[0]->GetPosOrderDetailArray())[0]->PeekPosItem(), nullptr);

    // unsynchronised only: the order's own flag or a payment's flag not set
    MarkOrderSynchronised("A");
    Exec("UPDATE payment SET payment_synch_flag = -1 WHERE order_no = 'A'");
    MarkOrderSynchronised("C"); // its payment in shift 1 is not uploaded yet
    MarkOrderSynchronised("F");
    Exec("UPDATE payment SET payment_synch_flag = -1 WHERE order_no = 'F'");
    EXPECT_EQ(Text(Shapes(*Orders()->FindByShiftTable("1001", 7, kBizday, 1, true))),
              "B:1/0/1/0 C:1/0/0/2 ");

    // a shift without orders, and a shift of another branch
    EXPECT_EQ(Orders()->FindByShiftTable("1001", 7, kBizday, 9, false)->Count(), 0);
    EXPECT_EQ(Orders()->FindByShiftTable("1001", 8, kBizday, 1, false)->Count(), 0);
}

TEST_F(ShiftReadsTest, PartRecordsStateReadsAndTheSynchReset)
{
    SeedShift();
    Exec("UPDATE pos_order SET order_discount_money = 1.5, order_gross_profit = 2.5, "
         "order_card_change = 0.5, order_round = 0.1, order_change = 3 WHERE order_no = 'A'");
    localdb::TLocalPosOrderService service;
    auto parts = service.FindPartOrderByShiftTable("1001", 7, kBizday, 1, true);
    EXPECT_EQ(Text(Shapes(*parts)), "A:2/1/0/2 B:1/0/1/0 C:1/0/0/2 F:1/0/1/0 ");
    const model::TPosOrder &a = *(*parts)[0];
    EXPECT_EQ(a.PeekOrderState()->Code, 5);
    EXPECT_DOUBLE_EQ(a.OrderDiscountMoney, 1.5);
    EXPECT_DOUBLE_EQ(a.OrderGrossProfit, 2.5);
    EXPECT_DOUBLE_EQ(a.OrderCardChange, 0.5);
    EXPECT_DOUBLE_EQ(a.OrderTotalMoney, 10);
    EXPECT_DOUBLE_EQ(a.OrderPaymentMoney, 10);
    EXPECT_DOUBLE_EQ(a.OrderRound, 0.1);
    EXPECT_DOUBLE_EQ(a.OrderChange, 3);
    EXPECT_EQ(a.SystemBookCode, ""); // not part of the part record
    EXPECT_EQ(a.OrderMachine, "");
    ASSERT_NE((*a.PeekPosOrderDetailArray())[0]->PeekPosItem(), nullptr);
    EXPECT_EQ((*a.PeekPosOrderDetailArray())[0]->PeekPosItem()->ItemNum, 100);
    auto bare = service.FindPartOrderByShiftTable("1001", 7, kBizday, 1, false);
    EXPECT_EQ((*(*bare)[0]->GetPosOrderDetailArray())[0]->PeekPosItem(), nullptr);

    // rows alone; the made orders with lines only
    auto rows = service.FindByShiftTableNoDetail("1001", 7, kBizday, 1);
    EXPECT_EQ(Text(Shapes(*rows)), "A:0/0/0/-1 B:0/0/0/-1 C:0/0/0/-1 F:0/0/0/-1 ");
    EXPECT_EQ((*rows)[0]->SystemBookCode, "1001");
    AddOrder("G", 1);
    Line("G", 300);
    Pay("G", 1);
    AddOrder("H", 1, kBizday, 2);
    EXPECT_EQ(Text(Shapes(*service.FindInitOrderOfShiftTable("1001", 7, kBizday, 1, false))),
              "G:1/0/0/-1 ");
    // the orders paid in the shift, whole
    EXPECT_EQ(Text(Shapes(*Orders()->FindByPaymentShiftTable("1001", 7, kBizday, 1))),
              "A:2/1/0/2 B:1/0/1/1 C:1/0/0/2 F:1/0/1/1 G:1/0/0/1 ");

    // settled and anti-settled orders of the shift count as not uploaded again
    for (const char *no : {"A", "B", "F", "D"})
        MarkOrderSynchronised(no);
    Orders()->ResetSynchFlagByShift(*Shift(kBizday, 1));
    std::map<std::string, long long> flags;
    for (const char *no : {"A", "B", "F", "D"})
        flags[no] = Scalar("SELECT order_synch_flag FROM pos_order WHERE order_no = " + Q(no));
    EXPECT_EQ(flags, (std::map<std::string, long long>{{"A", 0}, {"B", -1}, {"D", -1}, {"F", 0}}));
}

// More orders than one statement may list: every number is bound, in chunks the database
// takes, and the orders of another shift paid in this one stay in.
TEST_F(ShiftReadsTest, ABigShiftIsReadWholeInChunks)
{
    localdb::WithTransaction(Session(), [&] {
    for (int i = 0; i < 1600; ++i) {
        char no[16];
        std::snprintf(no, sizeof no, "N%05d", i);
        AddOrder(no);
        auto payment = MakePayment(no, 1);
        payment->PaymentNo = std::string("P") + no;
        Payments()->Insert(*payment);
    }
    });
    AddOrder("OLD", 5, "20240505", 3);
    Pay("OLD", 2);

    localdb::TOrderNoSelection selection;
    for (int i = 0; i < 1601; ++i)
        selection.OrderNos.push_back(std::to_string(i));
    const auto chunks = localdb::OrderNoChunks(selection);
    std::set<std::string> bound;
    for (const auto &chunk : chunks) {
        EXPECT_LE(chunk.Params.size(), localdb::TOrderNoSelection::kMaxParameters);
        EXPECT_EQ(chunk.Params.size(), chunks.front().Params.size()) << "one statement for all";
        EXPECT_EQ(chunk.Where, chunks.front().Where);
        for (const auto &param : chunk.Params)
            bound.insert(std::get<std::string>(param.Value));
    }
    EXPECT_EQ(bound.size(), 1601u);

    auto orders = Orders()->FindByShiftTable("1001", 7, kBizday, 1, false);
    ASSERT_EQ(orders->Count(), 1601);
    std::set<std::string> numbers;
    int payments = 0;
    for (int i = 0; i < orders->Count(); ++i) {
        numbers.insert((*orders)[i]->OrderNo);
        payments += (*orders)[i]->GetPaymentArray()->Count();
    }
    EXPECT_EQ(numbers.size(), 1601u);
    EXPECT_EQ(numbers.count("OLD"), 1u);
    EXPECT_EQ(payments, 1601);
    EXPECT_EQ((*orders)[0]->OrderNo, "N00000"); // by number over all chunks
    EXPECT_EQ((*orders)[1600]->OrderNo, "OLD");
}

} // namespace
} // namespace orderstest
