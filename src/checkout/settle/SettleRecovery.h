// The recovery of settlements a stopped till left in its journal, in two phases.
//
// Phase A runs in the start-up right after the database is opened and upgraded, before the
// login, and touches only the database and the journal: an "intent" whose order is not stored
// completed is committed now (DoPayment of the journaled order; its shift closed meanwhile,
// the order is marked as flagged and not synchronised), a failing commit turns the entry
// "failed"; an unreadable file moves to "bad"; temporary files of a cut write are deleted.
//
// Phase B runs after the login, with the cashier there: for every "intent" whose order is
// stored completed, the services not done, the receipt (as a reprint) when it was not printed,
// and "单据[%s]已调整为已收款。"; every "failed" entry is shown with its reason and moved to
// "failed"; the files moved to "bad" by phase A are named once. A refund whose refund order was
// stored before the stop has the steps after its save finished (or, without a finisher, named).
//
// A "terminal" entry (the till stopped while or after the bank terminal charged the sale, before
// its commit) is left alone by phase A, which only turns the terminal calls whose answer never
// came ("PENDING" log rows) "UNKNOWN" for upload. Phase B first names every call of the entry
// whose answer never came, with its amount, and the cashier answers it from the terminal's slip
// (charged: its trace number; uncharged; or later, leaving the entry as it is); then it shows the
// entry with its charged lines and the cashier settles it (the journaled order is committed),
// voids its charged lines (the entry goes only when every void went through) or leaves it for
// later; never both.
//
// Both phases may run any number of times: a second run changes nothing.
#pragma once

#include "checkout/partners/PartnerChargeJournal.h"
#include "checkout/ports/IPartnerRefunds.h"
#include "checkout/settle/SettlementCommit.h"
#include "params/money/MoneyJournal.h"
#include "params/payment/OnlinePayQueries.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace core {
class IPrompt;
}
namespace localdb {
class TShopDBPool;
}
namespace services {
class IPOSOrderService;
}

namespace checkout {

class IBankTerminalDispatch;
class RefundJournal;
struct RefundJournalEntry;

//! A channel refund's read-back (pay number, refund number): done (refunded), refused (the
//! service holds no such refund) or unknown.
using TRefundReadBack = std::function<services::TPeerOutcome(const std::string &payNo, const std::string &refundNo)>;
//! A 触联 terminal refund's read-back by its refund order's number (the terminal's log).
using TTerminalRefundReadBack = std::function<services::EHeld(const std::string &refundOrderNo)>;
//! A partner programme's refund read back from its pay log by the order reference it went under.
using TPartnerRefundReadBack = std::function<services::EHeld(PartnerProgramme programme, const std::string &orderRef)>;

struct RecoveryReport
{
    std::vector<std::string> Committed; //!< orders phase A stored
    std::vector<std::string> Finished;  //!< orders phase B finished
    std::vector<std::string> Failed;    //!< orders whose commit failed
    std::vector<std::string> Voided;    //!< orders whose charged card lines phase B voided
    int UnknownTerminalCalls = 0;       //!< "PENDING" log rows phase A turned "UNKNOWN"
    //! Orders left with a terminal call of unknown outcome the cashier has not yet answered.
    std::vector<std::string> UnknownCharges;
    //! Orders that still hold partner charges taken before they were settled (kept for the
    //! order's next checkout, or its refund).
    std::vector<std::string> PartnerHeld;
    //! Original orders whose refund order was stored but whose refund was cut short after the
    //! save (the refund journal's "saved" entries).
    std::vector<std::string> SavedRefunds;
    //! Original orders whose refund's steps after the save phase B finished.
    std::vector<std::string> FinishedRefunds;
    std::vector<std::filesystem::path> Bad;
    int TemporaryFilesDeleted = 0;
};

class SettleRecovery
{
public:
    //! The pool the shifts are read from: the one given, else the process-wide one.
    SettleRecovery(const SettleJournal &journal,
                   services::IPOSOrderService &orders,
                   localdb::TShopDBPool *pool = nullptr);

    //! The terminal phase B voids and completes charges with; without one a "terminal" entry
    //! can only be settled when nothing is left to charge, or kept.
    void UseBankTerminal(IBankTerminalDispatch &terminal) { m_terminal = &terminal; }
    //! What finishes the steps after the save of a refund the refund journal holds "saved"
    //! (true when they ran to the end); without it phase B only names them.
    void UseRefundFinisher(std::function<bool(const RefundJournalEntry &entry)> finish)
    {
        m_finishRefund = std::move(finish);
    }

