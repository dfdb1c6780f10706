/*
 * Builds the branch tree once in the constructor and recomputes the user rows in Refill whenever
 * the node, the filter or the online box changes. The selection is held as user numbers and
 * survives each Refill, which ticks the matching rows again. Ticking goes the other way: it
 * changes the rows and then rebuilds the selection from them. Rows point at users owned elsewhere,
 * so Confirm copies them into a new array.
 */
#include "shell/messages/UserPickerModel.h"

#include <algorithm>

namespace shell::messages {

namespace {

bool PickerListed(const std::vector<int> &numbers, int number)
{
    return std::find(numbers.begin(), numbers.end(), number) != numbers.end();
}

} // namespace

int UserBranchNum(const model::TAppUser &user)
{
    // The number wins when it is set; a user with neither number nor branch record gives 0.
    if (user.BranchNum != 0)
        return user.BranchNum;
    const model::TBranch *branch = user.PeekBranch();
    return branch ? branch->BranchNum : 0;
}

TUserPickerModel::TUserPickerModel(params::TCachedLists &lists,
                                   std::string bookCode,
                                   int tillBranchNum,
                                   const model::TBranch *restricting,
                                   const model::TAppUserArray *preselected)
    : m_lists(lists)
    , m_bookCode(std::move(bookCode))
    , m_tillBranch(tillBranchNum)
    , m_restricting(restricting ? restricting->BranchNum : 0)
{
    // Only the numbers are kept, so the caller's array is not needed after construction.
    if (preselected)
        for (int i = 0; i < preselected->Count(); ++i)
            if (const model::TAppUser *user = preselected->GetItems(i))
                m_selection.push_back(user->AppUserNum);

    // The root must be the first node: SetFilter returns to index 0, and the constructor reads a
    // chosen index of 0 as no branch chosen yet.
    m_tree.push_back({TPickerNode::Kind::Root, "所有分店", 0, 0});
    if (m_tillBranch == kHeadOfficeBranch)
        if (const auto regions = m_lists.GetCacheBranchRegionList())
            for (int i = 0; i < regions->Count(); ++i)
                if (const model::TBranchRegion *region = regions->GetItems(i))
                    m_tree.push_back({TPickerNode::Kind::Region, region->BranchRegionName + "【组】", 0,
                                      region->BranchRegionNum});
    auto addBranch = [&](const model::TBranch &branch) {
        // The sources below can name the same branch twice, for example a parent that is also in
        // the query list; the first entry stays.
        if (PickerListed(m_listedBranches, branch.BranchNum))
            return;
        // The first branch added becomes the opening node. Its index is the tree size before the
        // push: with the root and two regions in place, that is 3.
        if (m_chosen == 0)
            m_chosen = static_cast<int>(m_tree.size());
        m_listedBranches.push_back(branch.BranchNum);
        m_tree.push_back({TPickerNode::Kind::Branch, std::to_string(branch.BranchNum) + "|" + branch.BranchName,
                          branch.BranchNum, 0});
    };
    for (const model::TBranch *branch : m_lists.GetActiveBranchList()) {
        if (m_restricting != 0 && branch->BranchNum != m_restricting)
            continue;
        // A till of branch 3 takes only branches 3 and 99 from this list; the head office takes
        // every active one.
        if (m_tillBranch != kHeadOfficeBranch && branch->BranchNum != m_tillBranch
            && branch->BranchNum != kHeadOfficeBranch)
            continue;
        addBranch(*branch);
    }
    // A restricted picker gets no further branches, or the restriction would be undone here.
    if (m_tillBranch != kHeadOfficeBranch && m_restricting == 0) {
        for (const model::TBranch *branch : m_lists.GetQueryBranchList(m_bookCode, m_tillBranch))
            if (branch->BranchNum != kHeadOfficeBranch && branch->BranchNum != m_tillBranch)
                addBranch(*branch);
        if (const model::TBranch *parent = m_lists.FindQueryParentBranch(m_bookCode, m_tillBranch))
            addBranch(*parent);
    }
    Refill();
}

bool TUserPickerModel::Selected(const model::TAppUser &user) const
{
    return PickerListed(m_selection, user.AppUserNum);
}

std::string TUserPickerModel::BranchNameOf(int branchNum) const
{
    for (const TPickerNode &node : m_tree)
        if (node.What == TPickerNode::Kind::Branch && node.BranchNum == branchNum)
            return node.Text.substr(node.Text.find('|') + 1);
    // Selected users are listed even when their branch is not in the tree, so the name may have to
    // come from the cache.
    if (const model::TBranch *branch = m_lists.FindCacheBranch(m_bookCode, branchNum))
        return branch->BranchName;
    return {};
}

void TUserPickerModel::Refill()
{
    m_rows.clear();
    // The selection is left alone, so switching the box off again brings the ticked rows back.
    if (m_onlineOnly)
        return;
    const TPickerNode &node = m_tree[static_cast<std::size_t>(m_chosen)];
    std::vector<int> regionBranches;
    if (node.What == TPickerNode::Kind::Region) {
        // The lookup record carries nothing but the region number from the node.
        model::TBranchRegion region;
        region.BranchRegionNum = node.RegionNum;
        for (const model::TBranch *branch : m_lists.GetRegionBranchList(region))
            regionBranches.push_back(branch->BranchNum);
    }
    for (model::TAppUser *user : m_lists.GetActiveAppUserList()) {
        const int branchNum = UserBranchNum(*user);
        bool shown = Selected(*user);
        // A branch node lists its users whatever the filter text; the text counts under the root
        // and the regions only.
        if (!shown && node.What == TPickerNode::Kind::Branch)
            shown = branchNum == node.BranchNum;
        else if (!shown) {
            // Under the root and the regions, a user's branch must also be in the tree. A region
            // branch the tree lacks adds no unselected users.
            shown = PickerListed(m_listedBranches, branchNum)
                    && (m_filter.empty() || user->AppUserCode.find(m_filter) != std::string::npos
                        || user->AppUserName.find(m_filter) != std::string::npos)
                    && (node.What != TPickerNode::Kind::Region || PickerListed(regionBranches, branchNum));
        }
        if (shown)
            m_rows.push_back({user, Selected(*user), BranchNameOf(branchNum),
                              "\"" + user->AppUserName + "\"<" + user->AppUserCode + ">"});
    }
}

void TUserPickerModel::ChooseNode(int index)
{
    if (index < 0 || index >= static_cast<int>(m_tree.size()))
        return;
    m_chosen = index;
    Refill();
}

void TUserPickerModel::SetFilter(const std::string &text)
{
    m_filter = text;
    // Going back to the root lets the text search all listed branches, since a branch node would
    // ignore it.
    m_chosen = 0;
    Refill();
}

void TUserPickerModel::SetOnlineOnly(bool on)
{
    m_onlineOnly = on;
    Refill();
}

void TUserPickerModel::SelectionFromRows()
{
    // Rebuilding from the rows keeps ticked users of other branches, because Refill lists selected
    // active users under every node while the online box is off. A selected number without an
    // active user has no row and drops out here.
    m_selection.clear();
    for (const TPickerRow &row : m_rows)
        if (row.Ticked)
            m_selection.push_back(row.User->AppUserNum);
}

void TUserPickerModel::Tick(int row, bool ticked)
{
    if (row < 0 || row >= static_cast<int>(m_rows.size()))
        return;
    // An unticked row stays visible until the next Refill, so a slip can be ticked again at once.
    m_rows[static_cast<std::size_t>(row)].Ticked = ticked;
    SelectionFromRows();
}

void TUserPickerModel::TickAll()
{
    // Only the listed rows are ticked: under a branch node that means its users and those already
    // selected.
    for (TPickerRow &row : m_rows)
        row.Ticked = true;
    SelectionFromRows();
}

void TUserPickerModel::TickNone()
{
    for (TPickerRow &row : m_rows)
        row.Ticked = false;
    SelectionFromRows();
}

void TUserPickerModel::InvertTicks()
{
    for (TPickerRow &row : m_rows)
        row.Ticked = !row.Ticked;
    SelectionFromRows();
}

std::unique_ptr<model::TAppUserArray> TUserPickerModel::Confirm() const
{
    auto chosen = std::make_unique<model::TAppUserArray>();
    // The users come in the order of the rows, not in the order they were ticked; no ticks give an
    // empty array, not null.
    for (const TPickerRow &row : m_rows)
        if (row.Ticked)
            chosen->Add()->Assign(row.User);
    return chosen;
}

} // namespace shell::messages
