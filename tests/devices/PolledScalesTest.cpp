// The polled scales of the sale screen: the text models read through the port control on a real
// serial line (texts written on the scale's end of a pseudo-terminal pair, what the till writes
// read back there) and DIBAL through the scale connector played by a loopback server. The polls
// run on a manual scheduler and the reading times come from a fixed clock.
#include "ScaleFrames.h"
#include "SimulatedScaleLibrary.h"
#include "TillFixture.h"
#include "devices/DeviceStops.h"
#include "devices/connector/DeviceConnector.h"
#include "devices/weighing/CalcWeightModel.h"
#include "devices/weighing/ComCalcWeightModel.h"
#include "devices/weighing/live/LiveWeighing.h"
#include "devices/weighing/live/SaleLowScaleFrame.h"
#include "devices/weighing/live/ScaleCommands.h"
#include "support/DeviceFakes.h"
#include "support/DeviceSettings.h"
#include "support/LoopbackServer.h"
#include "support/PtyPair.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <mutex>
#include <thread>

namespace devices {
namespace {

using namespace std::chrono_literals;
using testsupport::PromptKind;
using namespace testframes;

//! A TScale line: four characters, the status digit, six of weight, a separator, six of tare.
std::string PolledTScaleLine(char status, const std::string &weight)
{
    // The parts add up to 18 characters when the weight has six: 4 + 1 + 6 + 7. The weight is not
    // padded here, so a shorter one gives a line that the parser passes over. Starting from
    // std::string makes the plus append the status character instead of moving a pointer.
    return std::string("ST, ") + status + weight + ",00.000";
}

//! A TCS line: the text padded with blanks to 17 characters.
std::string PolledTcsLine(const std::string &head, const std::string &weight)
{
    // Head "ST,NT," (6) and weight "001.500" (7) leave 4 blanks between them; "UF" leaves 9. Head
    // and weight together must not exceed 17 characters, or the unsigned subtraction wraps and the
    // string constructor throws.
    return head + std::string(17 - head.size() - weight.size(), ' ') + weight;
}

// Puts the sale screen's weighing on fakes: bytes travel over a pseudo-terminal, poll time passes
// when the scheduler is advanced, and prompts, beeps, pauses and logs are recorded. state, prompt
// and now come from the base class. A typical test enters a model, lets the scale write, advances
// one poll and looks at the panel.
class PolledScalesTest : public params::testing::TillTest
{
protected:
    void Configure(const std::string &model, const std::string &port)
    {
        state.PosSettings = LiveScaleSettings(model, port);
    }
    // Builds the weighing on the first call and enters the same object again on later ones, with
    // the new model and port. Some tests use this to check what survives a second entry. The
    // object holds the module it was built with, so a test that swaps the module also resets scale
    // before it enters again.
    TLiveWeighing &Enter(const std::string &model, const std::string &port = "COM3")
    {
        Configure(model, port);
        if (!scale) {
            scale = std::make_unique<TLiveWeighing>(
                TLiveWeighingDevices{module->Comm1(), state, prompt, beeper, scheduler, ui, clock, {}, module.get(),
                                     &library.libs, &sleeper},
                rules);
            scale->SetHost(&screen);
        }
        scale->Enter();
        return *scale;
    }
    //! The scale's text written on its end; true once it waits in the control's input.
    bool ScaleWrites(const std::string &text)
    {
        // The bytes cross the pseudo-terminal in their own time, and a poll advanced straight
        // after the write could find half a text. The wait compares the control's whole input
        // count with the size of this text, so it presumes that earlier input has been read.
        pty.FarWrite(text);
        TSerialControl &control = module->GetMsComm();
        // The limit runs on the real clock, because the test's own clock stands still while the
        // bytes are under way.
        const auto deadline = std::chrono::steady_clock::now() + 2s;
        while (control.InBufferCount() < static_cast<int>(text.size())) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::yield();
        }
        return true;
    }
    //! One poll of the scale with `text` waiting.
    void Poll(const std::string &text)
    {
        // ASSERT_TRUE leaves this helper, not the calling test: after a timeout the failure is
        // recorded, the poll is left out and the caller goes on with its next line.
        ASSERT_TRUE(ScaleWrites(text));
        scheduler.Advance(200ms);
    }
    TDeviceConnectorOptions Options(int connectorPort) const
    {
        TDeviceConnectorOptions options;
        options.ProgramDir = dir.Path();
        options.ConnectorPort = connectorPort;
        // The loopback connector answers at once, but on a loaded machine its thread may not run
        // within the till's 10 ms: a late reply would read as a failed weighing.
        options.ScaleReplyWindow = 250ms;
        return options;
    }
    void UseConnector(int port)
    {
        // Has to run before Enter, which takes Comm1 and the module pointer from the module in
        // place at that moment.
        module = std::make_unique<TClientDataModule>(Options(port), Ports(), launcher, sleeper);
    }
    // Four names lead to the same line, so the choice of port shows in CommPort() and not in where
    // the bytes arrive.
    platform::PortMap Ports() const
    {
        // COM9 names a device that is not there.
        return platform::PortMap({{"COM1", pty.Near().string()},
                                  {"COM2", pty.Near().string()},
                                  {"COM3", pty.Near().string()},
                                  {"COM12", pty.Near().string()},
                                  {"COM9", (dir / "ttyS8").string()}});
    }

