// The gate of a card screen's key before it takes money for a card: an earlier operation of the
// same kind for the same card whose money may have moved (its payment never learnt) is read
// back first, under its own numbers, by its kind's resolver; while it stays open the key takes
// nothing, and the cashier is told its number and amount.
#pragma once

#include <string>

namespace core {
class IPrompt;
}
namespace params {
class TMoneyJournal;
}

namespace cards {

//! True when no operation of `kind` for the card user is left open (after its read-back);
//! false with `what` ("续卡", "换卡") and the open one's number and amount told.
bool SettleOpenCardOps(const params::TMoneyJournal *journal, const std::string &kind, int cardUserNum,
                       core::IPrompt &prompt, const std::string &what);

} // namespace cards
