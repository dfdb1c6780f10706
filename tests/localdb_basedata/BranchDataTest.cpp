/*
 * Saves branches, branch resources and digests through their DAOs, then checks them both through
 * the DAO reads and with plain SQL. The two views are compared because they can differ: a NULL
 * reads back as 0, and some columns are hidden from certain tills. A branch is stored in two
 * steps, with Save creating the row and UpdateBranchExtend then filling the extension columns, so
 * tests of those columns call them in that order. The rows come from the fixture's session and are
 * set up again by the test that needs them.
 */
#include "BaseDataTest.h"
#include "localdb/basedata/BranchResourceFBDao.h"

#include <gtest/gtest.h>

using namespace basedatatest;

namespace {

// The values differ from what an unfilled branch reads back ("", 0, false), so a column that is
// not read shows up. The leading spaces in both extension texts reveal which of them gets trimmed.
std::unique_ptr<model::TBranch> WithSettings(int num)
{
    auto b = MakeBranch(num);
    b->BranchLinkMan = "张三";
    b->BranchStatus = 3;
    b->EnablePosFaceRec = true;
    b->BranchExtend1 = "  e1";
    b->BranchExtend7 = "  e7";
    b->EnableElectronicTicket = true;
    b->CardDepositNoCash = true;
    return b;
}

} // namespace

class BranchDataTest : public BaseDataTest
{
};

TEST_F(BranchDataTest, LateColumnsAreReadForTheOwnBranchOrByTheTenantLevelOnly)
{
    // Both rows are written by the DAO of till 7, so branch 8 holds full settings too. What a case
    // below fails to see was therefore withheld by Read and was not missing from the table.
    for (int num : {7, 8}) {
        auto b = WithSettings(num);
        BranchDao().Save(*b);
        BranchDao().UpdateBranchExtend(*b);
    }
    struct Case
    {
        int till;
        int branch;
        bool full;
    };
    // Till 7 gets the late columns of its own branch but not those of branch 8: there the name is
    // "分店8" and the flag is active, while the link man is "" and the status 0. Till 99 owns
    // neither row and sees both in full.
    for (const Case c :
         {Case{7, 7, true}, Case{7, 8, false}, Case{99, 8, true}, Case{99, 7, true}}) {
        SCOPED_TRACE("till " + std::to_string(c.till) + " reads " + std::to_string(c.branch));
        auto read = BranchDao(c.till).Read("1001", c.branch);
        ASSERT_TRUE(read);
        EXPECT_EQ("分店" + std::to_string(c.branch), read->BranchName);
        EXPECT_TRUE(read->BranchActived);
        EXPECT_EQ(c.full ? "张三" : "", read->BranchLinkMan);
        EXPECT_EQ(c.full ? 3 : 0, read->BranchStatus);
        EXPECT_EQ(c.full, read->EnablePosFaceRec);
        EXPECT_EQ(c.full, read->EnableElectronicTicket);
        EXPECT_EQ(c.full, read->CardDepositNoCash);
        // The full value is "e1" without its two spaces because UpdateBranchExtend trimmed it when
        // writing.
        EXPECT_EQ(c.full ? "e1" : "", read->BranchExtend1);
    }
}

TEST_F(BranchDataTest, SaveStoresTheRulesOfEachColumn)
{
    auto b = WithSettings(7);
    b->BranchRegionNum = 0;
    b->BranchJiraPw = "secret";
    BranchDao().Save(*b);
    // a region below 1 is NULL, and reads back 0
    EXPECT_EQ(-1, Scalar("SELECT branch_region_num FROM branch WHERE branch_num = 7"));
    EXPECT_EQ(0, BranchDao().Read("1001", 7)->BranchRegionNum);
    // the third-party password is not kept by the till
    EXPECT_EQ("<null>", Text("SELECT branch_jira_pw FROM branch WHERE branch_num = 7"));
    // Save leaves the extension-only column at its default; UpdateBranchExtend writes it
    EXPECT_EQ(0, Scalar("SELECT card_deposit_no_cash FROM branch WHERE branch_num = 7"));
    // Till 7 reads its own branch here, which includes the late columns, so false is the stored
    // value and not one withheld from the till.
    EXPECT_FALSE(BranchDao().Read("1001", 7)->CardDepositNoCash);
    // an unset close time is the zero date-time
    EXPECT_EQ("1899-12-30 00:00:00",
              Text("SELECT CAST(branch_close_time AS VARCHAR(30)) FROM branch WHERE branch_num = "
                   "7")
                  .substr(0, 19));

    // Must stay below the checks of the default, since it overwrites the column they look at. It
    // also needs the row that Save created.
    BranchDao().UpdateBranchExtend(*b);
    EXPECT_EQ(-1, Scalar("SELECT card_deposit_no_cash FROM branch WHERE branch_num = 7"));
    // the extension update trims extend1 but keeps extend7 as given
    EXPECT_EQ("e1", Text("SELECT branch_extend1 FROM branch WHERE branch_num = 7"));
    EXPECT_EQ("  e7", Text("SELECT branch_extend7 FROM branch WHERE branch_num = 7"));
}

