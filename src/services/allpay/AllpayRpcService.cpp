/*
 * Runs the payment service's remote operations for the till. A method builds its parameters, takes
 * its row from a fixed table of 22 operations and hands both to the RPC runner, whose callback
 * logs and decodes the answer. Payments, reversals and refunds pass through RunPay, which applies
 * the conversion that belongs to the operation and returns a payment result. Order queries and
 * appeals use RunReply and work on the decoded reply, which can be null. The operation numbers are
 * one-based positions in the table, so the table's order must match the numbers used in the
 * methods.
 */
#include "services/allpay/AllpayRpcService.h"

#include "core/Codec.h"
#include "core/Exception.h"
#include "core/Format.h"
#include "core/Logging.h"
#include "core/SecretMask.h"
#include "model/sales.h"
#include "services/context/ContextCallerProvider.h"
#include "services/json/JsonLogMask.h"
#include "services/json/JsonValueForms.h"

#include <array>

namespace services::allpay {

namespace {

using json::TAlipayJsonResult;
using TAllpayCaller = TJsonCallerKind;

// Milliseconds. The quick value serves only Appeal's quick form, the short one the lookups and the
// two Txd calls, and the slow one the normal form of Appeal.
constexpr int kAllpayQuick = 5000;
constexpr int kAllpayShort = 10000;
constexpr int kAllpaySlow = 58000;

//! Sets the time-out of one call on that call's own settings: the shared caller, which the
//! payments on other threads and the later payments use as well, keeps its own value.
std::function<void(TJsonCallerSettings &)> AllpayOwnTimeout(int milliseconds)
{
    // The number is captured by value because the function lives on in a row, long after this call
    // has returned.
    return [milliseconds](TJsonCallerSettings &settings) { settings.ReadTimeout = milliseconds; };
}

// Without the last two arguments a row uses RaisePrefixed and sets no time-out of its own.
TRpcOperation AllpayRow(std::string method,
                        TAllpayCaller caller,
                        std::string label,
                        TRpcFailure failure = TRpcFailure::RaisePrefixed,
                        std::optional<int> timeout = std::nullopt)
{
    TRpcOperation row;
    row.Method = std::move(method);
    row.Caller = caller;
    row.LogLabel = std::move(label);
    row.Failure = failure;
    // Adjust stays unset when no time-out is given, so the caller's own setting applies to that
    // operation.
    if (timeout)
        row.Adjust = AllpayOwnTimeout(*timeout);
    return row;
}

// The position is the operation number: the first row is 1, the last 22. A row inserted in the
// middle would shift the later ones and make methods call the wrong operation. Rows 7 and 8 are
// equal in content but serve different methods, so neither can be dropped.
const std::array<TRpcOperation, 22> &AllpayRows()
{
    // Built once, on the first use, and shared as const afterwards. The array would accept fewer
    // than 22 entries and fill the rest with empty rows, so keep the size, the entries and the
    // range check in AllpayOperationRow in step.
    static const std::array<TRpcOperation, 22> rows = {
        AllpayRow("payRpc.payByBarcode", TAllpayCaller::MiniPay, "payByBarcode RPC ERROR："),
        AllpayRow("payRpc.reverse", TAllpayCaller::Allpay, "reverse RPC ERROR："),
        AllpayRow("payRpc.prePayByQrcode", TAllpayCaller::Allpay, "PrePayByQrcode RPC ERROR："),
        AllpayRow("payRpc.wait", TAllpayCaller::Allpay, "PayByQrcode RPC ERROR："),
        AllpayRow("ruyiRpc.payByRuyi", TAllpayCaller::Allpay, "payByRuyi RPC ERROR："),
        AllpayRow("payRpc.refund", TAllpayCaller::Allpay, "Refund RPC ERROR："),
        AllpayRow("payRpc.queryOrder", TAllpayCaller::Allpay, "QueryOrder RPC ERROR："),
        AllpayRow("payRpc.queryOrder", TAllpayCaller::Allpay, "QueryOrder RPC ERROR："),
        AllpayRow("payRpc.appeal", TAllpayCaller::MiniPay, "appeal RPC ERROR："),
        AllpayRow("payRpc.refundAppeal", TAllpayCaller::Allpay, "refund-appeal RPC ERROR："),
        AllpayRow("BizJsonRPC.barcodeToBuyerUserId",
                  TAllpayCaller::Main,
                  "BarcodeToBuyerUserId RPC ERROR：",
                  TRpcFailure::RaisePrefixed,
                  kAllpayShort),
        AllpayRow("payRpc.barcodeToBuyerUserId",
                  TAllpayCaller::MiniPay,
                  "payRpc.BarcodeToBuyerUserId RPC ERROR：",
                  TRpcFailure::RaisePrefixed,
                  kAllpayShort),
        AllpayRow("payRpc.readOpenidByVxoaSettings",
                  TAllpayCaller::Allpay,
                  "payRpc.readOpenidByVxoaSettings RPC ERROR：",
                  TRpcFailure::RaisePrefixed,
                  kAllpayShort),
        AllpayRow("payRpc.getSignsV2",
                  TAllpayCaller::MiniPay,
                  "payRpc.getSignsV2 RPC ERROR：",
                  TRpcFailure::RaisePrefixed,
                  kAllpayShort),
        // Operation 15's time-out is chosen per call (quick or not); the row holds the slow one.
        AllpayRow("payRpc.appeal",
                  TAllpayCaller::MiniPay,
                  "appeal RPC ERROR：",
                  TRpcFailure::RaisePrefixed,
                  kAllpaySlow),
        AllpayRow("pellowRpc.merchantRegisterToken",
                  TAllpayCaller::Allpay,
                  "MerchantRegisterToken RPC ERROR："),
        // 17 logs and raises on its own (its log line names the message in brackets).
        AllpayRow("TxdJsonRpc.posOrderCreate",
                  TAllpayCaller::Main,
                  "淘鲜达订单创建失败：",
                  TRpcFailure::Unguarded,
                  kAllpayShort),
        AllpayRow("TxdJsonRpc.payResult",
                  TAllpayCaller::Main,
                  "payResult RPC ERROR：",
                  TRpcFailure::Raise,
                  kAllpayShort),
        AllpayRow("payRpc.wechatShoppingReceipt",
                  TAllpayCaller::MiniPay,
                  "wechatShoppingReceipt RPC ERROR：",
                  TRpcFailure::Quiet),
        AllpayRow("payRpc.readVxSettingsPos",
                  TAllpayCaller::Allpay,
                  "readVxSettingsPos RPC ERROR：",
                  TRpcFailure::Quiet),
        AllpayRow("payRpc.readVxMemberPhone",
                  TAllpayCaller::Allpay,
                  "readVxMemberPhone RPC ERROR：",
                  TRpcFailure::Quiet),
        AllpayRow("payRpc.readVxoaByAppId", TAllpayCaller::Allpay, "readVxoaByAppId RPC ERROR："),
    };
    return rows;
}

//! The reply for a log line: masked, then (for the pay replies) \u escapes turned back into
//! characters so that the line reads.
std::string AllpayReplyLogText(const IJsonRpcResult &result, bool unescape)
{
    // Works on the whole reply, while AllpayResultLogText takes just its result. With no reply the
    // text is empty rather than "null".
    const auto reply = result.GetJson();
    if (!reply)
        return {};
    // Masking works on the JSON value, so it has to come before the dump to text.
    const std::string text = json::MaskedForLog(*reply).dump();
    if (!unescape)
        return text;
    // Text that can't be converted is logged with its escapes. An exception here would leave the
    // callback and lose a reply that had already arrived.
    try {
        return core::UnicodeEscapesToText(text);
    } catch (const std::exception &) {
        return text;
    }
}

std::string AllpayResultLogText(const IJsonRpcResult &result, bool unescape)
{
    const TJsonValue *value = result.GetResult();
    // Keeps a reply without a result visible in the log instead of leaving a blank line.
    if (!value)
        return "null";
    const std::string text = json::MaskedForLog(*value).dump();
    if (!unescape)
        return text;
    try {
        return core::UnicodeEscapesToText(text);
    } catch (const std::exception &) {
        return text;
    }
}

// Answers locally, before a request is built or sent. The result is a plain failure and doesn't
// carry kPayUnprovenCode, as there is no payment that would have to be read back.
std::unique_ptr<TAlipayJsonResult> AllpayKeyRefused()
{
    core::LogError(kAllpayKeyLengthText);
    auto result = std::make_unique<TAlipayJsonResult>();
    result->TradeState = false;
    result->PayTypeName = "线上结算";
    result->AlipayResult = kAllpayKeyLengthText;
    result->AlipayResultCode = kAllpayKeyLengthText;
    return result;
}

TRpcParams AllpayParams(const TJsonValue &request)
{
    return ObjectParam(request);
}

//! The host's callers, looked up at each call (the host may change its callers' settings).
struct TAllpayHostCallers final : IJsonCallerProvider
{
    TJsonCaller &GetJsonCaller(TJsonCallerKind kind, int channel) override
    {
        TContextCallerProvider provider(Host().RoContext());
        return provider.GetJsonCaller(kind, channel);
    }
};

} // namespace

// Hands out a reference into the shared table, valid for the rest of the program. A caller that
// wants other settings has to copy the row, as Appeal does.
const TRpcOperation &AllpayOperationRow(int number)
{
    // Tested before the subtraction: 0 minus 1 would become a huge index once cast to std::size_t.
    // Number 1 reads index 0 and number 22 reads index 21.
    if (number < 1 || number > 22)
        throw core::Exception(core::Format("聚合支付没有第%d项操作", number));
    return AllpayRows()[static_cast<std::size_t>(number - 1)];
}

// Keeps only a reference to the callers, so that object must outlive the service.
TAllpayRpcService::TAllpayRpcService(IJsonCallerProvider &callers, TAllpayContext context)
    : m_callers(callers)
    , m_context(std::move(context))
{}

// The service owns the callers here, and m_callers refers to the owned object. This needs
// m_ownedCallers to be declared before m_callers, because members are initialised in the order of
// declaration, and the pointer passed in must not be null.
TAllpayRpcService::TAllpayRpcService(std::unique_ptr<IJsonCallerProvider> callers,
                                     TAllpayContext context)
    : m_ownedCallers(std::move(callers))
    , m_callers(*m_ownedCallers)
    , m_context(std::move(context))
{}

// The row comes in separately from the number so that Appeal can pass a changed copy. The number
// itself only decides how the reply is logged.
std::unique_ptr<TPayResponseJson> TAllpayRpcService::RunReply(int number,
                                                              const TRpcOperation &row,
                                                              const TJsonValue &request,
                                                              bool logResult)
{
    const bool unescape = number == 1 || number == 4 || number == 14;
    return RunRpc<std::unique_ptr<TPayResponseJson>>(
        m_callers, row, AllpayParams(request), [&](const IJsonRpcResult &result) {
            // Logged before decoding, so the answer is on record even if reading its fields fails.
            if (logResult)
                core::LogDebug(AllpayResultLogText(result, unescape));
            return TPayResponseJson::FromJson(result.GetResult());
        });
}

// The common path of the payment operations: send, decode, then let `convert` judge the reply. The
// conversion is passed in because the same reply proves different things for a payment, a refund
// and a reversal.
std::unique_ptr<TAlipayJsonResult> TAllpayRpcService::RunPay(
    int number,
    const TJsonValue &request,
    const std::function<std::unique_ptr<TAlipayJsonResult>(const TPayResponseJson &)> &convert)
{
    auto reply = RunReply(number, AllpayOperationRow(number), request, true);
    if (!reply)
        reply = std::make_unique<TPayResponseJson>();
    // This only writes a warning; the outcome is still up to `convert`. Operation 3, the QR
    // pre-pay, is left out of it.
    if (reply->Code == 0 && !reply->PayLog && !reply->PrePay && number != 3)
        core::LogWarn("聚合支付返回无支付记录，结果未确认");
    return convert(*reply);
}

std::unique_ptr<TAlipayJsonResult> TAllpayRpcService::PayByBarcode(const std::string &appId,
                                                                   const std::string &key,
                                                                   const model::TPosOrder &order,
                                                                   const std::string &payCode,
                                                                   const std::string &channelName,
                                                                   const std::string &extraText)
{
    // Tested before the request is built, so a key that can't be used causes no traffic.
    if (!IsAllpayKeyUsable(key))
        return AllpayKeyRefused();
    // The request is kept until the reply is in: the conversion compares the log with the order
    // number, amount and level sign of this same object, not with the order, which could give
    // other values if read again.
    const TPayRequestJson request = TPayRequestJson::FromOrder(
        m_context, appId, key, order, payCode, {}, channelName, extraText);
    core::LogInfo(core::Format("执行支付聚合[%s]", order.OrderNo));
    // The lambda captures by reference, which holds because RunPay calls it before returning.
    return RunPay(1, request.ToJson(), [&](const TPayResponseJson &reply) {
        return reply.ToResultChecked(appId, key, request);
    });
}

std::unique_ptr<TAlipayJsonResult> TAllpayRpcService::Reverse(const std::string &appId,
                                                              const std::string &key,
                                                              const std::string &bookCode,
                                                              int branchNum,
                                                              const std::string &payNo,
                                                              const std::string &operatorName)
{
    const auto request = TReverseRequestJson::Create(
        m_context, appId, key, bookCode, branchNum, payNo, operatorName);
    core::LogInfo(core::Format("执行支付聚合撤销[%s]", payNo));
    return RunPay(2, request.ToJson(), [&](const TPayResponseJson &reply) {
        // Compares with the number held by the request, which is the one that was sent. A log
        // naming another order makes the reversal unproven.
        return reply.ToReverseResult(appId, key, request.OrderNo);
    });
}

std::unique_ptr<TAlipayJsonResult> TAllpayRpcService::PrePayByQrcode(const std::string &appId,
                                                                     const std::string &key,
                                                                     const model::TPosOrder &order,
                                                                     const std::string &payTypeName)
{
    if (!IsAllpayKeyUsable(key))
        return AllpayKeyRefused();
    // There is no customer code to send, so that argument is empty, and the pay type name fills
    // the channel name's place as well.
    const TPayRequestJson request =
        TPayRequestJson::FromOrder(m_context, appId, key, order, {}, payTypeName, payTypeName, {});
    core::LogInfo(core::Format("执行支付聚合PrePayByQrcode[%s]", order.OrderNo));
    return RunPay(3, request.ToJson(), [&](const TPayResponseJson &reply) {
        // A pre-pay reply with a QR code comes back with TradeState true although no log was
        // checked: it means the code was obtained, not that money arrived. The amount matters only
        // if the reply carries a log.
        return reply.ToResult(TPayProof{appId, key, request.OrderNo, request.Money, std::nullopt});
    });
}

// Asks for the outcome of a QR payment by its order number. Unlike the pre-pay step it gets no
// order object, so the amount has to come from the caller if it is to be checked.
std::unique_ptr<TAlipayJsonResult> TAllpayRpcService::PayByQrcode(const std::string &appId,
                                                                  const std::string &key,
                                                                  const std::string &bookCode,
                                                                  int branchNum,
                                                                  const std::string &orderNo,
                                                                  const std::string &payTypeName,
                                                                  const std::string &operatorName,
                                                                  std::optional<std::int64_t> fen)
{
    (void)payTypeName; // the wait names the order only
    const auto request =
        TPayRequestJson::ForWait(m_context, appId, key, bookCode, branchNum, orderNo, operatorName);
    core::LogInfo(core::Format("执行支付聚合PayByQrcode[%s]", orderNo));
    return RunPay(4, request.ToJson(), [&](const TPayResponseJson &reply) {
        // With `fen` at 1250 a log of another amount is unproven. Without it the amount isn't
        // compared, while merchant, order number, sign and states still are.
        return reply.ToResult(TPayProof{appId, key, request.OrderNo, fen, std::nullopt});
    });
}

std::unique_ptr<TAlipayJsonResult> TAllpayRpcService::PayByRuyi(const std::string &appId,
                                                                const std::string &key,
                                                                const model::TPosOrder &order,
                                                                const std::string &deviceSn,
                                                                const std::string &channelName)
{
    if (!IsAllpayKeyUsable(key))
        return AllpayKeyRefused();
    // The device's serial number travels in the argument where PayByBarcode puts the customer's
    // code.
    const TPayRequestJson request =
        TPayRequestJson::FromOrder(m_context, appId, key, order, deviceSn, {}, channelName, {});
    core::LogInfo(core::Format("执行如意支付聚合[%s]", order.OrderNo));
    return RunPay(5, request.ToJson(), [&](const TPayResponseJson &reply) {
        // Uses the device's own conversion, in which a log that is not paid gives a definite
        // failure with the device's text; ToResult would call the same log unproven.
        return reply.ToResultRuyi(TPayProof{appId, key, request.OrderNo, request.Money, std::nullopt});
    });
}

std::unique_ptr<TAlipayJsonResult> TAllpayRpcService::Refund(const std::string &appId,
                                                             const std::string &key,
                                                             model::TPosOrder &order,
                                                             const std::string &payTypeName,
                                                             const std::string &refundNo)
{
    const auto request =
        TRefundRequestJson::FromOrder(m_context, appId, key, order, payTypeName, refundNo);
    core::LogInfo(core::Format(
        "执行支付聚合退款[%s][%s][%d]", request.OrderNo, request.RefundNo, request.RefundMoney));
    return RunPay(6, request.ToJson(), [&](const TPayResponseJson &reply) {
        // The proof is the log of the original payment, so it is matched with the payment's order
        // number and not with RefundNo.
        return reply.ToRefundResult(appId, key, request.OrderNo);
    });
}

// True needs a log that passes IsMerchantLog and shows at least one fen refunded. False also
// covers a refused query, an answer without a log and a log of another order, so it doesn't prove
// that nothing was refunded; the reason is only in the log line.
bool TAllpayRpcService::QueryRefundState(const std::string &appId,
                                         const std::string &key,
                                         const std::string &bookCode,
                                         int branchNum,
                                         const std::string &payNo)
{
    // The last argument is the refund number, which RefundAppeal fills; here the query names the
    // payment alone.
    const auto request =
        TQueryPayRequestJson::Create(m_context, appId, key, bookCode, branchNum, payNo, {});
    core::LogInfo(core::Format("执行支付聚合查询单据退款状态[%s]", payNo));
    const auto reply = RunReply(7, AllpayOperationRow(7), request.ToQueryJson(), true);
    // This text stays if there is no reply, or if the code is 0 but no log came with it.
    std::string state = "未查询";
    bool answer = false;
    if (reply) {
        if (reply->Code != 0) {
            state = core::Format("支付结果查询失败[%s]", reply->Msg);
        } else if (reply->PayLog) {
            // Must come before the amount is read, since a refund shown on another order's log
            // would otherwise be reported for this one.
            if (!IsMerchantLog(*reply->PayLog, appId, key, payNo)) {
                // a log of another order or merchant says nothing of this payment's refunds
                state = "退款状态无法确认";
            } else if (reply->PayLog->RefundAmount < 1) {
                // RefundAmount is whole fen, so below 1 means nothing has gone back. With 0 the
                // service's refund text is logged; with 1 or more the answer is true, also for a
                // partial refund.
                state = reply->PayLog->RefundResult;
            } else {
                answer = true;
                state.clear();
            }
        }
    }
    core::LogInfo(core::Format("完成支付聚合查询单据退款状态[%s][%s]", payNo, state));
    return answer;
}

// Returns the reply unjudged, and it may be null. Neither merchant nor sign has been checked, so a
// caller should pass the log through IsMerchantLog before it settles a sale on it.
std::unique_ptr<TPayResponseJson> TAllpayRpcService::QueryOrder(const std::string &appId,
                                                                const std::string &key,
                                                                const std::string &bookCode,
                                                                int branchNum,
                                                                const std::string &payNo)
{
    const auto request =
        TQueryPayRequestJson::Create(m_context, appId, key, bookCode, branchNum, payNo, {});
    core::LogInfo(core::Format("执行支付聚合查询单据退款状态[%s]", payNo));
    return RunReply(8, AllpayOperationRow(8), request.ToQueryJson(), true);
}

TPeerOutcome TAllpayRpcService::AppealPayState(const std::string &appId,
                                               const std::string &key,
                                               const std::string &bookCode,
                                               int branchNum,
                                               const std::string &payNo)
{
    const auto request =
        TQueryPayRequestJson::Create(m_context, appId, key, bookCode, branchNum, payNo, {});
    core::LogInfo(core::Format("执行支付聚合申述单据状态[%s]", payNo));
    // The reply isn't logged here; the closing line below gives its states and the reason instead.
    const auto reply = RunReply(9, AllpayOperationRow(9), request.ToAppealJson(), false);
    // Passes a plain pointer that may be null; `reply` keeps ownership and stays alive until the
    // method returns, so `log` below remains valid too.
    TPeerOutcome outcome = AppealOutcome(reply.get(), appId, key, payNo);
    const TPayLogJson *log = reply ? reply->PayLog.get() : nullptr;
    // -1001 marks an answer without a log and can't be confused with the states 0 and -1 used by
    // the checks. The reason is added only when the outcome is not done.
    core::LogInfo(core::Format("完成支付聚合申诉单据状态[%s][%d][%d][%s]", payNo, log ? log->PayState : -1001,
                               log ? log->ReverseState : -1001, outcome.IsDone() ? std::string() : outcome.Reason));
    return outcome;
}

std::unique_ptr<TPayResponseJson> TAllpayRpcService::RefundAppeal(const std::string &appId,
                                                                  const std::string &key,
                                                                  const std::string &bookCode,
                                                                  int branchNum,
                                                                  const std::string &payNo,
                                                                  const std::string &refundNo)
{
    // Names both the payment and the refund, since one payment number alone wouldn't say which
    // refund is meant.
    const auto request =
        TQueryPayRequestJson::Create(m_context, appId, key, bookCode, branchNum, payNo, refundNo);
    core::LogInfo(core::Format("执行支付聚合申述退款单据状态[%s][%s]", payNo, refundNo));
    return RunReply(10, AllpayOperationRow(10), request.ToAppealJson(), true);
}

std::string TAllpayRpcService::BarcodeToBuyerUserId(const std::string &appId,
                                                    const std::string &key,
                                                    const std::string &bookCode,
                                                    int branchNum,
                                                    const std::string &payCode)
{
    (void)appId;
    (void)key;
    (void)branchNum;
    // This operation takes two plain texts by position, book code first and pay code second,
    // instead of a request object. Swapping them would still compile.
    return RunRpc<std::string>(m_callers,
                               AllpayOperationRow(11),
                               TRpcParams().Text(bookCode).Text(payCode),
                               [](const IJsonRpcResult &result) {
                                   core::LogInfo("KIV:" + AllpayReplyLogText(result, false));
                                   // The result itself is the text here, whereas the payRpc form
                                   // of this lookup has it under "data".
                                   return ReadResultText(result);
                               });
}

std::string TAllpayRpcService::PayBarcodeToBuyerUserId(const std::string &appId,
                                                       const std::string &key,
                                                       const std::string &bookCode,
                                                       int branchNum,
                                                       const std::string &payCode)
{
    // The merchant's id and key go into this request, unlike the BizJsonRPC form above, which
    // sends just the two codes.
    const auto request =
        TPayRequestJson::ForPayCode(m_context, appId, key, bookCode, branchNum, payCode);
    return RunRpc<std::string>(m_callers,
                               AllpayOperationRow(12),
                               AllpayParams(request.ToJson()),
                               [](const IJsonRpcResult &result) {
                                   core::LogInfo("PAY:" + AllpayResultLogText(result, true));
                                   // Read from the unmasked result: masking for the log line works
                                   // on a copy.
                                   return ReadDataText(result.GetResult());
                               });
}

std::string TAllpayRpcService::ReadOpenidByVxoaSettings(const std::string &appId,
                                                        const std::string &key,
                                                        const std::string &bookCode,
                                                        int branchNum,
                                                        const std::string &payCode)
{
    const auto request =
        TPayRequestJson::ForOpenid(m_context, appId, key, bookCode, branchNum, payCode);
    // Uses ToJsonWithPayCode where the neighbouring lookup uses ToJson, so the two request forms
    // can't be exchanged freely.
    return RunRpc<std::string>(m_callers,
                               AllpayOperationRow(13),
                               AllpayParams(request.ToJsonWithPayCode()),
                               [](const IJsonRpcResult &result) {
                                   core::LogInfo("KIV-NEW:" + AllpayResultLogText(result, true));
                                   return ReadDataText(result.GetResult());
                               });
}

std::unique_ptr<TYhfTokenCardResponseJson>
TAllpayRpcService::GetSignsV2(const std::string &appId,
                              const std::string &key,
                              const std::string &bookCode,
                              int branchNum,
                              const std::string &userName,
                              const std::string &cardId)
{
    const auto request =
        TPayRequestJson::ForGetSigns(m_context, appId, key, bookCode, branchNum, userName, cardId);
    // Returns null when the answer has no "data" object, so the caller has to test the pointer
    // before reading the token or its sign status.
    return RunRpc<std::unique_ptr<TYhfTokenCardResponseJson>>(
        m_callers,
        AllpayOperationRow(14),
        AllpayParams(request.ToJson()),
        [](const IJsonRpcResult &result) {
            core::LogDebug(AllpayResultLogText(result, true));
            return TYhfTokenCardResponseJson::FromResult(result.GetResult());
        });
}

// Calls the same remote method as AppealPayState, but through row 15 with its own time-out, and
// returns the reply itself instead of an outcome. It may be null and its log is unchecked.
std::unique_ptr<TPayResponseJson> TAllpayRpcService::Appeal(const std::string &appId,
                                                            const std::string &key,
                                                            const std::string &bookCode,
                                                            int branchNum,
                                                            const std::string &payNo,
                                                            bool quick)
{
    const auto request =
        TQueryPayRequestJson::Create(m_context, appId, key, bookCode, branchNum, payNo, {});
    core::LogInfo(core::Format("执行支付聚合申述单据状态[%s]", payNo));
    // The quick time-out is this call's own: a payment running on the same caller keeps its own.
    TRpcOperation row = AllpayOperationRow(15);
    // Replaces the row's 58000 ms with 5000 ms on the local copy. Changing the table instead would
    // shorten every later appeal.
    if (quick)
        row.Adjust = AllpayOwnTimeout(kAllpayQuick);
    return RunReply(15, row, request.ToAppealJson(), true);
}

std::string TAllpayRpcService::MerchantRegisterToken(const TMerchantRegister &registerRequest)
{
    core::LogInfo(core::Format("执行Pellow支付状态[%s]", registerRequest.UserId));
    return RunRpc<std::string>(m_callers,
                               AllpayOperationRow(16),
                               AllpayParams(registerRequest.ToJson()),
                               [](const IJsonRpcResult &result) {
                                   core::LogDebug(AllpayResultLogText(result, false));
                                   // Hands back the result as text without looking at a code, so
                                   // judging it is left to the caller.
                                   return ReadResultText(result);
                               });
}

std::unique_ptr<TTxdPayResultResponseJson>
TAllpayRpcService::TxdPosOrderCreate(const std::string &bookCode,
                                     const TTxdOrderRequestJson &request)
{
    // Row 17 is marked Unguarded, so the logging and the error text are made here. The block also
    // covers an exception thrown while the answer is being decoded.
    try {
        // The parameters are positional: the book code as text, then the order object.
        return RunRpc<std::unique_ptr<TTxdPayResultResponseJson>>(
            m_callers,
            AllpayOperationRow(17),
            TRpcParams().Text(bookCode).Value(request.ToJson()),
            [](const IJsonRpcResult &result) {
                core::LogDebug(
                    core::Format("淘鲜达订单创建成功: [%s]", AllpayResultLogText(result, false)));
                return TTxdPayResultResponseJson::FromJson(result.GetResult());
            });
    } catch (const std::exception &e) {
        // Logs the original text first, because the exception thrown next carries only the
        // translated one.
        core::LogError(core::Format("淘鲜达订单创建失败：[%s]", std::string(e.what())));
        // Throws a new core::Exception, so the type of the first exception is lost to callers;
        // they can rely only on the message.
        throw core::Exception(TranslateNetErrorText(e.what()));
    }
}

void TAllpayRpcService::TxdPayResult(const std::string &bookCode, const TTxdPayRequestJson &request)
{
    // The callback is empty and the method returns nothing, so what the service answers, a refusal
    // code included, doesn't reach the caller. A failing call is handled as row 18 says.
    RunRpcOperation(m_callers,
                    AllpayOperationRow(18),
                    TRpcParams().Text(bookCode).Value(request.ToJson()),
                    [](const IJsonRpcResult &) {});
}

void TAllpayRpcService::WechatShoppingReceipt(const std::string &appId,
                                              const std::string &key,
                                              const std::string &bookCode,
                                              int branchNum,
                                              const std::string &orderNo,
                                              const std::string &payNo,
                                              const std::string &orderType)
{
    const auto request = TPayTikcetRequestJson::Create(
        m_context, appId, key, bookCode, branchNum, orderNo, payNo, orderType);
    // Built once, so the object in the log line and the one sent come from the same data.
    const TJsonValue object = request.ToJson();
    core::LogInfo(core::Format("执行支付聚合电子小票[%s]", orderNo));
    // Masks only what is logged; the call below sends `object` unchanged.
    core::LogDebug(json::MaskedForLog(object).dump());
    RunRpcOperation(
        m_callers, AllpayOperationRow(19), AllpayParams(object), [&](const IJsonRpcResult &result) {
            core::LogDebug(AllpayResultLogText(result, false));
            const auto reply = TPayResponseJson::FromJson(result.GetResult());
            // A refusal is written to the error log and goes no further: the method is void, so
            // the sale carries on without knowing whether the receipt was sent.
            if (reply && reply->Code != 0)
                core::LogError(core::Format("支付聚合电子小票异常[%s]", reply->Msg));
            else
                core::LogInfo(core::Format("完成支付聚合电子小票[%s]", orderNo));
        });
}

std::unique_ptr<json::TWeixinLicResponse> TAllpayRpcService::ReadVxSettingsPos(
    const std::string &appId, const std::string &key, const std::string &bookCode, int branchNum)
{
    const auto request = TWeixinRequestJson::Create(m_context, appId, key, bookCode, branchNum);
    core::LogInfo("执行微信配置");
    // The result isn't logged here, unlike in most of the neighbouring lookups; only the start
    // line above shows that the call was made.
    return RunRpc<std::unique_ptr<json::TWeixinLicResponse>>(
        m_callers,
        AllpayOperationRow(20),
        AllpayParams(request.ToJson()),
        [](const IJsonRpcResult &result) {
            return json::TWeixinLicResponse::FromResult(result.GetResult());
        });
}

std::string TAllpayRpcService::ReadVxMemberPhone(const std::string &appId,
                                                 const std::string &key,
                                                 const std::string &bookCode,
                                                 int branchNum,
                                                 const std::string &openId,
                                                 const std::string &authorizationId)
{
    const auto request = TWeixinRequestJson::CreateForPhone(
        m_context, appId, key, bookCode, branchNum, openId, authorizationId);
    // The open id identifies a customer, so it is masked before it is written.
    core::LogInfo(core::Format("执行支付识别手机号码[%s]", core::MaskPaymentCode(openId)));
    return RunRpc<std::string>(m_callers,
                               AllpayOperationRow(21),
                               AllpayParams(request.ToJson()),
                               [](const IJsonRpcResult &result) {
                                   // the reply's data is the member's phone: the log keeps its
                                   // last four digits
                                   const TJsonValue *value = result.GetResult();
                                   // A masked copy for the log. `value` stays as received, which
                                   // is why the real phone number can still be read from it at the
                                   // end.
                                   TJsonValue shown = value ? json::MaskedForLog(*value) : TJsonValue();
                                   // All three tests are needed before the read: asking a value
                                   // that is not a string for its text would throw and lose the
                                   // answer over a log line.
                                   if (shown.is_object() && shown.contains("data") && shown["data"].is_string())
                                       shown["data"] = core::MaskPaymentCode(shown["data"].get<std::string>());
                                   // `shown` is an empty value when there was no result, so the
                                   // word "null" is written from the pointer and not from the
                                   // copy.
                                   core::LogInfo("phone: " + (value ? shown.dump() : std::string("null")));
                                   return ReadDataText(value);
                               });
}

bool TAllpayRpcService::ReadVxoaByAppId(const std::string &appId,
                                        const std::string &key,
                                        const std::string &bookCode,
                                        int branchNum)
{
    (void)key;
    (void)bookCode;
    (void)branchNum;
    // Sends the app id as a single plain text, without the signed request object that the other
    // payRpc lookups use.
    return RunRpc<bool>(m_callers,
                        AllpayOperationRow(22),
                        TRpcParams().Text(appId),
                        [](const IJsonRpcResult &result) {
                            core::LogDebug(AllpayResultLogText(result, false));
                            // The switch sits two levels down, at data.enableVxoaSettings.
                            const TJsonValue *data = json::Member(result.GetResult(), "data");
                            const TJsonValue *flag = json::Member(data, "enableVxoaSettings");
                            // An absent flag counts as off. The nil test comes first, so ReadBool
                            // sees only a value that is there.
                            return !json::IsNil(flag) && json::ReadBool(flag);
                        });
}

std::unique_ptr<IAllpayRpcService> CoAllpayRpcService::Create(IJsonCallerProvider &callers,
                                                              TAllpayContext context)
{
    // For callers supplied from outside: the service refers to them without owning them, so they
    // have to live at least as long as the service returned here.
    return std::make_unique<TAllpayRpcService>(callers, std::move(context));
}

std::unique_ptr<IAllpayRpcService> CoAllpayRpcService::Create(TAllpayContext context)
{
    // Gives the service its own provider, which it owns and destroys with itself. That provider
    // goes to the host's context on each call, so this form needs a host that can supply one
    // whenever an operation runs, not only at creation.
    return std::make_unique<TAllpayRpcService>(std::make_unique<TAllpayHostCallers>(),
                                               std::move(context));
}

} // namespace services::allpay
