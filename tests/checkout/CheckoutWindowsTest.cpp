// The quick cash screen, the two windows after a sale and the other-payment and on-account
// dialogs offscreen: what they show, the keys they take and what those do to the models, and a
// picture of each.
#include "OperationLogs.h"
#include "ScriptedDialogs.h"
#include "UiTestApp.h"
#include "calc/OrderTotals.h"
#include "checkout/ports/ISpeechPrompt.h"
#include "checkout/views/AfterPayWindows.h"
#include "checkout/views/TFrmCashPayment.h"
#include "checkout/views/TenderInputDialogs.h"
#include "params/session/Privileges.h"
#include "support/DeviceFakes.h"
#include "ui/InputStamps.h"
#include "ui/KeysAhead.h"
#include "ui/TouchKeyboard.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QApplication>
#include <QCoreApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <functional>

namespace checkouttest {
namespace {

using checkout::QuickCashKey;
using testsupport::PromptKind;

class CheckoutWindowsTest : public TenderTest
{
protected:
    void SetUp() override
    {
        TenderTest::SetUp();
        uitest::EnsureApp();
        context.clock = clock.get();
        context.screenWidth = 1280;
        state.Rights = &rights;
        auto user = CashierWithRights({"经理折扣", "签单"});
        state.User = std::shared_ptr<const model::TAppUser>(params::testing::Copy(*user));
        auto list = std::make_unique<model::TAppUserArray>();
        list->Add(std::move(user));
        PutList("ActiveAppUser", std::move(list));
    }
    void TearDown() override
    {
        state.Rights = nullptr;
        TenderTest::TearDown();
    }
    std::unique_ptr<checkout::QuickCashModel> QuickCash(const std::vector<std::pair<int, double>> &lines)
    {
        checkout::QuickCashParts parts{prompt, registry, devices, receipts, services,
                                       journal, orders,   speech,  dir.Path()};
        parts.Observer = &observer;
        parts.MachineId = [] { return std::string("MAC-1"); };
        auto order = MakeOrder(lines);
        calc::RecalcPosOrder(*order, true, 0);
        auto model = std::make_unique<checkout::QuickCashModel>(std::move(parts), std::move(order));
        model->Show();
        return model;
    }
    static void Type(ui::TouchKeypad &pad, const QString &keys)
    {
        for (const QChar key : keys)
            pad.Key(QString(key))->click();
        QCoreApplication::processEvents();
    }

