// The local tenant service: stores the tenants of a download; the rest of the
// service is the server's, and the generated base refuses it.
#pragma once

#include "services/organisation.h"

namespace localdb {

class TShopDBPool;

class TLocalSystemBookService final : public services::TLocalSystemBookServiceBase
{
public:
    //! Works with the given pool, or the process-wide one when null.
    explicit TLocalSystemBookService(TShopDBPool *pool = nullptr);

    static const char *ClassName() { return "TLocalSystemBookService"; }

    //! Every tenant of the download, inserted or updated, in one transaction;
    //! a download without tenants (or none at all) changes nothing.
    void Synchronize(const model::TSynchBasic *ASynchBasic) override;

private:
    TShopDBPool *m_pool;
};

} // namespace localdb
