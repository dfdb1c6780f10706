// The sale's online settlement as a road of the table: the payment sent under the order's number
// (the buyer's code on either payment service, or the Ruyi device on the aggregated one), a reply
// that is lost asked of the cashier and read back by the appeal, a payment given up reversed
// (or, its reversal unanswered, kept as money to give back and reversed by the login, never
// sold; on the older service, which has no reversal, read back and refunded by hand), and the
// pending online payment read back by the login's one resolve until both sides agree.
#pragma once

#include "KillAfterWrite.h"
#include "SaleOnlinePayRoad.h"
#include "calc/OrderTotals.h"
#include "checkout/online/OnlinePaymentWorker.h"

namespace conformance::salepay {

//! Where the sale's payment goes: the buyer's code at the aggregated service or at the older
//! one, or the Ruyi device through the aggregated service (no code: the device takes the money).
enum class EService { Aggregated, Legacy, Ruyi };
//! The till's process ending at a point of the flow (no error the flow could catch).
struct TillKilled
{};
//! What the cashier does with a payment whose outcome is unknown.
enum class ECashier { Confirms, GivesUp, GivesUpReversalUnanswered };

class PayCodeRoad final : public SaleOnlinePayRoad
{
public:
    PayCodeRoad(EService service, ECashier cashier)
        : SaleOnlinePayRoad(service == EService::Legacy ? EPayService::Legacy : EPayService::Aggregated,
                            service == EService::Ruyi ? std::string(checkout::kRuyiMode) : std::string())
        , m_ruyi(service == EService::Ruyi)
        , m_reversalUnanswered(cashier == ECashier::GivesUpReversalUnanswered)
    {
        m_cashier.OrderConfirms = cashier == ECashier::Confirms;
        // the customer holds a WeChat wallet to the device: the service names it, never the device
        if (m_ruyi)
            server.Tenant(kBook).SetDataSet("ruyiWallet", {{"payType", "微信条码支付"}});
    }

    //! On the Ruyi device the sale the till holds names the wallet the customer paid with, however
    //! it was completed (the device's answer, the cashier's appeal, the next key or the login): a
    //! sale stored under another wallet is no record of that payment.
    TRoadFacts Facts() override
    {
        TRoadFacts facts = SaleOnlinePayRoad::Facts();
        if (!m_ruyi)
            return facts;
        for (const std::string &no : m_orderNos) {
            const std::unique_ptr<model::TPosOrder> stored = orders.Read(no);
            if (!stored || !checkout::IsSettledOrder(*stored) || !checkout::HoldsConfirmedOnlinePayment(*stored))
                continue;
            const model::TPaymentArray *payments = stored->GetPaymentArray();
            for (int i = 0; i < payments->Count(); ++i) {
                const model::TPayment &payment = *payments->GetItems(i);
                if (!core::IsOnlinePaymentType(payment.PaymentPayBy) || payment.PaymentPayBy == kWallet)
                    continue;
                ADD_FAILURE() << "sale " << no << " stored under " << payment.PaymentPayBy << ", paid with " << kWallet;
                --facts.TillRecords;
                facts.TillFen -= std::llround(stored->OrderPaymentMoney * 100);
                break;
            }
        }
        return facts;
    }

    std::string MoneyMethod() const override
    {
        if (m_ruyi)
            return "ruyiRpc.payByRuyi";
        return m_service == EPayService::Legacy ? "BizJsonRPC.barCodePayByTypeV2" : "payRpc.payByBarcode";
    }
    std::string ReadBackMethod() const override
    {
        return m_service == EPayService::Legacy ? "BizJsonRPC.checkOnlinePay" : "payRpc.appeal";
    }
    //! The payment, and on the aggregated service the reversal of one the cashier gave up.
    std::vector<std::string> MoneyCalls() const override
    {
        if (m_service == EPayService::Legacy)
            return {MoneyMethod()};
        return {MoneyMethod(), "payRpc.reverse"};
    }
    bool Meets(const TFaultCase &c) const override
    {
        // A kill is met at each point of the road where the till's files change: the order
        // saved for the payment before its records (Numbered), the records written before the
        // code goes out (in flight, the centre then booking or not), the reply that the payment
        // is paid not yet acted on (Done: the road writes no stage of its own for it, a success
        // going straight to the commit, so a kill there leaves what a kill in flight leaves),
        // and the sale stored before its records went (Central). The older service's read-back
        // never proves a payment not made: its kill before the code went out is named until
        // the cashier settles it, as its payment lost before the booking is.
        if (c.Kind == ECaseKind::Stopped)
            return m_service != EPayService::Legacy || c.Stage != params::TMoneyStage::InFlight || c.Booked;
        // The older service never proves a payment not made (a reply without its flag is
        // unknown): a payment it never booked stays named until the cashier settles it in the
        // transaction history, and it answers no result codes. Its refusal is read back as
        // every refusal is, and that read-back never proves it either: a payment it refused
        // stays named as one lost before its booking does.
        // A payment that never left the till needs no proof of the service: it took nothing.
        if (m_service == EPayService::Legacy)
            return c.Kind == ECaseKind::Clean || c.Kind == ECaseKind::LostAfterBooking
                   || c.Kind == ECaseKind::ReadBackCannotAnswer || c.Kind == ECaseKind::PaymentNotSent;
        return true;
    }

