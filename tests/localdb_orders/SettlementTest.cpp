// Settlement on a real database: a till with an open shift, cached items with grades, stock
// rows numbered by position, and the local order service settling orders end to end.
#include "ItemsTest.h"
#include "SaleOrderFixture.h"
#include "localdb/LocalService.h"
#include "localdb/factory/LocalServiceRegistry.h"
#include "localdb/factory/ServiceFactories.h"
#include "localdb/items/InventoryFBDao.h"
#include "localdb/items/PosItemFBDao.h"
#include "localdb/orders/DbFailureReason.h"
#include "localdb/orders/LocalPosOrderService.h"
#include "localdb/orders/PaymentFBDao.h"
#include "localdb/orders/PosOrderDetailFBDao.h"
#include "localdb/orders/PosOrderFBDao.h"
#include "localdb/retail/LocalLoginService.h"
#include "localdb/retail/ShiftTableFBDao.h"
#include "model/ERemoteException.h"
#include "support/TestHost.h"

#include <gtest/gtest.h>
#include <ibase.h>
#include <soci/firebird/soci-firebird.h>

#include <cerrno>
#include <future>
#include <stdexcept>
#include <vector>

namespace orderstest {
namespace {

using localdb::TLocalPosOrderService;

// Fixture for one till. SetUp opens a shift through the login service, Sale and AddPayment stamp
// their records with that shift, and DoPayment settles them. The remaining helpers read the stored
// rows back with plain SQL, so a test compares the database itself and not only the objects the
// service returns.
class SettlementTest : public SaleOrderFixture
{
protected:
    void SetUp() override
    {
        // The base set-up comes first because the pool, Session() and Exec used below are
        // inherited from it.
        SaleOrderFixture::SetUp();
        services::SetHost(&host);
        // items 100 (graded: 31 holds 2.5 base units, 32 a rate too small to count) and 200,
        // 300 (no stock row); stock rows 1 and 2 numbered by position, as the download does
        auto graded = itemstest::MakeItem(100, 10, "散称米");
        auto big = itemstest::MakeGrade(31, 100, "袋");
        // With 2.5 base units in a grade, selling 2 of it takes 5 from the stock of item 100: 50
        // becomes 45.
        big->ItemGradeRate = 2.5;
        graded->GetPosItemGradeList()->Add(std::move(big));
        auto tiny = itemstest::MakeGrade(32, 100, "粒");
        // A rate this small is treated as no rate, so selling 2 moves 2 base units and the stock
        // goes from 50 to 48.
        tiny->ItemGradeRate = 0.00005;
        graded->GetPosItemGradeList()->Add(std::move(tiny));
        auto items = localdb::CoPosItemFBDao::Create(Session(), "Firebird");
        auto list = std::make_unique<model::TPosItemArray>();
        // The elements of a braced list are const, so the unique_ptrs in it cannot be moved out.
        // Each item is therefore cloned, and the clone is cast back to its own type before it is
        // stored.
        for (auto &item : {std::move(graded), itemstest::MakeItem(200, 1, "可乐"), itemstest::MakeItem(300, 1, "纸巾")}) {
            auto copy = std::unique_ptr<model::TPosItem>(static_cast<model::TPosItem *>(item->Clone().release()));
            // The item is saved before the move on the next line gives the clone away. The
            // database and the cache list thus hold the same three items.
            items->Save(*copy, true);
            list->Add(std::move(copy));
        }
        // The host takes ownership of the list here, so every item has to be in it by now.
        host.AddCache2("FILTER", "POS_ITEM", std::move(list), -1, -1);
        // Opening stock is 50 for item 100 and 40 for item 200. The expected figures in the tests
        // below are counted from these two amounts.
        Exec("INSERT INTO inventory (storehouse_num, inventory_num, item_num, inventory_amount) VALUES (1, 1, 100, 50)");
        Exec("INSERT INTO inventory (storehouse_num, inventory_num, item_num, inventory_amount) VALUES (1, 2, 200, 40)");

        model::TShiftTable given;
        given.BookCode = "1001";
        given.BranchNum = 7;
        given.ShiftTableBizday = "20240301";
        given.ShiftTableBizDate = At("2024-03-01");
        given.ShiftTableUserNum = 1;
        given.ShiftTableUserCode = "c1";
        given.ShiftTableTerminalId = "T-1";
        // The service assigns the shift number. Tests must use this member and not a literal,
        // since orders and payments are tied to the shift by number and business day.
        shift = localdb::TLocalLoginService(pool.get()).NewShiftTable(&given)->ShiftTableNum;
    }
    void TearDown() override
    {
        // The host is a member of this fixture, so the global pointer to it is cleared before the
        // object goes away.
        services::SetHost(nullptr);
        SaleOrderFixture::TearDown();
    }

    std::unique_ptr<model::TPosOrder> DoPayment(model::TPosOrder &order)
    {
        // Each call builds a new service over the same pool, so consecutive settlements share only
        // the database and the settings given to ConfigurePosOrderService.
        return TLocalPosOrderService(pool.get()).DoPayment(&order);
    }

