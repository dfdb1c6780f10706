// Small helpers for tests that talk to loopback servers.
#pragma once

#include "fakecenter/FakeCenter.h"
#include "support/UnusedLoopbackPort.h"

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace services::testing {

//! A loopback port nobody listens on, for as long as the test runs.
inline int ClosedLoopbackPort()
{
    return testsupport::UnusedLoopbackPort();
}

//! Starts the server and returns once it answers, so that stopping it later
//! cannot race with the start of its accept loop.
inline void StartServing(fakecenter::FakeCenter &center)
{
    center.Start(0);
    httplib::Client client("127.0.0.1", center.Port());
    client.Get("/ping");
}

//! A server that takes one connection, reads the request and closes without a reply.
class ClosingServer
{
public:
    ClosingServer()
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_fd, reinterpret_cast<sockaddr *>(&address), sizeof address);
        socklen_t length = sizeof address;
        ::getsockname(m_fd, reinterpret_cast<sockaddr *>(&address), &length);
        m_port = ntohs(address.sin_port);
        ::listen(m_fd, 1);
        m_thread = std::thread([this] {
            const int client = ::accept(m_fd, nullptr, nullptr);
            if (client < 0)
                return;
            char buffer[4096];
            (void)::recv(client, buffer, sizeof buffer, 0);
            ::close(client);
        });
    }
    ~ClosingServer()
    {
        ::shutdown(m_fd, SHUT_RDWR);
        ::close(m_fd);
        m_thread.join();
    }
    ClosingServer(const ClosingServer &) = delete;
    ClosingServer &operator=(const ClosingServer &) = delete;

    int Port() const { return m_port; }

private:
    int m_fd = -1;
    int m_port = 0;
    std::thread m_thread;
};

} // namespace services::testing
