// The online-order platform's records: what the reader makes of its keys, its times and its
// bracketed branch lists, the notification summary, the item writer and the query object.
#include "services/json/oms/OmsJson.h"

#include "core/Exception.h"
#include "core/TDateTime.h"

#include <gtest/gtest.h>

namespace services::json {
namespace {

// Returns the parsed value itself, so a test keeps it in a named local: the readers take a
// pointer, which must not outlive that value.
TJsonValue Parse(const char *text)
{
    return TJsonValue::parse(text);
}

TEST(OmsJsonTest, OrderKeysWithTheirSpecialReadings)
{
    // The text "null" stands under several keys, since its reading depends on the key: title,
    // fetch_begin_time and verify_user_info read it as empty or 0, while share_code keeps the four
    // letters.
    const TJsonValue object = Parse(R"({
        "id": "9001", "title": "null", "payment": 12.5, "deliverable": true,
        "display_order_id": "N1001", "platform": 58, "shipping_type": 2, "status": 18,
        "refund_status": 4, "allowed_branch_nums": "[12,15]", "kiv_store_id": -1,
        "verify_deadline_time": "2024-05-06 18:30:00", "fetch_begin_time": "null",
        "fetch_end_time": "2024-05-07 20:00:00", "shipped_time": "2024-5-6 8:30",
        "verify_user_info": "null", "share_code": "null", "seq": "7",
        "order_items": [{"id": 3, "title": "null", "spec_name": "500g", "total_kiv_num": 1.2}],
        "all_notifies": [{"kind": "X", "state": "old", "message": "m"},
                         {"kind": "", "state": "done", "message": "ok"}],
        "discount_infos": [{"title": "满减", "discount_fee": 2}]})");
    const auto order = TOMSOrderJson::FromJson(&object);
    ASSERT_TRUE(order);
    EXPECT_EQ(order->Id, "9001");
    EXPECT_EQ(order->Title, "");
    EXPECT_EQ(order->AllowedBranchNums, "12,15");
    EXPECT_EQ(order->KivStoreId, -1);
    // The deadline keeps its day but not its hour: 18:30:00 comes out as 00:00:01 of the same day,
    // whereas fetch_end_time below keeps its 20:00:00.
    EXPECT_EQ(core::FormatDateTime("yyyy-mm-dd hh:nn:ss", order->VerifyDeadlineTime),
              "2024-05-06 00:00:01");
    EXPECT_EQ(order->FetchBeginTime.Value(), 0);
    EXPECT_EQ(core::FormatDateTime("yyyy-mm-dd hh:nn:ss", order->FetchEndTime),
              "2024-05-07 20:00:00");
    // The unpadded time can't be read as a time but is kept as text, so the two fields differ: the
    // text is whole and the value is 0.
    EXPECT_EQ(order->ShippedTimeText, "2024-5-6 8:30");
    EXPECT_EQ(order->ShippedTime.Value(), 0);
    EXPECT_EQ(order->VerifyUserInfo, "");
    EXPECT_EQ(order->ShareCode, "null") << "the screen tells a missing picture by this text";
    // The summary comes from the second, last entry. Its empty kind still leaves the brackets,
    // because the key is present.
    EXPECT_EQ(order->NotifySummary, "[]done|ok");
    ASSERT_EQ(order->OrderItems.size(), 1u);
    EXPECT_EQ(order->OrderItems[0].Title, "");
    EXPECT_EQ(order->OrderItems[0].SpecName, "500g");
    EXPECT_DOUBLE_EQ(order->OrderItems[0].TotalNumAsRead, 1.2);
    ASSERT_EQ(order->DiscountInfos.size(), 1u);
    EXPECT_DOUBLE_EQ(order->DiscountInfos[0].DiscountFee, 2);
    EXPECT_FALSE(TOMSOrderJson::FromJson(nullptr));
}

TEST(OmsJsonTest, EmptyBranchListAndMissingKeys)
{
    const TJsonValue object = Parse(R"({"allowed_branch_nums": ""})");
    const auto order = TOMSOrderJson::FromJson(&object);
    EXPECT_EQ(order->AllowedBranchNums, "");
    // A missing deadline stays 0; the second past midnight is given to a day that was read, so no
    // date is made up here.
    EXPECT_EQ(order->VerifyDeadlineTime.Value(), 0);
    EXPECT_EQ(order->NotifySummary, "");
    EXPECT_TRUE(order->OrderItems.empty());
}

TEST(OmsJsonTest, TimeTexts)
{
    struct Case
    {
        const char *Text;
        const char *Expected; // empty: 0
    };
    // One-digit parts, blanks, letters and month 13 come back as 0 without a throw, so a caller
    // can't tell a missing time from a malformed one by the value alone.
    const Case cases[] = {{"2024-05-06 18:30:00", "2024-05-06 18:30:00"},
                          {"2024-5-6 8:30", ""},
                          {"", ""},
                          {"   ", ""},
                          {"2024-05-06 ab:cd:ef", ""},
                          {"2024-13-06 18:30:00", ""}};
    for (const Case &c : cases) {
        const core::TDateTime value = OmsTimeFromText(c.Text);
        if (*c.Expected)
            EXPECT_EQ(core::FormatDateTime("yyyy-mm-dd hh:nn:ss", value), c.Expected) << c.Text;
        else
            EXPECT_EQ(value.Value(), 0) << c.Text;
    }
}

TEST(OmsJsonTest, NotificationSummaryOfTheLastEntry)
{
    struct Case
    {
        const char *Notifies;
        const char *Summary;
    };
    // Brackets depend on the kind key being there, and the bar on having both a state and a
    // message: A and B without a message give [A]B, and a message alone stands without a bar.
    const Case cases[] = {
        {R"([{"kind": "", "state": "done", "message": "ok"}])", "[]done|ok"},
        {R"([{"kind": "A", "state": "B"}])", "[A]B"},
        {R"([{"message": "only"}])", "only"},
        {R"([{"state": "S"}])", "S"},
        {R"([{"kind": "K"}])", "[K]"},
        {R"([])", ""},
    };
    for (const Case &c : cases) {
        TJsonValue object = TJsonValue::object();
        object["all_notifies"] = TJsonValue::parse(c.Notifies);
        EXPECT_EQ(TOMSOrderJson::FromJson(&object)->NotifySummary, c.Summary) << c.Notifies;
    }
}

TEST(OmsJsonTest, StatusTexts)
{
    EXPECT_EQ(OmsOrderStatusName(18), "待核销");
    EXPECT_EQ(OmsOrderStatusName(23), "已发货");
    EXPECT_EQ(OmsOrderStatusName(99), "未知");
    // Code 4 has an answer of its own, the empty text, so it must not fall into the one for
    // unknown codes such as 99.
    EXPECT_EQ(OmsRefundStatusName(4), "");
    EXPECT_EQ(OmsRefundStatusName(14), "已退款");
    EXPECT_EQ(OmsRefundStatusName(99), "未知");
    EXPECT_EQ(OmsShippingTypeName(2), "到店自提");
    EXPECT_EQ(OmsShippingTypeName(0), "未知");
}

TEST(OmsJsonTest, EnvelopeFormsOfData)
{
    // The same envelope goes through both readers: the list reader leaves DataList unset when data
    // is an object, which differs from an empty list, and the single reader takes the object as
    // Data.
    const TJsonValue asObject = Parse(R"({"code": 0, "msg": "m", "platform": "美团",
                                           "data": {"id": "1"}})");
    const auto list = TOMSResponseJson::FromJsonOrders(&asObject);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->Platform, "美团");
    EXPECT_FALSE(list->DataList.has_value());
    const auto one = TOMSResponseJson::FromJsonOrder(&asObject);
    ASSERT_TRUE(one->Data);
    EXPECT_EQ(one->Data->Id, "1");

    const TJsonValue asArray = Parse(R"({"code": 3, "data": [{"id": "1"}, {"id": "2"}]})");
    const auto orders = TOMSResponseJson::FromJsonOrders(&asArray);
    EXPECT_EQ(orders->Code, 3);
    ASSERT_TRUE(orders->DataList.has_value());
    EXPECT_EQ(orders->DataList->size(), 2u);
    EXPECT_FALSE(TOMSResponseJson::FromJson(nullptr));
}

