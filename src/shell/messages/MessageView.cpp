/*
 * Turns a message into what the message windows display, and names the file an attachment is saved
 * under. The functions keep no state between calls. ChooseMessageBody uses the byte checks above
 * it to decide whether the rich content can be shown, and otherwise falls back to the plain
 * content. ShowRemoteFailure picks its box from the wording of the error alone.
 */
#include "shell/messages/MessageView.h"

#include "core/ErrorTexts.h"
#include "core/Format.h"
#include "core/Logging.h"
#include "model/runtime/TROBinaryMemoryStream.h"

namespace shell::messages {

namespace {

// Takes the sequence length from the lead byte, then checks the bytes that follow. For 月 (E6 9C
// 88), E6 >> 4 is 0xE, so two more must come; a text cut after 9C fails because 0 + 2 >= 2. Empty
// text passes.
bool MessageIsUtf8(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        const int more = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : -1;
        if (more < 0 || i + more >= text.size())
            return false;
        for (int k = 1; k <= more; ++k)
            if ((static_cast<unsigned char>(text[i + k]) >> 6) != 0x2)
                return false;
        i += more + 1;
    }
    return true;
}

bool MessageReadsAsHtml(std::string_view text)
{
    // NUL is valid UTF-8 and needs its own test: ASCII markup stored as UTF-16 would pass the
    // first check.
    if (!MessageIsUtf8(text) || text.find('\0') != std::string_view::npos)
        return false;
    return core::IsHtmlText(text) || text.find("<html") != std::string_view::npos
           || text.find("<HTML") != std::string_view::npos || text.find("<body") != std::string_view::npos;
}

std::string MessageSafePart(std::string text)
{
    // Each pass removes two dots and adds none, so the loop ends: "a...b" becomes "a_.b". A single
    // dot stays, which keeps a suffix such as ".jpg" whole.
    for (std::size_t at; (at = text.find("..")) != std::string::npos;)
        text.replace(at, 2, "_");
    for (char &c : text) {
        // With a signed char the bytes of Chinese names would be negative, fall below 0x20 and be
        // replaced.
        const auto u = static_cast<unsigned char>(c);
        if (c == '/' || c == '\\' || c == ':' || u < 0x20 || u == 0x7F)
            c = '_';
    }
    return text;
}

} // namespace

bool ConnectionNotEstablished(const std::string &error)
{
    // The till's HTTP layer reports a connection it could not make as socket error 7
    // (refused, unreachable); other platforms' wording says it "could not be established".
    return error.find("could not be established") != std::string::npos
           || error.find("Socket Error # 7\r\n") != std::string::npos;
}

std::string MessageTimeText(core::TDateTime sent, core::TDateTime now)
{
    const core::DateParts s = core::DecodeDate(sent);
    const core::DateParts n = core::DecodeDate(now);
    // Calendar days are compared, not elapsed hours: a message sent at 23:50 shows its date, not
    // its time, when read at 00:10.
    if (core::DateOf(sent).Value() == core::DateOf(now).Value())
        return core::FormatDateTime("hh:nn", sent);
    if (s.year == n.year)
        return core::FormatDateTime("mm\"月\"dd\"日\"", sent);
    return core::FormatDateTime("yy-mm-dd", sent);
}

TMessageBody ChooseMessageBody(const model::TMessageBoard &message)
{
    if (const auto *rich = message.PeekMessageBoardRichContent(); rich && rich->Size() > 0) {
        if (MessageReadsAsHtml(rich->Bytes()))
            return {TBodyKind::Html, rich->Bytes()};
        core::LogInfo("留言富文本不是HTML，显示纯文本内容：" + message.MessageBoardId);
    }
    if (core::IsHtmlText(message.MessageBoardContent))
        return {TBodyKind::Html, message.MessageBoardContent};
    return {TBodyKind::Plain, message.MessageBoardContent};
}

std::string RecipientNames(const model::TMessageBoard &message)
{
    const model::TMessageBoardDetailArray *copies = message.PeekMessageBoardDetails();
    std::string names;
    const int count = copies ? copies->Count() : 0;
    // Six copies give five names and the dots; exactly five give no dots.
    for (int i = 0; i < count && i < 5; ++i) {
        if (i > 0)
            names += ",";
        names += copies->GetItems(i)->MessageReceiver;
    }
    if (count > 5)
        names += "......";
    return names;
}

void ShowRemoteFailure(core::IPrompt &prompt, const std::string &error, const char *format)
{
    if (ConnectionNotEstablished(error))
        prompt.systemBox("提示", kNetworkFailedText, core::SystemIcon::Information);
    else
        prompt.systemBox("错误", core::Format(format, error), core::SystemIcon::Error);
}

std::string AttachmentFileName(const model::TMessageAttachment &attachment)
{
    std::string name = MessageSafePart(attachment.MessageAttachmentName);
    if (name.empty())
        name = "_";
    return name + MessageSafePart(attachment.MessageAttachmentSuffix);
}

} // namespace shell::messages
