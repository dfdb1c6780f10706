// The item cache filled off the screen thread over the till's real local services and database:
// while the worker is held inside its read of the item list, scans are served from the database
// by barcode (the branch's scope applied) and nothing of the fill is visible; once it is in, the
// sale reads the lists with their look-ups and the stock check's answers, and a refresh takes the
// same road.
#include "LocalDbFixture.h"
#include "params/HostFixture.h"

#include "config/TenantLists.h"
#include "localdb/AutoCommit.h"
#include "localdb/SystemBookFBDao.h"
#include "localdb/factory/LocalServiceRegistry.h"
#include "localdb/items/CachedItemIndex.h"
#include "localdb/items/LocalPOSItemService.h"
#include "localdb/promotions/LocalPolicyPromotionService.h"
#include "localdb/storematrix/LocalStoreMatrixService.h"
#include "model/items.h"
#include "model/promotions.h"
#include "model/runtime/CloneOf.h"
#include "params/cache/ParamCache.h"
#include "params/cache/ParamCacheKeys.h"
#include "params/items/BranchItemAttributes.h"
#include "params/items/ItemCache.h"
#include "params/items/ItemLookup.h"
#include "params/items/ItemRules.h"
#include "params/promotions/PromotionLists.h"
#include "params/retail/ListGetters.h"
#include "params/session/SessionState.h"
#include "params/sources/ParamSources.h"
#include "platform/BackgroundThread.h"
#include "sale/BarcodeSearch.h"
#include "sale/OpeningLists.h"
#include "sale/SaleScreenModel.h"
#include "sale/backoffice/AssembleSplitModel.h"
#include "sale/pickers/ItemPickerModel.h"
#include "sale/pricetags/ElementPriceAdjustmentModel.h"
#include "sale/stockcheck/CheckOrderEntryModel.h"
#include "sale/stockcheck/StockQueryModel.h"
#include "support/ScriptedPrompt.h"
#include "shell/AppContext.h"
#include "shell/ItemCacheFill.h"
#include "shell/SaleScreenPreload.h"
#include "support/TempDir.h"

#include <QCoreApplication>
#include <gtest/gtest.h>
#include <soci/soci.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

class ItemCacheFillTest : public localdbtest::LocalDbTest, public params::testing::HostFixture
{
protected:
    static void SetUpTestSuite()
    {
        static int argc = 1;
        static char name[] = "test";
        static char *argv[] = {name, nullptr};
        if (!QCoreApplication::instance())
            static QCoreApplication app(argc, argv);
    }
    void SetUp() override
    {
        LocalDbTest::SetUp();
        MakeHost();
        localdb::RegisterLocalDbServices();
        localdb::RegisterLocalItemServices();
        localdb::RegisterLocalStoreMatrixServices();
        localdb::RegisterLocalPromotionServices();
        model::TSystemBook book;
        book.BookCode = "1001";
        book.BookName = "测试";
        localdb::TSystemBookFBDao(Session(), "Firebird").Save(book);
        state = std::make_unique<params::TSessionState>(*hostServices, *hostServices, sources, lists);
        state->Book = "1001";
        state->Branch = 7;
        scoped = std::make_unique<params::TScopedSession>(*state);
        params::ResetBranchInventoryChecks();
    }
    void TearDown() override
    {
        scoped.reset();
        state.reset();
        localdb::UnregisterLocalPromotionServices();
        localdb::UnregisterLocalStoreMatrixServices();
        localdb::UnregisterLocalItemServices();
        localdb::UnregisterLocalDbServices();
        LocalDbTest::TearDown();
    }

    //! An item with its barcode and the branch's attributes row; `sellsOnlyFromStock` clears the
    //! item's flag of selling without stock, `dealtIn` is the branch's scope.
    void AddItem(int num, bool sellsOnlyFromStock = false, bool dealtIn = true)
    {
        const std::string n = std::to_string(num);
        Session() << "INSERT INTO pos_item (item_num, system_book_code, item_code, item_barcode, item_name, "
                     "store_item_pinyin, item_type, item_unit, item_department, item_category, "
                     "item_regular_price, item_level2_price, item_level3_price, item_level4_price, "
                     "store_item_in_tax, store_item_out_tax, store_item_flag, item_pos_change_price_flag, "
                     "item_min_price, item_del_tag, item_eliminative_flag, item_sale_no_store) VALUES ("
                         + n + ", '1001', 'C" + n + "', '690" + n + "', '商品" + n + "', 'SP" + n
                         + "', 1, '个', '食品', '01', 5, 0, 0, 0, 13, 13, 1, 0, 0, 0, 0, "
                         + (sellsOnlyFromStock ? "0" : "1") + ")";
        Session() << "INSERT INTO item_bar (item_num, item_bar_num, system_book_code, item_bar_code, "
                     "item_bar_create_date) VALUES (" + n + ", 1, '1001', '690" + n + "', CURRENT_DATE)";
        Session() << "INSERT INTO store_matrix (item_num, system_book_code, branch_num, "
                     "store_matrix_base_stock, store_matrix_reorder_point, store_matrix_reorder_qty, "
                     "store_matrix_cust_order_qty, store_matrix_price_enabled, store_matrix_manage) VALUES ("
                         + n + ", '1001', 7, 0, 0, 0, 0, 0, " + (dealtIn ? "1" : "0") + ")";
        localdb::FinishAutoStatement(Session(), true);
    }

