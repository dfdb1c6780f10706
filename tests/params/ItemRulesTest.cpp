/*
 * Checks the item rules of params against small item lists built in each test: unit rates and
 * quantity texts, default grades, sale stops, stock needs, the branch's stock checks, and cost
 * methods and prices. Tests on the TillTest fixture put their items and store matrices into the
 * session's cache and change the selling branch with SellAt, while plain tests pass their records
 * straight to the rule. The answers about the branch's stock checks outlive a single call, so the
 * fixture clears them before and after each of its tests. Several cases count source reads, which
 * shows where an answer comes from as well as what it is.
 */
#include "params/items/ItemRules.h"

#include "TillFixture.h"
#include "support/DeviceSettings.h"

#include <gtest/gtest.h>

namespace params {
namespace {

using namespace params::testing;

// The kept stock-check answers are reset at both ends: before, so that a test does not start with
// an answer kept by an earlier one, and after, so that its own answers do not reach the next.
class ItemRulesTest : public TillTest
{
protected:
    ItemRulesTest() { ResetBranchInventoryChecks(); }
    ~ItemRulesTest() override { ResetBranchInventoryChecks(); }
};

TEST(ItemUnitsTest, RatesAndQuantitiesInPackingUnits)
{
    model::TPosItem item;
    item.ItemUnit = "个";
    item.ItemInventoryUnit = "箱";
    item.ItemInventoryRate = 12;
    item.ItemPurchaseUnit = "个";
    // The purchase unit carries the base unit's own name with rate 6, so a look-up that tried the
    // packing units first would answer 6 instead of 1 for that name.
    item.ItemPurchaseRate = 6;
    item.ItemAssistUnit = "包";
    item.ItemAssistRate = 3;
    EXPECT_EQ(GetItemUnitRate(item, "个"), 1) << "the base unit wins over a unit of that name";
    EXPECT_EQ(GetItemUnitRate(item, "箱"), 12);
    EXPECT_EQ(GetItemUnitRate(item, "包"), 3);
    EXPECT_EQ(GetItemUnitRate(item, " 包"), 0) << "blanks make another unit";
    EXPECT_EQ(GetItemUnitRate(item, "吨"), 0);

    item.ItemPurchaseRate = 0; // below 0.01: not a packing unit
    // The quantity is split by the inventory unit of 12, and the rest stays in the base unit:
    // 1234.5 gives 102 whole boxes (1224) and 10.5 left over. The assist unit of 3 takes no part,
    // since 11 stays 11 base units. A negative quantity keeps its sign and zero gives an empty
    // text.
    struct Case
    {
        double quantity;
        const char *expected;
    } cases[] = {{25, "2箱1个"}, {-0.5, "-0.5个"}, {0, ""}, {11, "11个"}, {24, "2箱"},
                 {1234.5, "102箱10.5个"}};
    for (const Case &c : cases)
        EXPECT_EQ(FormatQuantityInUnits(item, c.quantity), c.expected) << c.quantity;
}

// The till's settings file of a test lies in the test's own temporary folder, never in the
// working directory the tests share.
TEST_F(ItemRulesTest, TheFixturesSettingsFileLiesInATemporaryFolderOfItsOwn)
{
    const std::filesystem::path file = state.PosSettings->FileName();
    ASSERT_TRUE(file.is_absolute()) << file;
    EXPECT_TRUE(std::filesystem::exists(file));
    const auto temp = std::filesystem::temp_directory_path().string();
    EXPECT_EQ(file.string().rfind(temp, 0), 0u) << file;
    EXPECT_NE(file.parent_path(), std::filesystem::current_path());
}

TEST_F(ItemRulesTest, UnitNamesAndDefaultGrades)
{
    model::TPosItem item;
    item.ItemUnit = "斤";
    EXPECT_EQ(GetItemUnitName(item), "斤");
    auto settings = std::make_shared<config::TRetailPosConfig>(
        testsupport::TempDeviceSettings());
    // The setting changes the name of this one unit only in the cases tried here: the other unit,
    // read next with the setting still on, keeps its own name.
    settings->PosOption.ShowJinUnit = 1;
    state.PosSettings = settings;
    EXPECT_EQ(GetItemUnitName(item), "500g");
    item.ItemUnit = "个";
    EXPECT_EQ(GetItemUnitName(item), "个");

    model::TPosItemArray list;
    model::TPosItem *graded = AddItem(list, 1, "G", 10);
    EXPECT_EQ(GetDefaultGradeNum(*graded), 0) << "no grades";
    AddGrade(*graded, 11, "", 0);
    AddGrade(*graded, 12, "", 5);
    EXPECT_EQ(GetDefaultGradeNum(*graded), 12) << "a typed grade replaces a grade of type 0";
    AddGrade(*graded, 13, "", 7);
    // This grade number does not fit 32 bits, and its type 2 wins over the types 5 and 7 already
    // present. The number has to come back complete, as a cut one would name another grade.
    AddGrade(*graded, 5'000'000'000LL, "", 2);
    EXPECT_EQ(GetDefaultGradeNum(*graded), 5'000'000'000LL) << "returned whole";
    // An item of this type answers 0 although its four grades are still attached, so the type is
    // decided before the grades count.
    graded->ItemType = 1;
    EXPECT_EQ(GetDefaultGradeNum(*graded), 0);

    EXPECT_FALSE(PosItemListContains(nullptr, 1));
    EXPECT_TRUE(PosItemListContains(&list, 1));
    EXPECT_FALSE(PosItemListContains(&list, 2));
    EXPECT_TRUE(PosItemListContainsGrade(&list, 1, 5'000'000'000LL));
    // 705032704 is 5000000000 minus 2^32, the value that a 32-bit cut of the grade number would
    // leave. Finding it would mean that two different grades were taken for one.
    EXPECT_FALSE(PosItemListContainsGrade(&list, 1, 705'032'704)) << "no 32-bit narrowing";
    AddItem(list, 2, "P");
    EXPECT_TRUE(PosItemListContainsGrade(&list, 2, 99)) << "no grades: any grade";
}

TEST(GradeSaleStopTest, BranchStateThenGradeThenItem)
{
    // The rule goes down three steps and stops at the first that decides. Branch state 1 stops the
    // sale, 2 allows it, and 0 takes the branch's flag; state 3 or a missing branch grade passes
    // on to the grade, where 1 stops, 2 allows and 0 leaves it to the item's flag. The row {3,
    // false, 0, true} therefore ends at the item and gives true.
    struct Case
    {
        int branchState; // -1: no branch grade
        bool branchFlag;
        int gradeFlag;
        bool itemFlag;
        bool expected;
    } cases[] = {
        {0, true, 2, false, true},   {0, false, 1, true, false}, {1, false, 2, false, true},
        {2, true, 1, true, false},   {3, false, 1, false, true}, {3, false, 0, true, true},
        {-1, true, 2, true, false},  {-1, false, 0, true, true}, {-1, false, 0, false, false},
    };
    for (const Case &c : cases) {
        model::TPosItem item;
        item.ItemSaleCeaseFlag = c.itemFlag;
        model::TPosItemGrade grade;
        grade.ItemGradeSaleCaseFlag = c.gradeFlag;
        model::TBranchItemGrade branch;
        branch.ItemGradeSaleCeaseState = c.branchState;
        branch.ItemGradeSaleCeaseFlag = c.branchFlag;
        EXPECT_EQ(IsGradeSaleCeased(item, grade, c.branchState < 0 ? nullptr : &branch), c.expected)
            << "state " << c.branchState << " grade " << c.gradeFlag;
    }
}

TEST_F(ItemRulesTest, StockNeedsOfItemsAndKits)
{
    model::TPosItemArray items;
    model::TPosItem *free1 = AddItem(items, 1, "F1");
    free1->ItemSaleNoStore = true;
    model::TPosItem *free2 = AddItem(items, 2, "F2");
    free2->ItemSaleNoStore = true;
    AddItem(items, 3, "S3");
    model::TPosItem *kit = AddItem(items, 4, "KIT", 4);
    auto lines = std::make_unique<model::TPosItemKitArray>();
    // The kit's answer comes from its components: items 1 and 2 both sell without stock, and the
    // number that no item has must not count as one that needs stock.
    lines->Add()->KitItemNum = 1;
    lines->Add()->KitItemNum = 2;
    lines->Add()->KitItemNum = 404; // not found: skipped
    kit->SetPOSItemKitList(std::move(lines));
    PutItems(items);

    EXPECT_FALSE(ItemNeedsStockToSell(*free1));
    EXPECT_TRUE(ItemNeedsStockToSell(*items[2]));
    EXPECT_FALSE(ItemNeedsStockToSell(*kit)) << "every component may be sold without stock";
    kit->ItemSaleNoStore = true;
    kit->PeekPOSItemKitList()->Add()->KitItemNum = 3;
    EXPECT_TRUE(ItemNeedsStockToSell(*kit)) << "one component needs stock, whatever the kit says";

    model::TStoreMatrixArray matrices;
    // In these rows 1 makes the item need stock and 2 lets it sell without, each time the opposite
    // of what the item itself says, so the answers below can only come from the matrix.
    AddMatrix(matrices, 5, 1)->StoreMatrixSaleNoStoreItem = 1;
    AddMatrix(matrices, 5, 3)->StoreMatrixSaleNoStoreItem = 2;
    // This row would make item 1 need stock at branch 99 if it were consulted, so the later answer
    // of false there shows that it is passed over.
    AddMatrix(matrices, 99, 1)->StoreMatrixSaleNoStoreItem = 1;
    PutList(cachekey::StoreMatrix, Copy(matrices));
    EXPECT_TRUE(ItemNeedsStockToSell(*free1)) << "the branch's attributes override";
    EXPECT_FALSE(ItemNeedsStockToSell(*items[2]));

    SellAt(99);
    const int reads = sources.Matrices.Reads;
    EXPECT_FALSE(ItemNeedsStockToSell(*free1)) << "head office: the item's own rule";
    EXPECT_TRUE(ItemNeedsStockToSell(*items[2]));
    EXPECT_EQ(sources.Matrices.Reads, reads) << "no attributes consulted at 99";
}

TEST_F(ItemRulesTest, TheBranchsStockChecksAreAskedOncePerRunAfterAnAnswer)
{
    // This one error text fails both questions, so each has been asked once in vain before it gets
    // an answer.
    sources.Items.InventoryError = "服务器连接失败";
    EXPECT_THROW(BranchChecksInventory(), std::runtime_error);
    EXPECT_THROW(BranchChecksInventoryCount(), std::runtime_error);
    sources.Items.InventoryError.clear();
    EXPECT_FALSE(BranchChecksInventory()) << "a failure left the question open";
    EXPECT_FALSE(BranchChecksInventory());
    // The source now answers differently, but the kept false still stands. The count of 2 is the
    // failed ask plus the first one that was answered.
    sources.Items.InventoryAnswer = true;
    EXPECT_FALSE(BranchChecksInventory()) << "the false answer is kept for the run";
    EXPECT_EQ(sources.Items.InventoryAsks, 2);

    sources.Items.CountAnswer = true;
    EXPECT_TRUE(BranchChecksInventoryCount());
    sources.Items.CountAnswer = false;
    EXPECT_TRUE(BranchChecksInventoryCount());
    EXPECT_EQ(sources.Items.CountAsks, 2);

    ResetBranchInventoryChecks();
    // Only after the reset does the true set further up reach the caller, with the third ask; the
    // second call is served from the kept answer again.
    EXPECT_TRUE(BranchChecksInventory());
    EXPECT_TRUE(BranchChecksInventory());
    EXPECT_EQ(sources.Items.InventoryAsks, 3);
}

TEST_F(ItemRulesTest, CostMethodsAndCostPrices)
{
    // The method set by the centre resolves by branch: branch 99 gets the manual method and the
    // others tried get the weighted average. Any other method name comes back as it is, even for
    // 99.
    EXPECT_EQ(GetCostMethodName("中心手工指定", 99), "手工指定");
    EXPECT_EQ(GetCostMethodName("中心手工指定", 7), "加权平均法");
    EXPECT_EQ(GetCostMethodName("中心手工指定"), "加权平均法") << "this till's branch 5";
    EXPECT_EQ(GetCostMethodName("先进先出法", 99), "先进先出法");
    SellAt(99);
    EXPECT_EQ(GetCostMethodName("中心手工指定", 0), "手工指定");
    SellAt(5);

    model::TPosItemArray items;
    AddItem(items, 1, "C1")->ItemCostPrice = 1.5;
    AddItem(items, 2, "C2")->ItemCostPrice = 2;
    model::TPosItem *inner = AddItem(items, 3, "INNER", 4);
    inner->ItemCostPrice = 100;
    // The kit costs 2 x 1.5 + 1 x 2 = 5. The inner kit would add 5 x 100 if its own cost price
    // were taken.
    model::TPosItem *kit = AddItem(items, 4, "KIT", 4);
    auto lines = std::make_unique<model::TPosItemKitArray>();
    model::TPosItemKit *a = lines->Add();
    a->KitItemNum = 1;
    a->PosItemKitAmount = 2;
    model::TPosItemKit *b = lines->Add();
    b->KitItemNum = 2;
    b->PosItemKitAmount = 1;
    model::TPosItemKit *c = lines->Add();
    c->KitItemNum = 3; // a kit inside a kit counts 0
    c->PosItemKitAmount = 5;
    kit->SetPOSItemKitList(std::move(lines));
    model::TPosItem *weighted = AddItem(items, 5, "W");
    weighted->ItemCostMode = "加权平均法";
    weighted->ItemCostPrice = 3.25;
    weighted->ItemTransferPrice = 3.5;
    model::TPosItem *lots = AddItem(items, 6, "L");
    lots->ItemCostMode = "手工指定";
    PutItems(items);

    EXPECT_DOUBLE_EQ(GetItemCostPrice(1, 4, {}, nullptr), 5);
    EXPECT_DOUBLE_EQ(GetItemCostPrice(1, 404, {}, nullptr), 0);

    model::TInventory record;
    // With the weighted average the price is money divided by amount, 10 / 4 = 2.5 once the amount
    // is 4. At amount 0 the item's own cost price of 3.25 answers instead.
    record.InventoryAmount = 0;
    record.InventoryMoney = 10;
    EXPECT_DOUBLE_EQ(GetItemCostPrice(1, 5, {}, &record), 3.25) << "no division by zero";
    record.InventoryAmount = 4;
    EXPECT_DOUBLE_EQ(GetItemCostPrice(1, 5, {}, &record), 2.5);
    EXPECT_DOUBLE_EQ(GetItemCostPrice(1, 5, {}, nullptr), 3.25) << "no record: the default";
    Branch(5).BranchType = "加盟";
    SellAt(5);
    EXPECT_DOUBLE_EQ(GetItemCostPrice(1, 5, {}, nullptr), 3.5) << "a franchise's transfer price";

    // Two batches share a lot number at different prices, which tells the last match (4.5) from
    // the first (4). A lot number that no batch has gives 0, not some other batch's price.
    auto batches = std::make_unique<model::TInventoryLnDetailArray>();
    model::TInventoryLnDetail *first = batches->Add();
    first->InventoryLnDetailLotNumber = "B1";
    first->InventoryLnDetailCostPrice = 4;
    model::TInventoryLnDetail *last = batches->Add();
    last->InventoryLnDetailLotNumber = "B1";
    last->InventoryLnDetailCostPrice = 4.5;
    record.SetInventoryLnDetailList(std::move(batches));
    EXPECT_DOUBLE_EQ(GetItemCostPrice(1, 6, "B1", &record), 4.5) << "the last batch of the number";
    EXPECT_DOUBLE_EQ(GetItemCostPrice(1, 6, "B9", &record), 0);
}

} // namespace
} // namespace params
