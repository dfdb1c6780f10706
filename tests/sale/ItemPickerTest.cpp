// The touch item picker's model over a cached till session: what starts a search, the tile
// texts, the selection of items and grades into the caller's copies, the price-tag filters,
// the lazy-load searches, the barcode entry and the open flag.
#include "TillFixture.h"
#include "calc/CalcSession.h"
#include "params/items/ItemRules.h"
#include "sale/pickers/ItemPickerModel.h"
#include "support/DeviceFakes.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace params::testing {
namespace {

class ItemPickerTest : public TillTest
{
protected:
    // The inventory checks are reset here and again in the destructor, so that no test starts with
    // what another one left behind. The two categories go into the cache before any model loads.
    ItemPickerTest()
    {
        ResetBranchInventoryChecks();
        auto categories = std::make_unique<model::TPosItemCategoryArray>();
        for (const char *code : {"01", "02"}) {
            model::TPosItemCategory *c = categories->Add();
            c->PosItemCategoryCode = code;
            c->PosItemCategoryName = std::string("类") + code;
            c->PosItemCategoryActived = true;
        }
        PutList(cachekey::PosItemCategories, std::move(categories));
    }
    ~ItemPickerTest() override { ResetBranchInventoryChecks(); }

    // The environment points at the fixture's own prompt and beeper, so a model built from it must
    // not be used after the fixture is gone. Width 80 gives a first name line of 10 bytes.
    sale::TItemPickerEnv Env(sale::TPickerMode mode)
    {
        sale::TItemPickerEnv env;
        env.Mode = mode;
        env.Prompt = &prompt;
        env.Beeper = &beeper;
        env.BranchNum = 5;
        env.TileWidth = 80;
        return env;
    }

    // Code and barcode follow from the number: item 2 has code C2 and barcode 692, which the
    // search and barcode tests rely on. The array owns the returned item; the pointer is for
    // adjusting it in place.
    static model::TPosItem *Add(model::TPosItemArray &items, int num, const std::string &category, int type = 1)
    {
        model::TPosItem *item = AddItem(items, num, "C" + std::to_string(num), type, {"69" + std::to_string(num)});
        item->ItemCategoryCode = category;
        item->ItemRegularPrice = 2.5;
        return item;
    }

    // Tiles without an item are skipped, so a position in the result equals the tile index for
    // Click only when every tile has one.
    std::vector<int> TileItems(const sale::TItemPickerModel &model) const
    {
        std::vector<int> nums;
        for (const sale::TPickerTile &tile : model.Tiles())
            if (tile.Item)
                nums.push_back(tile.Item->ItemNum);
        return nums;
    }

