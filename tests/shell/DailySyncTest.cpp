// The daily synchronisation over a recording set of engines and the real shift rows: when it
// does nothing, what it uploads and marks, when it downloads, and how a failure ends the run.
#include "shell/DailySync.h"

#include "LocalDbFixture.h"
#include "config/TenantLists.h"
#include "localdb/AutoCommit.h"
#include "localdb/factory/LocalServiceRegistry.h"
#include "localdb/retail/LocalShiftTableService.h"
#include "localdb/retail/RetailCommon.h"
#include "localdb/retail/ShiftTableFBDao.h"
#include "support/ScriptedPrompt.h"

#include <gtest/gtest.h>
#include <soci/soci.h>

namespace shell {
namespace {

using testsupport::PromptKind;

constexpr const char *kNow = "2024-03-01 10:30:00";

//! Records every call; a named step can be made to fail.
class RecordingEngines final : public ISyncEngines
{
public:
    core::TDateTime LastDownload(const std::string &, int, const std::string &machineId) override
    {
        calls.push_back("LastDownload " + machineId);
        return last;
    }
    bool Start(Progress progress) override
    {
        calls.push_back("Start");
        if (progress)
            progress(10, "开始上传营业数据");
        m_progress = std::move(progress);
        return startable;
    }
    void Finish() override { calls.push_back("Finish"); }
    bool UploadShift(const model::TShiftTable &shift) override
    {
        calls.push_back("UploadShift " + shift.ShiftTableBizday);
        Fail("UploadShift");
        return complete;
    }
    void MarkForReupload(const model::TShiftTable &shift) override
    {
        calls.push_back("MarkForReupload " + shift.ShiftTableBizday);
    }
    void DownloadUnsettledCardDeposits() override { Step("DownloadUnsettledCardDeposits"); }
    void DownloadMaxKeys() override { Step("DownloadMaxKeys"); }
    void DownloadBaseData(bool newDay) override
    {
        Step(std::string("DownloadBaseData ") + (newDay ? "newday" : "sameday"));
        if (m_progress)
            m_progress(100, "基础资料备份完毕");
    }
    bool NegativeStockBranch() override { return negativeStock; }
    void DownloadBusinessSummaries() override { Step("DownloadBusinessSummaries"); }
    void DownloadNegativeStockInventories() override { Step("DownloadNegativeStockInventories"); }
    void DownloadSecondScreenPictures(bool) override { Step("DownloadSecondScreenPictures"); }
    bool RemoteLogin() override { return true; }
    std::unique_ptr<model::TSynchBasic> DownloadByCommand(const std::string &) override { return nullptr; }

    void Step(const std::string &name)
    {
        calls.push_back(name);
        Fail(name.substr(0, name.find(' ')));
    }
    void Fail(const std::string &name)
    {
        if (name == failing)
            throw core::Exception(failText);
    }

    std::vector<std::string> calls;
    core::TDateTime last;
    bool startable = true;
    bool complete = true;
    bool negativeStock = false;
    std::string failing;
    std::string failText = "网络中断";

private:
    Progress m_progress;
};

class DailySyncTest : public localdbtest::LocalDbTest
{
protected:
    void SetUp() override
    {
        LocalDbTest::SetUp();
        for (const char *sql :
             {"INSERT INTO system_book (system_book_code, book_name) VALUES ('1001', '测试')",
              "INSERT INTO branch (system_book_code, branch_num, branch_code, branch_name, "
              "branch_actived, branch_rdc) VALUES ('1001', 7, 'B7', '分店', -1, 0)",
              "INSERT INTO system_book (system_book_code, book_name) VALUES ('4020', '测试')"}) {
            Session() << sql;
            localdb::FinishAutoStatement(Session(), true);
        }
        localdb::retail::TRetailState retail;
        retail.Clock = clock;
        localdb::retail::ConfigureRetailState(retail);
        settings.BookCode = "1001";
        settings.BranchNum = 7;
        settings.MachineId = "00-0C-29-AA-BB-01";
        settings.Clock = clock;
    }
    void TearDown() override
    {
        localdb::retail::ConfigureRetailState({});
        LocalDbTest::TearDown();
    }

