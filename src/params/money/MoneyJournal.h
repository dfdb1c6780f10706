// The money journal: one file per operation that moves money or value through a peer (a
// payment, a card deposit or debit, points, a fee, a refund, a reversal) or writes an IC card,
// in the folder "MoneyJournal" of the program folder (0700, each file 0600). An entry is written
// under the till's own number before the first byte goes out and marked as each step is done;
// it is deleted when the operation is wholly done. An entry a crash, a lost reply or a failed
// local save left behind is read back under that number by its kind's resolver at the next
// login, before a key touches the same money, and at the shift close: a step the peer already
// holds is never repeated, and what cannot be settled stays open and is named with its amount.
// The files of the card operations' journal ("CardOpJournal") that an older till left are
// moved into the folder and read as entries of this one.
//
// A file is a one-line JSON header (version, kind, document number, card user number, card
// serial, stage, payment reference, the numbers of a refund left open, time, last error, the
// records' classes, the kind's own name and a road's own details where an entry has them), a line
// feed and one line per record, Base64 of the binary serializer's bytes, then the road's own bytes
// in Base64 when it keeps any. Card passwords are cleared in
// the journal's copies. It is replaced whole at every mark.
#pragma once

#include "model/runtime/TROComplexType.h"
#include "services/jsonrpc/JsonUtils.h"

#include <nlohmann/json.hpp>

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

//! The stages every road means the same way. The first five tell where the money is; the last
//! three are the bookkeeping steps after the money moved (the centre's record, the till's, the
//! IC card).
enum class TMoneyStage {
    Numbered, //!< the till's number is drawn; nothing was sent: no money moved
    InFlight, //!< a channel or a peer was called: the money may be moving
    Done,     //!< the money moved, with its proof (the payment taken, the debit booked)
    Refused,  //!< the peer said no: no money moved
    Unknown,  //!< the call ended without proof either way: read back before anything else
    Central,  //!< the centre holds the record
    Local,    //!< the till's database holds it too
    Card,     //!< the IC card is written
};

//! A step that follows an operation once its money moved or its card was issued (the coupons it
//! earned, the till's log of it): sent once, by the screen or by the resolver that completed the
//! operation, whichever gets there first.
struct TMoneyFollowUp
{
    //! Its name in the entry's details, where it is marked once sent.
    std::string Key;
    //! What the cashier is told before the reason when it fails ("营销活动开卡赠券错误").
    std::string FailureText;
    std::function<void()> Send;
};

//! Whether the money of an entry at this stage may have moved without the till knowing it: the
//! entry must be read back (never dropped, never sent again unread).
bool MayHaveMoved(TMoneyStage stage);

std::string MoneyStageName(TMoneyStage stage);

//! The kinds of entries a road with a login of its own writes, reads and names (its own
//! stages and details): the journal keeps their files, the road resolves them; a refund order
//! and a reversal register their resolvers from the roads that own them.
namespace moneykind {
//! The settlement of a sale: the bank terminal's lines, the commit, the partner charges.
inline constexpr const char *kSettle = "settle";
inline constexpr const char *kRefund = "refund";
//! The sale's online payments (a payment code), read and named by the online payments' road.
inline constexpr const char *kOnlinePay = "onlinePay";
//! The checks of persons' findings against their peers, run by the one resolve at the login.
inline constexpr const char *kFindingCheck = "findingCheck";
} // namespace moneykind

//! The kinds this module resolves; later card screens add theirs.
namespace cardop {
inline constexpr const char *kDeposit = "deposit";
inline constexpr const char *kReverseDeposit = "reverseDeposit";
inline constexpr const char *kConsume = "consume";
inline constexpr const char *kRenewal = "renewal";
inline constexpr const char *kReplace = "replace";
} // namespace cardop

struct TMoneyEntry
{
    static constexpr int kVersion = 1;

