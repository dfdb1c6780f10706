// Pruning uploaded sales at the close: the pass schedule, what is kept, what goes with an
// order, and that a failure in any pass leaves everything of the call in place.
#include "ShiftTest.h"
#include "core/Exception.h"
#include "localdb/factory/LocalServiceRegistry.h"
#include "localdb/shift/LocalPosDeleteDataService.h"
#include "localdb/shift/LocalRetailShiftTableService.h"

namespace shifttest {
namespace {

//! A summary DAO whose n-th DeleteSynchronizedBefore fails.
class TFailingSummaryDelete : public localdb::TShiftTableSummaryFBDao
{
public:
    // failAt counts from 1. The database type is fixed to "Firebird" here, which lets the provider
    // below leave its own type argument unused.
    TFailingSummaryDelete(soci::session &connection, int failAt)
        : TShiftTableSummaryFBDao(connection, "Firebird")
        , m_failAt(failAt)
    {}
    void DeleteSynchronizedBefore(const std::string &book, int branch, core::TDateTime deadline) override
    {
        // The count rises before it is compared, so failAt 3 lets two calls delete for real and
        // throws on the third before that call removes a summary.
        if (++m_calls == m_failAt)
            throw core::Exception("磁盘已满");
        TShiftTableSummaryFBDao::DeleteSynchronizedBefore(book, branch, deadline);
    }

private:
    int m_failAt;
    // The count lives in the DAO object, so the failure comes up only if one object receives
    // failAt calls; a new DAO for each pass would start again at 0.
    int m_calls = 0;
};

class TFailingDeleteProvider : public localdb::TShiftDaoProvider
{
public:
    // Replaces the summary DAO alone. Whatever else the service takes from the provider is the
    // base class's, so the passes before the failure do real work.
    std::shared_ptr<localdb::IShiftTableSummaryDao> Summaries(soci::session &connection,
                                                              const std::string &) override
    {
        // With the data of SeedSales the cuts fall on 2024-01-15, 2024-01-25 and 2024-01-31, so
        // call 3 belongs to the last pass, after two that ran through.
        return std::make_shared<TFailingSummaryDelete>(connection, 3);
    }
};

int Occurrences(const std::string &text, const std::string &part)
{
    int n = 0;
    // The search resumes one character after the last hit, so overlapping hits count too: "aa" is
    // found twice in "aaa".
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

class PosDeleteDataTest : public ShiftTest
{
protected:
    // Each call builds a fresh service on the fixture's pool. Without an argument the service gets
    // a null provider, which the tests use for the undisturbed run.
    localdb::TLocalPosDeleteDataService Service(std::shared_ptr<localdb::TShiftDaoProvider> daos = nullptr)
    {
        return localdb::TLocalPosDeleteDataService(pool.get(), std::move(daos));
    }

    //! The data set of the keeping rules: deadline 2024-01-31 10:00, oldest order 01-05.
    void SeedSales()
    {
        // The third argument is the upload flag, so 20240106 and 20240107 are the unsent shifts.
        // The references are still used after later AddShift calls, which requires the fixture to
        // keep earlier shifts at a fixed address.
        const auto &sent = AddShift("20240105", 1, true, true);
        const auto &unsent = AddShift("20240106", 1, false, true);
        const auto &later = AddShift("20240107", 1, false, true);
        const auto &lastCutDay = AddShift("20240131", 1, true, true);
        const auto &dayBefore = AddShift("20240130", 1, true, true);
        const auto &kept = AddShift("20240201", 1, true, true); // latest up to today

        // A goes with its lines, kit lines, payments, client order and reversal record
        AddOrder("A", sent, "2024-01-05 10:00:00");
        for (int line = 1; line <= 5; ++line)
            AddLine("A", line);
        AddKitLine("A", 1, 1);
        AddPayment("A-1", "A", sent, 5);
        AddPayment("A-2", "A", sent, 5);
        AddClientOrder("A");
        AddInvoiceChange("A-R", "A", sent);
        AddOrder("B", unsent, "2024-01-06 10:00:00");          // shift not uploaded
        // C is dated well before the deadline and its shift is uploaded; it stays because that
        // shift, 20240201, is the latest business day.
        AddOrder("C", kept, "2024-01-08 10:00:00");            // the kept business day
        AddOrder("D", sent, "2024-01-05 11:00:00", false);     // the order itself not sent
        AddOrder("E", sent, "2024-01-05 12:00:00");            // a payment of a later, unsent shift
        AddPayment("E-1", "E", sent, 5);
        // One unsent payment keeps the whole order: E-1 belongs to an uploaded shift but must stay
        // along with E-2.
        AddPayment("E-2", "E", later, 5, false, "2024-01-07 09:00:00");
        AddOrder("F", sent, "2024-01-05 13:00:00");            // a reversal not sent
        AddInvoiceChange("F-R", "F", sent, false);
        AddOrder("G", sent, "2024-02-01 10:00:00");            // after the deadline

        // These rows name no order, so their shift alone decides: T-sent goes, the other two stay.
        AddTempPayment("T-sent", sent, "2024-01-05 10:00:00");
        AddTempPayment("T-unsent", unsent, "2024-01-06 10:00:00");
        AddTempPayment("T-kept", kept, "2024-01-08 10:00:00");

        Summaries()->Save(Summary(sent, 1, 0, 1));
        Summaries()->Save(Summary(unsent, 2, 0, 1));
        // The next two lines pin the border of the last cut, 2024-01-31: a summary of 20240130 is
        // before it and goes, one of 20240131 is on it and stays, though both shifts are uploaded.
        Summaries()->Save(Summary(dayBefore, 3, 0, 1));
        Summaries()->Save(Summary(lastCutDay, 4, 0, 1));
    }

    // Gives the letters of the orders still stored, in a fixed sequence, so one string comparison
    // shows which order is missing or left over.
    std::string Orders()
    {
        std::string text;
        for (const char *no : {"A", "B", "C", "D", "E", "F", "G"})
            if (Count("pos_order", std::string("order_no = '") + no + "'"))
                text += no;
        return text;
    }
};

TEST_F(PosDeleteDataTest, PassesOfTenDaysFromTheOldestSettledOrder)
{
    const auto &sent = AddShift("20240101", 1, true, true);
    struct Case
    {
        const char *oldest;
        const char *deadline;
        std::vector<std::string> cuts;
    };
    // The first case steps ten days at a time from 01-01 to 01-11 and 01-21; the next step, 01-31,
    // would pass the deadline, so the last cut is 01-26 itself. The second case stops after six
    // passes, at 2023-07-31, although the deadline is months later: one call covers at most sixty
    // days.
    for (const Case &c : {Case{"2024-01-01 10:00:00", "2024-01-26 10:00:00",
                               {"2024-01-11", "2024-01-21", "2024-01-26"}},
                          Case{"2023-06-01 10:00:00", "2024-01-26 10:00:00",
                               {"2023-06-11", "2023-06-21", "2023-07-01", "2023-07-11",
                                "2023-07-21", "2023-07-31"}}}) {
        SCOPED_TRACE(c.oldest);
        // Removes OLD and VOID of the case before, since both numbers are used again.
        Exec("DELETE FROM pos_order");
        AddOrder("OLD", sent, c.oldest, false); // never deleted: not sent
        AddOrder("VOID", sent, "2022-01-01 10:00:00", false, 1); // not settled: no cut of its own
        // The log keeps growing during the test, so each check looks only at the text added after
        // this point.
        const std::size_t before = LogText().size();
        Service().DeletePosOrder("1001", 7, At(c.deadline));
        const std::string log = LogText().substr(before);
        // The exact count catches a surplus pass, which the searches for the expected dates below
        // would not notice.
        EXPECT_EQ(Occurrences(log, "POS单据完成"), static_cast<int>(c.cuts.size())) << log;
        for (const std::string &cut : c.cuts) {
            EXPECT_NE(log.find("分店[1001][7]开始删除POS单据, 截至日期[" + cut + "]"), std::string::npos) << cut;
            EXPECT_NE(log.find("分店[1001][7]开始删除PAYMENT单据, 截至日期[" + cut + "]"), std::string::npos);
            EXPECT_NE(log.find("分店[1001][7]完成删除TEMP_PAYMENT单据, 截至日期[" + cut + "]"), std::string::npos);
            EXPECT_NE(log.find("删除截至日期[" + cut + "]POS单据完成"), std::string::npos);
        }
    }

    // no settled order: nothing is deleted and nothing logged
    Exec("DELETE FROM pos_order");
    // This order is marked as sent and its shift is uploaded, so being unsettled is what leaves
    // the call without a starting date.
    AddOrder("VOID", sent, "2022-01-01 10:00:00", true, 1);
    const std::size_t before = LogText().size();
    Service().DeletePosOrder("1001", 7, At("2024-01-26 10:00:00"));
    EXPECT_EQ(LogText().substr(before).find("单据"), std::string::npos);
    EXPECT_EQ(Count("pos_order"), 1);
}

TEST_F(PosDeleteDataTest, OnlyWhatReachedTheServerIsPruned)
{
    SeedSales();
    Service().DeletePosOrder("1001", 7, At("2024-01-31 10:00:00"));

    EXPECT_EQ(Orders(), "BCDEFG");
    // A was the only order with lines and kit lines, so both tables must end up empty.
    EXPECT_EQ(Count("pos_order_detail"), 0);
    EXPECT_EQ(Count("pos_order_kit_detail"), 0);
    EXPECT_EQ(Count("payment", "order_no = 'A'"), 0);
    EXPECT_EQ(Count("payment", "order_no = 'E'"), 2);
    EXPECT_EQ(Count("client_order"), 0);
    // The row left is F-R, the unsent reversal that also holds back its order.
    EXPECT_EQ(Count("invoice_change"), 1);
    EXPECT_EQ(Count("temp_payment", "payment_no = 'T-sent'"), 0);
    EXPECT_EQ(Count("temp_payment", "payment_no IN ('T-unsent', 'T-kept')"), 2);
    // summaries: the uploaded shift's line goes, the unsent shift's and the cut's own day stay
    EXPECT_FALSE(Summaries()->Exists("1001", 7, 1, "20240105", 1));
    EXPECT_TRUE(Summaries()->Exists("1001", 7, 1, "20240106", 2));
    EXPECT_FALSE(Summaries()->Exists("1001", 7, 1, "20240130", 3));
    EXPECT_TRUE(Summaries()->Exists("1001", 7, 1, "20240131", 4));
    EXPECT_EQ(Count("shift_table"), 6) << "shift rows are never deleted";
}

TEST_F(PosDeleteDataTest, AFailureInTheThirdPassUndoesEveryPass)
{
    SeedSales();
    const std::size_t before = LogText().size();
    try {
        // The exception has to come through with its own text, hence the try block instead of
        // EXPECT_THROW.
        Service(std::make_shared<TFailingDeleteProvider>())
            .DeletePosOrder("1001", 7, At("2024-01-31 10:00:00"));
        FAIL() << "the failure did not reach the caller";
    } catch (const core::Exception &e) {
        EXPECT_STREQ(e.what(), "磁盘已满");
    }
    const std::string log = LogText().substr(before);
    EXPECT_NE(log.find("删除截至日期[2024-01-31]POS单据错误: 磁盘已满"), std::string::npos) << log;
    EXPECT_NE(log.find("ERROR"), std::string::npos) << log;
    // A is dated 01-05 and falls to the first pass, cut 01-15. Finding it again shows that passes
    // already finished are rolled back too, not just the failing one.
    EXPECT_EQ(Orders(), "ABCDEFG");
    // From here the counts are those SeedSales stored: five lines and one kit line of A, two
    // payments each of A and E, three temporary payments, four summaries.
    EXPECT_EQ(Count("pos_order_detail"), 5);
    EXPECT_EQ(Count("pos_order_kit_detail"), 1);
    EXPECT_EQ(Count("payment"), 4);
    EXPECT_EQ(Count("temp_payment"), 3);
    EXPECT_EQ(Count("shift_table_summary"), 4);
}

TEST_F(PosDeleteDataTest, TheOtherPruningsAreTheServers)
{
    auto service = Service();
    const core::TDateTime day = At("2024-01-31 10:00:00");
    try {
        service.DeletePurchase("1001", 7, day, true);
        FAIL();
    } catch (const std::exception &e) {
        // The message carries the class name, which tells the caller which service lacks the
        // operation.
        EXPECT_STREQ(e.what(), "TLocalPosDeleteDataService接口尚未实现！");
    }
    EXPECT_THROW(service.DeletePosItemLog("1001", 7, day), std::exception);
    EXPECT_THROW(service.GetMinDate("1001", 7, "POS"), std::exception);
}

} // namespace
} // namespace shifttest

namespace shifttest {
namespace {

// Runs without the ShiftTest fixture, so registering the services and creating them must work with
// no test database opened here.
TEST(ShiftServiceRegistration, TheFactoriesHandOutTheLocalClasses)
{
    localdb::RegisterLocalDbServices();
    // The cast gives null if the registry hands out another implementation of the interface.
    EXPECT_TRUE(std::dynamic_pointer_cast<localdb::TLocalRetailShiftTableService>(
        localdb::NewLocalService<services::IRetailShiftTableService>()));
    EXPECT_TRUE(std::dynamic_pointer_cast<localdb::TLocalPosDeleteDataService>(
        localdb::NewLocalService<services::IPosDeleteDataService>()));
    // The registry outlives the test, so the entries are taken out again. EXPECT is used above
    // because a failed ASSERT would return before this line.
    localdb::UnregisterLocalDbServices();
}

} // namespace
} // namespace shifttest
