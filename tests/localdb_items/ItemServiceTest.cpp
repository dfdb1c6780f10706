// The item lists of the local item service on a real database: the bulk read with its
// children, the till templates, the pass-through reads and the refusals, the stock texts.
#include "ItemsTest.h"

#include "config/TenantLists.h"
#include "localdb/items/LocalPOSItemService.h"
#include "localdb/items/PosItemGradeFBDao.h"
#include "model/runtime/TText.h"

#include <gtest/gtest.h>

namespace {

using itemstest::AddBar;
using itemstest::MakeGrade;
using itemstest::MakeItem;

// Each test starts from the same four items: 1 has two barcodes, 2 has two grades, 3 is deleted
// and 4 is eliminated. The expected texts "1,2", "2,3,4" and "1,2,3,4" below follow from these
// rows, so a change to the seed changes them too.
class ItemServiceTest : public itemstest::ItemsTest
{
protected:
    void SetUp() override
    {
        // The base set-up has to come first, since the saves below go through the inherited
        // Items() and Session().
        ItemsTest::SetUp();
        auto plain = MakeItem(1, 1, "苹果");
        AddBar(*plain, "B2");
        AddBar(*plain, "B1");
        Items()->Save(*plain, false);
        auto graded = MakeItem(2, 10, "西瓜");
        // This flag at false makes an item stock-only for the stock checks. Item 3 gets the same
        // value but is deleted, so it shows that those checks leave deleted items out.
        graded->ItemSaleNoStore = false;
        Items()->Save(*graded, true);
        auto grades = localdb::CoPosItemGradeDao::Create(Session(), "Firebird");
        // Grade 21 is saved before grade 20, so a read in mere insertion order would give 21, 20
        // and fail the order check on the whole list.
        grades->Save(*MakeGrade(21, 2, "大"));
        grades->Save(*MakeGrade(20, 2, "小"));
        auto deleted = MakeItem(3, 1, "旧");
        deleted->ItemDelTag = true;
        deleted->ItemSaleNoStore = false;
        Items()->Save(*deleted, true);
        auto eliminated = MakeItem(4, 1, "汰");
        eliminated->ItemEliminativeFlag = true;
        Items()->Save(*eliminated, true);
    }

    // Builds a new service on each call. It gets a bare pointer, so the pool stays owned by the
    // fixture and has to outlive the service.
    localdb::TLocalPOSItemService Service() { return localdb::TLocalPOSItemService(pool.get()); }

