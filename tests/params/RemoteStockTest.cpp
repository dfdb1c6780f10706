// The business server's stock read through the real client against the tenant server on
// loopback: one item's record, the stock rows of a branch, an item's batches, and the record
// the cost and amount functions read when their caller gives none.
#include "LoopbackCaller.h"
#include "TillFixture.h"
#include "fakecenter/tenant/TenantServer.h"
#include "params/items/ItemRules.h"
#include "params/items/RemoteStock.h"
#include "params/items/StockFigures.h"
#include "services/retail/BizJsonRpcService.h"

#include <gtest/gtest.h>

namespace params::testing {
namespace {

using fakecenter::TenantFault;
using nlohmann::json;

// Must match the storehouseNum of the rows in the server's data set. It is also the one storehouse
// put into the till's cached list, so any other number is unknown to the till.
constexpr int kStorehouse = 3;

class RemoteStockTest : public TillTest
{
protected:
    RemoteStockTest()
        : server(center)
    {
        // The center has to be started before the caller is made, because the caller is built with
        // the port the center listens on.
        center.Start(0);
        callers = std::make_unique<LoopbackCaller>(center.Port());
        biz = services::CoBizJsonRpcService::Create(*callers);
        // Item 21 has money 30 for an amount of 4, a cost of 7.5. That differs from the default
        // cost price of 4.40 set below, so a test can tell which source a figure came from.
        server.Tenant("4020").SetDataSet("inventories", json::parse(R"([
            {"branchNum":5,"storehouseNum":3,"itemNum":21,"inventoryAmount":4,"inventoryMoney":30,
             "inventoryLnDetails":{"list":[{"inventoryLnDetailLotNumber":"L1","inventoryLnDetailAmount":4}]}},
            {"branchNum":5,"storehouseNum":3,"itemNum":34,"inventoryAmount":2,"inventoryMoney":2}])"));
        model::TPosItemArray items;
        for (int num : {21, 34}) {
            model::TPosItem *item = AddItem(items, num, "S" + std::to_string(num));
            item->ItemCostMode = "加权平均法";
            item->ItemCostPrice = 4.40;
        }
        PutItems(items);
        auto storehouses = std::make_unique<model::TStorehouseArray>();
        storehouses->Add()->StorehouseNum = kStorehouse;
        PutList(cachekey::Storehouses, std::move(storehouses));
        state.LocalData = false;
    }
    // The reader set by the last test captures the fixture, so it is taken away here; otherwise a
    // later test could call into a destroyed object.
    ~RemoteStockTest() override { SetStockRecordReader({}); }

    // Counts what reached the server according to its journal, so a call the till answers by
    // itself does not show up.
    std::size_t Reads() const { return server.JournalOf("BizJsonRPC.readInventory").size(); }

