// The main window's timers on the manual scheduler, with the heartbeat and count jobs over real
// HTTP against the tenant server on loopback: the tick rule, the echo parsing, jobs that overlap,
// the online switch, the broadcast queue and its commands, the idle countdown and the
// online-order voice reminders.
#include "MainFixture.h"

#include "config/Config.h"
#include "config/PosConfig.h"
#include "localdb/retail/LocalPosMachineService.h"
#include "support/DeviceSettings.h"
#include "support/Eventually.h"
#include "shell/messages/UnreadPagerModel.h"
#include "shell/wiring/MessageWiring.h"
#include "shell/wiring/SyncWiring.h"
#include "shell/SaleFrameAdapter.h"
#include "sale/innerorder/InnerOrderMode.h"
#include "config/TenantLists.h"
#include "localdb/items/LocalPOSItemService.h"
#include "localdb/storematrix/LocalStoreMatrixService.h"
#include "services/retail/RetailPosRpcService.h"
#include "services/rpc/SynchRpcService.h"

#include <algorithm>
#include <chrono>

namespace shell::maintest {
namespace {

using namespace std::chrono_literals;
using Caller = THostServices::Caller;

// Adds to the main window a server on loopback, a scheduler that moves only when told, and a
// dispatcher the test pumps itself. Time, replies and their delivery can thus be stepped
// separately: Advance() fires timers, the job talks HTTP on its own thread, and its report arrives
// when the dispatcher runs.
class MainTimersTest : public MainTest
{
protected:
    void SetUp() override
    {
        MainTest::SetUp();
        server.Tenant("1001");
        // Port 0 lets the system pick a free port; the real number is read back through
        // center.Port() below, so the server must be started before the callers are set.
        center.Start(0);
        config::TClientBizServer section;
        section.KivRetailIp = "127.0.0.1";
        section.TundraOMSIP = "127.0.0.1";
        host = &hosts.MakeHost(section);
        // Heartbeat and messages go through Retail, the order counts through Oms. Tests that need
        // the Sync caller point it at the server themselves.
        for (Caller which : {Caller::Retail, Caller::Oms})
            host->CallerOf(which).Update([&](services::TJsonCallerSettings &s) {
                s.Host = "127.0.0.1";
                s.Port = center.Port();
                s.GzipRequest = false;
            });
        // SetUser gives this user the number 6, which goes out with each heartbeat.
        SetUser("张三");
        // The sale screen is opened and left again, so each test begins on the tile page; tests
        // about the sale screen call ShowFrame once more.
        Model().ShowFrame(kSaleFrameClass);
        model->LeaveFrame(kTilePage);
    }

    void TearDown() override
    {
        // Jobs still in flight finish against this test's host before it goes.
        timers.reset();
        // Jobs the tests started by hand use the host and the dispatcher as well, so they end
        // before the base takes the model and the context away.
        jobs.Shutdown();
        MainTest::TearDown();
    }

    // Builds the environment by value, so a test can replace single callbacks before the timers
    // are made. The callbacks write to fixture members, and those stay valid until the timers are
    // reset in TearDown.
    TMainTimersEnv TimersEnv()
    {
        TMainTimersEnv env;
        env.Scheduler = &scheduler;
        env.Dispatcher = dispatcherPtr;
        env.Clock = clock;
        env.Voice = &voice;
        // Each poll gets a service made from the host as it is at that moment, so changed caller
        // settings apply to the next poll.
        env.CommonService = [this] { return CoCommonRpcService::Create(*host); };
        env.RenewToken = [this] { ++renewals; };
        env.Engines = [this] { return engines; };
        env.DropCache = [this](const std::string &key) { dropped.push_back(key); };
        // Answers false, that is "not touched", so on the tile page a countdown ends only through
        // UserInput() or by running out.
        env.PollIdleCountdown = [this](int n) {
            shownCountdown.push_back(n);
            return false;
        };
        env.HideIdleCountdown = [this] { calls.push_back("hide"); };
        env.VoiceEnable = 1;
        env.VoiceOptions.VoiceCount = 1;
        env.VoiceOptions.SelfCount = 1;
        env.VoiceOptions.ReturnCount = 1;
        env.VoiceOptions.TrainCount = 1;
        return env;
    }

    // A second call replaces the timers together with their queue, failure count and last order
    // counts. The reference from the first call is dead afterwards.
    TMainTimers &Timers(TMainTimersEnv env)
    {
        timers = std::make_unique<TMainTimers>(*model, std::move(env));
        return *timers;
    }
    TMainTimers &Timers() { return Timers(TimersEnv()); }

    // Gives the raw parameter text of each heartbeat in the order the server received them, which
    // lets a test match position to tick.
    std::vector<std::string> EchoCommands()
    {
        std::vector<std::string> out;
        for (const auto &call : server.JournalOf("PosEchoRPC.echoServer"))
            out.push_back(call.ParamsText);
        return out;
    }

    // Counts from the start of the test, not from the call, and is content with more than n. It
    // runs the dispatcher while waiting, so reports are also handled here; false means the wait
    // ran out.
    bool WaitForEchoes(std::size_t n)
    {
        return dispatcher.RunUntil([&] { return server.JournalOf("PosEchoRPC.echoServer").size() >= n; });
    }

