// The payment screen's window and the cash and bank-card dialogs offscreen: what they show, the
// keys they take, the touch pad's delay, and pictures of each.
#include "CheckoutFixture.h"
#include "ScriptedDialogs.h"
#include "UiTestApp.h"
#include "CutTexts.h"
#include "checkout/payment/PaymentScreenModel.h"
#include "checkout/partners/PartnerRefunds.h"
#include "checkout/views/TFrmTouchPayment.h"
#include "checkout/views/TenderInputDialogs.h"
#include "ui/TouchKeyboard.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

namespace checkouttest {
namespace {

using checkout::PaymentKey;

// The tests lay real Qt windows over the checkout models and read the widgets back, so a broken
// link between key, model and widget shows as a wrong text, state or dialog result. For the
// payment screen a model is built from ScreenParts() and an order, shown, and then handed to its
// window together with context, which carries the fake clock and the screen width. The cash and
// bank-card dialogs sit directly on their input models and write into a TPayment. Answers must be
// scripted before the event that needs them: in dialogs for the tender dialogs, in prompt for
// message and number boxes.
class PaymentViewsTest : public TenderTest
{
protected:
    void SetUp() override
    {
        TenderTest::SetUp();
        uitest::EnsureApp();
        // The windows borrow the test's clock, so time in them moves only when a test advances it.
        // The base SetUp runs first, before its clock is fetched.
        context.clock = clock.get();
        context.screenWidth = 1280;
    }
    checkout::PaymentScreenParts ScreenParts()
    {
        // Put together afresh on every call from the fixture's members; a test that needs other
        // options sets them before calling this.
        return checkout::PaymentScreenParts{Parts(), dialogs, refunds, options};
    }

