// A person's finding stands only until the peer can answer. When a manager's finding settled an
// operation whose read-back could not tell (or a finding of nothing moved was ended for good past
// its day), the entry as it stood before his finding is kept for a check: an entry of the money
// journal itself (kind kFindingCheckKind), silent while the peer cannot answer, whose resolve at
// every login runs the operation's road again over the copy with the one read-back his finding
// stood in for seen by services::TFindingCheck. The peer holding what he found ends the check
// (nothing is done again); the peer answering otherwise lets the road take the path of that
// answer over what it did on his word (the record sent under its number, the refund sent again,
// the payment completed), and the difference is named once, at that login, with the operation's
// number and amount and who found it, and written to the operation log ("支付结果调整"). What the
// road could not finish of that answer (a resend whose outcome is not learnt) goes back into the
// journal as the operation's own entry, marked as following the peer's answer: an open operation
// like any other, named with its number and amount at every login, the shift close and the day's
// end, read back by its road and closable by a manager, until the peer or a person ends it.
// The copies are kept in the folder FindingChecksFolder; an older till's checks (a ".finding"
// file beside each copy there) are taken into the journal at the login.
#pragma once

#include "params/money/MoneyClosing.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace params {

//! The kind of the journal's entries that are checks of a finding: named by no one while they wait,
//! never among the journal's Files() (the one resolve runs them after the rest).
inline constexpr const char *kFindingCheckKind = moneykind::kFindingCheck;

//! The folder (under the journal's kClosedByHandFolder) that keeps the checks' copies.
std::filesystem::path FindingChecksFolder(const TMoneyJournal &journal);

//! Keeps the check of the finding that settled `op`: `before` is its entry as it stood before the
//! finding (its findings left out), `readBack` the read-back of the step his finding answered.
//! A failure is logged: the finding stands as it was taken.
void KeepFindingCheck(const TMoneyJournal &journal, const TMoneyEntry &before, const TOpenMoneyOp &op,
                      EHandFinding finding, int readBack, const std::string &foundBy);

//! Runs every check kept in the journal (what the login's resolve does with the rest of its
//! entries): what the cashier is told of those whose peer answered otherwise than the finding, one
//! line each under its heading; empty for none. Never raises.
std::string CheckFindingsAgainstTheirPeers(const TMoneyJournal &journal);

//! The number of checks still kept, and of operations whose road still carries out a peer's answer
//! that differed from a finding (to tell whether any waits).
std::size_t FindingChecksKept(const TMoneyJournal &journal);

//! Runs every check's entry of the journal (the one resolve, after the journal's and the roads'
//! own entries). Never raises.
void ResolveFindingChecks(const TMoneyJournal &journal);

//! The resolver of a check's entry (kFindingCheckKind): outside a login (no TNamingFindingChecks
//! living) it waits, silent; at a login it runs the check as above.
TMoneyResolution ResolveFindingCheck(TMoneyEntry &check, const TMoneyJournal &journal);

//! Takes the checks an older till kept as files of FindingChecksFolder into the journal as its
//! entries; a file that cannot be read is left where it is. Never raises.
void TakeUpOlderFindingChecks(const TMoneyJournal &journal);

//! While one lives on this thread (the login's resolve), the checks are run and what differed is
//! gathered here to be told, as is what a finding that waited for its read-back met: the peer
//! answering otherwise.
class TNamingFindingChecks
{
public:
    TNamingFindingChecks();
    ~TNamingFindingChecks();
    TNamingFindingChecks(const TNamingFindingChecks &) = delete;
    TNamingFindingChecks &operator=(const TNamingFindingChecks &) = delete;
    //! What the cashier is told: what was carried out under "…系统已按对方结果处理：", what is
    //! still being carried out under "…结果不符："; empty for none.
    std::string Text() const;
    //! A line of a difference: `done` whether the till carried out the peer's answer whole.
    void Add(const std::string &line, bool done);
    static TNamingFindingChecks *Living();

private:
    std::vector<std::string> m_done;
    std::vector<std::string> m_open;
    TNamingFindingChecks *m_outer;
};

//! The peer answered otherwise than a person's finding of the operation `op` (its line and
//! money): named once (to the living TNamingFindingChecks, the application's log and the
//! operation log "支付结果调整"), with what its road did on that answer (the entry's completed note,
//! else its last error) and, when `settled` is false, that the till goes on. The line told.
//! `next`: what finishes it when not settled, said after it (empty: that the till goes on).
std::string NameAFindingThePeerAnsweredOtherwise(const std::string &line, std::optional<double> money,
                                                 const std::string &by, services::EHeld found,
                                                 const TMoneyEntry &entry, bool settled,
                                                 const std::string &next = {});

//! The finding of the entry whose peer answered otherwise and whose road still carries out that
//! answer (an entry a check put back into the journal): its step and what the person found; none
//! for any other entry. The resolve runs such an entry's road as the check did
//! (services::TFindingCheck watching no read-back).
struct TFollowedFinding
{
    std::string Step;
    services::EHeld Found = services::EHeld::CannotTell;
};
std::optional<TFollowedFinding> FollowedFindingOf(const TMoneyEntry &entry);

//! What a road sends again, under the operation's own number, of what the till recorded on a
//! person's word once its peer answered that it never took it (the record, the points, the use).
struct TSendAgain
{
    //! The member of the entry's details that marks it owed: set, and the entry put in flight,
    //! before the first send, so that a later resolve reads that number back before it sends again.
    const char *Mark = "";
    //! The send; raises when it fails (a refusal proven by the peer, or an outcome not learnt).
    std::function<void()> Send;
    //! What is left for a person when the peer refuses it or nothing can send it (`why`: the
    //! peer's words), kept as the entry's error.
    std::function<std::string(const std::string &why)> LeftForAPerson;
    //! Why nothing could send it (no Send).
    std::string NoWay;
    //! Noted before the failure's text when its outcome is not learnt (the entry stays pending).
    std::string NotLearnt;
    //! The completed note once the peer took it.
    std::string Done;
};
//! Sends it: Done with `Done` noted once the peer took it, Done with the entry's error set when it
//! is a person's to settle, Pending when its outcome is not learnt. Writes the entry.
TMoneyResolution SendAgainUnderItsNumber(TMoneyEntry &entry, const TMoneyJournal &journal, const TSendAgain &again);
//! Whether the entry was marked so (`mark` as TSendAgain::Mark).
bool MarkedToSendAgain(const TMoneyEntry &entry, const char *mark);

} // namespace params