    //! A cash sale of the open shift with the lines given.
    std::unique_ptr<model::TPosOrder> Sale(double money = 50)
    {
        // The money is set independently of the lines, so a test may settle an order without lines
        // or one whose lines add up to something else.
        auto order = MakeOrder("20240301", shift);
        order->OrderTotalMoney = money;
        order->OrderPaymentMoney = money;
        return order;
    }
    // Adds a line to the order's own array and returns a reference to it, so a test can change
    // further fields before settling. The defaults give a sold line marked for stock movement. An
    // empty aiInfo leaves the mark out, state 4 makes it a return and state 8 a cancelled line.
    static model::TPosOrderDetail &AddLine(model::TPosOrder &order,
                                           int itemNum,
                                           double amount,
                                           const std::string &aiInfo = "Inventory",
                                           int stateCode = 1,
                                           std::int64_t grade = 0)
    {
        model::TPosOrderDetail *line = order.GetPosOrderDetailArray()->Add();
        line->ItemNum = itemNum;
        line->ItemGradeNum = grade;
        line->OrderDetailType = "商品项目";
        line->OrderDetailItem = "商品" + std::to_string(itemNum);
        line->OrderDetailAmount = amount;
        line->OrderDetailPrice = 10;
        // The price is fixed at 10, so an amount of 3 gives line money of 30.
        line->OrderDetailMoney = 10 * amount;
        line->OrderDetailPaymentMoney = 10 * amount;
        line->OrderDetailAiInfo = aiInfo;
        line->SetOrderDetailState(model::MakeState(stateCode, stateCode == 8 ? "取消" : stateCode == 4 ? "退货" : "销售"));
        return *line;
    }
    // PaymentNo stays unset so that the settlement draws it. A buyer amount of 0 means none was
    // given, and the settlement then fills in the payment money. The shift fields name the open
    // shift, and a test can overwrite them through the returned reference.
    model::TPayment &AddPayment(model::TPosOrder &order, const std::string &payBy, double money, double buyer = 0)
    {
        model::TPayment *payment = order.GetPaymentArray()->Add();
        payment->SystemBookCode = "1001";
        payment->BranchNum = 7;
        payment->ShiftTableNum = shift;
        payment->ShiftTableBizday = "20240301";
        payment->PaymentTime = At("2024-03-01 09:30:00");
        payment->PaymentPayBy = payBy;
        payment->PaymentMoney = money;
        payment->PaymentBuyerMoney = buyer;
        payment->PaymentMachine = "POS1";
        return *payment;
    }
    double Stock(int itemNum)
    {
        // Scalar yields a whole number, so the amount is scaled by 10000 in SQL and divided back
        // here. A stock of 45.5 travels as 455000, which keeps four decimals. The item must have a
        // stock row, which item 300 does not.
        return static_cast<double>(
                   Scalar("SELECT CAST(inventory_amount * 10000 AS BIGINT) FROM inventory WHERE item_num = "
                          + std::to_string(itemNum)))
               / 10000;
    }
    std::string OrderColumn(const std::string &orderNo, const std::string &column)
    {
        // The cast lets one helper read columns of any type, and numbers arrive with their stored
        // scale, as in "50.0000". The column name is pasted into the statement, so it has to be a
        // literal from the test.
        return Text("SELECT CAST(" + column + " AS VARCHAR(60)) FROM pos_order WHERE order_no = '" + orderNo + "'");
    }
    bool NeedCarry(int shiftNum, const std::string &bizday = "20240301")
    {
        // Both number and business day are needed to pick the shift. The flag is compared with 0
        // because true is stored as -1 in these tables, as OpenShift does for the closed flag.
        return Scalar("SELECT shift_table_need_carry FROM shift_table WHERE shift_table_num = " + std::to_string(shiftNum)
                      + " AND shift_table_bizday = '" + bizday + "'")
               != 0;
    }
    //! Orders of one shift stored raw in one transaction (the shift limit's fixture).
    void BulkOrders(int count, const std::string &bizday, int shiftNum, const std::string &book = "1001")
    {
        localdb::TLocalTransaction transaction(Session());
        std::string no;
        // The statement is prepared once and its parameters are bound by reference. Assigning a
        // new value to the order number in the loop is enough for the next execute to insert
        // another row.
        soci::statement st =
            (Session().prepare << "INSERT INTO pos_order (order_no, storehouse_num, system_book_code, branch_num, "
                                  "shift_table_num, shift_table_bizday, order_date, order_sold_by, order_operator, "
                                  "order_operate_time, order_flag, order_discount_money, order_commission, "
                                  "order_total_money, order_payment_money, order_round, order_balance, "
                                  "order_total_invoice, order_change, order_time, order_machine, order_payee, "
                                  "order_state_code, order_state_name) VALUES (:no, 1, :book, 7, :shift, :bizday, "
                                  "'2024-02-29 10:00:00', 'x', 'x', '2024-02-29 10:00:00', 0, 0, 0, 0, 0, 0, 0, 0, 0, "
                                  "'2024-02-29 10:00:00', 'POS1', 'x', 5, '制单|完成')",
             soci::use(no, "no"), soci::use(book, "book"), soci::use(shiftNum, "shift"), soci::use(bizday, "bizday"));
        for (int i = 0; i < count; ++i) {
            // Day, tenant, shift and index together keep the numbers distinct between calls. The
            // first row of shift 3 on 20240229 is BULK2024022910013-0.
            no = "BULK" + bizday + book + std::to_string(shiftNum) + "-" + std::to_string(i);
            st.execute(true);
        }
        // The rows become visible to other connections only with this commit, so it has to come
        // before any settlement that counts them.
        transaction.Commit();
    }
    // Writes the shift row directly, which allows an earlier day and a shift that is already
    // closed. The carry mark starts at 0, so a test that finds it set knows a settlement did it.
    void OpenShift(const std::string &bizday, int shiftNum, bool closed = false)
    {
        Exec("INSERT INTO shift_table (system_book_code, branch_num, shift_table_num, shift_table_bizday, "
             "shift_table_biz_date, shift_table_start, shift_table_user_num, shift_table_user_code, "
             "shift_table_user_name, shift_table_closed, shift_table_synchronized, shift_table_need_carry, "
             "shift_table_carried, shift_table_terminal_id) VALUES ('1001', 7, "
             + std::to_string(shiftNum) + ", '" + bizday + "', '2024-02-29 00:00:00', '2024-02-29 08:00:00', "
             "2, 'c2', '收银员', " + (closed ? "-1" : "0") + ", 0, 0, 0, 'T-2')");
    }

