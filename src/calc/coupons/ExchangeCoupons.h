// The coupons the till makes outside market actions: coupons a member buys with points (one per
// exchange unit), with or without the member centre's exchange rule, and the exchange coupon of
// negative value that balances a card deposit paid with it. User-interface thread.
#pragma once

#include "core/TDateTime.h"
#include "model/cards.h"
#include "model/promotions.h"

#include <functional>
#include <memory>
#include <string>

namespace core {
class IPrompt;
}
namespace services {
class ITicketSendService;
class IPOSOrderService;
} // namespace services

namespace calc::coupons {

struct ExchangeCouponContext
{
    //! Stores a send (and marks the store numbers its coupons use, in the same transaction).
    services::ITicketSendService &Local;
    //! The day's coupon counter.
    services::IPOSOrderService &Orders;
    core::IPrompt &Prompt;
    const core::IClock &Clock;
    std::string BookCode;
    int BranchNum = 0;
    std::string BranchName;
    int PosMachineNum = 0;
    //! The logged-in user's name.
    std::string UserName;
    //! The current shift's business day.
    std::string BizDay;
    //! Up to n numbers of the coupon number store.
    std::function<std::unique_ptr<model::TTicketStoreArray>(int count)> TakeNumbers;
    //! Marks numbers taken from the store used.
    std::function<void(const model::TTicketStoreArray &numbers)> MarkNumbersUsed;
    //! The till's coupon number prefix.
    std::function<std::string()> NumberPrefix;
    //! A new 32-digit id.
    std::function<std::string()> NewUuid;
};

//! The coupons a point exchange buys, prepared for the points screen to store; null when the
//! exchange is below one unit.
std::unique_ptr<model::TTicketSend> SendPointExchangeTickets(const model::TConsumePoint &exchange,
                                                             const model::TTicketParam &type,
                                                             const std::string &phone,
                                                             const std::string &customerId,
                                                             ExchangeCouponContext &context);

//! As SendPointExchangeTickets under the member centre's exchange rule (its validity and
//! coupon action), numbered from the store, and stored; null below one unit or when storing
//! failed (shown to the cashier).
std::unique_ptr<model::TTicketSend> SendPointExchangeTicketsByRule(const model::TConsumePoint &exchange,
                                                                   const model::TTicketParam &type,
                                                                   const model::TPointOrderDetail &rule,
                                                                   const std::string &customerId,
                                                                   const std::string &phone,
                                                                   ExchangeCouponContext &context);

//! The exchange coupon of a card deposit: one coupon of the deposit's money negated, its number
//! (also through `couponNumber`) from the store, else the prefix and the day's counter.
std::unique_ptr<model::TTicketSend> CreateDepositExchangeTicketSend(const model::TCardDeposit &deposit,
                                                                    std::string &couponNumber,
                                                                    const model::TTicketParam &type,
                                                                    const std::string &customerId,
                                                                    const std::string &phone,
                                                                    double salePrice,
                                                                    ExchangeCouponContext &context);

//! The next number of the till's own sequence: the day's stored counter plus 1, else the number
//! after the prefix of the greatest stored coupon number plus 1, else 1.
int NextCouponSequence(const std::string &prefix, ExchangeCouponContext &context);

} // namespace calc::coupons
