/*
 * Maps the barcode rows and finds or deletes them by item, by book or by membership of a
 * management template. The finders hand their conditions to the shared table map and turn the
 * result into an owned array, while the deletes return nothing. Item numbers are bound as integers
 * and the book as text, untrimmed, so a book with a trailing blank is passed on with it.
 */
#include "localdb/items/ItemBarFBDao.h"

namespace localdb {

// The key is the pair of item and barcode number, so barcode number 1 may occur once under each
// item.
const TDaoTable &TItemBarFBDao::Table()
{
    static const TDaoTable table(
        "item_bar",
        model::TItemBar::kClassInfo,
        {
            {"item_num", "ItemNum", TParamKind::Integer, col::Key},
            {"item_bar_num", "ItemBarNum", TParamKind::Integer, col::Key},
            {"system_book_code", "SystemBookCode", TParamKind::String},
            {"item_bar_code", "ItemBarCode", TParamKind::String},
            // the column is a date: the time of day is dropped when written
            {"item_bar_create_date", "ItemBarCreateDate", TParamKind::Date},
            {"item_bar_rate", "ItemBarRate", TParamKind::Bcd},
        });
    return table;
}

std::unique_ptr<model::TItemBarArray> TItemBarFBDao::FindByItem(const model::TPosItem &item)
{
    return Rows(Table().FindWhere(
        Connection(), "item_num = :item_num", {IntegerParam("item_num", item.ItemNum)}));
}

std::unique_ptr<model::TItemBarArray> TItemBarFBDao::FindBySystemBook(const std::string &book)
{
    // The second sort column fixes the order within an item: barcodes 1 and 2 of items 10 and 11
    // come as 11/2, 11/1, 10/2, 10/1.
    return Rows(Table().FindWhere(
        Connection(),
        "system_book_code = :system_book_code ORDER BY ITEM_NUM DESC, item_bar_num DESC",
        {TextParam("system_book_code", book, false)}));
}

std::unique_ptr<model::TItemBarArray>
TItemBarFBDao::FindByManagementTemplate(const std::string &book)
{
    // The join yields a barcode once for each template row that names its item: 2 barcodes and 3
    // template rows make 6 joined rows, of which the caller is to get 2. Both tables have an
    // ITEM_NUM, hence the qualified names.
    return Rows(Table().FindFrom(Connection(),
                                 "ITEM_BAR INNER JOIN MANAGEMENT_TEMPLATE_DETAIL ON "
                                 "ITEM_BAR.ITEM_NUM = MANAGEMENT_TEMPLATE_DETAIL.ITEM_NUM "
                                 "WHERE ITEM_BAR.SYSTEM_BOOK_CODE = :system_book_code "
                                 "ORDER BY ITEM_BAR.ITEM_NUM DESC",
                                 {TextParam("system_book_code", book, false)},
                                 "ITEM_BAR",
                                 true));
}

void TItemBarFBDao::DeleteByItem(const model::TPosItem &item)
{
    Table().DeleteWhere(
        Connection(), "item_num = :item_num", {IntegerParam("item_num", item.ItemNum)});
}

void TItemBarFBDao::DeleteAll()
{
    Table().DeleteWhere(Connection(), "1 = 1", {});
}

} // namespace localdb