    // Declared before the tenant server, which is built on it and so has to be destroyed first.
    fakecenter::FakeCenter center;
    // its default paths hold the online-order counts' "/tundraOMS/json"
    fakecenter::TenantServer server{center};
    shell::testing::HostFixture hosts;
    // Gives a second job callers of its own, so that it does not share any with a job still
    // waiting for its reply.
    shell::testing::HostFixture secondHosts;
    THostServices *host = nullptr;
    testsupport::ManualScheduler scheduler;
    // Shared, since jobs get the pointer to post their report; the reference below is shorthand
    // for the same object and has to follow it.
    std::shared_ptr<testsupport::QueueDispatcher> dispatcherPtr =
        std::make_shared<testsupport::QueueDispatcher>();
    testsupport::QueueDispatcher &dispatcher = *dispatcherPtr;
    //! The runner of the jobs the tests start by hand (the timers have their own).
    platform::ThreadJobRunner jobs;
    RecordingVoice voice;
    // The timers receive this same object, so a test can change its switches and read its log
    // while they run.
    std::shared_ptr<RecordingEngines> engines = std::make_shared<RecordingEngines>();
    std::vector<std::string> dropped;
    std::vector<int> shownCountdown;
    int renewals = 0;
};

// The counter starts at 3, so the tick at login is number 3 and the first multiple of five is
// reached two beats later. Eight beats cover ticks 3 to 10 and with them two rounds of commands
// and renewal.
TEST_F(MainTimersTest, TheFirstTickRunsAtLoginAndEveryFifthAsksForCommandsAndRenewsTheToken)
{
    TMainTimers &t = Timers();
    t.StartHeartbeat();
    EXPECT_TRUE(t.HeartbeatRunning());
    ASSERT_TRUE(WaitForEchoes(1));
    // Each beat is waited for before the clock moves on; otherwise two jobs could reach the server
    // in swapped order and the positions checked below would mean nothing.
    for (int i = 0; i < 7; ++i) {
        scheduler.Advance(kHeartbeatInterval);
        ASSERT_TRUE(WaitForEchoes(static_cast<std::size_t>(i + 2)));
    }
    const std::vector<std::string> sent = EchoCommands();
    ASSERT_EQ(sent.size(), 8u);
    // ticks 3 .. 10: the commands on 5 (the third beat, 60 seconds after login) and 10
    for (std::size_t i = 0; i < sent.size(); ++i) {
        // Position i belongs to tick i + 3, so 2 is tick 5 and 7 is tick 10.
        const bool withCommands = i == 2 || i == 7;
        EXPECT_EQ(sent[i].find(kHeartbeatCommands) != std::string::npos, withCommands) << i;
        EXPECT_NE(sent[i].find("6"), std::string::npos) << "the user's number goes along";
    }
    EXPECT_EQ(renewals, 2);
    // 3 at the start plus eight beats: the counter already holds the number of the next tick.
    EXPECT_EQ(t.HeartbeatTick, 11);
    // The echo may be in the server's journal before its report has been handled, so the
    // dispatcher runs on until the indicator turns.
    dispatcher.RunUntil([&] { return model->OnlineIndicator; });
    EXPECT_TRUE(model->OnlineIndicator);
}

// A renewal that falls due while the database is held is remembered, not skipped. In "held for
// three beats" it is due at tick 5, position 2, and runs at position 5, the first free beat; tick
// 10 then brings the regular second one.
TEST_F(MainTimersTest, TheRenewalWaitsForTheFirstTickAfterTheDatabaseIsFreeAgain)
{
    // the database held (the item cache's fill) at the beats of ticks 3 .. 10 as marked
    struct TCase
    {
        const char *Name;
        // One entry for each beat, starting with the one at login; the position is the tick less
        // 3.
        std::vector<bool> Busy;
        int Renewals;
        //! the renewals run so far after each beat
        std::vector<int> After;
    };
    // clang-format off
    const TCase cases[] = {
        {"never held",            {false, false, false, false, false, false, false, false}, 2, {0, 0, 1, 1, 1, 1, 1, 2}},
        {"held at the fifth",     {false, false, true,  false, false, false, false, false}, 2, {0, 0, 0, 1, 1, 1, 1, 2}},
        {"held for three beats",  {false, true,  true,  true,  true,  false, false, false}, 2, {0, 0, 0, 0, 0, 1, 1, 2}},
        {"held across the tenth", {false, false, true,  true,  true,  true,  true,  true},  0, {0, 0, 0, 0, 0, 0, 0, 0}},
    };
    // clang-format on
    for (const TCase &c : cases) {
        // The counter belongs to the fixture and would otherwise carry over from the case before.
        renewals = 0;
        // Captured by reference below, so the answer about the database follows the loop. The loop
        // has to use this same variable and not one of its own.
        std::size_t beat = 0;
        TMainTimersEnv env = TimersEnv();
        env.DatabaseBusy = [&] { return c.Busy[beat]; };
        TMainTimers &t = Timers(std::move(env));
        std::vector<int> after;
        t.StartHeartbeat(); // the first tick, at the login
        after.push_back(renewals);
        for (beat = 1; beat < c.Busy.size(); ++beat) {
            scheduler.Advance(kHeartbeatInterval);
            // Read straight after the clock moves, without waiting for the server: the renewal is
            // decided in the tick itself and does not depend on the reply.
            after.push_back(renewals);
        }
        EXPECT_EQ(after, c.After) << c.Name;
        EXPECT_EQ(renewals, c.Renewals) << c.Name;
        // Only "held across the tenth" ends without a renewal, and there the request is still
        // pending. Ticks 5 and 10 both asked for it, yet it is a single flag.
        EXPECT_EQ(t.RenewalDue, c.Renewals == 0) << c.Name;
        // The callback refers to this round's variables, and beat is now past the end of the
        // table, so the timers must go before anything can ask again.
        timers.reset();
    }
}

// The text is split at semicolons into count, a second field that no result here reflects,
// commands, posEnabled and notDelete. Missing trailing fields read as empty.
TEST_F(MainTimersTest, EchoTextsAreReadFieldByField)
{
    struct Case
    {
        const char *text;
        int count;
        const char *commands;
        const char *posEnabled;
        const char *notDelete;
    };
    // The count reads leading digits: "12abc" gives 12 and "abc" gives 0. -1 means no count,
    // either because the field is NULL or because there are too few fields, as in "1;2". NULL in
    // the commands becomes empty, and blanks or line ends around the text do not reach the values.
    const Case cases[] = {
        {"5;NULL;PRICE_ADJUSTMENT,CLOSE;true;true", 5, "PRICE_ADJUSTMENT,CLOSE", "true", "true"},
        {"  0;NULL;;true;false \n", 0, "", "true", "false"},
        {"NULL;NULL;NULL", -1, "", "", ""},
        {"12abc;;POLICY;false", 12, "POLICY", "false", ""},
        {"abc;x;C1;;", 0, "C1", "", ""},
        {"1;2", -1, "", "", ""},
        {"", -1, "", "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const THeartbeatReport r = ParseEchoText(c.text);
        // True even for texts that cannot be read: a reply did arrive, so it must not count
        // towards going offline.
        EXPECT_TRUE(r.Success);
        EXPECT_EQ(r.MessageCount, c.count);
        EXPECT_EQ(r.Commands, c.commands);
        EXPECT_EQ(r.PosEnabled, c.posEnabled);
        EXPECT_EQ(r.NotDelete, c.notDelete);
    }
    // An unreadable text leaves its trace in the log, not in the report.
    EXPECT_NE(LogText().find("心跳检测返回内容无法解析：1;2"), std::string::npos);
}

// Runs the jobs without the timers, so what is checked is the way from HTTP reply to report: each
// job answers once through the dispatcher, with its own reply.
TEST_F(MainTimersTest, HeartbeatAndCountJobsReportOverHttpEachInTheOrderOfItsReply)
{
    const auto service = [this] { return CoCommonRpcService::Create(*host); };
    std::vector<THeartbeatReport> beats;
    const auto onBeat = [&](const THeartbeatReport &r) { beats.push_back(r); };

    // The server gives the commands as a list; the report carries them joined by commas, in the
    // form that the timers split again.
    server.Tenant("1001").SetEchoServerResult(
        {{"messageCount", 5},
         {"posEnabled", true},
         {"notDelete", true},
         {"commands", {{"list", {"PRICE_ADJUSTMENT", "CLOSE"}}}}});
    StartRemoteHeartbeat(jobs, 6, "", service, dispatcherPtr, onBeat);
    ASSERT_TRUE(dispatcher.RunUntil([&] { return beats.size() == 1; }));
    EXPECT_TRUE(beats[0].Success);
    EXPECT_EQ(beats[0].MessageCount, 5);
    EXPECT_EQ(beats[0].Commands, "PRICE_ADJUSTMENT,CLOSE");
    EXPECT_EQ(beats[0].PosEnabled, "true");

    // a server error is a failed beat
    server.PlanFault("PosEchoRPC.echoServer", {});
    StartRemoteHeartbeat(jobs, 6, "", service, dispatcherPtr, onBeat);
    ASSERT_TRUE(dispatcher.RunUntil([&] { return beats.size() == 2; }));
    EXPECT_FALSE(beats[1].Success);
    // A failed beat carries no count, so it cannot be taken for "no unread messages".
    EXPECT_EQ(beats[1].MessageCount, -1);
    EXPECT_TRUE(beats[1].Commands.empty());

    // two jobs in flight at once, the first one's reply held back
    beats.clear();
    server.Tenant("1001").SetEchoServerResult(
        {{"messageCount", 1}, {"posEnabled", true}, {"notDelete", true}});
    fakecenter::TenantFault slow;
    slow.What = fakecenter::TenantFault::Kind::Delay;
    // Long enough for the second job to start and report while the first is still waiting, and
    // within the time limits of the waits below.
    slow.DelayMs = 2500;
    server.PlanFault("PosEchoRPC.echoServer", slow);
    // The journal still holds the beats from above, so the new call is recognised by the increase.
    const std::size_t before = server.JournalOf("PosEchoRPC.echoServer").size();
    StartRemoteHeartbeat(jobs, 6, "", service, dispatcherPtr, onBeat);
    // Waited for without running the dispatcher: no report is taken before both jobs run.
    ASSERT_TRUE(testsupport::Eventually(
        [&] { return server.JournalOf("PosEchoRPC.echoServer").size() >= before + 1; }, 3s));
    // The first request must have arrived before the result is changed below. Its reply is then
    // settled with count 1, and the 2 can only belong to the second job.
    ASSERT_EQ(server.JournalOf("PosEchoRPC.echoServer").size(), before + 1);
    server.Tenant("1001").SetEchoServerResult(
        {{"messageCount", 2}, {"posEnabled", true}, {"notDelete", true}});
    // the second job goes through callers of its own, as a later tick's copies would
    THostServices &second = secondHosts.MakeHost(config::TClientBizServer{});
    // This host was made from an empty section, so address, port and path are all given here.
    second.CallerOf(Caller::Retail).Update([&](services::TJsonCallerSettings &s) {
        s.Host = "127.0.0.1";
        s.Port = center.Port();
        s.Path = "/tundra-retail-pos/JSON-RPC";
        s.GzipRequest = false;
    });
    // The reference captured here stays valid because the host comes from a fixture member; the
    // job is waited for below in any case.
    StartRemoteHeartbeat(jobs, 6, "", [&second] { return CoCommonRpcService::Create(second); },
                         dispatcherPtr, onBeat);
    // each job reports its own reply as it arrives: the later job's first, the held-back one after
    ASSERT_TRUE(dispatcher.RunUntil([&] { return beats.size() >= 1; }, 5000ms));
    EXPECT_EQ(beats[0].MessageCount, 2) << "the second job reports while the first still waits";
    ASSERT_TRUE(dispatcher.RunUntil([&] { return beats.size() == 2; }, 8000ms));
    EXPECT_EQ(beats[1].MessageCount, 1);
    EXPECT_TRUE(beats[0].Success && beats[1].Success);

    // the online-order counts
    std::vector<TOrderCountReport> counts;
    server.Tenant("1001").SetOrderCountResult({{"newOrderCount", 2},
                                               {"refundOrderCount", 1},
                                               {"exceptionOrderCount", 0},
                                               {"selfOrderCount", 3}});
    StartOrderCount(jobs, "1001", 7, service, dispatcherPtr,
                    [&](const TOrderCountReport &r) { counts.push_back(r); });
    ASSERT_TRUE(dispatcher.RunUntil([&] { return counts.size() == 1; }));
    // The total is new orders plus self-service orders, 2 + 3 = 5. The refund is reported beside
    // it and not added, otherwise this would be 6.
    EXPECT_EQ(counts[0].Total, 5);
    EXPECT_EQ(counts[0].Refund, 1);
    EXPECT_EQ(counts[0].Exception, 0);
    EXPECT_EQ(counts[0].SelfService, 3);
    // The log shows the four numbers as the server sent them, not the total.
    EXPECT_NE(LogText().find("在线订单检测返回数量[2][1][0][3]"), std::string::npos);
    // a reply without a result reports nothing
    server.Tenant("1001").SetOrderCountResult(nullptr);
    StartOrderCount(jobs, "1001", 7, service, dispatcherPtr,
                    [&](const TOrderCountReport &r) { counts.push_back(r); });
    // To prove that no report comes, the job is first brought to its end and then everything it
    // may have posted is run; a mere wait would prove nothing.
    jobs.Shutdown();
    dispatcher.RunPending();
    // Two requests against one report: the second job did ask, and its empty reply was left out.
    EXPECT_EQ(server.JournalOf("cobaltOrderRpc.countOrder").size(), 2u);
    EXPECT_EQ(counts.size(), 1u);
}

// Destroying the timers has to block until their running poll is done, however slow the reply.
TEST_F(MainTimersTest, TheTimersEndOnlyAfterThePollTheyStartedHasEnded)
{
    // The factory's copy in the job is what calls the host: while it lives, the job may still be
    // calling through callers the window is about to destroy.
    // A reply slower than the bound a job runner gives its jobs at shutdown is waited for too.
    std::size_t polls = 0;
    for (const int delayMs : {300, 3300}) {
        SCOPED_TRACE(delayMs);
        // A copy of this pointer sits in the service factory, so its use count shows whether any
        // copy of the factory is still alive.
        const auto token = std::make_shared<int>(0);
        TMainTimersEnv env = TimersEnv();
        env.CommonService = [this, token] {
            (void)token;
            return CoCommonRpcService::Create(*host);
        };
        fakecenter::TenantFault slow;
        slow.What = fakecenter::TenantFault::Kind::Delay;
        slow.DelayMs = delayMs;
        server.PlanFault("PosEchoRPC.echoServer", slow);
        // The environment is moved, not copied; a copy left in the test would hold the token and
        // keep the count above 1.
        Timers(std::move(env)).StartHeartbeat();
        // Called while the reply is still held back, so this line takes about as long as the
        // delay.
        timers.reset();
        EXPECT_EQ(token.use_count(), 1) << "a heartbeat job outlived the timers";
        // The journal runs on over both rounds, so 1 is expected after the first and 2 after the
        // second: the poll was finished, not cancelled before it was sent.
        EXPECT_EQ(server.JournalOf("PosEchoRPC.echoServer").size(), ++polls);
    }
}

// Reports are handed in directly, without a server, so each step of the failure count can be
// checked. The switch needs four failures without a success in between, while one success is
// enough to go back online.
TEST_F(MainTimersTest, FourFailuresInARowGoOfflineAndTheNextSuccessOnline)
{
    TMainTimers &t = Timers();
    // The count of -1 and the empty fields keep this report from touching the unread count or the
    // queue.
    const THeartbeatReport ok{true, -1, "", "", ""};
    const THeartbeatReport failed{};
    t.OnHeartbeat(ok);
    EXPECT_TRUE(model->OnlineIndicator);
    EXPECT_TRUE(frame.indicator);
    // Three failures stay below the limit. With the three after the success there are six in all,
    // yet the till stays online, because the success in between set the count back to 0.
    for (int i = 0; i < 3; ++i)
        t.OnHeartbeat(failed);
    t.OnHeartbeat(ok); // resets the count
    EXPECT_EQ(t.HeartbeatFailures, 0);
    for (int i = 0; i < 3; ++i)
        t.OnHeartbeat(failed);
    EXPECT_TRUE(context->IsOnline);
    t.OnHeartbeat(failed);
    EXPECT_FALSE(context->IsOnline);
    EXPECT_FALSE(context->ServerOnline);
    EXPECT_FALSE(model->OnlineIndicator);
    EXPECT_FALSE(frame.indicator);
    // A fifth failure while already offline must not log the switch again; the log count below
    // expects a single one.
    t.OnHeartbeat(failed);
    t.OnHeartbeat(ok);
    EXPECT_TRUE(context->IsOnline);
    EXPECT_TRUE(model->OnlineIndicator);
    const std::string log = LogText();
    // Counts how often a text occurs in the log, moving on one byte after each hit.
    const auto count = [&](const std::string &text) {
        std::size_t n = 0;
        for (auto at = log.find(text); at != std::string::npos; at = log.find(text, at + 1))
            ++n;
        return n;
    };
    // Once for the first good beat, though the context was marked online in SetUp, and once for
    // the return after the failures.
    EXPECT_EQ(count("切换为联机"), 2u);
    EXPECT_EQ(count("切换为脱机"), 1u);
}

// Commands named by the server and the two switches take different ways into the queue: a named
// command already waiting is not added again, whereas the switches add theirs with each report.
TEST_F(MainTimersTest, HeartbeatCommandsAreQueuedOnceAndTheCloseSwitchesOnlyWhenFalse)
{
    TMainTimers &t = Timers();
    t.OnHeartbeat({true, 3, "PRICE_ADJUSTMENT", "true", "true"});
    // The blanks around the text are removed before comparing, so PRICE_ADJUSTMENT is recognised
    // as queued and only POLICY is added. The empty switches do not count as "false".
    t.OnHeartbeat({true, 3, " PRICE_ADJUSTMENT,POLICY ", "", ""});
    EXPECT_EQ(t.BroadcastQueue, (std::vector<std::string>{"PRICE_ADJUSTMENT", "POLICY"}));
    t.OnHeartbeat({true, 3, "", "false", "true"});
    // posEnabled "false" adds CLOSE, here for the second time, and notDelete "false" adds
    // CLOSE_DEL behind it.
    t.OnHeartbeat({true, 3, "", "false", "false"});
    EXPECT_EQ(t.BroadcastQueue, (std::vector<std::string>{"PRICE_ADJUSTMENT", "POLICY", "CLOSE",
                                                          "CLOSE", "CLOSE_DEL"}));
    // the unread count reaches the frame only once it is set up
    EXPECT_EQ(frame.unread, -1);
    frame.setUp = true;
    t.OnHeartbeat({true, 4, "", "", ""});
    EXPECT_EQ(frame.unread, 4);
    // Neither the unread count nor empty switches add to the queue, so it keeps its five entries.
    EXPECT_EQ(t.BroadcastQueue.size(), 5u);
}

// Follows one queue through three states: sale screen being entered, checkout running, and free.
// In the first two nothing may reach the engines and the command has to stay queued.
TEST_F(MainTimersTest, DataCommandsWaitForTheSaleScreenAndItsCheckoutAndRefreshItsItems)
{
    TMainTimers &t = Timers();
    t.BroadcastQueue = {"PRICE_ADJUSTMENT"};
    model->EnteringSaleScreen = true;
    t.ApplyBroadcastCommands();
    EXPECT_TRUE(engines->calls.empty());
    EXPECT_NE(LogText().find("程序进入收银页面， 停止处理广播"), std::string::npos);

    model->EnteringSaleScreen = false;
    frame.setUp = true;
    frame.checkout = true;
    model->ShowFrame(kSaleFrameClass);
    t.ApplyBroadcastCommands();
    EXPECT_TRUE(engines->calls.empty());
    EXPECT_NE(LogText().find("正在结账，暂不应用广播"), std::string::npos);
    // Stopping early must leave both marks off, or later runs would believe a broadcast is still
    // being applied.
    EXPECT_FALSE(t.ProcessingBroadcast);
    EXPECT_FALSE(MainFlags().PriceAdjustmentInProgress);

    frame.checkout = false;
    // Showing the frame left entries of its own; after this the log holds just what the broadcast
    // causes.
    frame.calls.clear();
    t.BroadcastQueue.push_back("POLICY");
    t.ApplyBroadcastCommands();
    EXPECT_TRUE(t.BroadcastQueue.empty());
    // Each command is a complete run with its own start, login and finish, so a failure in one
    // does not undo the one before it.
    EXPECT_EQ(engines->calls,
              (std::vector<std::string>{"start", "login", "download PRICE_ADJUSTMENT", "finish",
                                        "start", "login", "download POLICY", "finish"}));
    // Each command hands its downloaded set to the frame instead of asking for a full refresh.
    EXPECT_EQ(frame.calls, (std::vector<std::string>{"refresh set", "refresh set"}));
    // The first two names appear twice, once for each command; the five that follow them at the
    // end come with POLICY.
    EXPECT_EQ(dropped, (std::vector<std::string>{"消费卡参数", "分级价格", "消费卡参数",
                                                 "分级价格", "赠送促销", "超额奖励", "超量特价单",
                                                 "促销特价单", "超额折扣"}));
    const auto finished = server.JournalOf("PosBroadcastRPC.finishCommand");
    // The server is told about each command separately, with the command and the machine id in the
    // parameters.
    ASSERT_EQ(finished.size(), 2u);
    EXPECT_NE(finished[1].ParamsText.find("POLICY"), std::string::npos);
    EXPECT_NE(finished[1].ParamsText.find("T-1"), std::string::npos);
    const std::string log = LogText();
    EXPECT_LT(log.find("开始刷新商品缓存[POLICY]"), log.find("完成刷新商品缓存[POLICY]"));
    EXPECT_NE(log.find("广播指令处理完成[POLICY]"), std::string::npos);
}

// While a broadcast is applied, a requisition from the sale screen has to be refused. The download
// hook is used to press the button at exactly that moment, on the same thread.
TEST_F(MainTimersTest, TheSaleScreensRequisitionWaitsWhileTheBroadcastIsApplied)
{
    TSaleFrameAdapter sale(*context);
    sale.SetPrompt(&prompt);
    sale::TInnerOrderMode &requisition = sale.Model().InnerOrder();
    // Refers to the callback the adapter installed, so each call asks for the state at that time.
    const std::function<bool()> &applying = requisition.Env().BroadcastRunning;
    // Calling an empty function would throw, so its presence is checked before anything uses it.
    ASSERT_TRUE(applying);
    // The loss-report tile's requisition that passes every other check: storehouse, branch,
    // reason and a line.
    context->Session().LossReport = true;
    // With every other condition met, the running broadcast is the one reason left for a refusal,
    // so the message below can come from nothing else.
    model::TPosMachine machine;
    machine.StorehouseNum = 1;
    sale.Model().SetPosMachine(machine);
    requisition.Info.BranchNum = 2;
    requisition.Info.ReasonName = "报损";
    requisition.Info.ReasonCode = "01";
    auto order = std::make_unique<model::TPosOrder>();
    order->SetPosOrderDetailArray(std::make_unique<model::TPosOrderDetailArray>());
    order->PeekPosOrderDetailArray()->Add()->ItemNum = 1;
    sale.Model().ReplaceCurrentOrder(std::move(order));

    std::vector<std::string> seen;
    engines->duringDownload = [&](const std::string &command) {
        seen.push_back(command + (applying() ? " applying" : " idle"));
        // The button is pressed during the first download alone, which is why one message is
        // scripted although two commands run.
        if (seen.size() == 1) {
            EXPECT_TRUE(sale.Actions().Run("actInnerOrder"));
        }
    };
    prompt.ExpectMessage("程序正在应用商品广播，请晚点操作或者同步数据同步下载数据后，再继续处理！");
    TMainTimers &t = Timers();
    EXPECT_FALSE(applying());
    t.BroadcastQueue = {"ITEM", "PRICE_ADJUSTMENT"};
    t.ApplyBroadcastCommands();
    EXPECT_FALSE(applying());
    // The order is still there and the log shows no submission: the refusal came before any work
    // on it.
    EXPECT_NE(sale.Model().PeekCurrentOrder(), nullptr);
    EXPECT_EQ(LogText().find("开始提交内部申请单"), std::string::npos);
    // a download that fails ends the application too
    t.BroadcastQueue = {"ITEM"};
    engines->raises = true;
    prompt.ExpectMessage("下载基础资料错误[连接中断]！");
    t.ApplyBroadcastCommands();
    // The mark must also go off when a download raises, or requisitions would stay blocked for
    // good.
    EXPECT_FALSE(applying());
    EXPECT_EQ(seen, (std::vector<std::string>{"ITEM applying", "PRICE_ADJUSTMENT applying",
                                              "ITEM applying"}));
    EXPECT_TRUE(prompt.AllAnswered());
    context->Session().LossReport = false;
}

// A command leaves the queue only when it has been carried out. Failure, refused login, an open
// item picker and recent input all leave it waiting for the next quiet period.
TEST_F(MainTimersTest, ACommandThatFailsStaysQueuedAndTheNextIdlePeriodTriesAgain)
{
    TMainTimers &t = Timers();
    t.BroadcastQueue = {"POLICY", "ITEM"};
    engines->raises = true;
    // One message is scripted for two queued commands: the run ends at the first failure and does
    // not try ITEM.
    prompt.ExpectMessage("下载基础资料错误[连接中断]！");
    t.ApplyBroadcastCommands();
    EXPECT_EQ(t.BroadcastQueue, (std::vector<std::string>{"POLICY", "ITEM"}));
    EXPECT_FALSE(t.ProcessingBroadcast);
    EXPECT_FALSE(MainFlags().PriceAdjustmentInProgress);
    EXPECT_NE(LogText().find("下载基础资料错误[连接中断]！"), std::string::npos);

    engines->raises = false;
    // A refused login keeps the queue as well, but without a message to the cashier.
    engines->refuseLogin = true;
    t.ApplyBroadcastCommands();
    EXPECT_EQ(t.BroadcastQueue.size(), 2u);

    // the command timer fires after ten quiet seconds and works the queue
    engines->refuseLogin = false;
    t.StartHeartbeat();
    // The timer counts from StartHeartbeat here, so one full interval brings the first firing,
    // which works off both commands.
    scheduler.Advance(kDoneCommandInterval);
    EXPECT_TRUE(t.BroadcastQueue.empty());
    // with the item picker open the timer leaves the queue alone
    t.BroadcastQueue = {"POLICY"};
    context->Session().ItemPickerOpen = true;
    scheduler.Advance(kDoneCommandInterval);
    EXPECT_EQ(t.BroadcastQueue.size(), 1u);
    context->Session().ItemPickerOpen = false;
    // input re-arms the timer: nine seconds, input, nine more seconds: still queued
    scheduler.Advance(9000ms);
    t.UserInput();
    scheduler.Advance(9000ms);
    EXPECT_EQ(t.BroadcastQueue.size(), 1u);
    scheduler.Advance(1000ms);
    EXPECT_TRUE(t.BroadcastQueue.empty());
    EXPECT_TRUE(prompt.AllAnswered());
    t.StopAll();
    // The clock moved 10 + 10 + 9 + 9 + 1 = 39 seconds, which covers the beat at login and the one
    // after 30. Both requests should have arrived before the test ends.
    dispatcher.RunUntil([&] { return server.JournalOf("PosEchoRPC.echoServer").size() >= 2; });
}

// Each block makes new timers with an empty queue, but the database, the frame and the process
// record carry over, so the order of the blocks matters.
TEST_F(MainTimersTest, CloseCommandsEndTheTillAndCloseDeleteRemovesItsMachineRecord)
{
    {
        TMainTimers &t = Timers();
        t.BroadcastQueue = {"CLOSE"};
        prompt.ExpectMessage(kCloseText);
        t.ApplyBroadcastCommands();
        // The exit is merely recorded, so the test can go on; the code must be 0.
        EXPECT_EQ(process.exits, std::vector<int>{0});
    }
    process.exits.clear();
    {
        TMainTimers &t = Timers();
        t.BroadcastQueue = {"CLOSE_DEL"};
        prompt.ExpectMessage(kDeletedText);
        t.ApplyBroadcastCommands();
        EXPECT_EQ(process.exits, std::vector<int>{0});
        // The row is gone for the rest of the test, which is the state the next block starts from.
        EXPECT_EQ(Scalar("SELECT COUNT(*) FROM pos_machine"), 0);
    }
    process.exits.clear();
    {
        // no machine left: the command is dropped and the till keeps running
        TMainTimers &t = Timers();
        t.BroadcastQueue = {"CLOSE_DEL", "POLICY"};
        t.ApplyBroadcastCommands();
        // CLOSE_DEL is taken off although there was nothing to delete, otherwise it would come
        // round for ever. POLICY stays, so this run ends with the close command.
        EXPECT_EQ(t.BroadcastQueue, std::vector<std::string>{"POLICY"});
        EXPECT_TRUE(process.exits.empty());
    }
    {
        // while a checkout runs the close waits
        TMainTimers &t = Timers();
        // The till is on the tile page here; the running checkout by itself is enough to hold the
        // close back.
        frame.setUp = true;
        frame.checkout = true;
        t.BroadcastQueue = {"CLOSE"};
        t.ApplyBroadcastCommands();
        EXPECT_EQ(t.BroadcastQueue.size(), 1u);
        EXPECT_TRUE(process.exits.empty());
    }
    EXPECT_TRUE(prompt.AllAnswered());
}

// Goes through the idle lock on one clock: switched off, run to the end, stopped by a touch on the
// tile page, stopped by the sale frame, and suppressed in the settings.
TEST_F(MainTimersTest, TheIdleLockCountsDownWithoutBlockingAndATouchCancelsIt)
{
    {
        TMainTimers &t = Timers();
        t.ArmIdleTimer();
        // With the lock switched off the interval is still set, to 1000 minutes, but the timer
        // does not run.
        EXPECT_EQ(t.IdleInterval(), 60000000ms);
        EXPECT_FALSE(t.IdleRunning());
    }
    int locks = 0;
    RegisterFeatureEntry(feature::kLockScreen, [&](const FeatureCall &) {
        ++locks;
        // The lock screen counts as setup while it is open, which keeps a second countdown from
        // starting over it; the mark is checked to be off again after it returns.
        EXPECT_TRUE(model->InSetup);
        return 1;
    });
    TMainTimersEnv env = TimersEnv();
    env.EnableScreenSaver = true;
    env.IdleMinute = 2;
    TMainTimers &t = Timers(std::move(env));
    t.ArmIdleTimer();
    // Two minutes times 60000.
    EXPECT_EQ(t.IdleInterval(), 120000ms);
    scheduler.Advance(120000ms);
    // The first number appears at the moment the idle time is up, not a second later.
    EXPECT_EQ(shownCountdown, std::vector<int>{10});
    EXPECT_TRUE(t.CountdownRunning());
    // Nine seconds lead from 10 to 1. The lock comes with the tenth, so the cashier has ten full
    // seconds to react.
    for (int i = 0; i < 9; ++i)
        scheduler.Advance(1000ms);
    EXPECT_EQ(shownCountdown, (std::vector<int>{10, 9, 8, 7, 6, 5, 4, 3, 2, 1}));
    EXPECT_EQ(locks, 0);
    scheduler.Advance(1000ms);
    EXPECT_EQ(locks, 1);
    EXPECT_FALSE(model->InSetup);

    // a touch during the countdown stops it: no lock
    shownCountdown.clear();
    // Input arms the idle time afresh after the lock, so the next countdown comes 120 seconds from
    // here.
    t.UserInput();
    scheduler.Advance(120000ms);
    scheduler.Advance(3000ms);
    EXPECT_EQ(shownCountdown, (std::vector<int>{10, 9, 8, 7}));
    t.UserInput();
    EXPECT_FALSE(t.CountdownRunning());
    // Longer than what was left of the countdown but shorter than the idle time, so any lock seen
    // now would come from the countdown that was stopped.
    scheduler.Advance(20000ms);
    EXPECT_EQ(locks, 1);

    // on the sale screen the frame counts down; its touch cancels
    model->ShowFrame(kSaleFrameClass);
    // The frame answers true at 8, and the countdown must end there even though the clock runs on.
    frame.touchAt = 8;
    scheduler.Advance(120000ms);
    scheduler.Advance(5000ms);
    EXPECT_EQ(frame.countdown, (std::vector<int>{10, 9, 8}));
    EXPECT_EQ(locks, 1);
    // in the settings nothing counts down
    model->InSetup = true;
    frame.countdown.clear();
    // Well over the two minutes, so the idle time has run out and the settings alone prevent the
    // countdown.
    scheduler.Advance(200000ms);
    EXPECT_TRUE(frame.countdown.empty());
}

// A lock time saved in the settings applies when the settings close: the main window re-arms
// the idle lock, which reads the saved switch and minutes afresh.
TEST_F(MainTimersTest, TheLockTimeSavedInTheSettingsAppliesWhenTheyClose)
{
    // Switch and minutes as the settings would store them. The lambdas below hold it by reference,
    // so a change is seen the next time it is read.
    std::pair<bool, int> saved{true, 2};
    TMainTimersEnv env = TimersEnv();
    // Contradicts the saved pair on purpose of the check: the interval of 120000 ms shows that the
    // callback wins over the fixed value.
    env.EnableScreenSaver = false;
    env.ScreenSaver = [&saved] { return saved; };
    TMainTimers &t = Timers(std::move(env));
    t.ArmIdleTimer();
    EXPECT_EQ(t.IdleInterval(), 120000ms);
    // The model calls this once the settings have closed. It refers to the timers, which stay
    // alive until the end of the test.
    model->SetAfterSettings([&t] { t.ArmIdleTimer(); });
    RegisterFeatureEntry(feature::kSettings, [&saved](const FeatureCall &) {
        saved = {true, 5};
        return 1;
    });
    model->SettingsTile();
    // Five minutes times 60000; without re-arming it would still be 120000.
    EXPECT_EQ(t.IdleInterval(), 300000ms);
    EXPECT_FALSE(model->InSetup);

    RegisterFeatureEntry(feature::kSettings, [&saved](const FeatureCall &) {
        saved = {false, 5};
        return 1;
    });
    model->SettingsTile();
    EXPECT_FALSE(t.IdleRunning());
    // Ten minutes, twice the saved time, so a timer that was still running would have shown
    // itself.
    scheduler.Advance(600000ms);
    EXPECT_TRUE(shownCountdown.empty()) << "the lock is off";
}

// Each report is compared with the one before. The fields are total, refunds, exceptions and
// self-service orders, and the delivery orders are the total less the self-service ones.
TEST_F(MainTimersTest, OnlineOrderCountsPlayTheirPromptsOnlyWhenTheyGrow)
{
    {
        TMainTimers &t = Timers();
        t.StartOrderCount(true);
        EXPECT_TRUE(t.OmsRunning());
        t.StartOrderCount(false);
        EXPECT_FALSE(t.OmsRunning());
        TMainTimersEnv off = TimersEnv();
        // For such a tenant the request to start is ignored and the timer stays off.
        off.OmsOffTenant = true;
        TMainTimers &t2 = Timers(std::move(off));
        t2.StartOrderCount(true);
        EXPECT_FALSE(t2.OmsRunning());
    }
    TMainTimers &t = Timers();
    frame.setUp = true;
    t.OnOrderCount({3, 0, 0, 1}); // the first count after login: nothing plays
    EXPECT_TRUE(voice.played.empty());
    EXPECT_TRUE(frame.onlineOrders.empty());
    // Total 3 to 4 and self-service 1 to 2: the delivery part stays at 2, so one prompt plays.
    t.OnOrderCount({4, 0, 0, 2}); // a self-service order more
    EXPECT_EQ(voice.played, std::vector<std::string>{"newomsorderSelf.mp3"});
    // Now 6 - 2 = 4 delivery orders against 2 before, with self-service unchanged, so the other
    // prompt plays.
    t.OnOrderCount({6, 0, 0, 2}); // two delivery orders more
    EXPECT_EQ(voice.played,
              (std::vector<std::string>{"newomsorderSelf.mp3", "newomsordermix.mp3"}));
    // Self-service goes from 2 to 3 and delivery from 4 to 5. Both prompts are due, and the delay
    // keeps them from talking over each other.
    t.OnOrderCount({8, 0, 0, 3}); // one of each more: the second prompt 2 s after the first
    EXPECT_EQ(voice.played.size(), 3u);
    EXPECT_EQ(voice.played.back(), "newomsorderSelf.mp3");
    // One millisecond short of the two seconds, to pin the delay down exactly.
    scheduler.Advance(1999ms);
    EXPECT_EQ(voice.played.size(), 3u);
    scheduler.Advance(1ms);
    ASSERT_EQ(voice.played.size(), 4u);
    EXPECT_EQ(voice.played.back(), "newomsordermix.mp3");
    // Cuts the list back to two entries, so the size of 4 checked further down means one refund
    // and one exception prompt.
    voice.played.resize(2);
    // The first count of 3 is missing, since it only set the starting point.
    EXPECT_EQ(frame.onlineOrders, (std::vector<int>{4, 6, 8}));
    EXPECT_EQ(std::count(frame.calls.begin(), frame.calls.end(), "new order marquee"), 3)
        << "the reminder strip with each rise";
    t.OnOrderCount({6, 1, 0, 2}); // the first refund is only stored
    // Refunds go from 1 to 2 and play. The exception goes from 0 to 1, which like the first refund
    // is stored without a prompt; the step to 2 below plays it.
    t.OnOrderCount({6, 2, 1, 2});
    EXPECT_EQ(voice.played.back(), "refundOrder.mp3");
    t.OnOrderCount({6, 2, 2, 2});
    EXPECT_EQ(voice.played.back(), "abnormalOrder.mp3");
    EXPECT_EQ(voice.played.size(), 4u);

    // repeat counts: 0 plays nothing, 2 plays three times 2.5 s apart, 3 keeps repeating
    TMainTimersEnv env = TimersEnv();
    // The number means repeats after the first playing, so 2 gives three playings in all.
    env.VoiceOptions.VoiceCount = 2;
    env.VoiceOptions.SelfCount = 0;
    env.VoiceOptions.ReturnCount = 3;
    TMainTimers &r = Timers(std::move(env));
    voice.played.clear();
    r.PlayVoicePrompt("newomsorderSelf.mp3");
    EXPECT_TRUE(voice.played.empty());
    r.PlayVoicePrompt("oms.mp3");
    // Two separate steps, each bringing one repeat.
    scheduler.Advance(2500ms);
    scheduler.Advance(2500ms);
    EXPECT_EQ(voice.played, (std::vector<std::string>{"oms.mp3", "oms.mp3", "oms.mp3"}));
    r.PlayVoicePrompt("refundOrder.mp3");
    // An option of 3 is not counted down by the timers but handed to the voice as a lasting
    // repeat.
    EXPECT_TRUE(voice.KeepRepeating());
}

// The card programme's payment box asks for its service on each count until it has answered;
// a till without that box never does.
TEST_F(MainTimersTest, EachOrderCountAsksForTheBoxServiceWhileItIsMissing)
{
    bool missing = true;
    TMainTimersEnv env = TimersEnv();
    env.AbcpServiceMissing = [&missing] { return missing; };
    TMainTimers &t = Timers(std::move(env));
    frame.setUp = true;
    t.OnOrderCount({3, 0, 0, 1});
    // The same numbers again: unlike the voice prompts, the tip does not need a count that has
    // grown.
    t.OnOrderCount({3, 0, 0, 1});
    EXPECT_EQ(std::count(frame.calls.begin(), frame.calls.end(), "abcp tip"), 2);
    missing = false;
    t.OnOrderCount({3, 0, 0, 1});
    EXPECT_EQ(std::count(frame.calls.begin(), frame.calls.end(), "abcp tip"), 2);

    frame.calls.clear();
    TMainTimers &plain = Timers();
    // The environment from TimersEnv() sets no such callback, and without it the tip must not
    // appear.
    plain.OnOrderCount({3, 0, 0, 1});
    EXPECT_EQ(std::count(frame.calls.begin(), frame.calls.end(), "abcp tip"), 0);
}

// A configuration delivery changes the named settings one by one: Config.xml is written and the
// running settings replaced, PosConfig.xml's copies are saved, the server hears it is done; a
// delivery without its number changes nothing and is not confirmed. No download runs.
TEST_F(MainTimersTest, AConfigurationDeliverySavesEachSettingItNames)
{
    const std::filesystem::path file = dir.Path() / "Config.xml";
    auto running = std::make_shared<config::TConfig>(file);
    // Both start at 0, so the 3 and the 1 expected later can only come from the delivery.
    running->DBServer.AlipayBCType = 0;
    running->DBServer.OnlinePay = 0;
    std::shared_ptr<const config::TConfig> replaced;
    std::vector<config::TRetailPosConfig> saved;
    auto pos = std::make_shared<config::TRetailPosConfig>(testsupport::TempDeviceSettings());
    std::string reply;
    TMainTimersEnv env = TimersEnv();
    env.DeliveryConfiguration = [&]() -> std::optional<services::TJsonValue> {
        // Parses the text at the time of the call, so the test changes the delivery by assigning
        // to reply.
        return services::TJsonValue::parse(reply);
    };
    env.Config = [&] { return std::shared_ptr<const config::TConfig>(running); };
    env.ReplaceConfig = [&](std::shared_ptr<const config::TConfig> c) { replaced = std::move(c); };
    env.PosConfig = [&] { return std::shared_ptr<const config::TRetailPosConfig>(pos); };
    env.SavePosConfig = [&](const config::TRetailPosConfig &copy) { saved.push_back(copy); };
    std::vector<int> installs;
    env.InstallAlipayIotClient = [&](int mode) {
        // Checks the order of the steps: the client may be installed only after the new settings
        // have been put in place.
        EXPECT_NE(replaced, nullptr) << "the mode is stored first";
        installs.push_back(mode);
    };
    TMainTimers &t = Timers(std::move(env));

    // Neither a delivery without its number nor one without its nested switches changes
    // anything or is confirmed; switches at the top of the reply are not the delivery's.
    for (const char *incomplete :
         {R"({"configurationDeliveryConfiguration":{"alipaySetting":true,"alipayModel":"NFC"}})",
          R"({"configurationDeliveryNo":"CD0"})",
          R"({"configurationDeliveryNo":"CD0","configurationDeliveryConfiguration":null})",
          R"({"configurationDeliveryNo":"CD0","alipaySetting":true,"alipayModel":"NFC",
              "elcCouponSetting":true,"elcCouponModel":"MEITUAN"})"}) {
        reply = incomplete;
        t.BroadcastQueue = {kConfigurationDelivery};
        t.ApplyBroadcastCommands();
        // An incomplete delivery is taken off the queue rather than tried again, since the same
        // reply would fail each time.
        EXPECT_TRUE(t.BroadcastQueue.empty()) << incomplete;
        EXPECT_EQ(replaced, nullptr) << incomplete;
        EXPECT_TRUE(saved.empty()) << incomplete;
        EXPECT_TRUE(installs.empty()) << incomplete;
        EXPECT_TRUE(server.JournalOf("PosBroadcastRPC.finishCommand").empty()) << incomplete;
    }

    // Switches may come as true, as the text "true" or as the number 1, and all three forms are
    // mixed here.
    reply = R"({"configurationDeliveryNo":"CD1","configurationDeliveryConfiguration":{
                "alipaySetting":true,"alipayModel":"NFC",
                "wechatSetting":"true","wechatModel":"PALM_RECOGNITION","aiShowSetting":1,
                "aiShowModel":"PICTURE","elcCouponSetting":true,"elcCouponModel":"MEITUAN",
                "itemGradeShowDetailSetting":true,"itemGradeShowDetail":true,
                "paymentCodeSearchFieldSetting":true,"paymentCodeSearchField":true}})";
    t.BroadcastQueue = {kConfigurationDelivery};
    t.ApplyBroadcastCommands();
    EXPECT_TRUE(t.BroadcastQueue.empty());
    EXPECT_TRUE(engines->calls.empty()) << "a delivery downloads nothing";
    ASSERT_NE(replaced, nullptr);
    // The model names are translated into stored values: "NFC" becomes 3, "PALM_RECOGNITION" 1 and
    // "PICTURE" the text 图片模式.
    EXPECT_EQ(replaced->DBServer.AlipayBCType, 3);
    EXPECT_EQ(replaced->DBServer.WeixinType, 1);
    EXPECT_EQ(replaced->DBServer.AIShowType, "图片模式");
    EXPECT_EQ(replaced->DBServer.OnlinePay, 1);
    // Other code may still hold the old settings object, so the change is made on another one and
    // handed over as a whole.
    EXPECT_EQ(running->DBServer.AlipayBCType, 0) << "the running settings are replaced, not changed";
    // A fresh object filled from the file shows what was really written, independent of what is in
    // memory.
    config::TConfig reread(file);
    reread.LoadFromFile(file);
    EXPECT_EQ(reread.DBServer.AlipayBCType, 3) << "Config.xml is written";
    // One save for each setting kept in PosConfig.xml, in the order coupon type, then grade
    // display.
    ASSERT_EQ(saved.size(), 2u);
    EXPECT_EQ(saved[0].PosOption.DefaultCouponType, "美团");
    EXPECT_TRUE(saved[1].PosOption.GradeDirectShow);
    const auto finished = server.JournalOf("PosBroadcastRPC.finishCommand");
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_NE(finished[0].ParamsText.find(kConfigurationDelivery), std::string::npos);
    EXPECT_EQ(installs, std::vector<int>{3});

    // the payment box's client follows "DRAGONFLY" (1) too, never "GENERAL" nor "IOT"
    for (const char *alipayModel : {"DRAGONFLY", "GENERAL", "IOT"}) {
        reply = std::string(R"({"configurationDeliveryNo":"CD2","configurationDeliveryConfiguration":)") +
                R"({"alipaySetting":true,"alipayModel":")" + alipayModel + "\"}}";
        t.BroadcastQueue = {kConfigurationDelivery};
        t.ApplyBroadcastCommands();
    }
    // Of the three deliveries just one adds an entry: "DRAGONFLY" brings the 1, the other two
    // leave the list as it was.
    EXPECT_EQ(installs, (std::vector<int>{3, 1}));
}

