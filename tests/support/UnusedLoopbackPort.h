// Loopback ports for tests: a socket bound to a port of its own, and a port nobody listens on.
#pragma once

#include <arpa/inet.h>
#include <cstdlib>
#include <netinet/in.h>
#include <sys/socket.h>

namespace testsupport {

//! A socket bound to 127.0.0.1 on a port of the system's choosing (written to `port`), not yet
//! listening; -1 when none can be had.
inline int BindLoopback(int &port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0)
        return -1;
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length);
    port = ntohs(address.sin_port);
    return fd;
}

//! A port on 127.0.0.1 nobody listens on. A port bound and let go again is free for the next
//! server of a test running beside this one: a request "that never left the till" then reached
//! that test's server and was answered (a payment booked at its centre, once in a loaded run).
//! This one stays bound, never listened on, for as long as the test runs: no server is given it,
//! no connection's own end takes it, and every connection to it is refused.
inline int UnusedLoopbackPort()
{
    static const int port = [] {
        int bound = 0;
        if (BindLoopback(bound) < 0) // the socket is kept open on purpose
            std::abort();
        return bound;
    }();
    return port;
}

} // namespace testsupport
