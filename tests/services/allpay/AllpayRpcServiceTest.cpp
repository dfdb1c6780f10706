/*
 * Drives the aggregated-payment service against a fake centre on the loopback address and checks
 * what it sends, returns and logs. The fixture points three callers with one shared identity at
 * three paths of the same port, so the path of a recorded request tells which caller carried it. A
 * test scripts its replies before the calls that use them, then reads the recorded request and the
 * log text. After each test the destructor searches the whole log for the secret and the pay code,
 * so a leak fails the test that caused it.
 */
#include "services/allpay/AllpayRpcService.h"

#include "../jsonrpc/LoopbackHelpers.h"
#include "AllpayTestOrders.h"
#include "core/Exception.h"
#include "core/Logging.h"
#include "fakecenter/JsonRpcEndpoint.h"
#include "support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <thread>

namespace services::allpay {
namespace {

using namespace testing;
using fakecenter::JsonRpcEndpoint;
using ::testing::HasSubstr;
using ::testing::Not;

constexpr const char *kAllpayPath = "/allpay/json";
constexpr const char *kMiniPayPath = "/minipay/json/JSON-RPC";
constexpr const char *kCentrePath = "/tundraCenter/JSON-RPC";

// Hands out the fixture's callers by kind and does not own them: the map holds plain pointers to
// members of the fixture, which fills it in its constructor body.
class AllpayTestCallers final : public IJsonCallerProvider
{
public:
    TJsonCaller &GetJsonCaller(TJsonCallerKind kind, int) override
    {
        const auto it = Callers.find(kind);
        // A kind outside the map raises instead of falling back to another caller.
        if (it == Callers.end())
            throw core::Exception("no caller");
        return *it->second;
    }
    std::map<TJsonCallerKind, TJsonCaller *> Callers;
};

class AllpayRpcServiceTest : public ::testing::Test
{
protected:
    // Members are built in the order of their declaration, so the service receives the callers and
    // the till's context while the caller map is still empty and logging has not begun. The body
    // completes both before a test calls the service.
    AllpayRpcServiceTest()
        : endpoint(center, {kAllpayPath, kMiniPayPath, kCentrePath})
        , identity(std::make_shared<TJsonRpcIdentity>())
        , allpay(identity)
        , miniPay(identity)
        , centre(identity)
        , service(callers, till.context)
    {
        core::InitLogging(logDir.Path(), core::LogLevel::Debug);
        services::testing::StartServing(center);
        identity->SetCurrentBookCode("4021");
        Point(allpay, kAllpayPath, center.Port());
        Point(miniPay, kMiniPayPath, center.Port());
        Point(centre, kCentrePath, center.Port());
        callers.Callers = {{TJsonCallerKind::Allpay, &allpay},
                           {TJsonCallerKind::MiniPay, &miniPay},
                           {TJsonCallerKind::Main, &centre}};
    }
    ~AllpayRpcServiceTest() override
    {
        // No line of any test may hold the secret or a whole pay code.
        const std::string log = LogText();
        EXPECT_THAT(log, Not(HasSubstr(kSecret)));
        EXPECT_THAT(log, Not(HasSubstr("k3y")));
        EXPECT_THAT(log, Not(HasSubstr(kPayCode)));
        core::ShutdownLogging();
    }

    // The 20000 ms set here is the value the time-out tests compare with, so a change must be made
    // in both places.
    static void Point(TJsonCaller &caller, const char *path, int port)
    {
        caller.Update([&](TJsonCallerSettings &s) {
            s.Host = "127.0.0.1";
            s.Port = port;
            s.Path = path;
            s.ReadTimeout = 20000;
        });
    }

