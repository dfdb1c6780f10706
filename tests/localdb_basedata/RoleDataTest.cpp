/*
 * Checks how roles, their grants and the rights list are stored and read back on the embedded
 * database. The fixture stores two roles with one grant apiece and links user 1 to both. Role
 * lookups run either directly against the tables or through a list cached in the host, which is
 * why the host must be set before the DAO is used. Storing grants drops that cached list, so the
 * next lookup reads the new state. The last test sends a rights download through the service and
 * compares the table with what was there before.
 */
#include "BaseDataTest.h"
#include "localdb/basedata/LocalPrivilegeService.h"
#include "localdb/basedata/PrivilegeFBDaos.h"
#include "model/settings.h"
#include "support/TestHost.h"

#include <gtest/gtest.h>

using namespace basedatatest;

namespace {

// The role comes back without grants. Passing it to SaveRolePrivileges unchanged therefore clears
// the stored grants of that number.
std::unique_ptr<model::TSystemRole> Role(int num)
{
    auto role = std::make_unique<model::TSystemRole>();
    role->SystemRoleNum = num;
    role->SystemBookCode = "1001";
    role->SystemRoleName = "角色" + std::to_string(num);
    role->SystemRoleCategory = "POS";
    return role;
}

// Adds the grant to the object in memory; it reaches the table when SaveRolePrivileges is called
// for the role.
void Grant(model::TSystemRole &role, int key, bool edit)
{
    model::TRolePrivilegeNew *g = role.GetRolePrivilegeNews()->Add();
    g->PrivilegeResourceKey = key;
    g->SystemRoleNum = role.SystemRoleNum;
    g->SystemBookCode = "1001";
    g->RoleQuery = true;
    g->RoleEdit = edit;
}

} // namespace

class RoleDataTest : public BaseDataTest
{
protected:
    void SetUp() override
    {
        BaseDataTest::SetUp();
        services::SetHost(&host);
        BranchDao().Save(*MakeBranch(7));
        for (int num : {2, 5}) {
            auto role = Role(num);
            // The grant key is derived from the role number, 102 for role 2 and 105 for role 5, so
            // a test can tell whether a role came back with its own grant or with that of the
            // other.
            Grant(*role, 100 + num, true);
            Roles().Save(*role);
            // Save and SaveRolePrivileges are separate steps: the first stores the role, the
            // second its grants.
            Roles().SaveRolePrivileges(*role);
        }
        Exec("INSERT INTO app_user (app_user_num, system_book_code, app_user_code, app_user_name, "
             "app_user_password, app_user_state_code, app_user_state_name) VALUES (1, '1001', "
             "'u1', 'U', 'x', 1, 'ok')");
        Exec("INSERT INTO user_role VALUES (1, 5)");
        Exec("INSERT INTO user_role VALUES (1, 2)");
    }
    void TearDown() override
    {
        // The host is a member of this fixture, so the global pointer is cleared before the object
        // goes away; otherwise it would point to a destroyed host once the test ends.
        services::SetHost(nullptr);
        BaseDataTest::TearDown();
    }

    testsupport::TestHost host; // the role list is cached in the host's cache
    localdb::TSystemRoleFBDao Roles() { return {Session(), "Firebird"}; }
};

TEST_F(RoleDataTest, RolesOfAUserComeWithTheirGrants)
{
    auto found = Roles().FindByUser(1);
    ASSERT_EQ(2, found->Count());
    for (int i = 0; i < found->Count(); ++i) {
        const model::TSystemRole *role = found->GetItems(i);
        ASSERT_TRUE(role->PeekRolePrivilegeNews());
        ASSERT_EQ(1, role->PeekRolePrivilegeNews()->Count());
        EXPECT_EQ(100 + role->SystemRoleNum,
                  role->PeekRolePrivilegeNews()->GetItems(0)->PrivilegeResourceKey);
        EXPECT_TRUE(role->PeekRolePrivilegeNews()->GetItems(0)->RoleEdit);
    }
    EXPECT_EQ(0, Roles().FindByUser(9)->Count());

    // deleting a role removes its grants; the user's link to it stays but finds nothing
    Roles().Delete(*Role(2));
    EXPECT_EQ(0, Scalar("SELECT COUNT(*) FROM role_privilege_new WHERE system_role_num = 2"));
    EXPECT_EQ(2, Scalar("SELECT COUNT(*) FROM user_role"));
    EXPECT_EQ(1, Roles().FindByUser(1)->Count());
    EXPECT_EQ(0.0, Roles().FindMaxLastEditTime("9999").Value());
}

