// The member-card operations of the card screens, each journalled under its own number before
// anything moves and completed by its kind's resolver: the undo of a point exchange paid in cash
// (its reversing other income at the business server and at the till, then the points given
// back); points turned into stored value on a typed card (both records to the member centre
// under the deposit's number, kept at the till); and the card payments and deposit reversals an
// older till's journal left, which this till only completes; the first deposit of a magnetic
// card being issued; a deposit paid by a mobile operator's coupon written off at the partner; an
// IC card's debit whose card write could not be read back.
#include "MoneyRoadTable.h"

#include "DepositRecords.h"

#include "CardDeliverFixture.h"
#include "CardDepositFixture.h"
#include "OkPrompt.h"
#include "KillAfterWrite.h"
#include "OlderTillFiles.h"
#include "PointToDepositSetup.h"
#include "UnConsumePointFixture.h"
#include "cards/debit/CardDebitModel.h"
#include "cards/iccard/IcCardRoutines.h"
#include "cards/iccard/PendingDepositWrites.h"
#include "cards/points/PointsToDepositModel.h"
#include "core/Format.h"
#include "localdb/cards/LocalCardConsumeService.h"
#include "localdb/cards/LocalCardDepositService.h"
#include "params/members/CardOpResolvers.h"
#include "services/jsonrpc/PeerOutcome.h"

#include <cmath>

namespace conformance {
namespace {

//! The cashier's texts from a mark on: what a kill's run showed is not what the login told.
class CardOpCashier
{
public:
    std::vector<std::string> Since() const
    {
        const std::vector<std::string> shown = prompt.Shown();
        return {shown.begin() + static_cast<std::ptrdiff_t>(std::min(from, shown.size())), shown.end()};
    }
    void Mark() { from = prompt.Shown().size(); }

    checkouttest::OkPrompt prompt;

private:
    std::size_t from = 0;
};

//! What the member centre's card ledger holds of one kind, and its sum.
std::pair<int, long long> CardLedgerBooked(fakecenter::PeerLedger &ledger, const char *kind)
{
    int count = 0;
    long long fen = 0;
    for (const fakecenter::PeerLedgerEntry &entry : ledger.EntriesOf(kind)) {
        ++count;
        fen += entry.Fen;
    }
    return {count, fen};
}

//! A row over a card screen's own fixture: the till's cashier, the centre's fault plan of a kill,
//! the card journal's resolvers of deposits and card payments, and what the centre's card ledger
//! and the till's deposits hold.
template <typename Fixture>
class CardJournalRow : public Fixture, public IMoneyRoad
{
public:
    void TestBody() override {}
    fakecenter::TenantServer &Centre() override { return this->server; }
    std::vector<std::string> Told() override { return cashier.Since(); }

protected:
    ~CardJournalRow() override
    {
        if (resolving)
            for (const char *kind : {params::cardop::kDeposit, params::cardop::kReverseDeposit,
                                     params::cardop::kConsume, params::cardop::kRenewal, params::cardop::kReplace})
                params::UnregisterMoneyResolver(kind);
    }
    //! The resolvers of the card journal's deposits and card payments over the row's centre and
    //! the till's database.
    void ResolveCardJournal()
    {
        params::TCardOpServices services;
        services.Members = [this] { return services::rpc::CoMemberRpcService::Create(this->callers); };
        services.Deposits = [this]() -> std::shared_ptr<services::ICardDepositService> {
            return std::make_shared<localdb::TLocalCardDepositService>(this->pool.get());
        };
        services.Consumes = [this]() -> std::shared_ptr<services::ICardConsumeService> {
            return std::make_shared<localdb::TLocalCardConsumeService>(this->pool.get());
        };
        params::RegisterCardOpResolvers(services);
        resolving = true;
    }
    //! The run a kill cuts short: the money's post booked (its reply lost) or not, and the
    //! read-backs of that run lost too, so the journal keeps the entry as the kill does.
    void PlanTheKill(bool booked) { PlanTheKilledCall(this->server, MoneyMethod(), booked, ReadBackMethod(), 4); }
    //! The run killed right after the road wrote its entry of `kind` at the case's stage.
    bool RunKilledAfterItWrote(const std::string &kind, const TFaultCase &c)
    {
        const bool left = conformance::RunKilledAfterItWrote(
            kind, c, this->dir / "killed", [this] { Run(); }, [this](bool booked) { PlanTheKill(booked); });
        this->server.ClearFaults();
        return left;
    }
    //! The deposits booked on the centre's cards, and those in the till's database.
    TRoadFacts DepositFacts(const params::TMoneyJournal &journal)
    {
        TRoadFacts facts;
        std::tie(facts.CentreBookings, facts.CentreFen) = CardLedgerBooked(this->Ledger(), "deposit");
        AddDepositRecords(facts, this->Ledger(), [this](const std::string &sql) { return this->Scalar(sql); }, false);
        facts.Open = static_cast<int>(journal.Files().size());
        return facts;
    }
    void ResolveAtLogin(const params::TMoneyJournal &journal)
    {
        params::ResolveAllMoneyRoads(journal, &cashier.prompt);
    }

