// The Enters a window that confirms on Enter meets once it has shown over the window an Enter
// answered: the cashier's own, pressed after the show, which it takes, and the opening Enter,
// delivered to it after all or held down and repeating, which it must not take.
#pragma once

#include "ui/InputStamps.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include <cstdint>
#include <vector>

namespace uitest {

//! The stamp of the Enter that answered the window before.
inline constexpr std::uint64_t kOpeningEnterAt = 9'000'000;

struct EnterCase
{
    const char *name;
    std::uint64_t stamp; //!< 0: the event carries none, as one the program makes
    bool autoRepeat;
    bool taken;
};

inline std::vector<EnterCase> EntersAroundTheShow()
{
    return {
        {"an Enter pressed after the window showed", kOpeningEnterAt + 25, false, true},
        {"an Enter the program makes", 0, false, true},
        {"the opening Enter, delivered to the window after all", kOpeningEnterAt, false, false},
        {"the opening Enter held down, repeating", kOpeningEnterAt + 600, true, false},
    };
}

//! The program takes the opening Enter; call before the window shows.
inline void TakeTheOpeningEnter()
{
    QKeyEvent opener(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    opener.setTimestamp(kOpeningEnterAt);
    ui::NoteInput(opener);
}

inline void SendEnter(QWidget &target, std::uint64_t stamp, bool autoRepeat)
{
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QString(), autoRepeat);
    enter.setTimestamp(stamp);
    QApplication::sendEvent(&target, &enter);
}

} // namespace uitest
