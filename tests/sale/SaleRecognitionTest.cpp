// Camera recognition on the sale screen: what starts a recognition (weights as tables, the
// button), how the engines' numbers become sellable items, the engines' errors and call-backs,
// where the candidates are shown, and the feedback of the item really sold.
#include "SaleRecognitionFixture.h"

#include "core/prompt/IPrompt.h"
#include "platform/recognition/ErrorTexts.h"

#include <gtest/gtest.h>

namespace sale::testing {
namespace {

// Checks recognition from its trigger to the items shown and the feedback sent. A test picks an
// engine and a display mode, scripts what the engine or the camera service will answer, and then
// fires a weight, the button or an engine call-back. Work done off the test thread has to be
// brought back with Settle, Deliver or RunUntil before its result is checked. Several tests walk a
// table whose rows build on the state left by the rows before, so their order matters. Feedback
// runs as a job, and jobs.Shutdown ends the jobs before the log and the calls are read.
constexpr const char *kOneApple = R"({"sessionId":"s","goodsList":[{"goodsId":"A100"}]})";

// Provides item 100 with the code A100, so that the camera service's goodsId A100 and the engines'
// number 100 both lead to the same apple, and loads the vision library for all tests built on it.
class RecognitionOnWeight : public SaleRecognitionTest
{
protected:
    RecognitionOnWeight()
    {
        model::TPosItem &apple = WeighedItem(100, 14.5);
        apple.ItemCode = "A100";
        PutCatalogue();
        // The outcome is kept for SetUp, because a fatal assertion cannot be used in a
        // constructor.
        loaded = libraries->LoadWmAceKG();
    }
    void SetUp() override { ASSERT_TRUE(loaded); }
    bool loaded = false;
};

TEST_F(RecognitionOnWeight, TheCameraServiceIsAskedOnceALoadAndAgainAfterLifting)
{
    Use(kAiCamera, "图片模式");
    // The line information starts with this id and not with the reply's own session "s", so a
    // fixed value makes the whole text checkable.
    Ai().NewRequestId = [] { return std::string("R1"); };
    Answer(kOneApple);
    struct Step
    {
        double Weight;
        std::size_t Requests;
    };
    // Requests is a running total. The first 0.050 asks; the same weight again and the change to
    // 0.120 do not. 0.009 counts as lifted, so the next 0.050 makes request 2, while going down to
    // 0.020 and 0.005 asks nothing.
    const Step steps[] = {{0.050, 1}, {0.050, 1}, {0.120, 1}, {0.009, 1}, {0.050, 2}, {0.020, 2}, {0.005, 2}};
    for (const Step &s : steps) {
        Model().RecognizeOnWeight(s.Weight);
        ASSERT_TRUE(Settle());
        EXPECT_EQ(Requests(), s.Requests) << s.Weight;
    }
    EXPECT_EQ(NumsOf(Ai().ShownItems), std::vector<int>{100});
    EXPECT_EQ(params::Recognition().AiLineInfo(), "R1;A100;A100;" + Cached(100).ItemName + ";sku");

    // during a checkout or in practice mode nothing triggers
    state.Memos().SaleFlags.CheckoutRunning = true;
    // The last step left the platter at 0.005, so 0.300 would be a new load and request 3. The
    // total of 2 at the end shows that both states hold it back.
    Model().RecognizeOnWeight(0.300);
    state.Memos().SaleFlags.CheckoutRunning = false;
    state.Practice = true;
    Model().RecognizeOnWeight(0.300);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(Requests(), 2u);
}

TEST_F(RecognitionOnWeight, ALoadTellsAMissingGoodsListFromAnEmptyOneAndAServiceThatIsDown)
{
    Use(kAiCamera, "图片模式");
    const struct
    {
        const char *Reply;
        const char *Tip;
    } cases[] = {
        {R"({"sessionId":"R1"})", "重量AI未识别到商品，请重试！"},
        {R"({"sessionId":"R1","goodsList":[]})", "重量AI未识别到商品数量为空，请重试！"},
        {"<html>", "设备异常，拍照插件服务没启动！"},
    };
    for (const auto &c : cases) {
        Answer(c.Reply);
        Model().RecognizeOnWeight(0.050);
        ASSERT_TRUE(Settle());
        EXPECT_EQ(Tip(), c.Tip) << c.Reply;
        EXPECT_TRUE(tillLog.Contains(std::string("four_ai_Result:") + c.Reply)) << "the reply itself is logged";
        Model().RecognizeOnWeight(0.001); // lifted: armed again
    }
    // With the server stopped the connection itself fails, and that has a message of its own,
    // different from the one for a reply that is not JSON.
    center.Stop();
    Model().RecognizeOnWeight(0.050);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(Tip(), "重量设备异常，拍照插件服务没启动 wei！");
    EXPECT_TRUE(tillLog.Contains("[ERROR] Error:"));
}

TEST_F(RecognitionOnWeight, TheWorkerModesWaitForTheTimeAndABusyWorkerStartsNothing)
{
    Use(kAiPellow, "图片模式");
    model::TPosItem &pear = FreeItem(101, 3);
    pear.ItemCode = "P101";
    PutCatalogue();
    devices::recognition::ScriptWmAceDetect(*wmAce, "100,101", "S-1");
    scale.Stable = true;
    // the button's worker is still running when the load triggers: nothing more starts
    Ai().actAiPositemExecute();
    // The worker's answer waits in the queue until Settle, so the worker still counts as busy
    // here, however fast the engine was.
    EXPECT_FALSE(Ai().WorkerIdle);
    Model().RecognizeOnWeight(0.050);
    EXPECT_TRUE(tillLog.Contains("中止识别1"));
    ASSERT_TRUE(Settle());
    EXPECT_EQ(CallsOf("AutoDetect").size(), 1u);
    // The engine's numbers fill the panels in the order it gave them; the session at the end of
    // its answer takes no panel.
    EXPECT_EQ(Ai().View().Panels[0].Hint, "100");
    EXPECT_EQ(Ai().View().Panels[1].Hint, "101");
    // This is the weight that was refused above. The refusal did not use up the load, so it can
    // start the second detection now.
    Model().RecognizeOnWeight(0.050);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(CallsOf("AutoDetect").size(), 2u);

    // a second item added: a changed stable load starts again only after AITime seconds
    Ai().Settings.AITime = 3;
    struct Step
    {
        std::int64_t AdvanceMs;
        double Weight;
        std::size_t Detections;
    };
    // The clock stands 1.0, 2.5 and 3.5 seconds after the last detection in the first three steps,
    // and only the third is past AITime 3. Four seconds later the time has passed again, but 0.305
    // is too close to 0.300 to count as a changed load, so the total stays 3.
    const Step steps[] = {{1000, 0.300, 2}, {1500, 0.300, 2}, {1000, 0.300, 3}, {4000, 0.305, 3}};
    for (const Step &s : steps) {
        clock->Advance(s.AdvanceMs);
        Model().RecognizeOnWeight(s.Weight);
        ASSERT_TRUE(Settle());
        EXPECT_EQ(CallsOf("AutoDetect").size(), s.Detections) << s.Weight;
    }
}

TEST_F(RecognitionOnWeight, TheButtonOfTheCameraServiceCountsItsAttemptsAndSaysWhatItGot)
{
    Use(kAiCamera, "图片模式");
    model::TPosItem &pear = FreeItem(101, 3);
    pear.ItemCode = "P101";
    PutCatalogue();
    struct Case
    {
        const char *Why;
        double Weight;
        const char *Reply;
        std::size_t Requests;
        const char *Tip;
    };
    // Requests is a running total. Three attempts at 0.420 are sent; the fourth leaves it at 3 and
    // the tip of the last success stands. At 0.430 six requests in a row go out, and only the
    // first of them ends in one known item, so the limit is not simply three requests per weight.
    const Case cases[] = {
        {"first", 0.420, kOneApple, 1, "AI识别成功！"},
        {"second", 0.420, kOneApple, 2, "AI识别成功！"},
        {"third", 0.420, kOneApple, 3, "AI识别成功！"},
        {"a fourth at the same weight is refused", 0.420, kOneApple, 3, "AI识别成功！"},
        {"another weight counts again", 0.430, kOneApple, 4, "AI识别成功！"},
        {"two goods", 0.430, R"({"goodsList":[{"goodsId":"A100"},{"goodsId":"P101"}]})", 5,
         "AI识别成功，商品有多个，不展示商品！"},
        {"only unknown goods", 0.430, R"({"goodsList":[{"goodsId":"X1"}]})", 6, "AI识别成功,对应商品为空！"},
        {"no goods", 0.430, R"({"goodsList":[]})", 7, "AI未识别到商品，请重试！"},
        {"an error", 0.430, R"({"errMsg":"相机未连接","goodsList":[]})", 8, "服务异常：相机未连接"},
        {"not JSON", 0.430, "<html>", 9, "设备异常，拍照插件服务没启动1！"},
    };
    for (const Case &c : cases) {
        scale.Weight = c.Weight;
        Answer(c.Reply);
        Ai().actAiPositemExecute();
        ASSERT_TRUE(Settle());
        EXPECT_EQ(Requests(), c.Requests) << c.Why;
        EXPECT_EQ(Tip(), c.Tip) << c.Why;
    }
    EXPECT_TRUE(tillLog.Contains("[ WARN] 已发起三次AI识别"));
    EXPECT_TRUE(tillLog.Contains("AI返回多个商品，不展示"));

    EXPECT_TRUE(tillLog.Contains("ai_Result:<html>")) << "the reply itself is logged";
    EXPECT_TRUE(tillLog.Contains(R"(ai_Result:{"errMsg":"相机未连接","goodsList":[]})"));

    // a reply that comes too late is no answer: a message, and the action is enabled again
    delayed = true;
    // The handler now holds its reply until the fixture's destructor, so the request ends at the
    // service's 1500 ms limit and this text does not arrive in time.
    Answer(kOneApple);
    prompt.ExpectMessage("设备异常，拍照插件服务没启动 error！");
    Ai().actAiPositemExecute();
    EXPECT_TRUE(Model().View().DisabledActions.count("actAiPositem")) << "disabled while the request runs";
    ASSERT_TRUE(ui.RunUntil([this] { return !Ai().CameraRequestRunning; }, std::chrono::milliseconds(5000)));
    EXPECT_TRUE(prompt.AllAnswered());
    EXPECT_TRUE(tillLog.Contains("[ERROR] Error1:"));
    EXPECT_FALSE(Model().View().DisabledActions.count("actAiPositem"));

    // practice mode refuses
    prompt.ExpectMessage("练习模式下不支持AI识别！");
    state.Practice = true;
    Ai().actAiPositemExecute();
}

TEST_F(RecognitionOnWeight, TheEnginesNumbersBecomeSellableItems)
{
    Use(kAiPellow, "常规模式");
    // 200 a component the frame does not sell, its kit 201; 202 eliminated; 203 sale-stopped;
    // 204 outside the terminal's items once they are set
    model::TPosItem &component = FreeItem(200, 1);
    component.ItemType = 9;
    model::TPosItem &kit = FreeItem(201, 9);
    kit.ItemType = 4;
    model::TPosItemKit *line = kit.GetPOSItemKitList()->Add();
    line->ItemNum = 201;
    line->KitItemNum = 200;
    FreeItem(202, 1).ItemEliminativeFlag = true;
    FreeItem(203, 1).ItemSaleCeaseFlag = true;
    FreeItem(204, 1);
    PutCatalogue();
    SellOnly({100, 201, 202, 203, 204});

    std::vector<params::TPosItemPtr> found;
    // Six numbers give three items. 200 is replaced by its kit 201, 202 and 203 drop out, 204
    // passes while no terminal items are set, and the repeated 100 is added once. The kit's number
    // is also appended to the pending text, behind the session.
    std::string pending = "200,202,203,204,100,S-1";
    for (const char *number : {"200", "202", "203", "204", "100", "100"})
        Ai().MapPellowNumber(number, found, pending, true);
    EXPECT_EQ(NumsOf(found), (std::vector<int>{201, 204, 100}));
    EXPECT_EQ(pending, "200,202,203,204,100,S-1,201");

    // with terminal items set, an item outside them is not shown
    auto machine = std::make_shared<model::TPosItemArray>();
    machine->Add(model::CloneOf(Cached(100)));
    Model().MachineItems = machine;
    // Emptied because MapPellowNumber adds to the list it is given and skips an item already
    // there; the 100 from above would hide whether this call adds it.
    found.clear();
    for (const char *number : {"204", "100"})
        Ai().MapPellowNumber(number, found, pending, true);
    EXPECT_EQ(NumsOf(found), std::vector<int>{100});
    Model().MachineItems.reset();

    // engine level 1 drops components the frame sells
    SellOnly({100, 200});
    params::Recognition().SetAiEngineGeneration(1);
    found.clear();
    Ai().MapPellowNumber("200", found, pending, true);
    EXPECT_TRUE(found.empty());
}

} // namespace
} // namespace sale::testing

