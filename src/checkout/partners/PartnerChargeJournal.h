// The partner charges of orders not settled yet, in the settlement journal of their order
// (stage "partner"): a charge taken in a partner dialog is written before the dialog closes, so
// a till that stops before the sale is settled still knows what the customer paid. The order's
// next checkout puts the journaled tenders back instead of charging again; a refund drops its
// charge; the settle replaces the file with its own.
#pragma once

#include "checkout/settle/SettleJournal.h"

#include <memory>
#include <string>
#include <vector>

namespace checkout {

class PartnerChargeJournal
{
public:
    explicit PartnerChargeJournal(const SettleJournal &journal);

    //! A charge of `order` (numbered) under `reference`; `tender` is not on the order yet.
    //! `unknown`: its answer never came (a programme without a pay log). Raises when the file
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

private:
    const SettleJournal &m_journal;
};

} // namespace checkout
