#include "RetailTest.h"
#include "core/Exception.h"
#include "localdb/retail/ShiftTableFBDao.h"

namespace retailtest {
namespace {

using localdb::TShiftTableFBDao;

class ShiftTableTest : public RetailTest
{
protected:
    std::unique_ptr<model::TShiftTable>
    Shift(const std::string &bizday, int userNum, int branchNum = 7)
    {
        auto s = std::make_unique<model::TShiftTable>();
        s->BookCode = "1001";
        s->BranchNum = branchNum;
        s->ShiftTableBizday = bizday;
        s->ShiftTableBizDate = core::StrToDateTimeFmt("yyyymmdd", bizday);
        s->ShiftTableStart = At("2024-02-28 08:00:00");
        s->ShiftTableUserNum = userNum;
        s->ShiftTableUserCode = "U" + std::to_string(userNum);
        s->ShiftTableUserName = "收银员";
        s->ShiftTableTerminalId = "T-1";
        return s;
    }

    model::TShiftTable &Store(model::TShiftTable &shift) { return dao().Save(shift); }

    TShiftTableFBDao &dao()
    {
        if (!m_dao)
            m_dao = std::make_unique<TShiftTableFBDao>(Session(), "Firebird");
        return *m_dao;
    }

private:
    std::unique_ptr<TShiftTableFBDao> m_dao;
};

TEST_F(ShiftTableTest, SaveNumbersInsideTheTillsBlockAndRoundTrips)
{
    auto first = Shift("20240301", 1);
    EXPECT_EQ(Store(*first).ShiftTableNum, 1); // machine sequence 0 starts at 1

    SetMachineSequence(3);
    auto a = Shift("20240301", 1);
    auto b = Shift("20240301", 1);
    EXPECT_EQ(Store(*a).ShiftTableNum, 3001);
    EXPECT_EQ(Store(*b).ShiftTableNum, 3002);
    auto preset = Shift("20240301", 1);
    preset->ShiftTableNum = 42;
    EXPECT_EQ(Store(*preset).ShiftTableNum, 42);

    auto texts = Shift("20240302", 2);
    texts->ShiftTableUserCode = "  U2 ";
    texts->ShiftTableMemo = " 备注 ";
    texts->ShiftTableActualMoney = 12.34;
    texts->ShiftTableStatus = 5;
    Store(*texts);
    auto back = dao().Read(" 1001 ", 7, texts->ShiftTableNum, "20240302 ");
    ASSERT_TRUE(back);
    EXPECT_EQ(back->ShiftTableUserCode, "U2");
    EXPECT_EQ(back->ShiftTableMemo, " 备注 ");
    EXPECT_DOUBLE_EQ(back->ShiftTableActualMoney, 12.34);
    EXPECT_EQ(back->ShiftTableStatus, 5);
    EXPECT_EQ(back->ShiftTableEnd.Value(), 0.0); // an open shift ends at the zero date
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM shift_table WHERE shift_table_end = "
                     "'1899-12-30 00:00:00'"),
              5);
    EXPECT_TRUE(dao().Exists("1001", 7, texts->ShiftTableNum, "20240302"));

    Session() << "UPDATE shift_table SET shift_table_error_flag = NULL";
    localdb::FinishAutoStatement(Session(), true);
    back = dao().Read("1001", 7, texts->ShiftTableNum, "20240302");
    ASSERT_TRUE(back);
    EXPECT_FALSE(back->ShiftTableErrorFlag);

    dao().Delete(*back);
    dao().Refresh(back);
    EXPECT_FALSE(back);
    EXPECT_EQ(dao().FindAll()->Count(), 4);
}

TEST_F(ShiftTableTest, FindLatestLooksUpToToday)
{
    EXPECT_FALSE(dao().FindLatest("1001", 7));
    auto tomorrow = Shift("20240302", 1);
    Store(*tomorrow);
    EXPECT_FALSE(dao().FindLatest("1001", 7));

    auto today = Shift("20240301", 1);
    today->ShiftTableClosed = true;
    Store(*today);
    auto older = Shift("20240220", 1);
    Store(*older);
    auto latest = dao().FindLatest("1001", 7);
    ASSERT_TRUE(latest);
    EXPECT_EQ(latest->ShiftTableBizday, "20240301");
    EXPECT_TRUE(latest->ShiftTableClosed);
}

