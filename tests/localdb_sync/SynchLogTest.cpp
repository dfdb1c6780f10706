// The log of download runs on a real embedded database: numbering, trimming and the stored
// form of its values, the general mark and the recent-run check, the day search, and the
// marks of the kinds that keep their own edit times.
#include "BaseDataTest.h"
#include "core/TDateTime.h"
#include "localdb/factory/LocalServiceRegistry.h"
#include "localdb/sync/LocalSynchLogService.h"
#include "localdb/sync/SynchLogFBDao.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using core::TDateTime;

TDateTime At(const char *text)
{
    return core::StrToDateTime(text);
}

// The format ends at whole seconds, so two stamps can be equal while the values differ by
// milliseconds. Where the stored fraction matters, a test compares the values themselves with
// SameDateTime.
std::string Stamp(TDateTime value)
{
    return core::FormatDateTime("yyyy-mm-dd hh:nn:ss", value);
}

class SynchLogTest : public basedatatest::BaseDataTest
{
protected:
    // The base fixture is set up first because the rest works on its session, branch DAO and pool.
    // Tenant 2002 gets a branch 7 as well, the same number as a branch of the default tenant, so a
    // query that filters by branch number and forgets the tenant shows up in the results.
    void SetUp() override
    {
        BaseDataTest::SetUp();
        model::TSystemBook other;
        other.BookCode = "2002";
        other.BookName = "其他";
        localdb::TSystemBookFBDao(Session(), "Firebird").Save(other);
        BranchDao().Save(*basedatatest::MakeBranch(7));
        BranchDao().Save(*basedatatest::MakeBranch(8));
        BranchDao().Save(*basedatatest::MakeBranch(7, "2002"));
        // The service keeps working with this fixture's clock: a test moves "now" by setting the
        // clock after the service has been made.
        service = std::make_unique<localdb::TLocalSynchLogService>(pool.get(), &clock);
    }

    //! A run as the download engines write it.
    static std::unique_ptr<model::TSynchLog>
    Run(const char *start,
        int branch = 7,
        const std::string &book = "1001",
        bool status = true,
        const std::string &summary = localdb::TSynchLogFBDao::kBaseDataSummary)
    {
        // SynchLogNum is left as the constructor sets it, which Save takes as a new row. A run
        // made here can therefore be stored without choosing a number.
        auto log = std::make_unique<model::TSynchLog>();
        log->SystemBookCode = book;
        log->BranchNum = branch;
        log->SynchLogDirection = "FIREBIRD";
        log->SynchLogSummary = summary;
        log->SynchLogIp = "Localhost";
        log->SynchLogUser = "SYSTEM";
        log->SynchLogStartTime = At(start);
        // The end is five minutes after the start, so the two orders agree by default. A test that
        // must tell start from end overwrites this value.
        log->SynchLogEndTime = core::IncMinute(At(start), 5);
        log->SynchLogStatus = status;
        return log;
    }
    // The numbered record that Save returns is dropped here. The record passed in keeps its old
    // number, so storing the same one twice would add two rows.
    void Store(const std::unique_ptr<model::TSynchLog> &log) { service->Save(log.get()); }

    // Seen from this time, yesterday 06:00 is 2024-02-29 06:00, as 2024 is a leap year. The clock
    // is declared before the service that points to it, so it is destroyed after it.
    core::FixedClock clock{"2024-03-01 09:00:00"};
    std::unique_ptr<localdb::TLocalSynchLogService> service;
};

