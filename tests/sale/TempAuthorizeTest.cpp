// The supervisor's temporary authorisation over the till's real user table: only the branch's
// users who hold the right are offered, the chosen user's password grants it, and the rights
// check hands that user to its caller.
#include "HostFixture.h"
#include "LocalDbFixture.h"
#include "config/TenantLists.h"
#include "core/Codec.h"
#include "localdb/SystemBookFBDao.h"
#include "localdb/basedata/AppUserFBDao.h"
#include "localdb/basedata/BranchFBDao.h"
#include "localdb/basedata/PrivilegeFBDaos.h"
#include "localdb/factory/LocalServiceRegistry.h"
#include "model/state.h"
#include "params/cache/ParamCacheKeys.h"
#include "params/rights/RightsChecks.h"
#include "params/rights/TempAuthorizer.h"
#include "params/session/OrgServiceFactory.h"
#include "params/session/Privileges.h"
#include "params/session/SessionState.h"
#include "params/sources/ParamSources.h"
#include "support/ScriptedPrompt.h"

#include <gtest/gtest.h>

namespace params {
namespace {

using testsupport::PromptKind;

constexpr int kDiscountRight = 501;
constexpr const char *kKey = "00112233445566778899AABBCCDDEEFF";

class TempAuthorizerTest : public localdbtest::LocalDbTest, public testing::HostFixture
{
protected:
    void SetUp() override
    {
        LocalDbTest::SetUp();
        MakeHost();
        localdb::RegisterLocalDbServices();
        model::TSystemBook book;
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
        grant.RoleQuery = true;
        localdb::TRolePrivilegeNewFBDao(Session(), "Firebird").Save(grant);

        StoreUser(1, "收银甲", 2, "111");
        StoreUser(2, "店长乙", 1, "222");
        StoreUser(3, "店长丙", 1, "333", /*disabled*/ true);
        StoreUser(4, "店长丁", 1, "444", false, /*company*/ "C-9");

        state = std::make_unique<TSessionState>(*hostServices, *hostServices, sources, tenants);
        state->Book = "1001";
        state->Branch = 7;
        lists = std::make_unique<TCachedLists>(hostServices->CacheContext(), factory, prompt, "1001", 7);
        rights = std::make_unique<TPrivileges>(*lists, nullptr, false);
        state->Lists = lists.get();
        state->Rights = rights.get();
        scoped = std::make_unique<TScopedSession>(*state);
        PutSaleParam(true, false);
    }
    void TearDown() override
    {
        RegisterAuthorizer(nullptr);
        scoped.reset();
        state.reset();
        localdb::UnregisterLocalDbServices();
        LocalDbTest::TearDown();
    }

    void StoreUser(int num, const std::string &name, int role, const std::string &password, bool disabled = false,
                   const std::string &company = {})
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
        auto userState = std::make_unique<model::TState>();
        userState->Code = disabled ? 2 : 1;
        user.SetAppUserState(std::move(userState));
        localdb::CoAppUserFBDao::Create(Session(), "Firebird")->Save(user);
        if (num == 1) {
            // the cashier logged in: the first user, without the right
            auto logged = std::make_shared<model::TAppUser>();
            logged->AppUserNum = 1;
            logged->AppUserName = name;
            cashier = logged;
        }
    }
    void PutSaleParam(bool enableAuthorisation, bool noPasswords)
    {
        auto list = std::make_unique<model::TPosSaleParamArray>();
        model::TPosSaleParam *sale = list->Add();
        sale->EnableUserAuthorization = enableAuthorisation;
        sale->NotAllowedUseAccPwdAuth = noPasswords;
        hostServices->RemoveCache(cachekey::PosSaleParam);
        hostServices->AddCache(cachekey::PosSaleParam, std::move(list), -1, -1);
    }

    TFactoryParamSources sources;
    config::TTenantLists tenants;
    TLocalFirstOrgFactory factory;
    testsupport::ScriptedPrompt prompt;
    std::unique_ptr<TSessionState> state;
    std::unique_ptr<TCachedLists> lists;
    std::unique_ptr<TPrivileges> rights;
    std::unique_ptr<TScopedSession> scoped;
    std::shared_ptr<const model::TAppUser> cashier;
};

TEST_F(TempAuthorizerTest, OnlyUsersWithTheRightAreOfferedAndThePasswordGrantsIt)
{
    state->User = cashier;
    TTempAuthorizer authorizer(prompt, *lists, *rights);
    // the offer holds the one enabled branch user with the right (the choices are the text);
    // a wrong password is said and asked again
    prompt.Expect(PromptKind::SelectCombo, "店长乙").AnswerIndex(0);
    prompt.Expect(PromptKind::InputPassword, "用户授权").Answer("999");
    prompt.ExpectMessage("密码错误，请重新输入！");
    prompt.Expect(PromptKind::InputPassword, "用户授权").Answer(" 222 ");
    auto user = authorizer.RequestTempAuthorization("经理折扣", "查询");
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(user->AppUserNum, 2);
    EXPECT_EQ(user->AppUserName, "店长乙");
    EXPECT_TRUE(prompt.AllAnswered());

    // a cancelled password goes back to the choice; a cancelled choice ends without a user
    prompt.Expect(PromptKind::SelectCombo, "店长乙").AnswerIndex(0);
    prompt.Expect(PromptKind::InputPassword).Cancel();
    prompt.Expect(PromptKind::SelectCombo).Cancel();
    EXPECT_EQ(authorizer.RequestTempAuthorization("经理折扣", "查询"), nullptr);

    // a right nobody holds: nobody to choose
    prompt.ExpectMessage("请选择授权用户！");
    EXPECT_EQ(authorizer.RequestTempAuthorization("整单取消", "查询"), nullptr);

    // the tenant allows no password authorisation
    PutSaleParam(true, true);
    prompt.ExpectMessage("不允许账号和密码授权！");
    EXPECT_EQ(authorizer.RequestTempAuthorization("经理折扣", "查询"), nullptr);
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(TempAuthorizerTest, TheRegisteredAuthoriserServesTheRightsCheck)
{
    state->User = cashier;
    EXPECT_EQ(GetAuthorizer(), nullptr);
    RegisterAuthorizer(std::make_shared<TTempAuthorizer>(prompt, *lists, *rights));
    ASSERT_NE(GetAuthorizer(), nullptr);
    prompt.Expect(PromptKind::SelectCombo, "店长乙").AnswerIndex(0);
    prompt.Expect(PromptKind::InputPassword).Answer("222");
    std::shared_ptr<const model::TAppUser> authoriser;
    EXPECT_TRUE(CheckPrivilegeUser("经理折扣", authoriser, "查询"));
    ASSERT_NE(authoriser, nullptr);
    EXPECT_EQ(authoriser->AppUserName, "店长乙");

    // without the option the refusal is shown and nobody is asked
    PutSaleParam(false, false);
    prompt.ExpectConfirm("当前用户没有[经理折扣][查询]权限！");
    EXPECT_FALSE(CheckPrivilegeUser("经理折扣", authoriser, "查询"));
    EXPECT_EQ(authoriser, nullptr);
    EXPECT_TRUE(prompt.AllAnswered());
}

} // namespace
} // namespace params
