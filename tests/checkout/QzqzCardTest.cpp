// The partner chain's stored card against the tenant server's ledger "qzqz", and the gift-card
// reads of both card generations: a payment whose answer is lost is found in the chain's pay log
// and never taken twice; the tenders the chain must not see are skipped; the gift-card server's
// read is signed and its sign checked; no card number or code reaches the log whole.
#include "CheckoutFixture.h"
#include "OkPrompt.h"
#include "OnlinePayFixture.h"
#include "ScriptedDialogs.h"
#include "calc/OrderTotals.h"
#include "model/runtime/CloneOf.h"
#include "checkout/session/CheckoutSession.h"
#include "fakecenter/tenant/TenantServer.h"
#include "params/money/MoneyClosing.h"
#include "params/money/MoneyJournal.h"
#include "params/payment/QzqzCardConsumes.h"
#include "services/retail/BizJsonRpcService.h"
#include "services/rpc/CardSystemRpc.h"
#include "services/rpc/GiftRpcService.h"
#include "services/rpc/MemberRpcService.h"
#include "shell/wiring/QzqzCardWiring.h"
#include "support/DeviceFakes.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace checkouttest {
namespace {

using params::testing::OnlinePayTill;
using services::rpc::IGiftRpcService;
using namespace std::chrono_literals;

constexpr const char *kChainCard = "6222000011112222";

class QzqzCardTest : public TenderTest
{
protected:
    QzqzCardTest()
        : server(center)
    {
        server.Tenant("4021");
        services::testing::StartServing(center);
        till.PointAt(center.Port());
        till.callers.Callers[services::TJsonCallerKind::Channel] = &till.centre;
        till.callers.Callers[services::TJsonCallerKind::Crm] = &till.centre;
    }
    ~QzqzCardTest() override { params::UnregisterMoneyResolver(params::kQzqzCardPayJournalKind); }

    void SetUp() override
    {
        TenderTest::SetUp();
        auto user = std::make_shared<model::TAppUser>();
        user->AppUserName = "张三";
        user->AppUserCode = "c1";
        state.User = user;
        Tenant().SetDataSet("qzqzCards", {{{"id", kChainCard}, {"balance", 100}}});
    }

    fakecenter::TenantState &Tenant() { return server.Tenant("4021"); }
    fakecenter::PeerLedger &Ledger() { return Tenant().Ledger("qzqz"); }
    std::unique_ptr<IGiftRpcService> Gift() { return services::rpc::CoGiftRpcService::Create(till.callers); }
    std::size_t Calls(const std::string &method) { return server.JournalOf(method).size(); }

    void UpdateRemote(model::TPayment &payment)
    {
        services::CoBizJsonRpcService::Create(till.callers)->UpdatePaymentV2(payment, "4021");
    }

    //! The waits run on the manual scheduler; `waited` adds up how long they took.
    void RunUntil(const std::function<bool()> &due)
    {
        while (!due()) {
            scheduler.Advance(500ms);
            waited += 500ms;
        }
    }

    //! The slot's parts over the tenant server, the manual scheduler and the test's folder.
    shell::QzqzCardWiringParts WiringParts()
    {
        shell::QzqzCardWiringParts parts;
        parts.Gift = [this] { return Gift(); };
        parts.Scheduler = &scheduler;
        parts.RunUntil = [this](const std::function<bool()> &due) { RunUntil(due); };
        parts.Clock = clock.get();
        parts.MachineId = [] { return std::string("MAC-9"); };
        parts.UpdateRemotePayment = [this](model::TPayment &p) { UpdateRemote(p); };
        parts.ProgramDir = dir.Path();
        return parts;
    }

    //! The stored chain-card tender of the order.
    std::unique_ptr<model::TPayment> StoredTender(const std::string &orderNo)
    {
        auto stored = orders.Read(orderNo);
        for (int i = 0; stored && i < stored->PeekPaymentArray()->Count(); ++i)
            if ((*stored->PeekPaymentArray())[i]->PaymentCustNum == -2)
                return model::CloneOf(*(*stored->PeekPaymentArray())[i]);
        return nullptr;
    }

