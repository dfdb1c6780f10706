/*
 * Answers employee queries from the till's own database and replaces a branch's employees when a
 * download arrives. Queries and download alike borrow a connection from the pool given to the
 * constructor, or from the default one when that is null, and leave the SQL to the employee DAO.
 * The download passes its row work as a callback to SynchronizeReplacing, which ties it to the
 * digest.
 */
#include "localdb/basedata/LocalEmployeeService.h"

#include "localdb/LocalService.h"
#include "localdb/basedata/DigestSynch.h"
#include "localdb/basedata/EmployeeFBDao.h"
#include "model/runtime/CloneOf.h"
#include "model/sync.h"

namespace localdb {

TLocalEmployeeService::TLocalEmployeeService(TShopDBPool *pool)
    : m_pool(pool)
{}

std::unique_ptr<model::TEmployeeArray> TLocalEmployeeService::FindByBranch(const std::string &ASystemBookCode,
                                                                           std::int32_t ABranchNum)
{
    TShopDBPool &pool = PoolOrDefault(m_pool);
    return CoEmployeeFBDao::Create(pool.GetConnection(), pool.GetDBType())->FindByBranchNum(ASystemBookCode, ABranchNum);
}

std::unique_ptr<model::TEmployeeArray> TLocalEmployeeService::FindBySystembook(const std::string &ASystemBookCode)
{
    TShopDBPool &pool = PoolOrDefault(m_pool);
    return CoEmployeeFBDao::Create(pool.GetConnection(), pool.GetDBType())->FindBySystemBook(ASystemBookCode);
}

void TLocalEmployeeService::Synchronize(const model::TSynchBasic *ASynchBasic)
{
    if (!ASynchBasic)
        return;
    TShopDBPool &pool = PoolOrDefault(m_pool);
    soci::session &session = pool.GetConnection();
    auto dao = CoEmployeeFBDao::Create(session, pool.GetDBType());
    const model::TEmployeeArray *employees = ASynchBasic->PeekEmployeeList();
    // A download without an employee list counts as zero rows: when the callback runs, the delete
    // still happens and the branch ends up without employees.
    const int count = employees ? employees->Count() : 0;
    SynchronizeReplacing(session, *ASynchBasic, count, TSynchTexts{}, [&] {
        dao->DeleteByBranch(ASynchBasic->SystemBookCode, ASynchBasic->BranchNum);
        for (int i = 0; i < count; ++i) {
            // a copy: the download stays as it came
            auto copy = model::CloneOf(*employees->GetItems(i));
            dao->Insert(*copy);
        }
    });
}

} // namespace localdb
