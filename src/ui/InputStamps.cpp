#include "ui/InputStamps.h"

#include <QInputEvent>

#include <atomic>

namespace ui {
namespace {

std::atomic<std::uint64_t> g_lastInputStamp{0};
//! The one noted before it: the last again when a key noted last is kept ahead.
std::atomic<std::uint64_t> g_inputStampBefore{0};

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
    g_inputStampBefore.store(g_lastInputStamp.load(std::memory_order_relaxed), std::memory_order_relaxed);
    g_lastInputStamp.store(stamp, std::memory_order_relaxed);
}

void NoteKeptAhead(const QEvent &event)
{
    const std::uint64_t stamp = StampOf(event);
    if (stamp != 0 && g_lastInputStamp.load(std::memory_order_relaxed) == stamp)
        g_lastInputStamp.store(g_inputStampBefore.load(std::memory_order_relaxed), std::memory_order_relaxed);
}

std::uint64_t LastInputStamp()
{
    return g_lastInputStamp.load(std::memory_order_relaxed);
}

} // namespace ui
