/*
 * Runs the start-up steps of the print devices at program start, login, sale tile and exit tile,
 * and checks which vendor libraries get loaded and which calls they receive. RunPrintStarts takes
 * the point, a library registry and the device settings, and the settings decide which steps
 * apply. Both the registry and the settings keep their state between calls, so each row of a table
 * overwrites the fields it depends on. A library stays loaded in its registry, which is why rows
 * that share a library need a fresh registry.
 */
#include "devices/PrintDeviceStarts.h"
#include "devices/printing/vendor/OtherVendorPrintPaths.h"
#include "support/DeviceSettings.h"
#include "VendorPrintFixture.h"

namespace devices::vendortest {
namespace {

class PrintDeviceStartsTest : public VendorPrintTest
{
protected:
    // Device settings of this test alone, passed to RunPrintStarts. The inherited `settings`
    // member is a different object, which the print paths read.
    config::TRetailPosConfig settingsFile{testsupport::TempDeviceSettings()};
};

TEST_F(PrintDeviceStartsTest, EachPointRunsTheRowsOfTheConfiguredDevices)
{
    // ZQ_J7: connected to "LPT1" and initialised with 0 once, at program start only.
    auto zq = Sim("ZQDeviceSDK.dll");
    // The answer must be set before the start runs, because the value returned by the connect call
    // is kept as the printer's handle, checked below as 9.
    zq->Answer("Prn_Connect", 9);
    settingsFile.Printer.WinName = "ZQ_J7";
    RunPrintStarts(PrintStartPoint::ProgramStart, libraries, settingsFile);
    RunPrintStarts(PrintStartPoint::SaleTile, libraries, settingsFile);
    RunPrintStarts(PrintStartPoint::ExitTile, libraries, settingsFile);
    // Three points were run, yet there are just two calls, so the sale tile and the exit tile
    // added none.
    EXPECT_EQ(zq->Calls(), (std::vector<VendorCall>{Call("Prn_Connect", {"LPT1"}),
                                                    Call("Prn_PrinterInit", {0})}));
    EXPECT_EQ(libraries.ZqPrinter().Handle(), 9);

    // iSmart opens its printer at program start.
    settingsFile.Printer.WinName = "iSmart";
    RunPrintStarts(PrintStartPoint::ProgramStart, libraries, settingsFile);
    EXPECT_EQ(Calls("pos_ad_dll.dll"), std::vector<VendorCall>{Call("OpenPrinter")});

    // The sale tile loads the libraries the settings name.
    struct Case
    {
        const char *winName;
        const char *labelWinName;
        const char *drawerPort;
        const char *displayPort;
        const char *library;
    };
    // Each row fills one setting and leaves the others empty, so the load can be traced to that
    // setting. The rows share one registry and must therefore name five different libraries.
    for (const Case &c : std::vector<Case>{
             {"YOU_AN", "", "", "", "pos_ad_youan.dll"},
             {"", "", "ACS-A280", "", "POS_SDK.dll"},
             {"WINTEC_SCALC_V2", "", "", "", "wintec_pos_ad_dll_s66.dll"},
             {"", "", "", "ACS-A280", "TPD108DLL.dll"},
             {"", "WINTEC_SCALC", "", "", "ESC_SDK.dll"}}) {
        SCOPED_TRACE(c.library);
        // The fixture does not put TPD108DLL.dll and ESC_SDK.dll, so the file is written here for
        // each row.
        Put(c.library);
        settingsFile.Printer.WinName = c.winName;
        settingsFile.Printer.LabelWinName = c.labelWinName;
        settingsFile.CashDrawer.Port = c.drawerPort;
        settingsFile.PoleDisplay.Port = c.displayPort;
        // Shows that looking a library up does not load it, so the load seen below comes from the
        // sale tile.
        EXPECT_FALSE(libraries.Library(c.library).Loaded());
        RunPrintStarts(PrintStartPoint::SaleTile, libraries, settingsFile);
        EXPECT_TRUE(libraries.Library(c.library).Loaded());
    }

    // The exit tile closes an open ACS-A280 port, and does nothing when it was never opened.
    auto sdk = Sim("POS_SDK.dll");
    settingsFile.Printer.WinName = "ACS-A280";
    RunPrintStarts(PrintStartPoint::ExitTile, libraries, settingsFile);
    // The library was loaded by the table above, but loading opens no port, so there is nothing to
    // close.
    EXPECT_TRUE(sdk->Calls().empty());
    sdk->Answer("POS_Port_OpenA", 4);
    // The open call answers 4, and the same 4 must come back as the argument of POS_Port_Close.
    libraries.PosSdk().OpenAcsA280Drawer();
    RunPrintStarts(PrintStartPoint::ExitTile, libraries, settingsFile);
    EXPECT_EQ(sdk->Calls().back(), Call("POS_Port_Close", {4}));
}

// Every row ends with its library loaded after the login, before any sale tile runs. The five rows
// marked true are loaded by program start; the three that lead to the S66 library are still
// unloaded then and wait for the login.
TEST_F(PrintDeviceStartsTest, TheLibrariesOfTheAcsA280TheYouAnTheFreshStarAndTheS66LoadBeforeTheSaleTile)
{
    struct Case
    {
        const char *winName;
        const char *drawerPort;
        const char *displayPort;
        const char *calcType;
        const char *systemType;
        const char *library;
        //! where it loads before the sale tile: at program start, else after the login
        bool atStart;
    };
    for (const Case &c : std::vector<Case>{
             {"ACS-A280", "", "", "", "", "POS_SDK.dll", true},
             {"", "ACS-A280", "", "", "", "POS_SDK.dll", true},
             {"", "", "ACS-A280", "", "", "TPD108DLL.dll", true},
             {"", "", "", "Star_iSmart", "", "pos_ad_freshstar.dll", true},
             {"YOU_AN", "", "", "", "", "pos_ad_youan.dll", true},
             {"", "", "", "", "WINTEC_S66_NEW", "wintec_pos_ad_dll_s66.dll", false},
             {"", "", "", "WINTEC_SCALC_V2", "", "wintec_pos_ad_dll_s66.dll", false},
             {"WINTEC_SCALC_V2", "", "", "", "", "wintec_pos_ad_dll_s66.dll", false}}) {
        SCOPED_TRACE(std::string(c.library) + " " + c.winName + c.drawerPort + c.displayPort + c.calcType
                     + c.systemType);
        Put("TPD108DLL.dll");
        settingsFile.Printer.WinName = c.winName;
        settingsFile.CashDrawer.Port = c.drawerPort;
        settingsFile.PoleDisplay.Port = c.displayPort;
        settingsFile.SCalc.CalcType = c.calcType;
        settingsFile.SCalc.SystemType = c.systemType;
        // a till of its own: its libraries are loaded once per run
        VendorLibraryRegistry till(dir.Path(), backends, nullptr);
        RunPrintStarts(PrintStartPoint::ProgramStart, till, settingsFile);
        // Compared in both directions: a row marked false fails if its library loads too early.
        EXPECT_EQ(till.Library(c.library).Loaded(), c.atStart) << "at program start";
        RunPrintStarts(PrintStartPoint::Login, till, settingsFile);
        EXPECT_TRUE(till.Library(c.library).Loaded()) << "after the login";
    }

    // Before the sale screen was opened, the ACS-A280 receipt prints and its drawer opens.
    auto sdk = Sim("POS_SDK.dll");
    sdk->Answer("POS_Port_OpenA", 4);
    settingsFile.Printer.WinName = "ACS-A280";
    settingsFile.SCalc.CalcType = "DS1X";
    settingsFile.SCalc.SystemType = "";
    // Only program start is run here, so the print and the drawer below depend on nothing that the
    // sale tile does.
    RunPrintStarts(PrintStartPoint::ProgramStart, libraries, settingsFile);
    CannedReport report({"A"});
    EXPECT_NO_THROW(PrintAcsA280Report(devices, report, "按文本方式打印"));
    libraries.PosSdk().OpenAcsA280Drawer();
    // The filter leaves out the other calls, such as opening the port. Both remaining calls must
    // carry the handle 4 answered above.
    EXPECT_EQ(Calls("POS_SDK.dll", {"POS_Output_SendLocalFileA", "POS_Control_CashDraw"}),
              (std::vector<VendorCall>{Call("POS_Output_SendLocalFileA", {4, Path("pos.txt")}),
                                       Call("POS_Control_CashDraw", {4, 1, 200, 200})}));

    // A library missing at program start is told and loads at the sale tile once it is there.
    std::filesystem::remove(dir.Path() / "pos_ad_youan.dll");
    settingsFile.Printer.WinName = "YOU_AN";
    // The registry is given no prompt, so the message about the missing file is looked for in the
    // log.
    VendorLibraryRegistry later(dir.Path(), backends, nullptr);
    RunPrintStarts(PrintStartPoint::ProgramStart, later, settingsFile);
    EXPECT_FALSE(later.Library("pos_ad_youan.dll").Loaded());
    EXPECT_TRUE(log.Contains("pos_ad_youan.dll不存在！"));
    Put("pos_ad_youan.dll");
    // The same registry is used again on purpose: a failed load must not be remembered as final,
    // or a file that arrives later would need a restart.
    RunPrintStarts(PrintStartPoint::SaleTile, later, settingsFile);
    EXPECT_TRUE(later.Library("pos_ad_youan.dll").Loaded());
}

} // namespace
} // namespace devices::vendortest
