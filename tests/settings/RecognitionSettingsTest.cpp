// The recognition page of the settings screen over the simulated vision library in the
// screen's program folder, with the library's waits on a manual scheduler: the provider's
// page, the set button's checks in their order and its picture, dev.ini, and the tools that
// answer for "PellowAI" only.
#include "SetupFixture.h"
#include "core/IniFile.h"
#include "devices/recognition/engines/RecognitionLibraries.h"
#include "devices/recognition/engines/SimulatedWmAceKG.h"
#include "devices/vendor/VendorLibraryRegistry.h"
#include "params/session/RecognitionState.h"
#include "platform/recognition/ErrorTexts.h"
#include "support/DeviceFakes.h"

#include <gmock/gmock.h>

#include <fstream>

namespace settings::testing {
namespace {

using devices::SimulatedBackend;
using testsupport::PromptKind;

class RecognitionPageTest : public SetupTest
{
protected:
    RecognitionPageTest()
    {
        params::Recognition().Reset();
        // the tenant is offered all three providers
        tenants.Set(config::tenantlist::AnyCardType, {"4020"});
        tenants.Set(config::tenantlist::MobileCoupon, {"4020"});
        LogIn(UserWithRights("u2", {"前台系统设置", "AI上新"}));
        UseDevices();
        backends.Use(platform::recognition::kWmAceKGLibrary, wmAce);
        registry = std::make_unique<devices::VendorLibraryRegistry>(dir.Path(), backends, &prompt);
        libraries = std::make_unique<devices::recognition::TRecognitionLibraries>(dir.Path(), *registry, backends);
        extendEnvironment = [this](TTouchSetupEnvironment &env) {
            env.Recognition.WmAce = &libraries->WmAce();
            env.Recognition.LoadWmAceKG = [this] { return libraries->LoadWmAceKG(); };
            env.Recognition.Scheduler = &scheduler;
        };
        core::InitLogging(logDir.Path(), core::LogLevel::Debug);
    }
    ~RecognitionPageTest() override
    {
        core::ShutdownLogging();
        params::Recognition().Reset();
    }

