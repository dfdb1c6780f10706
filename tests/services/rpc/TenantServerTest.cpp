/*
 * Runs a tenant server on loopback and drives it with JSON-RPC calls over HTTP, checking both the
 * replies and the state left behind. Three set-ups are used: a fixture with ten small items, the
 * demo data folder loaded through DemoCentre, and a separate server process started by fork and
 * exec. In each, the tenant's data is loaded before the server starts, and the port the start
 * returns (or the one handed to the process) is passed to Call. Bookings made by one call are read
 * back by later ones, so the order of calls within a test matters, while each test builds its own
 * server.
 */
#include "fakecenter/tenant/CardLedger.h"
#include "fakecenter/TenantServerProcess.h"
#include "fakecenter/tenant/TenantServer.h"
#include "support/TempDir.h"
#include "support/TestPaths.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <httplib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <set>
#include <thread>

namespace fakecenter {
namespace {

using nlohmann::json;
using ::testing::HasSubstr;

//! One JSON-RPC call as the till makes it; the reply parsed (null when it is not JSON).
json Call(int port,
          const std::string &method,
          json params,
          const std::string &token = {},
          const std::string &path = "/tundra-retail-pos/JSON-RPC")
{
    httplib::Client client("127.0.0.1", port);
    client.set_read_timeout(10, 0);
    // The book code is fixed, so each call made through this helper names tenant 4020, the one the
    // tests load.
    httplib::Headers headers = {{"Book-Code", "4020"}};
    // Without a token the header is left out rather than sent empty; the token test relies on this
    // for its refused call.
    if (!token.empty())
        headers.emplace("Pos-Token", token);
    const auto res = client.Post(
        path.c_str(), headers, json{{"method", method}, {"params", params}, {"id", 1}}.dump(),
        "application/json-rpc");
    // A failed connection gives a JSON string, not an object. The process test tells "not up yet"
    // from a real reply by is_object(), and indexing the string by a key throws, so a lost server
    // shows up as a failed test.
    if (!res)
        return json("no answer");
    // With exceptions off, a malformed body gives a discarded value, for which is_object() is
    // false as well.
    return json::parse(res->body, nullptr, false);
}

// Takes the item numbers in reply order, so the caller can check sorting too. The reply must hold
// result.result.list: a const json creates no missing keys, so this is for successful item pages
// only.
std::vector<long long> ItemNums(const json &reply)
{
    std::vector<long long> nums;
    for (const json &item : reply["result"]["result"]["list"])
        nums.push_back(item["itemNum"].get<long long>());
    return nums;
}

// One tenant with ten items, four promotion details and one terminal, served on a port of its own.
// The data is rebuilt for each test, because googletest makes a new fixture object for each.
class TenantServerTest : public ::testing::Test
{
protected:
    TenantServerTest()
        : server(center)
    {
        TenantState &tenant = server.Tenant("4020");
        // Items 1 to 10 in ascending order; the page expectations below are counted from these
        // numbers.
        json items = json::array();
        for (int i = 1; i <= 10; ++i)
            items.push_back({{"itemNum", i}});
        tenant.SetDataSet("posItems", items);
        // The detail number restarts within each promotion, so a position in this list needs both
        // the promotion number and the detail number.
        tenant.SetDataSet("policyPromotionDetails",
                          json::array({{{"policyPromotionNo", "P1"}, {"policyPromotionDetailNum", 1}},
                                       {{"policyPromotionNo", "P1"}, {"policyPromotionDetailNum", 2}},
                                       {{"policyPromotionNo", "P2"}, {"policyPromotionDetailNum", 1}},
                                       {{"policyPromotionNo", "P3"}, {"policyPromotionDetailNum", 1}}}));
        tenant.AddMachine({{"posMachineTerminalId", "MAC1"}, {"posMachineName", "一号机"}});
        port = center.Start(0);
    }

