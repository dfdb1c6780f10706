// Anti-settlement and voiding on a real database: what a reversal keeps, deletes, restores and
// gives back, the refusals that leave everything as it was, and voiding held orders.
#include "OrderServiceFixture.h"
#include "core/Codec.h"
#include "localdb/orders/InvoiceChangeFBDao.h"
#include "localdb/orders/OrderXml.h"
#include "localdb/orders/ReverseJournal.h"

#include <gtest/gtest.h>

namespace orderstest {
namespace {

class OrderUndoTest : public OrderServiceFixture
{
protected:
    //! A settled sale of 38.5 paid in cash and by 支付宝:
    //!  1 item 100, a promotion price 8.5 (memo) against the standard 10, taken from stock;
    //!  2 item 200 at 8.5 with a memo and discount flag 9, not taken from stock;
    //!  3 item 300 under a discount policy, price 9, member price 8 (no stock row);
    //!  4 item 200, two of them as a kit of two components, taken from stock.
    std::unique_ptr<model::TPosOrder> SettledSale()
    {
        auto order = Sale(38.5);
        model::TPosOrderDetail &promo = AddLine(*order, 100, 1, 8.5);
        promo.OrderDetailMemo = "特价";
        promo.OrderDetailDiscount = 1.5;
        model::TPosOrderDetail &kept = AddLine(*order, 200, 1, 8.5, "");
        kept.OrderDetailMemo = "会员特价";
        kept.OrderDetailDiscountFlag = 9;
        model::TPosOrderDetail &policy = AddLine(*order, 300, 1, 9);
        policy.OrderDetailPolicyDiscountFlag = true;
        policy.OrderDetailPolicyFid = "P1";
        policy.OrderDetailMemberPrice = 8;
        model::TPosOrderDetail &kit = AddLine(*order, 200, 2, 6);
        kit.OrderDetailMoney = 14;
        kit.OrderDetailPaymentMoney = 12;
        kit.OrderDetailDiscount = 2;
        for (int k = 0; k < 2; ++k) {
            model::TPosOrderKitDetail *part = kit.GetPosOrderKitDetailList()->Add();
            part->ItemNum = 300;
            part->OrderKitDetailItemName = k ? "配件乙" : "配件甲";
            part->OrderKitDetailAmount = 2;
            part->OrderKitDetailStdPrice = 4;
            part->OrderKitDetailPrice = 3;
            part->OrderKitDetailPaymentMoney = 6;
        }
        AddPayment(*order, "现金", 20);
        AddPayment(*order, "支付宝", 18.5);
        return Service().DoPayment(order.get());
    }

    //! What the cashier's screen hands over for the reversal: the order as shown, the points
    //! to take back and the new memo.
    std::unique_ptr<model::TPosOrder> AsShown(const std::string &orderNo)
    {
        auto shown = Service().Read(orderNo);
        shown->OrderPoint = 12;
        shown->OrderMemo = "改单重结";
        return shown;
    }
    std::unique_ptr<model::TInvoiceChange> Change()
    {
        auto change = std::make_unique<model::TInvoiceChange>();
        change->SystemBookCode = "1001";
        change->BranchNum = 7;
        change->ShiftTableNum = shift;
        change->ShiftTableBizday = "20240301";
        change->InvoiceChangeAuditor = "店长";
        change->InvoiceChangeMachine = "POS1";
        return change;
    }
    std::string Line(const std::string &orderNo, int num, const std::string &column)
    {
        return Text("SELECT CAST(" + column + " AS VARCHAR(60)) FROM pos_order_detail WHERE order_no = '"
                    + orderNo + "' AND order_detail_num = " + std::to_string(num));
    }
};

TEST_F(OrderUndoTest, AntiPayKeepsTheOrderRestoresItsPricesAndGivesBackWhatSettlementTook)
{
    auto settled = SettledSale();
    const std::string no = settled->OrderNo;
    ASSERT_EQ(Count("payment", no), 2);
    EXPECT_DOUBLE_EQ(Stock(100), 49);
    EXPECT_DOUBLE_EQ(Stock(200), 38); // the kit line only: line 2 is not marked
    const double kitLastStd = std::stod(
        Text("SELECT CAST(order_kit_detail_last_std_price AS VARCHAR(30)) FROM pos_order_kit_detail "
             "WHERE order_no = '" + no + "' AND order_kit_detail_num = 1"));
    EXPECT_DOUBLE_EQ(kitLastStd, 4);

    auto shown = AsShown(no);
    auto change = Change();
    auto reversed = Service().AntiPay(shown.get(), change.get());
    ASSERT_NE(reversed, nullptr);

    // the payments are gone; one anti-settlement record holds the order as shown
    EXPECT_EQ(Count("payment", no), 0);
    ASSERT_EQ(Count("invoice_change", no), 1);
    EXPECT_FALSE(change->InvoiceChangeNo.empty());
    EXPECT_EQ(Text("SELECT invoice_change_no FROM invoice_change WHERE order_no = '" + no + "'"),
              change->InvoiceChangeNo);
    // the content is a text blob longer than any VARCHAR cast: read through its table object
    const auto changes = localdb::CoInvoiceChangeFBDao::Create(Session(), "Firebird")->FindByOrderNo(no);
    ASSERT_EQ(changes->Count(), 1);
    const std::string content = changes->GetItems(0)->InvoiceChangeContent;
    EXPECT_EQ(content, core::TrimControl(localdb::TPosOrderHelper::PosOrderToXml(*shown)));
    auto kept = localdb::TPosOrderHelper::XmlToPosOrder(content);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->OrderMemo, "改单重结");
    EXPECT_EQ(kept->PeekPaymentArray()->Count(), 2);
    EXPECT_EQ(Text("SELECT CAST(invoice_change_money AS VARCHAR(20)) FROM invoice_change"), "38.5000");
    EXPECT_EQ(Scalar("SELECT invoice_change_synch_flag FROM invoice_change"), 0);

