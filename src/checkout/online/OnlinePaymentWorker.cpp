/*
 * Runs one payment against the aggregated service or the older business-server calls and turns
 * every ending, exceptions included, into a TOnlinePayResult. RunOnlinePayment picks the call from
 * the merchant parameters and the request's mode, classifies the reply and, for a proven payment,
 * lets CompletePaidOrder write the channel's data into the order copy. OnlinePaymentWorker puts
 * that function on a thread of its own and passes the result to the receiver, either through the
 * dispatcher or directly on the worker thread. A shared alive flag ties the two sides together:
 * once the destructor clears it, results still on their way are dropped.
 */
#include "checkout/online/OnlinePaymentWorker.h"

#include "core/Format.h"
#include "core/MoneyRound.h"
#include "core/Logging.h"
#include "params/payment/AllpayParam.h"
#include "services/allpay/AllpayRpcService.h"
#include "services/allpay/PayAppeal.h"
#include "services/jsonrpc/HttpPost.h"

#include <cmath>

namespace checkout {

namespace {

bool WorkerContains(const std::string &text, const char *part)
{
    return text.find(part) != std::string::npos;
}

//! The online payment line: the order's first payment of the pay type.
const model::TPayment *WorkerPayLine(model::TPosOrder &order, const std::string &payTypeName)
{
    model::TPaymentArray *payments = order.GetPaymentArray();
    for (int i = 0; i < payments->Count(); ++i)
        if (payments->GetItems(i)->PaymentPayBy == payTypeName)
            return payments->GetItems(i);
    // With no matching line the payment still goes ahead: RunOnlinePayment then passes an empty
    // code and an empty PaymentUuid.
    return nullptr;
}

//! What the worker writes into its copy of the order after a paid result.
void CompletePaidOrder(model::TPosOrder &order,
                       const services::json::TAlipayJsonResult &result,
                       const TOnlinePayRequest &request,
                       const std::string &payChannel)
{
    // These order fields are set even when the order holds no payments; everything below needs a
    // payment line and works on the last one.
    order.AlipayUserId = result.AlipayBuyerUserId;
    order.OpenId = result.WeixinBuyerUserId;
    order.ChannelName = result.ChannelName;
    order.TransactionNo = result.TradeNo;
    model::TPaymentArray *payments = order.GetPaymentArray();
    if (payments->Count() == 0)
        return;
    model::TPayment &payment = *payments->GetItems(payments->Count() - 1);
    // The memo is built before the receipt handling below, so it sees the payment's original money
    // even when PaymentMoney is later lowered to the receipt.
    order.OrderMemo = services::json::FormatOnlineDiscountMemo(result, payChannel, payment.PaymentMoney);
    payment.PaymentBuyerMoney = result.AlipayPaymentMoney;
    payment.PaymentReceiptMoney = result.AlipayReceiveMoney;
    // The WeChat buyer id wins when the reply carries both ids.
    payment.OnlineUserId = !result.WeixinBuyerUserId.empty() ? result.WeixinBuyerUserId : result.AlipayBuyerUserId;
    if (request.Mode == kRuyiMode)
        payment.PaymentPayBy = payChannel;
    // These two channels rename the payment in every mode, so they come after the Ruyi assignment
    // and override it. The first needs the exact name, the second matches any channel name that
    // contains the text.
    if (payChannel == "建行龙支付")
        payment.PaymentPayBy = "建行龙支付";
    else if (WorkerContains(payChannel, "数字人民币"))
        payment.PaymentPayBy = "数字人民币";
    // The payment's own id at the channel, or none.
    payment.PaymentUuid = result.ChannelTradeNo;
    // The payment line keeps the channel's number, while the order's TransactionNo above took
    // TradeNo; the two can differ.
    payment.PaymentTransactionNo = result.ChannelTradeNo;
    payment.PaymentAcctNO = "POS消费";
    payment.PaymentBillNo = order.OrderNo;
    // The receipt lies outside the service's signed proof: the payment's money is the amount
    // the proof booked, and a receipt is believed only within it.
    const double receipt = params::BoundedReceipt(result.AlipayReceiveMoney, payment.PaymentMoney);
    // Only a non-zero receipt that BoundedReceipt changed is logged; a reply without a receipt
    // passes silently.
    if (std::fabs(receipt - result.AlipayReceiveMoney) > 0.0001 && std::fabs(result.AlipayReceiveMoney) > 0.0001)
        core::LogWarn(core::Format("[%s]商家实收金额[%.2f]超出支付金额[%.2f]，不予采用", order.OrderNo,
                                   result.AlipayReceiveMoney, payment.PaymentMoney));
    // Example: a payment of 100.00 with an accepted receipt of 95.00 adds 5.00 to
    // OrderOnlineDiscount. With ReceiptIsPaymentMoney the line itself also drops to 95.00; without
    // it the line stays at 100.00 and only the discount records the difference.
    if (std::fabs(receipt - payment.PaymentMoney) > 0.001) {
        order.OrderOnlineDiscount += payment.PaymentMoney - receipt;
        if (request.ReceiptIsPaymentMoney) {
            core::LogInfo("商家优惠计算分摊到商品");
            payment.PaymentMoney = receipt;
            payment.PaymentReceive = receipt;
        }
    }
}

constexpr const char *kLegacyUnconfirmedText = "支付结果未确认";

//! The older service's "paid" of an order confirmed by its payment query under the same number.
bool LegacyPaidConfirmed(const params::TOnlinePayServices &services, const model::TPosOrder &order)
{
    // Without a query function nothing can be confirmed, so false makes the caller report Unknown
    // rather than paid.
    if (!services.Legacy.CheckOnlinePay)
        return false;
    // A failing query is caught here on purpose: in RunOnlinePayment's handler it would be
    // classified as if the payment call itself had failed, although the service has already
    // answered "paid".
    try {
        const bool paid = services.Legacy.CheckOnlinePay(order.SystemBookCode, order.BranchNum, order.OrderNo).IsDone();
        if (!paid)
            core::LogWarn(core::Format("[%s]线上支付返回成功，但支付查询未确认", order.OrderNo));
        return paid;
    } catch (const std::exception &e) {
        core::LogError(core::Format("[%s]线上支付结果查询失败[%s]", order.OrderNo, std::string(e.what())));
        return false;
    }
}

} // namespace

std::string RuyiPayTypeOf(const std::string &channelName)
{
    static const std::pair<const char *, const char *> kChannels[] = {
        {"支付宝", "支付宝"}, {"微信", "微信支付"}, {"云闪付", "云闪付"}, {"翼支付", "翼支付"},
        {"移动和包", "移动和包支付"}};
    // The first part found in the name decides, in table order, so a name holding two of the parts
    // takes the earlier entry. Any name containing "微信" gives "微信支付".
    for (const auto &[part, payType] : kChannels)
        if (WorkerContains(channelName, part))
            return payType;
    return "支付宝";
}

TOnlinePayResult RunOnlinePayment(const params::TOnlinePayServices &services,
                                  TOnlinePayRequest request,
                                  std::atomic<bool> *aggregatedPayInitialised)
{
    TOnlinePayResult out;
    out.Attempt = request.Attempt;
    // The reference stays valid for the whole function, the catch block included, because
    // request.Order is moved out only at the end, and moving the unique_ptr leaves the order
    // object where it is.
    model::TPosOrder &order = *request.Order;
    std::string payChannel = request.PayTypeName;
    try {
        const auto param = services.AllpayParam ? services.AllpayParam() : params::GetAllpayParam();
        // Both values are required; with either one empty the payment goes to the older calls.
        const bool aggregated = param && !param->AppID.empty() && !param->Secret.empty();
        const model::TPayment *line = WorkerPayLine(order, request.PayTypeName);
        const std::string payCode = line ? line->PaymentBillNo : std::string();
        std::unique_ptr<services::json::TAlipayJsonResult> result;
        if (aggregated) {
            const auto allpay = services.Allpay();
            if (request.Mode == kCustomerScanMode) {
                // the code was made for the online line's money: a log of another amount proves
                // nothing of this payment
                const model::TPaymentArray *payments = order.GetPaymentArray();
                // Rounding matters because 19.99 * 100 is slightly below 1999 in floating point
                // and truncation would give 1998. An order without payments passes no amount at
                // all.
                std::optional<std::int64_t> fen;
                if (payments->Count() > 0)
                    fen = core::RoundToInt(payments->GetItems(payments->Count() - 1)->PaymentMoney * 100);
                result = allpay->PayByQrcode(param->AppID, param->Secret, order.SystemBookCode, order.BranchNum,
                                             order.OrderNo, request.PayTypeName, order.OrderOperator, fen);
            } else if (request.Mode != kRuyiMode) {
                result = allpay->PayByBarcode(param->AppID, param->Secret, order, payCode, request.PayTypeName,
                                              line ? line->PaymentUuid : std::string());
                // An empty channel name in the reply leaves the requested pay type in place, so
                // ChannelName is not blanked.
                if (result && !result->PayTypeName.empty())
                    payChannel = result->PayTypeName;
            } else {
                result = allpay->PayByRuyi(param->AppID, param->Secret, order, request.RuyiSerial, kRuyiMode);
                // The Ruyi reply is mapped even when its channel name is empty, which gives "支付宝".
                // CompletePaidOrder later writes this name into the payment line.
                if (result)
                    payChannel = RuyiPayTypeOf(result->PayTypeName);
            }
        } else if (request.Mode != kCustomerScanMode) {
            result = services.Legacy.BarCodePayByTypeV2(order, payCode, request.PayTypeName);
        } else {
            result = services.Legacy.WaitToPayByType(order.SystemBookCode, order.BranchNum, request.PayTypeName,
                                                     order.OrderNo);
        }
        if (!result) {
            result = std::make_unique<services::json::TAlipayJsonResult>();
            // an answer without its record: the payment may have been made
            result->AlipayResult = "返回结果为null";
            result->AlipayResultCode = services::allpay::kPayUnprovenCode;
        }
        core::LogInfo(core::Format("返回支付结果[%s][%s][%s]", order.OrderNo,
                                   result->TradeState ? "True" : "False", result->AlipayResult));
        out.Code = result->AlipayResultCode;
        out.Message = result->AlipayResult;
        out.TransactionNo = request.TaoXianDa && !result->ChannelTransactionNo.empty()
                                ? result->ChannelTransactionNo
                                : result->TradeNo;
        // The order of the tests matters: the extra query is sent only for a "paid" from the older
        // service, never for a refusal or an aggregated reply.
        if (result->TradeState && !aggregated && !LegacyPaidConfirmed(services, order)) {
            // The older service's "paid" carries neither signature nor amount: without the
            // payment query's word for this order it proves nothing, and the money may be taken.
            out.Outcome = services::EPeerOutcome::Unknown;
            out.Code = kLegacyUnconfirmedText;
            out.Message = kLegacyUnconfirmedText;
        } else if (result->TradeState) {
            CompletePaidOrder(order, *result, request, payChannel);
            out.Outcome = services::EPeerOutcome::Done;
        } else {
            out.Outcome = services::PayResultOutcome(*result).Kind;
        }
    } catch (const std::exception &e) {
        const std::string text = e.what();
        core::LogError(core::Format("[%s][%s]付款异常[%s]", order.OrderNo, request.PayTypeName, text));
        // The exception may come after the number was filled in above, so it is cleared and a
        // failed attempt carries none.
        out.TransactionNo.clear();
        out.Code = text;
        out.Message = text;
        // The exception decides between refused and unknown, and NotSent tells the caller whether
        // a refusal still needs a read-back.
        const services::TPeerOutcome failed = services::TPeerOutcome::OfFailure(e);
        out.Outcome = failed.Kind;
        out.NotSent = failed.NeverSent();
        if (aggregatedPayInitialised && WorkerContains(text, "CoInitialize"))
            aggregatedPayInitialised->store(false);
    }
    out.ChannelName = payChannel;
    out.Order = std::move(request.Order);
    return out;
}

OnlinePaymentWorker::OnlinePaymentWorker(params::TOnlinePayServices services,
                                         core::IDispatcher &dispatcher,
                                         std::atomic<bool> *aggregatedPayInitialised)
    : m_services(std::move(services))
    , m_dispatcher(dispatcher)
    , m_initialised(aggregatedPayInitialised)
{}

OnlinePaymentWorker::~OnlinePaymentWorker()
{
    // The flag is cleared before joining, so a payment that finishes during the wait drops its
    // result. The threads are swapped out under the lock and joined outside it. Joining also keeps
    // the dispatcher and the initialised flag in use only while this object exists, so both must
    // outlive it.
    m_alive->store(false);
    std::vector<std::thread> threads;
    {
        const std::lock_guard guard(m_lock);
        threads.swap(m_threads);
    }
    for (std::thread &thread : threads)
        if (thread.joinable())
            thread.join();
}

void OnlinePaymentWorker::Start(TOnlinePayRequest request, TReceiver receiver)
{
    Launch(std::move(request), std::move(receiver), true);
}

void OnlinePaymentWorker::StartUnposted(TOnlinePayRequest request, TReceiver receiver)
{
    // The receiver runs on the payment's own thread and must not destroy this worker there, since
    // the destructor would then join the thread it is running on.
    Launch(std::move(request), std::move(receiver), false);
}

void OnlinePaymentWorker::Launch(TOnlinePayRequest request, TReceiver receiver, bool post)
{
    // The thread gets its own copies of the services and the order: the caller may change or
    // drop its own while the payment runs.
    auto job = [services = m_services, initialised = m_initialised, alive = m_alive, &dispatcher = m_dispatcher,
                request = std::make_shared<TOnlinePayRequest>(std::move(request)),
                receiver = std::move(receiver), post]() mutable {
        // The result sits in a shared_ptr because it owns a unique_ptr, and the lambda posted
        // below has to stay copyable.
        auto result = std::make_shared<TOnlinePayResult>(RunOnlinePayment(services, std::move(*request), initialised));
        if (!alive->load())
            return;
        if (!post) {
            receiver(std::move(*result));
            return;
        }
        // The flag is tested again when the posted call runs, because the worker may have been
        // destroyed between posting and running. The lambda holds its own share of the flag, so
        // the test works even then.
        dispatcher.Post([alive, result, receiver]() {
            if (alive->load())
                receiver(std::move(*result));
        });
    };
    // The lock guards the thread list, which the destructor empties; the payment itself runs
    // without it.
    const std::lock_guard guard(m_lock);
    m_threads.emplace_back(std::move(job));
}

} // namespace checkout
