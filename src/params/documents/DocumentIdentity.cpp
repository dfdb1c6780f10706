/*
 * Finds a stock-check order on the business server by querying its branch and day, then matching
 * storehouse, scope, creator and time stamp.
 */
#include "params/documents/DocumentIdentity.h"

#include <cmath>

namespace params {

std::unique_ptr<model::TCheckOrder> FindSavedCheckOrder(services::IBizJsonRpcService &biz,
                                                        const model::TCheckOrder &order)
{
    // The fraction of the day is cut off, so the range runs from midnight to 23:59:59.999, one
    // millisecond being 1/86400000 of a day.
    const double day = std::floor(order.CheckOrderDate.Value());
    auto orders = biz.FindCheckOrders(order.SystemBookCode,
                                      order.BranchNum,
                                      core::TDateTime(day),
                                      core::TDateTime(day + 1 - 1.0 / 86400000.0));
    // Whole milliseconds are compared because equal times held as floating-point days can differ
    // in their last bits.
    const std::int64_t stamp = core::DateTimeToUnixMillis(order.CheckOrderDate, true);
    for (int i = 0; i < orders->Count(); ++i) {
        const model::TCheckOrder *found = orders->GetItems(i);
        if (found && found->StorehouseNum == order.StorehouseNum && found->CheckOrderScope == order.CheckOrderScope
            && found->CheckOrderCreator == order.CheckOrderCreator
            && core::DateTimeToUnixMillis(found->CheckOrderDate, true) == stamp) {
            // The match belongs to the local result list, so the caller gets a copy of its own.
            auto copy = std::make_unique<model::TCheckOrder>();
            copy->Assign(found);
            return copy;
        }
    }
    return nullptr;
}

} // namespace params
