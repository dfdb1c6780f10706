// The cached lists over the till's real local services and database: what a
// download stored is what the getters hand out, and the cache answers the
// second time without asking the database.
#include "HostFixture.h"
#include "LocalDbFixture.h"
#include "localdb/SystemBookFBDao.h"
#include "localdb/basedata/BranchFBDao.h"
#include "localdb/factory/LocalServiceRegistry.h"
#include "params/session/OrgServiceFactory.h"
#include "support/ScriptedPrompt.h"

#include <gtest/gtest.h>
#include <soci/soci.h>

namespace params {
namespace {

class CachedListsDatabaseTest : public localdbtest::LocalDbTest, public testing::HostFixture
{
protected:
    void SetUp() override
    {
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
        localdb::UnregisterLocalDbServices();
        services::SetHost(nullptr);
        LocalDbTest::TearDown();
    }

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

TEST_F(CachedListsDatabaseTest, BranchesComeFromTheDatabaseOnceThenFromTheCache)
{
    StoreBranch(7, "七店");
    StoreBranch(99, "总部");
    TCachedLists lists(hostServices->CacheContext(), factory, prompt, "1001", 7);

    const auto first = lists.GetCacheBranchListALL();
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(first->Count(), 2);
    EXPECT_EQ(first->GetItems(0)->BranchName, "七店");

    Session() << "delete from branch";
    const auto second = lists.GetCacheBranchListALL();
    EXPECT_EQ(second.get(), first.get()) << "the second answer is the cached list";

    hostServices->RemoveCache("BRANCH");
    const auto reloaded = lists.GetCacheBranchListALL();
    ASSERT_NE(reloaded, nullptr);
    EXPECT_EQ(reloaded->Count(), 0) << "after the entry is dropped the database is asked again";
}

TEST_F(CachedListsDatabaseTest, AServiceTheTillDoesNotHaveShowsTheGetterBoxAndCachesNothing)
{
    TCachedLists lists(hostServices->CacheContext(), factory, prompt, "1001", 7);
    prompt
        .Expect(testsupport::PromptKind::SystemBox,
                "GetCacheEmployeeListAll错误[TLocalEmployeeService接口尚未实现！]")
        .WithCaption("错误");
    EXPECT_EQ(lists.GetCacheEmployeeListAll(), nullptr);
}

} // namespace
} // namespace params
