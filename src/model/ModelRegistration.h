// Makes every record, array and the server error class of the service model
// known to the remote-call runtime, so replies can name them. Called once at
// start-up before the first remote call, and once at the end.
#pragma once

#include "model/runtime/TROClassInfo.h"

#include <vector>

namespace model {

//! The 326 record classes in registration order.
std::vector<const TROClassInfo *> ModelRecordClasses();
//! The 302 array classes, ASCII letters folded, alphabetical.
std::vector<const TROClassInfo *> ModelArrayClasses();

//! Records, then arrays, then ERemoteException.
void RegisterModelClasses();
//! Withdraws the same classes in the same order.
void UnregisterModelClasses();

} // namespace model
