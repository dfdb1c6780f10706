/*
 * Stores and reads the per-branch settings of items, together with their detail rows. Full reads
 * go through Select, which uses the column table for the SQL but maps rows by hand, because books
 * on a configured list must not receive their stock fields. Save and Update write the master
 * through the base class and then the attached details, while DeleteAll clears the details first.
 * The remaining queries skip the full record and return only item numbers, counts, the latest edit
 * time or a few flags.
 */
#include "localdb/items/StoreMatrixFBDao.h"

#include "config/TenantLists.h"
#include "localdb/FieldList.h"

#include <soci/soci.h>

#include <algorithm>

namespace localdb {

namespace {

//! A store_matrix row by column name, with the read rules of the table.
std::unique_ptr<model::TStoreMatrix> MapStoreMatrixRow(const TRowValues &row,
                                                       const std::vector<std::string> &noStock)
{
    // This mapping runs beside the column table and repeats its read flags by hand. A column added
    // to Table() reaches the record on a read only when it also gets a line here.
    auto m = std::make_unique<model::TStoreMatrix>();
    m->ItemNum = row.Integer("item_num");
    m->SystemBookCode = row.Text("system_book_code");
    m->BranchNum = row.Integer("branch_num");
    // For a book on the list, the twelve fields in this block keep the values of a freshly made
    // record, whatever the row holds. The test needs SystemBookCode, so that field must be read
    // before it.
    if (std::find(noStock.begin(), noStock.end(), m->SystemBookCode) == noStock.end()) {
        m->StoreMatrixBaseStock = row.Number("store_matrix_base_stock");
        m->StoreMatrixReorderPoint = row.Number("store_matrix_reorder_point");
        m->StoreMatrixReorderQty = row.Number("store_matrix_reorder_qty");
        m->StoreMatrixLocation = row.Text("store_matrix_location");
        m->StoreMatrixCustOrderQty = row.Number("store_matrix_cust_order_qty");
        m->StoreMatrixOnOrderQty = row.Number("store_matrix_on_order_qty");
        // The false keeps surrounding blanks, matching NoTrimRead in the column table; the three
        // extend texts below are read the same way.
        m->StoreMatrixPurchaseScope = row.Text("store_matrix_purchase_scope", false);
        m->StoreMatrixPurchaseReturn = row.Integer("store_matrix_purchase_return");
        m->StoreMatrixTransferReturn = row.Integer("store_matrix_transfer_return");
        m->StoreMatrixMinRequest = row.Number("store_matrix_min_request");
        m->StoreMatrixMaxRequest = row.Number("store_matrix_max_request");
        m->StoreMatrixSleepFlag = row.Integer("store_matrix_sleep_flag");
    }
    // From here on the fields are read for every book, listed or not.
    m->StoreMatrixRegularPrice = row.Number("store_matrix_regular_price");
    m->StoreMatrixLevel2Price = row.Number("store_matrix_level2_price");
    m->StoreMatrixLevel3Price = row.Number("store_matrix_level3_price");
    m->StoreMatrixLevel4Price = row.Number("store_matrix_level4_price");
    m->StoreMatrixMinPrice = row.Number("store_matrix_min_price");
    m->StoreMatrixMaxPrice = row.Number("store_matrix_max_price");
    m->StoreMatrixCostPrice = row.Number("store_matrix_cost_price");
    m->StoreMatrixTransferPrice = row.Number("store_matrix_transfer_price");
    m->StoreMatrixPriceEnabled = row.Boolean("store_matrix_price_enabled");
    m->StoreMatrixStockCeaseFlag = row.Boolean("store_matrix_stock_cease_flag");
    m->StoreMatrixSaleCeaseFlag = row.Boolean("store_matrix_sale_cease_flag");
    m->StoreMatrixRquestEnabled = row.Boolean("store_matrix_rquest_enabled");
    m->StoreMatrixSaleEnabled = row.Boolean("store_matrix_sale_enabled");
    // A NULL here reads as true, matching NullReadsTrue in the column table; the other switches
    // are read without that default.
    m->StoreMatrixManage = row.Boolean("store_matrix_manage", true);
    // Read only: the column table marks it NotWritten, so a value set in the record does not reach
    // the row through Save or Update.
    m->StoreMatrixLastEditTime = row.DateTime("STORE_MATRIX_LAST_EDIT_TIME");
    // Column and field names part ways here and in the next line, so neither can be derived from
    // the other.
    m->StoreMatrixPosChangePriceFlag = row.Integer("store_matrix_change_price_flag");
    m->StoreMatrixSaleNoStoreItem = row.Integer("store_matrix_not_store_item");
    m->StoreMatrixPriceAdj = row.Integer("store_matrix_price_adj");
    m->StoreMatrixPosDiscount = row.Integer("store_matrix_pos_discount");
    m->StoreMatrixStockEnabled = row.Integer("store_matrix_stock_enabled");
    m->StoreMatrixPackageActived = row.Integer("store_matrix_package_actived");
    m->StoreMatrixExtend1 = row.Text("store_matrix_extend1", false);
    m->StoreMatrixExtend2 = row.Text("store_matrix_extend2", false);
    m->StoreMatrixExtend3 = row.Text("store_matrix_extend3", false);
    return m;
}

} // namespace

// --- details ------------------------------------------------------------------------------

const TDaoTable &TStoreMatrixDetailFBDao::Table()
{
    // All four columns are needed to single out a row: one item in one branch of a book may have a
    // detail for each item matrix number.
    static const TDaoTable table(
        "store_matrix_detail",
        model::TStoreMatrixDetail::kClassInfo,
        {
            {"system_book_code", "SystemBookCode", TParamKind::String, col::Key},
            {"item_num", "ItemNum", TParamKind::Integer, col::Key},
            {"branch_num", "BranchNum", TParamKind::Integer, col::Key},
            {"item_matrix_num", "ItemMatrixNum", TParamKind::Integer, col::Key},
            {"detail_cust_order_qty", "StoreMatrixDetailCustOrderQty", TParamKind::Bcd},
            {"detail_on_order_qty", "StoreMatrixDetailOnOrderQty", TParamKind::Bcd},
        });
    return table;
}

std::unique_ptr<model::TStoreMatrixDetailArray>
TStoreMatrixDetailFBDao::FindByBranch(const model::TStoreMatrix &storeMatrix)
{
    // Only the book and branch of the given record are used. Its item number plays no part, so the
    // details of all the branch's items come back.
    return Rows(
        Table().FindWhere(Connection(),
                          "system_book_code = :system_book_code AND branch_num = :branch_num",
                          {TextParam("system_book_code", storeMatrix.SystemBookCode, false),
                           IntegerParam("branch_num", storeMatrix.BranchNum)}));
}

std::unique_ptr<model::TStoreMatrixDetailArray>
TStoreMatrixDetailFBDao::FindByItemMatrix(const model::TItemMatrix &matrix)
{
    // There is no book or branch condition, so the result spans every branch that holds a detail
    // for this item and matrix number.
    return Rows(Table().FindWhere(Connection(),
                                  "item_num = :item_num AND item_matrix_num = :item_matrix_num",
                                  {IntegerParam("item_num", matrix.ItemNum),
                                   IntegerParam("item_matrix_num", matrix.ItemMatrixNum)}));
}

// --- masters ------------------------------------------------------------------------------

TStoreMatrixFBDao::TStoreMatrixFBDao(soci::session &connection, std::string dbType)
    : TStoreMatrixFBDao(connection, std::move(dbType), config::TTenantLists())
{}

// The codes are fetched once, at construction, and serve every later Select; a change to the list
// reaches only DAOs created afterwards. The two-argument constructor passes a temporary list
// object that is gone when construction ends, so no reference to tenants may be kept.
TStoreMatrixFBDao::TStoreMatrixFBDao(soci::session &connection,
                                     std::string dbType,
                                     const config::TTenantLists &tenants)
    : Base(connection, std::move(dbType))
    , m_noStockTenants(tenants.Codes(config::tenantlist::StoreMatrixNoStock))
{}

const TDaoTable &TStoreMatrixFBDao::Table()
{
    // The key columns stand in the order item, book, branch. ReadKey takes its values by position
    // in that same order, so moving one of them means changing ReadKey as well.
    static const TDaoTable table(
        "store_matrix",
        model::TStoreMatrix::kClassInfo,
        {
            {"item_num", "ItemNum", TParamKind::Integer, col::Key},
            {"system_book_code", "SystemBookCode", TParamKind::String, col::Key},
            {"branch_num", "BranchNum", TParamKind::Integer, col::Key},
            {"store_matrix_base_stock", "StoreMatrixBaseStock", TParamKind::Bcd},
            {"store_matrix_reorder_point", "StoreMatrixReorderPoint", TParamKind::Bcd},
            {"store_matrix_reorder_qty", "StoreMatrixReorderQty", TParamKind::Bcd},
            {"store_matrix_cust_order_qty", "StoreMatrixCustOrderQty", TParamKind::Bcd},
            {"store_matrix_on_order_qty", "StoreMatrixOnOrderQty", TParamKind::Bcd},
            {"store_matrix_min_request", "StoreMatrixMinRequest", TParamKind::Bcd},
            {"store_matrix_max_request", "StoreMatrixMaxRequest", TParamKind::Bcd},
            {"store_matrix_location", "StoreMatrixLocation", TParamKind::String},
            {"store_matrix_purchase_scope",
             "StoreMatrixPurchaseScope",
             TParamKind::String,
             col::NoTrimWrite | col::NoTrimRead},
            {"store_matrix_purchase_return", "StoreMatrixPurchaseReturn", TParamKind::Integer},
            {"store_matrix_transfer_return", "StoreMatrixTransferReturn", TParamKind::Integer},
            {"store_matrix_sleep_flag", "StoreMatrixSleepFlag", TParamKind::Integer},
            {"store_matrix_regular_price", "StoreMatrixRegularPrice", TParamKind::Bcd},
            {"store_matrix_level2_price", "StoreMatrixLevel2Price", TParamKind::Bcd},
            {"store_matrix_level3_price", "StoreMatrixLevel3Price", TParamKind::Bcd},
            {"store_matrix_level4_price", "StoreMatrixLevel4Price", TParamKind::Bcd},
            {"store_matrix_min_price", "StoreMatrixMinPrice", TParamKind::Bcd},
            {"store_matrix_max_price", "StoreMatrixMaxPrice", TParamKind::Bcd},
            {"store_matrix_cost_price", "StoreMatrixCostPrice", TParamKind::Bcd},
            {"store_matrix_transfer_price", "StoreMatrixTransferPrice", TParamKind::Bcd},
            {"store_matrix_price_enabled", "StoreMatrixPriceEnabled", TParamKind::Boolean},
            {"store_matrix_stock_cease_flag", "StoreMatrixStockCeaseFlag", TParamKind::Boolean},
            {"store_matrix_sale_cease_flag", "StoreMatrixSaleCeaseFlag", TParamKind::Boolean},
            {"store_matrix_rquest_enabled", "StoreMatrixRquestEnabled", TParamKind::Boolean},
            {"store_matrix_sale_enabled", "StoreMatrixSaleEnabled", TParamKind::Boolean},
            {"store_matrix_manage", "StoreMatrixManage", TParamKind::Boolean, col::NullReadsTrue},
            {"STORE_MATRIX_LAST_EDIT_TIME",
             "StoreMatrixLastEditTime",
             TParamKind::DateTime,
             col::NotWritten},
            {"store_matrix_change_price_flag",
             "StoreMatrixPosChangePriceFlag",
             TParamKind::Integer},
            {"store_matrix_not_store_item", "StoreMatrixSaleNoStoreItem", TParamKind::Integer},
            {"store_matrix_price_adj", "StoreMatrixPriceAdj", TParamKind::Integer},
            {"store_matrix_pos_discount", "StoreMatrixPosDiscount", TParamKind::Integer},
            {"store_matrix_stock_enabled", "StoreMatrixStockEnabled", TParamKind::Integer},
            {"store_matrix_package_actived", "StoreMatrixPackageActived", TParamKind::Integer},
            {"store_matrix_extend1",
             "StoreMatrixExtend1",
             TParamKind::String,
             col::NoTrimWrite | col::NoTrimRead},
            {"store_matrix_extend2",
             "StoreMatrixExtend2",
             TParamKind::String,
             col::NoTrimWrite | col::NoTrimRead},
            {"store_matrix_extend3",
             "StoreMatrixExtend3",
             TParamKind::String,
             col::NoTrimWrite | col::NoTrimRead},
        });
    return table;
}

// Every read that returns full records passes through here, which is what keeps the stock rule
// uniform. The condition becomes part of the SQL text, so values belong in params; an empty one
// selects the whole table.
TRecordList TStoreMatrixFBDao::Select(const std::string &where,
                                      const std::vector<TSqlParam> &params)
{
    TRecordList rows;
    TFieldList fields;
    ForEachRow(Connection(), Table().SelectSql(where), params, [&](const soci::row &row) {
        // All rows of one result share the same columns, so the names are loaded from the first
        // row and reused. When nothing matches, the callback never runs and the list stays empty.
        if (fields.Count() == 0)
            fields.LoadFields(row);
        rows.push_back(MapStoreMatrixRow(TRowValues(row, fields), m_noStockTenants));
    });
    return rows;
}

std::unique_ptr<model::TStoreMatrix> TStoreMatrixFBDao::ReadKey(const std::vector<TSqlValue> &key)
{
    // ROWS 1 is Firebird's row limit and, like an ORDER BY, has to follow the predicates. The
    // values come as item, book, branch; a key with fewer than three parts makes at() throw
    // std::out_of_range.
    auto rows = Select("item_num = :item_num AND system_book_code = :system_book_code AND "
                       "branch_num = :branch_num ROWS 1",
                       {TSqlParam{"item_num", key.at(0), TParamKind::Integer},
                        TSqlParam{"system_book_code", key.at(1), TParamKind::String},
                        TSqlParam{"branch_num", key.at(2), TParamKind::Integer}});
    // A missing key is an ordinary outcome and gives null rather than an exception.
    if (rows.empty())
        return nullptr;
    return Row(std::move(rows.front()));
}

const model::TStoreMatrix &TStoreMatrixFBDao::Save(const model::TStoreMatrix &record)
{
    // the master first: the detail rows refer to it
    Base::Save(record);
    SaveDetails(record);
    // The caller gets back the object it passed in, not a fresh read, so values that exist only in
    // the row, such as the last edit time, are not filled in.
    return record;
}

// Details are written here as well, so changing a master with a detail list attached also changes
// its detail rows. An exception from a detail write surfaces after the master's update has already
// run.
void TStoreMatrixFBDao::Update(const model::TStoreMatrix &record)
{
    Base::Update(record);
    SaveDetails(record);
}

std::unique_ptr<model::TStoreMatrixArray> TStoreMatrixFBDao::FindAll()
{
    // The empty condition means every book and branch, still with the stock fields left out for
    // the listed books.
    return Rows(Select({}, {}));
}

std::unique_ptr<model::TStoreMatrixArray> TStoreMatrixFBDao::FindByItem(const model::TPosItem &item)
{
    return Rows(Select("item_num = :item_num", {IntegerParam("item_num", item.ItemNum)}));
}

std::unique_ptr<model::TStoreMatrix>
TStoreMatrixFBDao::FindByBranchAndItem(const std::string &book, int branchNum, int itemNum)
{
    std::unique_ptr<model::TStoreMatrixArray> rows =
        Rows(Select("system_book_code = :system_book_code AND item_num = :item_num AND branch_num = :branch_num",
                    {TextParam("system_book_code", book, false),
                     IntegerParam("item_num", itemNum),
                     IntegerParam("branch_num", branchNum)}));
    // The record is taken out of the array before the array is destroyed at the end of this
    // method, so the caller owns it. No match gives null.
    return rows && rows->Count() > 0 ? rows->ReleaseItem(0) : nullptr;
}

std::unique_ptr<model::TStoreMatrixArray> TStoreMatrixFBDao::FindByBranch(const std::string &book,
                                                                          int branchNum)
{
    return Rows(Select(
        "system_book_code = :system_book_code AND branch_num = :branch_num",
        {TextParam("system_book_code", book, false), IntegerParam("branch_num", branchNum)}));
}

std::unique_ptr<model::TStoreMatrixArray>
TStoreMatrixFBDao::FindSaleCeasedByBranch(const std::string &book, int branchNum)
{
    auto result = std::make_unique<model::TStoreMatrixArray>();
    TFieldList fields;
    // Both flags must be set: the item is enabled for sale yet its sale has ceased. In SQL a NULL
    // compared with != 0 is not true, so a row with cease flag 1 and a NULL enabled flag is left
    // out.
    ForEachRow(Connection(),
               "SELECT system_book_code, branch_num, item_num, store_matrix_sale_cease_flag, "
               "store_matrix_sale_enabled FROM store_matrix WHERE system_book_code = "
               ":system_book_code AND branch_num = :branch_num AND store_matrix_sale_cease_flag "
               "!= 0 AND store_matrix_sale_enabled != 0",
               {TextParam("system_book_code", book, false), IntegerParam("branch_num", branchNum)},
               [&](const soci::row &row) {
                   if (fields.Count() == 0)
                       fields.LoadFields(row);
                   const TRowValues values(row, fields);
                   // These records are partial: five fields come from the row, and the rest,
                   // prices included, stay as Add leaves them. Use them for look-ups, not as input
                   // to Update, which works from the full column table.
                   model::TStoreMatrix *m = result->Add();
                   m->ItemNum = values.Integer("item_num");
                   m->SystemBookCode = values.Text("system_book_code");
                   m->BranchNum = values.Integer("branch_num");
                   m->StoreMatrixSaleCeaseFlag = values.Boolean("store_matrix_sale_cease_flag");
                   m->StoreMatrixSaleEnabled = values.Boolean("store_matrix_sale_enabled");
               });
    return result;
}

void TStoreMatrixFBDao::SaveDetails(const model::TStoreMatrix &storeMatrix)
{
    // No list and an empty list are treated alike: nothing is written, and details already stored
    // stay as they are. An empty list therefore does not clear them.
    const model::TStoreMatrixDetailArray *details = storeMatrix.PeekStoreMatrixDetailList();
    if (!details || details->Count() == 0)
        return;
    // Created on the same session, so the detail writes share whatever transaction the master's
    // write runs in.
    std::shared_ptr<IStoreMatrixDetailFBDao> dao =
        CoStoreMatrixDetailFBDao::Create(Connection(), DBType());
    // Rows are updated or inserted, never removed. With matrix numbers 1 and 3 stored and a list
    // of 1 and 2, row 1 is updated, 2 is inserted and 3 remains.
    for (int i = 0; i < details->Count(); ++i) {
        const model::TStoreMatrixDetail &detail = *details->GetItems(i);
        // each detail by its own key: the master's key is not copied into it
        if (dao->Exists(
                detail.SystemBookCode, detail.ItemNum, detail.BranchNum, detail.ItemMatrixNum))
            dao->Update(detail);
        else
            dao->Save(detail);
    }
}

void TStoreMatrixFBDao::DeleteAll()
{
    // Details go first because they refer to the masters, the reverse of the order in Save. The
    // condition 1 = 1 matches every row, so both tables are emptied for all books.
    TStoreMatrixDetailFBDao::Table().DeleteWhere(Connection(), "1 = 1", {});
    Table().DeleteWhere(Connection(), "1 = 1", {});
}

items::TItemNumList TStoreMatrixFBDao::ItemNums(const std::string &where,
                                                const std::vector<TSqlParam> &params)
{
    items::TItemNumList nums;
    // The condition is joined straight into the statement and must not be empty, since WHERE is
    // already written; values go through params. The number is read by position as an int, so
    // item_num has to stay the first selected column.
    ForEachRow(Connection(),
               "SELECT item_num FROM store_matrix WHERE " + where,
               params,
               [&](const soci::row &row) { nums.Add(std::to_string(row.get<int>(0))); });
    return nums;
}

items::TItemNumList TStoreMatrixFBDao::FindItemNumsByBranch(const std::string &book, int branchNum)
{
    // No flag is tested, so the list covers every item with a row in the branch, including those
    // whose sale has ceased.
    return ItemNums(
        "system_book_code = :system_book_code AND branch_num = :branch_num",
        {TextParam("system_book_code", book, false), IntegerParam("branch_num", branchNum)});
}

core::TDateTime TStoreMatrixFBDao::FindMaxLastEditTime(const std::string &book)
{
    core::TDateTime latest;
    TFieldList fields;
    // The aggregate returns one row even when the book has none, and its NULL then goes through
    // the same DateTime read as a real value. The alias must match the name used in the callback.
    ForEachRow(Connection(),
               "SELECT MAX(STORE_MATRIX_LAST_EDIT_TIME) AS ITEM_LAST_EDIT_TIME FROM store_matrix "
               "WHERE SYSTEM_BOOK_CODE = :SYSTEM_BOOK_CODE",
               {TextParam("SYSTEM_BOOK_CODE", book, false)},
               [&](const soci::row &row) {
                   fields.LoadFields(row);
                   latest = TRowValues(row, fields).DateTime("ITEM_LAST_EDIT_TIME");
               });
    return latest;
}

int TStoreMatrixFBDao::CountNotStoreItems(const std::string &book, int branchNum)
{
    // Only the value 1 counts; rows with 0 or NULL are passed over. Here the book is bound with
    // true, so it is trimmed first, unlike in the finders above.
    return static_cast<int>(Table().CountWhere(
        Connection(),
        "store_matrix_not_store_item = :store_matrix_not_store_item AND system_book_code = "
        ":system_book_code AND branch_num = :branch_num",
        {IntegerParam("store_matrix_not_store_item", 1),
         TextParam("system_book_code", book, true),
         IntegerParam("branch_num", branchNum)}));
}

// Uses the same condition as CountNotStoreItems, and the two should change together. An item has
// one row for each book and branch, so on unchanged data the number of rows read here equals that
// count.
items::TItemNumList TStoreMatrixFBDao::FindNotStoreItemNums(const std::string &book, int branchNum)
{
    return ItemNums("store_matrix_not_store_item = :store_matrix_not_store_item AND "
                    "system_book_code = :system_book_code AND branch_num = :branch_num",
                    {IntegerParam("store_matrix_not_store_item", 1),
                     TextParam("system_book_code", book, true),
                     IntegerParam("branch_num", branchNum)});
}

bool TStoreMatrixFBDao::ExistsOtherBranch(const std::string &book, int branchNum)
{
    // Any row of the book in a different branch is enough, whatever its item or flags. With rows
    // for branches 1 and 2, asking for branch 1 gives true; with rows for branch 1 alone, or none
    // at all, it gives false.
    return Table().CountWhere(
               Connection(),
               "system_book_code = :system_book_code AND branch_num != :branch_num",
               {TextParam("system_book_code", book, true), IntegerParam("branch_num", branchNum)})
           > 0;
}

} // namespace localdb
