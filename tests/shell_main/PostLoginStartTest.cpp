// The post-login start: the timers it switches on, the clean-up of the work folders (files by
// age, old day folders, PosOrders left to its own hook, links never followed), the post-login
// hooks in order under their own guards, and the summary banner's growth texts.
#include "MainFixture.h"

#include "config/TenantLists.h"
#include "shell/PostLoginStart.h"
#include "devices/voice_access/PromptSoundPlayer.h"
#include "support/DeviceFakes.h"
#include "support/TempDir.h"

#include <chrono>
#include <fstream>

namespace shell::maintest {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Ages here count back from the fixture's clock and not from the day the tests run, so a file
// 15.01 days old stays just past a 15-day limit whenever the suite is started.
class PostLoginStartTest : public MainTest
{
protected:
    // Only names the folder; nothing is created until File() makes the parents of a path below it.
    fs::path Program() { return dir.Path() / "program"; }

    //! A file written `days` days before the test's clock.
    fs::path File(const fs::path &path, double days)
    {
        fs::create_directories(path.parent_path());
        // The stream is a temporary and closes at the end of this statement, so no later write can
        // move the time set below.
        std::ofstream(path) << "x";
        // The clock counts in days, so fractions work: 15.01 days is 15 days and 14.4 minutes.
        const auto millis = core::DateTimeToUnixMillis(clock->Now() - days, true);
        const auto system = std::chrono::system_clock::time_point(std::chrono::milliseconds(millis));
        // The file clock may have another epoch than the system clock, so the time point has to be
        // converted before it is set.
        fs::last_write_time(path, std::chrono::file_clock::from_sys(system));
        return path;
    }