    ui::DialogContext context;
    params::TPrivileges rights{*lists, nullptr, false};
    checkout::TSilentSpeechPrompt speech;
    testsupport::ManualScheduler scheduler;
    std::unique_ptr<ScopedOperationLogs> operationLogs = std::make_unique<ScopedOperationLogs>();
};

// The cash key and Enter at once, the way a fast cashier settles cash, settle in one go: the
// window takes every key pressed after it showed. A key from before it showed was meant for the
// window before it (the coupon's redemption, a message) and goes nowhere, so that the order is not
// settled in cash before the cashier could type the amount: the key that opened it delivered to it
// after all, and that key held down and repeating.
TEST_F(CheckoutWindowsTest, TheQuickCashScreenTakesEveryEnterPressedAfterItShowedAndNoneFromBefore)
{
    // the stamps: of the key that opened the window, the last input the program took before it
    // showed, and of the Enter (0: the event carries none); the input system's clock counts
    // milliseconds in 32 bits
    constexpr std::uint64_t kOpenedAt = 7'000'000;
    constexpr std::uint64_t kBeforeWrap = 0xFFFF'FF00;
    struct Case
    {
        const char *name;
        std::uint64_t openedAt;
        std::uint64_t stamp;
        bool autoRepeat;
        std::int64_t afterMs; //!< the window's time shown before the key
        bool settles;
    };
    const Case cases[] = {
        {"an Enter the program makes at once after the show", kOpenedAt, 0, false, 0, true},
        {"an Enter pressed after the opening key, at once after the show", kOpenedAt, kOpenedAt + 25, false, 0, true},
        {"an Enter pressed after the input clock wrapped", kBeforeWrap, 0x40, false, 0, true},
        {"the opening Enter, delivered to the window after all", kOpenedAt, kOpenedAt, false, 0, false},
        {"an Enter pressed before the opening key", kOpenedAt, kOpenedAt - 100, false, 0, false},
        {"the opening Enter held down, repeating", kOpenedAt, kOpenedAt + 600, true, 600, false},
        {"the opening Enter held down, repeating, unstamped", kOpenedAt, 0, true, 600, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto model = QuickCash({{100, 10.30}});
        QKeyEvent opener(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        opener.setTimestamp(c.openedAt);
        ui::NoteInput(opener);
        checkout::TFrmCashPayment screen(*model, true, context);
        screen.show();
        QCoreApplication::processEvents();
        const long long before = Orders();
        clock->Advance(c.afterMs);
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QString(), c.autoRepeat);
        enter.setTimestamp(c.stamp);
        QApplication::sendEvent(screen.Amount(), &enter);
        EXPECT_EQ(!screen.isVisible(), c.settles);
        EXPECT_EQ(model->SettleState(), c.settles ? 1 : 2);
        EXPECT_EQ(Orders() - before, c.settles ? 1 : 0);
        if (c.settles)
            continue;
        // the cashier's own Enter then settles, at once
        QTest::keyClick(screen.Amount(), Qt::Key_Return);
        EXPECT_FALSE(screen.isVisible());
        EXPECT_EQ(screen.result(), QDialog::Accepted);
        EXPECT_EQ(Orders() - before, 1);
    }
}

// Keys typed at a scanner's or a fast cashier's pace, 1 ms apart, into the window beneath: the
// cash key and what follows it wait in the queue while the cash window is being built, and the
// window shows only after them. They reach the cash window in the order they were typed and the
// rule of the keys after its show judges them there: the Enter typed after the cash key settles
// the sale, the amount typed before it is the amount paid; what follows the Enter that closed the
// window is the window beneath's again.
TEST_F(CheckoutWindowsTest, KeysTypedWhileTheQuickCashScreenOpensReachItInOrder)
{
    constexpr std::uint64_t kCashKeyAt = 8'000'000;
    struct Case
    {
        const char *name;
        const char *after; //!< the keys after the cash key, 1 ms apart ('\n': Enter)
        const char *shown; //!< the change the settled sale shows, or what the window still shows
        bool settles;
        const char *refusal; //!< the message the window answers the Enter with (empty: none)
        const char *beneath = ""; //!< what the box beneath gets (the next sale's keys)
        bool turnsBeforeShow = false; //!< the cash key's work lets the event loop turn before the show
    };
    const Case cases[] = {
        {"Enter right after the cash key", "\n", "0.00", true, ""},
        {"an amount, then Enter", "20\n", "9.70", true, ""},
        {"the next sale's first digits right after the Enter: the box beneath's once the window closed", "\n69",
         "0.00", true, "", "69"},
        {"Enter right after the cash key, whose work lets the loop turn before the show", "\n", "0.00", true, "", "",
         true},
        {"an amount short of the sale, then Enter: refused in the window", "5\n", "open, showing 5", false,
         "如果用现金支付，还需5.30元。"},
    };
    QWidget beneath;
    auto *box = new QLineEdit(&beneath);
    beneath.show();
    beneath.activateWindow();
    box->setFocus();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&beneath));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        box->clear();
        auto model = QuickCash({{100, 10.30}});
        if (*c.refusal)
            prompt.ExpectMessage(c.refusal);
        std::string shownChange;
        bool opened = false;
        // the window beneath opens the cash window on its cash key, as the sale screen does
        struct TOpener : QObject
        {
            std::function<void()> open;
            bool eventFilter(QObject *, QEvent *event) override
            {
                if (event->type() != QEvent::KeyPress || static_cast<QKeyEvent *>(event)->key() != Qt::Key_Plus)
                    return false;
                ui::NoteInput(*event); // as the application notes every input it takes
                open();
                return true;
            }
        } opener;
        opener.open = [&] {
            opened = true;
            // the work of a key of the sale screen, as its actions run
            const ui::TOpeningWindow opening;
            if (c.turnsBeforeShow) {
                // a loop of its own, as a progress window's, ended after what is queued
                QEventLoop turn;
                QMetaObject::invokeMethod(&turn, &QEventLoop::quit, Qt::QueuedConnection);
                turn.exec();
            }
            checkout::TFrmCashPayment screen(*model, true, context, &beneath);
            screen.exec();
            if (screen.result() == QDialog::Accepted)
                shownChange = model->State().Change;
        };
        box->installEventFilter(&opener);
        const long long before = Orders();
        auto post = [&](int key, const QString &text, std::uint64_t at) {
            auto *event = new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, text);
            event->setTimestamp(at);
            QCoreApplication::postEvent(beneath.windowHandle(), event);
        };
        post(Qt::Key_Plus, "+", kCashKeyAt);
        std::uint64_t at = kCashKeyAt;
        for (const char *k = c.after; *k; ++k) {
            ++at;
            if (*k == '\n')
                post(Qt::Key_Return, "\r", at);
            else
                post(Qt::Key_0 + (*k - '0'), QString(QChar(*k)), at);
        }
        // the cashier gives up on a window still open once the loop has gone round many times
        QObject thisCase;
        std::function<void(int)> giveUp = [&](int rounds) {
            if (rounds > 0) {
                QMetaObject::invokeMethod(&thisCase, [&giveUp, rounds] { giveUp(rounds - 1); }, Qt::QueuedConnection);
                return;
            }
            if (auto *open = dynamic_cast<checkout::TFrmCashPayment *>(QApplication::activeModalWidget())) {
                shownChange = "open, showing " + ui::S(open->Amount()->text());
                open->reject();
            }
        };
        giveUp(50);
        for (int round = 0; round < 100 && (!opened || QApplication::activeModalWidget()); ++round)
            QCoreApplication::processEvents();
        box->removeEventFilter(&opener);
        ASSERT_TRUE(opened);
        EXPECT_EQ(shownChange, c.shown);
        EXPECT_EQ(Orders() - before, c.settles ? 1 : 0);
        EXPECT_EQ(ui::S(box->text()), c.beneath);
    }
}

