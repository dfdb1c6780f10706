// The recognition start of the sale tile over simulated engines, and the till's AI record kept
// in its machine row: sent to the tenant server over loopback and stored in the real database.
#include "MainFixture.h"

#include "config/PosConfig.h"
#include "devices/recognition/engines/RecognitionLibraries.h"
#include "devices/vendor/VendorLibraryRegistry.h"
#include "localdb/retail/LocalPosMachineService.h"
#include "params/session/RecognitionState.h"
#include "platform/JobRunner.h"
#include "services/json/org/TerminalSettingsJson.h"
#include "services/retail/BizJsonRpcService.h"
#include "shell/ai/RecognitionStart.h"
#include "support/DeviceSettings.h"

#include <fstream>

namespace shell::maintest {
namespace {

using fakecenter::TenantFault;
using testsupport::PromptKind;

class RecognitionStartTest : public MainTest
{
protected:
    void SetUp() override
    {
        MainTest::SetUp();
        capture = std::make_unique<testsupport::LogCapture>();
        params::Recognition().Reset();
        params::Recognition().SetAiEngineGeneration(0);
        server.Tenant("1001").AddMachine({{"systemBookCode", "1001"}, {"branchNum", 7},
                                          {"posMachineNum", 1}, {"posMachineName", "收银机1"},
                                          {"posMachineTerminalId", "T-1"}});
        center.Start(0);
        host = &TenantServerHost(hosts, center.Port());
        backends.Use(platform::recognition::kWmAceKGLibrary, wmAce);
        registry = std::make_unique<devices::VendorLibraryRegistry>(dir.Path(), backends, &prompt);
        libraries = std::make_unique<devices::recognition::TRecognitionLibraries>(
            dir.Path(), *registry, backends);
        libraries->SetVersionProbe([this](const std::filesystem::path &) { return version; });
        posSettings = std::make_shared<config::TRetailPosConfig>(testsupport::TempDeviceSettings());
    }
    void TearDown() override
    {
        start.reset();
        capture.reset();
        params::Recognition().Reset();
        params::Recognition().SetAiEngineGeneration(0);
        MainTest::TearDown();
    }

    ai::TRecognitionStart &Start(const char *kind)
    {
        ai::TRecognitionStartEnv env;
        env.Server.EnableAI = true;
        env.Server.AIType = kind;
        env.Server.AIClient = " AI-77 ";
        env.ProgramDir = dir.Path();
        env.Libraries = libraries.get();
        env.Jobs = &jobs;
        env.Prompt = &prompt;
        env.Session = &context->Session();
        env.PosConfig = [this] { return posSettings; };
        env.SavePosConfig = [this](const config::TRetailPosConfig &changed) {
            posSettings = changed.SaveAndReload();
        };
        env.Machines = [] { return std::make_shared<localdb::TLocalPosMachineService>(); };
        env.Biz = [this] { return services::CoBizJsonRpcService::Create(*host); };
        env.SaleFrameStartRecognition = [this] { saleStarts++; };
        start = std::make_unique<ai::TRecognitionStart>(std::move(env));
        return *start;
    }
    std::string StoredInfo()
    {
        return localdb::TLocalPosMachineService().FindMachineByTerminalId("1001", 7, "T-1")->PosMachineInfo;
    }
    std::size_t RemoteUpdates() { return server.JournalOf("BizJsonRPC.updatePosMachineV2").size(); }
    //! The aiVersion the tenant server holds for the till.
    std::string RemoteVersion()
    {
        const nlohmann::json machine = server.Tenant("1001").Machine("T-1");
        const auto info = machine.value("posMachineInfo", nlohmann::json());
        return info.is_object() ? info.value("aiVersion", "") : "";
    }

