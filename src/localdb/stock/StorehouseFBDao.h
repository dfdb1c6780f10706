// The storehouses of a book (storehouse) and the links saying which branch may use which
// storehouse (branch_storehouse). Neither table object owns the other: a storehouse read has
// no links, and a download's links are written by the service.
#pragma once

#include "localdb/TableObject.h"
#include "model/itemdata.h"
#include "model/items.h"

#include <memory>
#include <string>

namespace localdb {

class IStorehouseFBDao : public ITableObject<model::TStorehouse,
                                             model::TStorehouseArray,
                                             TKey<int /*StorehouseNum*/>>
{
public:
    //! The storehouses of the book (trimmed), in database order.
    virtual std::unique_ptr<model::TStorehouseArray> FindByBook(const std::string &book) = 0;
};

//! Texts trimmed both ways; the flags written -1/0 and a NULL flag read False; the record's
//! centre tag, overflow flag and branch are not stored.
class TStorehouseFBDao final : public TTableObjectOf<IStorehouseFBDao, TStorehouseFBDao>
{
public:
    using Base = TTableObjectOf<IStorehouseFBDao, TStorehouseFBDao>;
    using Base::Base;

    static const TDaoTable &Table();
    std::unique_ptr<model::TStorehouseArray> FindByBook(const std::string &book) override;
};

using CoStorehouseFBDao = TDaoFactory<IStorehouseFBDao, TStorehouseFBDao>;

class IBranchStorehouseFBDao
    : public ITableObject<model::TBranchStorehouse,
                          model::TBranchStorehouseArray,
                          TKey<std::string /*SystemBookCode*/, int /*BranchNum*/, int /*StorehouseNum*/>>
{
public:
    //! The links of the storehouse's number, whatever their book.
    virtual std::unique_ptr<model::TBranchStorehouseArray>
    FindByStorehouse(const model::TStorehouse &storehouse) = 0;
};

//! Every column is part of the key: Update has nothing to write and changes nothing, so
//! SaveOrUpdate inserts a missing link and leaves an existing one.
class TBranchStorehouseFBDao final
    : public TTableObjectOf<IBranchStorehouseFBDao, TBranchStorehouseFBDao>
{
public:
    using Base = TTableObjectOf<IBranchStorehouseFBDao, TBranchStorehouseFBDao>;
    using Base::Base;

    static const TDaoTable &Table();
    std::int64_t Update(model::TBranchStorehouse &link) override;
    std::unique_ptr<model::TBranchStorehouseArray>
    FindByStorehouse(const model::TStorehouse &storehouse) override;
};

using CoBranchStorehouseFBDao = TDaoFactory<IBranchStorehouseFBDao, TBranchStorehouseFBDao>;

} // namespace localdb
