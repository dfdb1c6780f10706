/*
 * Reads, searches and writes the rows of pos_item and attaches their child rows: kits, grades,
 * matrix and barcodes. Single reads and searches look the children up item by item through
 * LoadItemDetails. Bulk reads fetch the child rows in whole lists first, index them by item number
 * and move each row to its item, so the number of queries does not grow with the number of items.
 * The global FullItemColumns switch decides which columns a read fills, while writes go by the
 * whole map. The cached look-ups answer from the host's item list when there is one and turn to
 * the database only without it.
 */
#include "localdb/items/PosItemFBDao.h"

#include "core/Logging.h"
#include "core/RetailRules.h"
#include "localdb/FbSession.h"
#include "localdb/FieldList.h"
#include "localdb/SystemBookFBDao.h"
#include "localdb/TableDao.h"
#include "localdb/items/CachedItemIndex.h"
#include "localdb/items/ItemBarFBDao.h"
#include "localdb/items/ItemMatrixFBDao.h"
#include "localdb/items/ItemsCommon.h"
#include "localdb/items/PosItemGradeFBDao.h"
#include "localdb/items/PosItemKitFBDao.h"
#include "platform/BackgroundThread.h"
#include "services/context/HostContext.h"

#include <algorithm>
#include <cctype>
#include <set>
#include <unordered_map>
#include <unordered_set>

#include <soci/soci.h>

