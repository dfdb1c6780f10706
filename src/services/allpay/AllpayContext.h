// What every request to the aggregated payment service needs of the till besides its
// arguments: the till's own book code and branch, the outside account of its POS machine
// record, the configured tenant lists, and the sources of time, random texts and refund
// numbers. Tests give fixed ones; the shell gives the running till's.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace config {
class TTenantLists;
}

namespace core {
class IClock;
class TDateTime;
} // namespace core

namespace services::allpay {

class TRefundNumbers;

struct TAllpayContext
{
    std::string TillBookCode;
    int TillBranchNum = 0;
    //! The outside account id of the till's POS machine record; empty when it has none.
    std::string OutAccountId;
    //! Null: the built-in lists.
    const config::TTenantLists *TenantLists = nullptr;
    //! Null: the wall clock.
    const core::IClock *Clock = nullptr;
    //! Null: a new GUID as 32 upper-case hexadecimal digits.
    std::function<std::string()> NewRandom;
    //! The run's refund numbers; a refund without one is refused.
    TRefundNumbers *RefundNumbers = nullptr;

    core::TDateTime Now() const;
    std::string Random() const;
    bool InList(std::string_view list, std::string_view bookCode) const;
    TRefundNumbers &Refunds() const;
};

} // namespace services::allpay
