/*
 * Checks what a pole display is sent for totals, prices, change and weights, with no hardware
 * attached. The config::TPoleDisplay passed into a call picks the route: plain serial displays are
 * read back on the far end of a pseudo-terminal, while OPOS and vendor displays are checked as
 * call lists recorded by library simulators. One display object serves a whole test, so the steps
 * build on each other: open, show, clear, close. OPOS2000 also pins down the edges of that order,
 * as it shows nothing before its open or after its close.
 */
#include "core/Gbk.h"
#include "devices/drawer_display/PoleDisplay.h"
#include "support/DeviceFakes.h"
#include "support/PtyPair.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace devices {
namespace {

using namespace std::chrono_literals;

// Members are built in the order they are declared. The display takes libs, jobs, sleeper and the
// result of Ports(), which asks pty for its path, so these have to stand above it; libs in turn
// needs dir and backends.
class PoleDisplayTest : public ::testing::Test
{
protected:
    // The three names lead to the same line. A port number that is read wrongly, such as 1 for
    // COM12, finds no entry here and the port stays closed.
    platform::PortMap Ports() const
    {
        return platform::PortMap({{"COM3", pty.Near().string()},
                                  {"COM5", pty.Near().string()},
                                  {"COM12", pty.Near().string()}});
    }
    static config::TPoleDisplay Display(const std::string &port,
                                        const std::string &deviceName = "PARLineDisplay")
    {
        config::TPoleDisplay d;
        d.Enabled = true;
        d.Port = port;
        d.DeviceName = deviceName;
        return d;
    }
    //! The calls a library simulator got since the last look.
    std::vector<VendorCall> NewCalls(const char *library)
    {
        const auto calls = backends.Simulator(library)->Calls();
        // A library asked about for the first time starts at 0. After an opening with four calls
        // the mark stands at 4, and the next look returns what came after them.
        std::size_t &seen = m_seen[library];
        std::vector<VendorCall> fresh(calls.begin() + static_cast<long>(seen), calls.end());
        seen = calls.size();
        return fresh;
    }

