// The shift's cash paid online at the shift close, kept in the money journal: one entry of its
// own kind per shift, written under the payment's number before the first byte and kept with
// that number for every attempt of the shift, so that a lost reply, a refusal the service does
// not prove or a restart never pays the shift's cash twice. An entry whose payment is proven
// stays until its shift is closed (the close takes it as paid and starts no payment); one whose
// outcome is open is read back under its number at the next attempt, at the login's one resolve
// and at the shift close, and named with its number and amount while it stays open.
#pragma once

#include "params/money/MoneyJournal.h"
#include "services/jsonrpc/PeerOutcome.h"

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace model {
class TShiftTable;
}

namespace reports {

inline constexpr const char *kShiftIncomeJournalKind = "shiftIncome";
//! What the cashier is told of a shift closed on the cashier's word whose payment the service
//! then proved not made.
//! The shift the cash is paid for, beside the pay number: its business day and number.
inline constexpr const char *kShiftIncomeShiftFormat = "班次[%s-%d]";
inline constexpr const char *kShiftIncomeNotPaidNote = "（交班时按已支付交班，核实未到账，请核实交班现金）";

//! The shift an entry pays the cash of.
struct TShiftIncomeShift
{
    std::string BookCode;
    int BranchNum = 0;
    std::string Bizday;
    int ShiftNum = 0;

    bool operator==(const TShiftIncomeShift &) const = default;
};

TShiftIncomeShift ShiftIncomeShiftOf(const model::TShiftTable &shift);
//! The shift an entry's details name; nothing for an entry without them.
std::optional<TShiftIncomeShift> ShiftOfShiftIncome(const params::TMoneyEntry &entry);

//! A new entry in flight for the shift's cash paid under `payNo` (`time` as "yyyy-mm-dd hh:nn:ss").
params::TMoneyEntry NewShiftIncomeEntry(const model::TShiftTable &shift,
                                        const std::string &payNo,
                                        double amount,
                                        const std::string &payType,
                                        const std::string &time);
//! The shift's entry, when the journal holds one (an unreadable file is left to the resolve).
std::optional<params::TMoneyEntry> FindShiftIncomeEntry(const params::TMoneyJournal &journal,
                                                        const model::TShiftTable &shift);
//! The cashier let the shift close on the word that the payment went through.
void MarkShiftIncomeClosedOnWord(params::TMoneyEntry &entry);
bool ShiftIncomeClosedOnWord(const params::TMoneyEntry &entry);

struct TShiftIncomeRecovery
{
    using TReadBack = std::function<services::TPeerOutcome(const std::string &payNo)>;
    using TReadBackMadeIn =
        std::function<services::TPeerOutcome(const std::string &payNo, const std::optional<std::string> &mode)>;
    using TShiftClosed = std::function<std::optional<bool>(const TShiftIncomeShift &shift)>;

    TShiftIncomeRecovery() = default;
    TShiftIncomeRecovery(TReadBack readBack, TShiftClosed shiftClosed, TReadBackMadeIn readBackMadeIn = {})
        : ReadBack(std::move(readBack))
        , ReadBackMadeIn(std::move(readBackMadeIn))
        , ShiftClosed(std::move(shiftClosed))
    {}

    //! The payment's read-back under its number (done, refused where the service proves it was
    //! not made, unknown); never raises.
    TReadBack ReadBack;
    //! The read-back of a payment made in the mode its entry keeps (nothing: none kept), which
    //! closes a code the customer may still pay before "not paid" is believed; without it, "not
    //! paid" of such a code is never believed.
    TReadBackMadeIn ReadBackMadeIn;
    //! Whether the shift is closed at the till; nothing when it cannot be read.
    TShiftClosed ShiftClosed;
};

//! The resolver of the kind: an entry whose payment is proven stays (silent) until its shift is
//! closed; one in flight or unknown is read back: paid, completed (named once; kept for the close
//! while its shift is open), proven not paid, closed (kept and named for a person when the shift
//! was closed on the cashier's word), cannot tell, named.
params::TMoneyResolution ResolveShiftIncomeEntry(params::TMoneyEntry &entry,
                                                 const params::TMoneyJournal &journal,
                                                 const TShiftIncomeRecovery &recovery);
//! What the login and the close name of an entry: nothing once paid, else its number and amount.
std::vector<params::TOpenMoneyOp> NameShiftIncomeEntry(const params::TMoneyEntry &entry);
//! Registers the resolver and the namer of the kind.
void RegisterShiftIncomeRecovery(TShiftIncomeRecovery recovery);

//! Whether the till's own record of the shift is closed (a shift it does not hold counts as
//! closed: no close of it is to come); nothing when it cannot be read.
std::optional<bool> LocalShiftClosed(const TShiftIncomeShift &shift);

} // namespace reports
