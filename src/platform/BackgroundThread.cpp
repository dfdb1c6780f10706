#include "platform/BackgroundThread.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace platform {

namespace {

//! The screen steps under way (0 or 1 but for a step within one) and the workers that wait.
struct TScreenSteps
{
    std::mutex Lock;
    std::condition_variable Ended;
    int Count = 0;
    //! Counts the steps begun (the outermost ones), so that a worker that gave up on one knows it.
    std::uint64_t Number = 0;
    //! Count, read without the lock by a worker's safe point.
    std::atomic<int> Under{0};
};

TScreenSteps &Steps()
{
    static TScreenSteps steps;
    return steps;
}

thread_local bool t_background = false;
//! The step this thread gave way to for the longest time: it gives way to it no more.
thread_local std::uint64_t t_doneWaitingFor = 0;

} // namespace

void RunThisThreadInTheBackground()
{
    // On Linux a thread's niceness is its own (the process's id stands for the main thread
    // only): set on the thread's id. 10 leaves the screen thread about nine tenths of a shared
    // core while both want it.
    const auto thread = static_cast<id_t>(::syscall(SYS_gettid));
    (void)::setpriority(PRIO_PROCESS, thread, 10);
    t_background = true;
}

TScreenStep::TScreenStep()
{
    TScreenSteps &steps = Steps();
    const std::lock_guard<std::mutex> guard(steps.Lock);
    if (steps.Count++ == 0)
        ++steps.Number;
    steps.Under.store(steps.Count);
}

TScreenStep::~TScreenStep()
{
    TScreenSteps &steps = Steps();
    {
        const std::lock_guard<std::mutex> guard(steps.Lock);
        --steps.Count;
        steps.Under.store(steps.Count);
    }
    steps.Ended.notify_all();
}

void GiveWayToTheScreen(std::chrono::milliseconds *waited)
{
    if (waited)
        *waited = std::chrono::milliseconds{0};
    TScreenSteps &steps = Steps();
    if (!t_background || steps.Under.load() == 0)
        return;
    std::unique_lock<std::mutex> lock(steps.Lock);
    if (steps.Count == 0 || t_doneWaitingFor == steps.Number)
        return;
    const std::uint64_t step = steps.Number;
    const auto from = std::chrono::steady_clock::now();
    const bool ended = steps.Ended.wait_for(lock, kLongestGiveWay,
                                            [&steps, step] { return steps.Count == 0 || steps.Number != step; });
    if (!ended)
        t_doneWaitingFor = step;
    if (waited)
        *waited = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - from);
}

} // namespace platform
