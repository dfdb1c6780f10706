// The pager over the user's unread messages ("留言", shown on top of every window): one message
// a page, each read in full from the server with its attachments and marked read once shown.
// Qt-free; the window renders it.
#pragma once

#include "shell/messages/MessageReaderModel.h"

#include <set>

namespace shell::messages {

class TUnreadPagerModel
{
public:
    static constexpr const char *kCaption = kMessageCaption;

    //! The list stays the caller's; a copy marked read replaces its element.
    TUnreadPagerModel(TMessageWindowsEnv env, model::TReceiveMessageBoardArray &list);

    //! Shows the first message; false (nothing shown) for an empty list.
    bool Start();
    int Index() const { return m_index; }
    core::IPrompt *Prompt() const { return m_env.Prompt; }
    const TMessageContent &Content() const { return m_content; }
    bool PreviousVisible() const { return m_index > 0; }
    bool NextVisible() const { return m_index + 1 < m_list.Count(); }
    void Previous();
    void Next();
    //! "回复": the compose page for the message shown, then the pager closes.
    void Reply();
    //! "关闭" or Esc.
    void Close() { m_closed = true; }
    bool Closed() const { return m_closed; }
    //! The attachment of the page, saved as the reader saves it.
    bool DownloadAttachment(int index);

private:
    void ShowPage(int index);

    TMessageWindowsEnv m_env;
    model::TReceiveMessageBoardArray &m_list;
    int m_index = -1;
    TMessageContent m_content;
    std::unique_ptr<model::TMessageAttachmentArray> m_attachments;
    bool m_closed = false;
};

} // namespace shell::messages
