// What every checkout of the process shares: the order numbers already sent to a payment
// channel, the round-robin suffix letters that make a used number new, and the orders whose
// online payment waits for an appeal, each under its own number until it is resolved. The application context owns one and hands it to the
// checkout screens; nothing here is a global.
#pragma once

#include <cstddef>
#include <mutex>
#include <string>
#include <unordered_set>
#include <vector>

namespace checkout {

class PendingAppealStore;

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

    //! Every order whose payment waits for its appeal, oldest first.
    std::vector<std::string> PendingAppealOrderNos() const;
    bool IsPendingAppeal(const std::string &orderNo) const;
    //! The newest of them; empty when none waits.
    std::string PendingAppealOrderNo() const;
    //! Adds the order to those waiting (an empty number adds nothing). False when the number
    //! could not be kept on disk (it is kept in memory all the same).
    bool SetPendingAppealOrderNo(const std::string &orderNo);
    //! The order's payment is resolved: settled, reversed, or found not taken.
    void ClearPendingAppealOrderNo(const std::string &orderNo);
    //! From now on the pending appeals live in the store too (they outlive the process);
    //! the store is the caller's and outlives the registry's use of it.
    void KeepPendingAppealIn(PendingAppealStore *store);

private:
    mutable std::mutex m_lock;
    std::unordered_set<std::string> m_usedOnlinePayOrderNos;
    unsigned m_suffixCounter = 0;
    std::vector<std::string> m_pendingAppealOrderNos;
    PendingAppealStore *m_appealStore = nullptr;
};

} // namespace checkout
