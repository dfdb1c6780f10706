// The checks of a card user record before a card operation goes on: its state against the
// operation, and for the electronic use of a card the number given against the record (an IC
// card is never paid by number; a tip the centre attached to the card is asked about).
// Dialogs go through the given prompt; the printed numbers reach the log with their last four
// characters only.
#pragma once

#include "core/prompt/IPrompt.h"
#include "model/cards.h"
#include "model/state.h"
#include "platform/cards/IIcCardReader.h"

#include <memory>
#include <string>

namespace params {

//! The card user's state code and name (0 and empty without a state).
int CardUserStateCode(const model::TCardUser &card);
std::string CardUserStateName(const model::TCardUser &card);

//! "发卡" needs the state code 1, "回收" a state without the recycled bit 8, every other
//! operation (also none) the state code 3. `message` holds the refusal.
bool CheckCardUserState(const model::TCardUser *card, const std::string &operation, std::string &message);

//! Whether a card may be used by the number given (a payment code or a typed number).
bool CheckCardPrintedNum(const model::TCardUser *card, const std::string &number, std::string &message,
                         core::IPrompt &prompt);

// The cloud checks compare the server's record of a card with what the till sees. A refusal
// warns its text, shows it, drops the cached remote card user, clears the checked-card cache
// and answers false; no check raises.

//! The state, lock and tip part for a card user just read from the server; true for none.
bool CloudCheckCardUserState(std::unique_ptr<model::TCardUser> card, core::IPrompt &prompt);

//! The full check of an IC card's server record against the data read from the card. A card
//! whose balance matches is kept as the checked card, and its next check (same card user
//! number) skips the balance steps once. A strict-balance tenant refuses a card whose balance
//! differs from the server's.
bool CloudCheckCardUser(std::unique_ptr<model::TCardUser> card,
                        const platform::TIcCardData &onCard,
                        core::IPrompt &prompt);

//! The checked-card cache: one process-wide copy, guarded by a mutex.
void StoreCheckedCardUser(const model::TCardUser &card);
//! A copy of the checked card; null when none is kept.
std::unique_ptr<model::TCardUser> CheckedCardUser();
void ClearCheckedCardUser();

} // namespace params