    // The name of a day folder, such as 20240229. A folder's age is read from this name, so the
    // tests can put a fresh file into an old folder.
    std::string Day(int daysBack)
    {
        return core::FormatDateTime("yyyymmdd", core::IncDay(clock->Now(), -daysBack));
    }
};

// The work folders are filled on both sides of the age limits, cleaned once, and then checked path
// by path. The second part runs the same clean-up on an empty program folder.
TEST_F(PostLoginStartTest, WorkFoldersLoseOldFilesAndOldDayFoldersButNothingOutsideThem)
{
    const fs::path cashOld = File(Program() / "Cash" / "old.txt", 15.01);
    const fs::path cashNew = File(Program() / "Cash" / "new.txt", 14.5);
    // At 40 days this file is far over the limit, yet it stays: the clean-up takes old files lying
    // directly in Cash and does not go down into an ordinary subfolder.
    const fs::path cashSub = File(Program() / "Cash" / "sub" / "old.txt", 40);
    // The files in the day folders are one day old, so only the folder's name can decide. Of 199,
    // 250 and 301 days back only 250 goes: the range has an upper end as well as a lower one.
    const fs::path day250 = File(Program() / "Datas" / Day(250) / "a.dat", 1);
    const fs::path day199 = File(Program() / "Datas" / Day(199) / "a.dat", 1);
    const fs::path day301 = File(Program() / "Datas" / Day(301) / "a.dat", 1);
    const fs::path datasOld = File(Program() / "Datas" / "old.dat", 20);
    const fs::path backOld = File(Program() / "databack" / "b.fdb", 16);
    const fs::path orders = File(Program() / "PosOrders" / "o.json", 60);
    // a link out of a work folder: neither it nor its target goes
    const fs::path outside = File(dir.Path() / "outside" / "keep.txt", 90);
    fs::create_symlink(outside, Program() / "Cash" / "link.txt");
    // The link bears a day name of 260 days back, between the removed 250 and the kept 301, so its
    // name alone would make it a candidate. Following it would delete the outside folder.
    fs::create_directory_symlink(outside.parent_path(), Program() / "Datas" / Day(260));

    CleanWorkFolders(Program(), clock->Now());

    EXPECT_FALSE(fs::exists(cashOld));
    EXPECT_TRUE(fs::exists(cashNew));
    EXPECT_TRUE(fs::exists(cashSub));
    // The parent is checked because the day folder itself must go, not just the file in it.
    EXPECT_FALSE(fs::exists(day250.parent_path()));
    EXPECT_TRUE(fs::exists(day199));
    EXPECT_TRUE(fs::exists(day301));
    EXPECT_FALSE(fs::exists(datasOld));
    EXPECT_FALSE(fs::exists(backOld));
    EXPECT_TRUE(fs::exists(orders)) << "PosOrders waits for the order snapshots";
    EXPECT_TRUE(fs::exists(outside));
    EXPECT_TRUE(fs::is_symlink(Program() / "Cash" / "link.txt"));
    const std::string log = LogText();
    EXPECT_NE(log.find("PosOrders"), std::string::npos);

    // a program folder without work folders gets them
    const fs::path fresh = dir.Path() / "fresh";
    fs::create_directories(fresh);
    CleanWorkFolders(fresh, clock->Now());
    EXPECT_TRUE(fs::is_directory(fresh / "Cash"));
    EXPECT_TRUE(fs::is_directory(fresh / "PosOrders"));
}

// The throwing hook stands between two good ones: its error must end in the log, and the hook
// after it must still run.
TEST_F(PostLoginStartTest, StartAfterLoginArmsTheTimersCleansUpAndRunsTheHooksInOrder)
{
    std::vector<std::string> ran;
    RegisterPostLoginHook("recovery", [&] { ran.push_back("recovery"); });
    RegisterPostLoginHook("broken", [&] {
        ran.push_back("broken");
        throw std::runtime_error("坏了");
    });
    RegisterPostLoginHook(kOrderSnapshotsHook, [&] {
        ran.push_back("snapshots");
        fs::remove_all(Program() / "PosOrders");
    });
    // The clean-up leaves a 60-day-old file in PosOrders alone, so the folder's disappearance
    // below is the work of the snapshots hook.
    File(Program() / "PosOrders" / "o.json", 60);

    TMainWindowModel &m = Model();
    // Declared before the timers, which keep a plain pointer to it, so that it outlives them.
    testsupport::ManualScheduler scheduler;
    TMainTimersEnv timersEnv;
    timersEnv.Scheduler = &scheduler;
    auto dispatcher = std::make_shared<testsupport::QueueDispatcher>();
    timersEnv.Dispatcher = dispatcher;
    timersEnv.Clock = clock;
    timersEnv.VoiceEnable = 1;
    // The return type is spelled out because a body that only throws would deduce void. The throw
    // makes the heartbeat fail without a network, and that failure is what the test waits for
    // further down.
    timersEnv.CommonService = []() -> std::unique_ptr<ICommonRpcService> {
        throw std::runtime_error("no centre in this test");
    };
    TMainTimers t(m, std::move(timersEnv));
    TPostLoginEnv env;
    env.Window = &m;
    env.Timers = &t;
    env.ProgramDir = Program();
    env.Clock = clock;
    TPostLoginStart start(std::move(env));
    start.StartAfterLogin();

    EXPECT_TRUE(t.HeartbeatRunning());
    EXPECT_TRUE(t.DoneCommandRunning());
    EXPECT_FALSE(t.IdleRunning());
    EXPECT_FALSE(t.OmsRunning()) << "the cashier has no right to the online orders";
    EXPECT_EQ(ran, (std::vector<std::string>{"recovery", "broken", "snapshots"}));
    EXPECT_FALSE(fs::exists(Program() / "PosOrders"));
    // The log line joins the hook's name and the exception's text.
    EXPECT_NE(LogText().find("broken执行失败：坏了"), std::string::npos);
    // the heartbeat asks the centre on a thread of its own: its answer is awaited, so that the
    // thread is done before the test's log and folders go
    EXPECT_TRUE(dispatcher->RunUntil([&] { return t.HeartbeatFailures > 0; }));

    // the close event: every timer off
    t.StopAll();
    EXPECT_FALSE(t.HeartbeatRunning());
    EXPECT_FALSE(t.DoneCommandRunning());
    // Nothing may stay queued after the stop, or a callback could still reach a window that is
    // closing.
    EXPECT_EQ(scheduler.Pending(), 0u);
}

// Checks the growth text and colour alone first, then the whole banner built from one summary.
TEST_F(PostLoginStartTest, TheBannerShowsGrowthInItsColours)
{
    struct Case
    {
        double current;
        double last;
        const char *growth;
    };
    // Amounts as small as 0.0001 count as zero. On a zero base the text is fixed and has no
    // decimals: 100%, 0% or -100% by the current amount. Otherwise it is the difference over the
    // base: (150 - 100) / 100 gives 50.00%.
    const Case cases[] = {
        {100, 100, "0.00%"}, {50, 0.0001, "100%"}, {0.0001, 0.0002, "0%"},
        {150, 100, "50.00%"}, {50, 100, "-50.00%"}, {-5, 0, "-100%"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.current) + " / " + std::to_string(c.last));
        EXPECT_EQ(GrowthText(c.current, c.last), c.growth);
    }
    // The colour goes by the difference: none is green, and 0.002 is already enough for red.
    EXPECT_EQ(GrowthColour(0), "#00FF00");
    EXPECT_EQ(GrowthColour(0.002), "#FF0000");

