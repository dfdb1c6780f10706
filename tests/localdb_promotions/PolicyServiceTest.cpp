// The local special-price service: the valid policies of a branch (sequence, applied-branch
// filter, independent copies) and the two download stores with their digest and rollback.
#include "PromotionsTest.h"

#include "localdb/basedata/BranchResourceFBDao.h"
#include "localdb/basedata/DigestSynch.h"
#include "localdb/promotions/LocalPolicyPromotionService.h"
#include "localdb/promotions/PolicyCommon.h"
#include "localdb/promotions/PolicyPromotionFBDao.h"
#include "model/sync.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace promotionstest {
namespace {

using localdb::TLocalPolicyPromotionService;

// Tests here call the service or SynchronizeBook and then check through counts, the digest row and
// the log text. Service() hands out a new object over the shared pool and clock, while Dao()
// prepares rows without going through the service, so a test can set up data that no download has
// recorded.
class PolicyServiceTest : public PromotionsTest
{
protected:
    TLocalPolicyPromotionService Service() { return TLocalPolicyPromotionService(pool.get(), clock); }

    std::shared_ptr<localdb::IPolicyPromotionFBDao> Dao()
    {
        return localdb::CoPolicyPromotionFBDao::Create(Session(), "Firebird", clock);
    }

    //! A download of the policies under the digest.
    static std::unique_ptr<model::TSynchBasic> Download(const std::string &digest, int policies)
    {
        // Policies are numbered from D1 upwards with two lines each, so Download("D1", 2) gives
        // two headers and four lines. A count of 0 gives an empty list, and downloads of different
        // sizes share their first numbers, which lets later ones collide with or replace earlier
        // rows.
        auto data = std::make_unique<model::TSynchBasic>();
        data->SystemBookCode = "1001";
        data->BranchNum = 7;
        data->SynchBasicItemName = "促销特价单";
        data->SynchBasicDigest = digest;
        for (int i = 1; i <= policies; ++i)
            data->GetPolicyPromotionList()->Add(MakePolicy("D" + std::to_string(i), 2));
        return data;
    }

