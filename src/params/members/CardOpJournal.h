// The card operations' journal: one file per operation that takes money, credits or debits a
// card or writes an IC card, in the folder "CardOpJournal" of the program folder (0700, each
// file 0600). An entry is opened before the first of those steps and marked as each one is
// done; it is deleted when the operation is wholly done. An entry a crash, a lost reply or a
// failed local save left behind is completed at the next login or card screen by reading the
// centre back: a step the centre already holds is never repeated.
//
// A file is a one-line JSON header (version, kind, document number, card user number, card
// serial, stage, payment reference, the numbers of a refund left open, time, last error, the
// records' classes), a line feed and
// one line per record, Base64 of the binary serializer's bytes. Card passwords are cleared in
// the journal's copies. It is replaced whole at every mark.
#pragma once

#include "model/runtime/TROComplexType.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace core {
class IPrompt;
}

namespace params {

enum class TCardOpStage {
    Intent,  //!< numbered; no money taken, no card changed yet
    Paid,    //!< the money is taken (or the card debit may have reached the centre)
    Central, //!< the centre holds the record
    Local,   //!< the till's database holds it too
    Card,    //!< the IC card is written
};

std::string CardOpStageName(TCardOpStage stage);

//! The kinds this module resolves; later card screens add theirs.
namespace cardop {
inline constexpr const char *kDeposit = "deposit";
inline constexpr const char *kReverseDeposit = "reverseDeposit";
inline constexpr const char *kConsume = "consume";
inline constexpr const char *kRenewal = "renewal";
inline constexpr const char *kReplace = "replace";
} // namespace cardop

struct TCardOpEntry
{
    static constexpr int kVersion = 1;

    std::string Kind;
    std::string DocumentNum;
    int CardUserNum = 0;
    //! The IC card's serial number; empty for a card without a chip.
    std::string CardSerial;
    TCardOpStage Stage = TCardOpStage::Intent;
    //! The payment's reference (an online payment's number), when money was taken that way.
    std::string PaymentRef;
    //! A channel refund whose outcome was not learnt: the pay number it refunds and its own
    //! refund number, under which the payment service is asked before anything else is done.
    std::string RefundPayNo;
    std::string RefundNo;
    //! When the entry was opened ("yyyy-mm-dd hh:nn:ss").
    std::string Time;
    std::string LastError;
    //! The operation's records, its own record (the deposit, the payment) first.
    std::vector<std::unique_ptr<model::TROComplexType>> Records;

    template <typename T>
    T *RecordAs(std::size_t index = 0) const
    {
        return index < Records.size() ? dynamic_cast<T *>(Records[index].get()) : nullptr;
    }
};

//! A journal file that cannot be read (cut, foreign or of an unknown version).
class ECardOpJournalUnreadable : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

class TCardOpJournal
{
public:
    //! The journal of the program folder given.
    explicit TCardOpJournal(const std::filesystem::path &programDir);

    const std::filesystem::path &Folder() const { return m_folder; }
    //! "<kind>-<document number>.cardop"; characters other than letters, digits, "-" and "_"
    //! are written as "%XX", so no number reaches outside the folder.
    std::filesystem::path FileOf(const std::string &kind, const std::string &documentNum) const;

    //! Replaces the entry's file; raises core::EInOutError when it cannot be written (the old
    //! file then untouched).
    void Write(const TCardOpEntry &entry) const;
    //! Sets the stage (and clears the last error) and writes.
    void Mark(TCardOpEntry &entry, TCardOpStage stage) const;
    //! Keeps why the entry could not go on, and writes.
    void Note(TCardOpEntry &entry, const std::string &error) const;
    //! ECardOpJournalUnreadable for anything but a whole file of this version.
    static TCardOpEntry Read(const std::filesystem::path &file);
    //! Deletes the entry's file; nothing when there is none.
    void Remove(const TCardOpEntry &entry) const;
    //! The journal files, oldest name first.
    std::vector<std::filesystem::path> Files() const;
    //! Moves an unreadable file into "bad/"; the new path.
    std::filesystem::path MoveToBad(const std::filesystem::path &file) const;

    static std::string Encode(const TCardOpEntry &entry);
    static TCardOpEntry Decode(const std::string &text);

private:
    std::filesystem::path m_folder;
};

//! What a resolver made of an entry: done (the file is deleted) or still pending (the file
//! stays, with its stage and last error as the resolver left them).
enum class TCardOpResolution { Done, Pending };
using TCardOpResolver = std::function<TCardOpResolution(TCardOpEntry &entry, const TCardOpJournal &journal)>;

//! Adds (or replaces) the resolver of a kind.
void RegisterCardOpResolver(const std::string &kind, TCardOpResolver resolver);
void UnregisterCardOpResolver(const std::string &kind);

struct TCardOpSummary
{
    int Done = 0;
    int Pending = 0;
    int Bad = 0;
};

//! Runs the resolver of the entry's kind and deletes the entry when it is done; Pending when
//! the kind has none or the resolver left it (a raised error is noted on the entry).
TCardOpResolution ResolveCardOp(TCardOpEntry &entry, const TCardOpJournal &journal);
//! Resolves every entry of the journal: an unreadable file moves to "bad/" with one ERROR
//! line, an entry of a kind without a resolver stays, a resolver that raises leaves its entry
//! pending with the error noted. Never raises for one entry's sake.
TCardOpSummary ResolvePendingCardOps(const TCardOpJournal &journal);
//! The same over the journal of the program folder.
TCardOpSummary ResolvePendingCardOps();
//! The login's resolve: as above, then the cashier is told (when a prompt is given) every
//! operation still open, with its amount.
TCardOpSummary ResolvePendingCardOps(const TCardOpJournal &journal, core::IPrompt *prompt);

//! An operation the journal still holds open: what the cashier is told of it.
struct TOpenCardOp
{
    std::string Kind;
    std::string DocumentNum;
    int CardUserNum = 0;
    TCardOpStage Stage = TCardOpStage::Intent;
    std::string Time;
    //! The money the operation moves, as its own record gives it; none for a record without it.
    std::optional<double> Money;
    //! The points it moves, for an operation in points.
    std::optional<double> Points;
    std::string LastError;
};

//! The readable entries of the journal that are still open (all, or a card user's), oldest name
//! first; an unreadable file is left where it is (the resolver moves it).
std::vector<TOpenCardOp> OpenCardOps(const TCardOpJournal &journal, int cardUserNum = 0);
//! The cashier's text of open operations, one line each with its number, card and amount;
//! empty for none.
std::string OpenCardOpsText(const std::vector<TOpenCardOp> &ops);

//! A copy of a record with every secret text (card passwords) cleared, at any depth.
std::unique_ptr<model::TROComplexType> WithoutSecrets(const model::TROComplexType &record);

} // namespace params
