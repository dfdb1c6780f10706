#include "shell/wiring/CardDetailWiring.h"

#include "cards/detail/UnConsumePointRun.h"
#include "params/members/CardOpJournal.h"

namespace shell {

void RegisterUnConsumePointRecovery()
{
    params::RegisterCardOpResolver(cards::kUnConsumePointJournalKind,
                                   [](params::TCardOpEntry &entry, const params::TCardOpJournal &journal) {
                                       return cards::ResolveUnConsumePointEntry(entry, journal,
                                                                                cards::UnConsumePointCentreOfTill());
                                   });
}

} // namespace shell
