/*
 * Keeps on disk how far the refund of an original order has got, so that a refund cut short can be
 * resumed, checked or shown as open. An entry lives in the money journal: one order record, then
 * one record per channel step, with the entry's overall stage and amount derived from the steps at
 * each write. Older JSON files in their own folder are adopted into that journal before entries
 * are listed or read. What cannot be read is reported as unreadable rather than as absent, so a
 * caller can tell "no refund" from "cannot tell". At start-up the code also registers with the
 * money journal how refunds are named, read back and settled by hand.
 */
#include "checkout/refund/RefundJournal.h"

#include "core/AtomicFile.h"
#include "core/Format.h"
#include "core/Logging.h"
#include "core/MoneyRange.h"
#include "model/sales.h"
#include "params/money/HandFindingEffects.h"
#include "services/jsonrpc/JsonUtils.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <sstream>

namespace checkout {

namespace fs = std::filesystem;

namespace {

// Also used to recognise older files among those moved to the "bad" folder.
constexpr const char *kOlderExtension = ".refund";
// A file with a different version is refused as unreadable, not read on a best guess.
constexpr int kOlderVersion = 1;
//! The peer named in a refund's entry: each step names its own channel.
constexpr const char *kRefundPeer = "退款";
//! The entry's details naming the refund numbers of its steps settled by sending them again.
constexpr const char *kSettledBySendingAgain = "settledBySendingAgain";

//! What finishes a step settled by sending it again: the cashier's return of the original.
std::string SendAgainNote(const std::string &originalOrderNo)
{
    // Written without a closing full stop, because UnknownRefundText puts it inside a sentence and
    // OpenRefundOps puts it in brackets.
    return core::Format("请在【交易查询】中打开原单[%s]再次【退货】，系统将按原支付单号向支付平台核实，不会重复退款",
                        originalOrderNo);
}

//! The stage words of an older till's files.
struct TOlderStage
{
    const char *Word;
    params::TMoneyStage Stage;
};
// Read in both directions: encoding looks up the word by stage, decoding the stage by word. A
// stage without a row here would be written as "sent".
constexpr TOlderStage kOlderStages[] = {{"sent", params::TMoneyStage::InFlight},
                                        {"done", params::TMoneyStage::Done},
                                        {"unknown", params::TMoneyStage::Unknown},
                                        {"refused", params::TMoneyStage::Refused}};

// Reverses params::MoneyStageName by trying the four stages a step may be stored with. The name of
// a stage that belongs to a whole entry, such as Local or Numbered, is refused here.
params::TMoneyStage RefundStepStage(const std::string &name)
{
    for (params::TMoneyStage stage : {params::TMoneyStage::InFlight, params::TMoneyStage::Done,
                                      params::TMoneyStage::Unknown, params::TMoneyStage::Refused})
        if (params::MoneyStageName(stage) == name)
            return stage;
    throw params::EMoneyJournalUnreadable("退款日志状态未知：" + name);
}

// Ends each name with a line break, so {"a", "b"} becomes "a\nb\n". A name must not hold a line
// break itself, or SplitStepNames would return it as two.
std::string JoinedStepNames(const std::vector<std::string> &names)
{
    std::string text;
    for (const std::string &name : names)
        text += name + "\n";
    return text;
}

// Skips empty lines, so empty text gives an empty list and not one nameless step.
std::vector<std::string> SplitStepNames(const std::string &text)
{
    std::vector<std::string> names;
    std::istringstream in(text);
    for (std::string name; std::getline(in, name);)
        if (!name.empty())
            names.push_back(name);
    return names;
}

//! The money a refund is named with: what its steps may have moved or gave back; a stored refund
//! given back in cash (no channel step) its order's money; none while nothing moved.
std::optional<double> RefundAmountNamed(const RefundJournalEntry &refund)
{
    // Kept apart from the sum, so that a step that moved with amount 0 still gives 0 and not "no
    // amount".
    bool moved = false;
    double amount = 0;
    for (const RefundChannelStep &step : refund.Channels) {
        if (!params::MayHaveMoved(step.Stage) && step.Stage != params::TMoneyStage::Done)
            continue;
        moved = true;
        // Amounts count by size, whatever their sign. Steps of 30 done and 20 unknown name the
        // refund with 50; a refused step adds nothing.
        amount += std::fabs(step.Amount);
    }
    if (moved)
        return amount;
    // The small margin treats a rounding remainder as no money.
    if (refund.Saved && refund.Money > 0.001)
        return refund.Money;
    return std::nullopt;
}

//! The entry's stage and amount as its steps leave them: a stored refund order waits for the
//! steps after its save; otherwise unknown or in flight while a step's money may be moving, done
//! once a step gave money back, numbered while nothing moved.
void FollowRefundSteps(const RefundJournalEntry &refund, params::TMoneyEntry &entry)
{
    // The three flags are gathered over all steps first, because the result depends on which
    // stages occur at all and not on the order of the steps.
    bool moving = false;
    bool unknown = false;
    bool done = false;
    for (const RefundChannelStep &step : refund.Channels) {
        if (params::MayHaveMoved(step.Stage)) {
            moving = true;
            unknown = unknown || step.Stage == params::TMoneyStage::Unknown;
        } else {
            done = done || step.Stage == params::TMoneyStage::Done;
        }
    }
    // The order of the tests is the ranking: being saved outranks the steps, and an uncertain step
    // outranks a finished one. With 30 done and 20 in flight the entry is InFlight, with amount
    // 50, so the finished part cannot hide the open one.
    entry.Stage = refund.Saved ? params::TMoneyStage::Local
                  : unknown    ? params::TMoneyStage::Unknown
                  : moving     ? params::TMoneyStage::InFlight
                  : done       ? params::TMoneyStage::Done
                               : params::TMoneyStage::Numbered;
    entry.Amount = RefundAmountNamed(refund);
}

// Tests for the kind's name followed by "-" at the very start of the file name; the dash keeps out
// a kind whose name merely begins the same way.
bool IsRefundFile(const fs::path &file)
{
    const std::string name = file.filename().string();
    return name.rfind(std::string(params::moneykind::kRefund) + "-", 0) == 0;
}

//! Every refund file of the money journal with its entry, or the reason it cannot be read.
template <typename Visit>
void EachRefundFile(const RefundJournal &refunds, Visit &&visit)
{
    for (const fs::path &file : refunds.Journal().Files()) {
        if (!IsRefundFile(file))
            continue;
        // Caught per file, so one unreadable file is handed to the visitor with its reason and the
        // walk goes on to the next.
        try {
            const params::TMoneyEntry entry = params::TMoneyJournal::Read(file);
            // An entry of another kind is passed over silently: it counts neither as a refund nor
            // as unreadable.
            if (entry.Kind != params::moneykind::kRefund)
                continue;
            // Lives for one turn of the loop: a visitor that wants to keep the entry has to move
            // or copy it out before returning.
            RefundJournalEntry refund = RefundJournal::FromMoneyEntry(entry);
            // the login writes an entry back under its original's name: a file naming another
            // order (a planted "../x") is refused, never followed
            if (refunds.FileOf(refund.OriginalOrderNo).filename() != file.filename())
                throw ERefundJournalUnreadable("退款日志文件名与原单号不符");
            visit(file, &refund, std::string());
        } catch (const std::exception &e) {
            visit(file, nullptr, std::string(e.what()));
        }
    }
}

} // namespace

// Returns the first step with this channel, tender and amount, or null. Amounts are compared with
// their sign, so 10 does not find -10, and two equal steps cannot be told apart here. The pointer
// leads into Channels and is lost once a step is added to or removed from that list.
RefundChannelStep *
RefundJournalEntry::Find(const std::string &channel, const std::string &tender, double amount)
{
    for (RefundChannelStep &step : Channels)
        if (step.Channel == channel && step.Tender == tender
            && std::fabs(step.Amount - amount) < 0.001)
            return &step;
    return nullptr;
}

// Begun and Done are separate lists: a step can be in the first and not in the second when work
// stopped in between.
bool RefundJournalEntry::HasBegun(const std::string &step) const
{
    return std::find(Begun.begin(), Begun.end(), step) != Begun.end();
}

bool RefundJournalEntry::IsDone(const std::string &step) const
{
    return std::find(Done.begin(), Done.end(), step) != Done.end();
}

RefundJournal::RefundJournal(const fs::path &programDir)
    : m_journal(programDir)
    , m_older(programDir / "RefundJournal")
{}

// The path depends on the original order number alone, so an original has one refund entry and a
// later write goes to the same file.
fs::path RefundJournal::FileOf(const std::string &originalOrderNo) const
{
    return m_journal.FileOf(params::moneykind::kRefund, originalOrderNo);
}

// The number passes through core::FileNamePart first, so a file's name has to be compared with
// this result and not with the raw number.
fs::path RefundJournal::OlderFileOf(const std::string &originalOrderNo) const
{
    return m_older / (core::FileNamePart(originalOrderNo) + kOlderExtension);
}

// Lays the refund out for the money journal. FromMoneyEntry reads the records back by position, so
// a change to the layout has to be made in both.
params::TMoneyEntry RefundJournal::ToMoneyEntry(const RefundJournalEntry &refund)
{
    params::TMoneyEntry entry;
    entry.Kind = params::moneykind::kRefund;
    entry.DocumentNum = refund.OriginalOrderNo;
    entry.Peer = kRefundPeer;
    entry.Time = refund.Time;
    auto order = std::make_unique<model::TRefundOrder>();
    order->RefundOrderNo = refund.RefundOrderNo;
    order->RefundSaved = refund.Saved;
    order->RefundMoney = refund.Money;
    order->RefundInteractive = refund.Interactive;
    order->RefundWhole = refund.Whole;
    order->OriginalOrder = refund.Original;
    order->CouponLines = refund.CouponLines;
    order->OrdersUtf8 = refund.Utf8Orders;
    order->StepsBegun = JoinedStepNames(refund.Begun);
    order->StepsDone = JoinedStepNames(refund.Done);
    // The order record must come first: the reader expects it at index 0 and takes the rest as
    // steps.
    entry.Records.push_back(std::move(order));
    for (const RefundChannelStep &step : refund.Channels) {
        auto record = std::make_unique<model::TRefundStep>();
        record->RefundChannel = step.Channel;
        record->TenderName = step.Tender;
        record->PayNo = step.PayNo;
        record->RefundNo = step.RefundNo;
        record->RefundAmount = step.Amount;
        // Stored as a name and not as a number, and turned back by RefundStepStage.
        record->StepStage = params::MoneyStageName(step.Stage);
        entry.Records.push_back(std::move(record));
    }
    // Stage and amount are worked out afresh from the steps and never taken from the caller.
    // FromMoneyEntry does not read them back, so the steps stay the one source.
    FollowRefundSteps(refund, entry);
    entry.Details = DetailsOf(refund);
    return entry;
}

// Starts from the details this code does not know (OtherDetails) and sets its own keys over them,
// so that reading and rewriting an entry keeps what others put there. With nothing to store the
// result is an empty string, not "{}".
std::string RefundJournal::DetailsOf(const RefundJournalEntry &refund)
{
    // Parsed without exceptions: broken text gives a value that is not an object, and the next
    // check replaces it with an empty one. Details alone therefore cannot stop a refund from being
    // journalled.
    nlohmann::json details = refund.OtherDetails.empty()
                                 ? nlohmann::json::object()
                                 : nlohmann::json::parse(refund.OtherDetails, nullptr, false);
    if (!details.is_object())
        details = nlohmann::json::object();
    nlohmann::json again = nlohmann::json::array();
    for (const RefundChannelStep &step : refund.Channels)
        if (step.SettledBySendingAgain)
            again.push_back(step.RefundNo);
    if (!again.empty())
        details[kSettledBySendingAgain] = std::move(again);
    if (!refund.CompletedNote.empty())
        details[params::kCompletedNoteDetail] = refund.CompletedNote;
    if (details.empty())
        return {};
    // With the replace handler, bytes that are not valid UTF-8 become a replacement character; the
    // default handler would throw and the write would be lost.
    return details.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// The reverse of ToMoneyEntry. It refuses an entry whose kind, number, records, step amounts or
// step stages do not fit, since a half-read refund would misstate what was given back.
RefundJournalEntry RefundJournal::FromMoneyEntry(const params::TMoneyEntry &entry)
{
    const auto *order = entry.RecordAs<model::TRefundOrder>(0);
    if (entry.Kind != params::moneykind::kRefund || entry.DocumentNum.empty() || !order)
        throw ERefundJournalUnreadable("退款日志不是退款单的记录");
    RefundJournalEntry refund;
    refund.OriginalOrderNo = entry.DocumentNum;
    refund.Time = entry.Time;
    refund.RefundOrderNo = order->RefundOrderNo;
    refund.Saved = order->RefundSaved;
    // Unlike a step's amount, an order total out of range is only dropped to 0. The sign is
    // removed as well.
    refund.Money = core::InMoneyRange(order->RefundMoney) ? std::fabs(order->RefundMoney) : 0;
    refund.Interactive = order->RefundInteractive;
    refund.Whole = order->RefundWhole;
    refund.Original = order->OriginalOrder;
    refund.CouponLines = order->CouponLines;
    refund.Utf8Orders = order->OrdersUtf8;
    refund.Begun = SplitStepNames(order->StepsBegun);
    refund.Done = SplitStepNames(order->StepsDone);
    // Starts at 1, after the order record.
    for (std::size_t i = 1; i < entry.Records.size(); ++i) {
        const auto *record = entry.RecordAs<model::TRefundStep>(i);
        if (!record)
            throw ERefundJournalUnreadable("退款日志记录不可读");
        if (!core::InMoneyRange(record->RefundAmount))
            throw ERefundJournalUnreadable("退款日志金额不可读");
        try {
            // The values fill the step's fields by position, so their order must follow the
            // declaration of RefundChannelStep. The sending-again mark is set later, from the
            // details.
            refund.Channels.push_back({record->RefundChannel, record->TenderName, record->PayNo, record->RefundNo,
                                       record->RefundAmount, RefundStepStage(record->StepStage)});
        } catch (const std::exception &e) {
            // Turned into this journal's own exception, the type Read passes on to its callers.
            throw ERefundJournalUnreadable(e.what());
        }
    }
    // Details that cannot be parsed are ignored and do not make the entry unreadable; the marks
    // and the note are then simply missing.
    if (!entry.Details.empty()) {
        nlohmann::json details = nlohmann::json::parse(entry.Details, nullptr, false);
        const auto again = details.is_object() ? details.find(kSettledBySendingAgain) : details.end();
        // Marks are matched by refund number: ["R1"] marks a step whose RefundNo is "R1". A step
        // without a number is never matched, and a listed number that no step has is passed over.
        if (details.is_object() && again != details.end() && again->is_array())
            for (const nlohmann::json &number : *again)
                for (RefundChannelStep &step : refund.Channels)
                    if (number.is_string() && !step.RefundNo.empty() && step.RefundNo == number.get<std::string>())
                        step.SettledBySendingAgain = true;
        if (details.is_object()) {
            if (const auto note = details.find(params::kCompletedNoteDetail);
                note != details.end() && note->is_string())
                refund.CompletedNote = note->get<std::string>();
            // The two keys now live in fields. They are taken out so that DetailsOf does not bring
            // back an old value after the field was cleared; what is left is kept as OtherDetails.
            details.erase(kSettledBySendingAgain);
            details.erase(params::kCompletedNoteDetail);
            if (!details.empty())
                refund.OtherDetails = details.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        }
    }
    return refund;
}

// Writes the older file's JSON form. It has no place for the time, the order's money, the
// sending-again marks, the completed note or the other details, so an entry passed through it and
// DecodeOlderFile comes back without them.
std::string RefundJournal::EncodeOlderFile(const RefundJournalEntry &entry)
{
    nlohmann::json channels = nlohmann::json::array();
    for (const RefundChannelStep &step : entry.Channels) {
        const char *word = "sent";
        for (const TOlderStage &older : kOlderStages)
            if (older.Stage == step.Stage)
                word = older.Word;
        channels.push_back({{"channel", step.Channel},
                            {"tender", step.Tender},
                            {"payNo", step.PayNo},
                            {"refundNo", step.RefundNo},
                            {"amount", step.Amount},
                            {"state", word}});
    }
    const nlohmann::json text = {{"version", kOlderVersion},
                                 {"originalOrderNo", entry.OriginalOrderNo},
                                 {"refundOrderNo", entry.RefundOrderNo},
                                 {"saved", entry.Saved},
                                 {"channels", std::move(channels)},
                                 {"interactive", entry.Interactive},
                                 {"whole", entry.Whole},
                                 {"original", entry.Original},
                                 {"couponLines", entry.CouponLines},
                                 {"texts", entry.Utf8Orders ? "utf8" : "gbk"},
                                 {"begun", entry.Begun},
                                 {"done", entry.Done}};
    return text.dump() + "\n";
}

// Reads the older JSON form. The order numbers, the saved mark and the steps are required and
// their absence throws; the later keys have defaults. Failures leave as ERefundJournalUnreadable.
RefundJournalEntry RefundJournal::DecodeOlderFile(const std::string &text)
{
    RefundJournalEntry entry;
    try {
        const nlohmann::json value = nlohmann::json::parse(text);
        if (!value.is_object() || services::ReadIntMember(value, "version") != kOlderVersion)
            throw ERefundJournalUnreadable("退款日志版本不支持");
        entry.OriginalOrderNo = value.at("originalOrderNo").get<std::string>();
        entry.RefundOrderNo = value.at("refundOrderNo").get<std::string>();
        entry.Saved = value.at("saved").get<bool>();
        for (const auto &item : value.at("channels")) {
            RefundChannelStep step;
            step.Channel = item.at("channel").get<std::string>();
            step.Tender = item.at("tender").get<std::string>();
            step.PayNo = item.at("payNo").get<std::string>();
            step.RefundNo = item.at("refundNo").get<std::string>();
            step.Amount = item.at("amount").get<double>();
            // One bad amount refuses the whole file, since the steps together tell what the
            // customer has received.
            if (!core::InMoneyRange(step.Amount))
                throw ERefundJournalUnreadable("退款日志金额不可读");
            const std::string word = item.at("state").get<std::string>();
            const auto older = std::find_if(std::begin(kOlderStages), std::end(kOlderStages),
                                            [&word](const TOlderStage &s) { return word == s.Word; });
            if (older == std::end(kOlderStages))
                throw ERefundJournalUnreadable("退款日志状态未知：" + word);
            step.Stage = older->Stage;
            entry.Channels.push_back(std::move(step));
        }
        // Defaults apply when a key is missing: interactive then counts as true and whole as
        // false. A key present with the wrong type still throws.
        entry.Interactive = value.value("interactive", true);
        entry.Whole = value.value("whole", false);
        entry.Original = value.value("original", std::string());
        entry.CouponLines = value.value("couponLines", std::string());
        // an older till's file has no mark: its orders' texts are GBK
        entry.Utf8Orders = value.value("texts", std::string()) == "utf8";
        entry.Begun = value.value("begun", std::vector<std::string>());
        entry.Done = value.value("done", std::vector<std::string>());
    } catch (const ERefundJournalUnreadable &) {
        // Passed on unchanged, so that its message is not wrapped a second time below.
        throw;
    } catch (const std::exception &e) {
        throw ERefundJournalUnreadable(std::string("退款日志不可读：") + e.what());
    }
    // Without the original's number there is no name to store the entry under.
    if (entry.OriginalOrderNo.empty())
        throw ERefundJournalUnreadable("退款日志没有原单号");
    return entry;
}

// The number is checked before anything is converted, because it names the file.
void RefundJournal::Write(const RefundJournalEntry &entry) const
{
    if (entry.OriginalOrderNo.empty())
        throw ERefundJournalUnreadable("退款日志没有原单号");
    m_journal.Write(ToMoneyEntry(entry));
}

// Moves one older file into the money journal. A vanished file is ignored, an unreadable one goes
// to the "bad" folder with a log line, and a readable one is written to the journal and then
// deleted. A failure while writing, moving or deleting is thrown to the caller. The adopted list
// may be null.
void RefundJournal::AdoptOlderFile(const fs::path &file, std::vector<std::string> *adopted) const
{
    std::optional<RefundJournalEntry> entry;
    std::string error;
    // Covers reading and decoding alone. Writing happens after it, so a failed write does not send
    // a readable file to "bad".
    try {
        const std::optional<std::string> text = core::ReadWholeFile(file);
        if (!text)
            return; // gone meanwhile
        entry = DecodeOlderFile(*text);
        // a file naming another order (a planted "../x") is never written under that name
        if (OlderFileOf(entry->OriginalOrderNo).filename() != file.filename())
            throw ERefundJournalUnreadable("退款日志文件名与原单号不符");
    } catch (const std::exception &e) {
        error = e.what();
        // Needed because the name check throws after the entry was filled; without the reset the
        // refused entry would be adopted below.
        entry.reset();
    }
    if (!entry) {
        const fs::path moved = m_journal.MoveToBad(file);
        core::LogError(core::Format("退款日志[%s]无法读取，已移至[%s]：%s", file.filename().string(), moved.string(),
                                    error));
        return;
    }
    std::error_code exists;
    // an entry the journal holds already was written after the file: the file only goes
    if (!fs::exists(FileOf(entry->OriginalOrderNo), exists)) {
        Write(*entry);
        // Makes the new file's place in the folder durable before the older file is deleted.
        m_journal.SyncFolder();
        if (adopted)
            adopted->push_back(entry->OriginalOrderNo);
        core::LogInfo(core::Format("原单[%s]的退款日志已转入资金日志", entry->OriginalOrderNo));
    }
    // the entry is on disk before its file goes: a stop in between adopts it again, never twice
    fs::remove(file);
}

// Returns the original order numbers newly written to the journal. A file deleted because the
// journal already held its entry is not among them. A missing folder gives an empty list, so
// calling this before each listing is fine.
std::vector<std::string> RefundJournal::AdoptOlderFiles() const
{
    std::vector<std::string> adopted;
    std::error_code error;
    if (!fs::is_directory(m_older, error))
        return adopted;
    // The list is complete before the first file is adopted, because adopting deletes and moves
    // files in the very folder being walked. Sorting gives a fixed order.
    std::vector<fs::path> files;
    // Names beginning with a dot are left where they are, which also keeps the folder from being
    // removed at the end.
    for (fs::directory_iterator it(m_older, error), end; !error && it != end; it.increment(error))
        if (it->is_regular_file() && it->path().extension() == kOlderExtension
            && it->path().filename().string().front() != '.')
            files.push_back(it->path());
    std::sort(files.begin(), files.end());
    for (const fs::path &file : files) {
        // Caught per file, so one that fails does not hold up the others.
        try {
            AdoptOlderFile(file, &adopted);
        } catch (const std::exception &e) {
            // the file stays where it is and is adopted at the next look
            core::LogError(core::Format("退款日志[%s]转入资金日志失败：%s", file.filename().string(), e.what()));
        }
    }
    fs::remove(m_older, error); // only when empty
    return adopted;
}

// No value means that no refund is journalled for this original; an exception means that it cannot
// be told. Callers must keep the two apart, or a refund under way could be taken for one never
// begun. The order matters: adopt the older file, look in "bad", then read the entry.
std::optional<RefundJournalEntry> RefundJournal::Read(const std::string &originalOrderNo) const
{
    std::error_code error;
    if (const fs::path older = OlderFileOf(originalOrderNo); fs::exists(older, error)) {
        try {
            AdoptOlderFile(older, nullptr);
        } catch (const std::exception &e) {
            // the file stays where it is: what it holds cannot be told until it is adopted
            throw ERefundJournalUnreadable(std::string("退款日志无法转入资金日志：") + e.what());
        }
    }
    const fs::path file = FileOf(originalOrderNo);
    // AdoptOlderFile returns normally after moving an unreadable file aside, so the move shows
    // only here. While a file of either name lies in "bad", the order is refused, even if the
    // journal also has a readable entry.
    for (const fs::path &named : {file, OlderFileOf(originalOrderNo)})
        if (fs::exists(Folder() / "bad" / named.filename(), error))
            throw ERefundJournalUnreadable("退款日志无法读取：" + named.filename().string());
    if (!fs::exists(file, error))
        return std::nullopt;
    try {
        RefundJournalEntry entry = FromMoneyEntry(params::TMoneyJournal::Read(file));
        // The number inside must be the one asked for, so that a file never answers for another
        // order.
        if (entry.OriginalOrderNo != originalOrderNo)
            throw ERefundJournalUnreadable("退款日志原单号不符");
        return entry;
    } catch (const ERefundJournalUnreadable &) {
        throw;
    } catch (const std::exception &e) {
        throw ERefundJournalUnreadable(e.what());
    }
}

// Kind and number are all that is filled in, as these two name the entry's file. A failed deletion
// is logged and not thrown, so the caller's work goes on.
void RefundJournal::Remove(const std::string &originalOrderNo) const
{
    params::TMoneyEntry entry;
    entry.Kind = params::moneykind::kRefund;
    entry.DocumentNum = originalOrderNo;
    try {
        m_journal.Remove(entry);
    } catch (const std::exception &e) {
        core::LogError(core::Format("原单[%s]退款日志删除失败：%s", originalOrderNo, e.what()));
    }
}

// Two channels are matched by their full name and one group by its ending, so several gift
// companies share one programme. No value means the step is not a partner's.
std::optional<PartnerProgramme> PartnerProgrammeOf(const RefundChannelStep &step)
{
    if (step.Channel == kMealCardTender)
        return PartnerProgramme::TenwickMealCard;
    if (step.Channel == kCaltorMemberTender)
        return PartnerProgramme::CaltorMember;
    if (step.Channel.ends_with(kGiftCompanyTenderSuffix))
        return PartnerProgramme::YorrelGiftCompany;
    return std::nullopt;
}

// A partner's step can be asked about only under its refund number. Among the others three
// channels are excluded, so a channel not named here counts as one that can be read back.
bool RefundStepReadBackByItself(const RefundChannelStep &step)
{
    if (PartnerProgrammeOf(step))
        return !step.RefundNo.empty();
    return step.Channel != kMallPointsTender && step.Channel != kGoldBeanTender
           && step.Channel != kExchangeCardRefundChannel;
}

// The cases run from the special to the general, and the first that fits decides what the cashier
// is told to do. Amounts are shown without sign: -12.5 reads 12.50.
std::string UnknownRefundText(const RefundChannelStep &step, const std::string &originalOrderNo)
{
    // the refund number begins with the original's: the message box holds three lines
    if (step.Channel == kExchangeCardRefundChannel)
        return core::Format("%s退款[%s]金额[%.2f]元结果未知，请勿重复退款，请再次打开原单退款，系统将按原单号向会员中心核实。",
                            step.Tender, originalOrderNo, std::fabs(step.Amount));
    // The note tells the cashier which original to open, so without that number the general text
    // is used.
    if (step.SettledBySendingAgain && !originalOrderNo.empty())
        return core::Format("%s退款[%s]金额[%.2f]元结果未知，请勿重复退款，%s。", step.Tender, step.RefundNo,
                            std::fabs(step.Amount), SendAgainNote(originalOrderNo));
    return core::Format(RefundStepReadBackByItself(step)
                            ? "%s退款[%s]金额[%.2f]元结果未知，请勿重复退款，系统将再次核实。"
                            : "%s退款[%s]金额[%.2f]元结果未知，请勿重复退款（系统无法自动核实，请核实后处理）。",
                        step.Tender, step.RefundNo.empty() ? originalOrderNo : step.RefundNo, std::fabs(step.Amount));
}

bool RefundStepMayHaveMoved(const RefundChannelStep &step)
{
    return params::MayHaveMoved(step.Stage);
}

// Names a step for the open operations. Without a refund number the key is channel and tender
// joined by "/", so two such steps share a key even if their amounts differ.
std::string RefundStepKey(const RefundChannelStep &step)
{
    return step.RefundNo.empty() ? step.Channel + "/" + step.Tender : step.RefundNo;
}

// Built on Entries, so older files are adopted here too.
std::vector<RefundJournalEntry> RefundJournal::SavedEntries() const
{
    std::vector<RefundJournalEntry> saved;
    for (RefundJournalEntry &entry : Entries())
        if (entry.Saved)
            saved.push_back(std::move(entry));
    return saved;
}

// Unreadable files are logged and left out, so an empty result does not prove that nothing is
// open; UnreadableFiles gives the rest of the picture.
std::vector<RefundJournalEntry> RefundJournal::Entries() const
{
    (void)AdoptOlderFiles();
    std::vector<RefundJournalEntry> entries;
    EachRefundFile(*this, [&](const fs::path &file, RefundJournalEntry *entry, const std::string &error) {
        if (entry)
            entries.push_back(std::move(*entry));
        else
            core::LogError(core::Format("退款日志[%s]无法读取：%s", file.filename().string(), error));
    });
    return entries;
}

// Lists the journal's unreadable refund files first, then those set aside in "bad", sorted by
// path.
std::vector<fs::path> RefundJournal::UnreadableFiles() const
{
    (void)AdoptOlderFiles();
    std::vector<fs::path> bad;
    EachRefundFile(*this, [&](const fs::path &file, RefundJournalEntry *entry, const std::string &) {
        if (!entry)
            bad.push_back(file);
    });
    // what was moved aside stays named until someone looks at it
    std::error_code error;
    std::vector<fs::path> aside;
    for (fs::directory_iterator it(Folder() / "bad", error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        // The older extension is looked for anywhere in the name and not just at its end.
        if (IsRefundFile(it->path()) || name.find(kOlderExtension) != std::string::npos)
            aside.push_back(it->path());
    }
    std::sort(aside.begin(), aside.end());
    bad.insert(bad.end(), aside.begin(), aside.end());
    return bad;
}

// Turns a refund into the operations shown as open. Unsaved with 30 done, 20 unknown and 50
// refused, it gives two, of 30 and 20; once saved, the same refund gives a single one of 50 at
// stage Local.
std::vector<params::TOpenMoneyOp> OpenRefundOps(const RefundJournalEntry &refund)
{
    std::vector<params::TOpenMoneyOp> open;
    if (refund.Saved) {
        params::TOpenMoneyOp op;
        op.KindText = "退款后续处理";
        op.DocumentNum = refund.RefundOrderNo.empty() ? refund.OriginalOrderNo : refund.RefundOrderNo;
        op.Stage = params::TMoneyStage::Local;
        op.Money = RefundAmountNamed(refund);
        op.NotForAFinding = "（退货单已保存，其后续处理由系统在登录时完成）";
        open.push_back(std::move(op));
        // Returns before the steps are looked at: once the refund order is stored, its follow-up
        // is one matter and the channels are not listed singly.
        return open;
    }
    for (const RefundChannelStep &step : refund.Channels) {
        // a refund given back whose refund order was never stored is open too: the next
        // opening of the original stores it without a second refund
        const bool given = step.Stage == params::TMoneyStage::Done;
        // What remains after this is either given back or possibly moved; a refused step leaves
        // nothing open.
        if (!given && !RefundStepMayHaveMoved(step))
            continue;
        params::TOpenMoneyOp op;
        op.Stage = step.Stage;
        op.Money = std::fabs(step.Amount);
        op.Step = RefundStepKey(step);
        if (given) {
            // nothing is left to confirm: the customer has the money, and only the cashier's
            // return of the original (the number the transaction query opens) stores the refund,
            // whose tender keeps the refund's own number
            op.Heading = kRefundedUnsavedHeading;
            op.KindText = step.Tender + "已退款";
            op.DocumentNum = refund.OriginalOrderNo;
            // DocumentNum holds the original's number here, so the refund's own number is carried
            // separately.
            op.AskedUnder = step.RefundNo;
            // Left out when it is empty or would repeat the number already shown.
            if (!step.RefundNo.empty() && step.RefundNo != refund.OriginalOrderNo)
                op.Note = core::Format("（退款号[%s]）", step.RefundNo);
            // no finding changes it: the money is back with the customer
            op.NotForAFinding = "（已退回顾客，待在【交易查询】中打开原单再次【退货】完成，不会重复退款）";
            open.push_back(std::move(op));
            continue;
        }
        op.KindText = step.Tender + "退款";
        // An unsettled step is listed under its refund number, unlike one given back, and falls
        // back to the original's when it has none.
        op.DocumentNum = step.RefundNo.empty() ? refund.OriginalOrderNo : step.RefundNo;
        // Tested before the sending-again mark, in the same order as in UnknownRefundText, so both
        // texts give the cashier the same advice.
        if (step.Channel == kExchangeCardRefundChannel)
            op.Note = "请再次打开原单退款，系统将按原单号向会员中心核实";
        else if (step.SettledBySendingAgain)
            op.Note = "（" + SendAgainNote(refund.OriginalOrderNo) + "）";
        op.ReadBackByItself = RefundStepReadBackByItself(step);
        open.push_back(std::move(op));
    }
    return open;
}

namespace {

//! The money journal names a refund's entry by its channels.
const bool kRefundNamerRegistered = [] {
    // Runs while the program's static objects are initialised; the constant exists just to trigger
    // it. An entry that FromMoneyEntry refuses throws out of this namer to whoever called it.
    params::RegisterMoneyOpenNamer(params::moneykind::kRefund, [](const params::TMoneyEntry &entry) {
        return OpenRefundOps(RefundJournal::FromMoneyEntry(entry));
    });
    // a refund given back through its channel (online, a partner's, points, beans) is taken back
    // by no one: a finding that it was not given waits for the channel's own read-back (a step
    // that has none, a terminal's, is the manager's to find)
    params::RegisterNotMovedWaitsForItsReadBack(params::moneykind::kRefund);
    // (not moved: the waiting text of the mechanism)
    params::RegisterHandFindingEffect(params::moneykind::kRefund, [](const params::TMoneyEntry &, params::EHandFinding finding) {
        return finding == params::EHandFinding::Moved
                   ? std::string("按已退回处理，在【交易查询】中打开原单再次【退货】时保存退款单；可向对方查询的退款"
                                 "届时按原退款单号再次核实，未退回的按原退款单号退回，不会重复退款。")
                   : std::string();
    });
    return true;
}();

} // namespace

} // namespace checkout
