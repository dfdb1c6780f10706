// Item entry on a real embedded database: the first item saves the order once, the saved order
// replacing the current one with its four carried fields; the stock an entry needs in the
// order's storehouse; the agreed client price behind the entry price; and the packaging box
// taken off a weighed line, with its operation log stored.
#include "SaleFixture.h"

#include "LocalDbFixture.h"
#include "core/Logging.h"
#include "localdb/AutoCommit.h"
#include "localdb/factory/ServiceFactories.h"
#include "localdb/items/LocalPOSItemService.h"
#include "localdb/factory/LocalServiceRegistry.h"
#include "localdb/orders/LocalPosOrderService.h"
#include "localdb/payments/LocalPaymentService.h"
#include "localdb/stock/LocalInventoryService.h"
#include "localdb/stock/LocalStoreItemClientService.h"
#include "localdb/storematrix/LocalStoreMatrixService.h"
#include "model/runtime/CloneOf.h"
#include "model/sync.h"
#include "params/cache/ParamCacheKeys.h"
#include "params/items/ItemRules.h"
#include "params/retail/ListGetters.h"

#include <soci/soci.h>

#include <gtest/gtest.h>

#include <filesystem>

namespace sale::testing {
namespace {

// Each test drives the sale screen model against its own copy of a template database. The
// constructor opens a pool on the copy, installs it process-wide and registers the local services;
// the destructor takes this apart again. Stock, Agreed and StoreItems write through the local
// services' own Synchronize, so a test reads back rows stored the way a download stores them. The
// tests then enter items through the model and check the order lines, the prompts and the stored
// rows.
class SaleDatabaseTest : public SaleTest
{
protected:
    SaleDatabaseTest()
    {
        core::InitLogging(dir.Path());
        // The copy must be in place before the pool is built on this folder. Rows that one test
        // writes never reach another.
        std::filesystem::copy_file(localdbtest::TemplateDatabase(), dir / "SHOPDATA_1001.FDB");
        pool = std::make_unique<localdb::TShopDBPool>(localdbtest::SettingsIn(dir.Path()),
                                                      std::make_unique<localdb::TBookInfoFile>(dir / "BookInfo"));
        // The registry gets a raw pointer while the fixture keeps ownership, so the destructor
        // clears it before it destroys the pool.
        localdb::SetShopDBPool(pool.get());
        soci::session &db = pool->GetConnection();
        // Storehouse 1 is the one Model() gives the till and the one Stock() writes to.
        db << "INSERT INTO storehouse (storehouse_num, system_book_code, storehouse_code, "
              "storehouse_name, storehouse_actived, storehouse_del_tag) VALUES (1, '4020', 'S1', "
              "'仓', -1, 0)";
        db << "INSERT INTO pos_client (client_fid, system_book_code, branch_num, client_name, "
              "client_pinyin, client_phone, client_usual_discount, client_price_level, "
              "client_acct_no, client_credit_limit, client_tax1_exemption, client_tax2_exemption, "
              "client_flag, client_del_tag) VALUES ('C1', '4020', 5, '客户C1', 'kh', '1', 0, 1, 'AC1', 0, 0, 0, 0, 0)";
        // SQL run directly on the pooled session is finished by hand; the service calls below need
        // no such step here.
        localdb::FinishAutoStatement(db, true);
        localdb::RegisterLocalOrderServices();
        localdb::RegisterLocalStoreItemClientService();
        // These checks outlive a single test, so they are reset at both ends of the fixture.
        params::ResetBranchInventoryChecks();
        // Set before the first Model() call, which builds the model from env. The service is
        // looked up at each call.
        env.OrderService = [] { return localdb::GetPOSOrderService(false); };
    }
    // The order matters: the model and the stored lists let go of the services first, then the
    // services are unregistered, then the global pointer is cleared, and only then is the pool
    // destroyed. Logging stops before the temporary folder goes, which happens after this body has
    // run.
    ~SaleDatabaseTest() override
    {
        model.reset();
        sources.Items.StoredList.reset();
        sources.Matrices.StoredList.reset();
        // Only StoreItems registers the item services, so most tests have nothing to undo here.
        if (itemServices)
            localdb::UnregisterLocalItemServices();
        localdb::UnregisterLocalStoreItemClientService();
        localdb::SetShopDBPool(nullptr);
        pool.reset();
        core::ShutdownLogging();
        params::ResetBranchInventoryChecks();
    }
    void Stock(int item, double amount)
    {
        model::TSynchBasic data;
        model::TInventory *row = data.GetInventoryList()->Add();
        row->StorehouseNum = 1;
        row->ItemNum = item;
        row->InventoryAmount = amount;
        localdb::TLocalInventoryService(pool.get()).Synchronize(&data);
    }
    // Writes the agreed and the latest price of item 1 for client C1. A later call in the same
    // test takes the place of the earlier prices.
    void Agreed(double agreement, double latest)
    {
        model::TSynchBasic data;
        // The counter gives each set its own digest (D1, D2, ...), so two sets in one test are
        // never taken for the same one.
        data.SynchBasicDigest = "D" + std::to_string(++digests);
        model::TStoreItemClient *row = data.GetStoreItemClientList()->Add();
        row->ClientFid = "C1";
        row->ItemNum = 1;
        row->SystemBookCode = "4020";
        row->BranchNum = 5;
        row->StoreItemClientAgreementPrice = agreement;
        row->StoreItemClientLastestPrice = latest;
        localdb::TLocalStoreItemClientService(pool.get()).Synchronize(&data);
    }

