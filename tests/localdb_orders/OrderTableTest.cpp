// The order table on a real database: numbering with the clash retry, the column rules, the
// whole-order read with its client, deleting, and the single-statement queries.
#include "SaleOrderFixture.h"
#include "localdb/LocalService.h"
#include "localdb/orders/PaymentFBDao.h"
#include "localdb/orders/PosClientFBDao.h"
#include "localdb/orders/PosOrderFBDao.h"

#include <gtest/gtest.h>

#include <tuple>
#include <utility>
#include <vector>

namespace orderstest {
namespace {

class OrderTableTest : public SaleOrderFixture
{
protected:
    std::shared_ptr<localdb::IPosOrderFBDao> Dao()
    {
        return localdb::CoPosOrderFBDao::Create(Session(), "Firebird");
    }
    //! Stores an order under the number given, in the state given.
    void Store(const std::string &no, int stateCode, const std::string &stateName, int shift = 1,
               const std::string &bizday = "20240301")
    {
        auto order = MakeOrder(bizday, shift);
        order->OrderNo = no;
        order->SetOrderState(model::MakeState(stateCode, stateName));
        Dao()->Insert(*order);
    }
    void StoreLine(const std::string &orderNo, int num, int itemNum, double price)
    {
        Exec("INSERT INTO pos_order_detail (order_no, order_detail_num, item_num, order_detail_type, "
             "order_detail_item, order_detail_std_price, order_detail_price, order_detail_amount, "
             "order_detail_money, order_detail_append_money, order_detail_tax, "
             "order_detail_payment_money, order_detail_state_code, order_detail_state_name) VALUES ('"
             + orderNo + "', " + std::to_string(num) + ", " + std::to_string(itemNum)
             + ", '商品项目', '可乐', 3, " + std::to_string(price) + ", 1, 3, 0, 0, 3, 1, '销售')");
    }
};

constexpr const char *kFirstNo = "100107240610020001";

TEST_F(OrderTableTest, InsertNumbersTheOrderOfItsDayAndRenumbersATakenNumber)
{
    auto dao = Dao();
    auto first = MakeOrder();
    dao->Insert(*first);
    // book (4), branch (2), yy, day of year (061), machine (002), the day's counter (0001)
    EXPECT_EQ(first->OrderNo, kFirstNo);
    ASSERT_FALSE(first->OrderExternalNo.empty());
    EXPECT_EQ(Text(std::string("SELECT order_external_no FROM pos_order WHERE order_no = '") + kFirstNo + "'"),
              first->OrderExternalNo);
    auto second = MakeOrder();
    dao->Insert(*second);
    EXPECT_EQ(second->OrderNo, "100107240610020002");

    // the next two numbers are taken: the insert draws past them
    Store("100107240610020003", 1, "制单");
    Store("100107240610020004", 1, "制单");
    auto third = MakeOrder();
    dao->Insert(*third);
    EXPECT_EQ(third->OrderNo, "100107240610020005");

    // seven taken numbers in a row: six renumberings, then the clash is raised
    for (int counter = 6; counter <= 12; ++counter)
        Store("10010724061002" + std::string(counter < 10 ? "000" : "00") + std::to_string(counter), 1, "制单");
    auto blocked = MakeOrder();
    EXPECT_THROW(dao->Insert(*blocked), std::exception);
    EXPECT_EQ(blocked->OrderNo, "100107240610020012");
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM pos_order"), 12);
    // the next order goes on from the counter
    auto next = MakeOrder();
    dao->Insert(*next);
    EXPECT_EQ(next->OrderNo, "100107240610020013");

    // Update fills an empty external number too
    next->OrderExternalNo.clear();
    dao->Update(*next);
    EXPECT_FALSE(next->OrderExternalNo.empty());
    EXPECT_EQ(dao->Read(next->OrderNo)->OrderExternalNo, next->OrderExternalNo);
}

TEST_F(OrderTableTest, ColumnsAreWrittenAndReadByTheirRules)
{
    auto dao = Dao();
    auto order = MakeOrder();
    order->ClientFid = "   ";
    order->LayawayOrderNo = "";
    order->OrderSource = "  美团 ";
    order->OrderPayee = " 李四 ";
    order->CustomerLevel = 5000000000LL;
    order->CustomerDiscount = 0.85;
    order->OrderFlag = true;
    order->CancleNoPolcy = true;
    order->OrderBuyerReceive = 80.5;
    order->OrderPolicyPromotionMoney = 1.25;
    order->OrderTransactionType = 1;
    dao->Insert(*order);
    const std::string where = " FROM pos_order WHERE order_no = '" + order->OrderNo + "'";

    EXPECT_EQ(Text("SELECT order_source" + where), "  美团 ");
    EXPECT_EQ(Text("SELECT order_payee" + where), "李四");
    EXPECT_EQ(Text("SELECT CAST(order_change_time AS VARCHAR(30))" + where), "<null>");
    EXPECT_EQ(Scalar("SELECT order_flag" + where), -1);
    EXPECT_EQ(Scalar("SELECT customer_level" + where), 5000000000LL);
    EXPECT_EQ(Text("SELECT order_state_name" + where), "制单");

    auto read = dao->Read(order->OrderNo);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->OrderSource, "美团");
    EXPECT_EQ(read->OrderChangeTime.Value(), 0);
    EXPECT_TRUE(read->OrderFlag);
    EXPECT_TRUE(read->CancleNoPolcy);
    EXPECT_EQ(read->CustomerLevel, 5000000000LL);
    EXPECT_DOUBLE_EQ(read->CustomerDiscount, 0.85);
    EXPECT_DOUBLE_EQ(read->OrderBuyerReceive, 80.5);
    EXPECT_DOUBLE_EQ(read->OrderPolicyPromotionMoney, 1.25);
    EXPECT_EQ(read->GetOrderState()->Code, 1);
    EXPECT_EQ(localdb::items::OrderReadStep().load(), 46);