// Takes the unread count from the heartbeat to the frame, lets the pager read one message and
// checks that the frame then shows the server's new count.
TEST_F(MainTimersTest, TheMessageIconPagesTheUnreadMessagesAndTheCountFollows)
{
    nlohmann::json messages = nlohmann::json::array();
    // Both messages come from user 9 and carry a detail line for user 6, the one signed in here,
    // so both are unread for this till.
    for (const char *id : {"M1", "M2"})
        messages.push_back({{"messageBoardId", id},
                            {"appUserNum", 9},
                            {"messageBoardSubject", std::string("主题") + id},
                            {"messageBoardContent", "内容"},
                            {"messageBoardDetails",
                             {{"list",
                               {{{"messageBoardId", id},
                                 {"messageBoardDetailNum", 1},
                                 {"appUserNum", 6},
                                 {"messageCategory", "NORMAL"}}}}}}});
    server.Tenant("1001").AddRecords("messageBoards", messages);
    // the attachments are listed by the business server
    host->CallerOf(Caller::Sync).Update([&](services::TJsonCallerSettings &s) {
        s.Host = "127.0.0.1";
        s.Port = center.Port();
        s.GzipRequest = false;
        if (s.Path.empty())
            s.Path = "/corvid-pos/JSON-RPC";
    });
    server.Tenant("1001").SetEchoServerResult({{"messageCount", 2}, {"posEnabled", true}, {"notDelete", true}});
    frame.setUp = true;
    TMainTimers &t = Timers();
    // Runs a single tick directly, without starting the repeating timer.
    t.HeartbeatTickRun();
    ASSERT_TRUE(dispatcher.RunUntil([&] { return frame.unread == 2; }));

    // The pager as the window runs it: the first page shown, then closed.
    std::vector<std::string> pages;
    TUnreadMessagesPorts ports;
    ports.Session = &context->Session();
    ports.Callers = host;
    ports.Prompt = &prompt;
    ports.Clock = clock;
    // Stands where the window would open: the pager is started on the list it is given, shows its
    // first page and is closed without turning to the second.
    ports.ShowPager = [&](model::TReceiveMessageBoardArray &list) {
        messages::TMessageRemote remote(*host, "1001", clock);
        messages::TMessageWindowsEnv env;
        env.Remote = &remote;
        env.Prompt = &prompt;
        env.Clock = clock;
        messages::TUnreadPagerModel pager(env, list);
        ASSERT_TRUE(pager.Start());
        pages.push_back(pager.Content().Subject);
        pager.Close();
    };
    ports.ShowCount = [&](int count) { frame.ShowUnreadCount(count); };
    ShowUnreadMessagesOfUser(ports);
    EXPECT_EQ(pages, (std::vector<std::string>{"主题M1"}));
    const auto marked = server.JournalOf("MessageBoardRPC.updateMessageDetailReadTime");
    // Only the message that was shown is marked as read, so M2 stays unread and the count drops
    // from 2 to 1.
    ASSERT_EQ(marked.size(), 1u);
    EXPECT_EQ(marked[0].Params[0]["messageBoardId"], "M1");
    EXPECT_EQ(frame.unread, 1);

    // Offline the icon does nothing.
    context->Session().Online = false;
    // The number of list requests so far; offline it must not grow, which shows that the server is
    // not even asked.
    const std::size_t asked = server.JournalOf("MessageBoardRPC.findMessageBoardDetails").size();
    ShowUnreadMessagesOfUser(ports);
    EXPECT_EQ(server.JournalOf("MessageBoardRPC.findMessageBoardDetails").size(), asked);
    EXPECT_EQ(pages.size(), 1u);

    // A server that cannot be reached: the network text, and the count is asked for again.
    context->Session().Online = true;
    // Nothing is expected to listen on port 1, so the connection itself fails, which differs from
    // an error sent by the server.
    host->CallerOf(Caller::Retail).Update([](services::TJsonCallerSettings &s) { s.Port = 1; });
    prompt.Expect(PromptKind::SystemBox, "网络请求失败，请稍后再试！").WithCaption("提示");
    ShowUnreadMessagesOfUser(ports);
    EXPECT_TRUE(prompt.AllAnswered());
    const std::string log = LogText();
    EXPECT_NE(log.find("留言消息读取失败"), std::string::npos);
    // The count is requested even after the list has failed; that request fails too and is logged
    // without a second box.
    EXPECT_NE(log.find("MessageBoardRPC.countUserUnReadMessages RPC ERROR："), std::string::npos);
    EXPECT_EQ(pages.size(), 1u);
}

