// A channel refund a person found given ("资金已发生") while its read-back could not tell: his
// word made the operation's records (the card's reversal, the reversing income, the refund's log)
// as though the money went back. When the check of his finding then hears from the payment
// service that it holds no such refund, nobody gave the customer that money: the refund is sent
// again under its own refund number (the service takes a refund number once, so a resend can
// never give it twice) and the records stand as his finding made them; nothing is recorded again
// at the till. A refund the service refuses outright is named for a person with its number and
// amount. The entry keeps that its refund is owed, so a later login (no check living any more)
// reads it back and sends it again under the same number, never drops it as "nothing moved".
#pragma once

#include "params/money/MoneyJournal.h"
#include "services/jsonrpc/PeerOutcome.h"

#include <functional>
#include <optional>
#include <string>

namespace params {

//! Sends the entry's channel refund again under its pay and refund numbers (RefundPayNo,
//! RefundNo), its Amount the money: the service's outcome (may raise: taken as not learnt).
using TRefundAgain = std::function<services::TPeerOutcome(const TMoneyEntry &entry)>;

//! What a road whose refund's read-back answered `answer` does where a person's finding made its
//! records. Nullopt: no such records stand (no check of a finding runs, none began on this entry):
//! the road takes that answer's own path. Otherwise the entry's resolution:
//!  - held, after a resend owed: Completed (the records stand);
//!  - not held: sent again under its number (`again`): Completed when the service gave it back;
//!    Pending when its outcome is not learnt or it never left (read back at the next login, sent
//!    again only once that read-back proves it still missing); Completed with what is left for a
//!    person in the completed note (number, amount, the service's words) when the service refused
//!    it or the road has no way to send it;
//!  - cannot tell: Pending once a resend is owed (noted), else nullopt.
//! `what` names the operation in the log.
std::optional<TMoneyResolution> RefundFoundGivenAnswered(services::EHeld answer, TMoneyEntry &entry,
                                                         const TMoneyJournal &journal, const TRefundAgain &again,
                                                         const std::string &what);

//! Whether the entry's refund, found given by a person, was proven missing and is owed again.
bool RefundOwedAgain(const TMoneyEntry &entry);

} // namespace params
