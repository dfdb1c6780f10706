// The member detail screen's refunds through the online channel: a card deposit paid online and
// the undo of a point exchange whose goods were paid online. The money goes back through the
// payment service under a refund number the till draws and journals in flight before the call,
// and only once the service holds that refund is the rest booked (the deposit's reversal on the
// card at the member centre and at the till; the undo's reversing income and the points given
// back). A refund whose result was not learnt stays open under its number, read back by the
// login's one resolve and never sent again by itself.
#include "MoneyRoadTable.h"

#include "ChannelRefundPayments.h"
#include "DepositRefundFixture.h"
#include "KillAfterWrite.h"
#include "OkPrompt.h"
#include "OnlinePayFixture.h"
#include "PaidMembershipFixture.h"
#include "PrizeExchangeFixture.h"
#include "UnConsumePointFixture.h"
#include "params/members/CardOpResolvers.h"
#include "params/money/FindingChecks.h"
#include "../services/jsonrpc/LoopbackHelpers.h"
#include "shell/wiring/CardDetailWiring.h"

#include <cmath>

namespace conformance {
namespace {

//! The till stops where it is: nothing after the point of the kill runs.
struct TKilled
{
};

using cardstest::TChannelRefund;

//! The channel a kill inside the call leaves: the refund booked by the service or not, the till's
//! process ending inside the call.
TChannelRefund KilledInTheCall(const TFaultCase &c, TChannelRefund channel)
{
    return [&c, channel = std::move(channel)](model::TPosOrder &order, const std::string &type,
                                               const std::string &refundNo) -> params::TTerminalAnswer {
        if (c.Booked)
            (void)channel(order, type, refundNo);
        throw TKilled{};
    };
}

//! A row over a card screen's own fixture whose money goes back through the payment service:
//! the service and the till's callers of it, the cashier, and the run a kill stops.
template <typename Fixture>
class ChannelRefundRow : public Fixture, public IMoneyRoad
{
public:
    void TestBody() override {}
    fakecenter::TenantServer &Centre() override { return this->server; }
    std::string MoneyMethod() const override { return "payRpc.refund"; }
    std::string ReadBackMethod() const override { return "payRpc.refundAppeal"; }
    bool Meets(const TFaultCase &) const override { return true; }
    //! Nothing listening where the till sends its refunds: the refund never leaves the till. (A
    //! reply cut while it is sent is this row's NotBookedClosedMidReply: the refund is its money
    //! call.)
    bool FaultsItsPayment(const TFaultCase &c) override
    {
        if (c.Kind != ECaseKind::PaymentNotSent)
            return false;
        payments.till.PointAt(services::testing::ClosedLoopbackPort());
        return true;
    }
    //! The payment service's address as the till knows it: nothing accepting there, or the centre.
    bool CutsOffItsPeer(bool off) override
    {
        payments.till.PointAt(off ? services::testing::ClosedLoopbackPort() : this->center.Port());
        return true;
    }
    //! The one resolve. A card screen's refund goes out once, under the number drawn for it: a
    //! refund sent before is read back under that number and never sent again, by the login or
    //! by the screen (a new refund of the same money waits for the entry to close), so an
    //! earlier send is never followed by a resend that could leave it forgotten.
    //! (The check of a person's finding that the refund went back, which the service then proves
    //! it never gave, sends it again once, under its own number.)
    void Login() override
    {
        const std::size_t sentBefore = this->server.JournalOf(MoneyMethod()).size();
        const std::size_t checks = params::FindingChecksKept(this->journal);
        params::ResolveAllMoneyRoads(this->journal, &cashier);
        EXPECT_LE(this->server.JournalOf(MoneyMethod()).size(), sentBefore + checks)
            << "the login sent the refund again";
    }
    std::vector<std::string> Told() override
    {
        const std::vector<std::string> shown = cashier.Shown();
        return {shown.begin() + static_cast<std::ptrdiff_t>(std::min(toldFrom, shown.size())), shown.end()};
    }

protected:
    //! The cashier's run as a kill stops it: inside the channel's call (in flight, the channel
    //! given raising the kill), else right after the road wrote its entry of `kind` at the case's
    //! stage; what it showed is not what the login tells.
    void RunStopped(const std::string &kind, const TFaultCase &c, const std::function<void()> &run)
    {
        if (c.Stage == params::TMoneyStage::InFlight) {
            try {
                run();
            } catch (const TKilled &) {
            }
        } else {
            const TKillAfterWrite kill(kind, c.Stage, this->journal.Folder().parent_path() / "killed", {}, true);
            try {
                run();
            } catch (const TTillKilled &) {
            }
            EXPECT_TRUE(kill.LeaveTheFiles()) << "the road never wrote " << c.Name;
        }
        this->server.ClearFaults();
        toldFrom = cashier.Shown().size();
    }

