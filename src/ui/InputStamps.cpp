#include "ui/InputStamps.h"

#include <QInputEvent>
#include <QKeyEvent>

#include <algorithm>

namespace ui {
namespace {

//! The input taken in one millisecond: the events noted in it, and the keys pressed.
struct TNoted
{
    core::TInputMark Mark;
    int Events = 0;
};

// Noted on the thread of the windows, which alone gets input events.
TNoted g_last;
//! The millisecond noted before it: the last again when what was noted last is kept ahead.
TNoted g_before;

//! The stamp of an input event; 0 for any other event, and for input that carries none.
std::uint64_t StampOf(const QEvent &event)
{
    switch (event.type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::TouchBegin:
    case QEvent::TouchEnd:
        return static_cast<const QInputEvent &>(event).timestamp();
    default:
        return 0;
    }
}

} // namespace

void NoteInput(const QEvent &event)
{
    const std::uint64_t stamp = StampOf(event);
    if (stamp == 0)
        return;
    if (stamp != g_last.Mark.Stamp || g_last.Events == 0) {
        g_before = g_last;
        g_last = TNoted{{stamp, {}}, 0};
    }
    ++g_last.Events;
    if (event.type() == QEvent::KeyPress)
        g_last.Mark.KeysPressed.push_back(static_cast<const QKeyEvent &>(event).key());
}

void NoteKeptAhead(const QEvent &event)
{
    const std::uint64_t stamp = StampOf(event);
    if (stamp == 0 || g_last.Mark.Stamp != stamp || g_last.Events == 0)
        return;
    if (event.type() == QEvent::KeyPress) {
        std::vector<int> &pressed = g_last.Mark.KeysPressed;
        const auto key = std::find(pressed.rbegin(), pressed.rend(), static_cast<const QKeyEvent &>(event).key());
        if (key != pressed.rend())
            pressed.erase(std::next(key).base());
    }
    // the input taken before it in its millisecond stays the last
    if (--g_last.Events == 0)
        g_last = g_before;
}

std::uint64_t LastInputStamp()
{
    return g_last.Mark.Stamp;
}

core::TInputMark LastInputMark()
{
    return g_last.Mark;
}

} // namespace ui
