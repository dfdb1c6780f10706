#include "checkout/session/CheckoutRegistry.h"

#include "checkout/snapshot/PendingAppealStore.h"

#include <string_view>
#include <utility>

namespace checkout {

namespace {
constexpr std::string_view kSuffixLetters = "ABCDEFGHIJKLMNPQRSTUVWXYZ";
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
    const char letter = kSuffixLetters[m_suffixCounter % kSuffixLetters.size()];
    m_suffixCounter = (m_suffixCounter + 1) % kSuffixLetters.size();
    return std::string(1, letter);
}

std::string CheckoutRegistry::PendingAppealOrderNo() const
{
    std::lock_guard lock(m_lock);
    return m_appealStore ? m_appealStore->OrderNo() : m_pendingAppealOrderNo;
}

bool CheckoutRegistry::SetPendingAppealOrderNo(std::string orderNo)
{
    std::lock_guard lock(m_lock);
    m_pendingAppealOrderNo = std::move(orderNo);
    if (!m_appealStore)
        return true;
    std::string error;
    return m_appealStore->Set(m_pendingAppealOrderNo, error);
}

void CheckoutRegistry::KeepPendingAppealIn(PendingAppealStore *store)
{
    std::lock_guard lock(m_lock);
    m_appealStore = store;
    // a number set before the store came is not lost
    if (store && store->OrderNo().empty() && !m_pendingAppealOrderNo.empty()) {
        std::string error;
        store->Set(m_pendingAppealOrderNo, error);
    }
}

} // namespace checkout