    CardOpCashier cashier;

private:
    bool resolving = false;
};

//! The undo of a goods exchange of 200 points paid 15.00 in cash: the cash goes back over the
//! counter, so the undo's entry is written at Done before its first post; the reversing other
//! income is the money the centre books.
class UnConsumePointRoad final : public CardJournalRow<cardstest::UnConsumePointRunTest>
{
public:
    //! The undo's income document and the points given back.
    std::vector<std::string> MoneyCalls() const override
    {
        return {"BizJsonRPC.saveAndAuditOtherInout", "CustomerRPC.saveConsumePoints"};
    }
    UnConsumePointRoad()
    {
        SetUp();
        exchange = Exchange(cards::kPointForGoods);
        incomeNo = Income(*exchange, 15, "现金", shiftNum);
        const cards::UnConsumePointCentre centre = UnConsumePointRunTest::Centre();
        params::RegisterMoneyResolver(cards::kUnConsumePointJournalKind,
                                       [centre](params::TMoneyEntry &entry, const params::TMoneyJournal &j) {
                                           return cards::ResolveUnConsumePointEntry(entry, j, centre);
                                       });
    }
    ~UnConsumePointRoad() override
    {
        params::UnregisterMoneyResolver(cards::kUnConsumePointJournalKind);
        TearDown();
    }
    std::string MoneyMethod() const override { return "BizJsonRPC.saveAndAuditOtherInout"; }
    std::string ReadBackMethod() const override { return "BizJsonRPC.readOtherInout"; }
    bool Meets(const TFaultCase &c) const override
    {
        // a cash undo has no call before its entry: it is written at Done, the cash handed back
        return c.Kind != ECaseKind::Stopped
               || (c.Stage != params::TMoneyStage::Numbered && c.Stage != params::TMoneyStage::InFlight);
    }

    void Run() override
    {
        cards::UnConsumePointParts parts = Parts();
        parts.Prompt = &cashier.prompt;
        (void)Undo(*exchange, parts);
    }
    //! The till killed right after the undo wrote its entry: done, the cash handed back before
    //! the income's first post; the centre's step, the income booked and kept at the till before
    //! the points' save.
    void LeaveStopped(const TFaultCase &c) override
    {
        EXPECT_TRUE(RunKilledAfterItWrote(cards::kUnConsumePointJournalKind, c)) << "the road never wrote " << c.Name;
        cashier.Mark();
    }
    void Login() override { ResolveAtLogin(journal); }

