// One payment operation of an order through the online channel, against scripted replies of
// the payment service and the real order service on the embedded database: what a paid reply
// writes into the order, a refused or lost refund's abnormal records, and a lost refund
// confirmed under its own number.
#include "OnlinePayFixture.h"
#include "SaleOrderFixture.h"
#include "localdb/orders/LocalPosOrderService.h"
#include "localdb/factory/ServiceFactories.h"
#include "params/payment/OnlineChannel.h"
#include "services/json/order/PosOrderJson.h"
#include "support/TestHost.h"

#include <functional>

namespace params::testing {
namespace {

using fakecenter::JsonRpcEndpoint;
using services::TJsonValue;
using ::testing::HasSubstr;
using ::testing::Not;

class OnlineChannelTest : public orderstest::SaleOrderFixture
{
protected:
    OnlineChannelTest()
        : endpoint(center, {kAllpayPath, kMiniPayPath, kCentrePath})
    {
        services::testing::StartServing(center);
        till.PointAt(center.Port());
    }
    void SetUp() override
    {
        SaleOrderFixture::SetUp();
        services::SetHost(&host);
        localdb::RegisterLocalOrderServices();
    }
    void TearDown() override
    {
        const std::string text = LogText();
        EXPECT_THAT(text, Not(HasSubstr(kSecret)));
        EXPECT_THAT(text, Not(HasSubstr(kPayCode)));
        localdb::UnregisterLocalOrderServices();
        services::SetHost(nullptr);
        SaleOrderFixture::TearDown();
    }

    //! Order B77 of tenant 1001 with one online payment of that money.
    std::unique_ptr<model::TPosOrder> Order(double money, const std::string &payBy = "支付宝")
    {
        auto order = orderstest::MakeOrder();
        order->OrderNo = "B77";
        order->OrderTotalMoney = std::fabs(money);
        order->OrderPaymentMoney = money;
        model::TPayment &payment = AddPayment(*order, payBy, money);
        payment.PaymentBillNo = kPayCode;
        payment.SystemBookCode = "1001";
        payment.BranchNum = 7;
        payment.ShiftTableNum = 1;
        payment.ShiftTableBizday = "20240301";
        payment.PaymentTime = orderstest::At("2024-03-01 09:01:00");
        payment.PaymentReceive = money;
        payment.PaymentMachine = "POS1";
        return order;
    }
    services::EPeerOutcome Run(model::TPosOrder &order, int operation, const std::string &refundNo = {})
    {
        OnlinePayQueries queries = till.Queries();
        return PayOrderByOnlineChannel(queries, order, operation, "支付宝", error, info, refundNo);
    }
    void Reply(TJsonValue result) { endpoint.Script(JsonRpcEndpoint::Result(std::move(result))); }
    long long StoredOrders() { return Scalar("SELECT COUNT(*) FROM pos_order"); }

