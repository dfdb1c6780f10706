// The local agreed-price service: the agreed price of a client and item at a branch, read by
// the sale, and the replacement of the table from a download. The operations without local
// meaning keep the refusal of the generated base.
#pragma once

#include "services/messageboard.h"

#include <memory>
#include <string>

namespace localdb {

class TShopDBPool;

class TLocalStoreItemClientService final : public services::TLocalStoreItemClientServiceBase
{
public:
    //! The pool given, else the process-wide one.
    explicit TLocalStoreItemClientService(TShopDBPool *pool = nullptr);

    static const char *ClassName() { return "TLocalStoreItemClientService"; }

    std::unique_ptr<model::TStoreItemClient> Read(const std::string &ASystemBookCode,
                                                  std::int32_t ABranchNum,
                                                  const std::string &AClientFid,
                                                  std::int32_t AItemNum) override;
    //! When the digest is new: every row of every book deleted, the download inserted in
    //! order and the digest stored, all in one transaction, so that a failure leaves the
    //! previous prices and digest (and the next download with that digest runs again).
    void Synchronize(const model::TSynchBasic *ASynchBasic) override;

private:
    TShopDBPool *m_pool;
};

//! Registers the local agreed-price service with the factories (and withdraws it).
void RegisterLocalStoreItemClientService();
void UnregisterLocalStoreItemClientService();

} // namespace localdb
