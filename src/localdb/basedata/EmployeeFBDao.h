// The data-access object of employee: the tenant's staff records (hire and leave dates, basic
// pay, contact data), kept apart from the login users. The employee download replaces a
// branch's rows; the shell and the checkout read the book's or the branch's employees.
#pragma once

#include "localdb/TableObject.h"
#include "model/organisation.h"

#include <memory>
#include <string>

namespace localdb {

//! Write rules: texts trimmed; the two flags as -1/0; a zero hire, leave or birth date NULL,
//! which reads back as zero. The gender, card, assessment and pinyin fields have no column and
//! keep their defaults.
class IEmployeeFBDao
    : public ITableObject<model::TEmployee,
                          model::TEmployeeArray,
                          TKey<std::string /*BookCode*/, int /*BranchNum*/, int /*EmployeeNum*/>>
{
public:
    //! Every employee of the book's branch (book trimmed).
    virtual void DeleteByBranch(const std::string &book, int branchNum) = 0;
    //! The branch's employees by code (the branch's book bound as given).
    virtual std::unique_ptr<model::TEmployeeArray> FindByBranch(const model::TBranch &branch) = 0;
    //! The branch's employees by code (book bound as given).
    virtual std::unique_ptr<model::TEmployeeArray> FindByBranchNum(const std::string &book,
                                                                   int branchNum) = 0;
    //! The book's employees by code (book bound as given).
    virtual std::unique_ptr<model::TEmployeeArray> FindBySystemBook(const std::string &book) = 0;
};

class TEmployeeFBDao final : public TTableObjectOf<IEmployeeFBDao, TEmployeeFBDao>
{
public:
    using Base = TTableObjectOf<IEmployeeFBDao, TEmployeeFBDao>;
    using Base::Base;

    static const TDaoTable &Table();

    void DeleteByBranch(const std::string &book, int branchNum) override;
    std::unique_ptr<model::TEmployeeArray> FindByBranch(const model::TBranch &branch) override;
    std::unique_ptr<model::TEmployeeArray> FindByBranchNum(const std::string &book,
                                                           int branchNum) override;
    std::unique_ptr<model::TEmployeeArray> FindBySystemBook(const std::string &book) override;
};

//! The DAO on the connection for "Firebird"; null for any other database type.
using CoEmployeeFBDao = TDaoFactory<IEmployeeFBDao, TEmployeeFBDao>;

} // namespace localdb
