// The employee table and its download: the digest guard, the branch scope of the replacement,
// the all-or-nothing write, and the flag, date and money columns.
#include "BaseDataTest.h"

#include "localdb/basedata/BranchResourceFBDao.h"
#include "localdb/basedata/EmployeeFBDao.h"
#include "localdb/basedata/LocalEmployeeService.h"

#include <gtest/gtest.h>

namespace {

using basedatatest::BaseDataTest;

// An empty code is replaced by "E" and the number, so employee 3 gets "E3". The default branch 7
// is the one the downloads replace. The amount 3250.5 has an exact binary form, and the hire date
// carries a time of day, so both can be compared after a round trip.
std::unique_ptr<model::TEmployee> MakeEmployee(int num, int branch = 7, const std::string &code = {})
{
    auto e = std::make_unique<model::TEmployee>();
    e->BookCode = "1001";
    e->BranchNum = branch;
    e->EmployeeNum = num;
    e->EmployeeCode = code.empty() ? "E" + std::to_string(num) : code;
    e->EmployeeName = "员工" + std::to_string(num);
    e->EmployeeKind = "营业员";
    e->EmployeeActived = true;
    e->EmployeeBasicMoney = 3250.5;
    e->EmployeeHireDate = core::EncodeDateTime(2023, 4, 5, 8, 30, 0, 0);
    return e;
}

// Branches 7 and 8 are both saved up front, so a test can show that replacing the employees of one
// leaves the other alone.
class EmployeeTest : public BaseDataTest
{
protected:
    void SetUp() override
    {
        BaseDataTest::SetUp();
        for (int branch : {7, 8})
            BranchDao().Save(*basedatatest::MakeBranch(branch));
    }
    // Returns a new service over the same pool at each call. What one call leaves for the next is
    // therefore what it stored in the database, including the digest.
    localdb::TLocalEmployeeService Service() { return localdb::TLocalEmployeeService(pool.get()); }

