// The band engine, the display masks, the GBK layout, the text export and the template
// format with its readers.
#include "core/Gbk.h"
#include "core/TDateTime.h"
#include "reports/engine/BandEngine.h"
#include "reports/engine/DisplayFormat.h"
#include "reports/engine/Report.h"
#include "reports/engine/TemplateReaders.h"
#include "reports/engine/TemplateXml.h"
#include "reports/engine/TextExport.h"
#include "support/DeviceFakes.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

using reports::ReportValue;

struct Item
{
    std::string name;
    double money = 0;
};

reports::ReportTemplate Read(const std::string &xml)
{
    std::string reason;
    std::optional<reports::ReportTemplate> report = reports::ReadTillTemplate(xml, reason);
    EXPECT_TRUE(report) << reason;
    return report ? *report : reports::ReportTemplate{};
}

std::string Wrap(const std::string &bands, int columns = 32)
{
    return "<TillReport version=\"1\"><Page width=\"58\" columns=\"" + std::to_string(columns)
           + "\"/>" + bands + "</TillReport>";
}

std::vector<std::string> Lines(const reports::ReportTemplate &report,
                               const reports::DataSetList &sets,
                               const reports::ReportVariables &variables = {},
                               const reports::ReportHooks &hooks = {})
{
    return reports::ReceiptTextExport::Lines(reports::Prepare(report, sets, variables, hooks));
}

TEST(BandEngineTest, DataSetsAreWalkedRowByRow)
{
    const reports::ReportTemplate report =
        Read(Wrap("<ReportTitle><Row><Text>title</Text></Row></ReportTitle>"
                  "<MasterData dataSet=\"A\"><Row><Text width=\"10\">[A.\"Name\"]</Text></Row>"
                  "<Footer><Row><Text>end A</Text></Row></Footer></MasterData>"
                  "<MasterData dataSet=\"B\"><Row><Text>[B.\"Name\"]</Text></Row></MasterData>"
                  "<Summary><Row><Text>sum</Text></Row></Summary>"));
    struct Case
    {
        std::vector<Item> a;
        std::vector<Item> b;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {{}, {}, {"title", "end A", "sum"}},
        {{{"one"}}, {}, {"title", "one", "end A", "sum"}},
        {{{"a1"}, {"a2"}, {"a3"}},
         {{"b1"}, {"b2"}},
         {"title", "a1", "a2", "a3", "end A", "b1", "b2", "sum"}},
    };
    for (const Case &c : cases) {
        reports::ListDataSet<Item> a("A", c.a);
        a.Column("Name", [](const Item &item) { return ReportValue(item.name); });
        reports::ListDataSet<Item> b("B", c.b);
        b.Column("Name", [](const Item &item) { return ReportValue(item.name); });
        reports::DataSetList sets;
        sets.Add(a);
        sets.Add(b);
        EXPECT_EQ(Lines(report, sets), c.expected);
    }
}

TEST(BandEngineTest, DetailBandsWalkTheirSetForEachMasterRow)
{
    const reports::ReportTemplate report =
        Read(Wrap("<MasterData dataSet=\"Orders\"><Row><Text>[Orders.\"No\"]</Text></Row>"
                  "<DetailData dataSet=\"Lines\"><Row><Text>- [Lines.\"Name\"]</Text></Row>"
                  "<Footer><Row><Text>lines end</Text></Row></Footer></DetailData></MasterData>"));
    const std::vector<std::vector<std::string>> lines = {{"x", "y"}, {}, {"z"}};
    reports::FieldDataSet orders("Orders", [] { return 3; });
    orders.Field("No", [](int row) { return ReportValue(std::int64_t{row + 1}); });
    reports::FieldDataSet details("Lines", [&] {
        return static_cast<int>(lines[static_cast<std::size_t>(orders.CurrentRow())].size());
    });
    details.Field("Name", [&](int row) {
        return ReportValue(
            lines[static_cast<std::size_t>(orders.CurrentRow())][static_cast<std::size_t>(row)]);
    });
    reports::DataSetList sets;
    sets.Add(orders);
    sets.Add(details);
    EXPECT_EQ(Lines(report, sets),
              (std::vector<std::string>{
                  "1", "- x", "- y", "lines end", "2", "lines end", "3", "- z", "lines end"}));
}