    //! The library in the program folder, of the grade's version.
    void InstallLibrary(const char *version = "3.0.2.7")
    {
        std::ofstream(dir / platform::recognition::kWmAceKGLibrary) << "MZ";
        versions[platform::recognition::kWmAceKGLibrary] = version;
    }
    //! The screen open with the provider chosen and a region that passes every check.
    std::unique_ptr<TTouchSetupModel> OpenWith(const std::string &provider)
    {
        auto model = Open();
        model->Show();
        Pick(*model, "cbbAiType", provider);
        Pick(*model, "cbbCamera", "2");
        for (const auto &[name, value] : std::vector<std::pair<const char *, const char *>>{
                 {"edtAIX", "1"}, {"edtAIY", "1"}, {"edtAIWidth", "639"}, {"edtAIHeight", "479"},
                 {"edtWeight", "30"}, {"edtReatWeigh", "10"}})
            model->UserSetText(name, value);
        return model;
    }
    std::vector<devices::VendorCall> CallsOf(const std::string &entry) const
    {
        std::vector<devices::VendorCall> found;
        for (const devices::VendorCall &call : wmAce->Calls())
            if (call.entry == entry)
                found.push_back(call);
        return found;
    }
    //! The set button and the library's two waits.
    void SetAndWait(TTouchSetupModel &model)
    {
        model.UserClick("btnSet");
        scheduler.Advance(std::chrono::milliseconds(1000));
        scheduler.Advance(std::chrono::milliseconds(2000));
    }
    std::string LogText() const
    {
        std::ifstream in(core::LogFilePath());
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    testsupport::TempDir logDir;
    std::shared_ptr<SimulatedBackend> wmAce = std::make_shared<SimulatedBackend>();
    devices::DeviceBackendRegistry backends;
    std::unique_ptr<devices::VendorLibraryRegistry> registry;
    std::unique_ptr<devices::recognition::TRecognitionLibraries> libraries;
    testsupport::ManualScheduler scheduler;
};

struct RegionCase
{
    const char *Name;
    const char *X, *Y, *Width, *Height, *Weight, *Repeat;
    const char *Shown;
};

const RegionCase kRegionCases[] = {
    {"WholePictureFromOnePixel", "1", "1", "639", "479", "30", "10", "设置成功"},
    {"EqualWeightsPass", "1", "1", "639", "479", "30", "30", "设置成功"},
    {"RegionPastTheRightEdge", "2", "1", "639", "479", "30", "10", "坐标X+宽度 要小于等于640"},
    {"RegionPastTheBottom", "1", "2", "639", "479", "30", "10", "坐标Y+高度 要小于等于480"},
    {"RepeatAboveTheWeight", "1", "1", "639", "479", "30", "31", "发起识别重量必须大于重新发起识别重量！"},
    {"WeightZeroBeforeTheSums", "2", "2", "639", "479", "0", "10", "AI重量识别大于0"},
    {"XZero", "0", "1", "10", "10", "30", "10", "坐标X要大于0"},
    {"YZero", "1", "0", "10", "10", "30", "10", "坐标Y要大于0"},
    {"WidthZero", "1", "1", "0", "10", "30", "10", "宽度要大于0"},
    {"HeightZero", "1", "1", "10", "0", "30", "10", "高度要大于0"},
    {"RepeatZero", "1", "1", "10", "10", "30", "0", "AI重新识别重量大于0"},
    {"NotANumberIsZero", "x", "1", "10", "10", "30", "10", "坐标X要大于0"},
};

TEST_F(RecognitionPageTest, TheSetButtonChecksTheRegionAndWeightsInOrderAfterTheCamerasWait)
{
    InstallLibrary();
    std::ofstream(dir / "cam.jpg") << "not a picture";
    devices::recognition::ScriptWmAceScaleBitmap(*wmAce, "cam.jpg", "second.jpg");
    for (const RegionCase &row : kRegionCases) {
        SCOPED_TRACE(row.Name);
        auto model = OpenWith("PellowAI");
        for (const auto &[name, value] : std::vector<std::pair<const char *, const char *>>{
                 {"edtAIX", row.X}, {"edtAIY", row.Y}, {"edtAIWidth", row.Width}, {"edtAIHeight", row.Height},
                 {"edtWeight", row.Weight}, {"edtReatWeigh", row.Repeat}})
            model->UserSetText(name, value);
        const std::size_t saves = CallsOf("SaveScaleSetting").size();
        const std::size_t shown = prompt.Shown().size();
        model->UserClick("btnSet");
        EXPECT_EQ(CallsOf("SetCameraId").back().args, (std::vector<devices::VendorArg>{std::int64_t{1}}))
            << "the second camera is index 1";
        EXPECT_EQ(prompt.Shown().size(), shown) << "nothing before the camera's wait";
        prompt.ExpectMessage(row.Shown);
        scheduler.Advance(std::chrono::milliseconds(1000));
        scheduler.Advance(std::chrono::milliseconds(2000));
        EXPECT_TRUE(prompt.AllAnswered());
        const bool passed = std::string(row.Shown) == "设置成功";
        EXPECT_EQ(CallsOf("SaveScaleSetting").size(), saves + (passed ? 1 : 0));
        EXPECT_EQ(model->Controls().Visible("btnCutImage"), passed);
    }
}

TEST_F(RecognitionPageTest, TheSetButtonFindsThePictureAndTellsWhatTheLibraryRefuses)
{
    InstallLibrary();
    auto model = OpenWith("PellowAI");

    // no camera chosen
    model->Controls().ClearSelection("cbbCamera");
    prompt.ExpectMessage("请选择摄像头");
    model->UserClick("btnSet");
    Pick(*model, "cbbCamera", "1");

    // the library refuses the camera: its text, and no wait
    wmAce->Answer("SetCameraId", -2006);
    prompt.ExpectMessage(platform::recognition::WmAceKGErrorText(-2006));
    model->UserClick("btnSet");
    EXPECT_EQ(scheduler.Pending(), 0u);
    wmAce->Answer("SetCameraId", 0);

    // no picture name: the camera is not connected
    devices::recognition::ScriptWmAceScaleBitmap(*wmAce, "", "");
    prompt.ExpectMessage("请检查摄像头连接！");
    SetAndWait(*model);
    EXPECT_TRUE(model->CameraPicture().empty());

    // a name relative to the program folder, then a full path, then one that is nowhere
    std::ofstream(dir / "cam.jpg") << "jpeg";
    const std::filesystem::path elsewhere = logDir / "full.jpg";
    std::ofstream(elsewhere) << "jpeg";
    struct Case
    {
        std::string Name;
        std::string Found;
    };
    for (const Case &row : {Case{"cam.jpg", (dir / "cam.jpg").string()}, Case{elsewhere.string(), elsewhere.string()},
                            Case{"gone.jpg", ""}}) {
        SCOPED_TRACE(row.Name);
        devices::recognition::ScriptWmAceScaleBitmap(*wmAce, row.Name, "second.jpg");
        prompt.ExpectMessage("设置成功");
        SetAndWait(*model);
        EXPECT_EQ(model->CameraPicture(), row.Found);
        EXPECT_TRUE(model->Controls().Visible("btnCutImage")) << "shown even without a picture";
    }
    EXPECT_THAT(LogText(), ::testing::HasSubstr("本地图片不存在"));
    EXPECT_THAT(LogText(), ::testing::HasSubstr((dir / "").string() + "second.jpg"));
    EXPECT_EQ(model->Controls().Text("imgNext"), elsewhere.string()) << "the last picture found stays shown";
}

// "裁剪" needs the camera picture of a set; the crop dialog (here a stand-in of its port) gets
// that picture and the screen's region, the region it answers goes into the four fields, and
// after the library's wait its second picture is shown while the camera picture stays the one
// to crop. A left dialog or a library without pictures changes nothing more, and says nothing.
TEST_F(RecognitionPageTest, TheCropButtonNeedsASetPictureAndPutsTheDialogsRegionIntoTheFields)
{
    struct Opened
    {
        std::string Picture;
        int X, Y, Width, Height;
    };
    std::vector<Opened> opened;
    bool crop = true;
    const auto base = extendEnvironment;
    extendEnvironment = [&, base](TTouchSetupEnvironment &env) {
        base(env);
        env.Recognition.CutImage = [&](const std::string &picture, int &x, int &y, int &width, int &height) {
            opened.push_back({picture, x, y, width, height});
            if (!crop)
                return false;
            x = 10, y = 20, width = 300, height = 200;
            return true;
        };
    };
    InstallLibrary();
    auto model = OpenWith("PellowAI");
    EXPECT_FALSE(model->Controls().Visible("btnCutImage"));

    // before a set the screen has no picture to crop
    prompt.ExpectMessage("请先设置图片！");
    model->UserClick("btnCutImage");
    EXPECT_TRUE(opened.empty());
    EXPECT_TRUE(prompt.AllAnswered());

    std::ofstream(dir / "cam.jpg") << "jpeg";
    devices::recognition::ScriptWmAceScaleBitmap(*wmAce, "cam.jpg", "");
    prompt.ExpectMessage("设置成功");
    SetAndWait(*model);
    ASSERT_EQ(model->CameraPicture(), (dir / "cam.jpg").string());

    // the dialog left: the fields stay, the library is not asked for pictures
    crop = false;
    const std::size_t pictures = CallsOf("GetScaleBitmap").size();
    model->UserClick("btnCutImage");
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].Picture, (dir / "cam.jpg").string());
    EXPECT_EQ(std::vector<int>({opened[0].X, opened[0].Y, opened[0].Width, opened[0].Height}),
              std::vector<int>({1, 1, 639, 479}))
        << "the dialog starts from the screen's region";
    EXPECT_EQ(model->Controls().Text("edtAIX"), "1");
    EXPECT_EQ(CallsOf("GetScaleBitmap").size(), pictures);
    EXPECT_EQ(scheduler.Pending(), 0u);

