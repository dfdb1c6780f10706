// The online payments of the sale as entries of the money journal, kind "onlinePay", one per
// payment under the number it was sent under, the order's number and the payment's amount in the
// entry. A payment the cashier gave up whose reversal did not complete is such an entry: money
// that may have been taken for a sale the till no longer holds, so it is never settled as a sale;
// it is read back under its own number and given back (or closed when the read-back proves
// nothing was taken), and named with its number and amount at every login until then.
#pragma once

#include "params/money/MoneyJournal.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace model {
class TPosOrder;
}

namespace checkout {

//! A payment given up whose money may still be taken.
struct GivenUpOnlinePayment
{
    std::string PayNo;
    std::string OrderNo;
    double Amount = 0;
    //! What the reversal is sent with, from the order the payment was sent for.
    std::string SystemBookCode;
    int BranchNum = 0;
    std::string Operator;
    std::string Time;
};

class OnlinePayJournal
{
public:
    static constexpr const char *kKind = params::moneykind::kOnlinePay;
    static constexpr const char *kGivenUpText = "已放弃的线上支付";

    //! The journal of the program folder.
    explicit OnlinePayJournal(const std::filesystem::path &programDir);

    //! Keeps the payment sent under `payNo` for `order` as given up; false with the reason in
    //! `error` when the entry could not be written.
    bool GiveUp(const model::TPosOrder &order, const std::string &orderNo, const std::string &payNo, double amount,
                std::string &error) const;
    //! The given-up payments still open, oldest first; an unreadable entry is moved to "bad/".
    std::vector<GivenUpOnlinePayment> GivenUp() const;
    //! The entries of this kind that could not be read, as kept in "bad/": named at every login.
    std::vector<std::string> BadFiles() const;
    bool IsGivenUp(const std::string &payNo) const;
    //! Closes a given-up payment: given back, or proven never taken.
    void Close(const std::string &payNo) const;
    //! Keeps why a given-up payment is still open.
    void Note(const std::string &payNo, const std::string &error) const;

    const params::TMoneyJournal &Journal() const { return m_journal; }

private:
    params::TMoneyJournal m_journal;
};

//! The order a reversal of the given-up payment is sent for.
std::unique_ptr<model::TPosOrder> OrderOfGivenUp(const GivenUpOnlinePayment &payment);

} // namespace checkout