    TRoadFacts Facts() override
    {
        TRoadFacts facts;
        for (const fakecenter::PeerLedgerEntry &doc : Documents()) {
            const double money = doc.Request.value("otherInoutMoney", 0.0);
            if (money >= 0)
                continue; // the exchange's own income
            ++facts.CentreBookings;
            facts.CentreFen += std::llround(-money * 100);
        }
        facts.TillRecords = static_cast<int>(Scalar("SELECT COUNT(*) FROM other_inout WHERE other_inout_money < 0"));
        facts.TillFen = Scalar(
            "SELECT CAST(COALESCE(-SUM(other_inout_money), 0) * 100 AS BIGINT) FROM other_inout "
            "WHERE other_inout_money < 0");
        facts.Open = static_cast<int>(journal.Files().size());
        return facts;
    }
    std::string AmountText() const override { return "15.00"; }

private:
    std::unique_ptr<model::TConsumePoint> exchange;
    std::string incomeNo;
};

//! 200 points of member 6000000101 turned into 10.00 on the typed card 101, at a till on its own
//! database: the deposit is the money the centre books and the till keeps.
class PointToDepositRoad final : public CardJournalRow<cardstest::CardDebitTest>
{
public:
    PointToDepositRoad()
    {
        SetUp();
        ServeCard(MakeCard(101, 100));
        params::RegisterMoneyResolver(cards::kPointToDepositJournal,
                                       [this](params::TMoneyEntry &entry, const params::TMoneyJournal &j) {
                                           return cards::ResolvePointToDeposit(
                                               entry, j,
                                               [this](const model::TCardDeposit &sent) {
                                                   return member->ReadDeposit("1001", sent.DepositFid);
                                               },
                                               [this](const model::TCardDeposit &d) { StoreLocally(d); });
                                       });
    }
    ~PointToDepositRoad() override
    {
        params::UnregisterMoneyResolver(cards::kPointToDepositJournal);
        TearDown();
    }
    std::string MoneyMethod() const override { return "CardJsonRPC.consumePointToDepositV2"; }
    std::string ReadBackMethod() const override { return "CardRPC.readDeposit"; }
    bool Meets(const TFaultCase &c) const override
    {
        // the conversion goes from its post (in flight) straight to the centre's record: it
        // writes no stage of its own for the money moved
        return c.Kind != ECaseKind::Stopped || c.Stage != params::TMoneyStage::Done;
    }

    void Run() override
    {
        cards::PointToDepositCard card;
        card.Medium = "磁条卡";
        card.CardUser = MakeCard(101, 100);
        GiveTheMemberAndItsRule(card);
        cards::PointToDepositTill till = LocalDataTill(shiftNum);
        cards::PointToDepositPorts ports;
        ports.Prompt = &cashier.prompt;
        ports.Clock = clock.get();
        ports.Journal = &journal;
        ports.Sleeper = &sleeper;
        ports.LoadCardUser = [this](int, const std::string &, const std::string &) { return MakeCard(101, 100); };
        ports.CheckDayLimit = [this](const std::string &customerId, double money) {
            return member->CheckTransferDepositMoneyDayLimit("1001", customerId, money);
        };
        ports.NextDepositFid = [this] { return orders.GenerateBizdayKey("CARD_DEPOSIT", "DEPOSIT_FID", "1001", 7, "20240301"); };
        ports.SendToCentre = [this](const model::TConsumePoint &point, const model::TCardDeposit &deposit) {
            (void)remote->ConsumePointToDepositV2(point, deposit);
        };
        ports.ReadDeposit = [this](const std::string &fid) { return member->ReadDeposit("1001", fid); };
        ports.SaveLocalDeposit = [this](const model::TCardDeposit &d) { StoreLocally(d); };
        cards::PointsToDepositModel screen(std::move(card), till, ports);
        screen.SetPoints(200);
        (void)screen.Exchange();
    }
    void LeaveStopped(const TFaultCase &c) override
    {
        EXPECT_TRUE(RunKilledAfterItWrote(cards::kPointToDepositJournal, c)) << "the road never wrote " << c.Name;
        cashier.Mark();
    }
    void Login() override { ResolveAtLogin(journal); }

    TRoadFacts Facts() override { return DepositFacts(journal); }
    std::string AmountText() const override { return "10.00"; }

private:
    void StoreLocally(const model::TCardDeposit &deposit)
    {
        auto stored = model::CloneOf(deposit);
        (void)localdb::TLocalCardDepositService(pool.get()).DepositCenter(stored.get());
    }

