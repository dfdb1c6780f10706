// SIGTERM and SIGINT end the till's message loops through the signal pipe: the main loop and a
// modal dialog's loop inside it, each signal once, and the earlier handlers come back after.
#include "shell/QuitOnSignal.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QTimer>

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

} // namespace
