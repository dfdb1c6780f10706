// The one piece of the order calculation that the local order service needs: recomputing a
// line's money after anti-settlement has put its price back. The calculation sits above the
// local database, so it registers its implementation at start-up; the order service's
// registered creator hands the registered one to each new service.
#pragma once

#include "model/sales.h"

#include <memory>

namespace localdb {

class IOrderLineRecalc
{
public:
    virtual ~IOrderLineRecalc() = default;
    //! Recomputes the line's money and payment money from price x quantity (plus its append
    //! money) when `recomputeMoney`, its discount against the standard price, its gross profit
    //! and its commission, rounded as the sale parameters say; a line marked as not to be
    //! calculated stays as it is.
    virtual void RecalcPosOrderDetail(model::TPosOrderDetail &line, bool recomputeMoney) = 0;
};

//! Registered once at start-up; a second registration replaces, nothing unregisters.
void RegisterOrderLineRecalc(std::shared_ptr<IOrderLineRecalc> recalc);
//! What is registered, or nothing.
std::shared_ptr<IOrderLineRecalc> RegisteredOrderLineRecalc();

//! `recalc` itself; when there is none, raises ERemoteException "订单明细重算未注册，不能重算订单明细"
//! rather than let a caller skip the recalculation silently.
IOrderLineRecalc &RequireOrderLineRecalc(const std::shared_ptr<IOrderLineRecalc> &recalc);

//! The line back at `price`: its money and payment money (rounded to the fen) worked out from
//! the amount again, the promotion's discount and memo gone.
void BackToPrice(model::TPosOrderDetail &line, double price);

} // namespace localdb