    //! The item a scan of the barcode enters; 0 for none.
    static int Scan(const std::string &barcode)
    {
        const sale::TItemSearchResult found = sale::FindPosItemByBarcode(barcode, false, nullptr);
        return found.Result == 1 && found.Item ? found.Item->ItemNum : 0;
    }

    static std::mutex &ItemListLock()
    {
        return params::cache::KeyLock(std::string(params::cachekey::FilterPosItemsFirst) + "|"
                                      + params::cachekey::FilterPosItemsSecond);
    }

    params::TFactoryParamSources sources;
    config::TTenantLists lists;
    std::unique_ptr<params::TSessionState> state;
    std::unique_ptr<params::TScopedSession> scoped;
};

TEST_F(ItemCacheFillTest, ScansAreServedFromTheDatabaseUntilTheWholeFillIsIn)
{
    AddItem(1);
    AddItem(2, false, false);
    AddItem(3, true);
    int shown = 0;
    shell::TItemCacheFill fill(*pool, [&] { ++shown; });
    const int indexBuilds = sale::BarcodeIndexBuilds();
    {
        // the worker waits inside its read of the item list for as long as this is held
        const std::lock_guard<std::mutex> hold(ItemListLock());
        fill.Start();
        EXPECT_TRUE(fill.Running());
        EXPECT_TRUE(params::ItemCacheFilling());
        // the scans meanwhile: from the database, the branch's scope and attributes applied,
        // none of them waiting for the lists
        EXPECT_EQ(Scan("6901"), 1);
        EXPECT_EQ(Scan("6902"), 0) << "the branch does not deal in it";
        EXPECT_EQ(Scan("6903"), 3);
        EXPECT_EQ(Scan("6909"), 0);
        EXPECT_EQ(params::PeekCacheFilterPosItems(), nullptr);
        const auto row = params::FindSaleStoreMatrix("1001", 7, 1);
        EXPECT_TRUE(row == nullptr || row->ItemNum == 1);
        EXPECT_EQ(shown, 0);
    }
    fill.Wait();
    EXPECT_FALSE(fill.Running());
    EXPECT_FALSE(params::ItemCacheFilling());
    EXPECT_EQ(shown, 1);
    const auto list = params::PeekCacheFilterPosItems();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->Count(), 2);
    EXPECT_EQ(sale::BarcodeIndexBuilds(), indexBuilds + 1) << "the look-ups were built by the fill";
    // the scan now reads the cached list, with the index the fill built
    const sale::TItemSearchResult found = sale::FindPosItemByBarcode("6903", false, nullptr);
    ASSERT_EQ(found.Result, 1);
    EXPECT_EQ(found.Owner, std::static_pointer_cast<const void>(list));
    EXPECT_EQ(sale::BarcodeIndexBuilds(), indexBuilds + 1);

    // the stock check's answer about the whole catalogue was worked out by the fill: the
    // cashier's scan counts nothing (the last stock-only item gone does not change it)
    EXPECT_TRUE(params::BranchChecksInventory());
    Session() << "UPDATE pos_item SET item_sale_no_store = 1";
    localdb::FinishAutoStatement(Session(), true);
    EXPECT_TRUE(params::BranchChecksInventory());

    // a refresh is read off the thread beside the cached lists, which serve until the swap
    AddItem(4);
    fill.Refresh();
    EXPECT_TRUE(fill.Preparing());
    EXPECT_FALSE(params::ItemCacheFilling());
    EXPECT_EQ(Scan("6903"), 3);
    EXPECT_EQ(Scan("6904"), 0) << "not yet the sale's";
    EXPECT_EQ(params::PeekCacheFilterPosItems(), list);
    fill.Wait();
    EXPECT_EQ(shown, 2);
    ASSERT_NE(params::PeekCacheFilterPosItems(), nullptr);
    EXPECT_EQ(params::PeekCacheFilterPosItems()->Count(), 3);
    EXPECT_EQ(Scan("6904"), 4);
    EXPECT_FALSE(params::BranchChecksInventory()) << "the refresh counted again";
}

// The first fill readies what the cashier's first scan reads besides the lists: the by-item
// indexes of the branch's attributes and of the item list are built and the specifications and
// the quantity, time-slot and present promotions are cached before the lists are the sale's, so
// that the first scan builds and reads nothing more than the next.
TEST_F(ItemCacheFillTest, TheFirstFillReadiesWhatTheFirstScanReads)
{
    AddItem(1);
    AddItem(2);
    shell::TItemCacheFill fill(*pool, nullptr);
    fill.Start();
    fill.Wait();
    services::ICacheContext &cache = params::Session().Cache();
    for (const char *key : {params::cachekey::ItemSpecs, params::cachekey::QuantityPromotions,
                            params::cachekey::TimeslotPromotions, params::cachekey::PresentPromotions,
                            params::cachekey::CardParameter}) {
        SCOPED_TRACE(key);
        EXPECT_NE(cache.GetCache(key), nullptr) << "read by the fill";
    }
    const int attributeIndexes = params::BranchAttributeIndexBuilds();
    const int itemIndexes = localdb::items::CachedItemIndexBuilds();
    EXPECT_EQ(Scan("6902"), 2);
    EXPECT_NE(params::FindStoreMatrix("1001", 7, 2), nullptr);
    params::FindSaleStoreMatrix("1001", 7, 2);
    EXPECT_NE(params::FindCachedPosItemByNum(2), nullptr);
    EXPECT_EQ(params::BranchAttributeIndexBuilds(), attributeIndexes) << "built by the fill";
    EXPECT_EQ(localdb::items::CachedItemIndexBuilds(), itemIndexes) << "built by the fill";
}

