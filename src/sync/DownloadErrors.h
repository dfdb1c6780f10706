// What a failed download tells the cashier: the two failures that need an action of their own
// (an outdated client, a till out of memory) in the system's words, anything else unchanged.
#pragma once

#include <string>

namespace synch {

//! "客户端版本过低, 请更新客户端版本" for a message holding "Stream read error", "发生内存溢出，
//! 请重新启动系统" for one holding "Out of memory"; any other message as it stands.
std::string TranslateDownloadError(const std::string &message);

//! The translated text, or, when the message needs no translation, `prefix` followed by it
//! (the steps that name themselves in their errors).
std::string TranslateDownloadError(const std::string &message, const std::string &prefix);

} // namespace synch
