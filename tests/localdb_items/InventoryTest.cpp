// Stock rows on the real database: numbering, the NULL item, amounts and the row of an item.
#include "ItemsTest.h"
#include "localdb/items/InventoryFBDao.h"

#include <gtest/gtest.h>

using namespace itemstest;

namespace {

std::unique_ptr<model::TInventory> Row(int storehouse, int num, int item, double amount)
{
    auto row = std::make_unique<model::TInventory>();
    row->StorehouseNum = storehouse;
    row->InventoryNum = num;
    row->ItemNum = item;
    row->InventoryAmount = amount;
    row->InventoryMoney = amount * 2;
    return row;
}

} // namespace

class InventoryTest : public ItemsTest
{
protected:
    void SetUp() override
    {
        ItemsTest::SetUp();
        for (int num : {1, 2})
            Exec("INSERT INTO storehouse (storehouse_num, system_book_code, storehouse_code, "
                 "storehouse_name, storehouse_actived, storehouse_del_tag) VALUES ("
                 + std::to_string(num) + ", '1001', 'S', '仓库', -1, 0)");
        dao = localdb::CoInventoryDao::Create(Session(), "Firebird");
        ASSERT_TRUE(dao);
    }
    std::shared_ptr<localdb::IInventoryDao> dao;
};

TEST_F(InventoryTest, SaveNumbersARowWithoutNumberAndTheNumberStaysInTheRecord)
{
    auto first = Row(1, 0, 10, 1);
    dao->Save(*first);
    EXPECT_EQ(first->InventoryNum, 1) << "an empty table starts at 1";
    dao->Save(*Row(1, 41, 11, 1));
    auto next = Row(2, 0, 12, 1);
    dao->Save(*next);
    EXPECT_EQ(next->InventoryNum, 42) << "after the largest number 41";
    ASSERT_TRUE(dao->Read(2, 42));
    EXPECT_EQ(dao->Read(2, 42)->ItemNum, 12);

    // an item number 0 is sent as NULL, which the database refuses
    EXPECT_THROW(dao->Save(*Row(1, 50, 0, 1)), std::exception);
    auto zero = Row(1, 41, 0, 1);
    EXPECT_THROW(dao->Update(*zero), std::exception);
    EXPECT_EQ(dao->Read(1, 41)->ItemNum, 11) << "nothing changed";

    // SaveOrUpdate updates the row of the key
    auto changed = Row(1, 41, 11, 7.25);
    dao->SaveOrUpdate(*changed);
    EXPECT_EQ(dao->FindAll().size(), 3u);
    EXPECT_DOUBLE_EQ(dao->Read(1, 41)->InventoryMoney, 14.5);
    // a row without a number is saved with the next one, which stays in the record
    auto fresh = Row(2, 0, 13, 1);
    dao->SaveOrUpdate(*fresh);
    EXPECT_EQ(fresh->InventoryNum, 43);
    ASSERT_TRUE(dao->Read(2, 43));
    EXPECT_EQ(dao->Read(2, 43)->ItemNum, 13);
}

TEST_F(InventoryTest, AmountsReadsAndDeletesByItem)
{
    EXPECT_DOUBLE_EQ(dao->FindAmount(1, 10), 0) << "no row";
    dao->Save(*Row(1, 5, 10, -3.5));
    dao->Save(*Row(1, 3, 10, 2));
    dao->Save(*Row(2, 8, 10, 4));
    dao->Save(*Row(1, 9, 11, 1));
    EXPECT_DOUBLE_EQ(dao->FindAmount(1, 11), 1);
    auto one = Row(1, 20, 12, -0.75);
    dao->Save(*one);
    EXPECT_DOUBLE_EQ(dao->FindAmount(1, 12), -0.75) << "negative amounts stay negative";

    // the row of an item is the lowest-numbered of its rows in the storehouse
    auto row = dao->ReadByStorehouseAndItem(1, 10);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->InventoryNum, 3);
    EXPECT_FALSE(dao->ReadByStorehouseAndItem(1, 99));

    // an inventory number no row has gives null, although the item has rows
    EXPECT_FALSE(dao->Read(1, 10));

    model::TStorehouse house;
    house.StorehouseNum = 1;
    EXPECT_EQ(dao->FindByStorehouse(house).size(), 4u);
    EXPECT_EQ(dao->FindByStorehouseNum(2)->Count(), 1);
    house.StorehouseNum = 9;
    EXPECT_TRUE(dao->FindByStorehouse(house).empty());

    // both rows of the item in storehouse 1 go; its row in storehouse 2 stays
    dao->DeleteByItem(1, 10);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM inventory WHERE item_num = 10"), 1);
    EXPECT_EQ(Scalar("SELECT storehouse_num FROM inventory WHERE item_num = 10"), 2);

    std::unique_ptr<model::TInventory> held = dao->Read(1, 9);
    dao->Delete(*held);
    dao->Refresh(held);
    EXPECT_FALSE(held);
    dao->DeleteAll();
    EXPECT_TRUE(dao->FindAll().empty());
}
