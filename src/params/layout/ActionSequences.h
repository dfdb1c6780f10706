// The built-in button lists of the sale screen's three bars (main actions, input, member card)
// that an empty bar of the touch layout gets, and the button lists of PosConfig.xml as layout
// records. Every list returned is new and belongs to the caller.
#pragma once

#include "config/PosConfig.h"
#include "model/settings.h"

#include <memory>

namespace params {

//! The 34 default buttons of the main bar, ordered 1 to 34, without short-cut keys.
std::unique_ptr<model::TActionSequenceArray> GetDefaultActionSequences();
//! How the text typed into the sale screen's input box is taken: card number F5, phone F6,
//! pay code F7, IC card F8. The settings screen restores the input bar from it too.
std::unique_ptr<model::TActionSequenceArray> GetDefaultInputActionSequences();
//! How a member is entered. For the tenants whose card numbers double as IC card data the
//! third button reads the IC card (order 4, F8) instead of the activation code.
std::unique_ptr<model::TActionSequenceArray> GetDefaultCardActionSequences();
std::unique_ptr<model::TActionSequenceArray> GetDefaultCardActionSequences(bool icCardByNumber);
//! One layout button per entry of a PosConfig.xml button list, in list order.
std::unique_ptr<model::TActionSequenceArray>
ActionSequencesFromList(const config::TActionSequenceList &entries);

} // namespace params
