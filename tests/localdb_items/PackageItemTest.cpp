// Package items made up at a branch, on a real database: the new id, the rows numbered in
// array order, updates and deletes that replace the rows, and the code look-ups.
#include "ItemsTest.h"

#include "localdb/items/PackageItemFBDao.h"

#include <gtest/gtest.h>

#include <regex>

namespace {

std::unique_ptr<model::TPackageItem> MakePackageItem(const std::string &id,
                                                     const std::string &code,
                                                     const std::vector<int> &detailNums,
                                                     int branch = 7)
{
    auto p = std::make_unique<model::TPackageItem>();
    p->PackageItemId = id;
    p->ItemNum = 900;
    p->SystemBookCode = "1001";
    p->BranchNum = branch;
    p->PackageItemCode = code;
    p->DefaultItemPrice = 9.9;
    int item = 1;
    for (int num : detailNums) {
        model::TPackageItemDetail *d = p->GetPackageItemDetails()->Add();
        d->PackageItemId = "SOMETHING ELSE";
        d->PackageItemDetailNum = num;
        d->ItemNum = item++;
        d->PackageItemDetailQty = 1.2345;
        d->PackageItemDetailAssistQty = 0.5;
    }
    return p;
}

class PackageItemTest : public itemstest::ItemsTest
{
protected:
    std::shared_ptr<localdb::IPackageItemDao> Packages()
    {
        return localdb::CoPackageItemDao::Create(Session(), "Firebird");
    }
    //! "num:item" of the stored rows of the id, in number order.
    std::string Rows(const std::string &id)
    {
        return Text("SELECT COALESCE(CAST(LIST(package_item_detail_num || ':' || item_num, ' ') AS "
                    "VARCHAR(1000)), '') "
                    "FROM (SELECT * FROM package_item_detail WHERE package_item_id = '" +
                    id + "' ORDER BY package_item_detail_num)");
    }
};

TEST_F(PackageItemTest, SaveUpdateAndDeleteKeepTheRowsNumberedInArrayOrder)
{
    auto dao = Packages();

    // no id: a new one of 32 hexadecimal digits, left in the record; rows 9, 9, 2 stored 1, 2, 3
    auto p = MakePackageItem("", "P20240001", {9, 9, 2});
    EXPECT_EQ(&dao->Save(*p), p.get());
    EXPECT_TRUE(std::regex_match(p->PackageItemId, std::regex("[0-9A-Fa-f]{32}")))
        << p->PackageItemId;
    const std::string id = p->PackageItemId;
    EXPECT_EQ(Rows(id), "1:1 2:2 3:3");
    EXPECT_EQ((*p->GetPackageItemDetails())[2]->PackageItemId, id);
    EXPECT_EQ((*p->GetPackageItemDetails())[2]->PackageItemDetailNum, 3);
    auto second = MakePackageItem("", "P20240002", {1});
    dao->Save(*second);
    EXPECT_NE(second->PackageItemId, id);

    // read (the id with blanks): the rows come along, the default price is never stored
    auto read = dao->Read(" " + id + " ");
    ASSERT_TRUE(read);
    EXPECT_EQ(read->PackageItemCode, "P20240001");
    EXPECT_EQ(read->DefaultItemPrice, 0);
    ASSERT_EQ(read->GetPackageItemDetails()->Count(), 3);
    EXPECT_DOUBLE_EQ((*read->GetPackageItemDetails())[0]->PackageItemDetailQty, 1.2345);
    EXPECT_TRUE(dao->Exists(id));
    EXPECT_FALSE(dao->Read("NOSUCHID"));

    // a stored id given again fails on the key
    EXPECT_ANY_THROW(dao->Save(*MakePackageItem(id, "DUP", {})));

    // four rows updated to two: exactly two, numbered 1 and 2
    auto four = MakePackageItem(id, "P20240001", {1, 2, 3, 4});
    dao->Update(*four);
    EXPECT_EQ(Rows(id), "1:1 2:2 3:3 4:4");
    auto two = MakePackageItem(id, "P20240009", {7, 7});
    dao->SaveOrUpdate(*two);
    EXPECT_EQ(Rows(id), "1:1 2:2");
    EXPECT_EQ(dao->Read(id)->PackageItemCode, "P20240009");

    // FindAll gives both with their rows; Refresh reads again and gives null once gone
    auto all = dao->FindAll();
    ASSERT_EQ(all->Count(), 2);
    std::unique_ptr<model::TPackageItem> held = dao->Read(id);
    dao->Delete(*held);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM package_item_detail WHERE package_item_id = '" + id +
                     "'"),
              0);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM package_item"), 1);
    dao->Refresh(held);
    EXPECT_FALSE(held);

    EXPECT_FALSE(localdb::CoPackageItemDao::Create(Session(), "MySQL"));
}

TEST_F(PackageItemTest, CodeLookUpsAndTheRowObject)
{
    auto dao = Packages();
    dao->Save(*MakePackageItem("A1", "P20240001", {1}));
    dao->Save(*MakePackageItem("A2", "P20240002", {1, 2}, 2));
    dao->Save(*MakePackageItem("A3", "Q1", {}));

    // the greatest code of a prefix, over every branch; none gives the empty text
    EXPECT_EQ(dao->FindMaxCode("P2024"), "P20240002");
    EXPECT_EQ(dao->FindMaxCode("Q"), "Q1");
    EXPECT_EQ(dao->FindMaxCode("X"), "");

    // by code at a branch (book and code trimmed); a code of another branch is nothing here
    auto found = dao->FindByCode(" 1001 ", 7, "P20240001 ");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->PackageItemId, "A1");
    EXPECT_EQ(found->GetPackageItemDetails()->Count(), 1);
    EXPECT_FALSE(dao->FindByCode("1001", 7, "P20240002"));
    EXPECT_TRUE(dao->FindByCode("1001", 2, "P20240002"));

    // the row object on its own: its key, its update of item and quantities, both finders
    auto rows = localdb::CoPackageItemDetailDao::Create(Session(), "Firebird");
    auto row = rows->Read(" A2 ", 2);
    ASSERT_TRUE(row);
    row->ItemNum = 77;
    row->PackageItemDetailAssistQty = 3.25;
    rows->SaveOrUpdate(*row);
    EXPECT_EQ(rows->Read("A2", 2)->ItemNum, 77);
    EXPECT_DOUBLE_EQ(rows->Read("A2", 2)->PackageItemDetailAssistQty, 3.25);
    model::TPackageItem blanks;
    blanks.PackageItemId = " A2";
    EXPECT_EQ(rows->FindByPackageItem(blanks)->Count(), 2);
    EXPECT_EQ(rows->FindDetails(blanks)->Count(), 0); // the id bound as it is
    blanks.PackageItemId = "A2";
    EXPECT_EQ(rows->FindDetails(blanks)->Count(), 2);
    rows->Delete(*row);
    EXPECT_FALSE(rows->Exists("A2", 2));
    std::unique_ptr<model::TPackageItemDetail> gone = std::move(row);
    rows->Refresh(gone);
    EXPECT_FALSE(gone);
    // a row of no package item fails on the reference
    model::TPackageItemDetail orphan;
    orphan.PackageItemId = "NONE";
    orphan.PackageItemDetailNum = 1;
    orphan.ItemNum = 1;
    EXPECT_ANY_THROW(rows->Save(orphan));
}

} // namespace