namespace localdb {

using K = TParamKind;

namespace {

using items::OrderReadStep;

//! The columns only the whole row has: a read with FullItemColumns off leaves them out.
const std::set<std::string> &FullOnlyColumns()
{
    // These names have to match the column texts in PosItemColumns letter for letter, upper and
    // lower case included. The set compares plain strings, so a name spelled differently would
    // quietly stay in the reduced read.
    static const std::set<std::string> columns = {
        "item_assist_unit",      "ITEM_PURCHASE_UNIT",    "ITEM_INVENTORY_UNIT",
        "ITEM_TRANSFER_UNIT",    "ITEM_WHOLESALE_UNIT",   "ITEM_UNIT_GROUP",
        "item_purchase_scope",   "ITEM_ASSIST_RATE",      "ITEM_PURCHASE_RATE",
        "ITEM_INVENTORY_RATE",   "ITEM_TRANSFER_RATE",    "ITEM_WHOLESALE_RATE",
        "ITEM_WHOLESALE_PRICE",  "item_transfer_price",   "item_remind_period",
        "item_barcode_two",      "item_barcode_three",    "barcode_scale_label_num",
        "item_level2_wholesale", "item_level3_wholesale", "item_level4_wholesale",
    };
    return columns;
}

// Builds the one column list behind both maps. With full off no column leaves the list; the
// full-only ones are marked NotRead, and a reduced read leaves their fields as a new record has
// them.
std::vector<TColumnDef> PosItemColumns(bool full)
{
    constexpr unsigned ValueOnly = col::NullKeepsField; // read only when the column holds a value
    // The flags split the columns by direction. A NotWritten column such as item_last_edit_time
    // comes back from a read, but no save or update through this map sets it. A NotRead column
    // such as item_en_name is written from the record, while a record that was read holds none of
    // its stored value.
    std::vector<TColumnDef> columns = {
        {"item_num", "ItemNum", K::Integer, col::Key},
        {"system_book_code", "SystemBookCode", K::String},
        {"item_code", "ItemCode", K::String},
        {"item_barcode", "ItemBarcode", K::String},
        {"item_name", "ItemName", K::String},
        {"item_spec", "ItemSpec", K::String},
        {"store_item_pinyin", "StoreItemPinyin", K::String},
        {"item_type", "ItemType", K::Integer},
        {"item_unit", "ItemUnit", K::String},
        {"item_department", "ItemDepartment", K::String},
        {"item_category", "ItemCategory", K::String},
        {"item_category_code", "ItemCategoryCode", K::String},
        {"item_cost_mode", "ItemCostMode", K::String},
        {"item_place", "ItemPlace", K::String},
        {"item_brand", "ItemBrand", K::String},
        {"item_regular_price", "ItemRegularPrice", K::Bcd},
        {"item_level2_price", "ItemLevel2Price", K::Bcd},
        {"item_level3_price", "ItemLevel3Price", K::Bcd},
        {"item_level4_price", "ItemLevel4Price", K::Bcd},
        {"item_min_price", "ItemMinPrice", K::Bcd},
        {"item_point_value", "ItemPointValue", K::Bcd},
        {"item_cost_price", "ItemCostPrice", K::Bcd},
        {"item_max_price", "ItemMaxPrice", K::Bcd},
        {"item_out_tax", "ItemOutTax", K::Bcd},
        {"item_transfer_gross", "ItemTransferGross", K::Bcd},
        {"item_note_info", "ItemNoteInfo", K::String},
        {"item_pos_change_price_flag", "ItemPosChangePriceFlag", K::Boolean},
        {"item_del_tag", "ItemDelTag", K::Boolean},
        {"item_point_actived", "ItemPointActived", K::Boolean},
        {"item_stock_cease_flag", "ItemStockCeaseFlag", K::Boolean},
        {"item_sale_cease_flag", "ItemSaleCeaseFlag", K::Boolean},
        {"item_discounted", "ItemDiscounted", K::Boolean, col::NotWritten},
        {"item_valid_period", "ItemValidPeriod", K::Integer},
        {"item_sequence", "ItemSequence", K::Integer},
        {"item_status", "ItemStatus", K::Integer},
        {"item_price_adj", "ItemPriceAdj", K::Integer},
        {"item_eliminative_flag", "ItemEliminativeFlag", K::Boolean, ValueOnly},
        {"item_create_time", "ItemCreateTime", K::DateTime},
        {"item_last_edit_time", "ItemLastEditTime", K::DateTime, col::NotWritten},
        {"ITEM_METHOD", "ItemMethod", K::String, col::NotWritten},
        {"ITEM_GROSS_RATE", "ItemGrossRate", K::Bcd, col::NotWritten},
        // the columns of the whole row only
        {"item_assist_unit", "ItemAssistUnit", K::String},
        {"ITEM_PURCHASE_UNIT", "ItemPurchaseUnit", K::String},
        {"ITEM_INVENTORY_UNIT", "ItemInventoryUnit", K::String},
        {"ITEM_TRANSFER_UNIT", "ItemTransferUnit", K::String},
        {"ITEM_WHOLESALE_UNIT", "ItemWholesaleUnit", K::String},
        {"ITEM_UNIT_GROUP", "ItemUnitGroup", K::String},
        {"item_purchase_scope", "ItemPurchaseScope", K::String},
        {"ITEM_ASSIST_RATE", "ItemAssistRate", K::Bcd},
        {"ITEM_PURCHASE_RATE", "ItemPurchaseRate", K::Bcd},
        {"ITEM_INVENTORY_RATE", "ItemInventoryRate", K::Bcd},
        {"ITEM_TRANSFER_RATE", "ItemTransferRate", K::Bcd},
        {"ITEM_WHOLESALE_RATE", "ItemWholesaleRate", K::Bcd},
        {"ITEM_WHOLESALE_PRICE", "ItemWholesalePrice", K::Bcd},
        {"item_transfer_price", "ItemTransferPrice", K::Bcd},
        {"item_remind_period", "ItemRemindPeriod", K::Integer},
        {"item_barcode_two", "ItemBarcodeTwo", K::String, col::NotWritten},
        {"item_barcode_three", "ItemBarcodeThree", K::String, col::NotWritten},
        {"barcode_scale_label_num", "BarcodeScaleLabelNum", K::String},
        {"item_level2_wholesale", "ItemLevel2Wholesale", K::Bcd, col::NotWritten},
        {"item_level3_wholesale", "ItemLevel3Wholesale", K::Bcd, col::NotWritten},
        {"item_level4_wholesale", "ItemLevel4Wholesale", K::Bcd, col::NotWritten},
        // flags read only when they hold a value
        {"item_weight_flag", "ItemWeightFlag", K::Boolean, ValueOnly},
        {"ITEM_PRICE_TAG_FLAG", "ItemPriceTagFlag", K::Boolean, ValueOnly | col::NotWritten},
        {"item_print_label_flag", "ItemPrintLabelFlag", K::Boolean, ValueOnly | col::NotWritten},
        {"item_transfer_fixed_gross", "ItemTransferFixedGross", K::Boolean, ValueOnly},
        {"item_manufacture_flag", "ItemManufactureFlag", K::Boolean, ValueOnly},
        {"item_package_actived", "ItemPackageActived", K::Boolean, ValueOnly},
        {"item_sale_no_store", "ItemSaleNoStore", K::Boolean, col::NullReadsTrue},
        // written only by the image-type update, read as stored
        {"pos_image_type", "PosImageType", K::String, col::NoTrimRead | col::NotWritten},
        // written, never read
        {"item_en_name", "ItemEnName", K::String, col::NotRead},
        {"item_sale_message", "ItemSaleMessage", K::String, col::NotRead},
        {"item_invoice_message", "ItemInvoiceMessage", K::String, col::NotRead},
        {"store_item_in_tax", "StoreItemInTax", K::Bcd, col::NotRead},
        {"store_item_out_tax", "StoreItemOutTax", K::Bcd, col::NotRead},
        {"item_in_tax", "ItemInTax", K::Bcd, col::NotRead},
        {"store_item_flag", "StoreItemFlag", K::Boolean, col::NotRead},
        {"store_item_matrix_property", "StoreItemMatrixProperty", K::Memo, col::NotRead},
    };
    // The flag is added to those already there, so a full-only column that is NotWritten as well,
    // such as item_barcode_two, is neither read nor written by the reduced map.
    if (!full)
        for (TColumnDef &c : columns)
            if (FullOnlyColumns().count(c.Column))
                c.Flags |= col::NotRead;
    return columns;
}

const TDaoTable &ReducedMap()
{
    // Used for reads alone; saves, updates, deletes, counts and the existence check all take
    // Table().
    static const TDaoTable table("pos_item", model::TPosItem::kClassInfo, PosItemColumns(false));
    return table;
}

TSqlParam Book(const std::string &book)
{
    // The upper-case name belongs to the :SYSTEM_BOOK_CODE placeholder. Queries that spell the
    // placeholder in lower case build their own parameter instead of calling this.
    return TextParam("SYSTEM_BOOK_CODE", book);
}

//! The valid-item filter's parameters: the book, not deleted, not eliminated.
std::vector<TSqlParam> ValidItem(const std::string &book)
{
    // The names follow the placeholders of kValidItem, and a change to one needs the same change
    // in the other. Callers with further conditions append their parameters after these three.
    return {Book(book),
            TSqlParam{"ITEM_DEL_TAG", false, TParamKind::Boolean},
            TSqlParam{"ITEM_ELIMINATIVE_FLAG", false, TParamKind::Boolean}};
}

// Each column carries its table name because the condition also goes into joins, where a bare
// SYSTEM_BOOK_CODE could belong to either table. Behind a LEFT JOIN it also drops the rows that
// found no item: their POS_ITEM columns are null, and a comparison with null does not hold.
constexpr const char *kValidItem =
    "POS_ITEM.SYSTEM_BOOK_CODE = :SYSTEM_BOOK_CODE AND POS_ITEM.ITEM_DEL_TAG = :ITEM_DEL_TAG "
    "AND POS_ITEM.ITEM_ELIMINATIVE_FLAG = :ITEM_ELIMINATIVE_FLAG";

// Changes the letters a to z and no other byte, so multi-byte text passes through intact and the
// locale plays no part: "ab-1x" becomes "AB-1X".
std::string UpperAscii(std::string text)
{
    for (char &c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return text;
}

//! The cached item list, or null: no host, or no such entry, means none.
std::shared_ptr<services::TCacheEntry> CachedItemList()
{
    if (!services::HasHost())
        return nullptr;
    return services::Host().CacheContext().GetCache2("FILTER", "POS_ITEM");
}

} // namespace

// m_tenants stays default-built here. FindByManagementTemplate alone consults it, so other reads
// and the writes need no tenant lists.
TPosItemFBDao::TPosItemFBDao(soci::session &connection, std::string dbType)
    : m_connection(connection)
    , m_dbType(std::move(dbType))
{}

TPosItemFBDao::TPosItemFBDao(soci::session &connection,
                             std::string dbType,
                             config::TTenantLists tenants)
    : m_connection(connection)
    , m_dbType(std::move(dbType))
    , m_tenants(std::move(tenants))
{}

const TDaoTable &TPosItemFBDao::Table()
{
    // Stays the whole map whatever FullItemColumns says, so saves and updates write the full-only
    // columns too.
    static const TDaoTable table("pos_item", model::TPosItem::kClassInfo, PosItemColumns(true));
    return table;
}

const TDaoTable &TPosItemFBDao::ReadMap()
{
    // The switch is asked at each call, so a change takes effect with the next query. Each map is
    // built once, on first use, and both can exist side by side.
    return items::FullItemColumns() ? Table() : ReducedMap();
}

// --- one item -----------------------------------------------------------------------------

void TPosItemFBDao::LoadItemDetails(model::TPosItem &item)
{
    // Kits and grades are looked up only for the item types that have them, the matrix and the
    // barcodes for every item. That makes at least two further look-ups an item, or 60 for a
    // search that returns 30, so this path suits single items and short results rather than a
    // whole catalogue.
    if (core::IsKitItemType(item.ItemType))
        item.SetPOSItemKitList(FindItemKits(item));
    if (core::IsGradedItemType(item.ItemType))
        item.SetPosItemGradeList(
            CoPosItemGradeDao::Create(m_connection, m_dbType)->FindByItem(item.ItemNum));
    item.SetPosItemMatrix(ReadPosItemMatrix(item.ItemNum));
    item.SetItemBarList(FindItemBars(item));
}

std::unique_ptr<model::TPosItemArray>
TPosItemFBDao::FindFilled(const std::string &fromClause, const std::vector<TSqlParam> &params)
{
    // fromClause is all the SQL text after FROM: tables, WHERE, ORDER BY and ROWS. The item rows
    // are all in the array before the first child look-up starts.
    auto items = ToArray<model::TPosItemArray, model::TPosItem>(
        ReadMap().FindFrom(m_connection, fromClause, params, "POS_ITEM"));
    for (int i = 0; i < items->Count(); ++i)
        LoadItemDetails(*items->GetItems(i));
    return items;
}

std::unique_ptr<model::TPosItem> TPosItemFBDao::Read(int itemNum)
{
    // The number alone decides, so a deleted or eliminated item is returned as well, and one of
    // any book. ReadValidItems adds those checks for callers that need them.
    TRecordList rows = ReadMap().FindFrom(m_connection,
                                          "POS_ITEM WHERE item_num = :item_num ROWS 1",
                                          {IntegerParam("item_num", itemNum)},
                                          "POS_ITEM");
    if (rows.empty())
        return nullptr;
    // The map is built on TPosItem's class information, which is why the records it makes can be
    // cast without a check. release() hands ownership from the row list to the item.
    std::unique_ptr<model::TPosItem> item(static_cast<model::TPosItem *>(rows.front().release()));
    LoadItemDetails(*item);
    return item;
}

model::TPosItem &TPosItemFBDao::Save(model::TPosItem &item, bool skipBarcodes)
{
    // The item's own row goes in before the barcodes that carry its number. Kits and grades are
    // not written here; SaveItemKits writes the kits when it is called for.
    Table().Save(m_connection, item);
    if (!skipBarcodes)
        SaveItemBars(item);
    return item;
}

void TPosItemFBDao::Update(model::TPosItem &item, bool skipBarcodes)
{
    // The stored barcodes go first and SaveItemBars writes the record's list anew, so a barcode
    // taken out of the list also leaves the table. A record without a barcode list writes none
    // back, which means the item has to come with its barcodes loaded unless skipBarcodes is set.
    if (!skipBarcodes) {
        NoOp(item);
        DeleteItemBars(item);
    }
    Table().Update(m_connection, item);
    if (!skipBarcodes)
        SaveItemBars(item);
}

void TPosItemFBDao::SaveOrUpdate(model::TPosItem &item)
{
    // The existence check picks the branch, and both branches write the barcodes along with the
    // item.
    if (Exists(item.ItemNum)) {
        // Lives to the end of this block, so it covers the update and its barcodes but not the
        // save in the other branch.
        TUpdateMustFindRow mustFind(m_connection);
        Update(item, false);
    } else {
        Save(item, false);
    }
}

void TPosItemFBDao::Delete(const model::TPosItem &item)
{
    // Child rows go before the item's own row. The kits deleted are those the record holds, so the
    // item should have been read with its details.
    DeleteItemKits(item);
    NoOp(item);
    DeleteItemBars(item);
    Table().Delete(m_connection, item);
}

void TPosItemFBDao::Refresh(std::unique_ptr<model::TPosItem> &item)
{
    if (!item)
        return;
    // Read runs to its end before the old record is replaced, so if it throws, the caller keeps
    // the old one. Afterwards pointers into the old record are invalid, and the item is null when
    // its row no longer exists.
    item = Read(item->ItemNum);
}

bool TPosItemFBDao::Exists(int itemNum)
{
    return Table().Exists(m_connection, {static_cast<std::int64_t>(itemNum)});
}

// --- cached look-ups ----------------------------------------------------------------------

std::shared_ptr<const model::TPosItem> TPosItemFBDao::ReadCachedItem(const std::string &,
                                                                     int itemNum)
{
    // These numbers mark how far the look-up got, and an exception leaves the last mark standing.
    // The cache path runs from 316 to 320, the database path through 313 and 315. A list without
    // data returns at 318, an item missing from the list at 319.
    OrderReadStep() = 311;
    std::shared_ptr<services::TCacheEntry> entry = CachedItemList();
    OrderReadStep() = 312;
    // Once there is a cache entry it decides alone: an item it does not hold gives null, and the
    // database is not asked. The query below runs only when there is no entry at all.
    if (entry) {
        OrderReadStep() = 316;
        const model::TROArray *list = entry->GetData();
        OrderReadStep() = 317;
        if (!list) {
            OrderReadStep() = 318;
            return nullptr;
        }
        OrderReadStep() = 319;
        const model::TPosItem *item = items::FindCachedItem(entry, itemNum);
        if (!item)
            return nullptr;
        OrderReadStep() = 320;
        // shares the entry: the item stays readable after the entry has left the cache
        return std::shared_ptr<const model::TPosItem>(entry, item);
    }
    OrderReadStep() = 313;
    TPosItemFBDao reader(m_connection, m_dbType);
    core::LogInfo("开始数据读取商品信息：" + std::to_string(itemNum));
    // On this path the returned pointer owns the item outright, and Read has already attached the
    // children.
    std::shared_ptr<const model::TPosItem> item = reader.Read(itemNum);
    core::LogInfo("完成数据读取商品信息：" + std::to_string(itemNum));
    OrderReadStep() = 315;
    return item;
}

std::shared_ptr<const model::TPosItemGrade>
TPosItemFBDao::ReadCachedItemGrade(const std::string &, int itemNum, std::int64_t gradeNum)
{
    std::shared_ptr<services::TCacheEntry> entry = CachedItemList();
    if (entry) {
        // As in ReadCachedItem, the entry decides alone, so a grade missing from it gives null
        // without a query. The pointer returned below shares ownership of the whole entry.
        const model::TPosItemGrade *grade = items::FindCachedItemGrade(entry, itemNum, gradeNum);
        if (!grade)
            return nullptr;
        return std::shared_ptr<const model::TPosItemGrade>(entry, grade);
    }
    TPosItemFBDao reader(m_connection, m_dbType);
    core::LogInfo("开始数据读取商品信息：" + std::to_string(itemNum));
    std::shared_ptr<const model::TPosItem> item = reader.Read(itemNum);
    std::shared_ptr<const model::TPosItemGrade> found;
    // Read has attached the grades already, so no further query is needed. A missing item or one
    // without a grade list skips the search and leaves found null.
    if (const model::TPosItemGradeArray *grades = item ? item->PeekPosItemGradeList() : nullptr) {
        for (int i = 0; i < grades->Count(); ++i) {
            const model::TPosItemGrade *grade = grades->GetItems(i);
            if (grade && grade->ItemGradeNum == gradeNum) {
                // the grade keeps the item it belongs to alive
                found = std::shared_ptr<const model::TPosItemGrade>(item, grade);
                break;
            }
        }
    }
    core::LogInfo("完成数据读取商品信息：" + std::to_string(itemNum));
    return found;
}

// --- children -----------------------------------------------------------------------------

std::unique_ptr<model::TPosItemKitArray> TPosItemFBDao::FindItemKits(const model::TPosItem &item)
{
    return CoPosItemKitFBDao::Create(m_connection, m_dbType)->FindByItem(item);
}

void TPosItemFBDao::DeleteItemKits(const model::TPosItem &item)
{
    // Works from the record's own list and never asks the table: a record without a kit list
    // deletes nothing, and kits stored but absent from the list stay. SaveItemKits clears by item
    // number instead.
    const model::TPosItemKitArray *kits = item.PeekPOSItemKitList();
    if (!kits)
        return;
    std::shared_ptr<IPosItemKitFBDao> dao = CoPosItemKitFBDao::Create(m_connection, m_dbType);
    for (int i = 0; i < kits->Count(); ++i)
        dao->Delete(*kits->GetItems(i));
}

void TPosItemFBDao::SaveItemKits(model::TPosItem &item)
{
    std::shared_ptr<IPosItemKitFBDao> dao = CoPosItemKitFBDao::Create(m_connection, m_dbType);
    // The stored kits are cleared before the list is looked at, so saving a record that has no kit
    // list leaves the item without kits.
    dao->DeleteByItem(item.ItemNum);
    model::TPosItemKitArray *kits = item.PeekPOSItemKitList();
    if (!kits)
        return;
    for (int i = 0; i < kits->Count(); ++i) {
        model::TPosItemKit *kit = kits->GetItems(i);
        // Stamping the number on every row puts kits that were built without one, or copied from
        // another item, under this item.
        kit->ItemNum = item.ItemNum;
        dao->Save(*kit);
    }
}

std::unique_ptr<model::TSaleCommission>
TPosItemFBDao::ReadSaleCommission(const model::TPosItem &item)
{
    return CoSaleCommissionFBDao::Create(m_connection, m_dbType)->Read(item.ItemNum);
}

// An empty step: Update and Delete call it just before they delete the barcodes, and it changes
// nothing.
void TPosItemFBDao::NoOp(const model::TPosItem &) {}

std::unique_ptr<model::TItemBarArray> TPosItemFBDao::FindItemBars(const model::TPosItem &item)
{
    return CoItemBarDao::Create(m_connection, m_dbType)->FindByItem(item);
}

void TPosItemFBDao::DeleteItemBars(const model::TPosItem &item)
{
    CoItemBarDao::Create(m_connection, m_dbType)->DeleteByItem(item);
}

void TPosItemFBDao::SaveItemBars(model::TPosItem &item)
{
    // Peeking tells a record without a list apart from one with an empty list, though either way
    // no row is written.
    model::TItemBarArray *bars = item.PeekItemBarList();
    if (!bars)
        return;
    std::shared_ptr<IItemBarDao> dao = CoItemBarDao::Create(m_connection, m_dbType);
    for (int i = 0; i < bars->Count(); ++i) {
        model::TItemBar *bar = bars->GetItems(i);
        bar->ItemNum = item.ItemNum;
        // Rows are renumbered from 1 in list order, and the caller's record changes with them:
        // barcodes numbered 4, 7 and 9 are saved as 1, 2 and 3. Update has deleted the stored rows
        // by then, so the new numbers meet no old ones.
        bar->ItemBarNum = i + 1;
        // Letters are stored in upper case. FindByBarcode passes its text on unchanged, so its
        // caller has to bring the same case.
        bar->ItemBarCode = UpperAscii(bar->ItemBarCode);
        dao->Save(*bar);
    }
}

std::unique_ptr<model::TPosItemMatrix> TPosItemFBDao::ReadPosItemMatrix(int itemNum)
{
    return CoPosItemMatrixDao::Create(m_connection, m_dbType)->Read(itemNum);
}

std::unique_ptr<model::TItemMatrixArray> TPosItemFBDao::FindItemMatrices(int itemNum)
{
    // The look-up takes an item record, so an empty one with just the number filled is handed
    // over; pos_item itself is not read.
    model::TPosItem item;
    item.ItemNum = itemNum;
    return CoItemMatrixFBDao::Create(m_connection, m_dbType)->FindByItem(item);
}

// --- searches -----------------------------------------------------------------------------

std::unique_ptr<model::TPosItemArray> TPosItemFBDao::FindByCategory(const std::string &book,
                                                                    const std::string &category)
{
    core::LogInfo("MACHINE-CATEGORY 开始查询商品资料");
    core::LogInfo("MACHINE-CATEGORY FindItem");
    std::vector<TSqlParam> params = ValidItem(book);
    params.push_back(TextParam("item_category", category));
    // The category text is compared whole, so "Fruit" does not find "Fruit juice". Unlike
    // QuickSearch this sets no row limit, and every item found brings its own child look-ups.
    auto items = FindFilled(std::string("POS_ITEM WHERE ") + kValidItem
                                + " AND POS_ITEM.item_category = :item_category ORDER BY "
                                  "POS_ITEM.ITEM_NUM",
                            params);
    core::LogInfo("MACHINE-CATEGORY 完成查询商品资料");
    return items;
}

std::unique_ptr<model::TPosItemArray> TPosItemFBDao::QuickSearch(const std::string &book,
                                                                 const std::string &condition,
                                                                 std::vector<TSqlParam> params)
{
    // The condition is pasted straight behind kValidItem, so it has to begin with " AND", and its
    // placeholders have to bear the names of the parameters passed with it.
    std::vector<TSqlParam> all = ValidItem(book);
    all.insert(all.end(), params.begin(), params.end());
    // ROWS 30 applies after the ordering, so the 30 lowest item numbers stay, not the 30 closest
    // matches. Of 200 hits the other 170 are left out, and nothing tells the caller so.
    return FindFilled(std::string("POS_ITEM WHERE ") + kValidItem + condition
                          + " ORDER BY POS_ITEM.ITEM_NUM ROWS 30",
                      all);
}

std::unique_ptr<model::TPosItemArray> TPosItemFBDao::FindByVarAndType(const std::string &book,
                                                                      const std::string &filterType,
                                                                      const std::string &text)
{
    // "2" is FindByEqVarAndType's "2"; every other filter is its prefix form
    return FindByEqVarAndType(book, filterType, false, text);
}

std::unique_ptr<model::TPosItemArray> TPosItemFBDao::FindByEqVarAndType(
    const std::string &book, const std::string &filterType, bool exact, const std::string &text)
{
    // The text is trimmed before the % is added, so " ab " searches for "ab%"; trimming later
    // could not reach the inner blanks. Blank text becomes "%" alone and matches every value that
    // is not null. A % or _ inside the text acts as a wildcard.
    auto like = [](const char *name, const std::string &value) {
        return TSqlParam{name, TrimBlanks(value) + "%", TParamKind::String, false};
    };
    // One text is tried against both the name and the pinyin. Each placeholder has its own name
    // and so needs its own parameter, though the value is the same.
    if (filterType == "1")
        return QuickSearch(book,
                           " AND ((POS_ITEM.item_name like :item_name) or "
                           "(POS_ITEM.store_item_pinyin like :store_item_pinyin))",
                           {like("item_name", text), like("store_item_pinyin", text)});
    // No % is added and the text is bound untrimmed, so like compares the whole code unless the
    // text brings wildcards of its own: "100" finds the code 100 but not 1001.
    if (filterType == "2")
        return QuickSearch(book,
                           " AND (POS_ITEM.item_code like :item_code)",
                           {TextParam("item_code", text, false)});
    // exact matters only to the filters that reach this point; "1" and "2" have returned above
    // without looking at it.
    if (exact)
        return QuickSearch(book,
                           " AND POS_ITEM.store_item_pinyin = :store_item_pinyin",
                           {TSqlParam{"store_item_pinyin", TrimBlanks(text), TParamKind::String}});
    return QuickSearch(book,
                       " AND (POS_ITEM.store_item_pinyin like :store_item_pinyin)",
                       {like("store_item_pinyin", text)});
}

std::unique_ptr<model::TPosItemArray> TPosItemFBDao::FindByJoinedCode(const std::string &book,
                                                                      const std::string &barcode,
                                                                      const std::string &table,
                                                                      const std::string &column)
{
    // Table and column names cannot be bound as parameters, so they are pasted into the SQL; both
    // callers pass fixed names. The join gives one row per matching code, so an item that has the
    // same code twice comes back twice.
    std::vector<TSqlParam> params = ValidItem(book);
    params.push_back(TextParam("ITEM_BAR_CODE", barcode, false)); // compared as given
    // The code's index finds the few rows, sorted afterwards: ordered by the bare item number,
    // the engine walks the whole key index in that order instead (every item for one scan).
    return FindFilled("POS_ITEM, " + table + " WHERE POS_ITEM.ITEM_NUM = " + table
                          + ".ITEM_NUM AND " + kValidItem + " AND " + table + "." + column
                          + " = :ITEM_BAR_CODE ORDER BY POS_ITEM.ITEM_NUM + 0",
                      params);
}

std::unique_ptr<model::TPosItemArray> TPosItemFBDao::FindByBarcode(const std::string &book,
                                                                   const std::string &barcode)
{
    return FindByJoinedCode(book, barcode, "ITEM_BAR", "ITEM_BAR_CODE");
}

std::unique_ptr<model::TPosItemArray> TPosItemFBDao::FindByGradeBarcode(const std::string &book,
                                                                        const std::string &barcode)
{
    // The items come with their whole grade lists, and finding the grade that carries the barcode
    // is left to the caller.
    return FindByJoinedCode(book, barcode, "pos_item_grade", "ITEM_GRADE_BARCODE");
}

// --- bulk reads ---------------------------------------------------------------------------

namespace {

// The item number comes last to settle ties, so items of equal category and sequence keep the same
// order from one read to the next. It also keeps the rows of one item together.
constexpr const char *kItemOrder =
    " ORDER BY POS_ITEM.ITEM_CATEGORY_CODE, POS_ITEM.ITEM_SEQUENCE, POS_ITEM.ITEM_NUM";

//! The positions of each item's rows in a working list, in list order.
using TPositions = std::unordered_map<int, std::vector<int>>;

template <class TArray>
TPositions PositionsOf(const TArray &list)
{
    // One walk through the list gathers each item's positions in ascending order, which the Give
    // methods rely on when they go backwards. Rows of items 9, 9, 7 give 9 the positions 0 and 1,
    // and 7 the position 2. It has to run before any row is released, because a released position
    // holds null.
    TPositions positions;
    for (int i = 0; i < list.Count(); ++i)
        positions[list.GetItems(i)->ItemNum].push_back(i);
    return positions;
}

//! The map of a reduced-column read: only while FullItemColumns is off, else the row lacks
//! the first column of the whole row that MapPosItemRow asks for.
const TDaoTable &ReducedRead()
{
    if (items::FullItemColumns())
        for (const TColumnDef &c : PosItemColumns(true))
            if (FullOnlyColumns().count(c.Column))
                throw EDatabaseError("Field '" + std::string(c.Column) + "' not found");
    return ReducedMap();
}

} // namespace

//! The child rows of a bulk read. The lists come item number descending (and barcodes and
//! grades number descending within an item), so an item's rows taken from its last position
//! backwards come in ascending number. Taken rows move to their item; the lists free only
//! what no item took.
struct TPosItemFBDao::TWorkingLists
{
    // A list may stay null when a read has no use for it. Index() then leaves its positions empty,
    // and the matching Give method finds nothing to hand over.
    std::unique_ptr<model::TPosItemKitArray> Kits;
    std::unique_ptr<model::TItemBarArray> Bars;
    std::unique_ptr<model::TPosItemGradeArray> Grades;
    // Positions stay valid while rows are handed out, because a released row leaves a null in its
    // place and the list does not close up. The null tests in GiveBars and GiveGrade depend on
    // that.
    TPositions KitAt, BarAt, GradeAt;
    //! Barcodes already handed out, for an item that comes twice (template rows).
    std::unordered_map<int, const model::TItemBar *> GivenBars;

