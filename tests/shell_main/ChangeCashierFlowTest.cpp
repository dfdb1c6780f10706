// The change of cashier from the main window on the real database: the reconciliation tile
// closes the shift, the re-login opens the cashier's second shift of the day and the window
// stays; an open shift of today leaves only the way out.
#include "MainFixture.h"

#include "localdb/basedata/AppUserFBDao.h"
#include "localdb/basedata/BaseDataCommon.h"
#include "localdb/retail/ShiftTableFBDao.h"
#include "model/state.h"
#include "shell/users/ChangeLoginModel.h"

namespace shell::maintest {
namespace {

// Stores cashier 6 and lets a test set the two steps the reconciliation tile runs through: the
// shift close and the re-login. Both are registered as feature entries, so they have to be in
// place before the tile is pressed.
class ChangeCashierFlowTest : public MainTest
{
protected:
    void SetUp() override
    {
        // Has to run first: the saves below use the session of the base fixture.
        MainTest::SetUp();
        model::TAppUser u;
        u.AppUserNum = 6;
        u.AppUserCode = "c6";
        u.AppUserName = "张三";
        u.BookCode = "1001";
        u.BranchNum = 7;
        u.AppUserPassword = "Abc";
        u.SystemRoleNum = 1;
        auto userState = std::make_unique<model::TState>();
        userState->Code = 1;
        userState->Name = "正常";
        u.SetAppUserState(std::move(userState));
        localdb::TAppUserFBDao(Session(), "Firebird").Save(u);
        localdb::FinishAutoStatement(Session(), true);
        SetUser("张三");
    }

    // Stores shift 1 of 2024-03-05 for cashier 6. Book, branch and terminal T-1 repeat the values
    // RegisterRelogin logs in with, so the login meets this shift as its own.
    void OpenShift(bool closed)
    {
        model::TShiftTable s;
        s.BookCode = "1001";
        s.BranchNum = 7;
        s.ShiftTableNum = 1;
        s.ShiftTableBizday = "20240305";
        s.ShiftTableBizDate = core::StrToDateTime("2024-03-05 08:00:00");
        s.ShiftTableStart = s.ShiftTableBizDate;
        s.ShiftTableUserNum = 6;
        s.ShiftTableUserCode = "c6";
        s.ShiftTableTerminalId = "T-1";
        s.ShiftTableClosed = closed;
        localdb::TShiftTableFBDao(Session(), "Firebird").Save(s);
        localdb::FinishAutoStatement(Session(), true);
    }

    //! The re-login as the cashier answers it: the password typed and OK.
    void RegisterRelogin(const std::string &password, bool cancelAfterRefusal)
    {
        // The entry runs after this method has returned, so the password and the flag are captured
        // by value. It answers 1 for an accepted login and 0 otherwise.
        RegisterFeatureEntry(feature::kChangeCashier, [this, password, cancelAfterRefusal](const FeatureCall &) {
            TLoginEnvironment env;
            env.BookCode = "1001";
            env.BranchNum = 7;
            env.MachineId = "T-1";
            env.ClientVersion = "1.0";
            // The fixture's clock is shared with the login, so a time set by the test is the time
            // of the new shift.
            env.Clock = clock;
            env.Context = context.get();
            env.Prompt = &prompt;
            // Read when the entry runs, not when it is registered, so it is the cashier active at
            // that moment.
            const model::TAppUser *active = context->ActiveAppUser();
            // The callback stands in for the person at the dialog. After a refused Ok it cancels
            // if told to, which leaves the login without success.
            return ShowChangeLoginDialog(std::move(env), active, [&](TChangeLoginModel &m) {
                       m.Show();
                       m.PasswordText = password;
                       m.Ok();
                       if (m.Result != LoginResult::Ok && cancelAfterRefusal)
                           m.Cancel();
                       return m.Result == LoginResult::Ok;
                   })
                       ? 1
                       : 0;
        });
    }

    TMainWindowEnv AllowedEnv()
    {
        TMainWindowEnv env = Env();
        // Grants every right, so the tile is not stopped by a privilege check before it reaches
        // the two entries.
        env.HasPrivilege = [](const std::string &, const std::string &) { return true; };
        return env;
    }
};

TEST_F(ChangeCashierFlowTest, TheSameCashierGetsASecondShiftAndTheWindowStaysOpen)
{
    OpenShift(false);
    // the shift close marks today's shift closed
    RegisterFeatureEntry(feature::kShiftClose, [this](const FeatureCall &) {
        // No WHERE clause is needed: the table holds just the shift opened above.
        Exec("UPDATE shift_table SET shift_table_closed = 1");
        return 1;
    });
    RegisterRelogin("Abc", false);
    // Later than the 08:00 of the first shift, so the 13:45 checked below proves that the active
    // shift is the new one.
    clock->Set(core::StrToDateTime("2024-03-05 13:45:00"));
    prompt.ExpectMessage("创建新班次成功，可以继续收银！");
    Model(AllowedEnv()).ReconciliationTile();
    EXPECT_TRUE(prompt.AllAnswered());
    EXPECT_TRUE(process.exits.empty());
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM shift_table WHERE shift_table_user_num = 6 "
                     "AND shift_table_bizday = '20240305'"),
              2);
    // Guards the dereferences that follow.
    ASSERT_TRUE(context->ActiveShiftTable());
    EXPECT_EQ(core::FormatDateTime("hh:nn", context->ActiveShiftTable()->ShiftTableBizDate), "13:45");
    EXPECT_FALSE(context->ActiveShiftTable()->ShiftTableClosed);
    ASSERT_TRUE(context->GetCached("ActiveShiftTable"));
    // One row, although the database now holds two shifts: the cached table carries the active
    // shift alone.
    EXPECT_EQ(context->GetCached("ActiveShiftTable")->GetCount(), 1);
}

// The counterpart of the test above: the close entry reports success but changes no row, so the
// login finds the day's shift still open and refuses. The cancel that follows ends the program
// once, with code 0.
TEST_F(ChangeCashierFlowTest, AnOpenShiftOfTodayLeavesOnlyTheWayOut)
{
    OpenShift(false);
    Entry(feature::kShiftClose, 1); // closes nothing: the shift stays open
    RegisterRelogin("Abc", true);
    prompt.ExpectMessage("[营业日=20240305]已存在，请退出程序！");
    Model(AllowedEnv()).ReconciliationTile();
    EXPECT_TRUE(prompt.AllAnswered());
    EXPECT_EQ(process.exits, std::vector<int>{0});
}

} // namespace
} // namespace shell::maintest
