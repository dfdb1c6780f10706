/*
 * Blocks the caller in a local event loop until the wait reports Done, ticking it each second and
 * looking for an answer every 100 ms.
 */
#include "reports/views/ShiftIncomeWaitLoop.h"

#include "params/session/SessionState.h"
#include "reports/shift/ShiftCloseSequence.h"

#include <QEventLoop>
#include <QTimer>

namespace reports {

void RunShiftIncomeWait(ShiftIncomeWait &wait)
{
    QEventLoop loop;
    QTimer timer;
    timer.setInterval(1000);
    auto step = [&] {
        wait.tick(params::Session().Now());
        if (wait.Done())
            loop.quit();
    };
    QObject::connect(&timer, &QTimer::timeout, &loop, step);
    // the answer posted by the payment ends the wait at the next check
    QTimer check;
    check.setInterval(100);
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (wait.Done())
            loop.quit();
    });
    // The first tick comes before exec, because quit has no effect on a loop that is not yet
    // running; hence the separate Done test.
    step();
    if (wait.Done())
        return;
    timer.start();
    check.start();
    // Taps and keys stay queued while the loop runs.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

} // namespace reports
