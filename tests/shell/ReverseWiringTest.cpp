// The reverse settlement's channels as the till wires them: a bank-card reversal whose answer
// never came is asked of the cashier by the terminal's slip, never sent again unasked; an online
// refund tells the payment service's refusal as a refusal and a refund it may have booked as
// unknown, against the tenant server's payment ledger.
#include "OnlinePayFixture.h"
#include "fakecenter/tenant/TenantServer.h"
#include "model/sales.h"
#include "params/payment/OnlineChannel.h"
#include "shell/wiring/ReverseWiring.h"
#include "support/ScriptedPrompt.h"

#include <gtest/gtest.h>

namespace {

using fakecenter::TenantFault;

TEST(ReverseWiringTest, AnUnansweredBankCardReversalIsDecidedByTheSlipWithItsAmount)
{
    model::TPosOrder order;
    order.OrderNo = "S3001";
    for (const auto &[payBy, money] : {std::pair{"银联卡", 30.0}, std::pair{"现金", 5.0}, std::pair{"万商通联", 2.5}}) {
        model::TPayment *payment = order.GetPaymentArray()->Add();
        payment->PaymentPayBy = payBy;
        payment->PaymentMoney = money;
    }
    const std::string question = "单据[S3001]银行卡撤销结果未知，金额[32.50]元。\r\n请核对终端签购单：已撤销按【是】，"
                                 "未撤销按【否】重新撤销。";
    for (const bool reversed : {true, false}) {
        SCOPED_TRACE(reversed ? "the slip shows it reversed" : "the slip shows none");
        testsupport::ScriptedPrompt cashier;
        cashier.ExpectConfirm(question).Answer(reversed);
        const std::unique_ptr<sale::IReverseChannels> channels =
            shell::MakeTillReverseChannels([]() -> shell::TTillCheckout * { return nullptr; }, {}, cashier);
        EXPECT_EQ(channels->BankCardReversed(order), reversed);
        EXPECT_TRUE(cashier.AllAnswered());
    }
}

struct ReverseRefundCase
{
    const char *Name;
    std::vector<std::pair<const char *, TenantFault>> Faults;
    services::EPeerOutcome Outcome;
    const char *Text;
    size_t Booked; //!< refunds the centre holds afterwards
};

class ReverseOnlineRefundTest : public ::testing::TestWithParam<ReverseRefundCase>
{
protected:
    ReverseOnlineRefundTest()
        : server(center)
    {
        server.Tenant("4021").SetDataSet("allpayParam", {{"AppID", params::testing::kAppId},
                                                         {"Secret", params::testing::kSecret},
                                                         {"levelSign", false}});
        services::testing::StartServing(center);
        till.PointAt(center.Port());
    }

    params::testing::OnlinePayLog log;
    fakecenter::FakeCenter center;
    fakecenter::TenantServer server;
    params::testing::OnlinePayTill till;
};

TEST_P(ReverseOnlineRefundTest, TheRefundsOutcomeIsToldAsThePaymentServiceLeftIt)
{
    const ReverseRefundCase &row = GetParam();
    params::OnlinePayQueries queries = till.Queries();
    auto sale = services::allpay::testing::PayOrder(12.34);
    sale->GetPaymentArray()->GetItems(0)->PaymentBillNo = params::testing::kPayCode;
    std::string error, info;
    ASSERT_EQ(params::PayOrderByOnlineChannel(queries, *sale, params::kOnlineChannelPay, "支付宝", error, info),
              services::EPeerOutcome::Done)
        << error;

    for (const auto &[method, fault] : row.Faults)
        server.PlanFault(method, fault);
    auto reversal = services::allpay::testing::PayOrder(-12.34);
    const services::TPeerOutcome answer =
        shell::ReverseOnlineRefund(queries, *reversal, {"支付宝", 12.34, "B77", "B77R1"});
    EXPECT_EQ(answer.Kind, row.Outcome) << answer.Reason;
    EXPECT_EQ(answer.Reason, row.Text);
    EXPECT_EQ(server.Tenant("4021").Ledger("allpay").Count("refund"), row.Booked);
}

const char *const kUnconfirmedRefund = "退款结果未确认，金额[12.34]元，再次反结账时按原退款单号查询";

INSTANTIATE_TEST_SUITE_P(
    Faults,
    ReverseOnlineRefundTest,
    ::testing::Values(
        ReverseRefundCase{"Answered", {}, services::EPeerOutcome::Done, "", 1},
        ReverseRefundCase{"RefusalCode",
                          {{"payRpc.refund", {TenantFault::Kind::ResultCode, 12005, "退款金额超限"}}},
                          services::EPeerOutcome::Refused, "退款金额超限", 0},
        ReverseRefundCase{"InProcessCode",
                          {{"payRpc.refund", {TenantFault::Kind::ResultCode, 12003, "退款处理中", 0, 0, true}}},
                          services::EPeerOutcome::Unknown, kUnconfirmedRefund, 1},
        // booked, the reply lost: the appeal under the refund's number finds it
        ReverseRefundCase{"BookedReplyLost",
                          {{"payRpc.refund", {TenantFault::Kind::DropBeforeReply}}},
                          services::EPeerOutcome::Done, "", 1},
        // booked, the reply and the appeal's reply lost: nobody knows, the money may be back
        ReverseRefundCase{"BookedReplyAndAppealLost",
                          {{"payRpc.refund", {TenantFault::Kind::DropBeforeReply}},
                           {"payRpc.refundAppeal", {TenantFault::Kind::DropBeforeReply}}},
                          services::EPeerOutcome::Unknown, kUnconfirmedRefund, 1},
        ReverseRefundCase{"BookedThen502",
                          {{"payRpc.refund", {TenantFault::Kind::Http502, 0, "", 0, 0, true}},
                           {"payRpc.refundAppeal", {TenantFault::Kind::Http500}}},
                          services::EPeerOutcome::Unknown, kUnconfirmedRefund, 1}),
    [](const ::testing::TestParamInfo<ReverseRefundCase> &row) { return std::string(row.param.Name); });

} // namespace
