// A spooler that keeps every raw job in memory: for tests and for the demo, where no printer
// queue exists. Safe to use from worker threads.
#pragma once

#include "platform/printing/ISpooler.h"

#include <mutex>

namespace platform {

class RecordingSpooler final : public ISpooler
{
public:
    struct Job
    {
        std::string queue;
        std::string name;
        std::string bytes;
    };

    //! The queues it offers; the first is the default.
    explicit RecordingSpooler(std::vector<std::string> queues = {"Receipt"});

    std::vector<std::string> Destinations() override;
    std::optional<std::string> DefaultDestination() override;
    bool IsStopped(const std::string &queue) override;
    //! Stops or restarts a queue (a stopped queue still takes jobs, as a real one does).
    void SetStopped(const std::string &queue, bool stopped);
    //! Refuses (false, ERROR line) a queue it does not offer.
    bool
    PrintRaw(const std::string &queue, const std::string &jobName, std::string_view bytes) override;

    std::vector<Job> Jobs() const;

private:
    mutable std::mutex m_lock;
    std::vector<std::string> m_queues;
    std::vector<Job> m_jobs;
    std::vector<std::string> m_stopped;
};

} // namespace platform