    //! The payment service's read-back of a channel refund (pay number, refund number): with it
    //! phase B settles the refunds the refund journal holds sent (a call cut short) or
    //! unanswered (refunded: the step done; certainly not: the step to be sent again under its
    //! number) and names the rest to the cashier with their numbers and amounts; without it, and
    //! for a channel without refund numbers (触联, the partner programmes), they are only named.
    void UseRefundReadBack(TRefundReadBack readBack)
    {
        m_readBackRefund = std::move(readBack);
    }

    //! The programmes' pay logs: with them phase B reads back every partner charge whose answer
    //! never came (taken: kept for the order's next checkout and named as held; not taken:
    //! dropped; cannot tell: kept and named with its number and amount); without them, and for
    //! a programme without a pay log, such a charge is only named.
    void UsePartnerPayLog(PartnerPayLogRead read) { m_readPartnerPayLog = std::move(read); }

    //! The refund journal is resolved on its own road (ResolveRefunds from the one resolve):
    //! phase B leaves it alone.
    void LeaveRefundsToTheirRoad() { m_refundsByTheirRoad = true; }
    //! The refund journal's part of the login: the refunds stored before a stop have the steps
    //! after their save finished (or named), unreadable files are named, and every channel
    //! refund whose money may have moved is read back and, unless settled, named.
    void ResolveRefunds(core::IPrompt &prompt, RecoveryReport &report);

    //! Before the login: database and journal only, no prompt, no device.
    RecoveryReport RunPhaseA();
    //! After the login: the services, the receipts and the messages.
    RecoveryReport RunPhaseB(SettlementParts parts);

    //! Within the run, with the cashier there: every "intent" whose commit failed after the
    //! customer's money was taken is committed now and finished (services, receipt); one that
    //! fails again stays as it is for the next try. `stored` is told each order stored.
    RecoveryReport RetryTakenPayments(SettlementParts parts,
                                      const std::function<void(const std::string &orderNo)> &stored = {});

    //! The stored order of a journal entry when it is stored completed (by its number, then by
    //! its external number); null otherwise.
    std::unique_ptr<model::TPosOrder> FindStoredCompleted(const SettleJournalEntry &entry);

private:
    //! Commits the journaled order unless it is stored completed; a failure is written into
    //! the entry (turned "failed" when `markFailed`).
    bool CommitJournaled(SettleJournalEntry &entry, RecoveryReport &report, bool markFailed);
    void ResolvePartnerCharges(const std::filesystem::path &file,
                               SettleJournalEntry &entry,
                               core::IPrompt &prompt,
                               RecoveryReport &report);
    void FinishTerminal(const std::filesystem::path &file,
                        SettleJournalEntry &entry,
                        SettlementParts &parts,
                        RecoveryReport &report);

    const SettleJournal &m_journal;
    services::IPOSOrderService &m_orders;
    localdb::TShopDBPool *m_pool;
    IBankTerminalDispatch *m_terminal = nullptr;
    bool m_refundsByTheirRoad = false;
    std::function<bool(const RefundJournalEntry &entry)> m_finishRefund;
    TRefundReadBack m_readBackRefund;
    PartnerPayLogRead m_readPartnerPayLog;
};

//! What the settlement journal still holds open, as the login names it: a sale whose card was
//! charged (or whose terminal call never answered) before its commit, a partner's charges held,
//! a commit that failed after the customer paid. Unreadable files are named by phase B.
std::vector<params::TOpenMoneyOp> OpenSettlements(const SettleJournal &journal);
//! The refund files that cannot be read (the money journal names the refunds' entries).
std::vector<params::TOpenMoneyOp> OpenRefunds(const RefundJournal &refunds);

//! The resolver of kind "refund": a stored refund has the steps after its save finished by
//! `finish` (done when they ran to the end); a channel refund whose money may have moved is read
//! back under its refund number (refunded: done, stored at the original's next opening;
//! certainly not: refused), a 触联 terminal refund by `terminalReadBack` under its refund
//! order's number, a partner programme's by `partnerReadBack` under its order reference; one no
//! peer can show (the mall's, the gold beans') stays open and is named
//! as one the till cannot check; an entry that moved nothing is done. The cashier is told each,
//! on the prompt `prompt` gives (none: logged).
params::TMoneyResolver RefundResolver(std::function<core::IPrompt *()> prompt,
                                      std::function<bool(const RefundJournalEntry &entry)> finish,
                                      TRefundReadBack readBack,
                                      TTerminalRefundReadBack terminalReadBack = {},
                                      TPartnerRefundReadBack partnerReadBack = {});
//! The refunds' road of the one resolve: adopts the files an older till left and resolves the
//! adopted entries at once; it names the refund files that cannot be read.
params::TMoneyRoad RefundsRoad(std::filesystem::path programDir);

} // namespace checkout
