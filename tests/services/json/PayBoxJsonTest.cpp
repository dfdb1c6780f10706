// The payment box's page requests, golden, and the readers of its answers: the envelope of each
// mode, the order display with its return, present and member rules, the NFC goods merge, the
// nested texts escaped to ASCII with lower-case \u and "\/", and the replies of the box.
#include "model/StateOps.h"
#include "model/sales.h"
#include "services/json/paybox/PayBoxJson.h"

#include <gtest/gtest.h>

namespace services::json::paybox {
namespace {

using model::MakeState;

//! The settings of the tests' box (made-up ids and tokens).
TBoxContext PayBoxTestContext()
{
    TBoxContext box;
    box.Settings.AppIdA = "2021000000000001";
    box.Settings.AppIdB = "2021000000000002";
    box.Settings.AppIdC = "2021000000000003";
    box.Settings.MerchantId = "2088000000000009";
    box.Settings.RequestSignToken = "0f0e0d0c-0b0a-0908-0706-050403020100";
    box.Settings.CardProviderId = "2088000000000111";
    box.Settings.CardAppId = "2021000000000222";
    box.Settings.CardTemplateId = "20210000000000000000000000000333";
    box.SendsHid = true;
    box.ClientVersion = "6.1.0";
    box.TenantName = "示例连锁";
    box.BranchName = "五号店";
    return box;
}

model::TPosOrderDetail &PayBoxLine(model::TPosOrder &order, int item, const char *name, int state, double std,
                                   double price, double amount, double money)
{
    model::TPosOrderDetail &line = *order.GetPosOrderDetailArray()->Add();
    line.ItemNum = item;
    line.OrderDetailType = "商品项目";
    line.OrderDetailItem = name;
    line.OrderDetailStdPrice = std;
    line.OrderDetailPrice = price;
    line.OrderDetailAmount = amount;
    line.OrderDetailPaymentMoney = money;
    line.SetOrderDetailState(MakeState(state, "s"));
    return line;
}

//! The request with its nested texts parsed back, so that a golden object shows them whole.
TJsonValue Unfold(const TBpaasRequest &request)
{
    TJsonValue object = request.ToJson();
    for (const char *key : {"params", "extInfo"}) {
        if (!object.contains(key))
            continue;
        TJsonValue inner = TJsonValue::parse(object[key].get<std::string>());
        for (const char *nested : {"saasInfo", "serviceParams"})
            if (inner.is_object() && inner.contains(nested))
                inner[nested] = TJsonValue::parse(inner[nested].get<std::string>());
        object[key] = std::move(inner);
    }
    return object;
}

void ExpectGolden(const TBpaasRequest &request, const char *golden)
{
    EXPECT_EQ(Unfold(request).dump(), TJsonValue::parse(golden).dump());
}

TEST(PayBoxJsonTest, TheOrderDisplayWithoutAnOrderIsAnEmptyTradeAndTheOuterTextIsIndentedAscii)
{
    const TBoxContext box = PayBoxTestContext();
    const TBpaasRequest request = TBpaasShowJson::OrderSkuShowJson(nullptr, 2, box);
    EXPECT_EQ(request.Params, "{\"trade\":{\"totalAmount\":\"\\uffe50.00\",\"actualAmount\":\"\\uffe50.00\","
                              "\"totalDiscount\":\"\\uffe50.00\"},\"goods\":[]}");
    EXPECT_EQ(RequestText(request),
              "{\n"
              "    \"page\": \"sku\",\n"
              "    \"operateType\": \"show\",\n"
              "    \"params\": \"{\\\"trade\\\":{\\\"totalAmount\\\":\\\"\\\\uffe50.00\\\",\\\"actualAmount\\\":"
              "\\\"\\\\uffe50.00\\\",\\\"totalDiscount\\\":\\\"\\\\uffe50.00\\\"},\\\"goods\\\":[]}\"\n"
              "}");
    // Nested texts escape the slash; everything is ASCII.
    TBpaasRequest facade = TBpaasShowJson::FacadeShowJson(box);
    facade.Params = NestedJsonText(TJsonValue{{"image", "a/b"}, {"title", "店"}});
    EXPECT_EQ(facade.Params, "{\"image\":\"a\\/b\",\"title\":\"\\u5e97\"}");
    for (const char c : RequestText(facade))
        EXPECT_LT(static_cast<unsigned char>(c), 0x80u);
}

TEST(PayBoxJsonTest, TheOrderDisplayShowsReturnsNegativePresentsFreeAndTheMember)
{
    const TBoxContext box = PayBoxTestContext();
    model::TPosOrder order;
    order.OrderTotalMoney = 20;
    order.OrderPaymentMoney = 12.5;
    order.OrderDiscountMoney = 1;
    order.OrderMgrDiscountMoney = 0.5;
    order.OrderCardUserNum = 88;
    order.OrderCardPhone = "13800000000";
    order.OrderPrintedNum = "C88";
    order.CardBalance = 30;
    order.CardPoint = 12;
    order.OrderCardUser = "李四";
    PayBoxLine(order, 1, "面包", 1, 5, 4.5, 2, 9);
    PayBoxLine(order, 2, "牛奶", 4, 2.5, 2.5, 3, 7.5);
    PayBoxLine(order, 3, "赠品", 2, 1, 0, 1, 0);
    PayBoxLine(order, 4, "取消", 8, 1, 1, 1, 1);
    model::TPosOrderDetail &coupon = PayBoxLine(order, 5, "券", 1, 1, 1, 1, 1);
    coupon.OrderDetailType = "消费券";

    ExpectGolden(TBpaasShowJson::OrderSkuShowJson(&order, 2, box), R"({
        "page": "sku", "operateType": "show",
        "params": {
            "member": {"phoneNo": "13800000000", "no": "C88", "balance": "￥30.00", "point": "12.00",
                       "name": "李四", "hide": false},
            "trade": {"totalAmount": "￥20.00", "actualAmount": "￥12.50", "totalDiscount": "￥1.50"},
            "goods": [
                {"name": "面包", "price": "5.00", "actualPrice": "￥4.50", "finPrice": "10.00",
                 "finActualPrice": "￥9.00", "number": "2.000"},
                {"name": "牛奶", "price": "2.50", "actualPrice": "￥2.50", "finPrice": "-7.50",
                 "finActualPrice": "￥-7.50", "number": "3.000"},
                {"name": "赠品", "price": "1.00", "actualPrice": "￥0.00", "finPrice": "1.00",
                 "finActualPrice": "￥0.00", "number": "1.000"}]}})");

