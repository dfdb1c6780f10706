// The other cash income saved at the business server: the document is kept in the pending store
// while it goes out and read back by its bill number before it is sent again, by the login's
// resolver as by the next dialog; the login names what is still open.
#include "MoneyRoadTable.h"

#include "KillAfterWrite.h"
#include "OkPrompt.h"
#include "OtherInOutFixture.h"
#include "params/documents/PendingDocumentStore.h"
#include "shell/wiring/ShiftCloseWiring.h"

#include <gmock/gmock.h>

#include <cmath>

namespace conformance {
namespace {

using checkout::OtherInOutModel;
using checkout::OtherInOutResult;

class OtherIncomeCashRoad final : public checkouttest::OtherInOutTest, public IMoneyRoad
{
public:
    OtherIncomeCashRoad()
    {
        SetUp();
        params::RegisterMoneyRoad(params::moneyroad::kPendingDocuments, params::PendingDocumentsRoad(paths));
        checkout::TOtherInoutRecovery recovery;
        recovery.Biz = [this] { return biz; };
        recovery.LocalInouts = [this] { return local; };
        recovery.Clock = clock.get();
        checkout::RegisterOtherInoutRecovery(std::move(recovery));
    }
    ~OtherIncomeCashRoad() override
    {
        params::UnregisterMoneyResolver(checkout::kOtherInoutKind);
        params::UnregisterMoneyRoad(params::moneyroad::kPendingDocuments);
        TearDown();
    }
    void TestBody() override {}

    fakecenter::TenantServer &Centre() override { return server; }
    std::string MoneyMethod() const override { return "BizJsonRPC.saveAndAuditOtherInout"; }
    std::string ReadBackMethod() const override { return "BizJsonRPC.readOtherInout"; }
    bool Meets(const TFaultCase &c) const override
    {
        // a document has no stage of its own between the number and the send
        return c.Kind != ECaseKind::Stopped
               || (c.Stage != params::TMoneyStage::Numbered && c.Stage != params::TMoneyStage::Done);
    }

    void Run() override
    {
        auto dialog = Dialog();
        Fill(*dialog, "水费", "现金", kMoney);
        dialog->Ok();
        // the cashier closes a dialog the server did not answer
        if (dialog->Result() == OtherInOutResult::Open)
            dialog->Cancel();
    }
    //! The till killed right after the document's entry was written at the case's stage: inside
    //! the send (the document "sending"), that send books or not, its reply and that run's
    //! read-backs lost; the centre's step, the server's copy kept for the till's own before it.
    void LeaveStopped(const TFaultCase &c) override
    {
        const bool central = c.Stage == params::TMoneyStage::Central;
        EXPECT_TRUE(RunKilledAfterItWrote(
            central ? checkout::kOtherInoutLocalKind : checkout::kOtherInoutKind, c, dir.Path() / "killed",
            [this] { Run(); },
            [this](bool booked) { PlanTheKilledCall(server, MoneyMethod(), booked, ReadBackMethod(), 3); }))
            << "the income never wrote " << c.Name;
        server.ClearFaults();
        // what the killed till showed is not what the next login tells
        toldFrom = cashier.Shown().size();
    }
    void Login() override
    {
        params::TMoneyJournal journal(dir.Path());
        params::ResolveAllMoneyRoads(journal, &cashier);
        // the cashier opens the dialog again: it takes up what was left and the cashier confirms it
        if (store->All().empty())
            return;
        auto dialog = Dialog();
        dialog->Ok();
        if (dialog->Result() == OtherInOutResult::Open)
            dialog->Cancel();
    }

    TRoadFacts Facts() override
    {
        TRoadFacts facts;
        for (const fakecenter::PeerLedgerEntry &entry : Documents().EntriesOf("otherInout")) {
            ++facts.CentreBookings;
            facts.CentreFen += std::llround(entry.Request.value("otherInoutMoney", 0.0) * 100);
        }
        facts.TillRecords = static_cast<int>(LocalCopies());
        facts.TillFen = Scalar("SELECT CAST(COALESCE(SUM(other_inout_money), 0) * 100 AS BIGINT) FROM other_inout");
        facts.Open = static_cast<int>(store->All().size());
        return facts;
    }
    std::vector<std::string> Told() override
    {
        const std::vector<std::string> shown = cashier.Shown();
        return {shown.begin() + static_cast<std::ptrdiff_t>(std::min(toldFrom, shown.size())), shown.end()};
    }
    std::string AmountText() const override { return "12.50"; }
    std::filesystem::path ProgramDir() const { return dir.Path(); }

private:
    static constexpr double kMoney = 12.5;

    std::unique_ptr<OtherInOutModel> Dialog()
    {
        checkout::TOtherInOutEnv env = Env();
        env.Prompt = &cashier;
        return std::make_unique<OtherInOutModel>(std::move(env));
    }

    checkouttest::OkPrompt cashier;
    std::size_t toldFrom = 0;
};

// The shift close asks what is still open on every road before it goes on: an income whose save
// is unknown (its read-back failing too) is named with its number and money.
TEST(ShiftCloseMoneyRoads, TheCloseNamesWhatAnyRoadStillHoldsOpen)
{
    OtherIncomeCashRoad road;
    road.Centre().PlanFault(road.MoneyMethod(), {fakecenter::TenantFault::Kind::Http502});
    road.Centre().PlanFault(road.ReadBackMethod(), {fakecenter::TenantFault::Kind::Http502});
    road.Run();
    road.Centre().PlanFault(road.ReadBackMethod(), {fakecenter::TenantFault::Kind::Http502});
    shell::TOrderSnapshotFiles close(road.ProgramDir());
    const std::string text = close.OpenOnlinePaymentsText();
    EXPECT_THAT(text, ::testing::HasSubstr("[其他收支]单号["));
    EXPECT_THAT(text, ::testing::HasSubstr("金额[12.50]"));
}

// A till stopped right after the entry of the send went, once the server held the income: the
// local copy still to make was kept before, so the next login's dialog makes it and the shift
// counts the income once.
TEST(OtherIncomeStops, AStopAsTheSendsEntryGoesLeavesTheCopyToMake)
{
    OtherIncomeCashRoad road;
    const TKillAfterWrite kill(
        [](const params::TMoneyEntry &entry) { return entry.Kind == checkout::kOtherInoutKind; },
        road.ProgramDir() / "killed", {}, true, true);
    try {
        road.Run();
    } catch (const TTillKilled &) {
    }
    ASSERT_TRUE(kill.LeaveTheFiles()) << "the send's entry never went";
    road.Login();
    const TRoadFacts facts = road.Facts();
    EXPECT_EQ(facts.CentreBookings, 1) << facts;
    EXPECT_EQ(facts.TillRecords, 1) << facts;
    EXPECT_EQ(facts.TillFen, 1250) << facts;
    EXPECT_EQ(facts.Open, 0) << facts;
}

const int kOtherIncomeCashRow = AddRow({"otherIncomeCash",
                                        {params::moneyroad::kPendingDocuments, checkout::kOtherInoutKind},
                                        [] { return std::make_unique<OtherIncomeCashRoad>(); }});

} // namespace
} // namespace conformance