    params::QzqzCardPorts Ports(IGiftRpcService &gift, bool askFirst = false)
    {
        return params::QzqzCardPorts{gift,
                                     orders,
                                     scheduler,
                                     [this](const std::function<bool()> &due) { RunUntil(due); },
                                     *clock,
                                     "MAC-1",
                                     [this](model::TPayment &p) { UpdateRemote(p); },
                                     askFirst};
    }

    model::TPayment &ChainTender(model::TPosOrder &order, double money)
    {
        model::TPayment &tender = Pay(order, "Zinnow储值卡", money);
        tender.PaymentCustNum = -2;
        tender.PaymentBillNo = kChainCard;
        tender.PaymentBalance = money;
        tender.PaymentCardBalance = CardBalance(); // as the card window read it
        return tender;
    }

    //! A sale of 30.00 paid by the chain card settled with the chain's payment meeting `fault` and
    //! its pay log failing the next `payLogFaults` reads: the sale stands and the cashier is told
    //! (the payment left unknown). The sale's number.
    std::string SettleWithThePayLogDown(const fakecenter::TenantFault &fault, int payLogFaults)
    {
        server.ClearFaults();
        server.PlanFault("commonPay", fault);
        for (int i = 0; i < payLogFaults; ++i)
            server.PlanFault("readPayLog", {fakecenter::TenantFault::Kind::Http502});
        auto order = MakeOrder({{100, 30}});
        ChainTender(*order, 30);
        calc::RecalcPosOrder(*order, true, 0);
        checkout::CheckoutSession session(std::move(order));
        prompt.Expect(testsupport::PromptKind::Message);
        EXPECT_EQ(Settle(session), checkout::SettleOutcome::SettledWithWarning);
        return session.Order().OrderNo;
    }

    double CardBalance()
    {
        return Tenant().DataSet("qzqzCards").at(0).at("balance").get<double>();
    }

