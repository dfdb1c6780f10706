// The system's default printer as the receipt's driver log names it: the default queue of the
// print system. Reading it never changes it.
#pragma once

#include "platform/printing/ISpooler.h"

#include <string>

namespace params {

//! The default queue's name; empty when there is none or the print system cannot be reached.
std::string GetDefaultWindowsPrinterName(platform::ISpooler &spooler);

} // namespace params
