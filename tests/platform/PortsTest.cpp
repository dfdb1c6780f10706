#include "core/AtomicFile.h"
#include "core/Exception.h"
#include "platform/ports/DeviceFile.h"
#include "platform/ports/PortMap.h"
#include "platform/ports/PortName.h"
#include "platform/ports/SerialPort.h"
#include "support/Eventually.h"
#include "support/DeviceFakes.h"
#include "support/PtyPair.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <termios.h>

namespace platform {
namespace {

using namespace std::chrono_literals;

struct MapCase
{
    const char *name;
    const char *port;
    std::optional<PortTarget> target;
};
const PortTarget kDev(const char *path)
{
    return {PortTarget::Kind::Device, path};
}
const MapCase kMapCases[] = {
    {"DefaultCom3", "COM3", kDev("/dev/ttyS2")},
    {"TwoDigitComIsTwelve", "COM12", kDev("/dev/ttyS11")},
    {"DefaultLpt1", "LPT1", kDev("/dev/lp0")},
    {"Override", "COM2", kDev("/dev/ttyUSB7")},
    {"PrinterQueue", "LPT2", PortTarget{PortTarget::Kind::PrinterQueue, "Receipt80"}},
    {"LiteralDevice", "/dev/ttyUSB0", kDev("/dev/ttyUSB0")},
    {"NotANumber", "COMX", std::nullopt},
    {"PortZero", "COM0", std::nullopt},
    {"LowerCase", "com1", std::nullopt},
    {"BadOverride", "COM5", std::nullopt},
};
class PortMapTest : public ::testing::TestWithParam<MapCase>
{
};
TEST_P(PortMapTest, ResolvesPortNames)
{
    testsupport::TempDir dir;
    const SettingsFile settings(dir / "TillSettings.ini");
    settings.Write("Ports.COM2", "/dev/ttyUSB7");
    settings.Write("Ports.LPT2", "cups:Receipt80");
    settings.Write("Ports.COM5", "ttyUSB1");
    EXPECT_EQ(PortMap(settings).Resolve(GetParam().port), GetParam().target);
}
INSTANTIATE_TEST_SUITE_P(Names, PortMapTest, ::testing::ValuesIn(kMapCases), [](const auto &row) {
    return std::string(row.param.name);
});

TEST(PortNameTest, WholeNumbersAndContainsTests)
{
    EXPECT_EQ(PortNumber("COM12"), 12);
    EXPECT_EQ(PortNumber("LPT1"), 1);
    EXPECT_EQ(PortNumber("COM0"), 0);
    EXPECT_EQ(PortNumber("COM"), std::nullopt);
    EXPECT_EQ(PortNumber("COM1 "), std::nullopt);
    EXPECT_EQ(PortNumber("XCOM1"), std::nullopt);
    EXPECT_TRUE(IsComName("USB-COM3"));
    EXPECT_FALSE(IsComName("com3"));
    EXPECT_TRUE(IsLptName("LPT1"));
    EXPECT_FALSE(IsLptName("lpt1"));
}

TEST(DeviceFileTest, WritesAnExistingDeviceAndNeverCreatesOne)
{
    testsupport::TempDir dir;
    const auto device = dir / "lp0";
    core::WriteFileAtomically(device, "");
    {
        DeviceFile file(device);
        file.Write(std::string("\x1b@\x0a\x00", 4));
    }
    EXPECT_EQ(*core::ReadWholeFile(device), std::string("\x1b@\x0a\x00", 4));
    // A port mapped to a file keeps every job after the one before: the second receipt (and a
    // drawer's kick) follows the first, none writes over the start.
    {
        DeviceFile file(device);
        file.Write("two");
    }
    EXPECT_EQ(*core::ReadWholeFile(device), std::string("\x1b@\x0a\x00two", 7));

    // An unmapped port has no device on this machine: opening it fails and leaves nothing.
    const auto target = PortMap().Resolve("COM9");
    ASSERT_TRUE(target);
    const auto before = std::filesystem::directory_iterator(dir.Path());
    EXPECT_THROW(DeviceFile(dir / "COM9"), core::EInOutError);
    EXPECT_THROW(DeviceFile(std::filesystem::path("COM9")), core::EInOutError);
    SerialPort port;
    EXPECT_THROW(port.Open(dir / "ttyS8", {}), core::EInOutError);
    EXPECT_FALSE(std::filesystem::exists(dir / "COM9"));
    EXPECT_FALSE(std::filesystem::exists("COM9"));
    EXPECT_FALSE(std::filesystem::exists(dir / "ttyS8"));
}

// A serial port mapped to a plain file (a till without devices, its pole display to a file) opens
// without line settings and keeps each write after the one before.
TEST(DeviceFileTest, ASerialPortMappedToAFileAppendsWhatIsWritten)
{
    testsupport::TempDir dir;
    const auto display = dir / "pole.txt";
    core::WriteFileAtomically(display, "old|");
    for (const char *text : {"\x1bQA5.20\r", "\x1bQA8.90\r"}) {
        SerialPort port;
        port.Open(display, {});
        port.Write(text, std::chrono::milliseconds(1000));
    }
    EXPECT_EQ(*core::ReadWholeFile(display), "old|\x1bQA5.20\r\x1bQA8.90\r");
}

TEST(SerialSettingsTest, ParsesTheControlForm)
{
    const auto settings = ParseSerialSettings("9600,n,8,1");
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->BaudRate, 9600);
    EXPECT_EQ(settings->Parity, SerialParity::None);
    EXPECT_EQ(settings->DataBits, 8);
    EXPECT_EQ(settings->StopBits, 1);
    EXPECT_EQ(ParseSerialSettings("4800,o,7,2")->Parity, SerialParity::Odd);
    EXPECT_FALSE(ParseSerialSettings("9600,x,8,1"));
    EXPECT_FALSE(ParseSerialSettings("9600,n,8"));
    EXPECT_FALSE(ParseSerialSettings("fast,n,8,1"));
}

TEST(SerialPortTest, BytesPassBothWaysUnchanged)
{
    testsupport::PtyPair pty;
    ASSERT_TRUE(pty.Ok());
    SerialPort port;
    port.Open(pty.Near(), {});
    std::string all;
    for (int i = 0; i < 256; ++i)
        all += static_cast<char>(i);
    port.Write(all);
    EXPECT_EQ(pty.FarRead(all.size()), all);
    pty.FarWrite("\x0a\x0d\x11\x13\x03\x04");
    EXPECT_EQ(port.ReadFor(300ms), "\x0a\x0d\x11\x13\x03\x04");
    EXPECT_EQ(port.ReadAll(), "");
}

TEST(SerialPortTest, LineSettingsReachTheDevice)
{
    struct Case
    {
        SerialSettings settings;
        speed_t speed;
        tcflag_t size;
        bool parity;
        bool odd;
        bool twoStops;
    };
    const Case cases[] = {
        {{9600, 8, SerialParity::None, 1}, B9600, CS8, false, false, false},
        {{9600, 7, SerialParity::Odd, 1}, B9600, CS7, true, true, false},
        {{57600, 8, SerialParity::None, 1}, B57600, CS8, false, false, false},
        {{1200, 8, SerialParity::Even, 2}, B1200, CS8, true, false, true},
    };
    testsupport::PtyPair pty;
    ASSERT_TRUE(pty.Ok());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.settings.BaudRate);
        SerialPort port;
        port.Open(pty.Near(), c.settings);
        const auto tio = pty.NearSettings();
        ASSERT_TRUE(tio);
        EXPECT_EQ(cfgetospeed(&*tio), c.speed);
        EXPECT_EQ((tio->c_cflag & CSTOPB) != 0, c.twoStops);
        EXPECT_EQ(tio->c_lflag & (ICANON | ECHO), 0u);
        EXPECT_EQ(tio->c_oflag & OPOST, 0u);
        // The pseudo-terminal driver forces 8 bits without parity, so the character size and
        // parity are checked on what the port hands to the driver.
        termios requested = *tio;
        ASSERT_TRUE(MakeRawTermios(c.settings, requested));
        EXPECT_EQ(requested.c_cflag & CSIZE, c.size);
        EXPECT_EQ((requested.c_cflag & PARENB) != 0, c.parity);
        EXPECT_EQ((requested.c_cflag & PARODD) != 0, c.odd);
    }
    SerialPort port;
    EXPECT_THROW(port.Open(pty.Near(), {14400}), core::EInOutError);
}

