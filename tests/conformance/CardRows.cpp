// The member-card roads at the member centre: a magnetic card's cash deposit (numbered and
// journalled before it is posted, read back by its number before any post again) and the
// stored-value card debit of a settled order's line (journalled in flight before the post, never
// anti-settled while unknown, completed from the centre's booking).
#include "MoneyRoadTable.h"

#include "CardDebitFixture.h"
#include "OkPrompt.h"
#include "cards/deposit/CardDepositModel.h"
#include "cards/iccard/OriginalCardTakeover.h"
#include "params/members/CardRemote.h"
#include "support/SimulatedSmartCard.h"
#include "localdb/cards/LocalCardDepositService.h"
#include "params/members/CardOpResolvers.h"
#include "params/retail/ParamGetters.h"

#include <cmath>

namespace conformance {
namespace {

//! What the card ledger of the centre holds of one kind, and its sum.
std::pair<int, long long> Booked(fakecenter::PeerLedger &ledger, const char *kind)
{
    int count = 0;
    long long fen = 0;
    for (const fakecenter::PeerLedgerEntry &entry : ledger.EntriesOf(kind)) {
        ++count;
        fen += entry.Fen;
    }
    return {count, fen};
}

//! The centre's booking of a killed till's operation was either sent (booked, its reply lost) or
//! not; the read-backs of that run are lost too, so the journal keeps the entry as the kill does.
void PlanTheKilledRun(fakecenter::TenantServer &server, const std::string &method, const std::string &readBack,
                      bool booked)
{
    fakecenter::TenantFault fault{booked ? fakecenter::TenantFault::Kind::DropBeforeReply
                                         : fakecenter::TenantFault::Kind::Http502};
    fault.AfterEffect = booked;
    server.PlanFault(method, fault);
    for (int i = 0; i < 4; ++i)
        server.PlanFault(readBack, {fakecenter::TenantFault::Kind::Http502});
}

//! The journal's entry of the kind rewritten at the stage the case names.
void LeaveAt(const params::TMoneyJournal &journal, const std::string &kind, params::TMoneyStage stage)
{
    for (const std::filesystem::path &file : journal.Files()) {
        params::TMoneyEntry entry = params::TMoneyJournal::Read(file);
        if (entry.Kind != kind)
            continue;
        entry.Stage = stage;
        journal.Write(entry);
    }
}

class CardRoadBase : public cardstest::CardDebitTest
{
public:
    void TestBody() override {}

protected:
    std::vector<std::string> ToldSince() const
    {
        const std::vector<std::string> shown = cashier.Shown();
        return {shown.begin() + static_cast<std::ptrdiff_t>(std::min(toldFrom, shown.size())), shown.end()};
    }

    checkouttest::OkPrompt cashier;
    std::size_t toldFrom = 0;
};

//! A road whose money is one deposit at the member centre, kept at the till once booked: the
//! card journal's resolvers over this centre and the till's database, and what both hold.
class DepositRoadBase : public CardRoadBase, public IMoneyRoad
{
public:
    fakecenter::TenantServer &Centre() override { return server; }
    std::string MoneyMethod() const override { return "CardRPC.deposit"; }
    std::string ReadBackMethod() const override { return "CardRPC.readDeposit"; }

    void LeaveStopped(const TFaultCase &c) override
    {
        PlanTheKilledRun(server, MoneyMethod(), ReadBackMethod(), c.Booked);
        static_cast<IMoneyRoad &>(*this).Run();
        server.ClearFaults();
        // at Central the entry holds the centre's copy, the till's own not yet stored
        LeaveAt(journal, params::cardop::kDeposit, c.Stage);
        toldFrom = cashier.Shown().size();
    }
    void Login() override { params::ResolveAllMoneyRoads(journal, &cashier); }

    TRoadFacts Facts() override
    {
        TRoadFacts facts;
        std::tie(facts.CentreBookings, facts.CentreFen) = Booked(Ledger(), "deposit");
        facts.TillRecords = static_cast<int>(Scalar("SELECT COUNT(*) FROM card_deposit"));
        facts.TillFen = Scalar("SELECT CAST(COALESCE(SUM(deposit_money), 0) * 100 AS BIGINT) FROM card_deposit");
        facts.Open = static_cast<int>(journal.Files().size());
        return facts;
    }
    std::vector<std::string> Told() override { return ToldSince(); }

protected:
    //! Once the fixture is set up.
    void RegisterResolvers()
    {
        params::TCardOpServices resolving;
        resolving.Members = [this] { return services::rpc::CoMemberRpcService::Create(callers); };
        resolving.Deposits = [this]() -> std::shared_ptr<services::ICardDepositService> {
            return std::make_shared<localdb::TLocalCardDepositService>(pool.get());
        };
        params::RegisterCardOpResolvers(resolving);
    }
    ~DepositRoadBase() override
    {
        for (const char *kind : {params::cardop::kDeposit, params::cardop::kReverseDeposit, params::cardop::kConsume,
                                 params::cardop::kRenewal, params::cardop::kReplace})
            params::UnregisterMoneyResolver(kind);
    }