TEST(BandEngineTest, UnknownNamesPrintEmptyAndNameRulesHold)
{
    const reports::ReportTemplate report = Read(
        Wrap("<ReportTitle><Row><Text>a[Set.\"Missing\"]b[Nope.\"X\"]c[NoVar]d</Text></Row>"
             "<Row><Text>[set.\"name\"]|[SET.NAME]|[Set.\"Name\"]</Text></Row></ReportTitle>"));
    for (const auto rule : {reports::NameRule::Exact, reports::NameRule::CaseInsensitive}) {
        reports::FieldDataSet set(
            "Set", [] { return 1; }, rule);
        set.Field("Name", [](int) { return ReportValue(std::string("v")); });
        EXPECT_EQ(set.Value("Missing"), ReportValue{});
        reports::DataSetList sets;
        sets.Add(set);
        const std::vector<std::string> lines = Lines(report, sets);
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[0], "abcd");
        EXPECT_EQ(lines[1], rule == reports::NameRule::Exact ? "||v" : "v|v|v");
    }
}

TEST(BandEngineTest, CursorOfAnEmptySetIsAtItsEndAtOnce)
{
    std::vector<Item> none;
    reports::ListDataSet<Item> empty("E", none);
    empty.Column("Name", [](const Item &item) { return ReportValue(item.name); });
    empty.First();
    EXPECT_TRUE(empty.Eof());
    EXPECT_EQ(empty.Value("Name"), ReportValue{});
    std::vector<Item> two = {{"a"}, {"b"}};
    reports::ListDataSet<Item> set("S", two);
    set.Column("Name", [](const Item &item) { return ReportValue(item.name); })
        .Column(
            "Hidden", [](const Item &) { return ReportValue(1.0); }, false);
    EXPECT_EQ(set.DeclaredFields(), std::vector<std::string>{"Name"});
    set.First();
    set.Next();
    EXPECT_EQ(set.Value("Name"), ReportValue(std::string("b")));
    set.Prior();
    EXPECT_EQ(set.Value("Name"), ReportValue(std::string("a")));
    EXPECT_EQ(set.Value("Hidden"), ReportValue(1.0));
    set.Next();
    set.Next();
    EXPECT_TRUE(set.Eof());
}

TEST(DisplayFormatTest, EveryMaskWithPositiveNegativeAndZero)
{
    struct Case
    {
        const char *mask;
        const char *positive; // 1234.5675
        const char *negative; // -1234.5675
        const char *zero;
    };
    const Case cases[] = {
        {"0.00", "1234.57", "-1234.57", "0.00"},
        {"#,##0.00", "1,234.57", "-1,234.57", "0.00"},
        {"0.00#", "1234.568", "-1234.568", "0.00"},
        {"0.000", "1234.568", "-1234.568", "0.000"},
        {"0.###", "1234.568", "-1234.568", "0"},
        {"%.2f", "1234.57", "-1234.57", "0.00"},
        {"%.3f", "1234.568", "-1234.568", "0.000"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mask);
        EXPECT_EQ(reports::FormatValue(1234.5675, c.mask), c.positive);
        EXPECT_EQ(reports::FormatValue(-1234.5675, c.mask), c.negative);
        EXPECT_EQ(reports::FormatValue(0.0, c.mask), c.zero);
        // Integers and number texts take the same masks.
        EXPECT_EQ(reports::FormatValue(std::int64_t{0}, c.mask), c.zero);
        EXPECT_EQ(reports::FormatValue(std::string("1234.5675"), c.mask), c.positive);
    }
    const core::TDateTime when = core::EncodeDateTime(2024, 3, 1, 9, 5, 7, 0);
    EXPECT_EQ(reports::FormatValue(when, "yyyy-mm-dd"), "2024-03-01");
    EXPECT_EQ(reports::FormatValue(when, "yyyy-mm-dd hh:nn:ss"), "2024-03-01 09:05:07");
    EXPECT_EQ(reports::FormatValue(when, "mm-dd HH:nn"), "03-01 09:05");
    // Plain forms and values a mask does not fit.
    EXPECT_EQ(reports::FormatValue(ReportValue{}, "0.00"), "");
    EXPECT_EQ(reports::FormatValue(std::string("散装"), "0.00"), "散装");
    EXPECT_EQ(reports::FormatValue(2.5, ""), "2.5");
    EXPECT_EQ(reports::FormatValue(std::int64_t{-42}, ""), "-42");
    EXPECT_EQ(reports::FormatValue(true, ""), "True");
    EXPECT_EQ(reports::FormatValue(when, ""), "2024-03-01 09:05:07");
    // A date never set prints as nothing, whatever date mask shows it; a time of day alone
    // still shows midnight.
    const core::TDateTime unset;
    for (const char *mask : {"yyyy-mm-dd", "yyyy-mm-dd hh:nn:ss", "mm-dd HH:nn", ""})
        EXPECT_EQ(reports::FormatValue(unset, mask), "") << mask;
    EXPECT_EQ(reports::FormatValue(unset, "hh:nn"), "00:00");
}