    // Update binds the payee as it is
    read->OrderPayee = " 王五 ";
    read->OrderChangeTime = At("2024-03-01 10:00:00");
    dao->Update(*read);
    EXPECT_EQ(Text("SELECT order_payee" + where), " 王五 ");
    EXPECT_EQ(Text("SELECT CAST(order_change_time AS VARCHAR(30))" + where), "2024-03-01 10:00:00.0000");

    // NULL cancle_no_policy and customer_level read false and 0
    Exec("UPDATE pos_order SET cancle_no_policy = NULL, customer_level = NULL, customer_discount = NULL");
    auto nulls = dao->Read(order->OrderNo);
    EXPECT_FALSE(nulls->CancleNoPolcy);
    EXPECT_EQ(nulls->CustomerLevel, 0);
    EXPECT_DOUBLE_EQ(nulls->CustomerDiscount, 0);

    // the synch flag alone
    nulls->OrderSynchFlag = true;
    nulls->OrderPayee = "不写";
    dao->UpdateSynchFlag(*nulls);
    EXPECT_EQ(Scalar("SELECT order_synch_flag" + where), -1);
    EXPECT_EQ(Text("SELECT order_payee" + where), " 王五 ");

    // numbers given with blanks find the order; an absent one finds nothing
    EXPECT_TRUE(dao->Read(" " + order->OrderNo + " "));
    EXPECT_TRUE(dao->Exists(order->OrderNo));
    EXPECT_FALSE(dao->Read("404"));
    EXPECT_FALSE(dao->ReadState("404"));
    EXPECT_FALSE(dao->ReadUncached("404"));

