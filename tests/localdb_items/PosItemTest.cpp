// The item table on the real database: the column rules, whole items with their children,
// the writes with their barcodes and kits, the searches and the cached look-ups.
#include "ItemsTest.h"
#include "core/RetailRules.h"
#include "localdb/items/CachedItemIndex.h"
#include "localdb/items/ItemMatrixFBDao.h"
#include "localdb/items/PosItemGradeFBDao.h"
#include "localdb/items/PosItemKitFBDao.h"
#include "support/TestHost.h"

#include <gtest/gtest.h>

#include <vector>

using namespace itemstest;

namespace {

constexpr std::int64_t kBigGrade = 3000000000LL; // above 2^31

std::vector<int> Nums(const model::TPosItemArray &items)
{
    std::vector<int> nums;
    for (int i = 0; i < items.Count(); ++i)
        nums.push_back(items.GetItems(i)->ItemNum);
    return nums;
}

} // namespace

class PosItemTest : public ItemsTest
{
protected:
    void SetUp() override
    {
        ItemsTest::SetUp();
        dao = Items();
        ASSERT_TRUE(dao);
    }

    //! The small item set: 1 plain (code 12), 2 a kit of 1 and 3, 3 graded (grades 31 and one
    //! above 2^31), 4 deleted, 5 eliminated, 6 and 7 sharing the barcode SHARED.
    void Seed()
    {
        auto plain = MakeItem(1, 1, "苹果", "12");
        plain->StoreItemPinyin = "PG";
        plain->ItemAssistUnit = "箱";
        plain->ItemWholesalePrice = 8;
        AddBar(*plain, "MAIN1");
        dao->Save(*plain, false);

        auto kit = MakeItem(2, 4, "果篮");
        for (int component : {1, 3}) {
            model::TPosItemKit *k = kit->GetPOSItemKitList()->Add();
            k->KitItemNum = component;
            k->PosItemKitAmount = 2;
        }
        dao->Save(*kit, true);
        dao->SaveItemKits(*kit);

        auto graded = MakeItem(3, 10, "散装苹果", "123");
        graded->StoreItemPinyin = "PGX";
        dao->Save(*graded, true);
        auto grades = localdb::CoPosItemGradeDao::Create(Session(), "Firebird");
        grades->Save(*MakeGrade(31, 3, "小果", "GRADEBAR"));
        grades->Save(*MakeGrade(kBigGrade, 3, "大果"));

        auto deleted = MakeItem(4, 1, "ab删除");
        deleted->ItemDelTag = true;
        AddBar(*deleted, "SHARED");
        dao->Save(*deleted, false);
        auto eliminated = MakeItem(5, 1, "ab淘汰");
        eliminated->ItemEliminativeFlag = true;
        dao->Save(*eliminated, true);

        auto six = MakeItem(6, 1, "abc", "123");
        AddBar(*six, "SHARED");
        dao->Save(*six, false);
        auto seven = MakeItem(7, 1, "梨");
        seven->StoreItemPinyin = "abx";
        AddBar(*seven, "shared"); // upper-cased when saved
        dao->Save(*seven, false);
    }

    std::shared_ptr<localdb::IPosItemFBDao> dao;
};

TEST(RetailRules, KitAndGradedItemTypes)
{
    for (int type = 0; type <= 13; ++type) {
        EXPECT_EQ(core::IsKitItemType(type), type == 4 || type == 6 || type == 7 || type == 8)
            << type;
        EXPECT_EQ(core::IsGradedItemType(type), type == 10 || type == 12) << type;
    }
}

