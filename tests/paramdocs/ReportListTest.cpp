// Report format lists: which formats a read keeps, what a write leaves out, and templates that
// come back byte for byte.
#include "DocTestSupport.h"
#include "core/Gbk.h"
#include "paramdocs/doc/DocReader.h"
#include "paramdocs/docs/ReportXMLSerializable.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

namespace paramdocstest {
namespace {

using paramdocs::TReportXMLSerializable;

// Checks a report list in its two forms, as text and as an XML document object. Reading from text
// filters the formats and skips foreign elements, whereas reading from a document object keeps the
// formats that the text form drops and raises an error on a foreign child. The write test fixes
// which elements are written, in what order and with what values, and shows that both forms give
// the same bytes. The last test takes template bytes through a write and a read, as they travel in
// Base64 and must come back unchanged.
std::vector<std::string> Names(const model::TReportArray &reports)
{
    std::vector<std::string> names;
    for (int i = 0; i < reports.Count(); ++i)
        names.push_back(reports.GetItems(i)->ReportName);
    return names;
}

TEST(ReportList, ReadKeepsFastReportFormatsAndTheDocumentFormKeepsAll)
{
    const std::string text = Fixture("report_list.xml");
    // The fixture lists four formats and the text form drops the last two. 旧格式 is kept although
    // its type is empty, so a missing type does not exclude a format.
    const auto kept = TReportXMLSerializable::Deserialize(text);
    EXPECT_EQ(Names(*kept), (std::vector<std::string>{"收银小票格式", "旧格式"}));

    const model::TReport &first = *kept->GetItems(0);
    EXPECT_EQ(first.ReportFile, Fixture("report_template.txt"))
        << "the Base64 element is read with its line breaks and blanks around it";
    EXPECT_TRUE(first.ReportDefault);
    EXPECT_EQ(first.ReportMemo, "标准小票");
    EXPECT_EQ(first.ReportPrintMode, "按文本方式打印");
    EXPECT_EQ(first.ReportQRCode, "http://shop.example/q");
    EXPECT_EQ(first.ReportBranchs, "1,2,3");
    EXPECT_FALSE(first.NotPrint);
    EXPECT_EQ(first.ReportType, ".fr3");
    EXPECT_EQ(kept->GetItems(1)->ReportFile, "");
    EXPECT_EQ(kept->GetItems(1)->ReportType, "");

    // The root passed on below is only a handle into this object, so the document must stay alive
    // during the call.
    const paramdocs::TDocument document(text);
    const auto all = TReportXMLSerializable::DeserializeDocument(document.Root());
    EXPECT_EQ(Names(*all), (std::vector<std::string>{"收银小票格式", "旧格式", "大写格式", "水晶报表"}));
    EXPECT_TRUE(all->GetItems(3)->NotPrint);
    EXPECT_EQ(all->GetItems(3)->NotPrintBranchNums, "7");
}

TEST(ReportList, ReadErrors)
{
    // The stranger stands between two valid 报表 elements: the error comes even after a good one,
    // and the caller gets no partial list.
    const paramdocs::TDocument foreign("<报表列表><报表><格式名称>甲</格式名称></报表>"
                                       "<其他/><报表/></报表列表>");
    EXPECT_EQ(ErrorOf([&] { TReportXMLSerializable::DeserializeDocument(foreign.Root()); }),
              "系统找不到子节点[报表]");
    // the text form skips the stranger
    EXPECT_EQ(TReportXMLSerializable::Deserialize("<报表列表><其他/><报表/></报表列表>")->Count(), 1);

    EXPECT_EQ(ErrorOf([] {
                  TReportXMLSerializable::Deserialize("<r><报表><默认格式>abc</默认格式></报表></r>");
              }),
              "'abc' is not a valid boolean value");
    EXPECT_EQ(ErrorOf([] {
                  TReportXMLSerializable::Deserialize("<r><报表><不打印小票> -1</不打印小票></报表></r>");
              }),
              "' -1' is not a valid boolean value")
        << "Booleans are read as they stand";
    // For malformed XML only the presence of an error is checked, not its wording.
    EXPECT_NE(ErrorOf([] { TReportXMLSerializable::Deserialize("<r><报表></r>"); }), "");
}

TEST(ReportList, WriteLeavesOutWhatIsNotSetAndAlwaysNamesTheFileType)
{
    model::TReportArray reports;
    model::TReport *plain = reports.Add();
    plain->ReportName = " 小票 ";
    plain->ReportFile = "abc";
    // Neither this empty type nor the rpt below reaches the document; both are written as .fr3.
    plain->ReportType = "";
    model::TReport *full = reports.Add();
    full->ReportName = "全部";
    full->ReportDefault = true;
    full->ReportBranchs = "1";
    full->NotPrint = true;
    full->ReportBranchRegions = "华东";
    full->NotPrintBranchNums = "2";
    full->NotPrintBranchRegionNums = "华北";
    full->ReportType = "rpt";

    const std::string text = TReportXMLSerializable::Serialize(reports);
    // With start position 0, rfind can match only at the very beginning, so this is a starts-with
    // test.
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"GBK\"?>", 0), 0u);
    const paramdocs::TDocument document(text);
    EXPECT_STREQ(document.Root().name(), "报表列表");
    ASSERT_EQ(ChildNames(document.Root()), (std::vector<std::string>{"报表", "报表"}));
    pugi::xml_node first = document.Root().first_child();
    // These seven elements are written even when empty. The five for branches, regions and 不打印小票
    // appear only when set, ahead of 文件类型, which stays last.
    EXPECT_EQ(ChildNames(first), (std::vector<std::string>{"格式名称", "格式内容", "默认格式", "说明",
                                                           "报表打印方式", "二维码", "文件类型"}));
    EXPECT_EQ(paramdocs::ElementText(first.child("格式名称")), "小票");
    // The three bytes of abc fill exactly one Base64 group, hence four characters and no padding.
    EXPECT_EQ(paramdocs::ElementText(first.child("格式内容")), "YWJj");
    EXPECT_EQ(paramdocs::ElementText(first.child("默认格式")), "0");
    EXPECT_EQ(paramdocs::ElementText(first.child("文件类型")), ".fr3");
    pugi::xml_node second = first.next_sibling();
    EXPECT_EQ(ChildNames(second),
              (std::vector<std::string>{"格式名称", "格式内容", "默认格式", "说明", "报表打印方式", "二维码",
                                        "应用门店", "不打印小票", "应用门店区域", "不打印小票应用门店",
                                        "不打印小票应用门店区域", "文件类型"}));
    EXPECT_EQ(paramdocs::ElementText(second.child("默认格式")), "-1");
    EXPECT_EQ(paramdocs::ElementText(second.child("不打印小票")), "-1");
    EXPECT_EQ(paramdocs::ElementText(second.child("文件类型")), ".fr3");