    params::TMoneyJournal journal{dir.Path()};
};

class CardCashDepositRoad final : public DepositRoadBase
{
public:
    CardCashDepositRoad()
    {
        SetUp();
        PutCardType(0, true, true);
        PutTenders({"现金"});
        auto crm = std::make_unique<model::TPosPersistenceParamArray>();
        crm->Add();
        PutList(params::cachekey::CrmMemberParam, std::move(crm));
        PutList(params::cachekey::DepositPresents, std::make_unique<model::TDepositPresentArray>());
        auto parameter = std::make_unique<model::TCardParameterArray>();
        parameter->Add();
        PutList(params::cachekey::CardParameter, std::move(parameter));
        auto card = MakeCard(101, 100);
        nlohmann::json served = nlohmann::json::parse(services::json::TCardUserJson::ToJson(*card, true).dump());
        Tenant().AddRecords("cardUsers", nlohmann::json::array({served}));
        fakecenter::cards::AddCard(Tenant(), served, 100);
        RegisterResolvers();
    }
    ~CardCashDepositRoad() override { TearDown(); }

    bool Meets(const TFaultCase &c) const override
    {
        // cash is in the drawer before anything is sent: the deposit has no payment in flight
        return c.Kind != ECaseKind::Stopped || c.Stage != params::TMoneyStage::InFlight;
    }

    void Run() override
    {
        cards::CardDepositParts parts;
        parts.Prompt = &cashier;
        parts.Clock = clock.get();
        parts.Sleeper = &sleeper;
        parts.Journal = &journal;
        parts.MachineId = "till-7";
        parts.LockDir = dir / "locks";
        parts.ReadCardUser = [this](int num) { return remote->ReadCardV2("1001", num); };
        parts.ReadMember = [](int) { return std::unique_ptr<model::TCustomerDTO>(); };
        parts.RemoteDeposit = [this](const model::TCardDeposit &d) { return member->Deposit(d); };
        parts.RemoteReadDeposit = [this](const std::string &fid) { return member->ReadDeposit("1001", fid); };
        parts.NextDepositKey = [this](const std::string &bizday) {
            return orders.GenerateBizdayKey("CARD_DEPOSIT", "DEPOSIT_FID", "1001", 7, bizday);
        };
        parts.SaveLocal = [this](const model::TCardDeposit &d) {
            auto stored = model::CloneOf(d);
            return localdb::TLocalCardDepositService(pool.get()).DepositCenter(stored.get());
        };
        parts.PrintReceipt = [](const model::TCardDeposit &) {};
        parts.Checks.IsAccountCardEnabled = [] { return false; };
        parts.RunScreen = [](cards::CardDepositModel &screen) {
            screen.SelectPaymentType("现金");
            screen.SetPaymentText(kMoneyText);
            screen.Deposit();
            return screen.Result() == 1 ? 1 : 2;
        };
        (void)cards::ShowCardDepositForm("6200000101", "", 101, cards::kMediumMagnetic, parts);
    }
    std::string AmountText() const override { return "50.00"; }

private:
    static constexpr const char *kMoneyText = "50";
};

//! The stored-value card line of a settled order, debited without the card on the reader.
class CardDebitRoad final : public CardRoadBase, public IMoneyRoad
{
public:
    CardDebitRoad()
    {
        SetUp();
        ServeCard(MakeCard(101, 100));
        order = Settled({30}, {{101, 30, cards::kMediumMagnetic}});
        params::RegisterMoneyResolver(cards::kCardDebitJournalKind,
                                       [this](params::TMoneyEntry &entry, const params::TMoneyJournal &journal) {
                                           return cards::ResolveCardDebitEntry(DebitParts(), entry, journal);
                                       });
    }
    ~CardDebitRoad() override
    {
        params::UnregisterMoneyResolver(cards::kCardDebitJournalKind);
        TearDown();
    }

    fakecenter::TenantServer &Centre() override { return server; }
    std::string MoneyMethod() const override { return "CardRPC.consume"; }
    std::string ReadBackMethod() const override { return "CardJsonRPC.readCardConsume"; }
    bool Meets(const TFaultCase &c) const override
    {
        // the debit's entry is in flight from its write to the stored line: no other stage
        return c.Kind != ECaseKind::Stopped || c.Stage == params::TMoneyStage::InFlight;
    }

    void Run() override
    {
        const auto card = MakeCard(101, 100);
        auto work = orders.Read(order->OrderNo);
        (void)cards::DebitPaymentWithReadCard(DebitParts(), Line(*work), nullptr, card.get(), false,
                                              cards::kMediumMagnetic, work.get());
    }
    void LeaveStopped(const TFaultCase &c) override
    {
        PlanTheKilledRun(server, MoneyMethod(), ReadBackMethod(), c.Booked);
        Run();
        server.ClearFaults();
        toldFrom = cashier.Shown().size();
    }
    void Login() override { params::ResolveAllMoneyRoads(debitJournal.Journal(), &cashier); }

