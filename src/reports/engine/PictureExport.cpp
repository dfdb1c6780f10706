/*
 * Turns a prepared report into pictures, PDF pages or printer output. Page settings and a
 * resolution first give a pixel grid, then the layout places the report's items on pages in that
 * grid, and one painting routine draws those pages on whichever device is open. The bitmap export
 * goes through in-memory images, while PDF and printer are painted directly. Placed items point
 * back into the report, so the report has to stay alive and unchanged until painting is done.
 */
#include "reports/engine/PictureExport.h"

#include "core/Logging.h"
#include "platform/ProgramDir.h"
#include "reports/engine/BandEngine.h"
#include "reports/engine/Symbols.h"
#include "ui/ScreenRender.h"

#include <QFont>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>

#include <algorithm>
#include <cmath>
#include <system_error>

namespace reports {

namespace {

constexpr double kDefaultBarcodeMm = 10;
constexpr double kDefaultQrMm = 20;

// One item with its final position in grid pixels. A null item means there is nothing to draw, and
// the layout drops it; the picture stays empty for texts.
struct Placed
{
    const OutputItem *item = nullptr;
    QRectF box;
    QImage picture;
};

// The content bottom is 0 until something takes up height on the page. It decides whether a page
// break is allowed and how long an endless page becomes.
struct Page
{
    std::vector<Placed> placed;
    double contentBottom = 0;
};

//! The grid of one resolution: page, margins, columns and the font that fits them.
struct Grid
{
    double dpi = kReceiptPictureDpi;
    int pageWidth = 0;
    int pageHeight = 0; // 0: endless
    double left = 0;
    double top = 0;
    double bottom = 0;
    double column = 1;
    int fontPixels = 10;
    double lineHeight = 12;
    //! The page's font size in points: placed texts of no size of their own.
    double pageFontSize = 9;

    // Millimetres to pixels, unrounded: 10 mm at 254 dpi are 100 pixels.
    double Mm(double mm) const { return mm / 25.4 * dpi; }
};

// Example at 254 dpi: a page 80 mm wide with side margins of 4 mm has 800 - 40 - 40 = 720 pixels
// for text. With 48 columns a column is 15 pixels, so the font is at most 30 pixels high and a
// line takes 38.
Grid GridOf(const PageSettings &page, double dpi)
{
    Grid grid;
    grid.dpi = dpi;
    grid.pageWidth = ReceiptPictureExport::PixelsOf(page.widthMm, dpi);
    grid.pageHeight = page.heightMm > 0 ? ReceiptPictureExport::PixelsOf(page.heightMm, dpi) : 0;
    grid.left = grid.Mm(page.marginLeftMm);
    grid.top = grid.Mm(page.marginTopMm);
    grid.bottom = grid.Mm(page.marginBottomMm);
    // The lower bounds here and below keep the column width positive when margins eat up the page
    // or the column count is 0.
    const double content = std::max(1.0, grid.pageWidth - grid.left - grid.Mm(page.marginRightMm));
    grid.column = content / std::max(1, page.columns);
    // A Chinese character fills two columns: the font may not be wider than that.
    const double wanted = page.fontSize > 0 ? page.fontSize / 72.0 * dpi : 2 * grid.column;
    // A requested font size is only an upper wish: 9 points at 254 dpi would be 31.75 pixels, but
    // with columns of 15 pixels it is held to 30, so that neighbouring characters do not overlap.
    grid.fontPixels = std::max(4, static_cast<int>(std::floor(std::min(wanted, 2 * grid.column))));
    grid.lineHeight = std::ceil(grid.fontPixels * 1.25);
    grid.pageFontSize = page.fontSize > 0 ? page.fontSize : 9;
    return grid;
}

QImage Monochrome(const QImage &image)
{
    // Threshold conversion makes each pixel plain black or white; a dither pattern would break up
    // bars and thin strokes.
    return image.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither | Qt::MonoOnly);
}

// Places the report's items from top to bottom. It holds references to the report, the grid and
// the folder, so these must outlive it, but the pages it returns refer to the report alone.
class Layout
{
public:
    Layout(const PreparedReport &report, const Grid &grid, const std::filesystem::path &folder)
        : m_report(report)
        , m_grid(grid)
        , m_folder(folder)
    {}

