// The shift-data tests: a till of tenant 1001, branch 7, on a real embedded database, with a
// clock that stands still at 2024-03-01 09:30:15. Shifts, summaries, payment totals and
// accounts are stored through their DAOs; the sales rows (orders, their lines and payments,
// card records) through plain inserts, as no DAO of those tables exists yet.
#pragma once

#include "RetailTest.h"
#include "localdb/retail/AccountBankFBDao.h"
#include "localdb/retail/ShiftTableFBDao.h"
#include "localdb/shift/ShiftTablePaymentFBDao.h"
#include "localdb/shift/ShiftTableSummaryFBDao.h"

#include <memory>
#include <string>
#include <vector>

namespace shifttest {

// Tests get a core::TDateTime from text here, while the row helpers below take their times as
// plain text and place them in the SQL as they come.
inline core::TDateTime At(const std::string &text)
{
    return core::StrToDateTime(text);
}

// The shift record ties a test's rows together. AddShift stores one and returns it, and the
// helpers that take a shift copy its number and business day into their own row, so a test passes
// the same record to orders, payments and card rows to book them to that shift. An order, its
// lines, its kit lines and its payments meet through the order number the test chooses. Book 1001
// and branch 7 are written into the statements as constants, so rows of another branch need their
// own insert.
class ShiftTest : public retailtest::RetailTest
{
protected:
    void SetUp() override
    {
        // The base fixture goes first, as the Exec used right after is inherited from it.
        RetailTest::SetUp();
        // AddOrder writes storehouse 1 into its rows, and this is the row that number refers to.
        Exec("INSERT INTO storehouse (storehouse_num, system_book_code, storehouse_code, "
             "storehouse_name, storehouse_actived, storehouse_del_tag) VALUES (1, '1001', 'S1', "
             "'仓库', -1, 0)");
    }

    // Each call asks Create for a DAO on the current session and the fixture stores none. The
    // shared pointer lives to the end of the calling expression, which is enough for
    // Shifts()->Save(s).
    std::shared_ptr<localdb::IShiftTableFBDao> Shifts()
    {
        return localdb::CoShiftTableFBDao::Create(Session(), "Firebird");
    }
    std::shared_ptr<localdb::IShiftTableSummaryDao> Summaries()
    {
        return localdb::CoShiftTableSummaryFBDao::Create(Session(), "Firebird");
    }
    std::shared_ptr<localdb::IShiftTablePaymentDao> Payments()
    {
        return localdb::CoShiftTablePaymentDao::Create(Session(), "Firebird");
    }
    std::shared_ptr<localdb::IAccountBankFBDao> Accounts()
    {
        return localdb::CoAccountBankFBDao::Create(Session(), "Firebird");
    }

    //! A stored shift of branch 7 (open unless told).
    model::TShiftTable &AddShift(const std::string &bizday,
                                 int number,
                                 bool synchronized = false,
                                 bool closed = false)
    {
        // Keep owns the record, so the reference returned below outlives this method and a test
        // can pass it to the other helpers.
        model::TShiftTable &s = Keep<model::TShiftTable>();
        s.BookCode = "1001";
        s.BranchNum = 7;
        s.ShiftTableNum = number;
        s.ShiftTableBizday = bizday;
        // The business day must be eight digits: "20240105" becomes 5 January 2024. The text and
        // the date are both stored and have to name the same day.
        s.ShiftTableBizDate = core::StrToDateTimeFmt("yyyymmdd", bizday);
        // Dates count in days, so 8.0 / 24 adds a third of a day and the shift starts at 08:00.
        // Written as 8 / 24 the division would be an integer one and add nothing.
        s.ShiftTableStart = s.ShiftTableBizDate + 8.0 / 24;
        s.ShiftTableUserNum = 1;
        s.ShiftTableUserCode = "U1";
        s.ShiftTableUserName = "收银员";
        s.ShiftTableTerminalId = "T-1";
        s.ShiftTableSynchronized = synchronized;
        s.ShiftTableClosed = closed;
        // The row is written here, unlike in Summary, which leaves the saving to its caller.
        Shifts()->Save(s);
        return s;
    }

