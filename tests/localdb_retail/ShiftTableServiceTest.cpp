// The local shift-table service over shift rows of this branch, another branch and users that
// are active, deleted or disabled, on the real database.
#include "RetailTest.h"
#include "localdb/factory/LocalServiceRegistry.h"
#include "localdb/factory/ServiceFactories.h"
#include "localdb/retail/LocalShiftTableService.h"
#include "localdb/retail/ShiftTableFBDao.h"

#include <gtest/gtest.h>

#include <set>

namespace retailtest {
namespace {

class ShiftTableServiceTest : public RetailTest
{
protected:
    //! A shift of the book stored as given; bizday "yyyymmdd".
    model::TShiftTable &Add(const std::string &bizday,
                            int userNum,
                            bool closed,
                            bool synchronised,
                            bool needCarry,
                            int branchNum = 7,
                            core::TDateTime start = {})
    {
        auto s = std::make_unique<model::TShiftTable>();
        s->BookCode = "1001";
        s->BranchNum = branchNum;
        s->ShiftTableBizday = bizday;
        s->ShiftTableBizDate = core::StrToDateTimeFmt("yyyymmdd", bizday);
        s->ShiftTableStart =
            start == core::TDateTime() ? core::StrToDateTimeFmt("yyyymmdd", bizday) + 0.3 : start;
        s->ShiftTableUserNum = userNum;
        s->ShiftTableUserCode = "U" + std::to_string(userNum);
        s->ShiftTableUserName = "收银员";
        s->ShiftTableTerminalId = "T-1";
        s->ShiftTableClosed = closed;
        s->ShiftTableSynchronized = synchronised;
        s->ShiftTableNeedCarry = needCarry;
        localdb::TShiftTableFBDao(Session(), "Firebird").Save(*s);
        m_rows.push_back(std::move(s));
        return *m_rows.back();
    }

    void User(int num, int stateCode, int delTag)
    {
        Exec("INSERT INTO app_user (app_user_num, system_book_code, app_user_code, app_user_name, "
             "app_user_password, app_user_state_code, app_user_state_name, app_user_del_tag) "
             "VALUES (" + std::to_string(num) + ", '1001', 'u" + std::to_string(num)
             + "', '收银员', 'x', " + std::to_string(stateCode) + ", '启用', "
             + std::to_string(delTag) + ")");
    }

    std::unique_ptr<model::TShiftTable> Reread(const model::TShiftTable &s)
    {
        return localdb::TShiftTableFBDao(Session(), "Firebird")
            .Read(s.BookCode, s.BranchNum, s.ShiftTableNum, s.ShiftTableBizday);
    }

    static std::set<std::string> Days(const model::TShiftTableArray &shifts)
    {
        std::set<std::string> days;
        for (int i = 0; i < shifts.Count(); ++i)
            days.insert(shifts.GetItems(i)->ShiftTableBizday);
        return days;
    }

