// The refunds of a paid order from the refund screen. The online refund: each channel step journaled in flight
// before its call under the till's refund number, read back under that number by the login's one
// resolve (the refunds road), named with its amount while open, and stored once when the cashier
// opens the original's refund again.
#include "MoneyRoadTable.h"

#include "OkPrompt.h"
#include "RefundFlowFixture.h"
#include "checkout/partners/PartnerRefunds.h"
#include "checkout/settle/SettleRecovery.h"
#include "params/payment/OnlineChannel.h"
#include "services/rpc/GiftRpcService.h"

#include <cmath>

namespace conformance {
namespace {

//! The refunds over the fixture's journals as the till wires them: the kind's resolver (with the
//! read-back given; the cashier told on the row's prompt) and the refunds' road.
class RefundsRoadOwner : public checkouttest::RefundFlowTest
{
protected:
    void UseRefundsRoad(core::IPrompt &shown, checkout::TRefundReadBack readBack)
    {
        params::RegisterMoneyResolver(params::moneykind::kRefund,
                                      checkout::RefundResolver([&shown] { return &shown; }, {}, std::move(readBack)));
        params::RegisterMoneyRoad(params::moneyroad::kRefunds, checkout::RefundsRoad(dir.Path()));
    }
    static void LeaveRefundsRoad()
    {
        params::UnregisterMoneyRoad(params::moneyroad::kRefunds);
        params::UnregisterMoneyResolver(params::moneykind::kRefund);
    }
    //! What the login names of the refunds: each open channel refund and each unreadable file.
    int OpenRefundCount() const
    {
        std::size_t open = checkout::OpenRefunds(refunds).size();
        for (const checkout::RefundJournalEntry &entry : refunds.Entries())
            open += checkout::OpenRefundOps(entry).size();
        return static_cast<int>(open);
    }
};

constexpr const char *kOriginalNo = "S5001";
constexpr const char *kRefundNo = "R5001";
constexpr double kMoney = 18.80;

class OnlineRefundRoad final : public RefundsRoadOwner, public IMoneyRoad
{
public:
    OnlineRefundRoad()
    {
        SetUp();
        original = Original({{100, kMoney}}, {{"微信支付", kMoney}}, kOriginalNo);
        UseRefundsRoad(cashier, [this](const std::string &payNo, const std::string &refundNo) {
            return till.Queries().ReadBackRefund(payNo, refundNo);
        });
    }
    ~OnlineRefundRoad() override
    {
        LeaveRefundsRoad();
        TearDown();
    }
    void TestBody() override {}

    fakecenter::TenantServer &Centre() override { return server; }
    std::string MoneyMethod() const override { return "payRpc.refund"; }
    std::string ReadBackMethod() const override { return "payRpc.refundAppeal"; }
    bool Meets(const TFaultCase &c) const override
    {
        // the refund journal has no step between the money and the refund order's save
        return c.Kind != ECaseKind::Stopped || c.Stage != params::TMoneyStage::Central;
    }

    void Run() override
    {
        auto refund = RefundOrder();
        checkout::RefundFlow(Parts(&cashier), *original, *refund, nullptr, false, true).Confirm();
    }
    void LeaveStopped(const TFaultCase &c) override
    {
        checkout::RefundJournalEntry entry;
        entry.OriginalOrderNo = kOriginalNo;
        entry.RefundOrderNo = kRefundNo;
        if (c.Stage != params::TMoneyStage::Numbered) {
            const std::string number = till.till.refunds.IssueRefundNo(kOriginalNo);
            entry.Channels.push_back({"微信支付", "微信支付", kOriginalNo, number, -kMoney,
                                      c.Stage == params::TMoneyStage::Done ? params::TMoneyStage::Done
                                                                          : params::TMoneyStage::InFlight});
            if (c.Booked) {
                auto sent = RefundOrder();
                sent->OrderNo = kOriginalNo;
                params::OnlinePayQueries queries = till.Queries();
                ASSERT_TRUE(params::RefundOrderByOnlineChannel(queries, *sent, "微信支付", number).IsDone());
            }
        }
        refunds.Write(entry);
    }
    void Login() override
    {
        params::TMoneyJournal money(dir.Path());
        params::ResolveAllMoneyRoads(money, &cashier);
        // the cashier opens the original's refund again while its journal holds a refund given
        // back or one to be sent again under its number
        const std::optional<checkout::RefundJournalEntry> kept = refunds.Read(kOriginalNo);
        if (!kept || kept->Channels.empty())
            return;
        bool again = false;
        for (const checkout::RefundChannelStep &step : kept->Channels)
            again = again || step.Stage == params::TMoneyStage::Done;
        if (!again)
            return;
        auto refund = RefundOrder();
        checkout::RefundFlow(Parts(&cashier), *original, *refund, nullptr, false, true).Confirm();
    }

