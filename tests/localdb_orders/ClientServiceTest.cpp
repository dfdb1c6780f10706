// The local client store: the digest-guarded download with its intermediate commits, the
// upsert by fid, the finders, and the refused and accepted-but-empty operations.
#include "SaleOrderFixture.h"
#include "localdb/basedata/BranchResourceFBDao.h"
#include "localdb/orders/LocalPOSClientService.h"
#include "model/sync.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace orderstest {
namespace {

// Pads to four digits, so 650 gives F0650 and the fids sort like their numbers up to 9999. The 16
// bytes hold the text of any 32-bit int.
std::string Fid(int i)
{
    char text[16];
    std::snprintf(text, sizeof text, "F%04d", i);
    return text;
}

// Builds a client whose fid and code follow from the number. An empty name yields a generated one
// such as 客户3; a given name is used as it is, which lets a test count the rows that a certain run
// has written.
std::unique_ptr<model::TPosClient> Client(int i, const std::string &name = {})
{
    auto client = std::make_unique<model::TPosClient>();
    client->ClientFid = Fid(i);
    client->SystemBookCode = "1001";
    client->BranchNum = 7;
    client->ClientName = name.empty() ? "客户" + std::to_string(i) : name;
    client->ClientCode = "C" + std::to_string(i);
    client->ClientPinyin = "KH";
    client->ClientActived = true;
    return client;
}

class ClientServiceTest : public SaleOrderFixture
{
protected:
    // Each call makes a new service on the fixture's pool, so a result seen by a later call does
    // not rest on members of an earlier service object.
    localdb::TLocalPOSClientService Service() { return localdb::TLocalPOSClientService(pool.get()); }
    // Makes a download of clients 0 to count - 1, all with the same name if one is given. Two sets
    // built with different counts overlap from fid F0000 on, which is what exercises the update of
    // stored rows.
    std::unique_ptr<model::TSynchBasic> Clients(const std::string &digest, int count, const std::string &name = {})
    {
        auto set = std::make_unique<model::TSynchBasic>();
        set->SystemBookCode = "1001";
        set->BranchNum = 7;
        set->SynchBasicItemName = "客户资料";
        set->SynchBasicDigest = digest;
        for (int i = 0; i < count; ++i)
            set->GetPosClientList()->Add(Client(i, name));
        return set;
    }
    std::string Digest()
    {
        auto row = localdb::TBranchResourceFBDao(Session(), "Firebird").Read("1001", 7, "客户资料_DIGEST");
        return row ? row->BranchResourceParam : "<none>";
    }
    long long Count() { return Scalar("SELECT COUNT(*) FROM pos_client"); }
    //! Inserting the client of this fid fails in the database itself.
    void FailOn(const std::string &fid)
    {
        // The exception has to exist before the trigger that names it. StopFailing drops the
        // trigger and leaves the exception, so a second FailOn on the same database would fail at
        // this statement.
        Exec("CREATE EXCEPTION E_CLIENT_TEST 'client refused'");
        Exec("CREATE TRIGGER T_CLIENT_TEST FOR pos_client BEFORE INSERT AS BEGIN IF (NEW.client_fid = '" + fid
             + "') THEN EXCEPTION E_CLIENT_TEST; END");
    }
    void StopFailing() { Exec("DROP TRIGGER T_CLIENT_TEST"); }
};

TEST_F(ClientServiceTest, AFailedDownloadKeepsTheCommittedRowsAndTheOldDigest)
{
    // Stores F0000 and the digest D1, the state that the failed run below must partly overwrite
    // and partly keep.
    Service().Synchronize(Clients("D1", 1).get());
    ASSERT_EQ(Digest(), "D1");

    // commits follow rows 0, 500 and 1000: a failure at row 650 keeps rows 0 to 500
    FailOn(Fid(650));
    EXPECT_ANY_THROW(Service().Synchronize(Clients("D2", 1001, "新名").get()));
    // Rows 501 to 649 were written after the last commit and are rolled back with the failure.
    // F0000 was there before and is updated, so 501 rows in total also carry the new name.
    EXPECT_EQ(Count(), 501);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM pos_client WHERE client_name = '新名'"), 501);
    EXPECT_EQ(Digest(), "D1");

    // the next run writes them again, updating rather than doubling
    StopFailing();
    Service().Synchronize(Clients("D2", 1001, "新名").get());
    EXPECT_EQ(Count(), 1001);
    EXPECT_EQ(Digest(), "D2");

    // a digest equal to the stored one changes nothing even with another list
    Service().Synchronize(Clients("D2", 3, "旧名").get());
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM pos_client WHERE client_name = '旧名'"), 0);
}

TEST_F(ClientServiceTest, AFailureAfterTheFirstRowKeepsOnlyIt)
{
    // Fid(1) is the second row. Row 0 has its own commit, so it stays, and no digest was stored
    // earlier to fall back on.
    FailOn(Fid(1));
    EXPECT_ANY_THROW(Service().Synchronize(Clients("D1", 3).get()));
    EXPECT_EQ(Count(), 1);
    EXPECT_EQ(Digest(), "<none>");
}

TEST_F(ClientServiceTest, SaveUpsertsByFidAndTheFindersKeepToTheBook)
{
    auto saved = Service().Save(Client(1, "李明").get(), nullptr);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->ClientName, "李明");
    auto renamed = Client(1, "李四");
    Service().Save(renamed.get(), nullptr);
    EXPECT_EQ(Count(), 1);
    EXPECT_EQ(Service().Read(Fid(1))->ClientName, "李四");
    Service().Save(Client(2, "王李").get(), nullptr);
    Service().Save(Client(3, "张三").get(), nullptr);
    // The name would match 李, but the client goes to book 2002 and must not appear in the counts
    // for 1001.
    auto other = Client(4, "李五");
    other->SystemBookCode = "2002";
    Service().Save(other.get(), nullptr);

    // Contains 李: 李四 and 王李. With the last argument true the name must be equal after trimming, so
    // 李 alone finds nothing.
    EXPECT_EQ(Service().FindClientByName("1001", "李", false)->Count(), 2);
    EXPECT_EQ(Service().FindClientByName("1001", " 李四 ", true)->Count(), 1);
    EXPECT_EQ(Service().FindClientByName("1001", "李", true)->Count(), 0);
    EXPECT_EQ(Service().FindClientByCode("1001", "C3")->Count(), 1);
    EXPECT_EQ(Service().FindClientByPinYin("1001", "K", false)->Count(), 3);
    EXPECT_EQ(Service().FindBySystemBook("1001")->Count(), 3);

    // accepted and doing nothing; the others refused with the class's name
    Service().UpdateClientGrade("1001", 1, 2);
    try {
        Service().RemoveAll();
        // Reached when nothing was thrown; without it a RemoveAll that returns normally would pass
        // unnoticed.
        ADD_FAILURE() << "RemoveAll was taken";
    } catch (const std::exception &e) {
        EXPECT_STREQ(e.what(), "TLocalPOSClientService接口尚未实现！");
    }
}

} // namespace
} // namespace orderstest
