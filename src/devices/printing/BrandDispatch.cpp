#include "devices/printing/BrandDispatch.h"

#include "core/Logging.h"
#include "platform/ports/PortName.h"

namespace devices {

const std::vector<BrandRow> &ReceiptBrandRows()
{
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

BrandRoute ReceiptRoute(std::string_view printerName, const BrandRow **row)
{
    for (const BrandRow &candidate : ReceiptBrandRows())
        if (printerName == candidate.key) {
            if (row)
                *row = &candidate;
            return BrandRoute::Vendor;
        }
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
                                         std::function<config::TPrinter()> printer)
    : m_devices(devices)
    , m_printer(std::move(printer))
{}

void TBrandPrintDispatch::VendorMissing(const BrandRow &row, const std::string &brand)
{
    const std::string reason = "打印机[" + brand + "]的打印库不可用(" + row.operation + ")";
    core::LogError(reason);
    if (m_devices.ShowFailure)
        m_devices.ShowFailure(ReceiptFailedMessage(reason));
}

bool TBrandPrintDispatch::PrintReportByBrand(const std::string &printerName,
                                             platform::printing::IPrintableReport &report,
                                             const std::string &,
                                             bool,
                                             bool)
{
    const BrandRow *row = nullptr;
    switch (ReceiptRoute(printerName, &row)) {
    case BrandRoute::Vendor:
        VendorMissing(*row, printerName);
        return true;
    case BrandRoute::Com: {
        config::TPrinter printer = m_printer();
        printer.WinName = printerName;
        PrintComReport(m_devices, printer, report);
        return true;
    }
    case BrandRoute::Lpt: {
        config::TPrinter printer = m_printer();
        printer.WinName = printerName;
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
                                            platform::printing::IPrintableReport &)
{
    const BrandRow *row = LabelRow(printerName);
    if (!row)
        return false;
    VendorMissing(*row, printerName);
    return true;
}

} // namespace devices
