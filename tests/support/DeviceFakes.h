// Fakes of the platform seams the device code runs on: a dispatcher that queues posted calls
// until the test runs them, a beeper and a sleeper that record their tones and pauses, a manual
// clock for the UI timers, a process launcher that records what it was asked to start, and the
// log of one test.
#pragma once

#include "core/prompt/IDispatcher.h"
#include "core/prompt/IScheduler.h"
#include "platform/Beeper.h"
#include "platform/ProcessLauncher.h"
#include "platform/Sleeper.h"
#include "support/TempDir.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace testsupport {

//! Posted calls wait until RunPending (on the test's thread, as on the UI thread).
class QueueDispatcher final : public core::IDispatcher
{
public:
    void Post(std::function<void()> call) override;
    //! Runs what is queued now; answers how many ran.
    std::size_t RunPending();
    //! Runs posted calls until `done` holds or `timeout` passes; answers `done()`. The bound is
    //! only reached when a test fails: it is generous, since a thread of a loaded machine may
    //! wait seconds for a core.
    bool RunUntil(const std::function<bool()> &done,
                  std::chrono::milliseconds timeout = std::chrono::milliseconds(20000));

private:
    std::mutex m_lock;
    std::condition_variable m_posted;
    std::deque<std::function<void()>> m_calls;
};

//! Records the frequency of every tone.
class RecordingBeeper final : public platform::IBeeper
{
public:
    void Beep(int frequency, std::chrono::milliseconds) override { tones.push_back(frequency); }
    std::vector<int> tones;
};

class RecordingSleeper final : public platform::ISleeper
{
public:
    void Sleep(std::chrono::milliseconds duration) override;
    std::vector<std::chrono::milliseconds> Pauses() const;

private:
    mutable std::mutex m_lock;
    std::vector<std::chrono::milliseconds> m_pauses;
};

//! Time moves only by Advance; due timers run in time order on the caller's thread.
class ManualScheduler final : public core::IScheduler
{
public:
    TimerId After(std::chrono::milliseconds delay, std::function<void()> call) override;
    TimerId Every(std::chrono::milliseconds interval, std::function<void()> call) override;
    void Cancel(TimerId id) override;
    void Advance(std::chrono::milliseconds by);
    std::size_t Pending() const { return m_timers.size(); }

private:
    struct Timer
    {
        std::chrono::milliseconds due;
        std::chrono::milliseconds interval; //!< 0 for a one-shot timer
        std::function<void()> call;
    };
    std::chrono::milliseconds m_now{0};
    TimerId m_next = 1;
    std::map<TimerId, Timer> m_timers;
};

class RecordingProcessLauncher final : public platform::IProcessLauncher
{
public:
    bool Start(const platform::ProcessRequest &request) override;
    //! The answer of Start; true unless set.
    bool result = true;
    //! Called on each start (to bring up a fake peer, for instance).
    std::function<void(const platform::ProcessRequest &)> onStart;
    std::vector<platform::ProcessRequest> started;
};

//! The till's log for one test, at DEBUG level, in a folder of its own.
class LogCapture
{
public:
    LogCapture();
    ~LogCapture();
    std::string Text() const;
    bool Contains(const std::string &text) const { return Text().find(text) != std::string::npos; }
    std::size_t Count(const std::string &text) const;

private:
    TempDir m_dir;
};

} // namespace testsupport
