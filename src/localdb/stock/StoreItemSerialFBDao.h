// The serial numbers of serial-tracked items per storehouse (store_item_serial): one row per
// serial received into a storehouse, with its received date and, once sold, the sale date and
// the order number. A serial may name an item the local item table does not hold.
#pragma once

#include "localdb/TableObject.h"
#include "model/itemdata.h"
#include "model/items.h"

#include <memory>
#include <string>

namespace localdb {

class IStoreItemSerialFBDao
    : public ITableObject<model::TStoreItemSerial,
                          model::TStoreItemSerialArray,
                          TKey<int /*ItemNum*/, int /*StoreItemSerialNum*/, int /*StorehouseNum*/>>
{
public:
    //! The first row of the serial number text (bound as given) of the item at the book
    //! (trimmed) and branch; null when there is none.
    virtual std::unique_ptr<model::TStoreItemSerial>
    FindBySerialNumber(const std::string &book, int branchNum, int itemNum,
                       const std::string &serialNumber) = 0;
    //! Every serial of the item's number, whatever the book, branch and storehouse.
    virtual std::unique_ptr<model::TStoreItemSerialArray> FindByItem(const model::TPosItem &item) = 0;
    virtual std::unique_ptr<model::TStoreItemSerialArray>
    FindByStorehouse(const model::TStorehouse &storehouse) = 0;
    //! The serials of the item at the book (bound as given) and branch.
    virtual std::unique_ptr<model::TStoreItemSerialArray>
    FindByBranchAndItem(const std::string &book, int branchNum, int itemNum) = 0;
};

//! Both dates are stored without their time: the received date always (a zero date as
//! 1899-12-30), the sale date only when set, else NULL, which reads back as zero. The record's
//! item is neither stored nor filled.
class TStoreItemSerialFBDao final
    : public TTableObjectOf<IStoreItemSerialFBDao, TStoreItemSerialFBDao>
{
public:
    using Base = TTableObjectOf<IStoreItemSerialFBDao, TStoreItemSerialFBDao>;
    using Base::Base;

    static const TDaoTable &Table();
    std::unique_ptr<model::TStoreItemSerial>
    FindBySerialNumber(const std::string &book, int branchNum, int itemNum,
                       const std::string &serialNumber) override;
    std::unique_ptr<model::TStoreItemSerialArray> FindByItem(const model::TPosItem &item) override;
    std::unique_ptr<model::TStoreItemSerialArray>
    FindByStorehouse(const model::TStorehouse &storehouse) override;
    std::unique_ptr<model::TStoreItemSerialArray>
    FindByBranchAndItem(const std::string &book, int branchNum, int itemNum) override;
};

using CoStoreItemSerialFBDao = TDaoFactory<IStoreItemSerialFBDao, TStoreItemSerialFBDao>;

} // namespace localdb
