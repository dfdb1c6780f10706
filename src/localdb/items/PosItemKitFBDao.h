// The data-access objects of pos_item_kit (a kit item's components with their quantity in one
// kit) and sale_commission (an item's sales-commission rule), both attached to items by the
// item DAO.
#pragma once

#include "localdb/TableDao.h"
#include "model/itemdata.h"
#include "model/items.h"
#include "model/sales.h"

#include <memory>
#include <string>

namespace localdb {

class IPosItemKitFBDao : public IDaoCore<model::TPosItemKit,
                                         model::TPosItemKitArray,
                                         TKey<int /*ItemNum*/, int /*KitItemNum*/>>
{
public:
    //! The kit's components (the item's ItemNum alone is used), in no defined order.
    virtual std::unique_ptr<model::TPosItemKitArray> FindByItem(const model::TPosItem &item) = 0;
    //! The kit rows of the book's items (the book bound untrimmed), kit item number descending.
    virtual std::unique_ptr<model::TPosItemKitArray> FindBySystemBook(const std::string &book) = 0;
    virtual void DeleteByItem(int itemNum) = 0;
    //! The kit rows of every item that stands in a management template, each row once, kit
    //! item number descending. The statement has no book filter: the argument is not used.
    virtual std::unique_ptr<model::TPosItemKitArray>
    FindByManagementTemplate(const std::string &book) = 0;
    virtual void DeleteAll() = 0;
};

//! SystemBookCode and PosItemKitItemMatrixNum have no column: a row reads with an empty book
//! and matrix 0, and neither is written. FindAll lists item number descending.
class TPosItemKitFBDao final : public TDaoOf<IPosItemKitFBDao, TPosItemKitFBDao>
{
public:
    using Base = TDaoOf<IPosItemKitFBDao, TPosItemKitFBDao>;
    using Base::Base;

    static const TDaoTable &Table();

    std::unique_ptr<model::TPosItemKitArray> FindByItem(const model::TPosItem &item) override;
    std::unique_ptr<model::TPosItemKitArray> FindBySystemBook(const std::string &book) override;
    void DeleteByItem(int itemNum) override;
    std::unique_ptr<model::TPosItemKitArray>
    FindByManagementTemplate(const std::string &book) override;
    void DeleteAll() override;
};

using CoPosItemKitFBDao = TDaoFactory<IPosItemKitFBDao, TPosItemKitFBDao>;

class ISaleCommissionFBDao
    : public IDaoCore<model::TSaleCommission, model::TSaleCommissionArray, TKey<int /*ItemNum*/>>
{
public:
    //! The item's rule (none or one).
    virtual std::unique_ptr<model::TSaleCommissionArray>
    FindByItem(const model::TPosItem &item) = 0;
    //! The rules of the book's items (the book bound untrimmed), in no defined order.
    virtual std::unique_ptr<model::TSaleCommissionArray>
    FindBySystemBook(const std::string &book) = 0;
    virtual void DeleteAll() = 0;
};

//! SystemBookCode has no column: it reads empty and is not written. FindAll lists item number
//! ascending.
class TSaleCommissionFBDao final : public TDaoOf<ISaleCommissionFBDao, TSaleCommissionFBDao>
{
public:
    using Base = TDaoOf<ISaleCommissionFBDao, TSaleCommissionFBDao>;
    using Base::Base;

    static const TDaoTable &Table();

    std::unique_ptr<model::TSaleCommissionArray> FindByItem(const model::TPosItem &item) override;
    std::unique_ptr<model::TSaleCommissionArray> FindBySystemBook(const std::string &book) override;
    void DeleteAll() override;
};

using CoSaleCommissionFBDao = TDaoFactory<ISaleCommissionFBDao, TSaleCommissionFBDao>;

} // namespace localdb
