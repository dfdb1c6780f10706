// The checkout's member-card tenders joined to the till: the card-debit service after the
// commit over the member-card screens' ports, and the parts of the sale screen's card
// settlement. The ports live in the application context and are filled by the card screens;
// while their debit rows are empty the service counts as missing, so the settlement keeps
// refusing a sale that needs a card debit.
#pragma once

#include "checkout/cards/CardSettlementFlow.h"
#include "checkout/ports/ICardTenderPorts.h"

namespace checkout {
class AfterCommitServices;
}

namespace shell {

//! Registers the card-debit service ("ShowCardConsumeForm") over `ports` (read at every run).
void RegisterCardTenderServices(checkout::AfterCommitServices &services,
                                const checkout::TCardTenderPorts &ports);

} // namespace shell
