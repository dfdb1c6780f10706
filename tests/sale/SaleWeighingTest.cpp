// The sale screen with its live scale: PosConfig.xml names a VIVA scale on a pseudo-terminal,
// the weighing panel shows its weight directly, a weighed entry takes the stable weight, the
// resting weight is not entered twice, leaving the screen lets go of the port's handler and
// closing the window stops the scale.
#include "SaleFixture.h"
#include "devices/ScaleFrames.h"
#include "devices/SimulatedScales.h"
#include "devices/DeviceStops.h"
#include "devices/connector/DeviceConnector.h"
#include "devices/weighing/ReadScaleWeight.h"
#include "devices/weighing/live/LiveWeighing.h"
#include "shell/SaleFrameAdapter.h"
#include "support/DeviceFakes.h"
#include "support/DeviceSettings.h"
#include "support/PtyPair.h"

#include <thread>

namespace sale::testing {
namespace {

using namespace std::chrono_literals;

class SaleWeighingTest : public SaleTest
{
protected:
    SaleWeighingTest()
    {
        auto pos = std::make_shared<config::TRetailPosConfig>(testsupport::TempDeviceSettings());
        pos->SCalc.Enabled = true;
        pos->SCalc.DirectShow = true;
        pos->SCalc.CalcType = "VIVA";
        pos->SCalc.Port = "COM3";
        state.PosSettings = pos;
        live = std::make_unique<devices::TLiveWeighing>(
            devices::TLiveWeighingDevices{module.Comm1(), state, prompt, beeper, scheduler, ui, clock,
                                          [this](std::chrono::milliseconds ms) {
                                              clock.Advance(ms.count());
                                              scheduler.Advance(ms);
                                              ui.RunPending();
                                          },
                                          &module},
            devices::TWeighingRules::FromSession());
        env.Scale = live.get();
    }
    ~SaleWeighingTest() override { model.reset(); }

    //! A frame written on the scale's end in two parts, each seen arriving.
    void Send(const std::string &weight)
    {
        const std::string frame = devices::testframes::VivaFrame('0', weight);
        pty.FarWrite(frame.substr(0, 9));
        ASSERT_TRUE(ui.RunUntil([&] { return live->PendingBytes() == 9; }));
        pty.FarWrite(frame.substr(9));
        ASSERT_TRUE(ui.RunUntil([&] { return live->PendingBytes() == 0; }));
    }