    ui::DialogContext context;
    ScriptedDialogs dialogs;
    checkout::PartnerRefunds refunds{{}};
    checkout::PaymentScreenOptions options;
};

// On both till screens every key of the payment screen shows its caption and its key whole
// ("储值卡查询(F2)", "银联卡(PgUp)", "确认支付(F8)"), and the screen stays inside the screen.
TEST_F(PaymentViewsTest, EveryKeyCaptionShowsWholeOnBothTillScreens)
{
    // Widths measured below mean something only with a font that has the Chinese glyphs, so the
    // test stops here without one.
    ASSERT_TRUE(ui::UseCjkFont());
    for (const QSize size : uitest::kTillScreenSizes) {
        // The width has to be in the context before the window is constructed with it; each size
        // therefore gets its own model and window.
        context.screenWidth = size.width();
        checkout::PaymentScreenModel model(ScreenParts(), MakeOrder({{100, 20}, {200, 30.40}}));
        model.Show();
        checkout::TFrmTouchPayment screen(model, context);
        // a till that has every tender: all keys of both panels in sight
        for (QPushButton *key : screen.findChildren<QPushButton *>())
            key->setVisible(true);
        // Taken after all keys were made visible, so that keys a till would normally hide are
        // measured too.
        const std::vector<std::string> cuts = uitest::CutTextsOnScreen(screen, size);
        for (PaymentKey key : {PaymentKey::QueryIcCard, PaymentKey::BankCard, PaymentKey::Pay}) {
            QPushButton *button = screen.Button(key);
            const QString caption = button->text();
            // Checks the button's width against its caption directly, as a second measure beside
            // the search for cut texts: text width plus margin must fit.
            EXPECT_GE(button->width(), QFontMetrics(button->font()).horizontalAdvance(caption) + uitest::kTextMargin)
                << size.width() << ": " << caption.toStdString();
        }
        EXPECT_TRUE(cuts.empty()) << size.width() << " x " << size.height() << uitest::JoinedCuts(cuts);
        // The width is part of the file name, which keeps the picture of one till size from
        // overwriting the other's.
        ui::SavePng(screen, QString::fromStdString(testsupport::InBuild(SCREENSHOT_DIR)) + "/payment-keys-"
                                + QString::number(size.width()) + ".png");
    }
}

TEST_F(PaymentViewsTest, TheScreenShowsTheModelAndItsKeysSettleAndClose)
{
    options.PayHide = "HIDE";
    checkout::PaymentScreenModel model(ScreenParts(), MakeOrder({{100, 20}, {200, 30.40}, {300, 18}}));
    model.Show();
    checkout::TFrmTouchPayment screen(model, context);
    screen.show();
    EXPECT_EQ(screen.windowTitle(), QString::fromUtf8("收款结账"));
    // The total is split over two widgets: 20 + 30.40 + 18 = 68.40 shows as "68" here and "40" in
    // PayMoneyRound.
    EXPECT_EQ(screen.PayMoney()->text(), "68");
    EXPECT_EQ(screen.PayMoneyRound()->text(), "40");
    EXPECT_TRUE(screen.PayMoneyRound()->isVisible());
    ASSERT_EQ(screen.Grid()->columnCount(), 7);
    EXPECT_EQ(screen.Grid()->horizontalHeaderItem(1)->text(), QString::fromUtf8("收款方式"));
    // No tender has been entered yet, so these two rows are empty ones.
    EXPECT_EQ(screen.Grid()->rowCount(), 2) << "at least two rows";
    EXPECT_EQ(screen.Button(PaymentKey::Pay)->text(), QString::fromUtf8("确认支付(F8)"));
    EXPECT_EQ(screen.Button(PaymentKey::Cash)->text(), QString::fromUtf8("现金(Home)"));
    // The enum numbers and the widget names run crosswise: OtherPayment1 is btnOtherPayment2 and
    // the reverse. Code that finds a button by its object name must keep to this pairing.
    EXPECT_EQ(screen.Button(PaymentKey::OtherPayment1)->objectName(), "btnOtherPayment2");
    EXPECT_EQ(screen.Button(PaymentKey::OtherPayment2)->objectName(), "btnOtherPayment1");
    EXPECT_FALSE(screen.Button(PaymentKey::OnlinePay)->isVisible());
    EXPECT_GE(screen.Button(PaymentKey::Pay)->width(), 80) << "wide screen";
    uitest::ExpectPicture(screen, QString::fromStdString(testsupport::InBuild(SCREENSHOT_DIR)), "payment-screen");

    // The cash dialog is scripted to give 100 when Home asks for it. Row 0 then holds 100.00
    // received and 68.40 applied to the order, and the change is 100 - 68.40 = 31.60.
    dialogs.Cash = {"100"};
    QTest::keyClick(&screen, Qt::Key_Home);
    ASSERT_EQ(screen.Grid()->item(0, 1)->text(), QString::fromUtf8("现金"));
    EXPECT_EQ(screen.Grid()->item(0, 2)->text(), "100.00");
    EXPECT_EQ(screen.Grid()->item(0, 3)->text(), "68.40");
    EXPECT_EQ(screen.Change()->text(), "31.60");
    // The order is fully covered by now, so F8 can settle it: the window closes as accepted and
    // one order is stored.
    QTest::keyClick(&screen, Qt::Key_F8);
    EXPECT_FALSE(screen.isVisible());
    EXPECT_EQ(screen.result(), QDialog::Accepted);
    EXPECT_EQ(Orders(), 1);

    // Leaving needs a model and a window of its own, since the first ones are already settled and
    // closed.
    checkout::PaymentScreenModel leaving(ScreenParts(), MakeOrder({{100, 20}}));
    leaving.Show();
    checkout::TFrmTouchPayment second(leaving, context);
    second.show();
    QTest::keyClick(&second, Qt::Key_Escape);
    EXPECT_FALSE(second.isVisible());
    EXPECT_EQ(second.result(), QDialog::Rejected);
}

TEST_F(PaymentViewsTest, TheQuotationHasItsButtonWhileF9StaysTheChangeWallets)
{
    checkout::PaymentScreenModel model(ScreenParts(), MakeOrder({{100, 20}}));
    model.Show();
    checkout::TFrmTouchPayment screen(model, context);
    screen.show();
    QPushButton *quote = screen.Button(PaymentKey::PriceQuote);
    ASSERT_NE(quote, nullptr);
    EXPECT_EQ(quote->objectName(), "btnPriceQuote");
    EXPECT_EQ(quote->text(), QString::fromUtf8("询价(F9)"));
    EXPECT_TRUE(quote->isVisible());
    EXPECT_TRUE(quote->isEnabled());

    // 10 of the 20 due leaves the order partly paid. That keeps the screen open and puts a cash
    // line in the grid, by which the steps below can tell whether the tender was touched.
    dialogs.Cash = {"10"};
    QTest::keyClick(&screen, Qt::Key_Home);
    ASSERT_NE(screen.Grid()->item(0, 1), nullptr);
    ASSERT_EQ(screen.Grid()->item(0, 1)->text(), QString::fromUtf8("现金"));
    // The caption names F9, but the key press does not reach the quotation; only a click on the
    // button does, as the message expected further down shows.
    QTest::keyClick(&screen, Qt::Key_F9);
    EXPECT_TRUE(prompt.AllAnswered()) << "F9 asks for no quotation";
    ASSERT_NE(screen.Grid()->item(0, 1), nullptr);
    EXPECT_EQ(screen.Grid()->item(0, 1)->text(), QString::fromUtf8("现金"));

    // The till's own order service keeps no quotations: refused before the tender is touched.
    prompt.ExpectMessage("本机使用本地数据，不能询价！");
    QTest::mouseClick(quote, Qt::LeftButton);
    EXPECT_TRUE(prompt.AllAnswered());
    EXPECT_TRUE(screen.isVisible());
    // The grid cell is checked for null first, because reading the text of a missing item would
    // crash the test instead of failing it.
    ASSERT_NE(screen.Grid()->item(0, 1), nullptr);
    EXPECT_EQ(screen.Grid()->item(0, 1)->text(), QString::fromUtf8("现金"));
}

TEST_F(PaymentViewsTest, TheAmountDialogsTakeDigitsFromThePadAfterItsDelayAndTheirOwnOkKeys)
{
    auto order = MakeOrder({{100, 37.50}});
    // There is no payment screen model here to work out what is still open, so the balance is set
    // by hand.
    order->OrderBalance = 37.50;
    model::TPayment payment;
    checkout::CashInputModel cash(*order, payment, prompt);
    checkout::TCashInputDlg dialog(cash, context);
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8("现金付款"));
    EXPECT_EQ(dialog.Due()->text(), "37.50");
    EXPECT_EQ(dialog.Edit()->text(), "37.50");
    EXPECT_EQ(dialog.OkButton()->text(), QString::fromUtf8("确定(F8)"));
    uitest::ExpectPicture(dialog, QString::fromStdString(testsupport::InBuild(SCREENSHOT_DIR)), "cash-input");
    // The box opens filled with the amount due; it is emptied so that what follows comes from the
    // pad and the keyboard alone.
    dialog.Edit()->clear();
    dialog.Keypad()->Key("5")->click();
    // Lets any key event the click has queued arrive, so an empty box means the digit was really
    // dropped and is not just late.
    QCoreApplication::processEvents();
    EXPECT_EQ(dialog.Edit()->text(), "") << "the pad waits 200 ms";
    clock->Advance(200);
    // Advancing the fake clock alone does not wake the dialog; TickNow() makes it look at the time
    // at once instead of waiting for a real timer.
    dialog.TickNow();
    dialog.Keypad()->Key("5")->click();
    dialog.Keypad()->Key("0")->click();
    QCoreApplication::processEvents();
    // The letter is refused by the box, so "50" stays.
    QTest::keyClicks(dialog.Edit(), "a");
    EXPECT_EQ(dialog.Edit()->text(), "50");
    QTest::keyClick(&dialog, Qt::Key_F8);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // 50 received for 37.50 due gives 12.50 change, written into the payment when the dialog is
    // accepted.
    EXPECT_DOUBLE_EQ(payment.PaymentChange, 12.50);

