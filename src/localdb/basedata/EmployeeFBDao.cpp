/*
 * Maps employee records to their table and runs the branch-wide and book-wide statements on it.
 * One static table description supplies the columns for the statements here; the methods add a
 * condition with its parameters and pass the object's own connection. The finds turn the result
 * into a record array that the caller owns.
 */
#include "localdb/basedata/EmployeeFBDao.h"

namespace localdb {

namespace {

using K = TParamKind;

// Shared by the branch delete and the branch find, which appends its ORDER BY; the text must
// therefore end with the condition, and both users bind exactly these two parameter names.
constexpr const char *kEmployeeBranchWhere =
    "system_book_code = :system_book_code AND branch_num = :branch_num";

} // namespace

const TDaoTable &TEmployeeFBDao::Table()
{
    // Built on the first call and kept for the life of the process, so no connection goes into it.
    // The three Key columns follow the order of TKey in the header: book, branch, employee number.
    static const TDaoTable table(
        "employee",
        model::TEmployee::kClassInfo,
        {
            {"system_book_code", "BookCode", K::String, col::Key},
            {"branch_num", "BranchNum", K::Integer, col::Key},
            {"employee_num", "EmployeeNum", K::Integer, col::Key},
            {"employee_code", "EmployeeCode", K::String},
            {"employee_name", "EmployeeName", K::String},
            {"employee_kind", "EmployeeKind", K::String},
            {"employee_id_code", "EmployeeIdCode", K::String},
            {"employee_linktel", "EmployeeLinkTel", K::String},
            {"employee_actived", "EmployeeActived", K::Boolean},
            {"employee_memo", "EmployeeMemo", K::String},
            {"employee_hire_date", "EmployeeHireDate", K::DateTime, col::NullWhenZero},
            {"employee_leave_date", "EmployeeLeaveDate", K::DateTime, col::NullWhenZero},
            {"employee_basic_money", "EmployeeBasicMoney", K::Bcd},
            {"employee_birth", "EmployeeBirth", K::DateTime, col::NullWhenZero},
            {"employee_email", "EmployeeEmail", K::String},
            {"employee_address", "EmployeeAddress", K::String},
            {"employee_postcode", "Employeepostcode", K::String},
            {"employee_del_tag", "EmployeeDelTag", K::Boolean},
        });
    return table;
}

void TEmployeeFBDao::DeleteByBranch(const std::string &book, int branchNum)
{
    Table().DeleteWhere(Connection(),
                        kEmployeeBranchWhere,
                        {TextParam("system_book_code", book), IntegerParam("branch_num", branchNum)});
}

std::unique_ptr<model::TEmployeeArray> TEmployeeFBDao::FindByBranch(const model::TBranch &branch)
{
    return FindByBranchNum(branch.BookCode, branch.BranchNum);
}

std::unique_ptr<model::TEmployeeArray> TEmployeeFBDao::FindByBranchNum(const std::string &book,
                                                                       int branchNum)
{
    return Rows(Table().FindWhere(
        Connection(),
        std::string(kEmployeeBranchWhere) + " ORDER BY employee_code",
        {TextParam("system_book_code", book, false), IntegerParam("branch_num", branchNum)}));
}

std::unique_ptr<model::TEmployeeArray> TEmployeeFBDao::FindBySystemBook(const std::string &book)
{
    // Sorted by code alone, so the branches come mixed: code 001 of branch 2 stands before code
    // 002 of branch 1.
    return Rows(Table().FindWhere(Connection(),
                                  "system_book_code = :system_book_code ORDER BY employee_code",
                                  {TextParam("system_book_code", book, false)}));
}

} // namespace localdb
