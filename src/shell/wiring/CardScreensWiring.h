// The member-card screens joined to the till: the card screens' port with the card-user input
// dialog and the card medium choice over the till's prompt, card settings, member centre and
// payment service; the checkout's card rows over them; the sale screen's card management.
#pragma once

#include "cards/input/CardUserInputModel.h"

namespace shell {

class TAppContext;
class TShellStartupSteps;

//! The card-user input dialog's environment in the running till (read at every call: the
//! prompt comes late).
cards::CardUserInputEnv TillCardUserInputEnv(TShellStartupSteps &steps, TAppContext &context);

//! The holder data screen of the card screens for a card user the caller has; true on OK.
bool ShowTillModifyCustInfoForm(const model::TCardUser &card);

//! Registers the card screens for the run and fills the checkout's card rows.
void WireCardScreens(TShellStartupSteps &steps, TAppContext &context);

} // namespace shell
