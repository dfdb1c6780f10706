/*
 * Fills in an order's missing numbers inside one transaction: a drawn order number is checked
 * against pos_order on the same session, and a failure rolls the transaction back and goes on to
 * the caller.
 */
#include "localdb/orders/OrderNumberReservation.h"

#include "localdb/AutoCommit.h"
#include "localdb/LocalService.h"
#include "localdb/PKFBGenerator.h"
#include "localdb/ShopDBPool.h"
#include "localdb/orders/OrderServiceKit.h"
#include "localdb/orders/OrdersCommon.h"
#include "model/sales.h"

#include <soci/soci.h>

namespace localdb {

namespace {

bool OrderNoStored(soci::session &session, const std::string &orderNo)
{
    long long count = 0;
    session << "SELECT COUNT(*) FROM pos_order WHERE order_no = :order_no", soci::use(orderNo), soci::into(count);
    return count > 0;
}

} // namespace

void ReserveOrderNumbers(model::TPosOrder &order, TShopDBPool *pool)
{
    const bool needsNumber = order.OrderNo.empty();
    if (!needsNumber && !order.OrderExternalNo.empty())
        return;
    soci::session &session = PoolOrDefault(pool).GetConnection();
    const orders::TOrderTenant tenant = orders::StoredTenant(order.SystemBookCode, order.BranchNum);
    TLocalTransaction transaction(session);
    try {
        if (needsNumber) {
            std::string number;
            // The bound is inclusive: one first draw plus up to kMaxRenumberings more, so a limit
            // of 3 would allow 4 draws.
            for (int drawn = 0; drawn <= orders::kMaxRenumberings; ++drawn) {
                number = TPKFBGenerator::NextBizdayNo(
                    session, "POS_ORDER", tenant.Book, tenant.Branch, order.ShiftTableBizDay);
                if (!OrderNoStored(session, number))
                    break;
            }
            order.OrderNo = number;
        }
        if (order.OrderExternalNo.empty())
            order.OrderExternalNo = TPKFBGenerator::NextExternalNo(order.ShiftTableBizDay, order.BranchNum);
        transaction.Commit();
    } catch (...) {
        // The rollback takes back the counter's step, so the number may be drawn again and the
        // order must not keep it; a number the caller brought stays.
        if (needsNumber)
            order.OrderNo.clear();
        transaction.Rollback();
        throw;
    }
}

} // namespace localdb
