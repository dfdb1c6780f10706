// A pause between the attempts of a remote call made on the user-interface thread: the
// message loop keeps running, so the window repaints and its timers fire meanwhile.
#pragma once

#include <QEventLoop>
#include <QTimer>

#include <chrono>

namespace shell {

inline void WaitWithMessageLoop(std::chrono::milliseconds delay)
{
    QEventLoop loop;
    QTimer::singleShot(static_cast<int>(delay.count()), &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace shell