TEST(GbkLayoutTest, WidthsCountGbkBytesAndNeverSplitACharacter)
{
    using reports::Align;
    struct Case
    {
        std::string text;
        int width;
        Align align;
        bool wrap;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"苹果香蕉", 5, Align::Left, false, {"苹果 "}},
        {"苹果香蕉", 4, Align::Left, false, {"苹果"}},
        {"a苹果", 4, Align::Left, false, {"a苹 "}},
        {"苹果香蕉梨", 5, Align::Left, true, {"苹果 ", "香蕉 ", "梨   "}},
        {"ab苹果cd", 3, Align::Left, true, {"ab ", "苹 ", "果c", "d  "}},
        {"苹果", 8, Align::Right, false, {"    苹果"}},
        {"苹果", 7, Align::Center, false, {" 苹果  "}},
        {"12.50", 8, Align::Right, false, {"   12.50"}},
        // a wrapped figure goes whole to the next line, unless no line holds it
        {"金额1.00元", 6, Align::Left, true, {"金额  ", "1.00元"}},
        {"ab1,234.5", 7, Align::Left, true, {"ab     ", "1,234.5"}},
        {"x12345678", 4, Align::Left, true, {"x123", "4567", "8   "}},
        {"", 3, Align::Left, false, {"   "}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text + "/" + std::to_string(c.width));
        const std::vector<std::string> lines =
            reports::LayOutText(c.text, c.width, c.align, c.wrap);
        EXPECT_EQ(lines, c.expected);
        for (const std::string &line : lines) {
            EXPECT_EQ(core::GbkWidth(line), static_cast<std::size_t>(c.width));
            EXPECT_EQ(core::GbkToUtf8(core::Utf8ToGbk(line)), line); // whole characters only
        }
    }
}