    cardstest::ChannelRefundPayments payments;
    checkouttest::OkPrompt cashier;
    std::size_t toldFrom = 0;
};

constexpr double kRefundMoney = 50;

class DepositRefundOnlineRoad final : public ChannelRefundRow<cardstest::DepositRefundRunTest>
{
public:
    //! The refund through the channel, then the card's reversal.
    std::vector<std::string> MoneyCalls() const override
    {
        return {"payRpc.refund", "CardRPC.deposit"};
    }
    DepositRefundOnlineRoad()
    {
        SetUp();
        deposit = Deposit("支付宝");
        payments.Serve(Tenant(), center.Port());
        // the customer paid the deposit online under its own number
        payments.CustomerPaid(deposit->DepositFid, kRefundMoney);
        params::TCardOpServices resolving = Resolving();
        resolving.ReadBackRefund = payments.ReadBack();
        resolving.RefundAgain = payments.Again("卡存款");
        params::RegisterCardOpResolvers(resolving);
    }
    ~DepositRefundOnlineRoad() override
    {
        for (const char *kind : {params::cardop::kDeposit, params::cardop::kReverseDeposit, params::cardop::kConsume,
                                 params::cardop::kRenewal, params::cardop::kReplace})
            params::UnregisterMoneyResolver(kind);
        TearDown();
    }

    void Run() override { (void)Refund(*deposit, RoadParts()); }

    void LeaveStopped(const TFaultCase &c) override
    {
        // numbered before the number of its refund is drawn, in flight under it; done once the
        // money went back, before the reversal's post; the centre's step before the till's copy
        cards::DepositRefundParts parts = RoadParts();
        if (c.Stage == params::TMoneyStage::InFlight)
            parts.RefundOnline = KilledInTheCall(c, parts.RefundOnline);
        RunStopped(params::cardop::kDeposit, c, [&] { (void)Refund(*deposit, parts); });
    }

    TRoadFacts Facts() override
    {
        TRoadFacts facts;
        std::tie(facts.CentreBookings, facts.CentreFen) = cardstest::ChannelRefundPayments::Refunded(Tenant());
        // the reversal on the card: held by the member centre and by the till alike, else a
        // disagreement
        int onCard = 0;
        for (const fakecenter::PeerLedgerEntry &entry : Ledger().EntriesOf("deposit"))
            onCard += entry.Fen < 0 ? 1 : 0;
        const int atTill = static_cast<int>(LocalReversals());
        facts.TillRecords = onCard == atTill ? atTill : -1;
        facts.TillFen =
            Scalar("SELECT CAST(COALESCE(-SUM(deposit_money), 0) * 100 AS BIGINT) FROM card_deposit WHERE "
                   "deposit_money < 0");
        facts.Open = static_cast<int>(journal.Files().size());
        return facts;
    }
    std::string AmountText() const override { return "50.00"; }
    std::string NumberText() const override { return "A100107240610020001"; }

private:
    //! The fixture's parts with the cashier's prompt, the till's stores and the real channel:
    //! the deposit's pseudo order refunded through the payment service under the refund number
    //! drawn from the till's refund numbers.
    cards::DepositRefundParts RoadParts()
    {
        cards::DepositRefundParts parts = Parts();
        parts.Prompt = &cashier;
        parts.Coupons.Prompt = &cashier;
        payments.Route(parts);
        parts.SaveTmpDeposit = [this](const model::TCardDeposit &d) {
            auto stored = model::CloneOf(d);
            (void)localdb::TLocalCardDepositService(pool.get()).SaveTmpDeposit(stored.get());
        };
        return parts;
    }

