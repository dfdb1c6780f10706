// The splash window offscreen: it shows the Chinese status and the percent, uses the program
// folder's picture, and keeps every other window disabled until it hides.
#include "shell/views/SplashView.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QEvent>
#include <QImage>
#include <QLabel>
#include <QProgressBar>
#include <QWidget>

#include <filesystem>
#include <optional>
#include <vector>

namespace shell {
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

TEST(SplashViewTest, ShowsStatusAndPictureAndDisablesOtherWindows)
{
    App();
    testsupport::TempDir dir;
    std::filesystem::create_directories(dir / "LOGO");
    QImage picture(40, 20, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(QString::fromStdString((dir / "LOGO" / "Splash.JPG").string())));

    QWidget other;
    other.show();
    TSplashView splash(dir.Path(), [] { return std::string("400-800-0000"); });
    splash.Show("【Vanterra商业管理软件 - FrontTILL】启动中....", 100);
    splash.SetStatus("正在检测本地数据库...");
    splash.SetPercent(40);
    ASSERT_NE(splash.Window(), nullptr);
    EXPECT_FALSE(other.isEnabled());
    EXPECT_TRUE(splash.Window()->isVisible());
    auto *status = splash.Window()->findChild<QLabel *>("lblTitle");
    auto *percent = splash.Window()->findChild<QLabel *>("lblPercent");
    auto *hotline = splash.Window()->findChild<QLabel *>("lblSupportTelphone");
    auto *shown = splash.Window()->findChild<QLabel *>("bkg1");
    ASSERT_TRUE(status && percent && hotline && shown);
    EXPECT_EQ(status->text(), QString::fromUtf8("正在检测本地数据库..."));
    EXPECT_EQ(percent->text(), QString::fromUtf8("40 %"));
    EXPECT_EQ(hotline->text(), QString::fromUtf8("客服热线：400-800-0000"));
    // The program folder's picture replaced the built-in one (red, not the blue gradient).
    const QImage drawn = shown->pixmap().toImage();
    EXPECT_EQ(QColor(drawn.pixel(drawn.width() / 2, drawn.height() / 2)).red() > 200, true);
    const QImage grab = splash.Window()->grab().toImage();
    EXPECT_FALSE(grab.isNull());

    splash.Hide();
    EXPECT_EQ(splash.Window(), nullptr);
    EXPECT_TRUE(other.isEnabled());
    splash.SetStatus("after");   // nothing happens once hidden
}

//! Counts the paints each watched widget gets.
class TPaintCount : public QObject
{
public:
    int Of(QObject *widget) const
    {
        int count = 0;
        for (QObject *painted : m_painted)
            count += painted == widget;
        return count;
    }
    void Clear() { m_painted.clear(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            m_painted.push_back(watched);
        return false;
    }

private:
    std::vector<QObject *> m_painted;
};

//! The shown splash's widgets, their paints counted.
struct TWatchedSplash
{
    explicit TWatchedSplash(const TSplashView &splash)
        : Status(splash.Window()->findChild<QLabel *>("lblTitle"))
        , Percent(splash.Window()->findChild<QLabel *>("lblPercent"))
        , Bar(splash.Window()->findChild<QProgressBar *>("ProgressBar"))
        , Picture(splash.Window()->findChild<QLabel *>("bkg1"))
        , Hotline(splash.Window()->findChild<QLabel *>("lblSupportTelphone"))
    {
        for (QWidget *widget : {static_cast<QWidget *>(Status), static_cast<QWidget *>(Percent),
                                static_cast<QWidget *>(Bar), static_cast<QWidget *>(Picture),
                                static_cast<QWidget *>(Hotline)})
            if (widget)
                widget->installEventFilter(&Paints);
    }
    bool Found() const { return Status && Percent && Bar && Picture && Hotline; }

