#include "core/AtomicFile.h"
#include "devices/DeviceStarts.h"
#include "devices/DeviceStops.h"
#include "devices/connector/DeviceConnector.h"
#include "SimulatedScales.h"
#include "support/DeviceFakes.h"
#include "support/ScriptedPrompt.h"
#include "support/DeviceSettings.h"

#include <gtest/gtest.h>

namespace devices {
namespace {

config::TSCalc StartsScale(const std::string &calcType, const std::string &systemType = {})
{
    config::TSCalc scale;
    scale.Enabled = true;
    scale.CalcType = calcType;
    scale.SystemType = systemType;
    return scale;
}

TEST(ScaleStartsTest, BizerbaIsInitialisedAfterLoginAndItsFailuresShown)
{
    struct TCase
    {
        std::string SystemType;
        std::int64_t InitScale;
        std::vector<std::string> Calls;
        std::vector<std::string> Shown;
    };
    const std::vector<TCase> cases = {
        {"BIZERBA_XCA", 0, {"InitScale"}, {}},
        {"", 3, {"InitScale", "InitPrinter", "InitCashDrawer"},
         {"初始化电子秤失败[3]，请重新启动操作系统！\r\n如需帮助，请拨打客服热线400-000-0000。"}},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.SystemType);
        testsupport::ScriptedPrompt prompt;
        SimulatedScales scales(false, &prompt);
        scales.Sim("biz_opos_dll.dll").Answer("InitScale", c.InitScale);
        for (std::size_t i = 0; i < c.Shown.size(); ++i)
            prompt.Expect(testsupport::PromptKind::SystemBox);
        StartDevicesAfterLogin(StartsScale("BIZERBA", c.SystemType), *scales.libs, &prompt, "400-000-0000");
        std::vector<std::string> shown;
        for (const auto &p : prompt.Shown())
            if (p.kind == testsupport::PromptKind::SystemBox) {
                EXPECT_EQ(p.caption, "提示");
                shown.push_back(p.text);
            }
        EXPECT_EQ(shown, c.Shown);
        EXPECT_EQ(scales.CallsOf("biz_opos_dll.dll"), c.Calls);
        EXPECT_EQ(scales.libs->SharedSlotHolder(), "biz_opos_dll.dll");
        EXPECT_TRUE(prompt.AllAnswered());
    }
}

TEST(ScaleStartsTest, TheSaleTileLoadsItsLibrariesAndLogsTheDevices)
{
    testsupport::LogCapture log;
    testsupport::TempDir dir;
    testsupport::ScriptedPrompt prompt;
    DeviceBackendRegistry backends;
    auto fresh = std::make_shared<SimulatedBackend>();
    backends.Use("pos_ad_freshstar.dll", fresh);
    core::WriteFileAtomically(dir / "pos_ad_freshstar.dll", "MZ");
    VendorLibraryRegistry libs(dir.Path(), backends, &prompt);
    config::TRetailPosConfig pos(testsupport::TempDeviceSettings());
    pos.SCalc = StartsScale("Star_iSmart", "DS");
    pos.Printer.WinName = "iSmart";
    pos.CashDrawer.Port = "COM1";
    StartSaleDevices(pos, libs);
    EXPECT_EQ(fresh->Loads(), 1);
    EXPECT_TRUE(log.Contains("SystemType:DS;CalcType:Star_iSmart; Printer:iSmart; CashDraw:COM1"));
}

TEST(ScaleStartsTest, NewSettingsLoadTheLongflyNewLibraryOnceAndNoOtherModelsLibrary)
{
    struct TCase
    {
        const char *CalcType;
        int Loads;
    };
    const TCase cases[] = {{"LONGFLY_NEW", 1}, {"LONGFLY", 0}, {"SMART-A180", 0}};
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.CalcType);
        testsupport::TempDir dir;
        testsupport::ScriptedPrompt prompt;
        DeviceBackendRegistry backends;
        auto longfly = std::make_shared<SimulatedBackend>();
        auto zq = std::make_shared<SimulatedBackend>();
        backends.Use("LF_ACS_C2_NEW.dll", longfly);
        backends.Use("ZQEBSDK.dll", zq);
        core::WriteFileAtomically(dir / "LF_ACS_C2_NEW.dll", "MZ");
        core::WriteFileAtomically(dir / "ZQEBSDK.dll", "MZ");
        VendorLibraryRegistry libs(dir.Path(), backends, &prompt);
        // saved twice: the second save finds the library loaded
        StartDevicesAfterNewSettings(StartsScale(c.CalcType), libs);
        StartDevicesAfterNewSettings(StartsScale(c.CalcType), libs);
        EXPECT_EQ(longfly->Loads(), c.Loads);
        EXPECT_EQ(zq->Loads(), 0) << "only the login loads the other models' libraries";
        EXPECT_TRUE(prompt.AllAnswered());
    }
}

TEST(ScaleStartsTest, TheWindowsCloseClosesTheLibraryScales)
{
    SimulatedScales scales;
    testsupport::RecordingProcessLauncher launcher;
    testsupport::RecordingSleeper sleeper;
    TDeviceConnectorOptions options;
    options.ProgramDir = scales.dir.Path();
    TClientDataModule module(options, platform::PortMap{}, launcher, sleeper);
    int stops = 0;
    StopConfiguredScale(StartsScale("NAIKESI"), module, [&] { ++stops; }, &*scales.libs);
    EXPECT_EQ(scales.CallsOf("Naikesi.dll"), (std::vector<std::string>{"ScalePort_close"}));
    scales.Sim("biz_opos_dll.dll").FailCalls("CloseScale", "已关闭");
    StopConfiguredScale(StartsScale("BIZERBA"), module, [&] { ++stops; }, &*scales.libs);
    EXPECT_EQ(scales.CallsOf("biz_opos_dll.dll"),
              (std::vector<std::string>{"CloseScale", "ClosePrinter", "CloseCashDrawer"}));
    StopConfiguredScale(StartsScale("ETSA-15"), module, [&] { ++stops; }, &*scales.libs);
    EXPECT_EQ(stops, 3);
    EXPECT_TRUE(scales.CallsOf("EHEScale.dll").empty());
}

} // namespace
} // namespace devices
