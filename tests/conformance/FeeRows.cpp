// The member-card screens' fees at the member centre: a card's renewal and replacement, a paid
// membership, a times card and goods bought with points, each paid in cash or online at the
// payment service of the row's centre (whose ledger is the customer's money, read back by the
// till's own appeal under the pay number) and booked at the centre under the till's own number,
// read back by that number (or the member's cards) before anything is sent again.
#include "MoneyRoadTable.h"

#include "CardRenewalFixture.h"
#include "CardReplaceFixture.h"
#include "KillAfterWrite.h"
#include "OkPrompt.h"
#include "PaidMembershipFixture.h"
#include "PointPurchaseFixture.h"
#include "ServicePayments.h"
#include "TimesCardFixture.h"
#include "checkout/settle/TerminalCharges.h"
#include "params/members/CardOpResolvers.h"
#include "shell/wiring/TimesCardWiring.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>

namespace conformance {
namespace {

//! The centre's entries of a kind and their sum; `fenOf` the money of one where the entry
//! keeps none of its own.
std::pair<int, long long> LedgerSum(fakecenter::PeerLedger &ledger, const char *kind,
                                    const std::function<long long(const fakecenter::PeerLedgerEntry &)> &fenOf = {})
{
    int count = 0;
    long long fen = 0;
    for (const fakecenter::PeerLedgerEntry &entry : ledger.EntriesOf(kind)) {
        ++count;
        fen += fenOf ? fenOf(entry) : entry.Fen;
    }
    return {count, fen};
}

//! Runs a fee's road killed right after it wrote its entry of `kind` at the case's stage, the
//! journal's files left as they were then. A kill inside the online payment lets the customer's
//! payment go out as the case says (taken, its answer and the appeals lost; or failed on its way);
//! any other kill stops the road at that write. False when the road never wrote that stage.
bool RunKilledAt(const std::string &kind, const TFaultCase &c, const params::TMoneyJournal &journal,
                 fakecenter::TenantServer &server, ServiceFeeChannel *channel, const std::function<void()> &run)
{
    const bool left = RunKilledAfterItWrote(
        kind, c, journal.Folder().parent_path() / "killed", run, [&](bool booked) {
            if (!channel)
                return; // a cash fee's stops all come before or after its calls
            if (booked) {
                channel->LoseTheReply();
                return;
            }
            server.PlanFault(ServiceFeeChannel::kPaymentMethod, {fakecenter::TenantFault::Kind::Http502});
            channel->AppealsCannotAnswer(8);
        });
    server.ClearFaults();
    return left;
}

//! What the login told the cashier: an operation still open is named by the one resolve itself,
//! with its number and amount, whatever the screen said before.
class ToldAtLogin
{
public:
    std::vector<std::string> Told() const { return told; }
    std::vector<std::string> ShownOnScreen() const { return cashier.Shown(); }
    void LoginWith(const params::TMoneyJournal &journal)
    {
        const std::size_t from = cashier.Shown().size();
        params::ResolveAllMoneyRoads(journal, &cashier);
        const std::vector<std::string> shown = cashier.Shown();
        told.insert(told.end(), shown.begin() + static_cast<std::ptrdiff_t>(from), shown.end());
    }

