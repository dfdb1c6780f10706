// The card journal's resolver of the point-exchange undos the member detail screen started,
// over the till's member-centre and business-server clients.
#pragma once

namespace shell {

//! Registers the resolver of the point-exchange undos the journal holds.
void RegisterUnConsumePointRecovery();

} // namespace shell