    std::unique_ptr<model::TCardDeposit> deposit;
};

constexpr double kGoodsMoney = 15;

//! The undo of a goods exchange of 200 points paid 15.00 online: the 15.00 goes back through the
//! payment service, then the reversing income is booked at the business server and kept at the
//! till, and the points are given back.
class PointUndoOnlineRoad final : public ChannelRefundRow<cardstest::UnConsumePointRunTest>
{
public:
    //! The refund through the channel, the undo's income document and the points given back.
    std::vector<std::string> MoneyCalls() const override
    {
        return {
            "payRpc.refund", "BizJsonRPC.saveAndAuditOtherInout", "CustomerRPC.saveConsumePoints"};
    }
    PointUndoOnlineRoad()
    {
        SetUp();
        exchange = Exchange(cards::kPointForGoods);
        incomeNo = Income(*exchange, kGoodsMoney, "支付宝", shiftNum);
        payments.Serve(Tenant(), center.Port());
        // the customer paid the exchange's goods online under the pseudo order's number
        payments.CustomerPaid(incomeNo + "H", kGoodsMoney);
        cards::UnConsumePointCentre centre = UnConsumePointRunTest::Centre();
        centre.ReadBackRefund = payments.ReadBack();
        centre.RefundAgain = payments.Again("POS其他收支");
        params::RegisterMoneyResolver(cards::kUnConsumePointJournalKind,
                                      [centre](params::TMoneyEntry &entry, const params::TMoneyJournal &j) {
                                          return cards::ResolveUnConsumePointEntry(entry, j, centre);
                                      });
    }
    ~PointUndoOnlineRoad() override
    {
        params::UnregisterMoneyResolver(cards::kUnConsumePointJournalKind);
        TearDown();
    }

    void Run() override { (void)Undo(*exchange, RoadParts()); }

    void LeaveStopped(const TFaultCase &c) override
    {
        // numbered with its number drawn, in flight inside the channel; done once the money went
        // back, before the reversing income's save; the centre's step before the points' save
        cards::UnConsumePointParts parts = RoadParts();
        if (c.Stage == params::TMoneyStage::InFlight)
            parts.RefundOnline = KilledInTheCall(c, parts.RefundOnline);
        RunStopped(cards::kUnConsumePointJournalKind, c, [&] { (void)Undo(*exchange, parts); });
    }

    TRoadFacts Facts() override
    {
        TRoadFacts facts;
        std::tie(facts.CentreBookings, facts.CentreFen) = cardstest::ChannelRefundPayments::Refunded(Tenant());
        // the reversing income: held by the business server and by the till alike, else a
        // disagreement
        int atServer = 0;
        for (const fakecenter::PeerLedgerEntry &doc : Documents())
            atServer += doc.Request.value("otherInoutMoney", 0.0) < 0 ? 1 : 0;
        const int atTill = static_cast<int>(Scalar("SELECT COUNT(*) FROM other_inout WHERE other_inout_money < 0"));
        facts.TillRecords = atServer == atTill ? atTill : -1;
        facts.TillFen = Scalar("SELECT CAST(COALESCE(-SUM(other_inout_money), 0) * 100 AS BIGINT) FROM other_inout "
                               "WHERE other_inout_money < 0");
        facts.Open = static_cast<int>(journal.Files().size());
        return facts;
    }
    std::string AmountText() const override { return "15.00"; }
    std::string NumberText() const override { return "100107240610020001"; }

private:
    cards::UnConsumePointParts RoadParts()
    {
        cards::UnConsumePointParts parts = Parts();
        parts.Prompt = &cashier;
        payments.Route(parts);
        return parts;
    }

