// Camera recognition on the sale screen: what starts a recognition (weights as tables, the
// button), how the engines' numbers become sellable items, the engines' errors and call-backs,
// where the candidates are shown, and the feedback of the item really sold.
#include "SaleRecognitionFixture.h"

#include "core/prompt/IPrompt.h"

#include <gtest/gtest.h>

namespace sale::testing {
namespace {

constexpr const char *kOneApple = R"({"sessionId":"s","goodsList":[{"goodsId":"A100"}]})";

class RecognitionOnWeight : public SaleRecognitionTest
{
protected:
    RecognitionOnWeight()
    {
        model::TPosItem &apple = WeighedItem(100, 14.5);
        apple.ItemCode = "A100";
        PutCatalogue();
        loaded = libraries->LoadWmAceKG();
    }
    void SetUp() override { ASSERT_TRUE(loaded); }
    bool loaded = false;
};

TEST_F(RecognitionOnWeight, TheCameraServiceIsAskedOnceALoadAndAgainAfterLifting)
{
    Use(kAiCamera, "图片模式");
    Ai().NewRequestId = [] { return std::string("R1"); };
    Answer(kOneApple);
    struct Step
    {
        double Weight;
        std::size_t Requests;
    };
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
    Model().RecognizeOnWeight(0.300);
    state.Memos().SaleFlags.CheckoutRunning = false;
    state.Practice = true;
    Model().RecognizeOnWeight(0.300);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(Requests(), 2u);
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
    EXPECT_FALSE(Ai().WorkerIdle);
    Model().RecognizeOnWeight(0.050);
    EXPECT_TRUE(tillLog.Contains("中止识别1"));
    ASSERT_TRUE(Settle());
    EXPECT_EQ(CallsOf("AutoDetect").size(), 1u);
    EXPECT_EQ(Ai().View().Panels[0].Hint, "100");
    EXPECT_EQ(Ai().View().Panels[1].Hint, "101");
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

    // a reply that comes too late: the same tip, and the action is enabled again
    delayed = true;
    Answer(kOneApple);
    Ai().actAiPositemExecute();
    EXPECT_TRUE(Model().View().DisabledActions.count("actAiPositem")) << "disabled while the request runs";
    ASSERT_TRUE(ui.RunUntil([this] { return !Ai().CameraRequestRunning; }, std::chrono::milliseconds(5000)));
    EXPECT_EQ(Tip(), "设备异常，拍照插件服务没启动1！");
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
    std::string pending = "200,202,203,204,100,S-1";
    for (const char *number : {"200", "202", "203", "204", "100", "100"})
        Ai().MapPellowNumber(number, found, pending, true);
    EXPECT_EQ(NumsOf(found), (std::vector<int>{201, 204, 100}));
    EXPECT_EQ(pending, "200,202,203,204,100,S-1,201");

    // with terminal items set, an item outside them is not shown
    auto machine = std::make_shared<model::TPosItemArray>();
    machine->Add(model::CloneOf(Cached(100)));
    Model().MachineItems = machine;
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
