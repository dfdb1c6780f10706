/*
 * Maps the two matrix tables and reads or clears them by item, by tenant or as a whole. The tables
 * reach their tenant differently: the extension rows carry the tenant code themselves, while the
 * variants have to be joined to their items and get the code filled in after the read. Deletes go
 * straight to the table by condition, without loading records first.
 */
#include "localdb/items/ItemMatrixFBDao.h"

namespace localdb {

// --- item matrices ------------------------------------------------------------------------

const TDaoTable &TItemMatrixFBDao::Table()
{
    // The key is the item number plus the variant number, so variant numbers need to differ only
    // within one item. The tenant code is left out of the map because the table has no such
    // column.
    static const TDaoTable table(
        "item_matrix",
        model::TItemMatrix::kClassInfo,
        {
            {"item_num", "ItemNum", TParamKind::Integer, col::Key},
            {"item_matrix_num", "ItemMatrixNum", TParamKind::Integer, col::Key},
            {"item_matrix_barcode", "ItemMatrixBarCode", TParamKind::String},
            {"item_matrix_code", "ItemMatrixCode", TParamKind::String},
            {"item_matrix_01", "ItemMatrix01", TParamKind::String},
            {"item_matrix_02", "ItemMatrix02", TParamKind::String},
            {"item_matrix_03", "ItemMatrix03", TParamKind::String},
            {"item_matrix_04", "ItemMatrix04", TParamKind::String},
            {"item_matrix_05", "ItemMatrix05", TParamKind::String},
            {"item_matrix_06", "ItemMatrix06", TParamKind::String},
            {"item_matrix_del_tag", "ItemMatrixDelTag", TParamKind::Boolean},
        });
    return table;
}

std::unique_ptr<model::TItemMatrixArray> TItemMatrixFBDao::FindByItem(const model::TPosItem &item)
{
    // Filters on the item number alone, so of the item passed in only ItemNum has to be set. The
    // variants come in no defined order.
    return Rows(Table().FindWhere(
        Connection(), "item_num = :item_num", {IntegerParam("item_num", item.ItemNum)}));
}

std::unique_ptr<model::TItemMatrixArray> TItemMatrixFBDao::FindBySystemBook(const std::string &book)
{
    // The tenant is known only to pos_item, hence the join; a variant whose item has no row there
    // is left out. ITEM_NUM exists in both tables, so the columns are written with their table
    // name. With two variants of item 7 and one of item 9 the result runs 9, 7, 7, the two of item
    // 7 in no fixed order.
    auto matrices = Rows(Table().FindFrom(
        Connection(),
        "ITEM_MATRIX INNER JOIN POS_ITEM ON ITEM_MATRIX.ITEM_NUM = POS_ITEM.ITEM_NUM "
        "WHERE POS_ITEM.SYSTEM_BOOK_CODE = :SYSTEM_BOOK_CODE ORDER BY ITEM_MATRIX.ITEM_NUM DESC",
        {TextParam("SYSTEM_BOOK_CODE", book, false)},
        "ITEM_MATRIX"));
    // The join only filters by the code and does not load it, so it is set on each record here.
    // With no rows the loop does nothing and the empty array is returned.
    for (int i = 0; i < matrices->Count(); ++i)
        matrices->GetItems(i)->SystemBookCode = book;
    return matrices;
}

void TItemMatrixFBDao::DeleteAll()
{
    // The condition holds for every row, so the variants of all tenants go, not just those of one.
    Table().DeleteWhere(Connection(), "1 = 1", {});
}

// --- extension rows -----------------------------------------------------------------------

const TDaoTable &TPosItemMatrixFBDao::Table()
{
    // The item number is the whole key, which limits an item to one extension row; the tenant code
    // is plain data and serves the search by book.
    static const TDaoTable table("pos_item_matrix",
                                 model::TPosItemMatrix::kClassInfo,
                                 {
                                     {"item_num", "ItemNum", TParamKind::Integer, col::Key},
                                     {"system_book_code", "SystemBookCode", TParamKind::String},
                                     {"item_extend1", "ItemExtend1", TParamKind::String},
                                     {"item_extend2", "ItemExtend2", TParamKind::String},
                                     {"item_extend3", "ItemExtend3", TParamKind::String},
                                     {"item_extend4", "ItemExtend4", TParamKind::String},
                                     {"item_extend5", "ItemExtend5", TParamKind::String},
                                     {"item_extend6", "ItemExtend6", TParamKind::String},
                                     {"item_extend7", "ItemExtend7", TParamKind::String},
                                     {"item_extend8", "ItemExtend8", TParamKind::String},
                                     {"item_extend9", "ItemExtend9", TParamKind::String},
                                     {"item_extend10", "ItemExtend10", TParamKind::String},
                                     {"item_extend11", "ItemExtend11", TParamKind::String},
                                     {"item_extend12", "ItemExtend12", TParamKind::String},
                                     {"item_extend13", "ItemExtend13", TParamKind::String},
                                     {"item_extend14", "ItemExtend14", TParamKind::String},
                                     {"item_extend15", "ItemExtend15", TParamKind::String},
                                 });
    return table;
}

std::unique_ptr<model::TPosItemMatrix> TPosItemMatrixFBDao::ReadByItem(const model::TPosItem &item)
{
    return Read(item.ItemNum);
}

std::unique_ptr<model::TPosItemMatrixArray>
TPosItemMatrixFBDao::FindBySystemBook(const std::string &book)
{
    return Rows(Table().FindWhere(Connection(),
                                  "system_book_code = :system_book_code ORDER BY ITEM_NUM DESC",
                                  {TextParam("system_book_code", book, false)}));
}

void TPosItemMatrixFBDao::DeleteByItem(const model::TPosItem &item)
{
    // Removes at most one row, as the condition covers the full key; an item without an extension
    // row is simply not matched.
    Table().DeleteWhere(
        Connection(), "item_num = :item_num", {IntegerParam("item_num", item.ItemNum)});
}

void TPosItemMatrixFBDao::DeleteAll()
{
    // Empties the table across all tenants.
    Table().DeleteWhere(Connection(), "1 = 1", {});
}

} // namespace localdb
