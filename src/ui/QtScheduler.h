// The UI-thread timers on QTimer. Timers belong to `owner`: when it goes, they stop.
#pragma once

#include "core/prompt/IScheduler.h"

#include <QObject>
#include <QPointer>

#include <map>

class QTimer;

namespace ui {

class QtScheduler final : public core::IScheduler
{
public:
    //! `owner` lives on the UI thread (typically the main window).
    explicit QtScheduler(QObject *owner);
    ~QtScheduler() override;

    TimerId After(std::chrono::milliseconds delay, std::function<void()> call) override;
    TimerId Every(std::chrono::milliseconds interval, std::function<void()> call) override;
    void Cancel(TimerId id) override;

private:
    TimerId Add(std::chrono::milliseconds interval, bool once, std::function<void()> call);

    QPointer<QObject> m_owner;
    TimerId m_next = 1;
    std::map<TimerId, QPointer<QTimer>> m_timers;
};

} // namespace ui
