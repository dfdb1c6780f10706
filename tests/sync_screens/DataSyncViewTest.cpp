// The data-sync and network-test views offscreen: the grid's colours and ticks, the keys and the
// menu, the ping view's buttons and boxes, and the upload end to end from the main window's
// data-sync tile through the modal screen.
#include "DataSyncFixture.h"

#include "shell/AppContext.h"
#include "shell/FeatureEntry.h"
#include "shell/MainWindowModel.h"
#include "shell/wiring/DataSyncWiring.h"
#include "support/DeviceFakes.h"
#include "support/TempDir.h"
#include "sync/screens/views/DataSyncView.h"
#include "sync/screens/views/RpcPingView.h"
#include "ui/ScreenRender.h"

#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <gmock/gmock.h>

#include <chrono>

namespace synchtest {
namespace {

using synch::screens::TFrmRpcPing;
using synch::screens::TFrmTouchDataSync;
using namespace std::chrono_literals;

int Argc = 1;
char Arg0[] = "test_sync_screens";
char *Argv[] = {Arg0, nullptr};

QApplication &App()
{
    static QApplication *app = QApplication::instance() ? static_cast<QApplication *>(QApplication::instance())
                                                        : new QApplication(Argc, Argv);
    return *app;
}

class DataSyncViewTest : public DataSyncFixture
{
protected:
    DataSyncViewTest() { App(); }

    //! Every shift from 2024-02-29 to today, the days picked through the date edits.
    void QueryAllShifts(TFrmTouchDataSync &view)
    {
        prompt.Expect(PromptKind::InputDate).Answer(core::StrToDateTime("2024-02-29"));
        QTest::mouseClick(view.findChild<QLineEdit *>("dtpBizdayFrom"), Qt::LeftButton);
        EXPECT_EQ(view.findChild<QLineEdit *>("dtpBizdayFrom")->text().toStdString(), "2024-02-29");
        view.findChild<QPushButton *>("btnQuery")->click();
    }