    // Has to be called after the lists are filled and before the first Give call. Distribute does
    // so itself; methods that hand out rows on their own call it directly.
    void Index()
    {
        if (Kits)
            KitAt = PositionsOf(*Kits);
        if (Bars)
            BarAt = PositionsOf(*Bars);
        if (Grades)
            GradeAt = PositionsOf(*Grades);
    }

    void GiveKits(model::TPosItem &item)
    {
        // The list is fetched before the search, so a kit item without kit rows ends up with an
        // empty list.
        auto &list = *item.GetPOSItemKitList();
        auto found = KitAt.find(item.ItemNum);
        if (found == KitAt.end())
            return;
        for (auto at = found->second.rbegin(); at != found->second.rend(); ++at)
            list.Add(Kits->ReleaseItem(*at));
        // These rows are gone from the working list, so the entry goes too. A second record of the
        // same item then gets an empty kit list instead of nulls. GiveGrades does the same.
        KitAt.erase(found);
    }

    void GiveBars(model::TPosItem &item)
    {
        auto &list = *item.GetItemBarList();
        auto found = BarAt.find(item.ItemNum);
        if (found == BarAt.end())
            return;
        // Barcodes numbered 3, 2, 1 at positions 5, 6, 7 are added from position 7 back to 5, and
        // so arrive as 1, 2, 3. The positions are kept afterwards, unlike those of kits, so that a
        // second record of the item can find them again.
        for (auto at = found->second.rbegin(); at != found->second.rend(); ++at) {
            if (Bars->GetItems(*at)) {
                // The pointer is noted before the row moves. It stays good because the first item
                // now owns the row, and that item sits in the result array for as long as these
                // lists are in use.
                GivenBars[*at] = Bars->GetItems(*at);
                list.Add(Bars->ReleaseItem(*at));
            } else {
                // An empty position means an earlier record of the same item has the row, so this
                // one gets a copy of its own and no row has two owners.
                list.Add(CastRecord<model::TItemBar>(GivenBars[*at]->Clone()));
            }
        }
    }

