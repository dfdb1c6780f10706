// The orders whose online payment waits for an appeal: added by the online settlement before it
// pays, each kept under its own order number until its payment is resolved (settled, reversed,
// or found unpaid or refused), whatever other sales come in between. Kept in memory and in a
// small file beside the snapshots, one number a line, so a till killed while payments waited
// still appeals every one of them after its restart.
#pragma once

#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

namespace checkout {

class PendingAppealStore
{
public:
    //! Inside the snapshot folder; the dot keeps it apart from every snapshot name.
    static constexpr const char *kFileName = "pending.appeal";
    //! The most numbers the file is read with (a longer file is not this store's).
    static constexpr std::size_t kMaxOrders = 200;

    //! The numbers kept in "PosOrders/pending.appeal" of the program folder, read at once.
    explicit PendingAppealStore(const std::filesystem::path &programDir);

    //! Oldest first.
    std::vector<std::string> OrderNos() const;
    bool Contains(const std::string &orderNo) const;
    //! Adds the number once. False with `error` when the file could not be written (the
    //! number is kept in memory all the same).
    bool Add(const std::string &orderNo, std::string &error);
    //! Forgets the number; a file that cannot be written is logged.
    void Remove(const std::string &orderNo);

private:
    bool WriteLocked(std::string &error);

    std::filesystem::path m_file;
    mutable std::mutex m_lock;
    std::vector<std::string> m_orderNos;
};

} // namespace checkout
