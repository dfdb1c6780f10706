// The payment worker against the tenant server's payment ledger: what a paid result writes into
// the worker's copy of the order (and never into the caller's), the Ruyi and channel pay types,
// the merchant's receipt, lost and late replies as unknown outcomes, the customer's QR code and
// the TaoXianDa order and its reports.
#include "OnlineCheckoutFixture.h"
#include "checkout/online/CustomerScanCode.h"
#include "checkout/online/OnlinePaymentWorker.h"
#include "checkout/online/TaoXianDa.h"
#include "checkout/session/CheckoutRegistry.h"
#include "params/payment/OnlinePayQueries.h"
#include "services/rpc/RemoteRpcService.h"

#include <optional>

namespace checkouttest {
namespace {

using fakecenter::TenantFault;
using ::testing::HasSubstr;

// The tests share one pattern: Order builds the order, Pay or a hand-built request sends it, and
// the result's order, the server's ledger and the call journal are checked afterwards. The order
// number ties these together, since LogFields and the ledger lookups use it as their key; each
// payment within a test therefore takes a number of its own.
class OnlinePaymentTest : public OnlineCheckoutTest
{
protected:
    //! Order `orderNo` of 10.00 with its online payment line of the pay type and the test's code.
    std::unique_ptr<model::TPosOrder> Order(const std::string &orderNo, const std::string &payType = "支付宝")
    {
        // The order must come with at least one payment line, because the first one is changed in
        // place. PaymentBillNo holds the customer's pay code on the way in; a paid result replaces
        // it with the bill number.
        auto order = PayOrder(10);
        order->OrderNo = orderNo;
        model::TPayment &online = *order->GetPaymentArray()->GetItems(0);
        online.PaymentPayBy = payType;
        online.PaymentReceive = 10;
        online.PaymentBillNo = kPayCode;
        return order;
    }
    // Takes the order over; the worked-on order comes back only in the result. payType sets just
    // the request's name, so a test of another type must pass it to Order as well.
    checkout::TOnlinePayResult Pay(std::unique_ptr<model::TPosOrder> order,
                                   const std::string &payType = "支付宝",
                                   const std::string &mode = "")
    {
        checkout::TOnlinePayRequest request;
        request.Order = std::move(order);
        request.PayTypeName = payType;
        request.Mode = mode;
        request.RuyiSerial = "RY-1";
        request.Attempt = 7;
        // The flag goes in by address, so a payment can clear it for the test to see. Callers with
        // no interest in it may pass a null pointer.
        return checkout::RunOnlinePayment(till.Services(), std::move(request), &initialised);
    }
    // Sets what the tenant puts into the payment log of payNo. It has to run before the payment
    // that should see it.
    void LogFields(const std::string &payNo, nlohmann::json fields)
    {
        // The whole set is read, changed and written back, so entries of earlier numbers stay. A
        // set that is not yet an object is started as an empty one.
        nlohmann::json all = server.Tenant("4021").DataSet("allpayLogFields");
        if (!all.is_object())
            all = nlohmann::json::object();
        all[payNo] = std::move(fields);
        server.Tenant("4021").SetDataSet("allpayLogFields", all);
    }
    // The reference points into the result's own order and is valid only as long as the result
    // lives and keeps that order.
    model::TPayment &Line(checkout::TOnlinePayResult &result) { return *result.Order->GetPaymentArray()->GetItems(0); }