    std::vector<Page> Run()
    {
        // There is at least one page even for an empty report; the callers rely on this when they
        // take the first one.
        std::vector<Page> pages(1);
        double y = m_grid.top;
        // The top of the positioned band record being placed.
        double bandTop = m_grid.top;
        // Starts a new page when the next piece would reach into the bottom margin. With a page of
        // 1000 pixels, a bottom margin of 40 and y at 950, a line of 38 ends at 988, beyond 960,
        // and moves on. A page without content is kept, so a piece taller than the page gets a
        // page to itself and leaves no blank one before it.
        const auto room = [&](double height) {
            if (m_grid.pageHeight > 0 && y + height > m_grid.pageHeight - m_grid.bottom
                && pages.back().contentBottom > 0) {
                pages.emplace_back();
                y = m_grid.top;
            }
        };
        for (const OutputItem &item : m_report.items) {
            // A band record takes up its whole height at once. The placed objects that follow it
            // in the list hang from its top and do not move y, so the record has to come before
            // its objects.
            if (item.kind == OutputItem::Kind::Band) {
                const double height = m_grid.Mm(item.heightMm);
                room(height);
                // Taken after the room check, which may have moved y to the top of a new page.
                bandTop = y;
                y += height;
                pages.back().contentBottom = y;
                continue;
            }
            if (item.placed) {
                Placed placed = PlaceInBand(item, bandTop);
                if (placed.item != nullptr)
                    pages.back().placed.push_back(std::move(placed));
                continue;
            }
            Placed placed = Place(item);
            if (placed.item == nullptr)
                continue;
            const double height = placed.box.height();
            // The room check has to run before the box gets its top, because it can change both y
            // and the page that receives the item.
            room(height);
            placed.box.moveTop(y);
            y += height;
            pages.back().contentBottom = y;
            pages.back().placed.push_back(std::move(placed));
        }
        return pages;
    }

private:
    //! The left edge of a picture `width` wide, aligned in the box.
    static double AlignedIn(const QRectF &box, Align align, double width)
    {
        // A picture wider than the box has no spare room and starts at the left edge. For example,
        // 120 pixels centred in 200 leave 80 spare and start 40 in.
        const double spare = std::max(0.0, box.width() - width);
        if (align == Align::Right)
            return box.left() + spare;
        if (align == Align::Center)
            return box.left() + spare / 2;
        return box.left();
    }