    // Mode 1 carries the executor and its sign; modes 2 and 3 neither.
    const TJsonValue one = TBpaasShowJson::OrderSkuShowJson(&order, 1, box).ToJson();
    EXPECT_EQ(one["bpaasExecutor"], "dragonfly");
    EXPECT_EQ(one["bpaasSign"], box.Settings.RequestSignToken);
    EXPECT_EQ(one["bpaasDisableEvent"], false);
    for (int mode : {2, 3}) {
        const TJsonValue other = TBpaasShowJson::OrderSkuShowJson(&order, mode, box).ToJson();
        EXPECT_FALSE(other.contains("bpaasExecutor")) << mode;
        EXPECT_FALSE(other.contains("bpaasSign")) << mode;
        EXPECT_FALSE(other.contains("bpaasDisableEvent")) << mode;
    }
}

TEST(PayBoxJsonTest, NfcGoodsMergeOneItemAtOnePriceAndLeaveOutPresentsReturnsAndZeros)
{
    model::TPosOrder order;
    PayBoxLine(order, 7, "苹果", 1, 3, 3, 1.5, 4.5).OrderDetailItemSerialNumber = "SKU7";
    PayBoxLine(order, 8, "梨", 16, 2, 2, 1, 2);
    PayBoxLine(order, 7, "苹果", 1, 3, 3.00004, 0.25, 0.75);
    PayBoxLine(order, 7, "苹果", 1, 3, 2.8, 1, 2.8);
    PayBoxLine(order, 9, "赠", 2, 1, 1, 1, 0);
    PayBoxLine(order, 10, "退", 4, 1, 1, 1, 1);
    PayBoxLine(order, 11, "零价", 1, 1, 0, 1, 0);
    PayBoxLine(order, 12, "零量", 1, 1, 1, 0, 0);
    const std::vector<TGoodItem> goods = NfcGoodsOfOrder(&order);
    ASSERT_EQ(goods.size(), 3u);
    EXPECT_EQ(goods[0].ToJson().dump(),
              TJsonValue::parse(R"({"title":"苹果","price":"3.00","outGoodsId":"SKU7","quantity":"1.75"})").dump());
    EXPECT_EQ(goods[1].OutGoodsId, "8") << "no serial number: the item number";
    EXPECT_EQ(goods[2].Price, "2.80");
    EXPECT_EQ(goods[2].Quantity, "1.00");
}

TEST(PayBoxJsonTest, NfcPagesCarryTheCashierServiceBlockAndTheIpcTimeout)
{
    const TBoxContext box = PayBoxTestContext();
    model::TPosOrder order;
    PayBoxLine(order, 7, "苹果", 1, 3, 3, 2, 6);
    ExpectGolden(TBpaasFacePayJson::NfcCashierShowJson(&order, "T100", "M1", 6, box), R"({
        "bpaasExecutor": "nfc", "page": "cashier", "__bpaas_ipc_timeout__": 50000, "operateType": "show",
        "params": {"amount": "6.00", "tradeNo": "T100", "enableSendHid": true,
                   "saasInfo": {"saasMerchantID": "M1", "saasVersion": "6.1.0", "saasTradeStatus": "3",
                                "orderID": "T100", "appID": "2021000000000003"},
                   "goods": [{"title": "苹果", "price": "3.00", "outGoodsId": "7", "quantity": "2.00"}]}})");
    ExpectGolden(TBpaasFacePayJson::NfcCustomerCashierJson(&order, "S1", true, "M1", 6, box), R"({
        "bpaasExecutor": "nfc", "page": "cashier", "__bpaas_ipc_timeout__": 50000, "operateType": "update",
        "params": {"amount": "6.00", "enableSendHid": true, "cashierType": "customer",
                   "saasInfo": {"saasMerchantID": "M1", "saasVersion": "6.1.0", "saasTradeStatus": "3",
                                "orderID": "S1", "appID": "2021000000000003"},
                   "goods": [{"title": "苹果", "price": "3.00", "outGoodsId": "7", "quantity": "2.00"}]}})");
    EXPECT_EQ(TBpaasFacePayJson::NfcCustomerCashierJson(&order, "S1", false, "M1", 6, box).OperateType, "show");
    ExpectGolden(TBpaasFacePayJson::NfcCashierPopJson(),
                 R"({"bpaasExecutor":"nfc","page":"cashier","__bpaas_ipc_timeout__":50000,"operateType":"pop"})");
    ExpectGolden(TBpaasFacePayJson::NfcOpenCardPayShowJson(&order, "S1", "M1", "P1", "A1", "T1", "", box), R"({
        "bpaasExecutor": "nfc", "page": "opencardpay", "__bpaas_ipc_timeout__": 50000, "operateType": "show",
        "params": {"providerId": "P1", "appId": "A1", "templateId": "T1", "mode": "membercardpay",
                   "saasInfo": {"saasMerchantID": "M1", "saasVersion": "6.1.0", "saasTradeStatus": "3",
                                "orderID": "S1", "appID": "2021000000000003"},
                   "goods": [{"title": "苹果", "price": "3.00", "outGoodsId": "7", "quantity": "2.00"}]}})");
    ExpectGolden(TBpaasFacePayJson::NfcOpenCardPayHideJson(),
                 R"({"bpaasExecutor":"nfc","page":"opencardpay","__bpaas_ipc_timeout__":50000,"operateType":"hide"})");
    // The NFC member-card pages have no time-out.
    ExpectGolden(TBpaasCardJson::NfcOpenCardShowJson("P1", "A1", "T1", "X1"), R"({
        "bpaasExecutor": "nfc", "page": "opencard", "operateType": "show",
        "params": {"providerId": "P1", "appId": "A1", "templateId": "T1", "callbackType": "SPI",
                   "extemplateId": "X1"}})");
    ExpectGolden(TBpaasCardJson::NfcOpenCardPopJson(), R"({"bpaasExecutor":"nfc","page":"opencard","operateType":"pop"})");
}

