// The re-login after a shift close on the login tests' till: the same user checks as the
// login, today's shift only, the shift carrying the login time, the save failures and the
// logged-in context left behind.
#include "LoginFixture.h"

#include "UiTestApp.h"
#include "shell/users/ChangeLoginModel.h"
#include "shell/users/views/UserDialogs.h"

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>

namespace shell::logintest {
namespace {

class ChangeLoginTest : public LoginModelTest
{
protected:
    std::unique_ptr<model::TAppUser> UserOf(const std::string &code)
    {
        auto u = std::make_unique<model::TAppUser>();
        u->AppUserCode = code;
        return u;
    }

    //! The dialog shown for `code` with `password` typed and OK pressed.
    bool Relogin(const std::string &code, const std::string &password, TLoginEnvironment env)
    {
        auto user = UserOf(code);
        return ShowChangeLoginDialog(std::move(env), user.get(), [&](TChangeLoginModel &m) {
            m.Show();
            m.PasswordText = password;
            m.Ok();
            return m.Result == LoginResult::Ok;
        });
    }
};

TEST_F(ChangeLoginTest, TheCashierWhoClosedTheShiftGetsASecondShiftWithTheLoginTime)
{
    AddShift("20240305", 1, true);
    clock->Set(core::StrToDateTime("2024-03-05 14:25:10"));
    auto opened = UserOf("c1");
    TChangeLoginModel model(Environment(), opened.get());
    model.Show();
    EXPECT_EQ(model.Caption, "重新登陆");
    EXPECT_EQ(model.UserText, "c1");
    EXPECT_EQ(model.TakeFocusRequests(), std::vector<LoginFocus>{LoginFocus::Password});
    model.PasswordText = "Abc";
    model.Ok();
    ASSERT_EQ(model.Result, LoginResult::Ok);

    EXPECT_EQ(ShiftCount(1, "20240305"), 2);
    EXPECT_EQ(ShiftCount(1, "20240305", " AND shift_table_closed = 0"), 1);
    ASSERT_TRUE(context->ActiveShiftTable());
    const model::TShiftTable &shift = *context->ActiveShiftTable();
    EXPECT_EQ(shift.ShiftTableBizday, "20240305");
    EXPECT_EQ(core::FormatDateTime("yyyy-mm-dd hh:nn:ss", shift.ShiftTableBizDate),
              "2024-03-05 14:25:10");
    EXPECT_EQ(shift.ShiftTableTerminalId, "T-1");
    EXPECT_GT(shift.ShiftTableNum, 1);
    ASSERT_TRUE(context->ActiveAppUser());
    EXPECT_EQ(context->ActiveAppUser()->AppUserNum, 1);
    for (const char *name : {"ActiveAppUser", "ActiveShiftTable"}) {
        SCOPED_TRACE(name);
        auto entry = context->GetCached(name);
        ASSERT_TRUE(entry);
        EXPECT_EQ(entry->GetCount(), 1);
        EXPECT_EQ(entry->GetHitLimit(), -1);
    }
    EXPECT_NE(context->PrivilegeResources(), nullptr);
    EXPECT_TRUE(prompt.AllAnswered());

    prompt.Expect(PromptKind::Message, "创建新班次成功，可以继续收银！");
    clock->Set(core::StrToDateTime("2024-03-05 15:00:00"));
    Exec("UPDATE shift_table SET shift_table_closed = 1");
    EXPECT_TRUE(Relogin("c1", "Abc", Environment()));
    EXPECT_TRUE(prompt.AllAnswered());
    EXPECT_EQ(ShiftCount(1, "20240305"), 3);
}

// The dialog's keypad logs in with its own key ("Login") as with 登录(F2): the second shift
// opened and the dialog closed with OK.
TEST_F(ChangeLoginTest, TheKeypadsLoginKeyLogsInAsTheLoginButtonDoes)
{
    uitest::EnsureApp();
    AddShift("20240305", 1, true);
    for (const char *key : {"imgLogin", "btnLogin"}) {
        SCOPED_TRACE(key);
        // the shift before closed: the cashier logs in again
        Exec("UPDATE shift_table SET shift_table_closed = 1");
        clock->Set(core::StrToDateTime("2024-03-05 14:25:10"));
        const int before = ShiftCount(1, "20240305");
        auto opened = UserOf("c1");
        TChangeLoginModel model(Environment(), opened.get());
        const std::unique_ptr<QDialog> view = NewChangeLoginView(model, prompt);
        view->show();
        view->findChild<QLineEdit *>("edtPwd")->setText("Abc");
        auto *button = view->findChild<QPushButton *>(key);
        ASSERT_NE(button, nullptr);
        button->click();
        EXPECT_EQ(view->result(), QDialog::Accepted);
        EXPECT_EQ(ShiftCount(1, "20240305"), before + 1);
    }
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(ChangeLoginTest, RefusalsKeepTheDialogOpenAndStoreNoShift)
{
    AddShift("20240305", 6, false);
    struct Case
    {
        const char *user;
        const char *password;
        std::string text;
        bool passwordCleared;
    };
    const Case cases[] = {
        {"c1", "abc", "用户登录失败：用户[1001][c1]登录失败，密码错误！注意用户密码大小写敏感 ", true},
        {"c2", "Abc", "用户[c2]不允许登录前台收银！", true},
        {"c3", "Abc", "收银员[c3]不允许登录前台收银！", true},
        // an open shift of this user today: the only way on is to leave the program
        {"c6", "Abc", "[营业日=20240305]已存在，请退出程序！", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.user);
        TChangeLoginModel model(Environment(), nullptr);
        model.Show();
        model.UserText = c.user;
        model.PasswordText = c.password;
        prompt.Expect(PromptKind::Message, c.text);
        model.Ok();
        EXPECT_TRUE(prompt.AllAnswered());
        EXPECT_EQ(model.Result, LoginResult::None);
        EXPECT_EQ(model.PasswordText.empty(), c.passwordCleared);
        if (c.passwordCleared) {
            EXPECT_EQ(model.TakeFocusRequests(),
                      (std::vector<LoginFocus>{LoginFocus::SelectUser, LoginFocus::User}));
        }
    }
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM shift_table"), 1);
    EXPECT_EQ(context->ActiveAppUser(), nullptr);

    // Cancel: no success message and the caller ends the program
    auto user = UserOf("c6");
    EXPECT_FALSE(ShowChangeLoginDialog(Environment(), user.get(), [](TChangeLoginModel &m) {
        m.Cancel();
        return false;
    }));
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(ChangeLoginTest, SaveFailuresShowTheServerTextOrTheGeneralOneAndStoreNothing)
{
    {
        SCOPED_TRACE("the server's refusal: its own text");
        // c1 still has an earlier shift to hand over
        AddShift("20240303", 1, false, true, 7, "2024-03-03 08:00:00");
        prompt.Expect(PromptKind::Message,
                      "[营业日=20240303][收银员=c1][接班时间=2024-03-03 08:00]"
                      "还没有交班，登录此班次交班后才能登录到新的交班班次！");
        EXPECT_FALSE(Relogin("c1", "Abc", Environment()));
        EXPECT_TRUE(prompt.AllAnswered());
        EXPECT_EQ(ShiftCount(1, "20240305"), 0);
        EXPECT_NE(LogText().find("保存营业日错误ERemoteException"), std::string::npos);
    }
    {
        SCOPED_TRACE("any other failure: the general text");
        // the database refuses the row itself
        Exec("ALTER TABLE shift_table ADD CONSTRAINT ck_no_six CHECK (shift_table_user_num <> 6)");
        prompt.Expect(PromptKind::Message, "保存营业日时发生错误，请尝试重新登录");
        EXPECT_FALSE(Relogin("c6", "Abc", Environment()));
        EXPECT_TRUE(prompt.AllAnswered());
        EXPECT_EQ(ShiftCount(6, "20240305"), 0);
    }
    EXPECT_EQ(context->ActiveShiftTable(), nullptr);
}

TEST_F(ChangeLoginTest, DigitKeysDropTheSelectionEverywhereBeforeAppending)
{
    struct Case
    {
        ChangeLoginField field;
        const char *before;
        const char *selected;
        char digit;
        const char *after;
    };
    const Case cases[] = {
        {ChangeLoginField::Password, "1212", "12", '3', "3"},
        {ChangeLoginField::User, "c1c1x", "c1", '5', "x5"},
        {ChangeLoginField::Password, "12", "", '4', "124"},
        {ChangeLoginField::None, "12", "", '4', "12"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.before) + "/" + c.selected);
        TChangeLoginModel model(Environment(), nullptr);
        model.UserText = c.before;
        model.PasswordText = c.before;
        model.Digit(c.digit, c.field, c.selected);
        const std::string &typed =
            c.field == ChangeLoginField::User ? model.UserText : model.PasswordText;
        EXPECT_EQ(typed, c.after);
        if (c.field == ChangeLoginField::User) {
            EXPECT_EQ(model.PasswordText, c.before);
        }
    }
    TChangeLoginModel model(Environment(), nullptr);
    model.UserText = "c1";
    model.PasswordText = "x";
    model.Clear();
    EXPECT_TRUE(model.UserText.empty());
    EXPECT_TRUE(model.PasswordText.empty());
    EXPECT_EQ(model.TakeFocusRequests(), std::vector<LoginFocus>{LoginFocus::User});
}

} // namespace
} // namespace shell::logintest
