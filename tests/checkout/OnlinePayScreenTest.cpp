// The payment screen's online key end to end offscreen: the cashier presses F4 on the payment
// window, scans the buyer's code into the pay-code dialog, and the online settlement pays it at
// the tenant server's ledger; the sale is stored, its receipt printed, and the window closes
// with OK handing the settled sale back.
#include "OnlineFlowFixture.h"
#include "OnlineKeyCashier.h"
#include "ScriptedDialogs.h"
#include "UiTestApp.h"
#include "checkout/paycode/PayCodeModel.h"
#include "checkout/payment/TouchPaymentEntry.h"
#include "checkout/partners/PartnerRefunds.h"
#include "checkout/views/TFrmTouchPayment.h"
#include "calc/OrderTotals.h"

#include <gtest/gtest.h>


namespace checkouttest {
namespace {

class OnlinePayScreenTest : public OnlineFlowTest
{
protected:
    void SetUp() override
    {
        OnlineFlowTest::SetUp();
        uitest::EnsureApp();
        auto types = std::make_unique<model::TPosPaymentTypeParamArray>();
        for (const char *name : {"现金", "支付宝", "微信支付"}) {
            model::TPosPaymentTypeParam *type = types->Add();
            type->PaymentTypeName = name;
            type->POSPaymentType = true;
            type->POSOrderPaymentType = true;
        }
        PutList(params::cachekey::PosPaymentTypeParams, std::move(types));
    }

    checkout::PaymentScreenParts ScreenParts()
    {
        checkout::PaymentScreenParts parts{Parts(), dialogs, refunds};
        parts.Online.InputPayCode = [this](const model::TPosOrder &order, std::string &code, std::string &payType) {
            bool deviceMember = false;
            bool fromDevice = false;
            return checkout::InputOnlinePayCodeForOrder(
                [this](checkout::PayCodeModel &model) { checkout::RunPayCodeDialog(model, context, nullptr); },
                checkout::TPayCodeParts{prompt, memos}, order, code, payType, false, deviceMember, fromDevice,
                order.OrderBalance);
        };
        parts.Online.PayOnline = [this](std::unique_ptr<model::TPosOrder> &order, int &step,
                                        const std::string &payType, const std::string &code) {
            return PayOnline(order, step, payType, code);
        };
        return parts;
    }

    ScriptedDialogs dialogs;
    checkout::PartnerRefunds refunds{{}};
    params::TPayCodeMemos memos;
    ui::DialogContext context;
};

TEST_F(OnlinePayScreenTest, F4WithAScannedCodePaysAtTheLedgerAndClosesTheScreenWithTheSale)
{
    OnlineKeyCashier cashier(kPayCode);

    checkout::TouchPaymentEntry entry([this] { return ScreenParts(); },
                                      [this](checkout::PaymentScreenModel &screen) {
                                          checkout::RunTouchPayment(screen, context, nullptr);
                                      });
    auto order = MakeOrder({{100, 12.5}});
    calc::RecalcPosOrder(*order, false, 0);
    const bool paid = entry.ShowTouchPayment(order, "");
    cashier.Stop();

    ASSERT_TRUE(cashier.Pressed) << "the payment window never came up";
    EXPECT_TRUE(cashier.Scanned) << "the pay-code dialog never came up";
    EXPECT_EQ(cashier.PayCodeTitle, "支付宝支付");
    ASSERT_TRUE(paid) << LogText();
    ASSERT_NE(order, nullptr);
    const std::string no = order->OrderNo;
    EXPECT_EQ(Ledger().Count("payment"), 1u);
    EXPECT_TRUE(Ledger().Find("payment", no));
    auto stored = orders.Read(no);
    ASSERT_NE(stored, nullptr);
    EXPECT_TRUE(checkout::IsSettledOrder(*stored));
    ASSERT_EQ(stored->GetPaymentArray()->Count(), 1);
    EXPECT_EQ(stored->GetPaymentArray()->GetItems(0)->PaymentPayBy, "支付宝");
    EXPECT_EQ(stored->GetPaymentArray()->GetItems(0)->PaymentAcctNO, "POS消费");
    EXPECT_EQ(receipts.Printed, std::vector<std::string>{no});
    EXPECT_FALSE(snapshots.Exists(no));
    EXPECT_EQ(registry.PendingAppealOrderNo(), "");
    EXPECT_TRUE(prompt.AllAnswered());
}

} // namespace
} // namespace checkouttest
