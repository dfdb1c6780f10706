// The cached lists over the till's real local services and database: what a
// download stored is what the getters hand out, and the cache answers the
// second time without asking the database.
#include "HostFixture.h"
#include "LocalDbFixture.h"
#include "localdb/SystemBookFBDao.h"
#include "localdb/basedata/BranchFBDao.h"
#include "localdb/basedata/LocalEmployeeService.h"
#include "localdb/basedata/LocalManagementTemplateService.h"
#include "model/sync.h"
#include "localdb/factory/LocalServiceRegistry.h"
#include "params/session/OrgServiceFactory.h"
#include "support/ScriptedPrompt.h"

#include <gtest/gtest.h>
#include <soci/soci.h>

namespace params {
namespace {

// Joins two fixtures: LocalDbTest supplies the database behind Session() and pool, and HostFixture
// supplies the host whose cache the lists use. Book 1001 is stored before each test, and the
// branch rows, employees and lists of the tests are built for that book.
class CachedListsDatabaseTest : public localdbtest::LocalDbTest, public testing::HostFixture
{
protected:
    void SetUp() override
    {
        // The database fixture goes first because the last step here already saves the book
        // through Session().
        LocalDbTest::SetUp();
        services::SetHost(&MakeHost());
        localdb::RegisterLocalDbServices();
        model::TSystemBook book;
        book.BookCode = "1001";
        book.BookName = "测试";
        localdb::TSystemBookFBDao(Session(), "Firebird").Save(book);
    }
    void TearDown() override
    {
        // Undone in reverse order, with the database last. The service registrations and the host
        // pointer live outside the fixture object, so leaving them set would carry them into the
        // next test.
        localdb::UnregisterLocalDbServices();
        services::SetHost(nullptr);
        LocalDbTest::TearDown();
    }

    // Stores an active branch of book 1001 whose code is made from its number: 7 gives "B7". It
    // sets no ManagementTemplateNum, so a test that needs one builds its branch by hand.
    void StoreBranch(int num, const std::string &name)
    {
        model::TBranch branch;
        branch.BookCode = "1001";
        branch.BranchNum = num;
        branch.BranchCode = "B" + std::to_string(num);
        branch.BranchName = name;
        branch.BranchActived = true;
        localdb::CoBranchFBDao::Create(Session(), pool->GetDBType())->Save(branch);
    }

    TLocalFirstOrgFactory factory;
    testsupport::ScriptedPrompt prompt;
};

// Tells a cached answer from a fresh one by comparing list pointers and by changing the table
// between two calls.
TEST_F(CachedListsDatabaseTest, BranchesComeFromTheDatabaseOnceThenFromTheCache)
{
    StoreBranch(7, "七店");
    StoreBranch(99, "总部");
    TCachedLists lists(hostServices->CacheContext(), factory, prompt, "1001", 7);

    const auto first = lists.GetCacheBranchListALL();
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(first->Count(), 2);
    EXPECT_EQ(first->GetItems(0)->BranchName, "七店");

    // The rows are deleted behind the cache's back. A getter that asked the database now would
    // build another list, so the same pointer proves that the entry answered.
    Session() << "delete from branch";
    const auto second = lists.GetCacheBranchListALL();
    EXPECT_EQ(second.get(), first.get()) << "the second answer is the cached list";

    // Dropping the entry forces a new read. The table is empty by now, and that gives a list with
    // Count 0 rather than null, because an empty table is no load error.
    hostServices->RemoveCache("BRANCH");
    const auto reloaded = lists.GetCacheBranchListALL();
    ASSERT_NE(reloaded, nullptr);
    EXPECT_EQ(reloaded->Count(), 0) << "after the entry is dropped the database is asked again";
}

// A getter that meets a missing local service turns the error into a message box and answers null,
// so callers must expect null.
TEST_F(CachedListsDatabaseTest, AServiceTheTillDoesNotHaveShowsTheGetterBoxAndCachesNothing)
{
    // Withdraws one service after SetUp registered them. TearDown later unregisters the whole set,
    // with this one already gone.
    localdb::UnregisterLocalService<services::IEmployeeService>();
    TCachedLists lists(hostServices->CacheContext(), factory, prompt, "1001", 7);
    // The box text is the getter's name, 错误, and the raised message in brackets. It has to be
    // scripted before the call that shows it.
    prompt
        .Expect(testsupport::PromptKind::SystemBox,
                "GetCacheEmployeeListAll错误[TLocalEmployeeService接口尚未实现！]")
        .WithCaption("错误");
    EXPECT_EQ(lists.GetCacheEmployeeListAll(), nullptr);
}

// Fills the tables through Synchronize, the way a download does, then reads them back through the
// cached lists.
TEST_F(CachedListsDatabaseTest, DownloadedEmployeesAndScopesReachTheLocalDataGetters)
{
    model::TBranch branch;
    branch.BookCode = "1001";
    branch.BranchNum = 7;
    branch.BranchCode = "B7";
    branch.BranchName = "七店";
    branch.BranchActived = true;
    // This number ties the branch to template 3 of the scope download below. The detail getter is
    // given book and branch, not a template number, so it depends on this link.
    branch.ManagementTemplateNum = 3;
    localdb::CoBranchFBDao::Create(Session(), pool->GetDBType())->Save(branch);
    model::TSynchBasic staff;
    staff.SystemBookCode = "1001";
    staff.BranchNum = 7;
    staff.SynchBasicItemName = "人员资料";
    staff.SynchBasicDigest = "E1";
    // Two employees of different kinds: number 1 is a 销售员 and number 2 a 收银员, so the salesmen
    // getter has one to keep and one to leave out.
    for (const auto &[num, kind] : {std::pair{1, "销售员"}, std::pair{2, "收银员"}}) {
        model::TEmployee *e = staff.GetEmployeeList()->Add();
        e->BookCode = "1001";
        e->BranchNum = 7;
        e->EmployeeNum = num;
        e->EmployeeCode = "E" + std::to_string(num);
        e->EmployeeName = "员工" + std::to_string(num);
        e->EmployeeKind = kind;
        e->EmployeeActived = true;
    }
    localdb::TLocalEmployeeService(pool.get()).Synchronize(&staff);

    model::TSynchBasic scope;
    scope.SystemBookCode = "1001";
    scope.BranchNum = 7;
    scope.SynchBasicItemName = "商品经营范围";
    scope.SynchBasicDigest = "S1";
    model::TManagementTemplate *t = scope.GetManagementTemplateList()->Add();
    t->ManagementTemplateNum = 3;
    t->SystemBookCode = "1001";
    t->ManagementTemplateName = "范围";
    // Items 11 and 12 become two detail rows of template 3, which is the count expected at the
    // end.
    for (int item : {11, 12}) {
        model::TManagementTemplateDetail *d = t->GetManagementTemplateDetailArray()->Add();
        d->ItemNum = item;
        d->ManagementTemplateNum = 3;
    }
    localdb::TLocalManagementTemplateService(pool.get()).Synchronize(&scope);

    TCachedLists lists(hostServices->CacheContext(), factory, prompt, "1001", 7);
    const auto salesmen = lists.GetBranchSalesmen();
    ASSERT_EQ(salesmen.Items.size(), 1u);
    EXPECT_EQ(salesmen.Items[0]->EmployeeName, "员工1");
    // a branch that names a template gets its details, no refusal
    const auto details = lists.GetCacheManagementTemplateDetails("1001", 7);
    ASSERT_NE(details, nullptr);
    EXPECT_EQ(details->Count(), 2);
    EXPECT_TRUE(prompt.Shown().empty());
}

} // namespace
} // namespace params
