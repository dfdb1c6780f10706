// The store of the money journal and its entries: one file per operation, its encoding, its
// writes, marks, removals and listings, and the watch of the kinds written.
#include "params/money/MoneyJournal.h"

#include "core/AtomicFile.h"
#include "core/Base64.h"
#include "core/Exception.h"
#include "core/Format.h"
#include "model/ModelRegistration.h"
#include "model/runtime/TROArray.h"
#include "model/runtime/TROBinaryMemoryStream.h"
#include "model/runtime/TRORegistry.h"
#include "model/runtime/TROStreamSerializer.h"
#include "params/money/MoneyJournalParts.h"
#include "services/jsonrpc/JsonUtils.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace params {

namespace fs = std::filesystem;

namespace {

constexpr const char *kCardOpExtension = ".cardop";
constexpr const char *kCardOpRecordName = "Record";

//! Where settled entries wait for their deletion.
constexpr const char *kSettledFolder = "settled";

//! How many set-aside files a write deletes: a few unlinks beside the write's own sync are
//! nothing a cashier notices, and a long offline day's entries are gone after a day's sales.
constexpr int kSettledDeletedPerWrite = 8;


// Walks the record in place and empties each string field its class info flags as Secret, going
// down through nested records and arrays. A password field that lacks the flag would reach the
// journal file in plain Base64.
void ClearSecrets(model::TROComplexType &record)
{
    // An array keeps its elements outside the field list, so it is handled first and returns; null
    // elements are passed over.
    if (auto *array = dynamic_cast<model::TROArray *>(&record)) {
        for (int i = 0; i < array->Count(); ++i)
            if (model::TROComplexType *item = array->GetItemRef(i))
                ClearSecrets(*item);
        return;
    }
    for (const model::TROFieldInfo &field : record.ClassInfo().Fields) {
        void *value = field.Access(record);
        if (field.Kind == model::TFieldKind::String && field.Secret)
            static_cast<std::string *>(value)->clear();
        else if (field.Kind == model::TFieldKind::Record || field.Kind == model::TFieldKind::Array) {
            // The field's address is untyped, and both kinds are read as a unique_ptr to the
            // common base. A nested field stored in another form would break this cast. A null
            // pointer is an unset record and has nothing to clear.
            auto &nested = *static_cast<std::unique_ptr<model::TROComplexType> *>(value);
            if (nested)
                ClearSecrets(*nested);
        }
    }
}

// The record's own class goes in as the declared one. The name "Record" and the index -1 must stay
// the same as in RecordFromBytes, which reads these bytes back.
std::string RecordBytes(const model::TROComplexType &record)
{
    model::TROBinaryMemoryStream stream;
    model::TROStreamSerializer serializer(stream);
    serializer.WriteRecordValue(kCardOpRecordName, &record, record.ClassInfo(), -1);
    return stream.Bytes();
}

// Rebuilds one record from the class name in the header and its decoded line. An unknown class, an
// array class or a value of a foreign class ends in EMoneyJournalUnreadable, so a caller never
// gets a null record.
std::unique_ptr<model::TROComplexType> RecordFromBytes(const std::string &className, const std::string &bytes)
{
    // One known class serves as the probe for the whole registration, so a journal can be read in
    // a process that has not registered the model classes yet.
    if (!model::FindROClass("TCardDeposit"))
        model::RegisterModelClasses();
    const model::TROClassInfo *declared = model::FindROClass(className);
    if (!declared || declared->IsArray())
        throw EMoneyJournalUnreadable("卡操作日志记录类型未知：" + className);
    model::TROBinaryMemoryStream stream;
    stream.SetBytes(bytes);
    model::TROStreamSerializer serializer(stream);
    auto record = serializer.ReadRecordValue(kCardOpRecordName, *declared, nullptr, -1);
    if (!record || !record->InheritsFrom(*declared))
        throw EMoneyJournalUnreadable("卡操作日志记录不可读");
    return record;
}

//! The stage name an older till's card-operation journal wrote once it numbered an operation,
//! before anything went out; it knew no stage for the charge after it.
constexpr const char *kOlderIntent = "intent";

// Compares against MoneyStageName rather than a second table, so reading and writing cannot drift
// apart. A new stage must be added to this list too, or files that carry it are refused as
// unreadable.
TMoneyStage StageByName(const std::string &name)
{
    for (TMoneyStage stage : {TMoneyStage::Numbered, TMoneyStage::InFlight, TMoneyStage::Done, TMoneyStage::Refused,
                              TMoneyStage::Unknown, TMoneyStage::Central, TMoneyStage::Local, TMoneyStage::Card})
        if (MoneyStageName(stage) == name)
            return stage;
    // the card operations' journal of an older till (its "intent" settled by its records)
    if (name == kOlderIntent)
        return TMoneyStage::Numbered;
    // Another name accepted from older files: a payment taken is the same as Done here. It is read
    // but never written again, since MoneyStageName gives "done".
    if (name == "paid")
        return TMoneyStage::Done;
    throw EMoneyJournalUnreadable("卡操作日志阶段未知：" + name);
}

// Counts the living watches. It is read without the mutex, so that a write with no watch alive
// costs one atomic load and takes no lock.
std::atomic<int> g_kindWatches{0};
// Guards the two sets and the two callback lists below; the count above is changed under it as
// well.
std::mutex g_kindWatchMutex;
std::set<std::string> g_kindsWritten;
std::set<std::string> g_kindsAdopted;
// Each callback is stored with the address of its watch, by which the destructor finds and drops
// its own.
std::vector<std::pair<const TMoneyKindsWritten *, TMoneyKindsWritten::TAfterWrite>> g_afterWrites;
std::vector<std::pair<const TMoneyKindsWritten *, TMoneyKindsWritten::TAfterWrite>> g_afterRemoves;

} // namespace