namespace sale::testing {
namespace {

// Serves the tests of the engine that answers by call-back. It inherits the apple and the loaded
// vision library, so tests of both engines can be built on it.
class RecognitionResults : public RecognitionOnWeight
{
protected:
    //! Delivers what the engine called back from its thread.
    void Deliver()
    {
        // The join comes first: only after it is the call-back's work sure to be in the queue that
        // RunPending works off.
        snack->JoinDeliveries();
        ui.RunPending();
    }
    // Each picture address leads to the loopback server, /100.png for the number 100, so fetching
    // it needs no outside network. Without numbers the result carries a session only.
    platform::recognition::TSnackRecognizeResult Candidates(std::string session, std::vector<std::string> spus) const
    {
        platform::recognition::TSnackRecognizeResult result;
        result.SessionId = std::move(session);
        for (std::string &spu : spus) {
            platform::recognition::TSnackEntry entry;
            entry.SpuId = std::move(spu);
            entry.ImageUrl = "http://127.0.0.1:" + std::to_string(centerPort) + "/" + entry.SpuId + ".png";
            result.SpuEntries.push_back(std::move(entry));
        }
        return result;
    }
    // Compares the whole recorded text, arguments included, so "set_camera_index:2" does not match
    // a call with another index.
    std::size_t CallCount(const std::string &call) const
    {
        const auto calls = snack->Calls();
        return static_cast<std::size_t>(std::count(calls.begin(), calls.end(), call));
    }
};

TEST_F(RecognitionResults, TheAlipayEngineCallsBackAndOnlyNewResultsAreShown)
{
    Use(kAiAlipay, "弹窗模式");
    auto &ai = params::Recognition();
    // The fixture starts out ready; this is taken back so that the delivered initialisation is
    // what makes the engine ready.
    ai.AiReady = false;
    FreeItem(101, 3);
    Ai().InitAlipayAi();
    ASSERT_EQ(CallCount("init"), 1u);
    EXPECT_TRUE(tillLog.Contains("开始初始化支付宝AI 2.0"));

    // ready: the camera from generation 2, the stock check once a run
    Ai().Settings.AICamera = 2;
    snack->DeliverInit({1, 0, ""});
    Deliver();
    EXPECT_TRUE(ai.AiReady);
    EXPECT_EQ(CallCount("set_camera_index:2"), 1u);
    snack->DeliverInit({1, 0, ""});
    Deliver();
    // Checked after two ready reports; switching it on at each report would give 2.
    EXPECT_EQ(CallCount("enable_stock_manage:1"), 1u);

    // a result while a download runs is dropped; one with its session only becomes the pending
    // session
    ai.AddDownload();
    // Given a value so that its loss can be seen: a result dropped during a download also clears
    // what was last shown.
    ai.SetAiLastShownResult("100");
    snack->DeliverRecognition(Candidates("S-1", {"100"}));
    Deliver();
    EXPECT_EQ(ai.AiLastShownResult(), "");
    // This is the test's own AddDownload; the dropped result has started no picture download of
    // its own.
    EXPECT_EQ(ai.AiDownloadsRunning(), 1);
    ai.EndDownload();
    snack->DeliverRecognition(Candidates("S-2", {}));
    Deliver();
    EXPECT_EQ(Ai().PendingSession, "S-2");
    EXPECT_EQ(ai.AiDownloadsRunning(), 0);

    // results in time order: an older stamp is dropped
    scale.Weight = 0.3;
    // The number is the stamp that orders results, and the text is a session followed by item
    // numbers. Stamp 100 arrives after 200 and is dropped, 300 repeats item 100, and 400 brings
    // item 101 onto the card.
    Ai().AlipayAiResultCallback(true, 200, "R1,100");
    EXPECT_TRUE(popup.IsAiPopupShowing());
    EXPECT_EQ(popup.View().Cards[0].Hint, "100");
    Ai().AlipayAiResultCallback(true, 100, "R2,101");
    EXPECT_TRUE(tillLog.Contains(";stop_thread: time:100"));
    EXPECT_EQ(popup.View().Cards[0].Hint, "100");
    // the same result again while the popup shows is not shown again
    Ai().AlipayAiResultCallback(true, 300, "R3,100");
    EXPECT_TRUE(tillLog.Contains("Dialog相同结果：100"));
    // After a repeated result nothing is remembered as last shown, while the new result at stamp
    // 400 is remembered as 101.
    EXPECT_EQ(ai.AiLastShownResult(), "");
    Ai().AlipayAiResultCallback(true, 400, "R4,101");
    EXPECT_EQ(popup.View().Cards[0].Hint, "101");
    EXPECT_EQ(ai.AiLastShownResult(), "101");
    // "empty_tray" forgets the last result, "close" hides
    Ai().AlipayAiResultCallback(true, 500, "empty_tray");
    EXPECT_EQ(ai.AiLastShownResult(), "");
    EXPECT_EQ(Tip(), "AI识别,未返回有效商品");
    Ai().AlipayAiResultCallback(true, 600, "R5,close");
    EXPECT_FALSE(popup.IsAiPopupShowing());
    EXPECT_EQ(Tip(), "AI识别自动隐藏");

    // a result with candidates fetches their pictures first, then shows them
    snack->DeliverRecognition(Candidates("S-3", {"100"}));
    Deliver();
    // Deliver only starts the fetching; the popup appears when the picture job is done and its
    // answer has been run, hence the further wait.
    ASSERT_TRUE(ui.RunUntil([this] { return popup.IsAiPopupShowing(); }));
    EXPECT_EQ(popup.View().Cards[0].Hint, "100");
    // The picture jobs are ended before the folder is looked at. The picture served as 100.png is
    // stored as 100.jpg.
    jobs.Shutdown();
    EXPECT_TRUE(std::filesystem::exists(dir / "POSAiImages" / "100.jpg"));
    EXPECT_EQ(ai.AiDownloadsRunning(), 0);
    EXPECT_EQ(ai.AiFeedbackCounter, 0);

    // the scale's weights go to the engine while it recognises by itself
    EXPECT_TRUE(Model().IsRecognitionWeightFeedActive());
    Model().FeedRecognitionWeight({300.0f, 1, 1700000000000});
    ASSERT_EQ(snack->WeightFrames().size(), 1u);
    EXPECT_EQ(snack->WeightFrames()[0].Stable, 1);
    state.Memos().SaleFlags.CheckoutRunning = true;
    EXPECT_FALSE(Model().IsRecognitionWeightFeedActive());
    state.Memos().SaleFlags.CheckoutRunning = false;
}

TEST_F(RecognitionResults, TheVisionEnginesErrorsRecoverTheCameraAndShowTheirCode)
{
    Use(kAiPellow, "常规模式");
    Ai().Settings.AIX = 10;
    // With -2009 the crop is saved again, with AIX as its first argument, and the cashier is asked
    // to retry instead of being shown the code.
    devices::recognition::ScriptWmAceDetect(*wmAce, "", "", -2009);
    // In this display mode the button recognises on the calling thread, so the outcome can be
    // checked without Settle.
    Ai().actAiPositemExecute();
    ASSERT_EQ(CallsOf("SaveScaleSetting").size(), 1u);
    EXPECT_EQ(std::get<std::int64_t>(CallsOf("SaveScaleSetting")[0].args.at(0)), 10);
    EXPECT_EQ(Tip(), "AI识别已重连摄像头成功，请重试！");

    // -2015 stays visible: the shape turns red with the code as its hint, and ShowAiStatus puts
    // the same code into its message.
    devices::recognition::ScriptWmAceDetect(*wmAce, "", "", -2015);
    Ai().actAiPositemExecute();
    EXPECT_EQ(Ai().View().Shape.Color, TAiStatusShape::EColor::Red);
    EXPECT_EQ(Ai().View().Shape.Hint, "-2015");
    prompt.ExpectMessage("AI识别异常提示：系统错误，请重试一次！错误代码：-2015");
    Ai().ShowAiStatus();

    // a recognition clears the hint and turns the shape green
    devices::recognition::ScriptWmAceDetect(*wmAce, "100", "S-1");
    Ai().actAiPositemExecute();
    EXPECT_EQ(Ai().View().Shape.Color, TAiStatusShape::EColor::Green);
    prompt.ExpectMessage("AI状态正常");
    Ai().ShowAiStatus();

    // the engine's first use records its version once
    params::Recognition().AiInitState = params::aiinit::Done;
    Ai().actAiPositemExecute();
    Ai().actAiPositemExecute();
    EXPECT_EQ(versions, std::vector<std::string>{"1.0.12.1"});
    EXPECT_EQ(params::Recognition().AiInitState, params::aiinit::VersionRecorded);

    // a start that failed shows its code
    params::Recognition().AiInitState = params::aiinit::InitFailed;
    // The state value is itself the error code: it selects the message and is shown as the hint.
    prompt.ExpectMessage(platform::recognition::WmAceKGErrorText(params::aiinit::InitFailed));
    Ai().actAiPositemExecute();
    EXPECT_EQ(Ai().View().Shape.Hint, std::to_string(params::aiinit::InitFailed));
}

TEST_F(RecognitionResults, WhereTheCandidatesAreShownAndHowATouchAddsThem)
{
    Use(kAiPellow, "弹窗模式");
    FreeItem(101, 3);
    FreeItem(102, 4);
    // The order matters below: cell 1 of the grid has to be item 101, and the third panel item
    // 102.
    const std::vector<params::TPosItemPtr> three{params::FindCachedPosItemByNum(100),
                                                 params::FindCachedPosItemByNum(101),
                                                 params::FindCachedPosItemByNum(102)};
    const std::vector<params::TPosItemPtr> one{three[0]};
    const std::vector<params::TPosItemPtr> none;

    // the popup: an empty result hides it
    Ai().ShowRecognizedItems(&three, "0");
    EXPECT_TRUE(popup.IsAiPopupShowing());
    Ai().ShowRecognizedItems(&none, "0");
    EXPECT_FALSE(popup.IsAiPopupShowing());
    // a result while the popup is busy is parked, one at a time
    params::Recognition().AiPopupState = 2;
    Ai().ShowRecognizedItems(&one, "0");
    // The second result is not parked in place of the first. A count of 1 shows that the result
    // with one item is still waiting; the later one had three.
    Ai().ShowRecognizedItems(&three, "0");
    ASSERT_TRUE(params::Recognition().PendingAiItems());
    EXPECT_EQ(params::Recognition().PendingAiItems()->Count(), 1);
    params::Recognition().AiPopupState = 0;

    // the AI grid: an empty result leaves one empty cell
    Model().Env().AIShowType = "新常规模式";
    Ai().ShowRecognizedItems(&none, "0");
    EXPECT_TRUE(Ai().View().AiGrid.Cells.empty());
    EXPECT_EQ(Ai().View().AiGridRows, 1);
    EXPECT_EQ(Ai().View().AiGrid.Columns, 1);
    Ai().ShowRecognizedItems(&three, "0");
    EXPECT_EQ(Ai().View().AiGrid.Cells.size(), 3u);
    Ai().actFindPosItemExecute(1);
    ASSERT_EQ(Lines().Count(), 1);
    EXPECT_EQ(LineAt(0).ItemNum, 101);
    EXPECT_TRUE(tillLog.Contains("完成AI点单录入商品[" + Cached(101).ItemName + "]"));

    // the pictures: one item clears panels 2 and 3; touching a panel twice adds its item twice
    Model().Env().AIShowType = "图片模式";
    Ai().ShowRecognizedItems(&three, "0");
    EXPECT_EQ(Ai().View().Panels[2].Hint, "102");
    Ai().ShowRecognizedItems(&one, "0");
    EXPECT_EQ(Ai().View().Panels[0].Hint, "100");
    EXPECT_EQ(Ai().View().Panels[1].Hint, "");
    EXPECT_EQ(Ai().View().Panels[2].Hint, "");
    EXPECT_TRUE(tillLog.Contains("thread0,time_result："));
    // PanelClick counts from 1 while Panels counts from 0, so this touches Panels[0], the one
    // panel that still holds an item.
    Ai().PanelClick(1);
    Ai().PanelClick(1);
    EXPECT_EQ(Model().CurrentOrder().GetPosOrderDetailArray()->Count(), 3) << "the grid's line and two";
    EXPECT_EQ(params::Recognition().AiChosenPosition, 1);
    // A null list is accepted and clears the panels like an empty result.
    Ai().ShowRecognizedItems(nullptr, "0");
    EXPECT_EQ(Ai().View().Panels[0].Hint, "");
}

TEST_F(RecognitionResults, AWeighedLineTellsTheEngineWhatWasSoldOnce)
{
    Use(kAiPellow, "弹窗模式");
    params::Recognition().SetAiEngineGeneration(3);
    WeighedItem(101, 8);
    FreeItem(102, 4);
    Sale().AutoCalcAfterWeightItem = true;
    scale.IsEnabled = scale.IsDirectShow = true;
    scale.Weight = 0.5;
    auto &ai = params::Recognition();

    // a counted line sends nothing and keeps the result pending
    ai.SetAiLineInfo("100,101,S-1");
    Enter(102, 1, true);
    EXPECT_EQ(ai.AiLineInfo(), "100,101,S-1");
    // the weighed second candidate: a hit at position 2, once
    Enter(101, 1, true);
    scale.Weight = 0.6;
    // Item 100 was a candidate too, but the line sold before has used up the pending result, so
    // this weighed line sends no second feedback.
    Enter(100, 1, true);
    jobs.Shutdown();
    EXPECT_EQ(ai.AiLineInfo(), "");
    EXPECT_TRUE(tillLog.Contains("1:101 2:S-1 3:True 4:False"));
    EXPECT_TRUE(tillLog.Contains("start_feedback_ai_mix_top：2"));
    EXPECT_EQ(CallsOf("SetFeedBackMixed").size(), 1u);
}

TEST_F(RecognitionResults, TheAlipayAndCameraFeedbacksOfAWeighedLine)
{
    Use(kAiAlipay, "常规模式");
    auto &ai = params::Recognition();
    WeighedItem(101, 8);
    FreeItem(102, 4);
    Sale().AutoCalcAfterWeightItem = true;
    scale.IsEnabled = scale.IsDirectShow = true;
    scale.Weight = 0.5;

    // a download running: nothing is sent; a counted line clears the button flag
    Ai().ButtonResult = true;
    ai.AddDownload();
    // This engine's text has the session first and the numbers after it, the reverse of the vision
    // engine's "100,101,S-1".
    ai.SetAiLineInfo("R1,100,101");
    Enter(101, 1, true);
    ai.EndDownload();
    // Set again so that the counted line is tested with a pending result, whatever the weighed
    // line did to it.
    ai.SetAiLineInfo("R1,100,101");
    Enter(102, 1, true);
    EXPECT_FALSE(Ai().ButtonResult);
    EXPECT_EQ(ai.AiLineInfo(), "R1,100,101");
    EXPECT_TRUE(tillLog.Text().find("1:101 2:R1") == std::string::npos) << "nothing sent";

    // the camera service's feedback carries the sold item's kind
    model::TPosItem &kit = WeighedItem(103, 20);
    // One kit line is enough for item 103 to be reported as "spu"; item 101 has none and is
    // reported as "sku".
    kit.GetPOSItemKitList()->Add()->KitItemNum = 100;
    PutCatalogue();
    const struct
    {
        int Item;
        const char *Kind;
    } lines[] = {{101, "sku"}, {103, "spu"}};
    for (const auto &s : lines) {
        model::TPosOrderDetail line;
        line.ItemNum = s.Item;
        line.SetPosItem(model::CloneOf(Cached(s.Item)));
        // The last field is the kind that was displayed. It comes back as displayType, beside
        // settleType for the item really sold, so the kit gives "sku" shown and "spu" sold.
        Ai().SendCameraServiceFeedback("R2;A100;A100;苹果;sku", line);
    }
    jobs.Shutdown();
    std::string asked;
    // The test does not rely on the order in which the two requests arrive, so the targets are
    // joined and searched as one text.
    for (std::size_t i = 0; i < Requests(); ++i)
        asked += targets[i] + "\n";
    EXPECT_NE(asked.find("settleType=sku"), std::string::npos) << asked;
    EXPECT_NE(asked.find("settleType=spu"), std::string::npos) << asked;
    EXPECT_NE(asked.find("displayType=sku"), std::string::npos) << asked;
}

} // namespace
} // namespace sale::testing

