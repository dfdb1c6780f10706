// The partner charges of orders not settled yet, in the settlement journal of their order
// (stage "partner"): a charge is written in flight, with its amount and under the reference the
// programme is paid under, before the programme is called, and its answer marks it taken or
// removes it, so a till that stops inside the call or before the sale is settled still knows
// what the customer may have paid. The order's next checkout puts the taken tenders back instead
// of charging again; the login reads the ones in flight back by the programme's pay log; a
// refund drops its charge; the settle replaces the file with its own.
#pragma once

#include "checkout/settle/SettleJournal.h"
#include "services/jsonrpc/PeerOutcome.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace services::rpc {
class IGiftRpcService;
}

namespace checkout {

//! What a programme's pay log proves of a charge it holds: its log id and (a gift company's)
//! outer log id, as the tender keeps them.
struct PartnerPaidProof
{
    std::string PaymentLogId;
    std::string OutLogId;
};

//! The read-back of a charge whose answer never came: held (with its proof), not held, or
//! cannot tell (a programme without a pay log always cannot).
using PartnerPayLogRead = std::function<services::EHeld(const JournalPartnerCharge &charge, PartnerPaidProof &proof)>;

//! The read-back by the programmes' pay logs of the book `bookCode`, over the client `gift` makes.
PartnerPayLogRead PartnerPayLogReadBack(std::function<std::unique_ptr<services::rpc::IGiftRpcService>()> gift,
                                        std::function<std::string()> bookCode);

//! What the read-back of an entry's charges in flight did to them.
struct PartnerReadBack
{
    std::vector<JournalPartnerCharge> Taken;
    std::vector<JournalPartnerCharge> Dropped;
};

//! Reads every charge of the entry whose money may have moved back: one the programme holds is
//! taken (its tender gets the log ids and goes back on the order's next checkout), one it proves
//! it does not hold is removed with its tender; one it cannot tell of stays as it is.
PartnerReadBack ReadBackOpenCharges(SettleJournalEntry &entry, const PartnerPayLogRead &read);

class PartnerChargeJournal
{
public:
    explicit PartnerChargeJournal(const SettleJournal &journal);

    //! Before the programme is called: the charge of `order` (numbered) under `reference`, the
    //! tender as it will be taken (without the programme's log id), in flight. Raises when it
    //! cannot be written (and then nothing may be charged): also when the order's journal holds
    //! its settle.
    void Begin(const model::TPosOrder &order,
               const model::TPayment &tender,
               const std::string &reference);
    //! The answer of a charge of `order` (numbered) under `reference`: taken (`unknown` false),
    //! or its answer never came (a programme without a pay log); it replaces the charge in
    //! flight under that reference. `tender` is not on the order yet. Raises when the file
    //! cannot be written.
    void Keep(const model::TPosOrder &order,
              const model::TPayment &tender,
              const std::string &reference,
              bool unknown);
    //! The journaled tenders of the order it does not hold (charges whose answer never came
    //! are not put back).
    std::vector<std::unique_ptr<model::TPayment>> Restore(const model::TPosOrder &order) const;
    //! A charge whose answer never came under the reference, or under its order's number.
    bool IsUnknown(const std::string &reference) const;
    //! A charge given back: dropped from its file (the file goes with its last charge).
    void Forget(const model::TPayment &tender);
    //! A charge the programme proved it did not take: the one of `tender`'s programme in flight
    //! (or unknown) under `reference` of `order` is removed.
    void Drop(const model::TPosOrder &order, const model::TPayment &tender, const std::string &reference);

private:
    enum class Answer { InFlight, Taken, Unknown };
    void Record(const model::TPosOrder &order,
                const model::TPayment &tender,
                const std::string &reference,
                Answer answer);

    const SettleJournal &m_journal;
};

//! Removes the charge of the entry in flight (or unknown) of the tender `tender` under
//! `reference`, and its tender from the journaled order: false when it holds none.
bool RemoveOpenCharge(SettleJournalEntry &entry, const std::string &tender, const std::string &reference);

} // namespace checkout
