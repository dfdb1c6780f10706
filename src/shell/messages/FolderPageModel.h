// One folder page of the message centre (inbox, system, deleted, favourites, all received):
// its layout by folder, the branch and sender filter, the refresh rule of the folder, the rows
// (unread copies bold on white, read ones normal on grey), the tick shortcuts, the moves between
// folders, and the reader of a row with its mark as read. Qt-free; the page view renders it.
#pragma once

#include "shell/messages/MessageCentreEnv.h"

#include <string>
#include <vector>

namespace shell::messages {

struct TFolderRow
{
    bool Ticked = false;
    bool Read = false;
    std::string Sender;
    //! The subject as grid HTML.
    std::string Subject;
    std::string Time;
};

class TFolderPageModel
{
public:
    static constexpr const char *kNothingToDelete = "请选择需要删除的留言！";
    static constexpr const char *kNothingToPurge = "请选择需要永久删除的留言！";
    static constexpr const char *kNothingToKeep = "请选择需要收藏的留言！";
    static constexpr const char *kKeptFormat = "已成功迁移[%d]封留言到收藏夹";

    //! `folder` empty: every received message.
    TFolderPageModel(TMessageCentreEnv &env, std::string folder);

    const std::string &Folder() const { return m_folder; }
    void InitFrame();
    //! Enter runs the refresh.
    void EnterFrame() { Refresh(); }

    // --- layout by folder ---------------------------------------------------------------------
    //! The delete button deletes for good ("永久删除").
    bool DeletesForGood() const;
    bool DatesVisible() const;
    bool FilterVisible() const;
    bool FavouriteVisible() const;

    // --- filter -------------------------------------------------------------------------------
    //! An empty entry first, then the active branches ("<number>|<name>").
    const std::vector<std::string> &BranchItems() const { return m_branchItems; }
    int ChosenBranch() const { return m_branchIndex; }
    void ChooseBranchItem(int index);
    //! The branch chooser (double-click on the branch box), then the senders again.
    void PickBranch();
    //! The users of the chosen branch (name).
    const std::vector<std::string> &SenderItems() const { return m_senderItems; }
    void ChooseSender(int index) { m_senderIndex = index; }
    int ChosenSender() const { return m_senderIndex; }
    std::string Condition;
    core::TDateTime DateFrom, DateTo;

    // --- rows ---------------------------------------------------------------------------------
    //! Reads the folder again; an error is shown ("错误") and the rows stay.
    void Refresh();
    const std::vector<TFolderRow> &Rows() const { return m_rows; }
    const model::TReceiveMessageBoard *Received(int row) const;
    void Tick(int row, bool ticked);
    //! "全部", "无", "已读", "未读".
    void TickAll();
    void TickNone();
    void TickRead();
    void TickUnread();

    // --- actions ------------------------------------------------------------------------------
    //! "删除" (or "永久删除" in the deleted folder).
    void Delete();
    //! "移到收藏夹".
    void MoveToFavourites();
    //! "查看" or a double-click: the reader, the mark as read of an unread copy, the reply.
    void Open(int row);

    //! The view's redraw after the rows changed.
    std::function<void()> Changed;

private:
    bool IsInboxOrSystem() const;
    void FillRows();
    TFolderRow RowOf(const model::TReceiveMessageBoard &received) const;
    bool MoveTicked(const char *folder, const char *nothingText);
    void Notify();

    TMessageCentreEnv &m_env;
    std::string m_folder;
    std::vector<std::string> m_branchItems;
    std::vector<int> m_branchNums;
    int m_branchIndex = 0;
    std::vector<std::string> m_senderItems;
    std::vector<int> m_senderNums;
    int m_senderIndex = -1;
    std::unique_ptr<model::TReceiveMessageBoardArray> m_result;
    std::vector<TFolderRow> m_rows;
};

} // namespace shell::messages
