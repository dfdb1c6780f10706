/*
 * Keeps a table from timer id to QTimer: After and Every both go through Add, which fills it, and
 * Cancel empties it entry by entry. The QPointers turn null once the owner has deleted its child
 * timers, so later cancels and the destructor cope with timers already gone.
 */
#include "ui/QtScheduler.h"

#include <QTimer>

namespace ui {

QtScheduler::QtScheduler(QObject *owner)
    : m_owner(owner)
{}

QtScheduler::~QtScheduler()
{
    for (auto &[id, timer] : m_timers)
        delete timer.data();
}

core::IScheduler::TimerId
QtScheduler::Add(std::chrono::milliseconds interval, bool once, std::function<void()> call)
{
    const TimerId id = m_next++;
    auto *timer = new QTimer(m_owner.data());
    timer->setSingleShot(once);
    timer->setInterval(static_cast<int>(interval.count()));
    QObject::connect(timer, &QTimer::timeout, timer, [this, id, once, call = std::move(call)] {
        // The one-shot's entry goes before the call, so a callback that cancels its own id finds
        // nothing. Cancel's deleteLater keeps the timer, and this lambda with it, alive while the
        // call runs.
        if (once)
            Cancel(id);
        call();
    });
    m_timers.emplace(id, timer);
    timer->start();
    return id;
}

core::IScheduler::TimerId QtScheduler::After(std::chrono::milliseconds delay,
                                             std::function<void()> call)
{
    return Add(delay, true, std::move(call));
}

core::IScheduler::TimerId QtScheduler::Every(std::chrono::milliseconds interval,
                                             std::function<void()> call)
{
    return Add(interval, false, std::move(call));
}

void QtScheduler::Cancel(TimerId id)
{
    const auto it = m_timers.find(id);
    if (it == m_timers.end())
        return;
    if (QTimer *timer = it->second.data()) {
        timer->stop();
        timer->deleteLater();
    }
    m_timers.erase(it);
}

} // namespace ui
