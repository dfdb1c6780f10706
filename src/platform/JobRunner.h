// The till's one-job worker threads (drawer kicks, receipt output, customer display text): each
// job starts at once on a thread of its own and its caller never waits for it. The runner keeps
// track of them and, at shutdown, gives the jobs still running a bounded time to end, so that no
// thread outlives the program unnoticed. A job owns copies of what it works on; an exception it
// lets out is logged, never carried further.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace platform {

class IJobRunner
{
public:
    virtual ~IJobRunner() = default;
    //! Starts `job` (named for the log). After shutdown, a job is refused with an ERROR line.
    virtual void Start(std::string name, std::function<void()> job) = 0;
};

class ThreadJobRunner final : public IJobRunner
{
public:
    ThreadJobRunner() = default;
    //! Shuts down with the default bound.
    ~ThreadJobRunner() override;
    ThreadJobRunner(const ThreadJobRunner &) = delete;
    ThreadJobRunner &operator=(const ThreadJobRunner &) = delete;

    void Start(std::string name, std::function<void()> job) override;
    //! Stops taking jobs, joins those that end within `bound` and logs one ERROR line per job
    //! still running after it ("后台任务未结束: <name>"); those are left to end with the process.
    //! Answers the number of jobs left.
    std::size_t Shutdown(std::chrono::milliseconds bound = std::chrono::seconds(3));
    //! Stops taking jobs and joins every job, however long it still runs (for jobs that use
    //! what their owner is about to free; each call of theirs ends at its own timeout). A job
    //! not yet ended is logged once ("等待后台任务结束: <name>") before it is waited for.
    void ShutdownAndWait();
    std::size_t Running() const;

private:
    struct Job;
    void JoinFinished();

    mutable std::mutex m_lock;
    std::vector<std::shared_ptr<Job>> m_jobs;
    bool m_closed = false;
};

//! Runs every job at once on the caller's thread (tests).
class SyncJobRunner final : public IJobRunner
{
public:
    void Start(std::string name, std::function<void()> job) override;
};

} // namespace platform
