// The authorisation of one operation by another user over the real parts: codes and the user
// centre on a tenant server on loopback, cards on a simulated reader and the local users, the
// keypad's delay on a manual scheduler.
#include "LoginFixture.h"
#include "TenantLoopback.h"

#include "devices/cards/readers/CardKeys.h"
#include "model/state.h"
#include "settings/auth/TempAuthModel.h"
#include "shell/wiring/UsersWiring.h"
#include "support/DeviceFakes.h"
#include "support/SimulatedSmartCard.h"

#include <nlohmann/json.hpp>

#include <set>

namespace shell::logintest {
namespace {

using nlohmann::json;
using settings::TempAuthField;
using settings::TempAuthResult;
using settings::TTempAuthModel;

// Each test opens a settings::TTempAuthModel over an environment built by Env(), presses its keys
// by number and checks the Result, the scripted prompt and the log. The environment points back at
// fixture members, so a test steers a running model by changing the granters, the centre flag, the
// simulated card or the manual clock. Shown() opens a model whose keypad delay has already run
// out, and Centre() fills the user list that the tenant server answers from. An expected message
// is queued before the key press that raises it.
constexpr const char *kModule = "AI学习结果上传";
// The expected messages and log lines spell both texts out in brackets, so a change to either
// constant has to be made in those literals as well.
constexpr const char *kOperation = "查询";

// A state of 2 gets the disabled name and any other value the enabled one. The branch ends up as
// the single entry of the nested list, so branch 99 gives branchs.list = [{"branchNum": 99}].
json CentreUser(const std::string &code, const std::string &name, int branch, int state = 1,
                const std::string &posType = {})
{
    return {{"appUserCode", code},
            {"appUserName", name},
            {"appUserNum", 50},
            {"password", "Pw9"},
            {"appUserStateCode", state},
            {"appUserStateName", state == 2 ? "不启用" : "启用"},
            {"appUserPosType", posType},
            {"branchs", {{"list", json::array({{{"branchNum", branch}}})}}}};
}

// Adds to the login fixture what one authorisation needs: a tenant server, a clock that moves by
// hand, a card reader and a set of names that hold the right.
class TempAuthTest : public LoginModelTest
{
protected:
    void SetUp() override
    {
        LoginModelTest::SetUp();
        // The key material is set through a free function and not on the reader, so it would
        // outlast this fixture; TearDown takes it back with nullopt before the base class cleans
        // up.
        devices::cards::SetCardKeyMaterial(testsupport::SimulatedSmartCard::TestKeyMaterial());
    }

    void TearDown() override
    {
        devices::cards::SetCardKeyMaterial(std::nullopt);
        LoginModelTest::TearDown();
    }

    // The parts hold the addresses of the fixture's prompt, scheduler and reader, so an
    // environment or a model made from it must not be used after the test ends.
    settings::TTempAuthEnvironment Env(bool notAllowedByPassword = false)
    {
        TTempAuthParts parts;
        parts.BookCode = "1001";
        parts.BranchNum = 7;
        parts.Prompt = &prompt;
        parts.Scheduler = &scheduler;
        parts.Cards = &cards;
        parts.NotAllowedUseAccPwdAuth = notAllowedByPassword;
        parts.ActiveUserName = "收银员1";
        // Reads the flag at the moment of the call, so a test may switch it after the environment
        // was built.
        parts.UserCentreReachable = [this] { return centreReachable; };
        // the rights as the role table gives them: who holds [module][operation]
        parts.HasPrivilege = [this](model::TAppUser &user, const std::string &module,
                                    const std::string &operation) {
            // The right hangs on the user's name, not the code: code "boss" is granted because its
            // name is in the set, and only for exactly this module and operation.
            return module == kModule && operation == kOperation && granters.count(user.AppUserName) > 0;
        };
        return TempAuthEnvironment(*tenant.host, std::move(parts));
    }

    // Digit keys are ignored until 500 ms after Show(), so the clock is moved on here once for the
    // tests that are not about the delay.
    std::unique_ptr<TTempAuthModel> Shown(bool notAllowedByPassword = false)
    {
        auto model = std::make_unique<TTempAuthModel>(Env(notAllowedByPassword), kModule, kOperation);
        model->Show();
        scheduler.Advance(std::chrono::milliseconds(500));
        return model;
    }

    // An empty vector becomes an empty JSON array, which means a centre that knows nobody.
    void Centre(const std::vector<json> &users)
    {
        tenant.Tenant().SetDataSet("userCenterUsers", json(users));
    }

