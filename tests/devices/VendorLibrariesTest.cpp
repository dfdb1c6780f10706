/*
 * Drives the registry of vendor device libraries against simulated or absent backends and checks
 * what its loaders and wrappers do in each state. A backend registry maps a library name to a
 * backend; the simulated one records loads and calls and hands back prepared answers, so no real
 * device is needed. The tests follow a load from the file check through the message box to the
 * entry points, and tell loaders that load once from those that load on each call. Message boxes
 * are expected before the call that raises them.
 */
#include "core/AtomicFile.h"
#include "core/Exception.h"
#include "config/PosConfig.h"
#include "devices/connector/SerialControl.h"
#include "devices/vendor/VendorLibraryRegistry.h"
#include "devices/weighing/readers/LibraryScales.h"
#include "support/DeviceFakes.h"
#include "support/ScriptedPrompt.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace devices {
namespace {

using testsupport::PromptKind;

// Gives each test a fresh folder, prompt script and backend registry, so load counts and shown
// messages start from nothing. A library that no test step simulates counts as absent.
class VendorLibrariesTest : public ::testing::Test
{
protected:
    testsupport::TempDir dir;
    testsupport::ScriptedPrompt prompt;
    DeviceBackendRegistry backends;

    // Register the simulator before building the registry that is to load it, as the tests here
    // do. The returned pointer shares the object the registry calls into, so a test can prepare
    // answers and read the recorded calls through it.
    std::shared_ptr<SimulatedBackend> Simulate(const char *library)
    {
        auto sim = std::make_shared<SimulatedBackend>();
        backends.Use(library, sim);
        return sim;
    }
    // Two bytes are enough: the simulator does the loading, and the file just has to exist for the
    // loaders that look for it first.
    void PutFile(const char *name) { core::WriteFileAtomically(dir / name, "MZ"); }
};

TEST_F(VendorLibrariesTest, OnceWithFileCheckShowsItsMessageOnEachCallWhileTheFileIsMissing)
{
    VendorLibraryRegistry registry(dir.Path(), backends, &prompt);
    // One expectation per call. A registry that remembered the first failure and stayed quiet on
    // the second would leave an expectation unanswered.
    prompt.Expect(PromptKind::SystemBox, "POS_SDK.dll不存在！").WithCaption("提示");
    prompt.Expect(PromptKind::SystemBox, "POS_SDK.dll不存在！").WithCaption("提示");
    EXPECT_FALSE(registry.LoadPosSdkDll());
    EXPECT_FALSE(registry.LoadPosSdkDll());
    EXPECT_TRUE(prompt.AllAnswered());
    EXPECT_EQ(prompt.Shown()[0].detail, "warning");
    // The ACS-A280 drawer then has no entry points, and nothing breaks.
    registry.PosSdk().OpenAcsA280Drawer();
    // Zero stands for no open port. The drawer call above must leave it so, because without entry
    // points there is nothing to open a port with.
    EXPECT_EQ(registry.PosSdk().PortHandle(), 0);
    EXPECT_FALSE(registry.PosSdk().POS_Port_Close(1));

    // Present and loadable: loaded once, the port opened on first use and kept.
    auto sim = Simulate("POS_SDK.dll");
    VendorLibraryRegistry withFile(dir.Path(), backends, &prompt);
    // The file appears after the registry was built, so the check for it has to happen at the load
    // call and not in the constructor.
    PutFile("POS_SDK.dll");
    // The 7 is the port handle. It must come back as the first argument of the two drawer calls
    // and of the close below.
    sim->Answer("POS_Port_OpenA", 7);
    EXPECT_TRUE(withFile.LoadPosSdkDll());
    EXPECT_TRUE(withFile.LoadPosSdkDll());
    EXPECT_EQ(sim->Loads(), 1);
    withFile.PosSdk().OpenAcsA280Drawer();
    withFile.PosSdk().OpenAcsA280Drawer();
    withFile.PosSdk().CloseAcsA280Port();
    // The whole list is compared in order: two drawer openings share a single POS_Port_OpenA, and
    // the close comes last.
    EXPECT_EQ(sim->Calls(),
              (std::vector<VendorCall>{
                  {"POS_Port_OpenA", {std::string("LPT1"), 1001, 0, std::string()}},
                  {"POS_Control_CashDraw", {7, 1, 200, 200}},
                  {"POS_Control_CashDraw", {7, 1, 200, 200}},
                  {"POS_Port_Close", {7}},
              }));
    // Still the two warnings from the first registry; the successful loads showed nothing.
    EXPECT_EQ(prompt.Shown().size(), 2u);
}

TEST_F(VendorLibrariesTest, OnceLoadsOnceEveryCallLoadsAgainAndTheSharedSlotHoldsOne)
{
    auto pcbox = Simulate("pcboxdllv1.dll");
    auto biz = Simulate("biz_opos_dll.dll");
    auto naikesi = Simulate("Naikesi.dll");
    VendorLibraryRegistry registry(dir.Path(), backends, &prompt);

    EXPECT_TRUE(registry.LoadPcboxDll());
    EXPECT_TRUE(registry.LoadPcboxDll());
    EXPECT_EQ(pcbox->Loads(), 1);
    EXPECT_EQ(registry.SharedSlotHolder(), "pcboxdllv1.dll");

    // biz_opos replaces pcbox in the slot, and loads again on every call.
    EXPECT_TRUE(registry.LoadBizOposDll());
    // Unlike pcbox, a second call here raises the load count to 2, although biz_opos already holds
    // the slot.
    EXPECT_TRUE(registry.LoadBizOposDll());
    EXPECT_EQ(biz->Loads(), 2);
    EXPECT_EQ(registry.SharedSlotHolder(), "biz_opos_dll.dll");
    // Taking over the slot also unloads the former holder, so its wrapper can no longer reach its
    // entry points.
    EXPECT_FALSE(registry.Library("pcboxdllv1.dll").Loaded());
    // A simulated entry point with no prepared answer returns 0. That differs from std::nullopt,
    // which means the call was not made.
    EXPECT_EQ(registry.BizOpos().OpenDrawer(), 0);

    // pcbox after biz_opos does nothing.
    EXPECT_TRUE(registry.LoadPcboxDll());
    // The loader returns true because the slot is occupied, not because pcbox is back: its count
    // stays at 1 and biz_opos remains the holder.
    EXPECT_EQ(pcbox->Loads(), 1);
    EXPECT_EQ(registry.SharedSlotHolder(), "biz_opos_dll.dll");

    // Naikesi takes the slot: biz_opos's entry points are gone.
    EXPECT_TRUE(registry.LoadNaikesiDll());
    EXPECT_EQ(registry.BizOpos().KickoutDrawer(), std::nullopt);
    EXPECT_EQ(registry.Naikesi().ScalePort_send(0xE8), 0);
    EXPECT_EQ(naikesi->Calls(), (std::vector<VendorCall>{{"ScalePort_send", {0xE8}}}));
    // The one recorded call is OpenDrawer from before the replacement. KickoutDrawer did not reach
    // the simulator.
    EXPECT_EQ(biz->Calls().size(), 1u);
    EXPECT_TRUE(prompt.Shown().empty());
}

TEST_F(VendorLibrariesTest, FailedLoadsGiveTheirMessagesOrNone)
{
    auto pcbox = Simulate("pcboxdllv1.dll");
    pcbox->FailLoads(true);
    auto biz = Simulate("biz_opos_dll.dll");
    biz->FailLoads(true);
    VendorLibraryRegistry registry(dir.Path(), backends, &prompt);
    // No message is expected for this failure. The size check below confirms it, since the single
    // box shown belongs to pcbox.
    EXPECT_FALSE(registry.LoadBizOposDll());
    prompt.Expect(PromptKind::SystemBox, "pcboxdllv1.dll不存在").WithCaption("提示");
    EXPECT_FALSE(registry.LoadPcboxDll());
    EXPECT_TRUE(prompt.AllAnswered());
    ASSERT_EQ(prompt.Shown().size(), 1u);
    EXPECT_EQ(prompt.Shown()[0].detail, "error");
}

TEST_F(VendorLibrariesTest, AbsentLibrariesAnswerNotDoneAndNothingCrashes)
{
    // Built without a prompt, so the failing loaders must cope with having nowhere to show a
    // message.
    VendorLibraryRegistry registry(dir.Path(), backends, nullptr);
    // Wrappers that return an optional answer std::nullopt when there is no entry point, which
    // keeps "not called" apart from a device's own 0.
    EXPECT_EQ(registry.PosAd("pos_ad_dll.dll").OpenCashDrawerEx(), std::nullopt);
    EXPECT_EQ(registry.PosLSeries().OpenCashBox(), std::nullopt);
    EXPECT_EQ(registry.NksBalance().Open_Cashbox(), std::nullopt);
    EXPECT_EQ(registry.Cashdrawer().HSInitCashDrawer(20), std::nullopt);
    EXPECT_EQ(registry.BK1LineDisplay().LCDDisplayTextAt("TOTAL", 0, 0), std::nullopt);
    EXPECT_EQ(registry.HSDisplay().VG210A_Display(1, "合计"), std::nullopt);
    EXPECT_EQ(registry.WinDisplay().DisplayStr("12.50", 2), std::nullopt);
    EXPECT_FALSE(registry.LowScalePlette().SetRecvHandle([](int, const std::string &) {}));
    EXPECT_EQ(registry.LowScalePlette().openport("COM1", 9600), std::nullopt);
    EXPECT_FALSE(registry.OposCashDrawer().Create());
    EXPECT_EQ(registry.OposCashDrawer().OpenDrawer(), std::nullopt);
    EXPECT_FALSE(registry.Tpd108().OpenTpd108Port("COM1", 2400));
    // This wrapper returns a plain number, so "not done" comes out as 0 here.
    EXPECT_EQ(registry.Tpd108().ShowTpd108Text("8.88", 1), 0);
    EXPECT_FALSE(registry.LoadNksBalanceDll());
    EXPECT_FALSE(registry.LoadWintecS66Dll());
    EXPECT_FALSE(registry.LoadFreshStarDll());
    EXPECT_FALSE(registry.LoadTpd108Dll());
    EXPECT_FALSE(registry.LoadWeighingModuleDll());
    // A name the registry does not know is a programming error and throws, whereas a known library
    // that is merely absent gives a quiet negative answer.
    EXPECT_THROW(registry.Library("nosuch.dll"), core::Exception);
}

TEST_F(VendorLibrariesTest, AnEntryPointTheLibraryDoesNotExportIsNeverCalled)
{
    auto sim = Simulate("HSDisplay.dll");
    // The library loads, but two entry points are all it offers. Each entry point must therefore
    // be checked on its own, not just the library as a whole.
    sim->ExportOnly({"HSOpenDComm", "VG210A_Display"});
    VendorLibraryRegistry registry(dir.Path(), backends, nullptr);
    EXPECT_EQ(registry.HSDisplay().HSOpenDComm(3, 4), 0);
    // std::nullopt here against 0 from the exported calls around it shows that the missing entry
    // point was noticed before the call.
    EXPECT_EQ(registry.HSDisplay().VG210A_Init(), std::nullopt);
    EXPECT_EQ(registry.HSDisplay().VG210A_Display(2, "找零 1.50"), 0);
    EXPECT_EQ(sim->Calls(),
              (std::vector<VendorCall>{{"HSOpenDComm", {3, 4}},
                                       {"VG210A_Display", {2, std::string("找零 1.50")}}}));
    // Bound at program start from the program folder.
    ASSERT_EQ(sim->LoadedFiles().size(), 1u);
    EXPECT_EQ(sim->LoadedFiles()[0], dir / "HSDisplay.dll");
}

TEST_F(VendorLibrariesTest, SimulatedDevicesCallBackFromTheirOwnThreadAndKeepState)
{
    auto scale = Simulate("lowscaleplette.dll");
    auto tpd = Simulate("TPD108DLL.dll");
    auto opos = Simulate("OPOS.CashDrawer");
    VendorLibraryRegistry registry(dir.Path(), backends, nullptr);

    testsupport::QueueDispatcher ui;
    std::vector<std::pair<int, std::string>> messages;
    const auto uiThread = std::this_thread::get_id();
    std::thread::id senderThread;
    // The handler runs on the library's thread, so it just posts to the queue. The message and its
    // text are captured by value because the handler's arguments are gone by the time the queue
    // runs.
    ASSERT_TRUE(registry.LowScalePlette().SetRecvHandle([&](int message, const std::string &chars) {
        senderThread = std::this_thread::get_id();
        ui.Post([&, message, chars] { messages.emplace_back(message, chars); });
    }));
    scale->DeliverAsync("SetRecvHandle", 5125, " 01.500kg");
    // Joining first guarantees that the post has happened and that senderThread can be read from
    // this thread without a race.
    scale->JoinDeliveries();
    ui.RunPending();
    EXPECT_NE(senderThread, uiThread);
    EXPECT_EQ(messages, (std::vector<std::pair<int, std::string>>{{5125, " 01.500kg"}}));

    PutFile("TPD108DLL.dll");
    ASSERT_TRUE(registry.LoadTpd108Dll());
    tpd->Answer("OpenComm", 1);
    tpd->Answer("LED_Display", 9);
    // The simulator would answer 9, yet the result is 0: with the port closed the text is not sent
    // to the library.
    EXPECT_EQ(registry.Tpd108().ShowTpd108Text("1.00", 1), 0);
    EXPECT_TRUE(registry.Tpd108().OpenTpd108Port("COM2", 2400));
    // Opening an open port succeeds without a second OpenComm.
    EXPECT_TRUE(registry.Tpd108().OpenTpd108Port("COM2", 2400));
    EXPECT_EQ(registry.Tpd108().ShowTpd108Text("1.00", 1), 9);
    registry.Tpd108().CloseTpd108Port();
    EXPECT_FALSE(registry.Tpd108().IsOpen());
    EXPECT_EQ(tpd->Calls().front(), (VendorCall{"OpenComm", {std::string("COM2"), 2400}}));
    // Three calls fit one open, one display and one close. The display attempt before opening and
    // the repeated open left no trace.
    EXPECT_EQ(tpd->Calls().size(), 3u);

    ASSERT_TRUE(registry.OposCashDrawer().Create());
    registry.OposCashDrawer().Open("CashDrawer1");
    registry.OposCashDrawer().ClaimDevice(0);
    registry.OposCashDrawer().SetDeviceEnabled(true);
    // The drawer object was created and claimed on the test's thread and must still work from
    // another one. Joining before the check makes the recorded calls complete.
    std::thread job([&] { registry.OposCashDrawer().OpenDrawer(); });
    job.join();
    EXPECT_EQ(opos->Calls().back(), (VendorCall{"OpenDrawer", {}}));
}

TEST(DeviceBackendRegistryTest, AbsentUnlessTheSettingsAskForSimulators)
{
    testsupport::TempDir dir;
    platform::SettingsFile settings(dir / "TillSettings.ini");
    auto absent = DeviceBackendRegistry::FromSettings(settings);
    EXPECT_FALSE(absent.For("pos_ad_dll.dll")->Load(dir / "pos_ad_dll.dll"));
    EXPECT_EQ(absent.Simulator("pos_ad_dll.dll"), nullptr);
    // The key is written after the first registry was made, so a second one is built to pick up
    // the setting.
    settings.Write(kSimulateDevicesKey, "1");
    auto demo = DeviceBackendRegistry::FromSettings(settings);
    // The same backend must come back for the same name; otherwise calls made through the registry
    // would be missing from what Simulator returns.
    EXPECT_EQ(demo.For("pos_ad_dll.dll"), demo.For("pos_ad_dll.dll"));
    ASSERT_NE(demo.Simulator("pos_ad_dll.dll"), nullptr);
    VendorLibraryRegistry registry(dir.Path(), demo, nullptr);
    EXPECT_EQ(registry.PosAd("pos_ad_dll.dll").OpenCashDrawerEx(), 0);
    EXPECT_EQ(demo.Simulator("pos_ad_dll.dll")->Calls().size(), 1u);
}

TEST_F(VendorLibrariesTest, LoadersCheckTheFileAndLoadEveryTimeOrOnce)
{
    auto zq = Simulate("ZQEBSDK.dll");
    auto lf = Simulate("LF_ACS_C2_NEW.dll");
    auto ehe = Simulate("EHEScale.dll");
    VendorLibraryRegistry libs(dir.Path(), backends, &prompt);
    PutFile("ZQEBSDK.dll");
    PutFile("LF_ACS_C2_NEW.dll");
    EXPECT_TRUE(libs.LoadZQEBSDK());
    EXPECT_TRUE(libs.LoadZQEBSDK());
    // ZQEBSDK loads again on each call (2), while LF_ACS_C2_NEW keeps its first load (1), though
    // both files exist.
    EXPECT_EQ(zq->Loads(), 2);
    EXPECT_TRUE(libs.LoadLfAcsC2New());
    EXPECT_TRUE(libs.LoadLfAcsC2New());
    EXPECT_EQ(lf->Loads(), 1);

    // Missing: the warning, false, and the ETSA-15 opening then refuses.
    prompt.Expect(PromptKind::SystemBox, "EHEScale.dll不存在！").WithCaption("提示");
    EXPECT_FALSE(libs.LoadEHEScale());
    EXPECT_EQ(prompt.Shown().back().detail, "warning");
    TComm1Port comm1{platform::PortMap{}};
    config::TSCalc scale;
    scale.Port = "COM3";
    // The opening must stop at the missing library and leave the serial port free for another
    // user.
    const TLibraryOpening opening =
        OpenLibraryScale(LibraryModel::Etsa15, libs, comm1, scale, false);
    EXPECT_TRUE(opening.Refused);
    EXPECT_EQ(opening.Reason, "打开失败");
    EXPECT_FALSE(comm1.IsTaken());

    // A file the library cannot be loaded from.
    PutFile("EHEScale.dll");
    ehe->FailLoads(true);
    // The end of this message varies, so its text is left open here and just its beginning is
    // compared below; rfind with position 0 can match at the start alone.
    prompt.Expect(PromptKind::SystemBox, std::nullopt).WithCaption("提示");
    EXPECT_FALSE(libs.LoadEHEScale());
    EXPECT_EQ(prompt.Shown().back().text.rfind("EHEScale.dll加载失败[", 0), 0u);
    EXPECT_EQ(prompt.Shown().back().detail, "error");
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(VendorLibrariesTest, PcboxFindsTheSharedSlotTakenByBizOpos)
{
    auto pcbox = Simulate("pcboxdllv1.dll");
    auto biz = Simulate("biz_opos_dll.dll");
    VendorLibraryRegistry libs(dir.Path(), backends, &prompt);
    EXPECT_TRUE(libs.LoadBizOposDll());
    EXPECT_TRUE(libs.LoadPcboxDll());
    // Here pcbox was not loaded before. True with zero loads means the loader reports the slot as
    // filled, whichever library fills it.
    EXPECT_EQ(pcbox->Loads(), 0);
    EXPECT_EQ(libs.SharedSlotHolder(), "biz_opos_dll.dll");
}

} // namespace
} // namespace devices
