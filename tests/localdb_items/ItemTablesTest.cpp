// The item's companion tables on the real database: barcodes, grades, kits, commissions and
// the two matrix tables, each with the rules its rows are read and written by.
#include "ItemsTest.h"
#include "localdb/items/ItemBarFBDao.h"
#include "localdb/items/ItemMatrixFBDao.h"
#include "localdb/items/PosItemGradeFBDao.h"
#include "localdb/items/PosItemKitFBDao.h"

#include <gtest/gtest.h>

using namespace itemstest;

namespace {

std::unique_ptr<model::TItemBar> Bar(int item, int num, const std::string &code)
{
    auto bar = std::make_unique<model::TItemBar>();
    bar->ItemNum = item;
    bar->ItemBarNum = num;
    bar->SystemBookCode = "1001";
    bar->ItemBarCode = code;
    bar->ItemBarCreateDate = core::StrToDateTime("2024-05-06 18:30:00");
    bar->ItemBarRate = 2.5;
    return bar;
}

std::unique_ptr<model::TPosItem> ItemNum(int num)
{
    auto item = std::make_unique<model::TPosItem>();
    item->ItemNum = num;
    return item;
}

} // namespace

class ItemTablesTest : public ItemsTest
{
protected:
    void SetUp() override
    {
        ItemsTest::SetUp();
        bars = localdb::CoItemBarDao::Create(Session(), "Firebird");
        grades = localdb::CoPosItemGradeDao::Create(Session(), "Firebird");
        kits = localdb::CoPosItemKitFBDao::Create(Session(), "Firebird");
        commissions = localdb::CoSaleCommissionFBDao::Create(Session(), "Firebird");
        matrices = localdb::CoItemMatrixFBDao::Create(Session(), "Firebird");
        extensions = localdb::CoPosItemMatrixDao::Create(Session(), "Firebird");
        ASSERT_TRUE(bars && grades && kits && commissions && matrices && extensions);
    }
    //! Items 7 and 12 of tenant 1001, item 20 of tenant 2002.
    void SeedItems()
    {
        for (int num : {7, 12, 20}) {
            auto item = MakeItem(num, 1, "商品" + std::to_string(num));
            if (num == 20)
                item->SystemBookCode = "2002";
            Items()->Save(*item, true);
        }
    }

    std::shared_ptr<localdb::IItemBarDao> bars;
    std::shared_ptr<localdb::IPosItemGradeDao> grades;
    std::shared_ptr<localdb::IPosItemKitFBDao> kits;
    std::shared_ptr<localdb::ISaleCommissionFBDao> commissions;
    std::shared_ptr<localdb::IItemMatrixFBDao> matrices;
    std::shared_ptr<localdb::IPosItemMatrixDao> extensions;
};

TEST_F(ItemTablesTest, FactoriesAnswerOnlyForFirebirdExactly)
{
    EXPECT_FALSE(localdb::CoItemBarDao::Create(Session(), "firebird"));
    EXPECT_FALSE(localdb::CoPosItemGradeDao::Create(Session(), "MSSQL"));
    EXPECT_FALSE(localdb::CoPosItemKitFBDao::Create(Session(), ""));
    EXPECT_FALSE(localdb::CoPosItemMatrixDao::Create(Session(), "Firebird "));
}

