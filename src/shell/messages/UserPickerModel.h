// The multi-select user picker ("从用户列表中选择..."): a branch tree (all branches, the regions
// at the head office, the branches the till may see), a grid of the active users with tick
// boxes, a code-or-name filter and the tick shortcuts. The current selection is always listed,
// whatever the branch filter. Qt-free; the window renders it.
#pragma once

#include "model/organisation.h"
#include "params/session/CachedLists.h"

#include <memory>
#include <string>
#include <vector>

namespace shell::messages {

inline constexpr int kHeadOfficeBranch = 99;

//! The user's branch: a user read from the local data carries it as its branch record, one from
//! the server as its number.
int UserBranchNum(const model::TAppUser &user);

struct TPickerNode
{
    enum class Kind { Root, Region, Branch };
    Kind What = Kind::Root;
    std::string Text;
    int BranchNum = 0;
    int RegionNum = 0;
};

struct TPickerRow
{
    model::TAppUser *User = nullptr;
    bool Ticked = false;
    std::string BranchName;
    //! "\"name\"<code>"
    std::string Name;
};

class TUserPickerModel
{
public:
    static constexpr const char *kCaption = "从用户列表中选择...";
    static constexpr const char *kFilterLabel = "(注：用户名或代码过滤)";
    static constexpr const char *kOnlineOnlyText = "只显示在线用户";

    //! `restricting`: only that branch is offered (its users' picker); `preselected` is copied.
    TUserPickerModel(params::TCachedLists &lists, std::string bookCode, int tillBranchNum,
                     const model::TBranch *restricting, const model::TAppUserArray *preselected);

    const std::vector<TPickerNode> &Tree() const { return m_tree; }
    int ChosenNode() const { return m_chosen; }
    const std::vector<TPickerRow> &Rows() const { return m_rows; }
    const std::string &Filter() const { return m_filter; }
    bool OnlineOnly() const { return m_onlineOnly; }
    //! Hidden when the picker is restricted to a branch.
    bool OnlineBoxVisible() const { return m_restricting == 0; }

    void ChooseNode(int index);
    //! Typing in the filter box: the branch filter goes back to the root.
    void SetFilter(const std::string &text);
    //! The till knows no online users: on, the list is empty.
    void SetOnlineOnly(bool on);
    //! A click on a row's tick box; the selection becomes the ticked rows shown.
    void Tick(int row, bool ticked);
    //! "全部", "无", "反选".
    void TickAll();
    void TickNone();
    void InvertTicks();

    //! "确定": a new array of the ticked rows' users.
    std::unique_ptr<model::TAppUserArray> Confirm() const;

private:
    void Refill();
    void SelectionFromRows();
    bool Selected(const model::TAppUser &user) const;
    std::string BranchNameOf(int branchNum) const;

    params::TCachedLists &m_lists;
    std::string m_bookCode;
    int m_tillBranch;
    int m_restricting;
    std::vector<TPickerNode> m_tree;
    std::vector<int> m_listedBranches;
    int m_chosen = 0;
    std::string m_filter;
    bool m_onlineOnly = false;
    std::vector<int> m_selection; // user numbers
    std::vector<TPickerRow> m_rows;
};

} // namespace shell::messages