    testsupport::TestHost host;
    int shift = 0;
};

// Number expected for the first order settled in a test's database. The first payment gets the
// same digits from a separate counter, so equal values do not mean that one was copied from the
// other.
constexpr const char *kFirstOrderNo = "100107240610020001";

TEST_F(SettlementTest, ANewCashSaleIsStoredCompletedWithItsPaymentAndMarksTheShift)
{
    auto order = Sale(50);
    // Of these three lines only the first moves stock: the second lacks the mark and the third has
    // no stock row. Item 200 therefore drops by 1, from 40 to 39, although 3 were sold.
    AddLine(*order, 200, 1);
    AddLine(*order, 200, 2, "");
    AddLine(*order, 300, 2);
    AddPayment(*order, "现金", 50);
    auto settled = DoPayment(*order);

    ASSERT_TRUE(settled);
    // The result is a separate object. The checks further down rely on this: the copy reaches
    // state 5 while the caller's order stays at 1.
    EXPECT_NE(settled.get(), order.get());
    EXPECT_EQ(settled->OrderNo, kFirstOrderNo);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM pos_order"), 1);
    EXPECT_EQ(OrderColumn(kFirstOrderNo, "order_state_code"), "5");
    EXPECT_EQ(OrderColumn(kFirstOrderNo, "order_state_name"), "制单|完成");
    EXPECT_EQ(OrderColumn(kFirstOrderNo, "order_transaction_type"), "1");
    EXPECT_EQ(OrderColumn(kFirstOrderNo, "order_synch_flag"), "0");
    EXPECT_EQ(OrderColumn(kFirstOrderNo, "ORDER_BUYER_RECEIVE"), "50.0000");
    EXPECT_EQ(OrderColumn(kFirstOrderNo, "order_time"), "2024-03-01 09:30:15.0000");
    // lines numbered in array order; the payment numbered from its own counter
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM pos_order_detail WHERE order_no = '" + std::string(kFirstOrderNo)
                     + "' AND order_detail_num IN (1, 2, 3)"),
              3);
    // The count is asserted and not just expected, because the next line reads the first element.
    ASSERT_EQ(settled->PeekPaymentArray()->Count(), 1);
    EXPECT_EQ(settled->PeekPaymentArray()->GetItems(0)->PaymentNo, "100107240610020001");
    EXPECT_EQ(Text("SELECT payment_no FROM payment"), "100107240610020001");
    EXPECT_EQ(Scalar("SELECT payment_synch_flag FROM payment"), 0);
    EXPECT_TRUE(NeedCarry(shift));
    // the caller's record keeps the numbers; the copy is the stored order
    EXPECT_EQ(order->OrderNo, kFirstOrderNo);
    EXPECT_EQ(order->GetPosOrderDetailArray()->GetItems(2)->OrderDetailNum, 3);
    EXPECT_EQ(order->GetPaymentArray()->GetItems(0)->PaymentNo, "100107240610020001");
    EXPECT_EQ(settled->GetOrderState()->Code, 5);
    EXPECT_EQ(order->GetOrderState()->Code, 1);
    // stock moved for the lines marked "Inventory" only; item 300 has no stock row
    EXPECT_DOUBLE_EQ(Stock(200), 39);

    // a payment that already carries a number but was never stored is stored under it
    auto again = Sale(20);
    AddLine(*again, 200, 1);
    AddPayment(*again, "现金", 20).PaymentNo = "100107240610029999";
    DoPayment(*again);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM payment WHERE payment_no = '100107240610029999'"), 1);

    // the factory hands the local service out
    localdb::RegisterLocalOrderServices();
    testsupport::TStubRoContext context;
    auto handed = localdb::GetPOSOrderServiceForContext(context);
    EXPECT_NE(dynamic_cast<TLocalPosOrderService *>(handed.get()), nullptr);
    // The local service answers a quote request with an exception, even when it is reached through
    // the factory.
    EXPECT_THROW(handed->DoQuote(order.get()), std::exception);
    // Takes the registration back so that it does not stay in place after this test.
    localdb::UnregisterLocalOrderServices();
}

TEST_F(SettlementTest, OrdersInAStateThatCannotBePaidAreRefusedAndNothingIsStored)
{
    // an order stored as completed is refused, the database as it was
    auto paid = Sale();
    AddLine(*paid, 200, 1);
    AddPayment(*paid, "现金", 50);
    DoPayment(*paid);
    const long long payments = Scalar("SELECT COUNT(*) FROM payment");
    auto resend = Sale();
    // Only the number ties this order to the paid one, and its own state is still the one a new
    // sale has. The refusal must therefore come from the state stored in the database, not from
    // what the caller sends.
    resend->OrderNo = kFirstOrderNo;
    AddPayment(*resend, "现金", 50);
    try {
        DoPayment(*resend);
        FAIL() << "settled twice";
    } catch (const model::ERemoteException &e) {
        EXPECT_STREQ(e.what(), "账单已结账，不允许重复结账！");
    }
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM payment"), payments);
    EXPECT_DOUBLE_EQ(Stock(200), 39);

    // anti-settled (9) and ordered (2) orders settle to completed
    struct Case
    {
        int code;
        const char *name;
        int settledCode;
    };
    // The state codes add up from single bits. Settling 9 (1 + 8) drops the reversal bit and adds
    // 4 for completed, giving 5. Settling 2 keeps the ordered bit and adds 4, giving 6.
    for (const Case &c : {Case{9, "制单|反结账", 5}, Case{2, "订购", 6}}) {
        auto stored = Sale();
        stored->SetOrderState(model::MakeState(c.code, c.name));
        // Inserting first also gives the order its number, so the settlement finds a stored row
        // and has to judge the state held there.
        localdb::CoPosOrderFBDao::Create(Session(), "Firebird")->Insert(*stored);
        AddPayment(*stored, "现金", 50);
        auto settled = DoPayment(*stored);
        EXPECT_EQ(OrderColumn(settled->OrderNo, "order_state_code"), std::to_string(c.settledCode)) << c.name;
    }

    // a state with none of made, ordered and reversed: refused and nothing stored
    const long long orders = Scalar("SELECT COUNT(*) FROM pos_order");
    auto cancelled = Sale();
    // Code 16 contains none of the bits 1, 2 and 8 that allow payment.
    cancelled->SetOrderState(model::MakeState(16, "取消"));
    AddPayment(*cancelled, "现金", 50);
    try {
        DoPayment(*cancelled);
        FAIL() << "a cancelled order was paid";
    } catch (const model::ERemoteException &e) {
        // The expected text is put together after the call, so it uses whatever number the record
        // holds by then.
        EXPECT_EQ(std::string(e.what()), "订单[" + cancelled->OrderNo + "]状态为[取消]，不能做支付操作");
    }
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM pos_order"), orders);
    // The step in the log tells how far a settlement got: 20 for this state check, 35 when the
    // completing update fails and 51 in the stock adjustment. Changing the step numbers breaks
    // these log checks.
    EXPECT_NE(LogText().find("DoPayment ERROR  AOrderStep = 20 ERROR: 订单["), std::string::npos);

    // a closed shift refuses, unless the order is an earlier shift's confirmed later
    OpenShift("20240229", 5, true);
    auto late = MakeOrder("20240229", 5);
    AddPayment(*late, "现金", 50);
    EXPECT_THROW(DoPayment(*late), std::exception);
    // The refused attempt may have left a number in the record. Clearing it makes the next call
    // start as a new order, so only OrderFlag explains the different outcome.
    late->OrderNo.clear();
    late->OrderFlag = true;
    auto confirmed = DoPayment(*late);
    EXPECT_EQ(OrderColumn(confirmed->OrderNo, "order_state_code"), "5");
    // The late order is stored as completed, yet the closed shift it belongs to is not marked for
    // carrying.
    EXPECT_FALSE(NeedCarry(5, "20240229"));
}