    localdb::TLocalShiftTableService service;

private:
    std::vector<std::unique_ptr<model::TShiftTable>> m_rows;
};

// The login's branch checks: an empty branch accepts any terminal, a branch with rows only
// its own terminals; the other-branch checks see only the other branch's rows.
TEST_F(ShiftTableServiceTest, BranchChecksOfTheLogin)
{
    EXPECT_TRUE(service.CheckTerminalId("1001", 7, "ANY"));
    EXPECT_FALSE(service.CheckNowBranchShiftTable("1001", 7));
    EXPECT_FALSE(service.CheckOtherBranchShiftTable("1001", 7));

    Add("20240220", 1, true, true, true, 8);
    EXPECT_TRUE(service.CheckTerminalId("1001", 7, "ANY"));
    EXPECT_TRUE(service.CheckOtherBranchShiftTable("1001", 7));
    EXPECT_FALSE(service.CheckOtherBranchShiftTable("1001", 8));
    EXPECT_TRUE(service.CheckOtherBranchSevenDay("1001", 7, "20240220"));
    EXPECT_FALSE(service.CheckOtherBranchSevenDay("1001", 7, "20240223"));

    Add("20240229", 1, true, true, true);
    EXPECT_TRUE(service.CheckNowBranchShiftTable("1001", 7));
    EXPECT_TRUE(service.CheckTerminalId("1001", 7, "T-1"));
    EXPECT_FALSE(service.CheckTerminalId("1001", 7, "T-2"));
    EXPECT_EQ(service.FindShiftTableCount("1001", 7), 1);
    EXPECT_EQ(service.FindShiftTableCount("1001", 8), 1);
}

// Unuploaded shifts: only those needing a hand-over, of the last 90 days, newest first; the
// day count runs from the oldest one's start, fractions dropped.
TEST_F(ShiftTableServiceTest, UnuploadedShiftsAndTheirAge)
{
    EXPECT_EQ(service.FindUnUploadDay("1001", 7), 0);
    Add("20240201", 1, true, true, true);             // uploaded
    Add("20240228", 1, true, false, false);           // no hand-over needed
    Add("20231203", 1, true, false, true);            // 89 days back
    Add("20231201", 1, true, false, true);            // 91 days back
    Add("20240229", 1, false, false, true, 8);        // other branch
    auto newest = service.FindNotSynchronized("1001", 7);
    ASSERT_EQ(newest->Count(), 1);
    EXPECT_EQ(newest->GetItems(0)->ShiftTableBizday, "20231203");

    Add("20240227", 1, true, false, true);
    auto both = service.FindNotSynchronized("1001", 7);
    ASSERT_EQ(both->Count(), 2);
    EXPECT_EQ(both->GetItems(0)->ShiftTableBizday, "20240227");
    // The 91-day shift still counts for the age: its start is the oldest.
    EXPECT_EQ(service.FindUnUploadDay("1001", 7), 91);
}

TEST_F(ShiftTableServiceTest, UnUploadDayDropsTheFraction)
{
    // Now is 2024-03-01 09:30:15: 3 days and 5 hours back.
    Add("20240227", 1, false, false, true, 7, At("2024-02-27 04:30:15"));
    EXPECT_EQ(service.FindUnUploadDay("1001", 7), 3);
}

// Open shifts of deleted or disabled users are closed on the spot; the others are returned.
TEST_F(ShiftTableServiceTest, UnclosedShiftsOfGoneUsersAreClosed)
{
    User(1, 1, 0);  // active
    User(2, 1, -1); // deleted
    User(3, 2, 0);  // disabled
    model::TShiftTable &kept = Add("20240301", 1, false, false, true);
    model::TShiftTable &deleted = Add("20240301", 2, false, false, true);
    model::TShiftTable &disabled = Add("20240301", 3, false, false, false); // no sale yet
    Add("20240229", 1, true, false, true);
    Add("20240301", 2, false, false, true, 8);

    auto open = service.FindUnCloseShift("1001", 7);
    ASSERT_EQ(open->Count(), 1);
    EXPECT_EQ(open->GetItems(0)->ShiftTableNum, kept.ShiftTableNum);
    for (const model::TShiftTable *gone : {&deleted, &disabled}) {
        auto row = Reread(*gone);
        EXPECT_TRUE(row->ShiftTableClosed);
        EXPECT_TRUE(row->ShiftTableCarried);
        EXPECT_TRUE(row->ShiftTableNeedCarry) << "marked for the upload of closed shifts";
        EXPECT_DOUBLE_EQ(row->ShiftTableEnd.Value(), At("2024-03-01 09:30:15").Value());
    }
    EXPECT_FALSE(Reread(kept)->ShiftTableClosed);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM shift_table WHERE branch_num = 8 AND "
                     "shift_table_closed = 0"),
              1);
}

// The synchronised mark: set only on a closed shift, cleared on exactly the one shift named.
TEST_F(ShiftTableServiceTest, SynchronisedMarks)
{
    model::TShiftTable &open = Add("20240301", 1, false, false, true);
    model::TShiftTable &closed = Add("20240229", 1, true, false, true);
    model::TShiftTable &other = Add("20240228", 1, true, true, true);
    open.ShiftTableMemo = "改过";
    service.UpdateSynchronizedTag(&open);
    EXPECT_FALSE(Reread(open)->ShiftTableSynchronized);
    EXPECT_NE(Reread(open)->ShiftTableMemo, "改过");

    service.UpdateSynchronizedTag(&closed);
    EXPECT_TRUE(Reread(closed)->ShiftTableSynchronized);

    service.UpdateUnSynchronizedTag("1001", 7, "20240229", closed.ShiftTableNum);
    EXPECT_FALSE(Reread(closed)->ShiftTableSynchronized);
    EXPECT_TRUE(Reread(other)->ShiftTableSynchronized);

    auto scope = service.FindByBizdayScope(
        "1001", 7, At("2024-02-28 12:00:00"), At("2024-02-29 00:00:00"));
    EXPECT_EQ(Days(*scope), (std::set<std::string>{"20240228", "20240229"}));
}

// The factory hands this class out; export and import stay refused with the class's text.
TEST_F(ShiftTableServiceTest, HandedOutByTheFactoryAndRefusesExport)
{
    localdb::RegisterLocalShiftTableService();
    auto handed = localdb::NewLocalService<services::IShiftTableService>();
    ASSERT_NE(handed, nullptr);
    EXPECT_TRUE(handed->CheckTerminalId("1001", 7, "X"));
    try {
        handed->ExportAll("1001");
        FAIL() << "ExportAll must refuse";
    } catch (const std::exception &e) {
        EXPECT_EQ(std::string(e.what()), "TLocalShiftTableService接口尚未实现！");
    }
    localdb::UnregisterLocalShiftTableService();
}

} // namespace
} // namespace retailtest
