/*
 * Merges the downloaded roles into the till's database and replaces the rights of each. A changed
 * digest starts one bulk store, which holds the prepared writers, the transaction and the script
 * of statements; the role loop feeds it, and the digest is stored as its last step.
 */
#include "localdb/basedata/LocalSystemRoleService.h"

#include "core/Exception.h"
#include "core/Logging.h"
#include "localdb/BulkStore.h"
#include "localdb/LocalService.h"
#include "localdb/basedata/BranchResourceFBDao.h"
#include "localdb/basedata/PrivilegeFBDaos.h"
#include "model/sync.h"

#include <string>

namespace localdb {

TLocalSystemRoleService::TLocalSystemRoleService(TShopDBPool *pool)
    : m_pool(pool)
{}

void TLocalSystemRoleService::Synchronize(const model::TSynchBasic *SynchBasic)
{
    // A null download is an error here, raised before the pool is touched.
    if (!SynchBasic)
        throw core::Exception("角色定义下载数据为空");
    TShopDBPool &pool = PoolOrDefault(m_pool);
    soci::session &session = pool.GetConnection();
    TSynchDigest digest(session, *SynchBasic);
    if (digest.Unchanged())
        return;
    TSystemRoleFBDao roles(session, pool.GetDBType());
    const model::TSystemRoleArray *list = SynchBasic->PeekSystemRoleList();
    const int count = list ? list->Count() : 0;

    // roles, privilege rows and digest in the one transaction of the store: a failure anywhere
    // leaves all three as they were
    TBulkStore::Store(session, nullptr, [&](TBulkStore &store) {
        core::LogInfo("开始保存角色" + std::to_string(count));
        // The script messages stay empty when there are no roles; the name of the dump file is
        // given in both cases.
        if (count > 0)
            store.BeginScript(
                {"", "", "开始保存角色权限关系", "完成保存角色权限关系", "ROLE_Exception.SQL"});
        else
            store.BeginScript({"", "", "", "", "ROLE_Exception.SQL"});
        TDaoTable::TWriter &insertRole = store.Writer(TSystemRoleFBDao::Table());
        TDaoTable::TWriter &updateRole = store.UpdateWriter(TSystemRoleFBDao::Table());
        TDaoTable::TWriter &insertGrant = store.Writer(TRolePrivilegeNewFBDao::Table());
        // The deleter is prepared once for all roles. The zero only declares the parameter as an
        // integer; each Delete call supplies the real role number.
        TDaoTable::TDeleter &clearGrants =
            store.Deleter(TRolePrivilegeNewFBDao::Table(),
                          "SYSTEM_ROLE_NUM = :SYSTEM_ROLE_NUM",
                          {{"SYSTEM_ROLE_NUM", std::int64_t{0}, TParamKind::Integer}});
        for (int i = 0; i < count; ++i) {
            const model::TSystemRole &role = *list->GetItems(i);
            if (roles.Exists(role.SystemRoleNum))
                store.Update(updateRole, role);
            else
                store.Insert(insertRole, role);
            // The old rights go before the new ones are inserted, for new and known roles alike. A
            // role with four stored rows and two in the download ends with two.
            store.Delete(clearGrants, {std::int64_t{role.SystemRoleNum}});
            if (const model::TRolePrivilegeNewArray *grants = role.PeekRolePrivilegeNews()) {
                for (int g = 0; g < grants->Count(); ++g)
                    store.Insert(insertGrant, *grants->GetItems(g));
            }
        }
        store.EndScript();
        digest.Store();
    });
}

} // namespace localdb
