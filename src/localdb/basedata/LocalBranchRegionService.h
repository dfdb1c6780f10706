// The local branch-region service: the tenant's regions and the region download; the rest of
// the service is the server's.
#pragma once

#include "services/messageboard.h"

namespace localdb {

class TShopDBPool;

class TLocalBranchRegionService final : public services::TLocalBranchRegionServiceBase
{
public:
    explicit TLocalBranchRegionService(TShopDBPool *pool = nullptr);

    static const char *ClassName() { return "TLocalBranchRegionService"; }

    std::unique_ptr<model::TBranchRegionArray>
    FindBySystemBook(const std::string &ASystemBookCode) override;
    //! Inserts or updates every downloaded region in one transaction (none is removed).
    void Synchronize(const model::TSynchBasic *AData) override;

private:
    TShopDBPool *m_pool;
};

} // namespace localdb