TEST_F(ItemTablesTest, BarcodesKeepTheDateAloneAndComeInTheOrdersTheBulkReadsNeed)
{
    // a barcode saved at 18:30 reads back at midnight of its day
    bars->Save(*Bar(7, 1, "A1"));
    auto read = bars->Read(7, 1);
    ASSERT_TRUE(read);
    EXPECT_EQ(core::FormatDateTime("yyyy-mm-dd hh:nn:ss", read->ItemBarCreateDate),
              "2024-05-06 00:00:00");
    EXPECT_DOUBLE_EQ(read->ItemBarRate, 2.5);
    EXPECT_TRUE(bars->Exists(7, 1));
    EXPECT_FALSE(bars->Exists(7, 2));
    EXPECT_THROW(bars->Save(*Bar(7, 1, "A1")), std::exception) << "the key is taken";

    // Update changes the row of the key; SaveOrUpdate never adds a second one
    auto changed = Bar(7, 1, " B1 ");
    bars->SaveOrUpdate(*changed);
    EXPECT_EQ(bars->Read(7, 1)->ItemBarCode, "B1");
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM item_bar"), 1);

    for (auto [item, num] : {std::pair{7, 3}, {12, 1}, {12, 3}, {12, 2}})
        bars->Save(*Bar(item, num, "X" + std::to_string(item) + "-" + std::to_string(num)));
    auto byBook = bars->FindBySystemBook("1001");
    std::vector<std::pair<int, int>> order;
    for (int i = 0; i < byBook->Count(); ++i)
        order.emplace_back(byBook->GetItems(i)->ItemNum, byBook->GetItems(i)->ItemBarNum);
    const std::vector<std::pair<int, int>> expected = {{12, 3}, {12, 2}, {12, 1}, {7, 3}, {7, 1}};
    EXPECT_EQ(order, expected);
    EXPECT_EQ(bars->FindBySystemBook(" 1001")->Count(), 0) << "the book is bound untrimmed";

    // an item without barcodes gives an empty array, never null
    auto none = bars->FindByItem(*ItemNum(99));
    ASSERT_TRUE(none);
    EXPECT_EQ(none->Count(), 0);
    EXPECT_EQ(bars->FindByItem(*ItemNum(12))->Count(), 3);

    // management templates: a barcode once however many templates name its item; items in
    // no template not at all
    Exec("INSERT INTO management_template_detail (item_num, management_template_num) VALUES (12, "
         "1)");
    Exec("INSERT INTO management_template_detail (item_num, management_template_num) VALUES (12, "
         "2)");
    auto templated = bars->FindByManagementTemplate("1001");
    ASSERT_EQ(templated->Count(), 3);
    for (int i = 0; i < templated->Count(); ++i)
        EXPECT_EQ(templated->GetItems(i)->ItemNum, 12);

    // Refresh of a row deleted meanwhile gives null; DeleteByItem and DeleteAll
    auto held = bars->Read(7, 3);
    bars->Delete(*held);
    bars->Refresh(held);
    EXPECT_FALSE(held);
    bars->DeleteByItem(*ItemNum(12));
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM item_bar"), 1);
    bars->DeleteAll();
    EXPECT_EQ(bars->FindAll()->Count(), 0);
}

TEST_F(ItemTablesTest, GradesFillTheirPinyinReadFlagsByValueAndKeepTheWholeNumber)
{
    const std::int64_t big = 3000000000LL; // above 2^31
    auto apple = MakeGrade(big, 3, "红富士苹果");
    apple->ItemGradeUnit = " 斤 ";
    grades->Save(*apple);
    grades->Save(*MakeGrade(31, 3, "小果"));

    // the pinyin is filled in the record only; the unit is stored as the record held it
    auto read = grades->Read(big);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->ItemGradeNum, big);
    EXPECT_EQ(read->ItemGradePinyin, "HFSPG");
    EXPECT_EQ(Text("SELECT item_grade_pinyin FROM pos_item_grade WHERE "
                   "item_grade_num = 3000000000"),
              "")
        << "the stored pinyin stays empty";
    EXPECT_EQ(Text("SELECT item_grade_unit FROM pos_item_grade WHERE item_grade_num = 3000000000"),
              " 斤 ");
    EXPECT_EQ(read->ItemGradeUnit, "斤") << "read trimmed";

    // the two flags read only by value: NULL leaves them false; the discount flag Save does not
    // write reads true, as the upgrade's backfill makes it
    EXPECT_FALSE(read->ItemGradePackageActived);
    EXPECT_FALSE(read->ItemGradeNonFixedWeight);
    EXPECT_TRUE(read->ItemGradeDiscounted);
    EXPECT_EQ(Scalar("SELECT item_grade_discounted FROM pos_item_grade WHERE item_grade_num = 31"),
              -1)
        << "NULL in the row";
    Exec("UPDATE pos_item_grade SET item_grade_package_actived = -1, item_grade_discounted = 0 "
         "WHERE item_grade_num = 31");
    auto small = grades->Read(31);
    EXPECT_TRUE(small->ItemGradePackageActived);
    EXPECT_FALSE(small->ItemGradeDiscounted);

    // the whole 64-bit number in Exists and SaveOrUpdate: an update, not a second row
    EXPECT_TRUE(grades->Exists(big));
    EXPECT_FALSE(grades->Exists(big - (1LL << 32)));
    apple->ItemGradeName = "富士";
    grades->SaveOrUpdate(*apple);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM pos_item_grade"), 2);
    EXPECT_EQ(grades->Read(big)->ItemGradeName, "富士");
    std::unique_ptr<model::TPosItemGrade> refreshed = MakeGrade(big, 3, "");
    grades->Refresh(refreshed);
    ASSERT_TRUE(refreshed);
    EXPECT_EQ(refreshed->ItemGradeName, "富士");

    // the book order: item descending, grade descending; FindByItem of nothing is empty
    grades->Save(*MakeGrade(40, 12, "十二"));
    auto byBook = grades->FindBySystemBook("1001");
    ASSERT_EQ(byBook->Count(), 3);
    EXPECT_EQ(byBook->GetItems(0)->ItemNum, 12);
    EXPECT_EQ(byBook->GetItems(1)->ItemGradeNum, big);
    EXPECT_EQ(byBook->GetItems(2)->ItemGradeNum, 31);
    EXPECT_EQ(grades->FindByItem(3)->Count(), 2);
    auto none = grades->FindByItem(99);
    ASSERT_TRUE(none);
    EXPECT_EQ(none->Count(), 0);
}

