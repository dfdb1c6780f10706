/*
 * Checks how replies of the online payment services are read from JSON, how the discount text for
 * a receipt is put together, and that the palm payment settings keep their secrets out of the log.
 * The readers share one rule: a null object or broken text gives an empty result and no exception,
 * while a missing key leaves its field at the default. The discount text depends on amounts alone,
 * so its cases are a plain table.
 */
#include "services/json/online/OnlinePayJson.h"

#include "services/json/JsonLogMask.h"

#include <gtest/gtest.h>

#include <string>

namespace services::json {
namespace {

// The discounts sit in the list member of a wrapper object, and discountMoney arrives as the text
// "1.50" but is read as a number.
TEST(OnlinePayJsonTest, ResultReadsItsKeysAndItemDiscounts)
{
    const auto object = TJsonValue::parse(R"({"tradeState":true,"tradeNo":"T1","alipayResult":"ok",
        "alipayPaymentMoney":9.5,"alipayReceiveMoney":10,
        "itemDiscounts":{"javaClass":"java.util.ArrayList","list":[
            {"itemNum":3,"itemName":"可乐","discountMoney":"1.50"}]}})");
    const auto result = TAlipayJsonResult::FromJson(&object);
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->TradeState);
    EXPECT_EQ(result->TradeNo, "T1");
    EXPECT_DOUBLE_EQ(result->AlipayPaymentMoney, 9.5);
    // A list missing from the reply stays unset, which a caller can tell from one that was sent
    // empty.
    EXPECT_FALSE(result->TradeFundBills); // not in the reply
    ASSERT_TRUE(result->ItemDiscounts);
    ASSERT_EQ(result->ItemDiscounts->size(), 1u);
    EXPECT_EQ((*result->ItemDiscounts)[0]->ItemNum, 3);
    EXPECT_DOUBLE_EQ((*result->ItemDiscounts)[0]->DiscountMoney, 1.5);
    EXPECT_TRUE(TAlipayItemDiscount::FromJsonList(nullptr).empty());
    EXPECT_FALSE(TAlipayJsonResult::FromJson(nullptr));
}

// Without a discount amount the text is worked out from differences: 10 received less 9.5 paid is
// 0.50 from the platform, and 10.5 ordered less 10 received is 0.50 from the merchant. With a
// discount amount of 1.2 the reported amounts are printed instead, and the coupon gets a line only
// when it is not zero.
TEST(OnlinePayJsonTest, DiscountTextOfPlatformAndMerchant)
{
    struct Case
    {
        double Receive, Payment, OrderMoney, Discount, Actual, Coupon;
        const char *Expected;
    };
    const Case cases[] = {
        {10, 9.5, 10.5, 0, 0, 0, "【支付宝优惠】：0.50\r\n  【商户优惠】：0.50\r\n"},
        {10, 9.5, 10.5, 1.2, 9.3, 0, "       支付宝：9.30\r\n      优惠金额：1.20\r\n"},
        {10,
         9.5,
         10.5,
         1.2,
         9.3,
         2,
         "       支付宝：9.30\r\n       消费券：2.00\r\n      优惠金额：1.20\r\n"},
        {10, 9.999, 10.001, 0, 0, 0, ""}, // differences of 0.001 give no line
    };
    for (const Case &c : cases) {
        TAlipayJsonResult result;
        result.AlipayReceiveMoney = c.Receive;
        result.AlipayPaymentMoney = c.Payment;
        result.DiscountAmount = c.Discount;
        result.ActualAmount = c.Actual;
        result.CouponBuyerAmount = c.Coupon;
        EXPECT_EQ(FormatOnlineDiscountMemo(result, "支付宝", c.OrderMoney), c.Expected)
            << c.Discount << " " << c.Coupon;
    }
}

// The round trip keeps the certificate and the key, because ToJson is for storage; only LogText
// and MaskedForLog hide them.
TEST(OnlinePayJsonTest, PalmSettingsRoundTripWithoutTheirSecretsInLogs)
{
    TWeixinLicResponse settings;
    settings.Appid = "wx-app";
    settings.VxOaWaId = "oa-1";
    settings.CertTempUrl = "https://cert/tmp";
    settings.CertStr = "-----CERT-SECRET-----";
    settings.SecretKey = "palm-secret-key";

    const auto back = TWeixinLicResponse::FromJsonText(settings.ToJson().dump());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->Appid, "wx-app");
    EXPECT_EQ(back->VxOaWaId, "oa-1");
    EXPECT_EQ(back->CertStr, "-----CERT-SECRET-----");
    EXPECT_EQ(back->SecretKey, "palm-secret-key");
    EXPECT_EQ(back->CertTempUrl, ""); // not written

    const TJsonValue topLevel = settings.ToJson();
    // FromResult looks under data, so the same settings at the top level are not accepted, whereas
    // FromJsonText takes them bare.
    EXPECT_FALSE(TWeixinLicResponse::FromResult(&topLevel));
    const TJsonValue reply{{"data", settings.ToJson()}};
    ASSERT_TRUE(TWeixinLicResponse::FromResult(&reply));
    EXPECT_FALSE(TWeixinLicResponse::FromJsonText("not json"));

    for (const std::string &line :
         {settings.LogText(), MaskedForLog(TJsonValue{{"result", reply}}).dump()}) {
        EXPECT_EQ(line.find("palm-secret-key"), std::string::npos) << line;
        EXPECT_EQ(line.find("CERT-SECRET"), std::string::npos) << line;
        // The app id must remain readable, so a log text that hides everything does not pass
        // either.
        EXPECT_NE(line.find("wx-app"), std::string::npos) << line;
    }
}

// The scan has no pay code, which leaves PayCode empty and is no error.
TEST(OnlinePayJsonTest, PalmScanText)
{
    const auto scan = TWeixinHandResponse::FromJsonText(
        R"({"open_id":"o1","msg_id":"m","session_id":"s","authorization_id":"a","action_type":"pay","source":"palm"})");
    ASSERT_TRUE(scan);
    EXPECT_EQ(scan->OpenId, "o1");
    EXPECT_EQ(scan->PayCode, "");
    EXPECT_EQ(scan->AuthorizationId, "a");
    EXPECT_FALSE(TWeixinHandResponse::FromJsonText("{broken"));
}

} // namespace
} // namespace services::json
