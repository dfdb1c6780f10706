// The closing by hand of an open money operation the till cannot settle by itself (a terminal
// call that left no row, a wallet movement, a coupon or a refund that no peer can show, a
// read-back that cannot answer): a manager who checked where the money went (the channel's own
// statement, the card's ledger) closes it with what he found, under his own name and password.
// The operation is read back once more first, so a person only closes what the read-back still
// cannot settle. His finding is then an answer given to the resolve of that one entry: kept on
// the entry, it stands in for every read-back of it that cannot tell (services::TStandInAnswer),
// and the road does exactly what it does for that answer ("资金已发生": what a read-back that found
// the money held completes; "资金未发生": the road's not-held path). Settled, the entry is kept,
// marked with the finding, in the journal's folder "closedByHand/", where no resolve, list or
// login reads it again, and the closing is logged with the number, the amount, the finding and
// the manager.
#pragma once

#include "params/money/MoneyJournal.h"
#include "services/jsonrpc/PeerOutcome.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace core {
class IPrompt;
}

namespace params {

class IAuthorizer;

//! The right the manager who closes an operation by hand holds: the till's right to reverse a
//! settled sale, its one right over money that already went through a peer.
inline constexpr const char *kHandClosingRight = "反结帐";
inline constexpr const char *kHandClosingAction = "查询";
//! The folder of the journal that keeps the entries closed by hand.
inline constexpr const char *kClosedByHandFolder = "closedByHand";
//! The member of a closed entry's details that keeps the closing (finding, by, time).
inline constexpr const char *kClosedByHandDetail = "closedByHand";

//! What the manager is told after a finding that the money moved settled an operation its peer
//! can be asked about: the finding is checked against the peer once it answers.
inline constexpr const char *kCheckedOnceThePeerAnswersText = "对方可查询后系统将再次核实，与对方不符时按对方结果处理。";

//! What the manager found of the operation's money.
enum class EHandFinding {
    Moved,    //!< the money went through (the customer paid, the card was credited, ...)
    NotMoved, //!< it did not
};

//! The finding as the manager chooses it and the log keeps it.
const char *HandFindingText(EHandFinding finding);

enum class EHandClosed {
    Closed,            //!< closed by hand: its road did what the finding says; kept aside, never named again
    SettledByReadBack, //!< its read-back settled it (or the step named) first: there was nothing for a person to close
    NotOpen,           //!< no longer open (settled meanwhile) or not a journal entry
    //! the finding is kept on the entry, but what its road does for it could not be finished now
    //! (the centre did not take the record, another step is still open): the next resolve (or the
    //! cashier's return of the original) finishes it by the same finding
    FindingKept,
    //! its road has no use for a finding of it (what is owed is sent again, or done again by the
    //! cashier): nothing closed, nothing kept; it stays open with its rule
    NotForAFinding,
};

//! One finding a manager gave for an entry (kept in its details): of its step (empty: the
//! entry's one), as the read-back's answer it stands in for, and whether a road took it.
struct THandFinding
{
    std::string Step;
    services::EHeld Found = services::EHeld::CannotTell;
    bool Answered = false;
    //! Who gave it (the manager, or the cashier on the road's own screen).
    std::string By;
};
//! Every finding kept on the entry, the entry's own (no step) first.
std::vector<THandFinding> HandFindingsOf(const TMoneyEntry &entry);

//! The finding a manager gave for the entry (kept in its details; the first of an entry of
//! several steps), as the read-back's answer it stands in for; none for an entry without one.
std::optional<services::EHeld> HandFindingOf(const TMoneyEntry &entry);
//! The finding given for that step of the entry; none when none was.
std::optional<services::EHeld> HandFindingOf(const TMoneyEntry &entry, const std::string &step);
//! The same while no road took it yet (a stop before the closing's resolve): what a resolve gives
//! the entry's read-backs; none once answered.
std::optional<services::EHeld> HandFindingToAnswer(const TMoneyEntry &entry);
//! A road took the entry's (first) finding and waits for its peer for the rest (no later read-back
//! is answered by it).
bool HandFindingAnswered(const TMoneyEntry &entry);
//! The same of the finding given for that step.
bool HandFindingAnswered(const TMoneyEntry &entry, const std::string &step);
//! Marks the finding of the journal file's entry given for that step answered, once a road took it
//! without settling the operation: a later resolve's first read-back that cannot tell may be of the
//! bookkeeping that follows the money (the centre's record), which only its peer settles. A failure
//! is logged.
void KeepHandFindingAnswered(const TMoneyJournal &journal, const std::filesystem::path &file,
                             const std::string &step = {});

//! A person's finding given on the road's own screen while the operation's read-back cannot tell
//! (the cashier's word that a payment went through, on which the road goes on): kept on the entry
//! with who gave it and when, as a manager's finding is, taken by the road at once (answered: no
//! resolve answers a read-back with it), and logged (the application's log and the operation log
//! "支付结果调整") with the operation's number and amount. The entry keeps its read-back, which
//! settles it whatever was found; no manager is asked about it while it does. Writes the entry.
void KeepFindingGivenOnTheRoad(const TMoneyJournal &journal, TMoneyEntry &entry, EHandFinding finding,
                               const std::string &givenBy, const std::string &step = {});

//! Carries the findings kept on `from` (and their marks) over to `to`, the same operation written
//! afresh by its road (not written): a road that rewrites its entry whole keeps them so.
void KeepHandFindings(const TMoneyEntry &from, TMoneyEntry &to);

//! How the open steps of an entry of a kind are offered for a finding when the login names the
//! entry as one line (a reversal: each channel whose money may have moved, its Step set); a kind
//! without one is offered as it is named. Safe from a static initializer.
using THandFindingSteps = std::function<std::vector<TOpenMoneyOp>(const TMoneyEntry &entry)>;
void RegisterHandFindingSteps(const std::string &kind, THandFindingSteps steps);

//! The open operations of the journal, each with its journal file and step, that a person may
//! close: what the journal holds open but a step whose finding a road already took and a step no
//! finding can change (TOpenMoneyOp::NotForAFinding; an operation of a road's own store is settled
//! by that road, never by hand). A finding kept that no road took (the till stopped before the
//! closing ended) is closed again.
std::vector<TOpenMoneyOp> HandClosableMoneyOps(const TMoneyJournal &journal);

//! Closes the open operation (the step of its journal file's entry that `op` names) by the
//! manager's finding: read back first by its kind's resolver (settled, or the step settled by its
//! own peer: SettledByReadBack, nothing closed); still open, the finding, its step, the manager and
//! the time are kept in the entry and its resolver runs again with the finding in place of every
//! read-back of that step, and of no other, that cannot tell, so the road completes the step or
//! takes its not-held path (Closed; FindingKept while the rest of the entry waits). A road that
//! finds no use for the finding (no read-back of that step to answer) leaves the entry as it was,
//! open under its own rule (NotForAFinding): nothing owed is closed as it stands. Closed, the entry
//! is kept in kClosedByHandFolder; closed or its finding kept, the closing is logged (the
//! application's log and the till's operation log) with its number and amount. `told`: what the
//! road's answer left for the manager to settle (cash to hand back, a tender to collect, the rule
//! that still settles it), empty for nothing. Raises core::EInOutError when the entry cannot be
//! kept aside (it then stays open).
EHandClosed CloseMoneyOpByHand(const TMoneyJournal &journal, const TOpenMoneyOp &op, EHandFinding finding,
                               const std::string &closedBy, std::string *told = nullptr);
//! The same for the first operation the journal file offers for a finding (an entry of one step).
EHandClosed CloseMoneyOpByHand(const TMoneyJournal &journal, const std::filesystem::path &file, EHandFinding finding,
                               const std::string &closedBy, std::string *told = nullptr);

//! The entries closed by hand, oldest name first (an unreadable one left out).
std::vector<TMoneyEntry> ClosedByHandEntries(const TMoneyJournal &journal);

//! The manager's closing after the login named what is still open: asks whether to close any by
//! hand; yes, the manager authorises himself with kHandClosingRight (the authorisation dialog:
//! his own user and password); then each operation he may close is put to him in turn, by a
//! chooser whose caption names it, and he says what he found (or closes the chooser to leave it)
//! and confirms; each is closed (or found settled by its read-back) and he is told so, with what
//! is left for him to settle. Last he is told what is still open and why it cannot be closed by
//! hand. Nothing when the journal holds nothing a person may close. Never raises.
void OfferClosingByHand(const TMoneyJournal &journal, core::IPrompt &prompt, IAuthorizer *authorizer);

} // namespace params
