// The till's background jobs: uploads, coupon sends, postings that must not hold up the
// cashier. A small pool of worker threads takes jobs from one bounded queue, so that a burst
// of sales never spawns a thread per job. A job owns deep copies of everything it sends, made
// on the thread that creates it (the sale's records are changed by the screens meanwhile).
//
// The application context owns one pool and stops it at exit: no new job is taken, the jobs
// that run are given a grace time to finish their call, the queued ones are dropped with one
// log line each (their records stay unsent, the shift upload sends them later) and the
// threads are joined. A job waits between its attempts through its context, which wakes at
// once when the pool stops, and which tests replace so that no test sleeps.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace core {

//! How a job waits between attempts. Returns false when the wait was cut short because the
//! pool stops (the job should then give up and leave its records unsent).
class IJobSleeper
{
public:
    virtual ~IJobSleeper() = default;
    virtual bool Sleep(std::chrono::milliseconds delay) = 0;
};

class BackgroundJobs;

//! What a running job is given.
class JobContext
{
public:
    JobContext(BackgroundJobs &pool, IJobSleeper &sleeper)
        : m_pool(pool)
        , m_sleeper(sleeper)
    {}
    //! Waits `delay` unless the pool stops first; false when it stops.
    bool Sleep(std::chrono::milliseconds delay) { return m_sleeper.Sleep(delay); }
    //! True once the pool is stopping.
    bool Stopping() const;

private:
    BackgroundJobs &m_pool;
    IJobSleeper &m_sleeper;
};

using BackgroundJob = std::function<void(JobContext &context)>;

struct BackgroundJobsOptions
{
    int Workers = 2;
    std::size_t Capacity = 1000;
    //! How long the stop lets running jobs finish before it gives up waiting on them.
    std::chrono::milliseconds ExitGrace{10000};
    //! Null: the pool's own sleeper, which wakes when the pool stops.
    std::shared_ptr<IJobSleeper> Sleeper;
};

class BackgroundJobs
{
public:
    explicit BackgroundJobs(BackgroundJobsOptions options = {});
    //! Stops the pool (see Stop).
    ~BackgroundJobs();
    BackgroundJobs(const BackgroundJobs &) = delete;
    BackgroundJobs &operator=(const BackgroundJobs &) = delete;

    //! Queues a job under a name the log lines use. False (with one WARN line) when the queue
    //! is full or the pool stops; the caller's records then stay unsent.
    bool Submit(const std::string &name, BackgroundJob job);

    //! Takes no new job, drops the queued ones (one log line each), wakes sleeping jobs, waits
    //! up to the grace time for the running ones and joins the threads. A job still running
    //! after the grace time is logged and then waited for (its call ends at its own time-out).
    void Stop();

    //! Waits until the queue is empty and no job runs (tests and the shift close).
    void WaitIdle();
    //! Waits like WaitIdle, at most `limit`; false when jobs remain.
    bool WaitIdleFor(std::chrono::milliseconds limit);

    bool IsStopping() const;
    std::size_t Queued() const;
    std::size_t Running() const;

    //! The interruptible sleep the pool's own sleeper uses.
    bool SleepUnlessStopped(std::chrono::milliseconds delay);

private:
    struct Entry
    {
        std::string Name;
        BackgroundJob Job;
    };
    void WorkerLoop();

    BackgroundJobsOptions m_options;
    std::shared_ptr<IJobSleeper> m_sleeper;
    mutable std::mutex m_lock;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::deque<Entry> m_queue;
    std::size_t m_running = 0;
    bool m_stopping = false;
    bool m_joined = false;
    std::vector<std::thread> m_threads;
};

} // namespace core
