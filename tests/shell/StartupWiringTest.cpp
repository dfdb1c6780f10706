// The start-up's own steps on a program folder of their own: the session state, the device
// settings, the device module and what the end of the program does with the worker jobs.
#include "config/ICCardConfig.h"
#include "config/PosConfig.h"
#include "devices/weighing/ReadScaleWeight.h"
#include "calc/CalcSession.h"
#include "core/AtomicFile.h"
#include "model/items.h"
#include "model/promotions.h"
#include "params/session/Privileges.h"
#include "shell/ConstValue.h"
#include "reports/engine/TemplateReaders.h"
#include "shell/ShellStartupSteps.h"
#include "devices/second_screen/views/CustomerScreen.h"
#include "support/DeviceFakes.h"
#include "support/ScriptedPrompt.h"
#include "UiTestApp.h"
#include "support/TempDir.h"
#include "localdb/ShopDBPool.h"
#include "support/TestPaths.h"

#include <soci/soci.h>

#include <gtest/gtest.h>

#include <future>

namespace shell {
namespace {

// Each test gets its own temporary program folder, with a context whose paths point into it.
// TEST_F builds a fresh fixture per test, so files left by one test are not there for the next.
class StartupWiringTest : public ::testing::Test
{
protected:
    StartupWiringTest()
        : context(config::AppPaths(dir.Path(), dir / "FrontTill"))
    {}
    // The device settings context is process-wide, so it is dropped here. A destructor body runs
    // before the members are destroyed, so the reset comes while the folder still exists.
    ~StartupWiringTest() override { config::SetDeviceSettingsContext(nullptr); }

    // Replaces the whole settings file, so a key left out of the text is absent from it. The tests
    // call this before InitializeContext or CreateDeviceModule, so that the step finds the new
    // values.
    void WriteSettings(const std::string &text)
    {
        core::WriteFileAtomically(dir / "TillSettings.ini", text);
    }

