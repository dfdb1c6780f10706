// What the reader, the unread pager and the message centre show of one message: the send time
// by the time rule, the body and its kind, the people line, and the texts of remote failures.
// Qt-free.
#pragma once

#include "core/TDateTime.h"
#include "core/prompt/IPrompt.h"
#include "model/settings.h"

#include <string>
#include <vector>

namespace shell::messages {

inline constexpr const char *kMessageCaption = "留言";
inline constexpr const char *kNetworkFailedText = "网络请求失败，请稍后再试！";

//! "hh:mm" for a time of today, "mm月dd日" of this year, "yy-mm-dd" older.
std::string MessageTimeText(core::TDateTime sent, core::TDateTime now);

enum class TBodyKind {
    //! Shown in the restricted HTML viewer: nothing runs, nothing is fetched.
    Html,
    Plain,
};

struct TMessageBody
{
    TBodyKind Kind = TBodyKind::Plain;
    std::string Text;
};

//! The rich content when it reads as HTML (UTF-8); else the content, as HTML when it looks like
//! HTML, else as plain text. Rich content of another kind is left for the plain content with
//! an INFO line.
TMessageBody ChooseMessageBody(const model::TMessageBoard &message);

//! The first five names joined by ",", then "......" when there are more.
std::string RecipientNames(const model::TMessageBoard &message);

//! What one message shows.
struct TMessageContent
{
    std::string Subject;
    //! "发件人：" or "收件人：".
    std::string PeopleLabel;
    std::string People;
    std::string Time;
    TMessageBody Body;
    //! Name and suffix of each attachment.
    std::vector<std::string> Attachments;
};

//! The error says the connection to the server could not be made.
bool ConnectionNotEstablished(const std::string &error);

//! A remote failure as the message windows show it: the network text ("提示") when the error
//! says the connection could not be established, else `format` with the error ("错误").
void ShowRemoteFailure(core::IPrompt &prompt, const std::string &error, const char *format);

//! The name an attachment is saved under: name and suffix with path separators, "..", ":" and
//! control characters replaced by "_"; a suffix left empty by that gets none.
std::string AttachmentFileName(const model::TMessageAttachment &attachment);

} // namespace shell::messages
