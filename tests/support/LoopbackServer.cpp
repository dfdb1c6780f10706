/*
 * One background thread accepts, reads and replies, while the test's thread looks at the collected
 * lines and the count of sent parts under m_lock. A single condition variable announces both kinds
 * of progress, so each waiter checks its own count again on waking. The reply script runs on the
 * server thread without the lock held. Shutdown goes through a pipe that is polled next to the
 * sockets, because a thread blocked in poll would not notice a plain flag.
 */
#include "support/LoopbackServer.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace testsupport {

LoopbackServer::LoopbackServer(Script script)
    : m_script(std::move(script))
{
    m_listenFd = BindLoopback(m_port);
    // If any step fails the thread is never started; the destructor then skips the join and closes
    // just the descriptors that were opened.
    if (m_listenFd < 0 || ::listen(m_listenFd, 4) != 0 || ::pipe2(m_stopPipe, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "loopback server could not listen";
        return;
    }
    m_thread = std::thread([this] { Serve(); });
}

LoopbackServer::~LoopbackServer()
{
    if (m_thread.joinable()) {
        const char stop = 1;
        // The byte is never read out, so the pipe stays readable and whichever poll comes next
        // sees the stop.
        [[maybe_unused]] const ssize_t ignored = ::write(m_stopPipe[1], &stop, 1);
        // The join comes before the closes, since the thread uses these descriptors until it
        // returns.
        m_thread.join();
    }
    for (int fd : {m_listenFd, m_stopPipe[0], m_stopPipe[1]})
        if (fd >= 0)
            ::close(fd);
}

std::vector<std::string> LoopbackServer::Lines() const
{
    std::lock_guard guard(m_lock);
    return m_lines;
}

std::vector<std::string> LoopbackServer::LinesWhen(std::size_t count, std::chrono::milliseconds within) const
{
    std::unique_lock guard(m_lock);
    // The result of the wait is dropped on purpose: after a timeout the caller gets the lines that
    // did arrive and can compare them.
    m_lineArrived.wait_for(guard, within, [&] { return m_lines.size() >= count; });
    return m_lines;
}

bool LoopbackServer::PartsSentWhen(std::size_t count, std::chrono::milliseconds within) const
{
    std::unique_lock guard(m_lock);
    return m_lineArrived.wait_for(guard, within, [&] { return m_partsSent >= count; });
}

void LoopbackServer::Serve()
{
    for (;;) {
        pollfd fds[2] = {{m_listenFd, POLLIN, 0}, {m_stopPipe[0], POLLIN, 0}};
        ::poll(fds, 2, -1);
        if (fds[1].revents)
            return;
        const int conn = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (conn < 0)
            continue;
        ++m_connections;
        std::string pending;
        bool open = true;
        while (open) {
            pollfd cfds[2] = {{conn, POLLIN, 0}, {m_stopPipe[0], POLLIN, 0}};
            ::poll(cfds, 2, -1);
            if (cfds[1].revents) {
                ::close(conn);
                return;
            }
            char buffer[1024];
            const ssize_t n = ::read(conn, buffer, sizeof buffer);
            // Zero means the peer closed, a negative value an error; either way an unfinished line
            // in `pending` is dropped and the server goes back to accepting.
            if (n <= 0)
                break;
            pending.append(buffer, static_cast<std::size_t>(n));
            // A read may hold several lines or part of one: "A\r\nB" yields "A" and keeps "B"
            // until its own CR LF arrives.
            for (std::size_t end; (end = pending.find("\r\n")) != std::string::npos;) {
                const std::string line = pending.substr(0, end);
                pending.erase(0, end + 2);
                {
                    std::lock_guard guard(m_lock);
                    m_lines.push_back(line);
                    m_lineArrived.notify_all();
                }
                if (!m_script)
                    continue;
                for (const auto &[pause, bytes] : m_script(line)) {
                    // The stop pipe is not watched during a reply, so the destructor waits out the
                    // pauses still to come.
                    std::this_thread::sleep_for(pause);
                    // MSG_NOSIGNAL turns a send to a closed peer into an error return; otherwise
                    // SIGPIPE could end the whole test process.
                    if (::send(conn, bytes.data(), bytes.size(), MSG_NOSIGNAL) < 0) {
                        open = false;
                        continue;
                    }
                    std::lock_guard guard(m_lock);
                    ++m_partsSent;
                    m_lineArrived.notify_all();
                }
            }
        }
        ::close(conn);
    }
}

} // namespace testsupport
