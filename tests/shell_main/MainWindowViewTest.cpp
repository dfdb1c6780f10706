// The main window offscreen over its model: the ten captions and the key labels, the digit keys
// routed to their tiles, the two pages switched by ShowFrame and LeaveFrame, and pictures of the
// tile page at 1024 x 768 and 1920 x 1080.
#include "shell/views/MainWindowView.h"

#include "MainFixture.h"
#include "shell/wiring/FrameWiring.h"

#include <QApplication>
#include <QLabel>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>

namespace shell::maintest {
namespace {

QApplication &App()
{
    static int argc = 1;
    static char name[] = "test_shell_main";
    static char *argv[] = {name, nullptr};
    static QApplication *app = QApplication::instance()
                                   ? static_cast<QApplication *>(QApplication::instance())
                                   : new QApplication(argc, argv);
    return *app;
}

using MainWindowViewTest = MainTest;

TEST_F(MainWindowViewTest, TheTilePageShowsItsTilesRoutesKeysAndSwitchesPages)
{
    App();
    QLabel saleWidget("sale");
    RegisterFrameWidget(kSaleFrameClass, [&] { return &saleWidget; });
    TMainWindowEnv env = Env();
    env.Options.EnableShortcut = true;
    TMainWindowModel &m = Model(std::move(env));
    for (const char *name : {feature::kStockCheck, feature::kRemoteAssistance, feature::kSettings,
                             feature::kMessageCentre, feature::kChangePassword,
                             feature::kDataSync})
        Entry(name);
    SetUser("张三");
    TMainWindowView view(m, nullptr);
    m.Env().Changed = [&] { view.Refresh(); };
    m.WindowShow();
    view.resize(1024, 768);
    view.show();
    const char *captions[] = {"收银", "盘点", "对账/换班", "远程协助", "设置",
                              "留言", "改口令 ", "数据同步", "练习模式", "退出"};
    const char *keys[] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "0"};
    for (int i = 0; i < 10; ++i) {
        ASSERT_NE(view.TileButton(keys[i]), nullptr);
        EXPECT_EQ(view.TileButton(keys[i])->text().toStdString(), captions[i]);
        EXPECT_TRUE(view.KeyLabel(keys[i])->isVisible());
    }
    EXPECT_EQ(view.Pages()->currentWidget()->objectName().toStdString(), "tabMain");

    for (Qt::Key key : {Qt::Key_2, Qt::Key_4, Qt::Key_5, Qt::Key_6, Qt::Key_7, Qt::Key_8})
        QTest::keyClick(&view, key);
    EXPECT_EQ(calls, (std::vector<std::string>{"stock check", "remote assistance", "settings",
                                               "message centre", "change password",
                                               "data-sync screen"}));
    view.grab().save(QString::fromStdString((dir.Path() / "main-1024x768.png").string()));

    m.ShowFrame(kSaleFrameClass);
    EXPECT_EQ(view.Pages()->currentWidget()->objectName().toStdString(), "tabPos");
    EXPECT_EQ(saleWidget.parentWidget()->objectName().toStdString(), "tabPos");
    m.LeaveFrame(kTilePage);
    EXPECT_EQ(view.Pages()->currentWidget()->objectName().toStdString(), "tabMain");

    // without shortcuts the key labels hide; the large layout renders
    TMainWindowEnv large = Env();
    large.Options.Screen = {1920, 1080};
    TMainWindowModel &big = Model(std::move(large));
    TMainWindowView bigView(big, nullptr);
    big.WindowShow();
    bigView.Refresh();
    bigView.resize(1920, 1080);
    bigView.show();
    EXPECT_FALSE(bigView.KeyLabel("1")->isVisible());
    EXPECT_EQ(bigView.TileButton("1")->property("picture").toString().toStdString(), "BIGSY");
    const QImage shot = bigView.grab().toImage();
    EXPECT_EQ(shot.width(), 1920);
    shot.save(QString::fromStdString((dir.Path() / "main-1920x1080.png").string()));
    RegisterFrameWidget(kSaleFrameClass, nullptr);
}

} // namespace
} // namespace shell::maintest
