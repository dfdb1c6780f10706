// Teaching the camera a new item: captures with both engines (the pauses on a manual scheduler),
// the crop of the newest engine, deleting and the display capture, the submit with the display
// picture uploaded to the tenant server on loopback, and the form itself offscreen.
#include "RecognitionFixture.h"

#include "LoopbackCaller.h"
#include "UiTestApp.h"
#include "core/Base64.h"
#include "devices/recognition/teaching/AiPosItemModel.h"
#include "devices/recognition/teaching/views/TFrmTouchAiPosItem.h"
#include "fakecenter/tenant/TenantServer.h"
#include "params/items/ItemLookup.h"
#include "platform/recognition/ErrorTexts.h"
#include "platform/symbols/ZintSymbol.h"
#include "services/retail/RetailPosRpcService.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>

#include <gmock/gmock.h>

#include <regex>
#include <sstream>

namespace devices::recognition::testing {
namespace {

using ::testing::HasSubstr;

class AiPosItemTest : public RecognitionTest
{
protected:
    AiPosItemTest()
        : server(center)
    {
        center.Start(0);
        callers = std::make_unique<params::testing::LoopbackCaller>(center.Port());
        Install(platform::recognition::kWmAceKGLibrary);
        libraries->LoadWmAceKG();
        // a plain item, a component of a kit and a component of a made-to-order kit
        model::TPosItemArray list;
        params::testing::AddItem(list, 100, "A100")->ItemName = "苹果";
        params::testing::AddItem(list, 101, "A101")->ItemName = "香蕉";
        params::testing::AddItem(list, 102, "A102")->ItemName = "西瓜";
        Kit(*params::testing::AddItem(list, 200, "KIT200", 4), 101, "水果篮");
        Kit(*params::testing::AddItem(list, 201, "MADE201", 6), 102, "果切拼盘");
        PutItems(list);

        env.WmAce = &libraries->WmAce();
        env.SnackDetect = snack.get();
        env.Prompt = &prompt;
        env.Scheduler = &scheduler;
        env.ProgramDir = dir.Path();
        env.TenantCode = "4020";
        env.AIX = 100;
        env.AIY = 50;
        env.AIWidth = 400;
        env.AIHeight = 300;
        env.EngineVersion = [this] { return version; };
        env.RetailService = [this] { return services::CoRetailPosRpcService::Create(*callers); };
        env.AnyCardTenant = [this] { return anyCard; };

        // the camera frame of the payment platform's entries: a 40 × 30 picture
        std::ofstream raw(dir / "entry.rgb", std::ios::binary);
        for (int i = 0; i < 40 * 30 * 3; ++i) {
            const char byte = static_cast<char>((i * 7) % 251);
            raw.write(&byte, 1);
            entryBytes.push_back(static_cast<std::uint8_t>(byte));
        }
        raw.close();
        snack->InsertEntryPicture(dir / "entry.rgb", 40, 30);
        ScriptWmAceCaptures(*wmAce, "100,300", "S-", dir.Path(), Fixture("candidate.jpg"));
    }