namespace sale::testing {
namespace {

TEST_F(RecognitionResults, EnteringStartsNewItemCaptureAndPreloadsThePopup)
{
    Use(kAiAlipay, "AI上新模式");
    Model().EnterFrame();
    EXPECT_TRUE(Model().AiNewItemMode);
    EXPECT_TRUE(tillLog.Contains("开始上新dll模式"));
    EXPECT_TRUE(tillLog.Contains("完成上新dll模式"));
    EXPECT_EQ(CallCount("start_product_launch:1,1"), 1u);
    EXPECT_EQ(Model().View().GridBackground, "AiNewItem");
    // the capture mode ends when the screen is left
    ASSERT_TRUE(Model().ExitScreen());
    EXPECT_EQ(CallCount("end_product_launch"), 1u);

    Model().Env().AIShowType = "弹窗模式";
    // The same model is entered a second time in the popup mode: it drops the capture mode and
    // creates the popup without leaving it on show.
    Model().EnterFrame();
    EXPECT_FALSE(Model().AiNewItemMode);
    EXPECT_TRUE(tillLog.Contains("开始加载formrefer"));
    EXPECT_TRUE(tillLog.Contains("隐藏加载formrefer"));
    EXPECT_TRUE(tillLog.Contains("完成加载formrefer"));
    EXPECT_TRUE(popup.Created());
    EXPECT_FALSE(popup.IsAiPopupShowing());
}

TEST_F(RecognitionResults, NewItemCaptureRefusesWhatItCannotTeach)
{
    Use(kAiPellow, "AI上新模式");
    FreeItem(101, 3).ItemType = 6;
    PutCatalogue();
    LogIn({"AI上新"});
    Enter(101);
    // Each row has one reason to refuse. The first has a new enough engine but a line of the wrong
    // kind, the second a plain item but an engine of level 1.
    const struct
    {
        const char *Why;
        int Level;
        int Item;
        const char *Message;
    } cases[] = {
        {"a made-to-order line", 2, 101, "商品为制单组合商品，无法上新采集！"},
        {"an engine too old", 1, 100, "AI动态库版本过低， 无法使用此功能！"},
    };
    for (const auto &c : cases) {
        params::Recognition().SetAiEngineGeneration(c.Level);
        // The second row needs a line with the apple, which is entered when the order still holds
        // just the line from before the loop.
        if (c.Item == 100 && Lines().Count() == 1)
            Enter(100);
        prompt.ExpectMessage(c.Message);
        Ai().actNewAiItemExecute();
        EXPECT_TRUE(prompt.AllAnswered()) << c.Why;
    }
    // without the right nothing is captured
    LogIn({});
    prompt.Expect(PromptKind::Tip, "当前用户没有[AI上新][查询]权限！");
    Ai().actNewAiItemExecute();
    // not a capture mode
    LogIn({"AI上新"});
    // The engine is still at level 1 from the last row, here and in the step above, so these
    // messages also show that the right and the mode are checked before the engine's level.
    Model().Env().AIShowType = "弹窗模式";
    prompt.ExpectMessage("非上新模式，无法上新采集数据！");
    Ai().actNewAiItemExecute();
}

} // namespace
} // namespace sale::testing

