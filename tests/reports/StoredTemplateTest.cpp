// The tenants' stored report documents read into the till's template model: a receipt document
// prints the same GBK lines as the same layout in the till's own format, the lookup prints an
// override file and a report record through the registered reader, display formats, pages,
// objects, and every refusal giving the built-in receipt with one WARN line.
#include "Fr3TestDocs.h"
#include "ReceiptTestSupport.h"
#include "UiTestApp.h"
#include "core/Gbk.h"
#include "platform/SettingsFile.h"
#include "reports/engine/PictureExport.h"
#include "reports/engine/TemplateXml.h"
#include "reports/engine/TextExport.h"
#include "reports/fr3/Fr3TemplateReader.h"
#include "reports/receipt/RetailPosOrderReceipt.h"
#include "support/DeviceFakes.h"

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

namespace {

using namespace receipttest;
using namespace fr3test;

// Loads report documents into a receipt form built over one fixed order, and compares the GBK
// lines, prepared items or rendered pictures that come out. Most tests go through the fixture's
// Print, which loads a text, notes in `loaded` whether it was accepted, and prints whatever
// template the report then holds. A refused document therefore still yields lines, those of the
// built-in receipt, so tests check `loaded` and the captured log beside the output. The lookup
// test instead prints through the dispatcher, and the last test uses a small form with its own
// data set.
const char *const kKind = "POS单据报表";

std::string Utf8Text(const std::vector<std::string> &gbkLines)
{
    // Every line ends in a newline, so expected texts do too.
    std::string text;
    for (const std::string &line : gbkLines)
        text += core::GbkToUtf8(line) + "\n";
    return text;
}

std::string Hex(const QByteArray &bytes)
{
    // Upper-case hex digits, the form in which the picture tests embed binary data in an
    // attribute.
    return bytes.toHex().toUpper().toStdString();
}

//! The dark pixels of a picture.
int DarkPixels(const QImage &image)
{
    int dark = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            dark += qGray(image.pixel(x, y)) < 128;
    return dark;
}

class StoredTemplateTest : public ::testing::Test, public ReceiptFixture
{
protected:
    void SetUp() override
    {
        uitest::EnsureApp();
        // The name of the printer the fake dispatch knows.
        dispatch.brands = {"Receipt58"};
        reports::fr3::StoredTemplateReader()->Forget();
        ASSERT_TRUE(reports::fr3::RegisterStoredTemplateReader(
            platform::SettingsFile::InProgramDir(folder.Path())));
        lookups.AddItem(1, "苹果", "6900000000011");
        lookups.AddItem(2, "牛奶", "6900000000035");
        // Two items at 4.50 (standard price 5.00) give 9.00 with 1.00 off, and one at 6.00 makes
        // the total 15.00; 20.00 in cash leaves 5.00 change. The expected receipt text is built
        // from these figures, so a change here must be carried over there.
        order = MakeOrder("00070001");
        AddLine(*order, {1, "苹果", 2, 4.50, 5.00, 1, "商品项目", 1.00});
        AddLine(*order, {2, "牛奶", 1, 6.00, 6.00});
        order->OrderTotalMoney = 15.00;
        order->OrderPaymentMoney = 15.00;
        AddPayment(*order, "现金", 15.00, 20.00);
        order->OrderChange = 5.00;
        form = std::make_unique<reports::TFrmRptRetailPosOrder>(*order, lookups, kKind,
                                                               folder.Path());
        form->BuildReceiptLines();
        form->Fill();
    }

    void TearDown() override
    {
        // One test switches the reader off, so it is registered again here for whatever runs next
        // in the same process.
        reports::fr3::RegisterStoredTemplateReader(
            platform::SettingsFile::InProgramDir(folder.Path()));
    }

    reports::Report &Report() { return form->GetReport(); }

    //! Loads a document into the receipt form; the GBK lines it prints (or the built-in's).
    std::vector<std::string> Print(const std::string &text, const std::string &source = "小票A")
    {
        // The outcome goes into `loaded` because a function that returns lines cannot use a fatal
        // assertion. Prepare runs either way, so lines come back even after a refusal.
        loaded = Report().LoadFromText(text, kKind, source);
        return reports::ReceiptTextExport::GbkLines(Report().Prepare());
    }

    // Declared before the form, which is built over it, so that the form is destroyed first.
    std::unique_ptr<model::TPosOrder> order;
    std::unique_ptr<reports::TFrmRptRetailPosOrder> form;
    //! Starts the log anew.
    testsupport::LogCapture &FreshLog()
    {
        // The old capture is destroyed before the new one is made. With the assignment alone both
        // would exist for a moment, and the old one would be torn down last.
        logCapture.reset();
        logCapture = std::make_unique<testsupport::LogCapture>();
        return *logCapture;
    }
    testsupport::LogCapture &Log() { return *logCapture; }