TEST_F(CheckoutWindowsTest, TheQuickCashScreenTakesTheAmountFromItsPadsAndSettlesOnEnter)
{
    Sale().CashPaymentNeedDiscount = true;
    auto model = QuickCash({{100, 10.30}});
    checkout::TFrmCashPayment screen(*model, true, context);
    screen.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(screen.windowTitle(), QString::fromUtf8("现金结帐"));
    EXPECT_GT(screen.width(), 700) << "wider than 1100 pixels: the larger window";
    EXPECT_EQ(screen.Keypad()->width(), 380);
    const std::vector<QString> captions = screen.KeypadCaptions();
    ASSERT_EQ(captions.size(), 14u);
    EXPECT_EQ(captions[11], QString::fromUtf8("清除"));
    EXPECT_EQ(captions[12], QString::fromUtf8("确定(Enter)"));
    EXPECT_EQ(captions[13], QString::fromUtf8("退出(ESC)"));
    EXPECT_EQ(screen.ZeroOutButton(QuickCashKey::ZeroOut3)->text(), QString::fromUtf8("抹零3角(F3)"));
    EXPECT_EQ(screen.ZeroOutButton(QuickCashKey::ZeroOut3)->font().pointSize(), 9);
    EXPECT_TRUE(screen.ZeroOutPad()->isVisible());
    EXPECT_EQ(screen.Due()->text(), "10.30");
    uitest::ExpectPicture(screen, QString::fromStdString(testsupport::InBuild(SCREENSHOT_DIR)), "quick-cash");

    // F3 takes 0.3 off the bill, the keys of the pad type the amount, the 12th clears it
    QTest::keyClick(screen.Amount(), Qt::Key_F3);
    EXPECT_NEAR(model->Order().OrderMgrDiscountMoney, 0.30, 1e-9);
    EXPECT_EQ(screen.MgrDiscount()->text(), "0.30");
    EXPECT_EQ(screen.Due()->text(), "10.00");
    screen.Amount()->selectAll();
    Type(*screen.Keypad(), "4");
    EXPECT_EQ(screen.Paid()->text(), "4.00");
    prompt.ExpectMessage("如果用现金支付，还需6.00元。");
    QTest::keyClick(screen.Amount(), Qt::Key_Return);
    EXPECT_TRUE(prompt.AllAnswered());
    EXPECT_TRUE(screen.isVisible());
    EXPECT_EQ(screen.Tips()->text(), QString::fromUtf8("按ESC退出"));
    screen.Keypad()->Key(QString::fromUtf8("清除"))->click();
    EXPECT_EQ(screen.Amount()->text(), "");
    Type(*screen.Keypad(), "20");
    EXPECT_EQ(screen.Change()->text(), "10.00");
    EXPECT_TRUE(screen.Change()->styleSheet().contains("red"));
    QTest::keyClick(screen.Amount(), Qt::Key_Return);
    EXPECT_FALSE(screen.isVisible());
    EXPECT_EQ(screen.result(), QDialog::Accepted);
    EXPECT_EQ(model->SettleState(), 1);
    EXPECT_EQ(Orders(), 1);
    auto settled = model->TakeOrder();
    ASSERT_TRUE(settled);
    EXPECT_NEAR(settled->OrderMgrDiscountMoney, 0.30, 1e-9);

    // without the zero-out keys the pad and the field are gone and F-keys do nothing; Esc leaves
    Sale().CashPaymentNeedDiscount = false;
    context.screenWidth = 1024;
    auto plain = QuickCash({{100, 20}});
    checkout::TFrmCashPayment narrow(*plain, false, context);
    narrow.show();
    QCoreApplication::processEvents();
    EXPECT_FALSE(narrow.ZeroOutPad()->isVisible());
    EXPECT_FALSE(narrow.MgrDiscount()->isVisible());
    EXPECT_EQ(narrow.Keypad()->width(), 300);
    EXPECT_EQ(narrow.KeypadCaptions()[12], QString::fromUtf8("确定"));
    EXPECT_LT(narrow.height(), screen.height());
    QTest::keyClick(narrow.Amount(), Qt::Key_F1);
    EXPECT_DOUBLE_EQ(plain->Order().OrderMgrDiscountMoney, 0);
    QTest::keyClick(narrow.Amount(), Qt::Key_Escape);
    EXPECT_FALSE(narrow.isVisible());
    EXPECT_EQ(narrow.result(), QDialog::Rejected);
    EXPECT_EQ(Orders(), 1);
}