// A fill under way gives way to the sale screen as it opens (tile 1 pressed as the login ends):
// its worker waits at its safe points while the opening lasts, at most the bound for one
// opening, so that on a till of one core the opening has the processor and the database to
// itself; a wait for the fill on the screen thread during the opening ends nonetheless.
TEST_F(ItemCacheFillTest, AFillUnderWayGivesWayToTheSaleScreenAsItOpens)
{
    AddItem(1);
    shell::TItemCacheFill fill(*pool, nullptr);
    const auto from = std::chrono::steady_clock::now();
    {
        const shell::TSaleScreenOpening opening;
        fill.Start();
        fill.Wait();
    }
    EXPECT_GE(std::chrono::steady_clock::now() - from, platform::kLongestGiveWay)
        << "the fill went on while the screen opened";
    EXPECT_NE(params::FindCachedPosItemByNum(1), nullptr) << "the fill did not end";
}

TEST_F(ItemCacheFillTest, AScanBeforeTheFillWorkedOutTheStockCheckCountsNothing)
{
    AddItem(1); // sells without stock: the branch's answer, once counted, is "no check"
    {
        const params::TItemCacheFillMark filling;
        // not counted: each item's own stock rule decides meanwhile
        EXPECT_TRUE(params::BranchChecksInventory());
    }
    EXPECT_FALSE(params::BranchChecksInventory()) << "counted once no fill runs";
    AddItem(2, true);
    // the fill's answers replace the known ones; until then those serve
    params::WorkOutBranchInventoryChecks();
    EXPECT_TRUE(params::BranchChecksInventory());
}

TEST_F(ItemCacheFillTest, ARefreshAskedDuringAFillRunsAfterItAndTheScreenSeesEachSwap)
{
    AddItem(1);
    int shown = 0;
    int countShown = 0;
    shell::TItemCacheFill fill(*pool, [&] {
        ++shown;
        countShown = params::PeekCacheFilterPosItems() ? params::PeekCacheFilterPosItems()->Count() : -1;
    });
    {
        const std::lock_guard<std::mutex> hold(ItemListLock());
        fill.Start();
        AddItem(2);
        fill.Refresh();
        fill.Start();
    }
    fill.Wait();
    // the fill's lists were shown, then the refresh's, which reads the item added meanwhile
    EXPECT_FALSE(fill.Preparing());
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(countShown, 2);
    ASSERT_NE(params::PeekCacheFilterPosItems(), nullptr);
    EXPECT_EQ(params::PeekCacheFilterPosItems()->Count(), 2);
}

//! A broadcast's changed item: a copy of the cached record of the number at a new price.
std::unique_ptr<model::TPosItemArray> Changed(int num, double price)
{
    auto items = std::make_unique<model::TPosItemArray>();
    const auto cached = params::FindCachedPosItemByNum(num);
    auto item = cached ? model::CloneOf(*cached) : std::make_unique<model::TPosItem>();
    if (!cached) {
        item->ItemNum = num;
        item->SystemBookCode = "1001";
        item->ItemCode = "C" + std::to_string(num);
        item->ItemName = "新商品";
    }
    item->ItemRegularPrice = price;
    items->Add(std::move(item));
    return items;
}

double CachedPrice(int num)
{
    const auto item = params::FindCachedPosItemByNum(num);
    return item ? item->ItemRegularPrice : -1;
}

TEST_F(ItemCacheFillTest, ABroadcastIsMergedOffTheScreenThreadAndSwappedInWhole)
{
    for (int num = 1; num <= 3; ++num)
        AddItem(num);
    int shown = 0;
    shell::TItemCacheFill fill(*pool, [&] { ++shown; });
    fill.Start();
    fill.Wait();
    const auto before = params::PeekCacheFilterPosItems();
    ASSERT_NE(before, nullptr);
    const int builds = sale::BarcodeIndexBuilds();

    fill.Merge(Changed(2, 9.5), nullptr);
    // until the screen thread swaps the merged lists in, the sale reads the cached ones whole:
    // every item by barcode and by code, the changed one at its old price
    EXPECT_TRUE(fill.Preparing());
    EXPECT_FALSE(params::ItemCacheFilling());
    EXPECT_EQ(params::PeekCacheFilterPosItems(), before);
    for (int num = 1; num <= 3; ++num) {
        EXPECT_EQ(Scan("690" + std::to_string(num)), num);
        const sale::TItemSearchResult byCode = sale::FindPosItemByCodeOrPinyin("C" + std::to_string(num), false, nullptr);
        ASSERT_EQ(byCode.Result, 1);
        EXPECT_EQ(byCode.Item->ItemNum, num);
    }
    EXPECT_DOUBLE_EQ(CachedPrice(2), 5);
    // a change arriving while the merge is prepared is queued for the next pass, not lost
    fill.Merge(Changed(3, 7.25), nullptr);
    fill.Merge(Changed(8, 4), nullptr);
    fill.Wait();
    EXPECT_FALSE(fill.Preparing());
    EXPECT_EQ(shown, 3);
    const auto after = params::PeekCacheFilterPosItems();
    ASSERT_NE(after, before);
    ASSERT_EQ(after->Count(), 4);
    EXPECT_DOUBLE_EQ(CachedPrice(1), 5);
    EXPECT_DOUBLE_EQ(CachedPrice(2), 9.5);
    EXPECT_DOUBLE_EQ(CachedPrice(3), 7.25);
    EXPECT_DOUBLE_EQ(CachedPrice(8), 4);
    // the scan reads the new list by the look-ups its pass built: none is built on this thread
    const sale::TItemSearchResult found = sale::FindPosItemByBarcode("6902", false, nullptr);
    ASSERT_EQ(found.Result, 1);
    EXPECT_DOUBLE_EQ(found.Item->ItemRegularPrice, 9.5);
    EXPECT_EQ(found.Owner, std::static_pointer_cast<const void>(after));
    EXPECT_EQ(sale::BarcodeIndexBuilds(), builds + 2) << "one adopted per pass";
    EXPECT_EQ(sale::FindPosItemByCodeOrPinyin("C8", false, nullptr).Result, 1);
}

