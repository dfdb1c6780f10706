#include "platform/process/RunAndCapture.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace platform {

namespace {

using Clock = std::chrono::steady_clock;

class TFd
{
public:
    TFd() = default;
    explicit TFd(int fd)
        : m_fd(fd)
    {}
    ~TFd() { Close(); }
    TFd(const TFd &) = delete;
    TFd &operator=(const TFd &) = delete;
    int Get() const { return m_fd; }
    void Reset(int fd)
    {
        Close();
        m_fd = fd;
    }
    void Close()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

private:
    int m_fd = -1;
};

//! Lines split at LF (a CR before it dropped), joined again with CR LF.
std::string WithCrLf(const std::string &raw)
{
    std::string text;
    text.reserve(raw.size() + raw.size() / 16);
    std::size_t start = 0;
    bool first = true;
    while (start < raw.size()) {
        std::size_t end = raw.find('\n', start);
        const bool last = end == std::string::npos;
        if (last)
            end = raw.size();
        std::size_t stop = end;
        if (stop > start && raw[stop - 1] == '\r')
            --stop;
        if (!first)
            text += "\r\n";
        text.append(raw, start, stop - start);
        first = false;
        start = last ? raw.size() : end + 1;
    }
    return text;
}

std::vector<char *> Pointers(std::vector<std::string> &texts)
{
    std::vector<char *> pointers;
    pointers.reserve(texts.size() + 1);
    for (std::string &text : texts)
        pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

int Remaining(Clock::time_point deadline)
{
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left <= 0 ? 0 : static_cast<int>(std::min<long long>(left, 60'000));
}

//! A descriptor that becomes readable when the child ends; -1 where the kernel has none.
int ProcessFd(pid_t pid)
{
#ifdef SYS_pidfd_open
    return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
#else
    (void)pid;
    return -1;
#endif
}

} // namespace

std::vector<std::string> EnvironmentWith(const std::vector<std::string> &without,
                                         const std::vector<std::string> &extra)
{
    std::vector<std::string> environment;
    for (char **entry = environ; entry && *entry; ++entry) {
        const std::string text = *entry;
        const std::string name = text.substr(0, text.find('='));
        bool dropped = false;
        for (const std::string &drop : without)
            dropped = dropped || name == drop;
        if (!dropped)
            environment.push_back(text);
    }
    environment.insert(environment.end(), extra.begin(), extra.end());
    return environment;
}

TCaptureResult RunAndCapture(const TCaptureRequest &request)
{
    TCaptureResult result;
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0)
        return result;
    TFd readEnd(ends[0]);
    TFd writeEnd(ends[1]);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, writeEnd.Get(), STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, writeEnd.Get(), STDERR_FILENO);
    // Nothing else of the till's reaches the tool: a copy of the database file's descriptor
    // (the engine clears its close-on-exec) would hold the engine's lock while the tool runs.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    if (!request.WorkingDir.empty())
        posix_spawn_file_actions_addchdir_np(&actions, request.WorkingDir.c_str());
    // The child starts with the default signal dispositions and mask, whatever the till's are.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigset_t all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    std::vector<std::string> args;
    args.push_back(request.Program.string());
    args.insert(args.end(), request.Args.begin(), request.Args.end());
    std::vector<std::string> environment = request.Environment;
    std::vector<char *> argv = Pointers(args);
    std::vector<char *> envp = Pointers(environment);

    pid_t pid = 0;
    const int rc =
        request.Program.is_absolute()
            ? ::posix_spawn(
                &pid, request.Program.c_str(), &actions, &attributes, argv.data(), envp.data())
            : ::posix_spawnp(
                &pid, request.Program.c_str(), &actions, &attributes, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    writeEnd.Close();
    if (rc != 0)
        return result;
    result.Started = true;

    const Clock::time_point deadline = Clock::now() + request.Timeout;
    TFd exited(ProcessFd(pid));
    std::string raw;
    bool pipeOpen = true;
    bool ended = false;
    bool reaped = false; // ended and its status read
    int status = 0;
    char buffer[4096];
    while (true) {
        if (!ended) {
            const pid_t done = ::waitpid(pid, &status, WNOHANG);
            reaped = done == pid;
            // No such child any more (reaped elsewhere): ended, with no status to trust.
            ended = reaped || (done < 0 && errno != EINTR);
        }
        if (ended && !pipeOpen)
            break;
        const int wait = Remaining(deadline);
        if (wait == 0) {
            result.TimedOut = true;
            break;
        }
        pollfd watched[2];
        nfds_t count = 0;
        if (pipeOpen)
            watched[count++] = pollfd{readEnd.Get(), POLLIN, 0};
        if (!ended && exited.Get() >= 0)
            watched[count++] = pollfd{exited.Get(), POLLIN, 0};
        // Without a process descriptor an ended child whose pipe is closed is seen by the
        // next waitpid; the poll then needs a short bound.
        const int bound = (!ended && exited.Get() < 0 && !pipeOpen) ? std::min(wait, 20) : wait;
        const int ready = ::poll(watched, count, bound);
        if (ready < 0 && errno != EINTR)
            break;
        if (pipeOpen && ready > 0 && (watched[0].revents & (POLLIN | POLLHUP | POLLERR))) {
            const ssize_t got = ::read(readEnd.Get(), buffer, sizeof buffer);
            if (got > 0)
                raw.append(buffer, static_cast<std::size_t>(got));
            else if (got == 0 || (errno != EINTR && errno != EAGAIN))
                pipeOpen = false;
        }
        // An ended child may leave the pipe open through a grandchild; what it printed is
        // read while the pipe has data, then the wait is over.
        if (ended && pipeOpen) {
            pollfd rest{readEnd.Get(), POLLIN, 0};
            if (::poll(&rest, 1, 0) == 0)
                pipeOpen = false;
        }
    }
    if (!ended) {
        // Its own process id, still ours to end: it has not been reaped yet.
        ::kill(pid, SIGKILL);
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
    if (result.TimedOut || !ended) {
        result.ExitCode = -1;
    } else if (reaped && WIFEXITED(status)) {
        result.ExitCode = WEXITSTATUS(status);
    }
    result.Output = WithCrLf(raw);
    return result;
}

} // namespace platform
