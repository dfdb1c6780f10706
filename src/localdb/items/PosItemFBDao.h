// The data-access object of pos_item, the tenant's sellable items. Beyond the reads and writes
// of one row it assembles whole items: a read item gets its kit rows (kit types), grades
// (graded types), extension row and barcodes, each through that table's own DAO on the same
// connection. The cached look-ups answer from the till's cached item list when there is one.
//
// Its Save and Update carry the SkipBarcodes switch of the item's barcode list, so the item DAO
// declares its own core operations instead of taking them from TDaoOf.
#pragma once

#include "config/TenantLists.h"
#include "localdb/DaoEngine.h"
#include "localdb/items/ItemsCommon.h"
#include "model/itemdata.h"
#include "model/items.h"
#include "model/sales.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace soci {
class session;
}

namespace localdb {

class IPosItemFBDao
{
public:
    virtual ~IPosItemFBDao() = default;

    //! The item (deleted and eliminated ones too), filled; null when there is no row.
    virtual std::unique_ptr<model::TPosItem> Read(int itemNum) = 0;
    //! INSERT of the 66 written columns; then, unless skipBarcodes, SaveItemBars.
    virtual model::TPosItem &Save(model::TPosItem &item, bool skipBarcodes) = 0;
    //! Unless skipBarcodes, the stored barcodes are replaced by the item's list (deleted
    //! before the row's UPDATE, written after it).
    virtual void Update(model::TPosItem &item, bool skipBarcodes) = 0;
    //! Exists, then Update, else Save, both with the barcodes.
    virtual void SaveOrUpdate(model::TPosItem &item) = 0;
    //! The item's kit rows (as its list carries them), its barcodes, then its row.
    virtual void Delete(const model::TPosItem &item) = 0;
    virtual void Refresh(std::unique_ptr<model::TPosItem> &item) = 0;
    virtual bool Exists(int itemNum) = 0;

    //! The item from the till's cached item list when the cache holds one (null when the list
    //! lacks it: the table is not read), else the item read from the table. On the cached path
    //! the handle shares the cache entry (read-only; alive after the entry leaves the cache).
    //! The book is not used. Sets OrderReadStep on its way (311 to 320).
    virtual std::shared_ptr<const model::TPosItem> ReadCachedItem(const std::string &book,
                                                                  int itemNum) = 0;
    //! The grade of a graded item, from the cached list (the match in the last graded item with
    //! the number) or else from the item read; null when either is missing. The handle keeps
    //! the cache entry or the item read alive.
    virtual std::shared_ptr<const model::TPosItemGrade>
    ReadCachedItemGrade(const std::string &book, int itemNum, std::int64_t gradeNum) = 0;

    virtual std::unique_ptr<model::TPosItemKitArray> FindItemKits(const model::TPosItem &item) = 0;
    //! Deletes each kit row of the item's kit list (by the keys the elements carry).
    virtual void DeleteItemKits(const model::TPosItem &item) = 0;
    //! Replaces the stored kit rows of the item by its list (each element takes the item's number).
    virtual void SaveItemKits(model::TPosItem &item) = 0;
    virtual std::unique_ptr<model::TSaleCommission>
    ReadSaleCommission(const model::TPosItem &item) = 0;
    //! Does nothing (kept where the item's writes call it).
    virtual void NoOp(const model::TPosItem &item) = 0;
    virtual std::unique_ptr<model::TItemBarArray> FindItemBars(const model::TPosItem &item) = 0;
    virtual void DeleteItemBars(const model::TPosItem &item) = 0;
    //! Saves the item's barcode list in order, numbered 1, 2, 3 ... and upper-cased (the
    //! elements change).
    virtual void SaveItemBars(model::TPosItem &item) = 0;
    virtual std::unique_ptr<model::TPosItemMatrix> ReadPosItemMatrix(int itemNum) = 0;
    virtual std::unique_ptr<model::TItemMatrixArray> FindItemMatrices(int itemNum) = 0;