    // Joins the item numbers in list order, so one comparison checks membership, count and order
    // together; an empty list gives an empty text.
    static std::string Nums(const model::TPosItemArray &items)
    {
        std::string text;
        for (int i = 0; i < items.Count(); ++i)
            text += (i ? "," : "") + std::to_string(items.GetItems(i)->ItemNum);
        return text;
    }
};

TEST_F(ItemServiceTest, TheWholeListCarriesOrderedChildrenAndFollowsTheColumnSwitch)
{
    auto items = Service().FindBySystemBook("1001");
    ASSERT_EQ(Nums(*items), "1,2"); // deleted and eliminated items are left out
    const model::TItemBarArray &bars = *items->GetItems(0)->GetItemBarList();
    ASSERT_EQ(bars.Count(), 2);
    EXPECT_EQ(bars.GetItems(0)->ItemBarNum, 1);
    EXPECT_EQ(bars.GetItems(1)->ItemBarNum, 2);
    const model::TPosItemGradeArray &grades = *items->GetItems(1)->GetPosItemGradeList();
    ASSERT_EQ(grades.Count(), 2);
    EXPECT_EQ(grades.GetItems(0)->ItemGradeNum, 20);
    EXPECT_EQ(grades.GetItems(1)->ItemGradeNum, 21);
    EXPECT_EQ(items->GetItems(0)->PeekPosItemMatrix(), nullptr);
    // The log tells which column set was read: "detail:-1" with the default state, "detail:0" with
    // the switch off. The log is searched as a whole, but the earlier "-1" entry cannot satisfy
    // the later search for "0".
    EXPECT_NE(LogText().find("detail:-1"), std::string::npos);
    EXPECT_EQ(items->GetItems(0)->ItemUnit, "个");

    // The switch is set by a free function, not on a service object, so it reaches the new service
    // built on the next line. The default is put back before the reduced read, which needs the
    // switch on.
    localdb::items::ConfigureItemsState({false, nullptr});
    // This assignment frees the first list, and with it the children that bars and grades refer
    // to; neither may be used from here on.
    items = Service().FindValidBySystemBook("1001");
    EXPECT_EQ(Nums(*items), "1,2");
    EXPECT_NE(LogText().find("detail:0"), std::string::npos);

    // a reduced read while the switch is on fails on the first column it lacks
    localdb::items::ConfigureItemsState({});
    config::TTenantLists lists;
    // Listing tenant 1001 here selects the reduced column read. The data-access object is built
    // directly so that it can be given these lists.
    lists.Set(config::tenantlist::TemplateReducedColumnTenants, {"1001"});
    localdb::TPosItemFBDao dao(Session(), "Firebird", lists);
    try {
        dao.FindByManagementTemplate("1001");
        FAIL() << "a reduced read with the switch on";
    } catch (const std::exception &e) {
        EXPECT_STREQ(e.what(), "Field 'item_assist_unit' not found");
    }
}

TEST_F(ItemServiceTest, AListReadWithATextPoolInUseHoldsEachTextOnce)
{
    // Declared before the list that is read with it, so the pool is destroyed after that list.
    model::TTextPool pool;
    std::unique_ptr<model::TPosItemArray> pooled;
    {
        // The pool is in use only while this object lives. The block ends before the second read,
        // which therefore gets unshared texts to compare with.
        const model::TTextPool::TUse used(pool);
        pooled = Service().FindBySystemBook("1001");
    }
    const auto own = Service().FindBySystemBook("1001");
    ASSERT_EQ(Nums(*pooled), "1,2");
    ASSERT_EQ(Nums(*own), "1,2");
    const model::TPosItem &apple = *pooled->GetItems(0);
    const model::TPosItem &melon = *pooled->GetItems(1);
    EXPECT_TRUE(apple.ItemUnit.SharesWith(melon.ItemUnit));
    EXPECT_TRUE(apple.ItemDepartment.SharesWith(melon.ItemDepartment));
    EXPECT_TRUE(apple.SystemBookCode.SharesWith(melon.SystemBookCode));
    // Sharing alone would not show that the right text was shared, so the values are checked as
    // well.
    EXPECT_EQ(melon.ItemDepartment, "食品");
    EXPECT_EQ(apple.ItemName, "苹果");
    // Read with no pool in use, each item holds its own.
    EXPECT_FALSE(own->GetItems(0)->ItemUnit.SharesWith(own->GetItems(1)->ItemUnit));
    EXPECT_EQ(own->GetItems(1)->ItemUnit, "个");
}

TEST_F(ItemServiceTest, TheSaleTemplateIsNumberedAndReadBackWithItsGrades)
{
    auto template_ = Service().FindBySystemBook("1001");
    Service().SavePosMachineItems("1001", template_.get());
    // Two items make three rows: item 1 has no grade and takes row 1 with grade -1, while item 2
    // takes one row for each grade, 20 in row 2 and 21 in row 3.
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM sale_item"), 3);
    EXPECT_EQ(Scalar("SELECT MAX(sale_item_num) FROM sale_item"), 3);
    EXPECT_EQ(Scalar("SELECT item_grade_num FROM sale_item WHERE sale_item_num = 1"), -1);
    EXPECT_EQ(Scalar("SELECT item_grade_num FROM sale_item WHERE sale_item_num = 3"), 21);
    EXPECT_NE(LogText().find("完成保存终端商品模板"), std::string::npos);

    for (bool all : {true, false}) {
        auto items = all ? Service().FindByMachine("1001") : Service().FindPosItemByMachine("1001");
        // The three stored rows fold back into two items, with both grades under item 2. Only
        // FindByMachine brings the barcodes along.
        ASSERT_EQ(Nums(*items), "1,2") << all;
        EXPECT_EQ(items->GetItems(1)->GetPosItemGradeList()->Count(), 2) << all;
        EXPECT_EQ(items->GetItems(0)->GetItemBarList()->Count(), all ? 2 : 0) << all;
    }
    auto traffic = Service().FindTrafficPosItems("1001");
    EXPECT_EQ(traffic->Count(), 0);

    // a second store replaces the template
    model::TPosItemArray one;
    one.Add(MakeItem(1, 1, "苹果"));
    Service().SavePosMachineItems("1001", &one);
    // One ungraded item gives one row; a store that appended would leave four.
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM sale_item"), 1);
}

TEST_F(ItemServiceTest, ReadsPassThroughAndRefusalsKeepTheirText)
{
    auto service = Service();
    // A read by number still returns a deleted item, unlike the list reads.
    auto deleted = service.ReadItem(3);
    ASSERT_NE(deleted, nullptr);
    EXPECT_TRUE(deleted->ItemDelTag);
    EXPECT_EQ(service.ReadItem(99), nullptr);
    EXPECT_EQ(Nums(*service.FindItemByBarcode("1001", "B1")), "1");
    EXPECT_EQ(service.FindItemByBarcode("1001", "C1")->Count(), 0);
    // The number is a lower bound that includes itself: from 2 upwards come 2, 3 and 4, the
    // deleted and the eliminated item among them.
    EXPECT_EQ(service.FindItemByNum("1001", 2), "2,3,4");
    EXPECT_EQ(service.FindItemByNum("2002", 0), "");
    EXPECT_EQ(service.ReadPosItemGrade(21)->ItemGradeName, "大");

    // Counts the database connections around ReadItemV2: reading an item with its children must
    // not leave a further one open.
    const long long before = Scalar("SELECT COUNT(*) FROM MON$ATTACHMENTS");
    auto again = service.ReadItemV2(2);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->GetPosItemGradeList()->Count(), 2);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM MON$ATTACHMENTS"), before);