    QLabel *Status;
    QLabel *Percent;
    QProgressBar *Bar;
    QLabel *Picture;
    QLabel *Hotline;
    TPaintCount Paints;
};

//! A splash shown in a folder of its own, the paints of its widgets counted.
class SplashStepTest : public ::testing::Test
{
protected:
    SplashStepTest()
        : splash(dir.Path(), [] { return std::string("400-800-0000"); })
    {
        App();
        splash.Show("启动中", 100);
    }
    void SetUp() override
    {
        ASSERT_NE(splash.Window(), nullptr);
        watched.emplace(splash);
        ASSERT_TRUE(watched->Found());
    }

    testsupport::TempDir dir;
    TSplashView splash;
    std::optional<TWatchedSplash> watched;
};

TEST_F(SplashStepTest, AStepPaintsWhatChangedByTheEndOfItsCallAndNothingElse)
{
    QLabel *status = watched->Status;
    QLabel *percent = watched->Percent;
    QProgressBar *bar = watched->Bar;
    QLabel *picture = watched->Picture;
    QLabel *hotline = watched->Hotline;
    TPaintCount &paints = watched->Paints;

    // each step of the start: its status, then its percent (the start blocks between steps, so
    // what a step changed is on the screen when its call returns)
    struct TStep
    {
        const char *Status;
        int Percent;
    };
    for (const TStep step : {TStep{"正在读取配置文件", 10},
                             TStep{"正在检测新版本...", 20},
                             TStep{"正在初始化窗体...", 25},
                             TStep{"正在检测本地数据库...", 40}}) {
        paints.Clear();
        splash.SetStatus(step.Status);
        EXPECT_GE(paints.Of(status), 1)
            << step.Status << ": the new status is painted by the end of the call";
        splash.SetPercent(step.Percent);
        EXPECT_GE(paints.Of(percent), 1) << step.Percent;
        EXPECT_GE(paints.Of(bar), 1) << step.Percent;
        EXPECT_EQ(paints.Of(picture), 0) << step.Status << ": the picture did not change";
        EXPECT_EQ(paints.Of(hotline), 0) << step.Status << ": the hotline did not change";
    }
    // the same status again changes nothing on the screen
    paints.Clear();
    splash.SetStatus("正在检测本地数据库...");
    EXPECT_EQ(paints.Of(status), 0);
    EXPECT_EQ(paints.Of(picture), 0);
    splash.Hide();
}

// A step of the start sets its text and its percent together: both are on the screen when the
// call returns, in one pass of the window's paints; a step without a text keeps the last one.
TEST_F(SplashStepTest, AStepShowsItsTextAndPercentTogether)
{
    TPaintCount &paints = watched->Paints;

    struct TStep
    {
        const char *Text;
        int Percent;
        const char *Shown;
        bool StatusPainted;
    };
    for (const TStep step : {TStep{"正在检测本地数据库...", 40, "正在检测本地数据库...", true},
                             TStep{"正在检测服务器网络...", 50, "正在检测服务器网络...", true},
                             TStep{"", 70, "正在检测服务器网络...", false}}) {
        paints.Clear();
        splash.SetStep(step.Text, step.Percent);
        EXPECT_EQ(watched->Status->text(), QString::fromUtf8(step.Shown)) << step.Percent;
        EXPECT_EQ(watched->Percent->text(), QString::number(step.Percent) + " %");
        EXPECT_EQ(watched->Bar->value(), step.Percent);
        EXPECT_EQ(paints.Of(watched->Status), step.StatusPainted ? 1 : 0) << step.Percent;
        EXPECT_EQ(paints.Of(watched->Percent), 1) << step.Percent;
        EXPECT_EQ(paints.Of(watched->Bar), 1) << step.Percent;
        EXPECT_EQ(paints.Of(watched->Picture), 0) << step.Percent;
        EXPECT_EQ(paints.Of(watched->Hotline), 0) << step.Percent;
    }
    splash.Hide();
    splash.SetStep("after", 90); // nothing happens once hidden
    EXPECT_EQ(splash.Window(), nullptr);
}

} // namespace
} // namespace shell
