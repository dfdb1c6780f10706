/*
 * Stores the two downloads of a branch's item terms and grade prices, and serves reads and single
 * saves of the same records. Synchronize picks the download by its name. Either download first
 * reads the keys the branch already has, then inserts or updates element by element inside one
 * bulk transaction. The other operations create a DAO on the pool's connection for the call, and
 * those that write wrap it in a transaction. The pool is resolved anew in each operation, so the
 * service holds no connection of its own.
 */
#include "localdb/storematrix/LocalStoreMatrixService.h"

#include "core/Logging.h"
#include "localdb/BulkStore.h"
#include "localdb/LocalService.h"
#include "localdb/factory/LocalServiceRegistry.h"
#include "localdb/items/ItemsCommon.h"
#include "localdb/items/StoreMatrixFBDao.h"
#include "localdb/storematrix/BranchItemGradeFBDao.h"

#include <string>
#include <vector>

namespace localdb {

using K = TParamKind;

namespace {

// Joins with commas for the log lines: "7" and "9" give "7,9", and an empty list gives an empty
// text. The comma depends on text already being there, which holds because item numbers and grade
// keys are not empty.
std::string Joined(const std::vector<std::string> &texts)
{
    std::string joined;
    for (const std::string &text : texts) {
        if (!joined.empty())
            joined += ",";
        joined += text;
    }
    return joined;
}

} // namespace

// The pool is kept as a plain pointer and not owned, so a pool passed in must outlive the service.
// Null is kept as null and resolved on use.
TLocalStoreMatrixService::TLocalStoreMatrixService(TShopDBPool *pool,
                                                   std::shared_ptr<const core::IClock> clock)
    : m_pool(pool)
    , m_clock(std::move(clock))
{}

core::TDateTime TLocalStoreMatrixService::Now() const
{
    return m_clock ? m_clock->Now() : items::ItemsNow();
}

// Serves both the insert and the update writer of the store-matrix download. STORE_DOWNLOAD_TIME
// is absent on purpose: it is no field of the element and is handed to the writers as a separate
// stamp.
const TDaoTable &TLocalStoreMatrixService::DownloadTable()
{
    // Prices and rates keep the column's own precision; the book code and the extension texts
    // are bound as they come.
    static const TDaoTable table(
        "store_matrix",
        model::TStoreMatrix::kClassInfo,
        {
            {"item_num", "ItemNum", K::Integer, col::Key},
            {"system_book_code", "SystemBookCode", K::String, col::Key | col::NoTrimWrite},
            {"branch_num", "BranchNum", K::Integer, col::Key},
            {"store_matrix_price_enabled", "StoreMatrixPriceEnabled", K::Boolean},
            {"store_matrix_regular_price", "StoreMatrixRegularPrice", K::Bcd},
            {"store_matrix_level2_price", "StoreMatrixLevel2Price", K::Bcd},
            {"store_matrix_level3_price", "StoreMatrixLevel3Price", K::Bcd},
            {"store_matrix_level4_price", "StoreMatrixLevel4Price", K::Bcd},
            {"store_matrix_min_price", "StoreMatrixMinPrice", K::Bcd},
            {"store_matrix_stock_cease_flag", "StoreMatrixStockCeaseFlag", K::Boolean},
            {"store_matrix_sale_cease_flag", "StoreMatrixSaleCeaseFlag", K::Boolean},
            {"store_matrix_cost_price", "StoreMatrixCostPrice", K::Bcd},
            {"store_matrix_transfer_price", "StoreMatrixTransferPrice", K::Bcd},
            {"store_matrix_rquest_enabled", "StoreMatrixRquestEnabled", K::Boolean},
            {"store_matrix_sale_enabled", "StoreMatrixSaleEnabled", K::Boolean},
            {"STORE_MATRIX_LAST_EDIT_TIME", "StoreMatrixLastEditTime", K::DateTime},
            {"store_matrix_max_price", "StoreMatrixMaxPrice", K::Bcd},
            {"store_matrix_sleep_flag", "StoreMatrixSleepFlag", K::Integer},
            {"store_matrix_manage", "StoreMatrixManage", K::Boolean},
            {"store_matrix_change_price_flag", "StoreMatrixPosChangePriceFlag", K::Integer},
            {"store_matrix_not_store_item", "StoreMatrixSaleNoStoreItem", K::Integer},
            {"store_matrix_price_adj", "StoreMatrixPriceAdj", K::Integer},
            {"store_matrix_pos_discount", "StoreMatrixPosDiscount", K::Integer},
            {"store_matrix_stock_enabled", "StoreMatrixStockEnabled", K::Integer},
            {"store_matrix_package_actived", "StoreMatrixPackageActived", K::Integer},
            {"store_matrix_extend1", "StoreMatrixExtend1", K::String, col::NoTrimWrite},
            {"store_matrix_extend2", "StoreMatrixExtend2", K::String, col::NoTrimWrite},
            {"store_matrix_extend3", "StoreMatrixExtend3", K::String, col::NoTrimWrite},
        });
    return table;
}

// A null download is ignored without an error. The name must equal kGradePriceItemName exactly;
// any other name, even an empty one, takes the store-matrix path.
void TLocalStoreMatrixService::Synchronize(const model::TSynchBasic *AData)
{
    if (!AData)
        return;
    if (AData->SynchBasicItemName == kGradePriceItemName)
        GradePriceDownload(*AData);
    else
        StoreMatrixDownload(*AData);
}

void TLocalStoreMatrixService::StoreMatrixDownload(const model::TSynchBasic &data)
{
    const model::TStoreMatrixArray *elements = data.PeekStoreMatrixs();
    // A download without a list counts as empty. It still opens the transaction and writes its log
    // lines.
    const int count = elements ? elements->Count() : 0;
    soci::session &session = PoolOrDefault(m_pool).GetConnection();
    // One transaction for the whole download: a failure leaves the branch's rows as they were.
    // The batches remain for their log lines.
    TBulkStore::Store(session, nullptr, [&](TBulkStore &store) {
        store.BeginScript(TBulkTexts{{}, {}, {}, {}, "StoreMatrix_Exception.SQL"});
        // The known items are read once, before the loop, instead of one lookup per element. The
        // set holds item numbers alone, so it relies on the elements belonging to the book and
        // branch named by the download.
        items::TItemNumList known = TStoreMatrixFBDao(session, "Firebird")
                                        .FindItemNumsByBranch(data.SystemBookCode, data.BranchNum);
        // Taken once, so that all rows written by this download carry the same download time,
        // however long the loop runs.
        const std::vector<TSqlParam> stamp{
            TSqlParam{"STORE_DOWNLOAD_TIME", Now(), TParamKind::DateTime}};
        // Both writers are obtained before the loop and reused for all elements, with the stamp
        // added to inserts and updates alike.
        TDaoTable::TWriter &inserts = store.Writer(DownloadTable(), stamp);
        TDaoTable::TWriter &updates = store.UpdateWriter(DownloadTable(), stamp);
        std::vector<std::string> batchItems;
        // Ends a batch between two log lines. The line count is read before EndBatch so that both
        // lines show the same figure, and the item list is emptied afterwards so that the next
        // line names just its own batch.
        auto endBatch = [&] {
            const std::string lines = std::to_string(store.BatchLines());
            core::LogInfo("开始保存分店分类属性:" + lines);
            store.EndBatch();
            core::LogInfo("完成保存分店分类属性:" + lines + ";ItemNums: " + Joined(batchItems));
            batchItems.clear();
        };
        for (int i = 0; i < count; ++i) {
            const model::TStoreMatrix &element = *elements->GetItems(i);
            std::string num = std::to_string(element.ItemNum);
            // With item 7 known and a download of 7, 9, 9, the calls are update 7, insert 9,
            // update 9. Without adding 9 to the set, the second 9 would be inserted again and
            // collide with the key.
            if (known.Contains(num)) {
                store.Update(updates, element);
            } else {
                // an item named twice is updated the second time
                store.Insert(inserts, element);
                known.Add(num);
            }
            // The number is moved away here, so this must stay after the lookup and the Add that
            // still use it.
            batchItems.push_back(std::move(num));
            // Tested after the write and strictly greater: if a write counts as one line, the
            // batch closes at the 5001st, not the 5000th.
            if (store.BatchLines() > kBatchStatements)
                endBatch();
        }
        // Closes the remainder. It also runs when the loop has just ended a batch or had no
        // elements, which logs a batch with an empty item list.
        endBatch();
    });
}

// Follows the same insert-or-update course as StoreMatrixDownload, but keyed by item and grade
// together, without a download-time stamp and as a single batch however long the list is.
void TLocalStoreMatrixService::GradePriceDownload(const model::TSynchBasic &data)
{
    const model::TBranchItemGradeArray *elements = data.PeekBranchItemGradeList();
    const int count = elements ? elements->Count() : 0;
    soci::session &session = PoolOrDefault(m_pool).GetConnection();
    TBulkStore::Store(session, nullptr, [&](TBulkStore &store) {
        store.BeginScript(TBulkTexts{{}, {}, {}, {}, "BranchItemGrade_Exception.SQL"});
        // The keys are read with the book code untrimmed, and DownloadTable binds it untrimmed as
        // well, so the lookup and the writes agree on the book text.
        items::TItemNumList known = TBranchItemGradeFBDao(session, "Firebird")
                                        .FindGradeKeysByBranch(data.SystemBookCode, data.BranchNum);
        core::LogInfo("开始保存分级码价格" + std::to_string(count));
        TDaoTable::TWriter &inserts = store.Writer(TBranchItemGradeFBDao::DownloadTable());
        TDaoTable::TWriter &updates = store.UpdateWriter(TBranchItemGradeFBDao::DownloadTable());
        std::vector<std::string> done;
        for (int i = 0; i < count; ++i) {
            const model::TBranchItemGrade &element = *elements->GetItems(i);
            // The key must come from the same function that filled the set. Item 1203 with grade 7
            // is looked up as "1203_7", so another grade of item 1203 counts as new.
            std::string key = TBranchItemGradeFBDao::GradeKey(element.ItemNum, element.ItemGradeNum);
            if (known.Contains(key)) {
                store.Update(updates, element);
            } else {
                store.Insert(inserts, element);
                // A grade price named twice in one download is therefore inserted once and then
                // updated.
                known.Add(key);
            }
            // Collects the keys of the whole download for the closing log line; a key named twice
            // is listed twice.
            done.push_back(std::move(key));
        }
        // Read before EndBatch, as in the other download, so that both log lines give the same
        // count.
        const std::string lines = std::to_string(store.BatchLines());
        core::LogInfo("开始保存分级码价格:" + lines);
        store.EndBatch();
        core::LogInfo("完成保存分级码价格:" + lines + ";ItemGradeNums: " + Joined(done));
    });
}

std::unique_ptr<model::TStoreMatrixArray>
TLocalStoreMatrixService::FindBranchArray(const std::string &ASystemBookCode, std::int32_t ABranchNum)
{
    TShopDBPool &pool = PoolOrDefault(m_pool);
    // The DAO is a temporary that lives for this one statement; the array it returns belongs to
    // the caller.
    return CoStoreMatrixFBDao::Create(pool.GetConnection(), pool.GetDBType())
        ->FindByBranch(ASystemBookCode, ABranchNum);
}

std::unique_ptr<model::TStoreMatrixArray>
TLocalStoreMatrixService::FindSaleCaseBranchArray(const std::string &ASystemBookCode,
                                                  std::int32_t ABranchNum)
{
    TShopDBPool &pool = PoolOrDefault(m_pool);
    // Same course as FindBranchArray, with the choice of sale-ceased rows left to the DAO's query.
    return CoStoreMatrixFBDao::Create(pool.GetConnection(), pool.GetDBType())
        ->FindSaleCeasedByBranch(ASystemBookCode, ABranchNum);
}

// Despite the name, the whole record is passed to the DAO and not just a flag, so the caller must
// fill the other fields too. A null record is ignored.
void TLocalStoreMatrixService::SaveOrUpdateCaseFlag(const model::TStoreMatrix *AStoreMatrix)
{
    if (!AStoreMatrix)
        return;
    TShopDBPool &pool = PoolOrDefault(m_pool);
    // The existence check and the write share one transaction, so the choice between update and
    // insert and its result stand or fall together.
    WithTransaction(pool.GetConnection(), [&] {
        auto dao = CoStoreMatrixFBDao::Create(pool.GetConnection(), pool.GetDBType());
        // The key order here is item, book, branch, as in the column table, and differs from the
        // book-first order of the finders.
        if (dao->Exists(AStoreMatrix->ItemNum, AStoreMatrix->SystemBookCode, AStoreMatrix->BranchNum))
            dao->Update(*AStoreMatrix);
        else
            dao->Save(*AStoreMatrix);
    });
}

std::unique_ptr<model::TBranchItemGradeArray>
TLocalStoreMatrixService::FindBranchItemGrades(const std::string &ASystemBookCode,
                                               std::int32_t ABranchNum)
{
    TShopDBPool &pool = PoolOrDefault(m_pool);
    return CoBranchItemGradeDao::Create(pool.GetConnection(), pool.GetDBType())
        ->FindByBranch(ASystemBookCode, ABranchNum);
}

void TLocalStoreMatrixService::SaveOrUpdateBranchGrade(const model::TBranchItemGrade *ABranchItemGrade)
{
    if (!ABranchItemGrade)
        return;
    TShopDBPool &pool = PoolOrDefault(m_pool);
    WithTransaction(pool.GetConnection(), [&] {
        auto dao = CoBranchItemGradeDao::Create(pool.GetConnection(), pool.GetDBType());
        // The DAO works on a local copy, so the caller's const record is not handed to it.
        model::TBranchItemGrade grade;
        grade.Assign(ABranchItemGrade);
        dao->SaveOrUpdate(grade);
    });
}

bool TLocalStoreMatrixService::CheckOtherStoreMatrix(const std::string &ASystemBookCode,
                                                     std::int32_t ABranchNum)
{
    TShopDBPool &pool = PoolOrDefault(m_pool);
    // The branch given is the one to leave out: the question is whether the table holds rows of
    // another branch.
    return CoStoreMatrixFBDao::Create(pool.GetConnection(), pool.GetDBType())
        ->ExistsOtherBranch(ASystemBookCode, ABranchNum);
}

void TLocalStoreMatrixService::DeleteAllStoreMatrix(const std::string &, std::int32_t)
{
    TShopDBPool &pool = PoolOrDefault(m_pool);
    // The deletion runs in a transaction of its own, so a failure leaves the matrix as it was. A
    // caller that refills the table afterwards does so in a separate transaction.
    WithTransaction(pool.GetConnection(), [&] {
        CoStoreMatrixFBDao::Create(pool.GetConnection(), pool.GetDBType())->DeleteAll();
    });
}

void RegisterLocalStoreMatrixServices()
{
    // Binds the interface to this class; callers that ask for IStoreMatrixService then get it
    // without naming the class.
    RegisterLocalClass<services::IStoreMatrixService, TLocalStoreMatrixService>();
}

void UnregisterLocalStoreMatrixServices()
{
    // Withdraws by interface alone, so it must name the same interface as the registration above.
    UnregisterLocalService<services::IStoreMatrixService>();
}

} // namespace localdb