    // The server is built from the centre, so the centre has to be declared first: members are
    // constructed in order of declaration and destroyed in reverse.
    FakeCenter center;
    TenantServer server;
    int port = 0;
};

// A page starts at the given number itself, not after it, so a till that walks the list meets the
// last record of one page again as the first of the next.
TEST_F(TenantServerTest, PagesRepeatTheirBoundaryRecord)
{
    const auto page = [&](int from, int size) {
        return ItemNums(Call(port, "PosBasicDataRPC.findPosItem",
                             json::array({{{"systemBookCode", "4020"}, {"itemNum", from}, {"batchSize", size}}})));
    };
    // From 0 the page holds 1 to 4; asking again from 4 gives 4 to 7, with 4 repeated. From 10
    // only the last item is left, and a page shorter than its batch size is the sign of the end.
    EXPECT_EQ(page(0, 4), (std::vector<long long>{1, 2, 3, 4}));
    EXPECT_EQ(page(4, 4), (std::vector<long long>{4, 5, 6, 7}));
    EXPECT_EQ(page(10, 4), (std::vector<long long>{10}));

    // The planned fault cuts the next page: the same request that gave four items above now gives
    // two, although more items follow.
    server.PlanFault("PosBasicDataRPC.findPosItem", {TenantFault::Kind::ShortPage});
    EXPECT_EQ(page(0, 4), (std::vector<long long>{1, 2}));

    // The cursor is the pair P1/2 and the filter admits P1 and P3. The page therefore begins with
    // the boundary record P1/2 itself, passes over P2, and fills its second place with P3/1.
    const json details = Call(port, "PolicyDataRPC.findDetailByPos",
                              json::array({{{"policyPromotionNos", {{"list", {"P1", "P3"}}}},
                                            {"batchSize", 2},
                                            {"lastPolicyPromotionDetailNum", 2},
                                            {"lastPolicyPromotionNo", "P1"}}}));
    ASSERT_EQ(details["result"]["result"]["list"].size(), 2u);
    EXPECT_EQ(details["result"]["result"]["list"][0]["policyPromotionDetailNum"], 2);
    EXPECT_EQ(details["result"]["result"]["list"][1]["policyPromotionNo"], "P3");
}

// Follows one token from issue through renewal to use. The steps depend on each other: the second
// token must be fetched before the check is switched on, as it is what lets the later calls
// through.
TEST_F(TenantServerTest, TokensAreIssuedToKnownTerminalsAndRenewed)
{
    // The terminal is registered as MAC1 and asks as mac1, so the match must ignore case.
    const json fetched = Call(port, "PosMachineRPC.fetchToken",
                              json::array({{{"systemBookCode", "4020"}, {"posMachineTerminalId", "mac1"}}}));
    const std::string token = fetched["result"]["result"]["posMachineToken"];
    EXPECT_FALSE(token.empty());
    EXPECT_TRUE(fetched["result"]["result"]["posMachineTokenCreateTime"].contains("time"));

    const json renewed =
        Call(port, "PosMachineRPC.refreshToken", json::array({{{"token", token}}}));
    const std::string second = renewed["result"]["result"]["posMachineToken"];
    // Renewal replaces the token: the new one differs, and renewing the old one a second time is
    // refused.
    EXPECT_NE(second, token);
    EXPECT_EQ(Call(port, "PosMachineRPC.refreshToken", json::array({{{"token", token}}}))["error"]["msg"],
              "token无效或token已过期");
    // A terminal the tenant doesn't know gets the same message from the token call and from the
    // login.
    EXPECT_EQ(Call(port, "PosMachineRPC.fetchToken",
                   json::array({{{"posMachineTerminalId", "NOPE"}}}))["error"]["msg"],
              "POS机不存在");
    EXPECT_EQ(Call(port, "PosLoginRPC.loginBranchForBramble",
                   json::array({{{"terminalId", "NOPE"}}}))["error"]["msg"],
              "POS机不存在");

    // With the token check on, a call without a valid token gets the gateway's refusal.
    server.SetRequireToken(true);
    // The refusal carries its code at the top level of the reply, unlike the method errors above,
    // which sit under "error".
    EXPECT_EQ(Call(port, "PosEchoRPC.echoServer", json::array())["code"], -1);
    const json echo = Call(port, "PosEchoRPC.echoServer", json::array(), second);
    EXPECT_EQ(echo["result"]["posEnabled"], true);
    EXPECT_EQ(echo["result"]["messageCount"], 0);

    // Moves only this tenant's clock, one day ahead; the test's own time stays as it is.
    server.Tenant("4020").SetClockOffset(std::chrono::hours(24));
    const double day = Call(port, "PosEchoRPC.echoTime", json::array(), second)["result"];
    // echoTime answers in days with a fraction. Unix seconds divided by 86400 give days since
    // 1970-01-01, and 25569 is the number of that day in the same count.
    const double today =
        25569.0 + static_cast<double>(std::time(nullptr)) / 86400.0;
    // The expected difference is 1.0. Half a day of slack covers the time between the two
    // readings, while an offset that was not applied would give about 0 and fail.
    EXPECT_NEAR(day - today, 1.0, 0.5);

    // The token check is still on, so this call needs the renewed token too.
    const json updated = Call(port, "PosMachineRPC.updatePosMachine",
                              json::array({{{"posMachineTerminalId", "MAC1"}, {"posMachineName", "收银一"}}}),
                              second);
    EXPECT_TRUE(updated.contains("result"));
    EXPECT_EQ(server.Tenant("4020").Machine("MAC1")["posMachineName"], "收银一");
}

// The shift check compares the count and the sum the till claims with the payments of the orders
// stored for that shift and business day, so it turns true only when both agree.
TEST_F(TenantServerTest, UploadsAreStoredOnceAndShiftChecksFollowThePayments)
{
    // The claim is two payments that come to 30.00; the two orders below pay 10 and 20.
    const json shift = {{"shiftTableNum", 2}, {"shiftTableBizday", "20240101"},
                        {"paymentCount", 2}, {"paymentMoney", "30.00"}};
    const auto check = [&] {
        return Call(port, "PosOrderRPC.checkShiftTableData", json::array({shift}))["result"]["result"];
    };
    // One order with one payment, wrapped in the "list" objects the call expects. The shift number
    // and the day have to equal those of the claim, or the order would not count for it.
    const auto upload = [&](const char *no, double money) {
        return Call(port, "PosOrderRPC.batchUploadPosOrder",
                    json::array({{{"shiftTableNum", 2},
                                  {"shiftTableBizday", "20240101"},
                                  {"terminalId", "MAC1"},
                                  {"posOrders",
                                   {{"list", {{{"orderNo", no}, {"payments", {{"list", {{{"paymentMoney", money}}}}}}}}}}}}}));
    };
    // Nothing is stored yet, so a claim of two payments can't hold.
    EXPECT_EQ(check(), false);
    upload("A1", 10);
    // The same order number again must not add a second order, which keeps a till's retry
    // harmless.
    upload("A1", 10);
    EXPECT_EQ(server.Tenant("4020").StoredCount(stored::kOrders), 1u);
    // Still one payment of 10 against the claimed two of 30. Had the repeat been stored, the count
    // would already match and only the sum would differ.
    EXPECT_EQ(check(), false);
    upload("A2", 20);
    // A1 and A2 now give two payments and 10 + 20 = 30.
    EXPECT_EQ(check(), true);

    const json keys = Call(port, "PosOrderRPC.getMaxPrimaryKey", json::array({{{"terminalId", "MAC1"}}}));
    EXPECT_EQ(keys["result"]["result"]["posOrder"]["orderNo"], "A2");

    const json unknown = Call(port, "NoSuchRPC.call", json::array({1}));
    EXPECT_EQ(unknown["error"]["msg"], "method not found: NoSuchRPC.call");
    // A call that ends in an error is journalled all the same, with its parameters and path, so
    // tests can see what a till tried to call.
    const auto journalled = server.JournalOf("NoSuchRPC.call");
    ASSERT_EQ(journalled.size(), 1u);
    EXPECT_EQ(journalled[0].Params, json::array({1}));
    EXPECT_EQ(journalled[0].Path, "/tundra-retail-pos/JSON-RPC");
    // The header was sent as Book-Code and is looked up in lower case: header names are matched
    // without regard to case.
    EXPECT_EQ(journalled[0].Header("book-code"), "4020");
}

using fakecenter::FreePort;

//! The demo folder's tenant served on a free loopback port.
struct DemoCentre
{
    DemoCentre()
        : server(center)
    {
        // The folder is loaded before the start, so the first call already finds the demo members,
        // cards and items.
        server.LoadDataFolder("4020", testsupport::InSource("tools/fakecenter/demo"), "MAC1");
        port = center.Start(0);
    }

