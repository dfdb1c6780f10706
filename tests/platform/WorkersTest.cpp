/*
 * Exercises the workers around the main program: jobs on their own threads, background threads
 * that pause for the screen, programs started from the program folder, and raw print jobs. Flags,
 * promises and bounded waits steer the threads, and captured log text shows failures that callers
 * get only as a return value or not at all. Shared variables are read after the thread that writes
 * them has been joined.
 */
#include "core/AtomicFile.h"
#include "platform/BackgroundThread.h"
#include "platform/JobRunner.h"
#include "platform/ProcessLauncher.h"
#include "platform/printing/CupsSpooler.h"
#include "platform/printing/RecordingSpooler.h"
#include "support/DeviceFakes.h"
#include "support/LoopbackServer.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

namespace platform {
namespace {

using namespace std::chrono_literals;

TEST(JobRunnerTest, JobsStartAtOnceAndAreJoinedAtShutdown)
{
    testsupport::LogCapture log;
    ThreadJobRunner runner;
    std::atomic<bool> release{false};
    std::atomic<int> done{0};
    const auto started = std::chrono::steady_clock::now();
    // This job spins until release is set further down, so a runner that ran it on the caller's
    // thread would never come back from Start.
    runner.Start("TCOMPrintThread", [&] {
        while (!release)
            std::this_thread::sleep_for(1ms);
        ++done;
    });
    // An exception leaving a thread's function would end the whole process, so the runner has to
    // catch it and turn it into the log line checked below.
    runner.Start("TOpenDrawerTask", [&] { throw std::runtime_error("drawer gone"); });
    EXPECT_LT(std::chrono::steady_clock::now() - started, 500ms) << "the caller waited";
    release = true;
    EXPECT_EQ(runner.Shutdown(3s), 0u);
    EXPECT_EQ(done, 1);
    EXPECT_TRUE(log.Contains("后台任务出错[TOpenDrawerTask]: drawer gone"));
    // A job handed over after shutdown is dropped, so done stays at 1.
    runner.Start("late", [&] { ++done; });
    EXPECT_EQ(done, 1);
}

TEST(JobRunnerTest, AJobStillRunningAfterTheBoundIsReported)
{
    testsupport::LogCapture log;
    // The job outlives both Shutdown and the runner, so it holds the flag through a shared pointer
    // captured by value. A reference to a local could dangle.
    auto stop = std::make_shared<std::atomic<bool>>(false);
    {
        ThreadJobRunner runner;
        runner.Start("TLineDisplayTask", [stop] {
            while (!*stop)
                std::this_thread::sleep_for(1ms);
        });
        const auto before = std::chrono::steady_clock::now();
        // The job can't finish yet, so Shutdown gives up after 100 ms and answers the number of
        // jobs still running.
        EXPECT_EQ(runner.Shutdown(100ms), 1u);
        EXPECT_LT(std::chrono::steady_clock::now() - before, 1s);
    }
    // Counted after the runner is destroyed, which shows that the destructor does not report the
    // same job again.
    EXPECT_EQ(log.Count("后台任务未结束: TLineDisplayTask"), 1u);
    *stop = true;
}

TEST(JobRunnerTest, AJobKeepsItsOwnCopyOfWhatItSends)
{
    ThreadJobRunner runner;
    auto settings = std::make_shared<std::string>("COM1");
    std::string seen;
    std::atomic<bool> go{false};
    // The port text is copied when the lambda is built. The references to seen and go are usable
    // because Shutdown waits for the job before this scope ends.
    runner.Start("copy", [port = *settings, &seen, &go] {
        while (!go)
            std::this_thread::sleep_for(1ms);
        seen = port;
    });
    // The job is still held back by go, so it reads its port only after this change; "COM1" proves
    // it used its own copy.
    settings = std::make_shared<std::string>("COM2");
    go = true;
    runner.Shutdown();
    EXPECT_EQ(seen, "COM1");
}

// A background worker's safe point while the screen thread is in a step the cashier waits to
// see: the worker waits until the step ends, at most the bound once per step (a step that waits
// for the worker itself ends no sooner for it), and passes at once with no step under way and
// on a thread not run in the background.
TEST(ScreenStepTest, ABackgroundWorkerGivesWayUntilTheStepEndsAtMostTheBoundOncePerStep)
{
    // Each call uses a new thread, so no earlier wait counts against it. The join makes the plain
    // variables written by the worker readable here.
    const auto onWorker = [](bool background, auto &&work) {
        std::thread worker([&] {
            if (background)
                RunThisThreadInTheBackground();
            work();
        });
        worker.join();
    };
    // Starts at -1 so that a result of 0 must have been written by the call.
    std::chrono::milliseconds waited{-1};
    onWorker(true, [&] { GiveWayToTheScreen(&waited); });
    EXPECT_EQ(waited, 0ms) << "no step under way";
    {
        const TScreenStep step;
        onWorker(false, [&] { GiveWayToTheScreen(&waited); });
        EXPECT_EQ(waited, 0ms) << "a thread not in the background";
        std::chrono::milliseconds again{-1};
        // The step can't end while this thread sits in the join, so the first call waits out the
        // full bound. The second finds its wait for this step already spent and passes at once.
        onWorker(true, [&] {
            GiveWayToTheScreen(&waited);
            GiveWayToTheScreen(&again);
        });
        EXPECT_GE(waited, kLongestGiveWay) << "the worker did not wait for the step";
        EXPECT_EQ(again, 0ms) << "the worker waited for one step twice";
        // a step within the step is the same step
        const TScreenStep inner;
        // These calls come from a new thread, which owes one wait of its own even though the step
        // is the same.
        onWorker(true, [&] {
            GiveWayToTheScreen(&waited);
            GiveWayToTheScreen(&again);
        });
        EXPECT_GE(waited, kLongestGiveWay);
        EXPECT_EQ(again, 0ms);
    }
    // the step's end lets a waiting worker go on at once
    std::promise<void> waiting;
    auto waits = waiting.get_future();
    std::chrono::milliseconds ended{-1};
    // Held by pointer so that the step can be ended at a chosen moment, not at the end of the
    // scope.
    auto step = std::make_unique<TScreenStep>();
    std::thread worker([&] {
        RunThisThreadInTheBackground();
        waiting.set_value();
        GiveWayToTheScreen(&ended);
    });
    // Ending the step only after this signal puts the worker at or just before its wait. If the
    // step ends first, the worker finds none under way; either way it stays below the bound.
    waits.wait();
    step.reset();
    worker.join();
    EXPECT_LT(ended, kLongestGiveWay) << "the worker waited past the step's end";
}

TEST(ProcessLauncherTest, StartsOnlyProgramsInsideTheProgramFolderWithoutAShell)
{
    testsupport::TempDir dir;
    testsupport::LogCapture log;
    const auto program = dir / "openCash.sh";
    // The script needs the execute permission because it is started directly. It records its first
    // argument and its working folder, the two things the launcher must pass on.
    core::WriteFileAtomically(
        program, "#!/bin/sh\necho \"$1|$(pwd)\" > out.txt\n", std::filesystem::perms::owner_all);
    std::filesystem::create_directory(dir / "work");
    PosixProcessLauncher launcher(dir.Path());
    // With a shell in between, the text after the semicolon would run as a command; here it must
    // arrive as one plain argument.
    ASSERT_TRUE(launcher.Start({program, {"a; rm -rf /"}, dir / "work"}));
    const auto out = dir / "work" / "out.txt";
    // Start does not wait for the program to end, so the output is polled for up to 200 times 10
    // ms, about 2 seconds.
    for (int i = 0; i < 200 && !std::filesystem::exists(out); ++i)
        std::this_thread::sleep_for(10ms);
    // The script's redirection creates out.txt before echo fills it, so its existence alone does
    // not mean the text is there.
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(core::ReadWholeFile(out).value_or(""),
              "a; rm -rf /|" + (dir / "work").string() + "\n");

    EXPECT_FALSE(launcher.Start({dir / "missing.exe", {}, {}}));
    EXPECT_TRUE(log.Contains("程序不存在: " + (dir / "missing.exe").string()));
    EXPECT_FALSE(launcher.Start({"/bin/sh", {"-c", "true"}, {}}));
    // The path begins with the folder's own text but leaves it through "..", so comparing prefixes
    // is not enough.
    EXPECT_FALSE(launcher.Start({dir / ".." / "sh", {}, {}}));
    // A relative name is refused even though a script of that name lies in the folder.
    EXPECT_FALSE(launcher.Start({"openCash.sh", {}, {}}));
}

TEST(SpoolerTest, RecordingSpoolerKeepsRawJobs)
{
    testsupport::LogCapture log;
    RecordingSpooler spooler({"Receipt80", "Label"});
    EXPECT_EQ(spooler.DefaultDestination(), "Receipt80");
    // The length is given because the third byte is zero; without it the string would end after
    // two bytes.
    EXPECT_TRUE(spooler.PrintRaw("Label", "test page", std::string("\x1bp\x00\x19\xfa", 5)));
    EXPECT_FALSE(spooler.PrintRaw("Missing", "test page", "x"));
    ASSERT_EQ(spooler.Jobs().size(), 1u);
    EXPECT_EQ(spooler.Jobs()[0].bytes, std::string("\x1bp\x00\x19\xfa", 5));
    EXPECT_TRUE(log.Contains("打印任务失败[Missing]"));
}

TEST(SpoolerTest, MissingPrintServerIsLoggedNotThrown)
{
    testsupport::LogCapture log;
    CupsSpooler spooler("127.0.0.1:" + std::to_string(testsupport::UnusedLoopbackPort()));
    // Starts as true so that the false checked below has to come from the call.
    bool printed = true;
    EXPECT_NO_THROW(printed = spooler.PrintRaw("Receipt80", "test page", "\x1b@"));
    EXPECT_FALSE(printed);
    EXPECT_TRUE(log.Contains("[ERROR] 打印任务失败[Receipt80]"));
    EXPECT_TRUE(spooler.Destinations().empty());
    EXPECT_FALSE(spooler.DefaultDestination());
}

} // namespace
} // namespace platform
