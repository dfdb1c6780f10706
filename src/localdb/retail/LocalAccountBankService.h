// The local bank-account service: the tenant's accounts and the storage of a download;
// the rest of the service is the server's.
#pragma once

#include "services/shifts.h"

namespace localdb {

class TShopDBPool;

class TLocalAccountBankService final : public services::TLocalAccountBankServiceBase
{
public:
    //! Works with the given pool, or the process-wide one when null.
    explicit TLocalAccountBankService(TShopDBPool *pool = nullptr);

    static const char *ClassName() { return "TLocalAccountBankService"; }

    std::unique_ptr<model::TAccountBankArray>
    FindBySystemBookCode(const std::string &ASystemBookCode) override;
    //! Inserts or updates every downloaded account (none is deleted) with the digest, in
    //! one transaction; an unchanged digest writes nothing.
    void Synchronize(const model::TSynchBasic *SynchBasic) override;

private:
    TShopDBPool *m_pool;
};

} // namespace localdb
