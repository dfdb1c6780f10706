// The payment devices as the program makes them: the box settings read from the settings file
// beside the program, and this platform's absent box, palm-pay device and trade report, which
// say so and leave the till working without them.
#include "shell/wiring/PayBoxWiring.h"

#include "checkout/paycode/PayCodeModel.h"
#include "params/session/SessionState.h"
#include "services/allpay/RefundNumbers.h"
#include "platform/SettingsFile.h"
#include "support/DeviceFakes.h"
#include "support/ScriptedPrompt.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace shell {
namespace {

// Writes four keys through the same constants that ReadPayBoxSettings looks up, so what is checked
// is which key fills which field. A fresh temporary folder guarantees that no other key is
// present.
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
    // These three keys were not written. AppIdA falls back to an empty text, while the SDK version
    // and the platform folder fall back to built-in values.
    EXPECT_EQ(s.AppIdA, "");
    EXPECT_EQ(s.SdkVersion, "1.0.0.0");
    EXPECT_EQ(s.PlatformFolder, "C:\\opt\\ant-abcp\\");
}

// Neither Box nor Palm is put into the environment, so MakePaymentDevices has to supply the
// platform's own devices.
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
    // The environment carries plain pointers to flags, dispatcher and prompt. They are declared
    // before devices and so are destroyed after it.
    const std::shared_ptr<TPaymentDevices> devices = MakePaymentDevices(std::move(env));

    EXPECT_FALSE(devices->BoxLink->StartUp()) << "not loaded";
    // Work handed to the queue dispatcher waits until RunPending, so the queue is run before the
    // log is read.
    dispatcher.RunPending();
    EXPECT_TRUE(log.Contains("bpaas_api.dll不存在！"));
    EXPECT_FALSE(devices->BoxState.BoxDllLoaded.load());
    EXPECT_FALSE(devices->BoxLink->Ready());
    const std::unique_ptr<sale::IPaymentBox> port = MakeSalePaymentBox(*devices->BoxLink);
    EXPECT_FALSE(port->Connected());

    // The expected box is scripted before StartAfterLogin, because the message is raised during
    // that call.
    prompt.Expect(testsupport::PromptKind::SystemBox, "IoTLinkSdk.dll不存在！").WithCaption("提示");
    devices->PalmLink->StartAfterLogin();
    EXPECT_TRUE(prompt.AllAnswered());
    EXPECT_FALSE(devices->PalmLink->Ready());
    EXPECT_FALSE(devices->PalmLink->StartPay(5));

    services::allpay::TRefundNumbers refunds;
    const checkout::TPayCodeDevices paycode = TillPayCodeDevices(*devices, "", refunds);
    // AlipayBCType is 2 here, yet the mode comes out as 0: a box that is not ready overrides the
    // configured type.
    EXPECT_EQ(paycode.BoxMode, 0) << "the box is not ready";
    EXPECT_FALSE(paycode.PalmReady);
    EXPECT_FALSE(paycode.SendBoxPage);
    // The gateway address passed above is empty, which leaves this flag false. The next test
    // passes an address and gets true.
    EXPECT_FALSE(paycode.PosGatewaySet);

    devices->TradeReports->Start("2800001234");
    // Wait comes before the check so that the answer is not read while the started work is still
    // running.
    devices->TradeReports->Wait();
    EXPECT_FALSE(devices->TradeReports->IotServiceOnline());
}

TEST(PayBoxWiringTest, TheDevicesReachTheOpenPayCodeDialog)
{
    testsupport::LogCapture log;
    testsupport::TempDir folder;
    testsupport::QueueDispatcher dispatcher;
    testsupport::ScriptedPrompt prompt;
    params::TSaleSharedFlags flags;
    flags.PayBoxConnected = true;
    TPaymentDevicesEnv env;
    env.AlipayBCType = 1;
    env.WeixinType = 1;
    env.ProgramDir = folder.Path();
    env.Flags = &flags;
    env.Dispatcher = &dispatcher;
    env.Prompt = &prompt;
    auto box = std::make_unique<platform::paybox::TSimulatedPaymentBox>();
    // The reference is taken before the pointer is moved into the environment. Moving a unique_ptr
    // leaves the object where it is, so the test can still drive the box afterwards.
    platform::paybox::TSimulatedPaymentBox &simulated = *box;
    env.Box = std::move(box);
    env.Palm = std::make_unique<platform::paybox::TSimulatedPalmDevice>();
    const std::shared_ptr<TPaymentDevices> devices = MakePaymentDevices(std::move(env));
    // Set by hand in place of the palm device's own start-up, which this test does not run.
    devices->PalmState.PalmSdkReady = true;
    services::allpay::TRefundNumbers refunds;
    checkout::TPayCodeDevices paycode = TillPayCodeDevices(*devices, "https://gateway", refunds);
    EXPECT_EQ(paycode.BoxMode, 1);
    EXPECT_TRUE(paycode.PalmReady);
    EXPECT_TRUE(paycode.PosGatewaySet);
    // The dialog gets a plain pointer to the feed that devices owns, so devices must outlive the
    // model.
    EXPECT_EQ(paycode.Feed, devices->PayCodeFeed.get());

    params::TPayCodeMemos memos;
    checkout::TPayCodeParts parts{prompt, memos};
    parts.Devices = std::move(paycode);
    checkout::TPayCodeRequest request;
    request.AcceptDeviceCodes = true;
    request.Amount = 8;
    checkout::PayCodeModel model(parts, request);
    model.OnShow();
    ASSERT_EQ(simulated.CallsOf("abcp_start_service").size(), 1u) << "the face-verify page of the amount";
    // The scanned code is nested: extInfo is a JSON text inside the JSON result, so it has to be
    // parsed a second time before barCode can be read.
    simulated.DeliverEvent(
        1000, R"({"code":1000,"result":{"extInfo":"{\"subCode\":\"SCAN_BAR_CODE\",\"barCode\":\"281234567890123456\"}"}})");
    // Drain comes first so that the box has passed its event on; RunPending then runs what was
    // queued for the dialog. In the opposite order the queue could be run while still empty.
    simulated.Drain();
    dispatcher.RunPending();
    EXPECT_EQ(model.State(), checkout::PayCodeModel::Closed::Ok);
    EXPECT_EQ(model.Code(), "281234567890123456");
}

} // namespace
} // namespace shell
