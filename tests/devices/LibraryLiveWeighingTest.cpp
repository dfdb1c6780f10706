// The sale screen's scales read through their makers' libraries, each library simulated and
// scripted as a table of ticks; the polls run on a manual scheduler.
#include "ScaleFrames.h"
#include "SimulatedScales.h"
#include "TillFixture.h"
#include "devices/connector/SerialControl.h"
#include "devices/weighing/ComCalcWeightModel.h"
#include "devices/weighing/live/LiveWeighing.h"
#include "support/DeviceFakes.h"

#include <gtest/gtest.h>

#include <limits>

namespace devices {
namespace {

using namespace std::chrono_literals;
using testsupport::PromptKind;
using namespace testframes;

// Puts one flag byte in front of the weight text, the layout in which these libraries fill their
// buffer. The count-and-character constructor keeps a flag of 0 as a real byte, where a C string
// would end at it.
std::string LiveFlagged(char flags, const std::string &text)
{
    return std::string(1, flags) + text;
}

// Runs one TLiveWeighing against simulated libraries. A test scripts the answers first, then calls
// Enter, then Tick once for each answer it wants consumed, and reads the outcome from Panel, the
// recorded tips and tones, and the log.
class LibraryLiveWeighingTest : public params::testing::TillTest
{
protected:
    explicit LibraryLiveWeighingTest(bool absent = false)
        : scales(absent)
    {}
    // Writes the settings anew on each call but builds the scale only on the first, so a later
    // Enter is the same object coming back with another model. Rules have to be set before the
    // first call, when they are handed over. The configured port is COM3 for every model, which is
    // why tests that expect COM2 or COM5 show a port chosen by the model.
    TLiveWeighing &Enter(const std::string &model, bool downPrice = false)
    {
        state.PosSettings = LiveScaleSettings(model, "COM3", true, downPrice);
        if (!scale) {
            scale = std::make_unique<TLiveWeighing>(
                TLiveWeighingDevices{comm1, state, prompt, beeper, scheduler, ui, clock, {}, nullptr,
                                     &*scales.libs, &sleeper},
                rules);
            scale->SetHost(&screen);
        }
        scale->Enter();
        return *scale;
    }
    // Advances in separate 200 ms steps, one poll period each, so that n ticks consume n scripted
    // answers in order.
    void Tick(int n = 1)
    {
        for (int i = 0; i < n; ++i)
            scheduler.Advance(200ms);
    }
    std::vector<std::string> Calls(const std::string &file, const std::string &skip)
    {
        std::vector<std::string> out;
        for (const std::string &name : scales.CallsOf(file))
            if (name != skip)
                out.push_back(name);
        return out;
    }

