// The member-card roads at the member centre: a magnetic card's cash deposit (numbered and
// journalled before it is posted, read back by its number before any post again) and the
// stored-value card debit of a settled order's line (journalled in flight before the post, never
// anti-settled while unknown, completed from the centre's booking).
#include "MoneyRoadTable.h"

#include "DepositRecords.h"

#include "CardDebitFixture.h"
#include "KillAfterWrite.h"
#include "jsonrpc/LoopbackHelpers.h"
#include "OlderTillFiles.h"
#include "OkPrompt.h"
#include "cards/deposit/CardDepositModel.h"
#include "cards/iccard/OriginalCardTakeover.h"
#include "params/members/CardRemote.h"
#include "support/SimulatedSmartCard.h"
#include "localdb/cards/LocalCardDepositService.h"
#include "params/members/CardOpResolvers.h"
#include "params/retail/ParamGetters.h"
#include "BankTermFixture.h"
#include "checkout/settle/TerminalCharges.h"
#include "devices/bankterm/BankTerminalDispatch.h"
#include "devices/bankterm/SimulatedTerminals.h"
#include "devices/vendor/VendorLibraryRegistry.h"
#include "fakecenter/tenant/RouteTable.h"
#include "localdb/AutoCommit.h"
#include "localdb/payments/LocalPaymentService.h"
#include "platform/SettingsFile.h"
#include "shell/wiring/BankTerminalWiring.h"
#include "support/DeviceSettings.h"
#include "checkout/paycode/ChulianDepositPayModel.h"
#include "checkout/session/CheckoutEntries.h"
#include "params/session/SessionState.h"
#include "localdb/orders/ReverseJournal.h"
#include "params/money/ReversalJournal.h"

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
    PlanTheKilledCall(server, method, booked, readBack);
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
        EXPECT_TRUE(RunKilledAfterItWrote(
            params::cardop::kDeposit, c, dir / "killed", [this] { static_cast<IMoneyRoad &>(*this).Run(); },
            [this](bool booked) { PlanTheKilledRun(server, MoneyMethod(), ReadBackMethod(), booked); }))
            << "the road never wrote " << c.Name;
        server.ClearFaults();
        toldFrom = cashier.Shown().size();
    }
    void Login() override { params::ResolveAllMoneyRoads(journal, &cashier); }

    TRoadFacts Facts() override
    {
        TRoadFacts facts;
        std::tie(facts.CentreBookings, facts.CentreFen) = Booked(Ledger(), "deposit");
        AddDepositRecords(facts, Ledger(), [this](const std::string &sql) { return Scalar(sql); }, false);
        facts.Open = static_cast<int>(journal.Files().size());
        return facts;
    }
    std::vector<std::string> Told() override { return ToldSince(); }

