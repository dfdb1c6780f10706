// The point exchange screen's goods rows at the member centre: each row's points booked under the
// row's own number, journalled in flight before its save, read back by that number at the login
// and completed with its voucher, the till's own record of an exchange.
#include "MoneyRoadTable.h"

#include "KillAfterWrite.h"
#include "OkPrompt.h"
#include "PointExchangeFixture.h"
#include "cards/points/PointPurchase.h"

#include <cmath>
#include <map>

namespace conformance {
namespace {

//! One goods row of 2 × "纸巾" for 100 points of member 4001's 500, on card user 77.
class PointExchangeRoad final : public cards::exchangetest::PointExchangeTest, public IMoneyRoad
{
public:
    PointExchangeRoad()
        : remote(services::rpc::CoCardRemoteRpcService::Create(*callers))
    {
        ports.Prompt = &cashier;
        ports.HeldAtCentre = [this](const model::TConsumePoint &record) { return Holds(record); };
        ports.Print = [this](const model::TConsumePoint &record) {
            vouchers[record.ConsumePointFid] = std::llround(record.ConsumePointPoint * 100);
        };
        cards::UnConsumePointCentre centre;
        centre.ReadConsumePoints = [this](int num) { return remote->FindConsumePointsV2("4020", num); };
        centre.ReadNoCardConsumePoints = [this](const std::string &id) {
            return remote->FindNoCardConsumePoints("4020", id);
        };
        // (the row's points saved again as the screen saves them)
        centre.SaveConsumePoint = [this](const model::TConsumePoint &point, const std::string &customerId) {
            params::RemoteSaveConsumePoints(point, customerId, requests);
        };
        params::RegisterMoneyResolver(
            cards::kPointExchangeJournal, [this, centre](params::TMoneyEntry &entry, const params::TMoneyJournal &j) {
                cards::PointExchangeCompletion completion;
                completion.Print = ports.Print;
                completion.Prompt = &cashier;
                return cards::ResolvePointExchangeEntry(entry, j, centre, completion);
            });
    }
    ~PointExchangeRoad() override { params::UnregisterMoneyResolver(cards::kPointExchangeJournal); }
    void TestBody() override {}

    fakecenter::TenantServer &Centre() override { return server; }
    std::string MoneyMethod() const override { return "CustomerRPC.saveConsumePoints"; }
    std::string ReadBackMethod() const override { return "CardJsonRPC.findConsumePointsV2"; }
    bool Meets(const TFaultCase &c) const override
    {
        // the exchange's entry is in flight from its first write, and goes from the save straight
        // to the centre's record: it writes no stage numbered nor one for the points moved
        return c.Kind != ECaseKind::Stopped
               || (c.Stage != params::TMoneyStage::Numbered && c.Stage != params::TMoneyStage::Done);
    }

    void Run() override
    {
        card.Member.Point = 500;
        cards::PointExchangeRows rows{Row(goods, 2), cards::PointExchangeRow{}, cards::PointExchangeRow{}};
        (void)cards::PointExchangeAction(card, till, ports).Run(cards::PointPage::Goods, rows);
    }
    //! The till killed right after the exchange's entry was written at the case's stage: inside
    //! the save, its reply lost after it booked or the save failed on its way.
    void LeaveStopped(const TFaultCase &c) override
    {
        KilledInsideTheCall(*this, cards::kPointExchangeJournal, c, journalDir / "killed");
    }
    void Login() override { params::ResolveAllMoneyRoads(journal, &cashier); }

    TRoadFacts Facts() override
    {
        TRoadFacts facts;
        const nlohmann::json held = Tenant().DataSet("consumePoints");
        for (const nlohmann::json &point : held.is_array() ? held : nlohmann::json::array()) {
            ++facts.CentreBookings;
            facts.CentreFen += std::llround(point.value("consumePointPoint", 0.0) * 100);
        }
        facts.TillRecords = static_cast<int>(vouchers.size());
        for (const auto &[fid, points] : vouchers)
            facts.TillFen += points;
        facts.Open = static_cast<int>(journal.Files().size());
        return facts;
    }
    std::vector<std::string> Told() override { return cashier.Shown(); }
    std::string AmountText() const override { return "100.00"; }
    std::string NumberText() const override { return "CP1"; }

private:
    bool Holds(const model::TConsumePoint &record) const
    {
        const auto held = remote->FindConsumePointsV2("4020", record.ConsumePointCustNum);
        for (int i = 0; held && i < held->Count(); ++i)
            if ((*held)[i]->ConsumePointFid == record.ConsumePointFid)
                return true;
        return false;
    }

    std::unique_ptr<services::rpc::ICardRemoteRpcService> remote;
    checkouttest::OkPrompt cashier;
    //! The vouchers printed, the till's record of each row: their points (in hundredths) by number.
    std::map<std::string, long long> vouchers;
};

const int kPointExchangeRow =
    AddRow({"pointExchange", {cards::kPointExchangeJournal}, [] { return std::make_unique<PointExchangeRoad>(); }});

} // namespace
} // namespace conformance