    //! An object of a positioned band in its box: texts fill it, symbols and pictures are
    //! scaled into it.
    Placed PlaceInBand(const OutputItem &item, double bandTop) const
    {
        Placed placed;
        placed.item = &item;
        const QRectF box(m_grid.left + m_grid.Mm(item.leftMm),
                         bandTop + m_grid.Mm(item.topMm),
                         std::max(1.0, m_grid.Mm(item.widthMm)),
                         std::max(1.0, m_grid.Mm(item.heightMm)));
        // Scaling needs whole pixels, and a side of 0 would give a null image.
        const int boxWidth = std::max(1, static_cast<int>(box.width()));
        const int boxHeight = std::max(1, static_cast<int>(box.height()));
        switch (item.kind) {
        case OutputItem::Kind::Text:
        case OutputItem::Kind::Band:
            placed.box = box;
            return placed;
        case OutputItem::Kind::Barcode: {
            const QImage symbol = DrawSymbolImage(item.barcode == BarcodeKind::Ean13
                                                      ? platform::symbols::Symbology::Ean13
                                                      : platform::symbols::Symbology::Code128,
                                                  item.value);
            if (symbol.isNull())
                return {};
            // Whole pixels per module keep the bars readable when the box allows it.
            const int factor = boxWidth / symbol.width();
            // A symbol 95 pixels wide in a box of 250 is doubled to 190, and the rest is left to
            // the alignment. In a box of 80 the factor is 0 and the symbol is squeezed to the 80
            // pixels.
            placed.picture = symbol.scaled(factor > 0 ? symbol.width() * factor : boxWidth,
                                           boxHeight,
                                           Qt::IgnoreAspectRatio,
                                           Qt::FastTransformation);
            break;
        }
        case OutputItem::Kind::Qr: {
            const QImage symbol = DrawSymbolImage(platform::symbols::Symbology::QrCode, item.value);
            if (symbol.isNull())
                return {};
            // The shorter side of the box decides, so the symbol stays square.
            const int side = std::min(boxWidth, boxHeight);
            placed.picture =
                symbol.scaled(side, side, Qt::IgnoreAspectRatio, Qt::FastTransformation);
            break;
        }
        case OutputItem::Kind::Picture: {
            QImage picture;
            // Here the picture comes from bytes the item already carries; the folder matters only
            // for pictures outside positioned bands.
            if (item.pictureData)
                picture.loadFromData(reinterpret_cast<const uchar *>(item.pictureData->data()),
                                     static_cast<int>(item.pictureData->size()));
            if (picture.isNull())
                return {}; // a missing picture is left out
            placed.picture = picture.scaled(
                boxWidth, boxHeight, Qt::KeepAspectRatio, Qt::SmoothTransformation);
            break;
        }
        }
        // The box shrinks to the scaled picture, since painting uses only its top left corner.
        // Alignment is horizontal; the picture stays at the top of its box.
        placed.box = QRectF(AlignedIn(box, item.align, placed.picture.width()),
                            box.top(),
                            placed.picture.width(),
                            placed.picture.height());
        return placed;
    }

    double CellLeft(const OutputItem &item) const
    {
        return m_grid.left + item.column * m_grid.column;
    }
    double CellWidth(const OutputItem &item) const
    {
        // A width of 0 means the rest of the line: with 48 columns, a cell starting at column 10
        // is 38 wide.
        const int width = item.width > 0 ? item.width : m_report.page.columns - item.column;
        return std::max(1.0, width * m_grid.column);
    }

    double Aligned(const OutputItem &item, double width) const
    {
        const double spare = std::max(0.0, CellWidth(item) - width);
        if (item.align == Align::Right)
            return CellLeft(item) + spare;
        if (item.align == Align::Center)
            return CellLeft(item) + spare / 2;
        return CellLeft(item);
    }

