// The touch-screen layout and the grid settings it carries.
#include "DocTestSupport.h"
#include "core/Base64.h"
#include "core/DateUtils.h"
#include "core/Gbk.h"
#include "model/runtime/TROBinaryMemoryStream.h"
#include "paramdocs/doc/DocReader.h"
#include "paramdocs/retail/GridCustomSettingXMLSerializable.h"
#include "paramdocs/retail/TouchFormStyleXMLSerializable.h"

namespace paramdocstest {
namespace {

using namespace paramdocs;
using model::TTouchFormStyle;

// The save time given to both layouts written in these tests. It is fixed so that the ConfigDate
// read back is known, and it differs from every ConfigDate set or read here, so a stale date would
// show.
const core::TDateTime kSavedAt = core::IsoStrToDateTime("20261215T10:30:00");

std::unique_ptr<TTouchFormStyle> Read(const std::string &text)
{
    return TTouchFormStyleXMLSerializable::Deserialize("1001", text);
}

// The layout expected from an empty root. Only six members are set; the others stay as make_unique
// leaves them, so a new default in the reader has to be added here too.
std::unique_ptr<TTouchFormStyle> Defaults()
{
    auto style = std::make_unique<TTouchFormStyle>();
    style->CategoryColor = "clRed";
    style->PosItemColor = "clBlack";
    style->ShowPosOrderInfo = true;
    style->CategoryHeigh = 75;
    style->PosItemHeigh = 75;
    style->ShowStandardPrice = true;
    return style;
}

// Takes null as 0, because the Peek accessors return null for a list that does not exist. A check
// through Count therefore cannot tell an absent list from an empty one.
int Count(const model::TActionSequenceArray *list)
{
    return list ? list->Count() : 0;
}

TEST(TouchFormStyle, EmptyRootGivesTheDefaults)
{
    auto style = Read("<TouchFormStyle/>");
    // Peek leaves a missing grid missing, whereas Get creates it on demand. Calling Get here would
    // hide whether the reader had made one.
    EXPECT_EQ(style->PeekOrderDetailGridSetting(), nullptr);
    EXPECT_EQ(style->PeekCalcGridSetting(), nullptr);
    EXPECT_EQ(Count(style->PeekActionSequenceList()), 0);
    EXPECT_EQ(Count(style->PeekCardActionSequenceList()), 0);
    // (the dump shows absent grids and lists as empty ones)
    EXPECT_EQ(style->DumpText(), Defaults()->DumpText());

    // an older layout without the recognition settings
    auto old = Read("<TouchFormStyle><CategoryWidth>100</CategoryWidth>"
                    "<ActionSequences/></TouchFormStyle>");
    // The one width given is taken, and each absent element leaves its member at the empty text, 0
    // or false instead of raising an error.
    EXPECT_EQ(old->CategoryWidth, 100);
    EXPECT_EQ(old->AIType, "");
    EXPECT_EQ(old->AIX, 0);
    EXPECT_FALSE(old->EnableAI);
}

TEST(TouchFormStyle, ReadsTheStoredLayout)
{
    auto style = Read(Fixture("layout_gbk_columns.xml"));
    ASSERT_TRUE(style->PeekCategoryImage());
    // Every byte value from 0 to 255, twice over, makes 512 bytes. The zero bytes and those above
    // 127 show that the picture is handled as binary and is neither cut at a NUL nor converted as
    // text.
    std::string picture;
    for (int round = 0; round < 2; ++round)
        for (int b = 0; b < 256; ++b)
            picture += static_cast<char>(b);
    EXPECT_EQ(style->PeekCategoryImage()->Bytes(), picture);
    EXPECT_EQ(style->PeekPosItemImage(), nullptr);
    EXPECT_EQ(style->CategoryImageType, ".bmp");
    EXPECT_EQ(style->CategoryHeigh, 80);
    EXPECT_EQ(style->PositemSize, 12);  // "PosItemSize" is another element
    // 75 is also the default set in Defaults(), whereas the 80 of CategoryHeigh above can only
    // come from the stored layout.
    EXPECT_EQ(style->PosItemHeigh, 75);
    EXPECT_EQ(style->CategoryColor, "$00FF00FF");
    EXPECT_FALSE(style->ShowStandardPrice);
    EXPECT_TRUE(style->OrderJin);
    EXPECT_EQ(core::DateTimeToIsoStr(style->ConfigDate), "20231120T17:45:10");
    EXPECT_EQ(style->POSSystemType, "水果");

    // the columns are the Base64 of a GBK document, as the head office writes them
    const model::TGridCustomSetting *grid = style->PeekOrderDetailGridSetting();
    ASSERT_TRUE(grid);
    EXPECT_EQ(grid->GridName, "销售明细");
    ASSERT_TRUE(grid->PeekColSettings());
    const model::TColumnCustomSettingArray &columns = *grid->PeekColSettings();
    // ASSERT rather than EXPECT, since the GetItems calls below need three columns to be there.
    ASSERT_EQ(columns.Count(), 3);
    EXPECT_EQ(columns.GetItems(0)->ColName, "商品名称");
    EXPECT_EQ(columns.GetItems(0)->ColWidth, 180);
    EXPECT_TRUE(columns.GetItems(0)->ColVisable);
    EXPECT_EQ(columns.GetItems(1)->ColIndex, 1);
    EXPECT_EQ(columns.GetItems(1)->ColName, "数量");
    EXPECT_TRUE(columns.GetItems(1)->ColHideEnable);
    EXPECT_EQ(columns.GetItems(2)->ColName, "金额");
    EXPECT_FALSE(columns.GetItems(2)->ColVisable);
    EXPECT_TRUE(columns.GetItems(2)->ColCustomer);

    // a grid element without its settings is an empty grid setting
    ASSERT_TRUE(style->PeekCalcGridSetting());
    EXPECT_EQ(style->PeekCalcGridSetting()->GridName, "");

    // the card functions leave the main bar and stay on the card bar
    const model::TActionSequenceArray *main = style->PeekActionSequenceList();
    ASSERT_EQ(Count(main), 2);
    EXPECT_EQ(main->GetItems(0)->ActionName, "挂单");
    EXPECT_EQ(main->GetItems(0)->ActionShortCut, "F5");
    EXPECT_EQ(main->GetItems(1)->ActionName, "会员");
    // The second action left in the list still has order 3: taking out card functions does not
    // renumber the ones that remain.
    EXPECT_EQ(main->GetItems(1)->ActionOrder, 3);
    const model::TActionSequenceArray *card = style->PeekCardActionSequenceList();
    ASSERT_EQ(Count(card), 1);
    EXPECT_EQ(card->GetItems(0)->ActionName, "电子卡存款");

    // written again and read back: the same columns, now from the till's own GBK bytes
    const std::string text = TTouchFormStyleXMLSerializable::Serialize(*style, kSavedAt);
    auto back = Read(text);
    ASSERT_TRUE(back->PeekOrderDetailGridSetting());
    // The dumps are compared because the two texts need not match: the stored columns and the ones
    // written here may be encoded from different bytes and still mean the same grid.
    EXPECT_EQ(back->PeekOrderDetailGridSetting()->DumpText(),
              style->PeekOrderDetailGridSetting()->DumpText());
    EXPECT_EQ(back->PeekCategoryImage()->Bytes(), picture);
}

TEST(TouchFormStyle, ActionsNeedNameAndOrder)
{
    // A missing attribute gives the null conversion error, not an empty name or order 0. The first
    // case lacks the order and the second the name, in two different lists, so both lists apply
    // the same rule. The root is called r here, which the reader accepts.
    EXPECT_EQ(ErrorOf([] {
                  Read("<r><ActionSequences><ActionSequence ActionName=\"挂单\"/></ActionSequences></r>");
              }),
              NullVariant("OleStr"));
    EXPECT_EQ(ErrorOf([] {
                  Read("<r><InputActionSequenceList><ActionSequence ActionOrder=\"1\"/>"
                       "</InputActionSequenceList></r>");
              }),
              NullVariant("OleStr"));
    // The order is present but is a Chinese numeral, so the error is about the integer conversion
    // and quotes the text, unlike the null error above.
    EXPECT_EQ(ErrorOf([] {
                  Read("<r><InputActionSequenceList><ActionSequence ActionName=\"a\" ActionOrder=\"一\"/>"
                       "</InputActionSequenceList></r>");
              }),
              "'一' is not a valid integer value");
    EXPECT_EQ(ErrorOf([] { Read("<r><EnableAI>是</EnableAI></r>"); }), "'是' is not a valid boolean value");
}

// Writing then reading gives back every value except the saving time, blanks around texts,
// the card functions of the main bar and grids without a name.
TEST(TouchFormStyle, RoundTrip)
{
    TTouchFormStyle style;
    // The members below get values unlike the defaults where possible, for example 60 instead of
    // 75 for CategoryHeigh, so that a member lost in writing or reading changes the final dump.
    style.SetCategoryImage(std::make_unique<model::TROBinaryMemoryStream>(std::string(200, '\x7f')));
    style.CategoryImageType = " .png ";
    style.CategoryBackground = "clYellow";
    style.PosItemBackground = "$00112233";
    style.OrderEvenButtonColor = "clRed";
    style.NumberButtonColor = "clBlue";
    style.CategoryWidth = 110;
    style.CategoryHeigh = 60;
    style.PosItemWidth = 90;
    style.PositemSize = 11;
    style.ActionPageIndex = 1;
    style.CategoryColor = "clGreen";
    style.ShowPosOrderInfo = false;
    style.UserJinPrice = true;
    style.OrderDetailWidth = 420;
    style.OrderFruitWidth = 380;
    style.ConfigDate = core::IsoStrToDateTime("20200101T00:00:00");
    style.POSSystemType = "超市";
    style.AIType = "视觉";
    // The angle brackets have to be escaped in the XML; written raw, they would break the document
    // or change the text.
    style.AIClient = "客户端<1>";
    style.AIX = 5;
    style.AIHeight = 480;
    style.AICamera = 2;
    style.EnableAI = true;
    auto grid = std::make_unique<model::TGridCustomSetting>();
    grid->GridName = "网单";
    auto &column = *grid->GetColSettings()->Add();
    column.ColIndex = 4;
    column.ColName = "条码";
    column.ColWidth = 99;
    column.ColHideEnable = true;
    style.SetOmsOrderGridSetting(std::move(grid));
    // This grid has a column but no GridName. The missing name alone is enough for the whole
    // element to be left out, and the column goes with it.
    auto nameless = std::make_unique<model::TGridCustomSetting>();
    nameless->GetColSettings()->Add()->ColName = "x";
    style.SetCalcGridSetting(std::move(nameless));
    for (const char *name : {"挂单", "电子卡查询", "电子卡结账", "会员"}) {
        auto &action = *style.GetActionSequenceList()->Add();
        action.ActionName = name;
        // Count is taken after Add, so the orders run 1, 2, 3, 4 and the two card functions hold 2
        // and 3.
        action.ActionOrder = style.GetActionSequenceList()->Count();
    }
    style.GetDetailActionSequenceList()->Add()->ActionName = " 删除 ";
    // The same name as in the main bar, but in the card list, where it has to survive the writing.
    style.GetCardActionSequenceList()->Add()->ActionName = "电子卡结账";

    const std::string text = TTouchFormStyleXMLSerializable::Serialize(style, kSavedAt);
    // A result of 0 from rfind with start position 0 means that the text begins with the
    // declaration.
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"GBK\"?>", 0), 0u);
    EXPECT_EQ(text.find("CalcGridSetting"), std::string::npos);
    // No input action was added, yet the list element is written.
    EXPECT_NE(text.find("<InputActionSequenceList"), std::string::npos);
    auto back = Read(text);

