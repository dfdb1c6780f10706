// The point ledger, point consumption and card changes on a real database: the movements to
// upload and their marks, the point download, the two point postings with their rows in one
// transaction, and the operations the local card classes still refuse.
#include "CardTestSupport.h"
#include "core/Exception.h"
#include "localdb/AutoCommit.h"
#include "localdb/FailureDump.h"
#include "localdb/cards/CardDepositFBDao.h"
#include "localdb/cards/ClientPointFBDao.h"
#include "localdb/cards/ConsumePointFBDao.h"
#include "localdb/cards/LocalCardDepositService.h"
#include "localdb/cards/LocalCardUserService.h"
#include "localdb/cards/LocalClientPointService.h"
#include "localdb/cards/LocalConsumePointService.h"

#include <functional>

namespace cardtest {
namespace {

// Checks the point ledger from single rows up to whole postings. Movement, Spending and Deposit
// build the records, the DAOs store or inspect them, and the local services do the work that has
// to succeed or fail as a whole. Ages and expected dates come from the fixture's clock, which the
// DAO and the services also receive, so both sides measure from the same moment. Failures are
// provoked by a trigger or a duplicate key, and the row counts afterwards show that nothing was
// half written. The machine name here is handed to the services and expected back in the download
// logs.
constexpr const char *kLedgerMachine = "00-0C-29-AB-CD-EF";

// Leaves the key empty, since Insert creates one and writes it into the record. Movements are
// undelivered unless `synched` is passed, and `points` may be negative for points spent.
std::unique_ptr<model::TClientPoint> Movement(int cardUser, double points, core::TDateTime date,
                                              bool synched = false)
{
    auto made = std::make_unique<model::TClientPoint>();
    model::TClientPoint &p = *made;
    p.CardUserNum = cardUser;
    p.SystemBookCode = "1001";
    p.BranchNum = 7;
    p.ClientPointBranchName = "七店";
    p.ClientPointCustName = "张三";
    p.ClientPointOperateType = "消费积分";
    p.ClientPointDate = date;
    p.ClientPointBalance = points;
    p.ClientPointOperator = "收银员";
    p.ClientPointSync = synched;
    return made;
}

// The date lies years back on purpose: the posting has to replace it with the current time, which
// a recent date would not show clearly. The number is left empty for the service to fill.
std::unique_ptr<model::TConsumePoint> Spending(double points)
{
    auto made = std::make_unique<model::TConsumePoint>();
    model::TConsumePoint &p = *made;
    p.SystemBookCode = "1001";
    p.BranchNum = 7;
    p.ShiftTableNum = 1;
    p.ShiftTableBizday = "20240301";
    p.ConsumePointCustNum = 5;
    p.ConsumePointPrintedNum = "P5";
    p.ConsumePointPhysicalNum = "PH5";
    p.ConsumePointDate = At("2020-01-01 00:00:00");
    p.ConsumePointPoint = points;
    p.ConsumePointOperator = "收银员";
    p.ConsumePointBranchName = "七店";
    p.ConsumePointCustName = "张三";
    return made;
}

// The bill reference and the date are values that the posting must overwrite. `fid` is normally
// empty so that a number is given; passing an existing one forces a duplicate key.
std::unique_ptr<model::TCardDeposit> Deposit(const std::string &fid = "")
{
    auto made = std::make_unique<model::TCardDeposit>();
    model::TCardDeposit &d = *made;
    d.DepositFid = fid;
    d.SystemBookCode = "1001";
    d.BranchNum = 7;
    d.ShiftTableNum = 1;
    d.ShiftTableBizday = "20240301";
    d.DepositCustNum = 5;
    d.DepositPrintedNum = "P5";
    d.DepositType = "积分转储值";
    d.DepositMoney = 10;
    d.DepositOperator = "收银员";
    d.DepositPaymentTypeName = "积分";
    d.DepositPhysicalNum = "PH5";
    d.DepositCustName = "张三";
    d.DepositBranchName = "七店";
    d.DepositBillref = "caller's";
    d.DepositDate = At("2020-01-01 00:00:00");
    return made;
}

// Adds a ledger DAO and a way to date movements relative to the clock. Tests compare stored times
// with clock->Now() for equality, so they need a clock that does not move between the two
// readings.
class PointLedgerTest : public CardTest
{
protected:
    localdb::TClientPointFBDao Points()
    {
        return localdb::TClientPointFBDao(Session(), "Firebird", clock);
    }
    // Counts back from the fixture's clock and not from the system time, because the age limit for
    // uploading is checked against that clock.
    core::TDateTime SecondsAgo(int seconds)
    {
        return core::IncSecond(clock->Now(), -seconds);
    }
};

TEST_F(PointLedgerTest, OnlyMinuteOldUndeliveredMovementsOfTheTillAreListed)
{
    auto dao = Points();
    // One movement that departs from an uploadable one in a single respect; `change` applies the
    // departure and `listed` records whether it should still be offered for upload.
    struct Case
    {
        const char *name;
        std::function<void(model::TClientPoint &)> change;
        bool listed;
    };
    // The first case changes nothing and is the control. The others each break one condition, so
    // if one turns up in the list, that condition is not being checked. The ages used are 120 and
    // 30 seconds, on either side of the one-minute limit.
    const Case cases[] = {
        {"two minutes old", [](model::TClientPoint &) {}, true},
        {"30 seconds old", [&](model::TClientPoint &p) { p.ClientPointDate = SecondsAgo(30); }, false},
        {"synchronised", [](model::TClientPoint &p) { p.ClientPointSync = true; }, false},
        {"other branch", [](model::TClientPoint &p) { p.BranchNum = 8; }, false},
        {"other tenant", [](model::TClientPoint &p) { p.SystemBookCode = "2002"; }, false},
        {"branch 0", [](model::TClientPoint &p) { p.BranchNum = 0; }, false},
    };
    for (const Case &c : cases) {
        auto p = Movement(5, 10, SecondsAgo(120));
        c.change(*p);
        dao.Insert(*p);
        EXPECT_EQ(p->ClientPointFid.size(), 32u) << "a new key, left in the record";
        // The case name is saved as the memo so that the listed row can be recognised by name.
        // This update has to follow the insert, since it needs the key that Insert put into the
        // record.
        p->ClientPointMemo = c.name;
        dao.Update(*p);
    }
    localdb::TLocalClientPointService service(pool.get(), clock, kLedgerMachine);
    auto listed = service.FindUploadData("1001", 7);
    // Although `listed` is set for each case, the loop does not read it; the expectation is stated
    // here as a single row, the control.
    ASSERT_EQ(listed->Count(), 1);
    EXPECT_EQ(listed->GetItems(0)->ClientPointMemo, "two minutes old");

    // branch 0 and a blank tenant code are stored NULL
    auto blank = Movement(6, 1, SecondsAgo(120));
    blank->SystemBookCode = "  ";
    blank->BranchNum = 0;
    blank->CustomerId = " c-1 ";
    dao.Insert(*blank);
    // COALESCE is needed because joining a NULL with || makes the whole text NULL. The result also
    // shows that the customer id is stored with its blanks, unlike the tenant code, which counts
    // as empty when blank.
    EXPECT_EQ(Text("SELECT COALESCE(system_book_code, '<null>') || '|' || COALESCE(CAST(branch_num "
                   "AS VARCHAR(9)), '<null>') || '|' || customer_id FROM client_point WHERE "
                   "card_user_num = 6"),
              "<null>|<null>| c-1 ");
}

TEST_F(PointLedgerTest, PendingSumsCountOnlyUndeliveredOrdinaryMovements)
{
    auto dao = Points();
    // A delivered movement of 10 points must not count as pending, and with no pending rows the
    // sum is 0 and not an error. The row stays in the table, so it would shift the sums below if
    // it were counted.
    dao.Insert(*Movement(5, 10, SecondsAgo(600), true));
    EXPECT_DOUBLE_EQ(dao.SumUnsynchPoint(5), 0) << "only synchronised rows";
    auto exchange = Movement(5, -30, SecondsAgo(600));
    exchange->ClientPointOperateType = "积分兑换";
    auto adjust = Movement(5, 7.5, SecondsAgo(600));
    adjust->ClientPointOperateType = "积分调整";
    // A movement without a type is an edge case for the sum that leaves exchanges out: in SQL, a
    // NULL type compared by <> would be dropped. Its 1 point has to be counted.
    auto untyped = Movement(5, 1, SecondsAgo(600));
    untyped->ClientPointOperateType = "";
    for (auto *p : {exchange.get(), adjust.get(), untyped.get()})
        dao.Insert(*p);
    // -30 + 7.5 + 1 gives -21.5. Leaving out the exchange of -30 gives 8.5 on the next line.
    EXPECT_DOUBLE_EQ(dao.SumUnsynchPoint(5), -21.5);
    EXPECT_DOUBLE_EQ(dao.SumUnsynchPointExceptExchange(5), 8.5);
    EXPECT_EQ(dao.FindAllFids().size(), 4u);
    // The range covers card user 5, but of his four rows just the delivered one goes. The three
    // pending ones must stay, as they have not been uploaded yet.
    dao.DeleteSynchedByCardUserRange(1, 5);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM client_point"), 3);
}

TEST_F(PointLedgerTest, UploadMarksAreSetInOneTransaction)
{
    auto dao = Points();
    auto a = Movement(5, 1, SecondsAgo(600));
    auto b = Movement(5, 2, SecondsAgo(600));
    dao.Insert(*a);
    dao.Insert(*b);
    localdb::TLocalClientPointService service(pool.get(), clock, kLedgerMachine);
    model::TClientPointArray marks;
    // Clone returns an owning pointer to the base type; release and the cast hand that ownership
    // to a pointer of the derived type. Working on copies keeps `a` and `b` unmarked, so that they
    // can serve again for the second attempt.
    marks.Add(std::unique_ptr<model::TClientPoint>(static_cast<model::TClientPoint *>(a->Clone().release())));
    marks.Add(std::unique_ptr<model::TClientPoint>(static_cast<model::TClientPoint *>(b->Clone().release())));
    // The trigger also fires on inserts, so it has to be created after both rows are stored. It
    // rejects the second movement alone, leaving the first one free to be written before the
    // failure.
    FailWrites("client_point", "NEW.client_point_fid = '" + b->ClientPointFid + "'");
    EXPECT_ANY_THROW(service.UpdateTranFlag(&marks));
    // The row is read afresh from the database, because `a` is the test's own copy and would say
    // nothing about what was stored. The caller's array must not claim a delivery that was rolled
    // back, so its flag is checked as well.
    EXPECT_FALSE(Points().Read(a->ClientPointFid)->ClientPointSync) << "the first stays unmarked";
    EXPECT_FALSE(marks.GetItems(0)->ClientPointSync) << "the caller's first too";
    // Without dropping the trigger the second attempt would fail on the same row.
    Exec("DROP TRIGGER fail_client_point");

    model::TClientPointArray good;
    good.Add(std::unique_ptr<model::TClientPoint>(static_cast<model::TClientPoint *>(a->Clone().release())));
    good.Add(std::unique_ptr<model::TClientPoint>(static_cast<model::TClientPoint *>(b->Clone().release())));
    service.UpdateTranFlag(&good);
    // A delivered movement carries -1 in the column, as true does elsewhere in these tables.
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM client_point WHERE client_point_sync = -1"), 2);
    EXPECT_TRUE(good.GetItems(0)->ClientPointSync && good.GetItems(1)->ClientPointSync)
        << "the caller's movements are the ones marked";
}

TEST_F(PointLedgerTest, APointDownloadKeepsOneSynchronisedRowPerCardUser)
{
    auto dao = Points();
    // Card user 5 starts with a delivered and a pending row, card user 9 with a delivered one. The
    // download replaces the first, must keep the second, and does not mention the third.
    dao.Insert(*Movement(5, 100, SecondsAgo(600), true));
    dao.Insert(*Movement(5, 3, SecondsAgo(600))); // not yet delivered: survives
    dao.Insert(*Movement(9, 50, SecondsAgo(600), true));
    localdb::TLocalClientPointService service(pool.get(), clock, kLedgerMachine);

    model::TClientPointArray empty;
    // An empty download returns an empty list, and the check below makes sure that no transaction
    // is left open on the session.
    EXPECT_EQ(service.SynchronizeArray(&empty, 7)->Count(), 0);
    EXPECT_FALSE(localdb::InExplicitTransaction(Session()));

    model::TClientPointArray download;
    // Two entries for the same card user in one download: the later one has to win, leaving a
    // single delivered row instead of two or a sum of 500.456.
    download.Add(Movement(5, 200, SecondsAgo(60)));
    download.Add(Movement(5, 300.456, SecondsAgo(60)));
    download.GetItems(0)->ClientPointFid = "server-key";
    download.GetItems(1)->ShiftTableBizday = "20240301";
    download.GetItems(1)->CustomerId = "c-9";
    // The branch argument is 8 while the movements carry 7, so the logs show which of the two they
    // take. A log is returned for each entry, including the one whose row was replaced.
    auto logs = service.SynchronizeArray(&download, 8);
    ASSERT_EQ(logs->Count(), 2);
    EXPECT_EQ(logs->GetItems(1)->SyncLogItem, kLedgerMachine);
    EXPECT_EQ(logs->GetItems(1)->BranchNum, 8) << "the branch argument";
    EXPECT_EQ(logs->GetItems(1)->CardUserNum, 5);
    EXPECT_EQ(logs->GetItems(1)->SyncLogTime, clock->Now());

    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM client_point WHERE card_user_num = 5 AND "
                     "client_point_sync = -1"),
              1);
    // The balance of 300.456 is rounded to two decimals, and the column then prints it with four.
    // The shift day and customer id that came with the entry are not taken over.
    EXPECT_EQ(Text("SELECT CAST(client_point_balance AS VARCHAR(20)) || '|' || "
                   "COALESCE(shift_table_bizday, '<null>') || '|' || COALESCE(customer_id, "
                   "'<null>') FROM client_point WHERE card_user_num = 5 AND client_point_sync = -1"),
              "300.4600|<null>|<null>");
    // The key sent with an entry is not used for the stored row, so later code cannot find a
    // downloaded movement by it.
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM client_point WHERE client_point_fid = 'server-key'"), 0);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM client_point WHERE card_user_num = 5 AND "
                     "client_point_sync = 0"),
              1);
    // Rows are replaced per card user in the download, so a user who is absent from it keeps his
    // balance.
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM client_point WHERE card_user_num = 9"), 1);

    // a failure keeps the ledger and leaves the dump
    const long long before = Scalar("SELECT COUNT(*) FROM client_point");
    // The entry that fails stands second, behind a valid one for card user 9. If the work were not
    // one transaction, his old row could already have been replaced when the second entry is
    // refused.
    model::TClientPointArray failing;
    failing.Add(Movement(9, 1, SecondsAgo(60)));
    failing.Add(Movement(5, 1, SecondsAgo(60)));
    failing.GetItems(1)->ClientPointMemo = "fails";
    FailWrites("client_point", "NEW.client_point_memo = 'fails'");
    EXPECT_ANY_THROW(service.SynchronizeArray(&failing, 7));
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM client_point"), before);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM client_point WHERE card_user_num = 9"), 1);
    // The rollback removes the rows but not the dump file, which stays behind as a trace of the
    // failed download.
    EXPECT_TRUE(std::filesystem::exists(localdb::DumpFolder() / localdb::kPointDumpFile));
}

