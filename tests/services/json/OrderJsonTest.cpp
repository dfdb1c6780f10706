// Sale orders: the sums the writers recompute, the plain and upload forms, the
// upload requests, the pay reminder, and the readers of replies and snapshots.
#include "SaleFixtures.h"
#include "services/json/order/PosOrderDetailJson.h"
#include "services/json/order/PosOrderJson.h"

#include "model/StateOps.h"
#include "support/DeviceFakes.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

namespace services::json {
namespace {

using namespace testing;
using model::MakeState;
using model::TPosOrder;
using model::TPosOrderDetail;
using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;

// Appends a line that the order's array owns and returns a reference, so a caller can set one more
// field in the same statement. Each line starts as a goods line; a coupon line is made by
// overwriting OrderDetailType. The line number is left as Add made it.
TPosOrderDetail &AddLine(TPosOrder &order, int item, int state, double discount)
{
    TPosOrderDetail *line = order.GetPosOrderDetailArray()->Add();
    line->ItemNum = item;
    line->OrderDetailType = "商品项目";
    line->OrderDetailDiscount = discount;
    line->SetOrderDetailState(MakeState(state, {}));
    return *line;
}

// The cases fill this by position: first the item count, then the six money sums in declared
// order. Reordering the fields would silently shift the expected values.
struct TSums
{
    int Count;
    double Promotion, Member, Present, Client, Manual, Limit;
};

TEST(OrderSums, DiscountPlacementAndItemCount)
{
    struct TCase
    {
        const char *Name;
        std::function<void(TPosOrder &)> Build;
        TSums Expected;
    };
    const TCase cases[] = {
        {"three sold lines of one item and grade, one return",
         [](TPosOrder &o) {
             // Three sold lines share item 7 and grade 2, so they count once; the return of the
             // same item adds nothing to the count.
             for (int i = 0; i < 3; ++i)
                 AddLine(o, 7, 1, 0).ItemGradeNum = 2;
             AddLine(o, 7, 4, 0).ItemGradeNum = 2;
         },
         {1, 0, 0, 0, 0, 0, 0}},
        {"same item, other grade",
         [](TPosOrder &o) {
             AddLine(o, 7, 1, 0).ItemGradeNum = 1;
             AddLine(o, 7, 1, 0).ItemGradeNum = 2;
         },
         {2, 0, 0, 0, 0, 0, 0}},
        {"manual change with a discount code adds nothing and is not counted",
         [](TPosOrder &o) {
             // The barcode takes the line out of all seven figures. Without it the 2 would be a
             // manual change, and the policy flag doesn't draw the amount into the promotion sum
             // either.
             auto &line = AddLine(o, 7, 1, 2);
             line.OrderDetailManualChanged = true;
             line.DiscountCodeBarcode = "DC1";
             line.OrderDetailPolicyPromotionFlag = true;
         },
         {0, 0, 0, 0, 0, 0, 0}},
        {"manual change, a return subtracts",
         [](TPosOrder &o) {
             // A return's amount is taken off: 2 - 0.5 = 1.5. The returned item 8 isn't counted,
             // so the count stays 1.
             AddLine(o, 7, 1, 2).OrderDetailManualChanged = true;
             AddLine(o, 8, 4, 0.5).OrderDetailManualChanged = true;
         },
         {1, 0, 0, 0, 0, 1.5, 0}},
        {"limited-time barcode before promotions",
         [](TPosOrder &o) {
             // Discount flag 10 is decided before the policy flag: the 1 lands in the limited-time
             // sum and the promotion sum stays 0, so the amount isn't counted twice.
             auto &line = AddLine(o, 7, 1, 1);
             line.OrderDetailDiscountFlag = 10;
             line.OrderDetailPolicyDiscountFlag = true;
         },
         {1, 0, 0, 0, 0, 0, 1}},
        {"promotion flags and policy kinds 6 and 7",
         [](TPosOrder &o) {
             // The present flag gives +1, kind 6 gives +2, and kind 7 on a return gives -4, in all
             // -1. Kind 5 adds none of its 8 to the promotion sum, yet its line is counted, so the
             // three sold items give 3.
             AddLine(o, 1, 1, 1).OrderDetailPolicyPresentFlag = true;
             AddLine(o, 2, 1, 2).OrderDetailPolicyFlag = 6;
             AddLine(o, 3, 4, 4).OrderDetailPolicyFlag = 7;
             AddLine(o, 4, 1, 8).OrderDetailPolicyFlag = 5;
         },
         {3, -1, 0, 0, 0, 0, 0}},
        {"client order: packages and special discounts are skipped",
         [](TPosOrder &o) {
             // The client id decides before the card number: Client gets the 1 and Member stays 0.
             // The package line and the one with flag 9 fall out of the count as well as the sum,
             // which leaves 1 of 3.
             o.ClientFid = "C1";
             o.OrderCardUserNum = 5;
             AddLine(o, 1, 1, 1);
             auto &package = AddLine(o, 2, 1, 2);
             package.CustomizePackageNo = "CP";
             package.CustomizePackageGroupNum = 1;
             AddLine(o, 3, 1, 4).OrderDetailDiscountFlag = 9;
         },
         {1, 0, 0, 0, 1, 0, 0}},
        {"member order, and a present line",
         [](TPosOrder &o) {
             // The line state picks the target: the sold 1.25 goes to Member, the present 3 to
             // Present, and the 9 of state 8 nowhere. Of the three lines, the sold one alone is
             // counted.
             o.CustomerId = "M1";
             AddLine(o, 1, 1, 1.25);
             AddLine(o, 2, 2, 3);
             AddLine(o, 3, 8, 9);
         },
         {1, 0, 1.25, 3, 0, 0, 0}},
    };
    for (const TCase &c : cases) {
        TPosOrder order;
        // Starting from 99 shows that the sums are set afresh: adding to the old figures would
        // leave 99 or more where 0 is expected.
        order.OrderMemberDiscount = 99;
        order.OrderDetailItemCount = 99;
        c.Build(order);
        TPosOrderJson::RecalculateOrderSums(order);
        EXPECT_EQ(order.OrderDetailItemCount, c.Expected.Count) << c.Name;
        EXPECT_DOUBLE_EQ(order.OrderPromotionDiscountMoney, c.Expected.Promotion) << c.Name;
        EXPECT_DOUBLE_EQ(order.OrderMemberDiscount, c.Expected.Member) << c.Name;
        EXPECT_DOUBLE_EQ(order.OrderPresentDiscount, c.Expected.Present) << c.Name;
        EXPECT_DOUBLE_EQ(order.OrderClientDiscount, c.Expected.Client) << c.Name;
        EXPECT_DOUBLE_EQ(order.ManualChangedMoney, c.Expected.Manual) << c.Name;
        EXPECT_DOUBLE_EQ(order.OrderLimitTimePolicyBarcodeDiscount, c.Expected.Limit) << c.Name;
    }
}

TEST(OrderSums, CouponFlagsAndReturns)
{
    struct TCase
    {
        std::vector<const char *> CouponMemos;
        // A bit set: 1 for a shop coupon, 2 for an outside one, 3 for both. Two outside coupons
        // still give 2, as in the last case, so the bits are set and not added up.
        int Flag;
        const char *Text;
    };
    const TCase cases[] = {
        {{}, 0, "未用券"},
        {{"店铺券"}, 1, "未用券"},
        {{"抖音核销"}, 2, "抖音券"},
        {{"店铺券", "美团团购"}, 3, "美团券"},
        {{"快手", "支付宝口碑"}, 2, "支付宝券"},
    };
    for (const TCase &c : cases) {
        TPosOrder order;
        order.CustomerId = "M1";
        AddLine(order, 1, 1, 1).ExCardSaleShareDiscount = 2;
        for (const char *memo : c.CouponMemos) {
            auto &coupon = AddLine(order, 0, 1, 5);
            coupon.OrderDetailType = "消费券";
            coupon.OrderDetailMemo = memo;
            coupon.ExCardSaleShareDiscount = 0.5;
        }
        // Does two jobs: it rewrites the sums in the order and returns the coupon flags, so the
        // order is checked after this call.
        const auto flags = TPosOrderJson::RecalculateUploadSums(order);
        EXPECT_EQ(flags.Internal, c.Flag) << c.Text;
        EXPECT_EQ(flags.External, c.Text);
        // Coupon lines take no part in the sums, but their exchange-card share counts.
        EXPECT_DOUBLE_EQ(order.OrderMemberDiscount, 1) << c.Text;
        EXPECT_EQ(order.OrderDetailItemCount, 1);
        EXPECT_DOUBLE_EQ(order.TotalExchangeCardSaleShareDiscount,
                         2 + 0.5 * static_cast<double>(c.CouponMemos.size()));
    }

    // A full or partial order return sends the share negated; the plain form never does.
    for (int type : {1, 2, 3, 4}) {
        auto sale = SettledSale();
        sale->OrderTransactionType = type;
        const TJsonValue upload = TPosOrderJson::ToUploadJson(*sale, "", true, false, false);
        EXPECT_EQ(upload["totalExchangeCardSaleShareDiscount"],
                  type == 2 || type == 3 ? "-1.50" : "1.50")
            << type;
        EXPECT_EQ(TPosOrderJson::ToJson(*sale, true)["totalExchangeCardSaleShareDiscount"], "1.50");
    }
}

TEST(OrderJson, CodesAndTexts)
{
    // No sale codes are set, so this shows the defaults: number 1 in the plain form and the
    // matching words in the upload form. State 0 becomes FINISHED by the fallback of the state
    // texts.
    TPosOrder order;
    order.SetOrderState(MakeState(0, {}));
    const TJsonValue plain = TPosOrderJson::ToJson(order, false);
    EXPECT_EQ(plain["orderSaleChannel"], 1);
    EXPECT_EQ(plain["orderSaleType"], 1);
    EXPECT_EQ(plain["orderTransactionType"], 1);
    EXPECT_FALSE(plain.contains("orderState"));
    const TJsonValue upload = TPosOrderJson::ToUploadJson(order, "", false, false, false);
    EXPECT_EQ(upload["orderSaleChannel"], "OFFLINE");
    EXPECT_EQ(upload["orderSaleType"], "SALE");
    EXPECT_EQ(upload["orderTransactionType"], "SALE_ORDER");
    EXPECT_EQ(upload["orderState"], "FINISHED");
    EXPECT_FALSE(upload.contains("posOrderDetails"));
    EXPECT_FALSE(upload.contains("posCouponDetails"));
    EXPECT_FALSE(upload.contains("branchName"));

    order.OrderSaleChannel = 3;
    order.OrderSaleType = 11;
    order.OrderTransactionType = 3;
    order.SetOrderState(MakeState(17, {}));
    const TJsonValue online = TPosOrderJson::ToUploadJson(order, "", false, false, false);
    EXPECT_EQ(online["orderSaleChannel"], "ONLINE_OMS");
    EXPECT_EQ(online["orderSaleType"], "JD_DAO_JIA");
    EXPECT_EQ(online["orderTransactionType"], "FULL_ORDER_RETURN");
    EXPECT_EQ(online["orderState"], "CANCELED");

    // Open ids go up as their last 32 characters; member levels with their three keys.
    order.OpenId = "0123456789" + std::string(30, 'x');
    // One more than 2 to the power 32, so a level id squeezed into 32 bits would come out as 1.
    order.CustomerLevel = 4294967297LL;
    order.CustomerLevelName = "金牌";
    const TJsonValue member = TPosOrderJson::ToJson(order, false);
    // The id has 10 + 30 = 40 characters; dropping the first 8 leaves the digits 89 and the thirty
    // x.
    EXPECT_EQ(member["openId"], "89" + std::string(30, 'x'));
    EXPECT_EQ(member["levelId"], 4294967297LL);
    EXPECT_EQ(member["orderCustomerLevelTypeId"], 4294967297LL);
    EXPECT_EQ(member["orderCustomerLevelTypeName"], "金牌");
    // Here 2 + 31 = 33 characters lose one. The cut goes by characters: in UTF-8 the last 32 bytes
    // would begin inside the second character and break it.
    order.OpenId = "开放" + std::string(31, 'x');
    EXPECT_EQ(TPosOrderJson::ToJson(order, false)["openId"], "放" + std::string(31, 'x'));
}

// The upload object of the fixture sale, key by key, in the batch request.
TEST(OrderJson, BatchUpload)
{
    core::FixedClock clock(At("2024-05-01 10:15:00"));
    model::TPosOrderArray orders;
    orders.Add(SettledSale());
    auto anti = SettledSale();
    // Exactly on the limit: -0.0001 isn't a return yet, while the -0.00011 of the third order is
    // just past it. State 17 brings the bit 16 that makes anti true.
    anti->OrderPaymentMoney = -0.0001;
    anti->SetOrderState(MakeState(17, "制单|取消"));
    orders.Add(std::move(anti));
    auto refund = SettledSale();
    refund->OrderPaymentMoney = -0.00011;
    orders.Add(std::move(refund));

    // The branch name comes with blanks around it and is written trimmed into the order, not into
    // the outer object, whose keys are checked in their order.
    const TJsonValue batch = TPosOrderJson::ToBatchUploadJson(
        "4301", 5, " 一号店 ", "20240501", 3, "1001", "T-02", orders, true, clock);
    EXPECT_THAT(Keys(batch),
                ElementsAre("systemBookCode", "branchNum", "terminalId", "userCode",
                            "shiftTableBizday", "shiftTableNum", "posOrders"));
    EXPECT_EQ(batch["terminalId"], "T-02");
    EXPECT_EQ(batch["userCode"], "1001");
    const TJsonValue &list = batch["posOrders"]["list"];
    ASSERT_EQ(list.size(), 3u);

    // A copy, because the keys of the lists are erased from it: the flat rest can then be compared
    // whole, while list[0] stays complete for the later checks.
    TJsonValue first = list[0];
    const TJsonValue lines = first["posOrderDetails"];
    const TJsonValue coupons = first["posCouponDetails"];
    const TJsonValue payments = first["payments"];
    const TJsonValue changes = first["invoiceChanges"];
    for (const char *key : {"posOrderDetails", "posCouponDetails", "payments", "invoiceChanges"})
        first.erase(key);
    // Milliseconds since 1970 in UTC: 1714527000000 is 01:30 on 1 May 2024, thus 09:30 in a zone
    // eight hours ahead, and the expected number belongs to that zone. The next one is sixty
    // seconds on, 09:31, which matches the 0931 of orderTimeChar.
    const std::string date0930 = R"({"javaClass":"java.util.Date","time":1714527000000})";
    const std::string date0931 = R"({"javaClass":"java.util.Date","time":1714527060000})";
    // Money is written as text with two decimals, while counts and codes stay numbers. The figures
    // agree with each other: 40.50 - 4.00 = 36.50, and the internal coupon flag 3 is 1 + 2, both
    // kinds of coupon.
    EXPECT_EQ(first,
              J(R"({"javaClass":"com.tarvik.module.order.dto.PosOrderUploadPosDTO",
                "orderNo":"S0001","storehouseNum":1,"systemBookCode":"4301","branchNum":5,
                "shiftTableNum":3,"shiftTableBizday":"20240501","orderDate":)" + date0930 + R"(,
                "orderSoldBy":"1001","orderOperator":"1001","orderOperateTime":)" + date0931 + R"(,
                "orderFlag":false,"orderPrintedNum":"8800012345","orderInternalCouponFlag":3,
                "orderExternalCouponFlag":"美团券","orderCardUser":"李四",
                "orderMachineType":"BRAMBLE","orderCardUserNum":88,"orderCardType":2,
                "orderCardTypeDesc":"金卡","orderDiscountMoney":"4.00","orderCommission":"0.00",
                "orderTotalMoney":"40.50","orderPaymentMoney":"36.50","orderRound":"0.00",
                "orderBalance":"0.00","orderTotalInvoice":"36.50","orderChange":"0.00",
                "totalExchangeCardSaleShareDiscount":"1.50","orderPostFee":"0.00",
                "orderTime":)" + date0931 + R"(,"orderMachine":"002","anti":false,
                "returnOrder":false,"branchName":"一号店","orderChangeAuditor":"",
                "orderPayee":"1001","orderStateCode":5,"orderStateName":"制单|完成",
                "orderState":"FINISHED","orderSaleChannel":"OFFLINE","orderSaleType":"SALE",
                "orderTransactionType":"SALE_ORDER","orderMemo":"","orderRefBillno":"",
                "orderPoint":"3.65","orderGrossProfit":"10.25","orderMgrDiscountMoney":"0.00",
                "orderCouponTotalMoney":"0.00","orderCouponPaymentMoney":"0.00",
                "orderSynchFlag":false,"orderSource":"POS","orderUserGroup":"",
                "orderCardPhone":"13800000000","orderPromotionDiscountMoney":"4.00",
                "orderExternalNo":"","orderDetailItemCount":2,"orderTimeChar":"0931",
                "orderStockFlag":false,"orderCardChange":"0.00","orderTaxMoney":"0.00",
                "orderOnlineDiscount":"0.00","orderPayNo":"","orderStep":5,
                "defaultPointMultiple":"1.00","ignoreShareDiscount":true,
                "orderMemberDiscount":"0.00","orderClientDiscount":"0.00",
                "discountCodeDiscount":"0.00","orderPresentDiscount":"0.00",
                "manualChangedMoney":"0.00","orderBuyerReceive":"0.00",
                "orderLimitTimePolicyBarcodeDiscount":"0.00","customizePackageDiscount":"0.00",
                "totalCouponSaleShareDiscount":"0.00","orderChangePriceCodeDiscount":"0.00"})"));
    EXPECT_EQ(Keys(list[0]).back(), "invoiceChanges");

    // The lists: the item lines and the uploadable coupon line, each in its own form, with
    // the order's fields copied into them.
    ASSERT_EQ(lines["list"].size(), 2u);
    EXPECT_EQ(lines["list"][0]["javaClass"], "com.tarvik.module.order.dto.PosOrderDetailUploadPosDTO");
    EXPECT_EQ(lines["list"][0]["orderDetailBookCode"], "4301");
    // The order's state code, 1 + 4, copied into the line; the kit line checked below has its own
    // state code 1 instead.
    EXPECT_EQ(lines["list"][0]["orderDetailOrderState"], 5);
    EXPECT_EQ(lines["list"][0]["orderDetailHasKit"], true);
    EXPECT_EQ(lines["list"][0]["posOrderKitDetails"]["list"][0]["orderKitDetailStateCode"], 1);
    // The same sale has four lines in the plain form. Here two go up as goods and one as a coupon,
    // so one line is in neither list.
    ASSERT_EQ(coupons["list"].size(), 1u);
    EXPECT_EQ(coupons["list"][0]["shiftTableNum"], 3);
    EXPECT_EQ(coupons["list"][0]["couponDetailVerificationChannel"], 3);
    ASSERT_EQ(payments["list"].size(), 2u);
    EXPECT_EQ(payments["list"][1]["javaClass"], "com.tarvik.module.order.dto.PaymentUploadPosDTO");
    EXPECT_EQ(payments["list"][1]["paymentPaycode"], "6688123456781234");
    EXPECT_EQ(changes["list"][0]["javaClass"],
              "com.tarvik.module.order.dto.InvoiceChangeUploadPosDTO");

    // "returnOrder" below -0.0001 only; "anti" for the state bit 16.
    EXPECT_EQ(list[1]["returnOrder"], false);
    EXPECT_EQ(list[1]["anti"], true);
    EXPECT_EQ(list[1]["orderState"], "CANCELED");
    EXPECT_EQ(list[2]["returnOrder"], true);
    EXPECT_EQ(list[2]["anti"], false);

    // The single upload wraps one order with its caller's flags.
    auto single = SettledSale();
    // This sale is paid with a positive amount and has state 5, so the batch rules would give
    // false for both anti and returnOrder; here the caller's values are written as they come.
    const TJsonValue one = TPosOrderJson::ToOrderUploadJson(
        "4301", 5, "20240501", 3, "", *single, true, true, true, clock);
    EXPECT_THAT(Keys(one),
                ElementsAre("systemBookCode", "branchNum", "shiftTableBizday", "shiftTableNum",
                            "posOrder"));
    EXPECT_EQ(one["posOrder"]["anti"], true);
    EXPECT_EQ(one["posOrder"]["returnOrder"], true);
    EXPECT_FALSE(one["posOrder"].contains("branchName"));
}

// The plain form: the keys around the state, the lists with the hint whatever was asked.
TEST(OrderJson, PlainForm)
{
    auto sale = SettledSale();
    const TJsonValue plain = TPosOrderJson::ToJson(*sale, false);
    const std::vector<std::string> keys = Keys(plain);
    const auto at = std::find(keys.begin(), keys.end(), "orderStateCode");
    ASSERT_NE(at, keys.end());
    EXPECT_THAT(std::vector<std::string>(at, at + 6),
                ElementsAre("orderStateCode", "orderSaleChannel", "orderSaleType",
                            "orderTransactionType", "orderStateName", "orderMemo"));
    EXPECT_FALSE(plain.contains("javaClass"));
    EXPECT_FALSE(plain.contains("orderMachineType"));
    EXPECT_EQ(plain["ignoreShareDiscount"], false);
    // In the plain form the coupon lines count and carry on like any line.
    EXPECT_EQ(plain["orderDetailItemCount"], 3);
    // There is no posCouponDetails key here: coupon lines sit among the others, which is why four
    // lines follow and why the count above is 3 where the upload counts 2.
    EXPECT_THAT(std::vector<std::string>(keys.end() - 3, keys.end()),
                ElementsAre("posOrderDetails", "payments", "invoiceChanges"));
    EXPECT_EQ(plain["posOrderDetails"]["list"].size(), 4u);
    EXPECT_EQ(plain["posOrderDetails"]["list"][1]["javaClass"],
              "com.tarvik.module.inventory.export.dto.PosOrderDetailDTO");
    EXPECT_EQ(plain["posOrderDetails"]["list"][0]["posOrderKitDetails"]["list"][0],
              J(R"({"javaClass":"com.tarvik.module.inventory.export.dto.PosOrderKitDetailDTO",
                "orderNo":"S0001","orderDetailNum":1,"orderKitDetailNum":1,"itemNum":201,
                "specNum":"","orderKitDetailItemName":"鸡腿","orderKitDetailDepartment":"熟食",
                "orderKitDetailStdPrice":"10.50","orderKitDetailPrice":"10.50",
                "orderKitDetailAmount":"1.00","orderKitDetailMoney":"10.50",
                "orderKitDetailAppendMoney":"0.50","orderKitDetailDiscount":"0.00",
                "orderKitDetailTax":"0.00","orderKitDetailPaymentMoney":"10.50",
                "orderKitDetailItemMatrixNum":0,"orderKitDetailItemSerialNumber":"",
                "orderKitDetailMemo":"","orderKitDetailCost":"0.00","orderKitDetailGrossProfit":"0.00",
                "orderKitDetailLotNumber":"","orderKitDetailBookCode":"4301",
                "orderKitDetailBranchNum":5,"orderKitDetailBizday":"20240501",
                "orderKitDetailOrderState":5,"orderKitDetailStateCode":1,
                "orderKitDetailShareDiscount":"0.00","kitCouponSaleShareDiscount":"0.00",
                "kitExchangeCardSaleShareDiscount":"0.00","orderSource":"POS"})"));
    EXPECT_EQ(plain["payments"]["list"][0]["javaClass"],
              "com.tarvik.module.inventory.export.dto.PaymentDTO");
}

// A plain text read back by the server reader and by the snapshot reader.
TEST(OrderJson, RoundTrips)
{
    auto sale = SettledSale();
    // These settings give fields values whose survival or loss can be seen: a field that still had
    // its default would look equal even if a reader skipped it. Code 3 for the transaction type
    // and true for IgnoreShareDiscount are of that kind.
    sale->OrderCardUser = "李四";
    sale->GetOrderState()->Name = "制单|完成";
    sale->CardBanlance = 0;
    sale->OrderCardOpenId = "";
    sale->OrderSaleChannel = 2;
    sale->OrderSaleType = 1;
    sale->OrderTransactionType = 3;
    sale->IgnoreShareDiscount = true;
    sale->ReSendFid = "RS-0";
    sale->GetPaymentArray()->GetItems(0)->PaymentReceiptMoney = 16.5;
    sale->GetPaymentArray()->GetItems(1)->CardReadFrom = 0;
    sale->GetPosOrderDetailArray()->GetItems(1)->OrderDetailMemberPrice = 13;
    sale->GetPosOrderDetailArray()->GetItems(2)->OrderDetailTicketUuid = "MT-778899";
    sale->GetPosOrderDetailArray()->GetItems(2)->CouponDetailVerificationCount = 0;
    // Discount flag 10 puts 1 into the limited-time sum, so the loss of that sum in the server
    // reader becomes visible.
    AddLine(*sale, 103, 1, 1).OrderDetailDiscountFlag = 10;

    // The writer goes first, because it recomputes the sums in the sale itself; the comparison
    // then sets the readers against the figures that were written.
    const std::string text = TPosOrderJson::ToJson(*sale, true).dump();
    const auto server = TPosOrderJson::FromJsonText(text);
    ASSERT_TRUE(server);
    // The ten fields that the server reader doesn't give back. The list is exact in both
    // directions: a newly lost field fails the test, and so does one that starts to come back.
    EXPECT_THAT(DifferingFields(*sale, *server),
                UnorderedElementsAre("OrderSaleChannel", "OrderTransactionType", "OrderStep",
                                     "IgnoreShareDiscount", "TotalExchangeCardSaleShareDiscount",
                                     "OrderLimitTimePolicyBarcodeDiscount", "ReSendFid",
                                     "PaymentArray[0].PaymentOnlineUnDiscount",
                                     "InvoiceChangeArray[0].InvoiceChangeMoney",
                                     "InvoiceChangeArray[0].ReSendFid"));

    const auto snapshot = TPosOrderJson::FromSnapshotText(text);
    ASSERT_TRUE(snapshot);
    // Eight of the ten come back here, among them the sale channel, the transaction type and the
    // order's ReSendFid. The two of the invoice change are lost to both readers.
    EXPECT_THAT(DifferingFields(*sale, *snapshot),
                UnorderedElementsAre("InvoiceChangeArray[0].InvoiceChangeMoney",
                                     "InvoiceChangeArray[0].ReSendFid"));
    // So a recovered return goes up as a return, with its share negated.
    const TJsonValue upload = TPosOrderJson::ToUploadJson(*snapshot, "", true, false, false);
    EXPECT_EQ(upload["orderTransactionType"], "FULL_ORDER_RETURN");
    EXPECT_EQ(upload["totalExchangeCardSaleShareDiscount"], "-1.50");

    // Text that can't be parsed and empty text both give a null pointer, so a caller must check
    // before use.
    EXPECT_EQ(TPosOrderJson::FromSnapshotText("{not json"), nullptr);
    EXPECT_EQ(TPosOrderJson::FromJsonText(""), nullptr);
    // "customerId" stands in for an empty "orderCustomerId".
    EXPECT_EQ(TPosOrderJson::FromJsonText(R"({"customerId":"M2"})")->CustomerId, "M2");
    EXPECT_EQ(TPosOrderJson::FromJsonText(R"({"customerId":"M2","orderCustomerId":"M3"})")
                  ->CustomerId,
              "M3");
}

TEST(OrderJson, ServerOrders)
{
    // Code 4 and the word CANCELED contradict each other, which shows the rule: the word wins and
    // gives 17. The sale type and transaction type are words as well, read as 11 and 3, while the
    // numeric channel 2 isn't taken over and the result is 1.
    const TJsonValue reply = J(R"({"result":{"orderNo":"R1","orderStateCode":4,
        "orderStateName":"完成","orderState":"CANCELED","orderSaleType":"JD_DAO_JIA",
        "orderTransactionType":"FULL_ORDER_RETURN","orderSaleChannel":2,
        "posOrderDetails":{"list":[{"orderDetailNum":1,"orderDetailType":"商品项目"},
                                   {"orderDetailNum":2,"orderDetailType":"商品项目"}]},
        "posCouponDetails":{"list":[{"couponDetailAmount":1,"couponDetailPaymentMoney":"3"},
                                    {"couponDetailAmount":2,"couponDetailPaymentMoney":"3",
                                     "couponDetailType":"EXCHANGE_CARD"}]}}})");
    const auto order = TPosOrderJson::FromResult(&reply);
    ASSERT_TRUE(order);
    EXPECT_EQ(order->GetOrderState()->Code, 17);
    EXPECT_EQ(order->OrderSaleType, 11);
    EXPECT_EQ(order->OrderTransactionType, 3);
    EXPECT_EQ(order->OrderSaleChannel, 1);
    const auto &lines = *order->GetPosOrderDetailArray();
    // Two goods lines and two coupon lines end up in one array. The coupons come after, numbered
    // on from the last goods line as 3 and 4, and carry the order number R1.
    ASSERT_EQ(lines.Count(), 4);
    EXPECT_EQ(lines.GetItems(2)->OrderDetailNum, 3);
    EXPECT_EQ(lines.GetItems(3)->OrderDetailNum, 4);
    EXPECT_EQ(lines.GetItems(3)->OrderNo, "R1");
    EXPECT_EQ(lines.GetItems(3)->OrderDetailType, "次卡兑换");
    // The price is worked out from the payment: 3 for an amount of 2 gives 1.5.
    EXPECT_DOUBLE_EQ(lines.GetItems(3)->OrderDetailPrice, 1.5);

