/*
 * Checks how the privilege rows of a user's roles turn into a yes or no for a named privilege and
 * action. The fixture builds the checker over cached lists that read from a fake factory, and
 * gives it a callback that plays the server and logs what it was asked. Tests build users with
 * MakeUser, then either pass them in directly or place them in the host cache, the fake's local
 * users or the remote users. Load counters and the log show whether an answer came from a cache or
 * a fresh read.
 */
#include "params/session/Privileges.h"

#include "HostFixture.h"
#include "OrgFakes.h"
#include "core/Exception.h"
#include "support/ScriptedPrompt.h"

#include <gtest/gtest.h>

namespace params {
namespace {

using namespace params::testing;

// Tests fill this by position, so {"库存查询", true, true, 7} means query on, export on, key 7.
// Reordering the fields would silently change the cases.
struct RowDef
{
    std::string Name;
    bool Query = false;
    bool Export = false;
    int Key = 0;
};

struct RoleDef
{
    std::string Category;
    std::vector<RowDef> Rows;
};

std::unique_ptr<model::TAppUser>
MakeUser(int num, const std::string &code, const std::vector<RoleDef> &roles)
{
    auto user = std::make_unique<model::TAppUser>();
    user->AppUserNum = num;
    user->AppUserCode = code;
    // With no roles the user gets no role list set at all, rather than an empty one.
    if (roles.empty())
        return user;
    auto list = std::make_unique<model::TSystemRoleArray>();
    for (const RoleDef &def : roles) {
        model::TSystemRole *role = list->Add();
        role->SystemRoleCategory = def.Category;
        auto rows = std::make_unique<model::TRolePrivilegeNewArray>();
        for (const RowDef &r : def.Rows) {
            model::TRolePrivilegeNew *row = rows->Add();
            row->PrivilegeResourceName = r.Name;
            row->PrivilegeResourceKey = r.Key;
            row->RoleQuery = r.Query;
            row->RoleExport = r.Export;
        }
        role->SetRolePrivilegeNews(std::move(rows));
    }
    user->SetSystemRoleList(std::move(list));
    return user;
}

class PrivilegesTest : public ::testing::Test, public HostFixture
{
protected:
    // MakeHost has to come first, because the lists take their cache context from hostServices.
    PrivilegesTest()
    {
        MakeHost();
        lists = std::make_unique<TCachedLists>(
            hostServices->CacheContext(), factory, prompt, kTillBook, 3);
        privileges = std::make_unique<TPrivileges>(
            *lists,
            [this](const std::string &book, int num) -> std::unique_ptr<model::TAppUser> {
                // Logged before the search, so a question that finds nobody is recorded too, in
                // the form book/number.
                remoteAsked.push_back(book + "/" + std::to_string(num));
                for (int i = 0; i < remoteUsers.Count(); ++i)
                    if (remoteUsers[i]->AppUserNum == num)
                        return CopyOf(*remoteUsers[i]);
                return nullptr;
            },
            false);
        // Key 7 belongs to category WMS and key 8 to POS; the row repair test relies on both
        // pairs.
        model::TPrivilegeResourceNew *wms = factory.Privileges->Catalogue.Add();
        wms->PrivilegeResourceKey = 7;
        wms->PrivilegeResourceName = "库存查询";
        wms->PrivilegeResourceCategory = "WMS";
        model::TPrivilegeResourceNew *named = factory.Privileges->Catalogue.Add();
        named->PrivilegeResourceKey = 8;
        named->PrivilegeResourceName = "前台退货";
        named->PrivilegeResourceCategory = "POS";
    }

    void LogIn(std::unique_ptr<model::TAppUser> user)
    {
        // The previous entry is dropped first, so the new user replaces whoever was cached under
        // this key.
        hostServices->RemoveCache("ActiveAppUser");
        auto list = std::make_unique<model::TAppUserArray>();
        list->Add(std::move(user));
        hostServices->AddCache("ActiveAppUser", std::move(list), -1, -1);
    }

    void NewUserCentre(bool on)
    {
        factory.Resources->Params["ENABLE_USER_CENTER_V2"] = on ? "TRUE" : "false";
        // Without this the check could go on using the switch value cached by an earlier case.
        hostServices->RemoveCache("ENABLE_USER_CENTER_V2");
    }

