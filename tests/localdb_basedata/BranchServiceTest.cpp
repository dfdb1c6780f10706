/*
 * Feeds in-memory downloads to the branch and region services and checks the tables, log and dump
 * files they leave. A download carries a digest: one equal to the stored digest is skipped, so a
 * test that wants its rows stored must use a new digest or have the old one forgotten first. Rows
 * and digest stand or fall together, and a failed branch download keeps the earlier digest. Groups
 * and regions differ in what happens to stored rows absent from the download: groups are removed,
 * regions stay.
 */
#include "BaseDataTest.h"
#include "localdb/basedata/BranchGroupFBDao.h"
#include "localdb/basedata/BranchResourceFBDao.h"
#include "localdb/basedata/LocalBranchRegionService.h"
#include "localdb/basedata/LocalBranchService.h"
#include "model/settings.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>

using namespace basedatatest;

namespace {

// The search resumes one character after a match, so overlapping matches count: "aa" is found
// twice in "aaa".
std::size_t Occurrences(const std::string &text, const std::string &part)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

} // namespace

class BranchServiceTest : public BaseDataTest
{
protected:
    // Names such as "下载7" differ from the "分店7" of MakeBranch, which shows whether a stored row
    // was overwritten. A number given twice yields two entries, which the failure test relies on.
    std::unique_ptr<model::TSynchBasic> BranchDownload(const std::string &digest,
                                                       std::initializer_list<int> nums)
    {
        auto d = Download("分店", digest);
        for (int num : nums) {
            auto b = MakeBranch(num);
            b->BranchName = "下载" + std::to_string(num);
            b->BranchLinkMan = "李四";
            d->GetBranchList()->Add(std::move(b));
        }
        return d;
    }

    // Built together with the test object, before SetUp has set the till number or saved the
    // tenant.
    localdb::TLocalBranchService service;
};

TEST_F(BranchServiceTest, BranchDownloadInsertsNewAndUpdatesStoredBranchesKeepingExtensions)
{
    // The downloaded branch 7 leaves BranchExtend1 unset, so "kept" survives only if the update
    // leaves the extension columns alone.
    auto own = MakeBranch(7);
    own->BranchExtend1 = "kept";
    BranchDao().Save(*own);
    BranchDao().UpdateBranchExtend(*own);

    service.Synchronize(BranchDownload("d1", {7, 8}).get());
    auto branches = service.FindBySystemBookCode("1001");
    ASSERT_EQ(2, branches->Count());
    auto seven = service.ReadBranch("1001", 7);
    EXPECT_EQ("下载7", seven->BranchName);
    EXPECT_EQ("李四", seven->BranchLinkMan);
    EXPECT_EQ("kept", seven->BranchExtend1);
    EXPECT_EQ("下载8", service.ReadBranch("1001", 8)->BranchName);

    // an equal digest skips the store
    auto same = BranchDownload("d1", {7});
    // The changed name acts as a marker: digest "d1" is already stored, so this text must not
    // reach the table until the digest is forgotten.
    same->GetBranchList()->GetItems(0)->BranchName = "不会保存";
    service.Synchronize(same.get());
    EXPECT_EQ("下载7", service.ReadBranch("1001", 7)->BranchName);

    // a branch changed on the till forgets the digest, so the same download is stored again
    seven->BranchName = "本地";
    // Update drops the digest row of branch 7. The next Synchronize then compares "d1" with an
    // absent row, finds a difference and stores the marker name over "本地".
    service.Update(seven.get());
    EXPECT_FALSE(localdb::TBranchResourceFBDao(Session(), "Firebird")
                     .Exists("1001", 7, localdb::kBranchDigestName));
    service.Synchronize(same.get());
    EXPECT_EQ("不会保存", service.ReadBranch("1001", 7)->BranchName);
}

TEST_F(BranchServiceTest, FailedBranchDownloadLeavesTheOldSetAndWritesAPrivateDump)
{
    service.Synchronize(BranchDownload("d1", {7, 8}).get());
    // a new branch listed twice: both are inserts and the second fails on the key
    auto broken = BranchDownload("d2", {7, 9, 9});
    // Item 1 is the first of the two entries for branch 9. The quote in its name lets the dump
    // check below see that the value is written as it is, since a doubled quote would not match
    // "O'Neil".
    broken->GetBranchList()->GetItems(1)->BranchName = "O'Neil";
    EXPECT_ANY_THROW(service.Synchronize(broken.get()));
    EXPECT_EQ("下载7", service.ReadBranch("1001", 7)->BranchName);
    // The first insert of 9 came before the duplicate, so its absence shows that the rows already
    // written were undone.
    EXPECT_FALSE(service.ReadBranch("1001", 9));
    // Because "d1" is still stored, a later download with "d2" again counts as changed and is not
    // skipped.
    EXPECT_EQ("d1",
              Text("SELECT CAST(branch_resource_param AS VARCHAR(50)) FROM branch_resource "
                   "WHERE branch_resource_name = '分店_DIGEST'"));

    const std::filesystem::path dump = localdb::DumpFolder() / "Branch_Exception.SQL";
    ASSERT_TRUE(std::filesystem::exists(dump));
    struct stat st
    {
    };
    ASSERT_EQ(0, ::stat(dump.c_str(), &st));
    // The mask drops the file type bits and keeps the permissions; 0600 lets the owner read and
    // write and gives group and others nothing.
    EXPECT_EQ(0600u, st.st_mode & 0777u);
    std::ifstream in(dump);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(std::string::npos, text.find("INSERT INTO branch"));
    EXPECT_NE(std::string::npos, text.find("O'Neil"));
}