TEST_F(PosItemTest, ColumnRulesOfTheItemRow)
{
    Seed();
    auto item = dao->Read(1);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->ItemName, "苹果");
    EXPECT_EQ(item->ItemAssistUnit, "箱");
    EXPECT_TRUE(item->ItemSaleNoStore);
    EXPECT_FALSE(item->ItemWeightFlag);
    EXPECT_FALSE(item->ItemDiscounted) << "not written: NULL reads false";

    // NULL flags: item_sale_no_store reads true (older files hold NULL), the weight flag false
    Exec("ALTER TABLE pos_item ALTER COLUMN item_sale_no_store DROP NOT NULL");
    // a table changed behind the pool's back: its prepared statements go (the pool's own
    // ExecuteSQL does this itself)
    localdb::ClearStatementCache(Session());
    Exec("UPDATE pos_item SET item_sale_no_store = NULL, item_weight_flag = NULL, "
         "pos_image_type = ' png ', item_en_name = 'never read' WHERE item_num = 1");
    item = dao->Read(1);
    EXPECT_TRUE(item->ItemSaleNoStore);
    EXPECT_FALSE(item->ItemWeightFlag);
    EXPECT_EQ(item->PosImageType, " png ") << "read as stored";
    EXPECT_EQ(item->ItemEnName, "");

    // the reduced column list: unit and wholesale properties stay empty
    localdb::items::TItemsState reduced;
    reduced.FullItemColumns = false;
    localdb::items::ConfigureItemsState(reduced);
    item = dao->Read(1);
    EXPECT_EQ(item->ItemAssistUnit, "");
    EXPECT_DOUBLE_EQ(item->ItemWholesalePrice, 0);
    EXPECT_EQ(item->ItemName, "苹果");
    localdb::items::ConfigureItemsState({});
    EXPECT_DOUBLE_EQ(dao->Read(1)->ItemWholesalePrice, 8);

    // Read returns deleted and eliminated items; Exists and Refresh
    ASSERT_TRUE(dao->Read(4));
    EXPECT_TRUE(dao->Read(4)->ItemDelTag);
    EXPECT_TRUE(dao->Read(5)->ItemEliminativeFlag);
    EXPECT_FALSE(dao->Read(99));
    EXPECT_TRUE(dao->Exists(6));
    EXPECT_FALSE(dao->Exists(99));
}

TEST_F(PosItemTest, WholeItemsGetTheChildrenOfTheirType)
{
    Seed();
    // pos_item_kit rows of a type-1 item are never attached
    Exec("INSERT INTO pos_item_kit (item_num, kit_item_num, pos_item_kit_amount) VALUES (1, 3, 1)");
    auto plain = dao->Read(1);
    EXPECT_TRUE(!plain->PeekPOSItemKitList() || plain->PeekPOSItemKitList()->Count() == 0);
    ASSERT_TRUE(plain->PeekItemBarList());
    EXPECT_EQ(plain->PeekItemBarList()->Count(), 1);
    EXPECT_FALSE(plain->PeekPosItemMatrix()) << "no extension row";

    auto kit = dao->Read(2);
    ASSERT_TRUE(kit->PeekPOSItemKitList());
    EXPECT_EQ(kit->PeekPOSItemKitList()->Count(), 2);
    auto graded = dao->Read(3);
    ASSERT_TRUE(graded->PeekPosItemGradeList());
    EXPECT_EQ(graded->PeekPosItemGradeList()->Count(), 2);

    // a graded item without grades and a kit without rows read with empty lists
    Exec("DELETE FROM pos_item_grade");
    Exec("DELETE FROM pos_item_kit");
    graded = dao->Read(3);
    ASSERT_TRUE(graded->PeekPosItemGradeList());
    EXPECT_EQ(graded->PeekPosItemGradeList()->Count(), 0);
    kit = dao->Read(2);
    ASSERT_TRUE(kit->PeekPOSItemKitList());
    EXPECT_EQ(kit->PeekPOSItemKitList()->Count(), 0);

    model::TPosItemMatrix ext;
    ext.ItemNum = 1;
    ext.SystemBookCode = "1001";
    ext.ItemExtend1 = "扩展";
    localdb::CoPosItemMatrixDao::Create(Session(), "Firebird")->Save(ext);
    ASSERT_TRUE(dao->Read(1)->PeekPosItemMatrix());
    EXPECT_EQ(dao->Read(1)->PeekPosItemMatrix()->ItemExtend1, "扩展");
}

