// The partner chain's stored card after the commit: the settlement's slot takes the payments of
// the sale's chain-card tenders (and gives back the refunds met in it) at the chain. The slot
// may run again after a restart: it then asks the chain's pay log before it sends anything. Each
// payment is journalled under the sale's number while it goes out, and the login's resolve reads
// one left open back in the chain's pay log.
#pragma once

#include "core/TDateTime.h"
#include "core/prompt/IScheduler.h"
#include "model/sales.h"
#include "services/rpc/GiftRpcService.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace checkout {
class AfterCommitServices;
}

namespace shell {

//! What the slot works with; every member left empty takes the till's own.
struct QzqzCardWiringParts
{
    //! The chain's client; empty: over the host's callers.
    std::function<std::unique_ptr<services::rpc::IGiftRpcService>()> Gift;
    //! The waits between attempts, with the loop that runs until one is over; empty: the
    //! user-interface timers and message loop.
    core::IScheduler *Scheduler = nullptr;
    std::function<void(const std::function<bool()> &due)> RunUntil;
    const core::IClock *Clock = nullptr;
    //! The till's machine identifier the paid tender carries.
    std::function<std::string()> MachineId;
    //! The business server's copy of the paid tender; empty: "BizJsonRPC.updatePaymentV2".
    std::function<void(model::TPayment &payment)> UpdateRemotePayment;
    //! The program folder whose money journal keeps the payments; empty: the till's.
    std::filesystem::path ProgramDir;
};

//! The settlement's slot, and the login's resolver of the payments left open.
void RegisterQzqzCardServices(checkout::AfterCommitServices &services, QzqzCardWiringParts parts = {});

//! The chain-card consumptions of a stored refund given back at the chain (each asked for in the
//! chain's pay log before it is sent again). Never raises.
void CancelQzqzCardConsumes(model::TPaymentArray &tenders, QzqzCardWiringParts parts = {});

} // namespace shell