TEST_F(SynchLogTest, SaveNumbersTheFirstRowTrimsItsTextsAndUpdatesItWhenSavedAgain)
{
    std::unique_ptr<model::TSynchLog> run = Run("2024-03-01 08:30:15");
    model::TSynchLog &log = *run;
    log.SynchLogSummary = "  " + log.SynchLogSummary + "  ";
    log.SynchLogIp = " Localhost ";
    log.SynchLogMemo = "  首次  ";
    // The 789 milliseconds are there to be lost: the row must read back as exactly 08:30:15.
    log.SynchLogStartTime = core::EncodeDateTime(2024, 3, 1, 8, 30, 15, 789);
    log.SynchLogTerminalId = "PC-1";
    log.OssUrl = "https://oss/a.zip";

    // The new number is in the returned record. The one passed in still has 0, which the second
    // Save of it further down relies on.
    std::unique_ptr<model::TSynchLog> saved = service->Save(&log);
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->SynchLogNum, 1) << "an empty table numbers from 1";

    auto dao = localdb::CoSynchLogFBDao::Create(Session(), "Firebird");
    // Reading through a DAO of its own compares what the table holds, not what Save handed back.
    std::unique_ptr<model::TSynchLog> read = dao->Read(1);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->SynchLogSummary, localdb::TSynchLogFBDao::kBaseDataSummary);
    EXPECT_EQ(read->SynchLogIp, "Localhost");
    EXPECT_EQ(read->SynchLogMemo, "首次");
    EXPECT_EQ(Stamp(read->SynchLogStartTime), "2024-03-01 08:30:15");
    EXPECT_TRUE(core::SameDateTime(read->SynchLogStartTime, At("2024-03-01 08:30:15")))
        << "milliseconds are not stored";
    EXPECT_TRUE(read->SynchLogStatus);
    EXPECT_EQ(read->SynchLogTerminalId, "") << "not a column of the log";
    EXPECT_EQ(read->OssUrl, "");
    EXPECT_EQ(Text("SELECT synch_log_memo FROM synch_log"), "首次") << "stored trimmed";
    // Success is stored as -1 and failure as 0. Reading accepts every other non-zero value too, as
    // the update to 1 below shows.
    EXPECT_EQ(Scalar("SELECT synch_log_status FROM synch_log"), -1);

    // This record carries number 1 from the first save, so saving it takes the update path and no
    // second row appears.
    saved->SynchLogMemo = "再次";
    saved->SynchLogStatus = false;
    EXPECT_EQ(service->Save(saved.get())->SynchLogNum, 1);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM synch_log"), 1) << "the second save updates the row";
    EXPECT_EQ(Scalar("SELECT synch_log_status FROM synch_log"), 0);
    EXPECT_EQ(service->Save(&log)->SynchLogNum, 2) << "a record numbered 0 is a new row";

    // any non-zero status reads as success
    Exec("UPDATE synch_log SET synch_log_status = 1 WHERE synch_log_num = 1");
    dao->Refresh(read);
    ASSERT_NE(read, nullptr);
    EXPECT_TRUE(read->SynchLogStatus);
    dao->Delete(*read);
    // Refresh takes the pointer itself and empties it when the row is gone, so a caller must check
    // it for null before using it again.
    dao->Refresh(read);
    EXPECT_EQ(read, nullptr);
    EXPECT_FALSE(dao->Exists(1));
    // The row left is number 2, added by saving the unnumbered record a second time.
    EXPECT_EQ(dao->FindAll()->Count(), 1);

    EXPECT_EQ(localdb::CoSynchLogFBDao::Create(Session(), "MSSQL"), nullptr);
    EXPECT_THROW(service->Save(nullptr), core::Exception);
}

TEST_F(SynchLogTest, OnlySuccessfulBaseDataRunsOfTheBranchMarkTheLastDownload)
{
    // A date value of 0 stands for no download at all; there is no exception and no separate flag.
    EXPECT_EQ(service->FindLastDownloadDate("1001", 7, "PC-1").Value(), 0) << "empty table";
    EXPECT_FALSE(service->CheckSynchLog("1001", 7, "PC-1"));

    // The one run that counts is also the oldest. Each of the four after it breaks one condition
    // and is newer, so a condition missing from the query would move the mark to a later date.
    Store(Run("2024-02-20 10:00:00"));
    Store(Run("2024-02-25 10:00:00", 7, "1001", false));            // failed
    Store(Run("2024-02-26 10:00:00", 7, "1001", true, "其他下载")); // another summary
    Store(Run("2024-02-27 10:00:00", 8));                           // another branch
    Store(Run("2024-02-28 10:00:00", 7, "2002"));                   // another tenant
    EXPECT_EQ(Stamp(service->FindLastDownloadDate("1001", 7, "PC-1")), "2024-02-20 10:00:00");
    EXPECT_EQ(Stamp(service->FindLastDownloadDate("1001", 8, "PC-1")), "2024-02-27 10:00:00");
    EXPECT_FALSE(service->CheckSynchLog("1001", 7, "PC-1")) << "nothing since yesterday 06:00";
}

TEST_F(SynchLogTest, TheRecentRunCheckCountsFromSixOclockYesterday)
{
    struct Case
    {
        const char *start;
        bool status;
        const char *summary;
        bool passes;
    };
    // Each failing case differs from the passing one in a single respect: one second too early, a
    // failed status or another summary. The last row shows that the limit itself, 06:00:00, still
    // counts.
    const Case cases[] = {
        {"2024-02-29 05:59:59", true, localdb::TSynchLogFBDao::kBaseDataSummary, false},
        {"2024-02-29 06:00:00", false, localdb::TSynchLogFBDao::kBaseDataSummary, false},
        {"2024-02-29 06:00:00", true, "其他下载", false},
        {"2024-02-29 06:00:00", true, localdb::TSynchLogFBDao::kBaseDataSummary, true},
    };
    for (const Case &c : cases) {
        // The table is emptied for each case, as a passing run left from an earlier one would
        // answer for the next.
        Exec("DELETE FROM synch_log");
        Store(Run(c.start, 7, "1001", c.status, c.summary));
        EXPECT_EQ(service->CheckSynchLog("1001", 7, "ignored"), c.passes)
            << c.start << " status " << c.status << " " << c.summary;
        EXPECT_FALSE(service->CheckSynchLog("1001", 8, "ignored")) << "another branch";
    }
    // The run of the last case is still stored and passed a moment ago. One second after midnight
    // the limit has moved to 2024-03-01 06:00, so the same row no longer counts.
    clock.Set(At("2024-03-02 00:00:01"));
    EXPECT_FALSE(service->CheckSynchLog("1001", 7, "")) << "the next day asks from 03-01 06:00";
}

