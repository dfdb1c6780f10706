/*
 * Turns a settlement entry into text and back, and keeps that text in one file per order number.
 * Write encodes an entry and replaces its file atomically; Read loads a file, decodes it and then
 * checks that its name fits the order inside. Malformed content surfaces as EJournalUnreadable,
 * which lets a caller put the file aside. The class holds nothing but the folder path, so the
 * files themselves are the state that a settle and a later recovery share.
 */
#include "checkout/settle/SettleJournal.h"

#include "core/AtomicFile.h"
#include "core/MoneyRange.h"
#include "core/Base64.h"
#include "core/Exception.h"
#include "model/ModelRegistration.h"
#include "model/runtime/TROBinaryMemoryStream.h"
#include "model/runtime/TRORegistry.h"
#include "model/runtime/TROStreamSerializer.h"
#include "services/jsonrpc/JsonUtils.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace checkout {

namespace fs = std::filesystem;

namespace {

// Read, Files and TemporaryFiles all match on this text, so changing it would leave journals
// already on disk unnoticed.
constexpr const char *kExtension = ".settle";

// Creating, renaming or deleting a file changes its folder, and that change can be lost in a power
// cut until the folder itself is flushed. This is best effort: a folder that cannot be opened or
// flushed raises nothing.
void SyncFolder(const fs::path &folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// An element that is not a string makes get throw a JSON error, which Decode converts to
// EJournalUnreadable.
std::vector<std::string> TextList(const services::TJsonValue &value)
{
    std::vector<std::string> list;
    if (!value.is_array())
        throw EJournalUnreadable("结账日志格式错误");
    for (const auto &item : value)
        list.push_back(item.get<std::string>());
    return list;
}

bool Contains(const std::vector<std::string> &list, const std::string &name)
{
    return std::find(list.begin(), list.end(), name) != list.end();
}

} // namespace

// The record name, the class and the text encoding form a pair with JournalOrderFromBytes;
// changing one side alone makes stored orders unreadable.
std::string JournalOrderBytes(const model::TPosOrder &order)
{
    model::TROBinaryMemoryStream stream;
    model::TROStreamSerializer serializer(stream, model::TROTextEncoding::Utf8);
    serializer.WriteRecordValue("PosOrder", &order, order.ClassInfo(), -1);
    return stream.Bytes();
}

std::unique_ptr<model::TPosOrder> JournalOrderFromBytes(const std::string &bytes, bool utf8)
{
    // the reader finds the classes by the names in the stream (before the start-up's own
    // registration, the recovery runs early)
    if (!model::FindROClass("TPosOrder"))
        model::RegisterModelClasses();
    model::TROBinaryMemoryStream stream;
    stream.SetBytes(bytes);
    model::TROStreamSerializer serializer(stream, utf8 ? model::TROTextEncoding::Utf8 : model::TROTextEncoding::Gbk);
    std::unique_ptr<model::TROComplexType> read =
        serializer.ReadRecordValue("PosOrder", model::TPosOrder::kClassInfo, nullptr, -1);
    // The serializer hands back the base type, so the cast proves that the stream really held an
    // order. If it did not, `read` still owns the object and frees it as the exception leaves.
    auto *order = dynamic_cast<model::TPosOrder *>(read.get());
    if (!order)
        throw EJournalUnreadable("结账日志的单据不可读");
    // Ownership is given up only after the cast succeeded, and the next line takes it over at
    // once.
    read.release();
    return std::unique_ptr<model::TPosOrder>(order);
}

// Returns the value unchanged, so that Decode can wrap it round a JSON read in the middle of an
// initializer.
double CheckedJournalMoney(double value, const char *what)
{
    // beyond the till's money range (or NaN): a damaged or foreign file
    if (!core::InMoneyRange(value))
        throw EJournalUnreadable(std::string("结账日志不可读：") + what);
    return value;
}

// These names are part of the file format and Decode compares against them literally. Intent
// leaves the switch and shares the final return, which gives the function a result on every path.
std::string JournalStageName(JournalStage stage)
{
    switch (stage) {
    case JournalStage::Terminal:
        return "terminal";
    case JournalStage::Failed:
        return "failed";
    case JournalStage::Partner:
        return "partner";
    case JournalStage::Intent:
        break;
    }
    return "intent";
}

// Counts proven charges only: lines of 50 and 30 give 80, whatever stands in UnansweredLines. No
// lines give 0.
double SettleJournalEntry::ChargedMoney() const
{
    double money = 0;
    for (const JournalChargedLine &line : ChargedLines)
        money += line.Amount;
    return money;
}

// A service that has begun but is not done was interrupted or failed at an unknown point, which is
// why the two lists are kept apart.
bool SettleJournalEntry::HasBegun(const std::string &service) const
{
    return Contains(Begun, service);
}

bool SettleJournalEntry::IsDone(const std::string &service) const
{
    return Contains(Done, service);
}

// Touches no disk; the folder is created by the first Write or MoveTo.
SettleJournal::SettleJournal(const fs::path &programDir)
    : m_folder(programDir / "SettleJournal")
{}

fs::path SettleJournal::FileOf(const std::string &orderNo) const
{
    return m_folder / (core::FileNamePart(orderNo) + kExtension);
}

// The compact JSON dump escapes line feeds inside texts, so the first line feed in the result is
// certain to be the one that ends the header.
std::string SettleJournal::Encode(const SettleJournalEntry &entry)
{
    // Raised before the file is replaced, so an earlier journal of this order stays as it was.
    if (!entry.Order)
        throw core::Exception("结账日志没有单据");
    services::TJsonValue header = services::TJsonValue::object();
    header["version"] = SettleJournalEntry::kVersion;
    header["stage"] = JournalStageName(entry.Stage);
    header["orderNo"] = entry.OrderNo;
    header["externalNo"] = entry.ExternalNo;
    header["shiftNum"] = entry.ShiftNum;
    header["bizDay"] = entry.BizDay;
    header["time"] = entry.Time;
    header["begun"] = entry.Begun;
    header["done"] = entry.Done;
    header["printed"] = entry.Printed;
    header["error"] = entry.Error;
    header["storeChangeToWallet"] = entry.StoreChangeToWallet;
    // Tells Decode which encoding the order's texts have, and so must agree with the one
    // JournalOrderBytes uses.
    header[kJournalTextsKey] = kJournalTextsUtf8;
    if (entry.MoneyTaken)
        header["moneyTaken"] = true;
    // Charged lines are written at other stages too, so an entry that moves on from Terminal to
    // Intent does not lose the record of the money taken.
    if (entry.Stage == JournalStage::Terminal || !entry.ChargedLines.empty()) {
        services::TJsonValue charged = services::TJsonValue::array();
        for (const JournalChargedLine &line : entry.ChargedLines)
            charged.push_back({{"tender", line.Tender}, {"amount", line.Amount}, {"traceNo", line.TraceNo}});
        header["terminalPayType"] = entry.TerminalPayType;
        header["charged"] = std::move(charged);
        header["preSaved"] = entry.PreSaved;
        if (!entry.UnansweredLines.empty()) {
            services::TJsonValue unanswered = services::TJsonValue::array();
            for (const JournalUnansweredLine &line : entry.UnansweredLines)
                unanswered.push_back({{"index", line.PaymentIndex},
                                      {"tender", line.Tender},
                                      {"amount", line.Amount},
                                      {"logId", line.LogId}});
            header["unanswered"] = std::move(unanswered);
        }
    }
    // Depends on the list and not on the stage, so the charges stay in the file when the stage
    // changes.
    if (!entry.PartnerCharges.empty()) {
        services::TJsonValue partner = services::TJsonValue::array();
        for (const JournalPartnerCharge &charge : entry.PartnerCharges)
            partner.push_back({{"tender", charge.Tender},
                               {"reference", charge.Reference},
                               {"amount", charge.Amount},
                               {"paymentLogId", charge.PaymentLogId},
                               {"unknown", charge.Unknown},
                               {"inFlight", charge.InFlight}});
        header["partner"] = std::move(partner);
    }
    // a reason or number carrying bytes that are not UTF-8 (the very text a write was refused
    // for) must not keep the journal from being written
    return header.dump(-1, ' ', false, services::TJsonValue::error_handler_t::replace) + "\n"
           + core::EncodeBase64Str(JournalOrderBytes(*entry.Order)) + "\n";
}

SettleJournalEntry SettleJournal::Decode(const std::string &text)
{
    const std::size_t split = text.find('\n');
    // A text cut inside the header has no line feed at all, and one cut inside the Base64 does not
    // end in one; both are refused here.
    if (split == std::string::npos || text.empty() || text.back() != '\n')
        throw EJournalUnreadable("结账日志不完整");
    SettleJournalEntry entry;
    try {
        const services::TJsonValue header = services::TJsonValue::parse(text.substr(0, split));
        // An empty optional compares unequal to kVersion, so a version that could not be read is
        // refused like a different one.
        if (!header.is_object() || services::ReadIntMember(header, "version") != SettleJournalEntry::kVersion)
            throw EJournalUnreadable("结账日志版本不支持");
        const std::string stage = header.at("stage").get<std::string>();
        if (stage == "intent")
            entry.Stage = JournalStage::Intent;
        else if (stage == "terminal")
            entry.Stage = JournalStage::Terminal;
        else if (stage == "failed")
            entry.Stage = JournalStage::Failed;
        else if (stage == "partner")
            entry.Stage = JournalStage::Partner;
        else
            throw EJournalUnreadable("结账日志阶段未知：" + stage);
        // Keys read with at() are mandatory: a missing one throws and makes the whole file
        // unreadable.
        entry.OrderNo = header.at("orderNo").get<std::string>();
        entry.ExternalNo = header.at("externalNo").get<std::string>();
        const std::optional<int> shift = services::ReadIntMember(header, "shiftNum");
        // A missing key yields the null default and is refused together with an explicit null.
        // Otherwise the order could be taken for one of shift 0.
        if (header.value("shiftNum", services::TJsonValue()).is_null() || !shift)
            throw EJournalUnreadable("结账日志不可读：shiftNum");
        entry.ShiftNum = *shift;
        entry.BizDay = header.at("bizDay").get<std::string>();
        entry.Time = header.at("time").get<std::string>();
        entry.Begun = TextList(header.at("begun"));
        entry.Done = TextList(header.at("done"));
        entry.Printed = header.at("printed").get<bool>();
        entry.Error = header.at("error").get<std::string>();
        // Keys read with value() may be missing and then take the default given, so a header
        // without them still loads. A value of the wrong type still throws.
        entry.StoreChangeToWallet = header.value("storeChangeToWallet", false);
        entry.MoneyTaken = header.value("moneyTaken", false);
        entry.TerminalPayType = header.value("terminalPayType", std::string());
        entry.PreSaved = header.value("preSaved", false);
        if (header.contains("charged")) {
            const services::TJsonValue &charged = header.at("charged");
            if (!charged.is_array())
                throw EJournalUnreadable("结账日志格式错误");
            for (const auto &item : charged)
                entry.ChargedLines.push_back({item.at("tender").get<std::string>(),
                                              CheckedJournalMoney(item.at("amount").get<double>(), "amount"),
                                              item.at("traceNo").get<std::string>()});
        }
        if (header.contains("unanswered")) {
            const services::TJsonValue &unanswered = header.at("unanswered");
            if (!unanswered.is_array())
                throw EJournalUnreadable("结账日志格式错误");
            for (const auto &item : unanswered) {
                // an index no till wrote (1e300, -1, a text) makes the file unreadable, never a cast
                const std::optional<int> index = services::ReadIntMember(item, "index");
                if (!item.is_object() || !item.contains("index") || !index || *index < 0)
                    throw EJournalUnreadable("结账日志不可读：index");
                entry.UnansweredLines.push_back({*index, item.at("tender").get<std::string>(),
                                                 CheckedJournalMoney(item.at("amount").get<double>(), "amount"),
                                                 item.at("logId").get<std::string>()});
            }
        }
        if (header.contains("partner")) {
            const services::TJsonValue &partner = header.at("partner");
            if (!partner.is_array())
                throw EJournalUnreadable("结账日志格式错误");
            for (const auto &item : partner)
                entry.PartnerCharges.push_back({item.at("tender").get<std::string>(),
                                                item.at("reference").get<std::string>(),
                                                CheckedJournalMoney(item.at("amount").get<double>(), "amount"),
                                                item.at("paymentLogId").get<std::string>(),
                                                item.value("unknown", false),
                                                // a till before the in-flight mark wrote none
                                                item.value("inFlight", false)});
        }
        std::string body = text.substr(split + 1);
        body.pop_back();
        // A header without the mark has its order read as GBK.
        entry.Order = JournalOrderFromBytes(core::Base64DecodeStr(body),
                                            header.value(kJournalTextsKey, std::string()) == kJournalTextsUtf8);
    } catch (const EJournalUnreadable &) {
        // EJournalUnreadable is itself a std::exception, so without this handler the next one
        // would wrap its message in a second prefix.
        throw;
    } catch (const std::exception &e) {
        // Errors from the JSON, Base64 and order readers leave as the one type that callers expect
        // for a bad file.
        throw EJournalUnreadable(std::string("结账日志不可读：") + e.what());
    }
    // The number is stored twice, in the header and in the order. Comparing them catches a header
    // joined to another order's body, and an empty number could not identify a sale.
    if (entry.OrderNo.empty() || entry.Order->OrderNo != entry.OrderNo)
        throw EJournalUnreadable("结账日志单据号不一致");
    return entry;
}

// create_directories returns true only when it created something, so an existing folder keeps its
// permissions and costs no flush. Errors are not raised here; a folder that is still absent makes
// the write or move that follows fail.
void SettleJournal::EnsureFolder(const fs::path &folder) const
{
    std::error_code error;
    if (fs::create_directories(folder, error)) {
        fs::permissions(folder, fs::perms::owner_all, error);
        SyncFolder(folder.parent_path());
    }
}

// Nothing is merged with the earlier file, so the caller must pass the complete entry, with its
// order, each time.
void SettleJournal::Write(const SettleJournalEntry &entry) const
{
    EnsureFolder(m_folder);
    core::WriteFileAtomically(FileOf(entry.OrderNo), Encode(entry), fs::perms::owner_read | fs::perms::owner_write);
}

SettleJournalEntry SettleJournal::Read(const fs::path &file)
{
    const std::optional<std::string> text = core::ReadWholeFile(file);
    if (!text)
        throw EJournalUnreadable("结账日志无法读取");
    SettleJournalEntry entry = Decode(*text);
    // the recovery writes an entry back under its order's name: a file that names another
    // order (a planted "../x") is refused, never followed
    if (file.filename().string() != core::FileNamePart(entry.OrderNo) + kExtension)
        throw EJournalUnreadable("结账日志文件名与单据号不符");
    return entry;
}

void SettleJournal::Remove(const std::string &orderNo) const
{
    RemoveFile(FileOf(orderNo));
}

void SettleJournal::RemoveFile(const fs::path &file) const
{
    if (::unlink(file.c_str()) != 0) {
        // A file already gone is the wanted result, so removing twice is no error. Other failures
        // are raised, because a journal left behind would be picked up again by the recovery.
        if (errno == ENOENT)
            return;
        throw core::EInOutError("Cannot delete file \"" + file.string() + "\". " + std::strerror(errno));
    }
    SyncFolder(file.parent_path());
}

std::vector<fs::path> SettleJournal::Files() const
{
    std::vector<fs::path> files;
    std::error_code error;
    // A folder that does not exist sets the error at once and gives an empty list; an error midway
    // ends the scan with the files found so far. The iterator does not descend, so files moved to
    // a sub-folder are no longer listed.
    for (fs::directory_iterator it(m_folder, error), end; !error && it != end; it.increment(error)) {
        const fs::path &path = it->path();
        const std::string name = path.filename().string();
        if (it->is_regular_file() && name.front() != '.' && path.extension() == kExtension)
            files.push_back(path);
    }
    // Directory iteration has no defined order; sorting makes each run take the files in the same
    // sequence.
    std::sort(files.begin(), files.end());
    return files;
}

std::vector<fs::path> SettleJournal::TemporaryFiles() const
{
    std::vector<fs::path> files;
    std::error_code error;
    for (fs::directory_iterator it(m_folder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        // ".1001.settle.x" matches while "1001.settle" does not: the leading dot separates these
        // files from the finished journals that Files returns. The recovery deletes what is listed
        // here, so the two tests must not overlap.
        if (it->is_regular_file() && name.front() == '.' && name.find(std::string(kExtension) + ".") != std::string::npos)
            files.push_back(it->path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

fs::path SettleJournal::MoveTo(const fs::path &file, const std::string &subFolder) const
{
    const fs::path folder = m_folder / subFolder;
    EnsureFolder(folder);
    fs::path target = folder / file.filename();
    // On POSIX a rename silently replaces an existing target, so a free name is sought first: a
    // second "1001.settle" becomes "1001.settle.1", a third "1001.settle.2".
    for (int n = 1; fs::exists(target); ++n)
        target = folder / (file.filename().string() + "." + std::to_string(n));
    // This overload throws on failure, so callers that must go on with other files have to catch
    // it.
    fs::rename(file, target);
    // The move changes two folders. The one that gained the name is flushed before the one that
    // lost it.
    SyncFolder(folder);
    SyncFolder(file.parent_path());
    return target;
}

} // namespace checkout
