// The tenant's customised packages on a real database: the three-level cascade of saves,
// updates and deletes, the column bindings of the package row, and the valid packages of today.
#include "ItemsTest.h"

#include "localdb/FieldList.h"
#include "localdb/items/CustomizePackageFBDao.h"
#include "localdb/items/LocalPOSItemService.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

core::TDateTime D(int y, int m, int d, int h = 0, int n = 0)
{
    return core::EncodeDateTime(y, m, d, h, n, 0, 0);
}

//! A package of tenant 1001 with every NOT NULL column given and `groups` groups of
//! `detailsEach` item rows (group numbers 1.., detail numbers 1..).
std::unique_ptr<model::TCustomizePackage> MakePackage(const std::string &no, int groups = 0,
                                                      int detailsEach = 0)
{
    auto p = std::make_unique<model::TCustomizePackage>();
    p->CustomizePackageNo = no;
    p->SystemBookCode = "1001";
    p->BranchNum = 7;
    p->CustomizePackageName = "早餐套餐";
    p->StateCode = 3;
    p->DateFrom = D(2024, 5, 1);
    p->DateTo = D(2024, 6, 30);
    p->TimeFrom = D(2024, 5, 1, 7, 0);
    p->TimeTo = D(2024, 5, 1, 10, 30);
    for (int g = 1; g <= groups; ++g) {
        model::TCustomizePackageGroup *group = p->GetGroupList()->Add();
        group->CustomizePackageNo = no;
        group->GroupNum = g;
        group->SystemBookCode = "1001";
        group->GroupName = "组" + std::to_string(g);
        group->PurchaseQuantity = 1;
        for (int d = 1; d <= detailsEach; ++d) {
            model::TCustomizePackageGroupDetail *detail = group->GetGroupDetailList()->Add();
            detail->DetailNum = d;
            detail->SystemBookCode = "1001";
            detail->ItemNum = 100 * g + d;
            detail->PackagePrice = 1.5;
        }
    }
    return p;
}

class CustomizePackageTest : public itemstest::ItemsTest
{
protected:
    std::shared_ptr<localdb::ICustomizePackageDao> Packages()
    {
        return localdb::CoCustomizePackageDao::Create(Session(), "Firebird", clock);
    }
    long long Count(const std::string &table, const std::string &where = "1 = 1")
    {
        return Scalar("SELECT COUNT(*) FROM " + table + " WHERE " + where);
    }
    //! "group:detail item" of each stored row of the package, sorted.
    std::set<std::string> Rows(const std::string &no)
    {
        std::set<std::string> rows;
        soci::rowset<soci::row> rs = (Session().prepare
                                      << "SELECT group_num, detail_num, item_num FROM "
                                         "customize_package_group_detail WHERE "
                                         "customize_package_no = '" + no + "'");
        for (const soci::row &r : rs)
            rows.insert(std::to_string(r.get<int>(0)) + ":" + std::to_string(r.get<int>(1)) +
                        " " + std::to_string(r.get<int>(2)));
        localdb::FinishAutoStatement(Session(), true);
        return rows;
    }

    std::shared_ptr<core::FixedClock> clock =
        std::make_shared<core::FixedClock>(D(2024, 6, 10, 18, 45));
};

