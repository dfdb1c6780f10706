// The sale screen's live weighing on a real serial line: frames written on the scale's end of a
// pseudo-terminal pair (split where a test chooses), what the till sends read back there, the
// timers on a manual scheduler and the reading times on a fixed clock.
#include "TillFixture.h"
#include "devices/DeviceStops.h"
#include "devices/connector/DeviceConnector.h"
#include "devices/weighing/live/LiveWeighing.h"
#include "devices/weighing/live/ScaleCommands.h"
#include "devices/weighing/live/SerialFrameAssembler.h"
#include "ScaleFrames.h"
#include "support/DeviceFakes.h"
#include "support/DeviceSettings.h"
#include "support/PtyPair.h"

#include <gtest/gtest.h>

namespace devices {
namespace {

using namespace std::chrono_literals;
using testsupport::PromptKind;
using namespace testframes;

class LiveWeighingTest : public params::testing::TillTest
{
protected:
    LiveWeighingTest()
    {
        rules.WeighItemRound = [this] { return weighRound; };
        rules.ItemRoundToFen = [this] { return roundToFen; };
        rules.WriteOrderTareLog = [this](const std::string &orderNo, double before) {
            tareLogs.emplace_back(orderNo, before);
        };
    }

    void Configure(const std::string &model, const std::string &port = "COM3")
    {
        state.PosSettings = LiveScaleSettings(model, port, directShow, downPrice);
    }
    TLiveWeighing &Enter(const std::string &model, const std::string &port = "COM3")
    {
        Configure(model, port);
        if (!scale) {
            scale = std::make_unique<TLiveWeighing>(
                TLiveWeighingDevices{comm1, state, prompt, beeper, scheduler, ui, clock,
                                     [this](std::chrono::milliseconds ms) { Wait(ms); }},
                rules);
            scale->SetHost(&screen);
        }
        scale->Enter();
        return *scale;
    }
    //! The wait of a weighed entry: time passes on both clocks and what arrived is handled.
    void Wait(std::chrono::milliseconds ms)
    {
        ++waits;
        clock.Advance(ms.count());
        scheduler.Advance(ms);
        ui.RunPending();
        if (onWait)
            onWait(waits);
    }
    //! Writes on the scale's end and handles what arrives until `done` holds.
    bool FarSend(const std::string &bytes, const std::function<bool()> &done)
    {
        pty.FarWrite(bytes);
        return ui.RunUntil(done, 2000ms);
    }

