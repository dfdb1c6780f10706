// The order whose online payment waits for an appeal: set by the online settlement before it
// pays, read by the recovery at the next online settlement, cleared once the order is settled,
// voided, suspended or recalled. Kept in memory and in a small file beside the snapshots, so a
// till killed while a payment waited still appeals that order after its restart.
#pragma once

#include <filesystem>
#include <mutex>
#include <string>

namespace checkout {

class PendingAppealStore
{
public:
    //! Inside the snapshot folder; the dot keeps it apart from every snapshot name.
    static constexpr const char *kFileName = "pending.appeal";

    //! The number kept in "PosOrders/pending.appeal" of the program folder, read at once.
    explicit PendingAppealStore(const std::filesystem::path &programDir);

    std::string OrderNo() const;
    //! False with `error` when the file could not be written (the number is kept in memory
    //! all the same).
    bool Set(const std::string &orderNo, std::string &error);
    //! Forgets the number; a file that cannot be removed is logged.
    void Clear();

private:
    std::filesystem::path m_file;
    mutable std::mutex m_lock;
    std::string m_orderNo;
};

} // namespace checkout