    void GiveGrades(model::TPosItem &item)
    {
        auto &list = *item.GetPosItemGradeList();
        auto found = GradeAt.find(item.ItemNum);
        if (found == GradeAt.end())
            return;
        for (auto at = found->second.rbegin(); at != found->second.rend(); ++at)
            list.Add(Grades->ReleaseItem(*at));
        GradeAt.erase(found);
    }

    //! Moves the item's grade of that number to it, once; false when no such grade is left.
    bool GiveGrade(model::TPosItem &item, std::int64_t gradeNum)
    {
        // The positions stay in place because later rows may ask for other grades of the same
        // item. Those already taken show as null and are passed over.
        auto found = GradeAt.find(item.ItemNum);
        if (found == GradeAt.end())
            return false;
        for (auto at = found->second.rbegin(); at != found->second.rend(); ++at) {
            const model::TPosItemGrade *grade = Grades->GetItems(*at);
            if (grade && grade->ItemGradeNum == gradeNum) {
                item.GetPosItemGradeList()->Add(Grades->ReleaseItem(*at));
                return true;
            }
        }
        return false;
    }
};

std::unique_ptr<model::TPosItemArray>
TPosItemFBDao::Distribute(const TDaoTable &map,
                          const std::string &fromClause,
                          const std::vector<TSqlParam> &params,
                          TWorkingLists &lists)
{
    // Expects the child lists to be filled already. A single query then fetches the items, and
    // each child row finds its item through the index. The matrix is not attached on this path,
    // unlike in LoadItemDetails.
    lists.Index();
    auto items = ToArray<model::TPosItemArray, model::TPosItem>(
        map.FindFrom(m_connection, fromClause, params, "POS_ITEM"));
    for (int i = 0; i < items->Count(); ++i) {
        model::TPosItem &item = *items->GetItems(i);
        // Barcodes go to every item, kits and grades only to the types that have them. Rows no
        // item takes are freed together with the lists.
        if (core::IsKitItemType(item.ItemType))
            lists.GiveKits(item);
        lists.GiveBars(item);
        if (core::IsGradedItemType(item.ItemType))
            lists.GiveGrades(item);
    }
    return items;
}

std::unique_ptr<model::TPosItemArray> TPosItemFBDao::FindBySystemBook(const std::string &book)
{
    core::LogInfo("开始查询商品资料");
    // Three child reads and one item read serve the whole book, where FindFilled would make at
    // least two look-ups for each item.
    TWorkingLists lists;
    core::LogInfo("FindItemKit");
    lists.Kits = CoPosItemKitFBDao::Create(m_connection, m_dbType)->FindBySystemBook(book);
    core::LogInfo("FindItemBar");
    lists.Bars = CoItemBarDao::Create(m_connection, m_dbType)->FindBySystemBook(book);
    core::LogInfo("FindByPosItemGrade");
    lists.Grades = CoPosItemGradeDao::Create(m_connection, m_dbType)->FindBySystemBook(book);
    core::LogInfo("FindItem");
    // Logs which column set this read uses: -1 for the whole row, 0 for the reduced one.
    core::LogInfo(std::string("detail:") + (items::FullItemColumns() ? "-1" : "0"));
    auto items =
        Distribute(ReadMap(), std::string("POS_ITEM WHERE ") + kValidItem + kItemOrder,
                   ValidItem(book), lists);
    core::LogInfo("完成查询商品资料");
    return items;
}

std::unique_ptr<model::TPosItemArray>
TPosItemFBDao::FindByManagementTemplate(const std::string &book)
{
    const std::string log = "MANAGEMENT_TEMPLATE ";
    core::LogInfo(log + "开始查询商品资料");
    TWorkingLists lists;
    core::LogInfo(log + "FindItemKit");
    auto kits = CoPosItemKitFBDao::Create(m_connection, m_dbType);
    // The tenant lists choose between rows picked by the template and those of the whole book,
    // separately for kits and barcodes. Distribute takes either kind, since it matches rows by
    // item number alone. Grades are read for the whole book in any case.
    lists.Kits = m_tenants.Contains(config::tenantlist::TemplateKitTenants, book)
                     ? kits->FindByManagementTemplate(book)
                     : kits->FindBySystemBook(book);
    core::LogInfo(log + "FindItemBar");
    auto bars = CoItemBarDao::Create(m_connection, m_dbType);
    lists.Bars = m_tenants.Contains(config::tenantlist::TemplateBarcodeTenants, book)
                     ? bars->FindByManagementTemplate(book)
                     : bars->FindBySystemBook(book);
    core::LogInfo(log + "FindByPosItemGrade");
    lists.Grades = CoPosItemGradeDao::Create(m_connection, m_dbType)->FindBySystemBook(book);
    core::LogInfo(log + "FindItem");
    // ReducedRead throws while FullItemColumns is on, so a tenant on this list needs the switch
    // off. With the switch off both branches give the same reduced map.
    const TDaoTable &map = m_tenants.Contains(config::tenantlist::TemplateReducedColumnTenants, book)
                               ? ReducedRead()
                               : ReadMap();
    // each item once, however many templates name it (no DISTINCT over the whole row)
    auto items = Distribute(map,
                            std::string("POS_ITEM WHERE POS_ITEM.ITEM_NUM IN (SELECT ITEM_NUM FROM "
                                        "MANAGEMENT_TEMPLATE_DETAIL) AND ")
                                + kValidItem + kItemOrder,
                            ValidItem(book),
                            lists);
    core::LogInfo(log + "完成查询商品资料");
    return items;
}

std::unique_ptr<model::TPosItemArray> TPosItemFBDao::FindTemplate(const std::string &prefix,
                                                                  const std::string &table,
                                                                  const std::string &book,
                                                                  bool withChildren)
{
    core::LogInfo(prefix + "开始查询商品资料");
    TWorkingLists lists;
    // Most terminals list no items of their own: the book's whole grade list (read below for
    // the listed items' grades) is not read for none, on the screen thread that opens the sale.
    bool listed = false;
    // FIRST 1 stops after a single row. The probe asks only whether the table has any row, without
    // looking at the book or at whether the items are valid.
    ForEachRow(m_connection, "SELECT FIRST 1 ITEM_NUM FROM " + table, {},
               [&](const soci::row &) { listed = true; });
    if (!listed) {
        core::LogInfo(prefix + "完成查询商品资料");
        return std::make_unique<model::TPosItemArray>();
    }
    // Without children these two lists stay null and append leaves them alone. Grades are loaded
    // either way, because a listed row can name one.
    if (withChildren) {
        core::LogInfo(prefix + "FindItemKit");
        lists.Kits = CoPosItemKitFBDao::Create(m_connection, m_dbType)->FindBySystemBook(book);
        core::LogInfo(prefix + "FindItemBar");
        lists.Bars = CoItemBarDao::Create(m_connection, m_dbType)->FindBySystemBook(book);
    }
    core::LogInfo(prefix + "FindByPosItemGrade");
    lists.Grades = CoPosItemGradeDao::Create(m_connection, m_dbType)->FindBySystemBook(book);
    // Needed here because this method hands out rows itself and does not go through Distribute.
    lists.Index();
    core::LogInfo(prefix + "FindItem");
    std::vector<std::vector<std::int64_t>> gradeNums;
    // The table's grade number travels beside each record: gradeNums[r][0] belongs to rows[r].
    // Despite the LEFT JOIN, listed numbers without a valid item drop out through kValidItem.
    TRecordList rows = ReadMap().FindFromWith(
        m_connection,
        table + " LEFT JOIN POS_ITEM ON " + table + ".ITEM_NUM = POS_ITEM.ITEM_NUM WHERE "
            + kValidItem + kItemOrder,
        ValidItem(book),
        "POS_ITEM",
        {table + ".ITEM_GRADE_NUM"},
        gradeNums);
    auto items = std::make_unique<model::TPosItemArray>();
    // Puts the row into the array and returns the item where it now lives, so a grade can be added
    // to it afterwards.
    auto append = [&](std::unique_ptr<model::TROComplexType> row) -> model::TPosItem & {
        auto item = CastRecord<model::TPosItem>(std::move(row));
        if (withChildren) {
            if (core::IsKitItemType(item->ItemType))
                lists.GiveKits(*item);
            lists.GiveBars(*item);
        }
        return *items->GetItems(items->Add(std::move(item)));
    };
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const std::int64_t grade = gradeNums[r][0];
        // A row without a grade lists the item itself and adds an entry of its own, even if the
        // item is there already. Rows (7, 0), (7, 2), (7, 5) make one entry for item 7 with grades
        // 2 and 5, whereas (7, 2) followed by (7, 0) makes two entries.
        if (grade == 0) {
            append(std::move(rows[r]));
            continue;
        }
        // Taken while rows[r] still holds the record, since append moves it away.
        const int num = static_cast<model::TPosItem &>(*rows[r]).ItemNum;
        model::TPosItem *item = nullptr;
        // kItemOrder keeps an item's rows together, so going backwards finds a match at the very
        // end of the array. Only an item not yet there costs a full walk.
        for (int i = items->Count() - 1; i >= 0 && !item; --i)
            if (items->GetItems(i)->ItemNum == num)
                item = items->GetItems(i);
        if (!item)
            item = &append(std::move(rows[r]));
        // The answer is not used: a grade the book's list lacks, or one already handed over,
        // leaves the item in the result without a further grade.
        lists.GiveGrade(*item, grade);
    }
    core::LogInfo(prefix + "完成查询商品资料");
    return items;
}

std::unique_ptr<model::TPosItemArray> TPosItemFBDao::FindByMachineAll(const std::string &book)
{
    return FindTemplate("MACHINE-All ", "SALE_ITEM", book, true);
}

std::unique_ptr<model::TPosItemArray> TPosItemFBDao::FindByMachine(const std::string &book)
{
    // Returns the same items as FindByMachineAll but without kits and barcodes, which spares two
    // reads over the whole book.
    return FindTemplate("MACHINE ", "SALE_ITEM", book, false);
}

std::unique_ptr<model::TPosItemArray> TPosItemFBDao::FindTrafficItems(const std::string &book)
{
    const std::string prefix = "TrafficItems ";
    core::LogInfo(prefix + "开始查询商品资料");
    TWorkingLists lists;
    core::LogInfo(prefix + "FindByPosItemGrade");
    lists.Grades = CoPosItemGradeDao::Create(m_connection, m_dbType)->FindBySystemBook(book);
    lists.Index();
    core::LogInfo(prefix + "FindItem");
    // These records carry just their number and their grades. The query selects nothing else, so
    // all other fields stay as a new record has them.
    auto items = std::make_unique<model::TPosItemArray>();
    ForEachRow(m_connection,
               std::string("SELECT POS_ITEM.ITEM_NUM, TRAFFIC_ITEM.ITEM_GRADE_NUM FROM TRAFFIC_ITEM "
                           "LEFT JOIN POS_ITEM ON TRAFFIC_ITEM.ITEM_NUM = POS_ITEM.ITEM_NUM WHERE ")
                   + kValidItem + kItemOrder,
               ValidItem(book),
               [&](const soci::row &row) {
                   // Cannot be null in spite of the LEFT JOIN, because kValidItem has already
                   // dropped the rows that found no item.
                   const int num = row.get<int>(0);
                   // A null grade counts as 0, meaning the row lists the item itself. The
                   // indicator has to be checked first, since get throws on a null column.
                   const std::int64_t grade =
                       row.get_indicator(1) == soci::i_null ? 0 : row.get<int>(1);
                   model::TPosItem *item = nullptr;
                   if (grade != 0)
                       for (int i = items->Count() - 1; i >= 0 && !item; --i)
                           if (items->GetItems(i)->ItemNum == num)
                               item = items->GetItems(i);
                   if (!item) {
                       item = items->Add();
                       item->ItemNum = num;
                       // Called for its effect, so that an item listed without any grade still has
                       // an empty grade list.
                       item->GetPosItemGradeList();
                   }
                   if (grade != 0)
                       lists.GiveGrade(*item, grade);
               });
    core::LogInfo(prefix + "完成查询商品资料");
    return items;
}

std::unique_ptr<model::TPosItemArray> TPosItemFBDao::FindByWebMachine(const std::string &book,
                                                                      int posMachineNum)
{
    const std::string prefix = "MACHINE-WEB ";
    core::LogInfo(prefix + "开始查询商品资料");
    core::LogInfo(prefix + "FindItem");
    // The condition is spelled out instead of using kValidItem because here the book is tested on
    // POS_MACHINE_DETAIL. The three parameters of ValidItem still fit its placeholders.
    std::vector<TSqlParam> params = ValidItem(book);
    params.push_back(IntegerParam("POS_MACHINE_NUM", posMachineNum));
    std::vector<std::vector<std::int64_t>> sequences;
    TRecordList rows = ReadMap().FindFromWith(
        m_connection,
        "POS_MACHINE_DETAIL LEFT JOIN POS_ITEM ON POS_MACHINE_DETAIL.ITEM_NUM = POS_ITEM.ITEM_NUM "
        "WHERE POS_MACHINE_DETAIL.SYSTEM_BOOK_CODE = :SYSTEM_BOOK_CODE AND POS_ITEM.ITEM_DEL_TAG = "
        ":ITEM_DEL_TAG AND POS_ITEM.ITEM_ELIMINATIVE_FLAG = :ITEM_ELIMINATIVE_FLAG AND "
        "POS_MACHINE_DETAIL.POS_MACHINE_NUM = :POS_MACHINE_NUM ORDER BY "
        "POS_MACHINE_DETAIL.MACHINE_ITEM_SEQUENCE, POS_ITEM.ITEM_NUM",
        params,
        "POS_ITEM",
        {"POS_MACHINE_DETAIL.MACHINE_ITEM_SEQUENCE"},
        sequences);
    auto items = std::make_unique<model::TPosItemArray>();
    std::unordered_set<int> seen;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        auto item = CastRecord<model::TPosItem>(std::move(rows[r]));
        // An item listed more than once for the machine is kept at its first place in the
        // machine's order, and its later rows are dropped. The items stay without kits, grades,
        // matrix and barcodes.
        if (!seen.insert(item->ItemNum).second)
            continue;
        // The machine's own sequence replaces the item's, and 0 leaves the item's value alone. The
        // array still follows the machine's column: with machine sequences 0 and 3, the first item
        // comes first even if its own ItemSequence is 50.
        if (sequences[r][0] != 0)
            item->ItemSequence = static_cast<int>(sequences[r][0]);
        items->Add(std::move(item));
    }
    core::LogInfo(prefix + "完成查询商品资料");
    return items;
}

