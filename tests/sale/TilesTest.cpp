// The tile grids on the model: the categories of the terminal's items, graded items with a
// stopped grade, paging past the last page, a synchronisation set merged into the cached list,
// and the tile search's 50-tile cap with weighed items first.
#include "SaleFixture.h"

#include "model/sync.h"
#include "params/cache/ParamCacheKeys.h"
#include "params/items/ItemCache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <string>
#include <unordered_set>
#include <vector>

namespace sale::testing {
namespace {

class TilesTest : public SaleTest
{
protected:
    TilesTest()
    {
        PutNoLabels();
        auto categories = std::make_unique<model::TPosItemCategoryArray>();
        AddCategory(*categories, "01", "", 2);
        AddCategory(*categories, "0101", "01", 1);
        AddCategory(*categories, "02", "", 1);
        AddCategory(*categories, "03", "", 3);
        PutList(params::cachekey::PosItemCategories, std::move(categories));
    }
    static model::TPosItemCategory *
    AddCategory(model::TPosItemCategoryArray &list, const char *code, const char *parent, int sequence)
    {
        model::TPosItemCategory *c = list.Add();
        c->PosItemCategoryCode = code;
        c->ParentCategoryCode = parent;
        c->PosItemCategoryName = std::string("类别") + code;
        c->PosItemCategoryActived = true;
        c->PosItemCategorySequence = sequence;
        return c;
    }
    //! The branch's item labels of these numbers, shown at the till.
    void PutLabels(std::initializer_list<const char *> nums)
    {
        auto labels = std::make_unique<model::TItemLabelArray>();
        for (const char *num : nums) {
            model::TItemLabel *label = labels->Add();
            label->ItemLabelNum = num;
            label->ItemLabelName = std::string("标签") + num;
            label->PosType = 1;
        }
        PutList(params::cachekey::ItemLabels, std::move(labels));
    }
    std::vector<std::string> CategoryCodes() const
    {
        std::vector<std::string> codes;
        for (const auto &c : model->TileCategories)
            codes.push_back(c->PosItemCategoryCode);
        return codes;
    }
};

TEST_F(TilesTest, TerminalItemsGiveTheirCategoriesAndParentsOnce)
{
    PricedItem(1, 10, "0101");
    PricedItem(2, 10, "0101");
    PricedItem(3, 10, "02");
    PricedItem(4, 10, "03");
    auto machine = std::make_shared<model::TPosItemArray>();
    for (int num : {1, 2, 3}) {
        model::TPosItem *own = machine->Add();
        own->ItemNum = num;
        own->ItemCategoryCode = Cached(num).ItemCategoryCode;
    }
    Model().MachineItems = machine;
    Model().LoadItemsAndCategories();
    EXPECT_EQ(CategoryCodes(), (std::vector<std::string>{"0101", "02", "01"})) << "by sequence, each once";
    ASSERT_EQ(Model().TileItems.size(), 3u) << "only the terminal's items";
    Model().FillCategoryGrid();
    ASSERT_EQ(Model().CategoryGrid.Cells.size(), 2u) << "a category with a parent has no tile of its own";
    Model().TapCategoryTile(1); // 01: its sub-category and its items
    ASSERT_FALSE(Model().ItemGrid.Cells.empty());
    EXPECT_EQ(Model().ItemGrid.Cells[0].Kind, ETileKind::SubCategory);
}

// Capturing new items for the PellowAI recognition shows every item the camera may be shown:
// the components and the items no longer sold stay among the tiles, which a sale drops.
TEST_F(TilesTest, NewItemCaptureKeepsComponentsAndItemsNoLongerSold)
{
    PricedItem(1, 10, "02");
    PricedItem(2, 10, "02").ItemType = 9;
    model::TPosItem &ceased = PricedItem(3, 10, "02");
    ceased.ItemType = 10;
    ceased.ItemSaleCeaseFlag = true;
    PutCatalogue();
    const struct
    {
        bool Enabled;
        const char *Kind;
        const char *Mode;
        std::vector<int> Items;
    } cases[] = {
        {true, "PellowAI", "AI上新模式", {1, 2, 3}}, {true, "PellowAI", "上新模式", {1, 2, 3}},
        {true, "PellowAI", "常规模式", {1}},        {true, "支付宝AI", "AI上新模式", {1}},
        {false, "PellowAI", "上新模式", {1}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.Kind) + " " + c.Mode + (c.Enabled ? "" : " off"));
        env.EnableAI = c.Enabled;
        env.AIType = c.Kind;
        env.AIShowType = c.Mode;
        model.reset();
        Model().LoadItemsAndCategories();
        ASSERT_EQ(Model().Items->Count(), 3);
        std::vector<int> shown;
        for (const TTileItem &tile : Model().TileItems)
            shown.push_back(tile.Item->ItemNum);
        std::sort(shown.begin(), shown.end());
        EXPECT_EQ(shown, c.Items);
    }
}

// Every showing of the screen fills the category grid afresh and taps its first category: the
// item tiles are there on the first showing and show that category again on the next.
TEST_F(TilesTest, EnteringTheScreenFillsTheCategoriesAndTapsTheFirst)
{
    PricedItem(1, 10, "02");
    PricedItem(2, 10, "03");
    PutCatalogue();
    Model().LoadItemsAndCategories();
    Model().EnterFrame();
    ASSERT_EQ(Model().CategoryGrid.Cells.size(), 2u) << "the two categories with items";
    EXPECT_EQ(Model().CategoryGrid.Selected, 0);
    ASSERT_EQ(Model().ItemGrid.Cells.size(), 1u) << "the first category's item";
    ASSERT_NE(Model().ItemGrid.Cells[0].Item, nullptr);
    const int first = Model().ItemGrid.Cells[0].Item->ItemNum;

    Model().TapCategoryTile(1);
    ASSERT_EQ(Model().ItemGrid.Cells.size(), 1u);
    EXPECT_NE(Model().ItemGrid.Cells[0].Item->ItemNum, first);
    ASSERT_TRUE(Model().ExitScreen());
    Model().EnterFrame();
    EXPECT_EQ(Model().CategoryGrid.Selected, 0);
    ASSERT_EQ(Model().ItemGrid.Cells.size(), 1u);
    EXPECT_EQ(Model().ItemGrid.Cells[0].Item->ItemNum, first);
}

// With no category chosen the item grid shows every category first (but one never shown at the
// till), then the items; a grade's tile shows the grade's own unit where the tenant's grades
// carry units (the new user centre).
TEST_F(TilesTest, WithNoCategoryChosenEveryCategoryComesFirstAndAGradeShowsItsOwnUnit)
{
    auto categories = std::make_unique<model::TPosItemCategoryArray>();
    auto add = [&](const char *code, const char *parent) {
        model::TPosItemCategory *c = categories->Add();
        c->PosItemCategoryCode = code;
        c->ParentCategoryCode = parent;
        c->PosItemCategoryName = std::string("类别") + code;
        c->PosItemCategoryActived = true;
        return c;
    };
    add("01", "");
    add("0101", "01");
    add("02", "")->NotShowInPos = true;
    add("03", "")->PosSaleNoShowByParent = true;
    PutList(params::cachekey::PosItemCategories, std::move(categories));
    PricedItem(1, 10, "01");
    PricedItem(2, 10, "0101");
    PricedItem(3, 10, "02");
    model::TPosItem &graded = PricedItem(4, 10, "03");
    graded.ItemType = 10;
    graded.ItemUnit = "箱";
    params::testing::AddGrade(graded, 41, "G41")->ItemGradeUnit = "瓶";
    PutCatalogue();
    Model().LoadItemsAndCategories();
    Model().GradeDirectShow = true;
    Model().FillItemTiles(nullptr, false);

    std::vector<std::string> shown;
    for (const TTileCell &cell : Model().ItemGrid.Cells)
        shown.push_back(cell.Kind == ETileKind::SubCategory ? "类别" + cell.Category->PosItemCategoryCode
                        : cell.Kind == ETileKind::Grade      ? "分级" + std::to_string(cell.Grade->ItemGradeNum)
                                                             : std::to_string(cell.Item->ItemNum));
    EXPECT_EQ(shown, (std::vector<std::string>{"类别01", "类别0101", "类别03", "1", "2", "3", "分级41"}));

    struct Case
    {
        bool newUserCentre;
        const char *unit;
    };
    for (const Case &c : {Case{false, "箱"}, Case{true, "瓶"}}) {
        calcSession.NewUserCentrePort = [&c] { return c.newUserCentre; };
        model::TTouchFormStyle style;
        style.ShowStandardPrice = true;
        const TTileText text = BuildTileText(Model().ItemGrid.Cells.back(), style, false, nullptr);
        EXPECT_EQ(text.PriceLine.substr(text.PriceLine.find('/') + 1), c.unit) << c.newUserCentre;
    }
}

// The grid sized again (the screen's panel given its width once shown)// The grid sized again (the screen's panel given its width once shown): the item cells are the
// same for the new columns and are kept, laid out from the first page; a grid whose cells another
// choice laid (a category tapped, grades shown directly) is laid again as before.
TEST_F(TilesTest, AGridSizedAgainKeepsItsItemCellsForTheNewColumns)
{
    for (int num = 1; num <= 5; ++num)
        PricedItem(num, 10, num % 2 ? "02" : "03");
    PutCatalogue();
    Model().LoadItemsAndCategories();
    Model().ItemGridWidth = 3 * kDefaultTileWidth;
    Model().FillCategoryGrid();
    Model().FillItemTiles(nullptr, false);
    // the items' tiles (with no category chosen every category's tile comes first)
    const auto nums = [this] {
        std::vector<int> shown;
        for (const TTileCell &cell : Model().ItemGrid.Cells)
            if (cell.Kind != ETileKind::SubCategory)
                shown.push_back(cell.Item ? cell.Item->ItemNum : 0);
        return shown;
    };
    const std::vector<int> laid = nums();
    ASSERT_EQ(laid.size(), 5u);
    const TTileCell *cells = Model().ItemGrid.Cells.data();
    Model().ItemGrid.Page = 1;

    Model().ItemGridWidth = 2 * kDefaultTileWidth;
    Model().RelayTileGrids();
    EXPECT_EQ(Model().ItemGrid.Cells.data(), cells) << "the same cells, not laid from the tiles again";
    EXPECT_EQ(nums(), laid);
    EXPECT_EQ(Model().ItemGrid.Columns, 2);
    EXPECT_EQ(Model().ItemGrid.Page, 0) << "from the first page";
    Model().FillItemTiles(nullptr, false);
    EXPECT_EQ(nums(), laid) << "what a new lay shows";
    EXPECT_EQ(Model().ItemGrid.Columns, 2);

    // a category tapped: its items, kept through the new size
    Model().TapCategoryTile(1);
    const std::vector<int> chosen = nums();
    ASSERT_LT(chosen.size(), laid.size());
    Model().ItemGridWidth = 1 * kDefaultTileWidth;
    Model().RelayTileGrids();
    EXPECT_EQ(nums(), chosen);
    EXPECT_EQ(Model().ItemGrid.Columns, 1);

    // grades shown directly since the last lay: laid again
    model::TPosItem &graded = PricedItem(6, 10, "03");
    graded.ItemType = 10;
    params::testing::AddGrade(graded, 61, "G61");
    PutCatalogue();
    Model().LoadItemsAndCategories();
    Model().FillCategoryGrid();
    Model().FillItemTiles(nullptr, false);
    const auto kindOfSix = [this] {
        for (const TTileCell &cell : Model().ItemGrid.Cells)
            if (cell.Item && cell.Item->ItemNum == 6)
                return cell.Kind;
        return ETileKind::Category;
    };
    ASSERT_EQ(kindOfSix(), ETileKind::Item);
    Model().GradeDirectShow = true;
    Model().ItemGridWidth = 2 * kDefaultTileWidth;
    Model().RelayTileGrids();
    EXPECT_EQ(kindOfSix(), ETileKind::Grade);
}

TEST_F(TilesTest, AGradedItemWithAStoppedGradeShowsOnceAndPagesPastTheLastHideTheGrid)
{
    model::TPosItem &graded = FreeItem(1, 10);
    graded.ItemType = 10;
    params::testing::AddGrade(graded, 11, "G11")->ItemGradeSaleCaseFlag = 1;
    params::testing::AddGrade(graded, 12, "G12")->ItemGradeSaleCaseFlag = 2;
    FreeItem(2, 10);
    PutCatalogue();
    Model().LoadItemsAndCategories();
    Model().ItemGridWidth = kDefaultTileWidth; // one tile a row
    // no category chosen: the items' category tile, then the items
    Model().FillItemTiles(nullptr, false);
    ASSERT_EQ(Model().ItemGrid.Cells.size(), 3u);
    EXPECT_EQ(Model().ItemGrid.Cells[0].Kind, ETileKind::SubCategory);
    EXPECT_EQ(Model().ItemGrid.Cells[1].Kind, ETileKind::Item);
    Model().GradeDirectShow = true;
    Model().FillItemTiles(nullptr, false);
    ASSERT_EQ(Model().ItemGrid.Cells.size(), 3u);
    EXPECT_EQ(Model().ItemGrid.Cells[1].Kind, ETileKind::Grade);
    EXPECT_EQ(Model().ItemGrid.Cells[1].Grade->ItemGradeNum, 12);

    // One tile a page: three pages; page button 4 hides the grid, button 2 shows it again.
    ASSERT_EQ(Model().ItemGrid.PageCount(), 3);
    Model().ItemPageButton(4);
    EXPECT_TRUE(Model().ItemGrid.Hidden);
    EXPECT_EQ(Model().ItemPages.Highlighted, 4);
    Model().ItemPageButton(2);
    EXPECT_FALSE(Model().ItemGrid.Hidden);
    EXPECT_EQ(Model().ItemGrid.CellsOnPage(), (std::vector<int>{1}));

    // A tap on the grade tile adds the grade.
    Model().TapItemTile(1);
    ASSERT_EQ(Lines().Count(), 1);
    EXPECT_EQ(LineAt(0).ItemGradeNum, 12);
}

TEST_F(TilesTest, ASynchronisationSetReplacesOnlyItsItem)
{
    FreeItem(1, 10);
    FreeItem(2, 10);
    FreeItem(3, 10);
    Model().InitFrame();
    Model().LoadItemsAndCategories();
    model::TSynchBasic set;
    auto changed = std::make_unique<model::TPosItemArray>();
    model::TPosItem *two = changed->Add();
    two->ItemNum = 2;
    two->ItemName = "新名字";
    two->ItemCategoryCode = "01";
    two->ItemSaleNoStore = true;
    set.SetPosItemList(std::move(changed));
    Model().RefreshItemCache(&set);
    const auto cached = params::GetCacheFilterPosItems();
    ASSERT_EQ(cached->Count(), 3);
    EXPECT_EQ(cached->GetItems(0)->ItemNum, 1);
    EXPECT_EQ(cached->GetItems(1)->ItemName, "新名字");
    EXPECT_EQ(cached->GetItems(2)->ItemNum, 3);
    EXPECT_EQ(cached->GetItems(2)->ItemName, "商品I3");
}

TEST_F(TilesTest, ASearchShowsFiftyTilesWeighedItemsFirst)
{
    for (int num = 1; num <= 60; ++num) {
        model::TPosItem &item = PricedItem(num, 10);
        item.StoreItemPinyin = "PGG";
        item.ItemWeightFlag = num == 55;
    }
    PutCatalogue();
    Model().LoadItemsAndCategories();
    Model().SearchItemTiles(0, "pg");
    ASSERT_EQ(Model().ItemGrid.Cells.size(), 50u);
    EXPECT_EQ(Model().ItemGrid.Cells[0].Item->ItemNum, 1) << "the 55th match is past the 50th";
    Model().SearchItemTiles(1, "商品I5");
    ASSERT_FALSE(Model().ItemGrid.Cells.empty());
    EXPECT_EQ(Model().ItemGrid.Cells[0].Item->ItemNum, 55) << "a weighed match comes first";
}

TEST_F(TilesTest, LabelTilesComeFirstAndShowTheItemsOfTheirLabel)
{
    PutLabels({"L1", "L2", "L3"});
    PricedItem(1, 10, "02").ItemLabelNum = "L1";
    PricedItem(2, 10, "02").ItemLabelNum = "L12,L2";
    PricedItem(3, 10, "02").ItemLabelNum = "L12";
    PricedItem(4, 10, "03");
    PutCatalogue();
    Model().LoadItemsAndCategories();
    Model().FillCategoryGrid();
    ASSERT_GE(Model().CategoryGrid.Cells.size(), 2u);
    EXPECT_EQ(Model().CategoryGrid.Cells[0].Kind, ETileKind::Label);
    EXPECT_EQ(Model().CategoryGrid.Cells[0].LabelNum, "L1");
    EXPECT_EQ(Model().CategoryGrid.Cells[1].LabelNum, "L2") << "a label no item carries has no tile";
    EXPECT_EQ(Model().CategoryGrid.Cells[2].Kind, ETileKind::Category);
    auto shown = [this] {
        std::vector<int> nums;
        for (const TTileCell &cell : Model().ItemGrid.Cells)
            if (cell.Item)
                nums.push_back(cell.Item->ItemNum);
        return nums;
    };
    Model().TapCategoryTile(0);
    EXPECT_EQ(shown(), (std::vector<int>{1})) << "a whole label number, not a part of L12";
    Model().TapCategoryTile(1);
    EXPECT_EQ(shown(), (std::vector<int>{2}));
}

TEST_F(TilesTest, TheEan13FilterKeepsStandardCodesOutOfThePinyinSearch)
{
    const char *barcodes[] = {"6901234567892", "690123456789", "7901234567892"};
    for (int num = 1; num <= 3; ++num) {
        model::TPosItem &item = PricedItem(num, 10);
        item.StoreItemPinyin = "PGG";
        item.ItemBarcode = barcodes[num - 1];
    }
    PutCatalogue();
    Model().LoadItemsAndCategories();
    auto found = [this] {
        std::vector<int> nums;
        for (const TTileCell &cell : Model().ItemGrid.Cells)
            nums.push_back(cell.Item ? cell.Item->ItemNum : 0);
        return nums;
    };
    Model().SearchItemTiles(0, "pg");
    EXPECT_EQ(found(), (std::vector<int>{1, 2, 3}));
    Model().Ean13Filter = true;
    Model().SearchItemTiles(0, "pg");
    EXPECT_EQ(found(), (std::vector<int>{2, 3})) << "13 characters from 69 are passed over";
    Model().SearchItemTiles(1, "商品I1");
    EXPECT_EQ(found(), (std::vector<int>{1})) << "the name search does not filter";
}

// While the fill builds the sellable list the screen opens on every active category; a
// category's items are said to be loading rather than shown as none, and once the list is in the
// categories are those of its items and the chosen category shows them.
TEST_F(TilesTest, WhileTheFillBuildsTheListACategorySaysItsItemsAreLoadingAndShowsThemOnceIn)
{
    PricedItem(1, 10, "02");
    PricedItem(2, 10, "02");
    PutCatalogue();
    {
        const params::TItemCacheFillMark filling;
        Model().LoadItemsAndCategories();
        Model().EnterFrame();
        std::vector<std::string> offered = CategoryCodes();
        std::sort(offered.begin(), offered.end());
        EXPECT_EQ(offered, (std::vector<std::string>{"01", "0101", "02", "03"})) << "every active category";
        EXPECT_TRUE(Model().ItemGrid.Cells.empty());
        EXPECT_EQ(Model().View().TipHtml, params::kItemsLoadingText);
    }
    Model().UseItemCache();
    EXPECT_EQ(CategoryCodes(), (std::vector<std::string>{"02"})) << "the categories of the items";
    std::vector<int> shown;
    for (const TTileCell &cell : Model().ItemGrid.Cells)
        if (cell.Item)
            shown.push_back(cell.Item->ItemNum);
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(shown, (std::vector<int>{1, 2}));
}

// The screen opened while the fill built the list taps its first category, as every opening
// does; when the list is in and the categories give way to those of its items, the first of
// those is the chosen one again and the item tiles are its items, whether the list was laid out
// on the screen thread or off it.
TEST_F(TilesTest, OnceTheListIsInTheFirstCategoryOfItsItemsIsTheChosenOne)
{
    PricedItem(1, 10, "02");
    PricedItem(2, 10, "03");
    PutCatalogue();
    const struct
    {
        const char *Road;
        std::function<void(TSaleScreenModel &)> Show;
    } roads[] = {
        {"laid out on the screen thread", [](TSaleScreenModel &m) { m.UseItemCache(); }},
        {"laid out off the screen thread",
         [](TSaleScreenModel &m) {
             auto work = m.ItemsShowing(params::PeekCacheFilterPosItems());
             work()();
         }},
    };
    for (const auto &road : roads) {
        SCOPED_TRACE(road.Road);
        {
            const params::TItemCacheFillMark filling;
            Model().LoadItemsAndCategories();
            Model().EnterFrame();
            EXPECT_EQ(Model().CategoryGrid.Selected, 0) << "the opening taps the first category";
        }
        road.Show(Model());
        EXPECT_EQ(CategoryCodes(), (std::vector<std::string>{"02", "03"})) << "the categories of the items";
        ASSERT_EQ(Model().CategoryGrid.Selected, 0) << "a category is chosen on the first page";
        ASSERT_NE(Model().CategoryGrid.Cells[0].Category, nullptr);
        EXPECT_EQ(Model().CategoryGrid.Cells[0].Category->PosItemCategoryCode, "02");
        std::vector<int> shown;
        for (const TTileCell &cell : Model().ItemGrid.Cells)
            if (cell.Item)
                shown.push_back(cell.Item->ItemNum);
        EXPECT_EQ(shown, (std::vector<int>{1})) << "the chosen category's items";
        ASSERT_TRUE(Model().ExitScreen());
    }
}

// A category's or a label's item grid is read through the index of the tile list, not off the
// whole list: the grid is the same cells in the same order as the whole list's read, whichever
// tile is chosen (a label, one whose number is part of another's, a category with sub-categories,
// one hidden under its parent, a sub-category, none), kept or not, with zero prices hidden or
// not and grades shown directly or not.
TEST_F(TilesTest, AGridThroughTheIndexIsTheWholeListsGrid)
{
    PutLabels({"L1", "L2"});
    auto categories = std::make_unique<model::TPosItemCategoryArray>();
    const auto add = [&](const char *code, const char *parent, int sequence) {
        return AddCategory(*categories, code, parent, sequence);
    };
    add("01", "", 1);
    add("0101", "01", 1);
    add("0102", "01", 2)->PosSaleNoShowByParent = true;
    add("010201", "0102", 1);
    add("02", "", 2)->NotShowInPos = true;
    add("03", "", 3)->PosSaleNoShowByParent = true;
    add("04", "", 4);
    PutList(params::cachekey::PosItemCategories, std::move(categories));
    // the categories strewn over the item numbers, sequences against them, a zero price here
    // and there, graded items with a grade of no price
    const char *codes[] = {"04", "01", "0101", "0102", "010201", "02", "03"};
    for (int num = 1; num <= 28; ++num) {
        model::TPosItem &item = PricedItem(num, num % 5 == 0 ? 0 : 10, codes[(num * 3) % 7]);
        item.ItemSequence = (num * 7) % 4;
        if (num % 4 == 1)
            item.ItemLabelNum = "L1";
        else if (num % 6 == 3)
            item.ItemLabelNum = "L12,L2";
        else if (num % 7 == 4)
            item.ItemLabelNum = "L12";
        if (num % 6 == 2) {
            item.ItemType = 10;
            params::testing::AddGrade(item, 100 * num + 1, "G" + std::to_string(num))->ItemGradeRegularPrice = 3;
            params::testing::AddGrade(item, 100 * num + 2, "H" + std::to_string(num));
        }
    }
    PutCatalogue();
    Model().LoadItemsAndCategories();
    Model().FillCategoryGrid();
    ASSERT_EQ(Model().CategoryGrid.Cells.size(), 4u) << "the labels and the categories 01 and 04";
    ASSERT_EQ(Model().CategoryGrid.Cells[1].Kind, ETileKind::Label);

    auto shown = [this] {
        std::vector<std::string> cells;
        for (const TTileCell &cell : Model().ItemGrid.Cells)
            cells.push_back(cell.Kind == ETileKind::SubCategory ? "类别" + cell.Category->PosItemCategoryCode
                            : cell.Kind == ETileKind::Grade      ? "分级" + std::to_string(cell.Grade->ItemGradeNum)
                                                                 : std::to_string(cell.Item->ItemNum));
        return cells;
    };
    int laid = 0;
    auto same = [&](const std::string &what, const std::function<void()> &lay) {
        SCOPED_TRACE(what);
        lay();
        const std::vector<std::string> indexed = shown();
        // a tile list the index was not built over is read whole
        std::vector<TTileItem> copy = Model().TileItems;
        Model().TileItems.swap(copy);
        lay();
        const std::vector<std::string> whole = shown();
        Model().TileItems.swap(copy);
        EXPECT_EQ(indexed, whole);
        ++laid;
    };
    for (const bool hideZero : {false, true})
        for (const bool gradesDirect : {false, true}) {
            SCOPED_TRACE(std::string(hideZero ? "zero prices hidden" : "zero prices shown")
                         + (gradesDirect ? ", grades directly" : ", graded items"));
            Model().HideZeroPrice = hideZero;
            Model().GradeDirectShow = gradesDirect;
            same("none chosen", [this] {
                Model().CategoryGrid.Selected = -1;
                Model().FillItemTiles(nullptr, false);
            });
            for (int tile = 0; tile < static_cast<int>(Model().CategoryGrid.Cells.size()); ++tile) {
                same("tile " + std::to_string(tile), [this, tile] { Model().TapCategoryTile(tile); });
                same("tile " + std::to_string(tile) + " kept", [this] { Model().FillItemTiles(nullptr, true); });
                Model().TapCategoryTile(tile);
                std::vector<std::shared_ptr<const model::TPosItemCategory>> subs;
                for (const TTileCell &cell : Model().ItemGrid.Cells)
                    if (cell.Kind == ETileKind::SubCategory)
                        subs.push_back(cell.Category);
                for (const auto &sub : subs)
                    same("sub-category " + sub->PosItemCategoryCode,
                         [this, &sub] { Model().FillItemTiles(sub.get(), false); });
            }
        }
    EXPECT_GT(laid, 20);
}

// The index's runs of a list in its own order (the categories strewn over it) are exactly the
// tiles of the categories asked for, and of the labelled items, in list order; it serves only the
// list it was built over, and a list strewn past what an index is worth is read whole.
TEST(TileListIndexTest, RunsAreTheTilesOfTheCategoriesAndTheLabelledInListOrder)
{
    const struct
    {
        const char *Category;
        const char *Labels;
    } list[] = {{"A", "L1"}, {"A", ""}, {"B", "L2,L1"}, {"", ""}, {"A", "L3"},
                {"C", "L3"}, {"C", ""}, {"B", ""},       {"A", ""}, {"", "L1"}};
    std::vector<model::TPosItem> items(std::size(list));
    std::vector<TTileItem> tiles;
    for (std::size_t i = 0; i < items.size(); ++i) {
        items[i].ItemCategoryCode = list[i].Category;
        items[i].ItemLabelNum = list[i].Labels;
        tiles.push_back({&items[i], 0, ""});
    }
    const TTileListIndex index(tiles);
    ASSERT_TRUE(index.CoversCategories(tiles));
    ASSERT_TRUE(index.CoversLabels(tiles));
    using TSpan = TTileListIndex::TSpan;
    const struct
    {
        std::unordered_set<std::string> Codes;
        std::vector<TSpan> Spans;
    } cases[] = {
        {{"A"}, {{0, 2}, {4, 5}, {8, 9}}},
        {{"B", "C"}, {{2, 3}, {5, 7}, {7, 8}}},
        {{""}, {{3, 4}, {9, 10}}},
        {{"A", "", "B"}, {{0, 2}, {2, 3}, {3, 4}, {4, 5}, {7, 8}, {8, 9}, {9, 10}}},
        {{"D"}, {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(index.CategorySpans(c.Codes), c.Spans) << c.Codes.size() << " codes from " << *c.Codes.begin();
    EXPECT_EQ(index.LabelledSpans(), (std::vector<TSpan>{{0, 1}, {2, 3}, {4, 6}, {9, 10}}));

    const std::vector<TTileItem> copy = tiles;
    EXPECT_FALSE(index.CoversCategories(copy)) << "another list of the same tiles";
    EXPECT_FALSE(index.CoversLabels(copy));
    tiles.pop_back();
    EXPECT_FALSE(index.CoversCategories(tiles)) << "the list shortened";

    // a run a tile: the categories, or the labels, read whole
    std::vector<model::TPosItem> strewn(400);
    std::vector<TTileItem> strewnTiles;
    for (std::size_t i = 0; i < strewn.size(); ++i) {
        strewn[i].ItemCategoryCode = i % 2 ? "A" : "B";
        strewnTiles.push_back({&strewn[i], 0, ""});
    }
    EXPECT_FALSE(TTileListIndex(strewnTiles).CoversCategories(strewnTiles));
    EXPECT_TRUE(TTileListIndex(strewnTiles).CoversLabels(strewnTiles)) << "no labelled tile";
    for (std::size_t i = 0; i < strewn.size(); ++i) {
        strewn[i].ItemCategoryCode = "A";
        strewn[i].ItemLabelNum = i % 2 ? "L1" : "";
    }
    EXPECT_TRUE(TTileListIndex(strewnTiles).CoversCategories(strewnTiles));
    EXPECT_FALSE(TTileListIndex(strewnTiles).CoversLabels(strewnTiles));
}

} // namespace
} // namespace sale::testing