    // Members are built from top to bottom and destroyed in reverse. The module's initializer
    // calls Ports(), which needs dir and pty, and takes launcher and sleeper, so these stand above
    // it. scale stands last and is destroyed first, while the devices it refers to still exist.
    testsupport::TempDir dir;
    testsupport::PtyPair pty;
    testsupport::RecordingProcessLauncher launcher;
    testsupport::RecordingSleeper sleeper;
    testsupport::QueueDispatcher ui;
    testsupport::ManualScheduler scheduler;
    testsupport::RecordingBeeper beeper;
    testsupport::LogCapture logs;
    core::FixedClock clock{now};
    std::unique_ptr<TClientDataModule> module =
        std::make_unique<TClientDataModule>(Options(0), Ports(), launcher, sleeper);
    RecordingScaleHost screen;
    SimulatedScaleLibrary library;
    std::vector<std::pair<std::string, double>> tareLogs;
    // The hook stores the order number and the weight before taring in tareLogs. It captures this,
    // so the rules belong to this one fixture object.
    TWeighingRules rules = [this] {
        TWeighingRules r;
        r.WriteOrderTareLog = [this](const std::string &orderNo, double before) {
            tareLogs.emplace_back(orderNo, before);
        };
        return r;
    }();
    std::unique_ptr<TLiveWeighing> scale;
};

// --- TScale's text ------------------------------------------------------------------------------

TEST(TScaleLines, TheLastLineOfEighteenCharactersIsRead)
{
    // Status '5' sets stable and net together, as the two flags below show.
    const std::string line = PolledTScaleLine('5', "02.150");
    ASSERT_EQ(line.size(), 18u);
    const auto read = ParseTScaleLines(line + "\r\n");
    ASSERT_TRUE(read);
    EXPECT_EQ(read->Text.WeightText, "02.150");
    EXPECT_TRUE(read->Text.Reading.Stable);
    EXPECT_TRUE(read->Text.Reading.Net);
    // A last line of 17 characters is skipped for the one before it.
    const auto earlier =
        ParseTScaleLines(line + "\r\n" + PolledTScaleLine('0', "01.000").substr(1));
    // The shortened line carries 01.000, so 02.150 proves that the parser went back to the
    // complete one.
    ASSERT_TRUE(earlier);
    EXPECT_EQ(earlier->Text.WeightText, "02.150");

    // The marker lines have 18 characters too. What sets them apart is the text in the weight
    // field, not the length.
    EXPECT_TRUE(ParseTScaleLines("ST,  -OL-  ,00.000")->Overload);
    EXPECT_TRUE(ParseTScaleLines("ST,  -UL-  ,00.000")->Underload);
    // Input without a line of 18 characters gives an empty result, not a weight of zero.
    EXPECT_FALSE(ParseTScaleLines("  \r\n"));
    EXPECT_FALSE(ParseTScaleLines("short\r\n"));
}

// --- Port control ------------------------------------------------------------------------------

TEST_F(PolledScalesTest, TScaleShowsTheWeightTextAndItsOverloadDarkensAll)
{
    TLiveWeighing &s = Enter("TScale");
    EXPECT_EQ(module->GetMsComm().CommPort(), 3);
    Poll(PolledTScaleLine('5', "02.150") + "\r\n");
    EXPECT_DOUBLE_EQ(s.Panel().Weight, 2.15);
    EXPECT_TRUE(s.Panel().Stable);
    EXPECT_TRUE(s.Panel().Net);
    EXPECT_FALSE(s.Panel().Zero);

    // The overload follows a reading with stable and net lit, so the check shows that the lamps
    // are put out and were not merely dark from the start.
    Poll("ST,  -OL-  ,00.000\r\n");
    EXPECT_FALSE(s.Panel().Stable || s.Panel().Zero || s.Panel().Net);
    EXPECT_EQ(screen.tips.back(), kOverloadTip);
    EXPECT_EQ(s.AlarmCount(), 1);
}

TEST_F(PolledScalesTest, TcsLinesGiveTheirLampsAndUnderload)
{
    TLiveWeighing &s = Enter("TCS");
    Poll(PolledTcsLine("ST,NT,", "001.500") + "\r\n");
    EXPECT_DOUBLE_EQ(s.Panel().Weight, 1.5);
    EXPECT_TRUE(s.Panel().Stable);
    EXPECT_TRUE(s.Panel().Net);

    // UF stands where the weight would be, behind nine blanks. The panel then shows a word in
    // place of a number, and the alarm count goes to 1.
    Poll(PolledTcsLine("ST,GS,", "UF") + "\r\n");
    EXPECT_EQ(s.Panel().WeightWord, "负载");
    EXPECT_EQ(screen.tips.back(), kUnderloadTip);
    EXPECT_EQ(s.AlarmCount(), 1);
}

TEST_F(PolledScalesTest, Acs15ABIsStableWhenTwoReadingsAgree)
{
    struct Case
    {
        const char *second;
        bool stable;
    } cases[] = {{"01500", true}, {"01520", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.second);
        // The second round enters the same object again, and its last reading was 01500. The first
        // text of the round is 01500 as well and still must not count as agreeing, so entering has
        // to forget the earlier weight.
        TLiveWeighing &s = Enter("ACS_15AB");
        Poll("ST 01500\r\n");
        EXPECT_FALSE(s.Panel().Stable);
        Poll(std::string("ST ") + c.second + "\r\n");
        EXPECT_EQ(s.Panel().Stable, c.stable);
        s.Leave();
    }
}

TEST_F(PolledScalesTest, AcsG310SignsGiveStableOrAFailedReading)
{
    TLiveWeighing &s = Enter("ACS_G310");
    // A frame is ten characters: STX, the sign, seven of weight and ETX. The plus sign gives a
    // stable reading.
    Poll("\x02+0001.25\x03");
    EXPECT_DOUBLE_EQ(s.Panel().Weight, 1.25);
    EXPECT_TRUE(s.Panel().Stable);

    // The minus sign is a failed reading on the sale screen, while the dialog further down shows
    // it as a negative weight. The panel goes to 0 and LastWeight to -0.01, which keeps a failure
    // apart from a true zero.
    Poll("\x02-0001.25\x03");
    EXPECT_TRUE(logs.Contains("取ACSG310重量失败"));
    EXPECT_DOUBLE_EQ(s.Panel().Weight, 0);
    EXPECT_DOUBLE_EQ(s.LastWeight(), -0.01);

    // Without an ETX there is no reading at all.
    const std::size_t failures = logs.Count("取ACSG310重量失败");
    Poll("+0002.50  ");
    EXPECT_EQ(logs.Count("取ACSG310重量失败"), failures);
    EXPECT_DOUBLE_EQ(s.Panel().Weight, 0);
}

TEST_F(PolledScalesTest, AcsG315IsAskedAndReadFortyMillisecondsLater)
{
    TLiveWeighing &s = Enter("ACS_G315");
    // The poll writes the request and leaves the read for 40 ms later. The answer is written once
    // the request has been seen and then waits in the control's input: 39 ms on, the panel still
    // shows 0, and the next millisecond brings 1.25.
    scheduler.Advance(200ms);
    EXPECT_EQ(pty.FarRead(1), "$");
    ASSERT_TRUE(ScaleWrites("1.250\r\n"));
    scheduler.Advance(39ms);
    EXPECT_DOUBLE_EQ(s.Panel().Weight, 0);
    scheduler.Advance(1ms);
    EXPECT_DOUBLE_EQ(s.Panel().Weight, 1.25);
    // The first answer has no earlier one to agree with, so it is not stable yet.
    EXPECT_FALSE(s.Panel().Stable);
    // The poll runs again after the read: the same weight is stable.
    scheduler.Advance(200ms);
    EXPECT_EQ(pty.FarRead(1), "$");
    // This answer comes without CR LF and is read all the same. It equals the 1.25 before it,
    // which makes it stable.
    ASSERT_TRUE(ScaleWrites("1.250"));
    scheduler.Advance(40ms);
    EXPECT_TRUE(s.Panel().Stable);
    // An answer that is no number shows 0.000 and is not stable.
    scheduler.Advance(200ms);
    EXPECT_EQ(pty.FarRead(1), "$");
    ASSERT_TRUE(ScaleWrites("abc"));
    scheduler.Advance(40ms);
    EXPECT_DOUBLE_EQ(s.Panel().Weight, 0);
    EXPECT_FALSE(s.Panel().Stable);
    // Leaving between the request and its read ends the poll for good.
    scheduler.Advance(200ms);
    EXPECT_EQ(pty.FarRead(1), "$");
    s.Leave();
    EXPECT_FALSE(s.TimersRunning());
    // 1000 ms covers the outstanding read at 40 ms and several poll intervals after it, so a timer
    // that was started again or another "$" would show in the checks below.
    scheduler.Advance(1000ms);
    EXPECT_FALSE(s.TimersRunning());
    EXPECT_EQ(pty.FarReadFor(30ms), "");
}

// --- Set-up ------------------------------------------------------------------------------------

TEST_F(PolledScalesTest, ThePortNumberIsReadWholeAndTheControlOpensOnce)
{
    // A port name without a usable number falls back to 2 for this model on the sale screen, and
    // COM12 must not be cut down to 1.
    struct Case
    {
        const char *port;
        int opened;
    } cases[] = {{"COM12", 12}, {"COMX", 2}, {"COM0", 2}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.port);
        // A fresh module starts with a closed control. One left open by the round before would
        // keep its old port and hide the number under test.
        module = std::make_unique<TClientDataModule>(Options(0), Ports(), launcher, sleeper);
        scale.reset();
        TLiveWeighing &s = Enter("TCS", c.port);
        EXPECT_TRUE(module->GetMsComm().PortOpen());
        EXPECT_EQ(module->GetMsComm().CommPort(), c.opened);
        s.Leave();
        // Opened again, the missing device would fail.
        Enter("TCS", "COM9");
        EXPECT_EQ(module->GetMsComm().CommPort(), c.opened);
        EXPECT_TRUE(s.TimersRunning());
        scale.reset();
    }
    EXPECT_TRUE(prompt.Texts(PromptKind::SystemBox).empty());
}

