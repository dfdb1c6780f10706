#include "devices/PrintDeviceStarts.h"
#include "support/DeviceSettings.h"
#include "VendorPrintFixture.h"

namespace devices::vendortest {
namespace {

class PrintDeviceStartsTest : public VendorPrintTest
{
protected:
    config::TRetailPosConfig settingsFile{testsupport::TempDeviceSettings()};
};

TEST_F(PrintDeviceStartsTest, EachPointRunsTheRowsOfTheConfiguredDevices)
{
    // ZQ_J7: connected to "LPT1" and initialised with 0 once, at program start only.
    auto zq = Sim("ZQDeviceSDK.dll");
    zq->Answer("Prn_Connect", 9);
    settingsFile.Printer.WinName = "ZQ_J7";
    RunPrintStarts(PrintStartPoint::ProgramStart, libraries, settingsFile);
    RunPrintStarts(PrintStartPoint::SaleTile, libraries, settingsFile);
    RunPrintStarts(PrintStartPoint::ExitTile, libraries, settingsFile);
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
    for (const Case &c : std::vector<Case>{
             {"YOU_AN", "", "", "", "pos_ad_youan.dll"},
             {"", "", "ACS-A280", "", "POS_SDK.dll"},
             {"WINTEC_SCALC_V2", "", "", "", "wintec_pos_ad_dll_s66.dll"},
             {"", "", "", "ACS-A280", "TPD108DLL.dll"},
             {"", "WINTEC_SCALC", "", "", "ESC_SDK.dll"}}) {
        SCOPED_TRACE(c.library);
        Put(c.library);
        settingsFile.Printer.WinName = c.winName;
        settingsFile.Printer.LabelWinName = c.labelWinName;
        settingsFile.CashDrawer.Port = c.drawerPort;
        settingsFile.PoleDisplay.Port = c.displayPort;
        EXPECT_FALSE(libraries.Library(c.library).Loaded());
        RunPrintStarts(PrintStartPoint::SaleTile, libraries, settingsFile);
        EXPECT_TRUE(libraries.Library(c.library).Loaded());
    }

    // The exit tile closes an open ACS-A280 port, and does nothing when it was never opened.
    auto sdk = Sim("POS_SDK.dll");
    settingsFile.Printer.WinName = "ACS-A280";
    RunPrintStarts(PrintStartPoint::ExitTile, libraries, settingsFile);
    EXPECT_TRUE(sdk->Calls().empty());
    sdk->Answer("POS_Port_OpenA", 4);
    libraries.PosSdk().OpenAcsA280Drawer();
    RunPrintStarts(PrintStartPoint::ExitTile, libraries, settingsFile);
    EXPECT_EQ(sdk->Calls().back(), Call("POS_Port_Close", {4}));
}

} // namespace
} // namespace devices::vendortest
