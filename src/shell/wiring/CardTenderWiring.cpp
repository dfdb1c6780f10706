/*
 * Gives the checkout's card-debit slot a getter onto the caller's ports, captured by reference, so
 * the ports must outlive the registered service.
 */
#include "shell/wiring/CardTenderWiring.h"

#include "checkout/cards/CardConsumeSlot.h"
#include "checkout/settle/AfterCommitServices.h"

namespace shell {

void RegisterCardTenderServices(checkout::AfterCommitServices &services,
                                const checkout::TCardTenderPorts &ports)
{
    checkout::CardConsumeSlotParts parts;
    parts.Ports = [&ports] { return &ports; };
    checkout::RegisterCardConsumeSlot(services, std::move(parts));
}

} // namespace shell