    auto state = dao->ReadState(order->OrderNo);
    ASSERT_TRUE(state);
    EXPECT_EQ(state->OrderNo, order->OrderNo);
    EXPECT_EQ(state->GetOrderState()->Name, "制单");
    EXPECT_EQ(state->SystemBookCode, "");
    EXPECT_DOUBLE_EQ(state->OrderPaymentMoney, 0);
}

TEST_F(OrderTableTest, ClientIsAttachedWhenStoredAndDeleteKeepsAntiSettlementRecords)
{
    auto dao = Dao();
    auto withClient = MakeOrder();
    withClient->ClientFid = "C01";
    dao->Insert(*withClient);
    auto orphan = MakeOrder();
    orphan->ClientFid = "C02"; // no such client: no key forbids it
    orphan->TransactionNo = "TX-1 "; // stored as it is; Firebird ignores trailing blanks
    dao->Insert(*orphan);

    auto client = std::make_unique<model::TPosClient>();
    client->ClientFid = "C01";
    client->SystemBookCode = "1001";
    client->ClientName = "老客户";
    client->ClientPinyin = "LKH";
    client->ClientPhone = "1";
    client->ClientAcctNo = "1";
    localdb::CoPosClientFBDao::Create(Session(), "Firebird")->Insert(*client);

    auto read = dao->Read(withClient->OrderNo);
    ASSERT_NE(read->PeekPosClient(), nullptr);
    EXPECT_EQ(read->PeekPosClient()->ClientName, "老客户");
    EXPECT_EQ(dao->Read(orphan->OrderNo)->PeekPosClient(), nullptr);
    auto byTransaction = dao->ReadByTransactionNo(" TX-1 ");
    ASSERT_TRUE(byTransaction);
    EXPECT_EQ(byTransaction->OrderNo, orphan->OrderNo);
    EXPECT_FALSE(dao->ReadByTransactionNo("TX-2"));
    EXPECT_EQ(dao->FindByClient("1001", "C01")->Count(), 1);
    EXPECT_EQ(dao->FindAll()->Count(), 2);

    // an empty client and layaway number read back empty
    auto plain = MakeOrder();
    dao->Insert(*plain);
    EXPECT_EQ(dao->Read(plain->OrderNo)->ClientFid, "");
    EXPECT_EQ(dao->Read(plain->OrderNo)->LayawayOrderNo, "");
    // ... and are stored NULL, blank or not
    auto blank = MakeOrder();
    blank->ClientFid = "  ";
    blank->LayawayOrderNo = " ";
    dao->Insert(*blank);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM pos_order WHERE client_fid IS NULL AND layaway_order_no IS NULL"), 2);
    dao->Delete(*blank);

    // Delete takes the lines and payments by their keys and leaves anti-settlement records
    StoreLine(plain->OrderNo, 1, 100, 3);
    Exec("INSERT INTO invoice_change (invoice_change_no, order_no, system_book_code, branch_num, "
         "shift_table_num, shift_table_bizday, invoice_change_content, invoice_change_date, "
         "invoice_change_auditor, invoice_change_machine) VALUES ('IC1', '"
         + plain->OrderNo + "', '1001', 7, 1, '20240301', '<xml/>', '2024-03-01 10:00:00', '张三', 'POS1')");
    model::TPayment payment;
    payment.SystemBookCode = "1001";
    payment.BranchNum = 7;
    payment.ShiftTableNum = 1;
    payment.ShiftTableBizday = "20240301";
    payment.OrderNo = plain->OrderNo;
    payment.PaymentTime = At("2024-03-01 10:05:00");
    payment.PaymentPayBy = "现金";
    payment.PaymentMoney = 3;
    payment.PaymentMachine = "POS1";
    localdb::CoPaymentFBDao::Create(Session(), "Firebird")->Insert(payment);

    // a whole order comes with its lines, anti-settlement records and payments; its state alone
    // with its lines only
    std::vector<std::unique_ptr<model::TPosOrder>> wholes;
    wholes.push_back(dao->Read(plain->OrderNo));
    wholes.push_back(dao->ReadUncached(plain->OrderNo));
    for (const auto &whole : wholes) {
        ASSERT_NE(whole->PeekPosOrderDetailArray(), nullptr);
        ASSERT_EQ(whole->PeekPosOrderDetailArray()->Count(), 1);
        EXPECT_EQ(whole->PeekPosOrderDetailArray()->GetItems(0)->ItemNum, 100);
        ASSERT_NE(whole->PeekInvoiceChangeArray(), nullptr);
        ASSERT_EQ(whole->PeekInvoiceChangeArray()->Count(), 1);
        EXPECT_EQ(whole->PeekInvoiceChangeArray()->GetItems(0)->InvoiceChangeNo, "IC1");
        ASSERT_NE(whole->PeekPaymentArray(), nullptr);
        ASSERT_EQ(whole->PeekPaymentArray()->Count(), 1);
        EXPECT_EQ(whole->PeekPaymentArray()->GetItems(0)->PaymentNo, payment.PaymentNo);
    }
    auto state = dao->ReadState(plain->OrderNo);
    ASSERT_NE(state->PeekPosOrderDetailArray(), nullptr);
    EXPECT_EQ(state->PeekPosOrderDetailArray()->Count(), 1);
    EXPECT_EQ(state->PeekPaymentArray(), nullptr);
    EXPECT_EQ(state->PeekInvoiceChangeArray(), nullptr);

    dao->Delete(*plain);
    EXPECT_FALSE(dao->Exists(plain->OrderNo));
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM pos_order_detail"), 0);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM invoice_change"), 1);
}