protected:
    //! What the deposit screen reads: the card type, the tender, the member and card parameters,
    //! and card 101 (balance 100) at the centre.
    void PutDepositScreenLists(const char *tender)
    {
        PutCardType(0, true, true);
        PutTenders({tender});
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
    }
    //! The deposit screen over this centre and the till's database, its cashier depositing
    //! `money` paid by `tender` (the screen's result 1 when it was stored).
    cards::CardDepositParts DepositScreenParts(std::string tender, std::string money)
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
        parts.RunScreen = [tender = std::move(tender), money = std::move(money)](cards::CardDepositModel &screen) {
            screen.SelectPaymentType(tender);
            screen.SetPaymentText(money);
            screen.Deposit();
            return screen.Result() == 1 ? 1 : 2;
        };
        return parts;
    }
    //! Once the fixture is set up; `payments` reads a payment in flight back (null: cannot tell).
    void RegisterResolvers(params::TPaymentReadBack payments = {})
    {
        params::TCardOpServices resolving;
        resolving.ReadBackPayment = std::move(payments);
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
        PutDepositScreenLists("现金");
        RegisterResolvers();
    }
    ~CardCashDepositRoad() override { TearDown(); }

    bool Meets(const TFaultCase &c) const override
    {
        // cash is in the drawer before anything is sent: the deposit has no payment in flight
        return c.Kind != ECaseKind::Stopped || c.Stage != params::TMoneyStage::InFlight;
    }

    //! The member centre stops once the card is read: nothing listens where the deposit goes, so
    //! it never leaves the till (the cash in the drawer is handed back).
    bool FaultsItsPayment(const TFaultCase &c) override
    {
        m_depositNeverLeaves = c.Kind == ECaseKind::PaymentNotSent;
        return m_depositNeverLeaves;
    }

    void Run() override
    {
        cards::CardDepositParts parts = DepositScreenParts("现金", kMoneyText);
        if (m_depositNeverLeaves)
            parts.RemoteDeposit = [this](const model::TCardDeposit &d) {
                callers.caller.Update([](services::TJsonCallerSettings &s) { s.Port = services::testing::ClosedLoopbackPort(); });
                return member->Deposit(d);
            };
        (void)cards::ShowCardDepositForm("6200000101", "", 101, cards::kMediumMagnetic, parts);
    }
    std::string AmountText() const override { return "50.00"; }

