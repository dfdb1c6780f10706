// The on-screen keyboards of the touch dialogs. They never insert text themselves: a tap gives
// the target edit the focus, puts the caret at the end and posts the key's QKeyEvent to it, so
// the edit's own filters (the code box's key filter, a validator) see typed and tapped keys
// alike. TouchKeyboard is the 43-key QWERTY board; TouchKeypad the number and PIN pads.
#pragma once

#include "core/prompt/InputGuard.h"

#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QLineEdit;
class QPushButton;

namespace ui {

//! Posts a press and a release of `key` (typing `text`) to `target`; with caretToEnd the caret
//! goes to the end first.
void PostKeyTo(QLineEdit *target, int key, const QString &text, bool caretToEnd = true);

class TouchKeyboard : public QWidget
{
public:
    TouchKeyboard(QLineEdit *target, bool showComma, QWidget *parent = nullptr);

    bool ShiftOn() const noexcept { return m_shift; }
    //! The key's button by its caption ("Q", "Back", ","); null when there is none.
    QPushButton *Key(const QString &caption) const;

private:
    QLineEdit *m_target;
    bool m_shift = false;
    bool m_ctrl = false;
};

//! One key of a keypad.
struct KeypadKey
{
    enum class Kind { Char, Back, Delete, Clear, Ok, Cancel, Double };
    Kind kind = Kind::Char;
    QString caption;
    QChar ch;
};

class TouchKeypad : public QWidget
{
public:
    //! The pad works only once `guard` has passed (it ignores taps before); `columns` keys a row.
    TouchKeypad(QLineEdit *target,
                const std::vector<KeypadKey> &keys,
                int columns,
                const core::InputGuard &guard,
                QWidget *parent = nullptr);

    //! What the Ok, Cancel, Clear and Double keys do.
    std::function<void(KeypadKey::Kind)> onCommand;
    //! The edit each tap goes to, asked at the tap (a pad serving several edits); empty: the
    //! one given.
    std::function<QLineEdit *()> targetOf;

    QPushButton *Key(const QString &caption) const;
    //! Whether taps move the caret to the end first; by default they type where the caret is,
    //! replacing a selected text.
    void SetCaretToEnd(bool toEnd) noexcept { m_caretToEnd = toEnd; }
    //! Shows the pad enabled once its guard has passed, unless it was switched off.
    void Refresh();
    //! Switches the pad off (greyed, deaf to taps) while it has nothing to type into.
    void SetUsable(bool usable);
    //! A tap on a key, as the button's click does.
    void Tap(const KeypadKey &key);

private:
    QLineEdit *m_target;
    std::vector<KeypadKey> m_keys;
    const core::InputGuard &m_guard;
    bool m_caretToEnd = false;
    bool m_usable = true;
};

//! 7 8 9 / 4 5 6 / 1 2 3 / 0 followed by `extra`.
std::vector<KeypadKey> DigitKeys(const std::vector<KeypadKey> &extra);

} // namespace ui

namespace ui {

//! Drops every typed or posted character `accepts` refuses (control keys such as Backspace,
//! Enter and the arrows pass); the edit owns the filter.
void InstallCharFilter(QLineEdit *edit, std::function<bool(char32_t)> accepts);

} // namespace ui
