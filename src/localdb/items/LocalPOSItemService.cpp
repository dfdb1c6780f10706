/*
 * Serves the item part of the local shop database over a pool that PoolOrDefault resolves at each
 * call. Finders hand their query to a DAO created for that call. Smaller writes wrap DAO calls in
 * one transaction, while large downloaded sets go through TBulkStore, where BeginScript comes
 * first, deletes run ahead of the inserts and EndScript closes. The label, package and branch-item
 * sets also carry a digest, and a set whose digest is unchanged is not stored again. Some stores
 * replace a table and others merge into it, which decides what happens to rows the caller does not
 * name.
 */
#include "localdb/items/LocalPOSItemService.h"
#include "localdb/items/LocalStoreItemSerialService.h"

#include "core/Exception.h"
#include "core/Logging.h"
#include "model/runtime/CloneOf.h"
#include "localdb/BulkStore.h"
#include "localdb/LocalService.h"
#include "localdb/TableDao.h"
#include "localdb/factory/LocalServiceRegistry.h"
#include "localdb/basedata/BranchResourceFBDao.h"
#include "localdb/items/BranchItemKitFBDao.h"
#include "localdb/items/CustomizePackageFBDao.h"
#include "localdb/items/InventoryFBDao.h"
#include "localdb/items/ItemLabelFBDao.h"
#include "localdb/items/ItemDownload.h"
#include "localdb/items/ItemMatrixFBDao.h"
#include "localdb/items/ItemPolicyTemplateFBDao.h"
#include "localdb/items/LimitPolicyBarcodeFBDao.h"
#include "localdb/items/PosItemFBDao.h"
#include "localdb/items/PosItemGradeFBDao.h"
#include "localdb/items/PackageItemFBDao.h"
#include "localdb/items/PosItemPackageFBDao.h"
#include "localdb/items/StoreMatrixFBDao.h"
#include "model/runtime/CloneOf.h"

#include <soci/soci.h>

#include <unordered_map>
#include <unordered_set>