    // what the format changes on purpose
    style.CategoryImageType = ".png";
    style.ConfigDate = kSavedAt;
    style.SetCalcGridSetting(nullptr);
    // Index 2 goes before index 1, because deleting 1 first would move 电子卡结账 down to it. What is
    // left is 挂单 with order 1 and 会员 with order 4.
    style.GetActionSequenceList()->Delete(2);
    style.GetActionSequenceList()->Delete(1);
    style.GetDetailActionSequenceList()->GetItems(0)->ActionName = "删除";
    // Called for its effect: it creates the empty input list, to match the element that was
    // written without actions.
    style.GetInputActionSequenceList();
    EXPECT_EQ(back->DumpText(), style.DumpText());
}

TEST(GridCustomSetting, ColumnsAndGridElements)
{
    // no name attribute, an empty column list: an empty grid setting
    pugi::xml_document doc;
    // The list element holds just two blanks, which pugixml drops by default. The result is still
    // a column list with no entries, not a null one. The document must outlive the node passed on,
    // which is a handle into it.
    doc.load_string("<表格定制设置><列定制设置列表>  </列定制设置列表></表格定制设置>");
    auto grid = TGridCustomSettingXMLSerializable::DeserializeNode(doc.first_child());
    EXPECT_EQ(grid->GridName, "");
    ASSERT_TRUE(grid->PeekColSettings());
    EXPECT_EQ(grid->PeekColSettings()->Count(), 0);

    // the nested text is checked like any document
    const std::string broken = core::Base64EncodeStr(core::Utf8ToGbk("<列设置列表><列定制设置>"));
    pugi::xml_document bad;
    bad.load_string(("<表格定制设置><列定制设置列表>" + broken + "</列定制设置列表></表格定制设置>").c_str());
    EXPECT_THROW(TGridCustomSettingXMLSerializable::DeserializeNode(bad.first_child()), EXmlParseError);

    model::TColumnCustomSettingArray columns;
    // ColIndex runs 2, 1, 0 against the positions 0, 1, 2, so sorting by it would show. Each flag
    // has its own pattern over the three columns, so two flags swapped in writing or reading would
    // show as well.
    for (int i = 0; i < 3; ++i) {
        auto &column = *columns.Add();
        column.ColIndex = 2 - i;
        column.ColName = std::string("列") + std::to_string(i);
        column.ColWidth = 10 * i;
        column.ColVisable = i != 1;
        column.ColHideEnable = i == 2;
        column.ColCustomer = i == 0;
    }
    auto back = TColumnCustomSettingXMLSerializable::Deserialize(
        TColumnCustomSettingXMLSerializable::Serialize(columns));
    EXPECT_EQ(back->DumpText(), columns.DumpText());
}

} // namespace
} // namespace paramdocstest