    fakecenter::FakeCenter center;
    fakecenter::TenantServer server;
    OnlinePayTill till;
    testsupport::ManualScheduler scheduler;
    std::chrono::milliseconds waited{0};
};

TEST_F(QzqzCardTest, APaymentWhoseAnswerIsLostIsFoundInThePayLogAndTakenOnce)
{
    shell::QzqzCardWiringParts parts = WiringParts();
    auto order = MakeOrder({{100, 30}});
    ChainTender(*order, 30);
    calc::RecalcPosOrder(*order, true, 0);
    EXPECT_EQ(services.MissingServiceFor(*order), "合作储值卡扣款");
    shell::RegisterQzqzCardServices(services, parts);
    EXPECT_EQ(services.MissingServiceFor(*order), "");
    EXPECT_TRUE(services.Find(checkout::service::SaveQzqzCardConsumes)->Repeatable);

    // the chain books the payment, the answer never reaches the till
    fakecenter::TenantFault lost;
    lost.What = fakecenter::TenantFault::Kind::DropBeforeReply;
    server.PlanFault("commonPay", lost);
    checkout::CheckoutSession session(std::move(order));
    ASSERT_EQ(Settle(session), checkout::SettleOutcome::Settled);
    const std::string orderNo = session.Order().OrderNo;

    EXPECT_EQ(Calls("commonPay"), 1u) << "found at attempt 2, not sent again";
    EXPECT_EQ(Calls("readPayLog"), 1u);
    EXPECT_EQ(waited, 3000ms);
    ASSERT_EQ(Ledger().Count("payment"), 1u);
    EXPECT_EQ(Ledger().Find("payment", orderNo)->Fen, 3000);
    EXPECT_DOUBLE_EQ(CardBalance(), 70);
    const nlohmann::json sent = Ledger().Find("payment", orderNo)->Request.at("sent");
    EXPECT_EQ(sent.at("id"), kChainCard);
    EXPECT_EQ(sent.at("sale_man"), "张三");
    EXPECT_EQ(sent.at("shift_biz_day"), "20240301");
    EXPECT_EQ(sent.at("branch_num"), params::Session().BranchNum());
    EXPECT_DOUBLE_EQ(sent.at("use_money").get<double>(), 30);
    EXPECT_EQ(server.JournalOf("commonPay").at(0).Path, services::rpc::kQzqzCardPath);
    EXPECT_EQ(server.JournalOf("readPayLog").at(0).ParamsText,
              "[{\"order_no\":\"" + orderNo + "\",\"system_book_code\":\"1001\",\"refund\":false}]");

    // the stored tender carries the chain's answer, here and at the business server
    auto stored = orders.Read(orderNo);
    ASSERT_TRUE(stored);
    const model::TPayment *tender = nullptr;
    for (int i = 0; i < stored->PeekPaymentArray()->Count(); ++i)
        if ((*stored->PeekPaymentArray())[i]->PaymentCustNum == -2)
            tender = (*stored->PeekPaymentArray())[i];
    ASSERT_NE(tender, nullptr);
    EXPECT_DOUBLE_EQ(tender->PaymentPaid, 30);
    EXPECT_EQ(tender->PaymentTransactionNo, "QZ1");
    EXPECT_DOUBLE_EQ(tender->PaymentCardBalance, 70);
    EXPECT_DOUBLE_EQ(receipts.CardBalances.back(), 70) << "the receipt shows the card's balance after the payment";
    EXPECT_NEAR(tender->PaymentBalance, 0, 1e-9);
    EXPECT_EQ(tender->PaymentMachine, "MAC-9");
    EXPECT_EQ(Tenant().StoredCount("payments"), 1u);

    const std::string logText = LogText();
    EXPECT_NE(logText.find("Zinnow卡远程保存失败"), std::string::npos);
    EXPECT_NE(logText.find("发起Zinnow卡支付："), std::string::npos);
    EXPECT_NE(logText.find("************2222"), std::string::npos);
    EXPECT_EQ(logText.find(kChainCard), std::string::npos) << "the card number never whole in the log";

    // the recovery repeats the slot for a sale whose tender was not stored back: the chain is
    // asked first and charges nothing more
    auto again = orders.Read(orderNo);
    ASSERT_TRUE(again);
    for (int i = 0; i < again->GetPaymentArray()->Count(); ++i)
        again->GetPaymentArray()->GetItems(i)->PaymentTransactionNo.clear();
    checkout::AfterCommitCall recovery{*again, nullptr, prompt};
    recovery.Recovery = true;
    EXPECT_EQ(services.Find(checkout::service::SaveQzqzCardConsumes)->Run(recovery).Outcome,
              checkout::SlotOutcome::Done);
    EXPECT_EQ(Calls("commonPay"), 1u);
    EXPECT_EQ(Calls("readPayLog"), 2u);
    EXPECT_DOUBLE_EQ(CardBalance(), 70);

    // a chain that keeps refusing: the sale stands, the cashier is told, the tender stays unpaid
    fakecenter::TenantFault refused;
    refused.Message = "系统繁忙";
    for (int i = 0; i < 3; ++i)
        server.PlanFault("commonPay", refused);
    prompt.ExpectMessage("消费卡扣款错误：消费卡扣款失败：Zinnow卡 支付结果未知");
    auto second = MakeOrder({{100, 30}});
    ChainTender(*second, 30);
    calc::RecalcPosOrder(*second, true, 0);
    checkout::CheckoutSession unpaid(std::move(second));
    EXPECT_EQ(Settle(unpaid), checkout::SettleOutcome::SettledWithWarning);
    EXPECT_TRUE(prompt.AllAnswered());
    EXPECT_DOUBLE_EQ(receipts.CardBalances.back(), 70) << "nothing taken: the balance the card window read";
    EXPECT_EQ(Orders(), 2);
    EXPECT_EQ(Ledger().Count("payment"), 1u);
    EXPECT_DOUBLE_EQ(CardBalance(), 70);
}

TEST_F(QzqzCardTest, TheTendersArePaidRefundedOrSkippedAsTheirMoneySays)
{
    auto gift = Gift();
    auto order = MakeOrder({{100, 30}});
    order->OrderNo = "S-1";
    model::TPayment &paid = ChainTender(*order, 20);
    paid.OrderNo = "S-1";
    ChainTender(*order, 0).OrderNo = "S-1";
    ChainTender(*order, -5).OrderNo = "S-1"; // a refund without the chain's log: not the chain's
    Pay(*order, "现金", 10).OrderNo = "S-1";
    model::TPaymentArray &tenders = *order->GetPaymentArray();

    EXPECT_TRUE(params::SaveQzqzCardConsumes(tenders, false, Ports(*gift)));
    EXPECT_EQ(Calls("commonPay"), 1u);
    EXPECT_EQ(Calls("commonRefund"), 0u);
    EXPECT_EQ(paid.PaymentTransactionNo, "QZ1");
    EXPECT_DOUBLE_EQ(paid.PaymentCardBalance, 80);
    EXPECT_DOUBLE_EQ(CardBalance(), 80);

    // a repeat after a restart asks the chain first and books nothing new
    paid.PaymentTransactionNo.clear();
    EXPECT_TRUE(params::SaveQzqzCardConsumes(tenders, false, Ports(*gift, true)));
    EXPECT_EQ(Calls("commonPay"), 1u);
    EXPECT_EQ(paid.PaymentTransactionNo, "QZ1");

    // the reversal of the saved order gives back what the chain booked, at the tender's time
    EXPECT_TRUE(params::SaveQzqzCardConsumes(tenders, true, Ports(*gift)));
    EXPECT_EQ(Calls("commonRefund"), 1u);
    const auto refund = Ledger().Find("refund", "QZ1");
    ASSERT_TRUE(refund);
    EXPECT_EQ(refund->Request.at("sent").at("pay_time"), core::FormatDateTime("yyyy-mm-dd hh:nn:ss", paid.PaymentTime));
    EXPECT_DOUBLE_EQ(CardBalance(), 100);

    // nothing for the chain: no call at all
    const std::size_t before = server.Journal().size();
    auto none = MakeOrder({{100, 30}});
    ChainTender(*none, 0);
    ChainTender(*none, -3);
    EXPECT_FALSE(params::SaveQzqzCardConsumes(*none->GetPaymentArray(), false, Ports(*gift)));
    EXPECT_FALSE(params::SaveQzqzCardConsumes(*none->GetPaymentArray(), true, Ports(*gift)));
    EXPECT_EQ(server.Journal().size(), before);
}

TEST_F(QzqzCardTest, ARefusingChainGetsThreeAttemptsThreeSecondsApartAndTheTenderStays)
{
    auto gift = Gift();
    auto order = MakeOrder({{100, 30}});
    model::TPayment &tender = ChainTender(*order, 30);
    tender.OrderNo = "S-2";
    fakecenter::TenantFault refused;
    refused.What = fakecenter::TenantFault::Kind::ErrorWithCode;
    refused.Message = "系统繁忙";
    for (int i = 0; i < 3; ++i)
        server.PlanFault("commonPay", refused);

    EXPECT_FALSE(params::SaveQzqzCardConsumes(*order->GetPaymentArray(), false, Ports(*gift)));
    EXPECT_EQ(Calls("commonPay"), 3u);
    // asked before each resend, and once more before the last refusal is believed
    EXPECT_EQ(Calls("readPayLog"), 3u);
    EXPECT_EQ(waited, 6000ms);
    EXPECT_TRUE(tender.PaymentTransactionNo.empty());
    EXPECT_EQ(Ledger().Count("payment"), 0u);
    const std::string logText = LogText();
    for (const char *line : {"Zinnow卡远程保存失败", "开始第[2]次卡消费远程保存", "开始第[3]次卡消费远程保存",
                             "第[3]次卡消费远程保存失败："})
        EXPECT_NE(logText.find(line), std::string::npos) << line;

    // a refund met in the sale has its own retry lines and is sent with the time now
    server.ClearFaults();
    auto sale = MakeOrder({{100, 30}});
    model::TPayment &back = ChainTender(*sale, 30);
    back.OrderNo = "S-3";
    ASSERT_TRUE(params::SaveQzqzCardConsumes(*sale->GetPaymentArray(), false, Ports(*gift)));
    model::TPayment &returned = ChainTender(*sale, -30);
    returned.OrderNo = "S-3";
    returned.PaymentTransactionNo = back.PaymentTransactionNo;
    back.PaymentCustNum = 0;
    server.PlanFault("commonRefund", refused);
    EXPECT_TRUE(params::SaveQzqzCardConsumes(*sale->GetPaymentArray(), false, Ports(*gift)));
    EXPECT_NE(LogText().find("开始第[2]次卡消费退款远程保存"), std::string::npos);
    EXPECT_EQ(Ledger().Find("refund", back.PaymentTransactionNo)->Request.at("sent").at("pay_time"),
              core::FormatDateTime("yyyy-mm-dd hh:nn:ss", clock->Now()));
}

//! A payment whose outcome the chain's pay log cannot tell (the chain booked it and answered an
//! error object, or its reply was lost, or it never arrived; each time the pay log down) is kept
//! unknown under the sale's number: the cashier is told that number and the amount, a second run
//! of the slot sends nothing unread, the login names it, and the login once the chain answers
//! stores the tender paid where the chain took it, or leaves it unpaid where it took nothing. The
//! payment is never sent a second time by itself.
TEST_F(QzqzCardTest, APaymentThePayLogCannotTellStaysOpenUnderTheSalesNumberUntilTheLoginReadsItBack)
{
    using K = fakecenter::TenantFault::Kind;
    struct Case
    {
        const char *Name;
        fakecenter::TenantFault Fault;
        bool Booked;
    };
    fakecenter::TenantFault behindRefusal{K::ErrorWithCode};
    behindRefusal.Code = 500;
    behindRefusal.Message = "Read Timeout";
    behindRefusal.AfterEffect = true;
    fakecenter::TenantFault lost{K::DropBeforeReply};
    lost.AfterEffect = true;
    const Case cases[] = {
        {"booked behind an error object", behindRefusal, true},
        {"booked, the reply lost", lost, true},
        {"never arrived", {K::Http502}, false},
    };
    shell::RegisterQzqzCardServices(services, WiringParts());
    const params::TMoneyJournal journal(dir.Path());
    double balance = 100;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        const std::size_t sent = Calls("commonPay");
        const std::string orderNo = SettleWithThePayLogDown(c.Fault, 3);
        ASSERT_FALSE(receipts.Printed.empty());
        EXPECT_EQ(receipts.Printed.back(), orderNo);
        EXPECT_DOUBLE_EQ(receipts.CardBalances.back(), balance - 30)
            << "the receipt shows the card's balance once the payment the sale holds is taken";
        const std::string told = "Zinnow卡支付单号[" + orderNo + "]金额[30.00]扣款结果未知";
        const auto &shown = prompt.Shown();
        EXPECT_TRUE(std::any_of(shown.begin(), shown.end(), [&](const testsupport::PromptRecord &m) {
            return m.text.find(told) != std::string::npos;
        })) << "the cashier is told the payment's number and amount";
        ASSERT_EQ(journal.FilesOf(params::kQzqzCardPayJournalKind).size(), 1u);

        // the unpaid card lines run the slot again while the pay log is still down: nothing goes out
        auto again = orders.Read(orderNo);
        checkout::AfterCommitCall repeat{*again, nullptr, prompt};
        EXPECT_EQ(services.Find(checkout::service::SaveQzqzCardConsumes)->Run(repeat).Outcome,
                  checkout::SlotOutcome::Failed);
        EXPECT_EQ(Calls("commonPay"), sent + 1);

        // the login while the pay log is down names it; the next one, once it answers, settles it
        OkPrompt cashier;
        params::ResolveAllMoneyRoads(journal, &cashier);
        ASSERT_FALSE(cashier.Shown().empty());
        EXPECT_NE(cashier.Shown().back().find("[Zinnow卡支付]单号[" + orderNo + "]金额[30.00]"), std::string::npos)
            << cashier.Shown().back();
        {
            // named once in all the login showed, not by the sale's store as well
            std::size_t named = 0;
            for (const std::string &text : cashier.Shown())
                for (std::size_t at = text.find(orderNo); at != std::string::npos; at = text.find(orderNo, at + 1))
                    ++named;
            EXPECT_EQ(named, 1u) << ::testing::PrintToString(cashier.Shown());
        }
        server.ClearFaults();
        params::ResolveAllMoneyRoads(journal, &cashier);
        EXPECT_TRUE(journal.FilesOf(params::kQzqzCardPayJournalKind).empty());
        EXPECT_EQ(Calls("commonPay"), sent + 1) << "never sent again by itself";
        if (c.Booked)
            balance -= 30;
        EXPECT_DOUBLE_EQ(CardBalance(), balance);
        const auto tender = StoredTender(orderNo);
        ASSERT_TRUE(tender);
        EXPECT_NEAR(tender->PaymentBalance, c.Booked ? 0 : 30, 1e-9) << "stored as the chain holds it";
        EXPECT_EQ(tender->PaymentTransactionNo.empty(), !c.Booked);
    }
}

