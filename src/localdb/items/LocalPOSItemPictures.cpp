// The local item service's picture references: the tenant's list, one reference stored, and an
// item's reference dropped in favour of the picture type kept on the item itself.
#include "localdb/items/LocalPOSItemService.h"

#include "localdb/LocalService.h"
#include "localdb/items/PosImageFBDao.h"
#include "localdb/items/PosItemFBDao.h"

namespace localdb {

std::unique_ptr<model::TPosImageArray> TLocalPOSItemService::FindValidPosImage(const std::string &ASystemBookCode)
{
    TShopDBPool &pool = PoolOrDefault(m_pool);
    return CoPosImageDao::Create(pool.GetConnection(), pool.GetDBType())->FindBySystemBook(ASystemBookCode);
}

void TLocalPOSItemService::SaveOrUpdatePosImage(const model::TPosImage *APosImage)
{
    if (!APosImage)
        return;
    TShopDBPool &pool = PoolOrDefault(m_pool);
    auto dao = CoPosImageDao::Create(pool.GetConnection(), pool.GetDBType());
    WithTransaction(pool.GetConnection(), [&] { dao->SaveOrUpdate(*APosImage); });
}

void TLocalPOSItemService::UpdateAndDeleteItem(const std::string &ASystemBookCode,
                                               std::int32_t AItemNum,
                                               const std::string &APosImageType)
{
    TShopDBPool &pool = PoolOrDefault(m_pool);
    auto images = CoPosImageDao::Create(pool.GetConnection(), pool.GetDBType());
    auto items = CoPosItemFBDao::Create(pool.GetConnection(), pool.GetDBType());
    WithTransaction(pool.GetConnection(), [&] {
        if (images->Read(AItemNum))
            images->DeleteByItem(AItemNum);
        items->UpdatePosImageType(ASystemBookCode, AItemNum, APosImageType);
    });
}

} // namespace localdb
