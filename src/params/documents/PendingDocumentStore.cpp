#include "params/documents/PendingDocumentStore.h"

#include "core/AtomicFile.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <system_error>

namespace params {

namespace {

//! The file name of an entry: the hex digits of kind and key, so that no key (a bill number
//! the server chose) can reach outside the folder or clash with another.
std::string HexName(const std::string &kind, const std::string &key)
{
    static const char digits[] = "0123456789abcdef";
    std::string name;
    for (const std::string *part : {&kind, &key}) {
        if (!name.empty())
            name += '-';
        for (const unsigned char c : *part) {
            name += digits[c >> 4];
            name += digits[c & 15];
        }
    }
    return name + ".json";
}

std::optional<TPendingDocument> ReadEntry(const std::filesystem::path &file)
{
    const std::optional<std::string> bytes = core::ReadWholeFile(file);
    if (!bytes)
        return std::nullopt;
    const nlohmann::json entry = nlohmann::json::parse(*bytes, nullptr, false);
    if (!entry.is_object() || !entry.contains("kind") || !entry["kind"].is_string()
        || !entry.contains("key") || !entry["key"].is_string())
        return std::nullopt;
    TPendingDocument pending;
    pending.Kind = entry["kind"].get<std::string>();
    pending.Key = entry["key"].get<std::string>();
    pending.Document = entry.value("document", nlohmann::json());
    pending.Time = core::TDateTime(entry.value("time", 0.0));
    pending.State = entry.value("state", std::string(PendingDocumentStore::kUnknown));
    return pending;
}

} // namespace

PendingDocumentStore::PendingDocumentStore(const config::AppPaths &paths, const core::IClock &clock)
    : m_folder(paths.File("PendingDocs"))
    , m_clock(clock)
{}

std::filesystem::path PendingDocumentStore::FileOf(const std::string &kind, const std::string &key) const
{
    return m_folder / HexName(kind, key);
}

void PendingDocumentStore::Put(const std::string &kind,
                               const std::string &key,
                               const nlohmann::json &document,
                               const std::string &state)
{
    std::error_code ignored;
    std::filesystem::create_directories(m_folder, ignored);
    const nlohmann::json entry = {{"kind", kind},
                                  {"key", key},
                                  {"document", document},
                                  {"time", m_clock.Now().Value()},
                                  {"state", state}};
    core::WriteFileAtomically(FileOf(kind, key),
                              entry.dump(2),
                              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

std::optional<TPendingDocument> PendingDocumentStore::Find(const std::string &kind, const std::string &key) const
{
    std::optional<TPendingDocument> entry = ReadEntry(FileOf(kind, key));
    if (entry && (entry->Kind != kind || entry->Key != key))
        return std::nullopt;
    return entry;
}

std::vector<TPendingDocument> PendingDocumentStore::All() const
{
    std::vector<std::filesystem::path> files;
    std::error_code error;
    for (const auto &item : std::filesystem::directory_iterator(m_folder, error))
        if (item.path().extension() == ".json")
            files.push_back(item.path());
    std::sort(files.begin(), files.end());
    std::vector<TPendingDocument> entries;
    for (const auto &file : files)
        if (auto entry = ReadEntry(file))
            entries.push_back(std::move(*entry));
    return entries;
}

void PendingDocumentStore::Remove(const std::string &kind, const std::string &key)
{
    std::error_code ignored;
    std::filesystem::remove(FileOf(kind, key), ignored);
}

namespace {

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
//! largest "...Money" member (a document's total is never less than one of its parts).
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

} // namespace

TMoneyRoad PendingDocumentsRoad(const config::AppPaths &paths)
{
    TMoneyRoad road;
    road.Open = [paths] {
        const core::SystemClock clock;
        const PendingDocumentStore store(paths, clock);
        std::vector<TOpenMoneyOp> open;
        for (const TPendingDocument &entry : store.All()) {
            TOpenMoneyOp op;
            op.Kind = entry.Kind;
            op.KindText = PendingKindText(entry.Kind);
            op.DocumentNum = entry.Key;
            op.Money = DocumentMoney(entry.Kind, entry.Document);
            op.Stage = entry.State == PendingDocumentStore::kUnknown ? TMoneyStage::Unknown : TMoneyStage::InFlight;
            open.push_back(std::move(op));
        }
        return open;
    };
    return road;
}

} // namespace params
