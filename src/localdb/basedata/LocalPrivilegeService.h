// The local privilege service: the two catalogues of rights, and the download of the current
// one; the rest of the service is the server's.
#pragma once

#include "services/users.h"

namespace localdb {

class TShopDBPool;

class TLocalPrivilegeService final : public services::TLocalPrivilegeServiceBase
{
public:
    explicit TLocalPrivilegeService(TShopDBPool *pool = nullptr);

    static const char *ClassName() { return "TLocalPrivilegeService"; }

    //! The earlier catalogue (privilege_resource).
    std::unique_ptr<model::TPrivilegeResourceArray> FindAll() override;
    //! Inserts or updates every right of the download's current catalogue (none is removed).
    void Synchronize(const model::TSynchBasic *SynchBasic) override;
    //! The current catalogue (privilege_resource_new).
    std::unique_ptr<model::TPrivilegeResourceNewArray> FindNewAll() override;

private:
    TShopDBPool *m_pool;
};

} // namespace localdb
