// Xvfb on a free display for the tests that need a real X server, and the way to start a child
// with its output in a file and an environment of its own.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <sys/types.h>
#include <vector>

namespace testsupport {

//! The first executable of that name on PATH, or "".
std::string FindOnPath(const std::string &name);

//! Starts `args` with the environment `env`; its stdout and stderr go to `output`. -1 on failure.
pid_t SpawnWithOutput(std::vector<std::string> args, std::vector<std::string> env, const std::string &output);

//! This process's environment with the names of `replaced` ("NAME=value") set to their new values.
std::vector<std::string> EnvironmentWith(const std::vector<std::string> &replaced);

std::string ReadText(const std::string &file);

//! How a child of this test binary on an X server of its own went.
struct TXServerChild
{
    //! Xvfb is installed (else nothing ran: the cases are skipped).
    bool HasXvfb = false;
    //! The server ran and the child was started and waited for.
    bool Ran = false;
    //! It ended with 0.
    bool Passed = false;
    //! What it printed (or why it did not run).
    std::string Output;
    //! Whether it ran and passed its `tests` cases, with its output when not.
    ::testing::AssertionResult PassedAll(int tests) const;
};

//! The test binary `binary`, its cases `filter` (a gtest filter), on an Xvfb of its own with
//! `screen` ("WxHxDepth") through Qt's xcb platform, `env` ("NAME=value") in its environment
//! too; the server's log and the child's output in `dir`.
TXServerChild RunOnXServer(const std::string &binary, const std::string &screen, const std::string &dir,
                           const std::string &filter, const std::vector<std::string> &env = {});

//! This test binary again on an X server of its own (RunOnXServer), `marker`=1 in its
//! environment (the cases' sign that they are the child's).
TXServerChild RunSelfOnXServer(const std::string &screen, const std::string &dir, const std::string &filter,
                               const std::string &marker);

//! The skip's text where Xvfb is missing.
inline constexpr const char *kNoXvfb = "Xvfb is not installed (scripts/setup.sh installs the package xvfb)";

//! Xvfb on a free display, ready once its number is read (it writes the number to -displayfd
//! when it accepts clients); stopped with the object.
class XServer
{
public:
    XServer(const std::string &binary, const std::string &screen, const std::string &log);
    ~XServer();
    XServer(const XServer &) = delete;
    XServer &operator=(const XServer &) = delete;

    //! ":N", or "" when the server did not start.
    const std::string &Display() const { return m_display; }

private:
    pid_t m_pid = -1;
    std::string m_display;
};

} // namespace testsupport
