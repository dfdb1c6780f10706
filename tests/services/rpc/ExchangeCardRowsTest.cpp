// The member service's times-card rows through the real client against the tenant server's
// times-card routes on loopback: what each row sends, how it reads the centre's answer, the
// time-out it leaves on the member-centre caller and the label of its failure line; and the
// times-card transfer objects read and written on their own.
#include "TenantFixture.h"
#include "fakecenter/tenant/ExchangeCardLedger.h"
#include "services/rpc/MemberRpcService.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

namespace services::rpc {
namespace {

using fakecenter::TenantFault;
using shell::THostServices;
using ::testing::HasSubstr;
namespace xc = fakecenter::exchange_cards;

// GoogleTest builds a new fixture object for each TEST_F, so the constructor's card type and card
// are put in again ahead of every case. The balances, stock counts and look-up keys asserted below
// all start from those two records.
class ExchangeCardRowsTest : public testing::TenantFixture
{
protected:
    ExchangeCardRowsTest()
        : service(CoMemberRpcService::Create(*host))
    {
        // Type T1 has a stock of 10, the last argument, which bounds the reservations in the stock
        // case. A price of 100 for 10 times makes one use worth 10, and the split money asserted
        // after a use rests on that.
        xc::AddCardType(tenant(),
                        {{"id", "T1"}, {"name", "洗车10次"}, {"enable", true}, {"allowOfflinePurchase", true},
                         {"sellPrice", 100}, {"exchangeTime", 10}, {"dayExchangeTimeLimit", -1}},
                        10);
        // The cases find K1 by its member id, its phone and its printed number, so a value changed
        // here has to be changed in their calls and expected texts too.
        xc::AddCard(tenant(), {{"cardId", "K1"}, {"customerId", "C1"}, {"cardTypeName", "洗车10次"},
                               {"cardPrintedNum", "66000111"}, {"phone", "13800000001"}, {"stateCode", 1},
                               {"initTime", 10}, {"balanceTime", 10}, {"dayExchangeTimeLimit", -1},
                               {"sellPrice", 100}});
    }
    fakecenter::TenantState &tenant() { return server.Tenant(testing::kBook); }
    // The time-out is set and read on this caller, and the port is changed on it, so it has to be
    // the one the service sends through.
    TJsonCaller &crm() { return Caller(THostServices::Caller::Crm); }