    checkouttest::OkPrompt cashier;

private:
    std::vector<std::string> told;
};

//! The till's own copy of a renewal or a replacement, once per number, with its money.
void KeepCopy(std::map<std::string, long long> &kept, const model::TRelatCard &r)
{
    kept[r.RelatCardFid] = std::llround(r.RelatCardMoney * 100);
}
void KeepCopy(std::map<std::string, long long> &kept, const model::TReplaceCard &r)
{
    kept[r.ReplaceCardFid] = std::llround(r.ReplaceCardMoney * 100);
}

//! The card journal's resolvers as the till registers them, over the test's centre, the till's
//! own copies of renewals and replacements kept by number and money.
class CardOpResolving
{
public:
    CardOpResolving(params::TCardOpServices services, std::map<std::string, long long> &kept)
    {
        services.StoreRenewal = [&kept](const model::TRelatCard &r) { KeepCopy(kept, r); };
        services.StoreReplacement = [&kept](const model::TReplaceCard &r) { KeepCopy(kept, r); };
        params::RegisterCardOpResolvers(services);
    }
    ~CardOpResolving()
    {
        for (const char *kind : {params::cardop::kDeposit, params::cardop::kReverseDeposit, params::cardop::kConsume,
                                 params::cardop::kRenewal, params::cardop::kReplace})
            params::UnregisterMoneyResolver(kind);
    }
    CardOpResolving(const CardOpResolving &) = delete;
    CardOpResolving &operator=(const CardOpResolving &) = delete;
};

//! The centre's card-ledger records of a kind (their money in the record's `moneyField`), the
//! till's kept copies and the journal's open entries.
TRoadFacts CardOpFacts(fakecenter::TenantState &tenant, const char *kind, const char *moneyField,
                       const std::map<std::string, long long> &kept, const params::TMoneyJournal &journal)
{
    TRoadFacts facts;
    std::tie(facts.CentreBookings, facts.CentreFen) =
        LedgerSum(tenant.Ledger(fakecenter::cards::kCardLedger), kind, [moneyField](const auto &entry) {
            return std::llround(entry.Request.value(moneyField, 0.0) * 100);
        });
    facts.TillRecords = static_cast<int>(kept.size());
    for (const auto &[fid, fen] : kept)
        facts.TillFen += fen;
    facts.Open = static_cast<int>(journal.Files().size());
    return facts;
}

//! The member centre of a member-centre fixture's loopback callers, and the read-back of an
//! online fee's payment; a fee charged at the bank terminal is read from the terminal's log, as
//! the till's wiring reads it.
params::TCardOpServices CentreOf(params::testing::LoopbackCaller &callers, params::TPaymentReadBack readBack)
{
    params::TCardOpServices services;
    services.Members = [&callers] { return services::rpc::CoMemberRpcService::Create(callers); };
    services.ReadBackPayment = [online = std::move(readBack)](params::TMoneyEntry &entry, std::string &why) {
        if (entry.Peer == params::cardpeer::kTerminal)
            return checkout::CardOpTerminalPaymentHeldBySlip(nullptr, entry, nullptr, why);
        return online ? online(entry, why) : services::EHeld::CannotTell;
    };
    return services;
}

//! A cash fee has no payment in flight: the cashier holds the money before anything is sent.
bool CashMeets(const TFaultCase &c)
{
    return c.Kind != ECaseKind::Stopped || c.Stage != params::TMoneyStage::InFlight;
}

//! How the customer pays a fee: cash in the drawer, or online before the centre is asked.
enum class EFeeTender { Cash, Online };

//! An online fee's customer has paid before the centre is asked: a refusal of the booking is
//! asked again until the paid fee is booked (the money is the customer's), so a refusal is no
//! case the road meets; a kill inside the payment is (the payment read back by its number).
bool FeeMeets(EFeeTender tender, const TFaultCase &c)
{
    if (tender == EFeeTender::Cash)
        return CashMeets(c);
    return c.Kind != ECaseKind::Refused;
}

//! Whether the case stops the road at one of the stages it never writes its entry at: a kill
//! there is no point the road passes, so no case it meets.
bool StopsWhereItNeverWrites(const TFaultCase &c, std::initializer_list<params::TMoneyStage> never)
{
    return c.Kind == ECaseKind::Stopped && std::find(never.begin(), never.end(), c.Stage) != never.end();
}

//! An online fee's customer pays, and neither the service's answer nor the appeal comes back; a
//! cash fee charges no channel.
bool LoseThePaymentsReply(EFeeTender tender, ServiceFeeChannel &channel)
{
    if (tender != EFeeTender::Online)
        return false;
    channel.LoseTheReply();
    return true;
}

//! An online fee's charge is lost on its way to the service (the customer paid nothing), and the
//! appeal cannot tell; a cash fee charges no channel.
bool LoseThePaymentOnItsWayOut(EFeeTender tender, ServiceFeeChannel &channel)
{
    if (tender != EFeeTender::Online)
        return false;
    channel.LoseTheCharge();
    return true;
}

//! The remote calls that move a fee's money: the booking's, and the payment service's charge of
//! the customer's code when the fee is paid online.
std::vector<std::string> FeeMoneyCalls(std::vector<std::string> calls, EFeeTender tender)
{
    if (tender == EFeeTender::Online)
        calls.push_back(ServiceFeeChannel::kPaymentMethod);
    return calls;
}

// --- the renewal of a magnetic card, its fee in cash ------------------------------------------

class RenewalRoad final : public cards::CardRenewalTest, public IMoneyRoad, private ToldAtLogin
{
public:
    explicit RenewalRoad(EFeeTender tender)
        : tender(tender)
    {
        CentralCard(51, "磁条卡", Day(2026, 4, 2));
    }
    void TestBody() override {}

