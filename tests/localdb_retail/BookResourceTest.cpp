/*
 * Exercises the book resource table both through its DAO and through the local service that
 * applies downloads to it. A test seeds local rows, hands Synchronize a built package and reads
 * the rows back, so that kept, replaced and dropped rows can be told apart by their text. The
 * package's digest decides whether it is applied, so a test picks a new or a repeated digest to
 * steer the call.
 */
#include "RetailTest.h"
#include "core/Exception.h"
#include "localdb/retail/BookResourceFBDao.h"
#include "localdb/retail/LocalBookResourceService.h"
#include "model/sync.h"

namespace retailtest {
namespace {

std::unique_ptr<model::TBookResource> Resource(const std::string &name, const std::string &text)
{
    auto r = std::make_unique<model::TBookResource>();
    r->BookCode = "1001";
    r->BookResourceName = name;
    r->BookResourceParam = text;
    return r;
}

class BookResourceTest : public RetailTest
{
protected:
    localdb::TBookResourceFBDao dao() { return localdb::TBookResourceFBDao(Session(), "Firebird"); }

    // Each entry has its own outcome: the first replaces a seeded row, the blank one is not
    // stored, and the receipt report loses to the local row.
    std::unique_ptr<model::TSynchBasic> Download(const std::string &digest)
    {
        auto synch = std::make_unique<model::TSynchBasic>();
        synch->SystemBookCode = "1001";
        synch->BranchNum = 7;
        synch->SynchBasicItemName = "BOOK_RESOURCE";
        synch->SynchBasicDigest = digest;
        auto *list = synch->GetBookResouseList();
        list->Add(Resource("零售前台销售参数", "<new/>"));
        list->Add(Resource("空白", " \r\n"));
        list->Add(Resource(localdb::kSaleReceiptReport, "<downloaded/>"));
        return synch;
    }

    // Two of these rows outlive a download, LOCALORDER_PAY_DICOUNT and the receipt report. The
    // other two do not: one is replaced, and the other is removed because the package has no entry
    // for it.
    void SeedLocal()
    {
        dao().Save(*Resource("零售前台销售参数", "<old/>"));
        dao().Save(*Resource("商品项目参数", "<gone/>"));
        dao().Save(*Resource("LOCALORDER_PAY_DICOUNT", "{kept}"));
        dao().Save(*Resource(localdb::kSaleReceiptReport, "<local/>"));
    }
};

TEST_F(BookResourceTest, KeysAndTextsAreTrimmed)
{
    dao().Save(*Resource("  名称 ", "\r\n<doc/>  "));
    auto back = dao().Read("1001 ", "名称  ");
    ASSERT_TRUE(back);
    EXPECT_EQ(back->BookResourceName, "名称");
    EXPECT_EQ(back->BookResourceParam, "<doc/>");
    EXPECT_TRUE(dao().Exists("1001", "名称"));
    model::TSystemBook book;
    book.BookCode = "1001";
    EXPECT_EQ(dao().FindBySystemBook(book)->Count(), 1);

    localdb::TLocalBookResourceService service(pool.get());
    auto changed = Resource("名称", "<v2/>");
    // The service hands back a separate record, so the caller still owns and may reuse the one it
    // passed in.
    auto copy = service.SaveOrUpdate(changed.get());
    EXPECT_NE(copy.get(), changed.get());
    EXPECT_EQ(service.Read("1001", "名称")->BookResourceParam, "<v2/>");
    service.Remove(changed.get());
    EXPECT_FALSE(service.Read("1001", "名称"));
    EXPECT_THROW(service.FindAll("1001"), core::Exception);
}

TEST_F(BookResourceTest, SynchronizeReplacesAllButLocalResources)
{
    SeedLocal();
    localdb::TLocalBookResourceService service(pool.get());
    service.Synchronize(Download("D1").get());

    EXPECT_EQ(service.Read("1001", "零售前台销售参数")->BookResourceParam, "<new/>");
    EXPECT_FALSE(service.Read("1001", "商品项目参数"));
    EXPECT_FALSE(service.Read("1001", "空白"));
    EXPECT_EQ(service.Read("1001", "LOCALORDER_PAY_DICOUNT")->BookResourceParam, "{kept}");
    EXPECT_EQ(service.Read("1001", localdb::kSaleReceiptReport)->BookResourceParam, "<local/>");
    EXPECT_NE(LogText().find("完成插入账套资源数据"), std::string::npos);

    // the same digest: nothing is written
    dao().Delete(*Resource("零售前台销售参数", ""));
    // The row deleted just above is the probe: applying the package again would bring it back.
    service.Synchronize(Download("D1").get());
    EXPECT_FALSE(service.Read("1001", "零售前台销售参数"));
}

TEST_F(BookResourceTest, FailedSynchronizeKeepsResourcesAndDigest)
{
    SeedLocal();
    localdb::TLocalBookResourceService service(pool.get());
    service.Synchronize(Download("D1").get());
    auto broken = Download("D2");
    // A kept local row already has this name when the package is inserted, so the whole call
    // fails. A new digest is needed here, because with D1 the package would be skipped and nothing
    // would throw.
    broken->GetBookResouseList()->Add(Resource("LOCALORDER_PAY_DICOUNT", "{clash}"));
    EXPECT_ANY_THROW(service.Synchronize(broken.get()));
    EXPECT_EQ(service.Read("1001", "零售前台销售参数")->BookResourceParam, "<new/>");
    // The digest must stay at D1 together with the rows; if D2 were recorded, a later attempt with
    // the same package would be skipped.
    EXPECT_EQ(localdb::retail::ReadDigest(Session(), "1001", 7, "BOOK_RESOURCE_DIGEST").Text, "D1");
}

} // namespace
} // namespace retailtest
