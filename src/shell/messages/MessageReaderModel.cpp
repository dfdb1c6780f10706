#include "shell/messages/MessageReaderModel.h"

#include "core/AtomicFile.h"
#include "core/Format.h"
#include "core/Logging.h"
#include "model/runtime/TROBinaryMemoryStream.h"

namespace shell::messages {

namespace {

core::TDateTime ReaderNow(const TMessageWindowsEnv &env)
{
    return env.Clock ? env.Clock->Now() : core::Now();
}

} // namespace

bool LoadMessageContent(const TMessageWindowsEnv &env,
                        TMessageContent &content,
                        std::unique_ptr<model::TMessageAttachmentArray> &attachments,
                        const model::TMessageBoard &message,
                        bool received,
                        bool readFull,
                        bool withAttachments,
                        bool pagerTexts)
{
    content = TMessageContent{};
    attachments.reset();
    content.Subject = message.MessageBoardSubject;
    content.PeopleLabel = received ? "发件人：" : "收件人：";
    content.People = received ? message.MessageBoardSender : RecipientNames(message);
    content.Time = MessageTimeText(message.MessageBoardCreateTime, ReaderNow(env));
    content.Body = ChooseMessageBody(message);
    bool ok = true;
    if (readFull && !message.MessageBoardId.empty()) {
        try {
            if (auto full = env.Remote->ReadMessage(message.MessageBoardId))
                content.Body = ChooseMessageBody(*full);
        } catch (const std::exception &e) {
            ok = false;
            if (pagerTexts) {
                core::LogError(std::string("留言消息读取失败") + e.what());
                ShowRemoteFailure(*env.Prompt, e.what(), "留言读取失败%s");
            } else {
                env.Prompt->systemBox("错误", e.what(), core::SystemIcon::Error);
            }
        }
    }
    if (withAttachments && !message.MessageBoardId.empty()) {
        try {
            attachments = env.Remote->FindAttachments(message.MessageBoardId);
            for (int i = 0; attachments && i < attachments->Count(); ++i) {
                const model::TMessageAttachment *a = attachments->GetItems(i);
                content.Attachments.push_back(a->MessageAttachmentName + a->MessageAttachmentSuffix);
            }
        } catch (const std::exception &e) {
            if (pagerTexts) {
                core::LogError(std::string("附件读取失败") + e.what());
                ShowRemoteFailure(*env.Prompt, e.what(), "附件读取失败%s");
            } else {
                env.Prompt->systemBox("错误", core::Format("附件读取失败%s", std::string(e.what())),
                                      core::SystemIcon::Error);
            }
        }
    }
    return ok;
}

TMessageReaderModel::TMessageReaderModel(TMessageWindowsEnv env,
                                         model::TReceiveMessageBoard *received,
                                         model::TMessageBoard *message,
                                         TReaderMode mode)
    : m_env(std::move(env))
    , m_received(received)
    , m_message(message)
    , m_mode(mode)
{}

bool TMessageReaderModel::Open()
{
    const model::TMessageBoard *shown = nullptr;
    if (m_mode == TReaderMode::Received && m_received)
        shown = m_received->PeekAMessageBoard();
    else if (m_mode != TReaderMode::Received)
        shown = m_message;
    if (shown == nullptr) {
        m_env.Prompt->systemBox("错误", kIncompleteText, core::SystemIcon::Error);
        m_closed = true;
        return false;
    }
    LoadMessageContent(m_env, m_content, m_attachments, *shown, m_mode == TReaderMode::Received,
                       m_mode != TReaderMode::Preview, AttachmentsVisible(), false);
    return true;
}

bool TMessageReaderModel::DownloadAttachment(int index)
{
    if (!m_attachments || index < 0 || index >= m_attachments->Count())
        return false;
    return SaveMessageAttachment(m_env, *m_attachments->GetItems(index));
}

bool SaveMessageAttachment(const TMessageWindowsEnv &env, const model::TMessageAttachment &listed)
{

    std::unique_ptr<model::TMessageAttachment> file;
    try {
        file = env.Remote->ReadAttachment(listed.MessageAttachmentId);
    } catch (const std::exception &e) {
        env.Prompt->systemBox("错误", core::Format("附件读取失败%s", std::string(e.what())), core::SystemIcon::Error);
        return false;
    }
    if (!file || !file->PeekMessageAttachmentContext()) {
        env.Prompt->systemBox("错误", core::Format("附件读取失败%s", std::string("附件内容无法读取")),
                                core::SystemIcon::Error);
        return false;
    }
    std::string extension = file->MessageAttachmentSuffix;
    if (!extension.empty() && extension.front() == '.')
        extension.erase(0, 1);
    const std::string name = AttachmentFileName(*file);
    if (!env.ChooseSaveFile)
        return false;
    const auto chosen = env.ChooseSaveFile(name, extension,
                                             "(*" + file->MessageAttachmentSuffix + ")|*"
                                                 + file->MessageAttachmentSuffix);
    if (!chosen)
        return false;
    // Only the folder of the dialog's answer counts: the name is the attachment's own, made safe.
    const std::filesystem::path target = chosen->parent_path() / std::filesystem::u8path(name);
    try {
        core::WriteFileAtomically(target, file->PeekMessageAttachmentContext()->Bytes());
    } catch (const std::exception &e) {
        env.Prompt->systemBox("错误", e.what(), core::SystemIcon::Error);
        return false;
    }
    env.Prompt->systemBox("提示", TMessageReaderModel::kDownloadedText, core::SystemIcon::Information);
    return true;
}

void TMessageReaderModel::Reply()
{
    m_replied = true;
    m_closed = true;
}

void TMessageReaderModel::Close()
{
    m_closed = true;
}

} // namespace shell::messages
