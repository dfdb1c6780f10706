#include "shell/wiring/QzqzCardWiring.h"

#include "checkout/settle/AfterCommitServices.h"
#include "core/Format.h"
#include "core/Logging.h"
#include "localdb/orders/LocalPosOrderService.h"
#include "params/payment/QzqzCardConsumes.h"
#include "params/session/SessionState.h"
#include "platform/MachineIdentity.h"
#include "platform/ProgramDir.h"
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

//! A chain-card payment of the sale the chain booked.
bool QzqzTenderPaid(const model::TPayment &p)
{
    return p.PaymentCustNum == -2 && p.PaymentMoney > 0.0001 && !p.PaymentTransactionNo.empty();
}

//! The parts the till leaves empty, filled with its own.
QzqzCardWiringParts QzqzPartsOrTills(QzqzCardWiringParts parts)
{
    if (!parts.Gift)
        parts.Gift = [] { return services::rpc::CoGiftRpcService::Create(); };
    if (!parts.MachineId)
        parts.MachineId = [] { return platform::MachineId(); };
    if (parts.ProgramDir.empty())
        parts.ProgramDir = platform::ProgramDir();
    if (!parts.UpdateRemotePayment)
        parts.UpdateRemotePayment = [](model::TPayment &payment) {
            services::CoBizJsonRpcService::Create()->UpdatePaymentV2(payment, params::Session().BookCode());
        };
    return parts;
}

//! Runs `use` with the chain's ports over the parts and the program folder's money journal.
template <typename Use>
auto WithQzqzPorts(bool recovery, const QzqzCardWiringParts &parts, Use &&use)
{
    static const core::SystemClock systemClock;
    QObject owner;
    ui::QtScheduler uiTimers(&owner);
    auto gift = parts.Gift();
    localdb::TLocalPosOrderService orders;
    const params::TMoneyJournal journal(parts.ProgramDir);
    params::QzqzCardPorts ports{*gift,
                                orders,
                                parts.Scheduler ? *parts.Scheduler : uiTimers,
                                parts.RunUntil,
                                parts.Clock ? *parts.Clock : systemClock,
                                parts.MachineId(),
                                parts.UpdateRemotePayment,
                                recovery,
                                &journal};
    if (!ports.RunUntil)
        ports.RunUntil = [](const std::function<bool()> &due) {
            while (!due())
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        };
    return use(ports);
}

//! The chain's save (`cancel` off) or cancellation of the tenders over the parts.
std::vector<params::QzqzConsumeOutcome> RunQzqzCardConsumes(model::TPaymentArray &tenders, bool cancel, bool recovery,
                                                            const QzqzCardWiringParts &parts)
{
    std::vector<params::QzqzConsumeOutcome> outcomes;
    WithQzqzPorts(recovery, parts, [&](const params::QzqzCardPorts &ports) {
        return params::SaveQzqzCardConsumes(tenders, cancel, ports, &outcomes);
    });
    return outcomes;
}

} // namespace

void RegisterQzqzCardServices(checkout::AfterCommitServices &services, QzqzCardWiringParts given)
{
    const QzqzCardWiringParts parts = QzqzPartsOrTills(std::move(given));
    services.Register(
        checkout::service::SaveQzqzCardConsumes,
        [parts](checkout::AfterCommitCall &call) {
            model::TPaymentArray &tenders = *call.Saved.GetPaymentArray();
            const std::vector<params::QzqzConsumeOutcome> outcomes =
                RunQzqzCardConsumes(tenders, false, call.Recovery, parts);
            // a payment the chain may hold is never taken as unpaid: the cashier is told its
            // number and amount, and the login reads it back
            for (const params::QzqzConsumeOutcome &outcome : outcomes)
                if (outcome.Outcome.IsUnknown()) {
                    checkout::SlotResult result{
                        checkout::SlotOutcome::Failed,
                        core::Format("Zinnow卡支付单号[%s]金额[%.2f]扣款结果未知，系统将按此单号向Zinnow卡核实，请勿重复收款！",
                                     outcome.Number, outcome.Money)};
                    result.MessageAsIs = true;
                    return result;
                }
            for (int i = 0; i < tenders.Count(); ++i)
                if (QzqzTenderUnpaid(*tenders[i]))
                    return checkout::SlotResult{checkout::SlotOutcome::Failed, "Zinnow卡 支付结果未知"};
            // the receipt's card balance is the chain card's after this payment, however the
            // chain's answer came (its reply, or its pay log read back after a lost one)
            for (int i = 0; i < tenders.Count(); ++i)
                if (QzqzTenderPaid(*tenders[i]))
                    call.Saved.CardBanlance = tenders[i]->PaymentCardBalance;
            return checkout::SlotResult{};
        },
        true);
    // the login reads back a payment a lost reply or a stop left open
    params::RegisterMoneyResolver(params::kQzqzCardPayJournalKind,
                                  [parts](params::TMoneyEntry &entry, const params::TMoneyJournal &journal) {
                                      return WithQzqzPorts(true, parts, [&](const params::QzqzCardPorts &ports) {
                                          return params::ResolveQzqzCardPay(entry, journal, ports);
                                      });
                                  });
}

void CancelQzqzCardConsumes(model::TPaymentArray &tenders, QzqzCardWiringParts parts)
{
    // a repeat after a restart finds what the chain gave back already
    (void)RunQzqzCardConsumes(tenders, true, true, QzqzPartsOrTills(std::move(parts)));
}

} // namespace shell
