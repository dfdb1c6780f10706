// The sale screen's refresh of an item's stock from the synchronisation server, on the real
// database over real HTTP against the tenant server: the server's valid rows of the item (and of
// a kit's components) land in the local stock table, an answer without rows removes the local
// rows, and a failing server is only logged and stores nothing.
#include "MainFixture.h"

#include "localdb/stock/LocalInventoryService.h"
#include "params/session/SessionState.h"
#include "sale/SalePorts.h"
#include "services/rpc/SynchRpcService.h"
#include "shell/wiring/StockWiring.h"

#include <gmock/gmock.h>

namespace shell::maintest {
namespace {

using fakecenter::TenantFault;
using nlohmann::json;
using ::testing::HasSubstr;

class StockSyncTest : public MainTest
{
protected:
    void SetUp() override
    {
        MainTest::SetUp();
        Serve(json::parse(R"([{"branchNum":7,"storehouseNum":3,"itemNum":11,"systemBookCode":"1001",
                               "inventoryAmount":6,"inventoryMoney":12},
                              {"branchNum":7,"storehouseNum":3,"itemNum":12,"systemBookCode":"1001",
                               "inventoryAmount":9,"inventoryMoney":9},
                              {"branchNum":7,"storehouseNum":3,"itemNum":14,"systemBookCode":"1001",
                               "inventoryAmount":4,"inventoryMoney":4}])"));
        center.Start(0);
        host = &TenantServerHost(hosts, center.Port());
        synch = services::rpc::CoSynchRpcService::Create(*host);
    }

    void Serve(json rows) { server.Tenant("1001").SetDataSet("inventories", std::move(rows)); }

    static double Stored(int itemNum)
    {
        return localdb::TLocalInventoryService().GetInventoryAmount("1001", 7, 3, itemNum);
    }

    //! Stores local rows of the items with the amount, as an earlier download left them.
    static void StoreLocally(std::initializer_list<int> itemNums, double amount)
    {
        model::TSynchBasic set;
        auto rows = std::make_unique<model::TInventoryArray>();
        for (int itemNum : itemNums) {
            model::TInventory *row = rows->Add();
            row->SystemBookCode = "1001";
            row->StorehouseNum = 3;
            row->ItemNum = itemNum;
            row->InventoryAmount = amount;
        }
        set.SetInventoryList(std::move(rows));
        localdb::TLocalInventoryService().SynchronizePartInventorys(&set);
    }

    //! The item list of the last stock request.
    std::string AskedItems() const
    {
        const auto calls = server.JournalOf("PosSynchJsonRPC.findValidItemInventoriesV2");
        return calls.empty() ? std::string() : calls.back().Params.at(2).get<std::string>();
    }

    sale::TSaleRemote Remote(shell::TKitReader kits = {})
    {
        return sale::TSaleRemote(prompt, [this, kits](const model::TPosItem &it, int storehouseNum) {
            return SyncItemStockFromServer(it, storehouseNum, synch.get(), kits);
        });
    }

    fakecenter::FakeCenter center;
    fakecenter::TenantServer server{center};
    shell::testing::HostFixture hosts;
    THostServices *host = nullptr;
    std::unique_ptr<services::rpc::ISynchRpcService> synch;
};

TEST_F(StockSyncTest, TheServersValidRowsOfTheItemAndItsKitReplaceTheLocalStock)
{
    const params::TScopedSession session(context->Session());
    model::TPosItem item;
    item.ItemNum = 11;
    item.ItemName = "苹果";
    sale::TSaleRemote remote = Remote();
    EXPECT_TRUE(remote.SyncItemStockRemote(item, 3));
    EXPECT_DOUBLE_EQ(Stored(11), 6);
    EXPECT_DOUBLE_EQ(Stored(12), 0) << "only the item asked for";
    EXPECT_EQ(server.JournalOf("PosSynchJsonRPC.findValidItemInventoriesV2").back().Params,
              json::array({"1001", context->Session().BranchNum(), "11"}));
    EXPECT_THAT(LogText(), HasSubstr("开始远程同步商品库存：苹果"));
    EXPECT_THAT(LogText(), HasSubstr("完成远程同步商品库存：苹果"));

    // a kit without its list reads it and refreshes its components too
    model::TPosItem kit;
    kit.ItemNum = 20;
    kit.ItemType = 4;
    std::vector<int> kitReads;
    sale::TSaleRemote kitRemote = Remote([&](int itemNum) {
        kitReads.push_back(itemNum);
        auto parts = std::make_unique<model::TPosItemKitArray>();
        for (int component : {12, 14}) {
            model::TPosItemKit *part = parts->Add();
            part->ItemNum = itemNum;
            part->KitItemNum = component;
        }
        return parts;
    });
    EXPECT_TRUE(kitRemote.SyncItemStockRemote(kit, 3));
    EXPECT_EQ(AskedItems(), "20,12,14");
    EXPECT_EQ(kitReads, std::vector<int>{20});
    EXPECT_DOUBLE_EQ(Stored(12), 9);
    EXPECT_DOUBLE_EQ(Stored(14), 4);

    // a kit that carries its list is not read again; any other item type lists only itself
    auto parts = std::make_unique<model::TPosItemKitArray>();
    parts->Add()->KitItemNum = 14;
    kit.SetPOSItemKitList(std::move(parts));
    EXPECT_TRUE(kitRemote.SyncItemStockRemote(kit, 3));
    EXPECT_EQ(AskedItems(), "20,14");
    EXPECT_EQ(kitReads.size(), 1u);
    kit.ItemType = 8;
    EXPECT_TRUE(kitRemote.SyncItemStockRemote(kit, 3));
    EXPECT_EQ(AskedItems(), "20");
}

TEST_F(StockSyncTest, AnAnswerWithoutRowsRemovesTheLocalRowsAndAFailureIsOnlyLogged)
{
    const params::TScopedSession session(context->Session());
    StoreLocally({12, 14}, 5);
    model::TPosItem kit;
    kit.ItemNum = 12;
    kit.ItemType = 4;
    auto parts = std::make_unique<model::TPosItemKitArray>();
    parts->Add()->KitItemNum = 14;
    kit.SetPOSItemKitList(std::move(parts));
    sale::TSaleRemote remote = Remote();

    // the server no longer holds valid stock of the kit nor of its component
    Serve(json::array());
    EXPECT_TRUE(remote.SyncItemStockRemote(kit, 3));
    EXPECT_DOUBLE_EQ(Stored(12), 0);
    EXPECT_DOUBLE_EQ(Stored(14), 0);
    EXPECT_THAT(LogText(), HasSubstr("删除同步商品库存数据"));

    // failures, in the transport's forms and the server's: logged, nothing shown (the scripted
    // prompt refuses any message), the local rows kept
    StoreLocally({12, 14}, 5);
    for (const TenantFault::Kind kind :
         {TenantFault::Kind::ErrorWithCode, TenantFault::Kind::DropConnection, TenantFault::Kind::Http502,
          TenantFault::Kind::CutBody}) {
        server.PlanFault("PosSynchJsonRPC.findValidItemInventoriesV2", TenantFault{kind, 5, "忙"});
        EXPECT_FALSE(remote.SyncItemStockRemote(kit, 3)) << static_cast<int>(kind);
        EXPECT_DOUBLE_EQ(Stored(12), 5) << static_cast<int>(kind);
        EXPECT_DOUBLE_EQ(Stored(14), 5) << static_cast<int>(kind);
    }
    EXPECT_THAT(LogText(), HasSubstr("下载零库存错误"));
    EXPECT_TRUE(prompt.AllAnswered());
}

} // namespace
} // namespace shell::maintest
