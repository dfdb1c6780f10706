// The label scales' side files, compared byte for byte with what the makers' tools read.
#include "devices/label_scales/files/ScaleFiles.h"

#include "core/AtomicFile.h"
#include "core/Codec.h"
#include "core/Exception.h"
#include "core/Gbk.h"
#include "core/TDateTime.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <fstream>
#include <sstream>

namespace devices::label_scales {
namespace {

class ScaleFilesTest : public ::testing::Test
{
protected:
    std::string Read(std::string_view name) const
    {
        return core::ReadWholeFile(m_dir / std::string(name)).value_or("<missing>");
    }
    void Put(std::string_view name, std::string_view bytes) const
    {
        std::ofstream(m_dir / std::string(name), std::ios::binary) << bytes;
    }

    testsupport::TempDir m_dir;
    config::AppPaths m_paths{m_dir.Path()};
};

TEST_F(ScaleFilesTest, MissingListIsEmptyAndLeavesAnEmptyDocument)
{
    const TMTPluConfig list(m_paths, 1);
    EXPECT_TRUE(list.Scales.empty());
    EXPECT_EQ(list.FileName(), m_dir / "MTPluConfig1.xml");
    EXPECT_EQ(Read("MTPluConfig1.xml"),
              "<?xml version=\"1.0\" encoding=\"GBK\"?>\n<MTPluConfig />\n");
    EXPECT_EQ(TMTPluConfig::FileFor(m_paths, 0), m_dir / "MTPluConfig.xml");
    EXPECT_EQ(TMTPluConfig::FileFor(m_paths, 7), m_dir / "MTPluConfig.xml");
}

TEST_F(ScaleFilesTest, ReadsTrimsAndWritesBackEveryAttribute)
{
    Put("MTPluConfig.xml",
        core::Utf8ToGbk("<?xml version=\"1.0\" encoding=\"GBK\"?>\n<MTPluConfig>\n"
                        "  <MTPlu PluIp=\" 192.168.1.10 \" PluName=\"一号秤\"/>\n"
                        "  <Other PluIp=\"1.1.1.1\"/>\n"
                        "  <MTPlu PluIp=\"192.168.1.11\" PluName=\"2\" PluType=\"3\" "
                        "LastDownTime=\"20240305T08:09:10\"/>\n"
                        "  <MTPlu PluIp=\"192.168.1.12\" LastDownTime=\"20240305T08:09:1\"/>\n"
                        "  <MTPlu PluIp=\"192.168.1.13\" LastDownTime=\"2024030508:09:10X\"/>\n"
                        "</MTPluConfig>\n"));
    TMTPluConfig list(m_paths, 0);
    const std::vector<TMTPlu> expected{
        {"192.168.1.10", "一号秤", "", core::TDateTime{}},
        {"192.168.1.11", "2", "3", core::EncodeDateTime(2024, 3, 5, 8, 9, 10, 0)},
        {"192.168.1.12", "", "", core::TDateTime{}},
        {"192.168.1.13", "", "", core::TDateTime{}},
    };
    EXPECT_EQ(list.Scales, expected);

    list.Save();
    EXPECT_EQ(core::GbkToUtf8(Read("MTPluConfig.xml")),
              "<?xml version=\"1.0\" encoding=\"GBK\"?>\n<MTPluConfig>\n"
              "  <MTPlu PluIp=\"192.168.1.10\" PluName=\"一号秤\" PluType=\"\" "
              "LastDownTime=\"18991230T00:00:00\" />\n"
              "  <MTPlu PluIp=\"192.168.1.11\" PluName=\"2\" PluType=\"3\" "
              "LastDownTime=\"20240305T08:09:10\" />\n"
              "  <MTPlu PluIp=\"192.168.1.12\" PluName=\"\" PluType=\"\" "
              "LastDownTime=\"18991230T00:00:00\" />\n"
              "  <MTPlu PluIp=\"192.168.1.13\" PluName=\"\" PluType=\"\" "
              "LastDownTime=\"18991230T00:00:00\" />\n"
              "</MTPluConfig>\n");
}

TEST_F(ScaleFilesTest, UnreadableListRaisesTheConfigurationTextForEitherGroup)
{
    const std::string prefix = "配置文件(MTPluConfig.xml)出错，请重新配置!";
    struct Case
    {
        int group;
        const char *file;
        const char *bytes;
        const char *cause;
    };
    const Case cases[] = {
        {0, "MTPluConfig.xml", "<MTPluConfig><MTPlu></MTPluConfig>", "结束标记与开始标记不匹配。"},
        {1, "MTPluConfig1.xml", "", "文档必须有一个顶层元素。"},
    };
    for (const Case &c : cases) {
        Put(c.file, c.bytes);
        try {
            TMTPluConfig list(m_paths, c.group);
            ADD_FAILURE() << c.file << " loaded";
        } catch (const core::Exception &e) {
            EXPECT_EQ(std::string(e.what()).rfind(prefix + c.cause, 0), 0u) << e.what();
        }
        EXPECT_EQ(Read(c.file), c.bytes) << "a broken list is left for the user to see";
    }
}

TEST_F(ScaleFilesTest, NaikesiFilesHaveTheToolsLayout)
{
    TPluNks ips(m_paths, "Ip.xml");
    EXPECT_EQ(Read("Ip.xml"),
              "<?xml version=\"1.0\" standalone=\"yes\"?>\n<DocumentElement />\n");
    ips.Scales = {{"192.168.1.10", "4001"}, {" 192.168.1.11", "4001 "}};
    ips.Save();
    EXPECT_EQ(Read("Ip.xml"),
              "<?xml version=\"1.0\" standalone=\"yes\"?>\n<DocumentElement>\n"
              "  <NetMachine>\n    <IpAddress>192.168.1.10</IpAddress>\n"
              "    <IpPort>4001</IpPort>\n    <PLU>Plu.xml</PLU>\n  </NetMachine>\n"
              "  <NetMachine>\n    <IpAddress>192.168.1.11</IpAddress>\n"
              "    <IpPort>4001</IpPort>\n    <PLU>Plu.xml</PLU>\n  </NetMachine>\n"
              "</DocumentElement>\n");

    TMDSPluList plus(m_paths, "Plu.xml");
    EXPECT_EQ(Read("Plu.xml"), "<?xml version=\"1.0\" encoding=\"GB2312\" standalone=\"yes\"?>\n"
                               "<DocumentElement />\n");
    plus.Scales = {{"45", " 香蕉 ", "2100045", "3", "0", "8.00", "5.00", "7", "0", "0", "0",
                    "海南", "0", "7.50"}};
    plus.Save();
    EXPECT_EQ(Read("Plu.xml"),
              core::Utf8ToGbk(
                  "<?xml version=\"1.0\" encoding=\"GB2312\" standalone=\"yes\"?>\n"
                  "<DocumentElement>\n  <PLU>\n    <PLUID>45</PLUID>\n    <Name>香蕉</Name>\n"
                  "    <Remark>2100045</Remark>\n    <UnitID>3</UnitID>\n    <Tare>0</Tare>\n"
                  "    <Price>8.00</Price>\n    <Cost>5.00</Cost>\n    <PC_UD>7</PC_UD>\n"
                  "    <Packtype>0</Packtype>\n    <PackValue>0</PackValue>\n"
                  "    <PackDeviation>0</PackDeviation>\n    <Text1>海南</Text1>\n"
                  "    <PointConvert>0</PointConvert>\n    <VIPprice>7.50</VIPprice>\n"
                  "  </PLU>\n</DocumentElement>\n"));
}

TEST_F(ScaleFilesTest, NaikesiPluListWritesWhatTheIndentedXmlWriterWrites)
{
    // Texts an item may carry: markup characters, line breaks, tabs, other control characters,
    // blanks around, nothing at all.
    const std::vector<std::string> texts{
        "A&B<C>\"D\"'E'", "产地直供\r\n冷藏保存", "a\tb\x01c\x1f", "  香蕉  ", "", "]]>"};
    TMDSPluList plus(m_paths, "Plu.xml");
    pugi::xml_document doc;
    pugi::xml_node decl = doc.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "GB2312";
    decl.append_attribute("standalone") = "yes";
    pugi::xml_node root = doc.append_child("DocumentElement");
    const char *names[] = {"PLUID",
                           "Name",
                           "Remark",
                           "UnitID",
                           "Tare",
                           "Price",
                           "Cost",
                           "PC_UD",
                           "Packtype",
                           "PackValue",
                           "PackDeviation",
                           "Text1",
                           "PointConvert",
                           "VIPprice"};
    for (std::size_t t = 0; t < texts.size(); ++t) {
        std::vector<std::string> v(14);
        for (std::size_t f = 0; f < v.size(); ++f)
            v[f] = texts[(t + f) % texts.size()];
        plus.Scales.push_back({v[0],
                               v[1],
                               v[2],
                               v[3],
                               v[4],
                               v[5],
                               v[6],
                               v[7],
                               v[8],
                               v[9],
                               v[10],
                               v[11],
                               v[12],
                               v[13]});
        pugi::xml_node plu = root.append_child("PLU");
        for (std::size_t f = 0; f < v.size(); ++f)
            plu.append_child(names[f]).text().set(std::string(core::TrimControl(v[f])).c_str());
    }
    std::ostringstream out;
    doc.save(out, "  ", pugi::format_indent, pugi::encoding_utf8);
    EXPECT_EQ(plus.Bytes(), core::Utf8ToGbk(out.str()));
}

TEST_F(ScaleFilesTest, TextFilesCarryTheirEncodingAndLineEnds)
{
    SaveTextLinesGbk(m_dir / "lines.txt", {"香蕉,1", "", "end"});
    EXPECT_EQ(Read("lines.txt"), "\xCF\xE3\xBD\xB6,1\r\n\r\nend\r\n");
    // Every run of wide characters is converted in place, one GBK cannot hold as "?".
    SaveTextLinesGbk(m_dir / "lines.txt", {"1\t香\t2", "蕉", "a😀b香", "é,x"});
    EXPECT_EQ(Read("lines.txt"), "1\t\xCF\xE3\t2\r\n\xBD\xB6\r\na?b\xCF\xE3\r\n\xA8\xA6,x\r\n");
    SaveTextUtf8Bom(m_dir / "u8.txt", "香");
    EXPECT_EQ(Read("u8.txt"), "\xEF\xBB\xBF\xE9\xA6\x99");
    SaveTextUtf16Bom(m_dir / "u16.txt", "A香");
    EXPECT_EQ(Read("u16.txt"), std::string("\xFF\xFE\x41\x00\x99\x99", 6));
    SaveTextUtf16Bom(m_dir / "u16.txt", "");
    EXPECT_EQ(Read("u16.txt"), std::string("\xFF\xFE\x41\x00\x99\x99", 6)) << "kept";
    SaveTextUtf16Bom(m_dir / "empty.txt", "");
    EXPECT_EQ(Read("empty.txt"), "<missing>");
}

TEST(IpStrToIntTest, FourDecimalPartsOrZero)
{
    const std::pair<const char *, std::uint32_t> cases[] = {
        {"192.168.1.10", 0xC0A8010Au}, {"0.0.0.0", 0u},        {"255.255.255.255", 0xFFFFFFFFu},
        {"1.2.3.4", 0x01020304u},      {"192.168.1.300", 0u},  {"192.168.1", 0u},
        {"1.2.3.4.5", 0u},             {"1..3.4", 0u},         {"1.2.3.", 0u},
        {"a.b.c.d", 0u},               {" 1.2.3.4", 0u},       {"1.2.3.-4", 0u},
        {"", 0u},                      {"1.2.3.4x", 0u},
    };
    for (const auto &[text, expected] : cases)
        EXPECT_EQ(IpStrToInt(text), expected) << text;
}

} // namespace
} // namespace devices::label_scales