#include "UiTestApp.h"
#include "devices/recognition/popup/TFrmShowAiItem.h"
#include "sale/SaleActions.h"
#include "sale/views/AiRecognitionViews.h"
#include "sale/views/SaleFrameView.h"
#include "support/TestPaths.h"

#include <QDir>
#include <QImage>
#include <QLabel>
#include <QTableWidget>
#include <QTest>

namespace sale::testing {
namespace {

TEST_F(RecognitionResults, AWeightShowsThePopupAndTheTappedCandidateIsFedBack)
{
    // Qt needs its application object before the first widget is made.
    uitest::EnsureApp();
    Use(kAiPellow, "弹窗模式");
    params::Recognition().SetAiEngineGeneration(3);
    WeighedItem(101, 8);
    // With this setting and a scale that shows its weight directly, the tapped item takes its
    // amount from the scale, 0.5 here, without a further question.
    Sale().AutoCalcAfterWeightItem = true;
    scale.IsEnabled = scale.IsDirectShow = true;
    devices::recognition::TFrmShowAiItem window(popup);
    // Called for its effect alone: the popup has its host before the screen is entered and
    // preloads it.
    Ai();
    TSaleActionRunner actions(prompt);
    SaleFrameView saleScreen(Model(), actions);
    saleScreen.resize(1024, 768);
    Model().EnterFrame();
    Model().CanSell = true;
    saleScreen.show();
    EXPECT_TRUE(tillLog.Contains("隐藏加载formrefer")) << "the popup is preloaded hidden";
    EXPECT_FALSE(window.isVisible());
    devices::recognition::ScriptWmAceDetect(*wmAce, "100,101", "S-7");

    scale.Weight = 0.5;
    scale.Stable = true;
    Model().RecognizeOnWeight(0.5);
    ASSERT_TRUE(Settle());
    ASSERT_TRUE(window.isVisible());
    EXPECT_EQ(popup.View().Cards[0].Hint, "100");
    EXPECT_EQ(popup.View().Cards[1].Hint, "101");
    EXPECT_EQ(popup.View().Cards[2].Hint, "");
    // The pending text holds both candidates and then the session twice. Item 101 is second in it,
    // which is the position 2 fed back once the item is sold.
    EXPECT_EQ(params::Recognition().AiLineInfo(), "100,101,S-7,S-7");

    auto *name = window.findChild<QLabel *>("lblAi2");
    ASSERT_TRUE(name);
    // The click goes to the second card's label as a mouse event, so the window's own handling,
    // from the touch to the chosen item, is part of the test.
    QTest::mouseClick(name, Qt::LeftButton);
    ASSERT_EQ(Lines().Count(), 1);
    EXPECT_EQ(LineAt(0).ItemNum, 101);
    EXPECT_DOUBLE_EQ(LineAt(0).OrderDetailAmount, 0.5) << "weighed by the scale";
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(saleScreen.OrderGrid()->rowCount(), 2);
    jobs.Shutdown();
    EXPECT_TRUE(tillLog.Contains("start_feedback_ai_mix_top：2"));
    EXPECT_EQ(CallsOf("SetFeedBackMixed").size(), 1u);
    EXPECT_EQ(params::Recognition().AiLineInfo(), "");
}

TEST_F(RecognitionResults, TheAiGridDrawsALongNameInThreeLines)
{
    uitest::EnsureApp();
    Use(kAiPellow, "新常规模式");
    model::TPosItem &item = FreeItem(101, 3);
    item.ItemName = "进口新西兰佳沛阳光金奇异果大果";
    PutCatalogue();
    const std::vector<params::TPosItemPtr> shown{params::FindCachedPosItemByNum(101),
                                                 params::FindCachedPosItemByNum(100)};
    Ai().ShowRecognizedItems(&shown, "0");
    const TTileGrid &grid = Ai().View().AiGrid;
    ASSERT_EQ(grid.Cells.size(), 2u);
    model::TTouchFormStyle style;
    style.PosItemWidth = 80;
    style.PosItemHeigh = 75;
    style.PositemSize = 9;
    const TTileText text = BuildTileText(grid.Cells[0], style, false, nullptr);
    // The lines are compared with a direct call of the wrapping for the same width and text size,
    // and their count is then fixed at 3, so a change in the wrapping itself is noticed too.
    EXPECT_EQ(text.NameLines, WrapTileName(item.ItemName, TileFirstLineBytes(80, 9), nullptr));
    EXPECT_EQ(text.NameLines.size(), 3u);
    EXPECT_EQ(text.FirstLineTop, 25);
    EXPECT_EQ(text.PriceLine, "*" + item.ItemCode);

    AiGridView view(Model());
    view.resize(320, 80);
    const QString folder = QString::fromStdString(testsupport::InBuild(SCREENSHOT_DIR));
    QDir().mkpath(folder);
    // The picture is kept for people to look at; the test only checks that something was drawn and
    // could be saved.
    const QImage picture = view.grab().toImage();
    ASSERT_FALSE(picture.isNull());
    EXPECT_TRUE(picture.save(folder + "/ai_grid.png"));
    // The list holds 101 and then 100, and a click 100 pixels across lands on the second tile, so
    // item 100 is added.
    QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(100, 20));
    ASSERT_EQ(Lines().Count(), 1);
    EXPECT_EQ(LineAt(0).ItemNum, 100);
}

} // namespace
} // namespace sale::testing

