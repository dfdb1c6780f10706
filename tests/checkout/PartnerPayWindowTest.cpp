// The partner payment window offscreen: what each programme's window shows and that OK goes
// through its model (a refusal keeps the window open); a touch-only cashier keys the code on
// the pad, looks it up by its button, clears the amount and pays less than the balance due; the
// pad works from 200 ms after the show while typed keys count at once; the meal card's code
// takes its characters only; the gift companies open as a touch list.
#include "PartnerFixture.h"
#include "UiTestApp.h"
#include "calc/OrderTotals.h"
#include "checkout/partners/PartnerRefunds.h"
#include "checkout/views/PartnerPayDialog.h"
#include "services/rpc/GiftRpcService.h"
#include "support/TestPaths.h"
#include "ui/TouchKeyboard.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace checkouttest {
namespace partner_pay_window {

// The fixture charges for real: window, model and gift client run against the loopback tenant
// server, so a test can check the screen and the ledger entry behind it. Each test builds a model
// first and then a window over it by reference, so the model has to outlive the window.
class PartnerPayWindowTest : public PartnerTest
{
protected:
    void SetUp() override
    {
        PartnerTest::SetUp();
        gift = Gift();
        uitest::EnsureApp();
        // The window measures the pad's opening delay on this clock, so the tests cross it by
        // advancing the clock and not by sleeping.
        context.clock = clock.get();
        context.screenWidth = 1280;
        // This order leaves 30.00 due, which is the amount each window opens with.
        order = MakeOrder({{100, 30}});
        calc::RecalcPosOrder(*order, true, 0);
        tender.PaymentAcctNO = "S-1";
        // One card per programme, each holding 50, so a look-up shows 50.00 and the balance never
        // limits a payment of the 30.00 due. The gift code belongs to company "5" only, the first
        // company in the list.
        Tenant().SetDataSet(
            "partnerCards",
            {{{"programme", "qxn"}, {"code", "288800001111"}, {"balance", 50}},
             {{"programme", "qel"}, {"code", "677700005555"}, {"company_id", "5"}, {"balance", 50}},
             {{"programme", "dy"}, {"code", "DY0000111122"}, {"balance", 50}}});
    }

    // Dispatches the events already queued, without waiting for new ones, so that whatever a key
    // press posted has arrived before the next assertion.
    static void Deliver() { QCoreApplication::sendPostedEvents(); }
    static void Tap(checkout::TFrmPartnerPayInput &dialog, const QString &keys)
    {
        // Every character has to be the caption of a pad key, because the key found is used
        // without a null check. The pad must be enabled by then, so callers first let 200 ms pass.
        for (const QChar key : keys)
            dialog.Keypad()->Key(QString(key))->click();
        Deliver();
    }
    // For keys whose caption is longer than one character, such as "Backspace", which Tap would
    // split into single letters.
    static void TapKey(checkout::TFrmPartnerPayInput &dialog, const char *caption)
    {
        dialog.Keypad()->Key(QString::fromUtf8(caption))->click();
        Deliver();
    }

    std::unique_ptr<checkout::PartnerPayInputModel> Model(checkout::PartnerPayKind kind)
    {
        return Model(kind, tender);
    }
    // Takes the tender to fill, so that a test looping over several cases can give each its own.
    // The model writes the payment into it and reads the shared order, so both must outlive the
    // model.
    std::unique_ptr<checkout::PartnerPayInputModel> Model(checkout::PartnerPayKind kind,
                                                          model::TPayment &payment)
    {
        // The callbacks for keeping, beginning and dropping charges stay unset; a plain successful
        // charge closes the window without them.
        checkout::PartnerPayPorts ports{
            prompt, *gift, refunds, *clock, "4021", 7, "20240301", "张三"};
        return std::make_unique<checkout::PartnerPayInputModel>(
            kind,
            *order,
            payment,
            std::move(ports),
            std::vector<services::rpc::TQelCompany>{{"华东礼品", "5"}, {"总部礼品", "8"}});
    }