    std::unique_ptr<model::TConsumePoint> exchange;
    std::string incomeNo;
};

constexpr double kPrizeMoney = 5;

//! The refund of a prize exchange whose 5.00 was paid online: the 5.00 goes back through the
//! payment service, then the refund record goes to the retail POS server and the negative income
//! to the business server.
class PrizeRefundOnlineRoad final : public ChannelRefundRow<cards::prizetest::PrizeExchangeTest>
{
public:
    //! The refund through the channel, then its income document.
    std::vector<std::string> MoneyCalls() const override
    {
        return {"payRpc.refund", "BizJsonRPC.saveAndAuditOtherInout"};
    }
    PrizeRefundOnlineRoad()
    {
        payments.Serve(Tenant(), center.Port());
        const auto sale = PrizeSale(kPrizeMoney, "支付宝", "PZ0306");
        sale->TillRecordNo = "B0";
        retail->UploadExchangeRecord("4020", *sale);
        // the customer paid the exchange's 5.00 online under the pseudo order's number
        payments.CustomerPaid(sale->PaymentTransactionNo, kPrizeMoney);
        ports.Prompt = &cashier;
        payments.Route(ports);
        params::RegisterMoneyResolver(cards::kPrizeRefundJournalKind,
                                      [this](params::TMoneyEntry &entry, const params::TMoneyJournal &j) {
                                          return cards::ResolvePrizeEntry(entry, j, ports);
                                      });
    }
    ~PrizeRefundOnlineRoad() override { params::UnregisterMoneyResolver(cards::kPrizeRefundJournalKind); }

    bool Meets(const TFaultCase &c) const override
    {
        // the refund's entry is first written in flight, its number drawn with it: no kill can
        // leave it only numbered
        return c.Kind != ECaseKind::Stopped || c.Stage != params::TMoneyStage::Numbered;
    }
    void Run() override { Refund(ports); }

    void LeaveStopped(const TFaultCase &c) override
    {
        // in flight inside the channel; done once the money went back, before the refund record's
        // upload; the centre's step with the record kept, before the income's save
        cards::PrizeExchangePorts stopped = ports;
        if (c.Stage == params::TMoneyStage::InFlight)
            stopped.RefundOnline = KilledInTheCall(c, ports.RefundOnline);
        RunStopped(cards::kPrizeRefundJournalKind, c, [&] { Refund(stopped); });
    }

    TRoadFacts Facts() override
    {
        TRoadFacts facts;
        std::tie(facts.CentreBookings, facts.CentreFen) = cardstest::ChannelRefundPayments::Refunded(Tenant());
        // the refund record at the retail POS server and the negative income at the business
        // server alike, else a disagreement
        int records = 0;
        for (const nlohmann::json &r : Kept())
            records += r.value("refundRecordFid", std::string()).empty() ? 0 : 1;
        int incomes = 0;
        for (const fakecenter::PeerLedgerEntry &doc : Tenant().Ledger("documents").EntriesOf("otherInout")) {
            const nlohmann::json &money = doc.Request.value("otherInoutMoney", nlohmann::json(0.0));
            const double value = money.is_string() ? std::stod(money.get<std::string>()) : money.get<double>();
            if (value < 0) {
                ++incomes;
                facts.TillFen += std::llround(-value * 100);
            }
        }
        facts.TillRecords = records == incomes ? incomes : -1;
        // the income documents pending are among the journal's files
        facts.Open = static_cast<int>(journal.Files().size());
        return facts;
    }
    std::string AmountText() const override { return "5.00"; }
    std::string NumberText() const override { return "B1"; }

private:
    void Refund(const cards::PrizeExchangePorts &with)
    {
        cards::PrizeExchangeScreenModel screen(with);
        screen.ShowRecords();
        (void)screen.Refund(0);
    }
};

// --- a paid membership bought online, refunded online ------------------------------------------

//! The refund list's fixture with the card journal under the name the channel rows use.
class PaidRefundFixture : public cardstest::PurchaseRefundTest
{
protected:
    params::TMoneyJournal &journal = cardJournal;
};

constexpr double kMembershipMoney = 99;
constexpr const char *kMembershipPayNo = "PM0001";

//! A paid membership of 99.00 the customer paid by "支付宝" under its pay number, refunded: the
//! 99.00 goes back through the payment service under the refund's own number, then the purchase
//! is cancelled at the member centre and the refund's log kept at the till.
class PaidMemberRefundOnlineRoad final : public ChannelRefundRow<PaidRefundFixture>
{
public:
    //! The payout through the channel, and the purchase's cancel at the member centre.
    std::vector<std::string> MoneyCalls() const override { return {"payRpc.refund", "CustomerRPC.refundPurchase"}; }
    PaidMemberRefundOnlineRoad()
    {
        SetUp();
        payments.Serve(Tenant(), center.Port());
        Bought("L1", kMembershipMoney, "支付宝", kMembershipPayNo);
        payments.CustomerPaid(kMembershipPayNo, kMembershipMoney);
        params::RegisterMoneyResolver(cards::kPaidMemberRefundJournalKind,
                                      [this](params::TMoneyEntry &entry, const params::TMoneyJournal &j) {
                                          auto centre = services::rpc::CoMemberRpcService::Create(callers);
                                          const cards::PurchaseRefundParts parts = RoadParts();
                                          return cards::ResolvePaidMemberRefundEntry(
                                              entry, j, *centre, parts.SaveLog, payments.ReadBack(),
                                              cards::PaidMemberRefundAgain(parts.BuildRefundOrder, parts.RefundOnline));
                                      });
    }
    ~PaidMemberRefundOnlineRoad() override
    {
        params::UnregisterMoneyResolver(cards::kPaidMemberRefundJournalKind);
        TearDown();
    }