//! A payment left open with every pay-log read failing, closed by a manager with what he found at
//! the chain, rightly or wrongly: found taken, the finding keeps the payment as the chain's (never
//! paid again, never unpaid), and the tender is stored paid with the chain's own record (its log
//! id, the card's balance after it) once the pay log answers; found not taken, the chain, which
//! gives a payment back only by the log id its pay log gives, is asked by that pay log before the
//! cashier collects anything again: the payment stays open with his finding until the pay log
//! answers, and then the tender is stored as the chain holds it (unpaid, and the cashier told to
//! take it again or collect it, or paid, when the card was charged after all). The card is
//! charged once at most and the customer never pays twice.
TEST_F(QzqzCardTest, APaymentAManagerClosesByHandIsStoredAsTheChainHoldsIt)
{
    using K = fakecenter::TenantFault::Kind;
    struct Case
    {
        const char *Name;
        fakecenter::TenantFault Fault;
        params::EHandFinding Finding;
    };
    fakecenter::TenantFault lost{K::DropBeforeReply};
    lost.AfterEffect = true;
    const Case cases[] = {
        {"taken, its reply lost", lost, params::EHandFinding::Moved},
        {"lost on its way out", {K::Http502}, params::EHandFinding::NotMoved},
        {"taken, its reply lost, found not taken", lost, params::EHandFinding::NotMoved},
    };
    shell::RegisterQzqzCardServices(services, WiringParts());
    const params::TMoneyJournal journal(dir.Path());
    double balance = 100;
    std::size_t payments = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        const bool taken = c.Fault.AfterEffect;
        const std::size_t sent = Calls("commonPay");
        const std::string orderNo = SettleWithThePayLogDown(c.Fault, 20);
        OkPrompt cashier;
        params::ResolveAllMoneyRoads(journal, &cashier);

        const std::vector<params::TOpenMoneyOp> ops = params::HandClosableMoneyOps(journal);
        ASSERT_EQ(ops.size(), 1u);
        std::string told;
        EXPECT_EQ(params::CloseMoneyOpByHand(journal, ops[0].JournalFile, c.Finding, "店长王", &told),
                  params::EHandClosed::FindingKept);
        // the chain's pay log is still down: the payment waits for it, neither paid nor unpaid
        ASSERT_EQ(journal.FilesOf(params::kQzqzCardPayJournalKind).size(), 1u);
        const params::TMoneyEntry kept = params::TMoneyJournal::Read(journal.FilesOf(params::kQzqzCardPayJournalKind)[0]);
        if (c.Finding == params::EHandFinding::Moved)
            EXPECT_EQ(kept.Stage, params::TMoneyStage::Done);
        EXPECT_TRUE(StoredTender(orderNo)->PaymentTransactionNo.empty());
        EXPECT_TRUE(told.find("另行收取") == std::string::npos) << "nothing collected on his word alone: " << told;
        EXPECT_TRUE(params::HandClosableMoneyOps(journal).empty()) << "the manager is not asked twice";

        server.ClearFaults();
        const std::size_t shown = cashier.Shown().size();
        params::ResolveAllMoneyRoads(journal, &cashier);
        EXPECT_TRUE(journal.FilesOf(params::kQzqzCardPayJournalKind).empty());
        EXPECT_EQ(Calls("commonPay"), sent + 1) << "never sent again by itself";
        if (taken) {
            balance -= 30;
            ++payments;
        }
        EXPECT_DOUBLE_EQ(CardBalance(), balance);
        EXPECT_EQ(Ledger().Count("payment"), payments);
        const auto tender = StoredTender(orderNo);
        ASSERT_TRUE(tender);
        EXPECT_NEAR(tender->PaymentBalance, taken ? 0 : 30, 1e-9) << "stored as the chain holds it";
        EXPECT_EQ(tender->PaymentTransactionNo.empty(), !taken);
        if (taken)
            EXPECT_DOUBLE_EQ(tender->PaymentCardBalance, balance) << "the card's balance after the payment";
        // the cashier collects it again only where the chain holds no payment
        const std::string collect = "销售单[" + orderNo + "]的Zinnow卡支付[30.00]未扣款，请在补扣中重新扣款或向顾客另行收取30.00元";
        const std::vector<std::string> all = cashier.Shown();
        const std::vector<std::string> atLogin(all.begin() + static_cast<std::ptrdiff_t>(shown), all.end());
        EXPECT_EQ(std::any_of(atLogin.begin(), atLogin.end(),
                              [&](const std::string &text) { return text.find(collect) != std::string::npos; }),
                  !taken)
            << ::testing::PrintToString(atLogin);
    }
}