    params::TMoneyJournal journal{dir.Path()};
};

//! A card payment (30.00 of card 101) or a deposit reversal (20.00 back off it) as an older till
//! journalled it, in its own folder and under its own stage names: the file written "paid" before
//! its post, then "central" once the centre held it, and deleted once the till's database did.
//! This till writes neither kind any more: the run is the older till's own post over the centre,
//! the files it leaves are the upgrade's, and this till's login takes them in and its resolver
//! completes them.
class OlderTillCardOpRoad final : public CardJournalRow<cardstest::CardDebitTest>
{
public:
    explicit OlderTillCardOpRoad(const char *kind)
        : consume(std::string(kind) == params::cardop::kConsume)
        , kindName(kind)
    {
        SetUp();
        ServeCard(MakeCard(101, 100));
        fakecenter::cards::AddCard(Tenant(), {{"cardUserNum", 101}, {"cardUserPrintedNum", "6200000101"}}, 100);
        ResolveCardJournal();
    }
    ~OlderTillCardOpRoad() override
    {
        TearDown();
    }
    std::string MoneyMethod() const override { return consume ? "CardRPC.consume" : "CardRPC.deposit"; }
    std::string ReadBackMethod() const override
    {
        return consume ? "CardRPC.readByConsumeBillNumAndCardUserNum" : "CardRPC.readDeposit";
    }
    bool Meets(const TFaultCase &c) const override
    {
        // an older till knew no stage between its number ("intent") and its payment ("paid")
        return c.Kind != ECaseKind::Stopped || c.Stage != params::TMoneyStage::InFlight;
    }

    void Run() override
    {
        WriteOlderTillFile(dir.Path(), Entry(), params::TMoneyStage::Done);
        try {
            Post();
        } catch (const std::exception &e) {
            // refused, nothing was booked; else the older till kept its file for its next login
            if (services::TPeerOutcome::OfFailure(e).IsRefused())
                std::filesystem::remove(OlderFile());
            return;
        }
        WriteOlderTillFile(dir.Path(), Entry(), params::TMoneyStage::Central);
        StoreLocally();
        std::filesystem::remove(OlderFile());
    }
    //! The older till stopped with its file at the case's stage (the centre's booking made when
    //! the case says so): what the upgrade finds.
    void LeaveStopped(const TFaultCase &c) override
    {
        WriteOlderTillFile(dir.Path(), Entry(), c.Stage);
        if (c.Booked)
            Post();
        // stopped before its file was deleted: the till's database held it ("local"), its card
        // written too ("card")
        if (c.Stage == params::TMoneyStage::Local || c.Stage == params::TMoneyStage::Card)
            StoreLocally();
        cashier.Mark();
    }
    //! This till started over the older till's folder: its journal takes the files in, then the
    //! login's one resolve.
    void Login() override
    {
        const params::TMoneyJournal upgraded(dir.Path());
        ResolveAtLogin(upgraded);
    }

    TRoadFacts Facts() override
    {
        TRoadFacts facts;
        std::tie(facts.CentreBookings, facts.CentreFen) = CardLedgerBooked(Ledger(), consume ? "consume" : "deposit");
        facts.CentreFen = -facts.CentreFen; // both take money off the card
        const char *table = consume ? "card_consume" : "card_deposit";
        const char *money = consume ? "consume_money" : "-deposit_money";
        facts.TillRecords = static_cast<int>(Scalar(std::string("SELECT COUNT(*) FROM ") + table));
        facts.TillFen = Scalar(core::Format("SELECT CAST(COALESCE(SUM(%s), 0) * 100 AS BIGINT) FROM %s", money, table));
        facts.Open = static_cast<int>(journal.Files().size()) + OlderTillFilesLeft(dir.Path());
        return facts;
    }
    std::string AmountText() const override { return consume ? "30.00" : "20.00"; }
    std::string NumberText() const override { return consume ? "F0301001" : "A0301001"; }

private:
    std::unique_ptr<model::TROComplexType> Record() const
    {
        const core::TDateTime now = clock->Now();
        if (consume) {
            auto c = std::make_unique<model::TCardConsume>();
            c->SystemBookCode = "1001";
            c->BranchNum = 7;
            c->ConsumeFid = "F0301001";
            c->ConsumeBillNum = "P0301001";
            c->ConsumeCustNum = 101;
            c->ConsumeMoney = 30;
            c->ConsumeTotalMoney = 30;
            c->ConsumeType = "消费";
            c->ConsumeDate = now;
            c->ShiftTableBizday = "20240301";
            c->ShiftTableNum = shiftNum;
            return c;
        }
        auto d = std::make_unique<model::TCardDeposit>();
        d->SystemBookCode = "1001";
        d->BranchNum = 7;
        d->DepositFid = "A0301001";
        d->DepositCustNum = 101;
        d->DepositMoney = -20;
        d->DepositCash = -20;
        d->DepositType = "反存款";
        d->DepositDate = now;
        d->ShiftTableBizday = "20240301";
        d->ShiftTableNum = shiftNum;
        return d;
    }
    params::TMoneyEntry Entry() const
    {
        params::TMoneyEntry entry;
        entry.Kind = kindName;
        entry.DocumentNum = consume ? "F0301001" : "A0301001";
        entry.CardUserNum = 101;
        entry.Time = "2024-03-01 09:00:00";
        entry.Records.push_back(Record());
        return entry;
    }
    std::filesystem::path OlderFile() const
    {
        return OlderTillJournal(dir.Path()) / params::TMoneyJournal::FileNameOf(kindName, Entry().DocumentNum);
    }
    void Post()
    {
        const auto record = Record();
        if (consume)
            (void)member->Consume(*static_cast<const model::TCardConsume *>(record.get()));
        else
            (void)member->Deposit(*static_cast<const model::TCardDeposit *>(record.get()));
    }
    void StoreLocally()
    {
        auto record = Record();
        if (auto *c = dynamic_cast<model::TCardConsume *>(record.get())) {
            c->ConsumeSynchFlag = true;
            (void)localdb::TLocalCardConsumeService(pool.get()).ConsumeCenter(c);
        } else if (auto *d = dynamic_cast<model::TCardDeposit *>(record.get())) {
            d->DepositSynchFlag = true;
            (void)localdb::TLocalCardDepositService(pool.get()).DepositCenter(d);
        }
    }

