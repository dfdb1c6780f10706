// The text output of a prepared report: one GBK line per output line, no empty lines, no page
// breaks. A barcode becomes the two lines "BARCODE" and its value, the marker the serial and
// parallel print paths turn into the printer's barcode command; QR codes and pictures are
// left out. A positioned template (a shelf tag) has no lines: the text output refuses it.
#pragma once

#include "reports/engine/PreparedReport.h"

#include <filesystem>
#include <string>
#include <vector>

namespace reports {

inline constexpr const char *kBarcodeMarker = "BARCODE";
//! Why a positioned template gives no text lines.
inline constexpr const char *kPositionedTextRefusal =
    "定位排版的报表（如价签）不能按文本打印，请在图片打印机或系统打印机上打印";

class ReceiptTextExport
{
public:
    //! The lines, UTF-8, trailing blanks removed. A positioned report raises core::Exception
    //! with kPositionedTextRefusal (nothing is written).
    static std::vector<std::string> Lines(const PreparedReport &report);
    //! The lines in GBK (a character GBK cannot hold becomes "?").
    static std::vector<std::string> GbkLines(const PreparedReport &report);
    //! Writes the GBK lines with CR LF to `path` (pos.txt) and returns them. The file is a
    //! work file, rewritten in place without waiting for the disk; on a failure to write,
    //! core::Exception is raised.
    static std::vector<std::string> ExportText(const PreparedReport &report,
                                               const std::filesystem::path &path);
};

} // namespace reports
