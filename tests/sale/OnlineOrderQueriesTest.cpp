// The online-order look-ups against the tenant server's platform: the code test, what each find
// sends, what it keeps, the order read by id, and the pick-up admission checks with the store
// switch.
#include "OnlineOrderFixture.h"

#include <gmock/gmock.h>

namespace sale::testing {
namespace {

using nlohmann::json;
using online::IsOnlineOrderCode;

TEST(OnlineOrderCodeTest, MarkerWordsAndNumberForms)
{
    struct Case
    {
        std::string Code;
        bool Online;
    };
    // The pairs mark the limits: an N code passes at 20 characters and fails at 21, and a number
    // beginning with 93 passes at 16 digits and fails at 15. ABCmeXYZ and xWEy pass with neither
    // start, while a lower-case n or a plain 13-digit number is no online code.
    const Case cases[] = {
        {"N123", true},
        {"n123", false},
        {"9312345678901234", true},
        {"931234567890123", false},
        {"N" + std::string(20, '1'), false},
        {"N" + std::string(19, '1'), true},
        {"ABCmeXYZ", true},
        {"COBALT1", true},
        {"xWEy", true},
        {"OMS", true},
        {"6901234567890", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(IsOnlineOrderCode(c.Code), c.Online) << c.Code;
}

class OnlineOrderQueriesTest : public OnlineOrderTest
{};

// The second argument is the tab (0 全部, 1 待发货, 2 待自提). It adds a state to the print-code search,
// but the order-number search ignores it.
TEST_F(OnlineOrderQueriesTest, FindByCodeChoosesTheKeyByTheCodesForm)
{
    json delivery = OmsOrder("D1", "N90000001");
    delivery["shipping_type"] = 3;
    delivery["status"] = 13;
    // Both orders carry the default phone number, while only P1 has a print id; that is why the
    // phone search finds two and the print-code search one.
    json pickup = OmsOrder("P1", "N90000002");
    pickup["print_id"] = "12345";
    PutOrders(json::array({delivery, pickup}));

    // A print code on 待自提: the pick-up orders of the last 24 hours.
    auto found = queries->FindOnlineOrdersByCode("12345", 2);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].Id, "P1");
    EXPECT_EQ(LastQuery()["print_id"], "12345");
    EXPECT_EQ(LastQuery()["hour"], 24);
    EXPECT_EQ(LastQuery()["state"], "1");

    // A phone keeps every order returned, delivery orders too.
    found = queries->FindOnlineOrdersByCode("13812345678", 0);
    EXPECT_EQ(found.size(), 2u);
    // The phone search looks back 72 hours, three times the print code's window.
    EXPECT_EQ(LastQuery()["phone"], "13812345678");
    EXPECT_EQ(LastQuery()["hour"], 72);
    EXPECT_FALSE(LastQuery().contains("state"));

    // Anything else is an order number over two weeks; delivery orders only by their number.
    found = queries->FindOnlineOrdersByCode("N90000001", 1);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(LastQuery()["display_order_id"], "N90000001");
    EXPECT_EQ(LastQuery()["same_customer"], true);
    // 336 hours are 14 days of 24. The search was made on tab 1, yet no state is sent, so an order
    // is found by its number whatever its status.
    EXPECT_EQ(LastQuery()["hour"], 336);
    EXPECT_FALSE(LastQuery().contains("state"));
    EXPECT_EQ(LastQuery()["per_page"], 50);
}

TEST_F(OnlineOrderQueriesTest, ReadByIdSendsWeNumbersAsOrderNumbers)
{
    // One order serves all the cases: A1 is its id and we123 its display number, so either key
    // finds it.
    PutOrders(json::array({OmsOrder("A1", "we123")}));
    struct Case
    {
        std::string Id;
        int Platform;
        const char *Key;
        const char *Platforms;
    };
    // Platform 58 asks for group "2", 75 for "1", and 3 for all four. The we number asks for all
    // four as well although it is passed with 58, so its form outweighs the platform given.
    const Case cases[] = {{"we123", 58, "display_order_id", "1,2,3,4"},
                          {"A1", 58, "order_id", "2"},
                          {"A1", 75, "order_id", "1"},
                          {"A1", 3, "order_id", "1,2,3,4"}};
    for (const Case &c : cases) {
        const auto order = queries->ReadOnlineOrder(c.Id, c.Platform);
        ASSERT_TRUE(order) << c.Id;
        EXPECT_EQ(LastQuery()[c.Key], c.Id);
        EXPECT_EQ(LastQuery()["platform"], c.Platforms) << c.Id << " " << c.Platform;
    }
    // An id the platform does not know gives an empty result, not an exception.
    EXPECT_FALSE(queries->ReadOnlineOrder("X9", 1)) << "none found";
}

TEST_F(OnlineOrderQueriesTest, AdmissionChecksInTheirOrder)
{
    struct Case
    {
        const char *Name;
        std::function<void(json &)> Change;
        const char *Refusal; // empty: admitted
    };
    // An order of the till's own store is admitted even when overdue, so the later cases first
    // move the order to another store to reach their check. The campaign case keeps store 5 and is
    // still refused, which puts that check ahead of the own-store pass. Dates are judged against 2
    // March 10:30: a deadline of 1 March 23:00 has passed, and a window from 3 March 08:00 is not
    // open yet.
    const Case cases[] = {
        {"own store, overdue", [](json &o) { o["is_overtimed"] = true; o["verify_deadline_time"] = "2026-02-01 00:00:00"; }, ""},
        {"not in the campaign", [](json &o) { o["allowed_branch_nums"] = "[3,7]"; }, "该活动本店没有参与，不能在本店操作。"},
        {"shipped", [](json &o) { o["kiv_store_id"] = 3; o["status"] = 23; }, "当前选择的单据状态为[已发货]，不允许操作！"},
        {"refunding", [](json &o) { o["kiv_store_id"] = 3; o["refund_status"] = 9; }, "当前选择的单据状态为[退款中]，不允许操作！"},
        {"overdue", [](json &o) { o["kiv_store_id"] = 3; o["is_overtimed"] = true; }, "订单已超期，不允许操作！"},
        {"deadline passed", [](json &o) { o["kiv_store_id"] = 3; o["verify_deadline_time"] = "2026-03-01 23:00:00"; }, "当前单据已过提货期限，不允许取货！"},
        {"window not open", [](json &o) { o["kiv_store_id"] = 3; o["fetch_begin_time"] = "2026-03-03 08:00:00"; }, "订单未到提货时间！"},
        {"window closed", [](json &o) { o["kiv_store_id"] = 3; o["fetch_end_time"] = "2026-03-01 20:00:00"; }, "群订单已过提货时间！"},
        {"unknown store", [](json &o) { o["kiv_store_id"] = 9; }, "当前单据提货门店编号为[9]，不允许在本店进行提货。"},
        {"other platform", [](json &o) { o["kiv_store_id"] = 3; o["platform"] = 3; }, "单据不属于当前门店，不允许操作！"},
    };
    for (const Case &c : cases) {
        // Each case starts from a fresh order, so one case's change cannot cause the next one's
        // refusal.
        json order = OmsOrder("A1", "N10000001");
        c.Change(order);
        // FromJson reads a TJsonValue, so the test's order is turned into text and parsed again.
        const services::TJsonValue object = services::TJsonValue::parse(order.dump());
        auto read = services::json::TOMSOrderJson::FromJson(&object);
        // An empty refusal text means admitted, and then no message is expected at all.
        if (*c.Refusal)
            prompt.ExpectMessage(c.Refusal);
        EXPECT_EQ(queries->AdmitForPickup(*read, false), !*c.Refusal) << c.Name;
        EXPECT_TRUE(prompt.AllAnswered()) << c.Name;
    }
    // Neither a refusal nor the admission of an own-store order may move anything on the platform.
    EXPECT_TRUE(server.JournalOf("switchStore").empty());
}

TEST_F(OnlineOrderQueriesTest, SwitchablePlatformMovesTheOrderAfterTheQuestion)
{
    json order = OmsOrder("A1", "N10000001");
    order["kiv_store_id"] = 3;
    PutOrders(json::array({order}));
    // Platform 58 gets this question for an order of store 3, where platform 3 was refused
    // outright in the test above.
    prompt.ExpectConfirm("当前单据提货门店为[3|门店3]，请确认是否流转到本店进行提货。").Answer(true);
    const auto found = queries->FindOnlineOrderForPickup("N10000001");
    ASSERT_TRUE(found);
    // The order handed back already carries the new store 5, in step with the platform's own copy
    // checked below.
    EXPECT_EQ(found->front().KivStoreId, 5);
    EXPECT_EQ(Ledger().Count("switchStore"), 1u);
    EXPECT_EQ(StoredOrder(0)["kiv_store_id"], 5);

    // The new set holds one order of the own store and one of store 7, so the three finds below
    // cover no question, a declined question and an unknown number.
    json own = order;
    own["kiv_store_id"] = 5;
    json elsewhere = OmsOrder("B2", "N10000002");
    elsewhere["kiv_store_id"] = 7;
    PutOrders(json::array({own, elsewhere}));
    EXPECT_TRUE(queries->FindOnlineOrderForPickup("N10000001")) << "its own store: no question";
    prompt.ExpectConfirm("当前单据提货门店为[7|门店7]，请确认是否流转到本店进行提货。").Answer(false);
    EXPECT_FALSE(queries->FindOnlineOrderForPickup("N10000002"));
    prompt.ExpectMessage("单据号[N404]不存在！");
    EXPECT_FALSE(queries->FindOnlineOrderForPickup("N404"));
    EXPECT_TRUE(prompt.AllAnswered());
    // Still one switch, the one from the first find: the own-store order needed none and the
    // declined question sent none.
    EXPECT_EQ(Ledger().Count("switchStore"), 1u);
}

TEST_F(OnlineOrderQueriesTest, PlatformFailureShowsItsTextAndYieldsNothing)
{
    // The script makes getOrder answer with code 5 and text x; both must appear in the box as "5:
    // x".
    server.Tenant("4020").SetDataSet("omsScript", json::array({{{"method", "getOrder"}, {"code", 5}, {"msg", "x"}}}));
    prompt.Expect(testsupport::PromptKind::SystemBox, "平台[美团]请求失败5: x").WithCaption("提示");
    // The caller gets an empty list instead of an exception, so the box is the only sign that the
    // platform failed.
    EXPECT_TRUE(queries->FindOnlineOrdersByCode("N10000001", 0).empty());
    EXPECT_TRUE(prompt.AllAnswered());
}

} // namespace
} // namespace sale::testing
