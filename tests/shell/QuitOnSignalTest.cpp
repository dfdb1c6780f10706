// SIGTERM and SIGINT end the till's message loops through the signal pipe: the main loop and a
// modal dialog's loop inside it, each signal once; the earlier handlers come back after, and a
// handler installed meanwhile gives way when the signals are taken back; a worker's long read
// of the local database does not hold the end of a real process told to end.
#include "shell/QuitOnSignal.h"

#include "LocalDbFixture.h"
#include "UiTestApp.h"
#include "localdb/ShopDBPool.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QProcess>
#include <QTimer>

#include <soci/soci.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <future>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

namespace {

//! Fails and ends the loops when the signal has not ended them within ten seconds.
void Guard(QTimer &guard)
{
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] {
        ADD_FAILURE() << "the signal did not end the loops";
        QCoreApplication::exit(1);
    });
    guard.start(10000);
}

TEST(QuitOnSignalTest, EachSignalEndsTheMainLoopAndAModalDialogsLoopInsideIt)
{
    uitest::EnsureApp();
    for (const int signal : {SIGTERM, SIGINT}) {
        struct sigaction before{};
        ::sigaction(signal, nullptr, &before);
        bool dialogEnded = false;
        {
            const shell::TQuitOnSignal quit;
            QTimer guard;
            Guard(guard);
            QTimer::singleShot(0, [&dialogEnded, signal] {
                QDialog dialog;
                QTimer::singleShot(0, [signal] { ::raise(signal); });
                dialog.exec();
                dialogEnded = true;
            });
            EXPECT_EQ(QApplication::exec(), 0) << "signal " << signal;
        }
        EXPECT_TRUE(dialogEnded) << "signal " << signal;
        struct sigaction after{};
        ::sigaction(signal, nullptr, &after);
        EXPECT_EQ(after.sa_handler, before.sa_handler) << "the earlier handler is back";
    }
}

// A signal taken while a box runs before any main loop (the login's last list) ends that box;
// the object keeps that it took one, so the main window's loop about to start does not run (an
// exit asked while no loop ran would end none that starts after it). A new object starts clear.
TEST(QuitOnSignalTest, ASignalTakenBeforeTheMainLoopIsKeptForTheLoopAboutToStart)
{
    uitest::EnsureApp();
    {
        const shell::TQuitOnSignal quit;
        EXPECT_FALSE(shell::TQuitOnSignal::Received());
        QTimer guard;
        Guard(guard);
        QDialog box;
        QTimer::singleShot(0, [] { ::raise(SIGTERM); });
        box.exec();
        EXPECT_TRUE(shell::TQuitOnSignal::Received()) << "the box ended by the signal, and the till told to end";
        // a box the login opens after the signal (its next question on the way out) ends as it
        // shows, with nobody to answer it
        QDialog after;
        EXPECT_EQ(after.exec(), QDialog::Rejected);
        EXPECT_TRUE(guard.isActive()) << "the box opened after the signal waited for a person";
    }
    const shell::TQuitOnSignal again;
    EXPECT_FALSE(shell::TQuitOnSignal::Received());
}

//! The signals the object's action got while the main loop ran until SIGTERM was raised;
//! `meanwhile` runs between the object's making and the loop.
std::vector<int> SignalsOfARun(const std::function<void()> &meanwhile = {})
{
    uitest::EnsureApp();
    std::vector<int> got;
    const shell::TQuitOnSignal quit([&got](int signal) {
        got.push_back(signal);
        QCoreApplication::exit(0);
    });
    if (meanwhile)
        meanwhile();
    QTimer guard;
    Guard(guard);
    QTimer::singleShot(0, [] { ::raise(SIGTERM); });
    EXPECT_EQ(QApplication::exec(), 0);
    return got;
}

TEST(QuitOnSignalTest, TheActionGetsTheSignalOnTheMessageLoop)
{
    EXPECT_EQ(SignalsOfARun(), std::vector<int>{SIGTERM});
}

std::atomic<int> g_foreignCalls{0};
extern "C" void ForeignHandler(int) { ++g_foreignCalls; }