    // Measures an item that flows down the page. The box gets its horizontal place and its height,
    // with the top left at 0 for Run to fill in.
    Placed Place(const OutputItem &item) const
    {
        Placed placed;
        placed.item = &item;
        switch (item.kind) {
        case OutputItem::Kind::Text:
        case OutputItem::Kind::Band:
            // A text line reaches from the left margin to the page edge; its spans carry their own
            // columns, so the item's cell is not used.
            placed.box = QRectF(m_grid.left, 0, m_grid.pageWidth - m_grid.left, m_grid.lineHeight);
            return placed;
        case OutputItem::Kind::Barcode: {
            const QImage symbol = DrawSymbolImage(item.barcode == BarcodeKind::Ean13
                                                      ? platform::symbols::Symbology::Ean13
                                                      : platform::symbols::Symbology::Code128,
                                                  item.value);
            if (symbol.isNull())
                return {};
            // Whole pixels per module keep the bars readable.
            const int factor = std::max(1, static_cast<int>(CellWidth(item) / symbol.width()));
            // The factor is at least 1, so a symbol wider than its cell keeps its full width and
            // runs past the cell, where a positioned one would be squeezed. A 95 pixel symbol in a
            // cell of 300 is tripled to 285.
            const int height = std::max(
                1, static_cast<int>(m_grid.Mm(item.sizeMm > 0 ? item.sizeMm : kDefaultBarcodeMm)));
            placed.picture = symbol.scaled(
                symbol.width() * factor, height, Qt::IgnoreAspectRatio, Qt::FastTransformation);
            break;
        }
        case OutputItem::Kind::Qr: {
            const QImage symbol = DrawSymbolImage(platform::symbols::Symbology::QrCode, item.value);
            if (symbol.isNull())
                return {};
            // The cell width limits the symbol as well as the size in millimetres, whichever is
            // smaller.
            const int side = std::max(
                1,
                static_cast<int>(std::min(
                    CellWidth(item), m_grid.Mm(item.sizeMm > 0 ? item.sizeMm : kDefaultQrMm))));
            placed.picture =
                symbol.scaled(side, side, Qt::IgnoreAspectRatio, Qt::FastTransformation);
            break;
        }
        case OutputItem::Kind::Picture: {
            std::filesystem::path path(item.file);
            if (path.is_relative())
                path = m_folder / path;
            QImage picture(QString::fromStdString(path.string()));
            if (picture.isNull())
                return {}; // a missing picture is left out
            const double width = CellWidth(item);
            // The size is a height, and the cell width still caps the result. At 254 dpi a picture
            // of 400 x 200 with 10 mm becomes 200 x 100, and in a cell of 150 it is reduced again
            // to 150 x 75.
            if (item.sizeMm > 0) {
                const int height = std::max(1, static_cast<int>(m_grid.Mm(item.sizeMm)));
                placed.picture = picture.scaledToHeight(height, Qt::SmoothTransformation);
                if (placed.picture.width() > width)
                    placed.picture = placed.picture.scaledToWidth(static_cast<int>(width),
                                                                  Qt::SmoothTransformation);
            } else {
                // Without a size the picture fills the cell's width, enlarged if need be, and its
                // height follows from its proportions.
                placed.picture =
                    picture.scaledToWidth(static_cast<int>(width), Qt::SmoothTransformation);
            }
            break;
        }
        }
        placed.box = QRectF(Aligned(item, placed.picture.width()),
                            0,
                            placed.picture.width(),
                            placed.picture.height());
        return placed;
    }

