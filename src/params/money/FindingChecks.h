// A person's finding stands only until the peer can answer. When a manager's finding settled an
// operation whose read-back could not tell, the entry as it stood before his finding is kept for
// a check: at every login its road runs over it again with the one read-back his finding stood in
// for seen by services::TFindingCheck. The peer holding what he found ends the check (nothing is
// done again); the peer answering otherwise lets the road take the path of that answer over what
// it did on his word (the record sent under its number, the refund sent again, the payment
// completed), and the difference is named once, at that login, with the operation's number and
// amount and who found it, and written to the operation log ("支付结果调整"). A check whose peer
// cannot answer yet stays for the next login; nothing else reads it (it is no open operation).
#pragma once

#include "params/money/MoneyClosing.h"

#include <filesystem>
#include <functional>
#include <string>

namespace params {

//! The folder (under the journal's kClosedByHandFolder) that keeps the checks still to run.
std::filesystem::path FindingChecksFolder(const TMoneyJournal &journal);

//! Keeps the check of the finding that settled `op`: `before` is its entry as it stood before the
//! finding (its findings left out), `readBack` the read-back of the step his finding answered.
//! A failure is logged: the finding stands as it was taken.
void KeepFindingCheck(const TMoneyJournal &journal, const TMoneyEntry &before, const TOpenMoneyOp &op,
                      EHandFinding finding, int readBack, const std::string &foundBy);

//! Runs every check kept in the journal (the login's resolve): what the cashier is told of those
//! whose peer answered otherwise than the finding, one line each under its heading; empty for
//! none. Never raises.
std::string CheckFindingsAgainstTheirPeers(const TMoneyJournal &journal);

//! The number of checks still kept (to tell whether any waits).
std::size_t FindingChecksKept(const TMoneyJournal &journal);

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
