// Store matrices and their details on the real database: the tenant list that skips the stock
// figures, the NULL rules, the details written by the master and the number lists.
#include "ItemsTest.h"
#include "config/TenantLists.h"
#include "localdb/items/ItemMatrixFBDao.h"
#include "localdb/items/StoreMatrixFBDao.h"

#include <gtest/gtest.h>

using namespace itemstest;

namespace {

// Builds a record in which the stock fields, the price and the flags set here differ from zero and
// false, so a column that a read skips shows up as a default value. The sale-enabled, sale-ceased
// and request flags stay at their defaults; tests that need them set them before saving.
std::unique_ptr<model::TStoreMatrix> Matrix(const std::string &book, int item, int branch)
{
    auto m = std::make_unique<model::TStoreMatrix>();
    m->SystemBookCode = book;
    m->ItemNum = item;
    m->BranchNum = branch;
    m->StoreMatrixBaseStock = 5;
    m->StoreMatrixReorderQty = 7;
    m->StoreMatrixLocation = "A-1";
    // The blanks around this text, and around the one in StoreMatrixExtend2, are there to show
    // whether saving or reading trims.
    m->StoreMatrixPurchaseScope = " 全部 ";
    m->StoreMatrixSleepFlag = 3;
    m->StoreMatrixRegularPrice = 9.5;
    m->StoreMatrixPriceEnabled = true;
    m->StoreMatrixManage = true;
    m->StoreMatrixExtend2 = " x ";
    return m;
}

// Adds a detail to the master's own list and copies the three key fields from the master as they
// are now. Set the master's key first, since a later change to it would not reach the details
// already added.
void AddDetail(model::TStoreMatrix &m, int matrixNum, double qty)
{
    model::TStoreMatrixDetail *d = m.GetStoreMatrixDetailList()->Add();
    d->SystemBookCode = m.SystemBookCode;
    d->ItemNum = m.ItemNum;
    d->BranchNum = m.BranchNum;
    d->ItemMatrixNum = matrixNum;
    d->StoreMatrixDetailCustOrderQty = qty;
}

} // namespace

class StoreMatrixTest : public ItemsTest
{
protected:
    void SetUp() override
    {
        // The base set-up runs before the DAO is built on Session(). A failed ASSERT_TRUE here
        // makes gtest skip the test body, so no test runs with an empty dao.
        ItemsTest::SetUp();
        dao = localdb::CoStoreMatrixFBDao::Create(Session(), "Firebird");
        ASSERT_TRUE(dao);
    }
    std::shared_ptr<localdb::IStoreMatrixFBDao> dao;
};