TEST_F(ItemCacheFillTest, ABroadcastDuringTheFillIsMergedIntoTheFillsLists)
{
    AddItem(1);
    AddItem(2);
    shell::TItemCacheFill fill(*pool, nullptr);
    {
        const std::lock_guard<std::mutex> hold(ItemListLock());
        fill.Start();
        fill.Merge(Changed(2, 6.5), nullptr);
        EXPECT_TRUE(params::ItemCacheFilling());
    }
    fill.Wait();
    ASSERT_NE(params::PeekCacheFilterPosItems(), nullptr);
    EXPECT_EQ(params::PeekCacheFilterPosItems()->Count(), 2);
    EXPECT_DOUBLE_EQ(CachedPrice(1), 5);
    EXPECT_DOUBLE_EQ(CachedPrice(2), 6.5);
}

// The screen's view of new lists (its tiles) is built on a worker from what it took of the
// screen at the swap, and shown on the screen thread; the lists it replaces stay whole until then.
TEST_F(ItemCacheFillTest, TheScreensViewOfNewListsIsBuiltOffItsThreadAndShownOnIt)
{
    AddItem(1);
    AddItem(2);
    const std::thread::id screen = std::this_thread::get_id();
    std::vector<std::string> steps;
    int done = 0;
    shell::TItemCacheFill fill(*pool, [&] { ++done; }, [&]() -> std::function<std::function<void()>()> {
        EXPECT_EQ(std::this_thread::get_id(), screen);
        auto items = params::PeekCacheFilterPosItems();
        steps.push_back("taken " + std::to_string(items ? items->Count() : -1));
        return [&steps, screen, items]() -> std::function<void()> {
            EXPECT_NE(std::this_thread::get_id(), screen) << "built off the screen thread";
            return [&steps, screen, items] {
                EXPECT_EQ(std::this_thread::get_id(), screen);
                steps.push_back("shown " + std::to_string(items->Count()));
            };
        };
    });
    fill.Start();
    fill.Wait();
    fill.Merge(Changed(3, 8), nullptr);
    fill.Wait();
    EXPECT_EQ(steps, (std::vector<std::string>{"taken 2", "shown 2", "taken 3", "shown 3"}));
    EXPECT_EQ(done, 0) << "the view showed the lists";
    EXPECT_FALSE(fill.Preparing());
}

// The sale screen opened while the fill builds the list (tile 1 right after the login): its label
// tiles are every label of the branch and its category tiles every active category, none of the
// list read on the screen thread; once the list is in, the labels its items carry, the categories
// and a tile for each item, laid out with the list off the screen thread and only
// swapped in on it. A screen whose panels changed their widths meanwhile lays them out anew for
// the new columns.
class SaleScreenDuringTheFill : public ItemCacheFillTest, public ::testing::WithParamInterface<bool>
{
};