    FakeCenter center;
    TenantServer server;
    int port = 0;
};

// The demo folder's members hold their cards in the centre's card ledger: a deposit books on the
// member's card and the look-ups answer its balance after it; a card the ledger alone holds (one
// the till initialised) is found by its printed number; the online-order counts are served on
// the path of the sale screen's reminder and cleared once seen.
TEST(TenantServerDemo, TheDemoMembersCardsAreInTheLedgerAndTheOrderCountsAreServed)
{
    DemoCentre demo;
    FakeCenter &center = demo.center;
    TenantServer &server = demo.server;
    const int port = demo.port;
    ASSERT_GT(port, 0);
    const std::string cardPath = "/cobalt-server/rpc/card";

    const json deposited = Call(port, "CardRPC.deposit",
                                json::array({{{"depositFid", "D-1"}, {"depositCustNum", 5001}, {"depositMoney", 50}}}),
                                {}, cardPath);
    ASSERT_TRUE(deposited.contains("result")) << deposited.dump();
    // the record keeps the balance before it; the card holds the balance after it
    EXPECT_DOUBLE_EQ(deposited["result"]["result"]["depositBalance"].get<double>(), 200.0) << deposited.dump();
    // This reply has the card directly under "result", while the deposit's is nested one level
    // deeper. The balance is the 200 before the deposit plus 50.
    const json read = Call(port, "CardJsonRPC.readCardV2", json::array({"4020", 5001}), {}, cardPath);
    EXPECT_DOUBLE_EQ(read["result"]["cardBalance"]["cardBalanceMoney"].get<double>(), 250.0) << read.dump();

    // Adds the card straight to the ledger, with no call and no member behind it, so the look-up
    // below can find it only there.
    cards::AddCard(server.Tenant("4020"), {{"cardUserNum", 900001}, {"cardUserPrintedNum", "8800009001"}}, 0);
    const json found = Call(port, "CardJsonRPC.findCardByPrintedNumV2", json::array({"4020", "8800009001"}), {}, cardPath);
    EXPECT_EQ(found["result"]["cardUserNum"], 900001) << found.dump();

    const std::string omsPath = "/tundraOMS/json";
    const json counts = Call(port, "cobaltOrderRpc.countOrder", json::array({"4020", 1}), {}, omsPath);
    EXPECT_EQ(counts["result"]["newOrderCount"], 1) << counts.dump();
    // Clearing is a call of its own; reading the count does not reset it.
    Call(port, "cobaltOrderRpc.clearOrder", json::array({"4020", 1, 1}), {}, omsPath);
    EXPECT_EQ(Call(port, "cobaltOrderRpc.countOrder", json::array({"4020", 1}), {}, omsPath)["result"]["newOrderCount"],
              0);
    center.Stop();
}

// A deposit number is the key of the centre's deposits, as a consumption number is of its
// consumptions: a second deposit or consumption under a number already booked is refused by an
// error and moves nothing. The fault plan's switch of repeated numbers (its control route) has
// the centre book such a repeat instead, as a second booking, until it is switched off; clearing
// the one-call faults leaves it on.
TEST(TenantServerDemo, ADepositOrAPaymentNumberIsBookedOnceAndItsRepeatRefused)
{
    DemoCentre demo;
    const int port = demo.port;
    ASSERT_GT(port, 0);
    const std::string cardPath = "/cobalt-server/rpc/card";
    // Both records are kept whole and sent again unchanged below, so the repeats carry the very
    // numbers already booked.
    const json deposit = {{"depositFid", "D-30"}, {"depositCustNum", 5001}, {"depositMoney", 30}};
    const json consume = {{"consumeFid", "C-30"}, {"consumeCustNum", 5001}, {"consumeMoney", 10}};
    ASSERT_TRUE(Call(port, "CardRPC.deposit", json::array({deposit}), {}, cardPath).contains("result"));
    ASSERT_TRUE(Call(port, "CardRPC.consume", json::array({consume}), {}, cardPath).contains("result"));
    // Taken after both first bookings, so it stands at 200 + 30 - 10 = 220, and later changes can
    // come only from the repeats.
    const double balance = cards::Balance(demo.server.Tenant("4020"), 5001);
    for (const auto &[method, record] : {std::pair{"CardRPC.deposit", deposit}, std::pair{"CardRPC.consume", consume}}) {
        SCOPED_TRACE(method);
        const json again = Call(port, method, json::array({record}), {}, cardPath);
        EXPECT_TRUE(again.contains("error")) << again.dump();
        // A null result next to an error still counts as a refusal; only a result with content
        // would mean the repeat was booked.
        EXPECT_FALSE(again.contains("result") && !again["result"].is_null()) << again.dump();
    }
    EXPECT_DOUBLE_EQ(cards::Balance(demo.server.Tenant("4020"), 5001), balance) << "nothing moved by the repeats";
    // The ledger is checked as well as the balance, since a refused deposit must leave no entry
    // behind either.
    EXPECT_EQ(demo.server.Tenant("4020").Ledger(cards::kCardLedger).EntriesOf("deposit").size(), 1u);

    httplib::Client control("127.0.0.1", port);
    // Gives the HTTP status, or 0 when there was no answer, so a dead server can't be mistaken for
    // a refusal.
    const auto switched = [&control](const std::string &body) {
        const auto res = control.Post("/fakecenter/control/repeatednumbers", body, "application/json");
        return res ? res->status : 0;
    };
    // The switch must be named in the body: an empty object is a bad request, not a default.
    EXPECT_EQ(switched("{}"), 400) << "book wanted";
    ASSERT_EQ(switched(R"({"book": true})"), 200);
    // Clears the planned faults between switching on and repeating, to show that the switch
    // survives it.
    demo.server.ClearFaults();
    for (const auto &[method, record] : {std::pair{"CardRPC.deposit", deposit}, std::pair{"CardRPC.consume", consume}}) {
        SCOPED_TRACE(method);
        const json again = Call(port, method, json::array({record}), {}, cardPath);
        EXPECT_TRUE(again.contains("result") && !again["result"].is_null()) << again.dump();
    }
    // From 220 the repeated deposit and consumption lead to 240, and the ledger then holds two
    // deposits under one number.
    EXPECT_DOUBLE_EQ(cards::Balance(demo.server.Tenant("4020"), 5001), balance + 30 - 10) << "each repeat booked";
    EXPECT_EQ(demo.server.Tenant("4020").Ledger(cards::kCardLedger).EntriesOf("deposit").size(), 2u);
    ASSERT_EQ(switched(R"({"book": false})"), 200);
    // With the switch off, the number is refused again, although it has been booked twice by now.
    EXPECT_TRUE(Call(port, "CardRPC.deposit", json::array({deposit}), {}, cardPath).contains("error"));
    demo.center.Stop();
}

// The card's purse totals follow its bookings as its balance does: a payment, its refund and a
// deposit move "累计消费" and "累计存款" on every read of the card (by number, by phone, with its
// member), from the figures the card came with.
TEST(TenantServerDemo, TheCardsTotalsFollowItsPaymentsAndDeposits)
{
    DemoCentre demo;
    const int port = demo.port;
    ASSERT_GT(port, 0);
    const std::string cardPath = "/cobalt-server/rpc/card";
    // An ASSERT inside a lambda leaves only the lambda, so a failed booking is reported here and
    // the test goes on to the reads.
    const auto book = [&](const char *method, const json &record) {
        const json answer = Call(port, method, json::array({record}), {}, cardPath);
        ASSERT_TRUE(answer.contains("result") && !answer["result"].is_null()) << answer.dump();
    };
    book("CardRPC.consume", {{"consumeFid", "C-1"}, {"consumeCustNum", 5001}, {"consumeMoney", 30.5}});
    book("CardRPC.consume", {{"consumeFid", "C-2"}, {"consumeCustNum", 5001}, {"consumeMoney", 12}});
    // A refund is a consumption with a negative amount under a number of its own; the same number
    // would be refused as a repeat.
    book("CardRPC.consume", {{"consumeFid", "C-2R"}, {"consumeCustNum", 5001}, {"consumeMoney", -12}});
    book("CardRPC.deposit", {{"depositFid", "D-1"}, {"depositCustNum", 5001}, {"depositMoney", 50}});
    // The same card by three routes, each with its own nesting: directly under the result, as the
    // first of a list, and inside the member.
    const json reads[] = {
        Call(port, "CardJsonRPC.readCardV2", json::array({"4020", 5001}), {}, cardPath)["result"],
        Call(port, "CardJsonRPC.findCardsByPhoneV2", json::array({"4020", "13900000001"}), {}, cardPath)["result"]
            ["list"][0],
        Call(port, "CustomerRPC.readByPhoneV2", json::array({{{"phone", "13900000001"}}}))["result"]["result"]
            ["cardUser"],
    };
    for (const json &card : reads) {
        SCOPED_TRACE(card.dump());
        const json &purse = card["cardBalance"];
        ASSERT_TRUE(purse.is_object());
        // Consumption is 30.5 + 12 - 12 = 30.5 and deposits are 50, so the balance is 200 - 30.5 +
        // 50 = 219.5. The refund lowers the consumption total and is not counted as a deposit.
        EXPECT_DOUBLE_EQ(purse.value("cardBalanceMoney", 0.0), 200 - 30.5 + 50);
        EXPECT_DOUBLE_EQ(purse.value("cardBalanceTotalConsume", 0.0), 30.5);
        EXPECT_DOUBLE_EQ(purse.value("cardBalanceTotalDeposit", 0.0), 50);
    }
    demo.center.Stop();
}

// The demo centre answers after its own bookings as the central servers would: a written-off
// coupon reads as used (and as usable again once the write-off is undone); the cards of a phone
// come once each, with the balance after a deposit and the state after a loss (7, so that it
// may be found again) and after its cancellation; a point exchange lowers the member's points
// and his card's, and the sale's point movements move them by their signed value; a prize
// exchange is listed with its items' names.
TEST(TenantServerDemo, TheDemoCentreAnswersAsItsOwnBookingsLeaveIt)
{
    DemoCentre demo;
    FakeCenter &center = demo.center;
    const int port = demo.port;
    ASSERT_GT(port, 0);
    const std::string cardPath = "/cobalt-server/rpc/card";

    // Reads the coupon afresh on each call and returns its state code and name together, so one
    // comparison checks both.
    const auto coupon = [&] {
        const json read = Call(port, "BizJsonRPC.readTicketSendDetailByBarcode", json::array({"4020", "9000000000000201"}));
        return std::make_pair(read["result"]["state"]["stateCode"], read["result"]["state"]["stateName"]);
    };
    // The coupon's barcode travels in the memo of the order line; the same line is used to write
    // it off and to undo that.
    const json line = {{"orderNo", "O-1"}, {"orderDetailMemo", "9000000000000201"}, {"refundOrderNo", "R-1"}};
    EXPECT_EQ(coupon(), std::make_pair(json(1), json("启用")));
    Call(port, "BizJsonRPC.usedTicket", json::array({"4020", line}));
    EXPECT_EQ(coupon(), std::make_pair(json(3), json("已使用")));
    Call(port, "BizJsonRPC.antiUsedTicket", json::array({"4020", line}));
    EXPECT_EQ(coupon(), std::make_pair(json(1), json("启用")));

    const auto cardsOfPhone = [&] {
        return Call(port, "CardJsonRPC.findCardsByPhoneV2", json::array({"4020", "13900000002"}), {}, cardPath)["result"]
                   ["list"];
    };
    // The card starts at 35.5, so it holds 135.5 from here on; the loss and its cancellation must
    // not change that.
    Call(port, "CardRPC.deposit",
         json::array({{{"depositFid", "D-9"}, {"depositCustNum", 5002}, {"depositMoney", 100}}}), {}, cardPath);
    const json loss = {{"cardLossFid", "L-1"}, {"cardUserNum", 5002}};
    // The first entry is only a label for the state before any loss; the loop calls the server
    // just for the names that begin with "CardRPC.". The order counts, as each state builds on the
    // step before.
    const std::pair<const char *, std::pair<int, const char *>> steps[] = {
        {"after the deposit", {3, "初始化|启用"}},
        {"CardRPC.loss", {7, "初始化|启用|挂失"}},
        {"CardRPC.unloss", {3, "初始化|启用"}},
    };
    for (const auto &[step, state] : steps) {
        SCOPED_TRACE(step);
        if (std::string(step).starts_with("CardRPC."))
            Call(port, step, json::array({loss}), {}, cardPath);
        const json cards = cardsOfPhone();
        // One entry per card, in each state: the deposit and the loss must not make the card
        // appear twice.
        ASSERT_EQ(cards.size(), 1u) << cards.dump();
        EXPECT_DOUBLE_EQ(cards[0]["cardBalance"]["cardBalanceMoney"].get<double>(), 135.5);
        EXPECT_EQ(cards[0]["state"]["stateCode"], state.first);
        EXPECT_EQ(cards[0]["state"]["stateName"], state.second);
    }

    const json exchange = {{"consumePointFid", "P-1"}, {"customerId", "5001"}, {"consumePointCustNum", 5001},
                           {"consumePointPoint", 100.0}, {"consumePointItemNum", 76}, {"type", "USE"}};
    Call(port, "CustomerRPC.saveConsumePoints", json::array({{{"list", json::array({exchange})}}}));
    const json member = Call(port, "CustomerRPC.readByPhoneV2", json::array({{{"phone", "13900000001"}}}));
    // The member had 860 points and the exchange takes 100. The figure is kept on the member and
    // on his card, so both are read.
    EXPECT_DOUBLE_EQ(member["result"]["result"]["point"].get<double>(), 760) << member.dump();
    EXPECT_DOUBLE_EQ(member["result"]["result"]["cardUser"]["cardBalance"]["cardBalancePoint"].get<double>(), 760);

    // Point movements as the till signs them: a sale earns 45 (GET) and pays with 100 (USE of
    // -100); its return gives the 100 back (USE of their magnitude) and takes the 45 (GET of -45).
    const struct
    {
        const char *type;
        const char *number;
        int points;
        // The balance expected after the movement, running on from the 760 above: 760 + 45 = 805,
        // 805 - 100 = 705, 705 + 100 = 805, 805 - 45 = 760. The sign of the points decides the
        // direction, not the type.
        double after;
    } movements[] = {
        {"GET", "5-0001", 45, 805}, {"USE", "5-0001C", -100, 705}, {"USE", "R5-0001C", 100, 805},
        {"GET", "R5-0001", -45, 760},
    };
    for (const auto &m : movements) {
        SCOPED_TRACE(m.number);
        Call(port, "CustomerRPC.addPoint",
             json::array({{{"customerId", "5001"}, {"type", m.type}, {"refBillNo", m.number},
                           {"pointValue", m.points}, {"checkBillNo", true}}}));
        const json read = Call(port, "CustomerRPC.readByPhoneV2", json::array({{{"phone", "13900000001"}}}));
        EXPECT_DOUBLE_EQ(read["result"]["result"]["point"].get<double>(), m.after) << read.dump();
        EXPECT_DOUBLE_EQ(read["result"]["result"]["cardUser"]["cardBalance"]["cardBalancePoint"].get<double>(),
                         m.after);
    }

    // The upload carries item numbers only; the names checked below are looked up by the centre,
    // 77 for the item and 76 for the one exchanged.
    Call(port, "PosExchangeActivityRPC.upload",
         json::array({{{"itemNum", 77}, {"exchangeItemNum", 76}, {"tillRecordNo", "T-1"}, {"posExchangeNo", "DJ0001"}}}));
    const json page = Call(port, "PosExchangeActivityRPC.pageRecord", json::array({{{"pageNumber", 1}, {"pageSize", 10}}}));
    const json &listed = page["result"]["result"]["content"]["list"];
    ASSERT_EQ(listed.size(), 1u) << page.dump();
    EXPECT_EQ(listed[0]["posItem"]["itemName"], "矿泉水550ml");
    EXPECT_EQ(listed[0]["exchangePosItem"]["itemName"], "纯净水550ml");
    center.Stop();
}

// With a state file the uploads, the card ledger and the records the calls made outlive the
// server: a restarted server on the same file holds the uploaded shift, the card's balance after
// its deposit, the stock-check order the till created (and numbers the next one after it), the
// storehouse the till gave its machine, and again after a second restart; a set no call changed
// stays the data folder's. A file that is not a state is refused by name.
TEST(TenantServerDemo, TheStateFileKeepsUploadsLedgersAndMadeRecordsForTheNextServer)
{
    testsupport::TempDir dir;
    const auto file = dir / "state.json";
    const json shift = {{"shiftTableBizday", "20261219"}, {"shiftTableNum", 1}, {"shiftTableTerminalId", "MAC1"}};
    const json order = {{"javaClass", "com.tarvik.module.export.CheckOrder"},
                        {"systemBookCode", "4020"},
                        {"branchNum", 1},
                        {"storehouseNum", 1},
                        {"checkOrderScope", "全场盘点"}};
    // The state file is set after the data folder, so the kept records lie over the folder's, and
    // both are in place before the first call is served. EXPECT is used because an ASSERT can't
    // return from a lambda that yields a value.
    const auto start = [&](FakeCenter &center, TenantServer &server) {
        server.LoadDataFolder("4020", testsupport::InSource("tools/fakecenter/demo"), "MAC1");
        server.SetStateFile(file);
        const int port = center.Start(0);
        EXPECT_GT(port, 0);
        return port;
    };
    {
        // The inner scope destroys the first server before the next one opens the same file.
        FakeCenter center;
        TenantServer server(center);
        const int port = start(center, server);
        Call(port, "ShiftTableRPC.upload", json::array({shift}));
        Call(port, "CardRPC.deposit",
             json::array({{{"depositFid", "D-7"}, {"depositCustNum", 5002}, {"depositMoney", 10}}}), {},
             "/cobalt-server/rpc/card");
        EXPECT_EQ(Call(port, "BizJsonRPC.saveOrUpdateCheckOrderV2", json::array({"4020", order}))["result"]
                      ["checkOrderFid"],
                  "PD1");
        Call(port, "BizJsonRPC.updatePosMachineV2",
             json::array({"4020", {{"posMachineTerminalId", "MAC1"}, {"storehouseNum", 9}}}));
        center.Stop();
    }
    // The second run makes no bookings, only reads; the third shows that loading and stopping
    // neither loses nor doubles what the file holds.
    for (const char *run : {"the second run", "the third run"}) {
        SCOPED_TRACE(run);
        FakeCenter center;
        TenantServer server(center);
        const int port = start(center, server);
        TenantState &tenant = server.Tenant("4020");
        EXPECT_EQ(tenant.StoredCount(stored::kShifts), 1u);
        // 35.5 from the data folder plus the deposit of 10. Applying the kept deposit once more on
        // loading would give 55.5.
        EXPECT_DOUBLE_EQ(cards::Balance(tenant, 5002), 45.5);
        EXPECT_TRUE(tenant.Ledger(cards::kCardLedger).Find("deposit", "D-7"));
        const json found = Call(port, "BizJsonRPC.findCheckOrders", json::array({"4020", 1, nullptr, nullptr, 0, false}));
        ASSERT_EQ(found["result"]["list"].size(), 1u) << found.dump();
        EXPECT_EQ(found["result"]["list"][0]["checkOrderFid"], "PD1");
        EXPECT_EQ(tenant.Machine("MAC1")["storehouseNum"], 9);
        center.Stop();
    }
    {
        FakeCenter center;
        TenantServer server(center);
        const int port = start(center, server);
        // PD1 came from an earlier server, so the next number must be worked out from the kept
        // records and not from a counter that restarts with the process.
        EXPECT_EQ(Call(port, "BizJsonRPC.saveOrUpdateCheckOrderV2", json::array({"4020", order}))["result"]
                      ["checkOrderFid"],
                  "PD2")
            << "a restarted centre never gives a number twice";
        center.Stop();
    }
    FakeCenter center;
    TenantServer server(center);
    server.LoadDataFolder("4020", testsupport::InSource("tools/fakecenter/demo"), "MAC1");
    server.SetStateFile(file);
    // This last server is never started; the file is read directly to see what is stored rather
    // than what is served.
    const json kept = json::parse(std::ifstream(file));
    EXPECT_FALSE(kept["tenants"]["4020"]["dataSets"].contains("posItems")) << "no call changed the items";
    // The two orders made above, PD1 and PD2.
    EXPECT_EQ(kept["tenants"]["4020"]["dataSets"]["checkOrders"].size(), 2u);

    // Valid JSON of the wrong shape, so the refusal must come from checking the content and not
    // from a parse error.
    std::ofstream(dir / "other.json") << R"({"list": []})";
    EXPECT_THAT([&] { server.SetStateFile(dir / "other.json"); },
                ::testing::ThrowsMessage<std::runtime_error>(HasSubstr("other.json")));
}

// Runs the real program with command-line options, so that option reading, the data folder, the
// generated items and the journal file are tested together.
TEST(TenantServerProcess, ServesADataFolderAndGeneratedItemsInPages)
{
    testsupport::TempDir dir;
    std::filesystem::create_directories(dir / "data");
    std::ofstream(dir / "data" / "tenant.json") << R"({"branchNum": 5})";
    std::ofstream(dir / "data" / "posMachines.json") << R"([{"posMachineTerminalId": "MAC1"}])";
    std::ofstream(dir / "data" / "branchs.json") << R"([{"branchNum": 5, "branchName": "五店"}])";
    // The port is chosen here because the child can't report one back; it is passed on the command
    // line.
    const int port = FreePort();
    const std::string journal = (dir / "journal.log").string();
    const std::string data = (dir / "data").string();
    const std::string program = testsupport::InBuild(FAKECENTER_BIN);
    const std::string portText = std::to_string(port);

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child only redirects its output and replaces itself with the program. Its strings are
    // built before the fork, and if exec fails it leaves by _exit, so that it doesn't run the test
    // program's exit handlers or carry on as a second test run.
    if (child == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, STDOUT_FILENO);
        ::execl(program.c_str(), program.c_str(), "--tenant", "4020", "--data", data.c_str(),
                "--items", "1000", "--port", portText.c_str(), "--journal", journal.c_str(),
                static_cast<char *>(nullptr));
        ::_exit(127);
    }
    // Ends the child and waits for it on each way out of the test, including a failed ASSERT, so
    // no server or zombie process is left behind.
    struct Stop
    {
        pid_t Pid;
        ~Stop()
        {
            ::kill(Pid, SIGTERM);
            ::waitpid(Pid, nullptr, 0);
        }
    } stop{child};