    testsupport::RecordingBeeper beeper;
    calc::TCalcSession calcSession;
    // Declared after the session it refers to, so it is built later and destroyed earlier;
    // swapping the two members would leave it referring to a dead session.
    calc::TScopedCalcSession scopedCalc{calcSession};
};

TEST_F(ItemPickerTest, BulkButtonsAskAndAddWhatIsNotSelectedYet)
{
    model::TPosItemArray items;
    Add(items, 1, "01");
    Add(items, 2, "01");
    Add(items, 3, "02");
    PutItems(items);
    model::TPosItemArray chosen;
    sale::TItemPickerModel model(Env(sale::TPickerMode::PriceTags), &chosen, nullptr);
    model.Load();
    EXPECT_TRUE(model.Items().empty()) << "no item carries a price tag";
    for (int i = 0; i < items.Count(); ++i)
        items[i]->ItemPriceTagFlag = true;
    // The new flags reach the model through a second PutItems and Load; the first load found
    // nothing to show.
    PutItems(items);
    model.Load();

    // Selects item 1 first, so that the category button meets an item that is already chosen and
    // has to skip it.
    model.Click(0);
    model.SelectCategoryItems(); // category 01: item 2 joins, item 1 stays once
    ASSERT_EQ(chosen.Count(), 2);
    // The expected question is queued before the call that raises it. Its 3 counts all the model's
    // items, not the one still missing, and answering no leaves the selection at two.
    prompt.ExpectConfirm("确认选中该门店下的所有商品[3]个？").Answer(false);
    model.SelectAllItems();
    EXPECT_EQ(chosen.Count(), 2);
    prompt.ExpectConfirm("确认选中该门店下的所有商品[3]个？").Answer(true);
    model.SelectAllItems();
    EXPECT_EQ(chosen.Count(), 3);
    prompt.ExpectConfirm("确定要清除所选商品？").Answer(true);
    model.ClearSelection();
    EXPECT_EQ(chosen.Count(), 0);
    // Catches a button that never asked its question, which the counts alone could miss.
    EXPECT_TRUE(prompt.AllAnswered());
}

// The minimum depends on the mode: two bytes in mode 0, four GBK bytes in mode 1, and three in
// mode 2 with the # included. A text that is too short gives no value, which the caller must tell
// apart from a search text.
TEST(PickerSearchTextTest, MinimumBytesByInputMode)
{
    EXPECT_TRUE(sale::PickerSearchText("苹果", 1)) << "two Chinese characters are four bytes";
    EXPECT_FALSE(sale::PickerSearchText("苹", 1));
    EXPECT_EQ(sale::PickerSearchText(" 苹果 ", 1), "PG") << "matched by pinyin initials";
    EXPECT_EQ(sale::PickerSearchText("#34", 2), "34") << "the number pad's # counts and is dropped";
    EXPECT_FALSE(sale::PickerSearchText("#3", 2));
    EXPECT_EQ(sale::PickerSearchText("pg", 0), "pg");
    EXPECT_FALSE(sale::PickerSearchText("p", 0));
}

TEST_F(ItemPickerTest, TilesWrapTheNameByGbkBytesAndMarkComponentsAndStoppedItems)
{
    model::TPosItemArray items;
    // The price and mark checks below use tile indexes, which follow the order in which the items
    // are added here.
    Add(items, 1, "01")->ItemName = "ABCDEFGHIJ";     // exactly n = 80 x 10 / 80 bytes
    Add(items, 2, "01")->ItemName = "ABCDEFGHI苹果梨"; // the 10th byte starts a character
    Add(items, 3, "01", 9)->ItemName = "成分";
    model::TPosItem *stopped = Add(items, 4, "01");
    stopped->ItemName = "停了";
    stopped->ItemSaleCeaseFlag = true;
    Add(items, 5, "01")->ItemUnit = "公斤";
    PutItems(items);
    sale::TItemPickerEnv env = Env(sale::TPickerMode::TerminalItems);
    // Only item 5, sold by 公斤, is converted: 2.50 a kilogram becomes 1.25 a jin. Item 1 keeps
    // 2.50/个 although the switch is on.
    env.JinPrice = true;
    model::TPosItemArray chosen;
    sale::TItemPickerModel model(env, &chosen, nullptr);
    model.Load();
    ASSERT_EQ(TileItems(model), (std::vector<int>{1, 2, 3, 4, 5}));
    const auto text = [&](int i) { return model.TileText(model.Tiles()[static_cast<std::size_t>(i)]); };
    EXPECT_EQ(text(0).NameLines, std::vector<std::string>{"ABCDEFGHIJ"});
    EXPECT_EQ(text(1).NameLines, (std::vector<std::string>{"ABCDEFGHI", "苹果梨"}));
    EXPECT_EQ(text(0).Price, "2.50/个");
    EXPECT_EQ(text(2).Mark, "【成分】");
    EXPECT_EQ(text(3).Mark, "【停售】");
    EXPECT_EQ(text(4).Price, "1.25/斤") << "half the price a jin";
    // The stopped mark is worked out for the tile and not written back to the item, which other
    // users of the cache would otherwise see.
    EXPECT_FALSE(stopped->TempSaleCase) << "the shared record is left alone";

    // Drops item 4, which carries the cease flag, and item 3, which goes for its type alone.
    model.SetShowStopped(false);
    EXPECT_EQ(TileItems(model), (std::vector<int>{1, 2, 5})) << "a component is stopped away from head office too";
}

TEST_F(ItemPickerTest, ClicksToggleCopiesAndGradesJoinOneCopy)
{
    model::TPosItemArray items;
    Add(items, 1, "01");
    Add(items, 2, "02");
    // Type 10 makes a click open the item's grades instead of selecting the item.
    model::TPosItem *graded = Add(items, 3, "01", 10);
    for (int g : {31, 32, 33}) {
        model::TPosItemGrade *grade = AddGrade(*graded, g, "G" + std::to_string(g));
        grade->ItemGradeName = "级" + std::to_string(g);
    }
    Add(items, 4, "01", 10); // graded, without grades
    PutItems(items);
    model::TPosItemArray chosen;
    sale::TItemPickerModel model(Env(sale::TPickerMode::TerminalItems), &chosen, nullptr);
    model.Load();
    ASSERT_EQ(model.CategoryTiles().size(), 2u);
    ASSERT_EQ(TileItems(model), (std::vector<int>{1, 3, 4})) << "the first category is chosen";

    // False means the picker stays open for more choices; in check-order mode a click that picks
    // an item returns true.
    EXPECT_FALSE(model.Click(0));
    ASSERT_EQ(chosen.Count(), 1);
    EXPECT_NE(chosen[0], items[0]) << "a copy";
    EXPECT_TRUE(model.TileText(model.Tiles()[0]).Selected);
    model.Click(0);
    EXPECT_EQ(chosen.Count(), 0) << "a selected tile's click removes it";

    // Tile 2 is item 4, the graded item without grades: it only raises the message and must not
    // leave an empty grade page.
    prompt.ExpectMessage("无可用分级明细！");
    model.Click(2);
    EXPECT_EQ(TileItems(model), (std::vector<int>{1, 3, 4})) << "the item tiles stay";

    // From here the click indexes mean grades, not items: 0 is grade 31 and 2 is grade 33.
    model.Click(1);
    ASSERT_EQ(model.Tiles().size(), 3u) << "the grades";
    model.Click(0);
    model.Click(2);
    // Both grades hang on a single copy of item 3; one copy per grade would make this 2.
    ASSERT_EQ(chosen.Count(), 1);
    ASSERT_EQ(chosen[0]->PeekPosItemGradeList()->Count(), 2);
    EXPECT_EQ(chosen[0]->PeekPosItemGradeList()->GetItems(1)->ItemGradeNum, 33);
    EXPECT_TRUE(model.TileText(model.Tiles()[2]).Selected);
    // The same two clicks again take the grades off one by one, and removing the second takes the
    // item with it.
    model.Click(0);
    model.Click(2);
    EXPECT_EQ(chosen.Count(), 0) << "the item leaves with its last grade";

    // Index 1 is category 02. Choosing a category also leaves the grade page and brings back item
    // tiles.
    model.ChooseCategory(1);
    EXPECT_EQ(TileItems(model), std::vector<int>{2});
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(ItemPickerTest, PriceTagsWithStockOnlyHideWhatHasNoStockWhereTheBranchChecksIt)
{
    // Makes the branch answer that it checks inventory; the stock filter is meant to hide items
    // only where it does.
    sources.Items.InventoryAnswer = true;
    model::TPosItemArray items;
    for (int num : {1, 2, 3, 4})
        Add(items, num, "01")->ItemPriceTagFlag = true;
    Add(items, 5, "01"); // no price tag
    // A kit has no stock row of its own; whether it is shown depends on its components 1 and 2.
    model::TPosItem *kit = Add(items, 6, "01", 4);
    kit->ItemPriceTagFlag = true;
    auto lines = std::make_unique<model::TPosItemKitArray>();
    for (int component : {1, 2}) {
        model::TPosItemKit *line = lines->Add();
        line->ItemNum = 6;
        line->KitItemNum = component;
    }
    // The item takes over the list, so the lines are filled in before the move.
    kit->SetPOSItemKitList(std::move(lines));
    Add(items, 7, "01", 9)->ItemPriceTagFlag = true;
    PutItems(items);
    sale::TItemPickerEnv env = Env(sale::TPickerMode::PriceTags);
    // Builds a fresh array on each call, because the caller takes ownership of it. Items 4, 6 and
    // 7 have no row at all.
    env.StockRows = [] {
        auto rows = std::make_unique<model::TInventoryArray>();
        const std::pair<int, double> stock[] = {{1, 3}, {2, 0.00005}, {3, 0.5}};
        for (const auto &[item, amount] : stock) {
            model::TInventory *row = rows->Add();
            row->ItemNum = item;
            row->InventoryAmount = amount;
        }
        return rows;
    };
    model::TPosItemArray chosen;
    sale::TItemPickerModel model(env, &chosen, nullptr);
    model.Load();
    // Without the stock filter only the missing price tag hides an item, here item 5.
    EXPECT_EQ(TileItems(model), (std::vector<int>{1, 2, 3, 4, 6, 7}));
    model.SetStockOnly(true);
    // Item 4 has no row and counts as having no stock, and so does component 7, while the 0.5 of
    // item 3 is enough.
    EXPECT_EQ(TileItems(model), (std::vector<int>{1, 3})) << "0.00005 is no stock; the kit lacks component 2";
}

TEST_F(ItemPickerTest, SearchesStartAtTheirLengthAndAQueryButtonTenantSearchesOnItsButton)
{
    model::TPosItemArray items;
    // The typed 苹果 is searched as PG, which finds PGA; the match does not need the whole stored
    // pinyin.
    Add(items, 1, "01")->StoreItemPinyin = "PGA";
    Add(items, 2, "02")->StoreItemPinyin = "XJ";
    items[0]->ItemName = "苹果";
    PutItems(items);
    model::TPosItemArray chosen;
    sale::TItemPickerEnv env = Env(sale::TPickerMode::TerminalItems);
    env.InputMode = 1;
    sale::TItemPickerModel model(env, &chosen, nullptr);
    model.Load();
    // One character is two GBK bytes, below the four that mode 1 needs, so no search starts.
    model.TypeSearch("苹");
    EXPECT_EQ(TileItems(model), std::vector<int>{1}) << "the category's tiles stay";
    // Moves to category 02 first, so finding item 1 of category 01 proves that a search covers all
    // categories.
    model.ChooseCategory(1);
    model.TypeSearch("苹果");
    EXPECT_EQ(TileItems(model), std::vector<int>{1});

    env.InputMode = 2;
    sale::TItemPickerModel byCode(env, &chosen, nullptr);
    byCode.Load();
    // The # is dropped and c2 finds code C2 whatever its case, although item 2 is outside the
    // category shown first.
    byCode.TypeSearch("#c2");
    EXPECT_EQ(TileItems(byCode), std::vector<int>{2});

    // a lazily loaded tenant with the query button: no search while typing
    env.InputMode = 0;
    env.LazyItemLoad = true;
    env.QueryButton = true;
    std::vector<std::string> asked;
    // An empty category answer keeps the item list empty, so a tile can only come from the search
    // callback.
    env.CategoryItems = [](const std::string &) { return std::make_unique<model::TPosItemArray>(); };
    // Records each request as mode/text/exactness, where an unset exact flag reads as loose just
    // like false. The log is captured by reference and is declared before the model that calls
    // this.
    env.SearchItems = [&asked](const std::string &mode, const std::string &text, std::optional<bool> exact) {
        asked.push_back(mode + "/" + text + "/" + (exact && *exact ? "exact" : "loose"));
        auto found = std::make_unique<model::TPosItemArray>();
        AddItem(*found, 50, "S50");
        return found;
    };
    sale::TItemPickerModel lazy(env, &chosen, nullptr);
    lazy.Load();
    EXPECT_TRUE(lazy.Items().empty());
    // Two letters would be enough in mode 0, so it is the query button setting that holds the
    // search back.
    lazy.TypeSearch("xj");
    EXPECT_TRUE(asked.empty());
    // The button passes the text on in upper case together with its exact flag, and the answer
    // becomes the tiles.
    lazy.Query("xj", true);
    EXPECT_EQ(asked, std::vector<std::string>{"0/XJ/exact"});
    EXPECT_EQ(TileItems(lazy), std::vector<int>{50});
}

TEST_F(ItemPickerTest, AnUnknownBarcodeBeepsOnceAndACheckOrderLineReturnsItsItem)
{
    model::TPosItemArray items;
    Add(items, 1, "01");
    Add(items, 2, "01");
    PutItems(items);
    model::TCheckOrder order;
    model::TCheckOrderDetail *line = order.GetCheckOrderDetailList()->Add();
    line->ItemNum = 2;
    // An order line that is not yet synchronised is what colours its item's tile red.
    line->CheckOrderDetailSynchronized = false;
    // No list of chosen copies is passed here: the result is the one item read through Picked()
    // after the click.
    sale::TItemPickerModel model(Env(sale::TPickerMode::CheckOrder), nullptr, &order);
    model.Load();
    ASSERT_EQ(TileItems(model), std::vector<int>{2}) << "only the order's items";
    EXPECT_EQ(model.TileText(model.Tiles()[0]).Colour, sale::TPickerTileText::TColour::Red);

    prompt.ExpectMessage("商品[8888]不存在， 请确认输入的条码是否正确！");
    EXPECT_FALSE(model.EnterBarcode("8888"));
    // Checked before the valid barcode is entered, so the single tone belongs to the unknown one.
    EXPECT_EQ(beeper.tones, std::vector<int>{2500});
    EXPECT_TRUE(model.EnterBarcode("692"));
    EXPECT_TRUE(model.Click(0));
    // ASSERT stops the test here when nothing was picked, before the next line dereferences the
    // result.
    ASSERT_TRUE(model.Picked());
    EXPECT_EQ(model.Picked()->ItemNum, 2);
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST(PickerLayoutTest, FormSizeKeyboardGrowthModeCycleAndNumberPad)
{
    // The usual case comes to 1490 by 1055.
    const auto size = sale::PickerFormSize(1920, 1080, 100, 0, 120);
    EXPECT_EQ(size.Width, 1920 + 100 - 417 - 113);
    EXPECT_EQ(size.Height, 1080 + 120 - 145);
    EXPECT_EQ(sale::PickerFormSize(1024, 768, 100, 500, 50).Width, 1024) << "too narrow: the whole screen";
    // The height falls back together with the width: the usual sum would give 768 + 50 - 145 =
    // 673.
    EXPECT_EQ(sale::PickerFormSize(1024, 768, 100, 500, 50).Height, 768);
    // Growing needs both a listed name and a large enough screen: the first name fails at 1366 x
    // 768, and an unlisted name fails even at 1920 x 1080.
    EXPECT_TRUE(sale::PickerKeyboardsGrow("DEDIRAZO", 1920, 900));
    EXPECT_TRUE(sale::PickerKeyboardsGrow("DERUV_U12", 1366, 1080));
    EXPECT_FALSE(sale::PickerKeyboardsGrow("DEDIRAZO", 1366, 768));
    EXPECT_FALSE(sale::PickerKeyboardsGrow("OTHER", 1920, 1080));
    EXPECT_EQ(sale::NextPickerInputMode(0), 1);
    EXPECT_EQ(sale::NextPickerInputMode(1), 2);
    EXPECT_EQ(sale::NextPickerInputMode(2), 0);
    // The # is added once only, so repeated key presses do not pile it up. PickerSearchText counts
    // it towards the minimum, which lets two digits start a search.
    EXPECT_EQ(sale::NumberPadText("34"), "#34");
    EXPECT_EQ(sale::NumberPadText("#34"), "#34");
}

TEST(PickerFocusKeeperTest, TheFocusReturnsOnTheTimerAndAFailureIsIgnored)
{
    // Time moves only through Advance, so each call below stands for one timer tick. The flags are
    // captured by reference and declared before the keeper, so they outlive its callbacks.
    testsupport::ManualScheduler scheduler;
    bool focused = true;
    int refocused = 0;
    bool fail = false;
    sale::TPickerFocusKeeper keeper(
        scheduler, [&] { return focused; },
        [&] {
            if (fail)
                throw std::runtime_error("no window");
            ++refocused;
            focused = true;
        });
    keeper.Start();
    scheduler.Advance(sale::TPickerFocusKeeper::kInterval);
    EXPECT_EQ(refocused, 0) << "focused already";
    focused = false;
    // The second tick shows that the timer goes on after one that had nothing to do.
    scheduler.Advance(sale::TPickerFocusKeeper::kInterval);
    EXPECT_EQ(refocused, 1);
    focused = false;
    fail = true;
    // The keeper has to swallow the exception itself, or it would pass through the scheduler to
    // the caller of Advance.
    EXPECT_NO_THROW(scheduler.Advance(sale::TPickerFocusKeeper::kInterval));
    keeper.Stop();
    // Stop must leave no timer queued, since a later tick would call back into a form that may be
    // gone.
    EXPECT_EQ(scheduler.Pending(), 0u);
}

TEST(ItemPickerOpenGuardTest, TheFlagIsSetWhileOpenAndClearedOnAThrow)
{
    std::atomic<bool> open{false};
    try {
        // The guard sets the flag through the pointer, so the flag must outlive it.
        sale::TItemPickerOpenGuard guard(&open);
        EXPECT_TRUE(open.load());
        // Unwinding destroys the guard before the handler runs, so the flag is cleared without any
        // code in the catch block. A flag left set would make the picker look open for good.
        throw std::runtime_error("picker failed");
    } catch (const std::runtime_error &) {
    }
    EXPECT_FALSE(open.load());
}

} // namespace
} // namespace params::testing
