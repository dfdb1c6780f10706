// The retail-data tests: a till of tenant 1001, branch 7, on a real embedded database,
// with a clock that stands still and the key generator's machine sequence set per test.
#pragma once

#include "LocalDbFixture.h"
#include "core/TDateTime.h"
#include "localdb/AutoCommit.h"
#include "localdb/DaoEngine.h"
#include "localdb/PKFBGenerator.h"
#include "localdb/retail/RetailCommon.h"

#include <soci/soci.h>

#include <memory>
#include <string>

namespace retailtest {

class RetailTest : public localdbtest::LocalDbTest
{
protected:
    void SetUp() override
    {
        LocalDbTest::SetUp();
        clock = std::make_shared<core::FixedClock>(std::string_view("2024-03-01 09:30:15"));
        SetMachineSequence(0);
        state.Clock = clock;
        localdb::retail::ConfigureRetailState(state);
        // the tenant and the branches the shift and machine rows refer to
        Exec("INSERT INTO system_book (system_book_code, book_name) VALUES ('1001', '测试')");
        for (int branch : {7, 8, 99})
            Exec("INSERT INTO branch (system_book_code, branch_num, branch_code, branch_name, "
                 "branch_actived, branch_rdc) VALUES ('1001', "
                 + std::to_string(branch) + ", 'B" + std::to_string(branch) + "', '分店', -1, 0)");
    }

    void Exec(const std::string &sql)
    {
        // a table changed behind the pool's back: its prepared statements go first (the pool's
        // own ExecuteSQL does this itself), or the engine refuses the change as "in use"
        for (const char *change : {"DROP ", "ALTER ", "CREATE ", "RECREATE "})
            if (sql.rfind(change, 0) == 0)
                localdb::ClearStatementCache(Session());
        Session() << sql;
        localdb::FinishAutoStatement(Session(), true);
    }

    void TearDown() override
    {
        localdb::retail::ConfigureRetailState({});
        localdb::TPKFBGenerator::Configure({});
        LocalDbTest::TearDown();
    }

    void SetMachineSequence(int sequence)
    {
        localdb::TKeyGeneratorSettings keys;
        keys.MachineSequence = sequence;
        keys.TenantCode = "1001";
        keys.BranchNum = 7;
        keys.Clock = clock;
        localdb::TPKFBGenerator::Configure(keys);
    }

    //! Replaces the retail state (the clock stays the test's).
    void SetState(localdb::retail::TRetailState next)
    {
        next.Clock = clock;
        state = next;
        localdb::retail::ConfigureRetailState(state);
    }

    //! A number read straight from the database, for checks the DAO cannot make itself.
    long long Scalar(const std::string &sql)
    {
        long long value = 0;
        soci::indicator ind = soci::i_ok;
        Session() << sql, soci::into(value, ind);
        localdb::FinishAutoStatement(Session(), true);
        return ind == soci::i_null ? -1 : value;
    }

    std::shared_ptr<core::FixedClock> clock;
    localdb::retail::TRetailState state;
};

inline core::TDateTime At(const char *text)
{
    return core::StrToDateTime(text);
}

} // namespace retailtest
