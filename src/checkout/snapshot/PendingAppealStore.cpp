/*
 * Answers which orders wait for an appeal from a list in memory, and writes each change through to
 * the money journal. The constructor fills the list once; after that Add and Remove change list
 * and journal under one lock, so both see the same order of changes.
 */
#include "checkout/snapshot/PendingAppealStore.h"

#include "core/Logging.h"

#include <algorithm>

namespace fs = std::filesystem;

namespace checkout {

PendingAppealStore::PendingAppealStore(const fs::path &programDir)
    : m_snapshots(programDir)
{
    m_snapshots.AdoptOlderFiles();
    m_orderNos = m_snapshots.Payments().AppealOrderNos();
    // Cuts the list in memory only; the journal entries beyond the limit stay as they are.
    if (m_orderNos.size() > kMaxOrders)
        m_orderNos.resize(kMaxOrders);
}

std::vector<std::string> PendingAppealStore::OrderNos() const
{
    std::lock_guard lock(m_lock);
    return m_orderNos;
}

bool PendingAppealStore::Contains(const std::string &orderNo) const
{
    std::lock_guard lock(m_lock);
    return std::find(m_orderNos.begin(), m_orderNos.end(), orderNo) != m_orderNos.end();
}

bool PendingAppealStore::Add(const std::string &orderNo, std::string &error)
{
    if (orderNo.empty())
        return true;
    std::lock_guard lock(m_lock);
    if (std::find(m_orderNos.begin(), m_orderNos.end(), orderNo) == m_orderNos.end())
        m_orderNos.push_back(orderNo);
    // on disk too, where the order's records may have gone meanwhile
    if (m_snapshots.Payments().SetAppeal(orderNo, m_snapshots.OnlineMoney(orderNo), error))
        return true;
    core::LogError("待申述单号保存失败：" + orderNo + " " + error);
    return false;
}

void PendingAppealStore::Remove(const std::string &orderNo)
{
    std::lock_guard lock(m_lock);
    const auto it = std::find(m_orderNos.begin(), m_orderNos.end(), orderNo);
    if (it != m_orderNos.end())
        m_orderNos.erase(it);
    // Runs even when the number was not in the list, as one cut off by kMaxOrders still has its
    // journal entry.
    m_snapshots.Payments().ClearAppeal(orderNo);
}

} // namespace checkout
