// The sale screen's letter, full and other keyboards offscreen on the real view: the letter
// keyboard's letters reach the input box as key events, the case key, "清除" and "退格", "输入法"
// opening the chooser for the box and "中/英" switching the box's input methods off; the item
// query showing the keyboard of its mode at the keyboards' size; the screen's keys that save
// the grids' layouts and the grid's current columns as a setting; the stock-check picture behind
// the line grid.
#include "UiTestApp.h"
#include "SaleFixture.h"
#include "ShortcutViewFixture.h"

#include "sale/SaleActions.h"
#include "sale/views/SaleFrameView.h"
#include "support/DeviceSettings.h"
#include "config/PosConfig.h"
#include "ui/TouchKeyboard.h"
#include "ui/WindowActivation.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

namespace sale::testing {
namespace {

//! The keys the box received, in order.
class KeyRecorder final : public QObject
{
public:
    std::vector<int> Keys;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress)
            Keys.push_back(static_cast<QKeyEvent *>(event)->key());
        return false;
    }
};

class SaleKeyboardsViewTest : public SaleTest
{
protected:
    SaleKeyboardsViewTest()
    {
        uitest::EnsureApp();
        actions.Bind("actQueryItem", [this] { Model().ActQueryItem(); });
        actions.Bind("actChangeEnglish", [this] { Model().ActChangeEnglish(); });
        actions.Bind("actInitCalcGrid", [this] { ran.push_back("actInitCalcGrid"); });
        actions.Bind("actInitDetailGrid", [this] { ran.push_back("actInitDetailGrid"); });
        Model().InitFrame();
        view = std::make_unique<SaleFrameView>(Model(), actions);
        view->resize(1024, 768);
        Model().EnterFrame();
        view->show();
        QApplication::processEvents();
    }
    ~SaleKeyboardsViewTest() override { view.reset(); }

    //! Clicks the key of that caption and lets the posted key events arrive.
    void Click(ETouchKeyboard keyboard, const std::string &caption)
    {
        const std::vector<TTouchKey> &keys = TouchKeyboardKeys(keyboard);
        for (std::size_t i = 0; i < keys.size(); ++i)
            if (keys[i].Caption == caption) {
                auto *button = view->Keyboard(keyboard)->findChild<QPushButton *>(QStringLiteral("key%1").arg(i));
                ASSERT_NE(button, nullptr) << caption;
                QTest::mouseClick(button, Qt::LeftButton);
                QApplication::processEvents();
                return;
            }
        FAIL() << "no key " << caption;
    }
    std::string Box() const { return view->InputBox()->text().toStdString(); }

    TSaleActionRunner actions{prompt};
    std::vector<std::string> ran;
    std::unique_ptr<SaleFrameView> view;
};

TEST(SaleKeyboards, TheKeyTablesInIndexOrder)
{
    const std::vector<TTouchKey> &letter = TouchKeyboardKeys(ETouchKeyboard::Letter);
    const std::vector<TTouchKey> &full = TouchKeyboardKeys(ETouchKeyboard::Full);
    const std::vector<TTouchKey> &other = TouchKeyboardKeys(ETouchKeyboard::Other);
    ASSERT_EQ(letter.size(), 30u);
    ASSERT_EQ(full.size(), 40u);
    ASSERT_EQ(other.size(), 30u);
    struct Case
    {
        const std::vector<TTouchKey> *Keys;
        std::size_t Index;
        const char *Caption;
        ETouchKeyClick Click;
    };
    for (const Case &c : {Case{&letter, 0, "大小写", ETouchKeyClick::CapsLock},
                          Case{&letter, 1, "输入法", ETouchKeyClick::InputMethod},
                          Case{&letter, 2, "Q", ETouchKeyClick::PostLetter},
                          Case{&letter, 27, "M", ETouchKeyClick::PostLetter},
                          Case{&letter, 28, "退格", ETouchKeyClick::PostBackspace},
                          Case{&letter, 29, "清除", ETouchKeyClick::Clear},
                          Case{&full, 1, "中/英", ETouchKeyClick::ChangeEnglish},
                          Case{&full, 11, "P", ETouchKeyClick::Type},
                          Case{&full, 28, "退格", ETouchKeyClick::TypeBackspace},
                          Case{&full, 29, "清除", ETouchKeyClick::Clear},
                          Case{&full, 30, "0", ETouchKeyClick::Type},
                          Case{&full, 39, "9", ETouchKeyClick::Type},
                          Case{&other, 1, "中/英", ETouchKeyClick::ChangeEnglish},
                          Case{&other, 12, "A", ETouchKeyClick::Type}}) {
        SCOPED_TRACE(c.Caption);
        EXPECT_EQ(c.Keys->at(c.Index).Caption, c.Caption);
        EXPECT_EQ(c.Keys->at(c.Index).Click, c.Click);
    }
}