    bool loaded = false;
    // Starts with the fixture itself, so it also holds what SetUp logs; a test that counts lines
    // after other work calls FreshLog first.
    std::unique_ptr<testsupport::LogCapture> logCapture = std::make_unique<testsupport::LogCapture>();
};

//! The text with `what` inserted before the first `before`.
std::string Insert(std::string text, const std::string &before, const std::string &what)
{
    // Only the first match is used. A missing marker fails the test here and returns the text
    // unchanged, so a case cannot quietly run without its insertion.
    const std::size_t at = text.find(before);
    EXPECT_NE(at, std::string::npos) << before;
    if (at != std::string::npos)
        text.insert(at, what);
    return text;
}

// --- the receipt -------------------------------------------------------------------------------

std::string ReceiptDocument(const std::string &extraTitleMemo = "")
{
    // The prefixes of the order line and order data sets, put in front of the quoted field names.
    // The optional extra memo goes at the end of the title band; its empty default adds nothing.
    const std::string d = "frxsrdtstOrderDetail.";
    const std::string o = "frxsrdtstOrder.";
    const std::string noWrap = "WordWrap=\"False\"";
    return Document({
        // Bands out of their print order on purpose: they print by kind and place.
        Band("TfrxReportSummary", "Summary1", 12, 3,
             {Memo("Total", 0, 16, 0, "合计:[" + o + "\"帐单合计\"]",
                   noWrap + " DisplayFormat.Kind=\"fkNumeric\" DisplayFormat.FormatStr=\"0.00\""),
              Memo("Change", 16, 32, 0, "找零:[" + o + "\"找零\"]",
                   noWrap + " HAlign=\"haRight\" DisplayFormat.Kind=\"fkNumeric\" "
                            "DisplayFormat.FormatStr=\"0.00\""),
              Memo("Thanks", 0, 32, 1, "谢谢惠顾\r\n欢迎再次光临！",
                   noWrap + " HAlign=\"haCenter\"")}),
        Band("TfrxReportTitle", "Title1", 0, 5,
             {Memo("Welcome", 0, 32, 0, "欢迎光临",
                   noWrap + " HAlign=\"haCenter\" Font.Style=\"1\" Frame.Typ=\"15\""),
              Memo("OrderNo", 0, 32, 1, "单号:[" + o + "\"单据号\"]", noWrap),
              // The right-hand object first: a row is ordered by the left edges.
              Memo("Machine", 16, 32, 2, "机号:[" + o + "\"收款机名称\"]", noWrap),
              Memo("Cashier", 0, 16, 2, "收银员:[" + o + "\"收款员工号\"]", noWrap),
              HLine("Line1", 0, 32, 3),
              Memo("Head", 0, 32, 4, " 原价/实价  数量/重量  实收/优惠", noWrap),
              extraTitleMemo}),
        Band("TfrxMasterData", "MasterData1", 6, 2,
             {Memo("Name", 0, 32, 0, "[" + d + "\"序号\"][" + d + "\"项目名称\"]"),
              Memo("Price", 0, 12, 1, " [" + d + "\"标准售价\"]/[" + d + "\"销售单价\"]",
                   noWrap + " DisplayFormat.Kind=\"fkNumeric\" DisplayFormat.FormatStr=\"0.00\""),
              Memo("Qty", 12, 20, 1, "[" + d + "\"数量\"]",
                   noWrap + " HAlign=\"haRight\" DisplayFormat.Kind=\"fkNumeric\" "
                            "DisplayFormat.FormatStr=\"0.###\""),
              Memo("Money", 20, 32, 1, "[" + d + "\"实际应收\"]/[" + d + "\"优惠折扣\"]",
                   noWrap + " HAlign=\"haRight\" DisplayFormat.Kind=\"fkNumeric\" "
                            "DisplayFormat.FormatStr=\"0.00\" Color=\"16711680\"")},
             "DataSet=\"frxsrdtstOrderDetail\" DataSetName=\"frxsrdtstOrderDetail\""),
        Band("TfrxFooter", "Footer1", 9, 1, {HLine("Line2", 0, 32, 0)}),
        Band("TfrxPageFooter", "PageFooter1", 20, 1,
             {Memo("Reprint", 0, 32, 0, "[Var_Title]", noWrap + " HAlign=\"haCenter\"")}),
        // Left out: a band that is not visible and one of no height.
        Band("TfrxPageHeader", "Hidden", 30, 1, {Memo("H", 0, 32, 0, "不应打印", noWrap)},
             "Visible=\"False\""),
        Band("TfrxPageHeader", "Flat", 31, 0, {Memo("F", 0, 32, 0, "也不应打印", noWrap)}),
        // A data band left out takes its detail with it.
        Band("TfrxMasterData", "HiddenData", 32, 1, {Memo("P", 0, 32, 0, "付款", noWrap)},
             "DataSetName=\"frxsrdtstPayment\" Visible=\"False\""),
        Band("TfrxDetailData", "HiddenDetail", 33, 1,
             {Memo("D", 0, 32, 0, "[" + d + "\"项目名称\"]", noWrap)},
             "DataSetName=\"frxsrdtstOrderDetail\""),
    });
}

// The cell widths are the column spans of ReceiptDocument's memos: 0 to 12, 12 to 20 and 20 to 32
// become 12, 8 and 12. The two-line thanks memo is written as two rows, and the footer sits inside
// the data band. Change both layouts together, or the comparison of their lines fails.
const char *const kSameReceiptInOwnFormat = R"(<TillReport version="1">
  <Page width="58" height="0" columns="32"/>
  <ReportTitle>
    <Row><Text width="32" align="center" bold="1">欢迎光临</Text></Row>
    <Row><Text width="32">单号:[frxsrdtstOrder."单据号"]</Text></Row>
    <Row><Text width="16">收银员:[frxsrdtstOrder."收款员工号"]</Text><Text width="16">机号:[frxsrdtstOrder."收款机名称"]</Text></Row>
    <Row><Line width="32" char="-"/></Row>
    <Row><Text width="32"> 原价/实价  数量/重量  实收/优惠</Text></Row>
  </ReportTitle>
  <MasterData dataSet="frxsrdtstOrderDetail">
    <Row><Text width="32" wrap="1">[frxsrdtstOrderDetail."序号"][frxsrdtstOrderDetail."项目名称"]</Text></Row>
    <Row>
      <Text width="12" format="0.00"> [frxsrdtstOrderDetail."标准售价"]/[frxsrdtstOrderDetail."销售单价"]</Text>
      <Text width="8" align="right" format="0.###">[frxsrdtstOrderDetail."数量"]</Text>
      <Text width="12" align="right" format="0.00">[frxsrdtstOrderDetail."实际应收"]/[frxsrdtstOrderDetail."优惠折扣"]</Text>
    </Row>
    <Footer><Row><Line width="32" char="-"/></Row></Footer>
  </MasterData>
  <Summary>
    <Row><Text width="16" format="0.00">合计:[frxsrdtstOrder."帐单合计"]</Text><Text width="16" align="right" format="0.00">找零:[frxsrdtstOrder."找零"]</Text></Row>
    <Row><Text width="32" align="center">谢谢惠顾</Text></Row>
    <Row><Text width="32" align="center">欢迎再次光临！</Text></Row>
  </Summary>
  <PageFooter><Row><Text width="32" align="center">[Var_Title]</Text></Row></PageFooter>
</TillReport>)";

