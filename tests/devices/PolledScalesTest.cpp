// The polled scales of the sale screen: the text models read through the port control on a real
// serial line (texts written on the scale's end of a pseudo-terminal pair, what the till writes
// read back there) and DIBAL through the scale connector played by a loopback server. The polls
// run on a manual scheduler and the reading times come from a fixed clock.
#include "ScaleFrames.h"
#include "SimulatedScaleLibrary.h"
#include "TillFixture.h"
#include "devices/DeviceStops.h"
#include "devices/connector/DeviceConnector.h"
#include "devices/weighing/live/LiveWeighing.h"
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
    return std::string("ST, ") + status + weight + ",00.000";
}

//! A TCS line: the text padded with blanks to 17 characters.
std::string PolledTcsLine(const std::string &head, const std::string &weight)
{
    return head + std::string(17 - head.size() - weight.size(), ' ') + weight;
}

class PolledScalesTest : public params::testing::TillTest
{
protected:
    void Configure(const std::string &model, const std::string &port)
    {
        state.PosSettings = LiveScaleSettings(model, port);
    }
    TLiveWeighing &Enter(const std::string &model, const std::string &port = "COM3")
    {
        Configure(model, port);
        if (!scale) {
            scale = std::make_unique<TLiveWeighing>(
                TLiveWeighingDevices{module->Comm1(), state, prompt, beeper, scheduler, ui, clock, {}, module.get(),
                                     &library.libs},
                TWeighingRules{});
            scale->SetHost(&screen);
        }
        scale->Enter();
        return *scale;
    }
    //! The scale's text written on its end; true once it waits in the control's input.
    bool ScaleWrites(const std::string &text)
    {
        pty.FarWrite(text);
        TSerialControl &control = module->GetMsComm();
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
        ASSERT_TRUE(ScaleWrites(text));
        scheduler.Advance(200ms);
    }
    TDeviceConnectorOptions Options(int connectorPort) const
    {
        TDeviceConnectorOptions options;
        options.ProgramDir = dir.Path();
        options.ConnectorPort = connectorPort;
        return options;
    }
    void UseConnector(int port)
    {
        module = std::make_unique<TClientDataModule>(Options(port), Ports(), launcher, sleeper);
    }
    platform::PortMap Ports() const
    {
        // COM9 names a device that is not there.
        return platform::PortMap({{"COM1", pty.Near().string()},
                                  {"COM2", pty.Near().string()},
                                  {"COM3", pty.Near().string()},
                                  {"COM12", pty.Near().string()},
                                  {"COM9", (dir / "ttyS8").string()}});
    }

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
    std::unique_ptr<TLiveWeighing> scale;
};

// --- TScale's text ------------------------------------------------------------------------------

TEST(TScaleLines, TheLastLineOfEighteenCharactersIsRead)
{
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
    ASSERT_TRUE(earlier);
    EXPECT_EQ(earlier->Text.WeightText, "02.150");

    EXPECT_TRUE(ParseTScaleLines("ST,  -OL-  ,00.000")->Overload);
    EXPECT_TRUE(ParseTScaleLines("ST,  -UL-  ,00.000")->Underload);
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
    Poll("\x02+0001.25\x03");
    EXPECT_DOUBLE_EQ(s.Panel().Weight, 1.25);
    EXPECT_TRUE(s.Panel().Stable);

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
    scheduler.Advance(200ms);
    EXPECT_EQ(pty.FarRead(1), "$");
    ASSERT_TRUE(ScaleWrites("1.250\r\n"));
    scheduler.Advance(39ms);
    EXPECT_DOUBLE_EQ(s.Panel().Weight, 0);
    scheduler.Advance(1ms);
    EXPECT_DOUBLE_EQ(s.Panel().Weight, 1.25);
    EXPECT_FALSE(s.Panel().Stable);
    // The poll runs again after the read: the same weight is stable.
    scheduler.Advance(200ms);
    EXPECT_EQ(pty.FarRead(1), "$");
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
    scheduler.Advance(1000ms);
    EXPECT_FALSE(s.TimersRunning());
    EXPECT_EQ(pty.FarReadFor(30ms), "");
}

// --- Set-up ------------------------------------------------------------------------------------

TEST_F(PolledScalesTest, ThePortNumberIsReadWholeAndTheControlOpensOnce)
{
    struct Case
    {
        const char *port;
        int opened;
    } cases[] = {{"COM12", 12}, {"COMX", 2}, {"COM0", 2}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.port);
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
    prompt.Expect(PromptKind::SystemBox).WithCaption("提示");
    TLiveWeighing &s = Enter("TScale", "COM9");
    const auto boxes = prompt.Texts(PromptKind::SystemBox);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].rfind("电子秤连接失败，请检查设备后重新进入收银！\r\n端口[COM9]原因[", 0),
              0u)
        << boxes[0];
    EXPECT_FALSE(module->GetMsComm().PortOpen());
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

    for (const char *model : {"TCS", "ACS_15AB", "ACS_PC", "ACS_G310", "ACS_G315"}) {
        SCOPED_TRACE(model);
        prompt.ExpectMessage(kZeroUnsupported);
        prompt.ExpectMessage(kTareUnsupported);
        TLiveWeighing &other = Enter(model);
        other.Zero();
        other.Tare();
    }
    EXPECT_TRUE(prompt.AllAnswered());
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
        StopConfiguredScale(state.PosConfig()->SCalc, *module, [&] { s.StopTimers(); });
        EXPECT_FALSE(s.TimersRunning());
        if (!c.stop.empty()) {
            EXPECT_EQ(pty.FarRead(c.stop.size()), c.stop);
        }
        EXPECT_EQ(pty.FarReadFor(30ms), "");
        scale.reset();
    }
}

TEST_F(PolledScalesTest, TheDefaultScaleFamilyZeroesAndTaresThroughItsLibrary)
{
    TLiveWeighing &s = Enter("DS1X");
    s.Zero();
    s.Tare();
    const auto calls = library.sim->Calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].entry, "uCleart");
    EXPECT_EQ(calls[1].entry, "udeTare");
    EXPECT_TRUE(prompt.Texts(PromptKind::SystemBox).empty());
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
    scheduler.Advance(200ms);
    EXPECT_DOUBLE_EQ(s.Panel().Weight, 0);
    EXPECT_TRUE(s.Panel().Zero);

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
    EXPECT_EQ(server.LinesWhen(asked + 4).back(), "#TR#");

    StopConfiguredScale(state.PosConfig()->SCalc, *module, [&] { s.StopTimers(); });
    EXPECT_FALSE(module->ClientSocket().Connected());
    EXPECT_FALSE(s.TimersRunning());
}

TEST_F(PolledDibalTest, AMissingConnectorShowsItsBoxOnceAndTheScreenStillOpens)
{
    UseConnector(testsupport::UnusedLoopbackPort());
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

} // namespace
} // namespace devices