TEST(OmsJsonTest, ItemWriterSendsTheAdjustment)
{
    // real_payment and payment differ here so that the written payment shows its source: 8.8 is
    // sent, not 9.
    const TJsonValue object = Parse(R"({"id": 12, "total_kiv_num": 1.2, "real_payment": 8.8,
                                         "payment": 9, "more_refund_less_pay": true})");
    auto item = TOMSOrderItemJson::FromJson(&object);
    // The raised quantity gives remain_weight: 1.5 less the 1.2 that was read. In doubles that is
    // 0.30000000000000004, so the expected 0.3 also needs the writer to round.
    item->TotalKivNum = 1.5;
    const TJsonValue written = TOMSOrderItemJson::ToJson(*item);
    EXPECT_EQ(written.dump(),
              R"({"item_id":12,"payment":8.8,"more_refund_less_pay":true,"remain_weight":0.3,"total_kiv_num":1.5})");
    item->TotalWeight = 1.502;
    EXPECT_DOUBLE_EQ(TOMSOrderItemJson::ToJson(*item)["total_weight"].get<double>(), 1.502);

    TOMSOrderJson order;
    order.OrderItems = {*item, *item};
    order.OrderItems[0].WeightDiffMoney = 1.25;
    order.OrderItems[1].WeightDiffMoney = 1.25;
    EXPECT_EQ(TOMSOrderJson::ItemsToJson(order)["items"].size(), 2u);
    EXPECT_DOUBLE_EQ(TOMSOrderJson::SumWeightDiffMoney(&order.OrderItems), 2.5);
    EXPECT_DOUBLE_EQ(TOMSOrderJson::SumWeightDiffMoney(nullptr), 0);
}

