/*
 * Keeps one file per unfinished card operation, so that an operation cut short can be settled
 * later. Write turns an entry into a JSON header line plus one Base64 line per record and replaces
 * the file as a whole; Mark and Note rewrite it as the operation advances or fails.
 * ResolvePendingCardOps reads the files back and hands each entry to the resolver registered for
 * its kind. The file is removed once that resolver answers Done, else it stays for the next run;
 * unreadable files go to the "bad" subfolder. The resolver table is shared by the whole process
 * behind a mutex, so a kind must be registered before its entries can be settled.
 */
#include "params/members/CardOpJournal.h"

#include "core/AtomicFile.h"
#include "core/Base64.h"
#include "core/Exception.h"
#include "core/Format.h"
#include "core/prompt/IPrompt.h"
#include "model/ModelRegistration.h"
#include "model/runtime/TROArray.h"
#include "model/runtime/TROBinaryMemoryStream.h"
#include "model/runtime/TRORegistry.h"
#include "model/runtime/TROStreamSerializer.h"
#include "params/session/SessionState.h"
#include "platform/ProgramDir.h"
#include "services/jsonrpc/JsonUtils.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <sstream>
#include <unistd.h>

namespace params {

namespace fs = std::filesystem;

namespace {

// Files() filters on this extension, so files already on disk under another one would no longer be
// found.
constexpr const char *kCardOpExtension = ".cardop";
constexpr const char *kCardOpRecordName = "Record";

// Flushes the folder itself: on POSIX, syncing a file does not make its directory entry durable,
// so a create, rename or unlink could be undone by a power cut. This is best effort, and a folder
// that cannot be opened is passed over silently.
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
    // True only when the folder was newly made, so the rights of an existing folder are left
    // alone. Errors are not reported here; a missing folder shows up when the caller writes or
    // renames into it.
    if (fs::create_directories(folder, error)) {
        fs::permissions(folder, fs::perms::owner_all, error);
        SyncCardOpFolder(folder.parent_path());
    }
}

// Makes a text usable as part of a file name by replacing each byte outside letters, digits, '-'
// and '_' with '%' and two hex digits: "A/1" becomes "A%2F1". '%' and '.' are escaped too, so a
// name can neither leave the folder nor start with a dot, which Files() skips.
std::string SafeNamePart(const std::string &text)
{
    std::string safe;
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '_')
            safe.push_back(static_cast<char>(c));
        else
            safe += core::Format("%%%.2X", static_cast<int>(c));
    }
    return safe;
}

// Empties the string fields marked Secret, in place and through nested records and arrays. It
// changes its argument, so call it on a copy, as WithoutSecrets does.
void ClearSecrets(model::TROComplexType &record)
{
    // An array's content lies in its items, not in its class's field list, so it is walked
    // separately; null items are skipped.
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
            auto &nested = *static_cast<std::unique_ptr<model::TROComplexType> *>(value);
            if (nested)
                ClearSecrets(*nested);
        }
    }
}

std::string RecordBytes(const model::TROComplexType &record)
{
    model::TROBinaryMemoryStream stream;
    model::TROStreamSerializer serializer(stream);
    serializer.WriteRecordValue(kCardOpRecordName, &record, record.ClassInfo(), -1);
    return stream.Bytes();
}

std::unique_ptr<model::TROComplexType> RecordFromBytes(const std::string &className, const std::string &bytes)
{
    // TCardDeposit serves as the probe for whether the model classes are registered; without
    // registration every class name below would be unknown.
    if (!model::FindROClass("TCardDeposit"))
        model::RegisterModelClasses();
    const model::TROClassInfo *declared = model::FindROClass(className);
    if (!declared || declared->IsArray())
        throw ECardOpJournalUnreadable("卡操作日志记录类型未知：" + className);
    model::TROBinaryMemoryStream stream;
    stream.SetBytes(bytes);
    model::TROStreamSerializer serializer(stream);
    auto record = serializer.ReadRecordValue(kCardOpRecordName, *declared, nullptr, -1);
    // A class derived from the declared one is accepted; a null or unrelated record makes the
    // whole entry unreadable.
    if (!record || !record->InheritsFrom(*declared))
        throw ECardOpJournalUnreadable("卡操作日志记录不可读");
    return record;
}