    testsupport::TestHost host;
    fakecenter::FakeCenter center;
    JsonRpcEndpoint endpoint;
    OnlinePayTill till;
    std::string error;
    std::string info;
};

TEST_F(OnlineChannelTest, APaidReplyWritesTheTradeAndTheChannelsDiscountIntoTheOrder)
{
    auto order = Order(10.00);
    TJsonValue paid = PaidLog("B77", 1000);
    paid["transactionNo"] = std::string(8, 'x') + std::string(32, '7');
    paid["receiptAmount"] = 950;
    Reply({{"code", 0}, {"data", paid}});

    EXPECT_EQ(Run(*order, kOnlineChannelPay), services::EPeerOutcome::Done) << error;
    const model::TPayment &payment = *order->GetPaymentArray()->GetItems(0);
    EXPECT_EQ(payment.PaymentBillNo, std::string(32, '7'));
    EXPECT_DOUBLE_EQ(payment.PaymentReceiptMoney, 9.50);
    EXPECT_DOUBLE_EQ(payment.PaymentMoney, 9.50);
    EXPECT_NEAR(order->OrderMgrDiscountMoney, 0.50, 1e-9);
    EXPECT_THAT(order->OrderMemo, HasSubstr("0.50"));
    EXPECT_EQ(endpoint.LastRequest().RpcMethod, "payRpc.payByBarcode");

    // A refused pay leaves its text.
    auto refused = Order(10.00);
    Reply({{"code", 40004}, {"msg", "余额不足"}});
    EXPECT_EQ(Run(*refused, kOnlineChannelPay), services::EPeerOutcome::Refused);
    EXPECT_EQ(error, "余额不足");
    // the service's codes of a trade in process or of unknown state are no refusal
    for (const int code : {12003, 12004}) {
        Reply({{"code", code}, {"msg", "交易处理中"}});
        EXPECT_EQ(Run(*refused, kOnlineChannelPay), services::EPeerOutcome::Unknown) << code;
    }

    EXPECT_EQ(Run(*refused, 7), services::EPeerOutcome::Refused);
    EXPECT_EQ(error, "未知操作类型");
}

TEST_F(OnlineChannelTest, ARefusedRefundOfACardDepositStoresNothing)
{
    auto order = Order(-23.45);
    order->OrderSource = "卡存款";
    Reply({{"code", 12004}, {"msg", "退款失败"}});
    const long long before = StoredOrders();
    EXPECT_EQ(Run(*order, kOnlineChannelRefundKeepingRecords), services::EPeerOutcome::Unknown);
    EXPECT_EQ(error, "12003");
    EXPECT_EQ(order->OrderNo, "B77");
    EXPECT_EQ(StoredOrders(), before);
}

// A refund whose caller keeps its own record of it (a card deposit's refund, or one sent under
// the number its caller journaled before the call) is never also stored as a one-sided order,
// whatever left its outcome unknown: the transaction query and the login's read-back never both
// act on the same money. The number given is the one sent.
TEST_F(OnlineChannelTest, ARefundItsCallerKeepsIsNeverAlsoAOneSidedOrder)
{
    TJsonValue unsigned_ = PaidLog("B77", 2345);
    unsigned_.erase("sign");
    const struct
    {
        const char *name;
        std::function<void()> script;
    } answers[] = {
        {"a code of unknown state", [this] { Reply({{"code", 12004}, {"msg", "退款失败"}}); }},
        {"the reply lost",
         [this] {
             endpoint.Script(JsonRpcEndpoint::Dropped(JsonRpcEndpoint::Result({{"code", 0}})));
             Reply({{"code", 0}}); // the refund appeal: no refund known
         }},
        {"a reply that proves nothing",
         [&] {
             endpoint.Script(JsonRpcEndpoint::Result({{"code", 0}, {"data", unsigned_}}));
             Reply({{"code", 0}});
         }},
    };
    const struct
    {
        const char *name;
        const char *source;
        const char *refundNo;
    } callers[] = {{"a card deposit's refund", "卡存款", ""}, {"a refund under its caller's number", "POS其他收支", "B77Q"}};
    for (const auto &caller : callers)
        for (const auto &answer : answers) {
            SCOPED_TRACE(std::string(caller.name) + ", " + answer.name);
            auto order = Order(-23.45);
            order->OrderSource = caller.source;
            answer.script();
            const long long before = StoredOrders();
            const std::size_t requests = endpoint.Requests().size();
            EXPECT_EQ(Run(*order, kOnlineChannelRefundKeepingRecords, caller.refundNo), services::EPeerOutcome::Unknown);
            EXPECT_EQ(StoredOrders(), before) << "no one-sided order beside the caller's own record";
            EXPECT_EQ(order->OrderNo, "B77");
            ASSERT_GT(endpoint.Requests().size(), requests);
            if (*caller.refundNo)
                EXPECT_EQ(endpoint.Requests()[requests].Params[0]["refundNo"], caller.refundNo);
        }
}

TEST_F(OnlineChannelTest, ARefusedRefundOfASaleKeepsItsPaymentsForTheOneSidedTransaction)
{
    auto order = Order(-23.45);
    Reply({{"code", 12004}, {"msg", "退款失败"}});
    EXPECT_EQ(Run(*order, kOnlineChannelRefundKeepingRecords), services::EPeerOutcome::Unknown);
    EXPECT_EQ(error, "退款失败，请到单边账中处理数据!");
    EXPECT_NE(order->OrderNo, "B77");
    ASSERT_FALSE(order->OrderNo.empty());
    const auto temps = localdb::GetPOSOrderService(false)->GetTempPayment(order->OrderNo);
    ASSERT_TRUE(temps);
    ASSERT_EQ(temps->Count(), 1);
    EXPECT_THAT(LogText(), HasSubstr("异常数据："));
}

TEST_F(OnlineChannelTest, ALostRefundThatTheServiceLacksIsKeptAsAnAbnormalOrder)
{
    auto order = Order(-23.45);
    endpoint.Script(JsonRpcEndpoint::Dropped(JsonRpcEndpoint::Result({{"code", 0}})));
    Reply({{"code", 0}}); // the refund appeal: no refund known
    const long long before = StoredOrders();

    EXPECT_EQ(Run(*order, kOnlineChannelRefundKeepingRecords), services::EPeerOutcome::Unknown);
    EXPECT_EQ(error, kOnlineRefundTimeoutText);
    ASSERT_EQ(endpoint.Requests().size(), 2u);
    EXPECT_EQ(endpoint.Requests()[1].RpcMethod, "payRpc.refundAppeal");
    EXPECT_EQ(endpoint.Requests()[1].Params[0]["refundNo"], endpoint.Requests()[0].Params[0]["refundNo"]);

    EXPECT_EQ(StoredOrders(), before + 1);
    const auto stored = localdb::GetPOSOrderService(false)->Read(order->OrderNo);
    ASSERT_TRUE(stored);
    const auto temps = localdb::GetPOSOrderService(false)->GetTempPayment(order->OrderNo);
    ASSERT_TRUE(temps);
    ASSERT_EQ(temps->Count(), 1);
    const model::TPayment &temp = *temps->GetItems(0);
    EXPECT_EQ(temp.PaymentPayBy, "支付宝");
    EXPECT_DOUBLE_EQ(temp.PaymentMoney, -23.45);
    const auto kept = services::json::TPosOrderJson::FromJsonText(temp.PaymentPosOrder);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->LayawayOrderNo, "B77");
    EXPECT_EQ(kept->OrderNo, order->OrderNo);
    EXPECT_THAT(LogText(), HasSubstr("退款异常数据："));
}

// A keep-records refund answered by a reply that proves nothing (unsigned, or without its log)
// and that its appeal does not confirm: unknown, never done, the order's payments kept for the
// one-sided transaction's settlement and the refund named by its number.
TEST_F(OnlineChannelTest, AKeepRecordsRefundWhoseReplyProvesNothingKeepsItsRecordsAndNamesIt)
{
    TJsonValue unsigned_ = PaidLog("B77", 2345);
    unsigned_.erase("sign");
    unsigned_["refundState"] = 0;
    const JsonRpcEndpoint::Reply replies[] = {JsonRpcEndpoint::Result({{"code", 0}, {"data", unsigned_}}),
                                              JsonRpcEndpoint::Json({{"result", nullptr}, {"id", 1}})};
    for (const JsonRpcEndpoint::Reply &reply : replies) {
        SCOPED_TRACE(reply.Body);
        auto order = Order(-23.45);
        endpoint.Script(reply);
        Reply({{"code", 0}}); // the refund appeal: no refund known
        const long long before = StoredOrders();
        const std::size_t requests = endpoint.Requests().size();

        EXPECT_EQ(Run(*order, kOnlineChannelRefundKeepingRecords), services::EPeerOutcome::Unknown);
        ASSERT_EQ(endpoint.Requests().size(), requests + 2);
        const std::string refundNo = endpoint.Requests()[requests].Params[0]["refundNo"].get<std::string>();
        EXPECT_EQ(endpoint.Requests()[requests + 1].RpcMethod, "payRpc.refundAppeal") << "asked before it is kept";
        EXPECT_EQ(error, "退款[" + refundNo + "]结果未确认，请到交易查询的单边账中处理退款数据!");
        EXPECT_EQ(StoredOrders(), before + 1) << "the one-sided records kept";
        const auto temps = localdb::GetPOSOrderService(false)->GetTempPayment(order->OrderNo);
        ASSERT_TRUE(temps);
        EXPECT_EQ(temps->Count(), 1);
    }
}

TEST_F(OnlineChannelTest, ARefundReplyThatProvesNothingIsDoneOnlyWhenItsAppealConfirmsIt)
{
    auto order = Order(-23.45);
    TJsonValue unsigned_ = PaidLog("B77", 2345);
    unsigned_.erase("sign");
    TJsonValue refunded = PaidLog("B77", 2345);
    refunded["refundState"] = 0;
    Reply({{"code", 0}, {"data", unsigned_}});
    Reply({{"code", 0}, {"data", refunded}});
    const long long before = StoredOrders();
    EXPECT_EQ(Run(*order, kOnlineChannelRefundKeepingRecords), services::EPeerOutcome::Done) << error;
    EXPECT_EQ(StoredOrders(), before) << "nothing one-sided";
    EXPECT_EQ(order->OrderNo, "B77");
}

TEST_F(OnlineChannelTest, ALostRefundTheServiceHoldsIsConfirmedUnderItsOwnNumber)
{
    auto order = Order(-23.45);
    TJsonValue refunded = PaidLog("B77", 2345);
    refunded["refundState"] = 0;
    endpoint.Script(JsonRpcEndpoint::Dropped(JsonRpcEndpoint::Result({{"code", 0}})));
    Reply({{"code", 0}, {"data", refunded}});
    const long long before = StoredOrders();

    EXPECT_EQ(Run(*order, kOnlineChannelRefundKeepingRecords), services::EPeerOutcome::Done) << error;
    EXPECT_EQ(order->OrderNo, "B77");
    EXPECT_EQ(StoredOrders(), before);
    EXPECT_THAT(LogText(), HasSubstr("聚合退款成功！(查询确认)"));

    // Asked again under the number the payment carries: the same refund, not a new one.
    const std::string refundNo = order->GetPaymentArray()->GetItems(0)->PaymentAcctNO;
    EXPECT_EQ(refundNo, "B77A");
    Reply({{"code", 0}, {"data", refunded}});
    EXPECT_EQ(Run(*order, kOnlineChannelRefund, refundNo), services::EPeerOutcome::Done) << error;
    EXPECT_EQ(endpoint.LastRequest().Params[0]["refundNo"], "B77A");
}

} // namespace
} // namespace params::testing
