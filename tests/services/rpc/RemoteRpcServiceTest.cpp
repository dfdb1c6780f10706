/*
 * Runs the remote service's payment calls and its queued records against the fixture's loopback
 * server. An order built by a small helper goes out through the service; the reply, the journal of
 * received calls, the payment ledger and the log then show what became of it. Payments go through
 * the synchronisation caller, while the queued records are split between that caller and the main
 * one, which is why each is given a path of its own. Steps within a test build on each other: a
 * payment has to be booked before it can be checked or cancelled.
 */
#include "TenantFixture.h"
#include "core/Exception.h"
#include "services/rpc/RemoteRpcService.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

namespace services::rpc {
namespace {

using fakecenter::TenantFault;
using shell::THostServices;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// Builds an order with a single payment that covers the whole amount, so the order's total and its
// payment agree. Ownership moves inwards, the payment into the array and the array into the order,
// and the caller ends up owning everything through the returned pointer. Branch 3 is the one the
// tests pass again when they ask about the order by number.
std::unique_ptr<model::TPosOrder> RemoteOrder(const char *no, const char *payBy, double money)
{
    auto order = std::make_unique<model::TPosOrder>();
    order->OrderNo = no;
    order->SystemBookCode = testing::kBook;
    order->BranchNum = 3;
    order->OrderPaymentMoney = money;
    auto payment = std::make_unique<model::TPayment>();
    payment->PaymentPayBy = payBy;
    payment->PaymentMoney = money;
    auto payments = std::make_unique<model::TPaymentArray>();
    payments->Add(std::move(payment));
    order->SetPaymentArray(std::move(payments));
    return order;
}

class RemoteRpcServiceTest : public testing::TenantFixture
{
protected:
    RemoteRpcServiceTest()
        : service(CoRemoteRpcService::Create(*host, lists))
    {
        // The port is known once the centre is running, so the settings are filled in here instead
        // of being fixed values.
        Caller(THostServices::Caller::Center).Update([&](services::TJsonCallerSettings &s) {
            s.Host = "127.0.0.1";
            s.Port = center.Port();
            s.GzipRequest = false;
        });
        // The two callers on paths of their own, so that the journal tells which one called.
        Caller(THostServices::Caller::Sync).Update([](services::TJsonCallerSettings &s) {
            s.Path = "/meadow-pos-gateway/tundraCenter/JSON-RPC";
        });
    }

    // Looks up the server's own record of payments. It tells whether money was booked
    // independently of what the service answered.
    fakecenter::PeerLedger &Ledger() { return server.Tenant(testing::kBook).Ledger("allpay"); }

