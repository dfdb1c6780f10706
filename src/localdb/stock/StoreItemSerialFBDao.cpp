/*
 * Maps the rows of store_item_serial to serial records and looks them up by serial text, item,
 * storehouse, or branch and item. One static table ties each column to a record field and a
 * parameter kind. A lookup gives that table a WHERE text with named parameters and runs on the
 * object's own connection. The rows then become one record through Row or an array through Rows,
 * owned by the caller.
 */
#include "localdb/stock/StoreItemSerialFBDao.h"

namespace localdb {

using K = TParamKind;

const TDaoTable &TStoreItemSerialFBDao::Table()
{
    // Built on the first call and shared by all objects of the class. The serial text is an
    // ordinary column, outside the three-part key, so the key alone does not keep it unique.
    static const TDaoTable table(
        "store_item_serial",
        model::TStoreItemSerial::kClassInfo,
        {
            {"item_num", "ItemNum", K::Integer, col::Key},
            {"store_item_serial_num", "StoreItemSerialNum", K::Integer, col::Key},
            {"storehouse_num", "StorehouseNum", K::Integer, col::Key},
            {"system_book_code", "SystemBookCode", K::String},
            {"branch_num", "BranchNum", K::Integer},
            {"store_item_serial_number", "StoreItemSerialNumber", K::String},
            {"store_item_received", "StoreItemReceived", K::Date},
            {"store_item_saled", "StoreItemSaled", K::Date, col::NullWhenZero},
            {"store_item_order_no", "StoreItemOrderNo", K::String},
        });
    return table;
}

std::unique_ptr<model::TStoreItemSerial>
TStoreItemSerialFBDao::FindBySerialNumber(const std::string &book, int branchNum, int itemNum,
                                          const std::string &serialNumber)
{
    // The false on the serial text turns trimming off for that parameter, while the book goes
    // through the default.
    TRecordList rows = Table().FindWhere(
        Connection(),
        "system_book_code = :system_book_code AND branch_num = :branch_num AND item_num = "
        ":item_num AND store_item_serial_number = :store_item_serial_number",
        {TextParam("system_book_code", book),
         IntegerParam("branch_num", branchNum),
         IntegerParam("item_num", itemNum),
         TextParam("store_item_serial_number", serialNumber, false)});
    // The statement has neither an order nor a limit: all matches are fetched and the database
    // decides which comes first.
    if (rows.empty())
        return nullptr;
    return Row(std::move(rows.front()));
}

std::unique_ptr<model::TStoreItemSerialArray>
TStoreItemSerialFBDao::FindByItem(const model::TPosItem &item)
{
    // The item lends its number and nothing else, so a record with just ItemNum filled is enough.
    return Rows(Table().FindWhere(
        Connection(), "item_num = :item_num", {IntegerParam("item_num", item.ItemNum)}));
}

std::unique_ptr<model::TStoreItemSerialArray>
TStoreItemSerialFBDao::FindByStorehouse(const model::TStorehouse &storehouse)
{
    return Rows(Table().FindWhere(Connection(),
                                  "storehouse_num = :storehouse_num",
                                  {IntegerParam("storehouse_num", storehouse.StorehouseNum)}));
}

std::unique_ptr<model::TStoreItemSerialArray>
TStoreItemSerialFBDao::FindByBranchAndItem(const std::string &book, int branchNum, int itemNum)
{
    // The book is bound untrimmed here, unlike in FindBySerialNumber, so a code with stray blanks
    // is compared with them.
    return Rows(Table().FindWhere(
        Connection(),
        "system_book_code = :system_book_code AND branch_num = :branch_num AND item_num = :item_num",
        {TextParam("system_book_code", book, false),
         IntegerParam("branch_num", branchNum),
         IntegerParam("item_num", itemNum)}));
}

} // namespace localdb
