// The data-access object of INVENTORY: the till's copy of stock per storehouse, one row per
// storehouse and inventory number naming an item with its amount, money and assist amount.
#pragma once

#include "localdb/TableDao.h"
#include "model/items.h"

#include <memory>
#include <vector>

namespace localdb {

//! A plain list of stock rows, owned by the caller with every record in it.
using TInventoryList = TRecordVector<model::TInventory>;

class IInventoryDao : public IDaoCore<model::TInventory,
                                      model::TInventoryArray,
                                      TKey<int /*StorehouseNum*/, int /*InventoryNum*/>,
                                      TInventoryList>
{
public:
    using IDaoCore::Save;
    //! Save of a record that takes its number: an InventoryNum of 0 becomes the table's next
    //! number first (the largest plus 1; 1 in an empty table) and stays in the record. (Save
    //! of a const record numbers its row the same way without telling the caller.)
    model::TInventory &Save(model::TInventory &record)
    {
        if (record.InventoryNum == 0)
            record.InventoryNum = NextInventoryNum();
        Save(static_cast<const model::TInventory &>(record));
        return record;
    }
    using IDaoCore::SaveOrUpdate;
    //! SaveOrUpdate of a record that takes its number: a record without one is saved as by
    //! Save above, and the drawn number stays in the record.
    void SaveOrUpdate(model::TInventory &record)
    {
        if (record.InventoryNum == 0)
            record.InventoryNum = NextInventoryNum();
        SaveOrUpdate(static_cast<const model::TInventory &>(record));
    }
    //! The table's next inventory number, drawn in the caller's transaction.
    virtual int NextInventoryNum() = 0;
    //! The amount of the first row of the storehouse and item that the database returns (no
    //! order, no sum); 0 when there is none.
    virtual double FindAmount(int storehouseNum, int itemNum) = 0;
    //! Every row of the item in the storehouse.
    virtual void DeleteByItem(int storehouseNum, int itemNum) = 0;
    virtual TInventoryList FindByStorehouse(const model::TStorehouse &storehouse) = 0;
    virtual std::unique_ptr<model::TInventoryArray> FindByStorehouseNum(int storehouseNum) = 0;
    virtual void DeleteAll() = 0;
    //! The stock row of an item in a storehouse: of the storehouse's rows holding the item,
    //! the one with the lowest inventory number; null when there is none. (Downloaded rows
    //! are numbered by position, so an item number is no inventory number.)
    virtual std::unique_ptr<model::TInventory> ReadByStorehouseAndItem(int storehouseNum,
                                                                       int itemNum) = 0;

    //! The names the stock service uses for FindAmount and DeleteByItem.
    double FindAmountByStorehouseAndItem(int storehouseNum, int itemNum)
    {
        return FindAmount(storehouseNum, itemNum);
    }
    void DeleteByStorehouseAndItem(int storehouseNum, int itemNum)
    {
        DeleteByItem(storehouseNum, itemNum);
    }
};

//! Write rules: an ItemNum of 0 stands for NULL, which ITEM_NUM (NOT NULL) refuses: the engine
//! raises the database's validation error for Save and Update and writes nothing; Save gives a
//! record whose InventoryNum is 0 the table's next number first and leaves it in the record.
class TInventoryFBDao final : public TDaoOf<IInventoryDao, TInventoryFBDao>
{
public:
    using Base = TDaoOf<IInventoryDao, TInventoryFBDao>;
    using Base::Base;

    static const TDaoTable &Table();

    using IInventoryDao::Save;
    using IInventoryDao::SaveOrUpdate;
    const model::TInventory &Save(const model::TInventory &record) override;
    int NextInventoryNum() override;
    double FindAmount(int storehouseNum, int itemNum) override;
    void DeleteByItem(int storehouseNum, int itemNum) override;
    TInventoryList FindByStorehouse(const model::TStorehouse &storehouse) override;
    std::unique_ptr<model::TInventoryArray> FindByStorehouseNum(int storehouseNum) override;
    void DeleteAll() override;
    std::unique_ptr<model::TInventory> ReadByStorehouseAndItem(int storehouseNum,
                                                               int itemNum) override;
};

using CoInventoryDao = TDaoFactory<IInventoryDao, TInventoryFBDao>;

} // namespace localdb