    std::unique_ptr<testsupport::LogCapture> capture;
    testsupport::LogCapture &logs() { return *capture; }
    fakecenter::FakeCenter center;
    fakecenter::TenantServer server{center};
    shell::testing::HostFixture hosts;
    THostServices *host = nullptr;
    std::shared_ptr<devices::SimulatedBackend> wmAce = std::make_shared<devices::SimulatedBackend>();
    devices::DeviceBackendRegistry backends;
    std::unique_ptr<devices::VendorLibraryRegistry> registry;
    std::unique_ptr<devices::recognition::TRecognitionLibraries> libraries;
    std::shared_ptr<const config::TRetailPosConfig> posSettings;
    platform::SyncJobRunner jobs;
    std::unique_ptr<ai::TRecognitionStart> start;
    std::string version = "3.0.2.12";
    int saleStarts = 0;
};

TEST_F(RecognitionStartTest, TheBuiltInEngineShowsSpuItemsAndStartsOnce)
{
    std::ofstream(dir / "WmAceKG-x86.dll") << "MZ";
    auto &recognition = Start("PellowAI");
    recognition.StartRecognition();
    EXPECT_TRUE(logs().Contains("确认AI-dll:3.0.2.12"));
    EXPECT_EQ(params::Recognition().AiEngineGeneration(), 3);
    EXPECT_TRUE(posSettings->PosOption.YmShowSpuItem);
    config::TRetailPosConfig reread(testsupport::TempDeviceSettings());
    reread.LoadFromFile(posSettings->FileName());
    EXPECT_TRUE(reread.PosOption.YmShowSpuItem) << "saved in PosConfig.xml";
    EXPECT_EQ(logs().Count("开始初始化元芒WmAceKG-Dll"), 1u);
    EXPECT_TRUE(params::Recognition().AiReady);
    EXPECT_EQ(params::Recognition().AiInitState, params::aiinit::Done);

    // entering again: the pending version report once, the second initialisation, no new start
    recognition.StartRecognition();
    recognition.StartRecognition();
    EXPECT_EQ(logs().Count("开始初始化元芒WmAceKG-Dll"), 1u);
    EXPECT_EQ(params::Recognition().AiInitState, params::aiinit::VersionRecorded);
    EXPECT_EQ(RemoteUpdates(), 1u);
    EXPECT_EQ(logs().Count("开始initV2"), 3u);

    // the exit tile releases the engine
    recognition.StopRecognition();
    EXPECT_TRUE(logs().Contains("完成释放元芒dll:0"));
    EXPECT_TRUE(prompt.Texts(PromptKind::SystemBox).empty());
    ASSERT_FALSE(prompt.Shown().empty());
    EXPECT_EQ(prompt.Shown()[0].kind, PromptKind::Progress);
    EXPECT_EQ(prompt.Shown()[0].caption, "正在加载AI");
}

TEST_F(RecognitionStartTest, ThePaymentPlatformsEngineWithoutItsLibrarySaysSo)
{
    auto &recognition = Start("支付宝AI");
    prompt.Expect(PromptKind::SystemBox, "SnackDetectSolution.dll不存在！").WithCaption("提示");
    prompt.Expect(PromptKind::Message, "加载dll失败，请重试！");
    recognition.StartRecognition();
    EXPECT_TRUE(prompt.AllAnswered());
    EXPECT_TRUE(logs().Contains("加载dll失败，请重试！"));
    EXPECT_EQ(saleStarts, 0);
}

TEST_F(RecognitionStartTest, TheVersionIsRecordedInTheMachineOnceAndCut)
{
    auto &recognition = Start("PellowAI");
    recognition.UpdateAiTerminalInfo("3.0.2.12");
    auto info = services::json::TAiInfoParam::FromJsonText(StoredInfo());
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->AiVersion, "3.0.2.12");
    EXPECT_EQ(info->AiNo, "AI-77");
    ASSERT_EQ(RemoteUpdates(), 1u);
    EXPECT_EQ(RemoteVersion(), "3.0.2.12");
    EXPECT_TRUE(logs().Contains("开始更新AI终端信息：收银机1; version:3.0.2.12"));
    EXPECT_TRUE(logs().Contains("完成更新AI终端信息：收银机1; version:3.0.2.12"));

    // the same version again: nothing is sent or stored
    recognition.UpdateAiTerminalInfo("3.0.2.12");
    EXPECT_EQ(RemoteUpdates(), 1u);

    // a version of 1,200 characters is kept as its first 1,000
    recognition.UpdateAiTerminalInfo(std::string(1200, '9'));
    EXPECT_TRUE(logs().Contains("异常AI version"));
    info = services::json::TAiInfoParam::FromJsonText(StoredInfo());
    EXPECT_EQ(info->AiVersion, std::string(1000, '9'));

    // a failing server call is logged and raises nothing; the row keeps what it had
    server.PlanFault("BizJsonRPC.updatePosMachineV2", {TenantFault::Kind::Http500});
    EXPECT_NO_THROW(recognition.UpdateAiTerminalInfo("3.0.2.20"));
    EXPECT_TRUE(logs().Contains("保存终端AI信息失败："));
    EXPECT_EQ(services::json::TAiInfoParam::FromJsonText(StoredInfo())->AiVersion,
              std::string(1000, '9'));
}

TEST_F(RecognitionStartTest, TheCameraServiceStartsNothingAndNamesItsVendorOnce)
{
    auto &recognition = Start("第四范式");
    recognition.StartRecognition();
    recognition.StartRecognition();
    EXPECT_EQ(logs().Count("开始初始化AI-dll:" + (dir.Path() / "ai_plugin" / "CamerAiApiTool.exe").string()), 1u);
    EXPECT_EQ(logs().Count("完成初始化AI-dll"), 1u);
    const auto info = services::json::TAiInfoParam::FromJsonText(StoredInfo());
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->AiVersion, "第四范式");
    EXPECT_EQ(RemoteUpdates(), 1u) << "a machine with settings is left as it is";
}

} // namespace
} // namespace shell::maintest
