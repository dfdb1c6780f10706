// The tenant's point-exchange orders: headers in point_order, the items or coupons an order
// offers for points in point_order_detail (deleted with their order). An order reads its lines
// and its applied branches (XML or the server's JSON list) with it.
#pragma once

#include "core/TDateTime.h"
#include "localdb/TableObject.h"
#include "model/cards.h"

#include <memory>
#include <string>

namespace localdb {

class IPointOrderDetailDao
    : public ITableObject<model::TPointOrderDetail,
                          model::TPointOrderDetailArray,
                          TKey<std::string /*PointOrderFid*/, int /*PointOrderDetailNum*/>>
{
public:
    //! The lines of the order's number.
    virtual std::unique_ptr<model::TPointOrderDetailArray> FindByOrder(const model::TPointOrder &order) = 0;
};

class TPointOrderDetailFBDao final : public TTableObjectOf<IPointOrderDetailDao, TPointOrderDetailFBDao>
{
public:
    using Base = TTableObjectOf<IPointOrderDetailDao, TPointOrderDetailFBDao>;
    using Base::Base;

    static const TDaoTable &Table();

    std::unique_ptr<model::TPointOrderDetailArray> FindByOrder(const model::TPointOrder &order) override;
};

//! Nothing for a database other than "Firebird".
using CoPointOrderDetailDao = TDaoFactory<IPointOrderDetailDao, TPointOrderDetailFBDao>;

class IPointOrderDao : public ITableObject<model::TPointOrder, model::TPointOrderArray, TKey<std::string>>
{
public:
    //! The book's audited orders (state 3) that end today or later, with their lines.
    virtual std::unique_ptr<model::TPointOrderArray> FindValid(const std::string &book) = 0;
    //! The lines of the book's orders, then the orders.
    virtual void DeleteByBook(const std::string &book) = 0;
};

//! `ExceptBranch` is stored as -1 or 0 and read set for any non-zero value; a NULL leaves it
//! unset. Lines are written after their order, stamped with its number, and deleted before it.
class TPointOrderFBDao final : public TTableObjectOf<IPointOrderDao, TPointOrderFBDao>
{
public:
    using Base = TTableObjectOf<IPointOrderDao, TPointOrderFBDao>;

    //! "Today" of FindValid from the clock (the system clock when none is given).
    TPointOrderFBDao(soci::session &connection,
                     std::string dbType,
                     std::shared_ptr<const core::IClock> clock = nullptr);

    static const TDaoTable &Table();

    std::unique_ptr<model::TPointOrderArray> FindValid(const std::string &book) override;
    void DeleteByBook(const std::string &book) override { DeleteBookRows(book); }

protected:
    void WriteDetails(model::TPointOrder &order, TWriteOp op) override;
    void DeleteDetails(const model::TPointOrder &order) override;
    void DeleteBookDetails(const std::string &book) override;
    void Complete(model::TPointOrder &order) override;

private:
    std::shared_ptr<IPointOrderDetailDao> Lines();

    std::shared_ptr<const core::IClock> m_clock;
};

using CoPointOrderDao = TDaoFactory<IPointOrderDao, TPointOrderFBDao>;

} // namespace localdb
