// Closing a shift, storing and auditing its payment totals, and the shift-table operations
// of the close screen: totals, the document prefix and the jumps of the day counters.
#include "ShiftTest.h"
#include "core/Exception.h"
#include "localdb/retail/LocalShiftTableService.h"
#include "localdb/shift/LocalRetailShiftTableService.h"

namespace shifttest {
namespace {

//! A summary DAO whose n-th Insert fails (inside the service's transaction).
class TFailingInsert : public localdb::TShiftTableSummaryFBDao
{
public:
    TFailingInsert(soci::session &connection, int failAt)
        : TShiftTableSummaryFBDao(connection, "Firebird")
        , m_failAt(failAt)
    {}
    model::TShiftTableSummary &Insert(model::TShiftTableSummary &summary) override
    {
        // Counts from 1, so failAt 0 lets every insert through. With failAt 2 the first row is
        // really written inside the transaction before the exception, which gives the rollback
        // something to undo.
        if (++m_calls == m_failAt)
            throw core::Exception("injected failure");
        return TShiftTableSummaryFBDao::Insert(summary);
    }

private:
    int m_failAt;
    int m_calls = 0;
};

class TFailingInsertProvider : public localdb::TShiftDaoProvider
{
public:
    explicit TFailingInsertProvider(int failAt)
        : m_failAt(failAt)
    {}
    std::shared_ptr<localdb::IShiftTableSummaryDao> Summaries(soci::session &connection,
                                                              const std::string &) override
    {
        // Each DAO starts its own count at 0, so failAt means the n-th insert through one DAO, not
        // through the provider as a whole.
        return std::make_shared<TFailingInsert>(connection, m_failAt);
    }

private:
    int m_failAt;
};

class RetailShiftServiceTest : public ShiftTest
{
protected:
    // Builds the list the service takes, in the order of the arguments. The array owns copies, so
    // numbers the service writes into its lines do not reach the caller's objects. With no
    // arguments the fold does nothing and the list is empty, which is the case of a close without
    // summaries.
    template <class... TLine>
    std::unique_ptr<model::TShiftTableSummaryArray> Lines(const TLine &...lines)
    {
        auto array = std::make_unique<model::TShiftTableSummaryArray>();
        (array->Add(CopyOf(lines)), ...);
        return array;
    }
    static std::unique_ptr<model::TShiftTableSummary> CopyOf(const model::TShiftTableSummary &line)
    {
        auto copy = std::make_unique<model::TShiftTableSummary>();
        copy->Assign(&line);
        return copy;
    }
    // Gives totals of 0.5, 1.5, 2.5 and so on with the types 类型0, 类型1, 类型2. The key of the shift
    // is left unset on purpose: the service has to fill it from the shift passed with the list.
    std::unique_ptr<model::TShiftTablePaymentArray> PaymentTotals(int count)
    {
        auto array = std::make_unique<model::TShiftTablePaymentArray>();
        for (int i = 0; i < count; ++i) {
            auto p = std::make_unique<model::TShiftTablePayment>();
            p->ShiftTablePaymentNum = 50 + i; // renumbered by the service
            p->ShiftTablePaymentType = "类型" + std::to_string(i);
            p->ShiftTablePaymentMoney = i + 0.5;
            array->Add(std::move(p));
        }
        return array;
    }
    localdb::TLocalRetailShiftTableService Service(std::shared_ptr<localdb::TShiftDaoProvider> daos = nullptr)
    {
        return localdb::TLocalRetailShiftTableService(pool.get(), std::move(daos));
    }
};

TEST_F(RetailShiftServiceTest, CloseStoresTheSummariesAndBooksTheirMoney)
{
    AddAccount(1, 100);
    AddAccount(2, 0);
    // The shift starts as uploaded so that the check further down can tell an untouched flag from
    // one that was reset.
    model::TShiftTable &shift = AddShift("20240301", 1, true);
    // Number 0 asks for a number on insert. Account 1 receives 30 + 12.5 on top of its 100, which
    // makes 142.5; the 7 names account 0 and is booked nowhere.
    auto lines = Lines(Summary(shift, 0, 1, 30), Summary(shift, 0, 1, 12.5), Summary(shift, 0, 0, 7));

    auto closed = Service().CloseShiftTable(&shift, lines.get());
    ASSERT_TRUE(closed);
    EXPECT_TRUE(closed->ShiftTableClosed);
    // Relies on the fixture's clock standing still between the close and this comparison.
    EXPECT_EQ(closed->ShiftTableEnd, clock->Now());

    // Read back from the table, because the returned object alone would not show that the row was
    // written.
    auto stored = Shifts()->Read("1001", 7, 1, "20240301");
    EXPECT_TRUE(stored->ShiftTableClosed);
    EXPECT_TRUE(stored->ShiftTableCarried);
    EXPECT_TRUE(stored->ShiftTableNeedCarry);
    EXPECT_EQ(stored->ShiftTableEnd, clock->Now());
    EXPECT_TRUE(stored->ShiftTableSynchronized) << "the upload flag is left as it was";
    auto rows = Summaries()->FindByShiftTable(shift);
    ASSERT_EQ(rows->Count(), 3);
    // The one line with account 0 is stored with NULL in place of an account number.
    EXPECT_EQ(Count("shift_table_summary", "account_bank_num IS NULL"), 1);
    EXPECT_DOUBLE_EQ(Balance(1), 142.5);
    EXPECT_DOUBLE_EQ(Balance(2), 0);

    // a second close is refused and changes nothing
    auto again = Lines(Summary(shift, 0, 1, 30));
    try {
        Service().CloseShiftTable(&shift, again.get());
        FAIL() << "a closed shift was closed again";
    } catch (const core::EClientHint &e) {
        EXPECT_STREQ(e.what(), "班次[20240301-1]已交班，不允许重复交班！");
    }
    EXPECT_EQ(Summaries()->FindAll()->Count(), 3);
    EXPECT_DOUBLE_EQ(Balance(1), 142.5);

    // a shift without a row
    model::TShiftTable missing;
    missing.Assign(&shift);
    // Business day and branch stay those of a stored shift; the number alone makes the key
    // unknown, and the refusal must name it.
    missing.ShiftTableNum = 9;
    try {
        Service().CloseShiftTable(&missing, again.get());
        FAIL() << "a missing shift was closed";
    } catch (const core::EClientHint &e) {
        EXPECT_STREQ(e.what(), "班次[20240301-9]不存在！");
    }
    EXPECT_EQ(Summaries()->FindAll()->Count(), 3);

    // an empty list closes the shift row only
    model::TShiftTable &plain = AddShift("20240301", 2);
    // An empty list is valid: the row is closed, the summary count stays at 3, and the unsent flag
    // stays unsent.
    auto none = Lines();
    Service().CloseShiftTable(&plain, none.get());
    EXPECT_TRUE(Shifts()->Read("1001", 7, 2, "20240301")->ShiftTableClosed);
    EXPECT_FALSE(Shifts()->Read("1001", 7, 2, "20240301")->ShiftTableSynchronized);
    EXPECT_EQ(Summaries()->FindAll()->Count(), 3);
}

TEST_F(RetailShiftServiceTest, AFailedCloseLeavesTheShiftOpenAndTheBalances)
{
    AddAccount(1, 100);
    // failAt 0 means no injected failure; the service then gets a null provider and the error has
    // to come from the database itself.
    struct Case
    {
        const char *what;
        bool storedKey;
        int failAt;
    };
    for (const Case &c : {Case{"injected failure at the second summary", false, 2},
                          Case{"a summary key already stored", true, 0}}) {
        SCOPED_TRACE(c.what);
        // Both cases use the same shift key, so the rows of the case before must go. The account
        // is not reset: 100 in the second case also relies on the first one having been undone.
        Exec("DELETE FROM shift_table_summary");
        Exec("DELETE FROM shift_table");
        model::TShiftTable &shift = AddShift("20240301", 1);
        if (c.storedKey)
            Summaries()->Save(Summary(AddShift("20240229", 1), 5, 1, 1));
        auto lines = Lines(Summary(shift, 0, 1, 30),
                            Summary(shift, c.storedKey ? 5 : 0, 1, 20));
        if (c.storedKey)
            lines->GetItems(1)->ShiftTableBizday = "20240229";
        auto daos = c.failAt ? std::make_shared<TFailingInsertProvider>(c.failAt) : nullptr;
        EXPECT_THROW(Service(daos).CloseShiftTable(&shift, lines.get()), std::exception);
        EXPECT_FALSE(Shifts()->Read("1001", 7, 1, "20240301")->ShiftTableClosed);
        // The first line went in before the second failed, so an empty list shows that its row was
        // rolled back with the rest.
        EXPECT_EQ(Summaries()->FindByShiftTable(shift)->Count(), 0);
        EXPECT_DOUBLE_EQ(Balance(1), 100);
    }
}

TEST_F(RetailShiftServiceTest, PaymentTotalsAreReplacedAndTheShiftMarkedUnsent)
{
    model::TShiftTable &shift = AddShift("20240301", 1, true);
    auto service = Service();
    // Saving and auditing must treat the rows and the upload flag alike, so both go through the
    // same steps.
    for (bool audit : {false, true}) {
        SCOPED_TRACE(audit ? "audit" : "save");
        // The flag is set to -1, the stored form of true, before each write. Without that, a false
        // afterwards would not prove that the write cleared it.
        Exec("UPDATE shift_table SET shift_table_synchronized = -1");
        auto five = PaymentTotals(5);
        service.SaveShiftTablePayments(&shift, five.get());
        ASSERT_EQ(service.FindShiftTablePayments("1001", 7, "20240301", 1)->Count(), 5);
        Exec("UPDATE shift_table SET shift_table_synchronized = -1");

        // Three totals over five stored ones: rows 4 and 5 must disappear, which an update by key
        // would leave behind.
        auto three = PaymentTotals(3);
        if (audit)
            service.AuditShiftTablePayments(&shift, three.get());
        else
            service.SaveShiftTablePayments(&shift, three.get());
        auto rows = service.FindShiftTablePayments("1001", 7, "20240301", 1);
        ASSERT_EQ(rows->Count(), 3);
        for (int i = 0; i < 3; ++i) {
            // The list came in with 50, 51 and 52; the service numbers from 1 in list order.
            EXPECT_EQ(rows->GetItems(i)->ShiftTablePaymentNum, i + 1);
            EXPECT_EQ(rows->GetItems(i)->ShiftTablePaymentType, "类型" + std::to_string(i));
            EXPECT_EQ(rows->GetItems(i)->ShiftTableNum, 1);
        }
        EXPECT_FALSE(service.ReadShiftTable("1001", 7, "20240301", 1)->ShiftTableSynchronized);

        Exec("UPDATE shift_table SET shift_table_synchronized = -1");
        // An empty list is no shortcut: it removes the stored totals and still marks the shift as
        // unsent.
        auto empty = PaymentTotals(0);
        if (audit)
            service.AuditShiftTablePayments(&shift, empty.get());
        else
            service.SaveShiftTablePayments(&shift, empty.get());
        EXPECT_EQ(service.FindShiftTablePayments("1001", 7, "20240301", 1)->Count(), 0);
        EXPECT_FALSE(service.ReadShiftTable("1001", 7, "20240301", 1)->ShiftTableSynchronized);
    }
    // A shift that does not exist reads as null, not as an exception.
    EXPECT_FALSE(service.ReadShiftTable("1001", 7, "20240302", 1));
}

TEST_F(RetailShiftServiceTest, ReadsHandBackTheStoredRows)
{
    model::TShiftTable &shift = AddShift("20240301", 1);
    AddShift("20240220", 1);
    // This shift drops out of the unaudited list both by its status and by a day before 20240221,
    // which leaves 20240225 and 20240301.
    Exec("UPDATE shift_table SET shift_table_status = 1 WHERE shift_table_bizday = '20240220'");
    AddShift("20240225", 3);
    Summaries()->Save(Summary(shift, 4, 0, 1));
    auto service = Service();
    EXPECT_EQ(service.FindByShiftTable("1001", 7, "20240301", 1)->Count(), 1);
    EXPECT_EQ(service.FindByShiftTable("1001", 7, "20240301", 2)->Count(), 0);
    auto unaudited = service.FindUnAuditShiftTable("1001", 7, "20240221");
    ASSERT_EQ(unaudited->Count(), 2);
}

TEST_F(RetailShiftServiceTest, ShiftTableOperationsOfTheClose)
{
    localdb::TLocalShiftTableService service(pool.get());
    model::TShiftTable &shift = AddShift("20240105", 1);
    AddOrder("O1", shift, "2024-01-05 10:00:00");
    AddPayment("P1", "O1", shift, 10);
    AddCardDeposit("D1", shift, 3, 50);
    AddCardConsume("C1", shift, 3, 8);
    // The service puts the key of the shift on the totals, where CalcShiftTotals of the DAO leaves
    // it blank. Number and account stay 0.
    auto summary = service.CalcShiftTableSummary(&shift);
    EXPECT_EQ(summary->SystemBookCode, "1001");
    EXPECT_EQ(summary->BranchNum, 7);
    EXPECT_EQ(summary->ShiftTableBizday, "20240105");
    EXPECT_EQ(summary->ShiftTableNum, 1);
    EXPECT_EQ(summary->ShiftTableSummaryNum, 0);
    EXPECT_EQ(summary->AccountBankNum, 0);
    EXPECT_EQ(summary->TotalPaymentCount, 1);
    EXPECT_DOUBLE_EQ(summary->TotalCardDepositMoney, 50);
    EXPECT_DOUBLE_EQ(summary->TotalCardConsumeMoney, 8);

    SetMachineSequence(2);
    // The parts have fixed widths filled with zeros: book 1001, branch 07, year 24, day 061,
    // machine 002, fourteen characters together.
    EXPECT_EQ(service.FindPrix("1001", 7), "10010724061002"); // 2024-03-01 is day 61
    EXPECT_EQ(service.FindPrix("1001", 7).size(), 14u);

    // Reads the raw counter text; a counter that was never set gives an empty string.
    auto counter = [&](const char *item, const std::string &day) {
        return localdb::TPKFBGenerator::GetBizdayKey(Session(), item, day, 7, "1001");
    };
    // Works with 99 although the shift added above is number 1. A counter not yet present counts
    // as 1 before the jump, so a step of 1000 gives 1001, and the step of 100 for the card
    // counters below gives 101.
    service.AppendPosOrderShiftTableKey("1001", 7, "20240105", 99);
    EXPECT_EQ(counter("POS_ORDER", "20240105"), "1001");
    EXPECT_EQ(counter("PAYMENT", "20240105"), "1001");
    EXPECT_EQ(counter("CARD_DEPOSIT", "20240105"), "");
    service.AppendShiftTableKey("1001", 7, "20240105", 1);
    EXPECT_EQ(counter("CARD_DEPOSIT", "20240105"), "101");
    EXPECT_EQ(counter("CARD_CONSUME", "20240105"), "101");

    // an existing counter moves on by its step, also above 9999
    localdb::TPKFBGenerator::SetBizdayKey(Session(), "1001", "37", "CARD_DEPOSIT", "20240106", 7);
    localdb::TPKFBGenerator::SetBizdayKey(Session(), "1001", "10037", "POS_ORDER", "20240106", 7);
    service.AppendShiftTableKey("1001", 7, "20240106", 1);
    service.AppendPosOrderShiftTableKey("1001", 7, "20240106", 1);
    EXPECT_EQ(counter("CARD_DEPOSIT", "20240106"), "137");
    // Each counter is handled by itself: this one did not exist for the day and starts at 101,
    // while its neighbour moved from 37 to 137.
    EXPECT_EQ(counter("CARD_CONSUME", "20240106"), "101");
    EXPECT_EQ(counter("POS_ORDER", "20240106"), "11037");
    EXPECT_EQ(counter("PAYMENT", "20240106"), "1001");
    EXPECT_EQ(counter("POS_ORDER", "20240105"), "1001") << "another day is not touched";
}

} // namespace
} // namespace shifttest
