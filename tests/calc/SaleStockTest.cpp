// Saleable stock on a real embedded database: the item types that need none, the branch's stock
// check, the store-matrix override, kits by their components (a component missing from the
// cache skipped with its log line) and a kit without kit list read once from the server.
#include "CalcFixture.h"
#include "LocalDbFixture.h"
#include "calc/coupons/CouponItemLines.h"
#include "calc/items/SaleStock.h"
#include "core/Logging.h"
#include "localdb/AutoCommit.h"
#include "localdb/stock/LocalInventoryService.h"
#include "model/sync.h"
#include "params/items/ItemRules.h"

#include <soci/soci.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace calc::testing {
namespace {

class SaleStockTest : public CalcTest
{
protected:
    SaleStockTest()
    {
        core::InitLogging(dir.Path());
        std::filesystem::copy_file(localdbtest::TemplateDatabase(), dir / "SHOPDATA_1001.FDB");
        pool = std::make_unique<localdb::TShopDBPool>(
            localdbtest::SettingsIn(dir.Path()),
            std::make_unique<localdb::TBookInfoFile>(dir / "BookInfo"));
        localdb::SetShopDBPool(pool.get());
        soci::session &db = pool->GetConnection();
        db << "INSERT INTO storehouse (storehouse_num, system_book_code, storehouse_code, "
              "storehouse_name, storehouse_actived, storehouse_del_tag) VALUES (1, '1001', 'S1', "
              "'仓', -1, 0)";
        localdb::FinishAutoStatement(db, true);

        params::ResetBranchInventoryChecks();
        sources.Items.InventoryAnswer = true; // the branch checks stock at the till
        AddItem(items, 10, "0010");                          // needs stock
        AddItem(items, 11, "0011")->ItemSaleNoStore = true;  // sold without stock
        AddItem(items, 12, "0012", 5);                       // virtual
        AddItem(items, 13, "0013");                          // needs stock, has some
        model::TPosItem *kit = AddItem(items, 20, "0020", 4);
        for (int component : {13, 99, 11})
            kit->GetPOSItemKitList()->Add()->KitItemNum = component;
        AddItem(items, 21, "0021", 4); // a kit that came without its kit list
        PutCatalogue();
        Stock({{13, 5}, {10, 0}});
    }
    ~SaleStockTest() override
    {
        localdb::SetShopDBPool(nullptr);
        pool.reset();
        core::ShutdownLogging();
        params::ResetBranchInventoryChecks();
    }

    //! Replaces the stock of storehouse 1 with (item, amount) rows.
    void Stock(std::initializer_list<std::pair<int, double>> rows)
    {
        model::TSynchBasic data;
        for (const auto &[item, amount] : rows) {
            model::TInventory *row = data.GetInventoryList()->Add();
            row->StorehouseNum = 1;
            row->ItemNum = item;
            row->InventoryAmount = amount;
        }
        localdb::TLocalInventoryService(pool.get()).Synchronize(&data);
    }
    const model::TPosItem &Item(int num)
    {
        for (int i = 0; i < items.Count(); ++i)
            if (items[i]->ItemNum == num)
                return *items[i];
        throw std::logic_error("no such item");
    }