// Inverts CardOpStageName by trying each stage. A new stage must be added to this list as well, or
// files that carry it become unreadable.
TCardOpStage StageByName(const std::string &name)
{
    for (TCardOpStage stage : {TCardOpStage::Intent, TCardOpStage::Paid, TCardOpStage::Central,
                               TCardOpStage::Local, TCardOpStage::Card})
        if (CardOpStageName(stage) == name)
            return stage;
    throw ECardOpJournalUnreadable("卡操作日志阶段未知：" + name);
}

// Guards g_resolvers, which is touched only under this lock.
std::mutex g_resolverMutex;
std::map<std::string, TCardOpResolver> g_resolvers;

// Returns a copy, so the lock is released before the resolver runs; a resolver may then register
// or unregister kinds without deadlock. An unknown kind gives an empty function.
TCardOpResolver ResolverOf(const std::string &kind)
{
    std::lock_guard lock(g_resolverMutex);
    const auto found = g_resolvers.find(kind);
    return found == g_resolvers.end() ? TCardOpResolver() : found->second;
}

//! The record classes whose amount the cashier is told, and the field that holds it.
struct TCardOpAmountField
{
    const char *ClassName;
    const char *Field;
    // True sends the amount to TOpenCardOp::Points, false to Money.
    bool Points;
};
constexpr TCardOpAmountField kCardOpAmountFields[] = {
    {"TCardDeposit", "DepositMoney", false},     {"TCardConsume", "ConsumeMoney", false},
    {"TVipCardUserLog", "VipCardUserMoney", false}, {"TPointExchange", "GoodsPoint", true},
    {"TTicketSendDetail", "TicketSendDetailValue", false}, {"TOtherInout", "OtherInoutMoney", false},
};

std::optional<double> DoubleField(const model::TROComplexType &record, const char *name)
{
    // The cast is needed because Access takes a mutable record; the value is only read. A field of
    // that name with another kind counts as absent.
    for (const model::TROFieldInfo &field : record.ClassInfo().Fields)
        if (field.Kind == model::TFieldKind::Double && std::strcmp(field.Name, name) == 0)
            return *static_cast<const double *>(field.Access(const_cast<model::TROComplexType &>(record)));
    return std::nullopt;
}

// The first record of a listed class decides, and later ones are ignored: a deposit followed by a
// consume shows DepositMoney only. With no such record both amounts stay unset and are left out of
// the text.
void FillOpenAmount(const TCardOpEntry &entry, TOpenCardOp &open)
{
    for (const auto &record : entry.Records)
        for (const TCardOpAmountField &amount : kCardOpAmountFields)
            if (record && std::strcmp(record->ClassName(), amount.ClassName) == 0) {
                (amount.Points ? open.Points : open.Money) = DoubleField(*record, amount.Field);
                return;
            }
}

// Null for a kind not listed; OpenCardOpsText then shows the raw kind.
const char *CardOpKindText(const std::string &kind)
{
    static const std::map<std::string, const char *> texts = {
        {cardop::kDeposit, "卡存款"},       {cardop::kReverseDeposit, "存款冲销"}, {cardop::kConsume, "卡消费"},
        {cardop::kRenewal, "续卡"},         {cardop::kReplace, "换卡"},           {"issue", "发卡"},
        {"timesCard", "次卡购买"},          {"paidMember", "付费会员"},           {"paidMemberRefund", "付费会员退款"},
        {"unConsumePoint", "积分冲销"},     {"prizeExchange", "奖品兑换"},        {"prizeRefund", "奖品退还"},
        {"pointExchange", "积分兑换"},      {"pointPurchase", "积分换购"},        {"pointToDeposit", "积分转储值"},
        {"icConsume", "IC卡消费写卡"},    {"mobileCoupon", "移动券核销"},
    };
    const auto found = texts.find(kind);
    return found == texts.end() ? nullptr : found->second;
}

} // namespace

// Reads only and settles nothing. A cardUserNum of 0 selects the entries of every card user.
std::vector<TOpenCardOp> OpenCardOps(const TCardOpJournal &journal, int cardUserNum)
{
    std::vector<TOpenCardOp> open;
    for (const fs::path &file : journal.Files()) {
        TCardOpEntry entry;
        try {
            entry = TCardOpJournal::Read(file);
        } catch (const std::exception &) {
            // An unreadable file is skipped here and left in place; moving it aside is the job of
            // ResolvePendingCardOps.
            continue;
        }
        if (cardUserNum != 0 && entry.CardUserNum != cardUserNum)
            continue;
        TOpenCardOp op;
        op.Kind = entry.Kind;
        op.DocumentNum = entry.DocumentNum;
        op.CardUserNum = entry.CardUserNum;
        op.Stage = entry.Stage;
        op.Time = entry.Time;
        op.LastError = entry.LastError;
        FillOpenAmount(entry, op);
        open.push_back(std::move(op));
    }
    return open;
}