TEST_F(PosItemTest, WritesRenumberBarcodesAndReplaceThemUnlessSkipped)
{
    auto item = MakeItem(8, 4, "套装");
    AddBar(*item, "ab7", 7);
    AddBar(*item, "cd9", 9);
    model::TPosItemKit *k = item->GetPOSItemKitList()->Add();
    k->KitItemNum = 1;
    k->PosItemKitAmount = 1;
    dao->Save(*item, false);
    EXPECT_EQ(Text("SELECT item_bar_code FROM item_bar WHERE item_num = 8 AND item_bar_num = 1"),
              "AB7");
    EXPECT_EQ(Text("SELECT item_bar_code FROM item_bar WHERE item_num = 8 AND item_bar_num = 2"),
              "CD9");
    EXPECT_EQ(item->PeekItemBarList()->GetItems(1)->ItemBarNum, 2) << "the list is renumbered";
    EXPECT_THROW(dao->Save(*item, false), std::exception) << "the key is taken";

    // three stored barcodes, two in the list: SkipBarcodes keeps the three
    Exec("INSERT INTO item_bar (item_num, item_bar_num, system_book_code, item_bar_code, "
         "item_bar_create_date) VALUES (8, 3, '1001', 'EF', '2024-01-01')");
    item->ItemName = "改名";
    dao->Update(*item, true);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM item_bar WHERE item_num = 8"), 3);
    EXPECT_EQ(dao->Read(8)->ItemName, "改名");
    dao->Update(*item, false);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM item_bar WHERE item_num = 8"), 2);
    EXPECT_EQ(Scalar("SELECT MAX(item_bar_num) FROM item_bar WHERE item_num = 8"), 2);

    // SaveOrUpdate updates; Delete takes the kit rows, the barcodes and the row
    item->ItemRegularPrice = 3.5;
    dao->SaveOrUpdate(*item);
    EXPECT_DOUBLE_EQ(dao->Read(8)->ItemRegularPrice, 3.5);
    dao->SaveItemKits(*item);
    EXPECT_EQ(dao->FindItemKits(*item)->Count(), 1);
    dao->Delete(*item);
    EXPECT_FALSE(dao->Exists(8));
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM item_bar WHERE item_num = 8"), 0);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM pos_item_kit WHERE item_num = 8"), 0);
    std::unique_ptr<model::TPosItem> gone = MakeItem(8, 1, "x");
    dao->Refresh(gone);
    EXPECT_FALSE(gone);
}

TEST_F(PosItemTest, AGradeAboveTwoToThe31SurvivesEveryPath)
{
    Seed();
    auto item = dao->Read(3);
    bool found = false;
    for (int i = 0; i < item->PeekPosItemGradeList()->Count(); ++i)
        found = found || item->PeekPosItemGradeList()->GetItems(i)->ItemGradeNum == kBigGrade;
    EXPECT_TRUE(found);
    auto grade = dao->ReadCachedItemGrade("1001", 3, kBigGrade); // no host: the table path
    ASSERT_TRUE(grade);
    EXPECT_EQ(grade->ItemGradeName, "大果");
    EXPECT_FALSE(dao->ReadCachedItemGrade("1001", 3, kBigGrade - (1LL << 32)));
    EXPECT_FALSE(dao->ReadCachedItemGrade("1001", 99, 31));
}

