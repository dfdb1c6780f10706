// The journal of reverse settlements: before the first money of a reversal moves back the
// order's journal is opened; each channel is marked "sent" before its call and "done" after its
// success, and an answer that does not prove the outcome leaves it "sent". The anti-settlement
// marks every row of the order "saved" inside its own transaction. A later run for the same
// order (after a failure or a restart) reads what was done, so that no channel refunds twice,
// and any other action on an order whose journal is open is refused until it is finished.
#pragma once

#include "core/TDateTime.h"

#include <string>
#include <vector>

namespace soci {
class session;
}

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

    //! Opens the order's journal; a journal open already stays as it is.
    void Open(const std::string &orderNo, core::TDateTime now);
    //! The channel (its tender, pay number, refund reference and money) is about to be called.
    //! A channel marked "done" stays done.
    void MarkSent(const TReverseJournalRow &row, core::TDateTime now);
    //! The channel's call went through.
    void MarkDone(const std::string &orderNo, const std::string &channel, core::TDateTime now);
    //! Every row of the order, the opening row first; empty when none.
    std::vector<TReverseJournalRow> Find(const std::string &orderNo);
    //! The order's journal is open and not saved.
    bool IsUnfinished(const std::string &orderNo);
    //! Every row of every order whose journal is open and not saved (the reversals a stop or a
    //! failure left), by order and then as Find orders them.
    std::vector<TReverseJournalRow> Unfinished();

    //! Marks every row of the order "saved" on the caller's session, inside the caller's
    //! transaction (the anti-settlement's).
    static void MarkSaved(soci::session &session, const std::string &orderNo, core::TDateTime now);

private:
    TShopDBPool *m_pool;
};

//! The row of the channel among `rows`; null when none.
const TReverseJournalRow *FindReverseChannel(const std::vector<TReverseJournalRow> &rows,
                                             const std::string &channel);

} // namespace localdb
