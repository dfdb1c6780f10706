// The cashier operation log on the real database: the insert's id and binding rules, the
// table object's operations, the purge of old uploaded rows, and the sums of a shift per type
// through the local payment service.
#include "RetailTest.h"
#include "localdb/DaoEngine.h"
#include "localdb/payments/LocalPaymentService.h"
#include "localdb/payments/RetailPosLogFBDao.h"

#include <gtest/gtest.h>
#include <soci/soci.h>

#include <set>

namespace retailtest {
namespace {

// Fixture that reaches one log table by two paths. Log() writes through the payment service, while
// the tests of the table object create their own on Session() and call it directly. Rows written
// by the service are visible to SQL run on Session(), so the tests can compare what was passed in
// with what the columns hold.
class RetailPosLogTest : public RetailTest
{
protected:
    // Stores one row through the service with fixed values for book 1001 and branch 7, so a case
    // varies only type, money, shift, business day and id. An empty id asks for a new one. That
    // new id is not written back into the record, unlike with the table object's Insert, so a
    // caller who needs it must query the table.
    void Log(const std::string &type, double money, int shiftNum, const std::string &bizday = "20240301",
             const std::string &id = {})
    {
        model::TRetailPosLog log;
        log.RetailPosLogId = id;
        log.SystemBookCode = "1001";
        log.BranchNum = 7;
        log.RetailPosLogBizday = bizday;
        log.RetailPosLogShiftNum = shiftNum;
        log.RetailPosLogType = type;
        log.RetailPosLogMoney = money;
        // The blanks around the operator and the machine are deliberate: the stored row must show
        // the first trimmed and the second untouched.
        log.RetailPosLogOperator = " 收银员 ";
        log.RetailPosLogMachine = " 收银机1 ";
        log.RetailPosLogTime = core::StrToDateTime("2024-03-01 09:31:02");
        service.SaveRetailPosLog(&log);
        EXPECT_EQ(log.RetailPosLogId, id) << "the caller's record stays as it was";
    }

