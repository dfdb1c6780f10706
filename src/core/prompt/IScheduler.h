// Timers on the user-interface thread (scale polling, display refresh): a one-shot or periodic
// call that runs on the UI thread, like the timers of the screens. The Qt layer uses QTimer
// (ui::QtScheduler); tests move time by hand.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

namespace core {

class IScheduler
{
public:
    using TimerId = std::uint64_t;

    virtual ~IScheduler() = default;
    //! Runs `call` once, `delay` from now. Never 0.
    virtual TimerId After(std::chrono::milliseconds delay, std::function<void()> call) = 0;
    //! Runs `call` every `interval` until cancelled.
    virtual TimerId Every(std::chrono::milliseconds interval, std::function<void()> call) = 0;
    //! Stops a timer; an unknown or finished one is ignored.
    virtual void Cancel(TimerId id) = 0;
};

} // namespace core
