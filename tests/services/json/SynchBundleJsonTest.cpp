// The shift-upload bundles: the upload bundle, the check figures and the
// server's last records, and the refusal of members without a converter.
#include "SaleFixtures.h"
#include "services/json/BundleLists.h"
#include "services/json/cards/ConsumePointJson.h"
#include "services/json/sync/SynchBundleJson.h"

#include "core/Exception.h"
#include "model/StateOps.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <tuple>

namespace services::json {
namespace {

using namespace testing;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Runs the action and turns its outcome into text, so a test can match on the message of a
// refusal. When nothing is thrown the result is "no refusal", which makes a HasSubstr check fail
// with a readable value. An exception that is not a core::Exception passes through to the test.
std::string RefusalOf(const std::function<void()> &action)
{
    try {
        action();
    } catch (const core::Exception &e) {
        return e.Text();
    }
    return "no refusal";
}

// Every array member of the bundle created and empty, as the upload fills them.
std::unique_ptr<model::TSynchBiz> EmptyBundle()
{
    // The Get calls below are made for their side effect, since their results are dropped: they
    // leave the member created but without content. A test then adds the elements it needs or
    // replaces a member through its setter.
    auto bundle = std::make_unique<model::TSynchBiz>();
    // The blanks around the name are there to be trimmed: the expected JSON holds it without them.
    bundle->SynchBizItem = " 班次业务数据 ";
    // Set to show that it stays out of the JSON, as the objects expected for this bundle have no
    // key for it.
    bundle->SystemBookCode = "4301";
    bundle->GetShiftTable();
    bundle->GetPosOrderList();
    bundle->GetPaymentList();
    bundle->GetInvoiceChangeList();
    bundle->GetShiftTableSummaryList();
    bundle->GetClientPointArray();
    bundle->GetCardDepositList();
    bundle->GetCardConsumeList();
    bundle->GetAllinpayLogList();
    bundle->GetTicketSendDetailList();
    bundle->GetConsumePointList();
    bundle->GetRetailPosLogList();
    bundle->GetTicketSendList();
    bundle->GetShiftTablePaymentList();
    bundle->GetCardChangeList();
    bundle->GetCustCouponDepositList();
    bundle->GetVipCardUserLogList();
    return bundle;
}

TEST(SynchBundle, EmptyBundle)
{
    auto bundle = EmptyBundle();
    // Comparing the whole object proves what is left out: a list that exists but is empty gives no
    // key, and neither does a shift table that was created and not filled.
    EXPECT_EQ(TSynchBizJson::ToJson(*bundle, false), J(R"({"synchBizName":"班次业务数据"})"));
    // With true the bundle gains its own class name and is otherwise the same.
    EXPECT_EQ(TSynchBizJson::ToJson(*bundle, true),
              J(R"({"javaClass":"com.tarvik.module.cpp.export.dto.SynchBiz",
                "synchBizName":"班次业务数据"})"));
    // A bundle on which no getter was called has the same shape as one with empty lists. The name
    // is treated differently from the lists: when empty it is still written, as "".
    model::TSynchBiz bare;
    EXPECT_EQ(TSynchBizJson::ToJson(bare, false), J(R"({"synchBizName":""})"));
}

TEST(SynchBundle, FullBundleCarriesTheHintInside)
{
    auto bundle = EmptyBundle();
    bundle->SetShiftTable(ClosedShift());
    bundle->GetPosOrderList()->Add(SettledSale());
    // A second sale supplies the payments and invoice changes, so the order already in the bundle
    // is left untouched.
    auto sale = SettledSale();
    // The setter returns the array held until now, so passing nullptr takes the payments out of
    // the sale, and the outer call hands them to the bundle. The next line does the same with the
    // invoice changes.
    bundle->SetPaymentList(sale->SetPaymentArray(nullptr));
    bundle->SetInvoiceChangeList(sale->SetInvoiceChangeArray(nullptr));
    bundle->SetShiftTableSummaryList(ShiftSummaries());
    bundle->SetShiftTablePaymentList(ShiftPayments());
    bundle->SetRetailPosLogList(PosLogs());
    // Add returns the new element, so a member can be set in the same statement. One element is
    // enough to bring the list's key into the output.
    bundle->GetTicketSendList()->Add()->TicketSendFid = "TS1";
    bundle->GetCardChangeList()->Add()->CardChangeFid = "CC1";

    // False leaves the class name off the bundle, while the objects inside it must still carry
    // theirs. The checks below rest on that difference.
    const TJsonValue written = TSynchBizJson::ToJson(*bundle, false);
    // ElementsAre fixes the order as well as the set of keys. The order is the writer's own:
    // retailPosLogs comes before shiftTableSummaries although it was set after it. The lists left
    // empty, such as cardDeposits, must not appear.
    EXPECT_THAT(Keys(written),
                ElementsAre("synchBizName", "shiftTable", "posOrders", "payments",
                            "invoiceChanges", "retailPosLogs", "ticketSends",
                            "shiftTableSummaries", "shiftTablePayments", "cardChanges"));
    EXPECT_EQ(written["shiftTable"]["javaClass"], "com.tarvik.module.pos.export.dto.ShiftTableDTO");
    // The class names come from several packages, so the pairs are spelled out instead of being
    // built from the key.
    const std::pair<const char *, const char *> lists[] = {
        {"posOrders", "com.tarvik.module.inventory.export.dto.PosOrderDTO"},
        {"payments", "com.tarvik.module.inventory.export.dto.PaymentDTO"},
        {"invoiceChanges", "com.tarvik.module.inventory.export.dto.InvoiceChangeDTO"},
        {"retailPosLogs", "com.tarvik.module.infrastructure.export.dto.RetailPosLogDTO"},
        {"ticketSends", "com.tarvik.module.message.export.dto.TicketSendDTO"},
        {"shiftTableSummaries", "com.tarvik.module.pos.export.dto.ShiftTableSummaryDTO"},
        {"shiftTablePayments", "com.tarvik.module.pos.export.dto.ShiftTablePaymentDTO"},
        {"cardChanges", "com.tarvik.module.pos.export.dto.CardChangeDTO"},
    };
    for (const auto &[key, javaClass] : lists) {
        const TJsonValue &list = written[key];
        EXPECT_EQ(list["javaClass"], "java.util.ArrayList") << key;
        // Without this stop an empty list would pass, because the loop over its elements would
        // check nothing.
        ASSERT_FALSE(list["list"].empty()) << key;
        for (const TJsonValue &element : list["list"])
            EXPECT_EQ(element["javaClass"], javaClass) << key;
    }
    // The orders in the bundle are written as ToJson writes them, sums included.
    EXPECT_EQ(written["posOrders"]["list"][0]["orderDetailItemCount"], 3);
    EXPECT_EQ(written["posOrders"]["list"][0]["posOrderDetails"]["list"][1]["javaClass"],
              "com.tarvik.module.inventory.export.dto.PosOrderDetailDTO");

    model::TSynchBizArray bundles;
    // The bundle is moved into the array and must not be used after this line.
    bundles.Add(std::move(bundle));
    // For a list the flag reaches the elements: the bundle at index 0 now has the class name that
    // the single form above was written without.
    const TJsonValue all = TSynchBizJson::ToJsonList(bundles, true);
    EXPECT_EQ(all["list"][0]["javaClass"], "com.tarvik.module.cpp.export.dto.SynchBiz");
}

TEST(SynchBundle, CardMembersGoThroughTheirConvertersAndTheOthersAreRefused)
{
    // the card records' converters register themselves
    auto bundle = EmptyBundle();
    // One member is set so that the value can be followed through the converter: BranchNum 5 comes
    // out as "branchNum":5.
    bundle->GetCardDepositList()->Add()->BranchNum = 5;
    const TJsonValue written = TSynchBizJson::ToJson(*bundle, false);
    ASSERT_EQ(written["cardDeposits"]["list"].size(), 1u);
    EXPECT_EQ(written["cardDeposits"]["list"][0]["javaClass"],
              "com.tarvik.module.message.export.dto.CardDepositDTO");
    EXPECT_EQ(written["cardDeposits"]["list"][0]["branchNum"], 5);

    // Pairs a JSON key with a function that puts one blank element into the matching list.
    const std::pair<const char *, std::function<void(model::TSynchBiz &)>> cards[] = {
        {"cardConsumes", [](model::TSynchBiz &b) { b.GetCardConsumeList()->Add(); }},
        {"clientPoints", [](model::TSynchBiz &b) { b.GetClientPointArray()->Add(); }},
        {"custCouponDeposits", [](model::TSynchBiz &b) { b.GetCustCouponDepositList()->Add(); }},
        {"vipCardUserLogs", [](model::TSynchBiz &b) { b.GetVipCardUserLogList()->Add(); }},
        {"ticketSendDetails", [](model::TSynchBiz &b) { b.GetTicketSendDetailList()->Add(); }},
    };
    // A fresh bundle per key keeps the cases apart. The element has no member set, yet it must be
    // written: a list is left out for having no elements, not for having blank ones.
    for (const auto &[key, fill] : cards) {
        auto one = EmptyBundle();
        fill(*one);
        EXPECT_EQ(TSynchBizJson::ToJson(*one, true)[key]["list"].size(), 1u) << key;
    }
    // the point and coupon lists come with their own converters: the coupons in their list form
    const std::tuple<const char *, std::function<void(model::TSynchBiz &)>, const char *> others[] = {
        {"consumePoints", [](model::TSynchBiz &b) { b.GetConsumePointList()->Add()->ConsumePointPoint = 30; },
         "com.tarvik.module.pos.export.dto.ConsumePointDTO"},
        {"ticketSendDetails",
         [](model::TSynchBiz &b) { b.GetTicketSendDetailList()->Add()->TicketSendDetailOrderMoney = 8; },
         "com.tarvik.module.message.export.dto.TicketSendDetailDTO"},
    };
    // These cases also check the class name of the element, which is present although the bundle
    // is written with false.
    for (const auto &[key, fill, javaClass] : others) {
        auto one = EmptyBundle();
        fill(*one);
        const TJsonValue list = TSynchBizJson::ToJson(*one, false)[key]["list"];
        ASSERT_EQ(list.size(), 1u) << key;
        EXPECT_EQ(list[0]["javaClass"], javaClass) << key;
    }
    // The money goes in as the number 8 and comes out as text with two decimals, "8.00".
    auto coupons = EmptyBundle();
    coupons->GetTicketSendDetailList()->Add()->TicketSendDetailOrderMoney = 8;
    EXPECT_EQ(TSynchBizJson::ToJson(*coupons, true)["ticketSendDetails"]["list"][0]["ticketSendDetailOrderMoney"],
              "8.00")
        << "the list form carries the order money";

    // a list whose converter is missing is refused, naming its key
    UnregisterBundleListCodec("consumePoints");
    auto refused = EmptyBundle();
    // The list needs an element for the refusal to be tested, because an empty list is left out of
    // the output.
    refused->GetConsumePointList()->Add();
    EXPECT_THAT(RefusalOf([&] { TSynchBizJson::ToJson(*refused, true); }), HasSubstr("[consumePoints]"));
    // Restores the registration removed above. Without it, a later bundle with a point consumption
    // would be refused in this process. The EXPECT before it does not end the test on a mismatch,
    // so this line is still reached.
    RegisterBundleListCodec("consumePoints", KeyTableCodec(TConsumePointJson::Table()));
}

TEST(SynchBundle, ServersLastRecords)
{
    // The three orders carry different numbers, S1 to S3, so the checks can tell which key a
    // reader took its order from.
    const TJsonValue reply = J(R"({"result":{
        "posOrder":{"orderNo":"S1"},"posOrderByPayment":{"orderNo":"S2"},
        "paymentPosOrder":{"orderNo":"S3"},"invoiceChange":{"invoiceChangeNo":"IC9"},
        "shiftTables":{"list":[{"shiftTableNum":3},{"shiftTableNum":4}]},
        "cardChange":{"cardChangeFid":"CC1"}}})");
    // This reader takes the payment's order from "posOrderByPayment" (S2) and passes over
    // "paymentPosOrder" (S3).
    const auto byKey = TSynchMaxDataJson::FromMaxKeyResult(&reply);
    ASSERT_TRUE(byKey);
    EXPECT_EQ(byKey->PeekPOSOrder()->OrderNo, "S1");
    EXPECT_EQ(byKey->PeekPaymentOrder()->OrderNo, "S2");
    // The reply does hold an invoice change, IC9, but this reader does not pick it up; FromJson
    // below does.
    EXPECT_EQ(byKey->PeekInvoiceChange(), nullptr);
    EXPECT_EQ(byKey->PeekShiftTables()->Count(), 2);
    EXPECT_EQ(byKey->PeekCardChange()->CardChangeFid, "CC1");
    // A record whose key is absent reads as nullptr, and so does an absent list, in place of an
    // empty array. Callers have to test the pointer before using it.
    EXPECT_EQ(byKey->PeekCardDeposit(), nullptr);
    EXPECT_EQ(byKey->PeekTicketSendDetails(), nullptr);
    EXPECT_EQ(TSynchMaxDataJson::FromJsonResult(&reply)->PeekPaymentOrder()->OrderNo, "S2");

