// The Teraoka tool families (SM-120, SM-110N), the Taihang, Dahua TM-A and Rongta RLS1000A
// families: their files byte for byte and their transfers over the simulated libraries and a
// recording launcher, through the download entry the sale screen calls.
#include "PluFamilyFixture.h"
#include "devices/label_scales/PluDownload.h"
#include "devices/label_scales/families/AcsFbFamily.h"
#include "devices/label_scales/families/Rls1000aFamily.h"
#include "devices/label_scales/families/Sm110nFamily.h"
#include "devices/label_scales/families/Sm120Family.h"
#include "devices/label_scales/families/TmaFamily.h"

#include <gtest/gtest.h>

namespace devices::label_scales {
namespace {

using testsupport::PromptKind;

// The goods cover cases the writers treat apart: a weighed item with shelf life and origin, a
// piece item with a negative shelf life, and an item sold by grade. Barcodes are "21" plus a
// five-digit number, so 2100045 becomes PLU 45. The grade takes the place of its item: the files
// hold a line for 51 at 88.80 and none for 50 at 60.
class LabelScaleFamiliesTest : public testing::PluFamilyTest
{
protected:
    LabelScaleFamiliesTest()
    {
        model::TPosItemArray items;
        model::TPosItem *banana = params::testing::AddItem(items, 1, "B", 1, {"2100045"});
        banana->ItemName = "香蕉";
        banana->ItemUnit = "公斤";
        banana->ItemRegularPrice = 12.345;
        banana->ItemWeightFlag = true;
        banana->ItemValidPeriod = 3;
        banana->ItemPlace = "海南";
        banana->BarcodeScaleLabelNum = "2";
        model::TPosItem *bun = params::testing::AddItem(items, 2, "M", 1, {"2100046"});
        bun->ItemName = "馒头";
        bun->ItemRegularPrice = 1.5;
        // -1 is treated apart from 0: SM-120 leaves its shelf life columns empty for it, while the
        // grade line, with no shelf life set, gets zeros. Taihang writes the -1 as it is.
        bun->ItemValidPeriod = -1;
        model::TPosItem *meat = params::testing::AddItem(items, 3, "R", 10, {"2100050"});
        meat->ItemName = "牛肉";
        meat->ItemRegularPrice = 60;
        meat->ItemWeightFlag = true;
        model::TPosItemGrade *grade = params::testing::AddGrade(*meat, 1, "2100051");
        grade->ItemGradeCode = "51";
        grade->ItemGradeName = "牛腱";
        grade->ItemGradeRegularPrice = 88.8;
        PutItems(items);
    }
};

using testing::kFailed;
using testing::kNotReached;
using testing::kSent;

// --- SM-120 and SM-110N --------------------------------------------------------------------

TEST_F(LabelScaleFamiliesTest, DigiconFamiliesWriteTheirFilesAndStartTheToolWithoutAShell)
{
    // The same steps run for both families; what differs is in the table. In both layouts the
    // eighth column is 0 for weighed goods and 1 for piece goods. SM-120 pads the second number to
    // five digits, SM-110N does not.
    struct Case
    {
        const char *family;
        const char *pluFile;
        const char *batchFile;
        const char *memo;
        std::string content;
    };
    const Case cases[] = {
        {"SM-120", "DUV_SM120.csv", "DUV_SM120.BAT", "寺冈 SM-120 OK",
         "45,00045,香蕉,,,,12.35,0,21,5,3,0,0,18,181, 海南, , , , , , , , , , , , ,0,\r\n"
         "46,00046,馒头,,,,1.50,1,21,5,,,,18,181, , , , , , , , , , , , , ,0,\r\n"
         "51,00051,牛腱,,,,88.80,0,21,5,0,0,0,18,181, , , , , , , , , , , , , ,0,\r\n"},
        {"SM-110N", "SM-110N.csv", "SM110N.BAT", "寺冈 SM110N OK",
         "45,45,香蕉,,,,12.35,0,21,5,3,0,0,17,997,,,,,,,,,,,,0,0,1,EAN\r\n"
         "46,46,馒头,,,,1.50,1,21,5,,0,0,17,997,,,,,,,,,,,,0,0,1,EAN\r\n"
         "51,51,牛腱,,,,88.80,0,21,5,0,0,0,17,997,,,,,,,,,,,,0,0,1,EAN\r\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.family);
        logs.clear();
        launcher.started.clear();
        // The first scale's type starts with 18, and the SM-120 file takes its label format from
        // it; SM-110N keeps 17. The third address carries characters a shell would act on and has
        // to be turned down before the command is put together.
        Configure({{"192.168.0.20", "1", "18位条码"}, {"192.168.0.21", "2", ""},
                   {"1.2.3.4 & x", "3", ""}});
        core::WriteFileAtomically(dir / kDigiconProgram, "#!");
        core::WriteFileAtomically(dir / c.batchFile, "old");
        EXPECT_EQ(Download(c.family),
                  "条码秤[3][1.2.3.4 & x]下发失败：IP地址不正确\r\n"
                  "本次下发成功2台，失败1台，再次下传条码秤将继续未完成的条码秤");
        EXPECT_EQ(Read(c.pluFile), c.content);
        // The batch file holds the same command as the launch below, but the tool is started
        // directly with an argument list, in which the addresses of the two good scales form one
        // comma-joined argument.
        EXPECT_EQ(Read(c.batchFile), std::string("digicon -P -s 192.168.0.20,192.168.0.21 -m "
                                                 "plu_template.json -i ") + c.pluFile + "\r\n");
        ASSERT_EQ(launcher.started.size(), 1u);
        EXPECT_EQ(launcher.started[0].Program, dir / kDigiconProgram);
        EXPECT_EQ(launcher.started[0].Args,
                  (std::vector<std::string>{"-P", "-s", "192.168.0.20,192.168.0.21", "-m",
                                            "plu_template.json", "-i", c.pluFile}));
        // The arguments name the template and the PLU file without a folder, so they resolve only
        // when the tool is started in the program folder.
        EXPECT_EQ(launcher.started[0].WorkingDir, dir.Path());
        EXPECT_EQ(logs, (std::vector<std::string>{c.memo}));
        EXPECT_EQ(States(), (std::vector<PluScaleState>{kSent, kSent, kFailed}));

        // Without the tool nothing starts and nothing is logged as sent.
        std::filesystem::remove(dir / kDigiconProgram);
        Configure({{"192.168.0.20", "1", ""}});
        logs.clear();
        // The scale ends as not reached, not as failed, yet the summary counts it among the
        // failures. The one launch still on record is from the first half of the round.
        EXPECT_EQ(Download(c.family), std::string(kDigiconMissingText) + "\r\n传秤文件已生成："
                                          + (dir / c.pluFile).string()
                                          + "\r\n本次下发成功0台，失败1台，再次下传条码秤将继续未完成的条码秤");
        EXPECT_EQ(launcher.started.size(), 1u);
        EXPECT_TRUE(logs.empty());
        EXPECT_EQ(States(), (std::vector<PluScaleState>{kNotReached}));
    }
}

TEST(Sm120LabelFormatTest, FromTheFirstScalesType)
{
    // Only the first scale counts, so the 9 on the second changes nothing, and an empty list or an
    // empty type gives 17. Otherwise the leading digits are read as a number: "18位条码" gives 18,
    // "007A" gives 7, and "A3", with no digit in front, gives 0.
    const std::pair<std::vector<TMTPlu>, const char *> cases[] = {
        {{}, "17"},
        {{{"1.1.1.1", "1", ""}, {"1.1.1.2", "2", "9"}}, "17"},
        {{{"1.1.1.1", "1", "18位条码"}}, "18"},
        {{{"1.1.1.1", "1", "007A"}}, "7"},
        {{{"1.1.1.1", "1", "A3"}}, "0"},
    };
    for (const auto &[scales, format] : cases)
        EXPECT_EQ(Sm120LabelFormat(scales), format);
}

TEST(Sm110nLinesTest, BarcodeChoiceAndLongPluNumbers)
{
    PluRecord weighed;
    weighed.PluNumber = "12345";
    weighed.Name = "梨";
    weighed.Price = 3;
    weighed.Weighed = true;
    // Differs only in its six-digit number. One line for two records shows that it is left out,
    // not cut to five digits.
    PluRecord tooLong = weighed;
    tooLong.PluNumber = "123456";
    // Each bar type here changes one column: 2 turns the 5 after the prefix 22 into 25, and 3
    // turns the closing EAN into ITF.
    const std::tuple<int, const char *> cases[] = {
        {0, "12345,12345,梨,,,,3.00,0,22,5,0,0,0,17,997,,,,,,,,,,,,0,0,1,EAN"},
        {2, "12345,12345,梨,,,,3.00,0,22,25,0,0,0,17,997,,,,,,,,,,,,0,0,1,EAN"},
        {3, "12345,12345,梨,,,,3.00,0,22,5,0,0,0,17,997,,,,,,,,,,,,0,0,1,ITF"},
    };
    for (const auto &[barType, line] : cases) {
        const std::vector<std::string> lines = Sm110nLines({weighed, tooLong}, "22", barType);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0], line);
        EXPECT_EQ(std::count(lines[0].begin(), lines[0].end(), ','), 29);
    }
}

// --- 太航 ------------------------------------------------------------------------------------

TEST_F(LabelScaleFamiliesTest, TaihangWritesBothFilesAndSendsEachScaleItsModelsFile)
{
    auto acs = Simulate("ACS_FBd200.dll");
    // The type picks file and kind: FBa and FBx share the shorter layout with kinds 2 and 1, while
    // FBd and an empty type take the other file with kind 3. The scale number is read from the
    // leading digits of its name, so "12号" gives 12 and "A1" gives 0.
    Configure({{"192.168.0.30", "12号", "FBa秤"}, {"192.168.0.31", "A1", ""},
               {"192.168.0.32", "3", "FBx秤"}, {"192.168.0.33", "4", "FBd秤"}});
    EXPECT_EQ(Download("太航"), "");
    EXPECT_EQ(Read("DUVPLU_d.txt"),
              "45,2100045,香蕉,1,12.35,0,0,3,0,0,0,1,0,0,0,0,0,1,1,260302, , ,2\r\n"
              "46,2100046,馒头,1,1.50,0,0,-1,1,0,0,1,0,0,0,0,0,1,1,260302, , ,2\r\n"
              "51,2100051,牛腱,1,88.80,0,0,0,0,0,0,1,0,0,0,0,0,1,1,260302, , ,2\r\n");
    EXPECT_EQ(Read("DUVPLU_xa.txt"),
              "45,2100045,香蕉,12.35,0,0,3,0,0,0,0,0,0,0,0\r\n"
              "46,2100046,馒头,1.50,0,0,-1,1,0,0,0,0,0,0,0\r\n"
              "51,2100051,牛腱,88.80,0,0,0,0,0,0,0,0,0,0,0\r\n");
    const std::string d = VendorPath(dir / "DUVPLU_d.txt");
    const std::string xa = VendorPath(dir / "DUVPLU_xa.txt");
    // Number, address, file and kind vary between the scales; the other four arguments are the
    // same in each call.
    const auto call = [](std::int64_t number, const char *ip, const std::string &file, std::int64_t kind) {
        return VendorCall{"DownAllPLU", {std::int64_t{0}, number, std::string(ip), file,
                                         std::int64_t{0}, std::int64_t{44}, std::int64_t{1}, kind}};
    };
    EXPECT_EQ(acs->Calls(), (std::vector<VendorCall>{call(12, "192.168.0.30", xa, 2),
                                                     call(0, "192.168.0.31", d, 3),
                                                     call(3, "192.168.0.32", xa, 1),
                                                     call(4, "192.168.0.33", d, 3)}));
    EXPECT_EQ(logs, (std::vector<std::string>{"12号[192.168.0.30]太航 OK ", "A1[192.168.0.31]太航 OK ",
                                              "3[192.168.0.32]太航 OK ", "4[192.168.0.33]太航 OK "}));
    EXPECT_EQ(States(), (std::vector<PluScaleState>(4, kSent)));

    // Without the library the files stay written and no scale counts as sent.
    backends.Use("ACS_FBd200.dll", std::make_shared<AbsentBackend>());
    Rebind();
    logs.clear();
    EXPECT_TRUE(Download("太航").starts_with("ACS_FBd200.dll未加载，无法传输到条码秤\r\n"));
    EXPECT_TRUE(logs.empty());
    EXPECT_EQ(States(), (std::vector<PluScaleState>(4, kNotReached)));
}

// --- 大华TM-A --------------------------------------------------------------------------------

TEST_F(LabelScaleFamiliesTest, DahuaTmaWritesItsLayoutAndTheListsAndSharesOneAnswer)
{
    model::TPosItemArray items;
    // Prices go out in fen: 10000 becomes 1000000, one digit more than the padded six, and is
    // written in full, while 0.125 is 12.5 fen and becomes 000013. The first two goods are
    // skipped, so the file holds lines for 47 and 48 only.
    const std::tuple<const char *, double, bool> goods[] = {
        {"2112345", 9.5, true},     // PLU number of five characters: left out
        {"21000046", 9.5, true},    // code of six characters: left out
        {"2100047", 10000, false},  // a seven-digit price
        {"2100048", 0.125, true},   // half a fen rounds up
    };
    int num = 1;
    for (const auto &[barcode, price, weighed] : goods) {
        model::TPosItem *item = params::testing::AddItem(items, num++, "T", 1, {barcode});
        // num has already moved on when the name is built, so the third item is called 货4 and the
        // fourth 货5, as in the expected file.
        item->ItemName = "货" + std::to_string(num);
        item->ItemRegularPrice = price;
        item->ItemWeightFlag = weighed;
        item->ItemValidPeriod = 7;
    }
    PutItems(items);
    auto dh = Simulate("DhScalePluNet.dll");
    Configure({{"192.168.0.40", "1", ""}, {"192.168.0.41", "2", ""}});
    prompt.Expect(PromptKind::SystemBox, "下载成功！").WithCaption("提示");
    EXPECT_EQ(Download("大华TM-A"), "");
    EXPECT_EQ(prompt.Shown().back().detail, "information");
    EXPECT_EQ(Read("TM-A.txt"),
              "IP0047A2100047" "1000000" "1" "000000" "007"
              "03000000000000000000000002000000000000000000000000##货4\r\n"
              "IP0048A2100048" "000013" "0" "000000" "007"
              "03000000000000000000000002000000000000000000000000##货5\r\n");
    EXPECT_EQ(Read("dhip.ini"),
              "秤型说明:\t1 代表\tTMBZ_5位单价条码秤\r\n\t\t2 代表\tTMBZ_6位单价条码秤\r\n"
              "\t\t3 代表\tTMA_07年新版条码秤\r\n每个IP地址后面的对应该秤秤型,以空格或Tab格开\r\n"
              "\r\nIP地址\t\t秤型\r\n192.168.0.40\t3\r\n192.168.0.41\t3\r\n");
    // The library gets one call without arguments for both scales, so its one answer has to stand
    // for both. The log names just the last scale.
    EXPECT_EQ(dh->Calls(), (std::vector<VendorCall>{{"dhSendPluDefault", {}}}));
    EXPECT_EQ(logs, (std::vector<std::string>{"2[192.168.0.41]TM-ATransScale OK "}));

    // An error code fails every scale and names the last one.
    dh->Answer("dhSendPluDefault", 5);
    logs.clear();
    prompt.Expect(PromptKind::SystemBox, "2[192.168.0.41]下载失败，错误代码[5]").WithCaption("提示");
    // The code appears once in the message box, under the last scale, but once per scale in the
    // returned text.
    EXPECT_EQ(Download("大华TM-A"),
              "条码秤[1][192.168.0.40]下发失败：错误代码[5]\r\n"
              "条码秤[2][192.168.0.41]下发失败：错误代码[5]\r\n"
              "本次下发成功0台，失败2台，再次下传条码秤将继续未完成的条码秤");
    EXPECT_EQ(prompt.Shown().back().detail, "warning");
    EXPECT_EQ(logs, (std::vector<std::string>{"2[192.168.0.41]TM-ATransScale Fail[5] "}));
    EXPECT_EQ(States(), (std::vector<PluScaleState>{kFailed, kFailed}));

    // The library missing: its text, and nothing is sent.
    auto absent = Simulate("DhScalePluNet.dll");
    absent->FailLoads(true);
    prompt.Expect(PromptKind::SystemBox, "DhScalePluNet.dll不存在").WithCaption("提示");
    Download("大华TM-A");
    EXPECT_TRUE(absent->Calls().empty());
}

TEST_F(LabelScaleFamiliesTest, DahuaTmaToolFilesComeWithTheScaleDialogsOk)
{
    // No download takes place here: the files are written from the folder, the family name and the
    // scale list. The path file names TM-A.txt by its full path.
    WritePluToolFiles(paths, "大华TM-A", {{"10.0.0.7", "1", ""}});
    EXPECT_EQ(Read("dhplupathname.ini"),
              "PLU路径说明:\t在下面的_PLU_PATH_后写入要下载的PLU路径名和文件名\r\n\r\n_PLU_PATH_\t" +
                  (dir / "TM-A.txt").string() + "\r\n");
    EXPECT_EQ(Read("dhpluversion.ini"),
              "秤型说明:\t1 代表\tTMBZ_5位单价条码秤\r\n\t\t2 代表\tTMBZ_6位单价条码秤\r\n"
              "\t\t3 代表\tTMA_07年新版条码秤\r\n在下面的PLU_VERSION后修改调用的PLU版本\r\n\r\n"
              "PLU_VERSION\t3\r\n");
    EXPECT_TRUE(Read("dhip.ini").ends_with("IP地址\t\t秤型\r\n10.0.0.7\t3\r\n"));
}

// --- 容大RLS1000A ----------------------------------------------------------------------------

TEST(Rls1000aRecordTest, LinesBecomeRecordsOrAreRefused)
{
    // Seven values come from the line and the eighth, the 7, from the second argument: 2 gives bar
    // type 7 here, and 0 gives 2 further down.
    const Rls1000aRecord r = Rls1000aRecordOf("香蕉,45,00045,1235,4,21,3", 2).value();
    EXPECT_EQ(r, (Rls1000aRecord{"香蕉", 45, "00045", 7, 1235, 4, 21, 3}));
    const std::string image = Rls1000aImage(r);
    ASSERT_EQ(image.size(), kRtScaleRecordSize);
    // Reads four bytes from the given offset, lowest byte first. 1235 lies there as D3 04 00 00,
    // and the loop, which starts at the top byte, ends with 4 * 256 + 211. The cast keeps bytes
    // from 0x80 up from counting as negative.
    const auto word = [&](std::size_t at) {
        std::int32_t v = 0;
        for (int b = 3; b >= 0; --b)
            v = v * 256 + static_cast<unsigned char>(image[at + b]);
        return v;
    };
    EXPECT_EQ(word(0), 0) << "the name's address stays zero";
    EXPECT_EQ(word(4), 45);
    EXPECT_EQ(word(8), 0) << "the code's address stays zero";
    EXPECT_EQ(word(12), 7);
    EXPECT_EQ(word(16), 1235);
    EXPECT_EQ(word(20), 4);
    EXPECT_EQ(word(24), 21);
    EXPECT_EQ(word(36), 3);
    EXPECT_EQ(image[62], 64);
    EXPECT_EQ(Rls1000aRecordOf("香蕉,45,00045,1235,4,21,3", 0)->BarType, 2);
    // The comma in the first name shifts the fields by one, so 大 lands where a number belongs; the
    // second line has a letter in its number and the third has too few fields. Each is refused as
    // a whole, with no partly filled record.
    for (const char *bad : {"苹果,大,46,00046,100,4,21,3", "梨,4x,00047,100,4,21,3", "梨,47,00047"})
        EXPECT_FALSE(Rls1000aRecordOf(bad, 0)) << bad;
}

TEST_F(LabelScaleFamiliesTest, RongtaSendsClustersOfFourToEachScale)
{
    // The codes start at 2100101 and keep seven characters while n has one digit; a tenth item
    // would make its code longer. withComma defaults to 0, which matches no n, so the names then
    // stay plain.
    const auto itemsOf = [&](int count, int withComma = 0) {
        model::TPosItemArray items;
        for (int n = 1; n <= count; ++n) {
            model::TPosItem *item =
                params::testing::AddItem(items, n, "R", 1, {"210010" + std::to_string(n)});
            item->ItemRegularPrice = 2.345;
            // Odd items are sold by weight and get 4 in the fifth column of the file, even ones
            // get 12.
            item->ItemWeightFlag = n % 2 == 1;
            if (n == withComma)
                item->ItemName = "苹果,大";
        }
        PutItems(items);
    };
    // Turns the recorded transfers into the number of used slots in each. A cluster has a fixed
    // size with room for four records, so a part-filled one is told by the mark at offset 62 of
    // each record and not by its length.
    const auto slotsPerSend = [](const SimulatedBackend &sim) {
        std::vector<int> perSend;
        for (const VendorCall &c : sim.Calls())
            if (c.entry == "rtscaleTransferPLUCluster") {
                const std::string bytes = std::get<std::string>(c.args[0]);
                EXPECT_EQ(bytes.size(), kRtScaleClusterSize);
                int filled = 0;
                for (std::size_t s = 0; s < 4; ++s)
                    filled += bytes[s * kRtScaleRecordSize + 62] == 64;
                perSend.push_back(filled);
            }
        return perSend;
    };
    core::WriteFileAtomically(dir / "rtscaledrv.dll", "MZ");
    testsupport::LogCapture captured;
    // Five lines need a second cluster for the one left over, while 8 and 4 fill theirs exactly
    // and no empty one follows. In the last case the third line is refused and takes up no slot,
    // so the four good ones fit in one cluster.
    const std::tuple<int, int, std::vector<int>> cases[] = {
        {5, 0, {4, 1}}, {8, 0, {4, 4}}, {4, 0, {4}}, {5, 3, {4}}};
    for (const auto &[count, withComma, sends] : cases) {
        SCOPED_TRACE(count);
        itemsOf(count, withComma);
        auto rt = Simulate("rtscaledrv.dll");
        Configure({{"192.168.0.50", "1", ""}});
        EXPECT_EQ(Download("容大RLS1000A"), "");
        EXPECT_EQ(slotsPerSend(*rt), sends);
    }
    EXPECT_EQ(captured.Count("[苹果,大,103,00103,235,4,21,0]下发内容不合法"), 1u) << captured.Text();
    EXPECT_TRUE(Read("RLS1000A.TXT").starts_with("商品R,101,00101,235,4,21,0\r\n商品R,102,00102,235,12,21,0\r\n"));

    // Two scales: the first does not connect (one 2000 ms pause), the second gets every line,
    // its texts beside the cluster.
    itemsOf(5);
    auto rt = Simulate("rtscaledrv.dll");
    rt->Respond("rtscaleConnectEx", [](const std::vector<VendorArg> &args) {
        return std::get<std::string>(args[2]) == "192.168.0.51" ? std::int64_t{-1} : std::int64_t{0};
    });
    Configure({{"192.168.0.51", "1", ""}, {"192.168.0.52", "2", ""}});
    pauses.clear();
    logs.clear();
    EXPECT_EQ(Download("容大RLS1000A"),
              "条码秤[1][192.168.0.51]下发失败：连接失败\r\n"
              "本次下发成功1台，失败1台，再次下传条码秤将继续未完成的条码秤");
    EXPECT_EQ(pauses, (std::vector<std::int64_t>{2000, 500}));
    EXPECT_EQ(logs, (std::vector<std::string>{"2[192.168.0.52]容大RLS1000A OK "}));
    const std::vector<VendorCall> calls = rt->Calls();
    // Two connections, two clusters for the five items and one disconnect. The scale that refused
    // the connection is not disconnected.
    ASSERT_EQ(calls.size(), 5u);
    EXPECT_EQ(calls[0], (VendorCall{"rtscaleConnectEx", {std::string(".\\lfzk.dat"),
                                                         std::string(".\\system.cfg"),
                                                         std::string("192.168.0.51")}}));
    // The nine arguments are the cluster and then a name and a code for each of its four slots.
    // The second cluster holds only item 105, so the name for the next slot is empty. Names are
    // passed in GBK.
    EXPECT_EQ(calls[3].args.size(), 9u);
    EXPECT_EQ(calls[3].args[1], VendorArg(core::Utf8ToGbk("商品R")));
    EXPECT_EQ(calls[3].args[2], VendorArg(std::string("00105")));
    EXPECT_EQ(calls[3].args[3], VendorArg(std::string()));
    EXPECT_EQ(calls[4], (VendorCall{"rtscaleDisConnectEx", {std::string("192.168.0.52")}}));
    const std::vector<std::string> steps = ProgressTexts();
    EXPECT_NE(std::find(steps.begin(), steps.end(), "条码秤[1][192.168.0.51]连接失败！"), steps.end());
    EXPECT_EQ(steps.back(), "条码秤[2][192.168.0.52]下载完成！");
    const auto second = std::find_if(prompt.Shown().begin(), prompt.Shown().end(), [](const auto &p) {
        return p.kind == PromptKind::ProgressStep && p.text == "正在下载到条码秤[2][192.168.0.52]";
    });
    ASSERT_NE(second, prompt.Shown().end());
    // k starts at 0, so the second of two scales is shown at 1 * 100 / 2 = 50.
    EXPECT_EQ(second->detail, "50") << "scale k of n at k * 100 / n";

    // A refused cluster: the lines after it still go, and the scale is not done; a refused
    // last cluster writes no completion either.
    for (const int refused : {1, 2}) {
        SCOPED_TRACE(refused);
        auto failing = Simulate("rtscaledrv.dll");
        int sends = 0;
        // Counts the clusters and refuses the one whose number equals refused; the five items
        // still in place make two. Both rounds must end with sends at 2, so refusing the first
        // does not hold back the second.
        failing->Respond("rtscaleTransferPLUCluster", [&](const std::vector<VendorArg> &) {
            return ++sends == refused ? std::int64_t{-3} : std::int64_t{0};
        });
        Configure({{"192.168.0.53", "3", ""}});
        logs.clear();
        EXPECT_EQ(Download("容大RLS1000A"),
                  "条码秤[3][192.168.0.53]下发失败：下载失败[-3]\r\n"
                  "本次下发成功0台，失败1台，再次下传条码秤将继续未完成的条码秤");
        EXPECT_EQ(sends, 2);
        EXPECT_TRUE(logs.empty());
    }

    // The library missing: its text, and nothing is sent.
    std::filesystem::remove(dir / "rtscaledrv.dll");
    auto absent = Simulate("rtscaledrv.dll");
    // The file in the program folder decides: a simulator is in place, but with rtscaledrv.dll
    // removed the download stops at the message and makes no call.
    prompt.Expect(PromptKind::SystemBox, "rtscaledrv.dll不存在！").WithCaption("提示");
    Download("容大RLS1000A");
    EXPECT_TRUE(absent->Calls().empty());
}

} // namespace
} // namespace devices::label_scales
