#include "checkout/cards/CardConsumeSlot.h"

#include "core/Format.h"
#include "core/Logging.h"
#include "localdb/factory/ServiceFactories.h"
#include "model/StateOps.h"
#include "model/cards.h"
#include "model/sales.h"
#include "services/posorder.h"

#include <utility>

namespace checkout {

namespace {

//! The card settlement's own payment: the first stored-value card payment of the sale.
model::TPayment *CardPaymentOf(model::TPosOrder &order)
{
    model::TPaymentArray *payments = order.PeekPaymentArray();
    for (int i = 0; payments && i < payments->Count(); ++i) {
        model::TPayment &payment = *(*payments)[i];
        if (payment.PaymentPayBy == "储值卡")
            return &payment;
    }
    return nullptr;
}

bool Reversed(const model::TPosOrder &order)
{
    const model::TState *state = order.PeekOrderState();
    return state && model::StateContains(*state, model::PosOrderStateReversed());
}

} // namespace

TCardConsumeFlags CardConsumeFlagsFor(const AfterCommitCall &call)
{
    TCardConsumeFlags flags;
    flags.LaterDebitHint = true;
    if (call.Recovery)
        flags.StopAtFailure = true;
    else
        flags.ReverseOnFailure = true;
    return flags;
}

SlotResult RunCardConsume(AfterCommitCall &call, const CardConsumeSlotParts &parts)
{
    const TCardTenderPorts *ports = parts.Ports ? parts.Ports() : nullptr;
    if (!ports || !ports->ShowCardConsumeForm)
        return {SlotOutcome::Failed, "储值卡扣款尚未接入"};
    bool debited = false;
    bool raised = false;
    try {
        if (call.CardDebit && call.CardDebit->CardUser && ports->DebitReadCardPayment) {
            model::TPayment *payment = CardPaymentOf(call.Saved);
            if (!payment)
                return {};
            debited = ports->DebitReadCardPayment(call.Saved,
                                                  *payment,
                                                  call.CardDebit->CardData.get(),
                                                  *call.CardDebit->CardUser,
                                                  call.CardDebit->Medium);
        } else {
            debited = ports->ShowCardConsumeForm(call.Saved, CardConsumeFlagsFor(call));
        }
    } catch (const std::exception &e) {
        // a debit that raised is treated as one that failed: whatever it did, the stored order
        // tells whether the sale stands
        core::LogError(std::string("消费卡扣款失败：") + e.what());
        raised = true;
    }
    if (debited)
        return {};

    std::unique_ptr<model::TPosOrder> stored;
    try {
        stored = parts.ReadOrder ? parts.ReadOrder(call.Saved.OrderNo)
                                 : localdb::GetPOSOrderService(false)->Read(call.Saved.OrderNo);
    } catch (const std::exception &e) {
        core::LogError(core::Format("单据[%s]读取失败：%s", call.Saved.OrderNo, e.what()));
    }
    if (stored && Reversed(*stored)) {
        core::LogInfo(core::Format("单据[%s]消费卡扣款失败，已反结账", call.Saved.OrderNo));
        SlotResult result{SlotOutcome::Reversed,
                          raised ? "卡结算消费卡扣款失败，请重新结账！" : ""};
        return result;
    }
    core::LogError(core::Format("单据[%s]消费卡扣款失败，待补扣", call.Saved.OrderNo));
    SlotResult result{SlotOutcome::Failed, kLaterCardDebitText};
    result.MessageAsIs = true;
    // a debit routine that answered has told the cashier already
    result.MessageShown = !raised;
    return result;
}

void RegisterCardConsumeSlot(AfterCommitServices &services, CardConsumeSlotParts parts)
{
    auto shared = std::make_shared<CardConsumeSlotParts>(std::move(parts));
    services.RegisterWhenReady(
        service::ShowCardConsumeForm,
        [shared](AfterCommitCall &call) { return RunCardConsume(call, *shared); },
        true,
        [shared] {
            const TCardTenderPorts *ports = shared->Ports ? shared->Ports() : nullptr;
            return ports && ports->ShowCardConsumeForm;
        });
}

} // namespace checkout
