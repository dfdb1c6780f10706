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

TEST(SplashViewTest, AStepPaintsWhatChangedByTheEndOfItsCallAndNothingElse)
{
    App();
    testsupport::TempDir dir;
    TSplashView splash(dir.Path(), [] { return std::string("400-800-0000"); });
    splash.Show("启动中", 100);
    ASSERT_NE(splash.Window(), nullptr);
    auto *status = splash.Window()->findChild<QLabel *>("lblTitle");
    auto *percent = splash.Window()->findChild<QLabel *>("lblPercent");
    auto *bar = splash.Window()->findChild<QProgressBar *>("ProgressBar");
    auto *picture = splash.Window()->findChild<QLabel *>("bkg1");
    auto *hotline = splash.Window()->findChild<QLabel *>("lblSupportTelphone");
    ASSERT_TRUE(status && percent && bar && picture && hotline);
    TPaintCount paints;
    for (QObject *widget : {static_cast<QObject *>(status),
                            static_cast<QObject *>(percent),
                            static_cast<QObject *>(bar),
                            static_cast<QObject *>(picture),
                            static_cast<QObject *>(hotline)})
        widget->installEventFilter(&paints);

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

} // namespace
} // namespace shell