//! The till as the data-sync engines of a broadcast see it in these tests.
class BroadcastSyncHost final : public synch::ISyncHost
{
public:
    // Describes the same till as the fixture: tenant 1001, branch 7, machine T-1. The clock is
    // held by reference and has to outlive this host.
    explicit BroadcastSyncHost(const core::IClock &clock)
        : m_clock(clock)
    {
        m_till.BookCode = "1001";
        m_till.BranchNum = 7;
        m_till.MachineId = "T-1";
        m_till.SyncAddress = "127.0.0.1";
    }
    void Progress(int, const std::string &) override {}
    void PumpMessages() override {}
    const core::IClock &Clock() const override { return m_clock; }
    const synch::TSyncTill &Till() const override { return m_till; }
    const config::TTenantLists &TenantLists() const override { return m_lists; }
    double DepositUnSettlementLimit() override { return 0; }
    void SetNegativeStockMode(int) override {}
    void DropCurrentBranch() override {}
    std::shared_ptr<const model::TBranch> FindCachedBranch(int) override { return nullptr; }
    void MarkCachedAnswersUnread(synch::TCachedAnswers) override {}
    // Gives an empty record, and writes to it are dropped, so the engines keep no machine state
    // here between runs.
    synch::TTillMachine TillMachine() override { return {}; }
    void SetTillMachine(const synch::TTillMachine &) override {}
    std::vector<std::string> LocalMachineIds() override { return {"T-1"}; }

private:
    const core::IClock &m_clock;
    synch::TSyncTill m_till;
    config::TTenantLists m_lists;
};

