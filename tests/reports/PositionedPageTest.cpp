// The positioned page: a data band of fixed height per record whose objects sit in mm boxes, as
// shelf tags are laid out; read and written in the till's template form, refused by the text
// output, drawn where the boxes say on pictures and in PDF files (read back with pdftotext).
#include "reports/engine/PictureExport.h"

#include "UiTestApp.h"
#include "core/Exception.h"
#include "reports/engine/BandEngine.h"
#include "reports/engine/TemplateXml.h"
#include "reports/engine/TextExport.h"
#include "PdfText.h"
#include "support/TempDir.h"

#include <QImage>

#include <gtest/gtest.h>

#include <fstream>

namespace {

//! One record per row of a list of texts; the field "Name" is the row's text, "Picture" the
//! file the row names.
class PositionedRows final : public reports::IReportDataSet
{
public:
    // Takes the rows by value and moves them in, so the set owns its texts.
    explicit PositionedRows(std::vector<std::string> rows)
        : m_rows(std::move(rows))
    {}
    const std::string &Name() const override { return m_name; }
    void First() override { m_at = 0; }
    void Next() override { ++m_at; }
    void Prior() override { --m_at; }
    // True at once for an empty list, so such a set has no record to print.
    bool Eof() const override { return m_at >= m_rows.size(); }
    reports::ReportValue Value(const std::string &field) const override
    {
        // Past the last row there is nothing to index, so the end is checked before m_rows is
        // touched.
        if (Eof())
            return std::string();
        if (field == "Picture")
            return m_rows[m_at] + ".png";
        // A number, not text, so that the template's format="0.00" has something to work on: it
        // prints as 12.50.
        if (field == "Price")
            return 12.5;
        // "Name" ends up here, as does any field not handled above.
        return m_rows[m_at];
    }
    std::vector<std::string> DeclaredFields() const override { return {"Name", "Price", "Picture"}; }

private:
    std::string m_name = "Rows";
    std::vector<std::string> m_rows;
    std::size_t m_at = 0;
};

// The band is as high as the page, 40 mm, so one record fills one page. The tests pick the objects
// by their place in this order: 0 name, 1 price, 2 barcode, 3 QR, 4 picture. The raw string opens
// directly with the XML declaration, which may have nothing before it, and the picture's file
// attribute is in single quotes because its value holds double ones.
const char *const kPositionedTag = R"(<?xml version="1.0" encoding="UTF-8"?>
<TillReport version="1">
  <Page width="80" height="40" columns="40" fontSize="9"/>
  <Options copies="1"/>
  <MasterData dataSet="Rows" height="40">
    <Text name="Name" left="10" top="5" width="50" height="8" fontSize="14" bold="1">[Rows."Name"]</Text>
    <Text left="40" top="20" width="30" height="10" align="right" format="0.00">[Rows."Price"]</Text>
    <Barcode left="2" top="28" width="40" height="10" type="code128">[Rows."Name"]</Barcode>
    <QR left="60" top="2" width="15" height="15">[Rows."Name"]</QR>
    <Picture name="Logo" left="2" top="2" width="6" height="6" file='[Rows."Picture"]'/>
  </MasterData>
</TillReport>
)";

// Returns an empty template after recording the reason when the text is refused, so a caller that
// goes on to index the bands must check their number first.
reports::ReportTemplate ReadPositioned(const std::string &text)
{
    std::string reason;
    std::optional<reports::ReportTemplate> read = reports::ReadTillTemplate(text, reason);
    EXPECT_TRUE(read) << reason;
    return read ? *read : reports::ReportTemplate{};
}

// Counts dark pixels like a scan of the box on the page; a box reaching over any edge is cut to
// the image, so just the part on the page counts.
int PositionedDark(const QImage &image, const QRect &area)
{
    int dark = 0;
    for (int y = std::max(0, area.top()); y <= area.bottom() && y < image.height(); ++y)
        for (int x = std::max(0, area.left()); x <= area.right() && x < image.width(); ++x)
            dark += qGray(image.pixel(x, y)) < 128 ? 1 : 0;
    return dark;
}

//! A rectangle of mm on a page picture of `dpi`.
QRect MmRect(double left, double top, double width, double height, int dpi)
{
    // Cuts down to whole pixels: at 200 dpi the name's box of 10, 5, 50, 8 mm becomes x 78, y 39,
    // width 393, height 62.
    const auto px = [dpi](double mm) { return static_cast<int>(mm / 25.4 * dpi); };
    return QRect(px(left), px(top), px(width), px(height));
}