TEST_F(RoleDataTest, CachedRolesAreCopiesAndAStoredGrantIsSeenAtOnce)
{
    auto first = Roles().FindByUserCached(1);
    ASSERT_EQ(2, first->Count());
    // The first cached lookup fills the entry; the later check for its absence means something
    // because it was seen here.
    EXPECT_TRUE(host.Cache.Get(localdb::kRoleCacheName));
    first.reset(); // freeing the copies leaves the cached list whole
    auto again = Roles().FindByUserCached(1);
    ASSERT_EQ(2, again->Count());
    EXPECT_TRUE(again->GetItems(0)->PeekRolePrivilegeNews()->GetItems(0)->RoleEdit);

    // a download revokes the edit right of role 5: the next cached read must not keep it
    auto role = Role(5);
    // Role(5) starts with an empty list, so this single grant without the edit right replaces the
    // stored one.
    Grant(*role, 105, false);
    Roles().SaveRolePrivileges(*role);
    EXPECT_FALSE(host.Cache.Get(localdb::kRoleCacheName));
    auto after = Roles().FindByUserCached(1);
    // Role 5 is searched for by number because the test does not depend on the order of the
    // returned roles.
    for (int i = 0; i < after->Count(); ++i) {
        if (after->GetItems(i)->SystemRoleNum == 5) {
            EXPECT_FALSE(after->GetItems(i)->PeekRolePrivilegeNews()->GetItems(0)->RoleEdit);
        }
    }

    // an empty grant list removes every grant of the role
    auto bare = Role(5);
    Roles().SaveRolePrivileges(*bare);
    EXPECT_EQ(0, Roles().FindRolePrivileges(5)->Count());
}

TEST_F(RoleDataTest, RightsDownloadInsertsUpdatesAndKeepsMissingRights)
{
    localdb::TLocalPrivilegeService service;
    localdb::TPrivilegeResourceNewFBDao dao(Session(), "Firebird");
    model::TPrivilegeResourceNew old;
    old.PrivilegeResourceKey = 1;
    old.PrivilegeResourceName = "旧名";
    // Rights 1 and 3 are stored beforehand and the download carries 1 and 2. So 1 is updated, 2 is
    // inserted and 3, which the set does not mention, stays: three rows in all.
    dao.Save(old);
    model::TPrivilegeResourceNew kept;
    kept.PrivilegeResourceKey = 3;
    kept.PrivilegeResourceName = "保留";
    dao.Save(kept);

    auto d = Download("权限", "p1");
    auto *changed = d->GetPrivilegeResourceNewList()->Add();
    changed->PrivilegeResourceKey = 1;
    changed->PrivilegeResourceName = "库存查询";
    changed->PrivilegeResourceQuery = true;
    auto *fresh = d->GetPrivilegeResourceNewList()->Add();
    fresh->PrivilegeResourceKey = 2;
    fresh->PrivilegeResourceName = "新权限";
    fresh->PrivilegeResourceParentKey = 1;
    service.Synchronize(d.get());

    auto all = service.FindNewAll();
    EXPECT_EQ(3, all->Count());
    EXPECT_EQ("库存查询", dao.Read(1)->PrivilegeResourceName);
    EXPECT_TRUE(dao.Read(1)->PrivilegeResourceQuery);
    EXPECT_EQ(1, dao.Read(2)->PrivilegeResourceParentKey);
    EXPECT_TRUE(dao.Read(3));

    // the same digest again: nothing is written even though the content differs
    changed->PrivilegeResourceName = "不会保存";
    service.Synchronize(d.get());
    EXPECT_EQ("库存查询", dao.Read(1)->PrivilegeResourceName);

    // FindAll does not return the rights just stored, while FindNewAll gave three; the two calls
    // are not interchangeable.
    EXPECT_EQ(0, service.FindAll()->Count());
    EXPECT_THROW(service.Import(nullptr), core::Exception);
}
