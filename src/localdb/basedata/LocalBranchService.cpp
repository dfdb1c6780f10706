/*
 * Maintains the local branches and branch groups, from single edits and from downloads. An edit
 * drops the branch's digest row in the same transaction, so that the next download is stored again
 * over it even if its content did not change. A branch download inserts or updates and removes
 * nothing, while a group download replaces the whole set of the book. When storing a download
 * fails, its transaction is rolled back, statements and values are written to a dump file, and the
 * exception goes on to the caller.
 */
#include "localdb/basedata/LocalBranchService.h"

#include "core/Exception.h"
#include "core/Logging.h"
#include "localdb/LocalService.h"
#include "localdb/basedata/BaseDataCommon.h"
#include "localdb/basedata/BranchFBDao.h"
#include "localdb/basedata/BranchGroupFBDao.h"
#include "localdb/basedata/BranchResourceFBDao.h"

#include <unordered_set>
#include <vector>

namespace localdb {

namespace {

// One record of a failed download as comment lines of the dump: values only, never run.
void DumpRecord(std::string &dump, const std::string &statement, model::TROComplexType &record)
{
    dump += statement + ";\n";
    std::vector<std::string> lines;
    record.DumpTo(lines, "");
    for (std::string &line : lines) {
        // A line break in a value would end the comment and leave the rest as a statement in the
        // dump, so each one becomes a blank: a, a line feed and b are written as "-- a b".
        for (char &c : line)
            if (c == '\r' || c == '\n')
                c = ' ';
        dump += "-- " + line + "\n";
    }
}

// Call it inside the transaction of the change it belongs to: if the update fails, the rollback
// brings the digest row back with the old data.
void ForgetBranchDigest(soci::session &connection, const model::TBranch &branch)
{
    TBranchResourceFBDao(connection, "Firebird")
        .DeleteByKey(branch.BookCode, branch.BranchNum, kBranchDigestName);
}

} // namespace

TLocalBranchService::TLocalBranchService(TShopDBPool *pool)
    : m_pool(pool)
{}

std::unique_ptr<model::TBranch> TLocalBranchService::Update(const model::TBranch *ABranch)
{
    if (!ABranch)
        throw core::Exception("保存分店失败：没有分店");
    TShopDBPool &pool = PoolOrDefault(m_pool);
    soci::session &connection = pool.GetConnection();
    std::shared_ptr<IBranchFBDao> dao = CoBranchFBDao::Create(connection, pool.GetDBType());
    WithTransaction(connection, [&] {
        ForgetBranchDigest(connection, *ABranch);
        dao->Update(*ABranch);
    });
    // A copy of the given branch, not read back from the table; the caller owns it.
    return CastRecord<model::TBranch>(ABranch->Clone());
}

void TLocalBranchService::UpdateBranchExtend(const model::TBranch *ABranch)
{
    if (!ABranch)
        throw core::Exception("保存分店失败：没有分店");
    TShopDBPool &pool = PoolOrDefault(m_pool);
    soci::session &connection = pool.GetConnection();
    std::shared_ptr<IBranchFBDao> dao = CoBranchFBDao::Create(connection, pool.GetDBType());
    WithTransaction(connection, [&] {
        ForgetBranchDigest(connection, *ABranch);
        dao->UpdateBranchExtend(*ABranch);
    });
}

std::unique_ptr<model::TBranchArray>
TLocalBranchService::FindBySystemBookCode(const std::string &ASystemBookCode)
{
    TShopDBPool &pool = PoolOrDefault(m_pool);
    return CoBranchFBDao::Create(pool.GetConnection(), pool.GetDBType())
        ->FindBySystemBook(ASystemBookCode);
}

std::unique_ptr<model::TBranch> TLocalBranchService::ReadBranch(const std::string &ASystemBookCode,
                                                                std::int32_t ABranchNum)
{
    TShopDBPool &pool = PoolOrDefault(m_pool);
    return CoBranchFBDao::Create(pool.GetConnection(), pool.GetDBType())
        ->Read(ASystemBookCode, ABranchNum);
}

void TLocalBranchService::Synchronize(const model::TSynchBasic *SynchBasic)
{
    if (!SynchBasic)
        return;
    TShopDBPool &pool = PoolOrDefault(m_pool);
    soci::session &connection = pool.GetConnection();
    TSynchDigest digest(connection, *SynchBasic);
    if (digest.Unchanged())
        return;
    // Read before the try block because the failure dump needs the same set to choose between the
    // update and the insert text. Only numbers of the download's book are asked for.
    const std::vector<std::string> nums = CoBranchFBDao::Create(connection, pool.GetDBType())
                                              ->FindBranchNums(SynchBasic->SystemBookCode);
    const std::unordered_set<std::string> stored(nums.begin(), nums.end());
    const model::TBranchArray *branches = SynchBasic->PeekBranchList();
    const TDaoTable &table = TBranchFBDao::DownloadTable();
    try {
        WithTransaction(connection, [&] {
            {
                // One writer per statement kind serves the whole list. The inner block ends both
                // before the digest is stored and the transaction commits.
                TDaoTable::TWriter inserts(table, connection, TDaoTable::TWriter::TMode::Insert);
                TDaoTable::TWriter updates(table, connection, TDaoTable::TWriter::TMode::Update);
                for (int i = 0; branches && i < branches->Count(); ++i) {
                    const model::TBranch *branch = branches->GetItems(i);
                    if (!branch)
                        continue;
                    if (stored.count(std::to_string(branch->BranchNum)))
                        updates.Write(*branch);
                    else
                        inserts.Write(*branch);
                }
            }
            // Unlike for the groups, a failure here is not caught on its own: it undoes the
            // branches as well and leads to the dump.
            digest.Store();
        });
    } catch (const std::exception &e) {
        std::string dump = "-- " + std::string(e.what()) + "\n";
        // Lists the whole download, not just the failing branch, since the rollback has taken back
        // the earlier ones too.
        for (int i = 0; branches && i < branches->Count(); ++i)
            if (model::TBranch *branch = branches->GetItems(i))
                DumpRecord(dump,
                           stored.count(std::to_string(branch->BranchNum)) ? table.UpdateSql()
                                                                           : table.InsertSql(),
                           *branch);
        WriteFailureDump("Branch_Exception.SQL", dump);
        throw;
    }
}

std::unique_ptr<model::TBranchGroupArray>
TLocalBranchService::FindBranchGroup(const std::string &ASystemBookCode)
{
    TShopDBPool &pool = PoolOrDefault(m_pool);
    return CoBranchGroupFBDao::Create(pool.GetConnection(), pool.GetDBType())
        ->FindBySystemBook(ASystemBookCode);
}

void TLocalBranchService::SynchronizeGroup(const model::TSynchBasic *SynchBasic)
{
    if (!SynchBasic)
        return;
    TShopDBPool &pool = PoolOrDefault(m_pool);
    soci::session &connection = pool.GetConnection();
    TSynchDigest digest(connection, *SynchBasic);
    if (digest.Unchanged())
        return;
    const model::TBranchGroupArray *groups = SynchBasic->PeekBranchGroups();
    const int count = groups ? groups->Count() : 0;
    core::LogInfo("开始保存店家分组" + std::to_string(count));
    const TDaoTable &table = TBranchGroupFBDao::DownloadTable();
    // the statements of the current batch, for the dump when it fails
    int batchStart = 0;
    try {
        WithTransaction(connection, [&] {
            // Runs before the inserts and clears only the download's book; groups missing from the
            // download disappear this way. With a null or empty list the book ends up without
            // groups and the digest is still stored.
            table.DeleteWhere(
                connection,
                "system_book_code = :system_book_code",
                {{"system_book_code", SynchBasic->SystemBookCode, TParamKind::String, false}});
            int batch = 1;
            {
                TDaoTable::TWriter inserts(table, connection, TDaoTable::TWriter::TMode::Insert);
                for (int i = 0; i < count; ++i) {
                    if (const model::TBranchGroup *group = groups->GetItems(i))
                        inserts.Write(*group);
                    if (++batch > kGroupBatch) {
                        // one transaction for the whole set: the batches only mark progress
                        core::LogInfo("开始保存店家分组" + std::to_string(batch));
                        core::LogInfo("完成保存店家分组" + std::to_string(batch));
                        batch = 0;
                        // The dump starts here if a later element fails. After a mark at index 49,
                        // the elements from index 50 to the last are dumped and the DELETE is left
                        // out.
                        batchStart = i + 1;
                    }
                }
            }
            // A failure is logged and goes no further, so the groups are still committed; without
            // the new digest the same download is stored again next time.
            try {
                digest.Store();
            } catch (const std::exception &e) {
                core::LogError(std::string("保存店家分组错误") + e.what());
            }
        });
    } catch (const std::exception &e) {
        std::string dump = "-- " + std::string(e.what()) + "\n";
        // Only a failure before the first mark includes the DELETE, which ran ahead of the
        // elements. The book is written into the text because a dump has no bound parameters.
        if (batchStart == 0)
            dump += "DELETE FROM branch_group WHERE system_book_code = "
                    + QuoteSqlText(SynchBasic->SystemBookCode) + ";\n";
        for (int i = batchStart; i < count; ++i)
            if (model::TBranchGroup *group = groups->GetItems(i))
                DumpRecord(dump, table.InsertSql(), *group);
        WriteFailureDump("Branch_Group.SQL", dump);
        throw;
    }
    core::LogInfo("完成备份店家分组");
}

} // namespace localdb
