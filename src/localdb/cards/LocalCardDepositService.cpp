#include "localdb/cards/LocalCardDepositService.h"

#include "core/Exception.h"
#include "localdb/LocalService.h"
#include "localdb/ShopDBPool.h"
#include "localdb/cards/CardDepositFBDao.h"

#include <utility>

namespace localdb {

TLocalCardDepositService::TLocalCardDepositService(TShopDBPool *pool,
                                                   std::shared_ptr<const core::IClock> clock)
    : m_pool(pool)
    , m_clock(clock ? std::move(clock) : std::make_shared<core::SystemClock>())
{}

void TLocalCardDepositService::SaveCardChange(const model::TCardChange *ACardChange)
{
    if (!ACardChange)
        throw core::Exception("SaveCardChange: no change given");
    TShopDBPool &pool = PoolOrDefault(m_pool);
    soci::session &session = pool.GetConnection();
    auto changes = CoCardChangeDao::Create(session, TShopDBPool::GetDBType());
    if (!changes)
        throw core::Exception("card_change: no data-access object for this database");
    auto change = ACardChange->Clone();
    auto &record = static_cast<model::TCardChange &>(*change);
    WithTransaction(session, [&] {
        record.CardChangeDate = m_clock->Now();
        changes->Insert(record);
    });
}

} // namespace localdb
