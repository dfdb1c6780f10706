// The real dialogs, offscreen: keys and taps reach the models, the guards read the injected
// clock, and keypads type into the focused box. Behaviour itself is proven on the models.
#include "UiTestApp.h"
#include "ui/ProgressWindow.h"
#include "ui/QtDispatcher.h"
#include "ui/QtPrompt.h"
#include "ui/ScreenRender.h"
#include "ui/TFrmConfirmDialog.h"
#include "ui/TFrmDateInput.h"
#include "ui/TFrmInputNumberic.h"
#include "ui/TFrmNumberInput.h"
#include "ui/TFrmPassword.h"
#include "ui/TFrmSelectCombox.h"
#include "ui/TFrmStringInput.h"
#include "CutTexts.h"
#include "ui/TableWidgetPages.h"
#include "ui/TouchDialog.h"
#include "ui/TouchKeyboard.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QScreen>
#include <QTimer>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using core::ConfirmVariant;

// Drives the dialogs with simulated keys, clicks and posted events, and checks what they show,
// accept and refuse. The fixture owns a fixed clock, a context that carries it into the dialogs,
// and a list of the messages they raise, so a test changes the context before it builds the dialog
// concerned. Time moves only when a test advances the clock, and TickNow then lets a dialog act on
// the new time. Keypad taps type through posted events, so Deliver runs before typed text is read.
// Prompts that block their caller are answered from a zero timer set before the call.
class DialogWidgetTest : public ::testing::Test
{
protected:
    // The context keeps a pointer to the fixture's clock, and its message callback writes into the
    // fixture's list. Dialogs are locals of the test bodies, so they are gone before either member
    // is. gtest builds a new fixture for each test, so a test can change the context without
    // affecting the next one. The width 1024 lies below the 1100 at which the message font
    // changes.
    void SetUp() override
    {
        // Qt cannot create a widget before the QApplication exists, so this comes before anything
        // a test body builds.
        uitest::EnsureApp();
        context.clock = &clock;
        context.screenWidth = 1024;
        context.showMessage = [this](const std::string &text) { shown.push_back(text); };
    }
    //! Runs the posted key events of the keyboards.
    static void Deliver() { QCoreApplication::sendPostedEvents(); }

    // Stands still until a test advances it, so the limits in milliseconds can be hit exactly. Its
    // date is also the "today" the date dialog starts from.
    core::FixedClock clock{"2024-05-01 09:30:00"};
    ui::DialogContext context;
    // Grows through the whole test and is never emptied. Comparing the whole list with one text
    // therefore also proves that no second message was raised.
    std::vector<std::string> shown;
};