TEST(SerialPortTest, ARefusedSettingIsNamedAndAnOpenPortTakesNewSettings)
{
    struct Case
    {
        SerialSettings settings;
        const char *named;
    };
    const Case cases[] = {
        {{14400, 8, SerialParity::None, 1}, "波特率14400"},
        {{9600, 6, SerialParity::None, 1}, "数据位6"},
        {{9600, 8, SerialParity::None, 3}, "停止位3"},
    };
    testsupport::PtyPair pty;
    ASSERT_TRUE(pty.Ok());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.named);
        EXPECT_EQ(UnusableSerialSetting(c.settings), c.named);
        SerialPort port;
        try {
            port.Open(pty.Near(), c.settings);
            ADD_FAILURE() << "opened";
        } catch (const core::EInOutError &e) {
            EXPECT_NE(std::string(e.what()).find(c.named), std::string::npos) << e.what();
        }
        EXPECT_FALSE(port.IsOpen());
    }
    EXPECT_EQ(UnusableSerialSetting({9600, 7, SerialParity::Odd, 1}), "");

    // Open at one line and set up for another: the device runs at the new speed, a refused
    // setting leaves the port as it was.
    SerialPort port;
    port.Open(pty.Near(), {57600, 8, SerialParity::None, 1});
    port.Apply({9600, 7, SerialParity::Odd, 1});
    const auto applied = pty.NearSettings();
    ASSERT_TRUE(applied);
    EXPECT_EQ(cfgetospeed(&*applied), static_cast<speed_t>(B9600));
    EXPECT_EQ(port.Settings().DataBits, 7);
    EXPECT_THROW(port.Apply({14400, 8, SerialParity::None, 1}), core::EInOutError);
    EXPECT_EQ(port.Settings().BaudRate, 9600);
    const auto kept = pty.NearSettings();
    ASSERT_TRUE(kept);
    EXPECT_EQ(cfgetospeed(&*kept), static_cast<speed_t>(B9600));
}