    std::string Kind;
    std::string DocumentNum;
    int CardUserNum = 0;
    //! The IC card's serial number; empty for a card without a chip.
    std::string CardSerial;
    TMoneyStage Stage = TMoneyStage::Numbered;
    //! The payment's reference (an online payment's number), when money was taken that way.
    std::string PaymentRef;
    //! A channel refund whose outcome was not learnt: the pay number it refunds and its own
    //! refund number, under which the payment service is asked before anything else is done.
    std::string RefundPayNo;
    std::string RefundNo;
    //! When the entry was opened ("yyyy-mm-dd hh:nn:ss").
    std::string Time;
    std::string LastError;
    //! The peer the money moves through ("member centre", "terminal", "online payment", ...);
    //! empty for the card operations of older files.
    std::string Peer;
    //! The money the operation moves, where its record does not give it (a payment code, a
    //! terminal charge).
    std::optional<double> Amount;
    //! The operation's records, its own record (the deposit, the payment) first.
    std::vector<std::unique_ptr<model::TROComplexType>> Records;
    //! The cashier's name of the kind where the journal has none of its own (a road's kind that
    //! only the road names); empty: the journal's name.
    std::string KindText;
    //! What a road keeps of the operation beyond the fields above, as a JSON object on one line
    //! (as a dump writes it, at most kMostDetailsBytes); empty for none. The journal checks it is
    //! an object when it reads a file; the road checks its members.
    std::string Details;
    static constexpr std::size_t kMostDetailsBytes = 16u << 20;
    //! Bytes a road keeps whole, as its own serializer wrote them (the settlement's order, its
    //! texts in UTF-8, where a record's would be GBK): one Base64 line after the records; empty
    //! for none.
    std::string Bytes;

    template <typename T>
    T *RecordAs(std::size_t index = 0) const
    {
        return index < Records.size() ? dynamic_cast<T *>(Records[index].get()) : nullptr;
    }
};

//! A journal file that cannot be read (cut, foreign or of an unknown version).
class EMoneyJournalUnreadable : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

class TMoneyJournal
{
public:
    //! The journal of the program folder given.
    explicit TMoneyJournal(const std::filesystem::path &programDir);

    const std::filesystem::path &Folder() const { return m_folder; }
    //! "<kind>-<document number>.cardop"; characters other than letters, digits, "-" and "_"
    //! are written as "%XX", so no number reaches outside the folder.
    std::filesystem::path FileOf(const std::string &kind, const std::string &documentNum) const;
    //! The name alone, as FileOf writes it.
    static std::string FileNameOf(const std::string &kind, const std::string &documentNum);
    //! The name every entry's file ends with.
    static const char *Extension();

    //! Replaces the entry's file; raises core::EInOutError when it cannot be written (the old
    //! file then untouched).
    void Write(const TMoneyEntry &entry) const;
    //! Sets the stage (and clears the last error) and writes.
    void Mark(TMoneyEntry &entry, TMoneyStage stage) const;
    //! Keeps why the entry could not go on, and writes.
    void Note(TMoneyEntry &entry, const std::string &error) const;
    //! EMoneyJournalUnreadable for anything but a whole file of this version.
    static TMoneyEntry Read(const std::filesystem::path &file);
    //! Deletes the entry's file; nothing when there is none.
    void Remove(const TMoneyEntry &entry) const;
    //! The same without making the folder durable (true when a file was deleted): a batch of
    //! removals calls SyncFolder once at its end.
    bool RemoveUnsynced(const TMoneyEntry &entry) const;
    void SyncFolder() const;
    //! Takes a settled entry out of the journal by moving its file into "settled/" (cheaper
    //! than a deletion; a batch then syncs the folder once); true when there was a file.
    bool SetAside(const TMoneyEntry &entry) const;
    //! Deletes up to `most` files of what was set aside (each write deletes a few).
    void DeleteSetAside(int most) const;
    //! The journal files, oldest name first, without those of the kinds a road of its own reads
    //! and names (`moneykind`): the resolve, the open list and the card screens never see them.
    std::vector<std::filesystem::path> Files() const;
    //! The files of one kind, oldest name first.
    std::vector<std::filesystem::path> FilesOf(const std::string &kind) const;
    //! Moves an unreadable file into "bad/"; the new path.
    std::filesystem::path MoveToBad(const std::filesystem::path &file) const;