TEST_F(PolledScalesTest, AControlThatCannotOpenShowsTheConnectionBox)
{
    // The expectation comes before Enter because the box is raised inside it.
    prompt.Expect(PromptKind::SystemBox).WithCaption("提示");
    TLiveWeighing &s = Enter("TScale", "COM9");
    const auto boxes = prompt.Texts(PromptKind::SystemBox);
    ASSERT_EQ(boxes.size(), 1u);
    // rfind with position 0 tests for a prefix. The reason after the bracket is left open, so the
    // test does not depend on its wording.
    EXPECT_EQ(boxes[0].rfind("电子秤连接失败，请检查设备后重新进入收银！\r\n端口[COM9]原因[", 0),
              0u)
        << boxes[0];
    EXPECT_FALSE(module->GetMsComm().PortOpen());
    // Without an open control the screen starts no timers, unlike a missing scale connector, where
    // polling goes on.
    EXPECT_FALSE(s.TimersRunning());
}

// --- Watchdog, zero and tare, the close of the window ------------------------------------------

TEST_F(PolledScalesTest, ASilentControlScaleIsRestartedByTheWatchdog)
{
    struct Case
    {
        const char *model;
        std::string command;
        const char *logged;
    } cases[] = {{"TScale", "RESUME\r\n", "系统执行开启TSCalc"},
                 {"ACS_G310", "S", "系统执行开启ACS_G310"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.model);
        module = std::make_unique<TClientDataModule>(Options(0), Ports(), launcher, sleeper);
        scale.reset();
        Enter(c.model);
        // Nothing is written on the scale's end, so the polls in these two seconds find no text
        // and the watchdog sends the model's start command.
        scheduler.Advance(2000ms);
        EXPECT_EQ(pty.FarRead(c.command.size()), c.command);
        EXPECT_TRUE(logs.Contains(c.logged));
        scale.reset();
    }
}

TEST_F(PolledScalesTest, TScaleZeroAndTareGoToTheControlAndTheTextModelsSayToUseTheScale)
{
    TLiveWeighing &s = Enter("TScale");
    s.Zero();
    EXPECT_EQ(pty.FarRead(6), "ZERO\r\n");
    EXPECT_EQ(screen.tips.back(), "");
    s.Tare();
    EXPECT_EQ(pty.FarRead(6), "TARE\r\n");

    // Enter switches the same object from model to model with no Leave between. The two messages
    // are expected in the order in which the commands are given, zero first.
    for (const char *model : {"TCS", "ACS_15AB", "ACS_PC", "ACS_G310", "ACS_G315"}) {
        SCOPED_TRACE(model);
        prompt.ExpectMessage(kZeroUnsupported);
        prompt.ExpectMessage(kTareUnsupported);
        TLiveWeighing &other = Enter(model);
        other.Zero();
        other.Tare();
    }
    EXPECT_TRUE(prompt.AllAnswered());
    // One look after the loop covers the five models: none of them put a byte on the wire. The
    // scheduler is not advanced here, so ACS_G315 has no reason to send its "$" either.
    EXPECT_EQ(pty.FarReadFor(50ms), "");
}

TEST_F(PolledScalesTest, ClosingTheWindowSendsTheControlModelsStopTwice)
{
    struct Case
    {
        const char *model;
        std::string stop;
    } cases[] = {{"TScale", "PAUSE\r\nPAUSE\r\n"}, {"ACS_G310", "EE"}, {"ACS_G315", ""}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.model);
        module = std::make_unique<TClientDataModule>(Options(0), Ports(), launcher, sleeper);
        scale.reset();
        TLiveWeighing &s = Enter(c.model);
        EXPECT_TRUE(s.TimersRunning());
        // The stop command goes out through the module, while the timers belong to the weighing
        // object; the callback joins the two without the stop having to know that object.
        StopConfiguredScale(state.PosConfig()->SCalc, *module, [&] { s.StopTimers(); });
        EXPECT_FALSE(s.TimersRunning());
        // ACS_G315 has no stop text. For it, the silence checked below is the whole test; for the
        // others that silence rules out a third command.
        if (!c.stop.empty()) {
            EXPECT_EQ(pty.FarRead(c.stop.size()), c.stop);
        }
        EXPECT_EQ(pty.FarReadFor(30ms), "");
        scale.reset();
    }
}

