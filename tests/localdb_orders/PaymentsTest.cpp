// Payments, temporary payments and anti-settlement records on a real database: their document
// numbers and the renumbering of a taken one, the column rules of both payment tables, the
// queries of a shift, a card or a client, and the clean-up of temporary payments.
#include "OrdersTest.h"

#include "localdb/LocalService.h"
#include "localdb/orders/OrdersCommon.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace orderstest {
namespace {

using localdb::items::OrderReadStep;

// Drives the payment and anti-settlement services against a real database and checks both sides of
// each write: what the record object holds afterwards and what the row contains. Tests write
// through the service, then read a column back with straight SQL or compare the payment numbers
// that a query returns. Document numbers come from counters that move on with each draw, so the
// expected numbers depend on the order of the inserts within a test. A clash is produced by
// planting a row under a number that its counter has not reached yet.
class PaymentsTest : public OrdersTest
{
protected:
    // Builds the number a test expects: the fixed head, then the counter padded to four digits, so
    // 3 ends in 0003.
    static std::string Number(int counter)
    {
        return kNumberHead + localdb::TPKFBGenerator::PadZero(counter, 4);
    }
    //! A payment row under the number, straight into the table (a number taken elsewhere).
    void TakeNumber(const std::string &table, const std::string &number)
    {
        // The insert goes round the service, so the counter does not move and a later draw runs
        // into this row. In the payment table the row needs order A1 to exist, because of the
        // foreign key.
        Exec("INSERT INTO " + table + " (payment_no, system_book_code, branch_num, "
             "shift_table_num, shift_table_bizday, order_no, payment_time, payment_pay_by, "
             "payment_round, payment_receive, payment_money, payment_change, payment_paid, "
             "payment_balance, payment_machine) VALUES ("
             + Q(number) + ", '1001', 7, 1, " + Q(kBizday)
             + ", 'A1', '2024-05-06 10:00:00', '现金', 0, 1, 1, 0, 1, 0, 'T-1')");
    }
    // The column text is pasted into the SQL as it is, so a caller may pass a whole expression and
    // still get one text back. The cast leaves the formatting to the database, hence expected
    // values such as "30.0000".
    std::string Stored(const std::string &table, const std::string &column, const std::string &no)
    {
        return Text("SELECT CAST(" + column + " AS VARCHAR(600)) FROM " + table
                    + " WHERE payment_no = " + Q(no));
    }
    // Reads the last number drawn without drawing one: after it returns 1, the next insert still
    // gets 2.
    std::string Counter(const std::string &item)
    {
        return localdb::TPKFBGenerator::GetBizdayKey(Session(), item, kBizday, 7, "1001");
    }
    // Keeps the order of the result, for comparisons where the exact list matters.
    static std::vector<std::string> Nos(const model::TPaymentArray &payments)
    {
        std::vector<std::string> nos;
        for (int i = 0; i < payments.Count(); ++i)
            nos.push_back(payments.GetItems(i)->PaymentNo);
        return nos;
    }
    // Drops the order, for queries whose row order is not under test. A duplicate row would go
    // unnoticed here.
    static std::set<std::string> NoSet(const model::TPaymentArray &payments)
    {
        // The named copy is needed because both iterators must come from the same vector.
        const std::vector<std::string> nos = Nos(payments);
        return {nos.begin(), nos.end()};
    }
};

// The counter runs through the whole test: 1 for the first payment, 2 for the orphan, 3 taken and
// replaced by 4, then 5 to 11 all taken. An insert added in between shifts every later number.
TEST_F(PaymentsTest, PaymentsAreNumberedFromTheirOwnCountersAndATakenNumberIsReplaced)
{
    // Payments refer to their order, so it must be stored first.
    AddOrder("A1");
    auto payments = Payments();
    auto first = MakePayment("A1");
    // Insert hands back the very record it was given, with the drawn number written into it.
    EXPECT_EQ(&payments->Insert(*first), first.get());
    EXPECT_EQ(first->PaymentNo, Number(1));
    EXPECT_EQ(first->PaymentNo.size(), 18u);
    auto temp = MakePayment("A1");
    payments->InsertTemp(*temp);
    EXPECT_EQ(temp->PaymentNo, Number(1)); // the separate "TEMP_PAYMENT" counter
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM temp_payment WHERE payment_no = " + Q(Number(1))), 1);
    auto given = MakePayment("A1");
    // A number set by the caller is kept and nothing is drawn, which is why the counter below
    // still stands at 1.
    given->PaymentNo = "OWN-1";
    payments->Insert(*given);
    EXPECT_EQ(given->PaymentNo, "OWN-1");
    EXPECT_EQ(Counter("PAYMENT"), "1");

    // a failure on another constraint is raised at once: one number drawn, none retried
    auto orphan = MakePayment("NONE");
    // A try block rather than EXPECT_THROW, because the error itself is examined: a foreign key
    // failure must not pass for a number clash, or the insert would be retried in vain.
    try {
        payments->Insert(*orphan);
        ADD_FAILURE() << "the foreign key let an orphan in";
    } catch (const std::exception &error) {
        EXPECT_FALSE(localdb::orders::IsKeyClash(error, "PK_PAYMENT")) << error.what();
    }
    // The number is drawn before the row is written, and the failure gives it back neither in the
    // record nor in the counter.
    EXPECT_EQ(orphan->PaymentNo, Number(2));
    EXPECT_EQ(Counter("PAYMENT"), "2");

    // the next number is taken: the payment is stored under a fresh one, left in the record
    TakeNumber("payment", Number(3));
    auto second = MakePayment("A1");
    // Draws 3, clashes with the planted row and succeeds with 4, all in one transaction: the
    // failed attempt must leave the transaction usable.
    localdb::WithTransaction(Session(), [&] { payments->Insert(*second); });
    EXPECT_EQ(second->PaymentNo, Number(4));
    EXPECT_TRUE(payments->Exists(Number(4)));

    // seven taken numbers in a row: the seventh clash is raised and nothing is stored
    for (int n = 5; n <= 11; ++n)
        TakeNumber("payment", Number(n));
    // The money of 77 is used by no other payment in this test, so the count below can find this
    // one whatever number it tried last.
    auto unlucky = MakePayment("A1", 77);
    try {
        localdb::WithTransaction(Session(), [&] { payments->Insert(*unlucky); });
        ADD_FAILURE() << "no clash raised";
    } catch (const std::exception &error) {
        EXPECT_TRUE(localdb::orders::IsKeyClash(error, "PK_PAYMENT")) << error.what();
    }
    // The counter stood at 4, so the seven attempts used 5 to 11, and the record keeps the last
    // one tried.
    EXPECT_EQ(unlucky->PaymentNo, Number(11));
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM payment WHERE payment_money = 77"), 0);

    // a temporary payment never renumbers
    TakeNumber("temp_payment", Number(2));
    // The temporary counter has given out only 1 so far, so its next draw is the planted 2.
    auto clash = MakePayment("A1");
    EXPECT_THROW(payments->InsertTemp(*clash), std::exception);
    EXPECT_EQ(clash->PaymentNo, Number(2));
}

// The constraint name has to be matched together with its quotes. A bare search for PK_PAYMENT
// would also hit PK_PAYMENT_X, and the retry would then answer a failure that a new number cannot
// cure.
TEST(KeyClashTest, OnlyTheTablesOwnKeyAsTheDatabaseQuotesIt)
{
    const std::runtime_error clash(
        "violation of PRIMARY or UNIQUE KEY constraint \"PK_PAYMENT\" on table \"PAYMENT\"");
    const std::runtime_error longer(
        "violation of PRIMARY or UNIQUE KEY constraint \"PK_PAYMENT_X\" on table \"X\"");
    const std::runtime_error plain("something about PK_PAYMENT");
    EXPECT_TRUE(localdb::orders::IsKeyClash(clash, "PK_PAYMENT"));
    EXPECT_FALSE(localdb::orders::IsKeyClash(longer, "PK_PAYMENT"));
    EXPECT_FALSE(localdb::orders::IsKeyClash(plain, "PK_PAYMENT"));
    // A genuine clash, but on another table's key, does not count either.
    EXPECT_FALSE(localdb::orders::IsKeyClash(clash, "PK_POS_ORDER"));
}

// Each case applies one change to a fresh payment and to a fresh temporary payment, then compares
// the same column in both tables, since the two follow different rules for some columns.
TEST_F(PaymentsTest, EveryColumnRuleOfBothPaymentTables)
{
    AddOrder("A1");
    auto payments = Payments();
    const std::string uuid70(70, 'u');
    // One rule: the change to make, the SQL expression to read and the text expected from each
    // table.
    struct TCase
    {
        const char *Name;
        std::function<void(model::TPayment &)> Set;
        const char *Column;
        std::string InPayment; // as Firebird casts it to text
        std::string InTemp;
    };
    // In the first case 0.00004 counts as zero, so payment stores the payment money of 10 instead,
    // while temp_payment stores the value itself, which becomes 0.0000 at four decimals.
    const std::vector<TCase> cases = {
        {"buyer money 0: the payment money in payment only",
         [](auto &p) { p.PaymentBuyerMoney = 0.00004; },
         "payment_buyer_money",
         "10.0000",
         "0.0000"},
        {"a buyer money is stored as it is",
         [](auto &p) { p.PaymentBuyerMoney = 30; },
         "payment_buyer_money",
         "30.0000",
         "30.0000"},
        {"a blank client fid is NULL",
         [](auto &p) { p.ClientFid = "   "; },
         "client_fid",
         "<null>",
         "<null>"},
        {"a client fid keeps its blanks",
         [](auto &p) { p.ClientFid = " C1 "; },
         "'[' || client_fid || ']'",
         "[ C1 ]",
         "[ C1 ]"},
        {"zero payment and latest dates are NULL",
         [](auto &) {},
         "CASE WHEN payment_date IS NULL AND payment_lastest_date IS NULL THEN 'null' END",
         "null",
         "null"},
        {"dates written as day and time",
         [](auto &p) {
             // Both dates get a time of 13:00. The payment date column drops it and the latest
             // date column keeps it, as the joined text below shows.
             p.PaymentDate = At("2024-05-01 13:00:00");
             p.PaymentLastestDate = At("2024-06-01 13:00:00");
         },
         "payment_date || ' ' || payment_lastest_date",
         "2024-05-01 2024-06-01 13:00:00.0000",
         "2024-05-01 2024-06-01 13:00:00.0000"},
        {"a zero payment time is the zero date",
         [](auto &p) { p.PaymentTime = core::TDateTime(); },
         "payment_time",
         "1899-12-30 00:00:00.0000",
         "1899-12-30 00:00:00.0000"},
        {"a UUID of 70 bytes keeps 60",
         [&](auto &p) { p.PaymentUuid = uuid70; },
         "payment_uuid",
         std::string(60, 'u'),
         std::string(60, 'u')},
        {"the customer id untrimmed, other texts trimmed",
         [](auto &p) {
             // Both texts carry blanks at each end, so one row shows the two treatments side by
             // side.
             p.CustomerId = " X ";
             p.PaymentMemo = " 备注 ";
         },
         "customer_id || '|' || payment_memo",
         " X |备注",
         " X |备注"},
        {"the transaction number in payment only",
         [](auto &p) { p.PaymentTransactionNo = " TX1 "; },
         "payment_transaction_no",
         "TX1",
         "<null>"},
        {"the order snapshot in temp_payment only, untrimmed",
         [](auto &p) { p.PaymentPosOrder = " {\"OrderNo\":\"A1\"} "; },
         "payment_pos_order",
         "<null>",
         " {\"OrderNo\":\"A1\"} "},
        {"flags as -1 and 0",
         [](auto &p) { p.PaymentFlag = true; },
         "payment_flag || ' ' || payment_synch_flag",
         "-1 0",
         "-1 0"},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        auto payment = MakePayment("A1");
        c.Set(*payment);
        // Taken before the insert: the replacement of a zero buyer money belongs in the row only
        // and must not leak back into the caller's record.
        const double givenBuyerMoney = payment->PaymentBuyerMoney;
        payments->Insert(*payment);
        EXPECT_EQ(Stored("payment", c.Column, payment->PaymentNo), c.InPayment);
        EXPECT_EQ(payment->PaymentBuyerMoney, givenBuyerMoney); // the record keeps its own
        auto temp = MakePayment("A1");
        c.Set(*temp);
        payments->InsertTemp(*temp);
        EXPECT_EQ(Stored("temp_payment", c.Column, temp->PaymentNo), c.InTemp);
    }

    // the tail cut, as a temporary payment's bill number keeps its last 50 bytes, on whole
    // characters
    const localdb::TDaoTable billNumbers(
        "temp_payment",
        model::TPayment::kClassInfo,
        {{"payment_no", "PaymentNo", localdb::TParamKind::String, localdb::col::Key},
         {"payment_bill_no",
          "PaymentBillNo",
          localdb::TParamKind::String,
          localdb::col::CutTail,
          {},
          {50, 50}}});
    // The row is stored first without this bill number. The two-column table above then updates it
    // by payment_no and touches nothing but payment_bill_no.
    auto billed = MakePayment("A1");
    payments->InsertTemp(*billed);
    std::string chinese;
    for (int i = 0; i < 30; ++i)
        chinese += "号";
    billed->PaymentBillNo = "B" + chinese; // 61 bytes: the last 50 are 25 characters
    EXPECT_EQ(billNumbers.Update(Session(), *billed), 1);
    // The limit counts two bytes a character, while the string here has three. Cutting 61 bytes to
    // 50 drops 11: the B and five characters. The expected text therefore starts 5 * 3 bytes into
    // the string.
    EXPECT_EQ(Stored("temp_payment", "payment_bill_no", billed->PaymentNo), chinese.substr(5 * 3));

    // read back: trimmed texts, NULL dates zero, the snapshot as it is (temp_payment)
    auto payment = MakePayment("A1");
    payment->ClientFid = " C1 ";
    payment->PaymentPosOrder = "ignored";
    payments->Insert(*payment);
    // The leading blank is deliberate: Read trims the number before it looks for it.
    std::unique_ptr<model::TPayment> read = payments->Read(" " + payment->PaymentNo);
    ASSERT_TRUE(read);
    // The row holds the blanks, as the case above shows; they are removed on reading.
    EXPECT_EQ(read->ClientFid, "C1");
    EXPECT_EQ(read->PaymentDate.Value(), 0);
    EXPECT_EQ(read->PaymentPosOrder, "");
    EXPECT_DOUBLE_EQ(read->PaymentBuyerMoney, 10);
    auto temps = payments->FindTempByOrderNo("A1");
    ASSERT_GT(temps->Count(), 0);
    bool snapshot = false;
    // The cases left many temporary payments under A1 and only one carries the snapshot, so one
    // match among them is enough.
    for (int i = 0; i < temps->Count(); ++i)
        snapshot = snapshot || temps->GetItems(i)->PaymentPosOrder == " {\"OrderNo\":\"A1\"} ";
    EXPECT_TRUE(snapshot);

    // Update: the rows it changed; the buyer-money rule again
    read->PaymentBuyerMoney = 0;
    // With the buyer money at zero, the update must store the new payment money of 12, not the
    // earlier 10.
    read->PaymentMoney = 12;
    EXPECT_EQ(payments->Update(*read), 1);
    EXPECT_EQ(Stored("payment", "payment_buyer_money", read->PaymentNo), "12.0000");
    auto absent = MakePayment("A1");
    absent->PaymentNo = "NOT-STORED";
    // A missing number is no error for Update: it reports 0 rows and inserts nothing. SaveOrUpdate
    // below does insert it.
    EXPECT_EQ(payments->Update(*absent), 0);
    EXPECT_FALSE(payments->Exists("NOT-STORED"));
    payments->SaveOrUpdate(*absent);
    EXPECT_TRUE(payments->Exists("NOT-STORED"));
    payments->Delete(*absent);
    EXPECT_FALSE(payments->Read("NOT-STORED"));
}

// Eight payments, most differing from the first in one condition, so that a query with a wrong
// condition returns one too many or one too few.
TEST_F(PaymentsTest, TheQueriesOfAShiftACardAClientAndTheDays)
{
    AddOrder("A1");
    AddOrder("A2", 5, kBizday, 2);
    auto payments = Payments();
    // The shift decides the order as well: shift 1 pays A1, any other pays A2, so the payment and
    // its order stay in the same shift.
    auto add = [&](const std::string &payBy, double balance, int custNum = 0, int shift = 1,
                   const std::string &client = {}) {
        auto p = MakePayment(shift == 1 ? "A1" : "A2", 10, payBy);
        p->ShiftTableNum = shift;
        p->PaymentBalance = balance;
        p->PaymentCustNum = custNum;
        p->ClientFid = client;
        payments->Insert(*p);
        return p->PaymentNo;
    };
    const std::string card = add("储值卡", 5, 11);
    // A balance of 0.00005 is above zero but counts as paid, so neither card query may return it.
    const std::string paid = add("储值卡", 0.00005, 11);
    // The pay-by text only ends in the card's name and the card number is negative; both still
    // count as a card payment.
    const std::string zinnow = add("Zinnow储值卡", 3, -2);
    // A negative balance separates the two card queries: the one by card leaves it out, the one by
    // shift includes it.
    const std::string negative = add("储值卡", -5, 12);
    const std::string cash = add("现金", 0);
    const std::string other = add("储值卡", 4, 11, 2);
    const std::string sign = add("签单", 20, 0, 1, "C9");
    const std::string signPaid = add("签单", 0, 0, 1, "C9");

    // The search by card is not bound to a shift, so it also finds the payment of shift 2.
    EXPECT_EQ(NoSet(*payments->FindCardUnpaid("1001", 7, 11)), (std::set<std::string>{card, other}));
    EXPECT_EQ(Nos(*payments->FindCardUnpaid("1001", 7, -2)), (std::vector<std::string>{zinnow}));
    EXPECT_EQ(payments->FindCardUnpaid("1001", 7, 12)->Count(), 0); // a negative balance
    // By shift, the card number plays no part: balances 5, 3 and -5 are returned, 0.00005 and the
    // payment of shift 2 are not.
    EXPECT_EQ(NoSet(*payments->FindShiftCardUnpaid("1001", 7, kBizday, 1)),
              (std::set<std::string>{card, zinnow, negative}));
    model::TPosClient client;
    client.ClientFid = "C9";
    // The client has two signed bills; the one with balance 0 is settled and left out.
    EXPECT_EQ(Nos(*payments->FindUnsettledSignBills("1001", 7, client)),
              (std::vector<std::string>{sign}));

    // by order, with the read-step markers
    OrderReadStep() = 0;
    EXPECT_EQ(payments->FindByOrderNo("A2")->Count(), 1);
    EXPECT_EQ(OrderReadStep(), 33);
    EXPECT_EQ(payments->FindByOrderNo(" A2")->Count(), 0); // bound as given

    // the shift's unsynchronised payments, before and after marking and the reset
    EXPECT_EQ(payments->FindByShiftTable("1001", 7, kBizday, 1, true)->Count(), 7);
    for (const std::string &no : {card, paid, zinnow, negative, cash, sign, signPaid}) {
        auto p = payments->Read(no);
        p->PaymentSynchFlag = true;
        payments->UpdateSynchFlag(*p);
    }
    EXPECT_EQ(payments->FindByShiftTable("1001", 7, kBizday, 1, true)->Count(), 0);
    EXPECT_EQ(payments->FindByShiftTable("1001", 7, kBizday, 1, false)->Count(), 7);
    // The bill still has its balance of 20; the synchronised flag alone takes it out of the list.
    EXPECT_EQ(payments->FindUnsettledSignBills("1001", 7, client)->Count(), 0); // uploaded
    // The business day is given with blanks around it and must still match the stored rows.
    payments->ResetSynchFlagByShift(*Shift(" 20240506 ", 1));
    EXPECT_EQ(NoSet(*payments->FindByShiftTable("1001", 7, kBizday, 1, true)),
              (std::set<std::string>{card, paid, zinnow, negative, cash, sign, signPaid}));
    EXPECT_EQ(payments->FindByShiftTable("1001", 7, kBizday, 2, true)->Count(), 1);

    // sales money per day over a week: the settled orders of three days, in day order
    AddOrder("D1", 5, "20240601", 1, 0, 100, 10);
    AddOrder("D2", 7, "20240601", 1, 0, 50);
    AddOrder("D3", 5, "20240603", 1, 0, 30);
    AddOrder("D4", 9, "20240604", 1, 0, 70); // anti-settled: not a sale
    AddOrder("D5", 5, "20240607", 1, 0, 20);
    AddOrder("D6", 5, "20240608", 1, 0, 99); // after the week
    // Both ends belong to the range: the 1st and the 7th are returned, the 8th is not.
    auto days = payments->SumSaleMoneyByBizday("1001", 7, At("2024-06-01"), At("2024-06-07"));
    // A day without a sale gets no row, so the 4th, with only an anti-settled order, is missing
    // rather than zero.
    ASSERT_EQ(days->Count(), 3);
    EXPECT_EQ(days->GetItems(0)->ShiftTableBizday, "20240601");
    EXPECT_DOUBLE_EQ(days->GetItems(0)->PaymentMoney, 140);
    EXPECT_EQ(days->GetItems(1)->ShiftTableBizday, "20240603");
    EXPECT_DOUBLE_EQ(days->GetItems(1)->PaymentMoney, 30);
    EXPECT_EQ(days->GetItems(2)->ShiftTableBizday, "20240607");
    // These records only carry a day and its sum, so they have no payment number.
    EXPECT_EQ(days->GetItems(2)->PaymentNo, "");

    // deleting the order deletes its payments
    Exec("DELETE FROM pos_order WHERE order_no = 'A2'");
    // The order was deleted by straight SQL, so it is the database that removes the payments, not
    // the service.
    EXPECT_FALSE(payments->Exists(other));
}

// Five temporary payments, of which the first clean-up may remove exactly one; each of the others
// has a reason to stay.
TEST_F(PaymentsTest, TemporaryPaymentsAndTheirCleanUp)
{
    auto payments = Payments();
    AddShift("20240501", 1, true);
    AddShift("20240502", 1, true);
    // The only shift here that is not synchronised; its payment must survive both clean-ups.
    AddShift("20240503", 1, false);
    AddShift(kBizday, 1, true);
    // Business day and payment time are set apart, because the clean-up tests them separately.
    auto add = [&](const std::string &bizday, const std::string &time, const std::string &orderNo) {
        auto p = MakePayment(orderNo); // temp_payment has no foreign key
        p->ShiftTableBizday = bizday;
        p->PaymentTime = At(time);
        payments->InsertTemp(*p);
        return p->PaymentNo;
    };
    const std::string old = add("20240501", "2024-05-01 10:00:00", "T1");
    const std::string kept = add("20240502", "2024-05-02 10:00:00", "T1");
    const std::string unsynchronised = add("20240503", "2024-05-03 10:00:00", "T2");
    const std::string today = add(kBizday, "2024-05-06 08:00:00", "T2");
    // An old business day but a payment time of 6 May 09:00, later than the first limit: age is
    // judged by the time, not by the business day.
    const std::string recent = add("20240501", "2024-05-06 09:00:00", "T3");

    EXPECT_EQ(payments->FindTempByOrderNo("T1")->Count(), 2);
    // The number and the snapshot are both trimmed here, whereas InsertTemp stores a snapshot with
    // its blanks.
    payments->UpdateTempPosOrder(" " + old + " ", "  {\"v\":2}  ");
    EXPECT_EQ(Text("SELECT CAST(payment_pos_order AS VARCHAR(100)) FROM temp_payment WHERE "
                   "payment_no = " + Q(old)),
              "{\"v\":2}");

    // old, not of the current or the kept day, of a synchronised shift: only that goes
    payments->DeleteSynchronizedTemp("1001", 7, At("2024-05-06 00:00:00"), kBizday, "20240502");
    // Asks the database anew at each call; the three order numbers cover every payment added
    // above.
    auto left = [&] {
        std::set<std::string> nos;
        for (const char *order : {"T1", "T2", "T3"}) {
            auto found = payments->FindTempByOrderNo(order);
            for (int i = 0; i < found->Count(); ++i)
                nos.insert(found->GetItems(i)->PaymentNo);
        }
        return nos;
    };
    EXPECT_EQ(left(), (std::set<std::string>{kept, unsynchronised, today, recent}));
    payments->DeleteSynchronizedTemp("1001", 7, At("2024-05-07 00:00:00"), kBizday, "");
    // With the limit a day later, the payment of 6 May 08:00 is old as well and stays only because
    // its business day is the current one.
    EXPECT_EQ(left(), (std::set<std::string>{unsynchronised, today}));

    payments->DeleteTempByOrderNo(" T2 ");
    // Deleting by order ignores the clean-up's conditions: the unsynchronised payment and today's
    // both go.
    EXPECT_TRUE(left().empty());
}

// The key of these records includes the shift, so a number is unique only within one. The counter
// gives 1, then 2, which is taken, then 3.
TEST_F(PaymentsTest, AntiSettlementRecordsAreNumberedKeyedByTheirShiftAndOutliveTheirOrder)
{
    AddOrder("A1");
    auto changes = Changes();
    auto first = MakeChange("A1");
    first->InvoiceChangeContent = "  <order no=\"A1\"/>  ";
    changes->Insert(*first);
    EXPECT_EQ(first->InvoiceChangeNo, kNumberHead + std::string("0001"));

    // a taken number is replaced inside the caller's transaction
    auto taken = MakeChange("A1");
    // Given by hand, so the counter stays at 1 and its next draw meets this record.
    taken->InvoiceChangeNo = kNumberHead + std::string("0002");
    changes->Insert(*taken);
    auto second = MakeChange("A1");
    localdb::WithTransaction(Session(), [&] { changes->Insert(*second); });
    EXPECT_EQ(second->InvoiceChangeNo, kNumberHead + std::string("0003"));

    // the same number in another shift is another record: Read needs all five values
    auto elsewhere = MakeChange("A1");
    elsewhere->InvoiceChangeNo = first->InvoiceChangeNo;
    elsewhere->ShiftTableNum = 2;
    // The zero date is stored as 1899-12-30 rather than NULL and reads back as zero, both checked
    // below.
    elsewhere->InvoiceChangeDate = core::TDateTime();
    changes->Insert(*elsewhere);
    // The repeated number is kept: with another shift there is no clash, so nothing is renumbered.
    EXPECT_EQ(elsewhere->InvoiceChangeNo, first->InvoiceChangeNo);
    auto read = changes->Read(first->InvoiceChangeNo, "1001", 7, 1, kBizday);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->InvoiceChangeContent, "<order no=\"A1\"/>");
    EXPECT_DOUBLE_EQ(read->InvoiceChangeMoney, 10);
    // No record exists in shift 3, although the number exists in two others.
    EXPECT_FALSE(changes->Read(first->InvoiceChangeNo, "1001", 7, 3, kBizday));
    auto other = changes->Read(first->InvoiceChangeNo, "1001", 7, 2, kBizday);
    ASSERT_TRUE(other);
    EXPECT_EQ(other->InvoiceChangeDate.Value(), 0);
    EXPECT_EQ(Text("SELECT CAST(invoice_change_date AS VARCHAR(30)) FROM invoice_change WHERE "
                   "shift_table_num = 2"),
              "1899-12-30 00:00:00.0000");

