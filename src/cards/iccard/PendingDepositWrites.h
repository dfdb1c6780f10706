// The deposits saved at the till whose IC card write did not happen (an online payment's card
// that left the reader, an exchange the cashier gave up writing): the journal keeps each at its
// local stage with the card's serial, and the card is brought up to date at its next read. A
// card that already carries the deposit (a write that landed after all) is not written again.
#pragma once

#include "cards/iccard/IcCardRoutines.h"
#include "model/cards.h"
#include "params/members/StoredValueSave.h"

#include <cstdint>
#include <optional>

namespace cards {

//! What the card shows of a deposit made on it at a deposit count and balance: not yet made,
//! made, or neither (its balance moved otherwise, so a write could credit twice).
enum class CardShows { Nothing, TheDeposit, SomethingElse };
CardShows WhatTheCardShows(const platform::TCardData &card, const model::TCardDeposit &deposit);

using params::WriteDepositOnCard;

//! The journal's kind of an IC debit whose card write could not be read back: its record is
//! the booked consumption with the balance the card showed before the write.
inline constexpr const char *kIcConsumeJournalKind = "icConsume";

//! What the card shows of a debit made on it from a balance: not made, made, or neither.
CardShows WhatTheCardShows(const platform::TCardData &card, const model::TCardConsume &consume);

//! Settles the debits waiting for this card from what it shows: written when it lacks them,
//! dropped when it holds them, kept (and logged) when it shows neither; as WritePendingDeposits.
std::optional<IcReadResolution> WritePendingConsumes(const platform::TCardData &card, const IcCardParts &parts);

//! Writes the deposits waiting for this card: nothing when none waits; Proceed with the card's
//! numbers when written (read the card again); Stop, the cashier told, when a write failed again.
std::optional<IcReadResolution> WritePendingDeposits(const platform::TCardData &card, const IcCardParts &parts);

} // namespace cards
