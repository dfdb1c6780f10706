// The sale screen's refresh of an item's stock from the business server, on the real database
// over real HTTP against the tenant server: the server's rows of this branch, the storehouse and
// the item land in the local stock table; a failing server is shown and stores nothing.
#include "MainFixture.h"

#include "localdb/stock/LocalInventoryService.h"
#include "params/session/SessionState.h"
#include "sale/SalePorts.h"
#include "services/retail/BizJsonRpcService.h"
#include "shell/wiring/StockWiring.h"

#include <gmock/gmock.h>

namespace shell::maintest {
namespace {

using fakecenter::TenantFault;
using nlohmann::json;

class StockSyncTest : public MainTest
{
protected:
    void SetUp() override
    {
        MainTest::SetUp();
        server.Tenant("1001").SetDataSet(
            "inventories",
            json::parse(R"([{"branchNum":7,"storehouseNum":3,"itemNum":11,"systemBookCode":"1001",
                             "inventoryAmount":6,"inventoryMoney":12},
                            {"branchNum":7,"storehouseNum":3,"itemNum":12,"systemBookCode":"1001",
                             "inventoryAmount":9,"inventoryMoney":9}])"));
        center.Start(0);
        host = &TenantServerHost(hosts, center.Port());
        biz = services::CoBizJsonRpcService::Create(*host);
    }

    static double Stored(int itemNum)
    {
        return localdb::TLocalInventoryService().GetInventoryAmount("1001", 7, 3, itemNum);
    }

    fakecenter::FakeCenter center;
    fakecenter::TenantServer server{center};
    shell::testing::HostFixture hosts;
    THostServices *host = nullptr;
    std::unique_ptr<services::IBizJsonRpcService> biz;
};

TEST_F(StockSyncTest, TheServersRowsOfTheItemReplaceItsLocalStock)
{
    const params::TScopedSession session(context->Session());
    model::TPosItem item;
    item.ItemNum = 11;
    sale::TSaleRemote remote(prompt, [this](const model::TPosItem &it, int storehouseNum) {
        SyncItemStockFromServer(it, storehouseNum, biz.get());
    });
    EXPECT_TRUE(remote.SyncItemStockRemote(item, 3));
    EXPECT_DOUBLE_EQ(Stored(11), 6);
    EXPECT_DOUBLE_EQ(Stored(12), 0) << "only the item asked for";
    EXPECT_EQ(server.JournalOf("BizJsonRPC.findInventoryByBranchAndItem").back().Params,
              json::array({"1001", context->Session().BranchNum(), 3, 11}));

    server.PlanFault("BizJsonRPC.findInventoryByBranchAndItem", TenantFault{TenantFault::Kind::ErrorWithCode, 5, "忙"});
    prompt.ExpectMessage("5 : 忙");
    item.ItemNum = 12;
    EXPECT_FALSE(remote.SyncItemStockRemote(item, 3));
    EXPECT_TRUE(prompt.AllAnswered());
    EXPECT_DOUBLE_EQ(Stored(12), 0);
}

} // namespace
} // namespace shell::maintest
