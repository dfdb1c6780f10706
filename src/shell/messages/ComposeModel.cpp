#include "shell/messages/ComposeModel.h"

#include "core/Codec.h"
#include "core/ErrorTexts.h"
#include "core/Format.h"
#include "model/runtime/CloneOf.h"
#include "model/runtime/TROBinaryMemoryStream.h"
#include "params/session/CachedLists.h"
#include "shell/messages/MessageView.h"
#include "shell/messages/UserPickerModel.h"

#include <fstream>
#include <iterator>
#include <set>
#include <system_error>

namespace shell::messages {

namespace {

//! The byte length of the first `count` UTF-8 characters of `text` (all of it when shorter).
std::size_t Utf8Prefix(std::string_view text, std::size_t count)
{
    std::size_t at = 0;
    for (std::size_t n = 0; at < text.size() && n < count; ++n) {
        ++at;
        while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80)
            ++at;
    }
    return at;
}

std::string Escaped(std::string_view text)
{
    std::string out;
    for (const char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

std::string ParagraphsOf(const std::string &plain)
{
    std::string html;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = plain.find('\n', start);
        std::string line = plain.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        html += line.empty() ? "<p><br /></p>" : "<p>" + Escaped(line) + "</p>";
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return html;
}

//! Inserts `fragment` right after the body's opening tag (at the start when there is none).
std::string InsertAtBodyStart(const std::string &html, const std::string &fragment)
{
    const std::size_t body = html.find("<body");
    if (body == std::string::npos)
        return fragment + html;
    const std::size_t close = html.find('>', body);
    if (close == std::string::npos)
        return fragment + html;
    return html.substr(0, close + 1) + fragment + html.substr(close + 1);
}

std::string AppendAtBodyEnd(const std::string &html, const std::string &fragment)
{
    const std::size_t end = html.rfind("</body>");
    if (end == std::string::npos)
        return html + fragment;
    return html.substr(0, end) + fragment + html.substr(end);
}

bool Blank(const std::string &text)
{
    return core::TrimControl(text).empty();
}

} // namespace

std::string PlainTextToHtml(const std::string &plain)
{
    return "<html><body>" + ParagraphsOf(plain) + "</body></html>";
}

std::string HtmlToPlainText(const std::string &html)
{
    std::string out;
    std::size_t i = 0;
    while (i < html.size()) {
        if (html[i] == '<') {
            const std::size_t close = html.find('>', i);
            if (close == std::string::npos)
                break;
            std::string tag = html.substr(i + 1, close - i - 1);
            for (char &c : tag)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            if (tag.rfind("br", 0) == 0 || tag == "/p" || tag == "/div" || tag == "/tr" || tag == "/li")
                out += '\n';
            i = close + 1;
            continue;
        }
        if (html[i] == '&') {
            static const std::pair<const char *, char> entities[] = {
                {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&nbsp;", ' '}, {"&#39;", '\''}};
            bool done = false;
            for (const auto &[name, c] : entities)
                if (html.compare(i, std::char_traits<char>::length(name), name) == 0) {
                    out += c;
                    i += std::char_traits<char>::length(name);
                    done = true;
                    break;
                }
            if (done)
                continue;
        }
        if (html[i] != '\r' && html[i] != '\n')
            out += html[i];
        ++i;
    }
    while (!out.empty() && out.back() == '\n')
        out.pop_back();
    return out;
}

std::string BreakLongLines(const std::string &text, std::size_t length)
{
    std::string out;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = text.find('\n', start);
        std::string_view line(text.data() + start,
                              (end == std::string::npos ? text.size() : end) - start);
        while (true) {
            const std::size_t cut = Utf8Prefix(line, length);
            out.append(line.substr(0, cut));
            line.remove_prefix(cut);
            if (line.empty())
                break;
            out += "\r\n";
        }
        if (end == std::string::npos)
            break;
        out += '\n';
        start = end + 1;
    }
    return out;
}

TComposeModel::TComposeModel(TMessageCentreEnv &env)
    : m_env(env)
    , m_recipients(std::make_unique<model::TAppUserArray>())
    , m_attachments(std::make_unique<model::TMessageAttachmentArray>())
{
}

void TComposeModel::Clear()
{
    m_subject.clear();
    m_recipients = std::make_unique<model::TAppUserArray>();
    m_recipientsText.clear();
    m_attachments = std::make_unique<model::TMessageAttachmentArray>();
    m_refId.clear();
    SetDocument("", "");
}

void TComposeModel::SetDocument(std::string html, std::string plain)
{
    m_html = std::move(html);
    m_plain = std::move(plain);
    ++m_revision;
    Notify();
}

void TComposeModel::SetBody(std::string html, std::string plain)
{
    m_html = std::move(html);
    m_plain = std::move(plain);
}

void TComposeModel::RebuildRecipientsText()
{
    m_recipientsText.clear();
    for (int i = 0; i < m_recipients->Count(); ++i) {
        const model::TAppUser &user = *m_recipients->GetItems(i);
        m_recipientsText += "\"" + user.AppUserName + "\"<" + user.AppUserCode + ">,";
    }
}

void TComposeModel::SetRecipients(const model::TAppUserArray &users)
{
    auto chosen = std::make_unique<model::TAppUserArray>();
    std::set<int> taken;
    for (int i = 0; i < users.Count(); ++i)
        if (taken.insert(users.GetItems(i)->AppUserNum).second)
            chosen->Add(model::CloneOf(*users.GetItems(i)));
    m_recipients = std::move(chosen);
    RebuildRecipientsText();
    Notify();
}

void TComposeModel::ChooseRecipients()
{
    if (!m_env.SelectUsers)
        return;
    model::TAppUserArray named;
    std::set<int> taken;
    std::size_t start = 0;
    while (start <= m_recipientsText.size()) {
        const std::size_t end = m_recipientsText.find(',', start);
        std::string item =
            m_recipientsText.substr(start, end == std::string::npos ? std::string::npos : end - start);
        const std::size_t open = item.find('<');
        const std::size_t close = open == std::string::npos ? std::string::npos : item.find('>', open);
        if (close != std::string::npos)
            item = item.substr(open + 1, close - open - 1);
        const std::string code(core::TrimControl(item));
        if (!code.empty() && m_env.Lists)
            if (model::TAppUser *user = m_env.Lists->FindCacheAppUserByCode(code);
                user && taken.insert(user->AppUserNum).second)
                named.Add(model::CloneOf(*user));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    std::unique_ptr<model::TAppUserArray> selection;
    if (m_env.SelectUsers(&named, selection) && selection)
        SetRecipients(*selection);
}

void TComposeModel::SetSubject(const std::string &subject)
{
    m_subject = subject.substr(0, Utf8Prefix(subject, kMaxSubjectLength));
    Notify();
}

void TComposeModel::EditSubject()
{
    if (!m_env.Prompt)
        return;
    if (const auto text = m_env.Prompt->inputText(kSubjectTitle, m_subject, false))
        SetSubject(*text);
}

void TComposeModel::AddBodyText()
{
    if (!m_env.Prompt)
        return;
    const auto text = m_env.Prompt->inputText(kContentTitle, "", false);
    if (!text || text->empty())
        return;
    const std::string html =
        m_html.empty() ? PlainTextToHtml(*text) : AppendAtBodyEnd(m_html, ParagraphsOf(*text));
    SetDocument(html, m_plain.empty() ? *text : m_plain + "\n" + *text);
}

std::vector<std::string> TComposeModel::AttachmentNames() const
{
    std::vector<std::string> names;
    for (int i = 0; i < m_attachments->Count(); ++i)
        names.push_back(m_attachments->GetItems(i)->MessageAttachmentName
                        + m_attachments->GetItems(i)->MessageAttachmentSuffix);
    return names;
}

void TComposeModel::AddAttachment()
{
    if (m_attachments->Count() >= kMaxAttachments) {
        m_env.Tell(kTooManyAttachments);
        return;
    }
    if (!m_env.ChooseAttachmentFile)
        return;
    const std::optional<std::filesystem::path> file = m_env.ChooseAttachmentFile();
    if (!file)
        return;
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(*file, error);
    if (error) {
        m_env.Fail(core::Format(kUploadFailed, error.message()));
        return;
    }
    if (size > kMaxMessageBytes) {
        m_env.Tell(kAttachmentTooLarge);
        return;
    }
    std::ifstream in(*file, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.good() && !in.eof()) {
        m_env.Fail(core::Format(kUploadFailed, "文件读取失败"));
        return;
    }
    auto attachment = std::make_unique<model::TMessageAttachment>();
    attachment->MessageAttachmentSuffix = file->extension().string();
    attachment->MessageAttachmentName = file->stem().string();
    attachment->MessageAttachmentDate = m_env.Now();
    attachment->SetMessageAttachmentContext(std::make_unique<model::TROBinaryMemoryStream>(std::move(bytes)));
    try {
        m_env.Remote->UploadAttachment(*attachment);
    } catch (const std::exception &e) {
        m_env.Fail(core::Format(kUploadFailed, std::string(e.what())));
        return;
    }
    // The bytes are on the server; the page keeps the key.
    attachment->SetMessageAttachmentContext(nullptr);
    m_attachments->Add(std::move(attachment));
    Notify();
}

void TComposeModel::RemoveAttachment(int index)
{
    if (index < 0 || index >= m_attachments->Count())
        return;
    try {
        m_env.Remote->DeleteAttachment(m_attachments->GetItems(index)->MessageAttachmentId);
    } catch (const std::exception &e) {
        m_env.Fail(core::Format(kRemoveFailed, std::string(e.what())));
        return;
    }
    m_attachments->Delete(index);
    Notify();
}

std::unique_ptr<model::TMessageBoard> TComposeModel::Build()
{
    const std::shared_ptr<const model::TAppUser> user = m_env.User ? m_env.User() : nullptr;
    auto message = std::make_unique<model::TMessageBoard>();
    if (user)
        message->AppUserNum = user->AppUserNum;
    message->MessageBoardSubject = std::string(core::TrimControl(m_subject));
    message->MessageBoardContent = BreakLongLines(m_plain, kPlainLineLength);
    if (m_html.size() > kMaxMessageBytes) {
        m_env.Tell(kBodyTooLarge);
        return nullptr;
    }
    message->SetMessageBoardRichContent(std::make_unique<model::TROBinaryMemoryStream>(m_html));
    message->MessageBoardCreateTime = m_env.Now();
    message->MessageBoardSender = user ? user->AppUserName : std::string();
    message->SystemBookCode = m_env.BookCode;
    message->MessageBoardRefId = m_refId;
    if (m_recipients->Count() == 0) {
        m_env.Tell(kNoRecipient);
        return nullptr;
    }
    if (message->MessageBoardSubject.empty()) {
        m_env.Tell(kNoSubject);
        return nullptr;
    }
    if (Blank(m_plain)) {
        m_env.Tell(kNoContent);
        return nullptr;
    }
    for (int i = 0; i < m_recipients->Count(); ++i) {
        const model::TAppUser &to = *m_recipients->GetItems(i);
        model::TMessageBoardDetail *copy = message->GetMessageBoardDetails()->Add();
        copy->AppUserNum = to.AppUserNum;
        copy->MessageCategory = kInboxFolder;
        copy->MessageReceiver = to.AppUserName;
        const int branchNum = UserBranchNum(to);
        if (const model::TBranch *branch = m_env.Lists ? m_env.Lists->FindCacheBranch(m_env.BookCode, branchNum) : nullptr)
            copy->MessageReceiverBranch = branch->BranchName;
        else if (to.PeekBranch())
            copy->MessageReceiverBranch = to.PeekBranch()->BranchName;
    }
    return message;
}

bool TComposeModel::Send()
{
    std::unique_ptr<model::TMessageBoard> message = Build();
    if (!message)
        return false;
    message->SetMessageAttachments(model::CloneOf(*m_attachments));
    try {
        m_env.Remote->SaveMessage(*message);
    } catch (const std::exception &e) {
        m_env.Fail(e.what());
        return false;
    }
    m_env.Tell(kSent);
    Clear();
    return true;
}

void TComposeModel::Preview()
{
    std::unique_ptr<model::TMessageBoard> message = Build();
    if (message && m_env.ShowPreview)
        m_env.ShowPreview(*message);
}

void TComposeModel::Reply(const model::TReceiveMessageBoard &received)
{
    Clear();
    const model::TMessageBoard *message = received.PeekAMessageBoard();
    if (!message)
        return;
    m_refId = message->MessageBoardId;
    std::string header;
    if (model::TAppUser *sender = m_env.Lists ? m_env.Lists->FindCacheAppUserByNum(message->AppUserNum) : nullptr) {
        model::TAppUserArray only;
        only.Add(model::CloneOf(*sender));
        SetRecipients(only);
        header = core::Format("发件人：%s<%s>", sender->AppUserName, sender->AppUserCode);
    }
    SetSubject("RE:" + message->MessageBoardSubject);
    std::unique_ptr<model::TMessageBoard> full;
    try {
        full = m_env.Remote->ReadMessage(message->MessageBoardId);
    } catch (const std::exception &e) {
        m_env.Fail(e.what());
    }
    const model::TMessageBoard &body = full ? *full : *message;
    std::string quote(10, '\n');
    quote += kQuoteRule;
    quote += "\n" + header;
    quote += "\n" + core::Format("发送时间：%s", core::FormatDateTime("yyyy-mm-dd hh:nn:ss", body.MessageBoardCreateTime));
    quote += "\n" + core::Format("主题：%s", body.MessageBoardSubject);
    quote += "\n";
    const model::TROBinaryMemoryStream *rich = body.PeekMessageBoardRichContent();
    const TMessageBody shown = ChooseMessageBody(body);
    if (rich && rich->Size() > 0 && shown.Kind == TBodyKind::Html && shown.Text == rich->Bytes()) {
        SetDocument(InsertAtBodyStart(rich->Bytes(), ParagraphsOf(quote)), quote + "\n" + HtmlToPlainText(rich->Bytes()));
    } else {
        const std::string content =
            core::IsHtmlText(body.MessageBoardContent) ? HtmlToPlainText(body.MessageBoardContent) : body.MessageBoardContent;
        const std::string plain = quote + "\n" + content;
        SetDocument(PlainTextToHtml(plain), plain);
    }
    m_attachments = std::make_unique<model::TMessageAttachmentArray>();
    Notify();
}

void TComposeModel::Notify()
{
    if (Changed)
        Changed();
}

} // namespace shell::messages
