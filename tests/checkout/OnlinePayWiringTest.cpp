// The abnormal-order recovery, the history's settling of a voided order and the shift close's
// payment query with the till's own online pay appeal, against the tenant server's payment
// service: a sale whose payment the ledger holds is settled, one it lacks is refused with the
// service's answer.
#include "CheckoutFixture.h"
#include "OnlinePayFixture.h"
#include "OperationLogs.h"
#include "ScriptedDialogs.h"
#include "calc/OrderTotals.h"
#include "checkout/history/SettleAbnormal.h"
#include "model/runtime/CloneOf.h"
#include "checkout/snapshot/AbnormalOrderRecovery.h"
#include "checkout/snapshot/OrderSnapshotStore.h"
#include "fakecenter/tenant/TenantServer.h"
#include "checkout/paycode/PayCodeModel.h"
#include "checkout/session/CheckoutEntries.h"
#include "localdb/factory/LocalServiceRegistry.h"
#include "shell/wiring/OnlinePayWiring.h"
#include "support/DeviceFakes.h"

#include <condition_variable>
#include <mutex>
#include <tuple>

#include <gtest/gtest.h>

namespace checkouttest {
namespace {

using params::testing::OnlinePayTill;
using namespace services::allpay::testing;

class OnlinePayWiringTest : public TenderTest
{
protected:
    OnlinePayWiringTest()
        : server(center)
    {
        server.Tenant("4021").SetDataSet("allpayParam",
                                         {{"AppID", kAppId}, {"Secret", kSecret}, {"levelSign", false}});
        services::testing::StartServing(center);
        till.PointAt(center.Port());
    }

    //! The ledger books the customer's payment of the pay number.
    void CustomerPays(const std::string &payNo, double money)
    {
        auto order = PayOrder(money);
        order->OrderNo = payNo;
        const auto paid = till.Services().Allpay()->PayByBarcode(kAppId, kSecret, *order, kPayCode, "", "");
        ASSERT_TRUE(paid->TradeState) << paid->AlipayResult;
    }

    //! Order `orderNo` (P1001) of 30 whose online payment went out under its number and "B":
    //! snapshot and temporary payment stored, as the payment screen leaves them.
    std::unique_ptr<model::TPosOrder> SentOrder(const std::string &orderNo = "P1001")
    {
        auto order = MakeOrder({{100, 30}});
        order->OrderNo = orderNo;
        order->OrderPayNo = "B";
        model::TPayment &online = Pay(*order, "微信支付", 30);
        online.PaymentBillNo = orderNo + "B";
        calc::RecalcPosOrder(*order, true, 0);
        std::string error;
        EXPECT_TRUE(snapshots.Write(orderNo, *order, error)) << error;
        model::TPaymentArray temps;
        temps.Add(std::unique_ptr<model::TPayment>(
            static_cast<model::TPayment *>((*order->GetPaymentArray())[0]->Clone().release())));
        orders.SaveTempPayment(&temps, orderNo);
        return order;
    }

    void TearDown() override
    {
        // Neither the merchant's secret nor a whole pay code reaches a log line.
        EXPECT_THAT(LogText(), ::testing::Not(::testing::HasSubstr(kSecret)));
        EXPECT_THAT(LogText(), ::testing::Not(::testing::HasSubstr(kPayCode)));
        TenderTest::TearDown();
    }

    bool Recover(model::TPosOrder &order)
    {
        shell::TTillOnlinePayAppeal appeal([this] { return till.Services(); });
        checkout::RecoveryParts parts{prompt, registry, devices,   receipts, services,
                                      journal, orders,  snapshots, appeal};
        parts.Observer = &observer;
        parts.MachineId = [] { return std::string("MAC-1"); };
        checkout::AbnormalOrderRecovery recovery(std::move(parts));
        return recovery.RecoverAbnormalOrder(order, false, {}, false);
    }

