// The local branch service: reads the tenant's branches and branch groups, applies the two
// kinds of branch change made on the till and stores the branch and branch-group downloads;
// the rest of the service is the server's.
#pragma once

#include "services/organisation.h"

namespace localdb {

class TShopDBPool;

//! The digest row of the branch data set.
inline constexpr const char *kBranchDigestName = "分店_DIGEST";

class TLocalBranchService final : public services::TLocalBranchServiceBase
{
public:
    explicit TLocalBranchService(TShopDBPool *pool = nullptr);

    static const char *ClassName() { return "TLocalBranchService"; }

    //! Writes the branch's columns and forgets the branch digest (the next download is stored).
    std::unique_ptr<model::TBranch> Update(const model::TBranch *ABranch) override;
    std::unique_ptr<model::TBranchArray>
    FindBySystemBookCode(const std::string &ASystemBookCode) override;
    std::unique_ptr<model::TBranch> ReadBranch(const std::string &ASystemBookCode,
                                               std::int32_t ABranchNum) override;
    //! Inserts or updates the basic columns of every downloaded branch, with the digest, in
    //! one transaction; a failure leaves the stored branches as they were.
    void Synchronize(const model::TSynchBasic *SynchBasic) override;
    std::unique_ptr<model::TBranchGroupArray>
    FindBranchGroup(const std::string &ASystemBookCode) override;
    //! Replaces the tenant's groups by the download's, with the digest, in one transaction.
    void SynchronizeGroup(const model::TSynchBasic *SynchBasic) override;
    void UpdateBranchExtend(const model::TBranch *ABranch) override;

    //! Statements after which a group download logs its progress.
    static constexpr int kGroupBatch = 10000;

private:
    TShopDBPool *m_pool;
};

} // namespace localdb