    model::TAppUserArray remoteUsers;
    std::vector<std::string> remoteAsked;
    FakeOrgFactory factory;
    testsupport::ScriptedPrompt prompt;
    std::unique_ptr<TCachedLists> lists;
    // Declared last and so destroyed first, since it holds a reference to lists and a callback
    // that reads remoteUsers.
    std::unique_ptr<TPrivileges> privileges;
};

TEST_F(PrivilegesTest, CaseTable)
{
    // The stored name has blanks around it while the cases ask for the bare name, so a match must
    // ignore them.
    const RoleDef sales{"WEB用户角色", {{" 前台销售 ", true, false}}};
    const RoleDef salesOther{"POS角色", {{"前台销售", true, true}}};
    const RoleDef webNone{"WEB用户角色", {{"前台销售", false, false}}};
    struct Case
    {
        const char *Why;
        std::vector<RoleDef> Roles;
        const char *Code;
        bool UserCentre;
        const char *Action;
        bool Expected;
    };
    // With several roles, only those of the web category count: two POS roles that both allow the
    // query still give false. When two web roles exist, the switch matters: on, the second may
    // grant what the first refuses; off, the first one decides.
    const Case cases[] = {
        {"one role, query on", {sales}, "u", false, "查询", true},
        {"one role, export off", {sales}, "u", false, "导出", false},
        {"unknown action", {sales}, "u", false, "打开", false},
        {"admin without roles", {}, "admin", false, "删除", true},
        {"no roles", {}, "u", false, "查询", false},
        {"second role is the only web role, centre on",
         {salesOther, sales},
         "u",
         true,
         "查询",
         true},
        {"second role is the only web role, centre off",
         {salesOther, sales},
         "u",
         false,
         "查询",
         true},
        {"two web roles, second grants, centre on", {webNone, sales}, "u", true, "查询", true},
        {"two web roles, second grants, centre off", {webNone, sales}, "u", false, "查询", false},
        {"no web role among several", {salesOther, salesOther}, "u", true, "查询", false},
    };
    for (const Case &c : cases) {
        NewUserCentre(c.UserCentre);
        auto user = MakeUser(1, c.Code, c.Roles);
        EXPECT_EQ(privileges->CheckUserPrivilege(*user, "前台销售", c.Action), c.Expected) << c.Why;
    }
    // This privilege is granted for the query even to a user without any roles.
    auto nobody = MakeUser(2, "u", {});
    EXPECT_TRUE(privileges->CheckUserPrivilege(*nobody, "插件查看", "查询"));
}

TEST_F(PrivilegesTest, RowRepairSkipsWmsRowsAndNamesKeyedRows)
{
    // The first row matches by name and has both flags on, yet its key 7 leads to a WMS entry. The
    // second has no name and must get it from the catalogue through key 8.
    auto user =
        MakeUser(1, "u", {{"WEB用户角色", {{"库存查询", true, true, 7}, {"", true, false, 8}}}});
    EXPECT_FALSE(privileges->CheckUserPrivilege(*user, "库存查询", "查询"))
        << "a WMS row grants nothing";
    EXPECT_TRUE(privileges->CheckUserPrivilege(*user, "前台退货", "查询"));
    // Read from the same user that was checked, which shows that the name was written into its own
    // row and that the row kept its position.
    const auto *rows = user->PeekSystemRoleList()->GetItems(0)->GetRolePrivilegeNews();
    EXPECT_EQ(rows->GetItems(1)->PrivilegeResourceName, "前台退货") << "the row keeps its name";
    privileges->CheckUserPrivilege(*user, "前台退货", "查询");
    EXPECT_EQ(factory.Privileges->Loads, 1) << "the catalogue is cached";
}

TEST_F(PrivilegesTest, LoggedInUserTipAndRaise)
{
    EXPECT_TRUE(privileges->HasPrivilege("插件查看", "查询")) << "even with nobody logged in";
    // The tip must be scripted before the call that shows it. It names privilege and action, while
    // the raised text below names the privilege alone.
    prompt.Expect(testsupport::PromptKind::Tip, "当前用户没有[前台销售][查询]权限！");
    EXPECT_FALSE(privileges->CheckPrivilegeWithTip("前台销售", "查询"));
    try {
        privileges->CheckPrivilegeOrRaise("前台销售", "查询");
        // Reached only if nothing was thrown; FAIL ends the test there.
        FAIL();
    } catch (const core::EClientHint &e) {
        EXPECT_EQ(e.Text(), "当前用户没有[前台销售]权限!");
    }

    LogIn(MakeUser(1, "u", {{"WEB用户角色", {{"前台销售", true, false}}}}));
    EXPECT_TRUE(privileges->CheckPrivilegeWithTip("前台销售", "查询"));
    EXPECT_NO_THROW(privileges->CheckPrivilegeOrRaise("前台销售", "查询"));
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(PrivilegesTest, RolelessUserIsCheckedWithItsOwnCopy)
{
    // User 1 has roles locally; user 2 has none locally and is read from the server.
    factory.Users->Users.Add(MakeUser(1, "u1", {{"WEB用户角色", {{"前台销售", true, false}}}}));
    factory.Users->Users.Add(MakeUser(2, "u2", {}));
    // The centre knows user 2 with the row but without the query flag.
    remoteUsers.Add(MakeUser(2, "u2", {{"WEB用户角色", {{"前台销售", false, false}}}}));

    // These carry the numbers of stored users but no roles, so the answer has to come from the
    // copy found by number.
    auto roleless1 = MakeUser(1, "u1", {});
    EXPECT_TRUE(privileges->HasPrivilege("前台销售", "查询", roleless1.get()));
    auto roleless2 = MakeUser(2, "u2", {});
    EXPECT_FALSE(privileges->HasPrivilege("前台销售", "查询", roleless2.get()))
        << "user 2 is never judged by user 1's roles";
    // User 1 had roles locally, so the server was asked about user 2 alone.
    EXPECT_EQ(remoteAsked, std::vector<std::string>{std::string(kTillBook) + "/2"});

    privileges->HasPrivilege("前台销售", "查询", roleless1.get());
    privileges->HasPrivilege("前台销售", "查询", roleless2.get());
    EXPECT_EQ(factory.Users->ReadLoads, 2) << "each copy is cached by its user number";
    EXPECT_EQ(remoteAsked.size(), 1u);
}

} // namespace
} // namespace params
