/*
 * Keeps the starts of the vendor devices in one table and runs those that belong to a given
 * moment. Each row joins a start point, a name for the log, a test on the settings and an action
 * on the library registry. RunPrintStarts walks the table from top to bottom and runs the action
 * where both the point and the test fit, so the order of the rows is the order of the starts.
 * Tests and actions are plain function pointers, so a lambda in a row cannot capture anything.
 */
#include "devices/PrintDeviceStarts.h"

#include "core/Logging.h"

namespace devices {

namespace {

// One device can be both printer and drawer, so either setting is enough. The loads at program
// start and at the sale tile and the port's close at the exit tile share this test; a change here
// moves all three together.
bool PrintStartAcsA280(const config::TRetailPosConfig &s)
{
    return s.Printer.WinName == "ACS-A280" || s.CashDrawer.Port == "ACS-A280";
}

bool DisplayStartAcsA280(const config::TRetailPosConfig &s)
{
    return s.PoleDisplay.Port == "ACS-A280";
}

bool PrintStartYouAn(const config::TRetailPosConfig &s)
{
    return s.Printer.WinName == "YOU_AN";
}

bool StartFreshStar(const config::TRetailPosConfig &s)
{
    return s.SCalc.CalcType == "Star_iSmart";
}

// Three settings can ask for the same library: the till model, the scale and the printer. This
// wide test serves the login row only; the sale tile row below tests just the printer name, as
// StartSaleDevices matches the other two by its own table.
bool StartWintecS66(const config::TRetailPosConfig &s)
{
    return s.SCalc.SystemType == "WINTEC_S66_NEW" || s.SCalc.CalcType == "WINTEC_SCALC_V2"
           || s.Printer.WinName == "WINTEC_SCALC_V2";
}

} // namespace

const std::vector<PrintStartRow> &PrintStartRows()
{
    // Built on the first call and kept, so the returned reference stays good for later callers.
    static const std::vector<PrintStartRow> rows = {
        {PrintStartPoint::ProgramStart, "OpenPrinter iSmart",
         [](const config::TRetailPosConfig &s) { return s.Printer.WinName == "iSmart"; },
         [](VendorLibraryRegistry &l) { l.PosAd("pos_ad_dll.dll").OpenPrinter(); }},
        {PrintStartPoint::ProgramStart, "LoadZqDeviceSdkDll",
         [](const config::TRetailPosConfig &s) { return s.Printer.WinName == "ZQ_J7"; },
         [](VendorLibraryRegistry &l) {
             // The printer is only connected when its library has loaded.
             if (l.LoadZqDeviceSdkDll())
                 l.ZqPrinter().ConnectAtStart();
         }},
        // Loaded once at program start, so that a receipt, the drawer or the display of these
        // devices works before the sale screen was first opened, and tried again there (a
        // library that was missing at the start may have been put beside the program since).
        {PrintStartPoint::ProgramStart, "LoadPosSdkDll", &PrintStartAcsA280,
         [](VendorLibraryRegistry &l) { l.LoadPosSdkDll(); }},
        {PrintStartPoint::ProgramStart, "LoadTpd108Dll", &DisplayStartAcsA280,
         [](VendorLibraryRegistry &l) { l.LoadTpd108Dll(); }},
        {PrintStartPoint::ProgramStart, "LoadFreshStarDll", &StartFreshStar,
         [](VendorLibraryRegistry &l) { l.LoadFreshStarDll(); }},
        {PrintStartPoint::ProgramStart, "LoadYouAnDll", &PrintStartYouAn,
         [](VendorLibraryRegistry &l) { l.LoadYouAnDll(); }},
        // The S66 library is loaded at the login as well as at the sale tile.
        {PrintStartPoint::Login, "LoadWintecS66Dll", &StartWintecS66,
         [](VendorLibraryRegistry &l) { l.LoadWintecS66Dll(); }},
        {PrintStartPoint::SaleTile, "LoadYouAnDll", &PrintStartYouAn,
         [](VendorLibraryRegistry &l) { l.LoadYouAnDll(); }},
        {PrintStartPoint::SaleTile, "LoadPosSdkDll", &PrintStartAcsA280,
         [](VendorLibraryRegistry &l) { l.LoadPosSdkDll(); }},
        {PrintStartPoint::SaleTile, "LoadWintecS66Dll",
         [](const config::TRetailPosConfig &s) { return s.Printer.WinName == "WINTEC_SCALC_V2"; },
         [](VendorLibraryRegistry &l) { l.LoadWintecS66Dll(); }},
        {PrintStartPoint::SaleTile, "LoadTpd108Dll", &DisplayStartAcsA280,
         [](VendorLibraryRegistry &l) { l.LoadTpd108Dll(); }},
        {PrintStartPoint::SaleTile, "LoadEscSdkDll",
         [](const config::TRetailPosConfig &s) { return s.Printer.LabelWinName == "WINTEC_SCALC"; },
         [](VendorLibraryRegistry &l) { l.LoadEscSdkDll(); }},
        {PrintStartPoint::ExitTile, "CloseAcsA280Port", &PrintStartAcsA280,
         [](VendorLibraryRegistry &l) { l.PosSdk().CloseAcsA280Port(); }},
    };
    return rows;
}

void RunPrintStarts(PrintStartPoint point,
                    VendorLibraryRegistry &libraries,
                    const config::TRetailPosConfig &settings)
{
    for (const PrintStartRow &row : PrintStartRows())
        if (row.point == point && row.applies(settings)) {
            // Logged before the action runs, so that the log names the row even when its action
            // does not come back.
            core::LogDebug(std::string("打印设备启动: ") + row.action);
            row.run(libraries);
        }
}

} // namespace devices
