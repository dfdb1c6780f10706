// The sync data process's member-card lists, the upload of one card user's records and the
// restore of the newest shift keys, against the tenant server and the embedded database.
#include "ShiftFixture.h"
#include "core/Exception.h"
#include "localdb/cards/CardConsumeFBDao.h"
#include "localdb/cards/CardDepositFBDao.h"
#include "model/cards.h"
#include "model/sales.h"
#include "services/rpc/CardRemoteRpcService.h"
#include "support/DeviceFakes.h"
#include "sync/LocalSyncDataProcess.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using nlohmann::json;
using synchtest::kBook;
using synchtest::kDay;
using ::testing::HasSubstr;

constexpr long long kMs20240301 = 1709251200000LL; // 2024-03-01 00:00 UTC

// Runs the card side of the sync process with the retail, sync and card clients. A test plants
// lists at the tenant server or rows in the local database, runs one step of the process, and then
// compares the server's call journal, the table counts and the progress lines of the fake host.
class SyncDataCardsTest : public synchtest::ShiftFixture
{
protected:
    SyncDataCardsTest()
        : card(services::rpc::CoCardRemoteRpcService::Create(*host))
    {
        PointMainCaller();
    }
    // Process and server get the same page size, since the process takes a page smaller than its
    // own size as the last one. Each call builds a new process, so what carries over between two
    // calls in a test lives in the fake host, the server or the database.
    synch::TLocalSyncDataProcess Process(int pageSize = synch::TLocalSyncDataProcess::kPageSize)
    {
        synch::TLocalSyncDataProcess process(fakeHost,
                                             {retail.get(), synchClient.get(), card.get()});
        process.SetPageSize(pageSize);
        server.Tenant(kBook).SetPageSize(static_cast<std::size_t>(pageSize));
        return process;
    }
    // Replaces the tenant's list with card users 1 to count, so a second call with a smaller count
    // really leaves the smaller list.
    void SetExceptionCards(int count)
    {
        json cards = json::array();
        for (int i = 1; i <= count; ++i)
            cards.push_back({{"cardUserNum", i},
                             {"systemBookCode", kBook},
                             {"cardUserPrintedNum", "P" + std::to_string(i)},
                             {"cardUserCustName", "会员" + std::to_string(i)}});
        server.Tenant(kBook).SetDataSet("exceptionCards", cards);
    }
    // The offset of 100 keeps the ids equally long for these counts, so their text order is their
    // number order: R102 comes before R110, while R2 would come after R10. The operate times lie
    // one second apart, which gives each record its own time.
    void SetReplaceCards(int count)
    {
        json cards = json::array();
        for (int i = 1; i <= count; ++i)
            cards.push_back(
                {{"replaceCardFid", "R" + std::to_string(100 + i)},
                 {"systemBookCode", kBook},
                 {"branchNum", 3},
                 {"replaceCardCustNum", i},
                 {"replaceCardOldPrintedNum", "O" + std::to_string(i)},
                 {"replaceCardNewPrintedNum", "N" + std::to_string(i)},
                 {"replaceCardOperateTime",
                  {{"javaClass", "java.util.Date"}, {"time", kMs20240301 + i * 1000LL}}}});
        server.Tenant(kBook).SetDataSet("replaceCards", cards);
    }
    // Collects the fifth parameter of the page calls, the card user number a page starts from, so
    // a test can follow how the paging moved on.
    std::vector<long long> CardKeys() const
    {
        std::vector<long long> keys;
        for (const auto &call : server.JournalOf("PosSynchJsonRPC.pageDownloadExceptionCard"))
            keys.push_back(call.Params.at(4).get<long long>());
        return keys;
    }
    // The synch flag is left as the model sets it, and the tests rely on such a row counting as
    // unsent. The card user number is the value that decides whether an upload for one user picks
    // the deposit up.
    void AddDeposit(const std::string &fid, int custNum)
    {
        model::TCardDeposit deposit;
        deposit.DepositFid = fid;
        deposit.SystemBookCode = kBook;
        deposit.BranchNum = 3;
        deposit.ShiftTableNum = 1;
        deposit.ShiftTableBizday = kDay;
        deposit.DepositCustNum = custNum;
        deposit.DepositType = "充值";
        deposit.DepositMoney = 10;
        deposit.DepositDate = core::StrToDateTime("2024-03-01 08:10:00");
        localdb::CoCardDepositDao::Create(Session(), "Firebird")->Insert(deposit);
    }
    void AddConsume(const std::string &fid, int custNum)
    {
        auto consume = std::make_unique<model::TCardConsume>();
        consume->ConsumeFid = fid;
        consume->SystemBookCode = kBook;
        consume->BranchNum = 3;
        consume->ShiftTableNum = 1;
        consume->ShiftTableBizday = kDay;
        consume->ConsumeCustNum = custNum;
        consume->ConsumeMoney = 5;
        consume->ConsumeDate = core::StrToDateTime("2024-03-01 08:20:00");
        localdb::CoCardConsumeDao::Create(Session(), "Firebird")->Insert(*consume);
    }
    // Counts over the whole table, not for one shift or card user. The names are pasted into the
    // SQL text, so pass only literals. A row whose flag is NULL is not counted, because NULL = 0
    // is not true in SQL.
    int Unsent(const char *table, const char *flag)
    {
        int count = 0;
        // SOCI runs the statement at the end of this full expression, so count is filled before
        // the return.
        Session() << std::string("SELECT COUNT(*) FROM ") + table + " WHERE " + flag + " = 0",
            soci::into(count);
        return count;
    }

