#include "checkout/settle/SettleJournal.h"

#include "core/AtomicFile.h"
#include "core/MoneyRange.h"
#include "core/Base64.h"
#include "core/Exception.h"
#include "core/Format.h"
#include "core/Logging.h"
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

//! The files of an older till's journal, in its folder "SettleJournal".
constexpr const char *kOlderExtension = ".settle";
constexpr const char *kOlderFolder = "SettleJournal";
//! Where the settlement's entries are put aside, in the money journal's folder.
constexpr const char *kSubFolderPrefix = "settle-";

void SyncFolder(const fs::path &folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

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
    auto *order = dynamic_cast<model::TPosOrder *>(read.get());
    if (!order)
        throw EJournalUnreadable("结账日志的单据不可读");
    read.release();
    return std::unique_ptr<model::TPosOrder>(order);
}

double CheckedJournalMoney(double value, const char *what)
{
    // beyond the till's money range (or NaN): a damaged or foreign file
    if (!core::InMoneyRange(value))
        throw EJournalUnreadable(std::string("结账日志不可读：") + what);
    return value;
}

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

double SettleJournalEntry::ChargedMoney() const
{
    double money = 0;
    for (const JournalChargedLine &line : ChargedLines)
        money += line.Amount;
    return money;
}

bool SettleJournalEntry::HasBegun(const std::string &service) const
{
    return Contains(Begun, service);
}

bool SettleJournalEntry::IsDone(const std::string &service) const
{
    return Contains(Done, service);
}

SettleJournal::SettleJournal(const fs::path &programDir)
    : m_money(programDir)
{
    AdoptOlderJournal(programDir / kOlderFolder);
}

fs::path SettleJournal::FileOf(const std::string &orderNo) const
{
    return m_money.FileOf(params::moneykind::kSettle, orderNo);
}

fs::path SettleJournal::SubFolder(const std::string &name) const
{
    return Folder() / (kSubFolderPrefix + name);
}

namespace {

//! The entry's own details: what an older till's header held.
services::TJsonValue DetailsOf(const SettleJournalEntry &entry)
{
    if (!entry.Order)
        throw core::Exception("结账日志没有单据");
    services::TJsonValue header = services::TJsonValue::object();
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
    header[kJournalTextsKey] = kJournalTextsUtf8;
    if (entry.MoneyTaken)
        header["moneyTaken"] = true;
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
    return header;
}

//! Where the money is, as every road says it.
params::TMoneyStage MoneyStageOf(const SettleJournalEntry &entry)
{
    switch (entry.Stage) {
    case JournalStage::Terminal:
        if (!entry.UnansweredLines.empty())
            return params::TMoneyStage::Unknown;
        return entry.ChargedLines.empty() ? params::TMoneyStage::Numbered : params::TMoneyStage::Done;
    case JournalStage::Failed:
        return params::TMoneyStage::Refused;
    case JournalStage::Partner:
        for (const JournalPartnerCharge &charge : entry.PartnerCharges)
            if (charge.Unknown || charge.InFlight)
                return params::TMoneyStage::Unknown;
        return params::TMoneyStage::Done;
    case JournalStage::Intent:
        break;
    }
    return entry.MoneyTaken ? params::TMoneyStage::Done : params::TMoneyStage::InFlight;
}

std::string PeerOf(const SettleJournalEntry &entry)
{
    if (entry.Stage == JournalStage::Partner || !entry.PartnerCharges.empty())
        return "partner";
    if (entry.Stage == JournalStage::Terminal || !entry.ChargedLines.empty() || !entry.UnansweredLines.empty())
        return "terminal";
    return "posOrder";
}

//! The details of an entry (or an older till's header): EJournalUnreadable for anything no till
//! wrote. The order is read by the caller.
SettleJournalEntry EntryOfDetails(const services::TJsonValue &header)
{
    SettleJournalEntry entry;
    if (!header.is_object())
        throw EJournalUnreadable("结账日志格式错误");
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
    entry.OrderNo = header.at("orderNo").get<std::string>();
    entry.ExternalNo = header.at("externalNo").get<std::string>();
    const std::optional<int> shift = services::ReadIntMember(header, "shiftNum");
    if (header.value("shiftNum", services::TJsonValue()).is_null() || !shift)
        throw EJournalUnreadable("结账日志不可读：shiftNum");
    entry.ShiftNum = *shift;
    entry.BizDay = header.at("bizDay").get<std::string>();
    entry.Time = header.at("time").get<std::string>();
    entry.Begun = TextList(header.at("begun"));
    entry.Done = TextList(header.at("done"));
    entry.Printed = header.at("printed").get<bool>();
    entry.Error = header.at("error").get<std::string>();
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
    return entry;
}

//! An older till's file: its header line and its order in Base64.
SettleJournalEntry DecodeOlder(const std::string &text)
{
    const std::size_t split = text.find('\n');
    if (split == std::string::npos || text.empty() || text.back() != '\n')
        throw EJournalUnreadable("结账日志不完整");
    SettleJournalEntry entry;
    try {
        const services::TJsonValue header = services::TJsonValue::parse(text.substr(0, split));
        if (!header.is_object() || services::ReadIntMember(header, "version") != SettleJournalEntry::kVersion)
            throw EJournalUnreadable("结账日志版本不支持");
        entry = EntryOfDetails(header);
        std::string body = text.substr(split + 1);
        body.pop_back();
        entry.Order = JournalOrderFromBytes(core::Base64DecodeStr(body),
                                            header.value(kJournalTextsKey, std::string()) == kJournalTextsUtf8);
    } catch (const EJournalUnreadable &) {
        throw;
    } catch (const std::exception &e) {
        throw EJournalUnreadable(std::string("结账日志不可读：") + e.what());
    }
    if (entry.OrderNo.empty() || entry.Order->OrderNo != entry.OrderNo)
        throw EJournalUnreadable("结账日志单据号不一致");
    return entry;
}

} // namespace