TEST_F(DialogWidgetTest, ConfirmIgnoresEnterWithin500ms)
{
    ui::TFrmConfirmDialog box(ConfirmVariant::Confirm, "确定要删除当前商品吗？", false, context);
    box.show();
    EXPECT_EQ(box.objectName(), "FrmConfirmDialog");
    EXPECT_EQ(box.size(), QSize(579, 88));
    EXPECT_TRUE(box.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_FALSE(box.OkButton()->isEnabled());
    // No time has passed since the box opened, so the guard drops this Enter.
    QTest::keyClick(&box, Qt::Key_Return);
    EXPECT_TRUE(box.isVisible()) << "an Enter meant for the window behind";
    clock.Advance(500);
    // The OK button's enabled state follows the tick, not the clock alone. With exactly 500 ms
    // elapsed the guard is already over.
    box.TickNow();
    EXPECT_TRUE(box.OkButton()->isEnabled());
    QTest::keyClick(&box, Qt::Key_Return);
    EXPECT_FALSE(box.isVisible());
    EXPECT_EQ(box.result(), QDialog::Accepted);
}

// The close-only refusal of an unknown code: the next scan's digits are answered with one tone
// and its Enter closes the box, as a close, never as a confirmation.
// A box over a dialog keeps off the dialog's fields: centred where it would hide one, it sits
// over the dialog's foot instead; where it hides none it stays centred.
TEST_F(DialogWidgetTest, ABoxOverADialogKeepsOffItsFields)
{
    const QRect screen = QApplication::primaryScreen()->availableGeometry();
    for (const bool fieldsInTheMiddle : {true, false}) {
        SCOPED_TRACE(fieldsInTheMiddle ? "fields in the middle" : "fields at the top");
        QDialog deposit;
        deposit.setModal(true);
        deposit.setGeometry(QRect(QPoint(0, 0), QSize(450, 545)).translated(screen.center() - QPoint(225, 272)));
        std::vector<QLineEdit *> fields;
        // The dialog is 545 high, so a box 88 high centred on it covers about 228 to 316. Starting
        // at 200, the fields fill 200 to 362 and the centred box would hide some of them. Starting
        // at 10 they end at 172, well above it, so the box may stay centred.
        const int top = fieldsInTheMiddle ? 200 : 10;
        for (int i = 0; i < 6; ++i) {
            auto *field = new QLineEdit(&deposit);
            field->setGeometry(70, top + i * 28, 360, 22);
            fields.push_back(field);
        }
        deposit.show();
        QApplication::processEvents();
        // Without a modal dialog beneath, the box would have nothing to keep clear of and the
        // checks below would prove nothing.
        ASSERT_EQ(QApplication::activeModalWidget(), &deposit);
        ui::TFrmConfirmDialog box(ConfirmVariant::Confirm, "当前存款金额为0，是否继续？", false, context);
        box.show();
        QApplication::processEvents();
        // The box's frame is in screen coordinates while a field's geometry is relative to its
        // dialog, so each field is mapped to the screen before the two are compared.
        for (QLineEdit *field : fields)
            EXPECT_FALSE(box.frameGeometry().intersects(QRect(field->mapToGlobal(QPoint(0, 0)), field->size())))
                << box.y() << " over a field at " << field->mapToGlobal(QPoint(0, 0)).y();
        if (fieldsInTheMiddle)
            EXPECT_LE(box.frameGeometry().bottom(), deposit.frameGeometry().bottom()) << "over the dialog's foot";
        // Two pixels of tolerance cover the rounding of the centres of even-sized rectangles.
        if (!fieldsInTheMiddle)
            EXPECT_LE(std::abs(box.frameGeometry().center().y() - screen.center().y()), 2) << "centred";
        box.hide();
        deposit.hide();
    }
}

TEST_F(DialogWidgetTest, TheScannersEnterClosesTheCloseOnlyBoxAndItsDigitsAreHeard)
{
    int tones = 0;
    // Set before the box is built from the context. The lambda counts into a local declared ahead
    // of the box, so the counter outlives it.
    context.refusedKeyTone = [&tones] { ++tones; };
    ui::TFrmConfirmDialog box(ConfirmVariant::CloseOnly, "商品[5]不存在， 请确认输入的条码是否正确！", false, context);
    box.show();
    QTest::keyClick(&box, Qt::Key_Return);
    EXPECT_TRUE(box.isVisible()) << "an Enter meant for the window behind";
    clock.Advance(500);
    box.TickNow();
    // The clock does not move between these thirteen digits, and together they give one tone
    // instead of thirteen.
    QTest::keyClicks(&box, QStringLiteral("6900000000175"));
    EXPECT_EQ(tones, 1) << "one tone for the scan the box cannot take";
    QTest::keyClick(&box, Qt::Key_Return);
    EXPECT_FALSE(box.isVisible());
    // Enter closes the box here, yet the result stays Rejected, so a caller that tests for
    // Accepted reads the close as a no.
    EXPECT_EQ(box.result(), QDialog::Rejected);
}

TEST_F(DialogWidgetTest, MessageBoxClosesItselfAfterFiveSecondsAsCancel)
{
    ui::TFrmConfirmDialog box(ConfirmVariant::Message, "保存成功", true, context);
    box.show();
    EXPECT_FALSE(box.CloseButton()->isVisible());
    // The box is 579 wide and the button 76, with a margin of 6 at the right edge, which puts OK
    // at x = 497.
    EXPECT_EQ(box.OkButton()->x(), 579 - 6 - 76) << "OK takes the close button's place";
    // 4999 ms and then 1 more pin the limit at exactly 5000 ms. Each step needs its own tick,
    // because the box closes itself from the tick and no key is sent.
    clock.Advance(4999);
    box.TickNow();
    EXPECT_TRUE(box.isVisible());
    clock.Advance(1);
    box.TickNow();
    EXPECT_FALSE(box.isVisible());
    EXPECT_EQ(box.result(), QDialog::Rejected);
}

TEST_F(DialogWidgetTest, MessageFontIsFourteenOnWideScreens)
{
    // These two widths sit on either side of the limit: 1100 still gets 11 points and 1101 is the
    // first to get 14.
    for (const int width : {1100, 1101}) {
        context.screenWidth = width;
        ui::TFrmConfirmDialog box(ConfirmVariant::Message, "保存成功", false, context);
        // Found by object name, as in the other layout tests below, so renaming the label in the
        // dialog makes these lookups return null.
        const auto *tips = box.findChild<QLabel *>("pnlTips");
        ASSERT_NE(tips, nullptr);
        EXPECT_EQ(tips->font().pointSize(), width > 1100 ? 14 : 11) << width;
    }
}

// The login's list of open operations and the manager's last list run to many lines: the box
// of a long text holds them on both till screens, growing to the screen's room and scrolling what
// is past it from its first line, never cut at its top and bottom.
TEST_F(DialogWidgetTest, ALongListIsReadWholeOnBothScreens)
{
    // The height checks rest on how the Chinese text is measured, so without a font for it the
    // test stops here.
    ASSERT_TRUE(ui::UseCjkFont());
    // Builds a heading and one long line per operation. The counter starts at 11 and reaches 40
    // for thirty lines, so the number keeps two digits and the lines are equally long.
    const auto list = [](int lines) {
        std::string text = "以下资金操作仍未完成：";
        for (int i = 1; i <= lines; ++i)
            text += "\n[微信支付退款]单号[4020052606100000" + std::to_string(10 + i)
                    + "]金额[18.80]时间[2026-12-15 09:30:00]（退款号[402005260610000010A]）（已按[资金已发生]核实，待对方应答后由系统完成）";
        return text;
    };
    for (const QSize size : uitest::kTillScreenSizes)
        for (const int lines : {1, 4, 30}) {
            SCOPED_TRACE(::testing::Message() << size.width() << " x " << lines);
            context.screenWidth = size.width();
            ui::TFrmConfirmDialog box(ConfirmVariant::LongMessage, list(lines), false, context);
            ui::Render(box);
            EXPECT_LE(box.height(), size.height()) << "the box runs off the screen";
            const auto *tips = box.findChild<QLabel *>("pnlTips");
            ASSERT_NE(tips, nullptr);
            // heightForWidth gives the height the wrapped text needs at the label's present width.
            // A label lower than that would lose lines.
            EXPECT_GE(tips->height(), tips->heightForWidth(tips->width())) << "the text is cut";
            const auto *scroll = box.findChild<QScrollArea *>("scrTips");
            // The scroll area exists only when the box needs it, so its absence is no failure.
            // With it, the label may be taller than the box, and it is the scroll area that must
            // fit inside. Without it, the label itself must fit.
            if (scroll) {
                EXPECT_EQ(scroll->widget(), tips);
                EXPECT_EQ(scroll->verticalScrollBar()->value(), 0) << "read from its first line";
                EXPECT_LE(scroll->geometry().bottom(), box.height());
            } else {
                EXPECT_LE(tips->geometry().bottom(), box.height());
            }
            const auto *ok = box.findChild<QPushButton *>("btnOK");
            ASSERT_NE(ok, nullptr);
            EXPECT_TRUE(QRect(QPoint(0, 0), box.size()).contains(ok->geometry()));
        }
}

// A box sizes itself to its text, whatever the box: the shift's cash question answered with its
// close key tells why the shift cannot be closed with the payment's number, amount and the
// payment service's own words, and a reversal the centre failed lists what went back and what
// did not. Each is read whole on both till screens, the box inside the screen and its buttons
// inside the box.
TEST_F(DialogWidgetTest, EveryBoxHoldsItsTextOnBothScreens)
{
    ASSERT_TRUE(ui::UseCjkFont());
    const std::string shiftCash =
        "交班现金收入单号[40200526061000001234]金额[1288.50]元支付结果未知，核实前不能交班，请勿重复支付！\r\n"
        "支付服务应答：[12003]交易超时，请稍后查询订单状态后再试（渠道[微信支付]商户单号[402005260610000012340001]）";
    const std::string reversal =
        "RPC ERROR：调用中心服务[PosOrderRpc.reverseOrder]失败：Connection reset by peer\r\n"
        "单据[40200526061000004321]反结账未完成。\r\n已退回：现金 20.00、储值卡[8800000012345678] 35.50\r\n"
        "未确认退回：微信支付 18.80（退款号[402005260610000043210A]）、银联卡 66.00（参考号[123456789012]）\r\n"
        "请核实后再次反结账，已退回的款项不会重复退回。";
    // Listed by hand, so a newly added variant is covered only once it is entered here.
    const ConfirmVariant variants[] = {ConfirmVariant::Confirm, ConfirmVariant::Message, ConfirmVariant::LongMessage,
                                       ConfirmVariant::Timed, ConfirmVariant::CloseOnly};
    for (const QSize size : uitest::kTillScreenSizes)
        for (const std::string &text : {shiftCash, reversal}) {
            context.screenWidth = size.width();
            // Held by pointer to the base class, because widgets cannot be copied and the order
            // dialogs added below are a derived type. The same checks then run on both kinds.
            std::vector<std::unique_ptr<ui::TFrmConfirmDialog>> boxes;
            for (const ConfirmVariant variant : variants)
                boxes.push_back(std::make_unique<ui::TFrmConfirmDialog>(variant, text, false, context));
            boxes.push_back(std::make_unique<ui::TFrmConfirmOrderDialog>(true, text, context));
            boxes.push_back(std::make_unique<ui::TFrmConfirmOrderDialog>(false, text, context));
            for (std::size_t i = 0; i < boxes.size(); ++i) {
                ui::TFrmConfirmDialog &box = *boxes[i];
                // In a failure, boxes 0 to 4 follow the order of the variants, 5 is the order
                // question and 6 the order tip. The 12 counts bytes, with three for each Chinese
                // character in UTF-8. It ends on a whole character in both texts: four characters
                // of the first, and nine ASCII bytes plus the wide colon of the second.
                SCOPED_TRACE(::testing::Message() << size.width() << " box " << i << " " << text.substr(0, 12));
                const std::vector<std::string> cuts = uitest::CutTextsOnScreen(box, size);
                EXPECT_TRUE(cuts.empty()) << uitest::JoinedCuts(cuts);
                EXPECT_LE(box.height(), size.height()) << "the box runs off the screen";
                const auto *tips = box.findChild<QLabel *>("pnlTips");
                ASSERT_NE(tips, nullptr);
                EXPECT_GE(tips->height(), tips->heightForWidth(tips->width())) << "the text is cut";
                // isVisibleTo tells whether a button would show if its box were shown, so buttons
                // the variant hides are left out even when the box itself is not on screen.
                for (const QPushButton *button : box.findChildren<QPushButton *>())
                    if (button->isVisibleTo(&box))
                        EXPECT_TRUE(QRect(QPoint(0, 0), box.size()).contains(button->geometry()))
                            << button->objectName().toStdString();
            }
        }
    // a short text keeps the box its own size
    ui::TFrmConfirmDialog shortText(ConfirmVariant::Message, "保存成功", false, context);
    EXPECT_EQ(shortText.height(), 88);
}

// The question's help opens the shop's help picture; where the till has none, there is no help
// key to open an empty window that no key closes.
TEST_F(DialogWidgetTest, TheHelpKeyIsThereOnlyWithAPictureToShow)
{
    QTemporaryDir pictures;
    ASSERT_TRUE(pictures.isValid());
    // The round without pictures has to come first: files saved in the second round stay in the
    // directory until the test ends.
    for (const bool withPicture : {false, true}) {
        SCOPED_TRACE(withPicture ? "with the pictures" : "without");
        if (withPicture)
            for (const char *name : {"help.png", "cardhelp1.png"}) {
                QImage picture(20, 20, QImage::Format_RGB32);
                picture.fill(Qt::white);
                ASSERT_TRUE(picture.save(pictures.filePath(name)));
            }
        context.imagesDir = pictures.path();
        for (const bool question : {true, false}) {
            ui::TFrmConfirmOrderDialog box(question, "线上支付结果未知，请核实！", context);
            // isVisible is false for any child of a window that is not shown, so without this call
            // the round with pictures would fail.
            box.show();
            const auto *help = box.findChild<QPushButton *>("btnHelp");
            // The button is created in both cases and merely hidden when there is no picture, so a
            // null here means a missing button, not a missing picture.
            ASSERT_NE(help, nullptr);
            EXPECT_EQ(help->isVisible(), withPicture) << (question ? "the question" : "the tip");
        }
    }
}

TEST_F(DialogWidgetTest, OrderTipHasNoCancelKey)
{
    ui::TFrmConfirmOrderDialog box(false, "消费卡扣款失败，请重新结账！", context);
    box.show();
    EXPECT_NE(box.findChild<QPushButton *>("btnHelp"), nullptr);
    // The tip has no cancel, so Esc must leave it open. The confirm box further down does close on
    // Esc.
    QTest::keyClick(&box, Qt::Key_Escape);
    EXPECT_TRUE(box.isVisible());
    clock.Advance(500);
    // Ctrl+A confirms here. No tick follows the clock's advance, so the key guard reads the clock
    // when the key arrives, unlike the button's enabled state.
    QTest::keyClick(&box, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(box.result(), QDialog::Accepted);
}

TEST_F(DialogWidgetTest, QtPromptConfirmGivesFalseOnEsc)
{
    ui::QtPrompt prompt(context);
    QWidget *seen = nullptr;
    // confirm blocks until its box closes. The zero timer fires inside the box's own event loop,
    // where the box is the active modal window. Esc is taken although the clock has not moved, so
    // the 500 ms guard that holds Enter back does not cover it.
    QTimer::singleShot(0, [&] {
        seen = QApplication::activeModalWidget();
        if (seen != nullptr)
            QTest::keyClick(seen, Qt::Key_Escape);
    });
    EXPECT_FALSE(prompt.confirm("确定要删除当前商品吗？"));
    // A false result alone could also come from a prompt that never opened a box. The box may
    // already be destroyed here, so the pointer is compared with null and must not be used
    // otherwise.
    EXPECT_NE(seen, nullptr);
}

TEST_F(DialogWidgetTest, QtPromptConfirmGivesTrueOnEnterAfterTheGuard)
{
    ui::QtPrompt prompt(context);
    // Both Enters go out in one timer shot. The first arrives at 0 ms and is dropped, the second
    // at 500 ms and confirms. A failed assert in the lambda leaves the lambda only, not the test.
    QTimer::singleShot(0, [&] {
        QWidget *box = QApplication::activeModalWidget();
        ASSERT_NE(box, nullptr);
        QTest::keyClick(box, Qt::Key_Return);
        clock.Advance(500);
        QTest::keyClick(box, Qt::Key_Return);
    });
    EXPECT_TRUE(prompt.confirm("确定要删除当前商品吗？"));
}

TEST_F(DialogWidgetTest, CodeBoxDropsKeysOtherThanLettersDigitsAndComma)
{
    ui::TFrmStringInput dialog(
        core::StringInputModel(core::StringInputMode::Code, ""), "", true, context);
    dialog.show();
    QTest::keyClicks(dialog.Edit(), "a-1 ,B");
    // Of the six typed characters the minus and the space are dropped, which leaves "a1,B". Upper
    // and lower case are kept.
    EXPECT_EQ(dialog.Edit()->text(), "a1,B");
    EXPECT_FALSE(dialog.Edit()->testAttribute(Qt::WA_InputMethodEnabled));
    EXPECT_FALSE(dialog.Keyboard()->Key(",")->isVisible()) << "no comma key unless asked for";
    EXPECT_EQ(dialog.findChild<QWidget *>("pnlIme"), nullptr);
    // This one is never shown; its height is compared as built. It is a plain text box, which the
    // code box must undercut by at least 50 pixels because it goes without the input method panel.
    ui::TFrmStringInput text(core::StringInputModel(core::StringInputMode::Text, ""), "", false, context);
    EXPECT_LE(dialog.height(), text.height() - 50) << "shorter by the panel";
    EXPECT_LE(dialog.Keyboard()->geometry().bottom(), dialog.height()) << "the keyboard whole";
}

// A search asked with a long title (the assemble/split's item search) keeps a box wide enough
// for a whole code, the title whole above it, on both till screens.
TEST_F(DialogWidgetTest, ALongTitleLeavesTheBoxItsWidthOnBothTillScreens)
{
    ASSERT_TRUE(ui::UseCjkFont());
    for (const QSize size : uitest::kTillScreenSizes) {
        context.screenWidth = size.width();
        // The short title is the counterpart: the layout has to hold with a title that needs much
        // room and with one that needs little.
        for (const char *title : {"请输入商品名称、速记码、代码进行“模糊查找”：", "请输入："}) {
            ui::TFrmStringInput dialog(core::StringInputModel(core::StringInputMode::Text, title), "6901234567890123",
                                       false, context);
            const std::vector<std::string> cuts = uitest::CutTextsOnScreen(dialog, size);
            EXPECT_TRUE(cuts.empty()) << size.width() << " " << title << uitest::JoinedCuts(cuts);
            EXPECT_TRUE(dialog.Keyboard()->geometry().bottom() < dialog.height()) << "the keyboard whole " << title;
        }
    }
}

TEST_F(DialogWidgetTest, KeyboardTapReachesTheFocusedBox)
{
    ui::TFrmStringInput dialog(
        core::StringInputModel(core::StringInputMode::Text, ""), "x", false, context);
    dialog.show();
    // Letters are lower case until Shift is tapped, and the keys add to the text that was there.
    // The box goes from "x" to "xq", "xqW" and "xqW1", Back takes it to "xqW" again, and the comma
    // gives "xqW,".
    dialog.Keyboard()->Key("Q")->click();
    dialog.Keyboard()->Key("Shift")->click();
    dialog.Keyboard()->Key("W")->click();
    dialog.Keyboard()->Key("1")->click();
    dialog.Keyboard()->Key("Back")->click();
    dialog.Keyboard()->Key(",")->click();
    // The taps have only queued their key events so far. Read before this call, the box would not
    // hold the typed text yet.
    Deliver();
    EXPECT_EQ(dialog.Edit()->text(), "xqW,");
}

TEST_F(DialogWidgetTest, MemoOneByteOverIsRefusedAndStaysOpen)
{
    ui::TFrmStringInput dialog(
        core::StringInputModel(core::StringInputMode::Memo, "请输入整单备注：", false, 4),
        "",
        true,
        context);
    dialog.show();
    // The limit of 4 counts a Chinese character as two bytes, not the three it takes in UTF-8.
    // This text makes 2 + 2 + 1 = 5 and is refused; without the letter it makes 4 and is taken.
    dialog.Edit()->setText(QString::fromUtf8("备注a"));
    QTest::keyClick(dialog.Edit(), Qt::Key_Return);
    EXPECT_EQ(shown, std::vector<std::string>{"已超过最大备注信息，请重新输入！"});
    EXPECT_TRUE(dialog.isVisible());
    dialog.Edit()->setText(QString::fromUtf8("备注"));
    // F2 confirms in the same way as Enter.
    QTest::keyClick(dialog.Edit(), Qt::Key_F2);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.Text(), "备注");
}

TEST_F(DialogWidgetTest, QuickMemoIsAppendedAfterAComma)
{
    // Stands in for the memo chooser. The picked text holds a comma of its own, which must come
    // through unchanged.
    context.selectQuickMemo = [] { return std::optional<std::string>("少冰,打包"); };
    ui::TFrmStringInput dialog(
        core::StringInputModel(core::StringInputMode::Memo, "", false, 200), "加急", true, context);
    dialog.show();
    auto *select = dialog.findChild<QPushButton *>("btnSelect");
    ASSERT_NE(select, nullptr);
    EXPECT_TRUE(select->isVisible());
    select->click();
    // The text already there stays in front, and one comma joins the two parts. The dialog is
    // still open: Text gives the present content without a confirmation.
    EXPECT_EQ(dialog.Text(), "加急,少冰,打包");
}

TEST_F(DialogWidgetTest, NumberKeypadWorksOnlyAfter100ms)
{
    ui::TFrmNumberInput dialog(core::NumberInputModel::Number(), 0, "", "", false, context);
    dialog.show();
    EXPECT_EQ(dialog.Box()->text(), "0.000");
    // Tap is called directly, because Qt ignores click() on a disabled button. This way the keypad
    // itself has to turn the key down.
    dialog.Keypad()->Tap({ui::KeypadKey::Kind::Char, "7", QChar('7')});
    // The queue is emptied before the check. Otherwise an unchanged box could just mean that the
    // key event was still waiting.
    Deliver();
    EXPECT_EQ(dialog.Box()->text(), "0.000") << "the tap that opened the dialog";
    clock.Advance(100);
    dialog.TickNow();
    EXPECT_TRUE(dialog.Keypad()->isEnabled());
    dialog.Keypad()->Key("7")->click();
    dialog.Keypad()->Key(".")->click();
    dialog.Keypad()->Key("5")->click();
    Deliver();
    // The preset value is selected when the dialog opens, so 7 replaces "0.000" instead of joining
    // it, and the next keys build "7." and "7.5".
    EXPECT_EQ(dialog.Box()->text(), "7.5") << "the first key replaces the selected value";
    dialog.Keypad()->Key(QString::fromUtf8("双倍"))->click();
    // Doubling 7.5 gives 15, written with three decimals. The text is right without a Deliver, so
    // this key changes the box at once instead of queueing a key event.
    EXPECT_EQ(dialog.Box()->text(), "15.000");
    QTest::keyClick(dialog.Box(), Qt::Key_Return);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_DOUBLE_EQ(dialog.Value(), 15);
}

TEST_F(DialogWidgetTest, KeypadCaptionsCarryKeysWithTheShortcutOption)
{
    ui::TFrmNumberInput plain(core::NumberInputModel::Number(), 0, "", "", false, context);
    EXPECT_NE(plain.Keypad()->Key(QString::fromUtf8("确定")), nullptr);
    // Set between the two dialogs, so the first is built without it and the second with it. Key
    // finds a button by its full caption, so the option also changes the name under which a key is
    // looked up.
    context.shortcutsShown = true;
    ui::TFrmNumberInput keyed(core::NumberInputModel::Number(), 0, "", "", false, context);
    EXPECT_NE(keyed.Keypad()->Key(QString::fromUtf8("确定(Enter)")), nullptr);
    EXPECT_NE(keyed.Keypad()->Key(QString::fromUtf8("取消(ESC)")), nullptr);
}

TEST_F(DialogWidgetTest, QuantityOverMaximumAndReductionRight)
{
    core::NumberInputModel model = core::NumberInputModel::Number();
    model.SetMaximum(10);
    model.SetCurrent(3);
    ui::TFrmNumberInput dialog(model, 3, "", "商品单位：公斤", true, context);
    dialog.show();
    EXPECT_EQ(dialog.Title()->styleSheet(), "color: red;");
    // 11 is over the maximum of 10. The refusal quotes the maximum with three decimals and leaves
    // the dialog open.
    dialog.Box()->setText("11");
    QTest::keyClick(dialog.Box(), Qt::Key_Return);
    EXPECT_EQ(shown, std::vector<std::string>{"最大录入数量10.000，请修改数量！"});
    EXPECT_TRUE(dialog.isVisible());

    // With no maximum set, going from 3 down to 2 is held back by the right alone.
    core::NumberInputModel unlimited = core::NumberInputModel::Number();
    unlimited.SetCurrent(3);
    bool granted = false;
    // Reads the flag by reference, so the test can grant the right while the dialog is open.
    unlimited.SetRightCheck([&](const std::string &, const std::string &) { return granted; });
    ui::TFrmNumberInput reduce(unlimited, 3, "", "", false, context);
    reduce.show();
    reduce.Box()->setText("2");
    QTest::keyClick(reduce.Box(), Qt::Key_Return);
    EXPECT_TRUE(reduce.isVisible()) << "a cashier without the right cannot confirm";
    granted = true;
    // The same Enter now passes, so the right is asked for again on each attempt and an earlier
    // refusal is not remembered.
    QTest::keyClick(reduce.Box(), Qt::Key_Return);
    EXPECT_EQ(reduce.result(), QDialog::Accepted);
    EXPECT_DOUBLE_EQ(reduce.Value(), 2);
}

TEST_F(DialogWidgetTest, DateDialogHasNoKeysAndReturnsTheDayAtOneSecond)
{
    ui::TFrmDateInput dialog(core::TDateTime(), context);
    dialog.show();
    EXPECT_EQ(dialog.Box()->text(), "2024-05-01") << "0 starts at today by the clock";
    // Neither Enter nor Esc does anything here; the date is confirmed with the keypad's own key.
    QTest::keyClick(dialog.Box(), Qt::Key_Return);
    QTest::keyClick(dialog.Box(), Qt::Key_Escape);
    EXPECT_TRUE(dialog.isVisible());
    // The last day before 1900, one day short of the earliest date allowed.
    dialog.Box()->setText("1899-12-31");
    dialog.Keypad()->Key(QString::fromUtf8("确定"))->click();
    EXPECT_EQ(shown, std::vector<std::string>{"时间输入不能早于1900年！"});
    // The refused date is still in the box, so it is selected for the new digits to replace it.
    // The eight digits come without separators and the box puts in the dashes: 20240229 becomes
    // 2024-02-29, a leap day.
    dialog.Box()->selectAll();
    for (const char *key : {"2", "0", "2", "4", "0", "2", "2", "9"})
        dialog.Keypad()->Key(key)->click();
    Deliver();
    EXPECT_EQ(dialog.Box()->text(), "2024-02-29");
    dialog.Keypad()->Key(QString::fromUtf8("确定"))->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // The returned value lies one second past midnight, so it is not equal to the bare date. Code
    // that compares it with a plain day must allow for that.
    EXPECT_EQ(core::DateTimeToStr(dialog.Date()), "2024-02-29 00:00:01");
}

TEST_F(DialogWidgetTest, PasswordPadAfter200msAndBlanksKept)
{
    ui::TFrmPassword dialog("请输入会员卡密码", context);
    dialog.show();
    EXPECT_EQ(dialog.Box()->echoMode(), QLineEdit::Password);
    // At 199 ms the pad still drops the tap, and 1 ms more opens it. The number keypad above opens
    // after 100 ms already.
    clock.Advance(199);
    dialog.Keypad()->Key("1")->click();
    Deliver();
    EXPECT_EQ(dialog.Box()->text(), "");
    clock.Advance(1);
    dialog.TickNow();
    dialog.Keypad()->Key("1")->click();
    Deliver();
    EXPECT_EQ(dialog.Box()->text(), "1");
    dialog.Keypad()->Key("CE")->click();
    // Blanks alone count as no password. The password confirmed below keeps its outer blanks, so
    // they are left out of the check for emptiness but not out of the result.
    dialog.Box()->setText("  ");
    QTest::keyClick(dialog.Box(), Qt::Key_F2);
    EXPECT_EQ(shown, std::vector<std::string>{"请输入密码！"});
    dialog.Box()->setText(" 12 ");
    QTest::keyClick(dialog.Box(), Qt::Key_Return);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.Password(), " 12 ");
}