TEST_F(PosItemTest, SearchesFindValidItemsAsTheFilterSays)
{
    Seed();
    struct Case
    {
        const char *filter;
        bool exact;
        const char *text;
        std::vector<int> expected;
    };
    const Case cases[] = {
        {"1", false, " ab ", {6, 7}},   // name or pinyin prefix, deleted/eliminated out
        {"2", false, "12%", {1, 3, 6}}, // the caller's own wildcard
        {"2", false, "12", {1}},        // no wildcard: the code itself
        {"2", false, " 12", {}},        // nor trimming
        {"3", false, " PG ", {1, 3}},   // any other filter: pinyin prefix
        {"3", true, " PG ", {1}},       // the exact pinyin
        {"1", false, "nothing", {}},
    };
    for (const Case &c : cases) {
        auto found = c.exact ? dao->FindByEqVarAndType("1001", c.filter, true, c.text)
                             : dao->FindByVarAndType("1001", c.filter, c.text);
        EXPECT_EQ(Nums(*found), c.expected) << c.filter << " '" << c.text << "'";
        auto eq = dao->FindByEqVarAndType("1001", c.filter, c.exact, c.text);
        EXPECT_EQ(Nums(*eq), c.expected) << "Eq form " << c.filter << " '" << c.text << "'";
    }
    EXPECT_TRUE(Nums(*dao->FindByVarAndType("2002", "1", "ab")).empty()) << "another book";
    ASSERT_EQ(dao->FindByVarAndType("1001", "2", "12")->GetItems(0)->PeekItemBarList()->Count(), 1)
        << "each found item is filled";

    // at most 30 rows, in item order
    for (int num = 100; num < 135; ++num) {
        auto many = MakeItem(num, 1, "批量");
        many->StoreItemPinyin = "PL";
        dao->Save(*many, true);
    }
    auto limited = dao->FindByVarAndType("1001", "3", "PL");
    ASSERT_EQ(limited->Count(), 30);
    EXPECT_EQ(limited->GetItems(0)->ItemNum, 100);
    EXPECT_EQ(limited->GetItems(29)->ItemNum, 129);

    // barcodes: a main barcode alone finds nothing; a shared one both items, in order, with
    // the deleted item left out; the value is compared untrimmed
    EXPECT_TRUE(Nums(*dao->FindByBarcode("1001", "12")).empty());
    EXPECT_TRUE(Nums(*dao->FindByBarcode("1001", "MAIN")).empty());
    EXPECT_EQ(Nums(*dao->FindByBarcode("1001", "SHARED")), (std::vector<int>{6, 7}));
    EXPECT_TRUE(Nums(*dao->FindByBarcode("1001", " SHARED")).empty());
    // an item found by two of its barcode rows is listed twice
    Exec("INSERT INTO item_bar (item_num, item_bar_num, system_book_code, item_bar_code, "
         "item_bar_create_date) VALUES (6, 5, '1001', 'SHARED', '2024-01-01')");
    EXPECT_EQ(Nums(*dao->FindByBarcode("1001", "SHARED")), (std::vector<int>{6, 6, 7}));

    auto byGrade = dao->FindByGradeBarcode("1001", "GRADEBAR");
    ASSERT_EQ(Nums(*byGrade), (std::vector<int>{3}));
    EXPECT_EQ(byGrade->GetItems(0)->PeekPosItemGradeList()->Count(), 2) << "its whole grade list";

    // the category search and its three log lines
    Exec("UPDATE pos_item SET item_category = '水果' WHERE item_num IN (1, 3, 4)");
    EXPECT_EQ(Nums(*dao->FindByCategory("1001", "水果")), (std::vector<int>{1, 3}));
    const std::string log = LogText();
    for (const char *line : {"MACHINE-CATEGORY 开始查询商品资料",
                             "MACHINE-CATEGORY FindItem",
                             "MACHINE-CATEGORY 完成查询商品资料"})
        EXPECT_NE(log.find(line), std::string::npos) << line;
}

class CachedItemTest : public PosItemTest
{
protected:
    void SetUp() override
    {
        PosItemTest::SetUp();
        Seed();
        services::SetHost(&host);
    }
    void TearDown() override
    {
        services::SetHost(nullptr);
        PosItemTest::TearDown();
    }
    //! Caches the items read from the table under ("FILTER", "POS_ITEM").
    void CacheItems(const std::vector<int> &nums, const std::string &renameTo = {})
    {
        auto list = std::make_unique<model::TPosItemArray>();
        for (int num : nums) {
            auto item = dao->Read(num);
            if (!renameTo.empty())
                item->ItemName = renameTo;
            list->Add(std::move(item));
        }
        host.AddCache2("FILTER", "POS_ITEM", std::move(list), -1, -1);
    }
    testsupport::TestHost host;
};