namespace localdb {

namespace {

// A new DAO is made at each call, on the connection the pool hands out. The callers use it as a
// temporary within one statement, so no DAO outlives the call that needed it.
std::shared_ptr<IPosItemFBDao> ItemDao(TShopDBPool *pool)
{
    TShopDBPool &p = PoolOrDefault(pool);
    return CoPosItemFBDao::Create(p.GetConnection(), p.GetDBType());
}

//! A DAO of the factory on the pool's shared connection.
template <class TFactory>
auto DaoOf(TShopDBPool *pool)
{
    TShopDBPool &p = PoolOrDefault(pool);
    return TFactory::Create(p.GetConnection(), p.GetDBType());
}

// The separator goes between numbers and not after the last: "7" and "12" with "," give "7,12". An
// empty list gives an empty text.
std::string Joined(const std::vector<std::string> &nums, const char *separator)
{
    std::string text;
    for (std::size_t i = 0; i < nums.size(); ++i)
        text += (i ? separator : "") + nums[i];
    return text;
}

//! The branch has no store-matrix contribution at the tenant's own level.
constexpr int kTenantBranch = 99;

//! The candidate numbers of the stock checks: the branch's not-store store-matrix rows, then
//! the tenant's stock-only items, duplicates kept.
std::vector<std::string> InventoryCandidates(TShopDBPool &pool, const std::string &book, int branch)
{
    std::vector<std::string> nums;
    // The tenant's own level skips the matrix query. For another branch with matrix rows 5 and 8
    // and stock-only items 8 and 9 the result is 5, 8, 8, 9, while branch 99 gets 8, 9. Callers
    // that need distinct numbers must drop the repeats themselves.
    if (branch != kTenantBranch)
        nums = CoStoreMatrixFBDao::Create(pool.GetConnection(), pool.GetDBType())
                   ->FindNotStoreItemNums(book, branch)
                   .Nums();
    // The list stays in a local because Nums() returns a reference into it: the begin and end
    // passed to insert must come from one list that is still alive.
    const auto stockOnly = CoPosItemFBDao::Create(pool.GetConnection(), pool.GetDBType())
                               ->FindStockOnlyItemNums(book);
    nums.insert(nums.end(), stockOnly.Nums().begin(), stockOnly.Nums().end());
    return nums;
}

//! The failure rule of the stock texts: the result is emptied and the error raised again.
template <class Work>
std::string StockText(Work &&work)
{
    std::string result;
    try {
        result = work();
    } catch (...) {
        result.clear();
        throw;
    }
    return result;
}

// Describes only the columns taken from the row object. The running number sale_item_num is not
// among them: SavePosMachineItems supplies it as a fixed value of the writer. An item without
// grades comes with grade number 0, the case the NullWhenZero flag is set for.
const TDaoTable &SaleItemTable()
{
    // the sale-item template of the till: item rows and grade rows numbered in one run
    static const TDaoTable table("sale_item",
                                 model::TPosItemGrade::kClassInfo,
                                 {{"item_num", "ItemNum", TParamKind::Integer, col::Key},
                                  {"item_grade_num",
                                   "ItemGradeNum",
                                   TParamKind::Int64,
                                   col::NullWhenZero}});
    return table;
}

// As with the sale items, the running number is missing from this list on purpose of the writer:
// SaveTrafficPosItems sets traffic_item_num for each row, and the two columns here are read from
// the template detail.
const TDaoTable &TrafficItemTable()
{
    static const TDaoTable table(
        "traffic_item",
        model::TItemPolicyTemplateDetail::kClassInfo,
        {{"item_num", "ItemNum", TParamKind::Integer, col::Key},
         {"item_grade_num", "ItemGradeNum", TParamKind::Integer, col::NullWhenZero}});
    return table;
}

} // namespace

TLocalPOSItemService::TLocalPOSItemService(TShopDBPool *pool)
    : m_pool(pool)
{}

std::unique_ptr<model::TPosItemArray>
TLocalPOSItemService::FindBySystemBook(const std::string &ASystemBookCode)
{
    return ItemDao(m_pool)->FindBySystemBook(ASystemBookCode);
}

// The second argument is not used, so the result depends on the tenant alone, whichever template
// the caller names.
std::unique_ptr<model::TPosItemArray>
TLocalPOSItemService::FindByManagementTemplate(const std::string &ASystemBookCode,
                                               const std::string &)
{
    return ItemDao(m_pool)->FindByManagementTemplate(ASystemBookCode);
}

// Runs the same DAO query as FindBySystemBook, so a change to that query changes both results.
std::unique_ptr<model::TPosItemArray>
TLocalPOSItemService::FindValidBySystemBook(const std::string &ASystemBookCode)
{
    return ItemDao(m_pool)->FindBySystemBook(ASystemBookCode);
}

std::unique_ptr<model::TPosItemArray>
TLocalPOSItemService::FindItemByBarcode(const std::string &ASystemBookCode,
                                        const std::string &APosItemBarcode)
{
    return ItemDao(m_pool)->FindByBarcode(ASystemBookCode, APosItemBarcode);
}

std::unique_ptr<model::TPosItemArray>
TLocalPOSItemService::FindZeroStoreItem(const std::string &SystemBookCode,
                                        std::int32_t StorehourseNum)
{
    return ItemDao(m_pool)->FindZeroStoreItems(SystemBookCode, StorehourseNum);
}

std::unique_ptr<model::TPosItem> TLocalPOSItemService::ReadItem(std::int32_t AItemNum)
{
    return ItemDao(m_pool)->Read(AItemNum);
}

std::unique_ptr<model::TPosItem> TLocalPOSItemService::ReadItemV2(std::int32_t AItemNum)
{
    TShopDBPool &pool = PoolOrDefault(m_pool);
    // the clone is closed when it goes out of scope, also when the read raises
    std::unique_ptr<soci::session> clone = pool.CloneConnection();
    // The DAO works on the cloned session instead of the shared connection. It is a temporary that
    // is destroyed at the end of this statement, before the clone is, so it never holds a closed
    // session.
    return CoPosItemFBDao::Create(*clone, pool.GetDBType())->Read(AItemNum);
}

// The names cross over between service and DAO: this method uses the DAO's FindByMachineAll,
// whereas FindPosItemByMachine below uses the DAO's FindByMachine. Check which of the two is meant
// before changing a caller.
std::unique_ptr<model::TPosItemArray>
TLocalPOSItemService::FindByMachine(const std::string &ASystemBookCode)
{
    return ItemDao(m_pool)->FindByMachineAll(ASystemBookCode);
}

std::unique_ptr<model::TPosItemArray>
TLocalPOSItemService::FindPosItemByMachine(const std::string &ASystemBookCode)
{
    return ItemDao(m_pool)->FindByMachine(ASystemBookCode);
}

// The second argument, between tenant and machine number, is ignored. Rows are selected by the
// tenant and the machine number.
std::unique_ptr<model::TPosItemArray>
TLocalPOSItemService::FindPosItemByWebMachine(const std::string &ASystemBookCode,
                                              std::int32_t,
                                              std::int32_t APosMachineNum)
{
    return ItemDao(m_pool)->FindByWebMachine(ASystemBookCode, APosMachineNum);
}

std::unique_ptr<model::TPosItemArray>
TLocalPOSItemService::FindPosItemsByCategory(const std::string &ASystemBookCode,
                                             const std::string &ACategory)
{
    return ItemDao(m_pool)->FindByCategory(ASystemBookCode, ACategory);
}

std::unique_ptr<model::TPosItemArray>
TLocalPOSItemService::FindPosItemsByVarAndType(const std::string &ASystemBookCode,
                                               const std::string &AItemFiterType,
                                               const std::string &AKey)
{
    return ItemDao(m_pool)->FindByVarAndType(ASystemBookCode, AItemFiterType, AKey);
}

std::unique_ptr<model::TPosItemArray>
TLocalPOSItemService::FindItemGradeByBarcode(const std::string &ASystemBookCode,
                                             const std::string &APosItemBarcode)
{
    return ItemDao(m_pool)->FindByGradeBarcode(ASystemBookCode, APosItemBarcode);
}

// Returns numbers and not items: the list from FindItemNumsFrom is joined with commas, in the
// order the DAO gave it. When the DAO finds none, the text is empty.
std::string TLocalPOSItemService::FindItemByNum(const std::string &ASystemBookCode,
                                                std::int32_t AItemNum)
{
    return Joined(ItemDao(m_pool)->FindItemNumsFrom(ASystemBookCode, AItemNum).Nums(), ",");
}

std::unique_ptr<model::TPosItemMatrix> TLocalPOSItemService::ReadPosItemMatrix(std::int32_t AItemNum)
{
    TShopDBPool &pool = PoolOrDefault(m_pool);
    return CoPosItemMatrixDao::Create(pool.GetConnection(), pool.GetDBType())->Read(AItemNum);
}

std::unique_ptr<model::TPosItemMatrixArray>
TLocalPOSItemService::FindPosItemMatrix(const std::string &ASystemBookCode)
{
    TShopDBPool &pool = PoolOrDefault(m_pool);
    return CoPosItemMatrixDao::Create(pool.GetConnection(), pool.GetDBType())
        ->FindBySystemBook(ASystemBookCode);
}

std::unique_ptr<model::TPosItemGrade>
TLocalPOSItemService::ReadPosItemGrade(std::int32_t AItemGradeNum)
{
    TShopDBPool &pool = PoolOrDefault(m_pool);
    return CoPosItemGradeDao::Create(pool.GetConnection(), pool.GetDBType())->Read(AItemGradeNum);
}

std::unique_ptr<model::TPosItemArray>
TLocalPOSItemService::FindTrafficPosItems(const std::string &ASystemBookCode)
{
    return ItemDao(m_pool)->FindTrafficItems(ASystemBookCode);
}

// The argument is ignored and FindAll takes no tenant, so the result is not narrowed to the tenant
// the caller passes.
std::unique_ptr<model::TPosItemPackageArray>
TLocalPOSItemService::FindPosItemPackage(const std::string &)
{
    return DaoOf<CoPosItemPackageDao>(m_pool)->FindAll();
}

std::unique_ptr<model::TBranchItemKitArray>
TLocalPOSItemService::FindBranchItemKit(const std::string &ASystemBookCode, std::int32_t ABranchNum)
{
    return DaoOf<CoBranchItemKitDao>(m_pool)->FindByBranch(ASystemBookCode, ABranchNum);
}

std::unique_ptr<model::TItemLabelArray>
TLocalPOSItemService::FindItemLabel(const std::string &ASystemBookCode)
{
    return DaoOf<CoItemLabelFBDao>(m_pool)->FindBySystemBook(ASystemBookCode);
}

std::unique_ptr<model::TItemLabelItemArray>
TLocalPOSItemService::FindItemLabelItem(const std::string &ASystemBookCode)
{
    return DaoOf<CoItemLabelItemFBDao>(m_pool)->FindBySystemBook(ASystemBookCode);
}

std::unique_ptr<model::TItemLabelBranchItemArray>
TLocalPOSItemService::FindItemLabelBranchItem(const std::string &ASystemBookCode,
                                              std::int32_t ABranchNum)
{
    return DaoOf<CoItemLabelBranchItemFBDao>(m_pool)->FindByBranch(ASystemBookCode, ABranchNum);
}

std::unique_ptr<model::TItemPolicyTemplateArray>
TLocalPOSItemService::FindItemPolicyTemplate(const std::string &ASystemBookCode)
{
    return DaoOf<CoItemPolicyTemplateDao>(m_pool)->FindBySystemBook(ASystemBookCode);
}

std::unique_ptr<model::TItemSpecArray> TLocalPOSItemService::FindItemSpecs()
{
    return DaoOf<CoItemSpecFBDao>(m_pool)->FindAll();
}

std::unique_ptr<model::TCustomizePackageArray>
TLocalPOSItemService::FindCustomizePackage(const std::string &ASystemBookCode)
{
    TShopDBPool &pool = PoolOrDefault(m_pool);
    auto dao = CoCustomizePackageDao::Create(pool.GetConnection(), pool.GetDBType());
    // The packages, their groups and rows form one consistent view.
    return WithTransaction(pool.GetConnection(), [&] { return dao->FindValid(ASystemBookCode); });
}

std::unique_ptr<model::TPosItemArray>
TLocalPOSItemService::FindPosItemsByEqVarAndType(const std::string &ASystemBookCode,
                                                 const std::string &AItemFiterType,
                                                 const std::string &AKey,
                                                 bool EqualAll)
{
    // The DAO takes EqualAll before the key, the reverse of this method's own order.
    return ItemDao(m_pool)->FindByEqVarAndType(ASystemBookCode, AItemFiterType, EqualAll, AKey);
}

// --- stock checks and template flags --------------------------------------------------------

bool TLocalPOSItemService::CheckInventory(const std::string &ASystemBookCode,
                                          std::int32_t ABranchNum)
{
    TShopDBPool &pool = PoolOrDefault(m_pool);
    // The matrix count is asked first, and a positive one settles the answer without the second
    // query. For branch 99 the && stops before the matrix DAO is created, and the stock-only items
    // alone decide.
    if (ABranchNum != kTenantBranch
        && CoStoreMatrixFBDao::Create(pool.GetConnection(), pool.GetDBType())
                   ->CountNotStoreItems(ASystemBookCode, ABranchNum)
               > 0)
        return true;
    return ItemDao(m_pool)->CountStockOnlyItems(ASystemBookCode) > 0;
}

bool TLocalPOSItemService::CheckInventoryCount(const std::string &ASystemBookCode,
                                               std::int32_t ABranchNum)
{
    // Unlike CheckInventory this asks for a large number of candidates, and both limits are
    // exclusive. Branch 99 with 100 stock-only items gives false and with 101 true. Another branch
    // with 120 matrix rows and 80 stock-only items makes 200 and gives false, while 81 stock-only
    // items give true. The two counts are simply added, so an item found by both counts twice.
    TShopDBPool &pool = PoolOrDefault(m_pool);
    const int stockOnly = ItemDao(m_pool)->CountStockOnlyItems(ASystemBookCode);
    if (ABranchNum == kTenantBranch)
        return stockOnly > 100;
    const int notStore = CoStoreMatrixFBDao::Create(pool.GetConnection(), pool.GetDBType())
                             ->CountNotStoreItems(ASystemBookCode, ABranchNum);
    return notStore + stockOnly > 200;
}

std::string TLocalPOSItemService::FindInventoryItemNums(const std::string &ASystemBookCode,
                                                        std::int32_t ABranchNum)
{
    // The candidates are joined as they come, so a number that is both in the branch's matrix and
    // a stock-only item appears twice, as in "5,8,8,9". FindZeroInventory below removes such
    // repeats.
    return StockText([&] {
        return Joined(InventoryCandidates(PoolOrDefault(m_pool), ASystemBookCode, ABranchNum), ",");
    });
}

std::string TLocalPOSItemService::FindZeroInventory(const std::string &ASystemBookCode,
                                                    std::int32_t ABranchNum,
                                                    std::int32_t AStorehouseNum)
{
    return StockText([&] {
        TShopDBPool &pool = PoolOrDefault(m_pool);
        auto rows = CoInventoryDao::Create(pool.GetConnection(), pool.GetDBType())
                        ->FindByStorehouseNum(AStorehouseNum);
        // Collects the items whose stock in the storehouse is below zero, kept as decimal texts so
        // that they can be matched with the candidate texts. The margin keeps tiny remainders out:
        // -0.00005 is not taken, -0.5 is. A stock of exactly zero is not taken either. A null
        // result from the DAO counts as no rows.
        std::unordered_set<std::string> negative;
        for (int i = 0; rows && i < rows->Count(); ++i)
            if (rows->GetItems(i)->InventoryAmount < -0.0001)
                negative.insert(std::to_string(rows->GetItems(i)->ItemNum));
        std::string text;
        // Keeps the first appearance of a number and the candidate order. With candidates 5, 8, 8,
        // 9 and negative stock for 8 and 9, the text holds 8 and 9, one per line. Each number is
        // followed by a line break, the last one too, unlike the comma texts built by Joined.
        std::unordered_set<std::string> listed;
        for (const std::string &num : InventoryCandidates(pool, ASystemBookCode, ABranchNum))
            if (negative.count(num) && listed.insert(num).second)
                text += num + "\r\n";
        return text;
    });
}

std::unique_ptr<model::TPackageItem> TLocalPOSItemService::SavePackageItem(const model::TPackageItem *APackageItem)
{
    // A null argument raises an error here, whereas most other stores in this class return
    // quietly. The method has to hand back a stored record, and without input there is none.
    if (!APackageItem)
        throw core::Exception("包装商品为空");
    TShopDBPool &pool = PoolOrDefault(m_pool);
    soci::session &connection = pool.GetConnection();
    // The caller's object is const, so a clone goes to SaveOrUpdate. That same clone is returned
    // and belongs to the caller, including whatever the DAO may have changed in it.
    std::unique_ptr<model::TPackageItem> stored = model::CloneOf(*APackageItem);
    TLocalTransaction transaction(connection);
    TPackageItemFBDao(connection, pool.GetDBType()).SaveOrUpdate(*stored);
    // Reached only when SaveOrUpdate has returned. If it raises, nothing is committed and the
    // caller gets the error instead of a record.
    transaction.Commit();
    return stored;
}

std::unique_ptr<model::TPackageItem> TLocalPOSItemService::FindPackageItem(const std::string &ASystemBookCode,
                                                                           std::int32_t ABranchNum,
                                                                           const std::string &ABarCode)
{
    TShopDBPool &pool = PoolOrDefault(m_pool);
    return TPackageItemFBDao(pool.GetConnection(), pool.GetDBType()).FindByCode(ASystemBookCode, ABranchNum, ABarCode);
}

bool TLocalPOSItemService::CheckEnablePackage(const std::string &ASystemBookCode)
{
    return ItemDao(m_pool)->HasPackageItems(ASystemBookCode);
}

bool TLocalPOSItemService::CheckPosMachine(const std::string &ASystemBookCode,
                                           std::int32_t ABranchNum,
                                           std::int32_t APosMachineNum)
{
    return ItemDao(m_pool)->HasMachineItems(ASystemBookCode, ABranchNum, APosMachineNum);
}

// --- bulk stores ----------------------------------------------------------------------------

void TLocalPOSItemService::Synchronize(const model::TSynchBasic *SynchBasic, bool)
{
    // Null means no work. From the download only the tenant code and the item list are passed on,
    // and the unnamed flag has no effect.
    if (!SynchBasic)
        return;
    items::StoreItemDownload(PoolOrDefault(m_pool).GetConnection(),
                             SynchBasic->SystemBookCode,
                             SynchBasic->PeekPosItemList());
}

namespace {

//! Which stored rows a downloaded set replaces.
enum class TReplacedRows { Every, Tenant, TenantBranch };

//! One part of the item labels: its digest row, its table and which rows it replaces.
struct TItemLabelPart
{
    // These are plain pointers, so the texts must outlive the part. Literals do, while
    // SynchronizeBranchItem has to keep the string it points to alive during the store.
    const char *DigestName;  //!< the digest row is this + "_DIGEST"
    const char *DigestError;
    const char *StartText;   //!< logged with the count before the part is stored
    // A reference, not a copy: it is bound to the table description that the DAO class's Table()
    // hands out, which must stay alive as long as the part.
    const TDaoTable &Table;
    TReplacedRows Replaced;
    TBulkTexts Texts;
};

//! Deletes the part's rows and inserts every element, in one transaction guarded by the part's
//! digest; nothing is done for no elements or an unchanged digest.
template <class TArray>
void StoreItemLabelPart(TShopDBPool *pool, const TItemLabelPart &part, const std::string &book, int branch,
                        const std::string &digestText, const TArray *rows)
{
    // Returns before the digest is looked at and before any delete. An empty download therefore
    // leaves the stored rows and the digest as they were, and cannot be used to clear a part.
    if (!rows || rows->Count() == 0)
        return;
    soci::session &session = PoolOrDefault(pool).GetConnection();
    // The digest code expects a TSynchBasic, so one is filled with just the tenant, the branch,
    // the set's name and the new digest text. The rows themselves are not put into it.
    model::TSynchBasic download;
    download.SystemBookCode = book;
    download.BranchNum = branch;
    download.SynchBasicItemName = part.DigestName;
    download.SynchBasicDigest = digestText;
    // Both callbacks capture the shared pointer, so the comparison and the later store act on the
    // same digest object however often the callbacks are copied, and it lives as long as either of
    // them does.
    auto row = std::make_shared<TSynchDigest>(session, download);
    const TBulkDigest digest{[row] { return row->Unchanged(); }, [row] { row->Store(); }, part.DigestError};
    // Asked before the bulk store begins, so an unchanged set costs no delete, insert or log line.
    if (digest.Unchanged())
        return;
    core::LogInfo(part.StartText + std::to_string(rows->Count()));
    TBulkStore::Store(session, &digest, [&](TBulkStore &store) {
        store.BeginScript(part.Texts);
        // Take a download for tenant A1 and branch 3. Tenant removes the rows of A1 in all
        // branches, TenantBranch only those of A1 in branch 3, and Every removes the rows of other
        // tenants as well. The choice must match what a download contains: rows deleted here come
        // back only if the set holds them.
        switch (part.Replaced) {
        case TReplacedRows::Tenant:
            store.Delete(store.Deleter(part.Table, "system_book_code = :system_book_code",
                                       {{"system_book_code", std::string(), TParamKind::String}}),
                         {book});
            break;
        case TReplacedRows::TenantBranch:
            // The values bound below follow the order of the declared parameters: tenant first,
            // then branch.
            store.Delete(store.Deleter(part.Table, "system_book_code = :system_book_code AND branch_num = :branch_num",
                                       {{"system_book_code", std::string(), TParamKind::String},
                                        {"branch_num", 0, TParamKind::Integer}}),
                         {book, branch});
            break;
        case TReplacedRows::Every:
            store.Delete(store.Deleter(part.Table, "1 = 1", {}), {});
            break;
        }
        // The inserts come after the delete, otherwise the delete would take the new rows with it.
        // Null elements are skipped, although the count logged above includes them.
        TDaoTable::TWriter &writer = store.Writer(part.Table);
        for (int i = 0; i < rows->Count(); ++i)
            if (const auto *element = rows->GetItems(i))
                store.Insert(writer, *element);
        store.EndScript();
    });
}

} // namespace

void TLocalPOSItemService::SynchronizeItemLabel(const std::string &ASystemBookCode, std::int32_t ABranchNum,
                                                const std::string &ADigst,
                                                const model::TItemLabelArray *AItemLabelArray)
{
    // The part is static because nothing in it depends on the call. The delete goes by tenant
    // alone, so the branch number serves only to identify the digest row.
    static const TItemLabelPart part{"ItemLabel", "保存标签商品要错误", "开始保存标签商品",
                                     TItemLabelFBDao::Table(), TReplacedRows::Tenant,
                                     {"", "", "", "完成标签商品数据", "ItemLabel_Exception.SQL"}};
    StoreItemLabelPart(m_pool, part, ASystemBookCode, ABranchNum, ADigst, AItemLabelArray);
}

void TLocalPOSItemService::SynchronizeItemLabelItem(const std::string &ASystemBookCode, std::int32_t ABranchNum,
                                                    const std::string &ADigst,
                                                    const model::TItemLabelItemArray *AItemLabelItemArray)
{
    // The whole table is emptied, whatever tenant and branch are passed, so the set has to hold
    // all the rows that should remain. Tenant and branch are used for the digest alone.
    static const TItemLabelPart part{"ItemLabelItem", "保存商品标签关联要错误", "开始保存商品标签关联",
                                     TItemLabelItemFBDao::Table(), TReplacedRows::Every,
                                     {"开始保存商品标签关联", "完成保存商品标签关联", "开始保存商品标签关联",
                                      "完成保存商品标签关联数据", "ItemLabelItem_Exception.SQL"}};
    StoreItemLabelPart(m_pool, part, ASystemBookCode, ABranchNum, ADigst, AItemLabelItemArray);
}

void TLocalPOSItemService::SynchronizeItemLabelBranchItem(
    const std::string &ASystemBookCode, const std::string &ADigst, std::int32_t ABranchNum,
    const model::TItemLabelBranchItemArray *ALabelBranchItemArray)
{
    // In this method's signature the digest stands before the branch number, while the sibling
    // methods have them the other way round. The call below puts them back in the helper's order.
    // This part, too, replaces the entire table.
    static const TItemLabelPart part{"ItemLabelBranchItem", "保存门店制单组合要错误", "开始保存门店商品标签关联",
                                     TItemLabelBranchItemFBDao::Table(), TReplacedRows::Every,
                                     {"开始保存门店商品标签关联", "完成保存门店商品标签关联",
                                      "开始保存门店商品标签关联", "完成保存门店制单组合数据",
                                      "ItemLabelBranchItem_Exception.SQL"}};
    StoreItemLabelPart(m_pool, part, ASystemBookCode, ABranchNum, ADigst, ALabelBranchItemArray);
}

void TLocalPOSItemService::SynchronizePackage(const std::string &ASystemBookCode, std::int32_t ABranchNum,
                                              const std::string &ADigst,
                                              const model::TPosItemPackageArray *APosItemPackageArray)
{
    // Follows the label path with its own digest name. Rows of other tenants stay, because the
    // delete is limited to the tenant given.
    static const TItemLabelPart part{"PosItemPackage", "保存包装盒摘要错误", "开始保存包装盒",
                                     TPosItemPackageFBDao::Table(), TReplacedRows::Tenant,
                                     {"", "", "", "完成保存包装盒", "PositemPackage_Exception.SQL"}};
    StoreItemLabelPart(m_pool, part, ASystemBookCode, ABranchNum, ADigst, APosItemPackageArray);
}

void TLocalPOSItemService::SynchronizeBranchItem(const model::TSynchBasic *SynchBasic)
{
    if (!SynchBasic)
        return;
    // the digest row is named after the set; every branch of the tenant is replaced
    const std::string digestName = SynchBasic->SynchBasicItemName;
    // Not static like the other parts, because the digest name changes with the download. The
    // pointer from c_str() is valid only while digestName is alive and unchanged, so that local
    // must outlast the store call below.
    const TItemLabelPart part{digestName.c_str(), "保存要货商品模板摘要错误", "开始保存要货商品模板",
                              TBranchItemFBDao::Table(), TReplacedRows::Tenant,
                              {"", "", "", "完成保存要货商品模板", "branchItem_Exception.SQL"}};
    StoreItemLabelPart(m_pool, part, SynchBasic->SystemBookCode, SynchBasic->BranchNum,
                       SynchBasic->SynchBasicDigest, SynchBasic->PeekBranchItemList());
}

void TLocalPOSItemService::SynchronizeBranchItemKit(const std::string &ASystemBookCode, std::int32_t ABranchNum,
                                                    const std::string &ADigst,
                                                    const model::TBranchItemKitArray *ABranchItemKitArray)
{
    // The kit rows are replaced per branch: a download for branch 3 leaves the tenant's rows for
    // branch 5 in place. This matches FindBranchItemKit, which reads by tenant and branch.
    static const TItemLabelPart part{"BranchItemKit", "保存门店制单组合要错误", "开始保存制单组合商品",
                                     TBranchItemKitFBDao::Table(), TReplacedRows::TenantBranch,
                                     {"", "", "", "完成保存门店制单组合数据", "BranchItemKit_Exception.SQL"}};
    StoreItemLabelPart(m_pool, part, ASystemBookCode, ABranchNum, ADigst, ABranchItemKitArray);
}

std::unique_ptr<model::TBranchItemArray> TLocalPOSItemService::FindBranchItems(const std::string &ASystemBookCode,
                                                                               std::int32_t ABranchNum)
{
    // Reads one branch, although SynchronizeBranchItem replaces the rows of all the tenant's
    // branches in one go.
    return DaoOf<CoBranchItemDao>(m_pool)->FindByBranch(ASystemBookCode, ABranchNum);
}

void TLocalPOSItemService::DeleteBranch(const std::string &ASystemBookCode, std::int32_t ABranchNum)
{
    soci::session &session = PoolOrDefault(m_pool).GetConnection();
    // the branch-level tables empty; the tenant's other branches lose their resources and
    // shifts; all of it or nothing
    WithTransaction(session, [&] {
        // These deletes have no condition, so they take the rows of the given branch, of other
        // branches and of other tenants alike. Table names cannot be bound as parameters, so they
        // are joined into the statement from the fixed list.
        for (const char *table : {"BRANCH_ITEM", "BRANCH_ITEM_GRADE", "BRANCH_ITEM_KIT"})
            session << "DELETE FROM " << table;
        // The branch passed in is the one whose rows stay. With branch 3, the tenant's rows for
        // branches 1 and 5 go and those for 3 remain. Rows of other tenants are not touched by
        // these two statements.
        for (const char *table : {"BRANCH_RESOURCE", "SHIFT_TABLE"})
            session << "DELETE FROM " << table << " WHERE SYSTEM_BOOK_CODE = :book AND BRANCH_NUM <> :branch",
                soci::use(ASystemBookCode), soci::use(ABranchNum);
        // Like the first group these two tables are emptied completely. They stand in the same
        // transaction, so a failure here also undoes the deletes above.
        for (const char *table : {"STORE_MATRIX", "SYNCH_LOG"})
            session << "DELETE FROM " << table;
    });
}

namespace {

//! The stored records become exactly the given ones, in one transaction: a failure leaves the
//! old ones. Nothing is done when none are given; an empty array deletes every record.
template <class TFactory, class TArray>
void ReplaceEveryRecord(TShopDBPool *poolGiven, const TArray *records)
{
    // Null and empty differ: null returns here and leaves the table alone, while an empty array
    // goes on to DeleteAll and saves nothing afterwards.
    if (!records)
        return;
    TShopDBPool &pool = PoolOrDefault(poolGiven);
    auto dao = TFactory::Create(pool.GetConnection(), pool.GetDBType());
    WithTransaction(pool.GetConnection(), [&] {
        // Has to come before the saves, since it would otherwise remove the records just written.
        // Null elements of the array are passed over.
        dao->DeleteAll();
        for (int i = 0; i < records->Count(); ++i)
            if (auto *record = records->GetItems(i))
                dao->Save(*record);
    });
}

} // namespace

void TLocalPOSItemService::SaveOrUpdateCustomizePackages(const model::TCustomizePackageArray *ACustomizePackages)
{
    // Only the factory is named; the array type is deduced from the argument. Packages that are
    // not in the array are gone afterwards.
    ReplaceEveryRecord<CoCustomizePackageDao>(m_pool, ACustomizePackages);
}

std::unique_ptr<model::TLimitPolicyBarcodeArray> TLocalPOSItemService::FindLimitPolicyBarcode(const std::string &)
{
    // The tenant argument is unused, as the table has no tenant column. The time is taken once and
    // passed in, so both ends of the validity window are compared with the same moment.
    return DaoOf<CoLimitPolicyBarcodeDao>(m_pool)->FindValid(core::Now());
}

void TLocalPOSItemService::SaveLimitPolicyBarcode(const std::string &,
                                                  const model::TLimitPolicyBarcodeArray *ALimitPolicyBarcodes)
{
    if (!ALimitPolicyBarcodes)
        return;
    // Codes are compared as the table's key compares them: trailing blanks do not count, so
    // "X" and "X " are one code. A code named more than once is stored once, as named last.
    auto keyOf = [](const std::string &code) {
        // Only blanks at the end are cut: "X  " becomes "X" and " X" keeps its leading blank. A
        // code made of blanks alone, or an empty one, becomes the empty text, so all such codes
        // count as the same.
        const std::size_t end = code.find_last_not_of(' ');
        return end == std::string::npos ? std::string() : code.substr(0, end + 1);
    };
    // Maps each code to the position of its last appearance. For "A", "B", "A " at positions 0, 1,
    // 2 it ends with A at 2 and B at 1. This pass is finished before anything is written, because
    // an earlier duplicate can only be recognised once the later one has been seen.
    std::unordered_map<std::string, int> last;
    for (int i = 0; i < ALimitPolicyBarcodes->Count(); ++i)
        if (const model::TLimitPolicyBarcode *barcode = ALimitPolicyBarcodes->GetItems(i)) {
            // insert_or_assign overwrites the position and reports through its flag whether the
            // code was new. A false flag means a repeat, and one warning is logged for each of
            // them.
            const auto [at, added] = last.insert_or_assign(keyOf(barcode->Barcode), i);
            if (!added)
                core::LogWarn("限时促销条码重复，只保存最后一条：[" + barcode->Barcode + "]");
        }
    soci::session &session = PoolOrDefault(m_pool).GetConnection();
    // the stored codes are read once: each barcode then goes to a prepared update or insert
    TBulkStore::Store(session, nullptr, [&](TBulkStore &store) {
        store.BeginScript(TBulkTexts{});
        // Holds the codes already in the table, in the same trimmed form as the codes looked up in
        // it. Without the trimming a stored "X" would not match a given "X ", and an insert would
        // be tried for a key that exists.
        std::unordered_set<std::string> known;
        soci::rowset<std::string> codes = (session.prepare << "SELECT barcode FROM limit_policy_barcode");
        for (const std::string &code : codes)
            known.insert(keyOf(code));
        // Two prepared writers for the same table are kept through the loop, so that switching
        // between new and known codes needs no new preparation.
        TDaoTable::TWriter &inserts = store.Writer(TLimitPolicyBarcodeFBDao::Table());
        TDaoTable::TWriter &updates = store.UpdateWriter(TLimitPolicyBarcodeFBDao::Table());
        for (int i = 0; i < ALimitPolicyBarcodes->Count(); ++i) {
            const model::TLimitPolicyBarcode *barcode = ALimitPolicyBarcodes->GetItems(i);
            // Skips null elements and those that a later one overrides: in the example position 0
            // is passed over, 1 and 2 are stored. The lookup with at() cannot fail, because the
            // first pass entered the code of every non-null element.
            if (!barcode || last.at(keyOf(barcode->Barcode)) != i)
                continue;
            // The set's insert answers the question and records the code in one step: true means
            // the code was not in the table yet, so the row is inserted, and false leads to the
            // update. Stored barcodes that the list does not name are left as they are.
            if (known.insert(keyOf(barcode->Barcode)).second)
                store.Insert(inserts, *barcode);
            else
                store.Update(updates, *barcode);
        }
        store.EndScript();
    });
}

void TLocalPOSItemService::SynchronizePolicyTemplates(const model::TItemPolicyTemplateArray *AItemPolicyTemplates)
{
    if (!AItemPolicyTemplates)
        return;
    TShopDBPool &pool = PoolOrDefault(m_pool);
    auto dao = CoItemPolicyTemplateDao::Create(pool.GetConnection(), pool.GetDBType());
    // the downloaded templates are merged: the others stay
    WithTransaction(pool.GetConnection(), [&] {
        // Null elements are skipped. All templates share one transaction, so an error in a later
        // one also takes back the earlier ones.
        for (int i = 0; i < AItemPolicyTemplates->Count(); ++i)
            if (model::TItemPolicyTemplate *tpl = AItemPolicyTemplates->GetItems(i))
                dao->SaveOrUpdate(*tpl);
    });
}

void TLocalPOSItemService::SaveOrUpdateItemPolicyTemplates(const model::TItemPolicyTemplateArray *AItemPolicyTemplates)
{
    // The counterpart of SynchronizePolicyTemplates: here stored templates missing from the array
    // are deleted, and an empty array removes them all.
    ReplaceEveryRecord<CoItemPolicyTemplateDao>(m_pool, AItemPolicyTemplates);
}

void TLocalPOSItemService::Update(const model::TPosItem *APOSItem, bool)
{
    if (!APOSItem)
        return;
    TShopDBPool &pool = PoolOrDefault(m_pool);
    // The DAO receives a clone, so the caller's const item stays untouched whatever the update
    // does to its argument. The DAO is created from the same pool as the transaction, so its write
    // belongs to that transaction.
    auto item = model::CloneOf(*APOSItem);
    // only the item's own row: its barcodes, kit rows and grades stay as stored
    WithTransaction(pool.GetConnection(), [&] { ItemDao(m_pool)->Update(*item, true); });
}

std::string TLocalPOSItemService::ChangeItemType(std::int32_t, std::int32_t)
{
    return {};
}

core::TDateTime TLocalPOSItemService::FindItemSpecLastDate()
{
    TShopDBPool &pool = PoolOrDefault(m_pool);
    return TItemSpecFBDao(pool.GetConnection(), pool.GetDBType()).FindLastEditTime();
}

void TLocalPOSItemService::SynchronizeItemSpecs(const model::TItemSpecArray *AItemSpecs)
{
    // A null list counts as zero elements: the script is still begun and ended, but no stored
    // specification is removed or added.
    const int count = AItemSpecs ? AItemSpecs->Count() : 0;
    soci::session &session = PoolOrDefault(m_pool).GetConnection();
    TBulkStore::Store(session, nullptr, [&](TBulkStore &store) {
        store.BeginScript({"开始保存规格属性", "完成保存规格属性", "开始保存规格属性", "", "Item_Spec.SQL"});
        TItemSpecFBDao dao(session, "Firebird");
        // a stored specification is replaced by its download, the others are added
        const std::unordered_set<std::string> stored = dao.FindSpecKeys();
        // A specification is identified by item number and specification number together. The
        // deleter is prepared once and used for each row that has to be replaced.
        TDaoTable::TDeleter &deleter = store.Deleter(
            TItemSpecFBDao::Table(), "item_num = :item_num AND item_spec_num = :item_spec_num",
            {{"item_num", std::int64_t{0}, TParamKind::Integer}, {"item_spec_num", std::string(), TParamKind::String}});
        TDaoTable::TWriter &writer = store.Writer(TItemSpecFBDao::Table());
        for (int i = 0; i < count; ++i) {
            const model::TItemSpec *spec = AItemSpecs->GetItems(i);
            if (!spec)
                continue;
            // Only specifications found in the table need the delete first; a new one goes
            // straight to the insert. With an empty table the test ends at once and no key text is
            // built. If item 10 has "1" stored and the download brings "1" and "2", then "1" is
            // deleted and inserted again and "2" just inserted.
            if (!stored.empty() && stored.count(TItemSpecFBDao::SpecKey(spec->ItemNum, spec->ItemSpecNum)))
                store.Delete(deleter, {std::int64_t{spec->ItemNum}, spec->ItemSpecNum});
            store.Insert(writer, *spec);
            // Comes after the insert so that the delete and the insert of one specification fall
            // into the same element. Skipped null entries do not end one.
            store.EndElement();
        }
        store.EndScript();
    });
}

void TLocalPOSItemService::SavePosMachineItems(const std::string &,
                                               const model::TPosItemArray *APosItems)
{
    // Null is treated as an empty list and not as a reason to return, so the delete below still
    // runs and the table ends up empty.
    const int count = APosItems ? APosItems->Count() : 0;
    core::LogInfo("开始终端商品模板" + std::to_string(count));
    TBulkStore::Store(PoolOrDefault(m_pool).GetConnection(), nullptr, [&](TBulkStore &store) {
        store.BeginScript({"", "", "", "", "SaleItem_Exception.SQL"});
        store.Delete(store.Deleter(SaleItemTable(), "1 = 1", {}), {});
        // The writer gets sale_item_num as an extra fixed column, since the row object has no
        // field mapped to it. SetFixed addresses it by its position, 0.
        TDaoTable::TWriter &writer = store.Writer(
            SaleItemTable(), {TSqlParam{"sale_item_num", std::int64_t{0}, TParamKind::Integer}});
        // one row per item without grades, else one per grade; numbered 1, 2, 3 ... over all
        std::int64_t rows = 0;
        // Item 10 without grades and item 20 with grades 201 and 202 give three rows: 1 for item
        // 10 with grade 0, 2 for item 20 with grade 201, 3 for item 20 with grade 202.
        for (int i = 0; i < count; ++i) {
            const model::TPosItem *item = APosItems->GetItems(i);
            if (!item)
                continue;
            const model::TPosItemGradeArray *grades = item->PeekPosItemGradeList();
            auto add = [&](int itemNum, std::int64_t gradeNum) {
                auto row = std::make_unique<model::TPosItemGrade>();
                // The number must be set before the insert, as the writer would otherwise use the
                // previous row's. The counter lives outside the item loop and is captured by
                // reference, so numbering runs on from one item to the next.
                writer.SetFixed(0, ++rows);
                row->ItemNum = itemNum;
                row->ItemGradeNum = gradeNum;
                // The row was made for this one insert and its ownership passes to the store, so
                // it must not be used after this line.
                store.Insert(writer, std::move(row));
            };
            // An item with grades gets no row of its own. For its grades the item number is taken
            // from the grade record and not from the item.
            if (!grades || grades->Count() == 0)
                add(item->ItemNum, 0);
            else
                for (int g = 0; g < grades->Count(); ++g)
                    add(grades->GetItems(g)->ItemNum, grades->GetItems(g)->ItemGradeNum);
        }
        store.EndScript();
    });
    // Written only when the store has returned; an error leaves the opening log line without this
    // one.
    core::LogInfo("完成保存终端商品模板");
}

void TLocalPOSItemService::SaveTrafficPosItems(
    const std::string &, const model::TItemPolicyTemplateDetailArray *AItemDetails)
{
    const int count = AItemDetails ? AItemDetails->Count() : 0;
    core::LogInfo("开始引流商品模板" + std::to_string(count));
    TBulkStore::Store(PoolOrDefault(m_pool).GetConnection(), nullptr, [&](TBulkStore &store) {
        store.BeginScript({"", "", "", "", "TrafficItem_Exception.SQL"});
        // Runs for a null or empty list as well, which then leaves the table empty.
        store.Delete(store.Deleter(TrafficItemTable(), "1 = 1", {}), {});
        TDaoTable::TWriter &writer = store.Writer(
            TrafficItemTable(), {TSqlParam{"traffic_item_num", std::int64_t{0}, TParamKind::Integer}});
        for (int i = 0; i < count; ++i) {
            const model::TItemPolicyTemplateDetail *detail = AItemDetails->GetItems(i);
            if (!detail)
                continue;
            // The number is the element's position plus one, so a skipped null leaves a gap: with
            // a null in the middle of three elements the rows are numbered 1 and 3. The sale items
            // above use a counter and have no such gaps.
            writer.SetFixed(0, std::int64_t{i + 1});
            store.Insert(writer, *detail);
        }
        store.EndScript();
    });
    core::LogInfo("完成保存引流商品模板");
}

void RegisterLocalItemServices()
{
    // The item service and the item-serial service are registered together. A service added here
    // also belongs in UnregisterLocalItemServices, or it stays registered after the others are
    // withdrawn.
    RegisterLocalClass<services::IPOSItemService, TLocalPOSItemService>();
    RegisterLocalClass<services::IStoreItemSerialService, TLocalStoreItemSerialService>();
}

void UnregisterLocalItemServices()
{
    UnregisterLocalService<services::IPOSItemService>();
    UnregisterLocalService<services::IStoreItemSerialService>();
}

} // namespace localdb
