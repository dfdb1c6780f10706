/*
 * Checks the till's local login service against users, branches and shifts stored in the embedded
 * database. Login looks at the branch first, then the user, then the password, and reports a
 * refusal through a null user and a message, not an exception. The shift test carries one record
 * from opening through lookup to the carry mark that blocks the next opening. The last test covers
 * calls that the local service refuses by throwing.
 */
#include "RetailTest.h"
#include "core/Codec.h"
#include "core/Exception.h"
#include "localdb/basedata/AppUserFBDao.h"
#include "localdb/retail/LocalLoginService.h"
#include "localdb/retail/ShiftTableFBDao.h"
#include "model/ERemoteException.h"
#include "model/settings.h"
#include "model/state.h"

#include <gtest/gtest.h>

namespace retailtest {
namespace {

// The same key enciphers the password of c2 and is stored in that user's row, so Login can repeat
// the encipherment on what the cashier types.
constexpr char kKey[] = "0123456789abcdef0123456789abcdef";

class LoginServiceTest : public RetailTest
{
protected:
    void SetUp() override
    {
        RetailTest::SetUp();
        // Branch 9 exists but is switched off, which lets the tests tell a disabled branch from
        // one that has no row, such as 50.
        Exec("INSERT INTO branch (system_book_code, branch_num, branch_code, branch_name, "
             "branch_actived, branch_rdc) VALUES ('1001', 9, 'B9', '停用分店', 0, 0)");
        localdb::TAppUserFBDao users(Session(), "Firebird");
        // a cashier of branch 7 whose password is stored as given (no key)
        users.Save(*User(1, "c1", 7, "Abc", "", 1));
        // a cashier of the tenant's own level, password enciphered under its key
        users.Save(*User(2, "c2", 99, core::EncryptWithHexKey("Pw9", kKey), kKey, 1));
        // a cashier no longer in service
        users.Save(*User(3, "c3", 7, "Abc", "", 2));
    }

    // State code 1 gives a user in service; any other code gets the name 停用. The key may be empty,
    // and the password is then compared as it stands.
    static std::unique_ptr<model::TAppUser> User(int num,
                                                 const std::string &code,
                                                 int branch,
                                                 const std::string &password,
                                                 const std::string &key,
                                                 int stateCode)
    {
        auto u = std::make_unique<model::TAppUser>();
        u->AppUserNum = num;
        u->AppUserCode = code;
        u->AppUserName = "收银员" + std::to_string(num);
        u->BookCode = "1001";
        u->BranchNum = branch;
        u->AppUserPassword = password;
        u->AppUserPwKey = key;
        auto state = std::make_unique<model::TState>();
        state->Code = stateCode;
        state->Name = stateCode == 1 ? "正常" : "停用";
        u->SetAppUserState(std::move(state));
        return u;
    }
};

TEST_F(LoginServiceTest, LoginAcceptsOrRefusesWithTheCashiersMessage)
{
    // One login attempt and its expected result. The text members are bare pointers, so whatever
    // they point at has to live as long as the table.
    struct Case
    {
        int branch;
        const char *code;
        const char *password;
        int userNum; // 0: refused
        const char *message;
    };
    // the stored cipher typed as the password: it must outlive the table that points at it
    const std::string cipher = core::EncryptWithHexKey("Pw9", kKey);
    // The rows for c1 show that a user is bound to the stored branch: the right password works at
    // 7, while at 8 the user counts as not existing. An empty password is refused like a wrong
    // one.
    const Case cases[] = {
        {7, "c1", "Abc", 1, ""},
        {7, "c1", "abc", 0, "用户[1001][c1]登录失败，密码错误！注意用户密码大小写敏感 "},
        {7, "c1", "", 0, "用户[1001][c1]登录失败，密码错误！注意用户密码大小写敏感 "},
        // users of branch 99 log in everywhere; the key's cipher of the password is compared
        {7, "c2", "Pw9", 2, ""},
        {99, "c2", "Pw9", 2, ""},
        {7,
         "c2",
         cipher.c_str(),
         0,
         "用户[1001][c2]登录失败，密码错误！注意用户密码大小写敏感 "},
        {7, "nobody", "Abc", 0, "用户[1001][nobody]登录失败，用户编码为[nobody]的用户不存在！ "},
        {8, "c1", "Abc", 0, "用户[1001][c1]登录失败，用户编码为[c1]的用户不存在！ "},
        // a user out of service is not found
        {7, "c3", "Abc", 0, "用户[1001][c3]登录失败，用户编码为[c3]的用户不存在！ "},
        // a disabled branch refuses everybody before any user is looked at
        {9, "c2", "Pw9", 0, "帐套[1001]分店[9]已停用！ "},
        {50, "c2", "Pw9", 0, "帐套[1001]分店[50]不存在！ "},
    };
    localdb::TLocalLoginService service(pool.get());
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.code) + " at " + std::to_string(c.branch));
        // A marker value, so that a successful login can be shown to leave the caller's message
        // untouched.
        std::string message = "before";
        auto user = service.Login("1001", c.branch, c.code, c.password, "T-1", "1.0", message);
        if (c.userNum == 0) {
            EXPECT_FALSE(user);
            // The whole text is compared, including the blank at its end.
            EXPECT_EQ(message, c.message);
        } else {
            ASSERT_TRUE(user);
            EXPECT_EQ(user->AppUserNum, c.userNum);
            // The returned user carries the branch of the login, not the stored one: c2 is saved
            // with branch 99 but comes back with 7 after logging in at 7.
            EXPECT_EQ(user->BranchNum, c.branch);
            EXPECT_EQ(message, "before");
        }
    }
    // The log holds the lines of the whole table by now, so these checks look for single entries,
    // not for their order.
    const std::string log = LogText();
    EXPECT_NE(log.find("帐套[1001]分店[7]终端[T-1]版本[1.0]用户[c1]开始登录"), std::string::npos);
    EXPECT_NE(log.find("帐套[1001]分店[7]终端[T-1]版本[1.0]用户[c2]登录成功！"), std::string::npos);
    EXPECT_NE(log.find("帐套[1001]分店[7]终端[T-1]版本[1.0]用户[c1]登录失败，密码错误！"),
              std::string::npos);
    EXPECT_NE(log.find("用户[nobody]登录失败，用户编码为[nobody]的用户不存在！"),
              std::string::npos);
    // The password of c2 was typed in several cases above, whether accepted or refused, and must
    // not show up in the log.
    EXPECT_EQ(log.find("Pw9"), std::string::npos);
}

