// The member-card tender windows offscreen: their captions, fields and keys, the touch pad's
// delay of each, the red title of an amount the card cannot pay, the revoke box, the wallets'
// labels, the gift card's fields and the points dialog's mode panels.
#include "CardTenderFixture.h"
#include "UiTestApp.h"
#include "calc/OrderTotals.h"
#include "checkout/views/CardTenderDialogs.h"
#include "support/TestPaths.h"
#include "ui/TouchKeyboard.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace checkouttest {
namespace {

// The tests ready a model first (Prepare, or Read for the gift card), call its Show, and only then
// build the window on it and press its keys. What the window displays is compared with the labels,
// and what was paid is read from the TPayment given to the model.
class CardTenderViewsTest : public CardTenderTest
{
protected:
    void SetUp() override
    {
        CardTenderTest::SetUp();
        // Qt needs its application object before the first widget is built.
        uitest::EnsureApp();
        // The dialogs read the fixture's own clock, which is what lets ExpectPadDelay move time by
        // hand instead of sleeping.
        context.clock = clock.get();
        context.screenWidth = 1280;
    }
    static QString Text(const QWidget &window, const char *name)
    {
        const auto *label = window.findChild<QLabel *>(name);
        return label ? label->text() : QString("<none>");
    }
    //! The pad's key "5" types only once the delay has passed.
    void ExpectPadDelay(checkout::TAmountInputDialog &dialog, int delayMs)
    {
        // Checks both sides of the limit: for a delay of 500 the key is pressed at 499 and must do
        // nothing, then at 500 and must type. It has to run before anything else advances the
        // clock for this dialog, and it leaves "5" in the edit.
        dialog.Edit()->clear();
        clock->Advance(delayMs - 1);
        dialog.TickNow();
        dialog.Keypad()->Key("5")->click();
        // Pending events run before the edit is read, so a digit that arrives late cannot slip
        // past the empty check.
        QCoreApplication::processEvents();
        EXPECT_EQ(dialog.Edit()->text(), "") << "the pad waits " << delayMs << " ms";
        clock->Advance(1);
        dialog.TickNow();
        dialog.Keypad()->Key("5")->click();
        QCoreApplication::processEvents();
        EXPECT_EQ(dialog.Edit()->text(), "5");
    }
    QString Shots() const { return QString::fromStdString(testsupport::InBuild(SCREENSHOT_DIR)); }

    ui::DialogContext context;
    // For the first dialog of a test; later dialogs in the same test get a payment of their own,
    // so amounts do not mix.
    model::TPayment payment;
};

TEST_F(CardTenderViewsTest, TheCardDialogShowsTheCardTurnsItsTitleRedAndClosesOnF8)
{
    auto sale = Bill(80);
    // The card must be queued before Prepare, which asks Identify for it.
    identified.push_back(Card(21, "P21", 50));
    checkout::TICCardInputDlg model(*parts, *sale, payment);
    ASSERT_EQ(model.Prepare("", "", 0), checkout::TICCardInputDlg::Prepared::Ready);
    model.Show();
    checkout::TICCardInputWindow dialog(model, context);
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8("会员卡"));
    EXPECT_EQ(dialog.Title()->text(), QString::fromUtf8("请输入会员卡扣款金额"));
    EXPECT_EQ(dialog.Due()->text(), "80.00");
    EXPECT_EQ(Text(dialog, "fsCardType"), QString::fromUtf8("金卡"));
    EXPECT_EQ(Text(dialog, "fsPrintedNum"), "P21");
    EXPECT_EQ(Text(dialog, "fsCardBalance"), "50.00");
    // This is the minimum from PutCardType(5) in the fixture's SetUp.
    EXPECT_EQ(Text(dialog, "fsLimit"), "5.00");
    EXPECT_EQ(dialog.OkButton()->text(), QString::fromUtf8("确定(F8)"));
    EXPECT_FALSE(dialog.Principal()->isVisible()) << "no present-money rule";
    EXPECT_TRUE(dialog.Revoke()->isVisible());
    uitest::ExpectPicture(dialog, Shots(), "iccard-input");
    ExpectPadDelay(dialog, checkout::TICCardInputDlg::kKeyDelayMs);