    static std::string Encode(const TMoneyEntry &entry);
    static TMoneyEntry Decode(const std::string &text);

private:
    std::filesystem::path m_folder;
};

//! While one lives, every entry written by any journal of the process has its kind noted, and so
//! has every file of an older till a journal takes in: what a road writes when it runs, as a check
//! of the roads sees it (the roads' own words of what they journal are proven by it). Costs a
//! write nothing while none lives.
class TMoneyKindsWritten
{
public:
    //! What is called right after each entry is written (the entry, the journal's folder): where a
    //! check stops the till at the real point its road passes, by keeping the files as they are
    //! then.
    using TAfterWrite = std::function<void(const TMoneyEntry &entry, const std::filesystem::path &folder)>;

    //! `afterRemove`: the same right after an entry's file is deleted.
    explicit TMoneyKindsWritten(TAfterWrite afterWrite = {}, TAfterWrite afterRemove = {});
    ~TMoneyKindsWritten();
    TMoneyKindsWritten(const TMoneyKindsWritten &) = delete;
    TMoneyKindsWritten &operator=(const TMoneyKindsWritten &) = delete;
    //! The kinds written since it was made, sorted.
    std::vector<std::string> Kinds() const;
    //! The kinds of the older till's files a journal took in since it was made, sorted.
    std::vector<std::string> Adopted() const;
};

//! Where an entry an older till's card-operation journal left at its stage "intent" (numbered,
//! not marked further) stands: the road that wrote such files places it (in flight, when its
//! record names a charge that may have been made). Without one, the entry is numbered. Safe from
//! a static initializer.
using TOlderIntentAdoption = std::function<void(TMoneyEntry &entry)>;
void RegisterOlderIntentAdoption(TOlderIntentAdoption adoption);

//! What a resolver made of an entry: done (the file is deleted: nothing had moved, or nothing
//! was left for the till to do), completed (the file is deleted, and this read-back booked or
//! finished the operation the money had moved for: the cashier is told it was, with its number
//! and amount) or still pending (the file stays, with its stage and last error as the resolver
//! left them).
enum class TMoneyResolution { Done, Pending, Completed };
//! Done or completed: the entry's file goes.
inline bool IsSettled(TMoneyResolution resolution)
{
    return resolution != TMoneyResolution::Pending;
}
using TMoneyResolver = std::function<TMoneyResolution(TMoneyEntry &entry, const TMoneyJournal &journal)>;

//! Adds (or replaces) the resolver of a kind.
void RegisterMoneyResolver(const std::string &kind, TMoneyResolver resolver);
void UnregisterMoneyResolver(const std::string &kind);
//! Adds a step every operation takes right after its resolver completed it, before its entry
//! goes (what the cashier is told after its line: the shift it was booked into). Safe from a
//! static initializer.
void RegisterMoneyCompletionStep(std::function<void(TMoneyEntry &entry)> step);