TEST_F(ItemTablesTest, KitsAndCommissionsHaveNoBookColumnAndTheirOwnOrders)
{
    SeedItems();
    for (auto [item, component] : {std::pair{7, 1}, {12, 2}, {12, 3}, {20, 4}}) {
        model::TPosItemKit kit;
        kit.ItemNum = item;
        kit.KitItemNum = component;
        kit.PosItemKitAmount = 1.5;
        kit.SystemBookCode = "1001";
        kit.PosItemKitItemMatrixNum = 9;
        kit.PosItemAmountUnFixed = true;
        kits->Save(kit);
    }
    auto kit = kits->Read(12, 2);
    ASSERT_TRUE(kit);
    EXPECT_EQ(kit->PosItemKitItemMatrixNum, 0);
    EXPECT_EQ(kit->SystemBookCode, "");
    EXPECT_TRUE(kit->PosItemAmountUnFixed);
    EXPECT_DOUBLE_EQ(kit->PosItemKitAmount, 1.5);

    // FindAll item descending; the book's rows leave out items of other books
    auto all = kits->FindAll();
    ASSERT_EQ(all->Count(), 4);
    EXPECT_EQ(all->GetItems(0)->ItemNum, 20);
    EXPECT_EQ(all->GetItems(3)->ItemNum, 7);
    auto byBook = kits->FindBySystemBook("1001");
    ASSERT_EQ(byBook->Count(), 3);
    EXPECT_EQ(byBook->GetItems(0)->ItemNum, 12);
    EXPECT_EQ(byBook->GetItems(2)->ItemNum, 7);

    // management templates: the same rows whatever the book, each row once
    Exec("INSERT INTO management_template_detail (item_num, management_template_num) VALUES (12, "
         "1)");
    Exec("INSERT INTO management_template_detail (item_num, management_template_num) VALUES (12, "
         "2)");
    Exec("INSERT INTO management_template_detail (item_num, management_template_num) VALUES (20, "
         "1)");
    for (const char *book : {"1001", "2002", "nobody"})
        EXPECT_EQ(kits->FindByManagementTemplate(book)->Count(), 3) << book;

    // Update of a key without a row changes nothing; DeleteByItem takes the number
    model::TPosItemKit ghost;
    ghost.ItemNum = 99;
    ghost.KitItemNum = 1;
    kits->Update(ghost);
    EXPECT_FALSE(kits->Exists(99, 1));
    kits->DeleteByItem(12);
    EXPECT_EQ(kits->FindByItem(*ItemNum(12))->Count(), 0);
    kits->DeleteAll();
    EXPECT_EQ(kits->FindAll()->Count(), 0);

    // commissions: ascending where the kits were descending, no book in any read
    for (int item : {20, 7, 12}) {
        model::TSaleCommission rule;
        rule.ItemNum = item;
        rule.SystemBookCode = "1001";
        rule.CommissionType = " 按金额 ";
        rule.CommissionMoney = item;
        rule.CommissionMax = 100;
        commissions->Save(rule);
    }
    auto rules = commissions->FindAll();
    ASSERT_EQ(rules->Count(), 3);
    EXPECT_EQ(rules->GetItems(0)->ItemNum, 7);
    EXPECT_EQ(rules->GetItems(2)->ItemNum, 20);
    EXPECT_EQ(rules->GetItems(0)->CommissionType, "按金额");
    auto ofBook = commissions->FindBySystemBook("1001");
    ASSERT_EQ(ofBook->Count(), 2);
    EXPECT_EQ(ofBook->GetItems(0)->SystemBookCode, "");
    EXPECT_EQ(commissions->FindByItem(*ItemNum(99))->Count(), 0);
    EXPECT_EQ(commissions->FindByItem(*ItemNum(7))->Count(), 1);
    EXPECT_DOUBLE_EQ(Items()->ReadSaleCommission(*ItemNum(12))->CommissionMoney, 12);
}