TEST_F(DialogWidgetTest, PriceWithTwoPointsEmptiesTheBox)
{
    ui::TFrmInputNumberic dialog("修改项目单价", "请输入项目单价", 10.5, context);
    dialog.show();
    // The starting price is shown without padding zeros, unlike the quantity box, which opens with
    // three decimals.
    EXPECT_EQ(dialog.Box()->text(), "10.5");
    dialog.Box()->setText("1.2.3");
    QTest::keyClick(dialog.Box(), Qt::Key_Return);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.Box()->text(), "");
    // Text that is no number is cleared without a message. The dialog stays open for a new entry.
    EXPECT_TRUE(shown.empty());
}

TEST_F(DialogWidgetTest, ChooserTapsAndRedCurrentCell)
{
    // The cells are filled row by row, five to a row, so the sixth item lands in cell (1, 0) and
    // cell (1, 3) stays empty.
    ui::TFrmSelectCombox dialog(
        {"现金", "银行卡", "储值卡", "微信", "支付宝", "积分"}, "请选择", context);
    dialog.show();
    EXPECT_TRUE(dialog.Cell(0, 0)->styleSheet().contains("red"));
    QTest::keyClick(&dialog, Qt::Key_Right);
    // The red marks the current cell and has to move with it; two red cells would leave it unclear
    // what is chosen.
    EXPECT_TRUE(dialog.Cell(0, 1)->styleSheet().contains("red"));
    EXPECT_FALSE(dialog.Cell(0, 0)->styleSheet().contains("red"));
    QTest::keyClicks(&dialog, "abc");
    EXPECT_TRUE(dialog.isVisible()) << "typed characters are dropped";
    dialog.Cell(1, 3)->click();
    EXPECT_TRUE(dialog.isVisible()) << "an empty cell chooses nothing";
    dialog.Cell(1, 0)->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.Chosen().value_or(""), "积分");
}

