// The error box of the member rules: a failing look-up shows "<name>错误[<message>]" (caption
// "错误", error icon, topmost) on the prompt of the session's cached lists and answers its
// default, so the caller goes on. Without cached lists (no main window yet) the text goes to
// the log at ERROR.
#pragma once

#include <string>

namespace core {
class IPrompt;
}

namespace params {

//! The prompt of the session's cached lists; null when there are none.
core::IPrompt *MemberPrompt();

//! Shows Format(format, message) (format holds one "%s").
void ShowMemberError(const char *format, const std::string &message);

} // namespace params