    testsupport::TempDir dir;
    std::unique_ptr<localdb::TShopDBPool> pool;
    //! The till's storehouse (1) comes from the host.
    testsupport::TScopedHost scopedHost{host};
};

TEST_F(SaleStockTest, ItemsByTypeStockAndStoreMatrix)
{
    EXPECT_EQ(GetItemSaleStock(Item(10)), kNoStock);
    EXPECT_EQ(GetItemSaleStock(Item(13)), kUnlimitedStock);
    EXPECT_EQ(GetItemSaleStock(Item(11)), kUnlimitedStock);
    EXPECT_EQ(GetItemSaleStock(Item(12)), kUnlimitedStock) << "a virtual item is always saleable";
    EXPECT_EQ(GetItemSaleStock(Item(13), 2), kNoStock) << "another storehouse holds none";

    // The branch's attributes say the item sells without stock.
    auto matrices = std::make_unique<model::TStoreMatrixArray>();
    params::testing::AddMatrix(*matrices, 5, 10)->StoreMatrixSaleNoStoreItem = 2;
    params::testing::AddMatrix(*matrices, 5, 11)->StoreMatrixSaleNoStoreItem = 1;
    PutList(params::cachekey::StoreMatrix, std::move(matrices));
    EXPECT_EQ(GetItemSaleStock(Item(10)), kUnlimitedStock);
    EXPECT_EQ(GetItemSaleStock(Item(11)), kNoStock);

    Stock({{13, 5}, {10, 2}, {11, 1}});
    EXPECT_EQ(GetItemSaleStock(Item(11)), kUnlimitedStock);

    // A branch that does not check stock at the till sells everything.
    params::ResetBranchInventoryChecks();
    sources.Items.InventoryAnswer = false;
    Stock({});
    EXPECT_EQ(GetItemSaleStock(Item(11)), kUnlimitedStock);
    EXPECT_EQ(GetItemSaleStock(Item(13)), kUnlimitedStock);
}

TEST_F(SaleStockTest, KitsGoByTheirComponents)
{
    EXPECT_EQ(GetItemSaleStock(Item(20)), kUnlimitedStock);
    EXPECT_EQ(log.Count("INFO", "未找到商品:99"), 1) << "the missing component is skipped";
    Stock({{10, 3}});
    EXPECT_EQ(GetItemSaleStock(Item(20)), kNoStock) << "component 13 is out of stock";

    // The kit without kit list: read once from the server, kept for the cached item list.
    int reads = 0;
    calcSession.ItemKitsPort = [&reads](int itemNum) {
        ++reads;
        EXPECT_EQ(itemNum, 21);
        auto kits = std::make_unique<model::TPosItemKitArray>();
        kits->Add()->KitItemNum = 13;
        return kits;
    };
    EXPECT_EQ(GetItemSaleStock(Item(21)), kNoStock);
    Stock({{13, 1}});
    EXPECT_EQ(GetItemSaleStock(Item(21)), kUnlimitedStock);
    EXPECT_EQ(reads, 1);
    ASSERT_TRUE(GetItemKitList(Item(21)));
    EXPECT_EQ(GetItemKitList(Item(21))->Count(), 1);
    EXPECT_EQ(reads, 1) << "the sale screen's kit read shares the memo";
    EXPECT_FALSE(Item(21).PeekPOSItemKitList()) << "the cached item is not written";

    // A new item list (a download) drops what was read; a failed read is logged, not raised.
    PutCatalogue();
    calcSession.ItemKitsPort = [&reads](int) -> std::unique_ptr<model::TPosItemKitArray> {
        ++reads;
        throw core::Exception("findPosItemKits RPC ERROR：超时");
    };
    EXPECT_EQ(GetItemSaleStock(Item(21)), kUnlimitedStock);
    EXPECT_EQ(GetItemSaleStock(Item(21)), kUnlimitedStock);
    EXPECT_EQ(reads, 2);
    EXPECT_EQ(log.Count("ERROR", "findPosItemKits RPC ERROR：超时"), 1);
}

} // namespace
} // namespace calc::testing

namespace calc::testing {
namespace {

TEST_F(SaleStockTest, ACouponTakesNoItemWithoutTheStockItNeeds)
{
    EXPECT_EQ(coupons::CheckCouponItemSale(Item(10), nullptr, false), "商品项目[商品0010]库存不足，不允许销售！");
    EXPECT_EQ(coupons::CheckCouponItemSale(Item(13), nullptr, false), std::nullopt);
    EXPECT_EQ(coupons::CheckCouponItemSale(Item(11), nullptr, false), std::nullopt) << "sold without stock";
}

TEST_F(SaleStockTest, ACouponsItemIsDecidedOnTheServersStockFigureWhereItHasOne)
{
    // the till holds none of item 10 and five of item 13
    const char *const kOut = "商品项目[商品0010]库存不足，不允许销售！";
    const char *const kOut13 = "商品项目[商品0013]库存不足，不允许销售！";
    const struct
    {
        const char *what;
        bool localData;
        std::optional<double> server10, server13;
        std::optional<std::string> answer10, answer13;
    } cases[] = {
        {"the server's figures decide", false, 4.0, 0.0, std::nullopt, kOut13},
        {"a server that cannot tell leaves the till's", false, std::nullopt, std::nullopt, kOut, std::nullopt},
        {"in local-data mode the till's alone", true, 4.0, 0.0, kOut, std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        state.LocalData = c.localData;
        std::vector<int> asked;
        calcSession.ServerItemStockPort = [&](int, int item) {
            asked.push_back(item);
            return item == 10 ? c.server10 : c.server13;
        };
        EXPECT_EQ(coupons::CheckCouponItemSale(Item(10), nullptr, false), c.answer10);
        EXPECT_EQ(coupons::CheckCouponItemSale(Item(13), nullptr, false), c.answer13);
        EXPECT_EQ(coupons::CheckCouponItemSale(Item(11), nullptr, false), std::nullopt) << "sold without stock";
        EXPECT_EQ(asked.empty(), c.localData);
    }
    calcSession.ServerItemStockPort = nullptr;
    state.LocalData = false;
}

} // namespace
} // namespace calc::testing
