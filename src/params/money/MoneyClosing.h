// The closing by hand of an open money operation the till can never settle by itself (a
// terminal call that left no row, a wallet movement, a coupon or a refund that no peer can
// show): a manager who checked where the money went (the channel's own statement, the card's
// ledger) closes it with what he found, under his own name and password. The operation is read
// back once more first, so a person only closes what the read-back still cannot settle; the
// journal's entry is kept, marked with the finding, in the journal's folder "closedByHand/",
// where no resolve, list or login reads it again, and the closing is logged with the number,
// the amount, the finding and the manager.
#pragma once

#include "params/money/MoneyJournal.h"

#include <filesystem>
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

//! What the manager found of the operation's money.
enum class EHandFinding {
    Moved,    //!< the money went through (the customer paid, the card was credited, ...)
    NotMoved, //!< it did not
};

//! The finding as the manager chooses it and the log keeps it.
const char *HandFindingText(EHandFinding finding);

enum class EHandClosed {
    Closed,            //!< closed by hand: kept aside, never named again
    SettledByReadBack, //!< its read-back settled it first: there was nothing for a person to close
    NotOpen,           //!< no longer open (settled meanwhile) or not a journal entry
};

//! The open operations of the journal, each with its journal file, that a person may close.
std::vector<TOpenMoneyOp> HandClosableMoneyOps(const TMoneyJournal &journal);

//! Closes the open operation of the journal file by the manager's finding: read back first by its
//! kind's resolver (settled: SettledByReadBack, nothing closed); still open, its entry is marked
//! with the finding, the manager and the time and moved into kClosedByHandFolder, and the closing
//! is logged (the application's log and the till's operation log) with its number and amount.
//! Raises core::EInOutError when the entry cannot be kept aside (it then stays open).
EHandClosed CloseMoneyOpByHand(const TMoneyJournal &journal, const std::filesystem::path &file, EHandFinding finding,
                               const std::string &closedBy);

//! The entries closed by hand, oldest name first (an unreadable one left out).
std::vector<TMoneyEntry> ClosedByHandEntries(const TMoneyJournal &journal);

//! The manager's closing after the login named what is still open: asks whether to close any by
//! hand; yes, the manager authorises himself with kHandClosingRight (the authorisation dialog:
//! his own user and password); then, one at a time, he reads the open operations numbered in a
//! message, types the number of one, says what he found and confirms; each is closed (or found settled by its read-back) and the cashier told so.
//! Nothing when the journal holds nothing open. Never raises.
void OfferClosingByHand(const TMoneyJournal &journal, core::IPrompt &prompt, IAuthorizer *authorizer);

} // namespace params
