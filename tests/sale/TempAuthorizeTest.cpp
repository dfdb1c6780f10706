// The supervisor's temporary authorisation over the till's real user table, the simulated card
// reader and the tenant server on loopback: who is offered, the three ways to authorise with
// their refusals, the keypad's opening guard, and the rights check that asks it.
#include "HostFixture.h"
#include "LocalDbFixture.h"
#include "LoopbackCaller.h"
#include "config/TenantLists.h"
#include "core/Codec.h"
#include "fakecenter/FakeCenter.h"
#include "fakecenter/tenant/TenantServer.h"
#include "localdb/SystemBookFBDao.h"
#include "localdb/basedata/AppUserFBDao.h"
#include "localdb/basedata/BranchFBDao.h"
#include "localdb/basedata/PrivilegeFBDaos.h"
#include "localdb/factory/LocalServiceRegistry.h"
#include "model/state.h"
#include "params/cache/ParamCacheKeys.h"
#include "params/retail/ParamGetters.h"
#include "params/rights/RightsChecks.h"
#include "params/session/OrgServiceFactory.h"
#include "params/session/Privileges.h"
#include "params/session/SessionState.h"
#include "params/sources/ParamSources.h"
#include "sale/dialogs/TempAuthorizeModel.h"
#include "sale/views/TempAuthorizeView.h"
#include "services/retail/RetailPosRpcService.h"
#include "services/rpc/CardRemoteRpcService.h"
#include "support/DeviceFakes.h"
#include "support/ScriptedPrompt.h"
#include "support/SimulatedSmartCard.h"
#include "UiTestApp.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <sstream>
#include <soci/soci.h>

