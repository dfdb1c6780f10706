// The anonymous (bearer) coupons of a stored sale, written off at the coupon centre in one upload
// that creates them there already used. They carry no number of their own (no barcode, no print
// number, no id), and the centre keeps them under the bill they were used by, so the operation is
// the upload, under the till's own number for it: the bill's. Its journal entry goes in flight,
// with the coupons as sent and their value, before the first byte; the centre's empty answer is
// the one proof, and anything else (a lost reply, an error object, a code in place of the answer)
// is read back by that number (the coupons the centre holds under the bill, marked "不记名券" and
// used): held, the till marks the lines written off; none, the refusal stands or, at the login,
// the same coupons go once more while the till still holds the sale as sold; cannot tell, the
// operation stays unknown, named with its number and value, and read back before anything is sent
// again. A refund or a reversal gives nothing of them back: the centre's coupons stay used.
#pragma once

#include "params/money/MoneyJournal.h"

#include <string>

namespace model {
class TPosOrder;
class TTicketSendDetailArray;
} // namespace model

namespace calc::coupons {

struct CouponWriteOffContext;

inline constexpr const char *kAnonymousCouponsJournalKind = "anonymousCoupons";
//! The memo of an anonymous coupon as the till sends it and the centre keeps it.
inline constexpr const char *kAnonymousCouponMemo = "不记名券";

//! Writes the coupons off for the stored order: `value` is what they took off the sale. True once
//! the centre is proven to hold them (the order's anonymous lines then stored written off, and
//! marked so in `order`). False when the centre refused them (the cashier told where to finish it,
//! unless `retry`) or the outcome is unknown (kept in the journal, the cashier told its number and
//! value, never sent again unread). `retry`: the shift close's second pass and the settlement's
//! recovery, which read the centre first and send only coupons proven not held there.
bool RunAnonymousCoupons(model::TPosOrder &order,
                         const model::TTicketSendDetailArray &coupons,
                         double value,
                         bool retry,
                         CouponWriteOffContext &context);

//! The login's resolver: an entry done is recorded; one in flight or unknown is read back by its
//! number. Held, the lines are stored written off: completed. Proven not held, the coupons go
//! once more under the same number while the till still holds the sale as sold with the lines
//! open, else it is closed. Cannot tell: pending, named with its number and value.
params::TMoneyResolution ResolveAnonymousCoupons(params::TMoneyEntry &entry,
                                                 const params::TMoneyJournal &journal,
                                                 CouponWriteOffContext &context);

} // namespace calc::coupons
