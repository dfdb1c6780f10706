/*
 * Checks one-shot timers, periodic timers and cancelling on two schedulers. The Qt one needs a
 * running event loop and real waiting, so its test counts ticks loosely; the manual one runs
 * callbacks inside Advance, so its test can demand an exact order.
 */
#include "support/DeviceFakes.h"
#include "ui/QtScheduler.h"
#include "ui/UiTestApp.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QObject>
#include <QTest>

#include <memory>
#include <vector>

namespace {

using namespace std::chrono_literals;

// The same expectations for the UI-thread timers and the manual stand-in the device tests use.
TEST(QtSchedulerTest, OneShotAndPeriodicTimersRunOnTheUiThreadUntilCancelled)
{
    uitest::EnsureApp();
    auto owner = std::make_unique<QObject>();
    ui::QtScheduler scheduler(owner.get());
    int once = 0;
    int ticks = 0;
    scheduler.After(10ms, [&] { ++once; });
    const auto periodic = scheduler.Every(10ms, [&] { ++ticks; });
    // Adding 100 makes a wrongly fired timer visible: once would then be 101 instead of 1.
    const auto cancelled = scheduler.After(10ms, [&] { once += 100; });
    scheduler.Cancel(cancelled);
    QElapsedTimer clock;
    clock.start();
    // The 3000 ms limit keeps a dead timer from hanging the test.
    while (ticks < 3 && clock.elapsed() < 3000)
        QTest::qWait(5);
    EXPECT_EQ(once, 1);
    EXPECT_GE(ticks, 3);
    scheduler.Cancel(periodic);
    const int after = ticks;
    QTest::qWait(50);
    EXPECT_EQ(ticks, after);
    // A second cancel of the same id must do no harm.
    scheduler.Cancel(periodic);
}

TEST(ManualSchedulerTest, TimeMovesOnlyByAdvance)
{
    testsupport::ManualScheduler scheduler;
    std::vector<std::string> calls;
    scheduler.After(700ms, [&] { calls.push_back("clear"); });
    const auto poll = scheduler.Every(200ms, [&] { calls.push_back("poll"); });
    scheduler.Advance(199ms);
    EXPECT_TRUE(calls.empty());
    scheduler.Advance(601ms);
    // Time now stands at 199 + 601 = 800 ms: polls at 200, 400 and 600, clear at 700, and the poll
    // due exactly at 800 still runs.
    EXPECT_EQ(calls, (std::vector<std::string>{"poll", "poll", "poll", "clear", "poll"}));
    scheduler.Cancel(poll);
    scheduler.Advance(1s);
    EXPECT_EQ(calls.size(), 5u);
    EXPECT_EQ(scheduler.Pending(), 0u);
}

} // namespace
