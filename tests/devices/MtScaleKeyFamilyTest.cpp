// The MTScaleKey family: the five XML files of MTScaleXML byte for byte, the promotional special
// prices with their targets and skip rules, and the task run by the simulated MTScaleAPI.dll.
#include "devices/label_scales/families/MtScaleKeyFamily.h"

#include "PluFamilyFixture.h"
#include "core/Format.h"
#include "model/promotions.h"

namespace devices::label_scales {
namespace {

using testing::kFailed;
using testing::kSent;
using testsupport::PromptKind;

// Shared by the expected Data1.xml, DeviceList.xml, Command1.xml and SpecialPrice.xml, each time
// after the UTF-8 byte order mark. Task.xml spells its encoding in capitals, so its expectation
// writes the line out instead of using this constant.
constexpr const char *kMtXmlHeadLine = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n";

//! The lines of one item of Data1.xml, as the scale's task expects them.
std::string ItemBlock(const char *plu,
                      const char *code,
                      const char *name,
                      const char *unit,
                      const char *price,
                      const char *label)
{
    // The name goes in as given, so callers pass it already escaped, such as "A&amp;B". PLU and
    // code are separate arguments because they can differ: the item with PLU 46 carries the code
    // 00046, while 1234567 is the same in both. Lines end in CR LF, since the comparison is byte
    // for byte.
    return std::string("<Item>\r\n<PLU>") + plu + "</PLU>\r\n<AlternativeItemIDs>\r\n"
           + "<AlternativeItemID>" + code + "</AlternativeItemID>\r\n</AlternativeItemIDs>\r\n"
           + "<Descriptions>\r\n<Description ID=\"0\" Language=\"zho\" Type=\"ItemName\" "
             "Index=\"0\">"
           + name
           + "</Description>\r\n<Description ID=\"1\" Language=\"zho\" Type=\"ExtraText\" />\r\n"
           + "</Descriptions>\r\n<ItemPrices>\r\n<ItemPrice Index=\"0\" UnitOfMeasureCode=\"" + unit
           + "\" UnitDes=\"\" PriceOverrideFlag=\"false\" DiscountFlag=\"false\" Quantity=\"0\" "
             "Currency=\"CNY\">"
           + price + "</ItemPrice>\r\n</ItemPrices>\r\n<LabelFormats>\r\n"
           + "<LabelFormatID Index=\"0\">" + label
           + "</LabelFormatID>\r\n</LabelFormats>\r\n</Item>\r\n";
}

// Each test gets two configured scales, the worked items and a simulated library that reports
// success. Tests change the promotions, items or sale parameters, call Download and then compare
// the files left in the scale folder and the calls the library recorded.
class MtScaleKeyFamilyTest : public testing::PluFamilyTest
{
protected:
    // The worked items appear in the expected files as PLU 1234567 at 6.60, 46 at 1.50, 51 at
    // 88.80 and 52 at 66.00. The last two are grades 1 and 2 of item 3, which is why promotion
    // lines need a grade as well as an item number.
    MtScaleKeyFamilyTest()
    {
        model::TPosItemArray items;
        testing::AddWorkedItems(items);
        PutItems(items);
        Configure({{"192.168.0.20", "1", ""}, {"192.168.0.21", "2", ""}});
        // The callback reads the member at the time of the call, so a test may fill or clear the
        // promotions after construction. It hands out a copy, which keeps the fixture's own list
        // separate from what the download works on.
        env.Promotions = [this](const model::TBranch &) {
            return params::testing::Copy(promotions);
        };
        // An answer of 1 means the task succeeded. The first test later switches it to 0 to get
        // the failure path.
        mt = Simulate("MTScaleAPI.dll");
        mt->Answer("ExecuteTaskInFile", 1);
    }

