#include "devices/printing/ReceiptPrintQueue.h"

#include "core/Logging.h"

#include <exception>

namespace devices {

ReceiptPrintQueue::ReceiptPrintQueue()
    : m_thread([this] { Loop(); })
{}

ReceiptPrintQueue::~ReceiptPrintQueue()
{
    {
        std::lock_guard guard(m_lock);
        m_stop = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

void ReceiptPrintQueue::Submit(std::string name, std::function<void()> job)
{
    {
        std::lock_guard guard(m_lock);
        m_jobs.push_back({std::move(name), std::move(job)});
    }
    m_changed.notify_all();
}

bool ReceiptPrintQueue::RunAndWait(std::string name, const std::function<bool()> &job)
{
    if (std::this_thread::get_id() == m_thread.get_id())
        return job();
    std::mutex doneLock;
    std::condition_variable doneChanged;
    bool done = false;
    bool answer = false;
    Submit(std::move(name), [&] {
        bool result = false;
        try {
            result = job();
        } catch (...) {
            std::lock_guard guard(doneLock);
            done = true;
            doneChanged.notify_all();
            throw;
        }
        std::lock_guard guard(doneLock);
        answer = result;
        done = true;
        doneChanged.notify_all();
    });
    std::unique_lock wait(doneLock);
    doneChanged.wait(wait, [&] { return done; });
    return answer;
}

void ReceiptPrintQueue::WaitIdle()
{
    std::unique_lock wait(m_lock);
    m_changed.wait(wait, [this] { return m_jobs.empty() && !m_running; });
}

void ReceiptPrintQueue::Loop()
{
    std::unique_lock wait(m_lock);
    for (;;) {
        m_changed.wait(wait, [this] { return m_stop || !m_jobs.empty(); });
        if (m_jobs.empty())
            return; // stopping, and nothing is left
        Entry entry = std::move(m_jobs.front());
        m_jobs.pop_front();
        m_running = true;
        wait.unlock();
        try {
            entry.job();
        } catch (const std::exception &e) {
            core::LogError("打印任务[" + entry.name + "]异常: " + e.what());
        } catch (...) {
            core::LogError("打印任务[" + entry.name + "]异常");
        }
        wait.lock();
        m_running = false;
        m_changed.notify_all();
    }
}

} // namespace devices
