/*
 * Reads and deletes the component rows of kits and the commission rules of items, through one
 * static column table for each. Neither table has a book column, so the book queries reach the
 * book through pos_item: the kits by a join, the commissions by a subselect. Single-item queries
 * filter on item_num directly, and both DeleteAll methods empty their table for every book at
 * once.
 */
#include "localdb/items/PosItemKitFBDao.h"

namespace localdb {

// --- kits ---------------------------------------------------------------------------------

const TDaoTable &TPosItemKitFBDao::Table()
{
    // Both columns form the key, so a kit has one row for each component and the quantity lives in
    // that row. The closing argument is the order in which FindAll lists the rows.
    static const TDaoTable table(
        "pos_item_kit",
        model::TPosItemKit::kClassInfo,
        {
            {"item_num", "ItemNum", TParamKind::Integer, col::Key},
            {"kit_item_num", "KitItemNum", TParamKind::Integer, col::Key},
            {"pos_item_kit_amount", "PosItemKitAmount", TParamKind::Bcd},
            {"pos_item_amount_un_fixed", "PosItemAmountUnFixed", TParamKind::Boolean},
        },
        "ITEM_NUM DESC");
    return table;
}

std::unique_ptr<model::TPosItemKitArray> TPosItemKitFBDao::FindByItem(const model::TPosItem &item)
{
    return Rows(Table().FindWhere(
        Connection(), "item_num = :item_num", {IntegerParam("item_num", item.ItemNum)}));
}

// The join is on the kit's own item number, not the component's, so the kit decides which book a
// row belongs to. Being an inner join, it leaves out kit rows whose item has no pos_item row.
std::unique_ptr<model::TPosItemKitArray> TPosItemKitFBDao::FindBySystemBook(const std::string &book)
{
    // only the kit table's columns are selected: the item columns of the join are not mapped
    return Rows(Table().FindFrom(Connection(),
                                 "POS_ITEM_KIT INNER JOIN POS_ITEM ON POS_ITEM_KIT.ITEM_NUM = "
                                 "POS_ITEM.ITEM_NUM WHERE POS_ITEM.SYSTEM_BOOK_CODE = "
                                 ":SYSTEM_BOOK_CODE ORDER BY POS_ITEM_KIT.ITEM_NUM DESC",
                                 {TextParam("SYSTEM_BOOK_CODE", book, false)},
                                 "POS_ITEM_KIT"));
}

void TPosItemKitFBDao::DeleteByItem(int itemNum)
{
    // Only the kit side is matched. With rows (10, 20) and (20, 30), deleting item 20 removes (20,
    // 30) and leaves 20 as a component of kit 10.
    Table().DeleteWhere(Connection(), "item_num = :item_num", {IntegerParam("item_num", itemNum)});
}

std::unique_ptr<model::TPosItemKitArray>
TPosItemKitFBDao::FindByManagementTemplate(const std::string & /*book*/)
{
    // An item listed in several templates repeats its kit rows in the join; the closing true
    // reduces them to one each. A kit of 2 components standing in 3 templates joins to 6 rows and
    // yields 2.
    return Rows(Table().FindFrom(Connection(),
                                 "POS_ITEM_KIT INNER JOIN MANAGEMENT_TEMPLATE_DETAIL ON "
                                 "POS_ITEM_KIT.ITEM_NUM = MANAGEMENT_TEMPLATE_DETAIL.ITEM_NUM "
                                 "ORDER BY POS_ITEM_KIT.ITEM_NUM DESC",
                                 {},
                                 "POS_ITEM_KIT",
                                 true));
}

void TPosItemKitFBDao::DeleteAll()
{
    Table().DeleteWhere(Connection(), "1 = 1", {});
}

// --- commissions --------------------------------------------------------------------------

const TDaoTable &TSaleCommissionFBDao::Table()
{
    // The item number alone is the key, so an item can hold no more than one rule.
    static const TDaoTable table("sale_commission",
                                 model::TSaleCommission::kClassInfo,
                                 {
                                     {"item_num", "ItemNum", TParamKind::Integer, col::Key},
                                     {"commission_type", "CommissionType", TParamKind::String},
                                     {"commission_money", "CommissionMoney", TParamKind::Bcd},
                                     {"commission_max", "CommissionMax", TParamKind::Bcd},
                                     {"commission_base", "CommissionBase", TParamKind::Bcd},
                                 },
                                 "ITEM_NUM");
    return table;
}

std::unique_ptr<model::TSaleCommissionArray>
TSaleCommissionFBDao::FindByItem(const model::TPosItem &item)
{
    return Rows(Table().FindWhere(
        Connection(), "item_num = :item_num", {IntegerParam("item_num", item.ItemNum)}));
}

std::unique_ptr<model::TSaleCommissionArray>
TSaleCommissionFBDao::FindBySystemBook(const std::string &book)
{
    // The subselect only tests membership, so no rule is repeated and no pos_item column enters
    // the result.
    return Rows(Table().FindWhere(Connection(),
                                  "item_num in (select item_num from pos_item where "
                                  "system_book_code = :system_book_code)",
                                  {TextParam("system_book_code", book, false)}));
}

void TSaleCommissionFBDao::DeleteAll()
{
    Table().DeleteWhere(Connection(), "1 = 1", {});
}

} // namespace localdb