// One line per operation, with unset parts left out: a deposit D1 of 50 for card user 7 without a
// time gives "[卡存款]单号[D1]会员[7]金额[50.00]". No operations give an empty text, without the heading.
std::string OpenCardOpsText(const std::vector<TOpenCardOp> &ops)
{
    if (ops.empty())
        return {};
    std::string text = core::Format("以下%d笔卡操作结果尚未确认，系统将自动核实，请勿重复操作：", static_cast<int>(ops.size()));
    for (const TOpenCardOp &op : ops) {
        const char *kind = CardOpKindText(op.Kind);
        text += core::Format("\n[%s]单号[%s]", kind ? kind : op.Kind.c_str(), op.DocumentNum);
        if (op.CardUserNum != 0)
            text += core::Format("会员[%d]", op.CardUserNum);
        if (op.Money)
            text += core::Format("金额[%.2f]", *op.Money);
        if (op.Points)
            text += core::Format("积分[%.2f]", *op.Points);
        if (!op.Time.empty())
            text += "时间[" + op.Time + "]";
    }
    return text;
}

// These names are stored in the files and read back by StageByName, so changing one makes existing
// entries unreadable. A stage without its own case would be written as "intent".
std::string CardOpStageName(TCardOpStage stage)
{
    switch (stage) {
    case TCardOpStage::Paid:
        return "paid";
    case TCardOpStage::Central:
        return "central";
    case TCardOpStage::Local:
        return "local";
    case TCardOpStage::Card:
        return "card";
    case TCardOpStage::Intent:
        break;
    }
    return "intent";
}

std::unique_ptr<model::TROComplexType> WithoutSecrets(const model::TROComplexType &record)
{
    auto copy = record.Clone();
    ClearSecrets(*copy);
    return copy;
}

TCardOpJournal::TCardOpJournal(const fs::path &programDir)
    : m_folder(programDir / "CardOpJournal")
{}

fs::path TCardOpJournal::FileOf(const std::string &kind, const std::string &documentNum) const
{
    return m_folder / (SafeNamePart(kind) + "-" + SafeNamePart(documentNum) + kCardOpExtension);
}

// The result is the header line, then one line per record in the order of the header's "records"
// class names; Decode pairs them by position.
std::string TCardOpJournal::Encode(const TCardOpEntry &entry)
{
    services::TJsonValue header = services::TJsonValue::object();
    header["version"] = TCardOpEntry::kVersion;
    header["kind"] = entry.Kind;
    header["documentNum"] = entry.DocumentNum;
    header["cardUserNum"] = entry.CardUserNum;
    header["cardSerial"] = entry.CardSerial;
    header["stage"] = CardOpStageName(entry.Stage);
    header["paymentRef"] = entry.PaymentRef;
    // RefundPayNo is stored only along with a RefundNo. Decode reads either missing key as an
    // empty text.
    if (!entry.RefundNo.empty()) {
        header["refundPayNo"] = entry.RefundPayNo;
        header["refundNo"] = entry.RefundNo;
    }
    header["time"] = entry.Time;
    header["lastError"] = entry.LastError;
    services::TJsonValue classes = services::TJsonValue::array();
    std::string body;
    for (const auto &record : entry.Records) {
        // A null record has no class name to store, so it is refused before anything reaches the
        // disk.
        if (!record)
            throw core::Exception("卡操作日志记录为空");
        classes.push_back(record->ClassName());
        // Secrets are cleared from a copy: the caller's entry keeps them, but an entry read back
        // from its file has them empty, and a resolver must manage without them.
        body += core::EncodeBase64Str(RecordBytes(*WithoutSecrets(*record))) + "\n";
    }
    header["records"] = std::move(classes);
    return header.dump() + "\n" + body;
}