    fakecenter::TenantServer &Centre() override { return server; }
    std::vector<std::string> MoneyCalls() const override { return FeeMoneyCalls({MoneyMethod()}, tender); }
    std::string MoneyMethod() const override { return "CardRPC.relat"; }
    std::string ReadBackMethod() const override { return "CardRPC.findRelatCardByCardUserNum"; }
    bool Meets(const TFaultCase &c) const override { return FeeMeets(tender, c); }
    bool LosesThePaymentsReply() override { return LoseThePaymentsReply(tender, channel); }
    bool LosesThePaymentOnItsWayOut() override { return LoseThePaymentOnItsWayOut(tender, channel); }
    bool FaultsItsPayment(const TFaultCase &c) override { return tender == EFeeTender::Online && channel.Fault(c); }
    bool PressesAgainAfterItsReadBack() override
    {
        pressesAgain = LoseThePaymentsReply(tender, channel);
        return pressesAgain;
    }

    void Run() override
    {
        cards::RenewalParts parts = Parts();
        parts.Prompt = &cashier;
        parts.StoreLocally = [this](const model::TRelatCard &renewal) { KeepCopy(kept, renewal); };
        parts.PaymentTypes = [] { return std::vector<std::string>{"现金", "线上结算"}; };
        channel.Lend(parts);
        parts.BuildPayOrder = [](const model::TRelatCard &renewal, const std::string &code, const std::string &) {
            return ServiceFeeChannel::PayOrder("Y" + renewal.RelatCardFid, renewal.RelatCardMoney, code);
        };
        // the cashier wants one renewal: he presses 续卡 while the screen stays open, and opens a
        // screen that closed with the renewal still open once more (three presses at the most)
        const int presses = pressesAgain ? 3 : 1;
        bool reopened = false;
        for (int press = 0; press < presses;) {
            cards::RenewalModel screen(parts);
            if (!screen.Open("磁条卡", "P51", "", 51))
                return;
            if (tender == EFeeTender::Online)
                screen.SelectPaymentType("线上结算");
            bool closed = false;
            while (!closed && press < presses) {
                closed = screen.Confirm() || screen.Closes();
                ++press;
                server.ClearFaults(); // the channel answers again after the first press
            }
            if (!pressesAgain || (closed && !screen.Closes()) || reopened)
                return;
            reopened = true;
        }
    }
    void LeaveStopped(const TFaultCase &c) override
    {
        EXPECT_TRUE(RunKilledAt(params::cardop::kRenewal, c, journal, server, Channel(),
                                [this] { Run(); }))
            << "the road never wrote " << c.Name;
    }
    void Login() override { LoginWith(journal); }

    TRoadFacts Facts() override
    {
        TRoadFacts facts = CardOpFacts(Tenant(), "relat", "relatCardMoney", kept, journal);
        if (tender == EFeeTender::Online)
            channel.CountTheCustomersMoney(facts);
        return facts;
    }
    std::vector<std::string> Told() override { return ToldAtLogin::Told(); }
    std::vector<std::string> ShownByItsScreens() override { return ShownOnScreen(); }
    std::string AmountText() const override { return "20.00"; }
    std::string NumberText() const override { return "R1"; }

private:
    //! The payment channel a kill inside the payment acts on (none for a cash fee).
    ServiceFeeChannel *Channel() { return tender == EFeeTender::Online ? &channel : nullptr; }

    EFeeTender tender;
    //! The run plays a SecondKeyAfterItsReadBack case out.
    bool pressesAgain = false;
    ServiceFeeChannel channel{center, server, Tenant().Code()};
    //! The till's own copies of renewals, once per number.
    std::map<std::string, long long> kept;
    CardOpResolving resolving{CentreOf(*callers, channel.ReadBack()), kept};
};

// --- the replacement of a lost magnetic card, its fee in cash --------------------------------

class ReplaceRoad final : public cards::CardReplaceTest, public IMoneyRoad, private ToldAtLogin
{
public:
    explicit ReplaceRoad(EFeeTender tender)
        : tender(tender)
        , card(LostCard(74, "磁条卡"))
    {
        typed = "N400";
    }
    void TestBody() override {}

    fakecenter::TenantServer &Centre() override { return server; }
    std::vector<std::string> MoneyCalls() const override { return FeeMoneyCalls({MoneyMethod()}, tender); }
    std::string MoneyMethod() const override { return "CardRPC.replace"; }
    std::string ReadBackMethod() const override { return "CardRPC.findReplaceCardByCardUserNum"; }
    bool Meets(const TFaultCase &c) const override { return FeeMeets(tender, c); }
    bool LosesThePaymentsReply() override { return LoseThePaymentsReply(tender, channel); }
    bool LosesThePaymentOnItsWayOut() override { return LoseThePaymentOnItsWayOut(tender, channel); }
    bool FaultsItsPayment(const TFaultCase &c) override { return tender == EFeeTender::Online && channel.Fault(c); }

