// The storehouses and their branch links: the two tables' reads and writes, and the merge of a
// storehouse download (update without touching links, insert with links, one transaction, the
// digest guard), and the refused operations of the service.
#include "ItemsTest.h"

#include "localdb/factory/ServiceFactories.h"
#include "localdb/stock/LocalStoreHouseService.h"
#include "localdb/stock/LocalStoreItemClientService.h"
#include "localdb/stock/StorehouseFBDao.h"
#include "model/sync.h"
#include "services/context/HostContext.h"
#include "support/TestHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

using localdb::TLocalStoreHouseService;

std::unique_ptr<model::TStorehouse> MakeStorehouse(int num,
                                                   const std::string &name,
                                                   std::vector<int> branches = {},
                                                   const std::string &book = "1001")
{
    auto s = std::make_unique<model::TStorehouse>();
    s->StorehouseNum = num;
    s->SystemBookCode = book;
    s->StorehouseCode = "S" + std::to_string(num);
    s->StorehouseName = name;
    s->StorehouseActived = true;
    s->StorehouseAddr = "addr " + name;
    for (int branch : branches) {
        auto link = std::make_unique<model::TBranchStorehouse>();
        link->SystemBookCode = book;
        link->BranchNum = branch;
        link->StorehouseNum = num;
        s->GetBranchStorehouseList()->Add(std::move(link));
    }
    return s;
}

class StorehouseTest : public itemstest::ItemsTest
{
protected:
    std::shared_ptr<localdb::IStorehouseFBDao> Storehouses()
    {
        return localdb::CoStorehouseFBDao::Create(Session(), "Firebird");
    }
    std::shared_ptr<localdb::IBranchStorehouseFBDao> Links()
    {
        return localdb::CoBranchStorehouseFBDao::Create(Session(), "Firebird");
    }
    //! Storehouses 1 (branches 1 and 7) and 2 (branch 7) of tenant 1001.
    void StoreTwo()
    {
        std::vector<std::unique_ptr<model::TStorehouse>> two;
        two.push_back(MakeStorehouse(1, "总仓", {1, 7}));
        two.push_back(MakeStorehouse(2, "门店仓", {7}));
        for (auto &s : two) {
            Storehouses()->Insert(*s);
            for (int i = 0; i < s->GetBranchStorehouseList()->Count(); ++i)
                Links()->Insert(*s->GetBranchStorehouseList()->GetItems(i));
        }
    }
    static std::unique_ptr<model::TSynchBasic> Download(const std::string &digest)
    {
        auto data = std::make_unique<model::TSynchBasic>();
        data->SystemBookCode = "1001";
        data->BranchNum = 7;
        data->SynchBasicItemName = "仓库";
        data->SynchBasicDigest = digest;
        return data;
    }
    std::string StoredDigest()
    {
        return Text("SELECT COALESCE(MAX(CAST(branch_resource_param AS VARCHAR(100))), '<none>') FROM branch_resource "
                    "WHERE branch_resource_name = '仓库_DIGEST'");
    }
    std::string LinkRows()
    {
        std::vector<std::string> keys;
        auto all = Links()->FindAll();
        for (int i = 0; i < all->Count(); ++i) {
            auto *l = all->GetItems(i);
            keys.push_back(l->SystemBookCode + "/" + std::to_string(l->BranchNum) + "/" +
                           std::to_string(l->StorehouseNum) + " ");
        }
        std::sort(keys.begin(), keys.end()); // no statement orders the links
        std::string rows;
        for (const std::string &key : keys)
            rows += key;
        return rows;
    }
};

TEST_F(StorehouseTest, TablesStoreTrimmedTextsFlagsAndLinks)
{
    auto s = MakeStorehouse(3, " 冷库 ");
    s->StorehouseDelTag = true;
    s->StorehouseCenterTag = true;
    s->BranchNum = 9;
    Storehouses()->Insert(*s);

    auto read = Storehouses()->Read(3);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->StorehouseName, "冷库");
    EXPECT_TRUE(read->StorehouseActived);
    EXPECT_TRUE(read->StorehouseDelTag);
    EXPECT_FALSE(read->StorehouseCenterTag); // not stored
    EXPECT_EQ(read->BranchNum, 0);
    EXPECT_EQ(Text("SELECT storehouse_actived FROM storehouse WHERE storehouse_num = 3"), "-1");
    EXPECT_TRUE(Storehouses()->Exists(3));
    EXPECT_FALSE(Storehouses()->Exists(4));
    EXPECT_FALSE(Storehouses()->Read(4));

    read->StorehouseActived = false;
    read->StorehouseName = "冷库二";
    Storehouses()->Update(*read);
    auto again = Storehouses()->Read(3);
    EXPECT_FALSE(again->StorehouseActived);
    EXPECT_EQ(again->StorehouseName, "冷库二");

    EXPECT_EQ(Storehouses()->FindByBook("1001")->Count(), 1);
    EXPECT_EQ(Storehouses()->FindByBook(" 1001 ")->Count(), 1);
    EXPECT_EQ(Storehouses()->FindByBook("2002")->Count(), 0);

    // Links: SaveOrUpdate inserts a missing one and leaves an existing one; Update writes
    // nothing; FindByStorehouse gives the links of every book.
    model::TBranchStorehouse link;
    link.SystemBookCode = " 1001 ";
    link.BranchNum = 7;
    link.StorehouseNum = 3;
    Links()->SaveOrUpdate(link);
    Links()->SaveOrUpdate(link);
    EXPECT_EQ(Links()->Update(link), 0);
    EXPECT_TRUE(Links()->Exists("1001", 7, 3));
    model::TBranchStorehouse other;
    other.SystemBookCode = "2002";
    other.BranchNum = 1;
    other.StorehouseNum = 3;
    Links()->Insert(other);
    EXPECT_EQ(LinkRows(), "1001/7/3 2002/1/3 ");
    EXPECT_EQ(Links()->FindByStorehouse(*again)->Count(), 2);
    Links()->Delete(other);
    EXPECT_EQ(LinkRows(), "1001/7/3 ");

    // A link keeps its storehouse: the storehouse cannot go while a link names it.
    EXPECT_ANY_THROW(Storehouses()->Delete(*again));
    Links()->Delete(link);
    Storehouses()->Delete(*again);
    EXPECT_FALSE(Storehouses()->Exists(3));
}