    // a crop: the region into the fields, then after the wait the second picture is shown
    crop = true;
    std::ofstream(dir / "cut.jpg") << "jpeg";
    devices::recognition::ScriptWmAceScaleBitmap(*wmAce, "cam2.jpg", "cut.jpg");
    const std::size_t shown = prompt.Shown().size();
    model->UserClick("btnCutImage");
    EXPECT_EQ(model->Controls().Text("edtAIX"), "10");
    EXPECT_EQ(model->Controls().Text("edtAIY"), "20");
    EXPECT_EQ(model->Controls().Text("edtAIWidth"), "300");
    EXPECT_EQ(model->Controls().Text("edtAIHeight"), "200");
    EXPECT_EQ(model->Controls().Text("imgNext"), (dir / "cam.jpg").string()) << "nothing before the wait";
    scheduler.Advance(std::chrono::milliseconds(1000));
    EXPECT_EQ(model->Controls().Text("imgNext"), (dir / "cut.jpg").string());
    EXPECT_EQ(model->CameraPicture(), (dir / "cam2.jpg").string());
    EXPECT_TRUE(model->Controls().Visible("btnCutImage"));
    EXPECT_EQ(prompt.Shown().size(), shown) << "a crop says nothing itself";
    EXPECT_THAT(LogText(), ::testing::HasSubstr((dir / "").string() + "cut.jpg"));

