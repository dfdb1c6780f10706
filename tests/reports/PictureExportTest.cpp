// The picture output: the 200 dpi monochrome receipt picture, the PDF of a long receipt, the
// symbols drawn as pictures, visible Chinese text, and the preview.
#include "reports/engine/PictureExport.h"

#include "UiTestApp.h"
#include "reports/engine/BandEngine.h"
#include "reports/engine/Preview.h"
#include "reports/engine/Report.h"
#include "reports/engine/TemplateXml.h"
#include "support/TempDir.h"
#include "ui/ScreenRender.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>

#include <fstream>
#include <set>

namespace {

// Reads the bands as a till template and prepares them without data sets, so the bands passed in
// can use only fixed text and `variables`. The default page is the 58 mm, 32 column receipt that
// the pixel numbers in the tests below are worked out for.
reports::PreparedReport PrepareXml(const std::string &bands,
                                   const reports::ReportVariables &variables = {},
                                   const std::string &page = "<Page width=\"58\" columns=\"32\"/>")
{
    std::string reason;
    const std::optional<reports::ReportTemplate> report = reports::ReadTillTemplate(
        "<TillReport version=\"1\">" + page + bands + "</TillReport>", reason);
    // EXPECT, not ASSERT: gtest's ASSERT macros return from the function without a value, which a
    // function that returns a report cannot do. A template that fails to read is therefore
    // recorded with its reason, and an empty one is prepared in its place.
    EXPECT_TRUE(report) << reason;
    reports::DataSetList sets;
    return reports::Prepare(report ? *report : reports::ReportTemplate{}, sets, variables, {});
}

// Counts the pixels of `area` darker than mid grey. The part of the area beyond the right or
// bottom edge is left out, but its left and top are used as they are and must not be negative.
int DarkIn(const QImage &image, const QRect &area)
{
    int dark = 0;
    // QRect::bottom() and right() are the last row and column inside the rectangle, hence `<=` for
    // them and `<` for the image's size.
    for (int y = area.top(); y <= area.bottom() && y < image.height(); ++y)
        for (int x = area.left(); x <= area.right() && x < image.width(); ++x)
            dark += qGray(image.pixel(x, y)) < 128 ? 1 : 0;
    return dark;
}

class PictureExportTest : public ::testing::Test
{
protected:
    // Qt needs an application object before it can draw text or create widgets, so it has to be
    // there ahead of the test body.
    void SetUp() override { uitest::EnsureApp(); }
    // gtest builds a new fixture per test, so the files of one test are not seen by the next.
    testsupport::TempDir dir;
};

TEST_F(PictureExportTest, ReceiptPictureIs457PixelsWideMonochromeAndReplacesTheOldFile)
{
    // 58 mm / 25.4 * 200 dpi = 456.7, rounded to 457.
    EXPECT_EQ(reports::ReceiptPictureExport::PixelsOf(58, 200), 457);
    const reports::PreparedReport prepared =
        PrepareXml("<ReportTitle><Row><Text width=\"*\" align=\"center\">欢迎光临</Text></Row>"
                   "<Row><Text>合计: 12.50</Text></Row></ReportTitle>");
    const std::filesystem::path path = dir / "pos.1.bmp";
    // The old file is far larger than the new picture, so bytes left over from it would show in
    // the size. The temporary stream closes at the end of the statement, so the file is complete
    // before the export starts.
    std::ofstream(path, std::ios::binary) << std::string(2'000'000, '\x7f');
    ASSERT_TRUE(reports::ReceiptPictureExport(dir.Path()).ExportBmp(prepared, path));
    // At one bit a pixel a BMP line of 457 pixels takes 60 bytes with its padding, so two rows of
    // text stay far below the old size.
    EXPECT_LT(std::filesystem::file_size(path), 2'000'000u);
    const QImage saved(QString::fromStdString(path.string()));
    ASSERT_FALSE(saved.isNull());
    EXPECT_EQ(saved.width(), 457);
    EXPECT_EQ(saved.depth(), 1);
    std::set<QRgb> colours;
    for (int y = 0; y < saved.height(); ++y)
        for (int x = 0; x < saved.width(); ++x)
            colours.insert(saved.pixel(x, y));
    EXPECT_LE(colours.size(), 2u);
    // A blank picture would also pass the check for at most two colours, so some ink is asked for
    // too.
    EXPECT_GT(DarkIn(saved, saved.rect()), 0);
    // 200 dpi is 200 / 0.0254 = 7874 dots per metre, the unit BMP files keep their resolution in;
    // one dot either way allows for rounding.
    EXPECT_EQ(std::abs(saved.dotsPerMeterX() - 7874) <= 1, true);
}

TEST_F(PictureExportTest, LongReceiptIsOnePdfPageOfThePapersWidth)
{
    std::string rows;
    for (int i = 0; i < 200; ++i)
        rows += "<Row><Text>第" + std::to_string(i) + "行 商品</Text></Row>";
    const reports::PreparedReport prepared = PrepareXml("<ReportTitle>" + rows + "</ReportTitle>");
    const std::filesystem::path path = dir / "receipt.pdf";
    ASSERT_TRUE(reports::ReceiptPictureExport(dir.Path()).ExportPdf(prepared, path));
    std::ifstream in(path, std::ios::binary);
    // The whole file is read as raw bytes; fromLatin1 below turns each byte into one character, so
    // the compressed parts of the PDF cannot upset the search.
    const std::string pdf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // `[^s]` keeps the page tree's /Pages object out of the count.
    const QRegularExpression pageObject("/Type\\s*/Page[^s]");
    EXPECT_EQ(QString::fromLatin1(pdf.data(), static_cast<int>(pdf.size())).count(pageObject), 1);
    const QRegularExpression mediaBox("/MediaBox\\s*\\[\\s*0\\s+0\\s+([0-9.]+)\\s+([0-9.]+)");
    const auto match =
        mediaBox.match(QString::fromLatin1(pdf.data(), static_cast<int>(pdf.size())));
    ASSERT_TRUE(match.hasMatch());
    // 58 mm is 164.4 points at 72 an inch.
    EXPECT_NEAR(match.captured(1).toDouble(), 58 / 25.4 * 72, 1.0);
    // 200 lines of text are far longer than the paper is wide.
    EXPECT_GT(match.captured(2).toDouble(), 10 * match.captured(1).toDouble());
}

TEST_F(PictureExportTest, SymbolsAndPicturesAreDrawnWhereTextModeLeavesThemOut)
{
    reports::ReportVariables variables;
    // The value that [Code] in the barcode and QR templates below stands for.
    variables.Set("Code", std::string("6901234567892"));
    const reports::ReceiptPictureExport exporter(dir.Path());
    // One line of text, as the height to compare with: the barcode's row has to come out taller.
    const QImage blank = exporter.RenderFirstPage(
        PrepareXml("<ReportTitle><Row><Text>x</Text></Row></ReportTitle>"), 200, true);

    const QImage barcode = exporter.RenderFirstPage(
        PrepareXml("<ReportTitle><Row><Barcode height=\"10\">[Code]</Barcode></Row></ReportTitle>",
                   variables),
        200,
        true);
    // The 10 mm bars alone are 78 pixels high at 200 dpi. ASSERT, because the scan line below
    // needs a picture with rows in it.
    ASSERT_GE(barcode.height(), 70);
    // Bars: one scan line across the symbol changes colour many times.
    int changes = 0;
    const int y = barcode.height() / 2;
    // Starts at 1 since each pixel is compared with its left neighbour; a change is counted when
    // just one of the two is dark.
    for (int x = 1; x < barcode.width(); ++x)
        changes +=
            (qGray(barcode.pixel(x, y)) < 128) != (qGray(barcode.pixel(x - 1, y)) < 128) ? 1 : 0;
    EXPECT_GT(changes, 40);

    const QImage qr = exporter.RenderFirstPage(
        PrepareXml(
            "<ReportTitle><Row><QR side=\"20\" align=\"center\">[Code]</QR></Row></ReportTitle>",
            variables),
        200,
        true);
    // A side of 20 mm is 157.5 pixels at 200 dpi, and the row is no higher than the symbol.
    EXPECT_NEAR(qr.height(), 157, 2);
    EXPECT_GT(DarkIn(qr, qr.rect()), 1000);

    QImage logo(100, 50, QImage::Format_RGB32);
    // A new QImage has undefined pixels until it is filled.
    logo.fill(Qt::black);
    ASSERT_TRUE(logo.save(QString::fromStdString((dir / "BLOGO.bmp").string()), "BMP"));
    const QImage picture = exporter.RenderFirstPage(
        PrepareXml("<ReportTitle><Row><Picture name=\"Logo\" file=\"BLOGO.bmp\"/></Row>"
                   "<Row><Picture name=\"Missing\" file=\"nothing.bmp\"/></Row></ReportTitle>"),
        200,
        true);
    // Scaled to the page width (457 px): twice as high as it is wide, halved.
    EXPECT_NEAR(picture.height(), 457 / 2, 2);
    // The area holds 457 * 200 = 91400 pixels, so the logo must be black nearly throughout. It
    // ends above the picture's last rows, clear of rounding at the lower edge.
    EXPECT_GT(DarkIn(picture, QRect(0, 0, 457, 200)), 80000);
    EXPECT_LT(blank.height(), barcode.height());
}

TEST_F(PictureExportTest, ChineseTextComesOutAsGlyphsNotBoxes)
{
    const reports::ReceiptPictureExport exporter(dir.Path());
    // Both texts go through the same template and settings, so any difference between the pictures
    // comes from the characters alone.
    const auto render = [&](const std::string &text) {
        return exporter.RenderFirstPage(
            PrepareXml("<ReportTitle><Row><Text>" + text + "</Text></Row></ReportTitle>"),
            200,
            false);
    };
    const QImage chinese = render("欢迎光临");
    // Characters no font has: what a font without the Chinese glyphs would draw.
    const QImage boxes = render("&#xE000;&#xE000;&#xE000;&#xE000;");
    // The same cell is cut out of both pictures below, which only compares like with like when
    // their sizes agree.
    ASSERT_EQ(chinese.size(), boxes.size());
    // A Chinese character takes two of the 32 columns, 2 * 14.28 = 28.6 pixels, so the four cells
    // start at x = 0, 28, 57 and 85.
    const double column = 457.0 / 32;
    std::vector<QImage> glyphs;
    for (int i = 0; i < 4; ++i) {
        const QRect cell(
            static_cast<int>(i * 2 * column), 0, static_cast<int>(2 * column), chinese.height());
        glyphs.push_back(chinese.copy(cell));
        EXPECT_GT(DarkIn(chinese, cell), 20) << i;
        // QImage compares by pixel content: a cell equal to the one in `boxes` would mean the
        // font's substitute was drawn.
        EXPECT_NE(glyphs.back(), boxes.copy(cell)) << i;
    }
    // The four characters differ, so no two cells may match; this also catches a substitute that
    // looks unlike the one in `boxes`.
    for (std::size_t i = 0; i < glyphs.size(); ++i)
        for (std::size_t j = i + 1; j < glyphs.size(); ++j)
            EXPECT_NE(glyphs[i], glyphs[j]) << i << j;
}

TEST_F(PictureExportTest, PreviewTurnsPagesAndAsksToPrint)
{
    std::string rows;
    // 40 rows do not fit on a page 60 mm high, which gives the preview pages to turn.
    for (int i = 0; i < 40; ++i)
        rows += "<Row><Text>第" + std::to_string(i) + "行</Text></Row>";
    std::string reason;
    reports::Report report;
    report.SetPictureFolder(dir.Path());
    ASSERT_TRUE(report.LoadFromText("<TillReport version=\"1\"><Page width=\"80\" height=\"60\" "
                                    "columns=\"42\"/><ReportTitle>"
                                        + rows + "</ReportTitle></TillReport>",
                                    "其他收支报表",
                                    "test"));
    reports::PreviewModel model(report.PreviewPages());
    ASSERT_GT(model.PageCount(), 1);
    // Going back from the first page has to leave the model there.
    model.PriorPage();
    EXPECT_EQ(model.CurrentPage(), 0);
    model.NextPage();
    EXPECT_EQ(model.CurrentPage(), 1);

    reports::ReportPreviewDialog dialog(model);
    const QString folder = QString::fromStdString(testsupport::InBuild(SCREENSHOT_DIR));
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(ui::SavePng(dialog, QDir(folder).filePath("ReportPreview.png")));
    int chinese = 0;
    const QStringList problems = ui::CheckVisibleText(dialog, &chinese);
    EXPECT_TRUE(problems.isEmpty()) << problems.join("\n").toStdString();
    EXPECT_GT(chinese, 0);
    // sendEvent delivers at once and does not take ownership, so the event can live on the stack.
    QKeyEvent pageDown(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier);
    QCoreApplication::sendEvent(&dialog, &pageDown);
    // The model stood on page 1, so the key moves it to page 2, or leaves it there when the report
    // has just two pages.
    EXPECT_EQ(model.CurrentPage(), std::min(2, model.PageCount() - 1));
    EXPECT_FALSE(model.PrintAsked());
    dialog.findChild<QPushButton *>("btnPrint")->click();
    EXPECT_TRUE(model.PrintAsked());
    // click() runs the button's slots before it returns, so the dialog's result can be read
    // without exec().
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

} // namespace