TEST_F(DialogWidgetTest, QtPromptSelectComboWithOnlyEmptyItemsShowsNothing)
{
    ui::QtPrompt prompt(context);
    // No timer is set to answer a chooser. If one opened here, the call would block the test
    // instead of returning.
    EXPECT_FALSE(prompt.selectCombo({"", ""}));
}

TEST_F(DialogWidgetTest, QtPromptSelectComboGivesTheFirstEqualItem)
{
    ui::QtPrompt prompt(context);
    QTimer::singleShot(0, [] {
        auto *chooser = dynamic_cast<ui::TFrmSelectCombox *>(QApplication::activeModalWidget());
        ASSERT_NE(chooser, nullptr);
        chooser->Cell(0, 2)->click(); // the second "现金": empty items are not offered
    });
    // Leaving out the empty item, the cells hold items 1, 2 and 3 of the list. The tapped third
    // cell is item 3, but the answer is looked up by text and the first equal text is at index 1.
    // The fallback 99 lies outside the list, so an empty result cannot pass for an index.
    EXPECT_EQ(prompt.selectCombo({"", "现金", "银行卡", "现金"}).value_or(99), 1u);
}

TEST_F(DialogWidgetTest, QtPromptInputQuantityReturnsTheTypedValue)
{
    ui::QtPrompt prompt(context);
    QTimer::singleShot(0, [] {
        auto *dialog = dynamic_cast<ui::TFrmNumberInput *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->Title()->text(), QString::fromUtf8("商品单位：个"));
        // The preset 3 is selected, so typing 5 gives 5 and not 35. Keys typed into the box work
        // at once, without the 100 ms the keypad waits.
        QTest::keyClicks(dialog->Box(), "5");
        QTest::keyClick(dialog->Box(), Qt::Key_Return);
    });
    EXPECT_EQ(prompt.inputQuantity(3, "个", 10).value_or(-1), 5);
}