    testsupport::PtyPair pty;
    testsupport::RecordingProcessLauncher launcher;
    testsupport::RecordingSleeper sleeper;
    devices::TClientDataModule module{devices::TDeviceConnectorOptions{},
                                      platform::PortMap({{"COM3", pty.Near().string()}}), launcher, sleeper};
    testsupport::QueueDispatcher ui;
    testsupport::ManualScheduler scheduler;
    core::FixedClock clock{core::EncodeDateTime(2026, 3, 2, 10, 30, 0, 0)};
    std::unique_ptr<devices::TLiveWeighing> live;
};

TEST_F(SaleWeighingTest, AWeighedEntryTakesTheStableWeightOnce)
{
    ASSERT_TRUE(pty.Ok());
    model::TPosItem &item = FreeItem(1, 7.60);
    item.ItemWeightFlag = true;
    item.ItemUnit = "公斤";
    PutCatalogue();
    Sale().AutoCalcAfterWeightItem = true;
    Model().EnterFrame();
    Model().CanSell = true;
    EXPECT_TRUE(Model().View().WeighPanelVisible);
    EXPECT_EQ(module.Comm1().CommName(), "COM3");

    Send("00655");
    EXPECT_TRUE(live->Panel().Stable);
    Enter(1, 1, true);
    ASSERT_EQ(Lines().Count(), 1);
    EXPECT_DOUBLE_EQ(LineAt(0).OrderDetailAmount, 0.655);
    EXPECT_DOUBLE_EQ(live->Panel().UnitPrice, 7.60);

    // The same weight keeps resting on the platter.
    Send("00655");
    prompt.ExpectMessage("商品[商品I1]重量未发生变动，不允许录入(可能重复点击)！");
    Enter(1, 1, true);
    EXPECT_EQ(Lines().Count(), 1);

    // Leaving lets go of the handler; the port stays open and the next entry binds again.
    Model().ReplaceCurrentOrder(std::make_unique<model::TPosOrder>());
    ASSERT_TRUE(Model().ExitScreen());
    EXPECT_FALSE(live->Attached());
    EXPECT_TRUE(module.Comm1().IsOpen());
    Model().EnterFrame();
    Model().CanSell = true;
    EXPECT_TRUE(live->Attached());
    Send("00700");
    EXPECT_DOUBLE_EQ(live->Panel().Weight, 0.7);

    // The main window closes: the scale's timers stop and its stop command goes out twice.
    devices::StopConfiguredScale(state.PosConfig()->SCalc, module, [this] { live->StopTimers(); });
    EXPECT_FALSE(live->TimersRunning());
    EXPECT_EQ(pty.FarRead(4), "\x04\x05\x04\x05");
}

// The panel shows the weighing of the order's last line; a voided order takes its price and
// total with it, and a weight laid on afterwards is priced at nothing.
TEST_F(SaleWeighingTest, TheWeighPanelClearsWithTheOrder)
{
    ASSERT_TRUE(pty.Ok());
    model::TPosItem &item = FreeItem(1, 7.60);
    item.ItemWeightFlag = true;
    item.ItemUnit = "公斤";
    PutCatalogue();
    Sale().AutoCalcAfterWeightItem = true;
    LogIn({"整单删除"});
    Model().EnterFrame();
    Model().CanSell = true;
    Send("00500");
    Enter(1, 1, true);
    ASSERT_EQ(Lines().Count(), 1);
    EXPECT_DOUBLE_EQ(live->Panel().UnitPrice, 7.60);
    EXPECT_DOUBLE_EQ(live->Panel().Total, 3.80);

    prompt.ExpectConfirm("确认整单删除？").Answer(true);
    Model().ActVoidOrder();
    ASSERT_EQ(Model().PeekCurrentOrder(), nullptr);
    EXPECT_DOUBLE_EQ(live->Panel().UnitPrice, 0);
    EXPECT_DOUBLE_EQ(live->Panel().Total, 0);
    Send("00800");
    EXPECT_DOUBLE_EQ(live->Panel().Weight, 0.8);
    EXPECT_DOUBLE_EQ(live->Panel().Total, 0);
}

TEST_F(SaleWeighingTest, TheFramesZeroAndTareActionsGoToTheScale)
{
    ASSERT_TRUE(pty.Ok());
    // Practice mode writes no operation log, so the tare needs no log service here.
    state.Practice = true;
    shell::TSaleFrameAdapter frame(env);
    frame.Model().EnterFrame();
    Send("00500");
    EXPECT_TRUE(frame.Actions().Run("actClearCalc"));
    EXPECT_EQ(pty.FarRead(5), "\x04\x02\x31\x31\x03");
    EXPECT_TRUE(frame.Actions().Run("actTare"));
    EXPECT_EQ(pty.FarRead(5), "\x04\x02\x31\x32\x03");
    EXPECT_TRUE(prompt.AllAnswered());
    // Without a scale the two actions do nothing.
    frame.SetScale(nullptr);
    EXPECT_TRUE(frame.Actions().Run("actTare"));
    EXPECT_EQ(pty.FarReadFor(50ms), "");
}

TEST_F(SaleWeighingTest, ATScaleOnThePortControlWeighsAnEntryAndIsPausedAtTheClose)
{
    ASSERT_TRUE(pty.Ok());
    auto pos = std::make_shared<config::TRetailPosConfig>(*state.PosSettings);
    pos->SCalc.CalcType = "TScale";
    pos->SCalc.Interval = 200;
    state.PosSettings = pos;
    model::TPosItem &item = FreeItem(1, 6.00);
    item.ItemWeightFlag = true;
    item.ItemUnit = "公斤";
    PutCatalogue();
    Sale().AutoCalcAfterWeightItem = true;
    Model().EnterFrame();
    Model().CanSell = true;
    ASSERT_TRUE(module.GetMsComm().PortOpen());
    EXPECT_EQ(module.GetMsComm().CommPort(), 3);

    // The scale's stable line waits in the control's input when the poll comes.
    const std::string line = "ST, 502.150,00.000\r\n";
    pty.FarWrite(line);
    const auto deadline = std::chrono::steady_clock::now() + 2s;
    while (module.GetMsComm().InBufferCount() < static_cast<int>(line.size())
           && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    scheduler.Advance(200ms);
    EXPECT_TRUE(live->Panel().Stable);
    Enter(1, 1, true);
    ASSERT_EQ(Lines().Count(), 1);
    EXPECT_DOUBLE_EQ(LineAt(0).OrderDetailAmount, 2.15);

    devices::StopConfiguredScale(state.PosConfig()->SCalc, module, [this] { live->StopTimers(); });
    EXPECT_FALSE(live->TimersRunning());
    EXPECT_EQ(pty.FarRead(14), "PAUSE\r\nPAUSE\r\n");
}

//! The sale screen with an iSmart scale read through its maker's library, simulated, or absent
//! as on every machine without it.
class SaleLibraryScaleTest : public SaleTest
{
protected:
    void Start(bool absent)
    {
        auto pos = std::make_shared<config::TRetailPosConfig>(testsupport::TempDeviceSettings());
        pos->SCalc.Enabled = true;
        pos->SCalc.DirectShow = true;
        pos->SCalc.CalcType = "iSmart";
        pos->SCalc.Interval = 200;
        state.PosSettings = pos;
        scales = std::make_unique<devices::SimulatedScales>(absent);
        scales->Script("pos_ad_dll.dll", "read_standard", {{240, {{0, std::string("\x01 0.655")}}}});
        live = std::make_unique<devices::TLiveWeighing>(
            devices::TLiveWeighingDevices{comm1, state, prompt, beeper, scheduler, ui, clock,
                                          [this](std::chrono::milliseconds ms) {
                                              clock.Advance(ms.count());
                                              scheduler.Advance(ms);
                                          },
                                          nullptr, &*scales->libs},
            devices::TWeighingRules::FromSession());
        env.Scale = live.get();
        model::TPosItem &item = FreeItem(1, 7.60);
        item.ItemWeightFlag = true;
        item.ItemUnit = "公斤";
        PutCatalogue();
        Sale().AutoCalcAfterWeightItem = true;
        Model().EnterFrame();
        Model().CanSell = true;
        scheduler.Advance(200ms);
    }
    ~SaleLibraryScaleTest() override { model.reset(); }

    devices::TComm1Port comm1{platform::PortMap{}};
    testsupport::QueueDispatcher ui;
    testsupport::ManualScheduler scheduler;
    core::FixedClock clock{core::EncodeDateTime(2026, 3, 2, 10, 30, 0, 0)};
    std::unique_ptr<devices::SimulatedScales> scales;
    std::unique_ptr<devices::TLiveWeighing> live;
};

TEST_F(SaleLibraryScaleTest, AWeighedEntryTakesTheLibrarysStableWeight)
{
    Start(false);
    EXPECT_TRUE(Model().View().WeighPanelVisible);
    EXPECT_TRUE(live->Panel().Stable);
    Enter(1, 1, true);
    ASSERT_EQ(Lines().Count(), 1);
    EXPECT_DOUBLE_EQ(LineAt(0).OrderDetailAmount, 0.655);
}

TEST_F(SaleLibraryScaleTest, WithoutTheLibraryTheWeighedEntryIsRefused)
{
    Start(true);
    prompt.ExpectMessage("商品[商品I1]未录入，请放置称重商品并保持稳定状态！");
    Enter(1, 1, true);
    EXPECT_EQ(Lines().Count(), 0);
    EXPECT_EQ(scales->AllCalls(), 0u);
}

// The weighing dialogs of a test: the low-level family answers a scripted weight.
class ScriptedWeighingDialogs final : public devices::IWeighingDialogs
{
public:
    std::optional<double> ReadComScaleWeight(bool, double price) override
    {
        Prices.push_back(price);
        return Weight;
    }
    std::optional<double> ReadLowScaleWeight(double price) override
    {
        Prices.push_back(price);
        return Weight;
    }
    std::optional<double> Weight;
    std::vector<double> Prices;
};

TEST(SaleDialogWeighingTest, TheSaleDialogsWeighThroughTheTillsWeighingDialogs)
{
    EXPECT_EQ(shell::WeighWithScaleModel(5), std::nullopt) << "no weighing dialogs yet";
    ScriptedWeighingDialogs dialogs;
    devices::SetWeighingDialogs(&dialogs);
    dialogs.Weight = 1.2346;
    EXPECT_EQ(shell::WeighWithScaleModel(12.5), 1.2346);
    dialogs.Weight.reset();
    EXPECT_EQ(shell::WeighWithScaleModel(12.5), std::nullopt) << "cancelled";
    EXPECT_EQ(dialogs.Prices, (std::vector<double>{12.5, 12.5}));
    devices::SetWeighingDialogs(nullptr);
}

} // namespace
} // namespace sale::testing