    // a second picture given as a full path keeps the camera picture's name as it is
    const std::filesystem::path elsewhere = logDir / "cut-full.jpg";
    std::ofstream(elsewhere) << "jpeg";
    devices::recognition::ScriptWmAceScaleBitmap(*wmAce, "cam3.jpg", elsewhere.string());
    model->UserClick("btnCutImage");
    EXPECT_EQ(opened.back().Picture, (dir / "cam2.jpg").string());
    scheduler.Advance(std::chrono::milliseconds(1000));
    EXPECT_EQ(model->Controls().Text("imgNext"), elsewhere.string());
    EXPECT_EQ(model->CameraPicture(), "cam3.jpg");

    // a second picture that is nowhere: logged, no picture left to crop
    devices::recognition::ScriptWmAceScaleBitmap(*wmAce, "cam4.jpg", "gone.jpg");
    model->UserClick("btnCutImage");
    scheduler.Advance(std::chrono::milliseconds(1000));
    EXPECT_TRUE(model->CameraPicture().empty());
    EXPECT_EQ(model->Controls().Text("imgNext"), elsewhere.string()) << "the last picture stays shown";

    // the library without pictures, or refusing them: the region is taken, nothing is told
    std::ofstream(dir / "cam.jpg") << "jpeg";
    for (const auto &[first, code] : {std::pair<const char *, std::int32_t>{"", 0}, {"cam.jpg", -2006}}) {
        SCOPED_TRACE(code);
        devices::recognition::ScriptWmAceScaleBitmap(*wmAce, "cam.jpg", "");
        prompt.ExpectMessage("设置成功");
        SetAndWait(*model);
        model->UserSetText("edtAIX", "1");
        devices::recognition::ScriptWmAceScaleBitmap(*wmAce, first, "cut.jpg", code);
        const std::size_t before = prompt.Shown().size();
        model->UserClick("btnCutImage");
        EXPECT_EQ(model->Controls().Text("edtAIX"), "10");
        EXPECT_EQ(scheduler.Pending(), 0u);
        EXPECT_EQ(model->CameraPicture(), (dir / "cam.jpg").string());
        EXPECT_EQ(prompt.Shown().size(), before);
    }
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(RecognitionPageTest, TheSetButtonWritesDevIniOnlyWhenItIsThere)
{
    InstallLibrary("3.0.0.1");
    devices::recognition::ScriptWmAceScaleBitmap(*wmAce, "cam.jpg", "");
    tenants.Set(config::tenantlist::AiDataLevelTenants, {"4020"});
    UseDevices();
    {
        auto model = OpenWith("支付宝AI");
        prompt.ExpectMessage("设置成功");
        SetAndWait(*model);
        EXPECT_FALSE(std::filesystem::exists(dir / "dev.ini")) << "never created";
    }
    WriteGbk("dev.ini", "[default]\r\nmode=WM_MODE_10\r\ndataLevel=1\r\nother=7\r\n");
    struct Case
    {
        const char *Name;
        bool Listed;
        const char *Level;
    };
    for (const Case row : {Case{"ListedTenantAnyProvider", true, "3"}, Case{"OtherTenantAtGradeOne", false, "1"}}) {
        SCOPED_TRACE(row.Name);
        tenants.Set(config::tenantlist::AiDataLevelTenants, row.Listed ? std::vector<std::string>{"4020"}
                                                                        : std::vector<std::string>{"66600"});
        UseDevices();
        WriteGbk("dev.ini", "[default]\r\nmode=WM_MODE_10\r\ndataLevel=1\r\nother=7\r\n");
        auto model = OpenWith("支付宝AI");
        prompt.ExpectMessage("设置成功");
        SetAndWait(*model);
        core::TIniFile ini(dir / "dev.ini");
        EXPECT_EQ(ini.ReadString("default", "mode", ""), "WM_MODE_50");
        EXPECT_EQ(ini.ReadString("default", "dataLevel", ""), row.Level);
        EXPECT_EQ(ini.ReadString("default", "other", ""), "7");
    }
}

TEST_F(RecognitionPageTest, TheLibraryIsInitialisedFromGradeTwoAndItsRefusalIsTold)
{
    // grade 1: loaded, never initialised
    InstallLibrary("3.0.0.1");
    {
        auto model = OpenWith("PellowAI");
        devices::recognition::ScriptWmAceExport(*wmAce, "ai-export.db");
        prompt.ExpectMessage("导出成功;文件名：ai-export.db");
        model->UserClick("btnExportAi");
        EXPECT_TRUE(CallsOf("Init").empty());
    }
    // grade 2: initialised before use; a refusal ends the handler
    InstallLibrary("3.0.2.7");
    auto model = OpenWith("PellowAI");
    wmAce->Answer("Init", -2006);
    prompt.ExpectMessage("Ai init接口异常：" + platform::recognition::WmAceKGErrorText(-2006));
    model->UserClick("btnExportAi");
    wmAce->Answer("Init", 0);
    // the export's own refusal is told too; an import needs a chosen file
    devices::recognition::ScriptWmAceExport(*wmAce, "", 3);
    prompt.ExpectMessage(platform::recognition::WmAceKGErrorText(3));
    model->UserClick("btnExportAi");
    prompt.Expect(PromptKind::OpenFile).Cancel();
    model->UserClick("btnImportAi");
    EXPECT_TRUE(CallsOf("ImportData").empty());
    prompt.Expect(PromptKind::OpenFile).Answer("/media/usb/ai.db");
    prompt.ExpectMessage("导入成功");
    model->UserClick("btnImportAi");
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(RecognitionPageTest, ReconnectAndRepairAnswerForPellowAIWithItsLibraryOnly)
{
    struct Case
    {
        const char *Name;
        const char *Provider;
        bool Library;
        const char *Button;
        std::vector<std::string> Shown;
    };
    const Case cases[] = {
        {"ReconnectAlipay", "支付宝AI", true, "btnReconnectCamera", {"该功能不支持"}},
        {"ReconnectFourth", "第四范式", true, "btnReconnectCamera", {"该功能不支持"}},
        {"ReconnectWithoutLibrary", "PellowAI", false, "btnReconnectCamera", {}},
        {"ReconnectDone", "PellowAI", true, "btnReconnectCamera", {"重连摄像头成功"}},
        {"RepairAlipay", "支付宝AI", true, "btnRepairAi", {"该功能不支持"}},
        {"RepairWithoutLibrary", "PellowAI", false, "btnRepairAi", {}},
        {"RepairDone", "PellowAI", true, "btnRepairAi", {"修复数据成功"}},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.Name);
        std::filesystem::remove(dir / platform::recognition::kWmAceKGLibrary);
        if (row.Library)
            InstallLibrary("3.0.0.1");
        auto model = OpenWith(row.Provider);
        for (const std::string &text : row.Shown)
            prompt.ExpectMessage(text);
        const std::size_t before = prompt.Shown().size();
        model->UserClick(row.Button);
        EXPECT_EQ(prompt.Shown().size(), before + row.Shown.size());
        EXPECT_TRUE(prompt.AllAnswered());
    }
    EXPECT_EQ(CallsOf("ReopenCamera").size(), 1u);
    EXPECT_EQ(CallsOf("ReopenCamera")[0].args, (std::vector<devices::VendorArg>{std::int64_t{1}}));
    EXPECT_EQ(CallsOf("ClearEmptyData").size(), 1u);

    // the library's refusal is its text
    InstallLibrary("3.0.0.1");
    auto model = OpenWith("PellowAI");
    wmAce->Answer("ClearEmptyData", -2006);
    prompt.ExpectMessage(platform::recognition::WmAceKGErrorText(-2006));
    model->UserClick("btnRepairAi");
}

TEST_F(RecognitionPageTest, ThePicturePageShowsForTheThreeProvidersAndAlipayHasNoServerField)
{
    auto model = Open();
    TSetupControls &c = model->Controls();
    for (const char *provider : {"PellowAI", "支付宝AI", "第四范式"}) {
        SCOPED_TRACE(provider);
        c.SetVisible("edtAIServerUrl", true);
        Pick(*model, "cbbAiType", provider);
        EXPECT_TRUE(c.Visible("tabAIType"));
        EXPECT_EQ(c.Visible("edtAIServerUrl"), std::string(provider) != "支付宝AI");
    }
    c.ClearSelection("cbbAiType");
    model->UserSelect("cbbAiType", -1);
    EXPECT_FALSE(c.Visible("tabAIType"));
}

TEST_F(RecognitionPageTest, TheLibraryDownloadGoesByProviderAndGradeAndNeverWhileALibraryIsLoaded)
{
    std::vector<std::string> calls;
    bool succeeds = true;
    const auto devicesOnly = extendEnvironment;
    extendEnvironment = [&, devicesOnly](TTouchSetupEnvironment &env) {
        devicesOnly(env);
        env.Recognition.DownloadAlipayLibraries = [&] { calls.push_back("alipay"); return succeeds; };
        env.Recognition.DownloadWmAiPackage = [&] { calls.push_back("package"); return succeeds ? 1 : 0; };
        env.Recognition.FetchWmAceLibrary = [&] { calls.push_back("library"); return succeeds; };
    };
    tenants.Set(config::tenantlist::AiDataLevelTenants, {"4020"});
    UseDevices();
    struct Case
    {
        const char *Name;
        const char *Provider;
        const char *Version; //!< null: no library in the folder
        bool Loaded;
        bool Succeeds;
        const char *Call;  //!< "" none
        const char *Shown; //!< "" nothing
    };
    const Case cases[] = {
        {"FourthDoesNothing", "第四范式", "3.0.2.7", false, true, "", ""},
        {"AlipayLoaded", "支付宝AI", nullptr, true, true, "", "dll已被系统加载，需退出系统后才能重新下载！"},
        {"AlipayDone", "支付宝AI", nullptr, false, true, "alipay", "已下载最新AI Dll文件！"},
        {"AlipayFailed", "支付宝AI", nullptr, false, false, "alipay", "下载异常，请重试！"},
        {"PellowLoaded", "PellowAI", "3.0.2.7", true, true, "", "WmAceKG-x86.dll已被系统加载，需退出系统后才能重新下载！"},
        {"PackageAtGradeTwo", "PellowAI", "3.0.2.7", false, true, "package", "已下载最新AI Dll文件！"},
        {"PackageFailed", "PellowAI", "3.0.2.10", false, false, "package", "系统异常，下载失败！"},
        {"LibraryAtGradeOne", "PellowAI", "3.0.0.1", false, true, "library", "已下载最新AI Dll文件！"},
        {"LibraryFailedKeepsTheOldOne", "PellowAI", "3.0.0.1", false, false, "library", "系统异常，下载失败！"},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.Name);
        std::filesystem::remove(dir / platform::recognition::kWmAceKGLibrary);
        versions.clear();
        if (row.Version)
            InstallLibrary(row.Version);
        for (const char *file : {"property-60506V2.json", "property_ai_ali.json", "property_wm.json", "property_wm_remote.json"})
            std::ofstream(dir / file) << "{}";
        WriteGbk("dev.ini", "[default]\r\nfilterScore=5\r\ndataLevel=1\r\n");
        auto model = OpenWith(row.Provider);
        params::Recognition().AiLibraryLoaded = row.Loaded;
        succeeds = row.Succeeds;
        calls.clear();
        if (*row.Shown)
            prompt.ExpectMessage(row.Shown);
        const std::size_t shown = prompt.Shown().size();
        model->UserClick("btnDownAi");
        EXPECT_EQ(prompt.Shown().size(), shown + (*row.Shown ? 1 : 0));
        EXPECT_EQ(calls, *row.Call ? std::vector<std::string>{row.Call} : std::vector<std::string>{});
        const std::string call = row.Call;
        EXPECT_EQ(std::filesystem::exists(dir / "property_ai_ali.json"), call != "alipay");
        EXPECT_EQ(std::filesystem::exists(dir / "property_wm.json"), call != "package");
        if (call == "library") {
            EXPECT_TRUE(std::filesystem::exists(dir / platform::recognition::kWmAceKGLibrary))
                << "never removed before a verified one arrives";
            core::TIniFile ini(dir / "dev.ini");
            EXPECT_EQ(ini.ReadString("default", "filterScore", ""), row.Succeeds ? "0" : "5");
            EXPECT_EQ(ini.ReadString("default", "dataLevel", ""), row.Succeeds ? "3" : "1");
        }
        params::Recognition().AiLibraryLoaded = false;
    }
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(RecognitionPageTest, TheV3SwitchAsksThenWritesConfigXmlAndEndsTheProgramAtGradeOneOnly)
{
    int exits = 0;
    const auto devicesOnly = extendEnvironment;
    extendEnvironment = [&exits, devicesOnly](TTouchSetupEnvironment &env) {
        devicesOnly(env);
        env.ExitProgram = [&exits] { ++exits; };
    };
    WriteConfig("<DBServer EnableAI=\"true\" AIType=\"PellowAI\" AINewVersion=\"0\" AIX=\"5\"/>");

    // a library of grade 2: the box is fixed and a tick does nothing
    InstallLibrary("3.0.2.7");
    {
        auto model = Open();
        model->Show();
        EXPECT_TRUE(model->Controls().Checked("chkPellowV3"));
        EXPECT_FALSE(model->Controls().Enabled("chkPellowV3"));
        model->UserSetChecked("chkPellowV3", true);
    }

    InstallLibrary("3.0.0.1");
    running.reset();
    auto model = Open();
    model->Show();
    ASSERT_TRUE(model->Controls().Enabled("chkPellowV3"));
    const std::string before = Bytes("Config.xml");
    // declined: the box stays ticked, nothing is written, the program goes on
    prompt.ExpectConfirm(recognition::kPellowV3Question).Answer(false);
    model->UserSetChecked("chkPellowV3", true);
    EXPECT_TRUE(model->Controls().Checked("chkPellowV3"));
    EXPECT_EQ(Bytes("Config.xml"), before);
    EXPECT_EQ(exits, 0);

    // confirmed: the screen's values with AINewVersion 1, then the exit
    model->UserSetChecked("chkPellowV3", false);
    model->UserSetText("edtAIX", "7");
    prompt.ExpectConfirm(recognition::kPellowV3Question).Answer(true);
    model->UserSetChecked("chkPellowV3", true);
    EXPECT_EQ(exits, 1);
    const auto saved = config::TConfig::Create(dir / "Config.xml");
    EXPECT_EQ(saved->DBServer.AINewVersion, 1);
    EXPECT_EQ(saved->DBServer.AIX, 7);
    EXPECT_TRUE(prompt.AllAnswered());
}

} // namespace
} // namespace settings::testing
