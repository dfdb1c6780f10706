/*
 * Exercises the device connector against live endpoints: loopback sockets for the scale programs
 * and a pseudo-terminal for the serial ports. Tests build a connector from Options() and Ports(),
 * act through its sockets or serial controls, and then read the far end, the log, the launcher or
 * the recorded pauses. The last test leaves the connector aside and checks that a running job
 * keeps its values when the settings are replaced.
 */
#include "devices/connector/DeviceConnector.h"

#include "config/PosConfig.h"
#include "core/AtomicFile.h"
#include "core/Exception.h"
#include "platform/JobRunner.h"
#include "support/Eventually.h"
#include "support/DeviceFakes.h"
#include "support/LoopbackServer.h"
#include "support/PtyPair.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace devices {
namespace {

using namespace std::chrono_literals;

// A connector whose COM3 is the near end of a pseudo-terminal pair and whose scale programs
// listen (or not) on loopback ports of the test's choosing.
class DeviceConnectorTest : public ::testing::Test
{
protected:
    testsupport::TempDir dir;
    testsupport::PtyPair pty;
    testsupport::RecordingProcessLauncher launcher;
    testsupport::RecordingSleeper sleeper;
    testsupport::LogCapture log;

    // COM3 and COM12 lead to the same terminal. COM1 is not in the map, so a port number cut to
    // its first digit would find no device.
    platform::PortMap Ports() const
    {
        // COM9 names a device that is not there.
        return platform::PortMap({{"COM3", pty.Near().string()},
                                  {"COM12", pty.Near().string()},
                                  {"COM9", (dir / "ttyS8").string()}});
    }
    TDeviceConnectorOptions Options(int connectorPort, int weightPort = 0) const
    {
        TDeviceConnectorOptions options;
        options.ProgramDir = dir.Path();
        options.ConnectorPort = connectorPort;
        options.WeightServicePort = weightPort;
        return options;
    }
};

TEST_F(DeviceConnectorTest, ScaleCommandsAreLinesAndRepliesWhatArrivesWithinTheWindow)
{
    testsupport::LoopbackServer server(
        [](const std::string &line) -> std::vector<testsupport::LoopbackServer::Part> {
            // The second part leaves 400 ms after the first, well outside the 100 ms reply window
            // set below, so the first reply ends at "#0.500#".
            if (line == "#WD#")
                return {{0ms, "#0.500#"}, {400ms, "kg#"}};
            return {{0ms, "OK"}};
        });
    // The reply window is wider than the till's 10 ms, so that a loaded machine still sees the
    // first part in time; the late part comes well after it.
    TDeviceConnectorOptions options = Options(server.Port());
    options.ScaleReplyWindow = 100ms;
    TClientDataModule connector(options, Ports(), launcher, sleeper);
    // Not connected: nothing sent, nothing logged.
    EXPECT_EQ(connector.SendScaleCommand("#I#"), "");
    EXPECT_TRUE(server.Lines().empty());

    ASSERT_TRUE(connector.ConnectScaleConnector());
    EXPECT_TRUE(launcher.started.empty());
    EXPECT_EQ(connector.SendScaleCommand("#WD#"), "#0.500#");
    // The late part waits for the next read.
    ASSERT_TRUE(server.PartsSentWhen(2));
    // Waiting for both parts first makes the order certain: "kg#" has been sent before "#WZ#" gets
    // its "OK", so one read returns "kg#OK". A reply can thus begin with the tail of an earlier
    // one.
    EXPECT_EQ(connector.SendScaleCommand("#WZ#"), "kg#OK");
    EXPECT_EQ(server.Lines(), (std::vector<std::string>{"#WD#", "#WZ#"}));
    connector.DisconnectScaleSocket();
    connector.DisconnectScaleSocket();
    EXPECT_EQ(connector.SendScaleCommand("#CO#"), "");
    EXPECT_FALSE(log.Contains("SOCK SendMessage ERROR"));
    EXPECT_FALSE(log.Contains("[ERROR]"));
}

TEST_F(DeviceConnectorTest, ConnectorProgramIsStartedOnceWhenPresentAndNotLookedForOtherwise)
{
    // Nothing listens on this port, so connecting fails and the presence of the program file
    // decides whether something is launched.
    const int port = testsupport::UnusedLoopbackPort();
    {
        TClientDataModule connector(Options(port), Ports(), launcher, sleeper);
        EXPECT_FALSE(connector.ConnectScaleConnector());
        EXPECT_TRUE(launcher.started.empty());
        EXPECT_TRUE(sleeper.Pauses().empty());
    }
    std::filesystem::create_directories(dir / "ScaleConnector");
    core::WriteFileAtomically(dir / "ScaleConnector" / "ScaleConnector", "#!/bin/sh\n");
    std::unique_ptr<testsupport::LoopbackServer> started;
    TClientDataModule connector(Options(port), Ports(), launcher, sleeper);
    // The first program answers with nothing listening: false after one retry.
    EXPECT_FALSE(connector.ConnectScaleConnector());
    // One start, one 500 ms pause, one more attempt, then false: the retry is not a loop.
    ASSERT_EQ(launcher.started.size(), 1u);
    EXPECT_EQ(launcher.started[0].Program, dir / "ScaleConnector" / "ScaleConnector");
    EXPECT_TRUE(launcher.started[0].Args.empty());
    EXPECT_EQ(sleeper.Pauses(), (std::vector<std::chrono::milliseconds>{500ms}));

    // A program that comes up: connected on the retry.
    testsupport::LoopbackServer server;
    TClientDataModule second(Options(server.Port()), Ports(), launcher, sleeper);
    EXPECT_TRUE(second.ConnectScaleConnector());
}

TEST_F(DeviceConnectorTest, WeightServiceCountsAsRunningWhenItAnswersOnItsPort)
{
    testsupport::LoopbackServer service;
    TClientDataModule connector(Options(0, service.Port()), Ports(), launcher, sleeper);
    // The check fills in the socket's host, port and read timeout but leaves it unconnected, so
    // connecting is still up to the caller.
    ASSERT_TRUE(connector.ConfigureWeightServiceSocket());
    EXPECT_EQ(connector.ClientSocket().Host, "127.0.0.1");
    EXPECT_EQ(connector.ClientSocket().Port, service.Port());
    EXPECT_EQ(connector.ClientSocket().ReadTimeout, 2000);
    EXPECT_FALSE(connector.ClientSocket().Connected());

    TClientDataModule none(
        Options(0, testsupport::UnusedLoopbackPort()), Ports(), launcher, sleeper);
    EXPECT_FALSE(none.ConfigureWeightServiceSocket());
    EXPECT_EQ(none.ClientSocket().Port, 0);
}

TEST_F(DeviceConnectorTest, CloseOperationsWriteTwiceAndLogEachFailure)
{
    ASSERT_TRUE(pty.Ok());
    TClientDataModule connector(Options(0), Ports(), launcher, sleeper);
    // Without the serial control nothing happens; with CommPort 0 the not-opened line.
    connector.CloseTsScale();
    EXPECT_FALSE(log.Contains("TSCale"));
    // The first call creates the control and later ones return the same object. A new control has
    // no port number yet, so the close writes nothing and logs that TSCale was not opened.
    TSerialControl &control = connector.GetMsComm();
    EXPECT_EQ(&control, &connector.GetMsComm());
    connector.CloseTsScale();
    EXPECT_TRUE(log.Contains("TSCale未被开启，系统不执行关闭TSCale"));

    control.SetCommPort(3);
    control.SetPortOpen(true);
    connector.CloseAcsG310Scale();
    // Each close sends its command twice: "E" arrives as "EE", and PAUSE with its line end, 7
    // bytes, fills the 14 read below.
    EXPECT_EQ(pty.FarRead(2), "EE");
    connector.CloseTsScale();
    EXPECT_EQ(pty.FarRead(14), "PAUSE\r\nPAUSE\r\n");
    EXPECT_TRUE(log.Contains("系统执行关闭ACSG310"));
    EXPECT_TRUE(log.Contains("系统执行关闭TSCale"));

    // A closed port: both writes fail and each is logged.
    control.SetPortOpen(false);
    connector.CloseTsScale();
    // The second write is tried even though the first failed, hence two lines from one close. The
    // errors are logged and do not reach the caller.
    EXPECT_EQ(log.Count("关闭TSCale错误"), 2u);
    // The explicit length 3 keeps the closing zero byte, which a plain C string would lose.
    connector.WriteMsCommOutput(std::string("\x1bp\x00", 3));
    EXPECT_TRUE(log.Contains("钱箱打开错误"));

    // Comm1 "NULL": nothing written.
    connector.CloseVivaScale();
    EXPECT_TRUE(log.Contains("VIVA未被开启，系统不执行关闭VIVA"));
    EXPECT_EQ(pty.FarReadFor(100ms), "");
    testsupport::QueueDispatcher ui;
    connector.Comm1().Open("COM3", {}, ui, [](const std::string &) {});
    EXPECT_EQ(connector.Comm1().CommName(), "COM3");
    connector.CloseVivaScale();
    EXPECT_EQ(pty.FarRead(4), "\x04\x05\x04\x05");
    EXPECT_TRUE(log.Contains("系统执行关闭VIVA"));
    // Taken by a vendor library without being opened: the writes fail, logged twice.
    connector.Comm1().MarkTaken("COM4");
    EXPECT_TRUE(connector.Comm1().IsTaken());
    connector.CloseVivaScale();
    // MarkTaken sets a name without opening a device, so the close gets past the "NULL" check and
    // fails at both writes. The earlier VIVA closes logged no error, so both lines come from this
    // one.
    EXPECT_EQ(log.Count("关闭VIVA错误"), 2u);
    connector.Comm1().Close();
    EXPECT_EQ(connector.Comm1().CommName(), "NULL");
}

TEST_F(DeviceConnectorTest, SerialControlAndTheSharedScalePort)
{
    ASSERT_TRUE(pty.Ok());
    TClientDataModule connector(Options(0), Ports(), launcher, sleeper);
    TSerialControl &control = connector.GetMsComm();
    EXPECT_THROW(control.SetSettings("9600,q,8,1"), core::EInOutError);
    control.SetSettings("4800,e,7,1");
    control.SetCommPort(9);
    // COM9 maps to a path that does not exist. The failed opening leaves the control closed, which
    // is why the port number can still be changed to 3; once the port is open, changing it throws.
    EXPECT_THROW(control.SetPortOpen(true), core::EInOutError);
    EXPECT_FALSE(control.PortOpen());
    control.SetCommPort(3);
    control.SetPortOpen(true);
    EXPECT_THROW(control.SetCommPort(4), core::EInOutError);
    pty.FarWrite("\x02+0001.25\x03");
    // The frame is 1 + 8 + 1 = 10 bytes. They cross the terminal with some delay, so the test
    // polls for the count and reads only when all have arrived.
    EXPECT_TRUE(testsupport::Eventually([&] { return control.InBufferCount() == 10; }));
    EXPECT_EQ(control.Input(), "\x02+0001.25\x03");
    pty.FarWrite("junk");
    ASSERT_TRUE(testsupport::Eventually([&] { return control.InBufferCount() == 4; }));
    control.ClearInBuffer();
    EXPECT_EQ(control.InBufferCount(), 0);
    const std::string kick("\x1b\x70\x00\x19\xfa", 5);
    control.Output(kick);
    EXPECT_EQ(pty.FarRead(5), kick);
    const auto tio = pty.NearSettings();
    ASSERT_TRUE(tio);
    EXPECT_EQ(cfgetospeed(&*tio), static_cast<speed_t>(B4800));

    control.SetPortOpen(false);
    testsupport::QueueDispatcher ui;
    std::vector<std::string> first;
    std::vector<std::string> second;
    connector.Comm1().Open("COM3", {}, ui, [&](const std::string &b) { first.push_back(b); });
    // Opening again replaces the first handler. RunUntil works the ui queue until second has data,
    // and first stays empty.
    connector.Comm1().Open("COM3", {}, ui, [&](const std::string &b) { second.push_back(b); });
    pty.FarWrite("W1");
    ASSERT_TRUE(ui.RunUntil([&] { return !second.empty(); }));
    EXPECT_TRUE(first.empty());
    // A failed opening also gives up the device held before: the name is "NULL" afterwards, not
    // "COM3".
    EXPECT_THROW(connector.Comm1().Open("COM9", {}, ui, [](const std::string &) {}),
                 core::EInOutError);
    EXPECT_EQ(connector.Comm1().CommName(), "NULL");
}

TEST_F(DeviceConnectorTest, ReceiptPrinterSerialIsSetUpOnceFromTheWholePortNumber)
{
    ASSERT_TRUE(pty.Ok());
    TClientDataModule connector(Options(0), Ports(), launcher, sleeper);
    TReceiptPrinterSerial &printer = connector.ReceiptPrinterSerial();
    config::TPrinter section;
    section.WinName = "COMX";
    {
        // The block lets go of the lock before it is taken again below. "COMX" holds no number,
        // and the refused section leaves no control behind.
        auto lock = printer.Lock();
        EXPECT_THROW(printer.Control(section), core::EInOutError);
    }
    EXPECT_FALSE(printer.Exists());
    section.WinName = "COM12";
    section.BaudRate = 19200;
    auto lock = printer.Lock();
    TSerialControl &control = printer.Control(section);
    // The 12 is the whole number from "COM12". The baud rate goes into the settings string,
    // followed by no parity, eight data bits and one stop bit.
    EXPECT_EQ(control.CommPort(), 12);
    EXPECT_EQ(control.Settings(), "19200,n,8,1");
    EXPECT_TRUE(control.RTSEnable());
    EXPECT_EQ(control.InBufferSize, 2048);
    EXPECT_EQ(control.OutBufferSize, 2048);
    EXPECT_TRUE(control.PortOpen());
    section.WinName = "COM3";
    // The section counts only when the control is created. A later one naming COM3 gets the same
    // control, still on port 12, so a changed printer port does not take effect through this call.
    EXPECT_EQ(&printer.Control(section), &control);
    EXPECT_EQ(control.CommPort(), 12);
    control.Output("\x1b@");
    EXPECT_EQ(pty.FarRead(2), "\x1b@");
    const auto tio = pty.NearSettings();
    ASSERT_TRUE(tio);
    EXPECT_EQ(cfgetospeed(&*tio), static_cast<speed_t>(B19200));
}

// A drawer or print job started before the settings screen saves keeps the values it started
// with: it holds its own copy, and the old settings object stays valid for it.
TEST_F(DeviceConnectorTest, AJobKeepsItsInputWhenTheSettingsAreReplaced)
{
    auto ctx = std::make_shared<config::TDeviceSettingsContext>();
    ctx->ProgramDir = dir.Path();
    config::SetDeviceSettingsContext(ctx);
    config::TRetailPosConfig first = *config::GetRetailPosConfig();
    first.Printer.WinName = "COM3";
    first.SaveAndReload();

    platform::ThreadJobRunner runner;
    std::atomic<bool> go{false};
    std::string portSeen;
    std::string heldSeen;
    const auto held = config::GetRetailPosConfig();
    // printer is a copy of the section and held a second owner of the old settings object. go and
    // the two strings are captured by reference, so they must live until the job ends. The job
    // waits for go, which is set after the settings have been replaced.
    runner.Start("TCOMPrintThread", [printer = held->Printer, held, &go, &portSeen, &heldSeen] {
        while (!go)
            std::this_thread::sleep_for(1ms);
        portSeen = printer.WinName;
        heldSeen = held->Printer.WinName;
    });
    config::TRetailPosConfig changed = *held;
    changed.Printer.WinName = "LPT1";
    changed.SaveAndReload();
    EXPECT_EQ(config::GetRetailPosConfig()->Printer.WinName, "LPT1");
    go = true;
    // Shutdown comes before the strings are read, because the job fills them on its own thread.
    EXPECT_EQ(runner.Shutdown(), 0u);
    EXPECT_EQ(portSeen, "COM3");
    EXPECT_EQ(heldSeen, "COM3");
    // The context is shared by the whole program, so it is cleared to keep this test's folder from
    // reaching later ones.
    config::SetDeviceSettingsContext(nullptr);
}

} // namespace
} // namespace devices