    // All employees are made for branch 7, and the list takes ownership of each one. A number
    // given twice yields two entries with the same key, which the duplicate test relies on.
    std::unique_ptr<model::TSynchBasic> Employees(const std::string &digest, std::initializer_list<int> nums)
    {
        auto set = Download("人员资料", digest);
        for (int num : nums)
            set->GetEmployeeList()->Add(MakeEmployee(num));
        return set;
    }
    std::string Digest()
    {
        auto row = localdb::TBranchResourceFBDao(Session(), "Firebird").Read("1001", 7, "人员资料_DIGEST");
        return row ? row->BranchResourceParam : "<none>";
    }
    long long Count(int branch = 7)
    {
        return Scalar("SELECT COUNT(*) FROM employee WHERE branch_num = " + std::to_string(branch));
    }
};

TEST_F(EmployeeTest, TheDigestGuardsTheBranchsReplacement)
{
    // an empty digest without a row counts as unchanged: nothing is written
    Service().Synchronize(Employees("", {1, 2}).get());
    EXPECT_EQ(Count(), 0);
    EXPECT_EQ(Digest(), "<none>");

    // a first download inserts the rows and the digest row
    Service().Synchronize(Employees("D1", {1, 2}).get());
    EXPECT_EQ(Count(), 2);
    EXPECT_EQ(Digest(), "D1");

    // the same digest with another list writes nothing
    Service().Synchronize(Employees("D1", {3}).get());
    EXPECT_EQ(Count(), 2);

    // a later one replaces the branch's rows and updates the digest; another branch keeps its own
    localdb::CoEmployeeFBDao::Create(Session(), "Firebird")->Insert(*MakeEmployee(9, 8));
    Service().Synchronize(Employees("D2", {3}).get());
    auto rows = Service().FindByBranch("1001", 7);
    ASSERT_EQ(rows->Count(), 1);
    EXPECT_EQ((*rows)[0]->EmployeeNum, 3);
    EXPECT_EQ(Digest(), "D2");
    EXPECT_EQ(Count(8), 1);

    // an empty list with a new digest empties the branch
    Service().Synchronize(Employees("D3", {}).get());
    EXPECT_EQ(Count(), 0);
    EXPECT_EQ(Count(8), 1);
    EXPECT_EQ(Digest(), "D3");
    EXPECT_EQ(Service().FindBySystembook("1001")->Count(), 1);
}

// The second employee 4 violates the key after the replacement has begun. Employee 1 and digest D1
// must both be back afterwards: with D2 stored, a repeated download of that digest would be taken
// as unchanged.
TEST_F(EmployeeTest, TwoEmployeesOfOneKeyChangeNothing)
{
    Service().Synchronize(Employees("D1", {1}).get());
    EXPECT_ANY_THROW(Service().Synchronize(Employees("D2", {4, 4}).get()));
    auto rows = Service().FindByBranch("1001", 7);
    ASSERT_EQ(rows->Count(), 1);
    EXPECT_EQ((*rows)[0]->EmployeeNum, 1);
    EXPECT_EQ(Digest(), "D1");
}

TEST_F(EmployeeTest, FlagsDatesAndMoneyFollowTheColumnRules)
{
    auto dao = localdb::CoEmployeeFBDao::Create(Session(), "Firebird");
    // The blanks around the code are there to be trimmed on storing; the column is expected to
    // hold "B2".
    auto active = MakeEmployee(1, 7, " B2 ");
    dao->Insert(*active);
    auto left = MakeEmployee(2, 7, "A1");
    left->EmployeeActived = false;
    // A default date has the value 0. It is stored as NULL and read back as 0, so callers test for
    // 0 to see that no date is set.
    left->EmployeeHireDate = core::TDateTime();
    left->EmployeeDelTag = true;
    dao->Insert(*left);

    // True is stored as -1 and false as 0, so SQL that compares this column with 1 would miss
    // active employees.
    EXPECT_EQ(Text("SELECT CAST(employee_actived AS VARCHAR(5)) FROM employee WHERE employee_num = 1"), "-1");
    EXPECT_EQ(Text("SELECT CAST(employee_actived AS VARCHAR(5)) FROM employee WHERE employee_num = 2"), "0");
    EXPECT_EQ(Text("SELECT CAST(employee_hire_date AS VARCHAR(30)) FROM employee WHERE employee_num = 2"), "<null>");
    EXPECT_EQ(Text("SELECT employee_code FROM employee WHERE employee_num = 1"), "B2");

    auto read = dao->Read("1001", 7, 2);
    ASSERT_TRUE(read);
    EXPECT_FALSE(read->EmployeeActived);
    EXPECT_TRUE(read->EmployeeDelTag);
    EXPECT_EQ(read->EmployeeHireDate.Value(), 0);
    EXPECT_EQ(read->EmployeeLeaveDate.Value(), 0);
    auto first = dao->Read("1001", 7, 1);
    EXPECT_TRUE(first->EmployeeActived);
    EXPECT_DOUBLE_EQ(first->EmployeeBasicMoney, 3250.5);
    EXPECT_EQ(first->EmployeeHireDate, core::EncodeDateTime(2023, 4, 5, 8, 30, 0, 0));

    // the finders order by code; a book code with a blank finds nothing there, the key reads trim it
    auto byBranch = dao->FindByBranchNum("1001", 7);
    // Employee 1 has code "B2" and employee 2 has "A1", so ordering by code puts the later insert
    // first.
    ASSERT_EQ(byBranch->Count(), 2);
    EXPECT_EQ((*byBranch)[0]->EmployeeCode, "A1");
    EXPECT_EQ(dao->FindBySystemBook(" 1001")->Count(), 0);
    EXPECT_TRUE(dao->Exists(" 1001", 7, 1));

    read->EmployeeName = "改名";
    // The key of employee 2 already exists, so this takes the update path; the new name is then
    // read back under the same key.
    dao->SaveOrUpdate(*read);
    EXPECT_EQ(dao->Read("1001", 7, 2)->EmployeeName, "改名");
    dao->Delete(*read);
    EXPECT_FALSE(dao->Exists("1001", 7, 2));
}

TEST_F(EmployeeTest, OnlyFirebirdGetsADaoAndTheWritesAreRefused)
{
    // Another database type yields a null pointer and not an exception, so a caller has to test
    // the result before using it.
    EXPECT_EQ(localdb::CoEmployeeFBDao::Create(Session(), "MSSQL"), nullptr);
    EXPECT_NE(localdb::CoEmployeeFBDao::Create(Session(), "Firebird"), nullptr);
    auto employee = MakeEmployee(1);
    try {
        Service().Save(employee.get());
        // ADD_FAILURE records the failure without throwing, so the handler below cannot swallow it
        // if Save returns normally.
        ADD_FAILURE() << "Save was taken";
    } catch (const std::exception &e) {
        EXPECT_STREQ(e.what(), "TLocalEmployeeService接口尚未实现！");
    }
}

} // namespace