    // Has to stay declared before the service: members are initialised in declaration order, and
    // the service's factory is given this object.
    config::TTenantLists lists;
    std::unique_ptr<IRemoteRpcService> service;
};

TEST_F(RemoteRpcServiceTest, ShowsAQrCodeWaitsForThePaymentAndChecksIt)
{
    auto order = RemoteOrder("L1", "支付宝", 12.5);
    const TOnlinePayReply qr = service->QrPayByTypeV2(*order, "支付宝");
    ASSERT_TRUE(qr.has_value());
    EXPECT_EQ((*qr)["tradeState"], true) << qr->dump();
    EXPECT_FALSE((*qr)["qrCode"].get<std::string>().empty());
    // The parameters are positional: the book code, the order as an object with its server class,
    // then the payment type.
    const auto sent = server.JournalOf("BizJsonRPC.qrPayByTypeV2").back().Params;
    EXPECT_EQ(sent[0], testing::kBook);
    EXPECT_EQ(sent[1]["orderNo"], "L1");
    EXPECT_TRUE(sent[1].contains("javaClass"));
    EXPECT_EQ(sent[2], "支付宝");
    // the older service answers no flag for an unpaid order: that proves nothing either way
    EXPECT_TRUE(service->CheckOnlinePay(testing::kBook, 3, "L1").IsUnknown());

    // The wait sends no amount, just the book, the branch, the order number and the type. The 12.5
    // in the reply therefore comes from what the server kept of the order when the code was made.
    const TOnlinePayReply paid = service->WaitToPayByType(testing::kBook, 3, "L1", "支付宝");
    ASSERT_TRUE(paid.has_value());
    EXPECT_EQ((*paid)["tradeState"], true);
    EXPECT_EQ((*paid)["alipayPaymentMoney"], 12.5);
    EXPECT_EQ(LastParams("BizJsonRPC.waitToPayByType"), R"(["4020",3,"L1","支付宝"])");
    EXPECT_TRUE(service->CheckOnlinePay(testing::kBook, 3, "L1").IsDone());
    ASSERT_TRUE(Ledger().Find("payment", "L1").has_value());
    // The ledger counts in fen: 12.5 yuan is 1250.
    EXPECT_EQ(Ledger().Find("payment", "L1")->Fen, 1250);

    // The log is read once at the end. The order was checked twice, before and after the payment,
    // with different outcomes, so both closing lines of the status query must be there.
    const std::string text = LogText();
    EXPECT_THAT(text, HasSubstr("执行生成支付二维码[支付宝-L1]"));
    EXPECT_THAT(text, HasSubstr("执行完成支付二维码[支付宝-L1]"));
    EXPECT_THAT(text, HasSubstr("执行支付结果查询单据状态[L1]"));
    EXPECT_THAT(text, HasSubstr("完成支付结果查询单据状态[L1][0]"));
    EXPECT_THAT(text, HasSubstr("完成支付结果查询单据状态[L1][-1]"));
    // The payment calls leave the synchronisation caller at 10 s.
    EXPECT_EQ(Caller(THostServices::Caller::Sync).ReadTimeout(), 10000);
}

TEST_F(RemoteRpcServiceTest, PaysWithTheCustomersCodeAndCancelsIt)
{
    auto order = RemoteOrder("L2", "微信支付", 8);
    // Unlike the QR code, the customer's scanned code settles the payment within this one call, so
    // no wait follows.
    const TOnlinePayReply paid = service->BarCodePayByTypeV2(*order, "134567890123456789", "微信支付");
    ASSERT_TRUE(paid.has_value());
    EXPECT_EQ((*paid)["tradeState"], true);
    const auto sent = server.JournalOf("BizJsonRPC.barCodePayByTypeV2").back().Params;
    EXPECT_EQ(sent.size(), 4u);
    EXPECT_EQ(sent[2], "134567890123456789");
    ASSERT_TRUE(Ledger().Find("payment", "L2").has_value());
    // The ledger names the way of paying and not the requested type: "微信支付" went out, and the
    // bar-code variant was booked.
    EXPECT_EQ(Ledger().Find("payment", "L2")->PayType, "微信条码支付");

    const TOnlinePayReply cancelled = service->CancelPay(testing::kBook, 3, "L2", "张三", "微信支付");
    ASSERT_TRUE(cancelled.has_value());
    EXPECT_EQ((*cancelled)["tradeState"], true);
    EXPECT_EQ(LastParams("BizJsonRPC.cancelPay"), R"(["4020",3,"L2","张三","微信支付"])");
    // After the cancellation the check reads as it does for an order that was not paid yet:
    // unknown, not done.
    EXPECT_TRUE(service->CheckOnlinePay(testing::kBook, 3, "L2").IsUnknown());
    EXPECT_THAT(LogText(), HasSubstr("执行线上支付[微信支付][L2]"));
    EXPECT_THAT(LogText(), HasSubstr("执行撤销线上支付[微信支付][L2]"));
    EXPECT_EQ(Caller(THostServices::Caller::Sync).ReadTimeout(), 10000);
}

TEST_F(RemoteRpcServiceTest, FailuresReachTheCallerWithOrWithoutThePrefix)
{
    auto order = RemoteOrder("L3", "支付宝", 1);
    // Prefixed tells which of two texts the exception carries for the same server error: "RPC
    // ERROR:500 : x" or plain "500 : x". The prefix ends in an ASCII colon, whereas the labels in
    // the log end in a full-width one, so the two are not interchangeable in a comparison.
    struct FailureCase
    {
        const char *Method;
        std::function<void()> Run;
        bool Prefixed;
    };
    const std::vector<FailureCase> cases = {
        {"BizJsonRPC.qrPayByTypeV2", [&] { service->QrPayByTypeV2(*order, "支付宝"); }, false},
        {"BizJsonRPC.waitToPayByType", [&] { service->WaitToPayByType(testing::kBook, 3, "L3", "支付宝"); }, true},
        {"BizJsonRPC.barCodePayByTypeV2", [&] { service->BarCodePayByTypeV2(*order, "1345", "支付宝"); }, true},
        {"BizJsonRPC.cancelPay", [&] { service->CancelPay(testing::kBook, 3, "L3", "张三", "支付宝"); }, false},
        {"BizJsonRPC.checkOnlinePay", [&] { service->CheckOnlinePay(testing::kBook, 3, "L3"); }, true},
        {"BizJsonMNSRPC.activeCard", [&] { service->ActiveCard(testing::kBook, "o1", 7); }, false},
    };
    for (const auto &c : cases) {
        server.PlanFault(c.Method, {TenantFault::Kind::ErrorWithCode, 500, "x"});
        // Another exception type is not caught here and would end the test as a failure.
        // ADD_FAILURE does not leave the loop, so the remaining cases still run.
        try {
            c.Run();
            ADD_FAILURE() << c.Method << " did not raise";
        } catch (const core::Exception &error) {
            EXPECT_EQ(error.Text(), c.Prefixed ? "RPC ERROR:500 : x" : "500 : x") << c.Method;
        }
    }
    EXPECT_FALSE(Ledger().Find("payment", "L3").has_value());
    // The label of a failed cancelPay does not contain the method's name, so a search of the log
    // has to use this text.
    EXPECT_THAT(LogText(), HasSubstr("CancelOnLineAlipay RPC ERROR：500 : x"));
    EXPECT_THAT(LogText(), HasSubstr("checkOnlinePay RPC ERROR：500 : x"));
    EXPECT_THAT(LogText(), HasSubstr("ActiveCard ERROR：500 : x"));

    // A transport failure: the scanned-code pay says "RPC ERROR:" before the translated text.
    center.Stop();
    try {
        service->BarCodePayByTypeV2(*order, "1345", "支付宝");
        ADD_FAILURE() << "no raise on a closed port";
    } catch (const core::Exception &error) {
        // Just the beginning is compared, since the rest is the translated transport error.
        EXPECT_THAT(error.Text(), StartsWith("RPC ERROR:"));
    }
    // No attempt for L3 succeeded, so the opening line is logged without regard to the outcome.
    EXPECT_THAT(LogText(), HasSubstr("执行线上支付[支付宝][L3]"));
}

TEST_F(RemoteRpcServiceTest, PassesTheQueueRecordsOn)
{
    model::TCardDeposit deposit;
    deposit.SystemBookCode = testing::kBook;
    deposit.DepositFid = "DF1";
    deposit.DepositMoney = 50;
    service->SaveCardDepositV3(deposit);
    model::TCardConsume consume;
    consume.SystemBookCode = testing::kBook;
    consume.ConsumeFid = "CF1";
    service->SaveCardConsumeV3(consume);
    auto order = RemoteOrder("L4", "支付宝", 3);
    service->SavePayRemindV2("账套", "一店", *order, true, false, false);
    service->PutMNSV2("", "", "4020,3,L4,T1", "GBK");
    service->ActiveCard(testing::kBook, "oX9", 42);

    struct PathCase
    {
        const char *Method;
        std::string Path;
    };
    // Both paths are read from the callers, so the table follows their settings. If they were
    // equal, the comparisons below could not tell the callers apart, hence the assertion.
    const std::string mainPath = Caller(THostServices::Caller::Center).Settings().Path;
    const std::string syncPath = Caller(THostServices::Caller::Sync).Settings().Path;
    ASSERT_NE(mainPath, syncPath);
    for (const auto &c : std::vector<PathCase>{{"BizJsonMNSRPC.saveCardDepositV3", mainPath},
                                           {"BizJsonMNSRPC.saveCardConsumeV3", mainPath},
                                           {"BizJsonMNSRPC.savePayRemindV2", syncPath},
                                           {"BizJsonRPC.putMNSV2", syncPath},
                                           {"BizJsonMNSRPC.activeCard", mainPath}}) {
        const auto calls = server.JournalOf(c.Method);
        // Each record must arrive exactly once. The assertion leaves the test on failure, which
        // keeps the [0] accesses below within bounds.
        ASSERT_EQ(calls.size(), 1u) << c.Method;
        EXPECT_EQ(calls[0].Path, c.Path) << c.Method;
    }
    const auto depositSent = server.JournalOf("BizJsonMNSRPC.saveCardDepositV3")[0].Params;
    EXPECT_EQ(depositSent[0], testing::kBook);
    EXPECT_TRUE(depositSent[1].contains("javaClass"));
    EXPECT_EQ(depositSent[1]["depositFid"], "DF1");
    const auto consumeSent = server.JournalOf("BizJsonMNSRPC.saveCardConsumeV3")[0].Params;
    EXPECT_EQ(consumeSent[0], testing::kBook);
    EXPECT_TRUE(consumeSent[1].contains("javaClass"));
    EXPECT_TRUE(server.JournalOf("BizJsonMNSRPC.savePayRemindV2")[0].Params[1].contains("javaClass"));
    // Empty texts keep their positions as "" and are not dropped, or the later parameters would
    // shift.
    EXPECT_EQ(LastParams("BizJsonRPC.putMNSV2"), R"(["","","4020,3,L4,T1","GBK"])");
    EXPECT_EQ(LastParams("BizJsonMNSRPC.activeCard"), R"(["4020","oX9",42])");
    EXPECT_EQ(server.Tenant(testing::kBook).DataSet("queuedCardDeposits").size(), 1u);
    // These calls leave both callers at 30 s, where the payment calls leave the synchronisation
    // caller at 10 s.
    EXPECT_EQ(Caller(THostServices::Caller::Center).ReadTimeout(), 30000);
    EXPECT_EQ(Caller(THostServices::Caller::Sync).ReadTimeout(), 30000);
}

} // namespace
} // namespace services::rpc
