// The WeChat shopping receipt of a printed order: which payment number and kind it posts, on a
// background worker, and that a service that is down leaves only its log line.
#include "OnlinePayFixture.h"
#include "core/BackgroundJobs.h"
#include "params/payment/WechatShoppingReceipt.h"

namespace params::testing {
namespace {

using ::testing::HasSubstr;

class WechatReceiptTest : public ScriptedOnlinePayTest
{
protected:
    core::BackgroundJobs jobs;
};

TEST_F(WechatReceiptTest, TheTicketOfAnOrderNamesItsWechatPayment)
{
    struct Case
    {
        const char *PayBy;
        double Money;
        const char *PayNo;
        const char *Type;
    };
    const Case cases[] = {
        {"微信支付", -10.00, "W-PAID", "REFUND"},
        {"微信支付", 10.00, "TB-1", "PAY"},
        {"支付宝", 10.00, "C9B", "PAY"},
    };
    for (const Case &c : cases) {
        model::TPosOrder order;
        order.OrderNo = "C9";
        order.OrderPayNo = "B";
        model::TPayment &payment = AddPayment(order, c.PayBy, c.Money);
        payment.PaymentBillNo = "TB-1";
        payment.PaymentPaycode = "W-PAID";
        const TAllpayOnlineTicket ticket = WechatShoppingTicket(order);
        EXPECT_EQ(ticket.OrderNo(), "C9");
        EXPECT_EQ(ticket.PayNo(), c.PayNo) << c.PayBy << c.Money;
        EXPECT_EQ(ticket.OrderType(), c.Type);
    }
}

TEST_F(WechatReceiptTest, PostsOnAWorkerAndADownServiceOnlyLeavesItsLogLine)
{
    model::TPosOrder order;
    order.OrderNo = "X1";
    model::TPayment &payment = AddPayment(order, "微信支付", -10.00);
    payment.PaymentPaycode = "W-PAID";
    Reply({{"code", 0}});
    PostWechatShoppingReceipt(jobs, till.Queries(), order);
    jobs.WaitIdle();
    const auto sent = endpoint.LastRequest();
    EXPECT_EQ(sent.RpcMethod, "payRpc.wechatShoppingReceipt");
    EXPECT_EQ(sent.Params[0]["orderNo"], "W-PAID");
    EXPECT_EQ(sent.Params[0]["orderType"], "REFUND");
    EXPECT_THAT(sent.Params[0]["merchantPath"].get<std::string>(), HasSubstr("id=X1"));

    till.PointAt(services::testing::ClosedLoopbackPort());
    PostWechatShoppingReceipt(jobs, till.Queries(), order);
    jobs.WaitIdle();
    EXPECT_EQ(log.Count("wechatShoppingReceipt RPC ERROR："), 1);
}

} // namespace
} // namespace params::testing