    // Opens the file afresh on each call and returns what the test has logged up to then, so the
    // log can be checked between two calls.
    std::string LogText() const
    {
        std::ifstream in(core::LogFilePath());
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // Builds a log that proves order B77 paid, with the amount in fen: 1234 stands for 12.34.
    // payState 0 and reverseState -1 together mean paid and not reversed. The signature is made
    // from the order number and the secret alone, so a test may change the amount or a state and
    // keep it valid, but has to sign again after changing orderNo.
    static TJsonValue PaidLog(std::int64_t fen)
    {
        return TJsonValue{{"payId", "P-1"},
                          {"appId", kAppId},
                          {"orderNo", "B77"},
                          {"payState", 0},
                          {"reverseState", -1},
                          {"amount", fen},
                          {"payType", "微信条码支付"},
                          {"buyerUserId", "2088123456789012"},
                          {"sign", ReplyLogSign("B77", kSecret)}};
    }

    // Declared first and so destroyed last, after the destructor body has shut logging down.
    testsupport::TempDir logDir;
    fakecenter::FakeCenter center;
    JsonRpcEndpoint endpoint;
    // Shared by all three callers, so the book code set once in the constructor holds for each of
    // them.
    std::shared_ptr<TJsonRpcIdentity> identity;
    TJsonCaller allpay;
    TJsonCaller miniPay;
    TJsonCaller centre;
    AllpayTestCallers callers;
    AllpayTestTill till;
    TAllpayRpcService service;
};

// Code 0 alone does not make a payment paid: the log in the reply must also match the order in
// amount and number. The second and third replies each get one of these wrong.
TEST_F(AllpayRpcServiceTest, PayByBarcodeIsPaidWhenTheReplyProvesIt)
{
    const auto order = PayOrder(12.34);
    endpoint.Script(JsonRpcEndpoint::Result({{"code", 0}, {"msg", ""}, {"data", PaidLog(1234)}}));
    const auto paid = service.PayByBarcode(kAppId, kSecret, *order, kPayCode, "", "");
    EXPECT_TRUE(paid->TradeState) << paid->AlipayResult;

    const auto sent = endpoint.LastRequest();
    // The payment travels over the MiniPay caller, which is why the time-out tests watch that
    // caller's value.
    EXPECT_EQ(sent.Path, kMiniPayPath);
    EXPECT_EQ(sent.RpcMethod, "payRpc.payByBarcode");
    ASSERT_EQ(sent.Params.size(), 1u);
    EXPECT_EQ(sent.Params[0]["barcode"], "III5BBArWd28p1yV2UdNDW6mQbcChBKZs1UoRGWyH0I=");
    EXPECT_EQ(sent.Params[0]["money"], 1234);
    EXPECT_EQ(paid->WeixinBuyerUserId, "2088123456789012");
    const std::string log = LogText();
    EXPECT_THAT(log, HasSubstr("执行支付聚合[B77]"));
    EXPECT_THAT(log, Not(HasSubstr("2088123456789012"))); // the payer id is masked too

    // The same reply for another amount proves nothing.
    endpoint.Script(JsonRpcEndpoint::Result({{"code", 0}, {"msg", ""}, {"data", PaidLog(999)}}));
    const auto other = service.PayByBarcode(kAppId, kSecret, *order, kPayCode, "", "");
    EXPECT_FALSE(other->TradeState);
    EXPECT_EQ(other->AlipayResultCode, kPayUnprovenCode);

    // A rightly signed "paid" of another order proves nothing of this one.
    TJsonValue another = PaidLog(1234);
    another["orderNo"] = "B78";
    // Signed again for B78, so the order number is the only thing wrong. With the old signature
    // the test could pass on the signature check alone.
    another["sign"] = ReplyLogSign("B78", kSecret);
    endpoint.Script(JsonRpcEndpoint::Result({{"code", 0}, {"msg", ""}, {"data", another}}));
    const auto foreign = service.PayByBarcode(kAppId, kSecret, *order, kPayCode, "", "");
    EXPECT_FALSE(foreign->TradeState);
    EXPECT_TRUE(IsUnprovenResult(*foreign));
}

// The secret here has ten characters against sixteen in kSecret. The three calls answer with a
// failed result that carries the key-length text and do not throw.
TEST_F(AllpayRpcServiceTest, AnUnusableSecretIsRefusedBeforeAnythingIsSent)
{
    const auto order = PayOrder();
    for (const auto &result : {service.PayByBarcode(kAppId, "0123456789", *order, kPayCode, "", ""),
                               service.PrePayByQrcode(kAppId, "0123456789", *order, "支付宝"),
                               service.PayByRuyi(kAppId, "0123456789", *order, "SN", "如意支付")}) {
        EXPECT_FALSE(result->TradeState);
        EXPECT_EQ(result->AlipayResult, kAllpayKeyLengthText);
    }
    EXPECT_TRUE(endpoint.Requests().empty());
}

// A service error becomes a core::Exception whose text holds the code and the message, but not the
// third scripted value.
TEST_F(AllpayRpcServiceTest, ServiceErrorRaisesWithThePrefix)
{
    const auto order = PayOrder();
    endpoint.Script(JsonRpcEndpoint::ServiceError(500, "x", "trace"));
    try {
        service.PayByBarcode(kAppId, kSecret, *order, kPayCode, "", "");
        // FAIL returns from the test at once, so a call that does not raise cannot go on to the
        // checks below.
        FAIL() << "no exception";
    } catch (const core::Exception &e) {
        EXPECT_EQ(e.Text(), "RPC ERROR:500 : x");
    }
    // The log line has a full-width colon after ERROR where the exception text has an ASCII one,
    // so the two strings are not interchangeable.
    EXPECT_THAT(LogText(), HasSubstr("payByBarcode RPC ERROR：500 : x"));

    // TaoXianDa raises the bare text and logs it in brackets.
    endpoint.Script(JsonRpcEndpoint::ServiceError(500, "x", "trace"));
    try {
        service.TxdPosOrderCreate("4021", TTxdOrderRequestJson{});
        FAIL() << "no exception";
    } catch (const core::Exception &e) {
        EXPECT_EQ(e.Text(), "500 : x");
    }
    EXPECT_THAT(LogText(), HasSubstr("淘鲜达订单创建失败：[500 : x]"));
    EXPECT_EQ(centre.ReadTimeout(), 20000); // the call's own time-out never stays on the caller
}

// These calls swallow a failed connection and give back nothing, a null or an empty text. The log
// is then what tells of the failure, so each must leave its own line there.
TEST_F(AllpayRpcServiceTest, QuietOperationsReturnAgainstAClosedPort)
{
    // Nothing is expected to listen on port 1, so the calls fail while connecting and do not wait
    // for the read time-out.
    for (TJsonCaller *caller : {&allpay, &miniPay})
        caller->Update([](TJsonCallerSettings &s) { s.Port = 1; });
    EXPECT_NO_THROW(service.WechatShoppingReceipt(kAppId, kSecret, "4021", 12, "X1", "B77", "PAY"));
    EXPECT_EQ(service.ReadVxSettingsPos(kAppId, kSecret, "4021", 12), nullptr);
    EXPECT_EQ(service.ReadVxMemberPhone(kAppId, kSecret, "4021", 12, "openid-123456", "auth"), "");
    const std::string log = LogText();
    EXPECT_THAT(log, HasSubstr("wechatShoppingReceipt RPC ERROR："));
    EXPECT_THAT(log, HasSubstr("readVxSettingsPos RPC ERROR："));
    EXPECT_THAT(log, HasSubstr("readVxMemberPhone RPC ERROR："));
    EXPECT_THAT(log, Not(HasSubstr("openid-123456")));
}

// Absence counts as off: a reply without data, or data without the flag, gives false just as an
// explicit false does.
TEST_F(AllpayRpcServiceTest, VxoaSettingsNeedTheirFlag)
{
    const std::pair<TJsonValue, bool> cases[] = {
        {TJsonValue{{"code", 0}}, false},
        {TJsonValue{{"code", 0}, {"data", TJsonValue::object()}}, false},
        {TJsonValue{{"code", 0}, {"data", {{"enableVxoaSettings", false}}}}, false},
        {TJsonValue{{"code", 0}, {"data", {{"enableVxoaSettings", true}}}}, true},
    };
    for (const auto &[result, expected] : cases) {
        endpoint.Script(JsonRpcEndpoint::Result(result));
        EXPECT_EQ(service.ReadVxoaByAppId(kAppId, kSecret, "4021", 12), expected) << result.dump();
    }
    // The app id is the sole parameter; the secret, the tenant and the branch are arguments of the
    // call but are not among the parameters sent.
    EXPECT_EQ(endpoint.LastRequest().Params.dump(), R"(["2021000000000777"])");
}

// The reply is a bare string, not an object with code and data, and comes back unchanged.
TEST_F(AllpayRpcServiceTest, BuyerIdOfACodeSendsTheTenantAndTheCodeOnly)
{
    endpoint.Script(JsonRpcEndpoint::Result("2088-buyer"));
    EXPECT_EQ(service.BarcodeToBuyerUserId(kAppId, kSecret, "4021", 12, "13579"), "2088-buyer");
    const auto sent = endpoint.LastRequest();
    EXPECT_EQ(sent.Path, kCentrePath);
    EXPECT_EQ(sent.RpcMethod, "BizJsonRPC.barcodeToBuyerUserId");
    EXPECT_EQ(sent.Params.dump(), R"(["4021","13579"])");
    EXPECT_EQ(centre.ReadTimeout(), 20000);
}

TEST_F(AllpayRpcServiceTest, NoCallLeavesItsTimeOutOnTheSharedPayCaller)
{
    // Every call with a time-out of its own, each followed by a look at the shared callers: the
    // payment after them must wait the pay caller's own 20 s, not a query's 58 s or 10 s.
    const std::function<void()> calls[] = {
        [&] { service.Appeal(kAppId, kSecret, "4021", 12, "B77", true); },
        [&] { service.Appeal(kAppId, kSecret, "4021", 12, "B77", false); },
        [&] { service.PayBarcodeToBuyerUserId(kAppId, kSecret, "4021", 12, "13579"); },
        [&] { service.ReadOpenidByVxoaSettings(kAppId, kSecret, "4021", 12, "13579"); },
        [&] { service.GetSignsV2(kAppId, kSecret, "4021", 12, "user", "card"); },
        [&] { service.BarcodeToBuyerUserId(kAppId, kSecret, "4021", 12, "13579"); },
    };
    for (std::size_t i = 0; i < std::size(calls); ++i) {
        // One reply serves all six calls. Their return values are dropped because only the
        // time-outs matter here, though an exception would still fail the test.
        endpoint.Script(JsonRpcEndpoint::Result({{"code", 0}, {"data", PaidLog(1234)}}));
        calls[i]();
        EXPECT_EQ(miniPay.ReadTimeout(), 20000) << i;
        EXPECT_EQ(allpay.ReadTimeout(), 20000) << i;
        EXPECT_EQ(centre.ReadTimeout(), 20000) << i;
    }
    EXPECT_FALSE(AllpayOperationRow(15).Timeout.has_value());
    EXPECT_FALSE(AllpayOperationRow(15).PutBack.has_value());
}

// Holds an appeal at the endpoint while a payment runs through to its reply. A time-out written to
// the shared caller and put back afterwards would pass the test above but show up here.
TEST_F(AllpayRpcServiceTest, QuickAppealOnOneThreadNeverShortensAPaymentOnAnother)
{
    // The held reply is meant for the appeal, so it is scripted first, and the payment starts only
    // once the appeal's request has arrived. Otherwise the payment could be given the held reply.
    endpoint.Script(
        JsonRpcEndpoint::Held(JsonRpcEndpoint::Result({{"code", 0}, {"data", PaidLog(1234)}})));
    endpoint.Script(JsonRpcEndpoint::Result({{"code", 0}, {"msg", ""}, {"data", PaidLog(1234)}}));
    std::unique_ptr<TPayResponseJson> appealed;
    std::thread appeal(
        [&] { appealed = service.Appeal(kAppId, kSecret, "4021", 12, "B77", true); });
    ASSERT_TRUE(endpoint.WaitForRequests(1));
    // The quick time-out lives in the appeal's own call: the shared caller keeps its value.
    EXPECT_EQ(miniPay.ReadTimeout(), 20000);
    const auto order = PayOrder(12.34);
    const auto paid = service.PayByBarcode(kAppId, kSecret, *order, kPayCode, "", "");
    EXPECT_TRUE(paid->TradeState) << paid->AlipayResult;
    // Has to come before join, because the appeal's thread is still waiting for the held reply.
    endpoint.Release();
    appeal.join();
    // Written on the other thread and read only after join, so it needs no lock.
    ASSERT_TRUE(appealed);
    EXPECT_EQ(miniPay.ReadTimeout(), 20000);
}

// Refused is for a signed log of this very order that shows it unpaid or reversed. A failed query,
// a missing log or the log of another order stays unknown, because the money may have been paid.
TEST_F(AllpayRpcServiceTest, AppealAndRefundStateTexts)
{
    struct Case
    {
        TJsonValue Result;
        services::EPeerOutcome Kind;
        // The expected reason of a refused or unknown outcome, and the label of a failed check.
        // The done case leaves it empty and is checked by its amount.
        const char *Status;
        int Code = 0;
    };
    using K = services::EPeerOutcome;
    TJsonValue unpaid = PaidLog(1234);
    unpaid["payState"] = 1;
    TJsonValue reversed = PaidLog(1234);
    reversed["reverseState"] = 0;
    TJsonValue another = PaidLog(1234);
    another["orderNo"] = "B78";
    another["sign"] = ReplyLogSign("B78", kSecret);
    const Case cases[] = {
        {TJsonValue{{"code", 0}, {"data", PaidLog(1234)}}, K::Done, ""},
        // a paid log of another order leaves this one unknown
        {TJsonValue{{"code", 0}, {"data", another}}, K::Unknown, "支付结果未知"},
        {TJsonValue{{"code", 0}, {"data", unpaid}}, K::Refused, "单据未支付", services::kPayNotPaidCode},
        {TJsonValue{{"code", 0}, {"data", reversed}}, K::Refused, "单据已撤销", services::kPayReversedCode},
        // a query the service failed proves nothing of the payment
        {TJsonValue{{"code", 7}, {"msg", "m"}}, K::Unknown, "支付结果查询失败[m]"},
        {TJsonValue{{"code", 0}}, K::Unknown, "支付结果未知"},
    };
    for (const Case &c : cases) {
        endpoint.Script(JsonRpcEndpoint::Result(c.Result));
        const services::TPeerOutcome outcome = service.AppealPayState(kAppId, kSecret, "4021", 12, "B77");
        EXPECT_EQ(outcome.Kind, c.Kind) << c.Status;
        EXPECT_EQ(outcome.Code, c.Code) << c.Status;
        // EXPECT_EQ allows no tolerance, so 1234 fen must become exactly the double 12.34, as 1234
        // / 100.0 does. A missing amount would show as 0.
        if (outcome.IsDone())
            EXPECT_EQ(outcome.Proof.Amount.value_or(0), 12.34);
        else
            EXPECT_EQ(outcome.Reason, c.Status);
    }

    // Here refundAmount equals the 2500 paid; the same log without that member is not a refund.
    TJsonValue refunded = PaidLog(2500);
    refunded["refundAmount"] = 2500;
    endpoint.Script(JsonRpcEndpoint::Result({{"code", 0}, {"data", refunded}}));
    EXPECT_TRUE(service.QueryRefundState(kAppId, kSecret, "4021", 12, "B77"));
    endpoint.Script(JsonRpcEndpoint::Result({{"code", 0}, {"data", PaidLog(2500)}}));
    EXPECT_FALSE(service.QueryRefundState(kAppId, kSecret, "4021", 12, "B77"));
    EXPECT_EQ(endpoint.LastRequest().Params[0]["queryChannel"], false);
    // a refunded log that is not the merchant's own of this pay number proves nothing
    for (const char *member : {"sign", "orderNo"}) {
        TJsonValue foreign = refunded;
        foreign[member] = "X";
        endpoint.Script(JsonRpcEndpoint::Result({{"code", 0}, {"data", foreign}}));
        EXPECT_FALSE(service.QueryRefundState(kAppId, kSecret, "4021", 12, "B77")) << member;
    }
}

// Follows one refund through three replies. The first call passes no number and gets R5A; the
// later ones pass R5A back, so the service sees the same refund again and not a second one.
TEST_F(AllpayRpcServiceTest, RefundSendsItsNumberAndARepeatKeepsIt)
{
    model::TPosOrder order;
    order.OrderNo = "R5";
    order.SystemBookCode = "4021";
    order.BranchNum = 12;
    // Money going back is negative in the order and positive in the request: -23.45 is sent as
    // 2345.
    AddPayment(order, "支付宝", -23.45);
    // a code 0 without the merchant's log of the payment proves nothing
    endpoint.Script(JsonRpcEndpoint::Result({{"code", 0}, {"msg", ""}}));
    const auto bare = service.Refund(kAppId, kSecret, order, "支付宝");
    EXPECT_FALSE(bare->TradeState);
    EXPECT_TRUE(IsUnprovenResult(*bare));
    EXPECT_EQ(endpoint.LastRequest().Params[0]["refundNo"], "R5A");
    EXPECT_EQ(endpoint.LastRequest().Params[0]["refundMoney"], 2345);
    // Refund accepts this log although it has no refundAmount, while QueryRefundState answers
    // false to such a log.
    TJsonValue refunded = PaidLog(2345);
    refunded["orderNo"] = "R5";
    refunded["sign"] = ReplyLogSign("R5", kSecret);
    endpoint.Script(JsonRpcEndpoint::Result({{"code", 0}, {"msg", ""}, {"data", refunded}}));
    EXPECT_TRUE(service.Refund(kAppId, kSecret, order, "支付宝", "R5A")->TradeState);

    // A notice of a repeated refund is not taken as success: TradeState stays false and the
    // service's own message is passed on.
    endpoint.Script(JsonRpcEndpoint::Result({{"code", 12003}, {"msg", "退款交易重复"}}));
    const auto repeat = service.Refund(kAppId, kSecret, order, "支付宝", "R5A");
    EXPECT_FALSE(repeat->TradeState);
    EXPECT_EQ(repeat->AlipayResult, "退款交易重复");
    EXPECT_EQ(endpoint.LastRequest().Params[0]["refundNo"], "R5A");
    EXPECT_THAT(LogText(), HasSubstr("执行支付聚合退款[R5][R5A][2345]"));
}

} // namespace
} // namespace services::allpay
