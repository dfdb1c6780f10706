// The compose page of the message centre: recipients chosen through the picker only, a subject
// of at most 50 characters, an HTML body (the editor's document) with its plain text, up to
// three attachments uploaded as soon as they are added, the send and preview checks, and the
// page prepared as the answer to a received message. Qt-free: the page view keeps the editor
// and reports its document here; the model hands back a new document by BodyRevision.
#pragma once

#include "shell/messages/MessageCentreEnv.h"

#include <cstddef>
#include <string>
#include <vector>

namespace shell::messages {

//! Lines of plain text longer than this are broken in the plain content sent.
inline constexpr std::size_t kPlainLineLength = 500;
//! The largest attachment and the largest body, in bytes sent.
inline constexpr std::uintmax_t kMaxMessageBytes = 1048576;
inline constexpr int kMaxAttachments = 3;
inline constexpr std::size_t kMaxSubjectLength = 50;

class TComposeModel
{
public:
    static constexpr const char *kNoRecipient = "请输入接收人！";
    static constexpr const char *kNoSubject = "请输入留言标题！";
    static constexpr const char *kNoContent = "请输入留言内容！";
    static constexpr const char *kBodyTooLarge = "发送内容大小不能超过1M！";
    static constexpr const char *kSent = "发送完成！";
    static constexpr const char *kTooManyAttachments = "附件最多不能超过3个！";
    static constexpr const char *kAttachmentTooLarge = "上传附件大小不能超过1M！";
    static constexpr const char *kUploadFailed = "附件上传失败[%s]！";
    static constexpr const char *kRemoveFailed = "附件删除失败[%s]！";
    static constexpr const char *kSubjectTitle = "请输入主题：";
    static constexpr const char *kContentTitle = "请输入留言内容：";
    static constexpr const char *kQuoteRule = "=============================================================";

    explicit TComposeModel(TMessageCentreEnv &env);

    //! Enter clears the page.
    void EnterFrame() { Clear(); }
    void Clear();

    // --- recipients ---------------------------------------------------------------------------
    const model::TAppUserArray &Recipients() const { return *m_recipients; }
    //! "\"name\"<code>," for each recipient.
    const std::string &RecipientsText() const { return m_recipientsText; }
    //! "接收人：": the picker with the users of the recipients text ticked; "确定" takes its selection.
    void ChooseRecipients();
    //! Copies of `users`, each once.
    void SetRecipients(const model::TAppUserArray &users);

    // --- subject and body ---------------------------------------------------------------------
    const std::string &Subject() const { return m_subject; }
    //! "主题：" / "附件：": the text input with the current subject.
    void EditSubject();
    void SetSubject(const std::string &subject);
    //! The editor's document (HTML) and its plain text, as the editor holds them now.
    void SetBody(std::string html, std::string plain);
    const std::string &BodyHtml() const { return m_html; }
    const std::string &BodyPlain() const { return m_plain; }
    //! Grows when the model replaced the document (the view loads BodyHtml again).
    int BodyRevision() const { return m_revision; }
    //! The panel of the send buttons: "请输入留言内容：", its text added at the end.
    void AddBodyText();

    // --- attachments --------------------------------------------------------------------------
    const model::TMessageAttachmentArray &Attachments() const { return *m_attachments; }
    //! Name plus suffix of each attachment.
    std::vector<std::string> AttachmentNames() const;
    void AddAttachment();
    void RemoveAttachment(int index);

    // --- send, preview, reply -----------------------------------------------------------------
    //! True when the message was stored (the page is then empty).
    bool Send();
    void Preview();
    //! The page as the answer to `received`.
    void Reply(const model::TReceiveMessageBoard &received);
    const std::string &ReplyToId() const { return m_refId; }

    std::function<void()> Changed;

private:
    //! The message built from the page; null (after its text) when a check fails.
    std::unique_ptr<model::TMessageBoard> Build();
    void RebuildRecipientsText();
    void SetDocument(std::string html, std::string plain);
    void Notify();

    TMessageCentreEnv &m_env;
    std::unique_ptr<model::TAppUserArray> m_recipients;
    std::string m_recipientsText;
    std::unique_ptr<model::TMessageAttachmentArray> m_attachments;
    std::string m_refId;
    std::string m_subject;
    std::string m_html;
    std::string m_plain;
    int m_revision = 0;
};

//! Text as HTML: the lines as paragraphs, special characters escaped.
std::string PlainTextToHtml(const std::string &plain);
//! HTML as plain text: tags dropped, line breaks at breaks and block ends, the usual entities.
std::string HtmlToPlainText(const std::string &html);
//! Each line longer than `length` characters broken into lines of at most `length`.
std::string BreakLongLines(const std::string &text, std::size_t length);

} // namespace shell::messages
