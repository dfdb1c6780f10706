/*
 * Drives the cash drawer dispatch through the routes a drawer setting can name: ports, printer
 * queues, vendor libraries, helper programs and the OPOS control. The fixture maps port names to
 * pseudo-terminals and a plain file, so a test passes one drawer section to OpenCashDrawerByBrand
 * and then reads what arrived at the far end. Log, spooler, launcher and simulators collect for
 * the length of a test, so counts and indexes build on the calls before them.
 */
#include "core/AtomicFile.h"
#include "devices/drawer_display/CashDrawer.h"
#include "platform/printing/RecordingSpooler.h"
#include "support/DeviceFakes.h"
#include "support/DeviceSettings.h"
#include "support/PtyPair.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace devices {
namespace {

using namespace std::chrono_literals;

// Reads in binary so that control bytes come back unchanged. A file that cannot be opened gives an
// empty string, the same result as an empty file.
std::string ReadFile(const std::filesystem::path &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class CashDrawerTest : public ::testing::Test
{
protected:
    CashDrawerTest()
    {
        core::WriteFileAtomically(dir / "lp0", "");
        settings->Printer.WinName = "COM1";
        settings->Printer.BaudRate = 19200;
    }

    platform::PortMap Ports() const
    {
        return platform::PortMap({{"COM1", printerPty.Near().string()},
                                  {"COM2", drawerPty.Near().string()},
                                  {"LPT1", (dir / "lp0").string()}});
    }
    // Builds a new dispatch around the fixture's connector, libraries and spooler. The lambda
    // captures this and returns the shared settings pointer when asked, so a dispatch must not
    // outlive the fixture, and a field changed through settings after construction is still seen.
    TCashDrawerDispatch Dispatch()
    {
        return TCashDrawerDispatch({connector, libs, spooler, launcher, jobs, Ports(), dir.Path()},
                                   [this] { return settings; });
    }
    // The section is enabled, so a test for a disabled drawer has to clear Enabled itself. The
    // command stays plain text here; depending on the port it is read as byte numbers, an OPOS
    // device name or a helper program's name.
    static config::TCashDrawer Drawer(const std::string &port, const std::string &command,
                                      bool printerDriven = false)
    {
        config::TCashDrawer d;
        d.Enabled = true;
        d.Port = port;
        d.TriggerCommand = command;
        d.PrinterDriven = printerDriven;
        return d;
    }
    void PutLibraryFiles()
    {
        for (const char *file : {"biz_opos_dll.dll", "Naikesi.dll", "NKSbalance.dll",
                                 "pos_ad_freshstar.dll", "wintec_pos_ad_dll_s66.dll", "POS_SDK.dll"})
            core::WriteFileAtomically(dir / file, "MZ");
    }

    // Declaration order matters: members are built from top to bottom, and connector calls
    // Ports(), which reads both terminals and dir, while libs takes dir and backends. Moving one
    // of these below its user would hand out an object not yet constructed.
    testsupport::TempDir dir;
    testsupport::PtyPair printerPty;
    testsupport::PtyPair drawerPty;
    testsupport::RecordingProcessLauncher launcher;
    testsupport::RecordingSleeper sleeper;
    testsupport::LogCapture log;
    platform::SyncJobRunner jobs;
    platform::RecordingSpooler spooler{{"Receipt", "POS80", "XP-58 RONGTA"}};
    DeviceBackendRegistry backends{true};
    VendorLibraryRegistry libs{dir.Path(), backends, nullptr};
    TClientDataModule connector{{dir.Path()}, Ports(), launcher, sleeper};
    std::shared_ptr<config::TRetailPosConfig> settings = std::make_shared<config::TRetailPosConfig>(
        testsupport::TempDeviceSettings());
};

TEST(TriggerCommand, ItemsSeparatorsAndTheLowEightBits)
{
    struct Case
    {
        const char *text;
        // An empty optional means the text was refused, while an empty string is a valid command
        // of no bytes; the last two rows keep the two apart.
        std::optional<std::string> bytes;
    };
    // Commas and blanks both separate, and a blank next to a comma makes no empty item. Numbers
    // keep their low eight bits: 283 is 256 + 27 and gives 0x1b, -1 gives 0xff. One item that is
    // no number refuses the whole text.
    const Case cases[] = {
        {"27,112,48,16,60", std::string("\x1b\x70\x30\x10\x3c")},
        {"27, 112", std::string("\x1b\x70")},
        {"27  112 ,48", std::string("\x1b\x70\x30")},
        {"283,-1", std::string("\x1b\xff")},
        {"27,x,5", std::nullopt},
        {"27,112,", std::nullopt}, // the trailing comma's empty item is no number
        {"", std::string()},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ParseTriggerCommand(c.text), c.bytes) << c.text;
}

TEST_F(CashDrawerTest, PortsGetExactlyTheTriggerBytes)
{
    ASSERT_TRUE(drawerPty.Ok() && printerPty.Ok());
    TCashDrawerDispatch dispatch = Dispatch();

    config::TCashDrawer off = Drawer("COM2", "27,112,48,16,60");
    off.Enabled = false;
    dispatch.OpenCashDrawerByBrand(off);
    // Silence can only be shown by waiting: the read gives stray bytes 100 ms to turn up.
    EXPECT_EQ(drawerPty.FarReadFor(100ms), "");
    EXPECT_FALSE(log.Contains("打开钱箱")) << "a disabled drawer logs nothing";

    dispatch.OpenCashDrawerByBrand(Drawer("COM2", "27,112,48,16,60"));
    EXPECT_EQ(drawerPty.FarRead(5), "\x1b\x70\x30\x10\x3c");
    EXPECT_EQ(log.Count("打开钱箱"), 1u);

    dispatch.OpenCashDrawerByBrand(Drawer("COM2", "27,x,5"));
    // Builds 1027 items, one more than the limit, with no stray comma, because an empty item can
    // have the text refused instead of cut.
    std::string long1027;
    for (int i = 0; i < 1027; ++i)
        long1027 += i ? ",7" : "7";
    EXPECT_EQ(drawerPty.FarReadFor(150ms), "") << "a bad item sends nothing";
    dispatch.OpenCashDrawerByBrand(Drawer("COM2", long1027));
    EXPECT_EQ(drawerPty.FarRead(1026), std::string(1026, '\x07')) << "a too long command is cut";
    // Nothing follows the 1026 bytes, so the last one is dropped and not sent in a second write.
    EXPECT_EQ(drawerPty.FarReadFor(100ms), "");
    EXPECT_TRUE(log.Contains("钱箱指令过长(1027字节)，截为1026字节"));

    dispatch.OpenCashDrawerByBrand(Drawer("LPT1", "27, 112"));
    EXPECT_EQ(ReadFile(dir / "lp0"), "\x1b\x70");

    // The drawer on the receipt printer's port: the printer's serial control is set up first.
    EXPECT_FALSE(connector.ReceiptPrinterSerial().Exists());
    // COM1 is also the printer's WinName in the settings, and true marks the drawer as printer
    // driven. The kick goes through the connector's receipt printer control, which did not exist
    // until this call.
    dispatch.OpenCashDrawerByBrand(Drawer("COM1", "27,112,48", true));
    EXPECT_EQ(printerPty.FarRead(3), "\x1b\x70\x30");
    EXPECT_TRUE(connector.ReceiptPrinterSerial().Exists());
    // Asks the terminal itself for its settings: the 19200 baud of the fixture's printer section,
    // eight data bits, no parity and one stop bit.
    const auto tio = printerPty.NearSettings();
    ASSERT_TRUE(tio);
    EXPECT_EQ(cfgetospeed(&*tio), B19200);
    EXPECT_EQ(tio->c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_EQ(tio->c_cflag & (PARENB | CSTOPB), 0u);
    EXPECT_TRUE(spooler.Jobs().empty());
}

// A port value that matches no port or brand is taken as a printer name. The four kicks below
// become jobs 0 to 3 in order, which the later indexes count on.
TEST_F(CashDrawerTest, PrinterQueuesByName)
{
    TCashDrawerDispatch dispatch = Dispatch();
    dispatch.OpenCashDrawerByBrand(Drawer("POS80", "27,112,48"));
    dispatch.OpenCashDrawerByBrand(Drawer("XP-58 RONGTA", "27,112"));
    dispatch.OpenCashDrawerByBrand(Drawer("Office", "16,20,1"));
    dispatch.OpenCashDrawerByBrand(Drawer("opos2000", "7"));
    auto jobsSent = spooler.Jobs();
    ASSERT_EQ(jobsSent.size(), 4u);
    EXPECT_EQ(jobsSent[0].queue, "POS80");
    EXPECT_EQ(jobsSent[0].name, "test page");
    EXPECT_EQ(jobsSent[0].bytes, "\x1b\x70\x30");
    EXPECT_EQ(jobsSent[1].queue, "XP-58 RONGTA");
    EXPECT_EQ(jobsSent[2].queue, "Receipt") << "an unknown name goes to the default queue";
    EXPECT_EQ(jobsSent[2].bytes, "\x10\x14\x01");
    EXPECT_EQ(jobsSent[3].queue, "Receipt") << "a lower-case brand is a printer name";
    EXPECT_FALSE(libs.OposCashDrawer().Exists());

    // On a LONGFLY till the kick goes through the print task, with its log lines.
    settings->SCalc.SystemType = "LONGFLY";
    // On this path an unknown queue is not replaced by the default: POS80 adds job 4, while POS58
    // adds only an error line, so the size goes from 4 to 5.
    dispatch.OpenCashDrawerByBrand(Drawer("POS80", "27,112"));
    dispatch.OpenCashDrawerByBrand(Drawer("POS58", "27,112"));
    jobsSent = spooler.Jobs();
    ASSERT_EQ(jobsSent.size(), 5u);
    EXPECT_EQ(jobsSent[4].queue, "POS80");
    EXPECT_EQ(log.Count("开始打开钱箱:POS80"), 1u);
    EXPECT_EQ(log.Count("完成打开钱箱:POS80"), 1u);
    EXPECT_EQ(log.Count("打开钱箱异常:POS58"), 1u) << "no such queue";
    // Called directly, past the dispatch, to show that the print task cuts by itself: 1027 bytes
    // in, 1026 in the job.
    RunWinPrintTask(spooler, std::string(1027, 'x'), "POS80");
    ASSERT_EQ(spooler.Jobs().size(), 6u);
    EXPECT_EQ(spooler.Jobs()[5].bytes, std::string(1026, 'x')) << "cut to what the pass-through takes";

    // The settings screen's helpers.
    TPrinterChoice &printers = dispatch.Printers();
    printers.SelectWindowsPrinter("POS80");
    EXPECT_EQ(printers.Current(), "POS80");
    printers.SelectWindowsPrinter("nowhere");
    EXPECT_EQ(printers.Current(), "Receipt");
    EXPECT_TRUE(printers.TestWindowsPrinter("POS80"));
    spooler.SetStopped("POS80", true);
    EXPECT_FALSE(printers.TestWindowsPrinter("POS80"));
    EXPECT_TRUE(printers.SendRawToPrinter("Receipt", "abc"));
    EXPECT_EQ(spooler.Jobs().back().name, "test page");
}

TEST_F(CashDrawerTest, EveryBrandRowReachesItsDevice)
{
    PutLibraryFiles();
    // A row with a load function has its library loaded first; the rows with a null one must find
    // their simulator without that.
    struct Case
    {
        const char *port;
        const char *library;
        std::function<void()> load;
        std::vector<VendorCall> calls;
    };
    const std::vector<Case> cases = {
        {"iSmart", "pos_ad_dll.dll", nullptr, {{"OpenCashDrawerEx", {}}}},
        {"Star_iSmart", "pos_ad_freshstar.dll", [&] { libs.LoadFreshStarDll(); },
         {{"OpenCashDrawerEx", {}}}},
        {"WINTEC_SCALC", "wintec_pos_ad_dll.dll", nullptr, {{"OpenCashDrawerEx", {}}}},
        {"WINTEC_SCALC_V2", "wintec_pos_ad_dll_s66.dll", [&] { libs.LoadWintecS66Dll(); },
         {{"OpenCashDrawerEx", {}}}},
        {"TSCALC_L15", "PosLSeries.dll", nullptr, {{"OpenCashBox", {}}}},
        {"BARSIT-15A", "NKSbalance.dll", [&] { libs.LoadNksBalanceDll(); },
         {{"Open_Cashbox", {}}}},
        {"BIZERBA", "biz_opos_dll.dll", [&] { libs.LoadBizOposDll(); }, {{"OpenDrawer", {}}}},
        {"BIZERBA_XCA", "biz_opos_dll.dll", [&] { libs.LoadBizOposDll(); },
         {{"KickoutDrawer", {}}}},
        {"NAIKESI", "Naikesi.dll", [&] { libs.LoadNaikesiDll(); },
         {{"ScalePort_send", {std::int64_t{0xE8}}}}},
        {"DIGI_RM5800", "digi_pos_ad_dll.dll", nullptr, {{"OpenCashDrawerEx", {}}}},
        {"CL5000", "Cashdrawer.dll", nullptr,
         {{"HSInitCashDrawer", {std::int64_t{20}}}, {"HSOpenCashDrawer", {std::int64_t{20}}}}},
    };
    TCashDrawerDispatch dispatch = Dispatch();
    for (const Case &c : cases) {
        if (c.load)
            c.load();
        auto sim = backends.Simulator(c.library);
        ASSERT_TRUE(sim) << c.library;
        // Taken after the load and before the kick. The two BIZERBA rows share one library, so its
        // simulator may already hold calls; comparing the whole tail catches extra calls as well
        // as missing ones.
        const std::size_t before = sim->Calls().size();
        dispatch.OpenCashDrawerByBrand(Drawer(c.port, "27,112"));
        const auto calls = sim->Calls();
        EXPECT_EQ(std::vector<VendorCall>(calls.begin() + static_cast<long>(before), calls.end()),
                  c.calls)
            << c.port;
    }

    // ACS-A280 through its printer library.
    libs.LoadPosSdkDll();
    dispatch.OpenCashDrawerByBrand(Drawer("ACS-A280", ""));
    EXPECT_EQ(backends.Simulator("POS_SDK.dll")->Calls().back().entry, "POS_Control_CashDraw");

    // A failing Bizerba library is logged and swallowed.
    libs.LoadBizOposDll();
    backends.Simulator("biz_opos_dll.dll")->FailCalls("OpenDrawer", "设备忙");
    EXPECT_NO_THROW(dispatch.OpenCashDrawerByBrand(Drawer("BIZERBA", "")));
    EXPECT_TRUE(log.Contains("BIZERBA 打开钱箱失败设备忙"));

    // The helpers in the program folder.
    dispatch.OpenCashDrawerByBrand(Drawer("VANE CREST", "OpenS313DK"));
    dispatch.OpenCashDrawerByBrand(Drawer("VANE CREST", "Open538DK2"));
    dispatch.OpenCashDrawerByBrand(Drawer("VANE CREST", "anything"));
    dispatch.OpenCashDrawerByBrand(Drawer("ELANDA", ""));
    // Two of the commands name their own program, while an unknown one, here "anything", falls
    // back to Open538DK1.exe. ELANDA starts its batch file with an empty command.
    ASSERT_EQ(launcher.started.size(), 4u);
    EXPECT_EQ(launcher.started[0].Program, dir / "OpenS313DK.exe");
    EXPECT_EQ(launcher.started[1].Program, dir / "Open538DK2.exe");
    EXPECT_EQ(launcher.started[2].Program, dir / "Open538DK1.exe");
    EXPECT_EQ(launcher.started[3].Program, dir / "openCash.bat");

    // No socket to the scale connector: the DIBAL row sends nothing and raises nothing.
    EXPECT_NO_THROW(dispatch.OpenCashDrawerByBrand(Drawer("DIBAL CS-1000", "")));
}

TEST_F(CashDrawerTest, TheOposDrawerIsOpenedOnceAndTheTScaleDrawerGetsOpen)
{
    TCashDrawerDispatch dispatch = Dispatch();
    dispatch.OpenCashDrawerByBrand(Drawer("OPOS2000", "CashDrawer1"));
    dispatch.OpenCashDrawerByBrand(Drawer("OPOS2000", "CashDrawer2"));
    const auto sim = backends.Simulator("OPOS.CashDrawer");
    // The second kick adds just OpenDrawer: while the control is open the new name CashDrawer2 is
    // not looked at, and the device opened first gets the kick.
    EXPECT_EQ(sim->Calls(),
              (std::vector<VendorCall>{{"Open", {std::string("CashDrawer1")}},
                                       {"ClaimDevice", {std::int64_t{0}}},
                                       {"DeviceEnabled", {std::int64_t{1}}},
                                       {"OpenDrawer", {}},
                                       {"OpenDrawer", {}}}));

    // Released (as the settings screen's drawer test does first), the control is opened anew
    // with the device name under test; a second release finds nothing to close.
    dispatch.ReleaseOposControl();
    EXPECT_FALSE(libs.OposCashDrawer().Exists());
    dispatch.ReleaseOposControl();
    dispatch.OpenCashDrawerByBrand(Drawer("OPOS2000", "CashDrawer2"));
    const std::vector<VendorCall> calls = sim->Calls();
    // Twelve is 5 earlier calls, 3 for the release and 4 for the new opening with its kick, which
    // leaves no room for a call from the second release.
    ASSERT_EQ(calls.size(), 12u);
    // The release undoes the opening in reverse: disable, give up the claim, close.
    EXPECT_EQ(std::vector<VendorCall>(calls.begin() + 5, calls.end()),
              (std::vector<VendorCall>{{"DeviceEnabled", {std::int64_t{0}}},
                                       {"ReleaseDevice", {}},
                                       {"Close", {}},
                                       {"Open", {std::string("CashDrawer2")}},
                                       {"ClaimDevice", {std::int64_t{0}}},
                                       {"DeviceEnabled", {std::int64_t{1}}},
                                       {"OpenDrawer", {}}}));

    ASSERT_TRUE(drawerPty.Ok());
    TSerialControl &msComm = connector.GetMsComm();
    // The port number has to be set before opening; 2 becomes COM2, which Ports() maps to the
    // drawer's terminal. The TScale kick goes out through this shared control, as its drawer
    // section names no port.
    msComm.SetCommPort(2);
    msComm.SetPortOpen(true);
    dispatch.OpenCashDrawerByBrand(Drawer("TScale", ""));
    EXPECT_EQ(drawerPty.FarRead(6), "OPEN\r\n");
    EXPECT_TRUE(log.Contains("发送钱箱指令"));
}

} // namespace
} // namespace devices
