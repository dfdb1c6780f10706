// The card steps of a renewal or a replacement that the IC card on the reader did not take:
// the centre already holds the operation and its journal entry waits for this card (by its
// serial). The next read of the card makes the step before anything else: a renewal's new
// date, a replacement's whole card, or the marking of the card as the carrier of the
// electronic card user.
#pragma once

#include "cards/iccard/IcCardRoutines.h"

#include <optional>

namespace cards {

//! Nothing when no step waits for this card; Proceed with the card's numbers after a date or a
//! whole card was written (read it again), ReopenElectronic after a marking, Stop when the
//! card would not take the step again (the entry stays).
std::optional<IcReadResolution> WritePendingLifeCycleSteps(const platform::TCardData &card, const IcCardParts &parts);

} // namespace cards