    bool consume;
    std::string kindName;
    params::TMoneyJournal journal{dir.Path()};
};

//! Card 6200000321 issued to 李四 with a first deposit of 80.00 in cash: the issue is journalled
//! while the card is registered, the first deposit under its own number before it is posted.
class IssueFirstDepositRoad final : public CardJournalRow<cardstest::DeliverDepositTest>
{
public:
    //! The card issued, then its first deposit.
    std::vector<std::string> MoneyCalls() const override
    {
        return {"CardRPC.deposit", "CustomerRPC.deliver"};
    }
    IssueFirstDepositRoad()
    {
        SetUp();
        Deliverable();
        ServeInitialised(321, cards::kMediumMagnetic);
        electronicText = "6200000321";
        electronicKind = 2;
        ResolveCardJournal();
    }
    ~IssueFirstDepositRoad() override
    {
        TearDown();
    }
    std::string MoneyMethod() const override { return "CardRPC.deposit"; }
    std::string ReadBackMethod() const override { return "CardRPC.readDeposit"; }
    bool Meets(const TFaultCase &c) const override
    {
        // cash is in the drawer before the first deposit is sent: no payment in flight
        return c.Kind != ECaseKind::Stopped || c.Stage != params::TMoneyStage::InFlight;
    }

    void Run() override
    {
        fill = [](cards::CardDeliverModel &screen) {
            screen.UserName = "李四";
            screen.Phone = "13900001111";
            screen.SetPaymentText("80");
            screen.Deliver();
        };
        cards::CardDeliverParts parts = Parts();
        parts.Prompt = &cashier.prompt;
        parts.Deposit.Prompt = &cashier.prompt;
        (void)cards::ShowCardDeliverForm(cards::kMediumMagnetic, "", false, true, parts);
    }
    void LeaveStopped(const TFaultCase &c) override
    {
        EXPECT_TRUE(RunKilledAfterItWrote(params::cardop::kDeposit, c)) << "the road never wrote " << c.Name;
        cashier.Mark();
    }
    void Login() override { ResolveAtLogin(journal); }

