// The progress window of an online payment and the payment of a pseudo order through it,
// against the tenant server's payment ledger, with the waits on a manual scheduler: paid,
// refused, given up by the cashier, or never answered (unknown after 60 + 71 seconds, the late
// result dropped and the appeal finding the payment).
#include "OnlineCheckoutFixture.h"
#include "checkout/online/OnlinePayProgressModel.h"
#include "checkout/online/PseudoOrderPayment.h"
#include "params/payment/PseudoOrders.h"

namespace checkouttest {
namespace {

using fakecenter::TenantFault;
using ::testing::HasSubstr;

// Two fixtures build on each other here: the first drives the progress window's model alone, the
// second lets PseudoOrderPayment pay a shift's cash income through that same window. A payment
// goes to the worker, whose result returns through the dispatcher, while the countdown runs on the
// manual scheduler. The server's delays pass in real time and the scheduler's only by Advance(),
// so a test can let the waits run out before a slow reply arrives. The outcome lands in got, and
// the server's ledger tells whether money was booked.
class OnlinePayProgressTest : public OnlineCheckoutTest
{
protected:
    checkout::OnlinePayProgressModel progress{[this](const std::string &no) { return orders.Read(no); }};
};

TEST_F(OnlinePayProgressTest, TheWindowShowsThePaymentAndItsShare)
{
    model::TPosOrder order;
    order.OrderNo = "U1";
    progress.Show(order, "微信支付", "等待用户支付", 100);
    EXPECT_TRUE(progress.State().Open);
    EXPECT_EQ(progress.State().Caption, "进度显示");
    // The share is text of a fixed four characters: blanks before the first position, then "40 %"
    // and "100%".
    EXPECT_EQ(progress.State().Percent, "    ");
    EXPECT_FALSE(progress.State().AbortEnabled);
    progress.SetPosition(40);
    EXPECT_EQ(progress.State().Percent, "40 %");
    progress.SetPosition(100);
    EXPECT_EQ(progress.State().Percent, "100%");

    // An order nobody stored yet: the abort is a request to the waiting flow.
    progress.Abort();
    // Abort() does nothing until EnableAbort() has been called, so a press on the disabled key
    // leaves no request behind.
    EXPECT_FALSE(progress.AbortRequested()) << "the key is still disabled";
    progress.EnableAbort();
    progress.Abort();
    EXPECT_TRUE(progress.AbortRequested());
    EXPECT_EQ(progress.State().Waiting, "正在中止交易，请稍候...");
    EXPECT_THAT(LogText(), HasSubstr("单据U1用户操作中止线上支付"));

    // Showing again brings the same window back and clears the request.
    progress.Show(order, "微信支付", "再次支付", 100);
    EXPECT_FALSE(progress.AbortRequested());
    EXPECT_EQ(progress.State().Title, "再次支付");
    // Show() renews the title and clears the abort request but not the position: the 100% from
    // before stays until SetPosition() is called.
    EXPECT_EQ(progress.State().Percent, "100%");
    progress.Close();
    EXPECT_FALSE(progress.State().Open);
    // An update that arrives after closing must not open the window again.
    progress.SetPosition(10);
    EXPECT_FALSE(progress.State().Open);
}

TEST_F(OnlinePayProgressTest, AnOrderAlreadySettledCannotBeAborted)
{
    auto sale = MakeOrder({{100, 1}});
    Pay(*sale, "现金", 10);
    const std::string storedNo = orders.DoPayment(sale.get())->OrderNo;
    model::TPosOrder order;
    // Only storedNo has been saved; the number with the "A" is unknown to the order store. The
    // settled order can thus be found just through OriOrderNo.
    order.OrderNo = storedNo + "A";
    order.OriOrderNo = storedNo;
    progress.Show(order, "支付宝", "等待用户支付", 100);
    progress.EnableAbort();
    progress.Abort();
    // The order turns out to be settled, so no request is raised, the key is disabled again and
    // the reason takes the place of the waiting text.
    EXPECT_FALSE(progress.AbortRequested());
    EXPECT_FALSE(progress.State().AbortEnabled);
    EXPECT_EQ(progress.State().Waiting, "线上支付中止失败[账单已完成结账]");
}

// Keeps scheduler, dispatcher and screen declared ahead of the worker and the payment built on
// them; members are destroyed in reverse order, so the users go first.
class PseudoOrderPaymentTest : public OnlinePayProgressTest
{
protected:
    PseudoOrderPaymentTest()
    {
        pseudoTill.BookCode = "4021";
        pseudoTill.BranchNum = 12;
        pseudoTill.MachineId = "MAC-1";
        // Counted numbers in place of random ones: the first order of a test is SI1, which the
        // ledger and the appeal are asked for below.
        pseudoTill.NewGuid = [this] { return "SI" + std::to_string(++guids); };
    }
    //! The shift's counted cash of 66.60 paid with the test's code.
    std::unique_ptr<model::TPosOrder> ShiftIncome(const std::string &payType = "支付宝")
    {
        model::TShiftTable shift;
        shift.ShiftTableUserName = "张三";
        shift.ShiftTableBizday = "20240301";
        shift.ShiftTableNum = 1;
        shift.ShiftTableActualMoney = 66.6;
        return params::BuildShiftIncomePayOrder(pseudoTill, shift, payType, kPayCode);
    }
    void Pay(std::unique_ptr<model::TPosOrder> order, const std::string &payType = "支付宝")
    {
        // Cleared before the call and not after it, since the answer can come before
        // PayPseudoOrderOnline returns, as with a QR code that cannot be made.
        got.reset();
        payment.PayPseudoOrderOnline(std::move(order), payType,
                                     [this](checkout::TPseudoPayResult result) { got = std::move(result); });
    }
    // Runs the queued results for up to 20 real seconds. It does not move the scheduler, so the
    // countdown stands still meanwhile.
    bool Answered() { return dispatcher.RunUntil([this] { return got.has_value(); }, std::chrono::seconds(20)); }