namespace params {
namespace {

using nlohmann::json;
using testsupport::PromptKind;

// Key of the right in both worlds: SetUp writes it to the local catalogue and role grant, and
// ServeCodeUser puts it in the server's answer, so password, card and code are all judged by the
// same right.
constexpr int kDiscountRight = 501;
// Stored with each user as AppUserPwKey and used to encrypt that user's password; the two must
// agree or the stored password could not be read back.
constexpr const char *kKey = "00112233445566778899AABBCCDDEEFF";
// Exactly sixteen characters, the length that makes typed text a code. ServeCodeUser hands the
// same value to the tenant server, so the till and the server agree on it.
constexpr const char *kCode = "AB12CD34EF56GH78";

//! True when `digits` stands in the text as a number of its own: a time stamp or a port that
//! merely contains the same digits is no leaked password.
bool HoldsNumber(const std::string &logText, const std::string &digits)
{
    // the lines' own time stamps ("01:42:16:222 [ INFO]") are no password
    std::string text;
    // Each line is cut after its first "] ", so "01:42:16:222 [ INFO] done" is searched as "done"
    // and the 222 of the time stamp cannot match. A line without that mark is kept whole.
    std::istringstream lines(logText);
    for (std::string line; std::getline(lines, line);) {
        const std::size_t level = line.find("] ");
        text += (level == std::string::npos ? line : line.substr(level + 2)) + "\n";
    }
    // A plain range test, since the log holds UTF-8 Chinese text whose bytes may be negative as
    // char, and std::isdigit is undefined for such values.
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    // The search resumes one character further on, so a rejected hit does not hide a later one.
    // For 222 in "2222 222" the hits at 0 and 1 touch another digit, and the hit at 5 counts.
    for (std::size_t at = text.find(digits); at != std::string::npos; at = text.find(digits, at + 1)) {
        const std::size_t end = at + digits.size();
        // The ends of the text count as boundaries. They are tested first, which keeps at - 1 and
        // end from indexing outside the string.
        if ((at == 0 || !digit(text[at - 1])) && (end == text.size() || !digit(text[end])))
            return true;
    }
    return false;
}

// Fixture with a seeded till database, a session for book 1001 and branch 7, and a tenant server
// on loopback. Tests change one thing, open a model through Env() or Typed(), queue the expected
// prompt and then try to authorise.
class TempAuthorizeTest : public localdbtest::LocalDbTest, public testing::HostFixture
{
protected:
    // The order matters: the database session and the host come first, as the rows and the cached
    // lists need them; the server is started before its port is read for the callers.
    void SetUp() override
    {
        LocalDbTest::SetUp();
        MakeHost();
        // Capturing starts before any model exists, so the later checks that a password, code or
        // card number is absent cover everything the models log.
        log = std::make_unique<testsupport::LogCapture>();
        localdb::RegisterLocalDbServices();
        model::TSystemBook book;
        // Book 1001 ties the rows together: the branch, roles, grant and users carry it, and so
        // does the session state below.
        book.BookCode = "1001";
        book.BookName = "测试";
        localdb::TSystemBookFBDao(Session(), "Firebird").Save(book);
        model::TBranch branch;
        branch.BookCode = "1001";
        branch.BranchNum = 7;
        branch.BranchCode = "B7";
        branch.BranchName = "七店";
        branch.BranchActived = true;
        localdb::CoBranchFBDao::Create(Session(), "Firebird")->Save(branch);

        // the right in the catalogue; role 1 grants it, role 2 does not
        model::TPrivilegeResourceNew right;
        right.PrivilegeResourceKey = kDiscountRight;
        right.PrivilegeResourceName = "经理折扣";
        right.PrivilegeResourceCategory = "POS";
        localdb::CoPrivilegeResourceNewDao::Create(Session(), "Firebird")->Save(right);
        localdb::TSystemRoleFBDao roles(Session(), "Firebird");
        for (int num : {1, 2}) {
            model::TSystemRole role;
            role.SystemRoleNum = num;
            role.SystemBookCode = "1001";
            role.SystemRoleName = num == 1 ? "店长" : "收银员";
            role.SystemRoleCategory = "POS";
            roles.Save(role);
        }
        model::TRolePrivilegeNew grant;
        grant.SystemRoleNum = 1;
        grant.PrivilegeResourceKey = kDiscountRight;
        grant.SystemBookCode = "1001";
        // The query flag is the one set here, and the tests ask for the operation 查询, so a grant
        // of this row is what makes role 1 sufficient.
        grant.RoleQuery = true;
        localdb::TRolePrivilegeNewFBDao(Session(), "Firebird").Save(grant);

        // Users 2 to 5 all hold role 1, yet only 2 and 5 are to be offered: 3 is disabled and 4
        // carries a company id. User 1 is enabled but has role 2, which lacks the right.
        StoreUser(1, "收银甲", 2, "111", false, {}, "11110000");
        StoreUser(2, "店长乙", 1, "222", false, {}, "22220000");
        StoreUser(3, "店长丙", 1, "333", /*disabled*/ true);
        StoreUser(4, "店长丁", 1, "444", false, /*company*/ "C-9");
        StoreUser(5, "店长戊", 1, "555", false, {}, "22220000"); // shares 店长乙's card

        state = std::make_unique<TSessionState>(*hostServices, *hostServices, sources, tenants);
        state->Book = "1001";
        state->Branch = 7;
        lists = std::make_unique<TCachedLists>(hostServices->CacheContext(), factory, prompt, "1001", 7);
        rights = std::make_unique<TPrivileges>(*lists, nullptr, false);
        // The state gets raw pointers; the fixture keeps ownership of the lists and rights, which
        // therefore have to stay alive while the state is in use.
        state->Lists = lists.get();
        state->Rights = rights.get();
        scoped = std::make_unique<TScopedSession>(*state);
        // Starting position for every test: temporary authorisation is on and passwords are
        // allowed.
        PutSaleParam(true, false);

        center.Start(0);
        callers = std::make_unique<params::testing::LoopbackCaller>(center.Port());
        server.Tenant("4020");
    }
    // The authoriser goes first because a test may have registered a callback that captures this
    // fixture. The scoped session goes before the state it refers to, and the database is closed
    // last.
    void TearDown() override
    {
        RegisterAuthorizer(nullptr);
        scoped.reset();
        state.reset();
        localdb::UnregisterLocalDbServices();
        LocalDbTest::TearDown();
    }