    TDailySync Make()
    {
        TDailySync sync(settings, tenants, &prompt, engines);
        sync.ShiftTables = [] { return std::make_shared<localdb::TLocalShiftTableService>(); };
        sync.DeleteBroadcastCommand = [this](const std::string &c) { deleted.push_back(c); };
        return sync;
    }

    model::TShiftTable &Shift(const std::string &bizday, bool closed)
    {
        auto s = std::make_unique<model::TShiftTable>();
        s->BookCode = "1001";
        s->BranchNum = 7;
        s->ShiftTableBizday = bizday;
        s->ShiftTableBizDate = core::StrToDateTimeFmt("yyyymmdd", bizday);
        s->ShiftTableStart = s->ShiftTableBizDate + 0.3;
        s->ShiftTableUserNum = 1;
        s->ShiftTableTerminalId = settings.MachineId;
        s->ShiftTableClosed = closed;
        s->ShiftTableNeedCarry = true;
        localdb::TShiftTableFBDao(Session(), "Firebird").Save(*s);
        localdb::FinishAutoStatement(Session(), true);
        rows.push_back(std::move(s));
        return *rows.back();
    }

    bool Synchronised(const model::TShiftTable &s)
    {
        return localdb::TShiftTableFBDao(Session(), "Firebird")
            .Read("1001", 7, s.ShiftTableNum, s.ShiftTableBizday)
            ->ShiftTableSynchronized;
    }

