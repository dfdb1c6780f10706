// The database check before the database opens. The schedule and every failure path run on
// scripted tools over real files; one round trip and one damaged copy run the machine's gbak
// and gfix on the real embedded database. In every failure the live file stays byte for byte,
// FBRepair.ini keeps its repair state, the failure is logged and the check returns.
#include "shell/dbrepair/StartupDatabaseCheck.h"

#include "LocalDbFixture.h"
#include "core/DateUtils.h"
#include "core/Exception.h"
#include "core/IniFile.h"
#include "core/Logging.h"
#include "platform/JobRunner.h"
#include "shell/dbrepair/RepairScript.h"
#include "support/DeviceFakes.h"
#include "support/ScriptedPrompt.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <soci/soci.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <thread>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using shell::dbrepair::TStartupDatabaseCheck;
using shell::dbrepair::TFBRepair;
using shell::dbrepair::TToolRun;
using testsupport::PromptKind;

// Runs TStartupDatabaseCheck with a clock that stands still, a scripted prompt, a hand-driven
// scheduler and exchangeable tools, so a test can name the exact tool calls, boxes, files and
// settings text of one start. TCheckRig holds these parts and hands pointers to them to the check.
// ScriptedTools answers from plain fields and records its calls; the later tests put GbakGfixTools
// into the same rig and damage a page of a copied database. Expected prompts are set up before the
// check runs, and logging is opened on the test's folder first, as many tests read the log back.
constexpr const char kHotline[] = "400-820-0000";
// The file names in the tests come from this moment: 20240301.FBK for the day's backup and
// SHOPDATA_1001_20240301083000.FDB for the database that was moved aside.
constexpr const char kNow[] = "2024-03-01 08:30:00";

