/*
 * Checks which branches and users the picker offers, on the organisation that the fixture puts
 * into the cache. Tree and rows are turned into plain strings, so each check covers content, order
 * and tick marks at once. The rows depend on the chosen node, the filter text, the online box and
 * the ticks, and every step in a test builds on the state left by the one before.
 */
#include "MessageFixture.h"

#include "shell/messages/UserPickerModel.h"

#include <gtest/gtest.h>

#include <vector>

namespace shell::messages {
namespace {

using services::rpc::testing::kBook;

class UserPickerTest : public testing::MessageFixture
{
protected:
    // The caches must be filled before the first lists are made for a picker.
    UserPickerTest() { FillOrganisation(); }

    // Positions here are the node indexes that ChooseNode takes and ChosenNode returns; 0 is the
    // root for all branches.
    static std::vector<std::string> Texts(const TUserPickerModel &picker)
    {
        std::vector<std::string> texts;
        for (const TPickerNode &node : picker.Tree())
            texts.push_back(node.Text);
        return texts;
    }

    // One string per row, such as "[x]十四店" followed by the quoted name and code; the row's
    // position is the index for Tick.
    static std::vector<std::string> Names(const TUserPickerModel &picker)
    {
        std::vector<std::string> names;
        for (const TPickerRow &row : picker.Rows())
            names.push_back((row.Ticked ? "[x]" : "[ ]") + row.BranchName + " " + row.Name);
        return names;
    }

};

TEST_F(UserPickerTest, TheTreeFollowsTheTillsBranch)
{
    // Till 12 lists itself first, then the head office, then 14, which it queries, and 15, which
    // queries it.
    TUserPickerModel branchTill(Lists(12), kBook, 12, nullptr, nullptr);
    EXPECT_EQ(Texts(branchTill), (std::vector<std::string>{"所有分店", "12|十二店", "99|总部", "14|十四店", "15|十五店"}));
    EXPECT_EQ(branchTill.ChosenNode(), 1) << "the first branch is the initial filter";
    EXPECT_EQ(Names(branchTill), (std::vector<std::string>{"[ ]十二店 \"张三\"<A01>", "[ ]十二店 \"李四\"<A02>"}));
    EXPECT_TRUE(branchTill.OnlineBoxVisible());

    TUserPickerModel head(Lists(99), kBook, 99, nullptr, nullptr);
    EXPECT_EQ(Texts(head), (std::vector<std::string>{"所有分店", "华东【组】", "华南【组】", "12|十二店", "13|十三店",
                                                     "14|十四店", "15|十五店", "99|总部"}));
    // Node 2 is region 2 with branches 14 and 15. Only 14 has a user, hence the single row.
    head.ChooseNode(2);
    EXPECT_EQ(Names(head), (std::vector<std::string>{"[ ]十四店 \"赵六\"<C01>"}));

    model::TBranch only;
    only.BranchNum = 13;
    // Restricting to one branch cuts the branch nodes to 13, but both region nodes stay and the
    // online box is hidden.
    TUserPickerModel restricted(Lists(99), kBook, 99, &only, nullptr);
    EXPECT_EQ(Texts(restricted), (std::vector<std::string>{"所有分店", "华东【组】", "华南【组】", "13|十三店"}));
    EXPECT_FALSE(restricted.OnlineBoxVisible());
}

TEST_F(UserPickerTest, FiltersTicksAndTheSelection)
{
    model::TAppUserArray preselected;
    // The number alone identifies the user; name and branch in the row come from the cached
    // record.
    preselected.Add()->AppUserNum = 4; // 赵六 of branch 14
    TUserPickerModel picker(Lists(12), kBook, 12, nullptr, &preselected);
    EXPECT_EQ(Names(picker), (std::vector<std::string>{"[ ]十二店 \"张三\"<A01>", "[ ]十二店 \"李四\"<A02>",
                                                       "[x]十四店 \"赵六\"<C01>"}))
        << "a selected user stays listed under any branch filter";

    picker.SetFilter("张");
    // Typing a filter moves the choice from branch 12 back to the root, so the search covers all
    // listed branches.
    EXPECT_EQ(picker.ChosenNode(), 0);
    EXPECT_EQ(Names(picker), (std::vector<std::string>{"[ ]十二店 \"张三\"<A01>", "[x]十四店 \"赵六\"<C01>"}));
    picker.SetFilter("B01");
    EXPECT_EQ(Names(picker), (std::vector<std::string>{"[x]十四店 \"赵六\"<C01>"}))
        << "branch 13 is not listed on this till";

    picker.SetFilter("");
    // Inverting touches all four listed rows: the three unticked ones become ticked and 赵六 loses
    // the tick.
    picker.InvertTicks();
    EXPECT_EQ(Names(picker), (std::vector<std::string>{"[x]十二店 \"张三\"<A01>", "[x]十二店 \"李四\"<A02>",
                                                       "[ ]十四店 \"赵六\"<C01>", "[x]总部 \"总部甲\"<H01>"}));
    picker.ChooseNode(1);
    // Two users of branch 12 plus the ticked 总部甲; 赵六 is no longer ticked and drops out.
    EXPECT_EQ(Names(picker).size(), 3u) << "the branch's users and the selection";
    picker.Tick(0, false);
    picker.TickNone();
    picker.Tick(1, true);
    auto chosen = picker.Confirm();
    ASSERT_EQ(chosen->Count(), 1);
    EXPECT_EQ(chosen->GetItems(0)->AppUserCode, "A02");
    picker.TickAll();
    // Again three: TickAll reaches the same rows as before, since clearing the ticks didn't
    // rebuild the list.
    EXPECT_EQ(picker.Confirm()->Count(), 3);

    picker.SetOnlineOnly(true);
    EXPECT_TRUE(picker.Rows().empty());
    // Ticks on rows that the online box hides are not confirmed.
    EXPECT_EQ(picker.Confirm()->Count(), 0);
}

// Users read from the till's own data carry their branch as a branch record, not a number: the
// picker lists them by that branch all the same.
TEST_F(UserPickerTest, UsersOfTheLocalDataAreListedByTheirBranchRecord)
{
    // The cached users as the local data gives them: the branch number moved into the record.
    for (model::TAppUser *cached : Lists(12).GetActiveAppUserList()) {
        auto record = std::make_unique<model::TBranch>();
        // The number has to be copied into the record before it is zeroed below.
        record->BranchNum = cached->BranchNum;
        cached->SetBranch(std::move(record));
        cached->BranchNum = 0;
    }

    // The new lists are built over the same cache, so they see the users as changed above.
    TUserPickerModel picker(Lists(12), kBook, 12, nullptr, nullptr);
    EXPECT_EQ(Names(picker), (std::vector<std::string>{"[ ]十二店 \"张三\"<A01>", "[ ]十二店 \"李四\"<A02>"}));
    // Even an empty filter text moves the choice to the root, which widens the list from branch 12
    // to every branch of the till.
    picker.SetFilter("");
    EXPECT_EQ(Names(picker), (std::vector<std::string>{"[ ]十二店 \"张三\"<A01>", "[ ]十二店 \"李四\"<A02>",
                                                       "[ ]十四店 \"赵六\"<C01>", "[ ]总部 \"总部甲\"<H01>"}))
        << "branch 13 is not listed on this till";
}

} // namespace
} // namespace shell::messages
