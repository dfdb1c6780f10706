// Where a receipt or label goes by the printer name of the settings: the scale-integrated and
// vendor printers by their whole, case-sensitive keys, then any name holding "COM" or "LPT" to
// the port paths; anything else is left to the report layer's system printers. A vendor print
// that cannot be done (its library absent, a call raising, the scale connector not connected)
// answers handled, logs an ERROR line naming the brand and the library and shows the receipt
// failure message, so nothing goes unprinted unnoticed and nothing prints twice.
#pragma once

#include "config/PosConfig.h"
#include "devices/printing/PortReceipts.h"
#include "devices/printing/vendor/VendorPrintDevices.h"
#include "platform/printing/IBrandPrintDispatch.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace devices {

enum class BrandRoute { Vendor, Com, Lpt, SystemPrinter };

struct BrandRow
{
    const char *key;
    //! The print operation of the brand (named in the log).
    const char *operation;
};

//! The receipt brands in the order they are tested.
const std::vector<BrandRow> &ReceiptBrandRows();
//! The label brands in the order they are tested.
const std::vector<BrandRow> &LabelBrandRows();

//! The receipt route of a printer name, and the vendor row when it is one.
BrandRoute ReceiptRoute(std::string_view printerName, const BrandRow **row = nullptr);
//! The label row of a label printer name; null when the report layer prints it.
const BrandRow *LabelRow(std::string_view labelPrinterName);

class TBrandPrintDispatch final : public platform::printing::IBrandPrintDispatch
{
public:
    //! `printer` answers the printer section of the running settings; without `vendor` every
    //! vendor print fails as one whose library is absent.
    TBrandPrintDispatch(PortPrintDevices &devices,
                        std::function<config::TPrinter()> printer,
                        VendorPrintDevices *vendor = nullptr);

    bool PrintReportByBrand(const std::string &printerName,
                            platform::printing::IPrintableReport &report,
                            const std::string &printMode,
                            bool pictures,
                            bool defaultTemplate) override;
    bool PrintLabelByBrand(const std::string &printerName,
                           platform::printing::IPrintableReport &report,
                           int copies) override;

private:
    //! Runs one vendor print; a failure is logged and shown, never passed on.
    void RunVendor(const BrandRow &row,
                   const std::string &brand,
                   const std::function<void(VendorPrintDevices &)> &print);

    PortPrintDevices &m_devices;
    std::function<config::TPrinter()> m_printer;
    VendorPrintDevices *m_vendor;
};

} // namespace devices
