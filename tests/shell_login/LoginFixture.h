// The login tests' till: tenant 1001, branch 7 on a real embedded database with its users,
// machine and shifts seeded per case, a clock that stands still, a scripted prompt, and the
// server and shift-close hooks recorded.
#pragma once

#include "shell/LoginModel.h"

#include "RetailTest.h"
#include "config/TenantLists.h"
#include "core/Codec.h"
#include "localdb/basedata/AppUserFBDao.h"
#include "localdb/basedata/BaseDataCommon.h"
#include "localdb/factory/LocalServiceRegistry.h"
#include "localdb/orders/LocalPosOrderService.h"
#include "localdb/retail/BookResourceFBDao.h"
#include "localdb/retail/PosMachineFBDao.h"
#include "localdb/retail/ShiftTableFBDao.h"
#include "model/organisation.h"
#include "model/sales.h"
#include "model/settings.h"
#include "shell/AppContext.h"
#include "shell/wiring/ShellWiring.h"
#include "support/ScriptedPrompt.h"

#include <gtest/gtest.h>

#include <optional>

#include <functional>
#include <stdexcept>

namespace shell::logintest {

using testsupport::PromptKind;

// Serves as the environment's program folder, as the path of the seeded machine and as the
// recorded install path, so the three agree until a test changes one of them.
inline constexpr const char *kProgramDir = "/opt/till/";
// Shared with the tests that compare encrypted passwords, since the stored form depends on the
// key.
inline constexpr const char *kKey = "0123456789abcdef0123456789abcdef";
inline constexpr const char *kNewDayQuestion = "选择了新的营业日之后，原来的营业日的数据将不允许操作！";

// Takes note of the calls but does not touch the database, so a shift handed to it still counts as
// open in shift_table.
struct RecordingCloser final : IShiftCloser
{
    void AutoCloseShift(const model::TShiftTable &shift) override
    {
        // Day and cashier joined by a slash, such as \"20240305/c1\".
        closed.push_back(shift.ShiftTableBizday + "/" + shift.ShiftTableUserCode);
    }
    // Stores the number closed so far, which shows the order: an upload after two closings adds 2,
    // one that came too early adds 0.
    void UploadClosedShifts() override { uploaded.push_back(closed.size()); }
    std::vector<std::string> closed;
    //! How many shifts were closed at each upload.
    std::vector<std::size_t> uploaded;
};

// Builds a complete till for a login: SetUp registers the local services and seeds users and a
// machine, the Add methods put further rows in, and Environment wires the login model to the
// fixture's own fields. Those fields play the server, the settings and the hooks: a test sets them
// to choose an answer and reads the counters and lists afterwards. Shown and Attempt then drive
// the model as the window would. The environment keeps pointers into the fixture, so a model must
// not be used after TearDown.
class LoginModelTest : public retailtest::RetailTest
{
protected:
    void SetUp() override
    {
        RetailTest::SetUp();
        // Set before any seeding, so that \"today\" is 5 March 2024 for all that reads this clock.
        clock->Set(core::StrToDateTime("2024-03-05 09:30:00"));
        // Both registrations and the branch number are process-wide, so TearDown has to undo them
        // or the next test starts on this one's state.
        localdb::RegisterLocalDbServices();
        localdb::RegisterLocalOrderServices();
        localdb::SetTillBranchNum(7);
        context = std::make_unique<TAppContext>(
            config::AppPaths(dir.Path(), dir.Path() / "FrontTill"), clock);
        Exec("UPDATE branch SET branch_name = '七号店' WHERE branch_num = 7");
        Exec("INSERT INTO system_role (system_role_num, system_book_code, system_role_name, "
             "system_role_category, system_role_del_tag) VALUES (1, '1001', '收银', '前台', 0)");
        // The users differ in one respect each where it matters: c2 carries a property that sets
        // FrontTILLUser to 0, c3 has cashier value 2, c4 has no role, and hq belongs to branch 99
        // with an encrypted password. c1, c6 and other are ordinary cashiers of branch 7. Tests
        // name these users by number and code, so changing a row changes what they prove.
        AddUser(1, "c1", 7, "Abc", "", "", 0, 1);
        AddUser(2, "c2", 7, "Abc", "", "<root><AppUserProperty FrontTILLUser=\"0\"/></root>", 0, 1);
        AddUser(3, "c3", 7, "Abc", "", "", 2, 1);
        AddUser(4, "c4", 7, "Abc", "", "", 0, 0);
        AddUser(5, "hq", 99, core::EncryptWithHexKey("Pw9", kKey), kKey, "", 0, 1);
        AddUser(6, "c6", 7, "Abc", "", "", 0, 1);
        AddUser(9, "other", 7, "Abc", "", "", 0, 1);
        AddMachine(1, "T-1", true, kProgramDir);
        // A default object and not null; a test changes its fields or swaps it, and the
        // environment hands out whichever is current.
        saleParam = std::make_shared<model::TPosSaleParam>();
        // Both tenant lists start empty; a test that needs tenant 1001 in one has to put it there.
        tenants.Set(kLoginScopeCheckTenants, {});
        tenants.Set(kLoginBalanceCheckTenants, {});
    }