class PositionedPageTest : public ::testing::Test
{
protected:
    void SetUp() override { uitest::EnsureApp(); }
    testsupport::TempDir dir;
};

TEST_F(PositionedPageTest, ATagTemplateRoundTripsAndBadObjectsAreRefusedWithTheirReason)
{
    const reports::ReportTemplate read = ReadPositioned(kPositionedTag);
    // ASSERT, since the next line takes the first master band; the object count below is asserted
    // for the same reason.
    ASSERT_EQ(read.masters.size(), 1u);
    const reports::Band &band = read.masters[0].band;
    EXPECT_TRUE(read.Positioned());
    EXPECT_DOUBLE_EQ(band.heightMm, 40);
    ASSERT_EQ(band.objects.size(), 5u);
    EXPECT_DOUBLE_EQ(band.objects[0].leftMm, 10);
    EXPECT_DOUBLE_EQ(band.objects[0].fontSize, 14);
    EXPECT_TRUE(band.objects[0].bold);
    EXPECT_EQ(band.objects[1].align, reports::Align::Right);
    EXPECT_EQ(band.objects[4].file, "[Rows.\"Picture\"]");

    const std::string written = reports::WriteTillTemplate(read);
    const reports::ReportTemplate again = ReadPositioned(written);
    // Equal texts show that a second trip changes nothing, but not that the first one kept
    // everything: a value dropped by the first write would be missing from both. The checks on
    // `again` below cover that.
    EXPECT_EQ(reports::WriteTillTemplate(again), written);
    const reports::Cell &price = again.masters[0].band.objects[1];
    EXPECT_DOUBLE_EQ(price.topMm, 20);
    EXPECT_DOUBLE_EQ(price.widthMm, 30);
    EXPECT_EQ(price.format, "0.00");
    EXPECT_EQ(again.masters[0].band.objects[2].kind, reports::CellKind::Barcode);

    // A band to be refused and a piece of the message that has to name the cause.
    struct Case
    {
        const char *band;
        const char *reason;
    };
    // In turn: rows inside a band of fixed height, a box without width, an object kind the band
    // does not take, a height of zero, and a height that is no number.
    const Case cases[] = {
        {R"(<MasterData dataSet="Rows" height="40"><Row><Text>x</Text></Row></MasterData>)",
         "<Row>"},
        {R"(<MasterData dataSet="Rows" height="40"><Text left="1" top="1" width="0" height="5">x</Text></MasterData>)",
         "width 和 height 必须大于0"},
        {R"(<MasterData dataSet="Rows" height="40"><Line left="1" top="1" width="5" height="1"/></MasterData>)",
         "<Line>"},
        {R"(<MasterData dataSet="Rows" height="0"><Row><Text>x</Text></Row></MasterData>)",
         "height 必须大于0"},
        {R"(<MasterData dataSet="Rows" height="abc"/>)", "不是有效的数值"},
    };
    for (const Case &c : cases) {
        std::string reason;
        EXPECT_FALSE(reports::ReadTillTemplate(
            std::string("<TillReport version=\"1\">") + c.band + "</TillReport>", reason))
            << c.band;
        // Looks for the piece anywhere in the message, so the wording around it is free to change.
        EXPECT_NE(reason.find(c.reason), std::string::npos) << c.band << ": " << reason;
    }
}

TEST_F(PositionedPageTest, TheTextOutputRefusesAPositionedTemplate)
{
    PositionedRows rows({"甲"});
    reports::DataSetList sets;
    sets.Add(rows);
    const reports::PreparedReport prepared =
        reports::Prepare(ReadPositioned(kPositionedTag), sets, {}, {}, dir.Path());
    // Preparing a positioned template succeeds; the refusal is left to the text export.
    EXPECT_TRUE(prepared.positioned);
    try {
        reports::ReceiptTextExport::ExportText(prepared, dir / "pos.txt");
        // Reached only when nothing was thrown. An exception of another type passes the handler
        // and gtest reports it as a failure.
        ADD_FAILURE() << "no refusal";
    } catch (const core::Exception &refusal) {
        EXPECT_STREQ(refusal.what(), reports::kPositionedTextRefusal);
    }
    // The refusal must not leave an output file behind, not even an empty one.
    EXPECT_FALSE(std::filesystem::exists(dir / "pos.txt"));
}

