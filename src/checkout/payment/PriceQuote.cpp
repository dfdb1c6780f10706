#include "checkout/payment/PriceQuote.h"

#include "checkout/ports/IReceiptPrinting.h"
#include "core/Format.h"
#include "core/Logging.h"
#include "core/prompt/IPrompt.h"
#include "model/StateOps.h"
#include "model/runtime/CloneOf.h"
#include "model/sales.h"
#include "paramdocs/states/DocStates.h"
#include "params/session/Guards.h"
#include "params/session/SessionState.h"
#include "platform/MachineIdentity.h"
#include "services/posorder.h"

#include <memory>

namespace checkout {

namespace {

std::string TrimmedMachine(const std::string &text)
{
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

//! The copy the quotation stores, stamped now by this till and cashier, with the quotation state
//! added.
std::unique_ptr<model::TPosOrder> QuotationOf(const model::TPosOrder &order, const PaymentSettleParts &parts)
{
    std::unique_ptr<model::TPosOrder> quote = model::CloneOf(order);
    params::ISessionState *session = params::HasSession() ? &params::Session() : nullptr;
    quote->OrderTime = session ? session->Now() : core::Now();
    quote->OrderMachine = TrimmedMachine(parts.MachineId ? parts.MachineId() : platform::MachineId());
    if (session)
        if (auto user = session->ActiveUser())
            quote->OrderPayee = user->AppUserName;
    quote->OrderTotalInvoice = 0;
    std::unique_ptr<model::TState> state = quote->PeekOrderState() ? model::CopyState(*quote->PeekOrderState())
                                                                   : model::CopyState(model::PosOrderStateMade());
    model::AddState(*state, *paramdocs::NewPosOrderStateEnquiry());
    quote->SetOrderState(std::move(state));
    return quote;
}

//! The first tender of the order other than cash: a bank card, a payment code or a card debit
//! has moved money through a peer, and a quotation must not drop the only record of it.
const model::TPayment *MoneyMovedTender(const model::TPosOrder &order)
{
    if (const model::TPaymentArray *payments = order.PeekPaymentArray())
        for (int i = 0; i < payments->Count(); ++i)
            if (const model::TPayment *payment = payments->GetItems(i);
                payment && payment->PaymentPayBy != "现金")
                return payment;
    return nullptr;
}

} // namespace

bool RunPriceQuote(CheckoutSession &session, const PaymentSettleParts &parts)
{
    core::IPrompt &prompt = parts.Prompt;
    if (!params::CheckNotPracticeMode(prompt))
        return false;
    if (!CheckPointValue(session, prompt))
        return false;
    // The till's own order service keeps no quotations: in the local-data mode the quotation
    // would always be refused, after its tenders were taken off.
    if (params::HasSession() && params::Session().IsLocalDataMode()) {
        core::LogWarn("询价失败：本机使用本地数据，订单服务不接受询价");
        prompt.message("本机使用本地数据，不能询价！");
        return false;
    }
    if (const model::TPayment *paid = MoneyMovedTender(session.Order())) {
        prompt.message(core::Format("单据已有[%s]支付%.2f元，不能询价！请先撤销该支付。", paid->PaymentPayBy,
                                    paid->PaymentMoney));
        return false;
    }
    // A quotation is no sale: the tenders entered so far go before it is asked for, and stay
    // gone when the service refuses it.
    if (model::TPaymentArray *payments = session.Order().PeekPaymentArray())
        payments->Clear();
    std::unique_ptr<model::TPosOrder> quote = QuotationOf(session.Order(), parts);
    try {
        // What the service answers is not needed: the quotation is the copy it took.
        parts.Orders.DoQuote(quote.get());
    } catch (const std::exception &e) {
        core::LogError(std::string("询价失败：") + e.what());
        prompt.message(core::Format("询价失败：%s", std::string(e.what())));
        return false;
    }
    session.ReplaceOrder(std::move(quote));
    if (prompt.confirm("确实要打印单据么？")) {
        try {
            parts.Receipts.PrintPosOrderReceipt(session.Order());
        } catch (const std::exception &e) {
            core::LogError(std::string("询价完成，打印单据时发生错误") + e.what());
            prompt.message(core::Format("支付操作完成，打印单据时发生错误：%s", std::string(e.what())), true);
        }
    }
    return true;
}

} // namespace checkout