    void TearDown() override
    {
        // Goes first, while the services and the database it was set up with are still there; the
        // rest follows in the reverse order of SetUp.
        context.reset();
        localdb::SetTillBranchNum(0);
        localdb::UnregisterLocalOrderServices();
        localdb::UnregisterLocalDbServices();
        RetailTest::TearDown();
    }

    // Stores the password exactly as given, so with a key the caller must pass the encrypted form
    // already.
    void AddUser(int num,
                 const std::string &code,
                 int branch,
                 const std::string &password,
                 const std::string &key,
                 const std::string &property,
                 int cashier,
                 int role)
    {
        model::TAppUser u;
        u.AppUserNum = num;
        u.AppUserCode = code;
        u.AppUserName = "收银员" + std::to_string(num);
        u.BookCode = "1001";
        u.BranchNum = branch;
        u.AppUserPassword = password;
        u.AppUserPwKey = key;
        u.AppUserProperty = property;
        u.AppUserCashier = cashier;
        u.SystemRoleNum = role;
        auto userState = std::make_unique<model::TState>();
        userState->Code = 1;
        userState->Name = "正常";
        // Hands the state over to the user, so `userState` is empty from here on.
        u.SetAppUserState(std::move(userState));
        localdb::TAppUserFBDao(Session(), "Firebird").Save(u);
        localdb::FinishAutoStatement(Session(), true);
    }

    // The number also becomes the sequence and part of the name; tenant, branch and storehouse are
    // the same for each machine.
    void AddMachine(int num, const std::string &terminal, bool enabled, const std::string &path)
    {
        model::TPosMachine m;
        m.SystemBookCode = "1001";
        m.BranchNum = 7;
        m.PosMachineNum = num;
        m.PosMachineName = "收银机" + std::to_string(num);
        m.PosMachineTerminalId = terminal;
        m.PosMachineSequence = num;
        m.PosMachineEnabled = enabled;
        m.PosMachinePath = path;
        m.StorehouseNum = 3;
        localdb::TPosMachineFBDao(Session(), "Firebird").Save(m);
        localdb::FinishAutoStatement(Session(), true);
    }

    void AddShift(const std::string &bizday,
                                int userNum,
                                bool closed,
                                bool needCarry = false,
                                int branch = 7,
                                const std::string &start = {})
    {
        model::TShiftTable s;
        s.BookCode = "1001";
        s.BranchNum = branch;
        // Counts up from 1 within a test, so rows get distinct numbers in the order they are
        // added.
        s.ShiftTableNum = ++m_shiftNum;
        s.ShiftTableBizday = bizday;
        s.ShiftTableBizDate = core::StrToDateTimeFmt("yyyymmdd", bizday);
        // Without a start the shift begins 0.3 of a day after midnight, so \"20240305\" starts at
        // 07:12 on that day, before the standing clock's 09:30.
        s.ShiftTableStart = start.empty() ? s.ShiftTableBizDate + 0.3 : core::StrToDateTime(start);
        s.ShiftTableUserNum = userNum;
        // Follows the codes of the branch's seeded cashiers: 3 gives \"c3\", while 9 is the one
        // called \"other\".
        s.ShiftTableUserCode = userNum == 9 ? "other" : "c" + std::to_string(userNum);
        s.ShiftTableUserName = "收银员";
        s.ShiftTableTerminalId = "T-1";
        s.ShiftTableClosed = closed;
        s.ShiftTableNeedCarry = needCarry;
        localdb::TShiftTableFBDao(Session(), "Firebird").Save(s);
        localdb::FinishAutoStatement(Session(), true);
    }

    // `extra` is appended to the condition as it stands, so it has to begin with a space and AND,
    // as in \" AND shift_table_closed = 1\".
    long long ShiftCount(int user, const std::string &bizday, const std::string &extra = {})
    {
        return Scalar("SELECT COUNT(*) FROM shift_table WHERE shift_table_user_num = "
                      + std::to_string(user) + " AND shift_table_bizday = '" + bizday + "'"
                      + extra);
    }

