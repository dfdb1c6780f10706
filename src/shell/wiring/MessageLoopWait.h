// Waits on the user-interface thread: a pause between the attempts of a remote call, or the
// wait for a worker's job; the message loop keeps running, so the window repaints and its
// timers fire meanwhile.
#pragma once

#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <functional>

namespace shell {

//! While one lives, the waits below leave the keys and taps of the window system where they
//! are: they reach the program's windows once the work that waits is done, in the order they
//! were typed (the start's steps behind the login window, which takes them after).
class TInputHeld
{
public:
    TInputHeld() { ++Depth(); }
    ~TInputHeld() { --Depth(); }
    TInputHeld(const TInputHeld &) = delete;
    TInputHeld &operator=(const TInputHeld &) = delete;

    static QEventLoop::ProcessEventsFlags WaitFlags()
    {
        return Depth() > 0 ? QEventLoop::ExcludeUserInputEvents : QEventLoop::AllEvents;
    }

private:
    static int &Depth()
    {
        static int depth = 0;
        return depth;
    }
};

inline void WaitWithMessageLoop(std::chrono::milliseconds delay)
{
    QEventLoop loop;
    QTimer::singleShot(static_cast<int>(delay.count()), &loop, &QEventLoop::quit);
    loop.exec(TInputHeld::WaitFlags());
}

//! Returns once `done` answers true (looked at every 20 ms), the message loop running
//! meanwhile, so that the window repaints and its timers fire while a worker does the job.
inline void WaitUntilWithMessageLoop(const std::function<bool()> &done)
{
    if (done())
        return;
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    poll.start(20);
    loop.exec(TInputHeld::WaitFlags());
}

} // namespace shell