TEST_P(SaleScreenDuringTheFill, ShowsTheItemsLabelsCategoriesAndTilesOnceTheListIsIn)
{
    const bool widthsChange = GetParam();
    AddItem(1);
    AddItem(2);
    services::ICacheContext &cache = params::Session().Cache();
    auto labels = std::make_unique<model::TItemLabelArray>();
    for (const char *num : {"L1", "L2"}) {
        model::TItemLabel *label = labels->Add();
        label->ItemLabelNum = num;
        label->ItemLabelName = std::string("标签") + num;
        label->PosType = 1;
    }
    cache.AddCache(params::cachekey::ItemLabels, std::move(labels), -1, -1);
    auto carried = std::make_unique<model::TItemLabelItemArray>();
    model::TItemLabelItem *assignment = carried->Add();
    assignment->ItemLabelNum = "L1";
    assignment->ItemNum = 1;
    cache.AddCache(params::cachekey::ItemLabelItems, std::move(carried), -1, -1);
    cache.AddCache(params::cachekey::LabelBranchItems, std::make_unique<model::TItemLabelBranchItemArray>(), -1, -1);
    auto categories = std::make_unique<model::TPosItemCategoryArray>();
    for (const char *code : {"01", "02"}) {
        model::TPosItemCategory *category = categories->Add();
        category->PosItemCategoryCode = code;
        category->PosItemCategoryName = std::string("类别") + code;
        category->PosItemCategoryActived = true;
    }
    cache.AddCache(params::cachekey::PosItemCategories, std::move(categories), -1, -1);
    sale::TSaleEnv env;
    env.Session = state.get();
    sale::TSaleScreenModel screen(env);
    auto tiles = [&](sale::ETileKind kind) {
        std::vector<std::string> shown;
        for (const sale::TTileCell &cell : screen.CategoryGrid.Cells)
            if (cell.Kind == kind)
                shown.push_back(kind == sale::ETileKind::Label ? cell.LabelNum : cell.Category->PosItemCategoryCode);
        return shown;
    };
    const std::thread::id screenThread = std::this_thread::get_id();
    shell::TItemCacheFill fill(*pool, [&] { screen.UseItemCache(); }, [&]() -> std::function<std::function<void()>()> {
        auto work = screen.ItemsShowing(params::PeekCacheFilterPosItems());
        return [&, work]() -> std::function<void()> {
            auto show = work();
            return [&, show] {
                EXPECT_EQ(std::this_thread::get_id(), screenThread);
                if (widthsChange)
                    screen.ItemGridWidth = 4 * sale::kDefaultTileWidth;
                show();
            };
        };
    });
    screen.ItemGridWidth = 2 * sale::kDefaultTileWidth;
    {
        // the list's lock held: a screen that read the list to open would never open
        const std::lock_guard<std::mutex> hold(ItemListLock());
        fill.Start();
        screen.LoadItemsAndCategories();
        screen.FillCategoryGrid();
        screen.FillItemTiles(nullptr, false);
        EXPECT_EQ(tiles(sale::ETileKind::Label), (std::vector<std::string>{"L1", "L2"})) << "every label of the branch";
        EXPECT_EQ(tiles(sale::ETileKind::Category), (std::vector<std::string>{"01", "02"})) << "every active category";
        // no category chosen: the categories' tiles, and no item yet
        std::vector<std::string> waiting;
        for (const sale::TTileCell &cell : screen.ItemGrid.Cells)
            waiting.push_back(cell.Kind == sale::ETileKind::SubCategory ? cell.Category->PosItemCategoryCode : "item");
        EXPECT_EQ(waiting, (std::vector<std::string>{"01", "02"}));
        EXPECT_EQ(screen.View().TipHtml, params::kItemsLoadingText);
        EXPECT_EQ(params::PeekCacheFilterPosItems(), nullptr);
    }
    fill.Wait();
    // the tip line stays, with the default tip: hiding it would lay the screen out again, and
    // the first scan's tip would show it again
    EXPECT_TRUE(screen.View().TipVisible);
    EXPECT_EQ(screen.View().TipHtml, "前台操作时，请注意提示信息") << "the items are no longer said to be loading";
    EXPECT_EQ(tiles(sale::ETileKind::Label), (std::vector<std::string>{"L1"})) << "the labels of the items";
    // (a till without its branch's record offers every active category)
    EXPECT_EQ(tiles(sale::ETileKind::Category), (std::vector<std::string>{"01", "02"}));
    ASSERT_NE(screen.Items, nullptr);
    EXPECT_EQ(screen.Items->Count(), 2);
    std::vector<int> shown;
    for (const sale::TTileCell &cell : screen.ItemGrid.Cells)
        shown.push_back(cell.Item ? cell.Item->ItemNum : 0);
    EXPECT_EQ(shown, (std::vector<int>{0, 0, 1, 2})) << "the two categories' tiles, then a tile for each item";
    EXPECT_EQ(screen.ItemGrid.Columns, widthsChange ? 4 : 2) << "four tiles fill the grid's columns";
    screen.ItemGridWidth = 1 * sale::kDefaultTileWidth;
    screen.FillItemTiles(nullptr, false);
    EXPECT_EQ(screen.ItemGrid.Columns, 1);
    EXPECT_EQ(tiles(sale::ETileKind::Label), (std::vector<std::string>{"L1"}));
    screen.FillCategoryGrid();
    EXPECT_EQ(tiles(sale::ETileKind::Label), (std::vector<std::string>{"L1"})) << "the same labels laid out again";
}

INSTANTIATE_TEST_SUITE_P(WidthsKeptOrChanged, SaleScreenDuringTheFill, ::testing::Bool());