    // the order: reversed, type 5, the points taken back, due for upload
    const std::pair<const char *, const char *> columns[] = {
        {"order_state_code", "9"},           {"order_state_name", "制单|反结账"},
        {"order_transaction_type", "5"},     {"order_point", "-12.0000"},
        {"order_balance", "38.5000"},        {"order_commission", "0.0000"},
        {"order_mgr_discount_money", "0.0000"}, {"order_synch_flag", "0"},
        {"order_memo", "改单重结"},
    };
    for (const auto &[column, value] : columns)
        EXPECT_EQ(OrderColumn(no, column), value) << column;

    // prices from before the promotions: the promotion line back at its standard price, the
    // discount-flag-9 line kept, the discount-policy line at the member price (recalculated)
    EXPECT_EQ(Line(no, 1, "order_detail_price"), "10.0000");
    EXPECT_EQ(Line(no, 1, "order_detail_money"), "10.0000");
    EXPECT_EQ(Line(no, 1, "order_detail_payment_money"), "10.0000");
    EXPECT_EQ(Line(no, 1, "order_detail_discount"), "0.0000");
    EXPECT_EQ(Line(no, 1, "order_detail_memo"), "");
    EXPECT_EQ(Line(no, 2, "order_detail_price"), "8.5000");
    EXPECT_EQ(Line(no, 2, "order_detail_memo"), "会员特价");
    EXPECT_EQ(Line(no, 3, "order_detail_price"), "8.0000");
    EXPECT_EQ(Line(no, 3, "order_detail_payment_money"), "8.0000");
    EXPECT_EQ(recalc->Calls, 1);
    // the kit components get their standard price from before the share back
    EXPECT_EQ(Text("SELECT CAST(LIST(order_kit_detail_std_price || '/' || order_kit_detail_money) "
                   "AS VARCHAR(200)) FROM pos_order_kit_detail WHERE order_no = '" + no + "'"),
              "4.0000/8.0000,4.0000/8.0000");

    // stock comes back only for the lines settlement took
    EXPECT_DOUBLE_EQ(Stock(100), 50);
    EXPECT_DOUBLE_EQ(Stock(200), 40);

    // the order handed back: read again, the new record once, no payments
    EXPECT_EQ(reversed->PeekOrderState()->Code, 9);
    ASSERT_EQ(reversed->PeekInvoiceChangeArray()->Count(), 1);
    EXPECT_EQ(reversed->PeekInvoiceChangeArray()->GetItems(0)->InvoiceChangeNo, change->InvoiceChangeNo);
    EXPECT_EQ(reversed->PeekInvoiceChangeArray()->GetItems(0)->InvoiceChangeAuditor, "店长");
    EXPECT_EQ(reversed->PeekPaymentArray()->Count(), 0);

