// The partner chain's stored card (tenders with `PaymentCustNum` -2) at the chain: after a
// settlement its payments are taken and the refunds met in the sale given back; when a saved
// order is reversed its payments are given back. A call whose answer is lost or unclear is
// checked in the chain's pay log before it is sent again (at most three attempts, 3 s apart), so
// a card is never charged twice for one tender. Nothing here raises; what failed is logged and
// the tender stays as it was.
#pragma once

#include "core/TDateTime.h"
#include "core/prompt/IScheduler.h"
#include "model/sales.h"
#include "services/posorder.h"
#include "services/rpc/GiftRpcService.h"

#include <chrono>
#include <functional>
#include <string>

namespace params {

//! The wait between two attempts.
inline constexpr std::chrono::milliseconds kQzqzRetryDelay{3000};

struct QzqzCardPorts
{
    services::rpc::IGiftRpcService &Gift;
    //! The local order store: a paid tender of the active shift is stored again.
    services::IPOSOrderService &Orders;
    core::IScheduler &Scheduler;
    //! Keeps the till's messages going until `due()` is true (the wait of an attempt runs on
    //! `Scheduler`).
    std::function<void(const std::function<bool()> &due)> RunUntil;
    const core::IClock &Clock;
    std::string MachineId;
    //! The business server's copy of a paid tender of a sale ("BizJsonRPC.updatePaymentV2");
    //! whatever it raises is ignored. Empty: not sent.
    std::function<void(model::TPayment &payment)> UpdateRemotePayment;
    //! Asks the chain's pay log before the first attempt too: a repeat after the till stopped
    //! half way finds what the chain already booked instead of booking it again.
    bool AskIssuerFirst = false;
};

//! Saves (`cancel` off) or cancels (`cancel` on) the chain-card tenders among `tenders`; true
//! when at least one was saved or cancelled. A payment fills the tender's `PaymentMachine`,
//! `PaymentPaid`, `PaymentBalance` 0, `PaymentTransactionNo` and `PaymentCardBalance` (the
//! balance after it).
bool SaveQzqzCardConsumes(model::TPaymentArray &tenders, bool cancel, const QzqzCardPorts &ports);

} // namespace params
