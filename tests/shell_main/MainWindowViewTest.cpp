// The main window offscreen over its model: the ten captions and the key labels, the digit keys
// routed to their tiles, the two pages switched by ShowFrame and LeaveFrame, and pictures of the
// tile page at 1024 x 768 and 1920 x 1080; the real sale screen hosted at the tills'
// resolutions, with a settled sale's tip, keeps the window at the screen's size on both pages.
#include "shell/views/MainWindowView.h"

#include "MainFixture.h"
#include "params/session/SessionState.h"
#include "sale/SaleActions.h"
#include "sale/SaleScreenModel.h"
#include "sale/views/SaleFrameView.h"
#include "shell/wiring/FrameWiring.h"
#include "ui/ScreenRender.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QKeyEvent>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <cstdlib>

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
    QApplication::processEvents();
    for (int i = 0; i < 10; ++i) {
        ASSERT_NE(view.TileButton(keys[i]), nullptr);
        EXPECT_EQ(view.TileButton(keys[i])->text().toStdString(), captions[i]);
        EXPECT_TRUE(view.KeyLabel(keys[i])->isVisible());
        // the key's number stands right under its tile, in its middle
        const QRect tile(view.TileButton(keys[i])->mapTo(&view, QPoint(0, 0)), view.TileButton(keys[i])->size());
        const QRect number(view.KeyLabel(keys[i])->mapTo(&view, QPoint(0, 0)), view.KeyLabel(keys[i])->size());
        EXPECT_LE(number.top() - tile.bottom(), 12) << keys[i];
        EXPECT_GE(number.top(), tile.bottom()) << keys[i];
        EXPECT_LE(std::abs(number.center().x() - tile.center().x()), 4) << keys[i];
    }
    EXPECT_EQ(view.Pages()->currentWidget()->objectName().toStdString(), "tabMain");

    for (Qt::Key key : {Qt::Key_2, Qt::Key_4, Qt::Key_5, Qt::Key_6, Qt::Key_7, Qt::Key_8})
        QTest::keyClick(&view, key);
    EXPECT_EQ(calls, (std::vector<std::string>{"stock check", "remote assistance", "settings",
                                               "message centre", "change password",
                                               "data-sync screen"}));
    // The title label opens the promotion panel.
    Entry(feature::kPromotePanel);
    QTest::mouseClick(view.findChild<QLabel *>("lblTitle"), Qt::LeftButton);
    EXPECT_EQ(calls.back(), "promotion panel");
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

// After the login the window readies what tile 1 reads and builds at its idle moments, one step
// each: a key the cashier pressed first is served first, then the reads, then the sale frame's
// widget, made hidden on the frame page, so that the tile only shows it.
// The window shown right after the login (keys typed ahead make it show before the first check
// of the centre) says nothing of the connection until that check has told: no "脱机" that turns
// into "联机" a moment later.
TEST_F(MainWindowViewTest, TheOnlineIndicatorShowsNothingUntilTheFirstCheckHasTold)
{
    App();
    TMainWindowModel &m = Model(Env());
    TMainWindowView view(m, nullptr);
    m.Env().Changed = [&] { view.Refresh(); };
    m.WindowShow();
    view.resize(1024, 768);
    view.show();
    view.Refresh();
    const auto *on = view.findChild<QLabel *>("imgOn");
    const auto *off = view.findChild<QLabel *>("imgOff");
    ASSERT_NE(on, nullptr);
    ASSERT_NE(off, nullptr);
    EXPECT_FALSE(on->isVisible());
    EXPECT_FALSE(off->isVisible()) << "no 脱机 before the check";
    for (const bool online : {true, false}) {
        m.SetOnlineIndicator(online);
        view.Refresh();
        EXPECT_EQ(on->isVisible(), online);
        EXPECT_EQ(off->isVisible(), !online);
    }
    view.hide();
}