    // Order matters: the constructor builds the context from the folder's path, so dir has to be
    // declared first. Destruction runs the other way, and the context is gone before the folder.
    testsupport::TempDir dir;
    TConstValues values;
    TAppContext context;
};

TEST_F(StartupWiringTest, SessionAndDeviceSettingsComeFromTheProgramFolder)
{
    WriteSettings("TillBookCode=1001\nTillBranchNum=3\nServiceHotline=400-800-1234\n");
    std::string cardFile;
    {
        // The inner block ends this first start before the second one below. Only the context, the
        // folder's files and the cardFile text carry over.
        TShellStartupSteps steps(context, values);
        steps.InitializeContext();
        ASSERT_TRUE(params::HasSession());
        params::ISessionState &session = params::Session();
        // Addresses are compared, not values: an equal copy would fail, because later changes to
        // the context have to show through the session.
        EXPECT_EQ(&session, &context.Session());
        EXPECT_EQ(session.BookCode(), "1001");
        EXPECT_EQ(session.BranchNum(), 3);
        EXPECT_TRUE(session.IsLocalDataMode());
        EXPECT_EQ(&session.TenantLists(), &context.TenantSwitches().Lists());
        EXPECT_EQ(&session.Cache(), &context.CacheContext());
        EXPECT_EQ(&session.Log(), &context.LogContext());

        // The calculation is the context's, and reaches the item cache's side lists.
        ASSERT_TRUE(calc::HasCalcSession());
        EXPECT_EQ(&calc::CalcSession(), &context.CalcSession());
        auto specs = std::make_unique<model::TItemSpecArray>();
        // Add hands back a pointer to a row that the array owns, so the row is filled before the
        // array moves into the cache. The lookups below then go by item and grade: (7, 2) finds
        // this row's 500ML, while (7, 0) matches no row and gives an empty string.
        model::TItemSpec *spec = specs->Add();
        spec->ItemNum = 7;
        spec->ItemGradeNum = 2;
        spec->ItemSpecNum = "500ML";
        context.CacheContext().AddCache("ITEM_SPEC", std::move(specs), -1, -1);
        auto templates = std::make_unique<model::TItemPolicyTemplateArray>();
        templates->Add()->TemplateNo = "T1";
        context.CacheContext().AddCache("ITEM_POLICY_TEMPLATE", std::move(templates), -1, -1);
        EXPECT_EQ(calc::CalcSession().GetItemSpecNum(7, 2), "500ML");
        EXPECT_EQ(calc::CalcSession().GetItemSpecNum(7, 0), "") << "no spec row";
        ASSERT_NE(calc::CalcSession().FindItemPolicyTemplate("T1"), nullptr);
        EXPECT_EQ(calc::CalcSession().FindItemPolicyTemplate("T2"), nullptr);

        // The login sets the user on the context; the session reads the same object.
        auto user = std::make_unique<model::TAppUser>();
        user->AppUserCode = "0007";
        context.SetActiveAppUser(std::move(user));
        // The user was set after InitializeContext and after the session reference was taken, so
        // this passes only if the session looks the user up on each call.
        ASSERT_TRUE(session.ActiveUser());
        EXPECT_EQ(session.ActiveUser()->AppUserCode, "0007");
        context.SetActiveShiftTable(std::make_unique<model::TShiftTable>());
        EXPECT_EQ(session.ActiveShift().get(), context.ActiveShiftTable());

        // A fresh folder gets both files with their defaults.
        steps.CreateDeviceSettings();
        const auto ctx = config::DeviceSettingsContext();
        EXPECT_EQ(ctx->ProgramDir, dir.Path());
        EXPECT_EQ(ctx->BookCode, "1001");
        EXPECT_EQ(ctx->ServiceHotline, "400-800-1234");
        ASSERT_TRUE(std::filesystem::exists(dir / "PosConfig.xml"));
        // A missing file must stop the test here. The later comparison of ICCardConfig.xml reads a
        // missing file as an empty text, and two empty texts would count as unchanged.
        ASSERT_TRUE(std::filesystem::exists(dir / "ICCardConfig.xml"));
        EXPECT_EQ(steps.ShowJinUnit(), 0);

        // The device settings change; the next start hands their printer and reader to the
        // member-card settings without rewriting ICCardConfig.xml.
        auto changed = std::make_shared<config::TRetailPosConfig>(*config::GetRetailPosConfig());
        changed->Printer.WinName = "COM3";
        changed->Printer.BaudRate = 19200;
        changed->Printer.PriceTagWinName = "标签机";
        changed->Reader.CardType = "4442";
        changed->PosOption.ShowJinUnit = 1;
        changed->SaveAndReload();
        // Taken after the device settings are saved and before the second start, so the comparison
        // at the end covers what that start does to the file.
        cardFile = core::ReadWholeFile(dir / "ICCardConfig.xml").value_or("");
    }
    // A second steps object over the same context and folder plays the next program start. It
    // reads the PosConfig.xml saved above, which is where COM3, 19200 and 4442 come from.
    TShellStartupSteps next(context, values);
    next.InitializeContext();
    next.CreateDeviceSettings();
    const auto card = config::GetICCardConfig();
    EXPECT_EQ(card->Printer.WinName, "COM3");
    EXPECT_EQ(card->Printer.BaudRate, 19200);
    EXPECT_EQ(card->Printer.PriceTagWinName, "") << "a printer copy keeps only the port settings";
    EXPECT_EQ(card->Reader.CardType, "4442");
    EXPECT_EQ(next.ShowJinUnit(), 1);
    EXPECT_EQ(core::ReadWholeFile(dir / "ICCardConfig.xml").value_or(""), cardFile)
        << "ICCardConfig.xml itself is not rewritten";
}

// The cashier's rights of the started till look the privilege catalogue up again after its
// load for the tenants of their list (4040 as shipped), and only for them.
TEST_F(StartupWiringTest, TheRightsRecheckTheCatalogueForTheListedTenants)
{
    testsupport::ScriptedPrompt prompt;
    // The listed tenant goes first. The context is shared by the two rounds, so rights kept from
    // 4040 would still answer true and fail the round for 1001.
    for (const auto &[book, recheck] : {std::pair{"4040", true}, std::pair{"1001", false}}) {
        WriteSettings(std::string("TillBookCode=") + book + "\nTillBranchNum=3\n");
        TShellStartupSteps steps(context, values);
        steps.Prompt = &prompt;
        steps.InitializeContext();
        ASSERT_NE(context.Session().Rights, nullptr) << book;
        EXPECT_EQ(context.Session().Rights->RechecksCatalogue(), recheck) << book;
    }
}

TEST_F(StartupWiringTest, TheContextClearsTheSessionItStored)
{
    {
        // This context hides the fixture's and dies at the end of the inner block. The session is
        // stored by address, so without the clearing the global would point into a destroyed
        // object.
        TAppContext own(config::AppPaths(dir.Path(), dir / "FrontTill"));
        params::SetSession(&own.Session());
        ASSERT_TRUE(params::HasSession());
    }
    EXPECT_FALSE(params::HasSession()) << "no session outlives its context";
}

TEST_F(StartupWiringTest, TheDeviceModuleIsBuiltOnceAndTheEndGivesItsJobsTheirTime)
{
    WriteSettings("SimulateDevices=1\n");
    // The capture has to exist before CreateDeviceModule, whose simulator message is checked
    // below.
    testsupport::LogCapture log;
    TShellStartupSteps steps(context, values);
    EXPECT_EQ(steps.Devices(), nullptr);
    steps.CreateDeviceModule();
    TDeviceModule *devices = steps.Devices();
    ASSERT_NE(devices, nullptr);
    steps.CreateDeviceModule();
    EXPECT_EQ(steps.Devices(), devices) << "built once";
    EXPECT_TRUE(log.Contains("设备库使用模拟设备"));
    EXPECT_NE(devices->Backends().Simulator("POS_SDK.dll"), nullptr);
    EXPECT_EQ(devices->Connector().Comm1().CommName(), "NULL");
    EXPECT_EQ(::devices::WeighingDialogs(), &devices->Weighing())
        << "the till's weighing entry shows the module's dialogs";

    // The drawer job blocks on this promise, which is kept until the last line of the test, so the
    // job is certain to be still running at each ShutDown. The lambda holds its own copy of the
    // shared future.
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::promise<void> quickDone;
    devices->Jobs().Start("钱箱任务", [released] { released.wait(); });
    devices->Jobs().Start("显示任务", [&quickDone] { quickDone.set_value(); });
    // Waits until the display job has reached its last statement, so that ShutDown has one stuck
    // job and one that is ending. Without this the display job might not even have started.
    quickDone.get_future().wait();

    steps.ShutDown();
    // Getting here at all shows that ShutDown's wait is limited, as the drawer job cannot finish
    // yet. It is named in the log once, and the display job is not.
    EXPECT_EQ(log.Count("后台任务未结束: 钱箱任务"), 1u);
    EXPECT_FALSE(log.Contains("后台任务未结束: 显示任务"));
    // The module outlives ShutDown, so the pointer still holds, but its job runner now refuses new
    // work and logs the refusal.
    devices->Jobs().Start("迟到任务", [] {});
    EXPECT_TRUE(log.Contains("程序正在退出，不再启动后台任务: 迟到任务"));
    steps.ShutDown();
    EXPECT_EQ(log.Count("后台任务未结束"), 1u) << "a second shutdown finds nothing to wait for";
    // Frees the blocked job before the test's locals are destroyed.
    release.set_value();
}

TEST_F(StartupWiringTest, TheCustomerScreenIsMadeOnceAndHiddenOnceTheScreenCanBeReached)
{
    uitest::EnsureApp();
    WriteSettings("TillBookCode=1001\nTillBranchNum=3\n");
    TShellStartupSteps steps(context, values);
    steps.InitializeContext();
    // no prompt, timers or dispatcher yet: a till without a second screen, whose calls do nothing
    steps.CreateCustomerScreen();
    EXPECT_EQ(steps.CustomerScreenWindow(), nullptr);
    EXPECT_TRUE(steps.CustomerScreen().CustomerScreenShowCard("1", "", "", 0, 0, 0));

    testsupport::ScriptedPrompt prompt;
    testsupport::ManualScheduler timers;
    testsupport::QueueDispatcher ui;
    steps.Prompt = &prompt;
    steps.Scheduler = &timers;
    steps.Dispatcher = &ui;
    steps.CreateCustomerScreen();
    devices::second_screen::TCustomerScreen *screen = steps.CustomerScreenWindow();
    ASSERT_NE(screen, nullptr);
    EXPECT_FALSE(screen->Window().isVisible()) << "hidden until shown";
    EXPECT_EQ(&steps.CustomerScreen(), &screen->Operations());
    steps.CreateCustomerScreen();
    EXPECT_EQ(steps.CustomerScreenWindow(), screen) << "made once";
    // Needed before the test ends: prompt, timers and ui are declared after steps and so are
    // destroyed before it. The screen must be gone by then.
    steps.ShutDown();
    EXPECT_EQ(steps.CustomerScreenWindow(), nullptr) << "gone before the dispatcher it reports to";
}

//! The steps of a till whose second screen can be made: the widget application, a prompt, timers
//! run by the test and a dispatcher.
class CustomerScreenStartupTest : public StartupWiringTest
{
protected:
    // RegisteredTill runs inside the initializer so that the application and the settings file
    // exist before steps is constructed. The context it returns belongs to the base class and is
    // already built.
    CustomerScreenStartupTest()
        : steps(RegisteredTill(), values)
    {
        steps.InitializeContext();
        steps.Prompt = &prompt;
        steps.Scheduler = &timers;
        steps.Dispatcher = &ui;
    }

