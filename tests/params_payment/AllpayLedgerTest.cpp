// The payment client and the online-pay helpers against the tenant server's payment service
// and its ledger: lost, refused and badly signed replies never count as paid, an appeal finds
// what the ledger holds, a refund is booked once however often it is asked, and a quick appeal
// leaves a slow payment on another thread its own time-out.
#include "OnlinePayFixture.h"
#include "services/jsonrpc/HttpPost.h"
#include "fakecenter/tenant/TenantServer.h"
#include "params/members/CardOpResolvers.h"
#include "params/money/MoneyJournal.h"
#include "params/payment/OnlineChannel.h"
#include "services/rpc/RemoteRpcService.h"

#include <optional>
#include <thread>

namespace params::testing {
namespace {

using fakecenter::TenantFault;
using ::testing::HasSubstr;
using ::testing::StartsWith;

class AllpayLedgerTest : public ::testing::Test
{
protected:
    AllpayLedgerTest()
        : server(center)
    {
        server.Tenant("4021").SetDataSet("allpayParam",
                                         {{"AppID", kAppId}, {"Secret", kSecret}, {"levelSign", false}});
        services::testing::StartServing(center);
        till.PointAt(center.Port());
        till.legacy = LegacyOnlinePayOver([this] {
            return services::rpc::CoRemoteRpcService::Create(till.callers, till.till.lists);
        });
    }

    fakecenter::PeerLedger &Ledger() { return server.Tenant("4021").Ledger("allpay"); }
    std::unique_ptr<services::allpay::IAllpayRpcService> Client() { return till.Services().Allpay(); }
    //! Pays order B77 (or another number) of 12.34 with the test's pay code.
    std::unique_ptr<services::json::TAlipayJsonResult> Pay(const std::string &orderNo = "B77")
    {
        auto order = PayOrder(12.34);
        order->OrderNo = orderNo;
        return Client()->PayByBarcode(kAppId, kSecret, *order, kPayCode, "", "");
    }

    //! A card renewal's entry whose fee was paid online under the pay number.
    static params::TMoneyEntry FeeEntry(const std::string &payNo, params::TMoneyStage stage)
    {
        params::TMoneyEntry entry;
        entry.Kind = params::cardop::kRenewal;
        entry.DocumentNum = "R" + payNo;
        entry.PaymentRef = payNo;
        entry.Peer = params::cardpeer::kOnlinePayment;
        entry.Stage = stage;
        return entry;
    }

