// The replies of the aggregated payment service and the conversion of a pay reply into the
// till's online payment result. A reply counts as paid only when it proves it: code 0 and a
// payment log with a payment id, paid and not reversed, for this merchant, with a sign made
// with this merchant's secret, naming the pay number that was sent and, where the amount asked
// is known, carrying that amount. A signed log of another order proves nothing of this one.
// Any other code-0 reply leaves the result unknown ("支付异常", `Unproven`), so the flows ask
// again before they decide; a reply whose code is not 0 is the service's refusal.
#pragma once

#include "core/TDateTime.h"
#include "services/json/online/OnlinePayJson.h"
#include "services/jsonrpc/JsonUtils.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace services::allpay {

struct TPayRequestJson;

//! The result code of a code-0 reply that proves no payment: an unknown result.
inline constexpr const char *kPayUnprovenCode = "支付异常";
inline constexpr const char *kPayUnprovenText = "支付结果未确认";
inline constexpr const char *kPaySignMismatchText = "支付失败，请确认是否正确连接支付服务";

struct TPayLogJson : TBaseJsonObject
{
    std::string PayId, AppId, SubAppId, PayType, ChannelId, ChannelName, ChannelTransactionNo;
    std::string OrderNo, Sign, OrderType;
    int PayState = 0;
    int ReverseState = 0;
    int RefundState = 0;
    int RefundedState = 0;
    std::string PayResult, TransactionNo, Operator, Source;
    core::TDateTime PayStart, PayEnd;
    //! Fen.
    std::int64_t Amount = 0;
    std::int64_t RefundAmount = 0;
    bool HasAmount = false;
    int ResultCode = 0;
    std::string Result, Memo, BuyerUserId;
    //! Yuan.
    double BuyerPayAmount = 0;
    double ReceiptAmount = 0;
    std::string RefundResult;
    std::string BuyerId, ChannelTradeNo;
    double ActualAmount = 0, DiscountAmount = 0, CouponBuyerAmount = 0, CouponTicketAmount = 0;

    static std::unique_ptr<TPayLogJson> FromJson(const TJsonValue *object);
};

struct TPrePayResponseJson : TBaseJsonObject
{
    std::string QrCode, PicUrl, SmallPicUrl;
    static std::unique_ptr<TPrePayResponseJson> FromJson(const TJsonValue *object);
};

//! How a conversion checks a pay reply.
struct TPayProof
{
    std::string AppId;
    std::string Key;
    //! The pay number sent; the log must name it (an empty one proves nothing).
    std::string OrderNo;
    //! The fen asked for; the log must carry it. None: not known to the call (a customer-scan
    //! wait).
    std::optional<std::int64_t> Fen;
    //! The level-sign digest the reply's log must carry instead of the single sign.
    std::optional<std::string> LevelSignDigest;
};

struct TPayResponseJson : TBaseJsonObject
{
    int Code = 0;
    std::string Msg;
    std::string Sign;
    std::unique_ptr<TPayLogJson> PayLog;
    std::unique_ptr<TPrePayResponseJson> PrePay;

    //! Null for a nil value.
    static std::unique_ptr<TPayResponseJson> FromJson(const TJsonValue *object);

    //! A pay, QR pre-pay or wait reply: paid only when proven.
    std::unique_ptr<services::json::TAlipayJsonResult> ToResult(const TPayProof &proof) const;
    //! The pay-by-code reply, checked against its request (amount, level sign).
    std::unique_ptr<services::json::TAlipayJsonResult> ToResultChecked(const std::string &appId,
                                                             const std::string &key,
                                                             const TPayRequestJson &request) const;
    //! The Ruyi device reply: a log that is not paid is a failure with the device's text.
    std::unique_ptr<services::json::TAlipayJsonResult> ToResultRuyi(const TPayProof &proof) const;
    //! A refund reply: done with code 0 and the merchant's log of `payNo`, signed by this
    //! merchant's secret; a reply without the log, or with another merchant's or pay number's,
    //! or unsigned, proves nothing (unproven).
    std::unique_ptr<services::json::TAlipayJsonResult> ToRefundResult(const std::string &appId,
                                                            const std::string &key,
                                                            const std::string &payNo) const;
    //! A reversal: done only with code 0 and no log, or a log of `payNo` that is reversed. A log
    //! that holds the payment paid (the reversal gave the customer's money back) fills the
    //! result's amounts from it; a code nobody paid leaves them 0.
    std::unique_ptr<services::json::TAlipayJsonResult> ToReverseResult(const std::string &appId,
                                                             const std::string &key,
                                                             const std::string &payNo) const;
};

//! The reply of getSignsV2, from the result's "data".
struct TYhfTokenCardResponseJson : TBaseJsonObject
{
    std::string YhfToken;
    int SignStatus = 0;
    //! Null when the result or its "data" is missing.
    static std::unique_ptr<TYhfTokenCardResponseJson> FromResult(const TJsonValue *result);
};

struct TTxdPayResponseJson : TBaseJsonObject
{
    std::string BizOrderId;
    std::int64_t CouponFee = 0;
    std::int64_t PromotionFee = 0;
    static std::unique_ptr<TTxdPayResponseJson> FromJson(const TJsonValue *object);
};

struct TTxdPayResultResponseJson : TBaseJsonObject
{
    int Code = 0;
    std::string Msg;
    std::unique_ptr<TTxdPayResponseJson> Result;
    static std::unique_ptr<TTxdPayResultResponseJson> FromJson(const TJsonValue *object);
};

//! The text under "data"; empty for a nil object.
std::string ReadDataText(const TJsonValue *object);
//! The lower-case single sign of a reply log: MD5 of "orderNo=<orderNo>&key=<key>".
std::string ReplyLogSign(const std::string &orderNo, const std::string &key);
//! True when the log is the merchant's own record of that pay number: its appId is the
//! merchant's, its orderNo is `payNo` and it carries the single sign made with the merchant's
//! key. A query's "paid" settles a sale as a payment's does, so it must prove itself the same
//! way; a signed log of another order is no answer about this one.
bool IsMerchantLog(const TPayLogJson &log,
                   const std::string &appId,
                   const std::string &key,
                   const std::string &payNo);

//! True for a result that proves nothing either way (kPayUnprovenCode): the payment may have
//! been made and must be read back before anything else touches it.
bool IsUnprovenResult(const services::json::TAlipayJsonResult &result);

} // namespace services::allpay