TEST_F(DialogWidgetTest, ProgressHandleShowsStepsAndCloses)
{
    ui::QtPrompt prompt(context);
    auto progress = prompt.progress("数据同步", 100);
    // The prompt hands back a general progress handle. The cast reaches the concrete type, which
    // gives access to its window.
    auto *handle = dynamic_cast<ui::ProgressHandle *>(progress.get());
    ASSERT_NE(handle, nullptr);
    progress->set(35, "正在下载商品资料");
    EXPECT_EQ(handle->Window()->Position(), 35);
    EXPECT_EQ(handle->Window()->StepText(), QString::fromUtf8("正在下载商品资料"));
    progress->set(500, "完成");
    EXPECT_EQ(handle->Window()->Position(), 100) << "held to the maximum";
    progress->close();
    // Closing clears the pointer, so Window has to be checked for null once the handle may have
    // been closed.
    EXPECT_EQ(handle->Window(), nullptr);
}

// An operation that is usually over at once (the sale screen's opening, what it reads read
// ahead) opens no progress window while it is quick: a window shown and painted for a few
// milliseconds only covers the screen it opens and turns the event loop in its middle. Once a
// step comes after it has run for a moment, the window shows with that step.
TEST_F(DialogWidgetTest, AProgressOfAQuickOperationShowsOnlyOnceItLasts)
{
    // One step and what it should lead to. AtMs counts from the making of the handle, not from the
    // step before, and Shown tells whether the window must exist directly after the step.
    struct TStep
    {
        int AtMs;
        int Position;
        const char *Text;
        bool Shown;
    };
    struct TCase
    {
        const char *Name;
        std::vector<TStep> Steps;
    };
    // A step at 99 ms opens no window and one at 100 ms does, so the delay includes its own limit.
    // The last case shows that a window once opened stays and follows the next step, at 401 ms,
    // only 1 ms later.
    const std::vector<TCase> cases = {
        {"over at once", {{0, 10, "正在进入收银界面", false}, {2, 60, "正在准备分组信息", false}, {5, 100, "正在准备辅屏", false}}},
        {"a step just before the delay", {{99, 50, "正在进入收银界面", false}}},
        {"a step at the delay", {{0, 10, "正在进入收银界面", false}, {100, 80, "正在准备商品资料", true}}},
        {"the steps after a long one", {{0, 10, "正在进入收银界面", false}, {400, 60, "正在准备分组信息", true},
                                         {401, 90, "正在准备辅屏", true}}},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        // A made-up time that the handle reads through the lambda by reference. It is declared
        // before the handle, which therefore never outlives it, and no real waiting takes place.
        auto now = std::chrono::steady_clock::time_point{} + std::chrono::hours(1);
        const auto start = now;
        ui::SlowProgressHandle progress("正在进入收银界面", 100, ui::SlowProgressHandle::kDelay, [&now] { return now; });
        for (const TStep &step : c.Steps) {
            now = start + std::chrono::milliseconds(step.AtMs);
            progress.set(step.Position, step.Text);
            // Checked directly after the step with no event loop turned in between, so set itself
            // must have opened the window. The assert stops the test on a mismatch, because the
            // lines below would use a null window.
            ASSERT_EQ(progress.Window() != nullptr, step.Shown) << "at " << step.AtMs << " ms";
            if (step.Shown) {
                EXPECT_TRUE(progress.Window()->isVisible());
                EXPECT_EQ(progress.Window()->Position(), step.Position);
                EXPECT_EQ(progress.Window()->StepText(), QString::fromUtf8(step.Text));
            }
        }
        progress.close();
        EXPECT_EQ(progress.Window(), nullptr);
        // a step after the close shows nothing again
        now += std::chrono::seconds(1);
        // By now the delay is long past, so it is the close, and not a short running time, that
        // keeps the window away.
        progress.set(100, "正在准备辅屏");
        EXPECT_EQ(progress.Window(), nullptr);
    }
    // the till's prompt gives the quick operation's progress this handle, and shows nothing as
    // it is made
    ui::QtPrompt prompt(context);
    const auto quick = prompt.progressIfSlow("正在进入收银界面", 100);
    const auto *handle = dynamic_cast<const ui::SlowProgressHandle *>(quick.get());
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(handle->Window(), nullptr);
}