    //! The widget application and a registered till's settings, before the steps are made.
    TAppContext &RegisteredTill()
    {
        uitest::EnsureApp();
        WriteSettings("TillBookCode=1001\nTillBranchNum=3\n");
        return context;
    }

    // These three are declared ahead of steps, which keeps their pointers, so they are destroyed
    // after it.
    testsupport::ScriptedPrompt prompt;
    testsupport::ManualScheduler timers;
    testsupport::QueueDispatcher ui;
    TShellStartupSteps steps;
};

TEST_F(CustomerScreenStartupTest, TheCustomerScreenIsMadeInTheLoginWindowsLoopNotBeforeIt)
{
    // Both flags start at the value that fails, so a login dialog that is never called cannot pass
    // the test.
    bool madeBeforeTheWindow = true;
    bool madeWhileItWaits = false;
    steps.LoginDialog = [&] {
        madeBeforeTheWindow = steps.CustomerScreenWindow() != nullptr;
        // the login window's message loop, the cashier not yet typing
        timers.Advance(std::chrono::milliseconds(1));
        // Advancing the manual timers by 1 ms runs what ShowLoginDialog scheduled, and that makes
        // the screen while the dialog is still open. The dialog then returns false, and the screen
        // stays.
        madeWhileItWaits = steps.CustomerScreenWindow() != nullptr;
        return false;
    };
    EXPECT_FALSE(steps.ShowLoginDialog());
    EXPECT_FALSE(madeBeforeTheWindow) << "the login window comes first";
    EXPECT_TRUE(madeWhileItWaits);
    devices::second_screen::TCustomerScreen *screen = steps.CustomerScreenWindow();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(&steps.CustomerScreen(), &screen->Operations());
    steps.ShutDown();
}

TEST_F(CustomerScreenStartupTest, TheCustomerScreenAskedForBeforeItsTimeIsMadeThenAndNotAfterTheShutDown)
{
    // The dialog returns without advancing the timers, so the scheduled making of the screen is
    // still pending after the login.
    steps.LoginDialog = [] { return true; };
    EXPECT_TRUE(steps.ShowLoginDialog()) << "a login that ends before the window's loop made it";
    EXPECT_EQ(steps.CustomerScreenWindow(), nullptr);
    // the main window's parts take the operations: the screen is made for them
    platform::display::ICustomerScreenOperations &operations = steps.CustomerScreen();
    devices::second_screen::TCustomerScreen *screen = steps.CustomerScreenWindow();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(&operations, &screen->Operations());
    timers.Advance(std::chrono::milliseconds(1));
    EXPECT_EQ(steps.CustomerScreenWindow(), screen) << "the login's timer makes no second one";
    steps.ShutDown();
    EXPECT_EQ(steps.CustomerScreenWindow(), nullptr);
    EXPECT_TRUE(steps.CustomerScreen().CustomerScreenShowCard("1", "", "", 0, 0, 0));
    EXPECT_EQ(steps.CustomerScreenWindow(), nullptr) << "none is made after the shut-down";
}

TEST_F(StartupWiringTest, TheStoredDocumentReaderIsOnUnlessTheSettingSaysZero)
{
    const std::string document =
        "<TfrxReport><TfrxReportPage PaperWidth=\"58\" LeftMargin=\"0\" RightMargin=\"0\">"
        "<TfrxReportTitle Name=\"T\" Height=\"20\"><TfrxMemoView Name=\"M\" Width=\"200\" "
        "Height=\"18\" Text=\"stored\"/></TfrxReportTitle></TfrxReportPage></TfrxReport>";
    // Writes the settings, runs a start and reports whether the document could be read.
    // ReadTemplate takes no steps or context, so the switch reaches it through state that
    // InitializeContext sets.
    const auto readAfterStart = [&](const std::string &settings) {
        WriteSettings(settings);
        TShellStartupSteps steps(context, values);
        steps.InitializeContext();
        return reports::ReadTemplate(document, "POS单据报表", "start").has_value();
    };
    EXPECT_TRUE(readAfterStart("TillBookCode=1001\n"));
    // Begun after the first read, so the single warning counted belongs to the start with the
    // setting at 0. The last start shows that 1 turns the reader on again.
    testsupport::LogCapture log;
    EXPECT_FALSE(readAfterStart("TillBookCode=1001\nReadStoredTemplates=0\n"));
    EXPECT_EQ(log.Count("WARN"), 1u);
    EXPECT_TRUE(readAfterStart("TillBookCode=1001\nReadStoredTemplates=1\n"));
}

TEST_F(StartupWiringTest, TheDatabaseStepCopiesTheTemplateBesideTheProgramOrMakesTheDatabase)
{
    const std::filesystem::path built = testsupport::InBuild(BUILT_TEMPLATE_DATABASE);
    for (const bool beside : {true, false}) {
        SCOPED_TRACE(beside);
        // A new folder for each round, since the database made in the first would otherwise
        // already be there in the second.
        testsupport::TempDir folder;
        core::WriteFileAtomically(folder / "TillSettings.ini", "TillBookCode=1001\nTillBranchNum=3\n");
        if (beside)
            std::filesystem::copy_file(built, folder / "FrontTill.template.fdb");
        TAppContext own(config::AppPaths(folder.Path(), folder / "FrontTill"));
        testsupport::LogCapture log;
        {
            TShellStartupSteps steps(own, values);
            steps.InitializeContext();
            steps.CreateDatabasePool();
            steps.OpenLocalDatabase();
            ASSERT_NE(localdb::ShopDBPool(), nullptr);
            int recordedSteps = 0;
            localdb::ShopDBPool()->GetConnection() << "SELECT COUNT(*) FROM batch_sql_log",
                soci::into(recordedSteps);
            // Ends the transaction that the SELECT opened on the pool's connection.
            localdb::ShopDBPool()->GetConnection().commit();
            // The same count is expected in both rounds: a database copied from the template and
            // one made by the scripts must record the same steps.
            EXPECT_EQ(recordedSteps, 191);
        }
        const std::string templatePath = (folder / "FrontTill.template.fdb").string();
        // With the template present: one copy message, no fallback, no warning and no script
        // lines. Without it: no copy message, one fallback, which is also the only warning, and
        // script lines in the log.
        EXPECT_EQ(log.Count("已由数据库模板创建数据库: " + templatePath), beside ? 1u : 0u);
        EXPECT_EQ(log.Count("数据库模板无法使用，改由建库脚本创建数据库: " + templatePath),
                  beside ? 0u : 1u);
        EXPECT_EQ(log.Count("WARN"), beside ? 0u : 1u) << log.Text();
        EXPECT_EQ(log.Contains("[ExecuteSQL]"), !beside);
        EXPECT_TRUE(std::filesystem::exists(folder / "SHOPDATA_1001.FDB"));
    }
}

// The settings screen's full validation over the steps' own open database: the machine's gfix
// checks the file while the pool has let go of it, and the till reads on afterwards; another
// session on the database refuses it.
TEST_F(StartupWiringTest, TheFullValidationOnRequestChecksTheOpenDatabaseWithTheMachinesTools)
{
    core::WriteFileAtomically(dir / "TillSettings.ini", "TillBookCode=1001\nTillBranchNum=3\n");
    std::filesystem::copy_file(testsupport::InBuild(BUILT_TEMPLATE_DATABASE), dir / "FrontTill.template.fdb");
    testsupport::ScriptedPrompt prompt;
    TShellStartupSteps steps(context, values);
    steps.Prompt = &prompt;
    steps.InitializeContext();
    steps.CreateDatabasePool();
    steps.OpenLocalDatabase();
    localdb::TShopDBPool *pool = localdb::ShopDBPool();
    ASSERT_NE(pool, nullptr);
    {
        // The second session lives only in this block. While it is open the validation is refused,
        // and closing it lets the next call go through.
        const std::unique_ptr<soci::session> other = pool->CloneConnection();
        EXPECT_EQ(steps.ValidateDatabaseOnRequest(), localdb::kInUseByOthers);
    }
    EXPECT_EQ(steps.ValidateDatabaseOnRequest(), dbrepair::kValidationClean);
    int recordedSteps = 0;
    // Uses the pool pointer taken before the validation, so the same pool has to be connected
    // again by now.
    pool->GetConnection() << "SELECT COUNT(*) FROM batch_sql_log", soci::into(recordedSteps);
    pool->GetConnection().commit();
    EXPECT_EQ(recordedSteps, 191) << "the till reads on after the check";
    EXPECT_FALSE(std::filesystem::exists(dir / dbrepair::kRunningMarker));
}

} // namespace
} // namespace shell
