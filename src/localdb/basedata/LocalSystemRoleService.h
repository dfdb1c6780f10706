// The local store of the tenant's roles and their rights per privilege resource, as the
// download hands them down; the privilege checks of the screens read what it stores.
#pragma once

#include "services/users.h"

namespace localdb {

class TShopDBPool;

class TLocalSystemRoleService final : public services::TLocalSystemRoleServiceBase
{
public:
    //! Works with the given pool (the process-wide one when null).
    explicit TLocalSystemRoleService(TShopDBPool *pool = nullptr);

    static const char *ClassName() { return "TLocalSystemRoleService"; }

    //! Unless the set's digest equals the stored one: inserts or updates each role, replaces
    //! its privilege rows as a whole (a role without any loses its old ones) and stores the
    //! digest, all in one transaction. Roles the set no longer holds stay. A failure stores
    //! nothing, dumps the statements of the run to "ROLE_Exception.SQL" and is raised again.
    void Synchronize(const model::TSynchBasic *SynchBasic) override;

private:
    TShopDBPool *m_pool;
};

} // namespace localdb