    //! Items 1, 2, ... named so, stored by the real item service (categories "01", the third
    //! "02"; barcodes "6901", "6902", ...) and read back through the cache from then on.
    void StoreItems(const std::vector<std::string> &names)
    {
        // Registers once however often a test calls this; the flag also tells the destructor to
        // unregister.
        if (!itemServices) {
            localdb::RegisterLocalItemServices();
            itemServices = true;
        }
        model::TSynchBasic set;
        set.SystemBookCode = "4020";
        set.BranchNum = 5;
        auto list = std::make_unique<model::TPosItemArray>();
        for (int num = 1; num <= static_cast<int>(names.size()); ++num) {
            model::TPosItem *item = list->Add();
            item->ItemNum = num;
            item->SystemBookCode = "4020";
            item->ItemCode = "C" + std::to_string(num);
            item->ItemBarcode = "690" + std::to_string(num);
            item->ItemName = names[static_cast<std::size_t>(num - 1)];
            item->ItemType = 1;
            item->ItemUnit = "个";
            // Item 1 costs 2.50 and item 2 costs 5.00, the payment the tile test expects for one
            // piece of item 2.
            item->ItemRegularPrice = 2.5 * num;
            // No stock rows are written for these items, so they must be saleable without stock.
            item->ItemSaleNoStore = true;
            item->ItemCategoryCode = num == 3 ? "02" : "01";
        }
        set.SetPosItemList(std::move(list));
        localdb::GetPOSItemService()->Synchronize(&set, false);
        sources.Items.StoredList = localdb::GetPOSItemService();
        // Drops the item list cached so far; otherwise the next read could still answer with the
        // old list and not ask the service.
        host.RemoveCache2("FILTER", "POS_ITEM");
    }