    //! The valid items (not deleted, not eliminated) of the book in the category, by number,
    //! each filled.
    virtual std::unique_ptr<model::TPosItemArray> FindByCategory(const std::string &book,
                                                                 const std::string &category) = 0;
    //! The quick search, at most 30 valid items by number, each filled. Filter "1": name or
    //! pinyin beginning with the trimmed text; "2": the code LIKE the text as given (the
    //! caller's wildcards); any other: pinyin beginning with the trimmed text.
    virtual std::unique_ptr<model::TPosItemArray> FindByVarAndType(const std::string &book,
                                                                   const std::string &filterType,
                                                                   const std::string &text) = 0;
    //! The valid items one of whose extra barcodes is the value as given (untrimmed), by
    //! number, an item once per matching barcode row, each filled.
    virtual std::unique_ptr<model::TPosItemArray> FindByBarcode(const std::string &book,
                                                                const std::string &barcode) = 0;
    //! The same for grade barcodes.
    virtual std::unique_ptr<model::TPosItemArray>
    FindByGradeBarcode(const std::string &book, const std::string &barcode) = 0;
    //! As FindByVarAndType; for the other filters `exact` compares the whole pinyin.
    virtual std::unique_ptr<model::TPosItemArray> FindByEqVarAndType(const std::string &book,
                                                                     const std::string &filterType,
                                                                     bool exact,
                                                                     const std::string &text) = 0;

    //! Every valid item of the book with its barcodes (ascending number), kit rows (kit types)
    //! and grades (graded types, ascending number), each child table read once; extension rows
    //! are not loaded. Ordered by category code, sequence, item number.
    virtual std::unique_ptr<model::TPosItemArray> FindBySystemBook(const std::string &book) = 0;
    //! The items of every tenant without stock in the storehouse (amount at most 0.001), kit
    //! and service types left out; each record holds only ItemNum. The book is not used.
    virtual std::unique_ptr<model::TPosItemArray> FindZeroStoreItems(const std::string &book,
                                                                     int storehouseNum) = 0;
    virtual void MarkDeletedBySystemBook(const std::string &book) = 0;
    //! The book's item numbers, ascending.
    virtual items::TItemNumList FindItemNums(const std::string &book) = 0;
    //! At most 3000 item numbers of the book from fromItemNum upwards (type 11 left out).
    virtual items::TItemNumList FindItemNumsFrom(const std::string &book, int fromItemNum) = 0;
    //! The latest edit time of the book's items; 0 when it has none.
    virtual core::TDateTime FindMaxLastEditTime(const std::string &book) = 0;
    //! The valid items of the book that stand in a management template, each once, bulk as
    //! FindBySystemBook (the tenant lists decide where kits, barcodes and columns come from).
    virtual std::unique_ptr<model::TPosItemArray>
    FindByManagementTemplate(const std::string &book) = 0;
    //! The book's items that may not be sold without stock (not deleted).
    virtual int CountStockOnlyItems(const std::string &book) = 0;
    //! The till's sale-item template with kit rows, barcodes and the template's grades.
    virtual std::unique_ptr<model::TPosItemArray> FindByMachineAll(const std::string &book) = 0;
    //! The same template, items mapped with the template's grades only.
    virtual std::unique_ptr<model::TPosItemArray> FindByMachine(const std::string &book) = 0;
    //! The traffic-item template: records holding only ItemNum and the listed grades.
    virtual std::unique_ptr<model::TPosItemArray> FindTrafficItems(const std::string &book) = 0;
    //! Some item of the book that is not deleted has package sale enabled.
    virtual bool HasPackageItems(const std::string &book) = 0;
    virtual items::TItemNumList FindStockOnlyItemNums(const std::string &book) = 0;
    virtual bool HasMachineItems(const std::string &book, int branchNum, int posMachineNum) = 0;
    //! The items configured for one till, the first row of an item winning; a non-zero
    //! machine sequence replaces ItemSequence.
    virtual std::unique_ptr<model::TPosItemArray> FindByWebMachine(const std::string &book,
                                                                   int posMachineNum) = 0;
    virtual void UpdatePosImageType(const std::string &book,
                                    int itemNum,
                                    const std::string &imageType) = 0;
};

//! Column rules of pos_item beyond the engine's conventions (see Table()): some columns are
//! written but not read (item_en_name, the messages, the store taxes and flag, the matrix
//! property memo), some read but not written (item_discounted, the edit time, method, gross
//! rate, the extra barcodes, the wholesale levels, the price-tag and label flags,
//! pos_image_type); the eliminative, weight, transfer-gross, manufacture and package flags
//! are read only when they hold a value; a NULL item_sale_no_store reads True; pos_image_type
//! is read untrimmed. While FullItemColumns is off, reads take only the reduced column list:
//! the unit, wholesale, extra-barcode and label-number columns stay empty.
class TPosItemFBDao final : public IPosItemFBDao
{
public:
    TPosItemFBDao(soci::session &connection, std::string dbType);
    //! With the tenant lists of the template reads (the built-in ones otherwise).
    TPosItemFBDao(soci::session &connection, std::string dbType, config::TTenantLists tenants);

