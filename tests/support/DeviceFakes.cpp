/*
 * Lets a test decide when device code proceeds: posted calls and timers are held until the test's
 * own thread runs them, while pauses and process starts are noted for later checks. The dispatcher
 * and the sleeper lock their containers, so other threads may post or sleep. The scheduler and the
 * launcher have no lock and need their calls kept to one thread at a time.
 */
#include "support/DeviceFakes.h"

#include "core/AtomicFile.h"
#include "core/Logging.h"

namespace testsupport {

void QueueDispatcher::Post(std::function<void()> call)
{
    {
        std::lock_guard guard(m_lock);
        m_calls.push_back(std::move(call));
    }
    m_posted.notify_all();
}

std::size_t QueueDispatcher::RunPending()
{
    std::deque<std::function<void()>> calls;
    {
        std::lock_guard guard(m_lock);
        // The batch is taken under the lock but run without it, so a call may Post again without
        // deadlocking; what it posts waits for the next RunPending and is not counted here.
        calls.swap(m_calls);
    }
    for (auto &call : calls)
        call();
    return calls.size();
}

bool QueueDispatcher::RunUntil(const std::function<bool()> &done, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        {
            std::unique_lock wait(m_lock);
            // `done` is asked without m_lock held, so state it shares with other threads needs its
            // own guard. On timeout it is asked once more, since it may have come true without a
            // post.
            if (!m_posted.wait_until(wait, deadline, [&] { return !m_calls.empty(); }))
                return done();
        }
        RunPending();
    }
    return true;
}

void RecordingSleeper::Sleep(std::chrono::milliseconds duration)
{
    std::lock_guard guard(m_lock);
    m_pauses.push_back(duration);
}

std::vector<std::chrono::milliseconds> RecordingSleeper::Pauses() const
{
    std::lock_guard guard(m_lock);
    return m_pauses;
}

core::IScheduler::TimerId ManualScheduler::After(std::chrono::milliseconds delay,
                                                 std::function<void()> call)
{
    m_timers[m_next] = {m_now + delay, std::chrono::milliseconds(0), std::move(call)};
    return m_next++;
}

core::IScheduler::TimerId ManualScheduler::Every(std::chrono::milliseconds interval,
                                                 std::function<void()> call)
{
    m_timers[m_next] = {m_now + interval, interval, std::move(call)};
    return m_next++;
}

void ManualScheduler::Cancel(TimerId id)
{
    m_timers.erase(id);
}

void ManualScheduler::Advance(std::chrono::milliseconds by)
{
    const auto end = m_now + by;
    for (;;) {
        auto next = m_timers.end();
        // Timers are walked in id order and only a strictly earlier due time replaces the choice,
        // so timers due together run in the order they were made.
        for (auto it = m_timers.begin(); it != m_timers.end(); ++it)
            if (it->second.due <= end
                && (next == m_timers.end() || it->second.due < next->second.due))
                next = it;
        if (next == m_timers.end())
            break;
        // The clock stands at the timer's due time during its call, so a timer set there counts
        // from that moment. With Every(30 ms) from 0, Advance(100 ms) runs calls at 30, 60 and 90,
        // then leaves the clock at 100 and the next due time at 120.
        m_now = next->second.due;
        // The function is copied and the timer moved on or erased before the call, because the
        // call may Cancel its own id and destroy the stored one.
        auto call = next->second.call;
        if (next->second.interval.count() > 0)
            next->second.due += next->second.interval;
        else
            m_timers.erase(next);
        call();
    }
    m_now = end;
}

bool RecordingProcessLauncher::Start(const platform::ProcessRequest &request)
{
    started.push_back(request);
    // The request is already in `started` when the hook runs, and `result` is read after it, so
    // the hook can still choose the answer.
    if (onStart)
        onStart(request);
    return result;
}

LogCapture::LogCapture()
{
    core::InitLogging(m_dir.Path(), core::LogLevel::Debug);
}

LogCapture::~LogCapture()
{
    // This body runs before m_dir is destroyed, so logging ends before the folder object goes.
    core::ShutdownLogging();
}

std::string LogCapture::Text() const
{
    return core::ReadWholeFile(m_dir / "Logs" / "FrontTill.log").value_or("");
}

std::size_t LogCapture::Count(const std::string &text) const
{
    const std::string all = Text();
    std::size_t count = 0;
    // The search resumes one character after each match, so overlapping matches count: "aa" is
    // found twice in "aaa".
    for (std::size_t at = all.find(text); at != std::string::npos; at = all.find(text, at + 1))
        ++count;
    return count;
}

} // namespace testsupport
