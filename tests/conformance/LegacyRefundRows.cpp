// The refund screen's refund of a payment taken through the older payment service, whose cancel
// takes the payment of the pay number back whole and keeps no refund number of its own: the
// channel step journaled in flight under the till's refund number before the cancel goes out,
// a refusal read back by the service's payment check of the pay number (still paid: nothing went
// back), the login naming an open refund with the original's number, its refund number and its
// amount, and the reopened refund sending the same cancel again, whose answer settles it.
#include "MoneyRoadTable.h"
#include "params/money/MoneyClosing.h"

#include "KillAfterWrite.h"
#include "RefundStops.h"
#include "OkPrompt.h"
#include "RefundFlowFixture.h"
#include "checkout/refund/UnreadRefunds.h"
#include "../services/jsonrpc/LoopbackHelpers.h"
#include "checkout/settle/SettleRecovery.h"
#include "params/payment/OnlinePayQueries.h"
#include "services/rpc/RemoteRpcService.h"

#include <algorithm>

namespace conformance {
namespace {

constexpr const char *kLegacyOriginalNo = "S6001";
constexpr const char *kLegacyRefundOrderNo = "R6001";
constexpr double kLegacyMoney = 18.80;

class LegacyRefundRoad final : public checkouttest::RefundFlowTest, public IMoneyRoad
{
public:
    //! The original of the lines (item, money) paid whole by WeChat.
    explicit LegacyRefundRoad(const std::vector<std::pair<int, double>> &lines = {{100, kLegacyMoney}})
    {
        SetUp();
        // the customer's payment the service holds under the original's number
        original = Original(lines, {{"微信支付", kLegacyMoney}}, kLegacyOriginalNo);
        till.WithoutAllpay();
        till.legacy = params::LegacyOnlinePayOver(
            [this] { return services::rpc::CoRemoteRpcService::Create(till.callers, till.till.lists); });
        params::RegisterMoneyResolver(
            params::moneykind::kRefund,
            checkout::RefundResolver([this] { return &cashier; }, {},
                                     [this](const std::string &payNo, const std::string &refundNo) {
                                         return till.Queries().ReadBackRefund(payNo, refundNo);
                                     }));
        params::RegisterMoneyRoad(params::moneyroad::kRefunds, checkout::RefundsRoad(dir.Path()));
    }
    ~LegacyRefundRoad() override
    {
        params::UnregisterMoneyRoad(params::moneyroad::kRefunds);
        params::UnregisterMoneyResolver(params::moneykind::kRefund);
        TearDown();
    }
    void TestBody() override {}

    fakecenter::TenantServer &Centre() override { return server; }
    std::string MoneyMethod() const override { return "BizJsonRPC.cancelPay"; }
    std::string ReadBackMethod() const override { return "BizJsonRPC.checkOnlinePay"; }
    bool Meets(const TFaultCase &c) const override
    {
        // the refund journal has no step between the money and the refund order's save, and the
        // refund's entry holds its channel in flight from its first write
        return c.Kind != ECaseKind::Stopped
               || (c.Stage != params::TMoneyStage::Central && c.Stage != params::TMoneyStage::Numbered);
    }

    void Run() override { (void)RefundOf({0}, kLegacyMoney); }
    //! The till killed right after the refund's entry was written with its channel at the case's
    //! stage: inside the cancel, the cancel books or not, its reply and the payment checks lost;
    //! else the refund stops there.
    void LeaveStopped(const TFaultCase &c) override
    {
        LeaveRefundStopped(c, dir / "killed", [this] { Run(); }, server, *this);
    }
    //! The login's one resolve alone, the refund not opened again: what it showed.
    std::vector<std::string> ResolveAtLogin()
    {
        const std::size_t before = cashier.Shown().size();
        (void)params::ResolveAllMoneyRoads(params::TMoneyJournal(dir.Path()), &cashier);
        return ShownSince(cashier.Shown(), before);
    }
    void Login() override
    {
        (void)ResolveAtLogin();
        // the cashier opens the original's refund again while its journal holds its step
        const std::optional<checkout::RefundJournalEntry> kept = refunds.Read(kLegacyOriginalNo);
        if (kept && !kept->Channels.empty())
            (void)RefundOf({0}, kLegacyMoney);
    }