    SimulatedScales scales;
    TComm1Port comm1{platform::PortMap{}};
    testsupport::QueueDispatcher ui;
    testsupport::ManualScheduler scheduler;
    testsupport::RecordingBeeper beeper;
    testsupport::RecordingSleeper sleeper;
    testsupport::LogCapture logs;
    core::FixedClock clock{now};
    RecordingScaleHost screen;
    TWeighingRules rules;
    // Declared last and therefore destroyed first: the scale holds the host pointer and is wired
    // to the port, scheduler and simulated libraries above, which must outlive it.
    std::unique_ptr<TLiveWeighing> scale;
};

// Result 240 carries a reading, -1 is underload, -2 overload, and another value such as 7 is a
// failure. Flag 0x05 lights Stable and Net but not Zero. The nine scripted answers match the nine
// ticks below, so changing one side shifts every later expectation.
TEST_F(LibraryLiveWeighingTest, ISmartReadingsUnderloadOverloadAndFailure)
{
    std::vector<TScaleTick> ticks = {{240, {{0, LiveFlagged(0x05, " 0.875 ")}}}};
    for (int i = 0; i < 5; ++i)
        ticks.push_back({-1});
    ticks.push_back({-2});
    ticks.push_back({240, {{0, LiveFlagged(0x01, " 0.500 ")}}});
    ticks.push_back({7});
    scales.Script("pos_ad_dll.dll", "read_standard", ticks);
    TLiveWeighing &s = Enter("iSmart");
    Tick();
    EXPECT_DOUBLE_EQ(s.Panel().Weight, 0.875);
    EXPECT_TRUE(s.Panel().Stable);
    EXPECT_TRUE(s.Panel().Net);
    EXPECT_FALSE(s.Panel().Zero);
    // Five underloads in a row bring the red tip and exactly one 2500 tone, not one tone per tick.
    // The overload that follows takes the alarm count back to 0.
    Tick(5);
    EXPECT_EQ(s.Panel().WeightWord, "负载");
    EXPECT_EQ(screen.tips.back(), kUnderloadRedTip);
    EXPECT_EQ(beeper.tones, (std::vector<int>{2500}));
    Tick();
    EXPECT_EQ(s.Panel().WeightWord, "超重");
    EXPECT_EQ(s.AlarmCount(), 0);
    Tick();
    EXPECT_EQ(screen.tips.back(), "");
    EXPECT_DOUBLE_EQ(s.Panel().Weight, 0.5);
    // A failed read must not leave the last good 0.500 standing: the weight drops to 0 and Stable
    // goes out.
    Tick();
    EXPECT_TRUE(logs.Contains("取iSmart重量失败: 7"));
    EXPECT_DOUBLE_EQ(s.Panel().Weight, 0);
    EXPECT_FALSE(s.Panel().Stable);
}

// The result says whether the answer counts and the second output holds the state: 4 is a moving
// weight, 3 a stable zero, 5 an overload. The fourth answer has a plausible 0.3 kg with result 1,
// so it would show up on the panel if the result were not checked first.
TEST_F(LibraryLiveWeighingTest, BizerbaStatesAndItsBusyAndSkippedTicks)
{
    scales.Script("biz_opos_dll.dll", "GetCurrentWeightAndState",
                  {{0, {{0, ScaleDouble(0.62)}, {1, ScaleInt32(4)}}},
                   {0, {{0, ScaleDouble(0)}, {1, ScaleInt32(3)}}},
                   {0, {{1, ScaleInt32(5)}}},
                   {1, {{0, ScaleDouble(0.3)}, {1, ScaleInt32(0)}}}});
    TLiveWeighing &s = Enter("BIZERBA");
    Tick();
    EXPECT_DOUBLE_EQ(s.Panel().Weight, 0.62);
    EXPECT_FALSE(s.Panel().Stable);
    Tick();
    EXPECT_TRUE(s.Panel().Zero);
    EXPECT_TRUE(s.Panel().Stable);
    Tick();
    EXPECT_TRUE(logs.Contains("取BIZERBA重量失败，超重状态"));
    EXPECT_EQ(s.Panel().WeightWord, "超重");
    EXPECT_EQ(screen.tips.back(), "超重，请注意");
    Tick();
    EXPECT_EQ(s.Panel().WeightWord, "超重") << "a non-zero result skips the tick";
    const std::size_t calls = scales.Sim("biz_opos_dll.dll").Calls().size();
    // While busy is set the poll must not enter the library at all, so the call count is compared
    // rather than the panel, which would look the same if an answer were read and dropped.
    s.SetBizerbaBusy(true);
    Tick(3);
    EXPECT_EQ(scales.Sim("biz_opos_dll.dll").Calls().size(), calls);
}

// The fields 00 and 125 join into 0.125 kg. A leading S is stable and a leading F is overload,
// whose weight is shown as 0 and not as 0.125.
TEST_F(LibraryLiveWeighingTest, OsScalesAndTheirSharedOpening)
{
    scales.Script("SensorDll.dll", "__Open", {{1}});
    scales.Script("SensorDll.dll", "__GetWeight",
                  {{1, {{0, "S,+,00,125,kg,x"}}}, {1, {{0, "F,+,00,125,kg,x"}}}});
    TLiveWeighing &s = Enter("OS2X_V2");
    Tick();
    EXPECT_DOUBLE_EQ(s.Panel().Weight, 0.125);
    EXPECT_TRUE(s.Panel().Stable);
    Tick();
    EXPECT_DOUBLE_EQ(s.Panel().Weight, 0);
    EXPECT_EQ(screen.tips.back(), kOverloadTip);
    EXPECT_FALSE(s.Panel().Stable);

    // The dialog of the same run does not open the library again.
    s.Leave();
    // The dialog is given the same scales.libs as the sale screen, so the single __Open counted at
    // the end covers both. A second opening by the dialog would make it 2.
    config::TSCalc dialogScale;
    dialogScale.CalcType = "OS2X";
    dialogScale.Port = "COM3";
    testsupport::RecordingSleeper dialogSleeper;
    TComCalcWeightModel dialog(TComCalcWeightDevices{comm1, ui, scheduler, prompt, beeper, dialogSleeper,
                                                     nullptr, &*scales.libs, &clock},
                               dialogScale, TWeighingRules{});
    dialog.Show();
    const auto calls = scales.CallsOf("SensorDll.dll");
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "__Open"), 1);
}