TEST_F(CachedItemTest, TheCachedListAnswersAloneWhenItIsThere)
{
    CacheItems({1, 3, 6}, "缓存");
    const std::size_t logBefore = LogText().size();

    auto item = dao->ReadCachedItem("ignored", 6);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->ItemName, "缓存");
    EXPECT_EQ(localdb::items::OrderReadStep().load(), 320);

    // present without the item: nil, nothing read, nothing logged
    Exec("DELETE FROM pos_item WHERE item_num = 2"); // the table would have it otherwise
    EXPECT_FALSE(dao->ReadCachedItem("1001", 2));
    EXPECT_EQ(LogText().size(), logBefore);

    auto grade = dao->ReadCachedItemGrade("1001", 3, kBigGrade);
    ASSERT_TRUE(grade);
    EXPECT_EQ(grade->ItemGradeName, "大果");

    // the handle outlives the entry; a replaced entry answers from its new list
    host.RemoveCache2("FILTER", "POS_ITEM");
    EXPECT_EQ(item->ItemName, "缓存");
    EXPECT_EQ(grade->ItemGradeName, "大果");
    CacheItems({6}, "新列表");
    EXPECT_EQ(dao->ReadCachedItem("1001", 6)->ItemName, "新列表");
    EXPECT_FALSE(dao->ReadCachedItem("1001", 1));
}

TEST_F(CachedItemTest, WithoutTheCacheTheTableIsReadAndLogged)
{
    auto item = dao->ReadCachedItem("1001", 1);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->ItemName, "苹果");
    EXPECT_EQ(localdb::items::OrderReadStep().load(), 315);
    const std::string log = LogText();
    EXPECT_NE(log.find("开始数据读取商品信息：1"), std::string::npos);
    EXPECT_NE(log.find("完成数据读取商品信息：1"), std::string::npos);

    services::SetHost(nullptr); // no host means no cache, too
    EXPECT_TRUE(dao->ReadCachedItem("1001", 6));
    EXPECT_FALSE(dao->ReadCachedItem("1001", 99));
}

TEST_F(CachedItemTest, TheIndexAnswersAsAWalkOfTheListAndFollowsItsEntry)
{
    // two cached graded items of one number: the later one's grade wins; the first item of a
    // number is the one found
    auto list = std::make_unique<model::TPosItemArray>();
    for (const char *name : {"先", "后"}) {
        auto item = dao->Read(3);
        item->ItemName = name;
        for (int i = 0; i < item->PeekPosItemGradeList()->Count(); ++i)
            item->PeekPosItemGradeList()->GetItems(i)->ItemGradeName = std::string(name) + "级";
        list->Add(std::move(item));
    }
    host.AddCache2("FILTER", "POS_ITEM", std::move(list), -1, -1);
    EXPECT_EQ(dao->ReadCachedItem("1001", 3)->ItemName, "先");
    EXPECT_EQ(dao->ReadCachedItemGrade("1001", 3, 31)->ItemGradeName, "后级");

    // built once per list; a list that changed its count, or another entry, rebuilds it
    auto entry = host.GetCache2("FILTER", "POS_ITEM");
    const int builds = localdb::items::CachedItemIndexBuilds();
    localdb::items::FindCachedItem(entry, 3);
    localdb::items::FindCachedItem(entry, 3);
    EXPECT_EQ(localdb::items::CachedItemIndexBuilds(), builds);
    entry->GetData()->Add(dao->Read(6));
    ASSERT_TRUE(localdb::items::FindCachedItem(entry, 6));
    EXPECT_EQ(localdb::items::CachedItemIndexBuilds(), builds + 1);
    EXPECT_FALSE(localdb::items::FindCachedItem(nullptr, 6));
}
