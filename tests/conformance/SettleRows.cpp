// The sale's bank-card lines charged by the terminal inside the settle, under the settlement
// journal, and the terminal's log of its calls: a call whose answer proved nothing stays
// journaled with its sale and its "PENDING" row, is read back from the terminal's slip by the
// cashier at the login (charged: the slip's trace number, and the sale is settled; uncharged: the
// sale is dropped), and a sale charged before its commit is settled exactly once.
//
// The same terminal outside a sale (a card deposit's amount form) through the real dispatch over
// the simulated terminal library: its call is logged "PENDING" before it goes out, and a call
// whose answer proved nothing is read from the slip by the cashier at the login.
//
// The peer is the bank terminal, a device of the till: the rows act every case out on the
// scripted terminal (the bank's ledger is the charges the row lets it make), and the centre
// holds nothing of it.
#include "MoneyRoadTable.h"

#include "BankTermFixture.h"
#include "CheckoutFixture.h"
#include "KillAfterWrite.h"
#include "OkPrompt.h"
#include "checkout/settle/SettleRecovery.h"
#include "checkout/settle/TerminalCharges.h"
#include "fakecenter/FakeCenter.h"
#include "localdb/payments/LocalPaymentService.h"
#include "shell/wiring/BankTerminalWiring.h"
#include "shell/wiring/CheckoutWiring.h"
#include "support/DeviceSettings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <regex>
#include <set>

namespace conformance {
namespace {

constexpr const char *kCard = "银联卡";
constexpr const char *kPayType = "通联商务";
//! The trace number the bank's slip of a charge outside a sale shows.
constexpr const char *kTerminalTrace = "000777";

class SettleTerminalRoad final : public checkouttest::CheckoutTest, public IMoneyRoad
{
public:
    SettleTerminalRoad()
        : m_server(m_center)
    {
        SetUp();
        auto config = std::make_shared<config::TRetailPosConfig>(testsupport::TempDeviceSettings());
        config->MisAllinPay.Enabled = true;
        config->MisAllinPay.PayType = kPayType;
        state.PosSettings = config;
        bank.Lines = true;
        // a card the bank declined is given up: the customer pays another way
        m_cashier.Confirms = [](const std::string &text) { return text.rfind("银行卡支付失败", 0) != 0; };
        m_cashier.ThreeAnswers = [this](const std::string &text) { return Answer(text); };
        m_cashier.NumberString = [this](const std::string &) -> std::optional<std::string> {
            const ScriptedCharge *charge = UnclaimedCharge();
            return charge ? std::optional<std::string>(charge->TraceNo) : std::nullopt;
        };
    }
    ~SettleTerminalRoad() override { TearDown(); }
    void TestBody() override {}

    fakecenter::TenantServer &Centre() override { return m_server; }
    std::string MoneyMethod() const override { return "bankTerminal.charge"; }
    std::string ReadBackMethod() const override { return "bankTerminal.slip"; }
    bool Meets(const TFaultCase &c) const override
    {
        // A terminal answers with its record or with the bank's decline: a decline is never the
        // answer of a call that charged the card, so no case books behind a refusal code.
        return c.Kind != ECaseKind::BookedBehindCode;
    }
    bool ActsOutOnItsDevice(const TFaultCase &c) override
    {
        m_case = c;
        switch (c.Kind) {
        case ECaseKind::LostAfterBooking:
        case ECaseKind::ReadBackCannotAnswer: bank.LineAnswers = {"lost"}; break;
        case ECaseKind::LostBeforeBooking: bank.LineAnswers = {"timeout"}; break;
        case ECaseKind::Refused: bank.LineAnswers = {"51"}; break;
        default: bank.LineAnswers = {"ok"}; break;
        }
        return true;
    }

    void Run() override
    {
        checkout::CheckoutSession session(MakeOrder({{100, 10}, {200, 10}}));
        Pay(session.Order(), kCard, kMoney);
        checkout::PaymentSettleParts parts{m_cashier, registry, devices, receipts, bank, services, journal, orders};
        parts.MachineId = [] { return std::string("MAC-1"); };
        checkout::PaymentSettle(parts).Run(session);
        m_orderNos.insert(session.Order().OrderNo);
        m_orderNos.insert(session.FOrigOrderNo);
    }

