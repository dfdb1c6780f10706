// Yesterday's business summary in the started till: the start-up's daily synchronisation, run
// through the program's own engines against the tenant server on loopback, stores the master
// data and the summary of 29 February, and the sale side reads the stored customised packages;
// the main window built after the login shows the summary in its banner once the tile page is
// shown; a second start that day asks the tenant server nothing.
#include "LocalDbFixture.h"
#include "UiTestApp.h"
#include "config/Config.h"
#include "core/AtomicFile.h"
#include "core/TDateTime.h"
#include "fakecenter/FakeCenter.h"
#include "fakecenter/tenant/TenantServer.h"
#include "localdb/AutoCommit.h"
#include "model/promotions.h"
#include "params/items/TillItems.h"
#include "shell/ConstValue.h"
#include "shell/DailySync.h"
#include "shell/FeatureEntry.h"
#include "shell/HostServices.h"
#include "shell/MainTimers.h"
#include "shell/MainWindowModel.h"
#include "shell/ModuleRegistration.h"
#include "shell/PostLoginHooks.h"
#include "shell/ShellStartupSteps.h"
#include "shell/SyncEngines.h"
#include "shell/views/MainWindowView.h"
#include "shell/wiring/ShellWiring.h"
#include "shell/wiring/SyncWiring.h"
#include "support/DeviceFakes.h"
#include "support/ScriptedPrompt.h"

#include <QApplication>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>
#include <soci/soci.h>

#include <nlohmann/json.hpp>

#include <optional>

namespace shell {
namespace {

using nlohmann::json;

class PostLoginSummaryTest : public localdbtest::LocalDbTest
{
protected:
    void SetUp() override
    {
        LocalDbTest::SetUp();
        uitest::EnsureApp();
        modules.emplace();
        center.Start(0);
        fakecenter::TenantState &tenant = server.Tenant("1001");
        tenant.SetBranchNum(7);
        tenant.SetDataSet("systemBook", {{"systemBookCode", "1001"}, {"bookName", "测试账套"}});
        tenant.SetDataSet("posCollectMoney", 12.5);
        Session() << "insert into system_book (system_book_code, book_name) values ('1001', '测试')";
        Session() << "insert into branch (system_book_code, branch_num, branch_code, branch_name, "
                     "branch_actived, branch_rdc) values ('1001', 7, 'B7', '七号店', -1, 0)";
        localdb::FinishAutoStatement(Session(), true);
        core::WriteFileAtomically(dir / "TillSettings.ini",
                                  "TillBookCode=1001\nTillBranchNum=7\nTillCentreHttps=0\nSimulateDevices=1\n");
    }

    void TearDown() override
    {
        RegisterSyncEngines(nullptr);
        ClearPostLoginHooks();
        ClearFeatureEntries();
        steps.reset();
        context.reset();
        config::SetDeviceSettingsContext(nullptr);
        modules.reset();
        LocalDbTest::TearDown();
    }

    //! One start of the till up to its daily synchronisation, every caller on the tenant server.
    void StartTill()
    {
        steps.reset();
        context.reset();
        context = std::make_unique<TAppContext>(config::AppPaths(dir.Path(), dir / "FrontTill"), clock);
        steps = std::make_unique<TShellStartupSteps>(*context, values);
        steps->Prompt = &prompt;
        steps->Dispatcher = &dispatcher;
        steps->Clock = clock;
        steps->AdjustHostSettings = [](THostSettings &host) { host.UseHttps = false; };
        RegisterShellWiring(*steps, *context, values);
        steps->InitializeContext();
        auto config = std::make_shared<config::TConfig>(*context->Config());
        config->DBServer.DownLoadPosCollect = true;
        config->ClientBizServer.SynchIP = "127.0.0.1";
        config->ClientBizServer.KivRetailIp = "127.0.0.1";
        config->Save();
        context->ReplaceConfig(config);
        steps->CreateDeviceSettings();
        steps->CreateMainWindow();
        steps->CreateDeviceModule();
        for (THostServices::Caller caller :
             {THostServices::Caller::Center, THostServices::Caller::Retail, THostServices::Caller::Sync})
            steps->Host()->CallerOf(caller).Update([&](services::TJsonCallerSettings &s) {
                s.Host = "127.0.0.1";
                s.Port = center.Port();
                s.GzipRequest = false;
            });
        engines = MakeShellSyncEngines(*steps, *context);
        RegisterSyncEngines(engines);
    }

    //! The main window the login's post-login step shows.
    TMainWindowView *MainWindow() const
    {
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (auto *view = dynamic_cast<TMainWindowView *>(widget); view && view->isVisible())
                return view;
        return nullptr;
    }

    int CallsOf(const std::string &method) const { return static_cast<int>(server.JournalOf(method).size()); }