    // The default name is the item name used by Download followed by "_DIGEST".
    std::string StoredDigest(const std::string &name = "促销特价单_DIGEST")
    {
        auto row = localdb::CoBranchResourceFBDao::Create(Session(), "Firebird")
                       ->Read("1001", 7, name);
        return row ? row->BranchResourceParam : "<none>";
    }
};

TEST(AdmitCount, AppliedBranchFilter)
{
    // Repeated numbers stay separate entries, because the count of matches matters to the filter.
    auto list = [](std::initializer_list<int> nums) {
        auto branches = std::make_unique<model::TAppliedBranchArray>();
        for (int n : nums)
            branches->Add()->AppliedBranchNum = n;
        return branches;
    };
    // These own the arrays the case table points into, so they must outlive it.
    const auto none = list({});
    const auto twoFive = list({2, 5});
    const auto threeThree = list({3, 3});
    // The result is how many copies of a policy a branch gets. With no list or an empty one it is
    // 1, whatever the except flag says. Otherwise a plain list gives the number of matching
    // entries, so {3,3} gives branch 3 two, while an except list gives 0 to a listed branch and 1
    // to others.
    struct Case
    {
        const model::TAppliedBranchArray *branches;
        bool except;
        int branch;
        int count;
    } cases[] = {
        {nullptr, false, 7, 1},        {none.get(), false, 7, 1},    {none.get(), true, 7, 1},
        {twoFive.get(), true, 7, 1},   {twoFive.get(), true, 5, 0},  {twoFive.get(), false, 5, 1},
        {twoFive.get(), false, 7, 0},  {threeThree.get(), false, 3, 2},
        {threeThree.get(), true, 3, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(localdb::promotions::AdmitCount(c.branches, c.except, c.branch), c.count)
            << "except " << c.except << " branch " << c.branch;
}

TEST_F(PolicyServiceTest, FindValidPolicySequencesFilterAndCopies)
{
    auto service = Service();
    // With no policies stored the result is an empty list, not null.
    auto empty = service.FindValidPolicy("1001", 7);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->Count(), 0);

    auto dao = Dao();
    auto all = MakePolicy("ALL");
    all->PolicyPromotionAll = true;
    all->PolicyPromotionItemCategory = "01,02";
    // The audit times fall from 3 June to 1 June, which places ALL, CAT and ITEMS in that order in
    // the result, latest first. The index checks below depend on it.
    all->PolicyPromotionAuditTime = D(2024, 6, 3);
    auto categories = MakePolicy("CAT");
    categories->PolicyPromotionItemCategory = "01";
    categories->PolicyPromotionAuditTime = D(2024, 6, 2);
    auto items = MakePolicy("ITEMS", 3);
    // Branch 3 is listed twice and branch 7 once, so the same policy should come back twice for
    // one and once for the other.
    items->PolicyPromotionAppliedBranch = R"({"list":[3,3,7]})";
    items->PolicyPromotionAuditTime = D(2024, 6, 1);
    for (auto *p : {all.get(), categories.get(), items.get()})
        dao->Insert(*p);

    auto atSeven = service.FindValidPolicy("1001", 7);
    ASSERT_EQ(atSeven->Count(), 3);
    EXPECT_EQ(atSeven->GetItems(0)->PolicyPromotionSequence, 1);
    EXPECT_EQ(atSeven->GetItems(1)->PolicyPromotionSequence, 2);
    EXPECT_EQ(atSeven->GetItems(2)->PolicyPromotionSequence, 3);
    EXPECT_EQ(atSeven->GetItems(2)->GetPolicyPromotionDetailArray()->Count(), 3);
    EXPECT_EQ(atSeven->GetItems(2)->GetPolicyPromotionState()->Code, 3);

    auto atThree = service.FindValidPolicy("1001", 3);
    ASSERT_EQ(atThree->Count(), 4); // two without a list, the listed one twice
    EXPECT_EQ(atThree->GetItems(2)->PolicyPromotionNo, "ITEMS");
    EXPECT_EQ(atThree->GetItems(3)->PolicyPromotionNo, "ITEMS");
    // Two entries for one policy must be separate objects down to their line arrays, or changing
    // one would change the other.
    EXPECT_NE(atThree->GetItems(2), atThree->GetItems(3));
    EXPECT_NE(atThree->GetItems(2)->GetPolicyPromotionDetailArray(),
              atThree->GetItems(3)->GetPolicyPromotionDetailArray());

    // a result changed and freed changes neither the database nor a later result
    atThree->GetItems(2)->PolicyPromotionNo = "CHANGED";
    atThree->GetItems(2)->GetPolicyPromotionDetailArray()->GetItems(0)->PolicyPromotionDetailSpecialPrice = 1;
    // Freed before the next query, so a later result sharing these objects would not go unnoticed.
    atThree.reset();
    auto again = service.FindValidPolicy("1001", 3);
    EXPECT_EQ(again->GetItems(2)->PolicyPromotionNo, "ITEMS");
    EXPECT_DOUBLE_EQ(
        again->GetItems(2)->GetPolicyPromotionDetailArray()->GetItems(0)->PolicyPromotionDetailSpecialPrice,
        8.5);

    // no admitted branch: the listed policy is missing, the others remain
    items->PolicyPromotionAppliedBranch = R"({"list":[3]})";
    // The flag turns the list into an exclusion: branch 3 loses the policy and sees two, while
    // branch 9, which is not listed, sees all three.
    items->ExceptBranch = true;
    dao->Update(*items);
    EXPECT_EQ(service.FindValidPolicy("1001", 3)->Count(), 2);
    EXPECT_EQ(service.FindValidPolicy("1001", 9)->Count(), 3);

    try {
        service.FindValidPolicyByDate("1001", 7, D(2024, 6, 1), D(2024, 6, 30), 1001);
        FAIL() << "refused operation answered";
    } catch (const std::exception &e) {
        // Searching backwards from position 0 matches only at the start, so the message must begin
        // with the class name.
        EXPECT_EQ(std::string(e.what()).rfind("TLocalPolicyPromotionService", 0), 0u) << e.what();
    }
}

TEST_F(PolicyServiceTest, SynchronizeReplacesWhenTheDigestIsNew)
{
    auto service = Service();
    // The temporary download lives until the end of the full statement, so the raw pointer stays
    // valid for the whole call.
    service.Synchronize(Download("D1", 2).get());
    EXPECT_EQ(Count("policy_promotion"), 2);
    EXPECT_EQ(Count("policy_promotion_detail"), 4);
    EXPECT_EQ(StoredDigest(), "D1");
    EXPECT_NE(LogText().find("下载促销特价2"), std::string::npos);
    EXPECT_NE(LogText().find("保存促销特价2"), std::string::npos);

    // an equal digest: logged with its count, nothing written
    service.Synchronize(Download("D1", 0).get());
    // The count at the end of the text tells this run's entry from the first one, which logged 2.
    EXPECT_NE(LogText().find("下载促销特价0"), std::string::npos);
    EXPECT_EQ(LogText().find("保存促销特价0"), std::string::npos);
    EXPECT_EQ(Count("policy_promotion"), 2);

    // a failure at the tenth header leaves the old rows and digest
    auto failing = Download("D2", 10);
    // Index 9 is the tenth policy, so nine ordinary ones come before the failure. Partial work
    // would show as a header count other than 2.
    failing->GetPolicyPromotionList()->GetItems(9)->PolicyPromotionNo = std::string(40, '9');
    EXPECT_ANY_THROW(service.Synchronize(failing.get()));
    EXPECT_EQ(Count("policy_promotion"), 2);
    EXPECT_EQ(Count("policy_promotion_detail"), 4);
    EXPECT_EQ(StoredDigest(), "D1");

    // a new digest with an empty list empties the book and stores the digest
    service.Synchronize(Download("D3", 0).get());
    EXPECT_EQ(Count("policy_promotion"), 0);
    EXPECT_EQ(Count("policy_promotion_detail"), 0);
    EXPECT_EQ(StoredDigest(), "D3");
}

TEST_F(PolicyServiceTest, SynchronizePartReplacesLinesAndRollsBackWhole)
{
    auto service = Service();
    // D1 starts with five lines, so finding two afterwards proves replacement; adding to them
    // would give seven.
    Dao()->Insert(*MakePolicy("D1", 5));
    auto part = Download("", 2); // D1 with two lines, D2 new
    service.SynchronizePart(part.get());
    EXPECT_EQ(Count("policy_promotion_detail", "policy_promotion_no = 'D1'"), 2);
    EXPECT_EQ(Count("policy_promotion_detail", "policy_promotion_no = 'D2'"), 2);
    // A partial download leaves no digest row behind.
    EXPECT_EQ(StoredDigest(), "<none>");

    auto failing = Download("", 3);
    // Gives D1 a third line ahead of the failure. Had this first policy been kept, its line count
    // would be 3, so the 2 expected below shows that the rollback covers policies already written.
    failing->GetPolicyPromotionList()->GetItems(0)->GetPolicyPromotionDetailArray()->Add(MakeLine(3, 9));
    // Index 2 is the last policy, D3, so D1 and D2 are handled before the refusal.
    failing->GetPolicyPromotionList()->GetItems(2)->SystemBookCode = "1\xff\xfe"; // no UTF-8: refused
    EXPECT_ANY_THROW(service.SynchronizePart(failing.get()));
    EXPECT_EQ(Count("policy_promotion_detail", "policy_promotion_no = 'D1'"), 2);
    EXPECT_EQ(Count("policy_promotion"), 2);
}

TEST_F(PolicyServiceTest, DigestRowOfAnotherSuffix)
{
    auto dao = Dao();
    auto data = Download("D9", 1);
    data->SynchBasicItemName = "赠送促销";
    model::TBranchResource row;
    row.SystemBookCode = "1001";
    row.BranchNum = 7;
    row.BranchResourceName = "赠送促销_DIGEST";
    // Same digest as the download, so comparing against this row would wrongly skip it.
    row.BranchResourceParam = "D9";
    localdb::CoBranchResourceFBDao::Create(Session(), "Firebird")->Save(row);
    localdb::TSynchTexts texts;
    // The suffix joins the item name to form the row name, here "赠送促销_DIGEST_T", so services with
    // different suffixes keep separate digests for one item name.
    texts.DigestSuffix = "_DIGEST_T";
    localdb::SynchronizeBook(Session(), *data, data->PeekPolicyPromotionList(), *dao, texts);
    EXPECT_EQ(Count("policy_promotion"), 1); // the "_DIGEST" row is not this service's
    EXPECT_EQ(StoredDigest("赠送促销_DIGEST_T"), "D9");
    EXPECT_EQ(StoredDigest("赠送促销_DIGEST"), "D9");
    // The list grows but the digest stays D9. The second call must therefore write nothing,
    // leaving one header where a new download would give two.
    data->GetPolicyPromotionList()->Add(MakePolicy("D2"));
    localdb::SynchronizeBook(Session(), *data, data->PeekPolicyPromotionList(), *dao, texts);
    EXPECT_EQ(Count("policy_promotion"), 1); // unchanged under its own suffix
}

} // namespace
} // namespace promotionstest