TEST_F(PolledScalesTest, TheDefaultScaleFamilyZeroesAndTaresThroughItsLibraryAndLogsBoth)
{
    TLiveWeighing &s = Enter("DS1X");
    library.PostFromLibrary(ui, kScaleWeight, " 00.740kg");
    // ASSERT, since the log texts and the tare log below rest on this 0.74.
    ASSERT_DOUBLE_EQ(s.Panel().Weight, 0.74);
    // Entering has already made calls to the library, so the two commands are looked for from this
    // index on: uCleart at entered, udeTare at entered + 1.
    const std::size_t entered = library.sim->Calls().size();
    const int focus = screen.focus;
    s.Zero();
    EXPECT_TRUE(logs.Contains("苹果归零前重量：0.740, 归零后重量：0.000"));

    // A value other than 0 is planted, so that the 0 found after the tare is its result and not
    // the starting value.
    s.SetContinuousWeight(0.2);
    s.Tare();
    const auto calls = library.sim->Calls();
    ASSERT_EQ(calls.size(), entered + 2);
    EXPECT_EQ(calls[entered].entry, "uCleart");
    EXPECT_EQ(calls[entered + 1].entry, "udeTare");
    EXPECT_EQ(tareLogs, (std::vector<std::pair<std::string, double>>{{"P0001", 0.74}}));
    // No weight message arrives between the two commands, so the tare line carries 0.740 on both
    // sides.
    EXPECT_TRUE(logs.Contains("苹果去皮前重量：0.740, 去皮后重量：0.740"));
    EXPECT_DOUBLE_EQ(s.ContinuousWeight(), 0);
    EXPECT_EQ(screen.focus, focus + 2);
    EXPECT_TRUE(prompt.Texts(PromptKind::SystemBox).empty());

    // A library that refuses the command shows the box and writes neither line.
    library.sim->FailCalls("udeTare", "端口被占用");
    prompt.Expect(PromptKind::SystemBox).WithCaption("提示");
    s.Tare();
    EXPECT_EQ(tareLogs.size(), 1u);
    EXPECT_EQ(logs.Count("去皮前重量"), 1u);
}

// --- The default scale family's frame -----------------------------------------------------------

TEST_F(PolledScalesTest, TheLowScaleFrameHandsTheLibrarysWeightTextsOn)
{
    std::vector<std::string> shown;
    TFmeCalcWeight frame({library.libs, ui, prompt, {}}, [&](const std::string &text) { shown.push_back(text); });
    frame.InitFrame();
    // kScaleWeight texts lose the unit and the leading zeros and come out right-aligned in seven
    // characters with three decimals: " 02.340kg" becomes "  2.340" and "-01.500kg" becomes "
    // -1.500". kScaleOther and kScaleOtherQuiet texts pass unchanged, and the remaining kinds hand
    // nothing on.
    struct Case
    {
        int message;
        const char *chars;
        const char *shown; //!< nullptr: nothing handed on
    } cases[] = {
        {kScaleWeight, " 02.340kg", "  2.340"},
        {kScaleWeight, "-01.500kg", " -1.500"},
        {kScaleWeight, " 12.500kg", " 12.500"},
        {kScaleOther, " 1.25", " 1.25"},
        {kScaleOtherQuiet, "0.75", "0.75"},
        {kScaleStatus, "稳定", nullptr},
        {kScaleIndicator, "1", nullptr},
        {kScaleLine, "text", nullptr},
        {kScaleLineMarked, "text", nullptr},
        {kScaleLearned, "", nullptr},
    };
    // kScaleLearned has to stay the last row, because the check after the loop looks at the
    // library's latest call.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message);
        shown.clear();
        library.PostFromLibrary(ui, c.message, c.chars);
        EXPECT_EQ(shown, c.shown ? std::vector<std::string>{c.shown} : std::vector<std::string>{});
    }
    // The full-weight learning step zeroes the scale.
    EXPECT_EQ(library.sim->Calls().back().entry, "uCleart");
    // shown was emptied for the last row, which added nothing. An empty list at the end therefore
    // means that the message sent after DoneFrame was not handed on.
    frame.DoneFrame();
    library.PostFromLibrary(ui, kScaleWeight, " 09.000kg");
    EXPECT_EQ(shown, std::vector<std::string>{});
}

TEST_F(PolledScalesTest, EachEntryOpensTheLibrarysPortAndTakesItsMessagesBackFromTheDialog)
{
    // The blanks around the name are cut before the library gets it. COM4 is not in Ports(): the
    // library is given the name and opens the port itself.
    TLiveWeighing &s = Enter("DS1X", " COM4 ");
    EXPECT_FALSE(s.Panel().SmartVisible);
    ASSERT_NE(s.LowScaleFrame(), nullptr);
    EXPECT_EQ(library.sim->Calls().back(), (VendorCall{"openport", {std::string("COM4"), std::int64_t{9600}}}));
    EXPECT_EQ(sleeper.Pauses(), std::vector<std::chrono::milliseconds>{400ms});
    library.PostFromLibrary(ui, kScaleWeight, " 02.340kg");
    EXPECT_DOUBLE_EQ(s.Panel().Weight, 2.34);

    // The family's weighing dialog registers its own sink and keeps it once closed.
    {
        // The dialog is built on the same library and takes over its messages. Close() does not
        // give them back, so the panel stays at 2.34 until the next Enter registers the screen's
        // frame again.
        TCalcWeightModel dialog({library.libs.LowScalePlette(), ui, scheduler, prompt, sleeper}, "COM4");
        dialog.Close();
    }
    library.PostFromLibrary(ui, kScaleWeight, " 01.000kg");
    EXPECT_DOUBLE_EQ(s.Panel().Weight, 2.34) << "the dialog's sink has the messages";
    TFmeCalcWeight *frame = s.LowScaleFrame();
    s.Leave();
    Enter("DS1X", " COM4 ");
    EXPECT_EQ(s.LowScaleFrame(), frame) << "one frame for the run of the program";
    library.PostFromLibrary(ui, kScaleWeight, " 01.000kg");
    EXPECT_DOUBLE_EQ(s.Panel().Weight, 1.0);
    EXPECT_TRUE(prompt.Texts(PromptKind::SystemBox).empty());

    // The models read through a library of their own get no frame.
    scale.reset();
    Enter("iSmart");
    EXPECT_EQ(scale->LowScaleFrame(), nullptr);
}