    std::optional<TModuleRegistration> modules;
    std::shared_ptr<core::FixedClock> clock = std::make_shared<core::FixedClock>("2024-03-01 09:00:00");
    fakecenter::FakeCenter center;
    fakecenter::TenantServer server{center};
    testsupport::ScriptedPrompt prompt;
    testsupport::QueueDispatcher dispatcher;
    TConstValues values;
    std::unique_ptr<TAppContext> context;
    std::unique_ptr<TShellStartupSteps> steps;
    std::shared_ptr<TSyncEnginesAdapter> engines;
};

TEST_F(PostLoginSummaryTest, TheDailyDownloadStoresYesterdaysSummaryAndTheTilePageShowsIt)
{
    fakecenter::TenantState &tenant = server.Tenant("1001");
    tenant.SetDataSet("posItemPackages",
                      json::array({{{"posItemPackageNum", 1}, {"systemBookCode", "1001"},
                                    {"posItemPackageName", "礼盒"}, {"posItemPackageWeight", 0.5}}}));
    tenant.SetDataSet("itemSpecs", json::array({{{"itemNum", 1}, {"itemSpecNum", "500ML"}, {"itemGradeNum", 0}}}));
    const json until = {{"javaClass", "java.util.Date"},
                        {"time", core::DateTimeToUnixMillis(core::EncodeDateTime(2099, 12, 31, 0, 0, 0, 0), true)}};
    tenant.SetDataSet("customizePackages",
                      json::array({{{"customizePackageNo", "CP1"}, {"systemBookCode", "1001"},
                                    {"customizePackageName", "双人套餐"}, {"dateTo", until},
                                    {"stateCode", 3}}}));
    testsupport::LogCapture log;
    StartTill();
    steps->SyncData();

    // the master data with its box and specification, and the four sums of yesterday
    int boxes = 0;
    int specs = 0;
    int summaries = 0;
    Session() << "select count(*) from pos_item_package", soci::into(boxes);
    Session() << "select count(*) from item_spec where item_spec_num = '500ML'", soci::into(specs);
    Session() << "select count(*) from book_resource where book_resource_name = 'POSCOLLECT20240229'",
        soci::into(summaries);
    EXPECT_EQ(boxes, 1);
    EXPECT_EQ(specs, 1);
    EXPECT_EQ(summaries, 1);
    EXPECT_EQ(CallsOf("BizJsonRPC.sumPOSCollectMoney"), 4);
    EXPECT_FALSE(log.Contains("接口尚未实现！")) << log.Text();
    EXPECT_FALSE(log.Contains("下载营业汇总数据["));
    // the sale side's cached packages are the stored ones
    const auto packages = params::GetCacheCustomizePackages();
    ASSERT_TRUE(packages);
    ASSERT_EQ(packages->Count(), 1);
    EXPECT_EQ(packages->GetItems(0)->CustomizePackageName, "双人套餐");

    // the login's post-login step builds the main window; the tile page shows the banner
    steps->StartAfterLogin();
    TMainWindowView *window = MainWindow();
    ASSERT_NE(window, nullptr);
    auto *banner = window->findChild<QLabel *>("pnlPOSShow");
    ASSERT_NE(banner, nullptr);
    window->Model().LeaveFrame(kTilePage);
    EXPECT_FALSE(banner->isHidden());
    EXPECT_EQ(banner->text().toStdString(),
              "昨日营业额比上月同一天增长<font color=\"#00FF00\">0.00</font>，百分比<font "
              "color=\"#00FF00\">0.00%</font>；本月营业额(截至昨日)比上月同期增长<font "
              "color=\"#00FF00\">0.00</font>，增长百分比<font color=\"#00FF00\">0.00%</font>。");
    // the window's first heartbeat runs on a thread of its own and answers through the event
    // loop: the test goes on once it has been heard, so that however late a loaded machine runs
    // that thread, its call is in the journal before the journal is counted and nothing of it
    // outlives the window
    TMainTimers *timers = window->Timers();
    ASSERT_NE(timers, nullptr);
    const double sent = timers->LastHeartbeat;
    clock->Advance(1000);
    EXPECT_TRUE(QTest::qWaitFor([&] { return timers->LastHeartbeat != sent || timers->HeartbeatFailures > 0; },
                                20000));
    EXPECT_EQ(CallsOf("PosEchoRPC.echoServer"), 1);
    window->close();

    // a second start that day: the master data is not due and the summary is stored
    RegisterSyncEngines(nullptr);
    steps.reset();
    context.reset();
    const std::size_t asked = server.Journal().size();
    StartTill();
    steps->SyncData();
    EXPECT_EQ(server.Journal().size(), asked);
    EXPECT_EQ(CallsOf("BizJsonRPC.sumPOSCollectMoney"), 4);
}

} // namespace
} // namespace shell
