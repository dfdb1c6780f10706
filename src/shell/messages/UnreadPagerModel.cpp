/*
 * Steps through the caller's list, loading one message at a time and marking its copy read after
 * loading. Start must come first, as the index is -1 until then. Previous and Next stop at the
 * ends of the list, and both go through ShowPage.
 */
#include "shell/messages/UnreadPagerModel.h"

namespace shell::messages {

TUnreadPagerModel::TUnreadPagerModel(TMessageWindowsEnv env, model::TReceiveMessageBoardArray &list)
    : m_env(std::move(env))
    , m_list(list)
{}

bool TUnreadPagerModel::Start()
{
    if (m_list.Count() == 0) {
        m_closed = true;
        return false;
    }
    ShowPage(0);
    return true;
}

void TUnreadPagerModel::Previous()
{
    if (PreviousVisible())
        ShowPage(m_index - 1);
}

void TUnreadPagerModel::Next()
{
    if (NextVisible())
        ShowPage(m_index + 1);
}

void TUnreadPagerModel::ShowPage(int index)
{
    m_index = index;
    model::TReceiveMessageBoard *item = m_list.GetItems(index);
    // Cleared before the checks, so an element without a message shows an empty page, not the
    // previous one's content.
    m_content = TMessageContent{};
    m_attachments.reset();
    if (item == nullptr || item->PeekAMessageBoard() == nullptr)
        return;
    LoadMessageContent(m_env, m_content, m_attachments, *item->PeekAMessageBoard(), true, true, true, true);
    // A copy already read is not sent again when the user pages back.
    if (item->PeekAMessageBoardDetail() == nullptr || IsMessageRead(*item->PeekAMessageBoardDetail()))
        return;
    try {
        auto marked = m_env.Remote->MarkMessageRead(*item);
        // Reply takes its message from the list, so it passes on the marked copy.
        m_list.SetItems(index, std::move(marked));
    } catch (const std::exception &e) {
        // The page stays readable after a failure; the copy is still unread, so showing the page
        // again retries.
        m_env.Prompt->systemBox("错误", e.what(), core::SystemIcon::Error);
    }
}

void TUnreadPagerModel::Reply()
{
    const model::TReceiveMessageBoard *item = m_index >= 0 ? m_list.GetItems(m_index) : nullptr;
    if (item && m_env.ShowMessageBoard)
        m_env.ShowMessageBoard(*item);
    m_closed = true;
}

bool TUnreadPagerModel::DownloadAttachment(int index)
{
    if (!m_attachments || index < 0 || index >= m_attachments->Count())
        return false;
    return SaveMessageAttachment(m_env, *m_attachments->GetItems(index));
}

} // namespace shell::messages