    const PreparedReport &m_report;
    const Grid &m_grid;
    const std::filesystem::path &m_folder;
};

// Draws each character centred in its own cell, not the span as one string, so columns line up
// whatever the font's real character widths are. In a span at column 3, "A中" puts A in column 3
// and 中 in columns 4 and 5.
void PaintText(QPainter &painter, const Grid &grid, const OutputItem &item, const QRectF &box)
{
    QFont font(QString::fromLatin1(ui::kCjkFontFamily));
    font.setPixelSize(grid.fontPixels);
    // Hard edges survive the later conversion to black and white; grey edge pixels would be
    // thresholded into ragged strokes.
    font.setStyleStrategy(QFont::NoAntialias);
    for (const TextSpan &span : item.spans) {
        // Skipping a span does not shift the ones after it, because each starts at its own column.
        if (!span.printable)
            continue;
        font.setBold(span.bold);
        painter.setFont(font);
        int column = span.column;
        for (std::size_t at = 0; at < span.text.size();) {
            // The length is cut to what is left, so a character broken off at the end of the text
            // does not carry the position past it.
            const std::size_t length = std::min(
                Utf8CharLength(static_cast<unsigned char>(span.text[at])), span.text.size() - at);
            const std::string character = span.text.substr(at, length);
            at += length;
            const int width = static_cast<unsigned char>(character[0]) < 0x80 ? 1 : 2;
            // A space draws nothing but still moves the column on.
            if (character != " ") {
                const QRectF cell(
                    grid.left + column * grid.column, box.top(), width * grid.column, box.height());
                painter.drawText(cell, Qt::AlignCenter, QString::fromStdString(character));
            }
            column += width;
        }
    }
}

//! A text of a positioned band: its own size and weight, aligned in its box, wrapped when it
//! says so, and cut at the box.
void PaintPlacedText(QPainter &painter, const Grid &grid, const OutputItem &item, const QRectF &box)
{
    QFont font(QString::fromLatin1(ui::kCjkFontFamily));
    const double points = item.fontSize > 0 ? item.fontSize : grid.pageFontSize;
    // Unlike column text, this size is not limited by the column width: 9 points at 254 dpi give
    // 32 pixels.
    font.setPixelSize(std::max(4, static_cast<int>(std::lround(points / 72.0 * grid.dpi))));
    font.setBold(item.bold);
    font.setStyleStrategy(QFont::NoAntialias);
    int flags = Qt::AlignTop | (item.wrap ? Qt::TextWordWrap : Qt::TextSingleLine);
    flags |= item.align == Align::Right    ? Qt::AlignRight
             : item.align == Align::Center ? Qt::AlignHCenter
                                           : Qt::AlignLeft;
    // The clip must not outlast this text, or the items painted after it would be cut to this box.
    painter.save();
    painter.setFont(font);
    painter.setClipRect(box);
    painter.drawText(box, flags, QString::fromStdString(item.line));
    painter.restore();
}

void PaintPage(QPainter &painter, const Grid &grid, const Page &page)
{
    painter.setPen(Qt::black);
    for (const Placed &placed : page.placed) {
        // An item that does not print has still taken its place in the layout, so the others stay
        // where they are.
        if (!placed.item->printable)
            continue;
        // Whatever is not text has a scaled picture by now: band records are never put on a page,
        // and items without a picture were dropped.
        if (placed.item->kind == OutputItem::Kind::Text && placed.item->placed)
            PaintPlacedText(painter, grid, *placed.item, placed.box);
        else if (placed.item->kind == OutputItem::Kind::Text)
            PaintText(painter, grid, *placed.item, placed.box);
        else
            painter.drawImage(placed.box.topLeft(), placed.picture);
    }
}

// An endless page ends below its content plus the bottom margin. The content bottom is measured
// from the page's upper edge, so the top margin is already in it.
int PageHeightOf(const Grid &grid, const Page &page)
{
    if (grid.pageHeight > 0)
        return grid.pageHeight;
    return std::max(1, static_cast<int>(std::ceil(page.contentBottom + grid.bottom)));
}

} // namespace

ReceiptPictureExport::ReceiptPictureExport(std::filesystem::path pictureFolder)
    : m_pictureFolder(pictureFolder.empty() ? platform::ProgramDir() : std::move(pictureFolder))
{}

int ReceiptPictureExport::PixelsOf(double mm, double dpi)
{
    // Rounds to the nearest pixel and never gives 0: 80 mm at 203 dpi are 639.4, so 639.
    return std::max(1, static_cast<int>(std::lround(mm / 25.4 * dpi)));
}

std::vector<QImage>
ReceiptPictureExport::RenderPages(const PreparedReport &report, int dpi, bool monochrome) const
{
    const Grid grid = GridOf(report.page, dpi);
    std::vector<QImage> images;
    for (const Page &page : Layout(report, grid, m_pictureFolder).Run()) {
        QImage image(grid.pageWidth, PageHeightOf(grid, page), QImage::Format_RGB32);
        // Stores the resolution in the image, so that its size on paper can be worked out from its
        // pixels; 254 dpi are 10000 dots per metre.
        image.setDotsPerMeterX(static_cast<int>(std::lround(dpi / 0.0254)));
        image.setDotsPerMeterY(static_cast<int>(std::lround(dpi / 0.0254)));
        // A new image holds undefined pixels until it is filled.
        image.fill(Qt::white);
        {
            // The inner block ends the painter before the image is converted or copied.
            QPainter painter(&image);
            PaintPage(painter, grid, page);
        }
        images.push_back(monochrome ? Monochrome(image) : image);
    }
    return images;
}

QImage
ReceiptPictureExport::RenderFirstPage(const PreparedReport &report, int dpi, bool monochrome) const
{
    std::vector<QImage> pages = RenderPages(report, dpi, monochrome);
    return pages.front();
}

