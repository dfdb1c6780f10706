#include "localdb/cards/LocalCardParameterService.h"

#include "localdb/LocalService.h"
#include "localdb/ShopDBPool.h"
#include "localdb/basedata/BranchResourceFBDao.h"
#include "localdb/retail/BookResourceFBDao.h"
#include "localdb/retail/PosPointExchangeFBDao.h"
#include "paramdocs/cards/CardGoodsXMLSerializable.h"
#include "paramdocs/cards/CardTypeXMLSerializable.h"
#include "services/json/params/CouponParamJson.h"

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

std::unique_ptr<model::TDepositPresentArray>
TLocalCardParameterService::LoadDepositPresend(const std::string &ABookCode)
{
    if (auto text = BookResourceText(PoolOrDefault(m_pool), ABookCode, "存款金额赠送"))
        return paramdocs::TDepositPresentXMLSerializable::Deserialize(*text);
    return std::make_unique<model::TDepositPresentArray>();
}

std::unique_ptr<model::TPointExchangeArray>
TLocalCardParameterService::LoadPointExchange(const std::string &ABookCode)
{
    TShopDBPool &pool = PoolOrDefault(m_pool);
    auto rows = TPosPointExchangeFBDao(pool.GetConnection(), TShopDBPool::GetDBType()).FindAll();
    auto goods = std::make_unique<model::TPointExchangeArray>();
    for (int i = 0; i < rows->Count(); ++i) {
        const model::TPosPointExchange *row = rows->GetItems(i);
        if (!row || row->PosPointExchangeValue.empty())
            continue;
        if (auto good = services::json::TPointExchangeJson::FromJsonText(row->PosPointExchangeValue)) {
            (void)good->GetAppliedBranchArray(); // the table form has no branch limit
            goods->Add(std::move(good));
        }
    }
    if (goods->Count() > 0)
        return goods;
    if (auto text = BookResourceText(pool, ABookCode, "积分兑换物"))
        return paramdocs::TPointExchangeXMLSerializable::Deserialize(*text);
    return goods;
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
