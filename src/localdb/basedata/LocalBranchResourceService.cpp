/*
 * Keeps named branch values in one table, which also holds digest rows of downloads. Synchronize
 * compares the digest first, then inserts or updates resource by resource, removes report formats
 * the download left out and stores the new digest last. Single values are read and saved by key,
 * while RemoveBranchDigst clears digest rows so that later downloads are not taken for unchanged.
 * The tenant lists are the only state besides the pool and are loaded when first needed.
 */
#include "localdb/basedata/LocalBranchResourceService.h"

#include "config/AppPaths.h"
#include "core/Exception.h"
#include "localdb/BulkStore.h"
#include "localdb/LocalService.h"
#include "localdb/TableDao.h"
#include "localdb/basedata/BranchResourceFBDao.h"
#include "model/sync.h"

#include <array>
#include <string>

namespace localdb {

namespace {

//! The report formats tied to the download, in the order a missing one is deleted.
constexpr std::array<const char *, 3> kReportFormats = {
    "POS单据报表", "电子钱包消费报表", "电子钱包存款报表"};
constexpr const char *kTouchLayout = "触摸屏界面布局";
//! The branch whose touch layout the download may replace.
constexpr int kLayoutBranch = 99;

} // namespace

TLocalBranchResourceService::TLocalBranchResourceService(
    TShopDBPool *pool, std::shared_ptr<const config::TTenantLists> lists)
    : m_pool(pool)
    , m_lists(std::move(lists))
{}

// Loads the lists once and keeps them, so a list file changed later has no effect on this object,
// nor does a later call with another pool. Lists given to the constructor are used as they are,
// and without a program folder the lists are default-built instead of read from a file.
const config::TTenantLists &TLocalBranchResourceService::Lists(TShopDBPool &pool)
{
    if (!m_lists) {
        const std::filesystem::path &programDir = pool.Settings().ProgramDir;
        m_lists = std::make_shared<const config::TTenantLists>(
            programDir.empty()
                ? config::TTenantLists()
                : config::TTenantLists::Load(config::AppPaths(programDir).TenantListsFile()));
    }
    return *m_lists;
}

void TLocalBranchResourceService::Synchronize(const model::TSynchBasic *ASynchBasic)
{
    if (!ASynchBasic)
        throw core::Exception("分店资源下载数据为空");
    TShopDBPool &pool = PoolOrDefault(m_pool);
    soci::session &session = pool.GetConnection();
    TSynchDigest digest(session, *ASynchBasic);
    if (digest.Unchanged())
        return;
    const config::TTenantLists &lists = Lists(pool);
    TBranchResourceFBDao dao(session, pool.GetDBType());
    const model::TBranchResourceArray *list = ASynchBasic->PeekBranchResourceList();

    TBulkStore::Store(session, nullptr, [&](TBulkStore &store) {
        store.BeginScript({"", "", "", "", "BRANCH_RESOURCE_Exception.SQL"});
        TDaoTable::TWriter &insert = store.Writer(TBranchResourceFBDao::Table());
        TDaoTable::TWriter &update = store.UpdateWriter(TBranchResourceFBDao::Table());
        std::array<bool, kReportFormats.size()> carried{};
        for (int i = 0; list && i < list->Count(); ++i) {
            const model::TBranchResource &resource = *list->GetItems(i);
            // Stands before the flags are set: a report format that comes with a blank value
            // counts as not carried, and its stored row is deleted below.
            if (TrimBlanks(resource.BranchResourceParam).empty())
                continue;
            for (std::size_t f = 0; f < kReportFormats.size(); ++f) {
                if (resource.BranchResourceName == kReportFormats[f])
                    carried[f] = true;
            }
            // A missing row is inserted whatever its name, so the first touch layout of branch 3
            // is stored too. Once it exists, a download no longer changes it, whereas that of
            // branch 99 is updated unless the tenant is listed.
            if (!dao.Exists(
                    resource.SystemBookCode, resource.BranchNum, resource.BranchResourceName))
                store.Insert(insert, resource);
            else if (resource.BranchResourceName != kTouchLayout
                     || (resource.BranchNum == kLayoutBranch
                         && !lists.Contains(config::tenantlist::TouchLayoutKeptTenants,
                                            resource.SystemBookCode)))
                store.Update(update, resource);
        }
        // The delete uses the book and branch of the download itself, not those of a resource. If
        // only the first format came, the flags are true, false, false and the other two rows go;
        // a null list removes all three.
        for (std::size_t f = 0; f < kReportFormats.size(); ++f) {
            if (!carried[f])
                dao.DeleteByKey(
                    ASynchBasic->SystemBookCode, ASynchBasic->BranchNum, kReportFormats[f]);
        }
        store.EndScript();
        digest.Store();
    });
}

std::unique_ptr<model::TBranchResource>
TLocalBranchResourceService::ReadBranchResource(const std::string &ASystemBookCode,
                                                std::int32_t ABranchNum,
                                                const std::string &ABranchResourceName)
{
    TShopDBPool &pool = PoolOrDefault(m_pool);
    return TBranchResourceFBDao(pool.GetConnection(), pool.GetDBType())
        .Read(ASystemBookCode, ABranchNum, ABranchResourceName);
}

void TLocalBranchResourceService::SaveBranchResource(const model::TBranchResource *ABranchResource)
{
    if (!ABranchResource)
        throw core::Exception("分店资源为空，无法保存");
    TShopDBPool &pool = PoolOrDefault(m_pool);
    TBranchResourceFBDao dao(pool.GetConnection(), pool.GetDBType());
    WithTransaction(pool.GetConnection(), [&] { dao.SaveOrUpdate(*ABranchResource); });
}

void TLocalBranchResourceService::RemoveBranchDigst(const std::string &BookCode,
                                                    std::int32_t BranchNum)
{
    TShopDBPool &pool = PoolOrDefault(m_pool);
    WithTransaction(pool.GetConnection(), [&] {
        // The pattern matches the text anywhere in the name but in capitals only, since LIKE is
        // case sensitive in Firebird; an ordinary resource with DIGEST in its name would go as
        // well.
        TBranchResourceFBDao::Table().DeleteWhere(
            pool.GetConnection(),
            "SYSTEM_BOOK_CODE = :SYSTEM_BOOK_CODE AND BRANCH_NUM = :BRANCH_NUM AND "
            "BRANCH_RESOURCE_NAME LIKE :BRANCH_RESOURCE_NAME",
            {TextParam("SYSTEM_BOOK_CODE", BookCode),
             IntegerParam("BRANCH_NUM", BranchNum),
             TextParam("BRANCH_RESOURCE_NAME", "%DIGEST%")});
    });
}

} // namespace localdb