// A wait whose operation runs on the screen thread and reports no step before it ends (a card
// deposit's booking and its read-backs) is painted as it opens: the cashier sees that the till
// waits, and for what.
TEST_F(DialogWidgetTest, AWaitThatReportsNoStepIsPaintedAsItOpens)
{
    // Installed on the application, the filter sees the events of every object in this thread and
    // counts the paint events of progress windows. Returning false lets each event go on to its
    // receiver, so counting does not disturb the painting.
    struct PaintCounter final : QObject
    {
        int Painted = 0;
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            if (event->type() == QEvent::Paint && dynamic_cast<ui::ProgressWindow *>(watched))
                ++Painted;
            return false;
        }
    } counter;
    // Has to be in place before the progress is made, because the painting looked for happens
    // inside that call.
    qApp->installEventFilter(&counter);
    ui::QtPrompt prompt(context);
    const auto progress = prompt.progress("正在向会员中心提交存款，请稍候…", 100);
    // the operation would start here, without returning to the event loop
    EXPECT_GT(counter.Painted, 0) << "the window is shown but never painted while the operation runs";
    qApp->removeEventFilter(&counter);
}

// A wait started from a modal window (a card fee's "等待用户支付") opens over it, and a wait
// started from nothing in the middle of the screen; never in the screen's top-left corner.
TEST_F(DialogWidgetTest, AProgressWindowOpensOverTheWindowItWasStartedFrom)
{
    ui::QtPrompt prompt(context);
    {
        // The inner scope ends the first wait: its progress handle goes first and the payment
        // window after it, so the second wait starts with no window beneath it.
        QWidget payment;
        payment.setWindowModality(Qt::ApplicationModal);
        payment.setGeometry(500, 150, 500, 400);
        payment.show();
        auto progress = prompt.progress("等待用户支付", 100);
        // Cast to a reference, so a handle of another type throws here instead of giving a null
        // pointer.
        const QWidget *window = dynamic_cast<ui::ProgressHandle &>(*progress).Window();
        EXPECT_TRUE(payment.frameGeometry().contains(window->frameGeometry()))
            << "at " << window->x() << "," << window->y();
    }
    auto progress = prompt.progress("数据同步", 100);
    const QWidget *window = dynamic_cast<ui::ProgressHandle &>(*progress).Window();
    const QRect screen = window->screen()->availableGeometry();
    // A few pixels of tolerance, as the frame and the rounding of the centre can shift the window
    // slightly.
    EXPECT_LE(std::abs(window->frameGeometry().center().x() - screen.center().x()), 4);
    EXPECT_LE(std::abs(window->frameGeometry().center().y() - screen.center().y()), 4);
}