    void Run() override
    {
        cards::CardReplaceParts parts = Parts(false);
        parts.Prompt = &cashier;
        parts.StoreLocally = [this](const model::TReplaceCard &replacement) { KeepCopy(kept, replacement); };
        channel.Lend(parts);
        parts.BuildPayOrder = [](const model::TReplaceCard &r, const std::string &code, const std::string &) {
            return ServiceFeeChannel::PayOrder("B" + r.ReplaceCardFid, r.ReplaceCardMoney, code);
        };
        (void)cards::RunCardReplace(Request(*card, 5, 10, tender == EFeeTender::Cash ? "现金" : "线上结算"), parts);
    }
    void LeaveStopped(const TFaultCase &c) override
    {
        EXPECT_TRUE(RunKilledAt(params::cardop::kReplace, c, journal, server, Channel(),
                                [this] { Run(); }))
            << "the road never wrote " << c.Name;
    }
    void Login() override { LoginWith(journal); }

    TRoadFacts Facts() override
    {
        TRoadFacts facts = CardOpFacts(Tenant(), "replace", "replaceCardMoney", kept, journal);
        if (tender == EFeeTender::Online)
            channel.CountTheCustomersMoney(facts);
        return facts;
    }
    std::vector<std::string> Told() override { return ToldAtLogin::Told(); }
    std::vector<std::string> ShownByItsScreens() override { return ShownOnScreen(); }
    std::string AmountText() const override { return "10.00"; }

private:
    //! The payment channel a kill inside the payment acts on (none for a cash fee).
    ServiceFeeChannel *Channel() { return tender == EFeeTender::Online ? &channel : nullptr; }

    EFeeTender tender;
    std::unique_ptr<model::TCardUser> card;
    ServiceFeeChannel channel{center, server, Tenant().Code()};
    //! The till's own copies of replacements, once per number.
    std::map<std::string, long long> kept;
    CardOpResolving resolving{CentreOf(*callers, channel.ReadBack()), kept};
};

// --- a paid membership bought in cash ---------------------------------------------------------

class PaidMemberRoad final : public cardstest::PaidMembershipTest, public IMoneyRoad, private ToldAtLogin
{
public:
    explicit PaidMemberRoad(EFeeTender tender)
        : tender(tender)
    {
        SetUp();
        params::RegisterMoneyResolver(cards::kPaidMemberJournalKind,
                                       [this](params::TMoneyEntry &entry, const params::TMoneyJournal &journal) {
                                           auto centre = services::rpc::CoMemberRpcService::Create(callers);
                                           return cards::ResolvePaidMemberEntry(
                                               entry, journal, *centre, [this](const auto &log) { Save(log); },
                                               channel.ReadBack());
                                       });
    }
    ~PaidMemberRoad() override
    {
        params::UnregisterMoneyResolver(cards::kPaidMemberJournalKind);
        TearDown();
    }
    void TestBody() override {}

    fakecenter::TenantServer &Centre() override { return server; }
    std::vector<std::string> MoneyCalls() const override { return FeeMoneyCalls({MoneyMethod()}, tender); }
    std::string MoneyMethod() const override { return "CustomerRPC.purchase"; }
    std::string ReadBackMethod() const override { return "CustomerRPC.readPurchaseRecord"; }
    bool Meets(const TFaultCase &c) const override
    {
        // a cash purchase is journalled once the cash is taken, at its first write: never numbered alone
        return FeeMeets(tender, c)
               && !(tender == EFeeTender::Cash && StopsWhereItNeverWrites(c, {params::TMoneyStage::Numbered}));
    }
    bool LosesThePaymentsReply() override { return LoseThePaymentsReply(tender, channel); }
    bool LosesThePaymentOnItsWayOut() override { return LoseThePaymentOnItsWayOut(tender, channel); }
    bool FaultsItsPayment(const TFaultCase &c) override { return tender == EFeeTender::Online && channel.Fault(c); }