TEST_F(SaleKeyboardsViewTest, TheLetterKeyboardPostsKeyEventsToTheInputBox)
{
    KeyRecorder keys;
    view->InputBox()->installEventFilter(&keys);
    Click(ETouchKeyboard::Letter, "Q");
    Click(ETouchKeyboard::Letter, "W");
    Click(ETouchKeyboard::Letter, "E");
    EXPECT_EQ(Box(), "QWE");
    EXPECT_EQ(keys.Keys, (std::vector<int>{Qt::Key_Q, Qt::Key_W, Qt::Key_E})) << "key events, not text";
    EXPECT_EQ(Model().View().InputText, "QWE") << "the model reads what was typed";
    Click(ETouchKeyboard::Letter, "退格");
    EXPECT_EQ(Box(), "QW");
    Click(ETouchKeyboard::Letter, "大小写");
    Click(ETouchKeyboard::Letter, "R");
    EXPECT_EQ(Box(), "QWr");
    Click(ETouchKeyboard::Letter, "清除");
    EXPECT_EQ(Box(), "");
    EXPECT_EQ(Model().View().InputText, "");

    QLineEdit *chosenFor = nullptr;
    view->ChooseInputMethod = [&chosenFor](QLineEdit &box) { chosenFor = &box; };
    Click(ETouchKeyboard::Letter, "输入法");
    EXPECT_EQ(chosenFor, view->InputBox());
    view->InputBox()->removeEventFilter(&keys);
}

TEST_F(SaleKeyboardsViewTest, ChineseEnglishSwitchesTheBoxsInputMethodsOff)
{
    view->InputBox()->setAttribute(Qt::WA_InputMethodEnabled, true);
    Click(ETouchKeyboard::Full, "中/英");
    EXPECT_FALSE(view->InputBox()->testAttribute(Qt::WA_InputMethodEnabled));
    EXPECT_EQ(log.Count("INFO", "中/英切换"), 0);
    // With no input method on the box the switch only says so.
    Click(ETouchKeyboard::Other, "中/英");
    EXPECT_FALSE(view->InputBox()->testAttribute(Qt::WA_InputMethodEnabled));
    EXPECT_EQ(log.Count("INFO", "中/英切换"), 1);
    Click(ETouchKeyboard::Full, "7");
    Click(ETouchKeyboard::Full, "K");
    EXPECT_EQ(Box(), "7K");
    Click(ETouchKeyboard::Other, "清除");
    EXPECT_EQ(Box(), "");
}

