#include "shell/dbrepair/StartupDatabaseCheck.h"

#include "core/Exception.h"
#include "core/Logging.h"
#include "core/prompt/IPrompt.h"
#include "core/prompt/IScheduler.h"
#include "localdb/ShopDBPool.h"
#include "platform/JobRunner.h"

#include <condition_variable>
#include <exception>
#include <fstream>
#include <memory>
#include <mutex>

namespace shell::dbrepair {

namespace {

constexpr const char *kDamageWords[] = {
    "checksum error", "page errors", "level errors", "validation errors"};
constexpr const char *kRestoreTitle = "系统正在进行数据库例行体检";
constexpr const char *kBackupTitle = "系统正在进行每日数据库备份";
constexpr int kProgressRange = 100;
constexpr std::chrono::milliseconds kProgressStep{50};
constexpr std::int64_t kMillisecondsPerDay = 24LL * 60 * 60 * 1000;

bool Exists(const std::filesystem::path &file)
{
    std::error_code ec;
    return std::filesystem::exists(file, ec);
}

void Remove(const std::filesystem::path &file)
{
    std::error_code ec;
    std::filesystem::remove(file, ec);
}

bool NotEmptyFile(const std::filesystem::path &file)
{
    std::error_code ec;
    return std::filesystem::is_regular_file(file, ec) && std::filesystem::file_size(file, ec) > 0
           && !ec;
}

void CreateEmpty(const std::filesystem::path &file)
{
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (!out)
        throw core::EInOutError("无法创建文件: " + file.string());
}

//! Why a tool call did not succeed, for the log.
std::string Outcome(const TToolRun &run)
{
    if (!run.Started)
        return "数据库工具未找到或无法启动";
    if (run.TimedOut)
        return "数据库工具运行超时";
    if (run.ExitCode != 0)
        return "退出码" + std::to_string(run.ExitCode);
    return "完成";
}

//! The cashier's words for a tool call that failed.
std::string Reason(const TToolRun &run)
{
    if (!run.Started || run.TimedOut)
        return Outcome(run);
    return "数据库工具返回错误(" + std::to_string(run.ExitCode) + ")";
}

//! The run's verdict of damage, when it gave one.
bool FindsDamage(const TToolRun &run)
{
    return run.Started && !run.TimedOut && (run.ExitCode != 0 || HasDamageWords(run.Output));
}

//! The tool could not have the file: another program (another engine) holds it.
bool HeldElsewhere(const std::string &output)
{
    for (const char *words : {"\"lock\" operation", "lock time-out", "already opened"})
        if (output.find(words) != std::string::npos)
            return true;
    return false;
}

} // namespace

bool HasDamageWords(const std::string &output)
{
    for (const char *word : kDamageWords)
        if (output.find(word) != std::string::npos)
            return true;
    return false;
}

TStartupDatabaseCheck::TStartupDatabaseCheck(TRepairParts parts)
    : m_parts(std::move(parts))
{}

std::filesystem::path TStartupDatabaseCheck::File(const std::string &name) const
{
    return m_parts.ProgramDir / name;
}

std::filesystem::path TStartupDatabaseCheck::Backups(const std::string &name) const
{
    return m_parts.ProgramDir / "databack" / name;
}

std::string TStartupDatabaseCheck::Run()
{
    std::error_code ec;
    std::filesystem::create_directories(File("xiufu"), ec);
    std::filesystem::create_directories(File("databack"), ec);
    return UnderMarker({}, [this] { return Check(); }, [](const std::exception &e) {
        core::LogError(std::string("每日备份失败...") + e.what());
        return std::string();
    });
}

std::string TStartupDatabaseCheck::UnderMarker(const std::string &busy,
                                               const std::function<std::string()> &work,
                                               const std::function<std::string(const std::exception &)> &failed)
{
    // A check that was cut off (the till died meanwhile) leaves its marker: no check runs until
    // someone has looked at the files it may have left.
    if (Exists(File(kRunningMarker)))
        return busy;
    std::string result;
    bool marked = false;
    try {
        CreateEmpty(File(kRunningMarker));
        marked = true;
        result = work();
    } catch (const std::exception &e) {
        result = failed(e);
    }
    if (marked)
        Remove(File(kRunningMarker));
    return result;
}

std::string TStartupDatabaseCheck::Check()
{
    const core::TDateTime now = m_parts.Clock->Now();
    const std::filesystem::path live = File("SHOPDATA_" + m_parts.DbName + ".FDB");
    // A first start has no file yet: nothing to check, and no damage to report.
    if (!Exists(live)) {
        core::LogInfo(kNoDatabase);
        return kNoDatabase;
    }
    TFBRepair settings = TFBRepair::Create(m_parts.ProgramDir);

    core::LogInfo("FB Validation");
    const TToolRun validation = ValidateLive(live);
    bool damaged = false;
    if (!validation.Started || validation.TimedOut) {
        // No verdict: the database stays as it is; a backup or restore checks itself.
        core::LogError("FB ERROR: " + Outcome(validation) + " " + validation.Output);
    } else {
        damaged = validation.ExitCode != 0 || HasDamageWords(validation.Output);
        if (damaged)
            core::LogError("FB ERROR: " + validation.Output);
        else
            core::LogInfo("FB NO ERROR: " + validation.Output);
    }
    if (damaged) {
        if (settings.AutoRepair)
            settings.NeedRepair = true;
        else if (m_parts.Prompt)
            m_parts.Prompt->systemBox("错误",
                                      "您的数据库存在损坏，请尽快联系" + m_parts.Hotline
                                          + "进行修复！",
                                      core::SystemIcon::Information);
    }
    if (!settings.AutoBak && !settings.AutoRepair && !settings.NeedRepair)
        return {};

    const std::filesystem::path dayMarker = File(core::FormatDateTime("yyyymmdd", now) + ".txt");
    Remove(dayMarker);
    const std::int64_t days =
        core::MillisecondsBetween(now, core::DateOf(settings.LastRepairDate)) / kMillisecondsPerDay;
    TMode mode;
    std::string title;
    if (settings.NeedRepair || (settings.AutoRepair && days >= settings.RepairDays)) {
        mode = TMode::Restore;
        CreateEmpty(dayMarker);
        core::LogInfo("开始定期还原...");
        title = kRestoreTitle;
    } else if (settings.AutoBak) {
        mode = TMode::Backup;
        core::LogInfo("开始每日备份...");
        title = kBackupTitle;
    } else {
        return {};
    }

    const bool repair = settings.NeedRepair;
    const std::string result =
        RunWithProgress(title, [this, mode, repair, now] { return Execute(mode, repair, now); });
    Remove(dayMarker);
    core::LogInfo(result);
    if (result == kRepairDone)
        RecordRepair(settings);
    if (!m_failure.empty() && m_parts.Prompt)
        m_parts.Prompt->systemBox("错误", m_failure, core::SystemIcon::Error);
    return result;
}

void TStartupDatabaseCheck::RecordRepair(TFBRepair &settings)
{
    settings.NeedRepair = false;
    settings.LastRepairDate = m_parts.Clock->Now();
    settings.Save();
}

std::string TStartupDatabaseCheck::ValidateOnRequest()
{
    std::error_code ec;
    std::filesystem::create_directories(File("databack"), ec);
    return UnderMarker(kValidationBusy, [this] { return ValidateAndOfferRepair(); },
                       [](const std::exception &e) {
                           core::LogError(std::string("数据库完整检测失败：") + e.what());
                           return kValidationNoVerdict + std::string(e.what());
                       });
}

std::string TStartupDatabaseCheck::ValidateAndOfferRepair()
{
    const std::filesystem::path live = File("SHOPDATA_" + m_parts.DbName + ".FDB");
    if (!Exists(live))
        return kNoDatabase;
    core::LogInfo("FB Validation (完整检测)");
    TToolRun validation;
    RunWithProgress(kValidationTitle, [this, &validation, live] {
        validation = m_parts.Tools->Validate(live);
        return std::string();
    });
    if (!validation.Started || validation.TimedOut) {
        core::LogError("FB ERROR: " + Outcome(validation) + " " + validation.Output);
        return kValidationNoVerdict + Outcome(validation);
    }
    if (!HasDamageWords(validation.Output) && HeldElsewhere(validation.Output)) {
        // another program holds the file: that is no verdict on its pages
        core::LogWarn("数据库完整检测未完成，数据库正在被其他程序使用: " + validation.Output);
        return kValidationNoVerdict + std::string("数据库正在被其他程序使用");
    }
    if (validation.ExitCode == 0 && !HasDamageWords(validation.Output)) {
        core::LogInfo("FB NO ERROR: " + validation.Output);
        return kValidationClean;
    }
    core::LogError("FB ERROR: " + validation.Output);
    const std::string damaged = "您的数据库存在损坏，请尽快联系" + m_parts.Hotline + "进行修复！";
    if (!m_parts.Prompt || !m_parts.Prompt->confirm(kValidationRepairQuestion))
        return damaged;
    core::LogInfo("开始修复数据库...");
    const core::TDateTime now = m_parts.Clock->Now();
    const std::string result = RunWithProgress(
        kRestoreTitle, [this, now] { return Execute(TMode::Restore, true, now); });
    core::LogInfo(result);
    if (result == kRepairDone) {
        TFBRepair settings = TFBRepair::Create(m_parts.ProgramDir);
        RecordRepair(settings);
        return kValidationRepaired;
    }
    return m_failure.empty() ? result : m_failure;
}

TToolRun TStartupDatabaseCheck::ValidateLive(const std::filesystem::path &live)
{
    if (!m_parts.QuickCheck || m_parts.FullValidation)
        return m_parts.Tools->Validate(live);
    const TToolRun quick = m_parts.Tools->QuickValidate(live);
    if (quick.Started && !quick.TimedOut && !FindsDamage(quick))
        return quick;
    // A fault (or no verdict) of the page-level check is confirmed, and described, by the
    // full validation: that is what decides on a repair.
    core::LogWarn("数据库快速检测未通过，完整检测数据库: " + quick.Output);
    return m_parts.Tools->Validate(live);
}

// The shared state of the steps on the job runner and the waiting user-interface thread.
struct TStartupDatabaseCheck::TStep
{
    std::mutex Lock;
    std::condition_variable Ended;
    bool Done = false;
    std::string Result;
    std::exception_ptr Error;
};

std::string TStartupDatabaseCheck::RunWithProgress(const std::string &title,
                                                   const std::function<std::string()> &work)
{
    std::unique_ptr<core::IProgress> progress =
        m_parts.Prompt ? m_parts.Prompt->progress(title, kProgressRange) : nullptr;
    core::IScheduler::TimerId timer = 0;
    if (progress && m_parts.Scheduler) {
        auto position = std::make_shared<int>(0);
        core::IProgress *window = progress.get();
        timer = m_parts.Scheduler->Every(kProgressStep, [window, position, title] {
            *position = *position % kProgressRange + 1;
            window->set(*position, title);
        });
    }
    // The guard: the animation stops before its window closes, whatever the steps did.
    struct TGuard
    {
        core::IScheduler *scheduler;
        core::IScheduler::TimerId timer;
        std::unique_ptr<core::IProgress> &progress;
        ~TGuard()
        {
            if (scheduler && timer)
                scheduler->Cancel(timer);
            if (progress)
                progress->close();
        }
    } guard{m_parts.Scheduler, timer, progress};

    auto step = std::make_shared<TStep>();
    auto job = [step, work] {
        std::string result;
        std::exception_ptr error;
        try {
            result = work();
        } catch (...) {
            error = std::current_exception();
        }
        std::lock_guard<std::mutex> hold(step->Lock);
        step->Result = std::move(result);
        step->Error = error;
        step->Done = true;
        step->Ended.notify_all();
    };
    if (m_parts.Jobs)
        m_parts.Jobs->Start("数据库备份", job);
    else
        job();
    const auto done = [step] {
        std::lock_guard<std::mutex> hold(step->Lock);
        return step->Done;
    };
    if (m_parts.WaitUntil) {
        m_parts.WaitUntil(done);
    }
    std::unique_lock<std::mutex> hold(step->Lock);
    step->Ended.wait(hold, [&] { return step->Done; });
    if (step->Error)
        std::rethrow_exception(step->Error);
    return step->Result;
}

std::string TStartupDatabaseCheck::Execute(TMode mode, bool repair, core::TDateTime now)
{
    const std::filesystem::path live = File("SHOPDATA_" + m_parts.DbName + ".FDB");
    if (!Exists(live))
        return kNoDatabase;
    const std::string today = core::FormatDateTime("yyyymmdd", now);
    const std::filesystem::path backup = Backups(today + ".FBK");
    const std::string suffix = mode == TMode::Restore ? "，原数据库未改动。" : "，数据库未改动。";
    const std::string contact =
        repair ? "请尽快联系" + m_parts.Hotline + "进行修复！" : std::string();

    if (mode == TMode::Backup && Exists(backup)) {
        // Today's backup counts only when it restores, not by being there.
        if (Restorable(backup))
            return kBackupExists;
        core::LogWarn("今日备份无法还原，重新备份: " + backup.string());
    }

    // A repair mends a copy, never the live file: mending makes damaged records unreadable,
    // and the live file is to stay as it was until a restored copy has proven itself.
    std::filesystem::path source = live;
    const std::filesystem::path mended = Backups("SHOPDATA_" + m_parts.DbName + ".mend.FDB");
    struct TRemoveMended
    {
        const std::filesystem::path &file;
        bool used = false;
        ~TRemoveMended()
        {
            if (used)
                Remove(file);
        }
    } removeMended{mended};
    if (repair) {
        Remove(mended);
        std::error_code ec;
        std::filesystem::copy_file(live, mended, ec);
        if (ec) {
            core::LogError("数据库修复失败: 无法复制数据库: " + ec.message());
            m_failure = "每日数据库备份失败：无法复制数据库" + suffix + contact;
            return kNoBackupFile;
        }
        removeMended.used = true;
        std::filesystem::permissions(
            mended, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write, ec);
        const TToolRun mend = m_parts.Tools->Mend(mended);
        if (mend.Succeeded())
            core::LogInfo("数据库修补完成: " + mend.Output);
        else
            core::LogWarn("数据库修补未完成(" + Outcome(mend) + "): " + mend.Output);
        if (mend.Started && !mend.TimedOut)
            source = mended;
    }

    if (!MakeBackup(source, backup)) {
        m_failure = "每日数据库备份失败：" + m_reason + suffix + contact;
        return kNoBackupFile;
    }
    if (mode == TMode::Backup)
        return kBackupDone;

    if (!RestoreAndSwap(backup, now)) {
        m_failure = "数据库还原失败：" + m_reason + suffix + contact;
        return kRepairFailed;
    }
    Remove(Backups(core::FormatDateTime("yyyymmdd", core::IncDay(now, -7)) + ".FBK"));
    return kRepairDone;
}

bool TStartupDatabaseCheck::MakeBackup(const std::filesystem::path &source,
                                const std::filesystem::path &backup)
{
    std::filesystem::path work = backup;
    work.replace_extension(".work.FBK");
    Remove(work);
    const TToolRun run = m_parts.Tools->Backup(source, work);
    if (!run.Succeeded() || !NotEmptyFile(work)) {
        Remove(work);
        core::LogError("每日备份失败...(" + Outcome(run) + ") " + run.Output);
        m_reason = run.Succeeded() ? "备份文件为空" : Reason(run);
        return false;
    }
    std::error_code ec;
    std::filesystem::rename(work, backup, ec);
    if (ec) {
        Remove(work);
        core::LogError("每日备份失败...无法保存备份文件: " + ec.message());
        m_reason = "无法保存备份文件";
        return false;
    }
    return true;
}

bool TStartupDatabaseCheck::Restorable(const std::filesystem::path &backup)
{
    const std::filesystem::path work = Backups("SHOPDATA_" + m_parts.DbName + ".check.FDB");
    Remove(work);
    const TToolRun run = m_parts.Tools->Restore(backup, work);
    const bool restored = run.Succeeded() && NotEmptyFile(work);
    if (!restored)
        core::LogWarn("备份还原检查未通过(" + Outcome(run) + "): " + run.Output);
    Remove(work);
    return restored;
}

bool TStartupDatabaseCheck::RestoreAndSwap(const std::filesystem::path &backup, core::TDateTime now)
{
    const std::filesystem::path live = File("SHOPDATA_" + m_parts.DbName + ".FDB");
    const std::filesystem::path restored = Backups("SHOPDATA_" + m_parts.DbName + ".new.FDB");
    const std::filesystem::path kept = Backups(
        "SHOPDATA_" + m_parts.DbName + "_" + core::FormatDateTime("yyyymmddhhnnss", now) + ".FDB");
    Remove(restored);
    const TToolRun restore = m_parts.Tools->Restore(backup, restored);
    if (!restore.Succeeded() || !NotEmptyFile(restored)) {
        core::LogError("数据库还原失败(" + Outcome(restore) + "): " + restore.Output);
        m_reason = restore.Succeeded() ? "还原的数据库为空" : Reason(restore);
        Remove(restored);
        return false;
    }
    const TToolRun validation = m_parts.Tools->Validate(restored);
    if (!validation.Succeeded() || HasDamageWords(validation.Output)) {
        core::LogError("还原的数据库检测未通过(" + Outcome(validation) + "): " + validation.Output);
        m_reason = "还原的数据库检测未通过";
        Remove(restored);
        return false;
    }
    std::error_code ec;
    std::filesystem::permissions(
        restored, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write, ec);
    if (ec) {
        core::LogError("数据库还原失败: 无法设置文件权限: " + ec.message());
        m_reason = "无法设置数据库文件权限";
        Remove(restored);
        return false;
    }
    // Both renames stay on the program folder's file system; the live file is kept until the
    // restored one is in its place.
    const auto rename = [this](const std::filesystem::path &from, const std::filesystem::path &to,
                               std::error_code &error) {
        if (m_parts.Rename)
            m_parts.Rename(from, to, error);
        else
            std::filesystem::rename(from, to, error);
    };
    rename(live, kept, ec);
    if (ec) {
        core::LogError("数据库还原失败: 无法移走原数据库: " + ec.message());
        m_reason = "数据库文件无法替换";
        Remove(restored);
        return false;
    }
    rename(restored, live, ec);
    if (ec) {
        std::error_code back;
        rename(kept, live, back);
        core::LogError("数据库还原失败: 无法放入还原的数据库: " + ec.message()
                       + (back ? "；原数据库仍在" + kept.string() : "；已放回原数据库"));
        m_reason = "数据库文件无法替换";
        Remove(restored);
        return false;
    }
    core::LogInfo("原数据库已保留为" + kept.string());
    // gbak leaves a restored database online; the step asks again as the tools' own
    // procedure does, and an already online database is no failure.
    const TToolRun online = m_parts.Tools->Online(live);
    if (!online.Succeeded())
        core::LogWarn("gfix -online(" + Outcome(online) + "): " + online.Output);
    return true;
}

std::string ValidateOpenDatabase(localdb::TShopDBPool *pool, TRepairParts parts)
{
    std::string why;
    if (pool && !pool->HoldForTools(why))
        return why;
    struct TResume
    {
        localdb::TShopDBPool *pool;
        ~TResume()
        {
            if (pool)
                pool->ResumeAfterTools();
        }
    } resume{pool};
    parts.FullValidation = true;
    return TStartupDatabaseCheck(std::move(parts)).ValidateOnRequest();
}

} // namespace shell::dbrepair