namespace sale::testing {
namespace {

TEST_F(RecognitionResults, TheReconnectNeedsARecentEngineAndReportsEachStep)
{
    Use(kAiPellow, "常规模式");
    const struct
    {
        const char *Version;
        std::int64_t Reopen;
        const char *Message;
        std::size_t Reopens;
    } cases[] = {
        {"1.0.11.3", 0, "此功能，AIdll版本必须在1.0.11.4以上的版本支持，请下载最新dll", 0},
        {"1.0.11.4", 0, "重连摄像头成功", 1},
        {"1.0.12.0", -2002, "", 2},
    };
    for (const auto &c : cases) {
        libraries->SetVersionProbe([&c](const std::filesystem::path &) { return std::string(c.Version); });
        wmAce->Answer("ReopenCamera", c.Reopen);
        // An empty Message in the table stands for the library's error text for -2002.
        prompt.ExpectMessage(*c.Message ? std::string(c.Message) : platform::recognition::WmAceKGErrorText(-2002));
        Ai().actAiContactExecute();
        EXPECT_TRUE(prompt.AllAnswered()) << c.Version;
        EXPECT_EQ(CallsOf("ReopenCamera").size(), c.Reopens) << c.Version;
    }
    // One entry after three attempts fits a setting that is applied when a reopening has
    // succeeded, and not after the refusal or the failure.
    EXPECT_EQ(tillLog.Count("set_SaveScaleSetting"), 1u);
}

TEST_F(RecognitionResults, TheFirstEngineVersionsResultsAreShownAsTheyCome)
{
    // Set before the engine is initialised, because the generation decides which start is made:
    // 1.0 here, 2.0 with the fixture's generation 2.
    params::Recognition().SetAiEngineGeneration(1);
    Use(kAiAlipay, "弹窗模式");
    FreeItem(101, 3);
    scale.Weight = 0.3;
    Ai().InitAlipayAi();
    EXPECT_TRUE(tillLog.Contains("开始初始化支付宝AI 1.0"));
    EXPECT_TRUE(std::filesystem::is_directory(dir / "ai_img"));
    EXPECT_TRUE(std::filesystem::is_directory(dir / "POSAiImages"));

    platform::recognition::TSnackRecognizeResult result;
    result.SessionId = "S-1";
    // 100 comes twice but takes one card, so the cards show 100, then 101, and the third stays
    // empty.
    for (const char *sku : {"100", "100", "101"})
        result.SkuEntries.push_back({sku, "", 0, 0});
    snack->DeliverRecognition(result);
    Deliver();
    EXPECT_TRUE(tillLog.Contains("ai_result:S-1,"));
    EXPECT_EQ(popup.View().Cards[0].Hint, "100");
    EXPECT_EQ(popup.View().Cards[1].Hint, "101");
    EXPECT_EQ(popup.View().Cards[2].Hint, "");

    // The entries stay in the result; the code alone turns the same delivery into a camera alert.
    result.Code = 2001;
    snack->DeliverRecognition(result);
    Deliver();
    EXPECT_EQ(Ai().View().AlertTip, "AI摄像头异常，正在重试。若长时间未恢复，请插拔摄像头。");
}

} // namespace
} // namespace sale::testing

