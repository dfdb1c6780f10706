// A times card's use at the till ("请选择商品"): two exchanges of card K1 (10 left) for goods of
// 20.00, deducted at the member centre under the sale order's number, journalled in flight before
// the first byte and done once the centre's record (or its answer that it holds that number)
// proves it; a reply lost or a refusal read back by that number; what cannot be told kept open,
// named with its number, exchanges and value, and settled by the login once the centre holds it.
// The customer's side is the card's exchanges at the centre: what left the card is what the
// till's settled exchange holds.
#include "KillAfterWrite.h"
#include "MoneyRoadTable.h"
#include "OkPrompt.h"
#include "TimesCardFixture.h"

#include <cmath>
#include <optional>

namespace conformance {
namespace {

using K = fakecenter::TenantFault::Kind;
namespace xc = fakecenter::exchange_cards;

constexpr int kCardExchanges = 10;
constexpr int kUsed = 2;
//! The state of a use the centre holds under the till's number before the till sends its own.
constexpr const char *kAnotherUse = "another";

class TimesCardConsumeRoad final : public cardstest::TimesCardTest, public IMoneyRoad
{
public:
    TimesCardConsumeRoad()
    {
        SetUp();
        params::RegisterMoneyResolver(cards::kTimesCardConsumeJournalKind,
                                      [this](params::TMoneyEntry &entry, const params::TMoneyJournal &journal) {
                                          return cards::ResolveTimesCardConsume(entry, journal, CashierParts());
                                      });
    }
    ~TimesCardConsumeRoad() override
    {
        params::UnregisterMoneyResolver(cards::kTimesCardConsumeJournalKind);
        TearDown();
    }
    void TestBody() override {}

    fakecenter::TenantServer &Centre() override { return *server; }
    std::string MoneyMethod() const override { return "CustomerRPC.saveExchangeCardConsume"; }
    std::string ReadBackMethod() const override { return "CustomerRPC.findExchangeCardConsumes"; }
    bool Meets(const TFaultCase &c) const override
    {
        // the use is in flight from its journaling on and done once proven; the order is the
        // till's record after it: no stop at another stage
        return c.Kind != ECaseKind::Stopped || c.Stage == params::TMoneyStage::InFlight
               || c.Stage == params::TMoneyStage::Done;
    }

    void Run() override
    {
        UseTheCard();
        NoteNumber();
    }
    void LeaveStopped(const TFaultCase &c) override
    {
        const testsupport::TempDir keep;
        (void)RunKilledAfterItWrote(
            cards::kTimesCardConsumeJournalKind, c, keep / "kept", [this] { UseTheCard(); },
            [this](bool booked) {
                // the till dies inside the call: its reply never comes, and nothing reads it back
                fakecenter::TenantFault lost{K::DropBeforeReply};
                lost.AfterEffect = booked;
                server->PlanFault(MoneyMethod(), lost);
                server->PlanFault(ReadBackMethod(), {K::Http502});
            });
        NoteNumber();
        toldFrom = cashier.Shown().size();
    }
    //! Another use holds the number the till's next order gets (another till's, or one kept from
    //! before the till's numbers started again): another card's, so its record is told apart.
    bool BooksAnotherUnderItsNumber() override
    {
        const std::string next =
            orders.GenerateBizdayKey("PRE_POS_ORDER", "ORDER_NO", "1001", 7, state.Shift->ShiftTableBizday);
        fakecenter::PeerLedgerEntry other;
        other.Kind = "consume";
        other.Key = next;
        other.Fen = 3;
        other.State = kAnotherUse;
        other.Parent = "K9";
        other.Request = {{"consumeFid", "XF-OTHER"}, {"cardId", "K9"}, {"relationOrderNo", next}, {"times", 3},
                         {"sellPriceSplitMoney", 0}};
        return Tenant().Ledger(xc::kExchangeLedger).Add(other);
    }
    void Login() override
    {
        NoteNumber();
        (void)params::ResolveAllMoneyRoads(Journal(), &cashier);
    }

    TRoadFacts Facts() override
    {
        NoteNumber();
        TRoadFacts facts;
        // the card's exchanges at the centre: the uses it booked and what left the card
        for (const fakecenter::PeerLedgerEntry &entry : Tenant().Ledger(xc::kExchangeLedger).EntriesOf("consume"))
            facts.CentreBookings += entry.State == kAnotherUse ? 0 : 1;
        facts.CentreFen = kCardExchanges - xc::Card(Tenant(), "K1")["balanceTime"].get<long long>();
        facts.TillRecords = static_cast<int>(SettledExchangeOrders());
        facts.TillFen = Scalar("SELECT CAST(COALESCE(SUM(p.payment_point), 0) AS BIGINT) FROM payment p JOIN pos_order o "
                               "ON o.order_no = p.order_no WHERE o.order_sale_type = 10 AND p.payment_pay_by = '次卡兑换'");
        facts.Open = static_cast<int>(Journal().FilesOf(cards::kTimesCardConsumeJournalKind).size());
        return facts;
    }
    std::vector<std::string> Told() override { return ShownSince(cashier.Shown(), toldFrom); }
    std::string AmountText() const override { return "20.00"; }
    std::string NumberText() const override { return orderNo; }

private:
    params::TMoneyJournal Journal() const { return params::TMoneyJournal(dir.Path()); }

    cards::TimesCardConsumptionParts CashierParts()
    {
        cards::TimesCardConsumptionParts parts = Parts();
        parts.Prompt = &cashier;
        parts.Journal = &moneyJournal;
        return parts;
    }

    //! The cashier's two exchanges of goods 100 on the card's screen, and OK.
    void UseTheCard()
    {
        xc::AddCard(Tenant(), cardstest::CardJson("K1", kCardExchanges));
        screen.emplace(CashierParts(), cardstest::Dto(cardstest::CardJson("K1", kCardExchanges)));
        screen->SetQuantity(RowOf(*screen, 100), kUsed);
        (void)screen->Ok();
    }

    //! The sale order's number, the use's: from the screen's order or the journal's entry.
    void NoteNumber()
    {
        if (screen && screen->KeptOrder() && !screen->KeptOrder()->OrderNo.empty())
            orderNo = screen->KeptOrder()->OrderNo;
        for (const auto &file : Journal().FilesOf(cards::kTimesCardConsumeJournalKind))
            orderNo = params::TMoneyJournal::Read(file).DocumentNum;
    }

    checkouttest::OkPrompt cashier;
    const params::TMoneyJournal moneyJournal{dir.Path()};
    std::optional<cards::TimesCardConsumptionModel> screen;
    std::size_t toldFrom = 0;
    std::string orderNo;
};

const int kTimesCardConsumeRow = AddRow({"timesCardConsume",
                                         {cards::kTimesCardConsumeJournalKind},
                                         [] { return std::make_unique<TimesCardConsumeRoad>(); }});

} // namespace
} // namespace conformance