TEST_F(PolledScalesTest, AnAbsentOrFailingLibraryShowsThePortBoxAndTheNextEntryTriesAgain)
{
    testsupport::TempDir libraryDir;
    // An empty registry and an empty directory leave the library nowhere to be found, which gives
    // the "not loaded" text in the box.
    DeviceBackendRegistry none;
    VendorLibraryRegistry absent(libraryDir.Path(), none, nullptr);
    TFmeCalcWeight frame({absent, ui, prompt, [&](std::chrono::milliseconds d) { sleeper.Sleep(d); }},
                         [](const std::string &) {});
    // Two rounds show that a failure is not remembered: an entry pauses 400 ms, tries the library
    // again and raises its own box.
    for (int entry = 0; entry < 2; ++entry) {
        prompt.Expect(PromptKind::SystemBox, "电子秤端口打开错误[lowscaleplette.dll未加载]！").WithCaption("提示");
        frame.InitFrame();
        frame.EnterFrame("COM1");
    }
    EXPECT_EQ(sleeper.Pauses(), (std::vector<std::chrono::milliseconds>{400ms, 400ms}));

    // This library is present and its openport call fails, so the brackets now hold the library's
    // own error text.
    library.sim->FailCalls("openport", "端口被占用");
    prompt.Expect(PromptKind::SystemBox, "电子秤端口打开错误[端口被占用]！").WithCaption("提示");
    Enter("DS1X");
    EXPECT_TRUE(prompt.AllAnswered());
    // The frame above and the weighing share one sleeper, so the pause of this Enter is the third.
    EXPECT_EQ(sleeper.Pauses().size(), 3u);
}

// --- DIBAL through the scale connector ---------------------------------------------------------

class PolledDibalTest : public PolledScalesTest
{
protected:
    void Reply(const std::string &text)
    {
        std::lock_guard lock(replyLock);
        reply = text;
    }
    // The lock and the reply stand above the server because its handler uses them: they exist
    // before it can be called and are destroyed after it.
    std::mutex replyLock;
    std::string reply = "#1#850#1#0#";
    testsupport::LoopbackServer server{
        [this](const std::string &line) -> std::vector<testsupport::LoopbackServer::Part> {
            if (line != "#WD#")
                return {};
            std::lock_guard lock(replyLock);
            return {{0ms, reply}};
        }};
};

TEST_F(PolledDibalTest, RepliesGiveTheWeightInKilogramsAndTheirLamps)
{
    UseConnector(server.Port());
    TLiveWeighing &s = Enter("DIBAL CS-1000");
    ASSERT_TRUE(module->ClientSocket().Connected());
    // The second part of the reply is in grams, so 850 becomes 0.85 kg. The fourth part is 0 and
    // net stays dark; the later reply with 100 in that place lights it.
    scheduler.Advance(200ms);
    EXPECT_DOUBLE_EQ(s.Panel().Weight, 0.85);
    EXPECT_TRUE(s.Panel().Stable);
    EXPECT_FALSE(s.Panel().Zero);
    EXPECT_FALSE(s.Panel().Net);

    Reply("#1#0#1#0#");
    scheduler.Advance(200ms);
    EXPECT_DOUBLE_EQ(s.Panel().Weight, 0);
    EXPECT_TRUE(s.Panel().Zero);

    // Three parts are no reading.
    Reply("#1#900#1#");
    // Taken as a reading, the short reply would show 0.9. The panel stays at 0 with the zero lamp
    // lit.
    scheduler.Advance(200ms);
    EXPECT_DOUBLE_EQ(s.Panel().Weight, 0);
    EXPECT_TRUE(s.Panel().Zero);

    // The polls have filled the list by now, so the two commands are looked for from this count
    // on.
    const std::size_t asked = server.Lines().size();
    s.Zero();
    s.Tare();
    const auto lines = server.LinesWhen(asked + 2);
    ASSERT_EQ(lines.size(), asked + 2);
    EXPECT_EQ(lines.front(), "#I#");
    EXPECT_EQ(lines[asked], "#WZ#");
    EXPECT_EQ(lines[asked + 1], "#TP#");

    // With net lit the tare is taken off.
    Reply("#1#500#1#100#");
    scheduler.Advance(200ms);
    EXPECT_TRUE(s.Panel().Net);
    s.Tare();
    // asked + 4 is made up of the two commands before, one more "#WD#" poll and this tare.
    EXPECT_EQ(server.LinesWhen(asked + 4).back(), "#TR#");

    // For this model the stop ends the connection as well as the timers.
    StopConfiguredScale(state.PosConfig()->SCalc, *module, [&] { s.StopTimers(); });
    EXPECT_FALSE(module->ClientSocket().Connected());
    EXPECT_FALSE(s.TimersRunning());
}

TEST_F(PolledDibalTest, AMissingConnectorShowsItsBoxOnceAndTheScreenStillOpens)
{
    UseConnector(testsupport::UnusedLoopbackPort());
    // A missing connector raises the box but does not keep the timers from starting: the polls run
    // and fail one by one.
    prompt.Expect(PromptKind::SystemBox).WithCaption("提示");
    TLiveWeighing &s = Enter("DIBAL CS-1000");
    EXPECT_EQ(prompt.Texts(PromptKind::SystemBox),
              std::vector<std::string>{"电子秤连接失败，请检查设备后重新进入收银！"});
    EXPECT_TRUE(logs.Contains("WARN] DIBAL电子秤连接失败！"));
    EXPECT_TRUE(s.TimersRunning());
    EXPECT_TRUE(s.Panel().SmartVisible);
    // The poll finds no connection: the reading fails and nothing is stable.
    scheduler.Advance(200ms);
    EXPECT_FALSE(s.Panel().Stable);
}

// --- The weighing dialog of the polled models ------------------------------------------------------

class PolledDialogTest : public PolledScalesTest
{
protected:
    std::unique_ptr<TComCalcWeightModel> OpenDialog(const std::string &model, const std::string &port = "COM3")
    {
        // The dialog gets its settings directly, without the till's state. Interval matches the
        // 200 ms that DialogPoll advances, and Price is set before Show so that it is there for
        // the first reading.
        config::TSCalc settings;
        settings.CalcType = model;
        settings.Port = port;
        settings.Interval = 200;
        auto m = std::make_unique<TComCalcWeightModel>(
            TComCalcWeightDevices{*comm1, ui, scheduler, prompt, beeper, sleeper, module.get()}, settings,
            TWeighingRules{});
        m->Price = 10;
        m->Show();
        return m;
    }
    //! The scale's text waiting in the control, then one poll of the dialog.
    void DialogPoll(const std::string &text)
    {
        // As in Poll, a timeout leaves this helper and not the test that called it.
        ASSERT_TRUE(ScaleWrites(text));
        scheduler.Advance(200ms);
    }
    void UseWeightService(int port)
    {
        // The connector port stays 0, because the weight service has a port of its own. Call this
        // before OpenDialog, which hands the current module to the dialog.
        TDeviceConnectorOptions options = Options(0);
        options.WeightServicePort = port;
        module = std::make_unique<TClientDataModule>(options, Ports(), launcher, sleeper);
    }

    //! Comm1 on a line of its own: the sale screen's port, which the dialog of these models
    //! leaves alone.
    testsupport::PtyPair comm1Line;
    // comm1Line is declared first because this initializer asks it for its path.
    std::unique_ptr<TComm1Port> comm1 =
        std::make_unique<TComm1Port>(platform::PortMap({{"COM5", comm1Line.Near().string()}}));
};

