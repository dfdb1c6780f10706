// The Yousheng TM-30A, C-L-115FE and Dibal i585 families: their files byte for byte (UTF-16
// with its mark for the Dibal ones), the libraries loaded before anything is made, each scale's
// line of the C-L-115FE and Dibal transfers, and what they leave when nothing can go.
#include "PluFamilyFixture.h"
#include "devices/label_scales/families/ClFeFamily.h"
#include "devices/label_scales/families/I585Family.h"
#include "devices/label_scales/families/PluFamilySupport.h"
#include "devices/label_scales/families/Tm30aFamily.h"

#include <QString>

namespace devices::label_scales {
namespace {

using testing::kFailed;
using testing::kNotReached;
using testing::kSent;
using testsupport::PromptKind;

//! A file of UTF-16 little-endian after FF FE, as UTF-8; "<no mark>" without the mark.
std::string Utf16File(const std::string &bytes)
{
    if (bytes.rfind("\xFF\xFE", 0) != 0)
        return "<no mark>";
    const QString text = QString::fromUtf16(reinterpret_cast<const char16_t *>(bytes.data() + 2),
                                            static_cast<qsizetype>((bytes.size() - 2) / 2));
    return text.toStdString();
}

class YoushengClFeDibalFamiliesTest : public testing::PluFamilyTest
{
protected:
    YoushengClFeDibalFamiliesTest()
    {
        model::TPosItemArray items;
        testing::AddWorkedItems(items);
        PutItems(items);
    }
};

// --- 友声TM-30A -------------------------------------------------------------------------------

TEST_F(YoushengClFeDibalFamiliesTest, Tm30aWritesJhScaleTAndSendsOnce)
{
    core::WriteFileAtomically(dir / "JHScale.dll", "MZ");
    auto jh = Simulate("JHScale.dll");
    Configure({{"192.168.0.20", "1", ""}, {"192.168.0.21", "2", ""}});
    EXPECT_EQ(Download("友声TM-30A"), "");
    EXPECT_EQ(Read("JHScaleT.TXT"),
              "PLU\t12345\t12345\t1234567\tA&B\t6.60\t1\t1\t2\t\r\n"
              "PLU\t46\t46\t00046\t馒头<大>\t1.50\t2\t1\t1\t\r\n"
              "PLU\t51\t51\t00051\t牛腱\t88.80\t1\t1\t5\t\r\n"
              "PLU\t52\t52\t00052\t牛腩\t66.00\t1\t1\t5\t\r\n");
    EXPECT_EQ(jh->Calls(),
              (std::vector<VendorCall>{{"JHScale_TxList", {std::int64_t{0}, std::int64_t{0}}}}));
    EXPECT_EQ(logs, (std::vector<std::string>{"友声TM-30A OK"}));
    EXPECT_EQ(States(), (std::vector<PluScaleState>{kSent, kSent}));
    const auto sending =
        std::find_if(prompt.Shown().begin(), prompt.Shown().end(), [](const auto &p) {
            return p.kind == PromptKind::ProgressStep && p.text == "正在下载到条码秤";
        });
    ASSERT_NE(sending, prompt.Shown().end());
    EXPECT_EQ(sending->detail, "50");

    // A failed transfer: the box, no memo, both scales failed.
    jh->Answer("JHScale_TxList", 1);
    Configure({{"192.168.0.20", "1", ""}, {"192.168.0.21", "2", ""}});
    logs.clear();
    prompt.Expect(PromptKind::SystemBox, "条码秤下发失败！").WithCaption("提示");
    Download("友声TM-30A");
    EXPECT_EQ(prompt.Shown().back().detail, "warning");
    EXPECT_TRUE(logs.empty());
    EXPECT_EQ(States(), (std::vector<PluScaleState>{kFailed, kFailed}));

    // The library is loaded first: without it nothing is written.
    std::filesystem::remove(dir / "JHScale.dll");
    std::filesystem::remove(dir / "JHScaleT.TXT");
    prompt.Expect(PromptKind::SystemBox, "JHScale.dll不存在！").WithCaption("提示");
    EXPECT_TRUE(Download("友声TM-30A").starts_with("JHScale.dll未加载，无法传输到条码秤\r\n"));
    EXPECT_FALSE(std::filesystem::exists(dir / "JHScaleT.TXT"));
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(YoushengClFeDibalFamiliesTest, ScaleDialogsOkWritesJhScaleIniAndTheDibalList)
{
    WritePluToolFiles(paths, "友声TM-30A", {{"192.168.0.20", "1", ""}, {"192.168.0.21", "2", ""}});
    EXPECT_EQ(
        Read("JHScale.ini"),
        "TxFile=JHScaleT.txt\r\nRxFile=JHScaleR.txt\r\nResultFile=JHScaleE.txt\r\n"
        "TxFormat=FILE_PLU#S#DPLU#S#@Number#S#@ItemCode#S#@Index#S#@Name#S#f0.2#@Price#S#@Unit"
        "#S#f1#@PS_ShelfDate#S#f1#@PC_ShelfDate#_SCP#S#DPLU#S#@PLU#S#S#S#S#S#S#S#S#@PageID\r\n"
        "RxFormat=\r\nUDPSearch=5000\r\nTCPList=@192.168.0.20@192.168.0.21\r\nTCPDevice=\r\n"
        "ASKCMD=\r\nAutoClose=1\r\n");

    std::vector<TMTPlu> ten;
    for (int n = 1; n <= 10; ++n)
        ten.push_back({"10.0.0." + std::to_string(n), std::to_string(n), ""});
    WritePluToolFiles(paths, "迪宝i585", ten);
    const std::string ini = Utf16File(Bytes("dibalscopScales.ini"));
    const std::string scale1 =
        " \r\n[scale01]\r\nMasterAddress=2\r\nIpAddress=10.0.0.1\r\nTxPort=3001\r\n"
        "RxPort=3000\r\nModel=GAMMA500\r\nDisplay=ALPHANUMERIC\r\n"
        "Sections= *\r\nGroup=1\r\nLogsPath=\r\n";
    const std::string head = "[config]\r\nscales=10\r\nshowWindow =1\r\ncloseTime =2\r\n" + scale1;
    EXPECT_EQ(ini.substr(0, head.size()), head);
    EXPECT_NE(ini.find("\r\n[scale09]\r\nMasterAddress=2\r\nIpAddress=10.0.0.9\r\n"),
              std::string::npos);
    EXPECT_NE(ini.find("\r\n[scale10]\r\nMasterAddress=2\r\nIpAddress=10.0.0.10\r\n"),
              std::string::npos);
    EXPECT_EQ(ini.find("[scale010]"), std::string::npos);
    EXPECT_TRUE(
        ini.ends_with("IpAddress=10.0.0.10\r\nTxPort=3001\r\nRxPort=3000\r\nModel=GAMMA500\r\n"
                      "Display=ALPHANUMERIC\r\nSections= *\r\nGroup=1\r\nLogsPath=\r\n"));
}

// --- 壹佳一C-L-115FE --------------------------------------------------------------------------

TEST_F(YoushengClFeDibalFamiliesTest, ClFeSendsEachScaleAndReportsItsLine)
{
    core::WriteFileAtomically(dir / "SyncSDK.dll", "MZ");
    auto sync = Simulate("SyncSDK.dll");
    std::string missing = "none";
    sync->Respond("SDK_GetDeviceInfo", [&](const std::vector<VendorArg> &args) {
        VendorBuffer &info = std::get<VendorBufferArg>(args[0]).Buffer.get();
        EXPECT_EQ(info.Size(), kSyncSdkDeviceInfoSize);
        if (std::get<std::int64_t>(args[1]) != IpStrToInt(missing)) {
            info.WriteInt32(7);
            // Found by the word at offset 20 for one scale, 16 for the other.
            info.Write(std::get<std::int64_t>(args[1]) % 2 ? 20 : 16, std::string("\x01\0\0\0", 4));
        }
        return std::int64_t{0};
    });
    const std::vector<TMTPlu> scales{
        {"192.168.0.20", "1", "200"}, {"192.168.0", "2", ""}, {"192.168.0.23", "3", ""}};
    Configure(scales);
    EXPECT_EQ(Download("壹佳一C-L-115FE"),
              "条码秤[1][192.168.0.20]下发成功\r\n条码秤[2][192.168.0]IP地址不正确\r\n"
              "条码秤[3][192.168.0.23]下发成功\r\n"
              "本次下发成功2台，失败1台，再次下传条码秤将继续未完成的条码秤");
    std::string header;
    for (const std::string &name : ClFeColumnNames())
        header += (header.empty() ? "" : "\t") + name;
    EXPECT_EQ(ClFeColumnNames().size(), 27u);
    EXPECT_EQ(header.substr(0, 40), "LFCode\tItemCode\tDepartment\tName1\tName2\tN");
    const std::string tail = "\t0\t0\t0\t0\t0\t0\t0\t0\t1899/12/30 0:00:01\t1899/12/30 0:00:01\r\n";
    EXPECT_EQ(
        Read("PLU.TXT"),
        header + "\r\n"
            + "12345\t1234567\t1\tA&B\t\t\t1\t0\t1\t0\t6.60\t0\t0\t2026/03/02 10:30:00\t0\t0\t2"
            + tail
            + "46\t00046\t1\t馒头<大>\t\t\t1\t0\t1\t0\t1.50\t8\t0\t2026/03/02 10:30:00\t0\t0\t1"
            + tail + "51\t00051\t1\t牛腱\t\t\t1\t0\t1\t0\t88.80\t0\t0\t2026/03/02 10:30:00\t0\t0\t5"
            + tail + "52\t00052\t1\t牛腩\t\t\t1\t0\t1\t0\t66.00\t0\t0\t2026/03/02 10:30:00\t0\t0\t5"
            + tail);
    const std::string file = VendorPath(dir / kClFePluFile);
    const auto exec = [&] {
        return VendorCall{"SDK_ExecTaskA",
                          {std::int64_t{7},
                           std::int64_t{0},
                           std::int64_t{18},
                           file,
                           std::int64_t{0},
                           std::int64_t{1234}}};
    };
    std::vector<std::string> entries;
    for (const VendorCall &c : sync->Calls())
        entries.push_back(c.entry);
    EXPECT_EQ(entries,
              (std::vector<std::string>{"SDK_Initialize",
                                        "SDK_GetDeviceInfo",
                                        "SDK_ExecTaskA",
                                        "SDK_GetDeviceInfo",
                                        "SDK_ExecTaskA"}));
    EXPECT_EQ(sync->Calls()[2], exec());
    EXPECT_EQ(logs,
              (std::vector<std::string>{"1[192.168.0.20]壹佳一 PLU OK ",
                                        "3[192.168.0.23]壹佳一 PLU OK "}));
    EXPECT_EQ(States(), (std::vector<PluScaleState>{kSent, kFailed, kSent}));

    // A device not found; the first scale's type 12 is the label.
    missing = "192.168.0.23";
    Configure({{"192.168.0.20", "1", "12"}, {"192.168.0.23", "3", ""}});
    logs.clear();
    EXPECT_EQ(Download("壹佳一C-L-115FE"),
              "条码秤[1][192.168.0.20]下发成功\r\n条码秤[3][192.168.0.23]未找到设备\r\n"
              "本次下发成功1台，失败1台，再次下传条码秤将继续未完成的条码秤");
    EXPECT_NE(Read("PLU.TXT").find("\r\n46\t00046\t1\t馒头<大>\t\t\t1\t0\t12\t0\t1.50\t"),
              std::string::npos);
    EXPECT_EQ(logs, (std::vector<std::string>{"1[192.168.0.20]壹佳一 PLU OK "}));
}

TEST(PluFirstScaleLabelTest, LeadingDigitsUpToTheMaximum)
{
    const std::tuple<const char *, int, int> cases[] = {{"", 149, 1},
                                                        {"12", 149, 12},
                                                        {"149号", 149, 149},
                                                        {"150", 149, 1},
                                                        {"200", 149, 1},
                                                        {"61", 60, 1},
                                                        {"60", 60, 60},
                                                        {"A7", 60, 0},
                                                        {"99999999999999999999", 60, 1}};
    for (const auto &[type, maximum, label] : cases)
        EXPECT_EQ(PluFirstScaleLabel({{"1.1.1.1", "1", type}}, maximum), label) << type;
    EXPECT_EQ(PluFirstScaleLabel({}, 60), 1);
}

// --- 迪宝i585 ---------------------------------------------------------------------------------

TEST_F(YoushengClFeDibalFamiliesTest, I585WritesTheNumericItemsAndReportsEachScale)
{
    model::TPosItemArray items;
    testing::AddWorkedItems(items);
    model::TPosItem *pear = params::testing::AddItem(items, 4, "P", 1, {"21A12"});
    pear->ItemName = "梨";
    pear->ItemRegularPrice = 3;
    PutItems(items);
    auto dibal = Simulate("Dibalscop.dll");
    std::string answer = "OK";
    dibal->Respond("DataSend", [&](const std::vector<VendorArg> &args) {
        std::get<VendorBufferArg>(args[0]).Buffer.get().WriteText(answer);
        return std::int64_t{1};
    });
    Configure({{"192.168.0.20", "1", "61"}, {"192.168.0.21", "2", ""}});
    EXPECT_EQ(Download("迪宝i585"),
              "条码秤[1][192.168.0.20]下发成功\r\n条码秤[2][192.168.0.21]下发成功");
    const std::string bytes = Bytes(kI585PluFile);
    // The second line as the scale's tool reads it: UTF-16 little-endian.
    EXPECT_EQ(bytes.substr(82, 34),
              std::string("4\x00"
                          "6\x00,\x00"
                          "0\x00,\x00"
                          "1\x00.\x00"
                          "5\x00"
                          "0\x00,\x00"
                          "\x92\x99\x34\x59<\x00\x27\x59>\x00,\x00"
                          "1\x00",
                          34));
    EXPECT_EQ(Utf16File(bytes),
              "12345,0,6.60,A&B,0,0,2,1,1234567,0, ,1\r\n"
              "46,0,1.50,馒头<大>,1,0,1,1,00046,0, ,1\r\n"
              "51,0,88.80,牛腱,0,0,5,1,00051,0, ,1\r\n"
              "52,0,66.00,牛腩,0,0,5,1,00052,0, ,1\r\n");
    EXPECT_EQ(
        logs,
        (std::vector<std::string>{"1[192.168.0.20]DiBao PLU OK ", "2[192.168.0.21]DiBao PLU OK "}));
    EXPECT_EQ(States(), (std::vector<PluScaleState>{kSent, kSent}));

    // Any other answer: no line of the family's own and no memo; the scales are not sent.
    answer = "ERR";
    Configure({{"192.168.0.20", "1", "7"}});
    logs.clear();
    EXPECT_EQ(Download("迪宝i585"),
              "条码秤[1][192.168.0.20]下发失败：返回[ERR]\r\n"
              "本次下发成功0台，失败1台，再次下传条码秤将继续未完成的条码秤");
    EXPECT_TRUE(logs.empty());
    EXPECT_TRUE(Utf16File(Bytes(kI585PluFile)).ends_with(",00052,0, ,7\r\n"));

    // No item qualifies: nothing is sent and the earlier file stays as it was.
    model::TPosItemArray pears;
    params::testing::AddItem(pears, 4, "P", 1, {"21A12"});
    params::testing::AddItem(pears, 5, "Z", 1, {"2100000"});
    PutItems(pears);
    core::WriteFileAtomically(dir / kI585PluFile, "earlier");
    const std::size_t calls = dibal->Calls().size();
    testsupport::LogCapture captured;
    EXPECT_TRUE(Download("迪宝i585").starts_with(std::string(kI585NothingText) + "\r\n"));
    EXPECT_EQ(dibal->Calls().size(), calls);
    EXPECT_EQ(Bytes(kI585PluFile), "earlier");
    EXPECT_NE(captured.Text().find(kI585NothingText), std::string::npos);

    // The library is loaded first.
    auto absent = Simulate("Dibalscop.dll");
    absent->FailLoads(true);
    PutItems(items);
    prompt.Expect(PromptKind::SystemBox, "Dibalscop.dll不存在").WithCaption("提示");
    EXPECT_TRUE(Download("迪宝i585").starts_with("Dibalscop.dll未加载，无法传输到条码秤\r\n"));
    EXPECT_EQ(Bytes(kI585PluFile), "earlier");
    EXPECT_EQ(States(), (std::vector<PluScaleState>{kNotReached}));
}

} // namespace
} // namespace devices::label_scales