TEST_F(PointLedgerTest, PointPostingsWriteTheirRowsTogether)
{
    localdb::TLocalConsumePointService service(pool.get(), clock);
    // The expected number is peeked before the posting uses it. It is needed below both to find
    // the consumption and to check the reference on the movement.
    const std::string first = localdb::TPKFBGenerator::PeekBizdayNo(Session(), "CONSUME_POINT",
                                                                    "1001", 7, "20240301");
    // Spending 100 points comes back as a ledger movement of -100. It is marked synchronised from
    // the start, so the upload list, which skips such rows, will not send it again.
    auto movement = service.ConsumePointCenter(Spending(100).get());
    ASSERT_NE(movement, nullptr);
    EXPECT_DOUBLE_EQ(movement->ClientPointBalance, -100);
    EXPECT_EQ(movement->ClientPointOperateType, "积分兑换");
    EXPECT_TRUE(movement->ClientPointSync);
    EXPECT_EQ(movement->ClientPointRefBillNo, first) << "numbered like a card consumption";
    auto stored = localdb::TConsumePointFBDao(Session(), "Firebird").Read(first);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->ConsumePointDate, clock->Now()) << "the caller's date is replaced";
    // The movement is read again by its key, because the returned object alone would not prove
    // that the row was stored with the same balance, mark and reference.
    auto ledger = Points().Read(movement->ClientPointFid);
    ASSERT_NE(ledger, nullptr);
    EXPECT_DOUBLE_EQ(ledger->ClientPointBalance, -100);
    EXPECT_TRUE(ledger->ClientPointSync);
    EXPECT_EQ(ledger->ClientPointRefBillNo, first);

    // Peeked again since the first posting used up its number. The deposit counts in its own
    // series, and its number is peeked here too, before the posting takes it.
    const std::string second = localdb::TPKFBGenerator::PeekBizdayNo(Session(), "CONSUME_POINT",
                                                                     "1001", 7, "20240301");
    const std::string depositFid = "A" + localdb::TPKFBGenerator::PeekBizdayNo(
                                             Session(), "CARD_DEPOSIT", "1001", 7, "20240301");
    // This posting writes three rows: the consumption, the ledger movement and the deposit. The
    // consumption's number ties them together as the bill reference of the other two.
    auto turned = service.PointToDepositCenter(Spending(50).get(), Deposit().get());
    EXPECT_EQ(turned->ClientPointOperateType, "积分转储值");
    EXPECT_EQ(turned->ClientPointRefBillNo, second);
    auto deposit = localdb::TCardDepositFBDao(Session(), "Firebird").Read(depositFid);
    ASSERT_NE(deposit, nullptr);
    EXPECT_EQ(deposit->DepositBillref, second) << "whatever the caller put there";
    EXPECT_EQ(deposit->DepositDate, clock->Now());
    EXPECT_EQ(service.FindByShiftTable("1001", 7, "20240301", 1)->Count(), 2);

    // a deposit number that exists leaves none of the three rows
    const long long points = Scalar("SELECT COUNT(*) FROM consume_point");
    const long long movements = Scalar("SELECT COUNT(*) FROM client_point");
    // The deposit brings the number already stored, so its insert hits the existing key. The
    // consumption and the movement of the same posting must disappear with it, or points would be
    // spent without a deposit.
    EXPECT_ANY_THROW(service.PointToDepositCenter(Spending(5).get(), Deposit(depositFid).get()));
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM consume_point"), points);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM client_point"), movements);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM card_deposit"), 1);
    // After the failure the session must be out of its transaction, otherwise later work on it
    // would join the one that failed.
    EXPECT_FALSE(localdb::InExplicitTransaction(Session()));
}

