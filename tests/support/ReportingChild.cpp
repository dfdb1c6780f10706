/*
 * Starts a program by fork and execve, gathers what it writes on descriptor 3 until the pipe ends,
 * then reaps it for its status. EnvironmentWithout copies a filtered entry list that can serve as
 * the run's environment.
 */
#include "support/ReportingChild.h"

#include <fcntl.h>
#include <stdexcept>
#include <string_view>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace testsupport {

ReportingChildRun RunReportingChild(std::vector<std::string> argv,
                                    std::vector<std::string> environment,
                                    const std::function<void(pid_t)> &started,
                                    const std::string &output)
{
    int fds[2];
    if (::pipe(fds) != 0)
        throw std::runtime_error("pipe");
    // what execve takes, made before the fork: the child only duplicates and executes
    auto pointers = [](std::vector<std::string> &texts) {
        // The pointers lead into the caller's strings, which must stay unchanged until execve; the
        // closing null ends the list.
        std::vector<char *> list;
        for (std::string &text : texts)
            list.push_back(text.data());
        list.push_back(nullptr);
        return list;
    };
    std::vector<char *> args = pointers(argv);
    std::vector<char *> envp = pointers(environment);
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        throw std::runtime_error("fork");
    }
    // A failed execve falls through to _exit(127), which the parent finds in Status; _exit skips
    // the exit handlers copied from the test.
    if (pid == 0) {
        if (!output.empty()) {
            const int printed = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            ::dup2(printed, 1);
            ::dup2(printed, 2);
        }
        ::dup2(fds[1], 3);
        // Nothing else of the test's reaches the child: a copy of an open database's descriptor
        // would hold the engine's lock on it while the child runs.
        ::close_range(4, ~0u, 0);
        ::execve(args[0], args.data(), envp.data());
        ::_exit(127);
    }
    ::close(fds[1]);
    if (started)
        started(pid);
    ReportingChildRun run;
    char buffer[4096];
    // Read before waitpid, since a child that fills the pipe would block and never end. The stream
    // ends only when no write end is open, hence the parent's close above.
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;)
        run.Report.append(buffer, static_cast<std::size_t>(n));
    ::close(fds[0]);
    ::waitpid(pid, &run.Status, 0);
    return run;
}

std::vector<std::string> EnvironmentWithout(const std::vector<std::string> &prefixes)
{
    std::vector<std::string> kept;
    for (char **e = environ; *e; ++e) {
        const std::string_view entry(*e);
        // Only a match at position 0 counts: prefix "AB" drops "ABC=1" and keeps "XAB=1".
        bool dropped = false;
        for (const std::string &prefix : prefixes)
            dropped |= entry.rfind(prefix, 0) == 0;
        if (!dropped)
            kept.emplace_back(entry);
    }
    return kept;
}

} // namespace testsupport