TEST(TextExportTest, RowsOfCellsBecomeGbkLinesWithoutEmptyLines)
{
    const reports::ReportTemplate report =
        Read(Wrap("<ReportTitle>"
                  "<Row><Text width=\"*\" align=\"center\" bold=\"1\">欢迎光临</Text></Row>"
                  "<Row><Text>[Empty]</Text></Row>"
                  "<Row><Text width=\"6\">[Name]</Text><Text width=\"4\" align=\"right\" "
                  "format=\"0.00\">[Money]</Text>"
                  "<Text width=\"*\" align=\"right\">x</Text></Row>"
                  "<Row><Line char=\"=\" width=\"10\"/></Row>"
                  "<Row><Barcode>[Code]</Barcode></Row>"
                  "<Row><QR side=\"20\">[Code]</QR></Row>"
                  "<Row><Picture name=\"ZCode\" file=\"ZCode.bmp\"/></Row>"
                  "<Row visibleIf=\"[Flag]\"><Text>shown when set</Text></Row>"
                  "<Row hiddenIf=\"[Flag]\"><Text>hidden when set</Text></Row>"
                  "<Row><Text visibleIf=\"Zero\">zero</Text><Text>!</Text></Row>"
                  "</ReportTitle>",
                  20));
    reports::ReportVariables variables;
    variables.Set("Name", std::string("香蕉苹果"));
    variables.Set("Money", 3.5);
    variables.Set("Code", std::string("6901234567892"));
    variables.Set("Flag", true);
    variables.Set("Zero", 0.0);
    reports::DataSetList sets;
    const reports::PreparedReport prepared = reports::Prepare(report, sets, variables, {});
    const std::vector<std::string> expected = {"      欢迎光临",
                                               // the name cut to its cell, the figure whole
                                               // and a blank apart from it
                                               "香蕉苹 3.50        x",
                                               "==========",
                                               "BARCODE",
                                               "6901234567892",
                                               "shown when set",
                                               std::string(10, ' ') + "!"};
    EXPECT_EQ(reports::ReceiptTextExport::Lines(prepared), expected);

    testsupport::TempDir dir;
    const std::filesystem::path path = dir / "pos.txt";
    std::ofstream(path) << std::string(5000, 'z'); // replaced, not appended to
    const std::vector<std::string> gbk = reports::ReceiptTextExport::ExportText(prepared, path);
    ASSERT_EQ(gbk.size(), expected.size());
    EXPECT_EQ(gbk[0], core::Utf8ToGbk(expected[0]));
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    std::string wanted;
    for (const std::string &line : expected)
        wanted += core::Utf8ToGbk(line) + "\r\n";
    EXPECT_EQ(bytes.str(), wanted);
    EXPECT_EQ(bytes.str().find("\r\n\r\n"), std::string::npos);
}

TEST(TextExportTest, HooksChangeObjectsBeforeTheyPrint)
{
    const reports::ReportTemplate report =
        Read(Wrap("<ReportTitle><Row><Text name=\"Reprint\">重打</Text></Row>"
                  "<Row><Text name=\"Shop\">[Shop]</Text></Row>"
                  "<Row><Barcode name=\"Bar\">1</Barcode></Row></ReportTitle>"));
    reports::ReportHooks hooks;
    std::vector<std::string> seen;
    hooks.beforeObjectPrint = [&](const std::string &name, reports::PrintObject &object) {
        seen.push_back(name);
        if (name == "Reprint")
            object.visible = false;
        if (name == "Shop")
            object.text = "本店";
        if (name == "Bar")
            object.text = "999";
    };
    reports::DataSetList sets;
    EXPECT_EQ(Lines(report, sets, {}, hooks), (std::vector<std::string>{"本店", "BARCODE", "999"}));
    EXPECT_EQ(seen, (std::vector<std::string>{"Reprint", "Shop", "Bar"}));
}

TEST(TemplateXmlTest, WrittenTemplatesReadBackAndBadOnesSayWhy)
{
    const std::string xml = Wrap(
        "<ReportTitle><Row visibleIf=\"[A]\"><Text width=\"8\" align=\"right\" format=\"0.00\" "
        "wrap=\"1\" bold=\"1\" name=\"T\">x[A]</Text><Line char=\"*\"/></Row></ReportTitle>"
        "<MasterData dataSet=\"D\"><Row><Barcode type=\"ean13\" height=\"8\">[D.\"C\"]</Barcode>"
        "<QR side=\"18\">[D.\"Q\"]</QR><Picture name=\"P\" file=\"LOGO.bmp\" height=\"12\"/></Row>"
        "<DetailData dataSet=\"E\"><Row><Text>[E.\"N\"]</Text></Row></DetailData>"
        "<Footer><Row><Text>f</Text></Row></Footer></MasterData>"
        "<Summary><Row hiddenIf=\"B\"><Text>s</Text></Row></Summary>"
        "<PageFooter><Row><Text>p</Text></Row></PageFooter>",
        42);
    const reports::ReportTemplate first = Read(xml);
    const std::string written = reports::WriteTillTemplate(first);
    EXPECT_EQ(reports::WriteTillTemplate(Read(written)), written);
    EXPECT_EQ(first.page.columns, 42);
    ASSERT_EQ(first.masters.size(), 1u);
    EXPECT_EQ(first.masters[0].details.size(), 1u);
    EXPECT_EQ(first.masters[0].band.rows[0].cells[0].barcode, reports::BarcodeKind::Ean13);

    const std::vector<std::pair<std::string, std::string>> bad = {
        {"not xml at all", "XML格式错误"},
        {"<Report version=\"1\"/>", "根元素 <Report>"},
        {"<TillReport version=\"2\"/>", "模板版本 \"2\""},
        {Wrap("<Script>x</Script>"), "<Script>"},
        {Wrap("<ReportTitle><Row><Chart/></Row></ReportTitle>"), "<Chart>"},
        {Wrap("<ReportTitle><Row><Text align=\"justify\">x</Text></Row></ReportTitle>"), "justify"},
        {"<TillReport version=\"1\"><Page columns=\"abc\"/></TillReport>", "abc"},
        {Wrap("<MasterData><Row/></MasterData>"), "dataSet"},
    };
    for (const auto &[text, why] : bad) {
        std::string reason;
        EXPECT_FALSE(reports::ReadTillTemplate(text, reason)) << text;
        EXPECT_NE(reason.find(why), std::string::npos) << text << " -> " << reason;
    }
}