// Binary mode keeps CR and LF as they are for the exact comparisons. A file that cannot be opened
// gives an empty string, the same as an empty file, so tests that care about the difference ask
// fs::exists.
std::string ReadFile(const fs::path &file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Replaces the content in place, so an existing file keeps its inode. The folder has to exist
// already, as no folder is created here and a failed open goes unnoticed.
void WriteFile(const fs::path &file, const std::string &bytes)
{
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Builds the result of a tool that did start. A TToolRun left at its defaults plays the tool that
// did not.
TToolRun Ran(int exitCode, std::string output = {})
{
    TToolRun run;
    run.Started = true;
    run.ExitCode = exitCode;
    run.Output = std::move(output);
    return run;
}

//! Tools over plain files: a backup is "FBK:" and the database's bytes, a restore writes the
//! bytes back; each call is recorded as "Name file [file]" with the files' names only.
class ScriptedTools final : public shell::dbrepair::IFirebirdTools
{
public:
    bool ToolsFound() const override { return true; }

    TToolRun Validate(const fs::path &database) override
    {
        Record("Validate", database);
        // The name tells the two uses apart: SHOPDATA_1001.new.FDB is the restored work file and
        // gets RestoredValidation, any other name gets LiveValidation. A test can so have a sound
        // live file and a bad restore in one run.
        const bool restored = database.filename().string().find(".new.") != std::string::npos;
        return restored ? RestoredValidation : LiveValidation;
    }
    TToolRun QuickValidate(const fs::path &database) override
    {
        Record("QuickValidate", database);
        // Has a result of its own, so the quick check and the full validation can disagree in one
        // start.
        return LiveQuickCheck;
    }
    TToolRun Backup(const fs::path &database, const fs::path &backup) override
    {
        Record("Backup", database, backup);
        if (BackupHangs) {
            // a child that reads nothing and never ends, ended by the short time-out
            platform::TCaptureRequest request;
            request.Program = "/usr/bin/tail";
            request.Args = {"-f", "/dev/null"};
            // tail -f on /dev/null does not end by itself, so the runner has to stop it after 200
            // ms. The check thus gets the result of a true time-out, and no backup file is
            // written.
            request.Timeout = 200ms;
            return platform::RunAndCapture(request);
        }
        // A failing backup leaves no file but still returns the tool's closing words, so the
        // outcome cannot be read from the output text.
        if (BackupExit == 0)
            WriteFile(backup, "FBK:" + ReadFile(database));
        return Ran(BackupExit, "gbak:closing file, committing, and finishing.");
    }
    TToolRun Restore(const fs::path &backup, const fs::path &database) override
    {
        Record("Restore", backup, database);
        const std::string content = ReadFile(backup);
        // A file without the mark is refused before anything is written. Today's backup cut down
        // to "FB" fails here with exit 1.
        if (content.rfind("FBK:", 0) != 0)
            return Ran(1, "gbak: ERROR:expected backup start time");
        // The faults below hit just the restore that is to go live. The trial restore to
        // SHOPDATA_1001.check.FDB works as long as the backup is whole.
        const bool work = database.filename().string().find(".new.") != std::string::npos;
        // substr(4) drops the mark: "FBK:the live database" becomes "the live database" again.
        WriteFile(database, work && RestoreTruncates ? std::string() : content.substr(4));
        // The exit code is applied after the file was written, so RestoreExit = 1 gives a complete
        // file with a failing tool, which must not go live either.
        return Ran(work ? RestoreExit : 0);
    }
    TToolRun Mend(const fs::path &database) override
    {
        Record("Mend", database);
        return Ran(0);
    }
    TToolRun Online(const fs::path &database) override
    {
        Record("Online", database);
        // Exit 1 here and a result of 修复成功 in the tests go together: the answer of this last call
        // does not decide whether the repair succeeded.
        return Ran(1, "Target shutdown mode is invalid");
    }

    std::string Calls() const
    {
        // One string holds names, files and order, so a single comparison also catches an extra, a
        // lost or a swapped call. It is empty when no tool ran.
        std::string text;
        for (const std::string &call : m_calls)
            text += (text.empty() ? "" : "; ") + call;
        return text;
    }

    // The defaults describe a sound database and working tools; a test changes just the field for
    // the fault it is about.
    TToolRun LiveValidation = Ran(0);
    TToolRun LiveQuickCheck = Ran(0);
    TToolRun RestoredValidation = Ran(0);
    int BackupExit = 0;
    bool BackupHangs = false;
    int RestoreExit = 0;
    bool RestoreTruncates = false;

private:
    void Record(const char *name, const fs::path &a, const fs::path &b = {})
    {
        // The folder is dropped because it is a temporary one and differs from run to run.
        m_calls.push_back(std::string(name) + " " + a.filename().string()
                          + (b.empty() ? "" : " " + b.filename().string()));
    }
    std::vector<std::string> m_calls;
};

//! What one check is run with in these tests.
struct TCheckRig
{
    core::FixedClock clock{kNow};
    testsupport::ScriptedPrompt prompt;
    testsupport::ManualScheduler scheduler;
    // The default runner of the rig. The test of the animation replaces it with a ThreadJobRunner,
    // so that the waiting thread can move the timer while the tools run.
    platform::SyncJobRunner jobs;

    // The parts hold plain pointers to the rig's members and to `tools`, so both have to outlive
    // the check. QuickCheck is left at its default, and with that the check goes straight to the
    // full validation.
    shell::dbrepair::TRepairParts Parts(const fs::path &folder,
                                        shell::dbrepair::IFirebirdTools &tools)
    {
        shell::dbrepair::TRepairParts parts;
        parts.ProgramDir = folder;
        parts.DbName = "1001";
        parts.Tools = &tools;
        parts.Clock = &clock;
        parts.Prompt = &prompt;
        parts.Scheduler = &scheduler;
        parts.Jobs = &jobs;
        parts.Hotline = kHotline;
        return parts;
    }
    std::string Check(const fs::path &folder, shell::dbrepair::IFirebirdTools &tools)
    {
        return TStartupDatabaseCheck(Parts(folder, tools)).Run();
    }
    // The prompt collects everything shown since the rig was made, so the list grows over several
    // checks on one rig.
    std::vector<std::string> ProgressTitles() const
    {
        std::vector<std::string> titles;
        for (const auto &shown : prompt.Shown())
            if (shown.kind == PromptKind::Progress)
                titles.push_back(shown.caption);
        return titles;
    }
    //! The check as the program runs it: the page-level check on a normal start.
    std::string QuickCheck(const fs::path &folder, shell::dbrepair::IFirebirdTools &tools, bool full = false)
    {
        shell::dbrepair::TRepairParts parts = Parts(folder, tools);
        parts.QuickCheck = true;
        // With `full` set the quick check is left out and the full validation runs at once.
        parts.FullValidation = full;
        return TStartupDatabaseCheck(std::move(parts)).Run();
    }
};

class StartupDatabaseCheckTest : public ::testing::Test, protected TCheckRig
{
protected:
    void SetUp() override
    {
        core::InitLogging(dir.Path());
        // Plain text is enough for a database here, because ScriptedTools copies bytes and does
        // not look into them.
        WriteFile(Live(), kLiveBytes);
    }
    // The log lies in `dir`, which goes away with the fixture after this, so the log file has to
    // be let go of first.
    void TearDown() override { core::ShutdownLogging(); }

    fs::path Live() const { return dir / "SHOPDATA_1001.FDB"; }
    fs::path Back(const std::string &name) const { return dir / "databack" / name; }

    // Writes through TFBRepair's own Save, so the text that tests later compare with Ini() has the
    // form the program gives it. `last` is in the compact ISO form, such as 20240301T07:00:00.
    void WriteSettings(
        bool autoBak, bool autoRepair, bool needRepair, const std::string &last, int days = 7)
    {
        TFBRepair s;
        s.FileName = dir / "FBRepair.ini";
        s.AutoBak = autoBak;
        s.AutoRepair = autoRepair;
        s.NeedRepair = needRepair;
        s.RepairDays = days;
        s.LastRepairDate = core::IsoStrToDateTime(last);
        s.Save();
    }

    // This name hides the rig's Check, hence the qualified call; the folder is the fixture's own.
    std::string Check(shell::dbrepair::IFirebirdTools &with)
    {
        return TCheckRig::Check(dir.Path(), with);
    }
    std::string Check() { return Check(tools); }

    std::string Log() const { return localdbtest::ReadLog(dir.Path()); }
    std::string Ini() const { return ReadFile(dir / "FBRepair.ini"); }
    std::vector<std::string> Boxes() const { return prompt.Texts(PromptKind::SystemBox); }
    std::vector<std::string> ProgressWindows() const { return ProgressTitles(); }

    static constexpr const char *kLiveBytes = "the live database";
    testsupport::TempDir dir;
    // Its record of calls grows with each check, so tests with several starts make a fresh
    // ScriptedTools for each.
    ScriptedTools tools;
};

TEST_F(StartupDatabaseCheckTest, AnInterruptedCheckOrAMissingDatabaseRunsNoTool)
{
    // Backup, repair and a pending repair are all switched on, so it is the marker file alone that
    // holds the check back.
    WriteSettings(true, true, true, "20240101T00:00:00");
    const std::string ini = Ini();
    WriteFile(dir / "FBRepairing.txt", "");
    EXPECT_EQ(Check(), "");
    EXPECT_EQ(tools.Calls(), "");
    // The marker belongs to the other run and has to stay. The two folders are made all the same,
    // before the check gives up.
    EXPECT_TRUE(fs::exists(dir / "FBRepairing.txt"));
    EXPECT_TRUE(fs::is_directory(dir / "databack"));
    EXPECT_TRUE(fs::is_directory(dir / "xiufu"));

    fs::remove(dir / "FBRepairing.txt");
    // With the marker gone the check goes one step further and stops at the missing file: it
    // returns the text and logs it, shows no box, and leaves no marker of its own.
    fs::remove(Live());
    EXPECT_EQ(Check(), "数据库不存在");
    EXPECT_EQ(tools.Calls(), "");
    EXPECT_EQ(Ini(), ini);
    EXPECT_FALSE(fs::exists(dir / "FBRepairing.txt"));
    EXPECT_TRUE(Boxes().empty());
    EXPECT_NE(Log().find("数据库不存在"), std::string::npos);
}

TEST_F(StartupDatabaseCheckTest, DamageShowsTheBoxOrStartsTheRepairAtOnce)
{
    // the damage words in the first of five kilobytes, and an exit 1 with no words
    std::string early = "Summary of validation errors\n\tNumber of data page errors\t: 1\n";
    // The damage words stand in the first line and about 5000 characters of harmless text follow,
    // so a reader that kept just the end of the output would take the file for sound.
    while (early.size() < 5000)
        early += "Relation 128 (T) is ok, nothing more to say about it here\n";
    // Two signs count as damage, each alone: the words in spite of exit 0, and exit 1 without the
    // words.
    const TToolRun damaged[] = {Ran(0, early), Ran(1, "I/O error during read")};
    for (const TToolRun &validation : damaged) {
        SCOPED_TRACE(validation.Output.substr(0, 30));
        // The last restore was at 07:00 the same day, so no periodic restore is due and just the
        // damage can cause anything here.
        WriteSettings(false, false, false, "20240301T07:00:00");
        const std::string ini = Ini();
        ScriptedTools scripted;
        scripted.LiveValidation = validation;
        prompt.Expect(PromptKind::SystemBox, "您的数据库存在损坏，请尽快联系400-820-0000进行修复！")
            .WithCaption("错误");
        EXPECT_EQ(Check(scripted), "");
        EXPECT_TRUE(prompt.AllAnswered());
        EXPECT_EQ(prompt.Shown().back().detail, "information");
        EXPECT_EQ(scripted.Calls(), "Validate SHOPDATA_1001.FDB");
        EXPECT_EQ(Ini(), ini);
        EXPECT_NE(Log().find("FB ERROR: " + validation.Output.substr(0, 20)), std::string::npos);
    }

    // AutoRepair on: no box, the repair runs on a mended copy and the restored file goes live
    WriteSettings(false, true, false, "20240301T07:00:00");
    // The same damage with AutoRepair on leads to the repair instead of the box.
    tools.LiveValidation = Ran(0, early);
    EXPECT_EQ(Check(), "修复成功");
    // The order protects the live file. Mending is done on a copy; the backup is written under a
    // work name and read back as 20240301.FBK, so it was renamed in between; the restored file is
    // validated before it goes live. Online comes last, on the file now in place.
    EXPECT_EQ(tools.Calls(),
              "Validate SHOPDATA_1001.FDB; Mend SHOPDATA_1001.mend.FDB; "
              "Backup SHOPDATA_1001.mend.FDB 20240301.work.FBK; "
              "Restore 20240301.FBK SHOPDATA_1001.new.FDB; Validate SHOPDATA_1001.new.FDB; "
              "Online SHOPDATA_1001.FDB");
    // The database kept aside is the one from before the repair, not the mended copy, and it has
    // the moment of the swap in its name.
    EXPECT_EQ(ReadFile(Back("SHOPDATA_1001_20240301083000.FDB")), kLiveBytes);
    EXPECT_FALSE(fs::exists(Back("SHOPDATA_1001.mend.FDB")));
    // The mask drops the file type and keeps the permission bits: the owner may read and write,
    // nobody else may do anything.
    EXPECT_EQ(fs::status(Live()).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    const TFBRepair after = TFBRepair::Create(dir.Path());
    EXPECT_FALSE(after.NeedRepair);
    // A successful restore sets the date to the clock's time, which starts the count of RepairDays
    // anew.
    EXPECT_EQ(core::DateTimeToIsoStr(after.LastRepairDate), "20240301T08:30:00");
    EXPECT_NE(Ini().find("NeedRepair=0\r\n"), std::string::npos);
    EXPECT_NE(Log().find("修复成功"), std::string::npos);
}

TEST_F(StartupDatabaseCheckTest, ThePeriodicRestoreIsDueAfterRepairDaysWholeDays)
{
    struct Case
    {
        bool autoBak;
        const char *last;
        const char *result;
        const char *calls;
    };
    // Calendar dates are counted, not spans of 24 hours. From 24 February to 1 March 2024 are 6
    // days, at 00:00 as at 23:59, so with RepairDays = 7 nothing is due. From 23 February 23:59
    // are 7 dates, due although just over 6 times 24 hours have passed.
    for (const Case &c : {
             Case{true,
                  "20240224T23:59:00",
                  "备份成功",
                  "Validate SHOPDATA_1001.FDB; Backup SHOPDATA_1001.FDB 20240301.work.FBK"},
             Case{false, "20240224T00:00:00", "", "Validate SHOPDATA_1001.FDB"},
             Case{false,
                  "20240223T23:59:00",
                  "修复成功",
                  "Validate SHOPDATA_1001.FDB; Backup SHOPDATA_1001.FDB 20240301.work.FBK; "
                  "Restore 20240301.FBK SHOPDATA_1001.new.FDB; Validate SHOPDATA_1001.new.FDB; "
                  "Online SHOPDATA_1001.FDB"},
         }) {
        SCOPED_TRACE(c.last);
        // A backup left by the case before would count as today's and change the calls of the next
        // one.
        fs::remove_all(dir / "databack");
        WriteSettings(c.autoBak, true, false, c.last);
        ScriptedTools scripted;
        // All cases share one prompt, so the new windows are the difference. A start that neither
        // backs up nor restores opens none.
        const std::size_t windows = ProgressWindows().size();
        EXPECT_EQ(Check(scripted), c.result);
        EXPECT_EQ(scripted.Calls(), c.calls);
        EXPECT_EQ(ProgressWindows().size() - windows, std::string(c.result).empty() ? 0u : 1u);
    }
}

TEST_F(StartupDatabaseCheckTest, TheRestoreDayKeepsTheOldFileAndDropsTheWeekOldBackup)
{
    // Ten days since the last restore, so it is due.
    WriteSettings(true, true, false, "20240220T10:00:00");
    fs::create_directories(dir / "databack");
    // This one is dated exactly 7 days before 1 March and has to go; the one below is 6 days old
    // and has to stay.
    WriteFile(Back("20240223.FBK"), "FBK:a week ago");
    WriteFile(Back("20240224.FBK"), "FBK:six days ago");
    EXPECT_EQ(Check(), "修复成功");
    EXPECT_FALSE(fs::exists(Back("20240223.FBK")));
    EXPECT_TRUE(fs::exists(Back("20240224.FBK")));
    EXPECT_EQ(ReadFile(Back("20240301.FBK")), std::string("FBK:") + kLiveBytes);
    EXPECT_EQ(ReadFile(Back("SHOPDATA_1001_20240301083000.FDB")), kLiveBytes);
    // The content cannot tell the restored file from the old one, because the scripted tools give
    // back the same bytes; the file checked just above shows that a swap took place.
    EXPECT_EQ(ReadFile(Live()), kLiveBytes);
    EXPECT_FALSE(fs::exists(dir / "20240301.txt"));
    EXPECT_FALSE(fs::exists(dir / "FBRepairing.txt"));
    // the progress window: its text, range 100, animated by the timer, closed at the end
    EXPECT_EQ(ProgressWindows(), std::vector<std::string>{"系统正在进行数据库例行体检"});
    // One window was opened and it was closed once.
    EXPECT_EQ(prompt.ProgressCloses(), 1);
    EXPECT_EQ(scheduler.Pending(), 0u) << "the animation stops with its window";
    EXPECT_NE(Log().find("开始定期还原..."), std::string::npos);
}

TEST_F(StartupDatabaseCheckTest, TheProgressAnimationStepsWhileTheToolsRun)
{
    WriteSettings(true, false, false, "20240301T07:00:00");
    // the steps run on a worker; the waiting thread's loop fires the timer meanwhile
    platform::ThreadJobRunner worker;
    shell::dbrepair::TRepairParts parts = Parts(dir.Path(), tools);
    parts.Jobs = &worker;
    int loops = 0;
    parts.WaitUntil = [&](const std::function<bool()> &done) {
        // The scripted backup may be done before the first look, so the loop goes on for at least
        // 102 turns. With a step for each turn the bar gets past its end: positions 0 to 99 hold 1
        // to 100, and position 100 holds 1 again.
        while (!done() || loops < 102) {
            scheduler.Advance(50ms);
            ++loops;
        }
    };
    EXPECT_EQ(TStartupDatabaseCheck(std::move(parts)).Run(), "备份成功");
    std::vector<std::string> positions;
    for (const auto &shown : prompt.Shown())
        if (shown.kind == PromptKind::ProgressStep)
            positions.push_back(shown.detail);
    ASSERT_GE(positions.size(), 102u);
    EXPECT_EQ(ProgressWindows(), std::vector<std::string>{"系统正在进行每日数据库备份"});
    EXPECT_EQ(prompt.Shown().front().detail, "max=100");
    EXPECT_EQ(positions[0], "1");
    EXPECT_EQ(positions[99], "100");
    EXPECT_EQ(positions[100], "1") << "the pass repeats";
    EXPECT_EQ(prompt.ProgressCloses(), 1);
    EXPECT_EQ(scheduler.Pending(), 0u);
    EXPECT_NE(Log().find("开始每日备份..."), std::string::npos);
}

TEST_F(StartupDatabaseCheckTest, ASecondStartTheSameDayChecksTodaysBackupByRestoringIt)
{
    WriteSettings(true, false, false, "20240301T07:00:00");
    EXPECT_EQ(Check(), "备份成功");
    // Taken after the first backup: neither the trial restore nor a further backup may change the
    // settings from here on.
    const std::string ini = Ini();

    ScriptedTools second;
    EXPECT_EQ(Check(second), "备份已存在");
    // An existing file is not taken on trust. It is restored under a name of its own, which is
    // removed afterwards, and just a restore that works saves the new backup.
    EXPECT_EQ(second.Calls(),
              "Validate SHOPDATA_1001.FDB; Restore 20240301.FBK SHOPDATA_1001.check.FDB");
    EXPECT_FALSE(fs::exists(Back("SHOPDATA_1001.check.FDB")));
    EXPECT_EQ(Ini(), ini);

    // a truncated backup of today is no backup: a new one is made
    WriteFile(Back("20240301.FBK"), "FB");
    ScriptedTools third;
    EXPECT_EQ(Check(third), "备份成功");
    EXPECT_EQ(third.Calls(),
              "Validate SHOPDATA_1001.FDB; Restore 20240301.FBK SHOPDATA_1001.check.FDB; "
              "Backup SHOPDATA_1001.FDB 20240301.work.FBK");
    EXPECT_EQ(ReadFile(Back("20240301.FBK")), std::string("FBK:") + kLiveBytes);
    EXPECT_EQ(Ini(), ini);
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(StartupDatabaseCheckTest, AFailedStepLeavesTheDatabaseAndTheRepairStateAsTheyWere)
{
    struct Case
    {
        const char *name;
        // Changes one field of fresh tools, so each case has exactly one fault.
        std::function<void(ScriptedTools &)> arrange;
        const char *result;
        const char *box;
        const char *logged;
    };
    const std::string contact = std::string("请尽快联系") + kHotline + "进行修复！";
    for (const Case &c : {
             // The tool reports success and leaves an empty file, so the size has to be looked at
             // as well as the exit code.
             Case{"truncated restore",
                  [](ScriptedTools &t) { t.RestoreTruncates = true; },
                  "修复失败",
                  "数据库还原失败：还原的数据库为空，原数据库未改动。",
                  "数据库还原失败"},
             Case{"restore fails validation",
                  [](ScriptedTools &t) {
                      // Exit 0 with damage words: a restored file is judged by the same words as
                      // the live one.
                      t.RestoredValidation = Ran(0, "Number of record level errors\t: 3");
                  },
                  "修复失败",
                  "数据库还原失败：还原的数据库检测未通过，原数据库未改动。",
                  "还原的数据库检测未通过"},
             Case{"restore exits 1",
                  [](ScriptedTools &t) { t.RestoreExit = 1; },
                  "修复失败",
                  "数据库还原失败：数据库工具返回错误(1)，原数据库未改动。",
                  "数据库还原失败(退出码1)"},
             Case{"backup exits 1",
                  [](ScriptedTools &t) { t.BackupExit = 1; },
                  "备份文件不存在",
                  "每日数据库备份失败：数据库工具返回错误(1)，原数据库未改动。",
                  "每日备份失败...(退出码1)"},
             Case{"backup hangs",
                  [](ScriptedTools &t) { t.BackupHangs = true; },
                  "备份文件不存在",
                  "每日数据库备份失败：数据库工具运行超时，原数据库未改动。",
                  "每日备份失败...(数据库工具运行超时)"},
         }) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir / "databack");
        // a repair is pending (damage found at an earlier start)
        WriteSettings(true, true, true, "20240220T10:00:00");
        const std::string ini = Ini();
        ScriptedTools scripted;
        c.arrange(scripted);
        // The whole text is expected, with the advice to call appended, so each cause has its own
        // wording in the box.
        prompt.Expect(PromptKind::SystemBox, c.box + contact).WithCaption("错误");
        EXPECT_EQ(Check(scripted), c.result);
        EXPECT_TRUE(prompt.AllAnswered());
        EXPECT_EQ(ReadFile(Live()), kLiveBytes);
        EXPECT_EQ(Ini(), ini);
        EXPECT_NE(Log().find(c.logged), std::string::npos) << Log();
        // The last name is where the live file goes during a swap. Its absence shows that the
        // failure came before the live file was touched; the other three are work files that have
        // to be cleared away.
        for (const char *left : {"SHOPDATA_1001.new.FDB",
                                 "SHOPDATA_1001.mend.FDB",
                                 "20240301.work.FBK",
                                 "SHOPDATA_1001_20240301083000.FDB"})
            EXPECT_FALSE(fs::exists(Back(left))) << left;
        EXPECT_FALSE(fs::exists(dir / "FBRepairing.txt"));
    }
}

// The restored database cannot be put in place after the live one was moved aside (a folder
// appears in its way between the two renames; a read-only folder would not stop the tests'
// root user): the live file is renamed back, where it was.
TEST_F(StartupDatabaseCheckTest, ASwapThatFailsAfterTheLiveFileMovedPutsTheLiveFileBack)
{
    WriteSettings(false, true, false, "20240301T07:00:00");
    // Damage words with AutoRepair on start the repair without waiting for the periodic date.
    tools.LiveValidation = Ran(0, "Summary of validation errors\n\tNumber of data page errors\t: 1\n");
    struct stat before {};
    ASSERT_EQ(::stat(Live().c_str(), &before), 0);
    int renames = 0;
    shell::dbrepair::TRepairParts parts = Parts(dir.Path(), tools);
    // Stands in for the rename of the swap and does the same work except at the second call. There
    // the target becomes a folder with something in it, which a file cannot replace, so the rename
    // reports an error. The folder is taken away at once, or the third rename could not bring the
    // live file back.
    parts.Rename = [&](const fs::path &from, const fs::path &to, std::error_code &ec) {
        const bool second = ++renames == 2;
        if (second)
            fs::create_directories(to / "in the way");
        fs::rename(from, to, ec);
        if (second)
            fs::remove_all(to);
    };
    prompt.Expect(PromptKind::SystemBox).WithCaption("错误");
    EXPECT_EQ(TStartupDatabaseCheck(std::move(parts)).Run(), "修复失败");
    EXPECT_EQ(renames, 3) << "aside, in (refused), back";
    struct stat after {};
    ASSERT_EQ(::stat(Live().c_str(), &after), 0);
    // A rename keeps the inode and a copy would have a new one, so equal numbers prove that the
    // file itself came back.
    EXPECT_EQ(after.st_ino, before.st_ino) << "the live file itself, not a copy";
    EXPECT_EQ(ReadFile(Live()), kLiveBytes);
    EXPECT_FALSE(fs::exists(Back("SHOPDATA_1001_20240301083000.FDB")));
    EXPECT_FALSE(fs::exists(Back("SHOPDATA_1001.new.FDB")));
    EXPECT_NE(Log().find("已放回原数据库"), std::string::npos) << Log();
}

//! Tools whose every call raises, as a full disk would in the middle of a step.
class ThrowingTools final : public shell::dbrepair::IFirebirdTools
{
public:
    bool ToolsFound() const override { return true; }
    TToolRun Validate(const fs::path &) override { return Ran(0); }
    TToolRun QuickValidate(const fs::path &) override { return Ran(0); }
    // Backup is the step that raises in this class. The others return fixed results: Restore fails
    // with exit 1, the rest report exit 0.
    TToolRun Backup(const fs::path &, const fs::path &) override
    {
        throw core::EInOutError("磁盘已满");
    }
    TToolRun Restore(const fs::path &, const fs::path &) override { return Ran(1); }
    TToolRun Mend(const fs::path &) override { return Ran(0); }
    TToolRun Online(const fs::path &) override { return Ran(0); }
};

TEST_F(StartupDatabaseCheckTest, AnErrorOfTheCheckIsLoggedAndNeverRaised)
{
    // With AutoRepair off and today's date in the file just the validation and the daily backup
    // are run, which leads straight to the step that raises.
    WriteSettings(true, false, false, "20240301T07:00:00");
    ThrowingTools throwing;
    // The caller gets an empty result instead of the exception. The log has the step with the
    // exception's own text behind it.
    EXPECT_EQ(Check(throwing), "");
    EXPECT_NE(Log().find("每日备份失败...磁盘已满"), std::string::npos);
    // The clearing up also has to happen on the way out of an exception: a marker left behind
    // would make the next start skip its check.
    EXPECT_FALSE(fs::exists(dir / "FBRepairing.txt"));
    EXPECT_EQ(prompt.ProgressCloses(), 1);
    EXPECT_EQ(ReadFile(Live()), kLiveBytes);
}

TEST_F(StartupDatabaseCheckTest, AMissingSettingsFileIsWrittenWithTheDefaults)
{
    // No settings were written, so both automatic steps are off and the validation is all that
    // runs.
    EXPECT_EQ(Check(), "");
    EXPECT_EQ(tools.Calls(), "Validate SHOPDATA_1001.FDB");
    // The date written is day zero of the TDateTime count, 30 December 1899. A file that exists
    // but lacks the key gives another default, 1 January 2001, as the second half shows.
    EXPECT_EQ(Ini(),
              "[Configuration]\r\nAutoBak=0\r\nAutoRepair=0\r\nNeedRepair=0\r\nRepairDays=7\r\n"
              "LastRepairDate=18991230T00:00:00\r\n");
    // an existing file without the date reads the old default
    WriteFile(dir / "FBRepair.ini", "[Configuration]\r\nAutoBak=1\r\n");
    const TFBRepair read = TFBRepair::Create(dir.Path());
    EXPECT_TRUE(read.AutoBak);
    EXPECT_EQ(read.RepairDays, 7);
    EXPECT_EQ(core::DateTimeToIsoStr(read.LastRepairDate), "20010101T01:01:01");
}

TEST_F(StartupDatabaseCheckTest, ANormalStartTakesThePageCheckAndTheFullValidationWhereItIsNeeded)
{
    const TToolRun damage = Ran(0, "Summary of validation errors\n\tNumber of page errors\t: 1");
    // Left at its defaults, this is a tool that gave no result at all.
    TToolRun notStarted;
    TToolRun timedOut = Ran(0);
    // Exit code 0 and no damage words, yet not a clean verdict: a check that was cut off has to
    // hand over to the full validation.
    timedOut.TimedOut = true;
    struct Case
    {
        const char *name;
        bool full;         // the last run did not end cleanly, or the repair tools ask
        TToolRun quick;
        const char *calls;
        bool box;          // the full validation (damage in it) shows the damage box
    };
    // The quick check alone settles the start just when it ran to its end and found nothing. A
    // fault, no start or a time-out adds the full validation, and `full` leaves out the quick
    // check.
    const Case cases[] = {
        {"a clean last run, a clean file", false, Ran(0), "QuickValidate SHOPDATA_1001.FDB", false},
        {"an unclean last run or the repair tools", true, Ran(0), "Validate SHOPDATA_1001.FDB", true},
        {"the quick check finds a fault", false, damage,
         "QuickValidate SHOPDATA_1001.FDB; Validate SHOPDATA_1001.FDB", true},
        {"the quick check gives no verdict", false, notStarted,
         "QuickValidate SHOPDATA_1001.FDB; Validate SHOPDATA_1001.FDB", true},
        {"the quick check times out", false, timedOut,
         "QuickValidate SHOPDATA_1001.FDB; Validate SHOPDATA_1001.FDB", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedTools scripted;
        // In the first case the full validation would report damage too, but it does not run, so
        // no box appears.
        scripted.LiveQuickCheck = c.quick;
        // the full validation decides: here it finds damage, so a box shows whenever it ran
        scripted.LiveValidation = damage;
        // A folder and a rig for each case keep the settings, the marker and the collected prompts
        // of one start out of the next. The new folder has no settings file, so AutoRepair is off
        // and damage ends in the box.
        testsupport::TempDir folder;
        WriteFile(folder / "SHOPDATA_1001.FDB", kLiveBytes);
        TCheckRig rig;
        if (c.box)
            rig.prompt.Expect(PromptKind::SystemBox,
                              std::string("您的数据库存在损坏，请尽快联系") + kHotline + "进行修复！");
        EXPECT_EQ(rig.QuickCheck(folder.Path(), scripted, c.full), "");
        EXPECT_EQ(scripted.Calls(), c.calls);
        EXPECT_TRUE(rig.prompt.AllAnswered());
        EXPECT_EQ(rig.prompt.Texts(PromptKind::SystemBox).size(), c.box ? 1u : 0u);
    }
}

TEST(RepairScript, TheScriptsLinesAreKeptAsText)
{
    // The arguments are the folder with its closing backslash, the database name, the day, the
    // moment for the file moved aside, and the day of the backup to drop.
    const std::vector<std::string> lines = shell::dbrepair::WriteRepairScript(
        "C:\\pos\\", "1001", "20240301", "20240301083000", "20240223");
    // Raw strings let the quotes and backslashes stand as they are. Spaces count as well, such as
    // the two before a closing sign, since the vectors are compared text by text.
    const std::vector<std::string> golden = {
        R"(@echo off)",
        R"(echo FB Check)",
        R"(if EXIST "C:\pos\FBRepair.txt" (del "C:\pos\FBRepair.txt"))",
        R"(if not EXIST "C:\pos\SHOPDATA_1001.FDB" (echo 数据库不存在 > "C:\pos\FBRepair.txt" )",
        R"(exit ))",
        R"(set k1="C:\pos\SHOPDATA_1001.FDB")",
        R"(echo gfix)",
        R"(xiufu\gfix -mend -full -ignore -user sysdba %k1%)",
        R"(echo gbak)",
        R"(if EXIST "C:\pos\databack\20240301.FBK" (echo 备份已存在  > "C:\pos\FBRepair.txt" )",
        R"(exit ))",
        R"(xiufu\gbak -backup -v -ignore -garbage -limbo -user sysdba %k1%  "C:\pos\databack\20240301.FBK")",
        R"(if not exist "C:\pos\20240301.txt"  ( echo 备份成功 > "C:\pos\FBRepair.txt")",
        R"(exit ))",
        R"(if not exist "C:\pos\databack\20240301.FBK"  ( echo 备份文件不存在 > "C:\pos\FBRepair.txt" )",
        R"(exit ))",
        R"(echo gbak create)",
        R"(if exist "C:\pos\databack\SHOPDATA_1001.FDB" (del "C:\pos\databack\SHOPDATA_1001.FDB"))",
        R"(xiufu\gbak -create -v -user sysdba "C:\pos\databack\20240301.FBK" "C:\pos\databack\SHOPDATA_1001.FDB")",
        R"(move /y %k1%   "C:\pos\databack\SHOPDATA_1001_20240301083000.FDB")",
        R"(move /y "C:\pos\databack\SHOPDATA_1001.FDB" "C:\pos\")",
        R"(if EXIST "C:\pos\databack\20240223.FBK" (del "C:\pos\databack\20240223.FBK"))",
        R"(echo 修复成功 > "C:\pos\FBRepair.txt")",
        R"(xiufu\gfix -online -user sysdba "C:\pos\SHOPDATA_1001.FDB")",
        R"(if EXIST "C:\pos\20240301.txt" (del "C:\pos\20240301.txt"))",
        R"(exit)",
    };
    EXPECT_EQ(lines, golden);
}

// --- the machine's tools on the real embedded database ---------------------------------------

class RealToolsTest : public ::testing::Test, protected TCheckRig
{
protected:
    void SetUp() override
    {
        core::InitLogging(dir.Path());
        settings = localdbtest::SettingsIn(dir.Path());
        fs::copy_file(localdbtest::TemplateDatabase(), Live());
        // rows of our own, on data pages of their own
        std::string script = "CREATE TABLE REPAIR_PROBE (ID INTEGER, TXT VARCHAR(60));\nCOMMIT;\n";
        // Firebird lets a new table be filled once its creation is committed, hence the COMMIT
        // before the rows. Each text has its number in it, so DamageProbePage can find the rows in
        // the raw file and a test can recognise a single row.
        for (int i = 1; i <= 40; ++i)
            script += "INSERT INTO REPAIR_PROBE VALUES (" + std::to_string(i)
                      + ", 'REPAIR-PROBE-ROW-" + std::to_string(i) + "');\n";
        script += "COMMIT;\n";
        localdbtest::RunIsql(Live(), script);
    }
    void TearDown() override { core::ShutdownLogging(); }

    fs::path Live() const { return dir / "SHOPDATA_1001.FDB"; }

    std::string Check(shell::dbrepair::IFirebirdTools &tools)
    {
        return TCheckRig::Check(dir.Path(), tools);
    }
    //! Overwrites the record index of the data page that holds the probe rows.
    void DamageProbePage()
    {
    // Works on the raw bytes, so no engine may have the database open meanwhile.
    std::string bytes = ReadFile(Live());
    const std::size_t at = bytes.find("REPAIR-PROBE-ROW-1");
    // A failed ASSERT leaves just this helper, so the callers ask HasFatalFailure before they go
    // on.
    ASSERT_NE(at, std::string::npos);
    constexpr std::size_t kPage = 8192;
    // Whole division rounds down to the start of the page: text found at 20000 lies in page 2,
    // which starts at 16384.
    const std::size_t page = at / kPage * kPage;
    // The first byte of a Firebird page is its type, and 5 is a data page. Another type would mean
    // that the bytes below hit something else than records.
    ASSERT_EQ(bytes[page], 5) << "a data page";
    // Overwrites 64 bytes and leaves the first 24 of the page alone, so the page keeps its type
    // and still looks like a data page to the tools.
    for (std::size_t i = page + 24; i < page + 88; ++i)
        bytes[i] = '\xff';
    WriteFile(Live(), bytes);
    }

    testsupport::TempDir dir;
    localdb::TShopDBSettings settings;
};

TEST_F(RealToolsTest, ARestoreDayRoundTripsThroughGbakAndTheRestoredDatabaseOpens)
{
    // A password with a text of its own, so that it can be searched for in the log and in the
    // files.
    settings.FactoryPassword = "factory-secret";
    shell::dbrepair::GbakGfixTools tools(
        dir.Path(), shell::dbrepair::GetDatabasePassword(settings), {});
    // Needs gbak and gfix on the machine; the test cannot go on without them.
    ASSERT_TRUE(tools.ToolsFound());
    TFBRepair s = TFBRepair::Create(dir.Path());
    s.AutoBak = true;
    s.AutoRepair = true;
    // Seven dates before the clock's day, so the restore is due without any damage.
    s.LastRepairDate = core::IsoStrToDateTime("20240223T08:00:00");
    s.Save();
    fs::create_directories(dir / "databack");
    std::ofstream(dir / "databack" / "20240223.FBK") << "a week old";

    EXPECT_EQ(Check(tools), "修复成功") << localdbtest::ReadLog(dir.Path());
    EXPECT_TRUE(fs::exists(dir / "databack" / "SHOPDATA_1001_20240301083000.FDB"));
    EXPECT_FALSE(fs::exists(dir / "databack" / "20240223.FBK"));
    EXPECT_GT(fs::file_size(dir / "databack" / "20240301.FBK"), 0u);
    EXPECT_FALSE(fs::exists(dir / "databack" / "SHOPDATA_1001.new.FDB"));
    EXPECT_EQ(fs::status(Live()).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(core::DateTimeToIsoStr(TFBRepair::Create(dir.Path()).LastRepairDate),
              "20240301T08:30:00");
    const std::string log = localdbtest::ReadLog(dir.Path());
    EXPECT_NE(log.find("FB NO ERROR: "), std::string::npos);
    EXPECT_EQ(log.find("factory-secret"), std::string::npos) << "the password is never logged";
    // Looks through the whole folder, the backup and both databases included, as the password
    // could also end up in a file that a tool wrote.
    for (const auto &entry : fs::recursive_directory_iterator(dir.Path())) {
        if (entry.is_regular_file()) {
            EXPECT_EQ(ReadFile(entry.path()).find("factory-secret"), std::string::npos)
                << entry.path();
        }
    }

    // the pool opens the restored database and reads its rows
    localdb::TShopDBPool pool(settings, std::make_unique<localdb::TBookInfoFile>(dir / "BookInfo"));
    int rows = 0;
    std::string last;
    pool.GetConnection() << "SELECT COUNT(*) FROM REPAIR_PROBE", soci::into(rows);
    pool.GetConnection() << "SELECT TXT FROM REPAIR_PROBE WHERE ID = 40", soci::into(last);
    EXPECT_EQ(rows, 40);
    EXPECT_EQ(last, "REPAIR-PROBE-ROW-40");
    // A table of the template, not of this test: the rest of the database has to come through the
    // round trip too.
    int steps = 0;
    pool.GetConnection() << "SELECT COUNT(*) FROM batch_sql_log", soci::into(steps);
    EXPECT_GT(steps, 0);
}

TEST_F(RealToolsTest, GfixFindsADamagedDataPage)
{
    // the sound file passes the page-level check
    const TToolRun sound = shell::dbrepair::GbakGfixTools(dir.Path(), "masterkey", {}).QuickValidate(Live());
    EXPECT_TRUE(sound.Succeeded());
    EXPECT_FALSE(shell::dbrepair::HasDamageWords(sound.Output)) << sound.Output;

    DamageProbePage();
    // Without this the test would go on with an undamaged file after a failed ASSERT in the
    // helper.
    if (HasFatalFailure())
        return;

    shell::dbrepair::GbakGfixTools tools(dir.Path(), "masterkey", {});
    const TToolRun validation = tools.Validate(Live());
    // Just the start and the words are asked for, not the exit code, because the words are what
    // marks the damage here.
    EXPECT_TRUE(validation.Started);
    EXPECT_TRUE(shell::dbrepair::HasDamageWords(validation.Output)) << validation.Output;
    // the page-level check of a normal start sees the damaged page too (and hands over to the
    // full validation)
    const TToolRun quick = tools.QuickValidate(Live());
    EXPECT_TRUE(quick.Started);
    EXPECT_TRUE(shell::dbrepair::HasDamageWords(quick.Output)) << quick.Output;

    // AutoRepair off: the box, nothing else; the file stays where it is, still damaged
    const auto inode = [](const fs::path &file) {
        // The inode tells whether a path still leads to the same file, which the content could not
        // show after a restore.
        struct stat info
        {
        };
        ::stat(file.c_str(), &info);
        return info.st_ino;
    };
    const auto before = inode(Live());
    prompt.Expect(PromptKind::SystemBox,
                  std::string("您的数据库存在损坏，请尽快联系") + kHotline + "进行修复！");
    // There is no settings file yet; the check writes one with AutoRepair off, and the part below
    // reads that file back and switches the repair on.
    EXPECT_EQ(Check(tools), "");
    EXPECT_TRUE(prompt.AllAnswered());
    EXPECT_EQ(inode(Live()), before);
    // The folder was made, but neither a backup nor a copy was put in it.
    EXPECT_TRUE(fs::is_empty(dir / "databack"));
    EXPECT_TRUE(shell::dbrepair::HasDamageWords(tools.Validate(Live()).Output));
    EXPECT_NE(localdbtest::ReadLog(dir.Path()).find("FB ERROR: "), std::string::npos);

    // AutoRepair on: a mended copy is backed up and restored; the restored database validates
    // clean and goes live, the damaged one is kept
    TFBRepair repair = TFBRepair::Create(dir.Path());
    repair.AutoRepair = true;
    repair.Save();
    EXPECT_EQ(Check(tools), "修复成功") << localdbtest::ReadLog(dir.Path());
    EXPECT_NE(inode(Live()), before);
    const fs::path kept = dir / "databack" / "SHOPDATA_1001_20240301083000.FDB";
    // The damaged file was renamed, not copied: its inode is now found under the kept name, while
    // the live path has a new one.
    EXPECT_EQ(inode(kept), before);
    EXPECT_FALSE(fs::exists(dir / "databack" / "SHOPDATA_1001.mend.FDB"));
    // The tools are asked once more, directly, so the verdict on the new live file does not rest
    // on the check's own result.
    const TToolRun after = tools.Validate(Live());
    EXPECT_TRUE(after.Succeeded());
    EXPECT_FALSE(shell::dbrepair::HasDamageWords(after.Output)) << after.Output;
    EXPECT_FALSE(TFBRepair::Create(dir.Path()).NeedRepair);
    localdb::TShopDBPool pool(settings, std::make_unique<localdb::TBookInfoFile>(dir / "BookInfo"));
    int steps = 0;
    pool.GetConnection() << "SELECT COUNT(*) FROM batch_sql_log", soci::into(steps);
    EXPECT_GT(steps, 0) << "the undamaged tables come through whole";
}

//! The machine's tools, watched: where the validation ran and whether the pool had let go of
//! the database meanwhile.
class WatchedTools final : public shell::dbrepair::IFirebirdTools
{
public:
    // Takes a reference to the pointer, not the pointer, because the tools are made before the
    // first pool and the test changes pools half way.
    WatchedTools(shell::dbrepair::IFirebirdTools &tools, localdb::TShopDBPool *&pool)
        : m_tools(tools)
        , m_pool(pool)
    {}
    bool ToolsFound() const override { return m_tools.ToolsFound(); }
    TToolRun Validate(const fs::path &database) override
    {
        ValidatedOn = std::this_thread::get_id();
        try {
            // The pool is expected to refuse while the tools have the file. Either outcome is just
            // recorded, so the validation runs on and the test judges later on its own thread.
            m_pool->GetConnection();
            PoolAnswered = true;
        } catch (const std::exception &e) {
            PoolRefused = e.what();
        }
        return m_tools.Validate(database);
    }
    TToolRun QuickValidate(const fs::path &database) override { return m_tools.QuickValidate(database); }
    TToolRun Backup(const fs::path &database, const fs::path &backup) override
    {
        return m_tools.Backup(database, backup);
    }
    TToolRun Restore(const fs::path &backup, const fs::path &database) override
    {
        return m_tools.Restore(backup, database);
    }
    TToolRun Mend(const fs::path &database) override { return m_tools.Mend(database); }
    TToolRun Online(const fs::path &database) override { return m_tools.Online(database); }

    // A default id belongs to no thread, so it shows that Validate was not called.
    std::thread::id ValidatedOn;
    bool PoolAnswered = false;
    std::string PoolRefused;

private:
    shell::dbrepair::IFirebirdTools &m_tools;
    localdb::TShopDBPool *&m_pool;
};

// The settings screen's full validation runs on the till's open database: the pool lets go of
// the file for the tools (not while another session is open), the tool runs on a worker under
// the progress window, a clean file answers clean, a damaged page is found and, when the
// cashier agrees, repaired as the start repairs; the pool then reads on, on the same session.
TEST_F(RealToolsTest, TheRepairToolsFullValidationFindsADamagedPageInTheOpenDatabase)
{
    using shell::dbrepair::ValidateOpenDatabase;
    shell::dbrepair::GbakGfixTools machine(dir.Path(), "masterkey", {});
    localdb::TShopDBPool *current = nullptr;
    WatchedTools tools(machine, current);
    platform::ThreadJobRunner worker;
    // Makes new parts for each call, all with the same prompt, clock and worker.
    const auto parts = [&] {
        shell::dbrepair::TRepairParts p = Parts(dir.Path(), tools);
        p.Jobs = &worker;
        p.WaitUntil = [](const std::function<bool()> &done) {
            // Gives up the processor until the worker is done. The scheduler is not moved, so the
            // progress bar stands still in this test.
            while (!done())
                std::this_thread::yield();
        };
        return p;
    };
    const auto openPool = [&] {
        auto pool = std::make_unique<localdb::TShopDBPool>(
            settings, std::make_unique<localdb::TBookInfoFile>(dir / "BookInfo"));
        // Has to follow each change of pool, as WatchedTools asks the pool through this pointer.
        current = pool.get();
        return pool;
    };
    const auto probeRows = [](localdb::TShopDBPool &pool) {
        int rows = 0;
        pool.GetConnection() << "SELECT COUNT(*) FROM REPAIR_PROBE", soci::into(rows);
        // Ends the transaction that the reading opened, so the pool has no work under way when the
        // tools ask for the file.
        pool.GetConnection().commit();
        return rows;
    };

    auto pool = openPool();
    ASSERT_EQ(probeRows(*pool), 40);
    {
        // a second session on the database: the tools cannot have it
        const std::unique_ptr<soci::session> other = pool->CloneConnection();
        EXPECT_EQ(ValidateOpenDatabase(pool.get(), parts()), localdb::kInUseByOthers);
        // The refusal came before any tool was started. The second session closes at the end of
        // this block, which frees the database for the next call.
        EXPECT_EQ(tools.ValidatedOn, std::thread::id());
    }
    EXPECT_FALSE(pool->HeldForTools());

    // The address is kept to show that references to the shared session stay good across the hold:
    // it is disconnected and connected again, not replaced.
    soci::session *shared = &pool->GetConnection();
    EXPECT_EQ(ValidateOpenDatabase(pool.get(), parts()), shell::dbrepair::kValidationClean)
        << localdbtest::ReadLog(dir.Path());
    EXPECT_NE(tools.ValidatedOn, std::this_thread::get_id()) << "the tool runs off the caller's thread";
    EXPECT_FALSE(tools.PoolAnswered);
    EXPECT_EQ(tools.PoolRefused, localdb::kHeldForTools);
    // The list covers the refused call as well, so a single title shows that no window was opened
    // for that one.
    EXPECT_EQ(ProgressTitles(), std::vector<std::string>{shell::dbrepair::kValidationTitle});
    EXPECT_FALSE(pool->HeldForTools());
    EXPECT_EQ(&pool->GetConnection(), shared) << "the same session object, connected again";
    EXPECT_EQ(probeRows(*pool), 40);
    EXPECT_FALSE(fs::exists(dir / "FBRepairing.txt"));

    // a damaged data page under the probe rows (written while no engine has the file)
    pool.reset();
    DamageProbePage();
    if (HasFatalFailure())
        return;
    pool = openPool();

    // declined: the damage box's words, the file where it was
    const std::string box = std::string("您的数据库存在损坏，请尽快联系") + kHotline + "进行修复！";
    prompt.ExpectConfirm(shell::dbrepair::kValidationRepairQuestion).Answer(false);
    // When the cashier declines, the words of the damage box come back as the result and the
    // repair is not begun.
    EXPECT_EQ(ValidateOpenDatabase(pool.get(), parts()), box);
    EXPECT_TRUE(prompt.AllAnswered());
    EXPECT_TRUE(fs::is_empty(dir / "databack"));
    EXPECT_NE(localdbtest::ReadLog(dir.Path()).find("FB ERROR: "), std::string::npos);

    // agreed: the start's repair, and the pool reads the restored database
    prompt.ExpectConfirm(shell::dbrepair::kValidationRepairQuestion).Answer(true);
    EXPECT_EQ(ValidateOpenDatabase(pool.get(), parts()), shell::dbrepair::kValidationRepaired)
        << localdbtest::ReadLog(dir.Path());
    EXPECT_TRUE(fs::exists(dir / "databack" / "SHOPDATA_1001_20240301083000.FDB"));
    EXPECT_EQ(core::DateTimeToIsoStr(TFBRepair::Create(dir.Path()).LastRepairDate), "20240301T08:30:00");
    int steps = 0;
    // The same pool goes on without being opened anew by the test, now on the restored file.
    pool->GetConnection() << "SELECT COUNT(*) FROM batch_sql_log", soci::into(steps);
    pool->GetConnection().commit();
    EXPECT_GT(steps, 0);
    pool.reset();
    // Asks the machine's tools directly, since the watched ones would ask the pool that has just
    // been freed.
    const TToolRun after = machine.Validate(Live());
    EXPECT_TRUE(after.Succeeded());
    EXPECT_FALSE(shell::dbrepair::HasDamageWords(after.Output)) << after.Output;
}

TEST(GbakGfixTools, ThePasswordReachesTheToolsOnlyThroughTheirEnvironment)
{
    testsupport::TempDir dir;
    fs::create_directories(dir / "xiufu");
    for (const char *tool : {"gbak", "gfix"}) {
        const fs::path file = dir / "xiufu" / tool;
        // The script stands in for both tools and prints its arguments and user. It compares the
        // password itself and prints just a mark, so the password in the output could come from
        // nowhere but the arguments.
        WriteFile(file,
                  "#!/bin/sh\necho \"ARGS:$*\"\necho \"USER:$ISC_USER\"\n"
                  "[ \"$ISC_PASSWORD\" = \"s3cret-pw\" ] && echo PASSWORD-OK\nexit 0\n");
        // The program can be started only with the execute bit, which a newly written file does
        // not have.
        fs::permissions(file, fs::perms::owner_all);
    }
    // the tools of the program folder count when the PATH has none
    const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    ::setenv("PATH", "/nonexistent", 1);
    ::setenv("ISC_PASSWORD", "inherited", 1);
    // PATH leads nowhere at this point, so the tools have to come from the xiufu folder. The
    // password already in the environment is another one and has to give way to this one in the
    // tool's own environment.
    shell::dbrepair::GbakGfixTools tools(dir.Path(), "s3cret-pw", {});
    const TToolRun run = tools.Backup(dir / "SHOPDATA_1001.FDB", dir / "databack" / "x.FBK");
    ::setenv("PATH", path.c_str(), 1);
    ::unsetenv("ISC_PASSWORD");
    EXPECT_TRUE(tools.ToolsFound());
    EXPECT_TRUE(run.Succeeded());
    EXPECT_NE(run.Output.find("ARGS:-backup -v -ignore -garbage -limbo "
                              + (dir / "SHOPDATA_1001.FDB").string()),
              std::string::npos)
        << run.Output;
    EXPECT_EQ(run.Output.find("s3cret-pw"), std::string::npos);
    EXPECT_NE(run.Output.find("USER:sysdba"), std::string::npos);
    EXPECT_NE(run.Output.find("PASSWORD-OK"), std::string::npos);

    // the time-outs of TillSettings.ini, the defaults where a value is unusable
    WriteFile(dir / "TillSettings.ini", "DbValidateTimeoutMinutes=2\nDbBackupTimeoutMinutes=abc\n");
    const shell::dbrepair::TToolTimeouts timeouts = shell::dbrepair::ReadToolTimeouts(dir.Path());
    // "2" is taken as two minutes; "abc" is no number, so the backup keeps its default of 30.
    EXPECT_EQ(timeouts.Validate, std::chrono::minutes(2));
    EXPECT_EQ(timeouts.Backup, std::chrono::minutes(30));

    // neither place has them
    ::setenv("PATH", "/nonexistent", 1);
    shell::dbrepair::GbakGfixTools none(dir / "elsewhere", "pw", {});
    ::setenv("PATH", path.c_str(), 1);
    // PATH is whole again by now and the tools are still not found, so the search was done when
    // the object was made.
    EXPECT_FALSE(none.ToolsFound());
    // Without tools a call returns a result that was not started instead of raising, and that is
    // no clean verdict for the check.
    EXPECT_FALSE(none.Validate(dir / "x.FDB").Started);
}

} // namespace