TEST_F(BranchDataTest, FindersListNumbersInNumericOrderAndTheUsersBranch)
{
    // Saved out of order, with numbers that sort differently as text: "10", "11", "2" as strings,
    // but 2, 10, 11 as numbers.
    for (int num : {10, 2, 11})
        BranchDao().Save(*MakeBranch(num));
    EXPECT_EQ((std::vector<std::string>{"2", "10", "11"}), BranchDao().FindBranchNums("1001"));
    EXPECT_EQ(3, BranchDao().FindBySystemBook("1001")->Count());
    // MakeBranch sets no edit time, so the maximum over the three rows is 0.
    EXPECT_EQ(0.0, BranchDao().FindMaxLastEditTime("1001").Value());
    EXPECT_TRUE(BranchDao().Exists("1001", 10));
    EXPECT_FALSE(BranchDao().Exists("1001", 3));

    // User 5 is tied to branch 10 by the branch_user row. The lookup below receives just the user
    // number and tenant, so the branch number has to come from the database.
    Exec("INSERT INTO app_user (app_user_num, system_book_code, app_user_code, app_user_name, "
         "app_user_password, app_user_state_code, app_user_state_name) VALUES (5, '1001', 'u5', "
         "'U', 'x', 1, 'ok')");
    Exec("INSERT INTO branch_user VALUES (5, '1001', 10)");
    model::TAppUser user;
    user.AppUserNum = 5;
    user.BookCode = "1001";
    auto branch = BranchDao().FindUserBranch(user);
    ASSERT_TRUE(branch);
    EXPECT_EQ(10, branch->BranchNum);
    // Number 6 has no row in either table, and the result is an empty pointer, not a default
    // branch.
    user.AppUserNum = 6;
    EXPECT_FALSE(BranchDao().FindUserBranch(user));
}

TEST_F(BranchDataTest, ResourcesAreTrimmedAndOnlyDigestRowsAreDeletedAsDigests)
{
    BranchDao().Save(*MakeBranch(7));
    localdb::TBranchResourceFBDao dao(Session(), "Firebird");
    auto add = [&](int branch, const std::string &name, const std::string &text) {
        model::TBranchResource r;
        r.SystemBookCode = "1001";
        r.BranchNum = branch;
        r.BranchResourceName = name;
        r.BranchResourceParam = text;
        dao.Save(r);
    };
    // The name is saved with trailing spaces and the text with line breaks around it; the read
    // below uses the trimmed name and expects the bare "<xml/>".
    add(7, "POS单据报表  ", "\r\n<xml/>\r\n");
    // Three rows probe the deletion: a name ending in _DIGEST, which must go, a name merely
    // starting with DIGEST, and a digest of branch 8. The last two must survive deleting the
    // digests of branch 7.
    add(7, "分店_DIGEST", "abc");
    add(7, "DIGEST说明", "document");
    add(8, "分店_DIGEST", "other branch");

    auto doc = dao.Read("1001", 7, "POS单据报表");
    ASSERT_TRUE(doc);
    EXPECT_EQ("<xml/>", doc->BranchResourceParam);
    EXPECT_TRUE(dao.Exists("1001", 7, "POS单据报表"));

    dao.DeleteDigests("1001", 7);
    EXPECT_FALSE(dao.Exists("1001", 7, "分店_DIGEST"));
    EXPECT_TRUE(dao.Exists("1001", 7, "DIGEST说明"));
    EXPECT_TRUE(dao.Exists("1001", 8, "分店_DIGEST"));

    model::TBranch branch;
    branch.BookCode = "1001";
    branch.BranchNum = 7;
    // The two left are the trimmed report and "DIGEST说明"; the row of branch 8 is not counted.
    EXPECT_EQ(2, dao.FindByBranch(branch)->Count());
}

TEST_F(BranchDataTest, DigestCheckComparesWithTheStoredRow)
{
    auto download = Download("分店", "d1");
    {
        // No row exists yet, so "d1" counts as changed until Store writes it. The comparisons
        // after this block build new objects, so their answers come from the stored row and not
        // from this object's state.
        localdb::TSynchDigest digest(Session(), *download);
        EXPECT_FALSE(digest.Unchanged());
        digest.Store();
    }
    EXPECT_TRUE(localdb::TSynchDigest(Session(), *download).Unchanged());
    download->SynchBasicDigest = "d2";
    EXPECT_FALSE(localdb::TSynchDigest(Session(), *download).Unchanged());
    // an absent row equals an empty digest
    EXPECT_TRUE(localdb::TSynchDigest(Session(), *Download("新数据", "")).Unchanged());
}