TEST_F(StoredTemplateTest, AReceiptDocumentPrintsTheSameLinesAsItsLayoutInTheTillsFormat)
{
    const std::vector<std::string> own = Print(kSameReceiptInOwnFormat, "own");
    // Checked after each load: if both documents were refused, both prints would be the built-in
    // receipt and would compare equal.
    ASSERT_TRUE(loaded);
    const std::vector<std::string> read = Print(ReceiptDocument());
    ASSERT_TRUE(loaded) << Log().Text();
    EXPECT_EQ(Utf8Text(read), Utf8Text(own));
    // In the first item row 9.00 is 2 x 4.50 and 1.00 is the discount set in SetUp; the mask with
    // optional decimals prints the quantity as a bare 2. The last line is the page footer's
    // Var_Title, which here holds the same words as the heading.
    const std::string expected = R"(            欢迎光临
单号:00070001
收银员:0012     机号:1号机
--------------------------------
 原价/实价  数量/重量  实收/优惠
1.苹果
 5.00/4.50         2   9.00/1.00
2.牛奶
 6.00/6.00         1   6.00/0.00
--------------------------------
合计:15.00             找零:5.00
            谢谢惠顾
         欢迎再次光临！
            欢迎光临
)";
    EXPECT_EQ(Utf8Text(read), expected);
    // The frame and the fill were dropped with one INFO line each; the font names with one.
    EXPECT_EQ(Log().Count("WARN"), 0u);
    // The frame is on the Welcome memo and the fill colour on the Money memo.
    EXPECT_TRUE(Log().Contains("已忽略边框 1 处"));
    EXPECT_TRUE(Log().Contains("已忽略填充 1 处"));
    EXPECT_TRUE(Log().Contains("已忽略字体"));

    // The same document in GBK prints the same.
    std::string gbk = core::Utf8ToGbk(ReceiptDocument());
    // The bytes and the declaration have to change together. The declaration is plain ASCII, so it
    // can still be found after the conversion; if it were missing, replace would throw.
    const std::string declared = "encoding=\"utf-8\"";
    gbk.replace(gbk.find(declared), declared.size(), "encoding=\"GBK\"");
    EXPECT_EQ(Utf8Text(Print(gbk, "小票GBK")), expected);
    EXPECT_TRUE(loaded);

    // A field the data set does not declare prints empty; a data set the form does not declare
    // refuses the document.
    EXPECT_EQ(Utf8Text(Print(ReceiptDocument(Memo("X", 0, 32, 5, "[frxsrdtstOrder.\"没有的字段\"]")),
                             "小票B")),
              expected);
    EXPECT_TRUE(loaded);
    // Taken fresh from the built-in template as the yardstick for the refusal below.
    Report().UseBuiltIn();
    const std::vector<std::string> builtInLines =
        reports::ReceiptTextExport::GbkLines(Report().Prepare());
    // Restarted so that the count of one WARN covers the refused document alone.
    FreshLog();
    EXPECT_EQ(Print(ReceiptDocument(Memo("X", 0, 32, 5, "[frxsrdtstNothing.\"字段\"]")), "小票C"),
              builtInLines);
    EXPECT_FALSE(loaded);
    EXPECT_EQ(Log().Count("WARN"), 1u);
    EXPECT_TRUE(Log().Contains("小票C"));
    EXPECT_TRUE(Log().Contains("数据集 frxsrdtstNothing 未声明"));
}

// --- the lookup ------------------------------------------------------------------------------

std::string OneLineDocument(const std::string &text, const std::string &reportAttributes = "")
{
    // One title band with one unwrapped memo over the full 32 columns. Tests insert further memo
    // attributes in front of its "WordWrap", so that attribute has to stay.
    return Document({Band("TfrxReportTitle", "Title1", 0, 1,
                          {Memo("Line", 0, 32, 0, text, "WordWrap=\"False\"")})},
                    RollPage(), reportAttributes);
}