    try {
        service.Save(deleted.get());
        FAIL() << "Save is the server's";
    } catch (const std::exception &e) {
        EXPECT_STREQ(e.what(), "TLocalPOSItemService接口尚未实现！");
    }
}

TEST_F(ItemServiceTest, AnUpdateRewritesOnlyTheItemRowAndATypeChangeIsIgnored)
{
    auto service = Service();
    auto changed = MakeItem(1, 1, "红苹果");
    AddBar(*changed, "NEW");
    // The passed item carries a new name and a new barcode, but only the name may reach the
    // database.
    service.Update(changed.get(), false);
    EXPECT_EQ(service.ReadItem(1)->ItemName, "红苹果");
    EXPECT_EQ(Nums(*service.FindItemByBarcode("1001", "B1")), "1") << "the stored barcodes stay";
    EXPECT_EQ(service.FindItemByBarcode("1001", "NEW")->Count(), 0);

    // The empty answer does not mean that the type was changed: the next read still finds type 1.
    EXPECT_EQ(service.ChangeItemType(1, 10), "");
    EXPECT_EQ(service.ReadItem(1)->ItemType, 1);
}

TEST_F(ItemServiceTest, StockChecksCountTheStockOnlyItems)
{
    auto service = Service();
    // item 2 is stock-only; item 3 is too but deleted
    EXPECT_TRUE(service.CheckInventory("1001", 99));
    EXPECT_FALSE(service.CheckInventory("2002", 99));
    EXPECT_FALSE(service.CheckInventoryCount("1001", 99));
    EXPECT_EQ(service.FindInventoryItemNums("1001", 99), "2");
    EXPECT_EQ(service.FindInventoryItemNums("1001", 5), "2");
    // Two storehouses, with stock recorded in the first only, let the same query be asked with and
    // without an inventory row.
    for (int num : {1, 2})
        Exec("INSERT INTO storehouse (storehouse_num, system_book_code, storehouse_code, "
             "storehouse_name, storehouse_actived, storehouse_del_tag) VALUES ("
             + std::to_string(num) + ", '1001', 'S', '仓库', -1, 0)");
    // A negative amount counts as no stock, so storehouse 1 reports item 2, ended by a line break.
    // Storehouse 2 has no row for the item and reports nothing.
    Exec("INSERT INTO inventory (storehouse_num, inventory_num, item_num, inventory_amount) VALUES (1, 1, 2, -0.5)");
    EXPECT_EQ(service.FindZeroInventory("1001", 99, 1), "2\r\n");
    EXPECT_EQ(service.FindZeroInventory("1001", 99, 2), "");
    EXPECT_FALSE(service.CheckEnablePackage("1001"));
    EXPECT_FALSE(service.CheckPosMachine("1001", 5, 1));
    // the zero-stock list: every tenant's items of stock types without stock
    EXPECT_EQ(Nums(*service.FindZeroStoreItem("1001", 1)), "1,2,3,4");
}

} // namespace