TEST_F(LoginServiceTest, ShiftCallsOpenAndFindTheCashiersShift)
{
    localdb::TLocalLoginService service(pool.get());
    model::TShiftTable given;
    given.BookCode = "1001";
    given.BranchNum = 7;
    given.ShiftTableBizday = "20240301";
    given.ShiftTableBizDate = At("2024-03-01");
    given.ShiftTableUserNum = 1;
    given.ShiftTableUserCode = "c1";
    given.ShiftTableTerminalId = "T-1";

    // The given record has no shift number; the service assigns 1 to the first shift and takes the
    // start time from the test clock.
    auto opened = service.NewShiftTable(&given);
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->ShiftTableNum, 1);
    EXPECT_EQ(opened->ShiftTableStart, clock->Now());
    EXPECT_EQ(given.ShiftTableNum, 0); // the caller's record is left as it was
    EXPECT_THROW(service.NewShiftTable(nullptr), core::Exception);

    ASSERT_TRUE(service.GetShiftTable(1, At("2024-03-01")));
    EXPECT_EQ(service.GetShiftTable(1, At("2024-03-01"))->ShiftTableNum, 1);
    EXPECT_EQ(service.GetActiveShiftTable("1001", 7)->ShiftTableNum, 1);
    // The range runs from 1 to 3 March, so a shift dated on its first day is included.
    EXPECT_EQ(service.FindShiftTableByBranchAndDate("1001", 7, At("2024-03-01"), At("2024-03-03"))
                  ->Count(),
              1);

    // The opened record is passed, not the given one, because it holds the assigned number 1. The
    // row is then read back by tenant, branch, number and business day.
    service.UpdateNeedCarry(opened.get());
    EXPECT_TRUE(localdb::TShiftTableFBDao(Session(), "Firebird")
                    .Read("1001", 7, 1, "20240301")
                    ->ShiftTableNeedCarry);
    // the marked shift has to be handed over before the cashier opens another
    EXPECT_THROW(service.NewShiftTable(&given), model::ERemoteException);
}

TEST_F(LoginServiceTest, OperationsWithoutLocalMeaningAreRefused)
{
    localdb::TLocalLoginService service(pool.get());
    // Logout is the exception among these calls: it must return without throwing.
    service.Logout();
    try {
        service.GetServerTime();
        // Reached when nothing was thrown; without it the test would pass even though the text
        // below was never compared.
        FAIL() << "GetServerTime answered locally";
    } catch (const core::Exception &e) {
        EXPECT_EQ(e.Text(), "TLocalLoginService接口尚未实现！");
    }
    std::string message;
    EXPECT_THROW(service.LoginBranch("1001", 7, "T-1", "1.0", message), core::Exception);
    EXPECT_THROW(service.FindOnLineUsers("1001"), core::Exception);
}

} // namespace
} // namespace retailtest