TEST_F(StoredTemplateTest, TheLookupPrintsOverrideFilesAndRecordsThroughTheReaderUnlessSwitchedOff)
{
    // Nothing configured: the reader is registered (SetUp) and the override file prints.
    WriteFile("report/PosOrder.fr3", OneLineDocument("覆盖文件[frxsrdtstOrder.\"单据号\"]"));
    reports::PrintPosOrderReceipt(order.get(), true, false);
    ASSERT_EQ(dispatch.calls.size(), 1u);
    EXPECT_EQ(Utf8Text(dispatch.calls[0].lines), "覆盖文件00070001\n");
    // Shows that the text came from the override file and not from the built-in template.
    EXPECT_FALSE(dispatch.calls[0].defaultTemplate);

    // A stored record prints with its print mode.
    std::filesystem::remove(folder / "report/PosOrder.fr3");
    // The override file is gone by now, so the record is what the lookup has left to find.
    service->records[kKind] = {
        reporttest::RecordSpec("小票A", true, OneLineDocument("记录格式"), "按图片方式打印")};
    dispatch.calls.clear();
    reports::PrintPosOrderReceipt(order.get(), true, false);
    ASSERT_EQ(dispatch.calls.size(), 1u);
    EXPECT_EQ(Utf8Text(dispatch.calls[0].lines), "记录格式\n");
    // The mode belongs to the record and reaches the dispatcher along with the lines.
    EXPECT_EQ(dispatch.calls[0].printMode, "按图片方式打印");

    // Switched off: the same record prints the built-in receipt, with the layer's WARN line.
    platform::SettingsFile::InProgramDir(folder.Path())
        .Write(reports::fr3::kReadStoredTemplatesKey, "0");
    // Registration reads the setting written just above and returns false when the reader is
    // switched off. The record stays in the service, so only the missing reader can change the
    // result.
    EXPECT_FALSE(reports::fr3::RegisterStoredTemplateReader(
        platform::SettingsFile::InProgramDir(folder.Path())));
    dispatch.calls.clear();
    FreshLog();
    reports::PrintPosOrderReceipt(order.get(), true, false);
    ASSERT_EQ(dispatch.calls.size(), 1u);
    const std::string text = Utf8Text(dispatch.calls[0].lines);
    // Both sides are checked: the record's text is absent and the built-in heading is present.
    EXPECT_EQ(text.find("记录格式"), std::string::npos);
    EXPECT_NE(text.find("欢迎光临"), std::string::npos) << text;
    EXPECT_TRUE(dispatch.calls[0].defaultTemplate);
    EXPECT_EQ(Log().Count("WARN"), 1u) << Log().Text();
    EXPECT_TRUE(Log().Contains("小票A"));
    // Put back before TearDown, whose registration reads this same file.
    platform::SettingsFile::InProgramDir(folder.Path())
        .Write(reports::fr3::kReadStoredTemplatesKey, "1");
}

// --- display formats -------------------------------------------------------------------------

TEST_F(StoredTemplateTest, DisplayFormatsMapOntoTheLayersMasksAndAnotherFormatRefuses)
{
    struct Case
    {
        std::string kind;
        std::string format;
        // Expected text for 1234.5678, for its negative and for zero.
        std::string positive, negative, zero;
    };
    // A '#' decimal is printed only when needed: "0.00#" gives 1234.568 but 0.00 for zero. The "n"
    // format groups thousands and the "f" format does not. The fkText row shows that the mask is
    // ignored for that kind, so the value keeps its own digits and zero is a bare 0.
    const Case cases[] = {
        {"fkNumeric", "0.00", "1234.57", "-1234.57", "0.00"},
        {"fkNumeric", "#,##0.00", "1,234.57", "-1,234.57", "0.00"},
        {"fkNumeric", "0.00#", "1234.568", "-1234.568", "0.00"},
        {"fkNumeric", "0.000", "1234.568", "-1234.568", "0.000"},
        {"fkNumeric", "0.###", "1234.568", "-1234.568", "0"},
        {"fkNumeric", "%2.2f", "1234.57", "-1234.57", "0.00"},
        {"fkNumeric", "%.3f", "1234.568", "-1234.568", "0.000"},
        {"fkNumeric", "%2.2n", "1,234.57", "-1,234.57", "0.00"},
        {"fkText", "0.0000", "1234.5678", "-1234.5678", "0"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.format);
        // The variable is set before Print, which prepares the report and so reads the value at
        // that time. The format attributes are inserted into the memo's own tag, and the document
        // is loaded anew for each value.
        const auto value = [&](double v) {
            Report().Variables().Set("Var_Value", v);
            const std::vector<std::string> lines =
                Print(Insert(OneLineDocument("[Var_Value]"), "WordWrap",
                             "DisplayFormat.Kind=\"" + c.kind + "\" DisplayFormat.FormatStr=\""
                                 + c.format + "\" "),
                      "格式" + c.format);
            EXPECT_TRUE(loaded);
            // An empty result becomes an empty string, so the comparison fails instead of the
            // index going out of range.
            return lines.empty() ? std::string() : lines[0];
        };
        EXPECT_EQ(value(1234.5678), c.positive);
        EXPECT_EQ(value(-1234.5678), c.negative);
        EXPECT_EQ(value(0), c.zero);
    }
    // A date-time mask.
    Report().Variables().Set("Var_Value", core::EncodeDateTime(2026, 12, 15, 9, 30, 5, 0));
    // Kept without a mask so that the refused formats below can be inserted into the same
    // document.
    const std::string dated = OneLineDocument("[Var_Value]");
    const std::string withMask = Insert(dated, "WordWrap",
                                        "DisplayFormat.Kind=\"fkDateTime\" "
                                        "DisplayFormat.FormatStr=\"yyyy-mm-dd hh:nn:ss\" ");
    EXPECT_EQ(Utf8Text(Print(withMask, "日期")), "2026-12-15 09:30:05\n");

    // Unmapped formats refuse the document.
    for (const std::string format : {"0.0000", "#.##", "%d", "dd/mm/yy"}) {
        SCOPED_TRACE(format);
        // Only the last format is a date mask; the others are tried as numbers. "0.0000" is
        // refused here, though the fkText case above accepts it because that kind does not use the
        // mask.
        const std::string text =
            Insert(dated, "WordWrap",
                   std::string("DisplayFormat.Kind=\"")
                       + (format == "dd/mm/yy" ? "fkDateTime" : "fkNumeric")
                       + "\" DisplayFormat.FormatStr=\"" + format + "\" ");
        // Each format gets its own log, so the message found must belong to this document.
        FreshLog();
        Print(text, "坏格式" + format);
        EXPECT_FALSE(loaded);
        EXPECT_TRUE(Log().Contains("不支持的显示格式 \"" + format + "\"")) << Log().Text();
    }
}

