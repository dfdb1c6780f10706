/*
 * Keeps each kind's report records in the application cache and goes to the report service on a
 * miss. Reads pass through CachedOrLoaded, which turns a failed load into a tip and a null list;
 * SaveReportList writes back and drops both cache keys of the kind. A fresh load of the receipt
 * kind also renews the logo file in the program folder. The export functions stand apart from the
 * cache and write text to a file the user picks.
 */
#include "reports/templates/ReportLists.h"

#include "core/AtomicFile.h"
#include "core/Exception.h"
#include "core/Format.h"
#include "core/Logging.h"
#include "core/prompt/FileDialogs.h"
#include "core/prompt/IPrompt.h"
#include "platform/fetch/UrlDownloads.h"
#include "reports/templates/ReportKinds.h"
#include "reports/templates/ReportPrinting.h"
#include "services/context/HostContext.h"
#include "services/shifts.h"

#include <filesystem>
#include <system_error>

namespace reports {

namespace {

std::shared_ptr<const model::TReportArray> CachedReports(services::ICacheContext &cache, const std::string &key)
{
    std::shared_ptr<services::TCacheEntry> entry = cache.GetCache(key);
    if (!entry)
        return nullptr;
    // An entry that holds another type of data counts as a miss rather than being misread.
    const auto *list = dynamic_cast<const model::TReportArray *>(entry->GetData());
    if (list == nullptr)
        return nullptr;
    // The pointer shares ownership of the cache entry but points at the list inside it, so the
    // entry stays alive while a caller holds the records, even after RemoveCache.
    return std::shared_ptr<const model::TReportArray>(entry, list);
}

// A missing cache is a set-up error and is raised, unlike a service failure, which callers turn
// into a tip.
services::ICacheContext &ReportCache(ReportEnvironment &env)
{
    if (env.cache == nullptr)
        throw core::Exception("报表环境尚未设置");
    return *env.cache;
}

void ShowTip(ReportEnvironment &env, const std::string &text)
{
    if (env.prompt != nullptr)
        env.prompt->tip(text);
}

//! Reads the records with `load` on a miss and keeps them under `key`; a failure is a tip.
template <typename Load>
std::shared_ptr<const model::TReportArray> CachedOrLoaded(ReportEnvironment &env, const std::string &key, Load load)
{
    services::ICacheContext &cache = ReportCache(env);
    if (auto cached = CachedReports(cache, key))
        return cached;
    try {
        std::unique_ptr<model::TReportArray> list = load(*env.reportService());
        // A null answer is stored as an empty list, so a kind without records is a cache hit next
        // time instead of another service call.
        if (!list)
            list = std::make_unique<model::TReportArray>();
        cache.AddCache(key, std::move(list), -1, -1);
    } catch (const std::exception &error) {
        ShowTip(env, error.what());
        return nullptr;
    }
    // The list was moved into the cache, so it is fetched back from there; this also gives the
    // caller the shared entry.
    return CachedReports(cache, key);
}

} // namespace

std::shared_ptr<const model::TReportArray> GetCacheReportList(const std::string &kind)
{
    ReportEnvironment &env = Environment();
    // Set only when the loader runs, so a cache hit doesn't delete and download the logo again.
    bool loaded = false;
    auto list = CachedOrLoaded(env, kind, [&](services::IReportService &service) {
        loaded = true;
        return service.LoadReportSet(env.bookCode, env.branchNum, kind);
    });
    if (loaded && list)
        RefreshReceiptLogo(kind, *list);
    return list;
}

std::shared_ptr<const model::TReportArray> GetCachePrintReportList(const std::string &kind)
{
    ReportEnvironment &env = Environment();
    // Called only for its check: without a cache this raises before the service is asked.
    ReportCache(env);
    bool newPrint = false;
    try {
        // Asked on every call, even when the records are cached, because the answer decides which
        // of the two keys is read.
        newPrint = env.reportService()->CheckNewPrint(env.bookCode, kind);
    } catch (const std::exception &error) {
        ShowTip(env, error.what());
        return nullptr;
    }
    if (newPrint)
        return GetCacheReportList(kind);
    // The suffix keeps the two lists of a kind apart: "换卡报表" holds the branch's records and
    // "换卡报表ALL" those of every scope.
    return CachedOrLoaded(env, kind + kAllReportsSuffix, [&](services::IReportService &service) {
        return service.LoadAllReport(env.bookCode, env.branchNum, kind);
    });
}

const model::TReport *GetLastReport(const model::TReportArray *records)
{
    if (records == nullptr || records->Count() == 0)
        return nullptr;
    // With three records this takes index 2; the check above keeps the index from becoming -1.
    return records->GetItems(records->Count() - 1);
}

void RefreshReceiptLogo(const std::string &kind, const model::TReportArray &records)
{
    if (kind != kind::PosOrder || records.Count() == 0)
        return;
    const std::filesystem::path logo = Environment().programDir / kReceiptLogoFile;
    std::error_code error;
    if (std::filesystem::exists(logo, error)) {
        // The old picture goes first, so a first record that names no picture leaves no outdated
        // logo behind. The error code keeps a failed delete from throwing, and the download is
        // still tried.
        std::filesystem::remove(logo, error);
        if (error)
            core::LogError("BLOGO.bmp图片删除失败");
    }
    const model::TReport *first = records.GetItems(0);
    if (first != nullptr && !first->ReportQRCode.empty())
        platform::fetch::UrlToFile(first->ReportQRCode, ".bmp", logo);
}

bool SaveReportList(model::TReportArray &records, const std::string &kind)
{
    ReportEnvironment &env = Environment();
    services::ICacheContext &cache = ReportCache(env);
    bool stored = true;
    try {
        for (int i = 0; i < records.Count(); ++i) {
            model::TReport *record = records.GetItems(i);
            if (record == nullptr)
                continue;
            // Only a stream with content replaces the template text; a null or empty one leaves
            // ReportFile as it was. The caller's records are changed in place, and stay changed if
            // the store then fails.
            if (const model::TROBinaryMemoryStream *stream = record->PeekReportContext();
                stream != nullptr && stream->Size() > 0)
                record->ReportFile = stream->Bytes();
        }
        env.reportService()->SaveReportSet(&records, kind, env.bookCode, env.branchNum);
    } catch (const std::exception &error) {
        ShowTip(env, error.what());
        stored = false;
    }
    // Whatever the store did, the cached copies may no longer be what the service holds; the
    // list of every scope is as stale as the branch's.
    cache.RemoveCache(kind);
    cache.RemoveCache(kind + kAllReportsSuffix);
    return stored;
}

bool ExportTextFile(core::IPrompt &prompt,
                    const std::string &filter,
                    const std::string &extension,
                    const std::string &proposedName,
                    const std::string &bytes)
{
    const std::optional<std::string> chosen = core::ChooseSaveFile(prompt, filter, proposedName);
    // Cancelling ends quietly, without a message box.
    if (!chosen || chosen->empty())
        return false;
    try {
        // The extension is added after the dialog returns: "D:/receipt" with ".fr3" is written as
        // "D:/receipt.fr3".
        core::WriteFileAtomically(std::filesystem::path(*chosen + extension), bytes);
    } catch (const std::exception &error) {
        prompt.systemBox("导出错误", core::Format("数据导出失败:[%s]!", std::string(error.what())), core::SystemIcon::Error);
        return false;
    }
    prompt.systemBox("导出提示", "数据导出成功！", core::SystemIcon::Information);
    return true;
}

bool ExportReportFile(core::IPrompt &prompt, const std::string &templateText, const std::string &proposedName)
{
    return ExportTextFile(prompt, "(*.fr3)|*.fr3", ".fr3", proposedName, templateText);
}

} // namespace reports