    //! Nothing listening where the till sends its payments: the code never leaves the till. (A
    //! reply cut while it is sent is this row's NotBookedClosedMidReply: its payment call is the
    //! row's money call.)
    bool FaultsItsPayment(const TFaultCase &c) override
    {
        if (c.Kind != ECaseKind::PaymentNotSent)
            return false;
        till.PointAt(services::testing::ClosedLoopbackPort());
        return true;
    }

    void Run() override
    {
        if (m_reversalUnanswered)
            for (int i = 0; i < checkout::AllpayOnlinePayReversal::kAttempts; ++i)
                server.PlanFault("payRpc.reverse", {fakecenter::TenantFault::Kind::Http502});
        auto sale = MakeOrder({{100, kMoney}});
        calc::RecalcPosOrder(*sale, false, 0);
        std::optional<checkout::OnlinePayOutcomeOfFlow> got;
        // the Ruyi device takes the money itself: the cashier scans no code
        const std::string code = m_ruyi ? std::string() : services::allpay::testing::kPayCode;
        m_flow->PayOnline(std::move(sale), "", code, false,
                          [&got](checkout::OnlinePayOutcomeOfFlow outcome) { got = std::move(outcome); });
        if (m_killed)
            return; // killed: nothing after the send is acted on
        EXPECT_TRUE(dispatcher.RunUntil([&got] { return got.has_value(); }, std::chrono::seconds(20)));
        m_orderNos.push_back(m_flow->OrigOrderNo());
    }
    void LeaveStopped(const TFaultCase &c) override
    {
        using S = params::TMoneyStage;
        if (c.Stage == S::Central) {
            // stored with its payment, killed right after the commit, before its snapshot,
            // entries and appeal went: the records as they were written before the code went out
            m_killAtTheCommit = true;
            try {
                Run();
            } catch (const TillKilled &) {
            }
            m_killAtTheCommit = false;
            m_orderNos.push_back(m_flow->OrigOrderNo());
            m_flow.reset();
            const std::unique_ptr<model::TPosOrder> stored = orders.Read(m_orderNos.back());
            ASSERT_TRUE(stored && checkout::IsSettledOrder(*stored)) << "the kill came before the commit";
            EXPECT_GT(Facts().Open, 0) << "the kill came after the payment's records went";
            return;
        }
        const bool killedBeforeSending = c.Stage == S::Numbered || !c.Booked;
        m_stopAt = c.Stage == S::Numbered ? "online-records" : killedBeforeSending ? "online-sending" : "";
        RunKilled(c.Stage == S::InFlight && c.Booked, !killedBeforeSending);
    }
    //! The till killed right after the pay number's entry was written, before the order was
    //! marked as waiting for its read-back: the code had not gone out, or (`wentOut`, the kill
    //! later than the entry) it had, the service booking it and its reply lost.
    void LeaveStoppedAtItsNumber(bool wentOut)
    {
        const TKillAfterWrite kill(params::moneykind::kOnlinePay, params::TMoneyStage::InFlight,
                                   dir.Path() / "killed", {}, !wentOut);
        RunKilled(wentOut, wentOut);
        EXPECT_TRUE(kill.LeaveTheFiles()) << "the pay number was never recorded";
    }

    std::string AmountText() const override { return "12.50"; }
    std::string NumberText() const override { return "100107240610020001"; }

private:
    static constexpr double kMoney = 12.5;
    //! The wallet the customer pays with at the Ruyi device.
    static constexpr const char *kWallet = "微信支付";

    //! The road run until the till is killed (`dropReply`: its code goes out, booked and the reply
    //! lost; `booked`: the service books it before the process is gone).
    void RunKilled(bool dropReply, bool booked)
    {
        m_killed = true;
        if (dropReply)
            server.PlanFault(MoneyMethod(), {fakecenter::TenantFault::Kind::DropBeforeReply});
        try {
            Run();
        } catch (const TillKilled &) {
        } catch (const TTillKilled &) {
        }
        m_orderNos.push_back(m_flow->OrigOrderNo());
        // the process ends here: nothing of the flow acts on what comes back
        m_flow.reset();
        if (booked) {
            const std::string no = m_orderNos.back();
            EXPECT_TRUE(dispatcher.RunUntil([&] { return Ledger().Find("payment", no) && !m_payer.Running(); },
                                            std::chrono::seconds(20)));
        }
        server.ClearFaults();
    }

    std::unique_ptr<checkout::OnlinePaymentFlow> MakeFlow()
    {
        checkout::OnlinePaymentFlowParts parts = FlowParts();
        parts.Commit.Observer = &m_commitKill;
        parts.Reached = [this](const std::string &point, const std::string &) {
            if (point == m_stopAt)
                throw TillKilled{};
        };
        return std::make_unique<checkout::OnlinePaymentFlow>(std::move(parts));
    }

    //! The till's process ending right after the sale's commit, when the case says so.
    class CommitKill final : public checkout::ISettleObserver
    {
    public:
        explicit CommitKill(const bool &armed)
            : m_armed(armed)
        {}
        void Reached(checkout::SettlePoint point, const std::string &, const std::string &) override
        {
            if (m_armed && point == checkout::SettlePoint::Committed)
                throw TillKilled{};
        }

    private:
        const bool &m_armed;
    };

    bool m_ruyi;
    bool m_reversalUnanswered;
    //! The point of the flow a kill stops it at (empty: none), and whether the run is killed.
    std::string m_stopAt;
    bool m_killed = false;
    bool m_killAtTheCommit = false;
    CommitKill m_commitKill{m_killAtTheCommit};
    std::unique_ptr<checkout::OnlinePaymentFlow> m_flow = MakeFlow();
};

} // namespace conformance::salepay
