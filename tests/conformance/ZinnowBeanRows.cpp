// The sale's payments taken after the commit at two partner peers:
//  - the partner chain's stored card ("Zinnow储值卡"): a sale of 30.00 paid by a chain card of
//    100.00, its payment journalled under the sale's number in flight before the chain is called,
//    a failed attempt read back in the chain's pay log before anything is sent again, one the
//    pay log cannot tell kept unknown and read back by the login's resolve;
//  - the gold beans ("金豆"): 500 beans (5.00) of a buyer taken at the partner platform under the
//    order's number, journalled the same way; the platform answers no read-back, so a payment
//    whose outcome was not learnt stays open for a person and is never sent again by the till.
//
// The centre's bookings are the peer's ledger under the sale's number; the till's records are the
// stored tender once it is paid; the customer's money is the chain card's balance (what left it)
// and the buyer's beans the platform took.
#include "MoneyRoadTable.h"

#include "KillAfterWrite.h"
#include "OkPrompt.h"
#include "PartnerFixture.h"
#include "calc/OrderTotals.h"
#include "checkout/session/CheckoutSession.h"
#include "checkout/settle/PaymentSettle.h"
#include "model/runtime/CloneOf.h"
#include "params/members/GoldBeans.h"
#include "params/payment/QzqzCardConsumes.h"
#include "shell/wiring/MemberPointsWiring.h"
#include "shell/wiring/QzqzCardWiring.h"

#include <cmath>

namespace conformance {
namespace {

using namespace std::chrono_literals;
using K = fakecenter::TenantFault::Kind;

//! The sale's settlement as the payment screen runs it, its cashier the row's own.
class SaleRoadBase : public checkouttest::PartnerTest
{
protected:
    void SetUpSale()
    {
        SetUp();
        auto user = std::make_shared<model::TAppUser>();
        user->AppUserName = "张三";
        user->AppUserCode = "c1";
        state.User = user;
    }

    checkout::SettleOutcome SettleAsTheCashier(std::unique_ptr<model::TPosOrder> order)
    {
        calc::RecalcPosOrder(*order, true, 0);
        checkout::CheckoutSession session(std::move(order));
        checkout::PaymentSettleParts parts{cashier, registry, devices, receipts, bank, services, journal, orders};
        parts.Observer = &observer;
        parts.MachineId = [] { return std::string("MAC-1"); };
        const checkout::SettleOutcome outcome = checkout::PaymentSettle(parts).Run(session);
        orderNo = session.Order().OrderNo;
        return outcome;
    }

    //! The stored tender of the sale the row paid with (null before it is stored).
    std::unique_ptr<model::TPayment> StoredTender(const std::function<bool(const model::TPayment &)> &ours)
    {
        if (orderNo.empty())
            return nullptr;
        auto stored = orders.Read(orderNo);
        for (int i = 0; stored && stored->PeekPaymentArray() && i < stored->PeekPaymentArray()->Count(); ++i)
            if (ours(*(*stored->PeekPaymentArray())[i]))
                return model::CloneOf(*(*stored->PeekPaymentArray())[i]);
        return nullptr;
    }

    params::TMoneyJournal MoneyJournal() const { return params::TMoneyJournal(dir.Path()); }

    //! The write of the payment's entry of `kind` at `stage`; the sale's number is taken from it
    //! (a till stopped there never got back to its screen).
    TKillAfterWrite::TAt PaymentAt(const char *kind, params::TMoneyStage stage)
    {
        return [this, kind, stage](const params::TMoneyEntry &written) {
            if (written.Kind != kind || written.Stage != stage)
                return false;
            orderNo = written.DocumentNum;
            return true;
        };
    }

    checkouttest::OkPrompt cashier;
    std::string orderNo;
};

constexpr const char *kChainCard = "6222000011112222";

bool IsChainTender(const model::TPayment &p)
{
    return p.PaymentCustNum == -2;
}

class QzqzCardPayRoad final : public SaleRoadBase, public IMoneyRoad
{
public:
    QzqzCardPayRoad()
    {
        SetUpSale();
        Tenant().SetDataSet("qzqzCards", {{{"id", kChainCard}, {"balance", 100}}});
        shell::QzqzCardWiringParts parts;
        parts.Gift = [this] { return Gift(); };
        parts.Scheduler = &scheduler;
        parts.RunUntil = [this](const std::function<bool()> &due) {
            while (!due())
                scheduler.Advance(500ms);
        };
        parts.Clock = clock.get();
        parts.MachineId = [] { return std::string("MAC-1"); };
        parts.UpdateRemotePayment = [](model::TPayment &) {};
        parts.ProgramDir = dir.Path();
        shell::RegisterQzqzCardServices(services, std::move(parts));
    }
    ~QzqzCardPayRoad() override
    {
        params::UnregisterMoneyResolver(params::kQzqzCardPayJournalKind);
        TearDown();
    }
    void TestBody() override {}

