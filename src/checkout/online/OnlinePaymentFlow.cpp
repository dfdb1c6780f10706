#include "checkout/online/OnlinePaymentFlow.h"

#include "calc/OrderTotals.h"
#include "checkout/online/OnlinePayDeviceStep.h"
#include "checkout/online/OnlinePayProgressModel.h"
#include "checkout/online/OnlinePaymentWorker.h"
#include "checkout/online/PseudoOrderPayment.h"
#include "checkout/ports/ICheckoutDevices.h"
#include "checkout/ports/IOnlineMemberStep.h"
#include "checkout/ports/IOnlinePayAppeal.h"
#include "checkout/ports/IPartnerRefunds.h"
#include "checkout/session/CheckoutRegistry.h"
#include "checkout/snapshot/AbnormalOrderRecovery.h"
#include "checkout/snapshot/OrderSnapshotStore.h"
#include "core/ErrorTexts.h"
#include "core/Exception.h"
#include "core/Format.h"
#include "core/Logging.h"
#include "core/prompt/IPrompt.h"
#include "model/sales.h"
#include "params/members/GoldBeans.h"
#include "params/payment/AllpayParam.h"
#include "params/rights/RightsChecks.h"
#include "params/session/SessionState.h"
#include "services/allpay/AllpayRpcService.h"
#include "services/allpay/PayAppeal.h"
#include "services/rpc/GiftRpcService.h"
#include "services/json/order/OrderLogText.h"
#include "services/posorder.h"

#include <cmath>
#include <utility>