TEST_F(PositionedPageTest, EveryRecordIsAPageWithItsObjectsInTheirBoxes)
{
    // Each record names its own picture, read when the record prints: rewriting the file
    // afterwards changes nothing already prepared.
    QImage black(20, 20, QImage::Format_RGB32);
    black.fill(Qt::black);
    // Only the first record gets a picture file; 乙.png is never written, so the second page shows
    // what a missing picture does.
    ASSERT_TRUE(black.save(QString::fromStdString((dir / "甲.png").string())));
    PositionedRows rows({"甲", "乙"});
    reports::DataSetList sets;
    sets.Add(rows);
    std::vector<std::string> hooked;
    reports::ReportHooks hooks;
    // Notes the objects in the order they print, with their expressions already replaced by the
    // record's values. It holds `hooked` by reference, so the list must outlive the call to
    // Prepare.
    hooks.beforeObjectPrint = [&hooked](const std::string &name, reports::PrintObject &object) {
        hooked.push_back(name + "=" + (name == "Logo" ? object.file : object.text));
    };
    const reports::PreparedReport prepared =
        reports::Prepare(ReadPositioned(kPositionedTag), sets, {}, hooks, dir.Path());
    // Two entries per record although the band has five objects: the hook is called for the two
    // that carry a name.
    EXPECT_EQ(hooked, (std::vector<std::string>{"Name=甲", "Logo=甲.png", "Name=乙", "Logo=乙.png"}));
    // With the file gone, the black logo looked for on the first page can only come from what
    // Prepare took in.
    std::filesystem::remove(dir / "甲.png");

    const int dpi = 200;
    const std::vector<QImage> pages =
        reports::ReceiptPictureExport(dir.Path()).RenderPages(prepared, dpi, true);
    // One page per record. ASSERT, because both pages are indexed below.
    ASSERT_EQ(pages.size(), 2u);
    for (const QImage &page : pages) {
        // 80 by 40 mm at 200 dpi is 630 by 315 pixels.
        EXPECT_EQ(page.width(), reports::ReceiptPictureExport::PixelsOf(80, dpi));
        EXPECT_EQ(page.height(), reports::ReceiptPictureExport::PixelsOf(40, dpi));
        EXPECT_GT(PositionedDark(page, MmRect(10, 5, 50, 8, dpi)), 50) << "the name";
        EXPECT_GT(PositionedDark(page, MmRect(2, 28, 40, 10, dpi)), 1000) << "the barcode";
        EXPECT_GT(PositionedDark(page, MmRect(60, 2, 15, 15, dpi)), 1000) << "the QR code";
        // This area, 10 to 38 mm across and 14 to 26 mm down, lies between all five boxes: the
        // name ends at 13 mm, the barcode starts at 28 mm, the price starts 40 mm from the left.
        // Ink here means an object has left its box.
        EXPECT_EQ(PositionedDark(page, MmRect(10, 14, 28, 12, dpi)), 0) << "nothing between";
    }
    // The 6 mm box is 47 pixels square, about 2200 in all. The source has just 20 * 20 = 400, so
    // more than 400 dark pixels also shows that it was scaled up.
    EXPECT_GT(PositionedDark(pages[0], MmRect(2, 2, 6, 6, dpi)), 400) << "甲's own picture";
    EXPECT_EQ(PositionedDark(pages[1], MmRect(2, 2, 6, 6, dpi)), 0) << "乙 has no picture";

    const std::filesystem::path pdf = dir / "tags.pdf";
    ASSERT_TRUE(reports::ReceiptPictureExport(dir.Path()).ExportPdf(prepared, pdf));
    // Find returns pointers into this vector, so it must stay unchanged while they are in use.
    const std::vector<pdftext::Word> words = pdftext::Words(pdf);
    const pdftext::Word *name = pdftext::Find(words, "甲");
    // An empty dump in the message means that no words were read back at all; otherwise it shows
    // where the words went.
    ASSERT_NE(name, nullptr) << pdftext::Dump(words);
    EXPECT_EQ(name->page, 1);
    EXPECT_NEAR(name->leftMm, 10, 0.5);
    EXPECT_NEAR(name->topMm, 5, 0.5);
    const pdftext::Word *second = pdftext::Find(words, "乙");
    ASSERT_NE(second, nullptr) << pdftext::Dump(words);
    // The second record's name is on the PDF's second page, as in the pictures.
    EXPECT_EQ(second->page, 2);
    EXPECT_NEAR(second->leftMm, 10, 0.5);
    const pdftext::Word *price = pdftext::Find(words, "12.50");
    ASSERT_NE(price, nullptr) << pdftext::Dump(words);
    // The box starts at 40 mm and is 30 mm wide, so right-aligned text ends at 70 mm. The left
    // edge depends on the font and is not checked.
    EXPECT_NEAR(price->rightMm, 70, 0.5) << "right-aligned in its box";
    EXPECT_NEAR(price->topMm, 20, 0.5);
}

} // namespace