TEST_F(DialogWidgetTest, DispatcherRunsWorkerResultsOnTheUiThread)
{
    // Belongs to the thread that runs the test. Qt delivers an object's posted events in the
    // object's own thread, and that is where the results must run.
    QObject screen;
    ui::QtDispatcher dispatcher(&screen);
    std::thread::id ranOn;
    std::thread worker([&] { dispatcher.Post([&] { ranOn = std::this_thread::get_id(); }); });
    // After the join the worker has finished and can no longer write, so reading ranOn does not
    // race with it. A default thread id stands for no thread, which shows that the posted function
    // has not run yet.
    worker.join();
    EXPECT_EQ(ranOn, std::thread::id()) << "nothing runs on the worker";
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(ranOn, std::this_thread::get_id());

    bool ran = false;
    {
        // Destroyed at the end of this block with the call still queued. Qt removes the events
        // waiting for a destroyed object, so the delivery after the block finds nothing to run.
        QObject gone;
        ui::QtDispatcher late(&gone);
        late.Post([&] { ran = true; });
    }
    QCoreApplication::sendPostedEvents();
    EXPECT_FALSE(ran) << "a result for a screen that is gone is dropped";
}

TEST_F(DialogWidgetTest, PageTurnerMovesTheTable)
{
    QTableWidget table(11, 2);
    table.resize(300, 200);
    // The table takes ownership of its items and deletes them with itself.
    for (int r = 0; r < 11; ++r)
        table.setItem(r, 0, new QTableWidgetItem(QString::number(r)));
    ui::TableWidgetPages pages(table);
    // With five rows to a page, the eleven rows make pages starting at rows 0, 5 and 10. Pages are
    // counted from 0, so page 2 holds the last row alone.
    core::TPageTurner turner(pages, 5);
    turner.NextPage();
    EXPECT_EQ(table.currentRow(), 5);
    turner.GoToPage(2);
    EXPECT_EQ(table.currentRow(), 10);
    // Page 3 would start at row 15, past the end, and the table is hidden instead of showing wrong
    // rows.
    turner.GoToPage(3);
    EXPECT_TRUE(table.isHidden());
}

} // namespace

