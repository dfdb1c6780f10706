// The reader of one message ("留言"): a received message with its sender, a sent message with
// its recipients, or the preview of a message being written. The full message is read from the
// server when it has a key; the attachments are listed (not for a preview) and one is saved on
// request into the folder the cashier chooses. Qt-free; the window renders it.
#pragma once

#include "shell/messages/MessageRemote.h"
#include "shell/messages/MessageView.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

namespace shell::messages {

enum class TReaderMode { Received, Sent, Preview };

struct TMessageWindowsEnv
{
    TMessageRemote *Remote = nullptr;
    core::IPrompt *Prompt = nullptr;
    //! Null: the wall clock (the time rule's today).
    std::shared_ptr<const core::IClock> Clock;
    //! The save dialog: the suggested file name, the default extension (without its dot) and the
    //! filter "(*.pdf)|*.pdf"; the path chosen, none on cancel. Only its folder is used.
    std::function<std::optional<std::filesystem::path>(const std::string &name, const std::string &extension,
                                                       const std::string &filter)>
        ChooseSaveFile;
    //! The compose page answering a received message (the host's message board); true when opened.
    std::function<bool(const model::TReceiveMessageBoard &)> ShowMessageBoard;
};

//! Reads the full message of a received copy (or of `message` when it has a key), lists the
//! attachments, and fills `content`. Failures are shown (and logged with `logPrefix` when
//! given) through the pager's texts; false when the message could not be read.
bool LoadMessageContent(const TMessageWindowsEnv &env, TMessageContent &content,
                        std::unique_ptr<model::TMessageAttachmentArray> &attachments,
                        const model::TMessageBoard &message, bool received, bool readFull,
                        bool withAttachments, bool pagerTexts);

//! Reads the listed attachment with its bytes and saves it where the cashier chooses ("附件下载成功！");
//! false when nothing was written.
bool SaveMessageAttachment(const TMessageWindowsEnv &env, const model::TMessageAttachment &listed);

class TMessageReaderModel
{
public:
    static constexpr const char *kCaption = kMessageCaption;
    static constexpr const char *kIncompleteText = "留言信息不完整！";
    static constexpr const char *kDownloadedText = "附件下载成功！";

    //! A received message (mode Received) or a sent or previewed one; neither kept.
    TMessageReaderModel(TMessageWindowsEnv env, model::TReceiveMessageBoard *received,
                        model::TMessageBoard *message, TReaderMode mode);

    //! Fills the window; false (after "留言信息不完整！") when it was given no message.
    bool Open();

    TReaderMode Mode() const { return m_mode; }
    core::IPrompt *Prompt() const { return m_env.Prompt; }
    const TMessageContent &Content() const { return m_content; }
    bool ReplyVisible() const { return m_mode == TReaderMode::Received; }
    bool AttachmentsVisible() const { return m_mode != TReaderMode::Preview; }
    //! Reads the attachment with its bytes and saves it; false when nothing was written.
    bool DownloadAttachment(int index);
    //! "回复": closes with the reply result; "关闭": closes without it.
    void Reply();
    void Close();
    bool Closed() const { return m_closed; }
    bool Replied() const { return m_replied; }

private:
    TMessageWindowsEnv m_env;
    model::TReceiveMessageBoard *m_received;
    model::TMessageBoard *m_message;
    TReaderMode m_mode;
    TMessageContent m_content;
    std::unique_ptr<model::TMessageAttachmentArray> m_attachments;
    bool m_closed = false;
    bool m_replied = false;
};

} // namespace shell::messages