TEST_F(SynchLogTest, TheDaySearchGivesTheTenantsRowsOfEveryBranchByEndTime)
{
    // The three runs are stored in the order late, early, middle, and by start they would be
    // early, middle, late. By end time (12:30, 23:00, 00:10 of the next day) they come as middle,
    // early, late, so neither insertion order nor start order can pass for the right one.
    auto late = Run("2024-02-29 23:59:59", 8);
    late->SynchLogEndTime = At("2024-03-01 00:10:00");
    auto early = Run("2024-02-29 00:00:00", 7);
    early->SynchLogEndTime = At("2024-02-29 23:00:00");
    auto middle = Run("2024-02-29 12:00:00", 7);
    middle->SynchLogEndTime = At("2024-02-29 12:30:00");
    Store(late);
    Store(early);
    Store(middle);
    Store(Run("2024-02-28 23:59:59"));
    Store(Run("2024-03-01 00:00:00"));
    Store(Run("2024-02-29 12:00:00", 7, "2002"));

    // The first time, 15:00, is later than the second, 08:00, and runs from 00:00:00 to 23:59:59
    // are still expected: the day counts and the time of day does not. The branch argument is 7,
    // yet the row of branch 8 belongs to the result.
    auto rows =
        service->FindLogByDate("1001", 7, At("2024-02-29 15:00:00"), At("2024-02-29 08:00:00"));
    ASSERT_NE(rows, nullptr);
    std::vector<std::string> starts;
    for (int i = 0; i < rows->Count(); ++i)
        starts.push_back(Stamp(rows->GetItems(i)->SynchLogStartTime) + "/"
                         + std::to_string(rows->GetItems(i)->BranchNum));
    EXPECT_EQ(starts,
              (std::vector<std::string>{
                  "2024-02-29 12:00:00/7", "2024-02-29 00:00:00/7", "2024-02-29 23:59:59/8"}));
}

TEST_F(SynchLogTest, KindsWithTheirOwnTablesTakeTheirNewestEditTime)
{
    // every kind's statement runs on the real schema; empty tables give 0
    Store(Run("2024-02-20 10:00:00"));
    // A general run from 2024-02-20 is stored, so 0 proves that the kind's own table was asked and
    // that an empty answer does not fall back to the general mark.
    for (const localdb::TSynchKindMark &kind : localdb::SynchKindMarks())
        EXPECT_EQ(service->FindLastDownloadDate("1001", 7, kind.Kind).Value(), 0) << kind.Kind;
    EXPECT_EQ(localdb::SynchKindMarks().size(), 15u);

    auto branch = basedatatest::MakeBranch(9);
    branch->BranchLastEditTime = At("2024-02-10 08:00:00");
    BranchDao().Save(*branch);
    // The other tenant's edit is two days newer, so a BRANCH statement without the tenant
    // condition would return 02-12 instead of 02-10.
    auto foreign = basedatatest::MakeBranch(9, "2002");
    foreign->BranchLastEditTime = At("2024-02-12 08:00:00");
    BranchDao().Save(*foreign);
    Exec("INSERT INTO coupon_type_ticket (coupon_type_id, system_book_code, udate_at) VALUES "
         "('A', '1001', '2024-01-05 10:00:00')");
    Exec("INSERT INTO coupon_type_ticket (coupon_type_id, system_book_code, udate_at) VALUES "
         "('B', '2002', '2024-01-06 10:00:00')");

    struct Case
    {
        const char *kind;
        const char *mark;
    };
    const Case cases[] = {
        {"BRANCH", "2024-02-10 08:00:00"},       // the tenant's branches only
        {"TICKET_PARAM", "2024-01-06 10:00:00"}, // every tenant's rows
        {"pos_item", "2024-02-20 10:00:00"},     // not a kind: the general mark
        {"PC-1", "2024-02-20 10:00:00"},
        {"超额折扣单", "2024-02-20 10:00:00"}, // the data set's name is not the kind's
    };
    for (const Case &c : cases)
        EXPECT_EQ(Stamp(service->FindLastDownloadDate("1001", 7, c.kind)), c.mark) << c.kind;
}

TEST(SynchLogServiceRegistry, TheLocalServicesServeTheLog)
{
    localdb::RegisterLocalDbServices();
    auto log = localdb::NewLocalService<services::ISynchLogService>();
    EXPECT_NE(dynamic_cast<localdb::TLocalSynchLogService *>(log.get()), nullptr);
    // The check above is an EXPECT, so the registrations are taken back even when it fails.
    localdb::UnregisterLocalDbServices();
}

} // namespace
