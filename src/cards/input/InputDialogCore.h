// What the card-entry dialogs' models share: the outcome, a refusal (shown, the field selected
// for retyping), the refusal while the till is offline, OK and cancel toward the payment box's
// member page, and the session's flag that the dialog is open, which device answers are
// checked against and which is cleared when the dialog goes.
#pragma once

#include "core/Codec.h"
#include "core/TDateTime.h"
#include "core/prompt/IPrompt.h"

#include <atomic>
#include <functional>
#include <string>

namespace cards {

//! An input field's or a device's text without its control characters and edge blanks.
inline std::string TrimmedInput(const std::string &text)
{
    return std::string(core::TrimControl(text));
}
inline bool IsInputDigit(int c)
{
    return c >= '0' && c <= '9';
}
inline bool IsInputLetter(int c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

//! A key on a card field whose text is selected (offered, or refused for retyping): a typing key
//! replaces it, as in any edit field, so a reader's next swipe never lands behind a refused
//! number; Enter takes it as it is. The selection ends either way.
inline void ReplaceSelectedText(std::string &edit, bool &selected, bool typing)
{
    if (selected && typing)
        edit.clear();
    selected = false;
}

inline constexpr const char *kInputOfflineText = "系统当前状态为[脱机]无法操作此功能，请稍候再试！";

class InputDialogCore
{
public:
    enum class Outcome { Open, Ok, Cancelled };

    Outcome State() const { return m_outcome; }
    //! The edit text is to be selected (after a prompt or a refusal).
    bool EditSelected() const { return m_editSelected; }

protected:
    //! `open` is the session's flag of this dialog; `closedOnOk` clears it with OK already.
    InputDialogCore(core::IPrompt &ui, std::atomic<bool> &open, bool closedOnOk);
    ~InputDialogCore();
    InputDialogCore(const InputDialogCore &) = delete;
    InputDialogCore &operator=(const InputDialogCore &) = delete;

    void Refuse(const std::string &text);
    //! A key on the field: a typing key (`typing`) replaces the selected text of `edit`, as in any
    //! edit field; Enter takes it as it is. The selection ends either way.
    void ReplaceSelectedEdit(std::string &edit, bool typing);
    //! True, with the refusal shown, when the till is offline.
    bool RefusedOffline();
    //! OK: the box is told the input ended.
    void Succeed(const std::function<void()> &boxInputEnded);
    //! Cancel of an open dialog: the box's member page closes.
    void CancelInput(const std::function<void()> &boxCloseMemberPage);
    //! The injected clock, or the session's.
    static core::TDateTime NowOf(const std::function<core::TDateTime()> &clock);

    core::IPrompt &m_ui;
    bool m_editSelected = false;
    Outcome m_outcome = Outcome::Open;

private:
    std::atomic<bool> &m_open;
    bool m_closedOnOk;
};

} // namespace cards
