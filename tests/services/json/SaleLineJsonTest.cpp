// The parts of a sale: order lines (plain, refund, server coupon lines and the
// two upload forms), kit lines, payments and invoice changes.
#include "SaleFixtures.h"
#include "services/json/order/PosOrderDetailJson.h"
#include "services/json/order/SalePartsJson.h"

#include "model/StateOps.h"
#include "support/DeviceFakes.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

namespace services::json {
namespace {

using namespace testing;
using model::TPosOrderDetail;
using ::testing::ElementsAre;

// Epoch milliseconds. 1714527000000 is 01:30 UTC on 1 May 2024, so the expected text holds only
// when local time is UTC+8, where it reads 09:30. The next two constants lie 30 and 60 seconds
// later, which keeps a mix-up of two date fields visible.
const char *const kDate0930 = R"({"javaClass":"java.util.Date","time":1714527000000})";
const char *const kDate093030 = R"({"javaClass":"java.util.Date","time":1714527030000})";
const char *const kDate0931 = R"({"javaClass":"java.util.Date","time":1714527060000})";

// Gives a reference into the order itself, so a test that changes the line changes the sale that
// later calls convert. The index counts from 0, while the written "orderDetailNum" counts from 1:
// Line(sale, 1) is the line numbered 2.
TPosOrderDetail &Line(model::TPosOrder &order, int index)
{
    // Nothing checks the index here, so a caller has to know how many lines the fixture holds.
    return *order.GetPosOrderDetailArray()->GetItems(index);
}

// One-sided difference of two objects: the keys of a that b lacks, in the order a gives them.
// Values are not compared. A full comparison takes two calls with the arguments swapped, as
// PlainForm does for an item line and a coupon line.
std::vector<std::string> KeysNotIn(const TJsonValue &a, const TJsonValue &b)
{
    std::vector<std::string> keys;
    for (const auto &item : a.items()) {
        if (!b.contains(item.key()))
            keys.push_back(item.key());
    }
    return keys;
}

// Covers both written forms of a kit line and the way back. The steps share one kit object and
// change it as they go, so the order matters: the plain form is checked before the grade, the
// state code and the date are set.
TEST(SaleParts, KitLineForms)
{
    auto sale = SettledSale();
    auto &kit = *Line(*sale, 0).GetPosOrderKitDetailList()->GetItems(0);
    // Money and amounts go out as text with two decimals, 10.5 as "10.50", while numbers such as
    // "itemNum" stay JSON numbers. The reader has to turn that text back into doubles for the
    // round trip at the end of this test.
    EXPECT_EQ(TPosOrderKitDetailJson::ToJson(kit, true),
              J(R"({"javaClass":"com.tarvik.module.inventory.export.dto.PosOrderKitDetailDTO",
                "orderNo":"S0001","orderDetailNum":1,"orderKitDetailNum":1,"itemNum":201,
                "specNum":"","orderKitDetailItemName":"鸡腿","orderKitDetailDepartment":"熟食",
                "orderKitDetailStdPrice":"10.50","orderKitDetailPrice":"10.50",
                "orderKitDetailAmount":"1.00","orderKitDetailMoney":"10.50",
                "orderKitDetailAppendMoney":"0.50","orderKitDetailDiscount":"0.00",
                "orderKitDetailTax":"0.00","orderKitDetailPaymentMoney":"10.50",
                "orderKitDetailItemMatrixNum":0,"orderKitDetailItemSerialNumber":"",
                "orderKitDetailMemo":"","orderKitDetailCost":"0.00","orderKitDetailGrossProfit":"0.00",
                "orderKitDetailLotNumber":"","orderKitDetailBookCode":"","orderKitDetailBranchNum":0,
                "orderKitDetailBizday":"","orderKitDetailOrderState":0,"orderKitDetailStateCode":0,
                "orderKitDetailShareDiscount":"0.00","kitCouponSaleShareDiscount":"0.00",
                "kitExchangeCardSaleShareDiscount":"0.00","orderSource":""})"));

    // The upload form: the grade right after the item, three more keys, the date last.
    kit.ItemGradeNum = 3;
    // Code 4 is the one that must come out as "RETURN" under "orderKitDetailState". The numeric
    // code is written beside it, so the upload carries the state twice and the two must agree.
    kit.OrderKitDetailStateCode = 4;
    kit.OrderKitDetailProducingDate = At("2024-05-01 09:30:00");
    // The additional keys repeat values the line already has: the base amount equals the amount,
    // "1.00", and the adjustment money equals the append money, "0.50". An order line behaves
    // differently: in UploadForms its adjustment money stays 0 with an append money of 0.5.
    EXPECT_EQ(TPosOrderKitDetailJson::ToUploadJson(kit, true),
              J(std::string(R"({"javaClass":"com.tarvik.module.order.dto.PosOrderKitDetailUploadPosDTO",
                "orderNo":"S0001","orderDetailNum":1,"orderKitDetailNum":1,"itemNum":201,
                "itemGradeNum":3,"specNum":"","orderKitDetailItemName":"鸡腿",
                "orderKitDetailDepartment":"熟食","orderKitDetailStdPrice":"10.50",
                "orderKitDetailPrice":"10.50","orderKitDetailAmount":"1.00",
                "orderKitDetailBaseAmount":"1.00","orderKitDetailMoney":"10.50",
                "orderKitDetailAppendMoney":"0.50","orderKitDetailAdjustmentMoney":"0.50",
                "orderKitDetailDiscount":"0.00","orderKitDetailTax":"0.00",
                "orderKitDetailPaymentMoney":"10.50","orderKitDetailItemMatrixNum":0,
                "orderKitDetailItemSerialNumber":"","orderKitDetailMemo":"","orderKitDetailCost":"0.00",
                "orderKitDetailGrossProfit":"0.00","orderKitDetailLotNumber":"",
                "orderKitDetailBookCode":"","orderKitDetailBranchNum":0,"orderKitDetailBizday":"",
                "orderKitDetailOrderState":0,"orderKitDetailStateCode":4,"orderKitDetailState":"RETURN",
                "orderKitDetailShareDiscount":"0.00","kitCouponSaleShareDiscount":"0.00",
                "kitExchangeCardSaleShareDiscount":"0.00","orderSource":"",
                "orderKitDetailProducingDate":)") + kDate0930 + "}"));
    // A code other than 4 must not be taken for a return: 5 gives "SALE".
    kit.OrderKitDetailStateCode = 5;
    EXPECT_EQ(TPosOrderKitDetailJson::ToUploadJson(kit, false)["orderKitDetailState"], "SALE");

    // The plain form is read back; the upload-only keys are not written by it.
    const TJsonValue plain = TPosOrderKitDetailJson::ToJson(kit, false);
    // The kit still holds state code 5 and the date set above, so this round trip starts from a
    // changed record and not from the one the fixture made.
    const auto back = TPosOrderKitDetailJson::FromJson(&plain);
    // DifferingFields names the properties in which two records disagree. An empty answer means
    // that the reader restored what the writer put out, with two-decimal text losing nothing for
    // values such as 10.50.
    EXPECT_THAT(DifferingFields(kit, *back), ::testing::IsEmpty());
}

// Uses the two payments of one sale, cash and stored-value card, since several keys depend on the
// way of paying. Both records are changed along the way, and each later expectation builds on the
// changes before it.
TEST(SaleParts, Payments)
{
    auto sale = SettledSale();
    // Cash: 20.00 received less 16.50 to pay leaves the 3.50 expected as change. Together with the
    // 20.00 on the card the sale comes to 36.50.
    auto &cash = *sale->GetPaymentArray()->GetItems(0);
    auto &card = *sale->GetPaymentArray()->GetItems(1);
    // The card payment ends with "paymentPaycode", a key the cash payment below does not have. Its
    // received money and change are "0.00", because the card is charged the exact 20.00.
    EXPECT_EQ(TPaymentJson::ToJson(card, true),
              J(std::string(R"({"javaClass":"com.tarvik.module.inventory.export.dto.PaymentDTO",
                "paymentNo":"S0001-2","systemBookCode":"4301","branchNum":5,"shiftTableNum":3,
                "shiftTableBizday":"20240501","orderNo":"S0001","paymentTime":)") + kDate0931 + R"(,
                "paymentPayBy":"储值卡","paymentRound":"0.00","paymentReceive":"0.00",
                "paymentMoney":"20.00","paymentChange":"0.00","paymentPaid":"0.00",
                "paymentBalance":"0.00","paymentBillNo":"8800012345","paymentMemo":"",
                "paymentAcctNo":"","paymentAuditor":"","paymentMachine":"002","paymentCustNum":88,
                "paymentCardBalance":"80.00","paymentCardPresentBalance":"0.00",
                "paymentConsumeCount":0,"paymentFlag":false,"accountBankNum":0,
                "paymentSynchFlag":false,"paymentPoint":"0.00","consumeRevokeFlag":false,
                "paymentOnlineUnDiscount":"0.00","paymentBuyerMoney":"0.00",
                "paymentTransactionNo":"","onlineUserId":"","paymentReceiptMoney":"20.00",
                "paymentPaycode":"6688123456781234"})"));
    // The upload form puts "onlineUserId" after "paymentFlag"; cash has no pay code, and a
    // receipt money of 0 goes up as the payment money.
    cash.ClientFid = "C-9";
    // "clientFid" shows up right after the payment number once it is filled; the card payment
    // above was written without that key. The undiscounted money of 1.25 goes out here under
    // "paymentOnlineUnDiscount", a spelling that matters for the read-back further down.
    EXPECT_EQ(TPaymentJson::ToUploadJson(cash, true),
              J(std::string(R"({"javaClass":"com.tarvik.module.order.dto.PaymentUploadPosDTO",
                "paymentNo":"S0001-1","clientFid":"C-9","systemBookCode":"4301","branchNum":5,
                "shiftTableNum":3,"shiftTableBizday":"20240501","orderNo":"S0001","paymentTime":)")
                + kDate0931 + R"(,"paymentPayBy":"现金","paymentRound":"0.00",
                "paymentReceive":"20.00","paymentMoney":"16.50","paymentChange":"3.50",
                "paymentPaid":"0.00","paymentBalance":"0.00","paymentBillNo":"","paymentMemo":"",
                "paymentAcctNo":"","paymentAuditor":"","paymentMachine":"002","paymentCustNum":0,
                "paymentCardBalance":"0.00","paymentCardPresentBalance":"0.00",
                "paymentConsumeCount":0,"paymentFlag":false,"onlineUserId":"","accountBankNum":0,
                "paymentSynchFlag":false,"paymentPoint":"0.00","consumeRevokeFlag":false,
                "paymentOnlineUnDiscount":"1.25","paymentBuyerMoney":"0.00",
                "paymentTransactionNo":"","paymentReceiptMoney":"16.50"})"));

    // A gift card never goes up as revoked; the reader takes its own spelling of the
    // undiscounted money only, and the receipt money as it was written.
    card.PaymentPayBy = "礼品卡";
    // The flag is set on purpose: with false in the record, the expected false would prove nothing
    // about the gift card rule.
    card.ConsumeRevokeFlag = true;
    // The zero is replaced in the plain form as well as in the upload form, so "20.00", the
    // payment money, is expected again.
    card.PaymentReceiptMoney = 0;
    const TJsonValue gift = TPaymentJson::ToJson(card, false);
    EXPECT_EQ(gift["consumeRevokeFlag"], false);
    EXPECT_EQ(gift["paymentReceiptMoney"], "20.00");
    // Only the way of paying, the revoke flag and the receipt money have changed since the first
    // expectation, which did contain the pay code. The key is therefore dropped although nobody
    // cleared a code from the record.
    EXPECT_FALSE(gift.contains("paymentPaycode"));
    const TJsonValue written = TPaymentJson::ToJson(cash, false);
    const auto back = TPaymentJson::FromJson(&written);
    // Two fields change on the way, for different reasons. The 1.25 is written under one spelling
    // and looked up under another, so it is lost. The receipt money is 0 in the record but was
    // written as "16.50", so the reader returns 16.5. "ClientFid" is not in the list, so it
    // survives the plain form too.
    EXPECT_THAT(DifferingFields(cash, *back),
                ElementsAre("PaymentOnlineUnDiscount", "PaymentReceiptMoney"));
    EXPECT_DOUBLE_EQ(back->PaymentReceiptMoney, 16.5);
    const TJsonValue serverSpelling = J(R"({"paymentOnlineUndiscount":"2.5"})");
    // The key differs from the written one by a single letter, a small "d" in "discount". The text
    // "2.5" is parsed to a double.
    EXPECT_DOUBLE_EQ(TPaymentJson::FromJson(&serverSpelling)->PaymentOnlineUnDiscount, 2.5);
}

// Covers a single change and the batch request that wraps it. Both use the same members for a
// change and differ in the class name, which is why the expected text is built from one shared
// body.
TEST(SaleParts, InvoiceChanges)
{
    auto sale = SettledSale();
    const auto &changes = *sale->GetInvoiceChangeArray();
    // The body has no opening brace but does have the closing one, so it must follow a prefix that
    // opens the object and writes "javaClass". A key added to only one of the two forms would need
    // a body of its own.
    const std::string body = R"("invoiceChangeNo":"IC001","systemBookCode":"4301","branchNum":5,
        "shiftTableNum":3,"shiftTableBizday":"20240501","orderNo":"S0001",
        "invoiceChangeContent":"发票抬头变更",
        "invoiceChangeDate":{"javaClass":"java.util.Date","time":1714527600000},
        "invoiceChangeAuditor":"1001","invoiceChangeMachine":"002","invoiceChangeMoney":"36.50",
        "reSendFid":"RS-1"})";
    EXPECT_EQ(TInvoiceChangeJson::ToJson(*changes.GetItems(0), true),
              J(R"({"javaClass":"com.tarvik.module.inventory.export.dto.InvoiceChangeDTO",)" + body));
    // The arguments run terminal, user, business day, shift number. Several neighbours are plain
    // strings, so the compiler cannot notice a swap; the distinct values "T-02", "1001" and
    // "20240501" do. The "]}}" at the end closes the list, its wrapper and the request.
    EXPECT_EQ(TInvoiceChangeJson::ToBatchUploadJson(
                  "4301", 5, "T-02", "1001", "20240501", 3, changes, true),
              J(R"({"systemBookCode":"4301","branchNum":5,"terminalId":"T-02","appUserCode":"1001",
                "shiftTableBizday":"20240501","shiftTableNum":3,
                "invoiceChanges":{"javaClass":"java.util.ArrayList","list":[
                {"javaClass":"com.tarvik.module.order.dto.InvoiceChangeUploadPosDTO",)"
                + body + "]}}"));

    // The money and the resend number are written, never read.
    const TJsonValue written = TInvoiceChangeJson::ToJson(*changes.GetItems(0), false);
    const auto back = TInvoiceChangeJson::FromJson(&written);
    // Both fields must be filled in the fixture for this to show anything: 36.50 and "RS-1" are in
    // the written text, yet the record read from it does not have them.
    EXPECT_THAT(DifferingFields(*changes.GetItems(0), *back),
                ElementsAre("InvoiceChangeMoney", "ReSendFid"));
    // An ignored key leaves the new record's default, 0 for the money and an empty string for the
    // number, and raises no error.
    EXPECT_EQ(back->InvoiceChangeMoney, 0);
    EXPECT_EQ(back->ReSendFid, "");
}

// The plain line form of one item line, and what sets a coupon line apart.
TEST(OrderLines, PlainForm)
{
    auto sale = SettledSale();
    TPosOrderDetail &bread = Line(*sale, 1);
    // This field of the line leaves under another name, "orderDetailBookCode". The state code set
    // next leaves as "orderDetailOrderState" and is separate from "orderDetailStateCode", which
    // stays 1.
    bread.SystemBookCode = "4301";
    bread.OrderStateCode = 5;
    // The figures fit together: 2 pieces at the standard price of 15.00 make 30.00, less the
    // discount of 4.00 gives 26.00, which is 2 times the price of 13.00. The grade 4294967297 is 2
    // to the 32nd plus 1, so a writer that cut it to 32 bits would give 1 and fail here.
    EXPECT_EQ(TPosOrderDetailJson::ToJson(bread, true),
              J(R"({"javaClass":"com.tarvik.module.inventory.export.dto.PosOrderDetailDTO",
                "orderNo":"S0001","orderDetailNum":2,"itemNum":102,"specNum":"",
                "orderDetailType":"商品项目","orderDetailItem":"面包","orderDetailItemDepartment":"烘焙",
                "orderDetailStdPrice":"15.00","orderDetailPrice":"13.00","orderDetailAmount":"2.00",
                "orderDetailMoney":"30.00","orderDetailAppendMoney":"0.00","orderDetailDiscount":"4.00",
                "orderDetailTax":"0.00","orderDetailPaymentMoney":"26.00","orderDetailStateCode":1,
                "orderDetailStateName":"销售","orderDetailAuditor":"","orderDetailMemo":"",
                "orderDetailItemMatrixNum":0,"orderDetailItemSerialNumber":"",
                "orderDetailPolicyPromotionFlag":true,"orderDetailPolicyPromotionQuantityFlag":false,
                "orderDetailPolicyPromotionMoneyFlag":false,"orderDetailPolicyPresentFlag":false,
                "orderDetailPolicyDiscountFlag":false,"orderDetailPolicyFid":"PP-7",
                "orderDetailPolicyDetailNum":0,"discountCodeBarcode":"","orderDetailCost":"0.00",
                "orderDetailMemberPrice":"0.00","orderDetailGrossProfit":"0.00",
                "customizePackageGroupNum":0,"couponDetailVerificationChannel":0,
                "orderDetailLotNumber":"","orderDetailTicketUuid":"","customizePackageNo":"",
                "orderDetailOnlinePrice":"0.00","orderDetailAssistAmount":"0.00",
                "orderDetailPromotionType":0,"orderDetailManualChanged":false,
                "orderDetailTicketActionId":"","orderDetailBookCode":"4301","orderDetailBranchNum":0,
                "orderDetailBizday":"","orderDetailOrderState":5,"itemGradeNum":4294967297,
                "orderDetailFixedMoney":false,"orderDetailPackageBar":"","orderDetailOnlineUnit":"",
                "orderDetailOnlineQty":"0.00","orderDetailHasKit":false,"orderSource":"",
                "orderDetailShareDiscount":"0.00","actualValue":"0.00","relateOrderRawMoney":"0.00",
                "couponSaleShareDiscount":"0.00","orderDetailCouponState":0,
                "posItemPackageWeight":"0.00","posItemPackageName":"",
                "exchangeCardSaleShareDiscount":"1.50","employeeNum":7,"employeeName":"王五"})"));

    // A coupon line carries its sale money and type, and no discount flag or package.
    TPosOrderDetail &coupon = Line(*sale, 2);
    // The expected object above has no "orderDetailDiscountFlag". Setting the flag to 3 makes the
    // writer add the key, so that its absence from the coupon line below means something.
    bread.OrderDetailDiscountFlag = 3;
    const TJsonValue item = TPosOrderDetailJson::ToJson(bread, false);
    TJsonValue couponJson = TPosOrderDetailJson::ToJson(coupon, false);
    // Both objects are written without class names, so the differences come from the line type and
    // the filled fields alone. ElementsAre also fixes the order in which the additional keys
    // appear.
    EXPECT_THAT(KeysNotIn(couponJson, item),
                ElementsAre("couponPlatformType", "couponDetailOperateDate", "couponSaleMoney",
                            "couponTypeId"));
    EXPECT_THAT(KeysNotIn(item, couponJson),
                ElementsAre("itemNum", "orderDetailDiscountFlag", "customizePackageNo",
                            "itemGradeNum", "employeeNum", "employeeName"));
    // The sale money has no field of its own on the line: it is kept in OrderDetailOnlinePrice,
    // and the type id in OrderDetailAiInfo. The read-back at the end of this test finds 1.8 and
    // "CT-9" in those two.
    EXPECT_EQ(couponJson["couponSaleMoney"], "1.80");
    EXPECT_EQ(couponJson["couponTypeId"], "CT-9");
    EXPECT_EQ(couponJson["orderDetailTicketUuid"], "MT-778899");
    EXPECT_EQ(couponJson["couponDetailOperateDate"], J(kDate093030));

    // Read back: the coupon fields return; the trimmed uuid, the written-only money and the
    // verification count (a key of the server's coupon lines only) do not.
    coupon.ActualValue = 1;
    // Written again because ActualValue has just become 1. Left at 0 it would equal the default of
    // a newly read line, and the loss of the field would not show.
    couponJson = TPosOrderDetailJson::ToJson(coupon, false);
    const auto back = TPosOrderDetailJson::FromJson(&couponJson);
    // The list names every field that fails to return. A field that starts or stops being read
    // changes it, so this is the place to adjust when the reader learns a key.
    EXPECT_THAT(DifferingFields(coupon, *back),
                ElementsAre("OrderDetailTicketUuid", "ActualValue", "CouponDetailVerificationCount"));
    EXPECT_EQ(back->OrderDetailAiInfo, "CT-9");
    EXPECT_DOUBLE_EQ(back->OrderDetailOnlinePrice, 1.8);
}

// Shows what the writer does to text that is too long or that belongs to certain memos. A lot
// number is shortened, but a ticket uuid or serial number over its limit is dropped whole, since
// part of an identifier would point to nothing or to something else.
TEST(OrderLines, WriterRules)
{
    TPosOrderDetail line;
    line.OrderDetailType = "商品项目";
    // Trimming comes before cutting. "L-2024-05-01-" has 13 characters, so 7 letters up to "G"
    // fill the 20. Cutting first would spend one place on the leading blank and end at "F".
    line.OrderDetailLotNumber = " L-2024-05-01-ABCDEFGHIJKL ";
    // 51 characters is one more than the writer accepts; UploadForms shows that 50 still pass
    // unchanged. The serial number on the next line is too long at 21.
    line.OrderDetailTicketUuid = std::string(51, 'u');
    line.OrderDetailItemSerialNumber = std::string(21, 's');
    TJsonValue object = TPosOrderDetailJson::ToJson(line, false);
    EXPECT_EQ(object["orderDetailLotNumber"], "L-2024-05-01-ABCDEFG");
    EXPECT_EQ(object["orderDetailTicketUuid"], "");
    EXPECT_EQ(object["orderDetailItemSerialNumber"], "");

    // Characters, not bytes: 20 Chinese characters of a 25-character lot number.
    line.OrderDetailLotNumber = "批次号批次号批次号批次号批次号批次号批次号批次号批";
    // The blank and 49 letters make 50 characters, and the blank is gone from the result both
    // under the uuid key and inside the memo.
    line.OrderDetailTicketUuid = " " + std::string(49, 'u');
    // Five characters are well within the length limit, so it is not the length that empties this
    // number in the result. The mall line in UploadForms loses its short serial number in the same
    // way.
    line.OrderDetailItemSerialNumber = "SN-20";
    line.OrderDetailMemo = "团购zudez";
    object = TPosOrderDetailJson::ToJson(line, false);
    // A Chinese character takes three bytes in UTF-8. A cut after 20 bytes would keep six of them
    // and two bytes of the seventh, which is no longer valid text. The right result has six times
    // the group of three and two characters more.
    EXPECT_EQ(object["orderDetailLotNumber"], "批次号批次号批次号批次号批次号批次号批次");
    EXPECT_EQ(object["orderDetailTicketUuid"], std::string(49, 'u'));
    // The memo is rebuilt rather than extended: the words before the marker disappear, and the
    // trimmed uuid follows it in square brackets.
    EXPECT_EQ(object["orderDetailMemo"], "zudez[" + std::string(49, 'u') + "]");
    EXPECT_EQ(object["orderDetailItemSerialNumber"], "");
}

// Covers two readers: the one for order lines and the one for the server's coupon lines, which use
// different key names but fill the same record type. The input holds conflicting or missing values
// to show which one wins.
TEST(OrderLines, Readers)
{
    const TJsonValue object = J(R"({"orderNo":"S9","orderDetailMemberPrice":0,
        "orderDetailStdPrice":"9.9","orderDetailStateCode":1,"orderDetailStateName":"销售",
        "orderDetailState":"RETURN","orderDetailType":"消费券","couponSaleMoney":"0.0005",
        "orderDetailOnlinePrice":"3.00","couponTypeId":"CT-1",
        "posOrderKitDetails":{"list":[{"orderKitDetailNum":1}]}})");
    const auto line = TPosOrderDetailJson::FromJson(&object);
    // A member price of 0 counts as not given, so the standard price of 9.9 takes its place.
    EXPECT_DOUBLE_EQ(line->OrderDetailMemberPrice, 9.9);
    // The input contradicts itself: code 1 and a sale name against the state "RETURN". The state
    // text wins and gives code 4.
    EXPECT_EQ(line->GetOrderDetailState()->Code, 4);
    // The coupon sale money of 0.0005 is too small to count as an amount, so it does not replace
    // the online price of 3.00. Compare PlainForm, where 1.80 comes back in this field.
    EXPECT_DOUBLE_EQ(line->OrderDetailOnlinePrice, 3);
    EXPECT_EQ(line->OrderDetailAiInfo, "CT-1");
    EXPECT_EQ(line->GetPosOrderKitDetailList()->Count(), 1);

    // The server's coupon lines; the unit price is the money over the amount, and an amount
    // of 0 gives prices of 0 with a warning, never a division by zero.
    testsupport::LogCapture log;
    // The log capture above has to exist before the conversion, because the warning is raised
    // while the list is read. The first object fills every key; the second leaves most out and has
    // an amount so near to zero that 5.00 divided by it would give a price of 5 million million.
    const TJsonValue coupons = J(R"({"list":[
        {"orderNo":"S9","couponDetailAmount":"2","couponDetailPaymentMoney":"5.00",
         "couponDetailSaleMoney":"3","couponDetailType":"EXCHANGE_CARD","couponDetailName":"次卡",
         "couponDetailState":"CANCEL","couponDetailVerificationChannel":3,
         "couponDetailOperateDate":{"time":1714527030000},"couponPlatformType":"美团",
         "couponDetailVerificationCount":2,"couponTypeId":"CT-2","couponDetailUuid":"U1",
         "couponDetailMemo":"美团","itemNum":9},
        {"orderNo":"S9","couponDetailAmount":1e-12,"couponDetailPaymentMoney":"5.00",
         "couponDetailState":"whatever"}]})");
    const auto lines = TPosOrderDetailJson::FromCouponJsonList(&coupons);
    // An assertion that stops the test, since the item access below needs both lines to be there.
    ASSERT_EQ(lines->Count(), 2);
    const TPosOrderDetail &first = *lines->GetItems(0);
    // 5.00 over an amount of 2 gives 2.5, used for the price and the standard price alike. The
    // sale money of 3 is not divided and goes to the online price as it is.
    EXPECT_DOUBLE_EQ(first.OrderDetailPrice, 2.5);
    EXPECT_DOUBLE_EQ(first.OrderDetailStdPrice, 2.5);
    EXPECT_DOUBLE_EQ(first.OrderDetailMoney, 5);
    EXPECT_DOUBLE_EQ(first.OrderDetailOnlinePrice, 3);
    // The type name is translated on reading, and the coupon upload translates it back to
    // "EXCHANGE_CARD" in UploadForms. Both directions have to change together.
    EXPECT_EQ(first.OrderDetailType, "次卡兑换");
    EXPECT_EQ(first.OrderDetailItem, "次卡");
    // "CANCEL" becomes code 8. Through a const line the state is reached with the Peek form of the
    // accessor.
    EXPECT_EQ(first.PeekOrderDetailState()->Code, 8);
    EXPECT_EQ(first.OrderDetailCouponChannel, 3);
    EXPECT_TRUE(core::SameDateTime(first.OrderDetailCouponDate, At("2024-05-01 09:30:30")));
    EXPECT_EQ(first.CouponDetailVerificationCount, 2);
    EXPECT_EQ(first.OrderDetailAiInfo, "CT-2");
    EXPECT_EQ(first.OrderDetailTicketUuid, "U1");
    EXPECT_EQ(first.ItemNum, 9);
    const TPosOrderDetail &zero = *lines->GetItems(1);
    // An amount of 1e-12 is treated like 0, so a plain comparison with 0 would not be enough in
    // the reader.
    EXPECT_EQ(zero.OrderDetailPrice, 0);
    EXPECT_EQ(zero.OrderDetailStdPrice, 0);
    // Defaults of the second object: without a type it becomes an ordinary coupon, and a state
    // text that is not known counts as code 1.
    EXPECT_EQ(zero.OrderDetailType, "消费券");
    EXPECT_EQ(zero.PeekOrderDetailState()->Code, 1);
    EXPECT_TRUE(log.Contains("WARN"));
    // The warning names the order and the line. The second object has no line number of its own,
    // so the 2 is its place in the list, counted from 1.
    EXPECT_TRUE(log.Contains("单据[S9]行[2]"));
}

// The refund form is the plain line with some keys taken out, the class name moved and the
// original order added at the end. The tests compare key positions as well as values.
TEST(OrderLines, RefundForm)
{
    auto sale = SettledSale();
    TPosOrderDetail &bread = Line(*sale, 1);
    // Both fields are filled so that the missing keys below are due to the refund form and not to
    // empty values.
    bread.TransactionNo = "TX-1";
    bread.SpecNum = "S";
    // An empty order number and a branch of 0 mean that the caller gave none: the line's own
    // "S0001" is used, and "refundBranchNum" is left out.
    const TJsonValue refund = TPosOrderDetailJson::ToRefundJson(bread, "", 0);
    const std::vector<std::string> keys = Keys(refund);
    // Must come before the next check, because an iterator four places past the beginning is valid
    // only with at least four keys.
    ASSERT_GE(keys.size(), 4u);
    EXPECT_THAT(std::vector<std::string>(keys.begin(), keys.begin() + 4),
                ElementsAre("orderNo", "orderDetailNum", "itemNum", "javaClass"));
    EXPECT_EQ(refund["javaClass"], "com.tarvik.module.inventory.export.dto.PosOrderDetailDTO");
    EXPECT_FALSE(refund.contains("specNum"));
    EXPECT_FALSE(refund.contains("transactionNo"));
    EXPECT_FALSE(refund.contains("refundBranchNum"));
    EXPECT_EQ(keys.back(), "refundOrderNo");
    EXPECT_EQ(refund["refundOrderNo"], "S0001");

    // Kit lines never go with a refund; the arguments win over the line's own number.
    const TPosOrderDetail &kitLine = Line(*sale, 0);
    // The blanks around " R-9 " are trimmed, and the same number and branch are given to the
    // converted lines.
    const TJsonValue list = TPosOrderDetailJson::ToRefundJsonList(
        *sale->GetPosOrderDetailArray(), " R-9 ", 12);
    // Four objects for four lines: this list leaves out neither the coupon line nor the cancelled
    // one, unlike the upload lists in UploadForms.
    ASSERT_EQ(list["list"].size(), 4u);
    const TJsonValue &first = list["list"][0];
    // Makes sure that the line really has kit lines; otherwise the missing key checked next would
    // prove nothing.
    EXPECT_TRUE(kitLine.PeekPosOrderKitDetailList()->Count() > 0);
    EXPECT_FALSE(first.contains("posOrderKitDetails"));
    EXPECT_EQ(first["refundBranchNum"], 12);
    EXPECT_EQ(first["refundOrderNo"], "R-9");
    // A coupon line has no item number: "javaClass" follows the line number.
    const std::vector<std::string> couponKeys = Keys(list["list"][2]);
    EXPECT_THAT(std::vector<std::string>(couponKeys.begin(), couponKeys.begin() + 3),
                ElementsAre("orderNo", "orderDetailNum", "javaClass"));
}

// The upload forms of a sale's lines: which lines go in which list, and the line rules.
TEST(OrderLines, UploadForms)
{
    // Holds the time still at 10:15, so that a coupon without a date gets a value that can be
    // written down in the expectation.
    core::FixedClock clock(At("2024-05-01 10:15:00"));
    auto sale = SettledSale();
    auto &lines = *sale->GetPosOrderDetailArray();
    TPosOrderDetail &bread = Line(*sale, 1);
    bread.OrderStateCode = 5;
    bread.OrderDetailAppendMoney = 0.5;
    // One character too many, so it goes up empty, while the uuid on the next line has exactly the
    // 50 allowed and goes up whole.
    bread.OrderDetailItemSerialNumber = std::string(21, 's');
    bread.OrderDetailTicketUuid = std::string(50, 'u');
    // Unlike the plain form, this one writes money and amounts as JSON numbers, 26.0 and not
    // "26.00". The append money of 0.5 leaves the adjustment money at 0. The book code is empty
    // because this test does not set it on the line.
    EXPECT_EQ(TPosOrderDetailJson::ToUploadJson(bread, true),
              J(R"({"javaClass":"com.tarvik.module.order.dto.PosOrderDetailUploadPosDTO",
                "orderNo":"S0001","orderDetailNum":2,"itemNum":102,"specNum":"","itemCategory":"",
                "itemCategoryCode":"","orderDetailType":"商品项目","orderDetailItem":"面包",
                "orderDetailItemDepartment":"烘焙","orderDetailStdPrice":15.0,"orderDetailPrice":13.0,
                "orderDetailAmount":2.0,"orderDetailMoney":30.0,"orderDetailAppendMoney":0.5,
                "orderDetailDiscount":4.0,"orderDetailTax":0.0,"orderDetailPaymentMoney":26.0,
                "orderDetailStateCode":1,"orderDetailStateName":"销售","orderDetailState":"SALE",
                "orderDetailOrderState":5,"orderDetailAuditor":"","orderDetailMemo":"",
                "orderDetailItemMatrixNum":0,"orderDetailItemSerialNumber":"",
                "orderDetailPolicyPromotionFlag":true,"orderDetailPolicyPromotionQuantityFlag":false,
                "orderDetailPolicyPromotionMoneyFlag":false,"orderDetailPolicyPresentFlag":false,
                "orderDetailPolicyDiscountFlag":false,"orderDetailPolicyFid":"PP-7",
                "orderDetailPolicyDetailNum":0,"discountCodeBarcode":"","orderDetailCost":0.0,
                "orderDetailMemberPrice":0.0,"orderDetailAdjustmentMoney":0.0,
                "orderDetailGrossProfit":0.0,"customizePackageGroupNum":0,
                "couponDetailVerificationChannel":1,"orderDetailLotNumber":"",
                "orderDetailTicketUuid":"uuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuu",
                "customizePackageNo":"","orderDetailOnlinePrice":0.0,"orderDetailAssistAmount":0.0,
                "orderDetailPromotionType":0,"orderDetailManualChanged":false,
                "orderDetailTicketActionId":"","orderDetailBookCode":"","orderDetailBranchNum":0,
                "orderDetailBizday":"","itemGradeNum":4294967297,"orderDetailFixedMoney":false,
                "orderDetailPackageBar":"","orderDetailOnlineUnit":"","orderDetailOnlineQty":0.0,
                "orderDetailHasKit":false,"orderSource":"","orderDetailShareDiscount":0.0,
                "actualValue":0.0,"relateOrderRawMoney":0.0,"couponSaleShareDiscount":0.0,
                "orderDetailCouponState":0,"posItemPackageWeight":0.0,"posItemPackageName":"",
                "exchangeCardSaleShareDiscount":1.5,"employeeNum":7,"employeeName":"王五"})"));
    // Converting changes the line: the channel, written as 0 in the plain form, is now 1 in the
    // record as well as in the upload. Callers cannot treat the upload as a pure read, and a
    // second conversion starts from the changed line.
    EXPECT_EQ(bread.OrderDetailCouponChannel, 1);

    TPosOrderDetail &coupon = Line(*sale, 2);
    // These three values are taken from the line itself, so they must be filled before the coupon
    // is converted.
    coupon.SystemBookCode = "4301";
    coupon.BranchNum = 5;
    coupon.ShiftTableBizDay = "20240501";
    EXPECT_EQ(TPosOrderDetailJson::ToCouponUploadJson(coupon, 3, clock),
              J(std::string(R"({"orderNo":"S0001","posCouponNum":3,
                "javaClass":"com.tarvik.module.order.dto.PosCouponDetailUploadPosDTO",
                "systemBookCode":"4301","branchNum":5,"shiftTableBizday":"20240501",
                "shiftTableNum":3,"couponPlatformType":"美团","couponDetailName":"满30减2",
                "couponDetailAmount":1.0,"couponDetailPaymentMoney":2.0,"couponDetailSaleMoney":1.8,
                "couponDetailMemo":"美团团购","couponDetailUuid":"MT-778899",
                "couponDetailVerificationChannel":3,"couponDetailOperateDate":)")
                + kDate093030 + R"(,"couponTypeId":"CT-9","orderDetailShareDiscount":0.0,
                "actualValue":0.0,"relateOrderRawMoney":0.0,"couponDetailStateCode":1,
                "couponDetailVerificationCount":1,"couponDetailType":"COUPON",
                "couponDetailState":"SALE"})"));
    // The channel named by the memo stays on the line.
    EXPECT_EQ(coupon.OrderDetailCouponChannel, 3);

    // Three item lines, one coupon line and a cancelled one: three and one objects.
    auto *third = lines.Add();
    // Type and number are all this line gets, which is enough for the item list to take it. It has
    // no item number.
    third->OrderDetailType = "商品项目";
    third->OrderDetailNum = 5;
    // The item list takes the kit line, the bread and the new line. The coupon goes to the other
    // list, and the cancelled line to neither.
    EXPECT_EQ(TPosOrderDetailJson::ToUploadJsonList(lines, false)["list"].size(), 3u);
    TJsonValue couponList = TPosOrderDetailJson::ToCouponUploadJsonList(lines, 3, clock);
    // Stops the test if the list is empty, as the next line reads its first element.
    ASSERT_EQ(couponList["list"].size(), 1u);
    EXPECT_EQ(couponList["list"][0]["posCouponNum"], 3);

    // A "抖音V2" coupon already verified on the platform stays home.
    coupon.OrderDetailMemo = "抖音V2团购";
    // Memo and state count together: with the same memo and state 0, the coupon is sent again two
    // lines below.
    coupon.OrderDetailCouponState = 1;
    EXPECT_EQ(TPosOrderDetailJson::ToCouponUploadJsonList(lines, 3, clock)["list"].size(), 0u);
    coupon.OrderDetailCouponState = 0;
    EXPECT_EQ(TPosOrderDetailJson::ToCouponUploadJsonList(lines, 3, clock)["list"].size(), 1u);

    // An own coupon of the till: "内部券", the clock's time for a date of 0, a 51-character
    // uuid goes up empty, the online-mall memo takes the uuid.
    TPosOrderDetail own;
    // Only the type and the uuid are set, so the values expected below are the writer's defaults.
    own.OrderDetailType = "消费券";
    own.OrderDetailTicketUuid = std::string(51, 'u');
    TJsonValue ownJson = TPosOrderDetailJson::ToCouponUploadJson(own, 3, clock);
    EXPECT_EQ(ownJson["couponPlatformType"], "内部券");
    EXPECT_EQ(ownJson["couponDetailType"], "COUPON");
    // 1714529700000 is 02:15 UTC, the fixed clock's 10:15 at UTC+8.
    EXPECT_EQ(ownJson["couponDetailOperateDate"]["time"], 1714529700000);
    EXPECT_EQ(ownJson["couponDetailUuid"], "");
    EXPECT_EQ(ownJson["couponDetailVerificationChannel"], 1);
    // An ordinary coupon has no serial number key at all. With the mall memo below, the same line
    // gets the key with an empty value.
    EXPECT_FALSE(ownJson.contains("orderDetailItemSerialNumber"));
    own.OrderDetailTicketUuid = " W-1 ";
    own.OrderDetailMemo = "Quillon微商城订单";
    own.OrderDetailType = "次卡兑换";
    ownJson = TPosOrderDetailJson::ToCouponUploadJson(own, 3, clock);
    // The word after the mall's name is dropped and the trimmed uuid is put in brackets, the same
    // rebuilding as for an item line.
    EXPECT_EQ(ownJson["couponDetailMemo"], "Quillon微商城[W-1]");
    EXPECT_EQ(ownJson["orderDetailItemSerialNumber"], "");
    EXPECT_EQ(ownJson["couponDetailType"], "EXCHANGE_CARD");
    own.OrderDetailType = "其他";
    // A type that is neither of the two coupon kinds gets no "couponDetailType", and no default is
    // put in its place.
    EXPECT_FALSE(TPosOrderDetailJson::ToCouponUploadJson(own, 3, clock).contains("couponDetailType"));

    // An item line of the online mall; an item line never has a coupon date of the clock.
    TPosOrderDetail mall;
    mall.OrderDetailType = "商品项目";
    mall.OrderDetailMemo = "Quillon微商城";
    mall.OrderDetailTicketUuid = "W-2";
    mall.OrderDetailItemSerialNumber = "SN-1";
    // A clearly non-zero value, to show at the end of the test that the adjustment money does not
    // follow the append money here either.
    mall.OrderDetailAppendMoney = 3;
    const TJsonValue mallJson = TPosOrderDetailJson::ToUploadJson(mall, false);
    EXPECT_EQ(mallJson["orderDetailMemo"], "Quillon微商城[W-2]");
    EXPECT_EQ(mallJson["orderDetailItemSerialNumber"], "");
    EXPECT_FALSE(mallJson.contains("couponDetailOperateDate"));
    EXPECT_FALSE(mallJson.contains("couponPlatformType"));
    // Numbers of 0 and an empty employee name leave their keys out, where most other empty fields
    // are still written as "" or 0.
    EXPECT_FALSE(mallJson.contains("itemNum"));
    EXPECT_FALSE(mallJson.contains("itemGradeNum"));
    EXPECT_FALSE(mallJson.contains("employeeName"));
    EXPECT_EQ(mallJson["orderDetailAdjustmentMoney"], 0.0);
}

} // namespace
} // namespace services::json