TEST_F(MainWindowViewTest, AtItsIdleMomentsTheWindowReadiesWhatTile1OpensAfterTheKeysBeforeThem)
{
    App();
    std::vector<std::string> order;
    QLabel saleWidget("sale");
    int made = 0;
    RegisterFrameWidget(kSaleFrameClass, [&]() -> QWidget * {
        ++made;
        order.push_back("widget");
        return &saleWidget;
    });
    TMainWindowEnv env = Env();
    env.Options.EnableShortcut = true;
    TMainWindowModel &m = Model(std::move(env));
    Entry(feature::kSettings);
    TMainWindowView view(m, nullptr);
    m.Env().Changed = [&] { view.Refresh(); };
    m.WindowShow();
    view.show();
    QApplication::processEvents();
    view.PrepareFrameWhenIdle(kSaleFrameClass, [&] { order.push_back(calls.empty() ? "read" : "read after the key"); });
    QCoreApplication::postEvent(&view, new QKeyEvent(QEvent::KeyPress, Qt::Key_5, Qt::NoModifier, "5"));
    // a guard against a loop that would wait for ever
    QTimer guard;
    guard.start(5000);
    for (int turn = 0; turn < 20 && made == 0 && guard.isActive(); ++turn)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    EXPECT_EQ(order, (std::vector<std::string>{"read after the key", "widget"}));
    EXPECT_EQ(calls, (std::vector<std::string>{"settings"}));
    ASSERT_TRUE(saleWidget.parentWidget());
    EXPECT_EQ(saleWidget.parentWidget()->objectName().toStdString(), "tabPos");
    EXPECT_FALSE(saleWidget.isVisible());
    EXPECT_EQ(view.Pages()->currentWidget()->objectName().toStdString(), "tabMain");
    // the tile shows the widget made before it
    m.ShowFrame(kSaleFrameClass);
    EXPECT_EQ(made, 1);
    EXPECT_TRUE(saleWidget.isVisible());
    RegisterFrameWidget(kSaleFrameClass, nullptr);
    saleWidget.setParent(nullptr);
}

TEST_F(MainWindowViewTest, TheSaleScreenAfterASettledSaleKeepsTheWindowAtTheScreensSize)
{
    App();
    ASSERT_TRUE(ui::UseCjkFont());
    struct Screen
    {
        int Width;
        int Height;
    };
    for (const Screen size : {Screen{1024, 768}, Screen{1280, 1024}, Screen{1366, 768}}) {
        SCOPED_TRACE(std::to_string(size.Width) + "x" + std::to_string(size.Height));
        const params::TScopedSession session(context->Session());
        sale::TSaleEnv saleEnv;
        saleEnv.Session = &context->Session();
        saleEnv.Prompt = &prompt;
        saleEnv.ScreenWidth = size.Width;
        saleEnv.ScreenHeight = size.Height;
        sale::TSaleScreenModel sale(saleEnv);
        sale.InitFrame();
        sale::TSaleActionRunner actions(prompt);
        sale::SaleFrameView saleView(sale, actions);
        RegisterFrameWidget(kSaleFrameClass, [&] { return &saleView; });
        TMainWindowEnv env = Env();
        env.Options.Screen = {size.Width, size.Height};
        TMainWindowModel &m = Model(std::move(env));
        TMainWindowView view(m, nullptr);
        m.Env().Changed = [&] { view.Refresh(); };
        m.WindowShow();
        view.resize(size.Width, size.Height);
        ui::Render(view);

        m.ShowFrame(kSaleFrameClass);
        sale.EnterFrame();
        // The tip of a settled cash sale, its change in large type.
        sale.ShowTip("<FONT size=\"11\">应收金额[55.00]实收金额[10000.00]找零[<FONT color=\"#FF0000\" "
                     "size=\"18\">9945.00</FONT>]，</FONT> 完成支付。");
        ui::Render(view);
        const QRect screen(0, 0, size.Width, size.Height);
        EXPECT_EQ(view.size(), screen.size()) << "the sale page";
        QPushButton *exit = saleView.MainButton(12);
        EXPECT_EQ(exit->text().toStdString(), "退出");
        EXPECT_TRUE(screen.contains(QRect(exit->mapTo(&view, QPoint(0, 0)), exit->size())));
        ui::SavePng(view, QString::fromStdString(
                              (dir.Path() / ("main-sale-" + std::to_string(size.Width) + ".png")).string()));

        m.LeaveFrame(kTilePage);
        ui::Render(view);
        EXPECT_EQ(view.size(), screen.size()) << "the tile page after the sale";
        RegisterFrameWidget(kSaleFrameClass, nullptr);
    }
}

} // namespace
} // namespace shell::maintest