    std::unique_ptr<services::rpc::ICardRemoteRpcService> card;
};

TEST_F(SyncDataCardsTest, TheCardListsGoInPagesWithoutARepeatedCardUser)
{
    // ID cards: no call, no progress; IC cards online: only the whole download runs
    fakeHost.till.IdCardEnabled = true;
    Process().DownloadCardData();
    Process().DownloadAllCardData();
    fakeHost.till.IdCardEnabled = false;
    fakeHost.icOnline = true;
    Process().DownloadCardData();
    // Other calls may stand in the journal; what counts is that no exception card page was asked
    // for in any of the three runs.
    EXPECT_TRUE(server.Journal().empty()
                || CallsOf("PosSynchJsonRPC.pageDownloadExceptionCard") == 0);
    EXPECT_TRUE(fakeHost.progress.empty());

    // 53 makes the last data page exactly full. Page 1 brings users 1 to 5, and each later page
    // repeats its boundary and adds 4, so page 13 ends at 5 + 12 x 4 = 53. Being full, it forces a
    // 14th call from key 53, which returns that one user and ends the loop.
    SetExceptionCards(53);
    SetReplaceCards(3);
    Process(5).DownloadAllCardData();
    const auto keys = CardKeys();
    ASSERT_EQ(keys.size(), 14u) << "pages of 5 with the boundary repeated: 5 + 12 x 4 + the last";
    EXPECT_EQ(keys[0], 0);
    EXPECT_EQ(keys[1], 5) << "the next page from the highest card user number";
    // The pages carried 13 x 5 + 1 = 66 records, 13 of them repeated boundaries, and these must
    // not reach the table as second rows.
    EXPECT_EQ(Rows("card_user_exception"), 53) << "no card user twice";
    EXPECT_THAT(fakeHost.progress, ::testing::Contains("65 正在下载完成第13批异常消费卡用户"));
    EXPECT_THAT(fakeHost.progress, ::testing::Contains("60 异常消费卡下载完毕"));
    EXPECT_THAT(fakeHost.progress, ::testing::Contains("5 正在保存[3]换卡记录资料"))
        << "a first page under the page size is saved at once";
    // The replaced cards are the second step, so their closing line is the last one of the whole
    // download.
    EXPECT_EQ(fakeHost.progress.back(), "100 换卡记录下载完毕");
    EXPECT_EQ(Rows("replace_card"), 3);
}

// Calls the client directly, without the process and its paging, to show that the unpaged calls
// still give complete lists in the order of the server.
TEST_F(SyncDataCardsTest, TheOldCardListCallsAnswerTheWholeLists)
{
    SetExceptionCards(7);
    SetReplaceCards(4);
    auto cards = synchClient->DownloadExceptionCard(kBook, 3, "MAC1", "U1");
    ASSERT_NE(cards, nullptr);
    EXPECT_EQ(cards->Count(), 7);
    EXPECT_EQ((*cards)[6]->CardUserNum, 7);
    // The zero date stands for no earlier download, so all four records come back.
    auto replaced = synchClient->DownloadReplaceCard(kBook, 3, "MAC1", core::TDateTime(), "U1");
    ASSERT_NE(replaced, nullptr);
    EXPECT_EQ(replaced->Count(), 4);
    EXPECT_EQ((*replaced)[0]->ReplaceCardFid, "R101");
}

