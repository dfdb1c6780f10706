// The refund of a count-card order from the refund screen: the units of its lines go back to the
// card at the member centre under the original's relation number, the same number on every
// attempt; a reply lost keeps the refund's step open and named with its amount, and the refund
// opened again sends the same number, whose answer (the centre's "taken back already" included)
// settles it. The customer's side is the centre's ledger of the card's returns.
#include "MoneyRoadTable.h"

#include "OkPrompt.h"
#include "RefundFlowFixture.h"
#include "checkout/settle/SettleRecovery.h"
#include "services/rpc/MemberRpcService.h"
#include "shell/wiring/ExchangeCardReturn.h"

#include <cmath>

namespace conformance {
namespace {

//! The till stops where it is: nothing after the point of the kill runs.
struct TCountRefundKilled
{
};

constexpr const char *kCountOriginalNo = "S6001";
constexpr const char *kCountRefundNo = "R6001";
constexpr double kCountMoney = 10;
//! The state of a return the centre holds under the original's number before the till sends its own.
constexpr const char *kAnotherReturn = "another";

class TimesCardReturnRoad final : public checkouttest::RefundFlowTest, public IMoneyRoad
{
public:
    TimesCardReturnRoad()
    {
        SetUp();
        till.callers.Callers[services::TJsonCallerKind::Crm] = &till.centre;
        original = Original({{100, kCountMoney}}, {{"次卡兑换", kCountMoney}}, kCountOriginalNo);
        original->OrderSaleType = 10;
        original->GetPaymentArray()->GetItems(0)->PaymentBillNo = "EC-9";
        params::RegisterMoneyResolver(params::moneykind::kRefund,
                                      checkout::RefundResolver([this] { return &cashier; }, {}, {}));
        params::RegisterMoneyRoad(params::moneyroad::kRefunds, checkout::RefundsRoad(dir.Path()));
    }
    ~TimesCardReturnRoad() override
    {
        params::UnregisterMoneyRoad(params::moneyroad::kRefunds);
        params::UnregisterMoneyResolver(params::moneykind::kRefund);
        TearDown();
    }
    void TestBody() override {}

    fakecenter::TenantServer &Centre() override { return server; }
    std::string MoneyMethod() const override { return "ExchangeCardRPC.antiConsume"; }
    //! The centre keeps nothing the login asks: the same number sent again is its read-back.
    std::string ReadBackMethod() const override { return "ExchangeCardRPC.antiConsume"; }
    bool Meets(const TFaultCase &c) const override
    {
        // the refund's step is in flight from its journaling on, and the refund order's save
        // comes right after the card's return: no stop at another stage
        return c.Kind != ECaseKind::Stopped || c.Stage == params::TMoneyStage::InFlight;
    }

    void Run() override { RefundIt(false, false); }
    void LeaveStopped(const TFaultCase &c) override
    {
        try {
            RefundIt(true, c.Booked);
        } catch (const TCountRefundKilled &) {
        }
        toldFrom = cashier.Shown().size();
    }
    void Login() override
    {
        (void)params::ResolveAllMoneyRoads(params::TMoneyJournal(dir.Path()), &cashier);
        // the cashier opens the original's refund again while its journal holds a return that
        // may have gone through, or one given back whose refund order the login names unstored
        const std::optional<checkout::RefundJournalEntry> kept = refunds.Read(kCountOriginalNo);
        if (!kept)
            return;
        bool open = false;
        for (const checkout::RefundChannelStep &step : kept->Channels)
            open = open || checkout::RefundStepMayHaveMoved(step) || step.Stage == params::TMoneyStage::Done;
        if (open)
            RefundIt(false, false);
    }

    TRoadFacts Facts() override
    {
        TRoadFacts facts;
        for (const fakecenter::PeerLedgerEntry &entry :
             server.Tenant("4021").Ledger("exchange").EntriesOf("antiConsume")) {
            if (entry.State == kAnotherReturn)
                continue;
            ++facts.CentreBookings;
            facts.CentreFen += std::llround(kCountMoney * 100);
        }
        facts.TillRecords =
            static_cast<int>(Scalar(std::string("SELECT COUNT(*) FROM pos_order WHERE order_no = '") + kCountRefundNo + "'"));
        facts.TillFen = Scalar(std::string("SELECT CAST(COALESCE(SUM(ABS(payment_money)), 0) * 100 AS BIGINT) FROM "
                                           "payment WHERE order_no = '")
                               + kCountRefundNo + "'");
        std::size_t open = checkout::OpenRefunds(refunds).size();
        for (const checkout::RefundJournalEntry &entry : refunds.Entries())
            open += checkout::OpenRefundOps(entry).size();
        facts.Open = static_cast<int>(open);
        return facts;
    }
    //! Another return holds the original's relation number at the centre (another till's refund
    //! of the same original).
    bool BooksAnotherUnderItsNumber() override
    {
        fakecenter::PeerLedgerEntry other;
        other.Kind = "antiConsume";
        other.Key = std::string(kCountOriginalNo) + "R";
        other.State = kAnotherReturn;
        return server.Tenant("4021").Ledger("exchange").Add(other);
    }
    std::vector<std::string> Told() override
    {
        const std::vector<std::string> shown = cashier.Shown();
        return {shown.begin() + static_cast<std::ptrdiff_t>(std::min(toldFrom, shown.size())), shown.end()};
    }
    std::string AmountText() const override { return "10.00"; }
    std::string NumberText() const override { return "S6001"; }

private:
    //! The cashier's refund of the original; `killed`: the till is killed inside the card's
    //! return, after the centre took it back (`booked`) or before.
    void RefundIt(bool killed, bool booked)
    {
        auto refund = Refund(*original, {0}, {{"次卡兑换", -kCountMoney}});
        refund->OrderNo = kCountRefundNo;
        checkout::RefundFlowParts parts = Parts(&cashier);
        parts.ReturnExchangeCardConsume = [this, killed, booked](const model::TPosOrder &from,
                                                                const model::TPosOrder &returning, double &money,
                                                                bool sentBefore) {
            const auto members = services::rpc::CoMemberRpcService::Create(till.callers);
            const shell::ExchangeReturnPlace place{"4021", 7, "20240301", 3, "MAC-1", "张三"};
            if (killed) {
                if (booked)
                    (void)shell::ReturnExchangeCardConsume(*members, place, from, &returning, money, sentBefore);
                throw TCountRefundKilled{};
            }
            return shell::ReturnExchangeCardConsume(*members, place, from, &returning, money, sentBefore);
        };
        (void)checkout::RefundFlow(parts, *original, *refund, nullptr, false, true).Confirm();
    }

    checkouttest::OkPrompt cashier;
    std::size_t toldFrom = 0;
    std::unique_ptr<model::TPosOrder> original;
};

const int kTimesCardReturnRow =
    AddRow({"timesCardReturn", {}, [] { return std::make_unique<TimesCardReturnRoad>(); }});

} // namespace
} // namespace conformance
