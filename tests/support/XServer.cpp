#include "support/XServer.h"

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace testsupport {

//! The first executable of that name on PATH, or "".
std::string FindOnPath(const std::string &name)
{
    const char *path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "");
    for (std::string dir; std::getline(dirs, dir, ':');) {
        const std::string candidate = dir + "/" + name;
        if (!dir.empty() && ::access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return {};
}

//! Starts `args` with the environment `env`; its stdout and stderr go to `output`. -1 on failure.
pid_t SpawnWithOutput(std::vector<std::string> args, std::vector<std::string> env, const std::string &output)
{
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&files, 1, 2);
    std::vector<char *> argv;
    for (std::string &a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<char *> envp;
    for (std::string &e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid = -1;
    const int failed = posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&files);
    return failed == 0 ? pid : -1;
}

//! This process's environment with the names of `replaced` set to their new values.
std::vector<std::string> EnvironmentWith(const std::vector<std::string> &replaced)
{
    std::vector<std::string> env;
    for (char **entry = environ; *entry; ++entry) {
        const std::string text = *entry;
        bool keep = true;
        for (const std::string &r : replaced)
            if (text.compare(0, r.find('=') + 1, r, 0, r.find('=') + 1) == 0)
                keep = false;
        if (keep)
            env.push_back(text);
    }
    env.insert(env.end(), replaced.begin(), replaced.end());
    return env;
}

std::string ReadText(const std::string &file)
{
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

XServer::XServer(const std::string &binary, const std::string &screen, const std::string &log)
{
    int ready[2];
    if (::pipe(ready) != 0)
        return;
    // The write end stays open in the child only: the pipe's number is passed as -displayfd.
    const std::string fd = std::to_string(ready[1]);
    m_pid = SpawnWithOutput({binary, "-displayfd", fd, "-screen", "0", screen, "-nolisten", "tcp"},
                            EnvironmentWith({}), log);
    ::close(ready[1]);
    std::string number;
    char c = 0;
    while (m_pid > 0 && ::read(ready[0], &c, 1) == 1 && c != '\n')
        number += c;
    ::close(ready[0]);
    if (!number.empty())
        m_display = ":" + number;
}

XServer::~XServer()
{
    if (m_pid > 0) {
        ::kill(m_pid, SIGTERM);
        int status = 0;
        ::waitpid(m_pid, &status, 0);
    }
}

::testing::AssertionResult TXServerChild::PassedAll(int tests) const
{
    if (!Ran || !Passed)
        return ::testing::AssertionFailure() << Output;
    if (Output.find("[  PASSED  ] " + std::to_string(tests) + (tests == 1 ? " test." : " tests.")) == std::string::npos)
        return ::testing::AssertionFailure() << "not all " << tests << " cases passed:\n" << Output;
    return ::testing::AssertionSuccess();
}

TXServerChild RunOnXServer(const std::string &binary, const std::string &screen, const std::string &dir,
                           const std::string &filter, const std::vector<std::string> &env)
{
    TXServerChild child;
    const std::string xvfb = FindOnPath("Xvfb");
    child.HasXvfb = !xvfb.empty();
    if (!child.HasXvfb)
        return child;
    const std::string log = dir + "/xvfb.log";
    const XServer server(xvfb, screen, log);
    if (server.Display().empty()) {
        child.Output = "the X server did not start: " + ReadText(log);
        return child;
    }
    std::vector<std::string> childEnv{"QT_QPA_PLATFORM=xcb", "DISPLAY=" + server.Display()};
    childEnv.insert(childEnv.end(), env.begin(), env.end());
    const std::string output = dir + "/child.out";
    const pid_t pid = SpawnWithOutput({binary, "--gtest_filter=" + filter}, EnvironmentWith(childEnv), output);
    if (pid <= 0) {
        child.Output = "the child did not start";
        return child;
    }
    int status = 0;
    child.Ran = ::waitpid(pid, &status, 0) == pid;
    child.Passed = child.Ran && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    child.Output = ReadText(output);
    return child;
}

TXServerChild RunSelfOnXServer(const std::string &screen, const std::string &dir, const std::string &filter,
                               const std::string &marker)
{
    char self[4096] = {};
    if (::readlink("/proc/self/exe", self, sizeof(self) - 1) <= 0) {
        TXServerChild child;
        child.HasXvfb = !FindOnPath("Xvfb").empty();
        child.Output = "this test binary is not found";
        return child;
    }
    return RunOnXServer(self, screen, dir, filter, {marker + "=1"});
}

} // namespace testsupport