    // FromJson gets the inner object, without the "result" wrapper, and uses the other key for the
    // payment's order: S3 instead of S2.
    const auto plain = TSynchMaxDataJson::FromJson(&reply["result"]);
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->PeekPaymentOrder()->OrderNo, "S3");
    EXPECT_EQ(plain->PeekInvoiceChange()->InvoiceChangeNo, "IC9");
    // With "posOrderByPayment" alone FromJson finds no payment order, which shows that it does not
    // fall back to the other reader's key.
    const TJsonValue onlyByPayment = J(R"({"posOrderByPayment":{"orderNo":"S2"}})");
    EXPECT_EQ(TSynchMaxDataJson::FromJson(&onlyByPayment)->PeekPaymentOrder(), nullptr);

    // A null pointer gives no object, just as a reply without "result" does below.
    EXPECT_EQ(TSynchMaxDataJson::FromJson(nullptr), nullptr);
    const TJsonValue noResult = J(R"({"error":null})");
    EXPECT_EQ(TSynchMaxDataJson::FromMaxKeyResult(&noResult), nullptr);

    // The last point consumption and the coupon details are read through their converters.
    const TJsonValue points = J(R"({"result":{"consumePoint":{"consumePointFid":"P7","consumePointPoint":120},
        "ticketSendDetails":{"list":[{"ticketSendDetailPrintNum":"Q1"},{"ticketSendDetailPrintNum":"Q2"}]}}})");
    const auto withPoints = TSynchMaxDataJson::FromMaxKeyResult(&points);
    ASSERT_TRUE(withPoints);
    EXPECT_EQ(withPoints->PeekConsumePoint()->ConsumePointFid, "P7");
    EXPECT_EQ(withPoints->PeekConsumePoint()->ConsumePointPoint, 120);
    // The stop on a wrong count protects the access to index 1 on the next line.
    ASSERT_EQ(withPoints->PeekTicketSendDetails()->Count(), 2);
    EXPECT_EQ((*withPoints->PeekTicketSendDetails())[1]->TicketSendDetailPrintNum, "Q2");
    // The card records are read through their converters; "replaceCard" only where it is read.
    const TJsonValue cards = J(R"({"result":{"cardDeposit":{"depositFid":"D1","branchNum":5},
        "cardConsume":{"consumeFid":"C1"},"replaceCard":{"replaceCardFid":"R1"}}})");
    const auto byKeyCards = TSynchMaxDataJson::FromMaxKeyResult(&cards);
    ASSERT_TRUE(byKeyCards);
    EXPECT_EQ(byKeyCards->PeekCardDeposit()->BranchNum, 5);
    EXPECT_EQ(byKeyCards->PeekCardConsume()->ConsumeFid, "C1");
    EXPECT_EQ(byKeyCards->PeekReplaceCard()->ReplaceCardFid, "R1");
    // The same data that gave R1 above gives nullptr here: "replaceCard" is read by
    // FromMaxKeyResult and not by FromJson.
    EXPECT_EQ(TSynchMaxDataJson::FromJson(&cards["result"])->PeekReplaceCard(), nullptr);
    const TJsonValue coupons = J(R"({"result":{"ticketSendDetails":{"list":[{"ticketSendDetailPrintNum":"P7"}]}}})");
    const auto byKeyCoupons = TSynchMaxDataJson::FromMaxKeyResult(&coupons);
    ASSERT_TRUE(byKeyCoupons);
    // The list may be nullptr, so it is tested before Count is called on it.
    ASSERT_NE(byKeyCoupons->PeekTicketSendDetails(), nullptr);
    ASSERT_EQ(byKeyCoupons->PeekTicketSendDetails()->Count(), 1);
    EXPECT_EQ((*byKeyCoupons->PeekTicketSendDetails())[0]->TicketSendDetailPrintNum, "P7");
}