    //! The customer's money the service gave back (its cancels of the payment) and the refund
    //! order the till stores.
    TRoadFacts Facts() override
    {
        TRoadFacts facts;
        for (const fakecenter::PeerLedgerEntry &entry : Ledger().EntriesOf("reversal"))
            if (entry.Key == kLegacyOriginalNo && entry.State == "reversed") {
                ++facts.CentreBookings;
                facts.CentreFen += entry.Fen;
            }
        facts.TillRecords = static_cast<int>(
            Scalar(std::string("SELECT COUNT(*) FROM pos_order WHERE order_no = '") + kLegacyRefundOrderNo + "'"));
        facts.TillFen = Scalar(std::string("SELECT CAST(COALESCE(SUM(ABS(payment_money)), 0) * 100 AS BIGINT) FROM "
                                           "payment WHERE order_no = '")
                               + kLegacyRefundOrderNo + "'");
        std::size_t open = checkout::OpenRefunds(refunds).size();
        for (const checkout::RefundJournalEntry &entry : refunds.Entries())
            open += checkout::OpenRefundOps(entry).size();
        facts.Open = static_cast<int>(open);
        return facts;
    }
    std::vector<std::string> Told() override { return cashier.Shown(); }
    std::string AmountText() const override { return "18.80"; }
    std::string NumberText() const override { return "S6001A"; }

    bool CutsOffItsPeer(bool off) override
    {
        if (off)
            ServiceUnreachable();
        else
            ServiceReachable();
        return true;
    }
    //! The service's address as the till knows it: nothing accepting there (the request never
    //! leaves the till), or the centre.
    void ServiceUnreachable() { params::testing::OnlinePayTill::Point(till.sync, params::testing::kCentrePath, services::testing::ClosedLoopbackPort()); }
    void ServiceReachable() { params::testing::OnlinePayTill::Point(till.sync, params::testing::kCentrePath, center.Port()); }
    //! The refund's step in its journal (empty when none is kept).
    std::optional<checkout::RefundChannelStep> Step()
    {
        const std::optional<checkout::RefundJournalEntry> kept = refunds.Read(kLegacyOriginalNo);
        if (!kept || kept->Channels.empty())
            return std::nullopt;
        return kept->Channels.front();
    }

    //! A manager's finding of every step the login leaves for a person.
    void FoundByHand(params::EHandFinding finding)
    {
        for (const params::TOpenMoneyOp &op : params::HandClosableMoneyOps(refunds.Journal()))
            (void)params::CloseMoneyOpByHand(refunds.Journal(), op, finding, "店长王");
    }

    //! The customer's payment as the service holds it (its state and money).
    std::optional<fakecenter::PeerLedgerEntry> Payment() { return Ledger().Find("payment", kLegacyOriginalNo); }

    //! A refund of the original's lines (by index) giving `money` of the WeChat payment back:
    //! whether it was made.
    bool RefundOf(const std::vector<int> &lines, double money)
    {
        auto refund = checkouttest::RefundFlowTest::Refund(*original, lines, {{"微信支付", -money}});
        refund->OrderNo = kLegacyRefundOrderNo;
        return checkout::RefundFlow(Parts(&cashier), *original, *refund, nullptr, false, true).Confirm();
    }

private:

