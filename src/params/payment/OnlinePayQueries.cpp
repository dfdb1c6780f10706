/*
 * Finds out whether an online payment or refund really went through, asking the aggregated payment
 * service when its application ID and secret are configured and the older service otherwise. A
 * failed outcome query becomes Unknown rather than Refused, because a lost answer proves nothing
 * about the money. The pay mode kept in a money journal entry later tells whether the customer
 * could still pay by scanning; if so, a not-paid answer is settled by closing the code, which may
 * itself give money back. The free till functions build the services from the running session for
 * a single call, with a refund number store that has to outlive them.
 */
#include "params/payment/OnlinePayQueries.h"

#include "config/PosConfig.h"
#include "core/Exception.h"
#include "core/Format.h"
#include "core/Gbk.h"
#include "core/Logging.h"
#include "params/money/MoneyJournal.h"
#include "params/payment/AllpayParam.h"
#include "params/retail/ListGetters.h"
#include "params/session/SessionState.h"
#include "services/allpay/AllpayRpcService.h"
#include "services/allpay/PayAppeal.h"
#include "services/allpay/RefundNumbers.h"
#include "services/rpc/RemoteRpcService.h"

#include <cmath>
#include <filesystem>
#include <exception>
#include <map>
#include <mutex>
#include <string_view>
#include <utility>

