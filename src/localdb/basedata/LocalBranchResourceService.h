// The local branch resources: single named values of a branch for the parameter readers and
// card utilities, the downloaded set of them, and the removal of a branch's digest rows so
// that the next download stores every set again.
#pragma once

#include "config/TenantLists.h"
#include "services/organisation.h"

#include <memory>

namespace localdb {

class TShopDBPool;

class TLocalBranchResourceService final : public services::TLocalBranchResourceServiceBase
{
public:
    //! Works with the given pool (the process-wide one when null) and tenant lists (when null,
    //! those of the pool's program folder).
    explicit TLocalBranchResourceService(
        TShopDBPool *pool = nullptr, std::shared_ptr<const config::TTenantLists> lists = nullptr);

    static const char *ClassName() { return "TLocalBranchResourceService"; }

    //! Unless the set's digest equals the stored one, in one transaction: every resource whose
    //! value is not blank is inserted, or its value updated (a stored touch layout only for
    //! branch 99 of a tenant outside TouchLayoutKeptTenants); the three report formats the set
    //! no longer carries are deleted; the digest is stored.
    void Synchronize(const model::TSynchBasic *ASynchBasic) override;
    //! The resource of the key, or null.
    std::unique_ptr<model::TBranchResource>
    ReadBranchResource(const std::string &ASystemBookCode,
                       std::int32_t ABranchNum,
                       const std::string &ABranchResourceName) override;
    //! Inserts the resource, or updates its value when the key exists, in one transaction.
    void SaveBranchResource(const model::TBranchResource *ABranchResource) override;
    //! Deletes every resource of the branch whose name contains "DIGEST", in one transaction.
    void RemoveBranchDigst(const std::string &BookCode, std::int32_t BranchNum) override;

private:
    const config::TTenantLists &Lists(TShopDBPool &pool);

    TShopDBPool *m_pool;
    std::shared_ptr<const config::TTenantLists> m_lists;
};

} // namespace localdb
