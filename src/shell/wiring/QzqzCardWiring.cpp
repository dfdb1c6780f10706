#include "shell/wiring/QzqzCardWiring.h"

#include "checkout/settle/AfterCommitServices.h"
#include "core/Logging.h"
#include "localdb/orders/LocalPosOrderService.h"
#include "params/payment/QzqzCardConsumes.h"
#include "params/session/SessionState.h"
#include "platform/MachineIdentity.h"
#include "services/retail/BizJsonRpcService.h"
#include "ui/QtScheduler.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QObject>

#include <cmath>

namespace shell {

namespace {

//! A chain-card payment of the sale the chain has not booked yet.
bool QzqzTenderUnpaid(const model::TPayment &p)
{
    return p.PaymentCustNum == -2 && p.PaymentMoney > 0.0001 && p.PaymentTransactionNo.empty();
}

//! The parts the till leaves empty, filled with its own.
QzqzCardWiringParts QzqzPartsOrTills(QzqzCardWiringParts parts)
{
    if (!parts.Gift)
        parts.Gift = [] { return services::rpc::CoGiftRpcService::Create(); };
    if (!parts.MachineId)
        parts.MachineId = [] { return platform::MachineId(); };
    if (!parts.UpdateRemotePayment)
        parts.UpdateRemotePayment = [](model::TPayment &payment) {
            services::CoBizJsonRpcService::Create()->UpdatePaymentV2(payment, params::Session().BookCode());
        };
    return parts;
}

//! The chain's save (`cancel` off) or cancellation of the tenders over the parts.
void RunQzqzCardConsumes(model::TPaymentArray &tenders, bool cancel, bool recovery, const QzqzCardWiringParts &parts)
{
    static const core::SystemClock systemClock;
    QObject owner;
    ui::QtScheduler uiTimers(&owner);
    auto gift = parts.Gift();
    localdb::TLocalPosOrderService orders;
    params::QzqzCardPorts ports{*gift,
                                orders,
                                parts.Scheduler ? *parts.Scheduler : uiTimers,
                                parts.RunUntil,
                                parts.Clock ? *parts.Clock : systemClock,
                                parts.MachineId(),
                                parts.UpdateRemotePayment,
                                recovery};
    if (!ports.RunUntil)
        ports.RunUntil = [](const std::function<bool()> &due) {
            while (!due())
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        };
    params::SaveQzqzCardConsumes(tenders, cancel, ports);
}

} // namespace

void RegisterQzqzCardServices(checkout::AfterCommitServices &services, QzqzCardWiringParts given)
{
    const QzqzCardWiringParts parts = QzqzPartsOrTills(std::move(given));
    services.Register(
        checkout::service::SaveQzqzCardConsumes,
        [parts](checkout::AfterCommitCall &call) {
            model::TPaymentArray &tenders = *call.Saved.GetPaymentArray();
            RunQzqzCardConsumes(tenders, false, call.Recovery, parts);
            for (int i = 0; i < tenders.Count(); ++i)
                if (QzqzTenderUnpaid(*tenders[i]))
                    return checkout::SlotResult{checkout::SlotOutcome::Failed, "Zinnow卡 支付结果未知"};
            return checkout::SlotResult{};
        },
        true);
}

void CancelQzqzCardConsumes(model::TPaymentArray &tenders, QzqzCardWiringParts parts)
{
    // a repeat after a restart finds what the chain gave back already
    RunQzqzCardConsumes(tenders, true, true, QzqzPartsOrTills(std::move(parts)));
}

} // namespace shell