TEST_F(OrderTableTest, QueriesSelectByStateShiftClientAndReferenceBill)
{
    auto dao = Dao();
    Store("O3", 1, "制单", 2);
    Store("O1", 1, "制单", 1, "20240229");
    Store("O2", 5, "制单|完成");
    Store("O4", 7, "制单|订购|完成");
    Store("O5", 9, "制单|反结账");
    Store("O6", 17, "制单|取消");
    Store("O7", 5, "制单|完成", 1);
    Exec("UPDATE pos_order SET client_fid = 'C9', order_time = '2024-03-01 12:00:00' WHERE order_no = 'O4'");
    Exec("UPDATE pos_order SET client_fid = 'C9', order_time = '2024-03-01 11:00:00' WHERE order_no = 'O2'");
    Exec("UPDATE pos_order SET client_fid = 'C9' WHERE order_no IN ('O1', 'O5')");
    for (const char *no : {"O1", "O2", "O4", "O5"})
        StoreLine(no, 1, 100, no[1] - '0');
    StoreLine("O2", 2, 200, 9);

    // held orders of one shift of one business day; with no shift given, of the whole branch
    const struct
    {
        int Shift;
        const char *Bizday;
        std::vector<std::string> Orders;
    } held[] = {
        {2, "20240301", {"O3"}},
        {1, "20240229", {"O1"}},
        {1, "20240301", {}},
        {0, "", {"O1", "O3"}},
    };
    for (const auto &c : held) {
        auto unpaid = dao->FindUnpaid("1001", 7, false, c.Shift, c.Bizday);
        std::vector<std::string> numbers;
        for (int i = 0; i < unpaid->Count(); ++i)
            numbers.push_back(unpaid->GetItems(i)->OrderNo);
        EXPECT_EQ(numbers, c.Orders) << c.Shift << " " << c.Bizday;
    }
    EXPECT_EQ(dao->FindUnpaid("1001", 8, true, 0, "")->Count(), 0);

    auto history = dao->FindClientItemHistory("1001", 7, "C9", 100);
    ASSERT_EQ(history->Count(), 2);
    EXPECT_DOUBLE_EQ(history->GetItems(0)->OrderDetailPrice, 2); // O2 at 11:00
    EXPECT_DOUBLE_EQ(history->GetItems(1)->OrderDetailPrice, 4); // O4 at 12:00
    EXPECT_EQ(dao->FindClientItemHistory("1001", 7, "C9", 300)->Count(), 0);

    EXPECT_EQ(dao->CountByShiftTable("1001", 7, "20240301", 1), 5);
    EXPECT_EQ(dao->CountByShiftTable("1001", 7, "20240301", 2), 1);
    EXPECT_TRUE(dao->ExistsSettledByShiftTable("1001", 7, "20240301", 1));
    EXPECT_FALSE(dao->ExistsSettledByShiftTable("1001", 7, "20240301", 2));
    EXPECT_EQ(core::FormatDateTime("yyyy-mm-dd hh:nn:ss", dao->FindFirstSettledOperateTime("1001", 7)),
              "2024-03-01 09:00:00");
    EXPECT_EQ(dao->FindFirstSettledOperateTime("1001", 8).Value(), 0);

    auto unpaidOfShift = dao->FindUnpaidByShiftTable("1001", 7, "20240301", 1);
    ASSERT_EQ(unpaidOfShift->Count(), 1);
    EXPECT_EQ(unpaidOfShift->GetItems(0)->OrderNo, "O6");
    EXPECT_EQ(dao->FindUnpaidWithTempPaymentByShiftTable("1001", 7, "20240301", 1)->Count(), 0);

    // the refund checks: true only once an order of the bill is in the state asked for
    Exec("UPDATE pos_order SET order_ref_billno = 'O2' WHERE order_no = 'O3'");
    EXPECT_TRUE(dao->ExistsMadeByRefBill("1001", 7, "O2"));
    EXPECT_FALSE(dao->ExistsSettledByRefBill("1001", 7, "O2"));
    Exec("UPDATE pos_order SET order_state_code = 5 WHERE order_no = 'O3'");
    EXPECT_TRUE(dao->ExistsSettledByRefBill("1001", 7, "O2"));
    EXPECT_FALSE(dao->ExistsMadeByRefBill("1001", 7, "O2"));

    Exec("UPDATE pos_order SET order_external_no = 'AB12CD' WHERE order_no = 'O5'");
    auto byExternal = dao->FindByExternalNo("1001", 7, "ab12cd");
    ASSERT_EQ(byExternal->Count(), 1);
    EXPECT_EQ(byExternal->GetItems(0)->OrderNo, "O5");
    EXPECT_EQ(dao->FindByExternalNo("1001", 8, "ab12cd")->Count(), 0);
}