    // settled again, it takes the same stock again
    AddPayment(*reversed, "现金", reversed->OrderPaymentMoney);
    auto again = Service().DoPayment(reversed.get());
    EXPECT_EQ(OrderColumn(no, "order_state_code"), "5");
    EXPECT_DOUBLE_EQ(Stock(100), 49);
    EXPECT_DOUBLE_EQ(Stock(200), 38);
}

TEST_F(OrderUndoTest, RefusedReversalsChangeNothing)
{
    auto settled = SettledSale();
    const std::string no = settled->OrderNo;
    auto held = Sale();
    AddLine(*held, 200, 1);
    const std::string heldNo = Service().SaveOrUpdate(held.get())->OrderNo;
    const std::string before = Stored(no) + Stored(heldNo);

    struct Case
    {
        const char *what;
        std::function<void(model::TPosOrder &)> change;
        std::string text;
    };
    const Case cases[] = {
        {"only made", [&](model::TPosOrder &o) { o.OrderNo = heldNo; },
         "订单[" + heldNo + "]当前状态为[制单]，不能做反结账操作"},
        {"not stored", [](model::TPosOrder &o) { o.OrderNo = "100107240610029999"; },
         "订单[100107240610029999]不存在，不能做反结账操作"},
        {"no such shift", [](model::TPosOrder &o) { o.ShiftTableNum = 9; },
         "当前登录帐套分店交班表[20240301][9]不存在"},
    };
    for (const Case &c : cases) {
        auto shown = AsShown(no);
        c.change(*shown);
        auto change = Change();
        EXPECT_EQ(Refusal([&] { Service().AntiPay(shown.get(), change.get()); }), c.text) << c.what;
    }
    EXPECT_EQ(Stored(no) + Stored(heldNo), before);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM invoice_change"), 0);

    // a reversed order no longer holds completed
    auto shown = AsShown(no);
    auto change = Change();
    Service().AntiPay(shown.get(), change.get());
    const std::string reversed = Stored(no);
    EXPECT_EQ(Refusal([&] { Service().AntiPay(AsShown(no).get(), Change().get()); }),
              "订单[" + no + "]当前状态为[制单|反结账]，不能做反结账操作");
    EXPECT_EQ(Stored(no), reversed);

    // a closed shift is refused before anything starts
    auto again = Service().Read(no);
    AddPayment(*again, "现金", 38.5);
    Service().DoPayment(again.get());
    const std::string settledAgain = Stored(no);
    Exec("UPDATE shift_table SET shift_table_closed = -1");
    EXPECT_EQ(Refusal([&] { Service().AntiPay(AsShown(no).get(), Change().get()); }),
              "当前登录帐套分店交班表[20240301][" + std::to_string(shift) + "]已交班");
    EXPECT_EQ(Stored(no), settledAgain);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM invoice_change"), 1);
}

TEST_F(OrderUndoTest, AReversalThatNeedsTheRecalculationWithoutOneFailsWholly)
{
    auto settled = SettledSale();
    const std::string no = settled->OrderNo;
    const std::string before = Stored(no);
    localdb::TLocalPosOrderService bare(pool.get(), nullptr);
    auto shown = AsShown(no);
    auto change = Change();
    EXPECT_EQ(Refusal([&] { bare.AntiPay(shown.get(), change.get()); }),
              "订单明细重算未注册，不能重算订单明细");
    EXPECT_EQ(Stored(no), before);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM invoice_change"), 0);
    EXPECT_DOUBLE_EQ(Stock(100), 49);
}

// The reversal table: the record of what a stored reversal gave back, and the open reversals an
// older till left in it, read once and then forgotten.
TEST_F(OrderUndoTest, TheReversalTableRecordsStoredReversalsAndGivesUpAnOlderTillsOpenOnesOnce)
{
    auto settled = SettledSale();
    const std::string no = settled->OrderNo;
    const core::TDateTime at = core::EncodeDateTime(2024, 3, 1, 10, 0, 0, 0);
    localdb::TReverseJournal table;
    EXPECT_TRUE(table.Find(no).empty());
    EXPECT_TRUE(table.Unfinished().empty());

    // an older till's open reversal of another order, and the record of this one
    for (const char *row : {"('OLD-1', '单据', '', '', '', 0, 'open')",
                            "('OLD-1', '微信支付', '微信支付', 'PAY123456', 'R-1', 18.5, 'sent')"})
        Exec(std::string("INSERT INTO pos_reverse_journal (order_no, reverse_channel, tender_name, pay_no, refund_ref, "
                         "reverse_amount, reverse_state) VALUES ")
             + row);
    localdb::TReverseJournalRow bank{no, "银行卡", "银联卡", "000123", "000456", 20, "", {}, {}};
    table.Record(no, {bank}, at, at);
    table.Record(no, {bank}, at, at + 0.01); // written again: in place of the first, never twice

    // the record outlives the connection: a new pool over the same file reads it back
    localdb::SetShopDBPool(nullptr);
    pool = std::make_unique<localdb::TShopDBPool>(settings,
                                                  std::make_unique<localdb::TBookInfoFile>(dir / "BookInfo"));
    localdb::SetShopDBPool(pool.get());
    const std::vector<localdb::TReverseJournalRow> rows = localdb::TReverseJournal().Find(no);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].Channel, localdb::kReverseOrderRow);
    EXPECT_TRUE(core::SameDateTime(rows[0].OpenedTime, at));
    EXPECT_EQ(rows[1].Channel, "银行卡");
    EXPECT_EQ(rows[1].State, localdb::kReverseSaved);
    EXPECT_EQ(rows[1].PayNo, "000123");
    EXPECT_EQ(rows[1].RefundRef, "000456");
    EXPECT_DOUBLE_EQ(rows[1].Amount, 20);

    // only the older till's open reversal is unfinished, its opening row first; once forgotten
    // it is gone and the record stays
    const std::vector<localdb::TReverseJournalRow> open = localdb::TReverseJournal().Unfinished();
    ASSERT_EQ(open.size(), 2u);
    EXPECT_EQ(open[0].Channel, localdb::kReverseOrderRow);
    EXPECT_EQ(open[1].State, localdb::kReverseSent);
    EXPECT_EQ(open[1].RefundRef, "R-1");
    localdb::TReverseJournal().Forget({"OLD-1"});
    EXPECT_TRUE(localdb::TReverseJournal().Unfinished().empty());
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM pos_reverse_journal WHERE order_no = '" + no + "'"), 2);

    // the anti-settlement itself leaves the table alone
    localdb::TLocalPosOrderService service(pool.get(), recalc);
    ASSERT_NE(service.AntiPay(AsShown(no).get(), Change().get()), nullptr);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM pos_reverse_journal"), 2);
}