TEST_F(ShiftTableTest, ClosingLeavesHandOversAndLaterDays)
{
    auto yesterday = Shift("20240229", 1);
    auto yesterdayCarry = Shift("20240229", 2);
    yesterdayCarry->ShiftTableNeedCarry = true;
    auto today = Shift("20240301", 3);
    auto otherBranch = Shift("20240229", 1, 8);
    for (auto *s : {yesterday.get(), yesterdayCarry.get(), today.get(), otherBranch.get()})
        Store(*s);

    dao().CloseOpenBefore("1001", 7, "20240301");
    auto closed = dao().Read("1001", 7, yesterday->ShiftTableNum, "20240229");
    EXPECT_TRUE(closed->ShiftTableClosed);
    EXPECT_TRUE(closed->ShiftTableCarried);
    EXPECT_EQ(closed->ShiftTableEnd, clock->Now());
    EXPECT_FALSE(dao().IsOpen("1001", 7, yesterday->ShiftTableNum, "20240229"));
    EXPECT_TRUE(dao().IsOpen("1001", 7, yesterdayCarry->ShiftTableNum, "20240229"));
    EXPECT_TRUE(dao().IsOpen("1001", 7, today->ShiftTableNum, "20240301"));
    EXPECT_TRUE(dao().IsOpen("1001", 8, otherBranch->ShiftTableNum, "20240229"));

    EXPECT_EQ(dao().FindOpenByUser("1001", 7, 3)->Count(), 1);
    dao().CloseOpenByUser("1001", 7, 3);
    EXPECT_EQ(dao().FindOpenByUser("1001", 7, 3)->Count(), 0);
    EXPECT_EQ(dao().FindOpen("1001", 7)->Count(), 1); // the hand-over shift
    EXPECT_TRUE(dao().FindOpenByUserAndDay(1, At("2024-02-29")));
    EXPECT_FALSE(dao().FindOpenByUserAndDay(3, At("2024-03-01")));
}

TEST_F(ShiftTableTest, NeedCarryOnlyOnOpenShiftsOutsidePracticeMode)
{
    auto open = Shift("20240301", 1);
    auto closed = Shift("20240301", 2);
    closed->ShiftTableClosed = true;
    Store(*open);
    Store(*closed);

    dao().UpdateNeedCarry(" 1001 ", 7, open->ShiftTableNum, "20240301");
    EXPECT_TRUE(dao().Read("1001", 7, open->ShiftTableNum, "20240301")->ShiftTableNeedCarry);

    try {
        dao().UpdateNeedCarry("1001", 7, closed->ShiftTableNum, "20240301");
        FAIL() << "a closed shift was marked";
    } catch (const core::Exception &e) {
        EXPECT_EQ(e.Text(), localdb::kShiftClosedText);
    }
    EXPECT_THROW(dao().UpdateNeedCarry("1001", 7, 999, "20240301"), core::Exception);

    localdb::retail::TRetailState practice;
    practice.PracticeMode = true;
    SetState(practice);
    EXPECT_NO_THROW(dao().UpdateNeedCarry("1001", 7, closed->ShiftTableNum, "20240301"));
    EXPECT_FALSE(dao().Read("1001", 7, closed->ShiftTableNum, "20240301")->ShiftTableNeedCarry);
}