TEST_F(CustomizePackageTest, SavesUpdatesAndDeletesCascadeThroughTheThreeLevels)
{
    auto dao = Packages();

    // no group: the package row only
    auto bare = MakePackage("P01");
    dao->Save(*bare);
    EXPECT_EQ(Count("customize_package"), 1);
    EXPECT_EQ(Count("customize_package_group"), 0);

    // a group carrying another package's number is stored under its package's, its rows under
    // that group whatever they held; a group without rows is the group row only
    auto p = MakePackage("P02", 3, 2);
    (*p->GetGroupList())[0]->CustomizePackageNo = "OTHER";
    (*(*p->GetGroupList())[1]->GetGroupDetailList())[0]->CustomizePackageNo = "X";
    (*(*p->GetGroupList())[1]->GetGroupDetailList())[0]->GroupNum = 9;
    (void)(*p->GetGroupList())[2]->SetGroupDetailList(nullptr);
    EXPECT_EQ(&dao->Save(*p), p.get());
    EXPECT_EQ((*p->GetGroupList())[0]->CustomizePackageNo, "P02");
    EXPECT_EQ(Count("customize_package_group", "customize_package_no = 'P02'"), 3);
    EXPECT_EQ(Rows("P02"), (std::set<std::string>{"1:1 101", "1:2 102", "2:1 201", "2:2 202"}));
    EXPECT_EQ(Count("customize_package_group_detail", "customize_package_no <> 'P02'"), 0);

    // a package read comes with its groups and their rows
    auto read = dao->Read(" 1001 ", " P02 ");
    ASSERT_TRUE(read);
    ASSERT_EQ(read->GetGroupList()->Count(), 3);
    int rows = 0;
    for (int i = 0; i < read->GetGroupList()->Count(); ++i)
        rows += (*read->GetGroupList())[i]->GetGroupDetailList()->Count();
    EXPECT_EQ(rows, 4);
    EXPECT_FALSE(dao->Read("1001", "P99"));
    EXPECT_FALSE(dao->Read("2002", "P02")); // another tenant's number

    // a second Save of the number fails on the key and removes nothing
    EXPECT_ANY_THROW(dao->Save(*MakePackage("P02")));
    EXPECT_EQ(Rows("P02").size(), 4u);

    // Update from three groups to one: one group with its rows, the other two gone with theirs
    auto one = MakePackage("P02", 1, 3);
    dao->Update(*one);
    EXPECT_EQ(Count("customize_package_group", "customize_package_no = 'P02'"), 1);
    EXPECT_EQ(Rows("P02"), (std::set<std::string>{"1:1 101", "1:2 102", "1:3 103"}));
    EXPECT_EQ(Count("customize_package", "customize_package_no = 'P02'"), 1);

    // Update of one group rewrites its rows only; the package's other groups keep theirs
    dao->Update(*MakePackage("P02", 2, 2));
    auto groups = localdb::CoCustomizePackageGroupFBDao::Create(Session(), "Firebird");
    auto group = groups->Read("1001", "P02", 2);
    ASSERT_TRUE(group);
    EXPECT_EQ(group->GetGroupDetailList()->Count(), 2);
    (void)group->SetGroupDetailList(nullptr);
    model::TCustomizePackageGroupDetail *only = group->GetGroupDetailList()->Add();
    only->DetailNum = 5;
    only->SystemBookCode = "1001";
    only->ItemNum = 555;
    group->GroupName = "换过";
    groups->Update(*group);
    EXPECT_EQ(Rows("P02"), (std::set<std::string>{"1:1 101", "1:2 102", "2:5 555"}));
    EXPECT_EQ(groups->Read("1001", "P02", 2)->GroupName, "换过");

    // Delete of a group leaves its rows, which FindByGroup still gives
    groups->Delete(*group);
    EXPECT_FALSE(groups->Exists("1001", "P02", 2));
    auto details = localdb::CoCustomizePackageGroupDetailFBDao::Create(Session(), "Firebird");
    auto orphans = details->FindByGroup(*group);
    ASSERT_EQ(orphans->Count(), 1);
    EXPECT_EQ((*orphans)[0]->ItemNum, 555);

    // Delete of a package removes its rows and groups, another package stays
    dao->Delete(*MakePackage("P02"));
    EXPECT_EQ(Count("customize_package_group_detail"), 0);
    EXPECT_EQ(Count("customize_package_group"), 0);
    EXPECT_TRUE(dao->Exists("1001", "P01"));

    // a number is a tenant's: another tenant's package of the same number is a package of its
    // own, saved beside the first, and an update changes only the tenant's own row
    auto other = MakePackage("P01");
    other->SystemBookCode = "2002";
    other->CustomizePackageName = "二号的";
    dao->Save(*other);
    EXPECT_FALSE(dao->Exists("3003", "P01"));
    auto third = MakePackage("P01");
    third->SystemBookCode = "3003";
    third->CustomizePackageName = "三号的";
    dao->SaveOrUpdate(*third);
    EXPECT_EQ(Count("customize_package", "customize_package_no = 'P01'"), 3);
    other->CustomizePackageName = "二号改";
    dao->SaveOrUpdate(*other);
    EXPECT_EQ(Text("SELECT CAST(LIST(system_book_code || ':' || customize_package_name, ',') AS "
                   "VARCHAR(200)) FROM "
                   "(SELECT * FROM customize_package WHERE customize_package_no = 'P01' ORDER BY "
                   "system_book_code)"),
              "1001:早餐套餐,2002:二号改,3003:三号的");
    EXPECT_EQ(dao->Read("3003", "P01")->CustomizePackageName, "三号的");
    dao->Delete(*third);
    EXPECT_EQ(Count("customize_package", "customize_package_no = 'P01'"), 2);
    // an update whose key misses the row Exists found raises and changes nothing: a group
    // number is written as it is, while Exists binds it trimmed
    auto groupDao = localdb::CoCustomizePackageGroupFBDao::Create(Session(), "Firebird");
    auto padded = std::make_unique<model::TCustomizePackageGroup>();
    padded->CustomizePackageNo = "P01";
    padded->GroupNum = 4;
    padded->SystemBookCode = "1001";
    padded->GroupName = "原名";
    groupDao->Save(*padded);
    padded->CustomizePackageNo = " P01";
    padded->GroupName = "没改";
    ASSERT_TRUE(groupDao->Exists("1001", " P01", 4));
    EXPECT_THROW(groupDao->SaveOrUpdate(*padded), localdb::EDatabaseError);
    EXPECT_EQ(groupDao->Read("1001", "P01", 4)->GroupName, "原名");
    groupDao->Delete(*groupDao->Read("1001", "P01", 4));
    // a single stored number is updated in place
    auto again = MakePackage("P02", 1, 1);
    dao->Save(*again);
    again->CustomizePackageName = "改名";
    dao->SaveOrUpdate(*again);
    EXPECT_EQ(Text("SELECT customize_package_name FROM customize_package WHERE "
                   "customize_package_no = 'P02'"),
              "改名");
    dao->SaveOrUpdate(*MakePackage("P03", 1, 1));
    EXPECT_TRUE(dao->Exists("1001", "P03"));

    // DeleteAll empties the three tables
    dao->DeleteAll();
    EXPECT_EQ(Count("customize_package") + Count("customize_package_group") +
                  Count("customize_package_group_detail"),
              0);

    // the factory hands out nothing for another database type
    EXPECT_FALSE(localdb::CoCustomizePackageDao::Create(Session(), "MySQL"));
}

