/*
 * Stores downloaded promotion policies in the local database, hands out those valid for a branch,
 * and registers the local promotion services. Each call resolves the pool and builds a DAO on its
 * connection, so the service keeps nothing but the pool pointer and the clock. Reading goes in two
 * steps: the DAO selects by book inside a transaction, then the branch is applied in memory.
 */
#include "localdb/promotions/LocalPolicyPromotionService.h"

#include "localdb/LocalService.h"
#include "localdb/basedata/DigestSynch.h"
#include "localdb/factory/LocalServiceRegistry.h"
#include "localdb/promotions/LocalPolicyServices.h"
#include "localdb/promotions/PolicyCommon.h"
#include "localdb/promotions/PolicyPromotionFBDao.h"

namespace localdb {

namespace {

//! How broad a policy is: all items, item categories, or the items of its lines.
int PolicySequence(const model::TPolicyPromotion &policy)
{
    // The all-items flag is tested first and wins: a policy with the flag and a category text
    // gives 1, one with the category text alone 2, one with neither 3.
    if (policy.PolicyPromotionAll)
        return 1;
    return policy.PolicyPromotionItemCategory.empty() ? 3 : 2;
}

} // namespace

// Both arguments may be null here: a null pool is resolved at each call, and the clock is handed
// on to the DAO as it is.
TLocalPolicyPromotionService::TLocalPolicyPromotionService(TShopDBPool *pool,
                                                           std::shared_ptr<const core::IClock> clock)
    : m_pool(pool)
    , m_clock(std::move(clock))
{}

// Without synch data nothing is touched, not even the connection.
void TLocalPolicyPromotionService::Synchronize(const model::TSynchBasic *SynchBasic)
{
    if (!SynchBasic)
        return;
    TShopDBPool &pool = PoolOrDefault(m_pool);
    auto dao = CoPolicyPromotionFBDao::Create(pool.GetConnection(), pool.GetDBType(), m_clock);
    SynchronizeBook(pool.GetConnection(),
                    *SynchBasic,
                    SynchBasic->PeekPolicyPromotionList(),
                    *dao,
                    TSynchTexts{"下载促销特价", "保存促销特价"});
}

// The policies returned carry a sequence worked out here from their other fields, whatever value
// was read from the database.
std::unique_ptr<model::TPolicyPromotionArray>
TLocalPolicyPromotionService::FindValidPolicy(const std::string &ASystemBookCode,
                                              std::int32_t ABranchNum)
{
    TShopDBPool &pool = PoolOrDefault(m_pool);
    // The DAO and the transaction below take their connection from the same pool; the transaction
    // covers the DAO's queries only if both work on the same one.
    auto dao = CoPolicyPromotionFBDao::Create(pool.GetConnection(), pool.GetDBType(), m_clock);
    // The header query and the line query of every header read one consistent view, and the
    // engine commits once instead of after each of them; nothing is written.
    const auto candidates = WithTransaction(pool.GetConnection(),
                                            [&] { return dao->FindValidByBook(ASystemBookCode); });
    // Runs after the transaction has ended, as it needs only the records already loaded.
    return promotions::AdmittedCopies(*candidates, ABranchNum, [](model::TPolicyPromotion &policy) {
        policy.PolicyPromotionSequence = PolicySequence(policy);
    });
}

// Takes the same list as Synchronize but passes it to SynchronizeEach, with neither the synch
// object nor progress texts.
void TLocalPolicyPromotionService::SynchronizePart(const model::TSynchBasic *SynchBasic)
{
    if (!SynchBasic)
        return;
    TShopDBPool &pool = PoolOrDefault(m_pool);
    auto dao = CoPolicyPromotionFBDao::Create(pool.GetConnection(), pool.GetDBType(), m_clock);
    SynchronizeEach(pool.GetConnection(), SynchBasic->PeekPolicyPromotionList(), *dao);
}

// Binds each service interface to its local class. A service added here needs its counterpart in
// UnregisterLocalPromotionServices, or its registration outlives that call.
void RegisterLocalPromotionServices()
{
    RegisterLocalClass<services::IPolicyPromotionService, TLocalPolicyPromotionService>();
    RegisterLocalClass<services::IPolicyPresentService, TLocalPolicyPresentService>();
    RegisterLocalClass<services::IPolicyPromotionMoneyService, TLocalPolicyMoneyService>();
    RegisterLocalClass<services::IPolicyPromotionQuantityService, TLocalPolicyQuantityService>();
    RegisterLocalClass<services::IPointPolicyService, TLocalPointPolicyService>();
    RegisterLocalClass<services::IPolicyTimeslotService, TLocalPolicyTimeslotService>();
    RegisterLocalClass<services::IPolicyPackageService, TLocalPolicyPackageService>();
    RegisterLocalClass<services::IPolicyDiscountService, TLocalPolicyDiscountService>();
    RegisterLocalClass<services::IDiscountCodeService, TLocalDiscountCodeService>();
}

// Names the interfaces only, since an entry is removed by interface whatever class stands behind
// it.
void UnregisterLocalPromotionServices()
{
    UnregisterLocalService<services::IPolicyPromotionService>();
    UnregisterLocalService<services::IPolicyPresentService>();
    UnregisterLocalService<services::IPolicyPromotionMoneyService>();
    UnregisterLocalService<services::IPolicyPromotionQuantityService>();
    UnregisterLocalService<services::IPointPolicyService>();
    UnregisterLocalService<services::IPolicyTimeslotService>();
    UnregisterLocalService<services::IPolicyPackageService>();
    UnregisterLocalService<services::IPolicyDiscountService>();
    UnregisterLocalService<services::IDiscountCodeService>();
}

} // namespace localdb