    testsupport::PtyPair pty;
    TComm1Port comm1{platform::PortMap({{"COM3", pty.Near().string()}})};
    testsupport::QueueDispatcher ui;
    testsupport::ManualScheduler scheduler;
    testsupport::RecordingBeeper beeper;
    testsupport::LogCapture logs;
    core::FixedClock clock{now};
    TWeighingRules rules;
    bool weighRound = false;
    bool roundToFen = false;
    bool directShow = true;
    bool downPrice = false;
    std::vector<std::pair<std::string, double>> tareLogs;
    RecordingScaleHost screen;
    int waits = 0;
    std::function<void(int)> onWait;
    std::unique_ptr<TLiveWeighing> scale;
};

// --- Frame assembly -----------------------------------------------------------------------------

TEST(SerialFrameAssembler, NothingIsParsedBelowEachModelsMinimum)
{
    struct Case
    {
        const char *model;
        TFrameRule rule;
        std::string frame;
    } cases[] = {
        {"VIVA", VivaFrameRule(), VivaFrame('0', "02500")},
        {"ZQ_J7", ZqJ7FrameRule(), ZqFrame('S', ' ', "03.150")},
        {"DS-781", Ds781FrameRule(), Ds781Frame('\x32', "01.250")},
        {"DIGI_SM", DigiSmFrameRule(), DigiFrame("1.250")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.model);
        TSerialFrameAssembler a(c.rule);
        // One byte short of the minimum (the marker there) gives nothing; the last byte the frame.
        const std::string shortFrame = c.frame.substr(1);
        EXPECT_EQ(a.Push(shortFrame).Kind, TSerialFrameAssembler::Outcome::Nothing);
        a.Clear();
        const auto first = a.Push(c.frame.substr(0, c.frame.size() - 1));
        EXPECT_EQ(first.Kind, TSerialFrameAssembler::Outcome::Nothing);
        const auto whole = a.Push(c.frame.substr(c.frame.size() - 1));
        ASSERT_EQ(whole.Kind, TSerialFrameAssembler::Outcome::Frame);
        EXPECT_EQ(whole.Frame, c.frame);
    }
}

TEST(SerialFrameAssembler, AMegabyteWithoutTerminatorKeepsTheNewest4096Bytes)
{
    TSerialFrameAssembler a(VivaFrameRule());
    EXPECT_EQ(a.Push(std::string(1 << 20, 'x')).Kind, TSerialFrameAssembler::Outcome::Nothing);
    EXPECT_EQ(a.Buffer().size(), kRxBufferLimit);
    const auto next = a.Push(VivaFrame('0', "02500"));
    ASSERT_EQ(next.Kind, TSerialFrameAssembler::Outcome::Frame);
    TFrameReading r;
    ASSERT_TRUE(DecodeVivaFrame(next.Frame, r));
    EXPECT_DOUBLE_EQ(r.Weight, 2.5);
}

TEST(SerialFrameAssembler, AFrameFoundAgainInKeptBytesIsNoNewFrame)
{
    TSerialFrameAssembler a(DigiSmFrameRule());
    EXPECT_EQ(a.Push(DigiFrame("1.250")).Kind, TSerialFrameAssembler::Outcome::Frame);
    EXPECT_EQ(a.Push(std::string(20, 'z')).Kind, TSerialFrameAssembler::Outcome::Nothing);
    EXPECT_EQ(a.Push(DigiFrame("1.250")).Kind, TSerialFrameAssembler::Outcome::Frame);
    // A newer frame in two halves behind the kept one is put together.
    const std::string next = DigiFrame("2.000");
    EXPECT_EQ(a.Push(next.substr(0, 31)).Kind, TSerialFrameAssembler::Outcome::Nothing);
    const auto whole = a.Push(next.substr(31));
    ASSERT_EQ(whole.Kind, TSerialFrameAssembler::Outcome::Frame);
    EXPECT_EQ(whole.Frame, next);
}

TEST(SerialFrameAssembler, HaoshunBlanksAboveTheLimitAreAnUnderloadAndTheChunkIsDropped)
{
    TSerialFrameAssembler a(HaoshunFrameRule());
    EXPECT_EQ(a.Push(std::string(30, ' ')).Kind, TSerialFrameAssembler::Outcome::Nothing);
    EXPECT_EQ(a.Push(std::string(14, ' ')).Kind, TSerialFrameAssembler::Outcome::BlankUnderload);
    EXPECT_EQ(a.Buffer().size(), 30u);
}

TEST(SerialFrameAssembler, GlA622TenBytesEndingWith55AAAcrossTwoChunks)
{
    TSerialFrameAssembler a(GlA622FrameRule());
    EXPECT_EQ(a.Push("\x01\x02\x03\x04\x05\x06").Kind, TSerialFrameAssembler::Outcome::Nothing);
    const auto r = a.Push(std::string("\x07\x08\x55\xAA\x09", 5));
    ASSERT_EQ(r.Kind, TSerialFrameAssembler::Outcome::Frame);
    EXPECT_EQ(HexBytes(r.Frame), "01 02 03 04 05 06 07 08 55 AA");
    EXPECT_EQ(a.Buffer(), "\x09");
}

// --- VIVA ---------------------------------------------------------------------------------------

TEST_F(LiveWeighingTest, VivaOn9600SevenOddOneDecodesAFrameSplitInTwoOnce)
{
    ASSERT_TRUE(pty.Ok());
    TLiveWeighing &s = Enter("VIVA");
    EXPECT_EQ(pty.NearSpeed(), static_cast<speed_t>(B9600));
    EXPECT_EQ(comm1.Settings().DataBits, 7);
    EXPECT_EQ(comm1.Settings().Parity, platform::SerialParity::Odd);
    EXPECT_EQ(comm1.CommName(), "COM3");
    const std::string frame = VivaFrame('0', "02500");
    ASSERT_TRUE(FarSend(frame.substr(0, 9), [&] { return s.PendingBytes() == 9; }));
    EXPECT_EQ(screen.recognized, 0);
    ASSERT_TRUE(FarSend(frame.substr(9), [&] { return screen.recognized > 0; }));
    EXPECT_EQ(screen.recognized, 1);
    const auto panel = s.Panel();
    EXPECT_DOUBLE_EQ(panel.Weight, 2.5);
    EXPECT_TRUE(panel.Stable);
    EXPECT_FALSE(panel.Zero);
    EXPECT_FALSE(panel.Net);
    EXPECT_TRUE(panel.CalcVisible);
    EXPECT_TRUE(panel.SmartVisible);
}

TEST_F(LiveWeighingTest, VivaTakesItsOwnLineOnAPortAnotherModelOpenedFirst)
{
    // The weighing dialog of a CL5000 left the shared port open at 57600, 8 bits, no parity:
    // the sale screen's VIVA sets it to its 9600, 7 bits, odd parity before it listens.
    ASSERT_TRUE(pty.Ok());
    platform::SerialSettings other;
    other.BaudRate = 57600;
    comm1.Open("COM3", other, ui, [](const std::string &) {});
    ASSERT_TRUE(comm1.IsTaken());
    Enter("VIVA");
    EXPECT_EQ(pty.NearSpeed(), static_cast<speed_t>(B9600));
    EXPECT_EQ(comm1.Settings().BaudRate, 9600);
    EXPECT_EQ(comm1.Settings().DataBits, 7);
    EXPECT_EQ(comm1.Settings().Parity, platform::SerialParity::Odd);
    EXPECT_TRUE(comm1.IsOpen());
}

TEST_F(LiveWeighingTest, VivaWeightPositionsGiveNumbersOrWords)
{
    TLiveWeighing &s = Enter("VIVA");
    s.Receive(VivaFrame('0', "-0340"));
    EXPECT_DOUBLE_EQ(s.Panel().Weight, -0.34);
    EXPECT_EQ(s.Panel().WeightWord, "");
    // Underload: the word, the red tip, the last weight and one alarm step.
    s.Receive(VivaFrame('0', "u0000"));
    EXPECT_EQ(s.Panel().WeightWord, "负载");
    EXPECT_EQ(screen.tips.back(), kUnderloadRedTip);
    EXPECT_DOUBLE_EQ(s.LastWeight(), -10);
    EXPECT_EQ(s.AlarmCount(), 1);
    // Overload: the word and the count starts over.
    s.Receive(VivaFrame('0', "^0000"));
    EXPECT_EQ(s.Panel().WeightWord, "超重");
    EXPECT_EQ(s.AlarmCount(), 0);
}

TEST_F(LiveWeighingTest, VivaAlarmFramesBeepOnTheFifthAndNinthAndANormalFrameClearsTheTip)
{
    TLiveWeighing &s = Enter("VIVA");
    std::vector<std::size_t> tonesAfter;
    for (int i = 1; i <= 9; ++i) {
        s.Receive(VivaFrame('0', "u0000"));
        scheduler.Advance(200ms);
        tonesAfter.push_back(beeper.tones.size());
    }
    EXPECT_EQ(tonesAfter, (std::vector<std::size_t>{0, 0, 0, 0, 3, 3, 3, 3, 6}));
    EXPECT_EQ(beeper.tones, std::vector<int>(6, 2800));
    s.Receive(VivaFrame('0', "00500"));
    EXPECT_EQ(screen.tips.back(), "");
    EXPECT_EQ(s.AlarmCount(), 0);
}

TEST_F(LiveWeighingTest, VivaSilentForTwoSecondsIsRestartedByTheWatchdog)
{
    TLiveWeighing &s = Enter("VIVA");
    comm1.Detach();
    scheduler.Advance(2000ms);
    EXPECT_EQ(pty.FarRead(5), "\x04\x02\x31\x30\x03");
    EXPECT_TRUE(logs.Contains("系统执行开启VIVA"));
    // The handler is bound again: the next frame is read.
    ASSERT_TRUE(FarSend(VivaFrame('0', "01000"), [&] { return s.Panel().Weight == 1.0; }));
    // A scale that keeps sending is left alone.
    scheduler.Advance(2000ms);
    EXPECT_EQ(pty.FarReadFor(50ms), "");
}

// --- The other serial models -------------------------------------------------------------------

TEST_F(LiveWeighingTest, ZqJ7IsPolledAndItsStatusGivesTheOutcome)
{
    TLiveWeighing &s = Enter("ZQ_J7");
    scheduler.Advance(200ms);
    EXPECT_EQ(pty.FarRead(1), "\x11");
    scheduler.Advance(200ms);
    EXPECT_EQ(pty.FarRead(1), "\x11");

    s.Receive(ZqFrame('S', ' ', "03.150"));
    EXPECT_DOUBLE_EQ(s.Panel().Weight, 3.15);
    EXPECT_TRUE(s.Panel().Stable);

    s.Receive(ZqFrame('F', ' ', "03.150"));
    EXPECT_DOUBLE_EQ(s.Panel().Weight, 0);
    EXPECT_EQ(screen.tips.back(), kOverloadTip);
    EXPECT_FALSE(s.Panel().Stable || s.Panel().Zero || s.Panel().Net);

    s.Receive(ZqFrame('S', '-', "00.200"));
    EXPECT_DOUBLE_EQ(s.Panel().Weight, -0.2);
    EXPECT_EQ(screen.tips.back(), kUnderloadTip);
}

TEST_F(LiveWeighingTest, HaoshunGramsAndItsBlankUnderload)
{
    TLiveWeighing &s = Enter("HAOSHUN");
    s.Receive("   850" + std::string(15, ' ') + "\r");
    EXPECT_DOUBLE_EQ(s.Panel().Weight, 0.85);
    for (int i = 0; i < 5; ++i)
        s.Receive(std::string(44, ' '));
    EXPECT_EQ(s.Panel().WeightWord, "负载");
    EXPECT_EQ(s.PendingBytes(), 0u);
    EXPECT_EQ(beeper.tones, std::vector<int>{2500});
}

TEST_F(LiveWeighingTest, Ds781SplitFrameAndItsOutOfRangeWords)
{
    TLiveWeighing &s = Enter("DS-781");
    const std::string frame = Ds781Frame('\x32', "01.250");
    s.Receive(frame.substr(0, 20));
    EXPECT_DOUBLE_EQ(s.Panel().Weight, 0);
    s.Receive(frame.substr(20));
    EXPECT_DOUBLE_EQ(s.Panel().Weight, 1.25);
    EXPECT_TRUE(s.Panel().Stable);
    const std::size_t tips = screen.tips.size();
    s.Receive(Ds781Frame('\x16', "01.000"));
    EXPECT_EQ(s.Panel().WeightWord, "超低");
    EXPECT_EQ(screen.tips.size(), tips);
}

TEST_F(LiveWeighingTest, AcsA280ReadsEachReceiveEvent)
{
    TLiveWeighing &s = Enter("ACS-A280");
    s.Receive("1.250kg,Z,G,S");
    EXPECT_DOUBLE_EQ(s.Panel().Weight, 1.25);
    EXPECT_TRUE(s.Panel().Stable);
    EXPECT_TRUE(s.Panel().Zero);
    s.Receive("-0.500kg,O,G,U");
    EXPECT_EQ(s.Panel().WeightWord, "负载");
}

TEST_F(LiveWeighingTest, DigiSmNeedsTwoDistinctFramesToBeStable)
{
    TLiveWeighing &s = Enter("DIGI_SM");
    s.Receive(DigiFrame("1.250"));
    EXPECT_DOUBLE_EQ(s.Panel().Weight, 1.25);
    EXPECT_FALSE(s.Panel().Stable);
    s.Receive(std::string(20, 'z'));
    EXPECT_FALSE(s.Panel().Stable);
    s.Receive(DigiFrame("1.250"));
    EXPECT_TRUE(s.Panel().Stable);
}

TEST_F(LiveWeighingTest, GlA622FramesAreLoggedButGiveNoWeight)
{
    TLiveWeighing &s = Enter("GL-A622");
    s.Receive("\x01\x02\x03\x04\x05\x06");
    s.Receive(std::string("\x07\x08\x55\xAA", 4));
    EXPECT_TRUE(logs.Contains("GL-781:01 02 03 04 05 06 07 08 55 AA"));
    EXPECT_TRUE(logs.Contains("GL-A622重量帧无法解析"));
    EXPECT_DOUBLE_EQ(s.Panel().Weight, 0);
    EXPECT_FALSE(s.Panel().Stable);
    s.Receive(std::string("\x01\x02\x03\x04\x05\x06\x07\x08\x55\xAA", 10));
    EXPECT_EQ(logs.Count("GL-A622重量帧无法解析"), 1u);
    // A weighed entry finds no weight.
    EXPECT_DOUBLE_EQ(s.ReadWeightNow(), 0);
}

// --- Stable readings and the weighed entry -----------------------------------------------------

TEST_F(LiveWeighingTest, AStaleReadingIsNotStableAndTheEntryWaitsForAFreshOne)
{
    TLiveWeighing &s = Enter("VIVA");
    s.Receive(VivaFrame('0', "02500"));
    EXPECT_TRUE(s.Panel().Stable);
    clock.Advance(1200);
    EXPECT_FALSE(s.Panel().Stable);
    EXPECT_DOUBLE_EQ(s.ReadWeightNow(), 0);
    EXPECT_EQ(prompt.Texts(PromptKind::ProgressStep), (std::vector<std::string>{"5", "4", "3", "2", "1"}));
    EXPECT_EQ(waits, 5);

    // A stable frame arrives on the line during the second pause.
    waits = 0;
    onWait = [&](int n) {
        if (n == 2)
            FarSend(VivaFrame('0', "02500"), [&] { return s.Panel().Stable; });
    };
    EXPECT_DOUBLE_EQ(s.ReadWeightNow(), 2.5);
    EXPECT_EQ(waits, 2);
}

TEST_F(LiveWeighingTest, ShowWeightSubtractsTheContinuousBaseAndIgnoresTinyChanges)
{
    TLiveWeighing &s = Enter("VIVA");
    s.SetContinuousWeight(0.4);
    s.ShowWeight("0.900");
    EXPECT_NEAR(s.Panel().Weight, 0.5, 1e-9);
    EXPECT_TRUE(s.WeightChanged());
    s.SetWeightChanged(false);
    const std::size_t sent = screen.customer.size();
    s.ShowWeight("0.9005");
    EXPECT_NEAR(s.Panel().Weight, 0.5, 1e-9);
    EXPECT_FALSE(s.WeightChanged());
    EXPECT_EQ(screen.customer.size(), sent);
    s.ShowWeight("0.910");
    EXPECT_EQ(screen.customer.size(), sent + 1);
}

TEST_F(LiveWeighingTest, TheTotalIsRoundedByTheWeighedLineRule)
{
    struct Case
    {
        bool jiao;
        bool fen;
        double total;
    } cases[] = {{true, false, 4.3}, {false, true, 4.26}, {false, false, 4.2624}};
    for (const Case &c : cases) {
        weighRound = c.jiao;
        roundToFen = c.fen;
        TLiveWeighing &s = Enter("VIVA");
        s.SetUnitPrice(12.80);
        s.ShowWeight("0.333");
        EXPECT_NEAR(s.Panel().Total, c.total, 1e-9);
    }
}

TEST_F(LiveWeighingTest, VivaTakesThePriceFrame100msLater)
{
    downPrice = true;
    TLiveWeighing &s = Enter("VIVA");
    s.SetUnitPrice(12.80);
    scheduler.Advance(99ms);
    EXPECT_EQ(pty.FarReadFor(30ms), "");
    scheduler.Advance(1ms);
    EXPECT_EQ(pty.FarRead(13), "\x04\x02\x30\x31\x1b" "001280" "\x1b\x03");
}

TEST_F(LiveWeighingTest, APortThatRefusesWritesIsGivenUpAfterTenTries)
{
    downPrice = true;
    comm1.MarkTaken("COM3");
    TLiveWeighing &s = Enter("VIVA");
    s.SetUnitPrice(12.80);
    scheduler.Advance(100ms);
    for (int i = 0; i < 8; ++i)
        scheduler.Advance(100ms);
    EXPECT_FALSE(logs.Contains("已尝试10次"));
    scheduler.Advance(100ms);
    EXPECT_TRUE(logs.Contains("已尝试10次"));
    EXPECT_EQ(screen.tips.back(), "电子秤指令发送失败");
}

TEST_F(LiveWeighingTest, TheEighthNegativeDisplayBeepsExceptDuringACheckout)
{
    TLiveWeighing &s = Enter("VIVA");
    for (int i = 0; i < 8; ++i)
        s.ShowWeight(i % 2 ? "-0.100" : "-0.200");
    scheduler.Advance(200ms);
    EXPECT_EQ(beeper.tones, std::vector<int>(3, 2800));
    beeper.tones.clear();
    screen.checkout = true;
    for (int i = 0; i < 16; ++i)
        s.ShowWeight(i % 2 ? "-0.100" : "-0.200");
    scheduler.Advance(200ms);
    EXPECT_TRUE(beeper.tones.empty());
}

// --- Zero and tare -----------------------------------------------------------------------------

TEST_F(LiveWeighingTest, ScalesWithoutZeroOrTareSayToUseTheScale)
{
    for (const char *model : {"DIGI_SM", "DS-781", "GL-A622", "HAOSHUN"}) {
        SCOPED_TRACE(model);
        prompt.ExpectMessage(kZeroUnsupported);
        prompt.ExpectMessage(kTareUnsupported);
        TLiveWeighing &s = Enter(model);
        const int focus = screen.focus;
        s.Zero();
        s.Tare();
        EXPECT_EQ(screen.focus, focus + 2);
    }
    EXPECT_TRUE(prompt.AllAnswered());
    EXPECT_FALSE(logs.Contains("归零前重量"));
    EXPECT_FALSE(logs.Contains("去皮前重量"));
    EXPECT_TRUE(tareLogs.empty());
}

TEST_F(LiveWeighingTest, ZqAndAcsCommandsGoOutOnThePort)
{
    TLiveWeighing &zq = Enter("ZQ_J7");
    zq.Zero();
    EXPECT_EQ(pty.FarRead(5), "\x3c\x5a\x4b\x3e\x09");
    EXPECT_TRUE(logs.Contains("苹果归零前重量：0.000, 归零后重量：0.000"));

    TLiveWeighing &acs = Enter("ACS-A280");
    acs.Tare();
    EXPECT_EQ(pty.FarRead(9), "S000000\r\n");
    acs.Tare();
    EXPECT_EQ(pty.FarRead(3), "T\r\n");
    acs.Tare();
    EXPECT_EQ(pty.FarRead(9), "S000000\r\n");
}

TEST_F(LiveWeighingTest, VivaTareIsLoggedAndStartsTheContinuousWeightOver)
{
    TLiveWeighing &s = Enter("VIVA");
    s.Receive(VivaFrame('0', "00740"));
    s.SetContinuousWeight(0.2);
    const int focus = screen.focus;
    s.Tare();
    EXPECT_EQ(pty.FarRead(5), "\x04\x02\x31\x32\x03");
    ASSERT_EQ(tareLogs.size(), 1u);
    EXPECT_EQ(tareLogs[0].first, "P0001");
    EXPECT_DOUBLE_EQ(tareLogs[0].second, 0.74);
    EXPECT_TRUE(logs.Contains("苹果去皮前重量：0.740, 去皮后重量：0.740"));
    EXPECT_DOUBLE_EQ(s.ContinuousWeight(), 0);
    EXPECT_EQ(screen.focus, focus + 1);
}

TEST_F(LiveWeighingTest, APortErrorDuringTareShowsTheBoxAndLogsNothing)
{
    comm1.MarkTaken("COM3");
    TLiveWeighing &s = Enter("ZQ_J7");
    prompt.Expect(PromptKind::SystemBox).WithCaption("提示");
    s.Tare();
    const auto boxes = prompt.Texts(PromptKind::SystemBox);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].rfind("去皮失败，请检查电子秤设置是否正确！\r\n[", 0), 0u) << boxes[0];
    EXPECT_TRUE(tareLogs.empty());
    EXPECT_FALSE(logs.Contains("去皮前重量"));
    EXPECT_EQ(screen.focus, 1);
    // The poll meets the same refusal and says so.
    scheduler.Advance(200ms);
    EXPECT_TRUE(logs.Contains("ZQ 发送读取指令失败 "));
}

