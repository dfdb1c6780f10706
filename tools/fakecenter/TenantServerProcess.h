// The tenant server as a child process on a loopback port, for the tests and benchmarks
// that run the real program against it: a free port, whether something listens on it, and
// the process itself, ended with its owner (or killed by its process id).
#pragma once

#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <netinet/in.h>
#include <string>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fakecenter {

//! A loopback port for a fake centre started as a process of its own. A port bound and let go
//! again is free for the next server of a test running beside this one, which then answers in the
//! centre's place. This one stays bound for the test's whole run, never listened on, and shares its
//! address only with sockets that ask to share it (the fake centre's server does): no other server
//! is given it, no connection's own end takes it, and until the centre listens every connection to
//! it is refused.
inline int FreePort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int yes = 1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (fd < 0 || ::setsockopt(fd, SOL_SOCKET, SO_REUSEPORT, &yes, sizeof yes) != 0
        || ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0)
        std::abort();
    ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length);
    return ntohs(address.sin_port); // the socket is kept open on purpose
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
//! to ten seconds: a generated catalogue takes a few); ended with the object.
class TTenantServerProcess
{
public:
    TTenantServerProcess(const std::string &program,
                         const std::string &tenant,
                         const std::filesystem::path &data,
                         int port)
        : TTenantServerProcess(program, {"--tenant", tenant, "--data", data.string(), "--port", std::to_string(port)},
                               port)
    {
    }
    //! `program` with the arguments given (which name `port`), started and waited for alike.
    TTenantServerProcess(const std::string &program, std::vector<std::string> args, int port)
    {
        args.insert(args.begin(), program);
        std::vector<char *> argv;
        for (std::string &arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        m_pid = ::fork();
        if (m_pid == 0) {
            // ends with its owner, even one that crashed
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);
            ::execv(program.c_str(), argv.data());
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
