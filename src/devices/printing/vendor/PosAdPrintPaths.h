// Receipts on the pos_ad printer family: iSmart, Star_iSmart, YOU_AN, WINTEC_SCALC and
// WINTEC_SCALC_V2. In text mode the receipt's text lines go out in blocks, a "BARCODE" marker
// and its value becoming a Code 128 picture between them, followed by feed lines and the
// receipt's picture files; in picture mode the receipt goes out as one picture. The five paths
// differ only in the rows of one table, which the same code walks.
#pragma once

#include "devices/printing/vendor/VendorPrintDevices.h"

#include <string>

namespace devices {

//! Deletes pos.1.bmp and pos.text of the configured folder; nothing when it is empty or absent.
void ClearISmartSystemFiles(const std::filesystem::path &folder);

void PrintISmartReport(VendorPrintDevices &devices,
                       platform::printing::IPrintableReport &report,
                       const std::string &printMode,
                       bool pictures);
void PrintStarISmartReport(VendorPrintDevices &devices,
                           platform::printing::IPrintableReport &report,
                           const std::string &printMode,
                           bool pictures);
void PrintYouAnReport(VendorPrintDevices &devices,
                      platform::printing::IPrintableReport &report,
                      const std::string &printMode,
                      bool pictures);
//! `extraFeed`: two more feed lines after the text for the "WINTEC_S66" scale system. Errors
//! are logged "WintecPrint ERROR" and passed on.
void PrintWintecReport(VendorPrintDevices &devices,
                       platform::printing::IPrintableReport &report,
                       const std::string &printMode,
                       bool pictures,
                       bool extraFeed);
void PrintWintecV2Report(VendorPrintDevices &devices,
                         platform::printing::IPrintableReport &report,
                         const std::string &printMode,
                         bool pictures);

} // namespace devices