    fakecenter::TenantServer &Centre() override { return server; }
    std::string MoneyMethod() const override { return "commonPay"; }
    std::string ReadBackMethod() const override { return "readPayLog"; }
    bool Meets(const TFaultCase &c) const override
    {
        // the chain's refusal is tried twice more, its pay log asked before each, as the till was
        // built: the plan's one refusal is then followed by the payment (a chain that refuses
        // every attempt leaves the tender unpaid, its own test); its entry is first written in
        // flight, right before the chain is called, and has no step after the tender's store
        if (c.Kind == ECaseKind::Refused)
            return false;
        return c.Kind != ECaseKind::Stopped
               || (c.Stage != params::TMoneyStage::Central && c.Stage != params::TMoneyStage::Numbered);
    }

    void Run() override { SettleAsTheCashier(Sale()); }

    //! The till killed right after the payment's entry was written at the case's stage, the
    //! sale stored: inside the chain's payment (in flight), that call books or not, its reply and
    //! that run's pay-log reads and tries lost too; done, the chain's answer journaled before the
    //! tender is stored.
    void LeaveStopped(const TFaultCase &c) override
    {
        EXPECT_TRUE(RunKilledAfterItWrote(
            PaymentAt(params::kQzqzCardPayJournalKind, c.Stage),
            c, dir.Path() / "killed", [this] { Run(); },
            [this](bool booked) {
                for (int i = 0; i < 3; ++i) {
                    fakecenter::TenantFault lost{booked && i == 0 ? K::DropBeforeReply : K::Http502};
                    lost.AfterEffect = booked && i == 0;
                    server.PlanFault(MoneyMethod(), lost);
                }
                for (int i = 0; i < 6; ++i)
                    server.PlanFault(ReadBackMethod(), {K::Http502});
            }))
            << "the payment never wrote " << c.Name;
        server.ClearFaults();
    }

    void Login() override { params::ResolveAllMoneyRoads(MoneyJournal(), &cashier); }

    TRoadFacts Facts() override
    {
        TRoadFacts facts;
        for (const fakecenter::PeerLedgerEntry &entry : Tenant().Ledger("qzqz").EntriesOf("payment"))
            if (entry.Key == orderNo) {
                ++facts.CentreBookings;
                facts.CentreFen += entry.Fen;
            }
        if (const auto tender = StoredTender(IsChainTender);
            tender && std::fabs(tender->PaymentBalance) < 0.001 && !tender->PaymentTransactionNo.empty()) {
            facts.TillRecords = 1;
            facts.TillFen = std::llround(tender->PaymentMoney * 100);
        }
        facts.Open = static_cast<int>(MoneyJournal().FilesOf(params::kQzqzCardPayJournalKind).size());
        // what left the customer's card, in payments of the sale's 30.00
        const double balance = Tenant().DataSet("qzqzCards").at(0).at("balance").get<double>();
        facts.CustomerFen = std::llround((100 - balance) * 100);
        facts.CustomerPayments = static_cast<int>(facts.CustomerFen / 3000);
        return facts;
    }
    std::vector<std::string> Told() override { return cashier.Shown(); }
    std::string AmountText() const override { return "30.00"; }
    std::string NumberText() const override { return orderNo; }

private:
    std::unique_ptr<model::TPosOrder> Sale()
    {
        auto order = MakeOrder({{100, 30}});
        model::TPayment &tender = Pay(*order, "Zinnow储值卡", 30);
        tender.PaymentCustNum = -2;
        tender.PaymentBillNo = kChainCard;
        tender.PaymentBalance = 30;
        return order;
    }
};

bool IsBeanTender(const model::TPayment &p)
{
    return p.PaymentPayBy == "金豆";
}

class GoldBeanPayRoad final : public SaleRoadBase, public IMoneyRoad
{
public:
    GoldBeanPayRoad()
    {
        SetUpSale();
        shell::RegisterGoldBeanServices(services, [this] { return Gift(); }, dir.Path());
    }
    ~GoldBeanPayRoad() override
    {
        params::UnregisterMoneyResolver(params::kGoldBeanPayJournalKind);
        TearDown();
    }
    void TestBody() override {}

    fakecenter::TenantServer &Centre() override { return server; }
    std::string MoneyMethod() const override { return "payJinDou"; }
    //! No call of the platform reads a payment back: a person checks its records.
    std::string ReadBackMethod() const override { return "peerRecords.checkedByAPerson"; }
    bool Meets(const TFaultCase &c) const override
    {
        switch (c.Kind) {
        case ECaseKind::LostAfterBooking:
        case ECaseKind::LostBeforeBooking:
        case ECaseKind::ReadBackCannotAnswer:
            // a payment whose outcome was not learnt stays open for a person, named at every
            // login and never sent again (the test below): nothing the till can settle
            return false;
        case ECaseKind::BookedBehindCode:
            // the platform's code is its whole answer: a code other than 0 is its refusal
            return false;
        case ECaseKind::Stopped:
            // in flight: as a lost reply; its entry is first written in flight, right before the
            // platform is called, and has no step after the tender's store
            return c.Stage == params::TMoneyStage::Done;
        default:
            return true;
        }
    }

