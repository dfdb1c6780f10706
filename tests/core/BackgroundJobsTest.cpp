/*
 * Runs the job pool on real threads and checks how jobs are queued, refused, failed, stopped and
 * put to sleep. The fixture sends the log to a temporary folder and the tests read it back as
 * text, because the reason a job did not run or failed is visible only there. Tests first wait on
 * an atomic until the workers are known to be busy, which makes the queue's depth predictable.
 * They then call WaitIdle or Stop before reading what the jobs changed.
 */
#include "core/BackgroundJobs.h"

#include "core/Logging.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <future>
#include <sstream>

namespace {

using namespace std::chrono_literals;

class BackgroundJobsTest : public ::testing::Test
{
protected:
    BackgroundJobsTest() { core::InitLogging(dir.Path(), core::LogLevel::Info); }
    ~BackgroundJobsTest() override { core::ShutdownLogging(); }

    std::string LogText() const
    {
        std::ifstream in(core::LogFilePath());
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    static std::size_t Count(const std::string &text, const std::string &what)
    {
        // The search resumes one byte after each match, so overlapping matches would count too.
        std::size_t n = 0;
        for (auto pos = text.find(what); pos != std::string::npos; pos = text.find(what, pos + 1))
            ++n;
        return n;
    }

    // As a member it exists before the constructor's body opens the log in it, and goes only after
    // the destructor's body has shut logging down.
    testsupport::TempDir dir;
};

//! Blocks the pool's workers until released.
struct Gate
{
    std::promise<void> open;
    // Initialised from the promise above, so the two must stay in this order.
    std::shared_future<void> opened{open.get_future().share()};
    core::BackgroundJob Job(std::atomic<int> *started = nullptr)
    {
        // Each job holds its own copy of the shared future, so one set_value releases them all.
        // The count rises before the wait, which tells the test that a worker is held.
        return [f = opened, started](core::JobContext &) {
            if (started)
                ++*started;
            f.wait();
        };
    }
};

TEST_F(BackgroundJobsTest, RunsEveryJobOnItsWorkersAndAFullQueueRefusesWithOneWarning)
{
    core::BackgroundJobsOptions options;
    options.Workers = 2;
    options.Capacity = 3;
    core::BackgroundJobs pool(options);

    Gate gate;
    std::atomic<int> started{0};
    ASSERT_TRUE(pool.Submit("blocker-1", gate.Job(&started)));
    ASSERT_TRUE(pool.Submit("blocker-2", gate.Job(&started)));
    // Both blockers must have left the queue first; one still waiting there would take one of the
    // three places and a job below would be refused.
    while (started < 2)
        std::this_thread::yield();

    std::atomic<int> ran{0};
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(pool.Submit("queued", [&](core::JobContext &) { ++ran; }));
    // Two jobs run and three wait, so this sixth one finds the queue full.
    EXPECT_FALSE(pool.Submit("订单上传[X1]", [&](core::JobContext &) { ++ran; }));
    EXPECT_EQ(pool.Queued(), 3u);

    // The gate must open before WaitIdle, which could not return while the blockers wait.
    gate.open.set_value();
    pool.WaitIdle();
    EXPECT_EQ(ran, 3);
    const std::string log = LogText();
    EXPECT_EQ(Count(log, "[ WARN]"), 1u) << log;
    EXPECT_NE(log.find("后台任务[订单上传[X1]]未执行：任务队列已满(3)"), std::string::npos) << log;

    // A job that raises is logged and the worker goes on with the next one.
    EXPECT_TRUE(pool.Submit("raising", [](core::JobContext &) { throw std::runtime_error("boom"); }));
    EXPECT_TRUE(pool.Submit("after", [&](core::JobContext &) { ++ran; }));
    pool.WaitIdle();
    EXPECT_EQ(ran, 4);
    EXPECT_NE(LogText().find("后台任务[raising]失败：boom"), std::string::npos);
}

TEST_F(BackgroundJobsTest, StopLetsTheRunningJobFinishDropsTheQueuedOnesAndWakesSleepers)
{
    core::BackgroundJobsOptions options;
    // With a single worker the second job stays queued for as long as the first one sleeps.
    options.Workers = 1;
    options.ExitGrace = 5s;
    auto pool = std::make_unique<core::BackgroundJobs>(options);

    // The running job sleeps for an hour between attempts: the stop wakes it at once.
    std::atomic<bool> sleeping{false};
    // -1 means the sleep never returned, 1 that it ran its full time, 0 that the stop cut it
    // short.
    std::atomic<int> sleepAnswer{-1};
    std::atomic<bool> slowRan{false};
    ASSERT_TRUE(pool->Submit("retrying", [&](core::JobContext &context) {
        sleeping = true;
        sleepAnswer = context.Sleep(1h) ? 1 : 0;
    }));
    ASSERT_TRUE(pool->Submit("慢任务", [&](core::JobContext &context) {
        slowRan = true;
        context.Sleep(1h);
    }));
    // Without this wait, Stop could find the first job still queued and drop it, leaving the
    // answer at -1.
    while (!sleeping)
        std::this_thread::yield();

    const auto start = std::chrono::steady_clock::now();
    pool->Stop();
    // The bound lies below the 5 s grace, so waiting the grace out would fail too.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);
    EXPECT_EQ(sleepAnswer, 0);
    EXPECT_FALSE(slowRan);
    EXPECT_FALSE(pool->Submit("late", [](core::JobContext &) {}));
    pool.reset();

    const std::string log = LogText();
    EXPECT_EQ(Count(log, "程序退出，后台任务[慢任务]未执行"), 1u) << log;
    EXPECT_EQ(Count(log, "后台任务[late]未执行：程序正在退出"), 1u) << log;
}

TEST_F(BackgroundJobsTest, AnInjectedSleeperReplacesTheWaitsOfEveryJob)
{
    // Returns true at once, as if the full delay had passed. The vector has no lock: one worker
    // writes it, and the test reads it after WaitIdle.
    struct Recorder : core::IJobSleeper
    {
        bool Sleep(std::chrono::milliseconds delay) override
        {
            waits.push_back(delay);
            return true;
        }
        std::vector<std::chrono::milliseconds> waits;
    };
    auto recorder = std::make_shared<Recorder>();
    core::BackgroundJobsOptions options;
    options.Workers = 1;
    options.Sleeper = recorder;
    core::BackgroundJobs pool(options);
    ASSERT_TRUE(pool.Submit("twice", [](core::JobContext &context) {
        context.Sleep(2000ms);
        context.Sleep(2000ms);
    }));
    pool.WaitIdle();
    EXPECT_EQ(recorder->waits, (std::vector<std::chrono::milliseconds>{2000ms, 2000ms}));
}

} // namespace