    // The password is given in plain text and stored encrypted under kKey. State code 1 means
    // enabled and 2 disabled; an empty company or card number leaves the user without one.
    void StoreUser(int num, const std::string &name, int role, const std::string &password, bool disabled = false,
                   const std::string &company = {}, const std::string &cardNumber = {})
    {
        model::TAppUser user;
        user.AppUserNum = num;
        user.BookCode = "1001";
        user.AppUserCode = "u" + std::to_string(num);
        user.AppUserName = name;
        user.AppUserPwKey = kKey;
        user.AppUserPassword = core::EncryptWithHexKey(password, kKey);
        user.CompanyUserId = company;
        user.SystemRoleNum = role;
        user.BranchNum = 7;
        user.AppUserAuthorizeCard = cardNumber;
        auto userState = std::make_unique<model::TState>();
        userState->Code = disabled ? 2 : 1;
        user.SetAppUserState(std::move(userState));
        localdb::CoAppUserFBDao::Create(Session(), "Firebird")->Save(user);
    }
    // Changes the row directly in SQL, past the DAO, using the same state code 2 that StoreUser
    // writes for a disabled user.
    void Disable(int num)
    {
        Session() << "UPDATE app_user SET app_user_state_code = 2 WHERE app_user_num = " + std::to_string(num);
    }
    // Replaces the cached parameter in mid-test. The old entry is removed before the new list is
    // handed over, and the cache owns the list afterwards, so the two flags are set through the
    // raw pointer before the move.
    void PutSaleParam(bool enableAuthorisation, bool noPasswords)
    {
        auto list = std::make_unique<model::TPosSaleParamArray>();
        model::TPosSaleParam *sale = list->Add();
        sale->EnableUserAuthorization = enableAuthorisation;
        sale->NotAllowedUseAccPwdAuth = noPasswords;
        hostServices->RemoveCache(cachekey::PosSaleParam);
        hostServices->AddCache(cachekey::PosSaleParam, std::move(list), -1, -1);
    }
    //! A user the server knows by the code: role privileges of the discount right unless not.
    void ServeCodeUser(int num, const std::string &name, int branchNum, std::vector<int> queryBranches,
                       bool withRight = true, int stateCode = 1, bool deleted = false)
    {
        // Without the right the list is sent empty rather than left out, so the user arrives
        // complete and is refused for lack of the right alone.
        json privileges = json::array();
        if (withRight)
            privileges.push_back({{"privilegeResourceKey", kDiscountRight}, {"roleQuery", true}});
        // The role number 9 is not among the roles SetUp stores; the privileges of a code user
        // travel inside this answer.
        json user = {{"authorizeCode", kCode},
                     {"appUserNum", num},
                     {"appUserCode", "s" + std::to_string(num)},
                     {"appUserName", name},
                     {"appUserStateCode", stateCode},
                     {"appUserDelTag", deleted},
                     {"branchNum", branchNum},
                     {"queryBranchNums", {{"list", queryBranches}}},
                     {"SystemRoleNum", 9},
                     {"useRolePrivilegeNews", {{"list", privileges}}}};
        // The data set holds this single user, so a further call in the same test swaps the user
        // the server will find by the code.
        server.Tenant("4020").SetDataSet("authorizeCodeUsers", json::array({user}));
    }

    // Builds a fresh environment per model from the fixture's shared parts. The callbacks capture
    // the fixture and look things up when called, so none of them may outlive it.
    sale::TTempAuthorizeEnv Env()
    {
        sale::TTempAuthorizeEnv env;
        env.Prompt = &prompt;
        env.Clock = &clock;
        env.Lists = lists.get();
        env.Rights = rights.get();
        // Read at the time of the question, which lets PutSaleParam change the answer after the
        // environment has been built.
        env.NoPasswords = [] { return GetPosSaleParam()->NotAllowedUseAccPwdAuth; };
        env.CardService = [this] { return card.CreateCardService(); };
        env.FindUserByCode = [this](const std::string &code) {
            return services::CoRetailPosRpcService::Create(*callers)->FindAppUserByAuthorizeCode(code);
        };
        env.ActiveUserName = "收银甲";
        return env;
    }
    // Keeps the order of the buttons, so comparing with a vector checks both who is offered and in
    // which order.
    std::vector<std::string> ButtonNames(const sale::TTempAuthorizeModel &model)
    {
        std::vector<std::string> names;
        for (const model::TAppUser *user : model.Buttons())
            names.push_back(user->AppUserName);
        return names;
    }
    //! The model opened 200 ms ago with the password typed.
    std::unique_ptr<sale::TTempAuthorizeModel> Typed(const std::string &text, const std::string &module = "经理折扣",
                                                     const std::string &operation = "查询")
    {
        auto model = std::make_unique<sale::TTempAuthorizeModel>(Env(), module, operation);
        model->Open();
        clock.Advance(200);
        // Written straight into the model, past the keypad and its filter, so texts of any length
        // can be tried.
        model->Password = text;
        return model;
    }