// --- numbers, counts and flags --------------------------------------------------------------

std::unique_ptr<model::TPosItemArray> TPosItemFBDao::FindZeroStoreItems(const std::string &,
                                                                        int storehouseNum)
{
    // Two reads and a difference in memory: the numbers of all items of the wanted types, less
    // those with stock in the storehouse. An item without an inventory row therefore counts as out
    // of stock, as does one with exactly 0.001. Inventory rows are tested one at a time and not
    // summed. Neither query is limited to a book.
    std::vector<int> nums;
    ForEachRow(m_connection,
               "SELECT item_num FROM pos_item WHERE pos_item.item_type NOT IN (4, 5, 8) "
               "ORDER BY item_num",
               {},
               [&](const soci::row &row) { nums.push_back(row.get<int>(0)); });
    std::unordered_set<int> inStock;
    ForEachRow(m_connection,
               "SELECT item_num FROM inventory WHERE storehouse_num = :storehouse_num AND "
               "inventory_amount > 0.001",
               {IntegerParam("storehouse_num", storehouseNum)},
               [&](const soci::row &row) { inStock.insert(row.get<int>(0)); });
    auto items = std::make_unique<model::TPosItemArray>();
    // Going through nums and using the set only for the test keeps the ascending order of the
    // first query. The records carry nothing but their number.
    for (int num : nums)
        if (!inStock.count(num))
            items->Add()->ItemNum = num;
    return items;
}