    localdb::TLocalPaymentService service;
};

TEST_F(RetailPosLogTest, ShiftSumsPerTypeAndTheRowsAsStored)
{
    // Shift 1 of 20240301 gets 12.5 + 2.5 = 15 for the first type and 30 for the second. The two
    // rows of 100 differ only in shift number or in business day, so a sum that missed either
    // condition would be off by 100.
    Log("删除", 12.5, 1);
    Log("删除", 2.5, 1);
    Log("整单取消", 30, 1);
    Log("删除", 100, 2);              // the next shift
    Log("删除", 100, 1, "20240229");  // same number, the day before

    model::TShiftTable shift;
    shift.BookCode = "1001";
    shift.BranchNum = 7;
    shift.ShiftTableNum = 1;
    shift.ShiftTableBizday = "20240301";
    struct TCase
    {
        const char *Type;
        int Count;
        double Money;
    };
    // An empty type adds up all types of the shift: 2 + 1 = 3 rows and 15 + 30 = 45. A type
    // without rows still gives a result object, with count 0 and money 0, so the caller gets zeros
    // and not a null.
    for (const TCase &c : {TCase{"删除", 2, 15}, TCase{"整单取消", 1, 30}, TCase{"", 3, 45},
                           TCase{"打开钱箱", 0, 0}}) {
        // The number of rows comes back in the item number field of an ordinary log record. Its
        // type field stays empty even when the sum was asked for one type.
        auto sum = service.SumShiftPosLogs(&shift, c.Type);
        EXPECT_EQ(sum->RetailPosLogItemNum, c.Count) << c.Type;
        EXPECT_DOUBLE_EQ(sum->RetailPosLogMoney, c.Money) << c.Type;
        EXPECT_EQ(sum->RetailPosLogType, "");
    }

    // a new id of 32 hex digits; the operator trimmed, the machine as given
    int rows = 0;
    localdb::ForEachRow(Session(),
                        "SELECT retail_pos_log_id, retail_pos_log_operator, retail_pos_log_machine "
                        "FROM retail_pos_log",
                        {}, [&](const soci::row &row) {
                            const std::string id = localdb::TrimBlanks(row.get<std::string>(0));
                            EXPECT_EQ(id.size(), 32u);
                            EXPECT_EQ(id.find_first_not_of("0123456789ABCDEFabcdef"), std::string::npos);
                            EXPECT_EQ(row.get<std::string>(1), "收银员");
                            EXPECT_EQ(row.get<std::string>(2), " 收银机1 ");
                            // Counting the rows proves that the callback ran; with an empty result
                            // none of the checks inside it would be made.
                            ++rows;
                        });
    EXPECT_EQ(rows, 5);

    // a given id is kept, and a second row under it is refused whole
    Log("打开钱箱", 0, 1, "20240301", "ID-1");
    // The duplicate key surfaces as an exception from the service, so the expectation at the end
    // of Log() is not reached here. The count of 1 below shows that the first row is still there
    // and alone.
    EXPECT_ANY_THROW(Log("打开钱箱", 0, 1, "20240301", "ID-1"));
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM retail_pos_log WHERE retail_pos_log_id = 'ID-1'"), 1);
    // A database type without a table object gives null from the factory, not an exception, so the
    // result needs a check where the type is not fixed.
    EXPECT_EQ(localdb::CoRetailPosLogDao::Create(Session(), "MSSQL"), nullptr);
}

//! One row of each rule: what the table object stores and what it reads back.
TEST_F(RetailPosLogTest, TheTableObjectBindsAndReadsEveryColumnByItsRule)
{
    auto dao = localdb::CoRetailPosLogDao::Create(Session(), "Firebird");
    model::TRetailPosLog log;
    log.SystemBookCode = " 1001 ";
    log.BranchNum = 7;
    log.RetailPosLogBizday = " 20240301 ";
    log.RetailPosLogOperator = " 收银员 ";
    // TDateTime counts in days, so 0.75 / 86400 is three quarters of a second. The stored time
    // must be 09:31:02 and not 09:31:03: the fraction is cut off, not rounded.
    log.RetailPosLogTime = core::StrToDateTime("2024-03-01 09:31:02") + 0.75 / 86400.0;
    log.RetailPosLogType = " 修改价格 ";
    log.RetailPosLogItemNum = 100;
    log.RetailPosLogItemName = " 苹果 ";
    log.RetailPosLogMemo = " 12.00->10.00 ";
    log.RetailPosLogAuthorize = " 店长 ";
    log.RetailPosLogMoney = 12.3456;
    log.RetailPosLogShiftNum = 1;
    log.RetailPosLogMachine = " 收银机1 ";
    log.RetailPosLogOrderNo = " NO-1 ";
    log.RetailPosLogStdPrice = 12;
    log.RetailPosLogPrice = 12;
    log.RetailPosLogAmount = 2.5;
    log.RetailPosLogPrice2 = 10;
    log.PosItemPackageNum = 3;
    log.PosMachineTerminalId = " T-1 ";
    dao->Insert(log);
    // Insert fills the empty id in the caller's own record. The later reads depend on this, since
    // they look the row up by log.RetailPosLogId.
    ASSERT_EQ(log.RetailPosLogId.size(), 32u) << "the new id stays in the record";
    EXPECT_EQ(log.RetailPosLogId.find_first_not_of("0123456789ABCDEFabcdef"), std::string::npos);

    // as stored: the three texts as given, the others trimmed, the time to the second
    soci::row row;
    Session() << "SELECT system_book_code, retail_pos_log_operator, retail_pos_log_type, "
                 "retail_pos_log_item_name, retail_pos_log_memo, retail_pos_log_authorize, "
                 "retail_pos_log_machine, retail_pos_log_order_no, pos_machine_terminalid, "
                 "CAST(retail_pos_log_time AS VARCHAR(30)), retail_pos_log_synch_flag, "
                 "retail_pos_log_bizday FROM retail_pos_log",
        soci::into(row);
    localdb::FinishAutoStatement(Session(), true);
    // The order matches the first nine columns of the SELECT, because the loop uses the index as
    // column number. A column added in front of them would also shift positions 9 to 11, which are
    // checked one by one.
    const std::vector<std::string> stored = {"1001", "收银员", "修改价格", "苹果", "12.00->10.00",
                                             "店长", " 收银机1 ", " NO-1 ", " T-1 "};
    for (std::size_t i = 0; i < stored.size(); ++i)
        EXPECT_EQ(row.get<std::string>(i), stored[i]) << "column " << i;
    // The 24 characters cover the date, the time and four decimals of the second, so any fraction
    // that got through would show.
    EXPECT_EQ(row.get<std::string>(9).substr(0, 24), "2024-03-01 09:31:02.0000");
    EXPECT_EQ(row.get<int>(10), 0);
    EXPECT_EQ(row.get<std::string>(11), "20240301");

    // read back: every text trimmed but the terminal id; numbers as stored
    auto read = dao->Read(log.RetailPosLogId);
    ASSERT_TRUE(read);
    // Machine and order number keep their blanks in the table but lose them on reading. A record
    // that is read and then written back with Update therefore changes these two stored texts.
    EXPECT_EQ(read->RetailPosLogMachine, "收银机1");
    EXPECT_EQ(read->RetailPosLogOrderNo, "NO-1");
    EXPECT_EQ(read->PosMachineTerminalId, " T-1 ");
    EXPECT_EQ(read->RetailPosLogOperator, "收银员");
    EXPECT_EQ(core::FormatDateTime("yyyy-mm-dd hh:nn:ss.zzz", read->RetailPosLogTime),
              "2024-03-01 09:31:02.000");
    EXPECT_DOUBLE_EQ(read->RetailPosLogMoney, 12.3456);
    EXPECT_DOUBLE_EQ(read->RetailPosLogAmount, 2.5);
    EXPECT_EQ(read->RetailPosLogItemNum, 100);
    EXPECT_EQ(read->PosItemPackageNum, 3);
    EXPECT_FALSE(read->RetailPosLogSynchFlag);

    // Update, Save of a known and of a new id, FindAll, Exists
    read->RetailPosLogMemo = " 改 ";
    EXPECT_EQ(dao->Update(*read), 1);
    EXPECT_EQ(dao->Read(log.RetailPosLogId)->RetailPosLogMemo, "改");
    read->RetailPosLogMemo = "再改";
    // Save decides by the id: this one exists and is updated, LOG-2 below does not and is
    // inserted. The count of 2 from FindAll shows that the first Save added no row.
    dao->Save(*read);
    model::TRetailPosLog second;
    second.RetailPosLogId = "LOG-2";
    second.SystemBookCode = "1001";
    second.BranchNum = 7;
    second.RetailPosLogType = "删除";
    dao->Save(second);
    EXPECT_EQ(dao->Read(log.RetailPosLogId)->RetailPosLogMemo, "再改");
    EXPECT_EQ(dao->FindAll()->Count(), 2);
    EXPECT_TRUE(dao->Exists("LOG-2"));
    EXPECT_FALSE(dao->Exists("LOG-3"));
    EXPECT_FALSE(dao->Read("LOG-3"));

    // the upload flag: only rows of flag 0 are unsent; true is stored as -1
    EXPECT_EQ(dao->FindUnsynchronized("1001", 7)->Count(), 2);
    EXPECT_EQ(dao->FindUnsynchronized("1001", 8)->Count(), 0);
    second.RetailPosLogSynchFlag = true;
    dao->UpdateSynchFlag(second);
    auto unsent = dao->FindUnsynchronized("1001", 7);
    ASSERT_EQ(unsent->Count(), 1);
    EXPECT_EQ(unsent->GetItems(0)->RetailPosLogId, log.RetailPosLogId);
    EXPECT_EQ(Scalar("SELECT retail_pos_log_synch_flag FROM retail_pos_log WHERE "
                     "retail_pos_log_id = 'LOG-2'"),
              -1);
    EXPECT_TRUE(dao->Read("LOG-2")->RetailPosLogSynchFlag);

    // Delete, then Refresh of the deleted record leaves nothing
    auto gone = dao->Read("LOG-2");
    dao->Delete(*gone);
    // Refresh takes the pointer itself and clears it when the row no longer exists. Callers must
    // test the pointer afterwards before they use the record.
    dao->Refresh(gone);
    EXPECT_FALSE(gone);
    EXPECT_EQ(dao->FindAll()->Count(), 1);
}

// This is not a plain test for presence: two rows of the type in the shift give false, just as no
// row does. Only a single row gives true.
TEST_F(RetailPosLogTest, ExistsInShiftIsTrueForExactlyOneRowOfTheType)
{
    Log("删除", 1, 1);
    Log("删除", 1, 1);
    Log("整单取消", 1, 1);
    Log("整单取消", 1, 2);
    Log("挂单", 1, 1, "20240229");
    auto dao = localdb::CoRetailPosLogDao::Create(Session(), "Firebird");
    struct TCase
    {
        const char *Type;
        int Shift;
        const char *Bizday;
        bool Expected;
    };
    for (const TCase &c : {TCase{"删除", 1, "20240301", false},   // two rows
                           TCase{"整单取消", 1, "20240301", true}, // one, beside the next shift's
                           TCase{"挂单", 1, "20240301", false},   // only on the day before
                           TCase{"挂单", 1, "20240229", true}}) {
        EXPECT_EQ(dao->ExistsInShift("1001", 7, c.Bizday, c.Shift, c.Type), c.Expected)
            << c.Type << " " << c.Bizday;
        // The service must answer exactly as the table object does for the same arguments.
        EXPECT_EQ(service.CheckShiftTableAndType("1001", 7, c.Bizday, c.Shift, c.Type), c.Expected);
    }
}

TEST_F(RetailPosLogTest, PurgeDeletesOnlyOldRowsOfAnotherUploadedDay)
{
    // Adds a shift row numbered 1 whose upload flag is the only state that varies, with -1 as the
    // stored form of true. The log rows below set no shift number; they are told apart by branch,
    // business day and time.
    auto shiftRow = [&](int branch, const std::string &bizday, bool synchronized) {
        Exec("INSERT INTO shift_table (system_book_code, branch_num, shift_table_num, "
             "shift_table_bizday, shift_table_biz_date, shift_table_start, shift_table_user_num, "
             "shift_table_user_code, shift_table_user_name, shift_table_closed, "
             "shift_table_synchronized, shift_table_need_carry, shift_table_carried, "
             "shift_table_terminal_id) VALUES ('1001', "
             + std::to_string(branch) + ", 1, '" + bizday
             + "', '2024-02-28', '2024-02-28 08:00:00', 1, 'U1', '收银员', -1, "
             + (synchronized ? "-1" : "0") + ", 0, 0, 'T-1')");
    };
    shiftRow(7, "20240227", true);
    shiftRow(7, "20240228", false);
    // This day is uploaded as well, so OLD-TODAY can stay only because its business day is the one
    // passed to the purge. In the same way branch 8 has an uploaded shift, which leaves the branch
    // as the sole reason for OTHER-BRANCH to stay.
    shiftRow(7, "20240301", true);
    shiftRow(8, "20240227", true);
    auto dao = localdb::CoRetailPosLogDao::Create(Session(), "Firebird");
    auto row = [&](const std::string &id, int branch, const std::string &bizday, const char *time) {
        model::TRetailPosLog log;
        log.RetailPosLogId = id;
        log.SystemBookCode = "1001";
        log.BranchNum = branch;
        log.RetailPosLogBizday = bizday;
        log.RetailPosLogTime = core::StrToDateTime(time);
        dao->Insert(log);
    };
    row("OLD-UPLOADED", 7, "20240227", "2024-02-27 10:00:00");     // the only one to go
    row("OLD-NOT-UPLOADED", 7, "20240228", "2024-02-28 10:00:00"); // its shift not uploaded
    row("OLD-TODAY", 7, "20240301", "2024-02-27 10:00:00");        // the given business day
    row("NEW-UPLOADED", 7, "20240227", "2024-02-29 12:00:00");     // after the deadline
    row("OTHER-BRANCH", 8, "20240227", "2024-02-27 10:00:00");     // another branch
    row("NO-SHIFT", 7, "20240226", "2024-02-26 10:00:00");         // no shift row at all
    // The deadline is compared with the time of the log row, not with its business day:
    // NEW-UPLOADED belongs to the 27th, but its time of 12:00 on the 29th is past midnight of that
    // day.
    dao->PurgeSynchronized("1001", 7, "20240301", core::StrToDateTime("2024-02-29 00:00:00"));
    // A set is compared, so the order in which FindAll lists the rows plays no part.
    std::set<std::string> left;
    for (int i = 0; i < dao->FindAll()->Count(); ++i)
        left.insert(dao->FindAll()->GetItems(i)->RetailPosLogId);
    EXPECT_EQ(left, (std::set<std::string>{"OLD-NOT-UPLOADED", "OLD-TODAY", "NEW-UPLOADED",
                                           "OTHER-BRANCH", "NO-SHIFT"}));
}

} // namespace
} // namespace retailtest
