#include "localdb/retail/LocalSystemImageService.h"

#include "localdb/LocalService.h"
#include "localdb/retail/SystemImageFBDao.h"

namespace localdb {

TLocalSystemImageService::TLocalSystemImageService(TShopDBPool *pool)
    : m_pool(pool)
{}

std::unique_ptr<model::TSystemImageArray>
TLocalSystemImageService::FindByBook(const std::string &bookCode)
{
    TShopDBPool &pool = PoolOrDefault(m_pool);
    return CoSystemImageDao::Create(pool.GetConnection(), pool.GetDBType())->FindByBook(bookCode);
}

std::unique_ptr<model::TSystemImageArray>
TLocalSystemImageService::FindRecent(const std::string &bookCode, int rows)
{
    TShopDBPool &pool = PoolOrDefault(m_pool);
    return CoSystemImageDao::Create(pool.GetConnection(), pool.GetDBType())
        ->FindRecent(bookCode, rows);
}

void TLocalSystemImageService::ReplaceAll(const model::TSystemImageArray &images)
{
    TShopDBPool &pool = PoolOrDefault(m_pool);
    soci::session &connection = pool.GetConnection();
    auto dao = CoSystemImageDao::Create(connection, pool.GetDBType());
    WithTransaction(connection, [&] {
        dao->DeleteAll();
        for (int i = 0; i < images.Count(); ++i)
            if (const model::TSystemImage *image = images.GetItems(i))
                dao->Insert(*image);
    });
}

} // namespace localdb