void TPosItemFBDao::MarkDeletedBySystemBook(const std::string &book)
{
    RunStatement(m_connection, [&] {
        soci::statement st(m_connection);
        // Declared after the statement, so it is destroyed first, while the statement still
        // exists.
        const TStatementRelease release(st, m_connection);
        std::string code = TrimBlanks(book);
        // soci::use keeps a reference to its variable, so deleted and code have to stay alive
        // until execute has run. The rows themselves remain in the table; reads that ask for valid
        // items pass them over from then on.
        int deleted = -1;
        // The order of these calls matters: the variables are registered first, then the statement
        // is allocated and prepared, and define_and_bind ties the variables to the placeholders
        // before execute runs it.
        st.exchange(soci::use(deleted, "item_del_tag"));
        st.exchange(soci::use(code, "system_book_code"));
        st.alloc();
        st.prepare("UPDATE pos_item SET item_del_tag = :item_del_tag WHERE system_book_code = "
                   ":system_book_code");
        st.define_and_bind();
        st.execute(true);
    });
}

namespace {

items::TItemNumList ItemNumsOf(soci::session &session,
                               const std::string &sql,
                               const std::vector<TSqlParam> &params)
{
    // Reads column 0 as a plain integer, so the SQL has to select a number that is not null in
    // first place. The numbers are kept as text.
    items::TItemNumList nums;
    ForEachRow(session, sql, params, [&](const soci::row &row) {
        nums.Add(std::to_string(row.get<int>(0)));
    });
    return nums;
}

//! The stock-only condition: may not be sold without stock, not deleted, of the book.
constexpr const char *kStockOnly =
    "item_sale_no_store = :item_sale_no_store AND ITEM_DEL_TAG = :ITEM_DEL_TAG AND "
    "SYSTEM_BOOK_CODE = :SYSTEM_BOOK_CODE";

std::vector<TSqlParam> StockOnly(const std::string &book)
{
    // The names follow the placeholders of kStockOnly. Count and list share both, so they describe
    // the same items.
    return {TSqlParam{"item_sale_no_store", false, TParamKind::Boolean},
            TSqlParam{"ITEM_DEL_TAG", false, TParamKind::Boolean},
            Book(book)};
}

} // namespace