    // The same object through FromJson: the codes as given, no texts, no coupon lines.
    const auto plain = TPosOrderJson::FromJson(&reply["result"]);
    EXPECT_EQ(plain->GetOrderState()->Code, 4);
    // These are words in the reply, and this reader doesn't translate words, so the numbers stay
    // 0.
    EXPECT_EQ(plain->OrderSaleType, 0);
    EXPECT_EQ(plain->OrderTransactionType, 0);
    EXPECT_EQ(plain->GetPosOrderDetailArray()->Count(), 2);

    // Coupon lines alone get a line array of their own.
    const TJsonValue couponsOnly =
        J(R"({"result":{"orderNo":"R2","posCouponDetails":{"list":[{"couponDetailAmount":1}]}}})");
    const auto withCoupons = TPosOrderJson::FromResult(&couponsOnly);
    ASSERT_EQ(withCoupons->GetPosOrderDetailArray()->Count(), 1);
    // With no goods lines before it, the coupon starts the numbering at 1.
    EXPECT_EQ(withCoupons->GetPosOrderDetailArray()->GetItems(0)->OrderDetailNum, 1);
    const TJsonValue noResult = J(R"({"result":null})");
    EXPECT_EQ(TPosOrderJson::FromResult(&noResult), nullptr);
}

