#include "services/allpay/AllpayResponses.h"

#include "AllpayTestOrders.h"
#include "services/allpay/AllpayRequests.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

namespace services::allpay {
namespace {

using namespace testing;

constexpr const char *kKey = "k3y";

//! A paid log of order B77 signed for this merchant.
TJsonValue PaidLog()
{
    return TJsonValue{{"javaClass", "com.tarvik.module.pay.export.client.PayLogDTO"},
                      {"payId", "P-1"},
                      {"appId", kAppId},
                      {"orderNo", "B77"},
                      {"payType", "支付宝条码支付"},
                      {"payState", 0},
                      {"reverseState", -1},
                      {"amount", 2599},
                      {"transactionNo", "T-1"},
                      {"buyerUserId", "2088"},
                      {"sign", ReplyLogSign("B77", kKey)}};
}

TJsonValue Reply(int code, const std::string &msg, const TJsonValue &data = nullptr)
{
    TJsonValue reply{{"code", code}, {"msg", msg}};
    if (!data.is_null())
        reply["data"] = data;
    return reply;
}

struct ConversionCase
{
    const char *Name;
    std::function<TJsonValue()> MakeReply;
    bool Ruyi;
    bool Paid;
    const char *Result;
    const char *Code;
};

TEST(AllpayResponsesTest, PayReplyCountsAsPaidOnlyWhenItProvesIt)
{
    const auto changed = [](const char *key, TJsonValue value) {
        return [=] {
            TJsonValue log = PaidLog();
            log[key] = value;
            return Reply(0, "", log);
        };
    };
    const ConversionCase cases[] = {
        {"service code", [] { return Reply(12004, "y", PaidLog()); }, false, false, "y", "12004"},
        {"payId 0", changed("payId", "0"), false, false, "支付失败", kPayUnprovenCode},
        {"other merchant",
         changed("appId", "2021000000000888"),
         false,
         false,
         "支付失败",
         kPayUnprovenCode},
        {"paid", [] { return Reply(0, "", PaidLog()); }, false, true, "支付成功", "支付成功"},
        {"no data", [] { return Reply(0, ""); }, false, false, kPayUnprovenText, kPayUnprovenCode},
        {"not paid", changed("payState", 1), false, false, kPayUnprovenText, kPayUnprovenCode},
        {"reversed", changed("reverseState", 0), false, false, kPayUnprovenText, kPayUnprovenCode},
        {"other amount", changed("amount", 2500), false, false, kPayUnprovenText, kPayUnprovenCode},
        {"no amount",
         [] {
             TJsonValue log = PaidLog();
             log.erase("amount");
             return Reply(0, "", log);
         },
         false,
         false,
         kPayUnprovenText,
         kPayUnprovenCode},
        // Signed rightly, but the record of another order: it says nothing of this one.
        {"another order",
         [] {
             TJsonValue log = PaidLog();
             log["orderNo"] = "B78";
             log["sign"] = ReplyLogSign("B78", kKey);
             return Reply(0, "", log);
         },
         false,
         false,
         kPayUnprovenText,
         kPayUnprovenCode},
        {"ruyi for another order",
         [] {
             TJsonValue log = PaidLog();
             log["orderNo"] = "B78";
             log["sign"] = ReplyLogSign("B78", kKey);
             return Reply(0, "", log);
         },
         true,
         false,
         kPayUnprovenText,
         kPayUnprovenCode},
        {"forged sign",
         changed("sign", ReplyLogSign("B77", "guess")),
         false,
         false,
         kPaySignMismatchText,
         kPayUnprovenCode},
        {"no sign", changed("sign", ""), false, false, kPaySignMismatchText, kPayUnprovenCode},
        {"ruyi refused",
         [] {
             TJsonValue log = PaidLog();
             log["payState"] = 3;
             log["result"] = "余额不足";
             return Reply(0, "", log);
         },
         true,
         false,
         "余额不足",
         "余额不足"},
        {"ruyi paid", [] { return Reply(0, "", PaidLog()); }, true, true, "支付成功", "支付成功"},
        {"ruyi without log",
         [] { return Reply(0, ""); },
         true,
         false,
         kPayUnprovenText,
         kPayUnprovenCode},
    };
    const TPayProof proof{kAppId, kKey, "B77", 2599, std::nullopt};
    for (const ConversionCase &c : cases) {
        const TJsonValue json = c.MakeReply();
        const auto reply = TPayResponseJson::FromJson(&json);
        ASSERT_TRUE(reply) << c.Name;
        const auto result = c.Ruyi ? reply->ToResultRuyi(proof) : reply->ToResult(proof);
        EXPECT_EQ(result->TradeState, c.Paid) << c.Name;
        EXPECT_EQ(result->AlipayResult, c.Result) << c.Name;
        EXPECT_EQ(result->AlipayResultCode, c.Code) << c.Name;
        // An unproven reply reads as an unknown result, so the flows appeal first.
        EXPECT_EQ(IsUnprovenResult(*result), std::string(c.Code) == kPayUnprovenCode) << c.Name;
    }
}

TEST(AllpayResponsesTest, PaidResultCarriesTheLogsAmountsAndPayer)
{
    TJsonValue log = PaidLog();
    auto json = Reply(0, "", log);
    auto result = TPayResponseJson::FromJson(&json)->ToResult({kAppId, kKey, "B77", 2599, {}});
    EXPECT_TRUE(result->TradeState);
    EXPECT_DOUBLE_EQ(result->AlipayPaymentMoney, 25.99);
    EXPECT_DOUBLE_EQ(result->AlipayReceiveMoney, 25.99);
    EXPECT_EQ(result->TradeNo, "T-1");
    EXPECT_EQ(result->PayTypeName, "支付宝条码支付");
    EXPECT_EQ(result->AlipayBuyerUserId, "2088");

    log["buyerPayAmount"] = 2400;
    json = Reply(0, "", log);
    result = TPayResponseJson::FromJson(&json)->ToResult({kAppId, kKey, "B77", 2599, {}});
    EXPECT_DOUBLE_EQ(result->AlipayPaymentMoney, 24.00);
    EXPECT_DOUBLE_EQ(result->AlipayReceiveMoney, 25.99);

    // With the extra map the wallet's own amounts are read again from it.
    log["extra"] = {{"javaClass", "java.util.HashMap"},
                    {"map",
                     {{"buyerPayAmount", 2300},
                      {"receiptAmount", 2500},
                      {"buyerId", "B-1"},
                      {"discountAmount", 120},
                      {"actualAmount", 930}}}};
    json = Reply(0, "", log);
    result = TPayResponseJson::FromJson(&json)->ToResult({kAppId, kKey, "B77", 2599, {}});
    EXPECT_DOUBLE_EQ(result->AlipayPaymentMoney, 23.00);
    EXPECT_DOUBLE_EQ(result->AlipayReceiveMoney, 25.00);
    EXPECT_EQ(result->AlipayBuyerId, "B-1");
    EXPECT_DOUBLE_EQ(result->DiscountAmount, 1.2);
    EXPECT_DOUBLE_EQ(result->ActualAmount, 9.3);
}

TEST(AllpayResponsesTest, PrePayReplyIsAnAnswerOnlyWithItsQrCode)
{
    TJsonValue prePay{{"javaClass", "com.tarvik.module.pay.export.client.PrePayResponseDTO"},
                      {"qrCode", "https://qr/1"},
                      {"picUrl", "https://pic/1"},
                      {"smallPicUrl", "https://small/1"}};
    auto json = Reply(0, "", prePay);
    auto result = TPayResponseJson::FromJson(&json)->ToResult({kAppId, kKey, "B77", 1234, {}});
    EXPECT_TRUE(result->TradeState);
    EXPECT_EQ(result->QrCode, "https://qr/1");
    EXPECT_EQ(result->SmallPicLocalUrl, "https://small/1");

    prePay["qrCode"] = "";
    json = Reply(0, "", prePay);
    result = TPayResponseJson::FromJson(&json)->ToResult({kAppId, kKey, "B77", 1234, {}});
    EXPECT_FALSE(result->TradeState);
    EXPECT_EQ(result->AlipayResultCode, kPayUnprovenCode);
}

TEST(AllpayResponsesTest, LevelSignReplyMustCarryTheDoubleDigest)
{
    AllpayTestTill till;
    till.lists.Set(config::tenantlist::AllpayLevelSign, {"4021"});
    const auto order = PayOrder(12.34);
    const auto request =
        TPayRequestJson::FromOrder(till.context, kAppId, kSecret, *order, kPayCode, "", "", "");
    ASSERT_EQ(request.Money, 1234);
    // The reply is checked with the secret given to the check.

    TJsonValue log = PaidLog();
    log["amount"] = 1234;
    log["sign"] = "0e2e38d507c6131b17402b92dc09f640"; // the single digest of the level text
    auto json = Reply(0, "", log);
    auto result = TPayResponseJson::FromJson(&json)->ToResultChecked(kAppId, kKey, request);
    EXPECT_FALSE(result->TradeState);
    EXPECT_EQ(result->AlipayResult, kPaySignMismatchText);

    log["sign"] = "68ae55d70196694eade5411d3c1f2f20";
    json = Reply(0, "", log);
    result = TPayResponseJson::FromJson(&json)->ToResultChecked(kAppId, kKey, request);
    EXPECT_TRUE(result->TradeState);

    // The checked conversion binds the log to the request's own pay number.
    log["orderNo"] = "B78";
    json = Reply(0, "", log);
    result = TPayResponseJson::FromJson(&json)->ToResultChecked(kAppId, kKey, request);
    EXPECT_FALSE(result->TradeState);
    EXPECT_TRUE(IsUnprovenResult(*result));
}

TEST(AllpayResponsesTest, ReversalAndRefundReplies)
{
    auto json = Reply(0, "");
    EXPECT_TRUE(TPayResponseJson::FromJson(&json)->ToReverseResult(kAppId, kKey, "B77")->TradeState);
    TJsonValue log = PaidLog();
    json = Reply(0, "", log);
    EXPECT_FALSE(TPayResponseJson::FromJson(&json)->ToReverseResult(kAppId, kKey, "B77")->TradeState);
    log["reverseState"] = 0;
    json = Reply(0, "", log);
    EXPECT_TRUE(TPayResponseJson::FromJson(&json)->ToReverseResult(kAppId, kKey, "B77")->TradeState);
    // A reversed log of another pay number is no proof of this reversal.
    EXPECT_FALSE(TPayResponseJson::FromJson(&json)->ToReverseResult(kAppId, kKey, "B78")->TradeState);

    json = Reply(0, "", PaidLog());
    EXPECT_TRUE(TPayResponseJson::FromJson(&json)->ToRefundResult(kAppId, kKey, "B77")->TradeState);
    EXPECT_FALSE(TPayResponseJson::FromJson(&json)->ToRefundResult(kAppId, kKey, "B78")->TradeState);
    json = Reply(0, "", PaidLog());
    EXPECT_FALSE(TPayResponseJson::FromJson(&json)->ToRefundResult(kAppId, "other", "B77")->TradeState);
    json = Reply(12003, "退款交易重复");
    const auto refused = TPayResponseJson::FromJson(&json)->ToRefundResult(kAppId, kKey, "B77");
    EXPECT_FALSE(refused->TradeState);
    EXPECT_EQ(refused->AlipayResult, "退款交易重复");
    EXPECT_EQ(refused->AlipayResultCode, "12003");
}

TEST(AllpayResponsesTest, SmallRepliesReadTheirData)
{
    const TJsonValue token{{"data", {{"yhfToken", "YT"}, {"signStatus", 2}}}};
    const auto yhf = TYhfTokenCardResponseJson::FromResult(&token);
    ASSERT_TRUE(yhf);
    EXPECT_EQ(yhf->YhfToken, "YT");
    EXPECT_EQ(yhf->SignStatus, 2);
    const TJsonValue empty = TJsonValue::object();
    EXPECT_FALSE(TYhfTokenCardResponseJson::FromResult(&empty));
    EXPECT_EQ(ReadDataText(nullptr), "");

    const TJsonValue txd{
        {"code", 0},
        {"msg", ""},
        {"result", {{"bizOrderId", "BZ"}, {"couponFee", 100}, {"promotionFee", 5}}}};
    const auto created = TTxdPayResultResponseJson::FromJson(&txd);
    ASSERT_TRUE(created && created->Result);
    EXPECT_EQ(created->Result->BizOrderId, "BZ");
    EXPECT_EQ(created->Result->CouponFee, 100);
}

} // namespace
} // namespace services::allpay