    TenantLoopback tenant;
    // Time stands still until Advance() is called, so no test waits for real.
    testsupport::ManualScheduler scheduler;
    testsupport::SimulatedSmartCard cards;
    std::set<std::string> granters{"店长", "总部"};
    bool centreReachable = false;
};

TEST_F(TempAuthTest, TheKeypadWaitsHalfASecondWhileTheKeyboardWorksAtOnce)
{
    TTempAuthModel model(Env(), kModule, kOperation);
    model.Show();
    EXPECT_EQ(model.Caption, "用户授权");
    EXPECT_TRUE(model.UserPanelVisible);
    EXPECT_TRUE(model.UserPanelSelected);
    EXPECT_EQ(model.Mode, 0);
    // Falls within the delay and must be lost, while the typed text that follows is taken: the box
    // holds "ab1=" with no digit in front.
    model.Key(0, TempAuthField::Account);
    model.TypeAccount("ab1=");
    EXPECT_EQ(model.Account, "ab1=");
    // Tests both sides of the limit: at 499 ms a keypad key still does nothing, and one more
    // millisecond makes 500 and enables it.
    scheduler.Advance(std::chrono::milliseconds(499));
    model.Key(1, TempAuthField::Account);
    EXPECT_EQ(model.Account, "ab1=");
    scheduler.Advance(std::chrono::milliseconds(1));
    EXPECT_TRUE(model.KeypadEnabled);
    model.Key(1, TempAuthField::Account);
    // Takes back the one character the key before it added, so the account is "ab1=" again.
    model.Key(TTempAuthModel::kBackspaceKey, TempAuthField::Account);
    // Key 9 types "0", so the number passed is the key's position on the pad and not its digit.
    model.Key(9, TempAuthField::Password);
    EXPECT_EQ(model.Account, "ab1=");
    EXPECT_EQ(model.Password, "0");
    // only Backspace, Enter, digits, "=" and Latin letters reach the account box
    for (const char *text : {"，", "中", " ", "-"}) {
        SCOPED_TRACE(text);
        // A new model for each text, so a character that slipped through for one cannot affect the
        // next. It is never shown, as typing does not depend on the delay.
        TTempAuthModel fresh(Env(), kModule, kOperation);
        fresh.TypeAccount(text);
        EXPECT_EQ(fresh.Account, "");
    }
    // Two backspaces in one text count one by one: "ab1=" becomes "ab1" and then "ab".
    model.TypeAccount("\b\b");
    EXPECT_EQ(model.Account, "ab");
}

TEST_F(TempAuthTest, NamesAndCodesAreCheckedInTheirOrder)
{
    Centre({CentreUser("boss", "店长", 99), CentreUser("clerk", "店员", 99),
            CentreUser("shop", "门店经理", 98)});
    // Gives this user the right, so that branch 98 is the one reason left to refuse it.
    granters.insert("门店经理");
    tenant.Tenant().SetDataSet("authorizeCodes", json{{"AC1", {{"appUserCode", "boss"},
                                                               {"appUserName", "店长"},
                                                               {"appUserNum", 51},
                                                               {"branchNum", 99},
                                                               {"branchs", {{"list", json::array({{{"branchNum", 99}}})}}}}},
                                                      {"AC2", {{"appUserCode", "clerk"},
                                                               {"appUserName", "店员"},
                                                               {"appUserNum", 52},
                                                               {"branchs", {{"list", json::array({{{"branchNum", 99}}})}}}}}});
    struct Case
    {
        const char *name;
        int mode;
        const char *account;
        const char *password;
        const char *text; // null: granted
    };
    // Each refused row passes the checks before its own, which is how the order is pinned. Blanks
    // around an entry do not count: " " is an empty account, while " boss " with " Pw9 " is
    // granted.
    const Case cases[] = {
        {"an empty account", 0, " ", "Pw9", "请输入用户名！"},
        {"an empty password", 0, "boss", "  ", "请输入密码！"},
        {"a wrong password", 0, "boss", "x", "查询授权用户错误：\r\n500 : 密码错误"},
        {"unknown at the user centre", 0, "nobody", "Pw9", "授权用户不存在！"},
        {"no right", 0, "clerk", "Pw9", "授权用户[店员]没有操作[AI学习结果上传][查询]的权限！"},
        {"outside the centre", 0, "shop", "Pw9", "只有管理中心用户才能授权[AI学习结果上传][查询]的权限！"},
        {"granted by name", 0, " boss ", " Pw9 ", nullptr},
        {"an unknown code", 1, "ZZ", "", "授权用户不存在！"},
        {"a code without the right", 1, "AC2", "", "授权用户[店员]没有操作[AI学习结果上传][查询]的权限！"},
        {"granted by code", 1, "AC1", "", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto model = Shown();
        if (c.mode == 1)
            model->SelectCodePanel();
        model->Account = c.account;
        model->Password = c.password;
        // A text that begins with the query error is expected in a system box, the others in a
        // plain message.
        if (c.text)
            prompt.Expect(std::string(c.text).find("查询授权用户错误") == 0 ? PromptKind::SystemBox
                                                                            : PromptKind::Message,
                          c.text);
        model->Key(TTempAuthModel::kOkKey, TempAuthField::Account);
        EXPECT_TRUE(prompt.AllAnswered());
        EXPECT_EQ(model->Result, c.text ? TempAuthResult::None : TempAuthResult::Ok);
    }
    const std::string log = LogText();
    EXPECT_NE(log.find("开始用户名授权"), std::string::npos);
    EXPECT_NE(log.find("完成授权码授权"), std::string::npos);
    EXPECT_NE(log.find("授权操作成功，[店长]成功授予[收银员1][AI学习结果上传][查询]操作权限！"),
              std::string::npos);
    // The password was entered in several rows, granted and refused, and must not appear anywhere
    // in the log.
    EXPECT_EQ(log.find("Pw9"), std::string::npos);
}

TEST_F(TempAuthTest, OnlyCodesAndCardsWhenPasswordsMayNotGrant)
{
    auto model = Shown(true);
    EXPECT_FALSE(model->UserPanelVisible);
    EXPECT_EQ(model->Mode, 1);
    EXPECT_FALSE(model->PasswordVisible);
    EXPECT_EQ(model->AccountLabel, "【请录入授权码：】");
    // an empty code does nothing at all
    model->Account = "  ";
    model->Ok();
    EXPECT_TRUE(prompt.Shown().empty());
    // The journal lists the calls that reached the server, so zero shows that the blank code was
    // dropped before any request.
    EXPECT_EQ(tenant.server.JournalOf("AppUserRPC.findAppUserByAuthorizeCode").size(), 0u);
    // cancel: no grant and no name
    std::string name = "old";
    // The callback plays the dialog: it gets the model, presses a key and returns whether the
    // right was granted.
    EXPECT_FALSE(settings::ShowTempAuth(Env(true), kModule, name, kOperation, [](TTempAuthModel &m) {
        m.Key(TTempAuthModel::kCancelKey, TempAuthField::None);
        return false;
    }));
    // Starting from "old" proves that a cancel clears the name, so a caller cannot carry on with
    // an earlier one.
    EXPECT_EQ(name, "");
}

TEST_F(TempAuthTest, CardsGrantOnlyWhatTheOtherWaysWould)
{
    // the card users: 1 and 6 of the branch, their cards registered locally
    Exec("UPDATE app_user SET app_user_authorize_card = '305419896', app_user_name = '店长' "
         "WHERE app_user_num = 1");
    granters.insert("店长");
    centreReachable = true;
    struct Case
    {
        const char *name;
        std::uint32_t serial;
        std::vector<json> centre;
        const char *text; // null: granted
    };
    // 0xCAFEBABE is 3405691582 in the message, and 0x12345678 is the 305419896 registered above.
    // The post types are a comma-separated list that must include the till; an empty list
    // restricts nothing.
    const Case cases[] = {
        {"an unregistered card", 0xCAFEBABE, {}, "授权卡号[3405691582]未登记！"},
        {"cashier and back office", 0x12345678, {CentreUser("c1", "店长", 99, 1, "收银台,后台")}, nullptr},
        {"back office only", 0x12345678, {CentreUser("c1", "店长", 99, 1, "后台")}, "授权用户不可授权收银台！"},
        {"no post type", 0x12345678, {CentreUser("c1", "店长", 99, 1, "")}, nullptr},
        {"disabled at the centre", 0x12345678, {CentreUser("c1", "店长", 99, 2, "")}, "授权用户权限已停用！"},
        {"outside the centre", 0x12345678, {CentreUser("c1", "店长", 7, 1, "")},
         "只有管理中心用户才能授权[AI学习结果上传][查询]的权限！"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Centre(c.centre);
        // the centre checks the card user's password as stored for it
        if (!c.centre.empty()) {
            json users = json::array();
            // Takes a copy of each user, so the new password does not reach the case table.
            for (json u : c.centre) {
                u["password"] = "Abc";
                users.push_back(u);
            }
            tenant.Tenant().SetDataSet("userCenterUsers", users);
        }
        // Clears the card of the previous row first, so that a single card lies in the field.
        cards.Field().RemoveCards();
        cards.LayEncryptedCard(c.serial);
        std::string name;
        if (c.text)
            prompt.Expect(PromptKind::Message, c.text);
        const bool granted = settings::ShowTempAuth(Env(), kModule, name, kOperation, [&](TTempAuthModel &m) {
            // ShowTempAuth makes its own model, so Shown() cannot be used and the delay has to
            // pass inside the callback.
            scheduler.Advance(std::chrono::milliseconds(500));
            m.Key(TTempAuthModel::kCardKey, TempAuthField::None);
            return m.Result == TempAuthResult::Ok;
        });
        EXPECT_TRUE(prompt.AllAnswered());
        EXPECT_EQ(granted, c.text == nullptr);
        EXPECT_EQ(name, c.text ? "" : "店长");
    }
    const std::string log = LogText();
    // The message shows the full card number but the log only its last four digits: 3405691582
    // becomes six stars and 1582.
    EXPECT_NE(log.find("授权卡号[******1582]未登记！"), std::string::npos);
    EXPECT_EQ(log.find("3405691582"), std::string::npos);
    EXPECT_EQ(log.find("305419896"), std::string::npos);
    EXPECT_NE(log.find("授权操作成功，[店长]成功授予[收银员1][AI学习结果上传][查询]操作权限！"),
              std::string::npos);
}

} // namespace
} // namespace shell::logintest
