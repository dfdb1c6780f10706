// The online settlement of a sale against the tenant server's payment ledger over the template
// database: refused before anything moves, paid and stored once, an unknown result confirmed by
// the cashier and the appeal or given up, a refused payment voiding the order saved for it, a
// snapshot that cannot be written paying nothing, and the next settlement of an order whose
// earlier payment went through settling it without paying again.
#include "OnlineCheckoutFixture.h"
#include "OnlineLedgerAppeal.h"
#include "checkout/online/OnlinePayProgressModel.h"
#include "checkout/online/OnlinePaymentFlow.h"
#include "checkout/online/PseudoOrderPayment.h"
#include "checkout/ports/IOnlinePayAppeal.h"
#include "checkout/ports/IPartnerRefunds.h"
#include "checkout/settle/TakenPaymentRetry.h"
#include "services/rpc/GiftRpcService.h"
#include "checkout/snapshot/AbnormalOrderRecovery.h"
#include "checkout/snapshot/OnlinePayJournal.h"
#include "checkout/snapshot/OrderSnapshotStore.h"
#include "checkout/snapshot/PendingAppealCheck.h"
#include "checkout/snapshot/PendingAppealRecovery.h"
#include "params/money/MoneyJournal.h"
#include "checkout/snapshot/PendingAppealStore.h"
#include "checkout/session/CheckoutRegistry.h"
#include "calc/OrderTotals.h"
#include "OperationLogs.h"

#include <filesystem>
#include <fstream>

namespace checkouttest {
namespace {

using fakecenter::TenantFault;
using testsupport::PromptKind;
using ::testing::HasSubstr;

//! The reversal the test turns on and off.
class SwitchedReversal final : public checkout::IOnlinePayReversal
{
public:
    bool Reverse(const model::TPosOrder &order, const std::string &payNo, std::string &error) override
    {
        return Target && Target->Reverse(order, payNo, error);
    }
    //! Off: the flow has no reversal to send, and a payment given up stays with its appeal.
    bool CanReverse() const override { return Target && Target->CanReverse(); }
    checkout::IOnlinePayReversal *Target = nullptr;
};

//! A payment whose reply was lost after the service booked it, or that never reached its books.
struct BookedOrNot
{
    const char *Name;
    TenantFault::Kind PaymentFault;
    bool Booked;
};
const BookedOrNot kBookedOrNot[] = {
    {"booked, reply lost", TenantFault::Kind::DropBeforeReply, true},
    {"never booked", TenantFault::Kind::Http500, false},
};

class OnlinePaymentFlowTest : public OnlineCheckoutTest
{
protected:
    OnlinePaymentFlowTest()
    {
        registry.KeepPendingAppealIn(&appealStore);
    }
    std::vector<std::string> LogTypes() const
    {
        std::vector<std::string> types;
        for (const auto &entry : operationLogs.Logs())
            types.push_back(entry->RetailPosLogType + "/" + entry->RetailPosLogMemo);
        return types;
    }
    std::unique_ptr<model::TPosOrder> Sale(double money = 12.5)
    {
        auto order = MakeOrder({{100, money}});
        calc::RecalcPosOrder(*order, false, 0);
        return order;
    }
    checkout::OnlinePayOutcomeOfFlow Run(std::unique_ptr<model::TPosOrder> order, const std::string &code = kPayCode)
    {
        std::optional<checkout::OnlinePayOutcomeOfFlow> got;
        flow.PayOnline(std::move(order), "", code, false,
                       [&got](checkout::OnlinePayOutcomeOfFlow outcome) { got = std::move(outcome); });
        EXPECT_TRUE(dispatcher.RunUntil([&got] { return got.has_value(); }, std::chrono::seconds(20)));
        return got ? std::move(*got) : checkout::OnlinePayOutcomeOfFlow{};
    }
    std::unique_ptr<model::TPosOrder> Stored(const std::string &orderNo) { return orders.Read(orderNo); }
    //! A sale numbered before its payment: the screen keeps it under its number whatever the
    //! payment does, so a payment left open stays with it.
    std::unique_ptr<model::TPosOrder> NumberedSale(double money = 12.5)
    {
        auto order = Sale(money);
        order->OrderNo = orders.SaveOrUpdate(order.get())->OrderNo;
        return order;
    }

