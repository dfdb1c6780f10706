// The online-pay queries against scripted replies of the payment service: the appeal's status
// texts and channel names, the refund state rule, the refund appeal, and the pay number of an
// order.
#include "OnlinePayFixture.h"

#include <cstdint>
#include <vector>

namespace params::testing {
namespace {

using services::TJsonValue;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// Checks what the query helpers tell the till for a given reply of the payment service. A test
// puts a reply in place with Reply, calls the helper through till.Queries(), then compares the
// returned text, amounts and flags and looks at the request that reached the endpoint. Queries()
// builds its services anew at each call, so a change to the till, such as its port, Alipay type or
// AppID, counts from the next query on. The log is the fixture's first member and so is destroyed
// last, after the till and the endpoint, and searches its text for the secret and the pay code
// then.
class OnlinePayQueriesTest : public ScriptedOnlinePayTest
{};

// Runs one appeal per row, with an empty text standing for a payment that is confirmed.
TEST_F(OnlinePayQueriesTest, AppealTexts)
{
    // Starts from a paid, unreversed log of 12.34 and overwrites the named fields. The sign is
    // made from the pay number and the secret alone, so changed states or amounts need no new
    // sign.
    auto with = [](std::initializer_list<std::pair<const char *, TJsonValue>> changes) {
        TJsonValue paid = PaidLog("B77", 1234);
        for (const auto &[key, value] : changes)
            paid[key] = value;
        return TJsonValue{{"code", 0}, {"data", paid}};
    };
    // Differs from the log's operator 张三 just as 李四 does, yet its row below expects no mismatch
    // text: a name of this length is not held against the payment.
    const std::string longOperator(21, 'x');
    struct Case
    {
        TJsonValue Reply;
        std::string Operator;
        std::string AlipayType;
        std::string Status;
    };
    // An empty operator skips the comparison with the log's 张三, and the type 如意支付 lifts it for 李四.
    // A reverseState of -1, as PaidLog writes it, counts as not reversed, while 0 and 3 give
    // different texts. A refund of 500 out of 1234 fen is enough for the refunded text.
    const std::vector<Case> cases = {
        {with({}), "", "", ""},
        {with({}), "张三", "", ""},
        {with({{"payState", 1}}), "", "", "单据未支付"},
        {with({{"reverseState", 0}}), "", "", "单据已撤销"},
        {with({{"reverseState", 3}}), "", "", "未支付"},
        {with({{"refundAmount", 500}}), "", "", "单据已退款"},
        {TJsonValue{{"code", 12004}, {"msg", "m"}}, "", "", "支付结果查询失败[m]"},
        {TJsonValue{{"code", 0}}, "", "", "支付结果未知"},
        {with({}), "李四", "", "单据对应操作人不匹配, 无法确认是否支付成功"},
        {with({}), "李四", "如意支付", ""},
        {with({}), longOperator, "", ""},
    };
    for (const Case &c : cases) {
        Reply(c.Reply);
        // Set in each round, since the till keeps the value from one row to the next.
        till.alipayType = c.AlipayType;
        const TOnlinePayAppealResult appeal = till.Queries().QueryOnlinePayAppeal("B77", c.Operator, false, "");
        EXPECT_EQ(Shown(appeal.Outcome), c.Status) << c.Reply.dump() << " " << c.Operator;
    }
    EXPECT_EQ(endpoint.LastRequest().RpcMethod, "payRpc.appeal");
    // The line of the first row: payState 0, reverseState -1, then 1234 fen as 12.34 for both the
    // amount and the receipt, and an empty result because the payment was confirmed.
    EXPECT_THAT(log.Text(), HasSubstr("完成金额支付聚合申诉单据状态[B77][0][-1][12.34][12.34]结果[]"));

    // A closed port: the failure inside the query's own text, in the till's words; the
    // transport's own lines go to the log only.
    till.PointAt(services::testing::ClosedLoopbackPort());
    EXPECT_EQ(Shown(till.Queries().QueryOnlinePayAppeal("B77", "", false, "").Outcome),
              "支付结果查询异常远程服务器请求失败，请检查您的网络是否连接正常！");
    EXPECT_EQ(Shown(till.Queries().CheckOnlinePayResult("B77")), "支付结果查询异常远程服务器请求失败，请检查您的网络是否连接正常！");
    EXPECT_THAT(log.Text(), HasSubstr("Socket Error"));
}

TEST_F(OnlinePayQueriesTest, AppealReportsTheAmountsAndTheTillsChannelName)
{
    // Left is the service's payType, right the name the till uses. The last pair is a type the
    // till does not know, which falls back to 支付宝.
    const std::pair<const char *, const char *> channels[] = {
        {"微信条码支付", "微信支付"},     {"支付宝当面付", "支付宝"}, {"云闪付", "云闪付"},
        {"建行龙支付", "建行龙支付"},     {"翼支付", "翼支付"},       {"移动和包", "移动和包支付"},
        {"某个新渠道", "支付宝"},
    };
    for (const auto &[payType, channel] : channels) {
        TJsonValue paid = PaidLog("B77", 2599);
        paid["payType"] = payType;
        Reply({{"code", 0}, {"data", paid}});
        const TOnlinePayAppealResult appeal = till.Queries().QueryOnlinePayAppeal("B77", "", true, "");
        EXPECT_EQ(appeal.ChannelName, channel) << payType;
        EXPECT_DOUBLE_EQ(appeal.Amount(), 25.99);
        EXPECT_DOUBLE_EQ(appeal.ReceiptAmount, 25.99);
        EXPECT_EQ(appeal.TransactionNo, "T-1");
    }
    Reply({{"code", 0}, {"data", PaidLog("B77", 2599)}});
    // For a card deposit the channel's own number CT-1 is reported, where the queries above got
    // the merchant's T-1.
    EXPECT_EQ(till.Queries().QueryOnlinePayAppeal("B77", "", false, "CARD_DEPOSIT").TransactionNo, "CT-1");

    // The receipt is not signed: only one within the booked amount is believed.
    const std::pair<double, double> receipts[] = {{2000, 20}, {2599, 25.99}, {100000, 25.99}, {-500, 25.99},
                                                  {1e300, 25.99}};
    // With 2599 fen booked, 2000 is taken as 20.00 and 2599, the upper limit, as 25.99. 100000,
    // -500 and 1e300 are replaced by the booked 25.99. The values are doubles so that one far
    // beyond a 64-bit integer can be sent too.
    for (const auto &[fen, believed] : receipts) {
        TJsonValue paid = PaidLog("B77", 2599);
        paid["receiptAmount"] = fen;
        Reply({{"code", 0}, {"data", paid}});
        const TOnlinePayAppealResult appeal = till.Queries().QueryOnlinePayAppeal("B77", "", true, "");
        // An unbelievable receipt changes the receipt amount, not the outcome: the payment still
        // counts as done.
        ASSERT_TRUE(appeal.Outcome.IsDone()) << fen;
        EXPECT_DOUBLE_EQ(appeal.ReceiptAmount, believed) << fen;
    }
}

// The refund state comes back in three parts: the return value is true for a completed full
// refund, and the two output arguments carry the amount and its text.
TEST_F(OnlinePayQueriesTest, RefundStateOfAnOrder)
{
    auto order = PayOrder(25.00);
    // The log is signed for whatever pay number is passed, so the B78 row carries a matching sign
    // and is turned down for its number, not for its sign.
    auto logWith = [](std::int64_t refund, int refundState, int payState = 0, std::int64_t paidFen = 2500,
                      const char *payNo = "B77") {
        TJsonValue paid = PaidLog(payNo, paidFen);
        paid["refundAmount"] = refund;
        paid["refundState"] = refundState;
        paid["payState"] = payState;
        return TJsonValue{{"code", 0}, {"data", paid}};
    };
    struct Case
    {
        TJsonValue Reply;
        bool Refunded;
        const char *Status;
        double Amount;
    };
    // Full means the refund equals the paid amount: 2500 of 2500 fen with refundState 0 gives
    // true, the same sum with state 1 is still under way, and 1200 of 2500 is partial, reported as
    // 12.00. The INT64_MAX rows pair extremes of opposite sign, whose difference does not fit into
    // 64 bits, so amounts have to be checked before they are computed with.
    const std::vector<Case> cases = {
        {logWith(2500, 0), true, "全部退款", 25.00},
        {logWith(2500, 1), false, "退款中", 25.00},
        {logWith(1200, 0), false, "部分退款", 12.00},
        {logWith(0, 0), false, "退款金额为0", 0},
        {TJsonValue{{"code", 12004}, {"msg", "y"}}, false, "支付结果查询失败[y]", 0},
        {TJsonValue{{"code", 0}}, false, "未查询", 0},
        // only the merchant's own log of this pay number, with amounts a payment can have, tells
        {logWith(2500, 0, 0, 2500, "B78"), false, "支付结果未知", 0},
        {logWith(2500, 0, 0, -5), false, "支付结果未知", 0},
        {logWith(INT64_MAX, 0, 0, -INT64_MAX), false, "支付结果未知", 0},
        {logWith(-INT64_MAX, 0, 0, INT64_MAX), false, "支付结果未知", 0},
    };
    for (const Case &c : cases) {
        Reply(c.Reply);
        // A value no row expects, so that a 0 afterwards proves the query wrote the output.
        double amount = -1;
        std::string status;
        EXPECT_EQ(till.Queries().QueryOnlineRefundState(*order, amount, status), c.Refunded) << c.Reply.dump();
        EXPECT_EQ(status, c.Status);
        EXPECT_DOUBLE_EQ(amount, c.Amount);
    }
    EXPECT_EQ(endpoint.LastRequest().RpcMethod, "payRpc.queryOrder");
    EXPECT_EQ(endpoint.LastRequest().Params[0]["orderNo"], "B77");

    // Not configured: false, the outputs untouched, nothing sent.
    const std::size_t sent = endpoint.Requests().size();
    // Clears the AppID, which is what marks the aggregated service as not configured.
    till.WithoutAllpay();
    double amount = -1;
    std::string status = "before";
    EXPECT_FALSE(till.Queries().QueryOnlineRefundState(*order, amount, status));
    EXPECT_FALSE(till.Queries().QueryOnlinePayOrder(*order));
    EXPECT_EQ(status, "before");
    EXPECT_DOUBLE_EQ(amount, -1);
    EXPECT_EQ(endpoint.Requests().size(), sent);
}

// Moves one signed log through the refund states: 0 is refunded, 1 in process, 2 failed.
TEST_F(OnlinePayQueriesTest, RefundAppealAsksTheSameRefundNumber)
{
    TJsonValue refunded = PaidLog("B77", 2500);
    refunded["refundState"] = 0;
    TJsonValue pending = refunded;
    pending["refundState"] = 1;
    TJsonValue failed = refunded;
    failed["refundState"] = 2;
    // refunded, but the record of another pay number: nothing of this refund is known
    TJsonValue another = PaidLog("B78", 2500);
    another["refundState"] = 0;
    // An error code outweighs the data sent with it: the 12004 row also carries a pending log, yet
    // its msg is what the cashier sees.
    const std::pair<TJsonValue, const char *> cases[] = {
        {TJsonValue{{"code", 0}, {"data", refunded}}, ""},
        {TJsonValue{{"code", 0}, {"data", another}}, "支付结果未知"},
        // a refund in process may yet go through: nothing is certain
        {TJsonValue{{"code", 0}, {"data", pending}}, "支付结果未知"},
        {TJsonValue{{"code", 0}, {"data", failed}}, "单据未退款"},
        {TJsonValue{{"code", 12004}, {"msg", "m"}, {"data", pending}}, "退款支付结果查询失败[m]"},
        {TJsonValue{{"code", 0}}, "支付结果未知"},
    };
    for (const auto &[reply, status] : cases) {
        Reply(reply);
        // B77 is the payment and B77A the refund. The refund number must reach the service
        // unchanged, or the answer would be about another refund.
        EXPECT_EQ(Shown(till.Queries().CheckOnlineRefundAppeal("B77", "B77A")), status) << reply.dump();
        EXPECT_EQ(endpoint.LastRequest().Params[0]["refundNo"], "B77A");
    }
    // Written by the first row; the log keeps it through the later ones, so it can be looked for
    // at the end.
    EXPECT_THAT(log.Text(), HasSubstr("完成支付聚合申诉退款单据状态[B77][B77A][0][]"));
}

TEST(OrderPayNumberTest, FromTheOrderAndItsPayNumber)
{
    // A pay number of five characters is a suffix to the order number, so A1 and 12345 give
    // A112345. One of six characters stands alone, and an empty one leaves the order number as it
    // is.
    const std::tuple<const char *, const char *, const char *> cases[] = {
        {"A1", "12345", "A112345"}, {"A1", "123456", "123456"}, {"A1", "", "A1"},
        {"C9", "B", "C9B"},         {"C9", "778899", "778899"},
    };
    for (const auto &[orderNo, payNo, expected] : cases) {
        model::TPosOrder order;
        order.OrderNo = orderNo;
        order.OrderPayNo = payNo;
        EXPECT_EQ(OrderPayNumber(order), expected);
    }
}

} // namespace
} // namespace params::testing
