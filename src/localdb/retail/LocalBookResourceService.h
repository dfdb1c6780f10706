// The local tenant-resource service: single resources and the storage of a downloaded
// set; the rest of the service is the server's.
#pragma once

#include "services/organisation.h"

namespace localdb {

class TShopDBPool;

class TLocalBookResourceService final : public services::TLocalBookResourceServiceBase
{
public:
    //! Works with the given pool, or the process-wide one when null.
    explicit TLocalBookResourceService(TShopDBPool *pool = nullptr);

    static const char *ClassName() { return "TLocalBookResourceService"; }

    //! Each write runs in its own transaction and hands back a copy of the record passed.
    std::unique_ptr<model::TBookResource> Save(const model::TBookResource *ABookResource) override;
    std::unique_ptr<model::TBookResource>
    Update(const model::TBookResource *ABookResource) override;
    void Remove(const model::TBookResource *ABookResource) override;
    //! Replaces the tenant's resources with a download whose digest is new, in one
    //! transaction with the digest.
    void Synchronize(const model::TSynchBasic *SynchBasic) override;
    std::unique_ptr<model::TBookResource>
    SaveOrUpdate(const model::TBookResource *ABookResource) override;
    std::unique_ptr<model::TBookResource> Read(const std::string &ASystemBookCode,
                                               const std::string &AType) override;

private:
    TShopDBPool *m_pool;
};

} // namespace localdb
