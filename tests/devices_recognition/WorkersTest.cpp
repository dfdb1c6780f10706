// The recognition workers over the simulated engines: the engine's start with its states and
// learning-terminal step, one recognition with its camera recovery, and the feedbacks.
#include "RecognitionFixture.h"

#include "devices/recognition/workers/RecognitionWorkers.h"
#include "platform/JobRunner.h"

namespace devices::recognition::testing {
namespace {

// The library file is installed up front, so a test that wants it missing has to remove it. Jobs
// given to the synchronous runner are finished when Start returns, which is why the tests can
// check states, calls and logs on the very next line.
class WorkersTest : public RecognitionTest
{
protected:
    WorkersTest() { Install("WmAceKG-x86.dll"); }

    // The common inputs for a start: a tenant, the camera 1 and the generation under test. Cases
    // about the learning terminal add region, role and the listed flag themselves.
    TAiInitWmAceKG::Inputs InitInputs(int generation)
    {
        TAiInitWmAceKG::Inputs inputs;
        inputs.TenantCode = "66600";
        inputs.Generation = generation;
        inputs.Camera.Camera = 1;
        return inputs;
    }

    platform::SyncJobRunner sync;
};

TEST_F(WorkersTest, TheEnginesStartEndsInItsStateByGeneration)
{
    // no library: -1
    std::filesystem::remove(dir / "WmAceKG-x86.dll");
    prompt.Expect(PromptKind::SystemBox, "WmAceKG-x86.dll不存在！");
    // The worker loads the library itself, so the missing file surfaces as the NotLoaded state and
    // a log line, not as an exception from Start.
    TAiInitWmAceKG::Start(sync, *libraries, nullptr, InitInputs(2));
    EXPECT_EQ(params::Recognition().AiInitState, params::aiinit::NotLoaded);
    EXPECT_TRUE(logs.Contains("初始化元芒WmAceKG-Dll失败"));

    // Init failing in generation 2: -2, not ready
    Install("WmAceKG-x86.dll");
    wmAce->Answer("Init", -1003);
    // A failing Init ends the start early. The empty SetCameraId list below shows that the camera
    // step is not reached, so the engine must not be used in this state.
    TAiInitWmAceKG::Start(sync, *libraries, nullptr, InitInputs(2));
    EXPECT_EQ(params::Recognition().AiInitState, params::aiinit::InitFailed);
    EXPECT_FALSE(params::Recognition().AiReady);
    EXPECT_TRUE(logs.Contains("init失败，请重试！"));
    EXPECT_TRUE(CallsOf("SetCameraId").empty());

    // generation 1 does not call Init; the camera is set and the engine is ready
    wmAce->Answer("SetCameraId", -2010);
    // Init would still answer -1003 here, yet the start succeeds because this generation skips it:
    // the count of Init calls stays at the one made by generation 2. The camera's -2010 is logged
    // but does not stop the start, which still ends as Done and ready.
    TAiInitWmAceKG::Start(sync, *libraries, nullptr, InitInputs(1));
    EXPECT_EQ(params::Recognition().AiInitState, params::aiinit::Done);
    EXPECT_TRUE(params::Recognition().AiReady);
    EXPECT_EQ(CallsOf("Init").size(), 1u);
    EXPECT_EQ(std::get<std::int64_t>(CallsOf("SetCameraId").at(0).args[0]), 1);
    EXPECT_TRUE(logs.Contains("设置摄像头：摄像头尚未加载完毕"));
}

TEST_F(WorkersTest, GenerationFourMarksALearningTerminalOfItsRegion)
{
    // SetCustomerCode takes the tenant code with the region number appended and a flag for the
    // role: tenant 66600 and region 3 give "666003", with 1 for the learning terminal and 0 for
    // another role. Region 0 or an unlisted tenant sends nothing. None of these outcomes keeps the
    // start from ending as Done.
    const struct
    {
        const char *Why;
        bool Listed;
        int Region;
        const char *Role;
        std::vector<VendorArg> Sent; //!< empty: SetCustomerCode not called
        const char *Logged;
    } cases[] = {
        {"no region", true, 0, "学习终端", {}, "设置区域为空，无法进入学习模式"},
        {"learning terminal", true, 3, "学习终端", {std::string("666003"), std::int64_t{1}},
         "设置学习终端成功"},
        {"another role", true, 3, "收银", {std::string("666003"), std::int64_t{0}},
         "取消学习终端成功"},
        {"tenant not listed", false, 3, "学习终端", {}, "完成initV2"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Why);
        // A new backend per case keeps the recorded calls apart, so that "not called" can be
        // checked after a case that did call. Registry and loaders are rebuilt with it, because
        // the old ones were made over the previous backend.
        wmAce = std::make_shared<SimulatedBackend>();
        backends.Use(platform::recognition::kWmAceKGLibrary, wmAce);
        registry = std::make_unique<VendorLibraryRegistry>(dir.Path(), backends, &prompt);
        libraries = std::make_unique<TRecognitionLibraries>(dir.Path(), *registry, backends);
        TAiInitWmAceKG::Inputs inputs = InitInputs(4);
        inputs.LearningTenant = c.Listed;
        inputs.BranchRegionNum = c.Region;
        inputs.Role = c.Role;
        TAiInitWmAceKG::Start(sync, *libraries, nullptr, inputs);
        const auto sent = CallsOf("SetCustomerCode");
        if (c.Sent.empty()) {
            EXPECT_TRUE(sent.empty());
        } else {
            ASSERT_EQ(sent.size(), 1u);
            EXPECT_EQ(sent[0].args, c.Sent);
        }
        EXPECT_TRUE(logs.Contains(c.Logged));
        EXPECT_EQ(params::Recognition().AiInitState, params::aiinit::Done);
    }
}

TEST_F(WorkersTest, ARecognitionRecoversTheCameraAndReportsWhatItGot)
{
    // The recognition worker is given the engine, not the loaders, so unlike the start above it
    // does not load the library itself.
    ASSERT_TRUE(libraries->LoadWmAceKG());
    struct Report
    {
        // 99 is none of the expected codes, so a handler that was never called fails the
        // comparison and cannot pass for a reported 0.
        bool Success = false;
        std::int32_t Code = 99;
        std::string Goods, Session;
    };
    // Detect is the code of AutoDetect and Reopen that of ReopenCamera. With -2003 the camera is
    // reopened, and a 0 from that saves the crop and reports success without goods. With -2002 and
    // a reopen that fails, the reported code is the reopen's -2010, not the detection's. -2009
    // saves the crop without reopening, -2005 is passed on without any recovery, and an exception
    // from the engine is reported as -1.
    const struct
    {
        const char *Why;
        std::int32_t Detect;
        std::int32_t Reopen;
        bool Raise;
        bool Success;
        std::int32_t Code;
        const char *Goods;
        std::size_t Reopens, Saves;
        const char *Logged;
    } cases[] = {
        {"recognised", 0, 0, false, true, 0, "1001,1002", 0, 0, ";ends_end_thread:0"},
        {"camera reopened and crop saved", -2003, 0, false, true, 0, "", 1, 1,
         "end_thread_reopenCamera"},
        {"reopen fails", -2002, -2010, false, false, -2010, "", 1, 0, "thread_reopen:"},
        {"no crop yet", -2009, 0, false, true, 0, "", 0, 1, ";ends_end_thread:0"},
        {"session unknown", -2005, 0, false, false, -2005, "", 0, 0, ";fail_end_thread:-2005"},
        {"the engine raises", 0, 0, true, false, -1, "", 0, 0, ":AI识别失败：相机坏了"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Why);
        // The backend lives through the whole table and its calls pile up, so each case compares
        // the growth since these counts and not the totals.
        const std::size_t reopens = CallsOf("ReopenCamera").size();
        const std::size_t saves = CallsOf("SaveScaleSetting").size();
        ScriptWmAceDetect(*wmAce, "1001,1002", "S-1", c.Detect);
        wmAce->FailCalls("AutoDetect", c.Raise ? "相机坏了" : "");
        wmAce->Answer("ReopenCamera", c.Reopen);
        Report got;
        TAiRemoteHeartbeat::Inputs inputs;
        // The first value is the camera and the other four describe the crop; the last check of
        // the test finds 10, 20, 300 and 200 again as the arguments of SaveScaleSetting.
        inputs.Camera = {1, 10, 20, 300, 200};
        inputs.OnResult = [&](bool success, std::int32_t code, const std::string &goods,
                              const std::string &session) {
            got = {success, code, goods, session};
        };
        // Without a dispatcher the handler runs directly in the job, and the job runs inside
        // Start, so got is complete when Start returns.
        TAiRemoteHeartbeat::Start(sync, libraries->WmAce(), nullptr, inputs);
        EXPECT_EQ(got.Success, c.Success);
        EXPECT_EQ(got.Code, c.Code);
        EXPECT_EQ(got.Goods, c.Goods);
        // Success alone does not mean a session: after a recovery the report is successful with
        // code 0, but there was no recognition. The session is expected only where the detection
        // itself returned 0.
        EXPECT_EQ(got.Session, c.Success && c.Detect == 0 ? "S-1" : "");
        EXPECT_EQ(CallsOf("ReopenCamera").size() - reopens, c.Reopens);
        EXPECT_EQ(CallsOf("SaveScaleSetting").size() - saves, c.Saves);
        EXPECT_TRUE(logs.Contains(c.Logged));
    }
    EXPECT_EQ(CallsOf("SaveScaleSetting").back().args,
              (std::vector<VendorArg>{std::int64_t{10}, std::int64_t{20}, std::int64_t{300},
                                      std::int64_t{200}}));
}

TEST_F(WorkersTest, TheResultIsHandedToTheUserInterfaceThreadAndTheWorkerWaitsForIt)
{
    ASSERT_TRUE(libraries->LoadWmAceKG());
    ScriptWmAceDetect(*wmAce, "1001", "S-9");
    // The dispatcher keeps the handler queued until RunUntil is called, so this thread plays the
    // part of the user interface while the worker runs on one of the job runner's threads.
    testsupport::QueueDispatcher ui;
    platform::ThreadJobRunner jobs;
    std::atomic<bool> handled{false};
    std::thread::id handlerThread;
    TAiRemoteHeartbeat::Inputs inputs;
    inputs.OnResult = [&](bool, std::int32_t, const std::string &, const std::string &) {
        // The thread id is stored before the flag is raised, so whoever sees handled as true also
        // finds the id filled in.
        handlerThread = std::this_thread::get_id();
        handled = true;
    };
    TAiRemoteHeartbeat::Start(jobs, libraries->WmAce(), &ui, inputs);
    EXPECT_FALSE(handled) << "nothing runs before the dispatcher does";
    EXPECT_EQ(jobs.Running(), 1u) << "the worker waits for its handler";
    // The queue has to be run before Shutdown: the worker cannot finish until its handler has, so
    // shutting down first would wait on a handler that nobody runs.
    EXPECT_TRUE(ui.RunUntil([&] { return handled.load(); }));
    EXPECT_EQ(handlerThread, std::this_thread::get_id());
    EXPECT_EQ(jobs.Shutdown(), 0u);
}

TEST_F(WorkersTest, TheFeedbackFollowsTheGenerationAndConsumesTheChosenPosition)
{
    ASSERT_TRUE(libraries->LoadWmAceKG());
    auto &recognition = params::Recognition();
    // The first start uses generation 2, whose mixed feedback goes out with five arguments and
    // thus without a position.
    TAIYuanMangFeedService::Inputs inputs{"1001", "S-1", true, true, "苹果", 2};
    TAIYuanMangFeedService::Start(sync, libraries->WmAce(), inputs);
    ASSERT_EQ(CallsOf("SetFeedBackMixed").size(), 1u);
    EXPECT_EQ(CallsOf("SetFeedBackMixed")[0].args.size(), 5u);
    EXPECT_TRUE(logs.Contains("end_feedback_ai_mix"));

    // generation 3: the chosen position when hit, -1 when not; a success resets it
    inputs.Generation = 3;
    // The chosen position is shared state, set before the worker starts and taken by it. Here 2 is
    // sent as the sixth argument and the state falls back to -1, so the next feedback cannot reuse
    // an old choice.
    recognition.AiChosenPosition = 2;
    TAIYuanMangFeedService::Start(sync, libraries->WmAce(), inputs);
    EXPECT_EQ(std::get<std::int64_t>(CallsOf("SetFeedBackMixed")[1].args.at(5)), 2);
    EXPECT_EQ(recognition.AiChosenPosition, -1);
    // With Hit false the stored 3 is not sent; -1 goes out in its place. The state is reset all
    // the same, because the reset depends on the call's success and not on the hit.
    recognition.AiChosenPosition = 3;
    inputs.Hit = false;
    TAIYuanMangFeedService::Start(sync, libraries->WmAce(), inputs);
    EXPECT_EQ(std::get<std::int64_t>(CallsOf("SetFeedBackMixed")[2].args.at(5)), -1);
    EXPECT_TRUE(logs.Contains("start_feedback_ai_mix_top：-1"));
    EXPECT_EQ(recognition.AiChosenPosition, -1);

    // a refused feedback keeps the position and logs the code's text
    wmAce->Answer("SetFeedBackMixed", -2005);
    // The engine answers -2005, so the position 1 stays for another attempt, and the code is
    // logged as text.
    recognition.AiChosenPosition = 1;
    inputs.Hit = true;
    TAIYuanMangFeedService::Start(sync, libraries->WmAce(), inputs);
    EXPECT_EQ(recognition.AiChosenPosition, 1);
    EXPECT_TRUE(logs.Contains("error:sessionId未找到"));

    // generation 1: the plain feedback
    inputs.Generation = 1;
    // This generation uses another entry point with four arguments. The -2005 set above belongs to
    // SetFeedBackMixed and does not touch it.
    TAIYuanMangFeedService::Start(sync, libraries->WmAce(), inputs);
    ASSERT_EQ(CallsOf("SetFeedBack").size(), 1u);
    EXPECT_EQ(CallsOf("SetFeedBack")[0].args.size(), 4u);
}

TEST_F(WorkersTest, ThePaymentPlatformsFeedbackCarriesTheDisplayModeAndTheWeighedFlag)
{
    Install("SnackDetectSolution.dll");
    ASSERT_TRUE(libraries->LoadSnackDetectSolution());
    TAIAlipayFeedService::Inputs inputs{"1001", "R1", true, "青苹果", true, 1700000000123, 3,
                                        "弹窗模式"};
    TAIAlipayFeedService::Start(sync, libraries->SnackDetect(), inputs);
    // The same inputs are sent again with two changes, so the first feedback is found in the V2
    // list and the second in the V1 list.
    inputs.Generation = 1;
    inputs.Weighed = false;
    TAIAlipayFeedService::Start(sync, libraries->SnackDetect(), inputs);

    const auto v2 = snack->FeedbacksV2();
    ASSERT_EQ(v2.size(), 1u);
    EXPECT_EQ(v2[0].DisplayMode, 3);
    // Flag2 is the inverse of the weighed input: 0 for the weighed item here, 1 for the unweighed
    // one in the V1 feedback below.
    EXPECT_EQ(v2[0].Entry.Flag2, 0);
    EXPECT_EQ(v2[0].Entry.SpuId, "1001");
    EXPECT_EQ(v2[0].Hit, 1);
    EXPECT_EQ(v2[0].TimeMs, 1700000000123);
    const auto v1 = snack->FeedbacksV1();
    ASSERT_EQ(v1.size(), 1u);
    EXPECT_EQ(v1[0].Entry.Flag1, 1);
    EXPECT_EQ(v1[0].Entry.Flag2, 1);
    EXPECT_TRUE(logs.Contains("end_alipay_feedback_ai_v2"));
    // The pop-up mode used above gave 3 in the V2 feedback. Both picture modes share 2, and a type
    // that names no mode falls back to 1.
    for (const auto &[type, mode] : {std::pair{"图片模式", 2}, {"AI图片模式", 2}, {"", 1}})
        EXPECT_EQ(AlipayDisplayMode(type), mode) << type;
}

} // namespace
} // namespace devices::recognition::testing