TEST_F(SaleKeyboardsViewTest, TheItemQueryShowsTheKeyboardOfItsModeAtTheKeyboardsSize)
{
    struct Case
    {
        int FilterType;
        bool FullKeyboardTenant;
        QWidget *Shown;
    };
    const Case cases[] = {{0, false, view->Keyboard(ETouchKeyboard::Other)},
                          {0, true, view->Keyboard(ETouchKeyboard::Full)},
                          {1, false, view->Keyboard(ETouchKeyboard::Letter)},
                          {2, false, view->NumericPad()}};
    const std::vector<QWidget *> all = {view->Keyboard(ETouchKeyboard::Letter), view->Keyboard(ETouchKeyboard::Full),
                                        view->Keyboard(ETouchKeyboard::Other), view->NumericPad()};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Shown->objectName().toStdString());
        tenants.Set("FullKeyboardTenants", c.FullKeyboardTenant ? std::vector<std::string>{"4020"}
                                                                : std::vector<std::string>{});
        Model().ItemFilterType = c.FilterType;
        actions.Run("actQueryItem");
        for (QWidget *panel : all)
            EXPECT_EQ(panel->isVisible(), panel == c.Shown) << panel->objectName().toStdString();
        actions.Run("actQueryItem");
        for (QWidget *panel : all)
            EXPECT_FALSE(panel->isVisible()) << "the second query hides it";
    }
    const TKeyboardLayout &sizes = Model().View().Keyboards;
    EXPECT_EQ(view->Keyboard(ETouchKeyboard::Letter)->size(), QSize(sizes.Letter.PanelWidth, sizes.Letter.PanelHeight));
    EXPECT_EQ(view->Keyboard(ETouchKeyboard::Full)->size(), QSize(sizes.Full.PanelWidth, sizes.Full.PanelHeight));
    EXPECT_EQ(view->Keyboard(ETouchKeyboard::Full)->findChild<QPushButton *>(QStringLiteral("key39"))->size(),
              QSize(sizes.Full.KeyWidth, sizes.Full.KeyHeight));

    // Stock-check mode hides them.
    Model().ItemFilterType = 0;
    actions.Run("actQueryItem");
    ASSERT_TRUE(view->Keyboard(ETouchKeyboard::Other)->isVisible());
    model::TCheckOrder order;
    Model().StartStockTake(order, "批量逐个盘点");
    EXPECT_FALSE(view->Keyboard(ETouchKeyboard::Other)->isVisible());
}