TEST_F(StoreMatrixTest, ListedTenantsReadNoStockFiguresAndTheFlagsFollowTheirNullRules)
{
    // The two rows differ in nothing but the book, so any difference between the reads below comes
    // from the tenant.
    for (const char *book : {"1001", "66600"}) {
        auto m = Matrix(book, 1, 7);
        // A real time is set so that the zero read back later shows the column was skipped, not
        // that there was nothing to write.
        m->StoreMatrixLastEditTime = core::StrToDateTime("2024-01-02 03:04:05");
        dao->Save(*m);
    }
    auto plain = dao->Read(1, " 1001 ", 7); // the key's book is trimmed
    ASSERT_TRUE(plain);
    EXPECT_DOUBLE_EQ(plain->StoreMatrixBaseStock, 5);
    EXPECT_DOUBLE_EQ(plain->StoreMatrixReorderQty, 7);
    EXPECT_EQ(plain->StoreMatrixLocation, "A-1");
    EXPECT_EQ(plain->StoreMatrixPurchaseScope, " 全部 ") << "untrimmed both ways";
    EXPECT_EQ(plain->StoreMatrixSleepFlag, 3);
    EXPECT_EQ(plain->StoreMatrixExtend2, " x ");
    EXPECT_DOUBLE_EQ(plain->StoreMatrixRegularPrice, 9.5);
    EXPECT_EQ(plain->StoreMatrixLastEditTime.Value(), 0) << "the edit time is never written";
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM store_matrix WHERE store_matrix_last_edit_time IS NULL"),
              2);

    auto listed = dao->Read(1, "66600", 7);
    ASSERT_TRUE(listed);
    // The row was saved with 5 and 7 like the other one. These zeros come from the read, as the
    // DAO with another list shows below by getting 5 from the same row.
    EXPECT_DOUBLE_EQ(listed->StoreMatrixBaseStock, 0);
    EXPECT_DOUBLE_EQ(listed->StoreMatrixReorderQty, 0);
    EXPECT_EQ(listed->StoreMatrixLocation, "");
    EXPECT_EQ(listed->StoreMatrixPurchaseScope, "");
    EXPECT_EQ(listed->StoreMatrixSleepFlag, 0);
    EXPECT_DOUBLE_EQ(listed->StoreMatrixRegularPrice, 9.5) << "prices are read for every tenant";

    // the list is the creator's: another list reads 66600's stock figures
    config::TTenantLists lists;
    // The roles are swapped: 1001 is now listed and 66600 is not, so the same two rows give 5 and
    // 0 the other way round.
    lists.Set(config::tenantlist::StoreMatrixNoStock, {"1001"});
    auto other = localdb::CoStoreMatrixFBDao::Create(Session(), "Firebird", lists);
    EXPECT_DOUBLE_EQ(other->Read(1, "66600", 7)->StoreMatrixBaseStock, 5);
    EXPECT_DOUBLE_EQ(other->Read(1, "1001", 7)->StoreMatrixBaseStock, 0);

    // manage NULL reads true, sale-enabled NULL false (older files hold NULLs in both)
    Exec("ALTER TABLE store_matrix ALTER COLUMN store_matrix_manage DROP NOT NULL");
    // Without a WHERE clause this hits the rows of both tenants. It works for the manage column
    // because NOT NULL was dropped just before.
    Exec("UPDATE store_matrix SET store_matrix_manage = NULL, store_matrix_sale_enabled = NULL");
    auto nulls = dao->Read(1, "1001", 7);
    EXPECT_TRUE(nulls->StoreMatrixManage);
    EXPECT_FALSE(nulls->StoreMatrixSaleEnabled);
    EXPECT_FALSE(nulls->StoreMatrixRquestEnabled);

    // sale-ceased rows need the sale-enabled flag too, and come as short records
    for (int item : {2, 3}) {
        auto m = Matrix("1001", item, 7);
        m->StoreMatrixSaleCeaseFlag = true;
        // Both items are sale-ceased but item 2 alone is sale-enabled, so the finder must return
        // one row out of two.
        m->StoreMatrixSaleEnabled = item == 2;
        dao->Save(*m);
    }
    auto ceased = dao->FindSaleCeasedByBranch("1001", 7);
    ASSERT_EQ(ceased->Count(), 1);
    EXPECT_EQ(ceased->GetItems(0)->ItemNum, 2);
    EXPECT_TRUE(ceased->GetItems(0)->StoreMatrixSaleCeaseFlag);
    EXPECT_TRUE(ceased->GetItems(0)->StoreMatrixSaleEnabled);
    // The row was saved with price 9.5 and manage true. Zero and false here mean that the short
    // record leaves these fields at their defaults, so such a record must not be taken for a full
    // one.
    EXPECT_DOUBLE_EQ(ceased->GetItems(0)->StoreMatrixRegularPrice, 0);
    EXPECT_FALSE(ceased->GetItems(0)->StoreMatrixManage);
    // Branch 7 of book 1001 holds items 1, 2 and 3; the count over the whole table adds item 1 of
    // book 66600.
    EXPECT_EQ(dao->FindByBranch("1001", 7)->Count(), 3);
    EXPECT_EQ(dao->FindAll()->Count(), 4);
    model::TPosItem item1;
    item1.ItemNum = 1;
    // The look-up by item crosses books: item 1 is stored once under 1001 and once under 66600.
    EXPECT_EQ(dao->FindByItem(item1)->Count(), 2);
}

