// SIGTERM and SIGINT end the till's message loops through the signal pipe: the main loop and a
// modal dialog's loop inside it, each signal once; the earlier handlers come back after, and a
// handler installed meanwhile gives way when the signals are taken back.
#include "shell/QuitOnSignal.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QTimer>

#include <atomic>
#include <csignal>
#include <vector>

namespace {

QApplication &App()
{
    static int argc = 1;
    static char name[] = "test_shell";
    static char *argv[] = {name, nullptr};
    static QApplication *app = QApplication::instance()
                                   ? static_cast<QApplication *>(QApplication::instance())
                                   : new QApplication(argc, argv);
    return *app;
}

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
    App();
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

TEST(QuitOnSignalTest, TheActionGetsTheSignalOnTheMessageLoop)
{
    App();
    std::vector<int> got;
    const shell::TQuitOnSignal quit([&got](int signal) {
        got.push_back(signal);
        QCoreApplication::exit(0);
    });
    QTimer guard;
    Guard(guard);
    QTimer::singleShot(0, [] { ::raise(SIGTERM); });
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_EQ(got, std::vector<int>{SIGTERM});
}

std::atomic<int> g_foreignCalls{0};
extern "C" void ForeignHandler(int) { ++g_foreignCalls; }

TEST(QuitOnSignalTest, AHandlerInstalledLaterIsReplacedWhenTheSignalsAreTakenBack)
{
    App();
    std::vector<int> got;
    const shell::TQuitOnSignal quit([&got](int signal) {
        got.push_back(signal);
        QCoreApplication::exit(0);
    });
    // as the database engine does on its first connection
    struct sigaction foreign{};
    foreign.sa_handler = &ForeignHandler;
    sigemptyset(&foreign.sa_mask);
    ::sigaction(SIGTERM, &foreign, nullptr);
    shell::TQuitOnSignal::TakeBackSignals();
    QTimer guard;
    Guard(guard);
    QTimer::singleShot(0, [] { ::raise(SIGTERM); });
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_EQ(got, std::vector<int>{SIGTERM});
    EXPECT_EQ(g_foreignCalls.load(), 0);
}

} // namespace