    TRoadFacts Facts() override { return DepositFacts(journal); }
    std::string AmountText() const override { return "80.00"; }

private:
};

//! An electronic card issued at the till for phone 13800000001: the centre numbers the card at
//! its issue, so the issue goes out under the till's own number, journalled in flight before the
//! call, and a lost reply is read back by the phone and that number; the card counts once it has
//! its issue log at the till. What moves is the card itself: a second card for the phone is the
//! "booked twice".
class ElectronicIssueRoad final : public CardJournalRow<cardstest::CardDeliverTest>
{
public:
    ElectronicIssueRoad()
    {
        SetUp();
        Deliverable();
        params::RegisterMoneyResolver(cards::kIssueJournalKind,
                                       [this](params::TMoneyEntry &entry, const params::TMoneyJournal &j) {
                                           return cards::ResolveIssueEntry(
                                               entry, j, [this](int num) { return remote->ReadCardV2("1001", num); },
                                               FollowUps(), IssueReads());
                                       });
    }
    ~ElectronicIssueRoad() override
    {
        params::UnregisterMoneyResolver(cards::kIssueJournalKind);
        TearDown();
    }
    std::string MoneyMethod() const override { return "CustomerRPC.deliver"; }
    std::string ReadBackMethod() const override { return "CardJsonRPC.findCardsByPhoneV2"; }
    bool Meets(const TFaultCase &c) const override
    {
        // the issue's entry is first written in flight, right before its call, and stays so until
        // what follows it went: no stage of its own before or after
        return c.Kind != ECaseKind::Stopped || c.Stage == params::TMoneyStage::InFlight;
    }

    void Run() override
    {
        cards::CardDeliverParts parts = Parts();
        parts.Prompt = &cashier.prompt;
        parts.Deposit.Prompt = &cashier.prompt;
        parts.WriteCardUserLog = FollowUps().WriteCardUserLog;
        parts.RunScreen = [](cards::CardDeliverModel &screen) {
            screen.UserName = "李四";
            screen.Deliver();
            return screen.Result() == 1 ? 1 : 2;
        };
        (void)cards::ShowCardDeliverForm(cards::kMediumElectronic, std::string(kPhone) + ",,18991230,,PHONE", false,
                                         false, parts);
    }
    void LeaveStopped(const TFaultCase &c) override
    {
        EXPECT_TRUE(RunKilledAfterItWrote(cards::kIssueJournalKind, c)) << "the road never wrote " << c.Name;
        cashier.Mark();
    }
    void Login() override
    {
        ResolveAtLogin(journal);
        // the cashier opens the issue screen again for the phone while its issue is open
        if (!journal.Files().empty())
            Run();
    }

    TRoadFacts Facts() override
    {
        TRoadFacts facts;
        for (const fakecenter::PeerLedgerEntry &card : Ledger().EntriesOf("cardUser"))
            if (card.Request.value("cardUserPhone", "") == kPhone)
                ++facts.CentreBookings;
        facts.TillRecords = logs;
        facts.Open = static_cast<int>(journal.Files().size());
        return facts;
    }
    std::string AmountText() const override { return kPhone; }

private:
    static constexpr const char *kPhone = "13800000001";
    cards::IssueFollowUps FollowUps()
    {
        cards::IssueFollowUps steps;
        steps.WriteCardUserLog = [this](const model::TCardUser &card) {
            if (card.CardUserPhone == kPhone)
                ++logs;
        };
        steps.IssueAgain = Parts().DeliverCard;
        return steps;
    }

    int logs = 0;
};

//! A deposit of 50.00 on card 101 paid by the mobile operator's coupon "CM5" (partner code
//! "BCM5"): the partner writes the coupon off under the deposit's number, the deposit is booked,
//! then the coupon is reported used to the centre; the journal keeps the write-off from before
//! the partner is called until the centre holds the report.
class MobileCouponRoad final : public CardJournalRow<cardstest::StoredValueCouponDepositTest>
{
public:
    //! The partner's write-off, the deposit it pays, and its report to the centre.
    std::vector<std::string> MoneyCalls() const override
    {
        return {"useCmccCoupon", "BizJsonRPC.usedTicketSendDetail", "CardRPC.deposit"};
    }
    MobileCouponRoad()
    {
        SetUp();
        auto coupon = Coupon("CM5", 50, 50);
        coupon->TicketSendDetailSource = cards::kMobileCouponSource;
        Serve({AsJson(*coupon)});
        Tenant().SetDataSet("cmccCoupons", nlohmann::json::array({{{"code", "BCM5"}}}));
        coupons = CouponParts();
        params::RegisterMoneyResolver(cards::kMobileCouponJournalKind,
                                       [this](params::TMoneyEntry &entry, const params::TMoneyJournal &j) {
                                           return cards::ResolveMobileCouponReport(entry, j, coupons);
                                       });
    }
    ~MobileCouponRoad() override
    {
        params::UnregisterMoneyResolver(cards::kMobileCouponJournalKind);
        TearDown();
    }

