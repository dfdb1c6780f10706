/*
 * Runs one synchronisation of the till through an ISyncEngines, either the one given to the object
 * or the one registered for the process. SyncData works out whether a download is due, fetches the
 * unsent shifts, starts the engines and hands over to RunSteps, which uploads first and downloads
 * afterwards. Progress comes back through ReportSyncProgress, which keeps the last text and
 * percentage for the window and the result. A failure that must end the steps is logged, shown and
 * turned into Stop; other step failures are caught on the spot and the next step follows. After a
 * successful Start, Finish is called even when Stop cut the steps short.
 */
#include "shell/DailySync.h"

#include "config/TenantLists.h"
#include "core/Exception.h"
#include "core/Format.h"
#include "core/Logging.h"
#include "core/prompt/IPrompt.h"
#include "localdb/factory/ServiceFactories.h"
#include "platform/FreeHeap.h"
#include "services/shifts.h"

#include <cmath>
#include <mutex>
#include <typeinfo>

namespace shell {

namespace {

std::mutex g_enginesMutex;
std::shared_ptr<ISyncEngines> g_engines;

std::string ErrorMessage(const std::exception &e)
{
    if (const auto *own = dynamic_cast<const core::Exception *>(&e))
        return own->Text();
    return e.what();
}

std::string ClassOf(const std::exception &e)
{
    if (const auto *own = dynamic_cast<const core::Exception *>(&e))
        return own->ClassName();
    return "Exception";
}

// A stop of the run after its failure was told.
struct Stop
{
};

} // namespace

std::shared_ptr<ISyncEngines> SyncEngines()
{
    // The caller gets a copy of the pointer, so a run keeps its engines alive when another
    // registration replaces them meanwhile.
    std::lock_guard lock(g_enginesMutex);
    return g_engines;
}

void RegisterSyncEngines(std::shared_ptr<ISyncEngines> engines)
{
    std::lock_guard lock(g_enginesMutex);
    g_engines = std::move(engines);
}

// The shift-table factory is asked at the time of use, not here. Tenants and prompt are held by
// reference and bare pointer, so both must outlive this object; a null prompt means no window and
// no messages.
TDailySync::TDailySync(TDailySyncSettings settings,
                       const config::TTenantLists &tenants,
                       core::IPrompt *prompt,
                       std::shared_ptr<ISyncEngines> engines)
    : ShiftTables([] { return localdb::GetShiftTableService(); })
    , m_settings(std::move(settings))
    , m_tenants(tenants)
    , m_prompt(prompt)
    , m_engines(std::move(engines))
{}

core::TDateTime TDailySync::Now() const
{
    return m_settings.Clock ? m_settings.Clock->Now() : core::Now();
}

void TDailySync::Show(const std::string &text)
{
    // Set even without a prompt: the failure then counts as told, and a started run leaves its
    // result empty.
    m_told = true;
    if (m_prompt)
        m_prompt->message(text);
}

void TDailySync::ReportSyncProgress(int percent, const std::string &text)
{
    // A percent of 0 means a text without a position: after 30, a report of 0 sets the window to
    // 30 again with the new text. An exception from the log or the window is caught here instead
    // of travelling back into the engines.
    try {
        core::LogInfo(text);
        m_lastText = text;
        if (m_progress)
            m_progress->set(percent != 0 ? percent : m_lastPercent, text);
        if (percent != 0)
            m_lastPercent = percent;
    } catch (const std::exception &e) {
        const std::string told = text + "(" + ClassOf(e) + ":" + ErrorMessage(e) + ")";
        core::LogError(told);
        Show(told);
    }
}

bool TDailySync::SyncData(bool noDownload, bool forceDownload)
{
    std::shared_ptr<ISyncEngines> engines = m_engines ? m_engines : SyncEngines();
    // Cleared before the early return below, so a run with nothing to do leaves an empty result.
    m_told = false;
    m_lastText.clear();
    m_result.clear();
    core::TDateTime last;
    if (engines) {
        try {
            last = engines->LastDownload(
                m_settings.BookCode, m_settings.BranchNum, m_settings.MachineId);
        } catch (const std::exception &e) {
            core::LogError("读取最后下载时间错误" + ErrorMessage(e));
        }
    }
    // The database client library of step 2 is a Windows file: its version stays empty here.
    const core::TDateTime today = core::DateOf(Now());
    // Due at rate 1, otherwise unless the last download lies after today's midnight. With last at
    // 09:30 today nothing is due; with last at 09:30 yesterday a download is due and newDay is
    // true; with last at exactly midnight today it is due but newDay is false.
    bool download = m_settings.DownLoadRate == 1 || !(today < last);
    const bool newDay = today > last;
    if (noDownload)
        download = false;
    // Tested after noDownload, so force wins when both are set.
    if (forceDownload)
        download = true;

    std::unique_ptr<model::TShiftTableArray> shifts;
    try {
        // A failed read leaves shifts null, which counts as no unsent shifts; a due download still
        // runs.
        shifts = ShiftTables()->FindNotSynchronized(m_settings.BookCode, m_settings.BranchNum);
    } catch (const std::exception &e) {
        core::LogError("读取未上传班次错误" + ErrorMessage(e));
    }
    const bool noShifts = !shifts || shifts->Count() == 0;
    if (noShifts && !download)
        return true;

    if (m_prompt)
        m_progress = m_prompt->progress("开始每日数据备份", 100);
    bool started = false;
    try {
        if (!engines) {
            core::LogError("数据同步进程无法启动：未安装同步模块");
        } else {
            started = engines->Start(
                [this](int percent, const std::string &text) { ReportSyncProgress(percent, text); });
            if (!started)
                core::LogError("数据同步进程无法启动");
        }
        if (started) {
            const core::TDateTime now = Now();
            // The difference is a fraction of a day: 08:30 gives about 0.3542, times 24 is 8.5,
            // inside the pause from 8.0 up to but not including 9.0. The pause holds back the
            // upload block of RunSteps, not the download.
            const double hour = (now - core::DateOf(now)) * 24.0;
            const bool morningPause =
                m_tenants.Contains(kNoMorningShiftUploadTenants, m_settings.BookCode)
                && hour >= 8.0 && hour < 9.0;
            RunSteps(*engines, shifts.get(), !morningPause, download, newDay, last);
        }
    } catch (const Stop &) {
        // Told and logged where it happened.
    }
    if (started) {
        try {
            engines->Finish();
        } catch (const std::exception &e) {
            core::LogError(ErrorMessage(e));
        }
        // The download's pages, rows and working lists are gone: what the allocator keeps of
        // them goes back to the system, else a till's first day holds them under the item
        // cache's fill that follows (whose worker never reuses them) all day.
        platform::ReturnFreeHeap();
    }
    if (m_progress) {
        m_progress->close();
        m_progress.reset();
    }
    // A whole download is named as one: its last step's own text would tell the cashier of that
    // step alone.
    if (!started)
        m_result = "数据同步进程无法启动";
    else if (!m_told)
        m_result = download && !m_lastText.empty() ? kDownloadDoneText : m_lastText;
    return true;
}

void TDailySync::RunSteps(ISyncEngines &engines,
                          const model::TShiftTableArray *shifts,
                          bool uploadShifts,
                          bool download,
                          bool newDay,
                          core::TDateTime last)
{
    // The flag also covers the card deposits and the step to 50 percent below, so a paused upload
    // skips them too.
    if (uploadShifts) {
        try {
            for (int i = 0; shifts && i < shifts->Count(); ++i) {
                const model::TShiftTable &shift = *shifts->GetItems(i);
                const bool complete = engines.UploadShift(shift);
                // An open shift is handed to the upload but neither tagged nor marked, whatever
                // UploadShift answered; the tag is for closed shifts that arrived complete.
                if (!shift.ShiftTableClosed)
                    continue;
                if (complete) {
                    ShiftTables()->UpdateSynchronizedTag(&shift);
                } else {
                    engines.MarkForReupload(shift);
                    Show(core::Format("营业班次[%s-%d]未完整上传，需重新上传！",
                                      shift.ShiftTableBizday,
                                      shift.ShiftTableNum));
                }
            }
            m_lastPercent = 50;
            if (m_progress)
                m_progress->set(50, m_lastText);
            // The default date means that no earlier download is known or that reading it failed;
            // the deposits are then left out.
            if (last != core::TDateTime())
                engines.DownloadUnsettledCardDeposits();
        } catch (const std::exception &e) {
            const std::string message = ErrorMessage(e);
            const std::string told = core::Format("上传营业数据错误[%s]！", message);
            core::LogError(told);
            // The text decides: a message holding 版本过低 is shown by itself and stops the run, while
            // one such as "timeout" is shown as 上传营业数据错误[timeout]！ and the steps go on.
            if (message.find("版本过低") != std::string::npos) {
                Show(core::Format("%s！", message));
                throw Stop{};
            }
            Show(told);
        }
    }

    bool noShiftRows = false;
    try {
        noShiftRows = ShiftTables()->FindShiftTableCount(m_settings.BookCode, m_settings.BranchNum) < 1;
    } catch (const std::exception &e) {
        core::LogError(ErrorMessage(e));
    }
    // Runs before the download check, so an upload-only run fetches the keys too. A failed count
    // leaves noShiftRows false and does not trigger this by itself.
    if (!m_settings.ClosedNormally || noShiftRows) {
        try {
            engines.DownloadMaxKeys();
        } catch (const std::exception &e) {
            core::LogError(core::Format("下载最大主键错误[%s]！", ErrorMessage(e)));
        }
    }

    if (!download)
        return;
    try {
        engines.DownloadBaseData(newDay);
    } catch (const std::exception &e) {
        const std::string told = core::Format("下载基础资料错误[%s]！", ErrorMessage(e));
        core::LogError(told);
        Show(told);
        throw Stop{};
    }
    if (m_settings.DownLoadPosCollect) {
        try {
            engines.DownloadBusinessSummaries();
        } catch (const std::exception &e) {
            const std::string told = core::Format("下载营业汇总数据[%s]！", ErrorMessage(e));
            core::LogError(told);
            Show(told);
            throw Stop{};
        }
    }
    // One try covers stock and pictures: a failure in the inventories skips the pictures and ends
    // the run.
    try {
        if (engines.NegativeStockBranch())
            engines.DownloadNegativeStockInventories();
        engines.DownloadSecondScreenPictures(m_settings.AssistScreenShowBranchImage);
    } catch (const std::exception &e) {
        const std::string message = ErrorMessage(e);
        core::LogError(core::Format("辅屏图片下载错误[%s]！", message));
        Show(core::Format("下载图片错误[%s]！", message));
        throw Stop{};
    }

    // From here on failures are logged but not shown, so m_told keeps its value and the run can
    // still end as a completed download.
    if (m_tenants.Contains(kPriceBroadcastCleanupTenants, m_settings.BookCode)) {
        core::LogInfo("开始清理广播信息");
        try {
            if (DeleteBroadcastCommand)
                DeleteBroadcastCommand("PRICE_ADJUSTMENT");
        } catch (const std::exception &e) {
            core::LogError(ErrorMessage(e));
        }
        core::LogInfo("完成清理广播信息");
    }
    if (AutoDownloadScalePlu) {
        try {
            AutoDownloadScalePlu();
        } catch (const std::exception &e) {
            core::LogError(core::Format("下传条码秤错误[%s]！", ErrorMessage(e)));
        }
    }
    core::LogInfo("Main开启PellowAiV3下载云端ai数据");
    if (DownloadAiData) {
        try {
            DownloadAiData();
        } catch (const std::exception &e) {
            // the recognition data is a convenience: its failure leaves the run as it is
            core::LogError(ErrorMessage(e));
        }
    }
    core::LogInfo("Main完成PellowAiV3下载云端ai数据");
}

} // namespace shell