//! An operation the journal (or a road's own store) still holds open, or one a resolve completed:
//! what the cashier is told of it.
struct TOpenMoneyOp
{
    std::string Kind;
    //! The road's own name of the operation where the kind has no name of the journal's
    //! ("退款", "线上支付"); empty: the kind's.
    std::string KindText;
    std::string DocumentNum;
    int CardUserNum = 0;
    //! The card or member as the cashier and the customer know them ("会员卡[8800000002]", the
    //! printed number; "会员[13900001111]" for a member without a card), as the operation's own
    //! record gives them; empty for none: the card user's number is the centre's own, never named.
    std::string CardShown;
    TMoneyStage Stage = TMoneyStage::Numbered;
    std::string Time;
    //! The money the operation moves, as its own record gives it; none for a record without it.
    std::optional<double> Money;
    //! The points it moves, for an operation in points.
    std::optional<double> Points;
    std::string LastError;
    //! What the cashier is told of it after its number and amount ("撤销未完成，系统将自动撤销");
    //! empty for nothing more.
    std::string Note;
    //! Whether the till reads the operation back by itself (a resolver of its kind or road);
    //! false for one only a person can settle, which the cashier is told.
    bool ReadBackByItself = true;
    //! The heading it is named under instead of the common one (an operation the cashier finishes
    //! by the key of its own screen, "请勿重复操作" would mislead); empty: the common one.
    std::string Heading;
    //! The number a question of a road's own puts it to the cashier by where the line names it by
    //! another (a refund given back, named by its original, its terminal slip asked by its refund
    //! number): asked under it (AskedOfTheCashier), it is not named again; empty: DocumentNum.
    std::string AskedUnder;
    //! The journal file that holds it (what a closing by hand closes); empty for an operation of a
    //! road's own store.
    std::filesystem::path JournalFile;
    //! The step of its entry it is (a refund's or a reversal's channel, by its refund number): a
    //! person's finding of it is given to that step and to no other; empty for an entry of one.
    std::string Step;
    //! Why a person's finding cannot change it, after its line: the rule that settles it instead
    //! ("（尚未发送，系统将在登录时重新发送）"); empty when a finding can.
    std::string NotForAFinding;
    //! A finding of nothing moved that waited for a read-back past the end of the business day it
    //! was given on: offered to a manager to close for good, with what the peer last answered.
    bool ClosesForGood = false;
};

//! The heading of the reversals left unfinished (their money in part given back, the order not
//! yet stored reversed, its cash not yet handed back).
inline constexpr const char *kUnfinishedReversalHeading =
    "以下反结账尚未完成，请在【交易查询】中打开原单再次【反结账】完成：";

struct TMoneySummary
{
    //! The entries settled (done or completed).
    int Done = 0;
    int Pending = 0;
    int Bad = 0;
    //! The unreadable files, as moved into "bad/": the cashier is told of each.
    std::vector<std::string> BadFiles;
    //! After the one resolve: the text of every operation still open and every unreadable file
    //! (what a shift close is stopped by); empty for none. The resolve's message leaves out an
    //! operation a road has just asked the cashier about (AskedOfTheCashier).
    std::string OpenText;
    //! The operations the resolve completed (each with its number and amount), in the journal's
    //! order, and what the cashier is told of them (empty for none): the one resolve's message
    //! names them first, then OpenText.
    std::vector<TOpenMoneyOp> Completed;
    std::string CompletedText;
};

//! Runs the resolver of the entry's kind and deletes the entry when it is settled (what the
//! resolver answered); Pending when the kind has none or the resolver left it (a raised error is
//! noted on the entry). Called by a road inside the one resolve, an entry it completes is named
//! in that resolve's message with the rest.
TMoneyResolution ResolveMoneyOp(TMoneyEntry &entry, const TMoneyJournal &journal);
//! Inside the one resolve: a road completed an operation of its own store (`op` its kind, number,
//! amount and time), or a resolver one whose entry stays for a later step of its own (the shift's
//! cash paid, kept for its shift's close), named in that resolve's message under "以下操作已核实完成："
//! with the rest.
//! False outside a resolve: the road tells the cashier of it itself.
bool CompletedOnTheRoad(const TOpenMoneyOp &op);
//! Resolves every entry of the journal: an unreadable file moves to "bad/" with one ERROR
//! line, an entry of a kind without a resolver stays, a resolver that raises leaves its entry
//! pending with the error noted. Never raises for one entry's sake.
TMoneySummary ResolvePendingMoneyOps(const TMoneyJournal &journal);
//! A number that changes at every start of the journal's resolve: a resolver whose peer did not
//! answer for one entry can leave that peer's other entries to the next resolve, so that a login
//! waits for one time-out, not one per entry.
unsigned long MoneyResolvePass();
//! The same over the journal of the program folder.
TMoneySummary ResolvePendingMoneyOps();
//! The login's resolve: as above, then the cashier is told (when a prompt is given) every
//! operation still open, with its amount.
TMoneySummary ResolvePendingMoneyOps(const TMoneyJournal &journal, core::IPrompt *prompt);

