// The password change of the logged-in cashier on the login tests' till: the checks in their
// order, the keypad, and the save through a tenant server on loopback first and the local
// database after it, with the record in memory following what was stored.
#include "LoginFixture.h"

#include "TenantLoopback.h"
#include "services/retail/RetailPosRpcService.h"
#include "services/shifts.h"
#include "services/users.h"
#include "shell/users/ChangePasswordModel.h"

#include <nlohmann/json.hpp>

namespace shell::logintest {
namespace {

// Drives the password dialog's model against two stores at once: the loopback tenant server,
// reached through the remote port, and the till's own database, reached through the local one.
// SetUp gives both sides the same starting passwords, so a change can pass the server's check and
// the local login can then be tried. The tests type into the model, press OK, and compare up to
// three copies of the password: the record in memory, the local row and the server's data set.
// Failures are injected by reseeding the server or by replacing the local port before the dialog
// runs.
class ChangePasswordTest : public LoginModelTest
{
protected:
    void SetUp() override
    {
        // The base seeds the local users that the data set below mirrors: number 1 with a plain
        // password and number 5 with an encrypted one. A password changed on one side alone makes
        // the remote check refuse the change.
        LoginModelTest::SetUp();
        // the server knows the users with the passwords the till stores
        server.Tenant(testing::kTillBook)
            .SetDataSet("appUsers",
                        nlohmann::json::array(
                            {{{"appUserNum", 1}, {"appUserPassword", "Abc"}},
                             {{"appUserNum", 5},
                              {"appUserPwKey", kKey},
                              {"appUserPassword", core::EncryptWithHexKey("Pw9", kKey)}}}));
    }

    // The returned ports capture the fixture, so they must not outlive it. Each call builds a
    // fresh set, which lets a test replace one port without touching another test's or a later
    // call's.
    TPasswordChangePorts Ports()
    {
        TPasswordChangePorts ports;
        // The remote port is handed both passwords, while the local one gets a whole user record
        // and no old password: comparing with the old one is the server's part here.
        ports.Remote = [this](int num, const std::string &oldPassword, const std::string &newPassword) {
            services::CoRetailPosRpcService::Create(*host)->ChangePassword("1001", num, oldPassword,
                                                                           newPassword);
        };
        ports.Local = [](const model::TAppUser &user) {
            localdb::NewLocalService<services::IAppUserService>()->ChangePassword(&user);
        };
        return ports;
    }

    // Reads the row anew into its own object, so a comparison with it shows what the database
    // holds and not what the dialog did to the record in memory.
    std::unique_ptr<model::TAppUser> Stored(int num)
    {
        return localdb::NewLocalService<services::IAppUserService>()->ReadAppUser(num);
    }

    // Success is a non-null user; the refusal text lands in `message` and is dropped. The login
    // runs against the local database, so it proves what the till itself accepts, whatever the
    // server holds.
    bool LogsIn(const std::string &code, const std::string &password)
    {
        std::string message;
        return localdb::NewLocalService<services::ILoginService>()->Login(
                   "1001", 7, code, password, "T-1", "1.0", message)
               != nullptr;
    }

    //! The dialog on `user` with the three fields typed and OK pressed.
    bool Change(model::TAppUser &user, const std::string &old, const std::string &fresh,
                const TPasswordChangePorts &ports)
    {
        // The callback stands in for the window, and its return value is what the dialog call is
        // told about OK. The new password goes into both fields, so the confirmation check cannot
        // be the one that refuses.
        return ShowChangePasswordDialog(user, prompt, ports, [&](TChangePasswordModel &m) {
            m.Show();
            m.UserPass = old;
            m.NewPass = fresh;
            m.NewPassAgain = fresh;
            m.Ok();
            return m.Result == LoginResult::Ok;
        });
    }

    // An unknown number gives an empty text instead of an exception, so a comparison with a real
    // password simply fails.
    std::string RemotePassword(int num)
    {
        for (const auto &u : server.Tenant(testing::kTillBook).DataSet("appUsers"))
            if (u.value("appUserNum", 0) == num)
                return u.value("appUserPassword", "");
        return {};
    }

