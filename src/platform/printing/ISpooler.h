// The system's printer queues: the list, the default queue and raw jobs (ESC/POS bytes that the
// queue passes to the printer unchanged). CupsSpooler talks to CUPS; RecordingSpooler keeps the
// jobs in memory for tests and the demo.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class ISpooler
{
public:
    virtual ~ISpooler() = default;
    //! The queue names; empty when the print system cannot be reached (logged).
    virtual std::vector<std::string> Destinations() = 0;
    //! The default queue, nothing when there is none or the print system cannot be reached.
    virtual std::optional<std::string> DefaultDestination() = 0;
    //! True when the queue exists but has been stopped (it holds its jobs instead of printing).
    virtual bool IsStopped(const std::string &queue) = 0;
    //! Sends `bytes` as one raw job named `jobName`; false (and an ERROR line) when the job could
    //! not be handed over. Never throws.
    virtual bool
    PrintRaw(const std::string &queue, const std::string &jobName, std::string_view bytes) = 0;
};

} // namespace platform