    ui::DialogContext dialogs;
};

TEST_F(DataSyncViewTest, TheGridShowsTheColoursAndTheTicksOfTheModel)
{
    AddShift(1, kDay, true, true);
    AddShift(2, kDay, false);
    AddShift(3, "20240229", true);
    TFrmTouchDataSync view(dialogs, Model());
    view.show();
    Model().Show();
    QTableWidget *grid = view.Grid();
    ASSERT_EQ(grid->columnCount(), 7);
    EXPECT_EQ(grid->horizontalHeaderItem(1)->text().toStdString(), "营业日(编号)");
    EXPECT_EQ(grid->horizontalHeaderItem(6)->text().toStdString(), "数据已上传");
    // the unsent ones only
    ASSERT_EQ(grid->rowCount(), 2);
    QueryAllShifts(view);
    ASSERT_EQ(grid->rowCount(), 3);
    auto rowOf = [&](const char *text) {
        for (int r = 0; r < grid->rowCount(); ++r)
            if (grid->item(r, 1)->text().toStdString() == text)
                return r;
        ADD_FAILURE() << text;
        return 0;
    };
    const int synced = rowOf("20240301-1");
    const int open = rowOf("20240301-2");
    const int closed = rowOf("20240229-3");
    EXPECT_FALSE(grid->item(synced, 0)->data(Qt::CheckStateRole).isValid()) << "no box once uploaded";
    EXPECT_EQ(grid->item(synced, 3)->foreground().color(), QColor(0x80, 0x80, 0x80));
    EXPECT_EQ(grid->item(open, 4)->background().color(), QColor(0xF8, 0xEA, 0xE4));
    EXPECT_EQ(grid->item(closed, 4)->background().style(), Qt::NoBrush);
    EXPECT_EQ(grid->item(closed, 0)->checkState(), Qt::Unchecked);

    // the header box ticks every box; a click on a row toggles its box
    view.HeaderBox()->click();
    EXPECT_EQ(grid->item(open, 0)->checkState(), Qt::Checked);
    EXPECT_EQ(grid->item(closed, 0)->checkState(), Qt::Checked);
    EXPECT_FALSE(grid->item(synced, 0)->data(Qt::CheckStateRole).isValid());
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualItemRect(grid->item(closed, 5)).center());
    EXPECT_EQ(grid->item(closed, 0)->checkState(), Qt::Unchecked);
    EXPECT_FALSE(Model().GetState().Rows[static_cast<std::size_t>(closed)].Checked);
    view.HeaderBox()->click();
    EXPECT_EQ(grid->item(open, 0)->checkState(), Qt::Unchecked);
}

TEST_F(DataSyncViewTest, KeysAndTheMenuReachTheirActionsAndF12Closes)
{
    TFrmTouchDataSync view(dialogs, Model());
    view.show();
    Model().Show();
    // the menu's entries in their order
    QStringList entries;
    for (QAction *action : view.Menu()->actions())
        entries << action->text();
    EXPECT_EQ(entries.join(",").toStdString(),
              "上传数据库,下载副屏图片,网络测试,下载全部商品资料,下载全部卡资料,下载商品图片,远程控制,下载报表,"
              "下载全部门店价格,下载全部消费券类型,下载全部门店,下载全部经营范围,清空门店缓存");
    // Ctrl+Alt+U asks its question; F6 does nothing and shows nothing
    prompt.ExpectConfirm("此上传模式仅适用于班次冲突的情况，确定要继续么？").Answer(false);
    QTest::keyClick(view.Grid(), Qt::Key_U, Qt::ControlModifier | Qt::AltModifier);
    QTest::keyClick(view.Grid(), Qt::Key_F6);
    EXPECT_TRUE(prompt.AllAnswered());
    // Ctrl+Alt+C: the card counters, without a shift
    prompt.ExpectMessage("当前没有营业班次，无法修复");
    QTest::keyClick(view.Grid(), Qt::Key_C, Qt::ControlModifier | Qt::AltModifier);
    // "远程控制" from the menu
    for (QAction *action : view.Menu()->actions())
        if (action->objectName() == "actDownTeamview")
            action->trigger();
    EXPECT_TRUE(screenHost.Called("remote assistance"));
    // F8: the test screen, then this screen is closed
    QTest::keyClick(view.Grid(), Qt::Key_F8);
    EXPECT_TRUE(screenHost.Called("ping screen"));
    EXPECT_FALSE(view.isVisible());
    EXPECT_EQ(view.result(), QDialog::Rejected);

    model.reset();
    TFrmTouchDataSync third(dialogs, Model());
    third.show();
    QTest::keyClick(third.findChild<QTableWidget *>("asgShiftTable"), Qt::Key_F12);
    EXPECT_FALSE(third.isVisible());
}

TEST_F(DataSyncViewTest, ThePingViewShowsTheStatisticsAndItsButtonsFollowTheTest)
{
    testsupport::ManualScheduler scheduler;
    synch::screens::RpcPingModel ping(screenHost, scheduler, "10.0.0.8");
    TFrmRpcPing view(dialogs, ping);
    view.show();
    auto *start = view.findChild<QPushButton *>("btnStart");
    auto *stop = view.findChild<QPushButton *>("btnStop");
    ASSERT_TRUE(start && stop);
    EXPECT_TRUE(start->isEnabled());
    EXPECT_FALSE(stop->isEnabled());
    EXPECT_EQ(view.findChild<QLineEdit *>("edtFailRate")->text().toStdString(), "0.00");
    screenHost.echoMs = 12;
    start->click();
    EXPECT_FALSE(start->isEnabled());
    EXPECT_TRUE(stop->isEnabled());
    scheduler.Advance(1000ms);
    scheduler.Advance(1000ms);
    EXPECT_EQ(view.findChild<QLineEdit *>("edtRPCCount")->text().toStdString(), "2");
    EXPECT_EQ(view.findChild<QLineEdit *>("edtMax")->text().toStdString(), "12");
    EXPECT_EQ(view.findChild<QLineEdit *>("edtStart")->text().toStdString(), "09:00:00");
    stop->click();
    EXPECT_TRUE(start->isEnabled());
    EXPECT_EQ(view.findChild<QLineEdit *>("edtStop")->text().toStdString(), "09:00:00");
    EXPECT_EQ(view.findChild<QLineEdit *>("edtTime")->text().toStdString(), "00:00");
    const std::string note = view.findChild<QPlainTextEdit *>("mmNote")->toPlainText().toStdString();
    EXPECT_THAT(note, ::testing::HasSubstr("#2 Reply 32 bytes from 10.0.0.8: time=12ms"));
    EXPECT_THAT(note, ::testing::HasSubstr("=== 2 有效发送,   2 接收,     0.00% 丢失, 12ms 平均值  ==="));
    view.findChild<QPushButton *>("btnCancel")->click();
    EXPECT_FALSE(view.isVisible());
}

TEST_F(DataSyncViewTest, TwoTickedShiftsGoUpFromTheMainWindowsDataSyncTileAndTheScreenCloses)
{
    SetBookAndBranch();
    server.AddGeneratedItems(kBook, 5);
    for (int i = 1; i <= 3; ++i)
        AddOrder("E" + std::to_string(i));
    const model::TShiftTable &first = AddShift(1, kDay, true);
    const model::TShiftTable &second = AddShift(1, "20240229", true);

    testsupport::TempDir programDir;
    auto clock = std::make_shared<core::FixedClock>("2024-03-01 09:00:00");
    shell::TAppContext context(config::AppPaths(programDir.Path(), programDir.Path() / "FrontTill"), clock);
    context.IsOnline = true;
    shell::TMainWindowEnv env;
    env.Context = &context;
    env.Session = &context.Session();
    env.Prompt = &prompt;
    env.Clock = clock;
    shell::TMainWindowModel window(std::move(env));
    shell::RegisterDataSyncScreen(
        [this] { return std::shared_ptr<synch::screens::IDataSyncHost>(&screenHost, [](auto *) {}); }, prompt,
        dialogs);

    bool shown = false;
    QTimer::singleShot(0, [&] {
        auto *screen = dynamic_cast<TFrmTouchDataSync *>(QApplication::activeModalWidget());
        ASSERT_TRUE(screen) << "the data-sync screen is open";
        shown = true;
        EXPECT_EQ(screen->Grid()->rowCount(), 2) << "the unsent shifts";
        screen->HeaderBox()->click();
        prompt.ExpectConfirm("确定要上传选中的营业日的营业数据么? 上传过程可能需要一段时间，请耐心等待！")
            .Answer(true);
        QTest::keyClick(screen->Grid(), Qt::Key_F4);
        if (screen->isVisible()) {
            ADD_FAILURE() << "the screen stays open";
            screen->reject();
        }
    });
    window.DataSyncTile();
    shell::RegisterFeatureEntry(shell::feature::kDataSync, {});
    EXPECT_TRUE(shown);
    EXPECT_TRUE(prompt.AllAnswered());
    std::vector<std::string> stored;
    for (const auto &shift : server.Tenant(kBook).Stored(fakecenter::stored::kShifts))
        stored.push_back(shift.value("shiftTableBizday", std::string()));
    EXPECT_THAT(stored, ::testing::UnorderedElementsAre("20240301", "20240229"));
    EXPECT_EQ(server.Tenant(kBook).Stored(fakecenter::stored::kOrders).size(), 3u);
    EXPECT_TRUE(Reread(first)->ShiftTableSynchronized);
    EXPECT_TRUE(Reread(second)->ShiftTableSynchronized);
    EXPECT_EQ(Rows("synch_log"), 1) << "the master data came after the shifts";
    EXPECT_TRUE(screenHost.Called("reset cache"));
}

TEST_F(DataSyncViewTest, BothScreensRenderTheirTextsInTheTillsFont)
{
    ASSERT_TRUE(ui::UseCjkFont());
    AddShift(1, kDay, true, true);
    AddShift(2, kDay, false);
    AddShift(3, "20240229", true);
    std::filesystem::create_directories("screenshots");
    TFrmTouchDataSync sync(dialogs, Model());
    sync.show();
    Model().ShowProgress(40, "正在下载分店");
    EXPECT_TRUE(ui::CheckVisibleText(sync).isEmpty()) << ui::CheckVisibleText(sync).join("; ").toStdString();
    EXPECT_TRUE(ui::SavePng(sync, "screenshots/data-sync.png"));

    testsupport::ManualScheduler scheduler;
    synch::screens::RpcPingModel ping(screenHost, scheduler, "10.0.0.8");
    TFrmRpcPing pingView(dialogs, ping);
    EXPECT_TRUE(ui::CheckVisibleText(pingView).isEmpty()) << ui::CheckVisibleText(pingView).join("; ").toStdString();
    EXPECT_TRUE(ui::SavePng(pingView, "screenshots/rpc-ping.png"));
}

} // namespace
} // namespace synchtest