    //! The till killed right after the sale's journal was written at the case's stage: numbered,
    //! the terminal's journal opened before its first call; in flight, inside the terminal's call
    //! (its "PENDING" row stored, the card charged or not, the process ending there); done, the
    //! line's charge journaled; the centre's step, the sale stored right after its journal's last
    //! write before the commit, the till stopped before that entry went.
    void LeaveStopped(const TFaultCase &c) override
    {
        using S = params::TMoneyStage;
        const S stage = c.Stage;
        const auto at = [this, stage](const params::TMoneyEntry &written) {
            if (written.Kind != params::moneykind::kSettle)
                return false;
            const checkout::SettleJournalEntry entry = checkout::SettleJournal::FromMoneyEntry(written);
            bool there = false;
            if (stage == S::Central)
                there = entry.Stage == checkout::JournalStage::Intent;
            else if (entry.Stage == checkout::JournalStage::Terminal)
                there = stage == S::Numbered ? entry.ChargedLines.empty() && entry.UnansweredLines.empty()
                        : stage == S::InFlight ? !entry.UnansweredLines.empty()
                                               : !entry.ChargedLines.empty();
            if (there)
                m_orderNos.insert(entry.OrderNo); // a till stopped there never got back to its screen
            return there;
        };
        bank.LineAnswers = {"ok"};
        if (stage == S::Central) {
            // the commit goes on past the write; the files are put back as they were then
            const TKillAfterWrite kill(at, dir.Path() / "killed", {}, false);
            Run();
            EXPECT_TRUE(kill.LeaveTheFiles()) << "the sale never wrote " << c.Name;
            return;
        }
        EXPECT_TRUE(RunKilledAfterItWrote(at, c, dir.Path() / "killed", [this] { Run(); },
                                          [this](bool booked) {
                                              bank.OnEvent = [this, booked](const std::string &event) {
                                                  if (event != "pending 1")
                                                      return;
                                                  if (booked)
                                                      bank.Charges.push_back({"", "", "T900", kMoney});
                                                  throw TTillKilled{};
                                              };
                                          }))
            << "the sale never wrote " << c.Name;
        bank.OnEvent = {};
    }

    void Login() override
    {
        ++m_logins;
        params::RegisterMoneyRoad(params::moneyroad::kSettlement,
                                  {[this] {
                                       checkout::SettlementParts parts{orders,   journal,  devices,
                                                                       receipts, services, m_cashier};
                                       parts.Registry = &registry;
                                       parts.MachineId = [] { return std::string("MAC-1"); };
                                       shell::RecoverSettlementsAfterLogin(std::move(parts), &bank);
                                   },
                                   [this] { return checkout::OpenSettlements(journal); }});
        params::RegisterMoneyRoad(params::moneyroad::kAllinpay, LogRoad());
        params::ResolveAllMoneyRoads(params::TMoneyJournal(dir.Path()), &m_cashier);
        params::UnregisterMoneyRoad(params::moneyroad::kSettlement);
        params::UnregisterMoneyRoad(params::moneyroad::kAllinpay);
    }

    TRoadFacts Facts() override
    {
        TRoadFacts facts;
        for (const ScriptedCharge &charge : bank.Charges) {
            ++facts.CentreBookings;
            facts.CentreFen += std::llround(charge.Money * 100);
        }
        for (const auto &[traceNo, money] : SettledCardLines()) {
            ++facts.TillRecords;
            facts.TillFen += std::llround(money * 100);
        }
        facts.Open = static_cast<int>(checkout::OpenSettlements(journal).size() + LogRoad().Open().size());
        return facts;
    }
    std::vector<std::string> Told() override { return m_cashier.Shown(); }
    std::string AmountText() const override { return "20.00"; }
    //! The sale's order, the one the cashier rang up or the one a kill left.
    std::string NumberText() const override { return m_orderNos.size() == 1 ? *m_orderNos.begin() : std::string(); }

private:
    using ScriptedCharge = checkouttest::ScriptedBank::TCharge;
    static constexpr double kMoney = 20;