TEST(PayBoxJsonTest, PagesOfTheOtherModesAreGolden)
{
    const TBoxContext box = PayBoxTestContext();
    const std::string sign = box.Settings.RequestSignToken;
    auto modeOne = [&](const char *rest) {
        return std::string(R"({"bpaasExecutor":"dragonfly","bpaasSign":")") + sign + R"(","bpaasDisableEvent":false,)" + rest;
    };
    ExpectGolden(TBpaasShowJson::PopOpenCardJson(1, box), modeOne(R"("page":"opencard","operateType":"pop"})").c_str());
    ExpectGolden(TBpaasShowJson::PopAllPagesJson(2, box), R"({"page":"all","operateType":"pop"})");
    ExpectGolden(TBpaasShowJson::FacadeShowJson(box),
                 R"({"page":"facade","operateType":"show","params":{"title":"示例连锁","subtext":"五号店"}})");
    ExpectGolden(TBpaasFacePayJson::FaceVerifyJson("X9", false, 12.3, box),
                 modeOne(R"("page":"faceVerify","operateType":"verify",
                     "params":{"amount":"12.30","expireTime":"60","enableScan":true}})").c_str());
    ExpectGolden(TBpaasFacePayJson::FaceVerifyJson("X9", true, 12.3, box), R"({"page":"faceVerify","operateType":"verify",
                 "params":{"serviceId":"pay","tradeAmount":"12.30","transactionId":"X9","expireTime":"60"}})");
    ExpectGolden(TBpaasCardJson::OpenCardShowJson("", "", "", box),
                 modeOne(R"("page":"opencard","operateType":"show",
                     "params":{"providerId":"2088000000000111","appId":"2021000000000222",
                               "templateId":"20210000000000000000000000000333","callbackType":"SPI"},
                     "extInfo":{"captureUIMode":7}})").c_str());
    ExpectGolden(TBpaasCardJson::SpiOpenCardShowJson("P1", "", "T1"), R"({"page":"opencard","operateType":"show",
                 "params":{"serviceParams":{"cardProviderId":"P1","templateId":"T1","callbackType":"SPI"},
                           "extInfo":{"speedyMode":"speedyMember","speedy_enter_sound":"rocket_scanface_member"}}})");
    ExpectGolden(TBpaasPayResultJson::PaySuccessResultJson("T7", box),
                 modeOne(R"("page":"payResult","operateType":"show","params":{"payTrade":{"payStatus":1,
                     "subCode":"","subMsg":"","dynamicIdType":"outer_pay","tradeNo":"T7"}}})").c_str());
    ExpectGolden(TBpaasPayResultJson::PayFailResultJson("T7", "余额不足", box),
                 modeOne(R"("page":"payResult","operateType":"show","params":{"payTrade":{"payStatus":2,
                     "subCode":"2001","subMsg":"余额不足","dynamicIdType":"outer_pay","tradeNo":"T7"}}})").c_str());
    ExpectGolden(TBCPayRequest::PayResultShowJson("T7", true, 1, box), R"({"page":"payResult","operateType":"show",
                 "params":{"paymentType":"AlipayFace","payTrade":{"payStatus":1,"appId":"2021000000000002",
                     "dynamicIdType":"outer_pay","tradeNo":"T7","subCode":"","subMsg":""},
                     "payConfig":{"timeout":60,"isOpenLoading":true}}})");
    ExpectGolden(TBCPayRequest::PayResultShowJson("T7", false, 2, box), R"({"page":"payResult","operateType":"show",
                 "params":{"payTrade":{"payStatus":2,"appId":"2021000000000002",
                     "dynamicIdType":"outer_pay","tradeNo":"","subCode":"2001","subMsg":"其他错误"},
                     "payConfig":{"timeout":60,"isOpenLoading":true}}})");
    const TBpaasRequest report = TBCPayRebate::TradeReportJson("2800001234", "", "T7", "bar_code", "S1");
    ExpectGolden(report, R"({"page":"tradeReport","operateType":"report",
                 "params":{"bizType":"BC_POS","dynamicIdType":"pos_pay","barCode":"2800001234","ftoken":"",
                           "alipayTradeNo":"T7","payType":"bar_code","transactionId":"S1"}})");
    EXPECT_NE(report.Params.find("\n    \"bizType\": \"BC_POS\""), std::string::npos) << "written indented";
}

