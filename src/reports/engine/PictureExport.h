// The picture output of a prepared report: the same output items drawn with QPainter in the
// CJK font on a grid of the page's text columns, so that a text-mode template looks on paper
// as it does on a receipt printer. Barcodes and QR codes are zint pictures; picture files are
// scaled to the width they are given.
#pragma once

#include "reports/engine/PreparedReport.h"

#include <QImage>

#include <filesystem>
#include <string>
#include <vector>

namespace reports {

//! The resolution of the receipt pictures (pos.1.bmp).
inline constexpr int kReceiptPictureDpi = 200;

class ReceiptPictureExport
{
public:
    //! Relative picture files are found in `pictureFolder` (the program folder by default).
    explicit ReceiptPictureExport(std::filesystem::path pictureFolder = {});

    //! Every page; an endless roll is one page as long as its content.
    std::vector<QImage> RenderPages(const PreparedReport &report, int dpi, bool monochrome) const;
    //! The first page (a white page when there is nothing to draw).
    QImage RenderFirstPage(const PreparedReport &report, int dpi, bool monochrome) const;

    //! pos.1.bmp: deletes the file first (a failure to delete is ignored), then writes the
    //! first page, monochrome, at 200 dots per inch. False when it cannot be written.
    bool ExportBmp(const PreparedReport &report, const std::filesystem::path &path) const;
    //! A PDF file, one PDF page per page of the report, each of the paper's width.
    bool ExportPdf(const PreparedReport &report, const std::filesystem::path &path) const;
    //! Prints on the named printer (a CUPS destination) with the given copies; the system's
    //! default printer is never changed. False, with an ERROR line, when the printer is not
    //! there or the job cannot start.
    bool PrintTo(const PreparedReport &report, const std::string &printerName, int copies) const;

    //! Page width in pixels at a resolution: 58 mm at 200 dpi is 457.
    static int PixelsOf(double mm, double dpi);

private:
    std::filesystem::path m_pictureFolder;
};

} // namespace reports
