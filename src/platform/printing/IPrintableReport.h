// What the print paths see of a report: a report that is filled and ready to be prepared, and
// that can export itself as the text lines or the one monochrome picture the receipt printers
// take. The report layer implements it; the print paths of the device layer only use it, so
// neither includes the other.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace platform::printing {

//! The page of a report as the print paths need it.
struct ReportPageSettings
{
    double widthMm = 58;
    //! 0 for an endless roll.
    double heightMm = 0;
    double marginLeftMm = 0;
    double marginTopMm = 0;
    double marginRightMm = 0;
    double marginBottomMm = 0;
    //! Text columns of the roll (32, 42 or 48 for receipts).
    int columns = 32;
    //! Font size in points of the picture output.
    double fontSize = 9;
};

class IPrintableReport
{
public:
    virtual ~IPrintableReport() = default;

    //! Prepares the report (dropping any earlier preparation) and writes its text lines, GBK,
    //! one a line with CR LF, to `path`; returns the lines (GBK bytes). Empty lines are left
    //! out; a barcode becomes the line "BARCODE" followed by its value.
    virtual std::vector<std::string> ExportTextLines(const std::filesystem::path &path) = 0;
    //! Prepares the report and writes its first page as one monochrome BMP picture at
    //! 200 dots per inch to `path` (an existing file is deleted first). False when nothing
    //! could be written.
    virtual bool ExportPicture(const std::filesystem::path &path) = 0;
    //! The copies the template asks for (1 unless it says otherwise; 0 prints nothing).
    virtual int Copies() const = 0;
    virtual ReportPageSettings PageSettings() const = 0;
};

} // namespace platform::printing