params::TMoneyEntry SettleJournal::ToMoneyEntry(const SettleJournalEntry &entry)
{
    params::TMoneyEntry money;
    money.Kind = params::moneykind::kSettle;
    money.DocumentNum = entry.OrderNo;
    money.Stage = MoneyStageOf(entry);
    money.Time = entry.Time;
    money.LastError = entry.Error;
    money.Peer = PeerOf(entry);
    // a reason or number carrying bytes that are not UTF-8 (the very text a write was refused
    // for) must not keep the journal from being written
    money.Details = DetailsOf(entry).dump(-1, ' ', false, services::TJsonValue::error_handler_t::replace);
    // the order in UTF-8, whole (the journal's records would keep its texts in GBK)
    money.Bytes = JournalOrderBytes(*entry.Order);
    if (core::InMoneyRange(entry.Order->OrderPaymentMoney))
        money.Amount = entry.Order->OrderPaymentMoney;
    return money;
}

SettleJournalEntry SettleJournal::FromMoneyEntry(const params::TMoneyEntry &money)
{
    if (money.Kind != params::moneykind::kSettle || money.Details.empty() || money.Bytes.empty())
        throw EJournalUnreadable("结账日志类型不符");
    SettleJournalEntry entry;
    try {
        const services::TJsonValue details = services::TJsonValue::parse(money.Details);
        entry = EntryOfDetails(details);
        entry.Order = JournalOrderFromBytes(money.Bytes, details.value(kJournalTextsKey, std::string()) == kJournalTextsUtf8);
    } catch (const EJournalUnreadable &) {
        throw;
    } catch (const std::exception &e) {
        throw EJournalUnreadable(std::string("结账日志不可读：") + e.what());
    }
    if (entry.OrderNo.empty() || entry.OrderNo != money.DocumentNum || entry.Order->OrderNo != entry.OrderNo)
        throw EJournalUnreadable("结账日志单据号不一致");
    return entry;
}

std::string SettleJournal::Encode(const SettleJournalEntry &entry)
{
    return params::TMoneyJournal::Encode(ToMoneyEntry(entry));
}

SettleJournalEntry SettleJournal::Decode(const std::string &text)
{
    try {
        return FromMoneyEntry(params::TMoneyJournal::Decode(text));
    } catch (const params::EMoneyJournalUnreadable &e) {
        throw EJournalUnreadable(e.what());
    }
}

void SettleJournal::Write(const SettleJournalEntry &entry) const
{
    m_money.Write(ToMoneyEntry(entry));
}

SettleJournalEntry SettleJournal::Read(const fs::path &file)
{
    const std::optional<std::string> text = core::ReadWholeFile(file);
    if (!text)
        throw EJournalUnreadable("结账日志无法读取");
    SettleJournalEntry entry = Decode(*text);
    // the recovery writes an entry back under its order's name: a file that names another
    // order (a planted "../x") is refused, never followed
    if (file.filename().string() != params::TMoneyJournal::FileNameOf(params::moneykind::kSettle, entry.OrderNo))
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
        if (errno == ENOENT)
            return;
        throw core::EInOutError("Cannot delete file \"" + file.string() + "\". " + std::strerror(errno));
    }
    SyncFolder(file.parent_path());
}

