// The sent box of the message centre: the messages the user sent between two dates, one row a
// message ("收件人：" and the first name, the pinned mark, the time), optionally followed by a row
// per recipient copy through the read filters; pin and unpin at the head office. Qt-free.
#pragma once

#include "shell/messages/MessageCentreEnv.h"

#include <string>
#include <vector>

namespace shell::messages {

struct TSentRow
{
    //! The message of the row (a copy row names its message too).
    int Message = -1;
    //! -1 for the message row, else the copy's index.
    int Copy = -1;
    bool Bold = false;
    std::string People;
    std::string Subject;
    std::string Time;
};

class TSentBoxModel
{
public:
    static constexpr const char *kPinnedMark = "【置顶】";

    explicit TSentBoxModel(TMessageCentreEnv &env);

    void InitFrame();
    void EnterFrame() { Refresh(); }
    //! Pin and unpin are offered at the head office only.
    bool PinVisible() const { return m_pinVisible; }

    std::string Condition;
    core::TDateTime DateFrom, DateTo;
    void Refresh();

    //! "显示明细" (off), "显示已读" and "显示未读" (on); each refills from the last result.
    bool ShowDetails() const { return m_details; }
    bool ShowRead() const { return m_read; }
    bool ShowUnread() const { return m_unread; }
    void SetShowDetails(bool on);
    void SetShowRead(bool on);
    void SetShowUnread(bool on);

    const std::vector<TSentRow> &Rows() const { return m_rows; }
    //! "查看" or a double-click.
    void Open(int row);
    //! "设为置顶" / "取消置顶" of the row's message.
    void SetPinned(int row, bool pinned);

    std::function<void()> Changed;

private:
    void FillRows();
    TSentRow MessageRow(int index) const;
    model::TMessageBoard *MessageOf(int row) const;

    TMessageCentreEnv &m_env;
    bool m_pinVisible = false;
    bool m_details = false;
    bool m_read = true;
    bool m_unread = true;
    std::unique_ptr<model::TMessageBoardArray> m_result;
    std::vector<TSentRow> m_rows;
};

} // namespace shell::messages