// Each of the two lists is a step of its own: a failure within a step leaves its table untouched
// and stops the steps after it, while a step finished earlier keeps its rows.
TEST_F(SyncDataCardsTest, AFailedOrOverlongCardListSavesNothingOfItsStep)
{
    SetExceptionCards(30);
    fakecenter::TenantFault fault{fakecenter::TenantFault::Kind::Http500};
    // Lets the first page of 10 through and fails the second, so the process already holds good
    // records when the error comes. Failing the first call would not show whether they are
    // discarded.
    fault.AfterCalls = 1;
    server.PlanFault("PosSynchJsonRPC.pageDownloadExceptionCard", fault);
    try {
        Process(10).DownloadCardData();
        // Reached only if nothing was thrown. The try block is used in place of EXPECT_THROW
        // because the message text is checked too.
        ADD_FAILURE() << "no failure";
    } catch (const core::Exception &e) {
        EXPECT_THAT(e.what(), HasSubstr("下载异常消费卡信息错误["));
    }
    EXPECT_EQ(Rows("card_user_exception"), 0);
    EXPECT_EQ(CallsOf("PosSynchJsonRPC.downloadReplaceCardV2"), 0)
        << "the replaced cards do not run";
    server.ClearFaults();

    // an error object without a code, or of code 0, on a later page fails the set as well: it
    // is no empty last page
    using Kind = fakecenter::TenantFault::Kind;
    for (const Kind kind : {Kind::ErrorCodeZero, Kind::ErrorWithoutCode}) {
        SCOPED_TRACE(static_cast<int>(kind));
        fakecenter::TenantFault empty{kind};
        empty.AfterCalls = 1;
        server.PlanFault("PosSynchJsonRPC.pageDownloadExceptionCard", empty);
        EXPECT_THROW(Process(10).DownloadCardData(), core::Exception);
        // Taking the error object for an empty last page would save the 10 users of page 1 as if
        // they were the complete list, and this count would be 10.
        EXPECT_EQ(Rows("card_user_exception"), 0);
        // Cleared within the loop so that each kind starts from a working server, and the limit
        // case below as well.
        server.ClearFaults();
    }

    // the replaced cards reach their limit with a full page: an error, nothing saved
    SetExceptionCards(3);
    // 30 records at 5 a page cannot fit into 2 pages, while the 3 exception card users end on
    // their first, short page. So only the second step meets the limit.
    SetReplaceCards(30);
    fakeHost.till.CardPageLimit = 2;
    try {
        Process(5).DownloadCardData();
        ADD_FAILURE() << "no failure";
    } catch (const core::Exception &e) {
        EXPECT_THAT(e.what(), HasSubstr("下载换卡记录错误["));
        EXPECT_THAT(e.what(), HasSubstr("CardPageLimit（现为2）"));
    }
    EXPECT_EQ(Rows("card_user_exception"), 3) << "the exception card users stay saved";
    EXPECT_EQ(Rows("replace_card"), 0);
}

// Deposits and consumptions go up in separate calls, and each list is marked right after its own
// call was accepted. A failure in the second list therefore does not undo the marks of the first.
TEST_F(SyncDataCardsTest, OneCardUsersRecordsAreMarkedSentListByListAfterTheirAcceptedCall)
{
    auto shift = Shift(false);
    testsupport::LogCapture log;
    Process().UploadCardUserRecords(*shift, 5);
    // With no records for the card user, the run logs that it gathers the data but makes neither
    // upload call.
    EXPECT_EQ(CallsOf("PosSynchJsonRPC.uploadCardDeposits")
                  + CallsOf("PosSynchJsonRPC.uploadCardConsumes"),
              0);
    EXPECT_TRUE(log.Contains("开始生成会员卡存款消费数据"));
    EXPECT_FALSE(log.Contains("开始上传卡存款数据"));

    AddDeposit("DEP1", 5);
    // Belongs to another card user of the same shift and must stay out of the upload for user 5.
    AddDeposit("DEP9", 9);
    AddConsume("CON1", 5);
    fakecenter::TenantFault fault{fakecenter::TenantFault::Kind::Http500};
    // Only the consumption call fails, so the deposit call of the same run is accepted first.
    server.PlanFault("PosSynchJsonRPC.uploadCardConsumes", fault);
    try {
        Process().UploadCardUserRecords(*shift, 5);
        ADD_FAILURE() << "no failure";
    } catch (const core::Exception &e) {
        EXPECT_THAT(e.what(), HasSubstr("上传营业日会员卡数据时发生错误"));
    }
    // The one row left is DEP9; DEP1 was marked although the run as a whole raised an error.
    EXPECT_EQ(Unsent("card_deposit", "deposit_synch_flag"), 1)
        << "the card user's deposit is marked, the other not";
    EXPECT_EQ(Unsent("card_consume", "consume_synch_flag"), 1)
        << "the failed consumptions stay unsent";
    server.ClearFaults();
    // The same call serves as the retry: with the server working again it picks up CON1, which was
    // left unsent.
    Process().UploadCardUserRecords(*shift, 5);
    EXPECT_EQ(Unsent("card_consume", "consume_synch_flag"), 0);
}