std::vector<fs::path> SettleJournal::Files() const
{
    return m_money.FilesOf(params::moneykind::kSettle);
}

std::vector<fs::path> SettleJournal::TemporaryFiles() const
{
    // what an atomic write of an entry leaves: "." and the entry's name, a dot and six letters
    const std::string prefix = "." + core::FileNamePart(params::moneykind::kSettle) + "-";
    const std::string extension = std::string(params::TMoneyJournal::Extension()) + ".";
    std::vector<fs::path> files;
    std::error_code error;
    for (fs::directory_iterator it(Folder(), error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (it->is_regular_file() && name.rfind(prefix, 0) == 0 && name.find(extension) != std::string::npos)
            files.push_back(it->path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

namespace {

void EnsureFolder(const fs::path &folder)
{
    std::error_code error;
    if (fs::create_directories(folder, error)) {
        fs::permissions(folder, fs::perms::owner_all, error);
        SyncFolder(folder.parent_path());
    }
}

//! Moves a file into a folder under its own name (numbered when the name is taken); the new path.
fs::path MoveInto(const fs::path &file, const fs::path &folder)
{
    EnsureFolder(folder);
    fs::path target = folder / file.filename();
    for (int n = 1; fs::exists(target); ++n)
        target = folder / (file.filename().string() + "." + std::to_string(n));
    fs::rename(file, target);
    SyncFolder(folder);
    SyncFolder(file.parent_path());
    return target;
}

} // namespace

fs::path SettleJournal::MoveTo(const fs::path &file, const std::string &subFolder) const
{
    return MoveInto(file, SubFolder(subFolder));
}

void SettleJournal::AdoptOlderJournal(const fs::path &older) const
{
    std::error_code error;
    if (!fs::is_directory(older, error))
        return;
    // once per file: the entry is written (atomically) before the older file goes, so a till
    // stopped in between finds the entry written and only deletes the older file; an entry
    // already there is the newer one and is kept
    for (const fs::path &file : [&older] {
             std::vector<fs::path> files;
             std::error_code listError;
             for (fs::directory_iterator it(older, listError), end; !listError && it != end; it.increment(listError))
                 if (it->is_regular_file())
                     files.push_back(it->path());
             std::sort(files.begin(), files.end());
             return files;
         }()) {
        const std::string name = file.filename().string();
        std::error_code removeError;
        if (name.front() == '.') {
            fs::remove(file, removeError); // a write an older till cut short
            continue;
        }
        if (file.extension() != kOlderExtension)
            continue;
        try {
            const std::optional<std::string> text = core::ReadWholeFile(file);
            if (!text)
                throw EJournalUnreadable("结账日志无法读取");
            const SettleJournalEntry entry = DecodeOlder(*text);
            if (name != core::FileNamePart(entry.OrderNo) + kOlderExtension)
                throw EJournalUnreadable("结账日志文件名与单据号不符");
            if (!fs::exists(FileOf(entry.OrderNo), removeError))
                Write(entry);
            RemoveFile(file);
            core::LogInfo(core::Format("结账日志[%s]已转入资金日志", name));
        } catch (const EJournalUnreadable &e) {
            // put aside and named at the login as every unreadable entry is
            core::LogError(core::Format("结账日志[%s]无法读取，已移到bad：%s", name, e.what()));
            try {
                MoveTo(file, "bad");
            } catch (const std::exception &moveError) {
                core::LogError(std::string("结账日志移动失败：") + moveError.what());
            }
        } catch (const std::exception &e) {
            // not written: the older file stays and is taken in at the next start
            core::LogError(core::Format("结账日志[%s]转入资金日志失败：%s", name, e.what()));
        }
    }
    // what the older journal put aside stays aside (and named as it was)
    for (const char *sub : {"bad", "failed"}) {
        std::vector<fs::path> aside;
        for (fs::directory_iterator it(older / sub, error), end; !error && it != end; it.increment(error))
            if (it->is_regular_file())
                aside.push_back(it->path());
        error.clear();
        for (const fs::path &file : aside) {
            try {
                MoveInto(file, SubFolder(sub));
            } catch (const std::exception &e) {
                core::LogError(std::string("结账日志移动失败：") + e.what());
            }
        }
        fs::remove(older / sub, error); // only when emptied
        error.clear();
    }
    fs::remove(older, error);
    SyncFolder(older.parent_path());
}

} // namespace checkout
