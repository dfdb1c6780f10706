/*
 * Saves an other in/out bill and reads the bills of a shift, taking its session from the pool on
 * each call. Save prepares both DAOs first and then does its database work inside one transaction.
 * FindByShiftTable goes straight to the DAO.
 */
#include "localdb/inout/LocalOtherInoutService.h"

#include "localdb/LocalService.h"
#include "localdb/ShopDBPool.h"
#include "localdb/cards/CardServiceKit.h"
#include "localdb/inout/OtherInoutFBDao.h"
#include "localdb/retail/ShiftTableFBDao.h"

namespace localdb {

TLocalOtherInoutService::TLocalOtherInoutService(TShopDBPool *pool)
    : m_pool(pool)
{}

std::unique_ptr<model::TOtherInout> TLocalOtherInoutService::Save(const model::TOtherInout *AOtherInout)
{
    auto bill = cards::CopyOf(AOtherInout, "Save");
    TShopDBPool &pool = PoolOrDefault(m_pool);
    soci::session &session = pool.GetConnection();
    const std::string dbType = TShopDBPool::GetDBType();
    auto bills = cards::Required(CoOtherInoutDao::Create(session, dbType), "other_inout");
    auto shifts = cards::Required(CoShiftTableFBDao::Create(session, dbType), "shift_table");
    // Both DAOs use the session that carries the transaction, so the check and the insert belong
    // to the same unit of work. The check comes first: if it throws, Insert is not reached and no
    // bill is returned.
    WithTransaction(session, [&] {
        shifts->CheckShiftOpen(bill->SystemBookCode, bill->BranchNum, bill->OtherInoutShiftTableNum,
                               bill->OtherInoutBizday);
        bills->Insert(*bill);
    });
    return bill;
}

std::unique_ptr<model::TOtherInoutArray>
TLocalOtherInoutService::FindByShiftTable(const std::string &SystemBookCode,
                                          std::int32_t BranchNum,
                                          const std::string &Bizday,
                                          std::int32_t ShiftTableNum)
{
    TShopDBPool &pool = PoolOrDefault(m_pool);
    return CoOtherInoutDao::Create(pool.GetConnection(), pool.GetDBType())
        ->FindByShiftTable(SystemBookCode, BranchNum, Bizday, ShiftTableNum);
}

} // namespace localdb