// --- Set-up ------------------------------------------------------------------------------------

TEST_F(LiveWeighingTest, EnteringAgainKeepsTheOpenPortAndOnlyRebinds)
{
    TLiveWeighing &s = Enter("VIVA");
    EXPECT_EQ(comm1.CommName(), "COM3");
    s.Leave();
    EXPECT_FALSE(s.Attached());
    EXPECT_FALSE(s.TimersRunning());
    EXPECT_TRUE(comm1.IsOpen());
    // Were the port opened again, the unmapped name would fail with the connection box.
    Enter("VIVA", "COM9");
    EXPECT_EQ(comm1.CommName(), "COM3");
    EXPECT_TRUE(s.Attached());
    EXPECT_TRUE(s.TimersRunning());
}

TEST_F(LiveWeighingTest, WithoutDirectShowThePanelIsHiddenAndNothingStarts)
{
    directShow = false;
    TLiveWeighing &s = Enter("VIVA");
    EXPECT_FALSE(s.Panel().CalcVisible);
    EXPECT_FALSE(s.TimersRunning());
    EXPECT_EQ(scheduler.Pending(), 0u);
    EXPECT_EQ(comm1.CommName(), "NULL");
}

TEST_F(LiveWeighingTest, AnUnmappedPortShowsTheConnectionBoxAndFreesThePort)
{
    prompt.Expect(PromptKind::SystemBox).WithCaption("提示");
    TLiveWeighing &s = Enter("ZQ_J7", "COM9");
    const auto boxes = prompt.Texts(PromptKind::SystemBox);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].rfind("电子秤连接失败，请检查设备后重新进入收银！\r\n端口[COM9]原因[", 0), 0u) << boxes[0];
    EXPECT_EQ(comm1.CommName(), "NULL");
    EXPECT_TRUE(logs.Contains("[ERROR] 电子秤连接失败，请检查设备后重新进入收银！端口[COM9]原因["));
    EXPECT_FALSE(s.TimersRunning());
}