    void Run() override
    {
        screenParts = Parts();
        screenParts.Prompt = &cashier;
        channel.Lend(screenParts);
        screenParts.BuildPayOrder = [](const model::TVipCardUserLog &log, const std::string &code, const std::string &) {
            return ServiceFeeChannel::PayOrder(log.VipCardUserLogFid + "Y", log.VipCardUserMoney, code);
        };
        cards::PaidMembershipModel screen(screenParts, Member(500, nullptr), "");
        screen.Show();
        if (screen.SelectedLevel() < 0)
            screen.SelectLevel(0);
        screen.SelectPeriod(0);
        screen.SelectTender(tender == EFeeTender::Cash ? 0 : 1); // "现金", "线上结算"
        (void)screen.Deliver();
        screen.Close();
    }
    void LeaveStopped(const TFaultCase &c) override
    {
        EXPECT_TRUE(RunKilledAt(cards::kPaidMemberJournalKind, c, cardJournal, server, Channel(),
                                [this] { Run(); }))
            << "the road never wrote " << c.Name;
    }
    void Login() override { LoginWith(cardJournal); }

    TRoadFacts Facts() override
    {
        TRoadFacts facts;
        std::tie(facts.CentreBookings, facts.CentreFen) = LedgerSum(Tenant().Ledger("paidMembers"), "purchase");
        facts.TillRecords = static_cast<int>(Logs("升级"));
        facts.TillFen = Scalar("SELECT CAST(COALESCE(SUM(vip_card_user_money), 0) * 100 AS BIGINT) FROM "
                               "vip_card_user_log WHERE vip_card_user_type = '升级'");
        facts.Open = static_cast<int>(cardJournal.Files().size());
        if (tender == EFeeTender::Online)
            channel.CountTheCustomersMoney(facts);
        return facts;
    }
    std::vector<std::string> Told() override { return ToldAtLogin::Told(); }
    std::vector<std::string> ShownByItsScreens() override { return ShownOnScreen(); }
    std::string AmountText() const override { return "99.00"; }
    std::string NumberText() const override { return "100107240610020001"; }

private:
    void Save(const model::TVipCardUserLog &log)
    {
        (void)localdb::TLocalCardUserService(pool.get()).SaveVipCardUserLog(&log);
    }

    //! The payment channel a kill inside the payment acts on (none for a cash fee).
    ServiceFeeChannel *Channel() { return tender == EFeeTender::Online ? &channel : nullptr; }

    EFeeTender tender;
    ServiceFeeChannel channel{center, server, Tenant().Code()};
};

// --- a paid membership bought in cash, refunded in cash ---------------------------------------

class CashPaidMemberRefundRoad final : public cardstest::PurchaseRefundTest, public IMoneyRoad, private ToldAtLogin
{
public:
    CashPaidMemberRefundRoad()
    {
        SetUp();
        Bought("L1", 99, "现金");
        params::RegisterMoneyResolver(cards::kPaidMemberRefundJournalKind,
                                       [this](params::TMoneyEntry &entry, const params::TMoneyJournal &journal) {
                                           auto centre = services::rpc::CoMemberRpcService::Create(callers);
                                           return cards::ResolvePaidMemberRefundEntry(
                                               entry, journal, *centre, RefundParts().SaveLog);
                                       });
    }
    ~CashPaidMemberRefundRoad() override
    {
        params::UnregisterMoneyResolver(cards::kPaidMemberRefundJournalKind);
        TearDown();
    }
    void TestBody() override {}

    fakecenter::TenantServer &Centre() override { return server; }
    std::string MoneyMethod() const override { return "CustomerRPC.refundPurchase"; }
    std::string ReadBackMethod() const override { return "CustomerRPC.checkRefundPurchase"; }
    bool Meets(const TFaultCase &c) const override
    {
        // the cash goes back over the counter once the centre has cancelled the purchase: the
        // refund's entry goes from in flight (the cancel sent) to the centre's step, and is never
        // written done
        return !StopsWhereItNeverWrites(c, {params::TMoneyStage::Done});
    }

    void Run() override
    {
        listParts = RefundParts();
        listParts.Prompt = &cashier;
        listMember = Member(501, nullptr);
        cards::PurchaseRefundModel list(listParts, *listMember);
        list.Show();
        (void)list.Refund();
    }
    //! The till killed right after the refund wrote its entry at the case's stage: inside the
    //! centre's cancel (in flight) the first try books or not, its reply lost, and every later try
    //! and check of that run is cut off too; else the refund stops at that write.
    void LeaveStopped(const TFaultCase &c) override
    {
        EXPECT_TRUE(RunKilledAfterItWrote(
            cards::kPaidMemberRefundJournalKind, c, cardJournal.Folder().parent_path() / "killed", [this] { Run(); },
            [this](bool booked) {
                for (int i = 0; i < 3; ++i)
                    PlanTheKilledCall(server, MoneyMethod(), booked && i == 0);
                for (int i = 0; i < 2; ++i)
                    server.PlanFault(ReadBackMethod(), {fakecenter::TenantFault::Kind::Http502});
            }))
            << "the refund never wrote " << c.Name;
        server.ClearFaults();
    }
    void Login() override { LoginWith(cardJournal); }

