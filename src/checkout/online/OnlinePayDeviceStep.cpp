/*
 * Puts the payment box, the customer screen and the TaoXianDa platform in step with an online
 * payment, reaching them through the callbacks and pointers held in `m_parts`. The payment flow
 * calls EnterCode first, BeforePay once the online payment stands on the order, and Result with
 * the worker's answer. Confirmed follows from Result for a payment made, or from the flow itself
 * when an appeal proves one. The box mode selects the branch in each of them, and an optional
 * callback that is not set just skips its step.
 */
#include "checkout/online/OnlinePayDeviceStep.h"

#include "calc/OrderTotals.h"
#include "checkout/box/PaymentBoxLink.h"
#include "checkout/online/OnlinePaymentFlow.h"
#include "checkout/online/PseudoOrderPayment.h"
#include "checkout/ports/ICheckoutDevices.h"
#include "core/Logging.h"
#include "model/sales.h"
#include "params/rights/RightsChecks.h"
#include "services/json/paybox/PayBoxJson.h"
#include "services/posorder.h"

#include <utility>

namespace checkout::online {

namespace pj = services::json::paybox;

TOnlinePayDeviceStep::TOnlinePayDeviceStep(TOnlinePayDeviceParts parts)
    : m_parts(std::move(parts))
{}

// Mode 0 stands for no box, so the comparisons with 1, 2 and 3 elsewhere need no null check of
// their own.
int TOnlinePayDeviceStep::BoxMode() const
{
    return m_parts.Box ? m_parts.Box->Mode() : 0;
}

bool TOnlinePayDeviceStep::BoxReady() const
{
    return m_parts.Box && m_parts.Box->Ready();
}

// The tolerance keeps a zero order out: 0.01 gets its number first, 0.001 does not.
bool TOnlinePayDeviceStep::NumbersBeforeEntry(double amount) const
{
    return BoxMode() == 2 && amount > 0.001;
}

// Uses the box pointer unchecked, so callers test BoxReady() first.
void TOnlinePayDeviceStep::SendBoxCashierClose()
{
    // the open-card-and-pay page when the card programme is there, else the NFC cashier page
    bool card = false;
    // A check that raises must not keep the box from leaving its page, so it falls back to the NFC
    // page.
    try {
        card = m_parts.CardProgrammeConfigured && m_parts.CardProgrammeConfigured();
    } catch (const std::exception &) {
        card = false;
    }
    m_parts.Box->Send(card ? pj::TBpaasFacePayJson::NfcOpenCardPayHideJson() : pj::TBpaasFacePayJson::NfcCashierPopJson());
}

int TOnlinePayDeviceStep::EnterCode(const model::TPosOrder &order, const std::string &payType,
                                    const std::string &givenCode, double amount,
                                    const std::function<void()> &voidSaved, TOnlinePayCodeEntry &entry,
                                    bool deviceTakesPayment)
{
    // The flow passes an entry already filled with its own guess, which is "支付宝" for an empty
    // code. Clearing it lets only what is set below count, with both device flags false.
    entry = {};
    if (!givenCode.empty()) {
        entry.Code = givenCode;
        entry.PayType = payType.empty() ? PayTypeOfPayCode(givenCode) : payType;
        return 0;
    }
    // the customer scans the till's code: the pay type the customer picked is all there is
    if (m_parts.CustomerScans && !payType.empty()) {
        entry.PayType = payType;
        return 0;
    }
    // With nothing to pay, the empty entry is accepted and the flow can settle the order by what
    // it already holds.
    if (amount <= 0.001)
        return 0;
    const int mode = BoxMode();
    if (mode == 2) {
        entry.PayType = payType;
        // An answer without a code counts as cancelled here; `deviceTakesPayment` has no say in
        // mode 2.
        if (m_parts.EnterBoxCode && m_parts.EnterBoxCode(order.OrderNo, amount, entry) && !entry.Code.empty())
            return 0;
        if (BoxReady()) {
            if (voidSaved)
                voidSaved();
            m_parts.Box->Send(pj::TBpaasShowJson::PopAllPagesJson(mode, m_parts.Box->Context()));
        }
        m_parts.Devices.ShowCustomerScreenPayState("取消支付！");
        return kOnlinePayStay;
    }
    entry.PayType = payType;
    // An accepted dialog needs a code, a device that takes the money itself, or a picked pay type
    // where the customer scans. Anything else ends like a cancel.
    if (m_parts.EnterCode && m_parts.EnterCode(order, amount, entry)
        && (!entry.Code.empty() || deviceTakesPayment || (m_parts.CustomerScans && !entry.PayType.empty()))) {
        if (entry.PayType.empty())
            entry.PayType = PayTypeOfPayCode(entry.Code);
        return 0;
    }
    // Mode 2 has returned above, so this serves the other modes: 3 leaves its cashier page, the
    // rest show the order's goods again.
    if (mode > 0 && BoxReady()) {
        if (mode == 3)
            SendBoxCashierClose();
        else
            m_parts.Box->Send(pj::TBpaasShowJson::OrderSkuShowJson(&order, mode, m_parts.Box->Context()));
    }
    m_parts.Devices.ShowCustomerScreenPayState("取消支付！");
    return kOnlinePayStay;
}

void TOnlinePayDeviceStep::BeforePay(model::TPosOrder &order, const std::string &payType, const std::string &code,
                                     double amount, bool fromDevice)
{
    if (payType == "支付宝" && m_parts.TaoXianDaStore && m_parts.TaoXianDaStore()) {
        std::string error;
        if (!CreateTaoXianDaOrder(m_parts.TaoXianDa, order, error, code, amount))
            core::LogWarn("陶鲜达失败：" + error);
        order.OrderTaoXianDa = true;
        calc::RecalcPosOrder(order, false, 0);
    }
    if (BoxMode() == 1 && !fromDevice && BoxReady())
        m_parts.Box->Send(pj::TBpaasPayResultJson::PaySuccessResultJson(order.OrderNo, m_parts.Box->Context()));
}

void TOnlinePayDeviceStep::Result(const model::TPosOrder &order, const std::string &payType,
                                  const std::string &origOrderNo, const TPseudoPayResult &result, bool fromDevice)
{
    const bool paid = result.Answer == services::EPeerOutcome::Done;
    if (payType == "支付宝" && order.OrderTaoXianDa && m_parts.Jobs)
        ReportTaoXianDaPayResult(m_parts.TaoXianDa, *m_parts.Jobs, order, result.TransactionNo, paid, false);
    const int mode = BoxMode();
    if (paid) {
        Confirmed(order, origOrderNo, fromDevice);
        return;
    }
    // These answers leave the payment open. The box hears of no failure, because an appeal may
    // still prove the payment made and the flow then calls Confirmed.
    if (result.Answer == services::EPeerOutcome::Unknown || result.Code == "12003" || result.Code == "12004")
        return;
    if (mode == 1 && !fromDevice && BoxReady())
        m_parts.Box->Send(
            pj::TBpaasPayResultJson::PayFailResultJson(order.OrderNo, result.Message, m_parts.Box->Context()));
    else if (mode == 2 && m_parts.ReportBoxPayResult)
        m_parts.ReportBoxPayResult(order);
}

// Runs once per payment: the flow appeals only when the answer was not Done, so the two ways here
// exclude each other.
void TOnlinePayDeviceStep::Confirmed(const model::TPosOrder &order, const std::string &origOrderNo, bool fromDevice)
{
    const int mode = BoxMode();
    if (mode == 3 && BoxReady())
        SendBoxCashierClose();
    if (mode == 1 && !fromDevice && m_parts.UploadIotOrder)
        m_parts.UploadIotOrder(order, origOrderNo);
}

void VoidOrderSavedForPayment(services::IPOSOrderService &orders, const model::TPosOrder &order,
                              const std::string &payee, const std::string &memo, const std::string &logMemo,
                              double amount)
{
    // The void works on a copy, so the order in use keeps its payments, memo and pay number.
    // Clone() hands back a base pointer; release() and the cast pass its ownership on.
    std::unique_ptr<model::TPosOrder> voided(static_cast<model::TPosOrder *>(order.Clone().release()));
    voided->GetPaymentArray()->Clear();
    voided->OrderPayee = payee;
    voided->OrderMemo = memo;
    voided->OrderPayNo.clear();
    orders.DoVoid(voided.get());
    // Logged after the void, so a DoVoid that raises leaves no entry of a cancellation.
    params::WriteRetailPosLog("整单取消", 0, "", amount, logMemo, "", order.OrderNo, 0, 0, 0);
}

} // namespace checkout::online
