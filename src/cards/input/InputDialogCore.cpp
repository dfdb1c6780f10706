#include "cards/input/InputDialogCore.h"

#include "params/session/SessionState.h"

namespace cards {

InputDialogCore::InputDialogCore(core::IPrompt &ui, std::atomic<bool> &open, bool closedOnOk)
    : m_ui(ui)
    , m_open(open)
    , m_closedOnOk(closedOnOk)
{
}

InputDialogCore::~InputDialogCore()
{
    m_open = false;
}

void InputDialogCore::Refuse(const std::string &text)
{
    m_ui.message(text);
    m_editSelected = true;
}

void InputDialogCore::ReplaceSelectedEdit(std::string &edit, bool typing)
{
    ReplaceSelectedText(edit, m_editSelected, typing);
}

bool InputDialogCore::RefusedOffline()
{
    if (params::Session().IsOnline())
        return false;
    Refuse(kInputOfflineText);
    return true;
}

void InputDialogCore::Succeed(const std::function<void()> &boxInputEnded)
{
    if (boxInputEnded)
        boxInputEnded();
    if (m_closedOnOk)
        m_open = false;
    m_outcome = Outcome::Ok;
}

void InputDialogCore::CancelInput(const std::function<void()> &boxCloseMemberPage)
{
    if (m_outcome != Outcome::Open)
        return;
    if (boxCloseMemberPage)
        boxCloseMemberPage();
    m_open = false;
    m_outcome = Outcome::Cancelled;
}

core::TDateTime InputDialogCore::NowOf(const std::function<core::TDateTime()> &clock)
{
    return clock ? clock() : params::Session().Now();
}

} // namespace cards