    //! The column map of every write: the 66 written columns and the read rules.
    static const TDaoTable &Table();
    //! The map rows are read through (MapPosItemRow): the whole map while FullItemColumns is
    //! on, else the reduced column list.
    static const TDaoTable &ReadMap();

    std::unique_ptr<model::TPosItem> Read(int itemNum) override;
    model::TPosItem &Save(model::TPosItem &item, bool skipBarcodes) override;
    void Update(model::TPosItem &item, bool skipBarcodes) override;
    void SaveOrUpdate(model::TPosItem &item) override;
    void Delete(const model::TPosItem &item) override;
    void Refresh(std::unique_ptr<model::TPosItem> &item) override;
    bool Exists(int itemNum) override;

    std::shared_ptr<const model::TPosItem> ReadCachedItem(const std::string &book,
                                                          int itemNum) override;
    std::shared_ptr<const model::TPosItemGrade>
    ReadCachedItemGrade(const std::string &book, int itemNum, std::int64_t gradeNum) override;

    std::unique_ptr<model::TPosItemKitArray> FindItemKits(const model::TPosItem &item) override;
    void DeleteItemKits(const model::TPosItem &item) override;
    void SaveItemKits(model::TPosItem &item) override;
    std::unique_ptr<model::TSaleCommission>
    ReadSaleCommission(const model::TPosItem &item) override;
    void NoOp(const model::TPosItem &item) override;
    std::unique_ptr<model::TItemBarArray> FindItemBars(const model::TPosItem &item) override;
    void DeleteItemBars(const model::TPosItem &item) override;
    void SaveItemBars(model::TPosItem &item) override;
    std::unique_ptr<model::TPosItemMatrix> ReadPosItemMatrix(int itemNum) override;
    std::unique_ptr<model::TItemMatrixArray> FindItemMatrices(int itemNum) override;

    std::unique_ptr<model::TPosItemArray> FindByCategory(const std::string &book,
                                                         const std::string &category) override;
    std::unique_ptr<model::TPosItemArray> FindByVarAndType(const std::string &book,
                                                           const std::string &filterType,
                                                           const std::string &text) override;
    std::unique_ptr<model::TPosItemArray> FindByBarcode(const std::string &book,
                                                        const std::string &barcode) override;
    std::unique_ptr<model::TPosItemArray> FindByGradeBarcode(const std::string &book,
                                                             const std::string &barcode) override;
    std::unique_ptr<model::TPosItemArray> FindByEqVarAndType(const std::string &book,
                                                             const std::string &filterType,
                                                             bool exact,
                                                             const std::string &text) override;

