// The texts a price-tag template asks for by name, resolved for tags of the till's cached items
// at book 4020, branch 5: letter case of the names, prices and their parts, the per-jin units,
// codes, notes, matrix entries, trace records, kit parents, branch texts and the clock; the
// print item's copies and the stand-in of the print port.
#include "params/pricetags/PriceTagVariables.h"

#include "TillFixture.h"
#include "config/TenantLists.h"
#include "core/Format.h"
#include "core/FormatFloat.h"
#include "core/MoneyRange.h"
#include "core/TDateTime.h"
#include "params/items/ItemLookup.h"
#include "params/pricetags/PosItemEx.h"
#include "params/pricetags/PriceTagPrintProcess.h"
#include "params/pricetags/PriceTagPrinting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>

namespace params::testing {
namespace {

// Each item in the cache is shaped for one group of names, and the tests resolve names through V
// against tags made by Tag. The items are built once in the constructor, so a change to one of
// them can move expectations in several tests.
class PriceTagVariablesTest : public TillTest
{
protected:
    PriceTagVariablesTest()
    {
        model::TPosItem *kilo = AddItem(items, 101, "KG");
        // The blanks around the unit are deliberate: it has to be trimmed before it can be
        // recognised as a kilo. Item 102 has the same price, so the unit alone explains any
        // difference between the two.
        kilo->ItemUnit = " 公斤 ";
        kilo->ItemRegularPrice = 24.00;
        model::TPosItem *jin = AddItem(items, 102, "JIN");
        jin->ItemUnit = "斤";
        jin->ItemRegularPrice = 24.00;

        // Every price level differs, so a name that reads the wrong level shows up. Two barcodes
        // are given to show which one is printed.
        model::TPosItem *counted = AddItem(items, 103, "C103", 1, {"690103", "690103B"});
        counted->ItemRegularPrice = 9.90;
        counted->ItemLevel2Price = 9.50;
        counted->ItemLevel3Price = 9.00;
        counted->ItemLevel4Price = 8.50;
        counted->ItemMinPrice = 7.00;
        counted->ItemDiscounted = true;
        counted->ItemBarcodeTwo = "TWO";
        counted->ItemNoteInfo = "产地：海南\r\n冷藏 保存";

        // The item itself costs 20.00 and both grades 30.00, which tells a grade's price from the
        // item's. The first grade has its own code and unit; the second has a unit of blanks and
        // no code of its own.
        model::TPosItem *graded = AddItem(items, 104, "G104", 10);
        graded->ItemRegularPrice = 20.00;
        model::TPosItemGrade *big = AddGrade(*graded, 1, "G1BAR");
        big->ItemGradeCode = "G104-1";
        big->ItemGradeName = "大份";
        big->ItemGradeUnit = "公斤";
        big->ItemGradeRegularPrice = 30.00;
        model::TPosItemGrade *small = AddGrade(*graded, 2, "G2BAR");
        small->ItemGradeName = "小份";
        small->ItemGradeUnit = "  ";
        small->ItemGradeRegularPrice = 30.00;

        AddItem(items, 105, "COMP", 9);
        // Component 105 belongs to two kits by different routes: 106 lists it in its own kit
        // lines, while 107 is tied to it through the branch kit list alone.
        model::TPosItem *kit = AddItem(items, 106, "KIT", 4, {"KITBAR"});
        auto lines = std::make_unique<model::TPosItemKitArray>();
        model::TPosItemKit *line = lines->Add();
        line->ItemNum = 106;
        line->KitItemNum = 105;
        kit->SetPOSItemKitList(std::move(lines));
        AddItem(items, 107, "BKIT", 4, {"BKITBAR"});
        PutItems(items);

        auto branchKits = std::make_unique<model::TBranchItemKitArray>();
        model::TBranchItemKit *own = branchKits->Add();
        own->ItemNum = 107;
        own->KitItemNum = 105;
        PutList("BRANCH_ITEM_KIT", std::move(branchKits));
    }

    // The registered printing is global, so it is cleared here as well, even when a failed ASSERT
    // leaves a test before its own reset. Otherwise it would carry over into the next test.
    ~PriceTagVariablesTest() override { SetPriceTagPrinting(nullptr); }

    // Makes a new tag for a cached item. Grade number 0 means no grade, and the tag then shows the
    // item's own texts.
    static std::shared_ptr<TPosItemEx> Tag(int itemNum, std::int64_t gradeNum = 0)
    {
        auto tag = std::make_shared<TPosItemEx>(FindPosItemByNum(itemNum));
        if (gradeNum != 0)
            tag->ItemGrade = FindPosItemGrade(itemNum, gradeNum);
        return tag;
    }
    std::string V(const TPosItemEx &tag, const std::string &name) const
    {
        return process.GetVariableValue(name, tag);
    }

