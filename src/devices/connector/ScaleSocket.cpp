/*
 * Opens a non-blocking IPv4 TCP connection and moves bytes over it, with poll supplying the time
 * limits. Connect stores the descriptor that Send, ReceiveWithin and ReadLine share; -1 stands for
 * no connection. ReadLine keeps what came after its line in m_pending, and Disconnect clears that
 * together with the descriptor, so a new connection never starts with leftovers of the old one. A
 * failed connect is reported as a result, whereas Send and ReadLine raise.
 */
#include "devices/connector/ScaleSocket.h"

#include "core/Exception.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace devices {

namespace {

// Returns a connected, non-blocking descriptor that the caller must close, or -1.
int ConnectWithin(const std::string &host, int port, std::chrono::milliseconds timeout)
{
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<std::uint16_t>(port));
    // The cast above keeps only 16 bits, so 65537 would turn into port 1; testing the original int
    // rejects it. inet_pton reads dotted IPv4 text only, so a host name such as "localhost" also
    // gives -1.
    if (port <= 0 || port > 65535 || ::inet_pton(AF_INET, host.c_str(), &addr.sin_addr) != 1)
        return -1;
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return -1;
    if (::connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0) {
        if (errno != EINPROGRESS) {
            ::close(fd);
            return -1;
        }
        pollfd pfd{fd, POLLOUT, 0};
        int error = 0;
        socklen_t len = sizeof error;
        // The socket turns writable when the pending connect ends, whether it succeeded or failed,
        // so SO_ERROR has to tell the two apart: a refused connection can make poll return 1 but
        // leaves a non-zero error.
        if (::poll(&pfd, 1, static_cast<int>(timeout.count())) != 1
            || ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &len) != 0 || error != 0) {
            ::close(fd);
            return -1;
        }
    }
    return fd;
}

//! Waiting in real time.
class TRealSocketWait final : public ISocketWait
{
public:
    bool Readable(int fd, std::chrono::milliseconds upTo) override
    {
        pollfd pfd{fd, POLLIN, 0};
        // Clamped at 0 because a negative time-out makes poll wait without limit.
        const int ready = ::poll(&pfd, 1, static_cast<int>(std::max<long>(0, upTo.count())));
        if (ready < 0)
            throw core::EInOutError("读取失败");
        return ready > 0;
    }
    std::chrono::milliseconds Now() const override
    {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now().time_since_epoch());
    }
};

} // namespace

bool CanConnect(const std::string &host, int port, std::chrono::milliseconds timeout)
{
    const int fd = ConnectWithin(host, port, timeout);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

TScaleSocket::~TScaleSocket()
{
    Disconnect();
}

bool TScaleSocket::Connect(std::chrono::milliseconds timeout)
{
    Disconnect();
    m_fd = ConnectWithin(Host, Port, timeout);
    return m_fd >= 0;
}

void TScaleSocket::Disconnect()
{
    m_pending.clear();
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

void TScaleSocket::Send(std::string_view bytes)
{
    if (m_fd < 0)
        throw core::EInOutError("Not Connected");
    while (!bytes.empty()) {
        // MSG_NOSIGNAL turns a write to a connection the peer has closed into an error return;
        // otherwise SIGPIPE could end the process.
        const ssize_t n = ::send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n > 0) {
            // send may accept only a part: of 10 bytes with 4 taken, the next pass offers the
            // remaining 6.
            bytes.remove_prefix(static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            pollfd pfd{m_fd, POLLOUT, 0};
            // The 2000 ms bound each single wait, not the whole call.
            if (::poll(&pfd, 1, 2000) == 1)
                continue;
        }
        throw core::EInOutError(std::string("Socket Error: ") + std::strerror(errno));
    }
}

std::string TScaleSocket::ReceiveWithin(std::chrono::milliseconds window)
{
    std::string out;
    if (m_fd < 0)
        return out;
    // Fixed once, so arriving bytes do not extend the window. Data does not end the wait early
    // either: the loop goes on collecting until the time is up or the peer closes.
    const auto deadline = std::chrono::steady_clock::now() + window;
    char buffer[4096];
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd pfd{m_fd, POLLIN, 0};
        if (::poll(&pfd, 1, static_cast<int>(std::max<long>(0, left.count()))) <= 0)
            break;
        const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            break;
        out.append(buffer, static_cast<std::size_t>(n));
        // A window of 0 still polls once and picks up bytes already waiting; this stops the loop
        // after that, even if the peer keeps sending.
        if (left.count() <= 0)
            break;
    }
    return out;
}

std::string TScaleSocket::ReadLine(std::chrono::milliseconds timeout)
{
    if (m_fd < 0)
        throw core::EInOutError("未连接");
    TRealSocketWait realTime;
    ISocketWait &wait = Wait ? *Wait : realTime;
    const auto deadline = wait.Now() + timeout;
    char buffer[4096];
    for (;;) {
        // Held bytes are searched before the clock or the socket is consulted. If "A\r\nB\r\n"
        // arrives in one recv, this call returns "A" and the next returns "B" without waiting.
        if (const std::size_t lf = m_pending.find('\n'); lf != std::string::npos) {
            std::string line = m_pending.substr(0, lf);
            m_pending.erase(0, lf + 1);
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            return line;
        }
        const auto left = deadline - wait.Now();
        // When this raises, the start of an unfinished line stays in m_pending, and a later call
        // on the same connection continues it.
        if (left.count() <= 0 || !wait.Readable(m_fd, left))
            throw core::EInOutError("读取超时");
        const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            throw core::EInOutError("连接已关闭");
        m_pending.append(buffer, static_cast<std::size_t>(n));
    }
}

} // namespace devices
