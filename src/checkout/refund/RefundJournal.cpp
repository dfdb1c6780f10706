#include "checkout/refund/RefundJournal.h"

#include "core/AtomicFile.h"
#include "core/Format.h"
#include "core/Logging.h"
#include "core/MoneyRange.h"
#include "services/jsonrpc/JsonUtils.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

namespace checkout {

namespace fs = std::filesystem;

namespace {

constexpr const char *kExtension = ".refund";

} // namespace

RefundChannelStep *
RefundJournalEntry::Find(const std::string &channel, const std::string &tender, double amount)
{
    for (RefundChannelStep &step : Channels)
        if (step.Channel == channel && step.Tender == tender
            && std::fabs(step.Amount - amount) < 0.001)
            return &step;
    return nullptr;
}

bool RefundJournalEntry::HasBegun(const std::string &step) const
{
    return std::find(Begun.begin(), Begun.end(), step) != Begun.end();
}

bool RefundJournalEntry::IsDone(const std::string &step) const
{
    return std::find(Done.begin(), Done.end(), step) != Done.end();
}

RefundJournal::RefundJournal(const fs::path &programDir)
    : m_folder(programDir / "RefundJournal")
{}

fs::path RefundJournal::FileOf(const std::string &originalOrderNo) const
{
    return m_folder / (core::FileNamePart(originalOrderNo) + kExtension);
}

std::string RefundJournal::Encode(const RefundJournalEntry &entry)
{
    nlohmann::json channels = nlohmann::json::array();
    for (const RefundChannelStep &step : entry.Channels)
        channels.push_back({{"channel", step.Channel},
                            {"tender", step.Tender},
                            {"payNo", step.PayNo},
                            {"refundNo", step.RefundNo},
                            {"amount", step.Amount},
                            {"state", step.State}});
    const nlohmann::json text = {{"version", RefundJournalEntry::kVersion},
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

RefundJournalEntry RefundJournal::Decode(const std::string &text)
{
    RefundJournalEntry entry;
    try {
        const nlohmann::json value = nlohmann::json::parse(text);
        if (!value.is_object() || services::ReadIntMember(value, "version") != RefundJournalEntry::kVersion)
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
            if (!core::InMoneyRange(step.Amount))
                throw ERefundJournalUnreadable("退款日志金额不可读");
            step.State = item.at("state").get<std::string>();
            if (step.State != "sent" && step.State != "done" && step.State != kRefundStepUnknown
                && step.State != kRefundStepRefused)
                throw ERefundJournalUnreadable("退款日志状态未知：" + step.State);
            entry.Channels.push_back(std::move(step));
        }
        entry.Interactive = value.value("interactive", true);
        entry.Whole = value.value("whole", false);
        entry.Original = value.value("original", std::string());
        entry.CouponLines = value.value("couponLines", std::string());
        // an older till's file has no mark: its orders' texts are GBK
        entry.Utf8Orders = value.value("texts", std::string()) == "utf8";
        entry.Begun = value.value("begun", std::vector<std::string>());
        entry.Done = value.value("done", std::vector<std::string>());
    } catch (const ERefundJournalUnreadable &) {
        throw;
    } catch (const std::exception &e) {
        throw ERefundJournalUnreadable(std::string("退款日志不可读：") + e.what());
    }
    if (entry.OriginalOrderNo.empty())
        throw ERefundJournalUnreadable("退款日志没有原单号");
    return entry;
}

void RefundJournal::Write(const RefundJournalEntry &entry) const
{
    std::error_code error;
    if (fs::create_directories(m_folder, error))
        fs::permissions(m_folder, fs::perms::owner_all, error);
    core::WriteFileAtomically(FileOf(entry.OriginalOrderNo),
                              Encode(entry),
                              fs::perms::owner_read | fs::perms::owner_write);
}

std::optional<RefundJournalEntry> RefundJournal::Read(const std::string &originalOrderNo) const
{
    const std::optional<std::string> text = core::ReadWholeFile(FileOf(originalOrderNo));
    if (!text)
        return std::nullopt;
    RefundJournalEntry entry = Decode(*text);
    if (entry.OriginalOrderNo != originalOrderNo)
        throw ERefundJournalUnreadable("退款日志原单号不符");
    return entry;
}

void RefundJournal::Remove(const std::string &originalOrderNo) const
{
    std::error_code error;
    fs::remove(FileOf(originalOrderNo), error);
}

std::string UnknownRefundText(const RefundChannelStep &step, const std::string &originalOrderNo)
{
    // the refund number begins with the original's: the message box holds three lines
    return core::Format("%s退款[%s]金额[%.2f]元结果未知，请勿重复退款，系统将再次核实。", step.Tender,
                        step.RefundNo.empty() ? originalOrderNo : step.RefundNo, std::fabs(step.Amount));
}

bool RefundStepMayHaveMoved(const RefundChannelStep &step)
{
    return step.State == "sent" || step.State == kRefundStepUnknown;
}

std::vector<RefundJournalEntry> RefundJournal::SavedEntries() const
{
    std::vector<RefundJournalEntry> saved;
    for (RefundJournalEntry &entry : Entries())
        if (entry.Saved)
            saved.push_back(std::move(entry));
    return saved;
}

namespace {

//! Every journal file with its entry, or the reason it cannot be read.
template <typename Visit>
void EachRefundFile(const fs::path &folder, const RefundJournal &journal, Visit &&visit)
{
    std::vector<fs::path> files;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        if (it->is_regular_file() && it->path().extension() == kExtension
            && it->path().filename().string().front() != '.')
            files.push_back(it->path());
    std::sort(files.begin(), files.end());
    for (const fs::path &file : files) {
        const std::optional<std::string> text = core::ReadWholeFile(file);
        if (!text)
            continue;
        try {
            RefundJournalEntry entry = RefundJournal::Decode(*text);
            // the login writes an entry back under its original's name: a file naming another
            // order (a planted "../x") is refused, never followed
            if (journal.FileOf(entry.OriginalOrderNo).filename() != file.filename())
                throw ERefundJournalUnreadable("退款日志文件名与原单号不符");
            visit(file, &entry, std::string());
        } catch (const std::exception &e) {
            visit(file, nullptr, std::string(e.what()));
        }
    }
}

} // namespace

std::vector<RefundJournalEntry> RefundJournal::Entries() const
{
    std::vector<RefundJournalEntry> entries;
    EachRefundFile(m_folder, *this, [&](const fs::path &file, RefundJournalEntry *entry, const std::string &error) {
        if (entry)
            entries.push_back(std::move(*entry));
        else
            core::LogError(core::Format("退款日志[%s]无法读取：%s", file.filename().string(), error));
    });
    return entries;
}

std::vector<fs::path> RefundJournal::UnreadableFiles() const
{
    std::vector<fs::path> bad;
    EachRefundFile(m_folder, *this, [&](const fs::path &file, RefundJournalEntry *entry, const std::string &) {
        if (!entry)
            bad.push_back(file);
    });
    return bad;
}

} // namespace checkout