TCardOpEntry TCardOpJournal::Decode(const std::string &text)
{
    // Encode ends every line with a line feed, so a text without one at its end was cut off. The
    // check also ensures that at least one line exists for lines.front().
    if (text.empty() || text.back() != '\n')
        throw ECardOpJournalUnreadable("卡操作日志不完整");
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    TCardOpEntry entry;
    try {
        const services::TJsonValue header = services::TJsonValue::parse(lines.front());
        if (!header.is_object() || services::ReadIntMember(header, "version") != TCardOpEntry::kVersion)
            throw ECardOpJournalUnreadable("卡操作日志版本不支持");
        entry.Kind = header.at("kind").get<std::string>();
        entry.DocumentNum = header.at("documentNum").get<std::string>();
        const std::optional<int> cardUser = services::ReadIntMember(header, "cardUserNum");
        // A missing or null number is refused instead of passing as 0, which elsewhere means that
        // there is no card user to show or filter by.
        if (header.value("cardUserNum", services::TJsonValue()).is_null() || !cardUser)
            throw ECardOpJournalUnreadable("卡操作日志不可读：cardUserNum");
        entry.CardUserNum = *cardUser;
        entry.CardSerial = header.at("cardSerial").get<std::string>();
        entry.Stage = StageByName(header.at("stage").get<std::string>());
        entry.PaymentRef = header.at("paymentRef").get<std::string>();
        entry.RefundPayNo = header.value("refundPayNo", std::string());
        entry.RefundNo = header.value("refundNo", std::string());
        entry.Time = header.at("time").get<std::string>();
        entry.LastError = header.at("lastError").get<std::string>();
        const services::TJsonValue &classes = header.at("records");
        // Catches a text cut exactly at a line end: two class names need three lines, the header
        // and two records. It also keeps lines[i + 1] in range.
        if (!classes.is_array() || classes.size() != lines.size() - 1)
            throw ECardOpJournalUnreadable("卡操作日志记录数不符");
        for (std::size_t i = 0; i < classes.size(); ++i)
            entry.Records.push_back(
                RecordFromBytes(classes[i].get<std::string>(), core::Base64DecodeStr(lines[i + 1])));
    } catch (const ECardOpJournalUnreadable &) {
        // Passed on as it is, so the handler below does not wrap its message a second time.
        throw;
    } catch (const std::exception &e) {
        throw ECardOpJournalUnreadable(std::string("卡操作日志不可读：") + e.what());
    }
    // Both parts form the file name, through which Write and Remove find the entry again.
    if (entry.Kind.empty() || entry.DocumentNum.empty())
        throw ECardOpJournalUnreadable("卡操作日志没有单据号");
    return entry;
}

// Kind and document number alone choose the file, so writing the same operation again replaces its
// earlier state. The file is readable and writable by its owner only.
void TCardOpJournal::Write(const TCardOpEntry &entry) const
{
    EnsureCardOpFolder(m_folder);
    core::WriteFileAtomically(FileOf(entry.Kind, entry.DocumentNum), Encode(entry),
                              fs::perms::owner_read | fs::perms::owner_write);
}

// Reaching a stage clears the error of earlier attempts. The entry in memory changes before the
// write, so if Write throws, it is ahead of the file.
void TCardOpJournal::Mark(TCardOpEntry &entry, TCardOpStage stage) const
{
    entry.Stage = stage;
    entry.LastError.clear();
    Write(entry);
}

// Records why an attempt failed and leaves the stage alone, so the next attempt resumes from the
// same point.
void TCardOpJournal::Note(TCardOpEntry &entry, const std::string &error) const
{
    entry.LastError = error;
    Write(entry);
}

TCardOpEntry TCardOpJournal::Read(const fs::path &file)
{
    const std::optional<std::string> text = core::ReadWholeFile(file);
    if (!text)
        throw ECardOpJournalUnreadable("卡操作日志无法读取");
    return Decode(*text);
}

void TCardOpJournal::Remove(const TCardOpEntry &entry) const
{
    const fs::path file = FileOf(entry.Kind, entry.DocumentNum);
    if (::unlink(file.c_str()) != 0) {
        // An entry already gone counts as removed, so a repeated call does no harm.
        if (errno == ENOENT)
            return;
        throw core::EInOutError("Cannot delete file \"" + file.string() + "\". " + std::strerror(errno));
    }
    // Without this a power cut could bring the file back, and a finished operation would be
    // resolved again.
    SyncCardOpFolder(m_folder);
}

// A folder that does not exist yet gives an empty list. The order is by path, not by time, and the
// "bad" subfolder is not entered.
std::vector<fs::path> TCardOpJournal::Files() const
{
    std::vector<fs::path> files;
    std::error_code error;
    for (fs::directory_iterator it(m_folder, error), end; !error && it != end; it.increment(error)) {
        const fs::path &path = it->path();
        if (it->is_regular_file() && path.filename().string().front() != '.' && path.extension() == kCardOpExtension)
            files.push_back(path);
    }
    std::sort(files.begin(), files.end());
    return files;
}