TEST_F(SettlementTest, TheShiftLimitAndTheChangeWalletRuleFollowTheTenantLists)
{
    OpenShift("20240229", 3);
    OpenShift("20240229", 4);
    // The two counts sit on either side of the limit: 2001 stored orders refuse the next one,
    // while exactly 2000 still let it through.
    BulkOrders(2001, "20240229", 3);
    BulkOrders(2000, "20240229", 4);
    // The open shift gets the refused count as well, to show that the limit is not applied to the
    // current day.
    BulkOrders(2001, "20240301", shift);

    auto crowded = MakeOrder("20240229", 3);
    AddPayment(*crowded, "现金", 50);
    try {
        DoPayment(*crowded);
        FAIL() << "the shift limit did not refuse";
    } catch (const model::ERemoteException &e) {
        EXPECT_STREQ(e.what(), "当前班次单据数过多，请先交班！");
    }
    auto full = MakeOrder("20240229", 4);
    AddPayment(*full, "现金", 50);
    EXPECT_NO_THROW(DoPayment(*full));
    auto today = Sale();
    AddPayment(*today, "现金", 50);
    EXPECT_NO_THROW(DoPayment(*today)); // today's shift is never counted

    localdb::orders::TPosOrderServiceSettings exempt;
    // The same settings object is extended and configured again below, so each later step keeps
    // the lists set before it. The exemption from the shift limit stays in force to the end of the
    // test.
    exempt.TenantLists.Set(config::tenantlist::ShiftOrderLimitExemptTenants, {"1001"});
    localdb::orders::ConfigurePosOrderService(exempt);
    crowded->OrderNo.clear();
    EXPECT_NO_THROW(DoPayment(*crowded));

    // two change-wallet payments: refused only for the listed tenants
    auto wallets = [&] {
        auto order = Sale();
        AddPayment(*order, "零钱包", 20);
        AddPayment(*order, "零钱包", 30);
        return order;
    };
    EXPECT_NO_THROW(DoPayment(*wallets()));
    exempt.TenantLists.Set(config::tenantlist::SingleChangeWalletTenants, {"1001"});
    localdb::orders::ConfigurePosOrderService(exempt);
    try {
        DoPayment(*wallets());
        FAIL() << "two change-wallet payments were taken";
    } catch (const model::ERemoteException &e) {
        EXPECT_STREQ(e.what(), "存在多次[零钱包]支付方式，请检查输入是否正确！");
    }

    // the member's name is left out for the listed tenants
    exempt.TenantLists.Set(config::tenantlist::CardUserNotStoredTenants, {"1001"});
    localdb::orders::ConfigurePosOrderService(exempt);
    auto member = Sale();
    member->OrderCardUser = "会员甲";
    AddPayment(*member, "现金", 50);
    auto stored = DoPayment(*member);
    EXPECT_EQ(OrderColumn(stored->OrderNo, "order_card_user"), "");
}