    //! A special price valid today (Monday 2 March 2026) from 08:00 to 21:30, every weekday.
    model::TPolicyPromotion *Promotion(double discount = 0)
    {
        // The returned pointer refers to the entry just added to the list, so a case can narrow or
        // widen that promotion afterwards. The count is taken after adding, so the first number is
        // P1.
        model::TPolicyPromotion *p = promotions.Add();
        p->PolicyPromotionNo = "P" + std::to_string(promotions.Count());
        p->PolicyPromotionDateFrom = core::EncodeDate(2026, 3, 1);
        p->PolicyPromotionDateTo = core::EncodeDate(2026, 3, 31);
        p->PolicyPromotionTimeFrom = core::EncodeTime(8, 0, 0, 0);
        p->PolicyPromotionTimeTo = core::EncodeTime(21, 30, 0, 0);
        // All seven days are on, so that a case can switch off Monday alone and be sure that this
        // is what excludes the promotion.
        p->PolicyPromotionMonActived = p->PolicyPromotionTuesActived =
            p->PolicyPromotionWedActived = p->PolicyPromotionThursActived =
                p->PolicyPromotionFridayActived = p->PolicyPromotionSatActived =
                    p->PolicyPromotionSunActived = true;
        // With 0 or 1 the special price of each line is what counts. A value strictly between them
        // is a factor on the item's own price instead: 0.8 turns 6.60 into 5.28 and the line's 5.5
        // is ignored.
        p->PolicyPromotionDiscount = discount;
        p->PolicyPromotionCategory = "零售特价";
        return p;
    }
    // Item and grade together pick the PLU: item 1 grade 0 gives 1234567, item 2 grade 0 gives 46,
    // item 3 grade 1 gives 51 and item 3 grade 2 gives 52.
    static void Detail(model::TPolicyPromotion &p, int item, std::int64_t grade, double special)
    {
        model::TPolicyPromotionDetail *d = p.GetPolicyPromotionDetailArray()->Add();
        d->ItemNum = item;
        d->ItemGradeNum = grade;
        d->PolicyPromotionDetailSpecialPrice = special;
    }
    // A file that does not exist reads as "<missing>", so a comparison fails with a readable text.
    // Blocks finds no ID tag in that text and returns an empty list, hence tests that expect no
    // file also check that it does not exist.
    std::string Xml(const char *name) const
    {
        return core::ReadWholeFile(dir / kMtScaleFolder / name).value_or("<missing>");
    }
    //! The blocks of SpecialPrice.xml as "ID Name: PLU=value ..." lines.
    std::vector<std::string> Blocks() const
    {
        std::vector<std::string> out;
        const std::string text = Xml("SpecialPrice.xml");
        // Searching for the tag with its opening bracket keeps DepartmentID from being taken for
        // the ID of a new block.
        for (std::size_t at = text.find("<ID>"); at != std::string::npos;
             at = text.find("<ID>", at + 1)) {
            const std::size_t end = text.find("</SpecialPrice>", at);
            const std::string block = text.substr(at, end - at);
            // The 2 stands for the brackets of the opening tag. For "<ID>1</ID>" the text starts
            // at 0 + 2 + 2 = 4, the closing tag is found at 5, and the length is 5 - 0 - 2 - 2 =
            // 1. The from argument lets the same tag be read again for a later target.
            const auto value = [&](const std::string &tag, std::size_t from) {
                const std::size_t open = block.find("<" + tag + ">", from);
                return block.substr(open + tag.size() + 2,
                                    block.find("</" + tag + ">", open) - open - tag.size() - 2);
            };
            std::string line = value("ID", 0) + " " + value("Name", 0) + ":";
            // Each target contributes one "PLU=value" pair, so the equals signs in a line equal
            // its number of targets. The special price test counts them to get the total expected
            // in the log.
            for (std::size_t t = block.find("<Target>"); t != std::string::npos;
                 t = block.find("<Target>", t + 1))
                line += " " + value("PLU", t) + "=" + value("Value", t);
            out.push_back(line);
        }
        return out;
    }