TEST(OrderJson, PayRemind)
{
    // The tenant list holds the fixture's book code 4301; together with the order's SystemBookCode
    // it decides whether uploadIWM is written.
    config::TTenantLists lists;
    lists.Set(config::tenantlist::UploadIwm, {"4301"});
    struct TCase
    {
        const char *Name;
        bool Remind, Anti, Return;
        const char *CardPayBy;
        double CardMoney;
        int ReadFrom;
        // 0 for a reminder paid by the card, 1 for a reminder paid otherwise, 2 for no reminder.
        int RemindType;
        bool NeedRefresh, CardUser;
    };
    // needRefresh turns true when the card was read from 2 and the order isn't anti; the fourth
    // and fifth rows differ in that alone. In a return the card money decides on cardUser: 0
    // leaves the key out, -20 keeps it.
    const TCase cases[] = {
        {"remind, paid by the card", true, false, false, "储值卡", 20, 1, 0, false, true},
        {"remind, not paid by the card", true, false, false, "现金", 20, 1, 1, false, true},
        {"no remind", false, false, false, "储值卡", 20, 1, 2, false, true},
        {"read from 2", false, false, false, "储值卡", 20, 2, 2, true, true},
        {"anti ignores read from 2", false, true, false, "储值卡", 20, 2, 2, false, true},
        {"return without card consume", true, false, true, "储值卡", 0, 1, 0, false, false},
        {"return with card consume", true, false, true, "储值卡", -20, 1, 0, false, true},
    };
    for (const TCase &c : cases) {
        auto sale = SettledSale();
        auto &card = *sale->GetPaymentArray()->GetItems(1);
        card.PaymentPayBy = c.CardPayBy;
        card.PaymentMoney = c.CardMoney;
        card.CardReadFrom = c.ReadFrom;
        const TJsonValue remind =
            TPosOrderJson::ToPayRemindJson(" 连锁 ", "一号店", *sale, c.Remind, c.Anti, c.Return, true, lists);
        EXPECT_EQ(remind["remindType"], c.RemindType) << c.Name;
        EXPECT_EQ(remind["needRefresh"], c.NeedRefresh) << c.Name;
        EXPECT_EQ(remind.contains("cardUser"), c.CardUser) << c.Name;
        // These two keys are written when true and left out when false, unlike needRefresh, which
        // is there with either value.
        EXPECT_EQ(remind.contains("anti"), c.Anti) << c.Name;
        EXPECT_EQ(remind.contains("returnOrder"), c.Return) << c.Name;
        EXPECT_EQ(remind["uploadIWM"], true) << c.Name;
    }

    auto sale = SettledSale();
    const TJsonValue remind =
        TPosOrderJson::ToPayRemindJson(" 连锁 ", "一号店", *sale, true, false, false, true, lists);
    EXPECT_THAT(Keys(remind),
                ElementsAre("javaClass", "bookName", "branchName", "posOrder", "cardUser",
                            "consumeMoney", "consumeBalance", "remindType", "needRefresh",
                            "uploadIWM"));
    EXPECT_EQ(remind["javaClass"], "com.tarvik.module.cpp.export.dto.PayRemindDTO");
    EXPECT_EQ(remind["bookName"], "连锁");
    EXPECT_EQ(remind["consumeMoney"], "20.00");
    EXPECT_EQ(remind["consumeBalance"], "80.00");
    EXPECT_EQ(remind["posOrder"]["orderNo"], "S0001");
    // CardUserCustName begins with a capital, unlike the keys around it. JSON keys are
    // case-sensitive, so this spelling is part of the format.
    EXPECT_EQ(remind["cardUser"],
              J(R"({"javaClass":"com.tarvik.module.base.export.dto.CardUserDTO","cardUserNum":88,
                "cardUserCardType":2,"cardUserPrintedNum":"8800012345","CardUserCustName":"李四",
                "cardUserOpenId":"oCARD","cardUserAlipayNo":""})"));

    // Another tenant has no "uploadIWM"; an order without a card has no card keys.
    sale->SystemBookCode = "4302";
    // Without a card number, cardUser, the consumed money, the balance and remindType all go.
    // javaClass goes for another reason, the false passed as the last flag, and the two empty
    // names stay as keys.
    sale->OrderCardUserNum = 0;
    const TJsonValue other =
        TPosOrderJson::ToPayRemindJson("", "", *sale, true, false, false, false, lists);
    EXPECT_THAT(Keys(other), ElementsAre("bookName", "branchName", "posOrder", "needRefresh"));
}