TEST_F(SettlementTest, PaymentsLinesAndKitLinesFollowTheSettlementRules)
{
    // buyer money: 0 -> the payment money, 80 of 50 -> 50, 30 of 50 keeps 30; the sum on the order
    auto order = Sale(150);
    // The card change of 5 is taken from the change of the cash payment only.
    order->OrderCardChange = 5;
    AddPayment(*order, "储值卡", 50, 0);
    AddPayment(*order, "银行卡", 50, 80);
    AddPayment(*order, "现金", 50, 30).PaymentChange = 8;
    // This reference and the ones below are kept while more lines are added and are read after the
    // settlement. That works only as long as the array leaves its elements in place when it grows.
    model::TPosOrderDetail &coupon = AddLine(*order, 300, 1, "");
    coupon.OrderDetailType = "消费券";
    model::TPosOrderDetail &ticket = AddLine(*order, 300, 1, "");
    ticket.OrderDetailType = "消费券";
    ticket.OrderDetailTicketUuid = "T-1";
    ticket.OrderDetailCouponChannel = 3;
    ticket.OrderDetailCouponDate = At("2024-02-01 10:00:00");
    model::TPosOrderDetail &kit = AddLine(*order, 200, 1, "");
    kit.OrderDetailPaymentMoney = 100;
    kit.OrderDetailDiscount = 10;
    model::TPosOrderKitDetail *part = kit.GetPosOrderKitDetailList()->Add();
    part->ItemNum = 300;
    part->OrderKitDetailItemName = "纸巾";
    part->OrderKitDetailPaymentMoney = 30;
    // The amount matters for the price: the part's money of 30 + 3 = 33 is spread over 2 pieces,
    // which gives 16.5 each.
    part->OrderKitDetailAmount = 2;
    part->OrderKitDetailStdPrice = 12;
    auto settled = DoPayment(*order);

    const model::TPaymentArray &payments = *settled->PeekPaymentArray();
    ASSERT_EQ(payments.Count(), 3);
    EXPECT_DOUBLE_EQ(payments.GetItems(0)->PaymentBuyerMoney, 50);
    EXPECT_DOUBLE_EQ(payments.GetItems(1)->PaymentBuyerMoney, 50);
    EXPECT_DOUBLE_EQ(payments.GetItems(2)->PaymentBuyerMoney, 30);
    EXPECT_DOUBLE_EQ(settled->OrderBuyerReceive, 130);
    EXPECT_EQ(OrderColumn(settled->OrderNo, "ORDER_BUYER_RECEIVE"), "130.0000");
    // the card change comes off the cash change: 8 -> 3
    EXPECT_DOUBLE_EQ(payments.GetItems(2)->PaymentChange, 3);
    // Only one cash payment exists at this point. The query names no order, so it has to run
    // before the sales further down.
    EXPECT_EQ(Text("SELECT CAST(payment_change AS VARCHAR(20)) FROM payment WHERE payment_pay_by = '现金'"), "3.0000");
    // a coupon line without ticket gets channel 1 and the settlement time; one with keeps its own
    EXPECT_EQ(coupon.OrderDetailCouponChannel, 1);
    EXPECT_EQ(coupon.OrderDetailCouponDate, clock->Now());
    EXPECT_EQ(ticket.OrderDetailCouponChannel, 3);
    EXPECT_EQ(core::FormatDateTime("yyyy-mm-dd", ticket.OrderDetailCouponDate), "2024-02-01");
    // the kit line's share of the discount: 30 of 100 of 10 = 3.00; money 33, price 16.5
    EXPECT_DOUBLE_EQ(part->OrderKitDetailDiscount, 3);
    EXPECT_DOUBLE_EQ(part->OrderKitDetailMoney, 33);
    EXPECT_DOUBLE_EQ(part->OrderKitDetailStdPrice, 16.5);
    // The price of 12 that the part came with is kept here when the recomputed 16.5 replaces it.
    EXPECT_DOUBLE_EQ(part->OrderKitDetailLastStdPrice, 12);
    EXPECT_EQ(Text("SELECT CAST(order_kit_detail_std_price AS VARCHAR(20)) FROM pos_order_kit_detail"), "16.5000");

    // the card change larger than the cash change leaves none
    auto small = Sale(50);
    small->OrderCardChange = 5;
    AddPayment(*small, "现金", 50).PaymentChange = 4;
    // 4 less 5 would be -1, and the change is held at 0 instead of going negative.
    EXPECT_DOUBLE_EQ(DoPayment(*small)->PeekPaymentArray()->GetItems(0)->PaymentChange, 0);

    // transaction types from the payment money and the reference bill
    struct Case
    {
        double money;
        const char *refBill;
        int before;
        int after;
    };
    // Money below zero gives type 2 with a reference bill and 4 without one, whatever type was set
    // before, as the preset 5 turning into 4 shows. An amount of -0.00005 counts as zero and gives
    // a plain sale, 1. For positive money a preset 6 becomes 5 and a preset 3 stays.
    for (const Case &c : {Case{-20, "R-1", 0, 2}, Case{-20, "", 0, 4}, Case{-0.00005, "", 0, 1}, Case{-20, "", 5, 4},
                          Case{20, "", 6, 5}, Case{20, "", 3, 3}}) {
        auto refund = Sale(c.money);
        refund->OrderRefBillNo = c.refBill;
        refund->OrderTransactionType = c.before;
        AddPayment(*refund, "现金", c.money);
        EXPECT_EQ(DoPayment(*refund)->OrderTransactionType, c.after) << c.money << " " << c.refBill << " " << c.before;
    }

    // a payment of another shift marks that shift too and says so in the log
    OpenShift("20240229", 6);
    auto split = Sale();
    model::TPayment &earlier = AddPayment(*split, "现金", 50);
    // The order remains in the open shift and only its payment moves to shift 6, so a mark on
    // shift 6 can come only from the payment.
    earlier.ShiftTableNum = 6;
    earlier.ShiftTableBizday = "20240229";
    auto splitSettled = DoPayment(*split);
    EXPECT_TRUE(NeedCarry(6, "20240229"));
    EXPECT_NE(LogText().find("PosOrder[" + splitSettled->OrderNo + "]营业日[20240301]跟Payment营业日[20240229]。"),
              std::string::npos);
}