namespace {

//! A dialog with a code box whose Enter looks the code up, as the coupon write-off and the
//! history's number box do: the dialog takes F2 and F12 itself and leaves Enter and Esc to the
//! box while it has the focus.
class CodeLookupDialog final : public ui::TouchDialog
{
public:
    explicit CodeLookupDialog(const ui::DialogContext &context)
        : TouchDialog(context, nullptr, true)
        , m_code(new QLineEdit(this))
        , m_other(new QLineEdit(this))
    {
        m_other->move(0, 40);
        QObject::connect(m_code, &QLineEdit::returnPressed, this,
                         [this] { LookedUp.push_back(ui::S(m_code->text())); });
        InstallKeyRouting();
    }
    QLineEdit *Code() const { return m_code; }
    QLineEdit *Other() const { return m_other; }
    // One entry for each lookup, so a second entry would reveal that an Enter reached the box
    // twice.
    std::vector<std::string> LookedUp;
    // Counts each key offered to the dialog, whether it is then taken or declined.
    int DialogKeys = 0;

protected:
    // True means that the dialog has taken the key and it goes no further; false leaves it to the
    // focused box. Enter is taken only while the focus is outside the code box. Esc is never
    // taken, and F2 and F12 are taken without doing anything.
    bool OnDialogKey(core::PromptKey key, const QKeyEvent &) override
    {
        ++DialogKeys;
        if (key == core::PromptKey::Enter && focusWidget() != m_code) {
            accept();
            return true;
        }
        return key == core::PromptKey::F2 || key == core::PromptKey::F12;
    }

private:
    QLineEdit *m_code;
    QLineEdit *m_other;
};

TEST_F(DialogWidgetTest, AKeyTheDialogDeclinesReachesTheFocusedBoxOnceAndNeverClosesTheDialog)
{
    CodeLookupDialog dialog(context);
    dialog.show();
    dialog.Code()->setFocus();
    QTest::keyClicks(dialog.Code(), "6900000000014");
    QTest::keyClick(dialog.Code(), Qt::Key_Return);
    EXPECT_EQ(dialog.LookedUp, std::vector<std::string>{"6900000000014"}) << "a scanner ends with Enter";
    // The thirteen digits are not counted, so plain typing is not offered to the dialog as a key.
    // The Enter is, exactly once.
    EXPECT_EQ(dialog.DialogKeys, 1) << "offered to the dialog once, not once per parent";
    QTest::keyClick(dialog.Code(), Qt::Key_Escape);
    EXPECT_TRUE(dialog.isVisible()) << "a declined Esc is not Qt's own reject";
    QTest::keyClick(dialog.Code(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(dialog.Code()->selectedText(), "6900000000014");

    // What the dialog takes never reaches the box.
    QTest::keyClick(dialog.Code(), Qt::Key_F2);
    // F2 was taken by the dialog, so the code box saw no Enter and the number of lookups stays at
    // one.
    EXPECT_EQ(dialog.LookedUp.size(), 1u);
    dialog.Other()->setFocus();
    // With the focus in the other box the dialog takes Enter itself and accepts, and the code box
    // looks nothing up.
    QTest::keyClick(dialog.Other(), Qt::Key_Return);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.LookedUp.size(), 1u);
}

} // namespace

namespace {

//! The captions of the buttons of the modal window shown now, then closes it with Esc.
std::vector<std::string> ButtonsOfTheModalWindow()
{
    std::vector<std::string> captions;
    QWidget *window = QApplication::activeModalWidget();
    // The marker takes the place of the captions, so a missing window shows up in the caller's
    // comparison, and no key is sent to a null window.
    if (!window)
        return {"<no window>"};
    for (const QPushButton *button : window->findChildren<QPushButton *>())
        if (button->isVisible())
            captions.push_back(button->text().toStdString());
    // The Esc is what lets the blocked prompt return. The captions are copied first, since the
    // buttons may be gone once the window closes.
    QTest::keyClick(window, Qt::Key_Escape);
    return captions;
}

TEST_F(DialogWidgetTest, SystemBoxesAndTheFileDialogSpeakTheTillsWords)
{
    ui::QtPrompt prompt(context);
    std::vector<std::string> seen;
    // Set before the prompt, which does not return until its window is closed. Each of these
    // timers overwrites the list with the captions of the next window.
    QTimer::singleShot(0, [&] { seen = ButtonsOfTheModalWindow(); });
    prompt.systemBox("提示", "报表格式下载成功！", core::SystemIcon::Information);
    EXPECT_EQ(seen, std::vector<std::string>{"确定"});
    // a system box is the till's one box, sized to its text: the shortcut help, a refusal
    std::string shownAs;
    QTimer::singleShot(0, [&] {
        QWidget *window = QApplication::activeModalWidget();
        // The name is copied while the window still exists; after the prompt returns, the window
        // may be gone.
        shownAs = window ? window->objectName().toStdString() : "<no window>";
        if (window)
            QTest::keyClick(window, Qt::Key_Escape);
    });
    prompt.systemBox("错误", "退货数量不能大于原单可退数量！", core::SystemIcon::Error);
    EXPECT_EQ(shownAs, "FrmConfirmDialog");

    QTimer::singleShot(0, [&] { seen = ButtonsOfTheModalWindow(); });
    EXPECT_FALSE(prompt.systemQuestion("提示", "确定要退出吗？", core::QuestionIcon::Question));
    // The order of the buttons in the window is not what is tested here. Sorting compares the
    // UTF-8 bytes, which puts 否 before 是.
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, (std::vector<std::string>{"否", "是"}));

    QTimer::singleShot(0, [&] { seen = ButtonsOfTheModalWindow(); });
    EXPECT_EQ(prompt.chooseOpenFile("(*.fr3)|*.fr3"), std::nullopt);
    EXPECT_NE(std::find(seen.begin(), seen.end(), "打开"), seen.end());
    EXPECT_NE(std::find(seen.begin(), seen.end(), "取消"), seen.end());
    // Lower-case letters and the capitals O and C are searched for, so a caption left in English,
    // such as "Open" or "Cancel", is caught.
    for (const std::string &caption : seen)
        EXPECT_EQ(caption.find_first_of("abcdefghijklmnopqrstuvwxyzOC"), std::string::npos) << caption;
}

} // namespace
