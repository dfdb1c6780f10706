// The print dispatch by printer brand: a receipt or label goes to the brand printer, scale
// printer or port that the configured printer name names. The device layer implements it; the
// report layer asks it first and prints through the system's printers only when it answers
// false.
#pragma once

#include "platform/printing/IPrintableReport.h"

#include <string>

namespace platform::printing {

//! The print modes of the report records.
inline constexpr const char *kTextPrintMode = "按文本方式打印";
inline constexpr const char *kPicturePrintMode = "按图片方式打印";

class IBrandPrintDispatch
{
public:
    virtual ~IBrandPrintDispatch() = default;

    //! Prints the report when `printerName` names a brand printer or a port and answers true;
    //! false leaves the report to the caller. `printMode` "按图片方式打印" prints it as one
    //! picture, anything else as text; `pictures` false leaves out the receipt's picture
    //! files; `defaultTemplate` tells that the print form's built-in template is printing.
    virtual bool PrintReportByBrand(const std::string &printerName,
                                    IPrintableReport &report,
                                    const std::string &printMode,
                                    bool pictures,
                                    bool defaultTemplate) = 0;
    //! As PrintReportByBrand, for the label printers; `copies` labels where the printer
    //! prints copies.
    virtual bool PrintLabelByBrand(const std::string &printerName,
                                   IPrintableReport &report,
                                   int copies) = 0;
};

} // namespace platform::printing
