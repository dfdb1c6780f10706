/*
 * Reads the stored point rules and turns the content text of each into category objects, so that
 * callers need not parse it themselves.
 */
#include "localdb/cards/LocalVipPointRuleService.h"

#include "localdb/LocalService.h"
#include "localdb/ShopDBPool.h"
#include "localdb/cards/VipPointRuleFBDao.h"
#include "paramdocs/docs/PointRuleParamXMLSerializable.h"

namespace localdb {

TLocalVipPointRuleService::TLocalVipPointRuleService(TShopDBPool *pool)
    : m_pool(pool)
{}

std::unique_ptr<model::TVipPointRuleArray> TLocalVipPointRuleService::FindAll(const std::string &)
{
    TShopDBPool &pool = PoolOrDefault(m_pool);
    auto rules = TVipPointRuleFBDao(pool.GetConnection(), TShopDBPool::GetDBType()).FindAll();
    for (int i = 0; i < rules->Count(); ++i) {
        model::TVipPointRule *rule = rules->GetItems(i);
        if (!rule)
            continue;
        // The getter is called for its effect of creating the list, hence the discarded result;
        // empty text is never given to the deserialiser.
        if (rule->RuleContent.empty())
            (void)rule->GetPointRuleCategorys(); // an empty list, never null
        else
            (void)rule->SetPointRuleCategorys(
                paramdocs::TCRMPointRuleParamXMLSerializable::Deserialize(rule->RuleContent));
    }
    return rules;
}

} // namespace localdb
