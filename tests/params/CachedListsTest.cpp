/*
 * Runs TCachedLists against a scripted organisation factory and checks what it caches, derives and
 * shows on failure. The fake counts its loads, so a test tells a cache hit from a new load by the
 * counter, and errors are injected by setting a text on the fake. The derived answers, such as
 * active branches, names and groups, come from the branch and group data the fixture and tests put
 * in the fake. Message boxes go to a scripted prompt, and a box must be expected before the call
 * that raises it.
 */
#include "HostFixture.h"
#include "OrgFakes.h"
#include "support/ScriptedPrompt.h"

#include <gtest/gtest.h>

namespace params {
namespace {

using namespace params::testing;

// The lists belong to branch 3 of kTillBook. The members are destroyed in reverse order, so the
// lists go before the prompt and the factory they were built with.
class CachedListsTest : public ::testing::Test, public HostFixture
{
protected:
    // Sets up one branch per case: 99 is the head office, 1 the distribution centre, 3 and 4 plain
    // shops, 5 inactive and 6 virtual. The host has to exist before Lists() asks it for the cache
    // context.
    CachedListsTest()
    {
        MakeHost();
        AddBranch(factory.Branches->Branches, 99, "总部");
        AddBranch(factory.Branches->Branches, 1, "配送中心", true, true);
        AddBranch(factory.Branches->Branches, 3, "三店");
        AddBranch(factory.Branches->Branches, 4, "四店");
        AddBranch(factory.Branches->Branches, 5, "停用店", false);
        AddBranch(factory.Branches->Branches, 6, "虚拟店")->BranchVirtual = true;
    }

    // Builds the lists on the first call and hands out the same object afterwards, so state held
    // in it, such as the current branch and the shift, lasts through a test.
    TCachedLists &Lists()
    {
        if (!lists)
            lists = std::make_unique<TCachedLists>(
                hostServices->CacheContext(), factory, prompt, kTillBook, 3);
        return *lists;
    }

    FakeOrgFactory factory;
    testsupport::ScriptedPrompt prompt;
    std::unique_ptr<TCachedLists> lists;
};

TEST_F(CachedListsTest, HitMissAndReloadAfterRemove)
{
    auto first = Lists().GetCacheBranchListALL();
    auto second = Lists().GetCacheBranchListALL();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first.get(), second.get()) << "the cached list itself";
    EXPECT_EQ(factory.Branches->BranchLoads, 1);
    EXPECT_EQ(factory.Branches->LastBook, kTillBook);