items::TItemNumList TPosItemFBDao::FindItemNums(const std::string &book)
{
    // The book is the only filter, so deleted and eliminated items and every item type are
    // included.
    return ItemNumsOf(m_connection,
                      "SELECT item_num FROM pos_item WHERE system_book_code = :system_book_code "
                      "ORDER BY item_num",
                      {TextParam("system_book_code", book)});
}

items::TItemNumList TPosItemFBDao::FindItemNumsFrom(const std::string &book, int fromItemNum)
{
    // Serves a catalogue in pages of at most 3000 numbers. The starting number itself is included,
    // so after a page ending at 5200 the next one starts from 5201, and a page shorter than 3000
    // is the last.
    return ItemNumsOf(m_connection,
                      "SELECT item_num FROM pos_item WHERE system_book_code = :system_book_code "
                      "AND ITEM_TYPE != 11 AND item_num >= :item_num ORDER BY item_num ROWS 3000",
                      {TextParam("system_book_code", book), IntegerParam("item_num", fromItemNum)});
}

core::TDateTime TPosItemFBDao::FindMaxLastEditTime(const std::string &book)
{
    core::TDateTime latest;
    TFieldList fields;
    ForEachRow(m_connection,
               "SELECT MAX(ITEM_LAST_EDIT_TIME) AS ITEM_LAST_EDIT_TIME FROM pos_item WHERE "
               "SYSTEM_BOOK_CODE = :SYSTEM_BOOK_CODE",
               {Book(book)},
               [&](const soci::row &row) {
                   // The field list is filled from the row first, because the value is then looked
                   // up by name, using the alias given in the SQL. MAX returns one row even for a
                   // book without items, and its value is then null.
                   fields.LoadFields(row);
                   latest = TRowValues(row, fields).DateTime("ITEM_LAST_EDIT_TIME");
               });
    return latest;
}

