// The online refund of a paid order from the refund screen: each channel step journaled "sent"
// before its call under the till's refund number, read back under that number by the login's one
// resolve (the refunds road), named with its amount while open, and stored once when the cashier
// opens the original's refund again.
#include "MoneyRoadTable.h"

#include "OkPrompt.h"
#include "RefundFlowFixture.h"
#include "checkout/settle/SettleRecovery.h"
#include "params/payment/OnlineChannel.h"

#include <cmath>

namespace conformance {
namespace {

constexpr const char *kOriginalNo = "S5001";
constexpr const char *kRefundNo = "R5001";
constexpr double kMoney = 18.80;

class OnlineRefundRoad final : public checkouttest::RefundFlowTest, public IMoneyRoad
{
public:
    OnlineRefundRoad()
    {
        SetUp();
        original = Original({{100, kMoney}}, {{"微信支付", kMoney}}, kOriginalNo);
        params::RegisterMoneyRoad(params::moneyroad::kRefunds,
                                  {[this] {
                                       checkout::SettleRecovery recovery(journal, orders, pool.get());
                                       recovery.UseRefundReadBack(
                                           [this](const std::string &payNo, const std::string &refundNo) {
                                               return till.Queries().ReadBackRefund(payNo, refundNo);
                                           });
                                       checkout::RecoveryReport report;
                                       recovery.ResolveRefunds(cashier, report);
                                   },
                                   [this] { return checkout::OpenRefunds(refunds); }});
    }
    ~OnlineRefundRoad() override
    {
        params::UnregisterMoneyRoad(params::moneyroad::kRefunds);
        TearDown();
    }
    void TestBody() override {}

    fakecenter::TenantServer &Centre() override { return server; }
    std::string MoneyMethod() const override { return "payRpc.refund"; }
    std::string ReadBackMethod() const override { return "payRpc.refundAppeal"; }
    bool Meets(const TFaultCase &c) const override
    {
        // the refund journal has no step between the money and the refund order's save
        return c.Kind != ECaseKind::Stopped || c.Stage != params::TMoneyStage::Central;
    }

    void Run() override
    {
        auto refund = RefundOrder();
        checkout::RefundFlow(Parts(&cashier), *original, *refund, nullptr, false, true).Confirm();
    }
    void LeaveStopped(const TFaultCase &c) override
    {
        checkout::RefundJournalEntry entry;
        entry.OriginalOrderNo = kOriginalNo;
        entry.RefundOrderNo = kRefundNo;
        if (c.Stage != params::TMoneyStage::Numbered) {
            const std::string number = till.till.refunds.IssueRefundNo(kOriginalNo);
            entry.Channels.push_back({"微信支付", "微信支付", kOriginalNo, number, -kMoney,
                                      c.Stage == params::TMoneyStage::Done ? "done" : "sent"});
            if (c.Booked) {
                auto sent = RefundOrder();
                sent->OrderNo = kOriginalNo;
                params::OnlinePayQueries queries = till.Queries();
                ASSERT_TRUE(params::RefundOrderByOnlineChannel(queries, *sent, "微信支付", number).IsDone());
            }
        }
        refunds.Write(entry);
    }
    void Login() override
    {
        params::TMoneyJournal money(dir.Path());
        params::ResolveAllMoneyRoads(money, &cashier);
        // the cashier opens the original's refund again while its journal holds a refund given
        // back or one to be sent again under its number
        const std::optional<checkout::RefundJournalEntry> kept = refunds.Read(kOriginalNo);
        if (!kept || kept->Channels.empty())
            return;
        bool again = false;
        for (const checkout::RefundChannelStep &step : kept->Channels)
            again = again || step.State == "done";
        if (!again)
            return;
        auto refund = RefundOrder();
        checkout::RefundFlow(Parts(&cashier), *original, *refund, nullptr, false, true).Confirm();
    }

    TRoadFacts Facts() override
    {
        TRoadFacts facts;
        for (const fakecenter::PeerLedgerEntry &entry : Ledger().EntriesOf("refund")) {
            ++facts.CentreBookings;
            facts.CentreFen += entry.Fen;
        }
        facts.TillRecords = static_cast<int>(Scalar(std::string("SELECT COUNT(*) FROM pos_order WHERE order_no = '")
                                                    + kRefundNo + "'"));
        facts.TillFen =
            Scalar(std::string("SELECT CAST(COALESCE(SUM(ABS(payment_money)), 0) * 100 AS BIGINT) FROM payment WHERE "
                               "order_no = '")
                   + kRefundNo + "'");
        facts.Open = static_cast<int>(checkout::OpenRefunds(refunds).size());
        return facts;
    }
    std::vector<std::string> Told() override { return cashier.Shown(); }
    std::string AmountText() const override { return "18.80"; }

private:
    std::unique_ptr<model::TPosOrder> RefundOrder()
    {
        auto refund = Refund(*original, {0}, {{"微信支付", -kMoney}});
        refund->OrderNo = kRefundNo;
        return refund;
    }

    checkouttest::OkPrompt cashier;
    std::unique_ptr<model::TPosOrder> original;
};

const int kOnlineRefundRow = AddRow({"onlineRefund",
                                     {params::moneyroad::kRefunds},
                                     [] { return std::make_unique<OnlineRefundRoad>(); }});

} // namespace
} // namespace conformance