TEST(OmsJsonTest, QuantitiesAreIntegersOfZeroOrMoreAndTheirDifferenceNeverOverflows)
{
    // Both quantities must lie between 0 and 2147483647. The extreme differences are then
    // 2147483647 and -2147483647, which fit 32 bits; 2147483647 less -1 would not. Quoted digits,
    // a null refund and 4.0 are accepted; fractions, words and booleans aren't.
    const struct
    {
        const char *num;
        const char *refunded;
        bool readable;
        std::int64_t remaining;
    } cases[] = {
        {"3", "1", true, 2},
        {"2147483647", "0", true, 2147483647},
        {"0", "2147483647", true, -2147483647},
        {"\"5\"", "null", true, 5},
        {"4.0", "0", true, 4},
        {"2147483647", "-1", false, 0},
        {"-2147483648", "1", false, 0},
        {"2147483648", "0", false, 0},
        {"1e300", "0", false, 0},
        {"2.5", "0", false, 0},
        {"\"abc\"", "0", false, 0},
        {"true", "0", false, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.num) + " / " + c.refunded);
        // The case texts are spliced in without added quotes, so a number, a quoted text, null or
        // true each reach the reader as their own JSON kind.
        const TJsonValue order = Parse(
            (std::string(R"({"id": "7", "order_items": [{"id": 1, "num": )") + c.num
             + R"(, "refunded_num": )" + c.refunded + "}]}")
                .c_str());
        if (!c.readable) {
            EXPECT_THROW(TOMSOrderJson::FromJson(&order), core::Exception);
            continue;
        }
        const auto read = TOMSOrderJson::FromJson(&order);
        ASSERT_EQ(read->OrderItems.size(), 1u);
        EXPECT_EQ(read->OrderItems[0].RemainingNum(), c.remaining);
    }
    // Caught by hand because the message counts too: it has to name the offending key and show the
    // value as given.
    try {
        const TJsonValue order = Parse(R"({"order_items": [{"num": 1, "refunded_num": -1}]})");
        TOMSOrderJson::FromJson(&order);
        ADD_FAILURE() << "a negative quantity was taken";
    } catch (const core::Exception &e) {
        EXPECT_STREQ(e.what(), "在线订单商品数量[refunded_num]不正确：-1");
    }
}

TEST(OmsJsonTest, TheKivItemIdIsAnItemNumberOnlyWithinItsRange)
{
    // 4294967307 is 2 to the power 32 plus 11, so a conversion that dropped the high bits would
    // name item 11. Out-of-range, empty and non-numeric ids give no number, and no throw.
    const std::pair<const char *, std::optional<int>> cases[] = {
        {"11", 11}, {"2147483647", 2147483647}, {"-2147483648", -2147483648LL}, {"2147483648", std::nullopt},
        {"4294967307", std::nullopt}, {"abc", std::nullopt}, {"", std::nullopt}};
    for (const auto &[id, num] : cases) {
        TOMSOrderItemJson item;
        item.KivItemId = id;
        EXPECT_EQ(item.KivItemNum(), num) << id;
    }
}

TEST(OmsJsonTest, QueryAndRequestObjectsCarryOnlyWhatIsSet)
{
    // The company, branch, timestamp and sign are set but stay out of the written object. State is
    // written as text, unlike page and hour. SameCustomer is true from the start, yet its key
    // appears after a display order id is set.
    TOmsNewQueryJson query;
    query.CompanyId = "1001";
    query.BranchNum = 5;
    query.Timestamp = "20240506183000";
    query.Sign = "S";
    query.Platform = "1,2,3,4";
    query.Page = 1;
    query.PerPage = 50;
    query.State = 1;
    query.PrintId = "12345";
    query.Hour = 24;
    query.SameCustomer = true;
    EXPECT_EQ(TOmsNewQueryJson::ToJson(query).dump(),
              R"({"state":"1","page":1,"per_page":50,"platform":"1,2,3,4","hour":24,"print_id":"12345"})");
    query.DisplayOrderId = "N1";
    EXPECT_EQ(TOmsNewQueryJson::ToJson(query)["same_customer"], true);

    // Texts are trimmed, and order type 0 is still sent: zero counts as a value here.
    EXPECT_EQ(TOmsJsonRequest::NewOrderCountToJson(" 1001 ", 5, 0).dump(),
              R"({"company_id":"1001","branch_num":5,"order_type":0})");
    EXPECT_EQ(TOmsJsonRequest::DeliveryNoticeToJson("1001", " N1 ", "").dump(),
              R"({"company_id":"1001","order_id":"N1"})");
}

} // namespace
} // namespace services::json
