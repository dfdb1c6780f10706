// Points turned into stored value on an IC card at a till working on its own database: the
// conversion is stored by the till's own point service (its point consumption, its point movement
// and the deposit), the card is written, and the member's points at the member centre move by the
// point movement the till sends ("CardJsonRPC.saveClientPointV2"), journaled under the deposit's
// number before it goes and open until the centre holds it. The centre's side is its ledger of
// point movements; the till's is what it logged as sent. The centre answers no read of a movement
// and keeps no check of its number: a movement that never left the till is sent by the login under
// its number, and one whose outcome was not learnt, or that the centre refused, stays open for a
// person, never sent again (the tests below).
#include "MoneyRoadTable.h"

#include "CardDebitFixture.h"
#include "KeptForAPerson.h"
#include "PointToDepositSetup.h"
#include "LoopbackCaller.h"
#include "OkPrompt.h"
#include "jsonrpc/LoopbackHelpers.h"
#include "services/rpc/CardRemoteRpcService.h"
#include "cards/iccard/PendingDepositWrites.h"
#include "cards/points/PointsToDepositModel.h"
#include "localdb/cards/LocalConsumePointService.h"
#include "support/SimulatedSmartCard.h"

#include <gtest/gtest.h>

#include <optional>

namespace conformance {
namespace {

//! 200 points of member 6000000101 turned into 10.00 on IC card 101 (balance 100.00).
class PointToDepositIcRoad final : public cardstest::CardDebitTest, public IMoneyRoad
{
public:
    PointToDepositIcRoad()
    {
        SetUp();
        // after the till's logging is set up
        coreLog.emplace();
        smart.LayCard(cardstest::IcCard(100));
        params::RegisterMoneyResolver(
            cards::kPointToDepositPointsJournal, [this](params::TMoneyEntry &entry, const params::TMoneyJournal &j) {
                return cards::ResolvePointToDepositPoints(
                    entry, j, [this](const model::TClientPoint &point) { SendTheMovement(point); });
            });
    }
    ~PointToDepositIcRoad() override
    {
        params::UnregisterMoneyResolver(cards::kPointToDepositPointsJournal);
        TearDown();
    }
    void TestBody() override {}

    fakecenter::TenantServer &Centre() override { return server; }
    std::string MoneyMethod() const override { return "CardJsonRPC.saveClientPointV2"; }
    //! No call of the centre reads a point movement back: a person checks the member's points.
    std::string ReadBackMethod() const override { return "peerRecords.checkedByAPerson"; }
    bool Meets(const TFaultCase &c) const override
    {
        // a movement whose outcome was not learnt, or that the centre refused, stays open for a
        // person (the test below); the movement is journaled in flight at once and goes when it
        // ends: no other stage is left (the centre's answer is the movement it saved: a result in
        // its place is read as one)
        return c.Kind == ECaseKind::Clean || c.Kind == ECaseKind::BookedBehindCode;
    }

    void Run() override
    {
        cards::PointToDepositCard card;
        card.Medium = "IC卡";
        card.CardData = cardstest::IcCard(100);
        GiveTheMemberAndItsRule(card);
        cards::PointToDepositTill till = LocalDataTill(shiftNum);
        cards::PointToDepositPorts ports;
        ports.Prompt = &cashier;
        ports.Clock = clock.get();
        ports.Journal = &journal;
        ports.Sleeper = &sleeper;
        ports.LoadCardUser = [](int num, const std::string &printedNum, const std::string &physicalNum) {
            auto user = std::make_unique<model::TCardUser>();
            user->CardUserNum = num;
            user->CardUserPrintedNum = printedNum;
            user->CardUserPhysicalNum = physicalNum;
            user->SetCardUserState(model::MakeState(3, "初始化|启用"));
            return user;
        };
        ports.CheckDayLimit = [this](const std::string &customerId, double money) {
            return member->CheckTransferDepositMoneyDayLimit("1001", customerId, money);
        };
        ports.NextDepositFid = [this] {
            const std::string fid = orders.GenerateBizdayKey("CARD_DEPOSIT", "DEPOSIT_FID", "1001", 7, "20240301");
            number = "A" + fid;
            return fid;
        };
        ports.ReadPhysicalNum = [this] { return std::to_string(smart.CreateCardService()->GetSerialNo()); };
        ports.SaveThroughPointService = [this](const model::TConsumePoint &point, const model::TCardDeposit &deposit) {
            return localdb::TLocalConsumePointService(pool.get(), clock).PointToDepositCenter(&point, &deposit);
        };
        ports.SaveClientPoint = [this](const model::TClientPoint &point) { SendTheMovement(point); };
        ports.CardService = [this] { return smart.CreateCardService(); };
        cards::PointsToDepositModel screen(std::move(card), till, ports);
        screen.SetPoints(200);
        (void)screen.Exchange();
    }
    void LeaveStopped(const TFaultCase &c) override
    {
        KilledInsideTheCall(*this, cards::kPointToDepositPointsJournal, c, dir / "killed");
        // the card's write the kill left waiting is made at the card's next read
        cards::IcCardParts ic;
        ic.Prompt = &cashier;
        ic.Journal = &journal;
        ic.CardService = [this] { return smart.CreateCardService(); };
        (void)cards::WritePendingDeposits(smart.CreateCardService()->ReadCardData(false), ic);
    }
    void Login() override { (void)params::ResolveAllMoneyRoads(journal, &cashier); }

