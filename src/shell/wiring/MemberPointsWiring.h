// The member points at the till: the order calculation asks the member centre's point rule
// (its rounding mode) and maximum multiple through its port, and the card screens' point
// computations ask the calculation's point promotions. After a member's sale the settlement
// posts the points paid with, the coin wallet's movements and the points earned, and fills
// the receipt's point balance; before it, the point payments are checked against the balance.
#pragma once

#include "params/members/PointPostings.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace calc {
class TCalcSession;
}
namespace checkout {
class AfterCommitServices;
}
namespace services::rpc {
class IGiftRpcService;
}

namespace shell {

//! Fills the session's member-centre point ports and registers the point-promotion multiple.
void ConnectMemberPoints(calc::TCalcSession &calculation);

//! The postings' pool and clients: the till's background pool for the point jobs, the clients
//! over the host's callers.
params::PointPostingPorts MemberPointPorts(core::BackgroundJobs &pool);
//! The order's change-wallet movement (given back with `reverse`) at the member service, the
//! card change stored locally.
void PostTillCoinWallet(model::TPosOrder &order, bool reverse, const std::function<std::string()> &machineId);

//! Registers the point payments, the coin wallet, the receipt's point balance and the earned
//! points after the commit (none repeatable: a posting begun before a crash is named to the
//! cashier, never sent twice), and the balance check of the point payments before it.
//! The point jobs run on `pool`, which must outlive the services. `machineId` gives the
//! till's machine identifier the wallet's movements carry.
void RegisterMemberPointServices(checkout::AfterCommitServices &services, core::BackgroundJobs &pool,
                                 std::function<std::string()> machineId);

//! Registers the gold-bean payment after the commit (not repeatable: beans begun before a
//! crash are named to the cashier), journalled in the money journal of `programDir` (empty: the
//! till's), and the login's resolver of a payment left open there. `gift` makes the partner
//! platform's client; empty: the client over the host's callers.
void RegisterGoldBeanServices(checkout::AfterCommitServices &services,
                              std::function<std::unique_ptr<services::rpc::IGiftRpcService>()> gift = {},
                              std::filesystem::path programDir = {});

} // namespace shell