//! How the entries of a kind that holds several operations (a refund's channels) are named: the
//! operations of the entry still open, each with its own number and money; none when the entry
//! holds nothing open. A kind without one is named as one operation under its document number.
using TMoneyOpenNamer = std::function<std::vector<TOpenMoneyOp>(const TMoneyEntry &entry)>;
//! Adds (or replaces) the namer of a kind; safe from a static initializer.
void RegisterMoneyOpenNamer(const std::string &kind, TMoneyOpenNamer namer);

//! Entries of `kind` are a step of an operation of `ownerKind` under the same number (the prize
//! exchange's income document, posted under the exchange's bill number): while the owner's entry is
//! open, the step is read back and named with it, never named again by itself. Safe from a static
//! initializer.
void RegisterMoneyStepKind(const std::string &kind, const std::string &ownerKind);
//! Whether the entry is a step of an operation the journal holds open (RegisterMoneyStepKind).
bool StepOfOpenOperation(const TMoneyJournal &journal, const TMoneyEntry &entry);

//! The entry named as one operation under its document number: its kind, card, stage, time and
//! amount (the money or points of its records, else the entry's own amount).
TOpenMoneyOp MoneyOpOf(const TMoneyEntry &entry);

//! The readable entries of the journal that are still open (all, or a card user's), oldest name
//! first; an unreadable file is left where it is (the resolver moves it).
std::vector<TOpenMoneyOp> OpenMoneyOps(const TMoneyJournal &journal, int cardUserNum = 0);
//! One operation as the cashier reads it in those texts: its kind, number, card, amount and time.
std::string MoneyOpLine(const TOpenMoneyOp &op);
//! The cashier's text of open operations, one line each with its number, card and amount;
//! empty for none.
std::string OpenMoneyOpsText(const std::vector<TOpenMoneyOp> &ops);
//! The cashier's text of the operations a resolve completed, one line each as the open ones are
//! named; empty for none.
std::string CompletedMoneyOpsText(const std::vector<TOpenMoneyOp> &ops);

//! A road whose money is kept in a store of its own (the settlement's journal, the online
//! payments' snapshots, the pending documents): its resolver and what it still holds open, so
//! that the login, a screen and the shift close settle and name every road the same way.
struct TMoneyRoad
{
    //! Reads back and completes what it can; never raises for one operation's sake. What it
    //! completes through ResolveMoneyOp or names by CompletedOnTheRoad is named in the one
    //! message; otherwise a road that completes operations of its own store tells the cashier of
    //! them itself, once.
    std::function<void()> Resolve;
    //! What is still open after it.
    std::function<std::vector<TOpenMoneyOp>()> Open;
};

//! The names of the roads with a store of their own. A road that moves money registers under one
//! of these, and the conformance table of the tests has a row for each.
namespace moneyroad {
inline constexpr const char *kPendingDocuments = "pendingDocuments";
inline constexpr const char *kSettlement = "settlement";
inline constexpr const char *kRefunds = "refunds";
inline constexpr const char *kReversals = "reversals";
inline constexpr const char *kOnlinePayments = "onlinePayments";
inline constexpr const char *kAllinpay = "allinpay";
inline constexpr const char *kPlatformCoupons = "platformCoupons";
} // namespace moneyroad

//! Every road name of `moneyroad` and every journal kind the journal has a name for: what the
//! conformance table must cover.
std::vector<std::string> KnownMoneyRoads();
std::vector<std::string> KnownMoneyKinds();

//! Adds (or replaces) a road by its name.
void RegisterMoneyRoad(const std::string &name, TMoneyRoad road);
void UnregisterMoneyRoad(const std::string &name);
//! The names of the roads and of the journal's kinds that have a resolver, sorted.
std::vector<std::string> RegisteredMoneyRoads();
std::vector<std::string> RegisteredMoneyKinds();

