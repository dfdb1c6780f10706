// Labels on the vendor label printers: the iSmart printer, the Bizerba scale's printer (one or
// two) and the Wintec TP806. Each label is exported once as a picture (pos.1.bmp).
#pragma once

#include "devices/printing/vendor/VendorPrintDevices.h"

namespace devices {

//! The copies are not read: the printer prints one label.
void PrintISmartLabel(VendorPrintDevices &devices, platform::printing::IPrintableReport &report);
//! The copies are not read.
void PrintBizerbaLabel(VendorPrintDevices &devices, platform::printing::IPrintableReport &report);
//! The Bizerba scale's printer set for labels (barcode-scale mode: printer mode and paper type
//! 2, then the label layout report/ImgLabelLayout.xml when it is there) or for receipts (1 and
//! 1); each result is logged. VendorPrintError when the library is not loaded; what a call
//! raises passes to the caller.
void SwitchBizerbaPrinterMode(VendorLibraryRegistry &libraries,
                              const std::filesystem::path &programDir,
                              bool labels);
//! Creates the TP806 printer object and opens its USB port on first use (a failed open is tried
//! again on the next label), then prints the label `copies` times, each followed by a form
//! feed. ESC_SDK.dll is loaded here when it is not loaded yet. A failure to create or open
//! raises VendorPrintError after its log line.
void PrintTp806Label(VendorPrintDevices &devices,
                     platform::printing::IPrintableReport &report,
                     int copies);

} // namespace devices
