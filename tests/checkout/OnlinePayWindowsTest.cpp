// The progress window and the pay-code dialog of an online payment offscreen: what they show
// and what their keys do to their models.
#include "CheckoutFixture.h"
#include "UiTestApp.h"
#include "checkout/online/OnlinePayProgressModel.h"
#include "checkout/views/OnlinePayProgressWindow.h"
#include "checkout/views/ChulianDepositDialog.h"
#include "checkout/views/PayCodeDialog.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include <cstdlib>

namespace checkouttest {
namespace {

// Each test builds a model, puts the real widget on it and drives one side to check the other. For
// the progress window, calls on the model must change what is shown, and a click must come back as
// a request. For the two code dialogs, typed keys, a click or a device's code must close the model
// and accept the dialog. Models and the objects they are given are locals declared before the
// dialog, so they are destroyed after it.
class OnlinePayWindowsTest : public CheckoutTest
{
protected:
    void SetUp() override
    {
        CheckoutTest::SetUp();
        // Qt needs its application object before the first QWidget is constructed, and the test
        // bodies construct theirs as locals.
        uitest::EnsureApp();
    }
};

TEST_F(OnlinePayWindowsTest, TheProgressWindowShowsItsModelAndAborts)
{
    // The lookup finds no order for any number, so what the window shows has to come from the
    // arguments of Show.
    checkout::OnlinePayProgressModel model([](const std::string &) { return std::unique_ptr<model::TPosOrder>(); });
    checkout::TAlipayProgressForm window(model);
    model::TPosOrder order;
    order.OrderNo = "W1";
    model.Show(order, "支付宝", "等待用户支付(剩余60秒)", 100);
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.windowTitle().toStdString(), "进度显示");
    EXPECT_FALSE(window.AbortButton()->isEnabled());
    // With a maximum of 100 the position and the percentage are the same figure: 40 gives "40 %"
    // and a bar value of 40.
    model.SetPosition(40);
    EXPECT_EQ(window.Percent()->text().toStdString(), "40 %");
    EXPECT_EQ(window.Bar()->value(), 40);
    model.EnableAbort();
    // A disabled button ignores clicks, so the test stops here instead of failing later on a
    // request that was never made.
    ASSERT_TRUE(window.AbortButton()->isEnabled());
    QTest::mouseClick(window.AbortButton(), Qt::LeftButton);
    EXPECT_TRUE(model.AbortRequested());
    EXPECT_EQ(window.Waiting()->text().toStdString(), "正在中止交易，请稍候...");
    model.Close();
    EXPECT_FALSE(window.isVisible());
}

// The wait opens over the payment window it was started from, not in the screen's corner.
TEST_F(OnlinePayWindowsTest, TheProgressWindowOpensOverThePaymentWindow)
{
    QWidget payment;
    // Qt applies a change of modality only to a hidden window, so this comes before show().
    payment.setWindowModality(Qt::ApplicationModal);
    // Placed well away from the origin, so a progress window left in the screen's corner would
    // fail the containment check.
    payment.setGeometry(400, 200, 600, 500);
    payment.show();
    checkout::OnlinePayProgressModel model([](const std::string &) { return std::unique_ptr<model::TPosOrder>(); });
    checkout::TAlipayProgressForm window(model);
    model::TPosOrder order;
    order.OrderNo = "W1";
    model.Show(order, "微信支付", "等待用户支付(剩余20秒)", 100);
    ASSERT_TRUE(window.isVisible());
    EXPECT_TRUE(payment.frameGeometry().contains(window.frameGeometry()))
        << "at " << window.x() << "," << window.y();
    // QRect::center() rounds to whole pixels, hence a tolerance. Without a frame the payment
    // window's centre is x = 699, and 695 to 703 passes.
    EXPECT_LE(std::abs(window.frameGeometry().center().x() - payment.frameGeometry().center().x()), 4) << "centred";
    EXPECT_LE(std::abs(window.frameGeometry().center().y() - payment.frameGeometry().center().y()), 4) << "centred";
    model.Close();
}

// The cashier scans the customer's code; in the customer-scan mode no code is typed, and the
// line above the amount asks for the wallet the customer pays with instead, so the amount never
// stands alone.
TEST_F(OnlinePayWindowsTest, ThePayCodeDialogTakesTheScannedCodeOrTheCustomersWallet)
{
    struct Case
    {
        const char *mode;
        double amount;
        const char *amountText;
        const char *prompt;
        // Decides both which input must be visible and which one the test uses to finish.
        bool scans;
    };
    const Case cases[] = {
        {"", 12.5, "12.50", "请扫描顾客手机屏幕上的付款码", true},
        {"顾客扫码", 5.2, "5.20", "请选择顾客扫码支付方式", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mode);
        params::TPayCodeMemos memos;
        checkout::TPayCodeParts parts{prompt, memos};
        parts.Mode = c.mode;
        checkout::TPayCodeRequest request;
        request.Amount = c.amount;
        checkout::PayCodeModel model(parts, request);
        model.OnShow();
        ui::DialogContext context;
        checkout::TFrmAlipayInput dialog(model, context);
        // isVisible() is true only once the parents are shown too, and show() returns at once
        // where exec() would block.
        dialog.show();
        EXPECT_EQ(dialog.windowTitle().toStdString(), "支付宝支付");
        EXPECT_EQ(dialog.Balance()->text().toStdString(), c.amountText);
        EXPECT_TRUE(dialog.Prompt()->isVisible());
        EXPECT_EQ(dialog.Prompt()->text().toStdString(), c.prompt);
        EXPECT_EQ(dialog.Edit()->isVisible(), c.scans);
        EXPECT_EQ(dialog.WeixinPanel()->isVisible(), !c.scans);
        if (c.scans) {
            QTest::keyClicks(dialog.Edit(), "141234567890123456");
            QTest::keyClick(dialog.Edit(), Qt::Key_Return);
        } else {
            dialog.WeixinPanel()->click();
        }
        EXPECT_EQ(model.State(), checkout::PayCodeModel::Closed::Ok);
        // The scanned code starting with 14 and the click on the panel must both end in this type,
        // though the title names the other wallet.
        EXPECT_EQ(model.PayTypeName(), "微信支付");
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
}

TEST_F(OnlinePayWindowsTest, ThePayCodeDialogClosesWhenADevicesCodeRanOk)
{
    params::TPayCodeMemos memos;
    checkout::TPayCodeParts parts{prompt, memos};
    parts.Devices.BoxMode = 1;
    checkout::TPayCodeRequest request;
    request.AcceptDeviceCodes = true;
    checkout::PayCodeModel model(parts, request);
    model.OnShow();
    ui::DialogContext context;
    checkout::TFrmAlipayInput dialog(model, context);
    dialog.show();
    // No key is pressed: the model's own change of state has to close the dialog.
    EXPECT_TRUE(model.DeliverDeviceCode("281234567890123456", false));
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST_F(OnlinePayWindowsTest, TheChulianDialogKeepsARefusedCodeAndClosesWhenPaid)
{
    params::TPayCodeMemos memos;
    // The charge callback writes here by reference, so it is declared before the parts and the
    // model.
    std::vector<std::string> charged;
    checkout::TChulianDepositParts parts{prompt, memos,
                                         [&](const std::string &payTypeName, const std::string &code,
                                             const std::string &, double) {
                                             charged.push_back(payTypeName + "/" + code);
                                             return checkout::TChulianCharge{services::TPeerOutcome::Done({}), ""};
                                         }};
    model::TCardDeposit deposit;
    deposit.DepositCash = 30;
    checkout::ChulianDepositPayModel model(parts, deposit);
    ui::DialogContext context;
    checkout::TFrmChulianAllpay dialog(model, context);
    dialog.show();
    EXPECT_EQ(dialog.windowTitle().toStdString(), "支付宝支付");
    EXPECT_EQ(dialog.Balance()->text().toStdString(), "30.00");
    // Registered before the key press, because the message is raised while Return is being
    // handled.
    prompt.ExpectMessage("付款码输入不合法，请重新扫描！");
    // Differs from the accepted code in prefix (51, not 14) and in length (14 digits, not 18).
    QTest::keyClicks(dialog.Edit(), "51123456789012");
    QTest::keyClick(dialog.Edit(), Qt::Key_Return);
    EXPECT_EQ(model.State(), checkout::ChulianDepositPayModel::Closed::Open);
    // keyClicks() adds to the text already there, so a leftover refused code would spoil the
    // second one.
    dialog.Edit()->clear();
    QTest::keyClicks(dialog.Edit(), "141234567890123456");
    QTest::keyClick(dialog.Edit(), Qt::Key_Return);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // Read from the test's own deposit: the model writes the type back into the object it was
    // given.
    EXPECT_EQ(deposit.DepositPaymentTypeName, "触联微信支付");
    // A single entry proves that the refused code never reached the charge, which would have
    // answered Done.
    EXPECT_EQ(charged, std::vector<std::string>{"触联微信支付/141234567890123456"});
    EXPECT_TRUE(prompt.AllAnswered());
}

} // namespace
} // namespace checkouttest
