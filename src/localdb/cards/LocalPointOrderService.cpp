/*
 * Answers which point-exchange orders apply at a branch and stores downloaded orders. The lookup
 * works in two stages: the data-access object selects by book, state and end date, then the branch
 * filter runs in memory on the applied branches. The download is handed to the shared
 * SynchronizeBook routine together with the same kind of data-access object.
 */
#include "localdb/cards/LocalPointOrderService.h"

#include "localdb/LocalService.h"
#include "localdb/ShopDBPool.h"
#include "localdb/basedata/DigestSynch.h"
#include "localdb/cards/CardServiceKit.h"
#include "localdb/cards/PointOrderFBDao.h"
#include "localdb/promotions/PolicyCommon.h"

namespace localdb {

TLocalPointOrderService::TLocalPointOrderService(TShopDBPool *pool, std::shared_ptr<const core::IClock> clock)
    : m_pool(pool)
    , m_clock(clock ? std::move(clock) : std::make_shared<core::SystemClock>())
{}

std::unique_ptr<model::TPointOrderArray> TLocalPointOrderService::FindValidPolicy(const std::string &ASystemBookCode,
                                                                                 std::int32_t ABranchNum)
{
    TShopDBPool &pool = PoolOrDefault(m_pool);
    auto dao = cards::Required(CoPointOrderDao::Create(pool.GetConnection(), pool.GetDBType(), m_clock), "point_order");
    const auto candidates = dao->FindValid(ASystemBookCode);
    auto valid = std::make_unique<model::TPointOrderArray>();
    // Orders are cloned because the candidate array, which owns the originals, is gone when the
    // method returns. With ExceptBranch the branch list is read the other way round, so the flag
    // must travel with the list into AdmitCount.
    for (int i = 0; i < candidates->Count(); ++i) {
        const model::TPointOrder &order = *candidates->GetItems(i);
        // An activity shows once however often its list names the branch.
        if (promotions::AdmitCount(order.PeekAppliedBranchs(), order.ExceptBranch, ABranchNum) > 0)
            valid->TROArray::Add(order.Clone());
    }
    return valid;
}

void TLocalPointOrderService::Synchronize(const model::TSynchBasic *SynchBasic)
{
    if (!SynchBasic)
        return;
    TShopDBPool &pool = PoolOrDefault(m_pool);
    auto dao = cards::Required(CoPointOrderDao::Create(pool.GetConnection(), pool.GetDBType(), m_clock), "point_order");
    SynchronizeBook(pool.GetConnection(), *SynchBasic, SynchBasic->PeekPointOrderList(), *dao, TSynchTexts{});
}

} // namespace localdb