TEST_F(OrderUndoTest, VoidingCancelsHeldOrdersAndRefusesPaidOrSettledOnes)
{
    // an unpaid held order: stored made and cancelled, the copy still made
    auto held = Sale();
    AddLine(*held, 200, 1);
    auto saved = Service().SaveOrUpdate(held.get());
    for (bool v2 : {false, true}) {
        // the second round voids the order again, put back to made as it was held
        if (v2)
            Exec("UPDATE pos_order SET order_state_code = 1, order_state_name = '制单'");
        auto order = Service().Read(saved->OrderNo);
        auto voided = v2 ? Service().DoVoidV2(order.get()) : Service().DoVoid(order.get());
        EXPECT_EQ(voided->PeekOrderState()->Code, 1) << v2;
        EXPECT_EQ(OrderColumn(saved->OrderNo, "order_state_code"), "17") << v2;
        EXPECT_EQ(OrderColumn(saved->OrderNo, "order_state_name"), "制单|取消") << v2;
        EXPECT_EQ(OrderColumn(saved->OrderNo, "order_time"), "2024-03-01 09:30:15.0000") << v2;
    }

    // a held order whose payment is stored, and a settled order: both refused by both calls,
    // logged by the second, and nothing of the call stays
    auto paid = Sale();
    AddLine(*paid, 200, 1);
    AddPayment(*paid, "储值卡", 50);
    const std::string paidNo = Service().SaveOrUpdateAndPayment(paid.get())->OrderNo;
    ASSERT_EQ(Count("payment", paidNo), 1);
    auto settled = SettledSale();
    const std::string settledNo = settled->OrderNo;
    const std::string before = Stored(paidNo) + Stored(settledNo);
    const std::string paidText = "订单[" + paidNo + "]状态为[制单],已经产生支付记录，订单作废操作失败";
    const std::string settledText = "订单[" + settledNo + "]状态为[制单|完成]，订单作废操作失败";
    for (bool v2 : {false, true}) {
        auto heldCopy = Service().Read(paidNo);
        heldCopy->GetPaymentArray()->Clear(); // the screen's copy without the payment
        heldCopy->GetPosOrderDetailArray()->GetItems(0)->OrderDetailPrice = 1;
        auto settledCopy = Service().Read(settledNo);
        settledCopy->GetPaymentArray()->Clear();
        settledCopy->GetPosOrderDetailArray()->GetItems(0)->OrderDetailAmount = 7;
        auto call = [&](model::TPosOrder &o) {
            return v2 ? Service().DoVoidV2(&o) : Service().DoVoid(&o);
        };
        EXPECT_EQ(Refusal([&] { call(*heldCopy); }), paidText) << v2;
        EXPECT_EQ(Refusal([&] { call(*settledCopy); }), settledText) << v2;
        EXPECT_EQ(Stored(paidNo) + Stored(settledNo), before) << v2;
        const std::string log = LogText();
        EXPECT_EQ(log.find("[ERROR] " + settledText) != std::string::npos, v2) << log;
    }
}

} // namespace
} // namespace orderstest