    // Handed to each window as it is constructed, so a test that changes the screen width or sets
    // a scheduler has to do so before that.
    ui::DialogContext context;
    std::unique_ptr<services::rpc::IGiftRpcService> gift;
    // Built on empty ports, with no gift client, scheduler or wait function. The tests here
    // therefore plan no lost reply, which would lead the model into a refund.
    checkout::PartnerRefunds refunds{{}};
    std::unique_ptr<model::TPosOrder> order;
    model::TPayment tender;
};

TEST_F(PartnerPayWindowTest, EachProgrammeShowsItsTextsAndOkGoesThroughTheModel)
{
    auto company = Model(checkout::PartnerPayKind::GiftCompany);
    checkout::TFrmPartnerPayInput gifts(*company, context);
    EXPECT_EQ(gifts.windowTitle(), QString::fromUtf8("礼品公司消费"));
    // This window is never shown, so isVisible() would be false for all its children. isHidden()
    // tells whether the child itself was hidden, which is what separates the programmes.
    EXPECT_FALSE(gifts.Companies()->isHidden());
    ASSERT_EQ(gifts.Companies()->count(), 2);
    EXPECT_EQ(gifts.Companies()->itemText(1), QString::fromUtf8("总部礼品"));
    EXPECT_EQ(gifts.Amount()->text(), "30.00");
    EXPECT_EQ(gifts.CardBalance()->text(), "0.00");

    auto meal = Model(checkout::PartnerPayKind::MealCard);
    checkout::TFrmPartnerPayInput meals(*meal, context);
    EXPECT_EQ(meals.windowTitle(), QString::fromUtf8("餐卡消费"));
    EXPECT_TRUE(meals.Companies()->isHidden());
    // Found by object name, so renaming the label breaks this test. The ASSERT stops it before a
    // null pointer is used.
    auto *title = meals.findChild<QLabel *>("lblTitle");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), QString::fromUtf8("请输入本次使用餐卡金额"));
    // OK before a look-up: the model refuses and the window stays
    meals.Amount()->setText("20");
    prompt.ExpectMessage("本次使用餐卡金额[20.00]不能超过餐卡余额[0.00]，请重新输入！");
    meals.Ok();
    // A dialog that was never closed also reports Rejected, so this proves only that OK did not
    // accept it.
    EXPECT_NE(meals.result(), QDialog::Accepted);
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(PartnerPayWindowTest, ATouchOnlyCashierKeysTheCodeLooksItUpAndPaysLessThanTheBalanceDue)
{
    struct Case
    {
        checkout::PartnerPayKind kind;
        //! typed on the keyboard at once, then tapped on the pad
        const char *typed;
        const char *tapped;
        const char *tenderName;
    };
    // The typed and the tapped part together give the seeded code: "2888" and "00001111" make
    // "288800001111". The gift company case types nothing, so its code comes from the pad alone.
    for (const Case &c : std::vector<Case>{
             {checkout::PartnerPayKind::MealCard, "2888", "00001111", "餐卡"},
             {checkout::PartnerPayKind::GiftCompany, "", "677700005555", "华东礼品-第三方支付"},
             {checkout::PartnerPayKind::DouyinCard, "DY", "0000111122", "抖音惠享卡"}}) {
        SCOPED_TRACE(c.tenderName);
        model::TPayment paid;
        // All cases share one server and ledger, so each needs its own reference for the look-up
        // at the end to find its own payment.
        const std::string reference = "S-" + std::to_string(static_cast<int>(c.kind));
        paid.PaymentAcctNO = reference;
        auto model = Model(c.kind, paid);
        checkout::TFrmPartnerPayInput dialog(*model, context);
        dialog.show();
        ASSERT_NE(dialog.Keypad(), nullptr);
        for (const char *key : {"7", "8", "9", "4", "5", "6", "1", "2", "3", "0", ".", "Backspace",
                                "确定", "取消"})
            EXPECT_NE(dialog.Keypad()->Key(QString::fromUtf8(key)), nullptr) << key;
        EXPECT_EQ(dialog.LookUpButton()->isHidden(), false);
        // Only the gift programme has companies to choose from, so only its window offers the
        // button.
        EXPECT_EQ(dialog.CompanyButton()->isHidden(), c.kind != checkout::PartnerPayKind::GiftCompany);
        // keys typed as the window opens count at once; the pad is deaf for its first 200 ms
        QTest::keyClicks(dialog.PayCode(), QString::fromUtf8(c.typed));
        // 199 ms and then 1 ms more test both sides of the 200 ms limit.
        clock->Advance(199);
        // Runs the window's tick by hand, so the test does not depend on a real timer firing.
        dialog.TickNow();
        EXPECT_FALSE(dialog.Keypad()->isEnabled());
        // Hands the key straight to the pad instead of clicking its button, so the code must stay
        // unchanged even when no disabled button stops the tap.
        dialog.Keypad()->Tap({ui::KeypadKey::Kind::Char, "9", QChar('9')});
        Deliver();
        EXPECT_EQ(dialog.PayCode()->text(), QString::fromUtf8(c.typed)) << "a tap before the pad works";
        clock->Advance(1);
        dialog.TickNow();
        EXPECT_TRUE(dialog.Keypad()->isEnabled());
        Tap(dialog, QString::fromUtf8(c.tapped));
        EXPECT_EQ(dialog.PayCode()->text(), QString::fromUtf8(c.typed) + QString::fromUtf8(c.tapped));
        dialog.LookUpButton()->click();
        EXPECT_EQ(dialog.CardBalance()->text(), "50.00");
        // With the code selected, the next one typed or scanned replaces it instead of being
        // appended.
        EXPECT_TRUE(dialog.PayCode()->hasSelectedText()) << "the looked-up code is selected";
        // the amount's clear button, then 12.5 on the pad and its OK
        EXPECT_EQ(dialog.Amount()->text(), "30.00");
        // Clearing also moves the focus to the amount, and the pad types into the focused edit.
        // Without that move the digits below would end up in the pay code.
        dialog.ClearButton()->click();
        EXPECT_EQ(dialog.Amount()->text(), "");
        EXPECT_EQ(dialog.FocusedEdit(), dialog.Amount());
        // Keys 12.59 and takes the 9 back, leaving 12.5. That is below both the 30.00 due and the
        // card's 50.00, so it is charged uncut and the ledger holds 1250 fen.
        Tap(dialog, "12.59");
        TapKey(dialog, "Backspace");
        EXPECT_EQ(dialog.Amount()->text(), "12.5");
        TapKey(dialog, "确定");
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(paid.PaymentPayBy, c.tenderName);
        EXPECT_DOUBLE_EQ(paid.PaymentMoney, 12.5);
        const auto charged = Ledger().Find("payment", reference);
        ASSERT_TRUE(charged);
        EXPECT_EQ(charged->Fen, 1250);
        EXPECT_TRUE(prompt.AllAnswered());
    }
}

