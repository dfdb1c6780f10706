// The Bizerba SC II 800, Naikesi MDS and Ishida BC8000 / BC8000L families: their files byte for
// byte, the transfer library's report, the makers' programs started without a shell, and the
// download record when the library or the program is missing.
#include "PluFamilyFixture.h"
#include "devices/label_scales/families/Bc8000Family.h"
#include "devices/label_scales/families/MdsFamily.h"
#include "devices/label_scales/families/Scii800Family.h"

#include <pugixml.hpp>

namespace devices::label_scales {
namespace {

using testing::kNotReached;
using testing::kSent;
using testsupport::PromptKind;

class BizerbaIshidaFamiliesTest : public testing::PluFamilyTest
{
protected:
    BizerbaIshidaFamiliesTest()
    {
        model::TPosItemArray items;
        testing::AddWorkedItems(items);
        PutItems(items);
        Configure(kTwoScales);
    }

    const std::vector<TMTPlu> kTwoScales{{"192.168.0.20", "1", ""}, {"192.168.0.21", "2", ""}};
};

constexpr const char *kScii800Tail =
    ",0,1,0,@@@@,@@@@,@@@@,@@@@,@@@@,@@@@,@@@@,0,0,0,0,1,1,1,@@@@\r\n";

// --- 碧彩SCII800 ------------------------------------------------------------------------------

TEST_F(BizerbaIshidaFamiliesTest, Scii800WritesPluIn1AndShowsTheLibrarysReport)
{
    core::WriteFileAtomically(dir / "SXCOMDLL.dll", "MZ");
    auto sx = Simulate("SXCOMDLL.dll");
    sx->Respond("PLUTransferFunc", [this](const std::vector<VendorArg> &) {
        core::WriteFileAtomically(dir / kScii800LogFile, core::Utf8ToGbk("2台条码秤传输完成"));
        return std::int64_t{0};
    });
    prompt.Expect(PromptKind::SystemBox, "2台条码秤传输完成").WithCaption("提示");
    testsupport::LogCapture captured;
    EXPECT_EQ(Download("碧彩SCII800"), "");
    // the generation's lines: the family's tag first, the file's name at its end
    EXPECT_EQ(captured.Count("SCII800开始生成传秤文件"), 1u) << captured.Text();
    EXPECT_EQ(captured.Count("PLUIn1完成生成传秤文件"), 1u) << captured.Text();
    EXPECT_EQ(prompt.Shown().back().detail, "information");
    EXPECT_EQ(Bytes(kScii800PluFile),
              std::string(testing::kUtf8Bom) + "0,123456,A&B,660,0,6,1,2" + kScii800Tail
                  + "0,46,馒头<大>,150,1,0,0,0" + kScii800Tail + "0,51,牛腱,8880,0,0,0,5"
                  + kScii800Tail + "0,52,牛腩,6600,0,0,0,5" + kScii800Tail);
    EXPECT_EQ(sx->Calls(), (std::vector<VendorCall>{{"PLUTransferFunc", {}}}));
    EXPECT_EQ(logs, (std::vector<std::string>{"碧彩SCII800 OK"}));
    EXPECT_EQ(States(), (std::vector<PluScaleState>{kSent, kSent}));
    const auto second =
        std::find_if(prompt.Shown().begin(), prompt.Shown().end(), [](const auto &p) {
            return p.kind == PromptKind::ProgressStep
                   && p.text == "正在下载到条码秤[2][192.168.0.21]";
        });
    ASSERT_NE(second, prompt.Shown().end());
    EXPECT_EQ(second->detail, "50");
    EXPECT_EQ(prompt.ProgressCloses(), 2) << "the generation's window and the transfer's";

    // No report after the transfer: the box says so. The library loaded once stays loaded.
    std::filesystem::remove(dir / kScii800LogFile);
    sx->Respond("PLUTransferFunc", nullptr);
    Configure(kTwoScales);
    prompt.Expect(PromptKind::SystemBox, kScii800NoLogText).WithCaption("提示");
    EXPECT_EQ(Download("碧彩SCII800"), "");
    EXPECT_EQ(sx->Loads(), 1);

    // Without the library: its loader's text, the file made, nothing sent, the record keeps
    // both scales not reached.
    std::filesystem::remove(dir / "SXCOMDLL.dll");
    auto absent = Simulate("SXCOMDLL.dll");
    Configure(kTwoScales);
    logs.clear();
    prompt.Expect(PromptKind::SystemBox, "SXCOMDLL.dll不存在！").WithCaption("提示");
    EXPECT_EQ(Download("碧彩SCII800"),
              "SXCOMDLL.dll未加载，无法传输到条码秤\r\n传秤文件已生成：" + (dir / "PLUIn1.TXT").string()
                  + "\r\n本次下发成功0台，失败2台，再次下传条码秤将继续未完成的条码秤");
    EXPECT_TRUE(absent->Calls().empty());
    EXPECT_TRUE(logs.empty());
    EXPECT_EQ(States(), (std::vector<PluScaleState>{kNotReached, kNotReached}));
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(BizerbaIshidaFamiliesTest, ScaleDialogsOkWritesTheToolLists)
{
    WritePluToolFiles(paths, "碧彩SCII800", kTwoScales);
    EXPECT_EQ(
        Read("bizerbaconfig.ini"),
        "[CONFIG]\r\nDELFLAG=0\r\nPATH=0\r\nDLAYTIME=10\r\nSCALENUM=2\r\nIsTrans=0\r\nTEST=0\r\n"
        "[1]\r\nNAME=1\r\nTYPE=SC\r\nMODE=1000000000000\r\nDATA=1|0|0|0|0|0|0|0|0|0|0|0|0\r\n"
        "IP=192.168.0.20\r\n"
        "[2]\r\nNAME=2\r\nTYPE=SC\r\nMODE=1000000000000\r\nDATA=1|0|0|0|0|0|0|0|0|0|0|0|0\r\n"
        "IP=192.168.0.21\r\n");
    WritePluToolFiles(paths, "耐克斯MDS", {{"10.0.0.1 & <x>", "1", ""}});
    pugi::xml_document ip;
    ASSERT_TRUE(ip.load_file((dir / "Ip.xml").c_str()));
    EXPECT_STREQ(ip.document_element().child("NetMachine").child_value("IpAddress"),
                 "10.0.0.1 & <x>");
    EXPECT_NE(Bytes("Ip.xml").find("10.0.0.1 &amp; &lt;x&gt;"), std::string::npos);
}

// --- 耐克斯MDS --------------------------------------------------------------------------------

TEST_F(BizerbaIshidaFamiliesTest, MdsWritesPluXmlAndHandsItToSdlSync2)
{
    core::WriteFileAtomically(dir / kMdsProgram, "MZ");
    EXPECT_EQ(Download("耐克斯MDS"), "");
    const std::string bytes = Bytes("Plu.xml");
    // The layout the maker's tool reads, byte for byte (the first two records; the others
    // differ only in their values, which the parsed list below holds).
    const std::string head = core::Utf8ToGbk(
        "<?xml version=\"1.0\" encoding=\"GB2312\" standalone=\"yes\"?>\n"
        "<DocumentElement>\n"
        "  <PLU>\n    <PLUID>123456</PLUID>\n    <Name>A&amp;B</Name>\n"
        "    <Remark>6901234567892</Remark>\n    <UnitID>3</UnitID>\n    <Tare>0</Tare>\n"
        "    <Price>6.60</Price>\n    <Cost>4.50</Cost>\n    <PC_UD>2</PC_UD>\n"
        "    <Packtype>0</Packtype>\n    <PackValue>0</PackValue>\n"
        "    <PackDeviation>0</PackDeviation>\n    <Text1>冷藏</Text1>\n"
        "    <PointConvert>0</PointConvert>\n    <VIPprice>6.20</VIPprice>\n  </PLU>\n"
        "  <PLU>\n    <PLUID>46</PLUID>\n    <Name>馒头&lt;大&gt;</Name>\n"
        "    <Remark>2100046</Remark>\n    <UnitID>2</UnitID>\n    <Tare>0</Tare>\n"
        "    <Price>1.50</Price>\n    <Cost>0.00</Cost>\n    <PC_UD>0</PC_UD>\n"
        "    <Packtype>0</Packtype>\n    <PackValue>0</PackValue>\n"
        "    <PackDeviation>0</PackDeviation>\n    <Text1></Text1>\n"
        "    <PointConvert>0</PointConvert>\n    <VIPprice>0.00</VIPprice>\n  </PLU>\n");
    EXPECT_EQ(bytes.substr(0, head.size()), head);
    EXPECT_TRUE(bytes.ends_with("  </PLU>\n</DocumentElement>\n"));
    EXPECT_EQ(bytes.rfind("<?xml version=\"1.0\" encoding=\"GB2312\" standalone=\"yes\"?>", 0), 0u);
    EXPECT_NE(bytes.find("<Name>A&amp;B</Name>"), std::string::npos);
    EXPECT_NE(bytes.find(core::Utf8ToGbk("<Name>馒头&lt;大&gt;</Name>")), std::string::npos);
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(core::GbkToUtf8(bytes).c_str()));
    std::vector<std::vector<std::pair<std::string, std::string>>> plus;
    for (const pugi::xml_node plu : doc.document_element().children("PLU")) {
        plus.emplace_back();
        for (const pugi::xml_node child : plu.children())
            plus.back().emplace_back(child.name(), child.child_value());
    }
    using Children = std::vector<std::pair<std::string, std::string>>;
    const auto entry = [](const char *id,
                          const char *name,
                          const char *remark,
                          const char *unit,
                          const char *price,
                          const char *cost,
                          const char *days,
                          const char *text,
                          const char *vip) {
        return Children{{"PLUID", id},
                        {"Name", name},
                        {"Remark", remark},
                        {"UnitID", unit},
                        {"Tare", "0"},
                        {"Price", price},
                        {"Cost", cost},
                        {"PC_UD", days},
                        {"Packtype", "0"},
                        {"PackValue", "0"},
                        {"PackDeviation", "0"},
                        {"Text1", text},
                        {"PointConvert", "0"},
                        {"VIPprice", vip}};
    };
    EXPECT_EQ(plus,
              (std::vector<Children>{
                  entry("123456", "A&B", "6901234567892", "3", "6.60", "4.50", "2", "冷藏", "6.20"),
                  entry("46", "馒头<大>", "2100046", "2", "1.50", "0.00", "0", "", "0.00"),
                  entry("51", "牛腱", "2100051", "3", "88.80", "0.00", "5", "", "0.00"),
                  entry("52", "牛腩", "2100052", "3", "66.00", "0.00", "5", "", "0.00")}));
    ASSERT_EQ(launcher.started.size(), 1u);
    EXPECT_EQ(launcher.started[0].Program, dir / kMdsProgram);
    EXPECT_TRUE(launcher.started[0].Args.empty());
    EXPECT_EQ(launcher.started[0].WorkingDir, dir.Path());
    EXPECT_EQ(logs, (std::vector<std::string>{"耐克斯MDS OK"}));
    EXPECT_EQ(States(), (std::vector<PluScaleState>{kSent, kSent}));

    // Without the program: the box, nothing started and nothing logged as sent.
    std::filesystem::remove(dir / kMdsProgram);
    Configure(kTwoScales);
    logs.clear();
    prompt.Expect(PromptKind::SystemBox, kMdsMissingText).WithCaption("提示");
    EXPECT_EQ(Download("耐克斯MDS"),
              "本次下发成功0台，失败2台，再次下传条码秤将继续未完成的条码秤");
    EXPECT_EQ(prompt.Shown().back().kind, PromptKind::SystemBox);
    EXPECT_EQ(launcher.started.size(), 1u);
    EXPECT_TRUE(logs.empty());
    EXPECT_EQ(States(), (std::vector<PluScaleState>{kNotReached, kNotReached}));

    // A program that does not start is a failure of the transfer.
    core::WriteFileAtomically(dir / kMdsProgram, "MZ");
    launcher.result = false;
    EXPECT_TRUE(Download("耐克斯MDS").starts_with("SDLSync2.exe程序启动失败\r\n"));
    EXPECT_TRUE(logs.empty());
}

// --- 石田BC8000 and 石田BC8000L ----------------------------------------------------------------

TEST_F(BizerbaIshidaFamiliesTest, Bc8000WritesItsThreeFilesAndStartsIshidaScaleExe)
{
    core::WriteFileAtomically(dir / "SendResult.TXT", "old answer");
    core::WriteFileAtomically(dir / kBc8000Program, "MZ");
    EXPECT_EQ(Download("石田BC8000"), "");
    EXPECT_FALSE(std::filesystem::exists(dir / "SendResult.TXT"));
    EXPECT_EQ(Bytes("IshidaScaledata.TXT"),
              std::string(testing::kUtf8Bom)
                  + "123456,0,660,0,0,1,2,35,1234567,0,21,4,1,2,0,2,A&B,,,,,;"
                    "46,1,150,0,0,1,1,35,00046,0,21,4,1,1,0,2,馒头<大>,,,,,;"
                    "51,0,8880,0,0,1,5,35,00051,0,21,4,1,1,0,2,牛腱,,,,,;"
                    "52,0,6600,0,0,1,5,35,00052,0,21,4,1,1,0,2,牛腩,,,,,\r\n");
    EXPECT_EQ(Bytes("IshidaScalenet.TXT"),
              std::string(testing::kUtf8Bom) + "192.168.0.20;192.168.0.21\r\n");
    EXPECT_EQ(Bytes("IshidaScaleset.TXT"), std::string(testing::kUtf8Bom) + "0\r\n");
    ASSERT_EQ(launcher.started.size(), 1u);
    EXPECT_EQ(launcher.started[0].Program, dir / kBc8000Program);
    EXPECT_TRUE(launcher.started[0].Args.empty());
    EXPECT_EQ(launcher.started[0].WorkingDir, dir.Path());
    EXPECT_EQ(logs, (std::vector<std::string>{"石田BC8000 PLU OK"}));

    std::filesystem::remove(dir / kBc8000Program);
    Configure(kTwoScales);
    logs.clear();
    prompt.Expect(PromptKind::SystemBox, kBc8000MissingText).WithCaption("提示");
    Download("石田BC8000");
    EXPECT_EQ(launcher.started.size(), 1u);
    EXPECT_TRUE(logs.empty());
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(BizerbaIshidaFamiliesTest, Bc8000lSendsTheJoinedRecordsToEachScale)
{
    auto scs = Simulate("scsdll.dll");
    EXPECT_EQ(Download("石田BC8000L"), "");
    const std::string joined = "123456,0,660,0,0,1,2,0,1,0,0,0,1234567,0,0,4,1234567,0,2,A&B\n"
                               "46,1,150,0,0,1,1,0,1,0,0,0,00046,0,1,4,00046,0,2,馒头<大>\n"
                               "51,0,8880,0,0,1,5,0,1,0,0,0,00051,0,1,4,00051,0,2,牛腱\n"
                               "52,0,6600,0,0,1,5,0,1,0,0,0,00052,0,1,4,00052,0,2,牛腩";
    EXPECT_EQ(Bytes("IshidaScaledata.TXT"), std::string(testing::kUtf8Bom) + joined + "\r\n");
    const auto call = [&](const char *ip) {
        return VendorCall{"scSendPluAstra",
                          {core::Utf8ToGbk(joined), std::string(ip), 7061.0, std::int64_t{-1}}};
    };
    EXPECT_EQ(scs->Calls(), (std::vector<VendorCall>{call("192.168.0.20"), call("192.168.0.21")}));
    EXPECT_EQ(logs,
              (std::vector<std::string>{"1[192.168.0.20]石田BC8000L PLU OK ",
                                        "2[192.168.0.21]石田BC8000L PLU OK "}));
    EXPECT_EQ(States(), (std::vector<PluScaleState>{kSent, kSent}));

    // The library is loaded before anything is made: without it nothing is written or sent.
    std::filesystem::remove(dir / "IshidaScaledata.TXT");
    auto absent = Simulate("scsdll.dll");
    absent->FailLoads(true);
    Configure(kTwoScales);
    logs.clear();
    prompt.Expect(PromptKind::SystemBox, "scsdll.dll不存在").WithCaption("提示");
    EXPECT_EQ(Download("石田BC8000L"),
              "scsdll.dll未加载，无法传输到条码秤\r\n"
              "本次下发成功0台，失败2台，再次下传条码秤将继续未完成的条码秤");
    EXPECT_FALSE(std::filesystem::exists(dir / "IshidaScaledata.TXT"));
    EXPECT_TRUE(absent->Calls().empty());
    EXPECT_TRUE(logs.empty());
}

} // namespace
} // namespace devices::label_scales
