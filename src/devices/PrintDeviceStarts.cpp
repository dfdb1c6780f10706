#include "devices/PrintDeviceStarts.h"

#include "core/Logging.h"

namespace devices {

namespace {

bool PrintStartAcsA280(const config::TRetailPosConfig &s)
{
    return s.Printer.WinName == "ACS-A280" || s.CashDrawer.Port == "ACS-A280";
}

} // namespace

const std::vector<PrintStartRow> &PrintStartRows()
{
    static const std::vector<PrintStartRow> rows = {
        {PrintStartPoint::ProgramStart, "OpenPrinter iSmart",
         [](const config::TRetailPosConfig &s) { return s.Printer.WinName == "iSmart"; },
         [](VendorLibraryRegistry &l) { l.PosAd("pos_ad_dll.dll").OpenPrinter(); }},
        {PrintStartPoint::ProgramStart, "LoadZqDeviceSdkDll",
         [](const config::TRetailPosConfig &s) { return s.Printer.WinName == "ZQ_J7"; },
         [](VendorLibraryRegistry &l) {
             if (l.LoadZqDeviceSdkDll())
                 l.ZqPrinter().ConnectAtStart();
         }},
        {PrintStartPoint::SaleTile, "LoadYouAnDll",
         [](const config::TRetailPosConfig &s) { return s.Printer.WinName == "YOU_AN"; },
         [](VendorLibraryRegistry &l) { l.LoadYouAnDll(); }},
        {PrintStartPoint::SaleTile, "LoadPosSdkDll", &PrintStartAcsA280,
         [](VendorLibraryRegistry &l) { l.LoadPosSdkDll(); }},
        {PrintStartPoint::SaleTile, "LoadWintecS66Dll",
         [](const config::TRetailPosConfig &s) { return s.Printer.WinName == "WINTEC_SCALC_V2"; },
         [](VendorLibraryRegistry &l) { l.LoadWintecS66Dll(); }},
        {PrintStartPoint::SaleTile, "LoadTpd108Dll",
         [](const config::TRetailPosConfig &s) { return s.PoleDisplay.Port == "ACS-A280"; },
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
            core::LogDebug(std::string("打印设备启动: ") + row.action);
            row.run(libraries);
        }
}

} // namespace devices