TEST_F(StoreMatrixTest, TheMasterWritesItsDetailsByTheirOwnKeysAndDeleteAllEmptiesBoth)
{
    auto matrixDao = localdb::CoItemMatrixFBDao::Create(Session(), "Firebird");
    // Item matrices 1 and 2 of item 5 are stored first, so that the two details added below have
    // their counterparts in the table.
    for (int num : {1, 2}) {
        model::TItemMatrix im;
        im.ItemNum = 5;
        im.ItemMatrixNum = num;
        matrixDao->Save(im);
    }
    auto m = Matrix("1001", 5, 7);
    AddDetail(*m, 1, 1.5);
    AddDetail(*m, 2, 2.5);
    dao->Save(*m);
    // One master row and two detail rows make 3, so a single Save of the master wrote its details
    // too.
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM store_matrix")
                  + Scalar("SELECT COUNT(*) FROM store_matrix_detail"),
              3);
    EXPECT_TRUE(dao->Read(5, "1001", 7)->PeekStoreMatrixDetailList() == nullptr
                || dao->Read(5, "1001", 7)->PeekStoreMatrixDetailList()->Count() == 0)
        << "a read never fills the details";

    // Index 1 is the second detail, the one with matrix number 2; its quantity goes from 2.5 to 9.
    m->GetStoreMatrixDetailList()->GetItems(1)->StoreMatrixDetailCustOrderQty = 9;
    m->StoreMatrixRegularPrice = 11;
    EXPECT_THROW(dao->Save(*m), std::exception) << "the master's key is taken";
    // The same record that Save refused is accepted here: the price and the changed detail are
    // both written, and the detail count stays at 2, so existing details are not doubled.
    dao->SaveOrUpdate(*m);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM store_matrix_detail"), 2);
    // The cast makes the quantity a whole number for Scalar; 9 loses nothing by it.
    EXPECT_EQ(Scalar("SELECT CAST(detail_cust_order_qty AS INTEGER) FROM store_matrix_detail "
                     "WHERE item_matrix_num = 2"),
              9);
    EXPECT_DOUBLE_EQ(dao->Read(5, "1001", 7)->StoreMatrixRegularPrice, 11);

    auto details = localdb::CoStoreMatrixDetailFBDao::Create(Session(), "Firebird");
    // The master record itself serves as the key and finds both of its details, while the item
    // matrix below finds just the one with its number.
    EXPECT_EQ(details->FindByBranch(*m)->Count(), 2);
    model::TItemMatrix second;
    second.ItemNum = 5;
    second.ItemMatrixNum = 2;
    EXPECT_EQ(details->FindByItemMatrix(second)->Count(), 1);
    EXPECT_TRUE(details->Exists(" 1001", 5, 7, 1));

    EXPECT_THROW(dao->Delete(*m), std::exception) << "details still refer to it";
    // Unlike Delete of one master, DeleteAll gets past the reference from the details, and both
    // tables end up empty.
    dao->DeleteAll();
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM store_matrix"), 0);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM store_matrix_detail"), 0);
}

TEST_F(StoreMatrixTest, NumberListsCountsAndTheOtherBranchQuestion)
{
    // The entries are item, branch and not-store value. The first one names std::tuple and thereby
    // fixes the type for the others. Items 3 and 2 carry the value 1, item 1 carries 2 and item 4
    // carries 0, which gives the count of 2 below.
    for (auto [item, branch, notStore] : {std::tuple{3, 7, 1}, {1, 7, 2}, {2, 7, 1}, {4, 7, 0}}) {
        auto m = Matrix("1001", item, branch);
        m->StoreMatrixSaleNoStoreItem = notStore;
        dao->Save(*m);
    }
    EXPECT_EQ(dao->CountNotStoreItems(" 1001 ", 7), 2) << "the value 2 does not count";
    auto notStore = dao->FindNotStoreItemNums("1001", 7);
    EXPECT_EQ(notStore.Count(), 2u);
    // The number lists hold item numbers as text, so look-ups in them need a string.
    EXPECT_TRUE(notStore.Contains("3"));
    EXPECT_FALSE(notStore.Contains("1"));
    auto nums = dao->FindItemNumsByBranch("1001", 7);
    EXPECT_EQ(nums.Count(), 4u);
    EXPECT_TRUE(nums.Contains("4"));
    EXPECT_EQ(dao->FindItemNumsByBranch(" 1001", 7).Count(), 0u) << "bound untrimmed";

    // So far the rows are all in branch 7; the row saved next puts item 3 in branch 8 and turns
    // the answer to true.
    EXPECT_FALSE(dao->ExistsOtherBranch("1001", 7));
    dao->Save(*Matrix("1001", 3, 8));
    EXPECT_TRUE(dao->ExistsOtherBranch(" 1001 ", 7));

    // Save leaves the edit time NULL, so the maximum over these rows is NULL and is returned as
    // zero. A book without rows gives the same zero at the end.
    EXPECT_EQ(dao->FindMaxLastEditTime("1001").Value(), 0);
    // Set by SQL because the DAO does not write this column.
    Exec("UPDATE store_matrix SET store_matrix_last_edit_time = '2024-03-04 05:06:07' WHERE "
         "item_num = 2");
    EXPECT_EQ(core::FormatDateTime("yyyy-mm-dd hh:nn:ss", dao->FindMaxLastEditTime("1001")),
              "2024-03-04 05:06:07");
    EXPECT_EQ(dao->FindMaxLastEditTime("9999").Value(), 0);
}