    params::TMoneyRoad LogRoad()
    {
        // as the till registers it: the calls its journaled sale holds are asked with the sale
        return checkout::AllinpayLogRoad([this] { return pool.get(); }, [this] { return clock->Now(); }, dir.Path(),
                                         [this]() -> core::IPrompt * { return &m_cashier; });
    }

    //! The trace numbers and money of the card lines of the sales the till stored settled
    //! (under the numbers the sale had, and those the recovery told the cashier).
    std::vector<std::pair<std::string, double>> SettledCardLines()
    {
        std::set<std::string> numbers = m_orderNos;
        static const std::regex told(R"(单据\[([^\]]+)\]已调整为已收款)");
        for (const std::string &text : m_cashier.Shown())
            for (std::sregex_iterator it(text.begin(), text.end(), told), end; it != end; ++it)
                numbers.insert((*it)[1].str());
        std::vector<std::pair<std::string, double>> lines;
        for (const std::string &no : numbers) {
            if (no.empty())
                continue;
            const std::unique_ptr<model::TPosOrder> stored = orders.Read(no);
            if (!stored || !checkout::IsSettledOrder(*stored) || !stored->PeekPaymentArray())
                continue;
            for (int i = 0; i < stored->PeekPaymentArray()->Count(); ++i) {
                const model::TPayment &payment = *stored->PeekPaymentArray()->GetItems(i);
                if (payment.PaymentPayBy == kCard && !payment.PaymentBillNo.empty())
                    lines.emplace_back(payment.PaymentBillNo, payment.PaymentMoney);
            }
        }
        return lines;
    }

    //! The bank's charge no settled sale of the till holds: what the slip in the drawer shows.
    const ScriptedCharge *UnclaimedCharge()
    {
        std::set<std::string> held;
        for (const auto &[traceNo, money] : SettledCardLines())
            held.insert(traceNo);
        for (const ScriptedCharge &charge : bank.Charges)
            if (!held.count(charge.TraceNo))
                return &charge;
        return nullptr;
    }

    //! The cashier: at the settle, an answer that proved nothing is left to the login (the sale
    //! given up); at the login the slip is read (unless the case says it cannot be, that first
    //! time) and a sale charged is settled.
    int Answer(const std::string &text)
    {
        if (text.rfind("银行卡交易结果未知", 0) == 0)
            return 2;
        if (text.find("银行卡交易结果未知") != std::string::npos) {
            if (m_case.Kind == ECaseKind::ReadBackCannotAnswer && m_logins == 1)
                return 2;
            return UnclaimedCharge() ? 1 : 3;
        }
        return 1;
    }

    fakecenter::FakeCenter m_center;
    fakecenter::TenantServer m_server;
    checkouttest::OkPrompt m_cashier;
    TFaultCase m_case;
    int m_logins = 0;
    std::set<std::string> m_orderNos;
};

//! The bank terminal outside a sale: a card deposit's charge of 20.00 by the amount form.
class TerminalCallRoad final : public bankterm::testing::BankTermTest, public IMoneyRoad
{
public:
    TerminalCallRoad()
        : m_server(m_center)
    {
        SetUp();
        m_terminal = &Terminal(devices::bankterm::TerminalLayout::Ccb);
        m_cashier.ThreeAnswers = [this](const std::string &) {
            if (m_case.Kind == ECaseKind::ReadBackCannotAnswer && m_logins == 1)
                return 2; // the slip is not at hand: later
            return UnclaimedCharge().empty() ? 3 : 1;
        };
        m_cashier.NumberString = [this](const std::string &) -> std::optional<std::string> {
            return UnclaimedCharge();
        };
    }
    ~TerminalCallRoad() override { TearDown(); }
    void TestBody() override {}

