/*
 * Answers the sale-mode queries through DAOs created per call and takes in three downloads. The
 * modes go through the digest synchronisation with their DAO, while items and branch prices share
 * one template that replaces a book's rows through the bulk store. All methods get their
 * connection from the same pool lookup.
 */
#include "localdb/salemodes/LocalSaleModeService.h"

#include "core/Logging.h"
#include "localdb/BulkStore.h"
#include "localdb/LocalService.h"
#include "localdb/basedata/DigestSynch.h"
#include "localdb/salemodes/SaleModeFBDao.h"
#include "model/sync.h"

#include <string>

namespace localdb {

namespace {

//! The texts of one of the two bulk replaces.
struct TReplaceTexts
{
    // The element count is appended directly to this text, so 12 items log "开始保存销售模式商品12".
    const char *Start;
    const char *Done;
    const char *DumpFile;
};

//! Every row of the book replaced by the download's elements in one transaction, the start
//! text logged with the count before, the completion text after the commit. A failure dumps
//! the statements, keeps the old rows and is raised again.
template <class TArray>
void ReplaceOfBook(soci::session &session,
                   const std::string &book,
                   const TArray *elements,
                   const TDaoTable &table,
                   const TReplaceTexts &texts)
{
    // A missing list counts as 0 elements: the insert loop does not run, but the delete below
    // still does, leaving the book without rows.
    const int count = elements ? elements->Count() : 0;
    core::LogInfo(texts.Start + std::to_string(count));
    TBulkStore::Store(session, nullptr, [&](TBulkStore &store) {
        store.BeginScript(TBulkTexts{{}, {}, {}, {}, texts.DumpFile});
        // the book as it comes, as its rows were written
        TDaoTable::TDeleter &deleter = store.Deleter(
            table, "system_book_code = :system_book_code", {TextParam("system_book_code", {}, false)});
        // The delete has to come before the inserts, since its condition would match the new rows
        // of the book too. The book is supplied here; the parameter above only declares the
        // placeholder.
        store.Delete(deleter, {book});
        // One writer serves all elements, and the table given decides how their texts are bound.
        TDaoTable::TWriter &inserts = store.Writer(table);
        for (int i = 0; i < count; ++i)
            store.Insert(inserts, *elements->GetItems(i));
        store.EndScript();
    });
    // An exception from Store skips this line, so the completion text appears only after a
    // successful replace.
    core::LogInfo(texts.Done);
}

} // namespace

TShopDBPool &TLocalSaleModeService::Pool() const
{
    // The member may be null, so the other methods go through here instead of using it directly.
    return PoolOrDefault(m_pool);
}

std::unique_ptr<model::TSaleModeArray> TLocalSaleModeService::FindSaleModes(const std::string &ASystemBookCode)
{
    TShopDBPool &pool = Pool();
    return CoSaleModeDao::Create(pool.GetConnection(), pool.GetDBType())->FindByBook(ASystemBookCode);
}

std::unique_ptr<model::TSaleModeItemArray> TLocalSaleModeService::FindSaleModeItems(const std::string &ASystemBookCode)
{
    TShopDBPool &pool = Pool();
    return CoSaleModeItemDao::Create(pool.GetConnection(), pool.GetDBType())->FindByBook(ASystemBookCode);
}

std::unique_ptr<model::TSaleModeBranchArray>
TLocalSaleModeService::FindSaleModeBranchs(const std::string &ASystemBookCode, std::int32_t ABranchNum)
{
    TShopDBPool &pool = Pool();
    return CoSaleModeBranchDao::Create(pool.GetConnection(), pool.GetDBType())
        ->FindByBookAndBranch(ASystemBookCode, ABranchNum);
}

void TLocalSaleModeService::SynchronizeSaleMode(const model::TSynchBasic *ASynchBasic)
{
    // No download at all leaves the stored rows untouched, unlike a download without a list in the
    // two methods below.
    if (!ASynchBasic)
        return;
    TShopDBPool &pool = Pool();
    auto modes = CoSaleModeDao::Create(pool.GetConnection(), pool.GetDBType());
    SynchronizeBook(pool.GetConnection(), *ASynchBasic, ASynchBasic->PeekSaleModeList(), *modes, TSynchTexts{});
}

void TLocalSaleModeService::SynchronizeSaleModeItem(const model::TSynchBasic *ASynchBasic)
{
    if (!ASynchBasic)
        return;
    // The download form of the table is passed, so the texts are stored untrimmed.
    ReplaceOfBook(Pool().GetConnection(),
                  ASynchBasic->SystemBookCode,
                  ASynchBasic->PeekSaleModeItemList(),
                  TSaleModeItemFBDao::DownloadTable(),
                  TReplaceTexts{"开始保存销售模式商品", "完成保存销售模式商品", "SaleItemMode_Exception.SQL"});
}

void TLocalSaleModeService::SynchronizeSaleModeBranch(const model::TSynchBasic *ASynchBasic)
{
    if (!ASynchBasic)
        return;
    // The delete goes by book alone, so the download has to carry the prices of every branch: one
    // holding just branch 5 would also remove those of branch 7.
    ReplaceOfBook(Pool().GetConnection(),
                  ASynchBasic->SystemBookCode,
                  ASynchBasic->PeekSaleModeBranchList(),
                  TSaleModeBranchFBDao::DownloadTable(),
                  TReplaceTexts{"开始保存分店销售模式价格", "完成保存分店销售模式价格", "SaleItemBranch_Exception.SQL"});
}

} // namespace localdb