//! The one resolve of every road: the journal's entries by their kinds' resolvers, then each
//! registered road; then what it completed and every operation still open (and every unreadable
//! journal file) is logged and, when a prompt is given, named to the cashier in one message with
//! its amount, what it completed first.
//! Run at the login before the sale screen takes a key, and at the shift close.
TMoneySummary ResolveAllMoneyRoads(const TMoneyJournal &journal, core::IPrompt *prompt);
//! Inside the one resolve: a road (or a resolver) put the open operation of that kind and number
//! to the cashier by a question of its own (the slip of a terminal call), so the resolve's message
//! does not name it again; it stays in the summary's OpenText. Nothing outside a resolve.
void AskedOfTheCashier(const std::string &kind, const std::string &documentNum);
//! Every operation still open on every road, without resolving anything.
std::vector<TOpenMoneyOp> OpenMoneyOpsOfAllRoads(const TMoneyJournal &journal);

//! The entry's details as an object (an empty one for none, or for a text that is not one).
services::TJsonValue MoneyDetailsOf(const TMoneyEntry &entry);
//! Keeps the object as the entry's details (not written); a text that is no UTF-8 is kept with
//! its bad bytes replaced, never raised.
void KeepMoneyDetails(TMoneyEntry &entry, const services::TJsonValue &details);

//! The member of an entry's details under which what its completion could not finish is kept (a
//! follow-up that failed): named after the entry's number and amount when the resolve completed
//! it.
inline constexpr const char *kCompletedNoteDetail = "completedNote";

//! Runs each follow-up the entry's details do not mark as sent, in order, and marks it there
//! (member "followUps") as soon as it was sent, writing the entry when a journal is given, so that
//! a till stopped between two steps sends neither of them again. A step that raises is logged
//! and marked too (what it may have sent is never sent twice); its failure is kept as the
//! entry's completed note and answered, one text per failure ("" when every step went). A
//! failure never reopens the operation: its money stands.
std::string RunMoneyFollowUps(TMoneyEntry &entry, const TMoneyJournal *journal,
                              const std::vector<TMoneyFollowUp> &steps);
//! Whether the entry's details mark that follow-up as sent.
bool MoneyFollowUpSent(const TMoneyEntry &entry, const std::string &key);
//! Adds a text to the entry's completed note (kCompletedNoteDetail), after what it already says,
//! without writing it: what the cashier is told after the completed operation's line (the shift it
//! was booked into, when its own was closed meanwhile).
void AddCompletedNote(TMoneyEntry &entry, const std::string &text);
//! The entry's completed note; empty for none.
std::string CompletedNoteOf(const TMoneyEntry &entry);

//! The member of an entry's details that marks an operation its resolver cannot read back by
//! itself (a record cut short, an older till's refund without a number of its own): the login
//! names it as one for the cashier to check ("系统无法自动核实"), never as one the till checks.
inline constexpr const char *kCheckedByHandDetail = "checkedByHand";
//! Keeps why the entry waits and marks it as checked by hand (kCheckedByHandDetail); writes.
void NoteCheckedByHand(TMoneyEntry &entry, const TMoneyJournal &journal, const std::string &why);
//! Whether the entry's details mark it as checked by hand.
bool CheckedByHand(const TMoneyEntry &entry);
//! The entry's screen sends that follow-up after the operation (member "followUpsOwed"): a
//! resolver completing the operation sends it only where the screen owed it. Not written.
void OweMoneyFollowUp(TMoneyEntry &entry, const std::string &key);
bool MoneyFollowUpOwed(const TMoneyEntry &entry, const std::string &key);

//! The bank terminal's call of an operation paid at the terminal is named in the entry's details
//! (member "terminalCalls") by its log row's id before the row and the call go out, each attempt
//! its own: the read-back finds the calls of the operation in the terminal's log by these ids
//! (an amount call's row carries no number of the operation).
void NoteTerminalCall(TMoneyEntry &entry, const std::string &logId);
//! The log ids NoteTerminalCall noted, oldest first; none for an entry without any.
std::vector<std::string> TerminalCallsOf(const TMoneyEntry &entry);

//! A copy of a record with every secret text (card passwords) cleared, at any depth.
std::unique_ptr<model::TROComplexType> WithoutSecrets(const model::TROComplexType &record);

} // namespace params
