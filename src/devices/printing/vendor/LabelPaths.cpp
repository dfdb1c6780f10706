#include "devices/printing/vendor/LabelPaths.h"

#include "core/Format.h"
#include "core/Logging.h"

namespace devices {

namespace {

std::filesystem::path LabelPicture(VendorPrintDevices &devices,
                                   platform::printing::IPrintableReport &report,
                                   const char *brand)
{
    return ExportVendorPicture(report, devices.ProgramDir, brand);
}

} // namespace

void PrintISmartLabel(VendorPrintDevices &devices, platform::printing::IPrintableReport &report)
{
    TPosAdLibrary lib = devices.Libraries.PosAd("pos_ad_dll.dll");
    RequireLoaded(lib.Library());
    const std::filesystem::path label = LabelPicture(devices, report, "iSmart");
    if (label.empty())
        return;
    if (lib.PrintBitmapFile(label, 0).value_or(0) == 240)
        lib.BeginPrint(7);
}

void PrintBizerbaLabel(VendorPrintDevices &devices, platform::printing::IPrintableReport &report)
{
    TBizOposLibrary biz = devices.Libraries.BizOpos();
    RequireLoaded(biz.Library());
    const VendorPrintSettings settings = devices.Settings ? devices.Settings()
                                                          : VendorPrintSettings{};
    const bool dual = settings.WinName == "BIZERBA_2PRINT";
    const std::filesystem::path label = LabelPicture(devices, report, "BIZERBA");
    if (label.empty())
        return;
    const std::string name = dual ? "BizDualPrinterPrintImageOnLabel" : "BizPrintImageOnLabel";
    core::LogInfo("Start " + name);
    const std::int64_t result = biz.PrintImageOnLabel(label, dual).value_or(-1);
    if (result != 0)
        core::LogError(core::Format(name + " : %d", result));
    core::LogInfo(core::Format("End " + name + " : %d", result));
}

void SwitchBizerbaPrinterMode(VendorLibraryRegistry &libraries,
                              const std::filesystem::path &programDir,
                              bool labels)
{
    TBizOposLibrary biz = libraries.BizOpos();
    RequireLoaded(biz.Library());
    const int mode = labels ? 2 : 1;
    core::LogInfo(core::Format("BizSetPrinterMode(%d): %d", mode, biz.SetPrinterMode(mode).value_or(-1)));
    core::LogInfo(core::Format("BizSetPaperType(%d): %d", mode, biz.SetPaperType(mode).value_or(-1)));
    if (!labels)
        return;
    const std::filesystem::path layout = programDir / "report" / "ImgLabelLayout.xml";
    if (std::filesystem::exists(layout))
        core::LogInfo(core::Format("BizSetLabelLayout : %d", biz.SetLabelLayout(layout).value_or(-1)));
}

void PrintTp806Label(VendorPrintDevices &devices,
                     platform::printing::IPrintableReport &report,
                     int copies)
{
    TEscSdkLibrary &esc = devices.Libraries.EscSdk();
    if (!esc.Library().Loaded())
        devices.Libraries.LoadEscSdkDll();
    RequireLoaded(esc.Library());
    if (!esc.Created()) {
        const std::int64_t created = esc.PrinterCreator("TP806").value_or(-1);
        if (created != 0) {
            core::LogInfo("ERROR CREATE:" + std::to_string(created));
            throw VendorPrintError("ESC_SDK.dll", "ERROR CREATE:" + std::to_string(created));
        }
    }
    if (!esc.PortIsOpen()) {
        if (esc.PortOpen("USB").value_or(-1) != 0) {
            core::LogInfo("ERROR OPEN");
            throw VendorPrintError("ESC_SDK.dll", "ERROR OPEN");
        }
        esc.SetPortOpen(true);
    }
    const std::filesystem::path label = LabelPicture(devices, report, "WINTEC_SCALC");
    if (label.empty())
        return;
    for (int copy = 0; copy < copies; ++copy) {
        core::LogInfo("Start WintecPrinterPrintImageOnLabel");
        const std::int64_t result = esc.PrintImage(label).value_or(-1);
        if (result != 0)
            core::LogError(core::Format("WintecPrinterPrintImageOnLabel : %d", result));
        esc.DirectIO(std::string(1, '\x0c'));
        core::LogInfo(core::Format("End WintecPrinterPrintImageOnLabel : %d", result));
    }
}

} // namespace devices
