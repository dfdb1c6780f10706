// SIGTERM and SIGINT end the till's message loops through the signal pipe: the main loop and a
// modal dialog's loop inside it, each signal once; the earlier handlers come back after, and a
// handler installed meanwhile gives way when the signals are taken back.
#include "shell/QuitOnSignal.h"

#include "UiTestApp.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QTimer>

#include <atomic>
#include <csignal>
#include <functional>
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