TEST_F(BranchServiceTest, GroupDownloadReplacesTheTenantsGroupsInOneTransaction)
{
    BranchDao().Save(*MakeBranch(7));
    localdb::TBranchGroupFBDao dao(Session(), "Firebird");
    // Its id does not occur in the download, so its disappearance proves a replacement and not an
    // upsert.
    model::TBranchGroup old;
    old.BranchGroupId = "old";
    old.SystemBookCode = "1001";
    old.DetailBranchNum = 7;
    dao.Save(old);
    // the DAO stores a branch number of 0 as NULL; it reads back 0
    EXPECT_EQ(-1, Scalar("SELECT branch_num FROM branch_group WHERE branch_group_id = 'old'"));
    EXPECT_EQ(0, dao.Read("old")->BranchNum);

    auto d = Download("店家分组", "g1");
    // The count is tied to the log checks below, which expect a message with 25000 and exactly two
    // each of the start and finish messages with 10001. Change it and those must change too.
    for (int i = 0; i < 25000; ++i) {
        model::TBranchGroup *g = d->GetBranchGroups()->Add();
        g->BranchGroupId = "G" + std::to_string(i);
        g->BranchNum = 7;
        g->SystemBookCode = "1001";
        g->DetailBranchNum = 7;
        g->BranchGroupName = "组";
    }
    service.SynchronizeGroup(d.get());
    EXPECT_EQ(25000, Scalar("SELECT COUNT(*) FROM branch_group"));
    EXPECT_FALSE(dao.Read("old"));
    const std::string log = LogText();
    EXPECT_NE(std::string::npos, log.find("开始保存店家分组25000"));
    EXPECT_EQ(2u, Occurrences(log, "开始保存店家分组10001"));
    EXPECT_EQ(2u, Occurrences(log, "完成保存店家分组10001"));
    EXPECT_NE(std::string::npos, log.find("完成备份店家分组"));

    // a failure in the middle (an id listed twice) leaves the stored set whole
    auto broken = Download("店家分组", "g2");
    for (int i = 0; i < 3; ++i) {
        model::TBranchGroup *g = broken->GetBranchGroups()->Add();
        // Gives the ids N0, N1, N0, so the third group collides with the first.
        g->BranchGroupId = i == 2 ? "N0" : "N" + std::to_string(i);
        g->BranchNum = 7;
        g->SystemBookCode = "1001";
        g->DetailBranchNum = 7;
    }
    EXPECT_ANY_THROW(service.SynchronizeGroup(broken.get()));
    // Still 25000 rows: both the removal of the old groups and the inserts of N0 and N1 were
    // rolled back.
    EXPECT_EQ(25000, Scalar("SELECT COUNT(*) FROM branch_group"));
    EXPECT_TRUE(std::filesystem::exists(localdb::DumpFolder() / "Branch_Group.SQL"));

    // no groups with a changed digest removes every group of the tenant
    service.SynchronizeGroup(Download("店家分组", "g3").get());
    // "g3" differs from both digests used before, so the empty list is applied and not skipped as
    // unchanged.
    EXPECT_EQ(0, service.FindBranchGroup("1001")->Count());
}

TEST_F(BranchServiceTest, RegionDownloadUpsertsAndKeepsMissingRegions)
{
    localdb::TLocalBranchRegionService regions;
    localdb::TBranchRegionFBDao dao(Session(), "Firebird");
    model::TBranchRegion kept;
    // Region 9 is stored first and is also in the first download, which therefore inserts 1 and
    // updates 9. That leaves two rows, with "保留" replaced by "区域9".
    kept.BranchRegionNum = 9;
    kept.SystemBookCode = "1001";
    kept.BranchRegionCode = "R9";
    kept.BranchRegionName = "保留";
    dao.Save(kept);

    auto d = Download("区域", "r1");
    for (int num : {1, 9}) {
        model::TBranchRegion *r = d->GetBranchRegions()->Add();
        r->BranchRegionNum = num;
        r->SystemBookCode = "1001";
        r->BranchRegionCode = "R" + std::to_string(num);
        r->BranchRegionName = "区域" + std::to_string(num);
        // Region 1 is a root with parent 0, and 9 hangs below it, so the parent comes first in the
        // list.
        r->ParentRegionNum = num == 1 ? 0 : 1;
    }
    regions.Synchronize(d.get());
    EXPECT_EQ(2, regions.FindBySystemBook("1001")->Count());
    EXPECT_EQ("区域9", dao.Read(9)->BranchRegionName);
    // A parent of 0 is stored as 0. Scalar would give -1 for NULL, which is how a branch's region
    // and a group's branch number of 0 are kept.
    EXPECT_EQ(0, Scalar("SELECT parent_region_num FROM branch_region WHERE branch_region_num = 1"));

    // a region missing from the next download stays
    auto next = Download("区域", "r2");
    model::TBranchRegion *only = next->GetBranchRegions()->Add();
    only->BranchRegionNum = 1;
    only->SystemBookCode = "1001";
    only->BranchRegionCode = "R1";
    only->BranchRegionName = "改名";
    regions.Synchronize(next.get());
    EXPECT_EQ("改名", dao.Read(1)->BranchRegionName);
    EXPECT_TRUE(dao.Read(9));
    // Regions 1 and 9 are stored at this point, and ExportAll still ends in a core::Exception.
    EXPECT_THROW(regions.ExportAll("1001"), core::Exception);
}
