// The item-coupon windows offscreen: a Meituan code typed into the dialog, its row ticked and
// settled leaves one stored order and an empty dialog; the item choice reads its quantities.
#include "CouponItemRedeemFixture.h"
#include "UiTestApp.h"
#include "checkout/views/CouponItemDialogs.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>

namespace checkouttest {
namespace {

using nlohmann::json;

// Reuses the whole redemption fixture, so the windows run on the same database, server and prompts
// as the dialog model.
class CouponItemWindowsTest : public CouponItemRedeemTest
{
protected:
    void SetUp() override
    {
        // Qt needs its application object before the first widget is created, so this comes ahead
        // of the rest of the setup.
        uitest::EnsureApp();
        CouponItemRedeemTest::SetUp();
    }
    ui::DialogContext context;
};

TEST_F(CouponItemWindowsTest, AScannedCodeIsSettledAndTheDialogWaitsForTheNext)
{
    ItemCoupon("美团券", 1, 0, {100});
    Coupons(json::array({{{"code", "MT1"}, {"platform", "美团"}, {"ticketType", "美团券"}, {"ticketValue", 10}}}));
    // Asking for 美团 here makes it the starting platform, so the code can be typed without a
    // function key.
    checkout::TCouponItemRedeemModel model(Env("美团"));
    checkout::TFrmCouponItemInput dialog(model, context);
    dialog.show();
    EXPECT_EQ(dialog.windowTitle().toStdString(), "商品券核销 一码一券自动结算");
    // Typed or scanned: a scanner ends the code with Enter.
    QTest::keyClicks(dialog.Edit(), "MT1");
    QTest::keyClick(dialog.Edit(), Qt::Key_Return);
    ASSERT_EQ(dialog.Coupons()->rowCount(), 1);
    EXPECT_EQ(dialog.Coupons()->item(0, 3)->text().toStdString(), "MT1");
    // Changing the check state stands for the cashier's click. The test does not call Redraw, so
    // the window itself must pass the tick to the model and fill the lines table.
    dialog.Coupons()->item(0, 0)->setCheckState(Qt::Checked);
    ASSERT_EQ(dialog.Lines()->rowCount(), 1);
    dialog.Settle();
    EXPECT_EQ(Orders(), 1);
    EXPECT_EQ(Calls("BizJsonRPC.consumeTicket"), 1u);
    EXPECT_EQ(dialog.Coupons()->rowCount(), 0);
    EXPECT_EQ(dialog.Lines()->rowCount(), 0);
    EXPECT_TRUE(dialog.isVisible()) << "the dialog stays open for the next code";
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(CouponItemWindowsTest, TheItemChoiceShowsTheCouponsItemsAndItsAllowance)
{
    model::TTicketParam &coupon = ItemCoupon("组合券", 2, 0, {100, 200});
    checkout::TTouchSelectItemEnv env;
    env.Prompt = &prompt;
    checkout::TTouchSelectItemModel model(env, coupon, "MT1");
    checkout::TFrmTouchSelectItem dialog(model, context);
    dialog.show();
    EXPECT_EQ(dialog.windowTitle().toStdString(), "请选择商品");
    ASSERT_EQ(dialog.Grid()->rowCount(), 2);
    EXPECT_EQ(dialog.Grid()->item(0, 5)->text().toStdString(), "0.000");
    // The quantity goes straight into the model, behind the window's back, so Redraw is needed
    // before the label can show it. Two of the first item alone use up the allowance of 2, and Ok
    // accepts with the second item at zero.
    model.SetQuantity(0, 2);
    dialog.Redraw();
    EXPECT_EQ(dialog.findChild<QLabel *>("lblName")->text().toStdString(), "组合券:(可选数量2.000, 已选2.000)");
    dialog.Ok();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

} // namespace
} // namespace checkouttest
