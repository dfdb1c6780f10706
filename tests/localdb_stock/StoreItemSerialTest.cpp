// The serial numbers of serial-tracked items: dates without their time and an unsold serial's
// NULL, the three-column key, the finders' scopes and bindings, and the storehouse reference.
#include "StockTest.h"

#include "localdb/basedata/BranchResourceFBDao.h"
#include "localdb/items/LocalStoreItemSerialService.h"
#include "localdb/stock/StoreItemSerialFBDao.h"
#include "model/sync.h"

#include <gtest/gtest.h>

namespace {

core::TDateTime D(int y, int m, int d, int h = 0, int n = 0)
{
    return core::EncodeDateTime(y, m, d, h, n, 0, 0);
}

std::unique_ptr<model::TStoreItemSerial> MakeSerial(int item, int num, int storehouse,
                                                    const std::string &serial, int branch = 7)
{
    auto s = std::make_unique<model::TStoreItemSerial>();
    s->ItemNum = item;
    s->StoreItemSerialNum = num;
    s->StorehouseNum = storehouse;
    s->SystemBookCode = "1001";
    s->BranchNum = branch;
    s->StoreItemSerialNumber = serial;
    s->StoreItemReceived = D(2024, 5, 1, 15, 30);
    s->StoreItemOrderNo = "";
    return s;
}

class StoreItemSerialTest : public stocktest::StockTest
{
protected:
    std::shared_ptr<localdb::IStoreItemSerialFBDao> Serials()
    {
        return localdb::CoStoreItemSerialFBDao::Create(Session(), "Firebird");
    }
};

TEST_F(StoreItemSerialTest, DatesKeyAndWritesFollowTheTableRules)
{
    // an unsold serial: the sale date is NULL and reads zero; the received date loses its time
    Serials()->Insert(*MakeSerial(500, 1, 1, "SN-001"));
    EXPECT_EQ(Text("SELECT store_item_saled FROM store_item_serial WHERE item_num = 500"),
              "<null>");
    auto read = Serials()->Read(500, 1, 1);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->StoreItemSaled.Value(), 0);
    EXPECT_EQ(read->StoreItemReceived, D(2024, 5, 1));
    EXPECT_EQ(read->PeekPosItem(), nullptr);

    // selling it: the date is stored without its time, the order number with it
    read->StoreItemSaled = D(2024, 6, 2, 9, 45);
    read->StoreItemOrderNo = "000700001";
    Serials()->Update(*read);
    auto sold = Serials()->Read(500, 1, 1);
    EXPECT_EQ(sold->StoreItemSaled, D(2024, 6, 2));
    EXPECT_EQ(sold->StoreItemOrderNo, "000700001");

    // a zero received date goes in as the zero day
    auto undated = MakeSerial(501, 1, 1, "SN-Z");
    undated->StoreItemReceived = core::TDateTime(0);
    Serials()->Insert(*undated);
    EXPECT_EQ(Text("SELECT CAST(store_item_received AS VARCHAR(10)) FROM store_item_serial "
                   "WHERE item_num = 501"),
              "1899-12-30");

    // the same item and serial num in another storehouse is another row
    auto other = MakeSerial(500, 1, 2, "SN-001");
    Serials()->SaveOrUpdate(*other);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM store_item_serial WHERE item_num = 500"), 2);
    other->StoreItemOrderNo = "X";
    Serials()->SaveOrUpdate(*other); // now an update
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM store_item_serial WHERE item_num = 500"), 2);
    EXPECT_EQ(Serials()->Read(500, 1, 2)->StoreItemOrderNo, "X");
    EXPECT_TRUE(Serials()->Exists(500, 1, 2));
    EXPECT_FALSE(Serials()->Exists(500, 2, 2));

    // a storehouse the table does not know fails on its reference, writing nothing
    EXPECT_ANY_THROW(Serials()->Insert(*MakeSerial(502, 1, 9, "SN-9")));
    EXPECT_FALSE(Serials()->Exists(502, 1, 9));

    Serials()->Delete(*other);
    EXPECT_FALSE(Serials()->Exists(500, 1, 2));
    std::unique_ptr<model::TStoreItemSerial> gone = std::move(other);
    Serials()->Refresh(gone);
    EXPECT_EQ(gone, nullptr);
    EXPECT_EQ(Serials()->FindAll()->Count(), 2);
}

