// What every checkout of the process shares: the order numbers already sent to a payment
// channel, the round-robin suffix letters that make a used number new, and the order whose
// online payment waits for an appeal. The application context owns one and hands it to the
// checkout screens; nothing here is a global.
#pragma once

#include <cstddef>
#include <mutex>
#include <string>
#include <unordered_set>

namespace checkout {

class CheckoutRegistry
{
public:
    //! The list is emptied when it holds more than this before the next number is added.
    static constexpr std::size_t kMaxUsedOnlinePayOrderNos = 500;

    bool IsOnlinePayOrderNoUsed(const std::string &orderNo) const;
    //! Adds the number (emptying a list above the limit first).
    void AddUsedOnlinePayOrderNo(const std::string &orderNo);
    std::size_t UsedOnlinePayOrderNoCount() const;

    //! "A" to "Z" without "O", round robin: after the 25th letter "A" again.
    std::string NextOrderNoSuffix();

    std::string PendingAppealOrderNo() const;
    void SetPendingAppealOrderNo(std::string orderNo);
    void ClearPendingAppealOrderNo() { SetPendingAppealOrderNo({}); }

private:
    mutable std::mutex m_lock;
    std::unordered_set<std::string> m_usedOnlinePayOrderNos;
    unsigned m_suffixCounter = 0;
    std::string m_pendingAppealOrderNo;
};

} // namespace checkout