// --- pages -----------------------------------------------------------------------------------

TEST_F(StoredTemplateTest, PagesKeepTheirPaperAndCopies)
{
    const reports::ReceiptPictureExport pictures(folder.Path());
    // A 58 mm endless roll.
    Print(OneLineDocument("卷纸"));
    ASSERT_TRUE(loaded);
    // A height of 0 stands for an endless roll.
    EXPECT_EQ(Report().PageSettings().heightMm, 0);
    EXPECT_EQ(Report().PageSettings().columns, 32);
    EXPECT_EQ(Report().Copies(), 1);
    // 58 mm at 200 dots per inch is 58 / 25.4 x 200 = 456.7, hence 457 pixels.
    EXPECT_EQ(pictures.RenderFirstPage(Report().Prepare(), 200, true).width(), 457);

    // A 56 x 130 mm page: one page of that size.
    Print(Document({Band("TfrxReportTitle", "T", 0, 1, {Memo("M", 0, 32, 0, "当前班次")})},
                   "PaperWidth=\"56\" PaperHeight=\"130\" LeftMargin=\"0\" RightMargin=\"0\" "
                   "TopMargin=\"0\" BottomMargin=\"0\""),
          "56x130");
    ASSERT_TRUE(loaded);
    const std::vector<QImage> pages = pictures.RenderPages(Report().Prepare(), 200, true);
    ASSERT_EQ(pages.size(), 1u);
    // By arithmetic 440.9 by 1023.6 pixels; PixelsOf does the rounding, so the test does not
    // repeat that rule.
    EXPECT_EQ(pages[0].width(), reports::ReceiptPictureExport::PixelsOf(56, 200));
    EXPECT_EQ(pages[0].height(), reports::ReceiptPictureExport::PixelsOf(130, 200));

    // Copies 0 stay 0; a wider roll has more columns.
    Print(OneLineDocument("零份", "PrintOptions.Copies=\"0\""), "零份");
    ASSERT_TRUE(loaded);
    // Zero is kept as a value of its own and not raised to the usual single copy.
    EXPECT_EQ(Report().Copies(), 0);
    Print(Document({Band("TfrxReportTitle", "T", 0, 1, {Memo("M", 0, 32, 0, "80")})},
                   RollPage(80)),
          "80");
    // Columns follow the paper width: 32 on the 58 mm roll, 48 on this one.
    EXPECT_EQ(Report().PageSettings().columns, 48);

    // Landscape pages and multi-column pages are not read.
    for (const std::string &page : {std::string("Orientation=\"poLandscape\""),
                                    std::string("Columns=\"2\"")}) {
        std::string text = OneLineDocument("横向");
        // 24 is the length of the replaced attribute, quotes included. The second case puts a
        // column count in its place, so that page states no orientation at all.
        text.replace(text.find("Orientation=\"poPortrait\""), 24, page);
        Print(text, page);
        EXPECT_FALSE(loaded) << page;
    }
}

// --- objects ---------------------------------------------------------------------------------

