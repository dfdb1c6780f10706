// A coupon of the coupon centre written off for a stored sale, and given back when the sale is
// refunded or reversed. Each is one money operation under the till's own number: the bill and the
// coupon ("<bill>/<coupon>"), the give-back's the refund's number (the sale's own for a reversal)
// and the coupon. Its journal entry goes in flight before the first byte; the centre's answer is
// the one outcome, and whatever does not prove the work done (a lost reply, an error object, an
// answer that is not the channel's name) is read back by the coupon's number before anything is
// sent again: the centre shows the coupon used by the bill (written off) or not (given back). A
// read-back that cannot tell leaves the operation unknown, kept under its number, named with the
// coupon's value at the login and read back there before anything else touches the coupon.
#pragma once

#include "params/money/MoneyJournal.h"

#include <string>

namespace model {
class TPosOrder;
class TPosOrderDetail;
} // namespace model

namespace calc::coupons {

struct CouponWriteOffContext;

inline constexpr const char *kCouponWriteOffJournalKind = "couponWriteOff";
inline constexpr const char *kCouponGiveBackJournalKind = "couponGiveBack";

//! The number a coupon's write-off or give-back goes under: the document's number and the coupon's.
std::string CentreCouponOperationNo(const std::string &documentNo, const std::string &coupon);

//! Writes the coupon of the line off for the stored order (`giveBack` false), or gives it back
//! for the document `giveBackNo` (the refund's number; empty: the order's own, a reversal). True
//! once the centre is proven to hold it: written off, the line is stored so; given back, the
//! context's record of it is kept. False when the centre refused it (the cashier told where to
//! finish it) or its outcome is unknown (kept in the journal, the cashier told its number and
//! amount, never sent again unread). `retry`: the shift close's second pass, which tells the
//! cashier nothing of a refused write-off.
bool RunCentreCoupon(model::TPosOrder &order,
                     model::TPosOrderDetail &line,
                     bool giveBack,
                     const std::string &giveBackNo,
                     bool retry,
                     CouponWriteOffContext &context);

//! The login's resolver of both kinds: an entry in flight or unknown is read back by the coupon's
//! number. Held, the till's record follows (the line stored written off; the give-back recorded):
//! completed. Proven not held, the operation is sent once more under its number where the till
//! still holds its document (the sale as sold; the refund stored, or the sale stored reversed for a
//! reversal), else closed. Cannot tell:
//! pending, named with its number and the coupon's value.
params::TMoneyResolution ResolveCentreCoupon(params::TMoneyEntry &entry,
                                             const params::TMoneyJournal &journal,
                                             CouponWriteOffContext &context);

} // namespace calc::coupons
