// The partner charges taken at the sale: the meal card charged through the payment screen's F6
// under its order's reference. The charge is journaled in flight (the settlement journal's
// partner stage) before the programme is called; its answer, or the programme's pay log when the
// answer is lost, marks it taken (held for the order's next checkout) or removes it. A charge
// left in flight by a stop is read back by the programme's pay log at the login (the settlement
// road of the one resolve) and named with its amount while it cannot be told.
//
// The centre's bookings are the programme's payments less what it gave back; the till's records
// are the charges its journal holds taken, waiting for the order's checkout.
#include "MoneyRoadTable.h"

#include "KillAfterWrite.h"
#include "OkPrompt.h"
#include "PartnerFixture.h"
#include "ScriptedDialogs.h"
#include "calc/OrderTotals.h"
#include "checkout/partners/ConfiguredPaymentKeys.h"
#include "checkout/partners/PartnerChargeJournal.h"
#include "checkout/partners/PartnerRefunds.h"
#include "checkout/session/CheckoutSession.h"
#include "checkout/settle/SettleRecovery.h"
#include "shell/wiring/CheckoutWiring.h"

#include <algorithm>
#include <cmath>

namespace conformance {
namespace {

constexpr const char *kChargeTender = "餐卡";
constexpr const char *kChargeMealCode = "288800001111222233";
constexpr double kChargeMoney = 16.6;

class PartnerChargeRoad final : public checkouttest::PartnerTest, public IMoneyRoad
{
public:
    PartnerChargeRoad()
    {
        SetUp();
        Tenant().SetDataSet("partnerCards", {{{"programme", "qxn"}, {"code", kChargeMealCode}, {"balance", 50}}});
        auto types = std::make_unique<model::TPosPaymentTypeParamArray>();
        model::TPosPaymentTypeParam *type = types->Add();
        type->PaymentTypeName = kChargeTender;
        type->POSPaymentType = true;
        type->POSOrderPaymentType = true;
        PutList(params::cachekey::PosPaymentTypeParams, std::move(types));
        checkout::PartnerRefundPorts ports = RefundPorts();
        ports.Charges = &m_charges;
        m_refunds = std::make_unique<checkout::PartnerRefunds>(std::move(ports));
    }
    ~PartnerChargeRoad() override { TearDown(); }
    void TestBody() override {}

    fakecenter::TenantServer &Centre() override { return server; }
    std::string MoneyMethod() const override { return "commonQxnPay"; }
    std::string ReadBackMethod() const override { return "readQxnPayLog"; }
    bool Meets(const TFaultCase &c) const override
    {
        // the charge is journaled first in flight, right before the programme is called (its
        // reference drawn with nothing written), and has no step of its own between the programme
        // and the centre: the sale's commit carries it, which is the settlement row's
        return c.Kind != ECaseKind::Stopped
               || (c.Stage != params::TMoneyStage::Central && c.Stage != params::TMoneyStage::Numbered);
    }

    void Run() override
    {
        checkout::ConfiguredKeyParts parts{m_cashier, registry, orders, m_dialogs, *m_refunds};
        parts.MealCardTenant = true;
        parts.Gift = [this] { return Gift(); };
        parts.MachineId = [] { return std::string("MAC-1"); };
        parts.Clock = clock.get();
        parts.Charges = &m_charges;
        parts.ShowPartnerInput = [](checkout::PartnerPayInputModel &dialog) {
            dialog.Show();
            dialog.LookUp(kChargeMealCode);
            return dialog.Ok(dialog.AmountText()) == checkout::AmountOk::Closed;
        };
        checkout::ConfiguredPaymentKeys keys(std::move(parts));
        std::unique_ptr<model::TPosOrder> sale = MakeOrder({{100, kChargeMoney}});
        calc::RecalcPosOrder(*sale, true, 0);
        checkout::CheckoutSession session(std::move(sale));
        checkout::PaymentKeyState f5;
        checkout::PaymentKeyState f6;
        keys.SetUp(session.Order(), f5, f6);
        keys.Press(false, session);
        m_orderNo = session.Order().OrderNo;
    } // the till stops with the order neither settled nor cancelled

