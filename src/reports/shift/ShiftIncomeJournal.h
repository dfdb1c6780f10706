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
//! The shift the cash is paid for, beside the pay number: its business day and number.
inline constexpr const char *kShiftIncomeShiftFormat = "班次[%s-%d]";
//! What the cashier is told of a shift closed on the cashier's word whose payment the service
//! then proved not made (an entry kept so by an earlier version of the till).
inline constexpr const char *kShiftIncomeNotPaidNote = "（交班时按已支付交班，核实未到账，请核实交班现金）";
//! What an open payment the shift was closed over is named with: who found it paid.
inline constexpr const char *kShiftIncomeFoundPaidFormat = "（交班时由[%s]核实为已支付，系统将继续核实）";
//! The service proved a payment not made that the shift was closed over on a person's word that it
//! was: the till follows the service, the shift's cash is not counted paid online. What the
//! cashier is told once after its number and amount (who found it paid), and the memo of the
//! operation log "支付结果调整" that keeps it (its number and amount in the log's own fields).
inline constexpr const char *kShiftIncomeNotCountedNoteFormat =
    "交班时由[%s]核实为已支付，支付平台核实未支付：交班现金未计入线上收款，请核实交班现金";
inline constexpr const char *kShiftIncomeNotCountedLogPrefix = "交班现金未计入线上收款";
inline constexpr const char *kShiftIncomeNotCountedLogFormat =
    "交班现金未计入线上收款：交班时由[%s]核实为已支付，支付平台核实未支付";
//! The same proven before the shift closed: the close asks for its cash again.
inline constexpr const char *kShiftIncomeNotPaidNoteFormat =
    "由[%s]核实为已支付，支付平台核实未支付：交班时请重新收取交班现金";
inline constexpr const char *kShiftIncomeNotPaidLogFormat =
    "交班现金未支付：由[%s]核实为已支付，支付平台核实未支付，交班时重新收取";
//! Who a finding of an older entry is named by, which kept no name.
inline constexpr const char *kShiftIncomeFoundByCashier = "收银员";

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
//! The cashier let the shift close on the word that the payment went through, while its read-back
//! could not tell: a person's finding that it moved, kept on the entry with who gave it (and
//! logged); the entry keeps its read-back, which the shift's cash follows.
void KeepShiftIncomePaidOnWord(const params::TMoneyJournal &journal, params::TMoneyEntry &entry,
                               const std::string &givenBy);
//! Whether the entry's payment is held paid on a person's word (the cashier's at the close, or a
//! mark an earlier version of the till kept).
bool ShiftIncomeClosedOnWord(const params::TMoneyEntry &entry);
//! Whether the entry's payment is held paid on a manager's finding the service has not confirmed
//! yet: the entry is its check, read back at every login until the service answers (kept past its
//! shift's close, whose cash then follows the service).
bool ShiftIncomePaidOnAWordUnconfirmed(const params::TMoneyEntry &entry);
//! Who found it paid; kShiftIncomeFoundByCashier where the entry kept no name.
std::string ShiftIncomePaidFoundBy(const params::TMoneyEntry &entry);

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
//! while its shift is open), proven not paid, closed (where the shift was closed on a person's word
//! that it was paid, the till follows the service: the difference is named once with who found it
//! and kept in the operation log), cannot tell, named.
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