std::string PolledRb1900Line(const std::string &flagsAndWeight, const std::string &tare)
{
    // With ten characters of flags and weight and seven of tare the line has 16 + 10 + 1 + 7 + 9 =
    // 43 characters. Nothing is padded to fit, so callers have to pass these widths.
    return std::string(16, ' ') + flagsAndWeight + " " + tare + std::string(9, ' ');
}

TEST_F(PolledDialogTest, ControlModelsOpenTheControlAndShowTheirReadings)
{
    // COMX falls back to 3 for TCS in the dialog, where the sale screen takes 2, and COM0 gives 2
    // for RB_1900. The last row has a minus sign: here it is a negative weight that is not stable,
    // not a failed reading.
    struct Case
    {
        const char *model;
        const char *port;
        int opened;
        std::string text;
        const char *shown;
        bool stable;
        Lamp net;
        Lamp zero;
    } cases[] = {
        {"TScale", "COM3", 3, PolledTScaleLine('5', "02.150") + "\r\n", "2.150", true, Lamp::On, Lamp::Off},
        {"TCS", "COM12", 12, PolledTcsLine("ST,NT,", "001.500") + "\r\n", "1.500", true, Lamp::On, Lamp::Off},
        {"TCS", "COMX", 3, PolledTcsLine("US,GS,", "000.000") + "\r\n", "0.000", false, Lamp::Off, Lamp::On},
        {"RB_1900", "COM0", 2, PolledRb1900Line("SS 001.250", "000.100") + "\r\n", "1.250", true, Lamp::On, Lamp::On},
        {"ACS_PC", "COM1", 1, "ST,NT,+001.250KG\r\n", "1.250", true, Lamp::On, Lamp::Off},
        {"ACS_G310", "COM2", 2, "\x02+0001.25\x03", "1.250", true, Lamp::Off, Lamp::Off},
        {"ACS_G310", "COM2", 2, "\x02-0001.50\x03", "-1.500", false, Lamp::Off, Lamp::Off},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.model) + " " + c.text);
        module = std::make_unique<TClientDataModule>(Options(0), Ports(), launcher, sleeper);
        auto m = OpenDialog(c.model, c.port);
        EXPECT_TRUE(m->Reading());
        EXPECT_TRUE(module->GetMsComm().PortOpen());
        EXPECT_EQ(module->GetMsComm().CommPort(), c.opened);
        // An open control is used as it is.
        auto again = OpenDialog(c.model, "COM9");
        EXPECT_EQ(module->GetMsComm().CommPort(), c.opened);
        // The second dialog is closed before the text arrives, which leaves m as the one reader of
        // the shared control.
        again->Close();
        DialogPoll(c.text);
        EXPECT_EQ(m->WeightText, c.shown);
        EXPECT_EQ(m->Stable, c.stable);
        EXPECT_EQ(m->StableLamp, c.stable ? Lamp::On : Lamp::Off);
        EXPECT_EQ(m->NetLamp, c.net);
        EXPECT_EQ(m->ZeroLamp, c.zero);
        m->Close();
        // Reading these models sends nothing to the scale. ASSERT ends the test here, since a byte
        // left on the line would be taken for output of the next round.
        ASSERT_EQ(pty.FarReadFor(0ms), "");
    }
    EXPECT_TRUE(prompt.Texts(PromptKind::SystemBox).empty());
}

TEST_F(PolledDialogTest, ReadingsThatFailOrAgreeAndTheirWords)
{
    auto tcs = OpenDialog("TCS");
    DialogPoll(PolledTcsLine("ST,GS,", "UF") + "\r\n");
    EXPECT_EQ(tcs->WeightText, "负载");
    EXPECT_FALSE(tcs->Stable);
    // An underload counts as a negative reading, although its text holds no number.
    EXPECT_EQ(tcs->NegativeCount, 1);
    tcs->Close();

    auto tscale = OpenDialog("TScale");
    DialogPoll("ST,  -OL-  ,00.000\r\n");
    EXPECT_EQ(tscale->WeightText, "超重");
    EXPECT_EQ(tscale->StableLamp, Lamp::Off);
    // A last line of 17 characters after one of 18 uses the earlier.
    DialogPoll(PolledTScaleLine('1', "01.000") + "\r\n" + PolledTScaleLine('0', "03.000").substr(1));
    EXPECT_EQ(tscale->WeightText, "1.000");
    EXPECT_TRUE(tscale->Stable);
    tscale->Close();

    struct Agree
    {
        const char *second;
        bool stable;
    } agree[] = {{"01500", true}, {"01520", false}};
    for (const Agree &a : agree) {
        SCOPED_TRACE(a.second);
        // A new dialog has no earlier reading, so the first 01500 is unstable in both rounds.
        auto m = OpenDialog("ACS_15AB");
        DialogPoll("ST 01500\r\n");
        EXPECT_FALSE(m->Stable);
        DialogPoll(std::string("ST ") + a.second + "\r\n");
        EXPECT_EQ(m->Stable, a.stable);
        EXPECT_EQ(m->StableLamp, a.stable ? Lamp::On : Lamp::Off);
        m->Close();
    }

    // These texts are too short or carry a sign or letter that the model does not take. The
    // ACS_G310 literal is split because E is a hex digit and would be drawn into \x02. TB_MT2K_150
    // does not open the control itself and relies on a row before it having done so.
    struct Failure
    {
        const char *model;
        const char *text;
        const char *logged;
    } failures[] = {
        {"ACS_PC", "ST,NT,+1.2KG\r\n", "WARN] 取GetACLPC重量失败"},
        {"RB_1900", "SS-001.250\r\n", "WARN] 取RB1900重量失败"},
        {"ACS_G310", "\x02" "E0001.50\x03", "WARN] 取ACSG310重量失败"},
        {"TB_MT2K_150", "ST,1.2\r\n", "[ERROR] 取TBMT2K重量失败"},
    };
    for (const Failure &f : failures) {
        SCOPED_TRACE(f.model);
        auto m = OpenDialog(f.model);
        // The planted 2 proves that a failure writes -0.01 and does not leave the old value
        // standing.
        m->LastWeight = 2;
        DialogPoll(f.text);
        EXPECT_TRUE(logs.Contains(f.logged));
        EXPECT_EQ(m->WeightText, "0.000");
        EXPECT_DOUBLE_EQ(m->LastWeight, -0.01);
        EXPECT_FALSE(m->Stable);
        m->Close();
    }
    // A control that stays closed fails every tick and is logged once.
    module = std::make_unique<TClientDataModule>(Options(0), Ports(), launcher, sleeper);
    // The fresh module's control is closed, and this model leaves it that way. Five ticks of 200
    // ms then fail and make one log entry between them.
    auto closed = OpenDialog("TB_MT2K_150");
    scheduler.Advance(1000ms);
    EXPECT_EQ(logs.Count("电子秤[TB_MT2K_150]读取异常"), 1u);
    EXPECT_EQ(closed->WeightText, "0.000");
    EXPECT_FALSE(closed->Stable);
    closed->Close();

    // ACS_G310 without an ETX in its last ten characters: no reading at all.
    auto g310 = OpenDialog("ACS_G310");
    // This time the 2 has to survive: a text without a frame is passed over and changes nothing,
    // where a failed reading would have left -0.01.
    g310->LastWeight = 2;
    DialogPoll("+0002.50  ");
    EXPECT_DOUBLE_EQ(g310->LastWeight, 2);
    EXPECT_EQ(g310->WeightText, "0.000");
}