    OnlinePayLog log;
    fakecenter::FakeCenter center;
    fakecenter::TenantServer server;
    OnlinePayTill till;
};

TEST_F(AllpayLedgerTest, ALostPayReplyIsUnknownAndTheAppealFindsItPaid)
{
    server.PlanFault("payRpc.payByBarcode", {TenantFault::Kind::DropBeforeReply});
    try {
        Pay();
        FAIL() << "no exception";
    } catch (const core::Exception &e) {
        EXPECT_THAT(e.Text(), StartsWith("RPC ERROR:"));
        EXPECT_EQ(services::FailureOutcome(e), services::EPeerOutcome::Unknown) << e.Text();
    }
    const TOnlinePayAppealResult appeal = till.Queries().QueryOnlinePayAppeal("B77", "张三", false, "");
    EXPECT_EQ(Shown(appeal.Outcome), "");
    EXPECT_DOUBLE_EQ(appeal.Amount(), 12.34);
    EXPECT_EQ(Ledger().Count("payment"), 1u);
    EXPECT_EQ(Shown(till.Queries().CheckOnlinePayResult("B77")), "");
    EXPECT_EQ(Shown(till.Queries().CheckOnlinePayResult("B78")), "单据未支付");
}

TEST_F(AllpayLedgerTest, RepliesThatProveNothingAreNeverPaid)
{
    struct Case
    {
        const char *Name;
        TenantFault Fault;
    };
    TenantFault booked{TenantFault::Kind::ResultCode};
    booked.Code = 12003;
    booked.Message = "交易超时";
    booked.AfterEffect = true;
    const Case cases[] = {
        {"F1", {TenantFault::Kind::BadSign}},
        {"F2", {TenantFault::Kind::NoSign}},
        // the service's "in process" code after the booking: the flows appeal it
        {"F3", booked},
    };
    for (const Case &c : cases) {
        server.PlanFault("payRpc.payByBarcode", c.Fault);
        const auto result = Pay(c.Name);
        EXPECT_FALSE(result->TradeState) << c.Name;
        EXPECT_TRUE(services::allpay::IsUnprovenResult(*result) || result->AlipayResultCode == "12003")
            << c.Name << " " << result->AlipayResultCode << " " << result->AlipayResult;
        // the peer booked it: the appeal finds it
        EXPECT_EQ(Shown(till.Queries().QueryOnlinePayAppeal(c.Name, "", false, "").Outcome), "") << c.Name;
    }
    EXPECT_EQ(Ledger().Count("payment"), 3u);
}

TEST_F(AllpayLedgerTest, AnAppealWhoseLogIsNotSignedByTheMerchantNeverCountsAsPaid)
{
    ASSERT_TRUE(Pay("S1")->TradeState);
    for (const TenantFault::Kind kind : {TenantFault::Kind::BadSign, TenantFault::Kind::NoSign}) {
        server.PlanFault("payRpc.appeal", TenantFault{kind});
        EXPECT_EQ(Shown(till.Queries().QueryOnlinePayAppeal("S1", "", false, "").Outcome), "支付结果未知");
        server.PlanFault("payRpc.appeal", TenantFault{kind});
        EXPECT_EQ(Shown(till.Queries().CheckOnlinePayResult("S1")), "支付结果未知");
    }
    // a rightly signed log of another order says nothing of this one
    server.Tenant("4021").SetDataSet("allpayLogFields", {{"S1", {{"orderNo", "S1-OTHER"}}}});
    EXPECT_EQ(Shown(till.Queries().QueryOnlinePayAppeal("S1", "", false, "").Outcome), "支付结果未知");
    EXPECT_EQ(Shown(till.Queries().CheckOnlinePayResult("S1")), "支付结果未知");
    server.Tenant("4021").SetDataSet("allpayLogFields", nlohmann::json::object());
    // the merchant's own answer still settles it
    EXPECT_EQ(Shown(till.Queries().QueryOnlinePayAppeal("S1", "", false, "").Outcome), "");
    EXPECT_EQ(Shown(till.Queries().CheckOnlinePayResult("S1")), "");
}

TEST_F(AllpayLedgerTest, ARefundIsBookedOnceHoweverOftenItIsAsked)
{
    ASSERT_TRUE(Pay()->TradeState);
    auto order = PayOrder(-12.34);
    OnlinePayQueries queries = till.Queries();
    std::string error, info;

    // The reply is lost: the refund appeal under the same number confirms it.
    server.PlanFault("payRpc.refund", {TenantFault::Kind::DropBeforeReply});
    EXPECT_EQ(PayOrderByOnlineChannel(queries, *order, kOnlineChannelRefund, "支付宝", error, info),
              services::EPeerOutcome::Done)
        << error;
    EXPECT_THAT(log.Text(), HasSubstr("聚合退款成功！(查询确认)"));
    const std::string refundNo = order->GetPaymentArray()->GetItems(0)->PaymentAcctNO;
    EXPECT_EQ(refundNo, "B77A");

    // Asked again under its number: the peer answers "退款交易重复", the appeal confirms it.
    EXPECT_EQ(PayOrderByOnlineChannel(queries, *order, kOnlineChannelRefund, "支付宝", error, info, refundNo),
              services::EPeerOutcome::Done)
        << error;
    EXPECT_EQ(Ledger().Count("refund"), 1u);
    const auto refund = Ledger().Find("refund", "B77A");
    ASSERT_TRUE(refund);
    EXPECT_EQ(refund->Fen, 1234);

    double amount = 0;
    std::string status;
    EXPECT_TRUE(queries.QueryOnlineRefundState(*order, amount, status)) << status;
    EXPECT_EQ(status, "全部退款");
    EXPECT_EQ(Shown(queries.CheckOnlineRefundAppeal("B77", "B77A")), "");
}

// A refund whose reply and immediate appeal were both lost is settled later by its own number:
// refunded when the ledger holds it, not refunded when it never got there, open while the
// service cannot say.
TEST_F(AllpayLedgerTest, AnUnansweredRefundIsReadBackByItsOwnNumber)
{
    struct Case
    {
        const char *Name;
        TenantFault::Kind RefundFault;
        //! The read-back's own fault; none: answered.
        std::optional<TenantFault::Kind> ReadBackFault;
        services::EPeerOutcome Seen;
    };
    const Case cases[] = {
        {"booked, reply lost", TenantFault::Kind::DropBeforeReply, std::nullopt, services::EPeerOutcome::Done},
        {"booked, reply cut", TenantFault::Kind::CutBody, std::nullopt, services::EPeerOutcome::Done},
        {"never booked", TenantFault::Kind::Http502, std::nullopt, services::EPeerOutcome::Refused},
        {"read-back lost", TenantFault::Kind::DropBeforeReply, TenantFault::Kind::Http502, services::EPeerOutcome::Unknown},
        {"read-back unsigned", TenantFault::Kind::DropBeforeReply, TenantFault::Kind::NoSign, services::EPeerOutcome::Unknown},
        {"read-back signed wrongly", TenantFault::Kind::Http502, TenantFault::Kind::BadSign, services::EPeerOutcome::Unknown},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string payNo = "R" + std::to_string(++n);
        ASSERT_TRUE(Pay(payNo)->TradeState);
        auto order = PayOrder(-12.34);
        order->OrderNo = payNo;
        OnlinePayQueries queries = till.Queries();
        std::string error, info;
        server.PlanFault("payRpc.refund", {c.RefundFault});
        server.PlanFault("payRpc.refundAppeal", {TenantFault::Kind::Http502});
        EXPECT_EQ(PayOrderByOnlineChannel(queries, *order, kOnlineChannelRefund, "支付宝", error, info),
                  services::EPeerOutcome::Unknown)
            << error;
        const std::string refundNo = OnlineRefundNoOf(*order, "支付宝");
        EXPECT_EQ(refundNo.substr(0, payNo.size()), payNo) << "the number the refund went out under";
        EXPECT_EQ(refundNo.size(), payNo.size() + 1);

        if (c.ReadBackFault)
            server.PlanFault("payRpc.refundAppeal", {*c.ReadBackFault});
        const services::TPeerOutcome seen = queries.ReadBackRefund(payNo, refundNo);
        EXPECT_EQ(seen.Kind, c.Seen);
        if (seen.IsDone())
            EXPECT_EQ(seen.Proof.Number, refundNo) << "the refund's own number proves it";
        server.ClearFaults();
    }
    EXPECT_EQ(Ledger().Count("refund"), 4u) << "no read-back books anything";
    EXPECT_TRUE(till.Queries().ReadBackRefund("R1", "").IsUnknown()) << "without a number nothing is certain";
}

TEST_F(AllpayLedgerTest, WithoutTheMerchantTheLegacyCheckAnswers)
{
    // The older service answers no flag for an order it holds no payment of: that proves
    // nothing either way, and never reads as "not paid".
    till.WithoutAllpay();
    EXPECT_TRUE(till.Queries().CheckOnlinePayResult("L1").IsUnknown());
    EXPECT_TRUE(till.Queries().QueryOnlinePayAppeal("L1", "", false, "").Outcome.IsUnknown());
    EXPECT_EQ(Shown(till.Queries().CheckOnlinePayResult("L1")), "支付结果未知");
    EXPECT_THAT(log.Text(), HasSubstr("完成支付结果查询单据状态[L1][0]"));

    // Paid through the legacy service, the legacy check finds it.
    auto order = PayOrder(12.34);
    order->OrderNo = "L1";
    order->GetPaymentArray()->GetItems(0)->PaymentBillNo = kPayCode;
    OnlinePayQueries queries = till.Queries();
    std::string error, info;
    EXPECT_EQ(PayOrderByOnlineChannel(queries, *order, kOnlineChannelPay, "支付宝", error, info),
              services::EPeerOutcome::Done)
        << error;
    EXPECT_EQ(Shown(till.Queries().CheckOnlinePayResult("L1")), "");
    EXPECT_THAT(log.Text(), HasSubstr("完成支付结果查询单据状态[L1][-1]"));

    // The legacy "paid" proves nothing by itself: its query lost, it is not counted as paid, and
    // the money may have been taken.
    order->OrderNo = "L2";
    server.PlanFault("BizJsonRPC.checkOnlinePay", {TenantFault::Kind::DropBeforeReply});
    EXPECT_EQ(PayOrderByOnlineChannel(queries, *order, kOnlineChannelPay, "支付宝", error, info),
              services::EPeerOutcome::Unknown);
    EXPECT_EQ(error, "支付结果未确认");
    EXPECT_EQ(server.JournalOf("BizJsonRPC.checkOnlinePay").back().Params[2], "L2");
}

TEST_F(AllpayLedgerTest, TheOlderServicesCancelIsReadBackByItsPaymentCheck)
{
    // The older service keeps no refund number: its cancel takes the payment of the pay number
    // back whole, and its payment check is all there is to ask. A payment it still holds paid
    // was not cancelled; once cancelled (or never paid, or the check failing) it cannot tell.
    till.WithoutAllpay();
    auto order = PayOrder(12.34);
    order->OrderNo = "L5";
    order->GetPaymentArray()->GetItems(0)->PaymentBillNo = kPayCode;
    OnlinePayQueries queries = till.Queries();
    std::string error, info;
    ASSERT_EQ(PayOrderByOnlineChannel(queries, *order, kOnlineChannelPay, "支付宝", error, info),
              services::EPeerOutcome::Done)
        << error;
    EXPECT_TRUE(till.Queries().ReadBackRefund("L5", "L5A").IsRefused());
    EXPECT_EQ(till.Queries().ReadBackRefund("L5", "L5A").Reason, "单据未退款");
    server.PlanFault("BizJsonRPC.checkOnlinePay", {TenantFault::Kind::Http502});
    EXPECT_TRUE(till.Queries().ReadBackRefund("L5", "L5A").IsUnknown()) << "a check that failed tells nothing";
    EXPECT_TRUE(till.Queries().ReadBackRefund("L6", "L6A").IsUnknown()) << "no payment held proves no cancel";

    EXPECT_EQ(RefundOrderByOnlineChannel(queries, *order, "支付宝", "L5A").Kind, services::EPeerOutcome::Done);
    EXPECT_TRUE(till.Queries().ReadBackRefund("L5", "L5A").IsUnknown());
    EXPECT_FALSE(till.Queries().CheckOnlineRefundAppeal("L5", "L5A").IsDone());
    EXPECT_EQ(server.JournalOf("BizJsonRPC.cancelPay").back().Params[2], "L5");
}

TEST_F(AllpayLedgerTest, AQuickAppealNeverShortensASlowPaymentOnAnotherThread)
{
    TenantFault slow{TenantFault::Kind::Delay};
    slow.DelayMs = 8000;
    server.PlanFault("payRpc.payByBarcode", slow);
    std::unique_ptr<services::json::TAlipayJsonResult> paid;
    std::thread payer([&] { paid = Pay(); });
    // The quick appeal runs while the payment waits for its reply.
    EXPECT_TRUE(server.Endpoint().WaitForRequests(1));
    const auto appeal = Client()->Appeal(kAppId, kSecret, "4021", 12, "B00", true);
    EXPECT_TRUE(appeal);
    payer.join();
    ASSERT_TRUE(paid);
    EXPECT_TRUE(paid->TradeState) << paid->AlipayResult;
    // no call leaves its time-out on the shared caller: the next payment waits its own
    EXPECT_EQ(till.miniPay.ReadTimeout(), 20000);
}

// A payment read back by the mode it was made in: where the customer scans the till's code (or the
// entry kept no mode), a code found unpaid is closed before that is believed, and the customer who
// pays right after the read-back has that money given back with the closing; a payment made by the
// customer's own code is believed unpaid as the service says it, and nothing is closed.
TEST_F(AllpayLedgerTest, AReadBackClosesACodeTheCustomerMayStillPayBeforeItIsBelievedUnpaid)
{
    server.Tenant("4021").SetDataSet("qrCustomer", {{"pays", "afterTheReadBack"}});
    struct Case
    {
        const char *payNo;
        std::optional<std::string> mode;
        bool closed;
    };
    for (const Case &c : {Case{"Q1", std::string(kCustomerScanPayMode), true}, Case{"Q2", std::nullopt, true},
                          Case{"Q3", std::string(), false}}) {
        SCOPED_TRACE(c.payNo);
        auto order = PayOrder(12.34);
        order->OrderNo = c.payNo;
        ASSERT_TRUE(Client()->PrePayByQrcode(kAppId, kSecret, *order, "支付宝"));
        try {
            // the wait ends while the customer is still paying
            (void)Client()->PayByQrcode(kAppId, kSecret, order->SystemBookCode, order->BranchNum, c.payNo, "支付宝",
                                        "", 1234);
        } catch (const std::exception &) {
        }
        const services::TPeerOutcome read = till.Queries().ReadBackPaymentMadeIn(c.payNo, c.mode, "张三");
        EXPECT_TRUE(read.IsRefused()) << read.Reason;
        EXPECT_EQ(Ledger().Find("reversal", c.payNo).has_value(), c.closed);
        // the customer paid right after the read-back: given back with the closing, or held paid
        // by the service where the code was not the customer's to scan
        EXPECT_EQ(Ledger().Find("payment", c.payNo)->State, c.closed ? "reversed" : "paid");
    }
}

// A card fee's entry (a renewal's, a replacement's, a deposit's, a paid membership's, a point
// purchase's) is read back at the login by the mode its fee was paid in, as the entry keeps it, not
// by the till's mode then: paid by the customer's scan and the till switched to the payment code
// since, the code found unpaid is closed before that is believed (the customer who pays right
// after the read-back has the money given back with the closing); paid by the customer's own code
// and the till switched to the customer's scan since, nothing is closed; an older till's entry,
// no mode kept, is closed as a code the customer may still pay.
TEST_F(AllpayLedgerTest, ACardFeeIsReadBackByTheModeItsEntryKept)
{
    server.Tenant("4021").SetDataSet("qrCustomer", {{"pays", "afterTheReadBack"}});
    struct Case
    {
        const char *payNo;
        std::optional<std::string> madeIn;
        const char *tillModeNow;
        bool closed;
    };
    for (const Case &c : {Case{"C1", std::string(kCustomerScanPayMode), "", true},
                          Case{"C2", std::string(), kCustomerScanPayMode, false},
                          Case{"C3", std::nullopt, "", true}}) {
        SCOPED_TRACE(c.payNo);
        till.alipayType.clear();
        auto order = PayOrder(20.0);
        order->OrderNo = c.payNo;
        ASSERT_TRUE(Client()->PrePayByQrcode(kAppId, kSecret, *order, "支付宝"));
        try {
            // the wait ends while the customer is still paying
            (void)Client()->PayByQrcode(kAppId, kSecret, order->SystemBookCode, order->BranchNum, c.payNo, "支付宝",
                                        "", 2000);
        } catch (const std::exception &) {
        }
        params::TMoneyEntry entry = FeeEntry(c.payNo, params::TMoneyStage::InFlight);
        if (c.madeIn)
            params::KeepPayMode(entry, *c.madeIn);
        till.alipayType = c.tillModeNow;
        params::OnlinePayQueries queries = till.Queries();
        std::string why;
        const services::EHeld held = params::ReadBackCardOpPayment(queries, entry, why);
        EXPECT_EQ(Ledger().Find("reversal", c.payNo).has_value(), c.closed) << why;
        if (c.closed)
            EXPECT_EQ(held, services::EHeld::NotHeld) << why;
        // the customer paid right after the read-back: given back with the closing, or held paid
        // by the service where the code was not the customer's to scan
        EXPECT_EQ(Ledger().Find("payment", c.payNo)->State, c.closed ? "reversed" : "paid");
    }
}

// A card fee's payment whose appeal cannot tell, found not paid by a manager: his word is made
// true at the service before it is believed, by the payment's reversal under its pay number (a
// payment the customer made is given back with it, a code he may still pay is closed), and only a
// reversal the service took is "not paid"; while the service takes none the payment is still
// "cannot tell", and nothing of the customer's money is left behind a closed fee.
TEST_F(AllpayLedgerTest, ACardFeeAManagerFindsNotPaidIsReversedAtTheServiceFirst)
{
    struct Case
    {
        const char *payNo;
        bool paid;           // the customer paid (the manager was wrong)
        bool reversalLost;   // the service cannot be reached for the reversal
        services::EHeld held;
        const char *stateAfter; // the payment as the service holds it after
    };
    for (const Case &c : {Case{"F1", true, false, services::EHeld::NotHeld, "reversed"},
                          Case{"F2", false, false, services::EHeld::NotHeld, nullptr},
                          Case{"F3", true, true, services::EHeld::CannotTell, "paid"}}) {
        SCOPED_TRACE(c.payNo);
        if (c.paid)
            ASSERT_TRUE(Pay(c.payNo));
        params::TMoneyEntry entry = FeeEntry(c.payNo, params::TMoneyStage::Unknown);
        params::KeepPayMode(entry, "");
        server.PlanFault("payRpc.appeal", {TenantFault::Kind::Http502});
        if (c.reversalLost)
            server.PlanFault("payRpc.reverse", {TenantFault::Kind::Http502});
        params::OnlinePayQueries queries = till.Queries();
        std::string why;
        services::EHeld held;
        {
            const services::TStandInAnswer finding(services::EHeld::NotHeld);
            held = params::ReadBackCardOpPayment(queries, entry, why);
            EXPECT_TRUE(finding.Taken());
        }
        EXPECT_EQ(held, c.held) << why;
        EXPECT_EQ(Ledger().Find("reversal", c.payNo).has_value(), !c.reversalLost) << "closed under its number";
        const std::optional<fakecenter::PeerLedgerEntry> payment = Ledger().Find("payment", c.payNo);
        EXPECT_EQ(payment.has_value(), c.stateAfter != nullptr);
        if (payment && c.stateAfter)
            EXPECT_EQ(payment->State, c.stateAfter) << "what the customer paid is given back before the fee is closed";
        if (c.held == services::EHeld::CannotTell)
            EXPECT_THAT(why, HasSubstr("资金未发生"));
        // the manager is told the customer's money went back and there is no renewal, not the
        // words of a fee nobody paid
        if (c.paid && !c.reversalLost)
            EXPECT_EQ(params::CompletedNoteOf(entry), "顾客已付的12.34元已原路退回，未续卡。");
        else
            EXPECT_EQ(params::CompletedNoteOf(entry), "");
        server.ClearFaults();
    }
}

} // namespace
} // namespace params::testing
