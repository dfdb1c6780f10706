// The sale's bank-card lines charged by the terminal inside the settle, under the settlement
// journal, and the terminal's log of its calls: a call whose answer proved nothing stays
// journaled with its sale and its "PENDING" row, is read back from the terminal's slip by the
// cashier at the login (charged: the slip's trace number, and the sale is settled; uncharged: the
// sale is dropped), and a sale charged before its commit is settled exactly once.
//
// The peer is the bank terminal, a device of the till: the row acts every case out on the
// scripted terminal (its charges are the bank's ledger), and the centre holds nothing of it.
#include "MoneyRoadTable.h"

#include "CheckoutFixture.h"
#include "OkPrompt.h"
#include "checkout/settle/SettleRecovery.h"
#include "checkout/settle/TerminalCharges.h"
#include "fakecenter/FakeCenter.h"
#include "localdb/payments/LocalPaymentService.h"
#include "shell/wiring/CheckoutWiring.h"
#include "support/DeviceSettings.h"

#include <cmath>
#include <regex>
#include <set>

namespace conformance {
namespace {

constexpr const char *kCard = "银联卡";
constexpr const char *kPayType = "通联商务";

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

    void LeaveStopped(const TFaultCase &c) override
    {
        if (c.Stage == params::TMoneyStage::Central) {
            // stored, then killed before the journal went: the entry as the commit left it
            Run();
            for (const std::string &no : m_orderNos) {
                std::unique_ptr<model::TPosOrder> stored = orders.Read(no);
                if (!stored)
                    continue;
                checkout::SettleJournalEntry entry;
                entry.OrderNo = no;
                entry.Stage = checkout::JournalStage::Intent;
                entry.Order = std::move(stored);
                journal.Write(entry);
            }
            return;
        }
        std::unique_ptr<model::TPosOrder> order = MakeOrder({{100, 10}, {200, 10}});
        order->OrderNo = "7202403010001";
        Pay(*order, kCard, kMoney);
        m_orderNos.insert(order->OrderNo);
        checkout::TerminalJournal terminal(journal, order->OrderNo, kPayType, false);
        terminal.BeforeFirstCall(*order);
        if (c.Stage == params::TMoneyStage::Numbered)
            return;
        const std::string logId = "LOG-1";
        params::TTerminalLine line{0, kCard, kMoney, {}, logId};
        terminal.CallStarting(*order, line);
        std::unique_ptr<model::TAllinpayLog> row = bank.StorePendingRow(*order, 2, 0, logId);
        if (!c.Booked)
            return;
        bank.Charges.push_back({order->OrderNo, logId, "T900", kMoney});
        if (c.Stage != params::TMoneyStage::Done)
            return;
        row->RejCode = "00";
        row->PosTraceNumber = "T900";
        row->SynchFlag = false;
        localdb::TLocalPaymentService(pool.get()).UpdateAllinpayLog(row.get());
        order->GetPaymentArray()->GetItems(0)->PaymentBillNo = "T900";
        line.TraceNo = "T900";
        terminal.LineCharged(*order, line);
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

private:
    using ScriptedCharge = checkouttest::ScriptedBank::TCharge;
    static constexpr double kMoney = 20;

    params::TMoneyRoad LogRoad()
    {
        return checkout::AllinpayLogRoad([this] { return pool.get(); }, [this] { return clock->Now(); }, dir.Path());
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

const int kSettlementRow = AddRow({"settlementTerminal",
                                   {params::moneyroad::kSettlement, params::moneyroad::kAllinpay},
                                   [] { return std::make_unique<SettleTerminalRoad>(); }});

} // namespace
} // namespace conformance