    // The base fixture is built before this member and destroyed after it, so the host passed to
    // Create is there for the service's whole life.
    std::unique_ptr<IMemberRpcService> service;
};

// Each row runs twice: once against a working centre for the call count and the time-out, then
// against a planned error for the raising and the log line.
TEST_F(ExchangeCardRowsTest, EveryRowCallsItsMethodLeavesTenSecondsAndLogsItsLabel)
{
    // These values fit the seeded card and type, so the first run of the table goes through
    // without an exception: one use out of a balance of 10, and a sale of the existing type T1.
    json::TExchangeCardConsumeSaveDTO use;
    use.CardId = "K1";
    use.RelationOrderNo = "O1";
    use.Times = 1;
    json::TExchangeCardTypeRequest sale;
    sale.CardTypeId = "T1";
    sale.BillNo = "B1";
    // Starts non-empty on purpose: the last purchase call is the failing one, so the empty text
    // checked after the loop shows the row clears it even when no answer arrives.
    std::string text = "x";
    struct Row
    {
        const char *Method;
        const char *Label;
        std::function<void()> Call;
        // False only for the count of enabled cards, which swallows the failure; its log line is
        // checked all the same.
        bool Raises = true;
    };
    IMemberRpcService &m = *service;
    // Label is a column of its own because it can't be derived from Method: the purchase row logs
    // the "CustomerRPC." prefix, the others leave their prefix out. The lambdas capture by
    // reference, so the requests they use must stay declared above the table.
    const Row rows[] = {
        {"CustomerRPC.findAllowOfflinePurchaseExchangeCardType", "findAllowOfflinePurchaseExchangeCardType RPC ERROR：",
         [&] { m.FindAllowOfflinePurchaseExchangeCardType("4020"); }},
        {"CustomerRPC.purchaseExchangeCard", "CustomerRPC.purchaseExchangeCard RPC ERROR：",
         [&] { m.PurchaseExchangeCard("4020", sale, text); }},
        {"CustomerRPC.countEnableCard", "countEnableCard RPC ERROR：", [&] { m.CountEnableCard("4020", "C1"); }, false},
        {"CustomerRPC.findEnableCard", "findEnableCard RPC ERROR：", [&] { m.FindEnableCard("4020", "1", ""); }},
        {"CustomerRPC.readExchangeCard", "readExchangeCard RPC ERROR：", [&] { m.ReadExchangeCard("4020", "x", "", ""); }},
        {"CustomerRPC.saveExchangeCardConsume", "saveExchangeCardConsume RPC ERROR：",
         [&] { m.SaveExchangeCardConsume("4020", use); }},
        {"CustomerRPC.findExchangeCardConsumes", "findExchangeCardConsumes RPC ERROR：",
         [&] { m.FindExchangeCardConsumes("4020", "O1"); }},
        {"ExchangeCardTypeRPC.inventoryUpdate", "inventoryUpdate RPC ERROR：", [&] { m.InventoryUpdate("4020", "T1", 0); }},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.Method);
        // A value no row sets, put back for each row; otherwise the 10000 left by the previous row
        // would satisfy the check below.
        crm().SetReadTimeout(1234);
        const std::size_t before = server.JournalOf(row.Method).size();
        EXPECT_NO_THROW(row.Call());
        EXPECT_EQ(server.JournalOf(row.Method).size(), before + 1);
        EXPECT_EQ(crm().ReadTimeout(), 10000);

        // Planned only after the clean call, which must not meet it.
        server.PlanFault(row.Method, {TenantFault::Kind::ErrorWithCode, 501, "维护中"});
        if (row.Raises)
            EXPECT_THROW(row.Call(), std::exception);
        else
            EXPECT_NO_THROW(row.Call());
        EXPECT_THAT(LogText(), HasSubstr(std::string(row.Label) + "501 : 维护中"));
    }
    EXPECT_EQ(text, "") << "the text result is emptied at the start";
}

TEST_F(ExchangeCardRowsTest, TheStockChangeSendsAWholeCountAwayFromZero)
{
    // The order and the sum matter: the reservations add up on the server. 2.9995 goes out as 3
    // and -2.9995 as -3, while 0.0005 becomes 0, so a fraction is not simply pushed up to the next
    // whole number.
    const struct
    {
        double Count;
        const char *Sent;
    } cases[] = {{5, "5"}, {0.0005, "0"}, {-1, "-1"}, {2.9995, "3"}, {-2.9995, "-3"}, {0, "0"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Count);
        EXPECT_TRUE(service->InventoryUpdate("4020", "T1", c.Count));
        // Compared as text, so a count written as 5.0 or in quotes would fail.
        EXPECT_EQ(LastParams("ExchangeCardTypeRPC.inventoryUpdate"),
                  std::string(R"([{"exchangeCardTypeId":"T1","addCount":)") + c.Sent + "}]");
    }
    // 5 + 0 - 1 + 3 - 3 + 0 = 4.
    EXPECT_EQ(xc::Reserved(tenant(), "T1"), 4);
    // 4 already reserved plus 7 makes 11, one more than the stock.
    EXPECT_THROW(service->InventoryUpdate("4020", "T1", 7), std::exception) << "beyond the stock of 10";
    EXPECT_EQ(xc::Reserved(tenant(), "T1"), 4) << "a refused reservation changes nothing";
}

TEST_F(ExchangeCardRowsTest, NullResultsGiveEmptyListsOrNothingAndTheCountSurvivesAClosedPort)
{
    // The methods named here answer with a null result. Lists come back empty, but the consumption
    // query returns no value at all, which its callers can tell from an empty list.
    tenant().SetDataSet("exchangeNullResults",
                        {"CustomerRPC.findAllowOfflinePurchaseExchangeCardType", "CustomerRPC.findEnableCard",
                         "CustomerRPC.findExchangeCardConsumes", "CustomerRPC.readExchangeCard"});
    EXPECT_TRUE(service->FindAllowOfflinePurchaseExchangeCardType("4020").empty());
    EXPECT_TRUE(service->FindEnableCard("4020", "13800000001", "").empty());
    EXPECT_FALSE(service->FindExchangeCardConsumes("4020", "O1").has_value());
    EXPECT_EQ(service->ReadExchangeCard("4020", "66000111", "", ""), nullptr);
    // Must come before the next query, which needs a real answer without records and not a null
    // one.
    tenant().SetDataSet("exchangeNullResults", nlohmann::json::array());

    const auto none = service->FindExchangeCardConsumes("4020", "O9");
    ASSERT_TRUE(none.has_value()) << "a result without records: an empty list";
    EXPECT_TRUE(none->empty());

    // Counting 1 while the centre answers shows that the 0 further down comes from the failed
    // connection and not from a member without cards.
    EXPECT_EQ(service->CountEnableCard("4020", "C1"), 1);
    EXPECT_EQ(LastParams("CustomerRPC.countEnableCard"), R"([{"customerId":"C1"}])");
    // Kept to the end because the caller stays on the dead port. A count of 0 is therefore no
    // proof that the member has no cards.
    crm().Update([](TJsonCallerSettings &s) { s.Port = 1; });
    EXPECT_EQ(service->CountEnableCard("4020", "C1"), 0);
}

TEST_F(ExchangeCardRowsTest, CardsAreFoundByPhonePaycodeOrTypedCodeAndUsesAreBookedAndFoundAgain)
{
    // Only the key that is filled goes out: a phone alone here, and for a paycode the pair of
    // "paycode" and "clear".
    const auto byPhone = service->FindEnableCard("4020", "13800000001", "");
    ASSERT_EQ(byPhone.size(), 1u);
    EXPECT_EQ(byPhone[0].CardId, "K1");
    EXPECT_EQ(LastParams("CustomerRPC.findEnableCard"), R"([{"phone":"13800000001"}])");
    service->FindEnableCard("4020", "", "28123456");
    EXPECT_EQ(LastParams("CustomerRPC.findEnableCard"), R"([{"paycode":"28123456","clear":true}])");

    const auto typed = service->ReadExchangeCard("4020", "66000111", "", "");
    ASSERT_NE(typed, nullptr);
    EXPECT_EQ(typed->BalanceTime, 10);
    EXPECT_EQ(LastParams("CustomerRPC.readExchangeCard"), R"(["66000111","",""])");
    // The method takes the member id before the card id, but the wire wants them the other way
    // round; two different values make a swap visible.
    ASSERT_NE(service->ReadExchangeCard("4020", "", "C1", "K1"), nullptr);
    EXPECT_EQ(LastParams("CustomerRPC.readExchangeCard"), R"(["","K1","C1"])") << "card id before member id";

    json::TExchangeCardConsumeSaveDTO use;
    use.ShiftTableBizday = "20261218";
    use.ShiftTableNum = "1";
    use.CardId = "K1";
    use.RelationOrderNo = "O1";
    use.StorehouseNum = 3;
    use.BranchNum = 2;
    use.Times = 2;
    // The fields are, in order, amount, price, item number, grade number, times and name; the name
    // is the one that must stay off the wire.
    use.ItemNumExchange.push_back({2.6, 5, 101, 0, 2, "苹果"});
    // The save still succeeds after this tiny time-out, and the row is expected to put its own ten
    // seconds in place before it sends.
    crm().SetReadTimeout(1);
    const auto record = service->SaveExchangeCardConsume("4020", use);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(server.JournalOf("CustomerRPC.saveExchangeCardConsume").back().ToJson().dump().find("苹果"),
              std::string::npos)
        << "the voucher's names are not sent";
    // The record holds the balance before the use: 10, less 2 times, leaves the 8 read from the
    // server's state. The split money is 100 / 10 * 2 = 20.
    EXPECT_EQ(record->PreviousBalanceTime, 10);
    EXPECT_EQ(record->Times, 2);
    EXPECT_DOUBLE_EQ(record->SellPriceSplitMoney, 20);
    EXPECT_EQ(xc::Card(tenant(), "K1")["balanceTime"], 8);
    const auto found = service->FindExchangeCardConsumes("4020", "O1");
    ASSERT_TRUE(found.has_value());
    ASSERT_EQ(found->size(), 1u);
    EXPECT_EQ((*found)[0].RelationOrderNo, "O1");
    // the centre's answer to the same relation number proves the first send, never a refusal
    EXPECT_THROW(service->SaveExchangeCardConsume("4020", use), services::rpc::EExchangeUseBooked)
        << "one use per order";
    // Still 8 and not 6: the repeated send took nothing from the card.
    EXPECT_EQ(xc::Card(tenant(), "K1")["balanceTime"], 8);
}

TEST(ExchangeCardJsonTest, ReadersFollowTheCentresForms)
{
    // The channel list turns into one text: OFFLINE and ONLINE are translated and joined with a
    // comma, and a channel the reader doesn't know is dropped, which leaves an empty text when it
    // is the only one.
    const TJsonValue type = TJsonValue::parse(R"({"id":"T1","name":"n","enable":true,"sellPrice":9.9,
        "channel":{"list":["OFFLINE","ONLINE","OTHER"]},"purchaseFrom":{"time":0}})");
    const auto t = json::TExchangeCardType::FromJson(&type);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->Channel, "线下,线上");
    EXPECT_DOUBLE_EQ(t->SellPrice, 9.9);
    const TJsonValue other = TJsonValue::parse(R"({"channel":{"list":["OTHER"]}})");
    EXPECT_EQ(json::TExchangeCardType::FromJson(&other)->Channel, "");

    // Covers the forms a list can take: wrapped with or without "javaClass", holding an entry that
    // is no object, and an empty text in place of the wrapper.
    const TJsonValue card = TJsonValue::parse(R"({"cardId":"K","itemNums":{"javaClass":"java.util.ArrayList","list":[101,102]},
        "itemExchangeable":{"list":[{"itemNum":101},{"itemNum":102,"exchangeableTimes":0},7]},
        "itemGradeNums":""})");
    const auto c = json::TExchangeCardDTO::FromJson(&card);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->ItemNums, "101,102");
    EXPECT_EQ(c->ItemGradeNums, "");
    ASSERT_EQ(c->ItemExchangeable.size(), 2u) << "entries that are not objects skipped";
    // A missing "exchangeableTimes" reads as -1 and an explicit 0 stays 0, so the two must not be
    // merged.
    EXPECT_EQ(c->ItemLimit(101), -1);
    EXPECT_EQ(c->ItemLimit(102), 0);
    EXPECT_TRUE(c->HasItemExchangeable);
    EXPECT_FALSE(c->HasItemGradeExchangeable);
    EXPECT_EQ(json::TExchangeCardDTO::FromJson(nullptr), nullptr);
    EXPECT_TRUE(json::TExchangeCardDTO::FromResultList(nullptr).empty());
}

