#include "params/documents/PendingDocumentStore.h"

#include "core/AtomicFile.h"
#include "core/Exception.h"
#include "core/Logging.h"
#include "params/money/MoneyClosing.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <system_error>

namespace params {

namespace fs = std::filesystem;

namespace {

//! How an entry's time is written in the journal.
constexpr const char *kPendingTimeFormat = "yyyy-mm-dd hh:nn:ss";

//! The cashier's name of a pending kind; the kind itself for one the till does not name.
std::string PendingKindText(const std::string &kind)
{
    static const std::map<std::string, std::string> texts = {
        {"otherInout", "其他收支"},
        {"otherInoutPay", "其他收支线上支付"},
        {"otherInoutLocal", "其他收支本地保存"},
        {"omsVerify", "线上订单核销"},
        {"prizeIncome", "兑奖费用单"},
        {"platformCoupon", "平台券核销"},
        {"platformCouponCancel", "平台券撤销核销"},
    };
    const auto found = texts.find(kind);
    return found == texts.end() ? "待确认单据[" + kind + "]" : found->second;
}

//! The money a document carries: the sum member of its kind where the till knows it, else the
//! largest "...Money" member (a document's total is never less than one of its parts). Only a
//! figure within any till's range counts.
std::optional<double> DocumentMoney(const std::string &kind, const nlohmann::json &document)
{
    if (!document.is_object())
        return std::nullopt;
    const auto bounded = [](const nlohmann::json &value) {
        return value.is_number() && std::abs(value.get<double>()) < 1e12;
    };
    if (kind.rfind("otherInout", 0) == 0) {
        const auto sum = document.find("otherInoutMoney");
        if (sum != document.end() && bounded(*sum))
            return sum->get<double>();
    }
    std::optional<double> largest;
    for (const auto &[key, value] : document.items()) {
        const bool money = key.size() >= 5 && key.compare(key.size() - 5, 5, "Money") == 0;
        if (money && bounded(value) && (!largest || std::abs(value.get<double>()) > std::abs(*largest)))
            largest = value.get<double>();
    }
    return largest;
}

//! The callers' words for where a document stands, as stages of the journal: a send or a payment
//! under way may have moved money; a payment taken waits for its document; a document the server
//! holds waits for the till's own copy.
struct TStateWord
{
    const char *Word;
    TMoneyStage Stage;
};
constexpr TStateWord kStateWords[] = {
    {PendingDocumentStore::kSending, TMoneyStage::InFlight},
    {PendingDocumentStore::kUnknown, TMoneyStage::Unknown},
    {"paying", TMoneyStage::InFlight},
    {"paid", TMoneyStage::Done},
    {"saved", TMoneyStage::Central},
};
//! The kind whose payment is the step in flight (its word "paying", not "sending").
constexpr const char *kPaymentKind = "otherInoutPay";

TMoneyStage StageOfWord(const std::string &word)
{
    for (const TStateWord &state : kStateWords)
        if (word == state.Word)
            return state.Stage;
    // a word the till does not know proves nothing: read back before anything else
    return TMoneyStage::Unknown;
}

std::string WordOfStage(const std::string &kind, TMoneyStage stage)
{
    if (stage == TMoneyStage::InFlight)
        return kind == kPaymentKind ? "paying" : PendingDocumentStore::kSending;
    for (const TStateWord &state : kStateWords)
        if (stage == state.Stage)
            return state.Word;
    return PendingDocumentStore::kUnknown;
}

TMoneyEntry DocumentEntry(const std::string &kind, const std::string &key, const nlohmann::json &document,
                          const std::string &state, core::TDateTime time)
{
    if (kind.empty() || key.empty())
        throw core::Exception("待确认单据没有类型或单号");
    TMoneyEntry entry;
    entry.Kind = kind;
    entry.DocumentNum = key;
    entry.Stage = StageOfWord(state);
    entry.Time = core::FormatDateTime(kPendingTimeFormat, time);
    entry.Peer = kPendingDocumentPeer;
    entry.Amount = DocumentMoney(kind, document);
    entry.KindText = PendingKindText(kind);
    // the document whole, under a name of its own: the journal keeps a road's details as an object
    const nlohmann::json details = {{"document", document}};
    entry.Details = details.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return entry;
}

TPendingDocument DocumentOf(const TMoneyEntry &entry)
{
    TPendingDocument pending;
    pending.Kind = entry.Kind;
    pending.Key = entry.DocumentNum;
    if (!entry.Details.empty()) {
        // checked an object when the journal read the entry
        const nlohmann::json details = nlohmann::json::parse(entry.Details);
        pending.Document = details.value("document", nlohmann::json());
    }
    pending.Time = core::TryStrToDateTimeFmt(kPendingTimeFormat, entry.Time).value_or(core::TDateTime());
    pending.State = WordOfStage(entry.Kind, entry.Stage);
    return pending;
}

std::optional<TMoneyEntry> ReadDocumentEntry(const fs::path &file)
{
    try {
        TMoneyEntry entry = TMoneyJournal::Read(file);
        if (entry.Peer == kPendingDocumentPeer)
            return entry;
    } catch (const EMoneyJournalUnreadable &) {
        // set aside and named by the journal's resolve
    }
    return std::nullopt;
}

//! A file of the older store: kind and key are text, the rest as far as it was written.
std::optional<TPendingDocument> ReadOlderFile(const fs::path &file)
{
    const std::optional<std::string> bytes = core::ReadWholeFile(file);
    if (!bytes)
        return std::nullopt;
    const nlohmann::json entry = nlohmann::json::parse(*bytes, nullptr, false);
    if (!entry.is_object())
        return std::nullopt;
    const auto text = [&entry](const char *name) -> std::optional<std::string> {
        const auto found = entry.find(name);
        if (found == entry.end() || !found->is_string() || found->get<std::string>().empty())
            return std::nullopt;
        return found->get<std::string>();
    };
    const std::optional<std::string> kind = text("kind");
    const std::optional<std::string> key = text("key");
    if (!kind || !key)
        return std::nullopt;
    TPendingDocument pending;
    pending.Kind = *kind;
    pending.Key = *key;
    pending.Document = entry.value("document", nlohmann::json());
    const auto time = entry.find("time");
    if (time != entry.end() && time->is_number() && std::abs(time->get<double>()) < 1e7)
        pending.Time = core::TDateTime(time->get<double>());
    pending.State = text("state").value_or(PendingDocumentStore::kUnknown);
    return pending;
}

//! The files of the older store's folder, by name.
std::vector<fs::path> OlderFiles(const fs::path &older)
{
    std::vector<fs::path> files;
    std::error_code error;
    for (fs::directory_iterator it(older, error), end; !error && it != end; it.increment(error))
        if (it->path().extension() == ".json" && it->is_regular_file(error))
            files.push_back(it->path());
    std::sort(files.begin(), files.end());
    return files;
}

//! What the cashier is told of a document's entry the store names: its own kind's screen reads it
//! back, not the store (a kind with a resolver of its own is named as the journal's entry).
TOpenMoneyOp OpenOpOf(const TMoneyEntry &entry)
{
    TOpenMoneyOp op = MoneyOpOf(entry);
    op.ReadBackByItself = false;
    return op;
}

void DeleteOlderFile(const fs::path &file)
{
    std::error_code error;
    if (!fs::remove(file, error) && error)
        core::LogError("待确认单据旧文件[" + file.string() + "]无法删除：" + error.message());
}

} // namespace

TOpenMoneyOp PendingDocumentOp(const TPendingDocument &document)
{
    return MoneyOpOf(DocumentEntry(document.Kind, document.Key, document.Document, document.State, document.Time));
}

int AdoptOlderPendingDocuments(const config::AppPaths &paths)
{
    const fs::path older = paths.File("PendingDocs");
    std::error_code error;
    if (!fs::is_directory(older, error))
        return 0;
    const TMoneyJournal journal(paths.ProgramDir());
    int adopted = 0;
    for (const fs::path &file : OlderFiles(older)) {
        const std::optional<TPendingDocument> pending = ReadOlderFile(file);
        try {
            if (!pending) {
                // the journal's resolve moves it to "bad/" and names it to the cashier
                fs::create_directories(journal.Folder());
                fs::rename(file, journal.Folder() / ("PendingDocs-" + core::FileNamePart(file.stem().string()) + ".cardop"));
                core::LogError("待确认单据旧文件[" + file.filename().string() + "]不可读，已移入资金操作日志");
                continue;
            }
            // an entry the journal holds already was written after the older file: it is kept
            if (!fs::exists(journal.FileOf(pending->Kind, pending->Key))) {
                journal.Write(DocumentEntry(pending->Kind, pending->Key, pending->Document, pending->State, pending->Time));
                ++adopted;
            }
            DeleteOlderFile(file);
        } catch (const std::exception &e) {
            // the older file stays where it is and is taken in by the next call
            core::LogError("待确认单据旧文件[" + file.filename().string() + "]无法转入资金操作日志：" + e.what());
        }
    }
    journal.SyncFolder();
    if (fs::is_empty(older, error))
        fs::remove(older, error);
    return adopted;
}

PendingDocumentStore::PendingDocumentStore(const config::AppPaths &paths, const core::IClock &clock)
    : m_journal(paths.ProgramDir())
    , m_clock(clock)
{
    (void)AdoptOlderPendingDocuments(paths);
}

void PendingDocumentStore::Put(const std::string &kind,
                               const std::string &key,
                               const nlohmann::json &document,
                               const std::string &state)
{
    TMoneyEntry entry = DocumentEntry(kind, key, document, state, m_clock.Now());
    // a manager's finding kept on the document (and whether its road took it) stays with it
    std::error_code error;
    if (const fs::path file = m_journal.FileOf(kind, key); fs::exists(file, error))
        if (const std::optional<TMoneyEntry> kept = ReadDocumentEntry(file))
            KeepHandFindings(*kept, entry);
    m_journal.Write(entry);
}

std::optional<TPendingDocument> PendingDocumentStore::Find(const std::string &kind, const std::string &key) const
{
    if (kind.empty() || key.empty())
        return std::nullopt;
    std::error_code error;
    const fs::path file = m_journal.FileOf(kind, key);
    if (!fs::exists(file, error))
        return std::nullopt;
    const std::optional<TMoneyEntry> entry = ReadDocumentEntry(file);
    if (!entry || entry->Kind != kind || entry->DocumentNum != key)
        return std::nullopt;
    return DocumentOf(*entry);
}

std::vector<TPendingDocument> PendingDocumentStore::All() const
{
    std::vector<TPendingDocument> entries;
    for (const fs::path &file : m_journal.Files())
        if (const std::optional<TMoneyEntry> entry = ReadDocumentEntry(file))
            entries.push_back(DocumentOf(*entry));
    return entries;
}

void PendingDocumentStore::Remove(const std::string &kind, const std::string &key)
{
    if (kind.empty() || key.empty())
        return;
    TMoneyEntry entry;
    entry.Kind = kind;
    entry.DocumentNum = key;
    m_journal.Remove(entry);
}

TMoneyRoad PendingDocumentsRoad(const config::AppPaths &paths)
{
    // taken in as the road is set up, so the first login's resolve already names them
    (void)AdoptOlderPendingDocuments(paths);
    TMoneyRoad road;
    road.Resolve = [paths] { (void)AdoptOlderPendingDocuments(paths); };
    road.Open = [paths] {
        std::vector<TOpenMoneyOp> open;
        std::set<std::pair<std::string, std::string>> journaled;
        const TMoneyJournal journal(paths.ProgramDir());
        for (const fs::path &file : journal.Files())
            if (const std::optional<TMoneyEntry> entry = ReadDocumentEntry(file)) {
                journaled.emplace(entry->Kind, entry->DocumentNum);
                // a document an open operation posts as its own step is named with it
                if (!StepOfOpenOperation(journal, *entry))
                    open.push_back(OpenOpOf(*entry));
            }
        // a file of the older store the journal could not take in yet is still named
        for (const fs::path &file : OlderFiles(paths.File("PendingDocs"))) {
            const std::optional<TPendingDocument> pending = ReadOlderFile(file);
            if (pending && !journaled.count({pending->Kind, pending->Key}))
                open.push_back(
                    OpenOpOf(DocumentEntry(pending->Kind, pending->Key, pending->Document, pending->State, pending->Time)));
        }
        return open;
    };
    return road;
}

} // namespace params