TEST_F(PartnerPayWindowTest, ThePadIsSwitchedOnAsItsDelayEndsNotAtTheNextTick)
{
    // With a scheduler in the context the window switches the pad on by a scheduled call, so this
    // test never calls TickNow.
    context.scheduler = &scheduler;
    auto meal = Model(checkout::PartnerPayKind::MealCard);
    checkout::TFrmPartnerPayInput dialog(*meal, context);
    dialog.show();
    // Clock and scheduler are separate and have to be moved by the same amount. The clock goes
    // first, so that a call run by the scheduler already sees the new time.
    clock->Advance(199);
    scheduler.Advance(std::chrono::milliseconds(199));
    EXPECT_FALSE(dialog.Keypad()->isEnabled());
    clock->Advance(1);
    scheduler.Advance(std::chrono::milliseconds(1));
    EXPECT_TRUE(dialog.Keypad()->isEnabled()) << "a tap now lands on a working key";
    Tap(dialog, "5");
    EXPECT_EQ(dialog.PayCode()->text(), "5");
}

TEST_F(PartnerPayWindowTest, ThePadsCancelClosesTheWindowAndItsOkWithoutALookUpIsRefused)
{
    auto meal = Model(checkout::PartnerPayKind::MealCard);
    checkout::TFrmPartnerPayInput dialog(*meal, context);
    dialog.show();
    // Gets past the pad's opening delay; before that its OK and cancel keys would do nothing.
    clock->Advance(200);
    dialog.TickNow();
    // The amount is prefilled with 30.00 while the balance is 0.00 until a look-up, so OK is
    // refused although the cashier has entered nothing.
    prompt.ExpectMessage("本次使用餐卡金额[30.00]不能超过餐卡余额[0.00]，请重新输入！");
    TapKey(dialog, "确定");
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.FocusedEdit(), dialog.Amount()) << "the refused amount has the focus";
    TapKey(dialog, "取消");
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(PartnerPayWindowTest, TheMealCardCodeTakesDigitsLettersAndEqualsOnly)
{
    struct Case
    {
        checkout::PartnerPayKind kind;
        const char *typed;
        const char *kept;
    };
    // The meal card drops ".", "-", "#", the space and the Chinese character, so "ab=1.-# "
    // followed by 中 and Z leaves "ab=1Z". The other two programmes keep everything.
    for (const Case &c : std::vector<Case>{
             {checkout::PartnerPayKind::MealCard, "ab=1.-# ", "ab=1Z"},
             {checkout::PartnerPayKind::DouyinCard, "ab=1.-# ", "ab=1.-# 中Z"},
             {checkout::PartnerPayKind::GiftCompany, "a.-#", "a.-#中Z"}}) {
        SCOPED_TRACE(c.typed);
        auto model = Model(c.kind);
        checkout::TFrmPartnerPayInput dialog(*model, context);
        dialog.show();
        // typed keys, then a character from the input method between them
        QTest::keyClicks(dialog.PayCode(), QString::fromUtf8(c.typed));
        // Input method text arrives as a commit and not as key presses, so a filter on key events
        // alone would let it through.
        QInputMethodEvent chinese;
        chinese.setCommitString(QString::fromUtf8("中"));
        QCoreApplication::sendEvent(dialog.PayCode(), &chinese);
        // A key typed after the refused character still has to land, directly behind the last one
        // accepted.
        QTest::keyClicks(dialog.PayCode(), "Z");
        EXPECT_EQ(dialog.PayCode()->text(), QString::fromUtf8(c.kept));
        QTest::keyClick(dialog.PayCode(), Qt::Key_Backspace);
        EXPECT_EQ(dialog.PayCode()->text(), QString::fromUtf8(c.kept).chopped(1));
        // the pad's "." goes through the same rule
        clock->Advance(200);
        dialog.TickNow();
        // Puts the cursor at the end and drops any selection, so that the pad's "." is appended
        // and replaces nothing.
        dialog.PayCode()->end(false);
        const QString before = dialog.PayCode()->text();
        Tap(dialog, ".");
        EXPECT_EQ(dialog.PayCode()->text(),
                  c.kind == checkout::PartnerPayKind::MealCard ? before : before + ".");
        // Enter still looks the code up (this one is not found)
        prompt.ExpectMessage(c.kind == checkout::PartnerPayKind::DouyinCard ? "查询卡错误：卡不存在"
                                                                             : "查询会员错误：卡不存在");
        QTest::keyClick(dialog.PayCode(), Qt::Key_Return);
        EXPECT_TRUE(prompt.AllAnswered());
    }
}