    std::shared_ptr<core::FixedClock> clock = std::make_shared<core::FixedClock>(std::string_view(kNow));
    std::shared_ptr<RecordingEngines> engines = std::make_shared<RecordingEngines>();
    config::TTenantLists tenants;
    testsupport::ScriptedPrompt prompt;
    TDailySyncSettings settings;
    std::vector<std::string> deleted;
    std::vector<std::unique_ptr<model::TShiftTable>> rows;
};

TEST_F(DailySyncTest, NothingToSendAndNoDownloadDoesNothing)
{
    Shift("20240301", true);
    engines->calls.clear();
    TDailySync sync = Make();
    // Every shift of the branch sent: only the last download is read.
    localdb::TLocalShiftTableService().UpdateSynchronizedTag(rows.back().get());
    EXPECT_TRUE(sync.SyncData(true, false));
    EXPECT_EQ(engines->calls, std::vector<std::string>{"LastDownload 00-0C-29-AA-BB-01"});

    // DownLoadRate 0 and a download earlier today: none again.
    engines->calls.clear();
    engines->last = core::StrToDateTime("2024-03-01 08:00:00");
    EXPECT_TRUE(sync.SyncData(false, false));
    EXPECT_EQ(engines->calls.size(), 1u);
    EXPECT_TRUE(prompt.Shown().empty());
}

TEST_F(DailySyncTest, UploadsMarksAndDownloadsInOrder)
{
    model::TShiftTable &closed = Shift("20240229", true);
    model::TShiftTable &open = Shift("20240301", false);
    engines->last = core::StrToDateTime("2024-02-29 08:00:00");
    engines->negativeStock = true;
    settings.ClosedNormally = false;
    settings.BookCode = "1001";
    TDailySync sync = Make();
    EXPECT_TRUE(sync.SyncData(false, false));
    EXPECT_EQ(engines->calls,
              (std::vector<std::string>{"LastDownload 00-0C-29-AA-BB-01",
                                        "Start",
                                        "UploadShift 20240301",
                                        "UploadShift 20240229",
                                        "DownloadUnsettledCardDeposits",
                                        "DownloadMaxKeys",
                                        "DownloadBaseData newday",
                                        "DownloadNegativeStockInventories",
                                        "DownloadSecondScreenPictures",
                                        "Finish"}));
    EXPECT_TRUE(Synchronised(closed));
    EXPECT_FALSE(Synchronised(open)) << "an open shift is sent without its close";
    EXPECT_NE(prompt.Texts(PromptKind::ProgressStep).size(), 0u);
    EXPECT_NE(LogText().find("开始上传营业数据"), std::string::npos);
}

TEST_F(DailySyncTest, IncompleteUploadIsFlaggedAndTold)
{
    model::TShiftTable &closed = Shift("20240229", true);
    engines->complete = false;
    prompt.Expect(PromptKind::Message,
                  "营业班次[20240229-" + std::to_string(closed.ShiftTableNum) + "]未完整上传，需重新上传！");
    TDailySync sync = Make();
    EXPECT_TRUE(sync.SyncData(true, false));
    EXPECT_FALSE(Synchronised(closed));
    EXPECT_NE(std::find(engines->calls.begin(), engines->calls.end(), "MarkForReupload 20240229"),
              engines->calls.end());
}

TEST_F(DailySyncTest, FailuresEndTheRunWithTheirText)
{
    struct Row
    {
        const char *failing;
        const char *failText;
        std::string shown;
        const char *lastCall;
    };
    const std::vector<Row> table = {
        {"UploadShift", "客户端版本过低", "客户端版本过低！", "UploadShift 20240229"},
        {"DownloadBaseData", "网络中断", "下载基础资料错误[网络中断]！", "DownloadBaseData newday"},
        {"DownloadSecondScreenPictures", "图片丢失", "下载图片错误[图片丢失]！",
         "DownloadSecondScreenPictures"},
    };
    Shift("20240229", true);
    for (const Row &row : table) {
        SCOPED_TRACE(row.failing);
        engines->calls.clear();
        engines->failing = row.failing;
        engines->failText = row.failText;
        prompt.Expect(PromptKind::Message, row.shown);
        TDailySync sync = Make();
        EXPECT_TRUE(sync.SyncData(false, true));
        ASSERT_GE(engines->calls.size(), 2u);
        EXPECT_EQ(engines->calls[engines->calls.size() - 2], row.lastCall);
        EXPECT_EQ(engines->calls.back(), "Finish");
    }
    EXPECT_NE(LogText().find("下载基础资料错误[网络中断]！"), std::string::npos);
}

// What a run leaves for the cashier once its progress window has closed (the login's download
// key shows it): a whole download named as one (not its last step, the second-screen pictures),
// nothing after a failure the run told itself.
TEST_F(DailySyncTest, ARunLeavesItsResultForTheCashier)
{
    struct Row
    {
        const char *why;
        const char *failing;
        const char *told;
        const char *result;
    };
    const Row table[] = {
        {"a whole download", "", nullptr, "数据下载完成！"},
        {"a download that failed", "DownloadBaseData", "下载基础资料错误[网络中断]！", ""},
        {"a run with nothing to do", "none", nullptr, ""},
    };
    for (const Row &row : table) {
        SCOPED_TRACE(row.why);
        engines->failing = row.failing;
        if (row.told)
            prompt.Expect(PromptKind::Message, row.told);
        TDailySync sync = Make();
        const bool nothingToDo = std::string(row.failing) == "none";
        engines->last = nothingToDo ? core::StrToDateTime("2024-03-01 08:00:00") : core::TDateTime();
        EXPECT_TRUE(sync.SyncData(nothingToDo, !nothingToDo));
        EXPECT_EQ(sync.LastRunResult(), row.result);
        EXPECT_TRUE(prompt.AllAnswered());
    }
}

TEST_F(DailySyncTest, WithoutEnginesTheRunCannotStart)
{
    Shift("20240229", true);
    TDailySync sync(settings, tenants, &prompt, nullptr);
    sync.ShiftTables = [] { return std::make_shared<localdb::TLocalShiftTableService>(); };
    RegisterSyncEngines(nullptr);
    EXPECT_TRUE(sync.SyncData(false, false));
    EXPECT_NE(LogText().find("数据同步进程无法启动"), std::string::npos);
    EXPECT_EQ(sync.LastRunResult(), "数据同步进程无法启动") << "the cashier is told too";
}

TEST_F(DailySyncTest, PriceBroadcastsClearedForListedTenants)
{
    settings.BookCode = "4020";
    engines->last = core::StrToDateTime("2024-02-29 08:00:00");
    TDailySync sync = Make();
    EXPECT_TRUE(sync.SyncData(false, false));
    EXPECT_EQ(deleted, std::vector<std::string>{"PRICE_ADJUSTMENT"});
}

} // namespace
} // namespace shell