TEST_F(SaleKeyboardsViewTest, TheLayoutKeysAndTheGridsCurrentColumns)
{
    view->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    view->InputBox()->setFocus();
    QTest::keyClick(view->InputBox(), Qt::Key_D, Qt::ControlModifier | Qt::AltModifier);
    QTest::keyClick(view->InputBox(), Qt::Key_C, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(ran, (std::vector<std::string>{"actInitDetailGrid", "actInitCalcGrid"}));

    view->OrderGrid()->setColumnHidden(4, true);
    const std::unique_ptr<model::TGridCustomSetting> line = Model().CurrentGridColumnsPort(true);
    ASSERT_TRUE(line);
    EXPECT_EQ(line->GridName, "FmeRetailPosasgOrderDetail");
    std::vector<std::string> names;
    for (int i = 0; i < line->GetColSettings()->Count(); ++i)
        names.push_back(line->GetColSettings()->GetItems(i)->ColName);
    EXPECT_EQ(names, (std::vector<std::string>{"商品项目", "数量", "单价", "优惠金额", "小计金额"}))
        << "the row number's empty header has no setting";
    const model::TColumnCustomSetting &hidden = *line->GetColSettings()->GetItems(3);
    EXPECT_FALSE(hidden.ColVisable);
    EXPECT_EQ(hidden.ColWidth, 64);
    EXPECT_FALSE(line->GetColSettings()->GetItems(0)->ColHideEnable) << "the item's name stays";
    const std::unique_ptr<model::TGridCustomSetting> calc = Model().CurrentGridColumnsPort(false);
    EXPECT_EQ(calc->GridName, "FmeRetailPosasgCalc");
    EXPECT_EQ(calc->GetColSettings()->Count(), 3);
}

TEST_F(SaleKeyboardsViewTest, TheStockCheckPictureShowsBehindTheGridUntilTheModeEnds)
{
    QTableWidget &grid = *view->OrderGrid();
    const auto place = TSaleScreenModel::StockCheckPicturePlace(grid.width(), grid.height());
    // The middle of the picture, below the rows.
    const QPoint probe(place.Left + 140, place.Top + 55);
    const auto at = [&grid, probe] {
        QApplication::processEvents();
        return grid.viewport()->grab().toImage().pixel(probe);
    };
    const QRgb plain = at();
    model::TCheckOrder order;
    Model().StartStockTake(order, "批量逐个盘点");
    const QRgb shown = at();
    EXPECT_NE(shown, plain) << "the stock-check picture is painted";
    Model().SetStockTakeMode(false);
    EXPECT_EQ(at(), plain) << "leaving the mode removes it";
}

// A layout that names a key twice, or a key the screen keeps for itself, leaves the first owner
// working: F12 still leaves, the layout's own F12 is logged, and a configured Ctrl+Alt+C runs
// its action while the screen's layout key waits until the configuration lets the key go.
using SaleShortcutClashTest = SaleTest;

TEST_F(SaleShortcutClashTest, TheFirstOwnerOfAKeyKeepsIt)
{
    state.PosSettings = ShortcutsOn();
    PutStyle(ShortcutStyle({{"结算", "F12"}, {"挂单", "Ctrl+Alt+C"}, {"整单取消", "ctrl+alt+c"}}));
    RecordingFrame frame(Model(), prompt, {"actExit", "actPayment", "actSuspend", "actVoidOrder", "actInitCalcGrid"});
    ASSERT_TRUE(frame.active);
    const auto press = [&frame](QKeyCombination key) { return frame.Press(key, frame.view.InputBox()); };
    using Ran = std::vector<std::string>;

    EXPECT_EQ(press(Qt::ControlModifier | Qt::AltModifier | Qt::Key_C), Ran{"actInitCalcGrid"}) << "before entering";
    Model().EnterFrame();
    EXPECT_EQ(press(Qt::Key_F12), Ran{"actExit"});
    EXPECT_EQ(press(Qt::ControlModifier | Qt::AltModifier | Qt::Key_C), Ran{"actSuspend"});
    EXPECT_EQ(log.Count("ERROR", "快捷键[F12]设置出错."), 1);
    EXPECT_EQ(log.Count("ERROR", "快捷键[ctrl+alt+c]设置出错."), 1);
    ASSERT_TRUE(Model().ExitScreen());
    EXPECT_EQ(press(Qt::ControlModifier | Qt::AltModifier | Qt::Key_C), Ran{"actInitCalcGrid"}) << "after leaving";
}

// A refused scan stays selected for the next scan to replace: a key the layout gives an action
// (the member key "c") finds the box as the key would leave it, empty, and runs its action
// instead of typing its letter over the code.
TEST_F(SaleShortcutClashTest, AKeyOverARefusedScanRunsItsAction)
{
    state.PosSettings = ShortcutsOn();
    PutStyle(ShortcutStyle({{"会员录入", "c"}}));
    PutCatalogue();
    RecordingFrame frame(Model(), prompt, {"actVipCardUserInput"});
    ASSERT_TRUE(frame.active);
    Model().RunAction = [&frame](const std::string &name) { return frame.actions.Run(name); };
    Model().EnterFrame();
    Model().CanSell = true;
    QLineEdit &box = *frame.view.InputBox();
    prompt.Expect(testsupport::PromptKind::CloseOnly, "商品[6900001]不存在， 请确认输入的代码/条码是否正确！");
    QTest::keyClicks(&box, QStringLiteral("6900001"));
    QTest::keyClick(&box, Qt::Key_Return);
    ASSERT_TRUE(prompt.AllAnswered());
    ASSERT_EQ(box.selectedText(), QStringLiteral("6900001"));
    EXPECT_EQ(frame.Press(Qt::Key_C, &box), std::vector<std::string>{"actVipCardUserInput"});
    EXPECT_FALSE(box.text().contains(QLatin1Char('c')));
    // with a half-typed code the key types
    box.setText(QStringLiteral("69"));
    box.setCursorPosition(2);
    EXPECT_TRUE(frame.Press(Qt::Key_C, &box).empty());
    EXPECT_EQ(box.text(), QStringLiteral("69c"));
}

// A layout key with Alt and a digit runs its action wherever the focus is, and the digit never
// reaches the input box.
TEST_F(SaleShortcutClashTest, AltAndADigitRunTheLayoutsActionAndTypeNothing)
{
    state.PosSettings = ShortcutsOn();
    PutStyle(ShortcutStyle({{"结算", "Alt+4"}, {"挂单", "Alt+5"}, {"整单取消", "Alt+6"}, {"交易查询", "Alt+7"}}));
    RecordingFrame frame(Model(), prompt, {"actPayment", "actSuspend", "actVoidOrder", "actQueryPaidOrder"});
    ASSERT_TRUE(frame.active);
    Model().EnterFrame();
    using Ran = std::vector<std::string>;
    const struct
    {
        Qt::Key Key;
        const char *Action;
    } cases[] = {{Qt::Key_4, "actPayment"}, {Qt::Key_5, "actSuspend"}, {Qt::Key_6, "actVoidOrder"},
                 {Qt::Key_7, "actQueryPaidOrder"}};
    for (const auto &c : cases) {
        for (QWidget *target : {static_cast<QWidget *>(frame.view.InputBox()), static_cast<QWidget *>(&frame.view)}) {
            frame.view.InputBox()->clear();
            EXPECT_EQ(frame.Press(Qt::AltModifier | c.Key, target), Ran{c.Action}) << c.Action;
            EXPECT_EQ(frame.view.InputBox()->text(), QString()) << c.Action;
        }
    }
}

// As the X server delivers them (the digit's text with Alt, the keypad's digits with the keypad
// modifier too), the layout's Alt keys keep running their actions after each action's box was
// answered: a box that closes gives the keyboard back to the sale screen, where before the
// screen stayed inactive without a window manager and each digit was typed into the input box.
TEST_F(SaleShortcutClashTest, AltAndADigitStillRunTheirActionsAfterTheActionsBoxClosed)
{
    state.PosSettings = ShortcutsOn();
    PutStyle(ShortcutStyle({{"结算", "Alt+4"}, {"挂单", "Alt+5"}, {"整单取消", "Alt+6"}, {"交易查询", "Alt+7"}}));
    RecordingFrame frame(Model(), prompt, {});
    const ui::TWindowActivation activation; // after the frame: the frame brings up the application
    for (const char *name : {"actPayment", "actSuspend", "actVoidOrder", "actQueryPaidOrder"})
        frame.actions.Bind(name, [&frame, name] {
            frame.ran.push_back(name);
            QDialog box(&frame.view);
            QTimer::singleShot(0, &box, &QDialog::accept);
            box.exec();
        });
    ASSERT_TRUE(frame.active);
    Model().EnterFrame();
    const struct
    {
        Qt::Key Key;
        Qt::KeyboardModifiers Modifiers;
        const char *Text;
        const char *Action;
    } cases[] = {{Qt::Key_4, Qt::AltModifier, "4", "actPayment"},
                 {Qt::Key_5, Qt::AltModifier, "5", "actSuspend"},
                 {Qt::Key_6, Qt::AltModifier | Qt::KeypadModifier, "6", "actVoidOrder"},
                 {Qt::Key_7, Qt::AltModifier, "7", "actQueryPaidOrder"},
                 {Qt::Key_4, Qt::AltModifier | Qt::KeypadModifier, "4", "actPayment"}};
    for (const auto &c : cases) {
        frame.ran.clear();
        frame.view.InputBox()->clear();
        QTest::sendKeyEvent(QTest::Click, frame.view.InputBox(), c.Key, QString::fromLatin1(c.Text), c.Modifiers);
        QApplication::processEvents(); // the event loop between two keys
        EXPECT_EQ(frame.ran, std::vector<std::string>{c.Action}) << c.Action;
        EXPECT_EQ(frame.view.InputBox()->text(), QString()) << c.Action;
        EXPECT_EQ(QApplication::activeWindow(), &frame.view) << c.Action;
    }
}

} // namespace
} // namespace sale::testing
