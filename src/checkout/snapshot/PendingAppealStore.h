// The orders whose online payment waits for an appeal: added by the online settlement before it
// pays, each kept under its own order number until its payment is resolved (settled, reversed,
// or found unpaid or refused), whatever other sales come in between. The waiting is the stage of
// the order's payment entries in the money journal (OnlinePayJournal: stage Unknown), so a till
// killed while payments waited still appeals every one of them after its restart; the list is
// kept in memory too, read once when the store is made. The list an older till kept in
// "PosOrders/pending.appeal" (and its pay-number files) is taken in then, once.
#pragma once

#include "checkout/snapshot/OrderSnapshotStore.h"

#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

namespace checkout {

class PendingAppealStore
{
public:
    //! The older till's list inside the snapshot folder; the dot keeps it apart from every
    //! snapshot name.
    static constexpr const char *kFileName = "pending.appeal";
    //! The most orders the list holds when it is read.
    static constexpr std::size_t kMaxOrders = 200;

    //! The orders waiting in the money journal of the program folder, read at once (an older
    //! till's files taken in first).
    explicit PendingAppealStore(const std::filesystem::path &programDir);

    //! Oldest first.
    std::vector<std::string> OrderNos() const;
    bool Contains(const std::string &orderNo) const;
    //! Adds the number once. False with `error` when the journal could not be written (the
    //! number is kept in memory all the same).
    bool Add(const std::string &orderNo, std::string &error);
    //! Forgets the number; a journal that cannot be written is logged.
    void Remove(const std::string &orderNo);

private:
    OrderSnapshotStore m_snapshots;
    mutable std::mutex m_lock;
    std::vector<std::string> m_orderNos;
};

} // namespace checkout
