#include "services/allpay/AllpayRequests.h"

#include "AllpayTestOrders.h"
#include "core/Exception.h"
#include "services/allpay/AllpayResponses.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace services::allpay {
namespace {

using namespace testing;

std::string KeysOf(const TJsonValue &object)
{
    std::string keys;
    for (const auto &[key, value] : object.items())
        keys += (keys.empty() ? "" : ",") + key;
    return keys;
}

class AllpayRequestsTest : public ::testing::Test
{
protected:
    AllpayTestTill till;
};

TEST_F(AllpayRequestsTest, SignsWithTheThreeTemplatesAndTheTillsSubAccount)
{
    const auto wait =
        TPayRequestJson::ForWait(till.context, kAppId, "k3y", "4021", 12, "B77", "op");
    const auto payCode =
        TPayRequestJson::ForPayCode(till.context, kAppId, "k3y", "4021", 12, kPayCode);
    const auto openid =
        TPayRequestJson::ForOpenid(till.context, kAppId, "k3y", "4021", 12, kPayCode);
    EXPECT_EQ(wait.OutSubId, "40210012");
    EXPECT_EQ(wait.Sign, "9B35B4A32B9040813F95DF67AB87C9A0");
    EXPECT_EQ(payCode.Sign, "3AC1DE220CFEE896F697E7B1EF9E3988"); // "orderNo=&" in the text
    EXPECT_EQ(openid.Sign, "6D3946AC0119BA9036C3A5E8BC6A986F");
    EXPECT_EQ(ReplyLogSign("B77", "k3y"), "786428d847ee4fbb29bd17a1125c80d7");

    // The other builders of the first template sign the same text.
    EXPECT_EQ(
        TReverseRequestJson::Create(till.context, kAppId, "k3y", "4021", 12, "B77", "op").Sign,
        wait.Sign);
    EXPECT_EQ(TQueryPayRequestJson::Create(till.context, kAppId, "k3y", "4021", 12, "B77", "").Sign,
              wait.Sign);
    EXPECT_EQ(
        TPayTikcetRequestJson::Create(till.context, kAppId, "k3y", "4021", 12, "X1", "B77", "PAY")
            .Sign,
        wait.Sign);
    EXPECT_EQ(TWeixinRequestJson::Create(till.context, kAppId, "k3y", "4021", 12).Sign,
              openid.Sign);

    // Level sign: the reply's log must carry the double digest, not the single one.
    till.lists.Set(config::tenantlist::AllpayLevelSign, {"4021"});
    const auto order = PayOrder(12.34);
    const auto pay =
        TPayRequestJson::FromOrder(till.context, kAppId, kSecret, *order, kPayCode, "", "", "");
    EXPECT_EQ(pay.LevelSign, 1);
    EXPECT_EQ(pay.Timestamp, "1741655702000");
    EXPECT_EQ(pay.LevelSignDigest("k3y"), "68ae55d70196694eade5411d3c1f2f20");
}

TEST_F(AllpayRequestsTest, OutSubIdTakesTheOutsideAccountExceptForCentreDeposits)
{
    EXPECT_EQ(MakeOutSubId(till.context, "123", 5), "01230005");
    till.context.OutAccountId = "ACC-9";
    EXPECT_EQ(MakeOutSubId(till.context, "123", 5), "ACC-9");

    auto order = PayOrder();
    EXPECT_EQ(
        TPayRequestJson::FromOrder(till.context, kAppId, kSecret, *order, kPayCode, "", "", "")
            .OutSubId,
        "ACC-9");
    order->PosDepositToCenterAccount = true;
    EXPECT_EQ(
        TPayRequestJson::FromOrder(till.context, kAppId, kSecret, *order, kPayCode, "", "", "")
            .OutSubId,
        "40210012");
    EXPECT_EQ(
        TRefundRequestJson::FromOrder(till.context, kAppId, kSecret, *order, "支付宝").OutSubId,
        "40210012");
}

TEST_F(AllpayRequestsTest, PayCodeIsEncryptedWithZeroPadding)
{
    const std::pair<const char *, const char *> cases[] = {
        {"287654321098765432", "III5BBArWd28p1yV2UdNDW6mQbcChBKZs1UoRGWyH0I="},
        {"2876543210987654", "III5BBArWd28p1yV2UdNDbYsLyxVK4dKNViyLBoa8dI="}, // a whole zero block
        {"", "tiwvLFUrh0o1WLIsGhrx0g=="},
    };
    for (const auto &[code, cipher] : cases)
        EXPECT_EQ(EncryptPayCode(code, kSecret), cipher) << code;

    try {
        EncryptPayCode(kPayCode, "0123456789");
        FAIL() << "a 10-byte secret was taken";
    } catch (const core::Exception &e) {
        EXPECT_EQ(e.Text(), kAllpayKeyLengthText);
    }
    EXPECT_TRUE(IsAllpayKeyUsable(std::string(24, 'k')));
    EXPECT_TRUE(IsAllpayKeyUsable(std::string(32, 'k')));
    EXPECT_FALSE(IsAllpayKeyUsable("k3y"));
}

TEST_F(AllpayRequestsTest, PayRequestIsWrittenInTheServicesKeyOrder)
{
    const auto order = PayOrder(12.34);
    const auto pay =
        TPayRequestJson::FromOrder(till.context, kAppId, kSecret, *order, kPayCode, "", "", "");
    EXPECT_EQ(
        pay.ToJson().dump(),
        R"({"javaClass":"com.tarvik.module.pay.export.client.PayRequestDTO",)"
        R"("appId":"2021000000000777","outSubId":"40210012","payType":"",)"
        R"("barcode":"III5BBArWd28p1yV2UdNDW6mQbcChBKZs1UoRGWyH0I=","money":1234,)"
        R"("source":"POS-1","orderNo":"B77","barcodeEncrypted":true,"operator":"张三",)"
        R"("orderType":"POS消费","memo":"memo","random":"FEDCBA9876543210FEDCBA9876543210",)"
        R"("sign":")"
            + pay.Sign
            + R"(","date":{"javaClass":"java.util.Date","time":1741655702000},)"
              R"("items":{"javaClass":"java.util.ArrayList","list":[)"
              R"({"javaClass":"com.tarvik.module.pay.export.client.PayItemDTO","itemId":"1001",)"
              R"("itemName":"可乐","amount":1.0,"price":1234,"money":1234}]},)"
              R"("extra":{"javaClass":"java.util.HashMap","map":{"goodsTag":"norecharge"}}})");

    till.lists.Set(config::tenantlist::AllpayLevelSign, {"4021"});
    const auto unionPay = TPayRequestJson::FromOrder(
        till.context, kAppId, kSecret, *order, kPayCode, "银联一码付", "银联一码付", "a,b,c,d,e");
    EXPECT_EQ(KeysOf(unionPay.ToJson()),
              "javaClass,appId,outSubId,payType,barcode,money,source,orderNo,barcodeEncrypted,"
              "operator,orderType,memo,random,sign,date,levelSign,timestamp,deviceLocation,"
              "userName,cardId,yhfToken,items,extra");
    const auto ruyi = TPayRequestJson::FromOrder(
        till.context, kAppId, kSecret, *order, "SN-7", "", "如意支付", "");
    EXPECT_EQ(ruyi.ToJson()["deviceSn"], "SN-7");
    EXPECT_EQ(ruyi.ToJson()["barcode"], "");

    const auto openid =
        TPayRequestJson::ForOpenid(till.context, kAppId, "k3y", "4021", 12, kPayCode);
    EXPECT_EQ(KeysOf(openid.ToJsonWithPayCode()),
              "javaClass,appId,outSubId,payCode,money,barcodeEncrypted,operator,random,sign,date");
    EXPECT_EQ(openid.ToJsonWithPayCode()["payCode"], kPayCode);

    // The wait names the order only: no pay type, first template.
    const auto wait = TPayRequestJson::ForWait(
        till.context, kAppId, "k3y", "4021", 12, "B77", "一个名字很长很长的收银员甲乙");
    EXPECT_EQ(wait.ToJson()["payType"], "");
    EXPECT_EQ(wait.ToJson()["orderType"], "POS消费");
    EXPECT_EQ(wait.ToJson()["operator"], "一个名字很长很长的收"); // 20 GBK bytes
}

