/*
 * Runs submitted jobs on a fixed set of worker threads fed from one bounded queue. m_lock guards
 * the queue, the running count and the stop flags. m_wake tells the workers of a new job or a
 * stop, while m_idle serves both the callers waiting for the pool to drain and the jobs sleeping
 * between attempts. Stop sets the flag, empties the queue, waits out the grace time and joins the
 * threads; the destructor goes through it as well.
 */
#include "core/BackgroundJobs.h"

#include "core/Format.h"
#include "core/Logging.h"

#include <exception>
#include <utility>

namespace core {

namespace {

class PoolSleeper final : public IJobSleeper
{
public:
    explicit PoolSleeper(BackgroundJobs &pool)
        : m_pool(pool)
    {}
    bool Sleep(std::chrono::milliseconds delay) override { return m_pool.SleepUnlessStopped(delay); }

private:
    BackgroundJobs &m_pool;
};

} // namespace

bool JobContext::Stopping() const
{
    return m_pool.IsStopping();
}

BackgroundJobs::BackgroundJobs(BackgroundJobsOptions options)
    : m_options(std::move(options))
{
    // Set before the first thread starts, because WorkerLoop dereferences m_sleeper straight away.
    m_sleeper = m_options.Sleeper ? m_options.Sleeper : std::make_shared<PoolSleeper>(*this);
    const int workers = m_options.Workers > 0 ? m_options.Workers : 1;
    m_threads.reserve(static_cast<std::size_t>(workers));
    for (int i = 0; i < workers; ++i)
        m_threads.emplace_back([this] { WorkerLoop(); });
}

BackgroundJobs::~BackgroundJobs()
{
    Stop();
}

bool BackgroundJobs::Submit(const std::string &name, BackgroundJob job)
{
    {
        std::lock_guard lock(m_lock);
        // Capacity counts waiting jobs only, as a worker takes its job out of the queue: with 2
        // workers and a capacity of 1000, up to 1002 jobs can be pending.
        if (!m_stopping && m_queue.size() < m_options.Capacity) {
            m_queue.push_back(Entry{name, std::move(job)});
            m_wake.notify_one();
            return true;
        }
        if (m_stopping) {
            LogWarn(Format("后台任务[%s]未执行：程序正在退出", name));
            return false;
        }
    }
    LogWarn(Format("后台任务[%s]未执行：任务队列已满(%d)，数据留待交班上传",
                   name, static_cast<int>(m_options.Capacity)));
    return false;
}

void BackgroundJobs::WorkerLoop()
{
    JobContext context(*this, *m_sleeper);
    for (;;) {
        Entry entry;
        {
            std::unique_lock lock(m_lock);
            m_wake.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
            if (m_stopping)
                return;
            entry = std::move(m_queue.front());
            m_queue.pop_front();
            // Counted under the same lock as the pop, so that WaitIdle cannot see an empty queue
            // and no running job while this one is about to start.
            ++m_running;
        }
        // An exception leaving a thread's function would terminate the process, so a failed job
        // ends here as a log line and the worker goes on.
        try {
            entry.Job(context);
        } catch (const std::exception &e) {
            LogError(Format("后台任务[%s]失败：%s", entry.Name, e.what()));
        } catch (...) {
            LogError(Format("后台任务[%s]失败", entry.Name));
        }
        {
            std::lock_guard lock(m_lock);
            --m_running;
        }
        m_idle.notify_all();
    }
}

void BackgroundJobs::Stop()
{
    std::deque<Entry> dropped;
    {
        std::unique_lock lock(m_lock);
        if (m_joined)
            return;
        m_stopping = true;
        // Taken out under the lock, then logged and destroyed without it, so whatever the jobs
        // captured is released while other threads can still use the pool.
        dropped.swap(m_queue);
    }
    m_wake.notify_all();
    m_idle.notify_all();
    for (const Entry &entry : dropped)
        LogWarn(Format("程序退出，后台任务[%s]未执行，数据留待下次上传", entry.Name));
    dropped.clear();
    {
        std::unique_lock lock(m_lock);
        if (!m_idle.wait_for(lock, m_options.ExitGrace, [this] { return m_running == 0; }))
            LogWarn(Format("程序退出时仍有%d个后台任务在运行，等待其结束", static_cast<int>(m_running)));
    }
    for (std::thread &thread : m_threads)
        if (thread.joinable())
            thread.join();
    std::lock_guard lock(m_lock);
    m_joined = true;
}

void BackgroundJobs::WaitIdle()
{
    std::unique_lock lock(m_lock);
    // A job must not wait here: its own run keeps m_running above 0.
    m_idle.wait(lock, [this] { return m_running == 0 && (m_queue.empty() || m_stopping); });
}

bool BackgroundJobs::WaitIdleFor(std::chrono::milliseconds limit)
{
    std::unique_lock lock(m_lock);
    return m_idle.wait_for(lock, limit, [this] { return m_running == 0 && (m_queue.empty() || m_stopping); });
}

bool BackgroundJobs::IsStopping() const
{
    std::lock_guard lock(m_lock);
    return m_stopping;
}

std::size_t BackgroundJobs::Queued() const
{
    std::lock_guard lock(m_lock);
    return m_queue.size();
}

std::size_t BackgroundJobs::Running() const
{
    std::lock_guard lock(m_lock);
    return m_running;
}

bool BackgroundJobs::SleepUnlessStopped(std::chrono::milliseconds delay)
{
    std::unique_lock lock(m_lock);
    // wait_for answers the predicate, true when stopping, hence the negation. Finishing jobs
    // notify m_idle too; the predicate then sends the sleeper back for the rest of its delay.
    return !m_idle.wait_for(lock, delay, [this] { return m_stopping; });
}

} // namespace core
