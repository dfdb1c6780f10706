// The agreed prices of clients: the table's keys, trimmed texts, decimal prices and finders,
// and the download's replacement of every book's prices in one transaction under the digest.
#include "ItemsTest.h"

#include "localdb/stock/LocalStoreItemClientService.h"
#include "localdb/stock/StoreItemClientFBDao.h"
#include "model/sync.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

using localdb::TLocalStoreItemClientService;

// Builds a price record without storing it. The four prices are derived from one and all differ:
// 12.3456 gives latest 13.3456, highest 14.3456 and lowest 11.3456, so a mix-up of columns would
// show in a test.
std::unique_ptr<model::TStoreItemClient>
MakePrice(const std::string &fid, int item, double price, int branch = 7,
          const std::string &book = "1001")
{
    auto p = std::make_unique<model::TStoreItemClient>();
    p->ClientFid = fid;
    p->ItemNum = item;
    p->SystemBookCode = book;
    p->BranchNum = branch;
    p->StoreItemClientAgreementPrice = price;
    p->StoreItemClientLastestPrice = price + 1;
    p->StoreItemClientMaxPrice = price + 2;
    p->StoreItemClientMinPrice = price - 1;
    // The blanks on both sides are deliberate: the table test expects the memo back without them.
    p->StoreItemClientMemo = " 协议 ";
    return p;
}

// Prices refer to clients, so C1 to C3 exist before each test. Prices() works on the table
// directly, while the download tests go through the service and then check the row count and the
// stored digest.
class StoreItemClientTest : public itemstest::ItemsTest
{
protected:
    void SetUp() override
    {
        ItemsTest::SetUp();
        for (const char *fid : {"C1", "C2", "C3"})
            AddClient(fid);
    }
    // Also called in the middle of the download test, to make a client known that was missing at
    // first.
    void AddClient(const std::string &fid)
    {
        Exec("INSERT INTO pos_client (client_fid, system_book_code, branch_num, client_name, "
             "client_pinyin, client_phone, client_usual_discount, client_price_level, "
             "client_acct_no, client_credit_limit, client_tax1_exemption, client_tax2_exemption, "
             "client_flag, client_del_tag) VALUES ('" +
             fid + "', '1001', 7, '客户" + fid + "', 'kh', '1', 0, 1, 'A" + fid +
             "', 0, 0, 0, 0, 0)");
    }
    std::shared_ptr<localdb::IStoreItemClientFBDao> Prices()
    {
        return localdb::CoStoreItemClientFBDao::Create(Session(), "Firebird");
    }
    // Only the header of a download; the test adds the prices. The item name must match the one in
    // StoredDigest, which looks for it with _DIGEST appended.
    static std::unique_ptr<model::TSynchBasic> Download(const std::string &digest)
    {
        auto data = std::make_unique<model::TSynchBasic>();
        data->SystemBookCode = "1001";
        data->BranchNum = 7;
        data->SynchBasicItemName = "客户协议价";
        data->SynchBasicDigest = digest;
        return data;
    }
    std::string StoredDigest()
    {
        return Text("SELECT COALESCE(MAX(CAST(branch_resource_param AS VARCHAR(100))), '<none>') FROM branch_resource "
                    "WHERE branch_resource_name = '客户协议价_DIGEST'");
    }
    // Counts across all books and branches, so leftovers of another book are noticed.
    long long Rows() { return Scalar("SELECT COUNT(*) FROM store_item_client"); }
};

TEST_F(StoreItemClientTest, TableKeepsDecimalPricesTrimmedTextsAndItsFinders)
{
    // The client id is stored with blanks around it and read back below as plain C1.
    Prices()->Insert(*MakePrice(" C1 ", 10, 12.3456));
    Prices()->Insert(*MakePrice("C1", 11, 5, 8));
    Prices()->Insert(*MakePrice("C2", 10, 7, 7, "2002"));

    auto read = Prices()->Read("C1", 10, "1001", 7);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->ClientFid, "C1");
    EXPECT_DOUBLE_EQ(read->StoreItemClientAgreementPrice, 12.3456);
    EXPECT_DOUBLE_EQ(read->StoreItemClientMinPrice, 11.3456);
    EXPECT_EQ(read->StoreItemClientMemo, "协议");
    // Reads the column as text, past the DAO, to show that exactly four decimals are stored.
    EXPECT_EQ(Text("SELECT client_agreement_price FROM store_item_client WHERE item_num = 10 "
                   "AND client_fid = 'C1'"),
              "12.3456");
    // no price of that client and item at another branch or book
    EXPECT_FALSE(Prices()->Read("C1", 10, "1001", 8));
    EXPECT_FALSE(Prices()->Read("C1", 10, "2002", 7));
    EXPECT_TRUE(Prices()->Exists("C1", 11, "1001", 8));

    read->StoreItemClientAgreementPrice = 9.5;
    read->StoreItemClientMemo = "改";
    // The result is the number of rows changed.
    EXPECT_EQ(Prices()->Update(*read), 1);
    EXPECT_DOUBLE_EQ(Prices()->Read("C1", 10, "1001", 7)->StoreItemClientAgreementPrice, 9.5);

    model::TPosClient client;
    client.ClientFid = "C1";
    // Items 10 and 11 of C1, at branches 7 and 8: the finder is not limited to one branch.
    EXPECT_EQ(Prices()->FindByClient(client)->Count(), 2);
    model::TPosItem item;
    item.ItemNum = 10;
    // One row of book 1001 and one of book 2002, so this finder crosses books.
    EXPECT_EQ(Prices()->FindByItem(item)->Count(), 2);

    Prices()->Delete(*read);
    EXPECT_EQ(Rows(), 2);
    Prices()->DeleteAll(); // every book
    EXPECT_EQ(Rows(), 0);

    // a client that pos_client does not know is refused
    EXPECT_ANY_THROW(Prices()->Insert(*MakePrice("NOPE", 1, 1)));
}