    model::TPayment card;
    checkout::BankCardInputModel cardModel(*order, card, prompt);
    checkout::TBankCardInputDlg cardDialog(cardModel, context);
    cardDialog.show();
    EXPECT_EQ(cardDialog.windowTitle(), QString::fromUtf8("银行卡"));
    EXPECT_EQ(cardDialog.OkButton()->text(), QString::fromUtf8("确定(F2)"));
    uitest::ExpectPicture(cardDialog, QString::fromStdString(testsupport::InBuild(SCREENSHOT_DIR)), "bank-card-input");
    QTest::keyClick(&cardDialog, Qt::Key_F8);
    EXPECT_TRUE(cardDialog.isVisible()) << "F8 is the cash dialog's key";
    QTest::keyClick(&cardDialog, Qt::Key_F2);
    EXPECT_EQ(cardDialog.result(), QDialog::Accepted);
    EXPECT_EQ(card.PaymentPayBy, "银联卡");

    model::TPayment cancelled;
    checkout::CashInputModel again(*order, cancelled, prompt);
    checkout::TCashInputDlg escaped(again, context);
    escaped.show();
    // Escape must leave the payment unfilled: the name of the tender is still empty, whereas
    // accepting the card dialog above had set it.
    QTest::keyClick(&escaped, Qt::Key_Escape);
    EXPECT_EQ(escaped.result(), QDialog::Rejected);
    EXPECT_TRUE(cancelled.PaymentPayBy.empty());
}

TEST_F(PaymentViewsTest, ThePointsBoxOpensTheValueForEditingOnlyWhileTicked)
{
    checkout::PaymentScreenModel locked(ScreenParts(), MakeOrder({{100, 20}}));
    locked.Show();
    checkout::TFrmTouchPayment lockedScreen(locked, context);
    EXPECT_FALSE(lockedScreen.PointCheck()->isEnabled()) << "without ModifyPointActive it cannot be ticked";

    // Set before the second model and window are built; the first pair shows the locked state.
    Sale().ModifyPointActive = true;
    checkout::PaymentScreenModel model(ScreenParts(), MakeOrder({{100, 20}}));
    model.Show();
    checkout::TFrmTouchPayment screen(model, context);
    screen.show();
    EXPECT_EQ(screen.PointCheck()->text(), QString::fromUtf8("积分值"));
    EXPECT_TRUE(screen.Point()->isReadOnly());
    // Ticking the box asks for the value at once, so the answer has to be waiting before the
    // click. 12 comes back as "12.00".
    prompt.Expect(testsupport::PromptKind::InputNumber).Answer(12);
    screen.PointCheck()->click();
    EXPECT_FALSE(screen.Point()->isReadOnly());
    EXPECT_EQ(screen.Point()->text(), "12.00");
    prompt.Expect(testsupport::PromptKind::InputNumber).Answer(15);
    // While the box is ticked, a click into the value asks again, and the new answer replaces the
    // old one.
    QTest::mouseClick(screen.Point(), Qt::LeftButton);
    EXPECT_EQ(screen.Point()->text(), "15.00");
    screen.PointCheck()->click();
    EXPECT_TRUE(screen.Point()->isReadOnly());
    // With the box unticked the value is read-only and the click must ask nothing; no answer is
    // scripted for it.
    QTest::mouseClick(screen.Point(), Qt::LeftButton);
    EXPECT_TRUE(prompt.AllAnswered());
}

} // namespace
} // namespace checkouttest