    ScopedOperationLogs operationLogs;
    testsupport::ManualScheduler scheduler;
    testsupport::QueueDispatcher dispatcher;
    PayScreenDevices screen;
    checkout::OnlinePayProgressModel progress{[this](const std::string &no) { return orders.Read(no); }};
    checkout::OnlinePaymentWorker worker{till.Services(), dispatcher};
    checkout::PseudoOrderPayment payer{{scheduler, worker, progress, prompt, screen, till.Services(), "RY-1"}};
    checkout::OrderSnapshotStore snapshots{dir.Path()};
    checkout::PendingAppealStore appealStore{dir.Path()};
    LedgerAppeal appeal{till};
    bool allpayConfigured = true;
    checkout::AllpayOnlinePayReversal allpayReversal{till.Services(), appeal};
    SwitchedReversal reversal;
    checkout::RecoveryParts recoveryParts{prompt, registry, devices, receipts, services, journal,
                                          orders, snapshots, appeal};
    checkout::AbnormalOrderRecovery recovery{recoveryParts};
    checkout::OnlinePaymentFlow flow{{prompt, registry, screen, orders, snapshots, payer, appeal, CommitParts(),
                                      [this] { return allpayConfigured; }, nullptr, &recovery, &reversal,
                                      [] { return std::string("MAC-1"); }}};
};

TEST_F(OnlinePaymentFlowTest, PreparationRefusesBeforeAnythingIsSent)
{
    struct Case
    {
        const char *Name;
        double Balance;
        bool WithPayment;
        bool Configured;
        const char *Message;
        int Result;
    };
    const Case cases[] = {
        {"refund", -0.02, false, true, "暂不支持线上支付退款！", checkout::kOnlinePayCancelled},
        {"paid otherwise", 0, true, true, "账单已经选择其他结算方式，需要点击确认支付！", checkout::kOnlinePayStay},
        {"no merchant", 12.5, false, false, "请配置聚合支付！", checkout::kOnlinePayCancelled},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        auto order = Sale();
        if (c.WithPayment)
            Pay(*order, "现金", 12.5);
        order->OrderBalance = c.Balance;
        allpayConfigured = c.Configured;
        prompt.ExpectMessage(c.Message);
        checkout::OnlinePayOutcomeOfFlow outcome = Run(std::move(order));
        EXPECT_EQ(outcome.Result, c.Result);
        ASSERT_NE(outcome.Order, nullptr);
    }
    // a service the sale needs after its commit and the till lacks (the beans of an unpaid
    // "金豆" tender): refused before anything is paid
    allpayConfigured = true;
    auto beans = Sale();
    model::TPayment &unpaid = Pay(*beans, "金豆", 5);
    unpaid.PaymentBalance = 5;
    calc::RecalcPosOrder(*beans, false, 0);
    prompt.ExpectMessage("单据包含[金豆支付]，当前版本暂不支持结算！");
    EXPECT_EQ(Run(std::move(beans)).Result, checkout::kOnlinePayCancelled);
    EXPECT_FALSE(snapshots.Exists(flow.OrigOrderNo()));
    EXPECT_EQ(registry.PendingAppealOrderNo(), "");

    EXPECT_TRUE(prompt.AllAnswered());
    EXPECT_EQ(Calls("payRpc.payByBarcode"), 0u);

    const std::pair<const char *, const char *> payTypes[] = {
        {"134567890123456789", "微信支付"}, {"157654321", "微信支付"}, {"287654321098765432", "支付宝"},
        {"167654321", "支付宝"}, {"1", "支付宝"}};
    for (const auto &[code, type] : payTypes)
        EXPECT_EQ(checkout::PayTypeOfPayCode(code), type) << code;
}

TEST_F(OnlinePaymentFlowTest, APaidSaleIsStoredOnceAndLeavesNoRecords)
{
    checkout::OnlinePayOutcomeOfFlow outcome = Run(Sale());
    ASSERT_EQ(outcome.Result, checkout::kOnlinePayPaid) << LogText();
    ASSERT_NE(outcome.Order, nullptr);
    const std::string no = outcome.Order->OrderNo;
    EXPECT_EQ(flow.PayOrderNo(), no);
    EXPECT_EQ(Ledger().Count("payment"), 1u);
    EXPECT_TRUE(Ledger().Find("payment", no));
    EXPECT_EQ(Orders(), 1);
    auto stored = Stored(no);
    ASSERT_NE(stored, nullptr);
    ASSERT_EQ(stored->GetPaymentArray()->Count(), 1);
    const model::TPayment &online = *stored->GetPaymentArray()->GetItems(0);
    EXPECT_EQ(online.PaymentPayBy, "支付宝");
    EXPECT_EQ(online.PaymentAcctNO, "POS消费");
    EXPECT_EQ(online.PaymentBillNo, no);
    EXPECT_FALSE(stored->TransactionNo.empty());
    EXPECT_FALSE(snapshots.Exists(no));
    EXPECT_EQ(registry.PendingAppealOrderNo(), "");
    EXPECT_EQ(checkout::PendingAppealStore(dir.Path()).OrderNos().size(), 0u);
    EXPECT_EQ(scheduler.Pending(), 0u);

    // The same number sent again in this run goes with the next letter.
    auto again = Sale();
    again->OrderNo = no;
    TenantFault refused{TenantFault::Kind::ResultCode};
    refused.Code = 1;
    refused.Message = "余额不足";
    server.PlanFault("payRpc.payByBarcode", refused);
    prompt.ExpectMessage("支付宝支付失败[余额不足]");
    EXPECT_EQ(Run(std::move(again)).Result, checkout::kOnlinePayCancelled);
    EXPECT_EQ(flow.PayOrderNo(), no + "A");
    // refused: the attempt's records go with it
    EXPECT_TRUE(snapshots.PayNos(no).empty());
}

TEST_F(OnlinePaymentFlowTest, AnUnknownResultIsConfirmedByTheAppealOrGivenUp)
{
    struct Case
    {
        const char *Name;
        bool CashierConfirms;
        int Result;
        //! The cashier's giving up reverses the payment (its reply lost too).
        bool Reverses = false;
        bool ReversalReplyLost = false;
        //! The reply refused with this code instead of lost.
        int RefusalCode = 0;
        //! The waits run out instead.
        bool WaitsRunOut = false;
    };
    const Case cases[] = {
        {"confirmed", true, checkout::kOnlinePayPaid},
        {"given up", false, checkout::kOnlinePayCancelled},
        {"given up and reversed", false, checkout::kOnlinePayCancelled, true},
        {"reversal's reply lost", false, checkout::kOnlinePayCancelled, true, true},
        {"code 12003", false, checkout::kOnlinePayCancelled, false, false, 12003},
        {"code 12004", false, checkout::kOnlinePayCancelled, false, false, 12004},
        {"waits run out", false, checkout::kOnlinePayCancelled, false, false, 0, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        for (const std::string &pending : registry.PendingAppealOrderNos())
            registry.ClearPendingAppealOrderNo(pending);
        reversal.Target = c.Reverses ? &allpayReversal : nullptr;
        if (c.ReversalReplyLost)
            server.PlanFault("payRpc.reverse", {TenantFault::Kind::DropBeforeReply});
        if (c.RefusalCode) {
            TenantFault refused{TenantFault::Kind::ResultCode};
            refused.Code = c.RefusalCode;
            refused.Message = "支付处理中";
            server.PlanFault("payRpc.payByBarcode", refused);
        } else if (c.WaitsRunOut) {
            TenantFault slow{TenantFault::Kind::Delay};
            slow.DelayMs = 1500;
            server.PlanFault("payRpc.payByBarcode", slow);
        } else {
            server.PlanFault("payRpc.payByBarcode", {TenantFault::Kind::DropBeforeReply});
        }
        prompt.Expect(PromptKind::OrderConfirm).Answer(c.CashierConfirms);
        // given up where no reversal can be sent: the order saved for the payment is voided and
        // the payment kept as given up, never the sale again
        const bool givenUpUnreversed = !c.CashierConfirms && !c.Reverses;
        if (givenUpUnreversed || c.Reverses)
            prompt.Expect(PromptKind::Message);
        std::optional<checkout::OnlinePayOutcomeOfFlow> got;
        flow.PayOnline(Sale(), "", kPayCode, false,
                       [&got](checkout::OnlinePayOutcomeOfFlow outcome) { got = std::move(outcome); });
        if (c.WaitsRunOut) {
            // no answer within 60 + 71 seconds: the question, never a failure
            scheduler.Advance(std::chrono::seconds(130));
            EXPECT_FALSE(got.has_value());
            scheduler.Advance(std::chrono::seconds(1));
        }
        ASSERT_TRUE(dispatcher.RunUntil([&got] { return got.has_value(); }, std::chrono::seconds(20)));
        checkout::OnlinePayOutcomeOfFlow outcome = std::move(*got);
        ASSERT_EQ(outcome.Result, c.Result) << LogText();
        if (c.WaitsRunOut) {
            // the payment's late success never reaches the order given up
            ASSERT_TRUE(dispatcher.RunUntil(
                [this] { return LogText().find("在等待结束后到达") != std::string::npos; }, std::chrono::seconds(20)));
        }
        ASSERT_NE(outcome.Order, nullptr);
        const std::string no = flow.OrigOrderNo();
        EXPECT_THAT(prompt.Texts(PromptKind::OrderConfirm).back(),
                    HasSubstr(core::Format("单号：%s 金额12.50元 支付结果获取失败", no)));
        if (givenUpUnreversed) {
            // the cashier is told the payment is given up, with its amount, and to take the
            // money again; nothing of it is left for the order's recovery
            EXPECT_EQ(prompt.Shown().back().text,
                      core::Format("单号：%s 金额12.50元 已放弃的线上支付无法自动撤销：顾客如已付款，"
                                   "系统核实到账后将提示为顾客办理退款，请重新收款！",
                                   no));
            ASSERT_EQ(snapshots.Payments().GivenUp().size(), 1u);
            EXPECT_EQ(snapshots.Payments().GivenUp()[0].PayNo, no);
            EXPECT_FALSE(snapshots.Payments().GivenUp()[0].Reversible);
            EXPECT_FALSE(snapshots.Exists(no));
            EXPECT_FALSE(registry.IsPendingAppeal(no)) << "never the voided order's sale";
            EXPECT_EQ(orders.GetTempPayment(no)->Count(), 0);
            snapshots.Payments().Close(no);
        }
        const auto booked = Ledger().Find("payment", no);
        if (c.RefusalCode) {
            EXPECT_FALSE(booked);
            continue;
        }
        ASSERT_TRUE(booked) << "booked before the reply was lost";
        EXPECT_EQ(booked->State, c.Reverses ? "reversed" : "paid");
        auto stored = Stored(no);
        ASSERT_NE(stored, nullptr);
        if (c.CashierConfirms) {
            EXPECT_THAT(stored->OrderMemo, HasSubstr("由收银员确认为支付成功"));
            EXPECT_EQ(stored->GetPaymentArray()->GetItems(0)->PaymentAcctNO, "POS消费");
            EXPECT_FALSE(snapshots.Exists(no));
            EXPECT_EQ(registry.PendingAppealOrderNo(), "");
            EXPECT_THAT(LogTypes(), ::testing::Contains("支付结果调整/收银员确认调整为支付成功"));
        } else if (c.Reverses) {
            // nothing stays taken, and the cashier is told the money goes back: no record left
            // for the recovery
            EXPECT_THAT(prompt.Shown().back().text,
                        HasSubstr(core::Format("单号：%s 金额12.50元 线上支付结果未确认，已撤销该笔线上支付", no)));
            EXPECT_EQ(stored->OrderMemo, "线上付款失败，系统自动取消");
            EXPECT_FALSE(snapshots.Exists(no));
            EXPECT_EQ(registry.PendingAppealOrderNo(), "");
            EXPECT_EQ(orders.GetTempPayment(no)->Count(), 0);
        } else {
            // voided, its payment kept as given up under its own number
            EXPECT_EQ(stored->OrderMemo, "线上付款失败，系统自动取消");
            EXPECT_EQ(registry.PendingAppealOrderNo(), "");
            EXPECT_EQ(screen.Calls.back(), "state:支付失败！");
            EXPECT_THAT(LogText(), HasSubstr("单边账数据："));
            EXPECT_THAT(LogTypes(), ::testing::Contains("整单取消/线上付款失败，系统自动取消"));
        }
    }
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(OnlinePaymentFlowTest, AnOrderWhosePaymentWentThroughIsSettledWithoutPayingAgain)
{
    // A payment nobody could confirm, given up, on an order numbered before.
    auto order = Sale();
    order->OrderNo = orders.SaveOrUpdate(order.get())->OrderNo;
    const std::string no = order->OrderNo;
    auto copy = std::unique_ptr<model::TPosOrder>(static_cast<model::TPosOrder *>(order->Clone().release()));
    server.PlanFault("payRpc.payByBarcode", {TenantFault::Kind::DropBeforeReply});
    prompt.Expect(PromptKind::OrderConfirm).Answer(false);
    prompt.Expect(PromptKind::Message); // what stays open, and what to check
    ASSERT_EQ(Run(std::move(order)).Result, checkout::kOnlinePayCancelled);
    ASSERT_EQ(registry.PendingAppealOrderNo(), no);
    ASSERT_EQ(Ledger().Count("payment"), 1u);

    // The next online settlement of the order finds the payment and settles it.
    prompt.ExpectMessage("该订单已有支付交易成功，无需继续支付, 并完成订单结算");
    checkout::OnlinePayOutcomeOfFlow outcome = Run(std::move(copy));
    EXPECT_EQ(outcome.Result, checkout::kOnlinePayPaid) << LogText();
    EXPECT_EQ(Ledger().Count("payment"), 1u) << "never paid twice";
    EXPECT_EQ(registry.PendingAppealOrderNo(), "");
    EXPECT_FALSE(snapshots.Exists(no));
    auto stored = Stored(no);
    ASSERT_NE(stored, nullptr);
    EXPECT_TRUE(checkout::IsSettledOrder(*stored));
}

TEST_F(OnlinePaymentFlowTest, AKeptPaymentBelongsToItsOwnOrderAndStaysListedWhateverTheNextSaleCosts)
{
    // Customer A's payment is booked, its reply lost, the cashier cannot check it: A, numbered
    // before, waits for its appeal. Customer B's next sale, of the same total or of another, is charged to B's own
    // code and stored as B's; A stays listed and is named, with its amount, as still open.
    struct Case
    {
        const char *Name;
        double NextTotal;
    };
    const Case cases[] = {{"same total", 12.5}, {"another total", 8}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        for (const std::string &pending : registry.PendingAppealOrderNos())
            registry.ClearPendingAppealOrderNo(pending);
        const std::size_t bookedBefore = Ledger().Count("payment");
        server.PlanFault("payRpc.payByBarcode", {TenantFault::Kind::DropBeforeReply});
        prompt.Expect(PromptKind::OrderConfirm).Answer(false);
        prompt.Expect(PromptKind::Message); // what stays open, and what to check
        ASSERT_EQ(Run(NumberedSale(12.5)).Result, checkout::kOnlinePayCancelled);
        const std::string kept = flow.OrigOrderNo();
        ASSERT_TRUE(registry.IsPendingAppeal(kept));

        checkout::OnlinePayOutcomeOfFlow next = Run(Sale(c.NextTotal));
        ASSERT_EQ(next.Result, checkout::kOnlinePayPaid) << LogText();
        ASSERT_NE(next.Order, nullptr);
        const std::string own = next.Order->OrderNo;
        EXPECT_NE(own, kept) << "B's sale is never A's settled order";
        const auto charged = Ledger().Find("payment", own);
        ASSERT_TRUE(charged) << "B's own code is charged";
        EXPECT_EQ(charged->Fen, static_cast<long long>(c.NextTotal * 100));
        EXPECT_EQ(Ledger().Count("payment"), bookedBefore + 2);
        auto stored = Stored(own);
        ASSERT_NE(stored, nullptr);
        EXPECT_TRUE(checkout::IsSettledOrder(*stored));
        auto voided = Stored(kept);
        ASSERT_NE(voided, nullptr);
        EXPECT_FALSE(checkout::IsSettledOrder(*voided)) << "A is not settled by B's sale";

        EXPECT_EQ(registry.PendingAppealOrderNos(), std::vector<std::string>{kept});
        EXPECT_TRUE(snapshots.Exists(kept));
        const auto open = checkout::OpenOnlinePayments(registry, snapshots);
        ASSERT_EQ(open.size(), 1u);
        EXPECT_EQ(open[0].OrderNo, kept);
        EXPECT_NEAR(open[0].Amount, 12.5, 0.001);
        EXPECT_THAT(checkout::OpenOnlinePaymentsText(open), HasSubstr(core::Format("单号：%s 金额12.50元", kept)));
    }
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(OnlinePaymentFlowTest, EveryFaultOfThePaymentEndsWithTheLedgerAndTheDatabaseAgreeing)
{
    // The payment call faulted in every form the payment service's network has: the work done
    // and its reply lost (closed before or half-way through the reply, cut, HTML, empty, a 5xx,
    // held past the till's waits, signed wrongly or not at all), and refusals. An open outcome is
    // put to the cashier with its number and amount, who confirms it from the customer's phone;
    // the appeal then decides. The ledger and the database agree after each, nothing twice.
    enum class Told { Question, Refusal };
    struct Case
    {
        const char *Name;
        TenantFault Fault;
        bool Booked;
        Told Cashier;
        //! The cashier cannot check the phone and gives the payment up: it is reversed.
        bool GivesUp = false;
    };
    const auto after = [](TenantFault::Kind kind, bool effect = true) {
        TenantFault fault{kind};
        fault.AfterEffect = effect;
        return fault;
    };
    TenantFault inProcess{TenantFault::Kind::ResultCode};
    inProcess.Code = 12004;
    inProcess.Message = "支付处理中";
    inProcess.AfterEffect = true;
    TenantFault refused{TenantFault::Kind::ResultCode};
    refused.Code = 1;
    refused.Message = "余额不足";
    TenantFault held{TenantFault::Kind::Delay};
    held.DelayMs = 1500;
    const Case cases[] = {
        {"closed before the reply", after(TenantFault::Kind::DropBeforeReply), true, Told::Question},
        {"closed half-way", after(TenantFault::Kind::DropConnection), true, Told::Question},
        {"cut body", after(TenantFault::Kind::CutBody), true, Told::Question},
        {"html page", after(TenantFault::Kind::Html), true, Told::Question},
        {"empty body", after(TenantFault::Kind::EmptyBody), true, Told::Question},
        {"500 after the booking", after(TenantFault::Kind::Http500), true, Told::Question},
        {"502 after the booking", after(TenantFault::Kind::Http502), true, Told::Question},
        {"500 before anything", after(TenantFault::Kind::Http500, false), false, Told::Question},
        // given up: the reversal closes the number, so the late booking is either refused or
        // reversed, whichever comes first: the money never stays taken for a sale not stored
        {"held past the waits", held, false, Told::Question, true},
        {"wrong sign", after(TenantFault::Kind::BadSign), true, Told::Question},
        {"no sign", after(TenantFault::Kind::NoSign), true, Told::Question},
        {"in process after the booking", inProcess, true, Told::Question},
        {"refused", refused, false, Told::Refusal},
        {"error object", after(TenantFault::Kind::ErrorWithCode, false), false, Told::Refusal},
    };
    reversal.Target = &allpayReversal;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        const std::size_t shownBefore = prompt.Shown().size();
        server.PlanFault("payRpc.payByBarcode", c.Fault);
        if (c.Cashier == Told::Question) {
            // the cashier checks the customer's phone and asks the service again
            prompt.Expect(PromptKind::OrderConfirm).Answer(!c.GivesUp);
            if (!c.Booked && !c.GivesUp)
                prompt.Expect(PromptKind::LongMessage);
            if (!c.Booked)
                prompt.Expect(PromptKind::Message); // the payment given up and reversed
        } else {
            prompt.Expect(PromptKind::Message);
        }
        std::optional<checkout::OnlinePayOutcomeOfFlow> got;
        flow.PayOnline(Sale(), "", kPayCode, false,
                       [&got](checkout::OnlinePayOutcomeOfFlow outcome) { got = std::move(outcome); });
        if (c.Fault.What == TenantFault::Kind::Delay) {
            scheduler.Advance(std::chrono::seconds(130));
            EXPECT_FALSE(got.has_value()) << "a held reply is waited for, never failed early";
            scheduler.Advance(std::chrono::seconds(1));
        }
        ASSERT_TRUE(dispatcher.RunUntil([&got] { return got.has_value(); }, std::chrono::seconds(20)));
        if (c.Fault.What == TenantFault::Kind::Delay) {
            ASSERT_TRUE(dispatcher.RunUntil(
                [this] { return LogText().find("在等待结束后到达") != std::string::npos; }, std::chrono::seconds(20)));
        }
        const std::string no = flow.OrigOrderNo();
        ASSERT_FALSE(no.empty());
        ASSERT_GT(prompt.Shown().size(), shownBefore);
        const std::string told = prompt.Shown()[shownBefore].text;
        if (c.Cashier == Told::Question) {
            EXPECT_THAT(told, HasSubstr(core::Format("单号：%s 金额12.50元 支付结果获取失败", no)));
        } else {
            // the service's own reason ("余额不足", the error object's message)
            EXPECT_THAT(told, HasSubstr("支付宝支付失败["));
            EXPECT_THAT(told, ::testing::AnyOf(HasSubstr("余额不足"), HasSubstr("msg")));
        }

        // the ledger and the database agree, and nothing moved twice
        const auto booked = Ledger().Find("payment", no);
        auto stored = Stored(no);
        ASSERT_NE(stored, nullptr);
        EXPECT_EQ(Scalar("SELECT COUNT(*) FROM pos_order WHERE order_no = '" + no + "'"), 1);
        if (c.Booked) {
            ASSERT_TRUE(booked) << LogText();
            EXPECT_EQ(booked->State, "paid");
            EXPECT_EQ(booked->Fen, 1250);
            EXPECT_EQ(got->Result, checkout::kOnlinePayPaid) << LogText();
            EXPECT_TRUE(checkout::IsSettledOrder(*stored));
            ASSERT_EQ(stored->GetPaymentArray()->Count(), 1);
            EXPECT_NEAR(stored->GetPaymentArray()->GetItems(0)->PaymentMoney, 12.5, 0.001);
            EXPECT_FALSE(snapshots.Exists(no));
        } else {
            EXPECT_TRUE(!booked || booked->State != "paid");
            EXPECT_EQ(got->Result, checkout::kOnlinePayCancelled);
            EXPECT_FALSE(checkout::IsSettledOrder(*stored));
        }
        EXPECT_FALSE(registry.IsPendingAppeal(no)) << "resolved: paid, refused or reversed";
        EXPECT_LE(Ledger().Count("payment"), Ledger().Entries().size());
    }
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(OnlinePaymentFlowTest, TheLoginSettlesEveryKeptPaymentThatWentThroughAndNamesTheRest)
{
    // Three sales numbered before their payments (kept under their numbers, never voided), their
    // replies lost and the cashier unable to check: the first was booked, the other two never
    // reached the service's books (a 500 before anything was done).
    server.PlanFault("payRpc.payByBarcode", {TenantFault::Kind::DropBeforeReply});
    prompt.Expect(PromptKind::OrderConfirm).Answer(false);
    prompt.Expect(PromptKind::Message); // what stays open, and what to check
    ASSERT_EQ(Run(NumberedSale(12.5)).Result, checkout::kOnlinePayCancelled);
    const std::string booked = flow.OrigOrderNo();
    server.PlanFault("payRpc.payByBarcode", {TenantFault::Kind::Http500});
    prompt.Expect(PromptKind::OrderConfirm).Answer(false);
    prompt.Expect(PromptKind::Message); // what stays open, and what to check
    ASSERT_EQ(Run(NumberedSale(8)).Result, checkout::kOnlinePayCancelled);
    const std::string open = flow.OrigOrderNo();
    server.PlanFault("payRpc.payByBarcode", {TenantFault::Kind::Http500});
    prompt.Expect(PromptKind::OrderConfirm).Answer(false);
    prompt.Expect(PromptKind::Message);
    ASSERT_EQ(Run(NumberedSale(5)).Result, checkout::kOnlinePayCancelled);
    const std::string notTaken = flow.OrigOrderNo();
    ASSERT_EQ(registry.PendingAppealOrderNos(), (std::vector<std::string>{booked, open, notTaken}));

    // The restarted till: its login's one resolve appeals each one; the one settled is named,
    // the one whose appeal gets no answer stays listed and is named with its amount, the one
    // the service holds nothing for is resolved.
    checkout::PendingAppealStore appeals(dir.Path());
    checkout::CheckoutRegistry restarted;
    restarted.KeepPendingAppealIn(&appeals);
    std::vector<std::string> recovered;
    checkout::RecoveryParts parts = recoveryParts;
    checkout::RecoveryParts restartedParts{parts.Prompt, restarted, parts.Devices, parts.Receipts, parts.Services,
                                           parts.Journal, parts.Orders, parts.Snapshots, parts.Appeal};
    params::RegisterMoneyRoad(
        params::moneyroad::kOnlinePayments,
        checkout::OnlinePaymentsRoad([&restarted] { return &restarted; },
                                     std::make_shared<const checkout::OrderSnapshotStore>(dir.Path()),
                                     [&](model::TPosOrder &order, const std::string &appealNo) {
                                         recovered.push_back(appealNo);
                                         if (appealNo == open)
                                             server.PlanFault("payRpc.appeal", {TenantFault::Kind::DropBeforeReply});
                                         return checkout::RecoverPendingPayment(restartedParts, &allpayReversal, order,
                                                                                appealNo);
                                     },
                                     &prompt));
    prompt.Expect(PromptKind::LongMessage); // what the login settled, then what stays open
    const std::size_t shownBefore = prompt.Shown().size();
    params::ResolveAllMoneyRoads(params::TMoneyJournal(dir.Path()), &prompt);
    params::UnregisterMoneyRoad(params::moneyroad::kOnlinePayments);
    EXPECT_EQ(recovered, (std::vector<std::string>{booked, open, notTaken}));
    EXPECT_EQ(restarted.PendingAppealOrderNos(), std::vector<std::string>{open});
    ASSERT_EQ(prompt.Shown().size(), shownBefore + 1);
    const std::string named = prompt.Shown()[shownBefore].text;
    EXPECT_THAT(named, ::testing::StartsWith(core::Format(
                           "以下操作已核实完成：\n[线上支付已到账，单据已调整为已收款]单号[%s]金额[12.50]", booked)));
    EXPECT_THAT(named, HasSubstr(core::Format("[线上支付]单号[%s]金额[8.00]", open)));
    EXPECT_THAT(named, ::testing::Not(HasSubstr(notTaken)));
    auto settled = Stored(booked);
    ASSERT_NE(settled, nullptr);
    EXPECT_TRUE(checkout::IsSettledOrder(*settled));
    EXPECT_EQ(Ledger().Count("payment"), 1u) << "never paid twice";
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(OnlinePaymentFlowTest, ASaleTakenAnotherWayKeepsItsOpenPaymentUntilTheLoginReadsItBack)
{
    // The sale's payment code is sent and its reply lost; the cashier gives it up. The next
    // settle of the sale cannot reach the appeal either, the cashier confirms the customer's
    // phone shows nothing and takes cash. The payment stays open (never cleared by the cash
    // commit) and the next login reads it back: one that went through is given back and named
    // (where no reversal can be sent: the cashier is told to refund it by hand), one the
    // service never booked is cleared. The one given back is named once: by the login as one
    // line of what it completed, with its number, amount and time; by the road's own message
    // where it runs outside the login's one resolve.
    for (const bool reversible : {true, false})
    for (const bool byTheLogin : {true, false})
    for (const BookedOrNot &c : kBookedOrNot) {
        SCOPED_TRACE(std::string(reversible ? "reversible, " : "no reversal, ")
                     + (byTheLogin ? "the login, " : "the road alone, ") + c.Name);
        checkout::IOnlinePayReversal *loginReversal = reversible ? &allpayReversal : nullptr;
        auto order = Sale();
        order->OrderNo = orders.SaveOrUpdate(order.get())->OrderNo;
        const std::string no = order->OrderNo;
        auto copy = std::unique_ptr<model::TPosOrder>(static_cast<model::TPosOrder *>(order->Clone().release()));
        TenantFault fault{c.PaymentFault};
        fault.AfterEffect = c.Booked;
        server.PlanFault("payRpc.payByBarcode", fault);
        prompt.Expect(PromptKind::OrderConfirm).Answer(false);
        prompt.Expect(PromptKind::Message); // what stays open, and what to check
        ASSERT_EQ(Run(std::move(order)).Result, checkout::kOnlinePayCancelled);
        ASSERT_TRUE(registry.IsPendingAppeal(no));

        // the settle's appeal gets no answer: the cashier's question, then cash
        for (int i = 0; i < 4; ++i)
            server.PlanFault("payRpc.appeal", {TenantFault::Kind::Http502});
        checkout::RecoveryPendingAppeal check([this] { return recoveryParts; });
        std::unique_ptr<model::TPosOrder> settledOnline;
        prompt.Expect(PromptKind::Confirm, "线上支付结果未知，请确认顾客手机未付款后再收款！").Answer(true);
        ASSERT_EQ(checkout::RunPendingAppealStep(&check, *copy, prompt, settledOnline), checkout::PendingAppealStep::GoOn);
        server.ClearFaults();
        Pay(*copy, "现金", 12.5);
        checkout::SettlementCommit commit(CommitParts());
        checkout::SettleRequest request;
        ASSERT_NE(commit.Run(*copy, request).Status, checkout::CommitStatus::Failed);
        ASSERT_TRUE(checkout::IsSettledOrder(*Stored(no)));
        EXPECT_TRUE(registry.IsPendingAppeal(no)) << "the cash commit never clears the open payment";
        EXPECT_THAT(checkout::OpenOnlinePaymentsText(checkout::OpenOnlinePayments(registry, snapshots)),
                    HasSubstr(core::Format("单号：%s 金额12.50元", no)));

        // the next login reads it back
        const params::TMoneyRoad road =
            checkout::OnlinePaymentsRoad([this] { return &registry; },
                                         std::make_shared<const checkout::OrderSnapshotStore>(dir.Path()),
                                         [this, loginReversal](model::TPosOrder &pending, const std::string &appealNo) {
                                             return checkout::RecoverPendingPayment(recoveryParts, loginReversal,
                                                                                    pending, appealNo);
                                         },
                                         &prompt,
                                         [this, loginReversal](const checkout::GivenUpOnlinePayment &payment) {
                                             return checkout::GiveBackGivenUpPayment(appeal, loginReversal, payment);
                                         });
        params::RegisterMoneyRoad(params::moneyroad::kOnlinePayments, road);
        if (c.Booked)
            prompt.Expect(PromptKind::LongMessage);
        const std::size_t shownBefore = prompt.Shown().size();
        if (byTheLogin)
            params::ResolveAllMoneyRoads(params::TMoneyJournal(dir.Path()), &prompt);
        else
            road.Resolve();
        params::UnregisterMoneyRoad(params::moneyroad::kOnlinePayments);
        EXPECT_FALSE(registry.IsPendingAppeal(no));
        EXPECT_FALSE(snapshots.Exists(no));
        const auto booked = Ledger().Find("payment", no);
        if (c.Booked && reversible) {
            ASSERT_TRUE(booked);
            EXPECT_EQ(booked->State, "reversed") << "the money taken twice goes back";
            ASSERT_EQ(prompt.Shown().size(), shownBefore + 1);
            const std::string told = prompt.Shown().back().text;
            const std::string roadsOwn =
                core::Format("单号：%s 金额12.50元 该单已用其他方式收款，其线上支付已确认到账，已撤销退回顾客。", no);
            if (byTheLogin) {
                EXPECT_THAT(told, HasSubstr(core::Format("以下操作已核实完成：\n[该单已用其他方式收款，其线上支付已确认到账，"
                                                         "已撤销退回顾客]单号[%s]金额[12.50]时间[",
                                                         no)));
                EXPECT_THAT(told, ::testing::Not(HasSubstr(roadsOwn))) << "named once";
            } else {
                EXPECT_EQ(told, roadsOwn);
            }
        } else if (c.Booked) {
            ASSERT_TRUE(booked);
            EXPECT_EQ(booked->State, "paid");
            ASSERT_EQ(prompt.Shown().size(), shownBefore + 1);
            EXPECT_EQ(prompt.Shown().back().text,
                      core::Format("单号[%s]金额[12.50]已放弃的线上支付已到账，系统无法自动撤销，请为顾客办理退款", no));
            EXPECT_TRUE(snapshots.Payments().GivenUp().empty()) << "told once, then closed";
            EXPECT_EQ(snapshots.Payments().ClosedForRefundByHand().size(), 1u);
            snapshots.Payments().Close(no);
        } else {
            EXPECT_TRUE(!booked || booked->State != "paid");
            EXPECT_EQ(prompt.Shown().size(), shownBefore);
        }
        auto stored = Stored(no);
        ASSERT_NE(stored, nullptr);
        EXPECT_TRUE(checkout::IsSettledOrder(*stored)) << "the cash sale stands";
        EXPECT_EQ(stored->GetPaymentArray()->GetItems(0)->PaymentPayBy, "现金");
    }
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(OnlinePaymentFlowTest, AGivenUpPaymentIsNeverSoldAndIsGivenBackOrRefundedByHandAfterTheLogin)
{
    // The cashier gives up a payment code whose reply was lost: its reversal gets no answer
    // (each attempt and its read-back a 502), or no reversal can be sent at all (switched off);
    // or the cashier confirms it and its appeal cannot answer (a 502) where no reversal can be
    // sent. The order is voided with the payment still open, and the customer pays cash under a
    // new number. The logins never settle the voided order as a sale: the payment is named as given
    // up, with its number and amount, until the centre answers; then it is read back and
    // reversed, or, where nothing can send it back, the cashier is told once to refund it by
    // hand (the entry closed with that in its details); one never taken is closed silently.
    struct Case
    {
        const char *Name;
        bool Reversible;
        //! The cashier presses 确定 and the appeal cannot answer, in place of 关闭.
        bool CashierConfirms = false;
    };
    const Case reversals[] = {{"reversal unanswered", true},
                              {"no reversal", false},
                              {"confirmed, its appeal unanswered, no reversal", false, true}};
    const auto road = [this] {
        return checkout::OnlinePaymentsRoad(
            [this] { return &registry; }, std::make_shared<const checkout::OrderSnapshotStore>(dir.Path()),
            [this](model::TPosOrder &pending, const std::string &appealNo) {
                return checkout::RecoverPendingPayment(recoveryParts, &allpayReversal, pending, appealNo);
            },
            &prompt,
            [this](const checkout::GivenUpOnlinePayment &payment) {
                return checkout::GiveBackGivenUpPayment(appeal, &reversal, payment);
            });
    };
    for (const Case &r : reversals) {
        for (const BookedOrNot &c : kBookedOrNot) {
            SCOPED_TRACE(std::string(r.Name) + ", " + c.Name);
            reversal.Target = r.Reversible ? &allpayReversal : nullptr;
            TenantFault fault{c.PaymentFault};
            fault.AfterEffect = c.Booked;
            server.PlanFault("payRpc.payByBarcode", fault);
            if (r.Reversible)
                for (int i = 0; i < checkout::AllpayOnlinePayReversal::kAttempts; ++i) {
                    server.PlanFault("payRpc.reverse", {TenantFault::Kind::Http502});
                    server.PlanFault("payRpc.appeal", {TenantFault::Kind::Http502});
                }
            prompt.Expect(PromptKind::OrderConfirm).Answer(r.CashierConfirms);
            if (r.CashierConfirms) {
                for (int i = 0; i < 4; ++i)
                    server.PlanFault("payRpc.appeal", {TenantFault::Kind::Http502});
                prompt.Expect(PromptKind::LongMessage); // the appeal's failure
            }
            prompt.Expect(PromptKind::Message);
            ASSERT_EQ(Run(Sale()).Result, checkout::kOnlinePayCancelled) << LogText();
            const std::string no = flow.OrigOrderNo();
            EXPECT_EQ(prompt.Shown().back().text,
                      r.Reversible ? core::Format("单号：%s 金额12.50元 已放弃的线上支付撤销未完成，系统将自动撤销："
                                                  "顾客如已付款，款项将原路退回顾客，请重新收款！",
                                                  no)
                                   : core::Format("单号：%s 金额12.50元 已放弃的线上支付无法自动撤销：顾客如已付款，"
                                                  "系统核实到账后将提示为顾客办理退款，请重新收款！",
                                                  no));
            ASSERT_EQ(Stored(no)->OrderMemo, "线上付款失败，系统自动取消");
            EXPECT_FALSE(registry.IsPendingAppeal(no)) << "never the voided order's sale";
            server.ClearFaults();

            // the customer pays cash under a new number
            auto cash = Sale();
            Pay(*cash, "现金", 12.5);
            checkout::SettlementCommit commit(CommitParts());
            const checkout::CommitResult sold = commit.Run(*cash, checkout::SettleRequest{});
            ASSERT_NE(sold.Saved, nullptr);
            ASSERT_NE(sold.Saved->OrderNo, no);

            // the first login, the centre still unanswering: named, nothing settled
            params::RegisterMoneyRoad(params::moneyroad::kOnlinePayments, road());
            server.PlanFault("payRpc.appeal", {TenantFault::Kind::Http502});
            prompt.Expect(PromptKind::LongMessage);
            std::size_t shownBefore = prompt.Shown().size();
            params::ResolveAllMoneyRoads(params::TMoneyJournal(dir.Path()), &prompt);
            ASSERT_EQ(prompt.Shown().size(), shownBefore + 1);
            EXPECT_THAT(prompt.Shown().back().text,
                        HasSubstr(core::Format("[已放弃的线上支付]单号[%s]金额[12.50]", no)));
            EXPECT_THAT(prompt.Shown().back().text,
                        HasSubstr(r.Reversible ? "撤销未完成，系统将自动撤销" : "（系统无法自动核实，请核实后处理）"));
            EXPECT_FALSE(checkout::IsSettledOrder(*Stored(no)));
            server.ClearFaults();

            // the next login, the centre answering: given back, told to refund by hand, or closed
            if (c.Booked)
                prompt.Expect(PromptKind::LongMessage);
            shownBefore = prompt.Shown().size();
            params::ResolveAllMoneyRoads(params::TMoneyJournal(dir.Path()), &prompt);
            const auto ledgered = Ledger().Find("payment", no);
            if (c.Booked && r.Reversible) {
                // once, with what the one resolve completed
                ASSERT_EQ(prompt.Shown().size(), shownBefore + 1);
                EXPECT_THAT(prompt.Shown().back().text,
                            ::testing::StartsWith(core::Format(
                                "以下操作已核实完成：\n[已放弃的线上支付已到账，已撤销退回顾客]单号[%s]金额[12.50]", no)));
                ASSERT_TRUE(ledgered);
                EXPECT_EQ(ledgered->State, "reversed") << "the money goes back";
            } else if (c.Booked) {
                ASSERT_EQ(prompt.Shown().size(), shownBefore + 1);
                EXPECT_EQ(prompt.Shown().back().text,
                          core::Format("单号[%s]金额[12.50]已放弃的线上支付已到账，系统无法自动撤销，请为顾客办理退款", no));
                ASSERT_TRUE(ledgered);
                EXPECT_EQ(ledgered->State, "paid") << "nothing sent back by itself";
                // closed with what the cashier was told, never silently dropped
                const auto file = params::TMoneyJournal(dir.Path()).FileOf(checkout::OnlinePayJournal::kKind, no);
                ASSERT_TRUE(std::filesystem::exists(file));
                const params::TMoneyEntry entry = params::TMoneyJournal::Read(file);
                EXPECT_EQ(entry.Stage, params::TMoneyStage::Done);
                EXPECT_THAT(entry.Details, HasSubstr("请为顾客办理退款"));
                EXPECT_TRUE(snapshots.Payments().IsGivenUp(no)) << "its number is never reused";
            } else {
                EXPECT_EQ(prompt.Shown().size(), shownBefore) << "nothing was taken: closed silently";
                EXPECT_TRUE(!ledgered || ledgered->State != "paid");
            }
            EXPECT_TRUE(params::OpenMoneyOpsOfAllRoads(params::TMoneyJournal(dir.Path())).empty());
            // told once: the next login has nothing to say of it
            shownBefore = prompt.Shown().size();
            params::ResolveAllMoneyRoads(params::TMoneyJournal(dir.Path()), &prompt);
            EXPECT_EQ(prompt.Shown().size(), shownBefore);
            params::UnregisterMoneyRoad(params::moneyroad::kOnlinePayments);
            auto voided = Stored(no);
            ASSERT_NE(voided, nullptr);
            EXPECT_FALSE(checkout::IsSettledOrder(*voided)) << "the sale is the cash one, never twice";
            EXPECT_EQ(voided->OrderMemo, "线上付款失败，系统自动取消");
            EXPECT_TRUE(checkout::IsSettledOrder(*Stored(sold.Saved->OrderNo)));
        }
    }
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(OnlinePaymentFlowTest, AnOrderVoidedWhileItsPaymentWaitsForItsAppealIsNeverSoldAtTheLogin)
{
    // What an earlier till left: an order voided while its payment, booked with the reply lost,
    // still waits for its appeal; the customer paid cash under a new number. The login never
    // settles the voided order: its payment becomes one given up, reversed where a reversal can
    // be sent, else named for a refund by hand with its number and amount.
    for (const bool reversible : {true, false}) {
        SCOPED_TRACE(reversible ? "reversible" : "no reversal");
        checkout::IOnlinePayReversal *loginReversal = reversible ? &allpayReversal : nullptr;
        auto order = NumberedSale();
        const std::string no = order->OrderNo;
        TenantFault lost{TenantFault::Kind::DropBeforeReply};
        lost.AfterEffect = true;
        server.PlanFault("payRpc.payByBarcode", lost);
        prompt.Expect(PromptKind::OrderConfirm).Answer(false);
        prompt.Expect(PromptKind::Message);
        ASSERT_EQ(Run(std::move(order)).Result, checkout::kOnlinePayCancelled) << LogText();
        ASSERT_TRUE(registry.IsPendingAppeal(no));
        server.ClearFaults();
        auto voided = Stored(no);
        voided->GetPaymentArray()->Clear();
        orders.DoVoid(voided.get());
        ASSERT_FALSE(checkout::IsSettledOrder(*Stored(no)));
        auto cash = Sale();
        Pay(*cash, "现金", 12.5);
        checkout::SettlementCommit commit(CommitParts());
        const checkout::CommitResult sold = commit.Run(*cash, checkout::SettleRequest{});
        ASSERT_NE(sold.Saved, nullptr);

        params::RegisterMoneyRoad(
            params::moneyroad::kOnlinePayments,
            checkout::OnlinePaymentsRoad(
                [this] { return &registry; }, std::make_shared<const checkout::OrderSnapshotStore>(dir.Path()),
                [this, loginReversal](model::TPosOrder &pending, const std::string &appealNo) {
                    return checkout::RecoverPendingPayment(recoveryParts, loginReversal, pending, appealNo);
                },
                &prompt,
                [this, loginReversal](const checkout::GivenUpOnlinePayment &payment) {
                    return checkout::GiveBackGivenUpPayment(appeal, loginReversal, payment);
                }));
        prompt.Expect(PromptKind::LongMessage);
        const std::size_t shownBefore = prompt.Shown().size();
        params::ResolveAllMoneyRoads(params::TMoneyJournal(dir.Path()), &prompt);
        params::UnregisterMoneyRoad(params::moneyroad::kOnlinePayments);
        ASSERT_EQ(prompt.Shown().size(), shownBefore + 1);
        const std::string told = prompt.Shown().back().text;
        EXPECT_THAT(told, ::testing::Not(HasSubstr("已调整为已收款"))) << "never sold twice";
        const auto booked = Ledger().Find("payment", no);
        ASSERT_TRUE(booked);
        if (reversible) {
            EXPECT_EQ(booked->State, "reversed") << "the money goes back";
            EXPECT_THAT(told, HasSubstr(core::Format("[已放弃的线上支付已到账，已撤销退回顾客]单号[%s]金额[12.50]", no)));
        } else {
            EXPECT_EQ(booked->State, "paid");
            EXPECT_THAT(told, HasSubstr(core::Format(
                                  "单号[%s]金额[12.50]已放弃的线上支付已到账，系统无法自动撤销，请为顾客办理退款", no)));
            snapshots.Payments().Close(no);
        }
        EXPECT_FALSE(checkout::IsSettledOrder(*Stored(no))) << "the voided order stays voided";
        EXPECT_TRUE(checkout::IsSettledOrder(*Stored(sold.Saved->OrderNo)));
        EXPECT_FALSE(registry.IsPendingAppeal(no));
        EXPECT_TRUE(params::OpenMoneyOpsOfAllRoads(params::TMoneyJournal(dir.Path())).empty());
    }
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(OnlinePaymentFlowTest, ARefusalStandsOnlyOnceItsReadBackFindsNothingTaken)
{
    // The payment call is refused and read back. A read-back that finds nothing taken lets the
    // service's refusal stand: the sale's records go. One that cannot answer proves nothing for
    // the refusal (the service may have booked the payment behind its code): the outcome is
    // unknown, put to the cashier and kept open on the order's appeal, named with its number and
    // amount, and the login settles the sale once the service answers that it was paid. One that
    // says the payment went through with another amount finds money taken: the order's records
    // stay (its snapshot, its entry, its pending appeal) and both amounts are named at once and
    // at every login.
    enum class EReadBack { FindsNothing, CannotAnswer, PaidOtherAmount };
    struct Case
    {
        const char *Name;
        EReadBack ReadBack;
    };
    const Case cases[] = {{"read-back finds nothing", EReadBack::FindsNothing},
                          {"booked behind the code, read-back cannot answer", EReadBack::CannotAnswer},
                          {"paid with another amount", EReadBack::PaidOtherAmount}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        auto order = NumberedSale();
        const std::string no = order->OrderNo;
        TenantFault refused{TenantFault::Kind::ResultCode};
        refused.Code = 1;
        refused.Message = "余额不足";
        // booked behind the refusal
        refused.AfterEffect = c.ReadBack != EReadBack::FindsNothing;
        server.PlanFault("payRpc.payByBarcode", refused);
        switch (c.ReadBack) {
        case EReadBack::FindsNothing:
            prompt.ExpectMessage("支付宝支付失败[余额不足]");
            break;
        case EReadBack::CannotAnswer:
            for (int i = 0; i < 4; ++i)
                server.PlanFault("payRpc.appeal", {TenantFault::Kind::Http502});
            prompt.Expect(PromptKind::OrderConfirm).Answer(true);
            prompt.Expect(PromptKind::LongMessage); // the appeal's failure
            prompt.ExpectMessage(core::Format("单号：%s 金额12.50元 线上支付结果未确认，顾客可能已付款，"
                                              "已记入待确认的线上支付，请核实顾客手机的支付记录！",
                                              no));
            break;
        case EReadBack::PaidOtherAmount:
            server.Tenant("4021").SetDataSet("allpayLogFields", {{no, {{"amount", 1000}}}});
            prompt.ExpectMessage("申述账单金额12.50，实际账单金额10.00元。");
            prompt.ExpectMessage(core::Format("单号：%s 金额12.50元 线上支付已到账10.00元，与应付金额不符，"
                                              "已记入待确认的线上支付，请核实后处理！",
                                              no));
            break;
        }
        ASSERT_EQ(Run(std::move(order)).Result, checkout::kOnlinePayCancelled) << LogText();
        EXPECT_FALSE(checkout::IsSettledOrder(*Stored(no)));
        server.ClearFaults();
        if (c.ReadBack == EReadBack::FindsNothing) {
            EXPECT_FALSE(snapshots.Exists(no)) << "a refusal the read-back confirms leaves no records";
            EXPECT_FALSE(registry.IsPendingAppeal(no));
            EXPECT_TRUE(checkout::OpenOnlinePayments(registry, snapshots).empty());
            continue;
        }
        EXPECT_TRUE(snapshots.Exists(no)) << "the order's copy is kept";
        EXPECT_EQ(snapshots.PayNos(no), std::vector<std::string>{no}) << "its entry is kept";
        EXPECT_TRUE(registry.IsPendingAppeal(no));
        const std::string named = checkout::OpenOnlinePaymentsText(checkout::OpenOnlinePayments(registry, snapshots));
        EXPECT_THAT(named, HasSubstr(core::Format("单号：%s 金额12.50元", no)));
        if (c.ReadBack == EReadBack::PaidOtherAmount) {
            EXPECT_THAT(named, HasSubstr("到账金额10.00元与应付金额不符"));
            registry.ClearPendingAppealOrderNo(no);
            snapshots.Delete(no);
            continue;
        }
        // the service answers again: the login's read-back finds the payment and settles the
        // sale once
        const std::vector<std::string> told = checkout::RecoverPendingAppealsAtLogin(
            registry, snapshots, [this](model::TPosOrder &pending, const std::string &appealNo) {
                return checkout::RecoverPendingPayment(recoveryParts, nullptr, pending, appealNo);
            });
        EXPECT_THAT(told, ::testing::ElementsAre(core::Format("单据[%s]已调整为已收款。", no)));
        EXPECT_TRUE(checkout::IsSettledOrder(*Stored(no)));
        EXPECT_FALSE(registry.IsPendingAppeal(no));
        EXPECT_EQ(Ledger().Count("payment"), 1u) << "paid once";
    }
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(OnlinePaymentFlowTest, ANewPaymentOfTheOrderNeverReusesTheNumberOfAPaymentGivenUp)
{
    // An order numbered before: its payment booked with the reply lost, given up, its reversal
    // unanswered. The run's list of used numbers is emptied (it is at a restart, and past its
    // limit); the order's next payment goes out under a number of its own all the same, so the
    // money given back under the first number is never the new sale's.
    reversal.Target = &allpayReversal;
    auto order = Sale();
    order->OrderNo = orders.SaveOrUpdate(order.get())->OrderNo;
    const std::string no = order->OrderNo;
    auto copy = std::unique_ptr<model::TPosOrder>(static_cast<model::TPosOrder *>(order->Clone().release()));
    server.PlanFault("payRpc.payByBarcode", {TenantFault::Kind::DropBeforeReply});
    for (int i = 0; i < checkout::AllpayOnlinePayReversal::kAttempts; ++i)
        server.PlanFault("payRpc.reverse", {TenantFault::Kind::Http502});
    prompt.Expect(PromptKind::OrderConfirm).Answer(false);
    prompt.Expect(PromptKind::Message);
    ASSERT_EQ(Run(std::move(order)).Result, checkout::kOnlinePayCancelled) << LogText();
    ASSERT_TRUE(snapshots.Payments().IsGivenUp(no));
    server.ClearFaults();
    for (std::size_t i = 0; i <= checkout::CheckoutRegistry::kMaxUsedOnlinePayOrderNos + 1; ++i)
        registry.AddUsedOnlinePayOrderNo("X" + std::to_string(i));
    ASSERT_FALSE(registry.IsOnlinePayOrderNoUsed(no));

    const checkout::OnlinePayOutcomeOfFlow paid = Run(std::move(copy));
    ASSERT_EQ(paid.Result, checkout::kOnlinePayPaid) << LogText();
    EXPECT_NE(flow.PayOrderNo(), no);
    ASSERT_TRUE(Ledger().Find("payment", flow.PayOrderNo()));
    EXPECT_EQ(Ledger().Find("payment", flow.PayOrderNo())->State, "paid");
    EXPECT_TRUE(snapshots.Payments().IsGivenUp(no)) << "the first payment still goes back on its own";
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(OnlinePaymentFlowTest, AReversalCountsOnlyWhenTheAppealShowsThePaymentReversed)
{
    server.PlanFault("payRpc.payByBarcode", {TenantFault::Kind::DropBeforeReply});
    prompt.Expect(PromptKind::OrderConfirm).Answer(false);
    prompt.Expect(PromptKind::Message); // what stays open, and what to check
    checkout::OnlinePayOutcomeOfFlow given = Run(Sale());
    ASSERT_EQ(given.Result, checkout::kOnlinePayCancelled);
    const std::string no = flow.OrigOrderNo();
    ASSERT_EQ(Ledger().Find("payment", no)->State, "paid");

    // Every reversal is refused and every appeal fails with the service's error, whose words
    // happen to name a reversal: the payment stands, so the reversal is not confirmed.
    for (int i = 0; i < checkout::AllpayOnlinePayReversal::kAttempts; ++i) {
        TenantFault refused{TenantFault::Kind::ResultCode};
        refused.Code = 12009;
        refused.Message = "订单已撤销";
        server.PlanFault("payRpc.reverse", refused);
        server.PlanFault("payRpc.appeal", refused);
    }
    std::string error;
    EXPECT_FALSE(allpayReversal.Reverse(*given.Order, no, error));
    EXPECT_EQ(Ledger().Find("payment", no)->State, "paid");
}

TEST_F(OnlinePaymentFlowTest, ARefusedRetryNeverForgetsAnEarlierAttemptStillOpen)
{
    // The first attempt of the order is booked and its reply lost; the cashier gives it up.
    auto order = Sale();
    order->OrderNo = orders.SaveOrUpdate(order.get())->OrderNo;
    const std::string no = order->OrderNo;
    auto copy = std::unique_ptr<model::TPosOrder>(static_cast<model::TPosOrder *>(order->Clone().release()));
    server.PlanFault("payRpc.payByBarcode", {TenantFault::Kind::DropBeforeReply});
    prompt.Expect(PromptKind::OrderConfirm).Answer(false);
    prompt.Expect(PromptKind::Message); // what stays open, and what to check
    ASSERT_EQ(Run(std::move(order)).Result, checkout::kOnlinePayCancelled);
    ASSERT_TRUE(registry.IsPendingAppeal(no));

    // Its appeal gets no answer; the cashier sees no payment on the phone and tries again,
    // and the service refuses the second attempt.
    server.PlanFault("payRpc.appeal", {TenantFault::Kind::DropBeforeReply});
    prompt.ExpectConfirm("线上支付结果未知，请确认顾客手机未付款后再收款！").Answer(true);
    TenantFault refused{TenantFault::Kind::ResultCode};
    refused.Code = 1;
    refused.Message = "余额不足";
    server.PlanFault("payRpc.payByBarcode", refused);
    prompt.ExpectMessage("支付宝支付失败[余额不足]");
    EXPECT_EQ(Run(std::move(copy)).Result, checkout::kOnlinePayCancelled);
    EXPECT_TRUE(prompt.AllAnswered());
    // the first attempt's money may be taken: it stays listed with its records
    EXPECT_TRUE(registry.IsPendingAppeal(no));
    EXPECT_TRUE(snapshots.Exists(no));
    EXPECT_EQ(snapshots.PayNos(no), (std::vector<std::string>{no, no + "A"}));
    EXPECT_EQ(Ledger().Find("payment", no)->State, "paid");
}

TEST_F(OnlinePaymentFlowTest, ARefusedPaymentOrAMissingSnapshotLeavesTheOrderVoided)
{
    TenantFault refused{TenantFault::Kind::ResultCode};
    refused.Code = 1;
    refused.Message = "余额不足";
    server.PlanFault("payRpc.payByBarcode", refused);
    prompt.ExpectMessage("支付宝支付失败[余额不足]");
    checkout::OnlinePayOutcomeOfFlow outcome = Run(Sale());
    EXPECT_EQ(outcome.Result, checkout::kOnlinePayCancelled);
    const std::string no = flow.OrigOrderNo();
    auto stored = Stored(no);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->OrderMemo, "线上付款失败，系统自动取消");
    EXPECT_FALSE(checkout::IsSettledOrder(*stored));
    // refused: nothing was taken, nothing waits, and the snapshot goes with the settle
    EXPECT_FALSE(registry.IsPendingAppeal(no));
    EXPECT_FALSE(snapshots.Exists(no));
    EXPECT_EQ(orders.GetTempPayment(no)->Count(), 0);
    EXPECT_EQ(Ledger().Count("payment"), 0u);

    // No snapshot can be written: nothing is sent.
    std::filesystem::remove_all(snapshots.Folder());
    std::ofstream(snapshots.Folder()) << "not a folder";
    for (const std::string &pending : registry.PendingAppealOrderNos())
            registry.ClearPendingAppealOrderNo(pending);
    const std::size_t sent = Calls("payRpc.payByBarcode");
    prompt.Expect(PromptKind::Message);
    EXPECT_EQ(Run(Sale()).Result, checkout::kOnlinePayCancelled);
    EXPECT_THAT(prompt.Shown().back().text, HasSubstr("线上支付前保存单据快照失败："));
    EXPECT_EQ(Calls("payRpc.payByBarcode"), sent);
}

//! The local order service whose commits fail while FailCommits is above 0 (a lock conflict
//! of the real database's engine, as another till's transaction raises it).
class OnlineFlowFailingCommits final : public localdb::TLocalPosOrderService
{
public:
    using TLocalPosOrderService::TLocalPosOrderService;
    std::unique_ptr<model::TPosOrder> DoPayment(const model::TPosOrder *order) override
    {
        if (FailCommits > 0) {
            --FailCommits;
            throw std::runtime_error("lock conflict on no wait transaction");
        }
        return TLocalPosOrderService::DoPayment(order);
    }
    int FailCommits = 0;
};

TEST_F(OnlinePaymentFlowTest, ACommitFailingAfterThePaymentIsStoredByTheRetryOnce)
{
    // where the retry runs: the next idle moment, or the start of the next sale's settle
    for (const bool atIdle : {true, false}) {
        SCOPED_TRACE(atIdle ? "idle moment" : "next sale");
        OnlineFlowFailingCommits failing{nullptr};
        failing.FailCommits = 1;
        auto parts = [&] {
            checkout::SettlementParts p{failing, journal, screen, receipts, services, prompt};
            p.Registry = &registry;
            return p;
        };
        checkout::TakenPaymentRetry retry({scheduler, parts, [this](const std::string &no) {
                                               snapshots.Delete(no);
                                               registry.ClearPendingAppealOrderNo(no);
                                           }});
        checkout::OnlinePaymentFlowParts flowParts{prompt, registry, screen, failing, snapshots, payer, appeal,
                                                   parts(), [] { return true; }};
        flowParts.KeptForRetry = [&retry](const std::string &) { retry.Arm(); };
        checkout::OnlinePaymentFlow failingFlow(std::move(flowParts));
        const std::size_t paymentsBefore = Ledger().Count("payment");
        const std::size_t printedBefore = receipts.Printed.size();
        prompt.Expect(PromptKind::Message);
        std::optional<checkout::OnlinePayOutcomeOfFlow> got;
        failingFlow.PayOnline(Sale(), "", kPayCode, false,
                              [&got](checkout::OnlinePayOutcomeOfFlow outcome) { got = std::move(outcome); });
        ASSERT_TRUE(dispatcher.RunUntil([&got] { return got.has_value(); }, std::chrono::seconds(20)));
        EXPECT_EQ(got->Result, checkout::kOnlinePayPaid);
        const std::string no = failingFlow.OrigOrderNo();
        ASSERT_EQ(prompt.Shown().back().text,
                  "支付后结账失败：单据正被其他操作占用，请稍后重试\r\n顾客已付款，系统将自动补结账，请勿重复收款！")
            << "once, in the till's words";
        // nothing lost: the journal keeps the sale, the snapshot and the pending appeal stay
        ASSERT_EQ(journal.Files().size(), 1u);
        const checkout::SettleJournalEntry kept = checkout::SettleJournal::Read(journal.Files()[0]);
        EXPECT_EQ(kept.Stage, checkout::JournalStage::Intent);
        EXPECT_TRUE(kept.MoneyTaken);
        EXPECT_TRUE(snapshots.Exists(no));
        EXPECT_EQ(registry.PendingAppealOrderNo(), no);
        EXPECT_FALSE(checkout::IsSettledOrder(*Stored(no)));
        EXPECT_TRUE(retry.Armed());

        if (atIdle)
            scheduler.Advance(std::chrono::milliseconds(1));
        else
            EXPECT_EQ(retry.RunNow(), 1);
        EXPECT_FALSE(retry.Armed());
        auto stored = Stored(no);
        ASSERT_NE(stored, nullptr);
        EXPECT_TRUE(checkout::IsSettledOrder(*stored));
        EXPECT_EQ(stored->ShiftTableNum, shiftNum);
        EXPECT_EQ(Scalar(core::Format("SELECT COUNT(*) FROM pos_order WHERE order_no = '%s' AND shift_table_num = %d "
                                      "AND BIN_AND(order_state_code, 4) = 4",
                                      no, shiftNum)),
                  1)
            << "in the shift's totals";
        EXPECT_EQ(receipts.Printed.size(), printedBefore + 1);
        EXPECT_EQ(Ledger().Count("payment"), paymentsBefore + 1) << "paid once";
        EXPECT_TRUE(journal.Files().empty());
        EXPECT_FALSE(snapshots.Exists(no));
        EXPECT_EQ(registry.PendingAppealOrderNo(), "");
        // a second retry and a restart find nothing left
        EXPECT_EQ(retry.RunNow(), 0);
        checkout::RecoveryReport restart = checkout::SettleRecovery(journal, orders).RunPhaseA();
        EXPECT_TRUE(restart.Committed.empty());
        EXPECT_EQ(checkout::PendingAppealStore(dir.Path()).OrderNos().size(), 0u);
        EXPECT_TRUE(snapshots.List().empty());
    }
    EXPECT_TRUE(prompt.AllAnswered());
}

//! The meal-card programme's refunds as the cashier's partner answers them.
class OnlineFlowMealCardRefunds final : public checkout::IPartnerRefunds
{
public:
    bool RefundQxnMealCardPayment(model::TPayment &payment, std::string &) override
    {
        Refunded.push_back(payment.PaymentMoney);
        return true;
    }
    bool RefundRwMemberPayment(model::TPayment &, std::string &) override { return false; }
    bool RefundQelPayment(const std::string &, model::TPayment &, std::string &) override { return false; }
    std::vector<double> Refunded;
};

TEST_F(OnlinePaymentFlowTest, AFailedPaymentRefundsTheMealCardAndTheBeansTaken)
{
    OnlineFlowMealCardRefunds mealCards;
    checkout::OnlinePaymentFlowParts flowParts{prompt, registry, screen, orders, snapshots, payer, appeal,
                                               CommitParts(), [] { return true; }};
    flowParts.Refunds = &mealCards;
    flowParts.Gift = [this] { return services::rpc::CoGiftRpcService::Create(till.callers); };
    checkout::OnlinePaymentFlow refundingFlow(std::move(flowParts));

    // 30.00: 5.00 on the meal card, 5.00 in beans already taken, 20.00 online
    auto order = Sale(30);
    Pay(*order, "餐卡", 5);
    model::TPayment &beans = Pay(*order, "金豆", 5);
    beans.PaymentAcctNO = "JD-BUYER-1";
    beans.PaymentPoint = 500;
    beans.PaymentBalance = 0;
    beans.PaymentBillNo = "JD-BILL-1";
    calc::RecalcPosOrder(*order, false, 0);
    TenantFault refused{TenantFault::Kind::ResultCode};
    refused.Code = 1;
    refused.Message = "余额不足";
    server.PlanFault("payRpc.payByBarcode", refused);
    prompt.ExpectMessage("支付宝支付失败[余额不足]");
    prompt.Expect(PromptKind::Confirm, "当前单据存在餐卡支付，是否要退款处理？").Answer(true);
    std::optional<checkout::OnlinePayOutcomeOfFlow> got;
    refundingFlow.PayOnline(std::move(order), "", kPayCode, false,
                            [&got](checkout::OnlinePayOutcomeOfFlow outcome) { got = std::move(outcome); });
    ASSERT_TRUE(dispatcher.RunUntil([&got] { return got.has_value(); }, std::chrono::seconds(20)));
    EXPECT_EQ(got->Result, checkout::kOnlinePayCancelled);
    EXPECT_TRUE(prompt.AllAnswered());
    EXPECT_EQ(mealCards.Refunded, std::vector<double>{5});
    const std::string no = refundingFlow.OrigOrderNo();
    fakecenter::PeerLedger &gifts = server.Tenant("4021").Ledger("giftclient");
    EXPECT_EQ(gifts.Count("refund"), 1u) << "the beans go back once";
    // the refused payment took nothing: no record is left for a recovery
    EXPECT_FALSE(snapshots.Exists(no));
    EXPECT_FALSE(registry.IsPendingAppeal(no));
    EXPECT_THAT(LogText(), HasSubstr("聚合支付失败，完成退款金豆支付"));
    EXPECT_THAT(LogText(), HasSubstr("聚合支付失败，完成退款餐卡支付"));
}

TEST_F(OnlinePaymentFlowTest, ALateSuccessGoesIntoTheSnapshotAndTheRecoverySettlesIt)
{
    auto order = Sale();
    order->OrderNo = orders.SaveOrUpdate(order.get())->OrderNo;
    const std::string no = order->OrderNo;
    auto copy = std::unique_ptr<model::TPosOrder>(static_cast<model::TPosOrder *>(order->Clone().release()));
    TenantFault slow{TenantFault::Kind::Delay};
    slow.DelayMs = 1500;
    server.PlanFault("payRpc.payByBarcode", slow);
    prompt.Expect(PromptKind::OrderConfirm).Answer(false);
    prompt.Expect(PromptKind::Message); // what stays open, and what to check
    std::optional<checkout::OnlinePayOutcomeOfFlow> got;
    flow.PayOnline(std::move(order), "", kPayCode, false,
                   [&got](checkout::OnlinePayOutcomeOfFlow outcome) { got = std::move(outcome); });
    scheduler.Advance(std::chrono::seconds(131));
    ASSERT_TRUE(got.has_value());
    ASSERT_EQ(got->Result, checkout::kOnlinePayCancelled);
    ASSERT_TRUE(dispatcher.RunUntil([this] { return LogText().find("已记入单据快照") != std::string::npos; },
                                    std::chrono::seconds(20)));
    // absent from the order in use, present in the order's records
    ASSERT_NE(got->Order, nullptr);
    EXPECT_EQ(got->Order->TransactionNo, "");
    auto snapshot = snapshots.Read(no);
    ASSERT_NE(snapshot, nullptr);
    EXPECT_NE(snapshot->TransactionNo, "");
    EXPECT_EQ(snapshot->OrderNo, no);
    EXPECT_EQ(orders.GetTempPayment(no)->Count(), 1);
    EXPECT_EQ(registry.PendingAppealOrderNo(), no);

    ASSERT_TRUE(recovery.RecoverAbnormalOrder(*copy, false, no, true)) << LogText();
    auto stored = Stored(no);
    ASSERT_NE(stored, nullptr);
    EXPECT_TRUE(checkout::IsSettledOrder(*stored));
    EXPECT_EQ(Ledger().Count("payment"), 1u) << "paid once";
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(OnlinePaymentFlowTest, AnAppealTheNetworkLostIsToldInTheTillsWordsAndTheReversalIsNamed)
{
    // The payment's reply lost, then the appeal's too, in each form the network loses it: the
    // question names the box's own close key; the follow-up gives the number, the amount and
    // the till's reason (the transport's text in the log only); the payment the till then gives
    // back by itself is named with its number and amount.
    struct Case
    {
        const char *Name;
        TenantFault::Kind AppealFault;
        const char *Reason;
    };
    const Case cases[] = {
        {"closed", TenantFault::Kind::DropBeforeReply, "支付结果查询异常网络请求繁忙，请稍后再试！"},
        {"502", TenantFault::Kind::Http502, "支付结果查询异常，支付服务无应答，支付结果未知"},
        {"500", TenantFault::Kind::Http500, "支付结果查询异常，支付服务无应答，支付结果未知"},
        {"cut body", TenantFault::Kind::CutBody, "支付结果查询异常服务器返回的数据不是有效的JSON"},
    };
    reversal.Target = &allpayReversal;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        server.PlanFault("payRpc.payByBarcode", {TenantFault::Kind::DropBeforeReply});
        server.PlanFault("payRpc.appeal", {c.AppealFault});
        prompt.Expect(PromptKind::OrderConfirm).Answer(true);
        prompt.Expect(PromptKind::LongMessage);
        prompt.Expect(PromptKind::Message);
        const std::size_t shownBefore = prompt.Shown().size();
        const checkout::OnlinePayOutcomeOfFlow outcome = Run(Sale());
        EXPECT_EQ(outcome.Result, checkout::kOnlinePayCancelled) << LogText();
        const std::string no = flow.OrigOrderNo();
        const std::string question = prompt.Texts(PromptKind::OrderConfirm).back();
        EXPECT_THAT(question, HasSubstr("无法核实请按【关闭】返回重新结算！"));
        EXPECT_THAT(question, ::testing::Not(HasSubstr("【取消】")));
        ASSERT_EQ(prompt.Shown().size(), shownBefore + 3);
        EXPECT_EQ(prompt.Shown()[shownBefore + 1].text,
                  core::Format("单号：%s 金额12.50元 [调整已收款失败]原因：%s", no, c.Reason));
        EXPECT_THAT(prompt.Shown()[shownBefore + 2].text,
                    HasSubstr(core::Format("单号：%s 金额12.50元 线上支付结果未确认，已撤销该笔线上支付", no)));
        for (std::size_t i = shownBefore; i < prompt.Shown().size(); ++i)
            EXPECT_THAT(prompt.Shown()[i].text, ::testing::Not(HasSubstr("HTTP/")));
        // given back, with nothing left open
        ASSERT_TRUE(Ledger().Find("payment", no));
        EXPECT_EQ(Ledger().Find("payment", no)->State, "reversed");
        EXPECT_FALSE(registry.IsPendingAppeal(no));
        server.ClearFaults();
    }
    EXPECT_THAT(LogText(), HasSubstr("Connection Closed Gracefully"));
    EXPECT_TRUE(prompt.AllAnswered());
}

} // namespace
} // namespace checkouttest