//! A finding that stands in for the chain's pay log while the slot runs again (the recovery asks the
//! pay log before it sends anything) holds no record of the chain: the payment is kept as the
//! chain's under the sale's number for the login, nothing is sent, and the tender stays as it was.
TEST_F(QzqzCardTest, AFindingStandingInForTheFirstAskKeepsThePaymentForItsRecord)
{
    shell::RegisterQzqzCardServices(services, WiringParts());
    const params::TMoneyJournal journal(dir.Path());
    auto order = MakeOrder({{100, 30}});
    order->OrderNo = "S-7";
    ChainTender(*order, 30).OrderNo = "S-7";
    for (int i = 0; i < 5; ++i)
        server.PlanFault("readPayLog", {fakecenter::TenantFault::Kind::Http502});
    checkout::AfterCommitCall recovery{*order, nullptr, prompt};
    recovery.Recovery = true;
    checkout::SlotResult result;
    {
        const services::TStandInAnswer found(services::EHeld::Held);
        result = services.Find(checkout::service::SaveQzqzCardConsumes)->Run(recovery);
    }
    EXPECT_EQ(result.Outcome, checkout::SlotOutcome::Failed);
    EXPECT_NE(result.Message.find("Zinnow卡支付单号[S-7]金额[30.00]扣款结果未知"), std::string::npos) << result.Message;
    EXPECT_EQ(Calls("commonPay"), 0u);
    EXPECT_TRUE((*order->GetPaymentArray())[0]->PaymentTransactionNo.empty());
    ASSERT_EQ(journal.FilesOf(params::kQzqzCardPayJournalKind).size(), 1u);
    EXPECT_EQ(params::TMoneyJournal::Read(journal.FilesOf(params::kQzqzCardPayJournalKind)[0]).Stage,
              params::TMoneyStage::Done);
}