TEST_F(PartnerPayWindowTest, F4AndTheCompanyButtonOpenTheCompaniesAsATouchList)
{
    auto company = Model(checkout::PartnerPayKind::GiftCompany);
    checkout::TFrmPartnerPayInput dialog(*company, context);
    dialog.show();
    EXPECT_EQ(dialog.Companies()->currentIndex(), 0);
    // The companies are offered in list order, joined by "|". The answer has to reach both the
    // combo box and the model, since the model decides which company is charged.
    prompt.Expect(testsupport::PromptKind::SelectCombo, "华东礼品|总部礼品").AnswerIndex(1);
    QTest::keyClick(dialog.PayCode(), Qt::Key_F4);
    EXPECT_EQ(dialog.Companies()->currentIndex(), 1);
    EXPECT_EQ(company->SelectedCompany(), 1);
    EXPECT_EQ(dialog.PayCode()->text(), "") << "F4 types nothing";
    // a list closed without a choice keeps the company
    prompt.Expect(testsupport::PromptKind::SelectCombo).Cancel();
    dialog.CompanyButton()->click();
    EXPECT_EQ(dialog.Companies()->currentIndex(), 1);
    prompt.Expect(testsupport::PromptKind::SelectCombo).AnswerIndex(0);
    dialog.CompanyButton()->click();
    EXPECT_EQ(company->SelectedCompany(), 0);
    EXPECT_TRUE(prompt.AllAnswered());

    // the other programmes have no companies: F4 asks nothing
    auto meal = Model(checkout::PartnerPayKind::MealCard);
    checkout::TFrmPartnerPayInput meals(*meal, context);
    meals.show();
    QTest::keyClick(meals.PayCode(), Qt::Key_F4);
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(PartnerPayWindowTest, TheWindowWithItsPadFitsBothScreenSizes)
{
    // Both widths stand for screens 768 high. The gift company's window is used because it also
    // shows the company controls that the others hide.
    for (const int width : {1024, 1366}) {
        SCOPED_TRACE(width);
        context.screenWidth = width;
        auto company = Model(checkout::PartnerPayKind::GiftCompany);
        checkout::TFrmPartnerPayInput dialog(*company, context);
        dialog.show();
        // The size hint is what the layout asks for, so content that is too large shows up even if
        // the window itself was squeezed to fit.
        const QSize size = dialog.sizeHint();
        EXPECT_LE(size.width(), width);
        EXPECT_LE(size.height(), 768);
        uitest::ExpectPicture(dialog,
                              QString::fromStdString(testsupport::InBuild(SCREENSHOT_DIR)),
                              "partner-pay-" + std::to_string(width));
    }
}

} // namespace partner_pay_window
} // namespace checkouttest