    static void Kit(model::TPosItem &kit, int component, const char *name)
    {
        kit.ItemName = name;
        auto lines = std::make_unique<model::TPosItemKitArray>();
        model::TPosItemKit *line = lines->Add();
        line->ItemNum = kit.ItemNum;
        line->KitItemNum = component;
        kit.SetPOSItemKitList(std::move(lines));
    }
    TFrmTouchAiPosItem &Open(int num, const char *type)
    {
        item = params::FindPosItemByNum(num);
        form = std::make_unique<TFrmTouchAiPosItem>(env, *item, type);
        form->FormShow();
        return *form;
    }
    //! n captures, each run to its end through both pauses.
    void Capture(int n)
    {
        for (int i = 0; i < n; ++i) {
            form->actSxcjExecute();
            scheduler.Advance(std::chrono::milliseconds(60));
            scheduler.Advance(std::chrono::milliseconds(60));
        }
    }
    std::vector<std::string> Sessions() const
    {
        std::vector<std::string> sessions;
        for (const TAiCapture &capture : form->Captures())
            sessions.push_back(capture.SessionId);
        return sessions;
    }
    static std::string FileBytes(const std::filesystem::path &file)
    {
        std::ifstream in(file, std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }

    fakecenter::FakeCenter center;
    fakecenter::TenantServer server;
    std::unique_ptr<params::testing::LoopbackCaller> callers;
    testsupport::ManualScheduler scheduler;
    TAiPosItemEnv env;
    std::string version = "3.0.2.7";
    bool anyCard = false;
    std::vector<std::uint8_t> entryBytes;
    params::TPosItemPtr item;
    std::unique_ptr<TFrmTouchAiPosItem> form;
};

TEST_F(AiPosItemTest, CapturesWithTheVisionEngineEnableSubmitAtFiveAndStopAtTen)
{
    const struct
    {
        const char *Version;
        int Generation;
    } grades[] = {{"3.0.2.20", 3}, {"3.0.2.10", 3}, {"3.0.2.9", 2}, {"3.0.2.7", 2}, {"3.0.2.6", 1}, {"0.0.0.0", 1}};
    for (const auto &g : grades)
        EXPECT_EQ(TeachingEngineGeneration(g.Version), g.Generation) << g.Version;

    // a component shows its kit (the branch's own kit first for the card-pay-discount tenants);
    // the generation is graded once, from the library's version
    auto branchKits = std::make_unique<model::TBranchItemKitArray>();
    branchKits->Add()->ItemNum = 201;
    branchKits->GetItems(0)->KitItemNum = 101;
    PutList("BRANCH_ITEM_KIT", std::move(branchKits));
    env.CardPayDiscountTenant = [] { return true; };
    Open(101, "PellowAI");
    EXPECT_EQ(form->View().ItemLabel, "香蕉--果切拼盘");
    env.CardPayDiscountTenant = [] { return false; };
    Open(101, "PellowAI");
    EXPECT_EQ(form->View().ItemLabel, "香蕉--水果篮");
    EXPECT_EQ(params::Recognition().AiEngineGeneration(), 2);
    EXPECT_FALSE(form->View().SubmitEnabled);
    EXPECT_EQ(form->View().Cards[0].Label, "待采集");

    Open(100, "PellowAI");
    EXPECT_EQ(form->View().ItemLabel, "苹果");
    // while the engine is between its calls nothing can be pressed
    form->actSxcjExecute();
    EXPECT_TRUE(form->View().Busy);
    EXPECT_FALSE(form->View().CaptureEnabled);
    EXPECT_FALSE(form->View().ExitEnabled);
    EXPECT_TRUE(CallsOf("SetFeedBack").empty()) << "the feedback waits 60 ms";
    scheduler.Advance(std::chrono::milliseconds(60));
    ASSERT_EQ(CallsOf("SetFeedBack").size(), 1u);
    EXPECT_EQ(CallsOf("SetFeedBack")[0].args,
              (std::vector<VendorArg>{std::string("100"), std::string("S-1"), std::int64_t{1}, std::string("苹果")}));
    EXPECT_TRUE(CallsOf("UploadSingleData").empty());
    scheduler.Advance(std::chrono::milliseconds(60));
    ASSERT_EQ(CallsOf("UploadSingleData").size(), 1u);
    EXPECT_EQ(CallsOf("UploadSingleData")[0].args,
              (std::vector<VendorArg>{std::string("100"), std::string("4020"), std::string("S-1")}));
    EXPECT_TRUE(logs.Contains("item:苹果; hit:True; sessionid:S-1; select:100"));
    EXPECT_TRUE(CallsOf("CropPicture").empty()) << "generation 2 does not crop";
    EXPECT_EQ(form->View().Cards[0].Label, "设为展示图");
    EXPECT_TRUE(form->View().Cards[0].DeleteVisible);
    EXPECT_EQ(form->View().Preview, dir / "capture-1.jpg");

    Capture(3);
    EXPECT_FALSE(form->View().SubmitEnabled) << "four captures";
    Capture(1);
    EXPECT_TRUE(form->View().SubmitEnabled) << "the fifth";
    Capture(5);
    EXPECT_EQ(form->Captures().size(), 10u);
    EXPECT_FALSE(form->View().CaptureEnabled);
    form->actSxcjExecute();
    EXPECT_EQ(CallsOf("AutoDetectWithPic").size(), 10u) << "no eleventh capture";
    form->DeleteCapture(9);
    EXPECT_TRUE(form->View().CaptureEnabled);
    EXPECT_EQ(form->View().Cards[9].Label, "待采集");
    EXPECT_TRUE(CallsOf("RemoveEntry").empty());
}

TEST_F(AiPosItemTest, TheNewestEngineCropsTheMiddleOfTheCameraRectangle)
{
    version = "3.0.2.10";
    const struct
    {
        int Width, Height, X, Y;
        std::int64_t CropX, CropY, CropWidth, CropHeight;
    } cases[] = {{400, 300, 100, 50, 180, 110, 240, 180}, {500, 250, 40, 20, 140, 70, 300, 150}};
    ScriptWmAceCrop(*wmAce, (dir / "cut.jpg").string(), 0);
    for (const auto &c : cases) {
        env.AIWidth = c.Width;
        env.AIHeight = c.Height;
        env.AIX = c.X;
        env.AIY = c.Y;
        Open(100, "PellowAI");
        Capture(1);
        const VendorCall crop = CallsOf("CropPicture").back();
        EXPECT_EQ((std::vector<VendorArg>(crop.args.begin(), crop.args.begin() + 4)),
                  (std::vector<VendorArg>{c.CropX, c.CropY, c.CropWidth, c.CropHeight}));
        EXPECT_EQ(std::get<std::string>(crop.args[4]), form->View().Preview.string()) << "the uncropped picture";
        EXPECT_EQ(form->View().Cards[0].Picture, dir / "cut.jpg");
        EXPECT_EQ(form->View().Cards[0].Hint, (dir / "cut.jpg").string());
    }
    EXPECT_TRUE(logs.Contains("x:40;y:20;width:300;height:150"));
    EXPECT_TRUE(logs.Contains("cut_page:" + (dir / "cut.jpg").string()));

    ScriptWmAceCrop(*wmAce, "", -2005);
    Open(100, "PellowAI");
    Capture(1);
    EXPECT_EQ(form->View().Cards[0].Picture, form->View().Preview) << "the uncropped picture stays";
    EXPECT_TRUE(logs.Contains("cropPicture_error::-2005"));
}

TEST_F(AiPosItemTest, VisionEngineFailuresStopTheCaptureAndKeepWhatWasTaken)
{
    ScriptWmAceCaptures(*wmAce, "", "S-", dir.Path(), Fixture("candidate.jpg"), -2007);
    Open(100, "PellowAI");
    prompt.ExpectMessage("采集图片失败:" + platform::recognition::WmAceKGErrorText(-2007));
    form->actSxcjExecute();
    EXPECT_TRUE(prompt.AllAnswered());
    EXPECT_TRUE(form->Captures().empty());
    EXPECT_TRUE(form->View().CaptureEnabled);
    EXPECT_EQ(scheduler.Pending(), 0u);

    ScriptWmAceCaptures(*wmAce, "300", "S-", dir.Path(), Fixture("candidate.jpg"));
    Capture(2);
    EXPECT_TRUE(logs.Contains("hit:False"));
    wmAce->Answer("UploadSingleData", -2001);
    prompt.ExpectMessage("上传识别结果失败:" + platform::recognition::WmAceKGErrorText(-2001));
    Capture(1);
    EXPECT_TRUE(prompt.AllAnswered());
    EXPECT_EQ(Sessions(), (std::vector<std::string>{"S-1", "S-2"}));
    EXPECT_TRUE(form->View().CaptureEnabled);
    EXPECT_TRUE(form->View().ExitEnabled);
}

TEST_F(AiPosItemTest, DeletingMovesEachCaptureWithItsEntryAndTheDisplayCaptureFollows)
{
    Open(100, "支付宝AI");
    Capture(5);
    ASSERT_EQ(form->Captures().size(), 5u);
    std::vector<std::filesystem::path> pictures;
    for (const TAiCapture &capture : form->Captures())
        pictures.push_back(capture.Picture);
    form->SelectDisplayCapture(4);
    EXPECT_EQ(form->View().Cards[4].Label, "展示图");
    EXPECT_TRUE(form->View().Cards[4].Display);

    form->DeleteCapture(1);
    EXPECT_EQ(snack->RemovedEntries(), (std::vector<std::string>{"entry-2"}));
    EXPECT_EQ(Sessions(), (std::vector<std::string>{"entry-1", "entry-3", "entry-4", "entry-5"}));
    for (std::size_t i = 0; i < 4; ++i) {
        const TAiCapture &capture = form->Captures()[i];
        ASSERT_TRUE(capture.Entry);
        EXPECT_EQ(capture.Entry->SessionId, capture.SessionId) << "one capture, one index";
        EXPECT_EQ(capture.Picture, pictures[i == 0 ? 0 : i + 1]);
    }
    EXPECT_EQ(form->DisplayIndex(), 3) << "moved down with its capture";
    EXPECT_EQ(form->View().Cards[3].Label, "展示图");
    EXPECT_EQ(form->View().Cards[4].Label, "待采集");
    EXPECT_FALSE(form->View().SubmitEnabled);
    EXPECT_TRUE(logs.Contains("调整数据；1 - session_id:entry-3"));

    // the engine's answers to a remove: -1 is done as 0 is; another code keeps the capture
    snack->RemoveEntryCode(-1);
    form->DeleteCapture(0);
    EXPECT_EQ(Sessions(), (std::vector<std::string>{"entry-3", "entry-4", "entry-5"}));
    snack->RemoveEntryCode(5);
    prompt.ExpectMessage("删除采集图片失败:5," + platform::recognition::SnackDetectErrorText("5"));
    form->DeleteCapture(0);
    EXPECT_EQ(form->Captures().size(), 3u);
    snack->RemoveEntryCode(0);

    Capture(2);
    EXPECT_EQ(form->DisplayIndex(), 2);
    prompt.ExpectMessage("提交成功，设为展示图成功");
    form->actSaveExecute();
    EXPECT_EQ(form->Result(), TAiPosItemResult::Ok);
    const auto composites = snack->CompositeCalls();
    ASSERT_EQ(composites.size(), 1u);
    EXPECT_EQ(composites[0].first, "100");
    ASSERT_EQ(composites[0].second.size(), 1u);
    const TEntryInfo &sent = composites[0].second[0];
    EXPECT_EQ(sent.SessionId, "entry-5") << "the former fifth capture";
    EXPECT_EQ(sent.Width, 40);
    EXPECT_EQ(sent.Height, 30);
    EXPECT_EQ(sent.Picture, entryBytes);
    EXPECT_TRUE(logs.Contains("设置展示图：100; size:3600"));
}

TEST_F(AiPosItemTest, TheVisionEngineSubmitUploadsTheFirstPictureWhenNoneIsChosen)
{
    Open(100, "PellowAI");
    Capture(6);
    form->SelectDisplayCapture(2);
    form->DeleteCapture(2);
    EXPECT_EQ(form->DisplayIndex(), -1) << "the display capture was deleted";
    prompt.ExpectConfirm("商品[苹果]未存在图片，是否设置第一张图片为展示图片信息？").Answer(true);
    prompt.ExpectMessage("提交成功，设为展示图成功");
    form->actSaveExecute();
    EXPECT_TRUE(prompt.AllAnswered());
    EXPECT_EQ(form->Result(), TAiPosItemResult::Ok);
    const nlohmann::json stored = server.Tenant("4020").StoredOne(fakecenter::stored::kPosImages, "100");
    ASSERT_TRUE(stored.is_object());
    EXPECT_EQ(stored["fileSuffix"], "jpg");
    EXPECT_EQ(core::Base64DecodeStr(stored["fileContent"].get<std::string>()), FileBytes(dir / "capture-1.jpg"));
    const auto sent = server.JournalOf("PosImageRPC.upload");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_THAT(sent[0].ParamsText, ::testing::StartsWith(R"([{"itemNum":100,"fileContent":")"));
    EXPECT_THAT(sent[0].ParamsText, ::testing::EndsWith(R"(","fileSuffix":"jpg"}])"));

    // no: nothing uploaded
    Open(100, "PellowAI");
    Capture(5);
    prompt.ExpectConfirm("商品[苹果]未存在图片，是否设置第一张图片为展示图片信息？").Answer(false);
    prompt.ExpectMessage("提交成功！");
    form->actSaveExecute();
    EXPECT_EQ(form->Result(), TAiPosItemResult::Ok);

    // a refused upload is shown and the form still closes with OK
    server.PlanFault("PosImageRPC.upload", {fakecenter::TenantFault::Kind::ErrorWithCode, 3, "图片过大"});
    Open(100, "PellowAI");
    Capture(5);
    form->SelectDisplayCapture(4);
    prompt.Expect(PromptKind::Message);
    form->actSaveExecute();
    ASSERT_TRUE(prompt.AllAnswered());
    EXPECT_THAT(prompt.Shown().back().text, ::testing::StartsWith("提交成功，设为展示图失败: "));
    EXPECT_THAT(prompt.Shown().back().text, HasSubstr("图片过大"));
    EXPECT_EQ(form->Result(), TAiPosItemResult::Ok);
    EXPECT_TRUE(logs.Contains("PosImageRPC.upload RPC ERROR："));
}

TEST_F(AiPosItemTest, SubmitNeedsFiveCapturesAndLeavingKeepsTheEnginesEntries)
{
    Open(100, "支付宝AI");
    Capture(4);
    prompt.ExpectMessage("请采集5个照片！");
    form->actSaveExecute();
    EXPECT_EQ(form->Result(), TAiPosItemResult::Open);

    prompt.ExpectConfirm("退出当前商品需重新采集,确定退出吗?").Answer(false);
    form->actExitExecute();
    EXPECT_EQ(form->Result(), TAiPosItemResult::Open);
    prompt.ExpectConfirm("退出当前商品需重新采集,确定退出吗?").Answer(true);
    form->actExitExecute();
    EXPECT_EQ(form->Result(), TAiPosItemResult::Cancel);
    EXPECT_TRUE(snack->RemovedEntries().empty()) << "the captures stay with the engine";

    // without a display capture the submit only says so
    Open(100, "支付宝AI");
    Capture(5);
    prompt.ExpectMessage("提交成功！");
    form->actSaveExecute();
    EXPECT_EQ(form->Result(), TAiPosItemResult::Ok);
    EXPECT_TRUE(snack->CompositeCalls().empty());
}

TEST_F(AiPosItemTest, AnEntrysPictureIsSavedUnderANewNameAndAnImpossibleSizeIsRefused)
{
    Open(100, "支付宝AI");
    Capture(1);
    ASSERT_EQ(form->Captures().size(), 1u);
    const std::filesystem::path file = form->Captures()[0].Picture;
    EXPECT_EQ(file.parent_path(), dir / "AlipayPOSImages");
    EXPECT_TRUE(std::regex_match(file.filename().string(), std::regex("[0-9A-F]{32}\\.jpg")));
    const auto saved = platform::symbols::ReadBmp24(file);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->width, 40);
    EXPECT_EQ(saved->height, 30);
    EXPECT_EQ(saved->rgb, entryBytes);
    EXPECT_EQ(form->View().Preview, file);
    EXPECT_TRUE(logs.Contains("采集数据；0 - session_id:entry-1"));