    std::unique_ptr<model::TPosItemArray> FindBySystemBook(const std::string &book) override;
    std::unique_ptr<model::TPosItemArray> FindZeroStoreItems(const std::string &book,
                                                                     int storehouseNum) override;
    void MarkDeletedBySystemBook(const std::string &book) override;
    items::TItemNumList FindItemNums(const std::string &book) override;
    items::TItemNumList FindItemNumsFrom(const std::string &book, int fromItemNum) override;
    core::TDateTime FindMaxLastEditTime(const std::string &book) override;
    std::unique_ptr<model::TPosItemArray>
    FindByManagementTemplate(const std::string &book) override;
    int CountStockOnlyItems(const std::string &book) override;
    std::unique_ptr<model::TPosItemArray> FindByMachineAll(const std::string &book) override;
    std::unique_ptr<model::TPosItemArray> FindByMachine(const std::string &book) override;
    std::unique_ptr<model::TPosItemArray> FindTrafficItems(const std::string &book) override;
    bool HasPackageItems(const std::string &book) override;
    items::TItemNumList FindStockOnlyItemNums(const std::string &book) override;
    bool HasMachineItems(const std::string &book, int branchNum, int posMachineNum) override;
    std::unique_ptr<model::TPosItemArray> FindByWebMachine(const std::string &book,
                                                                   int posMachineNum) override;
    void UpdatePosImageType(const std::string &book,
                                    int itemNum,
                                    const std::string &imageType) override;

    //! Completes a mapped item: kit rows for kit types, grades for graded types, then the
    //! extension row (null when none) and the barcodes.
    void LoadItemDetails(model::TPosItem &item);

private:
    //! Items of a FROM clause on POS_ITEM (joins, conditions, order), each mapped and filled.
    std::unique_ptr<model::TPosItemArray> FindFilled(const std::string &fromClause,
                                                     const std::vector<TSqlParam> &params);
    //! The valid items joined to a child table whose code column equals the value as given.
    std::unique_ptr<model::TPosItemArray> FindByJoinedCode(const std::string &book,
                                                           const std::string &barcode,
                                                           const std::string &table,
                                                           const std::string &column);
    std::unique_ptr<model::TPosItemArray> QuickSearch(const std::string &book,
                                                      const std::string &condition,
                                                      std::vector<TSqlParam> params);

    struct TWorkingLists;
    //! The bulk read: the item rows of the clause, each given its children from the lists.
    std::unique_ptr<model::TPosItemArray> Distribute(const TDaoTable &map,
                                                     const std::string &fromClause,
                                                     const std::vector<TSqlParam> &params,
                                                     TWorkingLists &lists);
    //! The rows of a till template: the template's grade number beside each item row.
    std::unique_ptr<model::TPosItemArray> FindTemplate(const std::string &prefix,
                                                       const std::string &table,
                                                       const std::string &book,
                                                       bool withChildren);

    soci::session &m_connection;
    std::string m_dbType;
    config::TTenantLists m_tenants;
};

//! Each barcode of the book's item barcode rows with the numbers of its items, in one read of
//! the table: a scan while the item cache is being filled finds its items by number through it
//! (a search of the rows by code reads the whole table each time).
using TBarcodeItemNums = std::unordered_map<std::string, std::vector<int>>;
TBarcodeItemNums ReadBarcodeItemNums(soci::session &connection, const std::string &book);
//! The valid items (of the book, neither deleted nor eliminated) among the numbers, each with
//! its details, in the numbers' order.
std::unique_ptr<model::TPosItemArray>
ReadValidItems(IPosItemFBDao &dao, const std::string &book, const std::vector<int> &itemNums);

class CoPosItemFBDao
{
public:
    //! A DAO on the connection when dbType is exactly "Firebird", else null.
    static std::shared_ptr<IPosItemFBDao> Create(soci::session &connection,
                                                 const std::string &dbType);
};

} // namespace localdb