TEST_F(PointLedgerTest, CardChangesAreDatedNowAndTheRestIsRefused)
{
    localdb::TLocalCardDepositService deposits(pool.get(), clock);
    model::TCardChange change;
    // Blanks surround the number, tenant code, type and memo; the row is found below by the
    // trimmed number, and the SQL shows the other three stored trimmed.
    change.CardChangeFid = " W-1 ";
    change.CardUserNum = 5;
    change.SystemBookCode = " 1001 ";
    change.CardChangeType = " 找零 ";
    change.CardChangeMemo = " 零钱 ";
    change.CardChangeMoney = 0.5;
    // An old date is passed to show that the service dates the change itself, as the point
    // postings do.
    change.CardChangeDate = At("2020-01-01 00:00:00");
    deposits.SaveCardChange(&change);
    auto stored = localdb::TCardChangeFBDao(Session(), "Firebird").Read("W-1");
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->CardChangeDate, clock->Now());
    EXPECT_EQ(Text("SELECT system_book_code || '|' || card_change_type || '|' || card_change_memo "
                   "FROM card_change"),
              "1001|找零|零钱");

    localdb::TLocalConsumePointService points(pool.get(), clock);
    localdb::TLocalCardUserService users(pool.get(), clock, kLedgerMachine);
    localdb::TLocalCardUserQueryService queries(pool.get());
    // Pairs a class name with a call that it must refuse. The lambdas hold references to the
    // services above, so those have to outlive the loop. The name doubles as the start of the
    // expected message.
    const std::vector<std::pair<std::string, std::function<void()>>> refused = {
        {"TLocalConsumePointService",
         [&] { points.FindByBizDate("1001", "7", At("2024-03-01 00:00:00"), clock->Now()); }},
        {"TLocalCardDepositService", [&] { deposits.FindByBizDate("1001", "7", core::TDateTime(), core::TDateTime()); }},
        {"TLocalCardUserService", [&] { users.GetMaxTime(5); }},
        {"TLocalCardUserQueryService", [&] { queries.FindByState("1001", 3); }},
    };
    for (const auto &[localClass, call] : refused) {
        SCOPED_TRACE(localClass);
        // Just core::Exception is caught; any other exception escapes and fails the test.
        // ADD_FAILURE records a call that returned normally without ending the loop, so the
        // remaining classes are still tried.
        try {
            call();
            ADD_FAILURE() << "not refused";
        } catch (const core::Exception &e) {
            // The whole text is compared, so the message has to name the class that refused and
            // not a shared base or the method.
            EXPECT_EQ(e.Text(), localClass + "接口尚未实现！");
        }
    }
}

} // namespace
} // namespace cardtest