fs::path TCardOpJournal::MoveToBad(const fs::path &file) const
{
    const fs::path folder = m_folder / "bad";
    EnsureCardOpFolder(folder);
    fs::path target = folder / file.filename();
    // On POSIX a rename replaces an existing target, so a free name is sought first: "x.cardop",
    // then "x.cardop.1", "x.cardop.2" and so on.
    for (int n = 1; fs::exists(target); ++n)
        target = folder / (file.filename().string() + "." + std::to_string(n));
    fs::rename(file, target);
    // The move changes two folders, so both are flushed.
    SyncCardOpFolder(folder);
    SyncCardOpFolder(m_folder);
    return target;
}

// A later registration for the same kind replaces the earlier one.
void RegisterCardOpResolver(const std::string &kind, TCardOpResolver resolver)
{
    std::lock_guard lock(g_resolverMutex);
    g_resolvers[kind] = std::move(resolver);
}

// A resolver that ResolverOf has already copied may still run after this returns.
void UnregisterCardOpResolver(const std::string &kind)
{
    std::lock_guard lock(g_resolverMutex);
    g_resolvers.erase(kind);
}

TCardOpSummary ResolvePendingCardOps(const TCardOpJournal &journal)
{
    services::ILogContext &log = Session().Log();
    TCardOpSummary summary;
    // Files() returns a finished list, so removing or moving files inside the loop does not
    // disturb the walk.
    for (const fs::path &file : journal.Files()) {
        TCardOpEntry entry;
        try {
            entry = TCardOpJournal::Read(file);
        } catch (const std::exception &e) {
            std::string moved;
            try {
                moved = journal.MoveToBad(file).string();
            } catch (const std::exception &) {
                // A failed move must not stop the remaining entries; the file stays where it is
                // and is met again on the next run.
                moved = file.string();
            }
            log.LogError(core::Format("卡操作日志[%s]不可读，已移至[%s]：%s", file.filename().string(), moved, e.what()));
            ++summary.Bad;
            continue;
        }
        if (ResolveCardOp(entry, journal) == TCardOpResolution::Done)
            ++summary.Done;
        else
            ++summary.Pending;
    }
    return summary;
}

TCardOpResolution ResolveCardOp(TCardOpEntry &entry, const TCardOpJournal &journal)
{
    const TCardOpResolver resolver = ResolverOf(entry.Kind);
    // Without a resolver the entry waits untouched, with no error logged or noted, until its kind
    // is registered.
    if (!resolver)
        return TCardOpResolution::Pending;
    try {
        if (resolver(entry, journal) == TCardOpResolution::Done) {
            // Removal comes only after the resolver answers Done. If it throws, the entry is
            // reported as Pending and the resolver is called again later, so a resolver must cope
            // with an operation it has already completed.
            journal.Remove(entry);
            return TCardOpResolution::Done;
        }
    } catch (const std::exception &e) {
        Session().Log().LogError(
            core::Format("卡操作[%s][%s]补处理失败：%s", entry.Kind, entry.DocumentNum, e.what()));
        try {
            // The reason is kept in the file, from where OpenCardOps passes it on as LastError.
            journal.Note(entry, e.what());
        } catch (const std::exception &) {
            // The entry's file stays as it was; the next resolve tries again.
        }
    }
    return TCardOpResolution::Pending;
}

TCardOpSummary ResolvePendingCardOps(const TCardOpJournal &journal, core::IPrompt *prompt)
{
    const TCardOpSummary summary = ResolvePendingCardOps(journal);
    if (summary.Pending > 0) {
        // The files are read again after the resolve pass, so the text lists what is still open
        // now. It is logged in any case; a null prompt only drops the message to the cashier.
        const std::string open = OpenCardOpsText(OpenCardOps(journal));
        Session().Log().LogWarn(open);
        if (prompt)
            prompt->longMessage(open);
    }
    return summary;
}

// Uses the journal under the program folder and shows no list of open operations; callers see them
// only in the returned counts.
TCardOpSummary ResolvePendingCardOps()
{
    return ResolvePendingCardOps(TCardOpJournal(platform::ProgramDir()));
}

} // namespace params
