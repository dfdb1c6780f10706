#include "localdb/payments/LocalPaymentService.h"

#include "core/Exception.h"
#include "localdb/LocalService.h"
#include "localdb/ShopDBPool.h"
#include "localdb/payments/RetailPosLogFBDao.h"

namespace localdb {

TLocalPaymentService::TLocalPaymentService(TShopDBPool *pool)
    : m_pool(pool)
{}

void TLocalPaymentService::SaveRetailPosLog(const model::TRetailPosLog *ARetailPosLog)
{
    if (ARetailPosLog == nullptr)
        throw core::Exception("SaveRetailPosLog: no log");
    TShopDBPool &pool = PoolOrDefault(m_pool);
    soci::session &connection = pool.GetConnection();
    auto log = std::unique_ptr<model::TRetailPosLog>(
        static_cast<model::TRetailPosLog *>(ARetailPosLog->Clone().release()));
    WithTransaction(connection,
                    [&] { CoRetailPosLogDao::Create(connection, pool.GetDBType())->Insert(*log); });
}

std::unique_ptr<model::TRetailPosLog>
TLocalPaymentService::SumShiftPosLogs(const model::TShiftTable *AShiftTable,
                                      const std::string &ARetailPosLogType)
{
    if (AShiftTable == nullptr)
        throw core::Exception("SumShiftPosLogs: no shift");
    TShopDBPool &pool = PoolOrDefault(m_pool);
    return CoRetailPosLogDao::Create(pool.GetConnection(), pool.GetDBType())
        ->SumShift(*AShiftTable, ARetailPosLogType);
}

} // namespace localdb