    params::TPseudoOrderTill pseudoTill;
    int guids = 0;
    testsupport::ManualScheduler scheduler;
    testsupport::QueueDispatcher dispatcher;
    PayScreenDevices screen;
    checkout::OnlinePaymentWorker worker{till.Services(), dispatcher};
    checkout::PseudoOrderPayment payment{{scheduler, worker, progress, prompt, screen, till.Services(), "RY-1"}};
    std::optional<checkout::TPseudoPayResult> got;
};

TEST_F(PseudoOrderPaymentTest, APaidShiftIncomeComesBackWithItsChannel)
{
    // The part after the comma is a token: the server receives tok-9 as yhfToken, and the result
    // names the channel without it.
    Pay(ShiftIncome("银联一码付,tok-9"), "银联一码付");
    EXPECT_TRUE(progress.State().Open);
    EXPECT_EQ(progress.State().Title, "等待用户支付(剩余60秒)");
    ASSERT_TRUE(Answered());
    EXPECT_EQ(got->Answer, services::EPeerOutcome::Done) << got->Message;
    EXPECT_EQ(got->PaymentPayBy, "银联一码付");
    EXPECT_FALSE(got->TransactionNo.empty());
    EXPECT_FALSE(progress.State().Open);
    // The countdown must be gone once the answer is in, or it would go on ticking for a finished
    // payment.
    EXPECT_EQ(scheduler.Pending(), 0u);
    const auto booked = Ledger().Find("payment", "SI1");
    ASSERT_TRUE(booked);
    // The ledger counts in fen: 66.60 yuan is 6660.
    EXPECT_EQ(booked->Fen, 6660);
    EXPECT_THAT(server.JournalOf("payRpc.payByBarcode").back().ParamsText, HasSubstr("\"yhfToken\":\"tok-9\""));
}

TEST_F(PseudoOrderPaymentTest, ARefusedPaymentFails)
{
    TenantFault refused{TenantFault::Kind::ResultCode};
    refused.Code = 12004;
    refused.Message = "余额不足";
    server.PlanFault("payRpc.payByBarcode", refused);
    Pay(ShiftIncome());
    ASSERT_TRUE(Answered());
    EXPECT_EQ(got->Answer, services::EPeerOutcome::Refused);
    // The server's words reach the caller unchanged, and the ledger stays empty because the
    // refused call booked nothing.
    EXPECT_EQ(got->Message, "余额不足");
    EXPECT_EQ(Ledger().Count("payment"), 0u);
}

TEST_F(PseudoOrderPaymentTest, AReplyThatNeverComesIsUnknownAndTheAppealFindsThePayment)
{
    TenantFault slow{TenantFault::Kind::Delay};
    // 1.5 real seconds; the scheduler is advanced by 131 seconds in far less than that, so the
    // reply comes after the waits have ended.
    slow.DelayMs = 1500;
    server.PlanFault("payRpc.payByBarcode", slow);
    Pay(ShiftIncome());
    scheduler.Advance(std::chrono::seconds(10));
    EXPECT_EQ(progress.State().Title, "等待用户支付(剩余50秒)");
    EXPECT_TRUE(progress.State().AbortEnabled);
    // 10 + 120 = 130 seconds, one short of 60 + 71 = 131. The two steps around the limit pin down
    // the exact second of giving up.
    scheduler.Advance(std::chrono::seconds(120));
    EXPECT_FALSE(got.has_value()) << "still waiting after 130 s";
    scheduler.Advance(std::chrono::seconds(1));
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(got->Answer, services::EPeerOutcome::Unknown);
    EXPECT_FALSE(progress.State().Open);

    // The result of the earlier attempt arrives after the waits: logged, nothing changed.
    const auto late = got->Answer;
    // The callback does not bring the late result, so the log line is the sign that it has
    // arrived.
    ASSERT_TRUE(dispatcher.RunUntil([this] { return LogText().find("在等待结束后到达") != std::string::npos; },
                                    std::chrono::seconds(20)));
    EXPECT_EQ(got->Answer, late);
    // The till reported unknown although the server did book the payment, which is why such an
    // outcome must not be taken for a refusal.
    EXPECT_EQ(Ledger().Count("payment"), 1u);
    EXPECT_EQ(params::testing::Shown(till.Queries().QueryOnlinePayAppeal("SI1", "", false, "").Outcome), "");
}

TEST_F(PseudoOrderPaymentTest, TheCashiersAbortGivesUpWaitingAsUnknown)
{
    TenantFault slow{TenantFault::Kind::Delay};
    slow.DelayMs = 1000;
    server.PlanFault("payRpc.payByBarcode", slow);
    Pay(ShiftIncome());
    // Time for the abort key to become enabled; before that Abort() would be ignored.
    scheduler.Advance(std::chrono::seconds(10));
    progress.Abort();
    EXPECT_TRUE(progress.AbortRequested());
    // The request only sets a flag; the waiting flow acts on it at its next tick, one second
    // later. The answer is unknown, since the call already sent may still be booked.
    scheduler.Advance(std::chrono::seconds(1));
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(got->Answer, services::EPeerOutcome::Unknown);
    EXPECT_EQ(got->Order, nullptr);
}

TEST_F(PseudoOrderPaymentTest, AQrCodeThatCannotBeMadePaysNothing)
{
    // With this setting the customer scans a code shown by the till, so the payment begins with
    // prePayByQrcode and not with payByBarcode.
    till.alipayType = "顾客扫码";
    TenantFault refused{TenantFault::Kind::ResultCode};
    refused.Code = 10007;
    refused.Message = "订单号为空";
    server.PlanFault("payRpc.prePayByQrcode", refused);
    prompt.Expect(testsupport::PromptKind::SystemBox, "在线支付生成支付码失败[订单号为空]").WithCaption("提示");
    Pay(ShiftIncome());
    // The result is there without running the dispatcher: the failed code ends the payment inside
    // the call. No waiting call follows, and the screen devices are not touched.
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(got->Answer, services::EPeerOutcome::Refused);
    EXPECT_FALSE(progress.State().Open);
    EXPECT_EQ(Calls("payRpc.wait"), 0u);
    EXPECT_TRUE(screen.Calls.empty());
}

} // namespace
} // namespace checkouttest