TEST_F(AllpayRequestsTest, LinesFollowTheLimitsAndLeaveOutWhatIsNotSold)
{
    auto order = PayOrder(10);
    for (int i = 2; i <= 21; ++i)
        AddLine(*order, 1000 + i, "可口可乐饮料(大)", 1);
    AddLine(*order, 3000, "赠品", 0);
    AddLine(*order, 3001, "退掉的", 2).GetOrderDetailState()->Code = 8;
    AddLine(*order, 3002, "券", 5).OrderDetailType = "消费券";

    const auto many =
        TPayRequestJson::FromOrder(till.context, kAppId, kSecret, *order, kPayCode, "", "", "")
            .ToJson();
    const auto &list = many["items"]["list"];
    ASSERT_EQ(list.size(), 21u); // 22 counted lines, the one priced 0 not written
    EXPECT_EQ(list[0]["itemName"], "可乐...");
    EXPECT_EQ(list[1]["itemName"], "可口可...");
    for (const auto &item : list) {
        EXPECT_NE(item["itemId"], "3000");
        EXPECT_NE(item["itemId"], "3001");
        EXPECT_NE(item["itemId"], "3002");
    }

    for (int i = 0; i < 28; ++i)
        AddLine(*order, 4000 + i, "水", 1);
    const auto channel = TPayRequestJson::FromOrder(
        till.context, kAppId, kSecret, *order, kPayCode, "", "微信支付", "");
    ASSERT_EQ(channel.Items.size(), 50u);
    EXPECT_FALSE(channel.ToJson().contains("items"));
    EXPECT_TRUE(
        TPayRequestJson::FromOrder(till.context, kAppId, kSecret, *order, kPayCode, "", "", "")
            .ToJson()
            .contains("items"));
}