    TRoadFacts Facts() override
    {
        TRoadFacts facts;
        std::tie(facts.CentreBookings, facts.CentreFen) = LedgerSum(Tenant().Ledger("paidMembers"), "refund");
        facts.TillRecords = static_cast<int>(Logs("退款"));
        // the refund's log carries the money going back as a negative amount
        facts.TillFen = -Scalar("SELECT CAST(COALESCE(SUM(vip_card_user_money), 0) * 100 AS BIGINT) FROM "
                                "vip_card_user_log WHERE vip_card_user_type = '退款'");
        facts.Open = static_cast<int>(cardJournal.Files().size());
        return facts;
    }
    std::vector<std::string> Told() override { return ToldAtLogin::Told(); }
    std::vector<std::string> ShownByItsScreens() override { return ShownOnScreen(); }
    std::string AmountText() const override { return "99.00"; }
};

// --- a times card sold for cash ---------------------------------------------------------------

class TimesCardRoad final : public cardstest::TimesCardJournalTest, public IMoneyRoad, private ToldAtLogin
{
public:
    explicit TimesCardRoad(EFeeTender tender)
        : tender(tender)
    {
        SetUp();
        channel = std::make_unique<ServiceFeeChannel>(center, *server, Tenant().Code());
        fee = channel->FeeParts(cashier);
        params::RegisterMoneyResolver(
            cards::kTimesCardJournalKind, [this](params::TMoneyEntry &entry, const params::TMoneyJournal &journal) {
                return cards::ResolveTimesCardEntry(entry, journal, *member, JournalParts().SaveLog,
                                                    channel->ReadBack());
            });
    }
    ~TimesCardRoad() override
    {
        params::UnregisterMoneyResolver(cards::kTimesCardJournalKind);
        TearDown();
    }
    void TestBody() override {}

    fakecenter::TenantServer &Centre() override { return *server; }
    std::vector<std::string> MoneyCalls() const override { return FeeMoneyCalls({MoneyMethod()}, tender); }
    std::string MoneyMethod() const override { return "CustomerRPC.purchaseExchangeCard"; }
    std::string ReadBackMethod() const override { return "CustomerRPC.findEnableCard"; }
    bool Meets(const TFaultCase &c) const override
    {
        // a cash sale is journalled once the cash is taken and leaves the journal once booked: it
        // is never numbered alone nor marked as held by the centre
        return FeeMeets(tender, c)
               && !(tender == EFeeTender::Cash
                    && StopsWhereItNeverWrites(c, {params::TMoneyStage::Numbered, params::TMoneyStage::Central}));
    }
    bool LosesThePaymentsReply() override { return LoseThePaymentsReply(tender, *channel); }
    bool LosesThePaymentOnItsWayOut() override { return LoseThePaymentOnItsWayOut(tender, *channel); }
    bool FaultsItsPayment(const TFaultCase &c) override { return tender == EFeeTender::Online && channel->Fault(c); }

    void Run() override
    {
        cards::TimesCardPurchaseParts parts = JournalParts();
        parts.Prompt = &cashier;
        parts.PayOnline = shell::TimesCardOnlinePayment(
            fee, cashier,
            [](const model::TVipCardUserLog &log, const std::string &code, const std::string &) {
                return ServiceFeeChannel::PayOrder(log.VipCardUserLogFid + "Y", log.VipCardUserMoney, code);
            },
            nullptr);
        auto customer = std::make_unique<model::TCustomerDTO>();
        customer->CustomerId = 1;
        customer->Phone = "13800000001";
        cards::TimesCardPurchaseModel screen(std::move(parts), std::move(customer));
        screen.Show();
        Choose(screen, tender == EFeeTender::Cash ? "现金" : cards::kOnlineTender);
        bool cancel = false;
        (void)screen.Deliver(cancel);
    }
    void LeaveStopped(const TFaultCase &c) override
    {
        EXPECT_TRUE(RunKilledAt(cards::kTimesCardJournalKind, c, cardJournal, *server,
                                tender == EFeeTender::Online ? channel.get() : nullptr, [this] { Run(); }))
            << "the road never wrote " << c.Name;
    }
    void Login() override { LoginWith(cardJournal); }

