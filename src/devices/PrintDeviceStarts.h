// The vendor devices' starts: which library is loaded or which port opened, at program start,
// after the login, when the cashier opens the sale screen and when the cashier leaves through
// the exit tile, each by the device the settings name (the receipt and label printers, the
// ACS-A280 drawer and display, the scales whose library also prints).
#pragma once

#include "config/PosConfig.h"
#include "devices/vendor/VendorLibraryRegistry.h"

#include <string>
#include <vector>

namespace devices {

enum class PrintStartPoint { ProgramStart, Login, SaleTile, ExitTile };

struct PrintStartRow
{
    PrintStartPoint point;
    //! What the row does (the log names it).
    const char *action;
    bool (*applies)(const config::TRetailPosConfig &settings);
    void (*run)(VendorLibraryRegistry &libraries);
};

//! The rows in the order they run.
const std::vector<PrintStartRow> &PrintStartRows();

//! Runs the rows of one point that apply to the settings.
void RunPrintStarts(PrintStartPoint point,
                    VendorLibraryRegistry &libraries,
                    const config::TRetailPosConfig &settings);

} // namespace devices
