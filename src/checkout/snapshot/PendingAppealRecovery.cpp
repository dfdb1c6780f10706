#include "checkout/snapshot/PendingAppealRecovery.h"

#include "checkout/session/CheckoutRegistry.h"
#include "checkout/snapshot/OrderSnapshotStore.h"
#include "core/ErrorTexts.h"
#include "core/Format.h"
#include "core/Logging.h"
#include "model/sales.h"

namespace checkout {

namespace {

double SnapshotOnlineMoney(const model::TPosOrder &order)
{
    double money = 0;
    if (const model::TPaymentArray *payments = order.PeekPaymentArray())
        for (int i = 0; i < payments->Count(); ++i)
            if (core::IsOnlinePaymentType(payments->GetItems(i)->PaymentPayBy))
                money += payments->GetItems(i)->PaymentMoney;
    return money;
}

} // namespace

std::vector<OpenOnlinePayment> OpenOnlinePayments(const CheckoutRegistry &registry,
                                                  const OrderSnapshotStore &snapshots)
{
    std::vector<OpenOnlinePayment> open;
    for (const std::string &orderNo : registry.PendingAppealOrderNos()) {
        OpenOnlinePayment payment{orderNo, 0};
        try {
            if (const std::unique_ptr<model::TPosOrder> order = snapshots.Read(orderNo))
                payment.Amount = SnapshotOnlineMoney(*order);
        } catch (const std::exception &e) {
            core::LogError("读取待申述单据快照失败：" + orderNo + " " + e.what());
        }
        open.push_back(payment);
    }
    return open;
}

std::string OpenOnlinePaymentsText(const std::vector<OpenOnlinePayment> &open)
{
    if (open.empty())
        return {};
    std::string text = "以下线上支付结果未确认，顾客可能已付款，请核实顾客手机的支付记录后到交易查询中处理：";
    for (const OpenOnlinePayment &payment : open)
        text += core::Format("\r\n单号：%s 金额%.2f元", payment.OrderNo, payment.Amount);
    return text;
}

std::vector<OpenOnlinePayment> RecoverPendingAppealsAtLogin(
    CheckoutRegistry &registry,
    const OrderSnapshotStore &snapshots,
    const std::function<PendingAppealResult(model::TPosOrder &order, const std::string &appealNo)> &recover)
{
    for (const std::string &orderNo : registry.PendingAppealOrderNos()) {
        if (!recover)
            break;
        std::unique_ptr<model::TPosOrder> order = snapshots.Read(orderNo);
        if (!order) {
            // nothing to settle it from: it stays listed and is named to the cashier
            core::LogWarn("待申述单据无快照，登录时未处理：" + orderNo);
            continue;
        }
        core::LogInfo("开始单边账申述:" + orderNo);
        switch (recover(*order, orderNo)) {
        case PendingAppealResult::Settled:
            core::LogInfo("完成单边账申述历程:" + orderNo);
            registry.ClearPendingAppealOrderNo(orderNo);
            break;
        case PendingAppealResult::NotTaken:
            core::LogInfo("单边账申述未支付:" + orderNo);
            registry.ClearPendingAppealOrderNo(orderNo);
            break;
        case PendingAppealResult::Open:
            core::LogInfo("单边账申述失败:" + orderNo);
            break;
        }
    }
    return OpenOnlinePayments(registry, snapshots);
}

} // namespace checkout
