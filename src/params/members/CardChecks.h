// The checks of a card user record before a card operation goes on: its state against the
// operation, and for the electronic use of a card the number given against the record (an IC
// card is never paid by number; a tip the centre attached to the card is asked about).
// Dialogs go through the given prompt; the printed numbers reach the log with their last four
// characters only.
#pragma once

#include "core/prompt/IPrompt.h"
#include "model/cards.h"
#include "model/state.h"

#include <string>

namespace params {

//! "发卡" needs the state code 1, "回收" a state without the recycled bit 8, every other
//! operation (also none) the state code 3. `message` holds the refusal.
bool CheckCardUserState(const model::TCardUser *card, const std::string &operation, std::string &message);

//! Whether a card may be used by the number given (a payment code or a typed number).
bool CheckCardPrintedNum(const model::TCardUser *card, const std::string &number, std::string &message,
                         core::IPrompt &prompt);

} // namespace params