TEST(OrderJson, EvaluationAndBizdays)
{
    core::FixedClock clock(At("2024-05-01 10:15:00"));
    auto sale = SettledSale();
    sale->OrderEvaluationStarScore = 5;
    sale->OrderEvaluationScore = 90;
    sale->CustomerId = "M1";
    // The two times have two sources: the evaluation time 1714529700000 is the clock's 10:15, and
    // the completion time is the order's own 09:31. The nickname is the name of the card user, and
    // channel and type are written as words, as in the upload.
    EXPECT_EQ(TPosOrderJson::ToEvaluationUploadJson(*sale, clock),
              J(R"({"systemBookCode":"4301","branchNum":5,"shiftTableNum":3,
                "shiftTableBizday":"20240501","posOrderEvaluations":{
                "javaClass":"java.util.ArrayList","list":[{
                "javaClass":"com.tarvik.module.order.dto.PosOrderEvaluationUploadDTO",
                "orderEvaluationStarScore":5,"orderEvaluationScore":90,
                "orderEvaluationTime":{"javaClass":"java.util.Date","time":1714529700000},
                "orderCompletionTime":{"javaClass":"java.util.Date","time":1714527060000},
                "orderNo":"S0001","orderSaleChannel":"OFFLINE","orderSaleType":"SALE",
                "customerId":"M1","customerNickname":"李四","customerPhone":"13800000000"}]}})"));

    testsupport::LogCapture log;
    sale->GetPaymentArray()->GetItems(1)->ShiftTableBizday = "20240430";
    // The returned value is dropped: what counts is the warning that the writer logs while it
    // compares business days. The mismatch doesn't make it throw.
    TPosOrderJson::ToJson(*sale, true);
    EXPECT_EQ(log.Count("PosOrder[S0001]营业日[20240501]跟Payment营业日[20240430]。"), 1u);
    // The shorter text matches a warning about any payment day, so a count of 1 proves that the
    // other payment raised none.
    EXPECT_EQ(log.Count("跟Payment营业日["), 1u);
}

} // namespace
} // namespace services::json