namespace sale::testing {
namespace {

TEST_F(RecognitionResults, TheSynchronousModesRecogniseOnTheLoadAndRecoverTheCamera)
{
    Use(kAiPellow, "AI类型显示最前");
    FreeItem(101, 3);
    // the category modes recognise only while the AI category is selected
    devices::recognition::ScriptWmAceDetect(*wmAce, "101", "S-1");
    Model().RecognizeOnWeight(0.2);
    EXPECT_TRUE(CallsOf("AutoDetect").empty());
    TTileCell ai;
    ai.Kind = ETileKind::Category;
    auto category = std::make_shared<model::TPosItemCategory>();
    // The code -1 marks the AI category, and the cell holding it is selected below.
    category->PosItemCategoryCode = "-1";
    ai.Category = category;
    Model().CategoryGrid.Cells.push_back(ai);
    Model().CategoryGrid.Selected = 0;
    // The last three columns are running totals. The 0.2 ignored above did not use up the load, so
    // the first row still recognises. -2003 adds a reopening and a save, -2009 only a save, which
    // ends the table at 3, 1 and 2.
    const struct
    {
        double Weight;
        std::int32_t Code;
        std::size_t Detections, Reopens, Saves;
    } steps[] = {
        {0.200, 0, 1, 0, 0},      // recognised: shown among the tiles
        {0.250, 0, 1, 0, 0},      // the same load
        {0.005, 0, 1, 0, 0},      // lifted: armed again
        {0.300, -2003, 2, 1, 1},  // a lost camera is reopened and its crop applied
        {0.004, 0, 2, 1, 1},
        {0.300, -2009, 3, 1, 2},  // no crop: applied again
    };
    for (const auto &s : steps) {
        devices::recognition::ScriptWmAceDetect(*wmAce, "101", "S-1", s.Code);
        Model().RecognizeOnWeight(s.Weight);
        EXPECT_EQ(CallsOf("AutoDetect").size(), s.Detections) << s.Weight;
        EXPECT_EQ(CallsOf("ReopenCamera").size(), s.Reopens) << s.Weight;
        EXPECT_EQ(CallsOf("SaveScaleSetting").size(), s.Saves) << s.Weight;
        // Looked at after the first row only, because the errors in later rows empty the item
        // grid.
        if (&s == &steps[0]) {
            // the item follows the sub-categories in the item grid
            const TTileGrid &grid = Model().ItemGrid;
            ASSERT_FALSE(grid.Cells.empty());
            EXPECT_EQ(grid.Cells.back().Kind, ETileKind::Item);
            EXPECT_EQ(grid.Cells.back().Item->ItemNum, 101);
        }
    }
    EXPECT_TRUE(Model().ItemGrid.Cells.empty()) << "an error shows an empty list";
    EXPECT_TRUE(tillLog.Contains("start_reopenCamera"));
    EXPECT_TRUE(tillLog.Contains("end_reopenCamera"));
    EXPECT_EQ(Ai().View().Shape.Hint, "-2009");
}

TEST_F(RecognitionResults, TheAlipayButtonAsksTheEngineToRecogniseNow)
{
    Use(kAiAlipay, "弹窗模式");
    // Both values are leftovers of an earlier result, set so that the button can be seen to clear
    // them.
    params::Recognition().AiFeedbackCounter = 3;
    params::Recognition().SetAiLineInfo("R1,100");
    Ai().actAiPositemExecute();
    EXPECT_EQ(CallCount("recognize"), 1u);
    EXPECT_TRUE(Ai().ButtonResult);
    EXPECT_EQ(params::Recognition().AiFeedbackCounter, 0);
    EXPECT_EQ(params::Recognition().AiLineInfo(), "");
    params::Recognition().AiReady = false;
    Ai().actAiPositemExecute();
    EXPECT_EQ(Tip(), "AI未初始化完成，请稍等重试！");
    // Still 1: while the engine is not ready, the button leaves a tip and asks it nothing.
    EXPECT_EQ(CallCount("recognize"), 1u);
}

} // namespace
} // namespace sale::testing