TEST_F(QzqzCardTest, GiftCardsOfBothGenerationsAreReadAndTheServerChecksTheSign)
{
    Tenant().SetDataSet("giftCardSignKey", "0123456789abcdef0123456789abcdef01234567");
    Tenant().SetDataSet("giftServerCards", {{{"code", "GC1234567890"},
                                             {"id", "77"},
                                             {"number", "880011223344"},
                                             {"balance", "25.00"},
                                             {"title", "百货礼品卡"}}});
    Tenant().SetDataSet("giftCards", {{{"code", "331234567890123"},
                                       {"cardId", 501},
                                       {"customerId", "C-9"},
                                       {"cardTypeId", "T1"},
                                       {"cardTypeName", "会员礼品卡"},
                                       {"cardPrintedNum", "990012345678"},
                                       {"verifyCode", "4321"},
                                       {"stateCode", 1},
                                       {"balance", 40.5},
                                       {"discountNoPoint", true},
                                       {"cardLocked", false}}});
    auto cards = services::rpc::CoCardSystems::Create(till.callers, "0123456789abcdef0123456789abcdef01234567", *clock);
    auto members = services::rpc::CoMemberRpcService::Create(till.callers);

    // version 1: the signed read of the gift-card server
    auto card = cards->GetCardInfo("4021", 12, "GC1234567890");
    ASSERT_TRUE(card);
    EXPECT_EQ(card->Number, "880011223344");
    EXPECT_EQ(card->Id, "77");
    EXPECT_DOUBLE_EQ(card->Balance, 25);
    EXPECT_EQ(card->Title, "百货礼品卡");
    const auto sent = server.JournalOf("getCardInfo").at(0);
    EXPECT_EQ(sent.Path, services::rpc::kGiftCardPath);
    EXPECT_EQ(sent.Params.size(), 5u);
    EXPECT_EQ(sent.Params.at(3), core::FormatDateTime("yyyymmddhhnnss", clock->Now()));
    EXPECT_EQ(cards->GetCardInfo("4021", 12, "GC-UNKNOWN"), nullptr);
    auto forged = services::rpc::CoCardSystems::Create(till.callers, "another key", *clock);
    try {
        forged->GetCardInfo("4021", 12, "GC1234567890");
        ADD_FAILURE() << "a wrong sign is refused";
    } catch (const std::exception &e) {
        EXPECT_EQ(std::string(e.what()), "礼品卡付款码读取失败signError: 签名校验失败");
    }

    // version 2: by payment code, or by the three parts of a scanned code
    auto own = members->ReadGiftCard("4021", "331234567890123");
    ASSERT_TRUE(own);
    EXPECT_EQ(own->CardId, 501);
    EXPECT_EQ(own->CardPrintedNum, "990012345678");
    EXPECT_EQ(own->StateCode, 1);
    EXPECT_DOUBLE_EQ(own->Balance, 40.5);
    EXPECT_TRUE(own->DiscountNoPoint);
    EXPECT_EQ(members->ReadGiftCard("4021", "330000000000000"), nullptr);
    auto scanned = members->ReadGiftCardByPrintedNum("4021", "GiftCard,990012345678,4321");
    ASSERT_TRUE(scanned);
    EXPECT_EQ(scanned->CustomerId, "C-9");
    EXPECT_EQ(server.JournalOf("CustomerRPC.readGiftCardByPrintedNum").at(0).ParamsText,
              R"(["990012345678","4321"])");
    EXPECT_EQ(members->ReadGiftCardByPrintedNum("4021", "GiftCard,990012345678"), nullptr);
    EXPECT_EQ(server.JournalOf("CustomerRPC.readGiftCardByPrintedNum").size(), 1u) << "two parts: no call";

    const std::string logText = LogText();
    for (const char *secret : {"GC1234567890", "880011223344", "0123456789abcdef0123456789abcdef01234567",
                               "331234567890123"})
        EXPECT_EQ(logText.find(secret), std::string::npos) << secret;
}

TEST(ScannedItemsTest, AScannedCodeSplitsAsADelimitedList)
{
    struct Case
    {
        const char *text;
        std::vector<std::string> items;
    };
    const std::vector<Case> cases = {
        {"A,123,456", {"A", "123", "456"}},
        {"123,456", {"123", "456"}},
        {"A,,456", {"A", "", "456"}},
        {"A 123,456", {"A", "123", "456"}},
        {R"("A 1",2,3)", {"A 1", "2", "3"}},
        {"A,1,", {"A", "1", ""}},
        {"", {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(services::rpc::SplitScannedItems(c.text), c.items) << c.text;
}

} // namespace
} // namespace checkouttest