    TRoadFacts Facts() override
    {
        TRoadFacts facts;
        std::tie(facts.CentreBookings, facts.CentreFen) =
            LedgerSum(Tenant().Ledger(cardstest::xc::kExchangeLedger), "purchase");
        facts.TillRecords = static_cast<int>(SavedLogs());
        facts.TillFen = Scalar("SELECT CAST(COALESCE(SUM(vip_card_user_money), 0) * 100 AS BIGINT) FROM "
                               "vip_card_user_log WHERE vip_card_user_type = '次卡购买'");
        facts.Open = static_cast<int>(cardJournal.Files().size());
        if (tender == EFeeTender::Online)
            channel->CountTheCustomersMoney(facts);
        return facts;
    }
    std::vector<std::string> Told() override { return ToldAtLogin::Told(); }
    std::vector<std::string> ShownByItsScreens() override { return ShownOnScreen(); }
    std::string AmountText() const override { return "100.00"; }
    std::string NumberText() const override { return "VL1"; }

private:
    EFeeTender tender;
    std::unique_ptr<ServiceFeeChannel> channel;
    //! The fee payment's parts the sale's payment is made through.
    cards::TOnlineFeeParts fee;
};

// --- goods bought with points and money, the money in cash or online -------------------------

class PointPurchaseRoad final : public cards::PointPurchaseTest, public IMoneyRoad, private ToldAtLogin
{
public:
    //! The purchase's income document and the points it buys.
    std::vector<std::string> MoneyCalls() const override
    {
        return FeeMoneyCalls({"BizJsonRPC.saveAndAuditOtherInout", "CustomerRPC.saveConsumePoints"}, tender);
    }
    explicit PointPurchaseRoad(EFeeTender tender)
        : tender(tender)
    {
        ports.Prompt = &cashier;
        dialog.Online = channel.FeeParts(cashier);
        dialog.BuildPayOrder = [](const model::TOtherInout &income, const std::string &code, const std::string &) {
            return ServiceFeeChannel::PayOrder(income.OtherInoutBillNo + "H", income.OtherInoutMoney, code);
        };
        dialog.Centre.StoreOtherInoutLocally = [this](const model::TOtherInout &doc) {
            kept[doc.OtherInoutBillNo] = std::llround(doc.OtherInoutMoney * 100);
        };
        params::RegisterMoneyResolver(
            cards::kPointPurchaseJournal, [this](params::TMoneyEntry &entry, const params::TMoneyJournal &journal) {
                return cards::ResolvePointPurchaseEntry(entry, journal, dialog.Centre, channel.ReadBack());
            });
    }
    ~PointPurchaseRoad() override { params::UnregisterMoneyResolver(cards::kPointPurchaseJournal); }
    void TestBody() override {}

    fakecenter::TenantServer &Centre() override { return server; }
    std::string MoneyMethod() const override { return "BizJsonRPC.saveAndAuditOtherInout"; }
    std::string ReadBackMethod() const override { return "BizJsonRPC.readOtherInout"; }
    bool Meets(const TFaultCase &c) const override
    {
        // the purchase is journalled once its money is taken (or, online, as its payment goes
        // out): never numbered alone
        return FeeMeets(tender, c) && !StopsWhereItNeverWrites(c, {params::TMoneyStage::Numbered});
    }
    bool LosesThePaymentsReply() override { return LoseThePaymentsReply(tender, channel); }
    bool LosesThePaymentOnItsWayOut() override { return LoseThePaymentOnItsWayOut(tender, channel); }
    bool FaultsItsPayment(const TFaultCase &c) override { return tender == EFeeTender::Online && channel.Fault(c); }
    bool PressesAgainAfterItsReadBack() override
    {
        pressesAgain = LoseThePaymentsReply(tender, channel);
        return pressesAgain;
    }

    void Run() override
    {
        if (pressesAgain) {
            // the purchase page's tile, touched again while the page stays open (its dialog closed
            // with the payment left unknown): at most two purchases
            cards::PointPurchasePorts purchase;
            purchase.ShowPointInOutForm = [this](model::TConsumePoint &record, const model::TPointOrderDetail &detail,
                                                 double available) {
                cards::PointPurchaseModel screen(record, detail, available, till, ports, dialog);
                screen.SelectPayment(2);
                const bool made = screen.Ok() == cards::PointPurchaseModel::Outcome::Ok;
                screen.Close();
                server.ClearFaults(); // the channel answers again after the first press
                return made;
            };
            cards::PointPurchasePage page(card, till, ports, purchase);
            page.Fill(Sources(), {});
            for (int press = 0; press < 2 && !page.Tiles().empty(); ++press)
                if (page.Purchase(0))
                    return;
            return;
        }
        const auto record = Record();
        cards::PointPurchaseModel screen(*record, *goods, 500, till, ports, dialog);
        screen.SelectPayment(tender == EFeeTender::Cash ? 1 : 2); // "现金", "线上结算"
        (void)screen.Ok();
        screen.Close();
    }
    void LeaveStopped(const TFaultCase &c) override
    {
        EXPECT_TRUE(RunKilledAt(cards::kPointPurchaseJournal, c, journal, server, Channel(),
                                [this] { Run(); }))
            << "the road never wrote " << c.Name;
    }
    void Login() override { LoginWith(journal); }