TEST_F(ItemTablesTest, MatricesCarryTheBookAskedForAndExtensionTextsStayInTheirColumns)
{
    SeedItems();
    for (auto [item, num] : {std::pair{7, 1}, {12, 1}, {20, 1}}) {
        model::TItemMatrix m;
        m.ItemNum = item;
        m.ItemMatrixNum = num;
        m.ItemMatrixBarCode = "M" + std::to_string(item);
        m.ItemMatrix03 = " 红 ";
        m.ItemMatrixDelTag = item == 12; // a deleted tag is read like any other
        m.SystemBookCode = "never written";
        matrices->Save(m);
    }
    auto byBook = matrices->FindBySystemBook("1001");
    ASSERT_EQ(byBook->Count(), 2);
    EXPECT_EQ(byBook->GetItems(0)->ItemNum, 12);
    EXPECT_TRUE(byBook->GetItems(0)->ItemMatrixDelTag);
    for (int i = 0; i < byBook->Count(); ++i)
        EXPECT_EQ(byBook->GetItems(i)->SystemBookCode, "1001");
    auto read = matrices->Read(7, 1);
    EXPECT_EQ(read->SystemBookCode, "");
    EXPECT_EQ(read->ItemMatrix03, "红");
    EXPECT_EQ(matrices->FindAll()->Count(), 3);
    EXPECT_EQ(Items()->FindItemMatrices(12)->Count(), 1);

    // five extension texts, each in its own column after Save and after Update
    model::TPosItemMatrix ext;
    ext.ItemNum = 7;
    ext.SystemBookCode = "1001";
    for (int round = 0; round < 2; ++round) {
        const std::string tag = round == 0 ? "first" : "second";
        ext.ItemExtend11 = " 11-" + tag;
        ext.ItemExtend12 = "12-" + tag;
        ext.ItemExtend13 = "13-" + tag;
        ext.ItemExtend14 = "14-" + tag;
        ext.ItemExtend15 = "15-" + tag + " ";
        if (round == 0)
            extensions->Save(ext);
        else
            extensions->Update(ext);
        for (int column = 11; column <= 15; ++column)
            EXPECT_EQ(Text("SELECT item_extend" + std::to_string(column)
                           + " FROM pos_item_matrix WHERE item_num = 7"),
                      std::to_string(column) + "-" + tag);
    }
    auto byItem = extensions->ReadByItem(*ItemNum(7));
    ASSERT_TRUE(byItem);
    EXPECT_EQ(byItem->ItemExtend15, "15-second");
    EXPECT_FALSE(extensions->ReadByItem(*ItemNum(12)));
    EXPECT_FALSE(extensions->Read(12));
    EXPECT_EQ(extensions->FindBySystemBook("1001")->Count(), 1);
    extensions->DeleteByItem(*ItemNum(7));
    EXPECT_FALSE(extensions->Exists(7));
}