TEST_F(StorehouseTest, DownloadUpdatesKnownStorehousesAndInsertsNewOnesWithTheirLinks)
{
    StoreTwo();
    auto data = Download("d1");
    auto known = MakeStorehouse(1, "总仓新", {3, 4});
    known->StorehouseActived = false;
    known->StorehouseAddr = "新地址";
    data->GetStorehouseList()->Add(std::move(known));
    data->GetStorehouseList()->Add(MakeStorehouse(5, "新仓", {1, 7}));

    TLocalStoreHouseService service(pool.get());
    service.Synchronize(data.get());

    auto one = Storehouses()->Read(1);
    EXPECT_EQ(one->StorehouseName, "总仓新");
    EXPECT_FALSE(one->StorehouseActived);
    EXPECT_EQ(one->StorehouseAddr, "新地址");
    EXPECT_TRUE(Storehouses()->Exists(2)); // not in the download: kept
    EXPECT_EQ(Storehouses()->Read(5)->StorehouseName, "新仓");
    EXPECT_EQ(LinkRows(), "1001/1/1 1001/1/5 1001/7/1 1001/7/2 1001/7/5 ");
    EXPECT_EQ(StoredDigest(), "d1");

    // the lists: every link whatever the book; a book without storehouses is empty
    EXPECT_EQ(service.FindAllBranchStorehouse("1001")->Count(), 5);
    EXPECT_EQ(service.FindAllBranchStorehouse("9999")->Count(), 5);
    EXPECT_EQ(service.FindAllStorehouse("1001")->Count(), 3);
    auto none = service.FindAllStorehouse("9999");
    ASSERT_TRUE(none);
    EXPECT_EQ(none->Count(), 0);

    // the stored digest again: nothing is written, not even a changed name
    auto same = Download("d1");
    same->GetStorehouseList()->Add(MakeStorehouse(1, "不应写入"));
    same->GetStorehouseList()->Add(MakeStorehouse(6, "不应写入", {7}));
    service.Synchronize(same.get());
    EXPECT_EQ(Storehouses()->Read(1)->StorehouseName, "总仓新");
    EXPECT_FALSE(Storehouses()->Exists(6));
}

TEST_F(StorehouseTest, NewStorehouseWithAnExistingLinkRollsTheWholeMergeBack)
{
    StoreTwo();
    TLocalStoreHouseService service(pool.get());
    auto first = Download("old");
    service.Synchronize(first.get());
    ASSERT_EQ(StoredDigest(), "old");

    auto data = Download("new");
    data->GetStorehouseList()->Add(MakeStorehouse(1, "改名"));
    auto clash = MakeStorehouse(8, "冲突仓", {7});
    clash->GetBranchStorehouseList()->GetItems(0)->StorehouseNum = 1; // link 1001/7/1 exists
    data->GetStorehouseList()->Add(std::move(clash));
    EXPECT_ANY_THROW(service.Synchronize(data.get()));

    EXPECT_EQ(Storehouses()->Read(1)->StorehouseName, "总仓");
    EXPECT_FALSE(Storehouses()->Exists(8));
    EXPECT_EQ(LinkRows(), "1001/1/1 1001/7/1 1001/7/2 ");
    EXPECT_EQ(StoredDigest(), "old");
}

TEST_F(StorehouseTest, RefusedOperationsNameTheirClass)
{
    TLocalStoreHouseService service(pool.get());
    model::TStorehouse storehouse;
    model::TStorehouseArray list;
    std::unique_ptr<model::TStorehouse> var;
    const std::vector<std::function<void()>> refused{
        [&] { service.SaveStorehouse(var, nullptr); },
        [&] { service.Remove(&storehouse, nullptr); },
        [&] { service.FindByBranch(nullptr); },
        [&] { service.UpdateStorehouse(&storehouse); },
        [&] { service.FindStorehouseByCode("1001", "S1"); },
        [&] { service.ExportAll("1001"); },
        [&] { service.RemoveAll(); },
        [&] { service.Import(&list); },
    };
    for (const auto &call : refused) {
        try {
            call();
            ADD_FAILURE() << "not refused";
        } catch (const std::exception &error) {
            EXPECT_STREQ(error.what(), "TLocalStoreHouseService接口尚未实现！");
        }
    }
}

TEST(StockServiceFactoryTest, TheFactoriesHandOutTheLocalServicesOnceRegistered)
{
    testsupport::TestHost host;
    services::SetHost(&host);
    localdb::RegisterLocalStoreHouseService();
    localdb::RegisterLocalStoreItemClientService();
    EXPECT_NE(dynamic_cast<TLocalStoreHouseService *>(localdb::GetStorehouseService(false).get()),
              nullptr);
    EXPECT_NE(dynamic_cast<localdb::TLocalStoreItemClientService *>(
                  localdb::GetStoreItemClientService().get()),
              nullptr);
    localdb::UnregisterLocalStoreHouseService();
    localdb::UnregisterLocalStoreItemClientService();
    services::SetHost(nullptr);
}

} // namespace
