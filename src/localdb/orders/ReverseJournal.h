// The table "pos_reverse_journal": the record of what each reverse settlement gave back, once it
// is stored (the payment rows go with the anti-settlement: this is where the refund's number and
// the voided slips stay): one row per order opening its reversal and one per channel, "saved".
// The steps in flight are kept in the money journal. An older till kept them here too ("sent"
// before a channel's call, "done" after it): those rows are read once, for the reversals it left
// open, and deleted when they have become journal entries.
#pragma once

#include "core/TDateTime.h"

#include <string>
#include <vector>

namespace localdb {

class TShopDBPool;

inline constexpr const char *kReverseSent = "sent";
inline constexpr const char *kReverseDone = "done";
inline constexpr const char *kReverseSaved = "saved";
//! The row that opens an order's journal (its channel name).
inline constexpr const char *kReverseOrderRow = "单据";
//! The state of the opening row until the reversal is saved.
inline constexpr const char *kReverseOpen = "open";

struct TReverseJournalRow
{
    std::string OrderNo;
    std::string Channel;
    std::string TenderName;
    std::string PayNo;
    std::string RefundRef;
    double Amount = 0;
    std::string State;
    core::TDateTime OpenedTime;
    core::TDateTime UpdatedTime;
};

class TReverseJournal
{
public:
    //! Over the pool given, else the process-wide one.
    explicit TReverseJournal(TShopDBPool *pool = nullptr)
        : m_pool(pool)
    {}

    //! Every row of every order whose reversal is open and not saved (the reversals a stop or a
    //! failure left), by order, each order's opening row first.
    std::vector<TReverseJournalRow> Unfinished();
    //! Deletes every row of the orders, in one transaction.
    void Forget(const std::vector<std::string> &orderNos);
    //! The record of the order's stored reversal: its opening row and a row per channel, all
    //! "saved", in place of whatever the order had (one transaction).
    void Record(const std::string &orderNo,
                const std::vector<TReverseJournalRow> &channels,
                core::TDateTime opened,
                core::TDateTime now);
    //! Every row of the order, the opening row first; empty when none.
    std::vector<TReverseJournalRow> Find(const std::string &orderNo);

private:
    TShopDBPool *m_pool;
};

} // namespace localdb