    // Has to stay declared before the two references below: members are initialised in declaration
    // order, and both bind to parts of this object.
    TenantLoopback tenant;
    fakecenter::TenantServer &server = tenant.server;
    // A reference to the pointer itself, so it follows `tenant.host` if that is set later.
    THostServices *&host = tenant.host;
};

TEST_F(ChangePasswordTest, ChecksComeInOrderOnTrimmedTexts)
{
    struct Case
    {
        const char *name;
        const char *old;
        const char *fresh;
        const char *again;
        const char *text; // null: accepted
        // Where the model must put the focus after a refusal; the accepted row leaves it at None
        // and it is not compared there.
        PasswordField focus;
    };
    // Each refused row passes the checks before its own, which is what pins the order. In the
    // second, \" Abc \" trims to the current password and the two blanks trim to nothing, so the
    // empty check answers. In the fourth, \" Abc\" and \"Abc \" agree once trimmed, so the
    // confirmation passes and only the comparison with the current password can refuse. The first
    // row also shows that case counts: \"abc\" is not \"Abc\".
    const Case cases[] = {
        {"wrong current password", "abc", "123", "123", "[密码]错误！请重试！", PasswordField::UserPass},
        {"empty new password", " Abc ", "  ", "  ", "[新密码]不能为空！", PasswordField::NewPass},
        {"confirmation differs", "Abc", "123", "124", "两次输入的[新密码]不一致，请确认！",
         PasswordField::NewPass},
        {"same as the current, even confirmed", "Abc", " Abc", "Abc ",
         "[新密码]和]原密码]不能相同！", PasswordField::NewPass},
        {"blanks around all three are ignored", " Abc ", " 123 ", "123  ", nullptr,
         PasswordField::None},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        model::TAppUser user;
        user.AppUserNum = 1;
        user.AppUserCode = "c1";
        user.AppUserPassword = "Abc";
        TChangePasswordModel model(user, prompt);
        model.Show();
        EXPECT_EQ(model.UserCode, "c1");
        EXPECT_EQ(model.Caption, "修改密码");
        // Taking the requests also empties them: the check after OK expects the refusal's field
        // alone, without this first one.
        EXPECT_EQ(model.TakeFocusRequests(), std::vector<PasswordField>{PasswordField::UserPass});
        model.UserPass = c.old;
        model.NewPass = c.fresh;
        model.NewPassAgain = c.again;
        if (c.text)
            prompt.Expect(PromptKind::Message, c.text);
        model.Ok();
        EXPECT_TRUE(prompt.AllAnswered());
        if (c.text) {
            EXPECT_EQ(model.Result, LoginResult::None);
            EXPECT_EQ(model.TakeFocusRequests(), std::vector<PasswordField>{c.focus});
            // The model works on the caller's record, so a refusal has to leave it as it was; the
            // accepted case below finds the trimmed \"123\" in the same object.
            EXPECT_EQ(user.AppUserPassword, "Abc");
        } else {
            EXPECT_EQ(model.Result, LoginResult::Ok);
            EXPECT_EQ(user.AppUserPassword, "123");
        }
    }
    // a keyed user's stored password is compared in its encrypted form
    model::TAppUser keyed;
    keyed.AppUserPassword = core::EncryptWithHexKey("Pw9", kKey);
    keyed.AppUserPwKey = kKey;
    // No Show here: OK compares with the record's own key and password and does not depend on the
    // window having been opened.
    TChangePasswordModel model(keyed, prompt);
    model.UserPass = "Pw9";
    model.NewPass = model.NewPassAgain = "77";
    model.Ok();
    EXPECT_EQ(model.Result, LoginResult::Ok);
}

TEST_F(ChangePasswordTest, TheKeypadTypesIntoTheFocusedFieldAndCeEmptiesOnlyIt)
{
    model::TAppUser user;
    TChangePasswordModel model(user, prompt);
    model.UserPass = "1";
    model.NewPass = "2";
    model.NewPassAgain = "3";
    model.ClearKey(PasswordField::NewPass);
    EXPECT_EQ(model.UserPass, "1");
    EXPECT_EQ(model.NewPass, "");
    EXPECT_EQ(model.NewPassAgain, "3");
    // With no field focused the key does nothing; `UserPass` would be the likely victim of a
    // fallback to the first field.
    model.ClearKey(PasswordField::None);
    EXPECT_EQ(model.UserPass, "1");
    // The field was emptied above, so the 20 presses start from nothing and the surplus is dropped
    // at the limit. Raising the limit above 20 would need more presses here.
    for (int i = 0; i < 20; ++i)
        model.Key('9', PasswordField::NewPass);
    EXPECT_EQ(model.NewPass, std::string(TChangePasswordModel::kNewPasswordMax, '9'));
    // Keys append to what is there: \"1\" and then 4 gives \"14\".
    model.Key('4', PasswordField::UserPass);
    EXPECT_EQ(model.UserPass, "14");
}

TEST_F(ChangePasswordTest, AServerRefusalChangesNothingAndTheOldPasswordStillWorks)
{
    // the server holds another password: the change is refused
    server.Tenant(testing::kTillBook)
        .SetDataSet("appUsers", nlohmann::json::array({{{"appUserNum", 1}, {"appUserPassword", "X"}}}));
    auto user = Stored(1);
    ASSERT_TRUE(user);
    prompt.Expect(PromptKind::Message, "修改密码失败，请与[系统管理员]联系！\r\n500 : 原密码错误");
    // The remote port throws before the local one has its turn, which is why the row, the record
    // and the local login below all still hold the old password.
    EXPECT_FALSE(Change(*user, "Abc", "Nw123q", Ports()));
    EXPECT_TRUE(prompt.AllAnswered());
    EXPECT_EQ(user->AppUserPassword, "Abc");
    EXPECT_EQ(Stored(1)->AppUserPassword, "Abc");
    EXPECT_TRUE(LogsIn("c1", "Abc"));
    EXPECT_FALSE(LogsIn("c1", "Nw123q"));
    EXPECT_EQ(RemotePassword(1), "X");
    // The new password is a text unlikely to occur in a log by chance, so finding it would mean it
    // was written there.
    const std::string log = LogText();
    EXPECT_EQ(log.find("Nw123q"), std::string::npos);
}

TEST_F(ChangePasswordTest, AnAcceptedChangeIsStoredOnTheServerThenLocallyAndTheNewOneLogsIn)
{
    {
        SCOPED_TRACE("a user with a key");
        auto user = Stored(5);
        ASSERT_TRUE(user);
        // Copied before the change, because success overwrites the field; the old stored form is
        // needed below for the search in the journal.
        const std::string before = user->AppUserPassword;
        prompt.Expect(PromptKind::Message, "修改密码成功！");
        EXPECT_TRUE(Change(*user, "Pw9", "Nk4567", Ports()));
        EXPECT_TRUE(prompt.AllAnswered());
        // the server got the stored old form and the new one in plain, and stores the new one
        // as the till does: the next user download brings the form the till checks
        EXPECT_EQ(RemotePassword(5), core::EncryptWithHexKey("Nk4567", kKey));
        const auto calls = server.JournalOf("AppUserRPC.changePassword");
        // An assertion and not an expectation, since `back()` on an empty list is undefined.
        ASSERT_EQ(calls.size(), 1u);
        const auto &sent = calls.back().Params.at(0);
        EXPECT_EQ(sent.at("appUserNum"), 5);
        EXPECT_EQ(sent.at("oldPassword"), "***");
        EXPECT_EQ(sent.at("newPassword"), "***");
        EXPECT_EQ(calls.back().ParamsText.find("Nk4567"), std::string::npos);
        // The encrypted old form is searched for as well, because that form is what the till sends
        // as the old password.
        EXPECT_EQ(calls.back().ParamsText.find(before), std::string::npos);
        // the record in memory and the row hold the stored form
        EXPECT_EQ(user->AppUserPassword, core::EncryptWithHexKey("Nk4567", kKey));
        EXPECT_EQ(Stored(5)->AppUserPassword, user->AppUserPassword);
        EXPECT_TRUE(LogsIn("hq", "Nk4567"));
        EXPECT_FALSE(LogsIn("hq", "Pw9"));
    }
    {
        SCOPED_TRACE("a user without a key");
        auto user = Stored(1);
        prompt.Expect(PromptKind::Message, "修改密码成功！");
        EXPECT_TRUE(Change(*user, "Abc", "88", Ports()));
        // Without a key the stored form is the typed text itself, so no encryption stands between
        // \"88\" and the record.
        EXPECT_EQ(user->AppUserPassword, "88");
        EXPECT_TRUE(LogsIn("c1", "88"));
    }
    const std::string log = LogText();
    EXPECT_EQ(log.find("Nk4567"), std::string::npos);
}

TEST_F(ChangePasswordTest, ALocalFailureAfterTheServerShowsItsTextAndKeepsTheRecord)
{
    auto ports = Ports();
    // Only the local port is replaced; the remote one still reaches the server, so the failure
    // comes after the server has already stored the new password.
    ports.Local = [](const model::TAppUser &) { throw core::Exception("本地库已锁定"); };
    auto user = Stored(1);
    prompt.Expect(PromptKind::Message, "修改密码失败，请与[系统管理员]联系！\r\n本地库已锁定");
    EXPECT_FALSE(Change(*user, "Abc", "123", ports));
    EXPECT_TRUE(prompt.AllAnswered());
    // The record follows only when both saves went through, so a failure in the second leaves it
    // on the old password although the server has moved on.
    EXPECT_EQ(user->AppUserPassword, "Abc");
    // the server took it; the next user download brings it
    EXPECT_EQ(RemotePassword(1), "123");
    // cancelled: nothing sent
    EXPECT_FALSE(ShowChangePasswordDialog(*user, prompt, Ports(), [](TChangePasswordModel &m) {
        m.Cancel();
        return false;
    }));
    // The one call is the change above; the cancelled dialog added none.
    EXPECT_EQ(server.JournalOf("AppUserRPC.changePassword").size(), 1u);
}

} // namespace
} // namespace shell::logintest