TEST_F(SettlementTest, AStoredOrderSentAgainLosesTheLinesItNoLongerHas)
{
    auto order = Sale();
    model::TPosOrderDetail &first = AddLine(*order, 200, 1, "");
    model::TPosOrderKitDetail *part = first.GetPosOrderKitDetailList()->Add();
    part->ItemNum = 300;
    part->OrderKitDetailItemName = "纸巾";
    part->OrderKitDetailAmount = 1;
    AddLine(*order, 300, 1, "");
    auto orders = localdb::CoPosOrderFBDao::Create(Session(), "Firebird");
    // stored unpaid, with its two lines
    orders->Insert(*order);
    for (int i = 0; i < 2; ++i) {
        model::TPosOrderDetail &line = *order->GetPosOrderDetailArray()->GetItems(i);
        // The line DAO is called directly here, without the settlement that normally numbers the
        // lines, so the order number and line numbers have to be filled in by hand.
        line.OrderNo = order->OrderNo;
        line.OrderDetailNum = i + 1;
    }
    localdb::CoPosOrderDetailFBDao::Create(Session(), "Firebird")->Insert(*order->GetPosOrderDetailArray()->GetItems(0));
    localdb::CoPosOrderDetailFBDao::Create(Session(), "Firebird")->Insert(*order->GetPosOrderDetailArray()->GetItems(1));
    // Confirms that the kit part was stored along with its line. Without this, the count of 0 at
    // the end would prove nothing.
    ASSERT_EQ(Scalar("SELECT COUNT(*) FROM pos_order_kit_detail"), 1);

    // sent again without its first line, with a new line and one of a number it never had
    order->GetPosOrderDetailArray()->Delete(0);
    AddLine(*order, 200, 3, "");
    AddLine(*order, 100, 1, "").OrderDetailNum = 7;
    AddPayment(*order, "现金", 50);
    DoPayment(*order);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM pos_order_kit_detail"), 0);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM pos_order_detail WHERE order_detail_num = 1"), 0);
    // The line added without a number is stored as 3, and the one that arrived with 7 keeps it.
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM pos_order_detail WHERE order_detail_num IN (2, 3, 7)"), 3);
    EXPECT_NE(LogText().find("明细[7]未保存过"), std::string::npos);
}

TEST_F(SettlementTest, PracticeOrdersAreStoredUnderThePracticeTenantWithoutAShiftMark)
{
    Exec("INSERT INTO system_book (system_book_code, book_name) VALUES ('9999', '练习')");
    localdb::retail::TRetailState practice;
    practice.PracticeMode = true;
    practice.PracticeTenantCode = "9999";
    SetRetailState(practice);
    auto order = Sale();
    AddLine(*order, 200, 1);
    AddPayment(*order, "现金", 50);
    auto settled = DoPayment(*order);
    // Sale and AddPayment fill in the real tenant 1001, and the payment also names branch 7. The
    // settlement has to replace these on both the order and its payment, with 9999 and branch 99.
    EXPECT_EQ(settled->SystemBookCode, "9999");
    EXPECT_EQ(OrderColumn(settled->OrderNo, "system_book_code"), "9999");
    EXPECT_EQ(OrderColumn(settled->OrderNo, "branch_num"), "99");
    EXPECT_EQ(Text("SELECT system_book_code FROM payment"), "9999");
    EXPECT_EQ(Scalar("SELECT branch_num FROM payment"), 99);
    EXPECT_FALSE(NeedCarry(shift));
}

TEST_F(SettlementTest, StockMovesByLineStateTransactionTypeAndGrade)
{
    // One line to sell, with the fields that decide whether and how far stock moves.
    struct Line
    {
        int item;
        double amount;
        const char *aiInfo;
        int state;
        std::int64_t grade;
    };
    // The expected stocks are absolute figures after the settlement, counted from 50 and 40. Both
    // items are given in every case, so a movement of the wrong item shows up too.
    struct Case
    {
        const char *what;
        int transactionType;
        std::vector<Line> lines;
        double stock100;
        double stock200;
    };
    // Type 1 moves marked lines, while types 3 and 5 move all lines regardless of the mark. The
    // line state then decides the direction: a return of 2 takes item 200 from 40 to 42, and a
    // cancelled line leaves it at 40 even under type 3. An unknown grade falls back to the plain
    // amount, so 2 of grade 77 leave 48.
    const Case cases[] = {
        {"a sale moves the marked lines only", 1, {{100, 2, "Inventory", 1, 0}, {200, 3, "", 1, 0}}, 48, 40},
        {"type 3 moves every line", 3, {{100, 2, "", 1, 0}, {200, 3, "", 1, 0}}, 48, 37},
        {"type 6 (settled as 5) moves every line", 6, {{200, 1, "", 1, 0}}, 50, 39},
        {"a return line adds", 1, {{200, 2, "Inventory", 4, 0}}, 50, 42},
        {"a cancelled line never moves", 3, {{200, 2, "Inventory", 8, 0}}, 50, 40},
        {"a line without a stock row is skipped", 1, {{300, 2, "Inventory", 1, 0}, {200, 1, "Inventory", 1, 0}}, 50, 39},
        {"a grade moves its rate", 1, {{100, 2, "Inventory", 1, 31}}, 45, 40},
        {"a tiny rate moves the amount", 1, {{100, 2, "Inventory", 1, 32}}, 48, 40},
        {"an unknown grade moves the amount", 1, {{100, 2, "Inventory", 1, 77}}, 48, 40},
    };
    for (const Case &c : cases) {
        // Both stocks are set back before each case, so the expected figures do not depend on the
        // order of the table.
        Exec("UPDATE inventory SET inventory_amount = 50 WHERE item_num = 100");
        Exec("UPDATE inventory SET inventory_amount = 40 WHERE item_num = 200");
        auto order = Sale();
        order->OrderTransactionType = c.transactionType;
        for (const Line &l : c.lines)
            AddLine(*order, l.item, l.amount, l.aiInfo, l.state, l.grade);
        AddPayment(*order, "现金", 50);
        DoPayment(*order);
        EXPECT_DOUBLE_EQ(Stock(100), c.stock100) << c.what;
        EXPECT_DOUBLE_EQ(Stock(200), c.stock200) << c.what;
    }
}

TEST_F(SettlementTest, AnOnlineTenderRemovesTheTemporaryPayments)
{
    auto payments = localdb::CoPaymentFBDao::Create(Session(), "Firebird");
    auto orders = localdb::CoPosOrderFBDao::Create(Session(), "Firebird");
    // Both rounds store the same temporary WeChat payment and differ only in the tender that
    // settles the order. Cash leaves the temporary row in place, while WeChat payment removes it.
    for (const char *tender : {"现金", "微信支付"}) {
        auto order = Sale();
        // The insert gives the order its number, which the temporary payment needs because it is
        // looked up by order number.
        orders->Insert(*order);
        model::TPayment temp;
        temp.OrderNo = order->OrderNo;
        temp.SystemBookCode = "1001";
        temp.BranchNum = 7;
        temp.ShiftTableNum = shift;
        temp.ShiftTableBizday = "20240301";
        temp.PaymentPayBy = "微信支付";
        temp.PaymentMoney = 50;
        temp.PaymentMachine = "POS1";
        payments->InsertTemp(temp);
        AddPayment(*order, tender, 50);
        DoPayment(*order);
        EXPECT_EQ(payments->FindTempByOrderNo(order->OrderNo)->Count(), std::string(tender) == "现金" ? 1 : 0)
            << tender;
    }
}