    // Builds a summary line but does not store it; the test saves it through Summaries() or hands
    // it on. Book, branch, shift number and business day are copied from the shift, so the line
    // belongs to that shift, and number tells several lines of one shift apart.
    model::TShiftTableSummary &Summary(const model::TShiftTable &shift,
                                       int number,
                                       int account,
                                       double money,
                                       const std::string &cashier = "张三")
    {
        model::TShiftTableSummary &s = Keep<model::TShiftTableSummary>();
        s.SystemBookCode = shift.BookCode;
        s.BranchNum = shift.BranchNum;
        s.ShiftTableNum = shift.ShiftTableNum;
        s.ShiftTableBizday = shift.ShiftTableBizday;
        s.ShiftTableSummaryNum = number;
        s.AccountBankNum = account;
        s.ShiftTableSummaryMoney = money;
        s.ShiftTableSummaryCashier = cashier;
        return s;
    }

    //! A new record the fixture keeps until the end of the test.
    template <class T>
    T &Keep()
    {
        // T must derive from model::TROComplexType, or the pointer does not convert to the element
        // type of m_kept.
        m_kept.push_back(std::make_unique<T>());
        // The cast down is valid because the last element was created as a T one line above.
        return static_cast<T &>(*m_kept.back());
    }

    // Stores an account of book 1001 with an opening balance, which a test can later compare with
    // Balance. Number 3 gets the name 账户3.
    void AddAccount(int number, double balance)
    {
        // A local record is enough here, since no reference to it leaves the method.
        model::TAccountBank a;
        a.AccountBankNum = number;
        a.SystemBookCode = "1001";
        a.AccountBankName = "账户" + std::to_string(number);
        a.AccountBankBalance = balance;
        Accounts()->Save(a);
    }
    // The account must have been stored before, for example by AddAccount, as the record read is
    // used directly. It is read again at each call, so a test can call this before and after an
    // operation.
    double Balance(int number) { return Accounts()->Read(number)->AccountBankBalance; }

    // Makes an SQL text literal: 20240105 becomes '20240105' with its quotes. Numbers go into the
    // statements bare, through std::to_string.
    static std::string Q(const std::string &text) { return "'" + text + "'"; }
    // Gives the same result as Q; the separate name marks the values that are moments.
    static std::string Time(const std::string &text) { return Q(text); }