TEST_F(AllpayRequestsTest, UnionPayExtraTextFillsTheCardDetails)
{
    struct Case
    {
        const char *Extra;
        const char *UserName, *CardId, *Location, *Token;
    };
    const Case cases[] = {
        {"a,b,c,d,e", "a", "b", "c", "e"},
        {"a,b,c", "a", "b", "c", ""},
        {"a,b", "", "", "", ""},
        {"tok", "", "", "", "tok"},
    };
    const auto order = PayOrder();
    for (const Case &c : cases) {
        const auto pay = TPayRequestJson::FromOrder(
            till.context, kAppId, kSecret, *order, kPayCode, "", "银联一码付", c.Extra);
        EXPECT_EQ(pay.PayType, "云闪付免密支付") << c.Extra;
        EXPECT_EQ(pay.UserName, c.UserName) << c.Extra;
        EXPECT_EQ(pay.CardId, c.CardId) << c.Extra;
        EXPECT_EQ(pay.DeviceLocation, c.Location) << c.Extra;
        EXPECT_EQ(pay.YhfToken, c.Token) << c.Extra;
    }
}

TEST_F(AllpayRequestsTest, ExtraMapNamesTheShopAndTheUndiscountablePart)
{
    auto order = PayOrder(20);
    model::TPayment &payment = *(*order->GetPaymentArray())[0];
    payment.PaymentOnlineUnDiscount = 12.349;

    till.context.TillBookCode = "4173";
    EXPECT_EQ(
        TPayRequestJson::FromOrder(till.context, kAppId, kSecret, *order, kPayCode, "", "", "")
            .ExtraToJson()
            .dump(),
        R"({"javaClass":"java.util.HashMap","map":{"kiv_shop_no":"12",)"
        R"("undiscountableAmount":"1234","goodsTag":"recharge"}})");

    till.context.TillBookCode = "4021";
    payment.PaymentOnlineUnDiscount = 0.01;
    EXPECT_EQ(
        TPayRequestJson::FromOrder(till.context, kAppId, kSecret, *order, kPayCode, "", "", "")
            .ExtraToJson()["map"]
            .dump(),
        R"({"goodsTag":"norecharge"})");
}

