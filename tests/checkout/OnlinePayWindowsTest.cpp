// The progress window and the pay-code dialog of an online payment offscreen: what they show
// and what their keys do to their models.
#include "CheckoutFixture.h"
#include "UiTestApp.h"
#include "checkout/online/OnlinePayProgressModel.h"
#include "checkout/views/OnlinePayProgressWindow.h"
#include "checkout/views/PayCodeDialog.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

namespace checkouttest {
namespace {

class OnlinePayWindowsTest : public CheckoutTest
{
protected:
    void SetUp() override
    {
        CheckoutTest::SetUp();
        uitest::EnsureApp();
    }
};

TEST_F(OnlinePayWindowsTest, TheProgressWindowShowsItsModelAndAborts)
{
    checkout::OnlinePayProgressModel model([](const std::string &) { return std::unique_ptr<model::TPosOrder>(); });
    checkout::TAlipayProgressForm window(model);
    model::TPosOrder order;
    order.OrderNo = "W1";
    model.Show(order, "支付宝", "等待用户支付(剩余60秒)", 100);
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.windowTitle().toStdString(), "进度显示");
    EXPECT_FALSE(window.AbortButton()->isEnabled());
    model.SetPosition(40);
    EXPECT_EQ(window.Percent()->text().toStdString(), "40 %");
    EXPECT_EQ(window.Bar()->value(), 40);
    model.EnableAbort();
    ASSERT_TRUE(window.AbortButton()->isEnabled());
    QTest::mouseClick(window.AbortButton(), Qt::LeftButton);
    EXPECT_TRUE(model.AbortRequested());
    EXPECT_EQ(window.Waiting()->text().toStdString(), "正在中止交易，请稍候...");
    model.Close();
    EXPECT_FALSE(window.isVisible());
}

TEST_F(OnlinePayWindowsTest, ThePayCodeDialogTakesTheScannedCode)
{
    params::TPayCodeMemos memos;
    checkout::TPayCodeParts parts{prompt, memos};
    checkout::TPayCodeRequest request;
    request.Amount = 12.5;
    checkout::PayCodeModel model(parts, request);
    model.OnShow();
    ui::DialogContext context;
    checkout::TFrmAlipayInput dialog(model, context);
    dialog.show();
    EXPECT_EQ(dialog.windowTitle().toStdString(), "支付宝支付");
    EXPECT_EQ(dialog.Balance()->text().toStdString(), "12.50");
    EXPECT_TRUE(dialog.Edit()->isVisible());
    EXPECT_FALSE(dialog.WeixinPanel()->isVisible());
    QTest::keyClicks(dialog.Edit(), "141234567890123456");
    QTest::keyClick(dialog.Edit(), Qt::Key_Return);
    EXPECT_EQ(model.State(), checkout::PayCodeModel::Closed::Ok);
    EXPECT_EQ(model.PayTypeName(), "微信支付");
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

} // namespace
} // namespace checkouttest