    model::TPosItemArray items;
    TFRPriceTagPrintProcess process{"4020", 5};
};

TEST_F(PriceTagVariablesTest, TableNamesIgnoreLetterCaseWhileNoteAndMapNamesKeepIt)
{
    auto tag = Tag(103);
    tag->AddVariable("MapPolicyPromotionMemo", "限时特价");
    // Adding a key a second time does not replace it: the first text, 限时特价, is the one resolved
    // below.
    tag->AddVariable("MapPolicyPromotionMemo", "later entry");
    tag->AddVariable("MapReceiveOrderDetailBarcode", "6901234");
    tag->AddVariable("MapExpiringDate", "2026-04-01");

    EXPECT_EQ(V(*tag, "itembranchregularprice"), V(*tag, "ItemBranchRegularPrice"));
    EXPECT_EQ(V(*tag, "itembranchregularprice"), "￥9.90");
    EXPECT_EQ(V(*tag, "ITEMNAME"), "商品C103");
    EXPECT_EQ(V(*tag, "MapPolicyPromotionMemo"), "限时特价");
    EXPECT_EQ(V(*tag, "mapPolicyPromotionMemo"), "") << "no \"Map\" in the name any more";
    EXPECT_EQ(V(*tag, "MAPPolicyPromotionMemo"), "");
    EXPECT_EQ(V(*tag, "itemnoteinfo_1"), "");
    EXPECT_EQ(V(*tag, "NoSuchField"), "");
    EXPECT_EQ(V(*tag, ""), "");
    // Two of these three names were given texts above and still resolve to nothing, so these names
    // are not answered from the tag's own list.
    for (const char *name :
         {"MapReceiveOrderDetailProducingDate", "MapReceiveOrderDetailBarcode", "MapExpiringDate"})
        EXPECT_EQ(V(*tag, name), "") << name;
}

TEST_F(PriceTagVariablesTest, TheDeclaredListHoldsItsNamesInTheDesignersOrder)
{
    // The names are written out in full instead of being taken from the code, so a renamed, moved
    // or dropped field fails here. Adding a field means extending this text and both counts below.
    const std::string typed =
        "ItemNum, ItemCode, ItemBarcode, ItemBarcodeTwo, ItemBarcodeThree, ItemName, ItemEnName, "
        "ItemBrand, ItemSpec, ItemUnit, ItemCategory, ItemCategoryCode, ItemRegularPrice, "
        "ItemRegularPriceEx, PrintTime, ItemMatrix01, ItemMatrix02, ItemMatrix03, ItemMatrix04, "
        "ItemMatrix05, ItemMatrix06, ItemNoteInfo, ItemBranchRegularPrice, ItemBranchLevel2Price, "
        "ItemBranchLevel3Price, ItemBranchLevel4Price, ItemBranchRegularPriceEx, "
        "ItemBranchLevel2PriceEx, ItemBranchLevel3PriceEx, ItemBranchLevel4PriceEx, ItemPlace, "
        "UZVItemUnit, UZVItemRegularPrice, UZVItemBranchRegularPrice, UZVItemBranchLevel2Price, "
        "UZVItemBranchLevel3Price, UZVItemBranchLevel4Price, ItemStorePlace, "
        "ItemBranchRegularPriceInteger, ItemBranchRegularPricePoint, "
        "GJItemBranchRegularPriceInteger, GJItemBranchRegularPricePoint, "
        "GJItemBranchLevel2PriceInteger, GJItemBranchLevel2PricePoint, "
        "GJItemBranchLevel3PriceInteger, GJItemBranchLevel3PricePoint, "
        "GJItemBranchLevel4PriceInteger, GJItemBranchLevel4PricePoint, RMBSymbol, "
        "MapPolicyPromotionDetailSpecialPrice, MapPolicyPromotionDetailSpecialPriceJin, "
        "MapPolicyPromotionDetailSpecialPriceJinInteger, "
        "MapPolicyPromotionDetailSpecialPriceJinPoint, "
        "MapPolicyPromotionDateFrom, MapPolicyPromotionDateTo, MapPolicyPromotionMemo, "
        "MapPolicyPromotionDateRange, MapAdjustmentDetailRegularPrice, "
        "MapAdjustmentDetailRegularPriceInteger, MapAdjustmentDetailRegularPricePoint, "
        "MapAdjustmentDetailRegularPriceJin, MapAdjustmentDetailRegularPriceJinInteger, "
        "MapAdjustmentDetailRegularPriceJinPoint, MapPriceAdjustmentEffectiveDate, "
        "MapAdjustmentDetailLevel2Price, MapAdjustmentDetailLevel2PriceJin, "
        "MapAdjustmentDetailLevel3Price, MapAdjustmentDetailLevel3PriceJin, "
        "MapAdjustmentDetailLevel4Price, MapAdjustmentDetailLevel4PriceJin, "
        "MapReceiveOrderDetailProducingDate, MapReceiveOrderDetailBarcode, ItemValidPeriod, "
        "MapExpiringDate, RecordingId, RecordingFid, RecordingNum, RecordingInTime, "
        "RecordingInOperator, RecordingSupplierNum, RecordingSupplierName, RecordingProductDate, "
        "RecordingValidPeriod, RecordingOverdueDate, RecordingItemCode, RecordingItemName, "
        "RecordingItemSpec, RecordingItemBar, RecordingItemUseUnit, RecordingUseAmount, "
        "RecordingTotalSequence, RecordingSequence, RecordingAmount, StorehouseNum, "
        "RecordingItemUnit, MapPolicyPromotionDateRangeEx, BQItemUnit, BZItemUnit, ParentItemCode, "
        "ParentItemName, ParentItemBarCode, BranchName, BranchPhone, ItemBranchMinPrice, "
        "ItemMinPrice, ItemDiscounted, ItemExtend1, ItemExtend2, ItemExtend3, ItemExtend4, "
        "ItemExtend5, ItemExtend6, ItemExtend7, ItemExtend8, ItemExtend9, ItemExtend10, "
        "ItemExtend11, ItemExtend12, ItemExtend13, ItemExtend14, ItemExtend15, ItemPointActived, "
        "MapPriceAdjustmenEffectiveFrom, MapPriceAdjustmenEffectiveTo, MapPriceAdjustmenDateRange, "
        "MapPriceAdjustmenDateRangeEx, MapAdjustmentDetailLevel2PriceInteger, "
        "MapAdjustmentDetailLevel2PricePoint, MapAdjustmentDetailLevel2PriceJinInteger, "
        "MapAdjustmentDetailLevel2PriceJinPoint, MapAdjustmentDetailLevel3PriceInteger, "
        "MapAdjustmentDetailLevel3PricePoint, MapAdjustmentDetailLevel3PriceJinInteger, "
        "MapAdjustmentDetailLevel3PriceJinPoint, MapAdjustmentDetailLevel4PriceInteger, "
        "MapAdjustmentDetailLevel4PricePoint, MapAdjustmentDetailLevel4PriceJinInteger, "
        "MapAdjustmentDetailLevel4PriceJinPoint, ItemBranchDiscounted, ZItemCode, MatrixExtend1, "
        "MatrixExtend2, MatrixExtend3";
    std::vector<std::string> expected;
    std::stringstream in(typed);
    // Splitting at commas leaves a blank in front of every name but the first; the substr removes
    // it.
    for (std::string name; std::getline(in, name, ',');)
        expected.push_back(name.substr(name.find_first_not_of(' ')));
    // Checks the typed text itself: a comma lost between two literals would join two names and
    // change the count.
    ASSERT_EQ(expected.size(), 143u);

    const auto declared = DeclaredPriceTagFields();
    // Stops the test when the sizes differ, since the loop indexes both lists with one counter.
    ASSERT_EQ(declared.size(), 143u);
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(declared[i], expected[i]) << i;
        // every declared name is either a table name or a key of the tag's own list
        const bool mapKey = expected[i].find("Map") != std::string::npos;
        // Comparing two booleans for inequality demands that exactly one holds: a name containing
        // "Map" must not be in the table, and any other name in the list must be.
        EXPECT_NE(IsPriceTagTableName(expected[i]), mapKey) << expected[i];
    }
    // The table may know more names than it declares; these resolve but are not in the declared
    // list.
    for (const char *outside : {"PrintDate", "fxyl01", "fxyl02"})
        EXPECT_TRUE(IsPriceTagTableName(outside)) << outside;
}

TEST_F(PriceTagVariablesTest, PricePartsSplitTheIntegerAndTheCents)
{
    // The integer is padded on the left to three places and followed by the point, so 6.3 gives "
    // 6." and 18.5 gives " 18.". Three places are a minimum: 2048.5 keeps all four digits.
    const struct
    {
        double price;
        const char *integer;
        const char *point;
    } cases[] = {{6.3, "  6.", "30"},
                 {18.5, " 18.", "50"},
                 {256.78, "256.", "78"},
                 {7.999, "  7.", "00"},
                 {2048.5, "2048.", "50"},
                 {0.29, "  0.", "29"},
                 {5.8, "  5.", "80"},
                 {12.5, " 12.", "50"},
                 {123.45, "123.", "45"}};
    // The cents have to be rounded, not cut. 0.29 times 100 is slightly under 29 in binary, so
    // plain truncation would print 28.
    for (const auto &c : cases) {
        EXPECT_EQ(PriceIntegerPart(c.price), c.integer) << c.price;
        EXPECT_EQ(PricePointPart(c.price), c.point) << c.price;
    }
    // In cents this is 2147483647, the largest signed 32-bit value; the 21474836.48 below is one
    // cent more.
    EXPECT_EQ(PriceIntegerPart(21474836.47), "21474836.") << "the top of the money range";
    // A price outside the till's money range prints nothing rather than a converted number.
    for (const double outside : {1e300, -1e300, 21474836.48, std::numeric_limits<double>::infinity(),
                                 std::numeric_limits<double>::quiet_NaN()}) {
        // The range has to be tested before any conversion, because in C++ converting a NaN, an
        // infinity or a value that does not fit to an integer is undefined.
        EXPECT_EQ(PriceIntegerPart(outside), "") << outside;
        EXPECT_EQ(PricePointPart(outside), "") << outside;
    }
}

TEST_F(PriceTagVariablesTest, MoneyTextsRoundAsTheCoreFormattingDoes)
{
    // Mostly values on or near half a cent, where two ways of rounding would part. 0.125 is an
    // exact tie in binary, while 2.675 and 1.005 are merely close to one. The negative values and
    // -0.0 check the sign.
    std::vector<double> values = {2.675,
                                  1.005,
                                  0.125,
                                  0.005,
                                  -0.001,
                                  -0.005,
                                  -2.675,
                                  1e9,
                                  1e12,
                                  1234567.885,
                                  99.995,
                                  0.285,
                                  4.35,
                                  1.115,
                                  -0.0};
    // Walks from -20.000 to nearly 200.000 in steps of 0.007, so the third decimal keeps changing.
    for (int i = -20000; i <= 200000; i += 7)
        values.push_back(i / 1000.0);
    // Multiples of half a cent up to about 500. The step is 13 half cents, an odd number, so whole
    // cents and half cents alternate.
    for (int i = 0; i <= 100000; i += 13)
        values.push_back(i * 0.005);
    for (const double v : values) {
        // ASSERT stops at the first difference; with tens of thousands of values, EXPECT could
        // flood the output.
        ASSERT_EQ(FormatPriceTagMoney(v), core::Format("%.2f", v)) << v;
        // The part after the point is formatted on its own and its leading "0." dropped: 6.3
        // leaves 0.3, which becomes "0.30" and then "30".
        const std::string fraction = core::FormatFloat("0.00", v - std::trunc(v));
        // 1e9 and 1e12 lie outside the money range, so for them the expected part is empty, while
        // the plain money text above is still printed.
        ASSERT_EQ(PricePointPart(v), core::InMoneyRange(v) ? fraction.substr(2) : "") << v;
    }
}

TEST_F(PriceTagVariablesTest, AnItemSoldByTheKiloShowsThePriceOfHalfAKilo)
{
    // 24.00 a kilo becomes 12.00 under the GJ and UZV names. The unit names change along with it,
    // so price and unit on a tag still belong together.
    auto kilo = Tag(101);
    EXPECT_EQ(V(*kilo, "ItemUnit"), "公斤") << "blanks removed";
    EXPECT_EQ(V(*kilo, "GJItemBranchRegularPriceInteger"), " 12.");
    EXPECT_EQ(V(*kilo, "GJItemBranchRegularPricePoint"), "00");
    EXPECT_EQ(V(*kilo, "UZVItemBranchRegularPrice"), "12.00");
    EXPECT_EQ(V(*kilo, "UZVItemRegularPrice"), "12.00");
    EXPECT_EQ(V(*kilo, "ItemBranchRegularPriceInteger"), " 24.")
        << "the plain parts are not halved";
    EXPECT_EQ(V(*kilo, "UZVItemUnit"), "斤");
    EXPECT_EQ(V(*kilo, "BQItemUnit"), "500g");
    EXPECT_EQ(V(*kilo, "BZItemUnit"), "500克");

    // Neither unit is a kilo, so prices stay whole and the three unit names repeat the item's
    // unit. 斤 already is half a kilo and must not be halved again.
    for (int num : {102, 103}) {
        auto tag = Tag(num);
        const std::string unit = num == 102 ? "斤" : "个";
        EXPECT_EQ(V(*tag, "UZVItemBranchRegularPrice"), num == 102 ? "24.00" : "9.90") << num;
        EXPECT_EQ(V(*tag, "UZVItemUnit"), unit);
        EXPECT_EQ(V(*tag, "BQItemUnit"), unit);
        EXPECT_EQ(V(*tag, "BZItemUnit"), unit);
    }

    // The grade's unit decides here, not the item's: 104 is sold by 个, its first grade by the
    // kilo, so 30.00 is halved to 15.00.
    auto bigGrade = Tag(104, 1);
    EXPECT_EQ(V(*bigGrade, "ItemUnit"), "公斤") << "the grade's unit";
    EXPECT_EQ(V(*bigGrade, "UZVItemBranchRegularPrice"), "15.00");
    EXPECT_EQ(V(*bigGrade, "GJItemBranchRegularPriceInteger"), " 15.");
    auto blankGrade = Tag(104, 2);
    EXPECT_EQ(V(*blankGrade, "ItemUnit"), "个") << "a blank grade unit takes the item's";
    // The blank unit falls back to 个 before the kilo test, so the same 30.00 stays whole.
    EXPECT_EQ(V(*blankGrade, "UZVItemBranchRegularPrice"), "30.00");
}

TEST_F(PriceTagVariablesTest, MoneyNamesLevelsAndFlags)
{
    auto tag = Tag(103);
    // The names ending in Ex carry the bare number where their counterparts put ￥ in front; the
    // two minimum price names have no sign either way.
    const std::pair<const char *, const char *> cases[] = {
        {"ItemRegularPrice", "￥9.90"},
        {"ItemRegularPriceEx", "9.90"},
        {"ItemBranchLevel2Price", "￥9.50"},
        {"ItemBranchLevel3PriceEx", "9.00"},
        {"ItemBranchLevel4PriceEx", "8.50"},
        {"ItemBranchMinPrice", "7.00"},
        {"ItemMinPrice", "7.00"},
        {"RMBSymbol", "￥"},
        {"ItemDiscounted", "是"},
        {"ItemBranchDiscounted", "是"},
        {"ItemPointActived", "否"},
        {"ItemNum", "103"},
        {"GJItemBranchLevel3PriceInteger", "  9."},
        {"GJItemBranchLevel2PricePoint", "50"},
    };
    for (const auto &[name, value] : cases)
        EXPECT_EQ(V(*tag, name), value) << name;
    EXPECT_EQ(V(*Tag(102), "ItemDiscounted"), "否");
    EXPECT_EQ(V(*Tag(102), "ItemBranchDiscounted"), "否");

    // the branch prices are those of the process's branch, zero prices not taken
    CachedBranch(7).BranchMatrixPriceActived = true;
    // The row goes into the stored source rather than the cache, and for branch 7, which is not
    // the till's own. Levels 2 and 4 are left unset.
    model::TStoreMatrix *m = AddMatrix(sources.Matrices.Stored, 7, 103);
    m->StoreMatrixPriceEnabled = true;
    m->StoreMatrixRegularPrice = 12.00;
    m->StoreMatrixLevel3Price = 11.00;
    m->StoreMatrixMinPrice = 10.00;
    // The branch belongs to the process and not to the tag, so one tag resolves to different
    // prices under two processes.
    const TFRPriceTagPrintProcess seventh("4020", 7);
    EXPECT_EQ(seventh.GetVariableValue("ItemBranchRegularPrice", *tag), "￥12.00");
    EXPECT_EQ(seventh.GetVariableValue("ItemBranchLevel3PriceEx", *tag), "11.00");
    // Level 4 has no price in the matrix and takes the matrix's regular 12.00, not the item's own
    // level 4 price of 8.50.
    EXPECT_EQ(seventh.GetVariableValue("ItemBranchLevel4PriceEx", *tag), "12.00");
    EXPECT_EQ(seventh.GetVariableValue("ItemBranchMinPrice", *tag), "10.00");
    EXPECT_EQ(seventh.GetVariableValue("ItemRegularPrice", *tag), "￥9.90") << "the till's own";
}

TEST_F(PriceTagVariablesTest, CodesComeFromTheMatrixEntryThenTheGradeThenTheItem)
{
    auto plain = Tag(103);
    EXPECT_EQ(V(*plain, "ItemCode"), "C103");
    EXPECT_EQ(V(*plain, "ItemBarcode"), "690103") << "the first barcode";
    EXPECT_EQ(V(*plain, "ItemBarcodeTwo"), "TWO");
    EXPECT_EQ(V(*plain, "ItemName"), "商品C103");

    auto graded = Tag(104, 1);
    EXPECT_EQ(V(*graded, "ItemCode"), "G104-1");
    EXPECT_EQ(V(*graded, "ItemBarcode"), "G1BAR");
    EXPECT_EQ(V(*graded, "ItemName"), "大份");
    EXPECT_EQ(V(*graded, "ItemRegularPrice"), "￥30.00");

    auto matrix = std::make_shared<model::TItemMatrix>();
    matrix->ItemMatrixCode = "M104-R";
    matrix->ItemMatrixBarCode = "M104BAR";
    // The grade stays on the tag. The matrix entry takes over the code and the barcode, and the
    // name still comes from the grade.
    graded->ItemMatrix = matrix;
    EXPECT_EQ(V(*graded, "ItemCode"), "M104-R");
    EXPECT_EQ(V(*graded, "ItemBarcode"), "M104BAR");
    EXPECT_EQ(V(*graded, "ItemName"), "大份");
}

TEST_F(PriceTagVariablesTest, TheValidPeriodReadsInDaysMonthsOrYears)
{
    // Whole multiples of 365 read as years, whole multiples of 30 as months, and the rest as days.
    // 1095 is 3 times 365, 330 is 11 times 30, and 40 or 45 fit neither and stay in days. Zero
    // prints nothing.
    const std::pair<int, const char *> cases[] = {{0, ""},
                                                  {20, "20天"},
                                                  {40, "40天"},
                                                  {90, "3个月"},
                                                  {330, "11个月"},
                                                  {365, "1年"},
                                                  {1095, "3年"},
                                                  {60, "2个月"},
                                                  {45, "45天"}};
    for (const auto &[days, text] : cases) {
        // A free-standing item is enough, since this text depends on the item's own field and not
        // on the cache.
        auto item = std::make_shared<model::TPosItem>();
        item->ItemValidPeriod = days;
        EXPECT_EQ(V(TPosItemEx(item), "ItemValidPeriod"), text) << days;
    }
}

TEST_F(PriceTagVariablesTest, NoteLinesByNumber)
{
    auto tag = Tag(103);
    const std::pair<const char *, const char *> cases[] = {
        {"ItemNoteInfo_1", "产地：海南"},
        {"ItemNoteInfo_2", "冷藏 保存"},
        {"ItemNoteInfo_3", ""},
        {"ItemNoteInfo_0", "产地：海南\r\n冷藏 保存"},
        {"ItemNoteInfo_y", "产地：海南\r\n冷藏 保存"},
        {"ItemNoteInfo_-1", ""},
        {"ItemNoteInfo", "产地：海南\r\n冷藏 保存"},
        {"PrefixItemNoteInfo_2", "冷藏 保存"},
    };
    for (const auto &[name, value] : cases)
        EXPECT_EQ(V(*tag, name), value) << name;
}

TEST_F(PriceTagVariablesTest, MatrixNamesNeedAMatrixEntry)
{
    auto tag = Tag(103);
    // A tag has no matrix entry until one is set, and these names must cope with that by giving an
    // empty text.
    for (const char *name : {"fxyl01", "fxyl02", "ItemMatrix04"})
        EXPECT_EQ(V(*tag, name), "") << name;

    auto matrix = std::make_shared<model::TItemMatrix>();
    matrix->ItemMatrix01 = "3.2";
    matrix->ItemMatrix02 = "钻";
    matrix->ItemMatrix03 = "0.5";
    matrix->ItemMatrix04 = "18K";
    matrix->ItemMatrix05 = "白金";
    tag->ItemMatrix = matrix;
    // The order is turned round: the 0.5 comes from ItemMatrix03 and the 3.2 from ItemMatrix01.
    // The second name joins entries 04 and 05 with a blank.
    EXPECT_EQ(V(*tag, "fxyl01"), "石钻0.5ct 金3.2g");
    EXPECT_EQ(V(*tag, "fxyl02"), "18K 白金");
    EXPECT_EQ(V(*tag, "ItemMatrix04"), "18K");
    EXPECT_EQ(V(*tag, "itemmatrix06"), "");
}

TEST_F(PriceTagVariablesTest, TraceRecordNames)
{
    auto tag = Tag(103);
    const char *traceNames[] = {"RecordingId",
                                "RecordingInTime",
                                "RecordingUseAmount",
                                "RecordingTotalSequence",
                                "RecordingNum",
                                "StorehouseNum",
                                "RecordingProductDate",
                                "RecordingItemUnit"};
    // Includes number fields: without a record they are empty, whereas with one an unset number
    // such as StorehouseNum prints "0".
    for (const char *name : traceNames)
        EXPECT_EQ(V(*tag, name), "") << name << " without a record";

    tag->Recording = std::make_unique<model::TItemRecording>();
    tag->Recording->RecordingId = "R-1";
    tag->Recording->RecordingInTime = core::EncodeDateTime(2024, 3, 8, 14, 5, 0, 0);
    tag->Recording->RecordingUseAmount = 2.4;
    tag->Recording->RecordingAmount = 5;
    tag->Recording->RecordingNum = 12;
    tag->Recording->RecordingItemUnit = "箱";
    // Times print as the date alone, and a date that was not set prints nothing. Amounts get two
    // decimals. The total sequence is the use amount rounded up, so 2.4 becomes 3.
    const std::pair<const char *, const char *> cases[] = {
        {"RecordingId", "R-1"},
        {"RecordingInTime", "2024-03-08"},
        {"RecordingProductDate", ""},
        {"RecordingUseAmount", "2.40"},
        {"RecordingAmount", "5.00"},
        {"RecordingTotalSequence", "3"},
        {"RecordingNum", "12"},
        {"StorehouseNum", "0"},
        {"RecordingItemUnit", "箱"},
    };
    for (const auto &[name, value] : cases)
        EXPECT_EQ(V(*tag, name), value) << name;
    // A whole amount is not raised any further: 3 stays 3.
    tag->Recording->RecordingUseAmount = 3;
    EXPECT_EQ(V(*tag, "RecordingTotalSequence"), "3");
    // Rounding up ends in an integer, and these values fit none, so they must be turned away
    // before the conversion.
    for (const double outside : {1e300, -1e300, std::numeric_limits<double>::infinity(),
                                 std::numeric_limits<double>::quiet_NaN()}) {
        tag->Recording->RecordingUseAmount = outside;
        EXPECT_EQ(V(*tag, "RecordingTotalSequence"), "") << outside << " is never converted";
    }
}

TEST_F(PriceTagVariablesTest, ParentNamesOfAComponentComeFromItsKit)
{
    auto component = Tag(105);
    // With the tenant list empty, the parent is 106, found through its kit lines; the branch kit
    // that also names 105 is not used.
    EXPECT_EQ(V(*component, "ParentItemCode"), "KIT");
    EXPECT_EQ(V(*component, "ParentItemName"), "商品KIT");
    EXPECT_EQ(V(*component, "ParentItemBarCode"), "KITBAR");
    EXPECT_EQ(V(*Tag(103), "ParentItemCode"), "");

    // Putting this book in the tenant list brings the branch kits into play, and they are searched
    // before the kit lines, so the parent changes to 107.
    tenants.Set(config::tenantlist::CardPayDiscount, {"4020"});
    EXPECT_EQ(V(*component, "ParentItemCode"), "BKIT") << "the branch kit first";
    EXPECT_EQ(V(*component, "ParentItemBarCode"), "BKITBAR");
    // An empty branch list does not end the search, even for a tenant in the list: it moves on to
    // the kit lines and finds 106 again.
    PutList("BRANCH_ITEM_KIT", std::make_unique<model::TBranchItemKitArray>());
    EXPECT_EQ(V(*component, "ParentItemCode"), "KIT") << "then the kit list";
}

TEST_F(PriceTagVariablesTest, BranchTextsAndTheClock)
{
    Branch(5).BranchPhone = "0898-66001234";
    SellAt(5);
    auto tag = Tag(103);
    EXPECT_EQ(V(*tag, "BranchName"), "5|五号店");
    EXPECT_EQ(V(*tag, "BranchPhone"), "0898-66001234");
    // A branch that cannot be found gives a placeholder for its name but an empty phone, so the
    // tag still prints.
    const TFRPriceTagPrintProcess unknown("4020", 42);
    EXPECT_EQ(unknown.GetVariableValue("BranchName", *tag), "未知分店");
    EXPECT_EQ(unknown.GetVariableValue("BranchPhone", *tag), "");

    EXPECT_EQ(V(*tag, "PrintTime"), "2026-03-02 10:30:00");
    EXPECT_EQ(V(*tag, "PrintDate"), "2026-03-02");
    // Moving the test clock changes the text of the same process and tag, so neither of them may
    // keep the time from an earlier call.
    now = core::EncodeDateTime(2026, 3, 3, 8, 5, 9, 0);
    EXPECT_EQ(V(*tag, "printtime"), "2026-03-03 08:05:09") << "read when asked";
}

TEST_F(PriceTagVariablesTest, ClonesShareTheKeyListAndOwnTheirTraceRecord)
{
    auto tag = Tag(103);
    tag->Copies = 3;
    tag->Memo = "促销价9.90";
    tag->ZItemCode = "Z-9";
    // ItemExtendN returns a reference and counts from 1, so 15 is the last text a template can ask
    // for.
    tag->ItemExtendN(15) = "ext15";
    tag->Recording = std::make_unique<model::TItemRecording>();
    tag->Recording->RecordingId = "R-1";

    const auto copy = tag->Clone();
    EXPECT_EQ(copy->Copies, 3);
    EXPECT_EQ(copy->Memo, "促销价9.90");
    EXPECT_EQ(V(*copy, "ZItemCode"), "Z-9");
    EXPECT_EQ(V(*copy, "ItemExtend15"), "ext15");
    // The key list is shared in both directions: a key added to the clone appears on the tag it
    // was made from. Code that needs separate keys cannot rely on Clone alone.
    copy->AddVariable("MapPolicyPromotionMemo", "added through the copy");
    EXPECT_EQ(V(*tag, "MapPolicyPromotionMemo"), "added through the copy");
    ASSERT_NE(copy->Recording, nullptr);
    // The record is owned through a unique_ptr, so the clone needs a record of its own, and
    // changing it leaves the first tag's R-1 in place.
    EXPECT_NE(copy->Recording.get(), tag->Recording.get());
    copy->Recording->RecordingId = "R-2";
    EXPECT_EQ(V(*tag, "RecordingId"), "R-1");

    // the cache reloaded during a print: the tag keeps the item it was made for
    model::TPosItemArray reloaded;
    AddItem(reloaded, 103, "NEW103");
    // Replaces the cached item under the same number. The tag holds on to its item, so a print
    // under way keeps its texts, while a fresh look-up already sees NEW103.
    PutItems(reloaded);
    EXPECT_EQ(V(*copy, "ItemCode"), "C103");
    EXPECT_EQ(FindPosItemByNum(103)->ItemCode, "NEW103");
}

// A print port that notes what it is handed and prints nothing. PrintPriceTags is the call that
// PrintItems ends in; the other two merely satisfy the interface and return 0.
class RecordingPrinting final : public IPriceTagPrinting
{
public:
    int PrintPriceTagList(const TPosItemExList &, bool) override { return 0; }
    int PrintOrderDetailPriceTags(const model::TPosOrderDetailArray &, bool) override { return 0; }
    int PrintPriceTags(const model::TPriceTag *format,
                       TFRPriceTagPrintProcess &,
                       const TPosItemExList &tags,
                       const model::TBarcodePrinterSetting &printer) override
    {
        Format = format ? format->Name : "";
        Printer = printer.PrinterTypeName;
        // Codes grow from call to call, while the format and printer are overwritten.
        for (const auto &tag : tags)
            Codes.push_back(tag->PosItem->ItemCode);
        // Returning the number of tags received lets the test see that PrintItems passes the
        // port's result on.
        return static_cast<int>(tags.size());
    }
    std::string Format;
    std::string Printer;
    std::vector<std::string> Codes;
};

TEST_F(PriceTagVariablesTest, PrintItemsPrintsTheCopiesInTheFirstFormat)
{
    TPosItemExList tags = {Tag(101), Tag(102), Tag(103), Tag(105)};
    // Copies of 2, 0, -1 and 1 give 2 + 0 + 0 + 1 = 3 tags. Zero and negative counts drop the tag,
    // and the repeated tag comes out as two neighbours in list order.
    tags[0]->Copies = 2;
    tags[1]->Copies = 0;
    tags[2]->Copies = -1;
    tags[3]->Copies = 1;
    model::TPriceTagArray formats;
    formats.Add()->Name = "大价签";
    formats.Add()->Name = "小价签";
    model::TBarcodePrinterSetting printer;
    printer.PrinterTypeName = "TSC";

    // The test keeps its own share of the port so that it can read the notes after registering it.
    auto printing = std::make_shared<RecordingPrinting>();
    SetPriceTagPrinting(printing);
    EXPECT_EQ(process.PrintItems(printer, 0, formats, tags), 3);
    EXPECT_EQ(printing->Format, "大价签");
    EXPECT_EQ(printing->Printer, "TSC");
    EXPECT_EQ(printing->Codes, (std::vector<std::string>{"KG", "KG", "COMP"}));
    // With no format to print in, the result is 0 although the port is registered and the tags
    // have copies.
    EXPECT_EQ(process.PrintItems(printer, 0, model::TPriceTagArray(), tags), 0) << "no format";
    SetPriceTagPrinting(nullptr);

    // Starting from 7 shows that the call sets the output to 0. The next call passes null, so the
    // pointer must be checked before it is written.
    int out = 7;
    EXPECT_EQ(process.MapFieldName("ItemName", 3, &out), "ItemName");
    EXPECT_EQ(out, 0);
    EXPECT_EQ(process.MapFieldName("ItemName", 3, nullptr), "ItemName");
    EXPECT_EQ(process.ReservedA(1, 2, 3, 4) + process.ReservedB(1, 2, 3, 4, "x")
                  + process.ReservedC() + process.ReservedD() + process.ReservedE(),
              0);
    EXPECT_TRUE(process.ReservedCheck());

    // Built without arguments, this process takes its book and branch from the bound session.
    const auto fromSession = CreatePriceTagPrintProcess();
    EXPECT_EQ(fromSession->BookCode, "4020");
    EXPECT_EQ(fromSession->BranchNum, 5);
}

TEST_F(PriceTagVariablesTest, WithoutARegisteredPrintingTheEngineHandsNothingOn)
{
    SetPriceTagPrinting(nullptr);
    EXPECT_EQ(PriceTagPrinting(), nullptr);
    model::TPriceTagArray formats;
    formats.Add()->Name = "甲";
    // A format and a tag are both present, so the missing port alone accounts for the 0; the null
    // port must be tested before it is called.
    EXPECT_EQ(process.PrintItems(model::TBarcodePrinterSetting(), 0, formats, {Tag(103)}), 0);
}

} // namespace
} // namespace params::testing