TEST_F(AllpayRequestsTest, MappingsOfSourceAndPayType)
{
    EXPECT_EQ(MapOrderSourceToOrderType(""), "POS消费");
    EXPECT_EQ(MapOrderSourceToOrderType("卡存款"), "卡存款");
    EXPECT_EQ(MapOrderSourceToOrderType("交班收入"), "交班收入");
    EXPECT_EQ(MapOrderSourceToOrderType("外卖"), "POS消费");
    EXPECT_EQ(MapPayTypeName("支付宝"), "支付宝二维码支付");
    EXPECT_EQ(MapPayTypeName("银联一码付"), "云闪付免密支付");
    EXPECT_EQ(MapPayTypeName("微信支付"), "微信二维码支付");
}

TEST_F(AllpayRequestsTest, OtherWritersKeepTheirKeyOrder)
{
    const auto query =
        TQueryPayRequestJson::Create(till.context, kAppId, "k3y", "4021", 12, "B77", "B77A");
    EXPECT_EQ(KeysOf(query.ToAppealJson()),
              "javaClass,appId,outSubId,orderNo,refundNo,random,date,sign");
    EXPECT_EQ(KeysOf(query.ToQueryJson()),
              "javaClass,appId,outSubId,orderNo,random,date,sign,queryChannel,refundNo");
    EXPECT_EQ(
        KeysOf(TReverseRequestJson::Create(till.context, kAppId, "k3y", "4021", 12, "B77", "op")
                   .ToJson()),
        "javaClass,appId,outSubId,orderNo,operator,random,date,sign");
    const auto ticket =
        TPayTikcetRequestJson::Create(till.context, kAppId, "k3y", "4021", 12, "X1", "B77", "PAY");
    EXPECT_EQ(KeysOf(ticket.ToJson()),
              "javaClass,appId,outSubId,orderNo,merchantPath,random,sign,orderType,date");
    EXPECT_EQ(ticket.MerchantPath, "pages/orders/offLineOrderDetail/index?id=X1&abc=.html");
    EXPECT_EQ(KeysOf(TWeixinRequestJson::CreateForPhone(
                         till.context, kAppId, "k3y", "4021", 12, "oid", "aid")
                         .ToJson()),
              "javaClass,appId,outSubId,orderNo,random,sign,date,openId,authorizationId");
    auto order = PayOrder();
    EXPECT_EQ(
        KeysOf(
            TRefundRequestJson::FromOrder(till.context, kAppId, "k3y", *order, "支付宝").ToJson()),
        "javaClass,appId,outSubId,refundNo,refundMoney,orderNo,source,orderType,operator,random,"
        "sign,date");
}

// The merchant registration sends the sub-account as its caller made it: the blanks that
// lead a short book code are part of the account asked for.
TEST(MerchantRegister, TheSubAccountGoesOutAsGiven)
{
    TMerchantRegister request;
    request.UserId = " u1 ";
    request.OutSubId = "  120003";
    request.OutSubName = "三店";
    const TJsonValue object = request.ToJson();
    EXPECT_EQ(object["outSubId"], "  120003");
    EXPECT_EQ(object["userId"], "u1");
}

} // namespace
} // namespace services::allpay
