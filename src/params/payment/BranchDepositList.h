// The head office's list of branches whose card deposits paid to its account stay on their own
// orders: a comma-separated text of branch numbers at a configured address, read once per run.
#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <string>

namespace params {

//! Where the list lives when nothing else is set: the client-resource server's text of the
//! tenant the list was made for.
inline constexpr const char *kBranchDepositListPath = "/Bramble/60451/branch_deposit.txt";

class TBranchDepositList
{
public:
    //! Reads the text at the address; raises when it cannot.
    using Reader = std::function<std::string(const std::string &address)>;

    //! The list's address (empty: it cannot be read) and its reader (null: an HTTP GET).
    void Configure(std::string address, Reader reader = {});
    //! 1 when the branch is in the list, 2 when it is not, 0 when the list could not be read
    //! (no address, a failed read or an empty text). The first ask reads the list; its answer
    //! is kept for the rest of the run.
    int IsBranchInDepositList(int branchNum);

private:
    int Read(int branchNum) const;

    mutable std::mutex m_lock;
    std::string m_address;
    Reader m_reader;
    std::optional<int> m_answer;
};

} // namespace params
