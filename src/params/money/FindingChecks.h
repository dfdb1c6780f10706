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

} // namespace params