bool ReceiptPictureExport::ExportBmp(const PreparedReport &report,
                                     const std::filesystem::path &path) const
{
    std::error_code ignored;
    // The old file goes first, so a failed export does not leave an earlier picture that looks
    // like the new one. Only the first page is written, which is all there is when the page height
    // is endless.
    std::filesystem::remove(path, ignored);
    const QImage page = RenderFirstPage(report, kReceiptPictureDpi, true);
    if (!page.save(QString::fromStdString(path.string()), "BMP")) {
        core::LogError("小票图片无法写入: " + path.string());
        return false;
    }
    return true;
}

bool ReceiptPictureExport::ExportPdf(const PreparedReport &report,
                                     const std::filesystem::path &path) const
{
    const Grid grid = GridOf(report.page, kReceiptPictureDpi);
    const std::vector<Page> pages = Layout(report, grid, m_pictureFolder).Run();
    QPdfWriter writer(QString::fromStdString(path.string()));
    // The writer works at the grid's resolution, so one grid pixel is one unit of the PDF page.
    writer.setResolution(kReceiptPictureDpi);
    // The grid already includes the page margins; margins of the writer would be added to them.
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    // Turns the height in pixels back to millimetres: 1200 pixels at 254 dpi are 120 mm. The exact
    // match keeps the size from snapping to a similar standard format.
    const auto sizeOf = [&](const Page &page) {
        return QPageSize(QSizeF(report.page.widthMm, PageHeightOf(grid, page) * 25.4 / grid.dpi),
                         QPageSize::Millimeter,
                         QString(),
                         QPageSize::ExactMatch);
    };
    // Set before the painter begins, because beginning opens the first page with the size known by
    // then.
    writer.setPageSize(sizeOf(pages.front()));
    QPainter painter;
    if (!painter.begin(&writer)) {
        core::LogError("PDF文件无法写入: " + path.string());
        return false;
    }
    for (std::size_t i = 0; i < pages.size(); ++i) {
        if (i > 0) {
            // The size applies to the page that is opened next, so it has to come before the page
            // change; endless pages differ in height.
            writer.setPageSize(sizeOf(pages[i]));
            writer.newPage();
        }
        PaintPage(painter, grid, pages[i]);
    }
    return painter.end();
}

bool ReceiptPictureExport::PrintTo(const PreparedReport &report,
                                   const std::string &printerName,
                                   int copies) const
{
    const QPrinterInfo info = QPrinterInfo::printerInfo(QString::fromStdString(printerName));
    // An unknown name ends the job here; it does not go to the default printer instead.
    if (info.isNull()) {
        core::LogError("打印机[" + printerName + "]不存在");
        return false;
    }
    QPrinter printer(info, QPrinter::HighResolution);
    // Puts the origin at the corner of the paper, since the grid brings its own margins.
    printer.setFullPage(true);
    // The copies are left to the printer, so the pages are painted once; a count below 1 prints
    // one.
    printer.setCopyCount(std::max(1, copies));
    // The layout is made anew at the printer's own resolution, so symbols are scaled to whole
    // printer dots where they fit and are not resampled from a picture made for another
    // resolution.
    const Grid grid = GridOf(report.page, printer.resolution());
    const std::vector<Page> pages = Layout(report, grid, m_pictureFolder).Run();
    const auto sizeOf = [&](const Page &page) {
        return QPageSize(QSizeF(report.page.widthMm, PageHeightOf(grid, page) * 25.4 / grid.dpi),
                         QPageSize::Millimeter,
                         QString(),
                         QPageSize::ExactMatch);
    };
    printer.setPageSize(sizeOf(pages.front()));
    QPainter painter;
    if (!painter.begin(&printer)) {
        core::LogError("打印机[" + printerName + "]无法开始打印");
        return false;
    }
    for (std::size_t i = 0; i < pages.size(); ++i) {
        if (i > 0) {
            printer.setPageSize(sizeOf(pages[i]));
            printer.newPage();
        }
        PaintPage(painter, grid, pages[i]);
    }
    return painter.end();
}

} // namespace reports
