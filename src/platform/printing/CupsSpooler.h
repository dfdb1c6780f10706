// The printer queues of CUPS. Raw jobs go with the raw document format, so the queue hands the
// bytes to the printer as they are.
#pragma once

#include "platform/printing/ISpooler.h"

namespace platform {

class CupsSpooler final : public ISpooler
{
public:
    //! `server` "host:port" talks to that CUPS server; empty uses the system's.
    explicit CupsSpooler(std::string server = {});

    std::vector<std::string> Destinations() override;
    std::optional<std::string> DefaultDestination() override;
    //! The queue's "printer-state" is 5 (stopped).
    bool IsStopped(const std::string &queue) override;
    bool
    PrintRaw(const std::string &queue, const std::string &jobName, std::string_view bytes) override;

private:
    std::string m_server;
};

} // namespace platform