TEST(ExchangeCardJsonTest, WritersKeepTheCentresOrder)
{
    // Fields are set in another order than they are written, and the amount is left at its default
    // of 1. Comparing the whole text pins the key order as well as the values.
    json::TExchangeCardTypeRequest sale;
    sale.CustomerId = "C1";
    sale.BillNo = "B1";
    sale.CardTypeId = "T1";
    sale.PaymentType = "现金";
    sale.BranchNum = 2;
    sale.AccountBranchNum = 99;
    sale.ShiftTableNum = "1";
    sale.ShiftTableBizday = "20261218";
    EXPECT_EQ(sale.ToJson().dump(),
              R"({"javaClass":"com.tarvik.module.cpp.export.dto.ExchangeCardConsumeSaveDTO","customerId":"C1",)"
              R"("billNo":"B1","cardTypeId":"T1","paymentType":"现金","branchNum":2,"amount":1,)"
              R"("accountBranchNum":99,"shiftTableNum":"1","shiftTableBizday":"20261218"})");

    json::TExchangeCardConsumeSaveDTO use;
    // Empty texts and zero numbers are still written; only the payment code and the goods list
    // drop out when empty.
    use.CardId = "K";
    use.Times = 0;
    EXPECT_EQ(use.ToJson().dump(),
              R"({"javaClass":"com.tarvik.module.cpp.export.dto.ExchangeCardConsumeSaveDTO","shiftTableBizday":"",)"
              R"("shiftTableNum":"","cardId":"K","memo":"","relationOrderNo":"","storehouseNum":0,"branchNum":0,"times":0})")
        << "no goods list and no payment code when empty";
    use.Paycode = "28";
    // The price is a double and is written as 2.0, the whole-number fields without a fraction, and
    // the name "x" not at all.
    use.ItemNumExchange.push_back({1.5, 2, 3, 4, 1, "x"});
    const TJsonValue written = use.ToJson();
    EXPECT_EQ(written["paycode"], "28");
    EXPECT_EQ(written["itemNumExchange"].dump(),
              R"({"javaClass":"java.util.ArrayList","list":[{"javaClass":"com.tarvik.module.card.dto.ExchangeCardItemNumExchangeSaveDTO",)"
              R"("itemAmount":1.5,"itemPrice":2.0,"itemNum":3,"itemGradeNum":4,"detailTimes":1}]})");
}

} // namespace
} // namespace services::rpc