TEST(PayBoxJsonTest, RepliesOfTheBoxReadAsTheScreensNeedThem)
{
    // result.code 0 reads as 1000; the scanned code comes from the nested text.
    auto bc = TBcBpaasResponse::FromJsonText(R"({"result":{"code":0,"extInfo":"{\"barCode\":\"2800001234\"}"}})");
    EXPECT_EQ(bc->Code, "1000");
    EXPECT_EQ(bc->BarCode, "2800001234");
    // An NFC card with only its card code reads it as the code.
    bc = TBcBpaasResponse::FromJsonText(
        R"({"result":{"code":1000,"extInfo":"{\"codeType\":\"nfcscan\",\"cardCode\":\"NFC77\",\"openResult\":1,\"alipayUid\":\"U1\"}"}})");
    EXPECT_EQ(bc->BarCode, "NFC77");
    EXPECT_EQ(bc->AlipayUid, "U1");
    for (const char *text : {"", "not json", "[1]", R"({"result":1})", R"({"result":{"code":5,"extInfo":"{broken"}})"}) {
        bc = TBcBpaasResponse::FromJsonText(text);
        EXPECT_EQ(bc->Code, "0") << text;
        EXPECT_EQ(bc->BarCode, "") << text;
    }

    auto card = TCardResponseExtInfo::FromJsonText(R"({"codeType":"nfcscan","cardCode":"C9","alipayUid":"U2"})");
    EXPECT_EQ(card->AlipayUid, "C9");
    card = TCardResponseExtInfo::FromJsonText(R"({"codeType":"qr","alipayUid":"U2","openResult":1})");
    EXPECT_EQ(card->AlipayUid, "U2");
    EXPECT_EQ(card->CodeType, "");
    EXPECT_EQ(card->OpenResult, 1);

    const auto response = TBpaasResponse::FromJsonText(R"({"code":1000,"subCode":"S","result":{"extInfo":"{\"subCode\":\"SCAN_BAR_CODE\",\"barCode\":\"28\"}"}})");
    EXPECT_EQ(response->Code, 1000);
    const auto face = TFacePayResponseExtInfo::FromJsonText(response->ExtInfo);
    EXPECT_TRUE(face->IsScannedCode());
    EXPECT_EQ(face->BarCode, "28");

    const auto opened = TBpaasCardResponse::FromJsonText(R"({"code":"10000","alipayUid":"U3","openResult":1})");
    EXPECT_EQ(opened->Code, "10000");
    EXPECT_EQ(opened->OpenResult, 1);
    EXPECT_EQ(TBpaasCardResponse::FromJsonText("garbage")->AlipayUid, "");
}

} // namespace
} // namespace services::json::paybox
