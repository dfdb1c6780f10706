// The till's application object on its own (one application to a process): an exception that
// leaves a button's slot or a timer is logged with where it came from and told to the cashier
// once, in the till's words, from the event loop; the loop and the till go on.
#include "ui/TillApplication.h"

#include "support/DeviceFakes.h"

#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

TEST(TillApplicationTest, AnExceptionLeavingAHandlerIsLoggedAndToldAndTheTillGoesOn)
{
    testsupport::LogCapture log;
    int argc = 1;
    char name[] = "test_ui_events";
    char *argv[] = {name, nullptr};
    ui::TillApplication app(argc, argv);
    std::vector<std::string> told;
    app.TellCashier = [&told](const std::string &text) { told.push_back(text); };

    // a button's slot: the click returns to its caller, the message waits for the event loop
    QPushButton button(QStringLiteral("确定"));
    button.setObjectName(QStringLiteral("btnOk"));
    int clicks = 0;
    QObject::connect(&button, &QPushButton::clicked, [&clicks] {
        ++clicks;
        throw std::runtime_error("Dynamic SQL Error: Table unknown");
    });
    button.show();
    QTest::mouseClick(&button, Qt::LeftButton);
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(clicks, 2);
    EXPECT_TRUE(told.empty()) << "never told from inside the handler that failed";
    QCoreApplication::processEvents();
    EXPECT_EQ(told, std::vector<std::string>{ui::kEventHandlerFailedText}) << "failures in a row are told once";
    EXPECT_TRUE(log.Contains("btnOk")) << log.Text();
    EXPECT_TRUE(log.Contains("Dynamic SQL Error: Table unknown")) << log.Text();
    QTest::mouseClick(&button, Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(told.size(), 2u);

    // a timer's handler inside the running loop: the loop goes on to its end
    bool ended = false;
    QTimer::singleShot(0, &app, [] { throw std::logic_error("timer"); });
    QTimer::singleShot(0, &app, [&ended] {
        ended = true;
        QCoreApplication::quit();
    });
    EXPECT_EQ(QCoreApplication::exec(), 0);
    EXPECT_TRUE(ended);
    QCoreApplication::processEvents();
    EXPECT_EQ(told.size(), 3u);
    EXPECT_TRUE(log.Contains("timer")) << log.Text();
}

} // namespace
