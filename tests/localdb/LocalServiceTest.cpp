// The local-service pattern: one transaction per write, the not-implemented
// error, and the local tenant service.
#include "localdb/LocalService.h"

#include "LocalDbFixture.h"
#include "localdb/AutoCommit.h"
#include "localdb/LocalSystemBookService.h"
#include "localdb/SystemBookFBDao.h"

#include <gtest/gtest.h>
#include <soci/soci.h>

namespace localdbtest {
namespace {

using localdb::TLocalSystemBookService;

// The tests write through the service on the pool's shared session and read back through a second
// one, so a row counts as stored only when it was committed.
class LocalSystemBookServiceTest : public LocalDbTest
{
protected:
    // The code is set after Add() has made the entry, so the list cannot notice a repeated code:
    // adding "1" twice gives two entries in this order.
    void AddBook(const std::string &code, const std::string &name)
    {
        auto *book = synch.GetSystemBookList()->Add();
        book->BookCode = code;
        book->BookName = name;
        book->BookActived = true;
    }
    // Reads on a cloned connection, which does not see uncommitted work of the shared session.
    // Rows come back as "code=name" in the order of the code, so whole lists can be compared.
    std::vector<std::string> Stored()
    {
        std::vector<std::string> rows;
        std::unique_ptr<soci::session> other = pool->CloneConnection();
        soci::rowset<soci::row> rs = (other->prepare << "select system_book_code, book_name from "
                                                        "system_book order by system_book_code");
        // get without a default raises on a null column, so this helper needs rows that have both
        // a code and a name.
        for (const soci::row &r : rs)
            rows.push_back(r.get<std::string>(0) + "=" + r.get<std::string>(1));
        return rows;
    }
    model::TSynchBasic synch;
};

TEST_F(LocalSystemBookServiceTest, SynchronizeInsertsAndUpdatesAndTheLastOccurrenceWins)
{
    // Tenant 2 is there beforehand, so the download below meets both cases: 1 has to be inserted,
    // 2 has to be updated.
    pool->ExecuteSQL("insert into system_book (system_book_code, book_name) values ('2', 'Old')",
                     false);
    AddBook("1", "One");
    AddBook("2", "Two");
    // The second entry for 1 finds the row that the first one inserted in the same run and has to
    // update it, hence "1=One again".
    AddBook("1", "One again");
    TLocalSystemBookService().Synchronize(&synch);
    EXPECT_EQ(Stored(), (std::vector<std::string>{"1=One again", "2=Two"}));

    model::TSynchBasic empty;
    TLocalSystemBookService(pool.get()).Synchronize(&empty);
    EXPECT_EQ(Stored().size(), 2u); // tenants missing from a download stay
}

TEST_F(LocalSystemBookServiceTest, AFailureAtTheThirdOfFiveLeavesTheTableAsItWas)
{
    // The first entry of the download changes this row, so the rollback has to undo an update as
    // well as the insert of "2".
    pool->ExecuteSQL("insert into system_book (system_book_code, book_name) values ('1', 'Old')",
                     false);
    const std::vector<std::string> before = Stored();
    AddBook("1", "Updated");
    AddBook("2", "Two");
    AddBook(std::string(60, '3'), "Three"); // a key longer than its column: refused
    AddBook("4", "Four");
    AddBook("5", "Five");
    EXPECT_THROW(TLocalSystemBookService().Synchronize(&synch), std::exception);
    EXPECT_EQ(Stored(), before);
    // A transaction left open here would take in the next write on the shared session.
    EXPECT_FALSE(localdb::InExplicitTransaction(Session()));
    // the shared session goes on working after the rollback
    model::TSynchBasic next;
    auto *book = next.GetSystemBookList()->Add();
    book->BookCode = "6";
    book->BookName = "Six";
    TLocalSystemBookService().Synchronize(&next);
    // Two rows: the old "1" and the new "6"; nothing of the five entries came back with the later
    // commit.
    EXPECT_EQ(Stored().size(), 2u);
}

TEST_F(LocalSystemBookServiceTest, OperationsTheLocalSideLacksSaySo)
{
    TLocalSystemBookService service;
    const std::string expected = "TLocalSystemBookService接口尚未实现！";
    try {
        service.ExportAll("1001");
        FAIL();
    } catch (const core::Exception &e) {
        EXPECT_EQ(e.Text(), expected);
    }
    // An empty list is refused as well: the refusal does not depend on there being anything to
    // import.
    const model::TSystemBookArray books;
    EXPECT_THROW(service.Import(&books), core::Exception);
    EXPECT_THROW(service.FindAlipayAccount("1001"), core::Exception);
    // Refused, not silently dropped: a write the till cannot make must not look done.
    const model::TAlipayAccount account;
    EXPECT_THROW(service.SaveAlipayAccount(&account), core::Exception);
    EXPECT_TRUE(Stored().empty());
}

using LocalTransactionTest = LocalDbTest;

TEST_F(LocalTransactionTest, CommitsWorkRollsBackOnErrorAndJoinsAnOuterTransaction)
{
    soci::session &s = Session();
    // WithTransaction hands on what the work returns, here 7, after the commit.
    const int result = localdb::WithTransaction(s, [&] {
        s << "insert into system_book (system_book_code, book_name) values ('a', 'A')";
        return 7;
    });
    EXPECT_EQ(result, 7);
    EXPECT_THROW(localdb::WithTransaction(s,
                                          [&] {
                                              s << "insert into system_book (system_book_code, "
                                                   "book_name) values ('b', 'B')";
                                              // The inner call ends without an error but must not
                                              // commit, because the outer transaction is still
                                              // open. If it did, 'c' would outlive the exception
                                              // thrown below and the count would be 2.
                                              localdb::WithTransaction(s, [&] {
                                                  s << "insert into system_book "
                                                       "(system_book_code, book_name) values "
                                                       "('c', 'C')";
                                              });
                                              throw core::Exception("stop");
                                          }),
                 core::Exception);
    std::unique_ptr<soci::session> other = pool->CloneConnection();
    int count = 0;
    *other << "select count(*) from system_book", soci::into(count);
    // Only 'a' is left: 'b' and 'c' went with the outer rollback.
    EXPECT_EQ(count, 1);
}

TEST(LocalServicePool, WithoutAPoolTheServiceSaysSo)
{
    // The pool is process-wide, and a service made without an argument uses it. With none set,
    // even an empty download raises.
    localdb::SetShopDBPool(nullptr);
    model::TSynchBasic synch;
    EXPECT_THROW(TLocalSystemBookService().Synchronize(&synch), core::Exception);
}

} // namespace
} // namespace localdbtest
