// The POS machine and access-token calls of the retail POS server: the branch's machines, a
// new token, a renewed token and the machine's information update. Each is one call on the
// retail POS caller; the token calls leave the caller's time-out at 30 seconds on every path.
#pragma once

#include "model/settings.h"
#include "services/jsonrpc/RpcOperation.h"

#include <memory>
#include <string>

namespace services::retail {

//! PosMachineRPC.findByBranch: the machines of the till's branch (book and branch travel in
//! the identity headers, not in the params).
std::unique_ptr<model::TPosMachineArray>
FindByBranch(IJsonCallerProvider &provider, const std::string &bookCode, int branchNum);
//! PosMachineRPC.refreshToken: the machine record with the renewed token; null when the
//! reply holds none.
std::unique_ptr<model::TPosMachine> RefreshToken(IJsonCallerProvider &provider,
                                                 const std::string &bookCode,
                                                 int branchNum,
                                                 const std::string &terminalId,
                                                 const std::string &token,
                                                 const std::string &requestId);
//! PosMachineRPC.fetchToken: the machine record with a new token; null when none came.
std::unique_ptr<model::TPosMachine> FetchToken(IJsonCallerProvider &provider,
                                               const std::string &bookCode,
                                               int branchNum,
                                               const std::string &terminalId,
                                               const std::string &requestId);
//! PosMachineRPC.updatePosMachine with the machine's information update.
void UpdatePosMachine(IJsonCallerProvider &provider, const model::TPosMachine &machine);

} // namespace services::retail
