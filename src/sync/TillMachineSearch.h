// This PC among the branch's POS machines: the first machine whose terminal id is one of the
// PC's identifiers gives the till its machine number, its index (the machines with a
// storehouse counted up to it) and its sequence (the issued one when that is greater).
#pragma once

#include "sync/SyncHost.h"

#include <string>

namespace services {
class IPosMachineService;
}

namespace synch {

//! Fills `till` from the matching machine and stores it in the host; the machine's terminal id,
//! empty when no machine matches (then `till` is left as it was).
std::string
FindTillMachine(ISyncHost &host, services::IPosMachineService &machines, TTillMachine &till);

} // namespace synch