    snack->InsertEntryPicture(dir / "entry.rgb", 100000, 100000);
    prompt.Expect(PromptKind::TimedMessage, "采集图片失败:0");
    form->actSxcjExecute();
    EXPECT_TRUE(prompt.AllAnswered());
    EXPECT_EQ(form->Captures().size(), 1u);
    std::size_t files = 0;
    for ([[maybe_unused]] const auto &entry : std::filesystem::directory_iterator(dir / "AlipayPOSImages"))
        ++files;
    EXPECT_EQ(files, 1u);

    // the sku and spu of the entry
    snack->InsertEntryPicture(dir / "entry.rgb", 40, 30);
    const struct
    {
        bool AnyCard;
        int Item;
        const char *Sku, *Spu;
    } cases[] = {
        {false, 100, "100", "100"},
        {false, 101, "101", "200"},
        {true, 101, "A101", "A101"},
        {true, 102, "A102", "MADE201"},
    };
    for (const auto &c : cases) {
        anyCard = c.AnyCard;
        Open(c.Item, "支付宝AI");
        Capture(1);
        EXPECT_EQ(snack->Calls().back(), std::string("insert_entry:") + c.Sku) << c.Item;
        EXPECT_EQ(form->SpuId(), c.Spu) << c.Item;
    }
}

TEST_F(AiPosItemTest, TheFormShowsTenCardsWithTheDisplayCardInBlue)
{
    uitest::EnsureApp();
    item = params::FindPosItemByNum(100);
    form = std::make_unique<TFrmTouchAiPosItem>(env, *item, "支付宝AI");
    TFrmTouchAiPosItemView view(*form, ui::DialogContext{});
    view.show();
    EXPECT_EQ(view.findChild<QLabel *>("lblItem")->text(), QStringLiteral("苹果")) << "shown: the form's start";
    Capture(10);
    form->SelectDisplayCapture(3);
    for (int k = 1; k <= 10; ++k) {
        const auto *panel = view.findChild<QFrame *>(QString("pnl%1").arg(k));
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->toolTip(), QString::number(k - 1));
        EXPECT_EQ(panel->styleSheet().contains("#1e64c8"), k == 4) << k;
        EXPECT_FALSE(view.findChild<QLabel *>(QString("img%1").arg(k))->pixmap().isNull()) << k;
        EXPECT_FALSE(view.findChild<QPushButton *>(QString("imgDel%1").arg(k))->isHidden()) << k;
    }
    EXPECT_EQ(view.findChild<QLabel *>("lbl4")->text(), QStringLiteral("展示图"));
    EXPECT_EQ(view.findChild<QLabel *>("lbl5")->text(), QStringLiteral("设为展示图"));
    EXPECT_EQ(view.findChild<QLabel *>("lblInfo")->text(), QStringLiteral("请变换角度和位置后拍照，至少5张。"));
    EXPECT_FALSE(view.findChild<QPushButton *>("btnSxcj")->isEnabled());
    EXPECT_TRUE(view.findChild<QPushButton *>("btnSave")->isEnabled());
    uitest::ExpectPicture(view, QString::fromStdString(testsupport::InBuild(SCREENSHOT_DIR)), "ai_pos_item");
}

} // namespace
} // namespace devices::recognition::testing
