// The write-off of a stored order's coupons at whoever issued them, and its reversal when a paid
// order is reversed or refunded. It runs after the sale is stored and never undoes it: a coupon
// that its issuer did not confirm stays open (for the shift close's retry or for handling by
// hand) and the result says so. Every issuer call is tried at most a fixed number of times, so
// the routine always ends. The coupon centre's coupons go through the money journal
// (CentreCoupons.h): a reply lost is read back by the coupon's number, never sent again unread;
// so do the anonymous coupons' upload (AnonymousCoupons.h), read back by the bill's number.
#pragma once

#include "core/TDateTime.h"
#include "model/sales.h"
#include "params/money/MoneyJournal.h"

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace core {
class IPrompt;
}
namespace params {
class PendingDocumentStore;
}
namespace services {
class IPOSOrderService;
}
namespace services::rpc {
class IPlatformCoupons;
class ICouponIssuers;
} // namespace services::rpc

namespace calc::coupons {

struct CouponWriteOffContext
{
    services::rpc::IPlatformCoupons &Platforms;
    services::rpc::ICouponIssuers &Centre;
    //! Stores a written-off coupon line.
    services::IPOSOrderService &Orders;
    core::IPrompt &Prompt;
    const core::IClock &Clock;
    std::string BookCode;
    int BranchNum = 0;
    //! The wait between two attempts; on the user-interface thread it lets the message loop run.
    std::function<void(std::chrono::milliseconds)> Wait;
    //! The branch's name, on the anonymous coupons sent up.
    std::string BranchName;
    //! Forwards the redemption of an electronic coupon (a line of the issuer "Brisel") to its
    //! message queue in the background; none: not forwarded.
    std::function<void(const model::TPosOrderDetail &line)> ForwardElectronicCoupon;
    //! Where each centre coupon's write-off and give-back, and the anonymous coupons' upload, is
    //! journalled under its number while it goes out (null: not kept).
    const params::TMoneyJournal *Journal = nullptr;
    //! Where a platform coupon's give-back is traced under the order's number while it goes out
    //! (null: not kept); a give-back refused or of unknown outcome stays there, named at the login.
    params::PendingDocumentStore *Trace = nullptr;
    //! The till's record of a coupon the centre holds given back (its line as sent, the give-back's
    //! number); none: not recorded.
    std::function<void(const model::TPosOrderDetail &line, const std::string &number)> RecordGivenBack = {};
    //! Told "coupon-sent <number>" once a centre coupon's entry is in flight, before its call, and
    //! "coupon-answered <number>" once the centre answered, before the till records anything (the
    //! crash tests stop there).
    std::function<void(const std::string &point)> Reached = {};
    //! Counts the centre coupons left unknown (the cashier told each with its number and amount).
    int LeftUnknown = 0;
};

//! The till's own record of a coupon given back at the centre: an operation log "消费券退回" under
//! the give-back's number with the coupon and its value.
void LogCouponGivenBack(const model::TPosOrderDetail &line, const std::string &number);

//! The issuer department of the electronic coupons whose redemption is forwarded.
inline constexpr const char *kElectronicCouponIssuer = "Brisel";

//! Writes the order's coupons off (`writeOff`) or reverses them. `retry` is the shift close's
//! second pass (coupons the centre already shows as used by this order are only marked, nothing
//! is reported to the cashier); `cancelAtPlatform` also cancels platform coupons on reversal;
//! `reverseOrderNo` is the reversing order's number for the coupon centre. False when some
//! coupon was not written off or reversed.
bool WriteOffOrderCoupons(model::TPosOrder &order,
                          bool writeOff,
                          bool retry,
                          bool cancelAtPlatform,
                          const std::string &reverseOrderNo,
                          CouponWriteOffContext &context);

//! The coupon-centre step of the write-off.
bool WriteOffCentreTickets(model::TPosOrder &order,
                           bool writeOff,
                           bool retry,
                           const std::string &reverseOrderNo,
                           CouponWriteOffContext &context);

//! The order's valid coupon lines that the coupon centre issued: with a ticket number, and a
//! memo that names no outside platform, no online shop and is not "全渠道会员".
std::vector<model::TPosOrderDetail *> GetIssuerCouponLines(model::TPosOrder &order);

} // namespace calc::coupons