TEST_F(CheckoutWindowsTest, TheChangeDisplayCountsDownAndLosesTheWalletRowWithoutOne)
{
    auto order = MakeOrder({{100, 30}});
    Pay(*order, "现金", 30, 20);
    order->OrderPaymentMoney = 30;
    order->OrderChange = 20;
    order->OrderCardChange = 0.5;
    {
        checkout::ChangeDisplayModel model(*order, scheduler, false);
        checkout::TFrmAfterPayment window(model, context);
        model.Show();
        window.show();
        EXPECT_EQ(window.windowTitle(), QString::fromUtf8("找零显示"));
        EXPECT_EQ(window.Change()->text(), "20.00");
        EXPECT_TRUE(window.CardBalance()->isVisible());
        EXPECT_EQ(window.CardBalance()->text(), "0.50");
        EXPECT_EQ(window.height(), checkout::TFrmAfterPayment::kHeight);
        EXPECT_EQ(window.CloseButton()->text(), QString::fromUtf8("关闭(10)"));
        uitest::ExpectPicture(window, QString::fromStdString(testsupport::InBuild(SCREENSHOT_DIR)), "change-display");
        QTest::keyClick(&window, Qt::Key_F12);
        EXPECT_FALSE(window.isVisible());
        EXPECT_TRUE(model.Closed());
    }
    order->OrderCardChange = 0;
    checkout::ChangeDisplayModel model(*order, scheduler, true);
    checkout::TFrmAfterPayment window(model, context);
    model.Show();
    window.show();
    EXPECT_FALSE(window.CardBalance()->isVisible());
    EXPECT_EQ(window.height(), checkout::ChangeDisplayModel::kShortHeight);
    EXPECT_EQ(window.CloseButton()->y(), checkout::ChangeDisplayModel::kShortCloseTop);
    EXPECT_EQ(window.CloseButton()->text(), QString::fromUtf8("关闭[ESC]"));
    scheduler.Advance(std::chrono::seconds(9));
    EXPECT_EQ(window.CloseButton()->text(), QString::fromUtf8("关闭[ESC](1)"));
    EXPECT_TRUE(window.isVisible());
    scheduler.Advance(std::chrono::seconds(1));
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(window.result(), QDialog::Rejected);
}

