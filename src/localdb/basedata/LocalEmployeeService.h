// The local employee service: the branch's and the book's employees as the till holds them,
// and the employee download. The operations without local meaning keep the refusal of the
// generated base.
#pragma once

#include "services/users.h"

#include <memory>
#include <string>

namespace localdb {

class TShopDBPool;

class TLocalEmployeeService final : public services::TLocalEmployeeServiceBase
{
public:
    //! The pool given, else the process-wide one.
    explicit TLocalEmployeeService(TShopDBPool *pool = nullptr);

    static const char *ClassName() { return "TLocalEmployeeService"; }

    std::unique_ptr<model::TEmployeeArray> FindByBranch(const std::string &ASystemBookCode,
                                                        std::int32_t ABranchNum) override;
    //! When the digest is new: the branch's employees deleted, the download inserted in order
    //! and the digest stored, all in one transaction (two employees of one key leave the
    //! branch and the digest as they were).
    void Synchronize(const model::TSynchBasic *ASynchBasic) override;
    std::unique_ptr<model::TEmployeeArray> FindBySystembook(const std::string &ASystemBookCode) override;

private:
    TShopDBPool *m_pool;
};

} // namespace localdb