namespace checkout {

namespace {

constexpr double kOnlineFlowTolerance = 0.001;
constexpr const char *kOnlinePayKeptFormat =
    "单号：%s 金额%.2f元 线上支付结果未确认，顾客可能已付款，已记入待确认的线上支付，请核实顾客手机的支付记录！";

constexpr const char *kOnlinePayGivenUpFormat =
    "单号：%s 金额%.2f元 已放弃的线上支付撤销未完成，系统将自动撤销：顾客如已付款，款项将原路退回顾客，请重新收款！";

constexpr const char *kOnlinePayGivenUpByHandFormat =
    "单号：%s 金额%.2f元 已放弃的线上支付无法自动撤销：顾客如已付款，系统核实到账后将提示为顾客办理退款，请重新收款！";

constexpr const char *kOnlinePayOtherAmountFormat =
    "单号：%s 金额%.2f元 线上支付已到账%.2f元，与应付金额不符，已记入待确认的线上支付，请核实后处理！";

constexpr const char *kOnlinePayReversedFormat =
    "单号：%s 金额%.2f元 线上支付结果未确认，已撤销该笔线上支付：顾客如已付款，款项将原路退回顾客，请重新收款！";

std::unique_ptr<model::TPosOrder> OnlineFlowClone(const model::TPosOrder &order)
{
    return std::unique_ptr<model::TPosOrder>(static_cast<model::TPosOrder *>(order.Clone().release()));
}

bool OnlineFlowHasPayments(model::TPosOrder &order)
{
    return order.GetPaymentArray()->Count() > 0;
}

void OnlineFlowRemoveOnlinePayments(model::TPosOrder &order)
{
    model::TPaymentArray *payments = order.GetPaymentArray();
    for (int i = payments->Count() - 1; i >= 0; --i)
        if (core::IsOnlinePaymentType(payments->GetItems(i)->PaymentPayBy))
            payments->Delete(i);
}

std::string OnlineFlowUserName()
{
    if (!params::HasSession())
        return {};
    auto user = params::Session().ActiveUser();
    return user ? user->AppUserName : std::string();
}

//! The order's online payments as temporary payments for the recovery: each detached from the
//! order (its PaymentPosOrder cleared, on the order too) and copied.
std::unique_ptr<model::TPaymentArray> OnlineFlowTempPayments(model::TPosOrder &order)
{
    model::TPaymentArray *payments = order.GetPaymentArray();
    auto temps = std::make_unique<model::TPaymentArray>();
    for (int i = 0; i < payments->Count(); ++i) {
        model::TPayment &payment = *payments->GetItems(i);
        if (!core::IsOnlinePaymentType(payment.PaymentPayBy))
            continue;
        payment.PaymentPosOrder.clear();
        temps->Add(std::unique_ptr<model::TPayment>(static_cast<model::TPayment *>(payment.Clone().release())));
    }
    return temps;
}

//! Where a success that came after the waits is written: the order's own records, which the
//! flow (ended by then) shares with the till.
struct OnlineFlowLateRecord
{
    const OrderSnapshotStore *Snapshots;
    services::IPOSOrderService *Orders;
    std::shared_ptr<services::IPOSOrderService> Keep;
    CheckoutRegistry *Registry;
    std::string OrigOrderNo;
};

//! A payment that went through after the waits ended never reaches the order in use: it is
//! written into the order's snapshot and temporary payments, so that the recovery settles it.
//! Nothing is written when the snapshot is gone (the sale was settled or the payment reversed).
void OnlineFlowRecordLateSuccess(const OnlineFlowLateRecord &record, TOnlinePayResult result)
{
    if (!result.Success() || !result.Order)
        return;
    try {
        if (!record.Snapshots->Exists(record.OrigOrderNo)) {
            core::LogWarn(core::Format("单据%s的迟到支付成功未记录：单据快照已不存在", record.OrigOrderNo));
            return;
        }
        model::TPosOrder &order = *result.Order;
        order.OrderNo = record.OrigOrderNo;
        if (!result.TransactionNo.empty())
            order.TransactionNo = result.TransactionNo;
        std::unique_ptr<model::TPaymentArray> temps = OnlineFlowTempPayments(order);
        std::string error;
        if (!record.Snapshots->Write(record.OrigOrderNo, order, error))
            core::LogError("迟到支付成功写入单据快照失败：" + error);
        if (temps->Count() > 0)
            record.Orders->SaveTempPayment(temps.get(), record.OrigOrderNo);
        record.Registry->SetPendingAppealOrderNo(record.OrigOrderNo);
        core::LogInfo(core::Format("单据%s的在线支付在等待结束后成功，已记入单据快照", record.OrigOrderNo));
    } catch (const std::exception &e) {
        core::LogError(std::string("迟到支付成功记录失败：") + e.what());
    }
}

} // namespace

std::string PayTypeOfPayCode(const std::string &payCode)
{
    if (payCode.size() >= 2 && payCode[0] == '1' && payCode[1] >= '0' && payCode[1] <= '5')
        return "微信支付";
    return "支付宝";
}

AllpayOnlinePayReversal::AllpayOnlinePayReversal(params::TOnlinePayServices services, IOnlinePayAppeal &appeal)
    : m_services(std::move(services))
    , m_appeal(appeal)
{}

namespace {

//! The older service can close a code the customer was shown (and give back a payment made
//! with it), though it has no reversal of a payment by the customer's code.
bool ClosesTheLegacyCustomerCode(const params::TOnlinePayServices &services)
{
    return services.Legacy.CancelPay && params::OnlinePayQueries(services).CustomerScans();
}

} // namespace

bool AllpayOnlinePayReversal::CanReverse() const
{
    const auto param = m_services.AllpayParam ? m_services.AllpayParam() : params::GetAllpayParam();
    return (param && !param->AppID.empty() && !param->Secret.empty()) || ClosesTheLegacyCustomerCode(m_services);
}

bool AllpayOnlinePayReversal::Reverse(const model::TPosOrder &order, const std::string &payNo, std::string &error)
{
    const auto param = m_services.AllpayParam ? m_services.AllpayParam() : params::GetAllpayParam();
    if (!param || param->AppID.empty() || param->Secret.empty()) {
        if (!ClosesTheLegacyCustomerCode(m_services)) {
            error = "请配置聚合支付！";
            return false;
        }
        const services::TPeerOutcome closed =
            params::OnlinePayQueries(m_services).CloseCustomerScanCode(payNo, order.OrderOperator);
        if (closed.IsRefused())
            return true;
        error = closed.Reason;
        return false;
    }
    for (int attempt = 1; attempt <= kAttempts; ++attempt) {
        try {
            auto result = m_services.Allpay()->Reverse(param->AppID, param->Secret, order.SystemBookCode,
                                                       order.BranchNum, payNo, order.OrderOperator);
            if (result && result->TradeState)
                return true;
            error = result ? result->AlipayResult : std::string("返回结果为null");
        } catch (const std::exception &e) {
            error = e.what();
        }
        // the reply was lost or refused: the appeal says whether the payment stands reversed
        const OnlinePayAppealAnswer answer = m_appeal.QueryOnlinePayAppeal(payNo, order.OrderOperator);
        // only the appeal's proof of a reversed log
        if (answer.Outcome.IsRefused() && answer.Outcome.Code == services::kPayReversedCode)
            return true;
        core::LogWarn(core::Format("单据%s第%d次撤销未确认：%s", payNo, attempt, error));
    }
    return false;
}

OnlinePaymentFlow::OnlinePaymentFlow(OnlinePaymentFlowParts parts)
    : m_parts(std::move(parts))
{}

OnlinePaymentFlow::~OnlinePaymentFlow()
{
    *m_alive = false;
}

void OnlinePaymentFlow::PayOnline(std::unique_ptr<model::TPosOrder> order,
                                  const std::string &payType,
                                  const std::string &payCode,
                                  bool fromSaleScreen,
                                  TDone done)
{
    if (m_done || !order) {
        // a second entry while one runs is refused silently
        OnlinePayOutcomeOfFlow refused;
        refused.Order = std::move(order);
        done(std::move(refused));
        return;
    }
    m_done = std::move(done);
    m_order = std::move(order);
    m_step = 0;
    m_savedHere = false;
    m_earlierPending = false;
    m_payOrderNo.clear();
    m_payCode.clear();
    m_origOrderNo = m_order->OrderNo;
    try {
        if (!Prepare(payType, payCode, fromSaleScreen))
            return;
    } catch (const std::exception &error) {
        core::LogError(std::string("线上支付失败：") + error.what());
        m_parts.Prompt.message(core::Format("线上支付失败：%s", core::TranslateDbErrorText(error.what())));
        End(kOnlinePayCancelled);
        return;
    }
    auto sent = OnlineFlowClone(*m_order);
    core::LogInfo(core::Format("开始线上支付：AStep:%d", m_step));
    m_step = 4;
    if (m_parts.Reached)
        m_parts.Reached("online-sending", m_origOrderNo);
    OnlineFlowLateRecord late{&m_parts.Snapshots, &m_parts.Orders, m_parts.OrdersOwner, &m_parts.Registry,
                              m_origOrderNo};
    m_parts.Payer.PayPseudoOrderOnline(
        std::move(sent), m_payType,
        [this, alive = m_alive](TPseudoPayResult result) {
            if (*alive)
                Received(std::move(result));
        },
        [late = std::move(late)](TOnlinePayResult result) { OnlineFlowRecordLateSuccess(late, std::move(result)); });
}

bool OnlinePaymentFlow::Prepare(const std::string &payType, const std::string &payCode, bool fromSaleScreen)
{
    model::TPosOrder &order = *m_order;
    const double balance = order.OrderBalance;
    if (balance < -kOnlineFlowTolerance) {
        m_parts.Prompt.message("暂不支持线上支付退款！");
        End(kOnlinePayCancelled);
        return false;
    }
    if (std::fabs(balance) <= kOnlineFlowTolerance && OnlineFlowHasPayments(order)) {
        m_parts.Prompt.message("账单已经选择其他结算方式，需要点击确认支付！");
        End(kOnlinePayStay);
        return false;
    }
    if (m_parts.AllpayConfigured && !m_parts.AllpayConfigured()) {
        m_parts.Prompt.message("请配置聚合支付！");
        End(kOnlinePayCancelled);
        return false;
    }

    // An earlier payment of this very order may have gone through: its appeal comes before any
    // new payment, so the customer never pays twice. A payment pending for another order
    // belongs to that order alone: it is never settled as this sale, and it stays listed for
    // its own appeal whatever this sale costs.
    const std::string pending = order.OrderNo;
    m_earlierPending = m_parts.Registry.IsPendingAppeal(pending);
    if (m_parts.Recovery && m_earlierPending) {
        core::LogInfo("开始单边账申述:" + pending);
        auto copy = OnlineFlowClone(order);
        if (m_parts.Recovery->RecoverAbnormalOrder(*copy, false, pending, true)) {
            m_parts.Prompt.message("该订单已有支付交易成功，无需继续支付, 并完成订单结算");
            core::LogInfo("完成单边账申述历程:" + pending);
            m_parts.Registry.ClearPendingAppealOrderNo(pending);
            if (m_parts.Recovery->Settled())
                m_order = OnlineFlowClone(*m_parts.Recovery->Settled());
            End(kOnlinePayPaid);
            return false;
        }
        core::LogInfo("单边账申述失败:" + pending);
        if (m_parts.Recovery->AppealDenied()) {
            // the service holds nothing taken under the order's numbers
            m_parts.Registry.ClearPendingAppealOrderNo(pending);
            m_earlierPending = false;
        } else if (!m_parts.Prompt.confirm("线上支付结果未知，请确认顾客手机未付款后再收款！")) {
            End(kOnlinePayStay);
            return false;
        }
    }

    m_step = 1;
    core::LogInfo("开始线上结算录入付款:" + order.OrderNo);
    m_parts.Devices.ShowCustomerScreenPayPrompt("请出示付款码！", balance);
    online::TOnlinePayCodeEntry entry{payCode, payType.empty() ? PayTypeOfPayCode(payCode) : payType};
    // the Ruyi device takes the money itself: no buyer's code is needed
    const bool deviceTakesPayment = m_parts.Payer.DeviceTakesPayment();
    bool numbered = false;
    if (m_parts.DeviceStep) {
        // the payment box of mode 2 pays the order under its number: it is fixed first
        if (m_parts.DeviceStep->NumbersBeforeEntry(balance) && !PrepareNumber())
            return false;
        numbered = m_savedHere || !m_payOrderNo.empty();
        const auto voidSaved = [this] {
            if (m_savedHere)
                online::VoidOrderSavedForPayment(m_parts.Orders, *m_order, OnlineFlowUserName(), "线上付款自动取消",
                                                 "线上付款，用户自动取消", m_order->OrderBalance);
        };
        if (m_parts.DeviceStep->EnterCode(*m_order, payType, payCode, balance, voidSaved, entry, deviceTakesPayment)
            != 0) {
            End(kOnlinePayStay);
            return false;
        }
    } else if (payCode.empty() && !deviceTakesPayment && !(m_parts.CustomerScans && !payType.empty())) {
        m_parts.Devices.ShowCustomerScreenPayState("取消支付！");
        End(kOnlinePayStay);
        return false;
    }
    // the order numbered for the box replaced the caller's
    model::TPosOrder &entered = *m_order;
    m_fromDevice = entry.FromDevice;
    std::string code = entry.Code;
    m_payType = entry.PayType;
    m_payCode = code;
    std::string oneCodeToken;
    if (m_payType.find("银联一码付") != std::string::npos) {
        const std::string prefix = "银联一码付,";
        if (m_payType.size() > prefix.size())
            oneCodeToken = m_payType.substr(prefix.size());
        m_payType = "银联一码付";
    }
    core::LogInfo(core::Format("完成线上结算录入付款: AStep:%d", m_step));
    m_step = 2;

    bool paidByCard = false;
    if (m_parts.MemberStep) {
        TOnlineMemberStepInput input{entered, code, m_payType};
        input.FromSaleScreen = fromSaleScreen;
        input.DeviceCode = entry.FromDevice;
        input.DeviceMember = entry.DeviceMember;
        input.BoxMode = m_parts.DeviceStep && entry.FromDevice ? m_parts.DeviceStep->BoxMode() : 0;
        TOnlineMemberStepResult member = m_parts.MemberStep->Run(input);
        if (member.End != 0) {
            End(member.End);
            return false;
        }
        paidByCard = member.PaidByCard;
        if (!member.PayCode.empty())
            code = member.PayCode;
        if (!member.PayType.empty())
            m_payType = member.PayType;
    }
    m_payCode = code;
    m_step = 3;

    if (!numbered && !PrepareNumber())
        return false;
    return PreparePayment(code, oneCodeToken, paidByCard);
}

bool OnlinePaymentFlow::PreparePayment(const std::string &code, const std::string &oneCodeToken, bool paidByCard)
{
    // the order saved for the payment replaced the caller's
    model::TPosOrder &order = *m_order;
    OnlineFlowRemoveOnlinePayments(order);
    calc::RecalcPosOrder(order, false, 0);
    m_amount = order.OrderBalance;
    const std::string user = OnlineFlowUserName();
    const core::TDateTime now = params::HasSession() ? params::Session().Now() : core::Now();
    order.OrderTime = now;
    order.OrderMachine = m_parts.MachineId ? m_parts.MachineId() : std::string();
    order.OrderPayee = user;
    order.OrderTotalInvoice = 0;
    if (m_amount <= kOnlineFlowTolerance) {
        if (m_amount < -kOnlineFlowTolerance) {
            core::LogWarn(core::Format("支付单据号[%s]已付[%f]未付[%f]，支付金额异常，请退出后重新结账！",
                                       order.OrderNo, order.OrderPaymentMoney, m_amount));
            m_parts.Prompt.message("单据支付金额异常，请先录入会员，再进行结账！");
            End(kOnlinePayCancelled);
            return false;
        }
        // the order is paid by what it holds already (the member's card, points, coupons)
        if (!OnlineFlowHasPayments(order) && !paidByCard) {
            if (!m_parts.Prompt.confirm("0元账单确定现金结算吗？\r\n点击【确定】继续结算，点击【取消】取消本次结算。")) {
                End(kOnlinePayCancelled);
                return false;
            }
            model::TPayment *cash = order.GetPaymentArray()->Add();
            cash->SystemBookCode = order.SystemBookCode;
            cash->BranchNum = order.BranchNum;
            cash->ShiftTableNum = order.ShiftTableNum;
            cash->ShiftTableBizday = order.ShiftTableBizDay;
            cash->PaymentPayBy = "现金";
            cash->PaymentAuditor = "现金0元账单";
            cash->PaymentTime = now;
            cash->PaymentMachine = order.OrderMachine;
        }
        core::LogInfo("线上支付金额0, 对应支付方式：" + std::to_string(order.GetPaymentArray()->Count()));
        if (!SettleableHere(order))
            return false;
        Settle();
        return false;
    }

    core::LogInfo(core::Format("线上支付金额：%.2f", m_amount));
    model::TPayment *online = order.GetPaymentArray()->Add();
    online->SystemBookCode = order.SystemBookCode;
    online->BranchNum = order.BranchNum;
    if (params::HasSession()) {
        if (auto shift = params::Session().ActiveShift()) {
            online->ShiftTableNum = shift->ShiftTableNum;
            online->ShiftTableBizday = shift->ShiftTableBizday;
        }
    }
    if (online->ShiftTableNum == 0) {
        online->ShiftTableNum = order.ShiftTableNum;
        online->ShiftTableBizday = order.ShiftTableBizDay;
    }
    online->PaymentPayBy = m_payType;
    online->PaymentTime = now;
    online->PaymentReceive = online->PaymentMoney = online->PaymentPaid = m_amount;
    online->PaymentChange = online->PaymentBalance = 0;
    online->PaymentMachine = order.OrderMachine;
    online->PaymentBillNo = code;
    online->PaymentAcctNO = m_payOrderNo;
    online->PaymentUuid = oneCodeToken;
    calc::RecalcPosOrder(order, false, 0);
    if (std::fabs(order.OrderBalance) > kOnlineFlowTolerance) {
        const bool shortfall = order.OrderBalance > 0;
        core::LogWarn(core::Format(shortfall ? "单据号[%s]已付[%f]未付[%f]，支付金额不足，请退出后重新结账！"
                                             : "单据号[%s]已付[%f]未付[%f]，支付金额异常，请退出后重新结账！",
                                   order.OrderNo, order.OrderPaymentMoney, order.OrderBalance));
        core::LogWarn("异常单据：" + services::json::OrderLogText(order));
        m_parts.Prompt.message(shortfall ? "支付金额不足，请退出后重新结账！" : "支付金额异常，请退出后重新结账！");
        End(kOnlinePayCancelled);
        return false;
    }

    // a service the sale needs and this till cannot run refuses it before money moves
    if (!SettleableHere(order))
        return false;
    if (m_parts.Reached)
        m_parts.Reached("online-records", m_origOrderNo);
    if (m_parts.DeviceStep)
        m_parts.DeviceStep->BeforePay(order, m_payType, code, m_amount, m_fromDevice);
    std::string error;
    if (!WriteRecords(error)) {
        m_parts.Prompt.message(core::Format("线上支付前保存单据快照失败：%s", error));
        End(kOnlinePayCancelled);
        return false;
    }
    m_step = 5;
    return true;
}

bool OnlinePaymentFlow::SettleableHere(const model::TPosOrder &order)
{
    const std::string missing = m_parts.Commit.Services.MissingServiceFor(order);
    if (missing.empty())
        return true;
    m_parts.Prompt.message(core::Format("单据包含[%s]，当前版本暂不支持结算！", missing));
    End(kOnlinePayCancelled);
    return false;
}

bool OnlinePaymentFlow::PrepareNumber()
{
    model::TPosOrder &order = *m_order;
    if (!order.OrderNo.empty()) {
        m_origOrderNo = order.OrderNo;
        order.OriOrderNo = order.OrderNo;
        // a number a given-up payment went out under stays that payment's, after a restart too
        if (!m_parts.Registry.IsOnlinePayOrderNoUsed(order.OrderNo)
            && !m_parts.Snapshots.Payments().IsGivenUp(order.OrderNo)) {
            m_parts.Registry.AddUsedOnlinePayOrderNo(order.OrderNo);
            m_payOrderNo = order.OrderNo;
        } else {
            // sent before in this run: the payment service would take it for the same payment
            order.OrderPayNo = m_parts.Registry.NextOrderNoSuffix();
            order.OrderNo += order.OrderPayNo;
            m_payOrderNo = order.OrderNo;
        }
        return true;
    }
    core::LogInfo("开始保存单据处理");
    std::unique_ptr<model::TPaymentArray> payments(
        static_cast<model::TPaymentArray *>(order.GetPaymentArray()->Clone().release()));
    std::unique_ptr<model::TPosOrder> saved = m_parts.Orders.SaveOrUpdate(&order);
    if (!saved)
        throw core::Exception("保存单据失败");
    saved->EnableOpenCashBox = order.EnableOpenCashBox;
    saved->DefaultPointMultiple = order.DefaultPointMultiple;
    saved->CardPoint = order.CardPoint;
    saved->SetPaymentArray(std::move(payments));
    m_order = std::move(saved);
    m_savedHere = true;
    m_origOrderNo = m_payOrderNo = m_order->OrderNo;
    m_order->OriOrderNo = m_order->OrderNo;
    m_parts.Registry.AddUsedOnlinePayOrderNo(m_payOrderNo);
    core::LogInfo("完成保存单据处理：" + m_payOrderNo);
    return true;
}

bool OnlinePaymentFlow::WriteRecords(std::string &error)
{
    // Before any money can move: the pay number, the snapshot and the pending appeal.
    m_payMode = m_parts.CustomerScans ? std::string(params::kCustomerScanPayMode) : m_parts.PayMode;
    if (!m_parts.Snapshots.AddPayNo(m_origOrderNo, m_payOrderNo, m_amount, error, m_payMode))
        return false;
    // the snapshot holds the order under its own number; its pay numbers are its entries
    const std::string sentNo = m_order->OrderNo;
    m_order->OrderNo = m_origOrderNo;
    const bool written = m_parts.Snapshots.Write(m_origOrderNo, *m_order, error);
    m_order->OrderNo = sentNo;
    if (!written)
        return false;
    if (!m_parts.Registry.SetPendingAppealOrderNo(m_origOrderNo)) {
        error = "未能记录待申述单据";
        return false;
    }
    return true;
}

void OnlinePaymentFlow::Received(TPseudoPayResult result)
{
    m_step = 6;
    if (m_parts.DeviceStep)
        m_parts.DeviceStep->Result(result.Order ? *result.Order : *m_order, m_payType, m_origOrderNo, result,
                                   m_fromDevice);
    try {
        if (result.Answer == services::EPeerOutcome::Done) {
            core::LogInfo(core::Format("收到支付结果：True;AStep:%d", m_step));
            if (result.Order)
                m_order = std::move(result.Order);
            Settle();
            return;
        }
        core::LogInfo(m_payType + core::Format("支付失败[%s][%s]", result.Code, result.Message));
        // the service's codes of a trade in process or of unknown state leave it open too
        const bool unknown = result.Answer == services::EPeerOutcome::Unknown || result.Code == "12003"
                             || result.Code == "12004";
        if (unknown) {
            Unconfirmed();
            return;
        }
        if (result.NotSent) {
            // the request never left the till: nothing can have been taken, and a read-back
            // would meet the same closed door and never tell
            core::LogWarn(core::Format("单据%s支付请求未发出[%s]", m_payOrderNo, result.Message));
            m_parts.Prompt.message(m_payType + core::Format("支付失败[%s]", services::kNotSentText));
            NotConfirmed(ENotConfirmed::Refused);
            return;
        }
        // A refusal is read back before the sale's records go: a service that booked the
        // payment and answered a code in place of its record has taken the money.
        const OnlinePayAppealAnswer check =
            m_parts.Appeal.QueryOnlinePayAppealMadeIn(m_payOrderNo, m_order->OrderOperator, m_payMode);
        if (check.Outcome.IsUnknown()) {
            // a read-back that cannot tell proves nothing for the refusal: the payment's outcome
            // is unknown, put to the cashier and kept open as any unknown one
            core::LogWarn(core::Format("单据%s支付返回失败[%s]，回查无法确认：%s", m_payOrderNo, result.Message,
                                       check.Outcome.Reason));
            Unconfirmed();
            return;
        }
        if (check.Outcome.IsDone()) {
            core::LogWarn(core::Format("单据%s支付返回失败[%s]，但申诉确认已支付", m_payOrderNo, result.Message));
            const std::optional<double> other = OtherAmountOf(check);
            if (CompleteByAppeal(check)) {
                if (m_parts.DeviceStep)
                    m_parts.DeviceStep->Confirmed(*m_order, m_origOrderNo, m_fromDevice);
                Settle();
                return;
            }
            // paid, but not this order's amount: the money is taken, its records stay
            NotConfirmed(ENotConfirmed::PaidOtherAmount, other.value_or(check.PaidMoney));
            return;
        }
        // the read-back proves nothing taken under the number: the service's refusal stands
        m_parts.Prompt.message(m_payType + core::Format("支付失败[%s]", result.Message));
        NotConfirmed(ENotConfirmed::Refused);
    } catch (const std::exception &error) {
        core::LogError(std::string("线上支付失败：") + error.what());
        m_parts.Prompt.message(core::Format("线上支付失败：%s", core::TranslateDbErrorText(error.what())));
        End(kOnlinePayCancelled);
    }
}

void OnlinePaymentFlow::Unconfirmed()
{
    if (ConfirmByAppeal()) {
        if (m_parts.DeviceStep)
            m_parts.DeviceStep->Confirmed(*m_order, m_origOrderNo, m_fromDevice);
        Settle();
        return;
    }
    NotConfirmed(ENotConfirmed::Unknown);
}

bool OnlinePaymentFlow::ConfirmByAppeal()
{
    model::TPosOrder &order = *m_order;
    if (!m_parts.Prompt.orderConfirm(core::Format(
            "单号：%s 金额%.2f元 支付结果获取失败，核实客人手机上已支付成功请按【确定】再次检测,无法核实请按【关闭】返回重新结算！",
            m_payOrderNo, m_amount)))
        return false;
    const OnlinePayAppealAnswer answer =
        m_parts.Appeal.QueryOnlinePayAppealMadeIn(m_payOrderNo, order.OrderOperator, m_payMode);
    if (!answer.Outcome.IsDone()) {
        // the reason may run to several lines: the box that has room for them
        m_parts.Prompt.longMessage(core::Format("单号：%s 金额%.2f元 [调整已收款失败]原因：%s", m_payOrderNo, m_amount,
                                                answer.Outcome.Reason));
        return false;
    }
    return CompleteByAppeal(answer);
}

std::optional<double> OnlinePaymentFlow::OtherAmountOf(const OnlinePayAppealAnswer &answer) const
{
    const model::TPaymentArray *payments = m_order->GetPaymentArray();
    for (int i = 0; i < payments->Count(); ++i) {
        const model::TPayment &payment = *payments->GetItems(i);
        if (!core::IsOnlinePaymentType(payment.PaymentPayBy))
            continue;
        if (std::fabs(answer.PaidMoney) > kOnlineFlowTolerance
            && std::fabs(answer.PaidMoney - payment.PaymentMoney) > kOnlineFlowTolerance)
            return answer.PaidMoney;
    }
    return std::nullopt;
}

bool OnlinePaymentFlow::CompleteByAppeal(const OnlinePayAppealAnswer &answer)
{
    model::TPosOrder &order = *m_order;
    model::TPaymentArray *payments = order.GetPaymentArray();
    if (const std::optional<double> other = OtherAmountOf(answer)) {
        const std::string text = core::Format("申述账单金额%.2f，实际账单金额%.2f元。", m_amount, *other);
        core::LogInfo(text);
        m_parts.Prompt.message(text);
        return false;
    }
    core::LogInfo(core::Format("单据号[%s]收银确认为支付成功。", order.OrderNo));
    order.OrderMemo = FirstCharacters(order.OrderMemo.empty() ? std::string("由收银员确认为支付成功")
                                                              : order.OrderMemo + "; 由收银员确认为支付成功",
                                      200);
    order.TransactionNo = answer.TransactionNo;
    params::WriteRetailPosLog("支付结果调整", 0, "", m_amount, "收银员确认调整为支付成功", "", order.OrderNo, 0, 0, 0);
    for (int i = 0; i < payments->Count(); ++i) {
        model::TPayment &payment = *payments->GetItems(i);
        if (!core::IsOnlinePaymentType(payment.PaymentPayBy))
            continue;
        // the Ruyi device names the wallet that paid only in the payment's log
        if (answer.Channel == "建行龙支付" || (m_parts.Payer.DeviceTakesPayment() && !answer.Channel.empty()))
            payment.PaymentPayBy = answer.Channel;
        payment.PaymentAcctNO = "POS消费";
        payment.PaymentBillNo = order.OrderNo;
        if (answer.ReceivedMoney > kOnlineFlowTolerance
            && std::fabs(answer.ReceivedMoney - answer.PaidMoney) > kOnlineFlowTolerance)
            order.OrderOnlineDiscount += answer.PaidMoney - answer.ReceivedMoney;
    }
    return true;
}

void OnlinePaymentFlow::NotConfirmed(ENotConfirmed how, double paidOther)
{
    model::TPosOrder &order = *m_order;
    const bool unknown = how == ENotConfirmed::Unknown;
    // refused by the payment call, the read-back finding another amount taken: open, never
    // reversed unasked
    const bool openAfterRefusal = how == ENotConfirmed::PaidOtherAmount;
    bool reversed = false;
    bool givenUp = false;
    if (unknown && m_parts.Reversal && m_parts.Reversal->CanReverse()) {
        // Given up by the cashier: a payment that went through after all must not stay taken
        // while the money is taken another way.
        std::string error;
        reversed = m_parts.Reversal->Reverse(order, m_payOrderNo, error);
        if (reversed) {
            core::LogInfo("单据" + m_payOrderNo + "线上支付已撤销");
            // the cashier may have seen "paid" on the customer's phone: told the money goes back
            m_parts.Prompt.message(core::Format(kOnlinePayReversedFormat, m_payOrderNo, m_amount));
        } else {
            core::LogWarn("单据" + m_payOrderNo + "线上支付撤销失败：" + error);
            // Given up, its reversal unfinished: the order is voided or taken another way, so
            // the payment is never this sale again. It is kept as money to give back under its
            // own number, read back and reversed by the login's resolve until done.
            std::string recordError;
            givenUp = m_parts.Snapshots.Payments().GiveUp(order, m_origOrderNo, m_payOrderNo, m_amount, recordError);
            if (givenUp)
                m_parts.Prompt.message(core::Format(kOnlinePayGivenUpFormat, m_payOrderNo, m_amount));
        }
    } else if (unknown && m_savedHere) {
        // No reversal can be sent, and the order saved for the payment is voided below: the
        // sale goes on under another number, so the payment is never this sale again, whether
        // the cashier gave it up or confirmed it and its appeal could not answer. It is kept as
        // given up, read back by the login under its own number: one that went through is named
        // for a refund by hand.
        std::string recordError;
        givenUp = m_parts.Snapshots.Payments().GiveUp(order, m_origOrderNo, m_payOrderNo, m_amount, recordError,
                                                       false);
        if (givenUp)
            m_parts.Prompt.message(core::Format(kOnlinePayGivenUpByHandFormat, m_payOrderNo, m_amount));
    }
    // the attempt's own entry takes its outcome: nothing stays moved under its number, or it
    // waits for the order's appeal with the others
    if (reversed)
        m_parts.Snapshots.Payments().MarkOutcome(m_payOrderNo, params::TMoneyStage::Refused);
    else if ((unknown || openAfterRefusal) && !givenUp)
        m_parts.Snapshots.Payments().MarkOutcome(m_payOrderNo, params::TMoneyStage::Unknown);
    if (how == ENotConfirmed::PaidOtherAmount)
        m_parts.Snapshots.Payments().NoteOtherAmount(m_payOrderNo, paidOther);
    RefundTakenTenders(order);
    core::LogInfo("单边账数据：" + services::json::OrderLogText(order));
    order.OrderNo = m_origOrderNo;
    std::unique_ptr<model::TPaymentArray> temps = OnlineFlowTempPayments(order);
    // Reversed, refused by the service or kept as given up: this attempt leaves the order
    // nothing, and the order's records go with it, unless an earlier attempt of the same order
    // still waits for its appeal. An unknown one stays listed with everything the recovery needs.
    const bool nothingTaken = reversed || givenUp || how == ENotConfirmed::Refused;
    if (nothingTaken && !m_earlierPending) {
        m_parts.Snapshots.Delete(m_origOrderNo);
        m_parts.Orders.SaveTempPayment(nullptr, m_origOrderNo);
        m_parts.Registry.ClearPendingAppealOrderNo(m_origOrderNo);
    } else {
        std::string error;
        if (!m_parts.Snapshots.Write(m_origOrderNo, order, error))
            core::LogWarn("单据快照重写失败：" + error);
        // the customer may have paid: the cashier is told what stays open and what to check
        if (how == ENotConfirmed::PaidOtherAmount)
            m_parts.Prompt.message(core::Format(kOnlinePayOtherAmountFormat, m_origOrderNo, m_amount, paidOther));
        else if ((unknown || openAfterRefusal) && !reversed && !givenUp)
            m_parts.Prompt.message(core::Format(kOnlinePayKeptFormat, m_origOrderNo, m_amount));
        if (temps->Count() > 0)
            m_parts.Orders.SaveTempPayment(temps.get(), m_origOrderNo);
    }
    if (m_savedHere) {
        auto voided = OnlineFlowClone(order);
        voided->GetPaymentArray()->Clear();
        voided->OrderPayee = OnlineFlowUserName();
        voided->OrderMemo = "线上付款失败，系统自动取消";
        voided->OrderPayNo.clear();
        m_parts.Orders.DoVoid(voided.get());
        params::WriteRetailPosLog("整单取消", 0, "", m_amount, "线上付款失败，系统自动取消", "", m_origOrderNo, 0, 0, 0);
    }
    m_parts.Devices.ShowCustomerScreenPayState("支付失败！");
    End(kOnlinePayCancelled);
}

void OnlinePaymentFlow::RefundTakenTenders(model::TPosOrder &order)
{
    model::TPaymentArray *payments = order.GetPaymentArray();
    bool mealCardAsked = false;
    bool mealCardRefund = false;
    for (int i = 0; i < payments->Count(); ++i) {
        model::TPayment &payment = *payments->GetItems(i);
        // Beans are taken after the commit; a tender whose beans were taken (nothing left to
        // take) goes back, one never taken is not refunded into the buyer's account.
        if (payment.PaymentPayBy == "金豆" && m_parts.Gift && payment.PaymentBalance <= 0.0001
            && !payment.PaymentBillNo.empty()) {
            core::LogInfo("聚合支付失败，开始退款金豆支付");
            try {
                std::string result;
                params::RefundJinDou(*m_parts.Gift(), order, payment.PaymentAcctNO, m_origOrderNo, result,
                                     payment.PaymentPoint);
                payment.PaymentBalance = payment.PaymentMoney;
                core::LogInfo("聚合支付失败，完成退款金豆支付");
            } catch (const std::exception &e) {
                core::LogError(std::string("金豆退款失败：") + e.what());
            }
        } else if (payment.PaymentPayBy == "餐卡" && m_parts.Refunds) {
            if (!mealCardAsked) {
                mealCardAsked = true;
                mealCardRefund = m_parts.Prompt.confirm("当前单据存在餐卡支付，是否要退款处理？");
            }
            if (!mealCardRefund)
                continue;
            try {
                std::string message;
                core::LogInfo("聚合支付失败，开始退款餐卡支付");
                if (m_parts.Refunds->RefundQxnMealCardPayment(payment, message)) {
                    payment.PaymentBalance = payment.PaymentMoney;
                    core::LogInfo("聚合支付失败，完成退款餐卡支付");
                } else {
                    m_parts.Prompt.message("餐卡支付退款失败：" + message);
                }
            } catch (const std::exception &e) {
                core::LogError(std::string("餐卡退款失败：") + e.what());
            }
        }
    }
}

void OnlinePaymentFlow::Settle()
{
    m_step = 7;
    OnlineSettlementParts parts{m_parts.Commit, m_parts.Registry, m_parts.Snapshots, m_parts.SettleOptions,
                                m_parts.Speech, m_parts.Voice,    m_parts.CloseBoxPages, m_parts.KeptForRetry};
    OnlineSettleInput input{*m_order, m_origOrderNo, m_order->TransactionNo, m_payType, m_payCode, m_amount};
    OnlineSettleOutcome settled = OnlineSettlement(std::move(parts)).Run(input);
    m_step = settled.Step;
    if (settled.Settled)
        m_order = std::move(settled.Settled);
    End(settled.Result);
}

void OnlinePaymentFlow::End(int result)
{
    OnlinePayOutcomeOfFlow outcome;
    outcome.Result = result;
    outcome.Step = m_step;
    outcome.Order = std::move(m_order);
    TDone done = std::move(m_done);
    m_done = nullptr;
    if (done)
        done(std::move(outcome));
}

} // namespace checkout