TEST_F(StoreItemClientTest, DownloadReplacesEveryBookInOneTransactionUnderTheDigest)
{
    // A row of a book the download does not name, there to show that it is removed as well.
    Prices()->Insert(*MakePrice("C3", 99, 1, 7, "2002"));
    TLocalStoreItemClientService service(pool.get());

    auto full = Download("d1");
    // Odd positions go to C1 and even ones to C2. Position 1 is item 1001 of C1 at 1 * 0.0125, the
    // row read back below.
    for (int i = 0; i < 1200; ++i)
        full->GetStoreItemClientList()->Add(MakePrice(i % 2 ? "C1" : "C2", 1000 + i, i * 0.0125));
    service.Synchronize(full.get());
    EXPECT_EQ(Rows(), 1200); // the other book's row went too
    EXPECT_EQ(StoredDigest(), "d1");
    auto p = service.Read("1001", 7, "C1", 1001);
    ASSERT_TRUE(p);
    EXPECT_DOUBLE_EQ(p->StoreItemClientAgreementPrice, 0.0125);
    EXPECT_FALSE(service.Read("1001", 8, "C1", 1001));
    EXPECT_FALSE(service.Read("1001", 7, "C2", 1001));

    // a failure at the 700th element leaves the previous prices and digest whole
    auto broken = Download("d2");
    // Index 699 is the 700th element. The 699 before it are valid, so the failure comes after the
    // old rows were replaced in part, and only a rollback brings the 1200 back.
    for (int i = 0; i < 1000; ++i)
        broken->GetStoreItemClientList()->Add(MakePrice(i == 699 ? "MISSING" : "C3", i, 3));
    EXPECT_ANY_THROW(service.Synchronize(broken.get()));
    EXPECT_EQ(Rows(), 1200);
    EXPECT_EQ(StoredDigest(), "d1");
    EXPECT_TRUE(service.Read("1001", 7, "C1", 1001));

    // the same digest runs again once the client is known
    AddClient("MISSING");
    // The digest d2 was not stored by the failed run, so the same download is not taken for one
    // already done.
    service.Synchronize(broken.get());
    EXPECT_EQ(Rows(), 1000);
    EXPECT_EQ(StoredDigest(), "d2");

    // the stored digest writes and deletes nothing
    auto same = Download("d2");
    // Item 1 was stored for C3 only. Had this download run, one row would remain and C1 would have
    // a price for item 1.
    same->GetStoreItemClientList()->Add(MakePrice("C1", 1, 1));
    service.Synchronize(same.get());
    EXPECT_EQ(Rows(), 1000);
    EXPECT_FALSE(service.Read("1001", 7, "C1", 1));
}

TEST_F(StoreItemClientTest, RefusedOperationsNameTheirClass)
{
    TLocalStoreItemClientService service(pool.get());
    model::TStoreItemClient price;
    // The calls sit in lambdas so that one loop can run each in its own try block.
    const std::vector<std::function<void()>> refused{
        [&] { service.FindByClientAndBranch("1001", 7, "C1"); },
        [&] { service.Save(&price); },
        [&] { service.Update(&price); },
        [&] { service.FindByBranch("1001", 7); },
        [&] { service.FindByItemAndBranch("1001", 7, 1); },
        [&] { service.SaveOrUpdate(&price); },
    };
    for (const auto &call : refused) {
        try {
            call();
            // Reached only if the call returned normally. It records a failure and the loop goes
            // on, so one run reports each operation that was not refused.
            ADD_FAILURE() << "not refused";
        } catch (const std::exception &error) {
            EXPECT_STREQ(error.what(), "TLocalStoreItemClientService接口尚未实现！");
        }
    }
}

} // namespace