    TRoadFacts Facts() override
    {
        TRoadFacts facts;
        for (const fakecenter::PeerLedgerEntry &entry : Ledger().EntriesOf("refund")) {
            ++facts.CentreBookings;
            facts.CentreFen += entry.Fen;
        }
        facts.TillRecords = static_cast<int>(Scalar(std::string("SELECT COUNT(*) FROM pos_order WHERE order_no = '")
                                                    + kRefundNo + "'"));
        facts.TillFen =
            Scalar(std::string("SELECT CAST(COALESCE(SUM(ABS(payment_money)), 0) * 100 AS BIGINT) FROM payment WHERE "
                               "order_no = '")
                   + kRefundNo + "'");
        facts.Open = OpenRefundCount();
        return facts;
    }
    std::vector<std::string> Told() override { return cashier.Shown(); }
    std::string AmountText() const override { return "18.80"; }

private:
    std::unique_ptr<model::TPosOrder> RefundOrder()
    {
        auto refund = Refund(*original, {0}, {{"微信支付", -kMoney}});
        refund->OrderNo = kRefundNo;
        return refund;
    }

    checkouttest::OkPrompt cashier;
    std::unique_ptr<model::TPosOrder> original;
};

const int kOnlineRefundRow = AddRow({"onlineRefund",
                                     {params::moneyroad::kRefunds, params::moneykind::kRefund},
                                     [] { return std::make_unique<OnlineRefundRoad>(); }});

} // namespace
} // namespace conformance

namespace conformance {
namespace {

constexpr const char *kMealOriginalNo = "S5101";
constexpr const char *kMealRefundNo = "R5101";
constexpr const char *kMealCode = "288800001111225101";
constexpr double kMealMoney = 12;

// The refund screen's partner refund (the Tenwick meal card): journaled in flight before the
// programme is called; a refund sent before is asked of the programme's pay log before the
// reopened refund sends it again.
class PartnerRefundRoad final : public RefundsRoadOwner, public IMoneyRoad
{
public:
    PartnerRefundRoad()
    {
        SetUp();
        server.Tenant("4021").SetDataSet("partnerCards",
                                         {{{"programme", "qxn"}, {"code", kMealCode}, {"balance", 100}}});
        services::rpc::TQelConsumeRequst payment;
        payment.SystemBookCode = "4021";
        payment.PosOrderNo = kMealOriginalNo;
        payment.UseMoney = kMealMoney;
        payment.PayTime = "2024-03-01 09:30:15";
        payment.Credentials = kMealCode;
        const auto paid = services::rpc::CoGiftRpcService::Create(till.callers)->QxnCommonPay("4021", payment);
        paymentLogId = paid ? paid->PaymentLogId : std::string();
        original = Original({{100, kMealMoney}}, {{"餐卡", kMealMoney}}, kMealOriginalNo);
        checkout::PartnerRefundPorts ports;
        ports.Gift = [this] { return services::rpc::CoGiftRpcService::Create(till.callers); };
        ports.Scheduler = &scheduler;
        partners = std::make_unique<checkout::PartnerRefunds>(std::move(ports));
        UseRefundsRoad(cashier, {});
    }
    ~PartnerRefundRoad() override
    {
        LeaveRefundsRoad();
        TearDown();
    }
    void TestBody() override {}

