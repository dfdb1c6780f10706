// The check of the till's database before it opens: the file is validated on every start (a
// page-level check on a normal start when the parts ask for it; the full validation after a
// run that did not end cleanly, when the page-level check finds a fault, and otherwise);
// as FBRepair.ini says, it is then backed up once a day, restored from a fresh backup every
// few days, or repaired when damage was found. Every tool step is checked, and the live file
// is replaced only by a restored copy that validated clean: until then it stays as it was,
// and after the swap it is kept in "databack/" under a time-stamped name. A failing step ends
// the check with the database as it was, logs why and tells the cashier; start-up goes on.
#pragma once

#include "core/TDateTime.h"
#include "shell/dbrepair/FBRepair.h"
#include "shell/dbrepair/FirebirdTools.h"

#include <exception>
#include <filesystem>
#include <functional>
#include <string>

namespace core {
class IPrompt;
class IScheduler;
} // namespace core

namespace platform {
class IJobRunner;
}

namespace localdb {
class TShopDBPool;
}

namespace shell::dbrepair {

// The result texts of a check that reached the backup or restore.
inline constexpr const char *kNoDatabase = "数据库不存在";
inline constexpr const char *kBackupExists = "备份已存在";
inline constexpr const char *kBackupDone = "备份成功";
inline constexpr const char *kNoBackupFile = "备份文件不存在";
inline constexpr const char *kRepairDone = "修复成功";
inline constexpr const char *kRepairFailed = "修复失败";

inline constexpr const char *kRunningMarker = "FBRepairing.txt";

// The answers of the full validation the settings screen's repair tools ask for.
inline constexpr const char *kValidationClean = "数据库完整检测完成，未发现损坏";
//! Followed by why the validation gave no verdict.
inline constexpr const char *kValidationNoVerdict = "数据库完整检测未完成：";
inline constexpr const char *kValidationBusy = "数据库检测或修复正在进行，或上次未正常结束，请联系客服处理";
inline constexpr const char *kValidationRepairQuestion = "数据库检测发现损坏，是否立即修复？修复前的数据库会保留在databack文件夹";
inline constexpr const char *kValidationRepaired = "数据库检测发现损坏，已修复成功";
//! The validation's progress window.
inline constexpr const char *kValidationTitle = "系统正在进行数据库完整检测，请稍候";

//! Whether a validation output names damage (exact letter case).
bool HasDamageWords(const std::string &output);

struct TRepairParts
{
    std::filesystem::path ProgramDir;
    //! The database's name part: the file is "SHOPDATA_" + DbName + ".FDB" in ProgramDir.
    std::string DbName;
    IFirebirdTools *Tools = nullptr;
    const core::IClock *Clock = nullptr;
    //! The damage box, the progress window and the failure boxes; none without it.
    core::IPrompt *Prompt = nullptr;
    //! The progress animation's timer on the user-interface thread; no animation without it.
    core::IScheduler *Scheduler = nullptr;
    //! Where the tool steps run; on the caller's thread without one.
    platform::IJobRunner *Jobs = nullptr;
    //! Returns once `done` answers true, running the user-interface thread's message loop
    //! meanwhile; without it the caller's thread blocks until the steps end.
    std::function<void(const std::function<bool()> &done)> WaitUntil;
    //! The service hotline named in the damage box.
    std::string Hotline;
    //! How the restored database is swapped in (the folder's own rename when empty): the
    //! swap's failures are those of the file system.
    std::function<void(const std::filesystem::path &from, const std::filesystem::path &to,
                       std::error_code &ec)>
        Rename;
    //! A normal start takes the page-level check (the full validation follows only when it
    //! finds a fault or gives no verdict); off, every start validates in full.
    bool QuickCheck = false;
    //! The full validation all the same: the last run did not end cleanly, or the settings
    //! screen's repair tools asked for it.
    bool FullValidation = false;
};

class TStartupDatabaseCheck
{
public:
    explicit TStartupDatabaseCheck(TRepairParts parts);

    //! The whole check. Answers the result text of the backup or restore (one of the k...
    //! texts above), or empty when none ran. Never raises: its own errors are logged
    //! "每日备份失败..." with the message.
    std::string Run();
    //! The full validation on request (the settings screen's repair tools), with the progress
    //! window while the tool runs off the caller's thread. Damage found offers the repair the
    //! start takes (a mended copy backed up, restored and validated before it goes live);
    //! declined, the damage box of the start. Answers what the cashier is told. Never raises.
    std::string ValidateOnRequest();

private:
    enum class TMode { Backup, Restore };
    struct TStep;

    std::string Check();
    std::string ValidateAndOfferRepair();
    //! Runs `work` under the running marker; answers `busy` while the marker is there (a check
    //! under way or one that was cut off), and what `failed` makes of an error of `work`.
    std::string UnderMarker(const std::string &busy, const std::function<std::string()> &work,
                            const std::function<std::string(const std::exception &)> &failed);
    //! Runs `work` on the job runner under the progress window `title` and answers its result.
    std::string RunWithProgress(const std::string &title, const std::function<std::string()> &work);
    //! After a restore that answered kRepairDone: FBRepair.ini wants no repair any more.
    void RecordRepair(TFBRepair &settings);
    //! The validation of the live file: the page-level check or the full one (see QuickCheck),
    //! the full one also when the quick check found a fault or gave no verdict.
    TToolRun ValidateLive(const std::filesystem::path &live);
    //! The tool steps of a backup or restore; runs on the job runner.
    std::string Execute(TMode mode, bool repair, core::TDateTime now);
    //! Makes today's backup of `source` through a work file; false (logged) when it failed.
    bool MakeBackup(const std::filesystem::path &source, const std::filesystem::path &backup);
    //! The backup restores into a work file (removed again).
    bool Restorable(const std::filesystem::path &backup);
    //! Restores, validates and swaps in the restored file; false (logged) when any step failed,
    //! the live file then as it was.
    bool RestoreAndSwap(const std::filesystem::path &backup, core::TDateTime now);

    std::filesystem::path File(const std::string &name) const;
    std::filesystem::path Backups(const std::string &name) const;

    TRepairParts m_parts;
    //! Why the last backup or restore step failed, in the cashier's words.
    std::string m_reason;
    //! What the cashier is told of a failed backup or restore, once the progress window closed.
    std::string m_failure;
};

//! The full validation on request over the open database: the pool hands its session over to
//! the tools for the time of the check (refused, with the reason, while another session on the
//! database is open) and takes it up again after, on the restored file after a repair. A null
//! pool (no database open) checks the file as it is.
std::string ValidateOpenDatabase(localdb::TShopDBPool *pool, TRepairParts parts);

} // namespace shell::dbrepair