    void Run() override { SettleAsTheCashier(Sale()); }

    //! The till killed right after the platform's answer was journaled, before the tender is
    //! stored: the sale stored with its beans still to take.
    void LeaveStopped(const TFaultCase &c) override
    {
        EXPECT_TRUE(RunKilledAfterItWrote(
            PaymentAt(params::kGoldBeanPayJournalKind, c.Stage),
            c, dir.Path() / "killed", [this] { Run(); }, [](bool) {}))
            << "the payment never wrote " << c.Name;
    }

    void Login() override { params::ResolveAllMoneyRoads(MoneyJournal(), &cashier); }

    TRoadFacts Facts() override
    {
        // in beans (hundredths of a bean, as the platform's ledger keeps them)
        TRoadFacts facts;
        for (const fakecenter::PeerLedgerEntry &entry : Tenant().Ledger("giftclient").EntriesOf("payment"))
            if (entry.Key == orderNo) {
                ++facts.CentreBookings;
                facts.CentreFen += entry.Fen;
            }
        if (const auto tender = StoredTender(IsBeanTender);
            tender && std::fabs(tender->PaymentBalance) < 0.001 && !tender->PaymentBillNo.empty()) {
            facts.TillRecords = 1;
            facts.TillFen = std::llround(tender->PaymentPoint * 100);
        }
        facts.Open = static_cast<int>(MoneyJournal().FilesOf(params::kGoldBeanPayJournalKind).size());
        // the buyer's beans the platform took
        facts.CustomerPayments = 0;
        for (const fakecenter::PeerLedgerEntry &entry : Tenant().Ledger("giftclient").EntriesOf("payment"))
            if (entry.Request.value("buyer_id", std::string()) == kBuyer) {
                ++facts.CustomerPayments;
                facts.CustomerFen += entry.Fen;
            }
        return facts;
    }
    std::vector<std::string> Told() override { return cashier.Shown(); }
    std::string AmountText() const override { return "5.00"; }
    std::string NumberText() const override { return orderNo; }

    static constexpr const char *kBuyer = "JD-BUYER-1";

    std::unique_ptr<model::TPosOrder> Sale()
    {
        auto order = MakeOrder({{100, 30}});
        model::TPayment &beans = Pay(*order, "金豆", 5);
        beans.PaymentAcctNO = kBuyer;
        beans.PaymentPoint = 500;
        beans.PaymentBalance = 5;
        Pay(*order, "现金", 25);
        return order;
    }
};

//! The gold beans whose outcome the till did not learn, in every form a reply is lost (after the
//! platform took them, or before): open after every login, named there with the order's number
//! and amount as one a person checks ("系统无法自动核实"), the beans never sent a second time, the
//! tender never stored as paid unchecked.
TEST(GoldBeanPayRow, APaymentWhoseOutcomeWasNotLearntStaysOpenForAPersonAndIsNeverSentAgain)
{
    for (const TFaultCase &c : AllCases()) {
        if (c.Kind != ECaseKind::LostAfterBooking && c.Kind != ECaseKind::LostBeforeBooking)
            continue;
        SCOPED_TRACE(c.Name);
        GoldBeanPayRoad road;
        fakecenter::TenantFault lost{c.Transport};
        lost.AfterEffect = c.Kind == ECaseKind::LostAfterBooking;
        road.Centre().PlanFault(road.MoneyMethod(), lost);
        road.Run();
        road.Centre().ClearFaults();
        for (int login = 0; login < 2; ++login) {
            const std::size_t told = road.Told().size();
            road.Login();
            const TRoadFacts facts = road.Facts();
            EXPECT_EQ(facts.Open, 1) << "login " << login;
            EXPECT_EQ(facts.TillRecords, 0);
            EXPECT_LE(facts.CentreBookings, 1);
            const std::vector<std::string> shown = ShownSince(road.Told(), told);
            const std::string number = "单号[" + road.NumberText() + "]金额[5.00]";
            EXPECT_TRUE(std::any_of(shown.begin(), shown.end(), [&](const std::string &text) {
                return text.find(number) != std::string::npos
                       && text.find("（系统无法自动核实，请核实后处理）") != std::string::npos;
            })) << "login " << login << ": " << ::testing::PrintToString(shown);
        }
        EXPECT_EQ(road.Centre().JournalOf(road.MoneyMethod()).size(), 1u) << "never sent again by itself";
    }
}

const int kQzqzCardPayRow = AddRow({"qzqzCardPay",
                                    {params::kQzqzCardPayJournalKind},
                                    [] { return std::make_unique<QzqzCardPayRoad>(); }});
const int kGoldBeanPayRow = AddRow({"goldBeanPay",
                                    {params::kGoldBeanPayJournalKind},
                                    [] { return std::make_unique<GoldBeanPayRoad>(); }});

} // namespace
} // namespace conformance