int TPosItemFBDao::CountStockOnlyItems(const std::string &book)
{
    // CountWhere takes the bare condition, while FindStockOnlyItemNums has to write WHERE before
    // the same text.
    return static_cast<int>(Table().CountWhere(m_connection, kStockOnly, StockOnly(book)));
}

items::TItemNumList TPosItemFBDao::FindStockOnlyItemNums(const std::string &book)
{
    // Without an ORDER BY the numbers come in whatever order the engine gives them.
    return ItemNumsOf(m_connection,
                      std::string("SELECT item_num FROM pos_item WHERE ") + kStockOnly,
                      StockOnly(book));
}

bool TPosItemFBDao::HasPackageItems(const std::string &book)
{
    // Only the deleted flag is tested besides the book, so an eliminated package item still
    // counts.
    return Table().CountWhere(m_connection,
                              "item_package_actived = :item_package_actived AND ITEM_DEL_TAG = "
                              ":ITEM_DEL_TAG AND SYSTEM_BOOK_CODE = :SYSTEM_BOOK_CODE",
                              {TSqlParam{"item_package_actived", true, TParamKind::Boolean},
                               TSqlParam{"ITEM_DEL_TAG", false, TParamKind::Boolean},
                               Book(book)})
           > 0;
}

bool TPosItemFBDao::HasMachineItems(const std::string &book, int branchNum, int posMachineNum)
{
    // Counts the machine's listed rows without looking at pos_item. It can therefore be true while
    // FindByWebMachine returns nothing, namely when every listed item is deleted or eliminated.
    long long count = 0;
    ForEachRow(m_connection,
               "SELECT COUNT(*) AS RECORD_COUNT FROM pos_machine_detail WHERE BRANCH_NUM = "
               ":BRANCH_NUM AND POS_MACHINE_NUM = :POS_MACHINE_NUM AND SYSTEM_BOOK_CODE = "
               ":SYSTEM_BOOK_CODE",
               {IntegerParam("BRANCH_NUM", branchNum),
                IntegerParam("POS_MACHINE_NUM", posMachineNum),
                Book(book)},
               [&](const soci::row &row) {
                   TFieldList fields;
                   fields.LoadFields(row);
                   count = TRowValues(row, fields).Integer("RECORD_COUNT");
               });
    return count > 0;
}

void TPosItemFBDao::UpdatePosImageType(const std::string &book,
                                       int itemNum,
                                       const std::string &imageType)
{
    RunStatement(m_connection, [&] {
        soci::statement st(m_connection);
        const TStatementRelease release(st, m_connection);
        // The trimmed copies are named variables because soci::use keeps references to them.
        // itemNum can be bound as it is, since the parameter lives until the call returns. Book
        // and number must both match, so a number of another book changes no row.
        std::string type = TrimBlanks(imageType);
        std::string code = TrimBlanks(book);
        st.exchange(soci::use(type, "pos_image_type"));
        st.exchange(soci::use(code, "system_book_code"));
        st.exchange(soci::use(itemNum, "item_num"));
        st.alloc();
        st.prepare("UPDATE pos_item SET pos_image_type = :pos_image_type WHERE system_book_code "
                   "= :system_book_code AND item_num = :item_num");
        st.define_and_bind();
        st.execute(true);
    });
}

std::shared_ptr<IPosItemFBDao> CoPosItemFBDao::Create(soci::session &connection,
                                                      const std::string &dbType)
{
    // The type is compared exactly, upper and lower case included, and any other value gives null,
    // which the caller has to check. The object has default tenant lists; the constructor that
    // takes them is for callers of FindByManagementTemplate.
    if (dbType == "Firebird")
        return std::make_shared<TPosItemFBDao>(connection, dbType);
    return nullptr;
}

TBarcodeItemNums ReadBarcodeItemNums(soci::session &connection, const std::string &book)
{
    // One pass maps every barcode of the book to the numbers of its items. A code shared by items
    // 12 and 40 keeps both, in the order the rows arrive. Only item_bar is read, so numbers of
    // deleted items can be among them, which ReadValidItems sorts out.
    TBarcodeItemNums nums;
    std::size_t rows = 0;
    ForEachRow(connection,
               "SELECT item_bar_code, item_num FROM item_bar WHERE system_book_code = :system_book_code",
               {TextParam("system_book_code", book, false)},
               [&](const soci::row &row) {
                   // Rows lacking a code or a number are skipped, because get throws on a null
                   // column.
                   if (row.get_indicator(0) == soci::i_ok && row.get_indicator(1) == soci::i_ok)
                       nums[row.get<std::string>(0)].push_back(row.get<int>(1));
                   // a whole catalogue's barcodes are read by a worker: between two rows it
                   // holds nothing the screen waits for
                   if (++rows % 4096 == 0)
                       platform::GiveWayToTheScreen();
               });
    return nums;
}

std::unique_ptr<model::TPosItemArray>
ReadValidItems(IPosItemFBDao &dao, const std::string &book, const std::vector<int> &itemNums)
{
    // Items are read one at a time with their children, in the order of itemNums, and a number
    // given twice is returned twice. Numbers that are missing, of another book, deleted or
    // eliminated are left out, so the result can be shorter than the input. The book is compared
    // exactly, without trimming.
    auto items = std::make_unique<model::TPosItemArray>();
    for (int num : itemNums)
        if (std::unique_ptr<model::TPosItem> item = dao.Read(num);
            item && item->SystemBookCode == book && !item->ItemDelTag && !item->ItemEliminativeFlag)
            items->Add(std::move(item));
    return items;
}

} // namespace localdb