namespace sale::testing {
namespace {

TEST_F(RecognitionResults, AnEmptyPlatterTakesAwayWhatTheLoadBrought)
{
    Use(kAiPellow, "弹窗模式");
    const std::vector<params::TPosItemPtr> one{params::FindCachedPosItemByNum(100)};
    auto &ai = params::Recognition();
    // The first row is the plain case, and each of the others changes one value of it, so that
    // value alone explains why the result stays.
    const struct
    {
        const char *Why;
        bool Button;
        int Level;
        bool Hidden;
    } cases[] = {
        {"a weighed result goes", false, 3, true},
        {"the button's result stays", true, 3, false},
        {"an engine of level 5 keeps it", false, 5, false},
    };
    for (const auto &c : cases) {
        // Shown anew for each row, since a row that hides the popup would leave the next one
        // nothing to keep.
        Ai().ShowRecognizedItems(&one, "0");
        ai.SetAiLastShownResult("100");
        Ai().ButtonResult = c.Button;
        // Set after the result is on show, so the level can affect only the clearing that follows.
        ai.SetAiEngineGeneration(c.Level);
        Model().ClearRecognitionOnEmptyPlatter();
        EXPECT_EQ(!popup.IsAiPopupShowing(), c.Hidden) << c.Why;
        EXPECT_EQ(ai.AiLastShownResult().empty(), c.Hidden) << c.Why;
    }
    // the picture mode clears its panels the same way
    Model().Env().AIShowType = "图片模式";
    // The last row left level 5, at which the result would stay on show.
    ai.SetAiEngineGeneration(3);
    Ai().ButtonResult = false;
    Ai().ShowRecognizedItems(&one, "0");
    EXPECT_EQ(Ai().View().Panels[0].Hint, "100");
    Model().ClearRecognitionOnEmptyPlatter();
    EXPECT_EQ(Ai().View().Panels[0].Hint, "");
}

} // namespace
} // namespace sale::testing
