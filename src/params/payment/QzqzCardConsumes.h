// The partner chain's stored card (tenders with `PaymentCustNum` -2) at the chain: after a
// settlement its payments are taken and the refunds met in the sale given back; when a saved
// order is reversed its payments are given back. A call whose answer is lost or unclear is
// checked in the chain's pay log before it is sent again (at most three attempts, 3 s apart), so
// a card is never charged twice for one tender. Nothing here raises; what failed is logged and
// the tender stays as it was.
//
// A payment goes on the money journal (kind "qzqzCardPay") under the sale's number, the one the
// chain keeps it by, in flight before its first byte: an answer that proves nothing, and a
// refusal, are read back in the chain's pay log (held with the tender's money: paid; no payment
// of the sale: not paid, sent again under the same number; a read that fails, or a record of
// another amount: unknown, the entry kept and never sent again unread). The login's resolve reads
// such an entry back the same way and stores the tender paid when the chain holds it. A manager's
// finding that stands in for a pay log that cannot tell carries no record of the chain: found
// taken, the entry is kept as done (never paid again, never taken as unpaid) until the pay log
// gives the record the tender is stored with; found not taken, the tender stays unpaid.
#pragma once

#include "core/TDateTime.h"
#include "core/prompt/IScheduler.h"
#include "model/sales.h"
#include "params/money/MoneyJournal.h"
#include "services/jsonrpc/PeerOutcome.h"
#include "services/posorder.h"
#include "services/rpc/GiftRpcService.h"

#include <chrono>
#include <functional>
#include <string>
#include <vector>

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
    //! Where each payment is journalled under its number while it goes out; null: not kept.
    const TMoneyJournal *Journal = nullptr;
};

//! The journal kind of a chain-card payment of a sale.
inline constexpr const char *kQzqzCardPayJournalKind = "qzqzCardPay";

//! How one chain-card payment ended: its number (the sale's), its money and the one outcome.
struct QzqzConsumeOutcome
{
    std::string Number;
    double Money = 0;
    services::TPeerOutcome Outcome;
};

//! Saves (`cancel` off) or cancels (`cancel` on) the chain-card tenders among `tenders`; true
//! when at least one was saved or cancelled. A payment fills the tender's `PaymentMachine`,
//! `PaymentPaid`, `PaymentBalance` 0, `PaymentTransactionNo` and `PaymentCardBalance` (the
//! balance after it). `outcomes` (when given) receives the outcome of every payment sent or read
//! back.
bool SaveQzqzCardConsumes(model::TPaymentArray &tenders, bool cancel, const QzqzCardPorts &ports,
                          std::vector<QzqzConsumeOutcome> *outcomes = nullptr);

//! The entry of a chain-card payment, numbered (its stage for the caller to set).
TMoneyEntry QzqzPayEntry(const model::TPayment &tender, core::TDateTime now);

//! The login's read-back of a chain-card payment left open: held with the tender's money, the
//! tender is stored paid (completed); proven not held, the entry goes (the tender stays unpaid);
//! cannot tell, it stays.
TMoneyResolution ResolveQzqzCardPay(TMoneyEntry &entry, const TMoneyJournal &journal, const QzqzCardPorts &ports);

} // namespace params
