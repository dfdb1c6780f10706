// The reverse settlements' entries of the money journal: one entry of kind "reversal" per order
// being reversed, under the order's number, opened before the first money of the reversal moves
// back. Each channel is a step of the entry (a model::TReverseStep record: the channel, its
// tender, the payment's number and the refund's own, the money, the step's stage), marked
// in flight before its call and done after its success; an answer that proves nothing leaves it
// unknown. The entry's stage and amount follow its steps: numbered while nothing was sent, in
// flight or unknown while a step's money may be moving, done once every step sent is done. Once
// the anti-settlement stored the reversal the entry is finished: its steps are written to the
// table "pos_reverse_journal", the record of what the reversal gave back (the payment rows go
// with the anti-settlement), and then it is removed; an entry whose order is stored reversed
// already (a stop between the two) is finished so by whoever finds it.
//
// A till upgraded from one that kept these steps in the database table "pos_reverse_journal"
// adopts the table's open reversals once: each becomes a journal entry (an entry the journal
// holds already is the newer and is kept), then its rows are deleted.
#pragma once

#include "params/money/MoneyJournal.h"
#include "services/jsonrpc/PeerOutcome.h"

#include <filesystem>
#include <functional>
#include <string>
#include <optional>
#include <vector>

namespace localdb {
class TShopDBPool;
}
namespace services {
class IPOSOrderService;
}

namespace params {

namespace moneykind {
inline constexpr const char *kReversal = "reversal";
} // namespace moneykind

//! One channel's step of a reversal.
struct TReversalStep
{
    std::string Channel;
    std::string Tender;
    //! What the channel is asked to give back (the payment's number, the slips being voided).
    std::string PayNo;
    //! The refund's own number (sent with every attempt), or what the channel answered it gave
    //! back (a void's trace numbers).
    std::string RefundRef;
    double Amount = 0;
    TMoneyStage Stage = TMoneyStage::InFlight;
};

//! What an open reversal's steps gave back, each list "<tender> <money>" joined by "，" (empty:
//! none): proven given back by the channel's answer; held given back on a person's finding alone,
//! not proven by the channel yet; whose outcome is not known. A step certainly refused or never
//! sent is in none.
struct TReversalGivenBack
{
    std::string Proven;
    std::string OnAPersonsWord;
    std::string NotKnown;
};

class TReversalJournal
{
public:
    explicit TReversalJournal(const std::filesystem::path &programDir);

    const TMoneyJournal &Journal() const { return m_journal; }

    //! Opens the order's entry; one open already stays as it is. `cash`: the order's cash, handed
    //! back to the customer only once the reversal is stored (the login names it while open).
    void Open(const std::string &orderNo, const std::string &time, double cash = 0) const;
    //! The step is about to be called (in flight), or ended as `step.Stage` says; a step done
    //! stays done.
    void Mark(const std::string &orderNo, const TReversalStep &step) const;
    void MarkDone(const std::string &orderNo, const std::string &channel) const;
    //! The order's steps, in the order they were first sent; empty when the order has no
    //! entry. EMoneyJournalUnreadable for an entry that cannot be read.
    std::vector<TReversalStep> Find(const std::string &orderNo) const;
    //! Whether the channel's step is held given back on a person's finding alone (no answer of
    //! the channel proved it); an entry that cannot be read is taken as such.
    bool GivenBackOnAPersonsWord(const std::string &orderNo, const std::string &channel) const;
    //! Whether the order has an entry (readable or not).
    bool IsOpen(const std::string &orderNo) const;
    //! What the order's entry gave back (empty lists when it has none). EMoneyJournalUnreadable
    //! for an entry that cannot be read.
    TReversalGivenBack GivenBack(const std::string &orderNo) const;
    //! The reversal is stored: its steps become the table's record and its entry goes. Over
    //! the pool given, else the process-wide one.
    void Finish(const std::string &orderNo, localdb::TShopDBPool *pool = nullptr) const;

    static std::vector<TReversalStep> StepsOf(const TMoneyEntry &entry);

private:
    TMoneyJournal m_journal;
};

TReversalGivenBack ReversalGivenBack(const TMoneyEntry &entry);
//! What the cashier is told of a step held given back on a person's finding alone.
inline constexpr const char *kGivenBackOnAPersonsWordText = "人工核实已退回，待支付平台确认：";

//! How the login names an open reversal: under its own heading, as a reversal the cashier
//! finishes from the transaction query, with what went back, what is not known to, and the cash
//! still to hand back.
TOpenMoneyOp UnfinishedReversalOp(const TMoneyEntry &entry);

//! The step of the channel among `steps`; null when none.
const TReversalStep *FindReversalStep(const std::vector<TReversalStep> &steps, const std::string &channel);

//! Whether the order service holds the order's reversal recorded: the order stored reversed (the
//! anti-settlement stored it), or, for a reversal finished after the order's shift was closed, the
//! order's refund stored in the shift open then.
bool OrderStoredReversed(services::IPOSOrderService &orders, const std::string &orderNo);

//! A channel refund's read-back under its numbers (pay number, refund number).
using TReversalReadBack = std::function<services::TPeerOutcome(const std::string &payNo, const std::string &refundNo)>;

//! The resolver of kind "reversal": an entry whose order is stored reversed is finished and
//! answered completed (the login names it), one whose steps moved nothing (numbered, refused) is
//! finished as done; a step whose money may have moved is read
//! back under its refund number (refunded: done; certainly not: refused, to be sent again under
//! the same number); the rest stays open for the cashier's next reversal of the order.
TMoneyResolver ReversalResolver(TReversalReadBack readBack,
                                std::function<bool(const std::string &orderNo)> storedReversed,
                                localdb::TShopDBPool *pool = nullptr);

//! Adopts the open reversals the database table of an older till holds (see above); the number
//! of entries written. Over the pool given, else the process-wide one.
int AdoptOlderReversals(const TMoneyJournal &journal, localdb::TShopDBPool *pool = nullptr);

//! The reversals' road of the one resolve: adopts what an older till's table holds and resolves
//! the adopted entries at once; what stays open is named by the journal.
TMoneyRoad ReversalsRoad(std::filesystem::path programDir, localdb::TShopDBPool *pool);

} // namespace params
