// Running a tool to its end: both output streams read whole and joined with CR LF, the exit
// code, an environment of its own, a program that cannot start, and a child that never ends
// being ended at its time-out and reaped.
#include "platform/process/RunAndCapture.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <sys/wait.h>

namespace {

using namespace std::chrono_literals;

platform::TCaptureResult Capture(std::filesystem::path program,
                                 std::vector<std::string> args,
                                 std::vector<std::string> environment = {},
                                 std::chrono::milliseconds timeout = 10s)
{
    platform::TCaptureRequest request;
    request.Program = std::move(program);
    request.Args = std::move(args);
    request.Environment = std::move(environment);
    request.Timeout = timeout;
    return platform::RunAndCapture(request);
}

TEST(RunAndCapture, WholeOutputOfBothStreamsAndTheExitCode)
{
    struct Case
    {
        const char *script;
        int exitCode;
        std::string output;
    };
    for (const Case &c : {
             Case{"printf 'a\\nb\\r\\n'; printf 'c\\n' >&2; exit 3", 3, "a\r\nb\r\nc"},
             Case{"printf 'no end'", 0, "no end"},
             Case{"exit 0", 0, ""},
         }) {
        SCOPED_TRACE(c.script);
        const platform::TCaptureResult result = Capture("/bin/sh", {"-c", c.script});
        EXPECT_TRUE(result.Started);
        EXPECT_FALSE(result.TimedOut);
        EXPECT_EQ(result.ExitCode, c.exitCode);
        EXPECT_EQ(result.Succeeded(), c.exitCode == 0);
        EXPECT_EQ(result.Output, c.output);
    }

    // more than a pipe holds, early lines included
    const platform::TCaptureResult big = Capture(
        "/bin/sh", {"-c", "echo first; head -c 300000 /dev/zero | tr '\\0' x; echo; echo last"});
    EXPECT_EQ(big.Output.substr(0, 7), "first\r\n");
    EXPECT_EQ(big.Output.size(), 7u + 300000u + 2u + 4u);
    EXPECT_EQ(big.Output.substr(big.Output.size() - 4), "last");
}

TEST(RunAndCapture, TheChildSeesOnlyItsOwnEnvironment)
{
    EXPECT_EQ(Capture("/usr/bin/env", {}, {"ISC_USER=sysdba", "A=1"}).Output,
              "ISC_USER=sysdba\r\nA=1");

    ::setenv("TILL_RUN_TEST_SECRET", "s", 1);
    const std::vector<std::string> environment =
        platform::EnvironmentWith({"TILL_RUN_TEST_SECRET", "HOME"}, {"TILL_ADDED=2"});
    ::unsetenv("TILL_RUN_TEST_SECRET");
    const std::string output = Capture("/usr/bin/env", {}, environment).Output;
    EXPECT_EQ(output.find("TILL_RUN_TEST_SECRET"), std::string::npos);
    EXPECT_EQ(output.find("\r\nHOME="), std::string::npos);
    EXPECT_NE(output.find("TILL_ADDED=2"), std::string::npos);
    EXPECT_NE(output.find("PATH="), std::string::npos);
}

TEST(RunAndCapture, AProgramThatCannotStartAnswersNothing)
{
    for (const char *program : {"/nonexistent/gfix", "till-no-such-tool"}) {
        SCOPED_TRACE(program);
        const platform::TCaptureResult result = Capture(program, {"-v"});
        EXPECT_FALSE(result.Started);
        EXPECT_FALSE(result.Succeeded());
        EXPECT_EQ(result.ExitCode, -1);
        EXPECT_EQ(result.Output, "");
    }
    // a bare name is looked up in the PATH
    EXPECT_TRUE(Capture("sh", {"-c", "exit 0"}).Succeeded());
}

TEST(RunAndCapture, AHungChildIsEndedAtItsTimeOutAndReaped)
{
    // reads nothing and never ends; what it printed before stays
    const platform::TCaptureResult result =
        Capture("/bin/sh", {"-c", "echo started; exec tail -f /dev/null"}, {}, 200ms);
    EXPECT_TRUE(result.Started);
    EXPECT_TRUE(result.TimedOut);
    EXPECT_FALSE(result.Succeeded());
    EXPECT_EQ(result.ExitCode, -1);
    EXPECT_EQ(result.Output, "started");
    int status = 0;
    EXPECT_EQ(::waitpid(-1, &status, WNOHANG), -1) << "a child was left";
    EXPECT_EQ(errno, ECHILD);
}

} // namespace