    std::string MoneyMethod() const override { return "useCmccCoupon"; }
    std::string ReadBackMethod() const override { return "BizJsonRPC.readTicketSendByCode"; }
    bool Meets(const TFaultCase &c) const override
    {
        switch (c.Kind) {
        case ECaseKind::LostAfterBooking:
        case ECaseKind::ReadBackCannotAnswer:
            // the partner answers no read-back of a write-off and a second try "券已使用"
            // whoever used it: a write-off whose reply was lost stays open and named under the
            // deposit's number until the cashier settles it at the partner's platform
            return false;
        case ECaseKind::BookedBehindCode:
            // the partner's code is its whole answer: a code other than 0 is its refusal
            return false;
        case ECaseKind::LostBeforeBooking:
            // a connection closed in the middle of the reply comes after the partner acted: for
            // this road a lost reply as above
            return c.Transport != fakecenter::TenantFault::Kind::DropConnection;
        case ECaseKind::Stopped:
            // in flight: as a lost reply; numbered: an older till wrote that stage before the
            // partner's call, so it is kept as one that may have moved; no stage after Done
            return c.Stage == params::TMoneyStage::Done;
        default:
            return true;
        }
    }

    void Run() override
    {
        cards::CardDepositParts parts = DepositParts();
        parts.Prompt = &cashier.prompt;
        parts.StoredValueCoupons = coupons;
        parts.RunScreen = [](cards::CardDepositModel &screen) {
            screen.SelectPaymentType("会员卡储值券");
            screen.SetBillRef("CM5");
            screen.Deposit();
            return screen.Result() == 1 ? 1 : 2;
        };
        (void)cards::ShowCardDepositForm("6200000101", "", 101, cards::kMediumMagnetic, parts);
    }
    void LeaveStopped(const TFaultCase &) override
    {
        // killed right after the partner's write-off was marked done: the deposit it pays not
        // begun and the centre told nothing; nothing of the killed till reaches the centre after
        const TKillAfterWrite kill(cards::kMobileCouponJournalKind, params::TMoneyStage::Done, dir / "killed", {}, true);
        try {
            Run();
        } catch (const TTillKilled &) {
        }
        ASSERT_TRUE(kill.LeaveTheFiles()) << "the road never marked the write-off done";
        cashier.Mark();
    }
    void Login() override { ResolveAtLogin(journal); }

    TRoadFacts Facts() override
    {
        TRoadFacts facts = DepositFacts(journal);
        // the money the partner took is the coupon written off; the till's is the deposit it paid
        facts.CentreBookings = 0;
        facts.CentreFen = 0;
        for (const nlohmann::json &coupon : Tenant().DataSet("cmccCoupons"))
            if (coupon.value("used", false)) {
                ++facts.CentreBookings;
                facts.CentreFen += 5000;
            }
        return facts;
    }
    std::string AmountText() const override { return "50.00"; }

private:
    cards::StoredValueCouponParts coupons;
};

//! A settled order's IC card line of 30.00 debited on card 101 (100.00 on its chip): the debit is
//! stored at the till, then written on the card, and that write is cut after its balance block
//! landed with the card unreadable after it. The peer that holds the money is the chip: the
//! till keeps the write for the card's next read, which settles it from what the card shows
//! (the centre learns of the debit by the till's upload, no call of the debit's own).
class IcConsumeRoad final : public CardJournalRow<cardstest::CardDebitTest>
{
public:
    IcConsumeRoad()
    {
        SetUp();
        ServeCard(MakeCard(101, 100));
        smart.LayCard(cardstest::IcCard(100));
        order = Settled({30}, {{101, 30, cards::kMediumIc}});
    }
    ~IcConsumeRoad() override { TearDown(); }