TEST_F(StoreItemSerialTest, FindersKeepToTheirBranchItemAndStorehouse)
{
    Serials()->Insert(*MakeSerial(600, 1, 1, "A1"));
    Serials()->Insert(*MakeSerial(600, 2, 2, "A2"));
    Serials()->Insert(*MakeSerial(600, 3, 1, "B1", 8)); // another branch of the same book
    Serials()->Insert(*MakeSerial(601, 1, 1, "A1"));

    auto found = Serials()->FindBySerialNumber(" 1001 ", 7, 600, "A1");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->StoreItemSerialNum, 1);
    EXPECT_FALSE(Serials()->FindBySerialNumber("1001", 7, 600, "B1")); // at branch 8 only
    EXPECT_TRUE(Serials()->FindBySerialNumber("1001", 8, 600, "B1"));
    EXPECT_FALSE(Serials()->FindBySerialNumber("1001", 7, 600, " A1")); // bound as given

    EXPECT_EQ(Serials()->FindByBranchAndItem("1001", 7, 600)->Count(), 2);
    EXPECT_EQ(Serials()->FindByBranchAndItem("1001", 8, 600)->Count(), 1);
    EXPECT_EQ(Serials()->FindByBranchAndItem("1001", 7, 602)->Count(), 0);

    model::TPosItem item;
    item.ItemNum = 600;
    EXPECT_EQ(Serials()->FindByItem(item)->Count(), 3);
    model::TStorehouse storehouse;
    storehouse.StorehouseNum = 1;
    EXPECT_EQ(Serials()->FindByStorehouse(storehouse)->Count(), 3);
}

TEST_F(StoreItemSerialTest, TheDownloadAddsAndChangesSerialsButDropsNone)
{
    localdb::TLocalStoreItemSerialService service(pool.get());
    auto download = [](const std::string &digest) {
        auto set = std::make_unique<model::TSynchBasic>();
        set->SystemBookCode = "1001";
        set->BranchNum = 7;
        set->SynchBasicItemName = "商品项目序列号";
        set->SynchBasicDigest = digest;
        return set;
    };
    auto digest = [&] {
        auto row = localdb::TBranchResourceFBDao(Session(), "Firebird").Read("1001", 7, "商品项目序列号_DIGEST");
        return row ? row->BranchResourceParam : std::string("<none>");
    };

    // an empty digest without a row writes nothing
    auto empty = download("");
    empty->GetStoreItemSerialList()->Add(MakeSerial(700, 1, 1, "S1"));
    service.Synchronize(empty.get());
    EXPECT_EQ(service.FindByBranchAndItem("1001", 7, 700)->Count(), 0);

    auto first = download("D1");
    first->GetStoreItemSerialList()->Add(MakeSerial(700, 1, 1, "S1"));
    first->GetStoreItemSerialList()->Add(MakeSerial(700, 2, 1, "S2"));
    service.Synchronize(first.get());
    EXPECT_EQ(digest(), "D1");

    // S1 comes again sold; S2 is no longer carried and stays
    auto second = download("D2");
    auto sold = MakeSerial(700, 1, 1, "S1");
    sold->StoreItemSaled = D(2024, 7, 8);
    sold->StoreItemOrderNo = "0007001";
    second->GetStoreItemSerialList()->Add(std::move(sold));
    service.Synchronize(second.get());
    auto rows = service.FindByBranchAndItem("1001", 7, 700);
    ASSERT_EQ(rows->Count(), 2);
    EXPECT_EQ(Serials()->Read(700, 1, 1)->StoreItemSaled, D(2024, 7, 8));
    EXPECT_EQ(Serials()->Read(700, 1, 1)->StoreItemOrderNo, "0007001");
    EXPECT_TRUE(Serials()->Exists(700, 2, 1));
    EXPECT_EQ(digest(), "D2");

    // an item without serials: an empty array, not null
    auto none = service.FindByBranchAndItem("1001", 7, 999);
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->Count(), 0);
    EXPECT_ANY_THROW(service.FindByBranch("1001", 7));
}

} // namespace
