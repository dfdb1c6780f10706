// The reverse settlement of an order paid online, on the sale screen over the real database, its
// refund sent to the fake centre's payment service: the refund a step of the order's reversal
// entry in the money journal, in flight before its call under the till's refund number, read
// back under that number by the login's one resolve, named with its amount while open, and the
// reversal finished (stored once, its record written) when the cashier reverses the order again.
#include "MoneyRoadTable.h"

#include "KillAfterWrite.h"
#include "core/Format.h"
#include "localdb/AutoCommit.h"
#include "OkPrompt.h"
#include "OnlinePayFixture.h"
#include "SettledOrderFixture.h"
#include "../services/jsonrpc/LoopbackHelpers.h"
#include "params/money/HandFindingEffects.h"
#include "params/money/MoneyClosing.h"
#include "params/money/ReversalJournal.h"
#include "params/payment/OnlinePayQueries.h"
#include "services/rpc/RemoteRpcService.h"
#include "shell/wiring/ReverseWiring.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace conformance {
namespace {

constexpr const char *kReversalPayNo = "PAYREV5201";
constexpr double kReversalMoney = 50;

//! The channels of the reversal as the till wires its online refunds, over the fixture's payment
//! service; the other channels are not paid in this sale.
class PaymentServiceChannels final : public sale::IReverseChannels
{
public:
    explicit PaymentServiceChannels(params::testing::OnlinePayTill &till)
        : m_till(till)
    {}

    services::TPeerOutcome ReverseBankCard(model::TPosOrder &, const std::string &) override
    {
        return services::TPeerOutcome::Refused("无银行卡");
    }
    bool BankCardReversed(const model::TPosOrder &) override { return false; }
    std::string NewRefundNo(const std::string &payNo) override { return m_till.till.refunds.IssueRefundNo(payNo); }
    services::TPeerOutcome RefundOnline(model::TPosOrder &order, const sale::TReverseOnlineRefund &refund) override
    {
        params::OnlinePayQueries queries = m_till.Queries();
        return shell::ReverseOnlineRefund(queries, order, refund);
    }
    services::TPeerOutcome ReadBackOnlineRefund(const sale::TReverseOnlineRefund &refund) override
    {
        return m_till.Queries().ReadBackRefund(refund.PayNo, refund.RefundNo);
    }
    bool SendingAgainSettlesOnlineRefund() override { return m_till.Queries().RefundsByCancelOnce(); }
    bool IsOnlinePaymentRefunded(const model::TPosOrder &order, const std::string &payNo) override
    {
        double refunded = 0;
        return m_till.Queries().QueryOnlineRefundDone(order, refunded, payNo);
    }
    services::TPeerOutcome RefundPartner(model::TPosOrder &, model::TPayment &, sale::EReversePartner) override
    {
        return services::TPeerOutcome::Refused("无第三方支付");
    }
    services::TPeerOutcome RefundExchangeCard(model::TPosOrder &, bool) override
    {
        return services::TPeerOutcome::Refused("无次卡兑换");
    }
    services::TPeerOutcome ReverseCardDebits(model::TPosOrder &) override
    {
        return services::TPeerOutcome::Refused("无储值卡");
    }
    bool RunRefund(const model::TPosOrder &, model::TPosOrder &, int &) override { return false; }

private:
    params::testing::OnlinePayTill &m_till;
};

//! The online tenders of the sale, in the order the reversal gives them back, under its one pay
//! number.
using TReversalTenders = std::vector<std::pair<std::string, double>>;

//! `legacy`: the sale paid through the older payment service, whose cancel takes the payment of
//! the pay number back whole and is read back by its payment check.
class ReversalRoad final : public sale::testing::SettledOrderTest, public IMoneyRoad
{
public:
    explicit ReversalRoad(bool legacy = false, TReversalTenders tenders = {{"微信支付", kReversalMoney}})
        : server(center)
        , online(till)
        , legacy(legacy)
        , tenders(std::move(tenders))
    {
        server.Tenant("4021").SetDataSet("allpayParam", {{"AppID", params::testing::kAppId},
                                                         {"Secret", params::testing::kSecret},
                                                         {"levelSign", false}});
        services::testing::StartServing(center);
        till.PointAt(center.Port());
        // the customer paid the sale at the payment service
        auto paid = services::allpay::testing::PayOrder(kReversalMoney);
        paid->OrderNo = kReversalPayNo;
        const auto answer = till.Services().Allpay()->PayByBarcode(params::testing::kAppId, params::testing::kSecret,
                                                                   *paid, params::testing::kPayCode, "", "");
        EXPECT_TRUE(answer && answer->TradeState);
        if (legacy) {
            till.WithoutAllpay();
            till.legacy = params::LegacyOnlinePayOver(
                [this] { return services::rpc::CoRemoteRpcService::Create(till.callers, till.till.lists); });
        }
        env.Prompt = &cashier;
        env.Reverse = &online;
        model.reset(); // the screen over the cashier and channels of the row
        number = Settled(this->tenders, [](model::TPosOrder &o) { o.OrderPayNo = kReversalPayNo; });
        params::RegisterMoneyResolver(params::moneykind::kReversal,
                                      params::ReversalResolver(
                                          [this](const std::string &payNo, const std::string &refundNo) {
                                              return till.Queries().ReadBackRefund(payNo, refundNo);
                                          },
                                          [this](const std::string &orderNo) {
                                              return params::OrderStoredReversed(*Service(), orderNo);
                                          },
                                          pool.get()));
        params::RegisterMoneyRoad(params::moneyroad::kReversals, params::ReversalsRoad(folder, pool.get()));
    }
    ~ReversalRoad() override
    {
        params::UnregisterMoneyRoad(params::moneyroad::kReversals);
        params::UnregisterMoneyResolver(params::moneykind::kReversal);
    }
    void TestBody() override {}

