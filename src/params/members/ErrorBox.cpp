/*
 * Sends a member rule's error text to the first outlet that exists: the prompt, then the session's
 * log, then the global log.
 */
#include "params/members/ErrorBox.h"

#include "core/Format.h"
#include "core/Logging.h"
#include "core/prompt/IPrompt.h"
#include "params/session/CachedLists.h"
#include "params/session/SessionState.h"

namespace params {

core::IPrompt *MemberPrompt()
{
    // Checked before Session() is used, so errors can be shown before a session exists.
    if (!HasSession())
        return nullptr;
    TCachedLists *lists = Session().CachedLists();
    return lists ? &lists->Prompt() : nullptr;
}

void ShowMemberError(const char *format, const std::string &message)
{
    const std::string text = core::Format(format, message);
    if (core::IPrompt *prompt = MemberPrompt())
        prompt->systemBox("错误", text, core::SystemIcon::Error);
    else if (HasSession())
        Session().Log().LogError(text);
    else
        core::LogError(text);
}

} // namespace params