    fakecenter::TenantServer &Centre() override { return m_server; }
    std::string MoneyMethod() const override { return "bankTerminal.charge"; }
    std::string ReadBackMethod() const override { return "bankTerminal.slip"; }
    bool Meets(const TFaultCase &c) const override
    {
        // no terminal answers a decline after it charged the card; the log row is written just
        // before the call (there is no numbered stage without one) and the call has no step of
        // the centre's after it (the deposit's own journal keeps that)
        if (c.Kind == ECaseKind::BookedBehindCode)
            return false;
        return c.Kind != ECaseKind::Stopped
               || (c.Stage != params::TMoneyStage::Numbered && c.Stage != params::TMoneyStage::Central);
    }
    bool ActsOutOnItsDevice(const TFaultCase &c) override
    {
        using devices::bankterm::TTerminalStep;
        m_case = c;
        switch (c.Kind) {
        case ECaseKind::LostAfterBooking:
        case ECaseKind::ReadBackCannotAnswer:
        case ECaseKind::LostBeforeBooking: m_terminal->Then(TTerminalStep::Of(TTerminalStep::Kind::Timeout)); break;
        case ECaseKind::Refused: m_terminal->Then(TTerminalStep::Decline("51", "余额不足")); break;
        default: m_terminal->Then(TTerminalStep::Approve(kTrace)); break;
        }
        return true;
    }

    void Run() override
    {
        std::string trace;
        std::string message;
        const services::TPeerOutcome outcome =
            dispatch->PayAmountByBankTerminal("01", 2, "", trace, kBank, message, "D000000042", kMoney);
        if (outcome.IsDone())
            m_charges.push_back(trace);
        else if (outcome.IsUnknown() && m_case.Kind != ECaseKind::LostBeforeBooking)
            m_charges.push_back(kTrace); // charged, and the answer lost on its way
    }

    //! The same charge from a card screen through the card screens' terminal, its answer
    //! lost, and the cashier's reading of its slip (`slip`: its trace number, empty: nothing
    //! charged) given to that terminal as the deposit screen gives it.
    void ChargeFromACardScreen(const std::string &slip)
    {
        m_terminal->Then(devices::bankterm::TTerminalStep::Of(devices::bankterm::TTerminalStep::Kind::Timeout));
        shell::TCardScreensBankTerminal channels([this] { return dispatch.get(); }, {});
        std::string trace;
        std::string error;
        EXPECT_TRUE(channels.PayAmountByBankTerminal("01", 2, "", kBank, "D000000042", kMoney, trace, error, {}).IsUnknown());
        channels.AnswerLastCallBySlip(slip);
        if (!slip.empty())
            m_charges.push_back(slip);
    }
    //! Whether the cashier was asked of a call's slip.
    bool AskedOfASlip() const
    {
        const std::vector<std::string> shown = m_cashier.Shown();
        return std::any_of(shown.begin(), shown.end(),
                           [](const std::string &text) { return text.find("交易结果未知") != std::string::npos; });
    }

    //! The till killed inside the terminal's call (its "PENDING" row stored, the card charged or
    //! not, the process ending there), or right after the call's row took the terminal's answer
    //! (nothing of this road comes after it: the deposit's own journal keeps the rest).
    void LeaveStopped(const TFaultCase &c) override
    {
        if (c.Stage == params::TMoneyStage::Done) {
            Run();
            return;
        }
        const bool booked = c.Booked;
        sims.at(devices::bankterm::TerminalLayout::Ccb)
            ->Respond("mispos", [this, booked](const std::vector<devices::VendorArg> &) -> std::int64_t {
                if (booked)
                    m_charges.push_back(kTrace);
                throw TTillKilled{};
            });
        try {
            Run();
        } catch (const TTillKilled &) {
        }
        m_terminal->Install(*sims.at(devices::bankterm::TerminalLayout::Ccb));
    }

    void Login() override
    {
        ++m_logins;
        params::RegisterMoneyRoad(params::moneyroad::kAllinpay, LogRoad());
        params::ResolveAllMoneyRoads(params::TMoneyJournal(dir.Path()), &m_cashier);
        params::UnregisterMoneyRoad(params::moneyroad::kAllinpay);
    }