    TRoadFacts Facts() override
    {
        TRoadFacts facts;
        for (const fakecenter::PeerLedgerEntry &entry : Tenant().Ledger("clientPoints").EntriesOf("movement")) {
            ++facts.CentreBookings;
            facts.CentreFen += entry.Fen;
        }
        facts.TillRecords = static_cast<int>(coreLog->Count("积分转储值[" + number + "]积分变动已上传：积分[200]"));
        facts.TillFen = facts.TillRecords * 20000;
        facts.Open = static_cast<int>(journal.FilesOf(cards::kPointToDepositPointsJournal).size());
        return facts;
    }
    std::vector<std::string> Told() override { return cashier.Shown(); }
    //! The points the movement takes, as the login names them.
    std::string AmountText() const override { return "200.00"; }
    std::string NumberText() const override { return number; }

    const params::TMoneyJournal &Journal() const { return journal; }
    //! The card's balance now.
    double CardBalance() { return smart.CreateCardService()->GetBalance(); }

    //! The movement's request cannot leave the till.
    bool unreachable = false;

private:
    //! The movement to the centre; while it is unreachable, to a port nothing listens on.
    void SendTheMovement(const model::TClientPoint &point)
    {
        if (unreachable)
            (void)services::rpc::CoCardRemoteRpcService::Create(closed)->SaveClientPointV2(point);
        else
            (void)remote->SaveClientPointV2(point);
    }

    params::testing::LoopbackCaller closed{services::testing::ClosedLoopbackPort()};
    testsupport::SimulatedSmartCard smart;
    std::optional<testsupport::LogCapture> coreLog;
    params::TMoneyJournal journal{dir.Path()};
    checkouttest::OkPrompt cashier;
    std::string number;
};

//! A movement whose outcome the till did not learn, in every form a reply is lost, behind a code in
//! place of the answer, and with the till killed inside the call: the card is credited once all
//! the same (the till holds the conversion), and the movement is kept for a person and closed by
//! one, never sent a second time.
TEST(PointToDepositIcRow, AMovementWhoseOutcomeWasNotLearntIsNeverSentAgainAndIsClosedByAPerson)
{
    for (const TFaultCase &c : AllCases()) {
        if (!RefusedOrNotLearnt(c, false))
            continue;
        SCOPED_TRACE(c.Name);
        PointToDepositIcRoad road;
        ExpectKeptForAPerson(road, road.Journal(), cards::kPointToDepositPointsJournal, c);
        EXPECT_DOUBLE_EQ(road.CardBalance(), 110);
        // the card holds the points' money: the member's points move once, whatever was found
        // (found not moved, the movement still owed is sent, never dropped as it stood)
        EXPECT_EQ(road.Facts().CentreBookings, 1);
    }
}

//! A movement that never left the till (nothing listening where it goes): the card is credited,
//! the movement stays open under the deposit's number and is named at the login while the centre
//! cannot be reached; the login once it can sends it under that number, once.
TEST(PointToDepositIcRow, AMovementThatNeverLeftTheTillIsSentByTheLoginUnderItsNumber)
{
    PointToDepositIcRoad road;
    road.unreachable = true;
    road.Run();
    EXPECT_DOUBLE_EQ(road.CardBalance(), 110);
    EXPECT_EQ(road.Facts().Open, 1) << "the movement is owed to the centre";
    EXPECT_EQ(road.Facts().CentreBookings, 0);
    const std::size_t told = road.Told().size();
    road.Login();
    EXPECT_EQ(road.Facts().Open, 1) << "not reached yet";
    EXPECT_TRUE(NamesTheOperation(ShownSince(road.Told(), told), road)) << ::testing::PrintToString(road.Told());
    road.unreachable = false;
    road.Login();
    const TRoadFacts facts = road.Facts();
    EXPECT_EQ(facts.Open, 0);
    EXPECT_EQ(facts.CentreBookings, 1);
    EXPECT_EQ(road.Centre().JournalOf(road.MoneyMethod()).size(), 1u) << "sent once it could leave";
}

const int kPointToDepositIcRow = AddRow({"pointToDepositIc",
                                         {cards::kPointToDepositPointsJournal},
                                         [] { return std::make_unique<PointToDepositIcRoad>(); }});

} // namespace
} // namespace conformance