TEST_F(PolledDialogTest, OkIsRefusedWhileTheStableLampIsOffAndAfterAStaleReading)
{
    auto m = OpenDialog("TCS");
    // US gives an unstable reading and ST a stable one. The weight is the same, so the flag alone
    // decides whether Ok is taken.
    DialogPoll(PolledTcsLine("US,GS,", "001.500") + "\r\n");
    m->Ok();
    EXPECT_EQ(m->Result, DialogResult::None);
    DialogPoll(PolledTcsLine("ST,GS,", "001.500") + "\r\n");
    EXPECT_TRUE(m->Stable);
    // The scale falls silent: once the reading is old it is no longer stable.
    scheduler.Advance(1001ms);
    EXPECT_FALSE(m->Stable);
    EXPECT_EQ(m->StableLamp, Lamp::Off);
    m->Ok();
    EXPECT_EQ(m->Result, DialogResult::None);
    // A new reading after the silence makes the weight usable again, and Ok hands over its 1.5.
    DialogPoll(PolledTcsLine("ST,GS,", "001.500") + "\r\n");
    m->Ok();
    EXPECT_EQ(m->Result, DialogResult::Ok);
    EXPECT_DOUBLE_EQ(m->Weight, 1.5);
}

TEST_F(PolledDialogTest, TScalesStartCommandRepeatsUntilTheFirstLine)
{
    auto m = OpenDialog("TScale");
    EXPECT_TRUE(m->StartPending);
    // With no line from the scale the command goes out again after two more seconds, and the log
    // gains one entry for each.
    for (int i = 0; i < 2; ++i) {
        scheduler.Advance(2000ms);
        EXPECT_EQ(pty.FarRead(8), "RESUME\r\n");
    }
    EXPECT_EQ(logs.Count("INFO] 系统执行开启TSCalc"), 2u);
    DialogPoll(PolledTScaleLine('1', "00.500") + "\r\n");
    EXPECT_FALSE(m->StartPending);
    // Once a line has arrived, two further seconds of silence bring no start command.
    scheduler.Advance(2000ms);
    EXPECT_EQ(pty.FarReadFor(30ms), "");
}

TEST_F(PolledDialogTest, ZeroAndTareOfTheControlModels)
{
    struct Case
    {
        const char *model;
        std::string zero;
        std::string tare;
    } cases[] = {
        {"TScale", "ZERO\r\n", "TARE\r\n"},
        {"RB_1900", "STA88M0002WR<>162END\r\n", "STA88M0003WR<>163END\r\n"},
        {"TB_MT2K_150", "Z", "T"},
        {"TCS", "", ""},
    };
    // TB_MT2K_150 has to come after a model that opens the control. TCS sends nothing and stands
    // apart from the models further down, which answer both commands with a message.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.model);
        // TB_MT2K_150 reads the control as the rest of the till left it: open.
        auto m = OpenDialog(c.model);
        m->Zero();
        if (!c.zero.empty()) {
            EXPECT_EQ(pty.FarRead(c.zero.size()), c.zero);
        }
        m->Tare();
        if (!c.tare.empty()) {
            EXPECT_EQ(pty.FarRead(c.tare.size()), c.tare);
        }
        // Whatever is still on the line here was sent on top of the two expected commands.
        EXPECT_EQ(pty.FarReadFor(30ms), "");
        m->Close();
    }
    for (const char *model : {"ACS_PC", "ACS_15AB", "ACS_G310"}) {
        SCOPED_TRACE(model);
        // The expectations are set before the dialog opens and are met in order, first by Zero and
        // then by Tare.
        prompt.ExpectMessage("当前设备不支持，请在电子秤上操作【置零】！");
        prompt.ExpectMessage("当前设备不支持，请在电子秤上操作【去皮】！");
        auto m = OpenDialog(model);
        m->Zero();
        m->Tare();
        m->Close();
    }
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(PolledDialogTest, AControlThatCannotOpenShowsTheOpeningBoxAndReadsNothing)
{
    prompt.Expect(PromptKind::SystemBox).WithCaption("提示");
    auto m = OpenDialog("ACS_PC", "COM9");
    // The dialog is open but polls nothing, in contrast to a missing connector or weight service,
    // where Reading() stays true.
    EXPECT_FALSE(m->Reading());
    EXPECT_FALSE(module->GetMsComm().PortOpen());
    const auto boxes = prompt.Texts(PromptKind::SystemBox);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].rfind("电子秤连接失败，请检查设备后重新进入收银！\r\n端口[COM9]原因[", 0), 0u) << boxes[0];
    // The log has the same text as the box on one line, without the CR LF in front of the port.
    EXPECT_TRUE(logs.Contains("[ERROR] 电子秤连接失败，请检查设备后重新进入收银！端口[COM9]原因["));
}

TEST_F(PolledDialogTest, ClosingTheDialogKeepsComm1sHandler)
{
    std::string received;
    // The handler is registered before the first dialog opens and has to last through the whole
    // list of models.
    comm1->Open("COM5", platform::SerialSettings{}, ui, [&](const std::string &bytes) { received += bytes; });
    for (const char *model : {"TScale", "RB_1900", "TB_MT2K_150", "TCS", "ACS_PC", "ACS_15AB", "ACS_G310"}) {
        SCOPED_TRACE(model);
        // Emptied for each model, so that the "x" waited for comes from this round.
        received.clear();
        auto m = OpenDialog(model);
        m->Close();
        comm1Line.FarWrite("x");
        // The handler is called through ui, so its queue has to be run until the byte arrives; the
        // limit is two seconds.
        EXPECT_TRUE(ui.RunUntil([&] { return received == "x"; }, 2000ms));
    }
}

// --- The dialog over the scale connector and the weight service ----------------------------------

