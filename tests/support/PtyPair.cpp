/*
 * Runs socat as a child process for the lifetime of the object and talks through the far terminal,
 * kept open as a non-blocking descriptor. Construction waits until both links exist before it
 * opens that end; the reads and writes depend on the descriptor and are meant for a pair whose
 * Ok() holds. Because the descriptor does not block, waiting is done with poll, which lets reads
 * keep to a deadline. Destruction closes the far end first, then ends the child and reaps it.
 */
#include "support/PtyPair.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char **environ;

namespace testsupport {

PtyPair::PtyPair()
{
    // These strings must outlive the spawn call, because argv points into their buffers.
    std::string a = "pty,raw,echo=0,link=" + Near().string();
    std::string b = "pty,raw,echo=0,link=" + Far().string();
    std::string socat = "socat";
    char *argv[] = {socat.data(), a.data(), b.data(), nullptr};
    pid_t pid = 0;
    if (::posix_spawnp(&pid, "socat", nullptr, nullptr, argv, environ) != 0) {
        ADD_FAILURE() << "socat could not be started";
        return;
    }
    // Stored before the wait below, so the destructor also stops a socat whose links never
    // appeared.
    m_pid = pid;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // exists follows symbolic links, so this holds once both links lead to a real terminal device.
    while (!(std::filesystem::exists(Near()) && std::filesystem::exists(Far()))) {
        if (std::chrono::steady_clock::now() > deadline) {
            ADD_FAILURE() << "socat made no pseudo-terminals";
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // O_NOCTTY keeps the terminal from becoming the test's controlling terminal, and O_CLOEXEC
    // keeps the descriptor out of programs the test starts.
    m_farFd = ::open(Far().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (m_farFd < 0)
        ADD_FAILURE() << "far end could not be opened";
}

PtyPair::~PtyPair()
{
    if (m_farFd >= 0)
        ::close(m_farFd);
    if (m_pid > 0) {
        // socat ends on SIGTERM; one that has not ended within two seconds is killed, so that
        // a stuck helper process never holds a test up.
        ::kill(m_pid, SIGTERM);
        int status = 0;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        // With WNOHANG, 0 means the child is still running; its process id or an error ends the
        // loop.
        while (::waitpid(m_pid, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                ::kill(m_pid, SIGKILL);
                ::waitpid(m_pid, &status, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
}

void PtyPair::FarWrite(std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t n = ::write(m_farFd, bytes.data(), bytes.size());
        // A write may take part of the bytes: if 60 of 100 go out, the other 40 are tried on the
        // next round.
        if (n > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(n));
        } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
            ADD_FAILURE() << "far write failed";
            return;
        } else {
            // The terminal's buffer is full or a signal interrupted the write, so wait up to 100
            // ms for room and try again.
            pollfd pfd{m_farFd, POLLOUT, 0};
            ::poll(&pfd, 1, 100);
        }
    }
}

std::string PtyPair::FarRead(std::size_t count, std::chrono::milliseconds timeout)
{
    std::string out;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    char buffer[4096];
    while (out.size() < count) {
        // The remaining time is worked out anew each round, so bytes that trickle in do not extend
        // the timeout.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            break;
        pollfd pfd{m_farFd, POLLIN, 0};
        if (::poll(&pfd, 1, static_cast<int>(left.count())) <= 0)
            break;
        // Asks for no more than is still missing, so later bytes stay in the terminal for the next
        // read: with 7 of 10 bytes held, at most 3 are read.
        const ssize_t n = ::read(m_farFd, buffer, std::min(sizeof buffer, count - out.size()));
        if (n > 0)
            out.append(buffer, static_cast<std::size_t>(n));
    }
    return out;
}

std::string PtyPair::FarReadFor(std::chrono::milliseconds window)
{
    // Asks for a count too large to be reached, so the window ends the read.
    return FarRead(static_cast<std::size_t>(-1) / 2, window);
}

std::optional<termios> PtyPair::NearSettings() const
{
    // Line settings belong to the terminal and not to a descriptor, so this separate, short open
    // sees what the code under test has set.
    const int fd = ::open(Near().c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    termios tio{};
    const bool ok = ::tcgetattr(fd, &tio) == 0;
    ::close(fd);
    if (!ok)
        return std::nullopt;
    return tio;
}

speed_t PtyPair::NearSpeed() const
{
    const auto tio = NearSettings();
    return tio ? cfgetospeed(&*tio) : B0;
}

} // namespace testsupport