// Tile 1 pressed once the fill is in: the screen the frame made at the fill's end opens on the
// tiles the fill's worker built (its machine set, the cached items used, its items and categories
// loaded, as the main window opens it) and shows the same tiles as a screen that builds its own;
// a screen whose inputs differ from the worker's builds its tiles again.
TEST_F(ItemCacheFillTest, AScreenOpenedAfterTheFillTakesTheWorkersTilesAndShowsTheSame)
{
    for (int num : {5, 3, 1, 4, 2})
        AddItem(num);
    services::ICacheContext &cache = params::Session().Cache();
    cache.AddCache(params::cachekey::ItemLabels, std::make_unique<model::TItemLabelArray>(), -1, -1);
    cache.AddCache(params::cachekey::ItemLabelItems, std::make_unique<model::TItemLabelItemArray>(), -1, -1);
    cache.AddCache(params::cachekey::LabelBranchItems, std::make_unique<model::TItemLabelBranchItemArray>(), -1, -1);
    auto categories = std::make_unique<model::TPosItemCategoryArray>();
    model::TPosItemCategory *category = categories->Add();
    category->PosItemCategoryCode = "01";
    category->PosItemCategoryName = "类别01";
    category->PosItemCategoryActived = true;
    cache.AddCache(params::cachekey::PosItemCategories, std::move(categories), -1, -1);
    sale::TSaleEnv env;
    env.Session = state.get();
    std::unique_ptr<sale::TSaleScreenModel> later;
    std::unique_ptr<sale::TSaleScreenModel> changed;
    shell::TItemCacheFill fill(*pool, nullptr, [&]() -> std::function<std::function<void()>()> {
        // as the frame does when no screen is open yet
        later = std::make_unique<sale::TSaleScreenModel>(env);
        changed = std::make_unique<sale::TSaleScreenModel>(env);
        auto work = later->ItemsShowing(params::PeekCacheFilterPosItems());
        auto other = changed->ItemsShowing(params::PeekCacheFilterPosItems());
        return [work, other]() -> std::function<void()> {
            auto show = work();
            auto showOther = other();
            return [show, showOther] {
                show();
                showOther();
            };
        };
    });
    fill.Start();
    fill.Wait();
    ASSERT_NE(later, nullptr);
    model::TPosMachine machine;
    machine.PosMachineNum = 1;
    const auto open = [&](sale::TSaleScreenModel &screen) {
        screen.ItemGridWidth = 3 * sale::kDefaultTileWidth;
        screen.SetPosMachine(machine);
        screen.UseItemCache();
        screen.LoadItemsAndCategories();
        screen.FillCategoryGrid();
        screen.FillItemTiles(nullptr, false);
    };
    const auto shown = [](const sale::TSaleScreenModel &screen) {
        std::vector<int> nums;
        for (const sale::TTileCell &cell : screen.ItemGrid.Cells)
            nums.push_back(cell.Item ? cell.Item->ItemNum : 0);
        return nums;
    };
    const auto listed = [](const sale::TSaleScreenModel &screen) {
        std::vector<int> nums;
        for (const sale::TTileItem &tile : screen.TileItems)
            nums.push_back(tile.Item->ItemNum);
        return nums;
    };
    const int builds = sale::TileListBuilds();
    open(*later);
    EXPECT_EQ(sale::TileListBuilds(), builds) << "the worker's tiles taken, not built again";
    sale::TSaleScreenModel own(env);
    open(own);
    EXPECT_EQ(sale::TileListBuilds(), builds + 1) << "built once as the screen opens";
    EXPECT_EQ(listed(own), (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(listed(*later), listed(own));
    EXPECT_EQ(shown(*later), shown(own));
    EXPECT_FALSE(shown(own).empty());
    const auto categoryTiles = [](const sale::TSaleScreenModel &screen) {
        std::vector<std::string> codes;
        for (const sale::TTileCell &cell : screen.CategoryGrid.Cells)
            codes.push_back(cell.Category ? cell.Category->PosItemCategoryCode : cell.LabelNum);
        return codes;
    };
    EXPECT_EQ(categoryTiles(own), (std::vector<std::string>{"01"}));
    EXPECT_EQ(categoryTiles(*later), categoryTiles(own)) << "the categories chosen with the worker's tiles";
    // another kit search than the worker's: built again
    changed->EnableKitItemQuery = 2;
    open(*changed);
    EXPECT_EQ(sale::TileListBuilds(), builds + 2);
    EXPECT_EQ(listed(*changed), listed(own));
}

// While the fill builds the list the item picker takes the database's road (a category's items,
// a search) instead of waiting for the list on the screen thread; once the list is in, it lists
// the cached items.
TEST_F(ItemCacheFillTest, ThePickerIsServedFromTheDatabaseUntilTheListIsIn)
{
    AddItem(1);
    AddItem(2);
    AddItem(3, false, false);
    // the picker's categories: none (the picker lists by search here)
    params::Session().Cache().AddCache(params::cachekey::PosItemCategories,
                                       std::make_unique<model::TPosItemCategoryArray>(), -1, -1);
    testsupport::ScriptedPrompt prompt;
    sale::TItemPickerEnv env;
    env.Mode = sale::TPickerMode::TerminalItems;
    env.Prompt = &prompt;
    env.BranchNum = 7;
    env.InputMode = 2;
    auto items = sources.PosItemService();
    env.CategoryItems = [items](const std::string &category) { return items->FindPosItemsByCategory("1001", category); };
    env.SearchItems = [items](const std::string &mode, const std::string &text, std::optional<bool>) {
        return items->FindPosItemsByVarAndType("1001", mode, text);
    };
    model::TPosItemArray chosen;
    shell::TItemCacheFill fill(*pool, nullptr);
    {
        // the list's lock held: a picker that waited for the list would never get past Load
        const std::lock_guard<std::mutex> hold(ItemListLock());
        fill.Start();
        sale::TItemPickerModel picker(env, &chosen, nullptr);
        picker.Load();
        EXPECT_TRUE(picker.Items().empty());
        picker.TypeSearch("#C2");
        std::vector<int> found;
        for (const sale::TPickerTile &tile : picker.Tiles())
            if (tile.Item)
                found.push_back(tile.Item->ItemNum);
        EXPECT_EQ(found, (std::vector<int>{2})) << "from the database";
    }
    fill.Wait();
    sale::TItemPickerModel picker(env, &chosen, nullptr);
    picker.Load();
    std::vector<int> listed;
    for (const model::TPosItem *item : picker.Items())
        listed.push_back(item->ItemNum);
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, (std::vector<int>{1, 2})) << "the cached items, the branch's scope applied";
}

// The back-office screens that need the whole sellable list say that the items are loading while
// the fill builds it, and neither wait for it nor load it themselves on the screen thread.
TEST_F(ItemCacheFillTest, TheBackOfficeScreensSayTheItemsAreLoadingWhileTheFillBuildsTheList)
{
    AddItem(1);
    testsupport::ScriptedPrompt prompt;
    model::TCheckOrder checkOrder;
    model::TElementPriceAdjustment adjustment;
    model::TAssembleSplit record;
    bool opened = false;
    struct Case
    {
        const char *Screen;
        std::function<void()> Open;
    };
    const Case cases[] = {
        {"stock query",
         [&] {
             sale::TStockQueryEnv env;
             env.Prompt = &prompt;
             sale::TStockQueryModel query(env);
             query.SearchText = "C1";
             EXPECT_FALSE(query.Query());
             EXPECT_TRUE(query.Lines().empty());
         }},
        {"stock-check entry",
         [&] {
             sale::TCheckOrderEnv env;
             env.Prompt = &prompt;
             EXPECT_FALSE(sale::EditCheckOrder(env, [&](sale::TCheckOrderEntryModel &) { return opened = true; },
                                               checkOrder));
         }},
        {"made kits' price rules",
         [&] {
             sale::TElementPriceAdjustmentEnv env;
             env.Prompt = &prompt;
             env.BookCode = "1001";
             env.BranchNum = 7;
             env.ShowRules = [&](sale::TPriceAdjustmentRuleModel &) { opened = true; };
             sale::TElementPriceAdjustmentModel order(env, adjustment);
             order.Rules();
         }},
        {"assemble's item search",
         [&] {
             sale::TAssembleSplitEnv env;
             env.Prompt = &prompt;
             env.BookCode = "1001";
             env.BranchNum = 7;
             env.Storehouses = [] {
                 auto houses = std::make_unique<model::TStorehouseArray>();
                 houses->Add()->StorehouseNum = 1;
                 return houses;
             };
             env.SelectItem = [&](const std::vector<const model::TPosItem *> &) -> const model::TPosItem * {
                 opened = true;
                 return nullptr;
             };
             sale::TAssembleSplitModel assemble(env, record);
             assemble.Mode = sale::TAssembleSplitModel::kAssemble;
             assemble.SelectItem();
         }},
    };
    const params::TItemCacheFillMark filling;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Screen);
        opened = false;
        prompt.ExpectMessage(params::kItemsLoadingText);
        c.Open();
        EXPECT_TRUE(prompt.AllAnswered()) << "said the items are loading";
        EXPECT_FALSE(opened) << "nothing offered from a list not yet in";
        EXPECT_EQ(params::PeekCacheFilterPosItems(), nullptr) << "the list was not loaded on the screen thread";
    }
}