    fakecenter::TenantServer &Centre() override { return server; }
    std::string MoneyMethod() const override { return legacy ? "BizJsonRPC.cancelPay" : "payRpc.refund"; }
    std::string ReadBackMethod() const override
    {
        return legacy ? "BizJsonRPC.checkOnlinePay" : "payRpc.refundAppeal";
    }
    bool Meets(const TFaultCase &c) const override
    {
        // the reversal has no step between the money and the anti-settlement
        return c.Kind != ECaseKind::Stopped || c.Stage != params::TMoneyStage::Central;
    }

    void Run() override
    {
        Model().ReplaceCurrentOrder(Service()->Read(number));
        Model().ActUnPayment();
    }
    void LeaveStopped(const TFaultCase &c) override
    {
        // the order's entry opened with no step yet, or its refund's step at the case's stage
        const params::TMoneyStage stage = c.Stage;
        const std::string first = tenders.front().first;
        const auto at = [stage, first](const params::TMoneyEntry &entry) {
            if (entry.Kind != params::moneykind::kReversal)
                return false;
            const std::vector<params::TReversalStep> steps = params::TReversalJournal::StepsOf(entry);
            if (stage == params::TMoneyStage::Numbered)
                return steps.empty();
            const params::TReversalStep *step = params::FindReversalStep(steps, first);
            return step && step->Stage == stage;
        };
        EXPECT_TRUE(RunKilledAfterItWrote(
            at, c, Reversals().Journal().Folder().parent_path() / "killed", [this] { Run(); },
            [this](bool booked) {
                // the refund goes out, its reply lost (or it fails on its way), and the till
                // learns nothing more of it before the kill
                PlanTheKilledCall(server, MoneyMethod(), booked, ReadBackMethod());
            }))
            << "the road never wrote " << c.Name;
        server.ClearFaults();
    }
    //! The payment service's address as the till knows it: nothing accepting there, or the centre.
    bool CutsOffItsPeer(bool off) override
    {
        till.PointAt(off ? services::testing::ClosedLoopbackPort() : center.Port());
        return true;
    }
    //! The reversal of two online tenders as an older till left it in its table: it sent both
    //! channels' refunds under numbers of their own (the payment service booking each, or none
    //! reaching it) and stopped before any answer, each channel's row "sent". (This till stops at
    //! the first channel whose outcome it did not learn, so only such rows hold two open.)
    bool LeavesTwoStepsOpen(bool booked) override
    {
        if (tenders.size() < 2 || legacy)
            return false;
        const std::unique_ptr<model::TPosOrder> order = Service()->Read(number);
        soci::session &session = pool->GetConnection();
        const auto row = [&session](const std::string &values) {
            session << "INSERT INTO pos_reverse_journal (order_no, reverse_channel, tender_name, pay_no, refund_ref, "
                       "reverse_amount, reverse_state, opened_time) VALUES "
                           + values;
        };
        row(core::Format("('%s', '单据', '', '', '', 0, 'open', '2026-03-02 10:00:00')", number));
        for (std::size_t i = 0; i < 2; ++i) {
            const sale::TReverseOnlineRefund refund{tenders[i].first, tenders[i].second, kReversalPayNo,
                                                    till.till.refunds.IssueRefundNo(kReversalPayNo)};
            row(core::Format("('%s', '%s', '%s', '%s', '%s', %f, 'sent', '2026-03-02 10:00:00')", number,
                             refund.Tender, refund.Tender, refund.PayNo, refund.RefundNo, refund.Amount));
            if (booked) {
                params::OnlinePayQueries queries = till.Queries();
                EXPECT_TRUE(shell::ReverseOnlineRefund(queries, *order, refund).IsDone());
            }
        }
        localdb::FinishAutoStatement(session, true);
        return true;
    }
    //! The online tenders the reversal's journal holds no step of yet, where the cashier's next
    //! reversal of the order (see Login) sends them: the reversal stopped at an earlier channel
    //! whose outcome it did not learn, settled since.
    int StepsNotSentYet() override
    {
        if (!Reversals().IsOpen(number))
            return 0;
        const std::vector<params::TReversalStep> steps = Reversals().Find(number);
        // (a step still open stops the reversal there: nothing after it is sent)
        if (std::any_of(steps.begin(), steps.end(),
                        [](const params::TReversalStep &step) { return step.Stage != params::TMoneyStage::Done; }))
            return 0;
        return static_cast<int>(std::count_if(tenders.begin(), tenders.end(), [&steps](const auto &tender) {
            return params::FindReversalStep(steps, tender.first) == nullptr;
        }));
    }
    void Login() override
    {
        params::ResolveAllMoneyRoads(Reversals().Journal(), &cashier);
        // the cashier reverses the order again while its reversal is open
        if (Reversals().IsOpen(number))
            Run();
    }

