// The local storehouse service: the storehouses of a book and every branch link, for the
// parameter caches that pick a branch's storehouses, and the merge of downloaded storehouses.
// The operations without local meaning keep the refusal of the generated base.
#pragma once

#include "services/storehouse.h"

#include <memory>
#include <string>

namespace localdb {

class TShopDBPool;

class TLocalStoreHouseService final : public services::TLocalStoreHouseServiceBase
{
public:
    //! The pool given, else the process-wide one.
    explicit TLocalStoreHouseService(TShopDBPool *pool = nullptr);

    static const char *ClassName() { return "TLocalStoreHouseService"; }

    //! Every link of the local table; the book is not used.
    std::unique_ptr<model::TBranchStorehouseArray>
    FindAllBranchStorehouse(const std::string &ASystemBook) override;
    std::unique_ptr<model::TStorehouseArray>
    FindAllStorehouse(const std::string &ASystemBookCode) override;
    //! Merges the downloaded storehouses when the digest is new, in one transaction: a known
    //! storehouse is updated and keeps its links; a new one is inserted with its links. Nothing
    //! is deleted. A failure leaves the tables and the digest as they were.
    void Synchronize(const model::TSynchBasic *ASynchBasic) override;

private:
    TShopDBPool *m_pool;
};

//! Registers the local storehouse service with the factories (and withdraws it).
void RegisterLocalStoreHouseService();
void UnregisterLocalStoreHouseService();

} // namespace localdb
