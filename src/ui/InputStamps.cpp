#include "ui/InputStamps.h"

#include <QInputEvent>

#include <atomic>

namespace ui {
namespace {

std::atomic<std::uint64_t> g_lastInputStamp{0};

} // namespace

void NoteInput(const QEvent &event)
{
    switch (event.type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::TouchBegin:
    case QEvent::TouchEnd:
        break;
    default:
        return;
    }
    const std::uint64_t stamp = static_cast<const QInputEvent &>(event).timestamp();
    if (stamp != 0)
        g_lastInputStamp.store(stamp, std::memory_order_relaxed);
}

std::uint64_t LastInputStamp()
{
    return g_lastInputStamp.load(std::memory_order_relaxed);
}

} // namespace ui