// The letters around P1.250P are dropped to give 1.25. The second answer has the success result
// 240 but overload characters in place of digits, so the text has to be examined as well as the
// result.
TEST_F(LibraryLiveWeighingTest, LongflyWeightOverloadCharactersAndFailure)
{
    scales.Script("LF_ACS_C2.dll", "read_standard_stdcall",
                  {{240, {{0, LiveFlagged(0x01, "P1.250P")}}},
                   {240, {{0, LiveFlagged(0, "\xA9\xB3\xA9\xB3\xA9\xB3\xA9\xB3")}}},
                   {5}});
    TLiveWeighing &s = Enter("LONGFLY");
    EXPECT_EQ(comm1.CommName(), "COM2");
    Tick();
    EXPECT_DOUBLE_EQ(s.Panel().Weight, 1.25);
    Tick();
    EXPECT_EQ(s.Panel().WeightWord, "超重");
    EXPECT_EQ(screen.tips.back(), "超重，请注意");
    Tick();
    EXPECT_TRUE(logs.Contains("LONGFLY读取数据失败[5]"));
}

// The unit at the end of the text decides the scale: 1.250kg stays 1.25, while 850g is divided by
// 1000 to 0.85. Result -128 means overload whatever the text says, so the 9.000kg beside it is not
// shown as a weight.
TEST_F(LibraryLiveWeighingTest, SmartA180GramsKilogramsOverloadAndNegative)
{
    scales.Script("ZQEBSDK.dll", "EB_Connect", {{1}});
    scales.Script("ZQEBSDK.dll", "EB_GetWeight2",
                  {{0x08, {{0, "1.250kg"}}}, {0x08, {{0, "850g"}}}, {-128, {{0, "9.000kg"}}},
                   {0x08, {{0, "-0.100kg"}}}});
    TLiveWeighing &s = Enter("SMART-A180");
    EXPECT_EQ(comm1.CommName(), "COM5");
    Tick();
    EXPECT_DOUBLE_EQ(s.Panel().Weight, 1.25);
    Tick();
    EXPECT_DOUBLE_EQ(s.Panel().Weight, 0.85);
    Tick();
    EXPECT_EQ(s.Panel().WeightWord, "超重");
    Tick();
    EXPECT_EQ(s.Panel().WeightWord, "负载");
    // A negative weight leaves the fixed value -0.01 as the last weight, not the -0.100 that the
    // library reported.
    EXPECT_DOUBLE_EQ(s.LastWeight(), -0.01);
    EXPECT_FALSE(s.EnterStepEnded());
}

// EB_Connect is left unscripted here, so the connection is not accepted. The cashier gets the box
// naming the configured COM3, the enter step ends, no poll is started and the port is not held.
TEST_F(LibraryLiveWeighingTest, SmartA180RefusedEndsTheEnterStep)
{
    prompt.Expect(PromptKind::SystemBox,
                  "电子秤连接失败，请检查设备后重新进入收银！\r\n端口[COM3]原因[端口打开失败]");
    TLiveWeighing &s = Enter("SMART-A180");
    EXPECT_TRUE(s.EnterStepEnded());
    EXPECT_FALSE(s.TimersRunning());
    EXPECT_FALSE(comm1.IsTaken());
}

// The low bytes are grams and the top byte is flags: 0x020004E2 is 0x04E2 = 1250 g with the stable
// bit 0x02. In 0x220001F4 the bit 0x20 makes 500 g negative, and the panel turns Stable off
// although the stable bit is set. 0x23 adds the overload bit, which yields to the negative state.
TEST_F(LibraryLiveWeighingTest, EtsaNegativeDarkensAllAndIsNeverStableHere)
{
    scales.Script("EHEScale.dll", "etsa_get_flag_and_weight", {{0x020004E2}, {0x220001F4}, {0x230001F4}});
    TLiveWeighing &s = Enter("ETSA-15");
    Tick();
    EXPECT_DOUBLE_EQ(s.Panel().Weight, 1.25);
    EXPECT_TRUE(s.Panel().Stable);
    Tick();
    EXPECT_DOUBLE_EQ(s.Panel().Weight, -0.5);
    EXPECT_FALSE(s.Panel().Stable || s.Panel().Zero || s.Panel().Net);
    EXPECT_EQ(screen.tips.back(), kUnderloadTip);
    Tick();
    EXPECT_EQ(screen.tips.back(), kUnderloadTip) << "negative and overload: only the negative state";
}