// The lists a refresh replaced are freed on the fill's own thread: no thread's memory of the last
// list it looked up keeps them for the screen thread's next scan to free.
TEST_F(ItemCacheFillTest, TheListsARefreshReplacedAreFreedBeforeTheNextScan)
{
    AddItem(1);
    AddItem(2);
    shell::TItemCacheFill fill(*pool, nullptr);
    fill.Start();
    fill.Wait();
    std::weak_ptr<const model::TPosItemArray> old = params::GetCacheFilterPosItems();
    std::weak_ptr<const model::TStoreMatrixArray> oldRows = params::GetCacheStoreMatrix();
    ASSERT_FALSE(old.expired());
    EXPECT_EQ(Scan("6901"), 1);
    EXPECT_EQ(Scan("6902"), 2);
    // the download's attributes stop the sale of item 2
    Session() << "UPDATE store_matrix SET store_matrix_sale_enabled = 1, store_matrix_sale_cease_flag = 1 "
                 "WHERE item_num = 2";
    localdb::FinishAutoStatement(Session(), true);
    fill.Refresh();
    while (fill.Preparing())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    fill.Wait();
    EXPECT_TRUE(old.expired()) << "the replaced item list is gone before the next scan";
    // nor does the new list's look-up keep the attributes it replaced: its sale stops were worked
    // out over the attributes prepared with it
    EXPECT_TRUE(oldRows.expired()) << "the replaced attributes are gone too";
    EXPECT_EQ(Scan("6901"), 1);
    EXPECT_EQ(Scan("6902"), 0) << "the sale stops are those of the new attributes";
}

// The sale screen's lists read ahead on a worker of its own: the lists the screen reads as it
// opens and prices its first line are in the cache when the worker ends, and the screen's own
// getters answer those very lists (the same entries: nothing is read again).
TEST_F(ItemCacheFillTest, TheSaleScreenListsAreReadAheadAndTheScreenTakesThoseVeryLists)
{
    namespace key = params::cachekey;
    const char *const keys[] = {key::PromotionSpecialPrices, key::MoneyPromotions, key::QuantityPromotions,
                                key::TimeslotPromotions, key::PresentPromotions};
    for (const char *name : keys)
        ASSERT_FALSE(state->Cache().GetCache(name)) << name;
    {
        shell::TSaleScreenPreload preload(*pool);
        preload.Start();
        preload.Wait();
    }
    for (const char *name : keys)
        EXPECT_TRUE(state->Cache().GetCache(name)) << name << " was not read ahead";
    const auto ahead = params::cache::Peek<model::TPolicyPromotionArray>(state->Cache(), std::string(key::PromotionSpecialPrices));
    ASSERT_TRUE(ahead);
    EXPECT_EQ(params::GetPromotionSpecialPrices().get(), ahead.get()) << "the screen read the list again";
    const auto rewards = params::cache::Peek<model::TPolicyPromotionMoneyArray>(state->Cache(), std::string(key::MoneyPromotions));
    ASSERT_TRUE(rewards);
    EXPECT_EQ(params::GetMoneyPromotions().get(), rewards.get()) << "the screen read the list again";
}

