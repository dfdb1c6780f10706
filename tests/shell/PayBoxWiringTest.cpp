// The payment devices as the program makes them: the box settings read from the settings file
// beside the program, and this platform's absent box, palm-pay device and trade report, which
// say so and leave the till working without them.
#include "shell/wiring/PayBoxWiring.h"

#include "params/session/SessionState.h"
#include "platform/SettingsFile.h"
#include "support/DeviceFakes.h"
#include "support/ScriptedPrompt.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace shell {
namespace {

TEST(PayBoxWiringTest, TheSettingsFileNamesTheBoxIdentifiersAndAMissingKeyKeepsItsDefault)
{
    testsupport::TempDir folder;
    const platform::SettingsFile file = platform::SettingsFile::InProgramDir(folder.Path());
    file.Write(payboxkey::kAppIdB, "2021000000000002");
    file.Write(payboxkey::kMerchantId, "2088000000000009");
    file.Write(payboxkey::kBoxSignToken, "11111111-2222-3333-4444-555555555555");
    file.Write(payboxkey::kCardTemplateId, "20210000000000000000000000000333");
    const services::json::paybox::TPayBoxSettings s = ReadPayBoxSettings(file);
    EXPECT_EQ(s.AppIdB, "2021000000000002");
    EXPECT_EQ(s.MerchantId, "2088000000000009");
    EXPECT_EQ(s.BoxSignToken, "11111111-2222-3333-4444-555555555555");
    EXPECT_EQ(s.CardTemplateId, "20210000000000000000000000000333");
    EXPECT_EQ(s.AppIdA, "");
    EXPECT_EQ(s.SdkVersion, "1.0.0.0");
    EXPECT_EQ(s.PlatformFolder, "C:\\opt\\ant-abcp\\");
}

TEST(PayBoxWiringTest, TheAbsentDevicesSaySoAndSendNothing)
{
    testsupport::LogCapture log;
    testsupport::TempDir folder;
    testsupport::QueueDispatcher dispatcher;
    testsupport::ScriptedPrompt prompt;
    params::TSaleSharedFlags flags;
    TPaymentDevicesEnv env;
    env.AlipayBCType = 2;
    env.WeixinType = 1;
    env.ProgramDir = folder.Path();
    env.Flags = &flags;
    env.Dispatcher = &dispatcher;
    env.Prompt = &prompt;
    env.IotServiceProgram = folder.Path() / "iot_service_shell.exe";
    env.Certificate = [] {
        auto c = std::make_unique<services::json::TWeixinLicResponse>();
        c->CertStr = "CERT";
        c->SecretKey = "KEY";
        return c;
    };
    const std::shared_ptr<TPaymentDevices> devices = MakePaymentDevices(std::move(env));

    EXPECT_FALSE(devices->BoxLink->StartUp()) << "not loaded";
    dispatcher.RunPending();
    EXPECT_TRUE(log.Contains("bpaas_api.dll不存在！"));
    EXPECT_FALSE(devices->BoxState.BoxDllLoaded.load());
    EXPECT_FALSE(devices->BoxLink->Ready());
    const std::unique_ptr<sale::IPaymentBox> port = MakeSalePaymentBox(*devices->BoxLink);
    EXPECT_FALSE(port->Connected());

    prompt.Expect(testsupport::PromptKind::SystemBox, "IoTLinkSdk.dll不存在！").WithCaption("提示");
    devices->PalmLink->StartAfterLogin();
    EXPECT_TRUE(prompt.AllAnswered());
    EXPECT_FALSE(devices->PalmLink->Ready());
    EXPECT_FALSE(devices->PalmLink->StartPay(5));

    devices->TradeReports->Start("2800001234");
    devices->TradeReports->Wait();
    EXPECT_FALSE(devices->TradeReports->IotServiceOnline());
}

} // namespace
} // namespace shell
