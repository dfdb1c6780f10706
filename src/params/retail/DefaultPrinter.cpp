/*
 * Asks the spooler for its default destination and turns none into an empty name.
 */
#include "params/retail/DefaultPrinter.h"

namespace params {

std::string GetDefaultWindowsPrinterName(platform::ISpooler &spooler)
{
    return spooler.DefaultDestination().value_or(std::string());
}

} // namespace params