// Each row feeds one extreme answer and then a normal 1.25 kg. The extreme one must give neither a
// weight, a total nor an exception, and must not block the reading after it. For example
// 0x02FFFFFF is 16777.215 kg, which at 1300 comes to 2,181,037,950 fen, more than a signed 32-bit
// integer holds.
TEST_F(LibraryLiveWeighingTest, AWeightOrTotalOutsideTheMoneyRangeShowsOverweightAndIsNeverPriced)
{
    bool toFen = false;
    // Both rules capture toFen by reference, because the scale is built once and later rows must
    // still be able to switch between rounding to the jiao and cutting to the fen.
    rules.WeighItemRound = [&toFen] { return !toFen; };
    rules.ItemRoundToFen = [&toFen] { return toFen; };
    scales.Script("PS1DLL.dll", "openport", {{1}});
    const TScaleTick etsaGood{0x020004E2};
    const TScaleTick ps1Good{1, {{0, "1.250KG"}}};
    const TScaleTick bizerbaGood{0, {{0, ScaleDouble(1.25)}, {1, ScaleInt32(0)}}};
    const TScaleTick ismartGood{240, {{0, LiveFlagged(0x01, " 1.250 ")}}};
    const struct
    {
        const char *name;
        const char *model;
        const char *file;
        const char *entry;
        TScaleTick hostile;
        TScaleTick good;
        bool toFen;
        double price;
        //! The library's error result: a failed reading, not a weight.
        bool failed;
    } cases[] = {
        {"error -1 at 1300/kg", "ETSA-15", "EHEScale.dll", "etsa_get_flag_and_weight", {-1}, etsaGood, true, 1300, true},
        {"error -2^31", "ETSA-15", "EHEScale.dll", "etsa_get_flag_and_weight", {-2147483648LL}, etsaGood, true, 1300, true},
        {"16777 kg at 1300/kg", "ETSA-15", "EHEScale.dll", "etsa_get_flag_and_weight", {0x02FFFFFF}, etsaGood, true, 1300, false},
        {"-16777 kg at 1300/kg", "ETSA-15", "EHEScale.dll", "etsa_get_flag_and_weight", {0x22FFFFFF}, etsaGood, true, 1300, false},
        {"1e300 kg", "PS1X", "PS1DLL.dll", "GetWeight", {1, {{0, "1e300KG"}}}, ps1Good, false, 10, false},
        {"3e8 kg to the jiao", "PS1X", "PS1DLL.dll", "GetWeight", {1, {{0, "300000000KG"}}}, ps1Good, false, 1, false},
        {"1e12 kg", "BIZERBA", "biz_opos_dll.dll", "GetCurrentWeightAndState", {0, {{0, ScaleDouble(1e12)}, {1, ScaleInt32(0)}}}, bizerbaGood, false, 1, false},
        {"-1e12 kg", "BIZERBA", "biz_opos_dll.dll", "GetCurrentWeightAndState", {0, {{0, ScaleDouble(-1e12)}, {1, ScaleInt32(0)}}}, bizerbaGood, false, 1, false},
        {"9999.99 kg at 2200/kg", "iSmart", "pos_ad_dll.dll", "read_standard", {240, {{0, LiveFlagged(0x01, "9999.99")}}}, ismartGood, true, 2200, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The first row has no scale yet. Later rows leave the old model and close the port, so
        // that the next Enter opens it for its own model.
        if (scale) {
            scale->Leave();
            comm1.Close();
        }
        toFen = c.toFen;
        scales.Script(c.file, c.entry, {c.hostile, c.good});
        TLiveWeighing &s = Enter(c.model);
        s.SetUnitPrice(c.price);
        EXPECT_NO_THROW(Tick());
        // An error result is logged and leaves the word empty, while a real but unusable weight
        // shows the overweight word. In both cases weight and total are 0.
        if (c.failed) {
            EXPECT_TRUE(logs.Contains("取ETSA-15重量失败"));
            EXPECT_EQ(s.Panel().WeightWord, "");
        } else {
            EXPECT_EQ(s.Panel().WeightWord, "超重");
        }
        EXPECT_DOUBLE_EQ(s.Panel().Weight, 0);
        EXPECT_DOUBLE_EQ(s.Panel().Total, 0);
        EXPECT_FALSE(s.Panel().Stable);
        // Outside direct reading this answers from what was last polled. It does not consume the
        // good answer, which is still there for the next tick.
        EXPECT_DOUBLE_EQ(s.ReadWeightNow(), 0) << "never taken for a line";
        EXPECT_NO_THROW(Tick());
        EXPECT_EQ(s.Panel().WeightWord, "") << "the next reading in range shows again";
        EXPECT_DOUBLE_EQ(s.Panel().Weight, 1.25);
        // The tolerance covers the coarser rounding: 1.25 kg at price 1 is 1.25, and a jiao step
        // moves that by 0.05.
        EXPECT_NEAR(s.Panel().Total, 1.25 * c.price, 0.051) << "rounded to the jiao or cut to the fen";
    }
}

// Here the weight stays fine and the price is the extreme part: 1.25 kg at 2e7 is 25,000,000. The
// single scripted answer has to serve all five ticks, so the test relies on the simulation
// repeating its last answer.
TEST_F(LibraryLiveWeighingTest, AUnitPriceWhoseTotalIsOutsideTheMoneyRangeIsNeverPriced)
{
    rules.ItemRoundToFen = [] { return true; };
    scales.Script("EHEScale.dll", "etsa_get_flag_and_weight", {{0x020004E2}});
    TLiveWeighing &s = Enter("ETSA-15");
    Tick();
    ASSERT_TRUE(s.Panel().Stable);
    // No tick runs between setting the price and the checks, so SetUnitPrice itself must reprice
    // the standing weight. Infinity and NaN are included because a NaN fails every ordered
    // comparison and can slip through a simple range check.
    for (const double price : {1e300, 2e7, std::numeric_limits<double>::infinity(),
                               std::numeric_limits<double>::quiet_NaN()}) {
        SCOPED_TRACE(price);
        EXPECT_NO_THROW(s.SetUnitPrice(price)) << "the order grid's click";
        EXPECT_EQ(s.Panel().WeightWord, "超重");
        EXPECT_DOUBLE_EQ(s.Panel().Total, 0);
        EXPECT_FALSE(s.Panel().Stable);
        // A normal price followed by one poll is enough to bring back the stable reading, so the
        // refusal leaves no lasting state.
        s.SetUnitPrice(10);
        Tick();
        EXPECT_EQ(s.Panel().WeightWord, "");
        EXPECT_TRUE(s.Panel().Stable);
    }
    s.SetUnitPrice(10);
    EXPECT_DOUBLE_EQ(s.Panel().Total, 12.5);
}

// With the feed active a reading also goes to the recognition, in grams: 0.340 kg becomes 340. Its
// time comes from the fixed clock, which allows an exact comparison.
TEST_F(LibraryLiveWeighingTest, WintecV2FeedsTheRecognitionAndReportsOverload)
{
    screen.feedActive = true;
    scales.Script("wintec_pos_ad_dll_s66.dll", "read_standard",
                  {{240, {{0, LiveFlagged(0x01, " 0.340")}}}, {-2}});
    TLiveWeighing &s = Enter("WINTEC_SCALC_V2");
    Tick();
    EXPECT_DOUBLE_EQ(s.Panel().Weight, 0.34);
    EXPECT_TRUE(s.Panel().Stable);
    ASSERT_EQ(screen.feeds.size(), 1u);
    EXPECT_FLOAT_EQ(screen.feeds[0].Grams, 340.0f);
    EXPECT_EQ(screen.feeds[0].Stable, 1);
    EXPECT_EQ(screen.feeds[0].UnixMillis, core::DateTimeToUnixMillis(now, true));
    Tick();
    EXPECT_TRUE(logs.Contains("取Wintec重量失败，过载状态"));
    EXPECT_EQ(s.Panel().WeightWord, "超重");
}

// Walks one scale object through four models, leaving the old one and closing its port before each
// change. For RONGTA, 1500 in output 0 is 1.5 kg and result 3 shows 0 without Stable. The -500
// answer shows -0.5 with all lamps off, although it is marked stable as the first was.
TEST_F(LibraryLiveWeighingTest, RongtaNaikesiAndHprtReadings)
{
    scales.Script("pcboxdllv1.dll", "pcbox_GetWeight",
                  {{1, {{0, ScaleInt32(1500)}, {2, ScaleInt32(1)}}},
                   {3},
                   {7},
                   {1, {{0, ScaleInt32(-500)}, {2, ScaleInt32(1)}}}});
    TLiveWeighing &s = Enter("RONGTA");
    EXPECT_EQ(comm1.CommName(), "COM3");
    Tick();
    EXPECT_DOUBLE_EQ(s.Panel().Weight, 1.5);
    EXPECT_TRUE(s.Panel().Stable);
    Tick();
    EXPECT_DOUBLE_EQ(s.Panel().Weight, 0);
    EXPECT_FALSE(s.Panel().Stable);
    Tick();
    EXPECT_TRUE(logs.Contains("RONGDA ret=7 no weight"));
    EXPECT_TRUE(logs.Contains("取RONGDA重量失败"));
    Tick();
    EXPECT_DOUBLE_EQ(s.Panel().Weight, -0.5);
    EXPECT_FALSE(s.Panel().Stable || s.Panel().Zero || s.Panel().Net);

    s.Leave();
    comm1.Close();
    // Both answers have the same 0.45 kg and differ only in the state byte: 0x17 lights Stable and
    // Zero, 0x09 Stable and Net.
    scales.Script("Naikesi.dll", "GET_WeightEX",
                  {{1, {{0, ScaleDouble(0.45)}, {1, "\x17"}}}, {1, {{0, ScaleDouble(0.45)}, {1, "\x09"}}}});
    Enter("NAIKESI");
    EXPECT_EQ(comm1.CommName(), "COM2");
    Tick();
    EXPECT_TRUE(s.Panel().Stable && s.Panel().Zero && !s.Panel().Net);
    Tick();
    EXPECT_TRUE(s.Panel().Stable && !s.Panel().Zero && s.Panel().Net);

    // NAIKESI_ACS on the sale screen: the same library, not the default frame on the port.
    s.Leave();
    comm1.Close();
    scales.Script("Naikesi.dll", "GET_WeightEX", {{1, {{0, ScaleDouble(1.25)}, {1, "\x09"}}}});
    Enter("NAIKESI_ACS");
    EXPECT_EQ(comm1.CommName(), "COM2");
    Tick();
    EXPECT_DOUBLE_EQ(s.Panel().Weight, 1.25);
    EXPECT_TRUE(s.Panel().Stable && s.Panel().Net);

    s.Leave();
    comm1.Close();
    // An answer of six fields is not accepted and shows 0; seven are needed. F means overload, but
    // with -1.000 the underload word wins over it.
    scales.Script("ScalesSDK.dll", "PRT_GetResult",
                  {{1, {{0, "a,S,c,d,1.000,f"}}}, {1, {{0, "a,F,c,d,1.000,f,g"}}},
                   {1, {{0, "a,F,c,d,-1.000,f,g"}}}});
    Enter("HPRT_C_S1");
    Tick();
    EXPECT_DOUBLE_EQ(s.Panel().Weight, 0);
    Tick();
    EXPECT_EQ(s.Panel().WeightWord, "超重");
    Tick();
    EXPECT_EQ(s.Panel().WeightWord, "负载");
}

// For a tenant on the direct-read list there is no poll: the smart panel is hidden and
// ReadWeightNow calls the library on demand. The second call gets result 0 and returns 0 with a
// log line instead of repeating 0.56.
TEST_F(LibraryLiveWeighingTest, Ps1xDirectReadHidesThePanelUnlessItsTenantPolls)
{
    tenants.Set(config::tenantlist::PsDirectReadTenants, {"4020"});
    scales.Script("PS1DLL.dll", "openport", {{1}});
    scales.Script("PS1DLL.dll", "GetWeight", {{1, {{0, "0.560KG"}}}, {0}});
    TLiveWeighing &s = Enter("PS1X");
    EXPECT_TRUE(s.PsDirectRead());
    EXPECT_FALSE(s.Panel().SmartVisible);
    EXPECT_FALSE(s.TimersRunning());
    EXPECT_DOUBLE_EQ(s.ReadWeightNow(), 0.56);
    EXPECT_DOUBLE_EQ(s.ReadWeightNow(), 0);
    EXPECT_TRUE(logs.Contains("直接读取PS系列电子秤错误"));

    // Being on the poll list as well brings back the panel and the timers. The lists are consulted
    // in Enter, hence the second call.
    tenants.Set(config::tenantlist::PsDirectPollTenants, {"4020"});
    s.Enter();
    EXPECT_TRUE(s.Panel().SmartVisible);
    EXPECT_TRUE(s.TimersRunning());
}

// SendPrice is refused twice and accepted the third time. Sending is repeated every 100 ms until
// it is accepted and then stops, so exactly three calls are expected, and the poll must be running
// again afterwards.
TEST_F(LibraryLiveWeighingTest, Ps1xUnitPriceWaitsForTheScaleWithThePollPaused)
{
    scales.Script("PS1DLL.dll", "openport", {{1}});
    scales.Script("PS1DLL.dll", "SendPrice", {{0}, {0}, {1}});
    TLiveWeighing &s = Enter("PS1X", /*downPrice=*/true);
    ASSERT_TRUE(s.TimersRunning());
    s.SetUnitPrice(12.5);
    scheduler.Advance(100ms);
    scheduler.Advance(100ms);
    scheduler.Advance(100ms);
    const auto calls = scales.Sim("PS1DLL.dll").Calls();
    // Only SendPrice is counted, since the opening and the weight reads of the same library are in
    // the list too.
    EXPECT_EQ(std::count_if(calls.begin(), calls.end(),
                            [](const VendorCall &c) { return c.entry == "SendPrice"; }),
              3);
    EXPECT_TRUE(s.TimersRunning());
}

// FailCalls makes the entry raise instead of returning a result. Each row names the text that must
// appear and the one that must not, which keeps a raised error distinguishable from a bad result
// in the log.
TEST_F(LibraryLiveWeighingTest, APollWhoseLibraryRaisesLogsTheModelsExceptionText)
{
    const struct
    {
        const char *Model;
        const char *File;
        const char *Entry;
        const char *Logged;
        const char *NotLogged;
    } cases[] = {
        {"PS1X", "PS1DLL.dll", "GetWeight", "读取PS系列电子秤异常", "读取PS系列电子秤错误"},
        {"OS2X", "SensorDll.dll", "__GetWeight", "读取OS系列电子秤异常", "读取OS系列电子秤错误"},
        {"iSmart", "pos_ad_dll.dll", "read_standard", "读取iSmart系列电子秤异常", "取iSmart重量失败"},
        {"WINTEC_SCALC", "wintec_pos_ad_dll.dll", "read_standard", "读取Wintec系列电子秤异常", "取Wintec重量失败"},
        // a model without a text of its own for it logs its failure text
        {"RONGTA", "pcboxdllv1.dll", "pcbox_GetWeight", "取RONGDA重量失败", "异常"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Model);
        comm1.Close();
        // PS1X and OS2X need their opening accepted before they poll; without these answers the
        // failure would come from the opening and not from the weight call.
        scales.Script("PS1DLL.dll", "openport", {{1}});
        scales.Script("SensorDll.dll", "__Open", {{1}});
        scales.Sim(c.File).FailCalls(c.Entry, "端口未打开");
        TLiveWeighing &s = Enter(c.Model);
        // The log keeps growing over the rows, so only the part written during these two ticks is
        // searched. Otherwise a text from an earlier row could satisfy or break the check.
        const std::string before = logs.Text();
        Tick(2);
        const std::string logged = logs.Text().substr(before.size());
        EXPECT_NE(logged.find(c.Logged), std::string::npos) << logged;
        EXPECT_EQ(logged.find(c.NotLogged), std::string::npos) << logged;
        EXPECT_NE(logged.find("端口未打开"), std::string::npos) << "with what the library said";
        EXPECT_DOUBLE_EQ(s.Panel().Weight, 0);
        s.Leave();
    }
}

// Checks the calls that leave the till: one iSmart tare makes set_tare_bykey and then clear_tare
// its last two calls, and Wintec is sent nine zero bytes. A library that raises on zeroing is
// logged and does not throw out of Zero.
TEST_F(LibraryLiveWeighingTest, ZeroAndTareReachTheirLibraries)
{
    scales.Script("pos_ad_dll.dll", "set_tare_bykey", {{0}});
    TLiveWeighing &s = Enter("iSmart");
    s.Tare();
    const auto ismart = scales.Sim("pos_ad_dll.dll").Calls();
    // Guards the index size() - 2 below, which would wrap around on a shorter list.
    ASSERT_GE(ismart.size(), 2u);
    EXPECT_EQ(ismart[ismart.size() - 2].entry, "set_tare_bykey");
    EXPECT_EQ(ismart.back().entry, "clear_tare");
    // The same 17-byte buffer goes to both.
    EXPECT_EQ(std::get<std::string>(ismart.back().args[0]).size(), 17u);

    Enter("WINTEC_SCALC").Tare();
    const VendorCall tare = scales.Sim("wintec_pos_ad_dll.dll").Calls().back();
    EXPECT_EQ(tare.entry, "send_tare");
    EXPECT_EQ(std::get<std::string>(tare.args[0]), std::string(9, '\0'));

    comm1.Close();
    scales.Sim("LF_ACS_C2.dll").FailCalls("send_zero_stdcall", "端口忙");
    Enter("LONGFLY").Zero();
    EXPECT_TRUE(logs.Contains("LONGFLY归零错误端口忙"));
}

// The shown 0.315 must be picked up before zeroing, or the log line would give 0.000 on both
// sides. The log is shared by all models, so the expected count goes up by one each time, which
// also catches a model that logs twice.
TEST_F(LibraryLiveWeighingTest, ZeroOnEveryLibraryModelIsLoggedWithTheWeightBefore)
{
    std::size_t zeroed = 0;
    for (const char *model : {"iSmart", "WINTEC_SCALC", "DIGI_RM5800", "BIZERBA", "RONGTA", "BARSIT-15A",
                              "OS2X", "HPRT_C_S1", "SMART-A180", "ETSA-15"}) {
        SCOPED_TRACE(model);
        // Forces Enter to build a new scale, so no weight or state is carried from one model to
        // the next.
        scale.reset();
        TLiveWeighing &s = Enter(model);
        s.ShowWeight("0.315");
        s.Zero();
        EXPECT_EQ(logs.Count("苹果归零前重量：0.315, 归零后重量：0.000"), ++zeroed);
    }
}

// The same fixture with every library absent.
class AbsentLibraryLiveWeighingTest : public LibraryLiveWeighingTest
{
protected:
    AbsentLibraryLiveWeighingTest()
        : LibraryLiveWeighingTest(true)
    {}
};

// Twenty ticks are four seconds of failing polls for each model, followed by Zero and Tare. None
// of it may throw, show a weight or reach a library entry.
TEST_F(AbsentLibraryLiveWeighingTest, EveryModelFailsQuietlyAndTheScreenStillOpens)
{
    for (const char *model :
         {"PS1X", "OS2X", "iSmart", "Star_iSmart", "WINTEC_SCALC", "WINTEC_SCALC_V2",
          "DIGI_RM5800", "BIZERBA", "SMART-A180", "RONGTA", "BARSIT-15A", "LONGFLY",
          "LONGFLY_NEW", "HPRT_C_S1", "ETSA-15", "NAIKESI"}) {
        SCOPED_TRACE(model);
        comm1.Close();
        const std::string name = model;
        // These two models report a failed start in a box; the others open without one, so a
        // prompt is expected just here.
        if (name == "SMART-A180" || name == "ETSA-15")
            prompt.Expect(PromptKind::SystemBox, std::nullopt);
        TLiveWeighing &s = Enter(model);
        Tick(20);
        s.Zero();
        s.Tare();
        EXPECT_DOUBLE_EQ(s.Panel().Weight, 0);
        EXPECT_FALSE(s.Panel().Stable);
        s.Leave();
    }
    // The two lines come from iSmart and Star_iSmart, which share this text. Each logs it once for
    // its twenty polls, which shows the repeats being held back.
    EXPECT_EQ(logs.Count("取iSmart重量失败: 设备库未加载"), 2u) << "once per visit";
    EXPECT_EQ(logs.Count("读取PS系列电子秤错误"), 1u);
    EXPECT_EQ(scales.AllCalls(), 0u);
}

} // namespace
} // namespace devices