TEST_F(CheckoutWindowsTest, TheEvaluationPromptWaitsForTheCustomersKey)
{
    CustomerScreenDevices screen;
    checkout::EvaluationPromptModel model("请等待顾客评价", screen, false);
    checkout::TFrmTipsDialog window(model, context);
    model.Show();
    window.show();
    EXPECT_TRUE(window.ButtonPanel()->isVisible());
    EXPECT_EQ(window.Tips()->font().pointSize(), 14) << "wide screen";
    uitest::ExpectPicture(window, QString::fromStdString(testsupport::InBuild(SCREENSHOT_DIR)), "evaluation-prompt");
    QTest::keyClicks(&window, "a");
    EXPECT_EQ(window.Tips()->text(), QString::fromUtf8("顾客输入有误，等待顾客评价！"));
    EXPECT_TRUE(window.isVisible());
    QTest::keyClicks(&window, "2");
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(window.result(), checkout::EvaluationKey2);
    EXPECT_EQ(screen.Calls, (std::vector<std::string>{"evaluation", "hide"}));

    // forced: no cancel, Esc is only a wrong key
    checkout::EvaluationPromptModel forced("请评价", screen, true);
    checkout::TFrmTipsDialog strict(forced, context);
    forced.Show();
    strict.show();
    EXPECT_FALSE(strict.ButtonPanel()->isVisible());
    QTest::keyClick(&strict, Qt::Key_Escape);
    EXPECT_TRUE(strict.isVisible());
    QTest::keyClicks(&strict, "3");
    EXPECT_EQ(strict.result(), checkout::EvaluationKey3);
}