TEST_F(ShiftTableTest, UploadQueriesAndBranchChecks)
{
    EXPECT_EQ(dao().FindFirstUnsyncStart("1001", 7).Value(), 0.0);
    auto carried = Shift("20240225", 1);
    carried->ShiftTableNeedCarry = true;
    carried->ShiftTableStart = At("2024-02-25 07:45:00");
    auto tooOld = Shift("20231101", 1); // more than 90 days before today
    tooOld->ShiftTableNeedCarry = true;
    tooOld->ShiftTableSynchronized = false;
    tooOld->ShiftTableStart = At("2023-11-01 07:00:00");
    auto uploaded = Shift("20240226", 1);
    uploaded->ShiftTableNeedCarry = true;
    uploaded->ShiftTableSynchronized = true;
    for (auto *s : {carried.get(), tooOld.get(), uploaded.get()})
        Store(*s);

    auto pending = dao().FindNotSynchronized("1001", 7);
    ASSERT_EQ(pending->Count(), 1);
    EXPECT_EQ(pending->GetItems(0)->ShiftTableBizday, "20240225");
    EXPECT_EQ(dao().FindFirstUnsyncStart("1001", 7), At("2023-11-01 07:00:00"));

    dao().ClearSynchronized("1001", 7, uploaded->ShiftTableNum, "20240226");
    EXPECT_FALSE(
        dao().Read("1001", 7, uploaded->ShiftTableNum, "20240226")->ShiftTableSynchronized);

    EXPECT_EQ(dao().FindByBizdayScope("1001", 7, At("2024-02-25"), At("2024-02-26"))->Count(), 2);
    EXPECT_EQ(dao().CountByBranch("1001", 7), 3);
    EXPECT_EQ(dao().FindByBizday("1001", 7, "20240225")->Count(), 1);
    EXPECT_TRUE(dao().HasShifts("1001 ", 7));
    EXPECT_EQ(dao().HasShifts("1001", 9), dao().HasBranchShifts("1001", 9));
    EXPECT_TRUE(dao().HasTerminalShifts("1001", 7, "T-1"));
    EXPECT_FALSE(dao().HasTerminalShifts("1001", 7, "T-2"));
    EXPECT_FALSE(dao().HasOtherBranchShifts("1001", 7));
    EXPECT_TRUE(dao().HasOtherBranchShifts("1001", 8));
    EXPECT_TRUE(dao().HasOtherBranchShiftsSince("1001", 8, "20240226"));
    EXPECT_FALSE(dao().HasOtherBranchShiftsSince("1001", 8, "20240227"));
}

TEST_F(ShiftTableTest, FactoryAnswersOnlyForFirebird)
{
    EXPECT_TRUE(localdb::CoShiftTableFBDao::Create(Session(), "Firebird"));
    EXPECT_FALSE(localdb::CoShiftTableFBDao::Create(Session(), "firebird"));
    EXPECT_FALSE(localdb::CoShiftTableFBDao::Create(Session(), "MSSQL"));
}

} // namespace
} // namespace retailtest

#include "localdb/retail/LocalShiftOperations.h"
#include "model/ERemoteException.h"

