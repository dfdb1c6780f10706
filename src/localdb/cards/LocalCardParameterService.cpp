#include "localdb/cards/LocalCardParameterService.h"

#include "localdb/LocalService.h"
#include "localdb/ShopDBPool.h"
#include "localdb/basedata/BranchResourceFBDao.h"
#include "localdb/retail/BookResourceFBDao.h"
#include "paramdocs/cards/CardTypeXMLSerializable.h"

#include <optional>

namespace localdb {

namespace {

//! The tenant resource's text, or nothing when the row is missing.
std::optional<std::string> BookResourceText(TShopDBPool &pool,
                                            const std::string &bookCode,
                                            const std::string &name)
{
    TBookResourceFBDao dao(pool.GetConnection(), TShopDBPool::GetDBType());
    std::unique_ptr<model::TBookResource> row = dao.Read(bookCode, name);
    if (!row)
        return std::nullopt;
    return row->BookResourceParam;
}

} // namespace

TLocalCardParameterService::TLocalCardParameterService(TShopDBPool *pool)
    : m_pool(pool)
{}

std::unique_ptr<model::TCardTypeArray>
TLocalCardParameterService::LoadCardType(const std::string &ABookCode)
{
    if (auto text = BookResourceText(PoolOrDefault(m_pool), ABookCode, "消费卡类型"))
        return paramdocs::TCardTypeXMLSerializable::Deserialize(*text);
    return std::make_unique<model::TCardTypeArray>();
}

std::unique_ptr<model::TCardParameter>
TLocalCardParameterService::LoadCardPara(const std::string &ABookCode)
{
    if (auto text = BookResourceText(PoolOrDefault(m_pool), ABookCode, "消费卡参数"))
        return paramdocs::TCardParaXMLSerializable::Deserialize(*text);
    return std::make_unique<model::TCardParameter>();
}

std::unique_ptr<model::TBranchCardParam>
TLocalCardParameterService::LoadBranchCardPara(const std::string &ABookCode,
                                               std::int32_t ABranchNum)
{
    TShopDBPool &pool = PoolOrDefault(m_pool);
    TBranchResourceFBDao dao(pool.GetConnection(), TShopDBPool::GetDBType());
    if (auto row = dao.Read(ABookCode, ABranchNum, "分店消费卡参数"))
        return paramdocs::TBranchCardParaXMLSerializable::Deserialize(row->BranchResourceParam);
    return std::make_unique<model::TBranchCardParam>();
}

std::string TLocalCardParameterService::LoadPosPersistenceParam(const std::string &ABookCode)
{
    return BookResourceText(PoolOrDefault(m_pool), ABookCode, "CRM会员参数").value_or("");
}

} // namespace localdb