    TRoadFacts Facts() override
    {
        TRoadFacts facts;
        std::tie(facts.CentreBookings, facts.CentreFen) =
            LedgerSum(Tenant().Ledger("documents"), "otherInout", [](const fakecenter::PeerLedgerEntry &entry) {
                return std::llround(entry.Request.value("otherInoutMoney", 0.0) * 100);
            });
        facts.TillRecords = static_cast<int>(kept.size());
        for (const auto &[bill, fen] : kept)
            facts.TillFen += fen;
        facts.Open = static_cast<int>(journal.Files().size());
        if (tender == EFeeTender::Online)
            channel.CountTheCustomersMoney(facts);
        return facts;
    }
    std::vector<std::string> Told() override { return ToldAtLogin::Told(); }
    std::vector<std::string> ShownByItsScreens() override { return ShownOnScreen(); }
    std::string AmountText() const override { return "5.00"; }
    std::string NumberText() const override { return "HCP1"; }

private:
    //! The payment channel a kill inside the payment acts on (none for a cash fee).
    ServiceFeeChannel *Channel() { return tender == EFeeTender::Online ? &channel : nullptr; }

    EFeeTender tender;
    //! The run plays a SecondKeyAfterItsReadBack case out.
    bool pressesAgain = false;
    ServiceFeeChannel channel{center, server, Tenant().Code()};
    //! The till's own copies of the purchases' income documents, by bill number.
    std::map<std::string, long long> kept;
};

const int kCashRenewalRow = AddRow({"cashRenewal",
                                    {params::cardop::kRenewal},
                                    [] { return std::make_unique<RenewalRoad>(EFeeTender::Cash); }});
const int kOnlineRenewalRow = AddRow({"onlineRenewal",
                                      {params::cardop::kRenewal},
                                      [] { return std::make_unique<RenewalRoad>(EFeeTender::Online); }});
const int kCashReplaceRow = AddRow({"cashReplace",
                                    {params::cardop::kReplace},
                                    [] { return std::make_unique<ReplaceRoad>(EFeeTender::Cash); }});
const int kOnlineReplaceRow = AddRow({"onlineReplace",
                                      {params::cardop::kReplace},
                                      [] { return std::make_unique<ReplaceRoad>(EFeeTender::Online); }});
const int kCashPaidMemberRow = AddRow({"cashPaidMember",
                                       {cards::kPaidMemberJournalKind},
                                       [] { return std::make_unique<PaidMemberRoad>(EFeeTender::Cash); }});
const int kOnlinePaidMemberRow = AddRow({"onlinePaidMember",
                                         {cards::kPaidMemberJournalKind},
                                         [] { return std::make_unique<PaidMemberRoad>(EFeeTender::Online); }});
const int kCashPointPurchaseRow = AddRow({"cashPointPurchase",
                                          {cards::kPointPurchaseJournal},
                                          [] { return std::make_unique<PointPurchaseRoad>(EFeeTender::Cash); }});
const int kOnlinePointPurchaseRow = AddRow({"onlinePointPurchase",
                                            {cards::kPointPurchaseJournal},
                                            [] { return std::make_unique<PointPurchaseRoad>(EFeeTender::Online); }});
const int kCashPaidMemberRefundRow = AddRow({"cashPaidMemberRefund",
                                             {cards::kPaidMemberRefundJournalKind},
                                             [] { return std::make_unique<CashPaidMemberRefundRoad>(); }});
const int kCashTimesCardRow = AddRow({"cashTimesCard",
                                      {cards::kTimesCardJournalKind},
                                      [] { return std::make_unique<TimesCardRoad>(EFeeTender::Cash); }});
const int kOnlineTimesCardRow = AddRow({"onlineTimesCard",
                                        {cards::kTimesCardJournalKind},
                                        [] { return std::make_unique<TimesCardRoad>(EFeeTender::Online); }});

} // namespace
} // namespace conformance
