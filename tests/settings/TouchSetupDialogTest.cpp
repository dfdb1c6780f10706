// The settings dialog offscreen: its size, pages and their order, the opening page and focus,
// the bound keys, a user's change reaching the rules, the entry's right check, and a picture
// of every page.
#include "SetupFixture.h"
#include "UiTestApp.h"
#include "CutTexts.h"

#include "settings/views/TouchSetupDialog.h"
#include "support/TestPaths.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QWheelEvent>

#include <filesystem>

namespace settings::testing {
namespace {

using testsupport::PromptKind;

// Works the real settings dialog over the fixture's temporary till: keys, clicks, picks and wheel
// turns go in through Qt, and the result is read from the widgets, the model or the fixture's
// counters. The model is created first and declared before the dialog, so it outlives it; what a
// save does comes separately from SaveEnvironment(). A message has to be queued on the scripted
// prompt before the key that raises it. Optional callbacks in the environment decide whether some
// buttons and actions show, so tests that need one build the environment themselves instead of
// calling Open().
class DialogTest : public SetupTest
{
protected:
    // Qt needs its application object before the first widget is built.
    DialogTest() { uitest::EnsureApp(); }

    // A hidden page keeps its index in the tab widget, so count() includes it. Only the visible
    // ones are returned, in tab order.
    std::vector<std::string> TabTexts(QTabWidget *tabs) const
    {
        std::vector<std::string> texts;
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->isTabVisible(i))
                texts.push_back(ui::S(tabs->tabText(i)));
        return texts;
    }
    ui::DialogContext context;
};

TEST_F(DialogTest, TheDialogShowsItsPagesOpensOnTheCardReaderAndBindsItsKeys)
{
    auto model = Open();
    TTouchSetupDialog dialog(*model, SaveEnvironment(), context);
    dialog.show();
    // Lets the pending show and layout events run before sizes and focus are read.
    QApplication::processEvents();
    EXPECT_EQ(dialog.size(), QSize(455, 495));
    EXPECT_FALSE(dialog.windowFlags().testFlag(Qt::WindowCloseButtonHint));
    EXPECT_EQ(dialog.font().pixelSize(), 12);
    EXPECT_EQ(TabTexts(dialog.Pages()),
              (std::vector<std::string>{"硬件配置", "系统设置", "底部按钮", "录入窗体", "语音提醒"}))
        << "the screen page and the order buttons wait for Ctrl+S";
    EXPECT_EQ(TabTexts(dialog.HardwarePages()),
              (std::vector<std::string>{"IC卡配置", "打印机选项", "客显配置", "钱箱配置", "电子秤",
                                        "其他设备"}))
        << "no recognition provider: no picture page";
    EXPECT_EQ(dialog.HardwarePages()->tabPosition(), QTabWidget::South);
    EXPECT_EQ(dialog.Pages()->currentIndex(), 0);
    EXPECT_EQ(dialog.HardwarePages()->currentIndex(), 0);
    // Asked of the dialog, not of the application, so the answer does not depend on the window
    // being active.
    EXPECT_EQ(dialog.focusWidget(), dialog.Control("btnCancel"));
    auto *printers = dialog.findChild<QComboBox *>("cbbWindowsPrinter");
    ASSERT_NE(printers, nullptr);
    EXPECT_EQ(printers->itemText(0), "Receipt-58");
    // The fixture has written no settings file, so this is the default value.
    EXPECT_EQ(dialog.findChild<QLineEdit *>("edtDeviceName")->text(), "PARLineDisplay");

    // A user's pick runs the rule; the view follows the model.
    auto *scale = dialog.findChild<QComboBox *>("cbbCalcType");
    ASSERT_NE(scale, nullptr);
    // Qt sends activated for a user's pick but not for setCurrentIndex, so the signal is emitted
    // directly to reach the rule.
    emit scale->activated(scale->findText("IND-231"));
    EXPECT_TRUE(model->Controls().Visible("edtCalcRate"));
    EXPECT_FALSE(dialog.Control("edtCalcRate")->isHidden());

    // Reveals the two waiting pages, 5 + 2 = 7, and moves to the screen page.
    QTest::keyClick(&dialog, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(ui::S(dialog.Pages()->tabText(dialog.Pages()->currentIndex())), "界面显示");
    EXPECT_EQ(TabTexts(dialog.Pages()).size(), 7u);

    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_FALSE(dialog.isVisible());

    // Closing only hides the dialog, so the same object is shown again for each way out.
    dialog.show();
    QTest::keyClick(&dialog, Qt::Key_F12);
    EXPECT_FALSE(dialog.isVisible());

    dialog.show();
    // F2 saves inside keyClick, so the answer must be waiting before the key is sent.
    prompt.Expect(PromptKind::Message, "配置文件保存成功。");
    QTest::keyClick(&dialog, Qt::Key_F2);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // One swap in total also shows that leaving by Esc and F12 stored nothing.
    EXPECT_EQ(swaps, 1);
}

TEST_F(DialogTest, AnOpenListTakesItsEscAndTheWheelTurnsOnlyTheFocusedList)
{
    auto model = Open();
    TTouchSetupDialog dialog(*model, SaveEnvironment(), context);
    dialog.show();
    QApplication::processEvents();
    auto *types = dialog.findChild<QComboBox *>("cbbCalcType");
    ASSERT_NE(types, nullptr);

    // Esc on the open list closes the list; the screen and its edits stay.
    dialog.HardwarePages()->setCurrentIndex(4);
    // Page 4, 电子秤, was made current first because a widget on a hidden page cannot take the focus.
    types->setFocus();
    types->showPopup();
    QApplication::processEvents();
    ASSERT_NE(QApplication::activePopupWidget(), nullptr);
    // The open list's keys reach its view.
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // Sent straight to the view, because a key sent to the dialog would pass the open list by.
    QApplication::sendEvent(types->view(), &esc);
    QApplication::processEvents();
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_TRUE(dialog.isVisible()) << "Esc on a list closed the settings screen";
    // With the list closed Esc is the screen's again.
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());

    // The wheel over a list without the focus scrolls the page, not the list.
    dialog.show();
    QApplication::processEvents();
    dialog.Control("btnCancel")->setFocus();
    // A delta of -120 is one notch downwards, which moves a list that accepts it to its next
    // entry.
    const auto turn = [types] {
        QWheelEvent wheel(QPointF(5, 5), types->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(types, &wheel);
    };
    // The entry must not be the last one, or the focused turn at the end would have nowhere to go.
    const int before = types->currentIndex();
    turn();
    EXPECT_EQ(types->currentIndex(), before);
    // StrongFocus takes the focus by Tab and click but not by wheel, as WheelFocus would.
    EXPECT_EQ(types->focusPolicy(), Qt::StrongFocus) << "the wheel gives no list the focus";
    types->setFocus();
    turn();
    EXPECT_NE(types->currentIndex(), before) << "the focused list turns";
}

TEST_F(DialogTest, TheSupportToolKeysShowTheRepairAreaAndItsTextReachesTheModel)
{
    auto model = Open();
    TTouchSetupDialog dialog(*model, SaveEnvironment(), context);
    dialog.show();
    QApplication::processEvents();
    // isHidden() reports the widget's own state, so the result does not depend on which page is in
    // front.
    EXPECT_TRUE(dialog.Control("RzMemo")->isHidden());
    QTest::keyClick(&dialog, Qt::Key_R, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_FALSE(dialog.Control("RzMemo")->isHidden());
    EXPECT_FALSE(dialog.Control("btnOrder")->isHidden());
    EXPECT_TRUE(dialog.Control("btnSql")->isHidden());
    // The two keys share the memo and swap its button: Ctrl+Alt+R shows btnOrder, Ctrl+Alt+Q shows
    // btnSql, and each hides the other.
    QTest::keyClick(&dialog, Qt::Key_Q, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_FALSE(dialog.Control("btnSql")->isHidden());
    EXPECT_TRUE(dialog.Control("btnOrder")->isHidden());
    auto *memo = dialog.findChild<QPlainTextEdit *>("RzMemo");
    ASSERT_NE(memo, nullptr);
    // Setting the text from code still raises the editor's change signal, so it takes the same
    // route to the model as typing. The line break must arrive as a plain newline.
    memo->setPlainText("SELECT 1\nFROM rdb$database");
    EXPECT_EQ(model->Controls().Text("RzMemo"), "SELECT 1\nFROM rdb$database");
    // The fixture reports the repair tools as not installed unless a test says otherwise, so the
    // repair key ends in this message.
    prompt.ExpectMessage("未找到数据库修复工具，请安装firebird3.0-utils");
    QTest::keyClick(&dialog, Qt::Key_D, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_TRUE(prompt.AllAnswered());
}

// Ctrl+Alt+S shows the quick set-up row whole on both till screens: its caption, the model list
// as wide as its longest model and the key, and the bar's keys (the self-check's too).
TEST_F(DialogTest, TheQuickSetUpRowShowsWholeOnBothTillScreens)
{
    // Without a Chinese font the measured widths would say nothing about the real captions, so the
    // test stops here.
    ASSERT_TRUE(ui::UseCjkFont());
    LoadRunning();
    // Model and dialog are new for each size, so the row starts hidden every time.
    for (const QSize size : uitest::kTillScreenSizes) {
        // with the self-check's key, as the till has it
        TTouchSetupEnvironment env = Environment();
        // An empty callback is enough: its presence makes the key appear, and it is not pressed
        // here.
        env.ShowServiceDesk = [] {};
        auto model = std::make_unique<TTouchSetupModel>(std::move(env));
        model->Create();
        TTouchSetupDialog dialog(*model, SaveEnvironment(), context);
        dialog.show();
        QApplication::processEvents();
        ASSERT_TRUE(dialog.Control("pnlType")->isHidden());
        QTest::keyClick(&dialog, Qt::Key_S, Qt::ControlModifier | Qt::AltModifier);
        ASSERT_FALSE(dialog.Control("pnlType")->isHidden());
        std::vector<std::string> cuts = uitest::CutTextsOnScreen(dialog, size);
        auto *types = dialog.findChild<QComboBox *>("cbbSystemType");
        ASSERT_NE(types, nullptr);
        // Guards the width check below, which would prove little on an empty or short list.
        ASSERT_GT(types->count(), 50);
        // The size hint is the width Qt asks for to show the contents. A shortfall joins the other
        // cuts, so one failure message names them all.
        if (types->width() < types->sizeHint().width())
            cuts.push_back("cbbSystemType is " + std::to_string(types->width()) + " px for its longest model's "
                           + std::to_string(types->sizeHint().width()));
        // The row has to fit inside the dialog's usual size; showing it must not make the window
        // grow.
        EXPECT_EQ(dialog.size(), QSize(455, 495));
        EXPECT_TRUE(cuts.empty()) << size.width() << " x " << size.height() << uitest::JoinedCuts(cuts);
        // The picture is only for looking at and is compared with nothing. The width in its name
        // keeps the sizes apart.
        ui::SavePng(dialog, QString::fromStdString((std::filesystem::temp_directory_path()
                                                    / ("quick_setup_" + std::to_string(size.width()) + ".png"))
                                                       .string()));
    }
}

TEST_F(DialogTest, EveryPageIsDrawnWithItsChineseTexts)
{
    // The recognition provider has to be stored before Open(), because the hardware picture page
    // appears only with one. StoreConfig also drops the loaded configuration, which makes Open()
    // read the file again.
    StoreConfig([](config::TConfig &f) { f.DBServer.AIType = "PellowAI"; });
    auto model = Open();
    TTouchSetupDialog dialog(*model, SaveEnvironment(), context);
    dialog.show();
    dialog.ShowConfig();
    const QString folder = QString::fromStdString(testsupport::InBuild(SCREENSHOT_DIR));
    for (int i = 0; i < dialog.HardwarePages()->count(); ++i) {
        dialog.Pages()->setCurrentIndex(0);
        dialog.HardwarePages()->setCurrentIndex(i);
        uitest::ExpectPicture(dialog, folder,
                              "settings-" + dialog.HardwarePages()->widget(i)->objectName().toStdString());
    }
    // Starts at 1 because page 0 holds the hardware pages, which the loop above has already drawn
    // one by one.
    for (int i = 1; i < dialog.Pages()->count(); ++i) {
        dialog.Pages()->setCurrentIndex(i);
        uitest::ExpectPicture(dialog, folder,
                              "settings-" + dialog.Pages()->widget(i)->objectName().toStdString());
    }
}

// The right comes from the role rows for ordinary users: u3 holds only 前台销售 and is refused. The
// admin user has no settings right either, yet gets in by its code.
TEST_F(DialogTest, TheEntryChecksTheRightAndFreesTheScreenOnEveryWayOut)
{
    const struct
    {
        const char *Code;
        std::vector<std::string> Rights;
        bool Opens;
    } cases[] = {
        {"u3", {"前台销售"}, false},
        {"u1", {"前台系统设置"}, true},
        {"admin", {}, true},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.Code);
        LogIn(UserWithRights(row.Code, row.Rights));
        LoadRunning();
        // Queued only for the refused user; for the others an unexpected tip would have no answer
        // waiting.
        if (!row.Opens)
            prompt.Expect(PromptKind::Tip, "当前用户没有[前台系统设置][查询]权限！");
        int shown = 0;
        // The callback is handed the finished dialog and plays the user. It is not called when the
        // right is missing, so the count tells whether the screen opened.
        ShowTouchSetupForm(Environment(), SaveEnvironment(), context, [&](TTouchSetupDialog &dialog) {
            ++shown;
            dialog.show();
            QTest::keyClick(&dialog, Qt::Key_Escape);
        });
        EXPECT_EQ(shown, row.Opens ? 1 : 0);
        EXPECT_TRUE(prompt.AllAnswered());
    }
    EXPECT_EQ(swaps, 0) << "cancel stores nothing";
}

} // namespace
} // namespace settings::testing

namespace settings::testing {
namespace {

TEST_F(DialogTest, TheFormatActionsOpenTheReportFormatManagerByKeyAndButton)
{
    {
        // without the manager the three actions are hidden and do nothing
        auto plain = Open();
        TTouchSetupDialog dialog(*plain, SaveEnvironment(), context);
        for (const char *action : {"actDesignReport", "actDesignDetailReport", "actDesignAdjustReport"})
            EXPECT_FALSE(plain->Controls().Visible(action)) << action;
        // There is no callback to count here; the key and the click only have to pass without
        // effect.
        QTest::keyClick(&dialog, Qt::Key_D, Qt::ControlModifier);
        plain->UserClick("actDesignDetailReport");
    }
    // The block above has already loaded the configuration through Open(), so this matters only if
    // that block changes.
    if (!running)
        LoadRunning();
    TTouchSetupEnvironment env = Environment();
    int opened = 0;
    env.ShowReportFormats = [&opened] { ++opened; };
    TTouchSetupModel model(std::move(env));
    model.Create();
    TTouchSetupDialog dialog(model, SaveEnvironment(), context);
    dialog.show();
    QApplication::processEvents();
    EXPECT_EQ(model.Controls().At("actDesignReport").Caption, "格式设置");
    EXPECT_EQ(model.Controls().At("actDesignDetailReport").Caption, "标签格式设计");
    EXPECT_EQ(model.Controls().At("actDesignAdjustReport").Caption, "设计报损格式");
    // The count runs on through the test, 1 to 4, so a key or click that fired twice would break
    // the next expectation.
    QTest::keyClick(&dialog, Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(opened, 1) << "Ctrl+D";
    QTest::keyClick(&dialog, Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(opened, 2) << "Ctrl+F";
    // The button carries its action's name, so the lookup also proves that the action has a real
    // button on the page.
    auto *label = dialog.findChild<QPushButton *>("actDesignDetailReport");
    ASSERT_NE(label, nullptr);
    label->click();
    EXPECT_EQ(opened, 3) << "the label printer's button";
    auto *receipt = dialog.findChild<QPushButton *>("actDesignReport");
    ASSERT_NE(receipt, nullptr);
    receipt->click();
    EXPECT_EQ(opened, 4) << "the receipt printer's button";
    EXPECT_TRUE(dialog.isVisible()) << "the settings screen stays open";
}

} // namespace
} // namespace settings::testing