class FakeReader final : public reports::ITemplateFormatReader
{
public:
    std::string Name() const override { return "fake"; }
    reports::ReaderAnswer Read(const std::string &text) override
    {
        ++reads;
        if (text.rfind("<FAKE>", 0) == 0) {
            std::string reason;
            return reports::ReaderAnswer::Taken(
                *reports::ReadTillTemplate(Wrap("<ReportTitle><Row><Text>taken by fake</Text></Row>"
                                                "</ReportTitle>"),
                                           reason));
        }
        return reports::ReaderAnswer::NotTaken("脚本对象无法转换");
    }
    int reads = 0;
};

TEST(TemplateReadersTest, TextsNoReaderTakesPrintTheBuiltInTemplateWithOneWarning)
{
    auto reader = std::make_shared<FakeReader>();
    reports::RegisterTemplateReader(reader);
    reports::Report report;
    std::string reason;
    report.SetBuiltInTemplate(*reports::ReadTillTemplate(
        Wrap("<ReportTitle><Row><Text>built in</Text></Row></ReportTitle>"), reason));
    const auto text = [&] { return reports::ReceiptTextExport::Lines(report.Prepare()); };
    {
        testsupport::LogCapture log;
        EXPECT_FALSE(report.LoadFromText("<frxReport/>", "POS单据报表", "小票A"));
        EXPECT_TRUE(report.UsesBuiltIn());
        EXPECT_EQ(text(), std::vector<std::string>{"built in"});
        EXPECT_EQ(log.Count("WARN"), 1u);
        EXPECT_TRUE(log.Contains("POS单据报表"));
        EXPECT_TRUE(log.Contains("小票A"));
        EXPECT_TRUE(log.Contains("脚本对象无法转换"));
    }
    EXPECT_TRUE(report.LoadFromText("<FAKE>", "POS单据报表", "小票B"));
    EXPECT_FALSE(report.UsesBuiltIn());
    EXPECT_EQ(text(), std::vector<std::string>{"taken by fake"});
    {
        // Our own root never goes to the readers; a bad one of ours is refused as well.
        testsupport::LogCapture log;
        const int reads = reader->reads;
        EXPECT_FALSE(
            report.LoadFromText("<TillReport version=\"1\"><Bogus/></TillReport>", "OMS订单", "r"));
        EXPECT_EQ(reader->reads, reads);
        EXPECT_EQ(text(), std::vector<std::string>{"built in"});
        EXPECT_EQ(log.Count("WARN"), 1u);
        EXPECT_TRUE(log.Contains("<Bogus>"));
    }
    reports::UnregisterTemplateReader(reader);
    testsupport::LogCapture log;
    EXPECT_FALSE(report.LoadFromText("<FAKE>", "POS单据报表", "小票C"));
    EXPECT_EQ(log.Count("WARN"), 1u);
}

} // namespace
