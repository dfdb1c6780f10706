// The local item-category service: the tenant document read into categories in document order,
// the empty list of a tenant without it, the reader's error for a document that is not XML,
// the refused write, and the factory handing the service out once registered.
#include "ItemsTest.h"

#include "localdb/factory/ServiceFactories.h"
#include "localdb/items/LocalPOSItemCategoryService.h"
#include "localdb/retail/BookResourceFBDao.h"
#include "services/context/HostContext.h"
#include "support/TestHost.h"

#include <gtest/gtest.h>

namespace {

using localdb::TLocalPOSItemCategoryService;

class ItemCategoryServiceTest : public itemstest::ItemsTest
{
protected:
    void SetUp() override
    {
        ItemsTest::SetUp();
        for (const char *book : {"1001", "2002"})
            Exec(std::string("INSERT INTO system_book (system_book_code, book_name) VALUES ('") +
                 book + "', '测试')");
    }
    void StoreDocument(const std::string &book, const std::string &text)
    {
        model::TBookResource row;
        row.BookCode = book;
        row.BookResourceName = "商品类别";
        row.BookResourceParam = text;
        localdb::CoBookResourceFBDao::Create(Session(), "Firebird")->SaveOrUpdate(row);
    }
};

TEST_F(ItemCategoryServiceTest, LoadReadsTheTenantsCategoriesInDocumentOrder)
{
    TLocalPOSItemCategoryService service(pool.get());
    auto none = service.Load("1001");
    ASSERT_TRUE(none);
    EXPECT_EQ(none->Count(), 0);

    StoreDocument("1001",
                  "<商品类别列表><商品类别 商品类别编码=\"03\"><商品类别名称>水果</商品类别名称>"
                  "</商品类别><!-- 停用的类别 --><商品类别 商品类别编码=\"01\">"
                  "<商品类别名称>蔬菜</商品类别名称></商品类别><商品类别 商品类别编码=\"02\">"
                  "<商品类别名称>熟食</商品类别名称></商品类别></商品类别列表>");
    StoreDocument("2002", "<商品类别列表><商品类别 商品类别编码=\"09\"/></商品类别列表>");
    auto read = service.Load("1001");
    ASSERT_EQ(read->Count(), 3);
    EXPECT_EQ(read->GetItems(0)->PosItemCategoryCode, "03");
    EXPECT_EQ(read->GetItems(0)->PosItemCategoryName, "水果");
    EXPECT_EQ(read->GetItems(1)->PosItemCategoryCode, "01");
    EXPECT_EQ(read->GetItems(2)->PosItemCategoryName, "熟食");
    EXPECT_EQ(service.Load("2002")->Count(), 1);

    // a document that is not XML is the reader's error, not an empty list
    StoreDocument("1001", "不是XML");
    EXPECT_ANY_THROW(service.Load("1001"));

    try {
        model::TPosItemCategoryArray list;
        service.SaveOrUpdate("1001", &list);
        ADD_FAILURE() << "not refused";
    } catch (const std::exception &error) {
        EXPECT_STREQ(error.what(), "TLocalPOSItemCategoryService接口尚未实现！");
    }
}

TEST(ItemCategoryFactoryTest, TheFactoryHandsOutTheLocalServiceOnceRegistered)
{
    testsupport::TestHost host;
    services::SetHost(&host);
    localdb::RegisterLocalPOSItemCategoryService();
    EXPECT_NE(dynamic_cast<TLocalPOSItemCategoryService *>(
                  localdb::GetPOSItemCategoryService().get()),
              nullptr);
    localdb::UnregisterLocalPOSItemCategoryService();
    services::SetHost(nullptr);
}

} // namespace