TEST(QuitOnSignalTest, AHandlerInstalledLaterIsReplacedWhenTheSignalsAreTakenBack)
{
    const std::vector<int> got = SignalsOfARun([] {
        // as the database engine does on its first connection
        struct sigaction foreign{};
        foreign.sa_handler = &ForeignHandler;
        sigemptyset(&foreign.sa_mask);
        ::sigaction(SIGTERM, &foreign, nullptr);
        shell::TQuitOnSignal::TakeBackSignals();
    });
    EXPECT_EQ(got, std::vector<int>{SIGTERM});
    EXPECT_EQ(g_foreignCalls.load(), 0);
}

} // namespace

// A till told to end while a worker reads long from the local database (the item cache's fill
// of a large catalogue, its rows fetched one by one) ends at once: the loops end, the database
// pool goes with the rest of the run and cancels the worker's read on its way, and the worker's
// thread ends. The real signal goes to a real child process, this test program run again for
// the child's part below.
namespace {

constexpr const char *kChildVariable = "TILL_QUIT_SIGNAL_CHILD";
//! A read left running fetches these rows and more before it would end by itself.
constexpr long long kRowsOfAnUncancelledRead = 50'000'000;

class QuitSignalChild : public localdbtest::LocalDbTest
{};

//! The child's part (run only by the test below): a worker on a session of its own fetches an
//! endless read row by row, the main loop runs with the till's quit, and the program then ends
//! as the till does: the pool first, the worker's thread waited for after.
TEST_F(QuitSignalChild, DISABLED_AWorkersLongReadEndsWithTheQuit)
{
    if (!std::getenv(kChildVariable))
        GTEST_SKIP() << "the child's part of a test below";
    uitest::EnsureApp();
    const shell::TQuitOnSignal quit;
    std::promise<void> reading;
    bool started = false;
    std::string ended = "the read ran to its end";
    std::thread worker([&, owner = pool.get()] {
        try {
            localdb::TThreadConnection own(*owner);
            long long rows = 0;
            const soci::rowset<int> read = own.Session().prepare
                                           << "select 1 from rdb$fields a, rdb$fields b, rdb$fields c, rdb$fields d";
            for ([[maybe_unused]] const int value : read) {
                if (rows++ == 0) {
                    started = true;
                    reading.set_value();
                }
                if (rows == kRowsOfAnUncancelledRead)
                    break;
            }
        } catch (const std::exception &e) {
            ended = std::string("the read was cancelled: ") + e.what();
        }
        // a read that failed before its first row ends the child at once, not at the parent's
        // time limit
        if (!started)
            reading.set_value();
    });
    reading.get_future().wait();
    if (!started) {
        worker.join();
        FAIL() << ended;
    }
    // the engine's own handlers, installed on its first connection, give way to the till's
    shell::TQuitOnSignal::TakeBackSignals();
    std::cout << "reading" << std::endl;
    EXPECT_EQ(QApplication::exec(), 0);
    localdb::SetShopDBPool(nullptr);
    pool.reset();
    worker.join();
    std::cout << ended << std::endl;
    EXPECT_NE(ended.find("cancelled"), std::string::npos) << ended;
}

TEST(QuitOnSignalTest, ATillToldToEndWhileAWorkerReadsLongEndsAtOnce)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // the child is a test run of its own: it writes no report where this one writes its own
    for (const QString &name : environment.keys())
        if (name.startsWith(QStringLiteral("GTEST_")) || name == QStringLiteral("XML_OUTPUT_FILE"))
            environment.remove(name);
    environment.insert(QString::fromLatin1(kChildVariable), QStringLiteral("1"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QStringLiteral("/proc/self/exe"),
                {QStringLiteral("--gtest_filter=QuitSignalChild.DISABLED_AWorkersLongReadEndsWithTheQuit"),
                 QStringLiteral("--gtest_also_run_disabled_tests")});
    ASSERT_TRUE(child.waitForStarted(30000));
    QByteArray output;
    while (!output.contains("reading\n") && child.state() == QProcess::Running && child.waitForReadyRead(60000))
        output += child.readAll();
    ASSERT_TRUE(output.contains("reading\n")) << output.toStdString();
    ::kill(static_cast<pid_t>(child.processId()), SIGTERM);
    // a guard, not a measure: a read left running takes minutes
    const bool ended = child.waitForFinished(120000);
    output += child.readAll();
    if (!ended) {
        child.kill();
        child.waitForFinished(30000);
    }
    ASSERT_TRUE(ended) << "the child was still running after SIGTERM\n" << output.toStdString();
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << output.toStdString();
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains("the read was cancelled")) << output.toStdString();
}

} // namespace
