// The base-data tests: a till of tenant 1001, branch 7, on a real embedded database.
#pragma once

#include "LocalDbFixture.h"
#include "core/Exception.h"
#include "localdb/SystemBookFBDao.h"
#include "localdb/basedata/BaseDataCommon.h"
#include "localdb/basedata/BranchFBDao.h"
#include "model/organisation.h"
#include "model/sync.h"

#include <soci/soci.h>

#include <memory>
#include <string>

namespace basedatatest {

// Sets just the key, code, name and active flag, and leaves the other fields as TBranch creates
// them. MakeBranch(7) gives code "B7" and name "分店7" under tenant 1001.
inline std::unique_ptr<model::TBranch> MakeBranch(int num, const std::string &book = "1001")
{
    auto b = std::make_unique<model::TBranch>();
    b->BookCode = book;
    b->BranchNum = num;
    b->BranchCode = "B" + std::to_string(num);
    b->BranchName = "分店" + std::to_string(num);
    b->BranchActived = true;
    return b;
}

class BaseDataTest : public localdbtest::LocalDbTest
{
protected:
    // The base SetUp runs first because saving the tenant needs Session(). The till number lives
    // outside the fixture object, so TearDown puts it back to 0 and the next test does not inherit
    // 7.
    void SetUp() override
    {
        LocalDbTest::SetUp();
        localdb::SetTillBranchNum(7);
        model::TSystemBook book;
        book.BookCode = "1001";
        book.BookName = "测试";
        localdb::TSystemBookFBDao(Session(), "Firebird").Save(book);
    }
    void TearDown() override
    {
        localdb::SetTillBranchNum(0);
        LocalDbTest::TearDown();
    }

    // Passing another tillBranch gives a DAO that reads as a different till, while the number set
    // in SetUp stays 7.
    localdb::TBranchFBDao BranchDao(int tillBranch = 7)
    {
        return localdb::TBranchFBDao(Session(), "Firebird", tillBranch);
    }

    //! One number a statement selects (committed reads, outside any transaction).
    long long Scalar(const std::string &sql)
    {
        // A NULL column comes back as -1, the same result as a stored -1. Text makes the same
        // distinction with "<null>".
        long long value = 0;
        soci::indicator ind = soci::i_ok;
        Session() << sql, soci::into(value, ind);
        localdb::FinishAutoStatement(Session(), true);
        return ind == soci::i_ok ? value : -1;
    }
    std::string Text(const std::string &sql)
    {
        std::string value;
        soci::indicator ind = soci::i_ok;
        Session() << sql, soci::into(value, ind);
        localdb::FinishAutoStatement(Session(), true);
        return ind == soci::i_ok ? value : "<null>";
    }
    void Exec(const std::string &sql)
    {
        Session() << sql;
        localdb::FinishAutoStatement(Session(), true);
    }

    // Fills the header with the item name and digest but adds no rows; callers fill the list that
    // belongs to the item.
    static std::unique_ptr<model::TSynchBasic> Download(const std::string &item,
                                                        const std::string &digest)
    {
        auto d = std::make_unique<model::TSynchBasic>();
        d->SystemBookCode = "1001";
        d->BranchNum = 7;
        d->SynchBasicItemName = item;
        d->SynchBasicDigest = digest;
        return d;
    }
};

} // namespace basedatatest
