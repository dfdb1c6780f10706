// The local stock service: what the stock downloads store (the whole table replaced, or rows
// saved by their key), the removal of items from a storehouse, and the stock questions of the
// sale. The synchronisation creates it itself; the factories keep handing out the remote
// service. The operations without local meaning keep the refusal of the generated base. The
// table holds the till's own stock only, so the book and branch arguments are not used.
#pragma once

#include "services/inventory.h"

#include <memory>
#include <string>

namespace localdb {

class TShopDBPool;

class TLocalInventoryService final : public services::TLocalInventoryServiceBase
{
public:
    //! The pool given, else the process-wide one.
    explicit TLocalInventoryService(TShopDBPool *pool = nullptr);

    static const char *ClassName() { return "TLocalInventoryService"; }

    //! Replaces every row of the table with the download, in one transaction. A row numbered
    //! 0 takes its position (from 1), which the caller's record keeps. The values are bound at
    //! the columns' full precision. A failure writes the statements into the dump file
    //! "Inventory_Exception.SQL" and leaves the previous rows.
    void Synchronize(const model::TSynchBasic *ASynchBasic) override;
    //! The number of stored stock rows.
    int CountInventories();
    //! True when the stored amount is above 0.0001.
    bool ExistInventory(const std::string &ASystemBookCode, std::int32_t ABranchNum,
                        std::int32_t AStorehouseNum, std::int32_t AItemNum) override;
    std::unique_ptr<model::TInventoryArray> FindByStorehouseNum(const std::string &ASystemBookCode,
                                                                std::int32_t ABranchNum,
                                                                std::int32_t AStorehouseNum) override;
    //! The stored amount of the item in the storehouse; 0 without a row.
    double GetInventoryAmount(const std::string &ASystemBookCode, std::int32_t ABranchNum,
                              std::int32_t AStorehouseNum, std::int32_t AItemNum) override;
    //! Each downloaded row saved by its key in one transaction; a row numbered 0 is inserted
    //! with the table's next number.
    void SynchronizePartInventorys(const model::TSynchBasic *ASynchBasic) override;
    //! In one transaction, the rows of each listed item in the storehouse; the list is split at
    //! commas and blanks, and a piece that is no number, or 0, is skipped.
    void DeleteInventorys(const std::string &ASystemBookCode, std::int32_t StoreHouseNum,
                          const std::string &AItemNums) override;

private:
    TShopDBPool *m_pool;
};

} // namespace localdb
