// The idle lock offscreen: the countdown overlay with its touched flag, the sale frame's
// countdown on the same overlay, the main timers counting down to the lock screen on the
// manual scheduler, and the lock screen's form with its layout, dead zone, refused close and
// reminder list.
#include "LockFixture.h"

#include "shell/SaleFrameAdapter.h"
#include "shell/lock/views/IdleCountdownView.h"
#include "shell/lock/views/LockScreenView.h"
#include "support/QuietSaleFrame.h"

#include <QApplication>
#include <QLabel>
#include <QTest>

#include <chrono>

namespace shell::maintest {
namespace {

using namespace std::chrono_literals;

QApplication &LockApp()
{
    static int argc = 1;
    static char name[] = "test_shell_main";
    static char *argv[] = {name, nullptr};
    static QApplication *app = QApplication::instance()
                                   ? static_cast<QApplication *>(QApplication::instance())
                                   : new QApplication(argc, argv);
    return *app;
}

//! A sale frame of its own class whose countdown is the program's sale frame's: the main window
//! hosts it like the sale screen, and its numbers go where the real frame puts them.
class CountdownSaleFrame final : public testsupport::QuietSaleFrame
{
public:
    explicit CountdownSaleFrame(TAppContext &context) : m_real(context) {}
    std::string FrameClassName() const override { return "TFmeCountdownTest"; }
    void SetUpFrame(const model::TPosMachine &) override {}
    bool IsSetUp() const override { return true; }
    void LoadDocument(const std::string &, const std::string &) override {}
    void RefreshItemCache(const model::TSynchBasic *) override {}
    void StartRecognition() override {}
    bool ShowCountdown(int number) override { return m_real.ShowCountdown(number); }
    void HideCountdown() override { m_real.HideCountdown(); }

private:
    TSaleFrameAdapter m_real;
};

class LockViewTest : public LockTest
{
protected:
    void SetUp() override
    {
        LockApp();
        LockTest::SetUp();
    }
    void TearDown() override
    {
        lock::FreeIdleCountdownOverlay();
        UnwireLockScreen();
        LockTest::TearDown();
    }
};

TEST_F(LockViewTest, TheOverlayShowsTheNumberAndATouchOrKeyMarksItUntilItShowsAgain)
{
    EXPECT_FALSE(lock::PollIdleCountdown("10"));
    lock::TFrmWaiting &overlay = lock::IdleCountdownOverlay();
    EXPECT_TRUE(overlay.isVisible());
    EXPECT_EQ(overlay.windowTitle(), "处理时间进度");
    EXPECT_TRUE(overlay.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(overlay.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_NEAR(overlay.windowOpacity(), 120.0 / 255.0, 0.01);
    QLabel *number = overlay.NumberLabel();
    EXPECT_EQ(number->text(), "10");
    EXPECT_EQ(number->font().pixelSize(), 160);
    EXPECT_TRUE(number->font().bold());
    EXPECT_EQ(number->font().family(), "宋体");
    EXPECT_EQ(number->pos(), QPoint(overlay.width() / 2, overlay.height() / 2));

    EXPECT_FALSE(lock::PollIdleCountdown("9"));
    QTest::mouseClick(&overlay, Qt::LeftButton);
    EXPECT_TRUE(lock::PollIdleCountdown("8"));
    EXPECT_EQ(number->text(), "8");
    lock::HideIdleCountdown();
    EXPECT_FALSE(overlay.isVisible());
    // shown again: not touched until a key
    EXPECT_FALSE(lock::PollIdleCountdown("10"));
    QTest::keyClick(&overlay, Qt::Key_A);
    EXPECT_TRUE(lock::PollIdleCountdown("9"));
    // a touch while hidden does not count
    lock::HideIdleCountdown();
    overlay.Model().Touch();
    EXPECT_FALSE(lock::PollIdleCountdown("10"));
    lock::HideIdleCountdown();

    // the sale frame's countdown is the same overlay
    TSaleFrameAdapter sale(*context);
    EXPECT_FALSE(sale.ShowCountdown(7));
    EXPECT_TRUE(overlay.isVisible());
    EXPECT_EQ(number->text(), "7");
    QTest::keyClick(&overlay, Qt::Key_Space);
    EXPECT_TRUE(sale.ShowCountdown(6));
    sale.HideCountdown();
    EXPECT_FALSE(overlay.isVisible());
}

TEST_F(LockViewTest, TheIdleMinuteCountsDownOnTheOverlayToTheLockAndAKeyCancelsIt)
{
    TMainWindowModel &window = Model();
    int locks = 0;
    bool overlayDuringLock = true;
    TLockScreenParts parts;
    parts.Context = context.get();
    parts.Window = &window;
    parts.Prompt = &prompt;
    parts.Scheduler = &scheduler;
    parts.Clock = clock;
    WireLockScreen(parts, [&](lock::TLockScreenEnv env) {
        return lock::ShowLockScreen(std::move(env), [&](lock::TLockScreenModel &m) {
            ++locks;
            EXPECT_TRUE(window.InSetup);
            overlayDuringLock = lock::IdleCountdownOverlay().isVisible();
            m.Show(1000, 800);
            prompt.Expect(PromptKind::InputPassword, "请输入密码").Answer("Abc");
            m.ClickUnlock();
        });
    });
    TMainTimersEnv env;
    env.Scheduler = &scheduler;
    env.Dispatcher = std::make_shared<testsupport::QueueDispatcher>();
    env.Clock = clock;
    env.EnableScreenSaver = true;
    env.IdleMinute = 1;
    WireIdleCountdown(env);
    timers = std::make_unique<TMainTimers>(window, std::move(env));
    timers->ArmIdleTimer();

    scheduler.Advance(60000ms);
    lock::TFrmWaiting &overlay = lock::IdleCountdownOverlay();
    EXPECT_TRUE(overlay.isVisible());
    EXPECT_EQ(overlay.NumberLabel()->text(), "10");
    for (int i = 0; i < 9; ++i)
        scheduler.Advance(1000ms);
    EXPECT_EQ(overlay.NumberLabel()->text(), "1");
    EXPECT_EQ(locks, 0);
    scheduler.Advance(1000ms);
    EXPECT_EQ(locks, 1);
    EXPECT_FALSE(overlayDuringLock);
    EXPECT_FALSE(overlay.isVisible());
    EXPECT_FALSE(window.InSetup);

    // the next idle minute: a key during the count hides the overlay and nothing locks
    scheduler.Advance(50000ms);
    EXPECT_EQ(overlay.NumberLabel()->text(), "10");
    scheduler.Advance(1000ms);
    QTest::keyClick(&overlay, Qt::Key_Return);
    scheduler.Advance(1000ms);
    EXPECT_FALSE(overlay.isVisible());
    EXPECT_FALSE(timers->CountdownRunning());
    EXPECT_FALSE(window.InSetup);
    scheduler.Advance(20000ms);
    EXPECT_EQ(locks, 1);

    // with the sale screen showing, the sale frame counts down on the same overlay
    CountdownSaleFrame sale(*context);
    context->RegisterFrame(&sale);
    window.ShowFrame("TFmeCountdownTest");
    ASSERT_EQ(window.ShowingSaleFrame(), &sale);
    scheduler.Advance(38000ms);
    EXPECT_TRUE(overlay.isVisible());
    EXPECT_EQ(overlay.NumberLabel()->text(), "10");
    for (int i = 0; i < 10; ++i)
        scheduler.Advance(1000ms);
    EXPECT_EQ(locks, 2);
    EXPECT_FALSE(overlay.isVisible());
    window.LeaveFrame(kTilePage);
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(LockViewTest, TheFormLaysOutItsLinesRefusesToCloseAndOpensOnlyOutsideTheDeadZone)
{
    items->Add(Item(1, "N2", "两天新品", 3.5, core::StrToDateTime("2024-03-03 08:00:00")));
    items->Add(Item(2, "N3", "三天新品", 4.5, core::StrToDateTime("2024-03-02 08:00:00")));
    lock::TLockScreenEnv env = Env();
    env.ServiceText = "服务热线：400-000-0000";
    lock::TLockScreenModel m(std::move(env));
    lock::TFrmLockScreen form(m);
    form.ShowOnScreen();
    form.show();
    const int w = form.width();
    const int h = form.height();
    EXPECT_EQ(form.windowTitle(), "锁屏");
    EXPECT_TRUE(form.HeaderLabel()->isVisible());
    EXPECT_EQ(form.HeaderLabel()->y(), 10);
    EXPECT_EQ(form.HeaderLabel()->x(), (w - form.HeaderLabel()->width()) / 2);
    EXPECT_EQ(form.ReminderLabel()->x(), form.HeaderLabel()->x());
    EXPECT_EQ(form.ReminderLabel()->y(), 10 + form.HeaderLabel()->height());
    EXPECT_EQ(form.ReminderLabel()->text().toStdString(), m.ReminderText());
    EXPECT_EQ(form.TitleLabel()->text(), "服务热线：400-000-0000");
    EXPECT_EQ(form.TitleLabel()->geometry().top(), h / 3);
    EXPECT_EQ(form.TitleLabel()->width(), w);
    EXPECT_EQ(form.BranchLabel()->text(), "测试--七号店");
    EXPECT_EQ(form.BranchLabel()->geometry().top(), h / 2);
    EXPECT_EQ(form.UserLabel()->text(), "锁屏帐号：c6");
    EXPECT_EQ(form.UserLabel()->y(), form.BranchLabel()->geometry().bottom() + 1);
    EXPECT_EQ(form.UnlockLink()->text(), "点击解锁(F12)");
    EXPECT_EQ(form.UnlockLink()->y(), form.UserLabel()->geometry().bottom() + 1);
    EXPECT_EQ(form.SettingsPicture()->pos(), QPoint(w - 80, h - 80));

    // the mouse over the list holds the ticker
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(form.ReminderLabel(), &enter);
    EXPECT_FALSE(m.TickerRunning());
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(form.ReminderLabel(), &leave);
    EXPECT_TRUE(m.TickerRunning());

    // a press in the top-left 20 % x 40 % does nothing; closing is refused
    QTest::mouseClick(&form, Qt::LeftButton, {}, QPoint(w / 5 - 1, h * 2 / 5 - 1));
    form.close();
    form.reject();
    EXPECT_TRUE(form.isVisible());
    // Esc, F12 and Enter ask for the password; a wrong one is told and asked again, a cancel
    // keeps the form
    for (const Qt::Key key : {Qt::Key_Escape, Qt::Key_F12, Qt::Key_Return}) {
        prompt.Expect(PromptKind::InputPassword, "请输入密码").Answer("x");
        prompt.ExpectMessage("密码不正确！");
        prompt.Expect(PromptKind::InputPassword, "请输入密码").Cancel();
        QTest::keyClick(&form, key);
        EXPECT_TRUE(form.isVisible());
        EXPECT_TRUE(prompt.AllAnswered()) << key;
    }
    prompt.Expect(PromptKind::InputPassword, "请输入密码").Cancel();
    QTest::mouseClick(&form, Qt::LeftButton, {}, QPoint(w / 5 + 1, 5));
    EXPECT_TRUE(form.isVisible());
    // the link opens it
    prompt.Expect(PromptKind::InputPassword, "请输入密码").Answer("Abc");
    QTest::mouseClick(form.UnlockLink(), Qt::LeftButton);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_TRUE(prompt.AllAnswered());

    // the tenant without reminders: no header, no list
    context->Session().Book = "4301";
    lock::TLockScreenModel plain(Env());
    lock::TFrmLockScreen plainForm(plain);
    plainForm.ShowOnScreen();
    plainForm.show();
    EXPECT_FALSE(plainForm.HeaderLabel()->isVisible());
    EXPECT_FALSE(plainForm.ReminderLabel()->isVisible());
    EXPECT_TRUE(plainForm.UnlockLink()->isVisible());
    plainForm.hide();
}

} // namespace
} // namespace shell::maintest
