/*
 * Routes a receipt or label by its printer name and runs the print that belongs to it.
 * ReceiptRoute and LabelRow look the name up in two fixed brand tables; PrintReportByBrand and
 * PrintLabelByBrand then act on the answer, sending vendor brands through RunVendor and receipts
 * for port names to the serial or parallel path. Both return true once the print was taken on
 * here, even if it failed, and false when the caller has to print it another way.
 */
#include "devices/printing/BrandDispatch.h"

#include "core/Logging.h"
#include "devices/printing/vendor/LabelPaths.h"
#include "devices/printing/vendor/OtherVendorPrintPaths.h"
#include "devices/printing/vendor/PosAdPrintPaths.h"
#include "platform/ports/PortName.h"

namespace devices {

const std::vector<BrandRow> &ReceiptBrandRows()
{
    // ReceiptRoute and LabelRow hand out pointers to rows, so the tables are static and must not
    // change once built.
    static const std::vector<BrandRow> rows = {
        {"iSmart", "PrintISmartReport"},
        {"Star_iSmart", "PrintStarISmartReport"},
        {"YOU_AN", "PrintYouAnReport"},
        {"DIGI_RM5800", "PrintDigiRm5800Report"},
        {"DIGI_RM5900", "PrintDigiRm5900Report"},
        {"WINTEC_SCALC", "PrintWintecReport"},
        {"WINTEC_SCALC_V2", "PrintWintecV2Report"},
        {"DIBAL CS-1000", "PrintDibalReport"},
        {"ZQ_J7", "PrintZqJ7Report"},
        {"BIZERBA", "PrintBizerbaReport"},
        {"ACS-A280", "PrintAcsA280Report"},
        {"BIZERBA_2PRINT", "PrintBizerbaReport"},
    };
    return rows;
}

const std::vector<BrandRow> &LabelBrandRows()
{
    static const std::vector<BrandRow> rows = {
        {"iSmart", "PrintISmartLabel"},
        {"BIZERBA", "PrintBizerbaLabel"},
        {"BIZERBA_2PRINT", "PrintBizerbaLabel"},
        {"WINTEC_SCALC", "PrintTp806Label"},
        {"WINTEC_SCALC_V2", "PrintTp806Label"},
    };
    return rows;
}

// `row` may be null and is written only for a vendor brand; for the other routes the caller's
// pointer stays as it was.
BrandRoute ReceiptRoute(std::string_view printerName, const BrandRow **row)
{
    for (const BrandRow &candidate : ReceiptBrandRows())
        if (printerName == candidate.key) {
            if (row)
                *row = &candidate;
            return BrandRoute::Vendor;
        }
    // Reached only when no brand key equals the whole name. A name that both port tests accept
    // goes to the serial path, as this test comes first.
    if (platform::IsComName(printerName))
        return BrandRoute::Com;
    if (platform::IsLptName(printerName))
        return BrandRoute::Lpt;
    return BrandRoute::SystemPrinter;
}

const BrandRow *LabelRow(std::string_view labelPrinterName)
{
    for (const BrandRow &candidate : LabelBrandRows())
        if (labelPrinterName == candidate.key)
            return &candidate;
    return nullptr;
}

TBrandPrintDispatch::TBrandPrintDispatch(PortPrintDevices &devices,
                                         std::function<config::TPrinter()> printer,
                                         VendorPrintDevices *vendor)
    : m_devices(devices)
    , m_printer(std::move(printer))
    , m_vendor(vendor)
{}

// `print` runs before this returns, so the callers' lambdas may capture their arguments by
// reference.
void TBrandPrintDispatch::RunVendor(const BrandRow &row,
                                    const std::string &brand,
                                    const std::function<void(VendorPrintDevices &)> &print)
{
    // Stays "-" in the log line unless a VendorPrintError names the library; other exceptions
    // carry only their text.
    std::string library = "-";
    std::string reason;
    try {
        if (!m_vendor)
            throw VendorPrintError("-", "打印库不可用");
        print(*m_vendor);
        return;
    } catch (const VendorPrintError &e) {
        library = e.Library();
        reason = e.Text();
    } catch (const std::exception &e) {
        reason = e.what();
    }
    core::LogError("打印机[" + brand + "]打印失败(" + row.operation + ", " + library
                   + "): " + reason);
    if (m_devices.ShowFailure)
        m_devices.ShowFailure(ReceiptFailedMessage(reason));
}

bool TBrandPrintDispatch::PrintReportByBrand(const std::string &printerName,
                                             platform::printing::IPrintableReport &report,
                                             const std::string &printMode,
                                             bool pictures,
                                             bool defaultTemplate)
{
    const BrandRow *row = nullptr;
    switch (ReceiptRoute(printerName, &row)) {
    case BrandRoute::Vendor:
        RunVendor(*row, printerName, [&](VendorPrintDevices &vendor) {
            // A std::string, so that == compares the characters and not two pointers. The branches
            // below choose by key; the row's `operation` is only logged. A new row in
            // ReceiptBrandRows needs a branch of its own here, or it falls through to the last
            // else, which serves BIZERBA and BIZERBA_2PRINT.
            const std::string key = row->key;
            if (key == "iSmart")
                PrintISmartReport(vendor, report, printMode, pictures);
            else if (key == "Star_iSmart")
                PrintStarISmartReport(vendor, report, printMode, pictures);
            else if (key == "YOU_AN")
                PrintYouAnReport(vendor, report, printMode, pictures);
            else if (key == "DIGI_RM5800")
                PrintDigiRm5800Report(vendor, report, printMode);
            else if (key == "DIGI_RM5900")
                PrintDigiRm5900Report(vendor, report, printMode);
            else if (key == "WINTEC_SCALC")
                PrintWintecReport(vendor, report, printMode, pictures, defaultTemplate);
            else if (key == "WINTEC_SCALC_V2")
                PrintWintecV2Report(vendor, report, printMode, pictures);
            else if (key == "DIBAL CS-1000")
                PrintDibalReport(vendor, report);
            else if (key == "ZQ_J7")
                PrintZqJ7Report(vendor, report, pictures);
            else if (key == "ACS-A280")
                PrintAcsA280Report(vendor, report, printMode);
            else
                PrintBizerbaReport(vendor, report, printMode, pictures);
        });
        return true;
    case BrandRoute::Com: {
        config::TPrinter printer = m_printer();
        // The settings are a copy, so the routed name can replace theirs for this job alone.
        printer.WinName = printerName;
        PrintComReport(m_devices, printer, report);
        return true;
    }
    case BrandRoute::Lpt: {
        config::TPrinter printer = m_printer();
        printer.WinName = printerName;
        // Asked once, so that both trace lines follow the same answer.
        const bool trace = m_devices.PrintTrace && m_devices.PrintTrace();
        if (trace)
            core::LogDebug("开始LPT口打印");
        PrintLptReport(m_devices, printer, report);
        if (trace)
            core::LogDebug("完成LPT口打印");
        return true;
    }
    case BrandRoute::SystemPrinter:
        break;
    }
    return false;
}

bool TBrandPrintDispatch::PrintLabelByBrand(const std::string &printerName,
                                            platform::printing::IPrintableReport &report,
                                            int copies)
{
    // Labels have no port route: a name such as "COM1" finds no row and is answered false.
    const BrandRow *row = LabelRow(printerName);
    if (!row)
        return false;
    RunVendor(*row, printerName, [&](VendorPrintDevices &vendor) {
        // The last else serves WINTEC_SCALC and WINTEC_SCALC_V2, and is the only label print here
        // that takes `copies`.
        const std::string key = row->key;
        if (key == "iSmart")
            PrintISmartLabel(vendor, report);
        else if (key == "BIZERBA" || key == "BIZERBA_2PRINT")
            PrintBizerbaLabel(vendor, report);
        else
            PrintTp806Label(vendor, report, copies);
    });
    return true;
}

} // namespace devices
