// The local stock service on a real database: the full stock download (numbering, full
// precision, one transaction, the dump of a failure), the partial download, the removal of
// listed items, the stock questions, and the refused operations.
#include "StockTest.h"

#include "localdb/FailureDump.h"
#include "localdb/stock/LocalInventoryService.h"
#include "model/sync.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sys/stat.h>
#include <vector>

namespace {

using localdb::TLocalInventoryService;

struct Row
{
    int Storehouse;
    int Num;
    int Item;
    double Amount;
};

std::unique_ptr<model::TSynchBasic> Download(const std::vector<Row> &rows)
{
    auto data = std::make_unique<model::TSynchBasic>();
    data->SystemBookCode = "1001";
    data->BranchNum = 7;
    for (const Row &r : rows) {
        model::TInventory *i = data->GetInventoryList()->Add();
        i->StorehouseNum = r.Storehouse;
        i->InventoryNum = r.Num;
        i->ItemNum = r.Item;
        i->InventoryAmount = r.Amount;
        i->InventoryMoney = r.Amount * 2;
        i->InventoryAssistAmount = r.Amount / 2;
    }
    return data;
}

class InventoryServiceTest : public stocktest::StockTest
{
protected:
    //! "storehouse/num:item=amount" of every stored row, in key order.
    std::string Stock()
    {
        return Text("SELECT COALESCE(CAST(LIST(storehouse_num || '/' || inventory_num || ':' || "
                    "item_num || '=' || inventory_amount, ' ') AS VARCHAR(4000)), '') FROM "
                    "(SELECT * FROM inventory ORDER BY storehouse_num, inventory_num)");
    }
    std::vector<int> Nums(const model::TSynchBasic &data)
    {
        std::vector<int> nums;
        for (int i = 0; i < data.PeekInventoryList()->Count(); ++i)
            nums.push_back(data.PeekInventoryList()->GetItems(i)->InventoryNum);
        return nums;
    }
};

TEST_F(InventoryServiceTest, FullDownloadReplacesTheTableInOneTransaction)
{
    TLocalInventoryService service(pool.get());

    // numbers 0, 0, 0 become the positions, in the table and in the caller's records
    auto first = Download({{1, 0, 11, 1.2371}, {1, 0, 12, -3}, {2, 0, 11, 0}});
    service.Synchronize(first.get());
    EXPECT_EQ(Nums(*first), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(Stock(), "1/1:11=1.2371 1/2:12=-3.0000 2/3:11=0.0000");
    EXPECT_EQ(Scalar("SELECT CAST(inventory_money * 10000 AS INTEGER) FROM inventory WHERE "
                     "inventory_num = 1"),
              24742);

    // 5, 0: the second takes its position; the earlier rows are gone
    auto second = Download({{1, 5, 20, 4}, {1, 0, 21, 6}});
    service.Synchronize(second.get());
    EXPECT_EQ(Stock(), "1/2:21=6.0000 1/5:20=4.0000");

    // a second row numbered by its position clashes with the first: the key fails, the table
    // keeps its rows and the statements are dumped, readable by the till's user only
    const std::filesystem::path dump = localdb::DumpFolder() / "Inventory_Exception.SQL";
    std::filesystem::remove(dump);
    auto clash = Download({{1, 2, 30, 1}, {1, 0, 31, 1}});
    EXPECT_ANY_THROW(service.Synchronize(clash.get()));
    EXPECT_EQ(Stock(), "1/2:21=6.0000 1/5:20=4.0000");
    ASSERT_TRUE(std::filesystem::exists(dump));
    struct stat info{};
    ASSERT_EQ(::stat(dump.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600);
    std::ifstream in(dump);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("DELETE FROM INVENTORY"), std::string::npos);
    EXPECT_NE(text.find("INSERT INTO INVENTORY"), std::string::npos);
    EXPECT_NE(text.find("31"), std::string::npos);

    // a storehouse that does not exist fails the whole download too
    auto unknown = Download({{1, 1, 40, 1}, {9, 2, 41, 1}});
    EXPECT_ANY_THROW(service.Synchronize(unknown.get()));
    EXPECT_EQ(Stock(), "1/2:21=6.0000 1/5:20=4.0000");

    // an empty download empties the table; no download at all does nothing
    service.Synchronize(nullptr);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM inventory"), 2);
    auto empty = Download({});
    service.Synchronize(empty.get());
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM inventory"), 0);
}

TEST_F(InventoryServiceTest, PartialDownloadRemovalAndTheStockQuestions)
{
    TLocalInventoryService service(pool.get());
    auto full = Download({{1, 1, 12, 1}, {1, 2, 13, 1}, {1, 3, 14, 1}, {2, 4, 12, 1}});
    service.Synchronize(full.get());

    // saved by key: row 2 updated at full precision, a 0 gets the table's next number
    auto part = Download({{1, 2, 13, 1.2371}, {2, 0, 15, 0.0002}});
    service.SynchronizePartInventorys(part.get());
    EXPECT_EQ(Stock(), "1/1:12=1.0000 1/2:13=1.2371 1/3:14=1.0000 2/4:12=1.0000 2/5:15=0.0002");
    EXPECT_EQ(Nums(*part), (std::vector<int>{2, 5})) << "the drawn number stays in the caller's record";

    // a failing element rolls the whole partial download back
    auto failing = Download({{1, 1, 12, 99}, {9, 0, 16, 1}});
    EXPECT_ANY_THROW(service.SynchronizePartInventorys(failing.get()));
    EXPECT_DOUBLE_EQ(service.GetInventoryAmount("", 0, 1, 12), 1);

    // the questions: strictly above 0.0001, 0 without a row; book and branch unused
    Exec("UPDATE inventory SET inventory_amount = -1 WHERE inventory_num = 3");
    struct Case
    {
        int Storehouse;
        int Item;
        bool Exists;
        double Amount;
    };
    for (const Case &c : std::vector<Case>{{2, 15, true, 0.0002},
                                           {1, 13, true, 1.2371},
                                           {1, 14, false, -1},
                                           {1, 99, false, 0}}) {
        EXPECT_EQ(service.ExistInventory("x", 99, c.Storehouse, c.Item), c.Exists) << c.Item;
        EXPECT_DOUBLE_EQ(service.GetInventoryAmount("x", 99, c.Storehouse, c.Item), c.Amount)
            << c.Item;
    }
    Exec("UPDATE inventory SET inventory_amount = 0 WHERE inventory_num = 5");
    EXPECT_FALSE(service.ExistInventory("1001", 7, 2, 15));
    EXPECT_EQ(service.FindByStorehouseNum("", 0, 2)->Count(), 2);
    EXPECT_EQ(service.FindByStorehouseNum("", 0, 3)->Count(), 0);

    // the list split at commas and blanks; 0, empty pieces and non-numbers are skipped, and
    // the other storehouse keeps its rows of the same item
    service.DeleteInventorys("1001", 1, "12,0, ,13,12a");
    EXPECT_EQ(Stock(), "1/3:14=-1.0000 2/4:12=1.0000 2/5:15=0.0000");
    service.DeleteInventorys("1001", 1, "14a 0");
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM inventory"), 3);
}

TEST_F(InventoryServiceTest, RefusedOperationsNameTheirClass)
{
    TLocalInventoryService service(pool.get());
    model::TInventoryArray inventories;
    model::TInventoryLnDetailArray details;
    const std::vector<std::function<void()>> refused{
        [&] { service.FindByBranch("1001", 7); },
        [&] { service.FindInventoryMatrixByItem("1001", 7, 1); },
        [&] { service.FindInventoryByStorehouse(1, 1); },
        [&] { service.FindByStorehouseListAndItemList(nullptr, nullptr); },
        [&] { service.FindByStorehouseAndPosItem("1001", nullptr, nullptr, nullptr, nullptr); },
        [&] { service.FindByStorehouseAndItemNums("1001", nullptr, nullptr, nullptr, "1", ""); },
        [&] { service.FindLnDetailArray("1001", 1, 1); },
        [&] { service.FindBatchDetailArrayByBranch("1001", 7); },
        [&] { service.FindLnDetailArrayByBranch("1001", 7); },
        [&] { service.ExportAll("1001"); },
        [&] { service.Import(&inventories); },
        [&] { service.UpdateLnDetailPri(&details); },
        [&] { service.FindNotZeroLnDetailArray("1001", 1, 1); },
        [&] { service.FindInventoryByPosItemNums(1, "1"); },
        [&] { service.FindCenterStorehouseInventory("1001", 7, 1); },
        [&] { service.FindCenterInventoryCollect("1001", 7); },
    };
    for (const auto &call : refused) {
        try {
            call();
            ADD_FAILURE() << "not refused";
        } catch (const std::exception &error) {
            EXPECT_STREQ(error.what(), "TLocalInventoryService接口尚未实现！");
        }
    }
}

} // namespace