// Walks through the conditions in turn: no matching machine, a match by terminal id, a sequence
// already known, and at last a shift in the database. The parts build on each other, since the
// fake host keeps the machine found in the second one.
TEST_F(SyncDataCardsTest, TheShiftKeysComeBackOnlyIntoADatabaseWithoutShifts)
{
    // no machine of the branch is this PC and no sequence is known: nothing to restore
    testsupport::LogCapture log;
    fakeHost.machineIds = {"OTHER-PC"};
    Process().RestoreMaxShiftKeys();
    EXPECT_TRUE(log.Contains("无需恢复最新班次数据完成"));
    EXPECT_EQ(CallsOf("PosSynchJsonRPC.getSynchMaxDataV2"), 0);

    // a machine without storehouse before the match does not count in the index
    Exec(
        "INSERT INTO pos_machine (pos_machine_num, system_book_code, branch_num, pos_machine_name, "
        "pos_machine_terminal_id, pos_machine_sequence, storehouse_num) VALUES (1, '"
        + std::string(kBook) + "', 3, 'A', 'NOSTORE', 4, 0)");
    // The terminal id is stored in lower case with blanks around it and must still match MAC1, so
    // the comparison ignores case and outer blanks.
    Exec(
        "INSERT INTO pos_machine (pos_machine_num, system_book_code, branch_num, pos_machine_name, "
        "pos_machine_terminal_id, pos_machine_sequence, storehouse_num) VALUES (2, '"
        + std::string(kBook) + "', 3, 'B', ' mac1 ', 7, 1)");
    fakeHost.machineIds = {"MAC1"};
    Process().RestoreMaxShiftKeys();
    EXPECT_EQ(fakeHost.machine.PosMachineNum, 2);
    // The matching machine is the second row, yet its index is 1, because the row before it has
    // storehouse number 0 and is skipped in the count.
    EXPECT_EQ(fakeHost.machine.MachineIndex, 1);
    EXPECT_GE(fakeHost.machine.PosMachineSequence, 7);
    const auto calls = server.JournalOf("PosSynchJsonRPC.getSynchMaxDataV2");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].Params.at(2), "20240301") << "today";
    EXPECT_EQ(calls[0].Params.at(3), "MAC1");

    // a known sequence goes straight to the server
    Exec("DELETE FROM pos_machine");
    // The table is empty now, so no match is possible. The call goes out because the host's
    // machine still holds the sequence, at least 7, from the run before.
    Process().RestoreMaxShiftKeys();
    EXPECT_EQ(CallsOf("PosSynchJsonRPC.getSynchMaxDataV2"), 2);

    // a database with a shift: no call, no line
    Exec("INSERT INTO shift_table (system_book_code, branch_num, shift_table_num, "
         "shift_table_bizday, "
         "shift_table_biz_date, shift_table_start, shift_table_user_num, shift_table_user_code, "
         "shift_table_user_name, shift_table_closed, shift_table_synchronized, "
         "shift_table_need_carry, "
         "shift_table_carried, shift_table_terminal_id) VALUES ('"
         + std::string(kBook)
         + "', 3, 1, '20240301', CURRENT_TIMESTAMP, CURRENT_TIMESTAMP, 1, 'U1', 'U1', "
           "0, 0, 0, 0, 'MAC1')");
    // A fresh capture, made after the earlier restores, so that their lines cannot be mistaken for
    // output of this run.
    testsupport::LogCapture quiet;
    Process().RestoreMaxShiftKeys();
    // Still the two calls from above: the existing shift ends the restore before it reaches the
    // server, so keys in use are not overwritten.
    EXPECT_EQ(CallsOf("PosSynchJsonRPC.getSynchMaxDataV2"), 2);
    EXPECT_FALSE(quiet.Contains("开始恢复最新班次数据"));
}

} // namespace