TEST_F(CheckoutWindowsTest, TheOtherPaymentAndOnAccountDialogsShowTheirFieldsAndKeys)
{
    auto order = MakeOrder({{100, 37.50}});
    order->OrderBalance = 37.50;
    model::TPayment none;
    checkout::OtherPayInputModel empty(*order, none, prompt);
    checkout::TOtherPayInputDlg refused(empty, context);
    refused.show();
    QTest::keyClick(&refused, Qt::Key_F2);
    EXPECT_TRUE(refused.isVisible()) << "no type to choose";
    EXPECT_TRUE(refused.ChoiceRed());

    auto types = std::make_unique<model::TPosPaymentTypeParamArray>();
    for (const char *name : {"购物卡", "商场券"}) {
        model::TPosPaymentTypeParam *type = types->Add();
        type->PaymentTypeName = name;
        type->POSPaymentType = true;
        type->POSOrderPaymentType = true;
    }
    PutList(params::cachekey::PosPaymentTypeParams, std::move(types));
    model::TPayment other;
    checkout::OtherPayInputModel choose(*order, other, prompt);
    checkout::TOtherPayInputDlg dialog(choose, context);
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8("其他付款方式"));
    EXPECT_EQ(dialog.OkButton()->text(), QString::fromUtf8("确定(F2)"));
    EXPECT_EQ(dialog.Edit()->text(), "37.5");
    EXPECT_EQ(dialog.Choice()->count(), 2);
    EXPECT_EQ(dialog.Choice()->currentText(), QString::fromUtf8("购物卡"));
    EXPECT_EQ(dialog.ChooseButton()->text(), QString::fromUtf8("...\r\n(F4)").remove('\r'));
    EXPECT_FALSE(dialog.ChoiceRed());
    uitest::ExpectPicture(dialog, QString::fromStdString(testsupport::InBuild(SCREENSHOT_DIR)), "other-payment-input");
    prompt.Expect(PromptKind::SelectCombo).AnswerIndex(1);
    QTest::keyClick(&dialog, Qt::Key_F4);
    EXPECT_EQ(dialog.Choice()->currentText(), QString::fromUtf8("商场券"));
    QTest::keyClick(&dialog, Qt::Key_F2);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(other.PaymentPayBy, "商场券");
    EXPECT_DOUBLE_EQ(other.PaymentMoney, 37.50);

    // A tender of its own key (代金券 on F6) is named where the choice would be.
    model::TPayment voucher;
    checkout::OtherPayInputModel fixedModel(*order, voucher, prompt, "代金券");
    checkout::TOtherPayInputDlg fixedDialog(fixedModel, context);
    fixedDialog.show();
    const auto *named = fixedDialog.findChild<QLabel *>("lblPaymentType");
    ASSERT_NE(named, nullptr);
    EXPECT_TRUE(named->isVisible());
    EXPECT_EQ(named->text(), QString::fromUtf8("代金券"));
    EXPECT_FALSE(fixedDialog.Choice()->isVisible());

    FakeClients clients;
    clients.Client.ClientFid = "CL-1";
    clients.Client.ClientName = "某单位";
    clients.Client.ClientBalance = 100;
    model::TPayment sign;
    sign.ClientFid = "CL-1";
    checkout::SignInputModel signModel(*order, sign, prompt, clients, scheduler);
    checkout::TTouchSignInputDlg signDialog(signModel, context);
    signDialog.show();
    EXPECT_EQ(signDialog.windowTitle(), QString::fromUtf8("签单"));
    EXPECT_EQ(signDialog.ClientName()->text(), QString::fromUtf8("某单位"));
    EXPECT_EQ(signDialog.Credit()->text(), "100.00");
    EXPECT_FALSE(signDialog.PaymentDate()->isEnabled()) << "only \"临时指定\" changes the date";
    uitest::ExpectPicture(signDialog, QString::fromStdString(testsupport::InBuild(SCREENSHOT_DIR)), "sign-input");
    signDialog.Edit()->clear();
    signDialog.Keypad()->Key("9")->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(signDialog.Edit()->text(), "") << "the pad waits 100 ms";
    clock->Advance(100);
    signDialog.TickNow();
    signDialog.Keypad()->Key("9")->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(signDialog.Edit()->text(), "9");
    QTest::keyClick(&signDialog, Qt::Key_F2);
    EXPECT_EQ(signDialog.result(), QDialog::Accepted);
    EXPECT_EQ(sign.PaymentPayBy, "签单");
    EXPECT_DOUBLE_EQ(sign.PaymentBalance, 9);
    EXPECT_TRUE(prompt.AllAnswered());
}

} // namespace
} // namespace checkouttest