private:
    static constexpr const char *kMoneyText = "50";
    bool m_depositNeverLeaves = false;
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
    //! The till killed inside the debit's post, right after its entry was written in flight: the
    //! post books or not, its reply and that run's read-backs lost.
    void LeaveStopped(const TFaultCase &c) override
    {
        EXPECT_TRUE(RunKilledAfterItWrote(
            cards::kCardDebitJournalKind, c, debitJournal.Journal().Folder().parent_path() / "killed",
            [this] { Run(); },
            [this](bool booked) { PlanTheKilledRun(server, MoneyMethod(), ReadBackMethod(), booked); }))
            << "the road never wrote " << c.Name;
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

//! The reverse settlement's card step of an order paid 30.00 by a magnetic card: the order's
//! reversal entry opened before any money goes back, its card step in flight before the card's
//! dialog gives the card its money back under the sale's payment number, then the order stored
//! reversed and its entry finished, as the sale screen's reversal does. A stop inside the card
//! refund leaves the card's entry, read back at the login by the order's reversal read (never by
//! the shared number), and the reversal named as one to finish; the cashier's next reversal of
//! the order credits the card nothing twice.
class ReversalCardStepRoad final : public CardRoadBase, public IMoneyRoad
{
public:
    ReversalCardStepRoad()
    {
        SetUp();
        ServeCard(MakeCard(101, 100));
        auto order = Settled({30}, {{101, 30, cards::kMediumMagnetic}});
        cards::TCardDebitModelDebitor real(DebitParts());
        cards::OrderDebitParts parts = OrderParts(real);
        cards::CardConsumeFormFlags flags;
        EXPECT_TRUE(cards::ShowCardConsumeForm(parts, *order, flags));
        number = order->OrderNo;
        paymentNo = Line(*order).PaymentNo;
        params::RegisterMoneyResolver(cards::kCardDebitJournalKind,
                                       [this](params::TMoneyEntry &entry, const params::TMoneyJournal &journal) {
                                           return cards::ResolveCardDebitEntry(DebitParts(), entry, journal);
                                       });
        params::RegisterMoneyResolver(params::moneykind::kReversal,
                                       params::ReversalResolver(
                                           {}, [this](const std::string &no) { return params::OrderStoredReversed(orders, no); },
                                           pool.get()));
        toldFrom = cashier.Shown().size();
    }
    ~ReversalCardStepRoad() override
    {
        params::UnregisterMoneyResolver(params::moneykind::kReversal);
        params::UnregisterMoneyResolver(cards::kCardDebitJournalKind);
        TearDown();
    }

    fakecenter::TenantServer &Centre() override { return server; }
    std::string MoneyMethod() const override { return "CardRPC.consume"; }
    std::string ReadBackMethod() const override { return "CardJsonRPC.readUnCardConsumeByOrderNo"; }
    bool Meets(const TFaultCase &c) const override
    {
        // the card's dialog tries the refund three times: one refused is followed by the next,
        // which the centre books
        if (c.Kind == ECaseKind::Refused)
            return false;
        // the card's refund is in flight from its entry to the stored reversal; numbered: the
        // reversal opened, nothing sent
        return c.Kind != ECaseKind::Stopped || c.Stage == params::TMoneyStage::InFlight
               || c.Stage == params::TMoneyStage::Numbered;
    }

    void Run() override
    {
        using S = params::TMoneyStage;
        const params::TReversalJournal reversals(dir.Path());
        reversals.Open(number, "2024-03-01 10:00:00");
        const std::vector<params::TReversalStep> steps = reversals.Find(number);
        const params::TReversalStep *sent = params::FindReversalStep(steps, kChannel);
        auto work = orders.Read(number);
        if (!sent || sent->Stage != S::Done) {
            reversals.Mark(number, {kChannel, kChannel, {}, {}, 30, S::InFlight});
            cards::TCardDebitModelDebitor real(DebitParts());
            services::TPeerOutcome outcome = services::TPeerOutcome::Refused("");
            (void)cards::ShowAnitPaymenyCardConsumeForm(OrderParts(real), *work, &outcome);
            if (!outcome.IsDone()) {
                reversals.Mark(number, {kChannel, kChannel, {}, {}, 30, outcome.IsUnknown() ? S::Unknown : S::Refused});
                return;
            }
            reversals.MarkDone(number, kChannel);
        }
        // the anti-settlement stores the reversal, then its entry becomes the reversal's record
        model::TInvoiceChange change;
        change.SystemBookCode = "1001";
        change.BranchNum = 7;
        change.ShiftTableNum = work->ShiftTableNum;
        change.ShiftTableBizday = work->ShiftTableBizDay;
        change.OrderNo = number;
        change.InvoiceChangeDate = clock->Now();
        change.InvoiceChangeMoney = work->OrderPaymentMoney;
        (void)orders.AntiPay(work.get(), &change);
        reversals.Finish(number, pool.get());
    }
    void LeaveStopped(const TFaultCase &c) override
    {
        // numbered: the reversal's entry opened, nothing sent; in flight: the card's refund, which
        // goes out (booked, its reply lost, or failed on its way), its tries and read-backs lost
        const params::TMoneyStage stage = c.Stage;
        const auto at = [stage](const params::TMoneyEntry &entry) {
            if (stage == params::TMoneyStage::Numbered)
                return entry.Kind == params::moneykind::kReversal && params::TReversalJournal::StepsOf(entry).empty();
            return entry.Kind == cards::kCardDebitJournalKind && entry.Stage == stage;
        };
        EXPECT_TRUE(RunKilledAfterItWrote(
            at, c, dir.Path() / "killed", [this] { Run(); },
            [this](bool booked) {
                for (int i = 0; i < 3; ++i)
                    PlanTheKilledRun(server, MoneyMethod(), "CardJsonRPC.readCardConsume", booked && i == 0);
                for (int i = 0; i < 4; ++i)
                    server.PlanFault(ReadBackMethod(), {fakecenter::TenantFault::Kind::Http502});
            }))
            << "the road never wrote " << c.Name;
        server.ClearFaults();
        toldFrom = cashier.Shown().size();
    }
    void Login() override
    {
        params::ResolveAllMoneyRoads(debitJournal.Journal(), &cashier);
        // the cashier reverses the order again from the transaction query while its reversal is open
        if (params::TReversalJournal(dir.Path()).IsOpen(number))
            Run();
    }

    TRoadFacts Facts() override
    {
        TRoadFacts facts;
        for (const fakecenter::PeerLedgerEntry &entry : Ledger().EntriesOf("consume"))
            if (entry.Request.value("consumeBillNum", "") == paymentNo
                && fakecenter::routes::Number(fakecenter::routes::At(entry.Request, "consumeMoney"))
                       < 0) {
                ++facts.CentreBookings;
                facts.CentreFen += entry.Fen; // what goes back onto the card
            }
        for (const localdb::TReverseJournalRow &row : localdb::TReverseJournal(pool.get()).Find(number))
            if (row.Channel == kChannel) {
                ++facts.TillRecords;
                facts.TillFen += std::llround(std::fabs(row.Amount) * 100);
            }
        facts.Open = static_cast<int>(debitJournal.Journal().Files().size());
        return facts;
    }
    std::vector<std::string> Told() override { return ToldSince(); }
    std::string AmountText() const override { return "30.00"; }

private:
    static constexpr const char *kChannel = "储值卡";
    cards::CardDebitParts DebitParts()
    {
        cards::CardDebitParts parts = Parts();
        parts.Prompt = &cashier;
        return parts;
    }
    cards::OrderDebitParts OrderParts(cards::ICardDebitor &debitor) { return OrderDebitPartsOf(debitor, cashier); }

    std::string number;
    std::string paymentNo;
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

    //! The card user issued to a member first, then the balance carried over by its deposit.
    std::vector<std::string> MoneyCalls() const override { return {"CardRPC.deposit", "CustomerRPC.deliver"}; }

    bool Meets(const TFaultCase &c) const override
    {
        // the deposit's entry is in flight from its first write: it is never left numbered; and
        // the card taken over carries its balance, no money taken at the till: from its post it
        // goes straight to the centre's record
        return c.Kind != ECaseKind::Stopped
               || (c.Stage != params::TMoneyStage::Numbered && c.Stage != params::TMoneyStage::Done);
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

struct TillStopped
{};

//! A magnetic card's deposit of 50.00 paid by bank card at the till's terminal (a scripted CCB
//! terminal behind the real dispatch and its log), or by the customer's code at the 触联
//! terminal (its pay-code dialog through the checkout's entry, the customer scanning), the till
//! stopped inside the terminal's call: the deposit's entry in flight under its number, naming the
//! call, and the call's row "PENDING" as the kill leaves it. The login reads the payment back
//! from that row, the slip asked of the cashier once.
class CardTerminalDepositRoad final : public DepositRoadBase
{
public:
    explicit CardTerminalDepositRoad(bool byChulianCode = false)
        : m_byCode(byChulianCode)
        , m_terminal(byChulianCode ? devices::bankterm::TerminalLayout::Chulian : devices::bankterm::TerminalLayout::Ccb)
    {
        SetUp();
        PutDepositScreenLists(Tender());
        // the till's terminal
        auto settings = std::make_shared<config::TRetailPosConfig>(testsupport::TempDeviceSettings());
        settings->MisAllinPay.Enabled = true;
        settings->MisAllinPay.PayType = BankType();
        state.PosSettings = settings;
        m_sim = std::make_shared<devices::SimulatedBackend>();
        m_backends.Use(bankterm::testing::LibraryOf(Layout()), m_sim);
        m_libraries = std::make_unique<devices::VendorLibraryRegistry>(dir.Path(), m_backends, &cashier);
        m_dispatch = std::make_unique<devices::bankterm::TBankTerminalDispatch>(devices::bankterm::TBankTerminalParts{
            *m_libraries, dir.Path(), &cashier, pool.get(), {}, [] { return 456; }});
        m_terminal.Install(*m_sim);
        const std::filesystem::path library = dir.Path() / "lib" / bankterm::testing::LibraryOf(Layout());
        std::filesystem::create_directories(library.parent_path());
        core::WriteFileAtomically(library, "MZ");
        platform::SettingsFile::InProgramDir(dir.Path())
            .Write(m_byCode ? devices::bankfile::ChulianKey : devices::bankfile::BankposKey, library.string());
        EXPECT_TRUE(m_dispatch->LoadBankTerminalLibrary());
        checkout::CheckoutEntryRoads roads;
        // the checkout's 触联 pay-code dialog, the customer scanning the terminal's code
        roads.ChulianDeposit = [this](model::TCardDeposit &deposit, const checkout::TTerminalCallStarting &starting) {
            checkout::TChulianDepositParts dialog{
                cashier, m_memos,
                [this, &starting](const std::string &payTypeName, const std::string &payCode,
                                  const std::string &depositFid, double amount) {
                    checkout::TChulianCharge charge;
                    std::string trace;
                    charge.Outcome = m_dispatch->ChulianPayDepositCode(payTypeName, payCode, depositFid, amount, trace,
                                                                       charge.Message, starting);
                    return charge;
                }};
            dialog.CustomerScans = true;
            return checkout::ShowChulianDepositPay([](checkout::ChulianDepositPayModel &model) { model.Ok(); },
                                                   std::move(dialog), deposit);
        };
        m_entry = std::make_unique<checkout::CheckoutEntries>(std::move(roads));
        m_channels = std::make_unique<shell::TCardScreensBankTerminal>([this] { return m_dispatch.get(); },
                                                                       [this] { return m_entry.get(); });
        // the cashier reads the terminal's slip at the login, as the case says
        cashier.ThreeAnswers = [this](const std::string &) { return m_slip; };
        cashier.NumberString = [](const std::string &) -> std::optional<std::string> { return std::string(kTrace); };
        RegisterResolvers([this](params::TMoneyEntry &entry, std::string &why) {
            return checkout::CardOpTerminalPaymentHeldBySlip(pool.get(), entry, &cashier, why);
        });
    }
    ~CardTerminalDepositRoad() override
    {
        m_channels.reset();
        m_entry.reset();
        m_dispatch.reset();
        m_libraries.reset();
        TearDown();
    }

    //! The deposit screen pays at the terminal, and the till's process ends inside the terminal's
    //! call, the card charged or not (or before the call's row, when `beforeTheRow`): the row as
    //! the dispatch stored it before the call, "PENDING".
    void StopInsideTheCall(bool charges, bool beforeTheRow)
    {
        m_sim->Respond(m_byCode ? "ChulianTrans" : "mispos",
                       [this, charges](const std::vector<devices::VendorArg> &) -> std::int64_t {
                           if (charges)
                               m_charges.push_back(kTrace);
                           throw TTillKilled{};
                       });
        TStoppingChannels stopping(*m_channels, beforeTheRow);
        cards::CardDepositParts parts = Parts(stopping);
        bool stopped = false;
        try {
            (void)cards::ShowCardDepositForm("6200000101", "", 101, cards::kMediumMagnetic, parts);
        } catch (const TTillKilled &) {
            stopped = true;
        } catch (const TillStopped &) {
            stopped = true;
        }
        EXPECT_TRUE(stopped) << "the deposit went on past the stop";
        m_terminal.Install(*m_sim);
        toldFrom = cashier.Shown().size();
    }
    //! The login's one resolve, the terminal's log a road of it; `slip` the cashier's answer to a
    //! slip question (1 charged, 3 nothing charged, 2 later).
    params::TMoneySummary ResolveAtLogin(int slip)
    {
        m_slip = slip;
        // a till started over an older till's folder takes its files in
        const params::TMoneyJournal upgraded(dir.Path());
        params::RegisterMoneyRoad(params::moneyroad::kAllinpay, LogRoad());
        params::TMoneySummary summary = params::ResolveAllMoneyRoads(journal, &cashier);
        params::UnregisterMoneyRoad(params::moneyroad::kAllinpay);
        return summary;
    }
    //! The deposit's file as an older till left it there: "intent", that till naming no call of it.
    void LeaveAsTheOlderTill()
    {
        for (const std::filesystem::path &file : journal.Files()) {
            params::TMoneyEntry entry = params::TMoneyJournal::Read(file);
            WriteOlderTillFile(dir.Path(), std::move(entry), params::TMoneyStage::Numbered);
            std::filesystem::remove(file);
        }
    }
    //! What the terminal's log still names open after the login.
    std::size_t LogRoadOpen() { return LogRoad().Open().size(); }
    const std::vector<std::string> &BankCharges() const { return m_charges; }
    std::string DepositNo()
    {
        for (const std::filesystem::path &file : journal.Files())
            return params::TMoneyJournal::Read(file).DocumentNum;
        return m_lastNo;
    }
    //! The trace number the till's deposit record holds, empty without one.
    std::string StoredTrace()
    {
        soci::session &connection = pool->GetConnection();
        std::string value;
        soci::indicator ind = soci::i_ok;
        connection << "SELECT FIRST 1 deposit_billref FROM card_deposit", soci::into(value, ind);
        localdb::FinishAutoStatement(connection, true);
        return ind == soci::i_ok ? value : std::string();
    }

    void Run() override {}
    std::string AmountText() const override { return "50.00"; }
    bool Meets(const TFaultCase &) const override { return false; }

private:
    static constexpr const char *kCardTender = "银联卡";
    static constexpr const char *kCodeTender = "触联线上结算";
    static constexpr const char *kBank = "中国建行";
    static constexpr const char *kChulian = "触联天下";
    static constexpr const char *kTrace = "000777";

    const char *Tender() const { return m_byCode ? kCodeTender : kCardTender; }
    const char *BankType() const { return m_byCode ? kChulian : kBank; }
    devices::bankterm::TerminalLayout Layout() const
    {
        return m_byCode ? devices::bankterm::TerminalLayout::Chulian : devices::bankterm::TerminalLayout::Ccb;
    }

    //! The card screens' terminal, the till stopped inside its call.
    class TStoppingChannels final : public cards::ICardPaymentChannels
    {
    public:
        TStoppingChannels(cards::ICardPaymentChannels &real, bool beforeTheRow)
            : m_real(real)
            , m_beforeTheRow(beforeTheRow)
        {}
        services::TPeerOutcome PayAmountByBankTerminal(const std::string &transaction, int kind,
                                                       const std::string &voucher, const std::string &payType,
                                                       const std::string &documentNo, double amount,
                                                       std::string &traceNo, std::string &error,
                                                       const cards::TTerminalCallStarting &starting) override
        {
            (void)m_real.PayAmountByBankTerminal(transaction, kind, voucher, payType, documentNo, amount, traceNo,
                                                 error, Stopping(starting));
            throw TillStopped{};
        }
        services::TPeerOutcome PayAmountByRuralBankTerminal(const std::string &, int, const std::string &, double,
                                                            std::string &, std::string &,
                                                            const cards::TTerminalCallStarting &) override
        {
            throw TillStopped{};
        }
        services::TPeerOutcome PayAmountByChulianTerminal(const std::string &, int, const std::string &,
                                                          const std::string &, double, std::string &, std::string &,
                                                          const cards::TTerminalCallStarting &) override
        {
            throw TillStopped{};
        }
        services::TPeerOutcome PayDepositByChulianCode(model::TCardDeposit &deposit,
                                                       const cards::TTerminalCallStarting &starting) override
        {
            (void)m_real.PayDepositByChulianCode(deposit, Stopping(starting));
            throw TillStopped{};
        }
        bool PayDepositByRuralBankCode(model::TCardDeposit &, std::string &,
                                       const cards::TTerminalCallStarting &) override
        {
            throw TillStopped{};
        }
        void AnswerLastCallBySlip(const std::string &) override {}

        std::string LogId;

    private:
        //! The screen's own note of the call, then the stop before the call's row when asked.
        cards::TTerminalCallStarting Stopping(const cards::TTerminalCallStarting &starting)
        {
            return [this, &starting](const std::string &logId) {
                starting(logId);
                LogId = logId;
                if (m_beforeTheRow)
                    throw TillStopped{};
            };
        }

        cards::ICardPaymentChannels &m_real;
        bool m_beforeTheRow;
    };

    cards::CardDepositParts Parts(cards::ICardPaymentChannels &channels)
    {
        cards::CardDepositParts parts = DepositScreenParts(Tender(), "50");
        parts.Channels = &channels;
        parts.MisAllinPayEnabled = true;
        parts.MisAllinPayType = BankType();
        return parts;
    }
    params::TMoneyRoad LogRoad()
    {
        return checkout::AllinpayLogRoad([this] { return pool.get(); }, [this] { return clock->Now(); }, dir.Path(),
                                         [this]() -> core::IPrompt * { return &cashier; });
    }

    bool m_byCode;
    devices::DeviceBackendRegistry m_backends;
    std::shared_ptr<devices::SimulatedBackend> m_sim;
    std::unique_ptr<devices::VendorLibraryRegistry> m_libraries;
    std::unique_ptr<devices::bankterm::TBankTerminalDispatch> m_dispatch;
    std::unique_ptr<shell::TCardScreensBankTerminal> m_channels;
    devices::bankterm::TScriptedTerminal m_terminal;
    params::TPayCodeMemos m_memos;
    std::unique_ptr<checkout::CheckoutEntries> m_entry;
    int m_slip = 2;
    std::vector<std::string> m_charges;
    std::string m_lastNo;
};

// A card deposit paid at the bank terminal (an amount call, or the customer's code at the 触联
// terminal) and left in flight by a stop inside the terminal's call is settled at the login by what the terminal's slip says of that call: charged, the
// deposit is booked once under its number with the slip's trace number; nothing charged, it is
// closed and nothing is booked; not read yet, or no row of the call, it stays open and stops the
// shift close. The cashier meets the deposit once: by the slip question (the terminal log's road
// does not ask of the same call again, and the one message does not name it as open), or, where
// no slip can decide it, as its line in the one message.
TEST(CardTerminalDepositAtTheLogin, IsSettledByTheSlipOfItsCallAndMetOnce)
{
    struct Case
    {
        const char *Name;
        bool ByCode;       //!< paid by the customer's code at the 触联 terminal
        bool Charges;      //!< the terminal charged the card before the stop
        bool BeforeTheRow; //!< the stop came before the call's row was stored
        int Slip;          //!< the cashier's answer to the slip question
        bool Asked;        //!< the slip question is put (once)
        bool Booked;       //!< the centre and the till hold the deposit after the login
        bool StillOpen;    //!< the shift close is still stopped by it
    };
    const Case cases[] = {
        {"charged, the slip read as charged", false, true, false, 1, true, true, false},
        {"declined, the slip read as nothing charged", false, false, false, 3, true, false, false},
        {"charged, the slip not at hand yet", false, true, false, 2, true, false, true},
        {"stopped before the call's row", false, false, true, 1, false, false, true},
        {"a 触联 code charged, the slip read as charged", true, true, false, 1, true, true, false},
        {"a 触联 code declined, the slip read as nothing charged", true, false, false, 3, true, false, false},
        {"a 触联 code charged, the slip not at hand yet", true, true, false, 2, true, false, true},
        {"a 触联 code stopped before the call's row", true, false, true, 1, false, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        CardTerminalDepositRoad road(c.ByCode);
        road.StopInsideTheCall(c.Charges, c.BeforeTheRow);
        const std::string number = road.DepositNo();
        ASSERT_FALSE(number.empty());
        const params::TMoneySummary summary = road.ResolveAtLogin(c.Slip);
        const std::vector<std::string> told = road.Told();
        int questions = 0;
        int others = 0;
        for (const std::string &text : told) {
            if (text.find(number) == std::string::npos)
                continue;
            if (text.find("银行卡交易结果未知") != std::string::npos)
                ++questions;
            else if (text.find("以下操作已核实完成") == std::string::npos)
                ++others; // the one message naming it open
        }
        // the terminal log's road asks of no call of the deposit: every question names the deposit
        int allQuestions = 0;
        for (const std::string &text : told)
            allQuestions += text.find("银行卡交易结果未知") != std::string::npos ? 1 : 0;
        EXPECT_EQ(allQuestions, questions) << ::testing::PrintToString(told);
        EXPECT_EQ(questions, c.Asked ? 1 : 0) << ::testing::PrintToString(told);
        EXPECT_EQ(others, c.StillOpen && !c.Asked ? 1 : 0) << ::testing::PrintToString(told);
        const TRoadFacts facts = road.Facts();
        EXPECT_EQ(facts.CentreBookings, c.Booked ? 1 : 0) << facts;
        EXPECT_EQ(facts.CentreFen, c.Booked ? 5000 : 0) << facts;
        EXPECT_EQ(facts.TillRecords, c.Booked ? 1 : 0) << facts;
        EXPECT_EQ(road.BankCharges().size(), c.Charges && !c.BeforeTheRow ? 1u : 0u);
        if (c.Booked)
            EXPECT_EQ(road.StoredTrace(), "000777") << "the slip's trace number is the deposit's reference";
        EXPECT_EQ(facts.Open, c.StillOpen ? 1 : 0) << facts;
        EXPECT_EQ(road.LogRoadOpen(), 0u) << "the call is named as the deposit, not again as a call";
        EXPECT_EQ(summary.OpenText.find(number) != std::string::npos, c.StillOpen) << summary.OpenText;
    }
}

// An older till's deposit paid at the terminal, that till stopped inside the terminal's call: its
// file says "intent" and names no call, and the terminal's row of an amount form carries no
// number of the deposit, so nothing ties the row to it. The login takes it in in flight and it
// stays open, named at every login with its number and amount, nothing booked for it, for a
// person to close, whatever the slip says of the call.
TEST(OlderTillTerminalDeposit, LeftInsideTheCallItStaysOpenAndNamedAtEveryLogin)
{
    for (const bool charges : {true, false}) {
        SCOPED_TRACE(charges ? "charged" : "declined");
        CardTerminalDepositRoad road;
        road.StopInsideTheCall(charges, false);
        const std::string number = road.DepositNo();
        ASSERT_FALSE(number.empty());
        road.LeaveAsTheOlderTill();
        for (int login = 0; login < 2; ++login) {
            SCOPED_TRACE(login);
            const params::TMoneySummary summary = road.ResolveAtLogin(charges ? 1 : 3);
            EXPECT_NE(summary.OpenText.find(number), std::string::npos) << summary.OpenText;
            EXPECT_NE(summary.OpenText.find("50.00"), std::string::npos) << summary.OpenText;
            const TRoadFacts facts = road.Facts();
            EXPECT_EQ(facts.Open, 1) << facts;
            EXPECT_EQ(facts.CentreBookings, 0) << facts;
            EXPECT_EQ(facts.TillRecords, 0) << facts;
        }
    }
}

const int kCardCashDepositRow = AddRow({"cardCashDeposit",
                                        {params::cardop::kDeposit},
                                        [] { return std::make_unique<CardCashDepositRoad>(); }});
const int kCardDebitRow = AddRow({"cardDebit",
                                  {cards::kCardDebitJournalKind},
                                  [] { return std::make_unique<CardDebitRoad>(); }});
const int kReversalCardStepRow = AddRow({"reversalCardStep",
                                         {cards::kCardDebitJournalKind, params::moneykind::kReversal},
                                         [] { return std::make_unique<ReversalCardStepRoad>(); }});
const int kTakeoverRow = AddRow({"originalCardTakeover",
                                 {params::cardop::kDeposit},
                                 [] { return std::make_unique<TakeoverRoad>(); }});

} // namespace
} // namespace conformance
