/*
 * Keeps one shared recalculation in a function-local static and turns a missing one into an
 * exception.
 */
#include "localdb/orders/OrderLineRecalc.h"

#include "model/ERemoteException.h"

#include <utility>

namespace localdb {

namespace {
std::shared_ptr<IOrderLineRecalc> &Slot()
{
    static std::shared_ptr<IOrderLineRecalc> registered;
    return registered;
}
} // namespace

void RegisterOrderLineRecalc(std::shared_ptr<IOrderLineRecalc> recalc)
{
    Slot() = std::move(recalc);
}

std::shared_ptr<IOrderLineRecalc> RegisteredOrderLineRecalc()
{
    // The copied pointer keeps its object alive if a later registration replaces it.
    return Slot();
}

IOrderLineRecalc &RequireOrderLineRecalc(const std::shared_ptr<IOrderLineRecalc> &recalc)
{
    if (!recalc)
        throw model::ERemoteException("订单明细重算未注册，不能重算订单明细", "");
    return *recalc;
}

} // namespace localdb
