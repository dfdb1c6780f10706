// The refund of a card deposit paid online, from the member detail screen: the money goes back
// through the payment service under a refund number the till draws and journals in flight before
// the call, and only once the service holds that refund is the reversal booked on the card at the
// member centre and kept at the till. A refund whose result was not learnt stays open under its
// number, read back by the login's one resolve and never sent again by itself.
#include "MoneyRoadTable.h"

#include "DepositRefundFixture.h"
#include "OkPrompt.h"
#include "OnlinePayFixture.h"
#include "params/members/CardOpResolvers.h"
#include "services/jsonrpc/HttpPost.h"
#include "shell/wiring/CardDetailWiring.h"

#include <cmath>

namespace conformance {
namespace {

constexpr double kRefundMoney = 50;

class DepositRefundOnlineRoad final : public cardstest::DepositRefundRunTest, public IMoneyRoad
{
public:
    DepositRefundOnlineRoad()
    {
        SetUp();
        deposit = Deposit("支付宝");
        // the payment service answers the till's calls as its tenant's (they carry no book code)
        Tenant().SetDataSet("allpayParam", {{"AppID", params::testing::kAppId},
                                                         {"Secret", params::testing::kSecret},
                                                         {"levelSign", false}});
        payments.PointAt(center.Port());
        // the customer paid the deposit online under its own number
        auto paid = services::allpay::testing::PayOrder(kRefundMoney);
        paid->OrderNo = deposit->DepositFid;
        const auto booked = payments.Services().Allpay()->PayByBarcode(params::testing::kAppId,
                                                                       params::testing::kSecret, *paid,
                                                                       params::testing::kPayCode, "", "");
        EXPECT_TRUE(booked && booked->TradeState) << (booked ? booked->AlipayResult : std::string("no reply"));
        params::TCardOpServices resolving;
        resolving.Members = [this] { return services::rpc::CoMemberRpcService::Create(callers); };
        resolving.Deposits = [this]() -> std::shared_ptr<services::ICardDepositService> {
            return std::make_shared<localdb::TLocalCardDepositService>(pool.get());
        };
        resolving.ReadBackRefund = [this](const std::string &payNo, const std::string &refundNo) {
            return payments.Queries().ReadBackRefund(payNo, refundNo);
        };
        params::RegisterCardOpResolvers(resolving);
    }
    ~DepositRefundOnlineRoad() override
    {
        for (const char *kind : {params::cardop::kDeposit, params::cardop::kReverseDeposit, params::cardop::kConsume,
                                 params::cardop::kRenewal, params::cardop::kReplace})
            params::UnregisterMoneyResolver(kind);
        TearDown();
    }
    void TestBody() override {}

    fakecenter::TenantServer &Centre() override { return server; }
    std::string MoneyMethod() const override { return "payRpc.refund"; }
    std::string ReadBackMethod() const override { return "payRpc.refundAppeal"; }
    bool Meets(const TFaultCase &) const override { return true; }

    void Run() override { (void)Refund(*deposit, RoadParts()); }

    void LeaveStopped(const TFaultCase &c) override
    {
        using K = fakecenter::TenantFault::Kind;
        //! The till stops where it is: nothing after the point of the kill runs.
        struct TKilled
        {
        };
        cards::DepositRefundParts parts = RoadParts();
        switch (c.Stage) {
        case params::TMoneyStage::Numbered:
        case params::TMoneyStage::InFlight:
            // killed inside the channel's call, the refund booked by the service or not
            parts.RefundOnline = [&, online = parts.RefundOnline](model::TPosOrder &order, const std::string &type,
                                                                  const std::string &refundNo) -> params::TTerminalAnswer {
                if (c.Stage == params::TMoneyStage::Numbered) {
                    // before its refund was journaled: the entry as it was numbered
                    params::TMoneyEntry numbered = params::TMoneyJournal::Read(journal.Files().at(0));
                    numbered.Stage = params::TMoneyStage::Numbered;
                    numbered.RefundNo.clear();
                    numbered.RefundPayNo.clear();
                    journal.Write(numbered);
                    throw TKilled{};
                }
                if (c.Booked)
                    (void)online(order, type, refundNo);
                throw TKilled{};
            };
            break;
        case params::TMoneyStage::Done:
            // the money went back, the reversal's post to the member centre cut off
            for (int i = 0; i < 12; ++i) {
                server.PlanFault("CardRPC.deposit", {K::Http502});
                server.PlanFault("CardRPC.readDeposit", {K::Http502});
            }
            break;
        default:
            // booked at the centre, killed before the till kept its copy
            parts.SaveLocal = [](const model::TCardDeposit &) -> std::unique_ptr<model::TCardDeposit> {
                throw TKilled{};
            };
            break;
        }
        try {
            (void)Refund(*deposit, parts);
        } catch (const TKilled &) {
        }
        server.ClearFaults();
        toldFrom = cashier.Shown().size();
    }
    void Login() override { params::ResolveAllMoneyRoads(journal, &cashier); }

    TRoadFacts Facts() override
    {
        TRoadFacts facts;
        for (const fakecenter::PeerLedgerEntry &entry : Tenant().Ledger("allpay").EntriesOf("refund")) {
            ++facts.CentreBookings;
            facts.CentreFen += std::llround(std::fabs(static_cast<double>(entry.Fen)));
        }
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
    std::vector<std::string> Told() override
    {
        const std::vector<std::string> shown = cashier.Shown();
        return {shown.begin() + static_cast<std::ptrdiff_t>(std::min(toldFrom, shown.size())), shown.end()};
    }
    std::string AmountText() const override { return "50.00"; }

private:
    //! The fixture's parts with the cashier's prompt, the till's stores and the real channel:
    //! the deposit's pseudo order refunded through the payment service under the refund number
    //! drawn from the till's refund numbers.
    cards::DepositRefundParts RoadParts()
    {
        cards::DepositRefundParts parts = Parts();
        parts.Prompt = &cashier;
        parts.Coupons.Prompt = &cashier;
        parts.BuildRefundOrder = [](const model::TCardDeposit &refunded) {
            auto order = services::allpay::testing::PayOrder(refunded.DepositCash);
            order->OrderNo = refunded.DepositFid;
            order->OrderSource = "卡存款";
            return order;
        };
        parts.NewRefundNo = [this](const std::string &payNo) { return payments.till.refunds.IssueRefundNo(payNo); };
        parts.RefundOnline = [this](model::TPosOrder &order, const std::string &type, const std::string &refundNo) {
            params::OnlinePayQueries queries = payments.Queries();
            return shell::RefundOnlineUnderNumber(queries, order, type, refundNo);
        };
        parts.ReadBackRefund = [this](const std::string &payNo, const std::string &refundNo) {
            return payments.Queries().ReadBackRefund(payNo, refundNo);
        };
        parts.SaveTmpDeposit = [this](const model::TCardDeposit &d) {
            auto stored = model::CloneOf(d);
            (void)localdb::TLocalCardDepositService(pool.get()).SaveTmpDeposit(stored.get());
        };
        return parts;
    }

    params::testing::OnlinePayTill payments;
    std::unique_ptr<model::TCardDeposit> deposit;
    checkouttest::OkPrompt cashier;
    std::size_t toldFrom = 0;
};

const int kDepositRefundOnlineRow = AddRow({"depositRefundOnline",
                                            {params::cardop::kDeposit},
                                            [] { return std::make_unique<DepositRefundOnlineRoad>(); }});

} // namespace
} // namespace conformance