    json first;
    // Up to 100 tries with 50 ms between them, about five seconds, since the child needs time to
    // start listening.
    for (int attempt = 0; attempt < 100; ++attempt) {
        first = Call(port, "BranchRPC.query", json::array({json::object()}));
        if (first.is_object())
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_TRUE(first.is_object()) << "fakecenter did not start";
    EXPECT_EQ(first["result"]["result"]["list"][0]["branchName"], "五店");

    // A set, because the boundary items come twice.
    std::set<long long> seen;
    long long from = 0;
    int pages = 0;
    for (;;) {
        const json reply = Call(port, "PosBasicDataRPC.findPosItem",
                                json::array({{{"itemNum", from}, {"batchSize", 300}}}));
        const auto nums = ItemNums(reply);
        ++pages;
        seen.insert(nums.begin(), nums.end());
        // A page below the batch size is the last one. The page limit ends the loop should the
        // server keep sending full pages.
        if (nums.size() < 300 || pages > 10)
            break;
        // Goes on from the last item itself, which the next page repeats. With items 1 to 1000 the
        // pages are 1-300, 300-599, 599-898 and 898-1000: 1003 entries in four pages, 1000 of them
        // distinct.
        from = nums.back();
    }
    EXPECT_EQ(seen.size(), 1000u);
    EXPECT_EQ(pages, 4);
    const json prices = Call(port, "PosBasicDataRPC.findStoreMatrix",
                             json::array({{{"itemNum", 0}, {"branchNum", 5}}}));
    // This list comes whole, with a row for each generated item, as the request names no batch
    // size.
    EXPECT_EQ(prices["result"]["result"]["list"].size(), 1000u);
    const json tenth = Call(port, "PosBasicDataRPC.findPosItem",
                            json::array({{{"itemNum", 10}, {"batchSize", 1}}}));
    EXPECT_EQ(tenth["result"]["result"]["list"][0]["posItemGrades"]["list"].size(), 1u);

    // Read while the server still runs, so each call's line must already have been written out
    // when its reply has arrived.
    std::ifstream in(journal);
    std::string line;
    int lines = 0;
    while (std::getline(in, line)) {
        ++lines;
        EXPECT_TRUE(json::parse(line, nullptr, false).contains("method"));
    }
    // The pages plus three single calls: the branch query, the price list and the tenth item, 4 +
    // 3 = 7. Start-up attempts that found no listener never reached the server and leave no line.
    EXPECT_EQ(lines, pages + 3 + static_cast<int>(seen.empty()));
}

} // namespace
} // namespace fakecenter