    // unsynchronised records of the shift, before and after the upload marks and the reset
    EXPECT_EQ(changes->FindByShiftTable("1001", 7, kBizday, 1, true)->Count(), 3);
    // Only the records of shift 1 are marked; the one in shift 2 stays unsynchronised throughout.
    for (auto *record : {first.get(), taken.get(), second.get()}) {
        record->InvoiceChangeSynchFlag = true;
        changes->UpdateSynchFlag(*record);
    }
    EXPECT_EQ(changes->FindByShiftTable("1001", 7, kBizday, 1, true)->Count(), 0);
    EXPECT_EQ(changes->FindByShiftTable("1001", 7, kBizday, 1, false)->Count(), 3);
    changes->ResetSynchFlagByShift(*Shift(kBizday, 1));
    EXPECT_EQ(changes->FindByShiftTable("1001", 7, kBizday, 1, true)->Count(), 3);
    EXPECT_EQ(changes->FindByShiftTable("1001", 7, kBizday, 2, true)->Count(), 1);

    // by order with the markers; the records stay when their order is deleted
    OrderReadStep() = 0;
    // By order, the records of both shifts are found: three of shift 1 and one of shift 2.
    EXPECT_EQ(changes->FindByOrderNo("A1")->Count(), 4);
    EXPECT_EQ(OrderReadStep(), 24);
    Exec("DELETE FROM pos_order WHERE order_no = 'A1'");
    EXPECT_EQ(changes->FindAll()->Count(), 4);
    // Two records share this number, yet only the one of shift 2 goes, leaving three.
    changes->Delete(*elsewhere);
    EXPECT_EQ(changes->FindByOrderNo("A1")->Count(), 3);
}

} // namespace
} // namespace orderstest
