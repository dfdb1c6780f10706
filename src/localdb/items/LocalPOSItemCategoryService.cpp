/*
 * Reads the tenant's category document through the book-resource DAO, turns its XML into category
 * objects, and registers the service that does so. Load keeps no copy and queries the database at
 * each call.
 */
#include "localdb/items/LocalPOSItemCategoryService.h"

#include "localdb/LocalService.h"
#include "localdb/factory/LocalServiceRegistry.h"
#include "localdb/retail/BookResourceFBDao.h"
#include "paramdocs/retail/PosItemXMLSerializable.h"

namespace localdb {

TLocalPOSItemCategoryService::TLocalPOSItemCategoryService(TShopDBPool *pool)
    : m_pool(pool)
{}

std::unique_ptr<model::TPosItemCategoryArray>
TLocalPOSItemCategoryService::Load(const std::string &ABookCode)
{
    TShopDBPool &pool = PoolOrDefault(m_pool);
    auto document = CoBookResourceFBDao::Create(pool.GetConnection(), pool.GetDBType())
                        ->Read(ABookCode, kDocumentName);
    // A missing document gives an empty array rather than null, so callers can iterate it
    // directly.
    if (!document)
        return std::make_unique<model::TPosItemCategoryArray>();
    return paramdocs::TPOSItemCategoryXMLSerializable::Deserialize(document->BookResourceParam);
}

void RegisterLocalPOSItemCategoryService()
{
    RegisterLocalClass<services::IPOSItemCategoryService, TLocalPOSItemCategoryService>();
}

void UnregisterLocalPOSItemCategoryService()
{
    UnregisterLocalService<services::IPOSItemCategoryService>();
}

} // namespace localdb
