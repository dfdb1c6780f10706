/*
 * Answers the spooler calls from lists in memory that one mutex guards. PrintRaw appends to the
 * job list, and Jobs returns a copy of it, so the caller can read it while other threads print.
 */
#include "platform/printing/RecordingSpooler.h"

#include "core/Logging.h"

#include <algorithm>

namespace platform {

RecordingSpooler::RecordingSpooler(std::vector<std::string> queues)
    : m_queues(std::move(queues))
{}

std::vector<std::string> RecordingSpooler::Destinations()
{
    std::lock_guard guard(m_lock);
    return m_queues;
}

std::optional<std::string> RecordingSpooler::DefaultDestination()
{
    std::lock_guard guard(m_lock);
    if (m_queues.empty())
        return std::nullopt;
    return m_queues.front();
}

bool RecordingSpooler::IsStopped(const std::string &queue)
{
    std::lock_guard guard(m_lock);
    return std::find(m_stopped.begin(), m_stopped.end(), queue) != m_stopped.end();
}

void RecordingSpooler::SetStopped(const std::string &queue, bool stopped)
{
    std::lock_guard guard(m_lock);
    // Erasing first keeps a name in the list at most once, so stopping a queue twice still needs
    // only one restart.
    std::erase(m_stopped, queue);
    if (stopped)
        m_stopped.push_back(queue);
}

bool RecordingSpooler::PrintRaw(const std::string &queue,
                                const std::string &jobName,
                                std::string_view bytes)
{
    std::lock_guard guard(m_lock);
    // Only the offered names count here; the stopped list is not consulted, so a stopped queue
    // records its jobs too.
    if (std::find(m_queues.begin(), m_queues.end(), queue) == m_queues.end()) {
        core::LogError("打印任务失败[" + queue + "]: 打印机不存在");
        return false;
    }
    m_jobs.push_back({queue, jobName, std::string(bytes)});
    return true;
}

std::vector<RecordingSpooler::Job> RecordingSpooler::Jobs() const
{
    std::lock_guard guard(m_lock);
    return m_jobs;
}

} // namespace platform
