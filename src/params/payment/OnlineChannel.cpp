#include "params/payment/OnlineChannel.h"

#include "core/ErrorTexts.h"
#include "core/Format.h"
#include "core/Exception.h"
#include "core/Logging.h"
#include "localdb/factory/ServiceFactories.h"
#include "model/runtime/CloneOf.h"
#include "services/allpay/AllpayResponses.h"
#include "services/allpay/AllpayRpcService.h"
#include "services/allpay/RefundNumbers.h"
#include "services/json/JsonLogMask.h"
#include "services/json/order/PosOrderJson.h"
#include "services/jsonrpc/HttpPost.h"

#include <array>
#include <cmath>
#include <exception>
#include <string_view>

namespace params {

namespace {

using services::EPeerOutcome;
using services::json::TAlipayJsonResult;

constexpr const char *kOnlineRefundDoneText = "聚合退款成功！";
constexpr const char *kOnlineRefundRepeatedText = "退款交易重复";

//! A reply that is not done: unknown when it proves nothing either way (unsigned, another
//! order, no record) or carries the service's codes of a trade still in process or of unknown
//! state (12003, 12004); else the service's refusal.
EPeerOutcome OnlineChannelNotDone(const TAlipayJsonResult &result)
{
    if (services::allpay::IsUnprovenResult(result) || result.AlipayResultCode == "12003"
        || result.AlipayResultCode == "12004")
        return EPeerOutcome::Unknown;
    return EPeerOutcome::Refused;
}

model::TPayment *OnlineChannelPayment(model::TPosOrder &order, const std::string &payBy)
{
    model::TPaymentArray *payments = order.PeekPaymentArray();
    for (int i = 0; payments != nullptr && i < payments->Count(); ++i)
        if (model::TPayment *payment = payments->GetItems(i); payment && payment->PaymentPayBy == payBy)
            return payment;
    return nullptr;
}

model::TPayment *OnlineChannelLastPayment(model::TPosOrder &order)
{
    model::TPaymentArray *payments = order.PeekPaymentArray();
    if (payments == nullptr || payments->Count() == 0)
        return nullptr;
    return payments->GetItems(payments->Count() - 1);
}

//! The paid result written into the order: the buyer, the discount memo, the channel's trade
//! number and the channel's own discount as a manager discount of the order.
void OnlineChannelApplyPaid(model::TPosOrder &order,
                            const TAlipayJsonResult &result,
                            const std::string &payTypeName)
{
    order.AlipayUserId = result.AlipayBuyerUserId;
    order.OpenId = result.WeixinBuyerUserId;
    model::TPayment *last = OnlineChannelLastPayment(order);
    if (last == nullptr)
        return;
    order.OrderMemo = services::json::FormatOnlineDiscountMemo(result, payTypeName, last->PaymentMoney);
    last->PaymentAcctNO = result.AlipayBuyerId;
    last->PaymentBuyerMoney = result.AlipayPaymentMoney;
    last->PaymentReceiptMoney = result.AlipayReceiveMoney;
    last->PaymentBillNo = result.TradeNo.size() > 32 ? result.TradeNo.substr(result.TradeNo.size() - 32)
                                                     : result.TradeNo;
    if (std::fabs(last->PaymentReceiptMoney) > 0.001
        && std::fabs(last->PaymentReceiptMoney - last->PaymentMoney) > 0.001) {
        order.OrderMgrDiscountMoney += last->PaymentMoney - last->PaymentReceiptMoney;
        last->PaymentMoney = last->PaymentReceiptMoney;
    }
}

//! The order's payments kept as temporary payments of a new order: the working order is saved
//! under a new number, and each online payment carries the order as it was (its pay number as
//! the layaway number) for the one-sided transaction's settlement.
void OnlineChannelStoreAbnormal(model::TPosOrder &order, const std::string &payNo, const char *logText)
{
    auto payments = std::make_unique<model::TPaymentArray>();
    if (const model::TPaymentArray *own = order.PeekPaymentArray())
        for (int i = 0; i < own->Count(); ++i)
            payments->Add(model::CloneOf(*own->GetItems(i)));
    std::unique_ptr<model::TPosOrder> copy = model::CloneOf(order);
    copy->LayawayOrderNo = payNo;
    order.OrderNo.clear();

    const auto service = localdb::GetPOSOrderService(false);
    const std::unique_ptr<model::TPosOrder> saved = service->SaveOrUpdate(&order);
    const std::string newNo = saved ? saved->OrderNo : std::string();
    if (newNo.empty())
        throw core::Exception("异常单据保存失败");
    order.OrderNo = newNo;

    copy->OrderNo = newNo;
    if (model::TPaymentArray *copied = copy->PeekPaymentArray())
        for (int i = 0; i < copied->Count(); ++i) {
            copied->GetItems(i)->OrderNo = newNo;
            copied->GetItems(i)->PaymentNo.clear();
        }
    for (int i = payments->Count() - 1; i >= 0; --i) {
        model::TPayment &payment = *payments->GetItems(i);
        payment.OrderNo = newNo;
        payment.PaymentNo.clear();
        if (!core::IsOnlinePaymentType(payment.PaymentPayBy))
            continue;
        const services::TJsonValue json = services::json::TPosOrderJson::ToJson(*copy, true);
        core::LogInfo(std::string(logText) + services::json::MaskedForLog(json).dump());
        payment.PaymentPosOrder = json.dump();
    }
    service->SaveTempPayment(payments.get(), newNo);
}

//! A refund whose reply was lost or answered as a repeat is asked for under its own number:
//! true when the service holds it as refunded.
bool OnlineChannelRefundConfirmed(OnlinePayQueries &queries,
                                  services::allpay::IAllpayRpcService &allpay,
                                  model::TPosOrder &order,
                                  const std::string &payNo,
                                  const std::string &payTypeName)
{
    const model::TPayment *payment = OnlineChannelPayment(order, payTypeName);
    if (payment == nullptr || payment->PaymentAcctNO.empty())
        return false;
    try {
        const auto reply = allpay.RefundAppeal(queries.AppId(), queries.Key(), order.SystemBookCode,
                                               order.BranchNum, payNo, payment->PaymentAcctNO);
        return reply && reply->Code == 0 && reply->PayLog && reply->PayLog->RefundState == 0
               && services::allpay::IsMerchantLog(*reply->PayLog, queries.AppId(), queries.Key(), payNo);
    } catch (const std::exception &error) {
        core::LogError(std::string("聚合退款查询失败：") + error.what());
        return false;
    }
}

//! The aggregated refund. Null with `confirmed` set when the service confirms a refund whose
//! reply was lost, proved nothing (unsigned, another order's, empty) or refused it as a repeat;
//! a lost reply that is not confirmed raises again. A reply that proves nothing or a repeat the
//! service does not confirm comes back as an unproven result: the refund may have been booked.
std::unique_ptr<TAlipayJsonResult> OnlineChannelRefund(OnlinePayQueries &queries,
                                                       model::TPosOrder &order,
                                                       const std::string &payTypeName,
                                                       const std::string &refundNo,
                                                       bool &confirmed,
                                                       bool *numberBooked = nullptr)
{
    confirmed = false;
    const auto allpay = queries.Allpay();
    const std::string payNo = order.OrderPayNo.empty() ? order.OrderNo : order.OrderPayNo;
    std::unique_ptr<TAlipayJsonResult> result;
    try {
        result = allpay->Refund(queries.AppId(), queries.Key(), order, payTypeName, refundNo);
    } catch (const std::exception &error) {
        // a request that never left the till refunded nothing: there is nothing to confirm
        if (services::ProvenNotSent(error))
            throw;
        if (OnlineChannelRefundConfirmed(queries, *allpay, order, payNo, payTypeName)) {
            confirmed = true;
            return nullptr;
        }
        throw;
    }
    if (!result) {
        result = std::make_unique<TAlipayJsonResult>();
        result->AlipayResult = "退款结果为空";
        result->AlipayResultCode = services::allpay::kPayUnprovenCode;
    }
    // the one place the service's words decide: a duplicate refund number means a refund under
    // this number reached the service; it proves nothing of its outcome until read back
    const bool booked =
        !result->TradeState && result->AlipayResult.find(kOnlineRefundRepeatedText) != std::string::npos;
    if (booked)
        result->AlipayResultCode = services::allpay::kPayUnprovenCode;
    if (numberBooked)
        *numberBooked = booked;
    if (services::allpay::IsUnprovenResult(*result)
        && OnlineChannelRefundConfirmed(queries, *allpay, order, payNo, payTypeName)) {
        confirmed = true;
        return nullptr;
    }
    return result;
}

//! A refund's reply: done when it proves the refund, else as OnlineChannelNotDone tells it.
EPeerOutcome OnlineChannelFinish(const TAlipayJsonResult &result, std::string &errorText)
{
    if (result.TradeState) {
        core::LogInfo(kOnlineRefundDoneText);
        return EPeerOutcome::Done;
    }
    errorText = result.AlipayResult;
    return OnlineChannelNotDone(result);
}

std::unique_ptr<TAlipayJsonResult> OnlineChannelLegacyCancel(OnlinePayQueries &queries,
                                                             model::TPosOrder &order,
                                                             const std::string &payNo,
                                                             const std::string &payTypeName)
{
    const TLegacyOnlinePay &legacy = queries.Services().Legacy;
    if (!legacy.CancelPay)
        throw services::ERpcRefused("线上支付服务不可用");
    std::unique_ptr<TAlipayJsonResult> result =
        legacy.CancelPay(order.SystemBookCode, order.BranchNum, payNo, order.OrderPayee, payTypeName);
    if (!result) {
        result = std::make_unique<TAlipayJsonResult>();
        result->AlipayResult = "退款结果为空";
        result->AlipayResultCode = services::allpay::kPayUnprovenCode;
    }
    return result;
}

EPeerOutcome OnlineChannelPay(OnlinePayQueries &queries,
                      model::TPosOrder &order,
                      const std::string &payTypeName,
                      std::string &errorText)
{
    const model::TPayment *payment = OnlineChannelPayment(order, payTypeName);
    if (payment == nullptr) {
        errorText = "单据没有" + payTypeName + "付款";
        return EPeerOutcome::Refused;
    }
    const std::string payCode = payment->PaymentBillNo;
    std::unique_ptr<TAlipayJsonResult> result;
    if (queries.AllpayConfigured()) {
        result = queries.Allpay()->PayByBarcode(queries.AppId(), queries.Key(), order, payCode,
                                                payTypeName, {});
    } else {
        const TLegacyOnlinePay &legacy = queries.Services().Legacy;
        if (!legacy.BarCodePayByTypeV2)
            throw services::ERpcRefused("线上支付服务不可用");
        result = legacy.BarCodePayByTypeV2(order, payCode, payTypeName);
        // The older service's "paid" carries neither signature nor amount: it counts only once
        // the payment query of the same order number confirms it (a query that fails confirms
        // nothing, and the payment may still have been taken).
        if (result && result->TradeState) {
            bool confirmed = false;
            try {
                confirmed = legacy.CheckOnlinePay
                            && legacy.CheckOnlinePay(order.SystemBookCode, order.BranchNum, order.OrderNo).IsDone();
            } catch (const std::exception &error) {
                core::LogError(std::string("支付结果查询失败：") + error.what());
            }
            if (!confirmed) {
                errorText = services::allpay::kPayUnprovenText;
                return EPeerOutcome::Unknown;
            }
        }
    }
    if (!result) {
        errorText = "支付结果为空";
        return EPeerOutcome::Unknown;
    }
    if (!result->TradeState) {
        errorText = result->AlipayResult;
        return OnlineChannelNotDone(*result);
    }
    OnlineChannelApplyPaid(order, *result, payTypeName);
    return EPeerOutcome::Done;
}

EPeerOutcome OnlineChannelRefundOrder(OnlinePayQueries &queries,
                              model::TPosOrder &order,
                              const std::string &payTypeName,
                              std::string &errorText,
                              const std::string &refundNo,
                              bool *numberBooked = nullptr)
{
    const std::string payNo = OrderPayNumber(order);
    const std::string kept = order.OrderPayNo;
    if (!order.OrderPayNo.empty())
        order.OrderPayNo = payNo;
    struct TPutBack
    {
        model::TPosOrder &Order;
        const std::string &Kept;
        ~TPutBack() { Order.OrderPayNo = Kept; }
    } putBack{order, kept};

    if (!queries.AllpayConfigured())
        return OnlineChannelFinish(*OnlineChannelLegacyCancel(queries, order, payNo, payTypeName), errorText);
    bool confirmed = false;
    const auto result = OnlineChannelRefund(queries, order, payTypeName, refundNo, confirmed, numberBooked);
    if (confirmed) {
        if (numberBooked)
            *numberBooked = false;
        core::LogInfo("聚合退款成功！(查询确认)");
        return EPeerOutcome::Done;
    }
    return OnlineChannelFinish(*result, errorText);
}

EPeerOutcome OnlineChannelRefundKeeping(OnlinePayQueries &queries,
                                model::TPosOrder &order,
                                const std::string &payTypeName,
                                std::string &errorText,
                                std::string &info,
                                const std::string &refundNo)
{
    const std::string payNo = OrderPayNumber(order);
    // A refund its caller numbered and journaled before the call (a card deposit's, too) keeps
    // its own record of an outcome not learnt: the caller's journal entry, read back under the
    // number at the login. A one-sided pseudo order beside it would be a second record of the
    // same money, which the transaction query could settle while the login completes the entry.
    const bool keptByCaller = !refundNo.empty() || order.OrderSource == "卡存款";
    try {
        if (!queries.AllpayConfigured())
            return OnlineChannelFinish(*OnlineChannelLegacyCancel(queries, order, payNo, payTypeName),
                                       errorText);
        bool confirmed = false;
        const auto result = OnlineChannelRefund(queries, order, payTypeName, refundNo, confirmed);
        if (confirmed) {
            core::LogInfo("聚合退款成功！(查询确认)");
            return EPeerOutcome::Done;
        }
        if (result->AlipayResultCode == "12003" || result->AlipayResultCode == "12004") {
            if (keptByCaller) {
                if (order.OrderSource == "卡存款")
                    result->AlipayResult = "12003";
            } else {
                result->AlipayResult = "退款失败，请到单边账中处理数据!";
                OnlineChannelStoreAbnormal(order, payNo, "异常数据：");
            }
        } else if (services::allpay::IsUnprovenResult(*result)) {
            // A reply that proves nothing (unsigned, empty, another order's, an unconfirmed
            // repeat) may hide a refund that went through: like a lost reply, the records are kept
            // for the one-sided transaction's settlement, which reads the refund back, and the
            // cashier is told the refund's number. Nothing is taken as refunded.
            const std::string refundNoSent = OnlineRefundNoOf(order, payTypeName);
            core::LogError(core::Format("聚合退款[%s]结果未确认：%s", refundNoSent, result->AlipayResult));
            if (keptByCaller) {
                if (order.OrderSource == "卡存款")
                    result->AlipayResult = "12003";
            } else {
                OnlineChannelStoreAbnormal(order, payNo, "退款异常数据：");
                result->AlipayResult =
                    core::Format("退款[%s]结果未确认，请到交易查询的单边账中处理退款数据!", refundNoSent);
            }
        }
        info = result->ChannelName;
        return OnlineChannelFinish(*result, errorText);
    } catch (const std::exception &error) {
        // a request that never left the till refunded nothing: its caller is told so as it is
        if (services::ProvenNotSent(error))
            throw;
        errorText = error.what();
        core::LogError(errorText);
        // Any failure but the service's own refusal may have refunded: the records are kept
        // for the one-sided transaction's settlement, unless the caller keeps its own.
        const EPeerOutcome outcome = services::FailureOutcome(error);
        if (outcome == EPeerOutcome::Unknown && !keptByCaller) {
            OnlineChannelStoreAbnormal(order, payNo, "退款异常数据：");
            errorText = kOnlineRefundTimeoutText;
        }
        return outcome;
    }
}

//! An operation's outcome as the one outcome: Done with the refund number as its proof (empty
//! for a payment), else refused or unknown with the reason.
services::TPeerOutcome OnlineChannelOutcomeOf(EPeerOutcome kind, const std::string &errorText,
                                              const std::string &refundNo)
{
    switch (kind) {
    case EPeerOutcome::Done:
        return services::TPeerOutcome::Done({refundNo, std::nullopt, {}});
    case EPeerOutcome::Refused:
        return services::TPeerOutcome::Refused(errorText);
    case EPeerOutcome::Unknown:
        break;
    }
    return services::TPeerOutcome::Unknown(errorText);
}

} // namespace

std::string OnlineRefundNoOf(const model::TPosOrder &order, const std::string &payTypeName)
{
    const model::TPayment *payment = OnlineChannelPayment(const_cast<model::TPosOrder &>(order), payTypeName);
    return payment ? payment->PaymentAcctNO : std::string();
}

services::TPeerOutcome RefundOrderByOnlineChannel(OnlinePayQueries &queries,
                                                  model::TPosOrder &order,
                                                  const std::string &payTypeName,
                                                  const std::string &refundNo)
{
    std::string errorText;
    bool booked = false;
    EPeerOutcome kind = EPeerOutcome::Unknown;
    try {
        kind = OnlineChannelRefundOrder(queries, order, payTypeName, errorText, refundNo, &booked);
    } catch (const std::exception &error) {
        core::LogError(error.what());
        return services::TPeerOutcome::OfFailure(error);
    }
    services::TPeerOutcome outcome = OnlineChannelOutcomeOf(kind, errorText, refundNo);
    if (outcome.IsUnknown() && booked)
        outcome.Code = kRefundNumberBooked;
    return outcome;
}

services::TPeerOutcome TillRefundUnderItsNumber(model::TPosOrder &order, const std::string &payTypeName,
                                                const std::string &refundNo)
{
    // (the number is the caller's: none is drawn)
    services::allpay::TRefundNumbers numbers;
    OnlinePayQueries queries(TillOnlinePayServices(numbers));
    return OnlineChannelOutcome(queries, order, kOnlineChannelRefundKeepingRecords, payTypeName, refundNo);
}

services::TPeerOutcome OnlineChannelOutcome(OnlinePayQueries &queries,
                                            model::TPosOrder &order,
                                            int operation,
                                            const std::string &payTypeName,
                                            const std::string &refundNo,
                                            std::string *info)
{
    std::string errorText;
    std::string channel;
    EPeerOutcome outcome = EPeerOutcome::Refused;
    try {
        switch (operation) {
        case kOnlineChannelPay:
            outcome = OnlineChannelPay(queries, order, payTypeName, errorText);
            break;
        case kOnlineChannelRefund:
            outcome = OnlineChannelRefundOrder(queries, order, payTypeName, errorText, refundNo);
            break;
        case kOnlineChannelRefundKeepingRecords:
            outcome = OnlineChannelRefundKeeping(queries, order, payTypeName, errorText, channel, refundNo);
            break;
        default:
            errorText = "未知操作类型";
            break;
        }
    } catch (const std::exception &error) {
        core::LogError(error.what());
        // the failure's type, not its words: a request that never left the till stays one
        return services::TPeerOutcome::OfFailure(error);
    }
    if (info)
        *info = channel;
    return OnlineChannelOutcomeOf(outcome, errorText, refundNo);
}

EPeerOutcome PayOrderByOnlineChannel(OnlinePayQueries &queries,
                             model::TPosOrder &order,
                             int operation,
                             const std::string &payTypeName,
                             std::string &errorText,
                             std::string &info,
                             const std::string &refundNo)
{
    info.clear();
    const services::TPeerOutcome outcome = OnlineChannelOutcome(queries, order, operation, payTypeName, refundNo, &info);
    errorText = outcome.IsDone() ? std::string() : outcome.Reason;
    return outcome.Kind;
}

} // namespace params
