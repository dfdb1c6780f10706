#include "checkout/snapshot/PendingAppealRecovery.h"

#include "checkout/session/CheckoutRegistry.h"
#include "checkout/snapshot/OrderSnapshotStore.h"
#include "core/Logging.h"
#include "model/sales.h"

namespace checkout {

bool RecoverPendingAppealAtLogin(CheckoutRegistry &registry,
                                 const OrderSnapshotStore &snapshots,
                                 const std::function<bool(model::TPosOrder &order, const std::string &appealNo)> &recover)
{
    const std::string orderNo = registry.PendingAppealOrderNo();
    if (orderNo.empty() || !recover)
        return false;
    std::unique_ptr<model::TPosOrder> order = snapshots.Read(orderNo);
    if (!order) {
        // nothing to settle it from; the next online settlement of the order appeals it
        core::LogWarn("待申述单据无快照，登录时未处理：" + orderNo);
        return false;
    }
    core::LogInfo("开始单边账申述:" + orderNo);
    if (!recover(*order, orderNo)) {
        core::LogInfo("单边账申述失败:" + orderNo);
        return false;
    }
    core::LogInfo("完成单边账申述历程:" + orderNo);
    if (registry.PendingAppealOrderNo() == orderNo)
        registry.ClearPendingAppealOrderNo();
    return true;
}

} // namespace checkout
