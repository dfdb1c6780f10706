// The tenant server as a child process on a loopback port, for the tests and benchmarks
// that run the real program against it: a free port, whether something listens on it, and
// the process itself, ended with its owner (or killed by its process id).
#pragma once

#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fakecenter {

//! A free loopback port (bound and let go again).
inline int FreePort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address);
    ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

//! True when something accepts connections on the loopback port.
inline bool Accepts(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    const bool connected =
        ::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
    ::close(fd);
    return connected;
}

//! `fakecenter --tenant <tenant> --data <data> --port <port>`, started and waited for (up
//! to ten seconds); ended with the object.
class TTenantServerProcess
{
public:
    TTenantServerProcess(const std::string &program,
                         const std::string &tenant,
                         const std::filesystem::path &data,
                         int port)
    {
        const std::string portText = std::to_string(port);
        m_pid = ::fork();
        if (m_pid == 0) {
            ::execl(program.c_str(), program.c_str(), "--tenant", tenant.c_str(), "--data",
                    data.c_str(), "--port", portText.c_str(), static_cast<char *>(nullptr));
            ::_exit(127);
        }
        for (int i = 0; i < 200 && !Accepts(port); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ~TTenantServerProcess()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    pid_t Pid() const { return m_pid; }
    //! Kills the process at once (SIGKILL), whatever it is doing, and reaps it.
    void Kill()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
            m_pid = -1;
        }
    }
    TTenantServerProcess(const TTenantServerProcess &) = delete;
    TTenantServerProcess &operator=(const TTenantServerProcess &) = delete;

private:
    pid_t m_pid = -1;
};

} // namespace fakecenter