    fakecenter::FakeCenter center;
    fakecenter::TenantServer server;
    std::unique_ptr<LoopbackCaller> callers;
    std::unique_ptr<services::IBizJsonRpcService> biz;
};

TEST_F(RemoteStockTest, OneItemsRecordIsNullForWhatTheTillOrTheServerDoesNotKnowAndForAFailure)
{
    RemoteStock stock(*biz);
    auto record = stock.ReadItemInventory(kStorehouse, 21);
    ASSERT_TRUE(record);
    EXPECT_DOUBLE_EQ(record->InventoryAmount, 4);
    EXPECT_EQ(stock.ReadItemInventory(9, 21), nullptr) << "unknown storehouse";
    EXPECT_EQ(stock.ReadItemInventory(kStorehouse, 99), nullptr) << "unknown item";
    // Just the first call went out. The unknown storehouse 9 and the unknown item 99 were answered
    // with null from the till's own lists, without a request.
    EXPECT_EQ(Reads(), 1u);

    // The same lost reply is planned for both calls to show the difference between them:
    // ReadItemInventory turns the failure into null, while ReadRemoteItemInventory lets the
    // exception out.
    server.PlanFault("BizJsonRPC.readInventory", TenantFault{TenantFault::Kind::DropBeforeReply});
    EXPECT_EQ(stock.ReadItemInventory(kStorehouse, 21), nullptr);
    server.PlanFault("BizJsonRPC.readInventory", TenantFault{TenantFault::Kind::DropBeforeReply});
    EXPECT_THROW(stock.ReadRemoteItemInventory(kStorehouse, 21), core::Exception);
}

TEST_F(RemoteStockTest, StockRowsAskForThisTillsBranchUnlessOneIsGivenAndBatchesWithTheFlagSet)
{
    RemoteStock stock(*biz);
    // With no branch given, the session's branch 5 is sent, and the missing storehouse and item go
    // out as 0. Both rows of the data set match.
    EXPECT_EQ(stock.FindInventoriesRemote("4020", std::nullopt, std::nullopt, std::nullopt)->Count(), 2);
    EXPECT_EQ(server.JournalOf("BizJsonRPC.findInventoryByBranchAndItem").back().Params,
              json::array({"4020", 5, 0, 0}));
    // The given branch 7 replaces the till's own. The data set has no row for it, so the result is
    // an empty list and not null.
    EXPECT_EQ(stock.FindStorehouseInventories("4020", 7, kStorehouse, 21)->Count(), 0);
    EXPECT_EQ(server.JournalOf("BizJsonRPC.findInventoryByBranchAndItem").back().Params,
              json::array({"4020", 7, kStorehouse, 21}));

    // Here the storehouse and item numbers travel as strings, unlike in the call above. The one
    // batch is "L1" of item 21.
    EXPECT_EQ(stock.FindStoreItemBatches("4020", kStorehouse, 21)->Count(), 1);
    EXPECT_EQ(server.JournalOf("BizJsonRPC.findInventoryLnDetails").back().Params,
              json::array({"4020", "3", "21", true}));
}

TEST_F(RemoteStockTest, TheCostAndAmountFunctionsReadTheServersRecordOnlyWhenOnlineAndGivenNone)
{
    // No reader: the default cost price as before.
    EXPECT_DOUBLE_EQ(GetItemCostPrice(kStorehouse, 21, "", nullptr), 4.40);

    SetStockRecordReader([this](int storehouseNum, int itemNum) {
        return RemoteStock(*biz).ReadInventoryRemote(storehouseNum, itemNum);
    });
    // 30 / 4 = 7.5 from the server's record, no longer the item's 4.40.
    EXPECT_DOUBLE_EQ(GetItemCostPrice(kStorehouse, 21, "", nullptr), 7.5);
    EXPECT_DOUBLE_EQ(GetItemInventoryAmount(kStorehouse, 21, 0, false, "", nullptr, ""), 4);
    EXPECT_DOUBLE_EQ(GetItemInventoryAbbr(kStorehouse, 34, 0, nullptr, "")->Amount, 2);
    // One read for each of the three calls above: the record is not kept between them, even for
    // the same item.
    EXPECT_EQ(Reads(), 3u);

    // A record from the caller is used as it is.
    model::TInventory given;
    given.InventoryAmount = 2;
    given.InventoryMoney = 3;
    // 3 / 2 = 1.5 from the caller's record. The reader is still set, yet the count stays at 3.
    EXPECT_DOUBLE_EQ(GetItemCostPrice(kStorehouse, 21, "", &given), 1.5);
    EXPECT_EQ(Reads(), 3u);

    // A failed read reaches the caller.
    server.PlanFault("BizJsonRPC.readInventory", TenantFault{TenantFault::Kind::ErrorWithCode, 5, "忙"});
    // The failure must not be hidden behind the default of 4.40, which would pass for a real cost.
    EXPECT_THROW(GetItemCostPrice(kStorehouse, 21, "", nullptr), core::Exception);

    // On its own data the till keeps the default cost price and reads nothing.
    state.LocalData = true;
    // Counted afresh, so the check does not depend on whether the failed call above was entered in
    // the journal.
    const std::size_t before = Reads();
    EXPECT_DOUBLE_EQ(GetItemCostPrice(kStorehouse, 21, "", nullptr), 4.40);
    EXPECT_EQ(Reads(), before);
}

} // namespace
} // namespace params::testing
