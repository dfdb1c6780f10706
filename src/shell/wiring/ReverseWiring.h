// The sale screen's reverse settlement joined to the till: the money channels over the
// checkout (the bank terminal in reversal mode, the online channel with the application's refund
// numbers, the partner programmes, the silent refund), the card-debit reversal of the card
// screens, and the checks, bookings and steps after the record over the till's services.
#pragma once

#include "sale/SalePorts.h"

#include <functional>
#include <memory>

namespace core {
class BackgroundJobs;
class IPrompt;
} // namespace core

namespace params {
class OnlinePayQueries;
}

namespace shell {

class TTillCheckout;

//! One online tender's refund of the reverse settlement through the online channel: done, a
//! refusal with the service's words, or unknown (the refund may have been booked: it stays
//! journaled under its number, and the cashier is told its amount).
services::TPeerOutcome ReverseOnlineRefund(params::OnlinePayQueries &queries,
                                         model::TPosOrder &order,
                                         const sale::TReverseOnlineRefund &refund);

//! The channels over the checkout of the moment (none yet: each answers failed with the
//! checkout's absence named); `cardDebits` reverses the card debits of an order; `prompt`
//! asks the cashier, by the terminal's slip, about a bank-card reversal whose answer never came.
std::unique_ptr<sale::IReverseChannels>
MakeTillReverseChannels(std::function<TTillCheckout *()> checkout,
                        std::function<services::TPeerOutcome(model::TPosOrder &)> cardDebits,
                        core::IPrompt &prompt);

//! The checks, bookings and steps after the record of the running till; `prompt` answers the
//! card and coupon routines' questions, `jobs` runs the point postings (null: the checkout's).
sale::TReversePorts TillReversePorts(std::function<TTillCheckout *()> checkout,
                                     core::IPrompt &prompt);

} // namespace shell