    // Removing the entry by its key makes the next call load again, so the counter goes from 1 to
    // 2. The list taken earlier stays valid because its holder shares ownership; it still has the
    // six branches, inactive and virtual ones included.
    hostServices->RemoveCache("BRANCH");
    Lists().GetCacheBranchListALL();
    EXPECT_EQ(factory.Branches->BranchLoads, 2);
    EXPECT_EQ(first->Count(), 6) << "a list handed out outlives its entry";
}

// A failed load must not leave an entry behind, or the till would keep answering from it once the
// service is back.
TEST_F(CachedListsTest, LoadErrorShowsTheGetterBoxAndCachesNothing)
{
    factory.Branches->Error = "服务不可用";
    prompt.Expect(testsupport::PromptKind::SystemBox, "GetCacheBranchListALL错误[服务不可用]")
        .WithCaption("错误");
    EXPECT_EQ(Lists().GetCacheBranchListALL(), nullptr);
    // The active list is derived from the full branch list, so the box names GetCacheBranchListALL
    // although another getter was called. The failure comes back as an empty vector, not null.
    prompt.Expect(testsupport::PromptKind::SystemBox, "GetCacheBranchListALL错误[服务不可用]");
    EXPECT_TRUE(Lists().GetActiveBranchList().empty());
    EXPECT_EQ(factory.Branches->BranchLoads, 2) << "nothing cached, so it tries again";

    // The bank list handles its failure differently from the branch list: it shows the box too,
    // but answers an empty list instead of null.
    prompt.Expect(testsupport::PromptKind::SystemBox, "GetAccountBankListAll错误[数据库连接失败]");
    auto banks = Lists().GetAccountBankListAll();
    ASSERT_NE(banks, nullptr) << "an empty list, not none";
    EXPECT_EQ(banks->Count(), 0);
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(CachedListsTest, DerivedListsAndLookUps)
{
    const auto active = Lists().GetActiveBranchList();
    // Of the six branches, 5 is inactive and 6 is virtual, which leaves 99, 1, 3 and 4 in the
    // order they were added.
    ASSERT_EQ(active.size(), 4u);
    EXPECT_EQ(active[0]->BranchNum, 99);
    EXPECT_EQ(Lists().GetBranchName(kTillBook, 3), "3|三店");
    // An unknown number yields a fixed text, while a lookup under a foreign book yields null. The
    // lookups and the active list share one load of the branches.
    EXPECT_EQ(Lists().GetBranchName(kTillBook, 42), "未知分店");
    EXPECT_EQ(Lists().FindCacheBranch("9999", 3), nullptr);
    EXPECT_EQ(factory.Branches->BranchLoads, 1);
}

// Query groups, the supply centre and card sharing are separate relations over the same branches,
// and the tests below take them in that order.
TEST_F(CachedListsTest, BranchHierarchy)
{
    auto &groups = factory.Branches->Groups;
    AddGroup(groups, "查询分组", 3, 4);
    // With the row before it, 3 leads to 4 and 4 leads back to 3. A walk that does not remember
    // visited branches would never end.
    AddGroup(groups, "查询分组", 4, 3); // a cycle in the group data must not hang the till
    AddGroup(groups, "查询分组", 1, 3);
    AddGroup(groups, "储值卡共享分组", 3, 3, "东区");
    AddGroup(groups, "储值卡共享分组", 3, 4, "东区");
    AddGroup(groups, "储值卡共享分组", 5, 5, "西区");

    // The head office gets four branches without a group row of its own. Branch 3 gets itself
    // first and then 4, each once in spite of the cycle.
    EXPECT_EQ(Lists().GetQueryBranchList(kTillBook, 99).size(), 4u);
    const auto query = Lists().GetQueryBranchList(kTillBook, 3);
    ASSERT_EQ(query.size(), 2u);
    EXPECT_EQ(query[0]->BranchNum, 3);
    EXPECT_EQ(query[1]->BranchNum, 4);
    EXPECT_EQ(Lists().GetQueryBranchList(kTillBook, 1)[0]->BranchNum, 1);

    // Two rows have 3 as their member, one under 4 and one under 1. The answer is 4, whose row was
    // added first. An empty book is accepted here.
    EXPECT_EQ(Lists().FindQueryParentBranch("", 3)->BranchNum, 4);
    EXPECT_EQ(Lists().FindSupplyCentreBranch(3)->BranchNum, 1);
    // The head office has no supplier, shop 3 is supplied by the distribution centre 1, and the
    // virtual branch 6 by the head office.
    EXPECT_TRUE(Lists().GetSupplyBranchList(kTillBook, 99).empty());
    EXPECT_EQ(Lists().GetSupplyBranchList(kTillBook, 3)[0]->BranchNum, 1);
    EXPECT_EQ(Lists().GetSupplyBranchList(kTillBook, 6)[0]->BranchNum, 99) << "the head office";

    // The till's branch 3 is in 东区 together with 4, so the answer is 3 and 4. Branch 5 sits in 西区
    // and stays out. The numbers come back as strings.
    EXPECT_EQ(Lists().GetCardShareBranchNums(), (std::vector<std::string>{"3", "4"}));
    EXPECT_TRUE(Lists().IsCardShareBranch("4"));
    auto share = Lists().GetCacheCardShareBranchList();
    ASSERT_EQ(share->Count(), 2);
    EXPECT_EQ(share->GetItems(1)->BranchName, "四店");
    EXPECT_NE(hostServices->GetCache("BRANCH_CARD_GROUP"), nullptr);
}

// Without a group the getters still answer empty lists, but no entry is stored, so a group that
// arrives later can be found.
TEST_F(CachedListsTest, NoCardShareGroupCachesNothing)
{
    EXPECT_TRUE(Lists().GetCardShareBranchNums().empty());
    EXPECT_EQ(Lists().GetCacheCardShareBranchList()->Count(), 0);
    EXPECT_EQ(hostServices->GetCache("BRANCH_CARD_GROUP"), nullptr);
}

// For this single object a missing service means null, without a box, whereas the list getters in
// the next test answer an empty list.
TEST_F(CachedListsTest, NoCardParameterServiceAnswersNoCardParameter)
{
    // the fake's sources carry no card parameter service
    EXPECT_EQ(Lists().GetBranchCardParam(), nullptr);
    EXPECT_EQ(Lists().GetBranchCardParam(), nullptr) << "asked again, still no parameter";
    EXPECT_EQ(hostServices->GetCache("分店消费卡参数"), nullptr) << "nothing cached";
    EXPECT_TRUE(prompt.AllAnswered()) << "no box for a missing source";
}

TEST_F(CachedListsTest, ASourceWithoutTheServiceAnswersAnEmptyList)
{
    // the fake's sources carry no employee and no branch-region service
    const auto employees = Lists().GetCacheEmployeeListAll();
    ASSERT_NE(employees, nullptr);
    EXPECT_EQ(employees->Count(), 0);
    const auto regions = Lists().GetCacheBranchRegionList();
    ASSERT_NE(regions, nullptr);
    EXPECT_EQ(regions->Count(), 0);
    EXPECT_TRUE(prompt.AllAnswered()) << "no box for a missing source";
}

// Follows the load counter through the switches, because what gets cached differs between a
// missing, an empty and a filled parameter.
TEST_F(CachedListsTest, BookResourceSwitches)
{
    auto &resources = *factory.Resources;
    resources.Params = {{"ENABLE_PAYCODE_QUERY_CUSTOMER", "true"}, {"电子发票参数", ""}};

    EXPECT_FALSE(Lists().GetEnableNewUserCenter());
    EXPECT_FALSE(Lists().GetEnableNewUserCenter());
    EXPECT_EQ(resources.Loads, 1) << "an absent switch is cached as False";

    EXPECT_TRUE(Lists().GetEnableAllpayMember());
    EXPECT_EQ(resources.Loads, 2);

    // The parameter exists but is empty, so neither call leaves an entry and both load: the
    // counter goes from 2 to 4.
    EXPECT_FALSE(Lists().GetEnableNewInvoice());
    EXPECT_FALSE(Lists().GetEnableNewInvoice());
    EXPECT_EQ(resources.Loads, 4) << "an empty invoice parameter is asked again";

    // This switch is on because the parameter has a value, not because it reads "true". The first
    // call loads and the second is answered from the cache, so the counter stops at 5.
    resources.Params["TAOBAO_STOREID"] = "S1";
    EXPECT_TRUE(Lists().GetEnableTaoXianda());
    EXPECT_TRUE(Lists().GetEnableTaoXianda());
    EXPECT_EQ(resources.Loads, 5);

    // A failing read shows a box and counts as switched off. The switch asked here was not read
    // before, so no cached value can hide the error.
    resources.Error = "读取失败";
    prompt.Expect(testsupport::PromptKind::SystemBox, "KIV-NEW_PAY_DISCOUNT错误[读取失败]");
    EXPECT_FALSE(Lists().GetEnableLocalOrderPayDiscount());
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(CachedListsTest, CurrentBranchAndActiveShift)
{
    EXPECT_EQ(Lists().GetCurrentBranch()->BranchName, "三店");
    Lists().GetCurrentBranch();
    // ReadLoads counts single-branch reads, apart from the BranchLoads of the full list. Two calls
    // give one read.
    EXPECT_EQ(factory.Branches->ReadLoads, 1) << "read once";

    EXPECT_EQ(Lists().GetActiveShiftTable(), nullptr);
    model::TShiftTable shift;
    shift.ShiftTableNum = 2;
    // Setting the shift again replaces the earlier one. Before the first set the getter answers
    // null, as the active user does here.
    Lists().SetActiveShiftTable(shift);
    shift.ShiftTableNum = 3;
    Lists().SetActiveShiftTable(shift);
    EXPECT_EQ(Lists().GetActiveShiftTable()->ShiftTableNum, 3);
    EXPECT_EQ(Lists().GetActiveAppUser(), nullptr);
}

} // namespace
} // namespace params
