// A TCP server on 127.0.0.1 and a free port, for the line protocols of the local scale programs.
// It takes one connection at a time; for each line received (ended by CR LF) it sends the parts
// the reply script gives, each after its pause, so a test can split a reply in time.
#pragma once

#include "support/UnusedLoopbackPort.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace testsupport {

class LoopbackServer
{
public:
    using Part = std::pair<std::chrono::milliseconds, std::string>;
    using Script = std::function<std::vector<Part>(const std::string &line)>;

    explicit LoopbackServer(Script script = {});
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer &) = delete;
    LoopbackServer &operator=(const LoopbackServer &) = delete;

    int Port() const { return m_port; }
    //! The lines received so far, without their CR LF.
    std::vector<std::string> Lines() const;
    //! The lines once at least `count` have arrived, or what came within `within`.
    std::vector<std::string> LinesWhen(std::size_t count,
                                       std::chrono::milliseconds within = std::chrono::milliseconds(2000)) const;
    int Connections() const { return m_connections; }
    //! True once at least `count` reply parts have been sent, false when fewer went within
    //! `within`: a test waits for a late part instead of sleeping past it.
    bool PartsSentWhen(std::size_t count,
                       std::chrono::milliseconds within = std::chrono::milliseconds(2000)) const;

private:
    void Serve();

    int m_listenFd = -1;
    int m_stopPipe[2] = {-1, -1};
    int m_port = 0;
    Script m_script;
    std::atomic<int> m_connections{0};
    mutable std::mutex m_lock;
    mutable std::condition_variable m_lineArrived;
    std::vector<std::string> m_lines;
    std::size_t m_partsSent = 0;
    std::thread m_thread;
};

} // namespace testsupport