TEST_F(SettlementTest, AFailureRollsEverythingBackAndARetryStoresThePayments)
{
    // Firebird needs the exception to exist before a trigger can name it. The second trigger in
    // this test uses it again.
    Exec("CREATE EXCEPTION test_refused 'refused by the test'");
    // The trigger lets the insert of the order through and refuses only the update to state 5. The
    // settlement thus fails after it has already written rows, and the empty tables below show a
    // real rollback.
    Exec("CREATE TRIGGER test_order_update FOR pos_order BEFORE UPDATE AS BEGIN "
         "IF (NEW.order_state_code = 5) THEN EXCEPTION test_refused; END");
    auto order = Sale();
    AddLine(*order, 200, 1);
    // Sixteen digits, of which the log may show the last four: twelve asterisks followed by 7890.
    AddPayment(*order, "现金", 50).PaymentPaycode = "6222021234567890";
    EXPECT_THROW(DoPayment(*order), std::exception);
    for (const char *table : {"pos_order", "pos_order_detail", "payment"})
        EXPECT_EQ(Scalar(std::string("SELECT COUNT(*) FROM ") + table), 0) << table;
    EXPECT_DOUBLE_EQ(Stock(200), 40);
    EXPECT_FALSE(NeedCarry(shift));
    const std::string log = LogText();
    EXPECT_NE(log.find("DoPayment ERROR  AOrderStep = 35 ERROR: "), std::string::npos);
    EXPECT_NE(log.find("DoPayment1 ERROR  READ AOrderDetailStep = "), std::string::npos);
    EXPECT_NE(log.find("Ro ContentStr:"), std::string::npos);
    EXPECT_NE(log.find("************7890"), std::string::npos);
    EXPECT_EQ(log.find("6222021234567890"), std::string::npos);
    // the caller's record kept the numbers it drew; a retry stores the order with its payment
    EXPECT_FALSE(order->OrderNo.empty());
    EXPECT_FALSE(order->GetPaymentArray()->GetItems(0)->PaymentNo.empty());
    Exec("DROP TRIGGER test_order_update");
    // The payment now carries a number although no such row exists. The retry must not take the
    // number as proof that the payment is stored, or the order would be completed without it.
    auto settled = DoPayment(*order);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM payment WHERE order_no = '" + settled->OrderNo + "'"), 1);
    EXPECT_EQ(OrderColumn(settled->OrderNo, "order_state_code"), "5");

    // an error in the stock adjustment puts every stock row back and the sale goes through
    Exec("CREATE TRIGGER test_stock_update FOR inventory BEFORE UPDATE AS BEGIN "
         "IF (NEW.item_num = 200) THEN EXCEPTION test_refused; END");
    auto stocked = Sale();
    // Item 100 comes before the refused item 200, so its stock may already have been lowered when
    // the error occurs. That is why its amount is compared as well.
    AddLine(*stocked, 100, 1);
    AddLine(*stocked, 200, 1);
    AddPayment(*stocked, "现金", 50);
    // Read at this point because the retry above has already sold one of item 200.
    const double before100 = Stock(100);
    const double before200 = Stock(200);
    auto committed = DoPayment(*stocked);
    EXPECT_EQ(OrderColumn(committed->OrderNo, "order_state_code"), "5");
    EXPECT_DOUBLE_EQ(Stock(100), before100);
    EXPECT_DOUBLE_EQ(Stock(200), before200);
    EXPECT_NE(LogText().find("UpdateInventoryForOrder ERROR  AOrderStep = 51 ERROR: "), std::string::npos);
}

//! True once the settlement (another connection) runs its update of the held order row: while
//! the row is held it cannot end, so the settlement is waiting for it. Each look is a fresh
//! snapshot of the engine's monitoring tables.
bool SettlementMeetsHeldOrderRow(soci::session &watcher)
{
    int running = 0;
    // State 1 is a statement being executed. The upload's own update begins with the same words
    // but has finished by then, so it is not counted, and the watcher's connection is left out.
    // The match depends on how the service's statement begins, so rewording that update would keep
    // the waiting loop from ending.
    watcher << "SELECT COUNT(*) FROM mon$statements s WHERE s.mon$state = 1 "
               "AND s.mon$attachment_id <> CURRENT_CONNECTION "
               "AND UPPER(s.mon$sql_text) STARTING WITH 'UPDATE POS_ORDER '",
        soci::into(running);
    // Firebird keeps the monitoring tables unchanged within a transaction. Without this commit
    // each further look would return the first answer.
    watcher.commit();
    return running > 0;
}

