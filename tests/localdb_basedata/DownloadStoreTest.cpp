// The stores of the downloaded roles and branch resources on a real embedded database: the
// digest skip, what a set replaces and keeps, and a failure that leaves everything as it was.
#include "BaseDataTest.h"
#include "config/TenantLists.h"
#include "localdb/FailureDump.h"
#include "localdb/basedata/BranchResourceFBDao.h"
#include "localdb/basedata/LocalBranchResourceService.h"
#include "localdb/basedata/LocalSystemRoleService.h"
#include "localdb/basedata/PrivilegeFBDaos.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

using namespace basedatatest;

namespace {

// Builds one role with one grant for each key and leaves it in the set's list; nothing reaches the
// database until Synchronize. The role number is appended to the name, so "O'Brien" with 2 is
// stored as "O'Brien2". RoleExport is true for even keys, which gives the expected strings both
// values of the flag: key 20 prints as "20x", key 21 as "21".
void AddRole(model::TSynchBasic &set,
             int num,
             std::vector<int> grants,
             const std::string &name = "角色")
{
    model::TSystemRole *role = set.GetSystemRoleList()->Add();
    role->SystemRoleNum = num;
    role->SystemBookCode = "1001";
    role->SystemRoleName = name + std::to_string(num);
    role->SystemRoleCategory = "POS";
    for (int key : grants) {
        model::TRolePrivilegeNew *g = role->GetRolePrivilegeNews()->Add();
        g->PrivilegeResourceKey = key;
        g->SystemRoleNum = num;
        g->SystemBookCode = "1001";
        g->RoleQuery = true;
        g->RoleExport = key % 2 == 0;
    }
}

// The branch belongs to the row and not to the set, so a single download can carry a resource for
// branch 7 and another for branch 99.
void AddResource(model::TSynchBasic &set,
                 const std::string &name,
                 const std::string &value,
                 int branch = 7)
{
    model::TBranchResource *r = set.GetBranchResourceList()->Add();
    r->SystemBookCode = "1001";
    r->BranchNum = branch;
    r->BranchResourceName = name;
    r->BranchResourceParam = value;
}

class DownloadStoreTest : public BaseDataTest
{
protected:
    // Both branch rows exist before a test stores resources: 7 is the branch whose digests are
    // read back, 99 a second one whose rows follow different rules for the touch layout.
    void SetUp() override
    {
        BaseDataTest::SetUp();
        BranchDao().Save(*MakeBranch(7));
        BranchDao().Save(*MakeBranch(99));
    }
    // Flattens the whole grant table into one string of "role:key" entries, with "x" for an export
    // right and a blank after each entry. Sorting by role and key makes the text independent of
    // the order of insertion, and because the full table is read, a leftover or missing row
    // changes the result. The last blank is part of the expected strings.
    std::string Privileges()
    {
        std::ostringstream out;
        soci::rowset<soci::row> rows =
            (Session().prepare << "SELECT system_role_num, privilege_resource_key, "
                                  "role_export FROM role_privilege_new ORDER BY 1, 2");
        for (const soci::row &row : rows)
            out << row.get<int>(0) << ":" << row.get<int>(1) << (row.get<int>(2) ? "x " : " ");
        localdb::FinishAutoStatement(Session(), true);
        return out.str();
    }
    // The "<null>" text separates a row that is absent from one that holds an empty value, which
    // matters where a test expects a row to be gone.
    std::string Resource(const std::string &name, int branch = 7)
    {
        auto row = localdb::TBranchResourceFBDao(Session(), "Firebird").Read("1001", branch, name);
        return row ? row->BranchResourceParam : "<null>";
    }
};

TEST_F(DownloadStoreTest, RolesAndTheirPrivilegesAreReplacedWholeUnlessTheDigestIsUnchanged)
{
    localdb::TLocalSystemRoleService service(pool.get());
    // With no digest row stored, an empty digest compares as equal, so role 1 is skipped although
    // it is new.
    auto set = Download("角色定义", "");
    AddRole(*set, 1, {10});
    service.Synchronize(set.get());
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM system_role"), 0) << "empty digest, no row: unchanged";

    // The same set now has a digest that differs from the stored state. Role 1 is still in it, so
    // this run writes both roles. The apostrophe in the second name must arrive in the column as
    // plain text.
    set->SynchBasicDigest = "D1";
    AddRole(*set, 2, {20, 21}, "O'Brien");
    service.Synchronize(set.get());
    EXPECT_EQ(Privileges(), "1:10x 2:20x 2:21 ");
    EXPECT_EQ(Text("SELECT system_role_name FROM system_role WHERE system_role_num = 2"),
              "O'Brien2");
    EXPECT_EQ(Resource("角色定义_DIGEST"), "D1");

    // unchanged digest: a changed role is not written
    set->GetSystemRoleList()->GetItems(0)->SystemRoleName = "改名";
    service.Synchronize(set.get());
    EXPECT_EQ(Text("SELECT system_role_name FROM system_role WHERE system_role_num = 1"), "角色1");

    // a new set: role 1 renamed without privileges, role 2 with others, role 3 new; role 2's
    // old rights go, roles missing from a set stay
    auto next = Download("角色定义", "D2");
    // This set names roles 1 and 3. Role 1 comes without grants and loses its key 10, role 3
    // arrives with 31, and role 2 is not named, so its 20 and 21 remain. That makes three role
    // rows and the text "2:20x 2:21 3:31 ".
    AddRole(*next, 1, {}, "改名");
    AddRole(*next, 3, {31});
    service.Synchronize(next.get());
    EXPECT_EQ(Privileges(), "2:20x 2:21 3:31 ");
    EXPECT_EQ(Text("SELECT system_role_name FROM system_role WHERE system_role_num = 1"), "改名1");
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM system_role"), 3);

    auto empty = Download("角色定义", "D3");
    service.Synchronize(empty.get());
    EXPECT_EQ(Resource("角色定义_DIGEST"), "D3") << "an empty list still stores its digest";
    EXPECT_EQ(Privileges(), "2:20x 2:21 3:31 ");
}

// The first run has to succeed, because it creates the digest row that the trigger below needs:
// the trigger fires on an update, not on an insert.
TEST_F(DownloadStoreTest, AFailureAfterThePrivilegeRowsLeavesRolesPrivilegesAndDigestAsBefore)
{
    localdb::TLocalSystemRoleService service(pool.get());
    auto first = Download("角色定义", "D1");
    AddRole(*first, 1, {10});
    service.Synchronize(first.get());

    Exec("CREATE EXCEPTION E_INJECTED 'injected'");
    // Raises an error at the moment the digest row changes from D1 to D2. The rename of role 1,
    // its new key 11 and the new role 2 belong to the same download, so they all have to disappear
    // with the refused digest.
    Exec("CREATE TRIGGER T_INJECTED FOR BRANCH_RESOURCE BEFORE UPDATE AS BEGIN "
         "IF (NEW.BRANCH_RESOURCE_PARAM = 'D2') THEN EXCEPTION E_INJECTED; END");
    auto next = Download("角色定义", "D2");
    AddRole(*next, 1, {11}, "改名");
    AddRole(*next, 2, {20});
    EXPECT_THROW(service.Synchronize(next.get()), std::exception);

    EXPECT_EQ(Privileges(), "1:10x ");
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM system_role"), 1);
    EXPECT_EQ(Text("SELECT system_role_name FROM system_role"), "角色1");
    EXPECT_EQ(Resource("角色定义_DIGEST"), "D1");

    // a failing privilege row dumps the run's statements, readable by the till's user only
    Exec("DROP TRIGGER T_INJECTED");
    auto broken = Download("角色定义", "D4");
    // Key 10 twice for one role makes the second grant row collide with the first. The rows
    // deleted before the inserts must come back as well, hence the final check for "1:10x ".
    AddRole(*broken, 1, {10, 10});
    EXPECT_THROW(service.Synchronize(broken.get()), std::exception);
    const std::filesystem::path dump = localdb::DumpFolder() / "ROLE_Exception.SQL";
    ASSERT_TRUE(std::filesystem::exists(dump));
    std::ifstream in(dump);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("DELETE FROM role_privilege_new"), std::string::npos) << text;
    EXPECT_NE(text.find("INSERT INTO role_privilege_new"), std::string::npos) << text;
    // Masking with perms::all and comparing for equality demands exactly read and write for the
    // owner; one extra bit for the group or others fails the check.
    EXPECT_EQ(std::filesystem::status(dump).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    EXPECT_EQ(Privileges(), "1:10x ");
}

TEST_F(DownloadStoreTest, BranchResourcesKeepALocalLayoutAndDropReportFormatsTheSetNoLongerCarries)
{
    auto lists = std::make_shared<config::TTenantLists>();
    localdb::TLocalBranchResourceService service(pool.get(), lists);
    // Writes a row straight through the service without a digest, so the table looks like a till
    // with existing resources while the first download still counts as changed.
    auto seed = [&](const std::string &name, const std::string &value, int branch = 7) {
        model::TBranchResource r;
        r.SystemBookCode = "1001";
        r.BranchNum = branch;
        r.BranchResourceName = name;
        r.BranchResourceParam = value;
        service.SaveBranchResource(&r);
    };
    for (const char *format : {"POS单据报表", "电子钱包存款报表", "电子钱包消费报表"})
        seed(format, "旧格式");
    seed("触摸屏界面布局", "本店布局");
    seed("触摸屏界面布局", "总部布局", 99);
    seed("ENABLE_ACCOUNT_CARD", "0");

    auto set = Download("分店资源", "D1");
    AddResource(*set, "POS单据报表", "  "); // blank: skipped, so its row goes
    // Of the three seeded formats this is the one with usable text, so it is overwritten. The
    // blank one and the one the set does not mention both lose their rows.
    AddResource(*set, "电子钱包存款报表", "新存款格式");
    AddResource(*set, "触摸屏界面布局", "下载布局");
    AddResource(*set, "触摸屏界面布局", "下载布局99", 99);
    AddResource(*set, "ENABLE_ACCOUNT_CARD", "1");
    AddResource(*set, "新参数", "值");
    service.Synchronize(set.get());
    EXPECT_EQ(Resource("POS单据报表"), "<null>");
    EXPECT_EQ(Resource("电子钱包消费报表"), "<null>");
    EXPECT_EQ(Resource("电子钱包存款报表"), "新存款格式");
    EXPECT_EQ(Resource("触摸屏界面布局"), "本店布局")
        << "a branch's own layout is never overwritten";
    EXPECT_EQ(Resource("触摸屏界面布局", 99), "下载布局99");
    EXPECT_EQ(Resource("ENABLE_ACCOUNT_CARD"), "1");
    EXPECT_EQ(Resource("新参数"), "值");
    EXPECT_EQ(Resource("分店资源_DIGEST"), "D1");

    // unchanged digest: even a changed format stays
    set->GetBranchResourceList()->GetItems(1)->BranchResourceParam = "再改";
    service.Synchronize(set.get());
    EXPECT_EQ(Resource("电子钱包存款报表"), "新存款格式");

    // a kept tenant's branch 99 layout stays too; a set without formats drops them all
    lists->Set(config::tenantlist::TouchLayoutKeptTenants, {"1001"});
    auto kept = Download("分店资源", "D2");
    AddResource(*kept, "触摸屏界面布局", "再下载", 99);
    service.Synchronize(kept.get());
    EXPECT_EQ(Resource("触摸屏界面布局", 99), "下载布局99");
    EXPECT_EQ(Resource("电子钱包存款报表"), "<null>");

    auto read = service.ReadBranchResource("1001", 7, "新参数");
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->BranchResourceParam, "值");
    EXPECT_EQ(service.ReadBranchResource("1001", 7, "没有"), nullptr);

    // The word DIGEST sits in the middle of this name, so the removal has to match it anywhere and
    // not just as an ending. The row 分店资源_DIGEST goes too, while an ordinary parameter of the
    // branch stays.
    seed("OTHER_DIGEST_X", "x");
    service.RemoveBranchDigst("1001", 7);
    EXPECT_EQ(
        Scalar("SELECT COUNT(*) FROM branch_resource WHERE branch_resource_name LIKE '%DIGEST%' "
               "AND branch_num = 7"),
        0);
    EXPECT_EQ(Resource("新参数"), "值");
}

} // namespace