    TRoadFacts Facts() override
    {
        TRoadFacts facts;
        facts.CentreBookings = static_cast<int>(m_charges.size());
        facts.CentreFen = facts.CentreBookings * std::llround(kMoney * 100);
        for (const std::string &trace : ChargedRows()) {
            (void)trace;
            ++facts.TillRecords;
            facts.TillFen += std::llround(kMoney * 100);
        }
        facts.Open = static_cast<int>(LogRoad().Open().size());
        return facts;
    }
    std::vector<std::string> Told() override { return m_cashier.Shown(); }
    std::string AmountText() const override { return "20.00"; }

private:
    static constexpr double kMoney = 20;
    static constexpr const char *kTrace = kTerminalTrace;
    static constexpr const char *kBank = "中国建行";

    static core::TDateTime Today() { return core::StrToDateTime("2025-03-11 10:20:30"); }
    params::TMoneyRoad LogRoad()
    {
        return checkout::AllinpayLogRoad([this] { return pool.get(); }, [] { return Today(); }, dir.Path(),
                                         [this]() -> core::IPrompt * { return &m_cashier; });
    }
    //! The trace numbers of the log rows that say the card was charged (answered, or read from
    //! the slip by the cashier).
    std::vector<std::string> ChargedRows()
    {
        std::vector<std::string> traces;
        auto all = localdb::TLocalPaymentService(pool.get()).FindUploadLogs("1001", 7);
        for (int i = 0; all && i < all->Count(); ++i) {
            const model::TAllinpayLog &row = *all->GetItems(i);
            if ((row.RejCode == "00" || row.RejCode == "CASHIER") && !row.PosTraceNumber.empty())
                traces.push_back(row.PosTraceNumber);
        }
        return traces;
    }
    //! The bank's charge no log row holds: what the slip in the drawer shows.
    std::string UnclaimedCharge()
    {
        const std::vector<std::string> held = ChargedRows();
        for (const std::string &charge : m_charges)
            if (std::find(held.begin(), held.end(), charge) == held.end())
                return charge;
        return {};
    }

    fakecenter::FakeCenter m_center;
    fakecenter::TenantServer m_server;
    devices::bankterm::TScriptedTerminal *m_terminal = nullptr;
    checkouttest::OkPrompt m_cashier;
    TFaultCase m_case;
    int m_logins = 0;
    std::vector<std::string> m_charges;
};

// A card screen's terminal call of unknown outcome that the cashier settled by its slip on the
// screen: its log row takes the answer (the slip's trace number, or uncharged), so the login
// neither asks of it again nor names it, and the till's records hold exactly what the slip says.
TEST(CardScreensTerminalCall, TheSlipReadOnTheScreenMarksTheCallsRowAndNoLoginAsksOfItAgain)
{
    for (const char *slip : {kTerminalTrace, ""}) {
        SCOPED_TRACE(*slip ? "charged" : "uncharged");
        TerminalCallRoad road;
        road.ChargeFromACardScreen(slip);
        road.Login();
        EXPECT_FALSE(road.AskedOfASlip()) << ::testing::PrintToString(road.Told());
        const TRoadFacts facts = road.Facts();
        EXPECT_EQ(facts.Open, 0) << facts;
        EXPECT_EQ(facts.TillRecords, facts.CentreBookings) << facts;
        EXPECT_EQ(facts.TillRecords, *slip ? 1 : 0) << facts;
    }
}

const int kSettlementRow = AddRow({"settlementTerminal",
                                   {params::moneyroad::kSettlement, params::moneyroad::kAllinpay},
                                   [] { return std::make_unique<SettleTerminalRoad>(); }});
const int kTerminalCallRow = AddRow({"terminalCallOutsideASale",
                                     {params::moneyroad::kAllinpay},
                                     [] { return std::make_unique<TerminalCallRoad>(); }});

} // namespace
} // namespace conformance