    checkouttest::OkPrompt cashier;
    std::unique_ptr<model::TPosOrder> original;
};

// The cashier opening the refund again while its cancel is open: a cancel proven stays done and
// goes out no more; one sent before goes again under the same pay number, and when that send
// never leaves the till the earlier one is still open, never forgotten.
TEST(LegacyRefund, ARefundOpenedAgainSendsTheSameCancelAndForgetsNoEarlierOne)
{
    LegacyRefundRoad road;
    fakecenter::TenantFault lost{fakecenter::TenantFault::Kind::DropBeforeReply};
    lost.AfterEffect = true;
    road.Centre().PlanFault("BizJsonRPC.cancelPay", lost);
    road.Run();
    ASSERT_TRUE(road.Step());
    EXPECT_EQ(road.Step()->Stage, params::TMoneyStage::Unknown);
    EXPECT_EQ(road.Facts().CentreBookings, 1);
    // no read-back proves the cancel: the cashier and the login are told how it is finished
    const auto finishedBy = [](const std::vector<std::string> &shown) {
        return std::any_of(shown.begin(), shown.end(), [](const std::string &text) {
            return text.find("[S6001A]") != std::string::npos && text.find("18.80") != std::string::npos
                   && text.find("打开原单[S6001]再次【退货】") != std::string::npos;
        });
    };
    EXPECT_TRUE(finishedBy(road.Told())) << ::testing::PrintToString(road.Told());
    const std::vector<std::string> atLogin = road.ResolveAtLogin();
    EXPECT_TRUE(finishedBy(atLogin)) << ::testing::PrintToString(atLogin);
    EXPECT_EQ(road.Step()->Stage, params::TMoneyStage::Unknown) << "the payment check proves no cancel";

    road.ServiceUnreachable();
    road.Run();
    ASSERT_TRUE(road.Step()) << "the cancel sent before was forgotten when its resend never left the till";
    EXPECT_EQ(road.Step()->Stage, params::TMoneyStage::Unknown);
    EXPECT_EQ(road.Step()->RefundNo, "S6001A");
    EXPECT_EQ(road.Facts().Open, 1);

    road.ServiceReachable();
    road.Run();
    const TRoadFacts facts = road.Facts();
    EXPECT_EQ(facts.CentreBookings, 1);
    EXPECT_EQ(facts.TillRecords, 1);
    EXPECT_EQ(facts.TillFen, 1880);
    EXPECT_EQ(facts.Open, 0);
    const std::size_t cancels = road.Centre().JournalOf("BizJsonRPC.cancelPay").size();
    EXPECT_EQ(cancels, 2u) << "the cancel went out twice under the original's pay number";
    for (const auto &sent : road.Centre().JournalOf("BizJsonRPC.cancelPay"))
        EXPECT_EQ(sent.Params[2], kLegacyOriginalNo);
}

// A cancel lost on its way out while the payment check fails, and a manager's wrong "资金已发生":
// the refund opened again sends the same cancel under the pay number (the service takes it once),
// so the customer has the payment back before the refund order is stored, and it is stored once.
TEST(LegacyRefund, ACancelFoundDoneByHandGoesAgainUnderThePayNumber)
{
    LegacyRefundRoad road;
    road.Centre().PlanFault("BizJsonRPC.cancelPay", {fakecenter::TenantFault::Kind::Http502});
    for (int i = 0; i < 40; ++i)
        road.Centre().PlanFault("BizJsonRPC.checkOnlinePay", {fakecenter::TenantFault::Kind::Http502});
    road.Run();
    ASSERT_TRUE(road.Step());
    ASSERT_EQ(road.Facts().CentreBookings, 0) << "the cancel never reached the service";
    road.FoundByHand(params::EHandFinding::Moved);
    ASSERT_TRUE(road.Step());
    ASSERT_EQ(road.Step()->Stage, params::TMoneyStage::Done);

    road.Centre().ClearFaults();
    road.Run();
    const TRoadFacts facts = road.Facts();
    EXPECT_EQ(facts.CentreBookings, 1) << "the customer's payment never given back";
    EXPECT_EQ(facts.TillRecords, 1);
    EXPECT_EQ(facts.TillFen, 1880);
    EXPECT_EQ(facts.Open, 0);
    const std::optional<fakecenter::PeerLedgerEntry> payment = road.Payment();
    ASSERT_TRUE(payment);
    EXPECT_EQ(payment->State, "reversed");
}

// The service gives back the whole payment of the pay number whatever is asked: a refund of some
// lines of the order, part of that payment, is refused before anything is sent and the customer's
// payment stays with the service as it was; the order returned whole still goes back.
TEST(LegacyRefund, APartOfThePaymentIsRefusedBeforeAnythingIsSentAndTheWholeStillGoesBack)
{
    LegacyRefundRoad road({{100, 10.00}, {200, 8.80}});
    EXPECT_FALSE(road.RefundOf({0}, 10.00));
    const std::vector<std::string> told = road.Told();
    EXPECT_TRUE(std::any_of(told.begin(), told.end(), [](const std::string &text) {
        return text.find("[微信支付]付款[18.80]元只能整笔原路退回，不能只退其中的[10.00]元") != std::string::npos
               && text.find("请整单退货，或改用其他方式退款") != std::string::npos;
    })) << ::testing::PrintToString(told);
    EXPECT_TRUE(road.Centre().JournalOf("BizJsonRPC.cancelPay").empty()) << "a cancel gives back the whole payment";
    EXPECT_TRUE(road.Centre().JournalOf("BizJsonRPC.checkOnlinePay").empty()) << "nothing was asked of the service";
    std::optional<fakecenter::PeerLedgerEntry> payment = road.Payment();
    ASSERT_TRUE(payment);
    EXPECT_EQ(payment->State, "paid");
    EXPECT_EQ(payment->Fen, 1880);
    TRoadFacts facts = road.Facts();
    EXPECT_EQ(facts.CentreBookings, 0);
    EXPECT_EQ(facts.TillRecords, 0);
    EXPECT_EQ(facts.Open, 0) << "nothing is left open by a refusal";

    EXPECT_TRUE(road.RefundOf({0, 1}, kLegacyMoney));
    facts = road.Facts();
    EXPECT_EQ(facts.CentreBookings, 1);
    EXPECT_EQ(facts.CentreFen, 1880);
    EXPECT_EQ(facts.TillRecords, 1);
    EXPECT_EQ(facts.TillFen, 1880);
    EXPECT_EQ(facts.Open, 0);
    payment = road.Payment();
    ASSERT_TRUE(payment);
    EXPECT_EQ(payment->State, "reversed");
}

const int kLegacyRefundRow = AddRow({"legacyRefund",
                                     {params::moneyroad::kRefunds, params::moneykind::kRefund},
                                     [] { return std::make_unique<LegacyRefundRoad>(); }});

} // namespace
} // namespace conformance
