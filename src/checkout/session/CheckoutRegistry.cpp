/*
 * Keeps the used payment order numbers, the suffix counter and the pending appeals behind one
 * mutex, so checkouts on different threads can share them. Pending appeals live in memory and,
 * once a store is attached, in the store too; from then on reads come from the store while changes
 * go to both.
 */
#include "checkout/session/CheckoutRegistry.h"

#include "checkout/snapshot/PendingAppealStore.h"

#include <algorithm>
#include <string_view>
#include <utility>

namespace checkout {

namespace {
constexpr std::string_view kSuffixLetters = "ABCDEFGHIJKLMNPQRSTUVWXYZ";
// Guards the letter list against an edit that drops or adds a letter, because the rotation length
// comes from its size.
static_assert(kSuffixLetters.size() == 25);
} // namespace

bool CheckoutRegistry::IsOnlinePayOrderNoUsed(const std::string &orderNo) const
{
    std::lock_guard lock(m_lock);
    return m_usedOnlinePayOrderNos.count(orderNo) != 0;
}

void CheckoutRegistry::AddUsedOnlinePayOrderNo(const std::string &orderNo)
{
    std::lock_guard lock(m_lock);
    // Tested before the insert, so the set can reach 501 numbers; the next call then empties it
    // and leaves only its own number.
    if (m_usedOnlinePayOrderNos.size() > kMaxUsedOnlinePayOrderNos)
        m_usedOnlinePayOrderNos.clear();
    m_usedOnlinePayOrderNos.insert(orderNo);
}

std::size_t CheckoutRegistry::UsedOnlinePayOrderNoCount() const
{
    std::lock_guard lock(m_lock);
    return m_usedOnlinePayOrderNos.size();
}

std::string CheckoutRegistry::NextOrderNoSuffix()
{
    std::lock_guard lock(m_lock);
    // Counter 13 gives "N" and 14 gives "P"; 24 gives "Z" and wraps the counter to 0.
    const char letter = kSuffixLetters[m_suffixCounter % kSuffixLetters.size()];
    m_suffixCounter = (m_suffixCounter + 1) % kSuffixLetters.size();
    return std::string(1, letter);
}

std::vector<std::string> CheckoutRegistry::PendingAppealOrderNos() const
{
    std::lock_guard lock(m_lock);
    return m_appealStore ? m_appealStore->OrderNos() : m_pendingAppealOrderNos;
}

bool CheckoutRegistry::IsPendingAppeal(const std::string &orderNo) const
{
    if (orderNo.empty())
        return false;
    // Takes no lock here: PendingAppealOrderNos locks the mutex itself, and std::mutex must not be
    // locked twice by the same thread. The search runs on a returned copy.
    const std::vector<std::string> pending = PendingAppealOrderNos();
    return std::find(pending.begin(), pending.end(), orderNo) != pending.end();
}

std::string CheckoutRegistry::PendingAppealOrderNo() const
{
    const std::vector<std::string> pending = PendingAppealOrderNos();
    return pending.empty() ? std::string() : pending.back();
}

bool CheckoutRegistry::SetPendingAppealOrderNo(const std::string &orderNo)
{
    if (orderNo.empty())
        return true;
    std::lock_guard lock(m_lock);
    // A number already waiting keeps its place in the memory list and is not added twice.
    if (std::find(m_pendingAppealOrderNos.begin(), m_pendingAppealOrderNos.end(), orderNo)
        == m_pendingAppealOrderNos.end())
        m_pendingAppealOrderNos.push_back(orderNo);
    if (!m_appealStore)
        return true;
    std::string error;
    return m_appealStore->Add(orderNo, error);
}

void CheckoutRegistry::ClearPendingAppealOrderNo(const std::string &orderNo)
{
    std::lock_guard lock(m_lock);
    const auto it = std::find(m_pendingAppealOrderNos.begin(), m_pendingAppealOrderNos.end(), orderNo);
    if (it != m_pendingAppealOrderNos.end())
        m_pendingAppealOrderNos.erase(it);
    if (m_appealStore)
        m_appealStore->Remove(orderNo);
}

void CheckoutRegistry::KeepPendingAppealIn(PendingAppealStore *store)
{
    std::lock_guard lock(m_lock);
    m_appealStore = store;
    if (!store)
        return;
    // numbers set before the store came are not lost, and the store's are known here too
    for (const std::string &number : m_pendingAppealOrderNos) {
        std::string error;
        store->Add(number, error);
    }
    m_pendingAppealOrderNos = store->OrderNos();
}

} // namespace checkout