    // The bill is 80.00, but the card can give only 50.00 - 5.00 = 45.00. The first F8 is
    // therefore refused and puts 45.00 into the edit, and the second F8 accepts that amount.
    dialog.Edit()->setText("80");
    QTest::keyClick(&dialog, Qt::Key_F8);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.Title()->text(), QString::fromUtf8("当前卡最多只能消费[45.00]元！"));
    EXPECT_TRUE(dialog.Title()->styleSheet().contains("red"));
    EXPECT_EQ(dialog.Edit()->text(), "45.00");
    QTest::keyClick(&dialog, Qt::Key_F8);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_DOUBLE_EQ(payment.PaymentMoney, 45);

    // without the revoke right the box is not there
    GrantCashier({"消费卡消费"});
    auto other = Bill(80);
    model::TPayment second;
    // The first Prepare used up the queued card, so the second dialog needs another one.
    identified.push_back(Card(21, "P21", 50));
    checkout::TICCardInputDlg plain(*parts, *other, second);
    ASSERT_EQ(plain.Prepare("", "", 0), checkout::TICCardInputDlg::Prepared::Ready);
    plain.Show();
    checkout::TICCardInputWindow noRevoke(plain, context);
    noRevoke.show();
    EXPECT_FALSE(noRevoke.Revoke()->isVisible());
    QTest::keyClick(&noRevoke, Qt::Key_Escape);
    EXPECT_EQ(noRevoke.result(), QDialog::Rejected);
}

TEST_F(CardTenderViewsTest, TheWalletsLabelTheirOwnerAndTheGiftCardWaitsHalfASecond)
{
    auto sale = Bill(20);
    // The card's own balance is 0, so the dialog can only be living on the wallet of 4.20.
    identified.push_back(Card(21, "P21", 0, 4.20));
    checkout::CardChangeInputModel wallet(*parts, *sale, payment, "");
    ASSERT_EQ(wallet.Prepare("", ""), checkout::WalletInputBase::Prepared::Ready);
    wallet.Show();
    checkout::TWalletInputWindow dialog(wallet, context);
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8("零钱包"));
    EXPECT_EQ(dialog.Title()->text(), QString::fromUtf8("请输入零钱包本次使用金额"));
    EXPECT_EQ(Text(dialog, "fsPrintedNum"), "P21");
    EXPECT_EQ(dialog.Wallet()->text(), "4.20");
    // The whole wallet is offered, since 4.20 is less than the bill of 20.
    EXPECT_EQ(dialog.Edit()->text(), "4.20");
    uitest::ExpectPicture(dialog, Shots(), "card-wallet-input");
    // 5 is within the bill but above the wallet. The limit in the message is the full 4.20: the
    // card type's minimum of 5 is not held back from a wallet.
    dialog.Edit()->setText("5");
    QTest::keyClick(&dialog, Qt::Key_F8);
    EXPECT_EQ(dialog.Title()->text(), QString::fromUtf8("当前卡最多只能消费[4.20]元！"));
    EXPECT_EQ(dialog.Edit()->text(), "4.20");
    // Return in the edit confirms just as F8 does.
    QTest::keyClick(dialog.Edit(), Qt::Key_Return);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(payment.PaymentPayBy, "零钱包");

    // the member's wallet names the member and the phone
    MemberInput(0, 2, 3.5);
    auto memberSale = Bill(20);
    model::TPayment memberPayment;
    checkout::CustomerChangeInputModel memberWallet(*parts, *memberSale, memberPayment, "");
    ASSERT_EQ(memberWallet.Prepare(0), checkout::WalletInputBase::Prepared::Ready);
    memberWallet.Show();
    checkout::TWalletInputWindow memberDialog(memberWallet, context);
    memberDialog.show();
    EXPECT_EQ(Text(memberDialog, "fsCardType"), QString::fromUtf8("李四"));
    EXPECT_EQ(Text(memberDialog, "fsPrintedNum"), "13800001111");
    EXPECT_EQ(memberDialog.Wallet()->text(), "3.50");
    // The caption is searched by its text among all the labels, as the test cares that it is shown
    // and not which label carries it.
    bool named = false;
    for (const QLabel *label : memberDialog.findChildren<QLabel *>())
        named = named || label->text() == QString::fromUtf8("会员名称");
    EXPECT_TRUE(named);
    QTest::keyClick(&memberDialog, Qt::Key_Escape);
    EXPECT_EQ(memberDialog.result(), QDialog::Rejected);

    // The card must be on the server before Read asks for its code.
    PutGiftServerCard();
    auto bill = Bill(40);
    model::TPayment tender;
    checkout::GiftCardInputModel gift(*parts, *bill, tender);
    ASSERT_TRUE(gift.Read("GC1234567890", 1));
    gift.Show();
    checkout::TFrmGiftCard giftDialog(gift, context);
    giftDialog.show();
    EXPECT_EQ(giftDialog.windowTitle(), QString::fromUtf8("礼品卡"));
    EXPECT_EQ(giftDialog.Title()->text(), QString::fromUtf8("【请输入本次扣款金额：】"));
    // The bill is 40, but the card holds only 25.00, and that is the amount shown.
    EXPECT_EQ(giftDialog.Due()->text(), "25.00");
    EXPECT_EQ(Text(giftDialog, "fsCardType"), QString::fromUtf8("百货礼品卡"));
    EXPECT_EQ(Text(giftDialog, "fsPrintedNum"), "880011223344");
    uitest::ExpectPicture(giftDialog, Shots(), "gift-card-input");
    ExpectPadDelay(giftDialog, checkout::GiftCardInputModel::kKeyDelayMs);
    // The amount accepted here is the "5" that ExpectPadDelay left in the edit, which is why the
    // payment below is 5 and not 25.
    QTest::keyClick(&giftDialog, Qt::Key_F8);
    EXPECT_EQ(giftDialog.result(), QDialog::Accepted);
    EXPECT_DOUBLE_EQ(tender.PaymentMoney, 5);
}