// While the sale screen opens (tile 1 pressed as the login ends) the read-ahead worker goes on
// with the lists the opening shows and leaves those read once it is shown (the limited
// promotions, what the first line's pricing reads) until the screen is open: on a till of one
// core the opening shares the processor with no read it does not wait for.
TEST_F(ItemCacheFillTest, WhileTheSaleScreenOpensThePreloadLeavesThePricingListsUntilItIsOpen)
{
    namespace key = params::cachekey;
    const char *const shown[] = {key::TouchFormStyle, key::PosPaymentTypeParams};
    const char *const pricing[] = {key::PromotionSpecialPrices, key::MoneyPromotions, key::QuantityPromotions,
                                   key::TimeslotPromotions, key::PresentPromotions};
    // the point between the two: what the opening asks for is in, what pricing reads is not;
    // and again before each pricing list, so that an opening that begins while they are read
    // holds every one not yet read (at each point at most one more of them is in)
    std::vector<std::size_t> readAtEachPoint;
    sale::ReadOpeningLists([&] {
        std::size_t read = 0;
        for (const char *name : pricing)
            read += state->Cache().GetCache(name) ? 1 : 0;
        if (readAtEachPoint.empty()) {
            for (const char *name : shown)
                EXPECT_TRUE(state->Cache().GetCache(name)) << name << " is left until after the opening";
            EXPECT_EQ(read, 0U) << "a pricing list is read before the screen is open";
        } else {
            EXPECT_LE(read, readAtEachPoint.back() + 1) << "two pricing lists read with no wait between them";
        }
        readAtEachPoint.push_back(read);
    });
    EXPECT_GE(readAtEachPoint.size(), std::size(pricing)) << "the pricing lists are read with no wait between them";
    for (const char *name : pricing)
        EXPECT_TRUE(state->Cache().GetCache(name)) << name;
    state->Cache().ResetCache();

    // the program's worker waits there while a screen opens, and reads the rest once it is open
    shell::TSaleScreenPreload preload(*pool);
    {
        const shell::TSaleScreenOpening opening;
        preload.Start();
        // the last of the lists the opening asks for before it is shown
        while (!state->Cache().GetCache(key::PosPaymentTypeParams))
            std::this_thread::yield();
        for (const char *name : pricing)
            EXPECT_FALSE(state->Cache().GetCache(name)) << name << " was read while the screen opened";
    }
    preload.WaitUntilRead();
    for (const char *name : pricing)
        EXPECT_TRUE(state->Cache().GetCache(name)) << name << " was not read once the screen was open";
}

// The lists are read ahead from the main window's show on; the post-login step asks again and
// finds the worker reading: it neither waits for it on the screen thread nor reads them twice.
// Once that worker is done, the next start reads again.
TEST_F(ItemCacheFillTest, APreloadAskedWhileItsWorkerReadsLeavesItReading)
{
    std::atomic<int> reads{0};
    std::atomic<bool> release{false};
    shell::TSaleScreenPreload preload(*pool, [&] {
        ++reads;
        while (!release)
            std::this_thread::yield();
    });
    preload.StartUnlessReading();
    while (reads == 0)
        std::this_thread::yield();
    // the worker is in its read: this returns at once (it would wait for the worker otherwise)
    preload.StartUnlessReading();
    EXPECT_EQ(reads, 1);
    release = true;
    preload.WaitUntilRead();
    EXPECT_EQ(reads, 1) << "the lists were read twice";
    preload.StartUnlessReading();
    preload.Wait();
    EXPECT_EQ(reads, 2) << "a start after the worker was done read nothing";
}

// A reset of the cache waits for the read-ahead worker, and may come on the very thread whose
// opening the worker waits for: the worker then goes on at once and the reset ends.
TEST_F(ItemCacheFillTest, AResetDuringTheOpeningDoesNotWaitForTheOpeningToEnd)
{
    shell::TSaleScreenPreload preload(*pool);
    const shell::TSaleScreenOpening opening;
    preload.Start();
    preload.Wait();
    EXPECT_TRUE(state->Cache().GetCache(params::cachekey::PresentPromotions)) << "the worker read to its end";
}

// A reset of the program's cache (a new login, a new day, another branch's data) waits for a
// preload under way: what the preload read before the reset never stays after it, so the screen
// reads the lists of the new day.
TEST_F(ItemCacheFillTest, AResetOfTheCacheWaitsForThePreloadSoNothingItReadStaysAfterIt)
{
    testsupport::TempDir home;
    shell::TAppContext context{config::AppPaths(home.Path(), home.Path() / "FrontTill")};
    std::atomic<bool> reading{false};
    std::atomic<bool> resetting{false};
    shell::TSaleScreenPreload preload(*pool, [&] {
        reading = true;
        // the reset has begun before this read ends
        while (!resetting)
            std::this_thread::yield();
        context.AddCached("前一营业日的列表", std::make_unique<model::TPolicyPromotionArray>(), -1, -1);
    });
    shell::RegisterSaleScreenPreload(&preload);
    preload.Start();
    while (!reading)
        std::this_thread::yield();
    std::thread reset([&] {
        resetting = true;
        context.ResetCache();
    });
    reset.join();
    shell::ForgetSaleScreenPreload(&preload);
    EXPECT_FALSE(context.GetCached("前一营业日的列表")) << "a list read before the reset stayed after it";
}

} // namespace