TEST_F(StoredTemplateTest, ObjectsBecomeRowsAndCellsOfTheirColumns)
{
    const std::string noWrap = "WordWrap=\"False\"";
    // The right-hand memo comes first on purpose, since cells are ordered by their left edge.
    // Every object sits on its own line from 0 to 5, apart from the invisible memo at 3.5, which
    // must leave no row, and the shape, which is dropped. The QR's height is 25 mm converted to
    // pixels at 96 per inch, about 94.5.
    const std::string text = Document({Band(
        "TfrxReportTitle", "T", 0, 6,
        {Memo("B", 10, 20, 0, "右边", noWrap), Memo("A", 0, 8, 0, "左边", noWrap),
         Memo("Amount", 20, 32, 1, "12.50", noWrap + " HAlign=\"haRight\""),
         HLine("L", 4, 28, 2),
         Memo("Quiet", 0, 32, 3, "只在文本里", noWrap + " Printable=\"False\""),
         Memo("Gone", 0, 32, 3.5, "不可见", noWrap + " Visible=\"False\""),
         "<TfrxBarCodeView Name=\"Bar\" Left=\"0\" Top=\"" + Lines(4) + "\" Width=\"" + Cols(32)
             + "\" Height=\"" + Lines(1) + "\" BarType=\"bcCode128\" "
               "Expression=\"&lt;frxsrdtstOrder.&#34;单据号&#34;&gt;\"/>",
         "<TfrxBarcode2DView Name=\"QR\" Left=\"0\" Top=\"" + Lines(5) + "\" Width=\""
             + Cols(16) + "\" Height=\"" + Num(25 * 96 / 25.4) + "\" BarType=\"bcCodeQR\" "
               "DataSetName=\"frxsrdtstOrder\" DataField=\"单据号\"/>",
         "<TfrxShapeView Name=\"Box\" Left=\"0\" Top=\"0\" Width=\"10\" Height=\"10\"/>"})});
    const std::vector<std::string> lines = Print(text);
    ASSERT_TRUE(loaded) << Log().Text();
    // Positions carry over as columns: "左边" fills 4, so 6 spaces lead to column 10; "12.50" ends
    // at column 32 after 27 spaces; the line runs from 4 to 28 as 24 dashes. The memo marked as
    // not printable is still part of the text output.
    EXPECT_EQ(Utf8Text(lines), "左边      右边\n"
                               "                           12.50\n"
                               "    ------------------------\n"
                               "只在文本里\n"
                               "BARCODE\n"
                               "00070001\n");
    // The row is plain ASCII, so its bytes equal its columns and the full width can be checked
    // directly.
    ASSERT_EQ(core::GbkToUtf8(lines[1]).size(), 32u);
    EXPECT_TRUE(Log().Contains("已忽略形状 1 处"));

    // Picture mode: the barcode and the QR are zint pictures.
    const reports::PreparedReport prepared = Report().Prepare();
    // Counted and asserted after the loop, so a missing barcode fails as well as a doubled one.
    int barcodes = 0;
    for (const reports::OutputItem &item : prepared.items) {
        if (item.kind == reports::OutputItem::Kind::Barcode)
            ++barcodes;
        if (item.kind == reports::OutputItem::Kind::Qr) {
            EXPECT_EQ(item.value, "00070001");
            // The height of about 94.5 pixels converts back to 25 mm; the tolerance allows for the
            // decimals written into the document.
            EXPECT_NEAR(item.sizeMm, 25, 0.01);
        }
    }
    EXPECT_EQ(barcodes, 1);
    const QImage page =
        reports::ReceiptPictureExport(folder.Path()).RenderFirstPage(prepared, 200, true);
    EXPECT_GT(DarkPixels(page), 2000);

    // On paper the object that is not printable is left out.
    const std::vector<std::string> quiet =
        Print(Document({Band("TfrxReportTitle", "T", 0, 1,
                             {Memo("Quiet", 0, 32, 0, "只在文本里",
                                   noWrap + " Printable=\"False\"")})}),
              "quiet");
    ASSERT_TRUE(loaded);
    EXPECT_EQ(Utf8Text(quiet), "只在文本里\n");
    // The memo is the page's only object, so a single dark pixel would mean it had been drawn. The
    // text output just above still contains it.
    EXPECT_EQ(DarkPixels(reports::ReceiptPictureExport(folder.Path())
                             .RenderFirstPage(Report().Prepare(), 200, true)),
              0);
}

std::string PictureDocument(const std::string &pictureAttributes)
{
    // The argument starts inside the Name attribute and must bring its own closing quote. That
    // lets a caller pass only a name, or a name followed by more attributes such as the picture
    // data.
    return Document({Band("TfrxReportTitle", "T", 0, 4,
                          {Memo("M", 0, 32, 0, "图片", "WordWrap=\"False\""),
                           "<TfrxPictureView Name=\"" + pictureAttributes + " Left=\"0\" Top=\""
                               + Lines(1) + "\" Width=\"" + Cols(16) + "\" Height=\"" + Lines(3)
                               + "\"/>"})});
}

// Lists the prepared pictures as name=extension, for instance "ZCode=.bmp". Each call prepares the
// report again, so it shows the state of the files at that moment.
std::vector<std::string> Pictures(reports::Report &report)
{
    std::vector<std::string> names;
    for (const reports::OutputItem &item : report.Prepare().items)
        if (item.kind == reports::OutputItem::Kind::Picture)
            names.push_back(item.name + "=" + std::filesystem::path(item.file).extension().string());
    return names;
}

TEST_F(StoredTemplateTest, PicturesAreTheFormsNamedViewsOrEmbeddedPictures)
{
    // "ZCode" is filled by the receipt's hook when its file exists.
    Print(PictureDocument("ZCode\""), "ZCode");
    ASSERT_TRUE(loaded);
    // The document is accepted although its picture has no file yet; the view just yields no item.
    EXPECT_TRUE(Pictures(Report()).empty());
    QImage code(40, 40, QImage::Format_RGB32);
    code.fill(Qt::black);
    ASSERT_TRUE(code.save(QString::fromStdString((folder / "ZCode.bmp").string()), "BMP"));
    // Nothing is loaded again: preparing the same template a second time is enough to pick up the
    // new file.
    EXPECT_EQ(Pictures(Report()), std::vector<std::string>{"ZCode=.bmp"});

    // An embedded PNG, stored with its class name in front, prints.
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(code.save(&buffer, "PNG"));
    // The leading byte is the length of the class name, 9 for "TPngImage", and the PNG bytes
    // follow it directly.
    const std::string stored = Hex(QByteArray("\x09TPngImage") + png);
    Print(PictureDocument("Logo\" Picture.PropData=\"" + stored + "\""), "PNG");
    ASSERT_TRUE(loaded) << Log().Text();
    // The embedded data comes out as an item with a .png file, in the same way as a picture from
    // the form.
    EXPECT_EQ(Pictures(Report()), std::vector<std::string>{"Logo=.png"});
    const QImage page = reports::ReceiptPictureExport(folder.Path())
                            .RenderFirstPage(Report().Prepare(), 200, true);
    EXPECT_GT(DarkPixels(page), 1000);

    // Another picture format is dropped with its INFO line; the document still prints.
    FreshLog();
    Print(PictureDocument("Logo\" Picture.PropData=\""
                          + Hex(QByteArray("\x0BTGIFImageGIF89a\x01\x00\x01\x00")) + "\""),
          "GIF");
    ASSERT_TRUE(loaded);
    // Only the picture is lost: the document stays loaded, and as this is no refusal there is no
    // WARN line either.
    EXPECT_TRUE(Pictures(Report()).empty());
    EXPECT_TRUE(Log().Contains("图片 Logo 已忽略：不支持的图片格式")) << Log().Text();
    EXPECT_EQ(Log().Count("WARN"), 0u);
}