    std::atomic<bool> initialised{true};
};

TEST_F(OnlinePaymentTest, APaidResultCompletesTheWorkersCopy)
{
    auto order = Order("W1", "银联一码付");
    // PaymentUuid has two uses: it carries the one-code token into the payment and holds the
    // transaction number once paid. The check further down compares it with PaymentTransactionNo
    // for that reason.
    order->GetPaymentArray()->GetItems(0)->PaymentUuid = "tok-1";
    checkout::TOnlinePayResult result = Pay(std::move(order), "银联一码付");
    ASSERT_EQ(result.Outcome, services::EPeerOutcome::Done) << result.Message;
    EXPECT_EQ(result.Attempt, 7u);
    // the one-code token went as the extra text
    EXPECT_THAT(server.JournalOf("payRpc.payByBarcode").back().ParamsText, HasSubstr("\"yhfToken\":\"tok-1\""));
    EXPECT_FALSE(result.TransactionNo.empty());
    EXPECT_EQ(result.Order->TransactionNo, result.TransactionNo);
    const model::TPayment &line = Line(result);
    EXPECT_EQ(line.PaymentAcctNO, "POS消费");
    EXPECT_EQ(line.PaymentBillNo, "W1");
    EXPECT_EQ(line.PaymentPayBy, "银联一码付");
    EXPECT_FALSE(line.PaymentUuid.empty());
    EXPECT_EQ(line.PaymentUuid, line.PaymentTransactionNo);
    EXPECT_EQ(Ledger().Count("payment"), 1u);
    EXPECT_THAT(LogText(), HasSubstr("返回支付结果[W1][True][支付成功]"));
}

TEST_F(OnlinePaymentTest, TheMerchantsReceiptAndTheChannelShapeThePayment)
{
    // PayBy is the name expected on the payment line and Channel the one in the result; they can
    // differ, as "支付宝" and "支付宝条码支付" do.
    struct Case
    {
        const char *No;
        nlohmann::json Fields;
        const char *Mode;
        // Decides whether a believed receipt becomes the line's PaymentMoney. The online discount
        // is recorded either way.
        bool ReceiptIsMoney;
        const char *PayBy;
        const char *Channel;
        double Money;
        double OnlineDiscount;
    };
    // Receipts are in fen against a booked 10.00. 950 means 9.50 received and a discount of 0.50:
    // R2 keeps the money at 10, R3 lowers it to 9.50. A receipt of 0 counts as none given, not as
    // a discount of 10. In R5 the Ruyi name loses its leading "如意".
    const Case cases[] = {
        {"R1", {{"receiptAmount", 0}}, "", false, "支付宝", "支付宝条码支付", 10, 0},
        {"R2", {{"receiptAmount", 950}}, "", false, "支付宝", "支付宝条码支付", 10, 0.5},
        {"R3", {{"receiptAmount", 950}}, "", true, "支付宝", "支付宝条码支付", 9.5, 0.5},
        // a receipt outside the booked amount (it is not signed) is not believed
        {"R7", {{"receiptAmount", 100000}}, "", true, "支付宝", "支付宝条码支付", 10, 0},
        {"R8", {{"receiptAmount", -500}}, "", true, "支付宝", "支付宝条码支付", 10, 0},
        {"R9", {{"receiptAmount", 1e300}}, "", false, "支付宝", "支付宝条码支付", 10, 0},
        {"R4", {{"payType", "建行龙支付"}}, "", false, "建行龙支付", "建行龙支付", 10, 0},
        {"R5", {{"payType", "如意微信支付"}}, "如意支付", false, "微信支付", "微信支付", 10, 0},
        {"R6", nlohmann::json::object(), "如意支付", false, "支付宝", "支付宝", 10, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.No);
        LogFields(c.No, c.Fields);
        checkout::TOnlinePayRequest request;
        // The line starts out as "支付宝" in each case, so the other names expected for R4 and R5 can
        // only come from the payment's reply.
        request.Order = Order(c.No);
        request.PayTypeName = "支付宝";
        request.Mode = c.Mode;
        request.RuyiSerial = "RY-1";
        request.ReceiptIsPaymentMoney = c.ReceiptIsMoney;
        checkout::TOnlinePayResult result = checkout::RunOnlinePayment(till.Services(), std::move(request), nullptr);
        ASSERT_EQ(result.Outcome, services::EPeerOutcome::Done) << result.Message;
        EXPECT_EQ(result.ChannelName, c.Channel);
        EXPECT_EQ(Line(result).PaymentPayBy, c.PayBy);
        EXPECT_DOUBLE_EQ(Line(result).PaymentMoney, c.Money);
        EXPECT_NEAR(result.Order->OrderOnlineDiscount, c.OnlineDiscount, 1e-9);
    }
}

TEST_F(OnlinePaymentTest, ALostOrLateReplyIsUnknownNeverFailed)
{
    // The reply is lost after the booking.
    server.PlanFault("payRpc.payByBarcode", {TenantFault::Kind::DropBeforeReply});
    // The tenant has already booked the money here, so reporting a failure could lead the cashier
    // to charge the customer twice.
    checkout::TOnlinePayResult lost = Pay(Order("L1"));
    EXPECT_EQ(lost.Outcome, services::EPeerOutcome::Unknown);
    EXPECT_THAT(lost.Code, HasSubstr("RPC ERROR:"));
    EXPECT_EQ(lost.TransactionNo, "");

    // The reply comes after the call's time-out.
    till.miniPay.Update([](services::TJsonCallerSettings &s) { s.ReadTimeout = 300; });
    TenantFault late{TenantFault::Kind::Delay};
    late.DelayMs = 1500;
    server.PlanFault("payRpc.payByBarcode", late);
    // The read gives up after 300 ms while the reply needs 1500 ms, yet the booking still takes
    // place.
    checkout::TOnlinePayResult timedOut = Pay(Order("L2"));
    EXPECT_EQ(timedOut.Outcome, services::EPeerOutcome::Unknown) << timedOut.Code;

    // The refusal of the peer is a failure; its unproven code is not.
    TenantFault refused{TenantFault::Kind::ResultCode};
    refused.Code = 12004;
    refused.Message = "余额不足";
    server.PlanFault("payRpc.payByBarcode", refused);
    // A result code is a definite answer from the tenant, and nothing is booked for it, unlike the
    // two lost replies above.
    EXPECT_EQ(Pay(Order("L3")).Outcome, services::EPeerOutcome::Refused);

    // A payment library that was not initialised: the next pay-code dialog initialises it again.
    TenantFault uninitialised{TenantFault::Kind::ErrorWithCode};
    uninitialised.Code = 500;
    uninitialised.Message = "CoInitialize has not been called";
    server.PlanFault("payRpc.payByBarcode", uninitialised);
    // The result is dropped because only the flag matters here; it started as true.
    Pay(Order("L4"));
    EXPECT_FALSE(initialised.load());

    // The short time-out is lifted before the appeals, so that they are not cut off at 300 ms.
    till.miniPay.Update([](services::TJsonCallerSettings &s) { s.ReadTimeout = 20000; });
    for (const char *payNo : {"L1", "L2"})
        EXPECT_EQ(params::testing::Shown(till.Queries().QueryOnlinePayAppeal(payNo, "", false, "").Outcome), "") << payNo;
    // The two bookings are L1 and L2; the refused L3 and the failed L4 left none.
    EXPECT_EQ(Ledger().Count("payment"), 2u);
}

TEST_F(OnlinePaymentTest, ASignedPaidOfAnotherOrderOrAmountIsUnknownNeverPaid)
{
    // The service books the payment, then answers with a log rightly signed for another order,
    // or for another amount: the money may be taken, but the reply proves nothing of this order.
    struct Case
    {
        const char *No;
        nlohmann::json Fields;
    };
    // F2 is booked at 1000 fen and answered with 999, so a difference of a single fen is enough to
    // distrust the reply.
    const Case cases[] = {
        {"F1", {{"orderNo", "F1-OTHER"}}},
        {"F2", {{"amount", 999}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.No);
        LogFields(c.No, c.Fields);
        checkout::TOnlinePayResult result = Pay(Order(c.No));
        EXPECT_EQ(result.Outcome, services::EPeerOutcome::Unknown) << result.Message;
        EXPECT_EQ(Line(result).PaymentAcctNO, "") << "nothing of the reply reached the order";
        // The ledger keeps the booking under the order's own number, even where the log names
        // F1-OTHER.
        ASSERT_TRUE(Ledger().Find("payment", c.No)) << "booked: the appeal must find it";
    }
}

TEST_F(OnlinePaymentTest, TheOlderServicesPaidCountsOnlyOnceItsQueryConfirmsTheOrder)
{
    till.WithoutAllpay();
    // The lambda reaches the till through this and creates a new service on each call, so the
    // fixture must outlive every payment made through it.
    till.legacy = params::LegacyOnlinePayOver(
        [this] { return services::rpc::CoRemoteRpcService::Create(till.callers, till.till.lists); });
    struct Case
    {
        const char *No;
        //! The fault of the payment query that follows the "paid".
        std::optional<TenantFault::Kind> QueryFault;
        services::EPeerOutcome Outcome;
    };
    const Case cases[] = {
        {"G1", std::nullopt, services::EPeerOutcome::Done},
        {"G2", TenantFault::Kind::DropBeforeReply, services::EPeerOutcome::Unknown},
        {"G3", TenantFault::Kind::Http500, services::EPeerOutcome::Unknown},
        {"G4", TenantFault::Kind::ErrorWithCode, services::EPeerOutcome::Unknown},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.No);
        // The fault hits only the query. The payment before it goes through in all four cases,
        // which is why the ledger holds four bookings at the end although three outcomes are
        // unknown.
        if (c.QueryFault)
            server.PlanFault("BizJsonRPC.checkOnlinePay", {*c.QueryFault});
        // The journal keeps growing over the cases, so the count is compared with its value just
        // before this payment.
        const std::size_t asked = Calls("BizJsonRPC.checkOnlinePay");
        checkout::TOnlinePayResult result = Pay(Order(c.No));
        EXPECT_EQ(result.Outcome, c.Outcome) << result.Message;
        EXPECT_EQ(Calls("BizJsonRPC.checkOnlinePay"), asked + 1) << "every paid is asked under its number";
        EXPECT_EQ(server.JournalOf("BizJsonRPC.checkOnlinePay").back().Params[2], c.No);
        if (c.Outcome != services::EPeerOutcome::Done) {
            EXPECT_EQ(Line(result).PaymentAcctNO, "");
        }
    }
    EXPECT_EQ(Ledger().Count("payment"), 4u);

    // An answer without its record proves nothing either way: unknown, never failed.
    server.PlanFault("BizJsonRPC.barCodePayByTypeV2", {TenantFault::Kind::ErrorCodeZero});
    // This time the fault is on the payment call itself, not on the query that follows it.
    EXPECT_EQ(Pay(Order("G5")).Outcome, services::EPeerOutcome::Unknown);
}

TEST_F(OnlinePaymentTest, TheWorkerHandsItsCopyToTheDispatcherAndLeavesTheCallersOrder)
{
    testsupport::QueueDispatcher dispatcher;
    auto callers = Order("Q1");
    // Declared outside the worker's block because the callback writes to it by reference; it must
    // outlive the worker.
    std::optional<checkout::TOnlinePayResult> got;
    {
        checkout::OnlinePaymentWorker worker(till.Services(), dispatcher);
        checkout::TOnlinePayRequest request;
        // Clone returns an owner of the base type. Releasing it and wrapping the cast pointer at
        // once moves the ownership without a second copy, and the caller's order stays separate.
        request.Order = std::unique_ptr<model::TPosOrder>(static_cast<model::TPosOrder *>(callers->Clone().release()));
        request.PayTypeName = "支付宝";
        request.Attempt = 3;
        worker.Start(std::move(request), [&](checkout::TOnlinePayResult result) { got = std::move(result); });
        // The callback's result arrives while the dispatcher is run here, so the test has to keep
        // running it; 20 seconds bounds the wait.
        ASSERT_TRUE(dispatcher.RunUntil([&] { return got.has_value(); }, std::chrono::seconds(20)));
    }
    EXPECT_EQ(got->Attempt, 3u);
    EXPECT_TRUE(got->Success());
    EXPECT_EQ(got->Order->GetPaymentArray()->GetItems(0)->PaymentAcctNO, "POS消费");
    EXPECT_EQ(callers->GetPaymentArray()->GetItems(0)->PaymentAcctNO, "");
    EXPECT_EQ(callers->TransactionNo, "");
}

TEST_F(OnlinePaymentTest, TheCustomersQrCodeGoesToTheCustomerScreen)
{
    PayScreenDevices screen;
    till.alipayType = "顾客扫码";
    auto order = Order("C1");
    order->OrderPaymentMoney = 10;
    order->OrderMgrDiscountMoney = 1.5;
    EXPECT_TRUE(checkout::CreateCustomerScanCode(till.Services(), prompt, screen, *order, "微信支付"));
    ASSERT_EQ(screen.Calls.size(), 1u);
    // The screen gets the amount after the manager's discount: 10 - 1.5 = 8.50, written with two
    // decimals.
    EXPECT_EQ(screen.Calls[0], "qr:https://qr.allpay.test/C1.png/微信支付/8.50");

    TenantFault refused{TenantFault::Kind::ResultCode};
    refused.Code = 10007;
    refused.Message = "订单号为空";
    server.PlanFault("payRpc.prePayByQrcode", refused);
    // The expected prompt has to be registered before the call that raises it.
    prompt.Expect(testsupport::PromptKind::SystemBox, "在线支付生成支付码失败[订单号为空]").WithCaption("提示");
    EXPECT_FALSE(checkout::CreateCustomerScanCode(till.Services(), prompt, screen, *order, "微信支付"));
    EXPECT_EQ(screen.Calls.size(), 1u);

    // Not in customer-scan mode: nothing asked.
    till.alipayType = "";
    // True here means that nothing failed, not that a code was shown. The two calls counted below
    // are the first one and the refused one.
    EXPECT_TRUE(checkout::CreateCustomerScanCode(till.Services(), prompt, screen, *order, "微信支付"));
    EXPECT_EQ(Calls("payRpc.prePayByQrcode"), 2u);
}

TEST_F(OnlinePaymentTest, ATaoXianDaOrderTakesThePlatformsDiscount)
{
    checkout::TTaoXianDaTill txd;
    txd.BookCode = "4021";
    txd.BranchNum = 12;
    txd.CashierNum = "张三";
    txd.MachineId = "MAC-1";
    txd.Allpay = till.Services().Allpay;
    txd.ItemBarcode = [](int itemNum) { return "69" + std::to_string(itemNum); };
    // 120 fen is a discount of 1.20, so the line's three amounts each fall from 10 to 8.80. It
    // must be set before the order is created.
    server.Tenant("4021").SetDataSet("txdCouponFee", 120);
    auto order = Order("T1");
    order->GetPaymentArray()->GetItems(0)->PaymentPaid = 10;
    std::string error;
    ASSERT_TRUE(checkout::CreateTaoXianDaOrder(txd, *order, error, kPayCode, 10)) << error;
    EXPECT_DOUBLE_EQ(order->OrderMgrDiscountMoney, 1.2);
    EXPECT_DOUBLE_EQ(order->OrderOnlineDiscount, 1.2);
    const model::TPayment &line = *order->GetPaymentArray()->GetItems(0);
    EXPECT_DOUBLE_EQ(line.PaymentMoney, 8.8);
    EXPECT_DOUBLE_EQ(line.PaymentReceive, 8.8);
    EXPECT_DOUBLE_EQ(line.PaymentPaid, 8.8);
    EXPECT_EQ(line.PaymentMemo, ";淘鲜达优惠[1.20]");
    const auto created = Ledger().Find("txdOrder", "T1");
    ASSERT_TRUE(created);
    // The platform is sent the full 10.00, as 1000 fen; the discount is taken off only on the
    // till's order.
    EXPECT_EQ(created->Fen, 1000);
    EXPECT_THAT(created->Request.dump(), HasSubstr("\"itemBarcode\":\"691001\""));
}

TEST_F(OnlinePaymentTest, TaoXianDaReportsNumberRepeatedRefundsAndOnlyLogFailures)
{
    checkout::TTaoXianDaTill txd;
    txd.BookCode = "4021";
    txd.BranchNum = 12;
    txd.CashierNum = "张三";
    txd.Allpay = till.Services().Allpay;
    // Remembers the refunds already numbered. Both refund calls below must share it, or the second
    // would get the first one's number again.
    checkout::CheckoutRegistry numbers;
    auto order = Order("T2");
    order->OrderPayNo = "B";
    // as the paid payment leaves it
    order->GetPaymentArray()->GetItems(0)->PaymentBillNo = "T2B";
    const auto paid = checkout::BuildTaoXianDaPayResult(txd, numbers, *order, "TR-1", true, false);
    EXPECT_EQ(paid.PayType, "支付成功");
    EXPECT_EQ(paid.OutOrderId, "T2B");
    EXPECT_EQ(paid.AlipayTradeId, "T2B"); // the Alipay payment's number
    EXPECT_EQ(paid.PayFee, 1000);
    EXPECT_EQ(checkout::BuildTaoXianDaPayResult(txd, numbers, *order, "", false, true).OutRefundId, "T2B");
    // The arguments are the same as in the first refund; only the registry's state turns T2B into
    // T2BA.
    const auto second = checkout::BuildTaoXianDaPayResult(txd, numbers, *order, "", false, true);
    EXPECT_EQ(second.OutRefundId, "T2BA");
    EXPECT_EQ(second.PayType, "退款成功");

    core::BackgroundJobs jobs;
    ASSERT_TRUE(checkout::TTxdPayResultService::Start(jobs, txd.Allpay, "4021", paid));
    // The first report must be finished before the fault is planned, otherwise the fault could hit
    // it instead of the refund's report.
    ASSERT_TRUE(jobs.WaitIdleFor(std::chrono::seconds(30)));
    server.PlanFault("TxdJsonRpc.payResult", {TenantFault::Kind::Http500});
    // Start tells only that the job was taken on. The report itself fails with the HTTP error,
    // which shows up solely in the log and in the missing ledger entry.
    ASSERT_TRUE(checkout::TTxdPayResultService::Start(jobs, txd.Allpay, "4021", second));
    ASSERT_TRUE(jobs.WaitIdleFor(std::chrono::seconds(30)));
    jobs.Stop();
    // The key joins order and refund number with a slash, so a payment report, having no refund
    // number, ends in the slash.
    EXPECT_TRUE(Ledger().Find("txdResult", "T2B/"));
    EXPECT_FALSE(Ledger().Find("txdResult", "T2B/T2BA"));
    EXPECT_THAT(LogText(), HasSubstr("完成RPC查询淘鲜达订单：T2B, T2B"));
    EXPECT_THAT(LogText(), HasSubstr("淘鲜达订单失败:"));
}

} // namespace
} // namespace checkouttest