// Groups and their item rows are a tenant's like their package: two tenants' packages of one
// number keep their own groups and rows through save, read, update and delete.
TEST_F(CustomizePackageTest, TwoTenantsPackagesOfOneNumberKeepTheirOwnGroupsAndRows)
{
    auto dao = Packages();
    auto tenantOf = [](const char *book, int groups, int details) {
        auto p = MakePackage("P05", groups, details);
        p->SystemBookCode = book;
        return p;
    };
    dao->Save(*tenantOf("1001", 2, 2));
    dao->Save(*tenantOf("2002", 2, 1));
    EXPECT_EQ(Count("customize_package_group", "customize_package_no = 'P05'"), 4);
    EXPECT_EQ(Count("customize_package_group_detail", "system_book_code = '2002'"), 2);
    auto mine = dao->Read("1001", "P05");
    ASSERT_TRUE(mine);
    ASSERT_EQ(mine->GetGroupList()->Count(), 2);
    EXPECT_EQ((*mine->GetGroupList())[0]->GetGroupDetailList()->Count(), 2);
    EXPECT_EQ(dao->Read("2002", "P05")->GetGroupList()->GetItems(1)->GetGroupDetailList()->Count(), 1);

    dao->Update(*tenantOf("2002", 1, 3));
    EXPECT_EQ(Count("customize_package_group_detail", "system_book_code = '1001'"), 4);
    EXPECT_EQ(Count("customize_package_group_detail", "system_book_code = '2002'"), 3);
    dao->Delete(*tenantOf("1001", 0, 0));
    EXPECT_EQ(Count("customize_package_group", "system_book_code = '1001'"), 0);
    EXPECT_EQ(Count("customize_package_group", "system_book_code = '2002'"), 1);
    EXPECT_EQ(Count("customize_package_group_detail", "system_book_code = '2002'"), 3);
}