// --- What the screen is told ---------------------------------------------------------------------

TEST_F(LiveWeighingTest, AStableReadingFeedsRecognitionOnceAndTheCustomerSeesChanges)
{
    screen.feedActive = true;
    TLiveWeighing &s = Enter("VIVA");
    s.Receive(VivaFrame('0', "00420"));
    EXPECT_EQ(screen.feedAsks, 1);
    ASSERT_EQ(screen.feeds.size(), 1u);
    EXPECT_FLOAT_EQ(screen.feeds[0].Grams, 420.0f);
    EXPECT_EQ(screen.feeds[0].Stable, 1);
    EXPECT_EQ(screen.feeds[0].UnixMillis, core::DateTimeToUnixMillis(clock.Now(), true));
    EXPECT_EQ(screen.customer, std::vector<double>{0.42});
    // The same weight again: the customer screen is not told twice.
    s.Receive(VivaFrame('0', "00420"));
    EXPECT_EQ(screen.customer.size(), 1u);
    ASSERT_EQ(screen.feeds.size(), 2u);
    // During a checkout nothing goes to the recognition.
    screen.checkout = true;
    s.Receive(VivaFrame('0', "00430"));
    EXPECT_EQ(screen.feeds.size(), 2u);
    EXPECT_EQ(screen.feedAsks, 2);
}

TEST_F(LiveWeighingTest, ClosingTheWindowStopsVivaAndSendsItsStopTwice)
{
    testsupport::RecordingProcessLauncher launcher;
    testsupport::RecordingSleeper sleeper;
    TClientDataModule module(TDeviceConnectorOptions{}, platform::PortMap({{"COM3", pty.Near().string()}}), launcher,
                             sleeper);
    Configure("VIVA");
    TLiveWeighing s(TLiveWeighingDevices{module.Comm1(), state, prompt, beeper, scheduler, ui, clock, {}}, rules);
    s.Enter();
    EXPECT_TRUE(s.TimersRunning());
    StopConfiguredScale(state.PosConfig()->SCalc, module, [&] { s.StopTimers(); });
    EXPECT_FALSE(s.TimersRunning());
    EXPECT_EQ(pty.FarRead(4), "\x04\x05\x04\x05");
}

} // namespace
} // namespace devices
