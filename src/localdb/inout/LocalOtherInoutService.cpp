#include "localdb/inout/LocalOtherInoutService.h"

#include "localdb/LocalService.h"
#include "localdb/ShopDBPool.h"
#include "localdb/inout/OtherInoutFBDao.h"

namespace localdb {

TLocalOtherInoutService::TLocalOtherInoutService(TShopDBPool *pool)
    : m_pool(pool)
{}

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