TEST_F(CustomizePackageTest, PackageColumnsAreBoundByTheirOwnRules)
{
    auto dao = Packages();
    auto p = MakePackage("P05", 1, 1);
    p->SystemBookCode = " 1001 ";
    p->CustomizePackageName = " 午餐 ";
    p->CreateTime = D(2024, 5, 1, 15, 30);
    p->AuditTime = D(2024, 5, 2, 15, 30);
    p->Creator = "张三";
    p->Auditor = "李四";
    p->AppliedBranchNums = std::string(3000, '7');
    p->Remark = "never written";
    p->MonActived = true;
    p->WedActived = true;
    p->SunActived = true;
    (*(*p->GetGroupList())[0]->GetGroupDetailList())[0]->PackagePrice = 12.3456;
    dao->Save(*p);

    // the tenant code trimmed, the name as given; the flags -1/0; no remark
    EXPECT_EQ(Text("SELECT system_book_code FROM customize_package"), "1001");
    EXPECT_EQ(Text("SELECT customize_package_name FROM customize_package"), " 午餐 ");
    EXPECT_EQ(Scalar("SELECT mon_actived FROM customize_package"), -1);
    EXPECT_EQ(Scalar("SELECT tue_actived FROM customize_package"), 0);
    EXPECT_EQ(Text("SELECT remark FROM customize_package"), "<null>");

    // the remark the head office wrote survives an Update
    Exec("UPDATE customize_package SET remark = '总部备注'");
    p->CustomizePackageName = "午餐";
    dao->Update(*p);

    auto read = dao->Read("1001", "P05");
    ASSERT_TRUE(read);
    EXPECT_EQ(read->CreateTime, D(2024, 5, 1));
    EXPECT_EQ(read->AuditTime, D(2024, 5, 2, 15, 30));
    EXPECT_EQ(read->TimeFrom, D(2024, 5, 1, 7, 0));
    EXPECT_EQ(read->TimeTo, D(2024, 5, 1, 10, 30));
    EXPECT_EQ(read->DateTo, D(2024, 6, 30));
    EXPECT_EQ(read->Remark, "总部备注");
    EXPECT_EQ(read->CustomizePackageName, "午餐");
    EXPECT_EQ(read->Creator, "张三");
    EXPECT_EQ(read->AppliedBranchNums, std::string(3000, '7'));
    const std::vector<bool> flags{read->MonActived, read->TueActived, read->WedActived,
                                  read->ThuActived, read->FriActived, read->SatActived,
                                  read->SunActived};
    EXPECT_EQ(flags, (std::vector<bool>{true, false, true, false, false, false, true}));
    auto *detail = (*(*read->GetGroupList())[0]->GetGroupDetailList())[0];
    EXPECT_DOUBLE_EQ(detail->PackagePrice, 12.3456);
    EXPECT_EQ(detail->CustomizePackageNo, "P05");

    // Refresh reads the row again, and gives null once it is gone
    std::unique_ptr<model::TCustomizePackage> held = std::move(read);
    Exec("UPDATE customize_package SET state_code = 2");
    dao->Refresh(held);
    ASSERT_TRUE(held);
    EXPECT_EQ(held->StateCode, 2);
    dao->Delete(*held);
    dao->Refresh(held);
    EXPECT_FALSE(held);
}

TEST_F(CustomizePackageTest, FindValidGivesTheTenantsAuditedPackagesOfTodayByNumberDescending)
{
    auto dao = Packages();
    struct Case
    {
        const char *No;
        const char *Book;
        int State;
        core::TDateTime DateTo;
    };
    const std::vector<Case> cases{
        {"P09", "1001", 3, D(2024, 6, 10)},  // ends today: kept
        {"P10", "1001", 3, D(2024, 7, 1)},   // kept, before P09
        {"P11", "1001", 3, D(2024, 6, 9)},   // ended yesterday
        {"P12", "2002", 3, D(2024, 7, 1)},   // another tenant
        {"P13", "1001", 2, D(2024, 7, 1)},   // not audited
    };
    for (const Case &c : cases) {
        auto p = MakePackage(c.No, 2, 1);
        p->SystemBookCode = c.Book;
        p->StateCode = c.State;
        p->DateTo = c.DateTo;
        dao->Save(*p);
    }

    auto valid = dao->FindValid("1001");
    ASSERT_EQ(valid->Count(), 2);
    EXPECT_EQ((*valid)[0]->CustomizePackageNo, "P10");
    EXPECT_EQ((*valid)[1]->CustomizePackageNo, "P09");
    EXPECT_EQ((*valid)[1]->GetGroupList()->Count(), 2);
    EXPECT_EQ((*(*valid)[1]->GetGroupList())[0]->GetGroupDetailList()->Count(), 1);

    // the tenant is bound as given; a day later P09 has ended too
    EXPECT_EQ(dao->FindValid(" 1001")->Count(), 0);
    clock->Set(D(2024, 6, 11, 0, 1));
    EXPECT_EQ(dao->FindValid("1001")->Count(), 1);
    EXPECT_EQ(dao->FindValid("9999")->Count(), 0);
}

TEST_F(CustomizePackageTest, TheLocalItemServiceListsTheValidPackagesWithTheirGroups)
{
    // valid far beyond today's date, and one that ended long ago
    auto current = MakePackage("P20", 2, 3);
    current->DateTo = D(2099, 12, 31);
    Packages()->Save(*current);
    auto ended = MakePackage("P21", 1, 1);
    ended->DateTo = D(2001, 1, 1);
    Packages()->Save(*ended);

    localdb::TLocalPOSItemService service(pool.get());
    auto valid = service.FindCustomizePackage("1001");
    ASSERT_EQ(valid->Count(), 1);
    EXPECT_EQ((*valid)[0]->CustomizePackageNo, "P20");
    ASSERT_EQ((*valid)[0]->GetGroupList()->Count(), 2);
    EXPECT_EQ((*(*valid)[0]->GetGroupList())[1]->GetGroupDetailList()->Count(), 3);
    EXPECT_EQ(service.FindCustomizePackage("2002")->Count(), 0);
}

} // namespace