// A price command of the server goes through the real engines: the changed price is stored,
// handed to the sale screen's item cache and the queue is empty; with the item download of the
// server failing the command stays queued and the cashier is told.
TEST_F(MainTimersTest, ABroadcastPriceCommandReachesTheLocalItemsAndTheItemCache)
{
    // These services are not part of the base fixture, so this test registers them itself and
    // takes them back at its end in reverse order.
    localdb::RegisterLocalItemServices();
    localdb::RegisterLocalStoreMatrixServices();
    fakecenter::TenantState &tenant = server.Tenant("1001");
    tenant.SetBranchNum(7);
    // Makes the till's machine known to the server under the id and branch that the sync host
    // reports.
    tenant.AddMachine({{"posMachineTerminalId", "T-1"}, {"branchNum", 7}});
    server.AddGeneratedItems("1001", 3);
    // Works on a copy of the data set, which takes effect only when it is handed back below.
    // Position 1 is item number 2, the one read from the database later.
    nlohmann::json items = tenant.DataSet("posItems");
    items[1]["itemRegularPrice"] = 88.5;
    tenant.SetDataSet("posItems", items);
    host->CallerOf(Caller::Sync).Update([&](services::TJsonCallerSettings &s) {
        s.Host = "127.0.0.1";
        s.Port = center.Port();
        s.GzipRequest = false;
        s.Path = "/corvid-pos/JSON-RPC";
    });
    // The callback builds its parts anew for each run, with a sync host that belongs to that run,
    // so the second command starts without anything left from the first.
    auto adapter = std::make_shared<TSyncEnginesAdapter>([this](ISyncEngines::Progress) {
        TSyncRunParts parts;
        parts.Host = std::make_unique<BroadcastSyncHost>(*clock);
        parts.Retail = services::CoRetailPosRpcService::Create(*host);
        parts.Synch = services::rpc::CoSynchRpcService::Create(*host);
        return parts;
    });
    TMainTimersEnv env = TimersEnv();
    env.Engines = [adapter] { return adapter; };
    TMainTimers &t = Timers(std::move(env));
    frame.setUp = true;
    model->ShowFrame(kSaleFrameClass);

    t.BroadcastQueue = {"PRICE_ADJUSTMENT"};
    t.ApplyBroadcastCommands();
    EXPECT_TRUE(t.BroadcastQueue.empty());
    double price = 0;
    // Session() is the test's database session, not the till's; reading the row directly shows
    // that the price was stored and not just passed on.
    Session() << "SELECT item_regular_price FROM pos_item WHERE item_num = 2", soci::into(price);
    EXPECT_DOUBLE_EQ(price, 88.5);
    // An item that never reached the frame would read as 0 here and fail the check.
    EXPECT_DOUBLE_EQ(frame.refreshedPrices[2], 88.5) << "the sale screen's item cache has the new price";

    // The server answers the item request with an error of its own; code and message appear in the
    // cashier's text as "500 : 服务暂停".
    fakecenter::TenantFault fault{fakecenter::TenantFault::Kind::ErrorWithCode};
    fault.Code = 500;
    fault.Message = "服务暂停";
    server.PlanFault("PosBasicDataRPC.findPosItem", fault);
    prompt.ExpectMessage("下载基础资料错误[500 : 服务暂停]！");
    t.BroadcastQueue = {"PRICE_ADJUSTMENT"};
    t.ApplyBroadcastCommands();
    // The failed command is still first in line, so the next quiet period can try it again.
    EXPECT_EQ(t.BroadcastQueue, std::vector<std::string>{"PRICE_ADJUSTMENT"});
    localdb::UnregisterLocalStoreMatrixServices();
    localdb::UnregisterLocalItemServices();
}

} // namespace
} // namespace shell::maintest