TEST_F(OrderTableTest, DeleteSynchronizedPrunesOnlyOrdersThatReachedTheServer)
{
    for (const auto &[bizday, uploaded] :
         {std::pair{"20240105", true}, std::pair{"20240106", false}, std::pair{"20240201", true}})
        Exec(std::string("INSERT INTO shift_table (system_book_code, branch_num, shift_table_num, "
                         "shift_table_bizday, shift_table_biz_date, shift_table_start, "
                         "shift_table_user_num, shift_table_user_code, shift_table_user_name, "
                         "shift_table_closed, shift_table_synchronized, shift_table_need_carry, "
                         "shift_table_carried, shift_table_terminal_id) VALUES ('1001', 7, 1, '")
             + bizday + "', '2024-01-05', '2024-01-05 08:00:00', 1, 'U1', '收银员', -1, "
             + (uploaded ? "-1" : "0") + ", 0, 0, 'T-1')");
    struct Row
    {
        const char *no;
        const char *bizday;
        const char *operated;
    };
    for (const Row &r : {Row{"A", "20240105", "2024-01-05 10:00:00"},    // goes, with its parts
                         Row{"B", "20240106", "2024-01-06 10:00:00"},    // shift not uploaded
                         Row{"C", "20240201", "2024-01-08 10:00:00"},    // the kept business day
                         Row{"D", "20240105", "2024-02-02 10:00:00"},    // after the deadline
                         Row{"E", "20240105", "2024-01-05 11:00:00"}}) { // one payment unsent
        Store(r.no, 5, "制单|完成", 1, r.bizday);
        Exec(std::string("UPDATE pos_order SET order_synch_flag = -1, order_operate_time = '")
             + r.operated + "' WHERE order_no = '" + r.no + "'");
    }
    StoreLine("A", 1, 100, 2);
    StoreLine("A", 2, 100, 3);
    Exec(
        "INSERT INTO pos_order_kit_detail (order_no, order_detail_num, order_kit_detail_num, "
        "item_num, order_kit_detail_item_name, order_kit_detail_std_price, order_kit_detail_price, "
        "order_kit_detail_amount, order_kit_detail_money, order_kit_detail_append_money, "
        "order_kit_detail_discount, order_kit_detail_tax, order_kit_detail_payment_money) VALUES "
        "('A', 1, 1, 0, '配件', 1, 1, 1, 1, 0, 0, 0, 1)");
    for (const auto &[paymentNo, orderNo, sent] : {std::tuple{"A-1", "A", true},
                                                   std::tuple{"A-2", "A", true},
                                                   std::tuple{"E-1", "E", true},
                                                   std::tuple{"E-2", "E", false}})
        Exec(std::string("INSERT INTO payment (payment_no, system_book_code, branch_num, "
                         "shift_table_num, shift_table_bizday, order_no, payment_time, "
                         "payment_pay_by, payment_round, payment_receive, payment_money, "
                         "payment_change, payment_paid, payment_balance, payment_machine, "
                         "payment_synch_flag) VALUES ('")
             + paymentNo + "', '1001', 7, 1, '20240105', '" + orderNo
             + "', '2024-01-05 10:00:00', '现金', 0, 5, 5, 0, 5, 0, 'T-1', " + (sent ? "-1" : "0")
             + ")");

    Dao()->DeleteSynchronized("1001", 7, At("2024-01-31 10:00:00"), "20240201");

    EXPECT_EQ(Text("SELECT CAST(LIST(TRIM(order_no), ',') AS VARCHAR(100)) FROM (SELECT order_no "
                   "FROM pos_order ORDER BY order_no)"),
              "B,C,D,E");
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM pos_order_detail"), 0);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM pos_order_kit_detail"), 0);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM payment WHERE order_no = 'A'"), 0);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM payment WHERE order_no = 'E'"), 2);
    // another branch is never touched
    Dao()->DeleteSynchronized("1001", 8, At("2024-12-31 10:00:00"), "20240201");
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM pos_order"), 4);
}

TEST_F(OrderTableTest, ATransactionWithALockWaitGivesUpOnAHeldRowAndTakesItOnceCommitted)
{
    auto order = MakeOrder();
    Dao()->Insert(*order);
    const std::string update =
        "UPDATE pos_order SET order_memo = 'x' WHERE order_no = '" + order->OrderNo + "'";
    std::unique_ptr<soci::session> upload = pool->CloneConnection();
    upload->begin();
    *upload << update;

    localdb::TTransactionDesc desc;
    desc.LockWaitSeconds = 1;
    {
        localdb::TLocalTransaction transaction(Session(), desc);
        EXPECT_THROW(Session() << update, std::exception);
    }
    upload->commit();
    // once the holder has committed, the row is taken at read-committed isolation
    localdb::TLocalTransaction transaction(Session(), desc);
    Session() << "UPDATE pos_order SET order_memo = 'y' WHERE order_no = '" + order->OrderNo + "'";
    transaction.Commit();
    EXPECT_EQ(Text("SELECT order_memo FROM pos_order"), "y");
}

} // namespace
} // namespace orderstest