    std::string MoneyMethod() const override { return "CardRPC.consume"; }
    std::string ReadBackMethod() const override { return "CardJsonRPC.readCardConsume"; }
    bool Meets(const TFaultCase &c) const override
    {
        // its entry is written at Local only, once the debit is stored and its write is lost;
        // the debit asks no centre, so no centre refuses it (the upload's own refusal is the
        // upload's); the centre's other faults leave the chip's road as it is
        return c.Kind != ECaseKind::Stopped && c.Kind != ECaseKind::Refused;
    }

    void Run() override
    {
        cards::CardDebitParts parts = Parts();
        parts.Prompt = &cashier.prompt;
        parts.CardOps = &journal;
        parts.StartIcUpload = [](const model::TCardConsume &) {};
        bool cut = false;
        parts.CardService = [this, &cut] {
            // the reader opened for the write once the debit is stored: five reads of the card,
            // the balance block written and the call failing, the read after it failing too
            if (!cut && Scalar("SELECT COUNT(*) FROM card_consume") == 1) {
                cut = true;
                smart.Field().FailNth("write", 3, devices::cards::RfFault::WriteLandsThenFails);
                smart.Field().FailNth("read", 8);
            }
            return smart.CreateCardService();
        };
        auto work = orders.Read(order->OrderNo);
        cards::CardDebitModel model(parts, &Line(*work), work.get(), cards::kMediumIc, false);
        if (model.PrepareAutomatic())
            (void)model.Consume();
    }
    void LeaveStopped(const TFaultCase &) override {}
    //! The login's resolve, then the card on the reader read again.
    void Login() override
    {
        ResolveAtLogin(journal);
        cards::IcCardParts ic;
        ic.Prompt = &cashier.prompt;
        ic.CardService = [this] { return smart.CreateCardService(); };
        ic.Journal = &journal;
        (void)cards::WritePendingCardWrites(smart.CreateCardService()->ReadCardData(false), ic);
    }

    TRoadFacts Facts() override
    {
        TRoadFacts facts;
        const long long taken = std::llround((100 - smart.CreateCardService()->GetBalance()) * 100);
        facts.CentreBookings = taken != 0 ? 1 : 0;
        facts.CentreFen = taken;
        facts.TillRecords = static_cast<int>(Scalar("SELECT COUNT(*) FROM card_consume"));
        facts.TillFen = Scalar("SELECT CAST(COALESCE(SUM(consume_money), 0) * 100 AS BIGINT) FROM card_consume");
        facts.Open = static_cast<int>(journal.Files().size());
        return facts;
    }
    std::string AmountText() const override { return "30.00"; }

private:
    params::TMoneyJournal journal{dir.Path()};
    testsupport::SimulatedSmartCard smart;
    std::unique_ptr<model::TPosOrder> order;
};

const int kUnConsumePointRow = AddRow({"unConsumePoint",
                                       {cards::kUnConsumePointJournalKind},
                                       [] { return std::make_unique<UnConsumePointRoad>(); }});
const int kPointToDepositRow = AddRow({"pointToDeposit",
                                       {cards::kPointToDepositJournal},
                                       [] { return std::make_unique<PointToDepositRoad>(); }});
const int kIssueRow = AddRow({"issueFirstDeposit",
                              {cards::kIssueJournalKind},
                              [] { return std::make_unique<IssueFirstDepositRoad>(); }});
const int kElectronicIssueRow = AddRow({"electronicIssue",
                                       {cards::kIssueJournalKind},
                                       [] { return std::make_unique<ElectronicIssueRoad>(); }});
const int kMobileCouponRow = AddRow({"mobileCoupon",
                                     {cards::kMobileCouponJournalKind},
                                     [] { return std::make_unique<MobileCouponRoad>(); }});
const int kIcConsumeRow = AddRow({"icConsume",
                                  {cards::kIcConsumeJournalKind},
                                  [] { return std::make_unique<IcConsumeRoad>(); }});
const int kOlderTillConsumeRow = AddRow({"olderTillConsume",
                                         {params::cardop::kConsume},
                                         [] { return std::make_unique<OlderTillCardOpRoad>(params::cardop::kConsume); }});
const int kOlderTillReverseDepositRow =
    AddRow({"olderTillReverseDeposit", {params::cardop::kReverseDeposit}, [] {
                return std::make_unique<OlderTillCardOpRoad>(params::cardop::kReverseDeposit);
            }});

} // namespace
} // namespace conformance