TEST(SynchBundle, CheckFigures)
{
    auto summaries = ShiftSummaries();
    // A reference into the array, so the summaries must outlive its use. The payment figures
    // expected below, 40 and 716.50, are not set here but come with the fixture.
    auto &summary = *summaries->GetItems(0);
    summary.TotalCardDepositCount = 2;
    summary.TotalCardDepositMoney = 300;
    summary.TotalCardConsumeCount = 1;
    summary.TotalCardConsumeMoney = 20;
    summary.SupportIDCard = true;
    // The leading blank is kept in the shift check, " 20240501", unlike the blanks around the
    // bundle's name.
    summary.ShiftTableBizday = " 20240501";
    // Counts are written as numbers and money as text with two decimals: 300 becomes "300.00". The
    // member SupportIDCard goes out under the key "supportICCard".
    EXPECT_EQ(TSynchCheckDataJson::ToJson(summary, true),
              J(R"({"javaClass":"com.tarvik.module.cpp.export.dto.SynchCheckData",
                "depositCardCount":2,"consumeCardCount":1,"paymentCount":40,
                "depositCardMoney":"300.00","consumeCardMoney":"20.00","paymentMoney":"716.50",
                "supportICCard":true})"));
    // The terminal is an argument and is not taken from the summary. This form has the payment
    // figures but neither the card figures nor a class name.
    EXPECT_EQ(TSynchCheckDataJson::ToShiftCheckJson("T-02", summary),
              J(R"({"systemBookCode":"4301","branchNum":5,"shiftTableNum":3,
                "shiftTableBizday":" 20240501","shiftTableTerminalId":"T-02","paymentCount":40,
                "paymentMoney":"716.50"})"));
}

} // namespace
} // namespace services::json