    fakecenter::TenantServer &Centre() override { return server; }
    std::string MoneyMethod() const override { return "commonQxnRefund"; }
    std::string ReadBackMethod() const override { return "readQxnPayLog"; }
    bool Meets(const TFaultCase &c) const override
    {
        // the programme's refusal is asked of its pay log and sent again at once, as the
        // programme's refunds are (at most three times); no step between the money and the save
        return c.Kind != ECaseKind::Refused && (c.Kind != ECaseKind::Stopped || c.Stage != params::TMoneyStage::Central);
    }

    void Run() override { Refund(); }
    void LeaveStopped(const TFaultCase &c) override
    {
        checkout::RefundJournalEntry entry;
        entry.OriginalOrderNo = kMealOriginalNo;
        if (c.Stage != params::TMoneyStage::Numbered) {
            entry.Channels.push_back(
                {"餐卡", "餐卡", kMealOriginalNo, "", -kMealMoney, c.Stage == params::TMoneyStage::Done ? params::TMoneyStage::Done
                                                                          : params::TMoneyStage::InFlight});
            if (c.Booked) {
                auto refund = RefundOrder();
                const auto booked = services::rpc::CoGiftRpcService::Create(till.callers)
                                        ->QxnCommonRefund("4021", checkout::PartnerRefunds::RefundRequest(
                                                                      checkout::PartnerProgramme::TenwickMealCard,
                                                                      *refund->GetPaymentArray()->GetItems(0), {}));
                ASSERT_TRUE(booked && booked->PayState == 1);
            }
        }
        refunds.Write(entry);
    }
    void Login() override
    {
        params::TMoneyJournal money(dir.Path());
        params::ResolveAllMoneyRoads(money, &cashier);
        // the cashier opens the original's refund again while its journal holds a step
        const std::optional<checkout::RefundJournalEntry> kept = refunds.Read(kMealOriginalNo);
        if (kept && !kept->Channels.empty())
            Refund();
    }

    TRoadFacts Facts() override
    {
        TRoadFacts facts;
        for (const fakecenter::PeerLedgerEntry &entry : server.Tenant("4021").Ledger("partner").EntriesOf("refund")) {
            ++facts.CentreBookings;
            facts.CentreFen += entry.Fen;
        }
        facts.TillRecords = static_cast<int>(
            Scalar(std::string("SELECT COUNT(*) FROM pos_order WHERE order_no = '") + kMealRefundNo + "'"));
        facts.TillFen =
            Scalar(std::string("SELECT CAST(COALESCE(SUM(ABS(payment_money)), 0) * 100 AS BIGINT) FROM payment WHERE "
                               "order_no = '")
                   + kMealRefundNo + "'");
        facts.Open = OpenRefundCount();
        return facts;
    }
    std::vector<std::string> Told() override { return cashier.Shown(); }
    std::string AmountText() const override { return "12.00"; }

private:
    std::unique_ptr<model::TPosOrder> RefundOrder()
    {
        auto refund = checkouttest::RefundFlowTest::Refund(*original, {0}, {{"餐卡", -kMealMoney}});
        refund->OrderNo = kMealRefundNo;
        model::TPayment &tender = *refund->GetPaymentArray()->GetItems(0);
        tender.SystemBookCode = "4021";
        tender.PaymentAcctNO = kMealOriginalNo;
        tender.PaymentBillNo = kMealCode;
        tender.PaymentTransactionNo = paymentLogId;
        return refund;
    }
    void Refund()
    {
        auto refund = RefundOrder();
        checkout::RefundFlowParts parts = Parts(&cashier);
        parts.Partners = partners.get();
        checkout::RefundFlow(parts, *original, *refund, nullptr, false, true).Confirm();
    }

    checkouttest::OkPrompt cashier;
    std::unique_ptr<model::TPosOrder> original;
    std::unique_ptr<checkout::PartnerRefunds> partners;
    std::string paymentLogId;
};

const int kPartnerRefundRow = AddRow({"partnerRefund",
                                      {params::moneyroad::kRefunds},
                                      [] { return std::make_unique<PartnerRefundRoad>(); }});

} // namespace
} // namespace conformance