    TRoadFacts Facts() override
    {
        TRoadFacts facts;
        std::tie(facts.CentreBookings, facts.CentreFen) = Booked(Ledger(), "consume");
        facts.CentreFen = -facts.CentreFen; // a debit leaves the card
        const auto line = StoredLine(order->OrderNo);
        // the line is the till's record of the debit once it is paid
        const bool paid = std::fabs(line->PaymentBalance) < 0.001;
        facts.TillRecords = paid ? 1 : 0;
        facts.TillFen = paid ? std::llround(line->PaymentMoney * 100) : 0;
        facts.Open = static_cast<int>(debitJournal.Entries().size());
        return facts;
    }
    std::vector<std::string> Told() override { return ToldSince(); }
    std::string AmountText() const override { return "30.00"; }

private:
    cards::CardDebitParts DebitParts()
    {
        cards::CardDebitParts parts = Parts();
        parts.Prompt = &cashier;
        return parts;
    }

    std::unique_ptr<model::TPosOrder> order;
};

//! A former system's IC card ("OLD1", book 77) taken over: a card user issued for it, the card
//! rewritten, and its former balance of 30.00 carried over by one deposit at the member centre.
class TakeoverRoad final : public DepositRoadBase
{
public:
    TakeoverRoad()
    {
        SetUp();
        tenants.Set(config::tenantlist::FormerSystemCardBooks, {"1001:77:0:"});
        PutCardType(0, true, true);
        auto parameter = std::make_unique<model::TCardParameterArray>();
        parameter->Add();
        PutList(params::cachekey::CardParameter, std::move(parameter));
        auto banks = std::make_unique<model::TAccountBankArray>();
        model::TAccountBank *account = banks->Add();
        account->AccountBankNum = 22;
        account->AccountBankEnabled = true;
        account->AccountBankBranchNum = 7;
        PutList(params::cachekey::AccountBank, std::move(banks));
        Tenant().AddMember({{"phone", "13700000000"},
                            {"cardUsers",
                             {{"list", nlohmann::json::array({{{"cardUserPrintedNum", "OLD1"},
                                                               {"cardUserCustName", "老王"},
                                                               {"cardUserCustSex", "男"},
                                                               {"cardBalanceMoney", 30}}})}}}});
        params::RegisterCardMemberService([this] { return services::rpc::CoMemberRpcService::Create(callers); });
        params::RegisterCardRemoteService([this] { return services::rpc::CoCardRemoteRpcService::Create(callers); });
        RegisterResolvers();
        smart.LayCard(FormerCard());
    }
    ~TakeoverRoad() override
    {
        params::RegisterCardRemoteService(nullptr);
        params::RegisterCardMemberService(nullptr);
        TearDown();
    }

    bool Meets(const TFaultCase &c) const override
    {
        // the deposit's entry is in flight from its first write: it is never left numbered
        return c.Kind != ECaseKind::Stopped || c.Stage != params::TMoneyStage::Numbered;
    }

    void Run() override
    {
        cards::TakeoverParts parts;
        parts.Card.Prompt = &cashier;
        parts.Card.CardService = [this] { return smart.CreateCardService(); };
        parts.Card.Journal = &journal;
        parts.Card.LocalDataMode = true;
        parts.Card.Clock = [this] { return clock->Now(); };
        parts.Sleeper = &sleeper;
        parts.NextDepositKey = [this] {
            return orders.GenerateBizdayKey("CARD_DEPOSIT", "DEPOSIT_FID", "1001", 7, "20240301");
        };
        parts.StoreDepositLocally = [this](model::TCardDeposit &d) {
            (void)localdb::TLocalCardDepositService(pool.get()).DepositCenter(&d);
        };
        std::string printed;
        int number = 0;
        (void)cards::SwitchOriginalMemberCard(FormerCard(), printed, number, "IC卡", parts);
    }
    std::string AmountText() const override { return "30.00"; }

private:
    static platform::TCardData FormerCard()
    {
        platform::TCardData data;
        data.SerialNo = 5151;
        data.CenterData.BookCode = 77;
        data.CenterData.PrintedNum = "OLD1";
        data.CenterData.CardType = 1;
        data.IssueData.State = platform::cardstate::Issued;
        return data;
    }

    testsupport::SimulatedSmartCard smart;
};

const int kCardCashDepositRow = AddRow({"cardCashDeposit",
                                        {params::cardop::kDeposit},
                                        [] { return std::make_unique<CardCashDepositRoad>(); }});
const int kCardDebitRow = AddRow({"cardDebit",
                                  {cards::kCardDebitJournalKind},
                                  [] { return std::make_unique<CardDebitRoad>(); }});
const int kTakeoverRow = AddRow({"originalCardTakeover",
                                 {params::cardop::kDeposit},
                                 [] { return std::make_unique<TakeoverRoad>(); }});

} // namespace
} // namespace conformance