    void Run() override { Refund(RoadParts()); }
    void LeaveStopped(const TFaultCase &c) override
    {
        // numbered before the payout's number is drawn, in flight under it; done once the money
        // went back, before the purchase's cancel; the centre's step before the till's log
        cards::PurchaseRefundParts parts = RoadParts();
        if (c.Stage == params::TMoneyStage::InFlight)
            parts.RefundOnline = KilledInTheCall(c, parts.RefundOnline);
        RunStopped(cards::kPaidMemberRefundJournalKind, c, [&] { Refund(parts); });
    }

    TRoadFacts Facts() override
    {
        TRoadFacts facts;
        std::tie(facts.CentreBookings, facts.CentreFen) = cardstest::ChannelRefundPayments::Refunded(Tenant());
        // the purchase cancelled at the member centre and the refund's log at the till alike,
        // else a disagreement
        const int cancelled = static_cast<int>(Tenant().Ledger("paidMembers").Count("refund"));
        const int logs = static_cast<int>(Logs("退款"));
        facts.TillRecords = cancelled == logs ? logs : -1;
        facts.TillFen = -Scalar("SELECT CAST(COALESCE(SUM(vip_card_user_money), 0) * 100 AS BIGINT) FROM "
                                "vip_card_user_log WHERE vip_card_user_type = '退款'");
        facts.Open = static_cast<int>(journal.Files().size());
        return facts;
    }
    std::string AmountText() const override { return "99.00"; }

private:
    cards::PurchaseRefundParts RoadParts()
    {
        cards::PurchaseRefundParts parts = RefundParts();
        parts.Prompt = &cashier;
        payments.Route(parts);
        return parts;
    }
    void Refund(const cards::PurchaseRefundParts &parts)
    {
        listParts = parts;
        listMember = Member(501, nullptr);
        cards::PurchaseRefundModel list(listParts, *listMember);
        list.Show();
        (void)list.Refund();
    }
};

const int kDepositRefundOnlineRow = AddRow({"depositRefundOnline",
                                            {params::cardop::kDeposit},
                                            [] { return std::make_unique<DepositRefundOnlineRoad>(); }});
const int kPointUndoOnlineRow = AddRow({"unConsumePointOnline",
                                        {cards::kUnConsumePointJournalKind},
                                        [] { return std::make_unique<PointUndoOnlineRoad>(); }});
const int kPrizeRefundOnlineRow = AddRow({"prizeRefundOnline",
                                          {cards::kPrizeRefundJournalKind},
                                          [] { return std::make_unique<PrizeRefundOnlineRoad>(); }});

const int kPaidMemberRefundOnlineRow = AddRow({"onlinePaidMemberRefund",
                                              {cards::kPaidMemberRefundJournalKind},
                                              [] { return std::make_unique<PaidMemberRefundOnlineRoad>(); }});

} // namespace
} // namespace conformance