    std::vector<std::string> asked;
    std::vector<std::string> shown;
    TPostLoginEnv env;
    env.Clock = clock;
    env.DownLoadPosCollect = true;
    env.ReadSummary = [&](const std::string &resource) -> std::optional<TBusinessSummary> {
        asked.push_back(resource);
        // Two pairs, current before last: yesterday 100 against 100 gives 0.00 and 0.00%, the
        // month 2000 against 1000 gives 1,000.00 and 100.00%.
        return TBusinessSummary{100, 100, 2000, 1000};
    };
    env.ShowBanner = [&](const std::string &html) { shown.push_back(html); };
    TPostLoginStart start(std::move(env));
    start.RefreshSummaryBanner();
    start.RefreshSummaryBanner(); // read once: the banner is kept
    EXPECT_EQ(asked, std::vector<std::string>{"POSCOLLECT20240304"});
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0],
              "昨日营业额比上月同一天增长<font color=\"#00FF00\">0.00</font>，百分比<font "
              "color=\"#00FF00\">0.00%</font>；本月营业额(截至昨日)比上月同期增长<font "
              "color=\"#FF0000\">1,000.00</font>，增长百分比<font color=\"#FF0000\">100.00%</font>。");
    EXPECT_EQ(BannerLeft(1024), 172);
}

