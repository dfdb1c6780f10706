/*
 * Stores a downloaded list of items with their kits, barcodes, grades and extended properties, as
 * five scripts run one after the other on one bulk store. Whether the tenant already has items is
 * settled once at the start: if so, each script deletes an item's old rows before it inserts the
 * new ones, otherwise it only inserts. Tag-along rows are not part of the download, so those
 * touching a replaced item are lifted out before the item script and put back right after it. The
 * download table maps below differ from ordinary ones mainly in how text is written.
 */
#include "localdb/items/ItemDownload.h"

#include "core/Logging.h"
#include "localdb/BulkStore.h"
#include "localdb/items/ItemsCommon.h"
#include "localdb/items/PosItemFBDao.h"
#include "localdb/items/PosItemKitFBDao.h"
#include "model/itemdata.h"
#include "model/items.h"

#include <soci/soci.h>

#include <functional>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

namespace localdb::items {

namespace {

using K = TParamKind;
// Text under this flag is written with its leading and trailing blanks.
constexpr unsigned Text = col::NoTrimWrite;
constexpr unsigned Bare = col::NoTrimWrite | col::NoQuotes; // loses its single quotes

// Used only to decide whether an item without kit rows is worth a log line. Kit rows are stored
// for an item of any type that carries them.
constexpr int kKitType = 4;

// The item types expected to come with grades. The answer only steers a log line: grades sent with
// an item of another type are stored all the same.
bool IsGradedType(int type)
{
    return type == 10 || type == 12;
}

// Gives the deleters their parameter's name and kind. The 0 is no item number to delete:
// replaceItem passes the real number for each item.
TSqlParam ItemNumParam()
{
    return TSqlParam{"item_num", std::int64_t{0}, K::Integer};
}

//! A tag-along row: the item sold along (tagalong_item_num) and the item it goes with.
struct TTagAlongRow
{
    // 64 bits wide to match the set of replaced numbers and the integer parameters, though the
    // columns are read as int.
    std::int64_t TagAlongItemNum = 0;
    std::int64_t ItemNum = 0;
};

//! Runs the statement once for each row, its two columns bound by name.
void RunForTagAlongRows(soci::session &session,
                        const std::string &sql,
                        const std::vector<TTagAlongRow> &rows)
{
    // An empty list runs nothing, so callers need not check for it. Both statements passed in must
    // use the two placeholder names bound here.
    for (const TTagAlongRow &r : rows)
        RunWrite(session,
                 sql,
                 {TSqlParam{"tagalong_item_num", r.TagAlongItemNum, K::Integer},
                  TSqlParam{"item_num", r.ItemNum, K::Integer}});
}

//! The tag-along rows that name a replaced item, taken out of tag_along: the table's foreign
//! keys to pos_item would refuse the item's delete, and the rows carry nothing the download
//! sends, so they are put back once the new item rows are in (PutBackTagAlongRows), all in
//! the download's transaction.
std::vector<TTagAlongRow> TakeOutTagAlongRows(soci::session &session,
                                              const std::unordered_set<std::int64_t> &replaced)
{
    std::vector<TTagAlongRow> rows;
    // The whole table is read and filtered in memory, so the number of replaced items doesn't
    // lengthen the statement or add queries.
    ForEachRow(session,
               "SELECT tagalong_item_num, item_num FROM tag_along",
               {},
               [&](const soci::row &row) {
                   // Fetched by position, so the order of the columns in the SELECT and of the
                   // fields in TTagAlongRow must stay the same.
                   TTagAlongRow r{row.get<int>(0), row.get<int>(1)};
                   // Either side is enough. With item 101 replaced, the pairs 205/101 and 101/300
                   // are both taken and 205/300 stays in the table. A pair with both items
                   // replaced is still taken once.
                   if (replaced.count(r.TagAlongItemNum) || replaced.count(r.ItemNum))
                       rows.push_back(r);
               });
    // The deletes start only after the read has finished, and name both columns, so other pairs of
    // the same item are left alone.
    RunForTagAlongRows(session,
                       "DELETE FROM tag_along WHERE tagalong_item_num = :tagalong_item_num AND "
                       "item_num = :item_num",
                       rows);
    if (!rows.empty())
        core::LogInfo("商品搭售资料随商品替换: " + std::to_string(rows.size()) + "行");
    // The caller must hand these rows to PutBackTagAlongRows. Until then they exist only in
    // memory.
    return rows;
}

// Call it only when the item rows are back in pos_item, or the foreign keys refuse the inserts. On
// a first download the list is empty and nothing runs.
void PutBackTagAlongRows(soci::session &session, const std::vector<TTagAlongRow> &rows)
{
    RunForTagAlongRows(session,
                       "INSERT INTO tag_along (tagalong_item_num, item_num) VALUES "
                       "(:tagalong_item_num, :item_num)",
                       rows);
}

} // namespace

// The map used both to delete and to insert items in a download. Names, the main barcode, pinyin,
// note and brand are written without single quotes, while the other texts keep them. The download
// time has no entry here because it is no part of the item sent: StoreItemDownload adds it to the
// writer.
const TDaoTable &PosItemDownloadTable()
{
    static const TDaoTable table(
        "pos_item",
        model::TPosItem::kClassInfo,
        {
            {"item_num", "ItemNum", K::Integer, col::Key},
            {"system_book_code", "SystemBookCode", K::String, Text},
            {"item_code", "ItemCode", K::String, Text},
            {"item_barcode", "ItemBarcode", K::String, Bare},
            {"item_name", "ItemName", K::String, Bare},
            {"item_spec", "ItemSpec", K::String, Text},
            {"store_item_pinyin", "StoreItemPinyin", K::String, Bare},
            {"item_type", "ItemType", K::Integer},
            {"item_unit", "ItemUnit", K::String, Text},
            {"item_department", "ItemDepartment", K::String, Text},
            {"item_category", "ItemCategory", K::String, Text},
            {"item_regular_price", "ItemRegularPrice", K::Bcd},
            {"item_level2_price", "ItemLevel2Price", K::Bcd},
            {"item_level3_price", "ItemLevel3Price", K::Bcd},
            {"item_level4_price", "ItemLevel4Price", K::Bcd},
            {"item_eliminative_flag", "ItemEliminativeFlag", K::Boolean},
            {"item_create_time", "ItemCreateTime", K::DateTime},
            {"item_note_info", "ItemNoteInfo", K::String, Bare},
            {"item_sale_message", "ItemSaleMessage", K::String, Text},
            {"item_invoice_message", "ItemInvoiceMessage", K::String, Text},
            {"store_item_in_tax", "StoreItemInTax", K::Bcd},
            {"store_item_out_tax", "StoreItemOutTax", K::Bcd},
            {"store_item_flag", "StoreItemFlag", K::Boolean},
            {"store_item_matrix_property", "StoreItemMatrixProperty", K::Memo, Text},
            {"item_pos_change_price_flag", "ItemPosChangePriceFlag", K::Boolean},
            {"item_min_price", "ItemMinPrice", K::Bcd},
            {"item_del_tag", "ItemDelTag", K::Boolean},
            {"item_point_actived", "ItemPointActived", K::Boolean},
            {"item_point_value", "ItemPointValue", K::Bcd},
            {"item_brand", "ItemBrand", K::String, Bare},
            {"item_cost_mode", "ItemCostMode", K::String, Text},
            {"item_valid_period", "ItemValidPeriod", K::Integer},
            {"item_remind_period", "ItemRemindPeriod", K::Integer},
            {"item_stock_cease_flag", "ItemStockCeaseFlag", K::Boolean},
            {"item_sale_cease_flag", "ItemSaleCeaseFlag", K::Boolean},
            {"item_purchase_scope", "ItemPurchaseScope", K::String, Text},
            {"item_cost_price", "ItemCostPrice", K::Bcd},
            {"item_transfer_price", "ItemTransferPrice", K::Bcd},
            {"item_category_code", "ItemCategoryCode", K::String, Text},
            {"item_assist_unit", "ItemAssistUnit", K::String, Text},
            {"item_sequence", "ItemSequence", K::Integer},
            {"item_place", "ItemPlace", K::String, Text},
            {"item_weight_flag", "ItemWeightFlag", K::Boolean},
            {"ITEM_ASSIST_RATE", "ItemAssistRate", K::Bcd},
            {"ITEM_PURCHASE_UNIT", "ItemPurchaseUnit", K::String, Text},
            {"ITEM_PURCHASE_RATE", "ItemPurchaseRate", K::Bcd},
            {"ITEM_INVENTORY_UNIT", "ItemInventoryUnit", K::String, Text},
            {"ITEM_INVENTORY_RATE", "ItemInventoryRate", K::Bcd},
            {"ITEM_TRANSFER_UNIT", "ItemTransferUnit", K::String, Text},
            {"ITEM_TRANSFER_RATE", "ItemTransferRate", K::Bcd},
            {"ITEM_WHOLESALE_UNIT", "ItemWholesaleUnit", K::String, Text},
            {"ITEM_WHOLESALE_RATE", "ItemWholesaleRate", K::Bcd},
            {"ITEM_UNIT_GROUP", "ItemUnitGroup", K::String, Text},
            {"ITEM_WHOLESALE_PRICE", "ItemWholesalePrice", K::Bcd},
            {"item_barcode_two", "ItemBarcodeTwo", K::String, Text},
            {"item_barcode_three", "ItemBarcodeThree", K::String, Text},
            {"ITEM_METHOD", "ItemMethod", K::String, Text},
            {"ITEM_GROSS_RATE", "ItemGrossRate", K::Bcd},
            {"item_en_name", "ItemEnName", K::String, Bare},
            {"ITEM_LAST_EDIT_TIME", "ItemLastEditTime", K::DateTime},
            {"item_discounted", "ItemDiscounted", K::Boolean},
            {"ITEM_PRICE_TAG_FLAG", "ItemPriceTagFlag", K::Boolean},
            {"item_print_label_flag", "ItemPrintLabelFlag", K::Boolean},
            {"item_status", "ItemStatus", K::Integer},
            {"item_max_price", "ItemMaxPrice", K::Bcd},
            {"item_in_tax", "ItemInTax", K::Bcd},
            {"item_out_tax", "ItemOutTax", K::Bcd},
            {"item_level2_wholesale", "ItemLevel2Wholesale", K::Bcd},
            {"item_level3_wholesale", "ItemLevel3Wholesale", K::Bcd},
            {"item_level4_wholesale", "ItemLevel4Wholesale", K::Bcd},
            {"item_transfer_gross", "ItemTransferGross", K::Bcd},
            {"item_transfer_fixed_gross", "ItemTransferFixedGross", K::Boolean},
            {"item_manufacture_flag", "ItemManufactureFlag", K::Boolean},
            {"item_sale_no_store", "ItemSaleNoStore", K::Boolean},
            {"item_price_adj", "ItemPriceAdj", K::Integer},
            {"item_package_actived", "ItemPackageActived", K::Boolean},
            // the scale's label number is the one text that is trimmed
            {"barcode_scale_label_num", "BarcodeScaleLabelNum", K::String},
        });
    return table;
}

// Unlike the map in TItemBarFBDao, this one writes text untrimmed and strips single quotes from
// the barcode. item_bar_time is left out here and supplied by the writer in StoreItemDownload.
const TDaoTable &ItemBarDownloadTable()
{
    static const TDaoTable table("item_bar",
                                 model::TItemBar::kClassInfo,
                                 {
                                     {"item_num", "ItemNum", K::Integer, col::Key},
                                     {"item_bar_num", "ItemBarNum", K::Integer, col::Key},
                                     {"system_book_code", "SystemBookCode", K::String, Text},
                                     {"item_bar_code", "ItemBarCode", K::String, Bare},
                                     {"item_bar_create_date", "ItemBarCreateDate", K::Date},
                                     {"item_bar_rate", "ItemBarRate", K::Bcd},
                                 });
    return table;
}

// A grade has a 64-bit key of its own and the item number is an ordinary column. The download
// still deletes by item number, which removes all grades of an item whatever their keys.
const TDaoTable &PosItemGradeDownloadTable()
{
    static const TDaoTable table(
        "pos_item_grade",
        model::TPosItemGrade::kClassInfo,
        {
            {"item_grade_num", "ItemGradeNum", K::Int64, col::Key},
            {"item_num", "ItemNum", K::Integer},
            {"system_book_code", "SystemBookCode", K::String, Text},
            {"item_grade_code", "ItemGradeCode", K::String, Text},
            {"item_grade_barcode", "ItemGradeBarcode", K::String, Text},
            {"item_grade_name", "ItemGradeName", K::String, Text},
            {"item_grade_edit_time", "ItemGradeEditTime", K::DateTime},
            {"item_grade_type", "ItemGradeType", K::Integer},
            {"item_grade_discounted", "ItemGradeDiscounted", K::Boolean},
            {"item_grade_regular_price", "ItemGradeRegularPrice", K::Bcd},
            {"item_grade_level2_price", "ItemGradeLevel2Price", K::Bcd},
            {"item_grade_level3_price", "ItemGradeLevel3Price", K::Bcd},
            {"item_grade_level4_price", "ItemGradeLevel4Price", K::Bcd},
            {"item_grade_pinyin", "ItemGradePinyin", K::String, Text},
            {"item_grade_change_price_flag", "ItemGradeChangePriceFlag", K::Boolean},
            {"item_grade_point_actived", "ItemGradePointActived", K::Integer},
            {"item_grade_package_actived", "ItemGradePackageActived", K::Boolean},
            {"item_grade_sale_case_flag", "ItemGradeSaleCaseFlag", K::Integer},
            {"item_grade_rate", "ItemGradeRate", K::Bcd},
            {"item_grade_weight_flag", "ItemGradeWeightFlag", K::Integer},
            {"item_grade_unit", "ItemGradeUnit", K::String, Text},
            {"item_grade_min_price", "ItemGradeMinPrice", K::Bcd},
            {"item_grade_max_price", "ItemGradeMaxPrice", K::Bcd},
            {"item_grade_non_fixed_weight", "ItemGradeNonFixedWeight", K::Boolean},
        });
    return table;
}

// The item number alone is the key, so an item has at most one row of extended properties. That is
// why the download inserts a single record here where the other detail tables take a list.
const TDaoTable &PosItemMatrixDownloadTable()
{
    static const TDaoTable table("pos_item_matrix",
                                 model::TPosItemMatrix::kClassInfo,
                                 {
                                     {"item_num", "ItemNum", K::Integer, col::Key},
                                     {"system_book_code", "SystemBookCode", K::String, Text},
                                     {"item_extend1", "ItemExtend1", K::String, Text},
                                     {"item_extend2", "ItemExtend2", K::String, Text},
                                     {"item_extend3", "ItemExtend3", K::String, Text},
                                     {"item_extend4", "ItemExtend4", K::String, Text},
                                     {"item_extend5", "ItemExtend5", K::String, Text},
                                     {"item_extend6", "ItemExtend6", K::String, Text},
                                     {"item_extend7", "ItemExtend7", K::String, Text},
                                     {"item_extend8", "ItemExtend8", K::String, Text},
                                     {"item_extend9", "ItemExtend9", K::String, Text},
                                     {"item_extend10", "ItemExtend10", K::String, Text},
                                     {"item_extend11", "ItemExtend11", K::String, Text},
                                     {"item_extend12", "ItemExtend12", K::String, Text},
                                     {"item_extend13", "ItemExtend13", K::String, Text},
                                     {"item_extend14", "ItemExtend14", K::String, Text},
                                     {"item_extend15", "ItemExtend15", K::String, Text},
                                 });
    return table;
}

// The book only decides between a first download and a replacement. The deletes go by item number,
// and the rows take their book code from the records. Items stored earlier but absent from the
// list are not touched.
void StoreItemDownload(soci::session &session,
                       const std::string &book,
                       const model::TPosItemArray *items)
{
    // A null list counts as empty: the scripts still begin and end, but no item is deleted or
    // inserted.
    const int count = items ? items->Count() : 0;
    // Read once, so all items and barcodes of one download carry the same time, however long the
    // scripts take.
    const core::TDateTime now = ItemsNow();
    TBulkStore::Store(session, nullptr, [&](TBulkStore &store) {
        // a tenant without items gets its first, full download: there is nothing to replace
        const bool replace = !TPosItemFBDao(session, "Firebird").FindItemNums(book).Empty();
        if (!replace)
            core::LogInfo("全部下载商品信息保存处理");
        // A null pointer stands for "nothing to delete". The deleter itself belongs to the store,
        // which hands it out by reference, so the pointer is for use within this callback.
        auto deleterOf = [&](const TDaoTable &table) {
            return replace ? &store.Deleter(table, "item_num = :item_num", {ItemNumParam()})
                           : nullptr;
        };
        // Does nothing on a first download, so the scripts can call it without knowing which kind
        // of download is running.
        auto replaceItem = [&](TDaoTable::TDeleter *deleter, const model::TPosItem &item) {
            if (deleter)
                store.Delete(*deleter, {std::int64_t{item.ItemNum}});
        };
        // one script: the lines of each item in turn, then its last batch
        auto script = [&](TBulkTexts texts, const std::function<void(const model::TPosItem &)> &lines) {
            store.BeginScript(std::move(texts));
            // Null entries are passed over. EndElement follows each real item even if its lines
            // returned early and added nothing, as happens with items that have no grades.
            for (int i = 0; i < count; ++i)
                if (const model::TPosItem *item = items->GetItems(i)) {
                    lines(*item);
                    store.EndElement();
                }
            store.EndScript();
        };

        // Declared outside the branch because the rows are needed again after the item script.
        std::vector<TTagAlongRow> tagAlong;
        if (replace) {
            // A set, so an item listed twice is looked up as one. Its numbers are widened to 64
            // bits to compare with the tag-along rows.
            std::unordered_set<std::int64_t> replaced;
            for (int i = 0; i < count; ++i)
                if (const model::TPosItem *item = items->GetItems(i))
                    replaced.insert(item->ItemNum);
            // Has to run before the item script, whose deletes the foreign keys would otherwise
            // refuse.
            tagAlong = TakeOutTagAlongRows(session, replaced);
        }

        // Deleter and writer are made once per table and reused for each item. Only the values
        // change from one item to the next.
        TDaoTable::TDeleter *itemDeleter = deleterOf(PosItemDownloadTable());
        // The extra parameter fills a column that the map lacks, with the same value in each row.
        TDaoTable::TWriter &itemWriter = store.Writer(
            PosItemDownloadTable(), {TSqlParam{"ITEM_DOWNLOAD_TIME", now, K::DateTime}});
        script({"开始保存商品资料", "完成保存商品资料", "开始保存商品资料", "完成保存商品资料",
                "PosItem_Exception.SQL"},
               [&](const model::TPosItem &item) {
                   // The delete comes first: the new row has the same item_num as the old one, so
                   // inserting it earlier would clash with the key, and a later delete would
                   // remove the new row too.
                   replaceItem(itemDeleter, item);
                   store.Insert(itemWriter, item);
               });
        // The item script has ended here, so both items of each pair are in pos_item again: a
        // replaced one through its new row, the other because it was never deleted.
        PutBackTagAlongRows(session, tagAlong);

        // Kits need no download map of their own: the kit DAO's table serves for the delete as
        // well as the insert.
        TDaoTable::TDeleter *kitDeleter = deleterOf(TPosItemKitFBDao::Table());
        TDaoTable::TWriter &kitWriter = store.Writer(TPosItemKitFBDao::Table());
        script({"开始保存商品组合多特性资料", "完成保存商品组合多特性资料",
                "开始保存商品组合多特性资料", "完成保存商品组合多特性资料",
                "PosItemDetail_Exception.SQL"},
               [&](const model::TPosItem &item) {
                   // Runs before the kit list is looked at. An item that arrives without kits
                   // therefore loses the ones stored earlier, unlike grades, which are kept in
                   // that case.
                   replaceItem(kitDeleter, item);
                   const model::TPosItemKitArray *kits = item.PeekPOSItemKitList();
                   // Only logged: the item itself is already written and the download goes on.
                   if (item.ItemType == kKitType && (!kits || kits->Count() == 0))
                       core::LogInfo("商品无组合明细：" + std::to_string(item.ItemNum));
                   // The null check sits in the loop condition, so an item without a list simply
                   // has no rows to insert.
                   for (int k = 0; kits && k < kits->Count(); ++k) {
                       const model::TPosItemKit *kit = kits->GetItems(k);
                       if (!kit)
                           continue;
                       // A row that already names its item is inserted as it is, without a copy.
                       if (kit->ItemNum == item.ItemNum) {
                           store.Insert(kitWriter, *kit);
                           continue;
                       }
                       // a kit row belongs to the item that carries it
                       auto own = std::make_unique<model::TPosItemKit>();
                       // The downloaded list is const, so the number is set in a new record. If
                       // item 500 carries a row with ItemNum 0 and KitItemNum 77, it is stored as
                       // 500 with 77, its amount and unfixed flag unchanged. A field added to the
                       // kit table must be copied here too.
                       own->ItemNum = item.ItemNum;
                       own->KitItemNum = kit->KitItemNum;
                       own->PosItemKitAmount = kit->PosItemKitAmount;
                       own->PosItemAmountUnFixed = kit->PosItemAmountUnFixed;
                       // The copy is moved into the store, which owns it from here on. This
                       // pointer would otherwise free it at the end of the pass.
                       store.Insert(kitWriter, std::move(own));
                   }
               });

        core::LogInfo("开始处理商品条码资料");
        TDaoTable::TDeleter *barDeleter = deleterOf(ItemBarDownloadTable());
        TDaoTable::TWriter &barWriter = store.Writer(
            ItemBarDownloadTable(), {TSqlParam{"item_bar_time", now, K::DateTime}});
        script({"开始保存商品条码资料", "完成保存商品条码资料", "开始保存商品条码资料",
                "完成保存商品条码资料", "PosItemBar_Exception.SQL"},
               [&](const model::TPosItem &item) {
                   // As with kits, the old barcodes go even if the item brings none, so the stored
                   // barcodes end up as the download has them.
                   replaceItem(barDeleter, item);
                   const model::TItemBarArray *bars = item.PeekItemBarList();
                   for (int b = 0; bars && b < bars->Count(); ++b)
                       if (const model::TItemBar *bar = bars->GetItems(b))
                           store.Insert(barWriter, *bar);
               });

        core::LogInfo("开始处理商品分级码");
        TDaoTable::TDeleter *gradeDeleter = deleterOf(PosItemGradeDownloadTable());
        TDaoTable::TWriter &gradeWriter = store.Writer(PosItemGradeDownloadTable());
        script({"开始保存商品分级码资料", "完成保存商品分级码资料", "开始保存商品分级码",
                "完成保存商品分级码", "PosItemGrade_Exception.SQL"},
               [&](const model::TPosItem &item) {
                   // The list is checked before the delete, and that order matters. With 3 grades
                   // stored, an empty list leaves all 3, while a list of 2 removes the 3 and
                   // inserts the 2. Deleting first would wipe the grades of each item sent without
                   // them.
                   const model::TPosItemGradeArray *grades = item.PeekPosItemGradeList();
                   if (!grades || grades->Count() == 0) {
                       // the grades stored for the item stay
                       if (IsGradedType(item.ItemType))
                           core::LogInfo("商品: " + item.ItemName + " 无分级明细, 商品编码: "
                                         + std::to_string(item.ItemNum));
                       return;
                   }
                   replaceItem(gradeDeleter, item);
                   // Null entries are skipped here but count in the check above, so a list holding
                   // nothing else still clears the stored grades.
                   for (int g = 0; g < grades->Count(); ++g)
                       if (const model::TPosItemGrade *grade = grades->GetItems(g))
                           store.Insert(gradeWriter, *grade);
               });

        core::LogInfo("开始处理商品拓展属性");
        TDaoTable::TDeleter *matrixDeleter = deleterOf(PosItemMatrixDownloadTable());
        TDaoTable::TWriter &matrixWriter = store.Writer(PosItemMatrixDownloadTable());
        script({"开始保存商品拓展属性", "完成保存商品拓展属性", "开始保存商品拓展属性",
                "完成保存商品拓展属性", "PosItemMatrix_Exception.SQL"},
               [&](const model::TPosItem &item) {
                   const model::TPosItemMatrix *matrix = item.PeekPosItemMatrix();
                   // A record without a book code or item number is treated as not sent. The
                   // return comes before the delete, so properties stored earlier stay.
                   if (!matrix || matrix->SystemBookCode.empty() || matrix->ItemNum == 0)
                       return;
                   replaceItem(matrixDeleter, item);
                   store.Insert(matrixWriter, *matrix);
               });
    });
}

} // namespace localdb::items