    // Declared first, so it is destroyed last, after everything that keeps files open in the
    // folder.
    testsupport::TempDir dir;
    bool itemServices = false;
    std::unique_ptr<localdb::TShopDBPool> pool;
    testsupport::TScopedHost scopedHost{host};
    int digests = 0;
};

TEST_F(SaleDatabaseTest, TheFirstItemSavesTheOrderAndKeepsItsCarriedFields)
{
    FreeItem(1, 10);
    Sale().AutoFirstItemCreateOrder = true;
    model::TPosOrder &before = Model().CurrentOrder();
    // An empty number stands for an order not saved yet, so a number after the entry shows that
    // the save took place.
    before.OrderNo = "";
    before.DefaultPointMultiple = 2;
    before.CardPoint = 35;
    before.SupportPaymentTypes = "现金,微信";
    before.BirthDate = core::EncodeDate(1990, 3, 2);
    Enter(1);
    // Fetched anew because the entry replaced the order object; the reference taken before Enter
    // must not be used any more.
    model::TPosOrder &after = Model().CurrentOrder();
    ASSERT_EQ(after.PeekPosOrderDetailArray()->Count(), 1);
    EXPECT_FALSE(after.OrderNo.empty()) << "the saved order replaced the current one";
    EXPECT_DOUBLE_EQ(after.DefaultPointMultiple, 2);
    EXPECT_DOUBLE_EQ(after.CardPoint, 35);
    EXPECT_EQ(after.SupportPaymentTypes, "现金,微信");
    EXPECT_EQ(after.BirthDate, core::EncodeDate(1990, 3, 2));
    // Kept as a copy: a reference into the order would follow a later change and the comparison
    // below could not fail.
    const std::string no = after.OrderNo;
    Enter(1);
    EXPECT_EQ(Model().CurrentOrder().OrderNo, no) << "only the first item saves";
    EXPECT_EQ(Model().CurrentOrder().PeekPosOrderDetailArray()->Count(), 2);
    // Reads from the database and not from the model, which shows that the number belongs to a
    // stored order.
    const auto stored = localdb::GetPOSOrderService(false)->Read(no);
    ASSERT_NE(stored, nullptr);
}

TEST_F(SaleDatabaseTest, StockInTheOrdersStorehouseAndTheStockQuestion)
{
    PricedItem(1, 10); // needs stock
    sources.Items.InventoryAnswer = true;
    Stock(1, 0);
    EXPECT_EQ(Model().GetItemStock(Cached(1)), 0);
    // Confirming starts the stock synchronisation, but this entry is still given up: the cashier
    // is told to enter the item again and no line is added.
    prompt.ExpectConfirm("商品项目[商品I1]库存不足，\r\n点击【确定】同步后台库存数据，点击【取消】中止录入商品？").Answer(true);
    prompt.ExpectMessage("商品库存已同步完成，请重新录入商品！");
    Enter(1);
    EXPECT_EQ(Lines().Count(), 0);
    // The recording remote only counts the call and leaves the table alone, so the stock is still
    // 0 for the next entry.
    EXPECT_EQ(remote.StockSyncs, 1);

    // With this setting the same shortage leads to a different question, and a yes lets the line
    // through despite the stock of 0.
    Sale().IsShowTipsForNoStoreItem = true;
    prompt.ExpectConfirm("商品项目[商品I1]当前库存数量为[   0.000]，是否继续？").Answer(true);
    Enter(1);
    EXPECT_EQ(Lines().Count(), 1) << "the cashier chose to go on";

    Stock(1, 4);
    // With stock on hand the answer is the largest int and not the 4 pieces stored.
    EXPECT_EQ(Model().GetItemStock(Cached(1)), 2147483647);
}

TEST_F(SaleDatabaseTest, TheAgreedClientPrice)
{
    model::TPosItem &item = FreeItem(1, 10);
    item.ItemLevel2Price = 9;
    // Put again because the level 2 price was set after FreeItem had already put the catalogue.
    PutCatalogue();
    EXPECT_EQ(params::FindStoreItemClient("C1", 1), nullptr);
    struct Case
    {
        double Agreement;
        double Expected;
    };
    // The client's own price is level 2 times the discount, 9 * 0.9 = 8.10. An agreement of 8.50
    // is dearer, so 8.10 stands; 8.00 is cheaper and wins; 0 means no agreement, so it is 8.10
    // again.
    for (const Case &c : {Case{8.50, 8.10}, Case{8.00, 8.00}, Case{0, 8.10}}) {
        // The latest price of 7.7 is below every expected result, so a price that wrongly took it
        // in would fail the check.
        Agreed(c.Agreement, 7.7);
        // Starts each case on a new order, so nothing of the previous case's client remains.
        Model().ReplaceCurrentOrder(nullptr);
        auto client = std::make_unique<model::TPosClient>();
        client->ClientFid = "C1";
        client->ClientPriceLevel = 2;
        client->ClientUsualDiscount = 0.9;
        Model().CurrentOrder().SetPosClient(std::move(client));
        EXPECT_NEAR(Model().GetMemberPrice(Cached(1), 0), c.Expected, 0.0001) << c.Agreement;
    }
    const auto found = params::FindStoreItemClient("C1", 1);
    ASSERT_NE(found, nullptr);
    EXPECT_DOUBLE_EQ(found->StoreItemClientLastestPrice, 7.7);
    // The order of the last case still has client C1, so the new line carries that client's latest
    // price.
    Sale().ShowClientHisoryPrice = true;
    Enter(1);
    ASSERT_EQ(Lines().Count(), 1);
    EXPECT_DOUBLE_EQ(LineAt(0).OrderDetailClientPrice, 7.7);
}

TEST_F(SaleDatabaseTest, TilesOfAnItemSetStoredByTheItemServiceAndReadBackThroughTheCache)
{
    StoreItems({"红富士苹果", "香蕉", "大白菜"});
    PutNoLabels();
    auto categories = std::make_unique<model::TPosItemCategoryArray>();
    for (const char *code : {"01", "02"}) {
        model::TPosItemCategory *c = categories->Add();
        c->PosItemCategoryCode = code;
        c->PosItemCategoryName = std::string("类别") + code;
        c->PosItemCategoryActived = true;
    }
    PutList(params::cachekey::PosItemCategories, std::move(categories));

    Model().LoadItemsAndCategories();
    ASSERT_EQ(Model().TileItems.size(), 3u) << "the stored items, read back by the cache";
    Model().FillCategoryGrid();
    ASSERT_EQ(Model().CategoryGrid.Cells.size(), 2u);
    // Tile 0 is category "01". It holds items 1 and 2, while item 3 was stored under "02".
    Model().TapCategoryTile(0);
    ASSERT_EQ(Model().ItemGrid.Cells.size(), 2u);
    EXPECT_EQ(Model().ItemGrid.Cells[0].Item->ItemName, "红富士苹果");
    EXPECT_EQ(Model().ItemGrid.Cells[1].Item->ItemName, "香蕉");
    // Tiles count from 0, so this is item 2 at 2.5 * 2 = 5.00.
    Model().TapItemTile(1);
    ASSERT_EQ(Lines().Count(), 1);
    EXPECT_EQ(LineAt(0).ItemNum, 2);
    EXPECT_DOUBLE_EQ(LineAt(0).OrderDetailPaymentMoney, 5);
}

// The store's attributes that a download stored and the item cache's refresh took decide the
// very next scan, whether the refresh merged a synchronisation set or read the lists anew: the
// sale-enabled attributes the scan reads are replaced with the attributes, never left as they
// were before.
TEST_F(SaleDatabaseTest, NewStoreAttributesTakenByTheRefreshDecideTheNextScan)
{
    StoreItems({"红富士苹果", "香蕉"});
    PutNoLabels();
    Branch(5).BranchMatrixPriceActived = true;
    SellAt(5);
    sources.Matrices.StoredList = std::make_shared<localdb::TLocalStoreMatrixService>(pool.get());
    // The attributes stop one of the two items, as the store's download stores them.
    const auto stopping = [&](int stopped) {
        auto set = std::make_unique<model::TSynchBasic>();
        set->SystemBookCode = "4020";
        set->BranchNum = 5;
        auto rows = std::make_unique<model::TStoreMatrixArray>();
        for (int item : {1, 2}) {
            model::TStoreMatrix *row = params::testing::AddMatrix(*rows, 5, item);
            row->StoreMatrixManage = true;
            row->StoreMatrixSaleEnabled = true;
            // Just the stopped item gets the flag; the other stays on sale, so each round can
            // check one refusal and one sale.
            row->StoreMatrixSaleCeaseFlag = item == stopped;
        }
        set->SetStoreMatrixs(std::move(rows));
        // The rows are stored as well as returned: one case merges the returned set, the other
        // finds the same rows in the database.
        localdb::TLocalStoreMatrixService(pool.get()).Synchronize(set.get());
        return set;
    };
    // Types the code and presses Enter (key 13). The key counts as handled even when the item is
    // refused, so success is told by a new line.
    const auto scan = [&](const std::string &code) {
        const int before = Lines().Count();
        Model().MutableView().InputText = code;
        EXPECT_TRUE(Model().InputKeyPress(13));
        return Lines().Count() > before;
    };
    const auto refuse = [&](const std::string &code) {
        // The prompt is scripted, so the expected message has to be queued before the scan raises
        // it.
        prompt.Expect(PromptKind::CloseOnly, "商品[" + code + "]不存在， 请确认输入的条码是否正确！");
        EXPECT_FALSE(scan(code)) << code << " is stopped";
        EXPECT_TRUE(prompt.AllAnswered());
    };
    const struct
    {
        const char *Name;
        bool Set;
        bool SetItems;
    } cases[] = {
        {"a set of items and attributes, merged", true, true},
        {"no set: the lists read anew", false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        stopping(2);
        // Without these removals the second round would start with lists cached in the first.
        host.RemoveCache(params::cachekey::StoreMatrix);
        host.RemoveCache(params::cachekey::SaleEnabledStoreMatrices);
        host.RemoveCache2("FILTER", "POS_ITEM");
        // The next Model() call builds a new model, so no item cache is carried over from the
        // previous round.
        model.reset();
        Model().UseItemCache();
        EXPECT_TRUE(scan("6901"));
        refuse("6902");

        // The two items swap roles: 6901 sold before and must now be refused, 6902 the other way
        // round. Old attributes would fail both checks.
        std::unique_ptr<model::TSynchBasic> set = stopping(1);
        if (c.SetItems) {
            auto changed = std::make_unique<model::TPosItemArray>();
            // A clone, because the set owns its items and the cached one must not change before
            // the refresh.
            auto renamed = model::CloneOf(*Model().Items->GetItems(0));
            renamed->ItemName = "红富士";
            changed->Add(std::move(renamed));
            set->SetPosItemList(std::move(changed));
        }
        Model().RefreshItemCache(c.Set ? set.get() : nullptr);
        refuse("6901");
        EXPECT_TRUE(scan("6902")) << "the new attributes let the item be sold";
    }
}

TEST_F(SaleDatabaseTest, APackagingBoxComesOffTheWeightAndIsLogged)
{
    localdb::RegisterLocalClass<services::IPaymentService, localdb::TLocalPaymentService>();
    // A failed ASSERT returns from the test early; the destructor unregisters the service even
    // then, and before the fixture destroys the pool.
    struct Unregister
    {
        ~Unregister() { localdb::UnregisterLocalService<services::IPaymentService>(); }
    } unregister;
    model::TPosItem &item = FreeItem(1, 20);
    item.ItemWeightFlag = true;
    item.ItemUnit = "公斤";
    item.ItemPackageActived = true;
    model::TPosItem &graded = FreeItem(2, 30);
    graded.ItemWeightFlag = true;
    params::testing::AddGrade(graded, 21, "")->ItemGradeName = "切块";
    PutCatalogue();
    auto boxes = std::make_unique<model::TPosItemPackageArray>();
    boxes->Add()->PosItemPackageNum = 3;
    PutList(params::cachekey::PosItemPackages, std::move(boxes));
    Sale().AutoCalcAfterWeightItem = true;
    scale.IsEnabled = scale.IsDirectShow = true;
    const auto box = [] {
        auto b = std::make_unique<model::TPosItemPackage>();
        b->PosItemPackageNum = 3;
        b->PosItemPackageName = "小盒";
        b->PosItemPackageWeight = 20; // grams
        b->PosItemPackageAmount = 2;
        return b;
    };

    // Two boxes of 20 g make 0.04 kg, so 0.54 on the scale leaves 0.50 kg, and at 20.00 a kilo the
    // line costs 10.00.
    scale.Weight = 0.54;
    dialogs.Box = box();
    Enter(1, 1, true);
    ASSERT_EQ(Lines().Count(), 1);
    EXPECT_NEAR(LineAt(0).OrderDetailAmount, 0.5, 1e-9);
    EXPECT_NEAR(LineAt(0).PosItemPackageWeight, 0.04, 1e-9);
    EXPECT_EQ(LineAt(0).PosItemPackageName, "小盒");
    EXPECT_NEAR(LineAt(0).OrderDetailPaymentMoney, 10, 1e-9);
    soci::session &db = pool->GetConnection();
    std::string type;
    std::string memo;
    double amount = 0;
    int boxNum = 0;
    // No condition is needed: the database is new and this entry is the only one so far that took
    // a box.
    db << "SELECT retail_pos_log_type, retail_pos_log_memo, retail_pos_log_amount, pos_item_package_num "
          "FROM retail_pos_log",
        soci::into(type), soci::into(memo), soci::into(amount), soci::into(boxNum);
    localdb::FinishAutoStatement(db, true);
    EXPECT_EQ(type, "包装盒重量");
    EXPECT_EQ(memo, "小盒");
    EXPECT_NEAR(amount, 0.04, 1e-9);
    EXPECT_EQ(boxNum, 3);

    // No box taken: the weight stands. A scanned code asks for no box.
    scale.Weight = 0.6;
    // The first entry moved the box out of the dialogs, so this time the dialog answers with none.
    Enter(1, 1, true);
    EXPECT_NEAR(LineAt(1).OrderDetailAmount, 0.6, 1e-9);
    // Cleared so that the check below sees only the dialogs of the scanned entry.
    dialogs.Calls.clear();
    scale.Weight = 0.7;
    Enter(1, 1, true, "6901234567892");
    EXPECT_NEAR(LineAt(2).OrderDetailAmount, 0.7, 1e-9);
    EXPECT_TRUE(dialogs.Calls.empty());

    // The branch's setting of a grade decides over the grade's own.
    auto branchGrades = std::make_unique<model::TBranchItemGradeArray>();
    model::TBranchItemGrade *own = branchGrades->Add();
    own->SystemBookCode = "4020";
    own->BranchNum = 5;
    own->ItemNum = 2;
    own->ItemGradeNum = 21;
    // The test leaves item 2's own packaging setting alone, so it is this row that brings the box
    // dialog up.
    own->BranchGradePackageActived = 2;
    PutList(params::cachekey::BranchItemGrades, std::move(branchGrades));
    scale.Weight = 0.34;
    dialogs.Box = box();
    // Built by hand because Enter has no way to pass a grade.
    AddItemRequest request;
    request.Item = &Cached(2);
    request.Grade = Cached(2).PeekPosItemGradeList()->GetItems(0);
    request.Interactive = true;
    Model().AddPosItem(request);
    ASSERT_EQ(Lines().Count(), 4);
    // The same two boxes come off: 0.34 - 0.04 = 0.30.
    EXPECT_NEAR(LineAt(3).OrderDetailAmount, 0.3, 1e-9) << "the branch turned the grade's box on";
}

} // namespace
} // namespace sale::testing
