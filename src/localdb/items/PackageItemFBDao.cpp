/*
 * Stores pre-packed items and their rows in two tables, each described by one column mapping that
 * the reads and writes share. The item DAO owns a detail DAO: reads attach the rows to the item,
 * and writes renumber and replace them as a whole. Saving, updating and deleting an item take
 * several statements and the methods here open no transaction, so a caller that needs them to
 * succeed or fail together has to provide one.
 */
#include "localdb/items/PackageItemFBDao.h"

#include "platform/MachineIdentity.h"

#include <soci/soci.h>

#include <utility>

namespace localdb {

using K = TParamKind;

// --- Rows ----------------------------------------------------------------------------------

TPackageItemDetailFBDao::TPackageItemDetailFBDao(soci::session &connection, std::string dbType)
    : m_connection(connection)
    , m_dbType(std::move(dbType))
{}

// A row is identified by its item's id plus its number within that item. Read and Exists pass the
// key values without column names, so their order has to follow the key columns of this list. The
// static is built on the first call and shared by all instances.
const TDaoTable &TPackageItemDetailFBDao::Table()
{
    static const TDaoTable table(
        "package_item_detail",
        model::TPackageItemDetail::kClassInfo,
        {
            {"package_item_id", "PackageItemId", K::String, col::Key},
            {"package_item_detail_num", "PackageItemDetailNum", K::Integer, col::Key},
            {"item_num", "ItemNum", K::Integer},
            {"package_item_detail_qty", "PackageItemDetailQty", K::Bcd},
            {"package_item_detail_assist_qty", "PackageItemDetailAssistQty", K::Bcd},
        });
    return table;
}

std::unique_ptr<model::TPackageItemDetail>
TPackageItemDetailFBDao::Read(const std::string &packageItemId, int detailNum)
{
    auto row = Table().Read(m_connection, {KeyValue(packageItemId), KeyValue(detailNum)});
    // Ownership moves from the generic record to the typed pointer. The cast holds because the
    // mapping was built with the class info of this same type; a null record stays null.
    return std::unique_ptr<model::TPackageItemDetail>(
        static_cast<model::TPackageItemDetail *>(row.release()));
}

model::TPackageItemDetail &TPackageItemDetailFBDao::Save(model::TPackageItemDetail &detail)
{
    Table().Save(m_connection, detail);
    return detail;
}

void TPackageItemDetailFBDao::Update(model::TPackageItemDetail &detail)
{
    Table().Update(m_connection, detail);
}

void TPackageItemDetailFBDao::SaveOrUpdate(model::TPackageItemDetail &detail)
{
    if (Exists(detail.PackageItemId, detail.PackageItemDetailNum)) {
        // The guard lives until the end of this branch, so it covers the update and not the insert
        // below.
        TUpdateMustFindRow mustFind(m_connection);
        Update(detail);
    } else {
        Save(detail);
    }
}

void TPackageItemDetailFBDao::Delete(const model::TPackageItemDetail &detail)
{
    Table().Delete(m_connection, detail);
}

void TPackageItemDetailFBDao::Refresh(std::unique_ptr<model::TPackageItemDetail> &detail)
{
    // The read finishes before the assignment destroys the old object, so its own id can be passed
    // by reference. Raw pointers to the old object dangle afterwards, and the result may be null
    // if the read yields nothing.
    if (detail)
        detail = Read(detail->PackageItemId, detail->PackageItemDetailNum);
}

bool TPackageItemDetailFBDao::Exists(const std::string &packageItemId, int detailNum)
{
    return Table().Exists(m_connection, {KeyValue(packageItemId), KeyValue(detailNum)});
}

// Shared by the two finders below, which differ only in the trim flag that goes into the binding
// of the id.
std::unique_ptr<model::TPackageItemDetailArray>
TPackageItemDetailFBDao::FindOf(const std::string &id, bool trim)
{
    return ToArray<model::TPackageItemDetailArray, model::TPackageItemDetail>(
        Table().FindWhere(m_connection,
                          "package_item_id = :package_item_id",
                          {TextParam("package_item_id", id, trim)}));
}

std::unique_ptr<model::TPackageItemDetailArray>
TPackageItemDetailFBDao::FindByPackageItem(const model::TPackageItem &packageItem)
{
    return FindOf(packageItem.PackageItemId, true);
}

std::unique_ptr<model::TPackageItemDetailArray>
TPackageItemDetailFBDao::FindDetails(const model::TPackageItem &packageItem)
{
    return FindOf(packageItem.PackageItemId, false);
}

// --- Package items -------------------------------------------------------------------------

TPackageItemFBDao::TPackageItemFBDao(soci::session &connection, std::string dbType)
    : m_connection(connection)
    , m_dbType(std::move(dbType))
    , m_details(CoPackageItemDetailDao::Create(connection, m_dbType))
{}

// The detail rows are not part of this mapping, so calls on this table move the item's own row
// alone. Completed, SaveDetails and DeleteDetails take care of the rest.
const TDaoTable &TPackageItemFBDao::Table()
{
    static const TDaoTable table("package_item",
                                 model::TPackageItem::kClassInfo,
                                 {
                                     {"package_item_id", "PackageItemId", K::String, col::Key},
                                     {"item_num", "ItemNum", K::Integer},
                                     {"system_book_code", "SystemBookCode", K::String},
                                     {"branch_num", "BranchNum", K::Integer},
                                     {"package_item_code", "PackageItemCode", K::String},
                                 });
    return table;
}

// Turns a bare item record into a full one by loading its rows with a second query. Null passes
// through, so a read that found nothing can be handed straight in.
std::unique_ptr<model::TPackageItem>
TPackageItemFBDao::Completed(std::unique_ptr<model::TROComplexType> row)
{
    std::unique_ptr<model::TPackageItem> packageItem(
        static_cast<model::TPackageItem *>(row.release()));
    if (packageItem)
        (void)packageItem->SetPackageItemDetails(m_details->FindByPackageItem(*packageItem));
    return packageItem;
}

// Runs one detail query per item: a list of 200 items adds 200 queries to the one that found them.
std::unique_ptr<model::TPackageItemArray> TPackageItemFBDao::Completed(TRecordList rows)
{
    auto array = std::make_unique<model::TPackageItemArray>();
    for (auto &row : rows)
        array->Add(Completed(std::move(row)));
    return array;
}

// Inserts the rows without looking for stored ones, so the item must be new or its old rows
// already deleted. An item without a detail array writes none.
void TPackageItemFBDao::SaveDetails(model::TPackageItem &packageItem)
{
    const model::TPackageItemDetailArray *details = packageItem.PeekPackageItemDetails();
    if (!details)
        return;
    for (int i = 0; i < details->Count(); ++i) {
        model::TPackageItemDetail &detail = *(*details)[i];
        // Id and number are overwritten in the caller's own objects. Numbers follow the array
        // position from 1, so rows numbered 4, 7 and 7 are stored as 1, 2 and 3, and duplicates
        // cannot collide on the key.
        detail.PackageItemId = packageItem.PackageItemId;
        detail.PackageItemDetailNum = i + 1;
        m_details->Save(detail);
    }
}

// Deletes by item id instead of row by row, because the array in memory may differ from what is
// stored: with five rows stored and three in memory, rows 4 and 5 would otherwise remain.
void TPackageItemFBDao::DeleteDetails(const model::TPackageItem &packageItem)
{
    RunWrite(m_connection,
             "DELETE FROM package_item_detail WHERE package_item_id = :package_item_id",
             {TextParam("package_item_id", packageItem.PackageItemId)});
}

std::unique_ptr<model::TPackageItem> TPackageItemFBDao::Read(const std::string &packageItemId)
{
    return Completed(Table().Read(m_connection, {KeyValue(packageItemId)}));
}

model::TPackageItem &TPackageItemFBDao::Save(model::TPackageItem &packageItem)
{
    // The id has to be fixed before the insert and before SaveDetails, which copies it into each
    // row. A given id is kept; a new one stays in the caller's object.
    if (packageItem.PackageItemId.empty())
        packageItem.PackageItemId = platform::NewGuidText();
    Table().Save(m_connection, packageItem);
    SaveDetails(packageItem);
    return packageItem;
}

// Replaces the rows instead of comparing them. The delete must come before SaveDetails, whose
// numbering restarts at 1 and would meet the old keys. An item passed without its detail array
// ends up with no stored rows, so load them before updating.
void TPackageItemFBDao::Update(model::TPackageItem &packageItem)
{
    DeleteDetails(packageItem);
    Table().Update(m_connection, packageItem);
    SaveDetails(packageItem);
}

void TPackageItemFBDao::SaveOrUpdate(model::TPackageItem &packageItem)
{
    // An id that is not stored yet leads to Save, which keeps it, so records that arrive with an
    // id retain it.
    if (Exists(packageItem.PackageItemId)) {
        TUpdateMustFindRow mustFind(m_connection);
        Update(packageItem);
    } else {
        Save(packageItem);
    }
}

void TPackageItemFBDao::Delete(const model::TPackageItem &packageItem)
{
    // Rows go first, so a failure between the two statements can leave an item without rows but no
    // rows without their item.
    DeleteDetails(packageItem);
    Table().Delete(m_connection, packageItem);
}

void TPackageItemFBDao::Refresh(std::unique_ptr<model::TPackageItem> &packageItem)
{
    // The rows are read again too, so unsaved changes to the item or its details are lost.
    if (packageItem)
        packageItem = Read(packageItem->PackageItemId);
}

std::unique_ptr<model::TPackageItemArray> TPackageItemFBDao::FindAll()
{
    return Completed(Table().FindAll(m_connection));
}

bool TPackageItemFBDao::Exists(const std::string &packageItemId)
{
    return Table().Exists(m_connection, {KeyValue(packageItemId)});
}

// Gives the highest code starting with the prefix, over all books and branches, or an empty string
// when there is none. Codes are text, so the highest is the last in text order: of "A9" and "A10"
// it is "A9", and numeric order holds only for codes of equal length. A "%" or "_" inside the
// prefix acts as a wildcard.
std::string TPackageItemFBDao::FindMaxCode(const std::string &prefix)
{
    std::string code;
    ForEachRow(m_connection,
               "SELECT MAX(package_item_code) AS ITEM_CODE FROM package_item WHERE "
               "package_item_code LIKE :package_item_code",
               {TextParam("package_item_code", prefix + "%", false)},
               [&](const soci::row &row) {
                   // MAX over no matching rows still returns one row, holding NULL, and fetching
                   // that as a string would throw.
                   if (row.get_indicator("ITEM_CODE") != soci::i_null)
                       code = TrimBlanks(row.get<std::string>("ITEM_CODE"));
               });
    return code;
}

std::unique_ptr<model::TPackageItem>
TPackageItemFBDao::FindByCode(const std::string &book, int branchNum, const std::string &code)
{
    TRecordList rows = Table().FindWhere(m_connection,
                                         "system_book_code = :system_book_code AND branch_num = "
                                         ":branch_num AND package_item_code = :package_item_code",
                                         {TextParam("system_book_code", book),
                                          IntegerParam("branch_num", branchNum),
                                          TextParam("package_item_code", code)});
    if (rows.empty())
        return nullptr;
    // If several items share the code, the first one the query returned is used, and only that one
    // has its rows loaded.
    return Completed(std::move(rows.front()));
}

} // namespace localdb