// Three connections take part: one holds the order row like an upload, one watches, and the pool's
// own settles on a second thread. The row is released or kept only once the settlement is known to
// be waiting, so the outcome does not depend on timing by sleep.
TEST_F(SettlementTest, ASettlementWaitsForARowAnUploadHoldsAndFailsWritingNothingWhenItIsHeldPastTheWait)
{
    struct Case
    {
        const char *name;
        int lockWaitSeconds;
        bool releasedWhileWaiting;
    };
    // the till's own wait outlasts an upload's hold of two seconds; a wait of one second held
    // past gives up
    const Case cases[] = {
        {"released while the settlement waits", localdb::orders::TPosOrderServiceSettings{}.LockWaitSeconds, true},
        {"held past the wait", 1, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        localdb::orders::TPosOrderServiceSettings waiting;
        waiting.LockWaitSeconds = c.lockWaitSeconds;
        localdb::orders::ConfigurePosOrderService(waiting);
        // a sale stored before (suspended): the settlement's first write to the held row is its
        // update of the order
        auto order = Sale();
        AddLine(*order, 200, 1);
        // Stored in state 1 and before the payment is added, so any payment row found later was
        // written by the settlement.
        TLocalPosOrderService(pool.get()).SaveOrUpdate(order.get());
        AddPayment(*order, "现金", 50);
        // Read anew in each round, since the first round sells one of item 200 and the second
        // starts from the lower stock.
        const double stock = Stock(200);

        std::unique_ptr<soci::session> upload = pool->CloneConnection();
        // The update is left uncommitted, and that open transaction is what keeps the row locked.
        upload->begin();
        *upload << "UPDATE pos_order SET order_synch_flag = -1 WHERE order_no = '" + order->OrderNo + "'";
        std::unique_ptr<soci::session> watcher = pool->CloneConnection();
        // The launch policy is required: a deferred call would start only at get(), and the loop
        // below would wait for a statement that never runs. The order is captured by reference, so
        // this thread leaves it alone until get() has returned.
        auto settle = std::async(std::launch::async, [&] { return DoPayment(*order); });
        while (!SettlementMeetsHeldOrderRow(*watcher)) {
        }
        if (c.releasedWhileWaiting) {
            upload->commit();
            std::unique_ptr<model::TPosOrder> settled = settle.get();
            EXPECT_EQ(OrderColumn(settled->OrderNo, "order_state_code"), "5");
            // The upload committed -1 while the settlement waited. The settlement's update comes
            // afterwards and sets the flag back to 0, so the completed order is not taken for one
            // already uploaded.
            EXPECT_EQ(OrderColumn(settled->OrderNo, "order_synch_flag"), "0");
            EXPECT_EQ(Scalar("SELECT COUNT(*) FROM payment WHERE order_no = '" + settled->OrderNo + "'"), 1);
            EXPECT_DOUBLE_EQ(Stock(200), stock - 1);
        } else {
            try {
                // get() rethrows the exception of the other thread here, which is how the failed
                // settlement reaches the catch below.
                settle.get();
                // ADD_FAILURE does not leave the test as FAIL would, so the upload's transaction
                // is still committed below.
                ADD_FAILURE() << "the settlement did not give up";
            } catch (const std::exception &e) {
                EXPECT_EQ(localdb::DbFailureReason(e), "单据正被其他操作占用，请稍后重试") << e.what();
            }
            // Released only after the settlement has ended, so the row stayed locked for the whole
            // wait of one second.
            upload->commit();
            EXPECT_EQ(OrderColumn(order->OrderNo, "order_state_code"), "1") << "the sale is not settled";
            EXPECT_EQ(Scalar("SELECT COUNT(*) FROM payment WHERE order_no = '" + order->OrderNo + "'"), 0);
            EXPECT_DOUBLE_EQ(Stock(200), stock);
        }
    }
}

TEST(DbFailureReason, TheCashierIsToldTheDatabasesFailureInTheTillsOwnWords)
{
    // status vectors as the engine reports these failures (codes only: the string arguments
    // a real vector carries are never read)
    struct Case
    {
        const char *name;
        // A list of tag and value pairs closed by isc_arg_end. The zeros after isc_arg_string only
        // fill the place of the text pointers.
        std::vector<ISC_STATUS> status;
        const char *text;
        const char *reason;
    };
    // For an I/O error the system error number after isc_arg_unix decides: EROFS gives the
    // read-only message, ENOSPC the full disk, and others such as EIO the general file message.
    // The read-only file and the full disk share the same text, so only the codes can tell them
    // apart. A code without wording of its own ends in the general save failure.
    const Case cases[] = {
        {"a read-only database", {isc_arg_gds, isc_read_only_database, isc_arg_end}, "attempted update on read-only database",
         "数据库文件只读，无法保存"},
        {"a read-only file", {isc_arg_gds, isc_io_error, isc_arg_string, 0, isc_arg_unix, EROFS, isc_arg_end},
         "I/O error during \"write\" operation for file \"/x.fdb\"", "数据库文件只读，无法保存"},
        {"a full disk", {isc_arg_gds, isc_io_error, isc_arg_string, 0, isc_arg_string, 0, isc_arg_unix, ENOSPC, isc_arg_end},
         "I/O error during \"write\" operation for file \"/x.fdb\"", "磁盘空间不足，无法保存"},
        {"another I/O error", {isc_arg_gds, isc_io_error, isc_arg_unix, EIO, isc_arg_end}, "I/O error",
         "数据库文件读写错误，无法保存"},
        {"a held row", {isc_arg_gds, isc_lock_timeout, isc_arg_gds, isc_update_conflict, isc_arg_end},
         "lock time-out on wait transaction", "单据正被其他操作占用，请稍后重试"},
        {"a refused row", {isc_arg_gds, 335544517L, isc_arg_string, 0, isc_arg_end}, "exception 1 TEST_REFUSED",
         "数据库保存失败"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The failing statement is appended to the text, so the reason has to be found with SQL
        // standing behind the message.
        soci::firebird_soci_error error(std::string(c.text) + " while executing \"INSERT INTO payment ...\"");
        error.status_ = c.status;
        EXPECT_EQ(localdb::DbFailureReason(error), c.reason);
    }
    // the engine's text where its codes are lost on the way; other errors are not the database's
    EXPECT_EQ(localdb::DbFailureReason(std::runtime_error("I/O error during \"write\": No space left on device")),
              "磁盘空间不足，无法保存");
    // An empty result means that the error is not the database's, which lets a caller show the
    // original message instead.
    EXPECT_EQ(localdb::DbFailureReason(std::runtime_error("账单已结账，不允许重复结账！")), "");
}

} // namespace
} // namespace orderstest