    testsupport::TempDir dir;
    testsupport::PtyPair pty;
    testsupport::RecordingSleeper sleeper;
    testsupport::LogCapture log;
    platform::SyncJobRunner jobs;
    DeviceBackendRegistry backends{true};
    VendorLibraryRegistry libs{dir.Path(), backends, nullptr};
    TPosDisplay display{{libs, Ports(), jobs, sleeper}};
    model::TPosOrderDetail line;

private:
    std::map<std::string, std::size_t> m_seen;
};

TEST(PoleDisplayKinds, WhichDisplaysArePlainSerial)
{
    // USB-COM has COM at its end and com1 is in lower case, so neither a prefix test nor an
    // exact-case one would give this table.
    const std::pair<const char *, bool> cases[] = {
        {"COM3", true}, {"com1", true},  {"USB-COM", true}, {"OPOS", false},
        {"自定义", false}, {"LPT1", false}, {"DIGI_RM5800", false}, {"OPOS7200", false},
    };
    for (const auto &[port, serial] : cases) {
        config::TPoleDisplay d;
        d.Port = port;
        EXPECT_EQ(IsSerialPoleDisplay(d), serial) << port;
    }
}

TEST_F(PoleDisplayTest, TheGenericSerialDisplayGetsItsCommandsOnTheWire)
{
    ASSERT_TRUE(pty.Ok());
    config::TPoleDisplay d = Display("COM3");

    // A copy is switched off so that d stays enabled for the steps below.
    config::TPoleDisplay off = d;
    off.Enabled = false;
    display.OpenPosDisplay(off);
    EXPECT_FALSE(display.ComPort().IsOpen()) << "a disabled display touches no device";

    display.OpenPosDisplay(d);
    ASSERT_TRUE(display.ComPort().IsOpen());
    EXPECT_EQ(pty.NearSpeed(), B2400);

    struct Case
    {
        const char *name;
        std::function<void()> show;
        std::string bytes;
    };
    // The literals are split after \x41 because a hex escape takes in the digits that follow:
    // "\x411" would be one character. The generic display ends with an ASCII digit, such as \x32
    // for a total, where WINTEC_CD100 gets the plain value \x02.
    const std::vector<Case> cases = {
        {"total", [&] { display.ShowPosDisplayTotal(d, 1234.5); },
         "\x1b\x51\x41" "1,234.50\r\x1b\x73\x32"},
        {"price", [&] { display.ShowPosDisplayPrice(d, 9.9); }, "\x1b\x51\x41" "9.90\r\x1b\x73\x31"},
        {"change", [&] { display.ShowPosDisplayChange(d, 12.5); },
         "\x1b\x51\x41" "12.50\r\x1b\x73\x34"},
        {"money and total shows the total", [&] { display.ShowPosDisplayMoneyTotal(d, line, 3, 45); },
         "\x1b\x51\x41" "45.00\r\x1b\x73\x32"},
        {"price and weight shows the price",
         [&] { display.ShowPosDisplayPriceWeight(d, line, 8.8, 1.25); },
         "\x1b\x51\x41" "8.80\r\x1b\x73\x31"},
        {"paid and change shows nothing", [&] { display.ShowPosDisplayPaidChange(d, {100, 12.5}); },
         ""},
    };
    for (const Case &c : cases) {
        c.show();
        // Reading for a time span instead of a byte count also catches surplus bytes, and it is
        // the way to see that paid and change sends nothing.
        EXPECT_EQ(pty.FarReadFor(c.bytes.empty() ? 100ms : 150ms), c.bytes) << c.name;
    }
    EXPECT_TRUE(display.ClearPosDisplay(d));
    EXPECT_EQ(pty.FarRead(2), "\x1b\x40");

    config::TPoleDisplay branded = d;
    branded.Brand = "HS_VG210A";
    // The port is still open from d. The brand in the settings of this call decides, not the
    // settings the display was opened with.
    display.ShowPosDisplayPrice(branded, 9.9);
    EXPECT_EQ(pty.FarReadFor(100ms), "") << "a branded display gets no plain price";

    EXPECT_TRUE(display.ClosePosDisplay(d));
    EXPECT_FALSE(display.ComPort().IsOpen());
    EXPECT_FALSE(display.ClearPosDisplay(d)) << "nothing to write to";
}

TEST_F(PoleDisplayTest, WintecCd100LampsClearPauseAndPortNumbers)
{
    ASSERT_TRUE(pty.Ok());
    config::TPoleDisplay d = Display("WINTEC_CD100", "COM12");
    display.OpenPosDisplay(d);
    ASSERT_TRUE(display.ComPort().IsOpen()) << "COM12 is port 12, not port 1";
    EXPECT_EQ(pty.NearSpeed(), B9600);
    display.ShowPosDisplayTotal(d, 5);
    // Eleven bytes are three of prefix, four of amount, the CR and three of lamp command.
    EXPECT_EQ(pty.FarRead(11), "\x1b\x51\x41" "5.00\r\x1b\x73\x02");
    // From money 3 and total 5 this model shows the money with lamp 3; the generic display shows
    // the total for the same call.
    display.ShowPosDisplayMoneyTotal(d, line, 3, 5);
    EXPECT_EQ(pty.FarRead(11), "\x1b\x51\x41" "3.00\r\x1b\x73\x03");
    display.ShowPosDisplayPriceWeight(d, line, 2, 1);
    EXPECT_EQ(pty.FarRead(11), "\x1b\x51\x41" "2.00\r\x1b\x73\x01");
    display.ShowPosDisplayChange(d, 1);
    EXPECT_EQ(pty.FarRead(11), "\x1b\x51\x41" "1.00\r\x1b\x73\x04");
    EXPECT_TRUE(display.ClearPosDisplay(d));
    EXPECT_EQ(pty.FarRead(1), "\x0c");
    // The list covers the whole test so far, so opening and the four amounts added no pause of
    // their own.
    EXPECT_EQ(sleeper.Pauses(), std::vector<std::chrono::milliseconds>{200ms});
    display.ClosePosDisplay(d);

    // The device name is the default here, and COM5 is in the port map for this fallback.
    display.OpenPosDisplay(Display("WINTEC_CD100"));
    EXPECT_TRUE(display.ComPort().IsOpen()) << "PARLineDisplay names no port: port 5";
}

TEST_F(PoleDisplayTest, OposTextsAndTheirOrder)
{
    // Nothing is shown while the OPOS control does not exist.
    config::TPoleDisplay opos2000 = Display("OPOS2000", "LineDisplay");
    display.ShowPosDisplayTotal(opos2000, 12);
    EXPECT_TRUE(backends.Simulator("OPOS.LineDisplay")->Calls().empty());

    display.OpenPosDisplay(opos2000);
    EXPECT_EQ(NewCalls("OPOS.LineDisplay"),
              (std::vector<VendorCall>{{"Open", {std::string("LineDisplay")}},
                                       {"ClaimDevice", {std::int64_t{0}}},
                                       {"DeviceEnabled", {std::int64_t{1}}},
                                       {"ClearText", {}}}));
    // The text row is filled to 20 characters: "TOTAL: " takes 7, "1,234.50" takes 8 and 5 blanks
    // follow. The second row is 20 blanks.
    display.ShowPosDisplayTotal(opos2000, 1234.5);
    EXPECT_EQ(NewCalls("OPOS.LineDisplay"),
              (std::vector<VendorCall>{{"ClearText", {}},
                                       {"DisplayText", {std::string("\r"), std::int64_t{0}}},
                                       {"DisplayText", {std::string("TOTAL: 1,234.50     "), std::int64_t{0}}},
                                       {"DisplayText", {std::string(20, ' '), std::int64_t{0}}}}));
    EXPECT_TRUE(display.ClosePosDisplay(opos2000));
    // Drops the calls made by the close, so that the next look sees what the show after it did.
    NewCalls("OPOS.LineDisplay");
    display.ShowPosDisplayTotal(opos2000, 12);
    EXPECT_TRUE(NewCalls("OPOS.LineDisplay").empty()) << "closed: nothing shown";
    EXPECT_FALSE(display.ClosePosDisplay(opos2000));

    // OPOS7200: one job with the four 32-byte lines.
    config::TPoleDisplay opos7200 = Display("OPOS7200");
    opos7200.ScrollingIdleMessage = "欢迎光临";
    display.OpenPosDisplay(opos7200);
    NewCalls("OPOS.LineDisplay");
    display.ShowPosDisplayPaidChange(opos7200, {100, 12.5});
    const auto calls = NewCalls("OPOS.LineDisplay");
    ASSERT_EQ(calls.size(), 1u);
    const std::string text = std::get<std::string>(calls[0].args[0]);
    // The width is counted in GBK, two bytes for a Chinese character. "找零: 12.50" is 11 wide and
    // gets 21 blanks, "付款: 100.00" is 12 and gets 20; four lines of 32 make 128.
    EXPECT_EQ(core::GbkWidth(text), 128u);
    EXPECT_EQ(text, "找零: 12.50" + std::string(21, ' ') + "付款: 100.00" + std::string(20, ' ')
                        + std::string(32, ' ') + "欢迎光临" + std::string(24, ' '));

    // The older control: a weight shows with three decimals.
    config::TPoleDisplay opos = Display("OPOS");
    // No OpenPosDisplay comes before this call, and the older control still gets its texts.
    display.ShowPosDisplayPriceWeight(opos, line, 9.9, 1.25);
    EXPECT_EQ(NewCalls("LDCNTLib.LineDisplay"),
              (std::vector<VendorCall>{
                  {"ClearText", {}},
                  {"DisplayTextAt",
                   {std::int64_t{0}, std::int64_t{0}, std::string("PRICE : 9.90"), std::int64_t{0}}},
                  {"DisplayTextAt",
                   {std::int64_t{1}, std::int64_t{0}, std::string("WEIGHT: 1.250"),
                    std::int64_t{0}}}}));
    // The failure is handed back as false and its text goes to the log; it does not leave
    // ClosePosDisplay as an exception.
    backends.Simulator("LDCNTLib.LineDisplay")->FailCalls("Close", "控件未注册");
    EXPECT_FALSE(display.ClosePosDisplay(opos));
    EXPECT_TRUE(log.Contains("ClosePosDisplay ERROR: 控件未注册"));
}

TEST_F(PoleDisplayTest, VendorDisplaysGetTheirTexts)
{
    // COM4 is not in Ports(): the number goes to the vendor library, which opens the port itself.
    // This display gets the weight with two decimals.
    config::TPoleDisplay hs = Display("COM4");
    hs.Brand = "HS_VG210A";
    display.OpenPosDisplay(hs);
    display.ShowPosDisplayPriceWeight(hs, line, 9.9, 1.25);
    EXPECT_EQ(NewCalls("HSDisplay.dll"),
              (std::vector<VendorCall>{
                  {"HSOpenDComm", {std::int64_t{4}, std::int64_t{4}}},
                  {"VG210A_Init", {}},
                  {"VG210A_Cls", {}},
                  {"VG210A_Display", {std::int64_t{1}, std::string("单价:  9.90")}},
                  {"VG210A_Display", {std::int64_t{2}, std::string("重量:  1.25")}}}));

    // DIGI_RM5800: the order line as two 25-byte rows, on a job of its own.
    line.OrderDetailItem = "苹果";
    line.OrderDetailAmount = 1.25;
    line.OrderDetailPrice = 12;
    line.OrderDetailPaymentMoney = 15;
    const TLineDisplayText rows = ComposeLineDisplayText(line);
    // Four bytes of GBK and 21 blanks fill the 25.
    EXPECT_EQ(rows.Line0, "苹果" + std::string(21, ' '));
    // Amount, price and money are right-aligned and end at columns 11, 18 and 25.
    EXPECT_EQ(rows.Line1, "      1.250  12.00  15.00");
    EXPECT_EQ(rows.Line1.size(), 25u);
    config::TPoleDisplay digi = Display("DIGI_RM5800");
    display.ShowPosDisplayMoneyTotal(digi, line, 15, 15);
    EXPECT_EQ(NewCalls("BK1LineDisplay.dll"),
              (std::vector<VendorCall>{
                  {"LCDClearText", {}},
                  {"LCDDisplayTextAt",
                   {rows.Line0, static_cast<std::int64_t>(rows.Line0.size()), std::int64_t{0}, std::int64_t{0}}},
                  {"LCDDisplayTextAt",
                   {rows.Line1, std::int64_t{25}, std::int64_t{1}, std::int64_t{0}}}}));
}

} // namespace
} // namespace devices