    //! The till killed right after the charge's entry was written at the case's stage (in flight:
    //! before the programme is called; done: its answer taken): inside the programme's call, that
    //! call books or not, its reply and that run's pay-log reads lost; else the charge stops there.
    void LeaveStopped(const TFaultCase &c) override
    {
        const bool taken = c.Stage == params::TMoneyStage::Done;
        const auto at = [this, taken](const params::TMoneyEntry &written) {
            if (written.Kind != params::moneykind::kSettle)
                return false;
            const checkout::SettleJournalEntry entry = checkout::SettleJournal::FromMoneyEntry(written);
            const bool there = std::any_of(entry.PartnerCharges.begin(), entry.PartnerCharges.end(),
                                           [taken](const checkout::JournalPartnerCharge &charge) {
                                               return charge.Tender == kChargeTender
                                                      && (taken ? !charge.MayHaveMoved() : charge.InFlight);
                                           });
            if (there)
                m_orderNo = entry.OrderNo; // a till stopped there never got back to its screen
            return there;
        };
        EXPECT_TRUE(RunKilledAfterItWrote(at, c, dir.Path() / "killed", [this] { Run(); },
                                          [this](bool booked) {
                                              PlanTheKilledCall(server, MoneyMethod(), booked, ReadBackMethod(), 8);
                                              // nor does the give-back of a charge nobody could
                                              // tell of, which the run would send next, go out
                                              for (int i = 0; i < 3; ++i)
                                                  server.PlanFault("commonQxnRefund",
                                                                   {fakecenter::TenantFault::Kind::Http502});
                                          }))
            << "the charge never wrote " << c.Name;
        server.ClearFaults();
    }

    void Login() override
    {
        // the settlement road as the till registers it, the programmes' pay logs over the centre
        params::RegisterMoneyRoad(params::moneyroad::kSettlement,
                                  {[this] {
                                       checkout::SettlementParts parts{orders,   journal,  devices,
                                                                       receipts, services, m_cashier};
                                       parts.Registry = &registry;
                                       parts.MachineId = [] { return std::string("MAC-1"); };
                                       shell::RecoverSettlementsAfterLogin(
                                           std::move(parts), nullptr,
                                           checkout::PartnerPayLogReadBack([this] { return Gift(); },
                                                                           [] { return std::string("4021"); }));
                                   },
                                   [this] { return checkout::OpenSettlements(journal); }});
        params::ResolveAllMoneyRoads(params::TMoneyJournal(dir.Path()), &m_cashier);
        params::UnregisterMoneyRoad(params::moneyroad::kSettlement);
    }

    TRoadFacts Facts() override
    {
        TRoadFacts facts;
        for (const fakecenter::PeerLedgerEntry &entry : Ledger().EntriesOf("payment")) {
            ++facts.CentreBookings;
            facts.CentreFen += entry.Fen;
        }
        for (const fakecenter::PeerLedgerEntry &entry : Ledger().EntriesOf("refund")) {
            --facts.CentreBookings;
            facts.CentreFen -= entry.Fen;
        }
        if (m_orderNo.empty() || !std::filesystem::exists(journal.FileOf(m_orderNo)))
            return facts;
        for (const checkout::JournalPartnerCharge &charge : checkout::SettleJournal::Read(journal.FileOf(m_orderNo)).PartnerCharges) {
            if (charge.MayHaveMoved()) {
                ++facts.Open;
                continue;
            }
            ++facts.TillRecords;
            facts.TillFen += std::llround(charge.Amount * 100);
        }
        return facts;
    }
    std::vector<std::string> Told() override { return m_cashier.Shown(); }
    std::string AmountText() const override { return "16.60"; }

private:
    checkouttest::OkPrompt m_cashier;
    checkouttest::ScriptedDialogs m_dialogs;
    checkout::PartnerChargeJournal m_charges{journal};
    std::unique_ptr<checkout::PartnerRefunds> m_refunds;
    std::string m_orderNo;
};

const int kPartnerChargeRow =
    AddRow({"partnerCharge", {params::moneykind::kSettle, params::moneyroad::kSettlement}, [] {
                return std::make_unique<PartnerChargeRoad>();
            }});

} // namespace
} // namespace conformance
