/*
 * Reads and writes stock rows through one column map, Table(), which the row finders and the
 * deletes share. FindAmount goes past the map with a statement of its own, as it needs a single
 * column and no record. Save sees to it that a record without an inventory number gets one before
 * the base class writes it. The number is drawn and the row inserted in two steps, so both belong
 * in one transaction of the caller.
 */
#include "localdb/items/InventoryFBDao.h"

#include "localdb/FbSession.h"
#include "localdb/FieldList.h"
#include "localdb/PKFBGenerator.h"

#include <soci/soci.h>

namespace localdb {

namespace {

// The names must match the placeholders :STOREHOUSE_NUM and :ITEM_NUM in the conditions of
// DeleteByItem and ReadByStorehouseAndItem, which share this list.
std::vector<TSqlParam> StorehouseAndItem(int storehouseNum, int itemNum)
{
    return {IntegerParam("STOREHOUSE_NUM", storehouseNum), IntegerParam("ITEM_NUM", itemNum)};
}

} // namespace

// Built on the first call and kept for the life of the program. Storehouse and inventory number
// form the key, so the item is an ordinary column and one storehouse may hold several rows of it.
const TDaoTable &TInventoryFBDao::Table()
{
    static const TDaoTable table(
        "INVENTORY",
        model::TInventory::kClassInfo,
        {
            {"STOREHOUSE_NUM", "StorehouseNum", TParamKind::Integer, col::Key},
            {"INVENTORY_NUM", "InventoryNum", TParamKind::Integer, col::Key},
            {"ITEM_NUM", "ItemNum", TParamKind::Integer, col::NullWhenZero},
            {"INVENTORY_AMOUNT", "InventoryAmount", TParamKind::Bcd},
            {"INVENTORY_MONEY", "InventoryMoney", TParamKind::Bcd},
            {"INVENTORY_ASSIST_AMOUNT", "InventoryAssistAmount", TParamKind::Bcd},
        });
    return table;
}

int TInventoryFBDao::NextInventoryNum()
{
    return TPKFBGenerator::NextNum(Connection(), "INVENTORY", "INVENTORY_NUM");
}

const model::TInventory &TInventoryFBDao::Save(const model::TInventory &record)
{
    // A record that has its number is written as it stands, without a look at the table's largest
    // number.
    if (record.InventoryNum != 0)
        return Base::Save(record);
    // The record is const, so the number goes into a copy. With 41 as the largest number stored,
    // the row is written as 42 while the caller's record still says 0.
    model::TInventory numbered;
    numbered.Assign(&record);
    numbered.InventoryNum = NextInventoryNum();
    Base::Save(numbered);
    return record;
}

double TInventoryFBDao::FindAmount(int storehouseNum, int itemNum)
{
    return RunStatement(Connection(), [&] {
        double amount = 0;
        // Starts as null, so the amount counts only once a fetch has set the indicator.
        soci::indicator ind = soci::i_null;
        // soci::use binds by reference, so these locals have to outlive the execute below.
        int storehouse = storehouseNum;
        int item = itemNum;
        soci::statement st = (Connection().prepare << "SELECT INVENTORY_AMOUNT FROM INVENTORY "
                                                      "WHERE STOREHOUSE_NUM = :STOREHOUSE_NUM "
                                                      "AND ITEM_NUM = :ITEM_NUM",
                              soci::into(amount, ind),
                              soci::use(storehouse, "STOREHOUSE_NUM"),
                              soci::use(item, "ITEM_NUM"));
        // Declared after the statement and therefore destroyed before it, on both returns and when
        // execute throws.
        const TStatementRelease release(st, Connection());
        // execute(true) fetches the first row and returns false when there is none. A missing row
        // and a NULL amount both give 0, so the caller can't tell them from a stored 0.
        if (!st.execute(true) || ind == soci::i_null)
            return 0.0;
        return amount;
    });
}

void TInventoryFBDao::DeleteByItem(int storehouseNum, int itemNum)
{
    Table().DeleteWhere(Connection(),
                        "STOREHOUSE_NUM = :STOREHOUSE_NUM AND ITEM_NUM = :ITEM_NUM",
                        StorehouseAndItem(storehouseNum, itemNum));
}

TInventoryList TInventoryFBDao::FindByStorehouse(const model::TStorehouse &storehouse)
{
    return Rows(Table().FindWhere(Connection(),
                                  "STOREHOUSE_NUM = :STOREHOUSE_NUM",
                                  {IntegerParam("STOREHOUSE_NUM", storehouse.StorehouseNum)}));
}

std::unique_ptr<model::TInventoryArray> TInventoryFBDao::FindByStorehouseNum(int storehouseNum)
{
    return ArrayOf(Table().FindWhere(Connection(),
                                     "STOREHOUSE_NUM = :STOREHOUSE_NUM",
                                     {IntegerParam("STOREHOUSE_NUM", storehouseNum)}));
}

void TInventoryFBDao::DeleteAll()
{
    // The condition holds for every row, so the table is emptied for all storehouses.
    Table().DeleteWhere(Connection(), "1 = 1", {});
}

std::unique_ptr<model::TInventory> TInventoryFBDao::ReadByStorehouseAndItem(int storehouseNum,
                                                                            int itemNum)
{
    // The order makes the choice repeatable, which FindAmount's is not: if the item stands in rows
    // 7 and 3 of the storehouse, ROWS 1 leaves row 3.
    TRecordList rows = Table().FindFrom(Connection(),
                                        "INVENTORY WHERE STOREHOUSE_NUM = :STOREHOUSE_NUM AND "
                                        "ITEM_NUM = :ITEM_NUM ORDER BY INVENTORY_NUM ROWS 1",
                                        StorehouseAndItem(storehouseNum, itemNum),
                                        "INVENTORY");
    if (rows.empty())
        return nullptr;
    return Row(std::move(rows.front()));
}

} // namespace localdb