    // Most hooks read the fixture's fields when they are called, so a test can change an answer
    // after the model is built. `registers` and `settleOpenDebits` are the exception: whether
    // their hooks exist is decided here, so they must be set beforehand.
    TLoginEnvironment Environment()
    {
        TLoginEnvironment env;
        env.BookCode = "1001";
        env.BranchNum = 7;
        env.ProgramDir = kProgramDir;
        env.MachineId = "T-1";
        env.ClientVersion = "1.0";
        env.Clock = clock;
        env.Context = context.get();
        env.Tenants = &tenants;
        env.Prompt = &prompt;
        env.ShiftCloser = &closer;
        env.RecordedInstallPath = [this] { return recordedPath; };
        env.SetRecordedInstallPath = [this](const std::string &p) { recordedPath = p; };
        env.PosMachineNumber = [] { return 1; };
        env.SetMachineSequence = [this](int s) { sequence = s; };
        env.LookUpTerminal = [this] { return unknownTill; };
        if (registers)
            env.RegisterPosMachine = [this] {
                ++registrations;
                // A registration answered with true makes the till known, so the next look-up
                // finds it; one answered with false leaves it unknown.
                unknownTill = unknownTill && !*registers;
                return *registers;
            };
        env.SaleParam = [this] { return saleParam; };
        env.PosNeedStockCarry = [this] { return needStockCarry; };
        env.PluMode = [this] { return pluMode; };
        env.ShortcutsEnabled = [] { return true; };
        env.Hotline = "400-1";
        env.DefaultHotline = "400-1";
        env.FindLoginBranchBalance = [this]() -> std::unique_ptr<TLoginBranchBalance> {
            // Counted before the failure is thrown, so failed attempts are included.
            ++balanceCalls;
            if (balanceFails)
                throw std::runtime_error("connection refused");
            // Hands out a copy, so the caller may keep or change it; with no balance set the
            // answer is null.
            return balance ? std::make_unique<TLoginBranchBalance>(*balance) : nullptr;
        };
        env.GetLastStockCarryDay = [this] { return lastCarryDay; };
        env.RemoteUserCenterLogin = [this](const std::string &code, const std::string &password)
            -> std::unique_ptr<model::TAppUser> {
            // Noted before the outcome, as \"c1|Abc\", so a test sees what was asked even when the
            // centre fails. Without a failure the answer is null, so no user ever comes from here.
            centreCalls.push_back(code + "|" + password);
            if (centreFails)
                throw std::runtime_error("user centre offline");
            return nullptr;
        };
        env.UpdatePosMachineRemote = [this](const model::TPosMachine &m) {
            remotePaths.push_back(m.PosMachinePath);
        };
        env.IssuePosMachineSequence = [this](const model::TPosMachine &) { return issued; };
        if (settleOpenDebits)
            env.SettleOpenCardDebits = settleOpenDebits;
        return env;
    }

    //! The login's read-back of the card debits left open; null: none.
    std::function<std::vector<std::string>()> settleOpenDebits;

    // Anything Show depends on, such as shifts, machines and flags, has to be in place before this
    // call, because the model is built and shown in one step.
    std::unique_ptr<TLoginModel> Shown()
    {
        auto model = std::make_unique<TLoginModel>(Environment());
        model->Show();
        return model;
    }

    //! A login attempt as the cashier types it.
    void Attempt(TLoginModel &model, const std::string &user, const std::string &password)
    {
        // Overwrites both fields, so attempts on one model do not pick up text from the one
        // before.
        model.UserText = user;
        model.PasswordText = password;
        model.Login();
    }

    std::unique_ptr<TAppContext> context;
    config::TTenantLists tenants;
    testsupport::ScriptedPrompt prompt;
    RecordingCloser closer;
    std::shared_ptr<model::TPosSaleParam> saleParam;
    // Equal to the program folder at the start; the environment's setter writes here, so a test
    // can read back what the login recorded.
    std::string recordedPath = kProgramDir;
    int sequence = 0;
    int issued = 0;
    bool unknownTill = false;
    //! The registration's answer for an unknown till (registered, and found afterwards); none:
    //! no registration offered.
    std::optional<bool> registers;
    int registrations = 0;
    bool needStockCarry = false;
    bool pluMode = false;
    // Empty means the look-up succeeds and finds nothing, which differs from `balanceFails`, where
    // it throws.
    std::optional<TLoginBranchBalance> balance;
    bool balanceFails = false;
    int balanceCalls = 0;
    std::string lastCarryDay;
    std::vector<std::string> centreCalls;
    bool centreFails = false;
    std::vector<std::string> remotePaths;
    //! The number the next seeded shift takes, less one.
    int m_shiftNum = 0;
};

} // namespace shell::logintest