namespace shell {
namespace {

TEST_F(DailySyncTest, TheLabelScalesGetTheirDownloadOnceAfterTheMasterData)
{
    engines->last = core::StrToDateTime("2024-02-29 08:00:00");
    TDailySync sync = Make();
    std::vector<std::string> order;
    int runs = 0;
    sync.AutoDownloadScalePlu = [&] {
        ++runs;
        order.push_back("scales after " + engines->calls.back());
    };
    EXPECT_TRUE(sync.SyncData(false, false));
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(order, std::vector<std::string>{"scales after DownloadSecondScreenPictures"});

    // A failing download is logged at ERROR and the run answers as before.
    sync.AutoDownloadScalePlu = [&] {
        ++runs;
        throw core::Exception("配置文件(MTPluConfig.xml)出错，请重新配置!");
    };
    EXPECT_TRUE(sync.SyncData(false, false));
    EXPECT_EQ(runs, 2);
    EXPECT_NE(LogText().find("下传条码秤错误[配置文件(MTPluConfig.xml)出错，请重新配置!]！"),
              std::string::npos);
    EXPECT_TRUE(prompt.Texts(PromptKind::Message).empty());
}

} // namespace
} // namespace shell

#include "devices/recognition/engines/RecognitionLibraries.h"
#include "devices/recognition/engines/SimulatedWmAceKG.h"
#include "devices/vendor/VendorLibraryRegistry.h"
#include "params/session/RecognitionState.h"
#include "platform/recognition/LibraryGrade.h"
#include "settings/recognition/AiData.h"
#include "support/TempDir.h"

#include <fstream>

namespace shell {
namespace {

// A PellowAI till of grade 2: the run's recognition data follows the master data, through the
// simulated vision library in the till's program folder.
TEST_F(DailySyncTest, APellowTillOfGradeTwoDownloadsItsRecognitionDataAfterTheMasterData)
{
    params::Recognition().Reset();
    testsupport::TempDir programDir;
    std::ofstream(programDir / platform::recognition::kWmAceKGLibrary) << "MZ";
    auto wmAce = std::make_shared<devices::SimulatedBackend>();
    devices::DeviceBackendRegistry backends;
    backends.Use(platform::recognition::kWmAceKGLibrary, wmAce);
    devices::VendorLibraryRegistry registry(programDir.Path(), backends, &prompt);
    devices::recognition::TRecognitionLibraries libraries(programDir.Path(), registry, backends);
    devices::recognition::ScriptWmAceDownloadSize(*wmAce, 12);

    settings::recognition::TAiDataEnvironment env;
    env.Prompt = &prompt;
    env.BookCode = "1001";
    env.TenantLists = tenants;
    env.ProgramDir = programDir.Path();
    auto cfg = std::make_shared<config::TConfig>(programDir / "Config.xml");
    cfg->DBServer.EnableAI = true;
    cfg->DBServer.AIType = "PellowAI";
    env.Config = cfg;
    env.FileVersion = [](const std::filesystem::path &) { return std::string("3.0.2.7"); };
    env.WmAce = &libraries.WmAce();
    env.LoadWmAceKG = [&libraries] { return libraries.LoadWmAceKG(); };

    engines->last = core::StrToDateTime("2024-02-29 08:00:00");
    TDailySync sync = Make();
    std::vector<std::string> order;
    sync.DownloadAiData = [&] {
        order.push_back("ai data after " + engines->calls.back());
        settings::recognition::DownloadAiData(env);
    };
    EXPECT_TRUE(sync.SyncData(false, false));
    EXPECT_EQ(order, std::vector<std::string>{"ai data after DownloadSecondScreenPictures"});
    std::vector<std::string> entries;
    for (const devices::VendorCall &call : wmAce->Calls())
        entries.push_back(call.entry);
    EXPECT_EQ(entries, (std::vector<std::string>{"Init", "GetDownloadDatabaseSize", "DownloadDatabaseAuto"}));
    const std::string log = LogText();
    const auto opened = log.find("Main开启PellowAiV3下载云端ai数据");
    const auto done = log.find("AI增量下载成功");
    const auto closed = log.find("Main完成PellowAiV3下载云端ai数据");
    ASSERT_NE(done, std::string::npos);
    EXPECT_LT(opened, done);
    EXPECT_LT(done, closed);

    // what the library raises is logged and the run answers as before
    wmAce->FailCalls("Init", "访问冲突");
    EXPECT_TRUE(sync.SyncData(false, false));
    EXPECT_NE(LogText().find("访问冲突"), std::string::npos);
    EXPECT_TRUE(prompt.Texts(PromptKind::Message).empty());
    params::Recognition().Reset();
}

} // namespace
} // namespace shell