// The window show's engines: the face lock runs the lock screen only when the branch asks for
// it and the login allowed it; the payment box of modes 2 and 3 starts through its link, and a
// box that cannot be loaded skips the voice; VoiceSoundType 1 loads the prompt player.
TEST_F(PostLoginStartTest, TheWindowShowLocksTheScreenAndTriesThePaymentBoxAndTheVoice)
{
    // The name is followed by five inputs and three expected results. BoxLoads is what the start
    // callback returns, so it has no effect for kinds 0 and 1, where the box is not started.
    struct Case
    {
        const char *Name;
        bool BranchFaceLock;
        bool LoginAllows;
        int PayBoxKind;
        int SoundType;
        bool BoxLoads;
        bool Locked;
        bool PayBoxStarted;
        bool PlayerLoaded;
    };
    const std::vector<Case> cases = {
        {"nothing configured", false, false, 0, 0, false, false, false, false},
        {"face lock of the branch and the login", true, true, 0, 0, false, true, false, false},
        {"face lock of the branch without the login's flag", true, false, 0, 0, false, false, false, false},
        {"the voice player", false, false, 0, 1, false, false, false, true},
        {"the payment box, then the voice", false, false, 2, 1, true, false, true, true},
        {"a payment box that cannot be loaded skips the voice", false, false, 2, 1, false, false, true, false},
        {"the payment box of kind 3", false, false, 3, 0, true, false, true, false},
        {"a box of kind 1 starts nothing", false, false, 1, 1, false, false, false, true},
    };
    for (const Case &c : cases) {
        int locks = 0;
        // Registered anew in each round, because the entry counts into that round's own variable.
        RegisterFeatureEntry(feature::kLockScreen, [&](const FeatureCall &) {
            ++locks;
            return 1;
        });
        TMainWindowModel &m = Model();
        // Set beforehand so that the lock has something to clear: the flag must fall when the lock
        // screen runs and stay up otherwise.
        m.InSetup = true;
        MainFlags().FaceLockAvailable = c.LoginAllows;
        TPostLoginEnv env;
        env.Window = &m;
        env.AlipayBCType = c.PayBoxKind;
        env.VoiceSoundType = c.SoundType;
        env.BranchFaceLock = [&] { return c.BranchFaceLock; };
        int boxStarts = 0;
        env.StartPaymentBox = [&] {
            // Counted before the result is given, so a box that fails to load still counts as
            // started.
            ++boxStarts;
            return c.BoxLoads;
        };
        testsupport::TempDir programDir;
        // The player takes the scheduler, the dispatcher and the output by reference, so they are
        // declared first and destroyed after it.
        testsupport::ManualScheduler scheduler;
        testsupport::QueueDispatcher dispatcher;
        devices::voice::TRecordingAudioOut out;
        devices::voice::TPromptSoundPlayer player(programDir.Path(), out, dispatcher, scheduler);
        env.LoadSoundPlayer = [&player] { return player.LoadBassLibrary(); };
        // The log grows over the rounds; only the part written from here on belongs to this case.
        const std::size_t before = LogText().size();
        TPostLoginStart(std::move(env)).WindowShowEngines();
        const std::string log = LogText().substr(before);
        EXPECT_EQ(locks, c.Locked ? 1 : 0) << c.Name;
        EXPECT_EQ(m.InSetup, !c.Locked) << c.Name;
        EXPECT_EQ(boxStarts, c.PayBoxStarted ? 1 : 0) << c.Name;
        EXPECT_EQ(player.Loaded(), c.PlayerLoaded) << c.Name;
        // Loading is what touches the output, so a skipped voice must leave no call on it.
        EXPECT_EQ(out.Calls().empty(), !c.PlayerLoaded) << c.Name;
        // An output is there: the load does not report a missing one.
        EXPECT_EQ(log.find("Error initializing audio!"), std::string::npos) << c.Name;
    }
    // The flag is shared beyond this test, so the last case's value must not stay behind.
    MainFlags().FaceLockAvailable = false;
}

// Both ways of starting the SDK record into one list: the report action passes true, the start
// after login passes false.
TEST_F(PostLoginStartTest, TheTwoColourSdkStartsAfterLoginAndAgainWithItsTemplatesFromTheReportAction)
{
    std::vector<bool> starts;
    TMainWindowEnv windowEnv = Env();
    windowEnv.StartCouponSdk = [&](bool withTemplates) {
        starts.push_back(withTemplates);
        return std::string("getTemplateType-failt:401");
    };
    // Captured by reference, so the tenant's answer can change after the window has taken over its
    // environment.
    bool cardType = false;
    windowEnv.TenantSwitch = [&](const char *list) {
        // Compared as strings, since comparing the bare pointers would test addresses and not the
        // list's name.
        return cardType && std::string(list) == config::tenantlist::AnyCardType;
    };
    TMainWindowModel window(std::move(windowEnv));
    window.ReportAction();
    EXPECT_TRUE(starts.empty()) << "only the card-type tenants download the templates";
    cardType = true;
    EXPECT_EQ(window.ReportAction(), "getTemplateType-failt:401") << "the download's own result";
    EXPECT_EQ(starts, std::vector<bool>{true});

    TPostLoginEnv env;
    env.ProgramDir = Program();
    env.StartCouponSdk = [&](bool withTemplates) {
        starts.push_back(withTemplates);
        // Thrown after the call is recorded: the start must be seen to have been tried, and its
        // error must reach the log without leaving StartCouponSdk.
        throw std::runtime_error("分店资源读取失败");
    };
    TPostLoginStart start(std::move(env));
    start.StartCouponSdk(false);
    EXPECT_EQ(starts, (std::vector<bool>{true, false}));
    EXPECT_NE(LogText().find("初始化 masf_pos_sdk失败：分店资源读取失败"), std::string::npos);
}

} // namespace
} // namespace shell::maintest