TEST_F(PolledDibalTest, TheDialogReadsZeroesAndTaresThroughTheConnector)
{
    UseConnector(server.Port());
    // An empty port map is enough, since the dialog reads this model through the module's
    // connector.
    TComm1Port comm1{platform::PortMap()};
    config::TSCalc settings;
    settings.CalcType = "DIBAL CS-1000";
    settings.Interval = 200;
    TComCalcWeightModel m({comm1, ui, scheduler, prompt, beeper, sleeper, module.get()}, settings, TWeighingRules{});
    m.Price = 10;
    m.Show();
    // One poll brings 850 grams: 0.850 kg at a price of 10 makes 8.50.
    scheduler.Advance(200ms);
    EXPECT_EQ(m.WeightText, "0.850");
    EXPECT_EQ(m.MoneyText, "8.50");
    EXPECT_TRUE(m.Stable);
    EXPECT_EQ(m.ZeroLamp, Lamp::Off);
    EXPECT_EQ(m.NetLamp, Lamp::Off);
    // "#I#" and one read.
    const std::size_t asked = 2;
    ASSERT_EQ(server.LinesWhen(asked).size(), asked);
    m.Zero();
    // The net lamp is off, so the tare goes out as "#TP#"; the sale screen test above has the
    // other command, "#TR#", with net lit.
    m.Tare();
    const auto lines = server.LinesWhen(asked + 2);
    ASSERT_EQ(lines.size(), asked + 2);
    EXPECT_EQ(lines.front(), "#I#");
    EXPECT_EQ(lines[asked], "#WZ#");
    EXPECT_EQ(lines[asked + 1], "#TP#");
    Reply("#1#0#1#0#");
    scheduler.Advance(200ms);
    EXPECT_EQ(m.ZeroLamp, Lamp::On);
    m.Close();
}

TEST_F(PolledDibalTest, TheDialogWithoutTheConnectorShowsItsBoxAndStillPolls)
{
    UseConnector(testsupport::UnusedLoopbackPort());
    TComm1Port comm1{platform::PortMap()};
    config::TSCalc settings;
    settings.CalcType = "DIBAL CS-1000";
    prompt.Expect(PromptKind::SystemBox, "电子秤连接失败，请检查设备后重新进入收银！").WithCaption("提示");
    // Show() is not called in this test. The constructor alone has tried the connection, raised
    // the box and started the polling.
    TComCalcWeightModel m({comm1, ui, scheduler, prompt, beeper, sleeper, module.get()}, settings, TWeighingRules{});
    EXPECT_TRUE(logs.Contains("[ERROR] DIBAL电子秤连接失败！"));
    EXPECT_TRUE(m.Reading());
    scheduler.Advance(200ms);
    EXPECT_TRUE(logs.Contains("WARN] 读取DIBAL系列电子秤异常"));
    EXPECT_FALSE(m.Stable);
}

// Runs the dialog against a weight service played by a loopback server. It answers the read
// request, 10 between STX and ETX, and records other lines without an answer. Replies repeat the
// 10 directly in front of the weight, so "100.650" is 0.650 and "101.000" is 1.000.
class AcsLDialogTest : public PolledDialogTest
{
protected:
    void Reply(const std::string &text)
    {
        std::lock_guard lock(replyLock);
        reply = text;
    }
    // Declared above the service for the same reason as in the DIBAL fixture: the handler uses
    // both from the server's thread.
    std::mutex replyLock;
    std::string reply = "\x02" "100.650,0,0,1,0.000\x03\r\n";
    testsupport::LoopbackServer service{
        [this](const std::string &line) -> std::vector<testsupport::LoopbackServer::Part> {
            // The literal is split after \x02 because the 1 and the 0 would otherwise be read as
            // part of the escape.
            if (line != "\x02" "10\x03")
                return {};
            std::lock_guard lock(replyLock);
            return {{0ms, reply}};
        }};
};

TEST_F(AcsLDialogTest, ReadingsZeroAndTareThroughTheWeightService)
{
    UseWeightService(service.Port());
    auto m = OpenDialog("ACS_L");
    scheduler.Advance(200ms);
    EXPECT_EQ(m->WeightText, "0.650");
    EXPECT_TRUE(m->Stable);
    // The weight service has a connection of its own; the scale connector's socket is not touched.
    EXPECT_FALSE(module->ClientSocket().Connected());

    // Five negative readings from a count of 0 beep once; the ninth beeps again.
    Reply("\x02" "10-0.200,0,0,0\x03\r\n");
    for (int i = 1; i <= 9; ++i) {
        scheduler.Advance(200ms);
        // One beep is three tones: none up to the fourth reading, 3 from the fifth to the eighth
        // and 6 at the ninth.
        EXPECT_EQ(beeper.tones.size(), i < 5 ? 0u : i < 9 ? 3u : 6u) << i;
    }
    EXPECT_EQ(m->WeightText, "-0.200");
    EXPECT_FALSE(m->Stable);

    // A reply without a frame is a failed reading, so the text goes back to 0.000 and LastWeight
    // to -0.01.
    Reply("\r\n");
    scheduler.Advance(200ms);
    EXPECT_TRUE(logs.Contains("WARN] 取ACS_L重量失败"));
    EXPECT_EQ(m->WeightText, "0.000");
    EXPECT_DOUBLE_EQ(m->LastWeight, -0.01);

    // Eleven reads so far, each the frame and the CR LF after it.
    const std::size_t before = 2 * 11;
    ASSERT_EQ(service.LinesWhen(before).size(), before);
    m->Zero();
    m->Tare();
    const auto lines = service.LinesWhen(before + 2);
    ASSERT_EQ(lines.size(), before + 2);
    EXPECT_EQ(lines[before], "\x02" "12\x03");
    EXPECT_EQ(lines[before + 1], "\x02" "11\x03");
    // The poll goes on after them.
    Reply("\x02" "101.000,0,0,1\x03\r\n");
    // The service gave no answer to zero and tare, and that does not hold up the next read.
    scheduler.Advance(200ms);
    EXPECT_EQ(m->WeightText, "1.000");
}

TEST_F(AcsLDialogTest, AMissingWeightServiceShowsItsBoxAndThePollFails)
{
    UseWeightService(testsupport::UnusedLoopbackPort());
    prompt.Expect(PromptKind::SystemBox, "请打电子秤重量服务程序！").WithCaption("提示");
    // Opening raises the box and writes the log entry, and the dialog polls even so; the first
    // tick then fails like an unreadable reply.
    auto m = OpenDialog("ACS_L");
    EXPECT_TRUE(logs.Contains("[ERROR] ACL_S电子秤连接失败！"));
    EXPECT_TRUE(m->Reading());
    scheduler.Advance(200ms);
    EXPECT_TRUE(logs.Contains("WARN] 取ACS_L重量失败"));
    EXPECT_FALSE(m->Stable);
}

} // namespace
} // namespace devices