// --- refusals --------------------------------------------------------------------------------

std::string Nested(int depth)
{
    // The root, the page and the band are the first three levels.
    std::string open;
    std::string close;
    // Starts at 4 because three levels already exist, so the loop adds depth - 3 memos: depth 65
    // gives 62 of them, nested one in another.
    for (int level = 4; level <= depth; ++level) {
        open += "<TfrxMemoView Name=\"N" + std::to_string(level) + "\">";
        close += "</TfrxMemoView>";
    }
    return Document({"<TfrxReportTitle Name=\"T\" Height=\"20\">" + open + close
                     + "</TfrxReportTitle>"});
}

TEST_F(StoredTemplateTest, RefusedDocumentsPrintTheBuiltInReceiptWithOneWarning)
{
    // The yardstick for every case below. It must not be empty, or a print that produced nothing
    // would pass as the built-in receipt.
    Report().UseBuiltIn();
    const std::vector<std::string> builtIn =
        reports::ReceiptTextExport::GbkLines(Report().Prepare());
    ASSERT_FALSE(builtIn.empty());

    std::string manyObjects;
    // One memo more than the limit, each on a line of its own; the end of the test cuts the last
    // one off again.
    for (int i = 0; i < reports::fr3::kMaxObjects + 1; ++i)
        manyObjects += Memo("M" + std::to_string(i), 0, 1, i, "x");
    const std::string good = OneLineDocument("好");
    // A document padded with a comment to exactly the limit, and one byte more.
    const auto padded = [&good](std::size_t size) {
        // The comment marks take 4 + 3 = 7 bytes, so with the spaces the result is exactly `size`
        // bytes long. `size` must be at least good.size() + 7, as the unsigned subtraction would
        // wrap round below that.
        return Insert(good, "<Datasets/>",
                      "<!--" + std::string(size - good.size() - 7, ' ') + "-->");
    };
    const std::string atLimit = padded(reports::fr3::kMaxTextBytes);
    ASSERT_EQ(atLimit.size(), reports::fr3::kMaxTextBytes);

    struct Case
    {
        std::string name;
        std::string text;
        // A part of the log message that must appear, which proves that the document was refused
        // for the intended reason and not for some other one.
        std::string reason;
    };
    // Apart from those that are not report documents at all, each case spoils an otherwise
    // readable document in one way. The limit cases lie one step beyond: 65 levels against 64, one
    // object too many, one byte too many. A new case needs a name of its own, since the name is
    // also looked for in the log.
    const Case cases[] = {
        {"not xml", "这不是文档", "XML格式错误"},
        {"another root", "<Report/>", "根元素 <Report>"},
        {"encoding",
         Document({Band("TfrxReportTitle", "T", 0, 1, {Memo("M", 0, 8, 0, "x")})}, RollPage(), "",
                  "ISO-8859-1"),
         "不支持的编码 ISO-8859-1"},
        {"object script",
         Insert(good, "WordWrap", "OnBeforePrint=\"LineOnBeforePrint\" "),
         "不支持的脚本事件 Line.OnBeforePrint"},
        {"report script",
         Insert(good, "&#13;&#10;&#13;&#10;end.", " Line.Visible := False;"),
         "不支持的报表脚本"},
        {"function", OneLineDocument("[IIF(<frxsrdtstOrder.\"找零\"> > 0, 'a', 'b')]"),
         "不支持的表达式 [IIF("},
        {"arithmetic", OneLineDocument("[frxsrdtstOrder.\"找零\" * 2]"), "不支持的表达式"},
        {"system variable", OneLineDocument("[Date]"), "不支持的系统变量 [Date]"},
        {"sub-report",
         Document({Band("TfrxReportTitle", "T", 0, 1,
                        {"<TfrxSubreport Name=\"Sub1\" Left=\"0\" Top=\"0\" Width=\"10\" "
                         "Height=\"10\" Page=\"Page2\"/>"})}),
         "不支持子报表 Sub1"},
        {"cross-tab", Document({Band("TfrxReportTitle", "T", 0, 1, {"<TfrxCrossView Name=\"C\"/>"})}),
         "不支持交叉表"},
        {"group band", Document({Band("TfrxGroupHeader", "G", 0, 1, {})}), "不支持的区域 <TfrxGroupHeader>"},
        {"too many objects", Document({Band("TfrxReportTitle", "T", 0, 1, {manyObjects})}),
         "对象超过 4096 个"},
        {"depth 65", Nested(65), "嵌套超过 64 层"},
        {"truncated", good.substr(0, good.size() / 2), "XML格式错误"},
        {"over 4 MB", padded(reports::fr3::kMaxTextBytes + 1), "文档超过 4 MB"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new log for each case, as exactly one WARN line is expected from each.
        FreshLog();
        std::vector<std::string> lines;
        // Assigned inside the check: if Print threw, `lines` would stay empty and the comparison
        // with the built-in receipt would fail too.
        EXPECT_NO_THROW(lines = Print(c.text, c.name));
        EXPECT_FALSE(loaded);
        EXPECT_EQ(lines, builtIn);
        EXPECT_EQ(Log().Count("WARN"), 1u) << Log().Text();
        EXPECT_TRUE(Log().Contains(c.reason)) << Log().Text();
        // The case name was passed as the source, so the warning has to tell which document was
        // refused.
        EXPECT_TRUE(Log().Contains(c.name)) << Log().Text();
    }
    // Just within the limits is read.
    Print(atLimit, "4 MB");
    EXPECT_TRUE(loaded) << Log().Text();
    // Cutting at the last memo's opening tag leaves exactly the permitted number of memos.
    const std::string within = Document({Band("TfrxReportTitle", "T", 0, 1,
                                              {manyObjects.substr(0, manyObjects.rfind("<TfrxMemoView"))})});
    Print(within, "4096");
    EXPECT_TRUE(loaded) << Log().Text();
}

// --- a shift printout over its own data set ----------------------------------------------------

class ShiftForm final : public reports::PrintForm
{
public:
    ShiftForm()
        : reports::PrintForm("零售交班报表")
        , m_shift("frxdsShiftTable", [] { return 2; })
    {
        // Row 0 is 张三 with 1200.5 and row 1 is 李四 with 88.0; the row count of 2 given to the data
        // set keeps other indexes from being asked for.
        m_shift.Field("收款员", [](int row) { return reports::ReportValue(row == 0 ? "张三" : "李四"); })
            .Field("销售金额", [](int row) { return reports::ReportValue(row == 0 ? 1200.5 : 88.0); });
        AddDataSet(m_shift);
    }

protected:
    std::string BuiltInTemplateText() const override
    {
        // A single line that is unlike the table in the test, so a fall back to it could not be
        // mistaken for the loaded document.
        return "<TillReport version=\"1\"><ReportTitle><Row><Text>内置交班表</Text></Row>"
               "</ReportTitle></TillReport>";
    }

private:
    reports::FieldDataSet m_shift;
};

TEST_F(StoredTemplateTest, AShiftTableOnThe56MillimetreRollOverTheFormsDataSet)
{
    const double mm = 56;
    // Passes the roll's width on to Cols, so that the 32 columns are spread over 56 mm; positions
    // worked out for another width would not fall on this page's columns.
    const auto memo = [&](const std::string &name, double from, double to, double line,
                          const std::string &text, const std::string &extra) {
        return "<TfrxMemoView Name=\"" + name + "\" Left=\"" + Cols(from, mm) + "\" Top=\""
               + Lines(line) + "\" Width=\"" + Cols(to - from, mm) + "\" Height=\"" + Lines(1)
               + "\" WordWrap=\"False\" Text=\"" + Escape(text) + "\" " + extra + "/>";
    };
    // The title, header and footer are each expected once, and the data band once for each row of
    // the form's data set.
    const std::string text = Document(
        {Band("TfrxReportTitle", "T", 0, 1, {memo("Title", 0, 32, 0, "交班表", "HAlign=\"haCenter\"")}),
         Band("TfrxHeader", "H", 1, 1,
              {memo("H1", 0, 16, 0, "收款员", ""), memo("H2", 16, 32, 0, "金额", "HAlign=\"haRight\"")}),
         Band("TfrxMasterData", "M", 2, 1,
              {memo("Who", 0, 16, 0, "[frxdsShiftTable.\"收款员\"]", ""),
               memo("Sum", 16, 32, 0, "[frxdsShiftTable.\"销售金额\"]",
                    "HAlign=\"haRight\" DisplayFormat.Kind=\"fkNumeric\" "
                    "DisplayFormat.FormatStr=\"#,##0.00\"")},
              "DataSetName=\"frxdsShiftTable\""),
         Band("TfrxFooter", "F", 3, 1, {memo("End", 0, 32, 0, "----", "")})},
        RollPage(mm));
    ShiftForm shift;
    // Asserted, because the checks that follow would otherwise look at the form's built-in
    // template.
    ASSERT_TRUE(shift.GetReport().LoadFromText(text, "零售交班报表", "交班A")) << Log().Text();
    EXPECT_EQ(shift.GetReport().PageSettings().widthMm, 56);
    EXPECT_EQ(shift.GetReport().PageSettings().heightMm, 0);
    // The title takes 6 columns, so 13 spaces centre it. "1,200.50" takes 8 of the 16 columns of
    // its cell and is pushed to the right edge, column 32.
    EXPECT_EQ(Utf8Text(reports::ReceiptTextExport::GbkLines(shift.GetReport().Prepare())),
              "             交班表\n"
              "收款员                      金额\n"
              "张三                    1,200.50\n"
              "李四                       88.00\n"
              "----\n");
    // The receipt's data sets are not the shift form's.
    EXPECT_FALSE(shift.GetReport().LoadFromText(ReceiptDocument(), "零售交班报表", "交班B"));
}

} // namespace
