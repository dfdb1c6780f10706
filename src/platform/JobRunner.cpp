#include "platform/JobRunner.h"

#include "core/Logging.h"

#include <condition_variable>
#include <thread>

namespace platform {

namespace {

void RunGuarded(const std::string &name, const std::function<void()> &job)
{
    try {
        job();
    } catch (const std::exception &e) {
        core::LogError("后台任务出错[" + name + "]: " + e.what());
    } catch (...) {
        core::LogError("后台任务出错[" + name + "]");
    }
}

} // namespace

struct ThreadJobRunner::Job
{
    std::string name;
    std::thread thread;
    std::mutex lock;
    std::condition_variable ended;
    bool done = false;
};

ThreadJobRunner::~ThreadJobRunner()
{
    Shutdown();
}

void ThreadJobRunner::JoinFinished()
{
    std::erase_if(m_jobs, [](const std::shared_ptr<Job> &job) {
        std::lock_guard guard(job->lock);
        if (!job->done)
            return false;
        job->thread.join();
        return true;
    });
}

void ThreadJobRunner::Start(std::string name, std::function<void()> job)
{
    std::lock_guard guard(m_lock);
    if (m_closed) {
        core::LogError("程序正在退出，不再启动后台任务: " + name);
        return;
    }
    JoinFinished();
    auto entry = std::make_shared<Job>();
    entry->name = std::move(name);
    // The thread holds its own reference, so a job left running after shutdown never touches a
    // freed entry.
    entry->thread = std::thread([entry, job = std::move(job)] {
        RunGuarded(entry->name, job);
        std::lock_guard done(entry->lock);
        entry->done = true;
        entry->ended.notify_all();
    });
    m_jobs.push_back(std::move(entry));
}

std::size_t ThreadJobRunner::Shutdown(std::chrono::milliseconds bound)
{
    std::vector<std::shared_ptr<Job>> jobs;
    {
        std::lock_guard guard(m_lock);
        m_closed = true;
        jobs.swap(m_jobs);
    }
    const auto deadline = std::chrono::steady_clock::now() + bound;
    std::size_t left = 0;
    for (const auto &job : jobs) {
        std::unique_lock wait(job->lock);
        if (job->ended.wait_until(wait, deadline, [&] { return job->done; })) {
            wait.unlock();
            job->thread.join();
        } else {
            wait.unlock();
            core::LogError("后台任务未结束: " + job->name);
            job->thread.detach();
            ++left;
        }
    }
    return left;
}

void ThreadJobRunner::ShutdownAndWait()
{
    std::vector<std::shared_ptr<Job>> jobs;
    {
        std::lock_guard guard(m_lock);
        m_closed = true;
        jobs.swap(m_jobs);
    }
    for (const auto &job : jobs) {
        bool done = false;
        {
            std::lock_guard wait(job->lock);
            done = job->done;
        }
        if (!done)
            core::LogWarn("等待后台任务结束: " + job->name);
        job->thread.join();
    }
}

std::size_t ThreadJobRunner::Running() const
{
    std::lock_guard guard(m_lock);
    std::size_t running = 0;
    for (const auto &job : m_jobs) {
        std::lock_guard jobGuard(job->lock);
        running += job->done ? 0 : 1;
    }
    return running;
}

void SyncJobRunner::Start(std::string name, std::function<void()> job)
{
    RunGuarded(name, job);
}

} // namespace platform
