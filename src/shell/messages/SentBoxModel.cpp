/*
 * Queries the sent messages into one held result and derives the grid rows from it. Refresh
 * replaces the result, while the display switches and pinning only rebuild the rows, with no new
 * query. Rows refer to messages and copies by index into that result, so FillRows has to run after
 * each change of it. A failed server call goes to the environment's Fail and leaves the rows as
 * they were.
 */
#include "shell/messages/SentBoxModel.h"

#include "core/Codec.h"
#include "shell/messages/MessageView.h"
#include "shell/messages/UserPickerModel.h"

namespace shell::messages {

TSentBoxModel::TSentBoxModel(TMessageCentreEnv &env)
    : m_env(env)
{
}

void TSentBoxModel::InitFrame()
{
    // Sets the default range, from one month back up to today, and decides on pinning; SetPinned
    // does nothing until this has run at the head office.
    DateTo = core::DateOf(m_env.Now());
    DateFrom = OneMonthBefore(DateTo);
    m_pinVisible = m_env.BranchNum == kHeadOfficeBranch;
}

void TSentBoxModel::Refresh()
{
    const std::shared_ptr<const model::TAppUser> user = m_env.User ? m_env.User() : nullptr;
    // Without a user or a remote the rows already shown stay, and Changed is not called.
    if (!user || !m_env.Remote)
        return;
    try {
        // The last day counts whole, as in the folder queries: a message sent today is listed.
        const core::TDateTime to =
            DateTo.Value() == 0 ? DateTo : core::DateOf(DateTo) + core::EncodeTime(23, 59, 59, 999).Value();
        auto result =
            m_env.Remote->FindSentMessages(*user, std::string(core::TrimControl(Condition)), DateFrom, to);
        // A null answer becomes an empty array, so the old rows are cleared rather than kept.
        m_result = result ? std::move(result) : std::make_unique<model::TMessageBoardArray>();
    } catch (const std::exception &e) {
        m_env.Fail(e.what());
        return;
    }
    FillRows();
}

void TSentBoxModel::SetShowDetails(bool on)
{
    m_details = on;
    FillRows();
}

void TSentBoxModel::SetShowRead(bool on)
{
    m_read = on;
    FillRows();
}

void TSentBoxModel::SetShowUnread(bool on)
{
    m_unread = on;
    FillRows();
}

TSentRow TSentBoxModel::MessageRow(int index) const
{
    const model::TMessageBoard &message = *m_result->GetItems(index);
    TSentRow row;
    row.Message = index;
    const model::TMessageBoardDetailArray *copies = message.PeekMessageBoardDetails();
    row.People = "收件人：";
    // One recipient A gives "收件人：A", two or more give "收件人：A...", and none leaves the label alone.
    if (copies && copies->Count() > 0) {
        row.People += copies->GetItems(0)->MessageReceiver;
        if (copies->Count() > 1)
            row.People += "...";
    }
    row.Subject = SubjectCell((message.MessageBoardTopTag ? std::string(kPinnedMark) : std::string())
                              + message.MessageBoardSubject);
    row.Time = MessageTimeText(message.MessageBoardCreateTime, m_env.Now());
    return row;
}

void TSentBoxModel::FillRows()
{
    m_rows.clear();
    // Before the first successful query there is no result; the rows are then empty, but Changed
    // still fires.
    for (int i = 0; m_result && i < m_result->Count(); ++i) {
        // The message row comes before its copies. With details on and both switches on, a first
        // message with two copies gives the (Message, Copy) pairs (0,-1), (0,0), (0,1).
        m_rows.push_back(MessageRow(i));
        const model::TMessageBoardDetailArray *copies = m_result->GetItems(i)->PeekMessageBoardDetails();
        if (!m_details || !copies)
            continue;
        for (int k = 0; k < copies->Count(); ++k) {
            const model::TMessageBoardDetail &copy = *copies->GetItems(k);
            const bool read = IsMessageRead(copy);
            if (!((m_read || read) && (m_unread || read)))
                continue;
            TSentRow row;
            row.Message = i;
            row.Copy = k;
            row.Bold = !read;
            row.People = "     " + copy.MessageReceiver;
            row.Subject = copy.MessageReceiverBranch;
            if (read)
                row.Time = core::FormatDateTime("yyyy-mm-dd hh:nn", copy.MessageReadTime);
            m_rows.push_back(std::move(row));
        }
    }
    if (Changed)
        Changed();
}

model::TMessageBoard *TSentBoxModel::MessageOf(int row) const
{
    if (!m_result || row < 0 || row >= static_cast<int>(m_rows.size()))
        return nullptr;
    // A copy row leads to its message as well, so opening or pinning works from either kind of
    // row.
    return m_result->GetItems(m_rows[row].Message);
}

void TSentBoxModel::Open(int row)
{
    if (model::TMessageBoard *message = MessageOf(row); message && m_env.ShowSent)
        m_env.ShowSent(*message);
}

void TSentBoxModel::SetPinned(int row, bool pinned)
{
    model::TMessageBoard *message = MessageOf(row);
    if (!message || !m_pinVisible)
        return;
    const bool before = message->MessageBoardTopTag;
    // The tag must be set before the call, because the call sends the message's own tag; the old
    // value is kept for a failure.
    message->MessageBoardTopTag = pinned;
    try {
        m_env.Remote->SetMessagePinned(*message);
    } catch (const std::exception &e) {
        // the row keeps what the server still holds
        message->MessageBoardTopTag = before;
        m_env.Fail(e.what());
        return;
    }
    // The mark changes in place; the message keeps its position until the next Refresh.
    FillRows();
}

} // namespace shell::messages
