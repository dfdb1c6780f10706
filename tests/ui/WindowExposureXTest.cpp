// The wait for a window's exposure on a real X server (Qt's xcb platform on Xvfb): the offscreen
// platform exposes a window as it shows, and never shows what the wait is for. A window just
// shown there is painted only once the server's exposure has come through the event loop; the
// wait returns with the window painted, so that what the cashier types next paints only what it
// changes.
// The cases run in a child of this binary on its own Xvfb (skipped where Xvfb is missing).
#include "support/TempDir.h"
#include "support/XServer.h"
#include "ui/WindowExposure.h"

#include <QApplication>
#include <QEvent>
#include <QMetaObject>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>

namespace {

constexpr const char *kOnXServer = "TILL_EXPOSURE_ON_X_SERVER";

bool OnXServer()
{
    return std::getenv(kOnXServer) != nullptr;
}

QApplication &App()
{
    static int argc = 1;
    static char name[] = "test_ui_x_exposure";
    static char *argv[] = {name, nullptr};
    static QApplication app(argc, argv);
    return app;
}

//! A window that counts its paints.
class TCountedWindow final : public QWidget
{
public:
    int Paints = 0;

protected:
    bool event(QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++Paints;
        return QWidget::event(event);
    }
};

//! Whether a call turns the event loop (a wait it runs): a turn serves the event posted first.
bool TurnsTheEventLoop(const std::function<void()> &call)
{
    QObject context;
    bool turned = false;
    QMetaObject::invokeMethod(&context, [&turned] { turned = true; }, Qt::QueuedConnection);
    call();
    QCoreApplication::removePostedEvents(&context);
    return turned;
}

class WindowExposureOnXServer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!OnXServer())
            GTEST_SKIP() << "runs on an X server of its own (WindowExposureXTest.CasesOnXvfb)";
        App();
    }
};

TEST_F(WindowExposureOnXServer, AWindowJustShownIsPaintedWhenTheWaitReturns)
{
    TCountedWindow window;
    window.resize(640, 480);
    window.show();
    ASSERT_NE(window.windowHandle(), nullptr);
    EXPECT_FALSE(window.windowHandle()->isExposed()) << "the server's exposure comes through the event loop";
    EXPECT_EQ(window.Paints, 0);
    EXPECT_TRUE(ui::WaitUntilExposed(window, std::chrono::seconds(10)));
    EXPECT_TRUE(window.windowHandle()->isExposed());
    EXPECT_GT(window.Paints, 0) << "exposed, but not painted when the wait returned";
    // exposed already: nothing to wait for
    bool exposed = false;
    EXPECT_FALSE(TurnsTheEventLoop([&] { exposed = ui::WaitUntilExposed(window, std::chrono::seconds(10)); }));
    EXPECT_TRUE(exposed);
}

TEST_F(WindowExposureOnXServer, AWindowNotShownIsNotWaitedFor)
{
    TCountedWindow window;
    window.resize(640, 480);
    bool exposed = true;
    EXPECT_FALSE(TurnsTheEventLoop([&] { exposed = ui::WaitUntilExposed(window, std::chrono::seconds(10)); }));
    EXPECT_FALSE(exposed);
    EXPECT_EQ(window.Paints, 0);
}

TEST(WindowExposureXTest, CasesOnXvfb)
{
    if (OnXServer())
        GTEST_SKIP() << "the child on the X server";
    const testsupport::TempDir dir;
    const testsupport::TXServerChild child =
        testsupport::RunSelfOnXServer("1024x768x24", dir.Path().string(), "WindowExposureOnXServer.*", kOnXServer);
    if (!child.HasXvfb)
        GTEST_SKIP() << testsupport::kNoXvfb;
    EXPECT_TRUE(child.PassedAll(2));
}

} // namespace