    fakecenter::FakeCenter center;
    fakecenter::TenantServer server;
    OnlinePayTill till;
    checkout::OrderSnapshotStore snapshots{dir.Path()};
    ScopedOperationLogs operationLogs;
};

TEST_F(OnlinePayWiringTest, TheRecoverySettlesWhatTheLedgerHoldsAndRefusesTheRest)
{
    auto unpaid = SentOrder("P1002");
    EXPECT_FALSE(Recover(*unpaid));
    EXPECT_EQ(Orders(), 0);
    EXPECT_THAT(LogText(), ::testing::HasSubstr("单据未支付"));
    // the code was closed before "not paid" was believed: the customer can no longer pay it
    auto late = PayOrder(30);
    late->OrderNo = "P1002B";
    EXPECT_FALSE(till.Services().Allpay()->PayByBarcode(kAppId, kSecret, *late, kPayCode, "", "")->TradeState);

    CustomerPays("P1001B", 30);
    auto paid = SentOrder();
    EXPECT_TRUE(Recover(*paid));
    EXPECT_EQ(Orders(), 1);
    const std::unique_ptr<model::TPosOrder> stored = orders.Read("P1001");
    ASSERT_TRUE(stored);
    EXPECT_TRUE(model::StateContains(*stored->GetOrderState(), model::PosOrderStateCompleted()));
    EXPECT_FALSE(stored->TransactionNo.empty());
}

TEST_F(OnlinePayWiringTest, TheHistorySettlesAVoidedOrderUnderTheAttemptTheLedgerHolds)
{
    // stored voided without payments, its payment sent under the second attempt "B"
    auto voided = MakeOrder({{100, 30}});
    calc::RecalcPosOrder(*voided, true, 0);
    voided->SetOrderState(model::CopyState(model::PosOrderStateCancelled()));
    const std::string no = orders.SaveOrUpdate(voided.get())->OrderNo;
    auto sent = orders.Read(no);
    sent->OrderPayNo = "B";
    Pay(*sent, "微信支付", 30).PaymentBillNo = no + "B";
    std::string error;
    ASSERT_TRUE(snapshots.Write(no, *sent, error)) << error;
    model::TPaymentArray temps;
    temps.Add(model::CloneOf(*(*sent->GetPaymentArray())[0]));
    (*temps.GetItems(0)).OrderNo = no;
    orders.SaveTempPayment(&temps, no);

    shell::TTillOnlinePayAppeal appeal([this] { return till.Services(); });
    const auto press = [&] {
        checkout::SettleAbnormalParts parts{prompt,  orders,   snapshots, appeal,  registry,
                                            devices, receipts, services,  journal};
        parts.MachineId = [] { return std::string("MAC-1"); };
        checkout::SettleAbnormal settle(std::move(parts));
        return settle.Paid(orders.Read(no).get(), false);
    };
    prompt.ExpectMessage("[调整已收款失败]原因：单据未支付");
    EXPECT_FALSE(press());
    EXPECT_TRUE(prompt.AllAnswered());

    // the customer's payment went through under the first attempt
    CustomerPays(no + "A", 30);
    prompt.ExpectMessage(core::Format("单据[%s]已调整为已收款。", no));
    EXPECT_TRUE(press());
    EXPECT_TRUE(prompt.AllAnswered());
    const std::unique_ptr<model::TPosOrder> stored = orders.Read(no);
    ASSERT_TRUE(stored);
    EXPECT_TRUE(model::StateContains(*stored->GetOrderState(), model::PosOrderStateCompleted()));
    EXPECT_FALSE(model::StateContains(*stored->GetOrderState(), model::PosOrderStateCancelled()));
    ASSERT_EQ(stored->GetPaymentArray()->Count(), 1);
    EXPECT_EQ((*stored->GetPaymentArray())[0]->PaymentBillNo, no + "A");
    EXPECT_FALSE(stored->TransactionNo.empty());
    EXPECT_FALSE(snapshots.Exists(no));
    EXPECT_EQ(receipts.Printed, std::vector<std::string>{no + "(reprint)"});
}

TEST_F(OnlinePayWiringTest, TheShiftCloseQueryAnswersTheSame)
{
    CustomerPays("P1001B", 30);
    shell::TTillOnlinePayQuery query([this] { return till.Services(); });
    model::TPosOrder order;
    const reports::TOnlinePayAppeal paid = query.QueryOnlinePayAppeal("P1001B", order, "张三");
    EXPECT_TRUE(paid.Outcome.IsDone());
    EXPECT_DOUBLE_EQ(paid.Paid, 30);
    EXPECT_EQ(paid.Channel, "支付宝");
    // a payment the service proves not made is a refusal, told apart from an unknown outcome
    const reports::TOnlinePayAppeal unpaid = query.QueryOnlinePayAppeal("P1001C", order, "张三");
    EXPECT_TRUE(unpaid.Outcome.IsRefused());
    EXPECT_EQ(unpaid.Outcome.Reason, "单据未支付");
    EXPECT_TRUE(query.CheckOnlinePayResult("P1001B").IsDone());
    EXPECT_TRUE(query.CheckOnlinePayResult("P1001C").IsRefused());
    server.PlanFault("payRpc.appeal", {fakecenter::TenantFault::Kind::Http502});
    EXPECT_TRUE(query.CheckOnlinePayResult("P1001B").IsUnknown()) << "a failed read-back is no refusal";
}

TEST_F(OnlinePayWiringTest, TheShiftIncomePortPaysTheCountedCashAtTheLedger)
{
    localdb::RegisterLocalDbServices();
    params::TPayCodeMemos memos;
    checkout::CheckoutEntryRoads roads;
    roads.PayCode = [&](std::string &code, std::string &payType, bool checkMemberPay, bool acceptDeviceCodes,
                        double amount) {
        checkout::TPayCodeParts parts{prompt, memos};
        return checkout::InputOnlinePayCode(
            [](checkout::PayCodeModel &model) {
                model.SetText(kPayCode);
                model.Ok();
            },
            parts, code, payType, checkMemberPay, acceptDeviceCodes, amount);
    };
    checkout::CheckoutEntries entry(std::move(roads));
    testsupport::QueueDispatcher dispatcher;
    shell::TTillShiftIncomePayment port([&] { return &entry; }, [this] { return till.Services(); }, dispatcher,
                                        nullptr);

    const auto code = port.InputOnlinePayCode(66.6);
    ASSERT_TRUE(code);
    EXPECT_EQ(code->Code, kPayCode);
    EXPECT_EQ(code->PayType, "支付宝");
    model::TShiftTable shift;
    shift.ShiftTableUserName = "张三";
    shift.ShiftTableBizday = "20240301";
    shift.ShiftTableNum = 1;
    shift.ShiftTableActualMoney = 66.6;
    const auto sale = port.BuildShiftIncomeOrder(shift, code->PayType, code->Code);
    ASSERT_TRUE(sale);
    EXPECT_EQ(sale->OrderSource, "交班收入");

    std::mutex lock;
    std::condition_variable arrived;
    std::optional<reports::TOnlinePayResult> result;
    std::string error;
    ASSERT_TRUE(port.Start(*sale, code->PayType,
                           [&](reports::TOnlinePayResult answer) {
                               const std::lock_guard guard(lock);
                               result = std::move(answer);
                               arrived.notify_all();
                           },
                           error))
        << error;
    {
        std::unique_lock guard(lock);
        ASSERT_TRUE(arrived.wait_for(guard, std::chrono::seconds(20), [&] { return result.has_value(); }));
    }
    EXPECT_TRUE(result->Success) << result->Message;
    EXPECT_EQ(result->Channel, "支付宝");
    const auto booked = server.Tenant("4021").Ledger("allpay").Find("payment", sale->OrderNo);
    ASSERT_TRUE(booked);
    EXPECT_EQ(booked->Fen, 6660);
    localdb::UnregisterLocalDbServices();
}

//! What a port of the payment worker answered of one payment: its outcome and whether the
//! request is proven never to have left the till.
struct TWorkerAnswer
{
    services::EPeerOutcome Outcome = services::EPeerOutcome::Done;
    bool NotSent = false;
    //! The pay type the answer names.
    std::string PayType = {};
};

//! Pays the order through one port and waits for the worker's answer on its own thread.
TWorkerAnswer PaidThrough(const std::function<bool(std::function<void(TWorkerAnswer)>, std::string &)> &start)
{
    std::mutex lock;
    std::condition_variable arrived;
    std::optional<TWorkerAnswer> answer;
    std::string error;
    EXPECT_TRUE(start(
        [&](TWorkerAnswer got) {
            const std::lock_guard guard(lock);
            answer = got;
            arrived.notify_all();
        },
        error))
        << error;
    std::unique_lock guard(lock);
    EXPECT_TRUE(arrived.wait_for(guard, std::chrono::seconds(20), [&] { return answer.has_value(); }));
    return answer.value_or(TWorkerAnswer{});
}

// The ports that hand the worker's answer to the card screens and to the shift close carry the
// transport's proof that the request never left the till (nothing listening at the service's
// address), so those roads refuse it without a read-back; a reply cut while it is being sent
// (after the service took the money) proves nothing of the kind and stays unknown.
TEST_F(OnlinePayWiringTest, APaymentThatNeverLeftTheTillIsAPlainRefusalAndACutReplyStaysUnknown)
{
    testsupport::QueueDispatcher dispatcher;
    shell::TTillCardOnlinePayments cards([] { return nullptr; }, [this] { return till.Services(); }, dispatcher,
                                         nullptr, {});
    shell::TTillShiftIncomePayment shift([] { return nullptr; }, [this] { return till.Services(); }, dispatcher,
                                         nullptr);
    const std::vector<std::pair<const char *, std::function<bool(std::function<void(TWorkerAnswer)>, std::string &)>>>
        ports = {
            {"card screens",
             [&](std::function<void(TWorkerAnswer)> done, std::string &error) {
                 return cards.PayPseudoOrderOnline(
                     *PayOrder(20), "支付宝",
                     [done](cards::TCardOnlinePayAnswer a) { done({a.Paid ? services::EPeerOutcome::Done : a.Outcome, a.NotSent}); },
                     error);
             }},
            {"shift close",
             [&](std::function<void(TWorkerAnswer)> done, std::string &error) {
                 return shift.Start(
                     *PayOrder(20), "支付宝",
                     [done](reports::TOnlinePayResult r) {
                         done({r.Success ? services::EPeerOutcome::Done
                                         : r.Unknown ? services::EPeerOutcome::Unknown : services::EPeerOutcome::Refused,
                               r.NotSent});
                     },
                     error);
             }},
        };
    struct Case
    {
        const char *Name;
        bool NothingListens;
        services::EPeerOutcome Outcome;
        bool NotSent;
    };
    for (const Case c : {Case{"nothing listening", true, services::EPeerOutcome::Refused, true},
                         Case{"the reply cut while it is sent", false, services::EPeerOutcome::Unknown, false}}) {
        for (const auto &[name, start] : ports) {
            SCOPED_TRACE(std::string(c.Name) + ", " + name);
            if (c.NothingListens)
                till.PointAt(services::testing::ClosedLoopbackPort());
            else
                server.PlanFault("payRpc.payByBarcode", {fakecenter::TenantFault::Kind::DropConnection});
            const TWorkerAnswer answer = PaidThrough(start);
            EXPECT_EQ(answer.Outcome, c.Outcome);
            EXPECT_EQ(answer.NotSent, c.NotSent);
            if (c.NothingListens)
                EXPECT_FALSE(server.Tenant("4021").Ledger("allpay").Find("payment", "B77")) << "nothing was taken";
            till.PointAt(center.Port());
            server.ClearFaults();
        }
    }
}

// With the till in Ruyi mode the card screens and the shift close pay their operation as the sale
// does: no buyer's code, the device named by its serial, under the operation's own number; the
// wallet the customer used at the device comes back as the payment's type.
TEST_F(OnlinePayWiringTest, InRuyiModeTheCardFeesAndTheShiftCashArePaidAtTheDeviceUnderTheirOwnNumbers)
{
    till.alipayType = checkout::kRuyiMode;
    till.ruyiSerial = "RY-7";
    testsupport::QueueDispatcher dispatcher;
    shell::TTillCardOnlinePayments cards([] { return nullptr; }, [this] { return till.Services(); }, dispatcher,
                                         nullptr, {});
    shell::TTillShiftIncomePayment shift([] { return nullptr; }, [this] { return till.Services(); }, dispatcher,
                                         nullptr);
    using Start = std::function<bool(const model::TPosOrder &, std::function<void(TWorkerAnswer)>, std::string &)>;
    const std::vector<std::tuple<const char *, const char *, Start>> ports = {
        {"card screens", "K9001",
         [&](const model::TPosOrder &order, std::function<void(TWorkerAnswer)> done, std::string &error) {
             return cards.PayPseudoOrderOnline(
                 order, "支付宝",
                 [done](cards::TCardOnlinePayAnswer a) {
                     done({a.Paid ? services::EPeerOutcome::Done : a.Outcome, a.NotSent, a.PayBy});
                 },
                 error);
         }},
        {"shift close", "S9001",
         [&](const model::TPosOrder &order, std::function<void(TWorkerAnswer)> done, std::string &error) {
             return shift.Start(
                 order, "支付宝",
                 [done](reports::TOnlinePayResult r) {
                     done({r.Success ? services::EPeerOutcome::Done
                                     : r.Unknown ? services::EPeerOutcome::Unknown : services::EPeerOutcome::Refused,
                           r.NotSent, r.Channel});
                 },
                 error);
         }},
    };
    for (const auto &port : ports) {
        SCOPED_TRACE(std::get<0>(port));
        const std::string no = std::get<1>(port);
        const Start &start = std::get<2>(port);
        server.Tenant("4021").SetDataSet("allpayLogFields",
                                         {{no, {{"payType", "微信条码支付"}, {"channelName", "微信支付"}}}});
        auto order = PayOrder(20);
        order->OrderNo = no;
        // the device takes the money: the payment carries no buyer's code
        order->GetPaymentArray()->GetItems(0)->PaymentBillNo.clear();
        const TWorkerAnswer answer = PaidThrough(
            [&](std::function<void(TWorkerAnswer)> done, std::string &error) { return start(*order, done, error); });
        EXPECT_EQ(answer.Outcome, services::EPeerOutcome::Done);
        EXPECT_EQ(answer.PayType, "微信支付") << "the wallet the device names";
        const auto booked = server.Tenant("4021").Ledger("allpay").Find("payment", no);
        ASSERT_TRUE(booked) << "paid under the operation's own number";
        EXPECT_EQ(booked->Fen, 2000);
        EXPECT_EQ(booked->PayType, "如意支付");
        EXPECT_EQ(booked->Request.value("deviceSn", std::string()), "RY-7");
    }
    EXPECT_EQ(server.Tenant("4021").Ledger("allpay").Count("payment"), 2u);
}

} // namespace
} // namespace checkouttest