TEST(SerialPortTest, ReceiveHandlerGetsEachPartInOrderAndCloseJoinsTheReader)
{
    testsupport::PtyPair pty;
    ASSERT_TRUE(pty.Ok());
    testsupport::QueueDispatcher dispatcher;
    std::vector<std::string> events;
    SerialPort port;
    port.Open(pty.Near(), {});
    port.StartReceiving(dispatcher, [&](const std::string &bytes) { events.push_back(bytes); });
    EXPECT_TRUE(port.IsReceiving());
    pty.FarWrite("\x02"
                 "ST,GS");
    ASSERT_TRUE(dispatcher.RunUntil([&] { return events.size() == 1; }));
    pty.FarWrite("+0001.250kg\x0d\x0a");
    ASSERT_TRUE(dispatcher.RunUntil([&] { return events.size() == 2; }));
    EXPECT_EQ(events[0],
              "\x02"
              "ST,GS");
    EXPECT_EQ(events[1], "+0001.250kg\x0d\x0a");
    port.Close();
    EXPECT_FALSE(port.IsReceiving());
    EXPECT_FALSE(port.IsOpen());
    EXPECT_THROW(port.Write("x"), core::EInOutError);
}

TEST(SerialPortTest, BufferCountsAndModemLinesOnAPseudoTerminal)
{
    testsupport::PtyPair pty;
    ASSERT_TRUE(pty.Ok());
    testsupport::LogCapture log;
    SerialPort port;
    port.Open(pty.Near(), {});
    pty.FarWrite("abc");
    EXPECT_TRUE(testsupport::Eventually([&] { return port.InputCount() == 3; }));
    port.ClearBuffers();
    EXPECT_EQ(port.InputCount(), 0);
    EXPECT_EQ(port.ReadAll(), "");
    // A pseudo-terminal has no modem lines: refused, noted, and the port keeps working.
    EXPECT_FALSE(port.SetRts(true));
    EXPECT_TRUE(log.Contains("[DEBUG]"));
    port.Write("ok");
    EXPECT_EQ(pty.FarRead(2), "ok");
}

} // namespace
} // namespace platform