    //! A settled order (state 5) of branch 7 with its operate time.
    void AddOrder(const std::string &orderNo,
                  const model::TShiftTable &shift,
                  const std::string &operateTime,
                  bool sent = true,
                  int stateCode = 5)
    {
        // The operate time also fills order_date and order_time, so the three never differ. The
        // total and the payment are fixed at 10 whatever lines and payments are added. A different
        // stateCode changes only the code, as the state name stays 结算. The sent flag is stored as
        // -1 for true and 0 for false.
        Exec("INSERT INTO pos_order (order_no, storehouse_num, system_book_code, branch_num, "
             "shift_table_num, shift_table_bizday, order_date, order_sold_by, order_operator, "
             "order_operate_time, order_flag, order_discount_money, order_commission, "
             "order_total_money, order_payment_money, order_round, order_balance, "
             "order_total_invoice, order_change, order_time, order_machine, order_payee, "
             "order_state_code, order_state_name, order_synch_flag) VALUES ("
             + Q(orderNo) + ", 1, '1001', 7, " + std::to_string(shift.ShiftTableNum) + ", "
             + Q(shift.ShiftTableBizday) + ", " + Time(operateTime) + ", 'U1', 'U1', "
             + Time(operateTime) + ", 0, 0, 0, 10, 10, 0, 0, 0, 0, " + Time(operateTime)
             + ", 'T-1', 'U1', " + std::to_string(stateCode) + ", '结算', " + (sent ? "-1" : "0")
             + ")");
    }
    void AddLine(const std::string &orderNo, int line)
    {
        // One piece at price 2, so the line's money is 2. Two such lines add up to 4 while the
        // order row still says 10; a test that compares sums has to allow for that.
        Exec("INSERT INTO pos_order_detail (order_no, order_detail_num, order_detail_type, "
             "order_detail_item, order_detail_std_price, order_detail_price, "
             "order_detail_amount, order_detail_money, order_detail_append_money, "
             "order_detail_tax, order_detail_payment_money, order_detail_state_code, "
             "order_detail_state_name) VALUES ("
             + Q(orderNo) + ", " + std::to_string(line)
             + ", '商品', '苹果', 2, 2, 1, 2, 0, 0, 2, 1, '销售')");
    }
    void AddKitLine(const std::string &orderNo, int line, int kitLine)
    {
        // A component of order line number line, counted by kitLine within it; one piece at price
        // 1. Pass the line number given to AddLine to place it under that line.
        Exec("INSERT INTO pos_order_kit_detail (order_no, order_detail_num, "
             "order_kit_detail_num, item_num, order_kit_detail_item_name, "
             "order_kit_detail_std_price, order_kit_detail_price, order_kit_detail_amount, "
             "order_kit_detail_money, order_kit_detail_append_money, order_kit_detail_discount, "
             "order_kit_detail_tax, order_kit_detail_payment_money) VALUES ("
             + Q(orderNo) + ", " + std::to_string(line) + ", " + std::to_string(kitLine)
             + ", 0, '配件', 1, 1, 1, 1, 0, 0, 0, 1)");
    }
    //! A payment of the order, booked to the given shift.
    void AddPayment(const std::string &paymentNo,
                    const std::string &orderNo,
                    const model::TShiftTable &shift,
                    double money,
                    bool sent = true,
                    const std::string &time = "2024-01-05 10:00:00")
    {
        // The amount goes in as received, as money and as paid, with rounding, change and balance
        // 0, so the figures agree with each other. std::to_string writes six decimals: 12.5
        // becomes 12.500000. The shift is given apart from the order, so a payment can be booked
        // to a later shift than the order's own.
        Exec("INSERT INTO payment (payment_no, system_book_code, branch_num, shift_table_num, "
             "shift_table_bizday, order_no, payment_time, payment_pay_by, payment_round, "
             "payment_receive, payment_money, payment_change, payment_paid, payment_balance, "
             "payment_machine, payment_synch_flag) VALUES ("
             + Q(paymentNo) + ", '1001', 7, " + std::to_string(shift.ShiftTableNum) + ", "
             + Q(shift.ShiftTableBizday) + ", " + Q(orderNo) + ", " + Time(time) + ", '现金', 0, "
             + std::to_string(money) + ", " + std::to_string(money) + ", 0, "
             + std::to_string(money) + ", 0, 'T-1', " + (sent ? "-1" : "0") + ")");
    }
    void AddTempPayment(const std::string &paymentNo,
                        const model::TShiftTable &shift,
                        const std::string &time)
    {
        // This row goes to temp_payment, not payment, with the fixed order number X and an amount
        // of 1. It needs no order from the test, and the statement sets no sent flag.
        Exec("INSERT INTO temp_payment (payment_no, system_book_code, branch_num, "
             "shift_table_num, shift_table_bizday, order_no, payment_time, payment_pay_by, "
             "payment_round, payment_receive, payment_money, payment_change, payment_paid, "
             "payment_balance, payment_machine) VALUES ("
             + Q(paymentNo) + ", '1001', 7, " + std::to_string(shift.ShiftTableNum) + ", "
             + Q(shift.ShiftTableBizday) + ", 'X', " + Time(time)
             + ", '支付宝', 0, 1, 1, 0, 1, 0, 'T-1')");
    }
    void AddClientOrder(const std::string &orderNo)
    {
        // Carries the number of an order, so it pairs with the pos_order row of the same number;
        // it is stored as unpaid.
        Exec("INSERT INTO client_order (order_no, client_order_phone, client_order_client_name, "
             "client_order_date, client_order_paid) VALUES ("
             + Q(orderNo) + ", '13800000000', '客户', '2024-01-05', 0)");
    }
    void AddInvoiceChange(const std::string &changeNo,
                          const std::string &orderNo,
                          const model::TShiftTable &shift,
                          bool sent = true)
    {
        // Refers to both an order and a shift. The date is fixed and does not follow the shift's
        // business day, so the row is found by shift or number, not by time.
        Exec("INSERT INTO invoice_change (invoice_change_no, order_no, system_book_code, "
             "branch_num, shift_table_num, shift_table_bizday, invoice_change_content, "
             "invoice_change_date, invoice_change_auditor, invoice_change_machine, "
             "invoice_change_synch_flag) VALUES ("
             + Q(changeNo) + ", " + Q(orderNo) + ", '1001', 7, "
             + std::to_string(shift.ShiftTableNum) + ", " + Q(shift.ShiftTableBizday)
             + ", '内容', '2024-01-05 11:00:00', 'U1', 'T-1', " + (sent ? "-1" : "0") + ")");
    }
    void AddCardDeposit(const std::string &fid, const model::TShiftTable &shift, int category, double money)
    {
        // The amount is stored both as cash and as money. Only the category, the last value,
        // varies with the argument; the type text stays 存款 for every category.
        Exec("INSERT INTO card_deposit (deposit_fid, system_book_code, branch_num, "
             "shift_table_num, shift_table_bizday, deposit_cust_num, deposit_card_type, "
             "deposit_printed_num, deposit_type, deposit_balance, deposit_cash, deposit_money, "
             "deposit_point, deposit_invoice, deposit_date, deposit_operator, deposit_count, "
             "deposit_payment_type, deposit_payment_type_name, deposit_physical_num, "
             "deposit_cust_name, deposit_branch_name, deposit_category) VALUES ("
             + Q(fid) + ", '1001', 7, " + std::to_string(shift.ShiftTableNum) + ", "
             + Q(shift.ShiftTableBizday) + ", 1, 1, 'P1', '存款', 0, " + std::to_string(money)
             + ", " + std::to_string(money)
             + ", 0, 0, '2024-01-05 10:00:00', 'U1', 1, 1, '现金', 'PH1', '会员', '分店', "
             + std::to_string(category) + ")");
    }
    void AddCardConsume(const std::string &fid, const model::TShiftTable &shift, int category, double money)
    {
        // With discount and rounding 0, the total and the money are the same amount. The branch
        // name comes before the member name here, the reverse of AddCardDeposit, so the closing
        // texts of the two statements are not interchangeable.
        Exec("INSERT INTO card_consume (consume_fid, system_book_code, branch_num, "
             "shift_table_num, shift_table_bizday, consume_cust_num, consume_card_type, "
             "consume_printed_num, consume_category, consume_balance, consume_total_money, "
             "consume_point, consume_physical_num, consume_discount, consume_round, "
             "consume_money, consume_invoice, consume_date, consume_operator, consume_count, "
             "consume_branch_name, consume_cust_name) VALUES ("
             + Q(fid) + ", '1001', 7, " + std::to_string(shift.ShiftTableNum) + ", "
             + Q(shift.ShiftTableBizday) + ", 1, 1, 'P1', " + std::to_string(category) + ", 0, "
             + std::to_string(money) + ", 0, 'PH1', 0, 0, " + std::to_string(money)
             + ", 0, '2024-01-05 10:00:00', 'U1', 1, '分店', '会员')");
    }

    long long Count(const std::string &table, const std::string &where = "1 = 1")
    {
        // The default condition 1 = 1 holds for every row, so the WHERE stays valid and the whole
        // table is counted. A condition is plain SQL, such as "order_no = " + Q("A1").
        return Scalar("SELECT COUNT(*) FROM " + table + " WHERE " + where);
    }

private:
    // Held by pointer so that growth of the vector moves only the pointers and references given
    // out earlier stay valid. The records are deleted through the base type, which therefore needs
    // a virtual destructor.
    std::vector<std::unique_ptr<model::TROComplexType>> m_kept;
};

} // namespace shifttest