    //! Of a sale of several online tenders, each channel's bookings are counted apart (a channel
    //! by its money at the service, by its name at the till) and the most of any one is the
    //! count, so that a channel given back twice reads as booked twice; the money is the sum.
    TRoadFacts Facts() override
    {
        TRoadFacts facts;
        // the customer's money the service gave back: its refunds, or the older service's cancel
        std::map<long long, int> byChannel;
        for (const fakecenter::PeerLedgerEntry &entry :
             server.Tenant("4021").Ledger("allpay").EntriesOf(legacy ? "reversal" : "refund")) {
            if (legacy && entry.State != "reversed")
                continue;
            facts.CentreBookings = std::max(facts.CentreBookings, ++byChannel[entry.Fen]);
            facts.CentreFen += entry.Fen;
        }
        // the till's record of what the stored reversal gave back
        std::map<std::string, int> recorded;
        for (const localdb::TReverseJournalRow &row : localdb::TReverseJournal(pool.get()).Find(number))
            if (std::any_of(tenders.begin(), tenders.end(), [&row](const auto &t) { return t.first == row.Channel; })) {
                facts.TillRecords = std::max(facts.TillRecords, ++recorded[row.Channel]);
                facts.TillFen += std::llround(std::fabs(row.Amount) * 100);
            }
        facts.Open = Reversals().IsOpen(number) ? 1 : 0;
        if (facts.TillRecords > 0)
            EXPECT_TRUE(params::OrderStoredReversed(*Service(), number)) << "a recorded reversal is stored";
        return facts;
    }
    std::vector<std::string> Told() override { return cashier.Shown(); }
    //! The money journal of the row's till.
    params::TMoneyJournal Journal() const { return Reversals().Journal(); }
    //! What the login names of it: the steps given so far, the first channel's (the tenders are
    //! listed in the order the reversal gives them back).
    std::string AmountText() const override { return core::Format("%.2f", tenders.front().second); }
    std::string NumberText() const override { return "402005260610000001"; }
    bool ProvesAFindingBySendingUnderItsNumber() const override { return true; }

private:
    fakecenter::FakeCenter center;
    fakecenter::TenantServer server;
    params::testing::OnlinePayTill till;
    PaymentServiceChannels online;
    checkouttest::OkPrompt cashier;
    std::string number;
    bool legacy;
    TReversalTenders tenders;
};

const int kReversalRow = AddRow({"reversal",
                                 {params::moneyroad::kReversals, params::moneykind::kReversal},
                                 [] { return std::make_unique<ReversalRoad>(); }});
const int kLegacyReversalRow = AddRow({"legacyReversal",
                                       {params::moneyroad::kReversals, params::moneykind::kReversal},
                                       [] { return std::make_unique<ReversalRoad>(true); }});
// a sale split between two online tenders under its one pay number: each given back as a step of
// its own (支付宝 first, in the reversal's order of its online channels)
const int kTwoChannelReversalRow =
    AddRow({"reversalOfTwoChannels",
            {params::moneyroad::kReversals, params::moneykind::kReversal},
            [] { return std::make_unique<ReversalRoad>(false, TReversalTenders{{"支付宝", 20}, {"微信支付", 30}}); }});

//! The payment service's refunds and their read-backs answer 502, and from `queries` on its
//! payment queries too: the service cannot answer.
void ServiceCannotAnswer(fakecenter::TenantServer &server, bool queries)
{
    std::vector<std::string> methods{"payRpc.refund", "payRpc.refundAppeal"};
    if (queries)
        methods.push_back("payRpc.queryOrder");
    for (const std::string &method : methods)
        for (int i = 0; i < 40; ++i)
            server.PlanFault(method, {fakecenter::TenantFault::Kind::Http502});
}

//! A refund step a manager found given back ("资金已发生") while the payment service could not
//! answer, a refund the service never made: while the service still cannot answer, neither the
//! login nor the cashier's next reversal tells it given back or shows the transport's words; the
//! step is named as not proven, with its tender and amount.
TEST(ReversalRow, AStepFoundGivenBackIsNotToldGivenBackWhileTheServiceCannotAnswer)
{
    ReversalRoad road;
    ServiceCannotAnswer(road.Centre(), false);
    road.Run();
    road.Login();
    const params::TMoneyJournal journal = road.Journal();
    const std::vector<params::TOpenMoneyOp> offered = params::HandClosableMoneyOps(journal);
    ASSERT_FALSE(offered.empty()) << "nothing offered for a finding" << ::testing::PrintToString(road.Told());
    for (const params::TOpenMoneyOp &op : offered) {
        // the chooser tells what each finding makes the till do with the step
        const std::string note = params::HandFindingEffectsNote(op.JournalFile, op.ReadBackByItself);
        for (const params::EHandFinding finding : {params::EHandFinding::Moved, params::EHandFinding::NotMoved})
            EXPECT_NE(note.find(params::HandFindingText(finding) + std::string("：")), std::string::npos) << note;
        (void)params::CloseMoneyOpByHand(journal, op, params::EHandFinding::Moved, "店长王");
    }
    EXPECT_TRUE(road.Centre().Tenant("4021").Ledger("allpay").EntriesOf("refund").empty()) << "nothing refunded";

    ServiceCannotAnswer(road.Centre(), true);
    const std::size_t before = road.Told().size();
    road.Login();
    const std::vector<std::string> told = ShownSince(road.Told(), before);
    ASSERT_FALSE(told.empty());
    bool named = false;
    for (const std::string &text : told) {
        EXPECT_EQ(text.find("已退回：微信支付"), std::string::npos) << text;
        EXPECT_EQ(text.find("RPC ERROR"), std::string::npos) << text;
        EXPECT_EQ(text.find("HTTP/1.1"), std::string::npos) << text;
        named = named || (text.find(params::kGivenBackOnAPersonsWordText + std::string("微信支付 50.00"))
                          != std::string::npos);
    }
    EXPECT_TRUE(named) << ::testing::PrintToString(told);
    EXPECT_TRUE(road.Centre().Tenant("4021").Ledger("allpay").EntriesOf("refund").empty()) << "nothing refunded";
}

//! A reversal's refund the service made behind a lost reply, every read-back failing, found wrongly
//! not given back ("资金未发生", waiting for the service): the login where the service answers tells
//! the difference with what finishes the reversal (the reversal done again), not the wait his
//! finding began nor that the till goes on checking; the reversal done then gives back once.
TEST(ReversalRow, AWaitingFindingTheServiceAnswersOtherwiseIsToldWithTheReversalToFinish)
{
    ReversalRoad road;
    LoseTheReplyAndTheReadBacks(road);
    road.Run();
    const params::TMoneyJournal journal = road.Journal();
    params::ResolveAllMoneyRoads(journal, nullptr);
    const std::vector<params::TOpenMoneyOp> offered = params::HandClosableMoneyOps(journal);
    ASSERT_EQ(offered.size(), 1u);
    ASSERT_EQ(params::CloseMoneyOpByHand(journal, offered.front(), params::EHandFinding::NotMoved, "店长王"),
              params::EHandClosed::FindingKept);

    road.Centre().ClearFaults();
    const std::size_t before = road.Told().size();
    road.Login();
    const std::vector<std::string> told = ShownSince(road.Told(), before);
    const auto difference = std::find_if(told.begin(), told.end(), [](const std::string &text) {
        return text.find("对方核实为资金已发生") != std::string::npos;
    });
    ASSERT_NE(difference, told.end()) << ::testing::PrintToString(told);
    EXPECT_NE(difference->find("[店长王]核实为资金未发生，对方核实为资金已发生；请在【交易查询】中打开原单再次【反结账】完成"),
              std::string::npos)
        << *difference;
    EXPECT_EQ(difference->find(params::kNotMovedWaitsForItsReadBackText), std::string::npos) << *difference;
    EXPECT_EQ(difference->find("系统将继续核实"), std::string::npos) << *difference;
    const TRoadFacts last = road.Facts();
    EXPECT_EQ(last.Open, 0) << last;
    EXPECT_EQ(last.CentreBookings, 1) << last;
    EXPECT_EQ(last.TillRecords, 1) << last;
}

//! The payment service cannot answer the reversal's first question (whether the payment was
//! given back already): nothing moves, and the cashier is told so in the till's words, never the
//! transport's.
TEST(ReversalRow, AServiceThatCannotAnswerIsToldInTheTillsWords)
{
    ReversalRoad road;
    ServiceCannotAnswer(road.Centre(), true);
    road.Run();
    const std::vector<std::string> told = road.Told();
    ASSERT_FALSE(told.empty());
    for (const std::string &text : told) {
        EXPECT_EQ(text.find("RPC ERROR"), std::string::npos) << text;
        EXPECT_EQ(text.find("HTTP/1.1"), std::string::npos) << text;
    }
    EXPECT_NE(told.back().find("反结账未完成"), std::string::npos) << told.back();
    EXPECT_TRUE(road.Centre().Tenant("4021").Ledger("allpay").EntriesOf("refund").empty()) << "nothing refunded";
}

} // namespace
} // namespace conformance