TEST_F(CardTenderViewsTest, ThePointsDialogSwitchesModeByItsPanelsAndClosesOnF2)
{
    // 50 points are worth 0.50. The rule has to be set before Prepare works out what the member
    // can spend.
    Tenant().SetDataSet("crmConfig", {{"pointRule", {{"pointValue", 50}, {"moneyValue", 0.5}}}});
    MemberInput(2370, 2);
    auto sale = Bill(30);
    checkout::PointInputModel model(*parts, *sale, payment);
    ASSERT_EQ(model.Prepare("", "", ""), checkout::PointInputModel::Prepared::Ready);
    model.Show();
    checkout::TFrmPointInput dialog(model, context);
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8("积分消费"));
    EXPECT_EQ(dialog.Title()->text(), QString::fromUtf8("请输入本次使用的积分值"));
    // Only whole steps of 50 points count: 2370 holds 47 of them, which makes 2350 points or 47 x
    // 0.50 = 23.50. The other 20 points stay with the member, and the bill of 30 is not reached.
    EXPECT_EQ(dialog.Edit()->text(), "2350.00");
    EXPECT_EQ(dialog.OtherSide()->text(), "23.50");
    EXPECT_EQ(Text(dialog, "fsPointBalance"), "2370.00");
    EXPECT_FALSE(dialog.Cap()->isVisible());
    EXPECT_EQ(dialog.OkButton()->text(), QString::fromUtf8("确定(F2)"));
    // The panel of the current mode is raised and the other one is flat.
    EXPECT_FALSE(dialog.PointPanel()->isFlat());
    EXPECT_TRUE(dialog.MoneyPanel()->isFlat());
    uitest::ExpectPicture(dialog, Shots(), "point-input");

    dialog.MoneyPanel()->click();
    EXPECT_EQ(dialog.Title()->text(), QString::fromUtf8("请输入本次抵扣的金额"));
    // Switching the mode swaps the two amounts: the money is now edited and the points follow.
    EXPECT_EQ(dialog.Edit()->text(), "23.50");
    EXPECT_EQ(dialog.OtherSide()->text(), "2350.00");
    EXPECT_FALSE(dialog.MoneyPanel()->isFlat());
    dialog.Edit()->clear();
    // Typed key by key, so the other side is seen to follow the edit: 1.5 is 3 steps of 0.50,
    // hence 3 x 50 = 150 points.
    QTest::keyClicks(dialog.Edit(), "1.5");
    EXPECT_EQ(dialog.OtherSide()->text(), "150.00");
    QTest::keyClick(&dialog, Qt::Key_F8);
    EXPECT_TRUE(dialog.isVisible()) << "F8 is not this dialog's key";
    QTest::keyClick(&dialog, Qt::Key_F2);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // Points spent are booked as a negative number, even though they were entered as money.
    EXPECT_DOUBLE_EQ(payment.PaymentPoint, -150);
}

} // namespace
} // namespace checkouttest