namespace params {

namespace {

// The detail follows the text with no separator, so a replacement detail has to bring its own
// punctuation, as the fallback in OnlineQueryFailure does with its leading comma.
constexpr const char *kOnlineQueryFailedFormat = "支付结果查询异常%s";
//! What the cashier is told of a customer-scan payment the closing of its code gave back.
constexpr const char *kCustomerScanGivenBackText = "已放弃的顾客扫码付款已到账，已撤销退回顾客";
//! What the call frame puts before the failure of an operation that raises it prefixed.
constexpr const char *kRpcErrorMark = "RPC ERROR:";
constexpr const char *kOnlineNotPaid = "单据未支付";
constexpr const char *kOnlineUnknown = "支付结果未知";
//! The most fen a pay log's amount can hold: the till's money range.
constexpr std::int64_t kMaxPayLogFen = 2147483647;
//! What a log says of a state the reply did not carry.
constexpr int kOnlineNoState = -1001;

// Tells the till's Chinese wording from plain English transport text by looking for one byte
// outside ASCII. The bytes are read as unsigned char because a signed char can never compare as
// 0x80 or more.
bool HasOwnWords(const std::string &text)
{
    for (const unsigned char c : text)
        if (c >= 0x80)
            return true;
    return false;
}

} // namespace

namespace {

constexpr const char *kPayModeDetail = "payMode";

} // namespace

// Reads the entry's details, sets the one key and hands the whole object back, so details stored
// under other keys are carried along.
void KeepPayMode(TMoneyEntry &entry, const std::string &mode)
{
    services::TJsonValue details = MoneyDetailsOf(entry);
    details[kPayModeDetail] = mode;
    KeepMoneyDetails(entry, details);
}

// Takes a callback rather than a value so that a failure while reading the mode is caught here
// too. The failure is only logged: an entry left without a mode is later treated by
// CustomerMayStillPay as possibly still payable, which is the cautious reading.
void KeepPayModeRead(TMoneyEntry &entry, const std::function<std::string()> &mode)
{
    try {
        KeepPayMode(entry, mode());
    } catch (const std::exception &e) {
        core::LogError(std::string("线上支付方式读取失败：") + e.what());
    }
}

// No value means that no mode was recorded, or that it is not a string. A recorded empty string is
// returned as a value, and CustomerMayStillPay treats the two cases differently.
std::optional<std::string> PayModeOf(const TMoneyEntry &entry)
{
    const services::TJsonValue details = MoneyDetailsOf(entry);
    const auto mode = details.find(kPayModeDetail);
    if (mode == details.end() || !mode->is_string())
        return std::nullopt;
    return mode->get<std::string>();
}

// An empty pay number, a missing journal file and an unreadable one all give no value, so the
// caller goes on as if the customer might still pay. Only the unreadable file is logged.
std::optional<std::string> SalePayModeOf(const TMoneyJournal &journal, const std::string &payNo)
{
    if (payNo.empty())
        return std::nullopt;
    try {
        const std::filesystem::path file = journal.FileOf(moneykind::kOnlinePay, payNo);
        // With the error code overload a failing file system check counts as "no such file"
        // instead of throwing.
        std::error_code ec;
        if (!std::filesystem::is_regular_file(file, ec))
            return std::nullopt;
        return PayModeOf(TMoneyJournal::Read(file));
    } catch (const std::exception &e) {
        core::LogError(core::Format("线上支付记录%s无法读取：%s", payNo, e.what()));
        return std::nullopt;
    }
}

// An unknown mode counts as payable: wrongly ruling out a customer's scan could leave an open code
// that is paid after the till has written the payment off. Any recorded mode other than
// kCustomerScanPayMode gives false.
bool CustomerMayStillPay(const std::optional<std::string> &mode)
{
    return !mode || *mode == kCustomerScanPayMode;
}

// For callers that only read and do not close the code: "not paid" is no final answer while the
// customer can still scan, so Refused becomes Unknown with the same reason. Done and Unknown pass
// through unchanged, as does a refusal in another mode.
services::TPeerOutcome WithoutClosingTheCode(services::TPeerOutcome paid, const std::optional<std::string> &mode)
{
    if (paid.IsRefused() && CustomerMayStillPay(mode))
        return services::TPeerOutcome::Unknown(paid.Reason);
    return paid;
}

services::TPeerOutcome OnlineQueryFailure(const std::exception &error)
{
    // The till's own wording of a failure comes first; the transport's text (its English
    // status lines, the lines after the break) is for the log and never reaches a box.
    const std::string text = error.what();
    // The full text is logged before it is cut down, since the lines dropped below appear nowhere
    // else.
    core::LogError(core::Format(kOnlineQueryFailedFormat, text));
    // Without a line break the search gives npos and the whole text is kept. For example, "RPC
    // ERROR:连接失败\r\nHTTP 500" is cut to "RPC ERROR:连接失败", loses its mark in the next step and is
    // shown as "支付结果查询异常连接失败".
    std::string shown = text.substr(0, text.find_first_of("\r\n"));
    if (shown.rfind(kRpcErrorMark, 0) == 0)
        shown.erase(0, std::string_view(kRpcErrorMark).size());
    // Tested after the cut and the removal of the mark, so Chinese words on a later line do not
    // let an English first line through.
    if (!HasOwnWords(shown))
        shown = "，支付服务无应答，支付结果未知";
    return services::TPeerOutcome::Unknown(core::Format(kOnlineQueryFailedFormat, shown));
}

// A receipt is used only when it is a real number above zero and not above the amount; otherwise
// the amount itself stands in. With an amount of 10.00, a receipt of 9.50 stays 9.50, while 0,
// 12.00 or NaN gives 10.00. The 0.0001 absorbs floating-point noise.
double BoundedReceipt(double receipt, double amount)
{
    if (!std::isfinite(receipt) || receipt <= 0.0001 || receipt > amount + 0.0001)
        return amount;
    return receipt;
}

namespace {

//! The operator of an appeal must be the payment's unless the till pays through Ruyi devices
//! or the name is longer than the service keeps.
bool OnlineOperatorMismatch(const std::string &operatorName,
                            const std::string &logOperator,
                            const std::string &alipayType)
{
    // An empty operator name also skips the comparison, so a caller with no operator to check can
    // pass none.
    return !operatorName.empty() && core::GbkWidth(operatorName) <= 20 && alipayType != "如意支付"
           && operatorName != logOperator;
}

// An absent reply becomes a null result, which CloseCustomerScanCode reads as a closing that was
// not confirmed.
std::unique_ptr<services::json::TAlipayJsonResult>
OnlineLegacyResult(const services::rpc::TOnlinePayReply &reply)
{
    return reply ? services::json::TAlipayJsonResult::FromJson(&*reply) : nullptr;
}

} // namespace

// Each callback holds its own copy of the factory and makes a new client for every call, so the
// callbacks can outlive this function and no client is shared between calls.
TLegacyOnlinePay
LegacyOnlinePayOver(std::function<std::unique_ptr<services::rpc::IRemoteRpcService>()> makeClient)
{
    TLegacyOnlinePay legacy;
    legacy.CheckOnlinePay = [makeClient](const std::string &bookCode, int branchNum,
                                         const std::string &payNo) {
        return makeClient()->CheckOnlinePay(bookCode, branchNum, payNo);
    };
    legacy.BarCodePayByTypeV2 = [makeClient](model::TPosOrder &order, const std::string &payCode,
                                             const std::string &tenderName) {
        return OnlineLegacyResult(makeClient()->BarCodePayByTypeV2(order, payCode, tenderName));
    };
    legacy.WaitToPayByType = [makeClient](const std::string &bookCode, int branchNum,
                                          const std::string &tenderName, const std::string &orderNo) {
        // The client takes the order number before the tender name, the reverse of this callback's
        // parameters. Both are strings, so the compiler would not notice a swap.
        return OnlineLegacyResult(makeClient()->WaitToPayByType(bookCode, branchNum, orderNo, tenderName));
    };
    legacy.QrPayByTypeV2 = [makeClient](model::TPosOrder &order, const std::string &tenderName) {
        return OnlineLegacyResult(makeClient()->QrPayByTypeV2(order, tenderName));
    };
    legacy.CancelPay = [makeClient](const std::string &bookCode, int branchNum,
                                    const std::string &payNo, const std::string &payee,
                                    const std::string &tenderName) {
        return OnlineLegacyResult(
            makeClient()->CancelPay(bookCode, branchNum, payNo, payee, tenderName));
    };
    return legacy;
}

// The context keeps plain pointers to the refund number store and to the session's tenant lists,
// so both have to live as long as any service made from it.
services::allpay::TAllpayContext TillAllpayContext(services::allpay::TRefundNumbers &refundNumbers)
{
    services::allpay::TAllpayContext context;
    context.RefundNumbers = &refundNumbers;
    ISessionState &session = Session();
    context.TillBookCode = session.BookCode();
    context.TillBranchNum = session.BranchNum();
    context.TenantLists = &session.TenantLists();
    try {
        if (const auto machine = FindPosMachineByTerminalId(session.TerminalId()))
            context.OutAccountId = machine->OutAccountId;
    } catch (const std::exception &error) {
        // Without the machine list the till's own sub-account number is used.
        core::LogWarn(std::string("读取收银机外部账户失败：") + error.what());
    }
    return context;
}

// The book code, branch and aggregated context are fixed when this is called, while the two
// configuration callbacks read the session each time they are invoked. AllpayParam is not set
// here, so Param() falls back to GetAllpayParam(). The refund number store has to outlive the
// returned services.
TOnlinePayServices TillOnlinePayServices(services::allpay::TRefundNumbers &refundNumbers)
{
    TOnlinePayServices till;
    till.BookCode = Session().BookCode();
    till.BranchNum = Session().BranchNum();
    // Made here, on the caller's thread: a background post only copies it.
    till.Allpay = [context = TillAllpayContext(refundNumbers)] {
        return services::allpay::CoAllpayRpcService::Create(context);
    };
    till.Legacy = LegacyOnlinePayOver([] { return services::rpc::CoRemoteRpcService::Create(); });
    till.AlipayType = [] {
        // The shared pointer keeps this configuration alive while it is read. Without a session or
        // a configuration the mode is an empty string, not an error.
        const std::shared_ptr<const config::TRetailPosConfig> pos =
            HasSession() ? Session().PosConfig() : nullptr;
        return pos ? pos->MisAllinPay.AlipayType : std::string();
    };
    till.RuyiSerial = [] {
        const std::shared_ptr<const config::TRetailPosConfig> pos =
            HasSession() ? Session().PosConfig() : nullptr;
        return pos ? pos->MisAllinPay.AlipaySn : std::string();
    };
    return till;
}

// A short pay number is taken as a suffix of the order number, one of six or more characters as
// complete. With order number "A100", an empty pay number gives "A100", "02" gives "A10002" and
// "123456" gives "123456".
std::string OrderPayNumber(const model::TPosOrder &order)
{
    if (order.OrderPayNo.empty())
        return order.OrderNo;
    if (order.OrderPayNo.size() >= 6)
        return order.OrderPayNo;
    return order.OrderNo + order.OrderPayNo;
}

// Matches by substring and takes the first hit in table order, so "微信扫码" becomes "微信支付". An empty
// or unlisted type falls back to "支付宝".
std::string NormaliseOnlineChannelName(const std::string &payType)
{
    static const std::pair<const char *, const char *> kChannels[] = {
        {"支付宝", "支付宝"},       {"微信", "微信支付"},     {"云闪付", "云闪付"},
        {"建行龙支付", "建行龙支付"}, {"翼支付", "翼支付"},     {"移动和包", "移动和包支付"},
    };
    for (const auto &[part, name] : kChannels)
        if (payType.find(part) != std::string::npos)
            return name;
    return "支付宝";
}

OnlinePayQueries::OnlinePayQueries(TOnlinePayServices services)
    : m_services(std::move(services))
{}

// Never returns null: with no parameter at hand an empty one is returned, so AppId() and Key() can
// dereference it unchecked. The parameter is fetched again on every call rather than cached.
std::shared_ptr<const model::TAllpayParam> OnlinePayQueries::Param() const
{
    std::shared_ptr<const model::TAllpayParam> param =
        m_services.AllpayParam ? m_services.AllpayParam() : GetAllpayParam();
    if (!param)
        return std::make_shared<const model::TAllpayParam>();
    return param;
}

// This is the switch between the two services, and both values have to be present; with only one
// of them set, queries go to the older service.
bool OnlinePayQueries::AllpayConfigured() const
{
    const auto param = Param();
    return !param->AppID.empty() && !param->Secret.empty();
}

std::string OnlinePayQueries::AppId() const
{
    return Param()->AppID;
}

std::string OnlinePayQueries::Key() const
{
    return Param()->Secret;
}

// Throws when no factory was supplied. The outcome queries catch this and answer Unknown, but
// QueryOnlinePayOrder and QueryOnlineRefundState let it reach their caller.
std::unique_ptr<services::allpay::IAllpayRpcService> OnlinePayQueries::Allpay() const
{
    if (!m_services.Allpay)
        throw core::Exception("聚合支付服务不可用");
    return m_services.Allpay();
}

services::TPeerOutcome OnlinePayQueries::LegacyPayStatus(const std::string &payNo)
{
    if (!m_services.Legacy.CheckOnlinePay)
        throw core::Exception("线上支付服务不可用");
    return m_services.Legacy.CheckOnlinePay(m_services.BookCode, m_services.BranchNum, payNo);
}

services::TPeerOutcome OnlinePayQueries::LegacyRefundStatus(const std::string &payNo)
{
    // The older service keeps no refund of its own: its cancel takes the payment of the pay
    // number back whole, and only its payment check of that number is left to ask. A payment it
    // still holds paid was not cancelled; one it does not (no flag, or a check that failed) may
    // have been, or may never have been paid: that cannot tell.
    const services::TPeerOutcome paid = LegacyPayStatus(payNo);
    core::LogInfo(core::Format("完成线上支付撤销查询单据状态[%s][%s]", payNo,
                               std::string(paid.IsDone() ? "未撤销" : "无法确认")));
    if (paid.IsDone())
        return services::TPeerOutcome::Refused("单据未退款");
    return services::TPeerOutcome::Unknown("退款结果无法查询");
}

// The configuration check sits inside the try as well, so a failure to read the parameter also
// comes back as Unknown instead of an exception.
services::TPeerOutcome OnlinePayQueries::CheckOnlinePayResult(const std::string &payNo)
{
    try {
        if (AllpayConfigured())
            return Allpay()->AppealPayState(AppId(), Key(), m_services.BookCode, m_services.BranchNum, payNo);
        return LegacyPayStatus(payNo);
    } catch (const std::exception &error) {
        return OnlineQueryFailure(error);
    }
}

services::TPeerOutcome OnlinePayQueries::CheckOnlineRefundAppeal(const std::string &payNo,
                                                                 const std::string &refundNo)
{
    std::string transactionNo;
    return QueryOnlineRefundResult(payNo, refundNo, transactionNo);
}

// Starts from Unknown and moves only on proof: refund state 0 in the merchant's own log gives
// Done, state 1 stays Unknown, and any other state gives Refused. A missing reply, an error code
// or a log that fails the merchant check leaves it Unknown.
services::TPeerOutcome OnlinePayQueries::QueryOnlineRefundResult(const std::string &payNo,
                                                                 const std::string &refundNo,
                                                                 std::string &transactionNo)
{
    // Cleared before anything can fail, so a caller never sees the number of an earlier query; it
    // is filled only for a Done refund on the aggregated service.
    transactionNo.clear();
    try {
        // The older service is asked by pay number alone; the refund number plays no part there.
        if (!AllpayConfigured())
            return LegacyRefundStatus(payNo);
        services::TPeerOutcome outcome = services::TPeerOutcome::Unknown(services::kPayResultUnknownText);
        int refundState = kOnlineNoState;
        const auto reply = Allpay()->RefundAppeal(AppId(), Key(), m_services.BookCode,
                                                  m_services.BranchNum, payNo, refundNo);
        if (reply) {
            if (reply->Code != 0) {
                // Only the reason changes: an error code says that the query failed, not that the
                // refund did.
                outcome.Reason = core::Format("退款支付结果查询失败[%s]", reply->Msg);
            } else if (reply->PayLog && services::allpay::IsMerchantLog(*reply->PayLog, AppId(), Key(), payNo)) {
                // only the merchant's own log of this payment tells; a refund in process may
                // yet go through
                refundState = reply->PayLog->RefundState;
                if (refundState == 0) {
                    transactionNo = reply->PayLog->ChannelTransactionNo;
                    services::TPeerProof proof;
                    proof.Number = refundNo;
                    proof.Signature = reply->PayLog->Sign;
                    outcome = services::TPeerOutcome::Done(std::move(proof));
                } else if (refundState != 1) {
                    outcome = services::TPeerOutcome::Refused("单据未退款");
                }
            }
            core::LogInfo(core::Format("完成支付聚合申诉退款单据状态[%s][%s][%d][%s]", payNo,
                                       refundNo, refundState, outcome.Reason));
        }
        return outcome;
    } catch (const std::exception &error) {
        return OnlineQueryFailure(error);
    }
}

// Without both numbers there is nothing to ask about, so the answer is Unknown and no service is
// contacted.
services::TPeerOutcome OnlinePayQueries::ReadBackRefund(const std::string &payNo, const std::string &refundNo)
{
    if (payNo.empty() || refundNo.empty())
        return services::TPeerOutcome::Unknown("退款无法回查");
    return CheckOnlineRefundAppeal(payNo, refundNo);
}

services::TPeerOutcome ReadBackTillRefund(const std::string &payNo, const std::string &refundNo)
{
    // Declared before the queries so that it is destroyed after them, since their services hold a
    // pointer to it.
    services::allpay::TRefundNumbers numbers;
    OnlinePayQueries queries(TillOnlinePayServices(numbers));
    return queries.ReadBackRefund(payNo, refundNo);
}

services::TPeerOutcome ReadBackTillPayment(const std::string &payNo)
{
    services::allpay::TRefundNumbers numbers;
    return OnlinePayQueries(TillOnlinePayServices(numbers)).CheckOnlinePayResult(payNo);
}

services::TPeerOutcome ReadBackTillPaymentMadeIn(const std::string &payNo,
                                                 const std::optional<std::string> &mode,
                                                 const std::string &operatorName)
{
    services::allpay::TRefundNumbers numbers;
    return OnlinePayQueries(TillOnlinePayServices(numbers)).ReadBackPaymentMadeIn(payNo, mode, operatorName);
}

// Unlike the read-backs, this acts on the payment: it asks the service to close the code, and
// money the customer has already paid is given back.
services::TPeerOutcome ReverseTillPayment(const std::string &payNo, const std::string &operatorName)
{
    services::allpay::TRefundNumbers numbers;
    return OnlinePayQueries(TillOnlinePayServices(numbers)).CloseCustomerScanCode(payNo, operatorName);
}

// Asks first and closes only if needed, since closing a paid code would return the customer's
// money. On the older service any answer but Done leads to closing, a failed query included. On
// the aggregated service only a refusal with kPayNotPaidCode does; an Unknown after a lost reply
// is returned as it is.
services::TPeerOutcome OnlinePayQueries::ReadBackPaymentMadeIn(const std::string &payNo,
                                                               const std::optional<std::string> &mode,
                                                               const std::string &operatorName)
{
    const services::TPeerOutcome paid = CheckOnlinePayResult(payNo);
    if (paid.IsDone() || !CustomerMayStillPay(mode))
        return paid;
    bool aggregated = false;
    // This check runs outside the catch of CheckOnlinePayResult, so it needs its own to keep a
    // failure from escaping as an exception.
    try {
        aggregated = AllpayConfigured();
    } catch (const std::exception &error) {
        return OnlineQueryFailure(error);
    }
    // the aggregated service's log of it unpaid, and the older service, which never says so,
    // leave the code payable: closed first, and only a closed code is not paid
    if (!aggregated || (paid.IsRefused() && paid.Code == services::kPayNotPaidCode))
        return CloseCustomerScanCode(payNo, operatorName);
    return paid;
}

// The mode passed on always holds a value, at worst an empty string, so the rule for an unrecorded
// mode does not apply here.
TOnlinePayAppealResult OnlinePayQueries::QueryOnlinePayAppeal(const std::string &payNo,
                                                              const std::string &operatorName,
                                                              bool quick,
                                                              const std::string &source)
{
    // made in the till's mode of the moment: the payment at hand, asked about while it runs
    return QueryOnlinePayAppealMadeIn(payNo, m_services.AlipayType ? m_services.AlipayType() : std::string(),
                                      operatorName, quick, source);
}

// Goes further than a plain status check: a payment reported as Done must also name an amount,
// carry no refund and match the operator, or it is lowered to Unknown. On the older service only
// the outcome is filled; transaction number, channel and receipt keep their defaults.
TOnlinePayAppealResult OnlinePayQueries::QueryOnlinePayAppealMadeIn(const std::string &payNo,
                                                                    const std::optional<std::string> &mode,
                                                                    const std::string &operatorName,
                                                                    bool quick,
                                                                    const std::string &source)
{
    const bool customerMayPay = CustomerMayStillPay(mode);
    TOnlinePayAppealResult result;
    try {
        if (!AllpayConfigured()) {
            result.Outcome = LegacyPayStatus(payNo);
            // the older service answers nothing of a payment it does not hold paid
            if (!result.Outcome.IsDone() && customerMayPay)
                result.Outcome = CloseCustomerScanCode(payNo, operatorName);
            return result;
        }
        const auto reply = Allpay()->Appeal(AppId(), Key(), m_services.BookCode,
                                            m_services.BranchNum, payNo, quick);
        result.Outcome = services::allpay::AppealOutcome(reply.get(), AppId(), Key(), payNo);
        // Null when there is no reply or no log. The Done branch below reads it unchecked, relying
        // on AppealOutcome to answer Done only for a reply that carries a log.
        const services::allpay::TPayLogJson *log = reply ? reply->PayLog.get() : nullptr;
        if (result.Outcome.IsDone()) {
            result.TransactionNo = source == "CARD_DEPOSIT" ? log->ChannelTransactionNo : log->TransactionNo;
            result.ChannelName = NormaliseOnlineChannelName(log->PayType);
            // The first failing check gives the reason, so a refunded payment is reported as
            // refunded even if its operator differs too. The transaction number and channel set
            // above stay filled when the outcome is lowered.
            if (!log->HasAmount)
                // a log that names no amount proves no money
                result.Outcome = services::TPeerOutcome::Unknown(services::kPayResultUnknownText);
            else if (log->RefundAmount > 0)
                result.Outcome = services::TPeerOutcome::Unknown("单据已退款");
            else if (OnlineOperatorMismatch(operatorName, log->Operator,
                                            m_services.AlipayType ? m_services.AlipayType() : std::string()))
                result.Outcome = services::TPeerOutcome::Unknown("单据对应操作人不匹配, 无法确认是否支付成功");
            else
                result.ReceiptAmount = BoundedReceipt(log->ReceiptAmount, result.Amount());
        }
        // Logged before any closing, so the line shows the state the service reported and not what
        // the closing made of it.
        core::LogInfo(core::Format("完成金额支付聚合申诉单据状态[%s][%d][%d][%f][%f]结果[%s]", payNo,
                                   log ? log->PayState : kOnlineNoState, log ? log->ReverseState : kOnlineNoState,
                                   result.Amount(), log ? log->ReceiptAmount : 0.0,
                                   result.Outcome.IsDone() ? std::string() : result.Outcome.Reason));
        // Only a proven "not paid" leads to closing. A payment lowered to Unknown above, such as
        // one with another operator, is left alone, because closing it could give back a good
        // payment.
        if (result.Outcome.IsRefused() && result.Outcome.Code == services::kPayNotPaidCode && customerMayPay)
            result.Outcome = CloseCustomerScanCode(payNo, operatorName);
    } catch (const std::exception &error) {
        result.Outcome = OnlineQueryFailure(error);
    }
    return result;
}

namespace {

//! A code the customer paid after the till gave it up, its payment given back by the closing: the
//! cashier is told once, with its pay number and amount, among what the login's one resolve
//! completed (a screen closing its own code tells him itself), so that he knows the customer
//! has the money back and may ask to be paid again.
void TellPaymentGivenBack(const std::string &payNo, double money)
{
    core::LogWarn(core::Format("顾客扫码支付码[%s]关闭时顾客已付款[%f]，已撤销退回顾客", payNo, money));
    // told once in a resolve, however many of its read-backs closed the same code
    static std::mutex lock;
    // Maps a pay number to the resolve pass in which it was last told. Told in pass 7, it is
    // skipped for the rest of pass 7 and told again if it is closed in pass 8.
    static std::map<std::string, unsigned long> toldInPass;
    {
        // The lock covers only the map and is released before the message is handed on. The map is
        // static and shared by all callers, so it must not be touched outside this block.
        const std::lock_guard guard(lock);
        // try_emplace leaves an existing entry as it was, so the pass compared below is still the
        // earlier one.
        const auto [told, first] = toldInPass.try_emplace(payNo, MoneyResolvePass());
        if (!first && told->second == MoneyResolvePass())
            return;
        told->second = MoneyResolvePass();
    }
    TOpenMoneyOp op;
    op.Kind = moneyroad::kOnlinePayments;
    op.KindText = kCustomerScanGivenBackText;
    op.DocumentNum = payNo;
    op.Stage = TMoneyStage::Done;
    op.Money = money;
    (void)CompletedOnTheRoad(op);
}

} // namespace

bool OnlinePayQueries::CustomerScans() const
{
    return m_services.AlipayType && m_services.AlipayType() == kCustomerScanPayMode;
}

// Gives PayReversed() only when the service confirms the closing, and Unknown in every other case,
// because an unconfirmed code may still be paid. With neither service available the result stays
// null and ends as Unknown too.
services::TPeerOutcome OnlinePayQueries::CloseCustomerScanCode(const std::string &payNo, const std::string &operatorName)
{
    try {
        std::unique_ptr<services::json::TAlipayJsonResult> result;
        if (AllpayConfigured())
            result = Allpay()->Reverse(AppId(), Key(), m_services.BookCode, m_services.BranchNum, payNo, operatorName);
        else if (m_services.Legacy.CancelPay)
            result = m_services.Legacy.CancelPay(m_services.BookCode, m_services.BranchNum, payNo, operatorName, {});
        if (result && result->TradeState) {
            services::TPeerOutcome closed = services::PayReversed();
            // A positive amount means the customer had paid before the code was closed and the
            // closing returned that money; zero means an unpaid code was closed.
            if (result->AlipayPaymentMoney > 0) {
                TellPaymentGivenBack(payNo, result->AlipayPaymentMoney);
                // what the closing gave back, for whoever tells the customer's money
                closed.Proof.Amount = result->AlipayPaymentMoney;
            } else {
                core::LogInfo(core::Format("顾客扫码支付码[%s]已关闭", payNo));
            }
            return closed;
        }
        const std::string reason = result ? result->AlipayResult : std::string("返回结果为null");
        core::LogWarn(core::Format("顾客扫码支付码[%s]关闭未确认[%s]", payNo, reason));
        return services::TPeerOutcome::Unknown("支付码关闭未确认，顾客可能仍可付款");
    } catch (const std::exception &error) {
        core::LogWarn(core::Format("顾客扫码支付码[%s]关闭失败[%s]", payNo, std::string(error.what())));
        return OnlineQueryFailure(error);
    }
}

// Asks under the order's own book code and branch, not the till's. Without the aggregated service
// the answer is false, which then means "not asked" rather than a reply about the order.
bool OnlinePayQueries::QueryOnlinePayOrder(const model::TPosOrder &order, const std::string &payNo)
{
    if (!AllpayConfigured())
        return false;
    return Allpay()->QueryRefundState(AppId(), Key(), order.SystemBookCode, order.BranchNum,
                                      payNo.empty() ? OrderPayNumber(order) : payNo);
}

// Returns true only for a complete refund that is no longer in process; a partial one gives false
// with its amount in refundAmount. Exceptions from the service are not caught here.
bool OnlinePayQueries::QueryOnlineRefundState(const model::TPosOrder &order,
                                              double &refundAmount,
                                              std::string &statusText,
                                              const std::string &payNo)
{
    // This return comes before the outputs are reset, so refundAmount and statusText keep whatever
    // the caller had in them.
    if (!AllpayConfigured())
        return false;
    const std::string number = payNo.empty() ? OrderPayNumber(order) : payNo;
    const auto reply = Allpay()->QueryOrder(AppId(), Key(), order.SystemBookCode, order.BranchNum,
                                            number);
    refundAmount = 0;
    statusText = "未查询";
    bool refunded = false;
    if (!reply) {
        statusText = "APayResponseJson 为空";
    } else if (reply->Code != 0) {
        statusText = core::Format("支付结果查询失败[%s]", reply->Msg);
    } else if (reply->PayLog) {
        const services::allpay::TPayLogJson &log = *reply->PayLog;
        // only the merchant's own signed log of this pay number, with amounts a payment can
        // have, says anything of its refunds
        const bool proven = services::allpay::IsMerchantLog(log, AppId(), Key(), number);
        // Amounts are in fen. A zero payment, a negative refund or a value beyond the money range
        // makes the log unusable, and the refunded amount stays 0.
        const bool bounded = log.Amount > 0 && log.Amount <= kMaxPayLogFen && log.RefundAmount >= 0
                             && log.RefundAmount <= kMaxPayLogFen;
        if (!proven || !bounded) {
            statusText = kOnlineUnknown;
        } else if (log.PayState != 0 || log.ReverseState != -1) {
            // The refund figures are read only for a log with pay state 0 and reverse state -1;
            // for any other the service's own refund text is passed on.
            statusText = log.RefundResult.empty() ? std::string("RefundMsg 为空") : log.RefundResult;
        } else if (log.RefundAmount < 1) {
            statusText = "退款金额为0";
        } else {
            // With an amount of 1000 fen, a refund of 300 gives 3.00 and "部分退款" with false, and a
            // refund of 1000 gives 10.00 and "全部退款" with true.
            statusText = "部分退款";
            refundAmount = static_cast<double>(log.RefundAmount) / 100.0;
            if (log.RefundAmount >= log.Amount) {
                statusText = "全部退款";
                refunded = true;
            }
            // Checked last so that it overrides both results above: a refund of the whole amount
            // still in process is not yet done. refundAmount keeps the amount being refunded even
            // though false is returned.
            if (log.RefundState == 1) {
                statusText = "退款中";
                refunded = false;
            }
        }
    }
    core::LogInfo(core::Format("完成支付聚合查询单据退款状态[%s][%s]", number, statusText));
    return refunded;
}

// Drops the status text, so a caller cannot tell here why the answer is false. As in
// QueryOnlineRefundState, refundAmount is left untouched when the aggregated service is not
// configured.
bool OnlinePayQueries::QueryOnlineRefundDone(const model::TPosOrder &order,
                                             double &refundAmount,
                                             const std::string &payNo)
{
    std::string status;
    return QueryOnlineRefundState(order, refundAmount, status, payNo);
}

} // namespace params