    // the document form is the same document
    const auto built = TReportXMLSerializable::SerializeDocument(reports);
    std::ostringstream saved;
    // The text form is UTF-8 whatever its declaration names. The indent and the encoding here must
    // match those of the text form, or the bytes would differ.
    built->save(saved, "  ", pugi::format_indent, pugi::encoding_utf8);
    EXPECT_EQ(saved.str(), text);
    // document_element gives the root element itself and passes over the declaration in front of
    // it.
    EXPECT_EQ(Names(*TReportXMLSerializable::DeserializeDocument(built->document_element())),
              (std::vector<std::string>{"小票", "全部"}));
}

TEST(ReportList, TemplatesSurviveWriteAndReadByteForByte)
{
    // 3 KB of CR LF lines with Chinese text, in UTF-8 and in GBK bytes (templates are kept as
    // stored, whatever their encoding).
    std::string body;
    // The body grows by whole lines, so it ends in CR LF at 3072 bytes or slightly more.
    for (int line = 0; body.size() < 3072; ++line)
        body += "<TfrxMemoView Name=\"Memo" + std::to_string(line) + "\" Text=\"合计金额：[总金额]\"/>\r\n";
    // Starts with two blanks and ends in CR LF, so any trimming of the decoded template would
    // show.
    const std::string gbkBody = core::Utf8ToGbk("  收银员：[收银员]\r\n谢谢惠顾！\r\n");
    // The third input joins both encodings in one template, so no single text conversion on the
    // way could fit it.
    for (const std::string &bytes : {body, gbkBody, body + gbkBody}) {
        model::TReportArray reports;
        reports.Add()->ReportFile = bytes;
        const auto back = TReportXMLSerializable::Deserialize(TReportXMLSerializable::Serialize(reports));
        ASSERT_EQ(back->Count(), 1);
        EXPECT_EQ(back->GetItems(0)->ReportFile, bytes);
        EXPECT_EQ(back->GetItems(0)->ReportType, ".fr3");
    }
}

} // namespace
} // namespace paramdocstest