    // Members are destroyed in reverse order, so each stands after what it refers to: rights after
    // lists, lists after factory and prompt, server after center.
    TFactoryParamSources sources;
    config::TTenantLists tenants;
    TLocalFirstOrgFactory factory;
    testsupport::ScriptedPrompt prompt;
    // Time moves by Advance, so the tests place a tap at an exact distance from the opening
    // without waiting.
    core::FixedClock clock{"2026-03-02 10:00:00"};
    testsupport::SimulatedSmartCard card;
    std::unique_ptr<testsupport::LogCapture> log;
    std::unique_ptr<TSessionState> state;
    std::unique_ptr<TCachedLists> lists;
    std::unique_ptr<TPrivileges> rights;
    std::unique_ptr<TScopedSession> scoped;
    fakecenter::FakeCenter center;
    fakecenter::TenantServer server{center};
    std::unique_ptr<params::testing::LoopbackCaller> callers;
};

// With no button chosen the first user, 店长乙, is the one whose password is checked. A refusal must
// leave the same model usable for a second try.
TEST_F(TempAuthorizeTest, OnlyEnabledUsersWithTheRightAreButtonsAndTheirPasswordGrantsIt)
{
    sale::TTempAuthorizeModel model(Env(), "经理折扣", "查询");
    model.Open();
    EXPECT_EQ(ButtonNames(model), (std::vector<std::string>{"店长乙", "店长戊"}));
    EXPECT_EQ(model.Rows(), 1);

    model.Password = "999";
    // The answer is queued before the call that raises the box; AllAnswered() at the end then
    // shows that no expected box was left out.
    prompt.ExpectMessage("密码错误，请重新输入！");
    EXPECT_FALSE(model.Ok());
    EXPECT_EQ(model.Password, "") << "a wrong password empties the box";
    // The blanks around the password are deliberate: " 222 " has to be accepted like "222".
    model.Password = " 222 ";
    ASSERT_TRUE(model.Ok());
    ASSERT_NE(model.Authoriser(), nullptr);
    EXPECT_EQ(model.Authoriser()->AppUserName, "店长乙");
    EXPECT_TRUE(log->Contains("授权操作成功，[店长乙]成功授予[收银甲][经理折扣][查询]操作权限！"));
    // HoldsNumber is used rather than Contains, as a time stamp ending in 222 would make a plain
    // search fail by chance.
    EXPECT_FALSE(HoldsNumber(log->Text(), "222")) << "no password in the log";

    // a right nobody holds: no buttons, and OK asks for a user
    sale::TTempAuthorizeModel nobody(Env(), "整单取消", "查询");
    nobody.Open();
    EXPECT_TRUE(nobody.Buttons().empty());
    EXPECT_EQ(nobody.Rows(), 1);
    nobody.Password = "222";
    prompt.ExpectMessage("请选择授权用户！");
    EXPECT_FALSE(nobody.Ok());
    EXPECT_TRUE(prompt.AllAnswered());
}

// Length alone decides how the text is read: 16 characters go to the server as a code, while 15 or
// 17 are compared as a password and end in the wrong-password message.
TEST_F(TempAuthorizeTest, SixteenCharactersAreAlwaysACodeAndTheOptionRefusesOnlyPasswords)
{
    ServeCodeUser(2, "店长乙", 7, {});
    struct Case
    {
        std::string text;
        // True when the text must be taken as a code and granted; false when it must fail as a
        // password.
        bool code;
    };
    const Case cases[] = {{kCode, true}, {std::string(kCode).substr(0, 15), false}, {std::string(kCode) + "9", false}};
    for (const Case &c : cases) {
        auto model = Typed(c.text);
        if (!c.code)
            prompt.ExpectMessage("密码错误，请重新输入！");
        EXPECT_EQ(model->Ok(), c.code) << c.text;
    }
    // One call for three attempts proves that the 15 and 17 character texts never reached the
    // server. It is counted here, before the code attempt below adds another call.
    EXPECT_EQ(server.JournalOf("AppUserRPC.findAppUserByAuthorizeCode").size(), 1u);

    PutSaleParam(true, true);
    // The right password of the first user, so the refusal can only come from the option and not
    // from a mismatch.
    auto password = Typed("222");
    prompt.ExpectMessage("不允许账号和密码授权！");
    EXPECT_FALSE(password->Ok());
    auto code = Typed(kCode);
    EXPECT_TRUE(code->Ok()) << "a code still works";
    EXPECT_TRUE(log->Contains("开始授权码授权"));
    EXPECT_TRUE(log->Contains("完成授权码授权"));
    EXPECT_FALSE(log->Contains(kCode)) << "no code in the log";
    EXPECT_TRUE(prompt.AllAnswered());
}

// The guard's limit lies between the two times tried: a tap at 120 ms is dropped, while at 120 +
// 60 = 180 ms two taps give "22". The key C empties the box.
TEST_F(TempAuthorizeTest, AKeypadTapRightAfterOpeningTypesNothing)
{
    sale::TTempAuthorizeModel model(Env(), "经理折扣", "查询");
    model.Open();
    clock.Advance(120);
    model.Keypad('2');
    EXPECT_EQ(model.Password, "");
    clock.Advance(60);
    model.Keypad('2');
    model.Keypad('2');
    EXPECT_EQ(model.Password, "22");
    model.Keypad('C');
    EXPECT_EQ(model.Password, "");
    EXPECT_TRUE(sale::TTempAuthorizeModel::Accepts('a'));
    EXPECT_FALSE(sale::TTempAuthorizeModel::Accepts('-'));
}

// Both models use the fixture's same cached lists, so the second opening has to notice the change
// in the user table instead of repeating the first result.
TEST_F(TempAuthorizeTest, AUserDisabledAfterTheFirstOpeningIsGoneAtTheSecond)
{
    sale::TTempAuthorizeModel first(Env(), "经理折扣", "查询");
    first.Open();
    EXPECT_EQ(first.Buttons().size(), 2u);
    // User 2 is first in the list; once disabled, only user 5 is left of the two.
    Disable(2);
    sale::TTempAuthorizeModel second(Env(), "经理折扣", "查询");
    second.Open();
    EXPECT_EQ(ButtonNames(second), std::vector<std::string>{"店长戊"});
}

// Each step lays one card and opens a new model. The number on the card is matched against the
// stored AppUserAuthorizeCard, so 22220000 finds users 2 and 5, and 11110000 finds user 1.
TEST_F(TempAuthorizeTest, TheCardOfTheFirstListedUserAuthorisesOrIsRefused)
{
    // nothing on the reader
    auto none = Typed("");
    prompt.ExpectMessage("卡片读取失败，请检查卡片是否放置正确。");
    EXPECT_FALSE(none->AuthByCard());

    // a card shared by 店长乙 and 店长戊: only the first is tried
    card.LayEncryptedCard(22220000);
    auto shared = Typed("");
    ASSERT_TRUE(shared->AuthByCard());
    EXPECT_EQ(shared->Authoriser()->AppUserName, "店长乙");

    // the card of a user without the right
    card.Field().RemoveCards();
    // User 1 has no button, yet the card is recognised: the message speaks of missing rights, not
    // of an unregistered card. The search by card therefore reaches beyond the users on offer.
    card.LayEncryptedCard(11110000);
    auto cashier = Typed("");
    prompt.ExpectMessage("授权用户权限不足！");
    EXPECT_FALSE(cashier->AuthByCard());

    // an unregistered card: shown whole, logged masked
    card.Field().RemoveCards();
    card.LayEncryptedCard(87654321);
    // Something is typed beforehand to show that a refused card empties the box too.
    auto unknown = Typed("12");
    prompt.ExpectMessage("授权卡号[87654321]未登记！");
    EXPECT_FALSE(unknown->AuthByCard());
    EXPECT_EQ(unknown->Password, "");
    // The log keeps the last four digits so that an entry can still be matched to a card; the
    // check below makes sure the whole number appears nowhere.
    EXPECT_TRUE(log->Contains("授权卡号[****4321]未登记！"));
    EXPECT_FALSE(log->Contains("87654321"));
    EXPECT_TRUE(prompt.AllAnswered());
}

// The card first finds the local user, who is then looked up at the user centre. The centre's copy
// has a different name, so the authoriser's name tells which of the two was used.
TEST_F(TempAuthorizeTest, ACardUserRefreshedByTheUserCentreBringsItsLimits)
{
    // json::array is spelled out because a braced list of key and value pairs would otherwise be
    // taken for an object.
    json grants = {{"list", json::array({{{"privilegeResourceKey", kDiscountRight}, {"roleQuery", true}}})}};
    // Serves user 2 with the given property text; everything else stays equal, so the text alone
    // decides whether the refresh succeeds.
    const auto centre = [&](const std::string &property) {
        json user = {{"appUserCode", "u2"},
                     {"appUserName", "店长乙(中心)"},
                     {"appUserNum", 2},
                     {"password", "222"},
                     {"appUserProperty", property},
                     {"systemRoles",
                      {{"list", json::array({{{"systemRoleNum", 1}, {"systemRoleCategory", "POS"},
                                              {"rolePrivilegeNews", grants}}})}}}};
        server.Tenant("4020").SetDataSet("userCenterUsers", json::array({user}));
    };
    // Does the same as Typed() but with UserCenterLogin set, which Env() leaves empty; without it
    // the card tests stay with the local user.
    const auto withCentre = [this](const std::string &text) {
        sale::TTempAuthorizeEnv env = Env();
        env.UserCenterLogin = [this](const std::string &code, const std::string &password) {
            return services::rpc::CoCardRemoteRpcService::Create(*callers)->UserCenterLogin("4020", 7, code, password);
        };
        auto model = std::make_unique<sale::TTempAuthorizeModel>(std::move(env), "经理折扣", "查询");
        model->Open();
        clock.Advance(200);
        model->Password = text;
        return model;
    };
    // The card stays on the reader for both openings below.
    card.LayEncryptedCard(22220000);

    centre("<r><AppUserProperty FrontTILLUser=\"1\" UserMaxDiscount=\"30\"/></r>");
    auto fresh = withCentre("");
    ASSERT_TRUE(fresh->AuthByCard());
    EXPECT_EQ(fresh->Authoriser()->AppUserName, "店长乙(中心)");
    // Asserted, not merely expected, because the next line dereferences the pointer.
    ASSERT_NE(fresh->Authoriser()->PeekUserProperty(), nullptr) << "the property read from the centre's text";
    EXPECT_DOUBLE_EQ(fresh->Authoriser()->PeekUserProperty()->UserMaxDiscount, 30);

    // a property document the reader refuses: the refresh failed, the listed user stays
    centre("<r><AppUserProperty UserMaxDiscount=\"1\"/></r>");
    // A failed refresh is no refusal: the card still authorises, under the local name without the
    // (中心) suffix, and the failure is only logged.
    auto broken = withCentre("");
    ASSERT_TRUE(broken->AuthByCard());
    EXPECT_EQ(broken->Authoriser()->AppUserName, "店长乙");
    EXPECT_TRUE(log->Contains("用户中心读取授权用户失败："));
    EXPECT_FALSE(HoldsNumber(log->Text(), "222")) << "the decrypted password is never logged";
    EXPECT_TRUE(prompt.AllAnswered());
}

// Grants role 1 a second right, 消费卡反存款, and uses the same card as before. The extra message
// belongs to this operation: the card granted for 经理折扣 above expects none.
TEST_F(TempAuthorizeTest, TheCardForACardReversalAsksToTakeTheCardAway)
{
    model::TRolePrivilegeNew grant;
    model::TPrivilegeResourceNew right;
    right.PrivilegeResourceKey = 502;
    right.PrivilegeResourceName = "消费卡反存款";
    right.PrivilegeResourceCategory = "POS";
    // The right and its grant are saved before the model opens, since SetUp knows only the
    // discount right.
    localdb::CoPrivilegeResourceNewDao::Create(Session(), "Firebird")->Save(right);
    grant.SystemRoleNum = 1;
    grant.PrivilegeResourceKey = 502;
    grant.SystemBookCode = "1001";
    grant.RoleQuery = true;
    localdb::TRolePrivilegeNewFBDao(Session(), "Firebird").Save(grant);
    card.LayEncryptedCard(22220000);
    auto model = Typed("", "消费卡反存款");
    prompt.ExpectMessage("授权成功，请移走授权卡！");
    EXPECT_TRUE(model->AuthByCard());
    EXPECT_TRUE(prompt.AllAnswered());
}

// The till is branch 7. A user of branch 6 passes with {2, 7} and fails with {2, 8} or an empty
// list; users of branch 7 itself and of branch 99 pass with no list at all.
TEST_F(TempAuthorizeTest, ACodeUserOfAnotherBranchMustListThisOne)
{
    struct Case
    {
        std::vector<int> queryBranches;
        int branch;
        // False means the refusal for a foreign branch is expected, and no authoriser is looked
        // at.
        bool granted;
    };
    const Case cases[] = {{{2, 7}, 6, true}, {{2, 8}, 6, false}, {{}, 6, false}, {{}, 99, true}, {{}, 7, true}};
    for (const Case &c : cases) {
        ServeCodeUser(20, "赵六", c.branch, c.queryBranches);
        auto model = Typed(kCode);
        if (!c.granted)
            prompt.ExpectMessage("非当前门店用户不允许授权！");
        EXPECT_EQ(model->Ok(), c.granted) << c.branch;
        if (c.granted) {
            EXPECT_EQ(model->Authoriser()->AppUserName, "赵六");
        }
    }
    EXPECT_TRUE(prompt.AllAnswered());
}

// Every case sends the same code and changes only what the server answers, so each message is tied
// to one cause. Ok() returning false is what keeps the dialog open.
TEST_F(TempAuthorizeTest, CodeRefusalsNameTheUserAndKeepTheDialogOpen)
{
    ServeCodeUser(20, "赵六", 7, {}, /*withRight*/ false);
    auto lacking = Typed(kCode, "经理折扣", "查询");
    prompt.ExpectMessage("授权用户[赵六]没有操作[经理折扣][查询]的权限！");
    EXPECT_FALSE(lacking->Ok());

    ServeCodeUser(20, "赵六", 7, {}, true, /*state*/ 2);
    auto disabled = Typed(kCode);
    prompt.ExpectMessage("授权用户权限已停用！");
    EXPECT_FALSE(disabled->Ok());

    // The deleted user still has the right and an enabled state, and gets the message about
    // insufficient rights, not the one for a disabled user.
    ServeCodeUser(20, "赵六", 7, {}, true, 1, /*deleted*/ true);
    auto deleted = Typed(kCode);
    prompt.ExpectMessage("授权用户权限不足！");
    EXPECT_FALSE(deleted->Ok());

    // the server knows no user by the code
    server.Tenant("4020").SetDataSet("authorizeCodeUsers", json::array());
    auto unknown = Typed(kCode);
    prompt.ExpectMessage("授权码无效，请重新输入！");
    EXPECT_FALSE(unknown->Ok());
    EXPECT_EQ(unknown->Password, "");

    // a failing call: the system box, and the box emptied
    server.PlanFault("AppUserRPC.findAppUserByAuthorizeCode", {fakecenter::TenantFault::Kind::ErrorWithCode, 500, "boom"});
    auto failing = Typed(kCode);
    prompt.Expect(PromptKind::SystemBox).WithCaption("提示");
    EXPECT_FALSE(failing->Ok());
    EXPECT_EQ(failing->Password, "");
    // rfind with position 0 tests for a prefix; the details of the error follow the line break and
    // are left unchecked.
    EXPECT_TRUE(prompt.Shown().back().text.rfind("查询授权用户错误：\r\n", 0) == 0);
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(TempAuthorizeTest, TheRightsCheckAsksTheRegisteredDialogAndNamesTheAuthoriser)
{
    // A blank user without rights is signed in, so the check can succeed only through the
    // authoriser.
    state->User = std::make_shared<model::TAppUser>();
    // Stands in for the dialog: each request opens its own model and types the password of 店长乙.
    // The user is returned as a shared pointer and so outlives the model, which ends with the
    // callback.
    RegisterAuthorizer(std::make_shared<sale::TTouchTempAuthorizer>(
        [this](const std::string &module, const std::string &operation) -> std::shared_ptr<const model::TAppUser> {
            sale::TTempAuthorizeModel model(Env(), module, operation);
            model.Open();
            model.Password = "222";
            return model.Ok() ? model.Authoriser() : nullptr;
        }));
    std::string authoriser;
    EXPECT_TRUE(CheckPrivilege("经理折扣", authoriser, "查询"));
    EXPECT_EQ(authoriser, "店长乙");
    std::shared_ptr<const model::TAppUser> user;
    EXPECT_TRUE(sale::RequestTempAuthorizationUser("经理折扣", user, "查询"));
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(user->AppUserNum, 2);
    RegisterAuthorizer(nullptr);
    // Filled beforehand to prove that a request without a registered authoriser clears the name
    // and does not leave a stale one behind.
    authoriser = "old";
    EXPECT_FALSE(sale::RequestTempAuthorization("经理折扣", authoriser, "查询"));
    EXPECT_EQ(authoriser, "");

    // without the option the refusal is shown and nobody is asked
    PutSaleParam(false, false);
    prompt.ExpectConfirm("当前用户没有[经理折扣][查询]权限！");
    EXPECT_FALSE(CheckPrivilege("经理折扣", authoriser, "查询"));
    EXPECT_TRUE(prompt.AllAnswered());
}

// Drives the real widget over the model with clicks and key presses. The tap guard follows the
// fixed clock and the focus keeper follows the manual scheduler, so each is moved separately.
TEST_F(TempAuthorizeTest, TheDialogGuardsTheKeypadKeepsTheFocusAndTakesEnterF1AndEsc)
{
    uitest::EnsureApp();
    // Declared outside the block so that it outlives the dialog and can be asked afterwards
    // whether any task is still waiting.
    testsupport::ManualScheduler scheduler;
    {
        sale::TTempAuthorizeModel model(Env(), "经理折扣", "查询");
        model.Open();
        sale::TFrmTempAuthorize dialog(model, true, nullptr, &scheduler);
        EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8("用户授权"));
        EXPECT_EQ(dialog.size(), QSize(407, 504));
        for (const char *caption : {"授权(Enter)", "IC卡授权(F1)", "取消授权(ESC)", "CE"})
            EXPECT_NE(dialog.Key(QString::fromUtf8(caption)), nullptr) << caption;
        // Buttons count from 0, so index 1 is the second and last user and index 2 does not exist.
        EXPECT_NE(dialog.UserButton(1), nullptr);
        EXPECT_EQ(dialog.UserButton(2), nullptr) << "the two who hold the right";

        // The same times as in the model's test, 120 and then 180 ms after opening, now through
        // the real buttons.
        clock.Advance(120);
        dialog.Key("2")->click();
        EXPECT_EQ(dialog.Box()->text(), "") << "a tap 120 ms after showing types nothing";
        clock.Advance(60);
        for (int i = 0; i < 3; ++i)
            dialog.Key("2")->click();
        EXPECT_EQ(dialog.Box()->text(), "222");

        // The selection is taken away first, so finding the text selected after one second can
        // only be the keeper's doing.
        dialog.Box()->deselect();
        scheduler.Advance(std::chrono::milliseconds(1000));
        EXPECT_EQ(dialog.Box()->selectedText(), "222") << "the focus keeper selects the box's text";
        EXPECT_EQ(dialog.focusWidget(), dialog.Box());

        // Right moves the choice from 店长乙 to 店长戊. The box still holds 222, the password of the
        // former, so Return is refused and empties it.
        QTest::keyClick(dialog.Box(), Qt::Key_Right);
        EXPECT_EQ(model.Current, 1);
        prompt.ExpectMessage("密码错误，请重新输入！");
        QTest::keyClick(dialog.Box(), Qt::Key_Return);
        EXPECT_EQ(dialog.Box()->text(), "");
        // The hyphen is filtered out as typed, leaving 555, the password of 店长戊. The main Return
        // key was tried above; the keypad's Enter has to confirm as well.
        QTest::keyClicks(dialog.Box(), "5-55");
        EXPECT_EQ(dialog.Box()->text(), "555") << "only digits and letters reach the box";
        QTest::keyClick(dialog.Box(), Qt::Key_Enter);
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(model.Authoriser()->AppUserName, "店长戊");
    }
    EXPECT_EQ(scheduler.Pending(), 0u) << "the keeper stops with the dialog";

    card.LayEncryptedCard(22220000);
    sale::TTempAuthorizeModel byCard(Env(), "经理折扣", "查询");
    byCard.Open();
    // The false argument takes the key names out of the captions, but F1 must go on working.
    // Nothing is typed, so the card alone authorises.
    sale::TFrmTempAuthorize cardDialog(byCard, false, nullptr, &scheduler);
    EXPECT_NE(cardDialog.Key("授权"), nullptr) << "no keys in the captions without shortcuts";
    QTest::keyClick(cardDialog.Box(), Qt::Key_F1);
    EXPECT_EQ(cardDialog.result(), QDialog::Accepted);
    EXPECT_EQ(byCard.Authoriser()->AppUserName, "店长乙");

    // Escape must end the dialog as rejected and leave the model without an authoriser.
    sale::TTempAuthorizeModel cancelled(Env(), "经理折扣", "查询");
    cancelled.Open();
    sale::TFrmTempAuthorize cancelDialog(cancelled, false, nullptr, &scheduler);
    cancelDialog.show();
    QTest::keyClick(cancelDialog.Box(), Qt::Key_Escape);
    EXPECT_EQ(cancelDialog.result(), QDialog::Rejected);
    EXPECT_EQ(cancelled.Authoriser(), nullptr);
    EXPECT_TRUE(prompt.AllAnswered());
}

// Characters before the last four become stars, so eight digits give "****4321". Text of four
// characters or fewer has nothing to hide and comes back unchanged, the empty one included.
TEST(MaskedCardNumberTest, OnlyTheLastFourCharactersStay)
{
    EXPECT_EQ(sale::MaskedCardNumber("87654321"), "****4321");
    EXPECT_EQ(sale::MaskedCardNumber("4321"), "4321");
    EXPECT_EQ(sale::MaskedCardNumber(""), "");
}

} // namespace
} // namespace params
