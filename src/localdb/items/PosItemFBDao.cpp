#include "localdb/items/PosItemFBDao.h"

#include "core/Logging.h"
#include "core/RetailRules.h"
#include "localdb/TableDao.h"
#include "localdb/items/CachedItemIndex.h"
#include "localdb/items/ItemBarFBDao.h"
#include "localdb/items/ItemMatrixFBDao.h"
#include "localdb/items/ItemsCommon.h"
#include "localdb/items/PosItemGradeFBDao.h"
#include "localdb/items/PosItemKitFBDao.h"
#include "services/context/HostContext.h"

#include <algorithm>
#include <cctype>
#include <set>

namespace localdb {

namespace {

using items::OrderReadStep;

//! The columns only the whole row has: a read with FullItemColumns off leaves them out.
const std::set<std::string> &FullOnlyColumns()
{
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

std::vector<TColumnDef> PosItemColumns(bool full)
{
    using K = TParamKind;
    constexpr unsigned ValueOnly = col::NullKeepsField; // read only when the column holds a value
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
    if (!full)
        for (TColumnDef &c : columns)
            if (FullOnlyColumns().count(c.Column))
                c.Flags |= col::NotRead;
    return columns;
}

const TDaoTable &ReducedMap()
{
    static const TDaoTable table("pos_item", model::TPosItem::kClassInfo, PosItemColumns(false));
    return table;
}

TSqlParam Book(const std::string &book)
{
    return TextParam("SYSTEM_BOOK_CODE", book);
}

//! The valid-item filter's parameters: the book, not deleted, not eliminated.
std::vector<TSqlParam> ValidItem(const std::string &book)
{
    return {Book(book),
            TSqlParam{"ITEM_DEL_TAG", false, TParamKind::Boolean},
            TSqlParam{"ITEM_ELIMINATIVE_FLAG", false, TParamKind::Boolean}};
}

constexpr const char *kValidItem =
    "POS_ITEM.SYSTEM_BOOK_CODE = :SYSTEM_BOOK_CODE AND POS_ITEM.ITEM_DEL_TAG = :ITEM_DEL_TAG "
    "AND POS_ITEM.ITEM_ELIMINATIVE_FLAG = :ITEM_ELIMINATIVE_FLAG";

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

TPosItemFBDao::TPosItemFBDao(soci::session &connection, std::string dbType)
    : m_connection(connection)
    , m_dbType(std::move(dbType))
{}

const TDaoTable &TPosItemFBDao::Table()
{
    static const TDaoTable table("pos_item", model::TPosItem::kClassInfo, PosItemColumns(true));
    return table;
}

const TDaoTable &TPosItemFBDao::ReadMap()
{
    return items::FullItemColumns() ? Table() : ReducedMap();
}

// --- one item -----------------------------------------------------------------------------

void TPosItemFBDao::LoadItemDetails(model::TPosItem &item)
{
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
    auto items = ToArray<model::TPosItemArray, model::TPosItem>(
        ReadMap().FindFrom(m_connection, fromClause, params, "POS_ITEM"));
    for (int i = 0; i < items->Count(); ++i)
        LoadItemDetails(*items->GetItems(i));
    return items;
}

std::unique_ptr<model::TPosItem> TPosItemFBDao::Read(int itemNum)
{
    TRecordList rows = ReadMap().FindFrom(m_connection,
                                          "POS_ITEM WHERE item_num = :item_num ROWS 1",
                                          {IntegerParam("item_num", itemNum)},
                                          "POS_ITEM");
    if (rows.empty())
        return nullptr;
    std::unique_ptr<model::TPosItem> item(static_cast<model::TPosItem *>(rows.front().release()));
    LoadItemDetails(*item);
    return item;
}

model::TPosItem &TPosItemFBDao::Save(model::TPosItem &item, bool skipBarcodes)
{
    Table().Save(m_connection, item);
    if (!skipBarcodes)
        SaveItemBars(item);
    return item;
}

void TPosItemFBDao::Update(model::TPosItem &item, bool skipBarcodes)
{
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
    if (Exists(item.ItemNum))
        Update(item, false);
    else
        Save(item, false);
}

void TPosItemFBDao::Delete(const model::TPosItem &item)
{
    DeleteItemKits(item);
    NoOp(item);
    DeleteItemBars(item);
    Table().Delete(m_connection, item);
}

void TPosItemFBDao::Refresh(std::unique_ptr<model::TPosItem> &item)
{
    if (!item)
        return;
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
    OrderReadStep() = 311;
    std::shared_ptr<services::TCacheEntry> entry = CachedItemList();
    OrderReadStep() = 312;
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
        const model::TPosItemGrade *grade = items::FindCachedItemGrade(entry, itemNum, gradeNum);
        if (!grade)
            return nullptr;
        return std::shared_ptr<const model::TPosItemGrade>(entry, grade);
    }
    TPosItemFBDao reader(m_connection, m_dbType);
    core::LogInfo("开始数据读取商品信息：" + std::to_string(itemNum));
    std::shared_ptr<const model::TPosItem> item = reader.Read(itemNum);
    std::shared_ptr<const model::TPosItemGrade> found;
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
    dao->DeleteByItem(item.ItemNum);
    model::TPosItemKitArray *kits = item.PeekPOSItemKitList();
    if (!kits)
        return;
    for (int i = 0; i < kits->Count(); ++i) {
        model::TPosItemKit *kit = kits->GetItems(i);
        kit->ItemNum = item.ItemNum;
        dao->Save(*kit);
    }
}

std::unique_ptr<model::TSaleCommission>
TPosItemFBDao::ReadSaleCommission(const model::TPosItem &item)
{
    return CoSaleCommissionFBDao::Create(m_connection, m_dbType)->Read(item.ItemNum);
}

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
    model::TItemBarArray *bars = item.PeekItemBarList();
    if (!bars)
        return;
    std::shared_ptr<IItemBarDao> dao = CoItemBarDao::Create(m_connection, m_dbType);
    for (int i = 0; i < bars->Count(); ++i) {
        model::TItemBar *bar = bars->GetItems(i);
        bar->ItemNum = item.ItemNum;
        bar->ItemBarNum = i + 1;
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
    std::vector<TSqlParam> all = ValidItem(book);
    all.insert(all.end(), params.begin(), params.end());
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
    auto like = [](const char *name, const std::string &value) {
        return TSqlParam{name, TrimBlanks(value) + "%", TParamKind::String, false};
    };
    if (filterType == "1")
        return QuickSearch(book,
                           " AND ((POS_ITEM.item_name like :item_name) or "
                           "(POS_ITEM.store_item_pinyin like :store_item_pinyin))",
                           {like("item_name", text), like("store_item_pinyin", text)});
    if (filterType == "2")
        return QuickSearch(book,
                           " AND (POS_ITEM.item_code like :item_code)",
                           {TextParam("item_code", text, false)});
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
    std::vector<TSqlParam> params = ValidItem(book);
    params.push_back(TextParam("ITEM_BAR_CODE", barcode, false)); // compared as given
    return FindFilled("POS_ITEM, " + table + " WHERE POS_ITEM.ITEM_NUM = " + table
                          + ".ITEM_NUM AND " + kValidItem + " AND " + table + "." + column
                          + " = :ITEM_BAR_CODE ORDER BY POS_ITEM.ITEM_NUM",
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
    return FindByJoinedCode(book, barcode, "pos_item_grade", "ITEM_GRADE_BARCODE");
}

std::shared_ptr<IPosItemFBDao> CoPosItemFBDao::Create(soci::session &connection,
                                                      const std::string &dbType)
{
    if (dbType == "Firebird")
        return std::make_shared<TPosItemFBDao>(connection, dbType);
    return nullptr;
}

} // namespace localdb