// A rename or an unlink is durable once the directory itself is synced, not just the file. This is
// best effort: a folder that cannot be opened is passed over and no error is reported.
void SyncCardOpFolder(const fs::path &folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

void EnsureCardOpFolder(const fs::path &folder)
{
    std::error_code error;
    // True only when the folder was made just now, so an existing one keeps its permissions and
    // costs no sync. The parent is synced because it holds the new folder's name, which a power
    // cut could otherwise lose with the files in it.
    if (fs::create_directories(folder, error)) {
        fs::permissions(folder, fs::perms::owner_all, error);
        SyncCardOpFolder(folder.parent_path());
    }
}

//! A file of an older till taken in, while its kinds are watched (TMoneyKindsWritten).
void NoteKindAdopted(const fs::path &file)
{
    if (g_kindWatches.load(std::memory_order_relaxed) == 0)
        return;
    std::string kind;
    try {
        kind = TMoneyJournal::Read(file).Kind;
    } catch (const std::exception &) {
        return; // an unreadable file is the resolve's to move aside, no kind of a road
    }
    // Taken only after the file was read and decoded, so no disk work is done under the mutex.
    std::lock_guard lock(g_kindWatchMutex);
    g_kindsAdopted.insert(kind);
}

// These names are stored in the journal files and matched again by StageByName, so renaming one
// makes the entries already on disk unreadable. The switch has no default, which lets a compiler
// warn when a stage is added without a name.
std::string MoneyStageName(TMoneyStage stage)
{
    switch (stage) {
    case TMoneyStage::InFlight:
        return "inFlight";
    case TMoneyStage::Done:
        return "done";
    case TMoneyStage::Refused:
        return "refused";
    case TMoneyStage::Unknown:
        return "unknown";
    case TMoneyStage::Central:
        return "central";
    case TMoneyStage::Local:
        return "local";
    case TMoneyStage::Card:
        return "card";
    case TMoneyStage::Numbered:
        break;
    }
    return "numbered";
}

bool MayHaveMoved(TMoneyStage stage)
{
    return stage == TMoneyStage::InFlight || stage == TMoneyStage::Unknown;
}

// Works on a clone, so the caller's record keeps its password for the steps of the operation still
// to come.
std::unique_ptr<model::TROComplexType> WithoutSecrets(const model::TROComplexType &record)
{
    auto copy = record.Clone();
    ClearSecrets(*copy);
    return copy;
}

TMoneyJournal::TMoneyJournal(const fs::path &programDir)
    : m_folder(programDir / "MoneyJournal")
{
    // Runs at each construction, before any listing or read through this journal, so the older
    // till's files are already in the folder when they are looked for.
    AdoptOlderJournal(programDir / "CardOpJournal", m_folder);
}

fs::path TMoneyJournal::FileOf(const std::string &kind, const std::string &documentNum) const
{
    return m_folder / FileNameOf(kind, documentNum);
}

// Kind and number together identify an entry: "deposit" and "1001" give "deposit-1001.cardop", and
// a later write of the same pair replaces that file. Both parts are escaped separately, and
// KindPrefix must build its prefix the same way.
std::string TMoneyJournal::FileNameOf(const std::string &kind, const std::string &documentNum)
{
    return core::FileNamePart(kind) + "-" + core::FileNamePart(documentNum) + kCardOpExtension;
}

const char *TMoneyJournal::Extension()
{
    return kCardOpExtension;
}

// Builds the whole file text in memory: the header line, then the record lines, then the line of
// the road's bytes. It throws before anything touches the disk, so a refused entry leaves the
// former file as it was.
std::string TMoneyJournal::Encode(const TMoneyEntry &entry)
{
    services::TJsonValue header = services::TJsonValue::object();
    header["version"] = TMoneyEntry::kVersion;
    header["kind"] = entry.Kind;
    header["documentNum"] = entry.DocumentNum;
    header["cardUserNum"] = entry.CardUserNum;
    header["cardSerial"] = entry.CardSerial;
    header["stage"] = MoneyStageName(entry.Stage);
    header["paymentRef"] = entry.PaymentRef;
    // RefundNo decides for both members. Decode reads absent ones as empty strings, as it does for
    // the peer and the kind's text below.
    if (!entry.RefundNo.empty()) {
        header["refundPayNo"] = entry.RefundPayNo;
        header["refundNo"] = entry.RefundNo;
    }
    header["time"] = entry.Time;
    header["lastError"] = entry.LastError;
    if (!entry.Peer.empty())
        header["peer"] = entry.Peer;
    if (entry.Amount)
        header["amount"] = *entry.Amount;
    if (!entry.KindText.empty())
        header["kindText"] = entry.KindText;
    services::TJsonValue classes = services::TJsonValue::array();
    std::string body;
    for (const auto &record : entry.Records) {
        // Refused rather than skipped, because class names and record lines are paired by
        // position.
        if (!record)
            throw core::Exception("卡操作日志记录为空");
        classes.push_back(record->ClassName());
        body += core::EncodeBase64Str(RecordBytes(*WithoutSecrets(*record))) + "\n";
    }
    header["records"] = std::move(classes);
    if (!entry.Bytes.empty()) {
        // Tells Decode that the last line is the road's bytes and not a record; without the mark
        // the line count would not match.
        header["bytes"] = true;
        body += core::EncodeBase64Str(entry.Bytes) + "\n";
    }
    // a reason or number carrying bytes that are not UTF-8 (the very text a write was refused
    // for) must not keep the entry from being written
    std::string line = header.dump(-1, ' ', false, services::TJsonValue::error_handler_t::replace);
    if (!entry.Details.empty()) {
        // the road's object as it dumped it, spliced in rather than built again at every write;
        // only checked (no tree is built), so that no write leaves a file the reader refuses
        if (entry.Details.size() > TMoneyEntry::kMostDetailsBytes || entry.Details.front() != '{'
            || entry.Details.back() != '}' || entry.Details.find('\n') != std::string::npos
            || !services::TJsonValue::accept(entry.Details))
            throw core::Exception("资金日志明细格式错误");
        // Drops the header's closing brace so the details can become its last member:
        // {"kind":"refund"} with {"a":1} becomes {"kind":"refund","details":{"a":1}}. The header
        // already has members, so the leading comma is valid.
        line.pop_back();
        line += ",\"details\":" + entry.Details + "}";
    }
    return line + "\n" + body;
}

TMoneyEntry TMoneyJournal::Decode(const std::string &text)
{
    // Encode ends its text with a line feed, so a missing one shows a file cut short. The check
    // also means there is at least one line, on which lines.front() and the count below rely.
    if (text.empty() || text.back() != '\n')
        throw EMoneyJournalUnreadable("卡操作日志不完整");
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    TMoneyEntry entry;
    bool olderIntent = false;
    try {
        const services::TJsonValue header = services::TJsonValue::parse(lines.front());
        if (!header.is_object() || services::ReadIntMember(header, "version") != TMoneyEntry::kVersion)
            throw EMoneyJournalUnreadable("卡操作日志版本不支持");
        entry.Kind = header.at("kind").get<std::string>();
        entry.DocumentNum = header.at("documentNum").get<std::string>();
        const std::optional<int> cardUser = services::ReadIntMember(header, "cardUserNum");
        // An absent or null number is refused by itself, so that a damaged header cannot pass for
        // an entry of card user 0.
        if (header.value("cardUserNum", services::TJsonValue()).is_null() || !cardUser)
            throw EMoneyJournalUnreadable("卡操作日志不可读：cardUserNum");
        entry.CardUserNum = *cardUser;
        entry.CardSerial = header.at("cardSerial").get<std::string>();
        const std::string stage = header.at("stage").get<std::string>();
        entry.Stage = StageByName(stage);
        // StageByName turns "intent" into Numbered, after which the two can't be told apart, so
        // the difference is kept here for the adoption at the end.
        olderIntent = stage == kOlderIntent;
        entry.PaymentRef = header.at("paymentRef").get<std::string>();
        entry.RefundPayNo = header.value("refundPayNo", std::string());
        entry.RefundNo = header.value("refundNo", std::string());
        entry.Time = header.at("time").get<std::string>();
        entry.LastError = header.at("lastError").get<std::string>();
        entry.Peer = header.value("peer", std::string());
        if (const auto amount = header.find("amount"); amount != header.end()) {
            // an amount the till never wrote (out of any till's range) makes the file unreadable
            if (!amount->is_number() || !(std::abs(amount->get<double>()) < 1e12))
                throw EMoneyJournalUnreadable("卡操作日志不可读：amount");
            entry.Amount = amount->get<double>();
        }
        entry.KindText = header.value("kindText", std::string());
        if (const auto details = header.find("details"); details != header.end()) {
            if (!details->is_object())
                throw EMoneyJournalUnreadable("卡操作日志不可读：details");
            // Dumped afresh to give the compact one-line form that Encode accepts when the entry
            // is written again.
            entry.Details = details->dump();
            if (entry.Details.size() > TMoneyEntry::kMostDetailsBytes)
                throw EMoneyJournalUnreadable("卡操作日志不可读：details");
        }
        bool bytes = false;
        if (const auto marked = header.find("bytes"); marked != header.end()) {
            if (!marked->is_boolean())
                throw EMoneyJournalUnreadable("卡操作日志不可读：bytes");
            bytes = marked->get<bool>();
        }
        const services::TJsonValue &classes = header.at("records");
        // Every line after the header must be accounted for: two records and the road's bytes make
        // 3, which needs 4 lines in all. This also keeps lines[i + 1] below within range.
        if (!classes.is_array() || classes.size() + (bytes ? 1 : 0) != lines.size() - 1)
            throw EMoneyJournalUnreadable("卡操作日志记录数不符");
        if (bytes) {
            entry.Bytes = core::Base64DecodeStr(lines.back());
            // Encode sets the mark only for bytes that are not empty, so an empty result means a
            // damaged line.
            if (entry.Bytes.empty())
                throw EMoneyJournalUnreadable("卡操作日志不可读：bytes");
        }
        for (std::size_t i = 0; i < classes.size(); ++i)
            entry.Records.push_back(
                RecordFromBytes(classes[i].get<std::string>(), core::Base64DecodeStr(lines[i + 1])));
    } catch (const EMoneyJournalUnreadable &) {
        // Passed on unchanged; the handler below would otherwise catch it too and wrap its message
        // a second time. Everything else, such as a JSON error, becomes this one type, so callers
        // have a single exception to catch for a bad file.
        throw;
    } catch (const std::exception &e) {
        throw EMoneyJournalUnreadable(std::string("卡操作日志不可读：") + e.what());
    }
    if (entry.Kind.empty() || entry.DocumentNum.empty())
        throw EMoneyJournalUnreadable("卡操作日志没有单据号");
    // Done last because the adoption places the entry by its records, which must be decoded first.
    // It stands outside the try, so what it raises is not reported as an unreadable file.
    if (olderIntent)
        AdoptOlderIntent(entry);
    return entry;
}

namespace {

// Notes the kind of a written entry and runs the callbacks in the order they were registered. The
// lists are passed by reference and must be read only under the mutex.
void CallWatches(const std::vector<std::pair<const TMoneyKindsWritten *, TMoneyKindsWritten::TAfterWrite>> &watches,
                 const TMoneyEntry &entry, const fs::path &folder, bool written)
{
    if (g_kindWatches.load(std::memory_order_relaxed) == 0)
        return;
    std::vector<TMoneyKindsWritten::TAfterWrite> calls;
    {
        std::lock_guard lock(g_kindWatchMutex);
        if (written)
            g_kindsWritten.insert(entry.Kind);
        for (const auto &[watch, call] : watches)
            calls.push_back(call);
    }
    // Called from the copy with the mutex released, so a callback may itself write an entry or
    // make a watch; with the lock still held, that would deadlock.
    for (const TMoneyKindsWritten::TAfterWrite &call : calls)
        call(entry, folder);
}

void NoteKindWritten(const TMoneyEntry &entry, const fs::path &folder)
{
    CallWatches(g_afterWrites, entry, folder, true);
}

void NoteEntryRemoved(const TMoneyEntry &entry, const fs::path &folder)
{
    CallWatches(g_afterRemoves, entry, folder, false);
}

} // namespace

TMoneyKindsWritten::TMoneyKindsWritten(TAfterWrite afterWrite, TAfterWrite afterRemove)
{
    std::lock_guard lock(g_kindWatchMutex);
    // Only the first living watch empties the sets. One made while another lives shares them, so
    // the earlier watch loses nothing and the later one also sees the kinds noted before it.
    if (g_kindWatches.fetch_add(1) == 0) {
        g_kindsWritten.clear();
        g_kindsAdopted.clear();
    }
    if (afterWrite)
        g_afterWrites.emplace_back(this, std::move(afterWrite));
    if (afterRemove)
        g_afterRemoves.emplace_back(this, std::move(afterRemove));
}

std::vector<std::string> TMoneyKindsWritten::Adopted() const
{
    std::lock_guard lock(g_kindWatchMutex);
    return {g_kindsAdopted.begin(), g_kindsAdopted.end()};
}

// Drops the callbacks of this watch and leaves the sets alone, since another living watch may
// still read them.
TMoneyKindsWritten::~TMoneyKindsWritten()
{
    std::lock_guard lock(g_kindWatchMutex);
    std::erase_if(g_afterWrites, [this](const auto &call) { return call.first == this; });
    std::erase_if(g_afterRemoves, [this](const auto &call) { return call.first == this; });
    g_kindWatches.fetch_sub(1);
}

std::vector<std::string> TMoneyKindsWritten::Kinds() const
{
    std::lock_guard lock(g_kindWatchMutex);
    return {g_kindsWritten.begin(), g_kindsWritten.end()};
}

// The watches are told only once the file is in place, so a write that raises notifies nobody.
// Clearing out set-aside files comes last, when the entry is already stored.
void TMoneyJournal::Write(const TMoneyEntry &entry) const
{
    EnsureCardOpFolder(m_folder);
    core::WriteFileAtomically(FileOf(entry.Kind, entry.DocumentNum), Encode(entry),
                              fs::perms::owner_read | fs::perms::owner_write);
    NoteKindWritten(entry, m_folder);
    DeleteSetAside(kSettledDeletedPerWrite);
}

// The entry in memory changes before the file does, so after a write that raised it is a stage
// ahead of what a later login would read.
void TMoneyJournal::Mark(TMoneyEntry &entry, TMoneyStage stage) const
{
    entry.Stage = stage;
    entry.LastError.clear();
    Write(entry);
}

void TMoneyJournal::Note(TMoneyEntry &entry, const std::string &error) const
{
    entry.LastError = error;
    Write(entry);
}

TMoneyEntry TMoneyJournal::Read(const fs::path &file)
{
    const std::optional<std::string> text = core::ReadWholeFile(file);
    if (!text)
        throw EMoneyJournalUnreadable("卡操作日志无法读取");
    return Decode(*text);
}

void TMoneyJournal::Remove(const TMoneyEntry &entry) const
{
    // The folder is synced only when a file really went; removing an entry twice costs nothing
    // more.
    if (RemoveUnsynced(entry))
        SyncCardOpFolder(m_folder);
}

bool TMoneyJournal::RemoveUnsynced(const TMoneyEntry &entry) const
{
    const fs::path file = FileOf(entry.Kind, entry.DocumentNum);
    if (::unlink(file.c_str()) != 0) {
        // A file already gone is no failure, which lets a removal be repeated. Any other error
        // raises, since the entry would otherwise be read back as still open.
        if (errno == ENOENT)
            return false;
        throw core::EInOutError("Cannot delete file \"" + file.string() + "\". " + std::strerror(errno));
    }
    NoteEntryRemoved(entry, m_folder);
    return true;
}

bool TMoneyJournal::SetAside(const TMoneyEntry &entry) const
{
    // Moved, not deleted: on a disk that discards freed blocks as it deletes, a deletion costs
    // six renames, and a login that settles a long offline day's entries must not wait for the
    // disk. The later writes delete what was set aside (DeleteSetAside).
    const fs::path file = FileOf(entry.Kind, entry.DocumentNum);
    const fs::path settled = m_folder / kSettledFolder;
    const fs::path target = settled / file.filename();
    // A rename replaces a file of the same name set aside earlier. This path does not call the
    // removal watches; the fallback at the end does, because it really deletes.
    if (::rename(file.c_str(), target.c_str()) == 0)
        return true;
    if (errno == ENOENT) {
        // the folder is made at the first entry set aside, not asked for at every one
        std::error_code error;
        // ENOENT can mean that the folder or the entry's file is missing. create_directory is true
        // only for a newly made folder, so a missing file with the folder in place falls through
        // to RemoveUnsynced, which answers false.
        if (fs::create_directory(settled, error) && ::rename(file.c_str(), target.c_str()) == 0)
            return true;
    }
    return RemoveUnsynced(entry);
}

// With 20 files set aside and 8 per write, three writes clear them: 8, 8 and 4. `most` counts
// files tried, whether or not the unlink worked. A missing folder sets the error and ends the loop
// at once. No sync is needed, as the listings do not look into this folder and a file that
// reappears is met again by a later write.
void TMoneyJournal::DeleteSetAside(int most) const
{
    std::error_code error;
    fs::directory_iterator it(m_folder / kSettledFolder, error);
    for (const fs::directory_iterator end; !error && it != end && most > 0; it.increment(error), --most)
        ::unlink(it->path().c_str());
}

void TMoneyJournal::SyncFolder() const
{
    SyncCardOpFolder(m_folder);
}

namespace {

//! The file-name prefix of a kind's entries.
std::string KindPrefix(const std::string &kind)
{
    // The dash ends the kind, so "refund-" does not match a file of a longer kind such as
    // "refundFee-1.cardop".
    return core::FileNamePart(kind) + "-";
}

// The kinds that Files() leaves out. kRefund is deliberately not among them, so refund entries
// stay in the common listing.
bool IsRoadKindFile(const std::string &name)
{
    static const std::string settle = KindPrefix(moneykind::kSettle);
    static const std::string onlinePay = KindPrefix(moneykind::kOnlinePay);
    static const std::string findingCheck = KindPrefix(moneykind::kFindingCheck);
    return name.rfind(settle, 0) == 0 || name.rfind(onlinePay, 0) == 0 || name.rfind(findingCheck, 0) == 0;
}

//! The journal files whose name passes `keep`, oldest name first.
template <typename Keep>
std::vector<fs::path> JournalFiles(const fs::path &folder, Keep keep)
{
    std::vector<fs::path> files;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const fs::path &path = it->path();
        const std::string name = path.filename().string();
        // The subfolders "settled" and "bad" fail the regular-file test, and their contents are
        // not visited since the iteration is not recursive. A missing folder gives an empty list.
        if (it->is_regular_file() && name.front() != '.' && path.extension() == kCardOpExtension && keep(name))
            files.push_back(path);
    }
    // Directory order is arbitrary, so the sort makes each run go through the entries alike. Names
    // compare as text: "deposit-10.cardop" comes before "deposit-9.cardop".
    std::sort(files.begin(), files.end());
    return files;
}

} // namespace

std::vector<fs::path> TMoneyJournal::Files() const
{
    return JournalFiles(m_folder, [](const std::string &name) { return !IsRoadKindFile(name); });
}

std::vector<fs::path> TMoneyJournal::FilesOf(const std::string &kind) const
{
    const std::string prefix = KindPrefix(kind);
    return JournalFiles(m_folder, [&prefix](const std::string &name) { return name.rfind(prefix, 0) == 0; });
}

fs::path TMoneyJournal::MoveToBad(const fs::path &file) const
{
    const fs::path folder = m_folder / "bad";
    EnsureCardOpFolder(folder);
    fs::path target = folder / file.filename();
    // A rename would overwrite an earlier bad file of the same name, so a free one is sought:
    // "x.cardop", then "x.cardop.1", then "x.cardop.2".
    for (int n = 1; fs::exists(target); ++n)
        target = folder / (file.filename().string() + "." + std::to_string(n));
    fs::rename(file, target);
    // The move changes two directories, the one that gains the name and the one that loses it, and
    // each needs its own sync.
    SyncCardOpFolder(folder);
    SyncCardOpFolder(m_folder);
    return target;
}

} // namespace params