namespace retailtest {
namespace {

class ShiftOpeningTest : public RetailTest
{
protected:
    std::unique_ptr<model::TShiftTable> Shift(const std::string &bizday, int userNum)
    {
        auto s = std::make_unique<model::TShiftTable>();
        s->BookCode = "1001";
        s->BranchNum = 7;
        s->ShiftTableBizday = bizday;
        s->ShiftTableBizDate = core::StrToDateTimeFmt("yyyymmdd", bizday);
        s->ShiftTableStart = At("2024-02-29 08:00:00");
        s->ShiftTableUserNum = userNum;
        s->ShiftTableUserCode = "U" + std::to_string(userNum);
        s->ShiftTableUserName = "收银员";
        s->ShiftTableTerminalId = "T-1";
        return s;
    }
};

TEST_F(ShiftOpeningTest, RefusesWhileAHandOverIsDue)
{
    localdb::TShiftTableFBDao dao(Session(), "Firebird");
    auto due = Shift("20240229", 1);
    due->ShiftTableNeedCarry = true;
    dao.Save(*due);

    localdb::TLocalShiftOperations shifts(pool.get());
    auto next = Shift("20240301", 1);
    try {
        shifts.NewShiftTable(*next);
        FAIL() << "a shift was opened over a due hand-over";
    } catch (const model::ERemoteException &e) {
        const std::string text = "[营业日=20240229][收银员=U1][接班时间=2024-02-29 "
                                 "08:00]还没有交班，登录此班次交班后才能登录到新的交班班次！";
        EXPECT_EQ(e.Text(), text);
        EXPECT_EQ(e.AddonMessage(), text);
    }
    EXPECT_EQ(dao.FindAll()->Count(), 1);
    EXPECT_NE(LogText().find("还没有交班"), std::string::npos);
}

TEST_F(ShiftOpeningTest, ClosesTheCashiersShiftsAndNumbersTheNewOne)
{
    localdb::TShiftTableFBDao dao(Session(), "Firebird");
    auto mineToday = Shift("20240301", 1);
    auto otherToday = Shift("20240301", 2);
    auto otherYesterday = Shift("20240229", 3);
    for (auto *s : {mineToday.get(), otherToday.get(), otherYesterday.get()})
        dao.Save(*s);

    localdb::TLocalShiftOperations shifts(pool.get());
    auto next = Shift("20240301", 1);
    auto stored = shifts.NewShiftTable(*next);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->ShiftTableNum, 3); // after 1 and 2 of the day
    EXPECT_EQ(next->ShiftTableNum, 3);
    EXPECT_EQ(stored->ShiftTableStart, clock->Now());
    EXPECT_FALSE(dao.IsOpen("1001", 7, mineToday->ShiftTableNum, "20240301"));
    EXPECT_TRUE(dao.IsOpen("1001", 7, otherToday->ShiftTableNum, "20240301"));
    EXPECT_FALSE(dao.IsOpen("1001", 7, otherYesterday->ShiftTableNum, "20240229"));
    EXPECT_TRUE(dao.IsOpen("1001", 7, 3, "20240301"));

    auto active = shifts.GetActiveShiftTable("1001", 7);
    ASSERT_TRUE(active);
    EXPECT_EQ(active->ShiftTableBizday, "20240301");
    EXPECT_EQ(shifts.GetShiftTable(1, At("2024-03-01"))->ShiftTableNum, 3);
    EXPECT_EQ(shifts.FindShiftTableByBranchAndDate("1001", 7, At("2024-02-29"), At("2024-03-01"))
                  ->Count(),
              1);

    shifts.UpdateNeedCarry(*stored);
    EXPECT_TRUE(dao.Read("1001", 7, 3, "20240301")->ShiftTableNeedCarry);
    EXPECT_THROW(shifts.UpdateNeedCarry(*mineToday), core::Exception);
}

// The manager's shift of yesterday, left open without a sale, is closed when a cashier opens
// today's; the upload of closed shifts takes it as any closed shift, once it holds the close.
TEST_F(ShiftOpeningTest, AnEmptyShiftOfAnEarlierDayClosedByTheNextLoginGoesToTheUpload)
{
    localdb::TShiftTableFBDao dao(Session(), "Firebird");
    auto manager = Shift("20240229", 9);
    dao.Save(*manager);
    auto mineEarlier = Shift("20240301", 1);
    dao.Save(*mineEarlier);

    localdb::TLocalShiftOperations shifts(pool.get());
    auto next = Shift("20240301", 1);
    ASSERT_TRUE(shifts.NewShiftTable(*next));

    const auto pending = dao.FindNotSynchronized("1001", 7);
    std::vector<std::pair<std::string, int>> closed;
    for (int i = 0; pending && i < pending->Count(); ++i)
        if (pending->GetItems(i)->ShiftTableClosed)
            closed.emplace_back(pending->GetItems(i)->ShiftTableBizday, pending->GetItems(i)->ShiftTableUserNum);
    EXPECT_EQ(closed, (std::vector<std::pair<std::string, int>>{{"20240301", 1}, {"20240229", 9}}))
        << "the closed shifts the upload takes: the cashier's earlier one and the manager's";
    const auto managers = dao.Read("1001", 7, manager->ShiftTableNum, "20240229");
    EXPECT_TRUE(managers->ShiftTableClosed);
    EXPECT_TRUE(managers->ShiftTableCarried);
    EXPECT_FALSE(managers->ShiftTableSynchronized);
}

} // namespace
} // namespace retailtest
