// The splash window offscreen: it shows the Chinese status and the percent, uses the program
// folder's picture, and keeps every other window disabled until it hides.
#include "shell/views/SplashView.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QWidget>

#include <filesystem>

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

} // namespace
} // namespace shell