    // Empty at the start of each test, so a test that adds nothing downloads without special
    // prices.
    model::TPolicyPromotionArray promotions;
    std::shared_ptr<SimulatedBackend> mt;
};

// Two scales and no promotions. The files are checked first, then the single library call, and at
// the end the same download is repeated with the task failing.
TEST_F(MtScaleKeyFamilyTest, WritesItemsScalesTaskAndCommandsAndRunsTheTaskOnce)
{
    std::filesystem::create_directories(dir / kMtScaleFolder);
    // A leftover from an earlier download. It must survive untouched, because without targets the
    // file is neither rewritten nor named in the command.
    core::WriteFileAtomically(dir / kMtScaleFolder / "SpecialPrice.xml", "earlier");
    testsupport::LogCapture captured;
    EXPECT_EQ(Download("MTScaleKey"), "");

    EXPECT_EQ(Xml("Data1.xml"),
              std::string(testing::kUtf8Bom) + kMtXmlHeadLine + "<Data>\r\n"
                  + ItemBlock("1234567", "1234567", "A&amp;B", "KGM", "6.60", "1")
                  + ItemBlock("46", "00046", "馒头&lt;大&gt;", "PCS", "1.50", "3")
                  + ItemBlock("51", "00051", "牛腱", "KGM", "88.80", "1")
                  + ItemBlock("52", "00052", "牛腩", "KGM", "66.00", "1") + "</Data>\r\n");
    // DeviceID and ScaleNo both carry the configured scale number. Both scales name the same
    // Command1.xml, so a single set of commands and items serves them all.
    const auto scale = [](int n, const char *ip) {
        const std::string no = std::to_string(n);
        return "<Scale>\r\n<DeviceID>" + no + "</DeviceID>\r\n<ScaleNo>" + no
               + "</ScaleNo>\r\n<ScaleType>I15</ScaleType>\r\n<ConnectType>Network</"
                 "ConnectType>\r\n"
                 "<ConnectParams>\r\n<NetworkParams Type=\"Network\" Address=\""
               + ip
               + "\" Port=\"3001\" />\r\n</ConnectParams>\r\n<DecimalDigits>2</DecimalDigits>\r\n"
                 "<DataFile>Command1.xml</DataFile>\r\n</Scale>\r\n";
    };
    EXPECT_EQ(Xml("DeviceList.xml"),
              std::string(testing::kUtf8Bom) + kMtXmlHeadLine + "<Devices>\r\n"
                  + scale(1, "192.168.0.20") + scale(2, "192.168.0.21") + "</Devices>\r\n");
    // The output file in the task and the paths given to the library are full paths, so the
    // expectation has to be made absolute too. The data files inside the XML stay plain names.
    const std::filesystem::path folder = std::filesystem::absolute(dir / kMtScaleFolder);
    EXPECT_EQ(Xml("Task.xml"),
              std::string(testing::kUtf8Bom)
                  + "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<MTTask>\r\n"
                    "<TaskID>20260302103000</TaskID>\r\n<TaskType>0</TaskType>\r\n"
                    "<TaskAction>123</TaskAction>\r\n<DataFile>DeviceList.xml</DataFile>\r\n"
                    "<OutputFile>"
                  + (folder / "TaskResult.xml").string() + "</OutputFile>\r\n</MTTask>\r\n");
    // No target: the task deletes the special prices and the older file is never read.
    EXPECT_EQ(
        Xml("Command1.xml"),
        std::string(testing::kUtf8Bom) + kMtXmlHeadLine
            + "<Commands>\r\n<Command>\r\n<CommandText>Item</CommandText>\r\n"
              "<CommandID>20260302103000</CommandID>\r\n<Control>Update</Control>\r\n"
              "<ClearData>false</ClearData>\r\n<DataFile>Data1.xml</DataFile>\r\n</Command>\r\n"
              "<Command>\r\n<CommandText>SpecialPrice</CommandText>\r\n"
              "<CommandID>2026030210300001</CommandID>\r\n<Control>DeleteAll</Control>\r\n"
              "<ClearData>true</ClearData>\r\n<DataFile></DataFile>\r\n</Command>\r\n"
              "</Commands>\r\n");
    EXPECT_EQ(Xml("SpecialPrice.xml"), "earlier");

    // One call covers both scales, because the task refers to the device list. The arguments are
    // the task number, which is the fixed clock time 2026-03-02 10:30:00 written as digits, then
    // the task file, the result file and the number 1.
    EXPECT_EQ(mt->Calls(),
              (std::vector<VendorCall>{{"ExecuteTaskInFile",
                                        {std::string("20260302103000"),
                                         VendorPath(folder / "Task.xml"),
                                         VendorPath(folder / "TaskResult.xml"),
                                         std::int64_t{1}}}}));
    // One pause of 1000 is recorded for the whole download, not one per scale.
    EXPECT_EQ(pauses, (std::vector<std::int64_t>{1000}));
    EXPECT_EQ(captured.Count("ExecuteTaskInFile - 1"), 1u);
    EXPECT_EQ(captured.Count("MTScaleKey完成传输到条码秤"), 1u);
    EXPECT_TRUE(logs.empty()) << "this family writes no operation log";
    // The single result of the task is applied to each scale, so the states are either all sent
    // or, as below, all failed.
    EXPECT_EQ(States(), (std::vector<PluScaleState>{kSent, kSent}));

    // The task failing: the box, and both scales failed.
    mt->Answer("ExecuteTaskInFile", 0);
    // The first run left both scales marked as sent. The list is configured again so that the
    // second run starts with two scales still to do.
    Configure({{"192.168.0.20", "1", ""}, {"192.168.0.21", "2", ""}});
    // The simulated prompt needs the box announced before the download that raises it.
    prompt.Expect(PromptKind::SystemBox, "条码秤下发失败！").WithCaption("提示");
    EXPECT_EQ(Download("MTScaleKey"),
              "条码秤[1][192.168.0.20]下发失败：ExecuteTaskInFile - 0\r\n"
              "条码秤[2][192.168.0.21]下发失败：ExecuteTaskInFile - 0\r\n"
              "本次下发成功0台，失败2台，再次下传条码秤将继续未完成的条码秤");
    EXPECT_EQ(prompt.Shown().back().kind, PromptKind::SystemBox);
    EXPECT_EQ(prompt.Shown().back().detail, "warning");
    EXPECT_EQ(States(), (std::vector<PluScaleState>{kFailed, kFailed}));
}

// Each case builds its promotions, downloads, and compares SpecialPrice.xml in the short form made
// by Blocks. The command file and the logged number of targets must agree with it.
TEST_F(MtScaleKeyFamilyTest, SpecialPricesByPromotionPositionTargetAndDiscount)
{
    Sale().PolicyDownloadToScale = true;
    struct Case
    {
        const char *name;
        std::function<void()> setUp;
        std::vector<std::string> blocks;
    };
    // The lambdas only run in the loop below, after the promotions have been cleared, so each case
    // starts from an empty list and may address its promotions from index 0.
    const Case cases[] = {
        {"two promotions with three and two targets",
         [&] {
             // The ID is the promotion's position counted from 1 and the name uses the position
             // counted from 0. Five targets result here, three and two, since the line for item 99
             // matches no item.
             model::TPolicyPromotion *a = Promotion();
             Detail(*a, 1, 0, 5.5);
             Detail(*a, 2, 0, 1.2);
             Detail(*a, 3, 1, 80);
             model::TPolicyPromotion *b = Promotion(1);
             Detail(*b, 3, 2, 60);
             Detail(*b, 99, 0, 1); // not written: no target
             Detail(*b, 1, 0, 5);
         },
         {"1 SpecialPrice0: 1234567=5.50 46=1.20 51=80.00",
          "2 SpecialPrice1: 52=60.00 1234567=5.00"}},
        {"only the second promotion has targets",
         [&] {
             // The first promotion ends up without targets and gets no block, yet it still takes
             // its position: the second one remains ID 2 and SpecialPrice1 rather than moving up.
             Detail(*Promotion(), 99, 0, 1);
             Detail(*Promotion(), 2, 0, 1.2);
         },
         {"2 SpecialPrice1: 46=1.20"}},
        {"a discount between 0 and 1 takes the level-1 price",
         [&] {
             // The factor applies to the regular prices: 6.60 x 0.8 = 5.28 and 66.00 x 0.8 =
             // 52.80. The lines then only choose the items, and their 5.5 and 60 do not appear.
             model::TPolicyPromotion *p = Promotion(0.8);
             Detail(*p, 1, 0, 5.5);
             Detail(*p, 3, 2, 60);
         },
         {"1 SpecialPrice0: 1234567=5.28 52=52.80"}},
        {"all items, less the excepted grade and the item without discounts",
         [&] {
             model::TPolicyPromotion *p = Promotion(0.5);
             p->PolicyPromotionAll = true;
             p->PolicyPromotionItemCategory = "02"; // all items wins
             // The key is the item number and the value its grade, so only PLU 51 drops out while
             // grade 2 of the same item, PLU 52, stays at 66.00 x 0.5 = 33.00.
             model::TObjectMap *except = p->GetExceptItemNums()->Add();
             except->Key = "3";
             except->Value = "1";
         },
         {"1 SpecialPrice0: 1234567=3.30 46=0.75 52=33.00"}},
        {"item categories",
         [&] {
             model::TPolicyPromotion *p = Promotion(0.5);
             // The field holds a comma-separated list, and matching one entry is enough. PLU 46 is
             // missing from the result although a line names it.
             p->PolicyPromotionItemCategory = "09,01";
             Detail(*p, 2, 0, 1); // the categories win over the lines
         },
         {"1 SpecialPrice0: 1234567=3.30 51=44.40 52=33.00"}},
        {"a time window over for today still goes: the scale keeps the window",
         [&] {
             model::TPolicyPromotion *p = Promotion();
             // The simulated time is 10:30, so this window closed at 9:00. Only the dates,
             // weekdays and kind of promotion decide whether it is sent; the hours travel with it
             // in StartTime and EndTime.
             p->PolicyPromotionTimeFrom = core::EncodeTime(6, 0, 0, 0);
             p->PolicyPromotionTimeTo = core::EncodeTime(9, 0, 0, 0);
             Detail(*p, 2, 0, 1.2);
         },
         {"1 SpecialPrice0: 46=1.20"}},
        {"card only, wholesale, not today and not on Mondays give nothing",
         [&] {
             // Four promotions with the same valid line, each spoilt in one respect. The end date
             // of 1 March is the day before the simulated today, which is a Monday.
             Detail(*Promotion(), 1, 0, 5);
             promotions[0]->PolicyPromotionCardOnly = true;
             Detail(*Promotion(), 1, 0, 5);
             promotions[1]->PolicyPromotionCategory = "批发促销特价";
             Detail(*Promotion(), 1, 0, 5);
             promotions[2]->PolicyPromotionDateTo = core::EncodeDate(2026, 3, 1);
             Detail(*Promotion(), 1, 0, 5);
             promotions[3]->PolicyPromotionMonActived = false;
         },
         {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        promotions.Clear();
        // Without this a SpecialPrice.xml from the previous case would remain, as a download
        // without targets does not remove it, and the last case would find a file it expects to be
        // absent.
        std::filesystem::remove_all(dir / kMtScaleFolder);
        c.setUp();
        testsupport::LogCapture captured;
        EXPECT_EQ(Download("MTScaleKey"), "");
        EXPECT_EQ(Blocks(), c.blocks);
        int targets = 0;
        for (const std::string &block : c.blocks)
            targets += static_cast<int>(std::count(block.begin(), block.end(), '='));
        const std::string command = Xml("Command1.xml");
        // With no target the command is DeleteAll, so special prices from an earlier download do
        // not stay on the scale, and the log has no line for the number of targets.
        if (targets == 0) {
            EXPECT_FALSE(std::filesystem::exists(dir / kMtScaleFolder / "SpecialPrice.xml"));
            EXPECT_NE(command.find("<Control>DeleteAll</Control>"), std::string::npos);
            EXPECT_EQ(captured.Count("下发促销特价商品数"), 0u);
            continue;
        }
        // Here ClearData is true, unlike in the command for the items, which is sent with false.
        EXPECT_NE(command.find("<Control>Update</Control>\r\n<ClearData>true</ClearData>\r\n"
                               "<DataFile>SpecialPrice.xml</DataFile>"),
                  std::string::npos);
        EXPECT_EQ(captured.Count(core::Format("下发促销特价商品数[%d]", targets)), 1u);
    }

    // The whole file for a promotion: its dates and times, each target's lines.
    promotions.Clear();
    Detail(*Promotion(), 2, 0, 1.2);
    Download("MTScaleKey");
    EXPECT_EQ(Xml("SpecialPrice.xml"),
              std::string(testing::kUtf8Bom) + kMtXmlHeadLine
                  + "<Data>\r\n<SpecialPrice>\r\n<ID>1</ID>\r\n<Name>SpecialPrice0</Name>\r\n"
                    "<StartDate>2026-03-01</StartDate>\r\n<EndDate>2026-03-31</EndDate>\r\n"
                    "<StartTime>08:00:00</StartTime>\r\n<EndTime>21:30:00</EndTime>\r\n"
                    "<Target>\r\n<PLU>46</PLU>\r\n<DepartmentID>0</DepartmentID>\r\n"
                    "<Value>1.20</Value>\r\n</Target>\r\n</SpecialPrice>\r\n</Data>\r\n");
    // The items keep their regular prices, also when the barcode layout asks for special ones.
    Sale().ChooseBarType = 2;
    Download("MTScaleKey");
    // PLU 46 has a special price of 1.20 at this point, yet its item block must still show 1.50.
    // The special price travels in SpecialPrice.xml alone.
    EXPECT_NE(Xml("Data1.xml").find(ItemBlock("46", "00046", "馒头&lt;大&gt;", "PCS", "1.50", "3")),
              std::string::npos);
}

// Two ways to stop early: no items, which still creates the folder, and a library that does not
// load, which does not.
TEST_F(MtScaleKeyFamilyTest, NothingToSendWritesNoFileAndRunsNoTask)
{
    PutItems(model::TPosItemArray());
    testsupport::LogCapture captured;
    EXPECT_EQ(Download("MTScaleKey"),
              std::string(kMtScaleNothingText)
                  + "\r\n本次下发成功0台，失败2台，再次下传条码秤将继续未完成的条码秤");
    EXPECT_EQ(captured.Count(kMtScaleNothingText), 2u) << "the family's line and the text";
    // The check also needs the folder to exist, since is_empty throws for a path that is not
    // there.
    EXPECT_TRUE(std::filesystem::is_empty(dir / kMtScaleFolder));
    EXPECT_TRUE(mt->Calls().empty());

    // Without the library nothing is made.
    std::filesystem::remove_all(dir / kMtScaleFolder);
    // The items are put back so that the missing library is the only reason left for sending
    // nothing. The folder was removed just before, which makes its absence at the end meaningful.
    model::TPosItemArray items;
    testing::AddWorkedItems(items);
    PutItems(items);
    Simulate("MTScaleAPI.dll")->FailLoads(true);
    prompt.Expect(PromptKind::SystemBox, "MTScaleAPI.dll不存在").WithCaption("提示");
    EXPECT_TRUE(Download("MTScaleKey").starts_with("MTScaleAPI.dll未加载，无法传输到条码秤\r\n"));
    EXPECT_FALSE(std::filesystem::exists(dir / kMtScaleFolder));
}

// Quotes are replaced only when the second argument marks the text as an attribute value; in
// character data they stay. The ampersands that escaping itself adds are not escaped again, and
// Chinese text passes unchanged.
TEST(MtXmlTextTest, EscapesCharacterDataAndAttributes)
{
    EXPECT_EQ(MtXmlText("A&B <1> \"x\""), "A&amp;B &lt;1&gt; \"x\"");
    EXPECT_EQ(MtXmlText("A&B <1> \"x\"", true), "A&amp;B &lt;1&gt; &quot;x&quot;");
    EXPECT_EQ(MtXmlText("香蕉"), "香蕉");
}

} // namespace
} // namespace devices::label_scales
